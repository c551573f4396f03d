/*
 * Turns a snapshot of the channels' routing and insert latencies into sample delays and stores
 * them in the channel records. read() takes the snapshot, and apply() works through it in passes:
 * it classifies the channels, walks the bus graph recursively for the longest latency downstream
 * of each, finds the longest total among the unmuted device-fed ones, and only then writes,
 * because an input delay depends on the whole list. update() runs both steps in one go.
 * sameLatencies() and holdsDelays() compare the live records with an earlier run, so a caller can
 * tell whether a new one is needed.
 */
#include "engine/order/DelayCompensation.h"

#include "effects/core/InsertEffect.h"
#include "engine/core/RoutingIds.h"

#include <algorithm>
#include <array>
#include <functional>

namespace DelayCompensation
{
namespace
{
// Returns 0 for an input that is no Sum bus, so 0 must never be looked up as a bus number; the
// callers test for it first.
int sumOfInput (int32_t id) noexcept
{
    const auto d = RoutingIds::decodeInput (id);
    return d.kind == RoutingIds::InputKind::sumBus ? d.number : 0;
}

bool isDeviceInput (int32_t id) noexcept
{
    return (id >= 1 && id <= 12) || (id >= 1009 && id <= 1999) || (id >= 2005 && id <= 2999);
}

template <typename T>
void storeIfChanged (std::atomic<T>& field, T value) noexcept
{
    if (field.load() != value)
        field.exchange (value);
}

// Clamps while still in 64 bits, so a large sum saturates at hi instead of wrapping in the cast,
// and a negative difference becomes 0.
int32_t clampTo (int64_t v, int32_t hi) noexcept
{
    return (int32_t) std::clamp<int64_t> (v, 0, hi);
}
} // namespace

int64_t ownLatency (const EngineChannel& c)
{
    int64_t sum = 0;
    // Each effect is clamped before it is added: a negative report counts as 0 and cannot shorten
    // the sum of the other slots.
    for (size_t k = 0; k < (size_t) EngineChannel::numInserts; ++k)
        if (const auto* fx = c.inserts[k].load(); fx != nullptr && ! c.insertBypassed[k].load())
            sum += std::clamp (fx->latencySamples(), 0, maxEffectLatency);
    return sum;
}

void read (const std::vector<EngineChannel*>& channels, std::vector<ChannelReading>& readings)
{
    // The vector may hold an earlier run's readings; every field is assigned below, so nothing
    // stale survives the reuse.
    readings.resize (channels.size());
    for (size_t i = 0; i < channels.size(); ++i)
    {
        const auto& c = *channels[i];
        auto& r = readings[i];
        r.ownLatency = ownLatency (c);
        r.type = c.type.load();
        r.index = c.index.load();
        r.inputId = c.inputId.load();
        r.outputId = c.outputId.load();
        for (size_t k = 0; k < r.extraOutputs.size(); ++k)
            r.extraOutputs[k] = c.extraOutputs[k].load();
        for (size_t k = 0; k < r.sendTarget.size(); ++k)
        {
            r.sendTarget[k] = c.sendTarget[k].load();
            const float level = c.sendLevel[k].load();
            // A NaN level fails this comparison too, so such a send counts as closed.
            r.sendOpen[k] = ! c.sendMute[k].load() && level > 0.0f;
        }
        r.muted = c.muted.load();
        bool media = r.inputId == RoutingIds::mediaInput;
        for (const auto& e : c.extraInputs)
        {
            const int32_t id = e.load();
            media = media || id == RoutingIds::mediaInput || id == RoutingIds::mediaAppHash;
        }
        for (const auto& e : c.extraAppHashes)
            media = media || e.load() == RoutingIds::mediaAppHash;
        r.takesMedia = media;
    }
}

bool sameLatencies (const std::vector<EngineChannel*>& channels, const std::vector<ChannelReading>& readings)
{
    if (channels.size() != readings.size())
        return false;
    for (size_t i = 0; i < channels.size(); ++i)
        if (ownLatency (*channels[i]) != readings[i].ownLatency)
            return false;
    return true;
}

bool holdsDelays (const std::vector<EngineChannel*>& channels, const std::vector<ChannelDelays>& delays)
{
    if (channels.size() != delays.size())
        return false;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        const auto& c = *channels[i];
        const auto& d = delays[i];
        if (c.inputDelay.load() != d.input || c.pdcDelay.load() != d.output || c.insertLatency != d.insertLatency)
            return false;
        for (size_t k = 0; k < d.sends.size(); ++k)
            if (c.sendDelay[k].load() != d.sends[k])
                return false;
    }
    return true;
}

