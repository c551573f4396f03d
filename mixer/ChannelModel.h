#pragma once

// ChannelModel: one mixer channel's state without its view. It holds what the
// channel is (type, number, name, colour, icon, group, hidden), how it is
// linked (stacks, VCA heads and members, the pads, link and media channels),
// its four switches (mute, solo, safe, arm), its settings as ChannelSettings
// holds them (input, filters, inserts, sends, routing, pan, fader), and what
// the channel document carries beside them (the preset's name, the insert
// editors' sizes).
//
// It writes and reads the channel document (the object a project, a channel
// preset and the channel clipboard carry) and answers the web remote's
// setters and learned MIDI controls, notes and keys, so a channel can be
// made, changed, saved and restored with no component.
//
// The strip is a view over it. The controls of ChannelControls' table (the
// fader, the filters, the input gain, the pan, width and pan mode, the four
// switches, the phase, the mono monitor, the choices of the input and output,
// of the shown slots' effects and the shown sends' destinations, the slots'
// bypass, the sends' levels, pre/post and mute, the meter source) change
// through an edit (ChannelEdit) that a gesture, a key or an entry point from
// outside hands to the mixer model, which writes it through the setters here
// and spreads it by the linked law (MixerModel::apply); those setters, and the
// whole-record ones that would reach round them, are private to mixer/. The
// controls follow the model. The sync, the per-tick readouts and the web
// remote's state read the live values.
// The live values of the single controls (fader, filters, phase, input and
// output, input gain, pan, width and mode) and of the shown slots and sends
// are the settings' values of them: setting either sets both, so a model with
// no view and a strip's model capture alike. The MIDI input, the filters'
// sidechain following, the meter source, the input's and output's extras
// (further inputs, captured applications, further outputs), the eight insert
// slots' effect ids and bypass and the eight sends are the model's alone:
// edits and the channel's operations write them (the hidden slots and sends
// 5-8 have no controls), and a strip shows what the model holds, whoever
// changed it (a shown slot's effect and a shown send's destination are chosen
// in their choosers only). The insert slots' effects and what the
// channel remembers of a hosted plug-in that is not there are the model's too
// (ChannelInserts): the channel makes, loads and retires the effects there, and
// a capture reads their values, preset names and plug-in states. The
// switches and the document's extras are the model's as well: the strip's
// switch buttons send edits, and its preset chooser's picks and its insert
// editors' sizes reach here through the channel (Channel::editExtras). The
// identity and the
// links are the model's alone too: the strip reads and sets them here, and
// writes and restores the channel document through the model. The remote's
// and learned controls' value laws and checks are the model's: a strip hands
// those changes to its model and its controls follow the model as its
// listener, so a strip and a model with no view move alike.
//
// Change notification: every setter compares, and a change notifies the
// listeners once, synchronously, with the aspects it touched; a setter given
// the value the model holds notifies nothing. changeCount() rises by one per
// notified change, so an owner that polls can tell a model that did not move.
// Message thread only.

#include "mixer/ChannelInserts.h"
#include "mixer/ChannelSettings.h"
#include "mixer/ChannelType.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

class ChannelModel
{
public:
    /** What the channel is. */
    struct Identity
    {
        ChannelType type = ChannelTypes::Audio;
        int index = 1;
        juce::String name;
        juce::uint32 colour = 0;
        int icon = 0;
        int group = 0;
        bool hidden = false;

        bool operator== (const Identity&) const = default;
    };

    /** How the channel sits among the others. */
    struct Links
    {
        int stackOf = 0, stackParent = 0;
        bool stackHead = false;
        bool padsChannel = false, mediaChannel = false, linkChannel = false;
        bool stackCollapsed = false, vstiCollapsed = false;
        int stackPrevOut = 0;
        bool vcaHead = false;
        int vcaNum = 0, vcaOf = 0;
        bool vcaCollapsed = false, vcaFolder = false;

        bool operator== (const Links&) const = default;
    };

    /** The four round switches. */
    struct Switches
    {
        bool mute = false, solo = false, safe = false, arm = false;

        bool operator== (const Switches&) const = default;
    };

