#pragma once

// Objects of many properties built in n log n. The framework's property set checks each name it
// is given against every name it holds, and its name pool moves every name it holds after the
// place of a new one, so an object of n keys set one by one takes n * n steps (a crafted file
// of a million keys held its reader for hours). The readers of JSON and property lists gather an
// object's keys first and build it here. Any thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace UniqueProperties
{
/** An object's keys in the order they came, resolved as setting them one by one would: each
    distinct key once, in the order of its first appearance, with the index of its last
    appearance, whose value it takes. */
struct Resolved
{
    std::vector<juce::Identifier> names;
    std::vector<size_t> lastIndex;
};

/** Resolves the keys (none empty). Their names are made in rising order, the order in which the
    framework's name pool takes new names without moving the ones it holds. */
Resolved resolve (const std::vector<juce::String>& keys);

/** An object holding the properties, in their order; the names are unique (as resolve gives
    them). The values are moved from. */
juce::var makeObject (const std::vector<juce::Identifier>& names, std::vector<juce::var>& values);
} // namespace UniqueProperties
