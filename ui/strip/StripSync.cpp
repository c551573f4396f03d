// The strip's engine record, written on the 30 Hz tick: the insert effects
// follow the slot choosers, the channel writes every field its state makes
// (Channel::writeRecordFields: the VCA heads above the strip folded into mute,
// solo and the fader gain; the pan law into two pan matrices), and the
// readouts come back (StripReadouts.cpp).
//
// A tick does only what something moved for. The fields the strip's state
// makes are written after any of it moved: the model's change count, the
// strip's type and number, the VCA heads above it (which strips, their models'
// change counts, whether each is a folder), the pan law, the language and the
// fade-out before removal are kept from the last write and compared
// (syncSeen.tick and syncSeen.heads); strips made or gone count too, so a head
// made where one went is not taken for it. The slots are run while any holds a
// choice or an effect, and after a change; the filters' texts while one
// follows a source. An idle strip's tick then reads its meters' taps and its
// readouts' keys and writes nothing. Every rewriteEveryTicks ticks the fields
// are written anyway, so a field some other writer changed is put back within
// thirty of the strip's ticks (a second while it is on screen). A write
// compares each field and stores only what differs from what the record holds.
//
// The controls' values are read from their mirrors (synced, plain numbers kept
// current as the controls are set, each raising the model's count), the pan
// matrices are computed again only when their inputs moved (the channel keeps
// them), and the marks on the choosers are looked up only when they change
// (syncSeen). Effects are
// made, loaded or removed only when a chooser's id differs from what its slot
// holds. An effect leaves its slot only through setInsertEffect, which hands it
// to the engine's deferred deletion while audio may still run it. Message
// thread only; `ready` is stored after the first write of the fields, with
// release, so the audio thread never starts a new channel on half-written values.
//
// Here too, the strip's own walks the sync reads: the VCA heads above a strip
// and the strips linked to it (the selection, an enabled channel group).

#include "effects/core/InsertEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/ProgramFlags.h"
#include "mixer/PublishField.h"
#include "plugins/HostedPluginEffect.h"
#include "plugins/PluginHost.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/MirroredValue.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

int StripSync::peakHoldSec = 0;
juce::uint64 StripSync::stripsMadeOrGone = 0;

namespace
{
/** A tick writes the record's fields at least this often, whether or not anything moved. */
constexpr int rewriteEveryTicks = 30;
} // namespace

StripSync::StripSync (ChannelStrip& owner) : strip (owner), channel (owner.channel()) {}

void StripSync::writePresetToModel()
{
    channel.model().setPresetName (strip.presetBox.getSelectedId() > 0 ? strip.presetBox.getText() : juce::String());
}

void StripSync::attachSyncedControls()
{
    JUCE_ASSERT_MESSAGE_THREAD
    using Live = ChannelModel::Live;
    auto& c = synced;
    c.fader = MirroredValue::attach (strip.faderSection.fader.getValueObject(), channel.model(), Live::fader);
    c.hpf = MirroredValue::attach (strip.filterSection.hpfKnob.getValueObject(), channel.model(), Live::hpf);
    c.lpf = MirroredValue::attach (strip.filterSection.lpfKnob.getValueObject(), channel.model(), Live::lpf);
    c.mute = MirroredValue::attach (strip.faderSection.muteButton.getToggleStateValue(), channel.model(), Live::mute);
    c.solo = MirroredValue::attach (strip.faderSection.soloButton.getToggleStateValue(), channel.model(), Live::solo);
    c.safe = MirroredValue::attach (strip.faderSection.safeButton.getToggleStateValue(), channel.model(), Live::safe);
    c.mono = MirroredValue::attach (strip.inputSection.monoButton.getToggleStateValue(), channel.model(), Live::mono);
    c.inv = MirroredValue::attach (strip.inputSection.invButton.getToggleStateValue(), channel.model(), Live::inv);
    c.input = MirroredValue::attach (strip.inputSection.inputBox.getSelectedIdAsValue(), channel.model(), Live::input);
    c.output = MirroredValue::attach (strip.outputSection.outputBox.getSelectedIdAsValue(), channel.model(), Live::output);
    c.arm = MirroredValue::attach (strip.faderSection.armButton.getToggleStateValue(), [this] (double on)
                                   { channel.model().setArm (on != 0.0); });
    // The chooser's text is the chosen item's by the time its id is written.
    c.preset = MirroredValue::attach (strip.presetBox.getSelectedIdAsValue(), [this] (double)
                                      { writePresetToModel(); });
    // The level knobs keep their own value and report every change of it (a gesture, a
    // setLevel, a restore), as a value source would.
    const auto mirrorLevel = [this] (SendLevelKnob& knob, Live control, int slot)
    {
        channel.model().setLive (control, slot, knob.getLevel());
        knob.onValueChange = [this, control, slot] (float levelDb)
        { channel.model().setLive (control, slot, levelDb); };
    };
    mirrorLevel (strip.inputSection.gainKnob, Live::inputGain, 0);
    // The pan control's values tell of every write, whoever writes them.
    channel.model().setLive (Live::pan, 0, strip.faderSection.panKnob.pan);
    channel.model().setLive (Live::panWidth, 0, strip.faderSection.panKnob.width);
    channel.model().setLive (Live::panMode, 0, strip.faderSection.panKnob.widthMode ? 1.0 : 0.0);
    strip.faderSection.panKnob.pan.onWrite = [this] (float v)
    { channel.model().setLive (Live::pan, 0, v); };
    strip.faderSection.panKnob.width.onWrite = [this] (float v)
    { channel.model().setLive (Live::panWidth, 0, v); };
    strip.faderSection.panKnob.widthMode.onWrite = [this] (bool on)
    { channel.model().setLive (Live::panMode, 0, on ? 1.0 : 0.0); };
    for (int k = 0; k < 4; ++k)
    {
        const auto i = (size_t) k;
        c.insertId[i] = MirroredValue::attach (strip.insertsSection.insertBoxes[i].getSelectedIdAsValue(), channel.model(), Live::insertId, k);
        c.bypass[i] = MirroredValue::attach (strip.insertsSection.bypassButtons[i].getToggleStateValue(), channel.model(), Live::bypass, k);
        c.sendId[i] = MirroredValue::attach (strip.sends.sendBoxes[i].getSelectedIdAsValue(), channel.model(), Live::sendId, k);
        c.sendPre[i] = MirroredValue::attach (strip.sends.sendPrePostButtons[i].getToggleStateValue(), channel.model(), Live::sendPre, k);
        c.sendMute[i] = MirroredValue::attach (strip.sends.sendMuteButtons[i].getToggleStateValue(), channel.model(), Live::sendMute, k);
        mirrorLevel (strip.sends.sendKnobs[i], Live::sendLevel, k);
        // A send's mute is its knob's dimmed look, and every write of it reaches the model.
        channel.model().setSendMuted (k, strip.sends.sendKnobs[i].dimmed);
        strip.sends.sendKnobs[i].dimmed.onWrite = [this, k] (bool muted)
        { channel.model().setSendMuted (k, muted); };
    }
}

