// The strip's document stamp: a cheap fold of everything the channel's
// writeIdentity reads when plug-in states are captured by pooled reference, so
// the mixer's change check can tell an unchanged strip without building its
// document.
//
// What it folds, in the order fillModel and captureSettings read it:
//  - the channel model's change count, standing for all the model holds (the
//    single controls withControlValues reads, the MIDI input, the filters'
//    sidechain following, the meter source, the input's and output's extras,
//    the slots' ids and bypass, the sends, the switches, the chosen preset's
//    name, the editor sizes, the links and the identity);
//  - the phase switch;
//  - per insert slot the effect's changeStamp, and for a hosted plug-in its
//    reported-change count and pooled state key (a capture in the pooled form
//    asks the plug-in again only after it reported a change); for a plug-in
//    that is not loaded, the remembered name, state and preset name.
// A field added to the channel document must be folded here too.

#include "platform/ChangeStamp.h"
#include "plugins/HostedPluginEffect.h"
#include "ui/strip/ChannelStrip.h"

#include <atomic>

namespace
{
std::uint64_t wordOf (int value) noexcept { return (std::uint64_t) (std::uint32_t) value; }
std::uint64_t wordOf (const juce::String& text) noexcept { return (std::uint64_t) text.hashCode64(); }
} // namespace

std::uint64_t StripDocument::nextStripSerial() noexcept
{
    static std::atomic<std::uint64_t> counter { 0 };
    return counter.fetch_add (1, std::memory_order_relaxed) + 1;
}

std::uint64_t StripDocument::documentStamp() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    ChangeStamp stamp;
    const auto add = [&stamp] (std::uint64_t word)
    { stamp.add (word); };

    add (stripSerial);
    add (channel.model().changeCount());

    add (input.invButton.getToggleState() ? 1u : 0u);

    for (size_t i = 0; i < channel.effects().size(); ++i)
    {
        const auto* effect = channel.effects()[i].get();
        add (effect != nullptr ? effect->changeStamp() : 0u);
        if (const auto* hosted = dynamic_cast<const HostedPluginEffect*> (effect))
        {
            add (wordOf (hosted->changeCount.load()));
            add (wordOf (hosted->stateKey));
        }
        else
        {
            add (wordOf (channel.inserts().absentPluginName[i]));
            add (wordOf (channel.inserts().absentPluginState[i]));
            add (wordOf (channel.inserts().absentPresetName[i]));
        }
    }
    return stamp.value;
}
