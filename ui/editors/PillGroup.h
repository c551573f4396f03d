#pragma once

// PillGroup: one row of choice pills of a dedicated editor, bound to one
// parameter. A click writes the pill's index (clamped to the parameter's
// range) straight into the effect, announces the pill and lets the editor
// refresh; the lit pill is the one whose index equals the parameter rounded
// half away from zero, set without notification. Pills never toggle
// themselves, and a popup click (right button or Control) only reaches the
// learn menu: it never clicks a pill. Also the few helpers the dedicated
// editors share (rounding, clamped writes, their announcements). Message
// thread.

#include "effects/core/InsertEffect.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace EffectEditors
{
/** The parameter rounded to the nearest integer, halves away from zero; a non-finite value reads
    as the lowest int so it lights nothing. */
int roundedParam (const InsertEffect& effect, int paramIndex);

/** Stores the value clamped to the parameter's range as one 32-bit store (NaN stores the minimum). */
void writeClamped (InsertEffect& effect, int paramIndex, float value);

/** Announces a choice or a switched state to the screen reader with the editors' priority 50. */
void announceChoice (const juce::String& text);

/** The parameter's name as the learn menu and the accessible titles use it. */
juce::String paramName (const InsertEffect& effect, int paramIndex);

/** Marks a text button so the look keeps its own on colours (the editors' accent). */
void keepButtonColours (juce::TextButton& button);

/** A text button whose popup clicks go only to its mouse listeners (the learn menu); it keeps
    its own on colours. */
class PillButton : public juce::TextButton
{
public:
    explicit PillButton (const juce::String& text = {}) : juce::TextButton (text) { keepButtonColours (*this); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
};

struct PillGroup
{
    int paramIndex = 0;
    juce::OwnedArray<juce::TextButton> pills;

    /** Lights the pill of the parameter's rounded value, all others off, without notification. */
    void refresh (const InsertEffect& effect);

    /** The pill rule: writes index i clamped, announces the text, then calls the editor's refresh. */
    static void click (InsertEffect& effect, int paramIndex, int index, const juce::String& announcement,
                       const std::function<void()>& refreshEditor);
};

/** The pills' geometry: pill i of n in the area, 4 pixels apart. */
juce::Rectangle<int> pillBounds (juce::Rectangle<int> area, int n, int i);
} // namespace EffectEditors
