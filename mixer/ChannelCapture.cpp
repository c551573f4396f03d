// The channel's settings record and its document, from the model alone:
// capturing a ChannelSettings (the model's settings with what the slots'
// effects hold, which the model owns), and the channel document the model
// writes. Slots 5 to 8 (inserts and sends) are the channel's hidden slots;
// they are captured like 1 to 4. Message thread.

#include "mixer/Channel.h"
#include "mixer/ChannelControls.h"

#include <juce_events/juce_events.h>

int Channel::insertSlotId (int k) const
{
    return k >= 0 && k < ChannelSettings::numInserts ? model().settings().insertId[(size_t) k] : 1;
}

bool Channel::insertSlotBypassed (int k) const
{
    return k >= 0 && k < ChannelSettings::numInserts && model().settings().insertBypassed[(size_t) k];
}

ChannelSettings Channel::withControlValues (ChannelSettings s) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Every field but what the effects hold is the model's: the gestures set them there.
    const auto& held = model().settings();
    for (const auto& control : ChannelControls::all())
        ChannelControls::copySettingsField (control, held, s);
    // What no control's row holds.
    s.extraAppHashes = held.extraAppHashes;
    s.extraInputIds = held.extraInputIds;
    s.appMono = held.appMono;
    s.midiPort = held.midiPort;
    s.midiChannel = held.midiChannel;
    s.hpfSc = held.hpfSc;
    s.lpfSc = held.lpfSc;
    s.outputExtra = held.outputExtra;
    return s;
}

ChannelSettings Channel::captureSettings() const
{
    // The model holds the settings and the slots' effects.
    return model().capture();
}

//==================================================================================================
// The channel document: the model writes it from what the channel holds.

void Channel::fillModel (ChannelModel& target, ModelFill what) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The identity and the links live in the channel's model alone; a copy (a different target)
    // takes them from it.
    const auto id = model().identity();
    const auto l = model().links();

    // Copied first: the target may be the channel's own model.
    const auto switches = model().switches();
    const auto extras = model().extras();

    const auto settings = what == ModelFill::everything ? captureSettings()
                          : what == ModelFill::controls ? withControlValues (target.settings())
                                                        : target.settings();
    target.setState (id, l, switches, settings, extras);
}

juce::var Channel::writeIdentity() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    ChannelModel written;
    fillModel (written);
    return written.writeDocument();
}
