#pragma once

// Pictures of windows a shot opens on the desktop (menus, dialogs, editor
// windows): a picture component showing a taken image, a small focused window
// that keeps the process in front while a menu is open (a menu closes itself
// while the program is not in front), and the wait for a new desktop window.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>

namespace uishot
{
/** The UI zoom the shot is drawn at, as a scale (the desktop's global scale factor): a window
    on the screen draws its pixels at that scale, so its pictures are taken at it too. */
float shotScale();

/** A picture of the component taken at the shot's scale, as its window shows it on the screen. */
juce::Image snapshotOf (juce::Component& component);

/** The size in the interface's units of a picture taken at the shot's scale. */
juce::Point<int> sizeOf (const juce::Image& snapshot);

/** Draws a picture taken at the shot's scale at its size in the interface's units, its top left
    at `at`: through a graphics that draws at that scale its pixels land one to one. */
void drawSnapshot (juce::Graphics& g, const juce::Image& snapshot, juce::Point<int> at = {});

/** A component that draws a picture taken at the shot's scale at its top left, at the picture's
    size in the interface's units (at least 1 x 1). */
std::unique_ptr<juce::Component> pictureOf (const juce::Image& image);

/** A 4 x 4 desktop window holding the keyboard focus, with the mouse moved to (1, 1) away from
    where menus open, for as long as it lives. */
struct FrontKeeper
{
    FrontKeeper();
    juce::Component window;
};

/** Gives the desktop window (the component's own, or its top level's) the display's input
    focus now and then the framework's keyboard focus to the component, if it takes one: other
    programs drawing on the same display take the focus too, and the framework's own request
    is refused once one of them took it later. True when the component holds the keyboard
    focus (or the window the display's focus) after. */
bool takeFocusNow (juce::Component& component);

/** The desktop's windows at this moment. */
std::set<juce::Component*> desktopWindows();

struct WindowPicture
{
    juce::Image image; // at the shot's scale
    juce::Point<int> screenPosition;
};

/** With the process in front (FrontKeeper), runs show, which opens a menu or a window, then
    the message loop until a visible desktop window wider than 20 px that was not there before
    shows (at most 2 s), and takes its picture. When none showed, the menus are closed and show
    runs again, three times in all; then it throws ShotFailure, so no shot draws itself without
    the menu it names. The menu is left open. */
WindowPicture pictureOfNewWindowShownBy (const std::function<void()>& show);

/** Opens the menu with its top left at `at` on the screen, its items itemHeight tall, in front
    (FrontKeeper), takes the picture of its window, closes it and gives that picture as a
    component (pictureOf). Throws ShotFailure when the menu did not open. */
std::unique_ptr<juce::Component> pictureOfMenu (juce::PopupMenu menu, juce::Point<int> at, int itemHeight = 30);

/** Closes every open menu and lets the loop finish closing them. */
void closeMenus();
} // namespace uishot
