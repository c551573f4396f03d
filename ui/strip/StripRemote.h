#pragma once

// A channel driven from outside its widgets: the web remote's state object and
// setters, and learned MIDI controls, notes and keys that address a control by
// a path word with a value 0..127 and a press flag. Values from outside are
// checked: numbers that are not finite are ignored, slot and send numbers are
// taken only as plain digits 0..3 (a sign makes the word unknown).
//
// A change of the channel's own controls is an edit (ChannelEdit) handed to
// the mixer model the channel is in (MixerModel::apply), which writes it into
// the channel's model once, through the setters that hold the value laws and
// the checks, and spreads what moved by the linked law to the other selected
// channels and the channel's group (a remote fader, the switches, the phase
// and the sends' mutes; a learned fader moves alone), with strips or without.
// Over a channel in no mixer model the edit changes the channel alone. A strip
// over the channel, listening, brings the controls that changed to the
// model's values and moves what the change moves beside them (the engine's
// bypass and key followers, the announcements); the channel's edit in flight
// tells it how the change came and what the model held before. The insert
// effects' parameters are the effects' own and are set on them directly.
// Message thread.

#include "mixer/Channel.h"
#include "mixer/ChannelEdit.h"
#include "mixer/ChannelModel.h"
#include "mixer/ChannelSettings.h"
#include "mixer/MixerModel.h"

#include <juce_core/juce_core.h>

#include <array>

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
    /** Over a channel of mixer, shown by host (the strip's) or none: a change goes through the
        mixer model (MixerModel::apply). All outlive this. */
    StripRemote (Channel& channel, const MixerModel& mixer, const Host* host = nullptr) : channel (channel), host (host), mixer (&mixer) {}
    /** The mixer model the channel is in from now on (nullptr: none); it outlives this, or is
        replaced first. */
    void joinMixer (const MixerModel* model) noexcept { mixer = model; }
    /** The strip's controls this reads beside the model; null for a channel with no strip. */
    const Host* view() const noexcept { return host; }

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
    /** Hands an edit to the mixer model the channel is in (MixerModel::apply), or, in none, to
        the channel alone. */
    void apply (const ChannelEdit& edit);

    /** How a change handed to the model came (ChannelEdit::Came). */
    using ModelWrite = ChannelEdit::Came;
    /** The change in flight: how it came, and the model's settings and switches before it. */
    using ModelWriteInFlight = ChannelEditInFlight;
    /** True while a change from outside the channel's widgets (a remote or learned one) runs
        on the model; a gesture's edit is followed as any change is. */
    bool writeInFlight() const noexcept { return channel.editInFlight() && channel.editCame() != ChannelEdit::Came::gesture; }
    /** For the host hearing its model change during a write: the change in flight as it was,
        which then holds the model's values as they are now. Only while writeInFlight(). */
    ModelWriteInFlight advanceWriteInFlight() { return channel.advanceEditInFlight(); }

private:
    Channel& channel;
    const Host* const host;
    const MixerModel* mixer = nullptr;

    int insertChoice (int slot) const;
};
