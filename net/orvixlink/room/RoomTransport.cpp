/*
 * Carries one member's part of a room: audio pushed by the host goes through a lock-free ring to
 * the I/O thread, which resamples, encodes, seals and sends it by the relay, while relay datagrams
 * are opened and fed to the jitter buffer that pull reads for that member's slot. Signalling
 * messages supply the member list, media keys, settings and relay credentials, and a statistics
 * thread renews, probes, reports and retires members in rounds. peersLock guards the slots,
 * roster, policy and codec choice; relayLock the credential timing; timelineLock the tempo state;
 * listenerLock is held around listener calls. Public calls may overlap the running threads.
 */
#include "net/orvixlink/room/RoomTransport.h"

#include "net/orvixlink/core/OsRandom.h"
#include "net/orvixlink/room/AudioFrame.h"
#include "net/orvixlink/room/ControlMessages.h"
#include "net/orvixlink/room/OutputFifo.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

namespace tamzo::orvixlink
{
namespace
{
// The longest plain message that gets sealed. ioLoop counts a longer packet as skipped, and
// sealAndSend returns false for one.
constexpr int maxMediaMessageBytes = 1435;

int64_t wallSeconds()
{
    return (int64_t) std::time (nullptr);
}

// The pipe is non-blocking, so a full pipe makes the write fail at once instead of stalling the
// audio thread. That failure can be ignored: a full pipe already holds bytes that will wake the
// reader. A negative descriptor, left by a failed pipe call, does nothing.
void wakePipe (int fd)
{
    if (fd >= 0)
    {
        const uint8_t byte = 1;
        [[maybe_unused]] const ssize_t n = ::write (fd, &byte, 1);
    }
}

// Log lines carry the first five characters of an id; substr returns a shorter id whole.
std::string shortId (const std::string& id)
{
    return id.substr (0, 5);
}

const char* signallingName (TransportListener::Signalling s)
{
    switch (s)
    {
        case TransportListener::Signalling::Connecting:
            return "connecting";
        case TransportListener::Signalling::Connected:
            return "connected";
        case TransportListener::Signalling::Reconnecting:
            return "reconnecting";
        case TransportListener::Signalling::Refused:
            return "refused";
    }
    return "unknown";
}

const char* linkStateName (int32_t state)
{
    switch (state)
    {
        case 1:
            return "connected";
        case 2:
            return "degraded";
        case 3:
            return "failed";
        default:
            return "connecting";
    }
}

// Each of the 20 random bytes picks one character. The alphabet has exactly 64 entries, so masking
// with 63 stays in range and maps equally many byte values to each character.
std::string drawInstanceId()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    unsigned char bytes[20] = {};
    if (! osRandom (bytes, sizeof (bytes)))
    {
        // Without the OS random source the instance still needs a value that differs per run.
        const auto t = (uint64_t) std::chrono::steady_clock::now().time_since_epoch().count();
        // The tick count has eight bytes, so they repeat: bytes 8 to 15 equal bytes 0 to 7, and 16
        // to 19 equal 0 to 3.
        for (size_t i = 0; i < sizeof (bytes); ++i)
            bytes[i] = (unsigned char) (t >> ((i % 8) * 8));
    }
    std::string id;
    for (unsigned char b : bytes)
        id += alphabet[b & 63];
    return id;
}

// Writes the low byte first whatever the host's byte order, since the value goes over the network.
// getLe32 reads it back.
uint32_t putLe32 (uint8_t* out, uint32_t v)
{
    out[0] = (uint8_t) v;
    out[1] = (uint8_t) (v >> 8);
    out[2] = (uint8_t) (v >> 16);
    out[3] = (uint8_t) (v >> 24);
    return v;
}

uint32_t getLe32 (const uint8_t* p)
{
    // The casts come before the shifts: a uint8_t would otherwise be promoted to int, and a high
    // byte shifted by 24 could run into the sign bit.
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}
} // namespace

// Everything known about one remote member. It is held by shared_ptr: a thread copies the pointer
// under peersLock, drops the lock and can go on using the peer after removeMember has emptied its
// slot. Fields reached from several threads are atomics or belong to a lock: peerLock covers the
// clock and the round-trip samples, arrivalLock the arrival timing and the two reported counters.
struct alignas (64) RoomTransport::Peer
{
    std::string id, instance, name;
    // Hash of the id. The relay's member list names members by this value, and onRelayMedia passes
    // it to the media keys to open what the member sealed.
    uint32_t sourceHash = 0;
    // The member's number at the relay, -1 while the relay's list does not contain them. Probes,
    // reports and the per-member buffer policy all depend on it.
    std::atomic<int32_t> relayIndex { -1 };
    JitterBuffer jitter;
    int32_t reportedState = 0; // peersLock
    std::atomic<int32_t> linkState { 0 };
    int64_t joinedUs = 0;
    // lastAudioUs moves with audio messages alone and drives the link state; lastHeardUs moves
    // with any message that opened, so probes and reports also keep a leaving member alive. Both
    // are 0 until the first one.
    std::atomic<int64_t> lastAudioUs { 0 }, lastHeardUs { 0 };
    // Statistics thread only.
    int64_t nudgeUs = 0;
    StrugglingState struggle;
    int64_t fastProbeUntil = 0, lastProbeUs = 0, lastReportUs = 0;
    int32_t seenReplies = 0;
    uint64_t rxBase = 0;
    std::atomic<uint16_t> probeId { 0 };
    std::atomic<double> rxKbps { 0.0 };
    // Clock and round trips.
    mutable std::mutex peerLock;
    ClockEstimator clock;
    std::deque<RttSample> rttSamples;
    std::atomic<double> rttMs { 0.0 };
    // The member's reports about our audio.
    std::atomic<int32_t> peerLossPermille { 0 }, peerJitterUs { 0 }, peerLatePermille { 0 }, peerLatency { -1 };
    std::atomic<int32_t> peerLossSmoothed { 0 }, reportsWithoutUs { 0 };
    std::atomic<int64_t> lastReportInUs { 0 };
    // Arrival timing of kind 16.
    std::mutex arrivalLock;
    int64_t lastArrivalUs = 0;
    uint16_t maxGapMs = 0, delayMs = 0;
    // The smallest transit of the current window and of the one before it. Using both keeps a
    // baseline at hand when a new window has only just begun.
    int64_t transitMin = 0, prevTransitMin = 0, transitWindowStart = 0;
    bool transitMinValid = false, prevTransitMinValid = false;
    // The counter values at the last source report, so that the next report can send the
    // difference.
    uint64_t reportedLate = 0, reportedUnderruns = 0;
};

// Picks the minimum jitter target for one member: the relay's value for that member first, then
// its value for the whole room, then the local default. Zero or less means the relay has set
// nothing, and an index outside 0 to 15 has no per-member entry.
float memberBufferMs (const relay::Policy& policy, int32_t relayIndex, int32_t defaultSamples)
{
    int32_t t = 0;
    if (relayIndex >= 0 && relayIndex < 16 && policy.peerBufferMs[relayIndex] > 0)
        t = policy.peerBufferMs[relayIndex];
    else if (policy.roomBufferMs > 0)
        t = policy.roomBufferMs;
    // Milliseconds become samples at 48 kHz and back again. A relay value of 200 is clamped to
    // 150, giving 7200 samples and a result of 150 ms; a default of 0 samples ends at the 2 ms
    // floor.
    const int32_t samples = t > 0 ? std::clamp (t, 2, 150) * 48 : defaultSamples;
    return std::max ((float) samples / 48.0f, 2.0f);
}

std::string sendPolicyLine (const CodecSettings& s, int32_t reason, int32_t receiver)
{
    std::string line = "send: " + (s.mode != Opus ? std::string ("lossless") : std::to_string (s.kbps) + " kbps");
    char duration[32];
    // Cutting the six-decimal text to four characters gives a short figure: 2.5 becomes "2.50" and
    // 10 becomes "10.0".
    std::snprintf (duration, sizeof (duration), "%f", s.frameMs);
    line += " at " + std::string (duration).substr (0, 4) + " ms frames";
    if (reason == 1)
        line += " (the relay asked for less: our uplink is queueing)";
    else if (reason == 2)
        line += " (the relay asked for less: our uplink is losing packets)";
    else if (reason == 3)
        line += " (the relay asked for less: " + (receiver == 255 ? std::string ("several receivers") : "receiver " + std::to_string (receiver)) + " lose our audio)";
    else if (reason != 0)
        line += " (the relay asked for less, reason " + std::to_string (reason) + ")";
    return line;
}

RoomTransport::RoomTransport (const Config& configToUse, TransportListener* listenerToUse)
    : config (configToUse), listener (listenerToUse)
{
    // The capacity is rounded up to a power of two, so that a position can be masked instead of
    // divided and the free-running 32-bit counters stay consistent when they wrap. A request for
    // 5000 frames gives 8192; the smallest ring is 4096.
    const uint32_t wanted = (uint32_t) std::max<int32_t> (4096, config.minRingFrames);
    ringCapacity = 2;
    while (ringCapacity < wanted && ringCapacity < (1u << 30))
        ringCapacity <<= 1;
    ring.assign ((size_t) ringCapacity * 2, 0.0f);
    requestedCodec = normalizeCodecSettings (config.codec);
    // The comparison chain turns a NaN, infinite, zero or negative rate into 48000, because ioLoop
    // divides this value to get its resampling ratio.
    hostRate = std::isfinite (config.hostRate) && config.hostRate > 0.0 ? config.hostRate : 48000.0;
    instanceId = drawInstanceId();
    selfHash = fnv1a32 (config.selfId);

    int fds[2] = { -1, -1 };
    // Both ends are non-blocking: the writer may be the audio thread, and ioLoop drains the reader
    // until it would block. If pipe fails the descriptors keep their negative values, and start
    // refuses to run.
    if (::pipe (fds) == 0)
    {
        for (int fd : fds)
        {
            ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);
        }
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }

    codec = requestedCodec;
    encoder = std::make_unique<AudioSender> (codec);
    // Adding 0.5 before the cast rounds to the nearest sample: 2.5 ms gives 120, 10 ms gives 480.
    frameSamples = (int32_t) (codec.frameMs * 48000.0 / 1000.0 + 0.5);

    // The callbacks capture this and run on the relay client's thread, so that thread must have
    // ended before the members they use are destroyed. The destructor sees to it by stopping and
    // then resetting the relay before anything else goes.
    RelayClient::Callbacks callbacks;
    callbacks.media = [this] (uint8_t kind, uint8_t b, uint8_t c, const uint8_t* payload, size_t length)
    { onRelayMedia (kind, b, c, payload, length); };
    callbacks.members = [this] (const std::vector<std::pair<uint8_t, uint32_t>>& list)
    { onRelayMembers (list); };
    callbacks.policy = [this] (const relay::Policy& p)
    { onRelayPolicy (p); };
    callbacks.refusal = [this] (uint8_t reason)
    { onRelayRefusal (reason); };
    callbacks.joined = [this] (bool joined)
    { onRelayJoined (joined); };
    callbacks.sourceReports = [this]
    { return onSourceReports(); };
    callbacks.log = [this] (const std::string& line)
    { logLine (line); };
    relay = std::make_unique<RelayClient> (std::move (callbacks));
}

RoomTransport::~RoomTransport()
{
    stop();
    relay.reset();
    if (wakeRead >= 0)
        ::close (wakeRead);
    if (wakeWrite >= 0)
        ::close (wakeWrite);
}

void RoomTransport::logLine (const std::string& line)
{
    if (config.log)
        config.log (line);
}

// Starts one of the three transport threads. When failThreadStart holds this thread's number, the
// call throws the error a real failure would and clears the request, so that the next attempt
// works. start catches both kinds in the same place.
std::thread RoomTransport::startThread (int which, void (RoomTransport::*body)())
{
    if (failThreadStart.load() == which)
    {
        failThreadStart = 0;
        throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again), "thread creation refused");
    }
    return std::thread (body, this);
}

