// The main window as start-up restores it from a settings file: a theme, the
// UI zoom at 125 %, the strip sections bar folded and the Channels list
// docked. Built in a temporary home with that file seeded, on the offline
// device.

#include "common/base/DataFolders.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainSettings.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/Themes.h"

#include <cstdlib>

namespace
{
class RestoredMainWindowShot : public juce::Component
{
public:
    RestoredMainWindowShot()
    {
        home = uishot::makeShotHome ("uishot-restored");
        setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);

        ThemeValues plovi;
        addPloviThemeValues (plovi);
        if (auto settings = openMainSettings())
        {
            settings->setValue ("theme", writeThemeLook (plovi, "Plovi"));
            settings->setValue ("uiZoom", 125);
            settings->setValue ("stripRailFolded", true);
            settings->setValue ("channelsDocked", true);
            settings->setValue ("channelSidebar", true);
            settings->setValue ("tempoBpm", 96.5);
            settings->saveIfNeeded();
        }
        main = std::make_unique<MainComponent>();
        addAndMakeVisible (*main);
    }

    ~RestoredMainWindowShot() override
    {
        main.reset();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        applyThemeLook ({});
        home.deleteRecursively();
    }

    void resized() override { main->setBounds (getLocalBounds()); }

private:
    juce::File home;
    std::unique_ptr<MainComponent> main;
};

const uishot::Registration restored ({ "main-window-restored", { 1400, 800 }, uishot::Placement::fill, []
                                       { return std::make_unique<RestoredMainWindowShot>(); } });
} // namespace
