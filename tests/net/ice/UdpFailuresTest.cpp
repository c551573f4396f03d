// The unreachable-destination counters through the UDP layer's socket seam (nothing
// is sent), and the local-address ranges that pick the third counter.

#include "net/orvixlink/turn/UdpFailures.h"
#include "net/orvixlink/turn/AddrRecord.h"
#include "tests/net/ice/IceTestSupport.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace tamzo::orvixlink;
using namespace tamzo::orvixlink::turn;

namespace
{
// The replacement calls are plain functions without a context argument, so the error reaches them
// through this variable. It is per thread: set it on the thread that makes the call.
thread_local int injectedError = 0;
thread_local int sendCalls = 0;

ssize_t failingSend (int, const void*, size_t, int flags, const sockaddr*, socklen_t)
{
    ++sendCalls;
    // Checked inside the fake, so a send that leaves out the flag fails whichever test made it.
    // Without the flag, a broken stream socket could raise SIGPIPE.
    EXPECT_NE (flags & MSG_NOSIGNAL, 0);
    // Set last, so that nothing between here and the return can overwrite it.
    errno = injectedError;
    return -1;
}

ssize_t failingReceive (int, msghdr* message, int flags)
{
    // The error queue holds nothing: the error is the one the read reported.
    errno = (flags & MSG_ERRQUEUE) != 0 ? EAGAIN : injectedError;
    (void) message;
    return -1;
}

// The counters run on from test to test, so the tests compare against a snapshot and not against
// zero. The values below are positional and must follow the order of the struct's fields:
// receives, sends, local sends.
help::NetworkFailureCounts difference (const help::NetworkFailureCounts& before)
{
    const auto now = help::networkFailureCounts();
    return { now.unreachableReceives - before.unreachableReceives, now.unreachableSends - before.unreachableSends, now.unreachableLocalSends - before.unreachableLocalSends };
}
} // namespace

TEST (UdpFailureCounters, sendErrorsCountByKindAndDestination)
{
    UdpSocketCalls calls;
    // Just this one call is replaced; the others keep their defaults.
    calls.sendTo = failingSend;
    struct Case
    {
        int error;
        const char* destination;
        uint32_t sends;
        uint32_t localSends;
    };
    // A local destination raises both send counters and a public one just the general counter. A
    // refused port or a full buffer says nothing about reachability, so those rows expect 0 even
    // for a local address.
    const Case cases[] = {
        { EHOSTUNREACH, "192.168.1.20", 1, 1 },
        { ENETUNREACH, "10.0.0.7", 1, 1 },
        { EHOSTDOWN, "8.8.8.8", 1, 0 },
        { ECONNREFUSED, "192.168.1.20", 0, 0 },
        { EAGAIN, "192.168.1.20", 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.destination + std::string (" errno ") + std::to_string (c.error));
        addr_record_t to;
        ASSERT_TRUE (addrFromNumeric (c.destination, 5000, false, to));
        injectedError = c.error;
        const auto before = help::networkFailureCounts();
        const char byte = 0;
        // The descriptor can be -1 because the fake never uses it.
        EXPECT_EQ (udpSendTo (calls, -1, &byte, 1, reinterpret_cast<const sockaddr*> (&to.addr), to.len), -1);
        // The caller still needs the error, so counting must leave errno as the failed send set
        // it.
        EXPECT_EQ (errno, c.error);
        const auto d = difference (before);
        EXPECT_EQ (d.unreachableSends, c.sends);
        EXPECT_EQ (d.unreachableLocalSends, c.localSends);
        EXPECT_EQ (d.unreachableReceives, 0u);
    }
}

TEST (UdpFailureCounters, receiveErrorsAreCountedAndTheLoopGoesOn)
{
    UdpSocketCalls calls;
    calls.receiveMessage = failingReceive;
    struct Case
    {
        int error;
        UdpReceive result;
        uint32_t receives;
    };
    // Three outcomes: unreachable errors are counted and reading goes on, a refusal or reset goes
    // on uncounted, and a bad descriptor ends with failed because no later read could succeed.
    const Case cases[] = {
        { EHOSTUNREACH, UdpReceive::none, 1 },
        { ENETUNREACH, UdpReceive::none, 1 },
        { EHOSTDOWN, UdpReceive::none, 1 },
        { ECONNREFUSED, UdpReceive::none, 0 },
        { ECONNRESET, UdpReceive::none, 0 },
        { EBADF, UdpReceive::failed, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.error);
        // A new recorder for each case, so that a line logged by an earlier case cannot satisfy
        // the check below.
        icetest::LogRecorder log;
        injectedError = c.error;
        const auto before = help::networkFailureCounts();
        char buffer[16];
        ssize_t length = 0;
        sockaddr_storage from {};
        socklen_t fromLength = 0;
        EXPECT_EQ (udpReceive (calls, -1, buffer, sizeof (buffer), length, from, fromLength), c.result);
        const auto d = difference (before);
        EXPECT_EQ (d.unreachableReceives, c.receives);
        EXPECT_EQ (d.unreachableSends, 0u);
        // The log line goes with the counter and not with the result: EBADF returns failed, yet
        // this text is not expected for it.
        EXPECT_EQ (log.contains ("UDP receive failed"), c.receives > 0);
    }
}

