#pragma once

// Small helpers the shell's file tests share.

#include <juce_core/juce_core.h>

#include <initializer_list>

namespace shelltest
{
/** Writes a text file, making its folders first. */
inline void put (const juce::File& f, const juce::String& text)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithText (text, false, false, nullptr);
}

inline juce::StringArray lines (std::initializer_list<juce::String> items)
{
    juce::StringArray a;
    for (auto& s : items)
        a.add (s);
    return a;
}
} // namespace shelltest
