// The output, input, application and send menus as their choices act on the
// strips: the output toggling rules by strip type, choices carried to the
// selection, Output Router submenu results, the input sequences and the
// mono/stereo switch, application entries, send targets and the send slot
// menu; and pickers and rebuilds that outlive their strip.

#include "FakeStripHost.h"
#include "MenuDump.h"
#include "RoutingFixture.h"
#include "tests/support/StripControls.h"

#include "mixer/IoNames.h"
#include "mixer/RouteNames.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/FaderMidi.h"
#include "ui/strip/OutputPickerHolder.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Drives the strips' routing menus without real clicks: a test shows a menu, takes the picker it
// left behind and passes row ids to the picker's callbacks. Each choice changes the strip's
// channel settings, and the checks read the result back through the id lists, the combo boxes or
// the engine mirror. Plain ids stand for devices, buses and groups, while applications and router
// submenu results use offset ranges. The display can stay closed to input, but the message loop
// has to be pumped wherever a dialog or an open menu answers asynchronously.
struct RoutingMenus : RoutingFixture
{
    // The device counts decide which hardware rows exist. Eight outputs give the pairs 1 to 4, and
    // ten inputs reach past the eighth, where the ids change range: mono input 9 is 1009 and the
    // pair 9-10 is 2005.
    void SetUp() override
    {
        RoutingFixture::SetUp();
        deviceInputCount = 10;
        deviceOutputCount = 8;
    }
    void TearDown() override
    {
        // Open menus are dismissed and the message loop is pumped before the base fixture is torn
        // down, so that callbacks still pending from a menu run while the fixture's state exists.
        juce::PopupMenu::dismissAllActiveMenus();
        testkit::pumpFor (20);
        RoutingFixture::TearDown();
    }

    // The list has the main output first and the extras after it in the order they were added,
    // which is why the tests can use back() to see whether the last toggle was accepted. An output
    // of None (26) is not counted.
    static std::vector<int> outs (const ChannelStrip& s) { return StripInternals::of (s).routingMenus.routedOutputIds(); }

    // The strip keeps only a weak reference to its latest picker, so the returned shared pointer
    // is what holds the picker for the test. Opening another menu replaces lastPicker, so take
    // each picker before showing the next one.
    static std::shared_ptr<OutputPickerHolder> picker (ChannelStrip& s)
    {
        auto p = StripInternals::of (s).routingMenus.lastPicker.lock();
        EXPECT_NE (p, nullptr);
        return p;
    }
};
} // namespace

