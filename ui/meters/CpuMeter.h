#pragma once

// ui/meters (library zantu_ui_meters): the program's meter views that stand
// apart from the strips: the toolbar's CPU meter (this header) with its detail
// panel and window (CpuPanel.h), and the right column's side docks
// (SideDocks.h) that the Meter Strip, Visualiser and Channels list fill.
// Views layer: the look, the controls and the texts. Message thread.
//
// CpuMeter: the toolbar's audio load figure. It paints the snapshot its
// source gives (the load bar, the load in percent and the dropout count).

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class CpuMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** The audio load figures of one moment; a default snapshot is all zeros and empty texts. */
    struct Snapshot
    {
        float load = 0.0f; // 0..1 of the block time
        float worstBlock = 0.0f; // the largest block since the reset, as a fraction of its duration
        int32_t xruns = 0; // overruns plus skipped blocks since the reset
        int32_t helpers = 0; // audio helper threads, 0..255
        std::array<int64_t, 256> busyTicks {}; // per thread (0 = the audio thread, left 0)
        uint64_t stamp = 0; // host ticks when taken
        juce::String meterText, serialText;
        float avgBlockMs = 0.0f, avgPoolMs = 0.0f, blockMs = 0.0f;
    };

    std::function<Snapshot()> snapshotSource;
    std::function<void()> onResetXruns;
    std::function<void (bool)> onDetailsChanged;
    bool detailsShown = false;
    juce::String statusText;
    /** The figures the status block last showed. */
    float load = 0.0f;
    int xruns = 0;

    void paint (juce::Graphics& g) override;
};
