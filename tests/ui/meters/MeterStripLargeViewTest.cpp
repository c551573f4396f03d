// The Meter Strip's Large view and Large mode: the 320-band analysis of a
// suite fed by process (levels, ballistics, bins, spectrogram rows), the
// view's layout, split and labels, the Large button and the window's size,
// and the rows of cards beside the meters and the view.

#include "ui/meters/MeterStripLargeView.h"

#include "effects/metering/MeteringEffects.h"
#include "tests/support/MessagePump.h"
#include "tests/support/Signals.h"
#include "tests/ui/meters/PanelMixer.h"
#include "tests/ui/meters/SuiteFeed.h"
#include "ui/meters/MeterStripPanels.h"
#include "ui/meters/MeterStripWindow.h"
#include "ui/meters/MeterSuiteBands.h"
#include "ui/meters/MeterSuiteMenus.h"

#include <cmath>

using MeterStripUi::Content;
using MeterStripUi::LargeView;
using namespace meterstest;

namespace
{
// The angle is worked out in double and cast to float after the sine, so the phase stays exact at
// the end of a long signal. The phase starts at zero on each call, so two blocks fed in a row do
// not join smoothly.
std::vector<float> sineAt (double hz, int n, float amplitude = 1.0f)
{
    std::vector<float> s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
    return s;
}

/** Feeds the same signal on both channels, enough to refill the view's whole ring. */
void feed (MeterSuiteEffect& suite, const std::vector<float>& mono) { run (suite, mono, mono); }

// Returns the first band whose half-open range holds the bin. Low bands can share a bin: at 48 kHz
// bands 0 and 1 both start at bin 3, so bin 3 gives band 0. Bin 0 belongs to no band and gives -1,
// which a caller must rule out before using the result as an index.
int bandOfBin (int bin, double sampleRate)
{
    for (int i = 0; i < LargeView::numBands; ++i)
        if (const auto [lo, hi] = LargeView::bandBins (i, sampleRate); bin >= lo && bin < hi)
            return i;
    return -1;
}

// The suite is declared before the view, so the view, whose source lambda reads the suite through
// this fixture, is destroyed first. Keep that order.
struct Analysis : ::testing::Test
{
    std::unique_ptr<MeterSuiteEffect> suite = preparedSuite();
    LargeView view { [this]
                     { return suite.get(); } };

    // Calls analyse directly instead of waiting for a timer. No audio is fed in between, so
    // repeated ticks read the same samples and the levels converge on one spectrum.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            view.analyse (*suite);
    }

    /** Feeds n ticks of silence, one tick each; how many of them asked for a paint. */
    int silentTicksThatRepainted (int n)
    {
        // 1600 samples at 48 kHz are a thirtieth of a second, the audio that arrives between two
        // ticks at 30 ticks a second.
        const std::vector<float> quiet (1600, 0.0f);
        int repainted = 0;
        for (int t = 0; t < n; ++t)
        {
            feed (*suite, quiet);
            ticks (1);
            // The repaint area has to be read after each tick, since it describes the latest one;
            // an empty area means that tick asked for no paint.
            repainted += view.lastRepaintArea.isEmpty() ? 0 : 1;
        }
        return repainted;
    }
};

/** Bin 171 at 48 kHz in 8192 points. */
constexpr int toneBin = 171;
// 171 * 48000 / 8192 is about 1001.95 Hz. The sine then makes exactly 171 turns in one transform,
// so its level is read at the bin's centre and not between two bins.
const double toneHz = toneBin * rate / LargeView::size;
// Twice the transform length, 16384 samples, so nothing fed earlier is left in the samples the
// next transform reads.
const int ringFill = 2 * LargeView::size;

using LargeMode = PanelMixer;
} // namespace

