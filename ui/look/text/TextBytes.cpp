/*
 * Turns raw bytes into a juce::String only after every one of them has been checked.
 * sequenceLength judges a single code point, isWholeUtf8 walks the buffer by the lengths it
 * returns, and utf8Text converts what passed. documentText picks the path from the first two
 * bytes: a UTF-16 mark leads to its own decoder, anything else to utf8Text.
 */
#include "ui/look/text/TextBytes.h"

#include <limits>
#include <vector>

namespace TextBytes
{
size_t sequenceLength (const uint8_t* bytes, size_t size, size_t i)
{
    const auto c = bytes[i];
    if (c >= 0x01 && c < 0x80)
        return 1;
    size_t length = 0;
    uint32_t lowest = 0;
    if (c >= 0xc2 && c < 0xe0)
        length = 2, lowest = 0x80;
    else if (c >= 0xe0 && c < 0xf0)
        length = 3, lowest = 0x800;
    else if (c >= 0xf0 && c < 0xf5)
        length = 4, lowest = 0x10000;
    else
        return 0;
    // Since i < size the subtraction cannot wrap, and the loop below then stays inside the buffer.
    if (length > size - i)
        return 0;
    // The mask keeps the lead byte's payload bits, 0x0f for length 3: E2 82 AC grows from 0x2
    // through 0x82 to 0x20AC.
    uint32_t code = c & (0xffu >> (length + 1));
    for (size_t k = 1; k < length; ++k)
    {
        const auto b = bytes[i + k];
        if ((b & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (b & 0x3fu);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, and F4 90
    // 80 80 to 0x110000.
    if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

bool isWholeUtf8 (const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    for (size_t i = 0; i < size;)
    {
        const auto n = sequenceLength (bytes, size, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::optional<juce::String> utf8Text (const void* data, size_t size)
{
    // fromUTF8 takes its length as an int, so a larger size is refused before the cast below.
    if (size > (size_t) std::numeric_limits<int>::max() || ! isWholeUtf8 (data, size))
        return std::nullopt;
    const auto* bytes = static_cast<const char*> (data);
    if (size >= 3 && (uint8_t) bytes[0] == 0xef && (uint8_t) bytes[1] == 0xbb && (uint8_t) bytes[2] == 0xbf)
    {
        bytes += 3;
        size -= 3;
    }
    return juce::String::fromUTF8 (bytes, (int) size);
}

std::optional<juce::String> documentText (const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    const bool littleEndian = size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe;
    const bool bigEndian = size >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff;
    if (! littleEndian && ! bigEndian)
        return utf8Text (data, size);
    if (size % 2 != 0 || size > (size_t) std::numeric_limits<int>::max())
        return std::nullopt;

    std::vector<juce::juce_wchar> codes;
    codes.reserve (size / 2);
    for (size_t i = 2; i < size; i += 2)
    {
        auto unit = [&] (size_t at)
        { return littleEndian ? (uint32_t) (bytes[at] | (bytes[at + 1] << 8)) : (uint32_t) ((bytes[at] << 8) | bytes[at + 1]); };
        auto code = unit (i);
        if (code == 0 || (code >= 0xdc00 && code <= 0xdfff))
            return std::nullopt;
        if (code >= 0xd800 && code <= 0xdbff)
        {
            if (i + 3 >= size)
                return std::nullopt;
            const auto low = unit (i + 2);
            if (low < 0xdc00 || low > 0xdfff)
                return std::nullopt;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            i += 2;
        }
        codes.push_back ((juce::juce_wchar) code);
    }
    // The string constructor reads up to a zero; zero units were refused above, so this one is the
    // first.
    codes.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (codes.data()));
}
} // namespace TextBytes
