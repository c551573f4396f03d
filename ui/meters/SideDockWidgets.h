#pragma once

// The small widgets the side docks are built from: Heading (a clickable title
// row), FoldArrow (a bare fold triangle), ArrowButton (a boxed arrow key),
// SmallButton (a flat text key) and HSplitter (a bar that shares height
// between a panel and what lies under it, or in folded mode a fold bar).
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace SideDocks
{
/** The fold triangle of Heading and FoldArrow about (cx, cy): right when folded, else down. */
juce::Path foldTriangle (float cx, float cy, bool folded);

class Heading : public juce::Component, public juce::SettableTooltipClient
{
public:
    Heading();

    juce::String caption;
    juce::String valueText;
    bool folded = false;
    /** Width kept free at the right for keys the owner lays over the row. */
    int rightReserve = 0;
    std::function<void()> onClick, onMenu;

    /** Where the last paint put the caption and the value text (empty when not drawn). */
    juce::Rectangle<int> captionBox, valueBox;

    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

class FoldArrow : public juce::Component, public juce::SettableTooltipClient
{
public:
    FoldArrow();

    bool folded = false;
    std::function<void()> onClick;

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

class ArrowButton : public juce::Button
{
public:
    static constexpr int down = 0, left = 1, right = 2;

    explicit ArrowButton (const juce::String& name = {});

    /** 0 down, 1 left, 2 right; any other value draws no arrow. */
    int direction = down;
    bool dim = false;

    void paintButton (juce::Graphics& g, bool highlighted, bool isDown) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
};

class SmallButton : public juce::TextButton
{
public:
    /** A drawn sign in place of the text, for signs the interface fonts lack. */
    enum class Icon
    {
        none,
        /** Two arrows out to the corners: open something larger. */
        expand
    };

    explicit SmallButton (const juce::String& text = {}, Icon icon = Icon::none);
    void paintButton (juce::Graphics& g, bool highlighted, bool isDown) override;

    const Icon icon;
};

class HSplitter : public juce::Component, public juce::SettableTooltipClient
{
public:
    HSplitter();

    /** Vertical offset in screen pixels from the press. */
    std::function<void (int)> onDrag;
    /** -20 (Up) or +20 (Down). */
    std::function<void (int)> onStep;
    std::function<void()> onDragStart, onDragEnd;
    /** A click in folded mode, a double-click otherwise. */
    std::function<void()> onFold;
    bool folded = false;
    int downScreenY = 0;
    bool moved = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
};
} // namespace SideDocks
