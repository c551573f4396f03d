#pragma once

// A channel driven from outside its widgets: the web remote's state object and
// setters, and learned MIDI controls, notes and keys that address a control by
// a path word with a value 0..127 and a press flag. Values from outside are
// checked: numbers that are not finite are ignored, slot and send numbers are
// taken only as plain digits 0..3 (a sign makes the word unknown).
//
// A change goes to the channel model (ChannelModel), whose setters hold the
// value laws and the checks, and is written there once. Over a strip (its
// Host), the strip, listening, brings the controls that changed to the model's
// values without their notifications, and moves what the change moves beside
// them (the linked strips, the engine's bypass and key followers); the change
// in flight tells it how the change came and what the model held before. Over
// a channel with no strip, the setter changes the model, and over a channel of
// a mixer model the change spreads to the channel's group there as a strip
// spreads it (a remote fader, the switches, the phase and the sends' mutes; a
// learned fader moves alone). The insert
// effects' parameters are the effects' own and are set on them directly.
// Message thread.

#include "mixer/Channel.h"
#include "mixer/ChannelModel.h"
#include "mixer/ChannelSettings.h"
#include "mixer/MixerModel.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

class StripRemote
{
public:
    /** What only a strip's controls hold. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** The item insert slot k's chooser shows (0 none, 1 empty). */
        virtual int remoteInsertChoice (int slot) const = 0;
        /** The text of insert slot k's and send s's choosers. */
        virtual juce::String remoteInsertText (int slot) const = 0;
        virtual juce::String remoteSendText (int send) const = 0;
        /** The meter's left and right levels in dB. */
        virtual std::array<float, 2> remoteMeterLevels() const = 0;
    };

    /** Over channel; host is the strip showing it, or none. Both outlive this. */
    explicit StripRemote (Channel& channel, Host* host = nullptr) : channel (channel), host (host) {}
    /** Over a channel of mixer with no strip: a change spreads to the channel's group in the
        model (MixerModel::spreadToGroup) as a strip spreads it to its linked strips. Both
        outlive this. */
    StripRemote (Channel& channel, const MixerModel& mixer) : channel (channel), host (nullptr), mixer (&mixer) {}

    /** The web remote's object of this channel: t, i, n, mute, solo, fader, pan, gn, sf, ph, m0,
        m1, ins (slots in use: s, n, id, by) and sd (sends with a target: s, n, db). */
    juce::var writeRemoteState() const;
    /** The remote's setters; a value that is not finite, or a slot, send or parameter out of
        range, is ignored. */
    void setFaderFromRemote (double db);
    void setPanFromRemote (double pan);
    void setInputGainFromRemote (double db);
    void setSendLevelFromRemote (int send, double db);
    void setInsertParamFromRemote (int slot, int param, double value);
    void setToggleFromRemote (const juce::String& word, bool on);
    /** A learned control's value 0..127 (press: a note's or key's rising edge, a controller
        crossing 64) on the control a path word names ("fader", "pan", "send2", "fx1/Gain"...). */
    void applyLearnTarget (const juce::String& path, int value, bool press);

    /** How a change handed to the model came: a remote one spreads to the linked strips as a
        gesture does, a learned one too but for the fader, which moves alone; one that follows a
        linked strip moves this channel alone, unannounced. */
    enum class ModelWrite
    {
        remote,
        learned,
        linked
    };
    /** The change in flight: how it came, and the model's settings and switches before it. */
    struct ModelWriteInFlight
    {
        ModelWrite how = ModelWrite::remote;
        ChannelSettings settings;
        ChannelModel::Switches switches;
    };
    /** True while a change handed to the model runs. */
    bool writeInFlight() const noexcept { return modelWriteInFlight.has_value(); }
    /** For the host hearing its model change during a write: the change in flight as it was,
        which then holds the model's values as they are now. Only while writeInFlight(). */
    ModelWriteInFlight advanceWriteInFlight();

private:
    Channel& channel;
    Host* const host;
    const MixerModel* const mixer = nullptr;
    std::optional<ModelWriteInFlight> modelWriteInFlight;

    /** Hands a change to the model: write runs on it, with the change in flight set, so that
        the host (the model's listener) brings the controls that write changed to the model's
        values. */
    template <typename Write>
    void writeModel (ModelWrite how, Write&& write);
    int insertChoice (int slot) const;
};
