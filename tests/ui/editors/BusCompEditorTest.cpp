// The bus compressor's editor: the needle's spring and its accessible text,
// the FADE button's four states, the knob texts and scale labels, the
// toggles, and the factory's answer for another class of effect.

#include "ui/editors/BusCompEditor.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/DedicatedEditors.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace editortest;

namespace
{
// Supplies a prepared effect and editors on it. Tests write the effect's readouts directly in
// place of audio processing and then tick the editor by hand.
struct BusCompFixture : ::testing::Test
{
    void SetUp() override
    {
        fx = makePrepared (44);
        ASSERT_NE (fx, nullptr);
        // A typed view of the object fx owns, so it is valid only as long as fx is.
        comp = dynamic_cast<BusCompEffect*> (fx.get());
        ASSERT_NE (comp, nullptr);
    }
    // Reduction is stored as negative decibels: -20 means 20 dB of gain reduction.
    void setReduction (float db) { comp->readouts[0].store (db); }
    void setFade (float gain) { comp->readouts[1].store (gain); }
    std::unique_ptr<BusCompEditor> editor()
    {
        auto e = std::make_unique<BusCompEditor> (*comp);
        // With the timer stopped only explicit calls advance the editor, which keeps the tick
        // counts in the tests exact.
        e->stopTimer();
        return e;
    }

    std::unique_ptr<InsertEffect> fx;
    BusCompEffect* comp = nullptr;
};

/** Sets or clears an environment variable for a test's life. */
struct Env
{
    // A null value means the variable is unset for the test, which differs from setting it to an
    // empty text. The name pointer is kept, not copied, so it must outlive this object; the tests
    // pass literals.
    Env (const char* name, const char* value) : name (name)
    {
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }
    ~Env() { ::unsetenv (name); }
    const char* name;
};
} // namespace

TEST_F (BusCompFixture, theNeedleRisesLikeADampedSpringWithoutOvershoot)
{
    // Comes before editor(), because the variable decides where the needle stands as soon as the
    // editor is built.
    Env snap ("REVODAD_SNAP", nullptr);
    auto e = editor();
    EXPECT_FLOAT_EQ (e->face.angle, -42.0f);
    setReduction (-20.0f);
    float highest = -100.0f;
    // The needle travels 84 degrees, from -42 to 42. After 5 ticks about 7 degrees remain, and
    // after 10 it must be within 0.84, which is 1% of the travel.
    for (int tick = 1; tick <= 60; ++tick)
    {
        e->face.tick();
        highest = std::max (highest, e->face.angle);
        if (tick == 5)
        {
            EXPECT_NEAR (e->face.angle, 35.0f, 0.1f);
        }
        if (tick == 10)
        {
            EXPECT_NEAR (e->face.angle, 42.0f, 0.84f);
        }
    }
    // The highest angle over all 60 ticks is kept, so an overshoot between the two checkpoints
    // would be caught too.
    EXPECT_LE (highest, 42.0f);

    // Beyond 24 dB the needle stops past the end of the scale; no reduction rests it at 0.
    setReduction (-30.0f);
    // 200 ticks give the spring time to settle, so the check reads the resting angle and not a
    // moment of the movement.
    for (int tick = 0; tick < 200; ++tick)
        e->face.tick();
    // The scale is not linear: at 84 degrees for 20 dB, 24 dB would land on 58.8.
    EXPECT_NEAR (e->face.angle, 56.08f, 0.01f);
    EXPECT_FLOAT_EQ (GrFace::angleFor (24.0f), GrFace::angleFor (40.0f));
    EXPECT_FLOAT_EQ (GrFace::angleFor (0.0f), -42.0f);
    EXPECT_FLOAT_EQ (GrFace::angleFor (20.0f), 42.0f);
}

TEST_F (BusCompFixture, aNonEmptySnapVariableStartsTheNeedleSettled)
{
    setReduction (-20.0f);
    // The cast gives the null entry the same type as the literals; without it the list's element
    // type can't be deduced.
    for (const char* value : { "1", "", static_cast<const char*> (nullptr) })
    {
        Env snap ("REVODAD_SNAP", value);
        auto e = editor();
        const bool settled = value != nullptr && *value != 0;
        EXPECT_NEAR (e->face.angle, settled ? 42.0f : -42.0f, 0.01f) << (value != nullptr ? value : "unset");
    }
}

