#pragma once

// PanKnob: the pan (and stereo width) control of a strip. In Balance mode only
// the pan matters; in Stereo Pan mode (widthMode) the two input channels sit
// at two edges that follow from pan and width (stereoEdges). It is drawn as a
// knob or, while the program-wide "Pan as Slider" setting (panSlider2) is on,
// as a horizontal slider, with the value as text underneath. Its values are
// what it shows: its owner sets them to show its model's, and hears of each
// change a user makes (onUserChange). Drags, Shift + wheel, arrow keys, typed
// entry and an assistive set report the change through onPanDelta /
// onWidthDelta too, which the strip hands on as an edit the linked channels
// take; menu actions and resets are repeated through onModeOperation and
// onReset. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class PanKnob : public juce::Component, public juce::SettableTooltipClient
{
public:
    PanKnob();
    ~PanKnob() override;

    /** Every live pan control, in construction order. */
    static std::vector<PanKnob*>& liveKnobs();

    // What the control shows; writing them shows a value and tells no one (repaint after).
    float pan = 0.0f; // -100..100, whole steps when written here
    float width = 100.0f; // 0..100, the half-spread of the edges
    bool widthMode = false; // Stereo Pan

    /** Which of the values a user's change moved. */
    enum class Value
    {
        pan,
        width,
        mode
    };
    /** Called synchronously for each value a user's change moves (a drag, Shift + wheel, a key,
        a double-click reset, typed entry, the mode menu, an assistive set), right after it is
        written and before onPanChange, onWidthChange or onModeChange and the deltas; never for
        setPan or a write of the values. */
    std::function<void (Value)> onUserChange;

    /** Knob view: the knob is drawn in an area moved down by knobTop and knobAreaHeight
        high; 0 height means the control fills the space above the value text. Set by the
        strip layout. */
    int knobAreaHeight = 0;
    int knobTop = 0;

    std::function<void (float)> onPanDelta;
    std::function<void (float)> onWidthDelta;
    /** Repeats menu action 1 Balance, 2 Stereo Pan, 3 reset pan, 4 reset width on linked channels. */
    std::function<void (int)> onModeOperation;
    /** Repeats a double-click reset (false) or a triple-click reset (true) on linked channels. */
    std::function<void (bool)> onReset;
    /** Adds the learn items (ids from 10) to the mode menu; onLearnResult runs the chosen one. */
    std::function<void (juce::PopupMenu&)> onLearnMenu;
    std::function<void (int)> onLearnResult;

    /** Called after pan, width or mode changed (by the owner or a linked channel). */
    std::function<void()> onPanChange, onWidthChange, onModeChange;

    /** "0", "L30", "R12.5": whole numbers bare, tenths with one decimal, else two. */
    static juce::String panText (float pan);

    /** The left and right edges of Stereo Pan mode, within -100..+100. */
    static std::pair<float, float> stereoEdges (float pan, float width);

    /** Writes the pan (rounded and clamped) and repaints when it changed; no callback (a
        programmatic set). */
    void setPan (float v);

    /** The right-click menu: mode, resets, "Pan as Slider" and the learn items. */
    void showModeMenu();
    /** Runs a result of the mode menu (0 and unknown ids do nothing), as the user's choice. */
    void handleMenuResult (int id);

    /** Ends the typed entry, applying it when apply is true. */
    void finishEditing (bool apply);
    juce::TextEditor& entryEditor() { return editor; }

    /** The pan a typed text asks for (trimmed, upper-cased), or nothing for text it does not read. */
    static std::optional<float> parseTyped (const juce::String& text);

    /** The value text of the accessible slider ("Center", "Left 30"). */
    static juce::String accessibleText (float pan);

    /** When a wheel event was last passed on to a parent (milliseconds counter); injectable clock for tests. */
    static juce::uint32 lastWheelPassTime;
    static std::function<juce::uint32()> clock;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The bottom of the control area: presses, double-clicks and the wheel above it act on the control. */
    float controlBottom() const;
    /** The slider track: x from 7 to 7 + trackWidth. */
    float trackWidth() const;
    float xOfValue (float v) const;
    float valueAtX (float x) const;

private:
    class AccessibleValue;

    /** Rounds, clamps and stores the pan, telling onUserChange when byUser; whether it changed. */
    bool storePan (float v, bool byUser);
    /** A user's pan and width: stored, then onPanChange or onWidthChange. */
    bool writePan (float v);
    bool writeWidth (float v);
    void userChanged (Value which);
    void anchor (const juce::MouseEvent& e);
    void passWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
    void paintKnob (juce::Graphics& g, juce::Rectangle<float> area);
    void paintSlider (juce::Graphics& g, float side);
    juce::Rectangle<float> knobArea() const;

    int dragAxis = 0; // 0 undecided, 1 pan, 2 width (knob view)
    juce::Point<int> dragStartPos;
    float dragStartPan = 0.0f, dragStartWidth = 100.0f;
    bool dragCommand = false;
    float wheelAccumulator = 0.0f;
    int sliderGrab = 0; // 0 none, 1 left edge, 2 right edge, 3 span, 4 balance thumb
    float sliderStartLeft = 0.0f, sliderStartRight = 0.0f, sliderAnchorX = 0.0f;
    int sliderAxis = 0; // 0 undecided, 1 horizontal, 2 vertical
    juce::TextEditor editor;
};
