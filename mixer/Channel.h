#pragma once

// Channel: one mixer channel below its views. It owns the channel's model (its
// whole state, the document, the web remote's and learned controls' entry
// points, and with it the insert slots' effects and the plug-in loading state)
// and the engine record the audio thread plays it from, and whether that
// record is in the engine's lists. A strip is made for a channel and shares
// its ownership, so a channel outlives every view made for it; what runs
// later finds the channel again through a guard (a plug-in load's completion
// through a weak reference to the channel, a posted action through its
// view's), never through a pointer kept across the wait.
//
// The channel captures its settings and writes its document from its model
// alone (captureSettings, writeIdentity), so whoever owns the channels saves
// them without a view; restoring a document into a strip's controls is the
// strip's (StripDocument), and the insert effects a document names are the
// channel's to make, prepare and load (restoreDocument, restoreInsertEffect),
// as copying, moving and removing its slots' contents is (copyInsertFrom,
// moveInsert, removeInsert; ChannelSlotTransfer.cpp).
// The channel runs its own processing on the 30 Hz tick (runTick,
// ChannelTick.cpp): its insert slots follow the ids the model holds (it makes
// the built-in effects, loads hosted plug-ins through the plug-in host's
// narrow interface, HostedPluginLoading, and retires what leaves a slot
// through the engine's deferred deletion), and it writes its record's fields
// from its state (writeRecordFields). The engine it plays on is the one it was
// handed when it joined (joinEngine). A view of its slots is told of what
// changes there (InsertSlotsView) and shows it; the channel needs none.
// The model is declared before the record, so the record goes first: the
// slots' effects are freed only after the record that pointed at them, once
// the channel has left the engine (its owner takes it out before it goes).
// Message thread, apart from the record's fields, which the audio thread reads.

#include "engine/core/EngineChannel.h"
#include "mixer/ChannelEdit.h"
#include "mixer/ChannelModel.h"
#include "mixer/ChannelTick.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

class AudioEngine;
class HostedPluginLoading;

class Channel
{
public:
    Channel (int type, int index) : channelModel (type, index) { ++channelsMadeOrGone; }
    ~Channel() { ++channelsMadeOrGone; }
    Channel (const Channel&) = delete;
    Channel& operator= (const Channel&) = delete;

    ChannelModel& model() noexcept { return channelModel; }
    const ChannelModel& model() const noexcept { return channelModel; }
    /** The record the engine plays the channel from. */
    EngineChannel& engine() noexcept { return record; }
    const EngineChannel& engine() const noexcept { return record; }

    /** How the channel sits among the others, what it is, and its settings (the model's). */
    const ChannelModel::Links& links() const noexcept { return channelModel.links(); }
    const ChannelModel::Identity& identity() const noexcept { return channelModel.identity(); }
    const ChannelSettings& settings() const noexcept { return channelModel.settings(); }
    /** The sidechain following of the high-pass (0) or low-pass (1) filter. */
    const ChannelSettings::FilterSc& filterSc (int filter) const noexcept
    {
        return filter == 0 ? channelModel.settings().hpfSc : channelModel.settings().lpfSc;
    }

    /** The insert slots' effects and the hosted plug-ins' loading state (the model's); the
        channel's own operations change them. */
    const ChannelInserts& inserts() const noexcept { return channelModel.inserts(); }
    /** The eight insert slots' effects. */
    const ChannelInserts::Effects& effects() const noexcept { return channelModel.inserts().effects(); }

    /** The record is in the engine's lists (it plays from the first sync on). */
    bool engineRegistered() const noexcept { return inEngine; }
    /** Puts the record in the engine's lists, with the model's type and number: the engine
        sizes the record's block buffers under its lock and skips it until the first
        writeRecordFields has marked it ready. The channel plays on engine from then on: its
        effects are prepared for it and retired through it. */
    void joinEngine (AudioEngine& engine);
    /** Takes the record out of the engine's lists when it is in them (the engine's audio
        callback holds its lock for a whole block, so no block runs the record afterwards), then
        clears the slot pointers the record holds, so the slots' effects may go. The channel
        plays on no engine afterwards, and a plug-in load that arrives later is dropped. */
    void leaveEngine (AudioEngine* engine);
    /** Leaves the engine as leaveEngine does, but hands it the ringing insert effects (those that
        ring on and are not bypassed) as the channel's tail, which the engine starts in its very
        next block through the channel's last route and gains and deletes once it has died away;
        the slots that held them are empty afterwards. A record not in engine's lists leaves as
        leaveEngine has it. */
    void leaveEngineRingingOut (AudioEngine& engine);
    /** The engine the channel plays on (the one it joined); nullptr before and after. */
    AudioEngine* playingEngine() const noexcept { return ticks.tick.engine; }
    /** The sample rate of the engine the channel plays on, for the readouts beside the record;
        0 when it plays on none. Inline: the readouts ask it of every channel on every tick. */
    double playingRate() const noexcept
    {
        const auto* rate = ticks.tick.engineRate;
        return rate != nullptr ? rate->load() : 0.0;
    }

