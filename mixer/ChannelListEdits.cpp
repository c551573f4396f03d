// The key steps and the painted switches over a list of named channels.
// Message thread.

#include "mixer/ChannelListEdits.h"
#include "mixer/Channel.h"
#include "mixer/ChannelControls.h"
#include "mixer/ChannelEdit.h"
#include "mixer/ChannelModelInternals.h"
#include "mixer/MixerModel.h"
#include "mixer/RowSwitches.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Whether the key's edit of control id of slot has a value to change on channel: a send with
    no target has no level (its knob is not in use). */
bool steps (const Channel& channel, const juce::String& id, int slot)
{
    return id != "sendLevel" || (slot >= 0 && slot < ChannelSettings::numShownSlots && channel.model().settings().sendId[(size_t) slot] >= 2);
}

bool editEach (const MixerModel* mixer, const std::vector<Channel*>& channels, const char* id, int slot, const ChannelEdit& edit)
{
    JUCE_ASSERT_MESSAGE_THREAD
    bool moved = false;
    for (auto* channel : channels)
    {
        if (channel == nullptr || ! steps (*channel, id, slot))
            continue;
        const auto before = channel->model().changeCount();
        if (mixer != nullptr)
            mixer->apply (*channel, edit);
        else
            channel->runEdit (edit);
        moved = channel->model().changeCount() != before || moved;
    }
    return moved;
}
} // namespace

bool ChannelListEdits::stepEach (const MixerModel* mixer, const std::vector<Channel*>& channels, const char* id, double delta, int slot)
{
    return editEach (mixer, channels, id, slot, ChannelEdit::step (id, delta, slot, ChannelEdit::Reach::alone));
}

bool ChannelListEdits::setEach (const MixerModel* mixer, const std::vector<Channel*>& channels, const char* id, double value, int slot)
{
    return editEach (mixer, channels, id, slot, ChannelEdit::set (id, value, slot, ChannelEdit::Reach::alone));
}

void ChannelListEdits::paintSwitch (const MixerModel* mixer, const std::vector<Channel*>& passed, const juce::String& word, bool on)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto* control = ChannelControls::singleSwitch (word);
    if (control == nullptr)
        return;
    for (auto* channel : passed)
    {
        // Read at its turn: an earlier channel's click may have reached it as a linked one.
        if (channel == nullptr || (control->valueIn (channel->model()) != 0.0) == on)
            continue;
        if (mixer != nullptr)
            mixer->apply (*channel, ChannelEdit::switchTo (word, on));
        else
            channel->runEdit (ChannelEdit::switchTo (word, on));
    }
}

void ChannelListEdits::switchSlotEach (const MixerModel* mixer, const std::vector<Channel*>& channels, bool isSend, int row, bool on)
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (auto* channel : channels)
        if (channel != nullptr)
            RowSwitches::setRowSwitch (mixer, *channel, isSend, row, on);
}

void ChannelListEdits::switchExclusive (const MixerModel* mixer, Channel& chosen, const juce::String& word, bool onlyChosen)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto* control = ChannelControls::singleSwitch (word);
    if (control == nullptr)
        return;
    const auto edit = [control] (bool on)
    { return ChannelEdit::set (control->id, on ? 1.0 : 0.0, 0, ChannelEdit::Reach::alone); };
    if (mixer == nullptr)
    {
        chosen.runEdit (edit (onlyChosen));
        return;
    }
    for (const auto& channel : mixer->all())
        mixer->apply (*channel, edit ((channel.get() != &chosen) != onlyChosen));
}
