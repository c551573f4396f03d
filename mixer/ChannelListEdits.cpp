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

bool ChannelListEdits::stepEach (const std::vector<Channel*>& channels, const ChannelModel::LinkedChange& step)
{
    JUCE_ASSERT_MESSAGE_THREAD
    bool moved = false;
    for (auto* channel : channels)
    {
        if (channel == nullptr)
            continue;
        auto& model = channel->model();
        // A send with no target has no level to step (its knob is not in use).
        auto own = step;
        for (size_t k = 0; k < own.sendLevelStep.size(); ++k)
            if (model.settings().sendId[k] < 2)
                own.sendLevelStep[k] = 0.0f;
        // The input gain steps on every named channel, as the key always stepped it, though
        // only a channel with an input shows it (the linked law moves only those).
        own.gainStep = 0.0f;
        moved = model.followLinkedChange (own) || moved;
        if (step.gainStep != 0.0f && std::isfinite (step.gainStep))
        {
            const auto lo = (float) ChannelModel::inputGainMinDb, hi = (float) ChannelModel::inputGainMaxDb;
            moved = ChannelModelInternals::setInputGain (model, std::clamp ((float) model.settings().inputGain + step.gainStep, lo, hi)) || moved;
        }
    }
    return moved;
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
