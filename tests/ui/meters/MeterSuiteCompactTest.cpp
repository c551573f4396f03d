#include "ui/meters/MeterSuiteCompact.h"
#include "mixer/MeterLaw.h"
#include "platform/A11y.h"
#include "tests/support/Signals.h"
#include "tests/ui/meters/MousePress.h"
#include "tests/ui/meters/SuiteFeed.h"
#include "ui/look/LookVariables.h"
#include "ui/meters/MeterSuiteMenus.h"

#include <gtest/gtest.h>

using namespace meterstest;

namespace
{
juce::Image paintView (MeterSuiteCompact& view, int w, int h)
{
    view.setSize (w, h);
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    view.paint (g);
    return image;
}

/** The pixels in which two pictures of one size differ, and the first of them. */
std::pair<int, juce::Point<int>> differenceOf (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    juce::Point<int> first;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y) && differing++ == 0)
                first = { x, y };
    return { differing, first };
}

struct CompactView : ::testing::Test
{
    std::unique_ptr<MeterSuiteEffect> suite = preparedSuite();
    MeterSuiteCompact view;

    void SetUp() override { view.effect = suite.get(); }

    void click (MeterSuiteCompact& target, juce::Point<int> at) { meterstest::press (target, at.toFloat(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)); }
};
} // namespace

TEST_F (CompactView, allPartsStackInATallViewAndSitSideBySideInAWideOne)
{
    paintView (view, 240, 300);
    const auto loudness = view.foldArrows[0];
    EXPECT_EQ (loudness, juce::Rectangle<int> (0, 0, 22, 16));
    // The loudness box is 0.16 H clamped to 24..34, then the level section 5 px below it.
    EXPECT_EQ (view.levelArea.getY(), 34 + 5);
    EXPECT_EQ (view.spectrumArea.getX(), view.fieldArea.getX()) << "stacked";
    EXPECT_LT (view.spectrumArea.getBottom(), view.fieldArea.getY());
    EXPECT_TRUE (view.foldArrows[2].isEmpty() && view.foldArrows[3].isEmpty()) << "no arrows when both share the space";

    paintView (view, 400, 200);
    EXPECT_EQ (view.levelArea.getY(), 32 + 5);
    EXPECT_EQ (view.spectrumArea.getY(), view.fieldArea.getY()) << "side by side";
    EXPECT_EQ (view.fieldArea.getX(), view.spectrumArea.getRight() + 5);
    EXPECT_NEAR (view.spectrumArea.getWidth(), 0.58 * 400, 1.0);
}

TEST_F (CompactView, allFoldedLeavesThreeHeadersOnTopAndTheStereoFieldAtTheBottom)
{
    suite->setParamClamped (MeterSuiteMenus::hiddenParts, 15.0f);
    paintView (view, 240, 300);
    EXPECT_EQ (view.foldedHeaders[0], juce::Rectangle<int> (0, 0, 240, 16));
    EXPECT_EQ (view.foldedHeaders[1], juce::Rectangle<int> (0, 19, 240, 16));
    EXPECT_EQ (view.foldedHeaders[2], juce::Rectangle<int> (0, 38, 240, 16));
    EXPECT_EQ (view.foldedHeaders[3], juce::Rectangle<int> (0, 284, 240, 16));
    EXPECT_TRUE (view.spectrumArea.isEmpty() && view.levelArea.isEmpty());
}

TEST_F (CompactView, tallLedViewOfEightyPixelsHasThirtyEightPixelBarsOfSixSegments)
{
    view.partsMask = 2;
    view.tallLevelLayout = true;
    const auto tone = testkit::sine (1000.0, rate, 4800, 0.5f);
    run (*suite, tone, tone);
    view.refreshReadings (*suite);
    const auto image = paintView (view, 120, 80);
    for (const auto& bar : view.tallBars)
    {
        EXPECT_FLOAT_EQ (bar.getHeight(), 38.0f);
        EXPECT_EQ (MeterPaint::tallLedSegments (bar.getHeight() - 3.0f), 6);
    }
    // The lowest segment of the left bar is lit green.
    const auto lowest = image.getPixelAt ((int) view.tallBars[0].getCentreX(), (int) view.tallBars[0].getBottom() - 4);
    EXPECT_GT (lowest.getGreen(), 200);
    EXPECT_GT (lowest.getGreen(), lowest.getRed());

    paintView (view, 120, 79);
    EXPECT_TRUE (view.tallBars[0].isEmpty()) << "under 80 px the bars lie flat";
}

