// The strip selection and the channel commands.

#include "FakeStripHost.h"
#include "MenuDump.h"
#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "tests/mixer/ChannelModelTestAccess.h"
#include "ui/strip/PresetPartsChooser.h"
#include "ui/strip/StripInternals.h"

using Selection = StripFixture;

// Drives the mixer's selection from three sides (strips, the mixer's selection object and channel
// commands) and checks that they agree on members, order, anchor, announcements and change count.
// Most tests make strips through the fixture, act on them, then read back selected(), anchor(),
// sink.entries or a strip's controls. Order matters in two ways: selected() lists strips as they
// were picked, and a command given from outside the selection first makes its own strip the whole
// selection. The last test needs no mixer and checks how a bit mask maps to the chooser's toggles.
TEST_F (Selection, aSoleSelectionIsAnnouncedWithItsPosition)
{
    auto& kick = make();
    kick.setChannelName ("Kick");
    kick.place.stripNumber = 3;
    kick.place.stripCount = 12;
    auto& snare = make();
    snare.place.stripCount = 12;
    FakeStripHost host;
    // A reference, so the check further down reads the count as it stands by then.
    const int& changes = host.selectionChanges;
    kick.setSelected (true);
    ASSERT_EQ (sink.entries.size(), 1u);
    EXPECT_EQ (sink.entries[0].text, "Kick, channel 3 of 12, selected");
    EXPECT_EQ (sink.entries[0].priority, 50);
    snare.setSelected (true);
    // Still one entry: with two strips selected, neither is a sole selection, so the second pick
    // adds no announcement.
    EXPECT_EQ (sink.entries.size(), 1u);
    EXPECT_EQ (selected(), (std::vector<ChannelStrip*> { &kick, &snare }));
    kick.setSelected (true);
    snare.setSelected (false);
    snare.setSelected (false);
    // Kick on, snare on and snare off make three. The repeated kick on and the second snare off
    // alter nothing, so they are not counted.
    EXPECT_EQ (changes, 3);
    StripSelection::clearSelection (mixerModel);
    EXPECT_TRUE (selected().empty());
    EXPECT_FALSE (kick.selected);

    uiLanguage.store (1);
    kick.setSelected (true);
    EXPECT_EQ (sink.entries.back().text, "Kick, channel 3 dari 12, dipilih") << "the whole announcement in the chosen language";
}

TEST_F (Selection, theLookFollowsTheMixersSelectionHoweverItChanges)
{
    auto& a = make();
    auto& b = make();
    auto& alone = *strips.emplace_back (std::make_unique<ChannelStrip> (ChannelStrip::Audio, 9)); // in no mixer
    FakeStripHost host;
    auto& selection = mixerModel.selection();
    selection.add (b.channelHolder);
    selection.add (a.channelHolder);
    EXPECT_TRUE (a.selected && b.selected);
    EXPECT_EQ (host.selectionChanges, 2);
    EXPECT_EQ (StripSelection::selectionOf (a), (std::vector<ChannelStrip*> { &b, &a })) << "in the order picked";
    // Removal goes by channel, while adding takes the channel's holder; in both cases the strip's
    // own selected flag must follow without a call on the strip.
    selection.remove (b.channel());
    EXPECT_FALSE (b.selected);
    selection.clear();
    EXPECT_FALSE (a.selected);
    // Two adds, one remove and the clear that drops the remaining strip make four.
    EXPECT_EQ (host.selectionChanges, 4);

    alone.setSelected (true);
    EXPECT_TRUE (alone.selected) << "a strip made alone is a selection of its own";
    EXPECT_TRUE (selection.empty());
    EXPECT_EQ (StripSelection::selectionOf (alone), std::vector<ChannelStrip*> { &alone });
}

