// The needle meter of face layouts: its ballistics towards gain-reduction
// and VU targets, the limits of its travel, the accessible reading it keeps,
// the settled start REVODAD_SNAP asks for, and the tape level's fall.

#include "tests/ui/editors/FacePartsKit.h"
#include "ui/look/text/Translation.h"

using namespace facetest;

namespace
{
// Sets REVODAD_SNAP for one scope. A null pointer removes the variable while "" sets it to an
// empty text, two cases the test below tells apart. The destructor removes it, so the next case
// starts without it.
struct SnapVariable
{
    explicit SnapVariable (const char* value)
    {
        if (value != nullptr)
            ::setenv ("REVODAD_SNAP", value, 1);
        else
            ::unsetenv ("REVODAD_SNAP");
    }
    ~SnapVariable() { ::unsetenv ("REVODAD_SNAP"); }
};
} // namespace

TEST (FaceNeedle, tenDecibelsOfReductionSwingsToHalfWayWithoutPassingIt)
{
    TableEffect fx;
    fx.readouts[0] = -10.0f;
    auto editor = built (fx, withParts (R"([{"type":"meter","source":"gr0","x":10,"y":10,"w":200,"h":120}])"));
    auto& meter = editor->meter;
    EXPECT_TRUE (meter.isVisible());
    EXPECT_EQ (meter.getParentComponent(), editor.get());
    // The needle rests at 1, the end of the scale for no reduction, and moves down as the
    // reduction grows.
    EXPECT_EQ (meter.position, 1.0f);
    for (int tick = 1; tick <= 16; ++tick)
    {
        // Sixteen ticks must be enough to arrive. The bound inside the loop catches an overshoot
        // that the final check alone would miss.
        editor->timerCallback();
        EXPECT_GE (meter.position, 0.5f - 1.0e-4f) << "tick " << tick;
    }
    EXPECT_NEAR (meter.position, 0.5f, 0.001f);

    // +5 and -5 both read as 5 dB of reduction.
    fx.readouts[0] = 5.0f;
    // The scale spans 20 dB from the right: 1 - 5 / 20 = 0.75, just as 10 dB gave 0.5 above.
    EXPECT_FLOAT_EQ (Face::NeedleMeter::targetOf (meter.face, editor->meterValue()), 0.75f);
}

