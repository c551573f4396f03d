#pragma once

// ChannelControls: each per-channel control described once, in one table: its
// id (the key command's and the strip widget's name), its key in the channel
// document, its law and range, the word a learned MIDI control and the web
// remote name it by, the key of the remote's state, how a change of it
// spreads to the linked channels, the field of the engine record it feeds and
// whether the engine sync reads it on every tick (a ChannelModel::Live
// value). The entry points that name controls by word read it: the edit
// path's toggle words and a learned value's write of each control
// (ChannelModel), the remote's switch and value words, the values' members and
// setters and its state (WebRemoteController, ChannelEdit, ChannelRemote), the
// learn targets' toggles and names (FaderMidi), the key commands' switches
// (StripKeyCommands), the channel document's write, read and compare of the
// settings and switches (ChannelSettings, ChannelModel) with a restore, a
// preset's gain and the input gain's setter and its remote and linked writes
// holding each value on its control's law (onLaw), the capture of the model's
// values (Channel::withControlValues), and the engine record's fields that
// take a live value as it is (Channel::writeRecordFields); so do the lists of
// controls: the clipboard's sections (ChannelClipboard), the preset parts
// (PresetParts), the key commands list's switch rows (LearnActions), the
// model's live values, their write back into the settings and switches and
// the switches a linked change carries and gives (ChannelModel). Adding a
// control is a row here, its field of the settings record with a setter of it
// in the model, the engine record's field if it sounds, and its strip widget.
// Pure data and functions.

#include "mixer/ChannelModel.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

struct EngineChannel;
template <typename T>
class TrackedAtomic;

struct ChannelControl
{
    /** A field of the engine record that holds a level in dB as its gain (nothing at -100 dB or
        below, or for a level that is not finite). */
    struct RecordGain
    {
        std::atomic<float> EngineChannel::*field = nullptr;
    };
    /** A field of the engine record a control's live value feeds as it is (Channel's record
        write stores it); the field's type says how it holds the value. */
    using RecordField = std::variant<std::monostate, std::atomic<bool> EngineChannel::*, std::atomic<float> EngineChannel::*,
                                     TrackedAtomic<int32_t> EngineChannel::*, RecordGain>;

    /** How the control's values run. */
    enum class Law
    {
        /** The fader's dB on its curve (tenths). */
        faderDb,
        /** A level in dB (tenths). */
        levelDb,
        /** -100..+100 in whole steps. */
        bipolar,
        /** 0..100 in whole steps. */
        percent,
        /** A cutoff in Hz on the filters' skewed range. */
        filterHz,
        /** On or off; a learned press flips it. */
        toggle,
        /** A choice among ids (a routing id, an effect code, a mode). */
        choice
    };

    /** How a change of the control reaches the channels linked to it. */
    enum class Spread
    {
        /** By the change's step, on each channel's own value. */
        step,
        /** To the same state. */
        state,
        /** To the same value. */
        value,
        /** Not at all. */
        none
    };

    /** How the remote's state object writes the value. */
    enum class RemoteState
    {
        none,
        /** true or false. */
        flag,
        /** The value as held. */
        asHeld,
        /** The nearest whole number. */
        whole,
        /** Tenths, halves to even. */
        tenths
    };

