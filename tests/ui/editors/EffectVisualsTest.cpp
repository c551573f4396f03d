// The effect visualisations: the factory's table, the frame's timer (under
// the display, on the desktop), the shared helpers, and each display drawn
// into an image and probed where its effect's parameters and live values put
// its curve points, bars and handles.

#include "ui/editors/EffectVisuals.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/ProgramFlags.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "tests/ui/editors/VisualProbes.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/EffectVisual.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/EffectVisualModel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace editortest;
using namespace VisualModel;

namespace
{
using namespace visualtest;

/** Paints of a display seen through a child that covers it. */
struct PaintProbe : juce::Component
{
    // Draws nothing, so the display stays visible below. JUCE paints the children lying over a
    // dirty area along with their parent, so each paint of the display adds one here without the
    // display's own class being touched.
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};
} // namespace

TEST (EffectVisualFactory, everyCodeGetsItsClassTitleAndAccessibility)
{
    // What the table is expected to hold for one effect code. Several codes share a class and
    // differ only in the section's words: ModVisual serves 7, 18, 21, 22 and 26 under the names
    // Voices, Position, Sweep and LFO.
    struct Row
    {
        int code;
        const char* className;
        const char* section;
        // Compared with the row's sectionTranslated; it says nothing about the language in use
        // while the test runs.
        bool translated;
        // Whether createEffectVisual must return a display for the code; with false it would have
        // to return null.
        bool built;
    };
    const Row rows[] = {
        { 2, "HistoryVisual", "Detector", true, true },
        { 4, "TransferVisual", "Transfer", false, true },
        { 5, "ReverbVisual", "Decay", false, true },
        { 6, "DelayVisual", "Taps", false, true },
        { 7, "ModVisual", "Voices", true, true },
        { 9, "HistoryVisual", "Waveform", true, true },
        { 10, "TransferVisual", "Transfer", false, true },
        { 11, "DeEsserVisual", "Band", false, true },
        { 16, "TransferVisual", "Transfer", false, true },
        { 18, "ModVisual", "Position", true, true },
        { 21, "ModVisual", "Sweep", true, true },
        { 22, "ModVisual", "Sweep", true, true },
        { 23, "ColourVisual", "Transfer", false, true },
        { 24, "ColourVisual", "Transfer", false, true },
        { 25, "ColourVisual", "Transfer", false, true },
        { 26, "ModVisual", "LFO", true, true },
        { 27, "ToneVisual", "Wave", false, true },
        { 29, "DuckingVisual", "Key and reduction", true, true },
        { 38, "GateReverbVisual", "Gate", false, true },
        { 39, "NonLinVisual", "Reflections", false, true },
        { 40, "VocalVerbVisual", "Voice and tail", true, true },
        { 41, "StudioVerbVisual", "Decay per frequency", true, true },
        { 51, "HumVisual", "Notch comb", true, true },
        { 52, "LoudnessVisual", "Loudness", false, true },
        { 53, "CleanupVisual", "Working", false, true },
        { 54, "FeedbackVisual", "Notches", false, true },
        { 55, "VoiceVisual", "Pitch / Formant pad", true, true },
        { 56, "PitchVisual", "Detected note", true, true },
        { 60, "SampleDelayVisual", "Delay", false, true },
    };
    for (const auto& expected : rows)
    {
        const auto* row = findEffectVisualRow (expected.code);
        // An ASSERT, since the pointer is read in the lines that follow; a missing row ends the
        // test here instead of crashing it.
        ASSERT_NE (row, nullptr) << expected.code;
        EXPECT_STREQ (row->className, expected.className) << expected.code;
        EXPECT_STREQ (row->sectionName, expected.section) << expected.code;
        EXPECT_EQ (row->sectionTranslated, expected.translated) << expected.code;
        // Just these four codes carry an accessible title. For the others the table must hold a
        // null pointer, and the display built from it must be left out of the accessibility tree.
        const bool accessible = expected.code == 52 || expected.code == 54 || expected.code == 56 || expected.code == 60;
        EXPECT_EQ (row->accessibleTitle != nullptr, accessible) << expected.code;
        if (accessible)
        {
            EXPECT_STREQ (row->accessibleTitle, expected.section) << expected.code;
        }
        EXPECT_EQ (row->built, expected.built) << expected.code;

        // The real effect (or the composite's placeholder for 41 and 53) gets the row's display.
        auto fx = makePrepared (expected.code);
        // makePrepared gives null for a code it cannot build. The placeholder has the same code
        // and a fixed number of parameters, which is enough for the factory to choose a class.
        if (fx == nullptr)
            fx = placeholder (expected.code, expected.code == 41 ? "Studio Vocal Reverb" : "De-plosive + De-click", 8);
        auto visual = createEffectVisual (*fx);
        EXPECT_EQ (visual != nullptr, expected.built) << expected.code;
        if (visual != nullptr)
        {
            EXPECT_EQ (visual->getName(), expected.className);
            EXPECT_EQ (visual->isAccessible(), accessible) << expected.code;
            // A display that is not accessible must have an empty title, so that the section name
            // does not turn up there by accident.
            EXPECT_EQ (visual->getTitle(), accessible ? juce::String (expected.section) : juce::String()) << expected.code;
        }
    }

    // Codes without a row. Both ways of asking have to agree: the lookup finds nothing, and the
    // factory returns null for an effect with that code.
    for (int code : { 3, 12, 13, 14, 17, 20, 61, 115 })
    {
        EXPECT_EQ (findEffectVisualRow (code), nullptr) << code;
        auto fx = makePrepared (code);
        if (fx == nullptr)
            fx = placeholder (code, "Other", 3);
        EXPECT_EQ (createEffectVisual (*fx), nullptr) << code;
    }
    // A code 7 past the first plugin code stands for any hosted plugin: it has no row either and
    // must get no display.
    auto plugin = placeholder (firstPluginTypeCode + 7, "Hosted", 4);
    EXPECT_EQ (createEffectVisual (*plugin), nullptr);
}

TEST (EffectVisualFactory, theGenericEditorShowsTheDisplayAndReservesNoRoomWithoutOne)
{
    // The factory is shared by the whole program. It is taken out first so that the bare editors
    // can be measured without a display, and the one found here is put back at the end so that
    // later tests meet the same state.
    auto previous = setVisualFactory (nullptr);
    auto eq = makePrepared (3);
    auto compressor = makePrepared (4);
    // The bounds must be read before installEffectVisuals runs, because an editor asks for its
    // display while it is being built.
    const auto eqBare = GenericEffectEditor (*eq).getBounds();
    const auto compressorBare = GenericEffectEditor (*compressor).getBounds();

    installEffectVisuals();
    GenericEffectEditor eqEditor (*eq);
    EXPECT_EQ (eqEditor.getVisual(), nullptr);
    // Equal bounds show that an effect without a display does not leave an empty strip where the
    // display would have gone.
    EXPECT_EQ (eqEditor.getBounds(), eqBare);

    GenericEffectEditor editor (*compressor);
    ASSERT_NE (editor.getVisual(), nullptr);
    EXPECT_EQ (editor.getVisual()->getName(), "TransferVisual");
    EXPECT_TRUE (editor.getVisual()->isVisible());
    EXPECT_EQ (editor.getVisual()->getParentComponent(), &editor);
    EXPECT_GT (editor.getHeight(), compressorBare.getHeight());

    // Every effect the registry makes with a display shows it in its generic editor.
    for (int code : { 7, 18, 21, 22, 23, 24, 25, 26, 27, 39, 51, 52, 54, 55, 56, 60 })
    {
        auto fx = makePrepared (code);
        // Stops before the reference is formed from a null pointer. Codes that exist only as
        // placeholders, such as 41 and 53, are therefore not in this list.
        ASSERT_NE (fx, nullptr) << code;
        GenericEffectEditor shown (*fx);
        ASSERT_NE (shown.getVisual(), nullptr) << code;
        EXPECT_EQ (shown.getVisual()->getName(), findEffectVisualRow (code)->className) << code;
        EXPECT_TRUE (shown.getVisual()->isVisible()) << code;
    }
    setVisualFactory (std::move (previous));
}