int32_t update (const std::vector<EngineChannel*>& channels, bool enabled, std::span<const int32_t> playerOutputs)
{
    std::vector<ChannelReading> readings;
    read (channels, readings);
    return apply (channels, readings, enabled, playerOutputs);
}

int32_t apply (const std::vector<EngineChannel*>& channelList, const std::vector<ChannelReading>& given, bool enabled,
               std::span<const int32_t> playerOutputs, std::vector<ChannelDelays>* written)
{
    const std::vector<EngineChannel*> channels = channelList; // snapshot
    const size_t count = channels.size();
    std::vector<ChannelReading> own;
    // Readings that don't match the list in size cannot be paired with it by index, so a fresh set
    // is taken instead.
    if (given.size() != count)
        read (channels, own);
    const auto& readings = given.size() == count ? given : own;

    // Indexed like the channel list: path is a channel's own latency plus the longest one
    // downstream, and f, used for sources only, is the longest over the main path and the taken
    // sends.
    std::vector<int64_t> path (count, -1), sendExtra (count, 0), f (count, 0);
    // state drives the recursion: 0 not visited, 1 being computed, 2 finished with path valid.
    std::vector<uint8_t> state (count, 0), source (count, 0);
    std::vector<std::array<int64_t, EngineChannel::numSends>> sendComp (count), sendLat (count);
    std::vector<int32_t> inputSum (count), outputDelay (count, 0);

    for (size_t i = 0; i < count; ++i)
    {
        const auto& r = readings[i];
        const bool channelType = r.type == RoutingIds::audioChannel || r.type == RoutingIds::instrumentChannel
                                 || r.type == RoutingIds::auxChannel;
        source[i] = channelType && isDeviceInput (r.inputId) ? 1 : 0;
        // Groups and Masters process their own bus and never read a Sum bus input.
        inputSum[i] = channelType ? sumOfInput (r.inputId) : 0;
        sendComp[i].fill (0);
        // -1 marks a send that is not taken, since 0 is a valid latency.
        sendLat[i].fill (-1);
    }

    // Declared ahead of the helpers because they and the recursion call each other; they hold it
    // by reference, so it must be assigned before either is called.
    std::function<int64_t (size_t)> latency;
    auto maxOverGroup = [&] (int g)
    {
        int64_t m = 0;
        for (size_t j = 0; j < count; ++j)
            if (readings[j].type == RoutingIds::groupChannel && readings[j].index == g)
                m = std::max (m, latency (j));
        return m;
    };
    auto maxOverReaders = [&] (int s)
    {
        int64_t m = 0;
        for (size_t j = 0; j < count; ++j)
            if (inputSum[j] == s)
                m = std::max (m, latency (j));
        return m;
    };
    // The send rule: the Sum bus it feeds (0 none), whether it is a device pair, or not taken.
    struct SendPath
    {
        bool taken = false;
        int sum = 0;
    };
    auto sendPath = [&] (const ChannelReading& r, size_t k) -> SendPath
    {
        const int32_t target = r.sendTarget[k];
        // A closed send does not count as a path, so opening or muting one can change the delays
        // of its channel and of those upstream.
        if (target < 2 || ! r.sendOpen[k])
            return {};
        const auto d = RoutingIds::decodeSend (target);
        if (d.kind == RoutingIds::SendKind::sumBus)
            return { true, d.number };
        if (d.kind == RoutingIds::SendKind::devicePair)
            return { true, 0 };
        return {};
    };

    latency = [&] (size_t i) -> int64_t
    {
        if (state[i] == 1)
            return 0; // a feedback loop: the revisited channel counts as 0
        // Finished channels are answered from path, so a bus shared by many feeders is walked
        // once. In a loop the starting channel matters: with own latencies A 100 and B 50 feeding
        // each other, starting at A gives B 50 and A 150.
        if (state[i] == 2)
            return path[i];
        state[i] = 1;
        const auto& r = readings[i];

        // The buses the outputs really reach (a Group's Sum id feeds a Master; a Group's
        // extra outputs feed no bus), as the output stage mixes them.
        int64_t outs = 0;
        auto follow = [&] (RoutingIds::BusFeed feed)
        {
            if (feed.group != 0)
                outs = std::max (outs, maxOverGroup (feed.group));
            else if (feed.sumBus != 0)
                outs = std::max (outs, maxOverReaders (feed.sumBus));
        };
        follow (RoutingIds::mainOutputFeed (r.type, r.index, r.outputId));
        for (const int32_t e : r.extraOutputs)
            follow (RoutingIds::extraOutputFeed (r.type, r.index, e));

        int64_t d = outs;
        // A channel that is no source lines up its outputs and sends here. With 100 downstream of
        // the outputs, one send leading to 300 and another to a device pair, d is 300: the outputs
        // wait 200, the first send 0 and the second 300. A source's sends stay out of its path and
        // are handled after the walk.
        if (! source[i])
        {
            std::array<int64_t, EngineChannel::numSends> s {};
            std::array<bool, EngineChannel::numSends> takenSend {};
            for (size_t k = 0; k < (size_t) EngineChannel::numSends; ++k)
            {
                const auto sp = sendPath (r, k);
                takenSend[k] = sp.taken;
                s[k] = sp.taken && sp.sum != 0 ? maxOverReaders (sp.sum) : 0;
                if (sp.taken)
                    d = std::max (d, s[k]);
            }
            sendExtra[i] = d - outs;
            for (size_t k = 0; k < (size_t) EngineChannel::numSends; ++k)
                sendComp[i][k] = takenSend[k] ? d - s[k] : 0;
        }
        path[i] = d + r.ownLatency;
        state[i] = 2;
        return path[i];
    };

    // Fills path for the whole list; the loops below read it directly.
    for (size_t i = 0; i < count; ++i)
        latency (i);

    int64_t h = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (! source[i])
            continue;
        const auto& r = readings[i];
        f[i] = path[i];
        for (size_t k = 0; k < (size_t) EngineChannel::numSends; ++k)
        {
            const auto sp = sendPath (r, k);
            if (! sp.taken)
                continue;
            sendLat[i][k] = r.ownLatency + (sp.sum != 0 ? maxOverReaders (sp.sum) : 0);
            f[i] = std::max (f[i], sendLat[i][k]);
        }
        // A muted source does not raise the common target, so it cannot delay the others; if its
        // own total exceeds h, its input delay clamps to 0.
        if (! r.muted)
            h = std::max (h, f[i]);
    }

    if (written != nullptr)
        written->resize (count);
    for (size_t i = 0; i < count; ++i)
    {
        auto& c = *channels[i];
        int32_t input = 0, output = 0;
        std::array<int32_t, EngineChannel::numSends> sends {};
        if (enabled && source[i])
        {
            // Example: h is 600, and a source has path 100 and a send of 400, so f is 400. It gets
            // input delay 200, output delay 300 and send delay 0, and both ways then total 600, as
            // long as no limit cuts a delay short.
            input = clampTo (h - f[i], maxInputDelay);
            output = clampTo (f[i] - path[i], maxOutputDelay);
            for (size_t k = 0; k < sends.size(); ++k)
                sends[k] = sendLat[i][k] >= 0 ? clampTo (f[i] - sendLat[i][k], maxSendDelay) : 0;
        }
        else if (enabled)
        {
            output = clampTo (sendExtra[i], maxOutputDelay);
            for (size_t k = 0; k < sends.size(); ++k)
                sends[k] = clampTo (sendComp[i][k], maxSendDelay);
        }
        storeIfChanged (c.inputDelay, input);
        storeIfChanged (c.pdcDelay, output);
        for (size_t k = 0; k < sends.size(); ++k)
            storeIfChanged (c.sendDelay[k], sends[k]);
        c.insertLatency = (int32_t) std::min<int64_t> (readings[i].ownLatency, INT32_MAX);
        outputDelay[i] = output;
        if (written != nullptr)
            (*written)[i] = { input, output, sends, c.insertLatency };
    }

    // Media path: through the channels that take the media bus, or the player's direct outputs.
    int64_t lastMaster = 0;
    // Masters never enter another channel's path, so their latency is added once at the end; with
    // several Masters the last in the list counts.
    for (size_t i = 0; i < count; ++i)
        if (readings[i].type == RoutingIds::masterChannel)
            lastMaster = readings[i].ownLatency;
    int64_t d = 0;
    for (size_t i = 0; i < count; ++i)
        if (readings[i].type != RoutingIds::masterChannel && readings[i].takesMedia)
            d = std::max (d, (int64_t) outputDelay[i] + path[i]);
    for (const int32_t id : playerOutputs)
    {
        // The player mixes into its outputs as a channel that is no bus source does.
        const auto feed = RoutingIds::busFeedOf (RoutingIds::decodeOutput (id, false, 0, RoutingIds::numMasters));
        if (feed.group != 0)
            d = std::max (d, maxOverGroup (feed.group));
        else if (feed.sumBus != 0)
            d = std::max (d, maxOverReaders (feed.sumBus));
    }
    // Saturates before narrowing, so a very long path cannot turn negative.
    return (int32_t) std::min<int64_t> (lastMaster + d, INT32_MAX);
}
} // namespace DelayCompensation
