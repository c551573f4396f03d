// Keys bound to commands, pads and learned controls: the command table, key
// comparison, the stored "keyCommands" setting, the key lookup, conflicts and
// the computer-key learn of a control.

#include "MainFixture.h"

#include "control/LearnActions.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/LearnedKeys.h"
#include "platform/A11y.h"
#include "tests/control/FakeLearnHost.h"

#include <cstring>

namespace
{
// Builds a key press from the framework's text form, the same form in which the command table and
// the settings hold their keys.
juce::KeyPress key (const char* description) { return juce::KeyPress::createFromDescription (description); }

// The changed keys live in a global map. Clearing it in the tear-down also covers a test that
// leaves early on a failed ASSERT.
struct KeyHooksCleared : ::testing::Test
{
    void TearDown() override { KeyCommands::keyOverrides.clear(); }
};

// The settings file lies inside the given folder, so the folder has to outlive the returned
// object, which the caller owns.
std::unique_ptr<juce::PropertiesFile> settingsIn (const juce::File& folder)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "keys";
    options.filenameSuffix = ".settings";
    options.folderName = folder.getFullPathName();
    return std::make_unique<juce::PropertiesFile> (folder.getChildFile ("keys.settings"), options);
}
} // namespace

TEST (KeyCommandTable, rowsWithoutKeyAndKeysComparedAsKeyPresses)
{
    // An ASSERT, because the loop below indexes the table up to 53 and would read past its end if
    // rows were missing.
    ASSERT_EQ (std::size (KeyCommands::defaultCommands), 54u);
    for (int i = 0; i < 54; ++i)
    {
        // Rows 34 to 50 are 17 rows, and 52 and 53 make it 19 without a default key. Row 51 in
        // between has one. A row inserted into the table shifts these positions, so the ranges
        // must move with it.
        const bool keyless = (i >= 34 && i <= 50) || i == 52 || i == 53;
        const auto& row = KeyCommands::defaultCommands[i];
        EXPECT_EQ (std::strlen (row.defaultKey) == 0, keyless) << row.id;
        if (! keyless)
        {
            EXPECT_TRUE (key (row.defaultKey).isValid()) << row.id;
        }
    }

    // Written back by the framework the modifier words come in another order; the key is the same.
    const auto written = key ("command + alt + -").getTextDescription();
    // Guards the next two checks: if both texts were equal, a plain text comparison would pass
    // them as well.
    EXPECT_NE (written, "command + alt + -");
    EXPECT_TRUE (keyTextMatches (written, key ("command + alt + -")));
    EXPECT_TRUE (keyTextMatches ("command + alt + -", key (written.toRawUTF8())));

    const auto shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
               alt = juce::ModifierKeys::altModifier;
    // Each case holds two presses and whether they count as the same key. The pairs cover what a
    // keyboard layout or the system may deliver for one physical key: the shifted character
    // instead of the base one, an en dash for alt and minus, or a control character for Control
    // and a letter.
    const struct
    {
        juce::KeyPress a, b;
        bool same;
    } cases[] = {
        { juce::KeyPress ('+', shift, 0), key ("shift + ="), true },
        { juce::KeyPress ('_', shift, 0), key ("shift + -"), true },
        { juce::KeyPress (1, ctrl, 0), key ("ctrl + A"), true }, // a control character typed with Control
        { juce::KeyPress ('a', ctrl, 0), key ("command + A"), true },
        { juce::KeyPress ('+', juce::ModifierKeys (alt | shift), 0), juce::KeyPress ('=', alt, 0), true },
        { juce::KeyPress (0x2013, alt, 0), juce::KeyPress ('-', alt, 0), true },
        { juce::KeyPress (')', shift, 0), key ("shift + 0"), true },
        { juce::KeyPress ('s'), key ("S"), true },
        { juce::KeyPress ('s'), key ("shift + S"), false },
        { juce::KeyPress (8, ctrl, 0), key ("ctrl + H"), false }, // 8, 9 and 13 are real keys
        { juce::KeyPress (juce::KeyPress::tabKey, ctrl, 0), key ("ctrl + I"), false },
        { juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0), key ("ctrl + M"), false },
        { juce::KeyPress (juce::KeyPress::tabKey, ctrl, 0), key ("ctrl + tab"), true },
        { juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0), key ("ctrl + return"), true },
        { juce::KeyPress (26, ctrl, 0), key ("ctrl + Z"), true },
        { juce::KeyPress ('='), key ("shift + ="), false },
    };
    // Both sides are normalised before they are compared, so the cases fix which presses fall
    // together and not the form they are folded into.
    for (const auto& c : cases)
        EXPECT_EQ (normaliseKeyPress (c.a) == normaliseKeyPress (c.b), c.same)
            << c.a.getTextDescription() << " / " << c.b.getTextDescription();
}