    /** What the document carries beside the settings: the selected preset's name (empty for
        none) and the insert editors' last sizes (0 x 0 for none). */
    struct Extras
    {
        juce::String presetName;
        std::array<std::pair<int, int>, 4> editorSizes {};

        bool operator== (const Extras&) const = default;
    };

    /** The parts of the state a change touched, as bits. */
    enum Aspect
    {
        identityAspect = 1,
        linksAspect = 2,
        switchesAspect = 4,
        settingsAspect = 8,
        extrasAspect = 16,
        liveAspect = 32
    };

    /** The controls whose values the engine sync reads on every tick (each control's row in
        ChannelControls names its own: liveControl). */
    enum class Live
    {
        fader,
        hpf,
        lpf,
        mute,
        solo,
        safe,
        /** The master's mono switch. */
        mono,
        inv,
        input,
        output,
        /** The input gain knob's level in dB. */
        inputGain,
        /** The pan control: pan -100..100, width 0..100, 1 in Stereo Pan mode. */
        pan,
        panWidth,
        panMode,
        // One per shown slot or send (0..3):
        insertId,
        bypass,
        sendId,
        sendPre,
        sendMute,
        /** A shown send's level knob in dB. */
        sendLevel
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Called on the message thread after a change; aspects is a set of Aspect bits. */
        virtual void channelModelChanged (ChannelModel& model, int aspects) = 0;
    };

    ChannelModel();
    /** A channel of the type code (ChannelType) and number. */
    ChannelModel (int type, int index);
    ChannelModel (const ChannelModel&) = delete;
    ChannelModel& operator= (const ChannelModel&) = delete;

    /** Adds a listener (once); a listener removed during a notification hears nothing more of it. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    const Identity& identity() const noexcept { return identityState; }
    const Links& links() const noexcept { return linksState; }
    const Switches& switches() const noexcept { return switchesState; }
    const ChannelSettings& settings() const noexcept { return settingsState; }
    const Extras& extras() const noexcept { return extrasState; }

    /** Each setter returns whether anything changed (and so whether the listeners heard of it). */
    bool setIdentity (const Identity& value);
    bool setLinks (const Links& value);
    bool setExtras (const Extras& value);
    /** The selected preset's name alone (empty for none), as setExtras. */
    bool setPresetName (const juce::String& presetName);
    /** Insert editor slot's (0..3) last size (0 x 0 for none), as setExtras; another slot
        changes nothing. */
    bool setEditorSize (int slot, std::pair<int, int> size);

    /** The MIDI input of an instrument channel: the port's device identifier ("*" for all
        ports, empty for none) and the channel, 1..16 or 0 for all (clamped to that range). A
        change notifies settingsAspect. */
    bool setMidiInput (const juce::String& port, int channel);
    /** The sidechain following of the high-pass (0) or low-pass (1) filter, clamped as a
        channel document's is read (FilterSc::clamped). A change notifies settingsAspect. */
    bool setFilterSidechain (int filter, const ChannelSettings::FilterSc& sidechain);

    /** The insert slots' effects and hosted plug-in bookkeeping, owned here. The channel changes
        them through its own steps (the engine must learn of each effect); changing them
        notifies nothing. Read here; written only by the channel and the mixer (see below). */
    const ChannelInserts& inserts() const noexcept { return insertsState; }
    /** The settings with what the insert slots hold read from inserts() (see ChannelInserts::capture). */
    ChannelSettings capture() const;

    /** What the input and the output take beside their choosers, as the settings hold it:
        further device inputs summed into the input (0 for none), further captured applications
        (-1 for none), whether an application input sums to mono, and further outputs (0 for
        none). */
    struct IoExtras
    {
        std::array<int, 15> extraInputIds {};
        std::array<int, 7> extraAppHashes { -1, -1, -1, -1, -1, -1, -1 };
        bool appMono = false;
        std::array<int, 7> outputExtra {};

        bool operator== (const IoExtras&) const = default;
    };
    IoExtras ioExtras() const noexcept;
    /** Sets them as given (the view keeps them consistent with its choosers); a change notifies
        settingsAspect. */
    bool setIoExtras (const IoExtras& value);

