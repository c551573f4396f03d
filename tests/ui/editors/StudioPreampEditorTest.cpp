// The gold widget kit on a small effect of its own (a choice whose minimum is
// 1, a toggle, a level), and the studio preamp's editor on the real effect:
// the model rule and the Gain knob's narrowed range, the scale marks, the
// Alt-click default, the stage needle's ballistics and the announcements.

#include "ui/editors/StudioPreampEditor.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/GoldUi.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

#include <array>

using namespace editortest;

namespace
{
// Tests the gold widgets first on a three-parameter effect that does no audio work, then the
// preamp's editor on a prepared effect. Clicks are posted, so the message loop runs before results
// are read. The editor's timer is stopped and each timerCallback is one step, which lets the
// needle's movement be counted in ticks. Several tests store into params or readouts directly, to
// bring in values that no widget wrote.
class KitEffect : public InsertEffect
{
public:
    // Has to run in this constructor: during the base class's construction the virtual calls would
    // not reach this class's table yet.
    KitEffect() { setParamsToDefaults(); }
    int typeCode() const override { return 9998; }
    juce::String name() const override { return "Kit"; }
    int numParams() const override { return (int) table.size(); }
    const ParamInfo* paramInfo (int index) const override { return &table[(size_t) index]; }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}

    // Static, so the pointers paramInfo hands out stay valid whatever happens to an effect. The
    // choice starts at 1, which separates a button's index from the value it writes.
    static inline const std::array<ParamInfo, 3> table { {
        { "Pick", 1, 3, 1, "", 0, 0, "", 1, "One|Two|Three" },
        { "Hold", 0, 1, 0, "", 0, 0, "", 1, "Off|On" },
        { "Level", -12, 12, 0, "dB" },
    } };
};

/** The kit's skin read afresh from the compiled-in table for the object's life. */
struct FreshSkin
{
    // The lookup is reset on entry and on exit, so a test that replaces it leaves nothing behind
    // for the next one.
    FreshSkin() { goldui::setResourceLookup ({}); }
    ~FreshSkin() { goldui::setResourceLookup ({}); }
};

std::unique_ptr<PreampUi::StudioPreampEditor> preampEditor (InsertEffect& fx)
{
    auto editor = std::make_unique<PreampUi::StudioPreampEditor> (fx);
    editor->stopTimer();
    return editor;
}

/** Ticks until the needle rests (no step above 0.05 dB); returns how many ticks moved it. */
int ticksUntilStill (PreampUi::StudioPreampEditor& editor)
{
    int moved = 0;
    // The limit keeps a needle that never rests from hanging the test.
    for (int i = 0; i < 500; ++i)
    {
        const auto before = editor.needle.level;
        editor.timerCallback();
        // Exact equality is intended: a resting needle must keep its value and not creep on by
        // tiny amounts.
        if (editor.needle.level == before)
            break;
        ++moved;
    }
    return moved;
}
} // namespace

TEST (GoldUi, aChoiceWritesMinimumPlusIndexAndSurplusButtonsWriteTheMaximum)
{
    KitEffect fx;
    juce::Component parent;
    goldui::ChoiceButtons row;
    int changes = 0;
    row.onChange = [&changes]
    { ++changes; };
    // Four labels for three values, so the last button has no value of its own.
    row.build (parent, fx, 0, { "A", "B", "C", "D" }, "tip");
    ASSERT_EQ (row.buttons.size(), 4);
    EXPECT_EQ (row.buttons[1]->getTitle(), "Pick B");
    EXPECT_EQ (row.buttons[1]->getTooltip(), "tip");
    // The buttons do not toggle themselves; what is lit comes from the effect's value.
    EXPECT_FALSE (row.buttons[1]->getClickingTogglesState());
    struct Case
    {
        int button;
        float written;
        int lit;
    };
    // The fourth button would write 1 + 3 = 4, is held to 3 and lights the third. The last case
    // clicks the third button with 3 already set.
    for (const auto& c : { Case { 1, 2.0f, 1 }, Case { 0, 1.0f, 0 }, Case { 3, 3.0f, 2 }, Case { 2, 3.0f, 2 } })
    {
        row.buttons[c.button]->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ (fx.getParam (0), c.written) << c.button;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (row.buttons[k]->getToggleState(), k == c.lit) << c.button << " " << k;
    }
    // Each click reports a change, including the one that wrote the same value again.
    EXPECT_EQ (changes, 4);
}