    // ---- the tick and the insert slots' effects (ChannelTick.cpp, ChannelSlots.cpp) -------------
    /** Runs the tick's processing of every channel given, in order (the first first): the insert
        slots follow the model's ids, linked insert parameters are carried, the effects run their
        message-thread work, and the record's fields are written when anything they are made of
        moved (tickState says what the tick did). neighbours answers the VCA heads above and the
        channels linked to the channel at a position in channels. The mixer model's tick
        (MixerModel::runTicks) calls it before the strips show their readouts. Message thread. */
    static void runTick (std::span<Channel* const> channels, const ChannelNeighbours& neighbours);
    /** The tick's processing of this channel alone, at position at of the channels the tick runs
        over (what neighbours is asked about); runTick runs it for each. */
    void runTickAt (size_t at, const ChannelNeighbours& neighbours);
    /** Asks for the lines of the channel that its idle tick reads (its tick state and meter, its
        model's tick lines, its record's removal flag), so that a tick over many channels can fetch the
        next ones while it runs one. */
    void prefetchTickLines() const noexcept
    {
        __builtin_prefetch (&ticks.tick);
        __builtin_prefetch (&ticks.meter);
        channelModel.prefetchTickLines();
        __builtin_prefetch (&record.removing);
    }
    /** What the last ticks found and did (the record's inputs as last written, the slots'
        followers), for the views and tests to read; only the channel writes it. */
    const ChannelTickState& tickState { ticks };
    /** Forgets which effects the linked insert parameters' carry last saw, so that the next tick
        takes every slot's values as new (after the slots' effects were put back). */
    void forgetLastSeenInserts() noexcept { ticks.lastSeen.fill (nullptr); }
    /** Raised whenever a channel is made or goes (or a view of one says it was, noteMadeOrGone),
        so that a VCA head at the address of one that went is not taken for it. */
    static constexpr const juce::uint64& madeOrGone() noexcept { return channelsMadeOrGone; }
    /** Raises madeOrGone: a view made or gone for a channel. */
    static void noteMadeOrGone() noexcept { ++channelsMadeOrGone; }