    const char* id;
    /** The settings object's key (the channel document's for a switch); empty for none. */
    const char* documentKey = "";
    Law law = Law::choice;
    double minValue = 0.0, maxValue = 1.0, defaultValue = 0.0;
    /** The path word of a learned control (a slot control takes its slot 0..3 after it); empty:
        not learnable. */
    const char* learnWord = "";
    /** What learn menus and lists call it (a slot control's number follows its first word); a
        control with a learnWord has one, the others none. */
    const char* learnName = "";
    /** The word the web remote sets it by (a switch's with its state, a value's as the command's
        own word); empty: the remote does not set it. */
    const char* remoteWord = "";
    /** The key of the remote's state object; empty: not in it. */
    const char* remoteStateKey = "";
    RemoteState remoteState = RemoteState::none;
    /** A value the remote sets: the command's member that holds it (a missing one gives
        defaultValue; a slot control's slot is its "s"), and the model's setter of a remote
        value, which holds the remote's law (ChannelModel::setFaderFromRemote and the others).
        Null for a switch and for a control the remote does not set. */
    const char* remoteValueKey = "";
    void (*remoteWrite) (ChannelModel& model, int slot, double value) = nullptr;
    /** How an edit of it reaches the linked channels (MixerModel::apply): by its step
        (linkedStep), to its value (linkedValue) or to its state (linkedState). */
    Spread spread = Spread::none;
    /** The field of the engine record that takes the live value (liveControl) as it is, as the
        field holds it: a switch on for any value but 0, a routing id as a whole number, a cutoff
        in Hz, a level as its gain (RecordGain). None for a control whose field the record write
        makes of several values (the fader with the VCA heads, the pan matrix, the switches the
        heads pass down, the sends' gains, the slots and the filters' followers) or that has
        none. */
    RecordField recordField = {};
    /** One per shown slot or send (0..3). */
    bool perSlot = false;
    /** The value as the model holds it (a switch as 1 or 0), of slot for a slot control, for a
        control the model does not hold in its settingsField or documentSwitch as it is; null:
        that field's or switch's value. */
    double (*read) (const ChannelModel& model, int slot) = nullptr;
    /** A switch a learned press flips (a toggle target of learning: its keys are kept with their
        modifiers). The record arm is learned as a plain target, as the saved key maps hold it. */
    bool learnFlips = true;
    /** Sets the value of slot (a switch as 1 or 0) through the model's setter, which holds the
        control's law: what an edit of it writes (ChannelEdit). Whether the model moved; null
        for a control no edit sets (the sidechain amounts, which the channel's own step sets). */
    bool (*write) (ChannelModel& model, int slot, double value) = nullptr;
    /** Where a linked change carries a step of it (Spread::step), or its value (Spread::value,
        and a reset that gives every linked channel one value), of slot for a slot control; null
        where a linked change has no place for it. */
    void (*linkedStep) (ChannelModel::LinkedChange& change, int slot, double step) = nullptr;
    void (*linkedValue) (ChannelModel::LinkedChange& change, int slot, double value) = nullptr;

    // Where the copies, the presets, the key commands and the model's live values and linked
    // changes carry the control.

    /** The section of the channel clipboard whose copy and paste carry its document key
        (ChannelClipboard::sectionKeys: 0 fader, 1 pan, 2 output, 3 sends, 4 inserts, 5 input,
        6 filters); -1: none. */
    int clipboardSection = -1;
    /** The part of a channel copy or preset (the preset parts' bit, 0..5) that carries its
        document key; -1: none. */
    int presetPart = -1;
    /** A switch's key command on the selected channels ("channel." and its id, a slot switch's
        slot number 1..4 after it): what the key commands list calls it (a slot switch's number
        stands at its '#'), its default key, and its place among the channel's switch commands
        in that list. No name: no key command. */
    struct KeyCommand
    {
        const char* name = "";
        const char* defaultKey = "";
        int place = -1;
    };
    KeyCommand keyCommand {};
    /** The live value the model holds of it (ChannelModel::live); none when the sync does not
        read it. fromState: the model brings it to the settings' or switches' value (the mono
        monitor's and a send mute's live values are their buttons'). */
    std::optional<ChannelModel::Live> liveControl {};
    bool liveFromState = true;
    /** A control that spreads to the same state: its place in a linked change, of slot for a
        slot control; null for the others. */
    std::optional<bool>& (*linkedState) (ChannelModel::LinkedChange& change, int slot) = nullptr;

    // ---- How the channel document holds it: the document key holds this field of the settings
    // record, or this switch beside the settings object. The range check of a read is minValue..
    // maxValue, and a slot array's element that is not a number takes defaultValue.

    /** A field of the settings record: a single value, or the array of a slot control (the
        inserts and the sends have as many slots). */
    using SettingsField = std::variant<std::monostate, int ChannelSettings::*, double ChannelSettings::*, bool ChannelSettings::*,
                                       std::array<int, ChannelSettings::numInserts> ChannelSettings::*,
                                       std::array<double, ChannelSettings::numInserts> ChannelSettings::*,
                                       std::array<bool, ChannelSettings::numInserts> ChannelSettings::*>;
    /** The settings record's field the settings object's documentKey holds as a plain value (a
        number, a whole number or a bool, an array of them for a slot control); none for a control
        the settings object does not hold or holds as an object of its own (the filters' following). */
    static_assert (ChannelSettings::numInserts == ChannelSettings::numSends);
    SettingsField settingsField = {};
    /** The switch the channel document's documentKey holds, beside the settings object; null for
        none. */
    bool ChannelModel::Switches::*documentSwitch = nullptr;
    /** A slot control of the sends: its array is as long as the sends in use (else the inserts'). */
    bool ofSends = false;

    /** Held only on a channel with an input (audio or aux); elsewhere a restore gives it its
        default. */
    bool needsInput = false;

