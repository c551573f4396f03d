// The VU meter's faces and editor: the scale law, the needle's first step
// and settling, the backlight's dimming, the spoken reading; the calibration,
// mode and Backlight buttons, the Peak Hold label, REVODAD_SNAP, and the real
// effect reading a calibrated sine at 0 VU.

#include "ui/editors/VuMeterEditor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/StrongestContrast.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/EffectTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace editortest;

namespace
{
/** A VU meter whose readings and lamps the test sets. */
class FakeVu : public VuMeterEffect
{
public:
    // The member initialisers run before this body, so real already exists when setting the
    // defaults needs the parameter list.
    FakeVu() { setParamsToDefaults(); }
    int typeCode() const override { return 43; }
    juce::String name() const override { return "VU Meter"; }
    // The parameter list is borrowed from a real effect of the same code, so the editor meets the
    // true ranges while the readings stay in the test's hands.
    int numParams() const override { return real->numParams(); }
    const ParamInfo* paramInfo (int index) const override { return real->paramInfo (index); }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}
    // Masking with 1 keeps the index within the two entries for any channel number; channel 2
    // would read the left entry again.
    float needleDb (int channel) const override { return reading[(size_t) (channel & 1)]; }
    bool peakLamp (int channel) const override { return lamp[(size_t) (channel & 1)]; }

    std::unique_ptr<InsertEffect> real = makePrepared (43);
    std::array<float, 2> reading { -10.0f, -10.0f };
    std::array<bool, 2> lamp { false, false };
};

/** Sets or clears REVODAD_SNAP for a scope. */
struct SnapVariable
{
    // A null pointer removes the variable, while an empty string sets it to nothing; the snap test
    // needs these as two separate cases.
    explicit SnapVariable (const char* value)
    {
        if (value == nullptr)
            unsetenv ("REVODAD_SNAP");
        else
            setenv ("REVODAD_SNAP", value, 1);
    }
    // The variable belongs to the whole process, so it is removed at the end of the scope and the
    // next editor built does not see it.
    ~SnapVariable() { unsetenv ("REVODAD_SNAP"); }
};
} // namespace

TEST (VuMeterFace, theScaleLawThroughTheFacesClamp)
{
    // Pairs of a reading and its angle in degrees. The outer ones show the clamp: 3 gives 48.76
    // and 10 gets no further than 49.26, while -30 stops at -55.92, just below the -55.12 of -20.
    const std::pair<float, float> cases[] = { { -30.0f, -55.92f }, { -10.0f, -32.86f }, { 0.0f, 25.44f }, { 3.0f, 48.76f }, { 10.0f, 49.26f }, { -20.0f, -55.12f }, { -5.0f, -12.72f }, { 1.0f, 33.92f } };
    for (const auto& [vu, degrees] : cases)
        EXPECT_NEAR (VuMeterUi::needleTarget (vu), degrees, 0.005f) << vu;
    // A reading that is not a number must land on the same low stop as -30, because a NaN angle
    // would spread through any arithmetic done on it.
    EXPECT_NEAR (VuMeterUi::needleTarget (std::numeric_limits<float>::quiet_NaN()), -55.92f, 0.005f);
    EXPECT_NEAR (VuMeterUi::vuToAngle (-30.0f), -57.12f, 0.005f) << "beyond the face's clamp the law goes on";
}

TEST (VuMeterFace, theNeedleStepsFromRestAndSettlesWithoutPassingItsTarget)
{
    FakeVu fx;
    VuMeterUi::Face face (fx, 0);
    face.setSize (420, 250);
    EXPECT_FLOAT_EQ (face.needleAngle, VuMeterUi::restAngle);
    face.tick();
    // The fake reads -10, whose target is -32.86 degrees. One tick covers only about 6.3 degrees
    // of the way, so the needle is seen to move gradually instead of jumping.
    EXPECT_NEAR (face.needleAngle - VuMeterUi::restAngle, 6.3f, 0.05f);
    // The highest angle is kept over the whole run, because a needle that swung past its target
    // and came back would still pass the final check.
    float highest = face.needleAngle;
    for (int i = 0; i < 300; ++i)
    {
        face.tick();
        highest = std::max (highest, face.needleAngle);
    }
    EXPECT_NEAR (face.needleAngle, -32.86f, 0.01f);
    EXPECT_LE (highest, -32.86f + 1e-3f);
}

