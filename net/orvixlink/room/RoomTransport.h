#pragma once

// RoomTransport is one room's audio link. The host's audio thread pushes the
// local mix into a send ring and pulls one stereo block per member slot 0..15;
// the I/O thread codes, seals and sends the mix through the relay; the
// statistics thread asks for relay credentials and media keys, probes and
// reports, and tracks each member's link state; the relay client's thread
// opens what arrives and feeds each member's jitter buffer, decoding its Opus
// frames there ahead of the audio thread's pull; room signalling
// (the service socket's channel, or the transport's own SignallingClient)
// keeps the member table, the media keys, the relay credentials and the
// room's bitrate.
//
// Threads: push and pull on the audio thread, lock-free and without
// allocation; the other operations on the host's control threads. Lock order:
// peersLock and relayLock are taken alone (a member's peerLock before
// departedLock); the listener is called under listenerLock only, with no other
// lock of the transport held.

#include "net/orvixlink/core/Json.h"
#include "net/orvixlink/room/AudioSender.h"
#include "net/orvixlink/room/ClockEstimator.h"
#include "net/orvixlink/room/JitterBuffer.h"
#include "net/orvixlink/room/MediaKeys.h"
#include "net/orvixlink/room/PeerStats.h"
#include "net/orvixlink/room/RelayClient.h"
#include "net/orvixlink/signalling/Config.h"
#include "net/orvixlink/signalling/SignallingClient.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tamzo::orvixlink
{
class SendTap
{
public:
    virtual ~SendTap() = default;
    /** Queues interleaved stereo frames; returns how many were accepted. */
    virtual int32_t push (const float* interleaved, int frames) = 0;
    virtual int32_t push (const float* left, const float* right, int frames) = 0;
};

class Transport
{
public:
    virtual ~Transport() = default;
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual SendTap* sendTap() = 0;
    /** One block of member's audio as interleaved stereo; 1 while that member is playing. */
    virtual int32_t pull (int member, float* out, int frames) = 0;
    virtual void setHostRate (double rate) = 0;
    virtual std::pair<int32_t, double> pullLoad (int seconds) = 0;
    virtual std::vector<PeerInfo> peers() = 0;
    virtual PeerStats peerStats (const std::string& id) = 0;
    virtual PeerStats peerStats (int member) = 0;
    virtual std::string selfId() const = 0;
    virtual std::string owner() = 0;
    virtual void setCodec (const CodecSettings& settings) = 0;
    virtual void setMuted (const std::string& id, bool muted) = 0;
    virtual void setQuality (int kbps) = 0;
    virtual void setPeerQuality (const std::string& id, int kbps) = 0;
    virtual void setBufferSamples (int samples) = 0;
    virtual void setLatencies (double reportedMs, double localMs) = 0;
    // The room's tempo timeline.
    /** A timeline from the service: taken when it passes the checks and is newer. */
    virtual void applyTimeline (const Timeline& timeline) = 0;
    /** The member the service names as the timeline's host. */
    virtual void setHost (const std::string& id) = 0;
    /** This member, as host, changes tempo and meter on a coming bar line. */
    virtual bool setTempo (int beats, double bpm) = 0;
    virtual TempoView tempoAt (int64_t nowUs) = 0;
    virtual Timeline timeline() = 0;
};

/** The minimum playout delay of a member in ms: the relay's target for its index, else the
    room-wide one (2..150 ms), else the default samples at 48 kHz; never below 2 ms. */
float memberBufferMs (const relay::Policy& policy, int32_t relayIndex, int32_t defaultSamples);

/** The timeline that changes base to tempo milliBpm and meter beats on the first bar line of
    base's tempo that lies at least leadUs after now (base is written in our own clock). */
Timeline scheduleTempoChange (const Timeline& base, int64_t now, int64_t leadUs, int32_t milliBpm, int beats);

/** The room transport's "send:" line for settings S with the limit reason (0: not limited). */
std::string sendPolicyLine (const CodecSettings& settings, int32_t limitReason, int32_t limitReceiver);

class alignas (64) RoomTransport final : public Transport, public SendTap
{
public:
    static constexpr int maxMembers = 16;
    static constexpr int64_t statsRoundMicros = 150000;

    RoomTransport (const Config& config, TransportListener* listener);
    ~RoomTransport() override;
    RoomTransport (const RoomTransport&) = delete;
    RoomTransport& operator= (const RoomTransport&) = delete;

    bool start() override;
    void stop() override;
    SendTap* sendTap() override { return this; }
    int32_t pull (int member, float* out, int frames) override;
    void setHostRate (double rate) override;
    std::pair<int32_t, double> pullLoad (int seconds) override;
    std::vector<PeerInfo> peers() override;
    PeerStats peerStats (const std::string& id) override;
    PeerStats peerStats (int member) override;
    std::string selfId() const override { return config.selfId; }
    std::string owner() override;
    void setCodec (const CodecSettings& settings) override;
    void setMuted (const std::string& id, bool muted) override;
    void setQuality (int kbps) override;
    void setPeerQuality (const std::string& id, int kbps) override;
    void setBufferSamples (int samples) override;
    void setLatencies (double reportedMs, double localMs) override;
    void applyTimeline (const Timeline& timeline) override;
    void setHost (const std::string& id) override;
    bool setTempo (int beats, double bpm) override;
    TempoView tempoAt (int64_t nowUs) override;
    Timeline timeline() override;

    int32_t push (const float* interleaved, int frames) override;
    int32_t push (const float* left, const float* right, int frames) override;

    /** The one entry of incoming room signalling (an object; anything else is ignored). */
    void handleRoomMessage (const json::Value& message);
    /** Decides the codec settings in use from the requested ones, the room's and the relay's. */
    void applySendPolicy();

    // Views for tests and tools.
    uint32_t ringCapacityNow() const { return ringCapacity; }
    int32_t defaultBufferSamplesNow() const { return defaultBufferSamples.load(); }
    CodecSettings codecInUse();
    int32_t frameSamplesNow() const { return frameSamples.load(); }
    int32_t currentEpochNow() const { return currentEpoch.load(); }
    uint64_t sentPacketsNow() const { return sentPackets.load(); }
    /** The loss (percent) the Opus encoder was last told to expect, as its codec holds it. */
    int32_t encoderExpectedLossNow() const { return encoderExpectedLoss.load(); }
    bool isRunning() const { return running.load(); }
    /** renewAt − now in µs (steady clock); the value of renewAt when it is 0. */
    int64_t relayRenewInMicros();
    int64_t credentialsExpiryNow();
    /** The next thread start (I/O, statistics or signalling, counted from 1) throws as a failed
        thread creation would. */
    void failThreadStartForTesting (int which) { failThreadStart = which; }
    /** Calls the relay's callbacks as its thread would. */
    void relayMediaForTesting (uint8_t kind, uint8_t b, uint8_t c, const uint8_t* payload, size_t length) { onRelayMedia (kind, b, c, payload, length); }
    void relayMembersForTesting (const std::vector<std::pair<uint8_t, uint32_t>>& list) { onRelayMembers (list); }
    void relayPolicyForTesting (const relay::Policy& p) { onRelayPolicy (p); }
    /** Announcements of the timeline still due in consecutive rounds. */
    int32_t timelineAnnounceNow();
    /** Runs one announcement step at time now, as the statistics thread does; true when a '4'
        message went out. */
    bool announceTimelineForTesting (int64_t now) { return announceTimeline (now); }
    /** Gives the clock of member id a fixed offset (its clock minus ours, µs) and error bound,
        as if its probes had been answered. */
    void setClockForTesting (const std::string& id, int64_t offsetUs, double errorUs);
    /** Handles a timeline announcement from member from as the media callback does. */
    void timelineFromMemberForTesting (const std::string& from, const Timeline& t) { timelineFromMember (from, t); }
    /** Seals a media message under this transport's own source, as its I/O thread does. */
    std::vector<uint8_t> sealForTesting (const uint8_t* message, int length);
    /** Holds every member's decoding ahead off (or lets it go on), as a late receive thread
        would; frames the pulls of member id took decoded ahead. */
    void holdDecodingAheadForTesting (bool held);
    uint64_t framesTakenDecodedNow (const std::string& id);

private:
    struct Peer;
    struct MemberSlot
    {
        std::atomic<JitterBuffer*> live { nullptr };
        std::atomic<int32_t> readers { 0 };
        std::shared_ptr<Peer> peer; // peersLock
    };
    struct Departed
    {
        ClockEstimator clock;
        int64_t leftUs = 0;
    };

    // Threads.
    void ioLoop();
    void statsLoop();
    void signallingBringUp();
    std::thread startThread (int which, void (RoomTransport::*body)());
    void requestRelayCredentials();
    void requestRoomKey (int64_t now);
    void nudgeRelay();
    void statsForMember (int slot, const std::shared_ptr<Peer>& peer, int64_t now, bool relayJoined, bool logDue);

    // The tempo timeline (RoomTimeline.cpp).
    bool offerTimeline (const Timeline& t); // timelineLock held
    std::optional<int64_t> toLocal (const std::string& id, int64_t time, double* error, double* age);
    int64_t tempoLeadMicros();
    bool announceTimeline (int64_t now);
    void timelineFromMember (const std::string& from, Timeline t);
    /** Hands the timeline changes of control calls to the listener (statistics thread). */
    void deliverTimelineNotices();
    void queueTimelineNotice (const Timeline& t); // timelineLock held

    // Members and signalling.
    /** Removes expected from its slot; nothing when the slot holds another member by then (a
        second caller removed it, and a new member may already sit there). */
    void removeMember (int slot, const std::shared_ptr<Peer>& expected, bool notify);
    int findSlot (const std::string& id) const;
    void onSignallingState (TransportListener::Signalling state, const std::string& detail);
    void sendSignalling (const json::Value& message);
    void mediaKeyStep (const json::Value& message, bool forced);
    void roomListStep (const json::Value& message);
    void memberJoined (const std::string& id, const std::string& instance);
    void memberNotListed (const std::string& id);
    void settingsStep (const json::Value& message);
    void relayMessageStep (const std::string& type, const json::Value& message);
    void applicationMessageStep (const json::Value& message);
    void sendApplicationMessage (const std::string& to, json::Value message);
    void applyMemberBuffer (Peer& peer);
    void logLine (const std::string& line);
    PeerStats statsOf (const Peer& peer);

    // Relay callbacks (the relay client's thread).
    void onRelayMedia (uint8_t kind, uint8_t b, uint8_t c, const uint8_t* payload, size_t length);
    void onRelayMembers (const std::vector<std::pair<uint8_t, uint32_t>>& list);
    void onRelayPolicy (const relay::Policy& p);
    void onRelayRefusal (uint8_t reason);
    void onRelayJoined (bool joined);
    std::vector<RelaySourceReport> onSourceReports();
    bool sealAndSend (uint8_t kind, uint8_t index, const uint8_t* message, int length);

    Config config;
    TransportListener* listener;
    uint32_t ringCapacity = 4096;
    std::vector<float> ring;
    alignas (64) std::atomic<uint32_t> ringWrite { 0 };
    alignas (64) std::atomic<uint32_t> ringRead { 0 };
    alignas (64) CodecSettings requestedCodec; // peersLock
    CodecSettings codec; // peersLock
    bool relayLimited = false, codecChanged = false; // peersLock
    int32_t limitReason = 0, limitReceiver = 255; // peersLock
    relay::Policy policy; // peersLock
    std::unique_ptr<AudioSender> encoder;
    std::atomic<double> hostRate { 48000.0 };
    std::atomic<int32_t> defaultBufferSamples { 2400 };
    std::atomic<double> reportedLatencyMs { -1.0 }, localLatencyMs { -1.0 };
    std::string instanceId;
    uint32_t selfHash = 0;
    std::atomic<int32_t> frameSamples { 120 };
    std::atomic<bool> running { false };
    std::atomic<bool> sendEnabled { false };
    std::atomic<uint64_t> sentPackets { 0 }, skippedPackets { 0 };
    std::atomic<int32_t> encoderExpectedLoss { 0 };
    int wakeRead = -1, wakeWrite = -1;
    std::unique_ptr<RelayClient> relay;
    MediaKeys mediaKeys;
    std::atomic<int32_t> currentEpoch { -1 }, unknownEpoch { -1 };
    std::atomic<int64_t> lastKeyRequest { 0 };
    std::atomic<uint64_t> unknownFrames { 0 };
    std::atomic<bool> unknownSeen { false };
    mutable std::mutex peersLock;
    std::mutex listenerLock;
    std::mutex wakeLock;
    std::condition_variable wakeCv;
    std::array<MemberSlot, maxMembers> slots;
    std::vector<std::pair<uint8_t, uint32_t>> roster; // peersLock
    std::unique_ptr<SignallingClient> signalling; // peersLock
    std::string ownerId; // peersLock
    int32_t roomKbps = 0, myKbps = 0; // peersLock
    std::map<std::string, int64_t> leaving; // peersLock
    std::mutex relayLock;
    std::string challenge; // relayLock
    int64_t renewAt = 0, lastRelayRequest = 0; // relayLock
    int64_t credsExpiry = 0; // relayLock
    std::mutex departedLock;
    std::map<std::string, Departed> departedClocks; // departedLock
    std::mutex timelineLock;
    Timeline currentTimeline, previousTimeline; // timelineLock
    std::string hostId; // timelineLock
    int32_t timelineAnnounce = 0; // timelineLock
    int64_t nextAnnounceUs = 0; // timelineLock
    /** Changes made by control calls, for the statistics thread to tell the listener about:
        a control caller may hold a lock that a listener call of another thread waits for. */
    std::vector<Timeline> timelineNotices; // timelineLock
    struct FixedClock
    {
        int64_t offsetUs = 0;
        double errorUs = 0.0;
    };
    std::map<std::string, FixedClock> fixedClocks; // timelineLock (tests only)
    std::thread ioThread, statsThread, signallingThread;
    std::atomic<int> failThreadStart { 0 };
};
} // namespace tamzo::orvixlink
