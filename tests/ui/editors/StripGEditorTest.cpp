// The Channel Strip's editor: its layout, the chain row and badges for both EQ
// positions, the value label replacements, the auto-release state, the end of
// noise learning, the meters' ballistics and repaint economy, the EQ curve's
// geometry, and the panel controls' sizes, names and colours.

#include "ui/editors/StripGEditor.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/DedicatedEditors.h"

#include <gtest/gtest.h>

#include <map>

using namespace editortest;
using StripGUi::HMeter;

namespace
{
// Tests the strip's editor at three levels: the whole editor on a prepared effect, single meters
// fed by a lambda, and the curve's geometry as plain functions. The fixture stops the editor's
// timer, so parameters set on the effect show after a manual timerCallback, while clicks reach the
// effect once the posted calls are pumped. Meters advance one step per tick call, which makes
// their timing countable. Curve tests turn EQ values into filter sections with curveSections and
// those into pixels with curvePoints.
struct StripFixture : ::testing::Test
{
    StripFixture()
    {
        fx = makePrepared (42);
        strip = dynamic_cast<StripGEffect*> (fx.get());
        editor = std::make_unique<StripGEditor> (*strip);
        // From here on time passes only when a test calls timerCallback, so the tests can count
        // ticks.
        editor->stopTimer();
    }

    StripGUi::CapKnob* knob (int p)
    {
        // Knobs are looked up by parameter index, so a test does not depend on their order in the
        // editor.
        for (auto* k : editor->knobs)
            if (k->paramIndex == p)
                return k;
        return nullptr;
    }

    std::vector<juce::Button*> pillsOf (int p)
    {
        // Keeps the order of the bindings. The tests rely on it: the position in the result is the
        // value the pill writes.
        std::vector<juce::Button*> found;
        for (const auto& b : editor->pillBindings)
            if (b.paramIndex == p)
                found.push_back (b.button);
        return found;
    }

    juce::Button* lamp (int p)
    {
        for (const auto& b : editor->lampBindings)
            if (b.paramIndex == p)
                return b.button;
        return nullptr;
    }

    // Declared before the editor and so destroyed after it, since the editor works on this effect.
    // The strip pointer is a second view of the same object and owns nothing.
    std::unique_ptr<InsertEffect> fx;
    StripGEffect* strip = nullptr;
    std::unique_ptr<StripGEditor> editor;
};
} // namespace

TEST_F (StripFixture, laysOutTheSevenSectionsAndTheMetersAtTheirPlaces)
{
    ASSERT_NE (strip, nullptr);
    EXPECT_EQ (editor->getWidth(), 720);
    EXPECT_EQ (editor->getHeight(), 946);
    // The boxes tile two columns with gaps of 8 pixels across and 6 down. On the right 177 + 157 +
    // 6 gives 340, then 503, and the de-esser's 158 pixels, one more than its neighbours, make
    // that column end at 661 like the EQ on the left (177 + 484). The bottom row starts 6 below,
    // at 667.
    const std::map<int, juce::Rectangle<int>> boxes {
        { StripGEditor::inputSection, { 4, 58, 704, 113 } },
        { StripGEditor::eqSection, { 4, 177, 400, 484 } },
        { StripGEditor::denoiseSection, { 412, 177, 296, 157 } },
        { StripGEditor::expanderSection, { 412, 340, 296, 157 } },
        { StripGEditor::deEsserSection, { 412, 503, 296, 158 } },
        { StripGEditor::compressorSection, { 4, 667, 400, 147 } },
        { StripGEditor::limiterSection, { 412, 667, 296, 147 } },
    };
    for (const auto& [index, box] : boxes)
        EXPECT_EQ (editor->sections[(size_t) index].bounds, box) << index;
    // 667 + 147 + 6 puts the panel at 820, under the compressor and limiter, and its 704 pixels
    // span both columns.
    EXPECT_EQ (editor->meterPanel, juce::Rectangle<int> (4, 820, 704, 112));
    EXPECT_EQ (editor->meters[4]->getBounds(), juce::Rectangle<int> (12, 826 + 76, 688, 17));

    // The curve keeps its height; the denoiser's knobs move down by half its extra 10 pixels,
    // its title-row IN lamp stays; the limiter's knobs move down by 14.
    EXPECT_EQ (editor->curve.getBounds(), juce::Rectangle<int> (12, 569, 384, 84));
    EXPECT_EQ (knob (38)->getBounds(), juce::Rectangle<int> (412 + 21, 177 + 78 + 5, 36, 36));
    EXPECT_EQ (lamp (36)->getBounds(), juce::Rectangle<int> (642, 180, 56, 20));
    EXPECT_EQ (knob (26)->getBounds(), juce::Rectangle<int> (412 + 39, 667 + 50 + 14, 36, 36));
    // The scale marks are a component of their own, so they have to move together with the knob
    // they surround.
    EXPECT_EQ (knob (26)->marks.getBounds().getCentre(), knob (26)->getBounds().getCentre());
}

