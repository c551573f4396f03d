// The strips' key commands: switches led by the first strip, fader, pan and
// gain steps with their limits, slot switches that need the lead's slot, and
// the words that are not handled.

#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/StripControls.h"
#include "tests/ui/strip/StripFixture.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripKeyCommands.h"

namespace
{
// Drives StripKeyCommands::apply with words and lists of strips, and reads the outcome from the
// strips' controls, their channel models and announced(). SetUp places three strips in row, and
// the tests then give the models or insert slots a known state before sending a word. The order of
// the list matters: its first strip is the lead. The return value says whether the word was
// handled, which is not the same as whether anything changed.
struct KeyCommands : StripFixture
{
    void SetUp() override
    {
        // Overriding SetUp hides the base version, so without this call the base fixture's own
        // preparation would not run.
        StripFixture::SetUp();
        // Fills row, whose pointers are null until here, so it must come before the loop that
        // dereferences them.
        placeRowOfThree (parent, row, RowPlacement::offDesktop);
        for (auto* s : row)
            StripInternals::of (*s).sends.refreshSendChoices (nullptr, false);
    }

    // Keeps the order of row, so row[0] is the lead wherever all() is passed.
    std::vector<ChannelStrip*> all() const { return { row[0], row[1], row[2] }; }

    // Slot counts from 0 here, while the command words count from 1: slot 1 is the one "bypass2"
    // switches. The item is ensured first, so the choice has an entry with that id to select.
    static void putInsert (ChannelStrip& s, int slot, int id)
    {
        StripInternals::of (s).insertsSection.ensureInsertSlotItem (slot, id, {});
        StripInternals::of (s).insertsSection.setInsertSlotChoice (slot, id, false);
    }

    juce::Component parent;
    // Plain pointers that do not own the strips.
    std::array<ChannelStrip*, 3> row {};
};
} // namespace

TEST_F (KeyCommands, aSwitchTakesItsNewStateFromTheLeadAndIsAnnouncedOnce)
{
    auto& [a, b, c] = row;
    // The switches are the channels' (the buttons show them).
    ChannelModelTestAccess::setSwitch (a->channel().model(), &ChannelModel::Switches::mute, true);
    // a and c start muted and b does not. Taking the opposite of the lead's state leaves all three
    // off, whereas toggling each strip by itself would turn b on.
    ChannelModelTestAccess::setSwitch (c->channel().model(), &ChannelModel::Switches::mute, true);
    EXPECT_TRUE (StripKeyCommands::apply (all(), "mute"));
    for (auto* s : row)
        EXPECT_FALSE (StripControls::muteButton (*s).getToggleState());
    // Compares the whole list, so a second entry for the other two strips would fail.
    EXPECT_EQ (announced(), (std::vector<juce::String> { "mute off" }));

    struct Case
    {
        const char* word;
        // The lambdas below spell out the reference return type; a deduced one would be a value
        // and would not convert to this pointer type.
        juce::Button& (*button) (ChannelStrip&);
    };
    const Case cases[] = { { "mute", [] (ChannelStrip& s) -> juce::Button&
                             { return StripControls::muteButton (s); } },
                           { "solo", [] (ChannelStrip& s) -> juce::Button&
                             { return StripControls::soloButton (s); } },
                           { "safe", [] (ChannelStrip& s) -> juce::Button&
                             { return StripControls::safeButton (s); } },
                           { "arm", [] (ChannelStrip& s) -> juce::Button&
                             { return StripControls::armButton (s); } },
                           { "phase", [] (ChannelStrip& s) -> juce::Button&
                             { return StripControls::phaseButton (s); } } };
    // b leads here and a is left out of the list, so a must stay off for each word.
    for (const auto& k : cases)
    {
        // Drops the entries of the previous word, as the comparison below expects exactly one.
        sink.entries.clear();
        EXPECT_TRUE (StripKeyCommands::apply ({ b, c }, k.word)) << k.word;
        EXPECT_TRUE (k.button (*b).getToggleState()) << k.word;
        EXPECT_TRUE (k.button (*c).getToggleState()) << k.word;
        EXPECT_FALSE (k.button (*a).getToggleState()) << k.word;
        EXPECT_EQ (announced(), (std::vector<juce::String> { juce::String (k.word) + " on" }));
    }

    // The click action runs: a linked strip follows the lead's new state.
    for (auto* s : { a, b })
        s->setSelected (true);
    // Only a is passed. The loop left solo off on a and on for b, so a turns on and b, following
    // that state instead of toggling, stays on.
    StripKeyCommands::apply ({ a }, "solo");
    EXPECT_TRUE (StripControls::soloButton (*a).getToggleState());
    EXPECT_TRUE (StripControls::soloButton (*b).getToggleState());
}