// The ids used here: 26 is None, 6 to 9 are mono outputs 1 to 4, 10 to 13 are pairs 1 to 4, 2 to 5
// are groups, 7000 + n is bus n and 9450 + n is router sink n.
TEST_F (RoutingMenus, outputsToggleByTheRulesOfEachStripType)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);
    auto& master = add (mixer, ChannelStrip::Master, 1, 17, 10);
    a.refreshRoutingChoices (-1, -1, false);

    StripInternals::of (a).routingMenus.toggleOutput (1);
    EXPECT_EQ (StripControls::outputBox (a).getSelectedId(), 26) << "the only output clicked again";
    StripInternals::of (master).routingMenus.toggleOutput (10);
    EXPECT_EQ (outs (master), (std::vector<int> { 10 })) << "a Master keeps its last output";

    // The strip is on None at this point, so the first id becomes the main output and the other
    // seven become extras, which fills all eight places.
    for (int id : { 1, 6, 11, 7001, 7002, 2, 9400, 9451 })
        StripInternals::of (a).routingMenus.toggleOutput (id);
    ASSERT_EQ (outs (a).size(), 8u);
    StripInternals::of (a).routingMenus.toggleOutput (9452);
    EXPECT_EQ (outs (a).size(), 8u) << "a ninth is ignored";
    // Taking 9400 out leaves seven outputs. With a place free, the two refusals that follow can
    // only come from overlapping device channels and not from the limit of eight.
    StripInternals::of (a).routingMenus.toggleOutput (9400);
    StripInternals::of (a).routingMenus.toggleOutput (10);
    EXPECT_EQ (outs (a).back(), 9451) << "pair 1 against mono output 1: refused";
    StripInternals::of (a).routingMenus.toggleOutput (8);
    EXPECT_EQ (outs (a).back(), 9451) << "mono output 3 against pair 2: refused";
    // Pair 3 covers outputs 5 and 6, which neither mono output 1 (id 6) nor pair 2 (id 11, outputs
    // 3-4) touches, so it takes the free place.
    StripInternals::of (a).routingMenus.toggleOutput (12);
    EXPECT_EQ (outs (a).back(), 12) << "pair 3 is free";

    // The list was 1, 6, 11 and so on. Without 1, id 6 moves up to the main output and the
    // remaining extras close the gap, leaving 11 in the first extra slot.
    StripInternals::of (a).routingMenus.toggleOutput (1);
    EXPECT_EQ (StripControls::outputBox (a).getSelectedId(), 6) << "removing the main output promotes the first extra";
    EXPECT_EQ (a.channel().settings().outputExtra[0], 11);

    // 7257 is bus 257, the first one past 256. Choosing it clears the main output and every extra,
    // and the next choice replaces it instead of joining it.
    StripInternals::of (a).routingMenus.toggleOutput (7257);
    EXPECT_EQ (outs (a), (std::vector<int> { 7257 })) << "a bus above 256 stands alone";
    StripInternals::of (a).routingMenus.toggleOutput (6);
    EXPECT_EQ (outs (a), (std::vector<int> { 6 })) << "and any other output drops it";

    auto& group = add (mixer, ChannelStrip::Group, 1, 17, 1);
    group.refreshRoutingChoices (-1, -1, false);
    StripInternals::of (group).routingMenus.toggleOutput (7003);
    EXPECT_EQ (outs (group), (std::vector<int> { 7003 })) << "a Group replaces with a bus";
}

TEST_F (RoutingMenus, aChoiceInThePickerTogglesEveryLinkedStripOnItsOwn)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);
    auto& b = add (mixer, ChannelStrip::Audio, 2, 17, 1);
    auto& m = add (mixer, ChannelStrip::Master, 1, 17, 10);
    for (auto* s : { &a, &b, &m })
        s->refreshRoutingChoices (-1, -1, false);
    // Only A gets bus 1 before the strips are linked, so that one choice has to remove it from A
    // and add it to B. This tells a toggle per strip from copying A's state to the others.
    StripInternals::of (a).routingMenus.toggleOutput (7001);
    a.setSelected (true);
    b.setSelected (true);
    m.setSelected (true);

    std::vector<int> groupsMade;
    StripInternals::of (a).hooks.onCreateGroup = [&groupsMade] (int g)
    { groupsMade.push_back (g); };
    // The picker belongs to A, but its choices reach the whole selection. Its ticks follow A's own
    // outputs, which is why 7001 must be gone from selectedIds after the choice although B now has
    // it.
    StripInternals::of (a).routingMenus.showOutputMenu();
    auto p = picker (a);
    p->onChoose (7001);
    EXPECT_EQ (outs (a), (std::vector<int> { 1 }));
    EXPECT_EQ (outs (b), (std::vector<int> { 1, 7001 })) << "B had no bus 1: it gets it";
    EXPECT_EQ (outs (m), (std::vector<int> { 10 })) << "a Master takes no bus";
    EXPECT_TRUE (std::find (p->selectedIds.begin(), p->selectedIds.end(), 7001) == p->selectedIds.end());

    // Id 4 is Group 3, since the groups start at id 2. The first choice ticks it and the second
    // removes it again.
    p->onChoose (4);
    p->onChoose (4);
    EXPECT_EQ (groupsMade, (std::vector<int> { 3 })) << "ticking Group 3 asks for it; unticking does not";

    // "Use on this channel" sets both strips the same way; a device chosen for a sink routes to it.
    FakeStripHost host;
    names.sinkDevices[2] = "Speakers";
    int reopens = 0;
    auto reopen = [&reopens]
    { ++reopens; };
    // A submenu result is 3000000 + 1000 x sink + action, so 3001005 is action 5 on sink 1, whose
    // output id is 9451. Unlike a row choice, it does not flip each strip on its own.
    p->onSubmenuResult (3001005, reopen);
    auto uses = [] (ChannelStrip& s, int id)
    { auto o = StripInternals::of (s).routingMenus.routedOutputIds(); return std::find (o.begin(), o.end(), id) != o.end(); };
    EXPECT_TRUE (uses (a, 9451) && uses (b, 9451));
    EXPECT_FALSE (uses (m, 9451));
    p->onSubmenuResult (3001005, reopen);
    EXPECT_FALSE (uses (a, 9451) || uses (b, 9451));
    // Here 3002100 is action 100 on sink 2: the device choice goes to the host and also puts the
    // strips on 9452. Action 1 on the same sink, below, undoes that routing.
    p->onSubmenuResult (3002100, reopen);
    EXPECT_TRUE (uses (a, 9452) && uses (b, 9452));
    p->onSubmenuResult (3002001, reopen);
    EXPECT_FALSE (uses (a, 9452) || uses (b, 9452)) << "the sink turned off takes the strips off it";
    // Each of the four results calls reopen exactly once, whether it was handled by the strip or
    // by the host.
    EXPECT_EQ (reopens, 4);
    EXPECT_EQ (host.sinkActions, (std::vector<std::pair<int, int>> { { 2, 100 }, { 2, 1 } })) << "Use on this channel stays with the strip";
}