TEST (KeyCommandTable, controlCharactersFoldToTheirLettersButBackspaceTabAndReturnStay)
{
    // The rule the comparison and the key window's stored key share.
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // Control characters 1 to 26 lie 64 below their capital letters: 1 + 64 = 65 is 'A' and 12 +
    // 64 = 76 is 'L'. The fold needs Control held, so 1 without it stays 1. 27 is past the
    // letters, and 'q' is already a letter and keeps its case.
    const struct
    {
        int code, modifiers, expected;
    } cases[] = { { 1, ctrl, 'A' }, { juce::KeyPress::backspaceKey, ctrl, juce::KeyPress::backspaceKey }, { juce::KeyPress::tabKey, ctrl, juce::KeyPress::tabKey }, { 12, ctrl, 'L' }, { 14, ctrl, 'N' }, { juce::KeyPress::returnKey, ctrl, juce::KeyPress::returnKey }, { 26, ctrl, 'Z' }, { 27, ctrl, 27 }, { 1, 0, 1 }, { 'q', ctrl, 'q' } };
    for (const auto& c : cases)
        EXPECT_EQ (controlLetterKeyCode (juce::KeyPress (c.code, juce::ModifierKeys (c.modifiers), 0)), c.expected)
            << c.code << " with modifiers " << c.modifiers;
}

TEST_F (KeyHooksCleared, storedKeysLoadThroughTheSetterAndSaveInIdOrder)
{
    // Declared before the settings, so it is destroyed after the object whose file lies in it.
    testkit::TempDataFolder home;
    auto settings = settingsIn (home.root());
    // The expected map is everything that remains after a load. Unknown ids, values that are not
    // text and learned ids are dropped, and a key equal to the default leaves no entry. An empty
    // text for a known command is kept, since it means that the command has no key.
    const struct
    {
        const char* stored;
        KeyCommands::KeyMap expected;
    } cases[] = {
        { R"({"edit.undo": "command + Z"})", {} },
        { R"({"file.save": "ctrl + S"})", {} }, // the default as the framework writes it
        { R"({"edit.find": "", "nope.id": "A", "edit.copy": 5, "learn:1:0/fader": "K"})", { { "edit.find", "" } } },
        { R"({"mixer.zoomIn": "alt + Q"})", { { "mixer.zoomIn", "alt + Q" } } },
        { "not json", {} },
        { "[1, 2]", {} },
        { R"("edit.undo")", {} },
        { "", {} },
    };
    for (const auto& c : cases)
    {
        // A leftover entry from before the load. As no expected map contains edit.cut, each case
        // also proves that loading replaces the old map, even when the stored text cannot be read.
        KeyCommands::keyOverrides = { { "edit.cut", "F5" } };
        settings->setValue ("keyCommands", c.stored);
        KeyCommands::loadKeyCommands (*settings);
        EXPECT_EQ (KeyCommands::keyOverrides, c.expected) << c.stored;
    }

    KeyCommands::keyOverrides.clear();
    EXPECT_TRUE (setCommandKey ("mixer.focusZoom", "shift + Z"));
    EXPECT_TRUE (setCommandKey ("edit.find", ""));
    // Setting the default succeeds but leaves no override, which is why edit.undo must be missing
    // from the saved text below.
    EXPECT_TRUE (setCommandKey ("edit.undo", "ctrl + Z")) << "the default again";
    KeyCommands::saveKeyCommands (*settings);
    const auto text = settings->getValue ("keyCommands");
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_FALSE (text.contains ("edit.undo"));
    // The keys were set in the opposite order, so the position in the text comes from sorting by
    // id.
    EXPECT_GT (text.indexOf ("\"mixer.focusZoom\""), text.indexOf ("\"edit.find\""));
    // indexOf gives -1 for a missing text, and the comparison above would then pass by accident.
    EXPECT_GE (text.indexOf ("\"edit.find\""), 0);

    const auto saved = KeyCommands::keyOverrides;
    // Emptied first, so that the equality below can only come from the stored text.
    KeyCommands::keyOverrides.clear();
    KeyCommands::loadKeyCommands (*settings);
    EXPECT_EQ (KeyCommands::keyOverrides, saved);
}

