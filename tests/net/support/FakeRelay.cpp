/*
 * Plays the server end of a sealed datagram protocol on loopback sockets. One thread polls the
 * sockets, passes each datagram to handle, which opens it and queues any reply, and ends the pass
 * by transmitting what is due. Calls from other threads change the same state under one mutex, so
 * they steer that thread without waking it. A welcomed HELLO settles the key and connection id
 * that later replies use, and UDP has no destination until a datagram has been taken in. Media
 * handlers run last in a pass, once the mutex is released.
 */
#include "tests/net/support/FakeRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

namespace tamzo::orvixlink::testing
{
namespace
{
// Reads low byte first and byte by byte, so it works at odd offsets such as 81: bytes 78 56 34 12
// give 0x12345678. The casts precede the shifts because a uint8_t would otherwise be promoted to a
// signed int.
uint32_t getU32 (const uint8_t* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

void putU32 (uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t) (v >> (8 * i));
}

uint64_t getU64 (const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= (uint64_t) p[i] << (8 * i);
    return v;
}

/** The relay's own derivation of a leg's keys (HMAC-SHA256 of "orvixlink v2 <leg> <label>"). */
PacketKeys relayLegKeys (const Key32& secret, const char* legName)
{
    PacketKeys k;
    auto label = [&] (const char* name, uint8_t* out, size_t n)
    {
        // The leg name is part of the message, so c2r and r2c get different keys from one secret.
        // Each label keeps the first n bytes of a 32-byte digest, so n must not exceed 32.
        const std::string message = std::string ("orvixlink v2 ") + legName + " " + name;
        uint8_t digest[32];
        unsigned int len = 0;
        HMAC (EVP_sha256(), secret.data(), (int) secret.size(), (const unsigned char*) message.data(), message.size(), digest, &len);
        std::memcpy (out, digest, n);
    };
    label ("key", k.key.data(), 32);
    label ("hp", k.hp.data(), 32);
    label ("iv", k.iv.data(), 12);
    return k;
}

uint16_t boundPort (int fd)
{
    sockaddr_in a {};
    socklen_t len = sizeof (a);
    ::getsockname (fd, reinterpret_cast<sockaddr*> (&a), &len);
    return ntohs (a.sin_port);
}

int bindLoopback (int type)
{
    // Non-blocking because run reads until a socket has nothing left; a blocking read there would
    // stall the thread with the mutex held.
    const int fd = ::socket (AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    a.sin_port = 0;
    if (fd < 0 || ::bind (fd, reinterpret_cast<sockaddr*> (&a), sizeof (a)) != 0)
        return -1;
    return fd;
}
} // namespace

FakeRelay::FakeRelay (const Key32& secret, uint8_t tokenSeed)
{
    // Consecutive bytes that wrap at 256: seed 0x5A gives 0x5A, 0x5B and so on up to 0x96 at index
    // 60.
    for (size_t i = 0; i < token.size(); ++i)
        token[i] = (uint8_t) (tokenSeed + i);
    firstSecret = secret;
    keys.push_back ({ relayLegKeys (secret, "c2r"), relayLegKeys (secret, "r2c") });
    udpFd = bindLoopback (SOCK_DGRAM);
    listenFd = bindLoopback (SOCK_STREAM);
    if (listenFd >= 0)
        ::listen (listenFd, 4);
    udpPortNumber = udpFd >= 0 ? boundPort (udpFd) : 0;
    tcpPortNumber = listenFd >= 0 ? boundPort (listenFd) : 0;
    // Started last, since run uses the sockets at once. The port numbers can be read without the
    // lock because nothing changes them after this point.
    thread = std::thread ([this]
                          { run(); });
}

FakeRelay::~FakeRelay()
{
    // The thread polls and reads the sockets, so it must be joined before they are closed. It sees
    // the flag soon, as its poll waits at most 2 ms.
    stopping = true;
    thread.join();
    for (int fd : { udpFd, listenFd, streamFd })
        if (fd >= 0)
            ::close (fd);
}

RelayCredentials FakeRelay::credentials (bool withStream) const
{
    // No lock is needed: these values are set in the constructor and not changed later. The key
    // stays the first secret even after addSecret.
    RelayCredentials c;
    c.relay = "127.0.0.1:" + std::to_string (udpPortNumber);
    c.tcp = withStream ? "127.0.0.1:" + std::to_string (tcpPortNumber) : "";
    c.token = token;
    c.key = firstSecret;
    return c;
}

void FakeRelay::addSecret (const Key32& secret)
{
    std::lock_guard<std::mutex> g (lock);
    // Entries are only appended, so a key index held in replyKey or in the logs stays valid.
    keys.push_back ({ relayLegKeys (secret, "c2r"), relayLegKeys (secret, "r2c") });
}

// The flag is checked when a datagram is transmitted, not when it is queued, so UDP that falls due
// while dropping is on is lost, not postponed.
void FakeRelay::setDropUdp (bool drop)
{
    std::lock_guard<std::mutex> g (lock);
    dropUdp = drop;
}

void FakeRelay::setWelcoming (bool welcome)
{
    std::lock_guard<std::mutex> g (lock);
    welcoming = welcome;
}

void FakeRelay::setAnswerPings (bool answer)
{
    std::lock_guard<std::mutex> g (lock);
    answerPings = answer;
}

void FakeRelay::setRefusal (int reason)
{
    std::lock_guard<std::mutex> g (lock);
    refusal = reason;
}

void FakeRelay::setWelcomePolicy (std::vector<uint8_t> tlvs)
{
    std::lock_guard<std::mutex> g (lock);
    welcomePolicy = std::move (tlvs);
}

void FakeRelay::setSendDelayMs (int ms)
{
    std::lock_guard<std::mutex> g (lock);
    sendDelayMs = ms;
}

void FakeRelay::setDuplicate (bool d)
{
    std::lock_guard<std::mutex> g (lock);
    duplicate = d;
}

void FakeRelay::setReorder (bool r)
{
    std::lock_guard<std::mutex> g (lock);
    reorder = r;
}

void FakeRelay::setOnMedia (std::function<void (const Received&)> handler)
{
    std::lock_guard<std::mutex> g (lock);
    onMedia = std::move (handler);
}

void FakeRelay::setLossEvery (int n)
{
    std::lock_guard<std::mutex> g (lock);
    lossEvery = n;
}

std::vector<uint8_t> FakeRelay::sealWith (int keyIndex, uint8_t kind, uint8_t b, uint8_t c, const std::vector<uint8_t>& payload, uint32_t pn, uint32_t connectionId) const
{
    // The connection id is at 0..3, the packet number at 4..7, kind, b and c at 8..10 and the
    // payload from 11, hence the + 3 below. The buffer starts larger than needed and is cut to the
    // length protectPacket returns. Callers already hold the lock, which is not recursive, so none
    // is taken here.
    std::vector<uint8_t> d (payload.size() + 27 + 16);
    putU32 (d.data(), connectionId);
    d[8] = kind;
    d[9] = b;
    d[10] = c;
    if (! payload.empty())
        std::memcpy (d.data() + 11, payload.data(), payload.size());
    const int n = protectPacket (keys[(size_t) keyIndex].r2c, d.data(), 4, pn, (int) payload.size() + 3);
    d.resize ((size_t) n);
    return d;
}

std::vector<uint8_t> FakeRelay::seal (uint8_t kind, uint8_t b, uint8_t c, const std::vector<uint8_t>& payload, uint32_t pn, uint32_t connectionId) const
{
    // Uses the current reply key but leaves packetNumber alone, so a test can pick a number that
    // is old, repeated or far ahead.
    std::lock_guard<std::mutex> g (lock);
    return sealWith (replyKey, kind, b, c, payload, pn, connectionId);
}

void FakeRelay::send (uint8_t kind, uint8_t b, uint8_t c, const std::vector<uint8_t>& payload)
{
    std::lock_guard<std::mutex> g (lock);
    // Incremented before use, so the first packet is number 1. Replies from handle draw on the
    // same counter, whichever leg they take.
    queue (sealWith (replyKey, kind, b, c, payload, ++packetNumber, assignedId), lastLeg);
}

void FakeRelay::sendRawUdp (const std::vector<uint8_t>& datagram)
{
    std::lock_guard<std::mutex> g (lock);
    // Goes past the delay, loss, duplicate and reorder steps in queue. dropUdp still applies.
    transmit ({ datagram, 1, {} });
}

void FakeRelay::sendRawStream (const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> g (lock);
    if (streamFd >= 0)
    {
        size_t done = 0;
        // The socket may take only part of the bytes. When it takes none, this waits up to a
        // second for room and then gives up on the rest. No length prefix is added, so the caller
        // supplies the framing, whole or broken.
        while (done < bytes.size())
        {
            const ssize_t n = ::send (streamFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
            {
                pollfd p { streamFd, POLLOUT, 0 };
                if (::poll (&p, 1, 1000) <= 0)
                    break;
                continue;
            }
            done += (size_t) n;
        }
    }
}

std::vector<FakeRelay::Hello> FakeRelay::hellos() const
{
    std::lock_guard<std::mutex> g (lock);
    return helloLog;
}

std::vector<FakeRelay::Received> FakeRelay::received() const
{
    // Pings are logged here too, but media is not while an onMedia handler is set.
    std::lock_guard<std::mutex> g (lock);
    return receivedLog;
}

int FakeRelay::pings() const
{
    std::lock_guard<std::mutex> g (lock);
    return pingCount;
}

int FakeRelay::streamConnections() const
{
    std::lock_guard<std::mutex> g (lock);
    return streamAccepted;
}

bool FakeRelay::streamOpen() const
{
    std::lock_guard<std::mutex> g (lock);
    return streamFd >= 0;
}

uint16_t FakeRelay::clientUdpPort() const
{
    std::lock_guard<std::mutex> g (lock);
    return clientAddressLength > 0 ? ntohs (reinterpret_cast<const sockaddr_in&> (clientAddress).sin_port) : 0;
}

uint32_t FakeRelay::packetNumberUsed() const
{
    std::lock_guard<std::mutex> g (lock);
    return packetNumber;
}

bool FakeRelay::waitFor (const std::function<bool()>& pred, int timeoutMs) const
{
    // pred runs with the lock held, so it must not call methods that take it, such as hellos().
    // The relay thread notifies on every pass, so pred is checked again every few milliseconds.
    std::unique_lock<std::mutex> g (lock);
    return changed.wait_for (g, std::chrono::milliseconds (timeoutMs), pred);
}

void FakeRelay::transmit (const Outgoing& o)
{
    if (o.leg == 2)
    {
        if (streamFd < 0)
            return;
        // The length goes low byte first: 300 bytes (0x012C) are sent as 2C 01 and then the
        // datagram.
        std::vector<uint8_t> framed { (uint8_t) o.datagram.size(), (uint8_t) (o.datagram.size() >> 8) };
        framed.insert (framed.end(), o.datagram.begin(), o.datagram.end());
        [[maybe_unused]] const ssize_t n = ::send (streamFd, framed.data(), framed.size(), MSG_NOSIGNAL);
        return;
    }
    if (dropUdp || clientAddressLength == 0)
        return;
    ::sendto (udpFd, o.datagram.data(), o.datagram.size(), 0, reinterpret_cast<const sockaddr*> (&clientAddress), clientAddressLength);
}

void FakeRelay::queue (std::vector<uint8_t> datagram, int onLeg)
{
    // Counts even while lossEvery is 0. With lossEvery at 3 from the start, the 3rd, 6th and 9th
    // are lost, and a lost datagram is neither held nor releases a held one.
    ++sentCount;
    if (lossEvery > 0 && sentCount % lossEvery == 0)
        return;
    // A waits in held until B is queued, and they leave as B, A, or as B, B, A, A with duplicate
    // on. There is no timer: A stays until another datagram gets past the loss step.
    if (reorder && held.empty())
    {
        held = std::move (datagram);
        heldLeg = onLeg;
        return;
    }
    // The queue is drained from the front only, so after the delay is shortened new datagrams
    // still wait behind older ones.
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds (sendDelayMs);
    const int copies = duplicate ? 2 : 1;
    for (int i = 0; i < copies; ++i)
        outgoing.push_back ({ datagram, onLeg, due });
    if (! held.empty())
    {
        // The second of a pair went first.
        for (int i = 0; i < copies; ++i)
            outgoing.push_back ({ held, heldLeg, due });
        held.clear();
    }
}

void FakeRelay::handle (uint8_t* data, size_t length, int onLeg)
{
    // Under the lock.
    if (length == 101)
    {
        // A HELLO is 4 bytes, the 61-byte token, a 4-byte packet number, 16 sealed bytes and a
        // 16-byte tag: 101 in all. The keys are tried in turn until one opens it.
        for (size_t k = 0; k < keys.size(); ++k)
        {
            // unprotectPacket works in place, so each key needs a fresh copy of the received
            // bytes.
            std::vector<uint8_t> copy (data, data + length);
            uint32_t pn = 0;
            if (! unprotectPacket (keys[k].c2r, copy.data(), (int) copy.size(), 65, pn))
                continue;
            if (std::memcmp (copy.data() + 4, token.data(), 61) != 0 || copy[69] != 1 || copy[80] != 2)
                return;
            Hello h;
            h.nonce = getU64 (copy.data() + 72);
            h.connectionId = getU32 (copy.data() + 81);
            h.leg = onLeg;
            h.keyIndex = (int) k;
            helloLog.push_back (h);
            lastLeg = onLeg;
            if (refusal >= 0)
            {
                // A refusal is used once: it goes out under this HELLO's key and is then reset, so
                // the next HELLO takes the normal path.
                replyKey = (int) k;
                queue (sealWith (replyKey, 10, 0, 0, { (uint8_t) refusal }, ++packetNumber, assignedId), onLeg);
                refusal = -1;
                return;
            }
            if (! welcoming)
                return;
            replyKey = (int) k;
            // A client that names a connection id keeps it; id 0 gets a new one, the first being
            // 0x5A000001.
            assignedId = h.connectionId != 0 ? h.connectionId : ++connectionCounter;
            // The nonce is echoed first. The fixed part is 8 + 1 + 1 + 8 + 4 = 22 bytes, and the
            // policy TLVs follow it.
            std::vector<uint8_t> welcome (copy.data() + 72, copy.data() + 80);
            welcome.push_back (3); // this member's number
            welcome.push_back (4); // members
            welcome.insert (welcome.end(), 8, 0);
            welcome.insert (welcome.end(), { 0x78, 0x56, 0x34, 0x12 }); // policy id
            welcome.insert (welcome.end(), welcomePolicy.begin(), welcomePolicy.end());
            queue (sealWith (replyKey, 2, 0, 0, welcome, ++packetNumber, assignedId), onLeg);
            return;
        }
        return;
    }

    for (size_t k = 0; k < keys.size(); ++k)
    {
        std::vector<uint8_t> copy (data, data + length);
        uint32_t pn = 0;
        if (! unprotectPacket (keys[k].c2r, copy.data(), (int) copy.size(), 4, pn))
            continue;
        Received r;
        r.kind = copy[8];
        r.b = copy[9];
        r.c = copy[10];
        r.payload.assign (copy.begin() + 11, copy.end() - 16);
        r.connectionId = getU32 (copy.data());
        r.packetNumber = pn;
        r.leg = onLeg;
        r.keyIndex = (int) k;
        lastLeg = onLeg;
        if (r.kind == 3)
        {
            // Counted even when no answer goes out. The answer, kind 4, carries the ping's payload
            // back unchanged.
            ++pingCount;
            if (answerPings)
                queue (sealWith (replyKey, 4, 0, 0, r.payload, ++packetNumber, assignedId), onLeg);
        }
        if (onMedia && (r.kind == 16 || r.kind == 17))
        {
            // Only stored here because the lock is held; run calls the handler after releasing it.
            forwarding.push_back (r);
            return;
        }
        receivedLog.push_back (std::move (r));
        return;
    }
}

void FakeRelay::run()
{
    std::vector<uint8_t> buf (4096);
    while (! stopping.load())
    {
        pollfd fds[3];
        int n = 0;
        int streamIndex = -1;
        {
            // The set is built under the lock, but poll runs without it so other threads can get
            // in. They do not wake the poll, so a datagram they queue may wait out its 2 ms
            // timeout.
            std::lock_guard<std::mutex> g (lock);
            fds[n++] = { udpFd, POLLIN, 0 };
            fds[n++] = { listenFd, POLLIN, 0 };
            if (streamFd >= 0)
            {
                streamIndex = n;
                fds[n++] = { streamFd, POLLIN, 0 };
            }
        }
        ::poll (fds, (nfds_t) n, 2);

        std::unique_lock<std::mutex> g (lock);
        if (fds[0].revents != 0)
        {
            // The cap keeps a busy UDP socket from holding up the stream and the outgoing queue.
            for (int i = 0; i < 256; ++i)
            {
                sockaddr_storage from {};
                socklen_t fromLength = sizeof (from);
                const ssize_t got = ::recvfrom (udpFd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*> (&from), &fromLength);
                if (got < 0)
                    break;
                // Read and thrown away, or old datagrams would come in once dropping is turned
                // off.
                if (dropUdp)
                    continue;
                // Replies follow the latest sender, so a client that changes its port is still
                // reached.
                clientAddress = from;
                clientAddressLength = fromLength;
                handle (buf.data(), (size_t) got, 1);
            }
        }
        if (fds[1].revents != 0)
        {
            const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0)
            {
                // One stream at a time: a new connection replaces the old one, and its leftover
                // bytes are cleared because they would upset the framing.
                if (streamFd >= 0)
                    ::close (streamFd);
                streamFd = fd;
                streamIn.clear();
                ++streamAccepted;
            }
        }
        if (streamIndex >= 0 && streamFd >= 0 && fds[streamIndex].revents != 0)
        {
            bool closed = false;
            for (;;)
            {
                const ssize_t got = ::recv (streamFd, buf.data(), buf.size(), 0);
                if (got > 0)
                {
                    streamIn.insert (streamIn.end(), buf.begin(), buf.begin() + got);
                    continue;
                }
                // Running out of data ends the read. Zero or any other error means the stream has
                // ended, but the frames already buffered are still handled before it is closed.
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    break;
                closed = true;
                break;
            }
            size_t pos = 0;
            while (streamIn.size() - pos >= 2)
            {
                const size_t len = (size_t) (streamIn[pos] | (streamIn[pos + 1] << 8));
                // A partial frame stays in streamIn for a later pass.
                if (streamIn.size() - pos - 2 < len)
                    break;
                std::vector<uint8_t> frame (streamIn.begin() + (long) pos + 2, streamIn.begin() + (long) (pos + 2 + len));
                handle (frame.data(), frame.size(), 2);
                pos += 2 + len;
            }
            streamIn.erase (streamIn.begin(), streamIn.begin() + (long) pos);
            if (closed)
            {
                ::close (streamFd);
                streamFd = -1;
                streamIn.clear();
                // Otherwise send would keep choosing a stream that no longer exists.
                if (lastLeg == 2)
                    lastLeg = 1;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        while (! outgoing.empty() && outgoing.front().due <= now)
        {
            transmit (outgoing.front());
            outgoing.pop_front();
        }
        changed.notify_all();
        std::vector<Received> forward;
        forward.swap (forwarding);
        // Copied under the lock because setOnMedia may replace it. Entries reach forwarding only
        // while a handler is set, in this same locked stretch, so the copy is not empty when there
        // is something to forward.
        const auto handler = onMedia;
        g.unlock();
        for (const auto& r : forward)
            handler (r);
    }
}
} // namespace tamzo::orvixlink::testing