// Returns true when the transport runs, also when it was running already. After a failed thread
// start the threads that did start are joined and running is false again, so a later call can try
// once more.
bool RoomTransport::start()
{
    if (running.exchange (true))
        return true;
    if (wakeRead < 0)
    {
        running = false;
        return false;
    }
    try
    {
        ioThread = startThread (1, &RoomTransport::ioLoop);
        statsThread = startThread (2, &RoomTransport::statsLoop);
        if (config.channel == nullptr)
            signallingThread = startThread (3, &RoomTransport::signallingBringUp);
    }
    catch (const std::system_error& e)
    {
        // start runs on the service socket's reader thread, where an escaping error would end
        // the program; the threads that did start are ended here instead.
        running = false;
        wakePipe (wakeWrite);
        if (ioThread.joinable())
            ioThread.join();
        {
            // The empty critical section closes a gap: the statistics thread checks running with
            // wakeLock held and then waits. Taking the lock between clearing running and notifying
            // means it has either seen the change or is already waiting.
            std::lock_guard<std::mutex> g (wakeLock);
        }
        wakeCv.notify_all();
        if (statsThread.joinable())
            statsThread.join();
        if (signallingThread.joinable())
            signallingThread.join();
        logLine (std::string ("room: a transport thread could not be started (") + e.what() + ")");
        return false;
    }

    if (config.channel != nullptr)
    {
        // With a channel from the host, signalling runs through it and no client of our own is
        // made. Both handlers are in place before isOpen is asked, so a channel that opened
        // earlier still gets reported as connected, and before replay, so that what it delivers
        // reaches handleRoomMessage.
        config.channel->setOnState ([this] (int state, const std::string& detail)
                                    { onSignallingState ((TransportListener::Signalling) state, detail); });
        config.channel->setOnMessage ([this] (const std::string& text)
                                      {
                                          const json::Value v = json::parse (text);
                                          if (v.isObject())
                                              handleRoomMessage (v); });
        if (config.channel->isOpen())
            onSignallingState (TransportListener::Signalling::Connected, {});
        config.channel->replay();
    }
    return true;
}

// Body of the short-lived thread that creates our own signalling client when the host provides no
// channel.
void RoomTransport::signallingBringUp()
{
    if (! running.load())
        return;
    auto client = std::make_unique<SignallingClient> (
        config, instanceId, [this] (TransportListener::Signalling state, const std::string& detail)
        { onSignallingState (state, detail); },
        [this] (const json::Value& message)
        { handleRoomMessage (message); });
    SignallingClient* started = nullptr;
    {
        // running is checked again under the lock because stop may have cleared it while the
        // client was being built. In that case the client is never started and is destroyed on
        // leaving this method.
        std::lock_guard<std::mutex> g (peersLock);
        if (running.load())
        {
            signalling = std::move (client);
            started = signalling.get();
        }
    }
    // start is called with peersLock released, since the client's message and state handlers lead
    // to code that takes that lock.
    if (started != nullptr)
        started->start();
}

// Ends everything in dependency order: sources of room messages first, then the I/O and statistics
// threads, then the relay they send through, and the members last. Only the caller that flips
// running does the work; a second call returns at once, possibly before the first has finished.
void RoomTransport::stop()
{
    if (! running.exchange (false))
        return;
    // Joined before signalling is taken: this thread is the one that fills that pointer, and after
    // the join it can no longer do so.
    if (signallingThread.joinable())
        signallingThread.join();
    std::unique_ptr<SignallingClient> client;
    {
        std::lock_guard<std::mutex> g (peersLock);
        // Moved out under the lock but closed outside it, because the client's callbacks may be
        // waiting for peersLock while close runs. From here on sendSignalling finds no client and
        // drops its message.
        client = std::move (signalling);
    }
    if (config.channel != nullptr)
    {
        config.channel->setOnMessage ({});
        config.channel->setOnState ({});
    }
    if (client != nullptr)
    {
        client->close();
        client.reset();
    }
    wakePipe (wakeWrite);
    if (ioThread.joinable())
        ioThread.join();
    {
        // Same pairing as in start: without passing through wakeLock the notification could fall
        // between the thread's check of running and its wait.
        std::lock_guard<std::mutex> g (wakeLock);
    }
    wakeCv.notify_all();
    if (statsThread.joinable())
        statsThread.join();
    // The I/O and statistics threads are joined by now, so neither can still be sending through
    // the relay client.
    relay->stop();
    std::vector<std::pair<int, std::shared_ptr<Peer>>> held;
    {
        std::lock_guard<std::mutex> g (peersLock);
        for (int i = 0; i < maxMembers; ++i)
            if (slots[(size_t) i].peer != nullptr)
                held.emplace_back (i, slots[(size_t) i].peer);
    }
    // The members are copied out first because removeMember takes peersLock itself. The listener
    // gets no onPeerLeft for members removed by a stop.
    for (const auto& [slot, peer] : held)
        removeMember (slot, peer, false);
}

// Audio thread ----------------------------------------------------------------

int32_t RoomTransport::push (const float* interleaved, int frames)
{
    const uint32_t write = ringWrite.load (std::memory_order_relaxed);
    // Both counters run freely and wrap at 32 bits; unsigned arithmetic keeps the difference
    // right. With a capacity of 4096, a write count of 4000 and a read count of 100, 196 frames
    // are free. The acquire pairs with ioLoop's release, so a slot is reused only after it has
    // been copied out.
    const uint32_t free = ringCapacity + ringRead.load (std::memory_order_acquire) - write;
    // When the ring is full the surplus at the end of the block is dropped and the smaller count
    // returned; the call does not wait. Null input or a count of zero or less pushes nothing.
    const uint32_t n = frames <= 0 || interleaved == nullptr ? 0u : std::min ((uint32_t) frames, free);
    const uint32_t mask = ringCapacity - 1;
    for (uint32_t i = 0; i < n; ++i)
    {
        const size_t at = (size_t) ((write + i) & mask) * 2;
        ring[at] = interleaved[2 * i];
        ring[at + 1] = interleaved[2 * i + 1];
    }
    // The release makes the samples visible before the new count. One thread at a time may push,
    // since the write position is read without synchronisation.
    ringWrite.store (write + n, std::memory_order_release);
    wakePipe (wakeWrite);
    return (int32_t) n;
}

// The two-channel form of push: it interleaves through a stack buffer of 512 frames, so no memory
// is allocated whatever the block size. The I/O thread is woken once at the end, not for each
// chunk.
int32_t RoomTransport::push (const float* left, const float* right, int frames)
{
    constexpr int chunk = 512;
    float buffer[chunk * 2];
    int32_t total = 0;
    const uint32_t mask = ringCapacity - 1;
    for (int done = 0; left != nullptr && right != nullptr && done < frames;)
    {
        const int n = std::min (chunk, frames - done);
        for (int i = 0; i < n; ++i)
        {
            buffer[2 * i] = left[done + i];
            buffer[2 * i + 1] = right[done + i];
        }
        const uint32_t write = ringWrite.load (std::memory_order_relaxed);
        const uint32_t free = ringCapacity + ringRead.load (std::memory_order_acquire) - write;
        const uint32_t take = std::min ((uint32_t) n, free);
        for (uint32_t i = 0; i < take; ++i)
        {
            const size_t at = (size_t) ((write + i) & mask) * 2;
            ring[at] = buffer[2 * i];
            ring[at + 1] = buffer[2 * i + 1];
        }
        ringWrite.store (write + take, std::memory_order_release);
        total += (int32_t) take;
        // A chunk that did not fit whole ends the loop. Going on could let later samples in behind
        // a hole if the reader freed space meanwhile.
        if (take < (uint32_t) n)
            break;
        done += n;
    }
    wakePipe (wakeWrite);
    return total;
}

// Fills out with one member's audio and returns 1 when the jitter buffer reports success,
// otherwise 0. An empty slot or an index out of range yields silence, so the caller can mix the
// result without asking who is present. The raised reader count keeps removeMember from letting go
// of the buffer during the call.
int32_t RoomTransport::pull (int member, float* out, int frames)
{
    if ((unsigned) member >= (unsigned) maxMembers)
    {
        if (frames > 0 && out != nullptr)
            std::fill (out, out + 2 * (size_t) frames, 0.0f);
        return 0;
    }
    MemberSlot& slot = slots[(size_t) member];
    // Sequentially consistent, paired with the remover's clear-then-count: one of the two sees
    // the other (acquire and release alone would let both read old values).
    slot.readers.fetch_add (1);
    JitterBuffer* buffer = slot.live.load();
    int32_t result = 0;
    if (buffer != nullptr && out != nullptr && frames > 0)
        result = buffer->timedPull (out, frames) ? 1 : 0;
    else if (frames > 0 && out != nullptr)
        std::fill (out, out + 2 * (size_t) frames, 0.0f);
    slot.readers.fetch_sub (1, std::memory_order_acq_rel);
    return result;
}

// Control operations ------------------------------------------------------------

void RoomTransport::setHostRate (double rate)
{
    if (! std::isfinite (rate) || rate <= 0.0)
        return;
    // Stored before the lock is taken: a member added after this loop reads the new rate in
    // memberJoined, and one added before it is updated here, so neither order misses a member.
    hostRate = rate;
    std::lock_guard<std::mutex> g (peersLock);
    for (auto& s : slots)
        if (s.peer != nullptr)
            s.peer->jitter.setHostRate (rate);
}

// Takes the worst of each figure separately over all members, so the two returned numbers may come
// from different members.
std::pair<int32_t, double> RoomTransport::pullLoad (int seconds)
{
    std::pair<int32_t, double> worst { 0, 0.0 };
    std::lock_guard<std::mutex> g (peersLock);
    for (auto& s : slots)
        if (s.peer != nullptr)
        {
            const auto t = s.peer->jitter.pullTiming (seconds);
            worst.first = std::max (worst.first, t.first);
            worst.second = std::max (worst.second, t.second);
        }
    return worst;
}

std::vector<PeerInfo> RoomTransport::peers()
{
    std::vector<PeerInfo> list;
    std::lock_guard<std::mutex> g (peersLock);
    for (int i = 0; i < maxMembers; ++i)
        if (const auto& p = slots[(size_t) i].peer)
            list.push_back ({ p->id, p->instance, i, p->id == ownerId });
    // The list follows slot order, and the position given for a member is the one pull and
    // peerStats take. It is a snapshot and may be outdated as soon as the lock is released.
    return list;
}

std::string RoomTransport::owner()
{
    std::lock_guard<std::mutex> g (peersLock);
    return ownerId;
}

CodecSettings RoomTransport::codecInUse()
{
    std::lock_guard<std::mutex> g (peersLock);
    return codec;
}

// Stores the wish only. applySendPolicy merges it with the room's settings and the relay's limits,
// and does so outside this scope because it takes peersLock itself.
void RoomTransport::setCodec (const CodecSettings& settings)
{
    {
        std::lock_guard<std::mutex> g (peersLock);
        requestedCodec = normalizeCodecSettings (settings);
    }
    applySendPolicy();
}

void RoomTransport::setMuted (const std::string& id, bool muted)
{
    std::lock_guard<std::mutex> g (peersLock);
    for (auto& s : slots)
        if (s.peer != nullptr && s.peer->id == id)
            s.peer->jitter.setMute (muted);
}

void RoomTransport::holdDecodingAheadForTesting (bool held)
{
    std::lock_guard<std::mutex> g (peersLock);
    for (auto& s : slots)
        if (s.peer != nullptr)
            s.peer->jitter.holdDecodingAheadForTest (held);
}

// Returns 0 for an id that is not in the room, the same as for a member with nothing counted yet.
uint64_t RoomTransport::framesTakenDecodedNow (const std::string& id)
{
    std::lock_guard<std::mutex> g (peersLock);
    for (auto& s : slots)
        if (s.peer != nullptr && s.peer->id == id)
            return s.peer->jitter.framesTakenDecoded();
    return 0;
}

