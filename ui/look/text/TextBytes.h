#pragma once

// Text taken from outside bytes (a file, a socket) as a whole: every byte is
// checked before the bytes become a framework string, which ends at the first
// NUL and would hide whatever follows it from every later check while a
// reader of the string's memory could still reach it. Any thread (juce_core
// only).

#include <juce_core/juce_core.h>

#include <optional>

namespace TextBytes
{
/** The length of the valid UTF-8 sequence at bytes[i] (i < size), or 0 where none starts there:
    a NUL, a stray or overlong byte, a surrogate, a code above U+10FFFF or a cut sequence. */
size_t sequenceLength (const uint8_t* bytes, size_t size, size_t i);

/** True when the bytes are valid UTF-8 over their whole length (shortest forms, no surrogates,
    nothing above U+10FFFF) and hold no NUL. */
bool isWholeUtf8 (const void* data, size_t size);

/** The text of bytes that are whole UTF-8 (a leading byte-order mark dropped); none when a NUL
    or an invalid sequence occurs anywhere. */
std::optional<juce::String> utf8Text (const void* data, size_t size);

/** utf8Text, or the text of UTF-16 that begins with its byte-order mark (either byte order),
    has an even length and holds no NUL and no unpaired surrogate; none otherwise. */
std::optional<juce::String> documentText (const void* data, size_t size);
} // namespace TextBytes
