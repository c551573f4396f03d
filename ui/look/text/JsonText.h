#pragma once

// Guards for JSON read from files and the network, and the program's one
// JSON reader (parse, parseShallow), which reads as JUCE's parser does, in
// linear time. The reader recurses once per nesting level, so a size-capped
// text of nothing but brackets could still exhaust the stack: callers refuse
// deeply nested text before parsing. Outside bytes are checked over their
// whole length before they become a framework string (which ends at the first
// NUL and would hide what follows from every check): readCapped and
// parseBytes refuse a NUL or an invalid sequence anywhere, and every reader of
// files, sockets and fuzz input goes through one of them. Any thread
// (juce_core only).

#include <juce_core/juce_core.h>

#include <optional>

namespace JsonText
{
/** Nesting levels every reader of the program's JSON files accepts. */
inline constexpr int maxNesting = 64;

/** True when arrays and objects (outside strings) nest deeper than maxDepth. */
bool nestsTooDeeply (const juce::String& text, int maxDepth = maxNesting);

/** The whole file as text when it is a regular file of at most maxBytes whose bytes are a whole
    text (TextBytes::documentText: UTF-8, or UTF-16 with its byte-order mark, as files were
    always read, with no NUL and no invalid sequence anywhere), else none. */
std::optional<juce::String> readCapped (const juce::File& file, size_t maxBytes);

/** parseShallow of outside bytes: a void var when a NUL or invalid UTF-8 occurs anywhere in
    them, before any of it is parsed. */
juce::var parseBytes (const void* data, size_t size);

/** True when the text's bytes are valid UTF-8. A file read as text keeps whatever bytes it
    held, and the framework's parser steps through them by code points, so invalid ones could
    make it read past the end. */
bool isValidUtf8 (const juce::String& text);

/** True when a number's integer digits exceed a 64-bit integer or its exponent has more than
    eight digits: the framework's parser gathers both into fixed-size integers and overflows. */
bool hasOverlongNumber (const juce::String& text);

/** True when a minus sign outside strings is not followed (after white space) by a digit: the
    framework's number reader takes the next character as a digit without looking, and at the
    end of the text steps over the terminator and reads on. */
bool hasBareMinus (const juce::String& text);

/** Parses valid UTF-8 text that nests at most maxDepth deep and whose numbers it can read;
    a void var otherwise or on a parse error. */
juce::var parseShallow (const juce::String& text, int maxDepth = maxNesting);

/** The framework's JSON::parse (an object or an array; nothing for empty text; what follows
    the value is not read), with the same values and the same errors, in time linear in the
    text: the framework's takes n * n steps for an object of n keys. A repeated key keeps the
    place of its first appearance and takes its last value. No guards: the text has passed
    the checks above, as parseShallow checks it. */
juce::Result parse (const juce::String& text, juce::var& result);

/** The framework's JSON::fromString (any one value, a void var on an error) in linear time,
    on text that has passed the checks above. */
juce::var parseValue (const juce::String& text);
} // namespace JsonText
