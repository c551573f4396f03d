#pragma once

// CpuPanel: the detail view of the toolbar's CPU meter. Ten times a second it
// takes a snapshot from the meter's source and shows the audio thread's load,
// the XR count, the block timing and, with the details shown, the load of
// each helper thread and the serial-channels report. Its Reset button clears
// the XR count; its Details switch is remembered through the meter's callback.
// CpuWindow holds it as a window of its own. Message thread.

#include "ui/meters/CpuMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class CpuPanel : public juce::Component, private juce::Timer
{
public:
    static constexpr int refreshMs = 100;

    explicit CpuPanel (CpuMeter& meter);
    ~CpuPanel() override;

    /** The load of helpers 1..n between two snapshots (busy ticks over elapsed ticks, 0..1). */
    static std::vector<float> helperLoads (const CpuMeter::Snapshot& before, const CpuMeter::Snapshot& now);

    /** Takes a snapshot now (the timer's step). */
    void refresh();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton resetButton;
    juce::ToggleButton detailsButton;

private:
    void timerCallback() override { refresh(); }

    juce::Component::SafePointer<CpuMeter> meter;
    CpuMeter::Snapshot previous, latest;
    std::vector<float> loads;
};

/** The CPU panel in a window of its own; closing it deletes it through onClose. */
class CpuWindow : public juce::DocumentWindow
{
public:
    explicit CpuWindow (CpuMeter& meter);
    void closeButtonPressed() override;
    std::function<void()> onClose;
};
