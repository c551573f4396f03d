// The channel's insert slots restored from a document, and copied, moved and
// removed between slots and channels.
//
// A restore makes each built-in effect for the engine the channel plays on
// (prepared at its rate before the audio thread can reach it) and asks for
// each hosted plug-in without waiting; restoring again while a load runs only
// replaces what that load applies.
// A copy, move or removal takes the four shown slots' contents out as
// records, rearranges them and puts them back: each effect is published
// again as its slot takes it, and one that leaves the channel is retired only
// once no slot points at it. A plug-in that is loading or failed to load
// travels with its record (state text, name, failed mark), so a move loses
// nothing: a load under way in a moved slot is started again where the
// record lands. The slots' view is told of each slot as it takes its record.
// Message thread.

#include "mixer/Channel.h"

#include "effects/core/BuiltInEffects.h"
#include "engine/core/AudioEngine.h"
#include "mixer/HostedPluginLoading.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace
{
constexpr int firstHostedCode = BuiltInEffects::firstHostedCode;
constexpr int numShown = ChannelSettings::numShownSlots;
} // namespace

//==================================================================================================
// Restores.

ChannelModel::Restored Channel::restoreDocument (const juce::var& document, int iconCount)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto midiKept = std::make_pair (channelModel.settings().midiPort, channelModel.settings().midiChannel);
    const auto restored = channelModel.restoreDocument (document, iconCount);
    const int type = channelModel.identity().type;
    // Only an instrument takes a MIDI input from a document; a channel without an input keeps
    // no further inputs, captured applications or application mono.
    if (type != instrumentType)
        channelModel.setMidiInput (midiKept.first, midiKept.second);
    if (type != ChannelTypes::Audio && type != ChannelTypes::Aux)
        editIoExtras ([] (ChannelModel::IoExtras& x)
                      {
            x.extraAppHashes.fill (-1);
            x.extraInputIds.fill (0);
            x.appMono = false; });

    // A shown slot or send that names nothing holds "none"; the engine takes the slots' bypass
    // at once.
    for (int k = 0; k < ChannelSettings::numShownSlots; ++k)
        if (channelModel.settings().insertId[(size_t) k] < 1)
            channelModel.setInsertChoice (k, 1);
    for (int k = ChannelSettings::numShownSlots; k < ChannelSettings::numSends; ++k)
        if (auto send = channelModel.send (k); send.target < 1)
        {
            send.target = 1;
            channelModel.setSend (k, send);
        }
    for (int k = 0; k < ChannelInserts::numSlots; ++k)
        storeInsertBypass (k, channelModel.settings().insertBypassed[(size_t) k]);

    // The slots' effects (a copy of the settings: placing an effect may clear an editor's size
    // in the model, which the document gives again).
    const auto sizes = channelModel.extras().editorSizes;
    const auto settings = channelModel.settings();
    for (int k = 0; k < ChannelInserts::numSlots; ++k)
        restoreInsertEffect (k, settings);
    if (restored.editorSizes)
        for (int k = 0; k < (int) sizes.size(); ++k)
            channelModel.setEditorSize (k, sizes[(size_t) k]);
    ticks.lastSeen.fill (nullptr);
    return restored;
}

juce::String Channel::resolvedPluginState (const juce::String& text, bool& resolved) const
{
    resolved = true;
    if (! text.startsWith ("#ps:"))
        return text;
    // Without the plug-in host there is no pool to ask: the reference is kept as it is, so a
    // channel with no host writes back what it read.
    const auto* states = inserts().hostedStates();
    if (states == nullptr)
        return text;
    auto full = states->resolvePooled (text);
    resolved = full.isNotEmpty(); // the pool keeps no empty text
    return full;
}

void Channel::restoreInsertEffect (int k, const ChannelSettings& s)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (k < 0 || k >= ChannelSettings::numInserts)
        return;
    const auto slot = (size_t) k;
    const int id = s.insertId[slot];
    const auto& values = s.insertParams[slot];
    const int np = s.insertNp[slot];
    auto& held = channelModel.inserts();

    if (id <= 1)
    {
        setInsertEffect (k, nullptr);
        held.forgetAbsent (slot);
        return;
    }

    if (id < firstHostedCode)
    {
        if (effects()[slot] == nullptr || effects()[slot]->typeCode() != id)
        {
            auto effect = effectCreator (id);
            if (effect != nullptr)
                if (auto* engine = playingEngine())
                    effect->prepare (engine->sampleRate, std::max (1, (int) engine->blockMax));
            setInsertEffect (k, std::move (effect));
        }
        if (auto* effect = effects()[slot].get())
        {
            effect->presetName = s.insertPresetName[slot];
            restoreEffectValues (*effect, values, np);
        }
        return;
    }

    // A pooled reference the pool no longer holds is no state: nothing is applied and the text
    // the slot already has stays.
    bool resolved = true;
    const auto state = resolvedPluginState (s.insertPluginState[slot], resolved);
    const bool holdsIt = effects()[slot] != nullptr && effects()[slot]->typeCode() == id;
    if (! holdsIt)
    {
        if (held.pluginLoadId (slot) == id)
        {
            held.queueForLoad (slot, resolved ? std::optional (state) : std::nullopt, values, s.insertPresetName[slot]);
        }
        else if (held.absentPluginId (slot) != id)
        {
            startPluginLoad (k, id, s.insertPluginName[slot], state, values, false);
            held.setAbsentPresetName (slot, s.insertPresetName[slot]);
        }
    }

    auto* effect = effects()[slot].get();
    if (effect != nullptr && pluginLoading != nullptr && pluginLoading->isHosted (*effect))
    {
        if (state.isNotEmpty() && state != pluginLoading->stateText (*effect))
            pluginLoading->restoreState (*effect, state);
        effect->presetName = s.insertPresetName[slot];
        if (effect->keyParamIndex() >= 0)
            restoreHostedKeyValues (*effect, values, np);
        held.forgetAbsent (slot);
    }
    else if (held.pluginLoadId (slot) != id)
    {
        held.rememberAbsent (slot, id, s.insertPluginName[slot], s.insertPresetName[slot],
                             state.isNotEmpty() ? std::optional (state) : std::nullopt);
    }
}

