// The channel's document stamp: a cheap fold of everything writeIdentity reads
// when plug-in states are captured by pooled reference, so the mixer's change
// check can tell an unchanged channel without writing its document.
//
// What it folds, in the order fillModel and captureSettings read it:
//  - the channel model's change count, standing for all the model holds (the
//    single controls and the phase, the MIDI input, the filters' sidechain
//    following, the meter source, the input's and output's extras, the slots'
//    ids and bypass, the sends, the switches, the chosen preset's name, the
//    editor sizes, the links and the identity);
//  - per insert slot the effect's changeStamp, and for a hosted plug-in what the
//    plug-in host says moves with its state (a capture in the pooled form asks
//    the plug-in again only after it reported a change); for a plug-in that is
//    not loaded, the remembered name, state and preset name.

#include "mixer/Channel.h"

#include "platform/ChangeStamp.h"

namespace
{
std::uint64_t wordOf (const juce::String& text) noexcept { return (std::uint64_t) text.hashCode64(); }
} // namespace

std::uint64_t Channel::documentStamp() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    ChangeStamp stamp;
    stamp.add (channelModel.changeCount());

    const auto& slots = inserts();
    for (size_t i = 0; i < slots.effects().size(); ++i)
    {
        const auto* effect = slots.effects()[i].get();
        stamp.add (effect != nullptr ? effect->changeStamp() : 0u);
        const auto hosted = effect != nullptr && slots.hostedStates() != nullptr ? slots.hostedStates()->hostedChangeWords (*effect)
                                                                                 : std::nullopt;
        if (hosted.has_value())
        {
            stamp.add ((*hosted)[0]);
            stamp.add ((*hosted)[1]);
        }
        else
        {
            stamp.add (wordOf (slots.absentPluginName (i)));
            stamp.add (wordOf (slots.absentPluginState (i)));
            stamp.add (wordOf (slots.absentPresetName (i)));
        }
    }
    return stamp.value;
}
