// The channel's processing on the 30 Hz tick: the insert slots follow the ids
// the model holds (effects made, loaded and removed only when an id differs
// from what its slot holds), failed hosted plug-ins are switched off,
// parameter changes are carried to the same effect in the linked channels,
// the effects run their message-thread work, whether the chain makes sound of
// its own is written, and the channel writes every field its state makes
// (writeRecordFields: the VCA heads above folded into mute, solo and the
// fader gain; the pan law into two pan matrices).
//
// A tick does only what something moved for. The fields are written after
// any of their inputs moved: the model's change count, the channel's type and
// number, the VCA heads above it (which channels, their models' change
// counts, whether each is a folder), the pan law, the language and the
// fade-out before removal are kept from the last write and compared
// (ticks.tick and ticks.heads); channels made or gone count too, so a
// head made where one went is not taken for it. The slots are run while any
// holds a choice or an effect, and after a change. An idle channel's tick then
// reads one line of its own state, its model's change count and its record's
// removal flag, and writes nothing but its meter reading (the engine's peak
// taps, taken here once a tick for every view and the web remote). Every rewriteEveryTicks ticks the fields
// are written anyway, so a field some other writer changed is put back within
// thirty of the channel's ticks. Message thread only.

#include "mixer/Channel.h"

#include "effects/registry/EffectRegistry.h"
#include "engine/core/ProgramFlags.h"
#include "mixer/HostedPluginLoading.h"
#include "mixer/PublishField.h"
#include "ui/look/text/Translation.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace
{
/** A tick writes the record's fields at least this often, whether or not anything moved. */
constexpr int rewriteEveryTicks = 30;
/** Only this many parameters of an effect are compared and carried over. */
constexpr int maxLinkedParams = 1500;

/** Empties a peak tap: read first, so a silent tap is not written (the audio thread's line
    stays its own). A peak raised after the read is taken on the next tick. */
float takePeak (std::atomic<float>& tap)
{
    return tap.load (std::memory_order_relaxed) != 0.0f ? tap.exchange (0.0f) : 0.0f;
}

/** A peak tap's level in dB, -100 for silence (and for a value that is not finite). */
float takePeakDb (std::atomic<float>& tap)
{
    const float v = takePeak (tap);
    constexpr float floor = ChannelTickState::Meter::floorDb;
    return v > 0.00001f && std::isfinite (v) ? std::max (floor, 20.0f * std::log10 (v)) : floor;
}
} // namespace

void Channel::runTick (std::span<Channel* const> channels, const ChannelNeighbours& neighbours)
{
    // One channel ahead, the lines its tick reads are asked for while this one runs.
    const size_t n = channels.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (i + 1 < n)
            channels[i + 1]->prefetchTickLines();
        channels[i]->runTickAt (i, neighbours);
    }
}

// Inlined into the tick below: it runs for every channel on every tick.
[[gnu::always_inline]] inline void Channel::readMeter (const ChannelNeighbours::Heads& heads, int numHeads)
{
    // An idle tick's meter: every tap silent, nothing from the members, the shown levels at the
    // floor (so is the tick's level, never above them): nothing moves.
    const auto& r = record;
    const auto& meter = ticks.meter;
    // Whole numbers joined by bitwise and, so that the six loads take no branch between them.
    const auto zero = [] (const auto& tap)
    { return (int) (tap.load (std::memory_order_relaxed) == 0.0f); };
    const int silent = zero (r.inputPeakL) & zero (r.inputPeakR) & zero (r.preFaderPeakL) & zero (r.preFaderPeakR) & zero (r.peakL)
                       & zero (r.peakR);
    if ((silent & (int) ! meter.membersRaised & (int) (meter.shownDb[0] == ChannelTickState::Meter::floorDb)
         & (int) (meter.shownDb[1] == ChannelTickState::Meter::floorDb))
        != 0)
        return;
    readMovingMeter (heads, numHeads);
}

void Channel::runTickAt (size_t at, const ChannelNeighbours& neighbours)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const bool removing = record.removing.load();
    ChannelNeighbours::Heads heads; // only the first numHeads are set and read
    int numHeads = 0;
    const bool moved = recordInputsMoved (removing, at, neighbours, heads, numHeads);

    // The slots and their effects, unless nothing moved since a tick that found every slot
    // empty and no effect has arrived since.
    if (moved || ! ticks.tick.slotsEmpty || std::any_of (effects().begin(), effects().end(), [] (const auto& e)
                                                         { return e != nullptr; }))
        runSlots (removing, at, neighbours);

    readMeter (heads, numHeads);

    // The fields the channel's own state makes.
    if (ticks.tick.wroteFields != moved) // an idle tick stores nothing
        ticks.tick.wroteFields = moved;
    if (! moved)
        return;
    std::array<const ChannelModel*, ChannelTickState::maxVcaHeads> headModels {};
    for (int i = 0; i < numHeads; ++i)
        headModels[(size_t) i] = &heads[(size_t) i]->model();
    ticks.vcaLevelDb = writeRecordFields (removing, std::span (headModels.data(), (size_t) numHeads));
    ticks.tick.filtersFollow = filterSc (0).src >= 1 || filterSc (1).src >= 1;
}