TEST_F (BusCompFixture, theAccessibleTextChangesOnlyOnAThirtiethTickWithANewRoundedValue)
{
    Env snap ("REVODAD_SNAP", nullptr);
    auto e = editor();
    const auto first = e->face.getDescription();
    EXPECT_EQ (first, "Needle of the gain reduction in decibels.");
    setReduction (-6.2f);
    // Ticks 1 to 29 must leave the text alone although the needle is already moving; the 30th
    // writes 6.2 rounded to 6.
    for (int tick = 0; tick < 29; ++tick)
        e->face.tick();
    EXPECT_EQ (e->face.getDescription(), first);
    e->face.tick();
    EXPECT_EQ (e->face.getDescription(), "Gain reduction 6 decibels.");
    EXPECT_EQ (e->face.getTitle(), "Gain reduction meter");
    EXPECT_TRUE (e->face.isAccessible());

    // 5.8 rounds to the same 6: nothing is rewritten; 7.4 shows on the next 30th tick only.
    e->face.setDescription ("marker");
    setReduction (-5.8f);
    for (int tick = 0; tick < 30; ++tick)
        e->face.tick();
    EXPECT_EQ (e->face.getDescription(), "marker");
    setReduction (-7.4f);
    // The count continues from tick 60, so the next chance to write is tick 90, after these 29
    // ticks and one more.
    for (int tick = 0; tick < 29; ++tick)
        e->face.tick();
    EXPECT_EQ (e->face.getDescription(), "marker");
    e->face.tick();
    EXPECT_EQ (e->face.getDescription(), "Gain reduction 7 decibels.");
}

TEST_F (BusCompFixture, theFadeButtonFollowsTheFadeGain)
{
    auto e = editor();
    struct Case
    {
        float fade, gain;
        const char* text;
        bool lit;
    };
    // Parameter 11 gives the direction and the gain tells whether the fade is finished. Fading out
    // ends at a gain of 0.001 or less, so 0.0011 is still under way; fading in ends at 0.999, so
    // 0.9989 is not there yet. Only a finished fade in turns the light off.
    for (const auto& c : { Case { 1.0f, 0.5f, "FADING OUT", true }, Case { 1.0f, 0.001f, "FADED OUT", true },
                           Case { 1.0f, 0.0011f, "FADING OUT", true }, Case { 0.0f, 0.5f, "FADING IN", true },
                           Case { 0.0f, 0.9989f, "FADING IN", true }, Case { 0.0f, 0.999f, "FADE OFF", false } })
    {
        comp->setParamClamped (11, c.fade);
        setFade (c.gain);
        e->refreshControls();
        EXPECT_EQ (e->fadeButton.getButtonText(), c.text) << c.gain;
        EXPECT_EQ (e->fadeButton.getToggleState(), c.lit) << c.gain;
    }

    // The timer refreshes on its 15th tick, not before.
    comp->setParamClamped (11, 1.0f);
    // The cases above refreshed directly and left "FADE OFF" showing, so the ticks below are the
    // editor's first and the old text proves that no refresh has happened yet.
    setFade (0.4f);
    for (int tick = 0; tick < 14; ++tick)
        e->timerCallback();
    EXPECT_EQ (e->fadeButton.getButtonText(), "FADE OFF");
    e->timerCallback();
    EXPECT_EQ (e->fadeButton.getButtonText(), "FADING OUT");
}

