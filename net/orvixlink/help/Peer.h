#pragma once

// One WebRTC peer connection of a remote-help session. The customer's side offers
// and makes the channels "video" and "input"; the helper's side answers and accepts
// them. The peer turns the service's server list into relay methods and tries them one
// at a time (a method that gathers no relayed candidate gives way to the next one), hands
// the session its complete local description, and reports both channels open, a silent
// connection and its return, one loss at most, every binary message and every diagnostic
// line ("peer: ", and the stack's own lines through the transport log filter).
//
// Threads: the stack delivers every callback on its own threads; each goes through the
// peer's gate, so none runs once teardown has begun and teardown waits for those in
// flight (a destructor called from inside one of them waits for the others only).
// Retries run on threads of their own. Public calls may come from any thread.

#include "net/orvixlink/help/IceServers.h"
#include "net/orvixlink/help/Link.h"
#include "net/orvixlink/rtc/Rtc.h"
#include "net/orvixlink/turn/UdpFailures.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamzo::orvixlink::help
{
class Peer : public Link
{
public:
    using Callbacks = Link::Callbacks;

    enum class Role
    {
        answerer,
        offerer
    };

    /** Loopback: host candidates on 127.0.0.1 only, and remote ones elsewhere dropped, so
        that nothing leaves the machine (tests). */
    enum class Interfaces
    {
        all,
        loopback
    };

    /** Shared by the peer and every wrapped callback. */
    struct Gate
    {
        std::mutex lock;
        std::condition_variable idle;
        int running = 0;
        bool closed = false;
    };

    /** portBegin 0: ports 1024 to 65535. localOnly: host candidates, no servers. */
    Peer (Role role, std::vector<IceServer> servers, Callbacks callbacks, uint16_t portBegin = 0,
          uint16_t portEnd = 0, bool localOnly = false, Interfaces interfaces = Interfaces::all);
    ~Peer() override;

    Peer (const Peer&) = delete;
    Peer& operator= (const Peer&) = delete;

    /** The other side's description: an answer on the offerer, an offer on the answerer
        (which then answers, starting its gathering). */
    void setRemote (const std::string& sdp) override;

    /** True when the message was accepted (sent or queued); false without an open
        channel or when the stack refused it. Never throws. */
    bool sendVideo (const std::vector<uint8_t>& message) override;
    bool sendInput (const std::vector<uint8_t>& message) override;
    /** Bytes queued but not yet sent on "video"; 0 without the channel. */
    size_t videoBuffered() const override;
    bool channelsOpen() const override { return videoOpen && inputOpen; }

    /** Closes the connection and leaves the peer; the state callbacks report the loss. */
    void dropConnection() override;

    /** "ice ..., gathering ..., connection ..., channels open n of 2, relay method i of M". */
    std::string statusText() const override;
    /** "relay only", "relay R, other O", or "" without a local description. */
    std::string relaySummary() const override;
    /** The operating system kept the program off the local network. */
    bool localNetworkBlocked() const override;
    /** "selected pair local <label>, remote <label>" when the connection has one. */
    void logSelectedPair();
    /** Hands "peer: " + text to onLog. */
    void log (const std::string& text) const;

    /** `body` wrapped so that it does nothing once `gate` closed, and is counted while it runs. */
    template <class Body>
    static auto guarded (const std::shared_ptr<Gate>& gate, Body body);

private:
    void build();
    void attach (const std::shared_ptr<rtc::DataChannel>& channel);
    void channelOpened (bool video);
    void reportLost (const char* reason);
    void connectionState (rtc::PeerConnection::State state);
    void retry (uint32_t generation);
    bool current (uint32_t generation) const;
    bool send (bool video, const std::vector<uint8_t>& message);

    std::shared_ptr<Gate> gate;
    Callbacks callbacks;
    const bool offerer;
    const std::vector<IceServer> servers;
    const std::vector<rtc::IceServer> methods;
    const uint16_t portBegin, portEnd;
    const bool localOnly;
    const Interfaces interfaces;
    const NetworkFailureCounts snapshot;

    std::atomic<bool> iceConnected { false };
    std::atomic<bool> videoOpen { false };
    std::atomic<bool> inputOpen { false };
    std::atomic<bool> lostReported { false };
    /** The connection went disconnected and has not come back. */
    std::atomic<bool> interrupted { false };
    std::atomic<int> openCount { 0 };
    std::atomic<uint32_t> generation { 0 };
    std::atomic<bool> closing { false };

    mutable std::mutex stateLock;
    size_t methodIndex = 0;
    std::string remoteSdp;
    std::shared_ptr<rtc::PeerConnection> connection;
    std::shared_ptr<rtc::DataChannel> video, input;

    std::mutex threadsLock;
    std::vector<std::thread> retries;
};

namespace detail
{
/** The gate whose callback this thread is running now (null outside callbacks). */
const Peer::Gate*& currentGate();
} // namespace detail

template <class Body>
auto Peer::guarded (const std::shared_ptr<Gate>& gate, Body body)
{
    return [gate, body = std::move (body)] (auto&&... args)
    {
        // A local copy: the body may destroy the peer, and with it this wrapper.
        const auto held = gate;
        {
            std::lock_guard<std::mutex> hold (held->lock);
            if (held->closed)
                return;
            ++held->running;
        }
        struct Leave
        {
            const std::shared_ptr<Gate>& gate;
            const Gate* previous;
            ~Leave()
            {
                detail::currentGate() = previous;
                {
                    std::lock_guard<std::mutex> hold (gate->lock);
                    --gate->running;
                }
                gate->idle.notify_all();
            }
        } leave { held, detail::currentGate() };
        detail::currentGate() = held.get();
        body (std::forward<decltype (args)> (args)...);
    };
}
} // namespace tamzo::orvixlink::help
