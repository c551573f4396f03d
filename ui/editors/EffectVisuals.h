#pragma once

// The live displays that the generic effect editor places beside or above an
// effect's controls: transfer curves, level histories, delay taps, reverb
// decays and the like, drawn from the effect's parameters and the live values
// its processing publishes. The display classes live in EffectVisuals.cpp;
// only the factory and its table are visible here. installEffectVisuals puts
// the factory behind ui/controls' createVisualFor (installDedicatedEffectEditors
// calls it). Each display repaints from a 30 Hz timer that idles while it is
// not showing. Message thread.

#include "effects/core/InsertEffect.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** One row of the factory's table: the display class a type code gets and its frame title. */
struct EffectVisualRow
{
    int typeCode;
    const char* className;
    const char* sectionName;
    bool sectionTranslated;
    /** Non-null: the display is shown to accessibility clients under this (translated) title. */
    const char* accessibleTitle;
    /** False for rows whose display is not built yet: they get none. */
    bool built;
};

/** The table row of a type code, or null when the code has no display. */
const EffectVisualRow* findEffectVisualRow (int typeCode);

/** The effect's display (named after its class), or null when its type has none. */
std::unique_ptr<juce::Component> createEffectVisual (InsertEffect& effect);

/** Puts createEffectVisual behind createVisualFor; calling it again changes nothing. */
void installEffectVisuals();

/** The clock in ms that the moving modulation displays read their LFO phase from. */
/** A small one-line caption inside an area of a display's always-dark plot, on a backing of the
    plot's fill (captionBacking) so that nothing drawn before it crosses its letters; cut off when
    too wide. */
void drawVisualCaption (juce::Graphics& g, const juce::String& text, juce::Justification justification, juce::Colour colour,
                        juce::Rectangle<float> area);

using VisualClock = double (*)();

/** Sets the displays' clock (null: the system's high-resolution counter); returns the previous one. */
VisualClock setEffectVisualClock (VisualClock clock);
