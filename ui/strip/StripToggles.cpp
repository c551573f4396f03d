// The fader section's toggles (mute, solo, safe, record arm) across strips:
// a click copied to the linked strips, the exclusive Command and Option
// clicks over every strip, and a paint drag over the strips beside. Message
// thread.

#include "ui/strip/StripToggles.h"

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
} // namespace

void StripToggles::copyToggleToLinked (ChannelStrip& strip, FaderSection::RoundToggle FaderSection::*toggle)
{
    // The click's switch is the model's: this channel's and the linked channels' take it, and
    // their toggles follow their models.
    const auto state = StripInternals::of (strip).faderSection.isOn (toggle);
    const auto which = switchOf (toggle);
    strip.channel().model().setSwitch (which, state);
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
    for (auto* s : strip.place.stripsBeside())
    {
        const bool state = (s != &strip) != option;
        if (StripInternals::of (*s).faderSection.isOn (toggle) != state)
        {
            s->channel().model().setSwitch (switchOf (toggle), state);
            s->repaint();
        }
    }
    A11y::announce (option ? title + tr (" only on ") + strip.channel().identity().name : title + tr (" on every channel except ") + strip.channel().identity().name);
    return true;
}

void StripToggles::applyToggleToStripsUnder (ChannelStrip& strip, FaderSection::RoundToggle FaderSection::*toggle, juce::Point<int> position,
                                             juce::Component* relativeTo, bool target)
{
    const auto x = relativeTo != nullptr ? relativeTo->localPointToGlobal (position).x : position.x;
    for (auto* other : strip.place.stripsInRow())
    {
        if (other == &strip || ! other->isShowing())
            continue;
        const auto bounds = other->getScreenBounds();
        if (auto& theirs = StripInternals::of (*other).faderSection; x >= bounds.getX() && x < bounds.getRight() && theirs.isOn (toggle) != target)
            theirs.clickToggle (toggle, target);
    }
}
