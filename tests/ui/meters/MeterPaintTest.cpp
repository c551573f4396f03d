#include "ui/meters/MeterPaint.h"
#include "mixer/MeterLaw.h"
#include "tests/support/Signals.h"
#include "tests/support/StrongestContrast.h"
#include "tests/ui/meters/SuiteFeed.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/meters/MeterSuiteBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace meterstest;

TEST (MeterPaint, loudnessTextsAreTheSuitesReadingsFormatted)
{
    auto suite = preparedSuite();
    const float amplitude = std::pow (10.0f, -23.0f / 20.0f);
    const auto tone = testkit::sine (1000.0, rate, (int) (4 * rate), amplitude);
    run (*suite, tone, tone);
    EXPECT_EQ (MeterPaint::loudnessText (suite->shortTermLufs.load()), "-23.0");
    EXPECT_EQ (MeterPaint::loudnessText (suite->integratedLufs.load()), "-23.0");

    struct Case
    {
        float value;
        const char* text;
    };
    for (const auto& c : { Case { -99.0f, "-inf" }, Case { -100.0f, "-inf" }, Case { NAN, "-inf" }, Case { -98.5f, "-98.5" }, Case { -0.04f, "-0.0" } })
        EXPECT_EQ (MeterPaint::loudnessText (c.value), c.text) << c.value;
    EXPECT_EQ (MeterPaint::correlationText (0.0f), "+0.0");
    EXPECT_EQ (MeterPaint::correlationText (-0.46f), "-0.5");
    EXPECT_EQ (MeterPaint::correlationText (NAN), "+0.0");
    EXPECT_EQ (MeterPaint::rangeText (-3.0f), "0.0");
}

TEST (MeterPaint, vuNeedleFollowsTheReferenceLevel)
{
    auto suite = preparedSuite();
    ASSERT_FLOAT_EQ (suite->getParam (0), -18.0f) << "VU Reference";
    // -18 dBFS RMS: a sine of peak -18 dB + 3.01 dB.
    const float amplitude = std::pow (10.0f, -18.0f / 20.0f) * std::sqrt (2.0f);
    const auto tone = testkit::sine (1000.0, rate, (int) rate, amplitude);
    run (*suite, tone, tone);
    for (int c = 0; c < 2; ++c)
    {
        const float vu = suite->rmsDb[(size_t) c].load() - suite->getParam (0);
        EXPECT_NEAR (vu, 0.0f, 0.1f);
        EXPECT_NEAR (MeterPaint::vuNeedleAngle (vu), 0.336f, 0.005f);
    }
    EXPECT_NEAR (MeterPaint::vuNeedleAngle (3.0f), 0.8f, 1.0e-5f);
    EXPECT_NEAR (MeterPaint::vuNeedleAngle (5.0f), 0.8f, 1.0e-5f);
    EXPECT_FLOAT_EQ (MeterPaint::vuNeedleAngle (-25.0f), MeterPaint::vuNeedleAngle (-20.0f));
    EXPECT_FLOAT_EQ (MeterPaint::vuNeedleAngle (NAN), MeterPaint::vuNeedleAngle (-20.0f));
}

TEST (MeterPaint, peakHoldOnReaderOneFallsAfterItsHold)
{
    auto suite = preparedSuite();
    const float amplitude = std::pow (10.0f, -6.0f / 20.0f);
    MeterPaint::PeakHold hold, editorHold;
    run (*suite, testkit::sine (1000.0, rate, (int) rate, amplitude), testkit::sine (1000.0, rate, (int) rate, amplitude), [&]
         { MeterPaint::updatePeakHold (hold, *suite, 1); });
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (hold.bar[(size_t) c], -6.0f, 0.05f);
        EXPECT_NEAR (hold.held[(size_t) c], -6.0f, 0.05f);
        EXPECT_NEAR (hold.max[(size_t) c], -6.0f, 0.05f);
    }
    // Reader 0 was never read: it still holds the whole second's peak.
    MeterPaint::updatePeakHold (editorHold, *suite, 0);
    EXPECT_NEAR (editorHold.bar[0], -6.0f, 0.05f);

    const float held = hold.held[0];
    float bar = hold.bar[0];
    const std::vector<float> silence ((size_t) block, 0.0f);
    for (int tick = 1; tick <= 60; ++tick)
    {
        run (*suite, silence, silence, [&]
             { MeterPaint::updatePeakHold (hold, *suite, 1); });
        EXPECT_NEAR (hold.bar[0], std::max (bar - MeterPaint::fallPerTick, -100.0f), 1.0e-4f) << tick;
        bar = hold.bar[0];
        if (tick < 44)
            EXPECT_FLOAT_EQ (hold.held[0], held) << tick;
        else
            EXPECT_LT (hold.held[0], held) << tick;
        EXPECT_GE (hold.held[0], hold.bar[0]) << tick;
    }
    EXPECT_NEAR (hold.max[0], -6.0f, 0.05f) << "the maximum stays";
}