// The host's channel takes named steps while our own signalling takes the number: 96 becomes
// "standard", 97 to 256 "high" and anything above that "lossless".
void RoomTransport::setQuality (int kbps)
{
    json::Value m = json::Value::makeObject();
    m["type"] = "set";
    if (config.channel != nullptr)
    {
        m["quality"] = kbps <= 96 ? "standard" : kbps <= 256 ? "high"
                                                             : "lossless";
        m["scope"] = "room";
    }
    else
        m["room"] = kbps;
    sendSignalling (m);
}

// The host's channel gets no message for a single member's rate, so the call does nothing there.
void RoomTransport::setPeerQuality (const std::string& id, int kbps)
{
    if (config.channel != nullptr)
        return;
    json::Value m = json::Value::makeObject();
    m["type"] = "set";
    json::Value per = json::Value::makeObject();
    per[id] = kbps;
    m["per"] = std::move (per);
    sendSignalling (m);
}

// Call with peersLock held, since it reads policy. It has to run again whenever the policy, the
// member's relay index or the default changes, and the places that change them do so.
void RoomTransport::applyMemberBuffer (Peer& peer)
{
    // Under peersLock.
    peer.jitter.setMinimumTargetMs (memberBufferMs (policy, peer.relayIndex.load(), defaultBufferSamples.load()));
}

void RoomTransport::setBufferSamples (int samples)
{
    // The clamp allows up to one second at 48 kHz. Storing the value before taking the lock means
    // a member joining at the same time gets it from memberJoined or from the loop below.
    defaultBufferSamples = std::clamp (samples, 0, 48000);
    std::lock_guard<std::mutex> g (peersLock);
    for (auto& s : slots)
        if (s.peer != nullptr)
            applyMemberBuffer (*s.peer);
}

// A value that is not finite is stored as -1, and negative values count as unknown wherever the
// two are read.
void RoomTransport::setLatencies (double reportedMs, double localMs)
{
    reportedLatencyMs = std::isfinite (reportedMs) ? reportedMs : -1.0;
    localLatencyMs = std::isfinite (localMs) ? localMs : -1.0;
}

// 0 means that credentials are due now; a negative result says how long they have been overdue.
int64_t RoomTransport::relayRenewInMicros()
{
    std::lock_guard<std::mutex> g (relayLock);
    return renewAt == 0 ? 0 : renewAt - nowMicros();
}

int64_t RoomTransport::credentialsExpiryNow()
{
    std::lock_guard<std::mutex> g (relayLock);
    return credsExpiry;
}

// Builds what a sender hands to the relay, four bytes of send time followed by the sealed message,
// without sending it. When sealing fails the result is empty.
std::vector<uint8_t> RoomTransport::sealForTesting (const uint8_t* message, int length)
{
    std::vector<uint8_t> out ((size_t) std::max (0, length) + 4 + MediaKeys::sealOverhead);
    putLe32 (out.data(), (uint32_t) nowMicros());
    const int n = mediaKeys.seal (selfHash, message, length, out.data() + 4);
    out.resize (n > 0 ? (size_t) n + 4 : 0);
    return out;
}

// Statistics --------------------------------------------------------------------

PeerStats RoomTransport::peerStats (const std::string& id)
{
    std::shared_ptr<Peer> p;
    {
        // The shared pointer is taken under the lock and statsOf called after it, because statsOf
        // locks peersLock again and a std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> g (peersLock);
        const int slot = findSlot (id);
        if (slot >= 0)
            p = slots[(size_t) slot].peer;
    }
    return p != nullptr ? statsOf (*p) : PeerStats {};
}

PeerStats RoomTransport::peerStats (int member)
{
    if ((unsigned) member >= (unsigned) maxMembers)
        return {};
    std::shared_ptr<Peer> p;
    {
        std::lock_guard<std::mutex> g (peersLock);
        p = slots[(size_t) member].peer;
    }
    return p != nullptr ? statsOf (*p) : PeerStats {};
}

// Gathers one member's figures from the clock, the jitter buffer, the member's own reports and the
// current send settings. Call it with neither peersLock nor the peer's peerLock held: it takes
// each in turn, never both together. The fields are read one after another, so they do not form a
// single instant.
PeerStats RoomTransport::statsOf (const Peer& peer)
{
    const int64_t now = nowMicros();
    PeerStats s;
    {
        std::lock_guard<std::mutex> g (peer.peerLock);
        fillClockFields (s, peer.clock, now);
        std::vector<RttSample> samples (peer.rttSamples.begin(), peer.rttSamples.end());
        rttWindow (samples.data(), (int) samples.size(), now, s.rttBaseMs, s.rttSpikeMs);
    }
    s.linkState = peer.linkState.load();
    const bool joined = relay->joined.load();
    const bool indexed = peer.relayIndex.load() >= 0;
    s.inRelay = joined && indexed ? 1 : 0;
    s.rttMs = joined && indexed ? peer.rttMs.load() : 0.0;
    const ReceiverStats r = peer.jitter.snapshot();
    fillReceiverFields (s, r);
    s.rxKbps = peer.rxKbps.load();
    s.peerLossPermille = peer.peerLossPermille.load();
    s.peerLossSmoothed = peer.peerLossSmoothed.load();
    s.peerJitterMs = peer.peerJitterUs.load() / 1000.0;
    s.peerLatePermille = peer.peerLatePermille.load();
    s.reportsWithoutUs = peer.reportsWithoutUs.load();
    const int64_t reportIn = peer.lastReportInUs.load();
    // -1 tells a member who has not reported yet from one whose report has just come in.
    s.reportAgeMs = reportIn > 0 ? (double) (now - reportIn) / 1000.0 : -1.0;
    {
        // A limit concerns this member when its reason is 3 and the receiver is the member's relay
        // index; receiver 255 stands for several receivers at once.
        std::lock_guard<std::mutex> g (peersLock);
        s.codec = codec;
        s.limited = relayLimited;
        s.limitReason = limitReason;
        s.limitForThis = relayLimited && limitReason == 3 && limitReceiver == peer.relayIndex.load();
        s.limitForSeveral = relayLimited && limitReason == 3 && limitReceiver == 255;
    }
    s.redundancyAllowed = s.codec.redundancy != 0 && redundancyFits (s.codec);
    s.sendKbps = s.codec.mode == Opus ? s.codec.kbps : 0;
    s.sentPackets = sentPackets.load();
    s.relaySendDrops = relay->sendDrops.load();
    s.skippedPackets = skippedPackets.load();
    s.relayLeg = relay->leg.load();
    fillLatency (s, r.frameSamples, s.codec);
    const int32_t peerLatency = peer.peerLatency.load();
    s.peerLatencyMs = peerLatency >= 0 ? peerLatency / 48.0 : -1.0;
    const double local = localLatencyMs.load();
    s.localLatencyMs = local >= 0.0 ? local : -1.0;
    return s;
}

// I/O thread ----------------------------------------------------------------------

void RoomTransport::ioLoop()
{
    // The buffers are made once and reused. accumulated carries the samples that do not yet fill a
    // codec frame from one round to the next.
    std::vector<float> scratch (512 * 2);
    std::vector<float> resampled (1024 * 2);
    OutputFifo fifo;
    std::vector<float> accumulated;
    accumulated.reserve (4096 * 2);
    std::vector<uint8_t> packet (1416);
    std::vector<uint8_t> datagram (4 + 1416 + MediaKeys::sealOverhead);
    int previousFrame = -1;
    double previousRate = -1.0;
    const uint32_t mask = ringCapacity - 1;

    while (running.load())
    {
        // Sleeps without a timeout, so whoever adds samples, changes the codec or stops the
        // transport has to write to the pipe. All waiting bytes are then drained, as one pass
        // below empties the ring however many wakes there were.
        pollfd p { wakeRead, POLLIN, 0 };
        ::poll (&p, 1, -1);
        uint8_t drain[64];
        while (::read (wakeRead, drain, sizeof (drain)) > 0)
        {
        }
        if (! running.load())
            break;
        for (;;)
        {
            const uint32_t read = ringRead.load (std::memory_order_relaxed);
            // Takes at most 512 frames, the size of scratch, and repeats until the ring is empty.
            // The acquire pairs with the release in push.
            const uint32_t n = std::min<uint32_t> (ringWrite.load (std::memory_order_acquire) - read, 512);
            if (n == 0)
                break;
            for (uint32_t i = 0; i < n; ++i)
            {
                const size_t at = (size_t) ((read + i) & mask) * 2;
                scratch[2 * i] = ring[at];
                scratch[2 * i + 1] = ring[at + 1];
            }
            // Releases the slots as soon as they are copied, before the slower resampling and
            // encoding, so that push finds room early.
            ringRead.store (read + n, std::memory_order_release);

            {
                std::lock_guard<std::mutex> g (peersLock);
                // The encoder is reconfigured here, on the thread that encodes, and therefore
                // between two frames; other threads only set codec and the flag under peersLock.
                if (codecChanged)
                {
                    codecChanged = false;
                    encoder->reconfigure (codec);
                }
                // The encoder expects the worst loss a peer reports of our audio, capped where
                // it would leave the music layer (encoderExpectedLossPercent).
                int32_t worstPermille = 0;
                for (const auto& s : slots)
                    if (s.peer != nullptr)
                        worstPermille = std::max (worstPermille, s.peer->peerLossSmoothed.load());
                // Per mille is rounded up to whole percent, so a small loss is not lost: 11 per
                // mille becomes 2 percent and 0 stays 0.
                encoder->setExpectedLossPercent (encoderExpectedLossPercent ((worstPermille + 9) / 10));
                encoderExpectedLoss.store (encoder->audioCodec().expectedLossPercent);
            }
            const int frame = encoder->frameSamples();
            // Leftover samples are dropped when the frame size changes, so the first new frame
            // starts with fresh audio. The very first pass clears an empty vector.
            if (frame != previousFrame)
                accumulated.clear();
            previousFrame = frame;
            const double rate = hostRate.load();
            // Samples collected at the old rate must not be resampled with the new ratio. Written
            // as a negated equality so that a NaN would count as a change too.
            if (! (rate == previousRate))
                fifo.reset();
            previousRate = rate;

            // Rates within half a hertz of 48 kHz bypass the resampler; 48000.3 is taken as 48000.
            if (std::abs (rate - 48000.0) < 0.5)
                accumulated.insert (accumulated.end(), scratch.begin(), scratch.begin() + 2 * (long) n);
            else if (std::isfinite (rate) && rate > 0.0)
            {
                fifo.append (scratch.data(), (int) n);
                for (;;)
                {
                    // The ratio is input frames per output frame: 44100 Hz gives 0.91875, so fewer
                    // frames go in than come out. The loop runs until the queue yields nothing
                    // more; what remains in it waits for the next samples.
                    const int got = fifo.resample (resampled.data(), 1024, rate / 48000.0);
                    if (got <= 0)
                        break;
                    accumulated.insert (accumulated.end(), resampled.begin(), resampled.begin() + 2 * got);
                }
            }

            size_t used = 0;
            while (frame > 0 && accumulated.size() - used >= (size_t) frame * 2)
            {
                const int length = encoder->encode (accumulated.data() + used, packet.data(), (int) packet.size());
                used += (size_t) frame * 2;
                // The frame is encoded even while no member has a relay index, so the encoder's
                // state follows the audio and sending can begin in mid-stream. Such frames count
                // neither as sent nor as skipped.
                if (length <= 0 || ! sendEnabled.load())
                    continue;
                // Counted before the attempt: a packet that is too long, cannot be sealed or is
                // refused by the relay client raises this counter and skippedPackets as well.
                sentPackets.fetch_add (1);
                bool sent = false;
                if (length <= maxMediaMessageBytes)
                {
                    putLe32 (datagram.data(), (uint32_t) nowMicros());
                    const int sealed = mediaKeys.seal (selfHash, packet.data(), length, datagram.data() + 4);
                    sent = sealed > 0 && relay->send (16, 0, 0, datagram.data(), (size_t) sealed + 4);
                }
                if (! sent)
                    skippedPackets.fetch_add (1);
            }
            // Consumed frames are removed in one step after the loop, which moves the remainder
            // once instead of once per frame.
            accumulated.erase (accumulated.begin(), accumulated.begin() + (long) used);
        }
    }
}

