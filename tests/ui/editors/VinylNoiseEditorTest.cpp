// The vinyl noise editor: the turntable's turn per tick at each speed, the
// speed pills following a preset within 15 ticks, the Noise only switch, the
// captions that only the pills' titles carry, and the factory's check of the
// effect's parameters.

#include "ui/editors/VinylNoiseEditor.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/GenericEffectEditor.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
// The effect is declared before the editor because members are built in that order and destroyed
// in reverse: the editor is made from the effect and goes first. With the timer stopped, time
// passes only when a test calls timerCallback itself.
struct Fixture
{
    Fixture() : fx (makePrepared (45)), editor (*fx) { editor.stopTimer(); }
    std::unique_ptr<InsertEffect> fx;
    VinylNoiseEditor editor;
};

/** A code-45 effect whose parameter list is another effect's. */
class Impostor : public InsertEffect
{
public:
    // The member real is bound before the body runs, so numParams and paramInfo can already answer
    // from the wrapped effect when the defaults are set.
    explicit Impostor (InsertEffect& real) : real (real) { setParamsToDefaults(); }
    int typeCode() const override { return 45; }
    juce::String name() const override { return "Vinyl Noise"; }
    int numParams() const override { return real.numParams(); }
    const ParamInfo* paramInfo (int index) const override { return real.paramInfo (index); }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}
    // Held by reference and not owned, so the wrapped effect must outlive this object.
    InsertEffect& real;
};
} // namespace

TEST (VinylNoiseEditor, theRecordTurnsAtItsSpeed)
{
    Fixture f;
    // The turn of one tick is the turns per minute over 1800 ticks a minute, which is 30 ticks a
    // second; at 78 that gives about 0.272 radians.
    const float step78 = juce::MathConstants<float>::twoPi * 78.0f / 1800.0f;
    f.fx->setParamClamped (12, 2.0f);
    f.editor.timerCallback();
    EXPECT_NEAR (f.editor.rotation, step78, 1e-5);
    EXPECT_NEAR (step78, 0.272f, 0.001f);
    // At 33 rpm one turn takes about 54 ticks: the angle wraps on the 55th.
    f.fx->setParamClamped (12, 0.0f);
    f.editor.rotation = 0.0f;
    // Counts the callbacks finished before the wrap, since the break skips the increment: a wrap
    // on the 55th callback leaves 54. If the angle never wraps, the count ends at 100 and the
    // check below fails.
    int ticks = 0;
    float previous = 0.0f;
    for (; ticks < 100; ++ticks)
    {
        f.editor.timerCallback();
        // The angle only grows between wraps, so a smaller one than before means a full turn has
        // passed.
        if (f.editor.rotation < previous)
            break;
        previous = f.editor.rotation;
    }
    EXPECT_NEAR (ticks, 54, 1);
    EXPECT_LE (f.editor.rotation, juce::MathConstants<float>::twoPi);
    // A Speed beyond the choices turns at the nearest one.
    f.fx->params[12].store (7.0f);
    // The direct store above goes round the clamp of setParamClamped, so the editor itself meets
    // the 7 and has to settle on choice 2. Starting again from zero makes the angle after one tick
    // equal to one step.
    f.editor.rotation = 0.0f;
    f.editor.timerCallback();
    EXPECT_NEAR (f.editor.rotation, step78, 1e-5);
}

TEST (VinylNoiseEditor, aPresetsSpeedLightsItsPillWithinFifteenTicks)
{
    Fixture f;
    auto& speed = *f.editor.pills[0];
    ASSERT_EQ (speed.paramIndex, 12);
    // Storing straight into the parameter tells the editor nothing; the pill can catch up only
    // through the callbacks below.
    f.fx->params[12].store (1.0f);
    int ticks = 0;
    // The loop allows twice the permitted ticks, so a pill that is merely late fails with its real
    // count.
    while (! speed.pills[1]->getToggleState() && ticks < 30)
    {
        f.editor.timerCallback();
        ++ticks;
    }
    EXPECT_LE (ticks, 15);
    EXPECT_FALSE (speed.pills[0]->getToggleState());
}

