/*
 * Runs ICE for one agent over one IPv4 UDP socket: it gathers host and TURN relay candidates,
 * pairs them with the other side's, checks the pairs with STUN, selects one and carries
 * application datagrams over it. The shared poller drives the work: collect() hands it the
 * descriptors and the next due time, and dispatch() reads the socket or the TURN stream and then
 * runs the timers. What is read is sorted into TURN answers, connectivity checks and application
 * data. Public calls and poll calls meet in one mutex; callbacks are queued as events while it is
 * held and run after it is let go. Checks start once the remote password and a remote candidate
 * are both there, in either order.
 */
#include "net/orvixlink/rtc/ice/IceAgent.h"

#include "net/orvixlink/core/OsRandom.h"
#include "net/orvixlink/rtc/ice/IcePoller.h"
#include "net/orvixlink/rtc/ice/Stun.h"
#include "net/orvixlink/turn/TransportLog.h"
#include "net/orvixlink/turn/TurnStream.h"
#include "net/orvixlink/turn/UdpFailures.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <sstream>
#include <unistd.h>

namespace tamzo::orvixlink::ice
{
using turn::addr_record_t;
using turn::LogLevel;
using turn::transportLog;

namespace
{
// Pace of the checks runChecks starts, one per 20 ms. Nominations, consent checks and the repeat
// after a role conflict go out without waiting for it.
constexpr int checkPacingMs = 20;
// The wait doubles from 200 ms up to longestRtoMs. Seven sends wait 200, 400, 800, 1600, 3200,
// 3200 and 3200 ms, so an unanswered check fails its pair after 12.6 s.
constexpr int checkRtoMs = 200;
constexpr int checkMaxSends = 7;
// Seven sends wait 500, 1000, 2000 and then four times 3200 ms, so a TURN request over UDP is
// given up after 16.3 s.
constexpr int udpTurnRtoMs = 500;
constexpr int udpTurnMaxSends = 7;
// Over TCP or TLS the transport retransmits by itself, so a request is written once and given up
// after this wait.
constexpr int streamTurnRtoMs = 8000;
constexpr int longestRtoMs = 3200;
// This and the channel interval leave a minute of the standard lifetimes of 300 s and 600 s, which
// is room for the 16.3 s a request over UDP may take. A shorter allocation shortens both further,
// through grantedRefreshMs.
constexpr int64_t permissionRefreshMs = 240000;
constexpr int64_t channelRefreshMs = 540000;
// Pause before a failed refresh, permission or channel request is made again, so that a refusing
// server is not asked anew on each wake.
constexpr int64_t turnRetryMs = 5000;
/** Allocates answered 437 (the server holds an allocation for our address, a dead
    process's on the same port) tried again from other local addresses (RFC 8656 7.3). */
constexpr int mostMismatchRetries = 3;
// Bounds the reads of one dispatch, which holds the mutex meanwhile: a flood of datagrams must not
// keep the timers and the callers of the agent waiting.
constexpr int readsPerPoll = 1000;
constexpr int64_t nominationWaitMs = 300;
constexpr uint32_t requestedLifetimeSeconds = 600;
// Bounds the remote list, and with it the number of pairs. Signalled candidates and those learned
// from incoming checks count alike.
constexpr size_t mostRemoteCandidates = 32;
// The length fields of ChannelData and of a STUN message have 16 bits. This stays far enough below
// 65535 for the attributes of a Send indication to fit beside the data.
constexpr size_t largestRelayedDatagram = 65000;

// Says who handles the outcome of a request. check and consent are Binding requests to the other
// side and end in handleCheckResponse; the rest go to the TURN server and end in
// handleTurnResponse or onTurnError.
enum class TxKind
{
    check,
    consent,
    allocate,
    refresh,
    permission,
    channelBind
};

// server is a message for the TURN server itself, direct goes from our own socket to the other
// side, and relayed goes to the other side through the allocation, wrapped on the way by sendVia.
enum class RouteKind
{
    server,
    direct,
    relayed
};

struct Route
{
    RouteKind kind = RouteKind::direct;
    addr_record_t to;
};

// A request waiting for its answer. The finished bytes are kept, so a retransmission carries the
// same transaction id and an answer to any of the sends matches.
struct Transaction
{
    std::array<uint8_t, 12> id {};
    TxKind kind = TxKind::check;
    std::vector<uint8_t> bytes;
    Route route;
    // Time of the next send or, once maxSends have gone out, the time at which the request counts
    // as unanswered.
    int64_t nextSendMs = 0;
    int rtoMs = 0;
    int sends = 0;
    int maxSends = 1;
    // Index into pairs for a check or consent, -1 for a TURN request. Pairs are appended and not
    // removed, so the index holds for as long as the transaction lives.
    int pair = -1;
    bool nominate = false;
    // The host or address a permission or channel request is about. The answer finds its entry by
    // this address, not by a pointer that growth of the vector would break.
    addr_record_t peer;
};

struct LocalCandidate
{
    Candidate candidate;
    // Chooses the path: pairs of a relayed candidate send through the TURN server, the others
    // straight from the UDP socket.
    bool relayed = false;
    /** Handed to the candidate callback. */
    bool announced = false;
};

// A pair goes from waiting to inProgress with its first check and ends as succeeded or failed. A
// check arriving from the other side puts a failed pair back to waiting.
enum class PairState
{
    waiting,
    inProgress,
    succeeded,
    failed
};

// local and remote are indices into locals and remotes. Both lists only grow, so the indices stay
// right where pointers would break on reallocation.
struct Pair
{
    int local = 0;
    int remote = 0;
    uint64_t priority = 0;
    PairState state = PairState::waiting;
    // The other side nominated this pair before our own check on it had succeeded.
    // handleCheckResponse completes the nomination when that check is answered.
    bool useCandidateReceived = false;
};

// A TURN permission covers a host whatever the port, so entries are compared with sameHost and
// remotes that differ in port alone share one.
struct Permission
{
    addr_record_t peer;
    // Stays true while a refresh is pending or has failed, so a pair in use does not stop being
    // eligible in between.
    bool installed = false;
    bool pending = false;
    int64_t refreshAtMs = 0;
};

// A TURN channel stands for one peer address including its port, unlike a permission. Until bound
// is set, data for the peer travels in Send indications.
struct Channel
{
    addr_record_t peer;
    uint16_t number = 0;
    bool bound = false;
    bool pending = false;
    int64_t refreshAtMs = 0;
};

// Over a stream the phase passes through waitingForStream until the connection stands; over UDP it
// starts at allocating. failed is final for this agent, and none means no usable server or an
// allocation given back.
enum class TurnPhase
{
    none,
    waitingForStream,
    allocating,
    allocated,
    failed
};

/** How long after a grant of lifetimeSeconds (an allocation's LIFETIME) its refresh goes
    out: 60 s before the end of a long lifetime, at half of a short one, so that the refresh
    and its retransmissions land inside the lifetime whatever the server granted. */
int64_t refreshDelayMs (uint32_t lifetimeSeconds)
{
    // A lifetime of 0 counts as one second, giving a refresh after 500 ms instead of one that is
    // due without end.
    const int64_t lifetimeMs = (int64_t) std::max<uint32_t> (1, lifetimeSeconds) * 1000;
    // 600 s gives 540 s. At 120 s both rules give 60 s, so there is no jump where they meet; 119 s
    // gives 59.5 s.
    return lifetimeSeconds >= 120 ? lifetimeMs - 60000 : lifetimeMs / 2;
}

// The ICE formula: type preference in the top 8 bits, local preference in the next 16, and 256
// minus the component, here 1, in the last 8. A host candidate with preference 65535 gets
// 2130706431, a relayed one 16777215, so relays come last.
uint32_t candidatePriority (CandidateType type, uint32_t localPreference)
{
    uint32_t typePreference = 126;
    if (type == CandidateType::peerReflexive)
        typePreference = 110;
    else if (type == CandidateType::serverReflexive)
        typePreference = 100;
    else if (type == CandidateType::relayed)
        typePreference = 0;
    return (typePreference << 24) | ((localPreference & 0xFFFF) << 8) | (256 - 1);
}

// The arguments go by role, not by local and remote, so that both sides compute the same order of
// pairs. With 5 for the controlling and 3 for the controlled side the result is 3 * 2^32 + 10 + 1;
// the last 1 breaks the tie between mirrored pairs.
uint64_t pairPriority (uint32_t controllingPriority, uint32_t controlledPriority)
{
    const uint64_t g = controllingPriority;
    const uint64_t d = controlledPriority;
    return (std::min (g, d) << 32) + 2 * std::max (g, d) + (g > d ? 1 : 0);
}

/** length characters from the OS random source; empty when it fails. */
std::string randomText (size_t length)
{
    // The alphabet has 64 characters, so the low 6 bits of a random byte pick one without
    // favouring any. All of them are allowed in ICE credentials.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> raw (length);
    if (! osRandom (raw.data(), raw.size()))
        return {};
    std::string text;
    for (uint8_t b : raw)
        text += alphabet[b & 63];
    return text;
}

// The whole 127/8 network counts, judged by the first octet. An IPv6 address gives false, its
// loopback included.
bool isLoopbackV4 (const addr_record_t& a)
{
    return a.addr.ss_family == AF_INET && (ntohl (reinterpret_cast<const sockaddr_in&> (a.addr).sin_addr.s_addr) >> 24) == 127;
}

// Compares the address without the port, as TURN permissions do. Any family other than IPv4 is
// read as IPv6.
bool sameHost (const addr_record_t& a, const addr_record_t& b)
{
    if (a.addr.ss_family != b.addr.ss_family)
        return false;
    if (a.addr.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in&> (a.addr).sin_addr.s_addr == reinterpret_cast<const sockaddr_in&> (b.addr).sin_addr.s_addr;
    return std::memcmp (&reinterpret_cast<const sockaddr_in6&> (a.addr).sin6_addr, &reinterpret_cast<const sockaddr_in6&> (b.addr).sin6_addr, 16) == 0;
}

// Cuts at the last colon, since an IPv6 address has colons of its own, and then drops the
// brackets: "[::1]:80" becomes "[::1]" and then "::1".
std::string hostText (const addr_record_t& a)
{
    const std::string text = turn::addrText (a);
    const size_t colon = text.rfind (':');
    std::string host = text.substr (0, colon);
    if (! host.empty() && host.front() == '[')
        host = host.substr (1, host.size() - 2);
    return host;
}

const char* typeName (CandidateType type)
{
    switch (type)
    {
        case CandidateType::host:
            return "host";
        case CandidateType::serverReflexive:
            return "srflx";
        case CandidateType::peerReflexive:
            return "prflx";
        case CandidateType::relayed:
            return "relay";
    }
    return "host";
}
} // namespace

// The table is indexed by the numeric value of the state, so its order must follow the enumerators
// of IceState. A value past the table gives "?".
const char* iceStateName (IceState state)
{
    static const char* names[] = { "new", "checking", "connected", "completed", "failed", "disconnected", "closed" };
    const auto index = (size_t) state;
    return index < 7 ? names[index] : "?";
}

// Writes the form fromLine reads back. The component is fixed at 1, and an empty foundation
// becomes "1", because a missing field would shift the ones after it.
std::string Candidate::toLine() const
{
    std::ostringstream line;
    line << "candidate:" << (foundation.empty() ? "1" : foundation) << " 1 udp " << priority << " " << hostText (address) << " " << turn::addrPort (address) << " typ " << typeName (type);
    return line.str();
}

// Parses a line from the other side, with or without "a=" in front. out is written on success
// alone, so a refused line leaves the caller's candidate as it was.
bool Candidate::fromLine (const std::string& text, Candidate& out)
{
    std::string line = text;
    if (line.rfind ("a=", 0) == 0)
        line = line.substr (2);
    if (line.rfind ("candidate:", 0) != 0 || line.size() > 512)
        return false;
    // The foundation follows "candidate:" without a space, so parsing starts after those 10
    // characters.
    std::istringstream in (line.substr (10));
    std::string foundation, component, transport, priority, host, port, typ, type;
    // Eight fields must be present with "typ" in seventh place. Whatever follows the type, such as
    // a related address, is ignored.
    if (! (in >> foundation >> component >> transport >> priority >> host >> port >> typ >> type) || typ != "typ")
        return false;
    // Media and control share one component here and the transport is UDP, so TCP candidates and
    // those of component 2 are refused.
    if (component != "1" || (transport != "udp" && transport != "UDP"))
        return false;
    char* end = nullptr;
    // end shows whether there were digits at all and whether something followed them. A number too
    // long for 64 bits comes back as the largest value and so fails the 32-bit limit too.
    const unsigned long long priorityValue = std::strtoull (priority.c_str(), &end, 10);
    if (end == priority.c_str() || *end != '\0' || priorityValue > 0xFFFFFFFFull)
        return false;
    const unsigned long portValue = std::strtoul (port.c_str(), &end, 10);
    if (end == port.c_str() || *end != '\0' || portValue == 0 || portValue > 65535)
        return false;
    Candidate c;
    if (! turn::addrFromNumeric (host.c_str(), (uint16_t) portValue, false, c.address))
        return false;
    if (type == "host")
        c.type = CandidateType::host;
    else if (type == "srflx")
        c.type = CandidateType::serverReflexive;
    else if (type == "prflx")
        c.type = CandidateType::peerReflexive;
    else if (type == "relay")
        c.type = CandidateType::relayed;
    else
        return false;
    c.priority = (uint32_t) priorityValue;
    // 32 characters is the longest foundation the ICE grammar allows.
    c.foundation = foundation.substr (0, 32);
    out = c;
    return true;
}

// The agent's whole state. The private methods expect the mutex to be held by the public or poll
// call that led to them; the constructor needs no lock because the poller is told of the object
// after it is built.
class IceAgent::Impl : public PollClient
{
public:
    Impl (const IceConfig& configIn, bool controllingIn, Callbacks callbacksIn)
        : config (configIn), callbacks (std::move (callbacksIn)), controlling (controllingIn)
    {
        // At 6 bits a character this gives 48 bits of username fragment and 144 bits of password,
        // above the ICE minimum of 4 and 22 characters.
        ufrag = randomText (8);
        password = randomText (24);
        if (! osRandom (reinterpret_cast<unsigned char*> (&tiebreaker), sizeof (tiebreaker)) || ufrag.empty() || password.empty())
        {
            // Without credentials of its own the agent opens no socket and gathers nothing.
            transportLog (LogLevel::error, "No bytes from the OS random source");
            ufrag.clear();
            password.clear();
            // A later gather() then finds neither a socket nor a server and reports gathering done
            // without a candidate.
            return;
        }
        openSocket();
        // Resolves the server's name right here, so constructing an agent can block on DNS.
        // Nothing is sent before gather().
        configureTurn();
    }