void Channel::readMovingMeter (const ChannelNeighbours::Heads& heads, int numHeads)
{
    // Each peak tap is taken with one exchange against 0 (after a read finds it raised), so no
    // peak raised between two ticks is lost; the taps of the other sources are emptied too, so
    // that a change of source shows no old peak.
    auto& meter = ticks.meter;
    const int source = settings().meterSrc;
    const int tap = source == 0 ? 0 : source == 1 ? 1
                                                  : 2;
    std::atomic<float>* taps[3][2] = { { &record.inputPeakL, &record.inputPeakR },
                                       { &record.preFaderPeakL, &record.preFaderPeakR },
                                       { &record.peakL, &record.peakR } };
    float db[2] = { takePeakDb (*taps[tap][0]), takePeakDb (*taps[tap][1]) };
    for (int t = 0; t < 3; ++t)
        if (t != tap)
        {
            takePeak (*taps[t][0]);
            takePeak (*taps[t][1]);
        }
    // A VCA head shows the loudest of its members (those later in the list as of their last tick).
    if (meter.membersRaised)
    {
        if (links().vcaHead)
            for (size_t c = 0; c < 2; ++c)
                db[c] = std::max (db[c], meter.membersDb[c]);
        meter.membersDb = { ChannelTickState::Meter::floorDb, ChannelTickState::Meter::floorDb };
        meter.membersRaised = false;
    }
    for (size_t c = 0; c < 2; ++c)
    {
        meter.tickDb[c] = db[c];
        meter.shownDb[c] = std::max (meter.shownDb[c] - ChannelTickState::Meter::fallDb, db[c]);
    }
    if (numHeads > 0 && heads[0] != this)
    {
        auto& head = heads[0]->ticks.meter;
        for (size_t c = 0; c < 2; ++c)
            head.membersDb[c] = std::max (head.membersDb[c], meter.shownDb[c]);
        head.membersRaised = true;
    }
}

bool Channel::recordInputsMoved (bool removing, size_t at, const ChannelNeighbours& neighbours, ChannelNeighbours::Heads& heads, int& numHeads)
{
    auto& seen = ticks.tick;
    ChannelTickState::Inputs now;
    now.model = channelModel.changeCount();
    now.channels = channelsMadeOrGone;
    now.type = identity().type;
    now.index = identity().index;
    now.language = uiLanguage.load (std::memory_order_relaxed);
    now.panLawBits = std::bit_cast<juce::uint32> (ProgramFlags::panLawDb.load (std::memory_order_relaxed));
    now.removing = removing;
    // A channel that follows no VCA head has none above it: its tick leaves the walk alone.
    numHeads = links().vcaOf > 0 ? neighbours.vcaHeads (at, heads) : 0;
    now.numHeads = numHeads;
    bool moved = ! seen.valid || --seen.ticksToRewrite <= 0 || ! (now == seen.inputs);
    for (size_t i = 0; i < ticks.heads.size() && i < (size_t) numHeads; ++i)
    {
        const auto* m = heads[i];
        const ChannelTickState::Head head { m, m->model().changeCount(), m->links().vcaHead && m->links().vcaFolder };
        moved = moved || ! (head == ticks.heads[i]);
        ticks.heads[i] = head;
    }
    if (! moved)
        return false;
    // The first rewrite is spread by the channel's address, so that channels made together do
    // not all rewrite on the same tick.
    seen.ticksToRewrite = seen.valid ? rewriteEveryTicks : 1 + (int) ((reinterpret_cast<std::uintptr_t> (this) >> 6) % rewriteEveryTicks);
    seen.inputs = now;
    seen.valid = true;
    return true;
}

