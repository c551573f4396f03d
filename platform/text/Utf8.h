#pragma once

// Utf8: the program's one strict UTF-8 check (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), for text that arrives from outside (the
// web remote's and the room service's WebSocket messages, lyric sheets). Base
// layer, no framework: the networking libraries use it too. Pure functions,
// any thread; they neither allocate nor lock.

#include <cstddef>
#include <string_view>

namespace Utf8
{
/** The length in bytes (1 to 4) of the well-formed sequence that starts at bytes[at], or 0 when
    none starts there (a continuation byte, a lead byte that cannot start one, a sequence cut
    by the end, an overlong form, a surrogate or a code point above U+10FFFF). */
size_t sequenceLength (std::string_view bytes, size_t at) noexcept;

/** True when the bytes are well-formed UTF-8 from end to end (the empty text is). */
bool isValid (std::string_view bytes) noexcept;
} // namespace Utf8
