// The input and output lists: sections and ids by device size and strip type,
// corrections, greyed items (loops, cables, mono against pair, the room's own
// send), the extra-output compaction and the current choice's own item; the
// plain item list behind a box.

#include "RoutingFixture.h"
#include "mixer/RouteNames.h"
#include "tests/support/StripControls.h"
#include "ui/strip/RoutingListModel.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Checks what the input, output and send boxes offer: which ids appear in which order, what an
// impossible choice is corrected to, and which items are greyed. Tests change the device counts,
// names or other strips first and then rebuild the lists, because a box shows the state at its
// last rebuild. The helpers read a box's menu back as rows, so separators and headings can be
// compared along with the choices. The last test works on RoutingListModel alone, filling a box
// from it and reading it back.
struct Row
{
    int id;
    bool enabled;
    bool heading;
};

/** The box's rows in order; separators read as id 0. */
std::vector<Row> rowsOf (juce::ComboBox& box)
{
    std::vector<Row> rows;
    // Walks the menu itself because the box's own index calls pass over separators.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.isSeparator ? 0 : item.itemID, item.isEnabled, item.isSectionHeader });
    }
    return rows;
}

// Headings keep their ids here, so expected lists contain values such as 999997 between the real
// choices.
std::vector<int> idsOf (juce::ComboBox& box)
{
    std::vector<int> ids;
    for (const auto& r : rowsOf (box))
        ids.push_back (r.id);
    return ids;
}

bool hasId (juce::ComboBox& box, int id)
{
    return box.indexOfItemId (id) >= 0;
}

bool enabledId (juce::ComboBox& box, int id)
{
    // Gives false for a greyed item and also for an id the box does not hold.
    return box.isItemEnabled (id);
}

using RoutingLists = RoutingFixture;
} // namespace

TEST_F (RoutingLists, inputListsFollowTheDeviceSize)
{
    juce::Component mixer;
    // Input 17 is None and output 1 is Master 1.
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);

    deviceInputCount = 4;
    a.refreshRoutingChoices (17, -1, false);
    // In order: None, mono inputs 1-4, pairs 1-2, buses 1-4, the pads and media inputs, then the
    // room heading and the room's "Everyone". Each 0 is a separator, and the heading at index 18
    // is checked below as a disabled row.
    const std::vector<int> four { 17, 0, 1, 2, 3, 4, 0, 9, 10, 0, 13, 14, 15, 16, 0, 9001, 9002, 0, 999997, 0x58000010 };
    EXPECT_EQ (idsOf (StripControls::inputBox (a)), four);
    EXPECT_TRUE (rowsOf (StripControls::inputBox (a))[18].heading);
    EXPECT_FALSE (rowsOf (StripControls::inputBox (a))[18].enabled);

    deviceInputCount = 10;
    a.refreshRoutingChoices (17, -1, false);
    // The short ids run out at eight channels: mono inputs 9 and 10 continue as 1009 and 1010, and
    // pair 5 as 2005 after 9-12.
    const std::vector<int> ten { 17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 1009, 1010, 0, 9, 10, 11, 12, 2005, 0, 13, 14, 15, 16,
                                 0, 9001, 9002, 0, 999997, 0x58000010 };
    EXPECT_EQ (idsOf (StripControls::inputBox (a)), ten);

    // Bus 7 lists buses 5..7; an owned bus 300 gets its own section; an unknown input stays, marked.
    names.busOwners = { { 300, "Drums" } };
    a.refreshRoutingChoices (5007, -1, false);
    EXPECT_TRUE (hasId (StripControls::inputBox (a), 5005) && hasId (StripControls::inputBox (a), 5007) && hasId (StripControls::inputBox (a), 5300));
    EXPECT_FALSE (hasId (StripControls::inputBox (a), 5008));
    EXPECT_EQ (StripControls::inputBox (a).getSelectedId(), 5007);
    // 1500 means input 500, far beyond the ten channels. It is neither dropped nor corrected, so
    // the user can still see what the strip was set to.
    a.refreshRoutingChoices (1500, -1, false);
    EXPECT_EQ (StripControls::inputBox (a).getSelectedId(), 1500);
    EXPECT_EQ (StripControls::inputBox (a).getText(), "In 500 (n/a)");
}

