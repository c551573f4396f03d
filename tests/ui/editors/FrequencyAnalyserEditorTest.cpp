// The Spectrum editor: the analysis as a function of the rings (peak places,
// the Side floor, the peak fall, CLEAR against a Mode switch, counts that
// wrap), the choice buttons in both directions and after a preset, the
// colour scheme file, and the display's grid, read-out and note names.

#include "ui/editors/FrequencyAnalyserEditor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/editors/DedicatedEditors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace editortest;

namespace
{
// Must be a power of two, because positions are found by masking with ringLength - 1.
constexpr int ringLength = SpectrumEffect::ringLength;

/** Rings holding a signal per side, the newest sample at count - 1. */
struct Rings
{
    // Both start as zeros, so a part not yet written reads as silence.
    std::vector<float> left = std::vector<float> (ringLength), right = std::vector<float> (ringLength);
    uint32_t count = 0;

    // The count runs on across calls and is never brought back into the ring; the mask does that
    // for each access. Both vectors need the same length, as the left one's size drives the loop.
    void write (const std::vector<float>& l, const std::vector<float>& r)
    {
        for (size_t i = 0; i < l.size(); ++i, ++count)
        {
            left[count & (ringLength - 1)] = l[i];
            right[count & (ringLength - 1)] = r[i];
        }
    }

    bool analyse (SpectrumAnalysis& a, const SpectrumSettings& s) const { return a.analyse (left.data(), right.data(), left.size(), count, s, 48000.0); }
};

// The numbers are choice indices, as in the effect's parameters: source 3 is Side and res 2 is
// High. Hold is on by default, so a test of falling peaks has to turn it off.
SpectrumSettings settings (int res = 1, bool bands = false, bool hold = true, int source = 0, int slope = 0)
{
    SpectrumSettings s;
    s.res = res;
    s.bands = bands;
    s.hold = hold;
    s.source = source;
    s.slope = slope;
    return s;
}

/** The frequency of a plot column. */
double columnHz (size_t c)
{
    // Columns are spaced evenly in log frequency over a factor of 1000: column 0 is 20 Hz, the
    // middle one 632 Hz, and plotWidth itself would be 20 kHz.
    return 20.0 * std::pow (1000.0, (double) c / SpectrumAnalysis::plotWidth);
}
} // namespace

TEST (SpectrumAnalysis, aSinePeaksInItsColumnAndItsThirdOctaveBand)
{
    for (int res : { 0, 2 })
    {
        Rings rings;
        const auto tone = testkit::sine (1000.0, 48000.0, ringLength, 0.5f);
        rings.write (tone, tone);
        // An analysis carries levels and peaks from one call to the next, so the smooth and the
        // band mode each get their own object.
        SpectrumAnalysis smooth, bands;
        for (int t = 0; t < 20; ++t)
        {
            ASSERT_TRUE (rings.analyse (smooth, settings (res)));
            rings.analyse (bands, settings (res, true));
        }
        const auto loudest = (size_t) (std::max_element (smooth.curve.begin(), smooth.curve.end()) - smooth.curve.begin());
        // 0.02 octaves is about 1.4 percent, or 14 Hz around 1000 Hz.
        EXPECT_NEAR (std::log2 (columnHz (loudest) / 1000.0), 0.0, 0.02) << res;
        // A half-scale sine reads about -6 dB through the window's gain correction.
        EXPECT_NEAR (smooth.curve[loudest], -6.0f, 1.5f) << res;
        const auto band = (size_t) (std::max_element (bands.bands.begin(), bands.bands.end()) - bands.bands.begin());
        // An exact comparison is fine here: the value comes straight from the table of centres,
        // and 1000 has an exact float form.
        EXPECT_EQ (SpectrumAnalysis::bandCentres[band], 1000.0f) << res;
        EXPECT_TRUE (std::all_of (smooth.curve.begin(), smooth.curve.end(), [] (float v)
                                  { return std::isfinite (v); }));
    }
}

