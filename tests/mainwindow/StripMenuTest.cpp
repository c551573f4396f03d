// The strip menu in the main window: stacks, folders and VCAs made, folded,
// removed and undone by choosing the items in the menu's own window with the
// keys, as a user does; an instrument's Aux strips folded by its fold mark;
// the strips' key commands reaching the selection and every Master; their
// titles in the language chosen.

#include "ChannelsFixture.h"
#include "tests/support/StripControls.h"

#include "effects/core/InsertEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/controls/ControlEvents.h"
#include "ui/strip/StripInternals.h"

#include <set>

namespace
{
// Drives the strip menus through their real popup windows and checks the mixer state that results.
// A choice starts with stepsTo, which turns an item's text into a number of Down presses; choose
// then opens the menu, finds its window on the desktop, sends the keys and pumps messages until
// that window is gone. The tests look strips up by name, since the chosen commands create and
// delete them. SetUp must give a window of the process the focus before a menu opens, and TearDown
// closes leftover menus before the base fixture goes.
struct StripMenuWindow : ChannelsFixture
{
    void SetUp() override
    {
        ChannelsFixture::SetUp();
        // A focused window of the process keeps an open menu from closing itself.
        focus.setBounds (0, 0, 4, 4);
        // Order matters: a component takes the keyboard focus only if it wants it and is already
        // showing, so the grab comes last.
        focus.setWantsKeyboardFocus (true);
        focus.addToDesktop (0);
        focus.setVisible (true);
        focus.grabKeyboardFocus();
    }

    void TearDown() override
    {
        // A failed ASSERT leaves a test early, possibly with a menu still open; the short message
        // run lets its window go while the main window still exists.
        juce::PopupMenu::dismissAllActiveMenus();
        runMessages (10);
        ChannelsFixture::TearDown();
    }

    /** The number of Down presses that highlight the top-level item with this text; 0 when
        the menu lacks it or it cannot be chosen. */
    static int stepsTo (const juce::PopupMenu& menu, const juce::String& text)
    {
        // The count follows the popup's own highlighting, which skips what cannot be chosen. With
        // a header, A, a separator, a disabled B and then C, the text "C" gives 2: A is the first
        // stop, C the second.
        int steps = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // An entry that only opens a submenu has item ID 0, yet Down stops on it, so it must
            // count as a step unless the submenu is empty.
            const bool choosable = item.isEnabled && ! item.isSeparator && ! item.isSectionHeader
                                   && (item.itemID != 0 || (item.subMenu != nullptr && item.subMenu->getNumItems() > 0));
            if (! choosable)
                continue;
            ++steps;
            // A submenu with the same text adds a step but is no match, because Return there would
            // choose no command; the search goes on to later items.
            if (item.text == text && item.subMenu == nullptr)
                return steps;
        }
        return 0;
    }

    /** Opens the strip's menu, highlights the item with Down and chooses it with Return. */
    bool choose (ChannelStrip& strip, const juce::String& text)
    {
        // The steps are counted on a menu built just for this, not on the one shown below, so both
        // must list the same items in the same order. A missing or disabled item ends here, before
        // any window opens.
        const auto steps = stepsTo (StripInternals::of (strip).stripMenu.buildStripMenu(), text);
        if (steps == 0)
            return false;
        auto& desktop = juce::Desktop::getInstance();
        // This snapshot must be taken before the menu opens: the menu's window is recognised only
        // by its absence from the set.
        std::set<juce::Component*> before;
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            before.insert (desktop.getComponent (i));
        StripInternals::of (strip).stripMenu.showStripMenu ({});
        juce::Component* window = nullptr;
        testkit::pumpUntil ([&]
                            {
                                // Takes the first visible desktop component that the snapshot
                                // lacks. The stored pointers are compared but not dereferenced, so
                                // one that has since been deleted does no harm.
                                for (int i = 0; i < desktop.getNumComponents() && window == nullptr; ++i)
                                    if (auto* c = desktop.getComponent (i); before.count (c) == 0 && c->isVisible())
                                        window = c;
                                return window != nullptr; });
        // The result of the wait above is ignored; a null window is what tells that no menu
        // appeared in time.
        if (window == nullptr)
            return false;
        for (int i = 0; i < steps; ++i)
            window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        // The choice runs once the menu's window has gone, and may post steps of its own.
        juce::Component::SafePointer<juce::Component> menuWindow (window);
        // Return can delete the window, so from here on only the SafePointer, which turns null on
        // deletion, may be used.
        window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The posted calls are pumped only after the window has gone. If it outlives the wait,
        // choose returns false and the caller's ASSERT stops the test.
        return testkit::pumpUntil ([&menuWindow]
                                   { return menuWindow == nullptr; },
                                   5000)
               && testkit::pumpPostedCalls();
    }

