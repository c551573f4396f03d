#include "net/orvixlink/help/Peer.h"

#include "net/orvixlink/help/Diagnostics.h"
#include "net/orvixlink/help/TransportLogFilter.h"

namespace tamzo::orvixlink::help
{
namespace
{
constexpr size_t largestMessage = 262144;

// Which peer's gate the process-wide transport log belongs to: the newest peer's.
std::mutex ownerLock;
const Peer::Gate* logOwner = nullptr;

using PC = rtc::PeerConnection;
} // namespace

const Peer::Gate*& detail::currentGate()
{
    thread_local const Peer::Gate* gate = nullptr;
    return gate;
}

Peer::Peer (Role role, std::vector<IceServer> list, Callbacks given, uint16_t begin, uint16_t end, bool local,
            Interfaces which)
    : gate (std::make_shared<Gate>()),
      callbacks (std::move (given)),
      offerer (role == Role::offerer),
      servers (std::move (list)),
      methods (relayMethods (servers)),
      portBegin (begin),
      portEnd (end),
      localOnly (local),
      interfaces (which),
      snapshot (networkFailureCounts())
{
    if (callbacks.onLog)
    {
        initTransportLogging (false, guarded (gate, [sink = callbacks.onLog] (const std::string& line)
                                              { sink (line); }));
        std::lock_guard<std::mutex> hold (ownerLock);
        logOwner = gate.get();
    }
    build();
}

Peer::~Peer()
{
    closing = true;
    flushTransportLogging();
    {
        std::lock_guard<std::mutex> hold (gate->lock);
        gate->closed = true;
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> hold (threadsLock);
        threads.swap (retries);
    }
    for (auto& thread : threads)
    {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else if (thread.joinable())
            thread.join();
    }
    std::shared_ptr<PC> pc;
    {
        std::lock_guard<std::mutex> hold (stateLock);
        pc = connection;
    }
    if (pc)
        pc->close();
    {
        std::lock_guard<std::mutex> hold (ownerLock);
        if (logOwner == gate.get())
        {
            transportLogFilter().clearSink();
            logOwner = nullptr;
        }
    }
    {
        std::unique_lock<std::mutex> hold (gate->lock);
        const int own = detail::currentGate() == gate.get() ? 1 : 0;
        gate->idle.wait (hold, [&]
                         { return gate->running <= own; });
    }
    std::lock_guard<std::mutex> hold (stateLock);
    video.reset();
    input.reset();
    connection.reset();
}

bool Peer::current (uint32_t g) const
{
    return ! closing && generation.load() == g;
}

void Peer::log (const std::string& text) const
{
    {
        std::lock_guard<std::mutex> hold (gate->lock);
        if (gate->closed && detail::currentGate() != gate.get())
            return;
    }
    if (callbacks.onLog)
        callbacks.onLog ("peer: " + text);
}

void Peer::build()
{
    size_t index = 0;
    {
        std::lock_guard<std::mutex> hold (stateLock);
        index = methodIndex;
    }
    const uint32_t g = generation.load();

    rtc::Configuration config;
    config.iceTransportPolicy = rtc::TransportPolicy::All;
    if (portBegin != 0)
    {
        config.portRangeBegin = portBegin;
        config.portRangeEnd = portEnd;
    }
    config.disableAutoNegotiation = true;
    config.maxMessageSize = largestMessage;
    config.enableLoopbackOnly = interfaces == Interfaces::loopback;
    if (localOnly)
    {
        log ("local network only: host candidates, no servers");
    }
    else if (! servers.empty())
    {
        config.iceTransportPolicy = rtc::TransportPolicy::Relay;
        if (! methods.empty())
        {
            const auto& method = methods[index % methods.size()];
            config.iceServers.push_back (method);
            log ("relay method " + std::to_string (index + 1) + " of " + std::to_string (methods.size()) + ": "
                 + relayMethodText (method));
        }
    }

    auto pc = std::make_shared<PC> (config);
    std::weak_ptr<PC> weak = pc;
    auto relayed = std::make_shared<std::atomic<int>> (0);

    pc->onLocalCandidate (guarded (gate, [this, g, relayed] (rtc::Candidate candidate)
                                   {
                                       if (! current (g))
                                           return;
                                       if (candidate.type() == rtc::Candidate::Type::Relayed)
                                           ++*relayed;
                                       log ("local candidate " + candidateLabel (candidate)); }));
    pc->onIceStateChange (guarded (gate, [this, g] (PC::IceState state)
                                   {
                                       if (! current (g))
                                           return;
                                       log (std::string ("ice ") + iceStateName (state));
                                       if (state == PC::IceState::Connected || state == PC::IceState::Completed)
                                       {
                                           iceConnected = true;
                                           logSelectedPair();
                                       } }));
    pc->onSignalingStateChange (guarded (gate, [this, g] (PC::SignalingState state)
                                         {
                                             if (current (g))
                                                 log (std::string ("signalling ") + signallingStateName (state)); }));
    pc->onGatheringStateChange (guarded (gate, [this, g, index, relayed, weak] (PC::GatheringState state)
                                         {
                                             if (! current (g))
                                                 return;
                                             log (std::string ("gathering ") + gatheringStateName (state));
                                             if (state != PC::GatheringState::Complete)
                                                 return;
                                             if (! localOnly && ! servers.empty() && relayed->load() == 0
                                                 && index + 1 < methods.size())
                                             {
                                                 log ("no relayed candidate on this method, trying the next one");
                                                 retry (g);
                                                 return;
                                             }
                                             if (! callbacks.onDescription)
                                                 return;
                                             const auto live = weak.lock();
                                             if (! live)
                                                 return;
                                             const auto description = live->localDescription();
                                             if (! description)
                                                 return;
                                             const auto sdp = description->generateSdp();
                                             log ("local description complete, candidates: " + describeCandidates (sdp));
                                             callbacks.onDescription (sdp); }));
    pc->onStateChange (guarded (gate, [this, g] (PC::State state)
                                {
                                    if (! current (g))
                                        return;
                                    log (std::string ("connection ") + connectionStateName (state));
                                    connectionState (state); }));

    std::string remote;
    {
        std::lock_guard<std::mutex> hold (stateLock);
        connection = pc;
        remote = remoteSdp;
    }

    try
    {
        if (offerer)
        {
            auto v = pc->createDataChannel ("video");
            auto in = pc->createDataChannel ("input");
            {
                std::lock_guard<std::mutex> hold (stateLock);
                video = v;
                input = in;
            }
            attach (v);
            attach (in);
            pc->setLocalDescription (rtc::Description::Type::Offer);
        }
        else
        {
            pc->onDataChannel (guarded (gate, [this, g] (std::shared_ptr<rtc::DataChannel> channel)
                                        {
                                            if (! current (g) || ! channel)
                                                return;
                                            const auto label = channel->label();
                                            if (label != "video" && label != "input")
                                                return;
                                            {
                                                std::lock_guard<std::mutex> hold (stateLock);
                                                (label == "video" ? video : input) = channel;
                                            }
                                            attach (channel); }));
            if (! remote.empty())
            {
                pc->setRemoteDescription (rtc::Description (remote, rtc::Description::Type::Offer));
                pc->setLocalDescription (rtc::Description::Type::Answer);
            }
        }
    }
    catch (const std::exception&)
    {
        log ("the connection refused a description");
    }
}

void Peer::attach (const std::shared_ptr<rtc::DataChannel>& channel)
{
    const bool isVideo = channel->label() == "video";
    channel->onOpen (guarded (gate, [this, isVideo]
                              { channelOpened (isVideo); }));
    channel->onClosed (guarded (gate, [this]
                                { reportLost ("channel closed"); }));
    channel->onMessage (guarded (gate, [this, isVideo] (rtc::message_variant message)
                                 {
                                     const auto* bytes = std::get_if<rtc::binary> (&message);
                                     if (bytes == nullptr)
                                         return;
                                     const auto& handler = isVideo ? callbacks.onVideo : callbacks.onInput;
                                     if (handler)
                                         handler (reinterpret_cast<const uint8_t*> (bytes->data()), bytes->size()); }));
    if (channel->isOpen())
        channelOpened (isVideo);
}

void Peer::channelOpened (bool isVideo)
{
    log (std::string ("channel ") + (isVideo ? "video" : "input") + " open");
    auto& flag = isVideo ? videoOpen : inputOpen;
    if (flag.exchange (true))
        return;
    if (++openCount == 2 && callbacks.onOpen)
        callbacks.onOpen();
}

void Peer::connectionState (PC::State state)
{
    // Disconnected is a silence ICE may end (its consent checks go on): the session hears of
    // it and of the return, and of a loss only once the connection failed or closed.
    if (state == PC::State::Disconnected)
    {
        if (! lostReported && ! interrupted.exchange (true) && callbacks.onInterrupted)
            callbacks.onInterrupted();
    }
    else if (state == PC::State::Connected)
    {
        if (interrupted.exchange (false) && ! lostReported && callbacks.onResumed)
            callbacks.onResumed();
    }
    else if (state == PC::State::Failed)
        reportLost ("connection failed");
    else if (state == PC::State::Closed)
        reportLost ("closed");
}

void Peer::reportLost (const char* reason)
{
    if (lostReported.exchange (true))
        return;
    if (callbacks.onLost)
        callbacks.onLost (reason);
}

void Peer::retry (uint32_t g)
{
    std::lock_guard<std::mutex> hold (threadsLock);
    if (closing)
        return;
    retries.emplace_back (
        [this, g]
        {
            std::shared_ptr<PC> pc;
            std::shared_ptr<rtc::DataChannel> v, in;
            {
                std::lock_guard<std::mutex> hold (stateLock);
                if (closing || generation.load() != g)
                    return;
                ++generation;
                ++methodIndex;
                pc = std::move (connection);
                v = std::move (video);
                in = std::move (input);
            }
            // The old channels go quietly: their closing is not a loss of the session.
            for (const auto& channel : { v, in })
                if (channel)
                {
                    channel->resetCallbacks();
                    channel->close();
                }
            if (pc)
            {
                pc->resetCallbacks();
                pc->close();
            }
            videoOpen = false;
            inputOpen = false;
            openCount = 0;
            if (! closing)
                build();
        });
}

void Peer::setRemote (const std::string& sdp)
{
    log (std::string ("remote ") + (offerer ? "answer" : "offer") + " received, candidates: " + describeCandidates (sdp));
    std::shared_ptr<PC> pc;
    {
        std::lock_guard<std::mutex> hold (stateLock);
        remoteSdp = sdp;
        pc = connection;
    }
    if (! pc)
        return;
    try
    {
        pc->setRemoteDescription (rtc::Description (sdp, offerer ? rtc::Description::Type::Answer
                                                                 : rtc::Description::Type::Offer));
        if (! offerer)
            pc->setLocalDescription (rtc::Description::Type::Answer);
    }
    catch (const std::exception&)
    {
        log ("the connection refused the remote description");
    }
}

bool Peer::send (bool isVideo, const std::vector<uint8_t>& message)
{
    std::shared_ptr<rtc::DataChannel> channel;
    {
        std::lock_guard<std::mutex> hold (stateLock);
        channel = isVideo ? video : input;
    }
    if (! channel || ! channel->isOpen())
        return false;
    try
    {
        return channel->send (reinterpret_cast<const std::byte*> (message.data()), message.size());
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool Peer::sendVideo (const std::vector<uint8_t>& message)
{
    return send (true, message);
}

bool Peer::sendInput (const std::vector<uint8_t>& message)
{
    return send (false, message);
}

size_t Peer::videoBuffered() const
{
    std::shared_ptr<rtc::DataChannel> channel;
    {
        std::lock_guard<std::mutex> hold (stateLock);
        channel = video;
    }
    return channel ? channel->bufferedAmount() : 0;
}

void Peer::dropConnection()
{
    std::shared_ptr<PC> pc;
    {
        std::lock_guard<std::mutex> hold (stateLock);
        pc = connection;
    }
    if (pc)
        pc->close();
}

std::string Peer::statusText() const
{
    std::shared_ptr<PC> pc;
    size_t index = 0;
    {
        std::lock_guard<std::mutex> hold (stateLock);
        pc = connection;
        index = methodIndex;
    }
    if (! pc)
        return "no connection";
    std::string text = std::string ("ice ") + iceStateName (pc->iceState()) + ", gathering "
                       + gatheringStateName (pc->gatheringState()) + ", connection "
                       + connectionStateName (pc->state()) + ", channels open " + std::to_string (openCount.load())
                       + " of 2";
    if (localOnly)
        return text + ", local network only";
    return text + ", relay method " + std::to_string (index + 1) + " of " + std::to_string (methods.size());
}

std::string Peer::relaySummary() const
{
    std::shared_ptr<PC> pc;
    {
        std::lock_guard<std::mutex> hold (stateLock);
        pc = connection;
    }
    if (! pc)
        return {};
    const auto description = pc->localDescription();
    return description ? relayCounts (*description) : std::string();
}

bool Peer::localNetworkBlocked() const
{
    const auto now = networkFailureCounts();
    const uint32_t receives = now.unreachableReceives - snapshot.unreachableReceives;
    const uint32_t localSends = now.unreachableLocalSends - snapshot.unreachableLocalSends;
    const bool connected = iceConnected || (videoOpen && inputOpen);
    return localSends != 0 || (! connected && receives != 0);
}

void Peer::logSelectedPair()
{
    std::shared_ptr<PC> pc;
    {
        std::lock_guard<std::mutex> hold (stateLock);
        pc = connection;
    }
    rtc::Candidate local, remote;
    if (pc && pc->getSelectedCandidatePair (&local, &remote))
        log ("selected pair local " + candidateLabel (local) + ", remote " + candidateLabel (remote));
}

LinkFactory peerFactory()
{
    return [] (const LinkRequest& wanted, Link::Callbacks callbacks) -> std::shared_ptr<Link>
    {
        return std::make_shared<Peer> (wanted.offerer ? Peer::Role::offerer : Peer::Role::answerer, wanted.servers,
                                       std::move (callbacks), 0, 0, wanted.localOnly);
    };
}
} // namespace tamzo::orvixlink::help