TEST (SpectrumAnalysis, sideOfEqualChannelsSettlesAtTheFloor)
{
    Rings rings;
    // Equal channels cancel in the difference signal, so Side holds no energy however loud the
    // noise is. The repeated analyses give the levels time to come down to the floor of -180.
    const auto noise = testkit::pinkNoise (ringLength, 3, 0.5f);
    rings.write (noise, noise);
    SpectrumAnalysis a;
    for (int t = 0; t < 200; ++t)
        rings.analyse (a, settings (0, false, true, 3));
    for (float bin : a.binLevels)
        ASSERT_NEAR (bin, -180.0f, 0.01f);
}

TEST (SpectrumAnalysis, heldPeaksFallOnlyWithHoldOffAndClearLeavesTheLiveLevels)
{
    Rings rings;
    const auto tone = testkit::sine (1000.0, 48000.0, ringLength, 0.5f);
    rings.write (tone, tone);
    SpectrumAnalysis a;
    for (int t = 0; t < 20; ++t)
        rings.analyse (a, settings());
    // The column is fixed while the tone is still there, so later checks follow the same peak.
    const auto column = (size_t) (std::max_element (a.curvePeaks.begin(), a.curvePeaks.end()) - a.curvePeaks.begin());
    const float held = a.curvePeaks[column];

    // A full ring of silence overwrites the whole tone. With less, the analysed frame could still
    // hold some of it and lift the peak again.
    rings.write (std::vector<float> (ringLength, 0.0f), std::vector<float> (ringLength, 0.0f));
    rings.analyse (a, settings());
    EXPECT_EQ (a.curvePeaks[column], held) << "Hold on keeps the peak";
    for (int t = 1; t <= 5; ++t)
    {
        rings.analyse (a, settings (1, false, false));
        // Each analysis lowers the peak by 0.48 dB, so after five it is 2.4 dB below the held
        // value. The fall goes by calls, not by clock time.
        EXPECT_NEAR (a.curvePeaks[column], held - 0.48f * (float) t, 1e-3) << t;
    }

    // Copied before clearing, to show that dropping the peaks does not touch the live curve;
    // reset() below drops that too and sets fftSize back to 0, the state before a first analysis.
    const auto live = a.curve;
    a.clearPeaks();
    EXPECT_EQ (a.curve, live);
    EXPECT_TRUE (std::all_of (a.curvePeaks.begin(), a.curvePeaks.end(), [] (float v)
                              { return v == SpectrumAnalysis::nothing; }));
    a.reset();
    EXPECT_TRUE (std::all_of (a.curve.begin(), a.curve.end(), [] (float v)
                              { return v == SpectrumAnalysis::nothing; }));
    EXPECT_EQ (a.fftSize, 0);
}

TEST (SpectrumAnalysis, anyCountReadsInsideTheRingAndEndsAtTheNewestSample)
{
    // The left ring holds its own indices, so each value in the frame tells which position was
    // read. Floats hold whole numbers exactly up to 2^24.
    std::vector<float> left (ringLength), right (ringLength);
    for (int i = 0; i < ringLength; ++i)
    {
        left[(size_t) i] = (float) i;
        right[(size_t) i] = 0.0f;
    }
    // Count 100 ends at index 99 and begins before index 0, so the read wraps to the ring's end.
    // 4294967246 is 2^32 - 50 and ends at ringLength - 51; count 0 ends at ringLength - 1 by
    // unsigned wrap-around.
    for (uint32_t count : { 100u, 4294967246u, 0u, 16384u })
    {
        std::vector<float> frame (4096);
        // The 1 picks the left channel alone: the expected values are the ramp itself, unscaled by
        // the silent right ring.
        SpectrumAnalysis::copyNewest (left.data(), right.data(), count, 4096, 1, frame.data());
        EXPECT_EQ (frame.back(), (float) ((count - 1u) & (ringLength - 1))) << count;
        EXPECT_EQ (frame.front(), (float) ((count - 4096u) & (ringLength - 1))) << count;
        for (float v : frame)
            ASSERT_TRUE (v >= 0.0f && v < ringLength);
    }
    // Without rings nothing is analysed.
    SpectrumAnalysis a;
    // The size of 0 goes with the null pointers, and the false result tells the caller that no
    // levels were produced.
    EXPECT_FALSE (a.analyse (nullptr, nullptr, 0, 100, settings(), 48000.0));
}

