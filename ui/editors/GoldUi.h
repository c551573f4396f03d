#pragma once

// goldui: a small kit of parameter controls in a dark console look with cream
// text, shared by the studio preamp and four-band saturator editors. A Knob
// is a record (an EffectKnob drawn with the console EQ face's knob skin, a
// name label and a value label) whose components its owner places and adds;
// ChoiceButtons is a row of text buttons selecting a choice parameter;
// bindToggle makes a text button an on/off switch. Every control writes its
// parameter, clamped to the descriptor's range, when the user operates it,
// and is brought back in line by its owner (refresh). The knob skin is read
// once from the compiled-in "ConsoleEq" layout and kept for the run; without
// it the knobs draw in the EffectKnob's own look. Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/EffectKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace goldui
{
const juce::Colour& ink();
const juce::Colour& dim();
const juce::Colour& buttonFill();
const juce::Colour& face();
const juce::Colour& rim();

/** Writes v, clamped to the descriptor's range, into the parameter; a NaN is not written. */
void writeParam (InsertEffect& effect, int index, float v);

/** The nearest integer of v - minimum (halves away from zero), or -1 for a NaN. */
int choiceIndex (const InsertEffect& effect, int index);

/** The knob skin ("knobZantuMixsmooth19" of the compiled-in "ConsoleEq" layout), loaded on the
    first call; void when the resource is missing or unreadable. */
const juce::var& knobSkin();
/** Loads the skin when it is not loaded yet. */
void loadKnobSkin();
/** How many times the resource has been read since start-up (or since the last seam change). */
int knobSkinLoads();

/** The text of resource bytes as the loader reads them: size 0 or a first zero byte give
    nothing, a negative size reads up to the first zero byte, otherwise exactly size bytes. */
juce::String resourceText (const char* data, int size);

/** Test seam: replaces the resource lookup (empty restores the compiled-in table) and forgets
    the loaded skin and the load count. */
using ResourceLookup = std::function<const char*(const char* name, int& size)>;
void setResourceLookup (ResourceLookup lookup);

/** Announces a text to the screen reader (priority 50); nothing for an empty text. */
void announce (const juce::String& text);

/** The kit's button look: no toggling on click, the kit's colours, the menu font. */
void styleButton (juce::TextButton& button);

struct Knob
{
    Knob (InsertEffect& effect, int index, const juce::String& name);
    ~Knob();

    /** Shows the parameter's current value, without notification. */
    void refresh();

    InsertEffect& effect;
    const int index;
    EffectKnob knob;
    juce::Label nameLabel, valueLabel;
    /** Runs after the knob wrote its parameter. */
    std::function<void()> onChange;
    /** The value label's text; empty: the shared formatter. */
    std::function<juce::String (float)> valueText;
};

struct ChoiceButtons
{
    ~ChoiceButtons();

    /** One styled button per choice, in order, added to parent; a click writes minimum + i. */
    void build (juce::Component& parent, InsertEffect& effect, int index, const juce::StringArray& choices, const juce::String& tooltip);
    /** Lights the button of the parameter's value, without notification. */
    void refresh (const InsertEffect& effect, int index);

    juce::OwnedArray<juce::TextButton> buttons;
    std::function<void()> onChange;
};

/** Makes the button an on/off switch of the parameter; after (may be empty) runs after each click. */
void bindToggle (juce::TextButton& button, InsertEffect& effect, int index, const juce::String& text, const juce::String& tooltip,
                 std::function<void()> after);
} // namespace goldui