TEST_F (RoutingMenus, theMasterPickerHasNoGroupsAndRouterSinksCarryTheirMenu)
{
    juce::Component mixer;
    // Four outputs instead of the fixture's eight keep the expected text short: pairs 10 and 11,
    // then mono outputs 6 to 9. It is set before the strip is added and its choices are built.
    deviceOutputCount = 4;
    auto& m = add (mixer, ChannelStrip::Master, 1, 17, 10);
    m.refreshRoutingChoices (-1, -1, false);
    FakeStripHost host;
    StripInternals::of (m).routingMenus.showOutputMenu();
    // Rows of the picker dump with an empty text because they are custom components that draw
    // their own title. The two leading spaces mark an entry inside a submenu.
    const auto lines = dumpMenu (picker (m)->buildMenu());
    EXPECT_EQ (lines.joinIntoString (","), "26||on|,10||on|,11||on|,-,6||on|,7||on|,8||on|,9||on|,"
                                           "> Output Router 1,  3001005|Use on this channel|on|,"
                                           "> Output Router 2,  3002005|Use on this channel|on|,"
                                           "> Output Router 3,  3003005|Use on this channel|on|,"
                                           "> Output Router 4,  3004005|Use on this channel|on|");
}

TEST_F (RoutingMenus, inputChoicesFollowTheMainAndExtraRules)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 1, 1);
    a.refreshRoutingChoices (-1, -1, false);
    StripInternals::of (a).routingMenus.showInputMenu();
    auto p = picker (a);

    // Input 1 is already the main input, so 3 is added as an extra. Choosing 1 again then removes
    // the main input and 3 takes its place.
    p->onChoose (3);
    EXPECT_EQ (StripInternals::of (a).routingMenus.inputIds(), (std::vector<int> { 1, 3 }));
    p->onChoose (1);
    EXPECT_EQ (StripInternals::of (a).routingMenus.inputIds(), (std::vector<int> { 3 })) << "the extra input becomes the main one";

    // The pads appear in the input list as 9001 but are stored among the application slots, as
    // padsCode, and not among the extra device inputs.
    p->onChoose (9001);
    EXPECT_EQ (StripInternals::of (a).routingMenus.inputIds(), (std::vector<int> { 3, 9001 }));
    EXPECT_EQ (a.channel().settings().extraAppHashes[0], RouteIds::padsCode);
    p->onChoose (9001);
    EXPECT_EQ (StripInternals::of (a).routingMenus.inputIds(), (std::vector<int> { 3 }));

    // Input 3 is the main input, and choosing it would untick it, so the loop takes pair 1 (id 9)
    // in its place. Pair 1 joins mono inputs 1 and 2 here: inputs may overlap where outputs may
    // not.
    for (int id = 1; id <= 8; ++id)
        p->onChoose (id == 3 ? 9 : id);
    for (int id : { 10, 11, 12, 2005, 13, 14, 15, 16 })
        p->onChoose (id);
    // The main input and the sixteen choices above make 17 candidates, but the list stops at 16:
    // one main input and fifteen extras. A further choice leaves the list exactly as it was.
    const auto full = StripInternals::of (a).routingMenus.inputIds();
    ASSERT_EQ (full.size(), 16u);
    p->onChoose (1009);
    EXPECT_EQ (StripInternals::of (a).routingMenus.inputIds(), full) << "a sixteenth extra input";

    // The mono flag is set first so that None has something to reset. It has to go from the
    // settings and from the engine's atomic copy alike, or a later application input would start
    // out in mono.
    a.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                              { x.appMono = true; });
    p->onChoose (17);
    EXPECT_EQ (StripInternals::of (a).routingMenus.inputIds(), (std::vector<int> { 17 })) << "None clears everything";
    EXPECT_FALSE (a.channel().settings().appMono);
    EXPECT_FALSE (a.channel().engine().appMono.load());

    // Application A as main input with the pads in the first application slot: unticking A
    // makes the pads bus the main input; unticking a main application falls back to an extra device input.
    const int appA = 0x50000000 + 0x123, appB = 0x50000000 + 0x456;
    // An application's input id is 0x50000000 plus its code. With the input on None, the chosen
    // application becomes the main input directly instead of taking an extra slot.
    p->onChoose (appA);
    EXPECT_EQ (StripControls::inputBox (a).getSelectedId(), appA);
    p->onChoose (9001);
    p->onChoose (appA);
    EXPECT_EQ (StripInternals::of (a).routingMenus.inputIds(), (std::vector<int> { 9001 }));
    p->onChoose (17);
    p->onChoose (appB);
    // The extra input is written straight into the model, so the strip has an application as main
    // input and a device input as its only extra when the application is unticked.
    a.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                              { x.extraInputIds[0] = 4; });
    p->onChoose (appB);
    EXPECT_EQ (StripInternals::of (a).routingMenus.inputIds(), (std::vector<int> { 4 }));
}

