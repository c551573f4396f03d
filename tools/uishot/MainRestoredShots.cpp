// The main window as start-up restores it from a settings file: a theme, the
// UI zoom at 125 %, the strip sections bar folded and the Channels list
// docked. Built in a temporary home with that file seeded, on the offline
// device.

#include "app/base/DataFolders.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/main/MainComponent.h"
#include "ui/main/MainSettings.h"
#include "ui/meters/CpuPanel.h"

#include <cstdlib>

namespace
{
class RestoredMainWindowShot : public juce::Component
{
public:
    RestoredMainWindowShot()
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("uishot-restored", {});
        home.createDirectory();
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

namespace
{
/** The CPU panel with its details shown: two helpers at 40 % and 15 %, a serial report. */
class CpuPanelShot : public juce::Component
{
public:
    CpuPanelShot()
    {
        meter.detailsShown = true;
        meter.snapshotSource = [this]
        {
            CpuMeter::Snapshot s;
            s.load = 0.32f;
            s.worstBlock = 0.71f;
            s.xruns = 2;
            s.helpers = 2;
            step += 1000;
            s.stamp = step;
            s.busyTicks[1] = (int64_t) (step * 0.4);
            s.busyTicks[2] = (int64_t) (step * 0.15);
            s.avgBlockMs = 1.84f;
            s.avgPoolMs = 0.92f;
            s.blockMs = 5.33f;
            s.serialText = "Serial channels: 3, 0.62 ms  (Instrument 0 0.40, Aux 0 0.15, Master 0 0.07 ms)";
            return s;
        };
        panel = std::make_unique<CpuPanel> (meter);
        panel->refresh();
        addAndMakeVisible (*panel);
        setSize (panel->getWidth(), panel->getHeight());
    }

    void resized() override { panel->setBounds (getLocalBounds()); }

private:
    CpuMeter meter;
    uint64_t step = 0;
    std::unique_ptr<CpuPanel> panel;
};

const uishot::Registration cpuPanel ({ "cpu-panel", { 360, 240 }, uishot::Placement::window, []
                                       { return std::make_unique<CpuPanelShot>(); } });
} // namespace
