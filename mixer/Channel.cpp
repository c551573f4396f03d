// The channel's engine record: put in the engine's lists and taken out of them,
// and written from the channel's state: what the model holds, the VCA heads
// above the channel and the pan law become the record's fields.
// A write compares each field and stores only what differs from what the
// record holds, and marks the record ready after its first write, so the audio
// thread never starts a new channel on half-written values. Message thread.

#include "mixer/Channel.h"

#include "engine/core/AudioEngine.h"
#include "engine/core/ProgramFlags.h"
#include "mixer/ChannelControls.h"
#include "mixer/PanMatrix.h"
#include "mixer/PublishField.h"

#include <cmath>
#include <vector>

namespace
{
/** A fader at this level or lower is off, and a VCA head there silences its members. */
constexpr double faderOffDb = -95.99;

double dbToGainOrZero (double db)
{
    return std::isfinite (db) && db > -100.0 ? std::pow (10.0, db / 20.0) : 0.0;
}

/** The rows' record writers (ChannelControl::publish), gathered once: a record write calls
    them from a short list of their own rather than walking the table's rows. */
struct RecordFeeds
{
    using Publish = decltype (ChannelControl::publish);
    std::vector<Publish> publish;

    static const RecordFeeds& get()
    {
        static const RecordFeeds feeds = []
        {
            RecordFeeds f;
            for (const auto& control : ChannelControls::all())
                if (control.publish != nullptr)
                    f.publish.push_back (control.publish);
            return f;
        }();
        return feeds;
    }
};

/** The send gain of a level on a knob whose floor is minimum: nothing at the floor. */
float sendGainOf (float levelDb, float minimumDb)
{
    return levelDb > -100.0f && levelDb > minimumDb + 0.01f ? (float) dbToGainOrZero (levelDb) : 0.0f;
}
} // namespace

double Channel::writeRecordFields (bool removing, std::span<const ChannelModel* const> heads)
{
    using Live = ChannelModel::Live;
    const auto& model = channelModel;
    auto& rec = record;
    const auto& held = model.settings();
    if (! removing)
        for (int k = 0; k < EngineChannel::numInserts; ++k)
            publishField (rec.insertBypassed[(size_t) k], held.insertBypassed[(size_t) k]);

    // The fields the controls' rows feed as they are (input, output, phase, solo safe, filters).
    for (auto publish : RecordFeeds::get().publish)
        publish (rec, model);

    // Identity, the input's and output's extras.
    const int type = model.identity().type;
    const int inputId = model.liveInt (Live::input);
    publishField (rec.type, type);
    publishField (rec.index, model.identity().index);
    for (size_t i = 0; i < held.extraAppHashes.size(); ++i)
        publishField (rec.extraAppHashes[i], held.extraAppHashes[i]);
    for (size_t i = 0; i < held.extraInputIds.size(); ++i)
        publishField (rec.extraInputs[i], held.extraInputIds[i]);
    publishField (rec.appMono, held.appMono);
    for (size_t i = 0; i < held.outputExtra.size(); ++i)
        publishField (rec.extraOutputs[i], held.outputExtra[i]);

    // The VCA heads above: their levels add up (a folder adds none), their mute and solo pass down.
    double vcaSum = 0.0;
    bool haveSum = false, silenced = false, anyMute = false, anySolo = false;
    for (const auto* m : heads)
    {
        if (! (m->links().vcaHead && m->links().vcaFolder))
        {
            const double d = m->live (Live::fader);
            silenced = silenced || d <= faderOffDb;
            vcaSum += d;
            haveSum = true;
        }
        anyMute = anyMute || m->liveOn (Live::mute);
        anySolo = anySolo || m->liveOn (Live::solo);
    }

    // Switches.
    publishField (rec.muted, model.liveOn (Live::mute) || anyMute);
    publishField (rec.masterMono, type == masterType && model.liveOn (Live::mono));
    publishField (rec.solo, model.liveOn (Live::solo) || anySolo);

    // Sends, all eight from the model: rows 1-4 as their controls wrote them, 5-8 as stored.
    for (int s = 0; s < EngineChannel::numSends; ++s)
    {
        const auto i = (size_t) s;
        if (s < ChannelSettings::numShownSlots)
        {
            publishField (rec.sendTarget[i], model.liveInt (Live::sendId, (int) i));
            publishField (rec.sendLevel[i], sendGainOf ((float) model.live (Live::sendLevel, (int) i), (float) ChannelModel::sendMinDb));
            publishField (rec.sendPre[i], model.liveOn (Live::sendPre, (int) i));
            publishField (rec.sendMute[i], held.sendMuted[i]);
        }
        else
        {
            publishField (rec.sendTarget[i], held.sendId[i]);
            publishField (rec.sendLevel[i], sendGainOf ((float) held.sendLevel[i], (float) ChannelModel::sendMinDb));
            publishField (rec.sendPre[i], held.sendPre[i]);
            publishField (rec.sendMute[i], held.sendMuted[i]);
        }
    }

    // Input gain and the filters' followers.
    publishField (rec.inputGain, dbToGainOrZero (model.live (Live::inputGain)));
    for (int f = 0; f < 2; ++f)
    {
        const auto& sc = f == 0 ? held.hpfSc : held.lpfSc;
        auto& follower = f == 0 ? rec.hpfSc : rec.lpfSc;
        publishField (follower.amount, sc.amount / 100.0);
        publishField (follower.range, sc.range);
        publishField (follower.thresh, sc.thresh);
        publishField (follower.attack, sc.attack);
        publishField (follower.release, sc.release);
        publishField (follower.src, sc.src);
    }

    // The fader gain with the VCA levels added.
    const double faderDb = model.live (Live::fader);
    publishField (rec.faderGain, faderDb <= faderOffDb || silenced ? 0.0f : (float) dbToGainOrZero (faderDb + vcaSum));

    // The pan matrices: [1] while an insert is active, [0] otherwise.
    const std::array<double, 5> panInputs { model.liveOn (Live::panMode) ? 1.0 : 0.0, model.live (Live::pan), model.live (Live::panWidth),
                                            PanMatrix::isMonoSource (type, inputId, held.appMono) ? 1.0 : 0.0,
                                            (double) ProgramFlags::panLawDb.load() };
    // Compared as "not equal" so that a NaN input is computed again (compute reads it as the centre).
    bool panMoved = ! panSeen.valid;
    for (size_t i = 0; i < panInputs.size(); ++i)
        panMoved = panMoved || ! (panInputs[i] == panSeen.inputs[i]);
    if (panMoved)
    {
        const auto pan = PanMatrix::compute (panInputs[0] > 0.5, panInputs[1], panInputs[2], panInputs[3] > 0.5, panInputs[4]);
        panSeen.inputs = panInputs;
        panSeen.withInserts = pan.withInserts;
        panSeen.direct = pan.direct;
        panSeen.valid = true;
    }
    for (size_t i = 0; i < 4; ++i)
        publishField (rec.panMatrix[1][i], panSeen.withInserts[i]);
    for (size_t i = 0; i < 4; ++i)
        publishField (rec.panMatrix[0][i], panSeen.direct[i]);

    if (! rec.ready.load (std::memory_order_relaxed))
        rec.ready.store (true, std::memory_order_release);
    return haveSum ? vcaSum : noVcaLevel;
}

