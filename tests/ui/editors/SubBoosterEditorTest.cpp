// The sub booster editor: the factory's parameter count, the enabling of the
// sub and boost knobs by mode, the 4 Hz refresh that catches every change
// (also changes that would cancel out in a weighted sum), the low end
// picture's description, and the picture's pure geometry and curves.

#include "ui/editors/SubBoosterEditor.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/editors/EditorTestKit.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
/** A code-68 effect that shows only the first count parameters of a real sub booster. */
class Trimmed : public InsertEffect
{
public:
    Trimmed (InsertEffect& real, int count) : real (real), count (count) { setParamsToDefaults(); }
    int typeCode() const override { return real.typeCode(); }
    juce::String name() const override { return real.name(); }
    int numParams() const override { return count; }
    const ParamInfo* paramInfo (int index) const override { return real.paramInfo (index); }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}
    InsertEffect& real;
    int count;
};

EffectEditors::KnobBank::Cell* cellOf (SubBoosterEditor& e, int param)
{
    for (auto* c : e.knobs.cells)
        if (c->paramIndex == param)
            return c;
    return nullptr;
}

struct Fixture
{
    Fixture() : fx (makePrepared (68)), editor (*fx) { editor.stopTimer(); }
    std::unique_ptr<InsertEffect> fx;
    SubBoosterEditor editor;
};
} // namespace

TEST (SubBoosterEditor, onlyFourteenParametersGetAnEditor)
{
    auto fx = makePrepared (68);
    Trimmed trimmed (*fx, 13);
    EXPECT_EQ (makeSubBoosterEditor (trimmed), nullptr);
    EXPECT_NE (dynamic_cast<SubBoosterEditor*> (makeSubBoosterEditor (*fx).get()), nullptr);
}

TEST (SubBoosterEditor, boostModeEnablesTheBoostKnobsAndLeavesTheMonoSubPillsLive)
{
    Fixture f;
    auto* boost = f.editor.pills[0]->pills[1];
    boost->triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (f.fx->getParam (0), 1.0f);
    for (int p : { 1, 2, 6 })
    {
        auto* cell = cellOf (f.editor, p);
        ASSERT_NE (cell, nullptr);
        EXPECT_FALSE (cell->knob.isEnabled()) << p;
        EXPECT_FLOAT_EQ (cell->knob.getAlpha(), 0.4f) << p;
        EXPECT_FLOAT_EQ (cell->nameLabel.getAlpha(), 0.4f) << p;
    }
    for (int p : { 3, 4 })
    {
        EXPECT_TRUE (cellOf (f.editor, p)->knob.isEnabled()) << p;
        EXPECT_FLOAT_EQ (cellOf (f.editor, p)->knob.getAlpha(), 1.0f) << p;
    }
    auto* monoOff = f.editor.pills[1]->pills[0];
    EXPECT_TRUE (monoOff->isEnabled());
    monoOff->triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (f.fx->getParam (7), 0.0f);
    EXPECT_TRUE (f.editor.lowEndPicture.getDescription().startsWith ("Boost mode: a bell at 55 hertz, plus 6.0 decibels."));
}

TEST (SubBoosterEditor, everyChangedValueShowsAtTheNextTick)
{
    Fixture f;
    f.editor.timerCallback();
    auto* sub = cellOf (f.editor, 2);
    auto* boost = cellOf (f.editor, 3);
    // Sub Freq +4 and Boost Freq -3 leave 1 x P0 + 2 x P1 + ... unchanged.
    f.fx->params[2].store (54.0f);
    f.fx->params[3].store (52.0f);
    f.editor.timerCallback();
    EXPECT_EQ (sub->knob.getValue(), 54.0);
    EXPECT_EQ (boost->knob.getValue(), 52.0);
    EXPECT_TRUE (f.editor.lowEndPicture.getDescription().startsWith ("Octave mode: a sub at 54 hertz"));
    // A later nudge of another knob does not write the old values back.
    f.fx->params[5].store (70.0f);
    f.editor.timerCallback();
    EXPECT_EQ (f.editor.amountKnob.getValue(), 70.0);
    EXPECT_EQ (f.editor.amountValue.getText(), "70 %");
    EXPECT_EQ (f.fx->getParam (2), 54.0f);
}

