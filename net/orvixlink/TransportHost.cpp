/*
 * Swaps room transports while the audio thread keeps calling, and replays the kept settings into
 * each new one. Starting configures the transport under lock, publishes its pointer to the audio
 * thread and then starts it; stopping withdraws the pointer first, waits until no audio call is
 * inside, and only then stops and destroys it. Control calls store their value and forward it in
 * one locked step, so a value set during a swap is not lost between the two. Listener calls update
 * the peer slots under lock and run the hooks after releasing it. Slots are shared atomics that
 * hold a peer's index, or -1 while it is away.
 */
#include "net/orvixlink/TransportHost.h"

#include <algorithm>
#include <cmath>
#include <sched.h>

namespace tamzo::orvixlink
{
Config roomConfig (const RoomJoin& join)
{
    Config c;
    c.roomId = join.roomId;
    c.selfId = join.selfId;
    c.displayName = join.displayName;
    c.userAgent = join.userAgent;
    c.serviceBase = join.serviceUrl;
    // The size test comes first because size() - 3 would wrap round on a shorter string. Only an
    // exact "/ws" ending is cut; "/ws/" stays as it is.
    if (c.serviceBase.size() >= 3 && c.serviceBase.compare (c.serviceBase.size() - 3, 3, "/ws") == 0)
        c.serviceBase.resize (c.serviceBase.size() - 3);
    c.deviceKey = join.deviceKey;
    c.channel = join.channel;
    if (join.log)
    {
        // The copy lets the lambda outlive join. With an empty join.log, c.log stays unset, so no
        // empty function gets wrapped and called.
        auto log = join.log;
        c.log = [log] (const std::string& line)
        { log ("orvixlink: " + line); };
    }
    c.followRoomSettings = false;
    c.codec = join.codec;
    return c;
}

bool codecDiffers (const CodecSettings& a, const CodecSettings& b)
{
    return a.mode != b.mode || a.kbps != b.kbps || a.frameMs != b.frameMs || a.lowDelay != b.lowDelay || a.redundancy != b.redundancy;
}

TransportHost::TransportHost (Factory factory, Hooks hooksToUse, double rate)
    : makeTransport (std::move (factory)), hooks (std::move (hooksToUse))
{
    // NaN, infinity, zero and negative rates fall back to 48000.
    hostRate = std::isfinite (rate) && rate > 0.0 ? rate : 48000.0;
}

TransportHost::~TransportHost() { stop(); }

// Writes the current host rate into the caller's config. The previous transport is gone even when
// this returns false.
bool TransportHost::start (Config& config)
{
    const std::lock_guard<std::mutex> order (lifecycleLock);
    // This clears the stored timeline and the host id, so what is replayed below is only what
    // arrived after this point, for instance while the factory was running.
    stopTransport();
    config.hostRate = hostRate.load();
    if (! makeTransport)
        return false;
    std::unique_ptr<Transport> made = makeTransport (config, this);
    if (made == nullptr)
        return false;
    Transport* transport = made.get();
    {
        // Configuring and installing under one lock means a setter on another thread either ran
        // before, and its value is replayed here, or runs after and finds the new transport in
        // current.
        const std::lock_guard<std::mutex> guard (lock);
        currentRoomId = config.roomId;
        current = std::move (made);
        currentCodec = config.codec;
        transport->setBufferSamples (bufferSamples);
        transport->setLatencies (reportedMs, localMs);
        if (stored.rev != 0)
            transport->applyTimeline (stored);
        transport->setHost (hostId);
    }
    // Published only once configured, so audio never reaches a half-prepared transport. start runs
    // without lock because listener calls such as onPeerJoined take it; lifecycleLock keeps the
    // transport from being stopped meanwhile.
    audioTransport = transport;
    transport->start();
    return true;
}

void TransportHost::stop()
{
    const std::lock_guard<std::mutex> order (lifecycleLock);
    stopTransport();
}

void TransportHost::stopTransport()
{
    // The order matters: audio calls raise audioUsers before they load this pointer, so each one
    // either sees null or is seen by the loop below. Without the wait the transport could be
    // destroyed in the middle of a pull.
    audioTransport = nullptr;
    while (audioUsers.load() != 0)
        sched_yield();
    std::unique_ptr<Transport> taken;
    {
        // Only the hand-over is done under lock. Stopping the transport with lock held could
        // deadlock with a listener call that is waiting for it.
        const std::lock_guard<std::mutex> guard (lock);
        taken = std::move (current);
        currentRoomId.clear();
        hostId.clear();
        stored = Timeline {};
        // Entries are reset, not erased, so slots already handed out stay connected if the same
        // peer joins again.
        for (auto& entry : peerSlots)
            entry.second->store (-1);
    }
    if (taken != nullptr)
        taken->stop();
    // Cleared after the transport has stopped, since onSignalling could set it again before that.
    signallingOpen = false;
    taken.reset();
}

std::string TransportHost::roomId()
{
    const std::lock_guard<std::mutex> guard (lock);
    return currentRoomId;
}

// Without a transport the settings are not kept; start takes the codec from its config. Equal
// settings are not sent again.
void TransportHost::setCodec (const CodecSettings& settings)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (current == nullptr || ! codecDiffers (settings, currentCodec))
        return;
    current->setCodec (settings);
    currentCodec = settings;
}

