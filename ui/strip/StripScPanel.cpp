// StripScPanel: the strip's side of the sidechain filter panel: opening it for the high- or
// low-pass filter with the strips that may key it (the strip itself, Groups
// and Masters are not offered; strips it feeds are listed but disabled),
// storing its changes on this strip and, through the mixer model, on the
// linked channels for which the source would not close a loop, and its
// knob-row menu. The panel works on its own copy of the settings and holds
// only weak references to the strip. Message thread.

#include "ui/strip/StripScPanel.h"
#include "mixer/LinkedEdits.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/FilterScPanel.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>

namespace
{
constexpr float panelScale = 0.78f;

FilterScSettings toPanel (const ChannelStrip::FilterScSettings& s)
{
    return { s.src, s.amount, s.range, s.thresh, s.attack, s.release };
}

ChannelStrip::FilterScSettings fromPanel (const FilterScSettings& s)
{
    ChannelStrip::FilterScSettings out;
    out.src = s.source;
    out.amount = s.amount;
    out.range = s.range;
    out.thresh = s.threshold;
    out.attack = s.attack;
    out.release = s.release;
    return out;
}

/** Owns the panel and shows it at 0.78 of its size (290 x 335). */
class Scaled : public juce::Component
{
public:
    explicit Scaled (std::unique_ptr<FilterScPanel> p) : panel (std::move (p))
    {
        addAndMakeVisible (*panel);
        panel->setTransform (juce::AffineTransform::scale (panelScale));
        setSize ((int) std::lround (panel->getWidth() * panelScale), (int) std::lround (panel->getHeight() * panelScale));
    }

    std::unique_ptr<FilterScPanel> panel;
};
} // namespace

std::unique_ptr<juce::Component> StripScPanel::makeFilterScPanel (int which)
{
    which = which == 0 ? 0 : 1;
    const auto title = tr (which == 0 ? "HPF" : "LPF") + tr (" SIDECHAIN - ") + channel.identity().name;
    // The panel may outlive the strip: its callbacks look at the strip first; while it is there,
    // so is this.
    juce::Component::SafePointer<juce::Component> self (&host.controlsParent());

    auto onChange = [self, this, which] (const ::FilterScSettings& edited)
    {
        if (self == nullptr)
            return;
        const auto record = fromPanel (edited);
        host.storeFilterSc (which, record);
        // The linked channels take it where its source closes no loop; their strips follow.
        if (const auto* mixer = host.scSourceMixer())
            LinkedEdits::spreadFilterSidechain (*mixer, channel, which, record);
    };
    auto nameOf = [self, this] (int code)
    {
        return self != nullptr ? host.scSourceName (code) : juce::String();
    };
    auto live = [self, this, which] (float& levelDb, float& cutoffHz)
    {
        if (self != nullptr)
        {
            const auto& follower = which == 0 ? channel.engine().hpfSc : channel.engine().lpfSc;
            levelDb = follower.levelDb.load();
            cutoffHz = follower.liveCutoff.load();
        }
    };

    auto panel = std::make_unique<FilterScPanel> (title, toPanel (channel.filterSc (which)), onChange, nameOf, live);
    std::vector<KeyOption> sources;
    // The sources are the mixer's other channels but Groups, Masters and VCA or folder heads (which
    // carry no audio).
    if (auto* mixer = host.scSourceMixer())
        for (const auto& c : mixer->all())
            if (c.get() != &channel && c->identity().type != ChannelStrip::Group && c->identity().type != ChannelStrip::Master && ! c->links().vcaHead)
            {
                const int code = channelCode (c->identity().type, c->identity().index);
                sources.push_back ({ code, c->identity().name, ! host.wouldCreateLoop (0, -1, 0, 4, code) });
            }
    panel->setSourceOptions (std::move (sources));
    panel->fallbackCutoff = (float) (which == 0 ? filterSection.hpfKnob : filterSection.lpfKnob).getValue();

    juce::Component::SafePointer<FilterScPanel> weakPanel (panel.get());
    panel->onRowMenu = [self, this, weakPanel, which] (int row)
    {
        if (self == nullptr || weakPanel == nullptr)
            return;
        const auto path = identity.learnPath (which == 0 ? "hpfsc" : "lpfsc");
        juce::PopupMenu menu;
        menu.addItem (900, tr ("Reset to the default value"));
        if (row == 0)
        {
            menu.addSectionHeader (tr ("MIDI"));
            FaderMidi::addLearnItems (menu, path, 1);
        }
        ZantuMixLookAndFeel::beginBigMenuOnDefault();
        const auto at = StripView::elementMenuPoint();
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 }).withStandardItemHeight (30),
                            [self, weakPanel, row, path] (int result)
                            {
                                if (self == nullptr || result <= 0)
                                    return;
                                if (result == 900)
                                {
                                    if (weakPanel != nullptr)
                                    {
                                        auto& knob = weakPanel->getRow (row).knob;
                                        knob.setValue (knob.getDoubleClickReturnValue(), juce::sendNotificationSync);
                                    }
                                    return;
                                }
                                FaderMidi::handleMenuResult (path, result, 1);
                            });
    };
    lastScPanel = panel.get();
    return std::make_unique<Scaled> (std::move (panel));
}

void StripScPanel::showFilterScPanel (int which)
{
    auto& knob = which == 0 ? filterSection.hpfKnob : filterSection.lpfKnob;
    juce::CallOutBox::launchAsynchronously (makeFilterScPanel (which), knob.getScreenBounds(), nullptr);
}
