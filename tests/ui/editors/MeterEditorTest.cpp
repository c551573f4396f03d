// The loudness meter's editor: peak ballistics, RESET, the phase scope's
// ring reads (also where the write count crosses 2^31 and 2^32), the
// integrated colour against the target, and the knobs following parameters
// changed elsewhere.

#include "ui/editors/MeterEditor.h"
#include "effects/metering/MeterEffect.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace editortest;

namespace
{
// Drives the loudness meter's editor against a real effect whose published values the tests write
// themselves: peaks, loudness readings, and the stereo rings with their write count. Each
// timerCallback is one tick, in which the editor takes the peaks, reads new ring samples into the
// scope image and follows the parameters. The tests then look at the editor's own state or at
// pixels. The editor's timer is stopped in SetUp, so ticks come from the tests alone and can be
// counted exactly.
struct MeterFixture : ::testing::Test
{
    // The fatal assertions stop here on a missing or wrong effect, and GoogleTest then skips the
    // test body, which would use these pointers unchecked. The ring's size is asserted because the
    // tests index it through a mask made from that length.
    void SetUp() override
    {
        fx = makePrepared (13);
        ASSERT_NE (fx, nullptr);
        meter = dynamic_cast<MeterEffect*> (fx.get());
        ASSERT_NE (meter, nullptr);
        ASSERT_EQ (meter->stereoRing[0].size(), (size_t) MeterEffect::stereoRingLength);
        editor = std::make_unique<MeterEditor> (*meter);
        editor->stopTimer();
    }

    /** The value the test ring holds for sample number n. */
    static float ramp (uint32_t n, int channel) { return (float) (n & 0xFFFu) / 4096.0f * (channel == 0 ? 1.0f : -1.0f); }

    /** Fills the rings as the effect would have after count samples and sets its count. */
    void writeRings (uint32_t count)
    {
        // Length minus one works as a mask only for a power of two. Such a length also divides
        // 2^32, so consecutive samples stay in neighbouring slots when the count wraps.
        const uint32_t mask = MeterEffect::stereoRingLength - 1;
        // The loop must test for != and not <. With count 0x20 the start lies just below 2^32, so
        // n < count would be false at once and nothing would be written.
        for (uint32_t n = count - MeterEffect::stereoRingLength; n != count; ++n)
            for (int c = 0; c < 2; ++c)
                meter->stereoRing[(size_t) c][n & mask] = ramp (n, c);
        // The effect keeps its count as an int, so counts from 2^31 up are stored as negative
        // numbers with the same bits.
        meter->stereoWriteCount.store ((int) count);
    }

    // The editor is declared last and so destroyed first, while the effect it refers to is still
    // alive.
    std::unique_ptr<InsertEffect> fx;
    MeterEffect* meter = nullptr;
    std::unique_ptr<MeterEditor> editor;
};

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}
} // namespace

TEST_F (MeterFixture, aSinglePeakHoldsSixtyTicksThenFallsADecibelATickNeverBelowTheBar)
{
    // The effect publishes peaks as linear gain: 10^(-3/20) is about 0.708, which the editor must
    // show as -3 dB.
    meter->peakHold[0].store (std::pow (10.0f, -3.0f / 20.0f));
    for (int tick = 1; tick <= 200; ++tick)
    {
        editor->timerCallback();
        // Tick 1 takes the peak and the next 60 hold it, so the first fall is at tick 62, to -4
        // dB.
        if (tick <= 61)
        {
            EXPECT_NEAR (editor->peakHold[0], -3.0f, 1e-4f) << tick;
        }
        else if (tick <= 100)
        {
            EXPECT_NEAR (editor->peakHold[0], -3.0f - (float) (tick - 61), 1e-3f) << tick;
        }
        // The bar has no hold time: it is at -3 on tick 1, at -4 on tick 2, and reaches the -100
        // floor on tick 98. The hold gets there on tick 158, so 200 ticks see both at rest.
        EXPECT_NEAR (editor->peakBar[0], std::max (-100.0f, -3.0f - (float) (tick - 1)), 1e-3f) << tick;
        EXPECT_GE (editor->peakHold[0], editor->peakBar[0]) << tick;
        EXPECT_NEAR (editor->peakMax[0], -3.0f, 1e-4f);
    }
    EXPECT_EQ (editor->peakHold[0], -100.0f);
    EXPECT_EQ (meter->peakHold[0].load(), 0.0f); // taken, not copied
    EXPECT_EQ (editor->peakHold[1], -100.0f);
}