    /** Who shows the insert slots (nullptr: none); told of what changes there. */
    void setSlotsView (InsertSlotsView* view) noexcept { slotsView = view; }
    /** Who shows the insert slots; nullptr for none. */
    InsertSlotsView* insertSlotsView() const noexcept { return slotsView; }
    /** The plug-in host's making and running of hosted plug-ins (it outlives the channel); without
        one a hosted code does not load. */
    void setPluginLoading (const HostedPluginLoading* loading) noexcept { pluginLoading = loading; }
    const HostedPluginLoading* hostedLoading() const noexcept { return pluginLoading; }
    /** Puts an effect (or nothing) into insert slot k (0..7): the old one's editor is closed by the
        view first, the new one is published to the audio thread, and the old one retired. */
    void setInsertEffect (int k, std::unique_ptr<InsertEffect> effect);
    /** Puts effect into insert slot k (0..7) when the slot holds none, published to the audio
        thread; the model and the view are not told (the slot keeps its id and editor size).
        Returns false, dropping the effect, when the slot holds one or k is out of range. */
    bool fillEmptyInsert (int k, std::unique_ptr<InsertEffect> effect);
    /** Retires an effect that left a slot (bypassed: it was bypassed there): through the engine's
        deferred deletion, after a fade at the channel's gain for one with a tail that was not
        bypassed, since audio may still run it; at once without an engine. */
    void retireInsertEffect (std::unique_ptr<InsertEffect> effect, bool bypassed) const;
    /** A built-in effect of code (effectCreator), prepared for the engine the channel plays on;
        nothing for a code that makes none. */
    std::unique_ptr<InsertEffect> makeInsertEffect (int code) const;
    /** Prepares effect for the engine the channel plays on (its current rate and block size). */
    void prepareInsertEffect (InsertEffect& effect) const;
    /** Asks for a hosted plug-in for slot k without waiting; state and values apply on arrival,
        and openEditor asks the view to open its editor then. */
    void startPluginLoad (int k, int code, const juce::String& pluginName, const juce::String& state, std::vector<double> values,
                          bool openEditor);
    /** Stores slot k's bypass in the record at once (the tick writes the model's again). */
    void storeInsertBypass (int k, bool bypassed) { record.insertBypassed[(size_t) k].store (bypassed); }
    /** A bypass set by the user on slot k: the model takes it (its views follow), switching on a
        hosted plug-in that was switched off for failing gives it one more try, and the record
        takes the bypass at once. */
    void setInsertBypass (int k, bool bypassed);
    /** A copy of the built-in effect from (another channel's, or this one's): a fresh effect of
        its code with its parameters, key sources and state values, prepared for the engine
        this channel plays on; nothing for a code that makes none. */
    std::unique_ptr<InsertEffect> copyBuiltInEffect (const InsertEffect& from) const;
    /** The state text of the hosted plug-in in slot k (0..7); nothing when the slot holds no
        hosted plug-in or the channel has no plug-in host. */
    std::optional<juce::String> hostedStateText (int k) const;
    /** Whether the plug-in host knows a name for the hosted code (false without a host). */
    bool knowsHostedCode (int code) const;
    /** The name of the built-in effect of code (the registry's). */
    static juce::String insertEffectName (int code);
    /** Makes the built-in effects; createInsertEffect by default, tests replace it. */
    static std::function<std::unique_ptr<InsertEffect> (int code)> effectCreator;
    /** Makes hosted plug-ins without waiting in place of the plug-in host; tests set it. */
    static inline std::function<void (int code, std::function<void (std::unique_ptr<InsertEffect>, juce::String)>)> pluginCreator;
    /** Whether an effect of typeCode rings on after it leaves (its tail fades out first). */
    static bool ringsOn (int typeCode) noexcept;
    /** Restores a built-in effect's values from a stored vector with np leading parameters
        (0: a vector from before the count was stored); values that are not finite are skipped. */
    static void restoreEffectValues (InsertEffect& effect, const std::vector<double>& values, int np);
    /** Restores a hosted plug-in's key parameter and key sources (limit values from np, or the
        parameter count when np is 0). */
    static void restoreHostedKeyValues (InsertEffect& effect, const std::vector<double>& values, int np);

    // ---- restores and slot transfers (ChannelSlotTransfer.cpp) ------------------------------------
    /** An instrument's type (ChannelModel::Identity::type): the one channel that takes a MIDI input. */
    static constexpr int instrumentType = ChannelTypes::Instrument;
    /** The whole channel from a document, window or not: the model reads it
        (ChannelModel::restoreDocument) with the rules a restore keeps (only an instrument takes a
        MIDI input from it; a channel without an input keeps no further inputs, captured
        applications or application mono; a shown slot or send that names nothing holds "none"),
        the record takes the slots' bypass at once, then every insert slot takes its effect from
        the settings read (restoreInsertEffect), the editor sizes the document gives surviving an
        effect that changed. */
    ChannelModel::Restored restoreDocument (const juce::var& document, int iconCount);
    /** Insert slot k (0..7) takes its effect from settings, whose id and bypass for it the model
        holds already: an empty slot loses its effect and what it remembered of a plug-in; a
        built-in effect of another code is made, prepared for the engine the channel plays on and
        placed, and the effect takes the preset name and values; a hosted plug-in the slot does
        not hold is asked for (a load of its code under way takes the state and values instead),
        and one the slot holds takes them. A pooled state the pool no longer holds applies
        nothing, and a plug-in that is not there keeps its name, state and preset name. */
    void restoreInsertEffect (int k, const ChannelSettings& settings);

    /** The code of what insert slot k (0..7) holds: its effect's, else that of the hosted plug-in
        being loaded there, else that of the one that did not load; 0 for nothing. */
    int heldInsertCode (int k) const;
    /** The name of what insert slot k holds: its effect's, else the remembered plug-in's. */
    juce::String heldInsertName (int k) const;