// A mono input switches to the pair that contains it, and a pair switches to its first channel. So
// 10 (inputs 3-4) gives 3, and 1010 (input 10) gives 2005, which goes back to 1009 and not to
// 1010. Ids that have no mono/pair counterpart stay unchanged.
TEST_F (RoutingMenus, theStereoSwitchStepsBetweenMonoAndPair)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 3, 1);
    struct Case
    {
        int from, to;
    };
    for (const auto& c : std::vector<Case> { { 3, 10 }, { 10, 3 }, { 2005, 1009 }, { 1010, 2005 }, { 5007, 5007 }, { 17, 17 } })
    {
        a.refreshRoutingChoices (c.from, -1, false);
        StripInternals::of (a).routingMenus.toggleInputStereo();
        EXPECT_EQ (StripControls::inputBox (a).getSelectedId(), c.to) << c.from;
    }
    // An application has no separate pair id to step to, so for it the switch flips the appMono
    // flag instead.
    a.refreshRoutingChoices (0x50000123, -1, false);
    StripInternals::of (a).routingMenus.toggleInputStereo();
    EXPECT_TRUE (a.channel().settings().appMono);
    EXPECT_TRUE (a.channel().engine().appMono.load()) << "the engine mirror follows at once";
}

TEST_F (RoutingMenus, applicationEntriesOfTheAppMenu)
{
    juce::Component mixer;
    AppRegistry::refresh ({ { "a", "Alpha" }, { "b", "Beta" } });
    const int codeA = appKeyHash ("a"), codeB = appKeyHash ("b");
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);
    a.refreshRoutingChoices (-1, -1, false);
    StripInternals::of (a).routingMenus.showAppCaptureMenu();
    auto p = picker (a);

    // The application menu works with bare codes, while the input box shows the same application
    // with the 0x50000000 offset. As the main input was None, Alpha becomes the main input and not
    // an extra capture.
    p->onChoose (codeA);
    EXPECT_EQ (StripControls::inputBox (a).getSelectedId(), 0x50000000 + codeA);
    // The main application stays listed but disabled, so it can't be added a second time as an
    // extra. appCaptureIds holds the extras only and is therefore still empty.
    const auto items = StripInternals::of (a).routingMenus.appCaptureMenuItems();
    const auto mainEntry = std::find_if (items.begin(), items.end(), [codeA] (const auto& e)
                                         { return e.id == codeA; });
    ASSERT_NE (mainEntry, items.end());
    EXPECT_EQ (mainEntry->text, "Alpha  (main)");
    EXPECT_FALSE (mainEntry->enabled);
    EXPECT_TRUE (StripInternals::of (a).routingMenus.appCaptureIds().empty());

    p->onChoose (codeB);
    p->onChoose (RouteIds::mediaCode);
    EXPECT_EQ (StripInternals::of (a).routingMenus.appCaptureIds(), (std::vector<int> { codeB, RouteIds::mediaCode }));
    // The id -2 clears the extra applications in one go: Beta is dropped, while the media code
    // remains.
    p->onChoose (-2);
    EXPECT_EQ (StripInternals::of (a).routingMenus.appCaptureIds(), (std::vector<int> { RouteIds::mediaCode })) << "the media entry stays";

    auto& aux = add (mixer, ChannelStrip::Aux, 1, 17, 1);
    // An Aux strip is offered neither the pads nor the media entry, so both codes must be absent
    // from its list.
    for (const auto& e : StripInternals::of (aux).routingMenus.appCaptureMenuItems())
        EXPECT_TRUE (e.id != RouteIds::padsCode && e.id != RouteIds::mediaCode);
}

