// The strips' key commands (StripKeyCommands): the word after "channel." or "master." of a key,
// learned key or remote command, carried out on a list of strips. Switches
// take their new state from the first strip's channel (the lead), go to each
// channel through the mixer model (which spreads them) and are announced;
// fader, pan, input gain and send levels step each strip's channel from its
// own value and are not passed on to linked channels (the list already names
// them): each an edit of its channel alone through the mixer model
// (ChannelListEdits), the strips following their models. Message thread.

#include "ui/strip/StripKeyCommands.h"
#include "mixer/ChannelControls.h"
#include "mixer/ChannelListEdits.h"
#include "mixer/RowSwitches.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"

#include <vector>

namespace
{
/** The single switch a key word names (its id: "phase" is the phase invert); nullptr for a
    word that names none. */
const ChannelControl* switchOf (const juce::String& word)
{
    const auto* control = ChannelControls::byId (word);
    return control != nullptr && control->isToggle() && ! control->perSlot && *control->learnWord != 0 ? control : nullptr;
}

bool applySwitch (const std::vector<ChannelStrip*>& targets, const juce::String& word)
{
    // The lead's state decides; each target still in it takes the other, as a click would: the
    // mixer model carries it to the target's linked channels, and the switches follow.
    const auto& control = *switchOf (word);
    const auto isOn = [&control] (const ChannelStrip& s)
    { return control.valueIn (s.channel().model()) != 0.0; };
    const bool v = isOn (*targets.front());
    for (auto* s : targets)
        if (isOn (*s) == v)
            s->remote().apply (ChannelEdit::switchTo (control.learnWord, ! v));
    A11y::announce (word + (v ? " off" : " on"));
    return true;
}

std::vector<Channel*> channelsOf (const std::vector<ChannelStrip*>& targets)
{
    std::vector<Channel*> channels;
    for (auto* s : targets)
        channels.push_back (&s->channel());
    return channels;
}

/** Bypass or send-mute of one slot: the lead's slot must be in use. */
bool applySlotSwitch (const std::vector<ChannelStrip*>& targets, bool isSend, int n)
{
    const auto& lead = targets.front()->channel();
    if (! RowSwitches::rowUsed (lead, isSend, n))
        return false;
    const bool v = RowSwitches::rowSwitch (lead, isSend, n);
    ChannelListEdits::switchSlotEach (targets.front()->place.mixer, channelsOf (targets), isSend, n, ! v);
    // A send's mute button shows its model at once, not only on the next engine sync tick.
    if (isSend)
        for (auto* s : targets)
            StripInternals::of (*s).sends.followMute (n);
    const auto number = juce::String (n + 1);
    if (isSend)
        A11y::announce (tr ("Send ") + number + (v ? tr (" unmuted") : tr (" muted")));
    else
        A11y::announce (tr ("Insert ") + number + (v ? tr (" active") : tr (" bypassed")));
    return true;
}
} // namespace

int StripKeyCommands::slotIndex (const juce::String& word, const juce::String& prefix)
{
    if (! word.startsWith (prefix))
        return -1;
    // One or two digits and nothing else: a longer run (a remote may send any text) names no slot.
    const auto digits = word.substring (prefix.length());
    if (digits.length() > 2 || ! digits.containsOnly ("0123456789"))
        return -1;
    return digits.getIntValue() - 1;
}

bool StripKeyCommands::apply (const std::vector<ChannelStrip*>& targetList, const juce::String& word)
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<ChannelStrip*> targets;
    for (auto* s : targetList)
        if (s != nullptr)
            targets.push_back (s);
    if (targets.empty())
        return false;

    if (switchOf (word) != nullptr)
        return applySwitch (targets, word);
    // The fader steps 1 dB each way onto the tenths, the pan 5, the input gain and the send
    // levels 1 dB, each from the value the channel's model holds.
    const auto* mixer = targets.front()->place.mixer;
    const auto channels = channelsOf (targets);
    const auto step = [mixer, &channels] (const char* id, double delta, int slot)
    {
        ChannelListEdits::stepEach (mixer, channels, id, delta, slot);
        return true;
    };
    const auto reset = [mixer, &channels] (const char* id)
    {
        ChannelListEdits::setEach (mixer, channels, id, 0.0);
        return true;
    };
    if (word == "faderUp" || word == "faderDown")
        return step ("fader", word == "faderUp" ? 1.0 : -1.0, 0);
    if (word == "faderZero")
        return reset ("fader");
    if (word == "panLeft" || word == "panRight")
        return step ("pan", word == "panRight" ? 5.0 : -5.0, 0);
    if (word == "panCentre")
        return reset ("pan");
    if (word == "gainUp" || word == "gainDown")
        return step ("inputGain", word == "gainUp" ? 1.0 : -1.0, 0);

    if (const auto n = slotIndex (word, "bypass"); n >= 0)
        return applySlotSwitch (targets, false, n);
    if (const auto n = slotIndex (word, "sendMute"); n >= 0)
        return applySlotSwitch (targets, true, n);

    const bool up = slotIndex (word, "sendUp") >= 0;
    const auto n = up ? slotIndex (word, "sendUp") : slotIndex (word, "sendDown");
    if (n < 0 || n > 3)
        return false;
    return step ("sendLevel", up ? 1.0 : -1.0, n);
}