TEST (MeterPaint, spectrumSettlesOnFullScaleSines)
{
    for (const double f : { 30.0, 100.0, 1000.0, 10000.0, 20000.0 })
    {
        auto suite = preparedSuite();
        MeterSuiteSpectrum spectrum;
        const auto tone = testkit::sine (f, rate, (int) (rate / 2), 1.0f);
        run (*suite, tone, tone, [&]
             { spectrum.update (*suite, false); });
        const int band = juce::jlimit (0, 95, (int) std::floor (96.0 * std::log (f / 30.0) / std::log (20000.0 / 30.0)));
        float best = -200.0f;
        for (int b = std::max (0, band - 1); b <= std::min (95, band + 1); ++b)
            best = std::max (best, spectrum.levels()[(size_t) b]);
        EXPECT_NEAR (best, 0.0f, 1.5f) << f << " Hz";
    }

    auto silentSuite = preparedSuite();
    MeterSuiteSpectrum silent;
    const std::vector<float> silence ((size_t) rate / 4, 0.0f);
    run (*silentSuite, silence, silence, [&]
         { silent.update (*silentSuite, false); });
    for (const float v : silent.levels())
        EXPECT_FLOAT_EQ (v, -100.0f);
}

TEST (MeterPaint, spectrumSettledOnSilenceSkipsItUntilASoundOrAnotherSpeed)
{
    // Settled bands skip silence; a sound, or a speed whose fall would still move them, is
    // analysed on the very next update and gives the levels a full analysis gives.
    const auto tone = testkit::sine (1000.0, rate, 8160, 1.0f);
    const std::vector<float> silence (800, 0.0f);
    auto burst = silence;
    std::copy (tone.begin(), tone.begin() + 480, burst.begin());
    auto suite = preparedSuite();
    MeterSuiteSpectrum spectrum, full;
    run (*suite, tone, tone);
    for (int i = 0; i < 400; ++i)
    {
        run (*suite, silence, silence);
        spectrum.update (*suite, false);
    }
    const int settled = spectrum.analyses;
    for (int i = 0; i < 10; ++i)
    {
        run (*suite, silence, silence);
        spectrum.update (*suite, false);
    }
    EXPECT_EQ (spectrum.analyses, settled) << "settled silence is analysed again";
    const auto before = spectrum.levels();
    spectrum.update (*suite, true);
    EXPECT_EQ (spectrum.analyses, settled + 1) << "a change of speed";
    EXPECT_EQ (spectrum.levels(), before);

    run (*suite, burst, burst);
    spectrum.update (*suite, false);
    EXPECT_EQ (spectrum.analyses, settled + 2) << "a block of tone after settled silence";
    // Fresh bands (at -100) analysing the same samples read the same.
    full.update (*suite, false);
    const int band = (int) std::floor (96.0 * std::log (1000.0 / 30.0) / std::log (20000.0 / 30.0));
    EXPECT_GT (full.levels()[(size_t) band], -70.0f);
    for (size_t b = 0; b < MeterSuiteSpectrum::numBands; ++b)
    {
        EXPECT_NEAR (spectrum.levels()[b], full.levels()[b], 1.0e-3f) << b;
    }
}

