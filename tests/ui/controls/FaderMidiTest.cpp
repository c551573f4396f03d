// Control learning: the display names of targets and MIDI sources, the learn
// items a target's menu shows, the menu results, and the right-click path of
// an effect editor's controls.

#include "tests/control/FakeLearnHost.h"
#include "tests/ui/strip/MenuDump.h"

#include "control/MidiRouter.h"
#include "platform/A11y.h"
#include "ui/controls/FaderMidi.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

namespace
{
// The learn state is static and shared by the whole program, so it is cleared before and after
// each test. The sink records announcements in place of the real one, and the host supplies the
// names of channels.
struct Learning : ::testing::Test
{
    void SetUp() override
    {
        // setSink returns the sink it replaces, which TearDown needs to put it back before the
        // recording one is destroyed.
        previousSink = A11y::setSink (&sink);
        clearAll();
    }

    void TearDown() override
    {
        clearAll();
        A11y::setSink (previousSink);
    }

    static void clearAll()
    {
        FaderMidi::pendingLearn().reset();
        FaderMidi::learnPending() = false;
        FaderMidi::ccMap().clear();
        FaderMidi::keyMap().clear();
        FaderMidi::mapsChanged() = false;
    }

    // Each item is dumped as "id|text|on or off|". The ids count from base: the learn item is
    // base, clearing MIDI is base + 1, clearing the key is base + 50 and the hint is base + 60.
    static juce::StringArray items (const juce::String& path, int base)
    {
        juce::PopupMenu menu;
        FaderMidi::addLearnItems (menu, path, base);
        return dumpMenu (menu);
    }
    static juce::String lines (const juce::String& path, int base) { return items (path, base).joinIntoString ("\n"); }

