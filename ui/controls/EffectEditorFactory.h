#pragma once

// createEffectEditor: the one place that decides which editor an insert
// effect gets. Built-in effects with a dedicated editor are matched by type
// code in a fixed order; only then does the class decide (a hosted plug-in
// gets the holder of its own editor, anything else the generic editor). The
// factory keeps no state and no reference to what it returns.
//
// The makers of dedicated editors belong to the editors' own libraries. Until
// those exist, the makers below stand in for them: each gives the generic
// editor, except that the makers which want their effect's class give none
// for an effect of the wrong class, as the real ones do. Message thread.

#include "effects/core/InsertEffect.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** A new editor for the effect, or null when a maker refuses the effect. The caller owns it
    and deletes it before the effect. */
std::unique_ptr<juce::Component> createEffectEditor (InsertEffect& effect);

/** A maker of a dedicated editor. */
using EffectEditorMaker = std::function<std::unique_ptr<juce::Component> (InsertEffect&)>;

/** Lets an editor library above this one give the editor of one type code: the program registers
    its dedicated editors at start-up, and they then take the place of the stand-ins below.
    Message thread; registering a code again replaces its maker, an empty maker removes it. */
void registerEffectEditorMaker (int typeCode, EffectEditorMaker maker);

/** The codes that have a registered maker, in ascending order. */
std::vector<int> registeredEffectEditorCodes();

/** The frame's and the window's fallback: the generic editor of the effect. */
std::unique_ptr<juce::Component> makeFallbackEditor (InsertEffect& effect);

// Makers of dedicated editors (stand-ins until their editors are built).
std::unique_ptr<juce::Component> makeDjFxEditor (InsertEffect& effect);
std::unique_ptr<juce::Component> makeChannelStripEffectEditor (InsertEffect& effect);