TEST (SubBoosterEditor, thePictureDescriptionNamesTheSettings)
{
    Fixture f;
    EXPECT_EQ (f.editor.lowEndPicture.getDescription(),
               "Octave mode: a sub at 50 hertz from the sound below 120 hertz. Amount 50 percent, harmonics 25 percent.");
    EXPECT_EQ (f.editor.lowEndPicture.getTitle(), "Low end picture");
    f.fx->setParamClamped (12, 1.0f);
    f.editor.refresh();
    EXPECT_TRUE (f.editor.lowEndPicture.getDescription().endsWith ("harmonics 25 percent. Mono below 120 hertz."));
    f.fx->setParamClamped (0, 1.0f);
    f.fx->setParamClamped (12, 0.0f);
    f.editor.refresh();
    EXPECT_EQ (f.editor.lowEndPicture.getDescription(), "Boost mode: a bell at 55 hertz, plus 6.0 decibels. Amount 50 percent, harmonics 25 percent.");
}

TEST (SubBoosterPicture, axesCurvesAndHarmonics)
{
    const SubBoosterUi::PictureAxes ax ({ 280.0f, 32.0f, 420.0f, 256.0f });
    EXPECT_FLOAT_EQ (ax.x0, 286.0f);
    EXPECT_FLOAT_EQ (ax.pw, 408.0f);
    EXPECT_FLOAT_EQ (ax.top, 36.0f);
    EXPECT_FLOAT_EQ (ax.bottom, 268.0f);
    EXPECT_NEAR (ax.x (100.0), 505.2f, 0.05f);
    EXPECT_NEAR (ax.y (0.0), 236.6f, 0.05f);
    EXPECT_NEAR (ax.y (18.0), 48.0f, 1e-3);
    EXPECT_NEAR (ax.y (-3.0), ax.bottom, 1e-3);
    // Sub Freq 80: the fifth harmonic lands on 400 Hz, the plot's right edge.
    EXPECT_NEAR (ax.x (5 * 80.0), ax.x0 + ax.pw, 1e-3);
    // Infrasonic Cut 20 gives a shade of no width.
    EXPECT_NEAR (ax.x (20.0) - ax.x0, 0.0f, 1e-4);

    // Amount 100: the bell peaks at +12 dB at its frequency, the bump at 16.8 dB.
    for (double centre : { 30.0, 55.0, 90.0 })
    {
        EXPECT_NEAR (SubBoosterUi::boostResponseDb (centre, centre, 1.0, 12.0), 12.0, 1e-6) << centre;
        EXPECT_LT (SubBoosterUi::boostResponseDb (centre * 1.2, centre, 1.0, 12.0), 12.0);
        EXPECT_NEAR (SubBoosterUi::boostResponseDb (400.0, centre, 3.0, 0.0), 0.0, 1e-9);
    }
    EXPECT_NEAR (SubBoosterUi::subBumpHeightDb (100.0), 16.8, 1e-9);
    EXPECT_NEAR (SubBoosterUi::subBumpHeightDb (0.0), 0.4, 1e-9);
    EXPECT_NEAR (SubBoosterUi::subBumpDb (50.0, 50.0, 16.8), 16.8, 1e-9);
    EXPECT_LT (SubBoosterUi::subBumpDb (100.0, 50.0, 16.8), 0.01);
}

TEST (SubBoosterPicture, theBoostBellAndTheInfrasonicShadeArePainted)
{
    Fixture f;
    const SubBoosterUi::PictureAxes ax (f.editor.pictureArea.toFloat());
    f.fx->setParamClamped (0, 1.0f);
    f.fx->setParamClamped (5, 100.0f);
    f.fx->setParamClamped (9, 40.0f);
    f.editor.refresh();
    const auto image = render (f.editor);
    // Under the bell's peak the area is filled with the accent; far above it the box stays dark.
    const auto peakX = juce::roundToInt (ax.x (55.0));
    const auto inside = image.getPixelAt (peakX + 3, juce::roundToInt (ax.y (6.0)));
    EXPECT_GT (inside.getRed(), inside.getBlue() + 20);
    const auto above = image.getPixelAt (peakX + 3, juce::roundToInt (ax.y (16.0)));
    EXPECT_LT (above.getRed(), 60);
    // The infrasonic shade darkens the phone band left of 40 Hz.
    const auto shaded = image.getPixelAt (juce::roundToInt (ax.x (25.0)), juce::roundToInt (ax.y (15.0)));
    const auto band = image.getPixelAt (juce::roundToInt (ax.x (70.0)), juce::roundToInt (ax.y (15.0)));
    EXPECT_LT (shaded.getRed(), band.getRed());
}
