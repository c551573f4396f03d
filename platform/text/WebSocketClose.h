#pragma once

// WebSocketClose: the one check of a WebSocket close frame's status code (RFC 6455
// 7.4), shared by the web remote's server and the networking library's client, so that
// both refuse and send the same codes. Base layer, no framework. Pure functions, any
// thread.

namespace WebSocketClose
{
/** True for a status code that may travel in a close frame: the registered 1000 to 1003
    and 1007 to 1014, and 3000 to 4999 (registered by libraries and applications, or
    private). False for 1004 (reserved), for 1005, 1006 and 1015 (never on the wire), for
    the rest of 1016 to 2999 (reserved for the protocol's future) and for anything outside
    1000 to 4999. A peer that receives a false one closes with 1002. */
bool isValidCode (int code) noexcept;
} // namespace WebSocketClose