TEST (EffectVisualHelpers, innerAreaCaptionBoxChoicesAndNoteDivisions)
{
    // The margins are 10 px at the left and right, 26 px at the top for the title and 8 px at the
    // bottom: 200 - 20 = 180 and 150 - 34 = 116. Tests below choose their display sizes from this.
    EXPECT_EQ (innerAreaOf (200, 150), juce::Rectangle<int> (10, 26, 180, 116));
    // 15 x 30 is smaller than the margins in both directions, and the result must be empty and not
    // a rectangle of negative size.
    EXPECT_TRUE (innerAreaOf (15, 30).isEmpty());
    // Position and size are rounded one by one to 10, 27, 100 and 20, then 6 px come off each side
    // and 3 px off the top and bottom, which gives 16, 30, 88 and 14.
    EXPECT_EQ (captionBox ({ 10.4f, 26.6f, 100.3f, 20.2f }), juce::Rectangle<float> (16.0f, 30.0f, 88.0f, 14.0f));

    auto ducking = makePrepared (29);
    const auto toolbar = indexOf (*ducking, "Toolbar");
    // The value is rounded to the nearest choice and held to the list's ends: 0.4 stays at the
    // first choice, 0.5 goes to the second, -3 and 7 land on the ends, and a NaN counts as the
    // first.
    for (auto [value, text] : std::initializer_list<std::pair<float, const char*>> {
             { 0.0f, "Off" }, { 0.4f, "Off" }, { -3.0f, "Off" }, { 0.5f, "On" }, { 7.0f, "On" }, { std::nanf (""), "Off" } })
    {
        // Written straight into the parameter and not through setParamClamped, so that values out
        // of range and NaN really reach choiceTextOf.
        ducking->params[(size_t) toolbar].store (value);
        EXPECT_EQ (choiceTextOf (*ducking, "Toolbar"), text) << value;
    }
    EXPECT_EQ (choiceTextOf (*ducking, "Threshold"), ""); // no choices
    EXPECT_EQ (choiceTextOf (*ducking, "Missing"), "");

    // A beat is a quarter note, so "a/b" is 4a/b beats. A capital T multiplies by 2/3 and a dot by
    // 3/2: 1/2T is 2 x 2/3 = 4/3. A denominator of zero counts as 1, a small t is ignored, and
    // text that is no fraction gives 0.
    for (auto [text, beats] : std::initializer_list<std::pair<const char*, double>> { { "1/4", 1.0 },
                                                                                      { "1/8", 0.5 },
                                                                                      { "1/8T", 1.0 / 3.0 },
                                                                                      { "1/8.", 0.75 },
                                                                                      { "1/16", 0.25 },
                                                                                      { "2/1", 8.0 },
                                                                                      { "1/2T", 4.0 / 3.0 },
                                                                                      { "1/4.", 1.5 },
                                                                                      { "1/0", 4.0 },
                                                                                      { "1/8t", 0.5 },
                                                                                      { "x", 0.0 } })
        EXPECT_NEAR (noteDivisionToBeats (text), beats, 1.0e-12) << text;
}

TEST (EffectVisualHelpers, aStaticDisplayRepaintsOnlyWhenAParameterChanges)
{
    auto delay = makePrepared (6);
    auto visual = visualOf (*delay, 300, 150);
    // The test calls timerCallback by hand, which fixes the moment of each tick; the cast finds
    // the timer behind the component the factory returned.
    auto* timer = dynamic_cast<juce::Timer*> (visual.get());
    ASSERT_NE (timer, nullptr);
    PaintProbe probe;
    visual->addAndMakeVisible (probe);
    probe.setBounds (visual->getLocalBounds());
    probe.setInterceptsMouseClicks (false, false);
    // A component gets paints from the system only through a window of its own or of a parent, so
    // the display goes on the desktop here instead of being drawn into an image.
    visual->addToDesktop (0);
    visual->setVisible (true);
    auto* peer = visual->getPeer();
    ASSERT_NE (peer, nullptr);
    // Paints asked for before a tick (a show, the last tick's) come first: the display is taken
    // as settled once no paint came for 100 ms (at most 3 s on a loaded machine).
    const auto settle = [&]
    {
        // Two clocks run from here: the total time, which ends the wait at 3 s in any case, and
        // the quiet time, which starts again at each paint seen.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto quietSince = start;
        auto seen = probe.paints;
        for (auto now = start; now - start < 3000.0 && now - quietSince < 100.0; now = juce::Time::getMillisecondCounterHiRes())
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            if (probe.paints != seen)
            {
                // Remembering the new count is what lets the next round tell a further paint from
                // this one.
                seen = probe.paints;
                quietSince = juce::Time::getMillisecondCounterHiRes();
            }
        }
    };
    // A paint that should come is waited for up to 2 s (a loaded machine paints late); one that
    // should not is looked for over 100 ms.
    const auto tick = [&] (bool expected = false)
    {
        // Without this a late paint from an earlier show or tick would be counted as the answer to
        // the tick that follows.
        settle();
        const auto before = probe.paints;
        timer->timerCallback();
        // The argument changes only how long to wait, never the result. A caller that expects a
        // paint and gets none still receives false, after 2 s.
        const auto waitMs = expected ? 2000.0 : 100.0;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // Ends at the first paint, so the long limit costs time only when the paint fails to come.
        while (probe.paints <= before && juce::Time::getMillisecondCounterHiRes() - start < waitMs)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return probe.paints > before;
    };
    tick (true); // the first tick fills the cache and repaints
    EXPECT_FALSE (tick());
    const auto time = indexOf (*delay, "Time");
    // 500 ms differs from the default of 375 ms, so the cached value no longer matches and exactly
    // one repaint is due; the next tick finds the two equal again.
    delay->setParamClamped (time, 500.0f);
    EXPECT_TRUE (tick (true));
    EXPECT_FALSE (tick());

    // A NaN is unequal to everything, itself included, so the comparison with the cache reports a
    // change at each tick. The display goes on repainting until a number is back.
    delay->params[(size_t) time].store (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (tick (true));
    EXPECT_TRUE (tick (true));
    delay->setParamClamped (time, 500.0f);
    // One more repaint replaces the cached NaN by 500; from then on the comparison can settle
    // again.
    EXPECT_TRUE (tick (true));
    EXPECT_FALSE (tick());

    // Hidden, a tick reads nothing: a change made and undone while hidden goes unseen.
    visual->setVisible (false);
    delay->setParamClamped (time, 700.0f);
    // If this tick had put 700 into the cache, the return to 500 would look like a change at the
    // next visible tick and the last check would see a paint.
    timer->timerCallback();
    delay->setParamClamped (time, 500.0f);
    visual->setVisible (true);
    // Showing the display asks for a paint of its own. The settling inside tick lets that one pass
    // before it starts to count.
    EXPECT_FALSE (tick());
    visual->removeFromDesktop();
}

TEST (TransferVisual, curvesOfTheRealEffectsAtTheirDefaults)
{
    struct Point
    {
        int code;
        float in, out;
    };
    // Code 4 behaves as threshold -18 dB, ratio 4 and a 6 dB knee. At 0 dB in it gives -18 + 18 /
    // 4 = -13.5, and at the threshold the knee already takes 0.75 x 3 x 3 / 12 = 0.5625 dB. Code
    // 16 falls three times as fast below -45 dB: -50 gives -45 - 15 = -60.
    for (auto p : { Point { 4, -60, -60 }, Point { 4, -18, -18.5625f }, Point { 4, -15, -17.25f }, Point { 4, 0, -13.5f },
                    Point { 16, -60, -90 }, Point { 16, -50, -60 }, Point { 16, -45, -45 }, Point { 10, -60, -67.5f }, Point { 10, -20, -20 } })
    {
        auto fx = makePrepared (p.code);
        EXPECT_NEAR (curveOutputDb (*fx, p.code, p.in), p.out, 1.0e-4) << p.code << " at " << p.in;
    }
    auto hard = makePrepared (4);
    // Without the knee the curve bends at a single point: nothing is taken off at -18 dB, and one
    // dB above it a quarter remains, -18 + 0.25 = -17.75.
    setParam (*hard, "Knee", 0.0f);
    EXPECT_NEAR (curveOutputDb (*hard, 4, -18.0f), -18.0f, 1.0e-4);
    EXPECT_NEAR (curveOutputDb (*hard, 4, -17.0f), -17.75f, 1.0e-4);
    auto bare = placeholder (4, "Compressor", 2); // no names: the fall-backs are the defaults
    EXPECT_NEAR (curveOutputDb (*bare, 4, -15.0f), -17.25f, 1.0e-4);
}