namespace
{
// Member order matters: the temporary home is built first and destroyed last, and the editor goes
// before the effect it refers to.
struct SpectrumFixture : ::testing::Test
{
    SpectrumFixture()
    {
        // The scheme is remembered outside the editor, so it is forgotten before an editor is
        // built; otherwise a value from an earlier test would win over this test's folder.
        SpectrumColour::forgetForTests();
        fx = makePrepared (14);
        spectrum = dynamic_cast<SpectrumEffect*> (fx.get());
        editor = std::make_unique<SpectrumEditor> (*spectrum);
        // Ticks now come from the tests' own timerCallback() calls, which keeps the number of
        // analyses exact and stops a tick from slipping in while messages are pumped.
        editor->stopTimer();
    }
    ~SpectrumFixture() override { SpectrumColour::forgetForTests(); }

    // The handler is called directly, so the step back is complete on return and no pumping is
    // needed.
    void rightClick (juce::Component& c) { c.mouseDown (mouse (c, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier))); }
    void leftClick (juce::Button& c)
    {
        // JUCE posts the click as a message, so the button's action runs during the pump below and
        // not inside this call.
        static_cast<juce::Button&> (c).triggerClick();
        ASSERT_TRUE (testkit::pumpPostedCalls());
    }

    testkit::TempDataFolder home;
    std::unique_ptr<InsertEffect> fx;
    // Not owned: points into fx and is valid as long as that is.
    SpectrumEffect* spectrum = nullptr;
    std::unique_ptr<SpectrumEditor> editor;
};
} // namespace

TEST_F (SpectrumFixture, choiceButtonsStepBothWaysAndFollowPresets)
{
    ASSERT_NE (spectrum, nullptr);
    auto& source = *editor->choiceButtons[0];
    EXPECT_EQ (source.getButtonText(), "Source: Mix");
    // Source has four choices, 0 to 3. A right click steps back and wraps from Mix to Side, 0 to
    // 3; the left click steps forward and wraps from 3 to 0.
    rightClick (source);
    EXPECT_EQ (fx->getParam (0), 3.0f);
    EXPECT_EQ (source.getButtonText(), "Source: Side");
    leftClick (source);
    EXPECT_EQ (fx->getParam (0), 0.0f);
    EXPECT_EQ (source.getButtonText(), "Source: Mix");

    const juce::StringArray defaults { "Source: Mix", "Res: Medium", "Mode: Smooth", "Decay: Medium", "Slope: 3 dB", "Range: 90 dB" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (editor->choiceButtons[i]->getButtonText(), defaults[i]);
    EXPECT_EQ (editor->choiceButtons[5]->getRight() + 4, editor->holdButton.getX());
    EXPECT_EQ (editor->holdButton.getX(), 724);
    EXPECT_EQ (editor->colourButton.getX(), 784);
    EXPECT_EQ (editor->clearButton.getX(), 900);

    // A preset moves Res and Hold: the buttons show it at the next tick.
    fx->setParamClamped (1, 2.0f);
    fx->setParamClamped (6, 0.0f);
    // Setting a parameter from outside does not reach the buttons by itself; the next tick reads
    // the values back.
    EXPECT_TRUE (editor->holdButton.getToggleState());
    editor->timerCallback();
    EXPECT_EQ (editor->choiceButtons[1]->getButtonText(), "Res: High");
    EXPECT_FALSE (editor->holdButton.getToggleState());
    // The same tick already analyses with the new Res, and High uses 16384 points.
    EXPECT_EQ (editor->analysis.fftSize, 16384);
}

TEST_F (SpectrumFixture, clearDropsOnlyThePeaksAndAModeSwitchDropsEverything)
{
    const auto tone = testkit::sine (1000.0, 48000.0, 8192, 0.5f);
    for (int t = 0; t < 10; ++t)
    {
        feed (*fx, tone);
        editor->timerCallback();
    }
    const auto live = editor->analysis.curve;
    // Without a clear live level the comparisons after the click could pass on an empty display.
    ASSERT_GT (*std::max_element (live.begin(), live.end()), -20.0f);
    editor->clearButton.triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (editor->analysis.curve, live);
    // As the largest value equals the "nothing" mark, no column holds a peak above it.
    EXPECT_EQ (*std::max_element (editor->analysis.curvePeaks.begin(), editor->analysis.curvePeaks.end()), SpectrumAnalysis::nothing);

    editor->timerCallback();
    leftClick (*editor->choiceButtons[2]);
    EXPECT_EQ (fx->getParam (2), 1.0f);
    EXPECT_TRUE (editor->bandsMode);
    // With the timer stopped, no analysis runs between the click and these checks, so the emptied
    // state can be seen, fftSize 0 included.
    EXPECT_EQ (*std::max_element (editor->analysis.curve.begin(), editor->analysis.curve.end()), SpectrumAnalysis::nothing);
    EXPECT_EQ (*std::max_element (editor->analysis.bands.begin(), editor->analysis.bands.end()), SpectrumAnalysis::nothing);
    EXPECT_EQ (editor->analysis.fftSize, 0);
}

TEST_F (SpectrumFixture, theColourFileIsReadCappedAndWrittenInTheLibraryFolder)
{
    const auto file = SpectrumColour::spectrumColourFile();
    EXPECT_TRUE (file.getFullPathName().startsWith (home.root().getFullPathName()));
    EXPECT_EQ (file.getParentDirectory().getFileName(), "ZantuMix");

    // Numbers are held to 0 .. 3, so 7 gives 3 and -1 gives 0. Text without a number reads as 0,
    // surrounding white space is accepted, and a value beyond 32 bits ends at 3.
    const std::pair<const char*, int> contents[] = { { "7", 3 }, { "-1", 0 }, { "letters", 0 }, { " 2\n", 2 }, { "99999999999999", 3 } };
    for (const auto& [text, scheme] : contents)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
        // Without this, scheme() would answer from memory and the text just written would not be
        // read.
        SpectrumColour::forgetForTests();
        EXPECT_EQ (SpectrumColour::scheme(), scheme) << text;
    }

    // With no file the scheme is Classic, number 0. A right click steps back past it to 3, Neon,
    // and the file holds "3" at once.
    file.deleteFile();
    SpectrumColour::forgetForTests();
    SpectrumEditor classic (*spectrum);
    classic.stopTimer();
    EXPECT_EQ (classic.colourButton.getButtonText(), "COLOR: Classic");
    rightClick (classic.colourButton);
    EXPECT_EQ (classic.colourButton.getButtonText(), "COLOR: Neon");
    EXPECT_EQ (file.loadFileAsString(), "3");
    SpectrumColour::forgetForTests();
    // A second editor after the forget can know about Neon only from the file; its left click then
    // wraps 3 to 0.
    SpectrumEditor next (*spectrum);
    next.stopTimer();
    EXPECT_EQ (next.colourButton.getButtonText(), "COLOR: Neon");
    leftClick (next.colourButton);
    EXPECT_EQ (next.colourButton.getButtonText(), "COLOR: Classic");
}

