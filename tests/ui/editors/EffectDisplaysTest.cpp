// The displays of the modulation, colour, tone, voice, pitch, feedback,
// loudness, cleanup, hum and sample-delay effects: their numbers and texts,
// their pictures probed where the effect's parameters and readouts put the
// curves, bars and markers, their edits written into the effect, and the
// agreement of the readings with the real effects fed a signal.

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/pitch/PitchCorrectorEffect.h"
#include "engine/core/ProgramFlags.h"
#include "tests/support/Analysis.h"
#include "tests/ui/editors/VisualProbes.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace editortest;
using namespace visualtest;
using namespace VisualModel;

namespace
{
// The colour is looked up by the effect's name, not by its type code, so a placeholder or a fake
// gets the accent that belongs to the name it returns.
juce::Colour accentOf (const InsertEffect& fx) { return juce::Colour (EffectUi::categoryColour (fx.name())); }

/** Fixes the moving displays' clock for a test. */
struct ClockScope
{
    // The time lives in a static, so the clock function needs no capture and can outlive this
    // call. That static is shared by all scopes, so keep one scope alive at a time and create it
    // before the render that should see its time.
    explicit ClockScope (double ms)
    {
        now = ms;
        previous = setEffectVisualClock ([]
                                         { return now; });
    }
    // Puts back the clock that was installed before, so a frozen time does not leak into the next
    // test, even when an ASSERT returns early.
    ~ClockScope() { setEffectVisualClock (previous); }
    static inline double now = 0.0;
    VisualClock previous;
};

/** The Pitch Corrector's face as the display reads it, with the key and chord a test sets. */
class FakeCorrector final : public PitchCorrectorEffect
{
public:
    // The infos table is filled by its member initialiser before this body runs, so the defaults
    // can already be read through paramInfo here.
    FakeCorrector() { setParamsToDefaults(); }
    int typeCode() const override { return 56; }
    juce::String name() const override { return "Pitch Corrector"; }
    int numParams() const override { return 2; }
    // The index is not checked: callers must stay within 0 and 1, the range that numParams
    // announces.
    const ParamInfo* paramInfo (int index) const override { return &infos[(size_t) index]; }
    void prepare (double, int) override {}
    void reset() override {}
    // Audio leaves the fake untouched, so its readouts and state hold exactly what a test last
    // stored.
    void process (float*, float*, int) override {}
    State getState() const override { return state; }

    // Fills the four readouts the display reads: the note heard, the target, their distance in
    // cents and the voiced flag. Negative cents mean the note lies below the target: sing (71.2,
    // 71.6) stores -40. The cents are a slot of their own, so a test can overwrite them alone to
    // move the marker.
    void sing (float note, float target)
    {
        readouts[0].store (note);
        readouts[1].store (target);
        readouts[2].store ((note - target) * 100.0f);
        readouts[3].store (1.0f);
    }