TEST (TransferVisual, theCurveAndTheLiveDotSitWhereTheEffectPutsThem)
{
    auto fx = makePrepared (4);
    // The amplitude is -15 dB as a factor, about 0.178. The effect has to process the signal
    // first, because the live dot is drawn from the level it measured.
    feed (*fx, testkit::sine (1000.0, 48000.0, 48000, std::pow (10.0f, -15.0f / 20.0f)));
    const auto level = fx->inLevelDb.load();
    // The dot's place is worked out from this level, so there is no point in going on if the meter
    // reads something else.
    ASSERT_NEAR (level, -15.0f, 0.2f);
    auto visual = visualOf (*fx);
    const auto image = render (*visual);
    const auto area = innerOf (*visual);
    // Both axes run from -60 to 0 dB, and y is taken from the bottom because image rows count
    // downwards. An input of -15 dB lies at 45 / 60, three quarters of the width.
    const auto map = [&] (float in, float out)
    { return juce::Point<float> (area.getX() + (in + 60.0f) * area.getWidth() / 60.0f, area.getBottom() - (out + 60.0f) * area.getHeight() / 60.0f); };

    const auto dot = map (level, curveOutputDb (*fx, 4, level));
    EXPECT_TRUE (colourNear (image, dot.x, dot.y, juce::Colour (textBright), 30, 1));
    const auto accent = juce::Colour (EffectUi::categoryColour ("Compressor"));
    const auto knee = map (-6.0f, curveOutputDb (*fx, 4, -6.0f)); // 3 dB under the unity line
    EXPECT_TRUE (colourNear (image, knee.x, knee.y, accent, 40, 1));
    // Compression has pulled the curve away from the diagonal here: -6 dB in gives -18 + 12 / 4 =
    // -15 dB out, so the accent colour must be missing at -6 dB out. A display that ignored the
    // effect would draw it there.
    const auto unity = map (-6.0f, -6.0f);
    EXPECT_FALSE (colourNear (image, unity.x, unity.y, accent, 40, 1));
}

TEST (HistoryVisual, aFreshEffectShowsEmptyEnvelopesAndTheNewestStepsAtTheRight)
{
    // One step for every 2 px, held between 40 and 1024: 300 px give 150, 60 px would give 30 and
    // are raised to 40, 3000 px would give 1500 and are cut to 1024.
    EXPECT_EQ (historyStepCount (300.0f), 150);
    EXPECT_EQ (historyStepCount (60.0f), 40);
    EXPECT_EQ (historyStepCount (3000.0f), 1024);
    // The slot is count - steps + step, wrapped into a ring of 1024: 0 - 150 + 0 becomes 874, and
    // 5 - 40 + 39 is 4, the slot written last when the count is 5.
    EXPECT_EQ (historyRingIndex (0, 150, 0), 874u);
    EXPECT_EQ (historyRingIndex (5, 40, 39), 4u);

    auto gate = makePrepared (2);
    const auto accent = juce::Colour (EffectUi::categoryColour ("Gate"));
    // With the margins of 20 px taken off, these widths are the 300, 60 and 3000 px of the step
    // counts above, so the plain case and both limits are painted.
    for (int width : { 320, 80, 3020 })
    {
        auto visual = visualOf (*gate, width, 150);
        const auto image = render (*visual);
        const auto area = innerOf (*visual);
        const auto top = area.getCentreY() - 0.46f * area.getHeight(); // where 0 dB would be
        EXPECT_FALSE (colourNear (image, area.getX() + area.getWidth() * 0.3f, top, accent, 40, 0)) << width;
    }

    // Ten steps at 0 dB after a count of 10: they fill the right end only.
    for (size_t i = 0; i < 10; ++i)
        gate->outHistory[i].store (0.0f);
    // The count is what makes slot 9 the newest. Of the 150 steps shown the last ten are slots 0
    // to 9, which cover 10 x 2 = 20 px at the right end; the steps before them wrap to slots that
    // still hold their starting value.
    gate->historyCount.store (10);
    auto visual = visualOf (*gate, 320, 150);
    const auto image = render (*visual);
    const auto area = innerOf (*visual);
    const auto top = area.getCentreY() - 0.46f * area.getHeight();
    EXPECT_TRUE (colourNear (image, area.getRight() - 3.0f, top, accent, 40, 1));
    // The middle of the plot is far left of those 20 px, so a drawing that began at slot 0 from
    // the left or ignored the count would fail one of these two probes.
    EXPECT_FALSE (colourNear (image, area.getX() + area.getWidth() * 0.5f, top, accent, 40, 1));
}

TEST (HistoryVisual, theGateLampAndTheLimiterCeiling)
{
    auto gate = makePrepared (2);
    // The pair stands on both sides of the limit: at -1.4 dB the gate still counts as open, at
    // exactly -1.5 dB as closed.
    for (auto [gain, colour, text] : std::initializer_list<std::tuple<float, juce::uint32, const char*>> {
             { -1.4f, meterGreen, "OPEN" }, { -1.5f, 0xff555560, "CLOSED" } })
    {
        gate->reductionDb().store (gain);
        auto visual = visualOf (*gate);
        const auto image = render (*visual);
        const auto area = innerOf (*visual);
        // The lamp's box begins 16 px from the right edge and 8 px below the top; 4.5 px more in
        // each direction lead to its middle.
        EXPECT_TRUE (colourNear (image, area.getRight() - 16.0f + 4.5f, area.getY() + 8.0f + 4.5f, juce::Colour (colour), 4, 0)) << gain;
        EXPECT_EQ (gateStateText (gain), text);
    }
    EXPECT_EQ (ceilingText (-1.0f), "CEILING -1.0 dB");
    EXPECT_EQ (ceilingText (-0.3f), "CEILING -0.3 dB");
    auto limiter = makePrepared (9);
    auto visual = visualOf (*limiter);
    // Nothing is probed in this image; the limiter's display only has to paint without failing.
    render (*visual);
}

