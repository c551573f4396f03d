/*
 * Keeps one member connected to a relay over UDP, with a TCP stream as the second leg, and passes
 * what arrives to callbacks. setCredentials resolves the addresses and leaves them for the relay
 * thread, whose loop in run() takes them over, sends HELLOs until a welcome arrives, then pings
 * and reports. Incoming datagrams pass through handleDatagram, handleOpened and dispatch: keys
 * first, then the replay window, then the meaning of the kind. Outgoing ones are sealed and sent
 * under the session lock, which send() shares with the relay thread. That lock is not recursive,
 * so the sending methods must be called without it.
 */
#include "net/orvixlink/room/RelayClient.h"

#include "net/orvixlink/core/OsRandom.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <system_error>

namespace tamzo::orvixlink
{
namespace
{
// Times in this code are microseconds, so this is one second.
constexpr int64_t second = 1000000;
// sendOn tests the backlog plus the datagram against this and then adds two length bytes, so the
// stream backlog stays within 18000 bytes. Beyond that, datagrams are refused rather than queued.
constexpr size_t streamSendLimit = 17998;
constexpr size_t streamReceiveLimit = 65536;
// The legs as stored in currentLeg, where 0 means that none was chosen yet.
constexpr int legUdp = 1;
constexpr int legStream = 2;

// Integers on the wire are little-endian. Going byte by byte makes the result independent of the
// host's byte order and of the pointer's alignment.
uint32_t getU32 (const uint8_t* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

void putU32 (uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t) (v >> (8 * i));
}

void putU16 (uint8_t* p, uint16_t v)
{
    p[0] = (uint8_t) v;
    p[1] = (uint8_t) (v >> 8);
}

uint64_t getU64 (const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= (uint64_t) p[i] << (8 * i);
    return v;
}

void putU64 (uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = (uint8_t) (v >> (8 * i));
}

// An address ready for connect or sendto. While resolved is false the other fields hold nothing
// usable, so callers test it first.
struct Endpoint
{
    sockaddr_storage address {};
    socklen_t length = 0;
    bool resolved = false;
};

/** "host:port" (an IPv6 host may stand in brackets) through the system resolver. */
Endpoint resolve (const std::string& text, int socketType)
{
    Endpoint e;
    // The last colon separates the port, so the colons inside an IPv6 host stay with the host:
    // "[::1]:4000" gives "::1" and "4000". Text without a colon comes back unresolved.
    const auto colon = text.rfind (':');
    if (colon == std::string::npos)
        return e;
    std::string host = text.substr (0, colon);
    const std::string port = text.substr (colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr (1, host.size() - 2);
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socketType;
    addrinfo* found = nullptr;
    // This call can block on the network. Only the first address found is used.
    if (::getaddrinfo (host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
        return e;
    if (found->ai_addrlen <= sizeof (e.address))
    {
        std::memcpy (&e.address, found->ai_addr, found->ai_addrlen);
        e.length = (socklen_t) found->ai_addrlen;
        e.resolved = true;
    }
    ::freeaddrinfo (found);
    return e;
}

// Compares family, port and address only. A memcmp of the whole storage would also compare padding
// and fields that do not identify the relay.
bool sameAddress (const sockaddr_storage& a, const sockaddr_storage& b)
{
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET)
    {
        const auto& x = reinterpret_cast<const sockaddr_in&> (a);
        const auto& y = reinterpret_cast<const sockaddr_in&> (b);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6)
    {
        const auto& x = reinterpret_cast<const sockaddr_in6&> (a);
        const auto& y = reinterpret_cast<const sockaddr_in6&> (b);
        return x.sin6_port == y.sin6_port && std::memcmp (&x.sin6_addr, &y.sin6_addr, 16) == 0;
    }
    return false;
}

// Setting both flags at creation leaves no moment in which the socket blocks or could leak into a
// child process. Returns -1 on failure.
int openSocket (int family, int type)
{
    return ::socket (family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Resetting the descriptor makes a second call harmless; otherwise it could close a number the
// system has since given to something else.
void closeFd (int& fd)
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

int32_t u16At (const uint8_t* p)
{
    return (int32_t) ((uint32_t) p[0] | ((uint32_t) p[1] << 8));
}
} // namespace

int64_t nowMicros()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so differences and deadlines
    // stay valid. The values mean nothing outside this machine.
    return duration_cast<nanoseconds> (steady_clock::now().time_since_epoch()).count() / 1000;
}

// Reads entries of a type byte, a length byte and the value. The list is a set of changes: a field
// without an entry keeps its value. Unknown types and entries of an unexpected length are stepped
// over by their length byte.
void relay::applyPolicyList (Policy& policy, const uint8_t* bytes, size_t length)
{
    size_t pos = 0;
    while (bytes != nullptr && pos + 2 <= length)
    {
        const uint8_t type = bytes[pos];
        const size_t len = bytes[pos + 1];
        const uint8_t* v = bytes + pos + 2;
        // An entry that claims more bytes than are left ends the reading before its value is
        // touched; the entries ahead of it stay applied.
        if (pos + 2 + len > length)
            break;
        switch (type)
        {
            case 1:
                if (len == 2)
                    policy.kbpsCap = u16At (v);
                break;
            case 2:
                if (len == 2)
                    policy.frameMicros = u16At (v);
                break;
            case 3:
                if (len == 1)
                    policy.redundancy = v[0];
                break;
            case 4:
                if (len == 2)
                    policy.roomBufferMs = u16At (v);
                break;
            case 5:
                if (len == 2)
                    policy.type5 = u16At (v);
                break;
            case 6:
                if (len == 2)
                    policy.pingMs = u16At (v);
                break;
            case 7:
                if (len == 2)
                    policy.reportMs = u16At (v);
                break;
            case 8:
                if (len == 2)
                    policy.type8 = u16At (v);
                break;
            case 9:
                if (len == 2)
                {
                    policy.limitReason = v[0];
                    policy.limitReceiver = v[1];
                }
                break;
            case 10:
                // Three bytes per peer: an index and a 16-bit value, so 3, 40, 0 sets
                // peerBufferMs[3] to 40. The table is replaced as a whole: peers not listed go
                // back to 0, and an empty entry clears all of it. Indexes above 15 are skipped.
                if (len % 3 == 0)
                {
                    std::fill (std::begin (policy.peerBufferMs), std::end (policy.peerBufferMs), 0);
                    for (size_t i = 0; i + 3 <= len; i += 3)
                        if (v[i] <= 15)
                            policy.peerBufferMs[v[i]] = u16At (v + i + 1);
                }
                break;
            default:
                break;
        }
        pos += 2 + len;
    }
}

// The two directions of one set of credentials: c2r seals what we send, r2c opens what the relay
// sends.
struct KeyContext
{
    PacketKeys c2r, r2c;
};

// The state behind the client, under two mutexes. pendingLock covers only the handover from
// setCredentials to the relay thread; lock covers the rest. applyPending releases the first before
// taking the second, so they are not held together.
struct RelayClient::Session
{
    std::mutex pendingLock;
    RelayCredentials pendingCredentials;
    Endpoint pendingUdp, pendingTcp;
    bool pending = false;

    std::mutex lock;
    RelayCredentials credentials;
    Endpoint udp, tcp;
    bool haveKeys = false;
    bool stopped = false;
    KeyContext current, previous;
    // Until this time, datagrams that do not open with the current keys are also tried with the
    // previous ones.
    int64_t previousValidUntil = 0;
    // The last number used for sending, shared by both legs and both key sets. It is raised before
    // use, so the first datagram has number 1.
    uint32_t packetNumber = 0;
    uint32_t connectionId = 0;
    // Sent in the HELLO and expected back in the welcome, which ties the answer to this joining
    // attempt.
    uint64_t nonce = 0;
    int udpFd = -1;
    int streamFd = -1;
    bool streamConnected = false;
    std::vector<uint8_t> streamOut, streamIn;
    int currentLeg = 0;
    // The highest number received, and a mask in which bit d stands for replayHigh - d.
    uint32_t replayHigh = 0;
    uint64_t replayMask = 0;
    // While renewUntil lies ahead, a renewal is waiting for its welcome and traffic goes on under
    // the previous keys. The welcome sets it to 0.
    int64_t renewUntil = 0, nextRenewHello = 0;
    // True from the first HELLO until the welcome. Outside a renewal it also makes send() refuse
    // datagrams.
    bool helloMode = false;
    int64_t rejoinGuardUntil = 0, welcomeTime = 0, lastPong = 0;
    bool helloNow = false;
    int64_t joinStart = 0, nextHello = 0, nextPing = 0, nextReport = 0, nextUdpProbe = 0;
    uint32_t policyId = 0;
    relay::Policy policy;

    ~Session()
    {
        closeFd (udpFd);
        closeFd (streamFd);
    }

    /** The keys a datagram other than HELLO goes out with (lock held). */
    const PacketKeys& sendingKeys (int64_t now) const
    {
        // The relay's welcome shows that it has the new keys, so until then a renewal keeps
        // sending with the old ones. Both deadlines have to lie ahead.
        return now < renewUntil && now < previousValidUntil ? previous.c2r : current.c2r;
    }

    // Both buffers go with the connection: the rest of a half-sent or half-received frame would
    // put the framing of the next connection out of step.
    void closeStream()
    {
        closeFd (streamFd);
        streamConnected = false;
        streamOut.clear();
        streamIn.clear();
    }

    /** Sends what is buffered on the stream; a closed peer or an error closes it (lock held). */
    void flushStream()
    {
        while (streamFd >= 0 && ! streamOut.empty())
        {
            // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
            // would end the process. A partial write removes only what was sent.
            const ssize_t sent = ::send (streamFd, streamOut.data(), streamOut.size(), MSG_NOSIGNAL);
            if (sent > 0)
            {
                streamOut.erase (streamOut.begin(), streamOut.begin() + sent);
                continue;
            }
            // What could not be sent stays in streamOut, and the loop in run() asks for POLLOUT
            // while anything is left there.
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS || errno == EINTR))
                return;
            closeStream();
        }
    }

    /** One datagram on a leg (lock held); true when the leg took it. */
    bool sendOn (int onLeg, const uint8_t* datagram, size_t length)
    {
        if (onLeg == legStream)
        {
            // A true result on the stream means queued, not delivered. Nothing is queued before
            // the connection is established.
            if (streamFd < 0 || ! streamConnected || streamOut.size() + length > streamSendLimit)
                return false;
            uint8_t prefix[2];
            // The stream has no datagram borders, so each datagram goes out behind its length in
            // two bytes.
            putU16 (prefix, (uint16_t) length);
            streamOut.insert (streamOut.end(), prefix, prefix + 2);
            streamOut.insert (streamOut.end(), datagram, datagram + length);
            flushStream();
            return true;
        }
        if (udpFd < 0 || ! udp.resolved)
            return false;
        const ssize_t sent = ::sendto (udpFd, datagram, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*> (&udp.address), udp.length);
        return sent == (ssize_t) length;
    }

    /** Seals kind, b, c and the payload into buf with the next packet number (lock held). */
    int seal (uint8_t* buf, const PacketKeys& keys, uint8_t kind, uint8_t b, uint8_t c, const uint8_t* payload, size_t length)
    {
        // Bytes 0 to 3 carry the connection id and bytes 8 to 10 kind, b and c, with the payload
        // from byte 11. The three bytes count as content, hence length + 3. buf needs room beyond
        // the payload for what protectPacket adds. A number is used up even when the datagram is
        // not sent, so it does not come back on another one.
        putU32 (buf, connectionId);
        buf[8] = kind;
        buf[9] = b;
        buf[10] = c;
        if (length > 0)
            std::memcpy (buf + 11, payload, length);
        return protectPacket (keys, buf, headerBytes, ++packetNumber, (int) length + 3);
    }

    /** The replay window: true when packet number p is new. */
    bool acceptPacketNumber (uint32_t p)
    {
        // Our own numbering starts at 1, and 0 is refused here as well.
        if (p == 0)
            return false;
        if (p > replayHigh)
        {
            // A newer number moves the window up and marks itself in bit 0. Going from 100 to 103
            // shifts the mask by 3, so 100 is then found in bit 3. Shifting a 64-bit value by 64
            // or more is undefined in C++, so a larger jump starts a new mask.
            const uint32_t shift = p - replayHigh;
            replayMask = shift > 63 ? 1 : (replayMask << shift) | 1;
            replayHigh = p;
            return true;
        }
        // With replayHigh at 100, number 98 is checked in bit 2 and taken once if that bit is
        // clear. Number 30 is 70 behind, outside the 64 numbers remembered, and is refused.
        const uint32_t d = replayHigh - p;
        if (d > 63 || (replayMask >> d) & 1)
            return false;
        replayMask |= (uint64_t) 1 << d;
        return true;
    }

    /** Starts a connection attempt on the stream leg; true when it is under way (lock held). */
    bool openStream()
    {
        closeStream();
        if (! tcp.resolved)
            return false;
        streamFd = openSocket (tcp.address.ss_family, SOCK_STREAM);
        if (streamFd < 0)
            return false;
        // TCP_NODELAY keeps small frames from waiting for earlier ones to be acknowledged. The
        // small send buffer limits how much audio can queue up in the kernel behind a slow
        // connection.
        const int one = 1, sendBuffer = 32768;
        ::setsockopt (streamFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof (one));
        ::setsockopt (streamFd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof (sendBuffer));
        const int r = ::connect (streamFd, reinterpret_cast<const sockaddr*> (&tcp.address), tcp.length);
        // On a non-blocking socket connect normally returns before the connection stands.
        // streamConnected stays false even on immediate success; run() sets it once the socket
        // reports writable without an error.
        if (r == 0 || errno == EAGAIN || errno == EINPROGRESS)
            return true;
        closeStream();
        return false;
    }
};

RelayClient::RelayClient (Callbacks cb)
    : callbacks (std::move (cb)),
      session (std::make_unique<Session>())
{
    int fds[2];
    // Both ends are non-blocking: wake() must not stall its caller on a full pipe, and the loop
    // that drains the pipe has to end when it is empty.
    if (::pipe2 (fds, O_NONBLOCK | O_CLOEXEC) == 0)
    {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
}

RelayClient::~RelayClient()
{
    // The relay thread uses the pipe and the session, so it has to end before they go.
    stop();
    closeFd (wakeRead);
    closeFd (wakeWrite);
    session.reset();
}

// Several callers hold the session lock here, so the log callback must not call send() or other
// methods that take it.
void RelayClient::logLine (const std::string& line)
{
    if (callbacks.log)
        callbacks.log (line);
}

void RelayClient::wake()
{
    if (wakeWrite >= 0)
    {
        const uint8_t one = 1;
        // The result can be ignored: if the pipe is full, it already holds bytes that will wake
        // the poll.
        [[maybe_unused]] const ssize_t ignored = ::write (wakeWrite, &one, 1);
    }
}

// Hands new credentials to the relay thread and starts it if needed. The names are resolved here,
// on the caller's thread and before the lock, so a slow resolver does not hold up the relay loop.
// A second call before the loop looks replaces the first.
void RelayClient::setCredentials (const RelayCredentials& credentials)
{
    const Endpoint udp = resolve (credentials.relay, SOCK_DGRAM);
    const Endpoint tcp = credentials.tcp.empty() ? Endpoint {} : resolve (credentials.tcp, SOCK_STREAM);
    {
        std::lock_guard<std::mutex> g (session->pendingLock);
        session->pendingCredentials = credentials;
        session->pendingUdp = udp;
        session->pendingTcp = tcp;
        session->pending = true;
    }
    if (! running.exchange (true))
    {
        // A thread that has finished but was not joined is still joinable, and assigning over it
        // would end the process through std::terminate.
        if (thread.joinable())
            thread.join();
        try
        {
            thread = std::thread ([this]
                                  { run(); });
        }
        catch (const std::system_error& e)
        {
            // This runs on the owner's signalling thread, where nothing would catch it.
            running = false;
            // With running back at false, the next setCredentials tries to start the thread again.
            logLine (std::string ("relay: the relay thread could not be started (") + e.what() + ")");
            return;
        }
    }
    // Without this, a running loop could sit in its poll for up to a second before it sees the new
    // credentials.
    wake();
}

void RelayClient::requestRejoin()
{
    // The loop clears this flag on its next round and acts on it only while joined and with no
    // renewal waiting; otherwise HELLOs are going out already.
    rejoinRequested = true;
    wake();
}

void RelayClient::stop()
{
    if (running.exchange (false))
        wake();
    // A callback running on the relay thread may call this, and a thread cannot join itself. In
    // that case the loop ends by itself once it sees running at false.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

// Seals and sends one datagram on the current leg. It may run on a thread other than the relay's,
// at the same time as the loop. False means the datagram was not taken; it is not kept for another
// attempt.
bool RelayClient::send (uint8_t kind, uint8_t b, uint8_t c, const uint8_t* payload, size_t length)
{
    if (length + overheadBytes > (size_t) maxDatagramBytes || ! joined.load() || (length > 0 && payload == nullptr))
    {
        ++sendDrops;
        return false;
    }
    uint8_t buf[maxDatagramBytes + 16];
    const int64_t now = nowMicros();
    std::lock_guard<std::mutex> g (session->lock);
    Session& s = *session;
    if (s.stopped)
        return false;
    // While rejoining without a renewal there are no keys known to be accepted. During a renewal
    // the previous keys still serve, so sending continues.
    if (s.helloMode && now >= s.renewUntil)
    {
        ++sendDrops;
        return false;
    }
    const int n = s.seal (buf, s.sendingKeys (now), kind, b, c, payload, length);
    if (n <= 0 || ! s.sendOn (s.currentLeg, buf, (size_t) n))
    {
        ++sendDrops;
        return false;
    }
    return true;
}

// For the client's own messages. Unlike send(), it does not ask for membership and does not count
// drops; it needs keys and a session that was not stopped. An oversized payload is dropped
// silently.
void RelayClient::sendControl (uint8_t kind, const uint8_t* payload, size_t length, int64_t now)
{
    if (length > (size_t) maxControlPayloadBytes)
        return;
    uint8_t buf[maxDatagramBytes + 16];
    std::lock_guard<std::mutex> g (session->lock);
    Session& s = *session;
    if (s.stopped || ! s.haveKeys)
        return;
    const int n = s.seal (buf, s.sendingKeys (now), kind, 0, 0, payload, length);
    if (n > 0)
        s.sendOn (s.currentLeg, buf, (size_t) n);
}

// The leg is a parameter because a HELLO also probes the leg that is not in use; the answer
// decides in handleOpened whether to switch. It is sealed with the current keys even during a
// renewal, since it introduces them.
void RelayClient::sendHello (int onLeg, int64_t)
{
    uint8_t buf[helloBytes + 16] = {};
    std::lock_guard<std::mutex> g (session->lock);
    Session& s = *session;
    if (! s.haveKeys || s.stopped || ! osRandom (buf, 4))
        return;
    // Four random bytes come first, then exactly 61 bytes of the token, so the token must hold at
    // least that many.
    std::memcpy (buf + 4, s.credentials.token.data(), 61);
    uint8_t* body = buf + helloHeaderBytes + 4;
    body[0] = 1;
    body[1] = 0;
    body[2] = 0;
    // The body is kind, b and c (3 bytes), the nonce (8), one byte and the connection id (4): the
    // 16 bytes passed to protectPacket. The id is 0 on a fresh join, and on a renewal the one in
    // use.
    putU64 (body + 3, s.nonce);
    body[11] = 2;
    putU32 (body + 12, s.connectionId);
    const int n = protectPacket (s.current.c2r, buf, helloHeaderBytes, ++s.packetNumber, 16);
    if (n == helloBytes)
        s.sendOn (onLeg, buf, (size_t) n);
}

void RelayClient::sendReport (int64_t now)
{
    // The callback runs before the session lock is taken, so it may use the client itself.
    std::vector<RelaySourceReport> reports;
    if (callbacks.sourceReports)
        reports = callbacks.sourceReports();
    if (reports.size() > 16)
        reports.resize (16);
    uint32_t policyId;
    {
        std::lock_guard<std::mutex> g (session->lock);
        policyId = session->policyId;
    }
    // Eleven bytes of head, 11 per source, a second count byte and 3 per source make 12 + 14 × n.
    // Sixteen sources fill the 236 bytes exactly, which is why the list is cut to 16 above. A new
    // field has to enlarge this array too.
    uint8_t out[12 + 14 * 16] = {};
    const size_t n = reports.size();
    uint16_t maxDelay = 0;
    for (const auto& r : reports)
        maxDelay = std::max (maxDelay, r.delayMs);
    // Carries the id of the policy last received, then the smoothed round trip in whole
    // microseconds and the largest delay of the listed sources.
    putU32 (out, policyId);
    putU32 (out + 4, (uint32_t) (int64_t) rttMicros.load());
    putU16 (out + 8, maxDelay);
    out[10] = (uint8_t) n;
    size_t pos = 11;
    for (const auto& r : reports)
    {
        out[pos] = r.index;
        putU16 (out + pos + 1, r.lossPermille);
        putU32 (out + pos + 3, r.jitterMicros);
        putU16 (out + pos + 7, r.maxGapMs);
        putU16 (out + pos + 9, r.delayMs);
        pos += 11;
    }
    // The late counts follow in a block of their own, with the count and the source indexes
    // repeated.
    out[pos++] = (uint8_t) n;
    for (const auto& r : reports)
    {
        out[pos] = r.index;
        putU16 (out + pos + 1, r.lateCount);
        pos += 3;
    }
    sendControl (7, out, pos, now);
}

void RelayClient::loseMembership()
{
    // The exchange lets only the call that ends the membership run the callback, however often it
    // is lost. Call it without the session lock, because the callback may send.
    if (joined.exchange (false) && callbacks.joined)
        callbacks.joined (false);
}

// Takes over credentials left by setCredentials, on the relay thread. The same resolved UDP
// address with keys in place makes it a renewal, which keeps the connection id, the replay window
// and the socket. Otherwise the session starts from zero.
void RelayClient::applyPending (int64_t now)
{
    RelayCredentials credentials;
    Endpoint udp, tcp;
    {
        std::lock_guard<std::mutex> g (session->pendingLock);
        if (! session->pending)
            return;
        credentials = session->pendingCredentials;
        udp = session->pendingUdp;
        tcp = session->pendingTcp;
        session->pending = false;
    }
    std::lock_guard<std::mutex> g (session->lock);
    Session& s = *session;
    uint8_t nonce[8] = {};
    // The nonce is drawn before the session is changed, so a failure leaves the running session as
    // it was.
    if (! osRandom (nonce, sizeof (nonce)))
    {
        logLine ("relay: no bytes from the OS random source, not joining");
        return;
    }
    const bool sameUdp = s.udp.resolved && udp.resolved && sameAddress (s.udp.address, udp.address);
    const bool renewal = sameUdp && s.haveKeys;
    if (renewal)
    {
        // This copy must come before the new keys are derived below. For 15 seconds the old keys
        // still open what the relay sealed before it switched.
        s.previous = s.current;
        s.previousValidUntil = now + 15 * second;
    }
    else
    {
        s.connectionId = 0;
        s.replayHigh = 0;
        s.replayMask = 0;
    }
    s.credentials = credentials;
    s.current.c2r = derivePacketKeys (credentials.key, "c2r");
    s.current.r2c = derivePacketKeys (credentials.key, "r2c");
    s.haveKeys = true;
    // This is where a session stopped by a refusal comes back to life.
    s.stopped = false;
    // A different relay gets a new socket, with a new local port.
    if (! sameUdp)
        closeFd (s.udpFd);
    s.udp = udp;
    s.tcp = tcp;
    if (udp.resolved && s.udpFd < 0)
        s.udpFd = openSocket (udp.address.ss_family, SOCK_DGRAM);
    if (! tcp.resolved)
        s.closeStream();
    if (s.currentLeg == 0)
    {
        s.currentLeg = legUdp;
        leg = legUdp;
    }
    s.nonce = getU64 (nonce);
    s.helloMode = true;
    s.joinStart = now;
    s.nextHello = now;
    // The first HELLO goes out in this same round of the loop, whatever the timers say.
    s.helloNow = true;
    // Only a member that is still joined has traffic to carry over the change of keys. It gets 15
    // seconds, with HELLOs repeated every half second.
    s.renewUntil = renewal && joined.load() ? now + 15 * second : 0;
    s.nextRenewHello = now + second / 2;
    if (udp.resolved)
        logLine (std::string ("relay: ") + (sameUdp ? "renewing" : "joining") + (tcp.resolved ? " (stream leg available)" : ""));
    else
        logLine ("relay: the relay's address could not be resolved");
}

// The relay thread. Each round takes over new credentials, judges how long the relay has been
// silent, sends what is due, works out the next deadline and polls until then or until something
// arrives. Flags are set under the lock and acted on after it is released, because the sending
// methods take it themselves.
void RelayClient::run()
{
    std::vector<uint8_t> datagram (2048);
    while (running.load())
    {
        int64_t now = nowMicros();
        applyPending (now);
        Session& s = *session;

        if (rejoinRequested.exchange (false) && joined.load())
        {
            std::lock_guard<std::mutex> g (s.lock);
            if (now >= s.renewUntil)
            {
                s.helloNow = true;
                // For two seconds handleOpened accepts a welcome whose packet number looks old, as
                // a relay that counts from the start again would send.
                s.rejoinGuardUntil = now + 2 * second;
                logLine ("relay: asked to join again");
            }
        }

        bool usable;
        {
            std::lock_guard<std::mutex> g (s.lock);
            usable = s.haveKeys && ! s.stopped;
        }
        const int64_t heard = lastHeard.load();
        const int64_t quiet = now - heard;
        const bool neverHeard = heard == 0;
        bool roundJoined = joined.load();
        int64_t wakeAt = now + second;

        // heard is 0 until the first datagram arrives, so the silence is only judged after that.
        if (quiet > 3 * second && heard > 0 && roundJoined)
        {
            logLine ("relay: nothing heard for 3 s, joining again");
            loseMembership();
            roundJoined = false;
        }
        else if (roundJoined && usable)
        {
            std::lock_guard<std::mutex> g (s.lock);
            if (! s.helloMode && now >= s.renewUntil)
            {
                const int64_t lastAnswer = std::max (s.welcomeTime, s.lastPong);
                // Three ping intervals, but at least two seconds: a pingMs of 1000 allows 3 s, one
                // of 500 would give 1.5 s and is raised to 2. This catches a relay whose traffic
                // still arrives while our pings go unanswered.
                int64_t limit = (int64_t) s.policy.pingMs * 3000;
                if (limit <= 2 * second)
                    limit = 2 * second;
                if (now - lastAnswer > limit)
                {
                    s.helloMode = true;
                    s.nextHello = now;
                    logLine ("relay: our pings are not answered, joining again");
                }
            }
        }

        if (usable)
        {
            bool helloDue;
            {
                std::lock_guard<std::mutex> g (s.lock);
                // A joined member that heard the relay within 350 ms sends no HELLO unless one was
                // asked for or helloMode is on.
                helloDue = s.helloNow || (now >= s.nextHello && (! roundJoined || neverHeard || quiet > 350000 || s.helloMode));
            }
            if (helloDue)
            {
                uint8_t r = 0;
                if (! osRandom (&r, 1))
                    r = 0; // the HELLO rounds without their spread
                bool overStream, alsoUdp = false;
                int64_t progress;
                {
                    std::lock_guard<std::mutex> g (s.lock);
                    s.helloNow = false;
                    // The random byte spreads the rounds from 0.8976 s (r = 0) to 1.1016 s (r =
                    // 255), so that clients do not fall into step.
                    s.nextHello = now + 897600 + 800 * (int64_t) r;
                    // Taken before lastHeard is moved below, so the test for the stream leg still
                    // sees the real silence of this round.
                    progress = std::max (s.joinStart, lastHeard.load());
                    if (lastHeard.load() > 0 && now - lastHeard.load() >= 5000001 && s.currentLeg != legStream)
                    {
                        // A long silence over UDP may be a stale NAT binding: take a new local port.
                        closeFd (s.udpFd);
                        if (s.udp.resolved)
                            s.udpFd = openSocket (s.udp.address.ss_family, SOCK_DGRAM);
                        // Pretends that something was heard a second ago. The new socket then gets
                        // about four seconds before it is replaced in turn; otherwise every HELLO
                        // round would open another.
                        lastHeard = now - 1000001;
                    }
                    overStream = s.streamFd >= 0 && s.streamConnected;
                    // With the stream connected, UDP still gets a HELLO about every two seconds,
                    // so the client returns to it once it works.
                    if (overStream && now >= s.nextUdpProbe)
                    {
                        alsoUdp = true;
                        s.nextUdpProbe = now + 2 * second;
                    }
                }
                if (overStream)
                {
                    sendHello (legStream, now);
                    if (alsoUdp)
                        sendHello (legUdp, now);
                }
                else
                {
                    sendHello (legUdp, now);
                }
                // After two seconds without an answer the stream is tried alongside UDP. An
                // attempt already under way is left alone.
                if (now - progress > 2 * second)
                {
                    std::lock_guard<std::mutex> g (s.lock);
                    if (s.tcp.resolved && s.streamFd < 0 && s.openStream())
                        logLine ("relay: no answer over UDP, trying the stream leg");
                }
            }

            bool renewHello = false;
            int renewLeg = legUdp;
            {
                std::lock_guard<std::mutex> g (s.lock);
                // A renewal repeats its HELLO twice a second on the leg in use, apart from the
                // slower rounds above, until the welcome clears renewUntil.
                if (now < s.renewUntil && now >= s.nextRenewHello)
                {
                    s.nextRenewHello = now + second / 2;
                    renewHello = true;
                    renewLeg = s.currentLeg == legStream ? legStream : legUdp;
                    logLine ("relay: no welcome for the renewed session yet, sending the HELLO again");
                }
            }
            if (renewHello)
                sendHello (renewLeg, now);

            if (roundJoined)
            {
                bool udpProbe = false, ping = false, report = false;
                {
                    std::lock_guard<std::mutex> g (s.lock);
                    if (s.currentLeg == legStream && now >= s.nextUdpProbe)
                    {
                        // While joined over the stream, UDP is tried only every 20 seconds. An
                        // answer there closes the stream in handleOpened.
                        s.nextUdpProbe = now + 20 * second;
                        udpProbe = true;
                    }
                    if (now >= s.nextPing)
                    {
                        // The relay sets the intervals through the policy. The floors of 50 ms for
                        // pings and 100 ms for reports keep a zero or tiny value from making the
                        // loop send without pause.
                        s.nextPing = now + (s.policy.pingMs <= 50 ? 50 : s.policy.pingMs) * (int64_t) 1000;
                        ping = true;
                    }
                    if (now >= s.nextReport)
                    {
                        s.nextReport = now + (s.policy.reportMs <= 100 ? 100 : s.policy.reportMs) * (int64_t) 1000;
                        report = true;
                    }
                }
                if (udpProbe)
                    sendHello (legUdp, now);
                if (ping)
                {
                    uint8_t payload[8];
                    // The pong brings this time back, so no list of outstanding pings is needed.
                    putU64 (payload, (uint64_t) now);
                    sendControl (3, payload, 8, now);
                }
                if (report)
                    sendReport (now);
            }

            std::lock_guard<std::mutex> g (s.lock);
            const bool isJoined = joined.load();
            const int64_t heardNow = lastHeard.load();
            const int64_t quietNow = now - heardNow;
            // On a healthy connection nextHello may lie in the past without a HELLO being due.
            // Counting it then would make every poll return at once.
            if (! (isJoined && heardNow != 0 && quietNow <= 350000 && ! s.helloMode))
                wakeAt = std::min (wakeAt, s.nextHello);
            if (now < s.renewUntil)
                wakeAt = std::min (wakeAt, s.nextRenewHello);
            if (isJoined)
            {
                wakeAt = std::min (wakeAt, std::min (s.nextPing, s.nextReport));
                if (s.currentLeg == legStream)
                    wakeAt = std::min (wakeAt, s.nextUdpProbe);
                if (heardNow > 0 && quietNow <= second)
                    wakeAt = std::min (wakeAt, heardNow + 351000);
            }
        }
        // Room for the pipe, the UDP socket and the stream twice, once for each direction. The
        // descriptors are copied under the lock, and the poll runs without it so that send() is
        // not held up.
        pollfd fds[4];
        int count = 0;
        int wakeIndex = -1, udpIndex = -1, streamReadIndex = -1, streamWriteIndex = -1;
        {
            std::lock_guard<std::mutex> g (s.lock);
            if (wakeRead >= 0)
            {
                wakeIndex = count;
                fds[count++] = { wakeRead, POLLIN, 0 };
            }
            if (s.udpFd >= 0)
            {
                udpIndex = count;
                fds[count++] = { s.udpFd, POLLIN, 0 };
            }
            if (s.streamFd >= 0)
            {
                streamReadIndex = count;
                fds[count++] = { s.streamFd, POLLIN, 0 };
                // An idle connected stream is nearly always writable, so asking for POLLOUT
                // without a reason would end every poll at once.
                if (! s.streamConnected || ! s.streamOut.empty())
                {
                    streamWriteIndex = count;
                    fds[count++] = { s.streamFd, POLLOUT, 0 };
                }
            }
        }
        now = nowMicros();
        const int64_t waitMicros = std::max<int64_t> (wakeAt - now, 0);
        // Rounds up: 200 µs become 1 ms. Rounding down would give 0 and spin until the deadline.
        // The cap keeps a round within a second.
        const int timeoutMs = (int) std::min<int64_t> ((waitMicros + 999) / 1000, 1000);
        ::poll (fds, (nfds_t) count, timeoutMs);

        if (wakeIndex >= 0 && fds[wakeIndex].revents != 0)
        {
            uint8_t drain[64];
            while (::read (wakeRead, drain, sizeof (drain)) > 0)
            {
            }
        }
        if (! running.load())
            break;

        if (udpIndex >= 0 && fds[udpIndex].revents != 0)
        {
            // The limit of 256 datagrams per round leaves time for the timers and the stream under
            // heavy traffic.
            for (int i = 0; i < 256; ++i)
            {
                sockaddr_storage from {};
                socklen_t fromLength = sizeof (from);
                ssize_t got;
                bool fromRelay;
                {
                    std::lock_guard<std::mutex> g (s.lock);
                    if (s.udpFd < 0)
                        break;
                    got = ::recvfrom (s.udpFd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*> (&from), &fromLength);
                    // Datagrams from other addresses are dropped here, before any key is tried.
                    fromRelay = s.udp.resolved && sameAddress (from, s.udp.address);
                }
                // Usually this means that the non-blocking socket is empty.
                if (got < 0)
                    break;
                if (fromRelay)
                    handleDatagram (datagram.data(), (size_t) got, legUdp, nowMicros());
            }
        }

        if (streamWriteIndex >= 0 && fds[streamWriteIndex].revents != 0)
        {
            std::lock_guard<std::mutex> g (s.lock);
            if (s.streamFd >= 0 && ! s.streamConnected)
            {
                int error = 0;
                socklen_t length = sizeof (error);
                // Writable only says that the connection attempt has ended; SO_ERROR tells whether
                // it succeeded.
                if (::getsockopt (s.streamFd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
                    s.closeStream();
                else
                    s.streamConnected = true;
            }
            if (s.streamFd >= 0 && s.streamConnected)
            {
                s.flushStream();
                if (s.streamFd >= 0 && s.streamIn.empty() && s.currentLeg != legStream)
                    s.nextHello = 0;
            }
        }

        if (streamReadIndex >= 0 && fds[streamReadIndex].revents != 0)
        {
            // Frames are collected under the lock and handled after it is released, since
            // handleDatagram takes it again.
            std::vector<std::vector<uint8_t>> frames;
            {
                std::lock_guard<std::mutex> g (s.lock);
                bool closed = false;
                // One pass reads up to the limit; the rest waits in the socket for the next poll.
                while (s.streamFd >= 0 && s.streamIn.size() < streamReceiveLimit)
                {
                    uint8_t chunk[2048];
                    const ssize_t got = ::recv (s.streamFd, chunk, sizeof (chunk), 0);
                    if (got > 0)
                    {
                        s.streamIn.insert (s.streamIn.end(), chunk, chunk + got);
                        continue;
                    }
                    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS || errno == EINTR))
                        break;
                    // Zero bytes mean that the peer ended the stream; other errors end it as well.
                    closed = true;
                    break;
                }
                size_t pos = 0;
                while (! closed && s.streamIn.size() - pos >= 2)
                {
                    const size_t length = (size_t) u16At (s.streamIn.data() + pos);
                    // A length outside the datagram range means that the framing is lost. The
                    // stream has no marker to find the next frame by, so it is closed.
                    if (length < (size_t) overheadBytes || length > (size_t) maxDatagramBytes)
                    {
                        closed = true;
                        break;
                    }
                    // The frame is not complete yet. Its length and the bytes so far stay in
                    // streamIn for the next read.
                    if (s.streamIn.size() - pos - 2 < length)
                        break;
                    frames.emplace_back (s.streamIn.begin() + (long) pos + 2, s.streamIn.begin() + (long) (pos + 2 + length));
                    pos += 2 + length;
                }
                if (closed)
                {
                    s.closeStream();
                    frames.clear();
                    // Without the stream the session falls back to UDP, or send() would go on
                    // offering datagrams to a closed leg.
                    if (s.currentLeg == legStream)
                    {
                        s.currentLeg = legUdp;
                        leg = legUdp;
                    }
                }
                else
                {
                    s.streamIn.erase (s.streamIn.begin(), s.streamIn.begin() + (long) pos);
                }
            }
            for (auto& f : frames)
                handleDatagram (f.data(), f.size(), legStream, nowMicros());
        }
    }

    const int64_t now = nowMicros();
    // The relay is told while the keys and sockets are still there. Closing them comes after.
    if (joined.load())
        sendControl (9, nullptr, 0, now);
    joined = false;
    std::lock_guard<std::mutex> g (session->lock);
    closeFd (session->udpFd);
    session->closeStream();
}

// Opens a datagram with the current keys, then with the previous ones while they are valid. One
// that opens with neither is dropped before it can count as heard, move the replay window or
// change the leg.
void RelayClient::handleDatagram (uint8_t* data, size_t length, int arrivedOn, int64_t now)
{
    // handleOpened reads bytes 8 to 10 and subtracts overheadBytes from the length, so shorter
    // input has to stop here.
    if (length < (size_t) overheadBytes || length > (size_t) maxDatagramBytes)
        return;
    uint32_t packetNumber = 0;
    bool fromCurrent = false;
    {
        std::lock_guard<std::mutex> g (session->lock);
        Session& s = *session;
        if (s.haveKeys && unprotectPacket (s.current.r2c, data, (int) length, headerBytes, packetNumber))
            fromCurrent = true;
        else if (! (now < s.previousValidUntil && unprotectPacket (s.previous.r2c, data, (int) length, headerBytes, packetNumber)))
            return;
    }
    handleOpened (data, length, arrivedOn, packetNumber, fromCurrent, now);
}

// Takes a datagram that is already opened and treats it as sealed with the current keys. The
// replay window and what follows apply as usual.
void RelayClient::handleOpenedDatagramForTesting (const uint8_t* datagram, size_t length, int arrivedOn, uint32_t packetNumber)
{
    if (length < (size_t) overheadBytes || length > (size_t) maxDatagramBytes)
        return;
    handleOpened (datagram, length, arrivedOn, packetNumber, true, nowMicros());
}

void RelayClient::handleOpened (const uint8_t* data, size_t length, int arrivedOn, uint32_t packetNumber, bool fromCurrent, int64_t now)
{
    const uint8_t kind = data[8];
    const uint8_t* payload = data + 11;
    const size_t payloadLength = length - overheadBytes;
    {
        std::lock_guard<std::mutex> g (session->lock);
        Session& s = *session;
        if (! s.acceptPacketNumber (packetNumber))
        {
            uint8_t nonce[8];
            putU64 (nonce, s.nonce);
            const bool ourWelcome = kind == 2 && payloadLength >= 8 && std::memcmp (payload, nonce, 8) == 0;
            // A repeated number is forgiven only for a welcome with our nonce while the connection
            // is in doubt: not joined, saying HELLO, within the rejoin guard or silent for over a
            // second. A relay that restarted counts from the beginning again, and without this its
            // welcome would be refused as old.
            const bool settled = joined.load() && ! s.helloMode && now >= s.rejoinGuardUntil && now - lastHeard.load() <= second;
            if (! ourWelcome || settled)
                return;
            s.replayHigh = 0;
            s.replayMask = 0;
            s.acceptPacketNumber (packetNumber);
        }
        lastHeard = now;
        const uint32_t id = getU32 (data);
        // The id may change without a welcome, so it is followed from other traffic. Datagrams
        // under the previous keys are left out, as they can still carry an older id, and a welcome
        // sets it in dispatch.
        if (fromCurrent && kind != 2 && id != 0 && id != s.connectionId && ! s.stopped)
        {
            s.connectionId = id;
            logLine ("relay: connection id taken from the relay's traffic");
        }
        // A frame read earlier can be handled after the stream was closed, for instance by the
        // batch's own processing; it must not make the stream the current leg again.
        if (arrivedOn == legStream && s.streamFd < 0)
            return;
        // UDP is preferred: one valid datagram over it ends the stream, and the leg moves with it.
        if (arrivedOn == legUdp && s.streamFd >= 0)
            s.closeStream();
        if (arrivedOn != s.currentLeg)
        {
            s.currentLeg = arrivedOn;
            leg = arrivedOn;
        }
    }
    dispatch (data, length, arrivedOn, now);
}

// Acts on an opened datagram by its kind, on the relay thread. It is entered without the session
// lock, and values a callback needs are copied first, so callbacks run unlocked and may send.
// Unknown kinds are ignored.
void RelayClient::dispatch (const uint8_t* data, size_t length, int arrivedOn, int64_t now)
{
    const uint8_t kind = data[8], b = data[9], c = data[10];
    const uint8_t* payload = data + 11;
    const size_t n = length - overheadBytes;
    Session& s = *session;
    switch (kind)
    {
        case 2:
        {
            relay::Policy policy;
            {
                std::lock_guard<std::mutex> g (s.lock);
                uint8_t nonce[8];
                putU64 (nonce, s.nonce);
                // A welcome has the nonce in bytes 0 to 7, two member bytes read for the log, the
                // policy id at 18 and the policy list from 22. One with another nonce answers an
                // earlier attempt and is ignored.
                if (n < 22 || std::memcmp (payload, nonce, 8) != 0)
                    return;
                s.connectionId = getU32 (data);
                s.policyId = getU32 (payload + 18);
                relay::applyPolicyList (s.policy, payload + 22, n - 22);
                policy = s.policy;
            }
            logLine ("relay: welcome, member " + std::to_string (payload[8]) + " of " + std::to_string (payload[9])
                     + (arrivedOn == legStream ? " (stream leg)" : ""));
            // The policy is delivered before the joined callback, so the owner has its limits when
            // it starts to send.
            if (callbacks.policy)
                callbacks.policy (policy);
            {
                std::lock_guard<std::mutex> g (s.lock);
                // Ends the renewal: from here on sendingKeys returns the current keys. It must
                // come before joined turns true, because send() checks helloMode.
                s.renewUntil = 0;
                s.helloMode = false;
                s.welcomeTime = s.lastPong = now;
            }
            // The welcome of a renewal finds joined already true and is not announced again.
            if (! joined.exchange (true) && callbacks.joined)
                callbacks.joined (true);
            break;
        }
        case 4:
        {
            {
                std::lock_guard<std::mutex> g (s.lock);
                s.lastPong = now;
            }
            // The pong carries back the time its ping left at; the relay may echo any eight
            // bytes, so the time is taken only when it lies in the last five seconds.
            const uint64_t sent = n >= 8 ? getU64 (payload) : 0;
            if (n >= 8 && now >= 0 && sent <= (uint64_t) now)
            {
                const int64_t rtt = now - (int64_t) sent;
                if (rtt <= 4999999)
                {
                    const double old = rttMicros.load();
                    // The first sample is taken as it is; later ones move the value by a quarter
                    // of the difference, so 40 ms and a sample of 60 ms give 45 ms.
                    rttMicros = old <= 0.0 ? (double) rtt : old + ((double) rtt - old) * 0.25;
                }
            }
            break;
        }
        case 5:
            // The relay's own ping: its eight bytes go back unchanged.
            if (n >= 8)
                sendControl (6, payload, 8, now);
            break;
        case 8:
        {
            if (n < 4)
                return;
            relay::Policy policy;
            {
                std::lock_guard<std::mutex> g (s.lock);
                // A policy change outside a welcome. The next report carries this id.
                s.policyId = getU32 (payload);
                relay::applyPolicyList (s.policy, payload + 4, n - 4);
                policy = s.policy;
            }
            if (callbacks.policy)
                callbacks.policy (policy);
            break;
        }
        case 10:
        {
            if (n < 1)
                return;
            const uint8_t r = payload[0];
            // These reasons end the attempt: with stopped set, nothing more is sent until new
            // credentials are applied. Of the others, 8 is only passed on, and the rest end the
            // membership while the HELLO rounds continue.
            if (r == 2 || r == 3 || r == 4 || r == 5 || r == 7)
            {
                {
                    std::lock_guard<std::mutex> g (s.lock);
                    s.stopped = true;
                    if (r != 3)
                        s.connectionId = 0;
                }
                loseMembership();
            }
            else if (r != 8)
            {
                loseMembership();
            }
            if (callbacks.refusal)
                callbacks.refusal (r);
            break;
        }
        case 11:
        {
            if (n < 1)
                return;
            std::vector<std::pair<uint8_t, uint32_t>> list;
            const size_t count = payload[0];
            // The second condition keeps the reading inside the payload when the count promises
            // more than arrived: a count of 3 in 11 bytes gives two entries.
            for (size_t i = 0; i < count && 1 + 5 * i + 5 <= n; ++i)
                list.emplace_back (payload[1 + 5 * i], getU32 (payload + 2 + 5 * i));
            if (callbacks.members)
                callbacks.members (list);
            break;
        }
        case 16:
        case 17:
            // The payload points into the receive buffer, so the callback must copy what it wants
            // to keep.
            if (callbacks.media)
                callbacks.media (kind, b, c, payload, n);
            break;
        default:
            break;
    }
}
} // namespace tamzo::orvixlink
