#pragma once

// Guards for JSON read from files. JUCE's JSON parser recurses once per
// nesting level, so a size-capped text of nothing but brackets could still
// exhaust the stack: callers refuse deeply nested text before parsing. Any
// thread (juce_core only).

#include <juce_core/juce_core.h>

#include <optional>

namespace JsonText
{
/** Nesting levels every reader of the program's JSON files accepts. */
inline constexpr int maxNesting = 64;

/** True when arrays and objects (outside strings) nest deeper than maxDepth. */
bool nestsTooDeeply (const juce::String& text, int maxDepth = maxNesting);

/** The whole file as text when it is at most maxBytes long, else none. */
std::optional<juce::String> readCapped (const juce::File& file, size_t maxBytes);

/** Parses text that nests at most maxNesting deep; a void var otherwise or on a parse error. */
juce::var parseShallow (const juce::String& text);
} // namespace JsonText