TEST (GoldUi, aToggleAtHalfGoesOffAndSaysSo)
{
    Announcements said;
    KitEffect fx;
    juce::TextButton button;
    int after = 0;
    goldui::bindToggle (button, fx, 1, "HOLD", "tip", [&after]
                        { ++after; });
    EXPECT_EQ (button.getButtonText(), "HOLD");
    EXPECT_EQ (button.getTitle(), "Hold");
    // Stored directly, since no click would produce a half; a toggle at exactly 0.5 counts as on,
    // so the click turns it off.
    fx.params[1].store (0.5f);
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (fx.getParam (1), 0.0f);
    EXPECT_FALSE (button.getToggleState());
    ASSERT_FALSE (said.sink.entries.empty());
    EXPECT_EQ (said.sink.entries.back().text, "Hold" + tr (" off"));
    EXPECT_EQ (said.sink.entries.back().priority, 50);
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (fx.getParam (1), 1.0f);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (said.sink.entries.back().text, "Hold" + tr (" on"));
    EXPECT_EQ (after, 2);
}

TEST (GoldUi, knobsShareOneSkinLoadAndWorkWithoutIt)
{
    KitEffect fx;
    {
        FreshSkin fresh;
        goldui::Knob a (fx, 2, "A"), b (fx, 2, "B");
        // The second knob reuses the skin that the first one loaded.
        EXPECT_EQ (goldui::knobSkinLoads(), 1);
        EXPECT_TRUE (goldui::knobSkin().isObject());
        EXPECT_TRUE (a.knob.customPaint != nullptr);
        EXPECT_TRUE (b.knob.customPaint != nullptr);
        EXPECT_EQ (a.knob.getTitle(), "Level");
    }
    {
        FreshSkin fresh;
        // A lookup that finds nothing stands for a missing skin: the knob falls back to its plain
        // drawing but must still write, limit and label its value.
        goldui::setResourceLookup ([] (const char*, int& size) -> const char*
                                   {
                                       size = 0;
                                       return nullptr; });
        goldui::Knob knob (fx, 2, "LEVEL");
        EXPECT_FALSE (goldui::knobSkin().isObject());
        EXPECT_TRUE (knob.knob.customPaint == nullptr);
        int changes = 0;
        knob.onChange = [&changes]
        { ++changes; };
        knob.knob.setValue (30.0, juce::sendNotificationSync); // beyond the range: held to it
        EXPECT_EQ (fx.getParam (2), 12.0f);
        EXPECT_EQ (changes, 1);
        EXPECT_EQ (knob.valueLabel.getText(), knob.knob.getTextFromValue (12.0));
    }
    // Resource text ends at the given size or at the first zero byte, whichever comes first. A
    // size of -1 leaves only the zero byte: "ab" from the first array.
    const char withZero[] = { 'a', 'b', 0, 'c', 0 }, zeroFirst[] = { 0, 'b', 'c' };
    EXPECT_EQ (goldui::resourceText (withZero, -1), "ab");
    EXPECT_EQ (goldui::resourceText (zeroFirst, 3), "");
    EXPECT_EQ (goldui::resourceText ("abc", 2), "ab");
}

TEST (GoldUi, aValueTextShowsForEveryValue)
{
    KitEffect fx;
    goldui::Knob knob (fx, 2, "LEVEL");
    knob.valueText = [] (float v)
    { return "v=" + juce::String (v); };
    // 40 lies outside the range of -12 to 12, yet the label shows the stored value and not the one
    // the knob was held to.
    for (const auto v : { -12.0f, 0.0f, 12.0f, 40.0f })
    {
        fx.params[2].store (v);
        knob.refresh();
        EXPECT_EQ (knob.valueLabel.getText(), "v=" + juce::String (v));
    }
}

TEST (StudioPreampEditor, tubeSetsGainNarrowsTheKnobAndMovesTheRedZone)
{
    Announcements said;
    auto fx = makePrepared (121);
    auto editor = preampEditor (*fx);
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 480);
    EXPECT_TRUE (editor->modelButtons.buttons[0]->getToggleState());
    EXPECT_EQ (editor->needle.stageMax, 27.0f);

    editor->modelButtons.buttons[2]->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (fx->getParam (0), 2.0f);
    // Choosing a model also writes its gain, so the old gain cannot end up outside the new range
    // of 0 to 60.
    EXPECT_EQ (fx->getParam (1), 30.0f);
    EXPECT_EQ (editor->gainKnob.knob.getMinimum(), 0.0);
    EXPECT_EQ (editor->gainKnob.knob.getMaximum(), 60.0);
    EXPECT_EQ (editor->needle.stageMax, 21.0f);
    EXPECT_EQ (editor->needle.accent, juce::Colour (0xffdd9a5c));
    EXPECT_TRUE (editor->modelButtons.buttons[2]->getToggleState());
    EXPECT_FALSE (editor->modelButtons.buttons[0]->getToggleState());
    ASSERT_FALSE (said.sink.entries.empty());
    EXPECT_EQ (said.sink.entries.front().text, "Model TUBE");
    // The title and frame follow the model: the panel colour of Tube at a corner.
    EXPECT_EQ (render (*editor).getPixelAt (4, 240), juce::Colour (0xff261c16));
}