TEST (VuMeterFace, backlightPeakLampAndTheSpokenReading)
{
    // The same dial colour with the backlight on and off: lit it comes back unchanged, unlit it
    // keeps its hue and falls to 0.72 of the brightness.
    const auto on = VuMeterUi::dialTint (0xfff2de9f, true), off = VuMeterUi::dialTint (0xfff2de9f, false);
    EXPECT_EQ (on.getARGB(), 0xfff2de9fu);
    EXPECT_NEAR (off.getBrightness(), 0.72f * on.getBrightness(), 0.01f);
    EXPECT_NEAR (off.getHue(), on.getHue(), 0.01f);

    FakeVu fx;
    // The two channels differ in sign and in lamp, so a face that read the wrong channel would
    // fail both the spoken text and the lamp checks.
    fx.reading = { -3.0f, 2.0f };
    fx.lamp = { false, true };
    VuMeterUi::Face left (fx, 0), right (fx, 1);
    left.setSize (420, 250);
    right.setSize (420, 250);
    EXPECT_EQ (left.getTitle(), "Left VU meter");
    EXPECT_EQ (left.getDescription(), "Needle reading in VU.");
    for (int i = 0; i < 30; ++i)
    {
        left.tick();
        right.tick();
    }
    EXPECT_EQ (left.getDescription(), "Left minus 3 VU");
    EXPECT_EQ (right.getDescription(), "Right 2 VU");
    // The marker would be overwritten if the face set its description again, so its survival over
    // 60 more ticks shows that an unchanged reading is not repeated.
    left.setDescription ("marker");
    for (int i = 0; i < 60; ++i)
        left.tick();
    EXPECT_EQ (left.getDescription(), "marker") << "a steady reading is said once";
    AccessibleValue value (left);
    // This has to stop the test on failure, since the value is dereferenced in the lines that
    // follow.
    ASSERT_TRUE (value.exists());
    EXPECT_TRUE (value->isReadOnly());
    // The accessible value is the reading in VU, not the needle's angle, so it is exact even while
    // the needle is still settling.
    EXPECT_NEAR (value->getCurrentValue(), -3.0, 1e-6);
    EXPECT_EQ (value->getCurrentValueAsString(), "minus 3 VU");

    EXPECT_FALSE (left.peakLit);
    EXPECT_TRUE (right.peakLit);
    // Here "dark" means that the peak lamp is out; the backlight of the left face is still on,
    // which the dimming check at the end relies on.
    const auto lit = render (right), dark = render (left);
    // The lamp is sampled 44 pixels from the right edge, at x = 376 of 420. Its red must exceed
    // 240 when lit and stay under 120 when out.
    EXPECT_GT (lit.getPixelAt (420 - 44, 36).getRed(), 240);
    EXPECT_LT (dark.getPixelAt (420 - 44, 36).getRed(), 120);
    // The calibration caption was printed under the backlight's glow, which took it to 3.9:1.
    const juce::Rectangle<int> caption (34, 250 - 28, 100, 10); // its letters, clear of the needle's cover
    // The background is taken one pixel above the caption's box, at (35, 221), where no letter can
    // be hit.
    EXPECT_GT (testkit::strongestContrast (dark, caption, dark.getPixelAt (caption.getX() + 1, caption.getY() - 1)), 4.5);
    // With the backlight off the dial is dimmer.
    left.backlight = false;
    const auto dimmed = render (left);
    EXPECT_LT (dimmed.getPixelAt (60, 120).getBrightness(), dark.getPixelAt (60, 120).getBrightness() - 0.1f);
}

