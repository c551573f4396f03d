#pragma once

// TransportHost holds the handle's current room transport. It makes a
// transport from a Config through the handle's factory, keeps the settings
// that outlive one transport (buffer target, latencies, host rate), forwards
// the transport's listener calls to the handle's hooks, and carries the host's
// audio to and from the transport without a lock. roomConfig turns the
// handle's RoomJoin into the transport's Config.
//
// Threads: pull and push on the host's audio thread, lock-free (they count
// themselves in audioUsers; stop waits for them); the listener calls on the
// transport's threads; everything else on control threads under lock. No
// listener call ever runs on a thread that holds lock: the transport hands
// the timeline changes of control calls to its statistics thread.

#include "net/orvixlink/room/RoomTransport.h"
#include "net/orvixlink/signalling/Config.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tamzo::orvixlink
{
/** What the handle knows when it enters a room. */
struct RoomJoin
{
    std::string roomId;
    std::string selfId;
    std::string displayName;
    /** The handle's service address, with its "/ws" path. */
    std::string serviceUrl;
    CodecSettings codec { Opus, 192, 5.0, 1, 1 };
    std::shared_ptr<DeviceKey> deviceKey;
    std::string userAgent;
    std::function<void (const std::string& line)> log;
    std::shared_ptr<SignallingChannel> channel;
};

/** The transport configuration of a join: the service base without "/ws", the log with the
    "orvixlink: " prefix, the room settings not followed. */
Config roomConfig (const RoomJoin& join);

/** Whether two codec settings differ in any of their five fields. */
bool codecDiffers (const CodecSettings& a, const CodecSettings& b);

class TransportHost : public TransportListener
{
public:
    using Factory = std::function<std::unique_ptr<Transport> (const Config&, TransportListener*)>;

    struct Hooks
    {
        std::function<void (TransportListener::Signalling)> signalling;
        std::function<void (const PeerInfo&)> peerJoined;
        std::function<void (const std::string& id, int slot)> peerLeft;
        std::function<void (const std::string& id, int slot, LinkState)> linkState;
        std::function<void (const std::string& id, const std::string& name)> peerName;
        std::function<void (const std::string& owner, int roomKbps, int ownKbps)> settings;
        std::function<void (const Timeline&, bool announce)> timeline;
        std::function<void()> changed;
    };

    static constexpr int scratchFrames = 16384;

    TransportHost (Factory makeTransport, Hooks hooks, double rate);
    ~TransportHost() override;
    TransportHost (const TransportHost&) = delete;
    TransportHost& operator= (const TransportHost&) = delete;

    /** Stops any current transport, then makes, configures and starts a new one; false when
        the factory is missing or gives none. */
    bool start (Config& config);
    void stop();

    std::string roomId();
    void setCodec (const CodecSettings& settings);
    CodecSettings codec();
    void setBufferSamples (int samples);
    void setLatencies (double reportedMs, double localMs);
    void setHostRate (double rate);
    double hostRateNow() const { return hostRate.load(); }
    void setHost (const std::string& id);
    bool setTempo (int beats, double bpm);
    void applyTimeline (const Timeline& t);
    /** The transport's timeline; a default one without a transport. */
    Timeline timeline();
    TempoView tempoAt (int64_t nowUs);
    std::shared_ptr<std::atomic<int32_t>> peerSlot (const std::string& id);
    bool hasPeer (const std::string& id);
    /** Calls fn once under lock with the current transport (null outside a room). */
    void withTransport (const std::function<void (Transport*, bool signallingOpen)>& fn);
    std::vector<std::pair<std::string, PeerStats>> peerStats();
    /** The stored timeline (the newest given to applyTimeline since the last stop). */
    Timeline storedTimeline();

    // Audio thread.
    int32_t pull (int peer, float* out, int frames);
    int32_t pull (int peer, float* left, float* right, int frames);
    int32_t push (const float* samples, int frames);
    int32_t push (const float* left, const float* right, int frames);

    /** A pushed block was louder than 0.003 since the housekeeping last took the flag. */
    std::atomic<bool> inputHeard { false };

    // TransportListener, on the transport's threads.
    void onSignalling (Signalling state, const std::string& detail) override;
    void onPeerJoined (const PeerInfo& info) override;
    void onPeerLeft (const std::string& id, int slot) override;
    void onLinkState (const std::string& id, int slot, LinkState state) override;
    void onPeerName (const std::string& id, const std::string& name) override;
    void onSettings (const std::string& owner, int roomKbps, int ownKbps) override;
    void onTimeline (const Timeline& timeline, bool announce) override;

private:
    void notePeak (float peak) noexcept;
    void stopTransport(); // lifecycleLock held

    Factory makeTransport;
    Hooks hooks;
    /** Keeps one start or stop at a time (taken before lock, never by a listener call). */
    std::mutex lifecycleLock;
    std::mutex lock;
    std::unique_ptr<Transport> current; // lock
    std::atomic<Transport*> audioTransport { nullptr };
    std::atomic<int32_t> audioUsers { 0 };
    std::atomic<double> hostRate { 48000.0 };
    int bufferSamples = 2400; // lock
    double reportedMs = -1.0, localMs = -1.0; // lock
    std::string currentRoomId; // lock
    std::string hostId; // lock
    Timeline stored; // lock
    std::map<std::string, std::shared_ptr<std::atomic<int32_t>>> peerSlots; // lock
    std::atomic<bool> signallingOpen { false };
    CodecSettings currentCodec { Opus, 192, 2.5, 1, 1 }; // lock
    std::array<float, 2 * scratchFrames> scratch {}; // audio thread
};
} // namespace tamzo::orvixlink