TEST_F (RoutingLists, anAuxStripKeepsOnlyBusesAndAudioStripsListAuxAppsAndRoom)
{
    juce::Component mixer;
    deviceInputCount = 4;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);
    auto& aux = add (mixer, ChannelStrip::Aux, 2, 1, 1);
    // Only slot 1 has a member, so 0x58000001 is listed and 0x58000000 is not.
    names.roomMembers[1] = "Dewi";
    AppRegistry::refresh ({ { "b.app", "beta" }, { "a.app", "Alpha" } });

    aux.refreshRoutingChoices (3, -1, false);
    EXPECT_EQ (StripControls::inputBox (aux).getSelectedId(), 17) << "a device input is corrected to None";
    const std::vector<int> auxIds { 17, 0, 13, 14, 15, 16 };
    EXPECT_EQ (idsOf (StripControls::inputBox (aux)), auxIds) << "no device, Aux, pads, application or room section";

    aux.setChannelName ("Verb");
    a.refreshRoutingChoices (17, -1, false);
    const auto ids = idsOf (StripControls::inputBox (a));
    // An id that is missing gives the length of the list, which is greater than any real position.
    // The Aux item is therefore asserted to exist before its place is compared.
    auto at = [&ids] (int id)
    { return std::find (ids.begin(), ids.end(), id) - ids.begin(); };
    ASSERT_TRUE (hasId (StripControls::inputBox (a), 0x61000002));
    EXPECT_EQ (StripControls::inputBox (a).getItemText (StripControls::inputBox (a).indexOfItemId (0x61000002)), "Verb");
    // 999998 is the heading above the Aux items and 999999 the one above the applications.
    EXPECT_LT (at (999998), at (0x61000002));
    EXPECT_LT (at (999999), at (0x50000000 + appKeyHash ("a.app")));
    EXPECT_LT (at (0x50000000 + appKeyHash ("a.app")), at (0x50000000 + appKeyHash ("b.app"))) << "by name, ignoring case";
    EXPECT_TRUE (hasId (StripControls::inputBox (a), 0x58000001));
    EXPECT_FALSE (hasId (StripControls::inputBox (a), 0x58000000));

    // An Aux whose name is empty is still the current input: it keeps its item and stays selected.
    aux.setChannelName ({});
    a.refreshRoutingChoices (0x61000002, -1, false);
    EXPECT_EQ (StripControls::inputBox (a).getSelectedId(), 0x61000002);
    // -1 means "keep the current input", so the nameless Aux has to survive a rebuild that is not
    // told its id again.
    a.refreshRoutingChoices (-1, -1, false);
    EXPECT_EQ (StripControls::inputBox (a).getSelectedId(), 0x61000002) << "the next rebuild keeps it (not pair 1)";
}

TEST_F (RoutingLists, outputCorrectionsByStripType)
{
    juce::Component mixer;
    deviceOutputCount = 4;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);
    auto& master = add (mixer, ChannelStrip::Master, 1, 17, 10);
    auto& group = add (mixer, ChannelStrip::Group, 1, 17, 1);

    struct Case
    {
        ChannelStrip* strip;
        int asked, expected;
        const char* what;
    };
    // A refused output falls back by strip type: a Master goes to hardware pair 1 (id 10), the
    // others to Master 1 (id 1). For a Master, 26 and the single device channel 7 are valid and
    // stay. Audio strip A is refused 9302 because only Master 1 exists at this point.
    for (const auto& c : std::vector<Case> {
             { &master, 9302, 10, "a Master into Master 2" },
             { &master, 9400, 10, "a Master into the room" },
             { &master, 26, 26, "a Master with no output" },
             { &master, 7, 7, "a Master into a device channel" },
             { &group, 3, 1, "a Group into Group 2" },
             { &a, 9302, 1, "Master 2 does not exist" },
         })
    {
        c.strip->refreshRoutingChoices (-1, c.asked, false);
        EXPECT_EQ (StripControls::outputBox (*c.strip).getSelectedId(), c.expected) << c.what;
    }
    EXPECT_FALSE (hasId (StripControls::outputBox (group), 2)) << "a Group lists no Groups";
    EXPECT_FALSE (hasId (StripControls::outputBox (master), 1));

    // There is still no strip for Master 2, yet 9302 is listed as well: the Masters are offered up
    // to the highest one present.
    add (mixer, ChannelStrip::Master, 3, 17, 10);
    a.refreshRoutingChoices (-1, 9303, false);
    EXPECT_EQ (StripControls::outputBox (a).getSelectedId(), 9303);
    EXPECT_TRUE (hasId (StripControls::outputBox (a), 9302) && hasId (StripControls::outputBox (a), 9303));
}

