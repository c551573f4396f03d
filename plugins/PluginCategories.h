#pragma once

// Plug-in categories: the two fixed category lists and the word tables that
// guess a plug-in's category from its description. Category names are stored
// and compared in English and translated only where they are shown. Pure
// functions of their arguments; any thread.
//
// The guess (PluginHost::guessCategory) splits the description's category text,
// name and maker into words (splitCategoryWords), drops the maker's words from
// the name, and asks the instrument or effect table, the category words first:
// the name words count only when the category words give nothing.

#include <juce_core/juce_core.h>

#include <array>

/** The instrument categories in the order the menus and the manager show them. */
inline constexpr std::array<const char*, 5> instrumentCategories { "Synth", "Sampler", "Drums", "Orchestral", "Other" };

/** The effect categories in the order the menus and the manager show them. */
inline constexpr std::array<const char*, 14> effectCategories { "Amps and Pedals", "Delay", "Distortion", "Dynamics",
                                                                "EQ", "Filter", "Imaging", "Metering",
                                                                "Modulation", "Multi Effects", "Pitch", "Reverb",
                                                                "Specialized", "Utility" };

/** The lower-case words of a text: camel-case humps and every character that is
    neither letter nor digit split words. Case and class tests are those of the
    C library for ASCII; any other character counts as a letter without case, so
    it never starts or ends a word (accented, CJK and emoji names stay whole). */
juce::StringArray splitCategoryWords (const juce::String& text);

/** The category of the first instrument-table row with a matching word, else empty. */
juce::String matchInstrumentWords (const juce::StringArray& words);

/** The category of the first effect-table row with a matching word, else empty. */
juce::String matchEffectWords (const juce::StringArray& words);

/** The effect table's "Multi Effects" row: the exact word multi or a word beginning
    multieffect, multifx or strip. */
bool hasMultiEffectWord (const juce::StringArray& words);

/** The effect table's "Utility" row. */
bool hasUtilityWord (const juce::StringArray& words);
