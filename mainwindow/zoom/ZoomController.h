#pragma once

// How big the whole interface is: the UI zoom (its button's label, its menu,
// the stored "uiZoom" setting) with the main window kept inside the work area
// of its display, and the window fitted to the strips. The strip width and
// the focused strip's zoom are the strips controller's (strips/StripsZoom.cpp).
//
// It reaches the window through the content component it sizes the top-level
// window of, the settings file, the zoom button and the mixer whose strips it
// fits; all outlive it. It performs the UI zoom's commands ("view.uiZoomIn",
// "view.uiZoomOut", "view.uiZoomReset") of the command table it is handed.
// Message thread; the menu's answer holds a SafePointer.

#include "mainwindow/FrameZoom.h"
#include "mainwindow/commands/CommandTable.h"
#include "mainwindow/commands/MenuParts.h"
#include "ui/look/WindowFrame.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class MixerController;

class ZoomController : public MenuParts::ZoomItems
{
public:
    ZoomController (juce::Component& content, std::unique_ptr<juce::PropertiesFile>& settingsFile, juce::TextButton& zoomButton, MixerController& mixer,
                    CommandTable& commands);

    /** The displays zoom and fit place the window on; tests put their own in. */
    std::function<std::vector<FrameZoom::Display>()> displaySource = &ZoomController::systemDisplays;
    static std::vector<FrameZoom::Display> systemDisplays();
    int uiZoomPercent = 100;

    void stepUiZoom (int dir);
    void fitWindowToScreen() override;
    /** Keeps the top-level window, with the frame a window manager put around it, inside the
        work area of its display (moved in, and smaller when it is larger). */
    void keepWindowInWorkArea();
    /** Runs keepWindowInWorkArea once the window manager has framed the window, or after
        WindowFrame::Watch::waitMs without a frame (as with no window manager). */
    void keepWindowInWorkAreaWhenFramed();
    void showUiZoomMenu();
    juce::PopupMenu buildUiZoomMenu() const;
    void setUiZoom (int percent, bool announce) override;
    void uiZoomLabel();

private:
    juce::PropertiesFile* settings() const { return appProperties.get(); }

    juce::Component& content;
    std::unique_ptr<juce::PropertiesFile>& appProperties;
    juce::TextButton& uiZoomButton;
    MixerController& mixer;
    /** Waits for the window manager's frame around the main window (keepWindowInWorkAreaWhenFramed). */
    WindowFrame::Watch frameWatch;
    CommandTable::Entries commandEntries;
};
