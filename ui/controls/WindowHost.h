#pragma once

// WindowHost: what the controls, the key glue and the views above them ask of
// the window that owns the program's other windows (the main window): a key
// an effect window did not use, the effect windows' on-top choice and the FX
// chain editor's layout to store, the displays windows are placed on, which
// native windows are the program's own (the hosted plug-ins' question too:
// a window host is their PluginWindowHost), whether Shift+F10 is left to
// others, the mixer's undo and redo and the status line's notices. The main window installs its adapter
// while it lives; with none installed, current() gives a host whose every
// answer is the default below (no action, false, the desktop's displays), so
// callers never test for one.
// Message thread only: install, uninstall, current() and every method.

#include "plugins/PluginWindowHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** One display: its total area and its user area (without panels and docks). */
struct ScreenArea
{
    juce::Rectangle<int> total, user;
};

class WindowHost : public PluginWindowHost
{
public:
    /** The installed host, or the default one while none is installed. */
    static WindowHost& current();
    /** Makes host the one current() gives (replacing any installed before) and the hosted
        plug-ins' window host; null removes it from both. */
    static void install (WindowHost* host);
    /** Removes host, from both places, if it is the installed one; another installed host stays. */
    static void uninstall (WindowHost* host);
    /** True while a host is installed, so that undo and redo keys can be left to others without one. */
    static bool isInstalled();

    /** A key an effect window did not use itself, for the main window's key handling: true
        when it was used. */
    virtual bool windowKeyForwarder (const juce::KeyPress& key);

    /** Stores a new choice of keeping the effect windows above the mixer. */
    virtual void onPluginWindowsOnTopChanged (bool onTop);

    /** Stores the layout the user switched the FX chain editor to. */
    virtual void fxChainLayoutHook (bool horizontal);

    /** The displays effect windows are placed on and fitted to; the desktop's by default. */
    virtual std::vector<ScreenArea> provider();

    /** True when a native window is one of the program's effect or Sample Pads windows. */
    virtual bool isOwnWindowHook (void* nativeWindow);
    /** The hosted plug-ins ask the same: answered by isOwnWindowHook. */
    bool windowHook (void* nativeWindow) final { return isOwnWindowHook (nativeWindow); }

    /** True when a native window is the main window's. */
    virtual bool mainWindowTest (void* nativeWindow);

    /** While this answers true, Shift+F10 is left to others. */
    virtual bool contextMenuKeyFilter();

    /** Takes back the mixer's last change (false) or makes again the one taken back (true), as
        the main window's Undo and Redo do. */
    virtual void mixerUndoHook (bool redo);

    /** Shows a one-line notice in the main window's status line (what the user should know
        about an action that came to nothing, such as no file manager to show a folder). */
    virtual void statusNoticeHook (const juce::String& text);

    /** Opens the file manager at the folder holding file, through launcher when one is given
        (tests), else through xdg-open; when nothing can show the folder the status line says
        that no file manager is installed, naming the folder. */
    static void revealInFileManager (const juce::File& file, const std::function<bool (const juce::StringArray&)>& launcher = {});
    /** The notice for a folder nothing could show. */
    static juce::String noFileManagerText (const juce::File& folder);
};