TEST_F (CompactView, aFoldClickFoldsEveryViewOfTheSuiteAndIsAnnounced)
{
    A11y::RecordingSink sink;
    auto* previous = A11y::setSink (&sink);
    MeterSuiteCompact other;
    other.effect = suite.get();
    paintView (view, 240, 300);
    paintView (other, 200, 260);
    click (view, view.foldArrows[1].getCentre());
    EXPECT_EQ (juce::roundToInt (suite->getParam (MeterSuiteMenus::hiddenParts)), 2);
    ASSERT_FALSE (sink.entries.empty());
    EXPECT_EQ (sink.entries.back().text, "Level meters hidden");
    paintView (other, 200, 260);
    EXPECT_FALSE (other.foldedHeaders[1].isEmpty()) << "the other view folds the same part";

    click (other, other.foldedHeaders[1].getCentre());
    EXPECT_EQ (juce::roundToInt (suite->getParam (MeterSuiteMenus::hiddenParts)), 0);
    EXPECT_EQ (sink.entries.back().text, "Level meters shown");
    A11y::setSink (previous);
}

TEST (CompactViewPresence, firesOnPinUnpinAndDeletion)
{
    MeterSuiteCompact view;
    int changes = 0;
    view.onPresenceChanged = [&changes]
    { ++changes; };
    auto suite = preparedSuite();
    view.tick();
    EXPECT_EQ (changes, 0) << "nothing pinned";
    suite->setParamClamped (MeterSuiteMenus::pinToSidebar, 1.0f);
    view.tick();
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (view.pinnedEffect(), suite.get());
    suite->setParamClamped (MeterSuiteMenus::pinToSidebar, 0.0f);
    view.tick();
    EXPECT_EQ (changes, 2);
    suite->setParamClamped (MeterSuiteMenus::pinToSidebar, 1.0f);
    view.tick();
    EXPECT_EQ (changes, 3);
    suite.reset();
    view.tick();
    EXPECT_EQ (changes, 4);
    EXPECT_EQ (view.pinnedEffect(), nullptr);

    // A view given its suite loses it when the suite goes, even if a new one takes its place.
    MeterSuiteCompact given;
    auto first = preparedSuite();
    given.effect = first.get();
    EXPECT_EQ (given.pinnedEffect(), first.get());
    first.reset();
    EXPECT_EQ (given.pinnedEffect(), nullptr);
}

TEST_F (CompactView, readsTheNewestStereoSamplesAndNothingBeforePrepare)
{
    auto unprepared = createMeterSuite();
    MeterSuiteCompact blank;
    blank.effect = unprepared.get();
    blank.refreshReadings (*unprepared);
    EXPECT_EQ (blank.stereoSamples(), 0);
    for (const float v : blank.spectrumLevels())
        EXPECT_FLOAT_EQ (v, -100.0f);

    // 300 samples: the write count is below the copy length, the oldest copied slots wrap to the ring's end.
    std::vector<float> left (300), right (300);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = (float) (i + 1) / 1000.0f;
    suite->process (left.data(), right.data(), 300);
    view.refreshReadings (*suite);
    ASSERT_EQ (view.stereoSamples(), 512);
    EXPECT_FLOAT_EQ (view.stereoLeftSamples()[511], 0.3f) << "the newest sample last";
    EXPECT_FLOAT_EQ (view.stereoLeftSamples()[212], 0.001f);
    EXPECT_FLOAT_EQ (view.stereoLeftSamples()[0], 0.0f);
}

