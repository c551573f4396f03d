#pragma once

// CpuPanel: the content of the CPU window. Ten times a second it takes a
// snapshot and shows the audio thread's load and the helpers' mean load, the
// XR count with the block timing and worst block, and one load bar per
// thread; Reset XR calls the reset action, Details shows the block timing and
// the serial-channels report under the bars. Worker loads are differences of
// the busy counters between two snapshots. CpuWindow holds the panel in a
// window of its own. Message thread.

#include "ui/meters/CpuMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class CpuPanel : public juce::Component, private juce::Timer
{
public:
    static constexpr int refreshMs = 100;
    static constexpr int plainHeight = 352, detailsHeight = 412;

    CpuPanel (std::function<CpuMeter::Snapshot()> getSnapshot, std::function<void()> onReset, bool detailsShown, std::function<void (bool)> onDetailsChanged);
    ~CpuPanel() override;

    /** Builds the bars for n rows (the audio thread and n - 1 workers) and sizes the panel. */
    void setRowCount (int n);
    /** The accessible description of the current figures. */
    juce::String describeLoad() const;
    /** The share of the interval that worker k spent on jobs, 0..1 (0 when no time passed or the counter went back). */
    static float workerLoad (const CpuMeter::Snapshot& before, const CpuMeter::Snapshot& now, int k);

    /** One refresh (the timer's step). */
    void refresh();

    void paint (juce::Graphics& g) override;
    /** Opaque while the toolbar colour it fills itself with is: its refreshes then leave the
        window under it unpainted. */
    void lookAndFeelChanged() override;

    int getRowCount() const { return rowCount; }
    int getBarWidth() const { return barWidth; }
    int getBarGap() const { return barGap; }
    bool isShowingDetails() const { return detailsShown; }
    const std::vector<float>& loads() const { return rowLoads; }

    juce::TextButton resetButton, detailsButton;
    /** The areas the last refresh that moved a figure repainted. */
    juce::RectangleList<int> lastRepaintRegion;

private:
    void timerCallback() override { refresh(); }
    void updateDetailsButton();
    void placeButtons();
    int groupWidth() const { return (barWidth + barGap) * rowCount - barGap; }

    std::function<CpuMeter::Snapshot()> getSnapshot;
    std::function<void()> onReset;
    std::function<void (bool)> onDetailsChanged;
    CpuMeter::Snapshot snapshot;
    std::vector<float> rowLoads;
    /** What the last repaint showed (shownKey): figures as shown, bar heights in whole pixels. */
    std::vector<juce::int64> shownKey() const;
    /** Repaints the bars whose height or colour moved, the lines of figures when one of them
        did, and the details while they show. */
    void repaintWhatMoved (const std::vector<juce::int64>& before, const std::vector<juce::int64>& now);
    /** The two lines of figures end here; the details start here. */
    static constexpr int topLinesBottom = 46, detailsTop = 340;
    std::vector<juce::int64> lastShownKey;
    bool detailsShown = false;
    int rowCount = 0, barWidth = 26, barGap = 9;
};

/** The CPU panel in a window of its own: native title bar, close button only, always on top. */
class CpuWindow : public juce::DocumentWindow
{
public:
    /** Owns the panel and follows its size (a change of the worker count resizes both). */
    explicit CpuWindow (std::unique_ptr<CpuPanel> panel);
    void closeButtonPressed() override;
    std::function<void()> onClose;
};