//==================================================================================================
TEST_F (Analysis, aFullScaleSineOnABinCentreReadsZeroDbAndSilenceSettlesAtMinus100)
{
    // Checked with an ASSERT because -1 cast to size_t would index far outside the levels.
    const int band = bandOfBin (toneBin, rate);
    ASSERT_GE (band, 0);
    feed (*suite, sineAt (toneHz, ringFill));
    // Each rising tick leaves 40 % of the distance, so after 60 ticks the remainder of the 100 dB
    // climb is far below the tolerance.
    ticks (60);
    EXPECT_NEAR (view.smoothed[(size_t) band], 0.0f, 0.5f);
    // On the logarithmic scale forty bands up is a factor of 1000^(40/320), about 2.4 times the
    // tone's frequency. A level that high there would mean the tone leaks across the spectrum.
    EXPECT_LT (view.smoothed[(size_t) band + 40], -40.0f) << "far from the tone";

    feed (*suite, testkit::constant (ringFill, 0.0f));
    // Falling ticks leave 75 % of the distance: 100 dB * 0.75^80 is about 1e-8 dB, well inside the
    // 0.01 dB allowed below. About 32 ticks would be the least that could pass.
    ticks (80);
    for (float level : view.smoothed)
        ASSERT_NEAR (level, -100.0f, 0.01f);
}

TEST_F (Analysis, levelsRiseSixtyPercentAndFallTwentyFivePercentATickUnderAFallingPeakLine)
{
    const auto band = (size_t) bandOfBin (toneBin, rate);
    feed (*suite, sineAt (toneHz, ringFill));
    ticks (1);
    // The level starts at the floor of -100 dB and the tone's target is 0 dB, so one tick at 60 %
    // lands on -40 dB.
    EXPECT_NEAR (view.smoothed[band], -100.0f + 0.6f * 100.0f, 0.3f);
    // The fall is measured from a settled level, so the rise has to be over before the two
    // starting values are read.
    ticks (80);
    const float settled = view.smoothed[band];
    const float peak = view.peakHold[band];

    feed (*suite, testkit::constant (ringFill, 0.0f));
    for (int t = 1; t <= 20; ++t)
    {
        ticks (1);
        if (t == 1)
        {
            // From a settled level near 0 dB the first silent tick gives about -25 dB. The formula
            // holds for the first tick alone, because later ticks take a quarter of a distance
            // that has already shrunk.
            EXPECT_NEAR (view.smoothed[band], settled + 0.25f * (-100.0f - settled), 0.01f);
        }
        // The peak line falls in a straight line, unlike the level: after 20 ticks it is 4 dB
        // lower while the level is already near -99.7 dB.
        EXPECT_NEAR (view.peakHold[band], peak - 0.2f * (float) t, 1.0e-3f) << "6 dB a second at 30 ticks";
        // The peak line may touch the level but never lies under it, in any band, including those
        // that stayed at the floor all along.
        for (size_t i = 0; i < view.smoothed.size(); ++i)
            ASSERT_GE (view.peakHold[i], view.smoothed[i]);
    }
}

TEST (LargeViewBins, noBandIsEverEmptyAndTheLowestShareABin)
{
    // The list ends with zero, a negative rate and NaN: the bins must stay valid even when the
    // sample rate makes no sense, because they are used as indices into the spectrum.
    for (double fs : { 48000.0, 44100.0, 96000.0, 8000.0, 1000.0, 0.0, -5.0, std::nan ("") })
        for (int i = 0; i < LargeView::numBands; ++i)
        {
            // The range is half-open. Starting at 1 leaves out the DC bin, and the end may reach
            // 4097, one past the Nyquist bin 4096. An empty range would leave a band with nothing
            // to read.
            const auto [lo, hi] = LargeView::bandBins (i, fs);
            ASSERT_GE (lo, 1) << fs << " band " << i;
            ASSERT_GT (hi, lo) << fs << " band " << i;
            ASSERT_LE (hi, LargeView::size / 2 + 1) << fs << " band " << i;
        }
    // 20 Hz * 8192 / 48000 is 3.4, and the start of band 1, about 20.4 Hz, gives 3.5. Both round
    // down to bin 3, so the two bands start alike.
    EXPECT_EQ (LargeView::bandBins (0, 48000.0).first, 3);
    EXPECT_EQ (LargeView::bandBins (1, 48000.0).first, 3) << "the left end of the curve is stepped";
    EXPECT_EQ (LargeView::bandBins (5, 1000.0), LargeView::bandBins (5, 8000.0)) << "rates below 8 kHz read as 8 kHz";
}

