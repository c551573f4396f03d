// The Channels list over a small mixer (a hidden channel, a VCA folder with
// two members, one row selected and a pinned Meter Suite that has measured a
// chord), the same list searching "voc" and "VCA" (the VCA under its own
// heading), the Find Channel popup with "ma"
// typed, and the main window with the list docked.

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "tools/uishot/MainWindowShot.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/GlassPanel.h"
#include "ui/meters/ChannelSidebar.h"
#include "ui/meters/FindChannel.h"
#include "ui/meters/MeterSuiteMenus.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>

namespace
{
using uishot::Placement;

/** Strips a shot owns: the default channels of a new mixer and a few more. */
struct ShotMixer
{
    ShotMixer()
    {
        const std::pair<const char*, int> channels[] = {
            { "Kick", ChannelStrip::Audio },
            { "Snare", ChannelStrip::Audio },
            { "Overheads", ChannelStrip::Audio },
            { "LEAD VOCAL", ChannelStrip::Audio },
            { "Vocal Double", ChannelStrip::Audio },
            { "Talkback", ChannelStrip::Audio },
            { "Keys", ChannelStrip::Instrument },
            { "Reverb", ChannelStrip::Aux },
            { "Delay", ChannelStrip::Aux },
            { "Drums", ChannelStrip::Group },
            { "Master", ChannelStrip::Master },
            { "VCA 1", ChannelStrip::Aux },
        };
        for (const auto& [name, type] : channels)
        {
            auto& s = *strips.emplace_back (std::make_unique<ChannelStrip> ((ChannelStrip::ChannelType) type, (int) strips.size() + 1));
            s.setChannelName (name);
            s.setVisible (true);
        }
        strips[5]->channel().setIdentityField (&ChannelModel::Identity::hidden, true);
        strips[5]->setVisible (false);
        auto* folder = strips[9].get();
        folder->channel().setLink (&ChannelModel::Links::vcaHead, true);
        folder->channel().setLink (&ChannelModel::Links::vcaFolder, true);
        strips[0]->place.vcaMaster = folder;
        strips[1]->place.vcaMaster = folder;
        strips[3]->setSelected (true);
        // A VCA's head is an Aux channel: it stands under a heading of its own.
        strips[11]->channel().setLink (&ChannelModel::Links::vcaHead, true);
        strips[11]->channel().setLink (&ChannelModel::Links::vcaNum, 1);
    }

    std::vector<ChannelStrip*> list() const
    {
        std::vector<ChannelStrip*> out;
        for (auto& s : strips)
            out.push_back (s.get());
        return out;
    }

    std::vector<std::unique_ptr<ChannelStrip>> strips;
};

class ListShot : public juce::Component
{
public:
    explicit ListShot (const juce::String& search)
    {
        suite = createMeterSuite();
        suite->prepare (48000.0, 480);
        suite->setParamClamped (MeterSuiteMenus::pinToSidebar, 1.0f);
        playChord();

        ChannelSidebarUi::Host host;
        host.getChannels = [this]
        { return mixer.list(); };
        panel = std::make_unique<ChannelSidebarUi::Panel> (std::move (host));
        panel->onTopButton.setVisible (true);
        addAndMakeVisible (*panel);
        if (search.isNotEmpty())
        {
            panel->searchField.setText (search, false);
            panel->refresh (true);
        }
        panel->meterSuite.refreshReadings (*suite);
    }

    ~ListShot() override { panel.reset(); }

    void resized() override
    {
        panel->setBounds (getLocalBounds());
        panel->resized();
    }

private:
    /** Two seconds of a soft chord through the suite, so that its meters read something. */
    void playChord()
    {
        std::vector<float> left (480), right (480);
        double t = 0.0;
        for (int n = 0; n < 200; ++n)
        {
            for (size_t i = 0; i < left.size(); ++i, t += 1.0 / 48000.0)
            {
                double v = 0.0;
                for (double f : { 220.0, 277.18, 329.63, 440.0 })
                    v += 0.08 * std::sin (juce::MathConstants<double>::twoPi * f * t);
                left[i] = (float) v;
                right[i] = (float) (v * 0.8);
            }
            suite->process (left.data(), right.data(), (int) left.size());
        }
    }

    ShotMixer mixer;
    std::unique_ptr<MeterSuiteEffect> suite;
    std::unique_ptr<ChannelSidebarUi::Panel> panel;
};

/** The popup's content on the glass the popup draws behind it. */
class FindShot : public juce::Component
{
public:
    FindShot()
    {
        content = std::make_unique<FindChannelUi::Panel> (mixer.list(), nullptr);
        content->nameField.setText ("ma", false);
        content->refilter();
        addAndMakeVisible (*content);
    }
    void paint (juce::Graphics& g) override { fillGlassPanel (g, getLocalBounds(), 10.0f); }
    void resized() override { content->setBounds (getLocalBounds()); }

private:
    ShotMixer mixer;
    std::unique_ptr<FindChannelUi::Panel> content;
};

class DockedListShot : public juce::Component
{
public:
    DockedListShot()
    {
        addAndMakeVisible (shot);
        shot.main->docks.channelsDocked = true;
        shot.main->docks.toggleSidebar();
    }
    void resized() override { shot.setBounds (getLocalBounds()); }

private:
    uishot::MainWindowShot shot { false };
};

const uishot::Registration list ({ "channels-list", { 260, 560 }, Placement::fill, []
                                   { return std::make_unique<ListShot> (juce::String()); } });
const uishot::Registration search ({ "channels-list-search", { 260, 560 }, Placement::fill, []
                                     { return std::make_unique<ListShot> ("voc"); } });
const uishot::Registration vca ({ "channels-list-vca", { 260, 560 }, Placement::fill, []
                                  { return std::make_unique<ListShot> ("VCA"); } });
const uishot::Registration find ({ "find-channel", { FindChannelUi::Panel::width, FindChannelUi::Panel::height }, Placement::fill, []
                                   { return std::make_unique<FindShot>(); } });
const uishot::Registration docked ({ "main-channels-docked", { 1400, 800 }, Placement::fill, []
                                     { return std::make_unique<DockedListShot>(); } });
} // namespace