    FakeLearnHost host;
    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
};

TEST_F (Learning, namesOfTargetsAndSources)
{
    // The host answers with the channel's name and the raw parameter word; targetName has to turn
    // that word into readable text, as "sendmute1" into "send 1 mute". For 9:9 the host knows
    // nothing, so only the parameter's text is left.
    host.targetNames["0:3/sendmute1"] = "Vocal - sendmute1";
    host.targetNames["0:0/fx0/__bypass"] = "Vocal - fx0/__bypass";
    host.targetNames["0:0/hpfsc"] = "Vocal - hpfsc";
    // Pads count from 0 in banks of 16: 17 = 16 + 1 is the second pad of bank B. Numbers out of
    // range are clamped, so 70 becomes the last pad, D16, and -3 the first, A1.
    const std::pair<const char*, const char*> names[] = {
        { "app/ducking", "Ducking" },
        { "app/sceneNext", "Next scene" },
        { "app/mediaShuffle", "Player shuffle" },
        { "app/scene4", "Scene 4" },
        { "pads/gain17", "Sample Pad B2 gain" },
        { "pads/gain70", "Sample Pad D16 gain" },
        { "pads/gain-3", "Sample Pad A1 gain" },
        { "app/padStop", "Stop all Sample Pads" },
        { "app/tapTempo", "tapTempo" },
        { "0:3/sendmute1", "Vocal send 1 mute" },
        { "0:0/fx0/__bypass", "Vocal insert 0 bypass" },
        { "0:0/hpfsc", "Vocal high pass sidechain amount" },
        { "9:9/fx2/Threshold", "insert 2 Threshold" }, // a channel that no longer exists
        { "9:9/send3", "send 3" },
        { "9:9/bypass1", "insert 1 bypass" },
        { "9:9/gain", "input gain" },
        { "9:9/fader", "fader" },
    };
    for (const auto& [path, text] : names)
        EXPECT_EQ (FaderMidi::targetName (path), text) << path;

    // Codes below 128 are controllers and the rest are notes offset by 128. Note 60 is 5 octaves
    // of 12, counted from -2, which gives C3; 255 is note 127, that is G8.
    const std::pair<int, const char*> codes[] = { { 7, "CC 7" }, { 0, "CC 0" }, { 128 + 60, "Note C3" }, { 128, "Note C-2" }, { 255, "Note G8" }, { 128 + 61, "Note C#3" } };
    for (const auto& [code, text] : codes)
        EXPECT_EQ (FaderMidi::mappingText (code), text) << code;
}

TEST_F (Learning, toggleTargetsAreSwitchesAndEffectBypassesOnly)
{
    // The place of the word counts, not just the word: "mute" is a switch on a channel, but not
    // inside an effect, where only __bypass is one, and not without a channel in front.
    const std::pair<const char*, bool> cases[] = {
        { "0:0/mute", true },
        { "0:0/solo", true },
        { "0:0/safe", true },
        { "0:0/inv", true },
        // The record arm is learned as a plain target, as the saved key maps hold it.
        { "0:0/arm", false },
        { "0:1/fx2/__bypass", true },
        { "app/sceneNext", true },
        { "app/scene3", true },
        { "app/padStop", true },
        { "0:2/sendmute1", true },
        { "0:2/bypass0", true },
        { "0:1/fx2/Gain", false },
        { "0:1/fx0/mute", false },
        { "0:1/fader", false },
        { "0:0/pan", false },
        { "0:0/fx1/Mix", false },
        { "pads/gain3", false },
        { "mute", false },
    };
    for (const auto& [path, toggle] : cases)
        EXPECT_EQ (FaderMidi::isToggleTarget (path), toggle) << path;
}

TEST_F (Learning, menuItemsFollowTheTargetAndItsBindings)
{
    // The hint passes through tr, which writes Option as Alt here.
    EXPECT_EQ (lines ("0:1/fader", 10), "10|MIDI / Key Learn|on|\n70|" + tr ("Key: up   Shift: down   Option: reset") + "|off|");
    // A switch has no up, down or reset, so the hint is left out.
    EXPECT_EQ (lines ("0:1/mute", 1), "1|MIDI / Key Learn|on|");
    EXPECT_EQ (items ("0:0/fx1/__bypass", 1).size(), 1) << "no hint for an effect's bypass";

    FaderMidi::ccMap()["0:1/fader"] = 7;
    FaderMidi::keyMap()["0:1/fader"] = "F";
    FaderMidi::ccMap()["0:1/mute"] = 128 + 60;
    const auto fader = items ("0:1/fader", 10);
    ASSERT_EQ (fader.size(), 4);
    EXPECT_EQ (fader[2], "11|Clear MIDI Mapping (CC 7)|on|");
    EXPECT_EQ (fader[3], "60|Clear Key Shortcut (" + juce::KeyPress::createFromDescription ("F").getTextDescriptionWithIcons() + ")|on|");
    EXPECT_TRUE (items ("0:1/mute", 1).contains ("2|Clear MIDI Mapping (Note C3)|on|"));

    // Only the item of the target being learned turns into a cancel item; the others still offer
    // to start.
    FaderMidi::startKeyLearn ("0:1/fader");
    EXPECT_EQ (items ("0:1/fader", 10)[0], "10|Cancel MIDI Learn|on|");
    EXPECT_EQ (items ("0:1/mute", 1)[0], "1|MIDI / Key Learn|on|") << "another target's learn";
}

TEST_F (Learning, menuResultsStartCancelAndClear)
{
    FaderMidi::ccMap()["0:1/fader"] = 7;
    FaderMidi::keyMap()["0:1/fader"] = "F";
    // With base 10 only 10, 11 and 60 are commands. 2 and 51 would be commands for base 1, and 70
    // is the hint. The false result leaves such ids to the caller and must not mark the maps as
    // changed.
    for (int id : { 0, 2, 9, 49, 51, 61, 70, 100 })
        EXPECT_FALSE (FaderMidi::handleMenuResult ("0:1/fader", id, 10)) << id;
    EXPECT_FALSE (FaderMidi::mapsChanged().load());

    EXPECT_TRUE (FaderMidi::handleMenuResult ("0:1/fader", 11, 10));
    EXPECT_EQ (FaderMidi::ccMap().count ("0:1/fader"), 0u);
    // exchange reads the flag and clears it at once, so the next step has to set it again by
    // itself.
    EXPECT_TRUE (FaderMidi::mapsChanged().exchange (false));
    EXPECT_EQ (sink.entries.back().text, "fader: MIDI mapping cleared");
    EXPECT_EQ (sink.entries.back().priority, 50);

    EXPECT_TRUE (FaderMidi::handleMenuResult ("0:1/fader", 60, 10));
    EXPECT_EQ (FaderMidi::keyMap().count ("0:1/fader"), 0u);
    EXPECT_TRUE (FaderMidi::mapsChanged().exchange (false));
    EXPECT_EQ (sink.entries.back().text, "fader: key shortcut cleared");
    EXPECT_TRUE (FaderMidi::handleMenuResult ("0:1/fader", 60, 10));
    EXPECT_TRUE (FaderMidi::mapsChanged().load()) << "removing a key that is not there still counts as a change";

    // A learn starts at the table's present sequence; a second learn ends the first silently.
    MidiLearnTable::instance().store (3, 10);
    // The letters tell which learn's callback ran, and the shared list shows the order between the
    // two.
    std::vector<std::pair<char, bool>> states;
    EXPECT_TRUE (FaderMidi::handleMenuResult ("0:1/fader", 10, 10, [&] (bool on)
                                              { states.emplace_back ('A', on); }));
    ASSERT_NE (FaderMidi::pendingLearn(), nullptr);
    EXPECT_EQ (FaderMidi::pendingLearn()->startSequence, MidiLearnTable::instance().sequence.load());
    EXPECT_TRUE (FaderMidi::learnPending());
    EXPECT_TRUE (sink.entries.back().text.startsWith ("fader: MIDI / Key Learn. Move a control"));
    EXPECT_EQ (sink.entries.back().priority, 90);
    const auto announcedBefore = sink.entries.size();
    EXPECT_TRUE (FaderMidi::handleMenuResult ("0:2/mute", 1, 1, [&] (bool on)
                                              { states.emplace_back ('B', on); }));
    // A is told that its learn has ended before B is told that it has begun, so two controls never
    // show as learning together.
    EXPECT_EQ (states, (std::vector<std::pair<char, bool>> { { 'A', true }, { 'A', false }, { 'B', true } }));
    EXPECT_EQ (sink.entries.size(), announcedBefore + 1) << "only B's start is announced";
    EXPECT_EQ (FaderMidi::pendingLearn()->target, "0:2/mute");

    // The same target's item cancels, announced.
    EXPECT_TRUE (FaderMidi::handleMenuResult ("0:2/mute", 1, 1));
    EXPECT_EQ (FaderMidi::pendingLearn(), nullptr);
    EXPECT_FALSE (FaderMidi::learnPending());
    // The cancelling call passed no callback; the one stored when B's learn started is told
    // instead.
    EXPECT_EQ (states.back(), std::make_pair ('B', false));
    EXPECT_EQ (sink.entries.back().text, "mute: learn cancelled");
    EXPECT_EQ (sink.entries.back().priority, 50);
}

// Both a component and an effect owner, so a search up through the parents can find it. The lookup
// tested here gets by without a real effect.
struct EffectPanel : juce::Component, FaderMidi::FxOwner
{
    InsertEffect* ownedEffect() override { return nullptr; }
};

TEST_F (Learning, aRightClickPathComesFromTheOwnerOfTheAttachedControl)
{
    EffectPanel panel;
    juce::Component knob, knobPart, loose;
    panel.addAndMakeVisible (knob);
    knob.addAndMakeVisible (knobPart);
    panel.addAndMakeVisible (loose);

    FaderMidi::ParamClicker clicker;
    clicker.attach (knob, "Threshold");
    EXPECT_EQ (clicker.learnPathAt (&knobPart), "Threshold") << "a child of the control finds its word";
    EXPECT_EQ (clicker.learnPathAt (&knob), "Threshold");
    EXPECT_EQ (clicker.learnPathAt (&loose), "") << "not attached";

    juce::Component orphan;
    FaderMidi::ParamClicker other;
    other.attach (orphan, "Gain");
    EXPECT_EQ (other.learnPathAt (&orphan), "") << "no effect owner above it";
    // Only the two attached lookups reached the host. The loose control and the orphan were turned
    // away before it was asked.
    EXPECT_EQ (host.fxParamsAsked, (std::vector<juce::String> { "Threshold", "Threshold" }));
}
// Pins the default that only Alt + click reached, which window managers such as openbox keep.
TEST_F (Learning, theLearnMenuOffersTheDefaultOfAControlThatHasOne)
{
    // The third argument says that the control has a default, and the extra item is then the last
    // in the menu.
    const auto menu = dumpMenu (FaderMidi::learnMenu ("0:1/fader", "MIDI", true));
    EXPECT_EQ (menu[menu.size() - 1], juce::String (FaderMidi::setDefaultItem) + "|Set to Default (Alt + click)|on|") << menu.joinIntoString ("\n");
    EXPECT_FALSE (dumpMenu (FaderMidi::learnMenu ("0:1/fader", "MIDI", false)).joinIntoString ("\n").contains ("Default"));

    // This control brings its own default, unlike the plain slider below, whose default is its
    // double-click return value.
    struct Fader : juce::Slider, Defaultable
    {
        void setToDefault() override { setValue (-3.0, juce::sendNotificationSync); }
    };
    juce::Component panel, loose;
    Fader fader;
    fader.setRange (-10.0, 10.0);
    juce::Label part;
    panel.addAndMakeVisible (fader);
    fader.addAndMakeVisible (part);
    juce::Slider returning;
    returning.setRange (0.0, 1.0);
    returning.setDoubleClickReturnValue (true, 0.25, juce::ModifierKeys::altModifier);
    juce::Slider plain;

    const auto set = FaderMidi::defaultSetterFor (&part, &fader);
    ASSERT_TRUE (set != nullptr) << "a click on a part of the control finds the control";
    // Moved away from the default first, so the check can't pass on a value that was already
    // there.
    fader.setValue (7.0);
    set();
    EXPECT_EQ (fader.getValue(), -3.0);
    const auto back = FaderMidi::defaultSetterFor (&returning);
    ASSERT_TRUE (back != nullptr);
    returning.setValue (0.9);
    back();
    EXPECT_EQ (returning.getValue(), 0.25);
    // A slider without a return value yields an empty function, so a caller has to test the result
    // before calling it.
    EXPECT_TRUE (FaderMidi::defaultSetterFor (&plain) == nullptr);
    EXPECT_TRUE (FaderMidi::defaultSetterFor (&loose) == nullptr);
    EXPECT_TRUE (FaderMidi::defaultSetterFor (&part, &part) == nullptr) << "the walk stops at the attached control";

    // Help texts and tooltips read Alt where the table says Option, in both languages.
    for (const int lang : { 0, 1 })
    {
        // The language is global; the old one is kept and restored at the end of each pass.
        const int saved = uiLanguage.exchange (lang);
        for (const auto* text : { " Double-click = type a value, Option + click = default.", ": drag up / down. Option + click = the first size.",
                                  "Playback volume (Shift + scroll changes it, double-click = type the dB, Option + click = 0 dB)" })
        {
            EXPECT_FALSE (tr (text).contains ("Option")) << lang << text;
            EXPECT_TRUE (tr (text).contains ("Alt + ")) << lang << text;
        }
        uiLanguage.store (saved);
    }
}
} // namespace