TEST_F (RoutingLists, extraOutputsAreCompacted)
{
    juce::Component mixer;
    auto& master = add (mixer, ChannelStrip::Master, 1, 17, 10);
    master.channel().editIoExtras ([] (ChannelModel::IoExtras& x)
                                   { x.outputExtra = { 26, 10, 10, 7300, 9302, 0, 0 }; });
    // The extras were written straight into the model, so this rebuild is what cleans them. For a
    // Master nothing survives: 26 is no output, 10 is already its main output, and 9302 is another
    // Master.
    master.refreshRoutingChoices (-1, 10, false);
    EXPECT_EQ ((int) StripControls::outputBox (master).getProperties()["extraCount"], 0);
    EXPECT_EQ (master.channel().settings().outputExtra, (std::array<int, 7> {}));

    // With Master 2 present, 9302 becomes a valid extra for an Audio strip.
    add (mixer, ChannelStrip::Master, 2, 17, 10);
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);
    a.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                              { x.outputExtra = { 26, 10, 10, 7300, 9302, 0, 0 }; });
    a.refreshRoutingChoices (-1, 1, false);
    EXPECT_EQ ((int) StripControls::outputBox (a).getProperties()["extraCount"], 2);
    // 26 and 7300 are dropped, the repeated 10 is kept once, and the survivors move to the front
    // with zeros behind them.
    EXPECT_EQ (a.channel().settings().outputExtra, (std::array<int, 7> { 10, 9302, 0, 0, 0, 0, 0 }));
}

TEST_F (RoutingLists, clashingOutputsAreGreyedOut)
{
    juce::Component mixer;
    deviceInputCount = 4;
    deviceOutputCount = 4;
    // Device channels 3 and 4 on both sides belong to a virtual cable.
    for (const bool input : { true, false })
        for (const int channel : { 3, 4 })
            names.cables[{ input, channel }] = "Cable 1";
    // Outputs 6-9 are single device channels 1-4, and 10 and 11 are the pairs 1-2 and 3-4. A will
    // hold channel 1 both alone and through the extra pair.
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 6); // mono out 1
    auto& b = add (mixer, ChannelStrip::Audio, 2, 17, 1);
    a.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                              { x.outputExtra[0] = 10; }); // pair 1

    a.refreshRoutingChoices (-1, -1, false);
    EXPECT_FALSE (enabledId (StripControls::outputBox (a), 7)) << "channel 2 of pair 1 in use";
    EXPECT_TRUE (enabledId (StripControls::outputBox (a), 6) && enabledId (StripControls::outputBox (a), 10)) << "the outputs in use themselves";
    EXPECT_TRUE (enabledId (StripControls::outputBox (a), 11)) << "pair 2 is fine";
    // Channel 3 belongs to the cable, but no strip takes the cable in yet, so playing into it is
    // still allowed.
    EXPECT_TRUE (enabledId (StripControls::outputBox (a), 8));

    // A takes channel 3 (of the cable) in: nobody may play into the cable's outputs.
    a.refreshRoutingChoices (3, -1, false);
    // B's list has to be rebuilt after A's input changes, as greying is decided during a rebuild.
    b.refreshRoutingChoices (-1, -1, false);
    EXPECT_FALSE (enabledId (StripControls::outputBox (b), 8));
    // Pair 2 is channels 3 and 4, so it touches the cable although B asks for neither channel
    // alone.
    EXPECT_FALSE (enabledId (StripControls::outputBox (b), 11));
    EXPECT_TRUE (enabledId (StripControls::outputBox (b), 7));
    // A null pointer passes no new send ids; the call only rebuilds the send lists.
    StripInternals::of (b).sends.refreshSendChoices (nullptr, false);
    EXPECT_FALSE (enabledId (StripControls::sendBox (b, 0), 11)) << "a send into the cable's pair";

    // B plays into channel 4 of the cable: the cable's inputs are greyed, except A's own.
    b.refreshRoutingChoices (-1, 9, false);
    // B's new output must be in place before either input list is rebuilt, since the greying of
    // inputs depends on it.
    a.refreshRoutingChoices (-1, -1, false);
    b.refreshRoutingChoices (-1, -1, false);
    EXPECT_TRUE (enabledId (StripControls::inputBox (a), 3)) << "A's current input";
    EXPECT_FALSE (enabledId (StripControls::inputBox (a), 4));
    // Greyed for B too, although B itself is the strip that plays into the cable.
    EXPECT_FALSE (enabledId (StripControls::inputBox (b), 3));
    EXPECT_TRUE (enabledId (StripControls::inputBox (b), 1));

    // The room's own audio never goes back into the room.
    a.refreshRoutingChoices (0x58000010, -1, false);
    EXPECT_FALSE (enabledId (StripControls::outputBox (a), 9400));
    // The input goes back to None first, so that the room send can be chosen. The room's audio
    // then returns as an extra input, which would grey 9400 if it were not already the current
    // output.
    a.refreshRoutingChoices (17, 9400, false);
    a.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                              { x.extraInputIds[0] = 0x58000003; });
    a.refreshRoutingChoices (-1, -1, false);
    EXPECT_TRUE (enabledId (StripControls::outputBox (a), 9400)) << "the current output is never greyed";
}

