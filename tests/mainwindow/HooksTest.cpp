// The bodies of the program-wide hooks: learned key names and order, key
// assignment rules, pad keys, channel names and port names as a value.

#include "engine/media/SamplePads.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/MainRouteNames.h"
#include "mixer/IoNames.h"
#include "tests/control/FakeLearnHost.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

namespace
{
// The key map and the port names are program-wide tables. They are emptied both before and after
// each test, so neither leftovers nor test order can change a result.
struct Hooks : ::testing::Test
{
    void SetUp() override
    {
        FaderMidi::keyMap().clear();
        IoNames::names().clear();
    }
    void TearDown() override { SetUp(); }
};
} // namespace

TEST_F (Hooks, learnedKeysAreNamedAndSortedNaturally)
{
    EXPECT_TRUE (learnedKeyList().empty());

    // Added out of order on purpose. Scene 2 must come before scene 10, which a plain text sort
    // would reverse, and "app/other", which has no name of its own, is listed by its id.
    FaderMidi::setKeyShortcut ("app/scene10", "F10");
    FaderMidi::setKeyShortcut ("app/scene2", "F2");
    FaderMidi::setKeyShortcut ("app/ducking", "D");
    FaderMidi::setKeyShortcut ("ch/a1/fader", "G");
    FaderMidi::setKeyShortcut ("app/other", "O");
    const auto list = learnedKeyList();
    ASSERT_EQ (list.size(), 5u);
    // Letter case is ignored and numbers compare by value.
    const char* names[] = { "app/other (key: up, Shift: down, Alt: reset)", "ch/a1/fader (key: up, Shift: down, Alt: reset)",
                            "Ducking on or off", "Recall scene 2", "Recall scene 10" };
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ (list[i].name, names[i]) << i;
    EXPECT_EQ (list[3].key, "F2");

    // The learn host names channel targets; its answer for app ids is kept too.
    FakeLearnHost host;
    host.targetNames["ch/a1/fader"] = "Audio 1 fader";
    EXPECT_EQ (learnedKeyList()[1].name, "Audio 1 fader (key: up, Shift: down, Alt: reset)");
}

// On a continuous target Shift and Alt choose down and reset, so they are stripped from the stored
// key: Shift+K on a fader is stored as K. A switch keeps the full combination.
TEST_F (Hooks, keyAssignmentKeepsShiftAndOptionOnlyForButtons)
{
    const auto shiftK = juce::KeyPress ('K', juce::ModifierKeys::shiftModifier, 0).getTextDescription();
    const auto optionK = juce::KeyPress ('K', juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier, 0).getTextDescription();
    const struct
    {
        const char* target;
        juce::String key, stored;
    } cases[] = {
        { "0:1/fader", shiftK, "K" },
        { "0:1/mute", shiftK, shiftK },
        { "0:1/sendmute2", shiftK, shiftK },
        { "0:1/pan", optionK, juce::KeyPress ('K', juce::ModifierKeys::commandModifier, 0).getTextDescription() },
        { "app/scene3", optionK, optionK },
        // An effect parameter is continuous whatever its name; only its bypass is a switch.
        { "0:1/fx0/mute", shiftK, "K" },
        { "0:1/fx0/__bypass", shiftK, shiftK },
    };
    for (const auto& c : cases)
    {
        assignLearnedKey (c.target, c.key);
        EXPECT_EQ (FaderMidi::keyMap()[c.target], c.stored) << c.target;
    }
    // An empty key removes the entry altogether instead of storing an empty text.
    assignLearnedKey ("0:1/fader", {});
    EXPECT_EQ (FaderMidi::keyMap().count ("0:1/fader"), 0u);
}

TEST_F (Hooks, padKeysAreUniqueAndOutOfRangeIndicesDoNothing)
{
    SamplePads pads;
    int changes = 0;
    pads.onChange = [&]
    { ++changes; };
    assignPadKey (pads, 2, "A");
    // The lower-case "a" is stored as "A" and taken away from pad 2. Two pads change in this call,
    // but onChange fires once, hence 2 in total.
    assignPadKey (pads, 5, "a");
    EXPECT_EQ (padKeyText (pads, 2), "");
    EXPECT_EQ (padKeyText (pads, 5), "A");
    EXPECT_EQ (changes, 2);

    // Regression: index -1 wrote in front of the pad array.
    for (int bad : { -1, 64, 1000 })
    {
        assignPadKey (pads, bad, "B");
        EXPECT_EQ (padKeyText (pads, bad), "") << bad;
    }
    EXPECT_EQ (changes, 2);
    for (auto& pad : pads.pads)
        EXPECT_NE (pad.key, 'B');
}

TEST_F (Hooks, channelNamesAndPortNamesAsAValue)
{
    ChannelStrip aux (ChannelStrip::Aux, 2), master (ChannelStrip::Master, 1);
    aux.setChannelName ("Reverb");
    const std::vector<ChannelStrip*> strips { &aux, &master };
    EXPECT_EQ (auxChannelName (strips, 2), "Reverb");
    // An aux without a strip falls back to its number, while a missing master gives an empty name.
    EXPECT_EQ (auxChannelName (strips, 7), "Aux 7");
    EXPECT_EQ (masterChannelName (strips, 1), "Master");
    EXPECT_EQ (masterChannelName (strips, 3), "");

    // juce::var takes shared ownership of the object, so it needs no delete. The entry with the
    // empty name is dropped, leaving one.
    auto* object = new juce::DynamicObject();
    object->setProperty ("im:1", "Vocal mic");
    object->setProperty ("op:2", "");
    IoNames::fromVar (juce::var (object));
    ASSERT_EQ (IoNames::names().size(), 1u);
    EXPECT_EQ (IoNames::names()["im:1"], "Vocal mic");
    EXPECT_EQ (IoNames::toVar()["im:1"].toString(), "Vocal mic");
    // A value that is not an object empties the table instead of leaving the old names in place.
    IoNames::fromVar ("not an object");
    EXPECT_TRUE (IoNames::names().empty());
}