TEST_F (StripFixture, theChainRowAndTheBadgesFollowTheEqPosition)
{
    // One EQ position with the chip texts and section numbers it must produce.
    struct Case
    {
        float position;
        juce::StringArray chips;
        std::map<int, int> badges; // section -> number
    };
    // Moving the EQ from third to fifth place shifts the de-esser from 4 to 3 and the compressor
    // from 5 to 4. Denoiser, expander and limiter keep 1, 2 and 6.
    const Case cases[] = {
        { 0.0f,
          { "IN", "INPUT / FILTERS", "1 DENOISE", "2 EXPANDER", "3 EQ", "4 DE-ESSER", "5 COMP", "6 LIMITER", "OUT" },
          { { StripGEditor::eqSection, 3 }, { StripGEditor::deEsserSection, 4 }, { StripGEditor::compressorSection, 5 } } },
        { 1.0f,
          { "IN", "INPUT / FILTERS", "1 DENOISE", "2 EXPANDER", "3 DE-ESSER", "4 COMP", "5 EQ", "6 LIMITER", "OUT" },
          { { StripGEditor::denoiseSection, 1 }, { StripGEditor::expanderSection, 2 }, { StripGEditor::deEsserSection, 3 }, { StripGEditor::compressorSection, 4 }, { StripGEditor::eqSection, 5 }, { StripGEditor::limiterSection, 6 } } },
    };
    // Both cases run on the same editor, so the second also proves that the row and the badges are
    // worked out again after a change.
    for (const auto& c : cases)
    {
        pillsOf (25)[c.position > 0.5f ? 1 : 0]->triggerClick();
        ASSERT_TRUE (testkit::pumpPostedCalls());
        // The click is checked in the effect first; the chips and badges below are only meaningful
        // once the position has been written.
        EXPECT_EQ (fx->getParam (25), c.position);
        EXPECT_EQ (editor->chainChipTexts(), c.chips);
        for (const auto& [section, number] : c.badges)
            EXPECT_EQ (editor->stagePosition (editor->sections[(size_t) section].stage), number) << section;
        // Stage -1 marks a section outside the numbered chain: its chip carries no number.
        EXPECT_EQ (editor->sections[StripGEditor::inputSection].stage, -1);
        EXPECT_TRUE (pillsOf (25)[c.position > 0.5f ? 1 : 0]->getToggleState());
        EXPECT_FALSE (pillsOf (25)[c.position > 0.5f ? 0 : 1]->getToggleState());
    }
}