void Channel::runSlots (bool removing, size_t at, const ChannelNeighbours& neighbours)
{
    // The insert slots follow the model's ids (not while the channel fades out before removal).
    if (! removing)
    {
        for (int k = 0; k < EngineChannel::numInserts; ++k)
        {
            const auto slot = (size_t) k;
            const int id = insertSlotId (k);
            auto* current = effects()[slot].get();
            const int currentCode = current != nullptr ? current->typeCode() : 0;
            auto& held = channelModel.inserts();
            if (id <= 1)
            {
                if (current != nullptr)
                    setInsertEffect (k, nullptr);
                held.setAbsentPluginId (slot, 0);
            }
            else if (id == currentCode)
            {
            }
            else if (id < firstPluginTypeCode)
            {
                setInsertEffect (k, makeInsertEffect (id)); // nothing made: the slot empties, the next tick tries again
                if (slotsView != nullptr)
                    slotsView->builtInMadeForChoice (k);
            }
            else if (id == held.absentPluginId (slot))
            {
                if (current != nullptr)
                    setInsertEffect (k, nullptr);
            }
            else if (id != held.pluginLoadId (slot))
            {
                startPluginLoad (k, id, pluginLoading != nullptr ? pluginLoading->nameForCode (id) : juce::String(), {}, {},
                                 slotsView != nullptr && slotsView->opensEditorOnArrival (k));
            }
            followHostedFailure (k);
        }
    }

    // Linked parameters, then the effects' own message-thread work.
    carryLinkedInsertParams (at, neighbours);
    for (auto& effect : effects())
        if (effect != nullptr)
            effect->messageThreadTick();

    // Whether the chain makes sound of its own (the engine then runs it without input).
    bool generates = false;
    if (auto* first = effects()[0].get(); identity().type == ChannelTypes::Instrument && first != nullptr && pluginLoading != nullptr && pluginLoading->isHosted (*first))
        generates = pluginLoading->isHostedInstrument (*first);
    if (! generates)
        for (int k = 0; k < EngineChannel::numInserts; ++k)
            if (auto* effect = effects()[(size_t) k].get(); effect != nullptr && effect->isGenerator() && ! insertSlotBypassed (k))
                generates = true;
    publishField (record.generatorActive, generates);

    bool empty = ! removing;
    for (int k = 0; empty && k < EngineChannel::numInserts; ++k)
        empty = insertSlotId (k) <= 1 && effects()[(size_t) k] == nullptr;
    ticks.tick.slotsEmpty = empty;
}

void Channel::followHostedFailure (int k)
{
    const auto slot = (size_t) k;
    auto* effect = effects()[slot].get();
    const bool failedNow = effect != nullptr && pluginLoading != nullptr && pluginLoading->hasFailed (*effect);
    if (failedNow == ticks.failureShown[slot])
        return;
    ticks.failureShown[slot] = failedNow;
    // A failed plug-in is switched off in the model, whether or not a view shows the slot; the
    // view's bypass switch follows the model, and the view tells the user.
    if (failedNow)
        channelModel.setInsertSlot (k, insertSlotId (k), true);
    if (slotsView != nullptr)
        slotsView->hostedFailureChanged (k, failedNow, failedNow ? effect->name() : juce::String());
}

void Channel::carryLinkedInsertParams (size_t at, const ChannelNeighbours& neighbours)
{
    // The linked channels are looked up at the first parameter that moved, not on every tick.
    std::optional<std::vector<Channel*>> linkedNow;
    for (size_t k = 0; k < 4; ++k)
    {
        auto* effect = effects()[k].get();
        if (effect == nullptr)
        {
            ticks.lastSeen[k] = nullptr;
            continue;
        }
        const int n = std::min (effect->numParams(), maxLinkedParams);
        auto& cache = ticks.paramCache[k];
        if (ticks.lastSeen[k] != effect)
        {
            // A new effect: remember its values, carry nothing this tick.
            cache.resize ((size_t) n);
            for (int i = 0; i < n; ++i)
                cache[(size_t) i] = effect->getParam (i);
            ticks.lastSeen[k] = effect;
            continue;
        }
        if (cache.size() < (size_t) n)
            cache.resize ((size_t) n, std::numeric_limits<float>::quiet_NaN());
        const int key = effect->keyParamIndex();
        for (int i = 0; i < n; ++i)
        {
            const float v = effect->getParam (i);
            auto& seenValue = cache[(size_t) i];
            if (v == seenValue) // a NaN on either side counts as a change
                continue;
            seenValue = v;
            if (i == key)
                continue;
            if (! linkedNow.has_value())
                linkedNow = neighbours.linkedChannels (at);
            for (auto* c : *linkedNow)
            {
                auto* other = c->effects()[k].get();
                if (other == nullptr || other->typeCode() != effect->typeCode() || i >= other->numParams())
                    continue;
                other->setParamClamped (i, v);
                // The follower must not send the change back on its own tick.
                auto& theirs = c->ticks;
                if (theirs.lastSeen[k] == other && (size_t) i < theirs.paramCache[k].size())
                    theirs.paramCache[k][(size_t) i] = other->getParam (i);
            }
        }
    }
}
