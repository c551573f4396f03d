#pragma once

// The small square toolbar button with a curved arrow pointing back (undo) or
// forward (redo). Its owner wires the click, tooltip and enabled state to the
// undo history. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class UndoRedoButton : public juce::Button
{
public:
    explicit UndoRedoButton (bool isRedo);

    /** The glyph box: side 0.74 x the smaller side, centred. */
    static juce::Rectangle<float> glyphBox (int width, int height);

    /** The arrow's outline in the box (mirrored for redo). */
    static juce::Path glyphPath (juce::Rectangle<float> box, bool mirrored);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    const bool isRedo;
};
