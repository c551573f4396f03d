/*
 * Checks the level meters by storing peaks in an effect, calling timerCallback by hand as the
 * clock, and then reading either the meter's texts and values or the pixels of an offscreen
 * rendering. The scale and text functions are tested first, since the pixel tests work out the
 * expected bar height with the same fraction function. A peak has to be stored again before each
 * new reading, because the meter's tick takes it and leaves zero.
 */
#include "ControlEvents.h"
#include "FakeEffect.h"

#include "effects/registry/EffectRegistry.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/controls/OutLevelMeter.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

using namespace controltest;

namespace
{
// Paints the component and its children without needing a window. The image starts out cleared, so
// pixels that nothing paints read as zero and count as unlit.
juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** Rows of the column, from the bottom up, until the first pixel that is not lit (green/yellow/red). */
int litHeight (const juce::Image& image, int x, int bottom)
{
    // The height grows in the loop's step, after a row has passed the test, so the row that stops
    // the scan is not counted. With bottom 10, rows 9 and 8 lit and row 7 dark, the result is 2.
    int h = 0;
    for (int y = bottom - 1; y >= 0; --y, ++h)
    {
        // A pixel is dark only when all three channels are below 0x30, so a pure green or pure red
        // one still counts as lit.
        const auto c = image.getPixelAt (x, y);
        if (c.getRed() < 0x30 && c.getGreen() < 0x30 && c.getBlue() < 0x30)
            break;
    }
    return h;
}
} // namespace

// The scale is not linear in decibels: -20 dB sits at 0.42, where a straight line from -60 to 0
// would put it at 0.667. Levels below -60 give 0 and levels above 0 give 1.
TEST (OutLevelMeter, scaleAndTexts)
{
    const struct
    {
        float db, fraction;
    } points[] = { { -70.0f, 0.0f }, { -60.0f, 0.0f }, { -20.0f, 0.42f }, { -15.0f, 0.54f }, { -12.0f, 0.606f }, { -6.0206f, 0.7694f }, { 0.0f, 1.0f }, { 3.0f, 1.0f } };
    for (const auto& p : points)
        EXPECT_NEAR (OutMeter::fraction (p.db), p.fraction, 1.0e-3) << p.db;

    // Silence, very small peaks and NaN all become -100 dB, so no infinite or undefined number
    // gets into the display. A peak of 0.5 is 20 * log10 (0.5) = -6.02 dB.
    EXPECT_EQ (OutMeter::peakToDb (0.0f), -100.0f);
    EXPECT_EQ (OutMeter::peakToDb (0.00001f), -100.0f);
    EXPECT_EQ (OutMeter::peakToDb (std::numeric_limits<float>::quiet_NaN()), -100.0f);
    EXPECT_NEAR (OutMeter::peakToDb (0.5f), -6.0206f, 1.0e-3);
    EXPECT_EQ (OutMeter::peakText (-59.9f), "-59.9");
    EXPECT_EQ (OutMeter::peakText (-60.0f), "-inf");
    EXPECT_EQ (OutMeter::peakText (OutMeter::peakToDb (0.5f)), "-6.0");
}

// Rows come from top to bottom, so each y must exceed the one before by at least 10 px. When
// height runs short, labels are dropped instead of being squeezed: at 70 px -40 goes, and at 20 px
// only 0 and -20 remain.
TEST (OutLevelMeter, scaleLabelsNeverOverlapAndAllShowInATallMeter)
{
    // A Test Tone window's meter (bars 70 px high) drew -40 over -30.
    const struct
    {
        int fullHeight;
        std::vector<juce::String> shown;
    } cases[] = { { 300, { "0", "-10", "-20", "-30", "-40" } }, { 100, { "0", "-10", "-20", "-30", "-40" } }, { 70, { "0", "-10", "-20", "-30" } }, { 20, { "0", "-20" } } };
    for (const auto& c : cases)
    {
        const auto rows = OutMeter::scaleRows (400, c.fullHeight);
        std::vector<juce::String> shown;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            shown.push_back (rows[i].text);
            if (i > 0)
            {
                EXPECT_GE (rows[i].y - rows[i - 1].y, 10) << c.fullHeight << " " << rows[i].text;
            }
        }
        EXPECT_EQ (shown, c.shown) << c.fullHeight;
    }
}

// The falling bar and the held peak are separate: after 40 ticks the bar is at the bottom, yet the
// readout still says 0.0 until a click resets it.
TEST (OutLevelMeter, holdsThePeakFallsInFortyTicksAndResetsOnlyNearTheTop)
{
    FakeEffect fx (910, "Test", {});
    OutLevelMeter meter (fx);
    meter.setSize (64, 200);

    fx.outPeakL.store (1.0f);
    fx.outPeakR.store (1.0f);
    meter.timerCallback();
    EXPECT_EQ (meter.getPeakText(), "0.0");
    EXPECT_EQ (fx.outPeakL.load(), 0.0f); // taken

    const auto image = render (meter);
    // The readout is red: some pixel of its band is strongly red.
    auto red = false;
    // The text's exact pixels depend on the font, so one strongly red pixel anywhere in the
    // readout's band is enough.
    for (int y = 20; y < 32; ++y)
        for (int x = 30; x < 60; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            red = red || (c.getRed() > 200 && c.getGreen() < 120 && c.getBlue() < 120);
        }
    EXPECT_TRUE (red);

    // Falling 60 dB in 40 ticks is 1.5 dB a tick on average. The bar has to be above -60 after 39
    // ticks and at or below it after one more.
    for (int tick = 0; tick < 39; ++tick)
        meter.timerCallback();
    EXPECT_GT (meter.getDisplayLeft(), -60.0f);
    meter.timerCallback();
    EXPECT_LE (meter.getDisplayLeft(), -60.0f);
    EXPECT_EQ (meter.getPeakText(), "0.0");

    // The two clicks mark the edge of the reset area: y = 36 is just outside it, and y = 35 is the
    // last row inside.
    meter.mouseDown (mouseAt (meter, { 20, 36 }, left));
    EXPECT_EQ (meter.getPeakText(), "0.0");
    meter.mouseDown (mouseAt (meter, { 20, 35 }, left));
    EXPECT_EQ (meter.getPeakText(), "-inf");

    fx.outPeakL.store (0.5f);
    meter.timerCallback();
    EXPECT_EQ (meter.getPeakText(), "-6.0");
    EXPECT_EQ (meter.getDescription(), "Peak -6.0 dB. Click to reset.");
}