void Channel::setInput (int id)
{
    channelModel.setLive (ChannelModel::Live::input, 0, id);
    record.inputId.store (id);
}

void Channel::setOutput (int id)
{
    channelModel.setLive (ChannelModel::Live::output, 0, id);
    record.outputId.store (id);
}

void Channel::setExtraOutputs (const std::array<int, 7>& ids)
{
    editIoExtras ([&ids] (ChannelModel::IoExtras& x)
                  {
                      for (size_t k = 0; k < ids.size(); ++k)
                          x.outputExtra[k] = ids[k] > 0 ? ids[k] : 0; });
    for (size_t k = 0; k < ids.size(); ++k)
        record.extraOutputs[k].store (settings().outputExtra[k]);
}

void Channel::setAppMono (bool mono)
{
    editIoExtras ([mono] (ChannelModel::IoExtras& x)
                  { x.appMono = mono; });
    record.appMono.store (settings().appMono);
}

void Channel::clearExtraInputs()
{
    editIoExtras ([] (ChannelModel::IoExtras& x)
                  {
                      x.extraAppHashes.fill (-1);
                      x.extraInputIds.fill (0);
                      x.appMono = false; });
    record.appMono.store (false);
}

void Channel::setSendPre (int slot, bool pre)
{
    if (slot < 0 || slot >= ChannelSettings::numShownSlots)
        return;
    channelModel.setLive (ChannelModel::Live::sendPre, slot, pre ? 1.0 : 0.0);
    record.sendPre[(size_t) slot].store (pre);
}

void Channel::setFilterSidechain (int filter, const ChannelSettings::FilterSc& sidechain)
{
    channelModel.setFilterSidechain (filter == 0 ? 0 : 1, sidechain);
    for (int f = 0; f < 2; ++f)
    {
        const auto& sc = filterSc (f);
        auto& out = f == 0 ? record.hpfSc : record.lpfSc;
        out.amount.store ((float) (sc.amount / 100.0));
        out.range.store ((float) sc.range);
        out.thresh.store ((float) sc.thresh);
        out.attack.store ((float) sc.attack);
        out.release.store ((float) sc.release);
        out.src.store (sc.src);
    }
}

ChannelSettings Channel::readSettingsOverCapture (const juce::var& object) const
{
    // The capture only for a partial object: it asks hosted plug-ins for their state.
    return ChannelModel::isPartialSettings (object) ? ChannelModel::readSettingsOver (channelModel.capture(), object) : ChannelSettings::read (object);
}

void Channel::joinEngine (AudioEngine& engine)
{
    record.type.store (channelModel.identity().type);
    record.index.store (channelModel.identity().index);
    // The engine sizes the record's block buffers under its lock and requests
    // the one order update that a burst of new channels shares. It skips the
    // record until the first write of its fields has set it ready.
    engine.addChannel (&record);
    inEngine = true;
    ticks.tick.engine = &engine;
    leftEngine = false;
}

double Channel::playingRate() const noexcept
{
    const auto* engine = playingEngine();
    return engine != nullptr ? engine->currentRate.load() : 0.0;
}

void Channel::leaveEngine (AudioEngine* engine)
{
    if (engine != nullptr && inEngine)
        engine->removeChannel (&record);
    inEngine = false;
    ticks.tick.engine = nullptr;
    leftEngine = true;
    for (auto& slot : record.inserts)
        slot.exchange (nullptr);
}

void Channel::leaveEngineRingingOut (AudioEngine& engine)
{
    if (! inEngine)
    {
        leaveEngine (&engine);
        return;
    }
    // The engine takes the record out and, in the same hold of its lock, puts the ringing
    // effects in its place.
    std::vector<std::unique_ptr<InsertEffect>> ringing;
    for (int k = 0; k < EngineChannel::numInserts; ++k)
        if (const auto* effect = effects()[(size_t) k].get();
            effect != nullptr && ringsOn (effect->typeCode()) && ! record.insertBypassed[(size_t) k].load())
            ringing.push_back (channelModel.inserts().exchangeEffect ((size_t) k, nullptr));
    engine.removeChannelWithTail (&record, std::move (ringing));
    inEngine = false;
    leaveEngine (&engine);
}
