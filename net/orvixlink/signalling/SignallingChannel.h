#pragma once

// The room signalling channel a room transport talks through, and the
// signalling states it reports to its listener. The service socket's room
// channel (ServiceSocket::channel) is the one implementation here; a room
// without one opens its own SignallingClient.
//
// Threads: the receivers are set and emptied by the transport's threads and
// called by the channel's owner (the service socket's reader thread, or the
// thread that replays); the channel's own lock keeps the two apart, so
// emptying a receiver waits for a delivery in progress.

#include "net/orvixlink/signalling/Timeline.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace tamzo::orvixlink
{
/** A member of the room as a transport reports it: its id, its instance (the
    service's "s"), its slot 0..15 and whether it owns the room. */
struct PeerInfo
{
    std::string id;
    std::string instance;
    int32_t index = -1;
    bool owner = false;
};

/** The state of the link to one member. */
enum class LinkState : int32_t
{
    Connecting = 0,
    Connected = 1,
    Degraded = 2,
    Failed = 3,
    Closed = 4
};

class TransportListener
{
public:
    /** The state of a transport's room signalling. */
    enum class Signalling : int32_t
    {
        Connecting = 0,
        Connected = 1,
        Reconnecting = 2,
        Refused = 3
    };

    virtual ~TransportListener() = default;
    virtual void onSignalling (Signalling state, const std::string& detail) = 0;
    virtual void onPeerJoined (const PeerInfo&) {}
    virtual void onPeerLeft (const std::string& /*id*/, int /*slot*/) {}
    virtual void onLinkState (const std::string& /*id*/, int /*slot*/, LinkState) {}
    virtual void onPeerName (const std::string& /*id*/, const std::string& /*name*/) {}
    virtual void onSettings (const std::string& /*owner*/, int /*roomKbps*/, int /*ownKbps*/) {}
    /** The room's timeline changed: announce true for a change made by this member (the
        handle tells the service), false for one heard from the host over the media. */
    virtual void onTimeline (const Timeline& /*timeline*/, bool /*announce*/) {}
};

class SignallingChannel
{
public:
    using MessageReceiver = std::function<void (const std::string& text)>;
    using StateReceiver = std::function<void (int state, const std::string& detail)>;

    virtual ~SignallingChannel() = default;

    /** Queues one room signalling text; false when it cannot go out now. */
    virtual bool send (const std::string& text) = 0;
    virtual bool isOpen() { return false; }
    /** Gives the receiver what the channel kept while nobody listened. */
    virtual void replay() {}

    void setOnMessage (MessageReceiver receiver);
    void setOnState (StateReceiver receiver);

    /** Calls the message receiver (under the channel's lock); false when none is set. */
    bool deliverMessage (const std::string& text);
    /** Calls the state receiver (under the channel's lock) when one is set. */
    void deliverState (TransportListener::Signalling state, const std::string& detail);
    bool hasMessageReceiver();

private:
    std::recursive_mutex receiverLock;
    MessageReceiver onMessage;
    StateReceiver onState;
};
} // namespace tamzo::orvixlink
