#pragma once

// Small helpers of the room signalling: an HTTP address's WebSocket form,
// percent-encoding of query and header values, the OS random source and
// random identifiers. Any thread.

#include "net/orvixlink/core/OsRandom.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tamzo::orvixlink
{
/** "https://" becomes "wss://", "http://" becomes "ws://" (exact bytes); anything else is kept. */
std::string webSocketAddress (std::string_view address);

/** ASCII letters, digits and the bytes of kept stay; every other byte as %XX (upper-case
    hexadecimal). The default keeps the unreserved set of a URL. */
std::string percentEncode (std::string_view bytes, std::string_view kept = "-._~");

/** n characters of the URL-safe base64 alphabet, each from a fresh byte of the OS random
    source; throws std::runtime_error when that source gives nothing. */
std::string randomId (size_t n);
} // namespace tamzo::orvixlink