TEST (MeterPaint, lowBandsAtHighRatesAreNeverEmpty)
{
    // At 192 kHz the lowest bands lie under bin 1; they must still read a bin.
    for (const double fs : { 44100.0, 48000.0, 176400.0, 192000.0 })
        for (int band = 0; band < MeterSuiteSpectrum::numBands; ++band)
        {
            const auto [lo, hi] = MeterSuiteSpectrum::bandBins (band, fs);
            EXPECT_GE (lo, 1);
            EXPECT_GT (hi, lo) << fs << " band " << band;
            EXPECT_LE (hi, 2048);
        }

    auto suite = preparedSuite (192000.0);
    MeterSuiteSpectrum spectrum;
    const auto tone = testkit::sine (35.0, 192000.0, 192000, 1.0f);
    run (*suite, tone, tone, [&]
         { spectrum.update (*suite, false); });
    const int band = (int) std::floor (96.0 * std::log (35.0 / 30.0) / std::log (20000.0 / 30.0));
    EXPECT_GT (spectrum.levels()[(size_t) band], -10.0f);
}

TEST (MeterPaint, spectrumRisesByPointSixAndFallsByPointFourFiveOrPointOneTwo)
{
    const int band = (int) std::floor (96.0 * std::log (1000.0 / 30.0) / std::log (20000.0 / 30.0));
    const auto tone = testkit::sine (1000.0, rate, 8160, 1.0f);
    const std::vector<float> silence (8160, 0.0f);
    for (const bool slow : { false, true })
    {
        auto suite = preparedSuite();
        MeterSuiteSpectrum spectrum;
        run (*suite, tone, tone);
        const float first = spectrum.update (*suite, slow)[(size_t) band];
        EXPECT_NEAR (first, -100.0f + 0.6f * 100.0f, 1.0f) << "one rise from -100 towards about 0 dB";
        for (int i = 0; i < 20; ++i)
            spectrum.update (*suite, slow);
        const float settled = spectrum.levels()[(size_t) band];
        run (*suite, silence, silence);
        const float fallen = spectrum.update (*suite, slow)[(size_t) band];
        EXPECT_NEAR (fallen, settled + (-100.0f - settled) * (slow ? 0.12f : 0.45f), 0.01f) << slow;
    }
}

TEST (MeterPaint, textColours)
{
    EXPECT_EQ (MeterPaint::truePeakColour (-0.1f), juce::Colour (textBright));
    EXPECT_EQ (MeterPaint::truePeakColour (-0.09f), juce::Colour (meterRed));
    EXPECT_EQ (MeterPaint::correlationColour (0.0f), juce::Colour (meterGreen));
    EXPECT_EQ (MeterPaint::correlationColour (-0.01f), juce::Colour (meterRed));
}

TEST (MeterPaint, loudnessFormsShowTheRangeOnlyWhenThereIsOne)
{
    using Captions = juce::StringArray;
    EXPECT_EQ (MeterPaint::loudnessCaptions (false, 60.0f, 4.0f), (Captions { "SHORT-TERM", "INTEGRATED", "TRUE PEAK", "LRA ", "PSR ", "CORR " }));
    EXPECT_EQ (MeterPaint::loudnessCaptions (false, 30.0f, 4.0f), (Captions { "LUFS S", "LUFS I", "LRA (LU)", "TRUE PEAK", "PSR", "CORR" }));
    for (const float height : { 30.0f, 60.0f })
    {
        EXPECT_EQ (MeterPaint::loudnessCaptions (false, height, -1.0f), (Captions { "LUFS S", "LUFS I", "TRUE PEAK", "CORR" })) << height;
        EXPECT_EQ (MeterPaint::loudnessCaptions (true, height, 4.0f), (Captions { "LUFS S", "TRUE PEAK", "CORR" })) << height;
        EXPECT_EQ (MeterPaint::loudnessCaptions (false, height, NAN).size(), 4) << "no range";
    }
}