    // shutdown() has normally released everything before. release() resets what it frees, so
    // running it twice closes no descriptor a second time.
    ~Impl() override { release(); }

    /** Asks the server to free the allocation now (a Refresh with lifetime 0, sent once,
        unanswered) rather than letting it expire. */
    void releaseAllocation()
    {
        if (turnPhase != TurnPhase::allocated)
            return;
        // Without a transaction id the server is not told, and the allocation ends with its
        // lifetime.
        std::array<uint8_t, 12> id {};
        if (newTransactionId (id))
        {
            // Built and sent directly instead of through startTransaction: the agent has left the
            // poller by now, so nobody would retransmit the request or read its answer.
            const auto bytes = turnRequest (stun::refresh, id, [] (StunWriter& w)
                                            { w.add32 (stun::lifetime, 0); });
            bool wakeNeeded = false;
            sendToServer (bytes.data(), bytes.size(), wakeNeeded);
        }
        turnPhase = TurnPhase::none;
    }

    // Closes the socket and the stream without a word to the server, so releaseAllocation() has to
    // come first, while there is still something to send on.
    void release()
    {
        if (udp >= 0)
            ::close (udp);
        udp = -1;
        turn::turn_stream_destroy (stream);
        stream = nullptr;
    }

    void shutdown()
    {
        {
            // closed is set under the mutex, so a collect or dispatch that takes the lock
            // afterwards sees it and returns at once.
            const std::lock_guard<std::mutex> guard (mutex);
            closed.store (true);
        }
        // The mutex is free during this call, so a collect or dispatch already under way can still
        // take it and finish. The descriptors are closed after the poller has let the agent go.
        IcePoller::shared().remove (this);
        const std::lock_guard<std::mutex> guard (mutex);
        releaseAllocation();
        release();
        // Set directly and not through setState, so closing reports no state change; callbacks
        // still queued are dropped with the events.
        state = IceState::closed;
        events.clear();
    }

    // Public calls ---------------------------------------------------------------------

    void gather()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            // Gathering happens once; a second call changes nothing.
            if (gatheringStarted || closed.load())
                return;
            gatheringStarted = true;
            // Under any other policy the host addresses are not gathered, and the relay is the one
            // local candidate.
            if (config.policy == IcePolicy::all)
                addHostCandidates();
            // Three cases: no usable server, so TURN counts as settled and gathering can end now;
            // a stream that is yet to be opened, which the next collect() does; or UDP, where the
            // Allocate can start at once.
            if (turnPhase == TurnPhase::none || turnPhase == TurnPhase::failed)
                turnDone = true;
            else if (stream == nullptr && streamWanted)
                turnPhase = TurnPhase::waitingForStream;
            else
                startAllocate();
            maybeGatheringDone();
        }
        // The call may come from any thread while the poller sleeps with an old timeout. Waking it
        // after the lock is released lets it collect the new timers and events without waiting for
        // the mutex.
        IcePoller::shared().wake();
    }

    // Needs no lock, as does the password: both are set in the constructor and not changed after
    // it.
    std::string localUfrag() const { return ufrag; }
    std::string localPassword() const { return password; }

    // Returns copies, including host candidates that announceCandidates still holds back and whose
    // port may yet change.
    std::vector<Candidate> localCandidates() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        std::vector<Candidate> out;
        for (const auto& l : locals)
            out.push_back (l.candidate);
        return out;
    }

    void setRemoteCredentials (const std::string& remoteUfragIn, const std::string& remotePasswordIn)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            // 256 characters is the ICE limit for both. The cut keeps an overlong value from
            // blowing up each check that carries it.
            remoteUfrag = remoteUfragIn.substr (0, 256);
            remotePassword = remotePasswordIn.substr (0, 256);
            startChecking();
        }
        IcePoller::shared().wake();
    }

    void addRemoteCandidate (const Candidate& candidate)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            if (closed.load())
                return;
            if (config.loopbackOnly && ! isLoopbackV4 (candidate.address))
            {
                transportLog (LogLevel::debug, "Ignoring a remote candidate outside the loopback network");
                return;
            }
            // The socket is IPv4, so an IPv6 candidate could not be reached from it and would make
            // pairs that can only fail.
            if (candidate.address.addr.ss_family != AF_INET)
                return;
            const int known = findRemote (candidate.address);
            if (known >= 0)
            {
                // A check may arrive before the description that lists its candidate; the
                // peer-reflexive stand-in then takes the signalled type and priority.
                Candidate& existing = remotes[(size_t) known];
                if (existing.type == CandidateType::peerReflexive && candidate.type != CandidateType::peerReflexive)
                {
                    existing.type = candidate.type;
                    existing.priority = candidate.priority;
                    existing.foundation = candidate.foundation;
                    // The role stays as it is; the call is made because it recomputes the priority
                    // of the pairs, which depends on the one just replaced.
                    switchRole (controlling);
                }
                return;
            }
            if (remotes.size() >= mostRemoteCandidates)
                return;
            remotes.push_back (candidate);
            remotes.back().address.stream = false;
            formPairs();
            // A relayed pair is not checked before its permission is installed, so the request
            // goes out as soon as the remote is known.
            ensurePermissions();
            startChecking();
        }
        IcePoller::shared().wake();
    }

    bool send (const uint8_t* data, size_t size)
    {
        // Set when the stream could not take all bytes at once. The poller must then collect
        // again, to wait for the stream to become writable.
        bool wakeNeeded = false;
        bool sent = false;
        {
            const std::lock_guard<std::mutex> guard (mutex);
            // Sending goes on in the disconnected state, since the path may come back. True says
            // that the datagram was handed to the socket or stream, not that it arrived.
            if (selected < 0 || closed.load() || state == IceState::failed)
                return false;
            const Pair& p = pairs[(size_t) selected];
            sent = sendVia (routeFor (p), data, size, wakeNeeded);
        }
        if (wakeNeeded)
            IcePoller::shared().wake();
        return sent;
    }

    IceState currentState() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return state;
    }

    bool selectedPair (Candidate& local, Candidate& remote) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // Without a selected pair both arguments are left untouched.
        if (selected < 0)
            return false;
        local = locals[(size_t) pairs[(size_t) selected].local].candidate;
        remote = remotes[(size_t) pairs[(size_t) selected].remote];
        return true;
    }

    size_t triggeredCount() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return triggered.size();
    }

    bool isControlling() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return controlling;
    }

    // Poll layer -----------------------------------------------------------------------

    void collect (std::vector<pollfd>& fds, int64_t& nextTimerMs) override
    {
        // Called before each poll. nextTimerMs is lowered to the earliest thing due, and 0 in it
        // stands for no timer.
        const std::lock_guard<std::mutex> guard (mutex);
        if (closed.load())
            return;
        // Replaces a stream given up after a 437, which could not be destroyed while processStream
        // was still reading from it. Clearing streamTried lets the lines below open the new one in
        // this same round.
        if (streamRestart)
        {
            streamRestart = false;
            turn::turn_stream_destroy (stream);
            stream = nullptr;
            streamTried = false;
        }
        // streamTried limits this to one attempt, so a connection that fails is not tried again on
        // each poll round.
        if (turnPhase == TurnPhase::waitingForStream && stream == nullptr && ! streamTried)
            openStream();
        if (udp >= 0)
            fds.push_back ({ udp, POLLIN, 0 });
        if (stream != nullptr)
        {
            const int fd = turn::turn_stream_get_fd (stream);
            const short wanted = turn::turn_stream_poll_events (stream);
            if (fd >= 0 && wanted != 0)
                fds.push_back ({ fd, wanted, 0 });
            lowerTimer (nextTimerMs, turn::turn_stream_deadline (stream));
        }
        for (const auto& t : transactions)
            lowerTimer (nextTimerMs, t.nextSendMs);
        if (checksRunning() && hasWaitingPair())
            lowerTimer (nextTimerMs, nextCheckMs);
        // Wakes the agent when the wait for better pairs ends, even if no packet arrives to
        // trigger maybeNominate.
        if (controlling && ! nominationSent && ! completedOnce && firstSuccessMs != 0)
            lowerTimer (nextTimerMs, firstSuccessMs + nominationWaitMs);
        if (selected >= 0 && (state == IceState::connected || state == IceState::completed || state == IceState::disconnected))
        {
            // The silence bounds fall due whether or not a check or a datagram wakes the agent.
            lowerTimer (nextTimerMs, nextConsentMs);
            if (state != IceState::disconnected)
                lowerTimer (nextTimerMs, lastConsentMs + config.disconnectedAfterMs);
            lowerTimer (nextTimerMs, lastConsentMs + config.failedAfterMs);
        }
        if (turnPhase == TurnPhase::allocated)
        {
            // Permissions and channel bindings fall due on their own times (a permission's
            // 240 s come well before a long allocation's refresh), with nothing else to wake
            // the agent; so does the retry of a first request that failed.
            lowerTimer (nextTimerMs, turnRefreshAtMs);
            lowerTimer (nextTimerMs, allocationEndsMs);
            for (const auto& p : permissions)
                if (! p.pending)
                    lowerTimer (nextTimerMs, p.refreshAtMs);
            for (const auto& c : channels)
                if (! c.pending)
                    lowerTimer (nextTimerMs, c.refreshAtMs);
        }
        // A time of 1 lies in the past, so poll returns at once and dispatch runs the queued
        // callbacks; 0 would mean no timer. This matters for events posted by public calls such as
        // gather().
        if (! events.empty())
            lowerTimer (nextTimerMs, 1);
    }

    void dispatch (const std::vector<pollfd>& fds) override
    {
        // Callbacks move to this local list and run after the lock is gone, so they may call the
        // agent's public methods without deadlock.
        std::vector<std::function<void()>> due;
        bool wakeNeeded = false;
        {
            const std::lock_guard<std::mutex> guard (mutex);
            if (closed.load())
                return;
            for (const auto& p : fds)
            {
                if (p.fd == udp && (p.revents & (POLLIN | POLLERR)) != 0)
                    readSocket();
                else if (stream != nullptr && p.fd == turn::turn_stream_get_fd (stream))
                    processStream (p.revents);
            }
            // The stream's deadline can pass with no event on its descriptor. Processing it with
            // no events gives it the chance to notice.
            if (stream != nullptr && turn::turn_stream_deadline (stream) != 0 && turn::nowMs() >= turn::turn_stream_deadline (stream))
                processStream (0);
            // Timers run after the reads, so an answer that has already arrived stops its request
            // from being sent again or timing out in this round.
            runTimers (wakeNeeded);
            due.swap (events);
        }
        if (wakeNeeded)
            IcePoller::shared().wake();
        for (auto& event : due)
        {
            // shutdown() can begin on another thread or inside one of these callbacks; the events
            // after it are then skipped.
            if (closed.load())
                break;
            event();
        }
    }

