#include "ui/meters/CpuPanel.h"

#include <gtest/gtest.h>

TEST (CpuPanel, helperLoadsAreBusyTicksOverElapsedTicks)
{
    CpuMeter::Snapshot before, now;
    before.stamp = 1000;
    now.stamp = 2000;
    now.helpers = 3;
    before.busyTicks[1] = 100;
    now.busyTicks[1] = 600;
    now.busyTicks[3] = 5000; // more than the elapsed time: a full load
    EXPECT_EQ (CpuPanel::helperLoads (before, now), (std::vector<float> { 0.5f, 0.0f, 1.0f }));

    now.stamp = before.stamp; // no time passed: nothing to divide
    EXPECT_EQ (CpuPanel::helperLoads (before, now), (std::vector<float> { 0.0f, 0.0f, 0.0f }));
}

TEST (CpuPanel, resetAndDetailsReachTheMetersCallbacks)
{
    CpuMeter meter;
    int snapshots = 0, resets = 0;
    std::vector<bool> details;
    meter.snapshotSource = [&snapshots]
    {
        CpuMeter::Snapshot s;
        s.xruns = 7;
        ++snapshots;
        return s;
    };
    meter.onResetXruns = [&resets]
    { ++resets; };
    meter.onDetailsChanged = [&details] (bool shown)
    { details.push_back (shown); };

    CpuPanel panel (meter);
    EXPECT_EQ (snapshots, 1) << "the first snapshot is taken at once";
    panel.resetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (resets, 1);
    EXPECT_GE (snapshots, 2) << "and the figures are taken again";

    panel.detailsButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (details, (std::vector<bool> { true }));
    EXPECT_TRUE (meter.detailsShown);
}