TEST (StudioPreampEditor, aStoredGainBeyondTheModelReadsAtTheEndAndStays)
{
    auto fx = makePrepared (121);
    // Stored before the editor exists, as a loaded project would leave it, so the model rule of a
    // click does not run.
    fx->params[0].store (2.0f);
    fx->params[1].store (75.0f);
    auto editor = preampEditor (*fx);
    editor->timerCallback();
    // The second tick would expose a refresh that writes the limited knob value back.
    editor->timerCallback();
    EXPECT_EQ (editor->gainKnob.valueLabel.getText(), "60 dB");
    EXPECT_EQ (editor->gainKnob.knob.getValue(), 60.0);
    // Showing 60 must not change the effect; only an edit by the user may.
    EXPECT_EQ (fx->getParam (1), 75.0f);
}

TEST (StudioPreampEditor, gainMarksFollowTheModelAndAltClickGivesItsDefault)
{
    // Multiples of ten inside the range come first, then an end that is not one itself. That is
    // why 34 and 69 stand last, while 20 and 80 are not listed twice.
    EXPECT_EQ (PreampUi::gainMarks (34, 69), (std::vector<int> { 40, 50, 60, 34, 69 }));
    EXPECT_EQ (PreampUi::gainMarks (20, 80), (std::vector<int> { 20, 30, 40, 50, 60, 70, 80 }));
    EXPECT_EQ (PreampUi::gainMarks (0, 60), (std::vector<int> { 0, 10, 20, 30, 40, 50, 60 }));

    auto fx = makePrepared (121);
    fx->params[0].store (1.0f);
    fx->params[1].store (60.0f);
    auto editor = preampEditor (*fx);
    auto& knob = editor->gainKnob.knob;
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    knob.mouseDown (mouse (knob, centre, altClick));
    // The release carries no modifiers: the reset is decided by the Alt key at the press.
    knob.mouseUp (mouse (knob, centre, {}));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (fx->getParam (1), 45.0f);
}

TEST (StudioPreampEditor, theNeedleRisesOnSevenTicksAndFallsOnTwentyEight)
{
    auto fx = makePrepared (121);
    auto editor = preampEditor (*fx);
    fx->readouts[1].store (-100.0f);
    ticksUntilStill (*editor);
    // The needle's scale ends at -30 dB, so a lower reading rests there.
    EXPECT_EQ (editor->needle.level, -30.0f);

    fx->readouts[1].store (0.0f);
    // The figures fit a rise that covers 60 % of the remaining distance per tick: 30, 12, 4.8 and
    // so on down to 0.049 after seven. The next step would be 0.03, below the 0.05 dB limit, so
    // the needle rests.
    EXPECT_EQ (ticksUntilStill (*editor), 7);
    EXPECT_NEAR (editor->needle.level, -0.049f, 0.001f);

    fx->readouts[1].store (-100.0f);
    // The fall covers about 15 % per tick. From 29.95 dB away, 28 ticks leave 0.32, and the next
    // step of 0.047 is too small to be taken.
    EXPECT_EQ (ticksUntilStill (*editor), 28);
    EXPECT_NEAR (editor->needle.level, -29.68f, 0.01f);

    // Each level is worked out from the one before, so a single NaN let in would stay in the
    // needle for good.
    fx->readouts[1].store (std::numeric_limits<float>::quiet_NaN());
    editor->timerCallback();
    EXPECT_TRUE (std::isfinite (editor->needle.level));
    // The needle's travel ends at 52 degrees on either side, however far the reading is beyond the
    // scale.
    EXPECT_EQ (PreampUi::StageNeedle::angleOf (90.0f), 52.0f);
    EXPECT_EQ (PreampUi::StageNeedle::angleOf (-100.0f), -52.0f);
}

TEST (StudioPreampEditor, theFirstTickRefreshesAndAnotherEffectGetsTheGenericEditor)
{
    auto fx = makePrepared (121);
    auto editor = preampEditor (*fx);
    // Construction may refresh as well, so the counts below are relative to this one.
    const auto built = editor->refreshes;
    editor->timerCallback();
    EXPECT_EQ (editor->refreshes, built + 1);
    // With nothing changed, a tick must not refresh again; a changed parameter brings the next
    // refresh.
    editor->timerCallback();
    EXPECT_EQ (editor->refreshes, built + 1);
    fx->params[5].store (0.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->refreshes, built + 2);
    EXPECT_FALSE (editor->autoLevelButton.getToggleState());

    auto other = makePrepared (114);
    // The factory checks the effect it is given and falls back to the generic editor for any but
    // the preamp.
    auto fallback = PreampUi::makeStudioPreampEditor (*other);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (fallback.get()), nullptr);
}