TEST_F (Analysis, eachTickWritesTheColourOfTheBandsIntoTheTopRowAndScrollsTheRest)
{
    // Half amplitude is about -6 dB, so the first tick brings the tone's band to roughly -44 dB, a
    // level that has a colour other than black.
    feed (*suite, sineAt (toneHz, ringFill, 0.5f));
    ticks (1);
    // The image has one column per band and row 0 is the newest. Every seventh column is compared
    // with the colour of the level that the same tick left in smoothed.
    for (int j = 0; j < LargeView::numBands; j += 7)
        ASSERT_EQ (view.spectrogram.getPixelAt (j, 0).getARGB(), LargeView::spectrogramColour (view.smoothed[(size_t) j]).getARGB()) << j;
    const auto first = view.spectrogram.getPixelAt (toneBin, 0);
    ticks (1);
    // What was row 0 must arrive in row 1 unchanged: the history is moved down, not coloured again
    // from the current levels.
    EXPECT_EQ (view.spectrogram.getPixelAt (toneBin, 1), first);
    // Two ticks have written two rows, so the oldest row still has its starting colour.
    EXPECT_EQ (view.spectrogram.getPixelAt (10, LargeView::historyRows - 1).getARGB(), 0xff000000u) << "still black history";

    // -120 lies below the -100 dB floor and still gives opaque black, so a level out of range
    // needs no clamping by the caller.
    EXPECT_EQ (LargeView::spectrogramColour (-120.0f).getARGB(), 0xff000000u);
    EXPECT_EQ (LargeView::spectrogramColour (-51.0f).getARGB(), 0xff1d8a9au);
    EXPECT_EQ (LargeView::spectrogramColour (0.0f).getARGB(), 0xffe0503au);
}

TEST_F (Analysis, anUnpreparedSuiteOrNoSourceLeavesEverythingAsItWas)
{
    // Created but not prepared, unlike the suite of the fixture. The analysis must leave before it
    // touches a level or the image.
    auto raw = createMeterSuite();
    view.analyse (*raw);
    EXPECT_EQ (view.smoothed[100], -100.0f);
    EXPECT_EQ (view.spectrogram.getPixelAt (5, 0).getARGB(), 0xff000000u);
    // The source is an empty function here. updateAnalysis goes through the source, where analyse
    // is handed its suite, so this is the path that has to cope with having none.
    LargeView none { nullptr };
    none.updateAnalysis();
    EXPECT_EQ (none.smoothed[0], -100.0f);
}

TEST (LargeViewAgreement, theLargeBandAndTheCompactBandOfAOneKilohertzSineAgree)
{
    auto suite = preparedSuite();
    LargeView view ([&]
                    { return suite.get(); });
    MeterSuiteSpectrum compact;
    // 1000 Hz lies between bins 170 and 171 (170.67), so this also covers a tone that does not sit
    // on a bin's centre.
    feed (*suite, sineAt (1000.0, ringFill));
    // Both analyses tick in step on the same samples, long enough for their different scales and
    // ballistics to stop mattering.
    for (int t = 0; t < 60; ++t)
    {
        view.analyse (*suite);
        compact.update (*suite, false);
    }
    // The large view spreads 320 bands over 20 Hz to 20 kHz, a ratio of 1000: 320 * ln 50 / ln
    // 1000 is 181.2, hence band 181.
    const int largeBand = (int) std::floor (LargeView::numBands * std::log (1000.0 / 20.0) / std::log (1000.0));
    // The compact spectrum starts at 30 Hz instead, so the same tone needs its own formula; it
    // lies about 54 % of the way along.
    const int compactBand = (int) std::floor (MeterSuiteSpectrum::numBands * std::log (1000.0 / 30.0) / std::log (20000.0 / 30.0));
    EXPECT_NEAR (view.smoothed[(size_t) largeBand], compact.levels()[(size_t) compactBand], 1.5f);
    // Two views resting at the floor would agree as well, so the level itself must be close to
    // full scale.
    EXPECT_GT (view.smoothed[(size_t) largeBand], -3.0f);
}