CodecSettings TransportHost::codec()
{
    const std::lock_guard<std::mutex> guard (lock);
    return currentCodec;
}

void TransportHost::setBufferSamples (int samples)
{
    const std::lock_guard<std::mutex> guard (lock);
    bufferSamples = samples;
    if (current != nullptr)
        current->setBufferSamples (samples);
}

void TransportHost::setLatencies (double reported, double local)
{
    const std::lock_guard<std::mutex> guard (lock);
    reportedMs = reported;
    localMs = local;
    if (current != nullptr)
        current->setLatencies (reported, local);
}

void TransportHost::setHostRate (double rate)
{
    hostRate = rate;
    const std::lock_guard<std::mutex> guard (lock);
    if (current != nullptr)
        current->setHostRate (rate);
}

void TransportHost::setHost (const std::string& id)
{
    const std::lock_guard<std::mutex> guard (lock);
    hostId = id;
    if (current != nullptr)
        current->setHost (id);
}

// Nothing is stored here: without a transport the tempo is dropped and the result is false.
bool TransportHost::setTempo (int beats, double bpm)
{
    const std::lock_guard<std::mutex> guard (lock);
    return current != nullptr && current->setTempo (beats, bpm);
}

void TransportHost::applyTimeline (const Timeline& t)
{
    const std::lock_guard<std::mutex> guard (lock);
    // An equal rev replaces the stored timeline, an older one does not: with rev 7 stored, rev 6
    // leaves it in place. The transport is given every timeline, older ones too.
    if (t.rev >= stored.rev)
        stored = t;
    if (current != nullptr)
        current->applyTimeline (t);
}

Timeline TransportHost::timeline()
{
    const std::lock_guard<std::mutex> guard (lock);
    return current != nullptr ? current->timeline() : Timeline {};
}

Timeline TransportHost::storedTimeline()
{
    const std::lock_guard<std::mutex> guard (lock);
    return stored;
}

TempoView TransportHost::tempoAt (int64_t nowUs)
{
    const std::lock_guard<std::mutex> guard (lock);
    return current != nullptr ? current->tempoAt (nowUs) : TempoView {};
}

std::shared_ptr<std::atomic<int32_t>> TransportHost::peerSlot (const std::string& id)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto& entry = peerSlots[id];
    if (entry == nullptr)
    {
        // A new slot starts at -1. The search covers a peer the transport already lists but whose
        // onPeerJoined has not yet reached this class.
        entry = std::make_shared<std::atomic<int32_t>> (-1);
        if (current != nullptr)
            for (const PeerInfo& p : current->peers())
                if (p.id == id)
                    entry->store (p.index);
    }
    return entry;
}

bool TransportHost::hasPeer (const std::string& id)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Tells whether a slot exists, not whether the peer is present: it stays true after the peer
    // leaves, and peerSlot alone makes it true.
    return peerSlots.count (id) != 0;
}

void TransportHost::withTransport (const std::function<void (Transport*, bool)>& fn)
{
    const std::lock_guard<std::mutex> guard (lock);
    // fn must not call a method of this class that takes lock, as the mutex is not recursive, and
    // must not keep the pointer after it returns.
    fn (current.get(), signallingOpen.load());
}

std::vector<std::pair<std::string, PeerStats>> TransportHost::peerStats()
{
    std::vector<std::pair<std::string, PeerStats>> result;
    const std::lock_guard<std::mutex> guard (lock);
    if (current != nullptr)
        for (const PeerInfo& p : current->peers())
            result.emplace_back (p.id, current->peerStats (p.id));
    return result;
}

// Audio thread --------------------------------------------------------------------

int32_t TransportHost::pull (int peer, float* out, int frames)
{
    // Counting in before the pointer is loaded is what makes stopTransport wait for this call; the
    // count must drop only after the last use of the transport.
    audioUsers.fetch_add (1);
    Transport* transport = audioTransport.load();
    int32_t result = 0;
    // A peer of -1, the value of an empty slot, gives silence and a result of 0. Samples are
    // interleaved stereo, so 256 frames clear 512 floats.
    if (frames > 0 && peer >= 0 && transport != nullptr)
        result = transport->pull (peer, out, frames);
    else if (frames > 0)
        std::fill (out, out + 2 * (size_t) frames, 0.0f);
    audioUsers.fetch_sub (1);
    return result;
}

