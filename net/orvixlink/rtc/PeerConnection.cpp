// The peer connection: the ICE agent below, DTLS above it, SCTP (usrsctp in AF_CONN
// mode) over DTLS and DCEP channels on SCTP streams.
//
// Each connection owns one worker thread. It runs the DTLS records from the agent,
// the DTLS timer, the SCTP input and every event the SCTP stack reports; the agent's
// and the stack's own threads only queue work for it, so user callbacks never run
// inside the SCTP stack. Sending goes straight to the stack from the caller's thread;
// what the stack cannot take yet waits in the connection's queue, drained when the
// stack reports free space.

#include "net/orvixlink/rtc/Dtls.h"
#include "net/orvixlink/rtc/Logger.h"
#include "net/orvixlink/rtc/Rtc.h"
#include "net/orvixlink/rtc/ice/IceAgent.h"

#include <arpa/inet.h>
#include <openssl/rand.h>
#include <usrsctp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace ice = tamzo::orvixlink::ice;
using rtc::detail::Dtls;

namespace rtc
{
namespace
{
constexpr size_t defaultMaxMessage = 262144;
// What a description without max-message-size allows (RFC 8841).
constexpr size_t unstatedRemoteMax = 65536;
constexpr uint32_t ppidControl = 50, ppidString = 51, ppidBinary = 53, ppidStringEmpty = 56,
                   ppidBinaryEmpty = 57;
constexpr uint8_t dcepOpen = 0x03, dcepAck = 0x02;

/** Marks the callbacks a thread is running, so that a reset from inside one does
    not wait for itself. */
thread_local std::vector<const void*> gatesOnThisThread;

// Runs user callbacks from slots that other threads may set or clear at any time. It counts the
// calls in progress, which lets reset() promise that no cleared callback is still running on
// another thread once it returns.
class Gate
{
public:
    template <class Fn, class... Args>
    void call (const std::function<Fn>& slot, Args&&... args)
    {
        // The slot is copied and then called without the lock, so a callback may replace or clear
        // its own slot, or call back into the object, without deadlock. An empty slot drops the
        // event; it is not kept for a callback set later.
        std::function<Fn> copy;
        {
            std::lock_guard<std::mutex> hold (lock);
            if (! slot)
                return;
            copy = slot;
            ++running;
        }
        gatesOnThisThread.push_back (this);
        // Exceptions from user code stop here and are logged. One that escaped on the worker would
        // leave the thread's function and end the process, and the counter below would not be
        // taken down.
        try
        {
            copy (std::forward<Args> (args)...);
        }
        catch (const std::exception& error)
        {
            detail::logLine (LogLevel::Error, std::string ("callback threw: ") + error.what());
        }
        catch (...)
        {
            detail::logLine (LogLevel::Error, "callback threw");
        }
        gatesOnThisThread.pop_back();
        {
            std::lock_guard<std::mutex> hold (lock);
            --running;
        }
        idle.notify_all();
    }

    template <class Fn>
    void set (std::function<Fn>& slot, std::function<Fn> value)
    {
        // Does not wait: a call already in progress finishes with the callback it copied. Use
        // reset() where the old callback must have ended.
        std::lock_guard<std::mutex> hold (lock);
        slot = std::move (value);
    }

    /** Clears the slots through `clear` and waits for calls in progress on other threads. */
    template <class Clear>
    void reset (Clear clear)
    {
        // Calls of this gate on the current thread cannot end while it waits here, so they are
        // left out. Example: reset from inside a callback has own = 1; if another thread is in a
        // callback too, running is 2 and the wait lasts until it drops to 1.
        const int own = (int) std::count (gatesOnThisThread.begin(), gatesOnThisThread.end(), this);
        std::unique_lock<std::mutex> hold (lock);
        // Cleared under the lock before waiting: a call that comes later finds an empty slot and
        // returns, so the count can only fall to the wanted value.
        clear();
        idle.wait (hold, [&]
                   { return running <= own; });
    }

private:
    std::mutex lock;
    std::condition_variable idle;
    int running = 0;
};

// Converts by number, not by name, so both enums must keep the same members in the same order. A
// state inserted in one of them has to be inserted in the other.
PeerConnection::IceState toIceState (ice::IceState state)
{
    return (PeerConnection::IceState) (int) state;
}

// ---------------------------------------------------------------------------------
// The usrsctp stack is one per process: its addresses are connection numbers looked up here.

std::mutex registryLock;
/** Every call into the SCTP stack is made under this lock: the stack's input, timers
    and sends of several threads would otherwise meet unsynchronised inside it. The
    stack's callbacks run under it and only queue work or encrypt. */
std::mutex stackLock;
// Maps the number given to the SCTP stack as an address to its connection. The entries are weak,
// so the registry keeps no connection alive, and a callback that arrives late finds nothing
// instead of a dangling pointer.
std::map<uintptr_t, std::weak_ptr<PeerConnection::Impl>> registry;
// Counts up under registryLock and starts at 1, so an address handed to the stack is not a null
// pointer and a number is not given to a second connection.
uintptr_t nextConnectionId = 1;

int sctpOutput (void* address, void* buffer, size_t length, uint8_t, uint8_t);
int sctpReceive (struct socket*, union sctp_sockstore, void* data, size_t size, struct sctp_rcvinfo info,
                 int flags, void* ulpInfo);
int sctpSendSpace (struct socket*, uint32_t, void* ulpInfo);

// Runs with the first connection of the process; later ones pass through call_once. The stack is
// not shut down again: its settings and timer thread last as long as the process.
void initSctpOnce()
{
    static std::once_flag once;
    std::call_once (once,
                    []
                    {
                        // Without the stack's own threads: they would open raw SCTP
                        // sockets toward the network. One thread here runs its timers.
                        usrsctp_init_nothreads (0, sctpOutput, nullptr);
                        // ECN marks live in the IP header, which the stack has no access to here,
                        // as its packets travel inside DTLS records.
                        usrsctp_sysctl_set_sctp_ecn_enable (0);
                        // Whole messages of the largest size fit the receive buffer, so
                        // they are never handed over in parts.
                        usrsctp_sysctl_set_sctp_sendspace (1024 * 1024);
                        usrsctp_sysctl_set_sctp_recvspace (1024 * 1024);
                        usrsctp_sysctl_set_sctp_max_chunks_on_queue (10 * 1024);
                        // This and the heartbeat interval below are in milliseconds:
                        // acknowledgements are delayed by at most 20 ms, and an idle path is
                        // probed about every 10 s.
                        usrsctp_sysctl_set_sctp_delayed_sack_time_default (20);
                        usrsctp_sysctl_set_sctp_heartbeat_interval_default (10000);
                        std::thread (
                            []
                            {
                                auto last = std::chrono::steady_clock::now();
                                for (;;)
                                {
                                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                                    const auto now = std::chrono::steady_clock::now();
                                    // The stack is told the time that really passed, not the
                                    // nominal 10 ms, since a sleep may overrun. If the thread
                                    // wakes after 17 ms, the timers advance by 17.
                                    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds> (now - last);
                                    last = now;
                                    // Timers can send packets, so sctpOutput may run on this
                                    // thread with stackLock held.
                                    std::lock_guard<std::mutex> hold (stackLock);
                                    usrsctp_handle_timers ((uint32_t) elapsed.count());
                                }
                            })
                            .detach();
                    });
}

// Turns a stack address back into a connection that stays alive as long as the caller holds the
// result. Null when the number is unknown or the connection is being destroyed; every stack
// callback has to handle that.
std::shared_ptr<PeerConnection::Impl> lookup (uintptr_t id)
{
    std::lock_guard<std::mutex> hold (registryLock);
    auto found = registry.find (id);
    return found == registry.end() ? nullptr : found->second.lock();
}
} // namespace

// ---------------------------------------------------------------------------------

struct DataChannel::Impl
{
    // Weak, because the connection holds its channels by shared pointer; a strong pointer back
    // would keep both alive forever. When it no longer locks, sending fails and closing only
    // reports.
    std::weak_ptr<PeerConnection::Impl> connection;
    std::string label, protocol;
    // Stays -1 until the association is up and openLocalChannel assigns a number. closeChannel
    // uses the sign to tell a channel with a stream to reset from one that still waits in
    // `unopened`.
    std::atomic<int> stream { -1 };
    std::atomic<bool> open { false };
    std::atomic<bool> closed { false };
    std::atomic<bool> closedReported { false };
    // Bytes in the connection's queue, not those already inside the SCTP stack. A message is
    // subtracted whole when its last byte is taken: with 60000 of 100000 bytes accepted, the count
    // still includes all 100000.
    std::atomic<size_t> buffered { 0 };
    std::atomic<size_t> maxMessage { defaultMaxMessage };
    /** Incoming channels are open once the acknowledgement is queued. */
    bool incoming = false;
    /** How its messages are sent, as the opener's DATA_CHANNEL_OPEN asked (RFC 8832 5.1);
        set before the channel is published, never changed after. */
    DataChannel::Reliability reliability;