namespace
{
/** Runs of pixels along a row whose blue channel is above the threshold. */
int brightRuns (const juce::Image& image, int y, int threshold)
{
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        const bool lit = image.getPixelAt (x, y).getBlue() > threshold;
        runs += lit && ! inside ? 1 : 0;
        inside = lit;
    }
    return runs;
}
} // namespace

TEST (MeterPaint, ledSpectrumOnATwentyPixelInnerWidthDrawsFourColumns)
{
    std::array<float, 96> bands;
    bands.fill (0.0f);
    for (const bool compact : { false, true })
    {
        EXPECT_EQ (MeterPaint::ledColumns (20.0f, compact), 4);
        juce::Image image (juce::Image::RGB, 26, 60, true);
        juce::Graphics g (image);
        MeterPaint::drawSpectrum (g, bands.data(), 96, compact, 1, { 0, 0, 26, 60 });
        EXPECT_EQ (brightRuns (image, 40, 150), 4) << compact;
    }

    // Silence draws no columns; readings that are not numbers neither.
    bands.fill (-100.0f);
    bands[10] = NAN;
    juce::Image image (juce::Image::RGB, 26, 60, true);
    juce::Graphics g (image);
    MeterPaint::drawSpectrum (g, bands.data(), 96, false, 1, { 0, 0, 26, 60 });
    EXPECT_EQ (brightRuns (image, 40, 150), 0);
}

TEST (MeterPaint, aSpectrumLabelOnLitLedColumnsReadsOnWhatLiesAroundItsLetters)
{
    // The LED blue is as bright as mid grey: white stood at 4.2:1 on it and black would vanish in
    // the gaps between the columns. Around the "1k" of a 200 x 110 panel with every column lit
    // (box x 100..115, y 97..105), the ground the letters are read on is the middle of what
    // lies in the box, which the glyphs hold the lesser part of.
    std::array<float, 96> bands;
    bands.fill (0.0f);
    juce::Image image (juce::Image::RGB, 200, 110, true);
    {
        juce::Graphics g (image);
        MeterPaint::drawSpectrum (g, bands.data(), 96, false, 1, { 0, 0, 200, 110 });
    }
    std::vector<juce::Colour> pixels;
    for (int y = 97; y < 106; ++y)
        for (int x = 100; x < 116; ++x)
            pixels.push_back (image.getPixelAt (x, y));
    std::sort (pixels.begin(), pixels.end(), [] (juce::Colour a, juce::Colour b)
               { return a.getPerceivedBrightness() < b.getPerceivedBrightness(); });
    const auto ground = pixels[pixels.size() / 2], ink = pixels.back();
    EXPECT_GE (colourContrast (ink, ground), bodyTextContrast) << ink.toString() << " on " << ground.toString();
}

TEST (MeterPaint, nanReadingsDrawEmptyBars)
{
    juce::Image image (juce::Image::RGB, 100, 10, true);
    juce::Graphics g (image);
    MeterPaint::drawGradientBar (g, { 0, 0, 100, 10 }, NAN, NAN);
    const auto probe = image.getPixelAt (50, 5);
    EXPECT_LT (probe.getGreen(), 80) << "no green fill";
    MeterPaint::drawGradientBar (g, { 0, 0, 100, 10 }, -6.0f, -100.0f);
    EXPECT_GT (image.getPixelAt (20, 5).getGreen(), 120) << "a real level fills";
}

TEST (MeterPaint, tinyStereoFieldDrawsNoDots)
{
    // On a 40 x 30 field the radius is negative: without a guard the dots (and the grid) are
    // drawn mirrored, up and to the left of the centre, inside the view.
    std::array<float, 512> left, right;
    left.fill (-0.2f);
    right.fill (0.5f);
    const auto draw = [&] (int count)
    {
        juce::Image image (juce::Image::RGB, 40, 30, true);
        juce::Graphics g (image);
        MeterPaint::drawStereoField (g, left.data(), right.data(), count, false, { 0, 0, 40, 30 }, 0.3f);
        return image;
    };
    const auto empty = draw (0), full = draw (512);
    // Between the mid bar (x 5..11) and the side bar (x 29..35) only dots could differ.
    for (int y = 0; y < 30; ++y)
        for (int x = 13; x < 28; ++x)
            EXPECT_EQ (empty.getPixelAt (x, y), full.getPixelAt (x, y)) << x << "," << y;
}