int32_t TransportHost::pull (int peer, float* left, float* right, int frames)
{
    audioUsers.fetch_add (1);
    Transport* transport = audioTransport.load();
    int32_t result = 0;
    // More than scratchFrames would overrun scratch, so such a block gives silence. scratch is a
    // shared member, so two of these calls must not overlap.
    if (frames > 0 && frames <= scratchFrames && peer >= 0 && transport != nullptr)
    {
        result = transport->pull (peer, scratch.data(), frames);
        for (int i = 0; i < frames; ++i)
        {
            // Frame 3, for example, takes left from scratch[6] and right from scratch[7].
            left[i] = scratch[2 * (size_t) i];
            right[i] = scratch[2 * (size_t) i + 1];
        }
    }
    else if (frames > 0)
    {
        std::fill (left, left + frames, 0.0f);
        std::fill (right, right + frames, 0.0f);
    }
    audioUsers.fetch_sub (1);
    return result;
}

void TransportHost::notePeak (float peak) noexcept
{
    // Only ever sets the flag; clearing it is left to whoever reads it.
    if (peak > 0.003f)
        inputHeard = true;
}

int32_t TransportHost::push (const float* samples, int frames)
{
    audioUsers.fetch_add (1);
    // Once the flag is set the scan is skipped until it is cleared again. It runs even without a
    // transport, so input is noticed outside a room too.
    if (frames >= 1 && ! inputHeard.load())
    {
        float peak = 0.0f;
        for (size_t i = 0; i < 2 * (size_t) frames; ++i)
            peak = std::max (peak, std::fabs (samples[i]));
        notePeak (peak);
    }
    Transport* transport = audioTransport.load();
    const int32_t result = transport != nullptr && frames >= 1 ? transport->sendTap()->push (samples, frames) : 0;
    audioUsers.fetch_sub (1);
    return result;
}

int32_t TransportHost::push (const float* left, const float* right, int frames)
{
    audioUsers.fetch_add (1);
    if (frames >= 1 && ! inputHeard.load())
    {
        float peak = 0.0f;
        for (int i = 0; i < frames; ++i)
            peak = std::max ({ peak, std::fabs (left[i]), std::fabs (right[i]) });
        notePeak (peak);
    }
    Transport* transport = audioTransport.load();
    const int32_t result = transport != nullptr && frames >= 1 ? transport->sendTap()->push (left, right, frames) : 0;
    audioUsers.fetch_sub (1);
    return result;
}

// Listener ------------------------------------------------------------------------

void TransportHost::onSignalling (Signalling state, const std::string&)
{
    // Set before the hooks run, so a hook that calls withTransport is given the new state.
    signallingOpen = state == Signalling::Connected;
    if (hooks.signalling)
        hooks.signalling (state);
    if (hooks.changed)
        hooks.changed();
}

void TransportHost::onPeerJoined (const PeerInfo& info)
{
    {
        // The slot holds the index before peerJoined runs, and lock is released by then, so the
        // hook may call back into this class.
        const std::lock_guard<std::mutex> guard (lock);
        auto& entry = peerSlots[info.id];
        if (entry == nullptr)
            entry = std::make_shared<std::atomic<int32_t>> (-1);
        entry->store (info.index);
    }
    if (hooks.peerJoined)
        hooks.peerJoined (info);
    if (hooks.changed)
        hooks.changed();
}

void TransportHost::onPeerLeft (const std::string& id, int slot)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // An unknown id creates no slot here, unlike in onPeerJoined.
        if (const auto entry = peerSlots.find (id); entry != peerSlots.end())
            entry->second->store (-1);
    }
    if (hooks.peerLeft)
        hooks.peerLeft (id, slot);
    if (hooks.changed)
        hooks.changed();
}

void TransportHost::onLinkState (const std::string& id, int slot, LinkState state)
{
    if (hooks.linkState)
        hooks.linkState (id, slot, state);
    if (hooks.changed)
        hooks.changed();
}

void TransportHost::onPeerName (const std::string& id, const std::string& name)
{
    if (hooks.peerName)
        hooks.peerName (id, name);
}

void TransportHost::onSettings (const std::string& owner, int roomKbps, int ownKbps)
{
    if (hooks.settings)
        hooks.settings (owner, roomKbps, ownKbps);
}

void TransportHost::onTimeline (const Timeline& t, bool announce)
{
    if (hooks.timeline)
        hooks.timeline (t, announce);
}
} // namespace tamzo::orvixlink