TEST_F (KeyCommands, faderPanAndGainStepEachStripFromItsOwnValueWithinTheirLimits)
{
    auto& s = *row[0];
    auto& linked = *row[1];
    s.setSelected (true);
    linked.setSelected (true);
    struct FaderCase
    {
        double from;
        const char* word;
        double to;
    };
    // Steps are 1 dB within -96 to 6: 5.5 up would be 6.5 and stops at 6.0, while -94.9 up gives
    // -93.9, so values are not rounded to whole steps.
    for (const auto& c : { FaderCase { 5.5, "faderUp", 6.0 }, FaderCase { -96.0, "faderDown", -96.0 }, FaderCase { -3.0, "faderDown", -4.0 },
                           FaderCase { -94.9, "faderUp", -93.9 }, FaderCase { -12.0, "faderZero", 0.0 } })
    {
        ChannelModelTestAccess::setFader (s.channel().model(), c.from);
        ChannelModelTestAccess::setFader (linked.channel().model(), -20.0);
        EXPECT_TRUE (StripKeyCommands::apply ({ &s }, c.word));
        EXPECT_NEAR (StripControls::fader (s).getValue(), c.to, 1.0e-9) << c.from << " " << c.word;
        // Compared exactly, unlike the line above, because the control must hold the model's own
        // value.
        EXPECT_EQ (s.channel().model().settings().fader, StripControls::fader (s).getValue()) << "the fader shows its model";
        EXPECT_EQ (StripControls::fader (linked).getValue(), -20.0) << "not passed on to a linked strip";
    }

    struct PanCase
    {
        float from;
        const char* word;
        float to;
        // Whether the model's change count must move; a pan already at its target causes no
        // change.
        bool called;
    };
    // Pan steps by 5 within -100 to 100: -98 left would be -103 and stops at -100, which still
    // counts as a change, but a second step from -100 does not.
    for (const auto& c : { PanCase { -98.0f, "panLeft", -100.0f, true }, PanCase { -100.0f, "panLeft", -100.0f, false },
                           PanCase { 3.0f, "panRight", 8.0f, true }, PanCase { 97.5f, "panRight", 100.0f, true },
                           PanCase { 40.0f, "panCentre", 0.0f, true }, PanCase { 0.0f, "panCentre", 0.0f, false } })
    {
        ChannelModelTestAccess::setPan (s.channel().model(), c.from);
        // Read after setPan, so the change made by the setup is not counted.
        const auto changes = s.channel().model().changeCount();
        EXPECT_TRUE (StripKeyCommands::apply ({ &s }, c.word));
        EXPECT_EQ (StripControls::panKnob (s).pan, c.to) << c.from << " " << c.word;
        EXPECT_EQ (s.channel().model().changeCount() != changes, c.called) << c.from << " " << c.word << ": the model moved";
    }

    struct GainCase
    {
        float from;
        const char* word;
        float to;
    };
    for (const auto& c : { GainCase { 6.0f, "gainUp", 6.0f }, GainCase { 0.0f, "gainDown", -1.0f }, GainCase { -24.0f, "gainDown", -24.0f } })
    {
        ChannelModelTestAccess::setInputGain (s.channel().model(), c.from);
        EXPECT_TRUE (StripKeyCommands::apply ({ &s, &linked }, c.word));
        EXPECT_EQ (StripControls::gainKnob (s).getLevel(), c.to) << c.from << " " << c.word;
    }
    // The sink is not cleared in this test, so this covers the fader, pan and gain words together.
    EXPECT_TRUE (announced().empty()) << "steps are not announced";
}