TEST (DuckingVisual, lanesRangeCaptionAndThreshold)
{
    // The height is split 60 to 40. The key lane loses 2 px at its top and bottom, 60 - 4 = 56;
    // the reduction lane loses 4 px above and 2 px below, 40 - 6 = 34.
    const auto lanes = duckingLanes ({ 0.0f, 0.0f, 200.0f, 100.0f });
    const auto expectRect = [] (juce::Rectangle<float> r, juce::Rectangle<float> expected)
    {
        EXPECT_NEAR (r.getX(), expected.getX(), 1.0e-4);
        EXPECT_NEAR (r.getY(), expected.getY(), 1.0e-4);
        EXPECT_NEAR (r.getWidth(), expected.getWidth(), 1.0e-4);
        EXPECT_NEAR (r.getHeight(), expected.getHeight(), 1.0e-4);
    };
    expectRect (lanes.key, { 0.0f, 2.0f, 200.0f, 56.0f });
    expectRect (lanes.reduction, { 0.0f, 64.0f, 200.0f, 34.0f });
    EXPECT_NEAR (duckingLanes ({ 0.0f, 0.0f, 200.0f, 40.0f }).key.getHeight(), 20.0f, 1.0e-4);
    EXPECT_NEAR (duckingLanes ({ 0.0f, 0.0f, 200.0f, 40.0f }).reduction.getHeight(), 10.0f, 1.0e-4);
    // At 10 px the key lane keeps 6 - 4 = 2 px, while the reduction lane would come to 4 - 6 = -2
    // and must be held at 0.
    EXPECT_NEAR (duckingLanes ({ 0.0f, 0.0f, 200.0f, 10.0f }).key.getHeight(), 2.0f, 1.0e-4);
    EXPECT_FLOAT_EQ (duckingLanes ({ 0.0f, 0.0f, 200.0f, 10.0f }).reduction.getHeight(), 0.0f);
    // The scale is the size of the range without its sign, but at least 6 dB, so a small range is
    // not stretched over the whole lane.
    EXPECT_FLOAT_EQ (duckingScaleDb (-3.0f), 6.0f);
    EXPECT_FLOAT_EQ (duckingScaleDb (-40.0f), 40.0f);

    auto fx = makePrepared (29);
    setParam (*fx, "Range", -3.0f);
    fx->reductionDb().store (-6.34f);
    // The range is set to -3 dB, yet the caption names -6.0 because it shows the scale with its
    // lower limit. The reduction -6.34 is rounded to one decimal.
    EXPECT_EQ (duckingCaption (*fx), "REDUCTION -6.3 dB  (RANGE -6.0 dB)");
    {
        FlagScope<bool> off (ProgramFlags::duckingEnabled, false);
        EXPECT_EQ (duckingCaption (*fx), "REDUCTION -6.3 dB  (RANGE -6.0 dB)"); // Toolbar Off
        // The caption for the off state needs both conditions: the program's flag is off and this
        // effect listens to the toolbar button. Either one alone leaves the figures in place.
        setParam (*fx, "Toolbar", 1.0f);
        EXPECT_EQ (duckingCaption (*fx), "DUCKING IS OFF (toolbar button)");
    }
    // The flag got its old value back at the end of the block, so the figures return although
    // Toolbar is still on.
    EXPECT_EQ (duckingCaption (*fx), "REDUCTION -6.3 dB  (RANGE -6.0 dB)");

    // The default -24 dB threshold line at 60 % of the key lane; a fresh effect reads no ring
    // slot it has not written.
    auto fresh = makePrepared (29);
    auto visual = visualOf (*fresh, 220, 134); // inner area 200 x 100
    const auto image = render (*visual);
    const auto area = innerOf (*visual);
    const auto key = duckingLanes (area).key;
    // On a scale of -60 to 0 dB the threshold lies at (-24 + 60) / 60 = 0.6 of the lane, measured
    // from the bottom.
    const auto ty = key.getBottom() - 0.6f * key.getHeight();
    EXPECT_TRUE (colourNear (image, area.getX() + 1.5f, ty, juce::Colour (0xffe8ff8a), 40, 0));
    // The same column 4 px higher has to be free of the colour, which shows a thin line at that
    // height and not a filled area.
    EXPECT_FALSE (colourNear (image, area.getX() + 1.5f, ty - 4.0f, juce::Colour (0xffe8ff8a), 40, 0));
    EXPECT_EQ (thresholdText (-24.0f), "THRESHOLD -24.0 dB");
}

TEST (DeEsserVisual, bandTintAndReductionAtTheDefaults)
{
    // The band reaches f / (2Q) to each side of its centre: 6500 / 3 = 2166.7 Hz, so it runs from
    // 4333.3 to 8666.7 Hz.
    const auto band = deEsserBandHz (6500.0f, 1.5f);
    EXPECT_NEAR (band.getStart(), 4333.3f, 0.05f);
    EXPECT_NEAR (band.getEnd(), 8666.7f, 0.05f);
    // The axis is logarithmic, with 100 px for each of the three decades from 20 Hz to 20 kHz:
    // log10 (4333.3 / 20) = 2.336 gives 233.6 px.
    EXPECT_NEAR (frequencyX (band.getStart(), 0.0f, 300.0f), 233.6f, 0.05f);
    EXPECT_NEAR (frequencyX (band.getEnd(), 0.0f, 300.0f), 263.7f, 0.05f);
    EXPECT_EQ (kiloHertzText (6500.0f), "6.5 kHz");
    // The reduction is stored as a negative number and shown as a positive depth from 0 to 24 dB:
    // -30 is cut to 24, and a positive value counts as no reduction.
    EXPECT_FLOAT_EQ (deEsserReductionDb (-30.0f), 24.0f);
    EXPECT_FLOAT_EQ (deEsserReductionDb (2.0f), 0.0f);

    auto fx = makePrepared (11);
    const auto accent = juce::Colour (EffectUi::categoryColour ("De-esser"));
    auto visual = visualOf (*fx, 320, 150); // inner area 300 wide at x 10
    auto image = render (*visual);
    const auto area = innerOf (*visual);
    const auto low = area.getBottom() - 3.0f;
    // The probes lie about 1 to 3 px on either side of the band's edges at 233.6 and 263.7 px.
    // They are read near the bottom of the area, and any colour other than the ground counts as
    // tint.
    for (auto [x, tinted] : std::initializer_list<std::pair<float, bool>> { { 231.0f, false }, { 235.0f, true }, { 262.5f, true }, { 266.0f, false } })
        EXPECT_EQ (image.getPixelAt ((int) (area.getX() + x), (int) low) != juce::Colour (innerFill), tinted) << x;

    // At the band's frequency: with no reduction the output lies on the input curve; 12 dB
    // (the Range) sinks it by 80 %.
    const auto yAt = [&] (float depth)
    {
        // At 6500 Hz the exponential has almost died away, so the shape is 0.3 + 0.004 + 0.35 =
        // 0.654 and the input curve stands at 0.9 x 0.654, about 59 % of the height. A depth of
        // 0.8 leaves a fifth of that.
        const auto body = std::log (6500.0f / 400.0f);
        const auto shape = 0.3f + 0.5f * std::exp (-body * body / 1.6f) + 0.35f;
        return area.getBottom() - 0.9f * area.getHeight() * shape * (1.0f - depth);
    };
    const auto fx0 = frequencyX (6500.0f, area.getX(), area.getWidth());
    EXPECT_TRUE (colourNear (image, fx0, yAt (0.0f), accent, 40, 1));
    fx->reductionDb().store (-12.0f);
    // The image is a snapshot of one paint, so the stored reduction shows only after the display
    // has been drawn again.
    image = render (*visual);
    // Without reduction the accent line covered the input curve at this spot. Once the output has
    // sunk, the grey of the input shows here and the accent appears further down.
    EXPECT_TRUE (colourNear (image, fx0, yAt (0.0f), juce::Colour (0xff7b8798), 30, 1));
    EXPECT_FALSE (colourNear (image, fx0, yAt (0.0f), accent, 30, 1));
    EXPECT_TRUE (colourNear (image, fx0, yAt (0.8f), accent, 40, 1));
}

