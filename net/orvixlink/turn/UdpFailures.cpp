/*
 * Wraps UDP sending and receiving so that network failures are counted and sorted into passing and
 * fatal ones. udpSendTo counts unreachable destinations, and udpReceive looks up the cause of a
 * failed read and lets noteReceiveError decide whether the socket can go on. The counters are
 * atomics shared by the whole process and read through networkFailureCounts. System calls for the
 * data itself go through the caller's UdpSocketCalls.
 */
#include "net/orvixlink/turn/UdpFailures.h"

#include "net/orvixlink/turn/TransportLog.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>

namespace tamzo::orvixlink
{
namespace
{
std::atomic<uint32_t> unreachableReceives { 0 };
std::atomic<uint32_t> unreachableSends { 0 };
// Counts a subset of unreachableSends, those whose destination isLocalAddress accepts.
std::atomic<uint32_t> unreachableLocalSends { 0 };

bool isUnreachable (int error)
{
    return error == ENETUNREACH || error == EHOSTDOWN || error == EHOSTUNREACH;
}

bool isLocalV4 (uint32_t a)
{
    return (a >> 24) == 10 || (a >> 20) == 0xAC1 || (a >> 16) == 0xC0A8 || (a >> 16) == 0xA9FE;
}
} // namespace

help::NetworkFailureCounts help::networkFailureCounts()
{
    // The counters are loaded one by one, so a failure recorded meanwhile may show in one and not
    // yet in another.
    NetworkFailureCounts counts;
    counts.unreachableReceives = unreachableReceives.load();
    counts.unreachableSends = unreachableSends.load();
    counts.unreachableLocalSends = unreachableLocalSends.load();
    return counts;
}

bool turn::isLocalAddress (const sockaddr* address)
{
    if (address == nullptr)
        return false;
    if (address->sa_family == AF_INET)
        return isLocalV4 (ntohl (reinterpret_cast<const sockaddr_in*> (address)->sin_addr.s_addr));
    if (address->sa_family != AF_INET6)
        return false;
    const uint8_t* b = reinterpret_cast<const sockaddr_in6*> (address)->sin6_addr.s6_addr;
    // Link-local fe80::/10, followed by the unique local range fc00::/7.
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80)
        return true;
    if ((b[0] & 0xFE) == 0xFC)
        return true;
    static const uint8_t mappedPrefix[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF };
    if (std::memcmp (b, mappedPrefix, 12) == 0)
        return isLocalV4 ((uint32_t) b[12] << 24 | (uint32_t) b[13] << 16 | (uint32_t) b[14] << 8 | b[15]);
    return false;
}

ssize_t turn::udpSendTo (const UdpSocketCalls& calls, int fd, const void* data, size_t size, const sockaddr* to, socklen_t toLength)
{
    const ssize_t result = calls.sendTo (fd, data, size, MSG_NOSIGNAL, to, toLength);
    if (result < 0)
    {
        // Saved and put back because the caller reads errno after a negative result, and the calls
        // between could change it.
        const int error = errno;
        if (isUnreachable (error))
        {
            unreachableSends.fetch_add (1);
            if (isLocalAddress (to))
                unreachableLocalSends.fetch_add (1);
        }
        errno = error;
    }
    return result;
}

// True means the error concerns a destination or an earlier datagram and reading may go on; false
// means the socket itself is taken as failed.
bool turn::noteReceiveError (int error)
{
    if (isUnreachable (error))
    {
        unreachableReceives.fetch_add (1);
        transportLog (LogLevel::warning, "UDP receive failed: %s", std::strerror (error));
        return true;
    }
    if (error == ECONNRESET || error == ENETRESET || error == ECONNREFUSED)
    {
        transportLog (LogLevel::debug, "Ignoring UDP receive error: %s", std::strerror (error));
        return true;
    }
    return false;
}

void turn::enableReceiveErrors (int fd, int family)
{
    const int on = 1;
    if (family == AF_INET6)
        ::setsockopt (fd, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof (on));
    else
        ::setsockopt (fd, IPPROTO_IP, IP_RECVERR, &on, sizeof (on));
}

turn::UdpReceive turn::udpReceive (const UdpSocketCalls& calls, int fd, void* buffer, size_t size, ssize_t& length, sockaddr_storage& from, socklen_t& fromLength)
{
    iovec vector { buffer, size };
    msghdr message {};
    message.msg_name = &from;
    message.msg_namelen = sizeof (from);
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    // A length of 0 is a valid empty datagram. fromLength is written only when a datagram arrives.
    length = calls.receiveMessage (fd, &message, MSG_DONTWAIT);
    if (length >= 0)
    {
        fromLength = message.msg_namelen;
        return UdpReceive::datagram;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return UdpReceive::none;
    // With IP_RECVERR a pending ICMP error fails the normal read; it waits on the error queue.
    int error = errno;
    char control[512];
    msghdr errorMessage {};
    sockaddr_storage offender {};
    char scratch[64];
    iovec errorVector { scratch, sizeof (scratch) };
    errorMessage.msg_name = &offender;
    errorMessage.msg_namelen = sizeof (offender);
    errorMessage.msg_iov = &errorVector;
    errorMessage.msg_iovlen = 1;
    errorMessage.msg_control = control;
    errorMessage.msg_controllen = sizeof (control);
    // If the error queue has nothing to read, the errno of the first read stands, which is why it
    // was saved before this call.
    if (calls.receiveMessage (fd, &errorMessage, MSG_ERRQUEUE | MSG_DONTWAIT) >= 0)
    {
        for (cmsghdr* c = CMSG_FIRSTHDR (&errorMessage); c != nullptr; c = CMSG_NXTHDR (&errorMessage, c))
        {
            if ((c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR) || (c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_RECVERR))
            {
                sock_extended_err extended {};
                // Copied out because the control data need not be aligned for the struct.
                std::memcpy (&extended, CMSG_DATA (c), sizeof (extended));
                error = (int) extended.ee_errno;
            }
        }
    }
    const bool goOn = noteReceiveError (error);
    // Logging may have changed errno, so the caller gets the cause that was finally chosen.
    errno = error;
    return goOn ? UdpReceive::none : UdpReceive::failed;
}
} // namespace tamzo::orvixlink