// Statistics thread --------------------------------------------------------------

void RoomTransport::nudgeRelay()
{
    relay->requestRejoin();
}

// Asks the service for relay credentials. With a challenge at hand the request carries a signature
// over challenge, room and user agent; without one it goes out unsigned, and the answering
// relayChal message brings the challenge and leads back here. Missing keys or failed signing are
// logged and the unsigned request is still sent.
void RoomTransport::requestRelayCredentials()
{
    std::string chal;
    {
        std::lock_guard<std::mutex> g (relayLock);
        chal = challenge;
        // The time is noted for each request, also one made on a relayChal message, so that the
        // statistics round waits its ten seconds from the latest.
        lastRelayRequest = nowMicros();
    }
    json::Value m = json::Value::makeObject();
    m["type"] = "relay";
    m["rp"] = 2;
    m["build"] = config.userAgent;
    if (config.deviceKey == nullptr)
        logLine ("relay: no device key, relay access is not possible");
    else if (! chal.empty())
    {
        PublicKey pub {};
        Signature sig {};
        // The signed text is four lines in a fixed order, and the user agent in it equals the
        // "build" field. Changing either on one side alone would make the signature cover
        // something other than what is sent.
        const std::string text = "orvixlink-relay-pop-v1\n" + chal + "\n" + config.roomId + "\n" + config.userAgent;
        if (config.deviceKey->publicKey (pub) && config.deviceKey->sign (text, sig))
        {
            m["chal"] = chal;
            m["pub"] = base64Encode (pub.data(), pub.size());
            m["sig"] = base64Encode (sig.data(), sig.size());
        }
        else
            logLine ("relay: this device's key could not sign");
    }
    sendSignalling (m);
}

// Asks for the room's key after onRelayMedia has met an epoch we do not hold. At most one request
// goes out per second; within that second the time test stops first and leaves unknownSeen set, so
// the request is merely late.
void RoomTransport::requestRoomKey (int64_t now)
{
    if (now - lastKeyRequest.load() < 1000000 || ! unknownSeen.exchange (false))
        return;
    lastKeyRequest = now;
    const uint64_t n = unknownFrames.exchange (0);
    logLine ("media key: " + std::to_string (n) + " frames under unknown epoch " + std::to_string (unknownEpoch.load()) + " (we hold "
             + std::to_string (currentEpoch.load()) + "), asking for the room's key");
    json::Value m = json::Value::makeObject();
    m["type"] = "key";
    sendSignalling (m);
}

// Runs the periodic work in rounds: credentials and keys, tempo notices, each member's probes and
// link state, and the removal of members who left. wakeCv can bring a round forward, so each task
// keeps its own timing and none counts rounds as a measure of time, save the tempo announcements.
void RoomTransport::statsLoop()
{
    using clock = std::chrono::steady_clock;
    const int64_t startedUs = nowMicros();
    int64_t lastLogUs = startedUs;
    int64_t relayJoinedUs = 0;
    bool wasJoined = false;
    int64_t staleBackoffUs = 2000000, lastStaleAskUs = 0;
    bool staleAsked = false;

    std::unique_lock<std::mutex> sleeping (wakeLock);
    while (running.load())
    {
        // The steady clock: a step of the wall clock must neither stall nor hurry the rounds.
        wakeCv.wait_until (sleeping, clock::now() + std::chrono::microseconds (statsRoundMicros));
        if (! running.load())
            break;
        // wakeLock is held for checking and waiting only. Releasing it here lets stop pass through
        // it while a round is busy.
        sleeping.unlock();

        const int64_t now = nowMicros();
        bool askCredentials = false;
        {
            std::lock_guard<std::mutex> g (relayLock);
            // renewAt is the time when new credentials are wanted, 0 meaning now. Ten seconds must
            // pass after a request without an answer, unless lastRelayRequest has been cleared.
            // The decision is made under relayLock and acted on outside, since
            // requestRelayCredentials takes the same lock.
            if (now >= renewAt && (lastRelayRequest == 0 || now - lastRelayRequest > 10000000))
            {
                lastRelayRequest = now;
                askCredentials = true;
            }
        }
        if (askCredentials)
            requestRelayCredentials();
        requestRoomKey (now);
        deliverTimelineNotices();
        announceTimeline (now);

        std::vector<std::pair<int, std::shared_ptr<Peer>>> present;
        {
            std::lock_guard<std::mutex> g (peersLock);
            for (int i = 0; i < maxMembers; ++i)
                if (slots[(size_t) i].peer != nullptr)
                    present.emplace_back (i, slots[(size_t) i].peer);
        }
        // Gates the sending in ioLoop: with nobody listed at the relay, packets are encoded but
        // not sent. onRelayMembers wakes this loop, so a newly listed member opens the gate
        // without waiting for a full round.
        sendEnabled = std::any_of (present.begin(), present.end(), [] (const auto& e)
                                   { return e.second->relayIndex.load() >= 0; });

        const bool joined = relay->joined.load();
        if (joined && ! wasJoined)
            relayJoinedUs = now;
        wasJoined = joined;
        bool stale = false;
        // Both the relay join and the member's arrival get two seconds before a missing index
        // counts as stale, because the member list and the signalling messages arrive
        // independently.
        if (joined && now - relayJoinedUs > 2000000)
            for (const auto& e : present)
                if (e.second->relayIndex.load() < 0 && now - e.second->joinedUs > 2000000)
                    stale = true;
        if (stale)
        {
            // At once, then after 4, 8, 16, 16 ... s while the list stays stale.
            if (! staleAsked || now - lastStaleAskUs >= staleBackoffUs)
            {
                if (staleAsked)
                    staleBackoffUs = std::min<int64_t> (staleBackoffUs * 2, 16000000);
                else
                    staleBackoffUs = 4000000;
                staleAsked = true;
                lastStaleAskUs = now;
                logLine ("relay: the room list has not reached us, asking for it again");
                nudgeRelay();
            }
        }
        else
        {
            staleBackoffUs = 2000000;
            staleAsked = false;
        }

        const bool logDue = config.log && now - lastLogUs > 10000000;
        if (logDue)
            lastLogUs = now;
        for (const auto& e : present)
            statsForMember (e.first, e.second, now, joined, logDue);

        std::vector<std::pair<int, std::shared_ptr<Peer>>> retire;
        {
            std::lock_guard<std::mutex> g (peersLock);
            for (auto it = leaving.begin(); it != leaving.end();)
            {
                const int slot = findSlot (it->first);
                bool stays = false;
                if (slot >= 0)
                {
                    const Peer& p = *slots[(size_t) slot].peer;
                    // Any sign of life counts, with the joining time as the start for a member not
                    // heard yet. A leaving member stays while the relay lists them and the last
                    // sign is at most three seconds old, which lets audio run on through a gap in
                    // signalling.
                    const int64_t last = std::max ({ p.joinedUs, p.lastAudioUs.load(), p.lastHeardUs.load() });
                    stays = p.relayIndex.load() >= 0 && now - last <= 3000000;
                }
                if (stays)
                {
                    ++it;
                    continue;
                }
                if (slot >= 0)
                    retire.emplace_back (slot, slots[(size_t) slot].peer);
                it = leaving.erase (it);
            }
        }
        // Done after peersLock is released, because removeMember takes it. Passing the pointer
        // along with the slot means a member who took the slot in between is left alone.
        for (const auto& [slot, peer] : retire)
            removeMember (slot, peer, true);
        {
            std::lock_guard<std::mutex> g (departedLock);
            // A departed member's clock is kept for a minute, since a timeline may still be
            // written in it and toLocal then needs it.
            for (auto it = departedClocks.begin(); it != departedClocks.end();)
                it = now - it->second.leftUs > 60000000 ? departedClocks.erase (it) : std::next (it);
        }

        // Drops the shared pointers before the sleep; otherwise a member removed meanwhile would
        // stay in memory until the next round.
        present.clear();
        sleeping.lock();
    }
}

// One member's share of a round, on the statistics thread: probe and report if the relay can reach
// them, then receive rate, struggle state and link state. joined and now are the same for all
// members of the round.
void RoomTransport::statsForMember (int slot, const std::shared_ptr<Peer>& peerRef, int64_t now, bool joined, bool logDue)
{
    Peer& p = *peerRef;
    const int32_t index = p.relayIndex.load();
    const bool reachable = joined && index >= 0;
    if (reachable)
    {
        int32_t replies = 0;
        {
            std::lock_guard<std::mutex> g (p.peerLock);
            replies = (int32_t) std::min<int64_t> (p.clock.samples, INT32_MAX);
        }
        // A first look or a changed sample count opens a six-second window of quick probing. When
        // the count stands still that long, the pace falls from one probe per 100 ms to one per
        // 450 ms.
        if (p.fastProbeUntil == 0 || replies != p.seenReplies)
        {
            p.fastProbeUntil = now + 6000000;
            p.seenReplies = replies;
        }
        const int64_t interval = now < p.fastProbeUntil ? 100000 : 450000;
        if (now - p.lastProbeUs >= interval)
        {
            p.lastProbeUs = now;
            uint8_t probe[probeBytes];
            // fetch_add returns the old value, so the first probe has number 1. The cast lets the
            // number wrap after 65535.
            const uint16_t id = (uint16_t) (p.probeId.fetch_add (1) + 1);
            buildProbe (probe, id, now);
            sealAndSend (17, (uint8_t) index, probe, probeBytes);
        }
        if (now - p.lastReportUs > 149999)
        {
            p.lastReportUs = now;
            ReceiverReport report = p.jitter.makeReport();
            const double latency = reportedLatencyMs.load();
            // The latency travels in samples at 48 kHz: 10 ms is sent as 480, and an unknown
            // latency as -1.
            report.latencySamples = latency < 0.0 ? -1 : (int32_t) std::lround (latency * 48.0);
            uint8_t bytes[reportBytes];
            buildReport (bytes, report);
            sealAndSend (17, (uint8_t) index, bytes, reportBytes);
        }
    }

    double kbps = p.rxKbps.load();
    updateReceiveKbps (p.jitter.packets[1].load(), p.jitter.bytes[1].load(), p.rxBase, kbps);
    p.rxKbps = kbps;
    updateStruggling (p.struggle, p.jitter.concealedPercentUpdates.load(), p.jitter.concealedPercent.load(), p.jitter.active.load());

    int64_t lastAudio = p.lastAudioUs.load();
    // The time of the last audio, or of joining when there has been none or it lies earlier, so a
    // new member is not judged silent at once.
    const int64_t seen = std::max (lastAudio > 0 ? lastAudio : p.joinedUs, p.joinedUs);
    // 0 is connecting, 1 connected, 2 degraded, 3 failed. Reachable members are connected while
    // audio came within three seconds and fall back to connecting after that; failed is given to a
    // member the relay cannot reach once 25 seconds have passed without audio.
    int32_t state = 0;
    if (reachable)
    {
        // After two seconds without audio from a listed member the relay is asked to let us join
        // again, at most once in three seconds per member.
        if (now - seen > 2000000 && now - p.nudgeUs > 3000000)
        {
            p.nudgeUs = now;
            nudgeRelay();
        }
        if (lastAudio > 0 && now - lastAudio <= 3000000)
            state = p.struggle.struggling ? 2 : 1;
    }
    else if (now - seen > 25000000)
        state = 3;
    p.linkState = state;

    if (logDue && (state == 1 || state == 2))
    {
        const PeerStats s = statsOf (p);
        logLine (peerStatsLine (p.id, s));
        const std::string clockLine = peerClockLine (p.id, s);
        if (! clockLine.empty())
            logLine (clockLine);
    }

    bool changed = false;
    {
        std::lock_guard<std::mutex> g (peersLock);
        // The slot is compared with our pointer because the member may have been removed during
        // this round, and the host should not get a link state for a slot that is empty or has a
        // new owner.
        if (slots[(size_t) slot].peer == peerRef && p.reportedState != state)
        {
            p.reportedState = state;
            changed = true;
        }
    }
    if (changed)
    {
        logLine ("peer " + shortId (p.id) + ": link " + linkStateName (state));
        if (listener != nullptr)
        {
            std::lock_guard<std::mutex> g (listenerLock);
            listener->onLinkState (p.id, slot, (LinkState) state);
        }
    }
}