    /** One of the channel's eight sends, as the settings hold it: sends 1-4 are the ones a
        strip shows, 5-8 the hidden ones. */
    struct Send
    {
        /** The destination's routing id; 1 for none. */
        int target = 1;
        double levelDb = -96.0;
        bool pre = false, muted = false;

        bool operator== (const Send&) const = default;
    };
    /** Send k (0..7); the defaults for any other k. */
    Send send (int k) const noexcept;
    /** The live value of a control (a level, a frequency, 1 or 0 for a switch, a chooser's id),
        as the view or the settings last set it; slot 0..3 for the per-slot controls, ignored for
        the others. A view keeps these current as its controls change (a tick reads them, not the
        widgets). The mute, solo and safe switches' live values are the switches themselves,
        as the single controls' are the settings': setting either sets both. The single
        controls' values (fader, hpf, lpf, inv as the phase, input, output, inputGain,
        pan, panWidth, panMode as 1 or 0), the shown slots' effect ids and bypass and the shown
        sends' destination, pre/post and level are the settings' fields themselves: setting
        either sets both; a live value that is not finite leaves the settings as they are (a
        send mute's live value is its button's, which follows the settings' mute on the next
        tick). */
    double live (Live control, int slot = 0) const noexcept { return liveValues[(size_t) liveIndex (control, slot)]; }
    bool liveOn (Live control, int slot = 0) const noexcept { return live (control, slot) != 0.0; }
    int liveInt (Live control, int slot = 0) const noexcept { return (int) live (control, slot); }
    /** Raised by one on every change that notified. */
    juce::uint64 changeCount() const noexcept { return changes; }
    /** Starts fetching the lines an idle sync tick reads of the model (the change count, the
        fader's live value, the identity and links, the meter source and the slots' effects),
        so that a caller going through many channels has the next one's on the way while it
        works on the current one. A hint only: nothing is read or changed. */
    void prefetchTickLines() const noexcept
    {
        __builtin_prefetch (&changes);
        __builtin_prefetch (&liveValues[(size_t) liveIndex (Live::fader, 0)]);
        __builtin_prefetch (&identityState);
        __builtin_prefetch (&linksState);
        __builtin_prefetch (&settingsState.meterSrc);
        __builtin_prefetch (insertsState.effects().data());
        __builtin_prefetch (insertsState.effects().data() + insertsState.effects().size() - 1);
    }

    //==============================================================================================
    // The channel document.

    /** The document: identity, links (a link key only when set), the switches, the settings
        object, "preset" when one is named and "fxWin" when any editor has a size, in the
        format's key order. The settings are written as held: what the effects in inserts() hold
        reaches them through setSettings (capture()), as a view's capture does. */
    juce::var writeDocument() const;
    /** Gives a document this model's links in place of its own (a pasted channel keeps the
        target's): every link key is taken out, and those the links set are written as
        writeDocument writes them. */
    void putLinksInto (juce::DynamicObject& document) const;

    /** Takes a document: the settings (a "partial" settings object over the current ones with
        what the slots' effects hold, capture()), held as a strip's controls hold them (the fader
        in tenths on its range, the pan and width in whole steps, the levels in single precision,
        the filters in range with the low-pass at or above the high-pass, no input gain or phase
        without an input), the preset's name and editor sizes unless the document is partial
        (or names them), identity and links, and the switches unless a partial document leaves
        them out. Numbers that are not finite count as missing; a name or colour that is empty,
        or an icon outside 0 .. iconCount, keeps the current one. Anything but an object changes
        nothing. */
    struct Restored
    {
        /** Whether the document gave a name, a colour, an icon, the editor sizes and the switches
            (a view over the model takes only these, keeping its own where the document is silent). */
        bool name = false, colour = false, icon = false, editorSizes = false, switches = false;
        /** The document is marked "partial" (a limited copy or preset). */
        bool partial = false;
    };
    Restored restoreDocument (const juce::var& document, int iconCount);

    /** As ChannelSettings::read; an object marked "partial" is completed from the current settings. */
    ChannelSettings readSettingsOverCurrent (const juce::var& object) const { return readSettingsOver (settingsState, object); }
    /** Whether a settings object is marked "partial" (it is read over the current settings). */
    static bool isPartialSettings (const juce::var& object);
    /** As ChannelSettings::read; an object marked "partial" is completed from current. */
    static ChannelSettings readSettingsOver (const ChannelSettings& current, const juce::var& object);