TEST_F (SpectrumFixture, anUnwritableFolderLeavesTheSchemeWorking)
{
    // The library folder is a file: nothing can be written under it.
    const auto library = SpectrumColour::spectrumColourFile().getParentDirectory();
    // The parent has to exist before a file can take the library folder's place.
    library.getParentDirectory().createDirectory();
    library.deleteRecursively();
    ASSERT_TRUE (library.replaceWithText ("not a folder"));
    SpectrumColour::forgetForTests();
    SpectrumEditor e (*spectrum);
    e.stopTimer();
    leftClick (e.colourButton);
    // The step from 0 to 1 takes effect in memory although it cannot be stored, and the file in
    // the folder's place is still there afterwards.
    EXPECT_EQ (SpectrumColour::scheme(), 1);
    EXPECT_EQ (e.colourButton.getButtonText(), "COLOR: Rainbow");
    EXPECT_TRUE (library.existsAsFile());
    render (e);
}

TEST_F (SpectrumFixture, theGridTheReadOutAndTheNoteNames)
{
    // The line at the bottom of the range is left out: -120 is missing for 120 dB and -60 for 60
    // dB. The step is 20 dB in the first and 10 in the second.
    EXPECT_EQ (SpectrumEditor::levelGrid (120), (std::vector<int> { 0, -20, -40, -60, -80, -100 }));
    EXPECT_EQ (SpectrumEditor::levelGrid (60), (std::vector<int> { 0, -10, -20, -30, -40, -50 }));
    EXPECT_EQ (SpectrumEditor::levelGrid (90).back(), -80);

    EXPECT_EQ (SpectrumEditor::noteName (440.0), "A4 +0c");
    // 12 * log2 (1000 / 440) = 14.21 semitones above A4: 14 lead to B5, and the rest is 21 cents.
    EXPECT_EQ (SpectrumEditor::noteName (1000.0), "B5 +21c");
    // 20 Hz lies 53.51 semitones below A4, about 49 cents above a D# and so almost midway to E;
    // the test leaves the cents unchecked.
    EXPECT_EQ (SpectrumEditor::noteName (20.0).substring (0, 2), "D#");

    const auto& plot = editor->plotArea;
    // The box normally starts 10 pixels right of the pointer, as the +100 case shows. Near the
    // right edge it is held at 232 pixels before the edge, and on the left at 2 pixels inside the
    // plot.
    EXPECT_EQ (editor->readoutBox (plot.getRight() - 1).getX(), plot.getRight() - 232);
    EXPECT_EQ (editor->readoutBox (plot.getX() - 20).getX(), plot.getX() + 2);
    EXPECT_EQ (editor->readoutBox (plot.getX() + 100).getX(), plot.getX() + 110);
    EXPECT_TRUE (editor->readoutText (plot.getX() + 400).endsWith ("-inf dB")) << "nothing measured yet";
    EXPECT_TRUE (editor->readoutText (plot.getX()).startsWith ("20.0 Hz   "));
    EXPECT_TRUE (editor->readoutText (plot.getRight()).startsWith ("20.00 kHz"));

    // Range: levels above 0 dB stay at the top edge, below the range at the bottom.
    EXPECT_EQ (editor->levelY (6.0f), (float) plot.getY());
    EXPECT_EQ (editor->levelY (-300.0f), (float) plot.getBottom());

    // The mouse over the plot shows the read-out; outside it (still in the editor) none.
    editor->mouseMove (mouse (*editor, { 300.0f, 100.0f }));
    EXPECT_EQ (editor->hoverX, 300);
    editor->mouseMove (mouse (*editor, { 300.0f, 340.0f }));
    // -1 means that the mouse is not over the plot.
    EXPECT_EQ (editor->hoverX, -1);
}

