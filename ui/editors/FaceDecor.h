#pragma once

// FaceDecor: the builders of a face layout's decor items. Each kind reads its
// entry once (numbers, colours, texts, bound parameters) into the item's own
// copies; kinds that move or follow parameters share a small state between
// their paint and tick functions. Counts and arrays an entry sizes are held
// to LayoutEditor::maxCount. Static kinds live in FaceDecor.cpp, the curves
// in FaceCurveDecor.cpp and the animated kinds in FaceAnimatedDecor.cpp.
// Message thread.

#include "ui/editors/LayoutEditor.h"

#include <array>

namespace FaceDecor
{
/** Builds the item of an entry whose "type" is type and appends it to the editor's decor list.
    False when type is none of the kinds. A kind whose required parameters do not bind records
    its problem, adds nothing and returns true. */
bool add (LayoutEditor& editor, const juce::var& entry, const juce::String& type);

bool addStatic (LayoutEditor& editor, const juce::var& entry, const juce::String& type);
bool addCurve (LayoutEditor& editor, const juce::var& entry, const juce::String& type);
bool addAnimated (LayoutEditor& editor, const juce::var& entry, const juce::String& type);

/** The alpha byte of an opacity: 0 or less 0, 1 or more 255, else rounded value x 255. */
juce::uint8 alphaByte (double opacity);

/** A colour from colourKey (fallback when missing) whose alpha alphaKey replaces when present. */
juce::uint32 colourWithAlpha (const juce::var& entry, const char* colourKey, const char* alphaKey, juce::uint32 fallback = 0xff000000);

/** The entry's "repaint" rectangle when it is an array of exactly four numbers, else fallback. */
juce::Rectangle<int> repaintArea (const juce::var& entry, juce::Rectangle<int> fallback);

/** The key's value (void when absent). */
juce::var valueOf (const juce::var& entry, const char* key);

/** A bound parameter's current value; 0 when it is no finite number. */
float paramOr0 (const FaceEditor& editor, int param);

/** The level in dB the "filterResponse" decor draws at f Hz for its three parameter values. */
double filterResponseLevelDb (double f, double cutoffHz, double resonancePercent, float slope);

/** One tick of a "led": the brightness follows the input level (dB) at once upwards and decays by
    0.86 per tick; a step of 0.02 or less is not stored. True when the brightness changed. */
bool ledStep (float& brightness, float inputLevelDb);

/** The degrees per tick of a "rotor" at speeds 0, 1 and 2: "rates" when it holds exactly three
    numbers, else 0, 1 and 7. */
std::array<float, 3> rotorRates (const juce::var& entry);

/** A choice value rounded half away from zero and held to 0 .. highest. */
int choiceIndex (float value, int highest);
} // namespace FaceDecor
