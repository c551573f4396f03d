// The waveform trim view: the mouse mapping, the rules that keep start and
// end playable, the peak cache, the two value proxies and the painting.

#include "pads/ui/WaveEdit.h"
#include "tests/pads/ui/PadUiFixture.h"
#include "tests/support/StrongestContrast.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"

namespace
{
struct WaveEditTest : PadUiFixture
{
    WaveEdit view { pads };
    int changes = 0, edits = 0;

    WaveEditTest()
    {
        view.setSize (104, 60); // 100 columns of waveform
        pads.onChange = [this]
        { ++changes; };
        view.onEdited = [this]
        { ++edits; };
    }

    void setRange (float start, float end)
    {
        pads.pads[0].start.store (start);
        pads.pads[0].end.store (end);
    }

    std::pair<float, float> range() const { return { pads.pads[0].start.load(), pads.pads[0].end.load() }; }
};
} // namespace

TEST_F (WaveEditTest, mousePositionsMapToFractionsWithinTheMargins)
{
    struct Case
    {
        double x;
        int width;
        double f;
    };
    const Case cases[] = {
        { 3.0, 5, 1.0 }, // narrower than 6: the span counts as 1 pixel
        { 2.0, 104, 0.0 },
        { 52.0, 104, 0.5 },
        { 102.0, 104, 1.0 },
        { -40.0, 104, 0.0 },
        { 900.0, 104, 1.0 },
        { 0.0, 0, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (WaveTrim::fractionAt (c.x, c.width), c.f) << c.x << " in " << c.width;
}

TEST_F (WaveEditTest, dragsKeepStartBelowEndAndBothInRange)
{
    struct Case
    {
        float start, end;
        double f;
        bool moveEnd;
        float wantStart, wantEnd;
    };
    const Case cases[] = {
        { 0.2f, 0.5f, 0.8, false, 0.499f, 0.5f }, // start dragged past the end stops 0.001 before it
        { 0.4f, 0.9f, 0.1, true, 0.4f, 0.401f }, // end dragged before the start stops 0.001 after it
        { 0.9995f, 1.0f, 0.5, true, 0.999f, 1.0f }, // an old kit's start is brought to 0.999
        { 0.3f, 0.8f, -2.0, false, 0.0f, 0.8f },
        { 0.3f, 0.8f, 7.0, true, 0.3f, 1.0f },
        { 0.3f, 0.8f, 0.6, false, 0.6f, 0.8f },
    };
    for (const auto& c : cases)
    {
        const auto [s, e] = WaveTrim::dragged (c.start, c.end, c.f, c.moveEnd);
        SCOPED_TRACE (juce::String (c.start) + ".." + juce::String (c.end) + " to " + juce::String (c.f));
        EXPECT_NEAR (s, c.wantStart, 1e-6);
        EXPECT_NEAR (e, c.wantEnd, 1e-6);
        EXPECT_LE (s, 0.999f);
        EXPECT_GE (e, s + 0.001f - 1e-6f);
        EXPECT_LE (e, 1.0f);
    }
}

TEST_F (WaveEditTest, aClickMovesTheNearerHandleAndTheStartOnATie)
{
    view.mouseDown (mouseAt (view, { 42, 30 }));
    EXPECT_EQ (changes, 0) << "no sample, no edit";

    giveSample (0);
    setRange (0.2f, 0.6f);
    view.mouseDown (mouseAt (view, { 42, 30 })); // f 0.4: halfway
    EXPECT_FALSE (view.dragEnd);
    EXPECT_NEAR (range().first, 0.4f, 1e-6);
    view.mouseDown (mouseAt (view, { 57, 30 })); // f 0.55: nearer the end
    EXPECT_TRUE (view.dragEnd);
    view.mouseDrag (mouseAt (view, { 12, 30 })); // dragged before the start
    EXPECT_NEAR (range().first, 0.4f, 1e-6);
    EXPECT_NEAR (range().second, 0.401f, 1e-6);
    EXPECT_EQ (changes, 3);
    EXPECT_EQ (edits, 3);
}

TEST_F (WaveEditTest, peaksAreRebuiltOnlyForANewSampleOrWidth)
{
    auto sample = std::make_shared<PadSample>();
    sample->length = 1000;
    for (int i = 0; i < 1000; ++i)
        sample->left.push_back (i == 501 ? -0.8f : 0.25f);
    sample->right = sample->left;
    view.updatePeaks (sample.get(), 100);
    ASSERT_EQ (view.peaks.values.size(), 200u);
    EXPECT_FLOAT_EQ (view.peaks.values[1], 0.25f); // a column of positive frames: min 0, max 0.25
    EXPECT_FLOAT_EQ (view.peaks.values[0], 0.0f);
    EXPECT_FLOAT_EQ (view.peaks.values[100], -0.8f); // column 50 holds frames 500..509
    EXPECT_EQ (view.peaks.builds, 1);

    view.updatePeaks (sample.get(), 100);
    EXPECT_EQ (view.peaks.builds, 1);
    view.updatePeaks (sample.get(), 80);
    EXPECT_EQ (view.peaks.builds, 2);
    auto other = std::make_shared<PadSample> (*sample);
    other->id = PadSample::nextId();
    view.updatePeaks (other.get(), 80);
    EXPECT_EQ (view.peaks.builds, 3);
    view.peaks.sampleId = WaveEdit::invalidSampleId; // the panel's "the sample may have changed"
    view.updatePeaks (other.get(), 80);
    EXPECT_EQ (view.peaks.builds, 4);

    // Painting goes through the same cache.
    pads.setSlotSample (0, other);
    render (view);
    render (view);
    EXPECT_EQ (view.peaks.builds, 5);
    EXPECT_EQ (view.peaks.columns, 100);
}

TEST_F (WaveEditTest, theProxiesReadAndSetSeconds)
{
    giveSample (0, 480000); // 10 s
    setRange (0.25f, 0.75f);
    auto& start = view.startProxy();
    auto& end = view.endProxy();
    EXPECT_EQ (start.getTitle(), "Sample start");
    EXPECT_DOUBLE_EQ (start.valueSpec.getValue(), 2.5);
    EXPECT_EQ (start.valueSpec.getText(), "2.500 seconds");
    EXPECT_DOUBLE_EQ (end.valueSpec.getValue(), 7.5);

    end.valueSpec.setValue (0.0);
    EXPECT_NEAR (range().second, 0.251f, 1e-6);
    start.valueSpec.setValue (1.0);
    EXPECT_NEAR (range().first, 0.1f, 1e-6);
    end.valueSpec.setValue (3600.0);
    EXPECT_FLOAT_EQ (range().second, 1.0f);
    EXPECT_EQ (edits, 3);

    view.index = 1; // an empty pad: nothing is set
    start.valueSpec.setValue (1.0);
    EXPECT_EQ (edits, 3);
    EXPECT_DOUBLE_EQ (start.valueSpec.getValue(), 0.0);
}

TEST_F (WaveEditTest, paintingShadesOutsideTheRangeAndDrawsTheHandlesInTheAccent)
{
    giveSample (0, 48000, 0.5f);
    setRange (0.2f, 0.8f);
    const auto image = render (view);
    const auto accent = juce::Colour (accentBlue);
    // Handles at x sx + 1 .. sx + 2 = 21..22 and ex + 1 .. ex + 2 = 81..82.
    for (int x : { 21, 22, 81, 82 })
        EXPECT_EQ (image.getPixelAt (x, 30).getRed(), accent.getRed()) << x;
    // Before the start and after the end the field is darker than inside, away from the wave.
    EXPECT_LT (brightness (image, 10, 5), brightness (image, 50, 5));
    EXPECT_LT (brightness (image, 92, 5), brightness (image, 50, 5));
    // The wave of a constant 0.5 fills from the middle upwards.
    EXPECT_GT (brightness (image, 50, 20), brightness (image, 50, 5));

    view.index = 3;
    const auto empty = render (view);
    EXPECT_NE (empty.getPixelAt (21, 30).getRed(), accent.getRed());
}

TEST_F (WaveEditTest, theMarkersLettersAndTheTimesReadOnTheWellInEveryTheme)
{
    // The well is mid grey in Light, where the accent's S and E stood at 1.5:1 (and at 3.1:1
    // when held only to the large-text rule, though they are 11 px), and nearly Arctic's own
    // text colour, where the times stood at 1.05:1.
    giveSample (0, 48000, 0.2f); // a low wave, clear of the texts at the top and the bottom
    setRange (0.1f, 0.9f);
    view.setSize (304, 80);
    const int sx = 30; // 300 columns of waveform, the start at a tenth
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        themeDefaults.restore();
        applyThemeLook (theme.values);
        const auto image = render (view);
        const auto strongest = [&image] (juce::Rectangle<int> area, juce::Colour ground)
        { return testkit::strongestContrast (image, area, ground); };
        EXPECT_GE (strongest ({ sx + 5, 2, 10, 11 }, image.getPixelAt (sx + 120, 7)), 4.5) << "S, theme \"" << theme.name << "\"";
        EXPECT_GE (strongest ({ sx + 5, 66, 50, 12 }, image.getPixelAt (sx + 120, 72)), 4.5) << "start time, theme \"" << theme.name << "\"";
    }
    themeDefaults.restore();
}
