#pragma once

// A main window for shots: built in a temporary home on the offline device,
// so no settings of the user are read or written, with the look the tool was
// given stored there as the saved look, and the shell's menu bar above it
// when asked.

#include "common/base/DataFolders.h"
#include "mainwindow/MainComponent.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/Themes.h"

#include <cstdlib>

namespace uishot
{
/** Stores the look the tool was given as the saved look of the main window made next in this
    home, and the zoom it draws at as the saved UI zoom, so that a main window shot is drawn in
    the theme asked for and its zoom key names the zoom the picture shows. */
inline void saveLookForMainWindow()
{
    if (auto settings = openMainSettings())
    {
        settings->setValue ("theme", writeThemeLook (captureCurrentLook(), {}));
        settings->setValue ("uiZoom", juce::roundToInt (100.0f * juce::Desktop::getInstance().getGlobalScaleFactor()));
        settings->saveIfNeeded();
    }
}

/** A main window in a temporary home on the offline device, with its menu bar above it when asked. */
class MainWindowShot : public juce::Component
{
public:
    explicit MainWindowShot (bool withMenuBar)
    {
        home = makeShotHome ("uishot-main");
        setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);
        saveLookForMainWindow();
        main = std::make_unique<MainComponent>();
        if (withMenuBar)
        {
            menuBar = std::make_unique<juce::MenuBarComponent> (main->commandsControl.getMenuBarModel());
            addAndMakeVisible (*menuBar);
        }
        addAndMakeVisible (*main);
    }

    ~MainWindowShot() override
    {
        menuBar.reset();
        main.reset();
        home.deleteRecursively();
    }

    void resized() override
    {
        auto r = getLocalBounds();
        if (menuBar != nullptr)
            menuBar->setBounds (r.removeFromTop (MainComponent::menuBarHeight));
        main->setBounds (r);
    }

    juce::File home;
    std::unique_ptr<MainComponent> main;

private:
    std::unique_ptr<juce::MenuBarComponent> menuBar;
};
} // namespace uishot