TEST (VuMeterEditor, calibrationModeAndBacklightButtons)
{
    auto fx = makePrepared (43);
    // The cast to a reference throws if the registry gives another class for code 43, so the test
    // cannot go on with the wrong effect.
    auto& vu = dynamic_cast<VuMeterEffect&> (*fx);
    VuMeterEditor editor (vu);
    editor.stopTimer();
    Announcements spoken;
    EXPECT_EQ (editor.calibrationButtons[1]->getButtonText(), "-18 dBFS");
    EXPECT_EQ (editor.calibrationButtons[1]->getTitle(), "Calibration 0 VU = -18 dBFS");
    EXPECT_EQ (editor.calibrationButtons[0]->getTitle(), "Calibration 0 VU = -20 dBFS");

    // A value past the four choices, stored without the clamp: the editor has to light the last
    // button, and both faces must take index 3 as well.
    fx->params[0].store (5.0f);
    editor.syncFromEffect();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (editor.calibrationButtons[k]->getToggleState(), k == 3) << k;
    EXPECT_EQ (editor.leftFace.calibration, 3);
    EXPECT_EQ (editor.rightFace.calibration, 3);

    editor.calibrationButtons[0]->triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (fx->getParam (0), 0.0f);
    // The announcements have been collected since before the sync above, so a single entry also
    // shows that following the effect is silent and only the click speaks.
    ASSERT_EQ (spoken.sink.entries.size(), 1u);
    EXPECT_EQ (spoken.sink.entries[0].text, "0 VU is -20 dBFS");
    EXPECT_TRUE (editor.calibrationButtons[0]->getToggleState());

    editor.modeButtons[1]->triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (fx->getParam (1), 1.0f);
    EXPECT_EQ (spoken.sink.entries.back().text, "Mode PPM");
    EXPECT_TRUE (editor.modeButtons[1]->getToggleState());
    EXPECT_FALSE (editor.modeButtons[0]->getToggleState());

    // The backlight starts from off and the button is synced to it, so the first click must give 1
    // and the second 0.
    fx->setParamClamped (2, 0.0f);
    editor.syncFromEffect();
    for (float expected : { 1.0f, 0.0f })
    {
        editor.backlightButton.triggerClick();
        ASSERT_TRUE (testkit::pumpPostedCalls());
        EXPECT_EQ (fx->getParam (2), expected);
        EXPECT_EQ (editor.leftFace.backlight, expected > 0.5f);
        EXPECT_EQ (spoken.sink.entries.back().text, expected > 0.5f ? "Backlight on" : "Backlight off");
    }
    // A change made elsewhere shows within 30 ticks.
    fx->setParamClamped (2, 1.0f);
    for (int i = 0; i < 30; ++i)
        editor.timerCallback();
    EXPECT_TRUE (editor.backlightButton.getToggleState());

    // The Peak Hold label follows the knob at once.
    editor.peakHoldKnob->setValue (5.0, juce::sendNotificationSync);
    // The synchronous notification runs the listeners before setValue returns, so neither a pump
    // nor a tick is needed before these checks.
    EXPECT_EQ (fx->getParam (3), 5.0f);
    EXPECT_EQ (editor.peakHoldValue.getText(), EffectUi::formatParamValue (*fx->paramInfo (3), 5.0));
}

TEST (VuMeterEditor, snapStartsTheNeedlesOnTheReadingOnlyWhenSetAndNotEmpty)
{
    FakeVu fx;
    fx.reading = { -3.0f, 1.0f };
    // The cast gives the null entry the type of the two strings; without it the list has no single
    // element type for the loop.
    for (const char* value : { (const char*) nullptr, "", "1" })
    {
        SCOPED_TRACE (value == nullptr ? "unset" : value);
        // Set before the editor is built, because the needles are checked without a single tick
        // and so must get their start from the constructor.
        SnapVariable snap (value);
        VuMeterEditor editor (fx);
        editor.stopTimer();
        // An empty value counts as not set: only "1" should put the needles on their targets, and
        // the other two cases leave them at rest.
        const bool settled = value != nullptr && *value != '\0';
        if (settled)
        {
            EXPECT_NEAR (editor.leftFace.needleAngle, VuMeterUi::needleTarget (-3.0f), 0.05f);
            EXPECT_NEAR (editor.rightFace.needleAngle, VuMeterUi::needleTarget (1.0f), 0.05f);
        }
        else
        {
            EXPECT_FLOAT_EQ (editor.leftFace.needleAngle, VuMeterUi::restAngle);
            EXPECT_FLOAT_EQ (editor.rightFace.needleAngle, VuMeterUi::restAngle);
        }
    }
}

