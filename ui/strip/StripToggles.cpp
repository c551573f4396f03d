// The fader section's toggles (mute, solo, safe, record arm) across strips:
// a click copied to the linked strips, the exclusive Command and Option
// clicks over every strip, and a paint drag over the strips beside. Message
// thread.

#include "ui/strip/StripToggles.h"

#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

void StripToggles::copyToggleToLinked (ChannelStrip& strip, FaderSection::RoundToggle FaderSection::*toggle)
{
    const auto state = (strip.faderSection.*toggle).getToggleState();
    for (auto* s : strip.place.linkedStrips())
        (s->faderSection.*toggle).setToggleState (state, juce::dontSendNotification);
}

bool StripToggles::exclusiveToggle (ChannelStrip& strip, FaderSection::RoundToggle FaderSection::*toggle, const juce::MouseEvent& e, const juce::String& title)
{
    const bool option = Mods::option (e.mods);
    for (auto* s : strip.place.stripsBeside())
    {
        const bool state = (s != &strip) != option;
        if ((s->faderSection.*toggle).getToggleState() != state)
        {
            (s->faderSection.*toggle).setToggleState (state, juce::dontSendNotification);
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
        if (x >= bounds.getX() && x < bounds.getRight() && (other->faderSection.*toggle).getToggleState() != target)
        {
            (other->faderSection.*toggle).setToggleState (target, juce::dontSendNotification);
            if ((other->faderSection.*toggle).onClick != nullptr)
                (other->faderSection.*toggle).onClick();
        }
    }
}
