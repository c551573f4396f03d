#pragma once

// The transport's address record: a socket address with its length and a flag
// that marks a stream (TCP or TLS) address. The ICE agent keeps its candidates',
// servers' and peers' addresses in it; the TURN stream keeps its server's.

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace tamzo::orvixlink::turn
{
struct addr_record_t
{
    sockaddr_storage addr {};
    socklen_t len = 0;
    bool stream = false;
};

/** Same family, address, port and transport flag. */
bool addrEqual (const addr_record_t& a, const addr_record_t& b);

/** Fills a record from a numeric IPv4 or IPv6 text and a port; false when the text is not one. */
bool addrFromNumeric (const char* host, uint16_t port, bool stream, addr_record_t& out);

uint16_t addrPort (const addr_record_t& a);

/** "1.2.3.4:5" or "[::1]:5", for the transport's own lines and tests. */
std::string addrText (const addr_record_t& a);
} // namespace tamzo::orvixlink::turn