TEST_F (StripFixture, filterEndsReadOffAndAutoReleaseDimsTheReleaseKnob)
{
    // Values just short of the range's ends already count as off: 20.5 and 19900 read OFF, while
    // 21 and 19000 show a number again.
    fx->setParamClamped (2, 20.5f);
    fx->setParamClamped (3, 19900.0f);
    editor->timerCallback();
    EXPECT_EQ (knob (2)->valueLabel.getText(), "OFF");
    EXPECT_EQ (knob (3)->valueLabel.getText(), "OFF");
    fx->setParamClamped (2, 21.0f);
    fx->setParamClamped (3, 19000.0f);
    editor->timerCallback();
    EXPECT_NE (knob (2)->valueLabel.getText(), "OFF");
    EXPECT_NE (knob (3)->valueLabel.getText(), "OFF");

    auto* release = knob (11);
    // The same pixel is sampled before and after dimming, so the comparison sees the change in
    // opacity and not a different part of the drawing.
    const auto centre = release->getBounds().getCentre() + juce::Point<int> (6, 6);
    const auto bright = render (*editor).getPixelAt (centre.x, centre.y);
    // Auto release is switched through its lamp, so the path from click to parameter to dimmed
    // knob is covered in one go.
    lamp (33)->triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (fx->getParam (33), 1.0f);
    editor->timerCallback();
    EXPECT_FALSE (release->isEnabled());
    EXPECT_EQ (release->valueLabel.getText(), "AUTO");
    // The value label, name label and marks are separate components, so each needs the reduced
    // opacity itself; dimming the knob alone would leave them bright.
    for (juce::Component* c : { (juce::Component*) release, (juce::Component*) &release->valueLabel, (juce::Component*) &release->nameLabel,
                                (juce::Component*) &release->marks })
        EXPECT_NEAR (c->getAlpha(), 0.4f, 1e-6);

    // The dimmed cap is drawn at 40 %: far darker than the bright cap it was.
    const auto dim = render (*editor).getPixelAt (centre.x, centre.y);
    EXPECT_GT (bright.getBrightness(), 0.7f);
    EXPECT_LT (dim.getBrightness(), bright.getBrightness() - 0.3f);

    // Switched back directly in the effect, as automation or undo would do it: the next tick has
    // to restore the opacity, the enabled state and the number.
    fx->setParamClamped (33, 0.0f);
    editor->timerCallback();
    EXPECT_TRUE (release->isEnabled());
    EXPECT_EQ (release->getAlpha(), 1.0f);
    EXPECT_NE (release->valueLabel.getText(), "AUTO");
}

TEST_F (StripFixture, theEndOfNoiseLearningIsAnnouncedOnce)
{
    // Collects what is announced during its lifetime, so it has to exist before the first tick.
    Announcements said;
    // An idle learning parameter must stay silent; only a change from on to off counts as the end.
    for (int i = 0; i < 3; ++i)
        editor->timerCallback();
    EXPECT_TRUE (said.sink.entries.empty());

    fx->setParamClamped (43, 1.0f);
    // The editor finds the end by comparing ticks, so it must have seen the parameter on before it
    // goes off.
    editor->timerCallback();
    editor->timerCallback();
    fx->setParamClamped (43, 0.0f);
    // Several ticks after the change show that the message is not repeated while the parameter
    // stays off.
    for (int i = 0; i < 4; ++i)
        editor->timerCallback();
    ASSERT_EQ (said.sink.entries.size(), 1u);
    EXPECT_EQ (said.sink.entries[0].text, "Voice Denoise: the noise is learned.");
    EXPECT_EQ (said.sink.entries[0].priority, 50);
}

TEST_F (StripFixture, lampsAndPillsWriteTheirParameterAndAnnounceIt)
{
    Announcements said;
    auto* denoiseIn = lamp (36);
    denoiseIn->triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (fx->getParam (36), 1.0f);
    denoiseIn->triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (fx->getParam (36), 0.0f);
    // A lower bound and the last entry are checked, not an exact count, so further announcements
    // do not break the test.
    ASSERT_GE (said.sink.entries.size(), 2u);
    EXPECT_EQ (said.sink.entries.back().text, "Denoise In off");

    // The lit pill clicked again writes the same value and stays lit.
    const auto ratio = pillsOf (8);
    // The third pill stands for value 2, since the pills count from 0.
    ratio[2]->triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    ratio[2]->triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (fx->getParam (8), 2.0f);
    EXPECT_TRUE (ratio[2]->getToggleState());
    EXPECT_FALSE (ratio[1]->getToggleState());
    EXPECT_EQ (said.sink.entries.back().text, "Comp Ratio 10:1");
}