    State state;

private:
    // A parameter's value is the index into its choice list: Key 2 is D, and Scale 0, 1 and 2 are
    // Major, Minor and Chromatic. The same numbers are what pitchKeyboardKey is expected to
    // return.
    std::array<ParamInfo, 2> infos { { { "Key", 0.0f, 11.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "C|C#|D|D#|E|F|F#|G|G#|A|A#|B" },
                                       { "Scale", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Major|Minor|Chromatic" } } };
};

// Reads a counter kept in the component's properties. A property that was never set converts to 0,
// so a display that has not set a description yet counts as zero updates.
int descriptionUpdates (const juce::Component& c) { return (int) c.getProperties()["descriptionUpdates"]; }

// Uses EXPECT for all four numbers, so one wrong box reports every side that is off. The failures
// point into this helper, which is why the caller passes a name for the box.
void expectBox (juce::Rectangle<float> r, juce::Rectangle<float> expected, const char* what)
{
    EXPECT_NEAR (r.getX(), expected.getX(), 1.0e-3) << what;
    EXPECT_NEAR (r.getY(), expected.getY(), 1.0e-3) << what;
    EXPECT_NEAR (r.getWidth(), expected.getWidth(), 1.0e-3) << what;
    EXPECT_NEAR (r.getHeight(), expected.getHeight(), 1.0e-3) << what;
}

/** A stereo signal (the same on both sides, scaled) through the effect in blocks of 512. */
void feedStereo (InsertEffect& fx, const std::vector<float>& mono, float rightScale = 1.0f)
{
    // Both buffers are refilled before each call, because the effect may write its output into
    // them and that must not become the next block's input.
    std::vector<float> l (512), r (512);
    for (size_t at = 0; at < mono.size(); at += 512)
    {
        // The last block may be shorter than 512. Only its n samples are handed over, so what is
        // left of the previous block behind them is never processed.
        const auto n = std::min ((size_t) 512, mono.size() - at);
        for (size_t i = 0; i < n; ++i)
        {
            l[i] = mono[at + i];
            r[i] = mono[at + i] * rightScale;
        }
        fx.processMetered (l.data(), r.data(), nullptr, nullptr, (int) n);
    }
}
} // namespace

//==============================================================================
TEST (NonLinVisual, defaultsGeometryCountsAndTexts)
{
    auto fx = makePrepared (39);
    auto visual = visualOf (*fx);
    const auto image = render (*visual);
    const auto area = innerOf (*visual);
    const auto geometry = nonLinGeometry (*fx, area);
    // The band shows 1.3 times pre-delay plus length: 250 ms with no pre-delay gives 325 ms. The
    // tail end therefore stands at 1 / 1.3, about 77 % of the width, whatever the two values are.
    EXPECT_NEAR (geometry.spanSeconds, 0.325f, 1.0e-6);
    // The band starts 16 px below the top of the inner area and loses 42 px of height in total,
    // which leaves 26 px under it for the length handle and its text.
    expectBox (geometry.plot, { area.getX(), area.getY() + 16.0f, area.getWidth(), area.getHeight() - 42.0f }, "band");
    EXPECT_NEAR ((geometry.stopX() - geometry.plot.getX()) / geometry.plot.getWidth(), 1.0f / 1.3f, 1.0e-5);
    EXPECT_EQ (nonLinHeader (*fx), "GATED  -  DENSITY 80 %");
    EXPECT_EQ (nonLinLengthText (geometry.lengthSeconds * 1000.0f), "LENGTH 250.0 ms");
    EXPECT_EQ (nonLinLengthText (333.33f), "LENGTH 333.33 ms");
    for (auto [density, count] : std::initializer_list<std::pair<float, int>> { { 80.0f, 120 }, { 0.0f, 24 }, { 100.0f, 144 } })
        EXPECT_EQ (nonLinReflectionCount (density), count) << density;

    // The STOP bar in amber above the envelope, nothing of it 5 px to the left.
    const auto amber = juce::Colour (0xfff0b44a);
    const auto aboveEnvelope = geometry.plot.getY() + 3.0f;
    EXPECT_TRUE (colourNear (image, geometry.stopX(), aboveEnvelope, amber, 10, 0));
    EXPECT_FALSE (colourNear (image, geometry.stopX() - 5.0f, aboveEnvelope, amber, 40, 0));

    // Any length and pre-delay leave the tail end where it is; the bracket's start moves.
    setParam (*fx, "Length", 700.0f);
    // Now 760 ms are shown in a span of 988 ms. The tail end is still at 760 / 988 = 1 / 1.3,
    // while the pre-delay's end moves from the left edge to about 6 % of the width.
    setParam (*fx, "Pre-Delay", 60.0f);
    const auto moved = nonLinGeometry (*fx, area);
    EXPECT_NEAR (moved.stopX(), geometry.stopX(), 1.0e-3);
    EXPECT_GT (moved.preX(), geometry.preX() + 10.0f);
    render (*visual);

    // A band of no height still paints.
    auto flat = visualOf (*fx, 300, 76);
    // The inner area is 34 px lower than the component, so 76 px leave 42 px, which is exactly
    // what the band gives up above and below itself.
    EXPECT_FLOAT_EQ (nonLinGeometry (*fx, innerOf (*flat)).plot.getHeight(), 0.0f);
    render (*flat);
}

TEST (NonLinVisual, theLengthHandleDragsInTheScaleOnScreen)
{
    auto fx = makePrepared (39);
    auto visual = visualOf (*fx);
    const auto length = indexOf (*fx, "Length");
    const auto ctrlDrag = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    // Paints first and then works out the geometry from the same parameters, so a press lands on
    // the handle as it was last painted. Call it again after each change of the length, or the
    // coordinates belong to the old scale.
    const auto shown = [&]
    {
        render (*visual);
        return nonLinGeometry (*fx, innerOf (*visual));
    };
    // The handle row runs 9 px below the band, inside the strip that holds the length text.
    const auto handleY = [] (const NonLinGeometry& g)
    { return g.plot.getBottom() + 9.0f; };

    // At or left of the band's left edge: the shortest length.
    auto g = shown();
    drag (*visual, { g.stopX() + 8.0f, handleY (g) }, { { g.plot.getX(), handleY (g) } });
    EXPECT_FLOAT_EQ (fx->getParam (length), 50.0f);

    // At the right edge with no pre-delay: 1.3 times the length, whole ms, tenths with Ctrl.
    for (auto [start, mods, expected] : std::initializer_list<std::tuple<float, juce::ModifierKeys, float>> {
             { 250.0f, leftButton, 325.0f }, { 333.3f, leftButton, 433.0f }, { 333.3f, ctrlDrag, 433.3f }, { 900.0f, leftButton, 1000.0f } })
    {
        // The right edge stands for 1.3 times the starting length: 250 gives 325, 333.3 gives
        // 433.29, which becomes 433 in whole ms or 433.3 in tenths, and 900 would give 1170 but is
        // held to the maximum of 1000.
        fx->setParamClamped (length, start);
        g = shown();
        drag (*visual, { g.stopX(), handleY (g) }, { { g.plot.getRight(), handleY (g) } }, mods);
        EXPECT_NEAR (fx->getParam (length), expected, 1.0e-3) << start;
    }

    // The press decides: 8 px beside the tail end drags, also 25 px above the band; 10 px does not.
    for (auto [dx, y, drags] : std::initializer_list<std::tuple<float, float, bool>> {
             { 8.0f, -1.0f, true }, { -8.0f, -25.0f, true }, { 10.0f, -1.0f, false }, { 0.0f, -31.0f, false } })
    {
        // Each case starts from 250 again, because a case that does drag leaves another length
        // behind and the check below compares with 250.
        fx->setParamClamped (length, 250.0f);
        g = shown();
        // In this table a y of -1 stands for the handle row. Any lower value is an offset from the
        // band's top, so -25 presses 25 px above the band and -31 just beyond the reach of the
        // handle.
        const auto pressY = y < -1.5f ? g.plot.getY() + y : handleY (g);
        drag (*visual, { g.stopX() + dx, pressY }, { { g.plot.getX() + 20.0f, pressY } });
        EXPECT_EQ (fx->getParam (length) != 250.0f, drags) << dx << " " << y;
    }

    // A press elsewhere, then a drag over the handle, changes nothing.
    g = shown();
    // The length is still 250 here because the last case of the table must not drag. The path
    // crosses the handle on purpose: whether a drag counts is settled at the press, not on the
    // way.
    drag (*visual, { g.plot.getX() + 30.0f, handleY (g) }, { { g.stopX(), handleY (g) }, { g.plot.getRight(), handleY (g) } });
    EXPECT_FLOAT_EQ (fx->getParam (length), 250.0f);

    // An effect without a "Length" ignores the drag.
    auto bare = placeholder (39, "Non-Lin Reverb", 4);
    // A placeholder with the reverb's code and name but four parameters of its own. The geometry
    // can still be computed for it, so the press does hit the handle's place and only the missing
    // parameter stops the edit.
    auto bareVisual = visualOf (*bare);
    render (*bareVisual);
    g = nonLinGeometry (*bare, innerOf (*bareVisual));
    drag (*bareVisual, { g.stopX(), handleY (g) }, { { g.plot.getRight(), handleY (g) } });
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (bare->getParam (i), 0.0f);
}

//==============================================================================
TEST (ModVisual, lfoShapesAndRates)
{
    struct Row
    {
        const char* shape;
        double phase;
        float value;
    };
    // Phases are in cycles and wrap both ways: 1.75 reads as 0.75, and -0.25 also as 0.75, where
    // Saw Down is 1 - 2 x 0.75 = -0.5. The Random value at half a cycle is sin (23 x 0.5) x cos (7
    // x 0.5), so it repeats from run to run. An unknown shape name falls back to the sine.
    const Row rows[] = { { "Sine", 0.25, 1.0f }, { "Sine", 1.75, -1.0f }, { "Triangle", 0.0, 1.0f }, { "Triangle", 0.5, -1.0f }, { "Square", 0.0, 1.0f }, { "Square", 0.5, -1.0f }, { "Saw Up", 0.0, -1.0f }, { "Saw Up", 0.75, 0.5f }, { "Saw Down", 0.0, 1.0f }, { "Saw Down", -0.25, -0.5f }, { "Random", 0.0, 0.0f }, { "Random", 0.5, (float) (std::sin (11.5) * std::cos (3.5)) }, { "Unknown", 0.25, 1.0f } };
    for (const auto& row : rows)
        EXPECT_NEAR (lfoShapeValue (row.phase, row.shape), row.value, 1.0e-6) << row.shape << " " << row.phase;
    // A phase that is not a number counts as phase 0, where Saw Up starts at -1, so the result
    // stays finite.
    EXPECT_FLOAT_EQ (lfoShapeValue (std::numeric_limits<double>::quiet_NaN(), "Saw Up"), -1.0f);

    // With sync on, the rate comes from the tempo: 120 BPM are two quarter notes a second, so 1/4
    // gives 2 Hz. The scope keeps this tempo for the rest of the test.
    FlagScope<float> tempo (ProgramFlags::programTempo, 120.0f);
    for (int code : { 21, 22 })
    {
        auto fx = makePrepared (code);
        setParam (*fx, "Sync", 1.0f);
        setParam (*fx, "Note", 10.0f);
        // Confirms that index 10 really is the quarter note before the rate is checked, so a
        // reordered choice list fails here with a clear text.
        EXPECT_EQ (choiceTextOf (*fx, "Note"), "1/4");
        EXPECT_DOUBLE_EQ (modRateHz (*fx), 2.0) << code;
        EXPECT_EQ (juce::String (modRateHz (*fx), 2) + " Hz", "2.00 Hz");
        // With sync off the tempo no longer matters and the effect's own default rate shows
        // through, which differs between the two codes.
        setParam (*fx, "Sync", 0.0f);
        EXPECT_NEAR (modRateHz (*fx), code == 21 ? 0.4 : 0.25, 1.0e-6);
    }
    auto chorus = makePrepared (7);
    EXPECT_NEAR (modRateHz (*chorus), 0.6, 1.0e-6);
    // This placeholder has none of the rate parameters, so the result is the fallback of 1 Hz.
    EXPECT_DOUBLE_EQ (modRateHz (*placeholder (26, "Tremolo", 2)), 1.0);
}

TEST (ModVisual, phaserNotchesFollowTheStagesChoice)
{
    ClockScope clock (0.0); // LFO at zero: the notches sit at Freq x (1 + 1.7 k)
    auto fx = makePrepared (21);
    setParam (*fx, "Mix", 100.0f);
    // The display's horizontal axis is logarithmic from 20 Hz to 20 kHz, a ratio of 1000. 800 Hz
    // lands at ln 40 / ln 1000 = 0.534 of the width.
    const auto uOf = [] (double hz)
    { return (float) (std::log (hz / 20.0) / std::log (1000.0)); };
    for (auto [stages, notches] : std::initializer_list<std::pair<float, int>> { { 0.0f, 1 }, { 4.0f, 5 } })
    {
        setParam (*fx, "Stages", stages);
        EXPECT_EQ (phaserNotchCount (*fx), notches);
        auto visual = visualOf (*fx);
        const auto image = render (*visual);
        const auto area = innerOf (*visual);
        const auto accent = accentOf (*fx);
        // Maps a response to the picture: 0 is drawn 8 px above the bottom of the area and 1 is
        // drawn 20 px below its top.
        const auto yOf = [&] (float v)
        { return area.getBottom() - 8.0f - v * (area.getHeight() - 28.0f); };
        for (int k = 0; k < 5; ++k)
        {
            // The five candidates are 800, 2160, 3520, 4880 and 6240 Hz. All five are visited for
            // both stage settings, so the ones beyond the notch count prove that no extra notch
            // appears.
            const auto u = uOf (800.0 * (1.0 + 1.7 * k));
            const auto cut = sweepResponse (*fx, 21, u, 0.0);
            EXPECT_EQ (cut < 0.05f, k < notches) << stages << " notch " << k;
            // The curve must pass through the computed response in every column, whether that is a
            // notch or not, which ties the picture to the same function as the numbers.
            EXPECT_TRUE (colourNear (image, area.getX() + u * area.getWidth(), yOf (cut), accent, 40, 1)) << stages << " notch " << k;
        }
        // Between the first two notches the response is back up.
        EXPECT_GT (sweepResponse (*fx, 21, uOf (1300.0), 0.0), 0.6f);
    }
}

TEST (ModVisual, flangerCombAndTempoPhase)
{
    auto fx = makePrepared (22);
    setParam (*fx, "Mix", 100.0f);
    // 2 ms: the first notch at 250 Hz, then every 500 Hz; the LFO stretches the delay.
    EXPECT_NEAR (sweepResponse (*fx, 22, 250.0f / 8000.0f, 0.0), 0.0f, 1.0e-4);
    // This axis is linear up to 8 kHz, unlike the phaser's. At 500 Hz a 2 ms delay is one whole
    // cycle, so the delayed signal adds up fully again.
    EXPECT_NEAR (sweepResponse (*fx, 22, 500.0f / 8000.0f, 0.0), 1.0f, 1.0e-4);
    EXPECT_GT (sweepResponse (*fx, 22, 250.0f / 8000.0f, 1.0), 0.3f);
    setParam (*fx, "Mix", 0.0f);
    // With no wet signal the comb disappears, even at the frequency that was a full notch above.
    EXPECT_FLOAT_EQ (sweepResponse (*fx, 22, 250.0f / 8000.0f, 0.0), 1.0f);

    // The Tremolo's marker runs along two cycles at the tempo's rate: 1/8 at 120 BPM is 4 Hz,
    // so 125 ms into the clock it sits a quarter of the way across.
    FlagScope<float> tempo (ProgramFlags::programTempo, 120.0f);
    auto tremolo = makePrepared (26);
    EXPECT_DOUBLE_EQ (modRateHz (*tremolo), 4.0);
    for (auto [ms, at] : std::initializer_list<std::pair<double, float>> { { 125.0, 0.25f }, { 375.0, 0.75f } })
    {
        // The clock has to be in place before the render, since the marker is placed while
        // painting. At 375 ms a 4 Hz wave has run 1.5 of the two cycles shown, which is 0.75 of
        // the width.
        ClockScope clock (ms);
        auto visual = visualOf (*tremolo);
        const auto image = render (*visual);
        const auto area = innerOf (*visual);
        // The marker is drawn translucent, so the pixel to look for is the blend of the text
        // colour with the background, not the text colour itself.
        const auto line = over (innerFill, juce::Colour (textBright).withAlpha ((juce::uint8) 0x66));
        EXPECT_TRUE (colourNear (image, area.getX() + at * area.getWidth(), area.getY() + 2.0f, line, 6, 1)) << ms;
        // Probes the mirrored position, 0.75 for a marker at 0.25 and the other way round. A
        // marker drawn at a fixed place, or one running backwards, would be caught here.
        EXPECT_FALSE (colourNear (image, area.getX() + (1.0f - at) * area.getWidth(), area.getY() + 2.0f, line, 6, 1)) << ms;
    }
}

TEST (ModVisual, chorusVoicesAndAutoPanCentre)
{
    ClockScope clock (0.0);
    auto chorus = makePrepared (7);
    const auto accent = accentOf (*chorus);
    const auto faint = over (innerFill, accent.withAlpha ((juce::uint8) 0x73));
    for (int voices : { 1, 4 })
    {
        setParam (*chorus, "Voices", (float) voices);
        EXPECT_EQ (chorusVoiceCount (*chorus), voices);
        auto visual = visualOf (*chorus);
        const auto image = render (*visual);
        const auto area = innerOf (*visual);
        // The factor in brackets is 0.675, so the traces swing about 0.23 of the area's height
        // either side of its centre line.
        const auto yc = area.getCentreY(), As = 0.34f * area.getHeight() * (0.5f * 0.65f + 0.35f);
        // At 1/16 of a cycle: the main trace at sin(-pi/8), the others a quarter cycle apart each.
        const auto x = area.getX() + 0.0625f * area.getWidth() / 2.0f;
        EXPECT_TRUE (colourNear (image, x, yc + std::sin (-juce::MathConstants<float>::pi / 8.0f) * As, accent, 30, 1)) << voices;
        for (int k = 1; k < 4; ++k)
        {
            // At this column the main trace is at -0.38 of the swing and the other three at -0.92,
            // +0.38 and +0.92. No two share a height, so a match can only come from the voice
            // being tested.
            const auto y = yc + std::sin (-juce::MathConstants<float>::twoPi * (0.0625f + (float) k / 4.0f)) * As;
            EXPECT_EQ (colourNear (image, x, y, faint, 14, 1), voices == 4) << voices << " voice " << k;
        }
    }

    auto pan = makePrepared (18);
    const auto panAccent = accentOf (*pan);
    for (auto [centre, lifted] : std::initializer_list<std::pair<float, bool>> { { 0.0f, false }, { 100.0f, true } })
    {
        setParam (*pan, "Centre", centre);
        auto visual = visualOf (*pan);
        const auto image = render (*visual);
        const auto area = innerOf (*visual);
        // Half way across the sine is back at zero: the wave passes 0.4 A above the centre line.
        const auto y = area.getCentreY() - 0.4f * 0.34f * area.getHeight();
        // Both heights are probed in the same column and the expectations swap, so the wave must
        // have moved and not merely been drawn twice. In an area 100 px high the lift is 0.4 x 34
        // = 13.6 px.
        EXPECT_EQ (colourNear (image, area.getCentreX(), y, panAccent, 30, 1), lifted) << centre;
        EXPECT_EQ (colourNear (image, area.getCentreX(), area.getCentreY(), panAccent, 30, 1), ! lifted) << centre;
    }
}

//==============================================================================
TEST (ColourVisual, curvesOfTheThreeEffects)
{
    auto distortion = makePrepared (23);
    setParam (*distortion, "Mode", 4.0f);
    // Two bits give steps of 0.5 in this mode: -0.6 goes to -0.5, -0.2 to 0 and 0.8 to 1. The
    // halfway value 0.25 goes up to 0.5.
    setParam (*distortion, "Bits", 2.0f);
    setParam (*distortion, "Drive", 0.0f);
    for (auto [in, out] : std::initializer_list<std::pair<float, float>> {
             { -1.0f, -1.0f }, { -0.6f, -0.5f }, { -0.2f, 0.0f }, { 0.25f, 0.5f }, { 0.3f, 0.5f }, { 0.8f, 1.0f }, { 1.0f, 1.0f } })
        EXPECT_FLOAT_EQ (colourTransfer (*distortion, 23, in), out) << in;
    // Hard mode keeps the bias's offset; Tube takes it away.
    setParam (*distortion, "Bias", 50.0f);
    setParam (*distortion, "Mode", 1.0f);
    EXPECT_FLOAT_EQ (colourTransfer (*distortion, 23, 0.0f), 0.3f);
    setParam (*distortion, "Mode", 0.0f);
    EXPECT_FLOAT_EQ (colourTransfer (*distortion, 23, 0.0f), 0.0f);

    auto warmer = makePrepared (25);
    setParam (*warmer, "Saturation", 0.0f);
    EXPECT_FLOAT_EQ (colourTransfer (*warmer, 25, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (colourTransfer (*warmer, 25, -1.0f), -1.0f);
    // Even with no saturation the curve is a tanh, divided by tanh (1) so that full scale stays at
    // 1. Half scale therefore comes out at about 0.607 instead of 0.5.
    EXPECT_NEAR (colourTransfer (*warmer, 25, 0.5f), std::tanh (0.5f) / std::tanh (1.0f), 1.0e-6);

    auto saturator = makePrepared (24);
    // Here full scale is not brought back to 1, unlike the curve before. Silence in still gives
    // silence out at the default settings.
    EXPECT_NEAR (colourTransfer (*saturator, 24, 1.0f), 0.715f, 0.01f);
    EXPECT_FLOAT_EQ (colourTransfer (*saturator, 24, 0.0f), 0.0f);
}

TEST (ColourVisual, evenHarmonicBarsShowAsymmetry)
{
    auto saturator = makePrepared (24);
    const auto accent = accentOf (*saturator);
    // Bar i stands 12 px above the bottom at right - 96 + 12 i; the 2nd harmonic is bar 0.
    const auto barProbe = [] (const juce::Image& image, juce::Rectangle<float> area, int i, float aboveBase)
    {
        // The extra 4 px put the probe inside the bar instead of on its left edge: bar 0 is read
        // at 92 px from the right.
        const auto px = area.getRight() - 96.0f + 12.0f * (float) i + 4.0f;
        return image.getPixelAt ((int) px, (int) (area.getBottom() - 12.0f - aboveBase)) != juce::Colour (innerFill);
    };
    {
        // The result starts at the 2nd harmonic, so harmonic k is found at index k - 2 and the 3rd
        // at index 1.
        const auto levels = colourHarmonicLevels (*saturator, 24); // Tape: an odd curve
        for (int k : { 2, 4, 6, 8 })
            EXPECT_LT (levels[(size_t) (k - 2)], 1.0e-4f) << k;
        EXPECT_GT (levels[1], 0.05f); // the 3rd
        auto visual = visualOf (*saturator);
        const auto image = render (*visual);
        const auto area = innerOf (*visual);
        // A harmonic that is absent still gets a stub: painted 1 px above the base line and clear
        // at 3 px. The 3rd harmonic rises above that height.
        EXPECT_TRUE (barProbe (image, area, 0, 1.0f));
        EXPECT_FALSE (barProbe (image, area, 0, 3.0f));
        EXPECT_TRUE (barProbe (image, area, 1, 3.0f));
    }
    setParam (*saturator, "Mode", 1.0f); // Tube
    const auto tube = colourHarmonicLevels (*saturator, 24);
    // Tube bends the two halves of the wave differently, so the 2nd harmonic appears and its bar
    // grows past the stub that Tape showed.
    EXPECT_GT (tube[0], 0.1f);
    auto visual = visualOf (*saturator);
    const auto image = render (*visual);
    EXPECT_TRUE (barProbe (image, innerOf (*visual), 0, 3.0f));
    // The middle column is an input of 0. The curve is expected 0.46 of the area's height times
    // its value there above the centre, so an offset of the curve is visible in the picture as
    // well as in the bars.
    EXPECT_TRUE (colourNear (image, innerOf (*visual).getCentreX(), innerOf (*visual).getCentreY() - 0.46f * innerOf (*visual).getHeight() * colourTransfer (*saturator, 24, 0.0f),
                             accent, 40, 1));

    // A curve of NaN (a stored NaN drive) leaves the bars at their minimum and finite.
    auto broken = makePrepared (23);
    storeParam (*broken, "Drive", std::numeric_limits<float>::quiet_NaN());
    // The levels must read as plain zeros, since a NaN here would go on into the bar heights when
    // the display is painted below.
    for (auto level : colourHarmonicLevels (*broken, 23))
        EXPECT_FLOAT_EQ (level, 0.0f);
    render (*visualOf (*broken));
}

TEST (ToneVisual, wavesCaptionAndRepeatableNoise)
{
    auto fx = makePrepared (27);
    EXPECT_EQ (toneCaption (*fx), "1000 Hz   -18 dB");
    // The frequency is cut to whole Hz, so 440.7 reads 440, while the level keeps one decimal when
    // it has one and drops it for -18.
    setParam (*fx, "Level", -12.5f);
    setParam (*fx, "Freq", 440.7f);
    EXPECT_EQ (toneCaption (*fx), "440 Hz   -12.5 dB");
    setParam (*fx, "Level", -12.3f); // not its float's long tail of digits
    EXPECT_EQ (toneCaption (*fx), "440 Hz   -12.3 dB");

    // The generator and the pink value are passed by reference as the running state of the noise
    // waves. The four shapes below depend on the sample index alone.
    juce::Random rng (7);
    float pink = 0.0f;
    EXPECT_FLOAT_EQ (toneTraceValue ("Square", 0, rng, pink), 1.0f);
    EXPECT_FLOAT_EQ (toneTraceValue ("Saw", 0, rng, pink), -1.0f);
    // The numbers fit a trace of 260 steps: index 13 is 13 x 5 / 260 = 0.25 of a cycle, the sine's
    // top, and index 26 is half a cycle, the triangle's bottom.
    EXPECT_NEAR (toneTraceValue ("Sine", 13, rng, pink), 1.0f, 1.0e-6); // a quarter of a cycle at 5 cycles
    EXPECT_NEAR (toneTraceValue ("Triangle", 26, rng, pink), -1.0f, 1.0e-5);

    // Noise draws the same trace on every paint: the top accent pixel of each probed column agrees.
    for (float wave : { 4.0f, 5.0f })
    {
        setParam (*fx, "Wave", wave);
        auto visual = visualOf (*fx);
        const auto area = innerOf (*visual);
        const auto accent = accentOf (*fx);
        // Reduces a picture to a list of heights: for every seventh column of the left half, the
        // first row from the top whose colour is close to the accent, or -1 if there is none.
        const auto columns = [&] (const juce::Image& image)
        {
            std::vector<int> tops;
            for (int x = (int) area.getX() + 3; x < (int) area.getCentreX(); x += 7)
            {
                int top = -1;
                for (int y = (int) area.getY(); y < (int) area.getBottom() && top < 0; ++y)
                    if (channelDistance (image.getPixelAt (x, y), accent) < 30)
                        top = y;
                tops.push_back (top);
            }
            return tops;
        };
        const auto first = columns (render (*visual));
        EXPECT_EQ (columns (render (*visual)), first) << wave;
        // Two pictures without any trace would also agree, as lists of -1. More than ten columns
        // must therefore hold a trace for the comparison to mean something.
        EXPECT_GT (std::count_if (first.begin(), first.end(), [] (int y)
                                  { return y >= 0; }),
                   10)
            << wave;
    }
}

//==============================================================================
TEST (VoiceVisual, thePadSetsPitchAndFormant)
{
    auto fx = makePrepared (55);
    auto visual = visualOf (*fx, 308, 150); // a pad 288 px wide: 1/48 of it is 6 px
    // The pad takes its size from painting, so this render has to come before the first press.
    render (*visual);
    const auto pad = innerAreaOf (308, 150);
    const auto pitch = indexOf (*fx, "Pitch"), formant = indexOf (*fx, "Formant");
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    const auto press = [&] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        // Both values start at 3, which none of the presses below should produce, so an expected 0
        // can only come from the press itself.
        fx->setParamClamped (pitch, 3.0f);
        fx->setParamClamped (formant, 3.0f);
        visual->mouseDown (mouse (*visual, at, mods));
        return std::pair (fx->getParam (pitch), fx->getParam (formant));
    };
    const auto centre = pad.getCentre().toFloat();
    EXPECT_EQ (press (centre, leftButton), std::pair (0.0f, 0.0f));
    // Right raises the pitch and up raises the formant, with 12 semitones at each edge. The top
    // right corner is therefore the maximum of both.
    EXPECT_EQ (press ({ (float) pad.getRight(), (float) pad.getY() }, leftButton), std::pair (12.0f, 12.0f));
    // The 24 semitones spread over 288 px make 12 px a semitone, so 6 px are half a semitone. Ctrl
    // keeps the half, and the plain press on the next line rounds it up to 1.
    EXPECT_EQ (press (centre + juce::Point<float> (6.0f, 0.0f), ctrl), std::pair (0.5f, 0.0f));
    EXPECT_EQ (press (centre + juce::Point<float> (6.0f, 0.0f), leftButton), std::pair (1.0f, 0.0f));
    EXPECT_EQ (press ({ (float) pad.getX(), (float) pad.getBottom() }, leftButton), std::pair (-12.0f, -12.0f));

    // A drag that leaves the pad holds both at the ends, also one that began outside it.
    drag (*visual, centre, { { centre.x + 1000.0f, centre.y + 1000.0f } });
    // Screen y grows downwards, so leaving at the lower right ends with the pitch at +12 and the
    // formant at -12.
    EXPECT_EQ (std::pair (fx->getParam (pitch), fx->getParam (formant)), std::pair (12.0f, -12.0f));
    drag (*visual, { -40.0f, -40.0f }, { { -50.0f, -60.0f } });
    EXPECT_EQ (std::pair (fx->getParam (pitch), fx->getParam (formant)), std::pair (-12.0f, 12.0f));

    // The dot is drawn where the effect's values put it.
    fx->setParamClamped (pitch, 6.0f);
    fx->setParamClamped (formant, -6.0f);
    const auto image = render (*visual);
    const auto area = innerOf (*visual);
    // Pitch 6 lies (6 + 12) / 24 = 0.75 across. Formant -6 lies 0.75 down from the top, because
    // the vertical axis is turned over.
    EXPECT_TRUE (colourNear (image, area.getX() + 0.75f * area.getWidth(), area.getY() + 0.75f * area.getHeight(), accentOf (*fx), 10, 1));
    EXPECT_EQ (voiceCaption (6.0f, -6.0f), "6.0 st   -6.0 st");

    // A pad that was never painted has no size: presses do nothing.
    auto unpainted = visualOf (*fx);
    fx->setParamClamped (pitch, 2.0f);
    unpainted->mouseDown (mouse (*unpainted, { 150.0f, 80.0f }, leftButton));
    EXPECT_FLOAT_EQ (fx->getParam (pitch), 2.0f);
}

TEST (VoiceVisual, theSetPitchIsThePitchHeard)
{
    for (float semitones : { 12.0f, -5.0f, 7.0f })
    {
        auto fx = makePrepared (55);
        auto visual = visualOf (*fx, 308, 150);
        render (*visual);
        const auto pad = innerAreaOf (308, 150);
        // 12 px a semitone across a 288 px pad.
        const auto x = (float) pad.getCentreX() + semitones * 12.0f;
        // The press is at mid height, which sets the formant to 0, so only the pitch shift acts on
        // the tone.
        visual->mouseDown (mouse (*visual, { x, (float) pad.getCentreY() }, leftButton));
        ASSERT_FLOAT_EQ (fx->getParam (indexOf (*fx, "Pitch")), semitones);
        // A voice-like tone: the corrector core shifts what it can track as voiced.
        std::vector<float> voice (96000, 0.0f);
        // Five partials of 220 Hz with amplitudes falling as 1 / k, from 0.3 down to 0.06.
        for (int k = 1; k <= 5; ++k)
        {
            const auto partial = testkit::sine (220.0 * k, 48000.0, 96000, 0.3f / (float) k);
            for (size_t i = 0; i < voice.size(); ++i)
                voice[i] += partial[i];
        }
        const auto out = throughEffect (*fx, voice);
        // Skips the first second to let the effect settle. The window ends at sample 80768, still
        // inside the 96000 samples that were processed.
        const std::span<const float> tail (out.data() + 48000, 32768);
        // The three settings should sound at 440, about 164.8 and about 329.6 Hz.
        const auto expected = 220.0 * std::pow (2.0, semitones / 12.0);
        // The strongest partial within a fifth either side of where the fundamental should be.
        double peakHz = 0.0, peak = 0.0;
        // The ratio of 1.4 keeps the octave above the expected pitch out of the search, yet at -5
        // semitones an unshifted 220 Hz would be inside it and be found as a wrong peak. Steps of
        // 0.05 % are much finer than the 1 % allowed below.
        for (double hz = expected / 1.4; hz < expected * 1.4; hz *= 1.0005)
            if (const auto a = testkit::goertzelAmplitude (tail, hz, 48000.0); a > peak)
            {
                peak = a;
                peakHz = hz;
            }
        EXPECT_NEAR (peakHz, expected, 0.01 * expected) << semitones;
        // Without a minimum level the loudest spot of an almost silent output could pass as the
        // pitch.
        EXPECT_GT (peak, 0.05) << semitones;
    }
}

//==============================================================================
TEST (PitchVisual, noteNamesLayoutAndTexts)
{
    // 60 is C4 and the octave is counted by rounding down, also below zero: -1 is B-2 and -13 is
    // B-3. Halves go to the even note, so 60.5 stays C4 while 61.5 becomes D4.
    for (auto [note, name] : std::initializer_list<std::pair<float, const char*>> {
             { 60.0f, "C4" }, { 69.0f, "A4" }, { 61.4f, "C#4" }, { 127.0f, "G9" }, { 11.0f, "B-1" }, { 0.0f, "C-1" }, { -1.0f, "B-2" }, { -12.0f, "C-2" }, { -13.0f, "B-3" }, { 60.5f, "C4" }, { 61.5f, "D4" } })
        EXPECT_EQ (midiNoteName (note), name) << note;
    EXPECT_EQ (midiNoteName (std::numeric_limits<float>::quiet_NaN()), "-");

    // The top row takes 52 % of the height, split 55 to 45 across. Below it follow the 14 px bar,
    // a gap of 4, the 16 px info line, a gap of 6 and the keys, which end 2 px above the bottom.
    const auto l = pitchLayout ({ 0.0f, 0.0f, 300.0f, 120.0f });
    expectBox (l.note, { 0.0f, 0.0f, 165.0f, 62.4f }, "note");
    expectBox (l.deviation, { 165.0f, 0.0f, 135.0f, 62.4f }, "deviation");
    expectBox (l.bar, { 10.0f, 62.4f, 280.0f, 14.0f }, "bar");
    expectBox (l.info, { 10.0f, 80.4f, 280.0f, 16.0f }, "info");
    EXPECT_NEAR (l.keysY, 102.4f, 1.0e-3);
    EXPECT_NEAR (l.keysHeight, 15.6f, 1.0e-3);
    // The 280 px of the bar are shared by twelve keys, 23.33 px each, and 2 px of that are the gap
    // between them.
    EXPECT_NEAR (l.keyWidth - 2.0f, 21.33f, 0.01f);
    // Too little room: the keyboard goes first, then the info line.
    EXPECT_FLOAT_EQ (pitchLayout ({ 0.0f, 0.0f, 300.0f, 60.0f }).keysHeight, 0.0f);
    // In 30 px the bar already ends at 29.6, so the info line would start below the area and gets
    // no height.
    EXPECT_NEAR (pitchLayout ({ 0.0f, 0.0f, 300.0f, 30.0f }).info.getHeight(), 0.0f, 1.0e-5);

    PitchKeyChord state;
    EXPECT_EQ (pitchInfoText (state), "no Key Source: scale only");
    state.keyInput = true;
    EXPECT_EQ (pitchInfoText (state), "Chord: -");
    state = { 9, 1, 4, true, true, true };
    EXPECT_EQ (pitchInfoText (state), "Key E minor (auto)    Chord Am");
    // The result is a bit mask by pitch class: A minor sets the bits of A (9), C (0) and E (4).
    EXPECT_EQ (pitchChordTones (state), (1u << 9) | (1u << 0) | (1u << 4));
    state.chordQuality = 40; // held to the table
    EXPECT_EQ (pitchChordText (state), "Chord Adim");
    // Roots beyond an octave wrap round: 19 becomes 7, a G, and 14 becomes 2, a D.
    state = { 19, 2, 14, false, true, true };
    EXPECT_EQ (pitchInfoText (state), "Key D major (auto)    Chord G7");

    EXPECT_EQ (pitchDeviationText (true, -12.4f, 69.0f), "-12 cents  >  A4");
    EXPECT_EQ (pitchDeviationText (false, 0.0f, 0.0f), "no pitch");
    // The name follows the rounded note, so 60.3 is still C4, and the sentence ends with the same
    // info text the display shows.
    EXPECT_EQ (pitchDescription (true, 60.3f, 30.0f, 60.0f, {}), "Detected C4, 30 cents, corrected to C4. no Key Source: scale only");
    EXPECT_EQ (pitchDescription (false, 0.0f, 0.0f, 0.0f, {}), "No pitch detected. no Key Source: scale only");

    // A scale index past the list behaves as Minor. The two checks after the loop tell Chromatic,
    // which has every note, from Major, which lacks the one a semitone above the root.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (pitchScaleHas (3, k), pitchScaleHas (1, k)) << k;
    EXPECT_TRUE (pitchScaleHas (2, 1));
    EXPECT_FALSE (pitchScaleHas (0, 1));
}

TEST (PitchVisual, keyboardChordOutlinesTargetAndDescription)
{
    FakeCorrector fx;
    auto visual = visualOf (fx, 320, 154); // inner area 300 x 120
    ASSERT_NE (visual, nullptr);
    EXPECT_TRUE (visual->isAccessible());
    const auto area = innerOf (*visual);
    const auto l = pitchLayout (area);
    // Keys are counted from the left end of the keyboard, which starts at the key's root. So k is
    // the distance in semitones from the root, not from C.
    const auto keyCentre = [&] (int k)
    { return juce::Point<float> (l.bar.getX() + ((float) k + 0.5f) * l.keyWidth, l.keysY + l.keysHeight / 2.0f); };
    // Lands 1.5 px inside the key's slot, on its outline, while keyCentre stays clear of it.
    // Outline and fill can so be checked apart on the same key.
    const auto keyEdge = [&] (int k)
    { return juce::Point<float> (l.bar.getX() + (float) k * l.keyWidth + 1.5f, l.keysY + l.keysHeight / 2.0f); };
    const auto orange = juce::Colour (0xffff9f1c);

    // Not voiced: "-" and no pitch, no key lit, the bar shows only its centre line.
    auto image = render (*visual);
    EXPECT_TRUE (visual->getDescription().startsWith ("No pitch detected. "));
    EXPECT_EQ (descriptionUpdates (*visual), 1);
    render (*visual);
    EXPECT_EQ (descriptionUpdates (*visual), 1); // the same text is not set again
    for (int k = 0; k < 12; ++k)
        EXPECT_FALSE (colourNear (image, keyCentre (k).x, keyCentre (k).y, accentOf (fx), 12, 0)) << k;

    // E minor detected, A minor heard: the keyboard starts at E, A C E (keys 5, 8, 0) outlined.
    fx.state = { 9, 1, 4, true, true, true };
    image = render (*visual);
    for (int k = 0; k < 12; ++k)
    {
        EXPECT_EQ (colourNear (image, keyEdge (k).x, keyEdge (k).y, orange, 30, 0), k == 0 || k == 5 || k == 8) << k;
        // Notes of the scale are painted in a slightly translucent light colour, so the probe
        // compares with its blend over the background.
        const auto bright = juce::Colour (0xe6d8d8dc);
        EXPECT_EQ (colourNear (image, keyCentre (k).x, keyCentre (k).y, over (innerFill, bright), 12, 0), pitchScaleHas (1, k)) << k;
    }
    EXPECT_EQ (descriptionUpdates (*visual), 2);

    // Voiced, corrected towards 71.6: the C key (k 8 from E) is lit in the accent.
    fx.sing (71.2f, 71.6f);
    image = render (*visual);
    // The lit key follows the target, not the note heard: 71.6 rounds to 72, a C, while 71.2 is
    // still a B, which would be k 7.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (colourNear (image, keyCentre (k).x, keyCentre (k).y, accentOf (fx), 12, 0), k == 8) << k;
    EXPECT_EQ (visual->getDescription(), "Detected B4, -40 cents, corrected to C5. Chord Am");

    // The cents marker: -63 pins it to the left end, +25 puts it a quarter right of centre.
    for (auto [cents, t] : std::initializer_list<std::pair<float, float>> { { -63.2f, -1.0f }, { 25.0f, 0.5f } })
    {
        // Only the cents slot changes. The bar spans 50 cents to each side of its centre, so 25
        // cents are half of one side and -63.2 is held at the end.
        fx.readouts[2].store (cents);
        image = render (*visual);
        const auto cx = l.bar.getCentreX() + t * l.bar.getWidth() / 2.0f;
        EXPECT_TRUE (colourNear (image, cx, l.bar.getCentreY(), accentOf (fx), 12, 0)) << cents;
    }

    // Manual key: "Key" D in Major, no key input.
    fx.state = {};
    // The voiced flag has to go, or the key of the last target would stay lit in the accent and
    // fail the comparison with the plain scale colour.
    fx.readouts[3].store (0.0f);
    fx.setParamClamped (0, 2.0f);
    image = render (*visual);
    const auto bright = over (innerFill, juce::Colour (0xe6d8d8dc));
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (colourNear (image, keyCentre (k).x, keyCentre (k).y, bright, 12, 0), pitchScaleHas (0, k)) << k;
    // The pair is root and scale. With no key input it comes straight from the two parameters: D
    // and Major here, then D and Chromatic.
    EXPECT_EQ (pitchKeyboardKey (fx, pitchKeyChordOf (fx)), std::pair (2, 0));
    fx.setParamClamped (1, 2.0f);
    EXPECT_EQ (pitchKeyboardKey (fx, pitchKeyChordOf (fx)), std::pair (2, 2));
    // Not a corrector: no key state, the parameters' key.
    auto other = placeholder (56, "Pitch Corrector", 2);
    // The code and name are those of the corrector, but the object is not of its class, so the
    // default key state is returned.
    EXPECT_EQ (pitchInfoText (pitchKeyChordOf (*other)), "no Key Source: scale only");
}

TEST (PitchVisual, aSungA4ReadsAsTheCorrectorHearsIt)
{
    auto fx = makePrepared (56);
    feed (*fx, testkit::sine (440.0, 48000.0, 48000, 0.4f));
    // Stops early if the tone was not recognised as voiced, since the readouts checked below
    // describe a pitch only then.
    ASSERT_GT (fx->readouts[3].load(), 0.5f);
    auto visual = visualOf (*fx);
    render (*visual);
    EXPECT_EQ (midiNoteName (fx->readouts[0].load()), "A4");
    const auto description = visual->getDescription();
    ASSERT_TRUE (description.startsWith ("Detected A4, ")) << description;
    const auto shownCents = description.fromFirstOccurrenceOf ("Detected A4, ", false, false).getIntValue();
    // The description rounds to whole cents, so half a cent is the largest difference the text may
    // show from the readout.
    EXPECT_NEAR (shownCents, fx->readouts[2].load(), 0.5f);
    EXPECT_LE (std::abs (shownCents), 5);
}

//==============================================================================
TEST (FeedbackVisual, axisLabelsCaptionsAndDescriptions)
{
    // The value fits a logarithmic axis from 80 Hz to 10 kHz: ln (1234.4 / 80) / ln 125 = 0.567.
    // 60 Hz is below that axis and is held at its left edge.
    EXPECT_NEAR (feedbackX (1234.4f, 0.0f, 1.0f), 0.567f, 0.001f);
    EXPECT_FLOAT_EQ (feedbackX (60.0f, 10.0f, 300.0f), 10.0f);
    EXPECT_NEAR (feedbackX (10000.0f, 10.0f, 300.0f), 310.0f, 1.0e-3);
    // The unit is chosen before rounding: 999.6 is still below 1000 and reads 1000 Hz, while
    // 1000.0 already reads 1.00 kHz.
    for (auto [hz, label] : std::initializer_list<std::pair<float, const char*>> {
             { 1234.4f, "1.23 kHz" }, { 999.6f, "1000 Hz" }, { 1000.0f, "1.00 kHz" }, { 60.0f, "60 Hz" }, { 450.5f, "450 Hz" } })
        EXPECT_EQ (feedbackNotchLabel (hz), label) << hz;
    EXPECT_EQ (feedbackCaption (0), "0 notches");
    EXPECT_EQ (feedbackCaption (1), "1 notch");
    EXPECT_EQ (feedbackCaption (5), "5 notches");

    auto fx = makePrepared (54);
    auto visual = visualOf (*fx);
    ASSERT_TRUE (visual->isAccessible());
    auto image = render (*visual);
    EXPECT_EQ (visual->getDescription(), "No notches");
    const auto area = innerOf (*visual);
    const auto red = juce::Colour (0xffe0594d);
    const auto lineY = area.getCentreY();

    fx->readouts[0].store (1.0f);
    fx->readouts[1].store (1234.4f);
    image = render (*visual);
    EXPECT_EQ (visual->getDescription(), "1 notches. Newest: 1234 Hz");
    // Markers are drawn on whole pixels, so the expected position is cut to an integer in the same
    // way before it is probed.
    EXPECT_TRUE (colourNear (image, std::trunc (area.getX() + 0.567f * area.getWidth()), lineY, red, 4, 1));

    // The first readout is the number of notches and the next three are the newest frequencies.
    // With five notches the text still lists three, in the order of the slots.
    fx->readouts[0].store (5.0f);
    fx->readouts[1].store (450.0f);
    fx->readouts[2].store (3000.0f);
    fx->readouts[3].store (60.0f);
    image = render (*visual);
    EXPECT_EQ (visual->getDescription(), "5 notches. Newest: 450 Hz, 3000 Hz, 60 Hz");
    for (auto hz : { 450.0f, 3000.0f, 60.0f })
        EXPECT_TRUE (colourNear (image, std::trunc (feedbackX (hz, area.getX(), area.getWidth())), lineY, red, 4, 0)) << hz;
    // The earlier marker must be gone, which shows that each paint starts from the current
    // readouts.
    EXPECT_FALSE (colourNear (image, std::trunc (feedbackX (1234.4f, area.getX(), area.getWidth())), lineY, red, 30, 1));
    const auto updates = descriptionUpdates (*visual);
    render (*visual);
    EXPECT_EQ (descriptionUpdates (*visual), updates);
}

TEST (FeedbackVisual, theMarkerSitsAtTheNotchTheKillerSet)
{
    auto fx = makePrepared (54);
    setParam (*fx, "Sensitivity", 2.0f);
    // One bin of a 2048 point transform at 48 kHz is 23.4375 Hz. The tone on bin 64 is exactly
    // 1500 Hz, so it falls on the centre of a bin, and its amplitude of 0.316 stands far above the
    // quiet noise.
    const auto bin = 48000.0 / 2048.0;
    auto signal = testkit::whiteNoise (20 * 1024, 11u, 0.01f * std::sqrt (3.0f));
    const auto tone = testkit::sine (64 * bin, 48000.0, 20 * 1024, (float) testkit::dbToGain (-10.0));
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += tone[i];
    feed (*fx, signal);
    ASSERT_EQ ((int) fx->readouts[0].load(), 1);
    const auto notch = fx->readouts[1].load();
    EXPECT_NEAR (notch, 64 * bin, bin * 0.1);
    auto visual = visualOf (*fx);
    const auto image = render (*visual);
    const auto area = innerOf (*visual);
    EXPECT_TRUE (colourNear (image, std::trunc (feedbackX (notch, area.getX(), area.getWidth())), area.getCentreY(), juce::Colour (0xffe0594d), 4, 0));
    // The expected text is built from the readout, because the notch may lie up to a tenth of a
    // bin, about 2.3 Hz, beside the tone.
    EXPECT_EQ (visual->getDescription(), "1 notches. Newest: " + juce::String (juce::roundToInt (notch)) + " Hz");
}

//==============================================================================
TEST (LoudnessVisual, textsColoursAndLayout)
{
    // -70 is the floor that stands for silence and is shown as dashes or spelled out. -68.5 is
    // already an ordinary reading.
    EXPECT_EQ (loudnessBigText (-70.0f), "--");
    EXPECT_EQ (loudnessBigText (-68.5f), "-68.5");
    EXPECT_EQ (loudnessGainText (0.0f), "+0.0 dB applied");
    EXPECT_EQ (loudnessGainText (-2.34f), "-2.3 dB applied");
    EXPECT_EQ (loudnessGainText (-0.0f), "+0.0 dB applied"); // a negative zero is no cut
    EXPECT_EQ (loudnessBottomText (-16.0f, -70.0f), "target -16.0     momentary --");
    EXPECT_EQ (loudnessBottomText (-16.0f, -20.04f), "target -16.0     momentary -20.0");
    EXPECT_EQ (loudnessDescription (-70.0f, -16.0f, 0.0f), "Short-term silence, target -16.0, gain 0.0 decibels");
    EXPECT_EQ (loudnessDescription (-14.2f, -16.0f, 1.5f), "Short-term -14.2 LUFS, target -16.0, gain 1.5 decibels");
    EXPECT_EQ (loudnessDescription (-70.0f, -16.0f, -0.0f), "Short-term silence, target -16.0, gain 0.0 decibels");
    // The limits belong to the milder colour: 1 dB above the target is still green and 3 dB still
    // amber, while 3.1 dB is red.
    for (auto [level, colour] : std::initializer_list<std::pair<float, juce::uint32>> {
             { -16.0f, 0xff4ac05a }, { -14.5f, 0xffe0c040 }, { -12.9f, 0xffd84a3a }, { -15.0f, 0xff4ac05a }, { -13.0f, 0xffe0c040 } })
        EXPECT_EQ (loudnessFillColour (level, -16.0f), colour) << level;
    // Levels outside the scale are held at its ends and NaN counts as empty, so the fill can never
    // leave the bar.
    EXPECT_FLOAT_EQ (loudnessFraction (3.0f), 1.0f);
    EXPECT_FLOAT_EQ (loudnessFraction (-40.0f), 0.0f);
    EXPECT_FLOAT_EQ (loudnessFraction (std::numeric_limits<float>::quiet_NaN()), 0.0f);

    const auto l = loudnessLayout ({ 0.0f, 0.0f, 300.0f, 100.0f });
    EXPECT_FLOAT_EQ (l.bigFont, 40.0f);
    expectBox (l.big, { 0.0f, 0.0f, 180.0f, 55.0f }, "big");
    expectBox (l.label, { 186.0f, 0.0f, 114.0f, 27.5f }, "label"); // drawn in (186, 0, 114, 28)
    expectBox (l.bar, { 10.0f, 55.0f, 280.0f, 16.0f }, "bar");
    expectBox (l.bottom, { 0.0f, 74.0f, 300.0f, 26.0f }, "bottom");
}

TEST (LoudnessVisual, barFillAndTargetMark)
{
    auto fx = makePrepared (52);
    fx->reset();
    auto visual = visualOf (*fx, 320, 134); // inner area 300 x 100
    ASSERT_TRUE (visual->isAccessible());
    auto image = render (*visual);
    EXPECT_EQ (visual->getDescription(), "Short-term silence, target -16.0, gain 0.0 decibels");
    const auto l = loudnessLayout (innerOf (*visual));
    const auto& bar = l.bar;
    const auto white = juce::Colour (0xffffffff);
    const auto markX = [&] (float target)
    { return bar.getX() + loudnessFraction (target) * bar.getWidth(); };
    // Probed 1 px above the bar, where the mark sticks out and no fill can cover it.
    EXPECT_TRUE (colourNear (image, markX (-16.0f) - 0.5f, bar.getY() - 1.0f, white, 4, 0));
    EXPECT_TRUE (colourNear (image, bar.getX() + 30.0f, bar.getCentreY(), juce::Colour (0xff101012), 4, 0)); // empty

    for (auto [level, colour] : std::initializer_list<std::pair<float, juce::uint32>> { { -16.0f, 0xff4ac05a }, { -14.5f, 0xffe0c040 }, { -12.9f, 0xffd84a3a } })
    {
        fx->readouts[0].store (level);
        image = render (*visual);
        EXPECT_TRUE (colourNear (image, bar.getX() + 30.0f, bar.getCentreY(), juce::Colour (colour), 4, 0)) << level;
        // Just 4 px beyond the end of the fill the bar must still be dark, which pins down the
        // length of the fill as well as its colour.
        EXPECT_TRUE (colourNear (image, bar.getX() + loudnessFraction (level) * bar.getWidth() + 4.0f, bar.getCentreY(), juce::Colour (0xff101012), 4, 0));
    }
    // A target below the bar's scale puts the mark 1 px left of the bar.
    storeParam (*fx, "Target", -40.0f);
    image = render (*visual);
    EXPECT_TRUE (colourNear (image, bar.getX() - 0.5f, bar.getY() - 1.0f, white, 4, 0));
    EXPECT_FALSE (colourNear (image, markX (-16.0f) - 0.5f, bar.getY() - 1.0f, white, 40, 0));
}

TEST (LoudnessVisual, showsTheLoudnessTheMeterSuiteMeasures)
{
    // Four seconds are longer than the 3 s window of short-term loudness, so the window is full. A
    // 1 kHz sine at -23 dB peak on both channels reads about -23 LUFS.
    const auto sine = testkit::sine (1000.0, 48000.0, 4 * 48000, (float) testkit::dbToGain (-23.0));
    auto target = makePrepared (52);
    feedStereo (*target, sine);
    auto suite = makePrepared (115);
    ASSERT_NE (dynamic_cast<MeterSuiteEffect*> (suite.get()), nullptr);
    feedStereo (*suite, sine);
    const auto measured = target->readouts[0].load();
    const auto suiteShort = dynamic_cast<MeterSuiteEffect&> (*suite).shortTermLufs.load();
    EXPECT_NEAR (measured, -23.0f, 0.05f);
    EXPECT_NEAR (measured, suiteShort, 0.05f);
    EXPECT_EQ (loudnessBigText (measured), juce::String ((double) suiteShort, 1));
    auto visual = visualOf (*target);
    render (*visual);
    EXPECT_TRUE (visual->getDescription().startsWith ("Short-term -23.0 LUFS")) << visual->getDescription();
}

//==============================================================================
TEST (CleanupVisual, boxesReductionAndClicks)
{
    const auto l = cleanupLayout ({ 0.0f, 0.0f, 300.0f, 100.0f }, -30.0f);
    expectBox (l.plosiveTitle, { 10.0f, 6.0f, 280.0f, 14.0f }, "title");
    expectBox (l.bar, { 10.0f, 20.0f, 280.0f, 14.0f }, "bar");
    expectBox (l.fill, { 10.0f, 20.0f, 280.0f, 14.0f }, "full fill");
    expectBox (l.clicksTitle, { 10.0f, 56.0f, 280.0f, 14.0f }, "clicks title");
    expectBox (l.clicks, { 10.0f, 70.0f, 280.0f, 24.0f }, "clicks");
    EXPECT_FLOAT_EQ (cleanupLayout ({ 0.0f, 0.0f, 300.0f, 100.0f }, 0.0f).fill.getWidth(), 0.0f);
    // The bar is full at 24 dB of reduction: 6 dB fill a quarter, 70 of 280 px, and 30 dB are held
    // to the full width.
    EXPECT_FLOAT_EQ (cleanupLayout ({ 0.0f, 0.0f, 300.0f, 100.0f }, -6.0f).fill.getWidth(), 70.0f);
    EXPECT_FLOAT_EQ (cleanupLayout ({ 0.0f, 0.0f, 300.0f, 10.0f }, -6.0f).bar.getHeight(), 0.0f);
    EXPECT_EQ (cleanupReductionText (-30.0f), "30.0 dB");
    EXPECT_EQ (cleanupReductionText (-6.3f), "6.3 dB");
    EXPECT_EQ (cleanupReductionText (0.0f), "0.0 dB");
    // Clicks are counted whole, so a fraction is cut off, not rounded: 12.9 shows 12.
    EXPECT_EQ (cleanupClicksText (12.9f), "12");
    EXPECT_EQ (cleanupClicksText (0.0f), "0");
    EXPECT_EQ (cleanupClicksText (std::numeric_limits<float>::quiet_NaN()), "0");

    auto fx = placeholder (53, "De-plosive + De-click", 8);
    auto visual = visualOf (*fx, 320, 134);
    EXPECT_FALSE (visual->isAccessible());
    const auto bar = cleanupLayout (innerOf (*visual), -30.0f).bar;
    const auto accent = juce::Colour (accDynamics);
    auto image = render (*visual);
    EXPECT_FALSE (colourNear (image, bar.getX() + 20.0f, bar.getCentreY(), accent, 30, 0));
    fx->readouts[0].store (-30.0f);
    image = render (*visual);
    EXPECT_TRUE (colourNear (image, bar.getX() + 20.0f, bar.getCentreY(), accent, 4, 0));
    // 30 dB are more than the bar can show, so the fill must reach its right end.
    EXPECT_TRUE (colourNear (image, bar.getRight() - 3.0f, bar.getY() + 1.0f, accent, 4, 0));
}

TEST (HumVisual, theCombOfHarmonics)
{
    // A mains frequency of zero or NaN falls back to 60 Hz, so the caption and the comb always
    // have a base.
    EXPECT_FLOAT_EQ (humFundamental (0.0f), 60.0f);
    EXPECT_FLOAT_EQ (humFundamental (std::numeric_limits<float>::quiet_NaN()), 60.0f);
    EXPECT_FLOAT_EQ (humFundamental (50.0f), 50.0f);
    EXPECT_EQ (humMarkers (50.0f, 5), (std::vector<float> { 50.0f, 100.0f, 150.0f, 200.0f, 250.0f }));
    // Markers stop at 1 kHz: the 16th harmonic of 60 Hz is 960 Hz and the 17th would be 1020 Hz,
    // so 16 of the 20 remain.
    const auto sixty = humMarkers (60.0f, 20);
    ASSERT_EQ (sixty.size(), 16u);
    EXPECT_FLOAT_EQ (sixty.back(), 960.0f);
    EXPECT_TRUE (humMarkers (60.0f, 0).empty());
    EXPECT_TRUE (humMarkers (std::numeric_limits<float>::infinity(), 5).empty());
    EXPECT_EQ (humCaption (50.0f), "mains 50.0 Hz");
    EXPECT_FLOAT_EQ (humX (30.0f, 10.0f, 300.0f), 10.0f);
    EXPECT_NEAR (humX (1000.0f, 10.0f, 300.0f), 310.0f, 1.0e-3);

    auto fx = makePrepared (51);
    setParam (*fx, "Mains", 0.0f);
    // The display takes the fundamental from the readout, which the effect sets while it
    // processes. A tenth of a second of hum is enough, and the next line makes sure of it.
    feed (*fx, testkit::sine (50.0, 48000.0, 4800, 0.1f));
    ASSERT_FLOAT_EQ (fx->readouts[0].load(), 50.0f);
    auto visual = visualOf (*fx);
    const auto area = innerOf (*visual);
    const auto accent = accentOf (*fx);
    const auto lineY = area.getCentreY();
    for (auto [harmonics, marked] : std::initializer_list<std::pair<float, int>> { { 5.0f, 5 }, { 0.0f, 0 }, { 20.0f, 19 } })
    {
        storeParam (*fx, "Harmonics", harmonics);
        const auto image = render (*visual);
        for (int n = 1; n <= 19; ++n) // 1 kHz itself is the area's right edge
        {
            const auto f = (float) n * 50.0f;
            // Every harmonic is probed for each setting, so the markers must end exactly at the
            // chosen count and vanish completely at 0.
            EXPECT_EQ (colourNear (image, std::trunc (humX (f, area.getX(), area.getWidth())), lineY, accent, 4, 0), n <= marked)
                << harmonics << " harmonic " << n;
        }
    }
}

TEST (SampleDelayVisual, rowsTextsAndDescription)
{
    EXPECT_EQ (sampleDelayRowText (480.0f), "480.0 samples   =   10.000 ms @ 48 kHz");
    EXPECT_EQ (sampleDelayRowText (60000.0f), "60000.0 samples   =   1250.000 ms @ 48 kHz");
    EXPECT_FLOAT_EQ (sampleDelayFillWidth (0.0f, 264.0f), 2.0f);
    EXPECT_FLOAT_EQ (sampleDelayFillWidth (60000.0f, 264.0f), 264.0f);
    // The bar's full scale is 52800 samples: 480 of them fill 2.4 of 264 px. Anything longer is
    // held to the full width, and 0 or NaN keep the 2 px minimum.
    EXPECT_NEAR (sampleDelayFillWidth (480.0f, 264.0f), 264.0f * 480.0f / 52800.0f, 1.0e-4);
    EXPECT_FLOAT_EQ (sampleDelayFillWidth (std::numeric_limits<float>::quiet_NaN(), 264.0f), 2.0f);
    EXPECT_EQ (sampleDelayDescription (true, 480.0f, 480.0f), "Stereo. Left 480.0 samples, right 480.0 samples");
    EXPECT_EQ (sampleDelayDescription (false, 0.0f, 12.5f), "Dual mono. Left 0.0 samples, right 12.5 samples");

    // The real effect at 10 ms in Stereo: both rows at 480 samples.
    auto fx = makePrepared (60);
    setParam (*fx, "Delay", 10.0f);
    // The rows show readouts, not the parameter, so the effect has to run once before the 10 ms
    // appear as 480 samples.
    feed (*fx, testkit::sine (1000.0, 48000.0, 2048, 0.1f));
    ASSERT_FLOAT_EQ (fx->readouts[0].load(), 480.0f);
    ASSERT_FLOAT_EQ (fx->readouts[1].load(), 480.0f);
    auto visual = visualOf (*fx, 316, 114); // inner area 296 x 80 at (10, 26): rows (18, 30, 280, 36) and (18, 66, 280, 36)
    ASSERT_TRUE (visual->isAccessible());
    auto image = render (*visual);
    EXPECT_EQ (visual->getDescription(), "Stereo. Left 480.0 samples, right 480.0 samples");
    EXPECT_EQ (descriptionUpdates (*visual), 1);
    const auto accent = accentOf (*fx);
    // The fill starts 2 px inside the bar, and the bar is 16 px narrower than its row, which
    // leaves 260 px for the full scale.
    const auto barX = 18.0f + 16.0f + 2.0f, barWidth = 280.0f - 16.0f - 4.0f;
    const auto rowBarY = [] (int row)
    { return 30.0f + 36.0f * (float) row + 8.0f; };
    const auto filled = [&] (const juce::Image& im, int row, float at)
    { return colourNear (im, barX + at, rowBarY (row), accent, 4, 0); };
    const auto share = 480.0f / 52800.0f * barWidth; // 2.4 px
    for (int row : { 0, 1 })
    {
        EXPECT_TRUE (filled (image, row, 0.5f)) << row;
        EXPECT_FALSE (filled (image, row, share + 2.0f)) << row;
    }

    // Left 0 keeps a 2 px fill; 60000 fills the bar.
    fx->readouts[0].store (0.0f);
    fx->readouts[1].store (60000.0f);
    image = render (*visual);
    EXPECT_TRUE (filled (image, 0, 0.5f));
    EXPECT_FALSE (filled (image, 0, 3.5f));
    EXPECT_TRUE (filled (image, 1, barWidth - 4.0f));
    // Two stores but one paint: the description counts one more update, because it is compared and
    // set when the display is painted.
    EXPECT_EQ (descriptionUpdates (*visual), 2);
    render (*visual);
    EXPECT_EQ (descriptionUpdates (*visual), 2);
}