TEST_F (KeyHooksCleared, padAndLearnedKeysGoToTheirOwnersAndTheLookupPrefersPads)
{
    EXPECT_FALSE (setCommandKey ("pad.1", "P")) << "no learn host stores pad keys";
    EXPECT_FALSE (setCommandKey ("learn:1:0/fader", "K")) << "nor learned keys";
    // From here on a learn host exists, and the two kinds of keys refused above are accepted.
    FakeLearnHost host;
    EXPECT_TRUE (setCommandKey ("pad.1", "P"));
    EXPECT_FALSE (setCommandKey ("pad.0", "P"));
    EXPECT_FALSE (setCommandKey ("pad.65", "P"));
    EXPECT_FALSE (setCommandKey ("pad.99999999999999", "P"));
    // Pad ids count from 1 and the host's pads from 0, so pad.1 arrives as index 0. The ids 0 and
    // 65 lie just outside the range, and the long number would not fit an int. None of the three
    // may reach the host.
    EXPECT_EQ (host.padAssignments, (std::vector<std::pair<int, juce::String>> { { 0, "P" } }));

    EXPECT_TRUE (setCommandKey ("learn:1:0/fader", "K"));
    EXPECT_EQ (host.learnedAssignments, (std::vector<std::pair<juce::String, juce::String>> { { "1:0/fader", "K" } }));
    // Pad and learned keys are kept by the host alone; an entry here would end up in the saved key
    // commands as well.
    EXPECT_TRUE (KeyCommands::keyOverrides.empty());

    // "Z" is the default key of mixer.focusZoom; a pad with the same key wins.
    host.padKeys.clear();
    EXPECT_EQ (KeyCommands::commandForKey (juce::KeyPress ('z')), "mixer.focusZoom");
    // Index 2 is the pad with the id pad.3.
    host.padKeys[2] = "Z";
    EXPECT_EQ (KeyCommands::commandForKey (juce::KeyPress ('z')), "pad.3");
    // The modifiers have to match too: with Shift held, neither the pad nor mixer.focusZoom
    // answers, and an empty id means no command.
    EXPECT_EQ (KeyCommands::commandForKey (juce::KeyPress ('z', juce::ModifierKeys::shiftModifier, 0)), "");

    // Two commands with one key: the earlier row answers, and both are in conflict.
    EXPECT_FALSE (hasKeyConflict ("file.new"));
    EXPECT_FALSE (hasKeyConflict ("scene.next")) << "no key";
    // The key is set with ctrl and looked up with command below; both words must lead to the same
    // key for the conflict to be seen.
    setCommandKey ("edit.find", "ctrl + N");
    EXPECT_EQ (KeyCommands::commandForKey (key ("command + N")), "file.new");
    EXPECT_TRUE (hasKeyConflict ("file.new"));
    EXPECT_TRUE (hasKeyConflict ("edit.find"));

    // A learned key conflicts with a command but never with itself.
    host.learned = { { "1:0/fader", "Audio 1 - fader", "F9" } };
    EXPECT_FALSE (hasKeyConflict ("learn:1:0/fader"));
    // F9 now has two owners of different kinds, and each of them has to report the conflict.
    setCommandKey ("edit.cut", "F9");
    EXPECT_TRUE (hasKeyConflict ("learn:1:0/fader"));
    EXPECT_TRUE (hasKeyConflict ("edit.cut"));
}

