// Shots of the main window: its content at 1400 x 800 with the default
// channels on the offline device, the menu bar the shell's window shows
// above it, its two toolbar rows and the theme picker. The window is built in
// a temporary home so no settings of the user are read or written; the look
// the tool was given is stored there as the saved look, so the window keeps it.

#include "app/DataFolders.h"
#include "engine/ProgramFlags.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/Themes.h"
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
        if (auto settings = openMainSettings())
        {
            settings->setValue ("theme", writeThemeLook (captureCurrentLook(), {}));
            settings->saveIfNeeded();
        }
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

    juce::File home;
    std::unique_ptr<MainComponent> main;

private:
    std::unique_ptr<juce::MenuBarComponent> menuBar;
};

const uishot::Registration mainWindow ({ "main-window", { 1400, 800 }, Placement::fill, []
                                         { return std::make_unique<MainWindowShot> (false); } });

/** The toolbar's two rows: key +3, ducking off, 128.0 BPM. */
class ToolbarShot : public juce::Component
{
public:
    ToolbarShot()
    {
        addAndMakeVisible (shot);
        shot.main->bumpTranspose (3);
        shot.main->toggleDucking();
        shot.main->setTempoBpm (128.0, false);
    }
    ~ToolbarShot() override { ProgramFlags::duckingEnabled.store (true); }
    void resized() override { shot.setBounds (0, 0, getWidth(), MainComponent::defaultHeight); }

private:
    MainWindowShot shot { false };
};

/** The theme picker as the theme button opens it, with every theme and the current one ticked. */
class ThemePickerShot : public juce::Component
{
public:
    ThemePickerShot()
    {
        addAndMakeVisible (shot);
        ScenePicker::Host host;
        host.getRows = [this]
        { return shot.main->themeMenuRows(); };
        host.onPick = [] (int) {};
        holder = ScenePicker::makePresetPicker (shot.main->themeButton, std::move (host));
        addAndMakeVisible (*holder);
        holder->setSize (holder->getWidth(), holder->getPanel().getHeight());
        setSize (holder->getWidth() + 8, holder->getHeight() + 8);
    }
    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::PopupMenu::backgroundColourId)); }
    void resized() override
    {
        shot.setBounds (0, 0, 0, 0);
        holder->setTopLeftPosition (4, 4);
    }

private:
    MainWindowShot shot { false };
    std::unique_ptr<ScenePicker::Holder> holder;
};

const uishot::Registration toolbar ({ "toolbar", { 1400, 2 * MainComponent::toolbarHeight }, Placement::fill, []
                                      { return std::make_unique<ToolbarShot>(); } });

const uishot::Registration themePicker ({ "theme-picker", { 320, 320 }, Placement::window, []
                                          { return std::make_unique<ThemePickerShot>(); } });

const uishot::Registration mainMenuBar ({ "main-menu-bar", { 1400, 824 }, Placement::fill, []
                                          { return std::make_unique<MainWindowShot> (true); } });
} // namespace