TEST (MeterPaint, theMidAndSideLabelsStandBesideTheirBarsOnThePanel)
{
    // The bars are 6 px wide and their letters wider: drawn on a filled bar, a label lay half on
    // the fill and half on the dark track, at 1.3-2.7:1 on the finished picture. On a 300 x 130
    // field the bars run x 5..11 and 289..295, their feet at y 107, the labels' rows 96..106.
    std::array<float, 512> left, right;
    left.fill (0.6f);
    right.fill (-0.2f);
    juce::Image image (juce::Image::RGB, 300, 130, true);
    {
        juce::Graphics g (image);
        MeterPaint::drawStereoField (g, left.data(), right.data(), 512, false, { 0, 0, 300, 130 }, 0.0f);
    }
    for (const auto& [barLeft, labelArea] : { std::pair { 5, juce::Rectangle<int> (12, 96, 14, 11) }, std::pair { 289, juce::Rectangle<int> (274, 96, 14, 11) } })
    {
        // The fill under the label's rows is whole: no glyph cuts into it.
        const auto fill = image.getPixelAt (barLeft + 3, 90);
        for (int y = 97; y < 106; ++y)
            for (int x = barLeft + 1; x < barLeft + 5; ++x)
                EXPECT_LT (colourContrast (image.getPixelAt (x, y), fill), 1.1) << x << "," << y;
        // And the letter beside it reads on the panel.
        EXPECT_GE (testkit::strongestContrast (image, labelArea, image.getPixelAt (labelArea.getCentreX(), 92)), bodyTextContrast) << barLeft;
    }
}

TEST (MeterPaint, stereoFieldPointsAddUpInBrightness)
{
    // A 200 x 120 field: its centre is at (100, 86.5), where every point of a silent input lies.
    std::array<float, 512> zeros {}, left {}, right {};
    const auto draw = [&] (const float* l, const float* r, int count)
    {
        juce::Image image (juce::Image::RGB, 200, 120, true);
        juce::Graphics g (image);
        MeterPaint::drawStereoField (g, l, r, count, false, { 0, 0, 200, 120 }, 0.0f);
        return image;
    };
    const auto none = draw (zeros.data(), zeros.data(), 0), one = draw (zeros.data(), zeros.data(), 1), all = draw (zeros.data(), zeros.data(), 512);
    for (const int x : { 99, 100 })
    {
        const auto n = none.getPixelAt (x, 86), o = one.getPixelAt (x, 86), a = all.getPixelAt (x, 86);
        EXPECT_GT (o.getGreen(), n.getGreen() + 40) << "one point shows";
        EXPECT_GT (a.getGreen(), o.getGreen() + 40) << "512 on one spot are brighter than one";
        EXPECT_GE (a.getGreen(), 250) << "and saturate to the field's green";
        EXPECT_NEAR (a.getRed(), 0x6d, 12);
    }
    // The glow reaches about 2.3 px from a point, the core less than 1.
    EXPECT_GT (all.getPixelAt (102, 86).getGreen(), none.getPixelAt (102, 86).getGreen() + 20) << "the glow";
    EXPECT_EQ (all.getPixelAt (104, 80), none.getPixelAt (104, 80)) << "nothing further out";

    // One point off the centre, the others silent: the loudest sample sets the scale (the arc's
    // radius 71 over 1.42 x 0.5), so (0.1, 0.5) lands at mid 0.42, side 0.28: (128.3, 44.1).
    left[0] = 0.1f;
    right[0] = 0.5f;
    const auto moved = draw (left.data(), right.data(), 512);
    EXPECT_GT (moved.getPixelAt (128, 44).getGreen(), none.getPixelAt (128, 44).getGreen() + 40);
    EXPECT_GE (moved.getPixelAt (99, 86).getGreen(), 250) << "the 511 silent points still saturate the centre";
}

