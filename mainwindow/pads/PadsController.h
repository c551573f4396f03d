#pragma once

// The main window's Sample Pads: their two places (the dock in the right
// column and the floating Sample Pads window, built by the panel registry's
// entries through this controller's factories), whether they are pinned, the
// floating window's scale, and the kit kept in the settings. It is handed the
// window, its settings file and the right column; the right column's width is
// the docks' (which implement the Host). Message thread.

#include "mainwindow/PanelRegistry.h"
#include "mainwindow/heartbeat/HeartbeatSteps.h"
#include "pads/ui/PadDock.h"
#include "pads/ui/PadWindow.h"
#include "ui/meters/SideDocks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ChannelStrip;
class SamplePads;

class PadsController : public HeartbeatSteps::Pads
{
public:
    /** The right column's width, as the docks keep it. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** The right column takes the pads dock's width again. */
        virtual void restoreRightBarWidth() = 0;
    };

    /** The host, the main window (the floating Sample Pads window centres on it, and it is laid
        out again when the dock shows or goes), its settings file (null without one) and the
        other references outlive the controller. */
    PadsController (Host& host, juce::Component& mainWindow, std::unique_ptr<juce::PropertiesFile>& appProperties, SamplePads& pads, PanelRegistry& panels, SideDocks::RightBar& rightBar,
                    const juce::OwnedArray<ChannelStrip>& strips);

    /** The panels' factories: each builds its panel, wired to this controller, without placing it. */
    std::unique_ptr<PadDock> makePadDock();
    std::unique_ptr<PadWindow> makePadWindow();

    void showPadDock (bool show);
    /** True while the pads are on show, in their dock or their floating window. */
    bool padsShown() const;
    void showPadEditorWindow();
    void setPadsPinned (bool pinned);
    /** Where takes recorded into a pad go, and in which sample format ("rec32Float"). */
    static PadRecording::TakeFiles padTakeFiles();
    std::vector<KeyOption> padRecordSources() const;
    /** The kit from the setting "samplePads" (start-up), and back into it once onChange or an
        applied mixer state marked it (main timer). */
    void restorePadKit();
    void storePadKitIfMarked();
    /** The tick's tidying: retired samples freed, then the kit stored once it changed. */
    void tidyPads() override;

    bool padDockShown = false, padsPinned = false;
    /** The kit changed since it was last written into the settings. */
    bool padKitMarked = false;
    float padWinScale = 1.0f;

private:
    Host& host;
    juce::Component& mainWindow;
    std::unique_ptr<juce::PropertiesFile>& appProperties;
    SamplePads& pads;
    PanelRegistry& panels;
    SideDocks::RightBar& rightBar;
    const juce::OwnedArray<ChannelStrip>& strips;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PadsController)
};