TEST_F (RoutingMenus, sendTargetsAndTheSendSlotMenu)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);
    StripInternals::of (a).sends.refreshSendChoices (nullptr, false);
    StripInternals::of (a).routingMenus.showSendMenu (0);
    auto p = picker (a);
    // Send ids are a numbering of their own: 1 is no target, 2 is bus 1, 3 is bus 2, and the
    // device pairs start at 10. A send has one target, so choosing the ticked one returns the box
    // to 1.
    p->onChoose (3);
    EXPECT_EQ (StripControls::sendBox (a, 0).getSelectedId(), 3);
    p->onChoose (3);
    EXPECT_EQ (StripControls::sendBox (a, 0).getSelectedId(), 1) << "the ticked bus again";

    auto& m = add (mixer, ChannelStrip::Master, 1, 17, 10);
    StripInternals::of (m).sends.refreshSendChoices (nullptr, false);
    StripInternals::of (m).routingMenus.showSendMenu (1);
    const auto lines = dumpMenu (picker (m)->buildMenu());
    EXPECT_EQ (lines[0], "1||on|");
    EXPECT_EQ (lines[1], "> Hardware");
    // The two leading lines are the empty choice and the Hardware heading, and the eight outputs
    // of the fixture add four pairs.
    EXPECT_EQ (lines.size(), 2 + 4) << "Hardware only: pairs 1 to 4";

    // Only the last slot gets a target: 11 is pair 2, which the menu names "Out 3-4". Slots 0 to 2
    // stay empty, which the last check of this test relies on.
    StripInternals::of (a).sends.refreshSendChoices (std::array<int, 4> { 1, 1, 1, 11 }.data(), false);
    // The mapping key counts slots from zero, so sendmute3 belongs to the slot titled "Send 4".
    // The Clear entry shows the controller number found under this key.
    FaderMidi::ccMap()["0:1/sendmute3"] = 7;
    const auto menu = dumpMenu (StripInternals::of (a).routingMenus.sendSlotMenu (3));
    EXPECT_EQ (menu[0], "# Send 4");
    EXPECT_TRUE (menu.contains ("20|MIDI / Key Learn|on|"));
    EXPECT_TRUE (menu.contains ("21|Clear MIDI Mapping (CC 7)|on|"));
    EXPECT_TRUE (menu.contains ("2|Rename \"Out 3-4\"|on|"));
    EXPECT_TRUE (menu.contains ("3|Reset name|off|"));
    // Result 1 flips the mute of the slot, so the same result sent twice mutes and then restores
    // it.
    StripInternals::of (a).routingMenus.handleSendSlotResult (3, 1);
    EXPECT_EQ (announced().back(), "Send 4 muted");
    StripInternals::of (a).routingMenus.handleSendSlotResult (3, 1);
    EXPECT_EQ (announced().back(), "Send 4 on");
    StripInternals::of (a).routingMenus.handleSendSlotResult (3, 21);
    EXPECT_EQ (FaderMidi::ccMap().count ("0:1/sendmute3"), 0u);
    EXPECT_FALSE (StripInternals::of (a).routingMenus.showSendSlotMenu (0)) << "an empty slot shows nothing";
}