private:
    // 0 means unset on both sides. A timer of 0 lowered with 500 becomes 500, then with 300
    // becomes 300, and with 0 stays 300.
    static void lowerTimer (int64_t& timer, int64_t at)
    {
        if (at != 0 && (timer == 0 || at < timer))
            timer = at;
    }

    // Queues a callback for the next dispatch. Posting under the lock keeps the callbacks in the
    // order of the changes they report.
    void post (std::function<void()> event) { events.push_back (std::move (event)); }

    void setState (IceState next)
    {
        // closed is final, and repeating the present state does not call back.
        if (state == next || state == IceState::closed)
            return;
        state = next;
        if (callbacks.onState)
            post ([cb = callbacks.onState, next]
                  { cb (next); });
    }

    // Socket and candidates ------------------------------------------------------------

    void openSocket()
    {
        // Non-blocking, because readSocket reads until the socket says it is empty, which on a
        // blocking socket would hang the poller.
        udp = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (udp < 0)
        {
            transportLog (LogLevel::error, "UDP socket creation failed, errno=%d", errno);
            return;
        }
        turn::enableReceiveErrors (udp, AF_INET);
        const int bufferBytes = 4 << 20;
        // The forced form can go beyond the system's receive buffer limit but needs a privilege.
        // Without it the plain option is used, which the kernel caps; if that fails too, the
        // default size stays.
        if (::setsockopt (udp, SOL_SOCKET, SO_RCVBUFFORCE, &bufferBytes, sizeof (bufferBytes)) != 0)
            ::setsockopt (udp, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof (bufferBytes));
        // The ports that already met a 437 are left out, so a replacement socket does not land on
        // the same allocation again.
        if (bindInRange (udp, mismatchedPorts, localPort))
            return;
        transportLog (LogLevel::error, "No free UDP port in %u-%u", (unsigned) rangeBegin(), (unsigned) rangeEnd());
        ::close (udp);
        // With -1 no host candidates are gathered and direct sends fail.
        udp = -1;
    }

    // Lifts the range above the privileged ports, whatever the configuration says.
    uint16_t rangeBegin() const { return std::max<uint16_t> (1024, config.portBegin); }
    // An end below the beginning gives a range of a single port: 0 and 0 become 1024 to 1024.
    uint16_t rangeEnd() const { return std::max (rangeBegin(), config.portEnd); }

    /** Binds fd (UDP or TCP) to a port of the configured range other than those listed,
        from a random starting point; false when none is free. */
    bool bindInRange (int fd, const std::vector<uint16_t>& avoided, uint16_t& bound) const
    {
        const uint16_t begin = rangeBegin();
        const uint32_t span = (uint32_t) rangeEnd() - begin + 1;
        uint32_t start = 0;
        if (! osRandom (reinterpret_cast<unsigned char*> (&start), sizeof (start)))
            start = 0; // the first free port in the range
        for (uint32_t i = 0; i < span; ++i)
        {
            // Walks the range once from a random point and wraps around. For 50000 to 50003 and a
            // start of 6 the order is 50002, 50003, 50000, 50001.
            const auto port = (uint16_t) (begin + (start + i) % span);
            if (std::find (avoided.begin(), avoided.end(), port) != avoided.end())
                continue;
            addr_record_t local;
            // Bound to the wildcard address, one socket serves the host candidates of all
            // interfaces. In loopback mode it cannot be reached from the network at all.
            turn::addrFromNumeric (config.loopbackOnly ? "127.0.0.1" : "0.0.0.0", port, false, local);
            // Any bind failure counts as a port that is taken, and the next one is tried.
            if (::bind (fd, reinterpret_cast<const sockaddr*> (&local.addr), local.len) == 0)
            {
                bound = port;
                return true;
            }
        }
        return false;
    }

    void addLocal (CandidateType type, const addr_record_t& address, bool relayed, uint32_t localPreference)
    {
        LocalCandidate l;
        l.candidate.type = type;
        l.candidate.address = address;
        // Candidates are datagram addresses, also when the address was learned over a TURN stream.
        l.candidate.address.stream = false;
        l.candidate.priority = candidatePriority (type, localPreference);
        // The list only grows, so each local candidate gets a number, and so a foundation, of its
        // own, beginning with 1.
        l.candidate.foundation = std::to_string (locals.size() + 1);
        l.relayed = relayed;
        locals.push_back (l);
        announceCandidates();
        // Remote candidates may have arrived before this local one, so the missing pairs are made
        // right away.
        formPairs();
    }

    /** Hands out the local candidates not yet handed out. While an Allocate over UDP is
        unsettled the host candidates wait: a 437 moves them to another port, and one handed
        out with the old, closed port would be a dead candidate at the other side. */
    void announceCandidates()
    {
        if (turnPhase == TurnPhase::allocating && ! turnViaStream)
            return;
        for (auto& l : locals)
        {
            if (l.announced)
                continue;
            // Marked before the event is queued, so that a candidate is handed out once however
            // often this runs.
            l.announced = true;
            if (callbacks.onCandidate)
                post ([cb = callbacks.onCandidate, c = l.candidate]
                      { cb (c); });
        }
    }

    void addHostCandidates()
    {
        if (udp < 0)
            return;
        if (config.loopbackOnly)
        {
            addr_record_t a;
            turn::addrFromNumeric ("127.0.0.1", localPort, false, a);
            addLocal (CandidateType::host, a, false, 65535);
            return;
        }
        ifaddrs* list = nullptr;
        if (::getifaddrs (&list) != 0)
            return;
        // Counts down by interface, so that host candidates differ in priority. The first address
        // listed gets 65535, the second 65534.
        uint32_t preference = 65535;
        for (ifaddrs* i = list; i != nullptr; i = i->ifa_next)
        {
            // An interface without an address has a null ifa_addr, so that test must come first.
            if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0)
                continue;
            addr_record_t a;
            std::memcpy (&a.addr, i->ifa_addr, sizeof (sockaddr_in));
            a.len = sizeof (sockaddr_in);
            // Interface addresses come without a port. The shared socket's port applies to all of
            // them.
            reinterpret_cast<sockaddr_in&> (a.addr).sin_port = htons (localPort);
            addLocal (CandidateType::host, a, false, preference--);
        }
        ::freeifaddrs (list);
    }

    int findRemote (const addr_record_t& address) const
    {
        for (size_t i = 0; i < remotes.size(); ++i)
            if (turn::addrEqual (remotes[i].address, address))
                return (int) i;
        return -1;
    }

    // The relayed candidate's index, or -1 when no allocation was granted or its address was not
    // offered. An agent makes one successful allocation at most.
    int relayLocal() const
    {
        for (size_t i = 0; i < locals.size(); ++i)
            if (locals[i].relayed)
                return (int) i;
        return -1;
    }

    // Index of the first candidate that is not relayed. Datagrams read from the UDP socket are
    // credited to it.
    int hostLocal() const
    {
        for (size_t i = 0; i < locals.size(); ++i)
            if (! locals[i].relayed)
                return (int) i;
        return -1;
    }

    int findPair (int local, int remote) const
    {
        for (size_t i = 0; i < pairs.size(); ++i)
            if (pairs[i].local == local && pairs[i].remote == remote)
                return (int) i;
        return -1;
    }

    // Appends a waiting pair and returns its index. Callers look with findPair first, since
    // nothing here refuses a duplicate.
    int addPair (int local, int remote)
    {
        Pair p;
        p.local = local;
        p.remote = remote;
        const uint32_t l = locals[(size_t) local].candidate.priority;
        const uint32_t r = remotes[(size_t) remote].priority;
        // pairPriority wants the controlling side's priority first, which is ours or the other
        // side's depending on the role.
        p.priority = controlling ? pairPriority (l, r) : pairPriority (r, l);
        pairs.push_back (p);
        return (int) pairs.size() - 1;
    }

    // Adds just the pairs that are missing, so it can run after each new candidate without
    // touching the state or index of existing ones.
    void formPairs()
    {
        for (size_t l = 0; l < locals.size(); ++l)
            for (size_t r = 0; r < remotes.size(); ++r)
                if (findPair ((int) l, (int) r) < 0)
                    addPair ((int) l, (int) r);
    }

    void maybeGatheringDone()
    {
        // Runs from several places and reports once: after gather() was called and TURN has either
        // delivered or failed.
        if (gatheringDone || ! gatheringStarted || ! turnDone)
            return;
        gatheringDone = true;
        if (callbacks.onGatheringDone)
            post (callbacks.onGatheringDone);
        // checkAllFailed does nothing while gathering runs, so pairs that all failed in the
        // meantime are judged here.
        checkAllFailed();
    }

    // Sending --------------------------------------------------------------------------

    Route routeFor (const Pair& p) const
    {
        Route route;
        route.kind = locals[(size_t) p.local].relayed ? RouteKind::relayed : RouteKind::direct;
        route.to = remotes[(size_t) p.remote].address;
        return route;
    }

    bool sendToServer (const uint8_t* data, size_t size, bool& wakeNeeded)
    {
        // Over UDP the TURN traffic shares the socket with the checks, so that the server sees the
        // same local port the host candidates name.
        if (! turnViaStream)
            return turn::udpSendTo (socketCalls, udp, data, size, reinterpret_cast<const sockaddr*> (&turnServer.addr), turnServer.len) >= 0;
        // Until the connection, and with TLS its handshake, is complete, nothing is written. The
        // caller sees a failed send.
        if (stream == nullptr || turn::turn_stream_status (stream) != turn::turnStreamConnected)
            return false;
        bool wantWrite = false;
        const int result = turn::turn_stream_send (stream, reinterpret_cast<const char*> (data), size, &wantWrite);
        if (wantWrite)
            wakeNeeded = true;
        // A full buffer loses the message, much as a busy network loses a datagram. It is not
        // queued here for later.
        if (result == -EAGAIN)
            transportLog (LogLevel::info, "Send failed, buffer is full");
        else if (result < 0)
            transportLog (LogLevel::warning, "Send failed, errno=%d", -result);
        return result >= 0;
    }

    bool sendVia (const Route& route, const uint8_t* data, size_t size, bool& wakeNeeded)
    {
        if (route.kind == RouteKind::server)
            return sendToServer (data, size, wakeNeeded);
        if (route.kind == RouteKind::direct)
            return udp >= 0 && turn::udpSendTo (socketCalls, udp, data, size, reinterpret_cast<const sockaddr*> (&route.to.addr), route.to.len) >= 0;
        // Relaying needs a live allocation. The size limit keeps the length written below within
        // its two bytes.
        if (turnPhase != TurnPhase::allocated || size > largestRelayedDatagram)
            return false;
        // A bound channel costs 4 bytes a datagram, far less than a Send indication with its STUN
        // header and attributes.
        for (const auto& c : channels)
        {
            if (c.bound && turn::addrEqual (c.peer, route.to))
            {
                // The channel number, then the length, both high byte first. Five bytes on channel
                // 0x4000 begin with 40 00 00 05.
                std::vector<uint8_t> frame (4 + size);
                frame[0] = (uint8_t) (c.number >> 8);
                frame[1] = (uint8_t) c.number;
                frame[2] = (uint8_t) (size >> 8);
                frame[3] = (uint8_t) size;
                std::memcpy (frame.data() + 4, data, size);
                return sendToServer (frame.data(), frame.size(), wakeNeeded);
            }
        }
        // Without a bound channel the data goes in a Send indication. The first relayed checks
        // take this way, as a channel is requested once a pair is selected.
        std::array<uint8_t, 12> id {};
        if (! newTransactionId (id))
            return false;
        StunWriter w (stun::sendMethod, StunClass::indication, id);
        w.addXorAddress (stun::xorPeerAddress, route.to);
        w.add (stun::data, data, size);
        // TURN indications carry no credentials, hence the empty key.
        const auto bytes = w.finish ({}, false);
        return sendToServer (bytes.data(), bytes.size(), wakeNeeded);
    }

    // Sets the timing by route and kind and queues the request. Nothing is sent here: the next
    // runTransactions does it, because the first send is due now.
    void startTransaction (Transaction t)
    {
        // The route is tested before the kind. A check sent through the relay has the route
        // relayed, so it keeps the timing of a check.
        if (t.route.kind == RouteKind::server && turnViaStream)
        {
            t.rtoMs = streamTurnRtoMs;
            t.maxSends = 1;
        }
        else if (t.route.kind == RouteKind::server)
        {
            t.rtoMs = udpTurnRtoMs;
            t.maxSends = udpTurnMaxSends;
        }
        else if (t.kind == TxKind::consent)
        {
            // Three sends wait 200, 400 and 800 ms, 1.4 s in all. A lost consent check matters
            // little, as the next one follows on its own schedule.
            t.rtoMs = checkRtoMs;
            t.maxSends = 3;
        }
        else
        {
            t.rtoMs = checkRtoMs;
            t.maxSends = checkMaxSends;
        }
        t.nextSendMs = turn::nowMs();
        transactions.push_back (std::move (t));
    }

    // Sends what is due and retires what has used up its sends. The index moves on only past
    // entries that stay, since erasing shifts the next one into place.
    void runTransactions (bool& wakeNeeded)
    {
        const int64_t now = turn::nowMs();
        for (size_t i = 0; i < transactions.size();)
        {
            Transaction& t = transactions[i];
            if (t.nextSendMs > now)
            {
                ++i;
                continue;
            }
            if (t.sends >= t.maxSends)
            {
                // Copied and erased before onTimeout, which may add or erase transactions itself
                // and would leave the reference t dangling.
                const Transaction expired = t;
                transactions.erase (transactions.begin() + (long) i);
                onTimeout (expired);
                continue;
            }
            // The result is not looked at: a failed send counts like a lost packet and the
            // retransmission makes up for it.
            sendVia (t.route, t.bytes.data(), t.bytes.size(), wakeNeeded);
            // From 500 ms the fourth wait would be 4000 ms and is cut to 3200. Holding the shift
            // at 4 keeps the value from growing with the number of sends.
            const int backoff = std::min (longestRtoMs, t.rtoMs << std::min (t.sends, 4));
            ++t.sends;
            t.nextSendMs = now + (t.route.kind == RouteKind::server && turnViaStream ? t.rtoMs : backoff);
            ++i;
        }
    }

    // Removes the request with this id and hands it over; an unknown id, such as that of a second
    // answer, gives 0. A caller that rejects the answer must put the request back, or it would be
    // neither retransmitted nor timed out.
    int takeTransaction (const std::array<uint8_t, 12>& id, Transaction& out)
    {
        for (size_t i = 0; i < transactions.size(); ++i)
        {
            if (transactions[i].id == id)
            {
                out = std::move (transactions[i]);
                transactions.erase (transactions.begin() + (long) i);
                return 1;
            }
        }
        return 0;
    }

    // TURN -----------------------------------------------------------------------------

    void configureTurn()
    {
        if (config.servers.empty())
            return;
        // Only the first server of the list is used.
        const IceServer& server = config.servers.front();
        // Returning leaves the phase at none, so gathering ends without a relay. The same holds
        // when the name does not resolve.
        if (server.transport == TurnTransport::tls && ! turn::turn_stream_tls_supported())
        {
            transportLog (LogLevel::warning, "TURN over TLS is not supported by this build, ignoring server");
            return;
        }
        turnConfig = server;
        const bool streamed = server.transport != TurnTransport::udp;
        // A port of 0 selects the standard one: 5349 for TLS, 3478 for UDP and TCP.
        const uint16_t port = server.port != 0 ? server.port : (server.transport == TurnTransport::tls ? 5349 : 3478);
        addrinfo hints {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = streamed ? SOCK_STREAM : SOCK_DGRAM;
        addrinfo* found = nullptr;
        const std::string portText = std::to_string (port);
        if (::getaddrinfo (server.host.c_str(), portText.c_str(), &hints, &found) != 0 || found == nullptr)
        {
            transportLog (LogLevel::warning, "TURN server address resolution failed");
            return;
        }
        // Takes the first address found; the hints allow IPv4 alone, to match the socket.
        std::memcpy (&turnServer.addr, found->ai_addr, found->ai_addrlen);
        turnServer.len = (socklen_t) found->ai_addrlen;
        turnServer.stream = streamed;
        ::freeaddrinfo (found);
        turnViaStream = streamed;
        streamWanted = streamed;
        const char* suffix = server.transport == TurnTransport::tls ? " (TLS)" : server.transport == TurnTransport::tcp ? " (TCP)"
                                                                                                                        : "";
        transportLog (LogLevel::info, "Using TURN server %s:%s%s", server.host.c_str(), portText.c_str(), suffix);
        // Set before anything is sent. With UDP it makes announceCandidates hold the host
        // candidates back from the very first one on.
        turnPhase = TurnPhase::allocating;
    }

    void openStream()
    {
        streamTried = true;
        const bool tls = turnConfig.transport == TurnTransport::tls;
        transportLog (LogLevel::debug, "Attempting TURN connection over %s to %s", tls ? "TLS" : "TCP", turn::addrText (turnServer).c_str());
        // The connect is made here and the descriptor handed over, so that the local port comes
        // from the configured range.
        const int fd = connectFromRange();
        stream = fd < 0 ? nullptr : turn::turn_stream_adopt (fd, &turnServer, turnConfig.host.c_str(), tls, turn::turnStreamTimeoutMs);
        // Remembered so that processStream reports a status when it changes and not on each round.
        // Without a stream the failure takes the same path as a lost connection.
        streamStatus = stream != nullptr ? turn::turnStreamPending : turn::turnStreamClosed;
        if (stream == nullptr)
            onStreamStatus (turn::turnStreamClosed);
    }

    /** A TCP socket bound to a port of the configured range, its connect to the TURN server
        started; -1 (logged) when none could be made. */
    int connectFromRange()
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
        if (fd < 0)
        {
            transportLog (LogLevel::warning, "TCP socket creation failed, errno=%d", errno);
            return -1;
        }
        uint16_t port = 0;
        if (! bindInRange (fd, {}, port))
        {
            transportLog (LogLevel::error, "No free TCP port in %u-%u", (unsigned) rangeBegin(), (unsigned) rangeEnd());
            ::close (fd);
            return -1;
        }
        // On a non-blocking socket EINPROGRESS is the normal answer. The connection completes, or
        // fails, under the poller.
        if (::connect (fd, reinterpret_cast<const sockaddr*> (&turnServer.addr), turnServer.len) != 0 && errno != EINPROGRESS)
        {
            transportLog (LogLevel::warning, "TCP connection failed, errno=%d", errno);
            ::close (fd);
            return -1;
        }
        return fd;
    }

    void processStream (short revents)
    {
        // A stream given up after a 437 is closed unread on the next poll round.
        if (streamRestart)
            return;
        const int after = turn::turn_stream_process (stream, revents);
        if (after != streamStatus)
        {
            streamStatus = after;
            onStreamStatus (after);
        }
        if (streamStatus != turn::turnStreamConnected)
            return;
        char buffer[turn::turnStreamReadSize];
        // Reads until the stream is empty, since one poll event may stand for many messages.
        for (int i = 0; i < readsPerPoll; ++i)
        {
            const int n = turn::turn_stream_recv (stream, buffer, sizeof (buffer));
            if (n == 0)
                return;
            if (n < 0)
            {
                transportLog (LogLevel::debug, "TURN stream closed");
                streamStatus = turn::turnStreamClosed;
                onStreamStatus (turn::turnStreamClosed);
                return;
            }
            handleServerMessage (reinterpret_cast<const uint8_t*> (buffer), (size_t) n);
            // The message just handled may have been a 437 that gave this stream up. What is left
            // on it belongs to the old attempt.
            if (streamRestart)
                return;
        }
        transportLog (LogLevel::verbose, "Fairness limit reached, will continue on next poll");
        // Asks for another round, as data already taken into the stream's own buffers, TLS ones
        // for instance, may not make the descriptor readable again.
        IcePoller::shared().wake();
    }

    void onStreamStatus (int status)
    {
        if (status == turn::turnStreamConnected)
        {
            transportLog (LogLevel::debug, "STUN entry %d: Connected to the TURN server", 0);
            // The Allocate had to wait for the connection. In any other phase a connected stream
            // starts nothing.
            if (turnPhase == TurnPhase::waitingForStream)
                startAllocate();
            return;
        }
        // A stream still connecting is no news. Any status besides these two means that the
        // connection is gone, and the allocation with it.
        if (status == turn::turnStreamPending)
            return;
        transportLog (LogLevel::info, "Lost the connection to the TURN server");
        failTurn();
    }

    void failTurn()
    {
        // Several failures can arrive for one loss, such as a closed stream and a timed-out
        // request; the first does the work.
        if (turnPhase == TurnPhase::failed)
            return;
        turnPhase = TurnPhase::failed;
        // Requests to the server and checks through the relay can no longer be answered. Direct
        // checks carry on.
        transactions.erase (std::remove_if (transactions.begin(), transactions.end(), [] (const Transaction& t)
                                            { return t.route.kind != RouteKind::direct; }),
                            transactions.end());
        // Relayed pairs that had succeeded fail too, which is what selectedPairLost below looks
        // for.
        for (auto& p : pairs)
            if (locals[(size_t) p.local].relayed && p.state != PairState::failed)
                p.state = PairState::failed;
        turnDone = true;
        // The phase is failed by now, so host candidates held back for the Allocate go out, with
        // the port the socket has.
        announceCandidates();
        maybeGatheringDone();
        checkAllFailed();
        selectedPairLost();
    }

    /** After the selected pair failed under a connection (its relay went): the best other
        valid pair takes over; with every pair failed the connection has failed, at once
        rather than when consent runs out. With checks still open, consent decides. */
    void selectedPairLost()
    {
        if (selected < 0 || pairs[(size_t) selected].state != PairState::failed)
            return;
        if (state != IceState::connected && state != IceState::completed && state != IceState::disconnected)
            return;
        // Picks the highest priority among the pairs that already succeeded. No new check is
        // needed before data flows on it.
        int best = -1;
        for (size_t i = 0; i < pairs.size(); ++i)
            if (pairs[i].state == PairState::succeeded && (best < 0 || pairs[i].priority > pairs[(size_t) best].priority))
                best = (int) i;
        if (best >= 0)
        {
            transportLog (LogLevel::info, "Selected pair lost, continuing on another valid pair");
            select (best);
            return;
        }
        const bool open = std::any_of (pairs.begin(), pairs.end(), [] (const Pair& p)
                                       { return p.state != PairState::failed; });
        if (open)
            return;
        transportLog (LogLevel::info, "Selected pair lost and no other pair is valid");
        setState (IceState::failed);
        // TURN requests are left alone; the checks have no further use once the state is failed.
        transactions.erase (std::remove_if (transactions.begin(), transactions.end(), [] (const Transaction& t)
                                            { return t.kind == TxKind::check || t.kind == TxKind::consent; }),
                            transactions.end());
    }

    std::vector<uint8_t> turnRequest (uint16_t method, const std::array<uint8_t, 12>& id, const std::function<void (StunWriter&)>& attributes)
    {
        StunWriter w (method, StunClass::request, id);
        attributes (w);
        // The key is empty until a 401 has supplied the realm and nonce, so the first Allocate
        // goes out without credentials.
        if (! turnKey.empty())
        {
            w.addText (stun::username, turnConfig.user);
            w.addText (stun::realm, turnRealm);
            w.addText (stun::nonce, turnNonce);
        }
        return w.finish (turnKey, true);
    }

    void sendTurnRequest (TxKind kind, uint16_t method, const addr_record_t& peer, const std::function<void (StunWriter&)>& attributes)
    {
        Transaction t;
        t.kind = kind;
        t.peer = peer;
        if (! newTransactionId (t.id))
        {
            transportLog (LogLevel::error, "No bytes from the OS random source");
            // The error is reported within this call. A caller must therefore set its pending flag
            // beforehand, or the flag would be set after the failure had cleared it and the
            // request would not be retried.
            onTurnError (t, notSent);
            return;
        }
        t.route.kind = RouteKind::server;
        t.bytes = turnRequest (method, t.id, attributes);
        startTransaction (std::move (t));
    }

    void startAllocate()
    {
        turnPhase = TurnPhase::allocating;
        sendTurnRequest (TxKind::allocate, stun::allocate, {}, [] (StunWriter& w)
                         {
            // 17 is the IP protocol number of UDP. It sits in the top byte of the attribute and
            // the other three are reserved.
            w.add32 (stun::requestedTransport, 17u << 24);
            w.add32 (stun::lifetime, requestedLifetimeSeconds); });
    }

    void ensurePermissions()
    {
        if (turnPhase != TurnPhase::allocated)
            return;
        for (const auto& r : remotes)
        {
            // One permission serves a host, so a second remote at the same address with another
            // port asks for nothing new.
            const bool known = std::any_of (permissions.begin(), permissions.end(), [&r] (const Permission& p)
                                            { return sameHost (p.peer, r.address); });
            if (! known)
            {
                Permission p;
                p.peer = r.address;
                permissions.push_back (p);
            }
        }
        // A new permission is asked for at once; one whose request failed waits out its pause.
        const int64_t now = turn::nowMs();
        // A new entry has refreshAtMs at 0 and passes at once; after a failure the time lies 5 s
        // ahead.
        for (auto& p : permissions)
            if (! p.installed && ! p.pending && now >= p.refreshAtMs)
                requestPermission (p);
    }

    void requestPermission (Permission& p)
    {
        // Set before sending, because a request that cannot be made clears it again inside the
        // call. While it is set the timers leave this permission alone.
        p.pending = true;
        const addr_record_t peer = p.peer;
        sendTurnRequest (TxKind::permission, stun::createPermission, peer, [peer] (StunWriter& w)
                         { w.addXorAddress (stun::xorPeerAddress, peer); });
    }

    void requestChannel (Channel& c)
    {
        c.pending = true;
        const addr_record_t peer = c.peer;
        const uint16_t number = c.number;
        sendTurnRequest (TxKind::channelBind, stun::channelBind, peer, [peer, number] (StunWriter& w)
                         {
            // The number fills the upper two bytes and the lower two are reserved: 0x4000 is sent
            // as 0x40000000.
            w.add32 (stun::channelNumber, (uint32_t) number << 16);
            w.addXorAddress (stun::xorPeerAddress, peer); });
    }

    bool permitted (const addr_record_t& peer) const
    {
        return std::any_of (permissions.begin(), permissions.end(), [&peer] (const Permission& p)
                            { return p.installed && sameHost (p.peer, peer); });
    }

    // The server wants a fresh nonce. The request is built again with it, under a new transaction
    // id, by the method that made it in the first place.
    void resendWithNonce (const Transaction& t, const StunMessage& m)
    {
        const std::string nonce = m.text (stun::nonce);
        // Counts stale nonces since the last success. The ninth ends as an ordinary error, so a
        // server that rejects each nonce it hands out cannot keep the agent in a loop. 763 bytes
        // is the longest nonce STUN allows.
        if (nonce.empty() || nonce.size() > 763 || ++staleNonces > 8)
        {
            onTurnError (t, 438);
            return;
        }
        turnNonce = nonce;
        if (t.kind == TxKind::allocate)
            startAllocate();
        else if (t.kind == TxKind::refresh)
            refreshAllocation();
        else if (t.kind == TxKind::permission)
        {
            for (auto& p : permissions)
                if (sameHost (p.peer, t.peer))
                    requestPermission (p);
        }
        else if (t.kind == TxKind::channelBind)
        {
            for (auto& c : channels)
                if (turn::addrEqual (c.peer, t.peer))
                    requestChannel (c);
        }
    }

    void refreshAllocation()
    {
        sendTurnRequest (TxKind::refresh, stun::refresh, {}, [] (StunWriter& w)
                         { w.add32 (stun::lifetime, requestedLifetimeSeconds); });
        turnRefreshAtMs = 0;
    }

    /** After an Allocate answered 437: a new Allocate, unauthenticated as the first, from
        another local port (a new UDP socket, whose port the host candidates take, or a new
        stream connection); false when the retries are used up or no other port is free.
        The host candidates wait for the Allocate to settle, so none has left with the old
        port. */
    bool allocateFromAnotherAddress()
    {
        if (mismatchRetries >= mostMismatchRetries)
            return false;
        ++mismatchRetries;
        // Their answers would belong to the address being left.
        transactions.erase (std::remove_if (transactions.begin(), transactions.end(), [] (const Transaction& t)
                                            { return t.route.kind == RouteKind::server; }),
                            transactions.end());
        // An empty key is also what lets handleTurnResponse accept a new 401 with its realm and
        // nonce; with the old key in place that 401 would end the attempt.
        turnKey.clear();
        turnRealm.clear();
        turnNonce.clear();
        staleNonces = 0;
        if (turnViaStream)
        {
            // The stream is read from further up this call: replaced on the next poll round.
            streamRestart = true;
            // The next collect() opens the new stream for this phase, and onStreamStatus starts
            // the Allocate when it is connected.
            turnPhase = TurnPhase::waitingForStream;
            transportLog (LogLevel::info, "TURN allocation mismatch, allocating again on a new connection (%d of %d)",
                          mismatchRetries, mostMismatchRetries);
            return true;
        }
        // Listed before openSocket(), whose search for a port skips the listed ones.
        mismatchedPorts.push_back (localPort);
        // The old socket stays open until a new one is bound. If none can be had it is put back
        // and the host candidates remain valid with their old port.
        const int old = udp;
        udp = -1;
        openSocket();
        if (udp < 0)
        {
            udp = old;
            return false;
        }
        ::close (old);
        for (auto& l : locals)
            if (! l.relayed)
                reinterpret_cast<sockaddr_in&> (l.candidate.address.addr).sin_port = htons (localPort);
        transportLog (LogLevel::info, "TURN allocation mismatch, allocating again from port %u (%d of %d)",
                      (unsigned) localPort, mismatchRetries, mostMismatchRetries);
        startAllocate();
        return true;
    }

    /** code: a STUN error code, or one of the failures below. */
    static constexpr int noAnswer = 0;
    // The codes of our own are zero or negative, so they cannot be mistaken for STUN error codes,
    // which begin at 300.
    static constexpr int unusableAnswer = -1;
    static constexpr int notSent = -2;

    static std::string failureText (int code)
    {
        if (code == noAnswer)
            return "no answer";
        if (code == unusableAnswer)
            return "an answer without a relayed address";
        if (code == notSent)
            return "the request could not be made";
        return "error " + std::to_string (code);
    }

    void onTurnError (const Transaction& t, int code)
    {
        const std::string why = failureText (code);
        if (t.kind == TxKind::allocate)
        {
            transportLog (LogLevel::warning, "TURN allocation failed, %s", why.c_str());
            // A 437 tries another address first; any other code, or no address left to try, ends
            // TURN for this agent.
            if (code != 437 || ! allocateFromAnotherAddress())
                failTurn();
        }
        else if (t.kind == TxKind::refresh)
        {
            // Only 437 says the server holds no allocation for us. Another error or no answer
            // leaves the allocation in place on the server, so the refresh is tried again
            // after the pause of a permission, until the allocation's lifetime runs out.
            if (code == 437)
            {
                transportLog (LogLevel::warning, "TURN refresh failed, %s, the allocation is gone", why.c_str());
                failTurn();
                return;
            }
            transportLog (LogLevel::warning, "TURN refresh failed, %s, trying again in %d s", why.c_str(),
                          (int) (turnRetryMs / 1000));
            // The tries repeat every 5 s or so until one is answered or allocationEndsMs passes,
            // when runTurnTimers gives the allocation up.
            turnRefreshAtMs = turn::nowMs() + turnRetryMs;
        }
        else if (t.kind == TxKind::permission)
        {
            transportLog (LogLevel::warning, "TURN permission failed, %s", why.c_str());
            // A request that failed, the first or a refresh, is tried again after a pause, not
            // at once on every wake.
            for (auto& p : permissions)
            {
                if (sameHost (p.peer, t.peer))
                {
                    p.pending = false;
                    // installed is not touched: after a failed refresh the permission is still
                    // taken to hold, and its pairs go on.
                    p.refreshAtMs = turn::nowMs() + turnRetryMs;
                }
            }
        }
        else if (t.kind == TxKind::channelBind)
        {
            transportLog (LogLevel::info, "TURN channel binding failed, %s", why.c_str());
            for (auto& c : channels)
            {
                if (turn::addrEqual (c.peer, t.peer))
                {
                    c.pending = false;
                    // bound is not touched either. A channel that was bound stays in use, and one
                    // that was not leaves the data in Send indications.
                    c.refreshAtMs = turn::nowMs() + turnRetryMs;
                }
            }
        }
    }

    void handleTurnResponse (const uint8_t* data, size_t size, const StunMessage& m)
    {
        Transaction t;
        // An answer to nothing we asked, or a repeated one, ends here.
        if (! takeTransaction (m.transactionId, t))
            return;
        // Once the key is known a success must be signed; errors (401, 438) may come unsigned.
        const bool unsignedSuccess = m.messageClass == StunClass::success && m.integrityOffset == 0;
        if (! turnKey.empty() && (unsignedSuccess || (m.integrityOffset != 0 && ! checkIntegrity (data, size, m, turnKey))))
        {
            transportLog (LogLevel::warning, "TURN response failed the integrity check");
            // Put back, so that the genuine answer can still arrive; failing that, the request
            // runs into its timeout.
            transactions.push_back (std::move (t));
            return;
        }
        const int64_t now = turn::nowMs();
        if (m.messageClass == StunClass::error)
        {
            const int code = m.errorCode();
            // The expected first refusal, which brings the realm and nonce the key is made from. A
            // 401 when the key is already known means that the credentials were refused, and goes
            // to onTurnError.
            if (code == 401 && t.kind == TxKind::allocate && turnKey.empty() && m.has (stun::realm) && m.has (stun::nonce))
            {
                turnRealm = m.text (stun::realm).substr (0, 763);
                turnNonce = m.text (stun::nonce).substr (0, 763);
                turnKey = longTermKey (turnConfig.user, turnRealm, turnConfig.password);
                startAllocate();
                return;
            }
            if (code == 438)
            {
                resendWithNonce (t, m);
                return;
            }
            onTurnError (t, code);
            return;
        }
        // Any success ends the row of stale nonces counted in resendWithNonce.
        staleNonces = 0;
        if (t.kind == TxKind::allocate)
        {
            addr_record_t relayed;
            // The sockets and candidates are IPv4, so a relay address of another family is of no
            // use.
            if (! m.xorAddress (stun::xorRelayedAddress, relayed) || relayed.addr.ss_family != AF_INET)
            {
                onTurnError (t, unusableAnswer);
                return;
            }
            // The requested 600 s stand when the answer names no lifetime.
            uint32_t lifetime = requestedLifetimeSeconds;
            m.number32 (stun::lifetime, lifetime);
            // Has to change before announceCandidates, which holds host candidates back for as
            // long as the phase is allocating over UDP.
            turnPhase = TurnPhase::allocated;
            announceCandidates();
            grantedRefreshMs = refreshDelayMs (lifetime);
            turnRefreshAtMs = now + grantedRefreshMs;
            // For 600 s the refresh is due after 540 s and the allocation is written off after 600
            // s, which leaves 60 s for retries.
            allocationEndsMs = now + (int64_t) std::max<uint32_t> (1, lifetime) * 1000;
            // In loopback mode a relay address outside the loopback network is not offered, though
            // the allocation itself is kept up.
            if (! config.loopbackOnly || isLoopbackV4 (relayed))
                addLocal (CandidateType::relayed, relayed, true, 65535);
            turnDone = true;
            maybeGatheringDone();
            // Remotes that arrived before the allocation get their permissions now.
            ensurePermissions();
        }
        else if (t.kind == TxKind::refresh)
        {
            uint32_t lifetime = requestedLifetimeSeconds;
            m.number32 (stun::lifetime, lifetime);
            grantedRefreshMs = refreshDelayMs (lifetime);
            turnRefreshAtMs = now + grantedRefreshMs;
            allocationEndsMs = now + (int64_t) std::max<uint32_t> (1, lifetime) * 1000;
        }
        else if (t.kind == TxKind::permission)
        {
            for (auto& p : permissions)
            {
                if (sameHost (p.peer, t.peer))
                {
                    p.installed = true;
                    p.pending = false;
                    // With 600 s granted this is 240 s. With 120 s granted the allocation's own 60
                    // s is the smaller and applies.
                    p.refreshAtMs = now + std::min (permissionRefreshMs, grantedRefreshMs);
                }
            }
        }
        else if (t.kind == TxKind::channelBind)
        {
            for (auto& c : channels)
            {
                if (turn::addrEqual (c.peer, t.peer))
                {
                    if (! c.bound)
                        transportLog (LogLevel::debug, "TURN channel 0x%04X bound", (unsigned) c.number);
                    c.bound = true;
                    c.pending = false;
                    c.refreshAtMs = now + std::min (channelRefreshMs, grantedRefreshMs);
                }
            }
        }
    }

    void handleServerMessage (const uint8_t* data, size_t size)
    {
        // The first byte tells the two formats apart: channel numbers begin with 0x40 to 0x4F,
        // while a STUN message has its top two bits clear and stays below 0x40.
        if (size >= 4 && data[0] >= 0x40 && data[0] <= 0x4F)
        {
            const uint16_t number = (uint16_t) (data[0] << 8 | data[1]);
            const size_t length = (size_t) (data[2] << 8 | data[3]);
            // A frame that claims more than arrived is dropped; bytes beyond the stated length,
            // such as padding, are ignored. The test for 4 bytes above keeps this subtraction from
            // wrapping.
            if (length > size - 4)
                return;
            for (const auto& c : channels)
                if (c.bound && c.number == number)
                    relayedDatagram (c.peer, data + 4, length);
            return;
        }
        StunMessage m;
        if (! parseStun (data, size, m))
            return;
        // What a peer sends arrives in a Data indication while no channel is bound to its address.
        if (m.messageClass == StunClass::indication && m.method == stun::dataMethod)
        {
            addr_record_t peer;
            const StunAttribute* payload = m.find (stun::data);
            if (m.xorAddress (stun::xorPeerAddress, peer) && payload != nullptr)
                relayedDatagram (peer, payload->value.data(), payload->value.size());
            return;
        }
        if (m.messageClass == StunClass::success || m.messageClass == StunClass::error)
            handleTurnResponse (data, size, m);
    }

    void relayedDatagram (const addr_record_t& peer, const uint8_t* data, size_t size)
    {
        // The payload is handled like a datagram from the socket, but credited to the relayed
        // candidate, so that answers and pairs use the relay. Without such a candidate it is
        // dropped.
        const int local = relayLocal();
        if (local < 0)
            return;
        if (looksLikeStun (data, size))
        {
            StunMessage m;
            if (parseStun (data, size, m))
                handleIceStun (local, peer, data, size, m);
            return;
        }
        deliverData (local, peer, data, size);
    }

    // Connectivity checks --------------------------------------------------------------

    bool checksRunning() const
    {
        return ! remotePassword.empty() && state != IceState::failed && state != IceState::closed;
    }

    bool eligible (const Pair& p) const
    {
        // Without a permission the server would drop the check. The pair stays waiting and becomes
        // eligible when the permission is granted.
        return ! locals[(size_t) p.local].relayed || (turnPhase == TurnPhase::allocated && permitted (remotes[(size_t) p.remote].address));
    }

    bool hasWaitingPair() const
    {
        for (const auto& p : pairs)
            if (p.state == PairState::waiting && eligible (p))
                return true;
        // A queued check counts as work even when no pair is in the waiting state.
        return ! triggered.empty();
    }

    void startChecking()
    {
        // The password, a remote candidate or both may still be missing; the calls that supply
        // them each come here, so the order does not matter.
        if (remotePassword.empty() || remotes.empty() || closed.load())
            return;
        if (state == IceState::newState)
            setState (IceState::checking);
    }

    // Builds a check, nomination or consent request for a pair and queues it. The kind decides
    // what its answer or timeout does.
    void sendCheck (int pairIndex, bool nominate, TxKind kind)
    {
        Pair& p = pairs[(size_t) pairIndex];
        Transaction t;
        if (! newTransactionId (t.id))
        {
            transportLog (LogLevel::error, "No bytes from the OS random source");
            p.state = PairState::failed;
            return;
        }
        t.kind = kind;
        t.pair = pairIndex;
        t.nominate = nominate;
        t.route = routeFor (p);
        StunWriter w (stun::binding, StunClass::request, t.id);
        // The receiver's fragment comes first, then ours. That is why handleCheckRequest looks for
        // our own fragment at the start.
        w.addText (stun::username, remoteUfrag + ":" + ufrag);
        // The priority the other side is to give us if this check shows it an address it does not
        // know: 1862270975, the value for a peer-reflexive candidate.
        w.add32 (stun::priority, candidatePriority (CandidateType::peerReflexive, 65535));
        if (controlling)
        {
            w.add64 (stun::iceControlling, tiebreaker);
            if (nominate)
                w.addFlag (stun::useCandidate);
        }
        else
        {
            w.add64 (stun::iceControlled, tiebreaker);
        }
        // Signed with the password of the side that receives it. handleCheckRequest checks
        // incoming requests against our own in the same way.
        t.bytes = w.finish (remotePassword, true);
        // A pair that has succeeded keeps that state through a nomination, so its data is still
        // accepted meanwhile.
        if (kind == TxKind::check && p.state != PairState::succeeded)
            p.state = PairState::inProgress;
        startTransaction (std::move (t));
    }

    void runChecks()
    {
        const int64_t now = turn::nowMs();
        if (! checksRunning() || now < nextCheckMs)
            return;
        int next = -1;
        // Checks prompted by the other side go first: its packet has just got through, so the path
        // is likely to work.
        while (! triggered.empty() && next < 0)
        {
            const int candidate = triggered.front();
            triggered.erase (triggered.begin());
            // A queued pair that is already being checked or valid needs no other check. One not
            // yet eligible leaves the queue, but it is still waiting and the search below finds it
            // later.
            if (pairs[(size_t) candidate].state != PairState::inProgress && pairs[(size_t) candidate].state != PairState::succeeded && eligible (pairs[(size_t) candidate]))
                next = candidate;
        }
        // With nothing triggered, the waiting pair of the highest priority is next.
        if (next < 0)
        {
            for (size_t i = 0; i < pairs.size(); ++i)
                if (pairs[i].state == PairState::waiting && eligible (pairs[i]) && (next < 0 || pairs[i].priority > pairs[(size_t) next].priority))
                    next = (int) i;
        }
        if (next < 0)
            return;
        sendCheck (next, false, TxKind::check);
        nextCheckMs = now + checkPacingMs;
    }

    // Answers once and keeps nothing. If the answer is lost, the other side repeats its request
    // and gets a new one.
    void respond (int local, const addr_record_t& to, const StunMessage& request, int errorCode, const std::vector<uint16_t>& unknown = {})
    {
        StunWriter w (stun::binding, errorCode == 0 ? StunClass::success : StunClass::error, request.transactionId);
        // Tells the other side the address its request came from, from which it can learn about a
        // NAT on the way.
        if (errorCode == 0)
            w.addXorAddress (stun::xorMappedAddress, to);
        else
            w.addErrorCode (errorCode, errorCode == 400 ? "Bad Request" : errorCode == 401 ? "Unauthorized"
                                                                      : errorCode == 420   ? "Unknown Attribute"
                                                                                           : "Role Conflict");
        if (errorCode == 420)
            w.addUnknownAttributes (unknown);
        // A request whose credentials did not check out gets an unsigned answer.
        const bool signedAnswer = errorCode != 400 && errorCode != 401;
        const auto bytes = w.finish (signedAnswer ? password : std::string(), true);
        Route route;
        route.kind = locals[(size_t) local].relayed ? RouteKind::relayed : RouteKind::direct;
        route.to = to;
        bool wakeNeeded = false;
        sendVia (route, bytes.data(), bytes.size(), wakeNeeded);
    }

    void handleIceStun (int local, const addr_record_t& source, const uint8_t* data, size_t size, const StunMessage& m)
    {
        if (m.method != stun::binding)
            return;
        // A message without a fingerprint is accepted; one whose fingerprint is wrong is not STUN
        // meant for us.
        if (m.fingerprintOffset != 0 && ! checkFingerprint (data, size, m))
            return;
        if (m.messageClass == StunClass::request)
            handleCheckRequest (local, source, data, size, m);
        else if (m.messageClass == StunClass::success || m.messageClass == StunClass::error)
            handleCheckResponse (local, source, data, size, m);
    }

    void handleCheckRequest (int local, const addr_record_t& source, const uint8_t* data, size_t size, const StunMessage& m)
    {
        // Without USERNAME or MESSAGE-INTEGRITY the request is malformed (400); a name that is
        // not ours or an integrity that fails is unauthorised (401). Neither creates a pair.
        if (! m.has (stun::username) || m.integrityOffset == 0)
        {
            respond (local, source, m, 400);
            return;
        }
        const std::string user = m.text (stun::username);
        // The colon is part of the comparison, so a longer name that merely begins with our
        // fragment does not pass.
        if (user.rfind (ufrag + ":", 0) != 0 || ! checkIntegrity (data, size, m, password))
        {
            respond (local, source, m, 401);
            return;
        }
        // An attribute the request requires us to understand and we do not: 420, signed,
        // naming it; the request has no other effect.
        const auto unknown = unknownRequiredAttributes (m);
        if (! unknown.empty())
        {
            respond (local, source, m, 420, unknown);
            return;
        }
        uint64_t theirs = 0;
        if (controlling && m.number64 (stun::iceControlling, theirs))
        {
            // Both sides claim to be controlling. The larger tiebreaker keeps the role: with ours
            // 9 and theirs 5 we answer 487 and they switch; with ours 5 and theirs 9 we switch and
            // go on with the request.
            if (tiebreaker >= theirs)
            {
                respond (local, source, m, 487);
                return;
            }
            switchRole (false);
        }
        else if (! controlling && m.number64 (stun::iceControlled, theirs))
        {
            // Both sides claim to be controlled. The smaller tiebreaker keeps that role and
            // answers 487; otherwise we take over as controlling.
            if (tiebreaker < theirs)
            {
                respond (local, source, m, 487);
                return;
            }
            switchRole (true);
        }
        int remote = findRemote (source);
        if (remote < 0)
        {
            // With the list full, or the source outside the loopback network in loopback mode, the
            // request gets no answer and makes no pair.
            if ((config.loopbackOnly && ! isLoopbackV4 (source)) || remotes.size() >= mostRemoteCandidates)
                return;
            Candidate c;
            c.type = CandidateType::peerReflexive;
            c.address = source;
            c.address.stream = false;
            uint32_t priority = 0;
            // The request carries the priority its sender gives to a candidate found this way.
            // Without it a low one is made up.
            c.priority = m.number32 (stun::priority, priority) ? priority : candidatePriority (CandidateType::peerReflexive, 0);
            c.foundation = "prflx";
            remotes.push_back (c);
            remote = (int) remotes.size() - 1;
        }
        // The answer needs only our own password, so a check is answered even before the remote
        // credentials have arrived.
        respond (local, source, m, 0);
        int p = findPair (local, remote);
        if (p < 0)
            p = addPair (local, remote);
        startChecking();
        if (m.has (stun::useCandidate) && ! controlling)
        {
            pairs[(size_t) p].useCandidateReceived = true;
            // A pair already valid is nominated now. Otherwise useCandidateReceived keeps the
            // nomination until our own check succeeds.
            if (pairs[(size_t) p].state == PairState::succeeded)
                nominated (p);
        }
        if (pairs[(size_t) p].state == PairState::waiting || pairs[(size_t) p].state == PairState::failed)
        {
            // A failed pair gets another chance, since the request shows that the path works at
            // least in one direction.
            pairs[(size_t) p].state = PairState::waiting;
            // One queued check per pair: repeated requests before the remote credentials or
            // after failure, when nothing takes from the queue, must not grow it.
            if (std::find (triggered.begin(), triggered.end(), p) == triggered.end())
                triggered.push_back (p);
        }
    }

    // The two priorities change places in the formula. For a local 5 and a remote 3 the
    // controlling side has the final 1 and the controlled side does not; the rest stays equal.
    void switchRole (bool nowControlling)
    {
        controlling = nowControlling;
        for (auto& p : pairs)
        {
            const uint32_t l = locals[(size_t) p.local].candidate.priority;
            const uint32_t r = remotes[(size_t) p.remote].priority;
            p.priority = controlling ? pairPriority (l, r) : pairPriority (r, l);
        }
    }

    /** A response counts only when it came back on the path the request took: from the
        address the request went to, to the local candidate it left from (RFC 8445
        7.2.5.2.1). A signed response from elsewhere fails the check (consent ignores it and
        waits for a proper answer); an unsigned one is ignored, so that a forged datagram
        cannot fail a pair. */
    void handleCheckResponse (int local, const addr_record_t& source, const uint8_t* data, size_t size, const StunMessage& m)
    {
        Transaction t;
        if (! takeTransaction (m.transactionId, t))
            return;
        // The id belongs to a TURN request, which an answer from the other side cannot settle, so
        // the request goes back.
        if (t.kind != TxKind::check && t.kind != TxKind::consent)
        {
            transactions.push_back (std::move (t));
            return;
        }
        // An answer we cannot authenticate changes nothing: the request goes back and keeps its
        // retransmissions.
        if (! checkIntegrity (data, size, m, remotePassword))
        {
            transactions.push_back (std::move (t));
            return;
        }
        const bool symmetric = pairs[(size_t) t.pair].local == local && turn::addrEqual (source, t.route.to);
        if (! symmetric)
        {
            transportLog (LogLevel::info, "Check response from another address than the check went to");
            if (t.kind == TxKind::consent)
            {
                transactions.push_back (std::move (t));
                return;
            }
            pairs[(size_t) t.pair].state = PairState::failed;
            // The nomination did not get through, so maybeNominate may make another.
            if (t.nominate && ! completedOnce)
                nominationSent = false;
            checkAllFailed();
            return;
        }
        if (m.messageClass == StunClass::error)
        {
            // The other side keeps its role in the conflict. We take the opposite one and check
            // the same pair again, with a new request that carries the new role.
            if (m.errorCode() == 487 && t.kind == TxKind::check)
            {
                switchRole (! controlling);
                sendCheck (t.pair, false, TxKind::check);
            }
            else if (t.kind == TxKind::check)
            {
                pairs[(size_t) t.pair].state = PairState::failed;
                checkAllFailed();
            }
            return;
        }
        const int64_t now = turn::nowMs();
        if (t.kind == TxKind::consent)
        {
            // An authenticated consent answer restarts the silence that runConsent measures, and
            // ends a disconnected state.
            lastConsentMs = now;
            if (state == IceState::disconnected)
                setState (completedOnce ? IceState::completed : IceState::connected);
            return;
        }
        Pair& p = pairs[(size_t) t.pair];
        p.state = PairState::succeeded;
        // Until a nomination the selection moves to each better pair that turns out valid, so data
        // can flow early. After it the selection stays put.
        if (selected < 0 || (! completedOnce && p.priority > pairs[(size_t) selected].priority))
            select (t.pair);
        if (state == IceState::checking)
            setState (IceState::connected);
        // Starts the nominationWaitMs during which maybeNominate waits for better pairs.
        if (firstSuccessMs == 0)
            firstSuccessMs = now;
        if (controlling)
        {
            if (t.nominate)
                nominated (t.pair);
            else
                maybeNominate();
        }
        else if (p.useCandidateReceived)
        {
            // The other side's nomination came before this success and takes effect now.
            nominated (t.pair);
        }
    }

    /** The controlling side nominates the best valid pair once no better pair is still
        being checked, or nominationWaitMs after the first valid pair at the latest. */
    void maybeNominate()
    {
        // Runs on each valid answer and on each timer round; nominationSent keeps it to one
        // nomination at a time.
        if (! controlling || nominationSent || completedOnce || selected < 0)
            return;
        // The selected pair is the best valid one, because handleCheckResponse moves the selection
        // upwards before a nomination.
        const uint64_t best = pairs[(size_t) selected].priority;
        const bool betterPending = std::any_of (pairs.begin(), pairs.end(), [best] (const Pair& p)
                                                { return p.priority > best && (p.state == PairState::waiting || p.state == PairState::inProgress); });
        // If a better pair is still open, the nomination waits until 300 ms after the first
        // success and then goes to the best pair found.
        if (betterPending && turn::nowMs() < firstSuccessMs + nominationWaitMs)
            return;
        nominationSent = true;
        sendCheck (selected, true, TxKind::check);
    }

    void select (int pairIndex)
    {
        selected = pairIndex;
        // Counts the selection as a sign of life, so the silence limits start from here and not
        // from 0.
        lastConsentMs = turn::nowMs();
        nextConsentMs = lastConsentMs + drawConsentIntervalMs();
        const Pair& p = pairs[(size_t) pairIndex];
        if (locals[(size_t) p.local].relayed)
        {
            const addr_record_t& peer = remotes[(size_t) p.remote].address;
            const bool known = std::any_of (channels.begin(), channels.end(), [&peer] (const Channel& c)
                                            { return turn::addrEqual (c.peer, peer); });
            // Channels are numbered from 0x4000 to 0x4FFF. Past that a relayed pair still works,
            // with Send indications.
            if (! known && nextChannel <= 0x4FFF)
            {
                Channel c;
                c.peer = peer;
                c.number = nextChannel++;
                channels.push_back (c);
                requestChannel (channels.back());
            }
        }
    }

    void nominated (int pairIndex)
    {
        // The first nomination stands; later ones do not move the selection.
        if (completedOnce)
            return;
        select (pairIndex);
        completedOnce = true;
        // Passes through connected, so an observer sees both states in order.
        if (state == IceState::checking)
            setState (IceState::connected);
        setState (IceState::completed);
    }

    void checkAllFailed()
    {
        // Not before gathering is done, since a late candidate may still form a pair that works.
        if (state != IceState::checking || ! gatheringDone || ! triggered.empty())
            return;
        if (pairs.empty() && ! remotes.empty() && ! locals.empty())
            return;
        for (const auto& p : pairs)
            if (p.state != PairState::failed)
                return;
        // Without a remote candidate nothing has been tried, so the agent goes on waiting for one.
        if (! remotes.empty())
            setState (IceState::failed);
    }

    void onTimeout (const Transaction& t)
    {
        if (t.kind == TxKind::check)
        {
            // A nomination is a check on a pair already valid. Its timeout does not undo the pair
            // and just lets maybeNominate try again.
            if (pairs[(size_t) t.pair].state != PairState::succeeded)
                pairs[(size_t) t.pair].state = PairState::failed;
            if (t.nominate && ! completedOnce)
                nominationSent = false;
            checkAllFailed();
        }
        else if (t.kind != TxKind::consent)
        {
            // A consent check that times out does nothing at all: runConsent goes by the time
            // since the last answer.
            onTurnError (t, noAnswer);
        }
    }

    /** One interval to the next consent check: the configured one times a factor drawn
        uniformly from 0.8 to 1.2 (RFC 7675 5.1), so that agents started together do not check
        in step; the configured one itself when the OS random source fails. */
    int64_t drawConsentIntervalMs() const
    {
        unsigned char bytes[2] {};
        if (! osRandom (bytes, sizeof (bytes)))
            return config.consentIntervalMs;
        // Two random bytes give 0 to 65535, so the factor runs from 0.8 to 1.2 with both ends
        // included. An interval of 5000 ms becomes 4000 to 6000 ms.
        const double factor = 0.8 + 0.4 * (double) (bytes[0] << 8 | bytes[1]) / 65535.0;
        // At least 1 ms, so that the next check lies in the future even with a tiny configured
        // interval.
        return std::max<int64_t> (1, std::llround (config.consentIntervalMs * factor));
    }

    void runConsent()
    {
        if (selected < 0 || (state != IceState::connected && state != IceState::completed && state != IceState::disconnected))
            return;
        const int64_t now = turn::nowMs();
        const int64_t silentMs = now - lastConsentMs;
        // Tested before the shorter limit: an agent that slept past both goes straight to failed.
        if (silentMs >= config.failedAfterMs)
        {
            transportLog (LogLevel::info, "Consent to send expired");
            setState (IceState::failed);
            // The checks end; TURN requests in flight still keep the allocation, its
            // permissions and channels, whose pending flags only their answer clears.
            transactions.erase (std::remove_if (transactions.begin(), transactions.end(), [] (const Transaction& t)
                                                { return t.kind == TxKind::check || t.kind == TxKind::consent; }),
                                transactions.end());
            return;
        }
        // A warning state: sending and consent checks continue, and the next consent answer leads
        // back to connected or completed.
        if (silentMs >= config.disconnectedAfterMs)
            setState (IceState::disconnected);
        if (now >= nextConsentMs)
        {
            sendCheck (selected, false, TxKind::consent);
            nextConsentMs = now + drawConsentIntervalMs();
        }
    }

    void runTurnTimers()
    {
        if (turnPhase != TurnPhase::allocated)
            return;
        const int64_t now = turn::nowMs();
        // Comes before the refresh, as there is nothing left to refresh on the server once the
        // lifetime has run out.
        if (allocationEndsMs != 0 && now >= allocationEndsMs)
        {
            transportLog (LogLevel::warning, "TURN allocation expired, no refresh was answered in its lifetime");
            failTurn();
            return;
        }
        if (turnRefreshAtMs != 0 && now >= turnRefreshAtMs)
            refreshAllocation();
        // Installed or not: a permission or channel not pending is due for its refresh, or
        // for the retry of a first request that failed.
        for (auto& p : permissions)
            if (! p.pending && now >= p.refreshAtMs)
                requestPermission (p);
        for (auto& c : channels)
            if (! c.pending && now >= c.refreshAtMs)
                requestChannel (c);
    }

    void runTimers (bool& wakeNeeded)
    {
        // Timeouts come first, so that the steps below decide on pair states that are up to date.
        runTransactions (wakeNeeded);
        runChecks();
        maybeNominate();
        runConsent();
        runTurnTimers();
        // Sends what the steps above have just queued, which would otherwise wait for another poll
        // round.
        runTransactions (wakeNeeded);
    }

    // Receiving ------------------------------------------------------------------------

    void readSocket()
    {
        // Larger than the biggest UDP payload over IPv4, 65507 bytes, so no datagram is cut short.
        uint8_t buffer[65536];
        for (int i = 0; i < readsPerPoll; ++i)
        {
            ssize_t length = 0;
            sockaddr_storage from {};
            socklen_t fromLength = 0;
            // udp is taken from the member on each pass, because handling a 437 further down may
            // have replaced the socket.
            const auto result = turn::udpReceive (socketCalls, udp, buffer, sizeof (buffer), length, from, fromLength);
            if (result == turn::UdpReceive::failed)
            {
                transportLog (LogLevel::warning, "UDP receive failed, errno=%d", errno);
                return;
            }
            if (result == turn::UdpReceive::none)
            {
                // The socket is empty. With any other errno the call brought no datagram but there
                // may be more behind it, so the loop goes on, within its bound.
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return;
                continue;
            }
            addr_record_t source;
            std::memcpy (&source.addr, &from, sizeof (from));
            source.len = fromLength;
            handleDatagram (source, buffer, (size_t) length);
        }
    }

    void handleDatagram (const addr_record_t& source, const uint8_t* data, size_t size)
    {
        // Over UDP the server and the other side arrive on the same socket, so the source address
        // decides. With a stream the server's messages do not come this way.
        if (turnPhase != TurnPhase::none && ! turnViaStream)
        {
            addr_record_t server = turnServer;
            server.stream = false;
            if (turn::addrEqual (server, source))
            {
                handleServerMessage (data, size);
                return;
            }
        }
        const int local = hostLocal();
        if (local < 0)
            return;
        // STUN is answered by the agent itself; anything else is application data.
        if (looksLikeStun (data, size))
        {
            StunMessage m;
            if (parseStun (data, size, m))
                handleIceStun (local, source, data, size, m);
            return;
        }
        deliverData (local, source, data, size);
    }

    /** Data is taken on every valid pair, not only the selected one: the other side may
        have nominated or selected another pair than ours and send there (RFC 8445 12.2).
        Data from an address on no valid pair is dropped. */
    void deliverData (int local, const addr_record_t& source, const uint8_t* data, size_t size)
    {
        if (! callbacks.onData)
            return;
        const bool valid = std::any_of (pairs.begin(), pairs.end(), [&] (const Pair& p)
                                        { return p.state == PairState::succeeded && p.local == local
                                                 && turn::addrEqual (remotes[(size_t) p.remote].address, source); });
        if (! valid)
            return;
        // The bytes are copied, since the read buffer is used again long before the callback runs.
        post ([cb = callbacks.onData, bytes = std::vector<uint8_t> (data, data + size)]
              { cb (bytes.data(), bytes.size()); });
    }

    mutable std::mutex mutex;
    // Atomic because dispatch reads it between callbacks, when the mutex is not held.
    std::atomic<bool> closed { false };
    IceConfig config;
    Callbacks callbacks;
    bool controlling = false;
    // Random and fixed for the agent's life. It settles which side keeps its role when both claim
    // the same.
    uint64_t tiebreaker = 0;
    std::string ufrag;
    std::string password;
    std::string remoteUfrag;
    std::string remotePassword;
    turn::UdpSocketCalls socketCalls;
    int udp = -1;
    // In host byte order, converted where it goes into an address.
    uint16_t localPort = 0;
    std::vector<LocalCandidate> locals;
    std::vector<Candidate> remotes;
    std::vector<Pair> pairs;
    // Indices of the pairs to check ahead of the others, first in first out and without
    // duplicates.
    std::vector<int> triggered;
    std::vector<Transaction> transactions;
    std::vector<std::function<void()>> events;
    IceState state = IceState::newState;
    bool gatheringStarted = false;
    bool gatheringDone = false;
    // TURN has settled, by success, by failure or for want of a server. Gathering cannot end
    // without it.
    bool turnDone = false;
    // Index of the pair that carries the data, or -1 before the first valid pair.
    int selected = -1;
    bool nominationSent = false;
    // Set by the first nomination and not cleared, so the selection then changes just when the
    // selected pair is lost.
    bool completedOnce = false;
    int64_t nextCheckMs = 0;
    // Time of the first valid pair, 0 while there is none.
    int64_t firstSuccessMs = 0;
    // Time of the last consent answer or of the last selection, whichever is later.
    int64_t lastConsentMs = 0;
    int64_t nextConsentMs = 0;

    IceServer turnConfig;
    addr_record_t turnServer;
    bool turnViaStream = false;
    bool streamWanted = false;
    bool streamTried = false;
    bool streamRestart = false;
    TurnPhase turnPhase = TurnPhase::none;
    std::string turnRealm;
    std::string turnNonce;
    // Derived from the user, realm and password at the first 401. Empty means that requests go out
    // unsigned.
    std::string turnKey;
    int staleNonces = 0;
    int64_t turnRefreshAtMs = 0;
    /** When the lifetime the server last granted the allocation runs out. */
    int64_t allocationEndsMs = 0;
    int mismatchRetries = 0;
    /** Local ports whose Allocate was answered 437, not taken again. */
    std::vector<uint16_t> mismatchedPorts;
    /** The allocation's refresh interval for the lifetime the server last granted.
        Permissions and channel bindings carry no lifetime of their own on the wire (300 s
        and 600 s by RFC 8656); a server that grants short allocations is taken to keep them
        as briefly, so they are refreshed at least as often as the allocation. */
    int64_t grantedRefreshMs = refreshDelayMs (requestedLifetimeSeconds);
    std::vector<Permission> permissions;
    std::vector<Channel> channels;
    // The next free channel number; numbers are not used again.
    uint16_t nextChannel = 0x4000;
    // Owned here, and destroyed when a 437 calls for a new connection or when the agent is
    // released.
    turn::turn_stream_t* stream = nullptr;
    int streamStatus = 0;
};

