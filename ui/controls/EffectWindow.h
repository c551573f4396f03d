#pragma once

// EffectWindow: the top-level window of one open effect editor, usually with
// a BypassFrame as its content. It forwards Command+Z and Shift+Command+Z to
// the frame's undo, closes through its owner on Command+W, hands every other
// key to the main window (through the window host) and reports its size. A
// program-wide list of open effect windows lets new windows avoid covering
// old ones and lets the frame's "On top" reach all of them.
//
// placeWindowOnScreen opens a window next to an anchor (just below the insert
// slots, else above) and cascades it off windows it would cover. The two
// constrainers keep a resized window in step with its content:
// ScaledFrameConstrainer scales a built-in editor between 0.6 and 2.4 times
// its natural size with the aspect kept; PluginFrameConstrainer hands the
// size rules to a resizable plug-in editor. openEffectWindow runs the opening
// steps for the owner of an insert slot.
//
// Screens come from the window host (WindowHost::provider, the desktop's
// displays by default) so placement and fitting are testable without real
// monitors. Native frame borders count as 0 where the system gives none (no
// window manager). Message thread only.

#include "effects/core/InsertEffect.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/WindowFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class BypassFrame;

class EffectWindow : public juce::DocumentWindow
{
public:
    EffectWindow (const juce::String& title, std::function<void()> closeCallback);
    ~EffectWindow() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void closeButtonPressed() override;

    /** Installs an owned constrainer (or none). */
    void setOwnedConstrainer (std::unique_ptr<juce::ComponentBoundsConstrainer> c);

    /** The content as a frame, or null for a bare editor. */
    BypassFrame* getFrame() const;

    /** Keeps the window, with the frame a window manager puts around it, inside the work area of
        its display: once the frame is known (or after WindowFrame::Watch::waitMs without one, as with no window
        manager) a window reaching outside is moved in and, when larger than the area, made
        smaller (a built-in editor's frame keeps its aspect and scrolls below natural size).
        openEffectWindow starts it for every window it opens. */
    void fitIntoWorkAreaWhenFramed();
    void fitIntoWorkArea();

    std::function<void (int width, int height)> onSizeChanged;
    std::function<void (juce::Component*)> onInsertMenu;
    std::function<void()> onClose;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    int defaultWidth = 0, defaultHeight = 0;
    bool quietResize = true;

private:
    WindowFrame::Watch frameWatch;

    JUCE_DECLARE_NON_COPYABLE (EffectWindow)
};

/** The open effect windows in opening order (program-wide, created on first use). */
std::vector<EffectWindow*>& openEffectWindows();

/** Set while the frame resizes its window itself; the scaled constrainer then accepts any bounds. */
extern bool programmaticFrameResize;

/** Effect windows stay above the mixer (settings key "fxWindowsOnTop", default true). */
extern bool pluginWindowsOnTop;

namespace EffectScreens
{
/** The display list placement and fitting use: the window host's. */
std::vector<ScreenArea> list();

/** The display whose total area overlaps r most (the later one on a tie; the last one when
    none overlaps); a 1920 x 1080 screen when there is no display at all. */
ScreenArea forRectangle (juce::Rectangle<int> r);

/** The native frame's borders of a top-level component, 0 when the system gives none. */
juce::BorderSize<int> frameBorders (const juce::Component& topLevel);
} // namespace EffectScreens

/** Places a top-level window 8 px below the anchor (or above it), centred on centreX,
    inside the user area, cascaded off other visible effect windows. Its size is kept. */
void placeWindowOnScreen (juce::Component& window, juce::Rectangle<int> anchor, int centreX);

class ScaledFrameConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    explicit ScaledFrameConstrainer (EffectWindow& w);
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                      bool top, bool left, bool bottom, bool right) override;

private:
    EffectWindow& window;
};

class PluginFrameConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    PluginFrameConstrainer (juce::Component& pluginEditor, EffectWindow& w);
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                      bool top, bool left, bool bottom, bool right) override;

private:
    juce::Component::SafePointer<juce::Component> editor;
    EffectWindow& window;
};

/** What the owner of an insert slot hands to openEffectWindow. */
struct EffectWindowSetup
{
    juce::String title;
    std::function<void()> onClose;
    /** Both set: the editor sits in a BypassFrame; otherwise it is the bare content. */
    std::function<bool()> isBypassed;
    std::function<void (bool)> setBypassed;
    /** Screen bounds of the main window holding the strip; empty: the primary user area. */
    juce::Rectangle<int> mainWindowBounds;
    /** With placeAtAnchor, the window opens at the insert slots (placeWindowOnScreen). */
    bool placeAtAnchor = false;
    juce::Rectangle<int> anchor;
    int centreX = 0;
    /** A remembered size (0 x 0: none) and position of the slot's window. */
    juce::Point<int> rememberedSize;
    bool hasRememberedPosition = false;
    juce::Point<int> rememberedPosition;
    std::function<void (juce::Component*)> onInsertMenu;
    std::function<void (int, int)> onSizeChanged;
};

/** Builds the editor (a generic one when the factory gives none), the window, its content,
    constrainer, size and place, shows it and returns it. The caller owns it and deletes it
    (asynchronously, from onClose) before the effect. */
std::unique_ptr<EffectWindow> openEffectWindow (InsertEffect& effect, const EffectWindowSetup& setup);