//==================================================================================================
TEST (LargeViewLayout, theHalvesShareTheHeightAndFoldAway)
{
    LargeView v { nullptr };
    // setSize runs the layout at once, so the areas can be read on the next line without a window
    // or a message loop. No suite is needed for it.
    v.setSize (600, 400);
    // Content 8..392 - 4 = 384 tall: key 16, labels 13, R = 355.
    EXPECT_EQ (v.cardArea, juce::Rectangle<float> (6, 4, 588, 392));
    EXPECT_EQ (v.labelRow, juce::Rectangle<float> (14, 379, 572, 13));
    // 355 less 24 leaves 331 px for the two plots. 45 % of that is 148.95, rounded to 149, so the
    // spectrum covers 24..173 and the split grab starts at 173.
    const float plots = 355 - 24;
    EXPECT_EQ (v.spectrumArea, juce::Rectangle<float> (14, 24, 572, std::round (plots * 0.45f)));
    EXPECT_TRUE (v.splitGrab.isVisible());
    EXPECT_EQ (v.splitGrab.getY(), 24 + (int) std::round (plots * 0.45f));
    EXPECT_EQ (v.spectrogramArea.getBottom(), 379.0f);

    std::vector<float> stored;
    v.onSplitChanged = [&] (float s)
    { stored.push_back (s); };
    // Both drags go far past the ends of the plots, so the split stops at its limits of 0.15 and
    // 0.85. The second starts from the 0.15 the first one left.
    for (int d : { -1000, 1000 })
    {
        v.splitGrab.onStart();
        v.splitGrab.onDrag (d);
        v.splitGrab.onEnd();
    }
    v.splitGrab.onReset();
    v.splitGrab.onEnd();
    // One value for each gesture, the reset included: the listener is not flooded while the mouse
    // moves.
    EXPECT_EQ (stored, (std::vector<float> { 0.15f, 0.85f, 0.45f }));

    // The two flags are the folds of the spectrum and of the spectrogram, in that order; the first
    // argument is the key concerned. Here the spectrum stays open and takes the freed height.
    v.setFolds (v.spectrogramKey, false, true);
    EXPECT_FALSE (v.splitGrab.isVisible());
    EXPECT_TRUE (v.spectrogramArea.isEmpty());
    // The folded spectrogram's key moves down until it rests on the label row at 379.
    EXPECT_EQ (v.spectrogramKey.getBottom(), 379);
    EXPECT_EQ (v.spectrogramKey.getTitle(), v.spectrogramKey.caption + ", folded");
    v.setFolds (v.spectrumKey, true, true);
    // The frequency labels belong to the plots, so with both folded the label row goes too.
    EXPECT_TRUE (v.labelRow.isEmpty() && v.spectrumArea.isEmpty() && v.spectrogramArea.isEmpty());
    EXPECT_EQ (v.spectrogramKey.getY(), 24) << "both keys at the top";

    // Too low for two plots: the spectrum and the spectrogram's key only.
    v.setFolds (v.spectrumKey, false, false);
    // At 120 px the label row starts at 99. From 24 to there are 75 px, and after the same
    // deduction of 24 just 51 px would be left for two plots.
    v.setSize (600, 120);
    EXPECT_FALSE (v.splitGrab.isVisible());
    EXPECT_TRUE (v.spectrogramArea.isEmpty());
    EXPECT_FALSE (v.spectrumArea.isEmpty());
}

TEST (LargeViewLayout, labelsKeepTwentySixPixelsApartAndANarrowRowHasNone)
{
    // The result is a list of pairs, the label's index and the x of its centre. The outermost
    // centres are pushed in by 15 px so that the text does not leave the row.
    const auto wide = LargeView::labelPlaces (14.0f, 800.0f);
    ASSERT_EQ (wide.size(), 10u);
    EXPECT_FLOAT_EQ (wide.front().second, 14.0f + 15.0f) << "20 Hz kept inside the row";
    EXPECT_FLOAT_EQ (wide.back().second, 814.0f - 15.0f);

    // In 120 px the centres can lie between 15 and 105. With 26 px between neighbours at most four
    // fit into those 90 px, so some labels have to be dropped.
    const auto narrow = LargeView::labelPlaces (0.0f, 120.0f);
    ASSERT_FALSE (narrow.empty());
    EXPECT_EQ (narrow.front().first, 0) << "20 always first";
    EXPECT_LT (narrow.size(), 10u);
    for (size_t i = 1; i < narrow.size(); ++i)
        EXPECT_GE (narrow[i].second - narrow[i - 1].second, 26.0f);

    // Under 30 px the 15 px margins cross: no label fits.
    for (float w : { 0.0f, 12.0f, 29.0f })
        EXPECT_TRUE (LargeView::labelPlaces (14.0f, w).empty()) << w;
    // At exactly 30 px both margins meet at x = 29. One centre fits there, and a second would be 0
    // px away.
    EXPECT_EQ (LargeView::labelPlaces (14.0f, 30.0f).size(), 1u);
}