TEST_F (CompactView, everyFifteenthTickDescribesTheReadingsAndNoSuiteDrawsNothing)
{
    const auto help = view.getDescription();
    EXPECT_EQ (view.getTitle(), "Meter Suite (pinned)");
    const auto tone = testkit::sine (1000.0, rate, (int) rate, 0.1f);
    run (*suite, tone, tone);
    for (int i = 0; i < 14; ++i)
        view.refreshReadings (*suite);
    EXPECT_EQ (view.getDescription(), help);
    view.refreshReadings (*suite);
    const auto expected = "Meter Suite: " + MeterPaint::loudnessText (suite->shortTermLufs.load()) + " LUFS short term, true peak " + MeterPaint::loudnessText (suite->truePeakDb.load())
                          + ", correlation " + juce::String (suite->correlation.load(), 2);
    EXPECT_EQ (view.getDescription(), expected);

    suite.reset();
    const auto image = paintView (view, 240, 300);
    EXPECT_TRUE (view.spectrumArea.isEmpty() && view.levelArea.isEmpty());
    EXPECT_EQ (image.getPixelAt (120, 150).getAlpha(), 0) << "a view without its suite stays blank";
}

TEST_F (CompactView, silenceRepaintsNothingAndALoudStepShowsItsPeakHeldThenFalling)
{
    // Pins the view that repainted everything on every tick whether a reading moved or not.
    suite->setParamClamped (MeterSuiteMenus::meterStyle, 1.0f);
    const std::vector<float> quiet (1600, 0.0f);
    const auto loud = testkit::sine (1000.0, rate, 1600, 0.5f);
    const auto tick = [&] (const std::vector<float>& signal)
    {
        run (*suite, signal, signal);
        view.refreshReadings (*suite);
    };
    paintView (view, 240, 300);
    for (int i = 0; i < 90; ++i)
        tick (quiet);
    paintView (view, 240, 300);
    int repainted = 0;
    for (int i = 0; i < 30; ++i)
    {
        tick (quiet);
        repainted += view.lastRepaintArea.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ (repainted, 0) << "silent ticks that asked for a paint";

    tick (loud);
    for (const auto& part : { view.levelArea, view.spectrumArea, view.fieldArea })
        EXPECT_TRUE (view.lastRepaintArea.contains (part)) << part.toString();

    // The top bar (left channel): lit up to the level, the held mark white at its end, dark past it.
    const auto bar = [&] (const juce::Image& image, float db)
    {
        const auto s = view.levelArea.toFloat();
        const float x = s.getX() + 22.0f + 1.5f, w = s.getWidth() - 28.0f - 3.0f;
        return image.getPixelAt ((int) (x + w * (float) dbToMeterPosition (db)), (int) s.getY() + 10);
    };
    const float held = view.levels().held[0];
    ASSERT_GT (held, -12.0f);
    auto image = paintView (view, 240, 300);
    EXPECT_GT (bar (image, held - 12.0f).getGreen(), 120) << "lit below the level";
    EXPECT_GT (bar (image, held).getBrightness(), 0.9f) << "the held mark";
    EXPECT_LT (bar (image, held + 4.0f).getBrightness(), 0.25f) << "dark above it";

    // 30 silent ticks: the bar falls 20 dB/s, the mark holds; every one of those ticks repaints the level.
    repainted = 0;
    for (int i = 0; i < 30; ++i)
    {
        tick (quiet);
        repainted += view.lastRepaintArea.contains (view.levelArea) ? 1 : 0;
    }
    EXPECT_EQ (repainted, 30);
    image = paintView (view, 240, 300);
    EXPECT_NEAR (view.levels().bar[0], held - 20.0f, 0.1f);
    EXPECT_GT (bar (image, held).getBrightness(), 0.9f) << "still held";
    EXPECT_LT (bar (image, held - 10.0f).getBrightness(), 0.25f) << "the bar fell past it";
    EXPECT_GT (bar (image, held - 25.0f).getGreen(), 120);
}

TEST_F (CompactView, twoViewsOfOneSuiteEachSeeAShortPeak)
{
    // Pins one peak slot shared by every view: each read empties it, so a click that came
    // between two views' ticks reached only the first.
    MeterSuiteCompact other;
    other.effect = suite.get();
    const std::vector<float> quiet (1600, 0.0f);
    auto click = quiet;
    click[800] = 0.5f;
    for (auto* v : { &view, &other })
        v->refreshReadings (*suite);
    run (*suite, click, click);
    view.refreshReadings (*suite);
    run (*suite, quiet, quiet);
    other.refreshReadings (*suite);
    for (auto* v : { &view, &other })
        EXPECT_NEAR (v->levels().max[0], -6.0f, 0.1f) << (v == &view ? "the first view" : "the second view");
}

TEST_F (CompactView, levelBarsKeptAsPicturesFollowAThemeChangeAndAResize)
{
    // The bars are copied from pictures made once: a picture kept past a change of the theme's
    // meter colours or of the view's width would show the old colours or the old length.
    suite->setParamClamped (MeterSuiteMenus::meterStyle, 1.0f);
    const auto loud = testkit::sine (1000.0, rate, 4800, 0.5f);
    run (*suite, loud, loud);
    view.refreshReadings (*suite);
    const auto saved = LookSnapshot::capture();
    const auto themeGreen = meterGreen, themeRed = meterRed;
    struct Case
    {
        juce::uint32 green, red;
        int width;
    };
    const Case cases[] = { { themeGreen, themeRed, 240 }, { 0xffff00ffu, 0xff00ffffu, 240 }, { 0xffff00ffu, 0xff00ffffu, 320 }, { themeGreen, themeRed, 200 } };
    for (const auto& [greenColour, redColour, width] : cases)
    {
        meterGreen = greenColour;
        meterRed = redColour;
        const auto image = paintView (view, width, 300);
        // The top bar as the view lays it out, drawn afresh for comparison.
        const auto s = view.levelArea.toFloat();
        const juce::Rectangle<float> bar (s.getX() + 22.0f, s.getY() + 7.0f, s.getWidth() - 28.0f, 6.0f);
        juce::Image fresh (juce::Image::ARGB, width, 300, true);
        {
            juce::Graphics g (fresh);
            MeterPaint::drawGradientBar (g, bar, view.levels().bar[0], view.levels().held[0]);
        }
        int worst = 0;
        const auto area = bar.getSmallestIntegerContainer();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto a = image.getPixelAt (x, y), b = fresh.getPixelAt (x, y);
                if (a.getAlpha() == 255 && b.getAlpha() == 255)
                    worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
            }
        EXPECT_LE (worst, 2) << "width " << width << ", green " << juce::String::toHexString ((int) greenColour);
        const auto low = image.getPixelAt ((int) bar.getX() + 3, (int) bar.getCentreY());
        EXPECT_NEAR (low.getRed(), juce::Colour (greenColour).getRed(), 30) << "the bar's quiet end is the theme's meter green";
    }
    saved.restore();
}

