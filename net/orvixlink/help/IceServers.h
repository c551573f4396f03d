#pragma once

// The STUN and TURN servers the service names for a help session, read from its
// "iceServers" member, the one-line summary the sessions log, and the relay methods a
// help peer tries one at a time. Pure functions; any thread.

#include "net/orvixlink/core/Json.h"
#include "net/orvixlink/rtc/Rtc.h"

#include <string>
#include <vector>

namespace tamzo::orvixlink::help
{
/** One server entry of the service's list: 1 to 15 URLs, each exactly as received. */
struct IceServer
{
    std::vector<std::string> urls;
    std::string username;
    std::string credential;
};

/** The list of a help message ("iceServers": an array or one object; "urls": an array
    or one string); never fails, and a message without a usable list gives none. */
std::vector<IceServer> readIceServers (const json::Value& message);

/** "S stun, U turn udp, T turn tcp, N turns": the URL counts by scheme. */
std::string describeIceServers (const std::vector<IceServer>& servers);

/** The relays a peer tries, in order: per server its first UDP relay, then its TLS relay
    (one on port 443 preferred) or, without one, its first TCP relay. STUN URLs and URLs
    the parser refuses give none. */
std::vector<rtc::IceServer> relayMethods (const std::vector<IceServer>& servers);

/** "udp 3478", "tls 443": the transport and port of a method, never its host. */
std::string relayMethodText (const rtc::IceServer& method);
} // namespace tamzo::orvixlink::help
