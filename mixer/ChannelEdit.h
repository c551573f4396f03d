#pragma once

// ChannelEdit: one change of a channel's control, as every entry point hands
// it to the mixer model (a gesture on a strip's control, a key command, a
// learned key, the web remote's setters, a learned MIDI control or note), and
// ChannelKey, the words the entry points from outside name a channel by
// ("type:index" in a learn path, t and i in a remote command). The mixer model
// finds the channel of a key (MixerModel::find), the channel writes the edit
// into its model through the setter the control's row names, which holds the
// value law and the checks (Channel::runEdit; no one else can), and the mixer
// model spreads what moved by one law to the channels linked to it, as the
// control's row says (MixerModel::apply). Message thread.

#include "mixer/ChannelModel.h"

#include <juce_core/juce_core.h>

#include <compare>
#include <optional>

struct ChannelControl;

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

    /** The web remote's value of control (of slot for a slot control) through the remote setter
        its row names (ChannelControl::remoteWrite), which holds the remote's law; a control with
        none changes nothing. */
    static ChannelEdit remote (const ChannelControl& control, int slot, double value);
    /** The remote's value of the fader, the pan, the input gain and a shown send's level. */
    static ChannelEdit remoteFader (double db) { return remote ("fader", 0, db); }
    static ChannelEdit remotePan (double pan) { return remote ("pan", 0, pan); }
    static ChannelEdit remoteInputGain (double db) { return remote ("inputGain", 0, db); }
    static ChannelEdit remoteSendLevel (int send, double db) { return remote ("sendLevel", send, db); }
    /** A switch word ("mute", "solo", "safe", "arm", "inv", "bypassN") to the state given. */
    static ChannelEdit remoteToggle (const juce::String& word, bool on) { return { Kind::toggle, Came::remote, word, 0.0, 0, on }; }
    /** A gesture or key setting a switch word ("mute", "solo", "safe", "arm", "inv") to a state. */
    static ChannelEdit switchTo (const juce::String& word, bool on) { return { Kind::toggle, Came::gesture, word, 0.0, 0, on }; }
    /** How a gesture's or key's change of a control reaches the channels linked to the channel
        it is made on. */
    enum class Reach
    {
        /** As the control's row spreads it (ChannelControl::spread): by the step the model took,
            to its value or to its state. */
        linked,
        /** Every linked channel to the value the channel took (a reset), whatever the row's
            spread. */
        sameValue,
        /** This channel alone (a key command over a list that names every channel it moves). */
        alone
    };
    /** A gesture or key setting control id (ChannelControls::byId) of slot (0..3 for a slot
        control) to value, a switch as 1 or 0, through the setter its row names, which holds the
        control's law. An id with no setter changes nothing. */
    static ChannelEdit set (const char* id, double value, int slot = 0, Reach reach = Reach::linked);
    /** As set, to the value the model holds plus delta. */
    static ChannelEdit step (const char* id, double delta, int slot = 0, Reach reach = Reach::linked);
    /** The pan control's reset: the pan to the centre, with the width to full when withWidth,
        on the channel and those linked to it (a width only where the pan is in Stereo Pan mode). */
    static ChannelEdit panReset (bool withWidth);
    /** One of the pan control's mode operations on the channel and those linked to it: 1
        Balance, 2 Stereo Pan (taken with full width), 3 the pan to the centre, 4 the width to
        full; another operation changes nothing. */
    static ChannelEdit panModeOperation (int operation);
    /** A learned control's value 0..127 on a channel control's path word (ChannelModel::applyLearnTarget). */
    static ChannelEdit learned (const juce::String& path, int value, bool press)
    {
        return { Kind::learned, Came::learned, path, (double) value, 0, press };
    }

    /** This edit as a learned control's (a learned key's step or reset): the same change, which
        the views follow as they follow a learned value (ChannelEditInFlight::how). */
    ChannelEdit asLearned() const
    {
        auto edit = *this;
        edit.how = Came::learned;
        return edit;
    }

    Came came() const noexcept { return how; }
    /** Whether what the edit moves reaches the linked channels at all: false only for a set or
        step of this channel alone (Reach::alone). */
    bool spreads() const noexcept;
    /** Whether this sets or steps control id (of slot, for a slot control) with a reach that
        spreads (linked or sameValue): what the mixer model asks of an edit whose spread is a
        rule of its own (a slot's effect choice, LinkedEdits::spreadSlotChoice). */
    bool spreadsControl (const char* id, int slot = 0) const;
    /** What the change that moved model from before and switchesBefore carries to the channels
        linked to it (ChannelModel::followLinkedChange): the fader's step, the switches, the
        phase and the shown sends' mutes that moved, no fader step for a learned edit; for a
        linked edit, what it carries. */
    ChannelModel::LinkedChange linkedChange (const ChannelModel& model, const ChannelSettings& before,
                                             const ChannelModel::Switches& switchesBefore) const;

private:
    // Only the channel writes an edit into its model (Channel::runEdit), so an edit reaches a
    // model through the edit path alone, whatever reference to the model its maker holds.
    friend class Channel;
    /** Writes the change into model through its setters (a value they refuse changes nothing). */
    void writeTo (ChannelModel& model) const;

    enum class Kind
    {
        remote,
        toggle,
        learned,
        linkedChange,
        set,
        step
    };
    ChannelEdit (Kind kind, Came how, juce::String word, double value, int slot = 0, bool on = false)
        : kind (kind), how (how), word (std::move (word)), value (value), slot (slot), on (on)
    {
    }
    static ChannelEdit remote (const char* id, int slot, double value);
    /** What change carries to the channel and those linked to it (ChannelModel::followLinkedChange). */
    static ChannelEdit linked (const ChannelModel::LinkedChange& change)
    {
        ChannelEdit edit { Kind::linkedChange, Came::gesture, {}, 0.0 };
        edit.carried = change;
        return edit;
    }

    Kind kind;
    Came how;
    juce::String word;
    double value;
    int slot;
    bool on;
    ChannelModel::LinkedChange carried;
    const ChannelControl* control = nullptr;
    Reach reach = Reach::linked;
};

/** An edit running on a channel's model: how it came and what the model held before it, which
    the channel's views read while they hear the model change (Channel::editInFlight). */
struct ChannelEditInFlight
{
    ChannelEdit::Came how = ChannelEdit::Came::remote;
    ChannelSettings settings;
    ChannelModel::Switches switches;
};
