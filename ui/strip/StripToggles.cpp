// The fader section's toggles (mute, solo, safe, record arm) across strips:
// the exclusive Command and Option clicks over every channel of the mixer,
// and a paint drag over the strips beside. Each is an edit of the channels'
// models; the toggles follow their models. Message thread.

#include "ui/strip/StripToggles.h"

#include "mixer/ChannelListEdits.h"
#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"

namespace
{
/** The switch word (ChannelEdit::switchTo) of a toggle. */
const char* wordOf (FaderSection::RoundToggle FaderSection::*toggle)
{
    return toggle == &FaderSection::muteButton   ? "mute"
           : toggle == &FaderSection::soloButton ? "solo"
           : toggle == &FaderSection::safeButton ? "safe"
                                                 : "arm";
}
} // namespace

bool StripToggles::exclusiveToggle (ChannelStrip& strip, FaderSection::RoundToggle FaderSection::*toggle, const juce::MouseEvent& e, const juce::String& title)
{
    const bool option = Mods::option (e.mods);
    ChannelListEdits::switchExclusive (strip.place.mixer, strip.channel(), wordOf (toggle), option);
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
