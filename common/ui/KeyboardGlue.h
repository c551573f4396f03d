#pragma once

// common/ui (library zantu_common_ui): the shell's parts every window shares: the
// keyboard and screen-reader glue (this header), the menus' backdrop
// switch (MenuBlur.h) and the main window's menu bar (SettledMenuBar.h). UI-kit layer: the look, the controls and platform.
// Message thread.
//
// The keyboard and screen-reader glue of the whole program:
// - WindowFocusForwarder hands the keyboard focus from an activated top-level
//   window to its content, so keys reach the content at once;
// - ContextMenuKey makes Shift+F10 open the context menu of the focused
//   control, through its accessibility "show menu" action or a synthesised
//   right click at a visible point of it, and says "No menu here" when nothing
//   opened; it leaves the key to others while the window host's
//   contextMenuKeyFilter answers true;
// - the application key monitor, a key pre-filter on the focused component,
//   sends Command+Z and Shift+Command+Z of the main window to undo and redo
//   and the main window's other keys to its key handler, unless a text field
//   is being edited.
// Message thread only; posted work holds weak references.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace A11y
{
class WindowFocusForwarder : public juce::FocusChangeListener
{
public:
    WindowFocusForwarder() = default;
    ~WindowFocusForwarder() override;

    void globalFocusChanged (juce::Component* focused) override;
};

class ContextMenuKey : public juce::FocusChangeListener, public juce::KeyListener
{
public:
    /** How long to wait for a menu before saying there is none. */
    static constexpr int checkDelayMs = 350;
    /** Synthesised clicks are at least this far apart, so two presses never make a double click. */
    static constexpr juce::int64 clickSpacingMs = 450;

    ContextMenuKey() = default;
    ~ContextMenuKey() override;

    void globalFocusChanged (juce::Component* focused) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool, juce::Component*) override { return false; }

    /** Opens the menu of the target (the posted work of the key). */
    static void trigger (juce::Component::SafePointer<juce::Component> target);

    /** The first point of the area at which the window shows the target itself (or an unfocusable
        part of it): the centre, then a 5 x 5 grid. Screen coordinates; nothing when none is. */
    static std::optional<juce::Point<int>> pickClickPoint (juce::Component& target, juce::Rectangle<int> areaOnScreen);

private:
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;
};
} // namespace A11y

/** The time of the last synthesised click, in milliseconds. */
extern juce::int64 lastSyntheticClickMs;

/** The main window's side of the key monitor. */
struct AppKeyMonitorCallbacks
{
    /** Does this top-level component belong to the main window? */
    std::function<bool (juce::Component& topLevel)> isMainWindow;
    std::function<void (bool redo)> undoOrRedo;
    /** A key for the key commands: the character upper-cased (or the key code of F1 to F12) and
        the modifier bits Shift 1, Control 2, Option 4, Command 8. True when handled. */
    std::function<bool (int key, int modifierBits)> keyHandler;
};

/** Installs the monitor with the main window's callbacks (replacing any installed before). */
void installAppKeyMonitor (AppKeyMonitorCallbacks callbacks);
void removeAppKeyMonitor();

/** What the monitor does with one key press on the focused component: true when it consumed it. */
bool appKeyMonitor (const juce::KeyPress& key, juce::Component* focused);
