#pragma once

// ui/meters (library zantu_ui_meters): the program's meter views that stand
// apart from the strips: the toolbar's CPU meter (this header) with its panel
// and window (CpuPanel.h), the sync and sample-rate badges (StatusBadges.h),
// the Meter Suite painting routines, menus and compact view (MeterPaint.h,
// MeterSuiteMenus.h, MeterSuiteCompact.h), and the right column's side docks
// (SideDocks.h). Views layer: the look, the controls, the texts and the
// metering effects' published readings. Message thread.
//
// CpuMeter: the toolbar's audio load bar with the load in percent and the XR
// count. The main window writes the figures it draws (shownLoad, shownXruns)
// and installs the snapshot provider; a click opens the CPU window 8 px under
// the meter, a second click raises it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CpuWindow;

class CpuMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** The audio load figures of one moment; a default snapshot is all zeros and empty texts. */
    struct Snapshot
    {
        float load = 0.0f; // 0..1 of the block time
        float worstBlock = 0.0f; // the largest block since the reset, as a fraction of its duration
        int32_t xruns = 0; // overruns plus skipped blocks since the reset
        int32_t helpers = 0; // worker threads, 0..255
        std::array<uint64_t, 256> busyTicks {}; // per thread in host ticks (0 = the audio thread, left 0)
        uint64_t takenAt = 0; // host ticks when taken
        juce::String statusText, serialText;
        float blockMs = 0.0f, parallelMs = 0.0f, budgetMs = 0.0f;
    };

    CpuMeter();
    ~CpuMeter() override;

    std::function<Snapshot()> getSnapshot;
    std::function<void()> onReset;
    std::unique_ptr<CpuWindow> window;
    bool detailsShown = false;
    std::function<void (bool)> onDetailsChanged;
    float shownLoad = 0.0f;
    int shownXruns = 0;
    juce::String statusText;

    /** Opens the CPU window, or brings the open one to the front. Nothing without a provider. */
    void openPanel();

    /** The bar colour of a load: meterGreen below 0.6, soloYellow below 0.85, else muteRed. */
    static juce::Colour loadColour (float load);
    /** The bar's fill height for an inner height: at least 1.5 px for any load above 0. */
    static float fillHeight (float load, float innerHeight);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (CpuMeter)
};
