/*
 * Checks the catalogue of learnable actions: which rows it holds, in what order and under which
 * names, and which key text an id leads to. The catalogue, the key overrides, the language and the
 * main-window flag are globals, so each test holds a CatalogueRig that sets them to fixed values
 * when it ends. CatalogueRig::indexOf rebuilds before it searches, so an index fits the flags of
 * that moment. Keys of pads and learned targets come from the installed learn host, here a
 * FakeLearnHost.
 */
#include "control/LearnActions.h"
#include "tests/control/FakeLearnHost.h"

#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

namespace
{
struct CatalogueRig
{
    // Clearing the flag is not enough: the build is forgotten too, since a rebuild with nothing
    // changed keeps the rows it has.
    CatalogueRig()
    {
        LearnActions::mainWindowReady = false;
        LearnActions::detail::forgetBuild();
        KeyCommands::keyOverrides.clear();
    }

    ~CatalogueRig()
    {
        // Without this, a test that changes the language would leave translated names to the tests
        // after it.
        uiLanguage = 0;
        LearnActions::mainWindowReady = false;
        LearnActions::detail::forgetBuild();
        KeyCommands::keyOverrides.clear();
    }

    static int indexOf (const char* id)
    {
        LearnActions::rebuild();
        const auto& rows = LearnActions::catalogue;
        for (size_t i = 0; i < rows.size(); ++i)
            if (juce::String (rows[i].id) == id)
                return static_cast<int> (i);
        // A caller has to rule out -1 before using the result as an index, because cast to size_t
        // it becomes a huge number.
        return -1;
    }
};
} // namespace

TEST (LearnActions, catalogueGainsTheWindowRowsAfterTheTableOnceTheMainWindowIsReady)
{
    CatalogueRig rig;
    LearnActions::rebuild();
    EXPECT_EQ (LearnActions::catalogue.size(), 155u);
    EXPECT_EQ (rig.indexOf ("window.meters"), -1);
    EXPECT_EQ (rig.indexOf ("pad.1"), 54);

    LearnActions::mainWindowReady = true;
    LearnActions::rebuild();
    ASSERT_EQ (LearnActions::catalogue.size(), 158u);
    // The three window rows go in at 54, where pad.1 stood, so pad.1 moves to 57 and the last of
    // the 158 rows is 157.
    EXPECT_EQ (rig.indexOf ("window.meters"), 54);
    EXPECT_EQ (rig.indexOf ("window.meterPin"), 55);
    EXPECT_EQ (rig.indexOf ("window.visualiser"), 56);
    EXPECT_EQ (rig.indexOf ("pad.1"), 57);
    EXPECT_EQ (rig.indexOf ("master.faderZero"), 157);
}

TEST (LearnActions, builtRowsHaveTheirNamesAndOrder)
{
    CatalogueRig rig;
    // This refers to the catalogue itself and is no copy, so it also shows the rows that the
    // indexOf calls below build.
    const auto& rows = LearnActions::catalogue;
    const auto pad33 = rig.indexOf ("pad.33");
    ASSERT_GE (pad33, 0);
    // The pad names have 16 numbers to a letter: 33 is 2 * 16 + 1, so C1, and 64 is 3 * 16 + 16,
    // so D16.
    EXPECT_STREQ (rows[(size_t) pad33].name, "Sample Pad C1 (play)");
    EXPECT_STREQ (rows[(size_t) pad33].category, "Sample Pads");
    EXPECT_STREQ (rows[(size_t) rig.indexOf ("pad.64")].name, "Sample Pad D16 (play)");
    // Rows are grouped by slot, not by action: slot 1 is finished before the first row of slot 2.
    EXPECT_EQ (rig.indexOf ("channel.bypass2"), rig.indexOf ("channel.sendDown1") + 1);
    EXPECT_STREQ (rows[(size_t) rig.indexOf ("channel.sendUp3")].name, "Send 3 Level +1 dB (selected channels)");
    EXPECT_STREQ (rows[(size_t) rig.indexOf ("file.saveAs")].defaultKey, "command + shift + S");
}