//==================================================================================================
TEST_F (LargeMode, theLargeButtonSwitchesBackAndForthAndOnlyAClickIsStored)
{
    // Set before makeContent, because the content reads the stored choice while it is built.
    large = true;
    auto& c = makeContent();
    EXPECT_TRUE (c.hasLargeView());
    EXPECT_TRUE (c.largeButton.getToggleState());
    EXPECT_EQ (largeWrites, 0) << "the start does not write meterStripLarge";

    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i)
    {
        // Calling onClick directly does not flip the button's own toggle state, so the content has
        // to set it. That is why state and view are compared after each click.
        c.largeButton.onClick();
        seen.push_back (c.hasLargeView());
        EXPECT_EQ (c.largeButton.getToggleState(), c.hasLargeView());
    }
    EXPECT_EQ (seen, (std::vector<bool> { false, true, false, true }));
    EXPECT_EQ (largeWrites, 4);
    EXPECT_TRUE (large);
    EXPECT_TRUE (heard ("Large view off") && heard ("Large view on"));
}

TEST_F (LargeMode, theViewsSplitAndFoldsAreStoredAndComeBackWithANewView)
{
    large = true;
    // The text is a list of key=value pairs in which keys may be missing; those not named keep
    // their defaults.
    sizes = "spec=0.6;foldg=1";
    auto& c = makeContent (1000, 600);
    auto* v = c.largeView.get();
    EXPECT_FLOAT_EQ (v->split, 0.6f);
    EXPECT_TRUE (v->spectrogramKey.folded);
    v->setFolds (v->spectrogramKey, false, false);
    EXPECT_TRUE (sizes.contains (";foldg=0;"));
    v->splitGrab.onStart();
    v->splitGrab.onDrag (-5000);
    v->splitGrab.onEnd();
    // A change writes the whole list again in a fixed order with three decimals. large=0.000 means
    // that no height share of its own has been set.
    EXPECT_TRUE (sizes.startsWith ("large=0.000;spec=0.150;")) << sizes;
    v->splitGrab.onReset();
    v->splitGrab.onEnd();
    EXPECT_TRUE (sizes.startsWith ("large=0.000;spec=0.450;")) << sizes;
}

TEST_F (LargeMode, withoutPanelsTheViewTakesAShareOfTheHeightBetweenItsLimits)
{
    large = true;
    // A is the height shared by the meters and the view, expected the view's part of it.
    struct Case
    {
        int A, expected;
    };
    // round (0.45 A) within 140..A - 118, and min (A, 140) when A - 118 is below 140.
    const Case cases[] = { { 100, 100 }, { 200, 140 }, { 250, 140 }, { 400, 180 }, { 1000, 450 } };
    for (const auto& k : cases)
    {
        // 22 px above and 32 px below that area belong to other parts of the content. A = 400
        // therefore needs a content 454 px high, and 0.45 * 400 gives the view 180.
        const int H = k.A + 22 + 32;
        auto& c = makeContent (900, H);
        EXPECT_EQ (c.largeView->getBounds(), juce::Rectangle<int> (0, H - 32 - k.expected, 900, k.expected)) << k.A;
        EXPECT_EQ (c.lowerAvailable, k.A);
        // The grab is 8 px high and sits on top of the view. With A = 100 the view takes all of it
        // and no room is left for the grab.
        if (k.A - k.expected >= 8)
        {
            EXPECT_EQ (c.largeHeightGrab.getBounds(), juce::Rectangle<int> (0, c.largeView->getY() - 8, 900, 8));
        }
        // The meters end where the grab begins, or at the view itself when the grab has no room.
        EXPECT_EQ (c.viewport.getBottom(), c.largeView->getY() - juce::jmin (8, k.A - k.expected));
    }

    auto& c = makeContent (900, 454);
    c.largeHeightGrab.onStart();
    c.largeHeightGrab.onDrag (-1000);
    // The share has its own limit of 0.85, separate from the limits on the height, so a share can
    // be stored that the present height does not let the view reach.
    EXPECT_FLOAT_EQ (c.largeShare, 0.85f);
    c.largeHeightGrab.onDrag (40);
    // The distance counts from onStart, not from the previous onDrag: 180 - 40 = 140 px of 400 is
    // 0.35, whatever the drag to -1000 did before.
    EXPECT_FLOAT_EQ (c.largeShare, (180.0f - 40.0f) / 400.0f);
    EXPECT_EQ (c.largeView->getHeight(), 140);
    c.largeHeightGrab.onReset();
    c.largeHeightGrab.onEnd();
    // The reset stores 0, which stands for the default share, not for a view without height.
    EXPECT_TRUE (sizes.startsWith ("large=0.000;"));
}