TEST (FaceNeedle, targetsAndTravelStayOnTheScale)
{
    using F = Face::NeedleMeter::Face;
    // VU readings map as (reading + 20) / 23, so 0 lands at 20 / 23, while -30 and +10 are held at
    // the ends. On the gain-reduction face a positive reading counts as no reduction, and a NaN
    // must give 0 instead of spreading into the needle's position.
    const struct
    {
        F face;
        float reading, target;
    } cases[] = { { F::vu, -30.0f, 0.0f }, { F::vu, 10.0f, 1.0f }, { F::vu, 0.0f, 20.0f / 23.0f }, { F::gainReduction, 0.0f, 1.0f }, { F::gainReduction, 3.0f, 1.0f }, { F::gainReduction, -40.0f, 0.0f }, { F::gainReduction, std::nanf (""), 0.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (Face::NeedleMeter::targetOf (c.face, c.reading), c.target) << c.reading;

    Face::NeedleMeter meter;
    meter.face = F::vu;
    float lowest = 1.0f, highest = 0.0f;
    // Five stretches of 120 calls alternate between huge readings, starting low. The needle may
    // swing past an end by 0.05 at most, yet has to come within 0.001 of both.
    for (int i = 0; i < 600; ++i)
    {
        meter.setValue ((i / 120) % 2 == 0 ? -1.0e30f : 1.0e30f);
        lowest = std::min (lowest, meter.position);
        highest = std::max (highest, meter.position);
    }
    EXPECT_GE (lowest, -0.05f);
    EXPECT_LE (highest, 1.05f);
    EXPECT_LT (lowest, 0.001f);
    EXPECT_GT (highest, 0.999f);
}

TEST (FaceNeedle, theDescriptionChangesOnlyEveryThirtiethCallWithANewReading)
{
    Face::NeedleMeter meter;
    meter.setDescription ("start");
    for (int call = 1; call <= 29; ++call)
        meter.setValue (-6.0f);
    EXPECT_EQ (meter.getDescription(), "start");
    meter.setValue (-6.0f);
    EXPECT_EQ (meter.getDescription(), tr ("Gain reduction ") + "6" + tr (" decibels."));
    meter.setDescription ("kept");
    // Ninety calls pass three points where the text could be renewed. The marker text survives
    // because the rounded reading is still -6, so the meter compares readings and not the
    // description itself.
    for (int call = 0; call < 90; ++call)
        meter.setValue (-6.2f); // rounds to the same -6
    EXPECT_EQ (meter.getDescription(), "kept");

    meter.face = Face::NeedleMeter::Face::vu;
    // The 120 calls so far are a multiple of thirty, so the last of these thirty is again a
    // renewing call. VU keeps its sign in the text, unlike the reduction above.
    for (int call = 0; call < 30; ++call)
        meter.setValue (-3.0f);
    EXPECT_EQ (meter.getDescription(), tr ("Output level ") + "-3 VU.");
}

TEST (FaceNeedle, revodadSnapSettlesTheNeedleOnlyWhenSetAndNotEmpty)
{
    TableEffect fx;
    fx.readouts[0] = -10.0f;
    const auto text = withParts (R"([{"type":"meter","source":"gr0","w":200,"h":120}])");
    const struct
    {
        const char* value;
        bool settled;
    } cases[] = { { "1", true }, { "", false }, { nullptr, false } };
    for (const auto& c : cases)
    {
        // Must be set before the editor is built, because no tick follows: a needle at 0.5 can
        // only have been settled during construction.
        SnapVariable snap (c.value);
        auto editor = built (fx, text);
        EXPECT_EQ (std::abs (editor->meter.position - 0.5f) < 0.001f, c.settled) << (c.value != nullptr ? c.value : "unset");
    }
}

TEST (FaceNeedle, aSilentTapeLevelFallsTowardMinus62FortyPercentATick)
{
    TableEffect fx;
    fx.readouts[0] = 0.0f;
    auto editor = built (fx, withParts (R"([{"type":"meter","source":"tape"}])"));
    EXPECT_EQ (editor->meter.face, Face::NeedleMeter::Face::vu);
    ASSERT_EQ (editor->decor.size(), 1u);
    // The first steps by hand: -20 + 0.4 * (-62 + 20) = -36.8, then -36.8 + 0.4 * (-62 + 36.8) =
    // -46.88. The reading is compared before each tick, so the start value is checked too.
    float expected = -20.0f;
    for (int tick = 0; tick < 10; ++tick)
    {
        EXPECT_NEAR (editor->meterValue(), expected, 1.0e-3f) << tick;
        editor->decor[0].tick();
        expected += 0.4f * (-62.0f - expected);
    }
    // A tube meter shows VU while its switch is on.
    auto tube = built (fx, withParts (R"([{"type":"meter","source":"tube","param":"Switch"}])"));
    EXPECT_EQ (tube->meter.face, Face::NeedleMeter::Face::gainReduction);
    fx.set (TableEffect::toggleParam, 1.0f);
    fx.readouts[1] = -18.0f;
    // The face is chosen again in refresh, so changing the parameter alone is not enough here.
    tube->refresh();
    EXPECT_EQ (tube->meter.face, Face::NeedleMeter::Face::vu);
    EXPECT_EQ (tube->meterValue(), 0.0f);
}

TEST (FaceNeedle, theLegendStandsClearOfEveryScaleNumberInsideTheFace)
{
    // On the gain-reduction face "GAIN REDUCTION" was drawn over "16" and "4".
    using M = Face::NeedleMeter;
    // The first six are the gain-reduction numbers in steps of 4 dB, from 20 at position 0 to 0 at
    // position 1. The last four are -10, -5, -2 and 0 on the VU scale, for example (-10 + 20) /
    // 23.
    const float positions[] = { 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 10.0f / 23.0f, 15.0f / 23.0f, 18.0f / 23.0f, 20.0f / 23.0f };
    for (const auto size : { juce::Point<float> (200.0f, 110.0f), juce::Point<float> (240.0f, 130.0f), juce::Point<float> (300.0f, 160.0f) })
    {
        for (const auto& word : { juce::String ("GAIN REDUCTION"), juce::String ("VU") })
        {
            const auto font = juce::Font (word == "VU" ? 11.0f : 9.5f, juce::Font::bold);
            const auto legend = M::legendBox (size.x, size.y, font.getStringWidthFloat (word));
            EXPECT_LE (legend.getBottom(), size.y - 11.0f + 1.0f) << "inside the face";
            // The box may be larger than the words in it, so the measured text, centred in the
            // box, is what gets compared with the numbers.
            const auto text = juce::Rectangle<float> (font.getStringWidthFloat (word), font.getHeight()).withCentre (legend.getCentre());
            for (const auto p : positions)
            {
                // A number's own glyphs are narrower than its 26 x 14 box: at most 20 x 11 of it.
                const auto number = M::numberBox (size.x, size.y, p).withSizeKeepingCentre (20.0f, 11.0f);
                EXPECT_FALSE (text.intersects (number)) << word << " at " << size.x << " x " << size.y << ", number at " << p;
            }
        }
    }
}
