/*
 * Drives a BypassFrame from outside: its button bar, its editor area, and the clipboard, undo
 * history, preset files and effect window it works with. Each test wraps a FakeEffect, a hosted
 * fake plug-in or no effect at all, calls frame methods directly, then reads parameters, labels
 * and announcements back. Time is moved by hand, through timer callbacks and short runs of the
 * message loop, because clicks and modal results arrive asynchronously. The clipboard,
 * announcement sink, on-top flag, preset root, reveal launcher and UI language are shared by the
 * whole process, so a test that relies on one must set it up and not leave a dangling reference
 * behind.
 */
#include "FakeEffect.h"
#include "FakeWindowHost.h"

#include "effects/registry/EffectRegistry.h"
#include "platform/A11y.h"
#include "plugins/HostedPluginEffect.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectClipboard.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/EffectPresets.h"
#include "ui/controls/EffectWindow.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

using namespace controltest;

namespace
{
// The range up to 5000 lets tests store key values such as 101 and 205 without clamping, and the
// default of 0 is what a reset must bring back.
ParamInfo keyParam()
{
    auto p = choiceParam ("Key", 0, 5000, "@key");
    p.def = 0;
    return p;
}

ParamInfo knob (const char* name, float min, float max, float def)
{
    auto p = knobParam (name, min, max);
    p.def = def;
    return p;
}

// Tests address the parameters by index: 0 is Gain, 1 is Key, 2 is Mix, with defaults 0, 0 and
// 100. The name and code 900 are also what the preset tests pass to EffectPresets, so changing
// either here breaks them.
std::unique_ptr<FakeEffect> makeFake (int code = 900)
{
    return std::make_unique<FakeEffect> (code, "Test Comp", std::vector<ParamInfo> { knob ("Gain", -12, 12, 0), keyParam(), knob ("Mix", 0, 100, 100) });
}

// The size given here becomes the editor's natural size, from which scaling is measured: a 200 x
// 100 editor in a 300 x 150 area is shown at 1.5.
std::unique_ptr<juce::Component> sizedEditor (int w, int h)
{
    auto c = std::make_unique<juce::Component>();
    c->setSize (w, h);
    return c;
}

// The id is parsed as a script, so options can follow the name, as in "fake:Verb;editor=300x200".
// Two effects made with the default code count as the same kind, which the paste test depends on.
std::unique_ptr<HostedPluginEffect> makeHosted (const juce::String& id, int code = firstPluginTypeCode + 9)
{
    return std::make_unique<HostedPluginEffect> (std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse (id)), code, false);
}

// Valid only for an effect whose instance is a FakeInstance, as makeHosted builds it; the cast
// result is dereferenced unchecked. The reference lasts as long as the effect keeps that instance.
fakeplugins::FakeInstance& fakeOf (HostedPluginEffect& e)
{
    return *dynamic_cast<fakeplugins::FakeInstance*> (e.instance.get());
}

// Both callbacks capture this, so a Frame has to stay where it was built and must not be copied or
// moved. The effect is only borrowed: declare it before the Frame so that it is destroyed after
// it.
struct Frame
{
    explicit Frame (InsertEffect* effect, int w = 400, int h = 200)
        : frame (
            sizedEditor (w, h), effect, [this]
            { return bypassed; },
            [this] (bool b)
            { bypassed = b; })
    {
    }
    // Declared ahead of the frame so that it is initialised before, and destroyed after, the
    // object whose callbacks use it.
    bool bypassed = false;
    BypassFrame frame;
};

/** Records announcements for a test. */
struct Announcements
{
    // The foreground query is replaced by one that answers true, so what gets recorded does not
    // hinge on which window has the focus while the tests run.
    Announcements()
    {
        previous = A11y::setSink (&sink);
        previousQuery = A11y::setForegroundQuery ([]
                                                  { return true; });
    }
    // The sink is a member of this object, so the former one must be put back before the member
    // dies, or A11y would keep a pointer to a destroyed sink.
    ~Announcements()
    {
        A11y::setSink (previous);
        A11y::setForegroundQuery (previousQuery);
    }
    // Gives an empty string when nothing was announced, so a missing announcement shows up as a
    // failed comparison instead of a read from an empty list.
    juce::String last() const { return sink.entries.empty() ? juce::String() : sink.entries.back().text; }
    A11y::RecordingSink sink;
    A11y::Sink* previous = nullptr;
    A11y::ForegroundQuery previousQuery = nullptr;
};