TEST (DelayVisual, tapLabelsTimesAndBars)
{
    // Seven gaps share the width: 164 px put the taps 23 px apart, so only every third gets a
    // label; 444 px give 63 px each, room for all; 64 px give 9 px, which leaves every seventh. A
    // width of zero or less must still return 1, a step that can be used.
    EXPECT_EQ (delayLabelSpacing (200.0f - 36.0f), 3);
    EXPECT_EQ (delayLabelSpacing (480.0f - 36.0f), 1);
    EXPECT_EQ (delayLabelSpacing (100.0f - 36.0f), 7);
    EXPECT_EQ (delayLabelSpacing (0.0f), 1);
    EXPECT_EQ (delayLabelSpacing (-4.0f), 1);
    // Tap 0 is the signal itself and has no time; tap k is labelled k times the delay, so tap 3
    // reads 3 x 375 = 1125 ms.
    EXPECT_EQ (delayTapLabel (0, 375.0), "dry");
    EXPECT_EQ (delayTapLabel (3, 375.0), "1125 ms");
    EXPECT_EQ (delayTapLabel (6, 375.0), "2250 ms");
    EXPECT_EQ (delayTapAlpha (3, 0.0f, false), 89);

    auto fx = makePrepared (6);
    EXPECT_DOUBLE_EQ (delayTimeMs (*fx), 375.0);
    // With Base at 1 the time follows the program's tempo and no longer the Time parameter.
    setParam (*fx, "Base", 1.0f);
    {
        FlagScope<float> tempo (ProgramFlags::programTempo, 120.0f);
        // The time shown is the one the delay uses: its tempo range is 20..400 BPM.
        const std::pair<float, double> shown[] = { { 120.0f, 500.0 }, { 20.0f, 3000.0 }, { 500.0f, 150.0 }, { std::numeric_limits<float>::quiet_NaN(), 500.0 } };
        for (auto [bpm, ms] : shown)
        {
            ProgramFlags::programTempo.store (bpm);
            EXPECT_NEAR (delayTimeMs (*fx), ms, 1.0e-3) << bpm;
        }
    }
    // Back to the fixed 375 ms, since the label probes below depend on how long the label texts
    // are.
    setParam (*fx, "Base", 0.0f);

    auto tiny = visualOf (*fx, 56, 150); // a 36 px area: no span for the taps
    render (*tiny);

    // Which taps carry a label: every one at 480 px, only the dry tap and tap 7 at 100 px (there
    // the long labels spill over their neighbours, so taps 1, 5 and 6 are not probed).
    const auto labelled = [] (const juce::Image& image, juce::Rectangle<float> area, int tap)
    {
        // Tap k sits at k sevenths of the width that remains after 18 px at each side; the same
        // sum places the bars further down. The label is looked for in 5 columns around that point
        // and in the 12 rows of the label line.
        const auto cx = area.getX() + 18.0f + (float) tap * (area.getWidth() - 36.0f) / 7.0f;
        for (int y = (int) (area.getBottom() - 17.0f); y < (int) (area.getBottom() - 5.0f); ++y)
            for (int x = (int) cx - 2; x <= (int) cx + 2; ++x)
                if (channelDistance (image.getPixelAt (x, y), juce::Colour (textDim)) < 40)
                    return true;
        return false;
    };
    // Bit k of each mask belongs to tap k: 0x81 is taps 0 and 7, and 0x9d leaves out taps 1, 5 and
    // 6. The displays are 20 px wider than the 480 and 100 px areas they are named for.
    for (auto [width, taps, probed] : std::initializer_list<std::tuple<int, juce::uint32, juce::uint32>> { { 500, 0xffu, 0xffu }, { 120, 0x81u, 0x9du } })
    {
        auto shown = visualOf (*fx, width, 150);
        const auto image = render (*shown);
        for (int k = 0; k <= 7; ++k)
        {
            if (((probed >> k) & 1u) != 0)
            {
                EXPECT_EQ (labelled (image, innerOf (*shown), k), ((taps >> k) & 1u) != 0) << width << " tap " << k;
            }
        }
    }

    // Feedback 0: every echo is a 2 px bar at alpha 89 over the area.
    setParam (*fx, "Mode", 1.0f);
    setParam (*fx, "Feedback", 0.0f);
    auto visual = visualOf (*fx, 300, 150);
    const auto image = render (*visual);
    const auto area = innerOf (*visual);
    const auto base = area.getBottom() - 20.0f;
    const auto accent = juce::Colour (EffectUi::categoryColour ("Delay"));
    // The bar is see-through, so the pixel to expect is the accent mixed with the ground at 89 of
    // 255 and not the accent itself.
    const auto expected = over (innerFill, accent.withAlpha ((juce::uint8) 89));
    for (int k : { 1, 2, 5 })
    {
        const auto cx = area.getX() + 18.0f + (float) k * (area.getWidth() - 36.0f) / 7.0f;
        // One pixel above the base line lies inside the 2 px bar and four pixels above it is plain
        // ground again, which fixes the bar's height from both sides.
        EXPECT_LE (channelDistance (image.getPixelAt ((int) cx, (int) base - 1), expected), 3) << k;
        EXPECT_EQ (image.getPixelAt ((int) cx, (int) base - 4), juce::Colour (innerFill)) << k;
    }
    const auto dry = area.getX() + 18.0f;
    // The dry bar is opaque and still present 40 px up, so feedback 0 flattens the echoes but not
    // the direct signal.
    EXPECT_LE (channelDistance (image.getPixelAt ((int) dry, (int) base - 40), accent), 3);
}

TEST (ReverbVisual, decayEnvelopeAndCaptions)
{
    // Nothing sounds before the 20 ms pre-delay has passed. The decay time counts from there, so
    // at 0.02 + 2.2 s the envelope is down to 0.001, which is -60 dB.
    EXPECT_FLOAT_EQ (reverbEnvelope (0.019f, 0.02f, 2.2f), 0.0f);
    EXPECT_NEAR (reverbEnvelope (2.22f, 0.02f, 2.2f), 0.001f, 1.0e-6);
    // The plot shows a quarter more than the decay time, 2.2 x 1.25 = 2.75 s, but never less than
    // 0.6 s; a decay of 0.3 s alone would give 0.375 s.
    EXPECT_FLOAT_EQ (reverbSpanSeconds (2.2f), 2.75f);
    EXPECT_FLOAT_EQ (reverbSpanSeconds (0.3f), 0.6f);
    EXPECT_EQ (reverbPreText (20.0f), "PRE 20 ms");
    EXPECT_EQ (reverbDecayText (2.2f, "Hall"), "DECAY 2.2 s  -  HALL");

    auto fx = makePrepared (5);
    auto visual = visualOf (*fx);
    const auto image = render (*visual);
    const auto area = innerOf (*visual);
    // The line's eighth point of 160: t = 2.75 x 8 / 160 s.
    const auto t = 2.75f * 8.0f / 160.0f;
    const auto px = area.getX() + 4.0f + 8.0f * (area.getWidth() - 8.0f) / 160.0f;
    const auto py = area.getBottom() - 6.0f - (area.getHeight() - 24.0f) * reverbEnvelope (t, 0.02f, 2.2f);
    EXPECT_TRUE (colourNear (image, px, py, juce::Colour (textBright), 40, 1));
}

