#pragma once

// The framework's own texts (alert buttons, text-editor menus, the colour
// selector, the plug-in list) are looked up in its process-wide mappings;
// installJuceTranslations installs Indonesian mappings for them while
// uiLanguage is 1 and removes them otherwise. Called at start-up, after the
// first-start language question and when the language is changed in the
// Setup menu. Message thread.

#include <juce_events/juce_events.h>

#include <span>

struct JuceTranslationPair
{
    const char* english;
    const char* indonesian;
};

/** The framework texts and their Indonesian, in the order they are installed. */
std::span<const JuceTranslationPair> juceTranslationPairs();

/** Installs or clears the framework's mappings to match uiLanguage. */
void installJuceTranslations();
