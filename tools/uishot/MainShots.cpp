// Shots of the main window: its content at 1400 x 800 with the default
// channels on the offline device, and the menu bar the shell's window shows
// above it. The window is built in a temporary home so no settings of the
// user are read or written.

#include "tools/uishot/UiShotRegistry.h"
#include "ui/main/MainComponent.h"

#include <cstdlib>

namespace
{
using uishot::Placement;

/** A main window in a temporary home on the offline device, with its menu bar above it when asked. */
class MainWindowShot : public juce::Component
{
public:
    explicit MainWindowShot (bool withMenuBar)
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("uishot-main", {});
        home.createDirectory();
        setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);
        main = std::make_unique<MainComponent>();
        if (withMenuBar)
        {
            menuBar = std::make_unique<juce::MenuBarComponent> (main->getMenuBarModel());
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

private:
    juce::File home;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<juce::MenuBarComponent> menuBar;
};

const uishot::Registration mainWindow ({ "main-window", { 1400, 800 }, Placement::fill, []
                                         { return std::make_unique<MainWindowShot> (false); } });

const uishot::Registration mainMenuBar ({ "main-menu-bar", { 1400, 824 }, Placement::fill, []
                                          { return std::make_unique<MainWindowShot> (true); } });
} // namespace