    /** One shown insert slot's content as a copy, move or removal carries it between slots: the
        effect id, the bypass, the owned effect, and what travels with it (a plug-in being
        loaded or not loaded, with its state, name and values, and the editor's size). */
    struct InsertSlotRecord
    {
        int id = 1;
        bool bypassed = false;
        std::unique_ptr<InsertEffect> effect;
        /** The slot it was taken from; -1 for new content. */
        int origin = -1;
        int loadingCode = 0, failedCode = 0;
        juce::String loadState, keptState, pluginName, presetName;
        std::vector<double> loadParams;
        std::pair<int, int> editorSize {};
    };
    using InsertSlotRecords = std::array<InsertSlotRecord, ChannelSettings::numShownSlots>;
    /** One more than the last shown slot (0..3) holding an effect id; 0 when none does. */
    int usedInsertSpan() const;
    /** Inserts a copy of source's shown slot from (source may be this channel) at shown slot to,
        pushing the slots below down (slot 3's content leaves); without exact the copy goes no
        lower than the used span. A built-in effect is copied with its values and prepared for
        this channel's engine (one its slot has not made yet is made by the next tick); a hosted
        plug-in is asked for again with its state. The bypass goes with it. */
    void copyInsertFrom (const Channel& source, int from, int to, bool exact);
    /** Moves a shown slot's content within the channel; nothing is retired. */
    void moveInsert (int from, int to);
    /** Empties shown slot n, retiring its effect; the slots below move up. */
    void removeInsert (int n);
    /** Slot k (0..7) forgets the hosted plug-in that did not load there (its slot was emptied). */
    void forgetMissingPlugin (int k);
    /** What shown slot k (0..3) left empty by a choice forgets: its bypass, its editor's last
        size and the hosted plug-in that did not load there. */
    void forgetEmptiedSlot (int k);
    /** Sets insert slot k's (0..7) effect id (1 for none) and bypass, as a restore or a tool
        places them (a shown slot's choice and bypass, a hidden slot's record); the engine's
        bypass is stored at once. The slot's effect follows on the next tick. */
    void placeInsertSlot (int k, int id, bool bypassed);
    /** Moves shown slot from onto target's shown slot to (as copyInsertFrom, no lower than the
        used span), emptying it here; within this channel as moveInsert. */
    void moveInsertTo (Channel& target, int from, int to);

    /** Marks the channel as going (its input fades out and its effects ring on through its own
        fader and route until it leaves), or takes the mark back; the record hears at once. */
    void setRemoving (bool going) noexcept { record.removing.store (going); }
    bool isRemoving() const noexcept { return record.removing.load(); }
    /** The gain the record ramps the channel's output to (1 normally; a project load fades
        through it); the record hears at once. */
    void setFadeTarget (float target) noexcept { record.loadGainTarget.store (target); }

    /** The master's type (ChannelModel::Identity::type). */
    static constexpr ChannelType masterType = ChannelTypes::Master;
    /** The VCA level writeRecordFields gives when no head above sets one. */
    static constexpr double noVcaLevel = 1000.0;
    /** Writes every field of the engine record that the channel's state makes: from the model,
        the VCA heads above the channel (their models, nearest first) and the pan law; then marks
        the record ready. While removing (the channel fades out before it goes) the slots' bypass
        is left as it is. Returns the level the heads add in dB (noVcaLevel for none). The
        effects in the slots are not touched: whoever runs them publishes them. Message thread. */
    double writeRecordFields (bool removing, std::span<const ChannelModel* const> heads);

    // ---- gestures the engine hears at once (Channel.cpp) ------------------------------------------
    // Each changes the model and stores what it changed in the record in the same call, so the
    // audio thread plays it before the next tick (which writes the same from the model).
    /** The main input (a routing id; the model's live input). */
    void setInput (int id);
    /** The main output (a routing id; the model's live output). */
    void setOutput (int id);
    /** The seven further outputs (0 or less: none). */
    void setExtraOutputs (const std::array<int, 7>& ids);
    /** Whether a captured application plays as mono. */
    void setAppMono (bool mono);
    /** Takes away the further device inputs and captured applications, and application mono. */
    void clearExtraInputs();
    /** Whether shown send slot (0..3) sends before the fader. */
    void setSendPre (int slot, bool pre);
    /** The sidechain following of the high-pass (0) or low-pass (1) filter, as the model clamps
        it; both filters' followers are stored. */
    void setFilterSidechain (int filter, const ChannelSettings::FilterSc& sidechain);

