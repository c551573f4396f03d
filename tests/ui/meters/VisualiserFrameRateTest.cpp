// The Visualiser's pacing: where it starts for each kind of renderer, stepping
// down at once when frames are over budget, stepping up only after a calm
// spell (and not flapping in between), and a software renderer's size cap.

#include "ui/meters/VisualiserFrameRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using VisualiserUi::FrameRate;

namespace
{
/** Feeds frames of the given cost (drawing and all) for the given seconds at the current rate. */
void run (FrameRate& rate, double seconds, double costMs, double pixels = 640.0 * 360.0, double drawMs = -1.0)
{
    const double until = seconds * 1000.0;
    for (double t = 0.0; t < until; t += rate.periodMs())
        rate.addFrame (drawMs < 0.0 ? costMs : drawMs, costMs, pixels);
}
} // namespace

TEST (VisualiserFrameRate, aSoftwareRendererIsKnownByItsNameAndStartsAtThirty)
{
    struct Case
    {
        const char* name;
        bool software;
    };
    const Case cases[] = { { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
                           { "softpipe", true },
                           { "Software Rasterizer", true },
                           { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
                           { "", false },
                           { nullptr, false } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (FrameRate::isSoftware (c.name), c.software) << (c.name != nullptr ? c.name : "null");
        FrameRate rate;
        rate.reset (c.software ? FrameRate::Renderer::software : FrameRate::Renderer::hardware);
        EXPECT_EQ (rate.rateHz(), c.software ? 30 : 60);
        EXPECT_EQ (rate.pixelCap() > 0.0, c.software);
    }
}

TEST (VisualiserFrameRate, slowFramesStepTheRateDownAndFastOnesBringItBackWithoutFlapping)
{
    FrameRate rate;
    rate.reset (FrameRate::Renderer::hardware);
    run (rate, 2.0, 3.0);
    EXPECT_EQ (rate.rateHz(), 60);

    // 12 ms frames are over 60's budget (8.3 ms) and within 30's: down to 30 and no further.
    run (rate, 1.0, 12.0);
    EXPECT_EQ (rate.rateHz(), 30);
    run (rate, 10.0, 12.0);
    EXPECT_EQ (rate.rateHz(), 30);

    // 7 ms fits 60's budget but not by the margin going up needs: it stays at 30 (no flapping).
    run (rate, 10.0, 7.0);
    EXPECT_EQ (rate.rateHz(), 30);

    // Frames far over every budget go down to 15 and stay there.
    run (rate, 5.0, 80.0);
    EXPECT_EQ (rate.rateHz(), 15);
    EXPECT_GT (rate.budgetMs(), 30.0);

    // Cheap frames climb back one rate at a time, each after a calm spell of two seconds.
    run (rate, 1.0, 2.0);
    EXPECT_EQ (rate.rateHz(), 15);
    run (rate, 1.5, 2.0);
    EXPECT_EQ (rate.rateHz(), 20);
    run (rate, 10.0, 2.0);
    EXPECT_EQ (rate.rateHz(), 60);

    // One slow spell among fast ones breaks a calm spell: the climb starts again after it.
    rate.reset (FrameRate::Renderer::software);
    run (rate, 1.5, 2.0, 100.0);
    run (rate, 0.5, 20.0, 100.0);
    EXPECT_EQ (rate.rateHz(), 20);
    run (rate, 1.5, 2.0, 100.0);
    EXPECT_EQ (rate.rateHz(), 20);
}

TEST (VisualiserFrameRate, aSoftwareRendererDrawsSmallerUntilAFrameFitsItsTime)
{
    FrameRate rate;
    rate.reset (FrameRate::Renderer::software);
    const double fullScreen = 1920.0 * 1080.0;
    EXPECT_LT (rate.scaleFor (fullScreen), 1.0);
    EXPECT_EQ (rate.scaleFor (320.0 * 180.0), 1.0);

    // Drawing the capped area takes 50 ms: the cap falls to what draws in under 25 ms.
    const double capped = rate.pixelCap();
    run (rate, 2.0, 50.0, capped, 50.0);
    EXPECT_LT (rate.pixelCap(), 0.5 * capped);
    EXPECT_GT (rate.pixelCap(), 0.3 * capped);
    const double perPixelMs = 50.0 / capped;
    EXPECT_LT (rate.pixelCap() * perPixelMs, FrameRate::softwareFrameMs);

    // A cheaper picture (2 ms for the whole screen) lets the cap grow again, up to the whole view.
    for (int frame = 0; frame < 120; ++frame)
    {
        const double drawn = fullScreen * rate.scaleFor (fullScreen) * rate.scaleFor (fullScreen);
        rate.addFrame (2.0 * drawn / fullScreen, 2.0 * drawn / fullScreen, drawn);
    }
    EXPECT_EQ (rate.scaleFor (fullScreen), 1.0);

    // The drawn area never goes below a quarter of the width.
    run (rate, 2.0, 5000.0, rate.pixelCap(), 5000.0);
    EXPECT_DOUBLE_EQ (rate.scaleFor (fullScreen), 0.25);

    // Readings that are no frame cost (NaN, infinite, negative) change nothing.
    rate.reset (FrameRate::Renderer::hardware);
    for (int i = 0; i < 200; ++i)
    {
        rate.addFrame (std::numeric_limits<double>::quiet_NaN(), 100.0, 1000.0);
        rate.addFrame (5.0, std::numeric_limits<double>::infinity(), 1000.0);
        rate.addFrame (-1.0, -1.0, 1000.0);
    }
    EXPECT_EQ (rate.rateHz(), 60);
    EXPECT_EQ (rate.pixelCap(), 0.0);
}
