// The fader section's toggles (mute, solo, safe, record arm) across strips:
// a click copied to the linked channels, the exclusive Command and Option
// clicks over every strip, and a paint drag over the strips beside. Each
// reads and writes the channels' models; the toggles follow their models.
// Message thread.

#include "ui/strip/StripToggles.h"

#include "mixer/ChannelListEdits.h"
#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"

namespace
{
/** The model's switch a toggle shows. */
bool ChannelModel::Switches::*switchOf (FaderSection::RoundToggle FaderSection::*toggle)
{
    return toggle == &FaderSection::muteButton   ? &ChannelModel::Switches::mute
           : toggle == &FaderSection::soloButton ? &ChannelModel::Switches::solo
           : toggle == &FaderSection::safeButton ? &ChannelModel::Switches::safe
                                                 : &ChannelModel::Switches::arm;
}

/** The control id (ChannelControls) of a switch of the model. */
const char* switchId (bool ChannelModel::Switches::*which)
{
    return which == &ChannelModel::Switches::mute   ? "mute"
           : which == &ChannelModel::Switches::solo ? "solo"
           : which == &ChannelModel::Switches::safe ? "safe"
                                                    : "arm";
}

/** The switch word (ChannelEdit::switchTo) of a toggle. */
const char* wordOf (FaderSection::RoundToggle FaderSection::*toggle)
{
    return toggle == &FaderSection::muteButton   ? "mute"
           : toggle == &FaderSection::soloButton ? "solo"
           : toggle == &FaderSection::safeButton ? "safe"
                                                 : "arm";
}
} // namespace

void StripToggles::copyToggleToLinked (ChannelStrip& strip, FaderSection::RoundToggle FaderSection::*toggle)
{
    // The click's switch is the model's: this channel's and the linked channels' take it, and
    // their toggles follow their models.
    const auto state = StripInternals::of (strip).faderSection.isOn (toggle);
    const auto which = switchOf (toggle);
    strip.channel().runEdit (ChannelEdit::set (switchId (which), state ? 1.0 : 0.0, 0, ChannelEdit::Reach::alone));
    if (const auto* mixer = strip.place.mixer)
    {
        ChannelModel::LinkedChange change;
        auto& field = which == &ChannelModel::Switches::mute   ? change.mute
                      : which == &ChannelModel::Switches::solo ? change.solo
                      : which == &ChannelModel::Switches::safe ? change.safe
                                                               : change.arm;
        field = state;
        mixer->spreadLinked (strip.channel(), change);
    }
}

bool StripToggles::exclusiveToggle (ChannelStrip& strip, FaderSection::RoundToggle FaderSection::*toggle, const juce::MouseEvent& e, const juce::String& title)
{
    const bool option = Mods::option (e.mods);
    const auto which = switchOf (toggle);
    for (auto* s : strip.place.stripsBeside())
    {
        const bool state = (s != &strip) != option;
        if (auto& model = s->channel().model(); model.switches().*which != state)
        {
            s->channel().runEdit (ChannelEdit::set (switchId (which), state ? 1.0 : 0.0, 0, ChannelEdit::Reach::alone));
            s->repaint();
        }
    }
    A11y::announce (option ? title + tr (" only on ") + strip.channel().identity().name : title + tr (" on every channel except ") + strip.channel().identity().name);
    return true;
}

void StripToggles::applyToggleToStripsUnder (ChannelStrip& strip, FaderSection::RoundToggle FaderSection::*toggle, juce::Point<int> position,
                                             juce::Component* relativeTo, bool target)
{
    // Which strips the pointer passes is the view's hit test; each passed channel takes the
    // switch from its model as a click on it would, spreading to its linked channels.
    const auto x = relativeTo != nullptr ? relativeTo->localPointToGlobal (position).x : position.x;
    std::vector<Channel*> passed;
    for (auto* other : strip.place.stripsInRow())
    {
        if (other == &strip || ! other->isShowing())
            continue;
        if (const auto bounds = other->getScreenBounds(); x >= bounds.getX() && x < bounds.getRight())
            passed.push_back (&other->channel());
    }
    ChannelListEdits::paintSwitch (strip.place.mixer, passed, wordOf (toggle), target);
}