// Members -------------------------------------------------------------------------

int RoomTransport::findSlot (const std::string& id) const
{
    // Callers hold peersLock. Ids are unique among the slots, as memberJoined looks for the id
    // before it fills one.
    for (int i = 0; i < maxMembers; ++i)
        if (slots[(size_t) i].peer != nullptr && slots[(size_t) i].peer->id == id)
            return i;
    return -1;
}

// Takes a member out of a slot while pull may be reading the member's buffer on the audio thread.
// The live pointer is cleared, the readers are waited for, and only then is the slot emptied.
// expected names the member the caller means; another one in that slot is left untouched. Call it
// without peersLock, timelineLock or listenerLock held.
void RoomTransport::removeMember (int slot, const std::shared_ptr<Peer>& expected, bool notify)
{
    if ((unsigned) slot >= (unsigned) maxMembers || expected == nullptr)
        return;
    MemberSlot& s = slots[(size_t) slot];
    {
        std::lock_guard<std::mutex> g (peersLock);
        if (s.peer != expected)
            return;
        // Sequentially consistent with the reader's count: clear, then look at the readers,
        // against the reader's count, then look at the pointer.
        s.live.store (nullptr);
    }
    // The audio thread must not wait, so the waiting is done here. peersLock is not held
    // meanwhile, which keeps other threads going, and the wait is as short as the pull calls
    // already under way.
    while (s.readers.load() != 0)
        sched_yield();
    std::shared_ptr<Peer> peer;
    {
        std::lock_guard<std::mutex> g (peersLock);
        // Between the two looks another caller may have removed it and a new member taken the
        // slot (with its own buffer live): that member stays.
        if (s.peer != expected)
            return;
        // Emptying the slot makes it available to the next member. The pointer kept here carries
        // the member through the log, the clock and the listener call below.
        peer = std::move (s.peer);
        leaving.erase (peer->id);
    }
    logLine ("peer " + shortId (peer->id) + " left");
    {
        std::lock_guard<std::mutex> a (peer->peerLock);
        // Taken after peerLock. The clock is moved, not copied, and replaces an older one under
        // the same id; toLocal can go on converting times written in it.
        std::lock_guard<std::mutex> b (departedLock);
        Departed& d = departedClocks[peer->id];
        d.clock = std::move (peer->clock);
        d.leftUs = nowMicros();
    }
    if (notify && listener != nullptr)
    {
        std::lock_guard<std::mutex> g (listenerLock);
        listener->onPeerLeft (peer->id, slot);
    }
}

// Handles state changes from either signalling path. After a reconnect the old challenge is
// dropped, and credentials are asked for again if there are none or they have less than five
// minutes left.
void RoomTransport::onSignallingState (TransportListener::Signalling state, const std::string& detail)
{
    logLine (std::string ("signalling ") + signallingName (state) + (detail.empty() ? "" : " (" + detail + ")"));
    if (state == TransportListener::Signalling::Connected)
    {
        std::lock_guard<std::mutex> g (relayLock);
        challenge.clear();
        if (credsExpiry == 0 || credsExpiry - wallSeconds() <= 299)
        {
            // Clearing both values makes the next round ask at once; with the old request time
            // still set, the ten-second wait would apply.
            renewAt = 0;
            lastRelayRequest = 0;
        }
    }
    if (listener != nullptr)
    {
        std::lock_guard<std::mutex> g (listenerLock);
        listener->onSignalling (state, detail);
    }
    wakeCv.notify_all();
}

// Sends by the host's channel or by our own client, whichever this transport uses. Must not be
// called with peersLock held, as the second path takes it to keep stop from removing the client
// during the send. With no client the message is dropped.
void RoomTransport::sendSignalling (const json::Value& message)
{
    if (config.channel != nullptr)
    {
        config.channel->send (message.write());
        return;
    }
    std::lock_guard<std::mutex> g (peersLock);
    if (signalling != nullptr)
        signalling->send (message);
}

// The entry for all room messages. Unknown types are ignored, and a message without a type reads
// as an empty string that matches none.
void RoomTransport::handleRoomMessage (const json::Value& message)
{
    if (! message.isObject())
        return;
    const std::string type = message.get ("type").stringOr ("");
    // The key is taken before the member steps, so it is in place when the newcomer is added. A
    // hello or key message passes true for forced, the join and leave messages false.
    if (message.get ("mk").kind == json::Value::Kind::string && (type == "hello" || type == "peer-joined" || type == "peer-left" || type == "key"))
        mediaKeyStep (message, type == "hello" || type == "key");
    if (type == "hello")
        roomListStep (message);
    else if (type == "peer-joined")
    {
        const json::Value& id = message.get ("id");
        if (id.kind == json::Value::Kind::string)
            memberJoined (id.text, message.get ("s").stringOr (""));
    }
    else if (type == "peer-left")
        memberNotListed (message.get ("id").stringOr (""));
    else if (type == "relay" || type == "relayChal")
        relayMessageStep (type, message);
    else if (type == "settings")
        settingsStep (message);
    else if (type == "orvix")
        applicationMessageStep (message);
}

// Installs a media key carried by a message. Anything but valid base64 of exactly 32 bytes is
// ignored, and the epoch is reduced to 0 to 255, because media carry it in one byte.
void RoomTransport::mediaKeyStep (const json::Value& message, bool forced)
{
    std::vector<uint8_t> secret;
    if (! base64Decode (message.get ("mk").stringOr (""), secret) || secret.size() != 32)
        return;
    const int32_t epoch = message.get ("mke").intOr (0) & 0xFF;
    const int32_t old = currentEpoch.load();
    if (epoch == old && mediaKeys.isReady())
        return;
    Key32 key;
    std::copy (secret.begin(), secret.end(), key.begin());
    // derive's result decides whether the epoch becomes the current one. When it does not,
    // currentEpoch stays as it was and the key is noted as held for late audio.
    if (mediaKeys.derive (epoch, key, forced))
    {
        currentEpoch = epoch;
        logLine ("media key: epoch " + std::to_string (epoch) + " is current (was " + (old < 0 ? std::string ("none") : std::to_string (old)) + ")");
    }
    else
        logLine ("media key: epoch " + std::to_string (epoch) + " kept for late audio (current " + std::to_string (old) + ")");
    // Clears the wish for a key, so a request still waiting in requestRoomKey is not sent
    // needlessly. Frames under an epoch we still lack set it again.
    unknownSeen = false;
}

// Reconciles the slots with a complete list. Members missing from it are only marked as leaving,
// the listed ones go through memberJoined, which also clears such a mark. A message without a
// peers array counts as an empty list and marks everyone.
void RoomTransport::roomListStep (const json::Value& message)
{
    std::vector<std::pair<std::string, std::string>> listed;
    const json::Value& list = message.get ("peers");
    if (list.isArray())
        for (const auto& e : list.items)
            if (e.get ("id").kind == json::Value::Kind::string)
                listed.emplace_back (e.get ("id").text, e.get ("s").stringOr (""));
    std::vector<std::string> unlisted;
    {
        std::lock_guard<std::mutex> g (peersLock);
        for (auto& s : slots)
            if (s.peer != nullptr && std::none_of (listed.begin(), listed.end(), [&] (const auto& l)
                                                   { return l.first == s.peer->id; }))
                unlisted.push_back (s.peer->id);
    }
    // The ids were collected under the lock and are handled after it, because memberNotListed and
    // memberJoined each take peersLock.
    for (const auto& id : unlisted)
        memberNotListed (id);
    for (const auto& l : listed)
        memberJoined (l.first, l.second);
}

// Adds a member or confirms one already present; a repeated message is harmless. Our own id and an
// empty one are ignored. With a slot given, the listener is told, the tempo is announced again if
// we are the host, and the member gets our greeting.
void RoomTransport::memberJoined (const std::string& id, const std::string& instance)
{
    if (id.empty() || id == config.selfId)
        return;
    int replaced = -1;
    std::shared_ptr<Peer> replacedPeer;
    {
        std::lock_guard<std::mutex> g (peersLock);
        const int slot = findSlot (id);
        if (slot >= 0)
        {
            // The same instance again is the same run of that member, so the slot and its buffer
            // stay and only the leaving mark goes. Another instance means the member has started
            // anew.
            if (slots[(size_t) slot].peer->instance == instance)
            {
                leaving.erase (id);
                return;
            }
            replaced = slot;
            replacedPeer = slots[(size_t) slot].peer;
        }
    }
    // A restarted member is removed first, so the host sees a departure followed by a join and the
    // new run begins with a new jitter buffer and clock.
    if (replaced >= 0)
        removeMember (replaced, replacedPeer, true);

    int slot = -1;
    bool isOwner = false;
    {
        std::lock_guard<std::mutex> g (peersLock);
        for (int i = 0; i < maxMembers && slot < 0; ++i)
            if (slots[(size_t) i].peer == nullptr)
                slot = i;
        // When all slots are taken the newcomer is left out without a notice to the listener.
        if (slot < 0)
            return;
        auto peer = std::make_shared<Peer>();
        peer->id = id;
        peer->instance = instance;
        peer->sourceHash = fnv1a32 (id);
        peer->jitter.setHostRate (hostRate.load());
        peer->joinedUs = nowMicros();
        // The relay's list may have come before this message. Looking the hash up in the stored
        // roster gives the index at once; otherwise it would stay -1 until the next list.
        for (const auto& r : roster)
            if (r.second == peer->sourceHash)
                peer->relayIndex = r.first;
        applyMemberBuffer (*peer);
        MemberSlot& s = slots[(size_t) slot];
        s.peer = peer;
        // Published last, since pull may begin reading as soon as this pointer is visible; rate,
        // index and buffer target are set by then.
        s.live.store (&peer->jitter, std::memory_order_release);
        isOwner = id == ownerId;
    }
    logLine ("peer " + shortId (id) + " joined");
    if (listener != nullptr)
    {
        std::lock_guard<std::mutex> g (listenerLock);
        listener->onPeerJoined ({ id, instance, slot, isOwner });
    }
    {
        // A newcomer hears the timeline in the next rounds when we hold it.
        std::lock_guard<std::mutex> g (timelineLock);
        if (! hostId.empty() && hostId == config.selfId)
            timelineAnnounce = 3;
    }
    // The greeting gives the newcomer our display name. Their side takes it in
    // applicationMessageStep.
    json::Value hi = json::Value::makeObject();
    hi["kind"] = "hi";
    hi["proto"] = 1;
    hi["name"] = config.displayName;
    sendApplicationMessage (id, std::move (hi));
    wakeCv.notify_all();
}

