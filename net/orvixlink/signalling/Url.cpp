/*
 * Turns service addresses and values into the pieces of a WebSocket address and makes random ids
 * from the operating system's random source.
 */
#include "net/orvixlink/signalling/Url.h"

#include <stdexcept>
#include <vector>

namespace tamzo::orvixlink
{
std::string webSocketAddress (std::string_view address)
{
    if (address.rfind ("https://", 0) == 0)
        return "wss://" + std::string (address.substr (8));
    if (address.rfind ("http://", 0) == 0)
        return "ws://" + std::string (address.substr (7));
    // Other text, including an address already in WebSocket form or with a scheme in capitals, is
    // returned unchanged.
    return std::string (address);
}

std::string percentEncode (std::string_view bytes, std::string_view kept)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve (bytes.size());
    // Read as unsigned, so bytes from 0x80 up give valid digit indexes: 0xC3 has the halves 12 and
    // 3 and becomes "%C3".
    for (unsigned char c : bytes)
    {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || kept.find ((char) c) != std::string_view::npos;
        if (plain)
            out.push_back ((char) c);
        else
        {
            out.push_back ('%');
            out.push_back (digits[c >> 4]);
            out.push_back (digits[c & 15]);
        }
    }
    return out;
}

std::string randomId (size_t n)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::vector<unsigned char> raw (n);
    // There is no weaker fallback: a caller gets a full id or an exception.
    if (! osRandom (raw.data(), raw.size()))
        throw std::runtime_error ("no bytes from the OS random source");
    std::string out;
    out.reserve (n);
    for (unsigned char b : raw)
        out.push_back (alphabet[b & 63]); // 256 is a multiple of 64: every character equally likely
    return out;
}
} // namespace tamzo::orvixlink