TEST_F (StripFixture, pillRowsShareTheirAreaAndKnobsAreNamedAndCapped)
{
    // Parameter index, then the pill width and each pill's left edge measured from its section.
    // Neighbours are 4 pixels apart, so the step is the width plus 4: 49 + 4 = 53 gives 10, 63,
    // 116, 169.
    const std::map<int, std::pair<int, std::vector<int>>> rows {
        { 42, { 49, { 10, 63, 116, 169 } } },
        { 4, { 73, { 10, 87 } } },
        { 47, { 68, { 108, 180 } } },
        { 8, { 33, { 10, 47, 84 } } },
        { 25, { 69, { 186, 259 } } },
    };
    for (const auto& [p, row] : rows)
    {
        const auto pills = pillsOf (p);
        ASSERT_EQ (pills.size(), row.second.size()) << p;
        for (size_t i = 0; i < pills.size(); ++i)
        {
            EXPECT_EQ (pills[i]->getWidth(), row.first) << p;
            // Finds the section that holds the row; parameter 25, the one left over, belongs to
            // the EQ.
            const auto& owner = editor->sections[(size_t) (p == 42 ? StripGEditor::denoiseSection : p == 4 ? StripGEditor::expanderSection
                                                                                                : p == 47  ? StripGEditor::deEsserSection
                                                                                                : p == 8   ? StripGEditor::compressorSection
                                                                                                           : StripGEditor::eqSection)];
            EXPECT_EQ (pills[i]->getX() - owner.bounds.getX(), row.second[i]) << p;
        }
    }
    // These two pills are stacked, not side by side: 24 pixels of height and a gap of 4 make the
    // step of 28.
    const auto shape = pillsOf (24);
    ASSERT_EQ (shape.size(), 2u);
    EXPECT_EQ (shape[0]->getHeight(), 24);
    EXPECT_EQ (shape[1]->getY() - shape[0]->getY(), 28);

    EXPECT_EQ (knob (9)->nameLabel.getText(), "THRESH");
    EXPECT_EQ (knob (18)->nameLabel.getText(), "Q");
    EXPECT_EQ (knob (2)->nameLabel.getText(), "HPF");
    EXPECT_EQ (knob (28)->nameLabel.getText(), "TRIM");

    using StripGUi::CapKnob;
    // The pointer's colour is derived from the cap's so that it stands out: dark on this cap,
    // white on the four band caps below.
    EXPECT_EQ (CapKnob::pointerColourFor (CapKnob::capColourFor (0)), juce::Colour (0xFF1B1B1D));
    for (int band : { 22, 19, 16, 13 })
        EXPECT_EQ (CapKnob::pointerColourFor (CapKnob::capColourFor (band)), juce::Colours::white) << band;

    // HPF marks: OFF at the minimum, 20k at the maximum; the LPF's the other way round.
    const auto hpf = CapKnob::marksFor (2), lpf = CapKnob::marksFor (3);
    // The mark's value is mapped through the knob's own scale, so a mark that drifted from the end
    // of the range would show here.
    EXPECT_EQ (knob (2)->valueToProportionOfLength (hpf.front().value), 0.0);
    EXPECT_EQ (hpf.front().text, "OFF");
    EXPECT_EQ (knob (3)->valueToProportionOfLength (lpf.back().value), 1.0);
    EXPECT_EQ (lpf.back().text, "OFF");
}

