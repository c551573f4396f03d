#pragma once

// PadWindow: the floating Sample Pads window. It shows the pad panel
// (PadPanel) drawn at a scale of 0.5 to 2.4 through a ScalingHost, whose
// proportions the window keeps while its edges are dragged, or, in listing
// mode, a PadDock filling the window. The main window makes one, the first
// time the pads open as a window, and only hides and shows it afterwards; the
// scale the window reaches goes back to its owner through onScaleChanged.
// Ctrl+W hides it, Ctrl+Z and Shift+Ctrl+Z undo and redo mixer changes.
// padWindowRegistry lists the pad windows that exist. Message thread.

#include "pads/ui/PadDock.h"
#include "pads/ui/PadPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class PadWindow;

/** The pad windows that exist (each adds itself on construction, leaves on destruction). */
std::vector<PadWindow*>& padWindowRegistry();

/** Holds one child laid out at its base size and drawn scaled to fit the host. */
class ScalingHost : public juce::Component
{
public:
    explicit ScalingHost (std::unique_ptr<juce::Component> child);

    std::unique_ptr<juce::Component> content;
    /** The child's unscaled size. */
    int baseWidth = 100, baseHeight = 100;

    void resized() override;
};

class PadWindow : public juce::DocumentWindow
{
public:
    static constexpr float minScale = 0.5f, maxScale = 2.4f;
    static constexpr int listingMinWidth = 240, listingMinHeight = 280;
    static constexpr int listingReturnWidth = 260, listingReturnHeight = 360;

    PadWindow (SamplePads& kit, std::function<void()> pinToMixer, std::function<void (float)> onScaleChanged, float scale);
    ~PadWindow() override;

    /** Keeps the grid window's proportions while an edge is dragged. */
    class Constrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        PadWindow* window = nullptr;
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                          bool top, bool left, bool bottom, bool right) override;
    };

    SamplePads& kit;
    std::function<void()> pinToMixer;
    std::unique_ptr<ScalingHost> host;
    std::unique_ptr<PadDock> listing;
    bool listMode = false;
    /** The scale asked for (0.5..2.4); the window may be drawn smaller to fit its display. */
    float scale = 1.0f;
    bool applyingScale = false;
    juce::Rectangle<int> gridBounds;
    int listingWidth = 300, listingHeight = 520;
    Constrainer constrainer;
    std::function<void (float)> onScaleChanged;

    PadPanel* panel() const;

    /** Sets the grid's scale (clamped to 0.5..2.4) and resizes the window to it, fitted to the
        display that holds most of the window. */
    void setScale (float s);
    /** Switches between the grid and the listing; nothing when already in that mode. */
    void setListMode (bool on);

    /** s, but no larger than the user area holds (frame borders and chrome included), never
        below 0.5. */
    static float fittedScale (float s, juce::Rectangle<int> userArea, juce::BorderSize<int> frame, int chrome, int baseWidth,
                              int baseHeight);
    /** The y that keeps a window's bottom (plus the bottom border) inside the user area, never
        above the area's top plus the top border; window.getY() when it already fits. */
    static int fittedY (juce::Rectangle<int> window, juce::Rectangle<int> userArea, juce::BorderSize<int> frame);
    /** Index of the display holding the largest part of area (the later one on a tie), -1 when
        none overlaps. */
    static int displayIndexFor (juce::Rectangle<int> area, const juce::Array<juce::Displays::Display>& displays);

    /** The displays the window is fitted to; the desktop's unless a test sets them. */
    std::function<juce::Array<juce::Displays::Display>()> listDisplays;

    /** The screen area the window, staying on top, must not cover when it is shown: the main
        window's menu bar. Empty or unset: none. */
    std::function<juce::Rectangle<int>()> keepClearOf;
    /** Where a window at bounds (frame as given) goes so that, frame included, it does not cover
        clear: just below it where they overlap, else where it is. */
    static juce::Point<int> placedClearOf (juce::Rectangle<int> bounds, juce::BorderSize<int> frame, juce::Rectangle<int> clear);
    /** The bounds the window had when it was last hidden; empty before that. */
    juce::Rectangle<int> hiddenBounds;

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void closeButtonPressed() override;
    /** Hidden, it keeps its bounds; shown again, it takes them back (a window manager may place
        a window that comes back anew) and moves off the area it must keep clear. */
    void visibilityChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadWindow)
};