TEST (UdpFailureCounters, aQueuedIcmpErrorIsReadAndTheNextDatagramStillArrives)
{
    // A real socket: a datagram to a closed loopback port comes back as ECONNREFUSED
    // through the error queue; it is read, not counted, and receiving goes on.
    const int fd = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE (fd, 0);
    // Must come before the send, or the kernel would not put the ICMP error on the socket's error
    // queue.
    enableReceiveErrors (fd, AF_INET);
    addr_record_t self;
    // Port 0 lets the kernel choose one; getsockname below then writes the real port into self,
    // which the later send to itself needs.
    ASSERT_TRUE (addrFromNumeric ("127.0.0.1", 0, false, self));
    ASSERT_EQ (::bind (fd, reinterpret_cast<const sockaddr*> (&self.addr), self.len), 0);
    // getsockname reads the length as the room available before writing the actual size back, so
    // it is first set to the full size.
    self.len = sizeof (self.addr);
    ::getsockname (fd, reinterpret_cast<sockaddr*> (&self.addr), &self.len);
    addr_record_t closed;
    ASSERT_TRUE (addrFromNumeric ("127.0.0.1", icetest::freePort(), false, closed));
    // Nothing is replaced here, so the defaults work on the real socket.
    UdpSocketCalls calls;
    const auto before = help::networkFailureCounts();
    ASSERT_EQ (udpSendTo (calls, fd, "x", 1, reinterpret_cast<const sockaddr*> (&closed.addr), closed.len), 1);
    char buffer[16];
    ssize_t length = 0;
    sockaddr_storage from {};
    socklen_t fromLength = 0;
    bool refusedSeen = false;
    ASSERT_TRUE (icetest::waitUntil (
        [&]
        {
            const auto result = udpReceive (calls, fd, buffer, sizeof (buffer), length, from, fromLength);
            // The result none also covers an empty socket, so errno is what singles out the
            // refusal. It has to be read right after the call, before anything else can change it.
            refusedSeen = refusedSeen || (result == UdpReceive::none && errno == ECONNREFUSED);
            return refusedSeen;
        },
        1000));
    EXPECT_EQ (difference (before).unreachableReceives, 0u);
    // The socket sends to its own address. Two bytes, against one in the refused datagram, let the
    // length check tell which of them arrived.
    ASSERT_EQ (udpSendTo (calls, fd, "yz", 2, reinterpret_cast<const sockaddr*> (&self.addr), self.len), 2);
    UdpReceive result = UdpReceive::none;
    // Rounds that return none are passed over until the datagram is there.
    ASSERT_TRUE (icetest::waitUntil ([&]
                                     { return (result = udpReceive (calls, fd, buffer, sizeof (buffer), length, from, fromLength)) == UdpReceive::datagram; },
                                     1000));
    EXPECT_EQ (length, 2);
    ::close (fd);
}

TEST (LocalAddresses, privateLinkLocalAndMappedRangesAreLocal)
{
    struct Case
    {
        const char* address;
        bool local;
    };
    // The rows sit on both sides of the range edges. In the 172 block the second byte runs from 16
    // to 31, so 15 and 32 are outside; febf is the last link-local prefix and fec0 is past it; fc
    // and fd are unique local, fe00 is not. Loopback does not count as local, and an IPv4-mapped
    // address is judged by the IPv4 address inside it.
    const Case cases[] = {
        { "10.0.0.1", true },
        { "10.255.255.255", true },
        { "172.16.0.1", true },
        { "172.31.255.254", true },
        { "172.32.0.1", false },
        { "172.15.255.255", false },
        { "192.168.1.20", true },
        { "192.169.0.1", false },
        { "169.254.3.4", true },
        { "8.8.8.8", false },
        { "127.0.0.1", false },
        { "fe80::1", true },
        { "febf::1", true },
        { "fec0::1", false },
        { "fc00::1", true },
        { "fdff::1", true },
        { "fe00::1", false },
        { "2001:db8::1", false },
        { "::ffff:192.168.0.9", true },
        { "::ffff:10.1.1.1", true },
        { "::ffff:8.8.8.8", false },
    };
    for (const auto& c : cases)
    {
        addr_record_t a;
        // The port plays no part in the ranges; it is here because the parser takes one.
        ASSERT_TRUE (addrFromNumeric (c.address, 1, false, a)) << c.address;
        EXPECT_EQ (isLocalAddress (reinterpret_cast<const sockaddr*> (&a.addr)), c.local) << c.address;
    }
}
