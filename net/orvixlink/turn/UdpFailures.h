#pragma once

// The unreachable-destination counters of the ICE agent's UDP layer, shared by every
// agent of the process, and the local-address classifier they use. The UDP layer
// sends and receives through UdpSocketCalls so that tests can inject errors without
// sending anything. Any thread: the counters are atomics that only grow.

#include <cstddef>
#include <cstdint>
#include <sys/socket.h>
#include <sys/types.h>

namespace tamzo::orvixlink::help
{
/** Unreachable receives, unreachable sends, unreachable sends to local addresses. */
struct NetworkFailureCounts
{
    uint32_t unreachableReceives = 0;
    uint32_t unreachableSends = 0;
    uint32_t unreachableLocalSends = 0;
};

/** The three counters, read one after another. */
NetworkFailureCounts networkFailureCounts();
} // namespace tamzo::orvixlink::help

namespace tamzo::orvixlink::turn
{
/** 10/8, 172.16/12, 192.168/16, 169.254/16, fe80::/10, fc00::/7, and IPv4-mapped IPv6
    addresses whose IPv4 part is one of those. */
bool isLocalAddress (const sockaddr* address);

/** The socket calls of the UDP layer; tests replace them to inject errors. */
struct UdpSocketCalls
{
    ssize_t (*sendTo) (int fd, const void* data, size_t size, int flags, const sockaddr* to, socklen_t toLength) = ::sendto;
    ssize_t (*receiveMessage) (int fd, msghdr* message, int flags) = ::recvmsg;
};

/** Sends one datagram (MSG_NOSIGNAL). ENETUNREACH, EHOSTDOWN and EHOSTUNREACH raise the
    unreachable sends, and the local sends when the destination is local. Returns the
    sendto result; errno stays as sendto left it. */
ssize_t udpSendTo (const UdpSocketCalls& calls, int fd, const void* data, size_t size, const sockaddr* to, socklen_t toLength);

enum class UdpReceive
{
    datagram,
    none,
    failed
};

/** Receives one datagram, or reads one queued ICMP error (IP_RECVERR) and counts it. An
    unreachable error counts as an unreachable receive and is logged; reset and refused
    errors are skipped (debug); both give none, so the receive loop goes on. Other
    errors give failed. */
UdpReceive udpReceive (const UdpSocketCalls& calls, int fd, void* buffer, size_t size, ssize_t& length, sockaddr_storage& from, socklen_t& fromLength);

/** Asks the kernel to queue ICMP errors of an unconnected UDP socket (IP_RECVERR and
    IPV6_RECVERR), so that udpReceive can count them. */
void enableReceiveErrors (int fd, int family);

/** Counts one receive-side error number as udpReceive does; true when the loop goes on. */
bool noteReceiveError (int error);
} // namespace tamzo::orvixlink::turn