    Gate gate;
    std::function<void()> onOpen, onClosed;
    std::function<void (message_variant)> onMessage;

    void reportOpen()
    {
        gate.call (onOpen);
    }

    // May be reached from several paths, such as a local close followed by the peer's reset or by
    // the end of the connection. The exchange on closedReported lets just the first one run the
    // callback.
    void reportClosed()
    {
        open = false;
        closed = true;
        if (! closedReported.exchange (true))
            gate.call (onClosed);
    }
};

struct PeerConnection::Impl : std::enable_shared_from_this<Impl>
{
    // Takes a number but does not register it: weak_from_this() yields nothing during
    // construction. startWorker() completes the setup once a shared pointer owns the object.
    explicit Impl (Configuration configuration) : config (std::move (configuration))
    {
        initSctpOnce();
        std::lock_guard<std::mutex> hold (registryLock);
        id = nextConnectionId++;
    }

    ~Impl()
    {
        std::lock_guard<std::mutex> hold (registryLock);
        registry.erase (id);
    }

    // Must be called after the object is owned by a shared pointer. The worker's function holds a
    // strong reference, so the connection lives until stopWorker() ends the loop, even if its
    // other owners are gone.
    void startWorker()
    {
        {
            std::lock_guard<std::mutex> hold (registryLock);
            registry[id] = weak_from_this();
        }
        worker = std::thread ([self = shared_from_this()]
                              { self->run(); });
    }

    // --- worker ------------------------------------------------------------------

    void post (std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> hold (queueLock);
            // Once the worker is stopping, new tasks are dropped without notice. Callers must not
            // wait for a posted task to run.
            if (stopping)
                return;
            tasks.push_back (std::move (task));
        }
        wake.notify_one();
    }

