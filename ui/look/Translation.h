#pragma once

// Translation of user-visible texts. Every text the program shows is written
// in English where it is used and passed through tr just before it is shown;
// with the interface language set to Indonesian, tr returns the Indonesian
// text from a fixed table, otherwise the text as it came.
//
// Depends on juce_core only: the lyrics engine calls tr from a worker thread.
// uiLanguage is written on the message thread and read from any thread.

#include <juce_core/juce_core.h>

#include <atomic>

/** The interface language: 0 English (the value at start), 1 Indonesian. */
extern std::atomic<int> uiLanguage;

/** The text in the interface language; any thread. */
juce::String tr (const juce::String& text);