TEST (LearnActions, theChannelRowsKeepTheirIdsNamesKeysAndOrder)
{
    // The channel rows as they were listed by hand: saved key maps name these ids, and the key
    // commands list shows them in this order.
    CatalogueRig rig;
    // Each entry is id|name|default key; nothing after the last bar means that the action has no
    // default key.
    juce::StringArray expected { "channel.moveInserts|Move all Inserts to the next channel|",
                                 "channel.copyInserts|Copy all Inserts to the next channel|",
                                 "channel.moveSends|Move all Sends to the next channel|",
                                 "channel.copySends|Copy all Sends to the next channel|",
                                 "channel.mute|Mute (selected channels)|M",
                                 "channel.solo|Solo (selected channels)|S",
                                 "channel.safe|Solo Safe (selected channels)|",
                                 "channel.arm|Record Arm (selected channels)|",
                                 "channel.phase|Phase Invert (selected channels)|",
                                 "channel.faderUp|Fader +1 dB (selected channels)|",
                                 "channel.faderDown|Fader -1 dB (selected channels)|",
                                 "channel.faderZero|Fader 0 dB (selected channels)|",
                                 "channel.panLeft|Pan Left (selected channels)|",
                                 "channel.panRight|Pan Right (selected channels)|",
                                 "channel.panCentre|Pan Centre (selected channels)|",
                                 "channel.gainUp|Input Gain +1 dB (selected channels)|",
                                 "channel.gainDown|Input Gain -1 dB (selected channels)|" };
    for (int n = 1; n <= 4; ++n)
    {
        const juce::String slot (n);
        expected.add ("channel.bypass" + slot + "|Insert " + slot + " Bypass (selected channels)|");
        expected.add ("channel.sendMute" + slot + "|Send " + slot + " Mute (selected channels)|");
        expected.add ("channel.sendUp" + slot + "|Send " + slot + " Level +1 dB (selected channels)|");
        expected.add ("channel.sendDown" + slot + "|Send " + slot + " Level -1 dB (selected channels)|");
    }

    juce::StringArray rows;
    LearnActions::rebuild();
    for (const auto& row : LearnActions::catalogue)
        if (juce::String (row.category) == "Channel")
            rows.add (juce::String (row.id) + "|" + juce::String::fromUTF8 (row.name) + "|" + row.defaultKey);
    // Comparing one joined text covers count, order and content at once: a missing, extra or
    // swapped row makes it differ.
    EXPECT_EQ (rows.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST (LearnActions, aRebuildWithNothingChangedKeepsTheRowPointers)
{
    CatalogueRig rig;
    LearnActions::rebuild();
    const auto* data = LearnActions::catalogue.data();
    // Without the window rows pad.1 is row 54, so row 60 is a pad row with a built name. Comparing
    // addresses shows that the text was not built again, which equal text alone would not.
    const auto* padName = LearnActions::catalogue[60].name;
    LearnActions::rebuild();
    EXPECT_EQ (LearnActions::catalogue.data(), data);
    EXPECT_EQ (LearnActions::catalogue[60].name, padName);
}

TEST (LearnActions, builtNamesFollowTheLanguageOfTheBuild)
{
    CatalogueRig rig;
    // The language has to be set before indexOf, whose rebuild makes the names.
    uiLanguage = 1;
    const auto pad = rig.indexOf ("pad.33");
    ASSERT_GE (pad, 0);
    EXPECT_EQ (juce::String::fromUTF8 (LearnActions::catalogue[(size_t) pad].name),
               tr ("Sample Pad ") + "C1" + tr (" (play)"));
    // Without this check, the one above would also pass if tr() gave its text back unchanged.
    EXPECT_NE (juce::String (LearnActions::catalogue[(size_t) pad].name), "Sample Pad C1 (play)");
    // Table rows keep their English names; the catalogue's readers translate them when shown.
    EXPECT_STREQ (LearnActions::catalogue[0].name, "New Project");
}

TEST (LearnActions, keyTextForReadsOverridesThenDefaults)
{
    CatalogueRig rig;
    // The rig has just dropped the build and no rebuild is called here, so the lookup has to find
    // default keys without the caller's help.
    EXPECT_EQ (LearnActions::keyTextFor ("channel.mute"), "M");
    EXPECT_EQ (LearnActions::keyTextFor ("file.saveAs"), "command + shift + S");
    EXPECT_EQ (LearnActions::keyTextFor ("no.such.action"), "");
    EXPECT_EQ (LearnActions::keyTextFor ("Pad.3"), ""); // a capital P is no pad id

    // An override counts by being present, so an empty one takes the key away instead of falling
    // back to M.
    KeyCommands::keyOverrides["channel.mute"] = "";
    EXPECT_EQ (LearnActions::keyTextFor ("channel.mute"), "");
    KeyCommands::keyOverrides["channel.mute"] = "shift + M";
    EXPECT_EQ (LearnActions::keyTextFor ("channel.mute"), "shift + M");
}

TEST (LearnActions, padAndLearnedIdsGoToTheLearnHostOnly)
{
    CatalogueRig rig;
    // The fake host is not installed yet, so these two lookups meet whatever host was in place
    // before.
    EXPECT_EQ (LearnActions::keyTextFor ("pad.1"), "");
    EXPECT_EQ (LearnActions::keyTextFor ("learn:fader"), "");

    FakeLearnHost host;
    for (int pad = 0; pad < 64; ++pad)
        host.padKeys[pad] = "Q";
    KeyCommands::keyOverrides["pad.1"] = "never read";

    EXPECT_EQ (LearnActions::keyTextFor ("pad.1"), "Q");
    // Pad ids count from 1 and the hook from 0, so pad.0 asks for -1 and pad.65 for 64. Numbers
    // out of range still reach the hook, which has no key for them.
    EXPECT_EQ (LearnActions::keyTextFor ("pad.0"), "");
    EXPECT_EQ (LearnActions::keyTextFor ("pad.65"), "");
    EXPECT_EQ (LearnActions::keyTextFor ("pad.99999999999"), "");
    EXPECT_EQ (LearnActions::keyTextFor ("pad.-99999999999"), "");
    EXPECT_EQ (LearnActions::keyTextFor ("pad.xy"), "");
    const auto& asked = host.padKeysAsked;
    ASSERT_EQ (asked.size(), 6u);
    EXPECT_EQ (asked[0], 0);
    EXPECT_EQ (asked[1], -1);
    EXPECT_EQ (asked[2], 64);
    // A number too large for an int has to stay out of range on its own side; wrapped round, it
    // could land on a real pad.
    EXPECT_GT (asked[3], 63);
    EXPECT_LT (asked[4], 0);
    // Text that is no number counts as 0, and so asks for -1 just as pad.0 does.
    EXPECT_EQ (asked[5], -1);

    // Two entries share one id, and the first of them gives the key.
    host.learned = { { "fader", "Fader", "F" }, { "fader", "Again", "G" } };
    EXPECT_EQ (LearnActions::keyTextFor ("learn:fader"), "F");
    EXPECT_EQ (LearnActions::keyTextFor ("learn:other"), "");
}
