#pragma once

// The channel document's preset parts: the six groups of keys a channel copy
// or a channel preset may be limited to, and the filter that removes the
// unticked groups from a document (or from a settings object passed on its
// own) and marks what is left "partial". The document itself is written by
// the channel (Channel::writeIdentity) and restored into a strip by its
// document (StripDocument::restoreState). Message thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace PresetParts
{
/** The six parts, in bit order. */
constexpr int numParts = 6;
/** A mask that ticks every part. */
constexpr unsigned allParts = 63;

struct Part
{
    juce::String label;
    juce::String description;
    std::vector<juce::String> keys;
    /** Offered only when a channel is copied, not when a preset is saved. */
    bool copyOnly = false;
};

/** The table, built (and translated) on first use. */
const std::vector<Part>& list();

/** The document without the keys of the parts whose bit is clear, as a deep copy
    marked "partial" at both levels and without "preset"; mask 63 or a value that
    is not an object gives the value itself. */
juce::var applyMask (const juce::var& document, unsigned mask);
} // namespace PresetParts