TEST (VuMeterEditor, aCalibratedSineReadsZeroVuThroughTheRealEffect)
{
    auto fx = makePrepared (43);
    fx->setParamClamped (0, 1.0f); // -18 dBFS reads 0 VU
    auto& vu = dynamic_cast<VuMeterEffect&> (*fx);
    VuMeterEditor editor (vu);
    editor.stopTimer();
    // The level is an RMS one, and a sine's peak is the square root of 2 above its RMS:
    // 10^(-18/20) is about 0.126, which gives a peak of about 0.178.
    const float amplitude = std::pow (10.0f, -18.0f / 20.0f) * std::sqrt (2.0f);
    // Three seconds at 48000 samples a second, long enough for the meter's reading to settle
    // before it is checked.
    const auto tone = testkit::sine (1000.0, 48000.0, 48000 * 3, amplitude);
    feed (*fx, tone);
    EXPECT_NEAR (vu.needleDb (0), 0.0f, 0.3f);
    EXPECT_NEAR (vu.needleDb (1), 0.0f, 0.3f);
    for (int i = 0; i < 240; ++i)
        editor.timerCallback();
    // The needle is compared with the angle of the actual reading, not with that of 0 VU, so the
    // 0.3 VU allowed to the meter does not count against the needle.
    EXPECT_NEAR (editor.leftFace.needleAngle, VuMeterUi::needleTarget (vu.needleDb (0)), 0.1f);
}

TEST (VuMeterEditor, theFactoryWantsTheVuMeterClass)
{
    auto other = makePrepared (45);
    // For an effect of another class this factory gives null, not a generic editor, so a caller
    // has to check the result.
    EXPECT_EQ (makeVuMeterEditor (*other), nullptr);
    auto fx = makePrepared (43);
    EXPECT_NE (dynamic_cast<VuMeterEditor*> (makeVuMeterEditor (*fx).get()), nullptr);
}

// The Peak Hold value's box runs into the Backlight key below it (both boxes are fixed): its
// text stays above the key, whose dark face no colour that reads on the section reads on. (At
// 125 % the value's feet once lay on the key's face at 4.48:1.)
TEST (VuMeterEditor, thePeakHoldValueStandsAboveTheBacklightKeyAtEveryZoom)
{
    FakeVu fx;
    VuMeterEditor editor (fx);
    editor.stopTimer();
    auto& value = editor.peakHoldValue;
    ASSERT_TRUE (value.getText().isNotEmpty());
    // The two boxes must really overlap; if the layout ever parts them, the check below would
    // prove nothing, so the test stops here.
    ASSERT_GT (value.getBottom(), editor.backlightButton.getY());
    for (const float scale : { 1.0f, 1.25f, 1.5f })
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) value.getWidth() * scale), juce::roundToInt ((float) value.getHeight() * scale), true);
        {
            // The inner scope ends the drawing context before the image's pixels are read.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            value.paintEntireComponent (g, false);
        }
        // The rows are visited from top to bottom, so the last one stored is the lowest with ink,
        // and -1 means none. An alpha of 64 or less is ignored as the faint edge of a letter.
        // Dividing by the scale returns to component pixels: row 19 at 1.25 ends (19 + 1) / 1.25 =
        // 16 pixels below the label's top.
        int lowestInk = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 64)
                    lowestInk = y;
        ASSERT_GE (lowestInk, 0) << "no text drawn at " << scale;
        // The key's top row is its border, which the value's colour reads on.
        EXPECT_LE ((float) value.getY() + (float) (lowestInk + 1) / scale, (float) editor.backlightButton.getY() + 1.0f) << "at " << scale;
    }
}