TEST_F (CompactView, repaintingOnlyTheAreasAskedForLeavesTheSamePictureAsAFullPaint)
{
    // A moving signal repaints only the spectrum columns and the field's stretches that moved:
    // whatever those miss (an edge, a point's glow, a bar's cap) stays stale on the screen. The
    // screen here is one image repainted through each tick's areas as a window would (cleared
    // there first: the view is see-through), checked against a fresh paint of the whole view.
    suite->setParamClamped (MeterSuiteMenus::meterStyle, 1.0f);
    constexpr int w = 240, h = 300;
    for (const int style : { 0, 1, 2 })
    {
        SCOPED_TRACE ("spectrum style " + std::to_string (style));
        suite->setParamClamped (MeterSuiteMenus::spectrumDisplay, (float) style);
        juce::Image screen = paintView (view, w, h);
        for (int i = 0; i < 24; ++i)
        {
            // Loud and quiet turns and a one-sided stretch move every part by many pixels.
            const float level = i % 6 < 3 ? 0.5f : 0.05f;
            const auto left = testkit::whiteNoise (1600, (uint32_t) (7 + i), level);
            auto right = testkit::whiteNoise (1600, (uint32_t) (100 + i), level);
            if (i % 8 == 7)
                right.assign (right.size(), 0.0f);
            run (*suite, left, right);
            view.refreshReadings (*suite);
            {
                juce::Graphics g (screen);
                g.reduceClipRegion (view.lastRepaintRegion);
                for (const auto& area : view.lastRepaintRegion)
                    screen.clear (area);
                view.paint (g);
            }
            juce::Image whole (juce::Image::ARGB, w, h, true);
            {
                juce::Graphics g (whole);
                view.paint (g);
            }
            // Every part: a level or number that moves by less than a pixel is painted as it
            // was until it moves by one.
            const auto [differing, first] = differenceOf (screen, whole);
            ASSERT_EQ (differing, 0) << "tick " << i << ", first at " << first.toString();
        }
        if (style == 1)
        {
            EXPECT_LT (view.lastRepaintRegion.getBounds().getHeight(), h) << "a tick that repainted the whole view";
        }
    }
}

