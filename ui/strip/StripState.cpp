// The strip's side of its settings record: capturing it into a
// ChannelSettings (the model's settings with what the slots' effects hold,
// which the model owns) and reading a partial object over the current
// settings.
// Slots 5 to 8 (inserts and sends) are the channel's hidden slots; they are
// captured like 1 to 4.

#include "ui/strip/ChannelStrip.h"

int ChannelStrip::insertSlotId (int k) const
{
    return k >= 0 && k < ChannelSettings::numInserts ? channel().model().settings().insertId[(size_t) k] : 1;
}

bool ChannelStrip::insertSlotBypassed (int k) const
{
    return k >= 0 && k < ChannelSettings::numInserts && channel().model().settings().insertBypassed[(size_t) k];
}

ChannelSettings ChannelStrip::withControlValues (ChannelSettings s) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Every field but what the effects hold is the model's: the controls write theirs through.
    const auto& held = channel().model().settings();
    s.inputId = held.inputId;
    s.extraAppHashes = held.extraAppHashes;
    s.extraInputIds = held.extraInputIds;
    s.appMono = held.appMono;
    s.inputGain = held.inputGain;
    s.midiPort = held.midiPort;
    s.midiChannel = held.midiChannel;
    s.phase = held.phase;
    s.hpf = held.hpf;
    s.lpf = held.lpf;
    s.hpfSc = held.hpfSc;
    s.lpfSc = held.lpfSc;
    s.outputId = held.outputId;
    s.outputExtra = held.outputExtra;
    s.panValue = held.panValue;
    s.panWidth = held.panWidth;
    s.panMode = held.panMode;
    s.fader = held.fader;
    s.meterSrc = held.meterSrc;
    s.insertId = held.insertId;
    s.insertBypassed = held.insertBypassed;
    s.sendId = held.sendId;
    s.sendLevel = held.sendLevel;
    s.sendPre = held.sendPre;
    s.sendMuted = held.sendMuted;
    return s;
}

void ChannelStrip::writeControlsToModel()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Each control wrote every change of its value through; one that was given a value it
    // rounds to the one it held wrote nothing, and the model may hold the unrounded value.
    using Live = ChannelModel::Live;
    const auto mirrored = [this] (const MirroredValue::Ptr& value, Live control)
    {
        if (value != nullptr)
            channel().model().setLive (control, 0, value->number());
    };
    mirrored (sync.synced.fader, Live::fader);
    mirrored (sync.synced.hpf, Live::hpf);
    mirrored (sync.synced.lpf, Live::lpf);
    mirrored (sync.synced.inv, Live::inv);
    mirrored (sync.synced.input, Live::input);
    mirrored (sync.synced.output, Live::output);
    channel().model().setLive (Live::inputGain, 0, inputSection.gainKnob.getLevel());
    channel().model().setLive (Live::pan, 0, faderSection.panKnob.pan);
    channel().model().setLive (Live::panWidth, 0, faderSection.panKnob.width);
    channel().model().setLive (Live::panMode, 0, faderSection.panKnob.widthMode ? 1.0 : 0.0);
}

ChannelSettings ChannelStrip::captureSettings() const
{
    // The model holds the settings and the slots' effects.
    return channel().model().capture();
}