    // Stays on the desktop until the fixture is destroyed, when the Component destructor takes it
    // off; the rename test removes it earlier.
    juce::Component focus;
};
} // namespace

TEST_F (StripMenuWindow, aStackIsMadeFoldedRemovedAndBroughtBackFromTheStripMenu)
{
    auto* a = find ("Audio 1");
    auto* b = find ("Audio 2");
    selectOnly ({ a, b });
    ASSERT_TRUE (choose (*a, "Sum Selected Channels (Stack)"));
    auto* head = find ("Sum 1");
    ASSERT_NE (head, nullptr);
    EXPECT_TRUE (head->channel().links().stackHead);
    for (auto* m : { a, b })
    {
        // A member's first output is derived from the stack's number, which the head carries in
        // its own stackOf: with number 1, both members must send to 7001.
        EXPECT_EQ (m->outputIds()[0], 7000 + head->channel().links().stackOf);
        EXPECT_TRUE (main->mixer.isInStack (m, head));
    }
    EXPECT_TRUE (heard ("Stack Sum 1 made with 2 channels"));

    ASSERT_TRUE (choose (*head, "Collapse Stack"));
    EXPECT_TRUE (head->channel().links().stackCollapsed);
    EXPECT_FALSE (a->isVisible());
    ASSERT_TRUE (choose (*head, "Expand Stack"));
    EXPECT_TRUE (a->isVisible() && b->isVisible());

    ASSERT_TRUE (choose (*head, "Remove Stack"));
    EXPECT_EQ (find ("Sum 1"), nullptr);
    EXPECT_TRUE (heard ("Stack Sum 1 removed"));
    for (auto* m : { a, b })
    {
        // Removal must undo both halves of membership: the output returns to the first Master and
        // stackOf to 0, which means no stack.
        EXPECT_EQ (m->outputIds()[0], RoutingIds::masterOneOutput);
        EXPECT_EQ (m->channel().links().stackOf, 0);
    }

    main->document->undo();
    runMessages (20);
    // The old head was deleted with the stack, so it has to be found again by name. Audio 1 is
    // looked up afresh as well, so the check does not rely on its strip surviving the undo.
    head = find ("Sum 1");
    ASSERT_NE (head, nullptr) << "the removed stack comes back";
    EXPECT_TRUE (head->channel().links().stackHead);
    EXPECT_EQ (find ("Audio 1")->outputIds()[0], 7000 + head->channel().links().stackOf);
}

