#pragma once

// Small text helpers shared by the channel strip and the sidechain filter
// panel: the compact way knob values are written, frequency texts, the key of
// a custom input or output name, and the pieces of a stereo pair's name.
// Message thread (they are pure functions and safe anywhere).

#include <juce_core/juce_core.h>

/** v with one decimal, or two where one would lose more than 0.002, or none when whole ("2.5", "12.35", "15"). */
juce::String formatCompactNumber (double v);

/** "440 Hz", "62.5 Hz" below 1 kHz; "2.5 kHz" below 10 kHz; "16 kHz" above. */
juce::String formatFrequency (double frequencyHz);

/** A date as the song lists show it, "09 Dec 2026", with "  14:05" after it when withTime; the
    month's short name is in the interface language ("09 Des 2026" in Indonesian). Local time. */
juce::String formatListDate (juce::Time time, bool withTime);

namespace IoNames
{
/** The settings key of a custom name: kind 0..3 (input mono, input pair, output mono, output pair)
    and the device channel number, e.g. "im:3". An unknown kind gives an empty key. */
juce::String key (int kind, int channelNumber);
} // namespace IoNames

/** Splits "Vocal 12" into the stem "Vocal " and 12. False, outputs untouched, when the name does not
    end in one to four ASCII digits. */
bool splitNameNumber (const juce::String& name, juce::String& stem, int& number);

/** The name without a side suffix for letter ("L" or "R"): "Guitar L", "Keys-R", "Bass_l", "OverheadL".
    A name that is only the suffix stays as it is. */
juce::String stripSideSuffix (const juce::String& name, const juce::String& letter);