TEST (VocalVerbVisual, layoutOneStepPerPaintAndCaptions)
{
    // The panel takes 30 % of the width, 90 px. 300 - 90 - 202 leaves a gap of 8 px beside the
    // voice lane, and two lanes of 72 px leave 6 px of the height.
    const auto layout = vocalVerbLayout ({ 0.0f, 0.0f, 300.0f, 150.0f });
    EXPECT_FLOAT_EQ (layout.panel.getWidth(), 90.0f);
    EXPECT_FLOAT_EQ (layout.voice.getWidth(), 202.0f);
    EXPECT_FLOAT_EQ (layout.voice.getHeight(), 72.0f);
    EXPECT_FLOAT_EQ (layout.tail.getHeight(), 72.0f);
    // The words change between -0.4 and -0.6 dB, so a tiny movement of the reduction does not make
    // the caption flicker to DUCKING. The de-ess text below has a much smaller limit.
    EXPECT_EQ (vocalTailText (-0.4f), "BLOOM");
    EXPECT_EQ (vocalTailText (-0.6f), "DUCKING -0.6 dB");
    EXPECT_EQ (vocalDeEssText (-0.04f), "5 kHz");
    EXPECT_EQ (vocalDeEssText (-3.14f), "\"s\" -3.14 dB");
    EXPECT_EQ (visualNumberText (62.5), "62.5"); // one decimal holds it: no "62.50"
    EXPECT_EQ (visualNumberText (60.0), "60.0");

    auto fx = makePrepared (40);
    EXPECT_EQ (vocalSettingsText (*fx), "PRE 60.0 ms  -  DECAY 1.8 s  -  PLATE");
    auto visual = visualOf (*fx, 320, 184); // inner area 300 x 150
    const auto area = innerOf (*visual);
    const auto voice = vocalVerbLayout (area).voice;
    // The lane has 256 columns and the newest value stands in the last, number 255. Column 250 is
    // where that value arrives after five more paints.
    const auto newest = voice.getX() + 255.0f * voice.getWidth() / 256.0f;
    const auto older = voice.getX() + 250.0f * voice.getWidth() / 256.0f;
    // Tests the red channel only: a pixel counts as drawn on when it is more than 60 brighter than
    // the dark ground, whose red is 0x17.
    const auto lit = [] (const juce::Image& image, float x, float y)
    { return image.getPixelAt ((int) x, (int) y).getRed() > 0x17 + 60; };

    const auto wave = laneBelowCaptions ("VOICE", vocalSettingsText (*fx), voice);
    // Each render takes the current level as one new step, so the number of render calls in this
    // test is part of what is checked; one more call would shift all columns by one.
    fx->inLevelDb.store (-100.0f);
    auto image = render (*visual);
    EXPECT_FALSE (lit (image, newest, wave.getCentreY()));
    fx->inLevelDb.store (0.0f);
    image = render (*visual);
    EXPECT_TRUE (lit (image, newest, wave.getCentreY()));
    EXPECT_FALSE (lit (image, older, wave.getCentreY()));
    fx->inLevelDb.store (-100.0f);
    for (int paint = 0; paint < 5; ++paint)
        image = render (*visual); // the loud step moves left by one column a paint
    EXPECT_FALSE (lit (image, newest, wave.getCentreY()));
    EXPECT_TRUE (lit (image, older, wave.getCentreY()));

    // Loud steps stay under the captions' line: they reached 4 px under the lane's top, behind
    // "PRE 60.0 ms - DECAY...".
    EXPECT_GE (wave.getY() - voice.getY(), 14.0f);
    fx->inLevelDb.store (0.0f);
    // Twelve loud steps fill 12 x 202 / 256 = 9.5 px at the right end, which covers the 9 px
    // searched below.
    for (int paint = 0; paint < 12; ++paint)
        image = render (*visual);
    const auto figures = captionBacking (vocalSettingsText (*fx), juce::Justification::topRight, voice);
    for (float x = voice.getRight() - 9.0f; x < voice.getRight(); x += 1.0f)
        for (float y = voice.getY() + 1.0f; y < wave.getY(); y += 1.0f)
        {
            // The caption's own letters are bright as well, so its backing is left out, with 1 px
            // around it for soft edges. Any other lit pixel above the wave's lane would come from
            // the wave.
            if (! figures.expanded (1.0f).contains (x, y))
            {
                EXPECT_FALSE (lit (image, x, y)) << x - voice.getX() << ", " << y - voice.getY();
            }
        }
}

TEST (StudioVerbVisual, thePlaceholderShowsTheFallBacks)
{
    // The placeholder's parameters have no names, so each lookup by name fails and studioDecayAt
    // has to work from its built-in values.
    auto fx = placeholder (41, "Studio Vocal Reverb", 19);
    for (auto [hz, seconds] : std::initializer_list<std::pair<float, float>> { { 20.0f, 1.76f }, { 150.0f, 1.80f }, { 1000.0f, 2.06f }, { 8000.0f, 1.32f } })
        EXPECT_NEAR (studioDecayAt (*fx, hz), seconds, 0.005f) << hz;
    EXPECT_EQ (studioRowText ("HIGH", studioDecayAt (*fx, 8000.0f)), "HIGH  1.3 s");
    EXPECT_EQ (studioRowText ("MID", studioDecayAt (*fx, 1000.0f)), "MID  2.1 s");
    EXPECT_EQ (studioRowText ("LOW", studioDecayAt (*fx, 150.0f)), "LOW  1.8 s");

    // Rows draw bars in their colours; an area 29 px wide has no row columns.
    auto visual = visualOf (*fx, 320, 150);
    const auto image = render (*visual);
    const auto area = innerOf (*visual);
    const auto rx = area.getX() + 0.56f * area.getWidth() + 10.0f;
    const auto rowHeight = (area.getHeight() - 4.0f) / 3.0f;
    // The rows are equal thirds of the height less 4 px, in the order HIGH, MID, LOW. Two row
    // heights lead to the third row, and half its height less the 3 px spacing to the middle of
    // its bar.
    const auto lowRow = area.getY() + 2.0f + 2.0f * rowHeight + (rowHeight - 3.0f) / 2.0f;
    bool lowBar = false;
    // The bar's exact start depends on the label beside it, so 30 columns are searched and the
    // loop ends at the first match. The colour is the accent at 0xd9 of 255 mixed with the ground.
    for (int j = 10; j < 40 && ! lowBar; ++j)
        lowBar = colourNear (image, rx + (float) j, lowRow, over (0xff17171b, juce::Colour (accDynamics).withAlpha ((juce::uint8) 0xd9)), 12, 0);
    EXPECT_TRUE (lowBar);
    auto narrow = visualOf (*fx, 49, 150);
    render (*narrow);
}

TEST (EffectVisualHelpers, captionsStandOnABackingThatKeepsTracesAndShapesOffTheirLetters)
{
    // Band labels, trace captions and legends were drawn straight over the shapes under them.
    const juce::Rectangle<float> area (10.0f, 20.0f, 200.0f, 20.0f); // caption box 16..204 x 23..37
    // Measured with the font the captions use, so the expected places hold on a machine where the
    // letters come out wider or narrower.
    const auto textWidth = captionFont().getStringWidthFloat ("HIGH  1.3 s");
    struct Case
    {
        juce::Justification justification;
        float left;
    };
    // The backing reaches 2 px past the text on each side. It therefore starts at 14 for a caption
    // at the left, at 204 less the text and 2 px at the right, and half a text width plus 2 px
    // before the middle, 110, when centred.
    for (const auto& c : { Case { juce::Justification::topLeft, 16.0f - 2.0f }, Case { juce::Justification::centredRight, 204.0f - textWidth - 2.0f },
                           Case { juce::Justification::centred, 110.0f - textWidth / 2.0f - 2.0f } })
    {
        const auto backing = captionBacking ("HIGH  1.3 s", c.justification, area);
        EXPECT_NEAR (backing.getX(), c.left, 0.01f) << c.justification.getFlags();
        EXPECT_NEAR (backing.getWidth(), textWidth + 4.0f, 0.01f);
        EXPECT_GE (backing.getHeight(), captionFont().getHeight());
    }
    EXPECT_TRUE (captionBacking ({}, juce::Justification::topLeft, area).isEmpty());
    // The box inside a 60 px area ends at 54 and the backing may pass it by 2 px, so 56 is the
    // furthest right it can reach, however long the text is.
    EXPECT_LE (captionBacking ("a much longer caption than its little box", juce::Justification::topLeft, { 0.0f, 0.0f, 60.0f, 20.0f }).getRight(), 56.0f)
        << "clipped to the box";

    // Drawn over white stripes (a trace), in red: inside the backing no stripe shows through.
    juce::Image image (juce::Image::ARGB, 220, 60, true);
    {
        // The Graphics lives only in this block, so all drawing has ended before the pixels are
        // read.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        for (int x = 0; x < 220; x += 3)
            g.fillRect (x, 0, 1, 60);
        drawVisualCaption (g, "HIGH  1.3 s", juce::Justification::topLeft, juce::Colours::red, area);
    }
    // The outermost pixel is left out, because the backing's edge may fall between two pixels and
    // mix with a stripe there.
    const auto backing = captionBacking ("HIGH  1.3 s", juce::Justification::topLeft, area).reduced (1.0f);
    int stripes = 0, red = 0;
    for (int y = (int) std::ceil (backing.getY()); y < (int) backing.getBottom(); ++y)
        for (int x = (int) std::ceil (backing.getX()); x < (int) backing.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // White is bright and without colour, the letters are red, so brightness and
            // saturation together tell a stripe that shows through from a letter.
            stripes += p.getBrightness() > 0.6f && p.getSaturation() < 0.2f ? 1 : 0;
            red += p.getRed() > 150 && p.getGreen() < 80 ? 1 : 0;
        }
    EXPECT_EQ (stripes, 0) << "no trace across the letters";
    EXPECT_GT (red, 20) << "the caption itself";
}

