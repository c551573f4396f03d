#pragma once

// ChannelEdit: one change of a channel's control as an entry point from
// outside the channel's widgets hands it to the mixer model (the web remote's
// setters, a learned MIDI control, note or key), and ChannelKey, the words
// those entry points name a channel by ("type:index" in a learn path, t and i
// in a remote command). The mixer model finds the channel of a key
// (MixerModel::find), writes the edit into its model through the model's
// setters, which hold the value laws and the checks (writeTo), and spreads
// what moved by one law to the channels linked to it (MixerModel::apply).
// Message thread.

#include "mixer/ChannelModel.h"

#include <juce_core/juce_core.h>

#include <compare>
#include <optional>

/** A channel as the entry points from outside name it: its type and number. */
struct ChannelKey
{
    int type = -1;
    int index = 0;

    auto operator<=> (const ChannelKey&) const = default;

    /** The key of a channel of identity. */
    static ChannelKey of (const ChannelModel::Identity& identity) noexcept { return { identity.type, identity.index }; }
    /** "type:index", as learn paths start. */
    juce::String text() const;
    /** The key a text names: only a text as text() writes it (no sign, blank or leading zero that
        text() would not write); nothing for any other. */
    static std::optional<ChannelKey> fromText (const juce::String& text);
};

class ChannelEdit
{
public:
    /** How the edit came: a remote one spreads to the linked channels in full, a learned one too
        but for the fader, which moves alone (a controller's step is not the fader's). */
    enum class Came
    {
        remote,
        learned,
        /** A gesture or key on one of the channel's controls: the views follow the model as
            they follow any change (the gesture's own handlers did what it moves beside). */
        gesture
    };

    /** The web remote's setters (ChannelModel::setFaderFromRemote and the others). */
    static ChannelEdit remoteFader (double db) { return { Kind::fader, Came::remote, {}, db }; }
    static ChannelEdit remotePan (double pan) { return { Kind::pan, Came::remote, {}, pan }; }
    static ChannelEdit remoteInputGain (double db) { return { Kind::inputGain, Came::remote, {}, db }; }
    static ChannelEdit remoteSendLevel (int send, double db) { return { Kind::sendLevel, Came::remote, {}, db, send }; }
    /** A switch word ("mute", "solo", "safe", "arm", "inv", "bypassN") to the state given. */
    static ChannelEdit remoteToggle (const juce::String& word, bool on) { return { Kind::toggle, Came::remote, word, 0.0, 0, on }; }
    /** A gesture or key setting a switch word ("mute", "solo", "safe", "arm", "inv") to a state. */
    static ChannelEdit switchTo (const juce::String& word, bool on) { return { Kind::toggle, Came::gesture, word, 0.0, 0, on }; }
    /** A gesture or key giving the channel and those linked to it what change carries to them
        (ChannelModel::followLinkedChange): a pan reset or mode operation. */
    static ChannelEdit linked (const ChannelModel::LinkedChange& change)
    {
        ChannelEdit edit { Kind::linkedChange, Came::gesture, {}, 0.0 };
        edit.carried = change;
        return edit;
    }
    /** A learned control's value 0..127 on a channel control's path word (ChannelModel::applyLearnTarget). */
    static ChannelEdit learned (const juce::String& path, int value, bool press)
    {
        return { Kind::learned, Came::learned, path, (double) value, 0, press };
    }

    Came came() const noexcept { return how; }
    /** Writes the change into model through its setters (a value they refuse changes nothing). */
    void writeTo (ChannelModel& model) const;
    /** What the change that moved model from before and switchesBefore carries to the channels
        linked to it (ChannelModel::followLinkedChange): the fader's step, the switches, the
        phase and the shown sends' mutes that moved, no fader step for a learned edit; for a
        linked edit, what it carries. */
    ChannelModel::LinkedChange linkedChange (const ChannelModel& model, const ChannelSettings& before,
                                             const ChannelModel::Switches& switchesBefore) const;

private:
    enum class Kind
    {
        fader,
        pan,
        inputGain,
        sendLevel,
        toggle,
        learned,
        linkedChange
    };
    ChannelEdit (Kind kind, Came how, juce::String word, double value, int slot = 0, bool on = false)
        : kind (kind), how (how), word (std::move (word)), value (value), slot (slot), on (on)
    {
    }

    Kind kind;
    Came how;
    juce::String word;
    double value;
    int slot;
    bool on;
    ChannelModel::LinkedChange carried;
};

/** An edit running on a channel's model: how it came and what the model held before it, which
    the channel's views read while they hear the model change (Channel::editInFlight). */
struct ChannelEditInFlight
{
    ChannelEdit::Came how = ChannelEdit::Came::remote;
    ChannelSettings settings;
    ChannelModel::Switches switches;
};