TEST (MeterPaint, aKeptPanelPictureDrawsTheSamePixelsAsAFreshBackground)
{
    // On fractional bounds, and again after the bounds moved (the picture must be made anew).
    std::array<float, 96> bands;
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i] = -80.0f + (float) (i % 13) * 5.0f;
    MeterPaint::PanelPicture picture;
    for (const auto bounds : { juce::Rectangle<float> (3.4f, 2.6f, 150.3f, 90.7f), juce::Rectangle<float> (3.4f, 2.6f, 150.3f, 90.7f), juce::Rectangle<float> (10.0f, 7.5f, 120.0f, 60.0f) })
    {
        juce::Image fresh (juce::Image::ARGB, 170, 110, true), kept (juce::Image::ARGB, 170, 110, true);
        {
            juce::Graphics g (fresh);
            MeterPaint::drawSpectrum (g, bands.data(), (int) bands.size(), true, 0, bounds);
        }
        {
            juce::Graphics g (kept);
            MeterPaint::drawSpectrum (g, bands.data(), (int) bands.size(), true, 0, bounds, &picture);
        }
        int worst = 0;
        for (int y = 0; y < 110; ++y)
            for (int x = 0; x < 170; ++x)
            {
                const auto a = fresh.getPixelAt (x, y), b = kept.getPixelAt (x, y);
                const int d = std::max ({ std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
                worst = std::max (worst, d);
            }
        EXPECT_LE (worst, 2) << bounds.toString();
    }
}

TEST (MeterPaint, aKeptFieldPictureHoldsTheGridOfItsBoundsAndForm)
{
    // The field keeps its grid and tracks in the picture: after a move, a resize or a change of
    // form the picture must be made anew, or the old arc and tracks would show.
    std::array<float, 512> left, right;
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.3f * std::sin (0.13f * (float) i);
        right[i] = 0.25f * std::sin (0.071f * (float) i);
    }
    struct Case
    {
        juce::Rectangle<float> bounds;
        bool compact;
    };
    const Case cases[] = { { { 3.4f, 2.6f, 150.3f, 90.7f }, true }, { { 3.4f, 2.6f, 150.3f, 90.7f }, true }, { { 3.4f, 2.6f, 150.3f, 90.7f }, false }, { { 10.0f, 7.5f, 120.0f, 60.0f }, false }, { { 0.0f, 0.0f, 200.0f, 120.0f }, true } };
    MeterPaint::PanelPicture picture;
    for (const auto& [bounds, compact] : cases)
    {
        juce::Image fresh (juce::Image::ARGB, 210, 130, true), kept (juce::Image::ARGB, 210, 130, true);
        {
            juce::Graphics g (fresh);
            MeterPaint::drawStereoField (g, left.data(), right.data(), 512, compact, bounds, 0.4f);
        }
        {
            juce::Graphics g (kept);
            MeterPaint::drawStereoField (g, left.data(), right.data(), 512, compact, bounds, 0.4f, &picture);
        }
        int worst = 0;
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 210; ++x)
            {
                const auto a = fresh.getPixelAt (x, y), b = kept.getPixelAt (x, y);
                const int d = std::max ({ std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
                worst = std::max (worst, d);
            }
        EXPECT_LE (worst, 2) << bounds.toString() << (compact ? " compact" : " full");
    }
}

TEST (VuScaleNumbers, aSmallDialShowsOnlyNumbersThatStandApartAndALargeOneShowsThemAll)
{
    // The side panel's dials (about 130 x 30) piled "-20 -10 -5 0 +3" on one another.
    const auto font = ZantuLook::font (7.5f, "Regular");
    const auto small = MeterPaint::vuScaleNumbers (28.5f, font);
    ASSERT_FALSE (small.empty());
    EXPECT_NE (std::find (small.begin(), small.end(), 0), small.end()) << "0 stays";
    EXPECT_LT (small.size(), 5u) << "fewer numbers than the full scale";
    for (size_t i = 0; i < small.size(); ++i)
        for (size_t j = i + 1; j < small.size(); ++j)
            EXPECT_FALSE (MeterPaint::vuNumberBox (small[i], {}, 28.5f, font).expanded (MeterPaint::vuNumberGap).intersects (MeterPaint::vuNumberBox (small[j], {}, 28.5f, font)))
                << small[i] << " and " << small[j];
    EXPECT_EQ (MeterPaint::vuScaleNumbers (80.0f, ZantuLook::font (8.5f, "Regular")), (std::vector<int> { -20, -10, -5, 0, 3 }));
    EXPECT_EQ (MeterPaint::vuScaleNumbers (120.0f, ZantuLook::font (8.5f, "Regular")), (std::vector<int> { -20, -10, -7, -5, -3, 0, 3 }));
}

// A small dial's numbers stand clear of the ends of their ticks and of the needle, which ends
// just past them: the side panel's dials once set their 5 px figures on the ticks, and the
// needle at +3 ran through the "+".
TEST (VuScaleNumbers, aSmallDialsNumbersStandClearOfItsTicksAndItsNeedle)
{
    const auto font = ZantuLook::font (7.5f, "Regular");
    for (const float radius : { 26.6f, 28.5f, 40.0f })
        for (const int mark : MeterPaint::vuScaleNumbers (radius, font))
        {
            const auto box = MeterPaint::vuNumberBox (mark, {}, radius, font);
            // The nearest point of the box to the pivot.
            const juce::Point<float> nearest (juce::jlimit (box.getX(), box.getRight(), 0.0f), juce::jlimit (box.getY(), box.getBottom(), 0.0f));
            const auto distance = nearest.getDistanceFromOrigin();
            EXPECT_GE (distance, MeterPaint::vuTickEnd * radius + MeterPaint::vuNumberGap - 0.01f) << mark << " on a dial of " << radius;
            EXPECT_GT (distance, 0.95f * radius + 0.65f) << mark << " under the needle on a dial of " << radius;
        }
}

TEST (VuScaleNumbers, aSmallDialDrawsNoInkWhereADroppedNumberStood)
{
    // Painted at the panel's size, the box of a number that does not fit holds no text ink
    // beyond the kept numbers' boxes and the scale's marks.
    juce::Image image (juce::Image::ARGB, 130, 30, true);
    {
        juce::Graphics g (image);
        MeterPaint::drawLevel (g, "L", true, { 0.0f, 0.0f, 130.0f, 30.0f }, -40.0f);
    }
    const float radius = std::max (std::min ((0.5f * 130.0f - 13.0f) / 0.73887676f, 0.95f * 30.0f), 8.0f);
    const auto font = ZantuLook::font (juce::jlimit (7.5f, 8.5f, 0.09f * 30.0f), "Regular");
    const juce::Point<float> pivot (65.0f, 0.2f * 30.0f + MeterPaint::vuNumberDistance (0, radius, font));
    const auto shown = MeterPaint::vuScaleNumbers (radius, font);
    std::vector<juce::Rectangle<float>> kept;
    for (int mark : shown)
        kept.push_back (MeterPaint::vuNumberBox (mark, pivot, radius, font).expanded (1.0f));
    int dark = 0, checked = 0;
    for (int mark : { -10, -5 })
    {
        if (std::find (shown.begin(), shown.end(), mark) != shown.end())
            continue;
        const auto box = MeterPaint::vuNumberBox (mark, pivot, radius, font).getSmallestIntegerContainer();
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                if (std::any_of (kept.begin(), kept.end(), [&] (auto k)
                                 { return k.contains ((float) x + 0.5f, (float) y + 0.5f); }))
                    continue;
                const auto d = pivot.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f });
                if (std::abs (d - radius) < 1.2f || d < 0.93f * radius + 1.0f)
                    continue; // the scale's arc and its ticks
                ++checked;
                // The face is cream and the text ink near black.
                dark += image.getPixelAt (x, y).getPerceivedBrightness() < 0.7f ? 1 : 0;
            }
    }
    ASSERT_GT (checked, 0) << "a number was dropped";
    EXPECT_EQ (dark, 0) << "no number's ink where a dropped one stood";
}