void StripSync::syncToEngine()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const bool removing = channel.engine().removing.load();
    std::array<ChannelStrip*, StripPlace::maxVcaDepth> masters {};
    int numMasters = 0;
    const bool moved = recordInputsMoved (removing, masters, numMasters);

    // The slots and their effects, unless nothing moved since a tick that found every
    // slot empty and no effect has arrived since.
    if (moved || ! syncSeen.tick.slotsEmpty || std::any_of (channel.effects().begin(), channel.effects().end(), [] (const auto& e)
                                                            { return e != nullptr; }))
        syncSlots (removing);

    // The latency readout (the scroll hints follow their views as they move, syncScrollHints).
    syncLatencyReadout();

    // The fields the strip's own state makes.
    if (moved)
        writeRecordFields (removing, masters, numMasters);

    // The filters' live cutoffs (only while one follows a source, or after a change), the
    // meters and readouts.
    if (moved || syncSeen.tick.filtersFollow)
        strip.follow.refreshFilterScLive();
    else
        strip.filterSection.isLiveFeedbackDue();
    syncMeters();
}

void StripSync::syncAll (std::span<ChannelStrip* const> strips)
{
    // Two strips ahead the sync's lines (the channel's address and the tick record) are asked
    // for; one strip ahead, with that line in hand by then, the lines the tick reads of the
    // channel's model and record.
    const auto prefetchSync = [] (const StripSync& s)
    {
        __builtin_prefetch (&s);
        __builtin_prefetch (&s.syncSeen.tick);
    };
    const auto prefetchChannel = [] (const Channel& c)
    {
        c.model().prefetchTickLines();
        const auto& rec = c.engine();
        __builtin_prefetch (&rec.removing);
        __builtin_prefetch (&rec.inputPeakL);
        __builtin_prefetch (&rec.peakR);
        __builtin_prefetch (&rec.insertLatency);
        __builtin_prefetch (&rec.pdcDelay);
    };
    const size_t n = strips.size();
    if (n > 1)
        prefetchSync (strips[1]->sync);
    for (size_t i = 0; i < n; ++i)
    {
        if (i + 2 < n)
            prefetchSync (strips[i + 2]->sync);
        if (i + 1 < n)
            prefetchChannel (strips[i + 1]->sync.channel);
        strips[i]->sync.syncToEngine();
    }
}

