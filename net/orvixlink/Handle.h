#pragma once

// The object behind every orvixlink handle: the host's configuration, the
// device key, the room state kept from the service's messages, the account's
// devices, the event queue the host drains and the housekeeping thread. Built
// by orvixlink_create, destroyed by orvixlink_destroy; the C functions of
// orvixlink.h are its only callers outside the library's own tests.
//
// Threads: the host's (the C calls; its audio thread only reads the atomics,
// hands a new sample rate over and goes through the transport host's audio
// calls), the service socket's reader thread (the dispatcher and the room
// snapshot), the room transports' threads (the transport hooks) and the
// housekeeping thread. Lock order: the transport host's lock, then roomMutex,
// then the room transport's peer lock; eventMutex is innermost and no host
// callback is called while any lock of the handle is held.

#include "net/orvixlink/HelpHost.h"
#include "net/orvixlink/TransportHost.h"
#include "net/orvixlink/core/DeviceKey.h"
#include "net/orvixlink/core/Json.h"
#include "net/orvixlink/orvixlink.h"
#include "net/orvixlink/signalling/ServiceSocket.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamzo::orvixlink
{
/** The library's version, as orvixlink_version gives it. */
inline constexpr const char* libraryVersion = "1.0.18";
/** The service endpoint used when the configuration names none (a build setting,
    ZANTU_ORVIXLINK_SERVICE_URL). */
#ifdef ZANTU_ORVIXLINK_SERVICE_URL
inline constexpr const char* defaultServiceUrl = ZANTU_ORVIXLINK_SERVICE_URL;
#else
inline constexpr const char* defaultServiceUrl = "wss://link.orvix.invalid/ws";
#endif
/** The largest request text the library sends. */
inline constexpr size_t maxRequestBytes = 16384;
/** Events queued at most; the oldest statistics event (kind 9) goes first when full. */
inline constexpr size_t maxQueuedEvents = 2048;
/** Peer slots of the audio and peer calls. */
inline constexpr int maxPeers = 16;

/** A queued event (orvixlink_event without the text's ownership problem). */
struct Event
{
    int32_t kind = 0;
    int32_t peer = -1;
    int32_t number = 0;
    std::string text;
    std::array<unsigned char, 200> payload {};
};

/** One member of the current room, in the order of the room message. */
struct Member
{
    std::string id;
    std::string name;
    bool you = false;
    bool muted = false;
    bool maySpeak = true;
    int32_t quality = 0;
};

/** One of the account's devices as the service listed them. */
struct MirrorDevice
{
    std::string id;
    std::string name;
    bool thisDevice = false;
    bool online = false;
    bool canControl = false;
    bool controlsMe = false;
    int32_t sameNetwork = -1;
};

/** A room quality text as its number: "standard" 0, "lossless" 2, anything else (and a value
    that is no string) 1, "high". */
int32_t qualityOf (const json::Value& v);
/** The codec settings of room quality 0, 1 or 2. */
CodecSettings qualityCodec (int32_t quality);
/** A timeline object of a service message: each field range-checked as it is read; anything
    that fails gives the default timeline (rev 0). */
Timeline readTimeline (const json::Value& v);
/** The "timeline" request for timeline t with the given key. */
std::string timelineRequest (const Timeline& t, const std::string& key);
/** The link statistics record of one member's statistics, with its two grades. */
orvixlink_link_stats linkStatsOf (const PeerStats& stats);
int32_t latencyGrade (const PeerStats& stats);
int32_t clockGrade (const PeerStats& stats);

/** The housekeeping period from the configuration's field: below 1 gives 1000 ms, 1-250 gives
    250 ms, larger values are taken as given. */
int32_t housekeepingPeriod (int32_t configured);
} // namespace tamzo::orvixlink

class orvixlink
{
public:
    /** Builds and starts the handle from a full 208-byte record; failures throw. */
    explicit orvixlink (const orvixlink_config& record);
    ~orvixlink();

    orvixlink (const orvixlink&) = delete;
    orvixlink& operator= (const orvixlink&) = delete;

    /** Queues one event (dropping the oldest kind 9, or the oldest, at 2048) and calls the wake
        callback after unlocking when the queue was empty. Any thread, no lock held. Returns
        whether the queue was empty (so the wake callback was due). */
    bool pushEvent (tamzo::orvixlink::Event event);