TEST_F (LargeMode, vuLevelAndStereoFieldLowAreCardWideAndFrameTheView)
{
    large = true;
    withSuite = true;
    auto monitor = preparedSuite();
    suite = monitor.get();
    panelText = "open,level,field,";
    auto& c = makeContent (1200, 600);
    ASSERT_LE (monitor->getParam (MeterSuiteMenus::meterStyle), 0.5f) << "VU by default";
    // A card's bounds are relative to the panel column, while the view's are relative to the
    // content. Adding the column's position makes the two comparable.
    const auto body = [&] (int kind)
    { return c.panels[(size_t) kind]->getBounds().translated (c.panelColumn.getX(), c.panelColumn.getY()); };
    const auto level = body (1), field = body (3);
    const auto view = c.largeView->getBounds();
    // A VU card shares one width with the other cards; an LED level meter has a width of its own.
    EXPECT_FALSE (c.levelHasOwnWidth);
    EXPECT_EQ (c.cardWidthNow, 300);
    EXPECT_EQ (level.getWidth(), c.cardWidthNow);
    EXPECT_EQ (field.getWidth(), c.cardWidthNow);
    EXPECT_EQ (level.getX(), 0);
    EXPECT_EQ (field.getRight(), 1200);
    EXPECT_EQ (level.getBottom(), view.getBottom());
    EXPECT_EQ (field.getBottom(), view.getBottom());
    EXPECT_GE (view.getX(), level.getRight());
    EXPECT_LE (view.getRight(), field.getX());
    EXPECT_TRUE (c.levelWidthGrab.isVisible() && c.specWidthGrab.isVisible() && c.specHeightGrab.isVisible());
    EXPECT_TRUE (c.panels[1]->movable);
    EXPECT_FALSE (c.panels[1]->moveKey.up) << "low cards offer to move up";
    EXPECT_FALSE (c.panels[2]->isVisible());

    // The card width grab: narrower to the right, never under 290.
    c.specWidthGrab.onStart();
    // The card grows to the left, so -60 takes it from 300 to 360. The next drag of 500 is again
    // measured from the 300 held at onStart and ends at the lower limit.
    c.specWidthGrab.onDrag (-60);
    EXPECT_EQ (c.cardWidth, 360);
    c.specWidthGrab.onDrag (500);
    EXPECT_EQ (c.cardWidth, 290);
    // A double-click on the Level width grab of a VU card resets the shared card width.
    c.levelWidthGrab.onReset();
    // A card width of 0 means none was chosen. The Level card's own width keeps its 100, because
    // with a VU the grab acts on the shared width.
    EXPECT_EQ (c.cardWidth, 0);
    EXPECT_EQ (c.levelWidth, 100);
}

TEST_F (LargeMode, foldedMetersPutTheUpperCardsIntoARowOfAtMostHalfTheHeight)
{
    large = true;
    panelText = "open,num,field,";
    sizes = "fold=1;upf=1";
    auto& c = makeContent (1000, 354);
    // 354 less the 32 px below and the 22 px above leaves 300, so the upper card may be at most
    // 150 px high.
    const int A = 354 - 32 - 22;
    const auto field = c.panels[3]->getBounds().translated (0, c.panelColumn.getY());
    EXPECT_FALSE (c.viewport.isVisible());
    EXPECT_FALSE (c.largeHeightGrab.isVisible());
    EXPECT_EQ (field.getY(), 22);
    EXPECT_LE (field.getHeight(), A / 2);
    EXPECT_TRUE (c.panels[3]->moveKey.up) << "an upper card offers to move down";
    const auto loud = c.panels[0]->getBounds().translated (0, c.panelColumn.getY());
    // From top to bottom come the upper row, a 6 px gap, Loudness over the full width, another 6
    // px and the view, which reaches the end of the area.
    EXPECT_EQ (loud.getY(), 22 + field.getHeight() + 6) << "Loudness heads the lower area";
    EXPECT_EQ (loud.getWidth(), 1000);
    EXPECT_FALSE (c.panels[0]->moveKey.isVisible());
    EXPECT_EQ (c.largeView->getY(), loud.getBottom() + 6);
    EXPECT_EQ (c.largeView->getBottom(), 354 - 32);
}