    //==============================================================================================
    // The web remote and learned controls. Values from outside are checked: a number that is
    // not finite is ignored, and a slot or send out of range or empty leaves everything as it is.

    void setFaderFromRemote (double db);
    void setPanFromRemote (double pan);
    void setInputGainFromRemote (double db);
    void setSendLevelFromRemote (int send, double db);
    /** "mute", "solo", "safe", "arm", "inv" or "bypassN" (N 0..3, a used slot) to the state given. */
    void setToggleFromRemote (const juce::String& word, bool on);
    /** A learned control's value 0..127 on the path word of a channel control ("fader", "pan",
        "gain", "hpf", "lpf", "hpfsc", "lpfsc", "sendN", "sendmuteN", "bypassN" and the switch
        words); a switch flips on a press, and a filter moved past the other takes it along. The effect parameters ("fxN/...") belong to the
        effects, not to this model, and are ignored here. */
    void applyLearnTarget (const juce::String& path, int value, bool press);

    //==============================================================================================
    // Linked channels: a change of one channel carried to those linked to it (the members of its
    // enabled group, MixerModel::spreadToGroup, and whatever else a view links to it).

    /** What a linked change carries: the fader, pan and width by the channel's own change, and
        the switches, the phase and the shown sends' mutes to the channel's state (none: as
        they are). */
    struct LinkedChange
    {
        double faderStep = 0.0;
        /** The level a fader reset gives each linked channel (none: as it is). */
        std::optional<double> faderTo;
        float panStep = 0.0f, widthStep = 0.0f;
        std::optional<bool> mute, solo, safe, arm, phase;
        std::array<std::optional<bool>, 4> sendMuted;
        /** What a pan reset or mode operation gives each linked channel (none: as it is): the
            pan, the pan mode (Stereo Pan taken with full width by a channel not in it), and
            the width of a channel in Stereo Pan mode. */
        std::optional<float> panTo, widthTo;
        std::optional<bool> stereoTo;
        /** The input gain's step, and the level a reset gives (Audio and Aux channels only). */
        float gainStep = 0.0f;
        std::optional<float> gainTo;
        /** The shown sends' level steps, and the levels a reset gives (none: as it is). */
        std::array<float, 4> sendLevelStep {};
        std::array<std::optional<float>, 4> sendLevelTo;

        // What a filter knob, a send's position and the meter source menu carry.
        /** The cutoff a filter knob's gesture gives the high-pass (0) and low-pass (1), on
            setFilter's law: the one moved takes the other along past it (none: as it is). */
        std::array<std::optional<double>, 2> filterTo;
        /** Whether shown send k (0..3) takes the signal before the fader (none: as it is). */
        std::array<std::optional<bool>, 4> sendPreTo;
        /** The meter source (0 input, 1 pre fader, 2 post fader; clamped to that range). */
        std::optional<int> meterSourceTo;
    };
    /** The linked change a change of this model from before and switchesBefore makes: each
        control that moved, as its row in ChannelControls spreads it (by the step it took, to its
        value or to its state; nothing for a control that does not spread). */
    LinkedChange linkedChangeSince (const ChannelSettings& before, const Switches& switchesBefore) const;
    /** Takes a linked channel's change, notifying once for all that moved: the fader by its
        step (or to its reset level) on the fader's law (tenths within faderMinDb..faderMaxDb), the pan and width by
        theirs in whole steps within -100..100 and 0..100 (a step of 0 moves nothing), the
        switches and the shown sends' mutes as given, the shown sends' levels by their steps or
        to their reset levels on the send knob's law (single precision within
        sendMinDb..sendMaxDb), the phase only on a channel with an input (audio or aux), the
        cutoffs on setFilter's law, the sends' positions as given and the meter source clamped
        as setMeterSource does. Steps that are not finite are ignored. Returns whether anything
        moved. */
    bool followLinkedChange (const LinkedChange& change);
    /** The linked change followLinkedChange is taking, while it tells the listeners (a view
        that moves more than its controls for a linked change reads it); nullptr otherwise. */
    const LinkedChange* linkedChangeInFlight() const noexcept { return linkedFollowing; }