TEST_F (Selection, resetChannelActsOnTheSelectionOnlyFromInsideIt)
{
    std::array<ChannelStrip*, 4> s {};
    for (auto& p : s)
    {
        p = &make();
        // Away from the 0.0 that a reset gives, so a strip the command touched can be told from
        // one it left alone.
        ChannelModelTestAccess::setFader (p->channel().model(), -10.0);
    }
    for (int i = 0; i < 3; ++i)
        s[(size_t) i]->setSelected (true);

    // s[3] is outside the selection of s[0] to s[2], so only s[3] is reset, and it replaces them
    // as both the selection and the anchor.
    EXPECT_TRUE (StripSelection::performChannelCommand (*s[3], 9906));
    EXPECT_EQ (StripControls::fader (*s[3]).getValue(), 0.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (StripControls::fader (*s[(size_t) i]).getValue(), -10.0);
    EXPECT_EQ (selected(), (std::vector<ChannelStrip*> { s[3] }));
    EXPECT_EQ (anchor(), s[3]);

    // Undoes the first reset on s[3]; otherwise its 0.0 would hide a second command that wrongly
    // reached it.
    ChannelModelTestAccess::setFader (s[3]->channel().model(), -10.0);
    StripSelection::clearSelection (mixerModel);
    for (int i = 0; i < 3; ++i)
        s[(size_t) i]->setSelected (true);
    // Given from s[1], inside the selection, the same command resets all three members and leaves
    // the selection as it was.
    EXPECT_TRUE (StripSelection::performChannelCommand (*s[1], 9906));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (StripControls::fader (*s[(size_t) i]).getValue(), 0.0);
    EXPECT_EQ (StripControls::fader (*s[3]).getValue(), -10.0);
    EXPECT_EQ (selected().size(), 3u);
    EXPECT_EQ (StripControls::inputBox (*s[0]).getSelectedId(), 1); // an Audio channel resets to input 1

    // The ids just below and just above the menu's 9901 to 9906 are refused with false.
    EXPECT_FALSE (StripSelection::performChannelCommand (*s[0], 9900));
    EXPECT_FALSE (StripSelection::performChannelCommand (*s[0], 9907));
}

// Reset Channel puts every setting back to a new channel's, its input and output as the type
// takes them (a Master to the output the setting names), empties the insert slots, the engine's
// too, and leaves no preset named.
TEST_F (Selection, resetChannelPutsEverySettingBackEmptiesTheSlotsAndNamesNoPreset)
{
    // Differs from the output 1 of the other two cases, so the Master row passes only if the reset
    // reads this setting.
    defaultMasterOut = 12;
    const struct
    {
        ChannelStrip::ChannelType type;
        int input, output;
    } cases[] = {
        { ChannelStrip::Audio, 1, 1 },
        { ChannelStrip::Aux, 17, 1 },
        { ChannelStrip::Master, 17, 12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.type);
        // A strip of the same type that is never altered; it supplies the preset name a reset
        // should leave.
        auto& fresh = make (c.type, 1);
        auto& s = make (c.type, 2);
        auto& model = s.channel().model();
        ChannelModelTestAccess::setFader (model, -10.0);
        ChannelModelTestAccess::setPan (model, 30.0);
        ChannelModelTestAccess::setPhase (model, true);
        ChannelModelTestAccess::setFilter (model, 0, 120.0);
        ChannelModelTestAccess::setSend (model, 1, { 6, -10.0, true, true });
        ChannelModelTestAccess::setSend (model, 5, { 7, -3.0, false, false });
        ChannelModelTestAccess::setInsertSlot (model, 0, 4, true);
        s.channel().setInsertEffect (0, Channel::effectCreator (4));
        model.setPresetName ("Vocals");
        // Makes sure there is an effect to remove; without it the null checks after the reset
        // would prove nothing.
        ASSERT_NE (s.channel().effects()[0], nullptr);

        EXPECT_TRUE (StripSelection::performChannelCommand (s, 9906));
        // Default settings with only the two type-dependent ids filled in. Comparing the whole
        // written text catches a leftover fader, pan, phase, filter or send without a check for
        // each.
        ChannelSettings expected;
        expected.inputId = c.input;
        expected.outputId = c.output;
        EXPECT_EQ (ChannelSettings::compactText (ChannelSettings::write (s.channel().captureSettings())),
                   ChannelSettings::compactText (ChannelSettings::write (expected)));
        EXPECT_EQ (s.channel().effects()[0], nullptr);
        EXPECT_EQ (s.channel().engine().inserts[0].load(), nullptr);
        EXPECT_EQ (model.extras().presetName, fresh.channel().model().extras().presetName);
        EXPECT_NE (model.extras().presetName, "Vocals");
    }
}

TEST_F (Selection, pasteChannelNeedsAClipboard)
{
    auto& a = make();
    auto& b = make();
    // With nothing copied yet, the Paste row is listed but off.
    EXPECT_TRUE (dumpMenu ([]
                           { juce::PopupMenu m; StripSelection::addChannelMenuItems (m); return m; }())
                     .contains ("9905|Paste Channel|off|"));
    ChannelModelTestAccess::setFader (a.channel().model(), -6.0);
    ChannelModelTestAccess::setFader (b.channel().model(), -20.0);
    // True means the command was recognised, not that anything changed: the fader stays at -20.
    EXPECT_TRUE (StripSelection::performChannelCommand (b, 9905)); // nothing to paste
    EXPECT_EQ (StripControls::fader (b).getValue(), -20.0);
    StripSelection::copyToClipboard (a, 63);
    juce::PopupMenu menu;
    StripSelection::addChannelMenuItems (menu);
    EXPECT_EQ (dumpMenu (menu).joinIntoString ("\n"), (juce::StringArray { "9901|Add Channel|on|", "9902|Delete Channel|on|", "9903|Duplicate Channel|on|",
                                                                           "9904|Copy Channel|on|", "9905|Paste Channel|on|", "-", "9906|Reset Channel|on|" })
                                                          .joinIntoString ("\n"));
    EXPECT_TRUE (StripSelection::performChannelCommand (b, 9905));
    EXPECT_EQ (StripControls::fader (b).getValue(), -6.0);

    int added = 0;
    StripInternals::of (b).hooks.onAddChannel = [&]
    { ++added; };
    EXPECT_TRUE (StripSelection::performChannelCommand (b, 9901));
    EXPECT_TRUE (StripSelection::performChannelCommand (b, 9902)); // no hook: nothing, still taken
    EXPECT_EQ (added, 1);
}

TEST_F (Selection, aDeletedStripLeavesTheSelectionAndTheAnchor)
{
    auto& a = make();
    auto& b = make();
    // No hook is set, so nothing is added; the call serves to make b the sole selection and the
    // anchor. Selecting a afterwards extends the selection to b, a and leaves the anchor on b.
    StripSelection::performChannelCommand (b, 9901);
    a.setSelected (true);
    ASSERT_EQ (anchor(), &b);
    ASSERT_EQ (selected(), (std::vector<ChannelStrip*> { &b, &a }));
    // As the strip area does: the channel leaves the mixer, then its strip goes.
    mixerModel.remove (b.channel());
    // b was made last, so this destroys its strip; the reference b must not be used from here on.
    strips.pop_back();
    // The anchor becomes null rather than passing to a, although a stays selected.
    EXPECT_EQ (mixerModel.selection().anchor(), nullptr);
    EXPECT_EQ (mixerModel.selection().channels(), std::vector<Channel*> { &a.channel() });
    EXPECT_TRUE (a.selected);
}

TEST (PresetPartsChooser, ticksFromTheMaskAndGivesOneBitPerTickedPart)
{
    // 63 is binary 111111, one bit for each of the six toggles.
    PresetParts::Chooser all (true, 63);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (all.isTicked (i));
    PresetParts::Chooser some (true, 0b000101);
    EXPECT_EQ (some.resultMask(), 0b000101u);
    // The mask starts with bits 0 and 2. Ticking part 1 and unticking part 0 leaves bits 1 and 2,
    // which is 000110. No notification is sent, so the result has to come from the toggles'
    // present state.
    some.partToggles[1]->setToggleState (true, juce::dontSendNotification);
    some.partToggles[0]->setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (some.resultMask(), 0b000110u);
}