TEST_F (RoutingMenus, aSendPickerMarksTheBusesNoChannelListensTo)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);
    auto& aux = add (mixer, ChannelStrip::Aux, 1, 17, 1);
    StripInternals::of (a).sends.refreshSendChoices (nullptr, false);
    // Builds the menu items afresh on every call and returns a copy of the row, so each check sees
    // the current listeners and not the marks from before the Aux changed its input. Separators
    // are skipped because their id does not identify a row.
    const auto row = [&a] (int id)
    {
        for (const auto& e : StripInternals::of (a).routingMenus.sendMenuItems (0))
            if (e.id == id && ! e.separator)
                return e;
        ADD_FAILURE() << "no row " << id;
        return OutputPickerEntry {};
    };
    const int bus1 = 2, bus2 = 3, pair1 = 10;

    EXPECT_EQ (row (bus1).mark, " (nothing listens)");
    EXPECT_TRUE (row (bus1).tooltip.contains ("Bus 1") && row (bus1).tooltip.contains ("Aux")) << row (bus1).tooltip;
    EXPECT_TRUE (row (pair1).mark.isEmpty() && row (pair1).tooltip.isEmpty()) << "a device output is always heard";

    // The Aux strip now takes bus 1 as its input, which clears the mark and tooltip of that bus
    // alone.
    aux.setMainInput (RouteIds::inBusId (1));
    EXPECT_TRUE (row (bus1).mark.isEmpty() && row (bus1).tooltip.isEmpty());
    EXPECT_EQ (row (bus2).mark, " (nothing listens)");

    // The open picker's rows say it, with the bus's own name.
    StripInternals::of (a).routingMenus.showSendMenu (0);
    auto p = picker (a);
    const auto& entries = p->entries;
    // rowTitle takes a position in entries, not an id, so the row is looked up first and its index
    // computed from the iterator.
    const auto at = std::find_if (entries.begin(), entries.end(), [bus2] (const auto& e)
                                  { return e.id == bus2 && ! e.separator; });
    ASSERT_NE (at, entries.end());
    EXPECT_EQ (p->rowTitle ((int) (at - entries.begin())), "Bus 2 (nothing listens)");
}