    //==============================================================================================
    // The value laws the remote and learned controls share with the strip.

    static constexpr double faderMinDb = -96.0, faderMaxDb = 6.0;
    static constexpr double inputGainMinDb = -24.0, inputGainMaxDb = 6.0;
    static constexpr double sendMinDb = -96.0, sendMaxDb = 12.0;
    static constexpr double filterMinHz = 20.0, filterMaxHz = 20000.0;

    /** Halves away from zero. */
    static double toTenth (double v);
    /** Halves to even, as the remote reports levels. */
    static double toTenthEven (double v);
    /** The slot or send number after a path prefix: 0 for no digits, 0..3 from plain digits,
        nothing for a sign or a number beyond 3. */
    static std::optional<int> slotNumber (const juce::String& rest);
    /** The cutoff knobs' range (20 Hz .. 20 kHz, 1 kHz at the middle). */
    static juce::NormalisableRange<double> filterRange();
    /** A learned value 0..127 as the fader's level: -96 at 0, else tenths on the fader law. */
    static double learnedFaderDb (int value);
    /** A learned value as -100..+100, caught at the centre within 2 (pan, key amounts). */
    static double learnedBipolar (int value);
    /** A learned value as a level on lo..hi: the ends at or beyond them, else tenths. */
    static double learnedLevel (int value, double lo, double hi);
    /** A learned value as a cutoff on filterRange: the ends at or beyond them, else tenths. */
    static double learnedFilterHz (int value);

private:
    // The slots' bookkeeping is written by the channel's steps and the mixer's restore alone, so
    // that no view or service changes an effect the engine has not been told of. Tests reach it
    // through ChannelModelTestAccess (defined in the tests) to set up a slot's state.
    friend class Channel;
    friend class MixerModel;
    friend struct ChannelModelTestAccess;
    ChannelInserts& inserts() noexcept { return insertsState; }

    //==============================================================================================
    // The setters of the controls an edit carries (ChannelEdit, through its control's row), and
    // the whole-record setters that would reach round them. A gesture, a key or any other entry
    // point outside mixer/ hands its change to the mixer model as an edit (MixerModel::apply, or
    // Channel::runEdit for a channel in no mixer), which writes it here and spreads it by the
    // linked law; no view can call these, whatever reference to the model it holds. The
    // channel, the mixer model and the rows of ChannelControls are friends; the rest of mixer/
    // reaches them through ChannelModelInternals, and tests through ChannelModelTestAccess.
    friend struct ChannelModelInternals;
    friend struct ChannelControlRows;

    /** As setIdentity, for the switches and the settings. */
    bool setSwitches (const Switches& value);
    bool setSettings (const ChannelSettings& value);
    /** The record arm switch alone, as setSwitches. */
    bool setArm (bool on);
    /** One of the four switches (&Switches::mute, solo, safe or arm) alone, as setSwitches. */
    bool setSwitch (bool Switches::*which, bool on);
    /** The phase invert alone, as setSettings. */
    bool setPhase (bool on);
    /** The fader alone, on its law (tenths within faderMinDb..faderMaxDb), as setSettings; a
        level that is not finite changes nothing. */
    bool setFader (double db);
    /** The input gain alone, within inputGainMinDb..inputGainMaxDb in single precision (as its
        knob holds it), as setLive; a level that is not finite changes nothing. */
    bool setInputGain (double db);
    /** Shown send k's (0..3) level alone, within sendMinDb..sendMaxDb in single precision, as
        setLive; another k, or a level that is not finite, changes nothing. */
    bool setSendLevel (int k, double db);
    /** The pan alone, in whole steps within -100..100 (single precision), as setLive; a pan
        that is not finite changes nothing. */
    bool setPan (double pan);
    /** The Stereo Pan width alone, in whole steps within 0..100, as setPan. */
    bool setPanWidth (double width);
    /** Whether the pan control is in Stereo Pan mode (else Balance), as setLive. */
    bool setPanMode (bool stereo);
    /** The high-pass (0) or low-pass (1) cutoff alone, within filterMinHz..filterMaxHz, as
        setSettings: the one moved takes the other along past it (the low-pass never sits below
        the high-pass). A cutoff that is not finite changes nothing. */
    bool setFilter (int filter, double hz);
    /** Both cutoffs, each within filterMinHz..filterMaxHz and the low-pass at or above the
        high-pass, as setSettings; a cutoff that is not finite keeps the one held. */
    bool setFilters (double hpf, double lpf);
    /** The meter source: 0 input, 1 pre fader, 2 post fader (clamped to that range). A change
        notifies settingsAspect. */
    bool setMeterSource (int source);