TEST (EffectVisualHelpers, aLanesNameAndFiguresShareALineOnlyWhereBothFitApart)
{
    // In the Vocal Reverb's narrow voice lane "VOICE" ran into "PRE 60.0 ms - DECAY 1.8 s - PLATE".
    const juce::String name ("VOICE"), figures ("PRE 60.0 ms  -  DECAY 1.8 s  -  PLATE");
    // The two texts need 8 px between them, and the caption box takes 6 px from each side of the
    // lane, 12 in all.
    const auto needed = captionFont().getStringWidthFloat (name) + 8.0f + captionFont().getStringWidthFloat (figures) + 12.0f;
    struct Case
    {
        float width;
        bool shared;
    };
    // The first two widths lie 2 px on either side of the limit; rounding up and down keeps them
    // there whatever the font's exact width. The third is far too narrow.
    for (const auto& c : { Case { std::ceil (needed) + 2.0f, true }, Case { std::floor (needed) - 2.0f, false }, Case { 60.0f, false } })
        EXPECT_EQ (captionsShareLine (name, figures, { 0.0f, 0.0f, c.width, 40.0f }), c.shared) << c.width;
    // With no figures there is nothing to collide with, so the name always has the line to itself,
    // even in a narrow lane.
    EXPECT_TRUE (captionsShareLine ("KEY", {}, { 0.0f, 0.0f, 60.0f, 20.0f }));
}

TEST (EffectVisualHelpers, aLevelLinesCaptionGoesUnderTheLineWhereThePlotHasNoRoomAbove)
{
    // The Limiter's "CEILING -0.3 dB" sat above a line 3 pixels under the plot's top and was cut.
    const juce::Rectangle<float> area (10.0f, 30.0f, 200.0f, 100.0f);
    struct Case
    {
        float lineY, captionY;
    };
    // The caption normally starts 14 px above its line: 80 gives 66. A line at 42 is the last that
    // allows this; at 41 the caption starts at the line itself and hangs below it.
    for (const auto& c : { Case { 80.0f, 66.0f }, Case { 42.0f, 28.0f }, Case { 41.0f, 41.0f }, Case { 33.0f, 33.0f } })
    {
        const auto caption = levelCaptionArea (area, c.lineY);
        EXPECT_FLOAT_EQ (caption.getY(), c.captionY) << c.lineY;
        // The area may begin slightly above the plot, as 28 does against 30, because the text box
        // starts 3 px further down, at 31.
        EXPECT_GE (captionBox (caption).getY(), area.getY()) << "the text itself stays inside the plot, line at " << c.lineY;
    }
}

TEST (FeedbackVisual, theNotchCountStandsAboveTheFrequencyLabels)
{
    // "4 notches" was drawn over the "5k" label of the frequency row.
    auto fx = makePrepared (54);
    // The display takes its notch count from this readout, so four notches can be shown without
    // feeding any signal.
    fx->readouts[0].store (4.0f);
    auto visual = visualOf (*fx, 300, 150);
    const auto image = render (*visual);
    const auto inner = innerOf (*visual);
    // The labels' row: its 12 pixels end 2 above the area's bottom; the caption is red.
    int redInRow = 0, redAbove = 0;
    // Counts caption-coloured pixels in two bands of the right half: the 12 rows of the frequency
    // labels and the 16 rows directly above.
    for (int x = (int) inner.getCentreX(); x < (int) inner.getRight(); ++x)
    {
        for (int y = (int) inner.getBottom() - 14; y < (int) inner.getBottom() - 2; ++y)
            redInRow += colourNear (image, (float) x, (float) y, juce::Colour (0xffe0594d), 60, 0) ? 1 : 0;
        for (int y = (int) inner.getBottom() - 30; y < (int) inner.getBottom() - 14; ++y)
            redAbove += colourNear (image, (float) x, (float) y, juce::Colour (0xffe0594d), 60, 0) ? 1 : 0;
    }
    EXPECT_EQ (redInRow, 0) << "nothing of the caption in the labels' row";
    // Without this second count a display that drew no caption at all would pass the first check.
    EXPECT_GT (redAbove, 15) << "the caption above it";
}

TEST (GateReverbVisual, theReleaseCaptionMovesLeftOfItsHandleWhereThePlotWouldCutIt)
{
    // In a 300-pixel display the release end lies 76 pixels from the plot's end and
    // "RELEASE 40.0 ms" was cut to "RELEASE 40.0 m".
    auto fx = makePrepared (38);
    auto visual = visualOf (*fx, 300, 150);
    const auto image = render (*visual);
    const auto geometry = gateReverbGeometry (*fx, innerOf (*visual));
    const auto& plot = geometry.plot;
    // Makes sure the case is the one meant: 4 px of distance, the words and the box's 12 px must
    // not fit right of the handle. If they did, the checks below would say nothing about moving
    // the caption.
    ASSERT_GT (geometry.releaseEndX() + 4.0f + captionFont().getStringWidthFloat (gateReleaseText (40.0f)) + 12.0f, plot.getRight())
        << "the words would not fit right of the handle";

    const auto amber = juce::Colour (0xfff0b44a);
    int beyond = 0, before = 0;
    for (int y = (int) plot.getBottom() - 15; y < (int) plot.getBottom() - 5; ++y)
    {
        // Starts one pixel past the plot and runs to the image's edge, so a caption that spills
        // over is found as far out as it may reach.
        for (int x = (int) plot.getRight() + 1; x < image.getWidth(); ++x)
            beyond += colourNear (image, (float) x, (float) y, amber, 40, 0) ? 1 : 0;
        // Stops 8 px before the handle, because handle and caption have the same amber and the
        // handle would add to the count.
        for (int x = (int) plot.getX(); x < (int) geometry.releaseEndX() - 8; ++x)
            before += colourNear (image, (float) x, (float) y, amber, 40, 0) ? 1 : 0;
    }
    EXPECT_EQ (beyond, 0) << "nothing of the caption past the plot";
    EXPECT_GT (before, 60) << "the caption left of the handle (the release slope alone gives about 20)";
}

TEST (GateReverbVisual, theHoldAndHitCaptionsStandOnPlatesOfThePlotsGroundOverTheWave)
{
    // The wave's bars reached into both captions' letters, and the gate's outline crossed the
    // top of "HIT": inside each caption's plate only the plot's ground and the caption's ink show.
    for (const int language : { 0, 1 })
    {
        // The language has to be set before the effect, the display and the texts are made, since
        // the words and their widths depend on it. The old language returns at the end of each
        // round.
        const FlagScope<int> scope (uiLanguage, language);
        auto fx = makePrepared (38);
        auto visual = visualOf (*fx, 300, 150);
        const auto image = render (*visual);
        const auto geometry = gateReverbGeometry (*fx, innerOf (*visual));
        const auto hit = tr ("HIT");
        // Text, placement and colour must match what the display draws, because the plate to
        // search is computed from them and not found in the image.
        const struct
        {
            juce::String text;
            juce::Justification justification;
            juce::Rectangle<float> area;
            juce::Colour ink;
        } captions[] = {
            { gateHoldText (geometry.holdSeconds * 1000.0f), juce::Justification::centred, geometry.holdCaptionArea(), juce::Colour (0xfff0b44a) },
            { hit, juce::Justification::topLeft, geometry.hitCaptionArea (captionFont().getStringWidthFloat (hit)), juce::Colours::white },
        };
        for (const auto& caption : captions)
        {
            // One pixel more than the backing on each side, in whole pixels, so a wave bar that
            // touches the plate's border is found too.
            const auto plate = captionBacking (caption.text, caption.justification, caption.area).expanded (1.0f).getSmallestIntegerContainer();
            ASSERT_FALSE (plate.isEmpty()) << caption.text;
            int foreign = 0, ink = 0;
            for (int y = plate.getY(); y < plate.getBottom(); ++y)
                for (int x = plate.getX(); x < plate.getRight(); ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    // The soft edges of letters are mixtures of ground and ink. The pixel is
                    // compared with 33 such mixtures, from pure ground to pure ink; a pixel that
                    // is near none of them belongs to the wave or the outline.
                    bool onBlend = false;
                    for (int step = 0; step <= 32 && ! onBlend; ++step)
                        onBlend = channelDistance (pixel, juce::Colour (innerFill).interpolatedWith (caption.ink, (float) step / 32.0f)) <= 12;
                    foreign += onBlend ? 0 : 1;
                    ink += channelDistance (pixel, caption.ink) <= 60 ? 1 : 0;
                }
            EXPECT_EQ (foreign, 0) << language << " " << caption.text << ": nothing but ground and ink on its plate";
            // An empty plate would also contain nothing foreign, so some pixels close to the full
            // ink colour are required as well.
            EXPECT_GT (ink, 10) << language << " " << caption.text << ": its letters are drawn";
        }
    }
}

