#include "tests/support/Signals.h"
#include "tests/ui/meters/SuiteFeed.h"
#include "ui/meters/MeterSuiteCompact.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace meterstest;

// The compact view ticks and paints while an audio thread processes the same
// suite: the rings, the readings and the peak hand-over are read while they
// are written (run under TSan).
TEST (MeterViewThreads, compactViewTicksWhileTheSuiteProcesses)
{
    auto suite = preparedSuite();
    MeterSuiteCompact view;
    view.effect = suite.get();
    view.setSize (240, 300);
    const auto left = testkit::pinkNoise (block * 16, 5, 0.3f);
    const auto right = testkit::sine (997.0, rate, block * 16, 0.4f);

    std::atomic<bool> stop { false }, started { false };
    std::thread audio ([&]
                       {
                           auto l = left;
                           auto r = right;
                           started = true;
                           while (! stop.load())
                               for (size_t at = 0; at + block <= l.size() && ! stop.load(); at += block)
                                   suite->process (l.data() + at, r.data() + at, block); });
    while (! started.load())
        std::this_thread::yield();

    juce::Image image (juce::Image::ARGB, 240, 300, true);
    for (int tick = 0; tick < 60; ++tick)
    {
        view.refreshReadings (*suite);
        juce::Graphics g (image);
        view.paint (g);
    }
    stop = true;
    audio.join();

    EXPECT_EQ (view.stereoSamples(), 512);
    EXPECT_GT (view.levels().max[0], -20.0f);
    for (const float v : view.spectrumLevels())
        EXPECT_TRUE (std::isfinite (v));
}