int Channel::heldInsertCode (int k) const
{
    if (k < 0 || k >= ChannelSettings::numInserts)
        return 0;
    const auto slot = (size_t) k;
    const auto& held = inserts();
    if (const auto* effect = held.effects()[slot].get())
        return effect->typeCode();
    return held.pluginLoadId (slot) != 0 ? held.pluginLoadId (slot) : held.absentPluginId (slot);
}

juce::String Channel::heldInsertName (int k) const
{
    if (k < 0 || k >= ChannelSettings::numInserts)
        return {};
    const auto slot = (size_t) k;
    const auto* effect = effects()[slot].get();
    return effect != nullptr ? effect->name() : inserts().absentPluginName (slot);
}

void Channel::forgetMissingPlugin (int k)
{
    if (k >= 0 && k < ChannelSettings::numInserts)
        channelModel.inserts().setAbsentPluginId ((size_t) k, 0);
}

void Channel::forgetEmptiedSlot (int k)
{
    if (k < 0 || k >= ChannelSettings::numShownSlots)
        return;
    channelModel.setInsertBypassed (k, false);
    channelModel.setEditorSize (k, { 0, 0 });
    forgetMissingPlugin (k);
}

void Channel::placeInsertSlot (int k, int id, bool bypassed)
{
    if (k < 0 || k >= ChannelSettings::numInserts)
        return;
    if (k < ChannelSettings::numShownSlots)
    {
        channelModel.setInsertChoice (k, id);
        channelModel.setInsertBypassed (k, bypassed);
    }
    else
    {
        channelModel.setInsertSlot (k, id, bypassed);
    }
    storeInsertBypass (k, bypassed);
}

//==================================================================================================
// Slot records: copying, moving and removing inserts.

int Channel::usedInsertSpan() const
{
    for (int n = numShown - 1; n >= 0; --n)
        if (insertSlotId (n) >= 2)
            return n + 1;
    return 0;
}

Channel::InsertSlotRecords Channel::takeShownSlots()
{
    InsertSlotRecords records;
    auto& held = channelModel.inserts();
    for (int n = 0; n < numShown; ++n)
    {
        const auto k = (size_t) n;
        auto& r = records[k];
        r.id = std::max (1, insertSlotId (n));
        r.bypassed = insertSlotBypassed (n);
        r.effect = held.exchangeEffect (k, nullptr);
        r.origin = n;
        auto kept = held.remembered (k);
        r.loadingCode = kept.loadingCode;
        r.failedCode = kept.failedCode;
        r.loadState = std::move (kept.loadState);
        r.keptState = std::move (kept.keptState);
        r.pluginName = std::move (kept.pluginName);
        r.presetName = std::move (kept.presetName);
        r.loadParams = std::move (kept.loadParams);
        r.editorSize = channelModel.extras().editorSizes[k];
    }
    return records;
}

void Channel::placeShownSlots (InsertSlotRecords records, std::unique_ptr<InsertEffect> retired, bool retiredBypassed)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& held = channelModel.inserts();
    std::vector<int> restartLoads;
    for (int n = 0; n < numShown; ++n)
    {
        const auto k = (size_t) n;
        auto& r = records[k];
        const int id = r.id >= 2 ? r.id : 1;
        if (slotsView != nullptr)
            slotsView->slotContentArriving (n, id, r.effect != nullptr ? r.effect->name() : r.pluginName);
        const bool bypassed = id > 1 && r.bypassed;
        channelModel.setInsertChoice (n, id);
        channelModel.setInsertBypassed (n, bypassed);
        storeInsertBypass (n, bypassed);

        // The slot's entry is empty since the taking; the engine still runs the old pointer
        // until this publishes the record's effect.
        auto* previous = record.inserts[k].load();
        const bool sameEffect = previous != nullptr && previous == r.effect.get();
        setInsertEffect (n, std::move (r.effect));
        if (sameEffect)
            channelModel.setEditorSize (n, r.editorSize);

        const bool stays = r.origin == n;
        if (! stays)
            held.dropLoad (k); // a load of what the slot held before lands nowhere
        if (id > 1)
            held.place (k, { stays ? r.loadingCode : 0, r.failedCode, r.loadState, r.keptState, r.pluginName, r.presetName, r.loadParams });
        else
            held.place (k, {});
        if (! stays && id > 1 && r.loadingCode == id)
            restartLoads.push_back (n);
        if (slotsView != nullptr)
            slotsView->slotContentPlaced (n);
    }
    ticks.lastSeen.fill (nullptr);
    if (slotsView != nullptr)
        slotsView->slotsRearranged();
    retireInsertEffect (std::move (retired), retiredBypassed);
    for (const int n : restartLoads)
    {
        const auto k = (size_t) n;
        const auto kept = held.remembered (k);
        startPluginLoad (n, insertSlotId (n), kept.pluginName, kept.loadState, kept.loadParams, false);
        held.setAbsentPresetName (k, kept.presetName);
    }
}