TEST_F (StripFixture, aKnobDraggedBeyondItsRangeWritesTheEnd)
{
    auto* trim = knob (0);
    const auto centre = trim->getLocalBounds().getCentre().toFloat();
    // Both points lie far past the knob's travel, so the value has to stop at the maximum and not
    // wrap round or overshoot.
    drag (*trim, centre, { centre + juce::Point<float> (400.0f, -400.0f), centre + juce::Point<float> (900.0f, -900.0f) });
    EXPECT_EQ (fx->getParam (0), 24.0f);
    EXPECT_TRUE (trim->valueLabel.getText().contains ("24"));
}

// ---- meters -------------------------------------------------------------------------------

TEST (StripGMeters, aReductionFallsOneDecibelPerTickAndItsNumberEveryFourthTick)
{
    // The lambda reads this variable on each tick, so assigning to it changes the signal the meter
    // sees.
    float source = -20.0f;
    HMeter meter (
        "COMP", "c", [&source]
        { return source; },
        HMeter::Kind::gainReduction);
    meter.setBounds (0, 0, 688, 17);
    meter.tick();
    // A reduction arrives negative and is kept as a positive amount: -20 dB becomes 20.
    EXPECT_EQ (meter.level, 20.0f);
    EXPECT_EQ (meter.valueText, "-20.0 dB");
    source = 0.0f;
    std::vector<juce::String> texts;
    for (int t = 1; t <= 24; ++t)
    {
        meter.tick();
        // The fall is linear and ends at zero: after 24 ticks 20 - 24 is held to 0.
        EXPECT_FLOAT_EQ (meter.level, std::max (20.0f - (float) t, 0.0f)) << t;
        texts.push_back (meter.valueText);
    }
    // Recomputed at ticks 4, 8, ...: ticks 1-3 still show the first number.
    EXPECT_EQ (texts[2], "-20.0 dB");
    // The list starts at tick 1, so index 3 is tick 4, where 20 - 4 leaves 16 dB.
    EXPECT_EQ (texts[3], "-16.0 dB");
    EXPECT_EQ (texts[6], "-16.0 dB");
    EXPECT_EQ (texts[7], "-12.0 dB");
    // At rest the number has no minus sign.
    EXPECT_EQ (texts[23], "0.0 dB");

    source = -40.0f;
    // Rising needs a single tick, in contrast to the slow fall above.
    meter.tick();
    EXPECT_EQ (meter.level, 24.0f) << "a reduction beyond 24 dB fills the bar";
    // 92 of the 688 pixels are not bar, which leaves 596 for the full scale.
    EXPECT_EQ (meter.lastBarPx, 688 - 92);
    // A positive reading is no reduction and must count as 0, not as a negative level.
    source = 3.0f;
    HMeter positive (
        "DNS", "d", [&source]
        { return source; },
        HMeter::Kind::gainReduction);
    positive.tick();
    EXPECT_EQ (positive.level, 0.0f);
}

TEST (StripGMeters, aPeakHoldsForTwoSecondsThenFallsAndSilenceReadsMinusInf)
{
    float source = -6.0f;
    HMeter meter (
        "OUT", "o", [&source]
        { return source; },
        HMeter::Kind::level);
    meter.setBounds (0, 0, 688, 17);
    meter.tick();
    // -6 dB sits at 0.77 of the scale, so 596 pixels give 458.92, rounded to 459.
    const int heldPx = (int) std::lround (596 * 0.77);
    EXPECT_EQ (meter.lastPeakPx, heldPx);
    source = -100.0f;
    // Two seconds are 60 ticks here; the peak mark must not move by a pixel during any of them.
    for (int t = 0; t < 60; ++t)
    {
        meter.tick();
        ASSERT_EQ (meter.lastPeakPx, heldPx) << t;
        // The number is recomputed every fourth tick. From then on it shows the held peak,
        // although the signal has dropped to -100 dB.
        if (t >= 3)
        {
            ASSERT_EQ (meter.valueText, "-6.0 dB") << t;
        }
    }
    meter.tick();
    // On tick 61 the hold is over and the peak drops by its first decibel, from -6 to -7.
    EXPECT_FLOAT_EQ (meter.peak, -7.0f);
    EXPECT_LT (meter.lastPeakPx, heldPx);
    EXPECT_GE (meter.peak, meter.level);

    // From -7 dB down to the scale's end at -60 are 53 dB, so at one decibel per tick 80 ticks are
    // plenty.
    for (int t = 0; t < 80; ++t)
        meter.tick();
    EXPECT_EQ (meter.lastBarPx, 0);
    EXPECT_EQ (meter.lastPeakPx, 0);
    EXPECT_EQ (meter.valueText, "-inf");
    AccessibleValue value (meter);
    ASSERT_TRUE (value.exists());
    // Screen readers get words instead of the drawn "-inf".
    EXPECT_EQ (value->getCurrentValueAsString(), "no signal");
    EXPECT_TRUE (value->isReadOnly());
    EXPECT_EQ (value->getRange().getMinimumValue(), -60.0);
}