TEST_F (RoutingLists, itemsThatWouldLoopAreGreyedOut)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 5005, 1); // input bus 5
    auto& group = add (mixer, ChannelStrip::Group, 1, 17, 7005); // Group 1 into bus 5
    (void) group;
    // A was routed before the Group existed, so its lists need a rebuild that sees the Group's
    // path into bus 5.
    a.refreshRoutingChoices (-1, -1, false);
    EXPECT_FALSE (enabledId (StripControls::outputBox (a), 2)) << "Group 1 leads back into bus 5";
    EXPECT_FALSE (enabledId (StripControls::outputBox (a), 7005));
    EXPECT_TRUE (enabledId (StripControls::outputBox (a), 7001));
    StripInternals::of (a).sends.refreshSendChoices (nullptr, false);
    // 6005 sends to bus 5, which A listens to. Send id 2 is bus 1 and not Group 1, so it stays
    // enabled.
    EXPECT_FALSE (enabledId (StripControls::sendBox (a, 0), 6005));
    EXPECT_TRUE (enabledId (StripControls::sendBox (a, 0), 2));
    // The graph is shared only while the lists are being rebuilt; a pointer left behind would keep
    // answering from old routing.
    EXPECT_EQ (StripInternals::of (a).routingGraph.routingGraphCache, nullptr) << "the rebuild's graph is removed";
}

TEST_F (RoutingLists, quickListsHoldOnlyTheCurrentChoices)
{
    auto& a = make();
    // The last argument asks for the quick form: each box gets one item, here None as input and
    // Master 1 as output.
    a.refreshRoutingChoices (-1, -1, true);
    EXPECT_EQ (idsOf (StripControls::inputBox (a)), (std::vector<int> { 17 }));
    EXPECT_EQ (idsOf (StripControls::outputBox (a)), (std::vector<int> { 1 }));
    EXPECT_EQ (StripControls::outputBox (a).getSelectedId(), 1);
}

TEST_F (RoutingLists, theInputBadgeCountsExtraInputsAndApplications)
{
    auto& a = make();
    // The two extras sit in the third application slot and the fifth input slot, so the count has
    // to look past empty slots rather than stop at the first.
    a.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                              { x.extraAppHashes[2] = 0x123; });
    a.channel().editIoExtras ([&] (ChannelModel::IoExtras& x)
                              { x.extraInputIds[4] = 3; });
    StripInternals::of (a).routingLists.refreshExtraApps();
    EXPECT_EQ ((int) StripControls::inputBox (a).getProperties()["extraCount"], 2);

    // Replaces the port lister, so the test sees one port, "Keys" with identifier "hw:1", whatever
    // the machine has connected.
    StripRoutingLists::midiInputLister = []
    { return std::vector<StripRoutingLists::MidiPort> { { "Keys", "hw:1" } }; };
    // "hw:9" is not among the listed ports, so the box shows a placeholder text while the strip
    // keeps its setting.
    a.setMidiInput ("hw:9", a.midiChannel());
    a.refreshMidiPortMenu();
    EXPECT_EQ (StripControls::midiPortBox (a).getText(), "(missing device)");
    // "*" is no port identifier but a choice of its own, with item id 2.
    a.setMidiInput ("*", a.midiChannel());
    a.refreshMidiPortMenu();
    EXPECT_EQ (StripControls::midiPortBox (a).getSelectedId(), 2);
    a.setMidiInput ("hw:1", a.midiChannel());
    a.refreshMidiPortMenu();
    EXPECT_EQ (StripControls::midiPortBox (a).getText(), "Keys");
}

TEST_F (RoutingLists, aListsSeparatorsSitOnlyBetweenItemsAndItReadsBackFromItsBox)
{
    // The calls include a separator at the start, two in a row and one at the end. Only the one
    // between A and the heading may remain.
    RoutingListModel list;
    list.separator();
    list.add ("A", 1);
    list.separator();
    list.separator();
    list.heading ("- H -", 9);
    // True means the list holds the id, so repeating 2 also returns true, though the first text
    // stays and no second row appears. An empty text adds nothing and returns false.
    EXPECT_TRUE (list.add ("B", 2));
    EXPECT_TRUE (list.add ("B again", 2));
    EXPECT_FALSE (list.add ({}, 3));
    list.disable (2);
    list.separator();

    juce::ComboBox box;
    list.fill (box);
    // Ten calls leave four rows: A, one separator, the heading and a single B.
    EXPECT_EQ (idsOf (box), (std::vector<int> { 1, 0, 9, 2 }));

    const auto read = RoutingListModel::read (box);
    // Asserted rather than expected, because the checks below index into these four items.
    ASSERT_EQ (read.items.size(), 4u);
    EXPECT_TRUE (read.items[1].separator);
    EXPECT_TRUE (read.items[2].heading);
    EXPECT_FALSE (read.items[2].enabled);
    EXPECT_EQ (read.items[3].text, "B");
    // The disabled state set through the model has to survive the trip through the box and back.
    EXPECT_FALSE (read.items[3].enabled);
    EXPECT_TRUE (read.items[0].enabled);
}