TEST_F (SpectrumFixture, theDisplayPaintsHeldPeaksInEveryScheme)
{
    const auto noise = testkit::pinkNoise (16384, 4, 0.5f);
    feed (*fx, noise);
    for (int t = 0; t < 10; ++t)
        editor->timerCallback();
    for (int scheme = 0; scheme < 4; ++scheme)
    {
        SpectrumColour::setScheme (scheme);
        for (bool bands : { false, true })
        {
            fx->setParamClamped (2, bands ? 1.0f : 0.0f);
            // The mode is set through the parameter here and not by a button click, so the display
            // is emptied by hand; levels from the previous round would otherwise carry over.
            editor->resetDisplay();
            feed (*fx, noise);
            for (int t = 0; t < 6; ++t)
                editor->timerCallback();
            const auto image = render (*editor);
            // Some pixel in the lower part of the plot carries the curve's colour.
            bool coloured = false;
            // Saturation tells the curve's colours from greys in whichever scheme is set; the scan
            // stops at the first hit.
            for (int x = 100; x < 900 && ! coloured; x += 5)
                coloured = image.getPixelAt (x, 290).getSaturation() > 0.3f;
            EXPECT_TRUE (coloured) << scheme << bands;
        }
    }
}

TEST (SpectrumFactory, anotherEffectWithTheCodeGetsTheGenericEditor)
{
    installDedicatedEffectEditors();
    auto meter = makePrepared (13);
    auto generic = makeSpectrumEditor (*meter);
    // An effect of another type yields a working generic editor instead of null, so callers need
    // no special case.
    EXPECT_EQ (dynamic_cast<SpectrumEditor*> (generic.get()), nullptr);
    EXPECT_NE (generic, nullptr);
    auto fx = makePrepared (14);
    // This goes through the general factory, which finds the spectrum editor thanks to the
    // installation at the start of the test.
    EXPECT_NE (dynamic_cast<SpectrumEditor*> (createEffectEditor (*fx).get()), nullptr);
}