    // Each round runs one task or, when the wait ran out, the DTLS timer. Tasks run in the order
    // they were queued and without queueLock, so a task can post further ones.
    void run()
    {
        for (;;)
        {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> hold (queueLock);
                // A negative value means DTLS has no timer pending, and the worker sleeps until it
                // is woken. Otherwise it waits one millisecond longer than asked, 251 for 250, so
                // that the timer has really expired when dtlsTimer() checks it.
                const auto waitMs = dtlsTimeoutMs.load();
                auto ready = [&]
                { return stopping || ! tasks.empty(); };
                if (waitMs < 0)
                    wake.wait (hold, ready);
                else
                    wake.wait_for (hold, std::chrono::milliseconds (waitMs + 1), ready);
                if (stopping)
                    break;
                if (! tasks.empty())
                {
                    task = std::move (tasks.front());
                    tasks.pop_front();
                }
            }
            if (task)
                task();
            else
                dtlsTimer();
            // Any task may have started or advanced the handshake, so the next deadline is read
            // again before each wait. Without this a retransmission timer armed by the task would
            // be missed.
            updateDtlsTimeout();
        }
        // Queued tasks hold strong references to the connection that owns the queue. Leaving them
        // here would form a cycle and the object would never be freed.
        std::lock_guard<std::mutex> hold (queueLock);
        tasks.clear();
    }

    // Ends the loop after the task in progress; what is still queued does not run. Must not be
    // called with queueLock held.
    void stopWorker()
    {
        {
            std::lock_guard<std::mutex> hold (queueLock);
            stopping = true;
        }
        wake.notify_all();
        if (! worker.joinable())
            return;
        // The connection can be destroyed from one of its own callbacks, which run on the worker.
        // A thread cannot join itself, so it is detached and finishes on the strong reference its
        // function holds.
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }

    // --- states ------------------------------------------------------------------

    void changeState (State next)
    {
        {
            std::lock_guard<std::mutex> hold (lock);
            if (state == next || state == State::Closed)
                return;
            state = next;
        }
        gate.call (onStateChange, next);
    }

    void changeIceState (IceState next)
    {
        {
            std::lock_guard<std::mutex> hold (lock);
            if (iceState == next || iceState == IceState::Closed)
                return;
            iceState = next;
        }
        gate.call (onIceStateChange, next);
    }

    void changeGathering (GatheringState next)
    {
        {
            std::lock_guard<std::mutex> hold (lock);
            if (gathering == next)
                return;
            gathering = next;
        }
        gate.call (onGatheringStateChange, next);
    }

    void changeSignaling (SignalingState next)
    {
        {
            std::lock_guard<std::mutex> hold (lock);
            if (signaling == next)
                return;
            signaling = next;
        }
        gate.call (onSignalingStateChange, next);
    }

    // Tells whether close() was called here, which is not the same as State::Closed: after the
    // peer ends DTLS the state is Closed while this is still false, and close() still has the
    // resources to release.
    bool isClosed()
    {
        std::lock_guard<std::mutex> hold (lock);
        return closing;
    }

    // --- ICE ---------------------------------------------------------------------

    std::shared_ptr<ice::IceAgent> ensureAgent (bool controlling)
    {
        std::lock_guard<std::mutex> hold (lock);
        if (closing)
            return nullptr;
        if (auto existing = currentAgent())
            return existing;
        ice::IceConfig iceConfig;
        iceConfig.policy = config.iceTransportPolicy == TransportPolicy::Relay ? ice::IcePolicy::relay
                                                                               : ice::IcePolicy::all;
        iceConfig.portBegin = config.portRangeBegin;
        iceConfig.portEnd = config.portRangeEnd;
        iceConfig.loopbackOnly = config.enableLoopbackOnly;
        for (const auto& server : config.iceServers)
        {
            // Only TURN entries are handed to the agent; servers of another type in the
            // configuration are skipped.
            if (server.type != IceServer::Type::Turn)
                continue;
            ice::IceServer turnServer;
            turnServer.host = server.hostname;
            turnServer.port = server.port;
            turnServer.user = server.username;
            turnServer.password = server.password;
            turnServer.transport = server.relayType == IceServer::RelayType::TurnTls   ? ice::TurnTransport::tls
                                   : server.relayType == IceServer::RelayType::TurnTcp ? ice::TurnTransport::tcp
                                                                                       : ice::TurnTransport::udp;
            iceConfig.servers.push_back (turnServer);
        }

        // The connection owns the agent and the agent owns these callbacks, so a strong capture
        // would be a cycle. Each callback locks the pointer for its own duration and passes the
        // event to the worker.
        std::weak_ptr<Impl> weak = weak_from_this();
        ice::IceAgent::Callbacks callbacks;
        callbacks.onState = [weak] (ice::IceState next)
        {
            if (auto self = weak.lock())
                self->post ([self, next]
                            { self->handleIceState (toIceState (next)); });
        };
        callbacks.onCandidate = [weak] (const ice::Candidate& candidate)
        {
            if (auto self = weak.lock())
            {
                // Turned into text now, because the reference need not outlive the callback while
                // the task runs later on the worker. The same reason makes onData copy its bytes.
                const auto line = candidate.toLine();
                self->post (
                    [self, line]
                    {
                        if (! self->isClosed())
                            self->gate.call (self->onLocalCandidate, Candidate (line));
                    });
            }
        };
        callbacks.onGatheringDone = [weak]
        {
            if (auto self = weak.lock())
                self->post ([self]
                            { self->handleGatheringDone(); });
        };
        callbacks.onData = [weak] (const uint8_t* data, size_t size)
        {
            if (auto self = weak.lock())
            {
                std::vector<uint8_t> datagram (data, data + size);
                self->post ([self, datagram = std::move (datagram)]
                            { self->handleDatagram (datagram); });
            }
        };
        auto created = std::make_shared<ice::IceAgent> (iceConfig, controlling, std::move (callbacks));
        // Taken while `lock` is held, which is the order the two mutexes must keep. currentAgent()
        // above has already released agentLock, so it is not locked twice.
        std::lock_guard<std::mutex> holdAgent (agentLock);
        agent = created;
        return created;
    }

    // The returned pointer keeps the agent alive for the caller even if close() takes it out of
    // the field at the same moment.
    std::shared_ptr<ice::IceAgent> currentAgent()
    {
        std::lock_guard<std::mutex> hold (agentLock);
        return agent;
    }

    // Runs on the worker. The ICE state is reported before the connection state that follows from
    // it, so a callback sees Checking before Connecting.
    void handleIceState (IceState next)
    {
        if (isClosed())
            return;
        changeIceState (next);
        switch (next)
        {
            case IceState::Checking:
                changeState (State::Connecting);
                break;
            case IceState::Connected:
            case IceState::Completed:
                // Both calls are harmless when they do not apply: on the first connection the
                // state is not Disconnected, so resuming does nothing, and after an outage
                // dtlsStarted is already set, so DTLS is not started again.
                startDtls();
                resumeAfterOutage();
                break;
            case IceState::Failed:
                changeState (State::Failed);
                break;
            case IceState::Disconnected:
                changeState (State::Disconnected);
                break;
            default:
                break;
        }
    }

    /** ICE found the peer again after a silence that made the connection disconnected: an
        association that was up and was not lost meanwhile carries on, so the connection is
        connected again (DTLS and SCTP kept their state through the silence). */
    void resumeAfterOutage()
    {
        {
            std::lock_guard<std::mutex> hold (lock);
            // State::Disconnected also follows the loss of the association, after which the
            // channels are gone. associationLost separates that case from a mere silence in ICE.
            if (state != State::Disconnected || ! associated || associationLost || closing)
                return;
        }
        log (LogLevel::Info, "Connection back after an outage");
        changeState (State::Connected);
    }

    // Builds the local description, which exists only from here on: localDescription() is empty
    // while candidates are still being gathered. It therefore carries the full list of candidates
    // and says that no more will follow.
    void handleGatheringDone()
    {
        auto iceAgent = currentAgent();
        if (! iceAgent || isClosed())
            return;
        Description::Fields fields;
        {
            std::lock_guard<std::mutex> hold (lock);
            fields.ufrag = iceAgent->localUfrag();
            fields.pwd = iceAgent->localPassword();
            fields.fingerprint = dtls.fingerprint();
            fields.role = localRole;
            fields.sctpPort = 5000;
            fields.maxMessageSize = config.maxMessageSize.value_or (defaultMaxMessage);
            fields.sessionId = sessionId;
            for (const auto& candidate : iceAgent->localCandidates())
                fields.candidates.emplace_back (candidate.toLine());
            fields.endOfCandidates = true;
            // Stored before the state change is reported, so a callback for
            // GatheringState::Complete can fetch the description at once.
            local.emplace (fields, localType);
        }
        changeGathering (GatheringState::Complete);
    }

    // --- DTLS --------------------------------------------------------------------

    void dtlsOutput (const uint8_t* data, size_t size)
    {
        if (auto iceAgent = currentAgent())
            iceAgent->send (data, size);
    }

    // Runs on the worker and needs both a working ICE path and the remote description, which may
    // come in either order. With no description yet it returns without marking a start, and
    // setRemoteDescription() queues it again later.
    void startDtls()
    {
        std::string fingerprint;
        bool client = false;
        {
            std::lock_guard<std::mutex> hold (lock);
            if (! remote || dtlsStarted || closing)
                return;
            // Marked under the same lock as the check, so this path and the early start in
            // handleDatagram() cannot both start the handshake.
            dtlsStarted = true;
            fingerprint = remote->fingerprint();
            client = dtlsClient;
        }
        Dtls::Result result;
        {
            std::lock_guard<std::mutex> hold (dtlsLock);
            result = dtls.start (client, fingerprint, output);
        }
        handleDtlsResult (result);
    }

    // Passes one datagram from the agent through DTLS and gives the decrypted SCTP packets to the
    // stack. Runs on the worker, so datagrams are handled one at a time in the order they were
    // queued.
    void handleDatagram (const std::vector<uint8_t>& datagram)
    {
        if (isClosed())
            return;
        std::string fingerprint;
        bool startServer = false;
        {
            std::lock_guard<std::mutex> hold (lock);
            // Records that arrive before the agent reported the pair start the server.
            if (! dtlsStarted && remote && ! dtlsClient && local)
            {
                dtlsStarted = true;
                startServer = true;
                fingerprint = remote->fingerprint();
            }
        }
        if (startServer)
        {
            std::lock_guard<std::mutex> holdDtls (dtlsLock);
            dtls.start (false, fingerprint, output);
        }
        std::vector<std::vector<uint8_t>> plain;
        Dtls::Result result;
        {
            std::lock_guard<std::mutex> hold (dtlsLock);
            result = dtls.receive (datagram.data(), datagram.size(), plain, output);
        }
        // Must come before the loop: when this datagram completes the handshake, this call opens
        // the SCTP socket and registers the address. SCTP packets decrypted along with it would
        // otherwise be skipped as unregistered.
        handleDtlsResult (result);
        for (auto& packet : plain)
            if (sctpRegistered)
            {
                // dtlsLock is free again here, and has to be: the stack may answer from inside
                // this call, and sctpPacket() then takes dtlsLock on this same thread. The order
                // is stackLock first, dtlsLock second.
                std::lock_guard<std::mutex> hold (stackLock);
                usrsctp_conninput ((void*) id, packet.data(), packet.size(), 0);
            }
    }

    // Called when a wait ended without a task. The timeout is read again under the lock, and
    // anything but 0 means that nothing is due at this moment.
    void dtlsTimer()
    {
        Dtls::Result result;
        {
            std::lock_guard<std::mutex> hold (dtlsLock);
            if (dtls.timeoutMs() != 0)
                return;
            result = dtls.handleTimeout (output);
        }
        handleDtlsResult (result);
    }

    void updateDtlsTimeout()
    {
        std::lock_guard<std::mutex> hold (dtlsLock);
        dtlsTimeoutMs = dtls.timeoutMs();
    }

    // Must be called without dtlsLock: starting SCTP sends packets, which come back through
    // sctpPacket() and take that lock.
    void handleDtlsResult (Dtls::Result result)
    {
        switch (result)
        {
            case Dtls::Result::connected:
                log (LogLevel::Info, "DTLS handshake done");
                startSctp();
                break;
            case Dtls::Result::failed:
                log (LogLevel::Warning, "DTLS failed (handshake or certificate fingerprint)");
                failConnection();
                break;
            case Dtls::Result::closed:
                log (LogLevel::Info, "DTLS closed by the peer");
                remoteClosed();
                break;
            case Dtls::Result::pending:
                break;
        }
    }

    void failConnection()
    {
        closeChannels();
        changeState (State::Failed);
    }

    // Reports the end but leaves socket, agent and worker in place; close() or the destructor
    // releases them. As Closed is final in changeState(), later ICE changes no longer move the
    // connection state.
    void remoteClosed()
    {
        closeChannels();
        changeState (State::Closed);
    }

    // --- SCTP --------------------------------------------------------------------

    void startSctp()
    {
        uint16_t remotePort = 5000;
        {
            std::lock_guard<std::mutex> hold (lock);
            if (closing)
                return;
            remotePort = remote ? remote->sctpPort() : 5000;
        }
        // The problem is carried out of the locked block and handled after it. failConnection()
        // runs user callbacks, and one that sends or closes a channel would need stackLock again.
        const char* problem = nullptr;
        {
            std::lock_guard<std::mutex> hold (stackLock);
            problem = openSocket (remotePort);
        }
        if (problem != nullptr)
        {
            log (LogLevel::Warning, problem);
            failConnection();
        }
    }

    /** Caller holds stackLock. Null when the socket is connecting, else what failed. */
    const char* openSocket (uint16_t remotePort)
    {
        // The address must be known to the stack before the socket binds to it. sctpRegistered
        // opens the way for packets in handleDatagram() and reminds close() to undo the
        // registration.
        usrsctp_register_address ((void*) id);
        sctpRegistered = true;
        auto* created = usrsctp_socket (AF_CONN, SOCK_STREAM, IPPROTO_SCTP, sctpReceive, sctpSendSpace,
                                        64 * 1024, (void*) id);
        if (created == nullptr)
            return "SCTP socket failed";
        // Connect and send must not block, since they run under stackLock, which every connection
        // in the process shares.
        usrsctp_set_non_blocking (created, 1);
        // Lingering switched on with a time of zero makes closing the socket abort the association
        // at once instead of waiting for unsent data.
        linger noLinger { 1, 0 };
        usrsctp_setsockopt (created, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
        int on = 1;
        // Makes the stack fill in the receive information from which sctpReceive() reads the
        // stream number and the payload type.
        usrsctp_setsockopt (created, IPPROTO_SCTP, SCTP_RECVRCVINFO, &on, sizeof on);
        // Small messages go out at once instead of being held back to be bundled with later ones.
        usrsctp_setsockopt (created, IPPROTO_SCTP, SCTP_NODELAY, &on, sizeof on);
        // A message ends where SCTP_EOR says so, not with each send call. flushQueue() relies on
        // it to continue a message of which the stack took only a part.
        usrsctp_setsockopt (created, IPPROTO_SCTP, SCTP_EXPLICIT_EOR, &on, sizeof on);
        sctp_assoc_value reset {};
        reset.assoc_id = SCTP_ALL_ASSOC;
        // Allows single streams to be reset, which is how a data channel is closed while the
        // association goes on.
        reset.assoc_value = SCTP_ENABLE_RESET_STREAM_REQ;
        usrsctp_setsockopt (created, IPPROTO_SCTP, SCTP_ENABLE_STREAM_RESET, &reset, sizeof reset);
        // The notifications that handleNotification() acts on. Handling a further type there also
        // needs it listed here, or the stack will not report it.
        for (uint16_t type : { SCTP_ASSOC_CHANGE, SCTP_STREAM_RESET_EVENT, SCTP_SENDER_DRY_EVENT })
        {
            sctp_event event {};
            event.se_assoc_id = SCTP_ALL_ASSOC;
            event.se_type = type;
            event.se_on = 1;
            usrsctp_setsockopt (created, IPPROTO_SCTP, SCTP_EVENT, &event, sizeof event);
        }
        sctp_initmsg init {};
        init.sinit_num_ostreams = 1024;
        init.sinit_max_instreams = 1024;
        usrsctp_setsockopt (created, IPPROTO_SCTP, SCTP_INITMSG, &init, sizeof init);
        int bufferSize = 1024 * 1024;
        usrsctp_setsockopt (created, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);
        usrsctp_setsockopt (created, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
        // 524288 bytes, twice the default message limit of 262144, so messages within that default
        // are below the point where partial delivery starts. Larger ones may arrive in parts and
        // are joined in sctpReceive().
        uint32_t deliveryPoint = 512 * 1024;
        usrsctp_setsockopt (created, IPPROTO_SCTP, SCTP_PARTIAL_DELIVERY_POINT, &deliveryPoint, sizeof deliveryPoint);

        sockaddr_conn address {};
        address.sconn_family = AF_CONN;
        address.sconn_port = htons (5000);
        address.sconn_addr = (void*) id;
        if (usrsctp_bind (created, (sockaddr*) &address, sizeof address) != 0)
        {
            // Closed here because `sock` is not set yet, so close() would not find this socket.
            // After a failed connect below it is set, and close() takes care of it.
            usrsctp_close (created);
            return "SCTP bind failed";
        }
        sctp_paddrparams parameters {};
        std::memcpy (&parameters.spp_address, &address, sizeof address);
        // Path MTU discovery is off, so the fixed value below, 1200 - 29 = 1171 bytes, is what the
        // stack works with for its packets.
        parameters.spp_flags = SPP_PMTUD_DISABLE;
        parameters.spp_pathmtu = 1200 - 29;
        address.sconn_port = htons (remotePort);
        // Published before connecting; stackLock, held by the caller, also guards this field. From
        // now on flushQueue() may hand queued messages to the stack.
        sock = created;
        const int result = usrsctp_connect (created, (sockaddr*) &address, sizeof address);
        // A non-blocking connect normally reports EINPROGRESS, which is no failure. The outcome
        // arrives later as an SCTP_ASSOC_CHANGE notification.
        if (result != 0 && errno != EINPROGRESS)
            return "SCTP connect failed";
        // The address now carries the remote port, so this replaces the copy made with the local
        // one: the parameters are meant for the peer's address.
        std::memcpy (&parameters.spp_address, &address, sizeof address);
        usrsctp_setsockopt (created, IPPROTO_SCTP, SCTP_PEER_ADDR_PARAMS, &parameters, sizeof parameters);
        return nullptr;
    }

    /** Called with the DTLS output of SCTP packets, from any thread. */
    void sctpPacket (const uint8_t* data, size_t size)
    {
        std::lock_guard<std::mutex> hold (dtlsLock);
        dtls.send (data, size, output);
    }

    // Runs on the worker with a copy of the notification. Each kind is checked against its own
    // size before its fields are used, and unknown kinds are ignored.
    void handleNotification (const std::vector<uint8_t>& bytes)
    {
        const auto* notification = (const sctp_notification*) bytes.data();
        if (bytes.size() < sizeof (notification->sn_header))
            return;
        switch (notification->sn_header.sn_type)
        {
            case SCTP_ASSOC_CHANGE:
            {
                if (bytes.size() < sizeof (sctp_assoc_change))
                    return;
                const auto stateValue = notification->sn_assoc_change.sac_state;
                if (stateValue == SCTP_COMM_UP)
                    associationUp();
                else if (stateValue == SCTP_COMM_LOST || stateValue == SCTP_SHUTDOWN_COMP
                         || stateValue == SCTP_CANT_STR_ASSOC)
                {
                    {
                        std::lock_guard<std::mutex> hold (lock);
                        // Set before the state changes, so that a later ICE reconnection does not
                        // report Connected over an association that no longer exists.
                        associationLost = true;
                    }
                    closeChannels();
                    changeState (stateValue == SCTP_CANT_STR_ASSOC ? State::Failed : State::Disconnected);
                }
                break;
            }
            case SCTP_STREAM_RESET_EVENT:
            {
                const auto& event = notification->sn_strreset_event;
                if (bytes.size() < sizeof (sctp_stream_reset_event))
                    return;
                // The stream numbers follow the fixed part, two bytes each, and their count comes
                // from the size: 4 bytes after the structure are 2 streams.
                const size_t count = (bytes.size() - sizeof (sctp_stream_reset_event)) / sizeof (uint16_t);
                // Only resets of the incoming direction matter, where the peer has ended its side.
                // The report about our own outgoing reset needs no action.
                if ((event.strreset_flags & SCTP_STREAM_RESET_INCOMING_SSN) == 0)
                    break;
                for (size_t i = 0; i < count; ++i)
                    closeStream (event.strreset_stream_list[i], true);
                break;
            }
            case SCTP_SENDER_DRY_EVENT:
                // The stack has nothing left to send, so this is a further chance to drain
                // messages that were refused earlier, besides the callback for free send space.
                flushQueue();
                break;
            default:
                break;
        }
    }

    // Opens the channels created before the connection was up. Setting `associated` and taking the
    // list happen under one lock, the one createDataChannel() holds for its check, so a new
    // channel is either in this list or opened by its creator, never missed.
    void associationUp()
    {
        std::vector<std::shared_ptr<DataChannel::Impl>> waiting;
        {
            std::lock_guard<std::mutex> hold (lock);
            associated = true;
            waiting.swap (unopened);
        }
        // Reported before the channels are opened, so the application sees Connected ahead of any
        // onOpen from these channels.
        changeState (State::Connected);
        for (auto& channel : waiting)
            openLocalChannel (channel);
    }

    uint16_t allocateStream()
    {
        // Caller holds `lock`. The DTLS client takes even streams, the server odd ones.
        uint16_t stream = dtlsClient ? 0 : 1;
        // Steps by two to stay on this side's parity, so both peers can open channels at once
        // without choosing the same stream. A client with 0 and 2 in use gets 4. Closed channels
        // still listed count as in use.
        while (channels.count (stream) != 0)
            stream = (uint16_t) (stream + 2);
        return stream;
    }

    // Assigns a stream and queues the open request. The channel is not open yet: handleMessage()
    // opens it when the peer's acknowledgement arrives. Must be called without `lock`.
    void openLocalChannel (const std::shared_ptr<DataChannel::Impl>& channel)
    {
        channel->maxMessage = maxMessageSize();
        uint16_t stream = 0;
        {
            std::lock_guard<std::mutex> hold (lock);
            stream = allocateStream();
            // Listed before the request is sent, because the acknowledgement is matched to the
            // channel by stream number.
            channels[stream] = channel;
            channel->stream = stream;
        }
        // The fixed part is 12 bytes, with the lengths of label and protocol in network byte order
        // at 8 and 10. For a label of 300 bytes, open[8] is 1 and open[9] is 44. Bytes 2 to 7,
        // priority and reliability parameter, stay zero.
        std::vector<uint8_t> open (12);
        open[0] = dcepOpen;
        open[1] = 0x00; // reliable, ordered
        // The length fields have 16 bits, so longer texts are cut to 65535 bytes to keep length
        // and content in agreement.
        const auto labelSize = (uint16_t) std::min<size_t> (channel->label.size(), 65535);
        const auto protocolSize = (uint16_t) std::min<size_t> (channel->protocol.size(), 65535);
        open[8] = (uint8_t) (labelSize >> 8);
        open[9] = (uint8_t) labelSize;
        open[10] = (uint8_t) (protocolSize >> 8);
        open[11] = (uint8_t) protocolSize;
        open.insert (open.end(), channel->label.begin(), channel->label.begin() + labelSize);
        open.insert (open.end(), channel->protocol.begin(), channel->protocol.begin() + protocolSize);
        // Queued without its channel, so the request does not count in bufferedAmount() and is not
        // dropped from the queue when the channel is closed.
        enqueue (stream, ppidControl, std::move (open), nullptr);
    }

    // Runs on the worker with one complete message. Control messages open or confirm channels;
    // anything else goes to the callback of the channel on that stream.
    void handleMessage (uint16_t stream, uint32_t ppid, std::vector<uint8_t> bytes)
    {
        std::shared_ptr<DataChannel::Impl> channel;
        {
            std::lock_guard<std::mutex> hold (lock);
            auto found = channels.find (stream);
            if (found != channels.end())
                channel = found->second;
        }
        if (ppid == ppidControl)
        {
            if (bytes.empty())
                return;
            // An acknowledgement counts once, and only for a channel that is not closed; one that
            // arrives after a local close must not open the channel again.
            if (bytes[0] == dcepOpen)
                acceptChannel (stream, bytes, channel);
            else if (bytes[0] == dcepAck && channel && ! channel->open && ! channel->closed)
            {
                channel->open = true;
                channel->reportOpen();
            }
            return;
        }
        // A channel closed here stays listed until the peer's reset arrives, so messages already
        // under way still find it. They are dropped.
        if (! channel || channel->closed)
            return;
        switch (ppid)
        {
            case ppidString:
                channel->gate.call (channel->onMessage, message_variant (std::string (bytes.begin(), bytes.end())));
                break;
            // SCTP cannot carry an empty message. The peer sends a filler byte under this type,
            // and its content is ignored here.
            case ppidStringEmpty:
                channel->gate.call (channel->onMessage, message_variant (std::string()));
                break;
            case ppidBinary:
            {
                binary data (bytes.size());
                std::memcpy (data.data(), bytes.data(), bytes.size());
                channel->gate.call (channel->onMessage, message_variant (std::move (data)));
                break;
            }
            case ppidBinaryEmpty:
                channel->gate.call (channel->onMessage, message_variant (binary()));
                break;
            default:
                break;
        }
    }

    // Serves a peer's request to open a channel. It runs on the worker, like handleMessage(), so
    // data that follows the request on the same stream waits in the task queue until the channel
    // is set up.
    void acceptChannel (uint16_t stream, const std::vector<uint8_t>& bytes,
                        const std::shared_ptr<DataChannel::Impl>& existing)
    {
        // An open on a stream already in use is a protocol error: the channel there is not
        // replaced, its stream is reset.
        if (existing)
        {
            closeChannel (existing);
            return;
        }
        if (bytes.size() < 12)
            return;
        const size_t labelSize = (size_t) bytes[8] << 8 | bytes[9];
        const size_t protocolSize = (size_t) bytes[10] << 8 | bytes[11];
        // The stated lengths come from the peer and must fit the bytes received: with a label of 4
        // and no protocol at least 16 bytes are needed, and a request of 15 is ignored.
        if (12 + labelSize + protocolSize > bytes.size())
            return;
        DataChannel::Reliability reliability;
        // The parameter is bytes 4 to 7, most significant first: 00 00 01 F4 is 500, a number of
        // retransmissions or of milliseconds depending on the type.
        if (! readChannelType (bytes[1], (uint32_t) bytes[4] << 24 | (uint32_t) bytes[5] << 16 | (uint32_t) bytes[6] << 8 | bytes[7], reliability))
        {
            // The protocol has no refusal: a channel that cannot be served as asked is never
            // opened, and its stream is reset at once, so the opener sees it close.
            char line[96];
            std::snprintf (line, sizeof line, "Data channel on stream %u closed: channel type 0x%02X is not one this side serves",
                           (unsigned) stream, (unsigned) bytes[1]);
            log (LogLevel::Warning, line);
            resetStream (stream);
            return;
        }
        auto channel = std::make_shared<DataChannel::Impl>();
        channel->reliability = reliability;
        channel->connection = weak_from_this();
        channel->label.assign (bytes.begin() + 12, bytes.begin() + 12 + (long) labelSize);
        channel->protocol.assign (bytes.begin() + 12 + (long) labelSize,
                                  bytes.begin() + 12 + (long) (labelSize + protocolSize));
        channel->stream = stream;
        channel->incoming = true;
        channel->maxMessage = maxMessageSize();
        {
            std::lock_guard<std::mutex> hold (lock);
            if (closing)
                return;
            channels[stream] = channel;
        }
        // The acknowledgement is queued before the application learns of the channel, so it
        // precedes anything the callback sends.
        enqueue (stream, ppidControl, { dcepAck }, nullptr);
        channel->open = true;
        // The order matters: the application sets onOpen and onMessage inside this callback, and
        // the event reported next would be lost on a channel whose slots are still empty.
        gate.call (onDataChannel, std::make_shared<DataChannel> (channel));
        channel->reportOpen();
    }

    /** The channel types of RFC 8832 8.2.2 as a reliability: reliable, or partially reliable
        by a number of retransmissions or a lifetime in milliseconds, each ordered or not.
        False for any other type. */
    static bool readChannelType (uint8_t type, uint32_t parameter, DataChannel::Reliability& out)
    {
        using Kind = DataChannel::Reliability::Kind;
        out = {};
        // The top bit means unordered and the other seven choose the kind. Type 0x81 with
        // parameter 3 is unordered with 3 retransmissions; type 0x02 with 500 is ordered with a
        // lifetime of 500 ms.
        out.unordered = (type & 0x80) != 0;
        switch (type & 0x7F)
        {
            case 0x00:
                out.kind = Kind::reliable;
                return true;
            case 0x01:
                out.kind = Kind::retransmits;
                out.value = parameter;
                return true;
            case 0x02:
                out.kind = Kind::lifetime;
                out.value = parameter;
                return true;
            default:
                return false;
        }
    }

    // The smaller of both sides' limits. With the local default of 262144, a peer that states
    // nothing gives 65536, and a peer that states 0, meaning no limit, leaves 262144. Takes
    // `lock`, so callers must not hold it.
    size_t maxMessageSize()
    {
        std::lock_guard<std::mutex> hold (lock);
        const size_t localMax = config.maxMessageSize.value_or (defaultMaxMessage);
        const size_t remoteMax = remote ? remote->maxMessageSize().value_or (unstatedRemoteMax) : localMax;
        return std::min (localMax, remoteMax == 0 ? localMax : remoteMax);
    }

    // --- sending -----------------------------------------------------------------

    struct Outgoing
    {
        uint16_t stream;
        uint32_t ppid;
        std::vector<uint8_t> bytes;
        std::shared_ptr<DataChannel::Impl> channel;
        // How much of the message the stack has already taken. Above zero, the message is begun
        // and its remainder has to follow.
        size_t offset = 0;
    };

    // Puts a message at the end of the single queue that all channels share, which keeps their
    // order, then tries to send. True means queued, not delivered or even sent.
    bool enqueue (uint16_t stream, uint32_t ppid, std::vector<uint8_t> bytes,
                  std::shared_ptr<DataChannel::Impl> channel)
    {
        {
            std::lock_guard<std::mutex> hold (sendLock);
            if (channel)
                channel->buffered += bytes.size();
            outgoing.push_back ({ stream, ppid, std::move (bytes), std::move (channel), 0 });
        }
        // Called after the block has released sendLock, since flushQueue() locks it again and the
        // mutex is not recursive.
        flushQueue();
        return true;
    }

    // Gives queued messages to the stack until the queue is empty or the stack is full. Takes
    // sendLock and then stackLock, the order close() uses too, so it must not be called with
    // either held, and in particular not from a stack callback.
    void flushQueue()
    {
        std::lock_guard<std::mutex> hold (sendLock);
        std::lock_guard<std::mutex> holdSock (sockLock);
        // Without a socket the queue just stays. This holds before SCTP is set up and again after
        // close() has taken the socket away.
        while (! outgoing.empty() && sock != nullptr)
        {
            auto& next = outgoing.front();
            // Messages of a closed channel are discarded if none of their bytes were sent. One
            // that was begun is carried on, because the stack still expects its end.
            if (next.channel && next.channel->closed && next.offset == 0)
            {
                next.channel->buffered -= next.bytes.size();
                outgoing.pop_front();
                continue;
            }
            sctp_sendv_spa info {};
            info.sendv_flags = SCTP_SEND_SNDINFO_VALID;
            info.sendv_sndinfo.snd_sid = next.stream;
            info.sendv_sndinfo.snd_flags = SCTP_EOR;
            info.sendv_sndinfo.snd_ppid = htonl (next.ppid);
            // Control messages go ordered and reliable; a channel's messages as it was opened:
            // unordered, and abandoned after so many retransmissions or milliseconds (PR-SCTP).
            if (next.channel && next.ppid != ppidControl)
            {
                using Kind = DataChannel::Reliability::Kind;
                const auto& r = next.channel->reliability;
                if (r.unordered)
                    info.sendv_sndinfo.snd_flags |= SCTP_UNORDERED;
                if (r.kind != Kind::reliable)
                {
                    info.sendv_flags |= SCTP_SEND_PRINFO_VALID;
                    info.sendv_prinfo.pr_policy = r.kind == Kind::retransmits ? SCTP_PR_SCTP_RTX : SCTP_PR_SCTP_TTL;
                    info.sendv_prinfo.pr_value = r.value;
                }
            }
            // An empty message goes out as one zero byte; the payload type chosen in sendOn()
            // tells the peer that it was empty.
            const uint8_t zero = 0;
            const uint8_t* data = next.bytes.empty() ? &zero : next.bytes.data() + next.offset;
            const size_t size = next.bytes.empty() ? 1 : next.bytes.size() - next.offset;
            const auto sent = usrsctp_sendv (sock, data, size, nullptr, 0, &info, sizeof info, SCTP_SENDV_SPA, 0);
            if (sent < 0)
            {
                // The stack is full. The message stays at the front and is tried again when the
                // stack reports space or has sent everything; messages of other channels wait
                // behind it.
                if (errno == EWOULDBLOCK || errno == EAGAIN)
                    break;
                // Any other error gives the message up: control falls through to the accounting
                // and removal below, so it does not hold up the queue.
                log (LogLevel::Warning, "SCTP send failed");
            }
            else if ((size_t) sent < size)
            {
                // The stack took the front of the message; the rest continues it
                // (explicit end of record) once there is room.
                next.offset += (size_t) sent;
                break;
            }
            if (next.channel)
                next.channel->buffered -= next.bytes.size();
            outgoing.pop_front();
        }
    }

    // Checks and packs a message on the caller's thread. False means that nothing was queued: the
    // channel is not open, the message exceeds its limit, or the connection is not up.
    bool sendOn (const std::shared_ptr<DataChannel::Impl>& channel, message_variant data)
    {
        if (! channel->open || channel->closed || channel->stream < 0)
            return false;
        uint32_t ppid = 0;
        std::vector<uint8_t> bytes;
        if (auto* text = std::get_if<std::string> (&data))
        {
            // Text and binary differ only in the payload type, and each has a second type for
            // empty messages, whose placeholder byte is added in flushQueue().
            ppid = text->empty() ? ppidStringEmpty : ppidString;
            bytes.assign (text->begin(), text->end());
        }
        else
        {
            const auto& payload = std::get<binary> (data);
            ppid = payload.empty() ? ppidBinaryEmpty : ppidBinary;
            bytes.resize (payload.size());
            if (! payload.empty())
                std::memcpy (bytes.data(), payload.data(), payload.size());
        }
        if (bytes.size() > channel->maxMessage)
            return false;
        {
            std::lock_guard<std::mutex> hold (lock);
            if (! associated || closing)
                return false;
        }
        return enqueue ((uint16_t) channel->stream.load(), ppid, std::move (bytes), channel);
    }

    // --- closing -----------------------------------------------------------------

    void resetStream (uint16_t stream)
    {
        std::lock_guard<std::mutex> hold (sockLock);
        if (sock == nullptr)
            return;
        // The structure ends in a list without fixed length, so room for the one stream number is
        // added to its size.
        std::vector<uint8_t> request (sizeof (sctp_reset_streams) + sizeof (uint16_t));
        auto* reset = (sctp_reset_streams*) request.data();
        reset->srs_assoc_id = SCTP_ALL_ASSOC;
        reset->srs_flags = SCTP_STREAM_RESET_OUTGOING;
        reset->srs_number_streams = 1;
        reset->srs_stream_list[0] = stream;
        usrsctp_setsockopt (sock, IPPROTO_SCTP, SCTP_RESET_STREAMS, request.data(), (socklen_t) request.size());
    }

    /** A channel's stream is done: reset our side (unless the peer's reset answers
        ours) and report it closed once. */
    void closeStream (uint16_t stream, bool byPeer)
    {
        std::shared_ptr<DataChannel::Impl> channel;
        {
            std::lock_guard<std::mutex> hold (lock);
            auto found = channels.find (stream);
            if (found == channels.end())
                return;
            channel = found->second;
            // Frees the number for a new channel. That is right only now that the peer has reset
            // its side as well.
            channels.erase (found);
        }
        // Already true when this side closed first: the peer's reset is then the answer to ours
        // and sending another would be wrong. If it was false, the peer began and our own reset is
        // due.
        const bool wasClosed = channel->closed.exchange (true);
        if (byPeer && ! wasClosed)
            resetStream (stream);
        channel->reportClosed();
    }

    void closeChannel (const std::shared_ptr<DataChannel::Impl>& channel)
    {
        // The exchange makes one caller the closer, even if two threads close the channel
        // together; the others return without a second reset.
        if (channel->closed.exchange (true))
            return;
        const int stream = channel->stream;
        if (stream >= 0)
        {
            // Stays listed until the peer's reset arrives, so its stream is not reused.
            resetStream ((uint16_t) stream);
        }
        else
        {
            std::lock_guard<std::mutex> hold (lock);
            // Without a stream the channel is still waiting for the association. Taking it off the
            // list keeps associationUp() from opening it.
            unopened.erase (std::remove (unopened.begin(), unopened.end(), channel), unopened.end());
        }
        channel->reportClosed();
    }

    // Ends all channels without resetting streams, for use when the association is gone or about
    // to go. The lists are emptied under the lock first and the callbacks run after it, as they
    // may call back into the connection.
    void closeChannels()
    {
        std::vector<std::shared_ptr<DataChannel::Impl>> all;
        {
            std::lock_guard<std::mutex> hold (lock);
            for (auto& entry : channels)
                all.push_back (entry.second);
            channels.clear();
            all.insert (all.end(), unopened.begin(), unopened.end());
            unopened.clear();
        }
        for (auto& channel : all)
        {
            channel->closed = true;
            channel->reportClosed();
        }
    }

    // Takes the layers down from the top: channels, SCTP, DTLS, ICE. Each step may still send
    // through the layers below it, so these must outlive it. Only the first call does the work; a
    // second returns at once, even while the first is still running.
    void close()
    {
        std::shared_ptr<ice::IceAgent> oldAgent;
        {
            std::lock_guard<std::mutex> hold (lock);
            if (closing)
                return;
            closing = true;
        }
        std::vector<std::shared_ptr<DataChannel::Impl>> all;
        {
            std::lock_guard<std::mutex> hold (lock);
            for (auto& entry : channels)
                all.push_back (entry.second);
        }
        // This round resets the streams of listed channels while the socket still exists.
        // closeChannels() afterwards empties the lists and covers channels that have no stream
        // yet.
        for (auto& channel : all)
            closeChannel (channel);
        closeChannels();

        struct socket* closingSock = nullptr;
        {
            // With both locks held no flushQueue() is in progress, and later ones find no socket.
            // The pointer is then private to this function and can be closed below.
            std::lock_guard<std::mutex> hold (sendLock);
            std::lock_guard<std::mutex> holdSock (sockLock);
            closingSock = sock;
            sock = nullptr;
            // Messages that will not be sent any more are taken off their channels' counts, so
            // bufferedAmount() does not stay above zero on a closed channel.
            for (auto& pending : outgoing)
                if (pending.channel)
                    pending.channel->buffered -= pending.bytes.size();
            outgoing.clear();
        }
        if (closingSock != nullptr)
        {
            std::lock_guard<std::mutex> hold (stackLock);
            // Closing aborts the association, and that packet leaves through DTLS and the agent,
            // both of which are still in place here.
            usrsctp_close (closingSock);
        }
        {
            std::lock_guard<std::mutex> hold (dtlsLock);
            // Anything DTLS sends on shutdown goes through the output function, which needs the
            // agent. Hence the agent is released further down.
            dtls.shutdown (output);
        }
        if (sctpRegistered.exchange (false))
        {
            std::lock_guard<std::mutex> hold (stackLock);
            usrsctp_deregister_address ((void*) id);
        }
        {
            std::lock_guard<std::mutex> hold (agentLock);
            // Moved out under the lock but destroyed after it, so the agent's destructor does not
            // run while its lock is held, which currentAgent() on other threads needs.
            oldAgent = std::move (agent);
        }
        oldAgent.reset();

        {
            std::lock_guard<std::mutex> hold (lock);
            iceState = IceState::Closed;
            state = State::Closed;
        }
        // Reported by hand and not through changeState(), after both fields are set, so either
        // callback already sees both states as Closed.
        gate.call (onIceStateChange, IceState::Closed);
        gate.call (onStateChange, State::Closed);
    }

    // On return no connection callback runs on another thread and none will start, unless one is
    // set again. Channels have gates of their own and are not affected.
    void resetCallbacks()
    {
        gate.reset (
            [this]
            {
                onLocalCandidate = nullptr;
                onStateChange = nullptr;
                onIceStateChange = nullptr;
                onGatheringStateChange = nullptr;
                onSignalingStateChange = nullptr;
                onDataChannel = nullptr;
            });
    }

    static void log (LogLevel level, const std::string& line)
    {
        detail::logLine (level, line);
    }

    // --- fields ------------------------------------------------------------------

    Configuration config;
    uintptr_t id = 0;
    uint64_t sessionId = 0;

    // Guards the states, descriptions, flags and channel lists below. It is released before user
    // callbacks and before calls into DTLS or the SCTP stack.
    mutable std::mutex lock;
    State state = State::New;
    IceState iceState = IceState::New;
    GatheringState gathering = GatheringState::New;
    SignalingState signaling = SignalingState::Stable;
    std::optional<Description> local, remote;
    Description::Type localType = Description::Type::Offer;
    Description::Role localRole = Description::Role::ActPass;
    // Decides the DTLS role and with it the parity of stream numbers. It is settled while the
    // answer is handled: by the answerer in setLocalDescription(), by the offerer in
    // setRemoteDescription().
    bool dtlsClient = false;
    bool dtlsStarted = false;
    bool associated = false;
    /** The association ended (lost, shut down or never made): the connection cannot come back. */
    bool associationLost = false;
    bool closing = false;
    bool gatherStarted = false;
    std::map<uint16_t, std::shared_ptr<DataChannel::Impl>> channels;
    std::vector<std::shared_ptr<DataChannel::Impl>> unopened;
    // Parts of messages not yet complete, by stream. It has no lock because just the worker's
    // tasks use it.
    std::map<uint16_t, std::vector<uint8_t>> partial;

    /** Taken after `lock` or `dtlsLock`, never before them. */
    std::mutex agentLock;
    std::shared_ptr<ice::IceAgent> agent;

    // Serialises the DTLS session between the worker and threads that send through the SCTP stack.
    // It is taken inside stackLock, so code holding it must not call the stack.
    std::mutex dtlsLock;
    detail::Dtls dtls;
    // Milliseconds until the next DTLS deadline, or negative for none. Written by the worker after
    // each round and read at its next wait.
    std::atomic<int64_t> dtlsTimeoutMs { -1 };
    detail::Dtls::Output output = [this] (const uint8_t* data, size_t size)
    { dtlsOutput (data, size); };

    std::mutex sendLock;
    /** Guards `sock`; it is the stack's lock. */
    std::mutex& sockLock = stackLock;
    struct socket* sock = nullptr;
    std::deque<Outgoing> outgoing;
    std::atomic<bool> sctpRegistered { false };

    std::mutex queueLock;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    std::thread worker;

    Gate gate;
    std::function<void (Candidate)> onLocalCandidate;
    std::function<void (State)> onStateChange;
    std::function<void (IceState)> onIceStateChange;
    std::function<void (GatheringState)> onGatheringStateChange;
    std::function<void (SignalingState)> onSignalingStateChange;
    std::function<void (std::shared_ptr<DataChannel>)> onDataChannel;
};

namespace
{
// The stack's way out, called with stackLock held. The packet is encrypted and passed on before
// this returns. If the connection is gone the packet is dropped and 0 is still returned, as for
// any datagram lost on the way.
int sctpOutput (void* address, void* buffer, size_t length, uint8_t, uint8_t)
{
    if (auto connection = lookup ((uintptr_t) address))
        connection->sctpPacket ((const uint8_t*) buffer, length);
    return 0;
}

// Called by the stack with stackLock held, so it copies the data and leaves all further work to
// the worker. Running a user callback here could lead back to a send, which needs the same lock.
int sctpReceive (struct socket*, union sctp_sockstore, void* data, size_t size, struct sctp_rcvinfo info,
                 int flags, void* ulpInfo)
{
    if (data == nullptr)
        return 1;
    auto connection = lookup ((uintptr_t) ulpInfo);
    if (connection)
    {
        std::vector<uint8_t> bytes ((const uint8_t*) data, (const uint8_t*) data + size);
        if ((flags & MSG_NOTIFICATION) != 0)
        {
            connection->post ([connection, bytes = std::move (bytes)]
                              { connection->handleNotification (bytes); });
        }
        else
        {
            const uint16_t stream = info.rcv_sid;
            const uint32_t ppid = ntohl (info.rcv_ppid);
            const bool complete = (flags & MSG_EOR) != 0;
            connection->post (
                [connection, stream, ppid, complete, bytes = std::move (bytes)]() mutable
                {
                    // Large messages arrive in parts; only the worker touches `partial`.
                    auto& pending = connection->partial[stream];
                    // A message that arrives whole skips the buffer. One that comes as 100, 100
                    // and 50 bytes is collected, and the last part, marked complete, passes on all
                    // 250. Clearing afterwards readies the stream for its next message.
                    if (! complete || ! pending.empty())
                    {
                        pending.insert (pending.end(), bytes.begin(), bytes.end());
                        if (pending.size() > 16 * 1024 * 1024)
                            pending.clear();
                        if (! complete)
                            return;
                        bytes.swap (pending);
                        pending.clear();
                    }
                    connection->handleMessage (stream, ppid, std::move (bytes));
                });
        }
    }
    // The stack hands the buffer over to this callback, so it is freed whether or not a connection
    // was found.
    std::free (data);
    return 1;
}

// Runs with stackLock held. flushQueue() locks it too, so calling it directly would deadlock; the
// worker does it instead.
int sctpSendSpace (struct socket*, uint32_t, void* ulpInfo)
{
    if (auto connection = lookup ((uintptr_t) ulpInfo))
        connection->post ([connection]
                          { connection->flushQueue(); });
    return 0;
}
} // namespace

// ---------------------------------------------------------------------------------

DataChannel::DataChannel (std::shared_ptr<Impl> channel) : impl (std::move (channel)) {}

DataChannel::~DataChannel() = default;

std::string DataChannel::label() const
{
    return impl->label;
}

std::string DataChannel::protocol() const
{
    return impl->protocol;
}

// Empty until the association is up and a number has been assigned. Stream 0 is a valid number,
// which is why -1 marks the missing one.
std::optional<uint16_t> DataChannel::stream() const
{
    const int value = impl->stream;
    if (value < 0)
        return std::nullopt;
    return (uint16_t) value;
}

bool DataChannel::isOpen() const
{
    return impl->open && ! impl->closed;
}

bool DataChannel::isClosed() const
{
    return impl->closed;
}

// True means that the message was accepted into the queue. False if the connection object is gone
// or sendOn() refuses it.
bool DataChannel::send (message_variant data)
{
    auto connection = impl->connection.lock();
    if (! connection)
        return false;
    return connection->sendOn (impl, std::move (data));
}

bool DataChannel::send (const std::byte* data, size_t size)
{
    return send (message_variant (binary (data, data + size)));
}

size_t DataChannel::bufferedAmount() const
{
    return impl->buffered;
}

size_t DataChannel::maxMessageSize() const
{
    return impl->maxMessage;
}

DataChannel::Reliability DataChannel::reliability() const
{
    return impl->reliability;
}

// Even with the connection gone the channel is marked closed and onClosed runs once, so the
// application need not tell the cases apart.
void DataChannel::close()
{
    if (auto connection = impl->connection.lock())
        connection->closeChannel (impl);
    else
        impl->reportClosed();
}

void DataChannel::onOpen (std::function<void()> callback)
{
    impl->gate.set (impl->onOpen, std::move (callback));
}

void DataChannel::onClosed (std::function<void()> callback)
{
    impl->gate.set (impl->onClosed, std::move (callback));
}

void DataChannel::onMessage (std::function<void (message_variant)> callback)
{
    impl->gate.set (impl->onMessage, std::move (callback));
}

// Waits for callbacks of this channel that run on other threads, so what they refer to can be
// released afterwards. Calling it from inside one of them does not block.
void DataChannel::resetCallbacks()
{
    impl->gate.reset (
        [this]
        {
            impl->onOpen = nullptr;
            impl->onClosed = nullptr;
            impl->onMessage = nullptr;
        });
}

// ---------------------------------------------------------------------------------

PeerConnection::PeerConnection (Configuration config) : impl (std::make_shared<Impl> (std::move (config)))
{
    RAND_bytes ((unsigned char*) &impl->sessionId, sizeof impl->sessionId);
    // Clears the top bit, which keeps the session id of the description within the range of a
    // signed 64-bit number.
    impl->sessionId &= 0x7fffffffffffffffULL;
    impl->startWorker();
}

PeerConnection::~PeerConnection()
{
    // The order is needed: close() still reports Closed to the callbacks, resetCallbacks() then
    // waits until none is running elsewhere, and only then does the worker stop. A callback that
    // waits for the destroying thread would block it here.
    impl->close();
    impl->resetCallbacks();
    impl->stopWorker();
}

// Works before or after the connection is up. The channel comes back at once and opens later; on a
// connection already closing it is returned closed, and onClosed does not run for it.
std::shared_ptr<DataChannel> PeerConnection::createDataChannel (const std::string& label)
{
    auto channel = std::make_shared<DataChannel::Impl>();
    channel->connection = impl;
    channel->label = label;
    bool associated = false;
    bool negotiate = false;
    {
        std::lock_guard<std::mutex> hold (impl->lock);
        if (impl->closing)
        {
            channel->closed = true;
            return std::make_shared<DataChannel> (channel);
        }
        channel->maxMessage = impl->config.maxMessageSize.value_or (defaultMaxMessage);
        associated = impl->associated;
        // Read and queued under one lock, to match associationUp(), which sets the flag and takes
        // the list together.
        if (! associated)
            impl->unopened.push_back (channel);
        // With automatic negotiation the first channel starts the offer. Once a description
        // exists, further channels need none, since they are opened inside the association.
        negotiate = ! impl->config.disableAutoNegotiation && ! impl->local && ! impl->remote;
    }
    if (associated)
    {
        channel->maxMessage = impl->maxMessageSize();
        impl->openLocalChannel (channel);
    }
    // Called after the block because setLocalDescription() takes the same lock.
    if (negotiate)
        setLocalDescription (Description::Type::Offer);
    return std::make_shared<DataChannel> (channel);
}

// Settles the roles and starts gathering, but does not produce the description itself;
// handleGatheringDone() does that. A second call returns without effect once gathering has
// started. Throws when the type does not fit the signaling state.
void PeerConnection::setLocalDescription (Description::Type type)
{
    bool controlling = true;
    {
        std::lock_guard<std::mutex> hold (impl->lock);
        if (impl->closing)
            throw std::logic_error ("connection closed");
        if (impl->local || impl->gatherStarted)
            return;
        if (type == Description::Type::Unknown)
            type = impl->signaling == SignalingState::HaveRemoteOffer ? Description::Type::Answer
                                                                      : Description::Type::Offer;
        if (type == Description::Type::Answer && impl->signaling != SignalingState::HaveRemoteOffer)
            throw std::logic_error ("an answer needs a remote offer");
        if (type == Description::Type::Offer && impl->signaling != SignalingState::Stable)
            throw std::logic_error ("an offer needs the stable state");
        impl->localType = type;
        if (type == Description::Type::Offer)
            impl->localRole = Description::Role::ActPass;
        else
        {
            const auto remoteRole = impl->remote->role();
            // The answerer must choose a side: it becomes the DTLS client unless the peer insists
            // on that role. An offer stays ActPass and leaves the choice to the other side.
            impl->localRole = remoteRole == Description::Role::Active ? Description::Role::Passive
                                                                      : Description::Role::Active;
            impl->dtlsClient = impl->localRole == Description::Role::Active;
        }
        controlling = type == Description::Type::Offer;
        impl->gatherStarted = true;
    }
    auto agent = impl->ensureAgent (controlling);
    if (! agent)
        return;
    impl->changeSignaling (type == Description::Type::Offer ? SignalingState::HaveLocalOffer
                                                            : SignalingState::Stable);
    // Reported before gather() is called, so InProgress cannot arrive after Complete.
    impl->changeGathering (GatheringState::InProgress);
    agent->gather();
}

// Takes the peer's offer or answer, gives its credentials and candidates to the agent and, if
// configured, answers. The first checks throw before anything is changed, so a description they
// refuse leaves the connection as it was.
void PeerConnection::setRemoteDescription (const Description& description)
{
    if (description.iceUfrag().empty() || description.icePwd().empty())
        throw std::invalid_argument ("remote description without ICE credentials");
    // Without a certificate fingerprint the handshake could not authenticate the peer at all.
    if (description.fingerprint().empty())
        throw std::invalid_argument ("remote description without a DTLS fingerprint");
    bool answerNow = false;
    Description::Type type = description.type();
    {
        std::lock_guard<std::mutex> hold (impl->lock);
        if (impl->closing)
            throw std::logic_error ("connection closed");
        if (type == Description::Type::Unknown)
            type = impl->signaling == SignalingState::HaveLocalOffer ? Description::Type::Answer
                                                                     : Description::Type::Offer;
        if (type == Description::Type::Answer && impl->signaling != SignalingState::HaveLocalOffer)
            throw std::logic_error ("an answer needs a local offer");
        if (type == Description::Type::Offer && impl->signaling != SignalingState::Stable)
            throw std::logic_error ("an offer needs the stable state");
        // The peer's answer names its own role, and ours is the opposite: if it is passive, we are
        // the client and use even streams.
        if (type == Description::Type::Answer)
            impl->dtlsClient = description.role() == Description::Role::Passive;
        // Rebuilt from its text with the type settled above, so the stored description does not
        // keep the type Unknown.
        impl->remote.emplace (description.generateSdp(), type);
        answerNow = type == Description::Type::Offer && ! impl->config.disableAutoNegotiation;
    }
    // The side that made the offer is the controlling one. An agent already created by
    // setLocalDescription() is returned as it is.
    auto agent = impl->ensureAgent (type != Description::Type::Offer);
    if (! agent)
        return;
    agent->setRemoteCredentials (description.iceUfrag(), description.icePwd());
    for (const auto& candidate : description.candidates())
    {
        ice::Candidate parsed;
        // Candidates that cannot be parsed are skipped; the rest of the description still applies.
        if (ice::Candidate::fromLine (candidate.candidate(), parsed))
            agent->addRemoteCandidate (parsed);
    }
    impl->changeSignaling (type == Description::Type::Offer ? SignalingState::HaveRemoteOffer
                                                            : SignalingState::Stable);
    // The agent may have connected before the answer arrived.
    const auto iceNow = agent->state();
    if (iceNow == ice::IceState::connected || iceNow == ice::IceState::completed)
        impl->post ([self = impl]
                    { self->startDtls(); });
    // Last, because an answer is allowed only in the HaveRemoteOffer state set above, and because
    // the agent already exists with the controlled role.
    if (answerNow)
        setLocalDescription (Description::Type::Answer);
}

std::optional<Description> PeerConnection::localDescription() const
{
    std::lock_guard<std::mutex> hold (impl->lock);
    return impl->local;
}

std::optional<Description> PeerConnection::remoteDescription() const
{
    std::lock_guard<std::mutex> hold (impl->lock);
    return impl->remote;
}

// False without an agent or a selected pair, in which case neither output is written. Either
// pointer may be null if that side is not wanted.
bool PeerConnection::getSelectedCandidatePair (Candidate* local, Candidate* remote)
{
    auto agent = impl->currentAgent();
    ice::Candidate localCandidate, remoteCandidate;
    if (! agent || ! agent->selectedPair (localCandidate, remoteCandidate))
        return false;
    if (local != nullptr)
        *local = Candidate (localCandidate.toLine());
    if (remote != nullptr)
        *remote = Candidate (remoteCandidate.toLine());
    return true;
}

// A snapshot: the state is stored before its callback runs, so this can already return a value
// whose onStateChange has not been called yet.
PeerConnection::State PeerConnection::state() const
{
    std::lock_guard<std::mutex> hold (impl->lock);
    return impl->state;
}

PeerConnection::IceState PeerConnection::iceState() const
{
    std::lock_guard<std::mutex> hold (impl->lock);
    return impl->iceState;
}

PeerConnection::GatheringState PeerConnection::gatheringState() const
{
    std::lock_guard<std::mutex> hold (impl->lock);
    return impl->gathering;
}

PeerConnection::SignalingState PeerConnection::signalingState() const
{
    std::lock_guard<std::mutex> hold (impl->lock);
    return impl->signaling;
}

void PeerConnection::onLocalCandidate (std::function<void (Candidate)> callback)
{
    impl->gate.set (impl->onLocalCandidate, std::move (callback));
}

void PeerConnection::onStateChange (std::function<void (State)> callback)
{
    impl->gate.set (impl->onStateChange, std::move (callback));
}

void PeerConnection::onIceStateChange (std::function<void (IceState)> callback)
{
    impl->gate.set (impl->onIceStateChange, std::move (callback));
}

void PeerConnection::onGatheringStateChange (std::function<void (GatheringState)> callback)
{
    impl->gate.set (impl->onGatheringStateChange, std::move (callback));
}

void PeerConnection::onSignalingStateChange (std::function<void (SignalingState)> callback)
{
    impl->gate.set (impl->onSignalingStateChange, std::move (callback));
}

void PeerConnection::onDataChannel (std::function<void (std::shared_ptr<DataChannel>)> callback)
{
    impl->gate.set (impl->onDataChannel, std::move (callback));
}

void PeerConnection::resetCallbacks()
{
    impl->resetCallbacks();
}

void PeerConnection::close()
{
    impl->close();
}
} // namespace rtc