// The poller is handed the shared pointer itself, so the implementation is registered here, after
// its construction, and not from its own constructor.
IceAgent::IceAgent (const IceConfig& config, bool controlling, Callbacks callbacks)
    : impl (std::make_shared<Impl> (config, controlling, std::move (callbacks)))
{
    IcePoller::shared().add (impl);
}

IceAgent::~IceAgent()
{
    // Closes explicitly and does not leave it to ~Impl, since the poller was handed the same
    // object and the last pointer to it may go later.
    impl->shutdown();
}

void IceAgent::gather()
{
    impl->gather();
}

std::string IceAgent::localUfrag() const
{
    return impl->localUfrag();
}

std::string IceAgent::localPassword() const
{
    return impl->localPassword();
}

std::vector<Candidate> IceAgent::localCandidates() const
{
    return impl->localCandidates();
}

void IceAgent::setRemoteCredentials (const std::string& ufrag, const std::string& password)
{
    impl->setRemoteCredentials (ufrag, password);
}

void IceAgent::addRemoteCandidate (const Candidate& candidate)
{
    impl->addRemoteCandidate (candidate);
}

bool IceAgent::send (const uint8_t* data, size_t size)
{
    return impl->send (data, size);
}

IceState IceAgent::state() const
{
    return impl->currentState();
}

bool IceAgent::selectedPair (Candidate& local, Candidate& remote) const
{
    return impl->selectedPair (local, remote);
}

bool IceAgent::isControlling() const
{
    return impl->isControlling();
}

size_t IceAgent::triggeredChecksQueued() const
{
    return impl->triggeredCount();
}
} // namespace tamzo::orvixlink::ice
