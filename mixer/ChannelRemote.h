#pragma once

// ChannelRemote: a channel driven and read from outside its views, by its key
// through the mixer model: the web remote's state object and setters, and
// learned MIDI controls, notes and keys that address a control by a path word
// with a value 0..127 and a press flag. The state is the channel's alone (its
// model's values and settings, its slots' effects and what it remembers of a
// plug-in that is not there, the send targets' names as a send chooser shows
// them, its tick's meter reading), so a channel reads the same with a strip
// or without one. Values from outside are checked: numbers that are not
// finite are ignored, slot and send numbers are taken only as plain digits
// 0..3 (a sign makes the word unknown).
//
// A change of the channel's own controls is an edit (ChannelEdit) handed to
// the mixer model the channel is in (MixerModel::apply), which writes it into
// the channel's model once, through the setters that hold the value laws and
// the checks, and spreads what moved by the linked law to the other selected
// channels and the channel's group (a remote fader, the switches, the phase
// and the sends' mutes; a learned fader moves alone), with views or without.
// Over a channel in no mixer model the edit changes the channel alone. A view
// over the channel, listening, brings its controls to the model's values; the
// channel's edit in flight tells it how the change came and what the model
// held before. The insert effects' parameters are the effects' own and are
// set on them directly. Message thread.

#include "mixer/Channel.h"
#include "mixer/ChannelEdit.h"
#include "mixer/ChannelModel.h"
#include "mixer/ChannelSettings.h"
#include "mixer/MixerModel.h"

#include <juce_core/juce_core.h>

class ChannelRemote
{
public:
    /** Over channel, in no mixer model; the channel outlives this. */
    explicit ChannelRemote (Channel& channel) : channel (channel) {}
    /** Over a channel of mixer: a change goes through the mixer model (MixerModel::apply). Both
        outlive this. */
    ChannelRemote (Channel& channel, const MixerModel& mixer) : channel (channel), mixer (&mixer) {}
    /** The mixer model the channel is in from now on (nullptr: none); it outlives this, or is
        replaced first. */
    void joinMixer (const MixerModel* model) noexcept { mixer = model; }

    /** The web remote's object of this channel: t, i, n, mute, solo, fader, pan, gn, sf, ph, m0
        and m1 (the meter's shown levels), ins (the shown slots that hold a choice: s, n, id, by)
        and sd (the shown sends with a target: s, n, db). */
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
    /** For a view hearing its model change during a write: the change in flight as it was,
        which then holds the model's values as they are now. Only while writeInFlight(). */
    ModelWriteInFlight advanceWriteInFlight() { return channel.advanceEditInFlight(); }

private:
    /** The name the state gives shown slot k (0..3) holding id (2 and above): its effect's,
        else the plug-in it remembers or loads ("(missing) " before a hosted code the plug-in
        host does not know), else the effect table's name for the code. */
    juce::String slotName (int k, int id) const;
    Channel& channel;
    const MixerModel* mixer = nullptr;
};