TEST_F (LargeMode, theRowsSetTheMinimumWidthAndTheMenuGreysTheSmallSpectrum)
{
    large = true;
    panelText = "open,level,field,spec,";
    sizes = "upf=1";
    auto& c = makeContent();
    EXPECT_TRUE (c.levelHasOwnWidth) << "no suite: an LED level meter";
    EXPECT_EQ (c.largeViewMinWidth(), 498);
    // The minimum is worked out from the rows when asked, so changing the flag is enough. With
    // Stereo Field beside the view its width joins the sum, and the minimum rises from 498 to 706.
    c.panelUp[3] = false;
    EXPECT_EQ (c.largeViewMinWidth(), 300 + 108 + 298);

    // The menu is built anew on each call, so the rows show the state at that moment. The iterator
    // stands before the first item until next() is called.
    const auto rows = [&]
    {
        std::map<int, std::pair<bool, bool>> r;
        const auto menu = c.panelsMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            r[it.getItem().itemID] = { it.getItem().isEnabled, it.getItem().isTicked };
        return r;
    };
    // A menu id is 100 plus the kind, so 102 is the small spectrum. It loses its tick as well as
    // its enabled state, although its pin is kept and shows again once Large is off.
    EXPECT_EQ (rows()[102], std::make_pair (false, false)) << "pinned, yet greyed while Large is on";
    c.setLarge (false, false);
    EXPECT_EQ (rows()[102], std::make_pair (true, true));
    EXPECT_EQ (c.largeViewMinWidth(), 0);
}

TEST_F (LargeMode, turningLargeOnGrowsALowWindowAndRaisesItsMinimumHeight)
{
    // One height below and one above what Large mode grows a window to: 500 becomes 600, and 700
    // is left alone.
    for (int height : { 500, 700 })
    {
        MeterStripUi::Window window (host(), "100 100 900 " + juce::String (height));
        auto& c = *window.content();
        EXPECT_EQ (window.constrainer.getMinimumHeight(), 240);
        c.largeButton.onClick();
        EXPECT_TRUE (c.hasLargeView());
        EXPECT_EQ (window.getHeight(), height == 500 ? 600 : 700);
        EXPECT_EQ (window.constrainer.getMinimumHeight(), 460);
        c.largeButton.onClick();
        // The higher minimum has to go with the view, or the window could not be made low again.
        EXPECT_EQ (window.constrainer.getMinimumHeight(), 240);
    }
}

TEST_F (Analysis, aViewOpenedOnSilenceSettlesAtOnce)
{
    // The history starts black, which is silence's colour: the view opened on a silent input
    // had scrolled and repainted it for the history's ten seconds before it settled.
    view.setSize (1100, 300);
    // Two ticks are allowed for settling; after them neither a paint nor an analysis may follow.
    // The view needs a size first, or its repaint area would be empty for that reason alone.
    silentTicksThatRepainted (2);
    const int analysed = view.analyses;
    EXPECT_EQ (silentTicksThatRepainted (30), 0) << "silent ticks that asked for a paint";
    EXPECT_EQ (view.analyses, analysed) << "settled silence is analysed again";
}