TEST_F (BusCompFixture, knobTextsAndScaleLabels)
{
    // Values of parameter 5 below 20 read as off, and the others round to whole hertz.
    EXPECT_EQ (BusCompEditor::valueText (*comp, 5, 19.9), "Off");
    EXPECT_EQ (BusCompEditor::valueText (*comp, 5, 20.0), "20 Hz");
    EXPECT_EQ (BusCompEditor::valueText (*comp, 5, 123.6), "124 Hz");

    using Labels = std::vector<std::pair<float, juce::String>>;
    // Choices are spread evenly from -150 to 150 degrees, a step of 300 / (n - 1): three choices
    // give 150 and five give 75.
    EXPECT_EQ (BusCompEditor::scaleLabels (*comp->paramInfo (1), 1), (Labels { { -150.0f, "2" }, { 0.0f, "4" }, { 150.0f, "10" } }));
    EXPECT_EQ (BusCompEditor::scaleLabels (*comp->paramInfo (3), 3),
               (Labels { { -150.0f, "0.1" }, { -75.0f, "0.3" }, { 0.0f, "0.6" }, { 75.0f, "1.2" }, { 150.0f, "Auto" } }));
    // A parameter without choices gets labels at its two ends only.
    EXPECT_EQ (BusCompEditor::scaleLabels (*comp->paramInfo (5), 5), (Labels { { -150.0f, "Off" }, { 150.0f, "500" } }));
    ParamInfo two, one;
    two.choices = "A|B";
    one.choices = "Only";
    EXPECT_EQ (BusCompEditor::scaleLabels (two, 20), (Labels { { -150.0f, "A" }, { 150.0f, "B" } }));
    // One choice leaves no step to compute, as n - 1 is zero, and sits at the start of the sweep.
    EXPECT_EQ (BusCompEditor::scaleLabels (one, 20), (Labels { { -150.0f, "Only" } }));

    auto e = editor();
    // Asserted first because the lines below index the anchors, whose order is not that of the
    // parameters: anchor 3 belongs to parameter 1.
    ASSERT_EQ (e->anchors.size(), 9u);
    EXPECT_EQ (e->anchors[3].paramIndex, 1);
    EXPECT_EQ (e->anchors[3].cx, 304);
    EXPECT_EQ (e->anchors[5].cy, 379);
    EXPECT_EQ (e->knobs.cells[5]->valueLabel.getText(), "Off");
}

TEST_F (BusCompFixture, togglesFlipTheirParameterLightAtOnceAndAnnounce)
{
    // Created before any click so that its sink receives every announcement made below.
    Announcements said;
    // A known starting state: the click flips the parameter, so the expected 1 and "In on" depend
    // on it being 0.
    comp->setParamClamped (9, 0.0f);
    auto e = editor();
    EXPECT_FALSE (e->inButton.getToggleState());
    // The timer is stopped, so the light can only change through the click handler itself.
    e->inButton.onClick();
    EXPECT_EQ (comp->getParam (9), 1.0f);
    EXPECT_TRUE (e->inButton.getToggleState());
    ASSERT_FALSE (said.sink.entries.empty());
    EXPECT_EQ (said.sink.entries.back().text, "In on");
    EXPECT_EQ (said.sink.entries.back().priority, 50);

    e->analogButton.onClick();
    EXPECT_EQ (comp->getParam (10), 1.0f);
    EXPECT_EQ (said.sink.entries.back().text, "Analog on");
    e->analogButton.onClick();
    EXPECT_EQ (comp->getParam (10), 0.0f);
    EXPECT_EQ (said.sink.entries.back().text, "Analog off");

    // The toggles learn under their parameters' names.
    EXPECT_EQ (e->clicker.pathOf (e->inButton), "In");
    EXPECT_EQ (e->clicker.pathOf (e->analogButton), "Analog");
    EXPECT_EQ (e->clicker.pathOf (e->fadeButton), "Fade");

    e->fadeButton.onClick();
    // 1 stands for fading out, and the button lights at once, before any gain readout has moved.
    EXPECT_EQ (comp->getParam (11), 1.0f);
    EXPECT_EQ (said.sink.entries.back().text, "Fade out");
    EXPECT_TRUE (e->fadeButton.getToggleState());
}

TEST (BusCompFactory, anotherClassGetsNoEditorAndTheFrameShowsTheGenericOne)
{
    installDedicatedEffectEditors();
    // Carries the same code, 44, as the real compressor but is another class, which shows that the
    // factory goes by the object's type. It is declared before the frame that refers to it and so
    // outlives it.
    ReservedEffect placeholder (44, "Vizera Div-a", 12);
    EXPECT_EQ (createBusCompEditor (placeholder), nullptr);
    Framed framed (placeholder);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (framed.editor()), nullptr);

    auto fx = makePrepared (44);
    // Declared after fx, so the editor is destroyed before the effect it was made for.
    auto editor = createEffectEditor (*fx);
    ASSERT_NE (dynamic_cast<BusCompEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 440, 532));
}
