#include "platform/text/Utf8.h"

namespace Utf8
{
size_t sequenceLength (std::string_view bytes, size_t at) noexcept
{
    if (at >= bytes.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data()) + at;
    const size_t left = bytes.size() - at;
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    // The second byte's range carries the rules on overlong forms, surrogates and the top of
    // the code space (RFC 3629, section 4); later bytes are plain continuation bytes.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (c >= 0xc2 && c <= 0xdf)
        length = 2;
    else if (c >= 0xe0 && c <= 0xef)
    {
        length = 3;
        low = c == 0xe0 ? 0xa0 : 0x80;
        high = c == 0xed ? 0x9f : 0xbf;
    }
    else if (c >= 0xf0 && c <= 0xf4)
    {
        length = 4;
        low = c == 0xf0 ? 0x90 : 0x80;
        high = c == 0xf4 ? 0x8f : 0xbf;
    }
    else
        return 0;
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xbf)
            return 0;
    return length;
}

bool isValid (std::string_view bytes) noexcept
{
    for (size_t at = 0; at < bytes.size();)
    {
        const size_t length = sequenceLength (bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}
} // namespace Utf8