TEST_F (Analysis, silenceThatFilledTheHistoryRepaintsNothingAndALoudStepShowsAtTheTop)
{
    // Pins the view that transformed, scrolled and repainted its whole picture on every tick of silence.
    view.setSize (1100, 300);
    // A few ticks more than the history has rows, so each row has been written by a silent tick.
    silentTicksThatRepainted (LargeView::historyRows + 5);
    const int analysed = view.analyses;
    EXPECT_EQ (silentTicksThatRepainted (30), 0) << "silent ticks that asked for a paint";
    EXPECT_EQ (view.analyses, analysed) << "settled silence is analysed again";

    // A block of tone after the silence is analysed on the very next tick.
    std::vector<float> burst (1600, 0.0f);
    // 480 samples are 10 ms, placed at the start of the 1600 and followed by 1120 zeros. A check
    // that looked at the newest samples alone would take this block for silence.
    const auto tone = sineAt (toneHz, 480, 0.5f);
    std::copy (tone.begin(), tone.end(), burst.begin());
    feed (*suite, burst);
    ticks (1);
    EXPECT_EQ (view.analyses, analysed + 1);
    EXPECT_FALSE (view.lastRepaintArea.isEmpty()) << "a burst that was not shown";

    feed (*suite, sineAt (toneHz, ringFill, 0.5f));
    ticks (1);
    // The area is rounded to whole pixels for the probes below, which need more than 20 px of
    // height to read rows well under the top one.
    const auto spectrogramArea = view.spectrogramArea.toNearestInt();
    ASSERT_GT (spectrogramArea.getHeight(), 20);
    EXPECT_TRUE (view.lastRepaintArea.contains (view.spectrumArea.toNearestInt()));
    EXPECT_TRUE (view.lastRepaintArea.contains (spectrogramArea));

    // As large as the view, so the view's coordinates serve as pixel coordinates.
    juce::Image image (juce::Image::ARGB, 1100, 300, true);
    {
        juce::Graphics g (image);
        view.paint (g);
    }
    // The tone's band lights the newest rows (the top), and nothing lower; away from it, silence.
    const int band = bandOfBin (toneBin, rate);
    // The middle of the band's column: the half keeps the probe away from the border to the next
    // band when 320 columns are stretched over the plot.
    const int x = spectrogramArea.getX() + (int) (((float) band + 0.5f) * (float) spectrogramArea.getWidth() / (float) LargeView::numBands);
    const auto top = image.getPixelAt (x, spectrogramArea.getY()), lower = image.getPixelAt (x, spectrogramArea.getY() + 5);
    EXPECT_GT (top.getGreen(), 30) << top.toString();
    EXPECT_GT (top.getBlue(), 20) << top.toString();
    // The history is shown as a medium-quality scaled draw of it would show it.
    juce::Image reference (juce::Image::ARGB, 1100, 300, true);
    {
        juce::Graphics g (reference);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        const auto s = view.spectrogramArea;
        // Scale first, then move: in the other order the plot's position would be scaled as well.
        g.drawImageTransformed (view.spectrogram, juce::AffineTransform::scale (s.getWidth() / (float) view.spectrogram.getWidth(), s.getHeight() / (float) view.spectrogram.getHeight())
                                                      .translated (s.getX(), s.getY()));
    }
    int worst = 0;
    // The outermost pixels are left out, because there the two ways of drawing may blend with the
    // edge differently.
    for (int y = spectrogramArea.getY() + 1; y < spectrogramArea.getBottom() - 1; ++y)
        for (int px = spectrogramArea.getX() + 1; px < spectrogramArea.getRight() - 1; ++px)
        {
            const auto a = image.getPixelAt (px, y), b = reference.getPixelAt (px, y);
            worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
        }
    EXPECT_LE (worst, 2) << "largest channel difference from the scaled draw";
    EXPECT_LT (lower.getGreen() + lower.getBlue(), 8) << lower.toString();
    EXPECT_LT (image.getPixelAt (spectrogramArea.getRight() - 3, spectrogramArea.getY()).getGreen(), 8) << "no tone up high";
    // And the spectrum's curve rises at the tone.
    const auto plot = view.spectrumArea.toNearestInt();
    int lit = 0;
    // Each pixel in the tone's column is compared with one near the right edge of the same row,
    // where there is no tone. Whatever is drawn alike across a row cancels out and the curve
    // remains.
    for (int y = plot.getY(); y < plot.getY() + plot.getHeight() / 2; ++y)
        lit += image.getPixelAt (x, y) != image.getPixelAt (plot.getRight() - 3, y) ? 1 : 0;
    EXPECT_GT (lit, 3) << "the curve above the middle of the plot at the tone";
}