TEST (GateReverbVisual, handlesLabelsAndDrags)
{
    auto fx = makePrepared (38);
    EXPECT_EQ (gateHoldText (250.0f), "HOLD 250.0 ms");
    EXPECT_EQ (gateReleaseText (40.0f), "RELEASE 40.0 ms");
    auto visual = visualOf (*fx, 340, 150);
    const auto image = render (*visual);
    const auto geometry = gateReverbGeometry (*fx, innerOf (*visual));
    // The gate closes fully at 295 ms, and the span is 1.45 times that, 427.75 ms. The handles
    // follow from it: 255 / 427.75 = 0.596 for the hold's end and 295 / 427.75 = 0.690 for the
    // release's.
    EXPECT_NEAR (geometry.spanSeconds, 0.42775f, 1.0e-5);
    EXPECT_EQ (gateSpanText (geometry.spanSeconds), "428 ms");
    const auto& plot = geometry.plot;
    EXPECT_NEAR ((geometry.holdEndX() - plot.getX()) / plot.getWidth(), 0.596f, 0.001f);
    EXPECT_NEAR ((geometry.releaseEndX() - plot.getX()) / plot.getWidth(), 0.690f, 0.001f);
    const auto amber = juce::Colour (0xfff0b44a);
    // The hold handle is drawn at the plot's top and the release handle at its bottom; each is
    // probed at its own end.
    EXPECT_TRUE (colourNear (image, geometry.holdEndX(), plot.getY() + 2.0f, amber, 10, 0));
    EXPECT_TRUE (colourNear (image, geometry.releaseEndX(), plot.getBottom() - 1.0f, amber, 10, 0));

    const auto hold = indexOf (*fx, "Hold"), release = indexOf (*fx, "Release");
    // Which handle a press takes depends on the half of the plot: the hold handle answers in the
    // upper half and the release handle in the lower.
    const auto upper = plot.getY() + plot.getHeight() * 0.25f, lower = plot.getY() + plot.getHeight() * 0.75f;
    // The release handle in the upper half is no handle: the drag moves nothing.
    drag (*visual, { geometry.releaseEndX(), upper }, { { geometry.releaseEndX() + 30.0f, upper } });
    EXPECT_FLOAT_EQ (fx->getParam (release), 40.0f);
    EXPECT_FLOAT_EQ (fx->getParam (hold), 250.0f);
    drag (*visual, { geometry.releaseEndX(), lower }, { { geometry.releaseEndX() + 10.0f, lower } });
    EXPECT_GT (fx->getParam (release), 40.0f);
    EXPECT_EQ (fx->getParam (release), std::round (fx->getParam (release))); // whole ms without Command

    render (*visual);
    // The longer release has stretched the span, so both handles have moved. The geometry is
    // worked out again, or the next press would miss the hold handle.
    const auto afterRelease = gateReverbGeometry (*fx, innerOf (*visual));
    // Dragged far past the left edge, the hold must stop at its smallest value, 10 ms; the drag to
    // the right below must stop at 1000 ms in the same way.
    drag (*visual, { afterRelease.holdEndX(), upper }, { { plot.getX() - 200.0f, upper } });
    EXPECT_FLOAT_EQ (fx->getParam (hold), 10.0f);
    render (*visual);
    const auto shown = gateReverbGeometry (*fx, innerOf (*visual));
    drag (*visual, { shown.holdEndX(), upper }, { { plot.getRight() + 2000.0f, upper } });
    EXPECT_FLOAT_EQ (fx->getParam (hold), 1000.0f);
    // The fall-back of 0 would show up here if the name were not found, so this also checks the
    // lookup by name.
    EXPECT_FLOAT_EQ (paramOr (*fx, "Hold", 0.0f), 1000.0f);

    ParamInfo fine;
    fine.min = 1.0f;
    fine.max = 500.0f;
    fine.step = 0.1f;
    // With true the parameter's own step of 0.1 applies, so 12.34 becomes 12.3. With false the
    // value goes to whole numbers, 12.5 up to 13, and the range is kept in both cases: -4 becomes
    // 1.
    EXPECT_FLOAT_EQ (snapDraggedValue (fine, 12.34f, true), 12.3f);
    EXPECT_FLOAT_EQ (snapDraggedValue (fine, 12.5f, false), 13.0f);
    EXPECT_FLOAT_EQ (snapDraggedValue (fine, -4.0f, false), 1.0f);
}

TEST (VisualThreads, everyDisplayPaintsWhileItsEffectProcessesOnAnotherThread)
{
    // The same codes as in the factory's table, so each display with a row there is painted
    // against a running effect.
    for (int code : { 2, 4, 5, 6, 7, 9, 10, 11, 16, 18, 21, 22, 23, 24, 25, 26, 27, 29, 38, 39, 40, 41, 51, 52, 53, 54, 55, 56, 60 })
    {
        auto fx = makePrepared (code);
        if (fx == nullptr)
            fx = placeholder (code, code == 41 ? "Studio Vocal Reverb" : "De-plosive + De-click", code == 41 ? 19 : 8);
        auto visual = visualOf (*fx);
        // Checked before the thread starts: an ASSERT leaves the test at once, and a std::thread
        // destroyed while it can still be joined ends the program.
        ASSERT_NE (visual, nullptr) << code;

        // Both values are shared with the audio thread by reference, so they must be atomic and
        // must outlive it; the join below sees to the second.
        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        std::thread audio (
            [&]
            {
                const auto noise = testkit::pinkNoise (8192, 9, 0.5f);
                std::vector<float> l (256), r (256);
                // 8192 is a multiple of 256, so the position wraps to 0 exactly at the end and a
                // block never reads past the noise.
                for (uint32_t at = 0; running.load(); at = (at + 256) % 8192)
                {
                    // The effect writes its output into l and r, so both are filled with fresh
                    // noise before each block; otherwise it would process its own output again and
                    // again.
                    std::copy_n (noise.begin() + at, 256, l.begin());
                    std::copy_n (noise.begin() + at, 256, r.begin());
                    fx->processMetered (l.data(), r.data(), noise.data() + at, noise.data() + at, 256);
                    blocks.fetch_add (1);
                }
            });
        // Thirty paints, and on until the audio thread has run a few blocks alongside (a loaded
        // machine may start the thread late), for at most ten seconds.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;
        for (int paint = 0; paint < 30 || (blocks.load() < 4 && juce::Time::getMillisecondCounterHiRes() < deadline); ++paint)
        {
            // The first parameter moves between its default and 0.1 and 0.2 above it, so the
            // effect meets parameter writes from this thread too, and the display has a change to
            // draw.
            fx->setParamClamped (0, fx->paramInfo (0)->def + (float) (paint % 3) * 0.1f);
            render (*visual);
        }
        running.store (false);
        // The thread uses the effect and the local buffers, so it has to end before this round's
        // objects are destroyed.
        audio.join();
        // Shows that the effect really processed during the paints; if the thread never got to
        // run, the round would have tested nothing.
        EXPECT_GT (blocks.load(), 0) << code;
    }
}