TEST_F (StripMenuWindow, foldersAndVcasAreMadeNestedLeftAndRemovedFromTheStripMenu)
{
    auto* c = find ("Audio 3");
    auto* d = find ("Audio 4");
    selectOnly ({ c, d });
    ASSERT_TRUE (choose (*d, "Put in Folder"));
    auto* folder = find ("Folder 1");
    ASSERT_NE (folder, nullptr);
    EXPECT_TRUE (folder->channel().links().vcaHead && folder->channel().links().vcaFolder);
    // Nesting is held in two numbers: a head's vcaNum identifies it, and a strip's vcaOf holds the
    // vcaNum of its direct parent, or 0 for none.
    EXPECT_EQ (c->channel().links().vcaOf, folder->channel().links().vcaNum);
    EXPECT_EQ (d->channel().links().vcaOf, folder->channel().links().vcaNum);

    // A VCA made from a strip of the folder nests there; the strip menu selects it alone first.
    ASSERT_TRUE (choose (*c, "Put Under a VCA"));
    auto* vca = find ("VCA 1");
    ASSERT_NE (vca, nullptr);
    EXPECT_FALSE (vca->channel().links().vcaFolder);
    // The chain is now Audio 3 in VCA 1 in Folder 1, while Audio 4 still sits directly in the
    // folder. The new VCA took over the parent that Audio 3 had.
    EXPECT_EQ (vca->channel().links().vcaOf, folder->channel().links().vcaNum);
    EXPECT_EQ (c->channel().links().vcaOf, vca->channel().links().vcaNum);
    EXPECT_EQ (d->channel().links().vcaOf, folder->channel().links().vcaNum);

    // Leaving the folder from inside the VCA keeps the folder: the VCA is left.
    ASSERT_TRUE (choose (*c, "Remove from Folder"));
    // Leaving moves the strip up one level: its vcaOf changes from the VCA's number to the
    // folder's, not to 0.
    EXPECT_EQ (c->channel().links().vcaOf, folder->channel().links().vcaNum);
    EXPECT_TRUE (heard ("Removed from the VCA"));

    ASSERT_TRUE (choose (*vca, "Remove VCA"));
    EXPECT_EQ (find ("VCA 1"), nullptr);
    EXPECT_TRUE (heard ("VCA 1 removed"));

    ASSERT_TRUE (choose (*folder, "Collapse Folder"));
    EXPECT_FALSE (c->isVisible() || d->isVisible());
    EXPECT_TRUE (heard ("Folder 1, collapsed"));
    ASSERT_TRUE (choose (*folder, "Expand Folder"));
    EXPECT_TRUE (c->isVisible() && d->isVisible());

    ASSERT_TRUE (choose (*d, "Remove from Folder"));
    // Audio 4 was directly in the folder, which has no parent of its own, so this time leaving
    // gives 0.
    EXPECT_EQ (d->channel().links().vcaOf, 0);
    EXPECT_TRUE (heard ("Removed from the folder"));
    // Audio 3 is deliberately still inside, so the removal has a member to release and the undo
    // below has a membership to restore.
    ASSERT_TRUE (choose (*folder, "Remove Folder"));
    EXPECT_EQ (find ("Folder 1"), nullptr);
    EXPECT_EQ (c->channel().links().vcaOf, 0);

    main->document->undo();
    runMessages (20);
    folder = find ("Folder 1");
    ASSERT_NE (folder, nullptr) << "the removed folder comes back";
    EXPECT_EQ (find ("Audio 3")->channel().links().vcaOf, folder->channel().links().vcaNum);
}

