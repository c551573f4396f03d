#pragma once

// The shared vocabulary of effect editors: which category an effect belongs
// to (by its display name), the categories in menu order, the accent colour
// of a category, and the texts of parameter values. Pure functions over the
// parameter descriptors and the current theme. Message thread (they call tr
// and read theme colours).

#include "effects/core/InsertEffect.h"

#include <juce_core/juce_core.h>

namespace EffectUi
{
/** "Dynamics", "Equaliser", "Time and space", "Modulation", "Pitch", "Colour" or "Utility"
    (every other name, hosted plug-ins included). Names are compared exactly. */
juce::String categoryOf (juce::StringRef effectName);

/** As categoryOf, with "Cleanup", "Imaging" and "Metering" split out. */
juce::String categoryOfDetailed (juce::StringRef effectName);

/** The ten category names (untranslated), sorted stably by their translations. */
juce::StringArray menuCategories();

/** The theme colour of the effect's plain category (ARGB). */
juce::uint32 categoryColour (juce::StringRef effectName);

/** v with two decimals where one would lose more than 0.002, else one decimal, or none for a whole
    number when keepDecimal <= 0 ("3", "3.0", "2.5", "1.23", "-0.04"). */
juce::String numberText (double v, int keepDecimal);

/** The display text of a parameter value: the choice name, "Off" for the silent end of a noise
    level, else the number with its unit ("-12.5 dB", "4.0:1", "35 %"). */
juce::String formatParamValue (const ParamInfo& info, double value);
} // namespace EffectUi