    /** Settings read from an object (ChannelSettings::read); an object marked "partial" is
        completed from the channel's captured settings (which asks hosted plug-ins for their
        state, so only a partial object costs a capture). */
    ChannelSettings readSettingsOverCapture (const juce::var& object) const;

    // ---- settings and the channel document (ChannelCapture.cpp) ----------------------------------
    /** The channel's current settings: the model's with what the slots' effects hold. */
    ChannelSettings captureSettings() const;
    /** settings with every field the model holds taken from it: all but what the insert
        effects hold (their values, preset names and plug-in states), which only
        captureSettings asks of them. */
    ChannelSettings withControlValues (ChannelSettings settings) const;
    static juce::var writeSettings (const ChannelSettings& settings) { return ChannelSettings::write (settings); }
    static ChannelSettings readSettings (const juce::var& object) { return ChannelSettings::read (object); }

    /** The id insert slot k (0..7) should hold, and its bypass: the model's (a shown slot's
        chooser and bypass button set them; the hidden slots 5 to 8 have none). */
    int insertSlotId (int k) const;
    bool insertSlotBypassed (int k) const;

    /** What fillModel copies: everything, all but the settings (which cost a capture), or all
        but the settings' effect values (withControlValues over the target's settings). */
    enum class ModelFill
    {
        everything,
        allButSettings,
        controls
    };
    /** Copies its model's identity, links, switches and extras and (as told) the channel's
        settings into a model, which may be its own. */
    void fillModel (ChannelModel& target, ModelFill what = ModelFill::everything) const;
    /** The whole channel as a document (the model's): identity, links, buttons, settings, preset, editor sizes. */
    juce::var writeIdentity() const;

    /** Changes one part of the model (got and set by the two functions given) through a copy:
        edit runs on the copy, and the model takes the result, notifying once if anything
        moved. */
    template <typename Part, typename Edit>
    void editCopyOfPart (const Part& (ChannelModel::*get)() const noexcept, bool (ChannelModel::*set) (const Part&), Edit&& edit)
    {
        auto part = (channelModel.*get)();
        edit (part);
        (channelModel.*set) (part);
    }
    /** Changes the links (edit takes ChannelModel::Links&), as editCopyOfPart. */
    template <typename Edit>
    void editLinks (Edit&& edit)
    {
        editCopyOfPart (&ChannelModel::links, &ChannelModel::setLinks, edit);
    }
    /** Sets one field of the links, as editLinks. */
    template <typename Field>
    void setLink (Field ChannelModel::Links::*field, std::type_identity_t<Field> value)
    {
        editLinks ([field, value] (ChannelModel::Links& l)
                   { l.*field = value; });
    }
    /** Changes the further device inputs, captured applications, application mono and
        further outputs: edit runs on a copy of them (ChannelModel::IoExtras&), and the model
        takes the result. The engine hears on the next sync tick, or at once where the caller
        stores a value itself. */
    template <typename Edit>
    void editIoExtras (Edit&& edit)
    {
        auto extras = channelModel.ioExtras();
        edit (extras);
        channelModel.setIoExtras (extras);
    }
    /** Changes what the document carries beside the settings, the preset's name and the insert
        editors' sizes (edit takes ChannelModel::Extras&), as editCopyOfPart: a view's pick of a
        preset or an editor's new size. */
    template <typename Edit>
    void editExtras (Edit&& edit)
    {
        editCopyOfPart (&ChannelModel::extras, &ChannelModel::setExtras, edit);
    }
    /** Changes the identity (edit takes ChannelModel::Identity&), as editCopyOfPart. */
    template <typename Edit>
    void editIdentity (Edit&& edit)
    {
        editCopyOfPart (&ChannelModel::identity, &ChannelModel::setIdentity, edit);
    }
    /** Sets one field of the identity, as editIdentity. */
    template <typename Field>
    void setIdentityField (Field ChannelModel::Identity::*field, std::type_identity_t<Field> value)
    {
        editIdentity ([field, value] (ChannelModel::Identity& id)
                      { id.*field = value; });
    }