TEST_F (StripMenuWindow, theFoldMarkOfAnInstrumentFoldsItsAuxStrips)
{
    auto& inst = *find ("Inst 1");
    std::unique_ptr<InsertEffect> synth;
    createInsertEffect (synth, 5);
    inst.channel().setInsertEffect (0, std::move (synth));
    // The query is shared by the whole process. It is swapped for a fixed answer of two pairs
    // while the Aux strips are made, and put back before the next ASSERT, whose early return would
    // otherwise leave the stub in place for later tests.
    const auto askTheEffect = MixerController::extraOutputPairsQuery();
    MixerController::extraOutputPairsQuery() = [] (const InsertEffect&)
    { return 2; };
    auto* first = main->mixer.createAuxForVstiOutputs (&inst, 3, true);
    auto* second = main->mixer.createAuxForVstiOutputs (&inst, 5, true);
    MixerController::extraOutputPairsQuery() = askTheEffect;
    ASSERT_TRUE (first != nullptr && second != nullptr);
    main->setSize (1200, 700);
    // The layout comes before the group fields are read and before the mark's position is worked
    // out from the latency row.
    main->layoutStrips (true);
    ASSERT_EQ (inst.place.outsGroupRole, 1);
    ASSERT_EQ (inst.place.extraOutAuxCount, 2);

    // The mark sits at the right of the latency row, as on a stack head.
    const auto mark = juce::Point<int> (StripInternals::of (inst).bands.latencyArea.getRight() - 6, StripInternals::of (inst).bands.latencyArea.getCentreY());
    // A full click, down and up on the same spot, sent straight to the strip. The first one folds
    // the Aux strips, the second unfolds them.
    auto press = [&]
    {
        inst.mouseDown (controltest::mouseAt (inst, mark.toFloat(), controltest::left));
        inst.mouseUp (controltest::mouseAt (inst, mark.toFloat(), controltest::left));
    };
    press();
    EXPECT_TRUE (inst.channel().links().vstiCollapsed);
    EXPECT_FALSE (first->isVisible() || second->isVisible());
    press();
    EXPECT_FALSE (inst.channel().links().vstiCollapsed);
    EXPECT_TRUE (first->isVisible() && second->isVisible());
}

TEST_F (StripMenuWindow, keyCommandsReachTheSelectionAndEveryMaster)
{
    auto* second = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Master));
    ASSERT_NE (second, nullptr);
    std::vector<ChannelStrip*> masters;
    for (auto* s : main->mixer.strips)
        if (s->channel().identity().type == ChannelStrip::Master)
            masters.push_back (s);
    // The fixture already has one Master, so the one added above must make exactly two.
    ASSERT_EQ (masters.size(), 2u);
    // The two faders start at different values so that a step relative to each can be told from
    // one value written to both: -3 and -10 must become -2 and -9.
    StripControls::fader (*masters[0]).setValue (-3.0, juce::sendNotificationSync);
    StripControls::fader (*masters[1]).setValue (-10.0, juce::sendNotificationSync);
    selectOnly ({ find ("Audio 1") });

    EXPECT_TRUE (main->commands.perform ("master.faderUp"));
    EXPECT_EQ (StripControls::fader (*masters[0]).getValue(), -2.0);
    EXPECT_EQ (StripControls::fader (*masters[1]).getValue(), -9.0);
    EXPECT_EQ (StripControls::fader (*find ("Audio 1")).getValue(), 0.0) << "the selection is not a Master";
    EXPECT_TRUE (main->commands.perform ("master.faderZero"));
    for (auto* m : masters)
        EXPECT_EQ (StripControls::fader (*m).getValue(), 0.0);
    EXPECT_TRUE (main->commands.perform ("master.mute"));
    EXPECT_TRUE (StripControls::muteButton (*masters[0]).getToggleState() && StripControls::muteButton (*masters[1]).getToggleState());

    // The default key M mutes the selected channel; a slot the lead does not use is not handled.
    EXPECT_TRUE (main->keyPressed (juce::KeyPress::createFromDescription ("M"), nullptr));
    EXPECT_TRUE (StripControls::muteButton (*find ("Audio 1")).getToggleState());
    EXPECT_FALSE (StripControls::muteButton (*find ("Audio 2")).getToggleState());
    EXPECT_FALSE (main->commands.perform ("channel.bypass1"));
    EXPECT_TRUE (main->commands.perform ("channel.panRight"));
    EXPECT_EQ (StripControls::panKnob (*find ("Audio 1")).pan, 5.0f);
}