TEST (VinylNoiseEditor, noiseOnlySwitchesOnBelowAHalfAndOffFromAHalf)
{
    Fixture f;
    Announcements spoken;
    auto& button = f.editor.noiseOnlyButton;
    EXPECT_EQ (button.getButtonText(), "Noise only");
    EXPECT_EQ (button.getTitle(), "Noise only");
    // Each row holds the value before the click, the value after it and the words spoken. The
    // click writes a whole 0 or 1 and not the complement: 0.49 counts as off and becomes 1, while
    // 0.5 counts as on and becomes 0.
    const std::tuple<float, float, const char*> cases[] = { { 0.0f, 1.0f, "Noise only on" }, { 0.49f, 1.0f, "Noise only on" }, { 0.5f, 0.0f, "Noise only off" }, { 1.0f, 0.0f, "Noise only off" } };
    for (const auto& [before, after, said] : cases)
    {
        f.fx->params[20].store (before);
        // Emptied for each case, so that a size of one proves a single announcement per click.
        spoken.sink.entries.clear();
        // triggerClick only posts the click, so the messages must be pumped before the parameter,
        // the button or the speech is read.
        button.triggerClick();
        ASSERT_TRUE (testkit::pumpPostedCalls());
        EXPECT_EQ (f.fx->getParam (20), after) << before;
        EXPECT_EQ (button.getToggleState(), after > 0.5f) << before;
        ASSERT_EQ (spoken.sink.entries.size(), 1u);
        EXPECT_EQ (spoken.sink.entries[0].text, said);
        EXPECT_EQ (spoken.sink.entries[0].priority, 50);
    }
}

TEST (VinylNoiseEditor, layoutAndCaptions)
{
    Fixture f;
    EXPECT_EQ (f.editor.getWidth(), 760);
    EXPECT_EQ (f.editor.getHeight(), 393);
    const auto& speed = *f.editor.pills[0];
    // Three pills of 67 pixels with gaps of 4: 20 + 67 + 4 = 91, and 91 + 67 + 4 = 162.
    const juce::Rectangle<int> speedPills[] = { { 20, 208, 67, 28 }, { 91, 208, 67, 28 }, { 162, 208, 67, 28 } };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (speed.pills[i]->getBounds(), speedPills[i]);
    EXPECT_EQ (f.editor.pills[1]->pills[1]->getBounds(), juce::Rectangle<int> (622, 140, 118, 26));
    EXPECT_EQ (speed.pills[0]->getTitle(), "Record speed 33");
    EXPECT_EQ (f.editor.pills[1]->pills[0]->getTitle(), "Hum frequency 50 Hz");
    EXPECT_EQ (f.editor.knobs.cells.size(), 18);
    EXPECT_EQ (f.editor.knobs.cells[0]->knob.getBounds(), juce::Rectangle<int> (273, 32, 44, 44));
    // No shown text carries the captions: only the pills' accessible titles do.
    for (auto* child : f.editor.getChildren())
    {
        // Stays empty for a child that is neither a button nor a label, which then passes. Only
        // direct children are visited, not what lies inside them.
        juce::String shown;
        if (auto* button = dynamic_cast<juce::Button*> (child))
            shown = button->getButtonText();
        else if (auto* label = dynamic_cast<juce::Label*> (child))
            shown = label->getText();
        EXPECT_FALSE (shown.contains ("Record speed") || shown.contains ("Hum frequency")) << shown;
    }
}

TEST (VinylNoiseEditor, theFactoryChecksTheParametersAndOtherwiseGivesTheGenericEditor)
{
    auto fx = makePrepared (45);
    EXPECT_NE (dynamic_cast<VinylNoiseEditor*> (makeVinylNoiseEditor (*fx).get()), nullptr);
    EXPECT_TRUE (isVinylNoise (*fx));
    auto other = makePrepared (46);
    // It reports type code 45 but lists the parameters of effect 46, so a factory that looked at
    // the code alone would accept it.
    Impostor impostor (*other);
    EXPECT_FALSE (isVinylNoise (impostor));
    auto editor = makeVinylNoiseEditor (impostor);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (editor.get()), nullptr);
}
