// The strips' key commands (StripKeyCommands): the word after "channel." or "master." of a key,
// learned key or remote command, carried out on a list of strips. Switches
// take their new state from the first strip's channel (the lead), go to each
// channel through the mixer model (which spreads them) and are announced;
// fader, pan, input gain and send levels step each strip's channel from its
// own value and are not passed on to linked channels (the list already names
// them): the pan, gain and send steps as one change each channel takes in
// its model (ChannelListEdits), the strips following their models. Message
// thread.

#include "ui/strip/StripKeyCommands.h"
#include "mixer/ChannelControls.h"
#include "mixer/ChannelListEdits.h"
#include "mixer/RowSwitches.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"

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

void stepFaderByKey (ChannelStrip& s, const juce::String& word)
{
    const auto parts = StripInternals::of (s);
    parts.linkGuard = true;
    parts.faderSection.keyStepFader (word == "faderZero" ? 0 : word == "faderUp" ? 1
                                                                                 : -1);
    parts.linkGuard = false;
}

/** Steps each target's channel by step; the pan knob of a strip whose pan moved tells its change
    handler, as a step on the knob itself does. */
bool stepChannels (const std::vector<ChannelStrip*>& targets, const ChannelModel::LinkedChange& step)
{
    std::vector<Channel*> channels;
    std::vector<double> pans;
    for (auto* s : targets)
    {
        channels.push_back (&s->channel());
        pans.push_back (s->channel().model().settings().panValue);
    }
    ChannelListEdits::stepEach (channels, step);
    for (size_t i = 0; i < targets.size(); ++i)
        if (channels[i]->model().settings().panValue != pans[i])
            if (auto& knob = StripInternals::of (*targets[i]).faderSection.panKnob; knob.onPanChange != nullptr)
                knob.onPanChange();
    return true;
}

/** Bypass or send-mute of one slot: the lead's slot must be in use. */
bool applySlotSwitch (const std::vector<ChannelStrip*>& targets, bool isSend, int n)
{
    const auto& lead = targets.front()->channel();
    if (! RowSwitches::rowUsed (lead, isSend, n))
        return false;
    const bool v = RowSwitches::rowSwitch (lead, isSend, n);
    std::vector<Channel*> channels;
    for (auto* s : targets)
        channels.push_back (&s->channel());
    ChannelListEdits::switchSlotEach (targets.front()->place.mixer, channels, isSend, n, ! v);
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
    if (word == "faderUp" || word == "faderDown" || word == "faderZero")
    {
        for (auto* s : targets)
            stepFaderByKey (*s, word);
        return true;
    }
    // The pan steps 5 each way, the input gain and the send levels 1 dB.
    ChannelModel::LinkedChange step;
    if (word == "panLeft" || word == "panRight" || word == "panCentre")
    {
        if (word == "panCentre")
            step.panTo = 0.0f;
        else
            step.panStep = word == "panRight" ? 5.0f : -5.0f;
        return stepChannels (targets, step);
    }
    if (word == "gainUp" || word == "gainDown")
    {
        step.gainStep = word == "gainUp" ? 1.0f : -1.0f;
        return stepChannels (targets, step);
    }

    if (const auto n = slotIndex (word, "bypass"); n >= 0)
        return applySlotSwitch (targets, false, n);
    if (const auto n = slotIndex (word, "sendMute"); n >= 0)
        return applySlotSwitch (targets, true, n);

    const bool up = slotIndex (word, "sendUp") >= 0;
    const auto n = up ? slotIndex (word, "sendUp") : slotIndex (word, "sendDown");
    if (n < 0 || n > 3)
        return false;
    step.sendLevelStep[(size_t) n] = up ? 1.0f : -1.0f;
    return stepChannels (targets, step);
}