// Each switch's key command flips that switch of the selected channel alone, and again back: the
// other switches and a channel not selected keep theirs.
TEST_F (StripMenuWindow, eachSwitchKeyCommandFlipsItsOwnSwitchOfTheSelectedChannels)
{
    struct Row
    {
        const char* command;
        // A plain function pointer is enough, since the lambdas below capture nothing. Each reads
        // the channel's stored state rather than a button; phase lives in the settings, the others
        // among the switches.
        bool (*on) (const Channel&);
    };
    const Row rows[] = {
        { "channel.mute", [] (const Channel& c)
          { return c.model().switches().mute; } },
        { "channel.solo", [] (const Channel& c)
          { return c.model().switches().solo; } },
        { "channel.safe", [] (const Channel& c)
          { return c.model().switches().safe; } },
        { "channel.arm", [] (const Channel& c)
          { return c.model().switches().arm; } },
        { "channel.phase", [] (const Channel& c)
          { return c.settings().phase; } },
    };
    auto& chosen = find ("Audio 1")->channel();
    auto& other = find ("Audio 2")->channel();
    selectOnly ({ find ("Audio 1") });
    for (const auto& row : rows)
    {
        // The first pass switches on, the second off again, so each row starts with all five
        // switches off.
        for (const bool expected : { true, false })
        {
            ASSERT_TRUE (main->commands.perform (row.command)) << row.command;
            for (const auto& each : rows)
            {
                // True is expected only for the row's own switch, matched by address, and only in
                // the first pass. After the first "channel.solo", solo must be on while mute,
                // flipped back by its own row, must be off.
                EXPECT_EQ (each.on (chosen), &each == &row && expected) << row.command << ", " << each.command << " of the selected channel";
                EXPECT_FALSE (each.on (other)) << row.command << ", " << each.command << " of a channel not selected";
            }
        }
    }
}

TEST_F (StripMenuWindow, aLanguageChangeRetitlesTheStrips)
{
    auto& s = *find ("Audio 1");
    EXPECT_EQ (StripInternals::of (s).identity.groupProxy->getTitle(), "Audio 1 group");
    main->setupControl.changeLanguage (1);
    EXPECT_EQ (StripInternals::of (s).identity.groupProxy->getTitle(), "Audio 1 grup");
    // Going back checks the other direction too, and leaves the language at 0 for whatever runs
    // next.
    main->setupControl.changeLanguage (0);
    EXPECT_EQ (StripInternals::of (s).identity.groupProxy->getTitle(), "Audio 1 group");
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}

TEST_F (StripMenuWindow, renameFromTheMenuLeavesTheNameEditorOpenWithTheFocus)
{
    auto& s = *find ("Audio 2");
    // The window is the focused one, as in the program.
    focus.removeFromDesktop();
    main->setSize (1200, 700);
    main->addToDesktop (0);
    main->setVisible (true);
    main->toFront (true);
    runMessages (50);
    ASSERT_TRUE (choose (s, "Rename"));
    ASSERT_TRUE (testkit::pumpUntil ([&s]
                                     { return StripInternals::of (s).editors.nameEditor != nullptr; }));
    // The window's focus settles; the editor keeps it (losing it would close the editor).
    EXPECT_TRUE (testkit::pumpUntil ([&s]
                                     { return StripInternals::of (s).editors.nameEditor == nullptr || StripInternals::of (s).editors.nameEditor->hasKeyboardFocus (false); },
                                     5000));
    ASSERT_NE (StripInternals::of (s).editors.nameEditor, nullptr);
    EXPECT_TRUE (StripInternals::of (s).editors.nameEditor->hasKeyboardFocus (false));
    // Setting the text notifies no listener, so the rename rests on the Return that follows. The
    // result is then read from the channel, as the editor may be gone by that time.
    StripInternals::of (s).editors.nameEditor->setText ("Bass", juce::dontSendNotification);
    StripInternals::of (s).editors.nameEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    runMessages (10);
    EXPECT_EQ (s.channel().identity().name, "Bass");
    main->removeFromDesktop();
}