    // ---- How a learned value and a view's live value write it.
    /** Writes a learned value 0..127 (a press: its key or button pressed) into the settings by the
        control's learned law, of slot for a slot control (a level over the row's range into its
        settings field); false when it leaves them as they were (a fader already within a
        thousandth of it, a slot switch not pressed or on an empty slot). Null for a control
        learning does not move and for a single switch (write flips it). */
    bool (*learn) (const ChannelControl& control, ChannelSettings& settings, int slot, int value, bool press) = nullptr;
    /** The settings' value of a live value, for a field that does not take it as it is (the pan
        mode: stereo for any value but 0); null: as it is, a whole number cut, a switch on for any
        value but 0. */
    double (*heldOfLive) (double live) = nullptr;

    bool isToggle() const noexcept { return law == Law::toggle; }
    /** The value as the model holds it (read, else its settings field or switch). */
    double valueIn (const ChannelModel& model, int slot = 0) const;
};

namespace ChannelControls
{
/** Every control, single controls first, in the order the remote's state lists them. */
std::span<const ChannelControl> all();
/** The control of an id; nullptr for none. */
const ChannelControl* byId (const juce::String& id);
/** The control a learned path word names: a single control's word, or a slot control's word
    followed by the rest of the word (the slot's digits, which the caller reads); the longest
    word wins ("sendmute2" is a send's mute, not a send). nullptr for none. */
const ChannelControl* byLearnWord (const juce::String& word);
/** The single switch a learned path word names ("mute", "inv"...), which write sets;
    nullptr for any other word. */
const ChannelControl* singleSwitch (const juce::String& word);
/** The single switch control the remote sets by word, or the slot switch whose word starts
    it ("bypass2"); nullptr for none. */
const ChannelControl* byRemoteSwitchWord (const juce::String& word);
/** The control whose value the remote sets by a command of word ("fader", "send"...);
    nullptr for any other word (a switch's is set by "set"). */
const ChannelControl* byRemoteValueWord (const juce::String& word);
/** The document keys of the controls the clipboard section carries, in the table's order. */
std::vector<juce::String> clipboardKeys (int section);
/** The document keys of the controls the preset part carries, in the table's order. */
std::vector<juce::String> presetKeys (int part);
/** The switches with a key command (single or slot ones), in their order in the key commands
    list. */
std::vector<const ChannelControl*> keySwitches (bool perSlot);

// The settings record's fields the rows name.
/** Calls f with the member pointer of the control's settings field; not at all for a control
    the settings object does not hold as a plain value. */
template <typename F>
void withSettingsField (const ChannelControl& control, F&& f)
{
    std::visit (
        [&f] (auto member)
        {
            if constexpr (! std::is_same_v<decltype (member), std::monostate>)
                f (member);
        },
        control.settingsField);
}
/** Whether a and b hold the same value of the control (all its slots); true for a control with
    no settings field. */
bool sameSettingsField (const ChannelControl& control, const ChannelSettings& a, const ChannelSettings& b);
/** Copies the control's value (all its slots) from one record to another. */
void copySettingsField (const ChannelControl& control, const ChannelSettings& from, ChannelSettings& to);

// The model's writes of a value into the settings or the switches that hold it.
/** Writes a live value of the control into its switch (documentSwitch) or its settings field, of
    slot for a slot control, as the field holds it (heldOfLive); whether it moved. Not at all for a
    control whose live value is not its state's (liveFromState) or that has neither. */
bool takeLive (const ChannelControl& control, ChannelSettings& settings, ChannelModel::Switches& switches, int slot, double value);
/** Sets a control that spreads to the same state (a switch, the phase, a send's mute) to on, in
    its switch or its settings field, of slot for a slot control. */
void takeState (const ChannelControl& control, ChannelSettings& settings, ChannelModel::Switches& switches, int slot, bool on);

/** A value as the control holds it, by its law and within its range: the fader in tenths, the
    pan and the width in whole steps and a level in single precision, a cutoff as it is, a value
    that is not finite at the default (the pan's and the width's as it is); a control held only
    on a channel with an input (needsInput) at its default on one without. A switch or a choice
    as it is. */
double onLaw (const ChannelControl& control, double value, bool inputCapable = true);

// The linked law: how a change of a control reaches the channels linked to the one it was made on.
/** The control's value (a switch as 1 or 0) as a settings and switches pair hold it, of slot for
    a slot control; 0 for a control that neither holds. */
double heldIn (const ChannelControl& control, const ChannelSettings& settings, const ChannelModel::Switches& switches, int slot);
/** Puts a change of the control from before to now into change as its spread says: the step
    (linkedStep), the value (linkedValue) or the state (linkedState) where the row gives it a
    place; nothing for a control that does not spread or did not move. */
void carry (const ChannelControl& control, ChannelModel::LinkedChange& change, int slot, double before, double now);
/** Puts the value into change for every linked channel to take (a reset): the value's place, or
    the state's for a switch. */
void carryValue (const ChannelControl& control, ChannelModel::LinkedChange& change, int slot, double value);
} // namespace ChannelControls
