// The strip's document, the controls' side: the single controls' values
// written back to the channel's model after a restore set them. Capturing the
// settings is the channel's (mixer/ChannelCapture.cpp).

#include "ui/strip/ChannelStrip.h"
#include "ui/strip/MirroredValue.h"

void StripDocument::writeControlsToModel()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Each control wrote every change of its value through; one that was given a value it
    // rounds to the one it held wrote nothing, and the model may hold the unrounded value.
    using Live = ChannelModel::Live;
    const auto mirrored = [this] (const MirroredValue::Ptr& value, Live control)
    {
        if (value != nullptr)
            strip.channel().model().setLive (control, 0, value->number());
    };
    mirrored (strip.sync.synced.fader, Live::fader);
    mirrored (strip.sync.synced.hpf, Live::hpf);
    mirrored (strip.sync.synced.lpf, Live::lpf);
    mirrored (strip.sync.synced.inv, Live::inv);
    mirrored (strip.sync.synced.input, Live::input);
    mirrored (strip.sync.synced.output, Live::output);
    strip.channel().model().setLive (Live::inputGain, 0, strip.inputSection.gainKnob.getLevel());
    strip.channel().model().setLive (Live::pan, 0, strip.faderSection.panKnob.pan);
    strip.channel().model().setLive (Live::panWidth, 0, strip.faderSection.panKnob.width);
    strip.channel().model().setLive (Live::panMode, 0, strip.faderSection.panKnob.widthMode ? 1.0 : 0.0);
}