TEST (OutLevelMeter, barsHaveAWidthFrom38PixelsAndLightToTheScale)
{
    FakeEffect fx (910, "Test", {});
    for (const auto width : { 37, 38, 64 })
    {
        OutLevelMeter meter (fx);
        meter.setSize (width, 224);
        fx.outPeakL.store (0.5f);
        meter.timerCallback();
        const auto image = render (meter);

        // These lines repeat the meter's layout to find the bars. At width 38, a is 30, boxW is 8,
        // barW is 1 and x0 is 28. At width 37, boxW is 7 and (7 - 6) / 2 is 0 in whole numbers, so
        // no bar is left. The full height is 180 px, ending at row 216.
        const auto a = width - 8;
        const auto boxW = std::min (a - 22, 26);
        const auto barW = (std::max (boxW, 4) - 6) / 2;
        const auto x0 = a + 4 - boxW + 2;
        const auto fullH = 224 - 24 - 12 - 8;
        const auto bottom = 12 + 24 + fullH;
        if (width == 37)
        {
            // The box is drawn, but no bar: not one lit pixel.
            int lit = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    lit += image.getPixelAt (x, y).getGreen() > 0x90 && image.getPixelAt (x, y).getRed() < 0x80 ? 1 : 0;
            EXPECT_EQ (lit, 0);
            EXPECT_LE (barW, 0);
            continue;
        }
        // Half of full scale has the fraction 0.7694, which makes 138 of 180 px. One pixel of
        // tolerance allows for rounding.
        EXPECT_NEAR (litHeight (image, x0, bottom), (int) (OutMeter::fraction (-6.0206f) * fullH), 1) << width;
        EXPECT_EQ (litHeight (image, x0 + barW + 2, bottom), 0) << width; // the right channel is silent
    }
}

// The left and right reductions are held separately. Raising only the first readout to 0 lets the
// first bar recover from -18 to -16.5, while the second stays at -9.
TEST (GenericEditor, outputAreaResetsFromTheTop36PixelsAndTheCompanderHasTwoBars)
{
    std::unique_ptr<InsertEffect> compander;
    createInsertEffect (compander, 10);
    ASSERT_NE (compander, nullptr);
    GenericEffectEditor editor (*compander);
    EXPECT_EQ (editor.getGainReductionBounds().getWidth(), 76);

    compander->readouts[0].store (-18.0f);
    compander->readouts[1].store (-9.0f);
    compander->outPeakL.store (1.0f);
    editor.timerCallback();
    EXPECT_EQ (editor.getShownReduction (0), -18.0f);
    EXPECT_EQ (editor.getShownReduction (1), -9.0f);
    EXPECT_EQ (editor.getPeakText(), "0.0");
    compander->readouts[0].store (0.0f);
    editor.timerCallback();
    EXPECT_EQ (editor.getShownReduction (0), -16.5f); // recovers 1.5 dB a tick

    // Two troughs side by side, 14 px bars: both show their own reduction.
    const auto image = render (editor);
    const auto gr = editor.getGainReductionBounds();
    const auto troughTop = gr.getY() + 12 + 24;
    // The first bar starts 28 px into the area, and the second comes 17 px later, a bar of 14 and
    // a gap of 3. Sampling 3 px into each bar and 2 px below the trough's top stays clear of the
    // edges.
    const auto firstBar = gr.getX() + 4 + 22 + 2;
    const auto secondBar = firstBar + 14 + 3;
    const auto litAt = [&] (int x, int y)
    { return image.getPixelAt (x, y).getRed() > 0x80; };
    EXPECT_TRUE (litAt (firstBar + 3, troughTop + 2));
    EXPECT_TRUE (litAt (secondBar + 3, troughTop + 2));

    const auto out = editor.getOutBounds();
    // The same edge as in the single meter, but measured from the top of the output area: 36 px
    // down does nothing, 35 px down resets both the text and the held value.
    editor.mouseDown (mouseAt (editor, { (float) out.getX() + 10, (float) out.getY() + 36 }, left));
    EXPECT_EQ (editor.getPeakText(), "0.0");
    editor.mouseDown (mouseAt (editor, { (float) out.getX() + 10, (float) out.getY() + 35 }, left));
    EXPECT_EQ (editor.getPeakText(), "-inf");
    EXPECT_EQ (editor.getPeakHold(), -100.0f);
}