    /** Sets insert slot k's (0..7) effect id (1 for none) and bypass; another k changes
        nothing. A change notifies settingsAspect, with liveAspect for a shown slot (0..3). What
        the slots hold beside (the effects, their values and preset names, the hosted plug-ins'
        states) is in inserts(), and capture() reads it. */
    bool setInsertSlot (int k, int id, bool bypassed);
    /** Sets insert slot k's (0..7) bypass alone, as setInsertSlot. */
    bool setInsertBypassed (int k, bool bypassed);
    /** Sets send k (0..7), the level clamped to sendMinDb..sendMaxDb; another k, or a level
        that is not finite, changes nothing. A change notifies settingsAspect, with liveAspect
        when the live values of a shown send (0..3) moved with it. */
    bool setSend (int k, const Send& value);
    /** Sets the mute of send k (0..7) alone, as setSend. */
    bool setSendMuted (int k, bool muted);
    /** Sets whether send k (0..7) takes the signal before the fader, alone, as setSend. */
    bool setSendPre (int k, bool pre);

    /** Sets several parts at once, notifying once for all that changed. */
    bool setState (const Identity& identity, const Links& links, const Switches& switches, const ChannelSettings& settings,
                   const Extras& extras);
    /** Sets a live value; a change notifies liveAspect (and settingsAspect for a single
        control, a shown slot's id or bypass, or a shown send's destination, pre/post or level;
        switchesAspect for mute, solo or safe). */
    void setLive (Live control, int slot, double value);

    /** The choices of the strip's choosers, as a pick or the program's change of a choice sets
        them: the main input and output (routing ids), shown insert slot k's (0..3) effect id,
        shown send k's (0..3) destination (1 for none); another k changes nothing. Each sets the
        live value and the settings' field together and notifies as setLive does. The engine
        hears on the next sync tick (Channel::setInput and setOutput store the record at once). */
    void setInputChoice (int id) { setLive (Live::input, 0, id); }
    void setOutputChoice (int id) { setLive (Live::output, 0, id); }
    void setInsertChoice (int k, int id)
    {
        if (k >= 0 && k < ChannelSettings::numShownSlots)
            setLive (Live::insertId, k, id);
    }
    void setSendChoice (int k, int id)
    {
        if (k >= 0 && k < ChannelSettings::numShownSlots)
            setLive (Live::sendId, k, id);
    }

    /** The link keys of a document (a key only when set), in the format's order. */
    static void writeLinks (juce::DynamicObject& document, const Links& links);
    void notify (int aspects);
    /** Brings the single controls', the switches' and the shown slots' and sends' live values
        to the settings and switches; liveAspect if any moved. */
    int stateToLive() noexcept;
    /** Writes a single control's, a switch's, a shown slot's or send's live value into the
        settings or the switches; settingsAspect or switchesAspect if it moved. */
    int liveToSettings (Live control, int slot, double value) noexcept;

    static constexpr int numSingleLive = (int) Live::insertId, numSlotLive = 6;
    static constexpr int liveIndex (Live control, int slot) noexcept
    {
        const int c = (int) control;
        return c < numSingleLive ? c : numSingleLive + (c - numSingleLive) * 4 + std::clamp (slot, 0, 3);
    }
    std::array<double, numSingleLive + numSlotLive * 4> liveValues {};

    Identity identityState;
    Links linksState;
    Switches switchesState;
    ChannelSettings settingsState;
    Extras extrasState;
    ChannelInserts insertsState;
    juce::uint64 changes = 0;
    std::vector<Listener*> listeners;
    /** The change followLinkedChange is taking while it notifies. */
    const LinkedChange* linkedFollowing = nullptr;
};