//==================================================================================================
namespace
{
// Learns keys against a real main window. Questions and alerts are recorded as "key | owner"
// instead of being shown, and spoken messages go to the sink, so a test can follow a learn from
// the key press to its result without a dialog.
struct KeyLearnWindow : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        main = std::make_unique<MainComponent>();
        // After the window: its look installs its own foreground query.
        A11y::setSink (&sink);
        previousQuery = A11y::setForegroundQuery ([]
                                                  { return true; });
        // Stands in for the user's answer. Without consent the action is dropped, and nothing else
        // may have changed by then.
        asking = std::make_unique<AskingLearnHost> (*main, [this] (const juce::String& keyText, const juce::String& owner, std::function<void()> action)
                                                    {
            prompts.push_back (keyText + " | " + owner);
            if (consent)
                action(); });
        // The alert handler is global and its replacement captures this fixture, so the old one is
        // kept for the tear-down.
        savedAlert = FaderMidi::conflictAlert();
        FaderMidi::conflictAlert() = [this] (const juce::String& keyText, const juce::String& usedBy)
        { alerts.push_back (keyText + " | " + usedBy); };
    }

    void TearDown() override
    {
        // The replacement points into this fixture and must be gone before the fixture is. The
        // learn state, the key map and the overrides below are global too and would otherwise
        // carry over into the next test.
        FaderMidi::conflictAlert() = savedAlert;
        asking.reset();
        FaderMidi::pendingLearn().reset();
        FaderMidi::learnPending() = false;
        FaderMidi::keyMap().clear();
        KeyCommands::keyOverrides.clear();
        MainFixture::TearDown();
        A11y::setForegroundQuery (previousQuery);
        // The sink is a member of this fixture, so the global pointer to it is cleared before the
        // member is destroyed. It goes last, so that messages during the tear-down still have a
        // place to go.
        A11y::setSink (nullptr);
    }

    // The path under which the key map stores a control. Strips count from 0 here while their
    // names count from 1, so strip 0 is "Audio 1".
    juce::String target (int strip, const char* control) const { return main->mixer.strips[strip]->channelKey() + "/" + control; }

    // Starts a learn and delivers one key at once. A key that is declined or refused leaves the
    // learn pending, and a later learnKey call can then complete it.
    void learn (const juce::String& path, const juce::KeyPress& pressed)
    {
        FaderMidi::startKeyLearn (path, [this] (bool cancelled)
                                  { ended.push_back (cancelled); });
        FaderMidi::learnKey (pressed);
    }

    A11y::RecordingSink sink;
    A11y::ForegroundQuery previousQuery = nullptr;
    std::unique_ptr<AskingLearnHost> asking;
    std::vector<juce::String> prompts, alerts;
    // One entry for each finished learn, true when it was cancelled.
    std::vector<bool> ended;
    // The answer to every question; tests switch it between two key presses.
    bool consent = true;
    std::function<void (const juce::String&, const juce::String&)> savedAlert;
};
} // namespace

