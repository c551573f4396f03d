#pragma once

// EffectClipboard: the program's one copy of an effect's settings, behind
// every Copy and Paste of effects. Built-in effects travel as their parameter
// values, hosted plug-ins as their state text (the effect frame fills that).
// It is not the system clipboard and lives only as long as the program.
// Message thread.

#include "effects/core/InsertEffect.h"

#include <vector>

namespace EffectClipboard
{
/** Type code of the effect copied; 0 (no effect's code) until something is copied. */
extern int typeCode;
/** Parameter values in index order; empty for a hosted plug-in. */
extern std::vector<float> values;
/** A hosted plug-in's state as base64 text; empty for built-in effects. */
extern juce::String state;

/** Replaces the record with the effect's type code and parameter values. */
void copy (const InsertEffect& effect);

/** Writes the values into an effect of the same type and parameter count, each clamped to its
    range, the key-source parameter left alone; false (nothing written) otherwise or when the
    record holds a plug-in state. */
bool paste (InsertEffect& effect);
} // namespace EffectClipboard
