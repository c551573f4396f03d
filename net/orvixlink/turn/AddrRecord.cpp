/*
 * Builds, compares and prints socket addresses of either IP family. A record's ss_family selects
 * which sockaddr type its storage is read as, so addrFromNumeric sets it only after a successful
 * parse and the other functions branch on it first. Any other family, such as that of an empty
 * record, gets a neutral answer: unequal, port 0 or a question mark.
 */
#include "net/orvixlink/turn/AddrRecord.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

namespace tamzo::orvixlink::turn
{
bool addrEqual (const addr_record_t& a, const addr_record_t& b)
{
    // The stream flag counts too, so the same server reached over TCP and over UDP gives two
    // different records.
    if (a.stream != b.stream || a.addr.ss_family != b.addr.ss_family)
        return false;
    if (a.addr.ss_family == AF_INET)
    {
        const auto& x = reinterpret_cast<const sockaddr_in&> (a.addr);
        const auto& y = reinterpret_cast<const sockaddr_in&> (b.addr);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.addr.ss_family == AF_INET6)
    {
        const auto& x = reinterpret_cast<const sockaddr_in6&> (a.addr);
        const auto& y = reinterpret_cast<const sockaddr_in6&> (b.addr);
        return x.sin6_port == y.sin6_port && std::memcmp (&x.sin6_addr, &y.sin6_addr, 16) == 0;
    }
    // Two records of another family are unequal, even when both are empty.
    return false;
}

bool addrFromNumeric (const char* host, uint16_t port, bool stream, addr_record_t& out)
{
    out = {};
    out.stream = stream;
    auto& v4 = reinterpret_cast<sockaddr_in&> (out.addr);
    if (::inet_pton (AF_INET, host, &v4.sin_addr) == 1)
    {
        v4.sin_family = AF_INET;
        v4.sin_port = htons (port);
        out.len = sizeof (sockaddr_in);
        return true;
    }
    auto& v6 = reinterpret_cast<sockaddr_in6&> (out.addr);
    if (::inet_pton (AF_INET6, host, &v6.sin6_addr) == 1)
    {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons (port);
        out.len = sizeof (sockaddr_in6);
        return true;
    }
    // Failure also clears the stream flag, leaving an empty record.
    out = {};
    return false;
}

uint16_t addrPort (const addr_record_t& a)
{
    if (a.addr.ss_family == AF_INET)
        return ntohs (reinterpret_cast<const sockaddr_in&> (a.addr).sin_port);
    if (a.addr.ss_family == AF_INET6)
        return ntohs (reinterpret_cast<const sockaddr_in6&> (a.addr).sin6_port);
    return 0;
}

std::string addrText (const addr_record_t& a)
{
    char text[INET6_ADDRSTRLEN] = {};
    // The 16 extra bytes hold the brackets, the colon and a port of up to five digits.
    char line[INET6_ADDRSTRLEN + 16] = {};
    if (a.addr.ss_family == AF_INET)
    {
        ::inet_ntop (AF_INET, &reinterpret_cast<const sockaddr_in&> (a.addr).sin_addr, text, sizeof (text));
        std::snprintf (line, sizeof (line), "%s:%u", text, (unsigned) addrPort (a));
        return line;
    }
    if (a.addr.ss_family == AF_INET6)
    {
        ::inet_ntop (AF_INET6, &reinterpret_cast<const sockaddr_in6&> (a.addr).sin6_addr, text, sizeof (text));
        std::snprintf (line, sizeof (line), "[%s]:%u", text, (unsigned) addrPort (a));
        return line;
    }
    return "?";
}
} // namespace tamzo::orvixlink::turn