void Channel::copyInsertFrom (const Channel& source, int from, int to, bool exact)
{
    if (from < 0 || from >= numShown || to < 0 || to >= numShown)
        return;
    const auto a = (size_t) from;
    const int c = source.insertSlotId (from);
    if (c < 2)
        return;
    const bool bypassed = source.insertSlotBypassed (from);
    const auto* e = source.effects()[a].get();

    // Everything is read from the source before this channel's slots are taken: source may be
    // this channel.
    std::unique_ptr<InsertEffect> copy;
    juce::String state, pluginName;
    if (c < firstHostedCode)
    {
        // An effect object that does not match the slot's id yet (the tick has not made it) is
        // not copied: the next tick makes a fresh one for the id.
        if (e != nullptr && e->typeCode() == c)
            copy = copyBuiltInEffect (*e);
    }
    else if (auto hostedState = source.hostedStateText (from))
    {
        state = *hostedState;
        pluginName = e->name();
    }
    else
    {
        const auto& theirs = source.inserts();
        state = theirs.queuedPluginState (a).isNotEmpty() ? theirs.queuedPluginState (a) : theirs.absentPluginState (a);
        pluginName = theirs.absentPluginName (a);
    }

    auto records = takeShownSlots();
    const int t = exact ? to : std::min (to, usedInsertSpan());
    // Slot 3's content is replaced or pushed out: it leaves the channel.
    auto retired = std::move (records[numShown - 1].effect);
    const bool retiredBypassed = records[numShown - 1].bypassed;
    for (int j = numShown - 1; j > t; --j)
        records[(size_t) j] = std::move (records[(size_t) (j - 1)]);
    auto& placed = records[(size_t) t];
    placed = {};
    placed.id = c;
    placed.bypassed = bypassed;
    placed.effect = std::move (copy);
    placed.pluginName = pluginName;
    placed.keptState = state;
    placeShownSlots (std::move (records), std::move (retired), retiredBypassed);

    if (c >= firstHostedCode)
        startPluginLoad (t, c, pluginName, state, {}, false);
}

void Channel::moveInsert (int from, int to)
{
    if (from < 0 || from >= numShown || to < 0 || to >= numShown || from == to)
        return;
    auto records = takeShownSlots();
    int last = -1;
    for (int n = 0; n < numShown; ++n)
        if (records[(size_t) n].id >= 2)
            last = n;
    auto moved = std::move (records[(size_t) from]);
    for (int j = from; j < numShown - 1; ++j)
        records[(size_t) j] = std::move (records[(size_t) (j + 1)]);
    records[numShown - 1] = {};
    int span = 0;
    for (int n = 0; n < numShown - 1; ++n)
        if (records[(size_t) n].id >= 2)
            span = n + 1;
    int t = std::min (to, span);
    // The last insert moved one slot down may leave a gap; an empty slot goes where it is put.
    if ((from == last && to == last + 1) || moved.id < 2)
        t = to;
    for (int j = numShown - 1; j > t; --j)
        records[(size_t) j] = std::move (records[(size_t) (j - 1)]);
    records[(size_t) t] = std::move (moved);
    placeShownSlots (std::move (records));
}

void Channel::removeInsert (int n)
{
    if (n < 0 || n >= numShown)
        return;
    auto records = takeShownSlots();
    auto retired = std::move (records[(size_t) n].effect);
    const bool retiredBypassed = records[(size_t) n].bypassed;
    for (int j = n; j < numShown - 1; ++j)
        records[(size_t) j] = std::move (records[(size_t) (j + 1)]);
    records[numShown - 1] = {};
    placeShownSlots (std::move (records), std::move (retired), retiredBypassed);
}

void Channel::moveInsertTo (Channel& target, int from, int to)
{
    if (&target == this)
    {
        moveInsert (from, to);
        return;
    }
    if (from < 0 || from >= numShown || to < 0 || to >= numShown || insertSlotId (from) < 2)
        return;
    target.copyInsertFrom (*this, from, to, false);
    removeInsert (from);
}