TEST_F (KeyCommands, slotSwitchesNeedTheLeadsSlotAndLevelsStepTheSendsInUse)
{
    auto& [a, b, c] = row;
    putInsert (*b, 1, 4);
    // b has an insert in that slot, but the lead has none, so the word is refused and b keeps its
    // state.
    EXPECT_FALSE (StripKeyCommands::apply (all(), "bypass2")) << "the lead's slot 2 is empty";
    EXPECT_FALSE (StripControls::bypassButton (*b, 1).getToggleState());

    putInsert (*a, 1, 4);
    // c holds a different id from a and b: the switch goes by slot position, not by what the slot
    // holds.
    putInsert (*c, 1, 5);
    EXPECT_TRUE (StripKeyCommands::apply (all(), "bypass2"));
    for (auto* s : row)
        EXPECT_TRUE (StripControls::bypassButton (*s, 1).getToggleState());
    EXPECT_EQ (announced().back(), "Insert 2 bypassed");
    // The lead is bypassed by now, so the same word turns all three back to active.
    EXPECT_TRUE (StripKeyCommands::apply (all(), "bypass2"));
    EXPECT_FALSE (StripControls::bypassButton (*c, 1).getToggleState());
    EXPECT_EQ (announced().back(), "Insert 2 active");

    ChannelModelTestAccess::setSendChoice (a->channel().model(), 0, 10);
    // a and c now have a choice on send 1 and b has none, so b must be skipped even though the
    // lead's send is in use.
    ChannelModelTestAccess::setSendChoice (c->channel().model(), 0, 11);
    EXPECT_TRUE (StripKeyCommands::apply (all(), "sendMute1"));
    EXPECT_TRUE (StripControls::sendKnob (*a, 0).dimmed && StripControls::sendMuteButton (*a, 0).getToggleState());
    EXPECT_TRUE (StripControls::sendKnob (*c, 0).dimmed);
    EXPECT_FALSE (StripControls::sendKnob (*b, 0).dimmed) << "no target on send 1";
    EXPECT_EQ (announced().back(), "Send 1 muted");

    // b gets the level too, so an unchanged 11.5 shows that it was skipped.
    for (auto* s : row)
        ChannelModelTestAccess::setSendLevel (s->channel().model(), 0, 11.5);
    EXPECT_TRUE (StripKeyCommands::apply (all(), "sendUp1"));
    // 11.5 plus 1 would be 12.5 and is held at 12.0; the step down then starts from 12.0 and gives
    // 11.0.
    EXPECT_EQ (StripControls::sendKnob (*a, 0).getLevel(), 12.0f);
    EXPECT_EQ (StripControls::sendKnob (*b, 0).getLevel(), 11.5f) << "send 1 not in use";
    EXPECT_TRUE (StripKeyCommands::apply (all(), "sendDown1"));
    EXPECT_EQ (StripControls::sendKnob (*c, 0).getLevel(), 11.0f);
    const auto level = StripControls::sendKnob (*a, 2).getLevel();
    // Unlike a slot switch on an empty lead slot, a level step counts as handled even when it
    // moves nothing.
    EXPECT_TRUE (StripKeyCommands::apply (all(), "sendUp3")) << "handled with no send 3 in use";
    EXPECT_EQ (StripControls::sendKnob (*a, 2).getLevel(), level);
}

TEST_F (KeyCommands, unknownWordsBadSlotsAndNoTargetsAreNotHandled)
{
    // The lead's first slot is filled, so a word such as "bypass1x" misread as "bypass1" would
    // switch a real slot and show in the check after the loop.
    putInsert (*row[0], 0, 4);
    StripControls::sendBox (*row[0], 0).setSelectedId (10, juce::dontSendNotification);
    // Covers slot numbers outside the range, a missing number, one too large for an int, trailing
    // characters, wrong case and a bare prefix.
    for (const auto* word : { "bypass5", "bypass0", "bypass", "bypass99999999999", "bypass1x", "bypass01x", "sendMute5", "sendUp0",
                              "sendDown9", "Mute", "fader", "moveInserts", "" })
        EXPECT_FALSE (StripKeyCommands::apply (all(), word)) << word;
    EXPECT_FALSE (StripControls::bypassButton (*row[0], 0).getToggleState());
    EXPECT_FALSE (StripKeyCommands::apply ({}, "mute"));
    // A null lead is refused like an empty list.
    EXPECT_FALSE (StripKeyCommands::apply ({ nullptr }, "mute"));
    EXPECT_TRUE (announced().empty());

    struct Case
    {
        const char* word;
        const char* prefix;
        // Counted from 0, with -1 when the word does not match the prefix and a number.
        int slot;
    };
    // "bypass12" gives 12 - 1 = 11 although apply refuses "bypass5" above, so an index from
    // slotIndex does not promise that the slot exists. Three digits, a sign or another prefix give
    // -1.
    for (const auto& c : { Case { "bypass2", "bypass", 1 }, Case { "bypass12", "bypass", 11 }, Case { "bypass", "bypass", -1 },
                           Case { "bypass123", "bypass", -1 }, Case { "sendUp4", "sendMute", -1 }, Case { "bypass-1", "bypass", -1 } })
        EXPECT_EQ (StripKeyCommands::slotIndex (c.word, c.prefix), c.slot) << c.word;
}