void StripSync::syncSlots (bool removing)
{
    auto* engine = programEngine;
    // The insert slots follow their choosers (not while the strip fades out before removal).
    if (! removing)
    {
        for (int k = 0; k < EngineChannel::numInserts; ++k)
        {
            const auto slot = (size_t) k;
            const int id = channel.insertSlotId (k);
            auto* current = channel.effects()[slot].get();
            const int currentCode = current != nullptr ? current->typeCode() : 0;
            if (id <= 1)
            {
                if (current != nullptr)
                    strip.insertsSection.setInsertEffect (k, nullptr);
                channel.inserts().absentPluginId[slot] = 0;
            }
            else if (id == currentCode)
            {
            }
            else if (id < firstPluginTypeCode)
            {
                auto effect = InsertsSection::effectCreator (id);
                if (effect != nullptr && engine != nullptr)
                    effect->prepare (engine->currentRate.load(), engine->currentBlockMax.load());
                strip.insertsSection.setInsertEffect (k, std::move (effect)); // nothing made: the slot empties, the next tick tries again
                if (! strip.insertsSection.suppressEditorOpen[slot] && k < 4)
                    strip.insertsSection.openInsertEditor (k);
                strip.insertsSection.suppressEditorOpen[slot] = false;
            }
            else if (id == channel.inserts().absentPluginId[slot])
            {
                if (current != nullptr)
                    strip.insertsSection.setInsertEffect (k, nullptr);
            }
            else if (id != channel.inserts().pluginLoadId[slot])
            {
                strip.insertsSection.startPluginLoad (k, id, PluginHost::instance().nameForCode (id), {}, {}, ! strip.insertsSection.suppressEditorOpen[slot] && k < 4);
            }
            strip.insertsSection.syncFailedPlugin (k);
        }
    }

    // Linked parameters, then the effects' own message-thread work.
    syncLinkedInsertParams();
    for (auto& effect : channel.effects())
        if (effect != nullptr)
            effect->messageThreadTick();

    // Whether the chain makes sound of its own (the engine then runs it without input).
    bool generates = false;
    if (auto* hosted = dynamic_cast<HostedPluginEffect*> (channel.effects()[0].get()); channel.identity().type == ChannelStrip::Instrument && hosted != nullptr)
        generates = hosted->isInstrument;
    if (! generates)
        for (int k = 0; k < EngineChannel::numInserts; ++k)
            if (auto* effect = channel.effects()[(size_t) k].get(); effect != nullptr && effect->isGenerator() && ! channel.insertSlotBypassed (k))
                generates = true;
    publishField (channel.engine().generatorActive, generates);

    bool empty = ! removing;
    for (int k = 0; empty && k < EngineChannel::numInserts; ++k)
        empty = channel.insertSlotId (k) <= 1 && channel.effects()[(size_t) k] == nullptr;
    syncSeen.tick.slotsEmpty = empty;
}

bool StripSync::recordInputsMoved (bool removing, std::array<ChannelStrip*, StripPlace::maxVcaDepth>& masters, int& numMasters)
{
    auto& seen = syncSeen.tick;
    SyncSeen::Inputs now;
    now.model = channel.model().changeCount();
    now.strips = stripsMadeOrGone;
    now.type = channel.identity().type;
    now.index = channel.identity().index;
    now.language = uiLanguage.load (std::memory_order_relaxed);
    now.panLawBits = std::bit_cast<juce::uint32> (ProgramFlags::panLawDb.load (std::memory_order_relaxed));
    now.removing = removing;
    // A strip that follows no VCA head has none above it: its tick leaves the walk (and the
    // place it starts from) alone.
    numMasters = channel.links().vcaOf > 0 ? strip.place.collectVcaMasters (masters) : 0;
    now.numHeads = numMasters;
    bool moved = ! seen.valid || --seen.ticksToRewrite <= 0 || ! (now == seen.inputs);
    for (size_t i = 0; i < syncSeen.heads.size() && i < (size_t) numMasters; ++i)
    {
        const auto* m = masters[i];
        const SyncSeen::Head head { m, m->channel().model().changeCount(), m->channel().links().vcaHead && m->channel().links().vcaFolder };
        moved = moved || ! (head == syncSeen.heads[i]);
        syncSeen.heads[i] = head;
    }
    if (! moved)
        return false;
    // The first rewrite is spread by the strip's address, so that strips made together do not
    // all rewrite on the same tick.
    seen.ticksToRewrite = seen.valid ? rewriteEveryTicks : 1 + (int) ((reinterpret_cast<std::uintptr_t> (&strip) >> 6) % rewriteEveryTicks);
    seen.inputs = now;
    seen.valid = true;
    return true;
}

void StripSync::writeRecordFields (bool removing, const std::array<ChannelStrip*, StripPlace::maxVcaDepth>& masters, int numMasters)
{
    std::array<const ChannelModel*, StripPlace::maxVcaDepth> heads {};
    for (int i = 0; i < numMasters; ++i)
        heads[(size_t) i] = &masters[(size_t) i]->channel().model();
    const double offset = channel.writeRecordFields (removing, std::span (heads.data(), (size_t) numMasters));
    if (std::abs (strip.place.vcaLevelDb - offset) > 0.05)
    {
        strip.place.vcaLevelDb = offset;
        strip.repaint();
    }

    // The marks the record's fields show on the strip: solo safe, the send rows, the insert slots.
    syncSoloSafeMark();
    for (int s = 0; s < ChannelSettings::numShownSlots; ++s)
        syncSendRowMarks (s);
    syncInsertMarks();
    syncSeen.tick.filtersFollow = channel.filterSc (0).src >= 1 || channel.filterSc (1).src >= 1;
}