    // ---- the change check (ChannelStamp.cpp) ----------------------------------------------------
    /** A stamp of everything writeIdentity reads when plug-in states are captured by pooled
        reference: the model's change count (standing for all the model holds), and per insert
        slot the effect's change stamp with, for a hosted plug-in, what the plug-in host says of
        its state (HostedPluginStates::hostedChangeWords), or for a plug-in that is not loaded
        the name, state and preset name remembered. Equal stamps promise equal documents, so a
        caller that polls can skip a capture. Cheap: no allocation, no plug-in call. A field
        added to the channel document must be folded here too. Message thread. */
    std::uint64_t documentStamp() const;

    // ---- the edit path (MixerModel::apply) ------------------------------------------------------
    /** Writes edit into the model (ChannelEdit::writeTo) with it in flight, so that a view hearing
        the model change reads how it came and what the model held before (editInFlight);
        returns that. A shown slot's bypass it moved is then set as setInsertBypass sets it. An
        edit that arrives while another runs (a listener reaching this channel again) is written
        plain, and nothing is returned for it: it spreads nothing of its own. */
    std::optional<ChannelEditInFlight> runEdit (const ChannelEdit& edit);
    /** True while an edit runs on the model. */
    bool editInFlight() const noexcept { return editRunning.has_value(); }
    /** How the edit running came; nothing between edits. */
    std::optional<ChannelEdit::Came> editCame() const noexcept { return editRunning ? std::optional (editRunning->how) : std::nullopt; }
    /** For a view hearing the model change during an edit: the edit in flight as it was, which
        then holds the model's values as they are now. Only while editInFlight(). */
    ChannelEditInFlight advanceEditInFlight();

private:
    static_assert (ChannelInserts::numSlots == EngineChannel::numInserts);

    /** The tick's parts (ChannelTick.cpp): whether the record's inputs moved (the heads found are
        left in heads), the slots' part, carrying linked parameters, following a hosted
        plug-in's failure. */
    bool recordInputsMoved (bool removing, size_t at, const ChannelNeighbours& neighbours, ChannelNeighbours::Heads& heads, int& numHeads);
    void runSlots (bool removing, size_t at, const ChannelNeighbours& neighbours);
    void carryLinkedInsertParams (size_t at, const ChannelNeighbours& neighbours);
    void followHostedFailure (int k);
    /** The tick's meter reading (ticks.meter): the taps of the meter source taken, the others
        emptied, a head's members' levels folded in, and the shown level raised to the nearest
        head above (heads[0]) for its next reading. */
    void readMeter (const ChannelNeighbours::Heads& heads, int numHeads);
    /** The same where a tap, the members or the shown levels moved (readMeter's slow part). */
    void readMovingMeter (const ChannelNeighbours::Heads& heads, int numHeads);
    /** The shown slots' contents taken out (the engine keeps the old pointers until each slot
        is published again), and four records put back into them; what left (retired) is retired
        once no slot points at it. */
    InsertSlotRecords takeShownSlots();
    void placeShownSlots (InsertSlotRecords records, std::unique_ptr<InsertEffect> retired = {}, bool retiredBypassed = false);

    /** A plug-in state as a restore applies it: a pooled reference resolved (one the pool no
        longer holds is no state: resolved is false); without the plug-in host the text as it is. */
    juce::String resolvedPluginState (const juce::String& text, bool& resolved) const;
    /** A plug-in load's completion; drops results of an older request (generation). */
    void pluginLoadFinished (int k, int code, int generation, bool openEditor, std::unique_ptr<InsertEffect> effect);

    /** What the last ticks found and did (tickState). */
    ChannelTickState ticks;
    /** The edit running on the model (runEdit); none between edits. */
    std::optional<ChannelEditInFlight> editRunning;
    /** The count madeOrGone gives. */
    static inline juce::uint64 channelsMadeOrGone = 0;
    /** The record is in the engine's lists (engineRegistered). */
    bool inEngine = false;
    bool leftEngine = false;
    InsertSlotsView* slotsView = nullptr;
    const HostedPluginLoading* pluginLoading = nullptr;

    ChannelModel channelModel;
    EngineChannel record;
    /** The pan matrices' inputs and results as last computed, so that a write whose inputs did
        not move skips the computation. */
    struct PanSeen
    {
        std::array<double, 5> inputs {};
        std::array<float, 4> withInserts {}, direct {};
        bool valid = false;
    } panSeen;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Channel)
};