TEST_F (MeterFixture, resetAsksTheEffectAndClearsHoldsMaximaAndHistoriesButNotTheBars)
{
    meter->peakHold[0].store (0.5f);
    meter->peakHold[1].store (0.25f);
    meter->momentaryLufs.store (-20.0f);
    for (int tick = 0; tick < 16; ++tick)
        editor->timerCallback();
    // Sixteen ticks leave two entries, so the histories grow more slowly than the ticks run, and
    // there is something for RESET to clear.
    ASSERT_EQ (editor->momentaryHistory.size(), 2u);
    const float bar = editor->peakBar[0];
    ASSERT_GT (bar, -100.0f);
    // Target and zoom are set before the click so that a reset which also put parameters back
    // would show. The request itself is parameter 0 going to 1.
    fx->setParamClamped (1, -23.0f);
    fx->setParamClamped (2, 6.0f);

    editor->resetButton.onClick();
    EXPECT_EQ (fx->getParam (0), 1.0f);
    EXPECT_EQ (fx->getParam (1), -23.0f);
    EXPECT_EQ (fx->getParam (2), 6.0f);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (editor->peakHold[c], -100.0f);
        EXPECT_EQ (editor->peakMax[c], -100.0f);
    }
    EXPECT_TRUE (editor->momentaryHistory.empty());
    EXPECT_TRUE (editor->shortTermHistory.empty());
    // No tick runs between reading the bar and this check, so it must be exactly equal: the bar
    // falls by its own ballistics and not through RESET.
    EXPECT_EQ (editor->peakBar[0], bar);
}

TEST_F (MeterFixture, theScopeReadsTheNewestSamplesAcrossTheCountsWrap)
{
    // Two of these make the 100 samples straddle a boundary: 0x80000005 starts reading at
    // 0x7FFFFFA1, across 2^31, and 0x20 starts at 0xFFFFFFBC, across 2^32. The difference between
    // the counts has to be taken unsigned, or it would not come out as 100 there.
    for (uint32_t count : { 5000u, 0x7FFFFFF0u, 0x80000005u, 0xFFFFFFF0u, 0x00000020u })
    {
        writeRings (count);
        editor->scopeReadCount = count - 100u;
        editor->timerCallback();
        ASSERT_EQ (editor->lastScopePoints, 100) << count;
        for (uint32_t j = 0; j < 100; ++j)
        {
            // Neighbouring ramp values differ by 1/4096 and the right channel is the left one
            // negated, so a read shifted by one sample or with swapped channels fails. The values
            // are copied unchanged, hence the exact comparison.
            ASSERT_EQ (editor->scopeL[j], ramp (count - 100u + j, 0)) << count << " " << j;
            ASSERT_EQ (editor->scopeR[j], ramp (count - 100u + j, 1)) << count << " " << j;
        }
        EXPECT_EQ (editor->scopeReadCount, count);
    }
}

TEST_F (MeterFixture, theScopeDrawsAtMostTheNewest2048AndFadesWithoutNewSamples)
{
    writeRings (10000u);
    // 3000 samples are waiting but 2048 is the most drawn. The oldest 952 are dropped, so the
    // first point is sample 7952.
    editor->scopeReadCount = 10000u - 3000u;
    editor->timerCallback();
    EXPECT_EQ (editor->lastScopePoints, 2048);
    EXPECT_EQ (editor->scopeL[0], ramp (10000u - 2048u, 0));

    // One new sample: nothing drawn, the trail darkens.
    const juce::Rectangle<int> area (0, 0, 200, 200);
    // Counts pixels whose green is above 0x30 as lit. The count after the fade is compared with
    // this one, and it has to be lower but need not be zero.
    int lit = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            lit += pixel (editor->scopeImage, x, y).getGreen() > 0x30 ? 1 : 0;
    ASSERT_GT (lit, 0);
    meter->stereoWriteCount.store (10001);
    for (int tick = 0; tick < 10; ++tick)
        editor->timerCallback();
    EXPECT_EQ (editor->lastScopePoints, 0);
    int stillLit = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            stillLit += pixel (editor->scopeImage, x, y).getGreen() > 0x30 ? 1 : 0;
    EXPECT_LT (stillLit, lit);
    // The lone sample counts as read although it was not drawn, so it does not wait for the next
    // tick.
    EXPECT_EQ (editor->scopeReadCount, 10001u);
}

TEST_F (MeterFixture, aMonoSignalLightsOnlyTheCentreColumn)
{
    // Fill the image fully faded first, then play a mono sine.
    for (int tick = 0; tick < 60; ++tick)
        editor->timerCallback();
    const uint32_t mask = MeterEffect::stereoRingLength - 1;
    for (uint32_t n = 0; n < 1000; ++n)
    {
        const float s = 0.5f * std::sin ((float) n * 0.05f);
        meter->stereoRing[0][n & mask] = s;
        meter->stereoRing[1][n & mask] = s;
    }
    // The samples were written from number 0, so the read count has to start there too for exactly
    // 1000 points to be new.
    editor->scopeReadCount = 0;
    meter->stereoWriteCount.store (1000);
    editor->timerCallback();
    ASSERT_EQ (editor->lastScopePoints, 1000);
    int centre = 0, elsewhere = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (pixel (editor->scopeImage, x, y).getGreen() > 0x30)
                (std::abs (x - 100) <= 1 ? centre : elsewhere) += 1;
    EXPECT_GT (centre, 50);
    EXPECT_EQ (elsewhere, 0);
}