TEST_F (RoutingMenus, theRenameDialogRenamesAndRunsDoneEitherWay)
{
    auto& a = make();
    IoNames::set (IoNames::InPair, 2, "Keys");
    int done = 0;
    StripInternals::of (a).routingMenus.showIoRenameDialog (IoNames::InPair, 2, [&done]
                                                            { ++done; });
    auto* dialog = dynamic_cast<juce::AlertWindow*> (StripInternals::of (a).routingMenus.lastDialog.getComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Keys");
    dialog->getTextEditor ("name")->setText ({});
    // Ending the modal state with 1 stands for OK and with 0 for Cancel. The dialog's callback
    // arrives through the message loop, so the name may be checked only after pumping until done
    // has run.
    dialog->exitModalState (1);
    ASSERT_TRUE (testkit::pumpUntil ([&done]
                                     { return done == 1; }));
    EXPECT_TRUE (IoNames::get (IoNames::InPair, 2).isEmpty()) << "an empty name returns the default";
    EXPECT_EQ (inputDisplayName (10), "In 3-4");

    StripInternals::of (a).routingMenus.showIoRenameDialog (IoNames::Bus, 3, [&done]
                                                            { ++done; });
    // The second call opens a new dialog, so the pointer has to be fetched again; the first dialog
    // has already been closed.
    dialog = dynamic_cast<juce::AlertWindow*> (StripInternals::of (a).routingMenus.lastDialog.getComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->getTextEditorContents ("name").isEmpty()) << "the default name is not prefilled";
    dialog->getTextEditor ("name")->setText ("FX");
    dialog->exitModalState (0);
    ASSERT_TRUE (testkit::pumpUntil ([&done]
                                     { return done == 2; }))
        << "Cancel still runs done";
    EXPECT_TRUE (IoNames::get (IoNames::Bus, 3).isEmpty());

    // Bus 3 has no name of its own after the cancelled dialog, so the menu shows the default name
    // and Reset name is disabled.
    EXPECT_EQ (dumpMenu (StripRoutingMenus::ioRenameMenu (IoNames::Bus, 3)),
               juce::StringArray ({ "1|Rename \"Bus 3\"|on|", "2|Reset name|off|" }));
    EXPECT_FALSE (StripInternals::of (a).routingMenus.showBoxRenameMenu (false)) << "None has no name to change";
}

TEST_F (RoutingMenus, aRightClickOnARenamableRowAsksForItsRename)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 1, 1);
    a.refreshRoutingChoices (-1, -1, false);
    StripInternals::of (a).routingMenus.showInputMenu();
    auto p = picker (a);
    std::vector<int> renamed;
    // Replacing the callback records the requested ids and keeps rename dialogs from opening.
    p->onRename = [&renamed] (int id, std::function<void()>)
    { renamed.push_back (id); };
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! p->liveRows.empty(); }));
    // Live rows also include group headers, which the cast leaves out. Every entry row gets a
    // right-click, including those that must not answer it.
    for (auto& row : p->liveRows)
        if (auto* item = dynamic_cast<OutputPickerHolder::Item*> (row.getComponent()))
        {
            const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
            const auto now = juce::Time::getCurrentTime();
            const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 3.0f, 3.0f }, right, 1.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, item, item, now, { 3.0f, 3.0f }, now, 1, false);
            item->mouseDown (e);
            item->mouseUp (e);
        }
    // Pumping lets requests that are posted rather than made directly arrive before the list is
    // searched, which matters for the negative checks too.
    testkit::pumpFor (30);
    auto has = [&renamed] (int id)
    { return std::find (renamed.begin(), renamed.end(), id) != renamed.end(); };
    EXPECT_TRUE (has (1) && has (9) && has (1009) && has (13)) << "device inputs, pairs and buses";
    EXPECT_FALSE (has (17) || has (9001) || has (0x58000010)) << "None, the pads and the room are not renamable";
}

TEST_F (RoutingMenus, pickersAndRebuildsThatOutliveTheirStripDoNothingToIt)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);
    a.refreshRoutingChoices (-1, -1, false);
    StripInternals::of (a).routingMenus.showOutputMenu();
    // Each picker is held by the test from here on, so all three stay alive after the strip and
    // its menus are gone.
    auto outputs = picker (a);
    StripInternals::of (a).routingMenus.showInputMenu();
    auto inputs = picker (a);
    StripInternals::of (a).routingMenus.showSendMenu (0);
    auto sends = picker (a);
    ASSERT_TRUE (outputs != nullptr && inputs != nullptr && sends != nullptr);
    int done = 0;
    auto rebuild = StripInternals::of (a).routingMenus.rebuildThen ([&done]
                                                                    { ++done; });
    EXPECT_TRUE (outputs->canRename (7001)) << "a bus is renamable while its strip lives";

    juce::PopupMenu::dismissAllActiveMenus();
    // This destroys the strip, and the reference a dangles from here on. Everything below goes
    // only through the pickers and the rebuild function.
    std::erase_if (strips, [&a] (const auto& s)
                   { return s.get() == &a; });

    // Each callback has to notice that its strip is gone. The three rename ids cover an output
    // bus, an input bus and a send bus, and each picker is asked about all of them.
    for (auto& p : { outputs, inputs, sends })
    {
        EXPECT_FALSE (p->canRename (7001) || p->canRename (RouteIds::inBusId (1)) || p->canRename (RouteIds::sendBusId (1)));
        p->onChoose (7002);
        p->onRefresh();
    }
    EXPECT_EQ (outputs->buildSubmenu (9451), nullptr);
    int reopens = 0;
    outputs->onSubmenuResult (3001005, [&reopens]
                              { ++reopens; });
    EXPECT_EQ (reopens, 1) << "the submenu reopens, acting on no strip";
    rebuild();
    EXPECT_EQ (done, 1) << "what follows a rebuild still runs without its strip";
}