// Marks a member as leaving without removing them. The statistics loop takes them out when the
// relay stops listing them or they have been silent for more than three seconds, so a lapse in
// signalling alone does not cut running audio.
void RoomTransport::memberNotListed (const std::string& id)
{
    {
        std::lock_guard<std::mutex> g (peersLock);
        if (findSlot (id) < 0)
        {
            wakeCv.notify_all();
            return;
        }
        leaving.emplace (id, (int64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count());
    }
    logLine ("peer " + shortId (id) + ": not in the room list any more, kept while the relay still has them");
    wakeCv.notify_all();
}

// Takes the room's owner and rates. A missing entry reads as 0, which means not set:
// applySendPolicy then falls back from our own rate to the room's and from there to the configured
// one.
void RoomTransport::settingsStep (const json::Value& message)
{
    const std::string newOwner = message.get ("owner").stringOr ("");
    const int32_t room = message.get ("room").intOr (0);
    int32_t mine = 0;
    const json::Value& per = message.get ("per");
    if (per.isObject() && per.members.count (config.selfId) != 0)
        mine = per.get (config.selfId).intOr (0);
    {
        std::lock_guard<std::mutex> g (peersLock);
        ownerId = newOwner;
        roomKbps = room;
        myKbps = mine;
    }
    applySendPolicy();
    if (listener != nullptr)
    {
        std::lock_guard<std::mutex> g (listenerLock);
        // The third value is the rate that applies to us. With a room rate of 128 it is 96 if our
        // own entry says 96, and 128 if there is none.
        listener->onSettings (newOwner, room, mine > 0 ? mine : room);
    }
}

// Handles the credential service's answers: a challenge, a refusal or a full set of credentials. A
// challenge is stored from either message type, and a relayChal is answered at once with a signed
// request.
void RoomTransport::relayMessageStep (const std::string& type, const json::Value& message)
{
    const int64_t now = nowMicros();
    if (message.get ("chal").kind == json::Value::Kind::string)
    {
        std::lock_guard<std::mutex> g (relayLock);
        challenge = message.get ("chal").text;
    }
    if (type == "relayChal")
    {
        requestRelayCredentials();
        return;
    }
    if (message.get ("error").kind == json::Value::Kind::string)
    {
        const std::string error = message.get ("error").text;
        logLine ("relay: the service refused credentials (" + error + ")");
        std::lock_guard<std::mutex> g (relayLock);
        // Refusals because of the device or the version are retried after 300 seconds, others
        // after 30.
        renewAt = now + (error == "device" || error == "version" ? 300 : 30) * (int64_t) 1000000;
        return;
    }
    RelayCredentials creds;
    std::vector<uint8_t> token, key;
    // Both fields must decode to exactly the size of their arrays, because the copies below go by
    // the decoded length. Malformed credentials leave the current ones and the renewal time
    // unchanged.
    const bool tokenOk = base64Decode (message.get ("token").stringOr (""), token) && token.size() == creds.token.size();
    const bool keyOk = base64Decode (message.get ("key").stringOr (""), key) && key.size() == creds.key.size();
    creds.relay = message.get ("relay").stringOr ("");
    if (! tokenOk || ! keyOk || creds.relay.empty())
    {
        logLine ("relay: credentials malformed");
        return;
    }
    std::copy (token.begin(), token.end(), creds.token.begin());
    std::copy (key.begin(), key.end(), creds.key.begin());
    creds.tcp = message.get ("tcp").stringOr ("");
    const json::Value& ttlValue = message.get ("ttl");
    int32_t ttl = ttlValue.kind == json::Value::Kind::number ? ttlValue.intOr (900) : 900;
    if (ttl < 61)
        ttl = 60;
    // The expiry is kept in wall-clock seconds, as RelayCredentials wants it, while renewAt runs
    // on the steady clock so that a changed system time does not move the renewal.
    creds.expiry = wallSeconds() + ttl;
    {
        std::lock_guard<std::mutex> g (relayLock);
        credsExpiry = creds.expiry;
        // Renewal comes at half of a short lifetime or five minutes before the end of a longer
        // one: 900 gives 600 seconds, 600 gives 300 and 60 gives 30.
        const int64_t f = std::max<int64_t> (ttl <= 600 ? ttl / 2 : (int64_t) ttl - 300, 30);
        renewAt = now + f * 1000000;
        lastRelayRequest = 0;
    }
    // The media key goes in before the relay starts with the new credentials. It is not forced
    // here, so an answer that took long does not insist on its epoch.
    if (message.get ("mk").kind == json::Value::Kind::string)
        mediaKeyStep (message, false);
    relay->setCredentials (creds);
}

// Takes a member's greeting, the one application message understood here; other kinds and versions
// are dropped. The name is cut to 64 bytes.
void RoomTransport::applicationMessageStep (const json::Value& message)
{
    const json::Value& v = message.get ("v");
    if (v.kind != json::Value::Kind::number || ! std::isfinite (v.number) || std::trunc (v.number) != 1.0)
        return;
    if (message.get ("kind").stringOr ("") != "hi")
        return;
    const std::string from = message.get ("from").stringOr ("");
    const std::string name = message.get ("name").stringOr ("").substr (0, 64);
    bool present = false;
    {
        std::lock_guard<std::mutex> g (peersLock);
        const int slot = findSlot (from);
        if (slot >= 0)
        {
            slots[(size_t) slot].peer->name = name;
            present = true;
        }
    }
    // Only members in the room are named: a stranger's "from" must not grow the host's name map.
    if (present && listener != nullptr)
    {
        std::lock_guard<std::mutex> g (listenerLock);
        listener->onPeerName (from, name);
    }
}

// Fills in the envelope and sends it to one member. The message is taken by value, as these fields
// are added to it.
void RoomTransport::sendApplicationMessage (const std::string& to, json::Value message)
{
    message["type"] = "orvix";
    message["v"] = 1;
    message["to"] = to;
    sendSignalling (message);
}

// Relay callbacks -------------------------------------------------------------------

bool RoomTransport::sealAndSend (uint8_t kind, uint8_t index, const uint8_t* message, int length)
{
    // The check protects the stack buffer below, which is sized for the longest allowed message
    // plus the time and the sealing overhead.
    if (length > maxMediaMessageBytes)
        return false;
    uint8_t out[4 + maxMediaMessageBytes + MediaKeys::sealOverhead];
    // The send time stays outside the sealed part, in the first four bytes; the receiver works out
    // arrival delay from it.
    putLe32 (out, (uint32_t) nowMicros());
    const int sealed = mediaKeys.seal (selfHash, message, length, out + 4);
    return sealed > 0 && relay->send (kind, index, 0, out, (size_t) sealed + 4);
}

// Runs on the relay client's thread for each datagram of the media kinds: finds the sender by
// relay index, opens the message, updates the arrival timing and acts on the first byte of the
// content. Everything after the lookup works on a shared pointer, without peersLock.
void RoomTransport::onRelayMedia (uint8_t kind, uint8_t b, uint8_t, const uint8_t* payload, size_t length)
{
    // Drops what is too short to hold the send time and a sealed message, and what would not fit
    // into opened.
    if (payload == nullptr || length <= 28 || length > 4 + 1464)
        return;
    std::shared_ptr<Peer> peerRef;
    {
        std::lock_guard<std::mutex> g (peersLock);
        for (auto& s : slots)
            if (s.peer != nullptr && s.peer->relayIndex.load() == (int32_t) b)
            {
                peerRef = s.peer;
                break;
            }
    }
    if (peerRef == nullptr)
        return;
    Peer& p = *peerRef;
    const int64_t now = nowMicros();
    uint8_t opened[1464];
    // The key depends on the sender's hash, so a message opens only when it was sealed for the
    // member the relay index points to.
    const int n = mediaKeys.open (p.sourceHash, payload + 4, (int) length - 4, opened);
    if (n <= 0)
    {
        const int epoch = payload[4];
        // The first sealed byte is the epoch. A message that fails under an epoch we hold is
        // simply dropped; an unknown epoch means the room has moved to a key we lack, and asking
        // for it is left to the statistics thread.
        if (mediaKeys.hasEpoch (epoch))
            return;
        unknownFrames.fetch_add (1);
        unknownEpoch = epoch;
        if (now - lastKeyRequest.load() >= 1000000 && ! unknownSeen.exchange (true))
            wakeCv.notify_all();
        return;
    }
    p.lastHeardUs = now;
    if (kind == 16)
    {
        std::lock_guard<std::mutex> g (p.arrivalLock);
        if (p.lastArrivalUs != 0)
            p.maxGapMs = (uint16_t) std::min<int64_t> (std::max<int64_t> ((now - p.lastArrivalUs) / 1000, p.maxGapMs), 65535);
        p.lastArrivalUs = now;
        // Receive time minus send time, modulo 32 bits. The two clocks are unrelated, so the value
        // alone says nothing; only its distance from the smallest recent value does, because the
        // offset cancels there.
        const int32_t transit = (int32_t) ((uint32_t) now - getLe32 (payload));
        if (p.transitWindowStart == 0)
            p.transitWindowStart = now;
        // The window changes after five seconds and the old minimum moves back one place. A
        // baseline thus lives through two windows at most, so a changed route or clock drift works
        // its way out of it.
        if (now - p.transitWindowStart >= 5000001)
        {
            p.prevTransitMin = p.transitMin;
            p.prevTransitMinValid = p.transitMinValid;
            p.transitWindowStart = now;
            p.transitMin = transit;
        }
        else
            p.transitMin = p.transitMinValid ? std::min<int64_t> (p.transitMin, transit) : transit;
        p.transitMinValid = true;
        const int64_t base = p.prevTransitMinValid ? std::min (p.transitMin, p.prevTransitMin) : p.transitMin;
        const int64_t d = transit - base;
        // How much later than the quickest recent packet this one came. A transit of 9400 against
        // a baseline of 3100 gives 6300 microseconds, stored as 6 ms.
        p.delayMs = d < -999 ? 0 : (uint16_t) std::clamp<int64_t> (d / 1000, 0, 65535);
    }
    switch (opened[0])
    {
        case '0':
            p.lastAudioUs = now;
            p.jitter.push (1, opened, n, (uint64_t) now);
            break;
        case '1':
        {
            uint8_t reply[probeReplyBytes];
            // The reply takes the receive time from the start of this method and a fresh time for
            // sending, so the peer can tell our processing time apart.
            const int r = buildProbeReply (reply, opened, n, now, nowMicros());
            const int32_t index = p.relayIndex.load();
            if (r > 0 && index >= 0)
                sealAndSend (17, (uint8_t) index, reply, r);
            break;
        }
        case '2':
        {
            ProbeReply reply;
            if (! parseProbeReply (opened, n, reply))
                break;
            // The times are the peer's numbers: within what both clocks (which count from zero)
            // can show, so the differences below cannot overflow.
            constexpr int64_t timeLimit = (int64_t) 1 << 62;
            if (reply.t1 <= 0 || reply.t1 > now || reply.t2 < 0 || reply.t2 > timeLimit || reply.t3 < reply.t2 || reply.t3 > timeLimit)
                break;
            const double rtt = (double) (now - reply.t1) / 1000.0;
            if (! (rtt >= 0.0 && rtt <= 5000.0))
                break;
            std::lock_guard<std::mutex> g (p.peerLock);
            p.clock.addSample (reply.t1, reply.t2, reply.t3, now);
            const double old = p.rttMs.load();
            // Each new value moves the average a quarter of the way: 40 ms followed by a sample of
            // 60 ms gives 45 ms. The first sample is taken whole, 0 meaning that there is none
            // yet.
            p.rttMs = old <= 0.0 ? rtt : old + (rtt - old) * 0.25;
            p.rttSamples.push_back ({ now, rtt });
            // Samples are kept for 30 seconds; rttWindow draws the base and the spike in the
            // statistics from them.
            while (! p.rttSamples.empty() && p.rttSamples.front().time <= now - 30000001)
                p.rttSamples.pop_front();
            break;
        }
        case '3':
        {
            ReceiverReport report;
            if (n < reportMinBytes || ! parseReport (opened, n, report))
                break;
            // A peer's numbers: per mille within 0..1000, a jitter never negative.
            const int32_t loss = std::clamp (report.lossPermille, 0, 1000);
            p.peerLossPermille = loss;
            p.peerJitterUs = std::max (report.jitterMicros, 0);
            p.peerLatePermille = std::clamp (report.latePermille, 0, 1000);
            p.peerLatency = report.latencySamples;
            p.lastReportInUs = now;
            // Counts reports in a row whose second path entry is 255, and starts again at 0 with
            // any other value.
            p.reportsWithoutUs = report.pathLoss[1] == 255 ? p.reportsWithoutUs.load() + 1 : 0;
            // Weighs the new loss with 0.4 and the old average with 0.6 in whole numbers, the 5
            // rounding to nearest. From 0, two reports of 100 per mille give 40 and then 64.
            // ioLoop derives the encoder's expected loss from it.
            p.peerLossSmoothed = (4 * loss + 6 * p.peerLossSmoothed.load() + 5) / 10;
            break;
        }
        case '4':
        {
            Timeline t;
            if (parseTimeline (opened, n, t))
                timelineFromMember (p.id, std::move (t));
            break;
        }
        default:
            break;
    }
}

// Replaces the roster and renumbers all members by hash; whoever is not in the list gets -1. An
// index may pass from one member to another, so the buffer target is set again after each change.
// The roster is kept for members whose signalling message is still to come.
void RoomTransport::onRelayMembers (const std::vector<std::pair<uint8_t, uint32_t>>& list)
{
    std::lock_guard<std::mutex> g (peersLock);
    roster = list;
    for (auto& s : slots)
        if (s.peer != nullptr)
        {
            int32_t index = -1;
            for (const auto& r : list)
                if (r.second == s.peer->sourceHash)
                    index = r.first;
            s.peer->relayIndex = index;
            applyMemberBuffer (*s.peer);
        }
    wakeCv.notify_all();
}

// Stores the relay's policy, then applies it to our sending and to the members' buffers. The lock
// is released in between because applySendPolicy takes it.
void RoomTransport::onRelayPolicy (const relay::Policy& p)
{
    {
        std::lock_guard<std::mutex> g (peersLock);
        policy = p;
    }
    applySendPolicy();
    std::lock_guard<std::mutex> g (peersLock);
    for (auto& s : slots)
        if (s.peer != nullptr)
            applyMemberBuffer (*s.peer);
}

// Works out the codec settings from the requested ones, the room's rates and the relay's policy,
// and hands a change to ioLoop. It is run after each change of one of these inputs and does
// nothing further when the result is the same.
void RoomTransport::applySendPolicy()
{
    CodecSettings s;
    int32_t reason = 0, receiver = 255;
    {
        std::lock_guard<std::mutex> g (peersLock);
        int32_t d = requestedCodec.kbps;
        // The room's rates replace the configured one for Opus only and if the configuration asks
        // for it: our own entry first, then the room's, then the configured rate.
        if (requestedCodec.mode == Opus && config.followRoomSettings)
            d = myKbps > 0 ? myKbps : roomKbps > 0 ? roomKbps
                                                   : d;
        const int32_t cap = policy.kbpsCap;
        CodecSettings wanted;
        if (cap <= 0)
        {
            wanted.mode = requestedCodec.mode;
            wanted.kbps = d;
        }
        else
        {
            wanted.mode = Opus;
            // A cap forces Opus. Requested lossless with a cap of 128 becomes 128 kbps; Opus at 96
            // stays at 96 under that cap and falls to 64 under a cap of 64.
            wanted.kbps = requestedCodec.mode != Opus ? cap : std::min (cap, d);
        }
        wanted.frameMs = policy.frameMicros > 0 ? policy.frameMicros / 1000.0 : requestedCodec.frameMs;
        wanted.lowDelay = requestedCodec.lowDelay;
        // A negative value means the relay has no opinion and our own choice stands; otherwise
        // zero turns redundancy off and any other value turns it on.
        wanted.redundancy = policy.redundancy < 0 ? requestedCodec.redundancy : (uint8_t) (policy.redundancy != 0 ? 1 : 0);
        s = normalizeCodecSettings (wanted);
        const bool limited = cap > 0 && (requestedCodec.mode != Opus || cap < d);
        // Recorded before the comparison below, so the statistics show a limit even when the
        // settings themselves stay the same. Reason 4 is not shown as a limit, and a missing
        // reason counts as 1.
        if (limited && policy.limitReason != 4)
        {
            relayLimited = true;
            limitReason = policy.limitReason == 0 ? 1 : policy.limitReason;
            limitReceiver = policy.limitReceiver;
        }
        else
        {
            relayLimited = false;
            limitReason = 0;
            limitReceiver = 255;
        }
        // Returning here keeps repeated policies from reconfiguring the encoder and filling the
        // log.
        if (s.mode == codec.mode && s.kbps == codec.kbps && s.frameMs == codec.frameMs && s.lowDelay == codec.lowDelay && s.redundancy == codec.redundancy)
            return;
        codec = s;
        codecChanged = true;
        frameSamples = (int32_t) (s.frameMs * 48000.0 / 1000.0 + 0.5);
        if (relayLimited)
        {
            reason = limitReason;
            receiver = limitReceiver;
        }
    }
    logLine (sendPolicyLine (s, reason, receiver));
    // Wakes ioLoop, but the encoder takes the new settings with the next samples: the flag is read
    // after frames have been found in the ring.
    wakePipe (wakeWrite);
}

// Turns the relay's refusals into log lines and, for 2, 3 and 8, into an early renewal of the
// credentials.
void RoomTransport::onRelayRefusal (uint8_t r)
{
    if (r == 2 || r == 3 || r == 8)
    {
        std::lock_guard<std::mutex> g (relayLock);
        // A renewal that is due within two seconds is left as it is while a request is still open.
        // Clearing renewAt does not lift the ten-second wait after that request, so repeated
        // refusals do not cause a burst of them.
        if (renewAt - nowMicros() > 2000000 || lastRelayRequest == 0)
            renewAt = 0;
    }
    if (r == 4)
        logLine ("relay: the room is full");
    else if (r == 5)
        logLine ("relay: the relay does not speak this version");
    else if (r == 7)
        logLine ("relay: this room continues on another device");
    else if (r != 8)
        logLine (std::string ("relay: credentials ") + (r == 3 ? "expired" : "refused") + ", asking for new ones");
    wakeCv.notify_all();
}

// On losing the relay the members' indices are cleared by an empty list. Numbers from the old
// membership could belong to others after the next join, and probes, reports and audio stop until
// a new list comes.
void RoomTransport::onRelayJoined (bool joined)
{
    logLine (joined ? "relay: in the room" : "relay: connection lost, joining again");
    if (! joined)
        onRelayMembers ({});
    wakeCv.notify_all();
}

// Gives the relay client one report for each member with a relay index. Taking a report also
// resets the largest gap and moves the late counters on, so each call covers the time since the
// last one.
std::vector<RelaySourceReport> RoomTransport::onSourceReports()
{
    std::vector<std::shared_ptr<Peer>> numbered;
    {
        std::lock_guard<std::mutex> g (peersLock);
        for (auto& s : slots)
            if (s.peer != nullptr && s.peer->relayIndex.load() >= 0)
                numbered.push_back (s.peer);
    }
    std::vector<RelaySourceReport> reports;
    for (const auto& p : numbered)
    {
        const ReceiverStats snap = p->jitter.snapshot();
        const uint64_t late = p->jitter.late.load(), underruns = p->jitter.underruns.load();
        std::lock_guard<std::mutex> g (p->arrivalLock);
        RelaySourceReport r;
        r.index = (uint8_t) p->relayIndex.load();
        const double loss = snap.smoothedLossPct * 10.0;
        // Percent becomes per mille, limited before the cast; a value that is not finite would
        // make the conversion undefined, so it is sent as 0.
        r.lossPermille = std::isfinite (loss) && loss > 0.0 ? (uint16_t) std::min (loss, 1000.0) : 0;
        const double jitter = snap.jitterMs * 1000.0;
        r.jitterMicros = std::isfinite (jitter) && jitter > 0.0 ? (uint32_t) std::min (jitter, 4.0e9) : 0;
        r.maxGapMs = p->maxGapMs;
        p->maxGapMs = 0;
        r.delayMs = p->delayMs;
        // Late frames and underruns together, as growth since the last report: totals of 12 and 5
        // after 10 and 4 give 3. More than 65535 is sent as 65535.
        r.lateCount = (uint16_t) std::min<uint64_t> ((late + underruns) - (p->reportedLate + p->reportedUnderruns), 65535);
        p->reportedLate = late;
        p->reportedUnderruns = underruns;
        reports.push_back (r);
    }
    return reports;
}

// Tempo timeline ------------------------------------------------------------------

Timeline scheduleTempoChange (const Timeline& base, int64_t now, int64_t leadUs, int32_t milliBpm, int beats)
{
    // Tempo is in thousandths of a beat per minute and time in microseconds, hence 6e10: at
    // 120000, one second is 1000000 * 120000 / 6e10 = 2 beats.
    const double beatsFromAnchor = (double) (now + leadUs - base.anchorUs) * (double) base.bpm / 6e10;
    // Rounds up to the next bar line, so the change falls on a first beat after the lead time. The
    // tiny subtraction keeps a time that is on the line, but for rounding error, from slipping a
    // whole bar.
    const auto bars = (int64_t) std::ceil (beatsFromAnchor / (double) base.meter - 1e-9);
    Timeline next = base;
    next.rev = base.rev + 1;
    next.bpm = milliBpm;
    next.meter = (uint8_t) beats;
    next.anchorBar = (int32_t) (base.anchorBar + bars);
    next.anchorBeat = base.anchorBeat + (int64_t) base.meter * bars;
    // The new anchor is counted at the old tempo and meter, which hold until then. With an anchor
    // at 0, 120 BPM, four beats and a target of 5 seconds, 2.5 bars become 3: the anchor moves by
    // 12 beats to 6 seconds.
    next.anchorUs = base.anchorUs + (int64_t) std::llround ((double) base.meter * (double) bars * 6e10 / (double) base.bpm);
    return next;
}

// Accepts a timeline as the current one if its fields are in range and its revision is higher;
// call it with timelineLock held. Repeated or older announcements therefore change nothing.
bool RoomTransport::offerTimeline (const Timeline& t)
{
    // Anchors from a member or the service: far enough inside int64 that the beat and clock
    // arithmetic on them (differences, a lead time added, bars times beats) cannot overflow.
    constexpr int64_t anchorLimit = int64_t (1) << 62;
    const auto inside = [] (int64_t v)
    { return v > -anchorLimit && v < anchorLimit; };
    if (! inside (t.anchorUs) || ! inside (t.anchorBeat) || t.anchorBar < -(1 << 30) || t.anchorBar > (1 << 30))
        return false;
    if (! timelineFieldsValid (t.rev, t.bpm, t.meter, t.jamBars) || t.rev <= currentTimeline.rev)
        return false;
    // The replaced timeline is kept because the new one may start in the future; tempoAt plays the
    // old one until that moment.
    previousTimeline = currentTimeline;
    currentTimeline = t;
    return true;
}

// Converts a time on a member's clock to ours, with an error bound and the age of the estimate;
// both pointers must be valid. Our own id needs no conversion and a fixed clock is used before a
// measured one. The callers hold timelineLock, and the locks taken here come after it.
std::optional<int64_t> RoomTransport::toLocal (const std::string& id, int64_t time, double* error, double* age)
{
    if (id.empty())
        return std::nullopt;
    if (id == config.selfId)
    {
        *error = 0.0;
        *age = 0.0;
        return time;
    }
    if (const auto fixed = fixedClocks.find (id); fixed != fixedClocks.end())
    {
        *error = fixed->second.errorUs;
        *age = 0.0;
        return time - fixed->second.offsetUs;
    }
    std::shared_ptr<Peer> peer;
    {
        std::lock_guard<std::mutex> g (peersLock);
        const int slot = findSlot (id);
        if (slot >= 0)
            peer = slots[(size_t) slot].peer;
    }
    const int64_t now = nowMicros();
    if (peer != nullptr)
    {
        std::lock_guard<std::mutex> g (peer->peerLock);
        if (auto local = clockToLocal (peer->clock, time, now, error, age))
            return local;
    }
    // Reached when the member has gone or their clock gives no result. The clock kept at departure
    // can still convert, and with neither there is no answer.
    std::lock_guard<std::mutex> g (departedLock);
    const auto departed = departedClocks.find (id);
    if (departed == departedClocks.end())
        return std::nullopt;
    return clockToLocal (departed->second.clock, time, now, error, age);
}

// How far ahead a tempo change is placed, so that the members can hear of it before it takes
// effect. The worst half round trip and the worst clock jitter over all members count.
int64_t RoomTransport::tempoLeadMicros()
{
    std::vector<std::shared_ptr<Peer>> present;
    {
        std::lock_guard<std::mutex> g (peersLock);
        for (const auto& s : slots)
            if (s.peer != nullptr)
                present.push_back (s.peer);
    }
    double halfRtt = 0.0, jitter = 0.0;
    for (const auto& p : present)
    {
        const PeerStats s = statsOf (*p);
        halfRtt = std::max ({ halfRtt, s.rttMs / 2.0, s.rttSpikeMs / 2.0 });
        jitter = std::max (jitter, s.clockJitterMs);
    }
    const double lead = (3.0 * halfRtt + 4.0 * jitter) * 1000.0;
    // At least 0.6 and at most 60 seconds. Half a round trip of 200 ms and a jitter of 50 ms give
    // 3 * 200 + 4 * 50 = 800 ms; a result that is not finite falls back to the minimum.
    return std::isfinite (lead) && lead > 600000.0 ? (int64_t) std::min (lead, 60.0e6) : 600000;
}

void RoomTransport::applyTimeline (const Timeline& t)
{
    std::lock_guard<std::mutex> g (timelineLock);
    offerTimeline (t);
}

// Names the member whose timeline counts. When it is us, the current timeline is rewritten in our
// own clock, since the old host's clock may soon be beyond reach; tempo, beats and bars stay the
// same.
void RoomTransport::setHost (const std::string& id)
{
    std::string line;
    {
        std::lock_guard<std::mutex> g (timelineLock);
        if (id == hostId)
            return;
        hostId = id;
        if (id.empty() || id != config.selfId)
            return;
        // Nothing to convert: there is no timeline yet, or it is in our clock already. The
        // announcements are started in either case.
        if (currentTimeline.rev == 0 || currentTimeline.clockOf == config.selfId)
        {
            timelineAnnounce = 3;
            return;
        }
        double error = 0.0, age = 0.0;
        const auto local = toLocal (currentTimeline.clockOf, currentTimeline.anchorUs, &error, &age);
        if (! local)
            line = "room tempo: no clock for the old host, the timeline is kept as it was";
        else
        {
            Timeline t = currentTimeline;
            t.anchorUs = *local;
            t.clockOf = config.selfId;
            t.clockOfHash = 0;
            // The higher revision makes the other members accept the rewritten timeline in place
            // of the one they hold.
            t.rev = currentTimeline.rev + 1;
            if (offerTimeline (t))
            {
                timelineAnnounce = 3;
                queueTimelineNotice (t);
                line = "room tempo: now written in our own clock (host handover)";
            }
        }
    }
    logLine (line);
    wakeCv.notify_all();
}

// Changes the tempo or starts the first timeline; only the host may do so. True means that the
// room has this tempo or will have it, false that we are not the host, the tempo is not finite, an
// earlier change is still to come or the old clock cannot be converted.
bool RoomTransport::setTempo (int beats, double bpm)
{
    if (! std::isfinite (bpm))
        return false;
    Timeline next;
    {
        std::lock_guard<std::mutex> g (timelineLock);
        if (hostId.empty() || hostId != config.selfId)
            return false;
        const int64_t now = nowMicros();
        // Thousandths of a beat per minute, limited to 40 to 208 BPM: 120.5 becomes 120500 and 30
        // becomes 40000. Meters are limited to 1 to 7.
        const auto milliBpm = (int32_t) std::lround (std::clamp (bpm * 1000.0, 40000.0, 208000.0));
        const int meter = std::clamp (beats, 1, 7);
        // The first timeline starts now with revision 1; there is no running beat to fit it to.
        if (currentTimeline.rev == 0)
        {
            next.rev = 1;
            next.bpm = milliBpm;
            next.meter = (uint8_t) meter;
            next.anchorUs = now;
            next.clockOf = config.selfId;
        }
        else
        {
            if (currentTimeline.bpm == milliBpm && currentTimeline.meter == meter)
                return true;
            // A change still ahead blocks the next one: its anchor is the base to count from, and
            // the count assumes that its tempo is running already.
            if (currentTimeline.anchorUs > now && currentTimeline.clockOf == config.selfId)
                return false;
            Timeline base = currentTimeline;
            // The timeline is still in another member's clock. It is converted in a copy, so a
            // failure leaves the current one as it was. The copy takes one revision and
            // scheduleTempoChange another, which makes the result two higher.
            if (base.clockOf != config.selfId)
            {
                double error = 0.0, age = 0.0;
                const auto local = toLocal (base.clockOf, base.anchorUs, &error, &age);
                if (! local)
                    return false;
                base.anchorUs = *local;
                base.clockOf = config.selfId;
                base.clockOfHash = 0;
                base.rev = currentTimeline.rev + 1;
                if (base.anchorUs > now)
                    return false;
            }
            next = scheduleTempoChange (base, now, tempoLeadMicros(), milliBpm, meter);
        }
        if (! offerTimeline (next))
            return false;
        timelineAnnounce = 3;
        queueTimelineNotice (next);
    }
    logLine ("room tempo: " + std::to_string (next.bpm / 1000) + "." + std::to_string ((next.bpm % 1000) / 100) + " BPM, "
             + std::to_string (next.meter) + " beats, rev " + std::to_string (next.rev));
    wakeCv.notify_all();
    return true;
}

// Describes the tempo at a moment on our clock. Revision 0 gives an empty view. Without a usable
// clock the tempo and meter are still returned but the view is not valid, as the beat's position
// is unknown.
TempoView RoomTransport::tempoAt (int64_t now)
{
    TempoView v;
    std::lock_guard<std::mutex> g (timelineLock);
    const Timeline& current = currentTimeline;
    if (current.rev == 0)
        return v;
    v.rev = current.rev;
    v.clockOf = current.clockOf;
    double e1 = 0.0, e2 = 0.0;
    const auto anchor = toLocal (current.clockOf, current.anchorUs, &e1, &e2);
    if (! anchor)
    {
        v.clockState = 1;
        v.bpm = current.bpm / 1000.0;
        v.meter = current.meter;
        v.jamBars = current.jamBars;
        return v;
    }
    const Timeline* inEffect = &current;
    int64_t anchorUs = *anchor;
    // Before the current anchor the previous timeline is still in effect, and the current one is
    // given as the next. If there is none or its clock cannot be converted, the current one is
    // used although it has yet to begin.
    if (previousTimeline.rev != 0 && now < *anchor && ! previousTimeline.clockOf.empty())
    {
        double p1 = 0.0, p2 = 0.0;
        if (const auto previous = toLocal (previousTimeline.clockOf, previousTimeline.anchorUs, &p1, &p2))
        {
            inEffect = &previousTimeline;
            anchorUs = *previous;
            // Both anchors go into the view, so the worse error and the older age apply to the
            // whole.
            e1 = std::max (e1, p1);
            e2 = std::max (e2, p2);
            v.hasNext = true;
        }
    }
    v.valid = true;
    v.bpm = inEffect->bpm / 1000.0;
    v.meter = inEffect->meter;
    v.jamBars = inEffect->jamBars;
    v.anchorBeat = inEffect->anchorBeat;
    v.anchorUs = anchorUs;
    // The clock state goes by error and age: 2 up to 5 ms and 10 seconds, 3 up to 10 ms and 30
    // seconds, 4 beyond that. An error of 7 ms with a fresh clock gives 3.
    v.errorUs = e1;
    // NaN bounds count as poor: the comparisons are written so that they catch it.
    if (! (e1 <= 10000.0) || ! (e2 <= 30.0e6))
        v.clockState = 4;
    else if (e1 > 5000.0 || e2 > 10.0e6)
        v.clockState = 3;
    else
        v.clockState = 2;
    if (v.hasNext)
    {
        v.nextBpm = current.bpm / 1000.0;
        v.nextMeter = current.meter;
        v.nextAnchorBeat = current.anchorBeat;
        v.nextAnchorUs = *anchor;
        v.nextAnchorBar = (int64_t) (uint32_t) current.anchorBar;
    }
    return v;
}

Timeline RoomTransport::timeline()
{
    std::lock_guard<std::mutex> g (timelineLock);
    return currentTimeline;
}

int32_t RoomTransport::timelineAnnounceNow()
{
    std::lock_guard<std::mutex> g (timelineLock);
    return timelineAnnounce;
}

// toLocal asks this table before the measured clocks, so an entry here decides for that id.
void RoomTransport::setClockForTesting (const std::string& id, int64_t offsetUs, double errorUs)
{
    std::lock_guard<std::mutex> g (timelineLock);
    fixedClocks[id] = { offsetUs, errorUs };
}

// Sends the timeline while we are the host, on the statistics thread. The result says whether an
// announcement was attempted, not whether it got through.
bool RoomTransport::announceTimeline (int64_t now)
{
    Timeline t;
    {
        std::lock_guard<std::mutex> g (timelineLock);
        if (hostId.empty() || hostId != config.selfId || currentTimeline.rev == 0)
            return false;
        // After a change or a new member the count is 3 and the next three rounds each send one,
        // in case some get lost. After that one goes out per second.
        if (timelineAnnounce > 0)
            --timelineAnnounce;
        else if (now < nextAnnounceUs)
            return false;
        nextAnnounceUs = now + 1000000;
        t = currentTimeline;
    }
    uint8_t bytes[timelineBytes];
    const int n = buildTimeline (bytes, t);
    // Sent as kind 16 with index 0, as audio is, while probes and reports go as kind 17 to a
    // single member's index.
    sealAndSend (16, 0, bytes, n);
    return true;
}

// Takes a timeline from the host; one from any other member is ignored. The datagram names the
// clock's owner by hash, and the id has to be found among us, the present and the departed
// members, as toLocal works with ids.
void RoomTransport::timelineFromMember (const std::string& from, Timeline t)
{
    {
        std::lock_guard<std::mutex> g (timelineLock);
        if (from.empty() || from != hostId)
            return;
        if (fnv1a32 (config.selfId) == t.clockOfHash)
            t.clockOf = config.selfId;
        else
        {
            {
                std::lock_guard<std::mutex> p (peersLock);
                for (const auto& s : slots)
                    if (s.peer != nullptr && fnv1a32 (s.peer->id) == t.clockOfHash)
                    {
                        t.clockOf = s.peer->id;
                        break;
                    }
            }
            // A member who left within the last minute may still own the clock, for instance just
            // after the host has changed.
            if (t.clockOf.empty())
            {
                std::lock_guard<std::mutex> d (departedLock);
                for (const auto& entry : departedClocks)
                    if (fnv1a32 (entry.first) == t.clockOfHash)
                    {
                        t.clockOf = entry.first;
                        break;
                    }
            }
            // Without a known owner the anchor could not be converted. The host repeats the
            // timeline, so it can be taken up later, when that member is known.
            if (t.clockOf.empty())
                return;
        }
        // Repeated announcements end here, which is why the listener hears of each revision once.
        if (! offerTimeline (t))
            return;
    }
    if (listener != nullptr)
    {
        std::lock_guard<std::mutex> g (listenerLock);
        listener->onTimeline (t, false);
    }
}

// Called with timelineLock held. Our own changes are queued instead of passed on directly, so the
// listener is called later from the statistics thread, without timelineLock, and may itself call
// the tempo methods. When the queue is full the oldest notice goes.
void RoomTransport::queueTimelineNotice (const Timeline& t)
{
    // Kept short: without a statistics thread (a failed start) nothing takes them.
    if (timelineNotices.size() >= 64)
        timelineNotices.erase (timelineNotices.begin());
    timelineNotices.push_back (t);
}

void RoomTransport::deliverTimelineNotices()
{
    std::vector<Timeline> notices;
    {
        std::lock_guard<std::mutex> g (timelineLock);
        // Swapping empties the queue in one step under the lock; without a listener the notices
        // are dropped here.
        notices.swap (timelineNotices);
    }
    if (notices.empty() || listener == nullptr)
        return;
    std::lock_guard<std::mutex> g (listenerLock);
    for (const Timeline& t : notices)
        listener->onTimeline (t, true);
}
} // namespace tamzo::orvixlink