TEST (MeterEditorTexts, theIntegratedReadingIsColouredByItsDistanceFromTheTarget)
{
    struct Case
    {
        float integrated;
        juce::uint32 colour;
    };
    // Against the target of -14 these are +0.8 (green), +2 (yellow), +3.5 (red) and -1.5 (white).
    // -99 stands for no reading yet and is dimmed, not treated as a very quiet result.
    for (const auto& c : { Case { -13.2f, meterGreen }, Case { -12.0f, meterYellow }, Case { -10.5f, meterRed }, Case { -15.5f, 0xFFFFFFFF },
                           Case { -99.0f, textDim } })
        EXPECT_EQ (MeterEditor::integratedColour (c.integrated, -14.0f), juce::Colour (c.colour)) << c.integrated;
}

TEST_F (MeterFixture, knobsFollowATargetSetElsewhereWithoutWritingBack)
{
    ASSERT_EQ (editor->knobs.size(), 2);
    EXPECT_EQ (editor->knobs[0]->knob.getBounds(), juce::Rectangle<int> (691, 26, 44, 44));
    EXPECT_EQ (editor->knobs[1]->nameLabel.getText(), "ZOOM");

    // A preset sets Target; the next tick shows it, and the next nudge starts from it.
    fx->setParamClamped (1, -23.0f);
    editor->timerCallback();
    EXPECT_DOUBLE_EQ (editor->knobs[0]->knob.getValue(), -23.0);
    EXPECT_TRUE (editor->knobs[0]->valueLabel.getText().contains ("23"));
    // Following the parameter must leave it as it was: showing the value on the knob may not send
    // it back to the effect.
    EXPECT_EQ (fx->getParam (1), -23.0f);

    // The user's move writes at once.
    editor->knobs[0]->knob.setValue (-16.0, juce::sendNotificationSync);
    // The synchronous notification calls the knob's handler before setValue returns, so the
    // parameter can be checked without a tick.
    EXPECT_EQ (fx->getParam (1), -16.0f);
    EXPECT_TRUE (editor->knobs[0]->valueLabel.getText().contains ("16"));
}

TEST_F (MeterFixture, theAccessibleDescriptionIsRebuiltEvery32Ticks)
{
    // Only these two readings are given. The loudness values left alone read as "-inf", and a true
    // peak at -100 is put into words as "minus infinity".
    meter->integratedLufs.store (-14.25f);
    meter->truePeakDb.store (-100.0f);
    for (int tick = 0; tick < 31; ++tick)
        editor->timerCallback();
    EXPECT_TRUE (editor->getDescription().isEmpty());
    editor->timerCallback();
    EXPECT_EQ (editor->getDescription(), "Integrated -14.2 LUFS, momentary -inf, short term -inf, true peak minus infinity");
    EXPECT_EQ (editor->getTitle(), "Loudness meter");
    meter->truePeakDb.store (-1.04f);
    // A full period again, since the new peak reaches the description only at its next rebuild.
    // -1.04 is then read out as -1.0.
    for (int tick = 0; tick < 32; ++tick)
        editor->timerCallback();
    EXPECT_TRUE (editor->getDescription().endsWith ("true peak -1.0 dBTP"));
}

TEST_F (MeterFixture, theCorrelationBarAndTheIntegratedNumberAreDrawnInTheirColours)
{
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) < 40 && std::abs (a.getGreen() - b.getGreen()) < 40 && std::abs (a.getBlue() - b.getBlue()) < 40;
    };
    const auto bar = editor->correlationRect;
    struct Case
    {
        float correlation;
        int dx; // from the centre, where the bar must be lit
        juce::uint32 colour;
    };
    // The bar grows from the centre towards the sign of the correlation, so -0.5 is probed 25 px
    // to the left. Each dx lies inside the bar, and its mirror image on the other side must be
    // dark.
    for (const auto& c : { Case { 0.2f, 10, meterYellow }, Case { -0.5f, -25, meterRed }, Case { 0.8f, 60, meterGreen } })
    {
        // Set directly and rendered without a tick from the test, so the painting is checked apart
        // from how the value is read.
        editor->correlation = c.correlation;
        const auto image = render (*editor);
        const auto lit = image.getPixelAt (bar.getCentreX() + c.dx, bar.getCentreY());
        EXPECT_TRUE (near (lit, juce::Colour (c.colour))) << c.correlation << " " << lit.toString();
        // The other side of the centre stays dark.
        const auto other = image.getPixelAt (bar.getCentreX() - c.dx, bar.getCentreY());
        EXPECT_LT (other.getBrightness(), 0.2f) << c.correlation;
    }

    // Integrated 0.8 LU over the target: the big number has green pixels and no amber ones.
    meter->integratedLufs.store (-13.2f);
    const auto image = render (*editor);
    // Pixels are counted over the number's area because the exact place of a stroke depends on the
    // font, so a single probe could miss it.
    int green = 0, amber = 0;
    for (int y = 34; y < 74; ++y)
        for (int x = 12; x < 162; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            green += near (p, juce::Colour (meterGreen)) ? 1 : 0;
            amber += near (p, juce::Colour (meterYellow)) ? 1 : 0;
        }
    EXPECT_GT (green, 50);
    EXPECT_EQ (amber, 0);
}