TEST (StripGMeters, aSteadySignalCausesNoRepaint)
{
    for (auto kind : { HMeter::Kind::gainReduction, HMeter::Kind::level })
    {
        HMeter meter (
            "M", "m", []
            { return -12.0f; },
            kind);
        meter.setBounds (0, 0, 688, 17);
        for (int t = 0; t < 100; ++t) // the hold has run out and the text settled
            meter.tick();
        // The count is taken once the meter is settled. The 90 ticks after it cover another full
        // hold period and many recomputed numbers, none of which may ask for a repaint while the
        // result is the same.
        const int before = meter.repaintRequests;
        for (int t = 0; t < 90; ++t)
            meter.tick();
        EXPECT_EQ (meter.repaintRequests, before);
    }
}

TEST (StripGMeters, theScaleMatchesTheOutputMarks)
{
    // The scale is not linear in decibels: -24 dB is 60 % of the way from -60 to 0 but sits at
    // 0.34. Levels outside that range stay at the ends.
    const std::pair<float, float> points[] = { { -60.0f, 0.0f }, { -48.0f, 0.062f }, { -24.0f, 0.34f }, { -6.0f, 0.77f }, { 0.0f, 1.0f }, { 6.0f, 1.0f }, { -90.0f, 0.0f } };
    for (const auto& [db, fraction] : points)
        EXPECT_NEAR (StripGUi::levelFraction (db), fraction, 1e-5) << db;
}

// ---- curve --------------------------------------------------------------------------------

namespace
{
/** Inner EQ values with everything off but what the test sets. */
struct EqValues
{
    std::map<int, float> values;
    float operator() (int i) const
    {
        // An index the test left out reads 0, which also switches its band off, so a test names
        // only the bands it needs.
        const auto found = values.find (i);
        return found != values.end() ? found->second : 0.0f;
    }
};
} // namespace

TEST (StripGCurve, aFlatEqLiesOnTheZeroLineAndEighteenDecibelsTouchTheMargin)
{
    const auto flat = StripGUi::curvePoints (StripGUi::curveSections (EqValues {}), 384, 84);
    // The line runs between margins of 4 pixels with a point every 2: 376 / 2 + 1 = 189.
    ASSERT_EQ (flat.size(), 189u);
    for (const auto& p : flat)
        ASSERT_EQ (p.y, 42.0f);

    EqValues boost { { { 14, 1.0f }, { 15, 3000.0f }, { 16, 18.0f }, { 17, 1.0f } } };
    const auto sections = StripGUi::curveSections (boost);
    const auto points = StripGUi::curvePoints (sections, 384, 84);
    const auto top = std::min_element (points.begin(), points.end(), [] (auto a, auto b)
                                       { return a.y < b.y; });
    // 18 dB are the 38 pixels from the middle at 42 up to the margin at 4. The tolerance is there
    // because the peak can fall between two sampled points.
    EXPECT_NEAR (top->y, 4.0f, 0.3f);
    for (const auto& p : points)
        EXPECT_GE (p.y, 4.0f);

    // Beyond +-18 dB the line is clipped to the margins.
    EqValues cut { { { 6, 1.0f }, { 7, 3000.0f }, { 8, -40.0f }, { 9, 2.0f } } };
    const auto clipped = StripGUi::curvePoints (StripGUi::curveSections (cut), 384, 84);
    EXPECT_EQ (std::max_element (clipped.begin(), clipped.end(), [] (auto a, auto b)
                                 { return a.y < b.y; })
                   ->y,
               80.0f);
    // 7 pixels are less than the two margins together, so there is no room for a line and the
    // result is empty.
    EXPECT_TRUE (StripGUi::curvePoints (sections, 7, 84).empty());
}