TEST_F (CompactView, aSignalCreepingByFractionsOfAPixelLeavesEveryPartAsAFullPaintWouldShowIt)
{
    // Regression: the comparison above moved every part by many pixels, so a part that forgot a
    // move under a pixel passed: the level part painted the newest readings though it asked to
    // be repainted only when they moved a whole pixel, and the screen kept a bar's end a
    // fraction off. Here a tone creeps up and back by 0.02 dB a tick, and the screen, repainted
    // through each tick's areas only, must match a fresh paint of the whole view in every part.
    constexpr int w = 240, h = 300, samplesPerTick = 3 * block;
    for (const int meterStyle : { 1, 0 })
        for (const int spectrumStyle : { 0, 1, 2 })
        {
            SCOPED_TRACE ((meterStyle == 1 ? "bars" : "needles") + juce::String (", spectrum style ") + juce::String (spectrumStyle));
            suite->setParamClamped (MeterSuiteMenus::meterStyle, (float) meterStyle);
            suite->setParamClamped (MeterSuiteMenus::spectrumDisplay, (float) spectrumStyle);
            double phase = 0.0;
            float levelDb = -12.0f;
            const auto tick = [&] (float stepDb)
            {
                levelDb += stepDb;
                const float a = juce::Decibels::decibelsToGain (levelDb);
                std::vector<float> left ((size_t) samplesPerTick), right ((size_t) samplesPerTick);
                for (int i = 0; i < samplesPerTick; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 997.0 / rate)
                {
                    left[(size_t) i] = a * (float) std::sin (phase);
                    right[(size_t) i] = 0.7f * a * (float) std::sin (phase + 0.4);
                }
                run (*suite, left, right);
                view.refreshReadings (*suite);
            };
            // Settled on the tone first: the peak mark and the averages stop moving by pixels.
            for (int i = 0; i < 120; ++i)
                tick (0.0f);
            juce::Image screen = paintView (view, w, h);
            int repaintedLevel = 0;
            for (int i = 0; i < 160; ++i)
            {
                tick (i < 80 ? 0.02f : -0.02f);
                repaintedLevel += view.lastRepaintRegion.intersectsRectangle (view.levelArea) ? 1 : 0;
                {
                    juce::Graphics g (screen);
                    g.reduceClipRegion (view.lastRepaintRegion);
                    for (const auto& area : view.lastRepaintRegion)
                        screen.clear (area);
                    view.paint (g);
                }
                juce::Image whole (juce::Image::ARGB, w, h, true);
                {
                    juce::Graphics g (whole);
                    view.paint (g);
                }
                const auto [differing, first] = differenceOf (screen, whole);
                const auto partAt = [this] (juce::Point<int> p)
                {
                    for (const auto& [name, area] : { std::pair { "level", view.levelArea }, std::pair { "spectrum", view.spectrumArea }, std::pair { "field", view.fieldArea } })
                        if (area.expanded (1).contains (p))
                            return juce::String (name);
                    return juce::String ("loudness");
                };
                ASSERT_EQ (differing, 0) << "tick " << i << ": " << differing << " pixels, first at " << first.toString() << " in the " << partAt (first) << " part";
            }
            EXPECT_GT (repaintedLevel, 3) << "the creeping level reached a new pixel now and then";
        }
}