/** Closes every modal box a test left open. */
void closeModals()
{
    // Index 0 is the frontmost modal component. Ending it takes it out of the active ones, so the
    // next pass finds the box beneath until none is left.
    while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
        modal->exitModalState (0);
    // Modal callbacks are delivered asynchronously, so the loop must run briefly for them to
    // finish before the next test starts.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TEST (EffectClipboard, pastesOnlyARecordOfTheSameKindKeepingTheKeyAndClampingValues)
{
    auto a = makeFake();
    a->setParamClamped (0, 6.0f);
    a->setParamClamped (1, 101.0f);
    EffectClipboard::copy (*a);
    // Both values move away from the copied ones, so after pasting, Gain must be 6 again while Key
    // must still be 205 and not the copied 101.
    a->setParamClamped (0, -3.0f);
    a->setParamClamped (1, 205.0f);
    ASSERT_TRUE (EffectClipboard::paste (*a));
    EXPECT_EQ (a->getParam (0), 6.0f);
    EXPECT_EQ (a->getParam (1), 205.0f); // the key source stays the channel's own choice

    // Written straight into the clipboard, past Mix's maximum of 100, because an effect's own
    // clamped setter could not produce such a record. Pasting has to bring 900 down to 100.
    EffectClipboard::values[2] = 900.0f;
    ASSERT_TRUE (EffectClipboard::paste (*a));
    EXPECT_EQ (a->getParam (2), 100.0f);

    // Same parameters but another type code, so the record is refused. The next effect has the
    // right code but one parameter against three recorded values, and is refused as well.
    FakeEffect other (901, "Other", { knob ("Gain", -12, 12, 0), keyParam(), knob ("Mix", 0, 100, 100) });
    EXPECT_FALSE (EffectClipboard::paste (other));
    FakeEffect fewer (900, "Test Comp", { knob ("Gain", -12, 12, 0) });
    EXPECT_FALSE (EffectClipboard::paste (fewer));
    // A record carrying plug-in state does not suit an effect made of parameters, even with
    // matching code and values. The copy that follows must clear the state, otherwise one plug-in
    // copy would block later pastes.
    EffectClipboard::state = "c3RhdGU=";
    EXPECT_FALSE (EffectClipboard::paste (*a));
    EffectClipboard::copy (*a);
    EXPECT_TRUE (EffectClipboard::state.isEmpty());
}

TEST (BypassFrame, resetRestoresEveryDefaultAndTheExtraKeySources)
{
    auto fx = makeFake();
    Frame f (fx.get());
    fx->setParamClamped (0, 5.0f);
    // Reset also puts the key source back to its default, from 101 to 0, whereas pasting and
    // presets leave it alone.
    fx->setParamClamped (1, 101.0f);
    // One entry other than -1 is enough to show that the whole array is rewritten; the loop below
    // checks each entry.
    fx->extraKeySources[3].store (7);
    fx->presetName = "Old";
    f.frame.resetSettings();
    EXPECT_EQ (fx->getParam (0), 0.0f);
    EXPECT_EQ (fx->getParam (1), 0.0f);
    for (auto& k : fx->extraKeySources)
        EXPECT_EQ (k.load(), -1);
    EXPECT_TRUE (fx->presetName.isEmpty());
    EXPECT_NE (f.frame.getEditor(), nullptr);
}

TEST (BypassFrame, pasteIsOfferedOnlyForTheSameKindAndAPluginStateTravels)
{
    auto one = makeHosted ("fake:Verb");
    auto two = makeHosted ("fake:Verb");
    // Only the first instance is changed, so "tweaked" can reach the second one only through the
    // clipboard.
    fakeOf (*one).state = "tweaked";
    Frame a (one.get()), b (two.get());
    a.frame.copySettings();
    EXPECT_EQ (EffectClipboard::typeCode, one->typeCode());
    // A hosted plug-in is copied as state alone; its record holds no parameter values.
    EXPECT_TRUE (EffectClipboard::values.empty());
    // The copy was made in another frame, so this frame's button is refreshed explicitly before it
    // is checked.
    b.frame.updatePasteButton();
    EXPECT_TRUE (b.frame.pasteButton.isEnabled());
    b.frame.pasteSettings();
    EXPECT_EQ (fakeOf (*two).state, "tweaked");

    auto builtIn = makeFake();
    Frame c (builtIn.get());
    c.frame.updatePasteButton();
    EXPECT_FALSE (c.frame.pasteButton.isEnabled());
    EXPECT_TRUE (c.frame.resetButton.isVisible());
    EXPECT_FALSE (a.frame.resetButton.isVisible()); // a plug-in has no defaults of ours
}

TEST (BypassFrame, narrowFramesDropButtonsInOrderAndThePresetBarBelow227)
{
    auto fx = makeFake();
    Frame f (fx.get());
    struct Case
    {
        int width;
        bool undo, redo, copy, paste, reset, presetBar;
    };
    // Undo and Redo go together, once the row's buttons at the widths of their texts no longer
    // leave room for both (Undo alone went first, at 572).
    const Case cases[] = {
        { 573, true, true, true, true, true, true },
        { 572, true, true, true, true, true, true },
        { 441, true, true, true, true, true, true },
        { 440, false, false, false, true, true, true },
        { 429, false, false, false, true, true, true },
        { 428, false, false, false, false, true, true },
        { 380, false, false, false, false, true, true },
        { 379, false, false, false, false, false, true },
        { 227, false, false, false, false, false, true },
        { 226, false, false, false, false, false, false },
    };
    for (const auto& c : cases)
    {
        f.frame.setSize (c.width, 300);
        EXPECT_EQ (f.frame.undoButton.isVisible(), c.undo) << c.width;
        EXPECT_EQ (f.frame.redoButton.isVisible(), c.redo) << c.width;
        EXPECT_EQ (f.frame.copyButton.isVisible(), c.copy) << c.width;
        EXPECT_EQ (f.frame.pasteButton.isVisible(), c.paste) << c.width;
        EXPECT_EQ (f.frame.resetButton.isVisible(), c.reset) << c.width;
        EXPECT_EQ (f.frame.presetButton.isVisible(), c.presetBar) << c.width;
        EXPECT_EQ (f.frame.saveButton.isVisible(), c.presetBar) << c.width;
        // Bypass, On top and Reset Window shrink but stay.
        EXPECT_TRUE (f.frame.bypassButton.isVisible());
        EXPECT_TRUE (f.frame.resetWindowButton.isVisible());
    }
    // Far below the last threshold Reset Window is squeezed under 92 pixels, and its width must
    // still not turn negative.
    f.frame.setSize (120, 300);
    EXPECT_LT (f.frame.resetWindowButton.getWidth(), 92);
    EXPECT_GE (f.frame.resetWindowButton.getWidth(), 0);
}

TEST (BypassFrame, onTopOffInOneWindowClearsEveryWindowAndStoresOnce)
{
    // Declared before the windows and so destroyed after them: each window owns a frame that holds
    // a plain pointer to one of these effects.
    std::vector<std::unique_ptr<InsertEffect>> effects;
    std::vector<std::unique_ptr<EffectWindow>> windows;
    for (int i = 0; i < 3; ++i)
    {
        effects.push_back (makeFake());
        auto w = std::make_unique<EffectWindow> ("T", nullptr);
        w->setContentOwned (new BypassFrame (
                                sizedEditor (300, 100), effects.back().get(), []
                                { return false; },
                                [] (bool) {}),
                            true);
        w->setAlwaysOnTop (true);
        windows.push_back (std::move (w));
    }
    FakeWindowHost host;
    auto* frame = windows[1]->getFrame();
    // Toggled without notification so that no click handler runs, and the direct call below is the
    // only one that can store the choice.
    frame->onTopButton.setToggleState (false, juce::dontSendNotification);
    frame->setPluginWindowsOnTop();
    EXPECT_FALSE (pluginWindowsOnTop);
    // Three windows change but the host must record a single choice, not one for each window.
    EXPECT_EQ (host.onTopChoices, std::vector<bool> { false }) << "stored once";
    for (auto& w : windows)
    {
        EXPECT_FALSE (w->isAlwaysOnTop());
        EXPECT_FALSE (w->getFrame()->onTopButton.getToggleState());
    }
    // The flag is global, so it is set to true again for the tests that follow.
    pluginWindowsOnTop = true;
}

TEST (BypassFrame, aBypassSetElsewhereShowsOnTheNextTickAndTheButtonSetsIt)
{
    auto fx = makeFake();
    Frame f (fx.get());
    Announcements said;
    // Changes the flag behind the frame's back; the button can learn of it only when the timer
    // callback asks the getter.
    f.bypassed = true;
    f.frame.timerCallback();
    EXPECT_TRUE (f.frame.bypassButton.getToggleState());
    // triggerClick only posts the click, so the message loop has to run before the flag and the
    // announcement can be checked. The button was on, so this click turns the bypass off.
    f.frame.bypassButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (f.bypassed);
    EXPECT_EQ (said.last(), "Bypass Test Comp off");
}

TEST (BypassFrame, withoutAnEffectThereIsNoUndoNoPresetBarAndUndoSaysSo)
{
    Frame f (nullptr);
    Announcements said;
    EXPECT_EQ (f.frame.getUndo(), nullptr);
    EXPECT_FALSE (f.frame.presetButton.isVisible());
    EXPECT_FALSE (f.frame.copyButton.isVisible());
    // The argument picks the direction, false for undo and true for redo. With no history to step
    // through, each call still has to announce that there is nothing to do.
    f.frame.stepUndo (false);
    EXPECT_EQ (said.last(), "Nothing to undo");
    f.frame.stepUndo (true);
    EXPECT_EQ (said.last(), "Nothing to redo");
    EXPECT_EQ (f.frame.iconButton.getTitle(), "INSERT slot: Empty");
}

//==============================================================================
/** Ticks an undo history by hand (its timer never fires without a message loop). */
void ticks (PluginUndo& undo, int n)
{
    for (int i = 0; i < n; ++i)
        undo.timerCallback();
}

TEST (PluginUndo, aChangeBecomesAStepOnTheThirdEqualTickAndUndoCommitsFirst)
{
    auto fx = makeFake();
    PluginUndo undo (*fx);
    // The history starts its own timer, so it is stopped here to leave the hand-made ticks as the
    // only clock.
    undo.stopTimer();
    fx->setParamClamped (0, 4.0f);
    ticks (undo, 3); // seen, then two equal ticks
    EXPECT_TRUE (undo.undoStack.empty());
    // The first tick notices the value 4, the second and third find it unchanged, and this fourth
    // tick is the third equal one, which turns the change into a step.
    ticks (undo, 1); // the third equal tick
    EXPECT_EQ (undo.undoStack.size(), 1u);

    // A change 300 ms old (one tick) is committed by the undo itself.
    fx->setParamClamped (0, 8.0f);
    // One tick has seen the 8 but not stored it. The undo must commit it first and then step back,
    // giving 4; without that commit it would go straight to 0 and the 8 could not be redone.
    ticks (undo, 1);
    ASSERT_TRUE (undo.step (false));
    EXPECT_EQ (fx->getParam (0), 4.0f);
    ASSERT_TRUE (undo.step (false));
    EXPECT_EQ (fx->getParam (0), 0.0f);
    ASSERT_TRUE (undo.step (true));
    EXPECT_EQ (fx->getParam (0), 4.0f);

    // A new change after undoing drops the redo history.
    fx->setParamClamped (0, -2.0f);
    // Commits at once instead of waiting for equal ticks. The redo entry that would have led back
    // to 8 must go, since it no longer follows from the current value of -2.
    undo.commit();
    EXPECT_FALSE (undo.step (true));
}

TEST (PluginUndo, aHundredAndOneChangesLeaveAHundredUndos)
{
    auto fx = makeFake();
    Frame f (fx.get());
    Announcements said;
    auto& undo = *f.frame.getUndo();
    undo.stopTimer();
    for (int i = 1; i <= 101; ++i)
    {
        // The changes run from 0.5 to 50.5 in steps of 0.5, so each commit sees a new value and
        // none is skipped as equal.
        fx->setParamClamped (2, (float) i * 0.5f);
        undo.commit();
    }
    EXPECT_EQ (undo.undoStack.size(), 100u);
    for (int i = 0; i < 100; ++i)
        f.frame.stepUndo (false);
    EXPECT_EQ (said.last(), "Undo Test Comp");
    // The stack held the value before each change, and the oldest entry, the starting value, was
    // dropped at the limit. A hundred undos therefore end on the first change, 0.5.
    EXPECT_EQ (fx->getParam (2), 0.5f);
    f.frame.stepUndo (false);
    EXPECT_EQ (said.last(), "Nothing to undo");
}

TEST (PluginUndo, aPluginStateIsReadOnlyAfterItsChangeCounterMoved)
{
    auto fx = makeHosted ("fake:Verb");
    auto& plugin = fakeOf (*fx);
    PluginUndo undo (*fx);
    undo.stopTimer();
    // Taken after the history was built, because building it already reads the state once as its
    // baseline. Only reads made by later ticks should count.
    const int reads = plugin.stateReads;
    ticks (undo, 10);
    EXPECT_EQ (plugin.stateReads, reads);
    EXPECT_TRUE (undo.undoStack.empty());

    plugin.state = "changed";
    // Setting the fake's state does not move the counter, so the test does it, and the history
    // looks at the state only when the counter has changed.
    fx->changeCount.fetch_add (1);
    ticks (undo, 4);
    // Four ticks lead to one read: the wait for a quiet spell runs on the counter, and the state
    // is fetched once, when the step is stored.
    EXPECT_EQ (plugin.stateReads, reads + 1);
    EXPECT_EQ (undo.undoStack.size(), 1u);
    ASSERT_TRUE (undo.step (false));
    EXPECT_EQ (plugin.state, "initial");
}

//==============================================================================
class PresetBar : public ::testing::Test
{
protected:
    // The temporary folder is a member and exists before SetUp runs, so the default root is asked
    // for with that folder already in place.
    void SetUp() override { EffectPresets::presetRoot = EffectPresets::defaultRoot(); }
    // Runs after the test body's locals are gone. Boxes still open are dismissed here, and the
    // launcher is cleared because a test may have left one that refers to a local variable.
    void TearDown() override
    {
        closeModals();
        BypassFrame::revealLauncher = nullptr;
    }

    void savePresetFile (const juce::String& name, float gain)
    {
        // Stores Gain as given, Key 0 and Mix 50. save returns an error text that is empty on
        // success. A failed ASSERT leaves only this helper, so the calling test would carry on.
        ASSERT_EQ (EffectPresets::save ("Test Comp", 900, name, { { gain, 0.0f, 50.0f }, {} }), juce::String());
    }

    testkit::TempDataFolder home;
    std::unique_ptr<FakeEffect> fx = makeFake();
};

TEST_F (PresetBar, withoutPresetsBothArrowsApplyTheDefaults)
{
    Frame f (fx.get());
    EXPECT_EQ (f.frame.presetButton.getButtonText(), juce::String::fromUTF8 ("Default \xe2\x96\xbe"));
    // With no files the list holds just the defaults, so stepping back and stepping forward both
    // land there and both must reapply them, even though that entry is already current.
    for (int step : { -1, 1 })
    {
        fx->setParamClamped (0, 7.0f);
        fx->setParamClamped (1, 101.0f);
        f.frame.stepPreset (step);
        EXPECT_EQ (fx->getParam (0), 0.0f);
        EXPECT_EQ (fx->getParam (1), 101.0f); // the key source is not a preset value
    }
}

TEST_F (PresetBar, stepsRunThroughThePresetsAndDefaults)
{
    savePresetFile ("A", 1.0f);
    savePresetFile ("B", 2.0f);
    Frame f (fx.get());
    // The list runs Default, A, B and wraps round. Three steps forward therefore give A, B and
    // then the defaults, which are shown as an empty name.
    f.frame.stepPreset (1);
    EXPECT_EQ (f.frame.getPresetName(), "A");
    EXPECT_EQ (fx->getParam (0), 1.0f);
    EXPECT_EQ (fx->presetName, "A");
    f.frame.stepPreset (1);
    EXPECT_EQ (f.frame.getPresetName(), "B");
    f.frame.stepPreset (1);
    EXPECT_EQ (f.frame.getPresetName(), "");
    EXPECT_EQ (fx->getParam (0), 0.0f);

    // A name that is not in the list: back goes to the last preset, forward to the first entry.
    f.frame.setPresetName ("Gone");
    f.frame.stepPreset (-1);
    EXPECT_EQ (f.frame.getPresetName(), "B");
    f.frame.setPresetName ("Gone");
    f.frame.stepPreset (1);
    EXPECT_EQ (f.frame.getPresetName(), "");
}

TEST_F (PresetBar, aHostedPluginWithoutPresetsShowsPresetAndStepsNowhere)
{
    auto hosted = makeHosted ("fake:Verb");
    Frame f (hosted.get());
    // The label reads Preset and not Default because a hosted plug-in has no defaults entry. Its
    // list is empty here, so stepping must leave the name alone.
    EXPECT_EQ (f.frame.presetButton.getButtonText(), juce::String::fromUTF8 ("Preset \xe2\x96\xbe"));
    f.frame.stepPreset (1);
    f.frame.stepPreset (-1);
    EXPECT_EQ (f.frame.getPresetName(), "");
}

TEST_F (PresetBar, aHostedPluginWithoutStateCannotSaveAPreset)
{
    auto hosted = makeHosted ("fake:Verb");
    // An empty state leaves nothing to store. Saving must then create no file and keep the name
    // unset, and it shows a box, which TearDown closes.
    fakeOf (*hosted).state = {};
    Frame f (hosted.get());
    f.frame.savePreset ("Empty state");
    EXPECT_EQ (f.frame.getPresetName(), "");
    EXPECT_TRUE (EffectPresets::listNames (hosted->name(), hosted->typeCode()).isEmpty());
    EXPECT_NE (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (PresetBar, saveOverwritesTheCurrentPresetWithoutAsking)
{
    savePresetFile ("A", 1.0f);
    Frame f (fx.get());
    // Applying the preset makes "A" the current name, and that is what lets the Save button write
    // to it directly, without a name dialog.
    f.frame.applyPreset ("A");
    fx->setParamClamped (0, 9.0f);
    f.frame.saveButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EffectPreset read;
    ASSERT_TRUE (EffectPresets::load ("Test Comp", 900, "A", read));
    EXPECT_EQ (read.values[0], 9.0f);
}

/** The alert window on top of the modal stack, or null. */
juce::AlertWindow* topAlert()
{
    // The cast gives null both when nothing is modal and when the front component is some other
    // kind of box.
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

TEST_F (PresetBar, savePresetAsksForANameAndBeforeReplacingAFile)
{
    savePresetFile ("Taken", 1.0f);
    Frame f (fx.get());
    fx->setParamClamped (0, 3.0f);
    f.frame.applyMenuResult (BypassFrame::menuSave, {});
    auto* dialog = topAlert();
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
    // The name is typed at once: the field, not a button, takes the keys.
    EXPECT_TRUE (testkit::pumpUntil ([dialog]
                                     { return dialog->getTextEditor ("name")->hasKeyboardFocus (false); },
                                     500));
    // The typed name is cleaned before use: outer spaces are trimmed and the colon is dropped, so
    // " New: One " becomes "New One" for the label and the file alike.
    dialog->getTextEditor ("name")->setText (" New: One ");
    // Result 1 accepts the dialog, 0 cancels it. The answer is handled only once the loop runs,
    // and the dialog pointer must not be used after that, since the box may have been deleted.
    dialog->exitModalState (1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (f.frame.getPresetName(), "New One");
    EXPECT_TRUE (EffectPresets::fileFor ("Test Comp", "New One").existsAsFile());

    // An existing name asks first; Cancel keeps the old file.
    f.frame.askPresetName();
    topAlert()->getTextEditor ("name")->setText ("Taken");
    topAlert()->exitModalState (1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    auto* question = topAlert();
    ASSERT_NE (question, nullptr);
    question->exitModalState (0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EffectPreset read;
    ASSERT_TRUE (EffectPresets::load ("Test Comp", 900, "Taken", read));
    // The effect's Gain is 3 by now, so a value of 1 proves that the file on disk was not
    // rewritten.
    EXPECT_EQ (read.values[0], 1.0f);
    EXPECT_EQ (f.frame.getPresetName(), "New One");
}

TEST_F (PresetBar, renameKeepsTheNameWhenTheTargetIsTakenOrTheMoveFails)
{
    savePresetFile ("A", 1.0f);
    savePresetFile ("B", 2.0f);
    Frame f (fx.get());
    f.frame.applyPreset ("A");
    EXPECT_FALSE (f.frame.renamePreset ("A", "B"));
    EXPECT_EQ (f.frame.getPresetName(), "A");
    // Clears any box the refusal opened, so that the next rename starts without one in front.
    closeModals();

    // A folder in the way of the new file makes the move fail.
    const auto blocker = EffectPresets::fileFor ("Test Comp", "C");
    // Creating a file also creates its parent folders, so the path meant for preset C becomes a
    // folder that is not empty.
    ASSERT_TRUE (blocker.getChildFile ("inside").create().wasOk());
    EXPECT_FALSE (f.frame.renamePreset ("A", "C"));
    EXPECT_EQ (f.frame.getPresetName(), "A");
    EXPECT_TRUE (EffectPresets::fileFor ("Test Comp", "A").existsAsFile());
    closeModals();

    // The new name is cleaned as when saving: " D? " becomes "D".
    EXPECT_TRUE (f.frame.renamePreset ("A", " D? "));
    EXPECT_EQ (f.frame.getPresetName(), "D");
    EXPECT_EQ (f.frame.presetButton.getButtonText(), juce::String::fromUTF8 ("D \xe2\x96\xbe"));
}

TEST_F (PresetBar, deletingTheCurrentPresetClearsTheName)
{
    savePresetFile ("A", 1.0f);
    savePresetFile ("B", 2.0f);
    Frame f (fx.get());
    f.frame.applyPreset ("A");
    // B is not the current preset, so deleting it must not touch the shown name; only deleting A
    // does.
    f.frame.removePreset ("B");
    EXPECT_EQ (f.frame.getPresetName(), "A");
    f.frame.removePreset ("A");
    EXPECT_EQ (f.frame.getPresetName(), "");
    EXPECT_TRUE (EffectPresets::listNames ("Test Comp").isEmpty());
}

TEST_F (PresetBar, menuItemsEmptyAndReveal)
{
    // The slot defaults are 12 and 3 on purpose. "Empty" must set both slots to 0, which merely
    // applying the defaults would not do, while Mix does return to its default, from 70 to 40.
    FakeEffect chain (37, "FX Chain", { knob ("Slot 1", 0, 80, 12), knob ("Slot 2", 0, 80, 3), knob ("Mix", 0, 100, 40) });
    Frame f (&chain);
    chain.setParamClamped (2, 70.0f);
    f.frame.applyMenuResult (BypassFrame::menuEmpty, {});
    EXPECT_EQ (chain.getParam (0), 0.0f);
    EXPECT_EQ (chain.getParam (1), 0.0f);
    EXPECT_EQ (chain.getParam (2), 40.0f);
    EXPECT_EQ (f.frame.getPresetName(), "Empty");

    const auto menu = f.frame.buildPresetMenu ({});
    juce::Array<int> ids;
    // Entries with id 0, such as separators, cannot be chosen and are skipped. What remains is
    // checked in the order shown, so moving a menu entry breaks this as well as renumbering it.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID != 0)
            ids.add (it.getItem().itemID);
    EXPECT_EQ (ids, juce::Array<int> ({ 2, 4, 1, 3 }));

    juce::StringArray launched;
    // Stands in for starting a process: it keeps the arguments and reports success. It captures a
    // local by reference, which is why TearDown clears it.
    BypassFrame::revealLauncher = [&launched] (const juce::StringArray& argv)
    {
        launched = argv;
        return true;
    };
    f.frame.applyMenuResult (BypassFrame::menuReveal, {});
    const auto folder = EffectPresets::folderFor ("FX Chain");
    // This test saved no preset, yet the folder must exist by the time the launcher has been
    // called.
    EXPECT_TRUE (folder.isDirectory());
    ASSERT_EQ (launched.size(), 2);
    EXPECT_EQ (launched[0], "xdg-open");
    // The path is an argument of its own, so the space in "FX Chain" needs no quoting.
    EXPECT_EQ (launched[1], folder.getFullPathName());
}

//==============================================================================
TEST (EditorScaling, roomyAreasScaleTheEditorCentredAndTightOnesScroll)
{
    auto fx = makeFake();
    Frame f (fx.get(), 200, 100);
    auto* editor = f.frame.getEditor();
    // The area below the bar is 300 x 150, 1.5 times the editor in both directions. The scale
    // lives in the transform alone: the editor keeps its 200 x 100 bounds, and its far corner
    // lands at 300, 150 plus the bar.
    f.frame.setSize (300, 150 + BypassFrame::barHeight);
    EXPECT_FALSE (f.frame.isEditorInViewport());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    auto corner = juce::Point<float> (200.0f, 100.0f).transformedBy (editor->getTransform());
    EXPECT_NEAR (corner.x, 300.0f, 0.01f);
    EXPECT_NEAR (corner.y, 150.0f + BypassFrame::barHeight, 0.01f);

    // A wider area leaves equal margins left and right.
    f.frame.setSize (500, 150 + BypassFrame::barHeight);
    const auto origin = juce::Point<float>().transformedBy (editor->getTransform());
    // The height still limits the scale to 1.5, so the editor is 300 wide in 500, which leaves 100
    // on either side.
    EXPECT_NEAR (origin.x, 100.0f, 0.01f);

    // Fitting 180 x 90 would take a scale of 0.9. The editor goes into the viewport at full size
    // instead, and its transform must be reset or it would scroll scaled content.
    f.frame.setSize (180, 90 + BypassFrame::barHeight);
    EXPECT_TRUE (f.frame.isEditorInViewport());
    EXPECT_EQ (f.frame.getViewport().getViewedComponent(), editor);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    EXPECT_TRUE (editor->getTransform().isIdentity());

    f.frame.setSize (400, 200 + BypassFrame::barHeight);
    EXPECT_FALSE (f.frame.isEditorInViewport());
    // Returning to a roomy area moves the same editor object back out of the viewport; it is not
    // built again.
    EXPECT_EQ (f.frame.getEditor(), editor);
    EXPECT_EQ (editor->getParentComponent(), &f.frame);
}

// An editor scrolled only for its height showed a horizontal bar as well: the vertical bar took
// the few pixels of width the editor had to spare. Across the width it scrolls only when wider.
TEST (EditorScaling, anEditorScrolledOnlyForItsHeightShowsNoHorizontalBar)
{
    auto fx = makeFake();
    Frame f (fx.get(), 200, 100);
    auto& view = f.frame.getViewport();
    const struct
    {
        int width, height;
        bool vertical, horizontal;
    } cases[] = {
        { 202, 80, true, false }, // the width fits, but not beside the vertical bar
        { 200, 80, true, false }, // exactly the editor's width
        { 180, 80, true, true }, // narrower and lower: both
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        f.frame.setSize (c.width, c.height + BypassFrame::barHeight);
        ASSERT_TRUE (f.frame.isEditorInViewport());
        EXPECT_EQ (view.getVerticalScrollBar().isVisible(), c.vertical);
        EXPECT_EQ (view.getHorizontalScrollBar().isVisible(), c.horizontal);
        // Every part stays in reach.
        view.setViewPosition (200, 100);
        // The requested position lies past the end, so the viewport clamps it. The visible area
        // must then end exactly at the editor's 200 x 100 corner, even where no horizontal bar is
        // shown.
        EXPECT_EQ (view.getViewArea().getRight(), 200);
        EXPECT_EQ (view.getViewArea().getBottom(), 100);
    }
}

struct FakeScreens : FakeWindowHost
{
    // Supplies a fixed list of displays, so the window fitting does not depend on the monitors of
    // the machine.
    explicit FakeScreens (std::vector<ScreenArea> list) { screens = std::move (list); }
};

TEST (EditorScaling, anEditorThatGrowsRefitsTheWindowWithinTheUserArea)
{
    FakeScreens screens ({ { { 0, 0, 1000, 800 }, { 0, 0, 1000, 800 } } });
    auto fx = makeFake();
    EffectWindow window ("T", nullptr);
    auto* frame = new BypassFrame (
        sizedEditor (200, 100), fx.get(), []
        { return false; },
        [] (bool) {});
    // The window takes ownership of the frame, so the raw pointer is valid only while the window
    // lives.
    window.setContentOwned (frame, true);
    window.setBounds (100, 100, 300, 150 + BypassFrame::barHeight); // scale 1.5
    auto* editor = frame->getEditor();

    editor->setSize (400, 100); // grows itself: the scale may not rise above 1.5
    EXPECT_EQ (frame->naturalWidth, 400);
    // The scale stays at 1.5: 400 x 100 becomes 600 x 150 plus the bar.
    EXPECT_EQ (window.getWidth(), 600);
    EXPECT_EQ (window.getHeight(), 150 + BypassFrame::barHeight);
    EXPECT_EQ (window.defaultWidth, 600);

    editor->setSize (2000, 100); // too wide for the display: scale 0.6, kept inside it
    // At 1.5 the editor would need 3000 pixels, and even at 0.6 it needs 1200. The window is
    // therefore held to the display's 1000 and moved from x 100 to 0.
    EXPECT_EQ (window.getWidth(), 1000);
    EXPECT_EQ (window.getX(), 0);
}

TEST (EditorScaling, resetWindowKeepsTheCentreAndForgetsTheRememberedSize)
{
    FakeScreens screens ({ { { 0, 0, 3000, 2000 }, { 0, 0, 3000, 2000 } } });
    auto fx = makeFake();
    EffectWindow window ("T", nullptr);
    auto* frame = new BypassFrame (
        sizedEditor (200, 100), fx.get(), []
        { return false; },
        [] (bool) {});
    window.setContentOwned (frame, true);
    window.setBounds (1000, 1000, 600, 300 + BypassFrame::barHeight);
    window.defaultWidth = 200;
    window.defaultHeight = 166;
    window.quietResize = false;
    // Starts at a value no resize reports, so a callback that never comes cannot be mistaken for
    // the expected 0, 0.
    juce::Point<int> reported { -1, -1 };
    window.onSizeChanged = [&reported] (int w, int h)
    { reported = { w, h }; };
    const auto centre = window.getBounds().getCentre();

    frame->resetWindowSize();
    EXPECT_EQ (window.getWidth(), 256); // 1.28 x 200
    EXPECT_EQ (window.getHeight(), 128 + BypassFrame::barHeight);
    // One pixel of slack, because halving an odd width or height rounds.
    EXPECT_LE (std::abs (window.getBounds().getCentreX() - centre.x), 1);
    EXPECT_LE (std::abs (window.getBounds().getCentreY() - centre.y), 1);
    // The callback gets 0, 0 and not the new 256 wide size; that pair stands for having no
    // remembered size.
    EXPECT_EQ (reported, juce::Point<int> (0, 0));
}

TEST (EditorScaling, aHostedEditorThatGrowsGrowsTheFrame)
{
    auto hosted = makeHosted ("fake:Verb;editor=300x200");
    BypassFrame frame (
        createEffectEditor (*hosted), hosted.get(), []
        { return false; },
        [] (bool) {});
    EXPECT_FALSE (frame.isBuiltInEditor());
    // Measured before the editor grows, so the test checks the difference and does not depend on
    // how the frame arrived at its first size.
    const int width = frame.getWidth(), height = frame.getHeight();
    auto* pluginEditor = hosted->instance->getActiveEditor();
    ASSERT_NE (pluginEditor, nullptr);
    pluginEditor->setSize (pluginEditor->getWidth() + 100, pluginEditor->getHeight());
    EXPECT_EQ (frame.getWidth(), width + 100);
    EXPECT_EQ (frame.getHeight(), height);
}
} // namespace

// The Meter Suite's window opens 560 wide: its bar showed Redo without Undo in both languages.
TEST (BypassFrame, undoAndRedoShowTogetherInEitherLanguageAndBothAtTheMeterSuitesWidth)
{
    const auto previous = uiLanguage.load();
    for (const int language : { 0, 1 })
    {
        // The language is switched only while the frame is built, which is when the buttons take
        // their texts. It is put back before any ASSERT below can leave the test early.
        uiLanguage.store (language);
        auto fx = makeFake();
        Frame f (fx.get());
        uiLanguage.store (previous);
        // Walks every pixel width, since a gap where only one of the two buttons shows could be
        // just a few pixels wide.
        for (int width = 760; width >= 200; --width)
        {
            f.frame.setSize (width, 300);
            ASSERT_EQ (f.frame.undoButton.isVisible(), f.frame.redoButton.isVisible()) << width << " language " << language;
        }
        f.frame.setSize (560, 300);
        EXPECT_TRUE (f.frame.undoButton.isVisible()) << "language " << language;
        EXPECT_TRUE (f.frame.redoButton.isVisible()) << "language " << language;
        // Each still wider than its text, and clear of the next button to its right.
        const auto font = ZantuLook::font (11.0f, "Semibold");
        for (auto* b : { &f.frame.undoButton, &f.frame.redoButton, &f.frame.copyButton, &f.frame.bypassButton, &f.frame.onTopButton, &f.frame.resetWindowButton })
            EXPECT_LE (font.getStringWidthFloat (b->getButtonText()), (float) (b->getWidth() - 8)) << b->getButtonText() << " language " << language;
        EXPECT_LT (f.frame.undoButton.getRight(), f.frame.redoButton.getX());
        EXPECT_LT (f.frame.redoButton.getRight(), f.frame.copyButton.getX());
        EXPECT_GT (f.frame.undoButton.getX(), f.frame.iconButton.getRight());
    }
}

TEST (BypassFrame, inIndonesianEveryButtonOfTheBarFitsItsText)
{
    // "Urungkan" was squeezed to the framework's smallest scale in a 42 px button.
    const auto previous = uiLanguage.load();
    uiLanguage.store (1);
    auto fx = makeFake();
    Frame f (fx.get());
    uiLanguage.store (previous);
    // Wide enough for the whole row, Paste and Reset included, so every button in the list can be
    // measured.
    f.frame.setSize (760, 300);
    const auto font = ZantuLook::font (11.0f, "Semibold");
    for (auto* b : { &f.frame.undoButton, &f.frame.redoButton, &f.frame.copyButton, &f.frame.pasteButton, &f.frame.resetButton,
                     &f.frame.resetWindowButton })
    {
        ASSERT_TRUE (b->isVisible()) << b->getButtonText();
        EXPECT_LE (font.getStringWidthFloat (b->getButtonText()), (float) (b->getWidth() - 8)) << b->getButtonText();
    }
    // Proves that the Indonesian texts were in use; with English labels the width checks above
    // would say nothing about them.
    EXPECT_EQ (f.frame.undoButton.getButtonText(), "Urungkan");
}
