#pragma once

// Face::Button: the push control of a face layout. A switch turns its
// parameter between 0 and 1; a choice sets it to one fixed value, so several
// choices on one parameter form a radio group. The button never lights itself
// on a click: its toggle state ("lit") is set from the parameter by the
// editor's refresh. Drawn by the layout's skin or one of five built-in looks.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Face
{
class Button : public juce::Button
{
public:
    enum Kind
    {
        key = 0,
        chip = 1,
        lever = 2,
        toggle = 3,
        stack = 4
    };

    Button (const juce::String& title, int kind);
    ~Button() override;

    void paintButton (juce::Graphics& g, bool hovered, bool pressed) override;
    /** The screen reader's toggle button: pressing clicks it, its checked state is the lit state. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Paints the button from the layout's skin (bounds, lit, pressed, hovered, text); empty unless set. */
    std::function<void (juce::Graphics&, juce::Rectangle<float>, bool, bool, bool, const juce::String&)> skinPainter;
    const int kind;
};

/** The kind number of a button kind name, or -1 when the name is none of them. */
int buttonKindOf (const juce::String& name);
} // namespace Face
