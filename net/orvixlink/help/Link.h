#pragma once

// help::Link is what a help session, the picture sender and the picture receiver
// need of one peer connection: the remote description, the two channels' sends,
// the "video" backlog, a drop for tests and the words the sessions log. Peer is the
// real one; tests put fakes in its place through a LinkFactory. A link is shared:
// the session holds it and hands copies to whoever sends through it, and it is
// destroyed when the last copy goes.

#include "net/orvixlink/help/IceServers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tamzo::orvixlink::help
{
class Link
{
public:
    struct Callbacks
    {
        std::function<void (const std::string& sdp)> onDescription;
        std::function<void()> onOpen;
        std::function<void (const std::string& reason)> onLost;
        /** The connection went silent (ICE disconnected) and may come back; onResumed once it
            did, onLost when it failed instead. */
        std::function<void()> onInterrupted;
        std::function<void()> onResumed;
        std::function<void (const uint8_t* data, size_t size)> onVideo;
        std::function<void (const uint8_t* data, size_t size)> onInput;
        std::function<void (const std::string& line)> onLog;
    };

    virtual ~Link() = default;

    virtual void setRemote (const std::string& sdp) = 0;
    /** True when the message was accepted (sent or queued); never throws. */
    virtual bool sendVideo (const std::vector<uint8_t>& message) = 0;
    virtual bool sendInput (const std::vector<uint8_t>& message) = 0;
    virtual size_t videoBuffered() const = 0;
    /** Both channels are open. */
    virtual bool channelsOpen() const = 0;
    virtual void dropConnection() = 0;
    virtual std::string statusText() const = 0;
    virtual std::string relaySummary() const = 0;
    virtual bool localNetworkBlocked() const = 0;
};

/** What a session asks for when it builds a link. */
struct LinkRequest
{
    bool offerer = false;
    std::vector<IceServer> servers;
    /** Host candidates only, no servers (a mirror session). */
    bool localOnly = false;
};

using LinkFactory = std::function<std::shared_ptr<Link> (const LinkRequest& wanted, Link::Callbacks callbacks)>;

/** The factory of real peers (ports 1024 to 65535, every interface). */
LinkFactory peerFactory();

/** One published link: set by its owner, copied by every user before it sends, so that a
    teardown elsewhere only drops the owner's reference. Any thread. */
class LinkSlot
{
public:
    std::shared_ptr<Link> get() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return link;
    }

    /** The earlier link, for the caller to drop outside the lock. */
    std::shared_ptr<Link> exchange (std::shared_ptr<Link> next)
    {
        const std::lock_guard<std::mutex> guard (lock);
        link.swap (next);
        return next;
    }

private:
    mutable std::mutex lock;
    std::shared_ptr<Link> link;
};
} // namespace tamzo::orvixlink::help