TEST (StripGCurve, slopeIndexesRoundAndLimit)
{
    // The slope is rounded, held to 0 to 3, and gives one section more than its index: 2.6 becomes
    // 3 and makes 4 sections, 9 is held to 3 and also makes 4, and -1 and 0.4 become 0 and make 1.
    const std::pair<float, int> cases[] = { { 2.6f, 4 }, { -1.0f, 1 }, { 0.4f, 1 }, { 9.0f, 4 }, { 1.0f, 2 } };
    for (const auto& [slope, count] : cases)
    {
        const auto sections = StripGUi::curveSections (EqValues { { { 0, 1.0f }, { 1, 100.0f }, { 2, slope } } });
        // Only active sections are counted, because the other bands are off here.
        EXPECT_EQ (std::count_if (sections.begin(), sections.end(), [] (const auto& s)
                                  { return s.active; }),
                   count)
            << slope;
    }
}

TEST_F (StripFixture, theCurveDrawsItsGridAndFollowsTheStripsBands)
{
    auto image = render (editor->curve);
    // The columns are 100 Hz, 1 kHz and 10 kHz on the logarithmic axis; 1 kHz lies at 4 + 376 *
    // 0.566, about 216. Each must be brighter than the background 3 pixels to its right.
    for (int x : { 91, 216, 342 })
        EXPECT_GT (image.getPixelAt (x, 10).getBrightness(), image.getPixelAt (x + 3, 10).getBrightness()) << x;

    fx->setParamClamped (13, 12.0f); // LF bell at 90 Hz
    fx->setParamClamped (19, -12.0f); // HMF cut at 3.2 kHz
    feed (*fx, std::vector<float> (512, 0.0f)); // the strip hands its inner EQ the values
    const auto points = StripGUi::curvePoints (StripGUi::curveSections ([this] (int i)
                                                                        { return strip->eqParamValue (i); }),
                                               384, 84);
    const auto yAt = [&points] (double hz)
    {
        // The inverse of the curve's sampling: 20 Hz is at x = 4, 20 kHz at x = 380, and a point
        // every 2 pixels turns x into an index. 90 Hz gives x of about 85.9 and index 41.
        const double x = 4.0 + 376.0 * std::log (hz / 20.0) / std::log (1000.0);
        return points[(size_t) std::lround ((x - 4.0) / 2.0)].y;
    };
    // 12 dB would be about 25 pixels, so 10 leaves room for the shape of the band while still
    // proving the direction.
    EXPECT_LT (yAt (90.0), 42.0f - 10.0f);
    EXPECT_GT (yAt (3200.0), 42.0f + 10.0f);
    EXPECT_NEAR (yAt (20000.0), 42.0f, 1.0f);
}

TEST (StripGFactory, aPlaceholderGetsNoEditorAndTheFrameThenTheGenericOne)
{
    installDedicatedEffectEditors();
    // The placeholder carries the strip's type code but is not a StripGEffect, so the code alone
    // must not be enough to get the strip's editor.
    ReservedEffect placeholder (42, insertEffectName (42), 5);
    EXPECT_EQ (createEffectEditor (placeholder), nullptr);
    Framed framed (placeholder);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (framed.editor()), nullptr);
    auto fx = makePrepared (42);
    EXPECT_NE (dynamic_cast<StripGEditor*> (createEffectEditor (*fx).get()), nullptr);
}