TEST_F (KeyLearnWindow, continuousControlsDropShiftAndTakenKeysAskOrExplain)
{
    const auto shiftK = juce::KeyPress ('K', juce::ModifierKeys::shiftModifier, 0);
    learn (target (0, "fader"), shiftK);
    // Reading with [] adds an empty entry when there is none. Where a key must be absent, the
    // checks below use count instead.
    EXPECT_EQ (FaderMidi::keyMap()[target (0, "fader")], "K");
    EXPECT_EQ (FaderMidi::pendingLearn(), nullptr);
    EXPECT_FALSE (FaderMidi::learnPending());
    EXPECT_EQ (ended, std::vector<bool> { false });
    ASSERT_FALSE (sink.entries.empty());
    EXPECT_EQ (sink.entries.back().priority, 90);

    learn (target (0, "mute"), shiftK);
    // A button keeps Shift, so its key differs from the fader's plain K and no question comes up.
    EXPECT_EQ (FaderMidi::keyMap()[target (0, "mute")], "shift + K");

    // The fader's own key again: no conflict.
    learn (target (0, "fader"), juce::KeyPress ('k'));
    EXPECT_TRUE (prompts.empty());
    EXPECT_EQ (FaderMidi::keyMap()[target (0, "fader")], "K");

    // Another fader's key: asked, declined, nothing changes and the learn waits.
    consent = false;
    learn (target (1, "fader"), juce::KeyPress ('k'));
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_TRUE (prompts[0].endsWith ("Audio 1 - fader")) << prompts[0];
    // The learn is still open, so the next key press below needs no new startKeyLearn.
    EXPECT_NE (FaderMidi::pendingLearn(), nullptr);
    EXPECT_EQ (FaderMidi::keyMap().count (target (1, "fader")), 0u);

    // Consent moves the key, announces it with high priority and ends the learn.
    consent = true;
    // Emptied so that the count below covers just the consented move, which has to be told in a
    // single announcement.
    sink.entries.clear();
    FaderMidi::learnKey (juce::KeyPress ('k'));
    EXPECT_EQ (FaderMidi::keyMap().count (target (0, "fader")), 0u);
    EXPECT_EQ (FaderMidi::keyMap()[target (1, "fader")], "K");
    EXPECT_EQ (FaderMidi::pendingLearn(), nullptr);
    ASSERT_EQ (sink.entries.size(), 1u);
    EXPECT_EQ (sink.entries[0].priority, 90);
    EXPECT_TRUE (sink.entries[0].text.startsWith ("Audio 2 - fader: key ")) << sink.entries[0].text;

    // A command's key: on consent the command keeps an empty key.
    prompts.clear();
    learn (target (2, "fader"), key ("command + S"));
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_TRUE (prompts[0].contains ("Key Command: file.save")) << prompts[0];
    // The entry must exist and be empty. Merely erasing it would give the command its default key
    // back, and the key would have two owners.
    ASSERT_EQ (KeyCommands::keyOverrides.count ("file.save"), 1u);
    EXPECT_EQ (KeyCommands::keyOverrides["file.save"], "");
    EXPECT_TRUE (keyTextMatches (FaderMidi::keyMap()[target (2, "fader")], key ("command + S")));
    EXPECT_TRUE (main->appProperties->getValue ("keyCommands").contains ("file.save")) << "saved";

    // A pad's key cannot be taken: the alert explains and the learn keeps waiting.
    main->engine.pads.pads[2].key = 'P';
    // The pad holds a capital P and the press is a small one; they still count as the same key.
    learn (target (3, "fader"), juce::KeyPress ('p'));
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_TRUE (alerts[0].endsWith ("Sample Pad key")) << alerts[0];
    EXPECT_NE (FaderMidi::pendingLearn(), nullptr);
    EXPECT_EQ (FaderMidi::keyMap().count (target (3, "fader")), 0u);

    // The window hands keys to the waiting learn; Escape cancels it and is never learned.
    EXPECT_TRUE (main->keyPressed (juce::KeyPress ('j')));
    EXPECT_EQ (FaderMidi::keyMap()[target (3, "fader")], "J");
    FaderMidi::startKeyLearn (target (4, "fader"), [this] (bool cancelled)
                              { ended.push_back (cancelled); });
    EXPECT_TRUE (main->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (FaderMidi::pendingLearn(), nullptr);
    EXPECT_EQ (ended.back(), true);
    EXPECT_EQ (FaderMidi::keyMap().count (target (4, "fader")), 0u);
}