    /** Pops the front event into out (text kept in lastEventText); false when none. */
    bool nextEvent (orvixlink_event& out);

    /** Writes one line to the host's log callback (dropped when there is none). */
    void log (const std::string& line) const;

    /** The hooks the service socket is built with; each holds only this handle. */
    tamzo::orvixlink::ServiceSocket::Hooks makeSocketHooks();
    /** Reader thread: asks the host's token callback for the next connection's token. */
    tamzo::orvixlink::ServiceToken token();
    /** Reader thread: the socket's state, as event 1 (after leaving a room when signed out). */
    void onSocketState (tamzo::orvixlink::ServiceSocket::State state, const std::string& detail);
    /** Reader thread: one service message that is not room signalling, turned into events. */
    void onMessage (const std::string& text);
    /** Clears the room state, stops the transport and queues event 4 with the reason when a
        room was set. */
    void leaveRoom (const std::string& reason);
    /** Reader thread: applies the "room" value of a service message whose text is message. */
    void roomSnapshot (const tamzo::orvixlink::json::Value& room, const std::string& message);
    /** Rebuilds silencedPeers from the transport's peers and the member flags. */
    void updateSilenced();
    /** The transport host's hooks; each holds only this handle. */
    tamzo::orvixlink::TransportHost::Hooks makeHooks();
    /** The housekeeping statistics step: one LINK_STATS event per connected member, in slot
        order, appended to out (run under the transport host's lock). */
    static void gatherLinkStats (tamzo::orvixlink::Transport* transport, std::vector<tamzo::orvixlink::Event>& out);
    /** The peer snapshot of orvixlink_peers: writes up to capacity records, returns the count. */
    int peerSnapshot (orvixlink_peer* out, int capacity);

    /** Audio thread: takes a new sample rate for the housekeeping thread; lock-free. */
    void noteAudioRate (double rate) noexcept;

    // The handle's state: read and written by the library's own code (the C functions, the
    // housekeeping thread) and inspected by its tests; every member says what guards it.
    orvixlink_config config {};
    std::string serviceUrl;
    std::shared_ptr<tamzo::orvixlink::DeviceKey> deviceKey;
    std::string userAgent;
    /** The room transports; made before the socket and stopped after it. */
    std::unique_ptr<tamzo::orvixlink::TransportHost> transports;
    /** Made in the constructor, started last and stopped first; never null while running. */
    std::unique_ptr<tamzo::orvixlink::ServiceSocket> socket;
    /** Present when the configuration asks for a help role. */
    std::unique_ptr<HelpHost> help;
    /** Tests: the room channel a new transport signals through in place of the socket's. */
    std::shared_ptr<tamzo::orvixlink::SignallingChannel> roomChannelForTesting;
    /** The shortest time between two activity messages (tests shrink it). */
    std::atomic<int64_t> activeIntervalUs { 30000000 };

    std::mutex roomMutex;
    std::string roomId; // roomMutex
    std::string roomJson; // roomMutex
    std::string timelineKey; // roomMutex
    uint32_t roomFlags = 0; // roomMutex
    std::vector<tamzo::orvixlink::Member> members; // roomMutex
    std::map<std::string, std::string> peerNames; // roomMutex
    std::atomic<uint32_t> silencedPeers { 0 };
    std::atomic<bool> selfSilenced { false };
    int64_t lastActive = 0; // housekeeping thread
    double audioRate = 48000.0; // audio thread
    std::atomic<double> pendingRate { 0.0 };

    std::mutex devicesMutex;
    std::vector<tamzo::orvixlink::MirrorDevice> mirrorDevices; // devicesMutex
    std::atomic<bool> helperAllowed { false };
    int32_t housekeepMs = 1000;

    std::mutex eventMutex;
    std::deque<tamzo::orvixlink::Event> events; // eventMutex
    std::string lastEventText; // the draining thread

    std::mutex housekeepMutex;
    std::condition_variable housekeepCv;
    bool stopping = false; // housekeepMutex
    std::thread housekeeper;

private:
    void housekeep();
    void stopHousekeeping();
};
