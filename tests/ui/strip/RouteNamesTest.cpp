// Route display names, the I/O name store and its defaults, application codes
// and channel codes.

#include "mixer/RouteNames.h"
#include "RoutingFixture.h"
#include "mixer/ChannelType.h"
#include "mixer/IoNames.h"

namespace
{
using RouteNames = RoutingFixture;

// Checks how routing ids become display text, and how stored names, hardware defaults, application
// codes and channel codes behave. Tests fill program-wide state (the IoNames store, the hardware
// name arrays, the application registry) or the fixture's own names, then compare what the lookup
// functions return. The fixture empties its routing state before and after each test, so a test
// sets up what it needs itself. NameCase drives the table of plain lookups, while ChangeCounter
// listens to the store for as long as it lives, so a test can tell how many notifications a group
// of edits caused.
struct NameCase
{
    const char* what;
    // Held as a callable so that the lookup runs in the checking loop, not while the table is
    // being built.
    std::function<juce::String()> name;
    const char* expected;
};

/** Counts the I/O name changes while it lives. */
struct ChangeCounter : IoNames::Listener
{
    // Registers this object's own address, so a counter has to stay where it was created until its
    // destructor takes it off the list.
    ChangeCounter() { IoNames::addListener (this); }
    ~ChangeCounter() override { IoNames::removeListener (this); }
    void ioNamesChanged() override { ++changes; }
    int changes = 0;
};
} // namespace

TEST_F (RouteNames, everyKindOfIdIsNamedByItsRule)
{
    // With no names set, each id falls back to its numbered text. Most ids are a base plus a
    // number: 1009 is input 9, and 2005 is pair 5, whose channels are 2 * 5 - 1 = 9 and 10. Room
    // slots count from 0, so slot 2 reads "person 3". Buses above 256 read as sums, so 257 is "Sum
    // 1". The same number can differ by direction: 0 is "None" as an input and "Master" as an
    // output.
    const std::vector<NameCase> cases {
        { "room slot 2", []
          { return inputDisplayName (0x58000002); },
          "Orvix Link: person 3" },
        { "room everyone", []
          { return inputDisplayName (0x58000010); },
          "Orvix Link: Everyone" },
        { "input 0", []
          { return inputDisplayName (0); },
          "None" },
        { "silence", []
          { return inputDisplayName (-2); },
          "None" },
        { "mono input 1009", []
          { return inputDisplayName (1009); },
          "In 9" },
        { "input pair 2005", []
          { return inputDisplayName (2005); },
          "In 9-10" },
        { "input bus 5007", []
          { return inputDisplayName (5007); },
          "Bus 7" },
        { "aux 3", []
          { return inputDisplayName (0x61000003); },
          "Aux 3" },
        { "pads", []
          { return inputDisplayName (9001); },
          "Sample Pads" },
        { "unknown application", []
          { return inputDisplayName (0x50000123); },
          "Application (unknown)" },
        { "sink 9455", []
          { return outputDisplayName (9455); },
          "Output Router 5" },
        { "output 0", []
          { return outputDisplayName (0); },
          "Master" },
        { "master 3", []
          { return outputDisplayName (9303); },
          "Master 3" },
        { "none", []
          { return outputDisplayName (26); },
          "- None -" },
        { "group 5", []
          { return outputDisplayName (14); },
          "Group 5" },
        { "room send", []
          { return outputDisplayName (9400); },
          "Orvix Link" },
        { "output pair 2", []
          { return outputDisplayName (11); },
          "Out 3-4" },
        { "output mono 3005", []
          { return outputDisplayName (3005); },
          "Out 5" },
        { "bus 256", []
          { return busDisplayName (256); },
          "Bus 256" },
        { "bus 257", []
          { return busDisplayName (257); },
          "Sum 1" },
        { "send pair 2", []
          { return deviceOutputName (2); },
          "HW Out 3-4" },
    };
    // The lookups are lambdas and print nothing useful on failure, so the row's label goes into
    // the message.
    for (const auto& c : cases)
        EXPECT_EQ (c.name(), juce::String (c.expected)) << c.what;
}

TEST_F (RouteNames, programNamesAndUserNamesComeFirst)
{
    // Room members are indexed by slot from 0, so entry 2 answers for 0x58000002; slot 1 has no
    // entry and keeps "person 2".
    names.roomMembers[2] = "Dewi";
    // Sinks, Masters and Auxes are indexed from 1: entry 2 here belongs to id 9452, and Master
    // entry 1 to output 0.
    names.sinkDevices[2] = "Speakers";
    names.masterNames[1] = "Main Mix";
    names.auxNames[4] = "Reverb 4";
    // Bus 300 is listed twice on purpose: the first owner wins, so "Late" must not show.
    names.busOwners = { { 300, "Drums" }, { 300, "Late" } };
    hardwareOutputNames = { "Main 1", "Main 2", "Main 3", "Main 4" };
    // Group 2 is output id 3, because the first Groups start at id 2.
    IoNames::set (IoNames::Group, 2, "Vocals");

    EXPECT_EQ (inputDisplayName (0x58000002), "Orvix Link: Dewi");
    EXPECT_EQ (inputDisplayName (0x58000001), "Orvix Link: person 2");
    EXPECT_EQ (outputDisplayName (9452), "Output Router 2: Speakers");
    EXPECT_EQ (outputDisplayName (9451), "Output Router 1");
    EXPECT_EQ (outputDisplayName (0), "Main Mix");
    EXPECT_EQ (outputDisplayName (9302), "Master 2");
    EXPECT_EQ (inputDisplayName (0x61000004), "Reverb 4");
    EXPECT_EQ (busDisplayName (300), "Drums");
    EXPECT_EQ (outputDisplayName (3), "Vocals");
    EXPECT_EQ (deviceOutputName (2), "Main 3-4");
    EXPECT_EQ (outputDisplayName (11), "Main 3-4");
    // The hardware names are still in the array; switching this off only makes the lookup ignore
    // them.
    IoNames::namesFollowHardware() = false;
    EXPECT_EQ (deviceOutputName (2), "HW Out 3-4");
}

// A send chooser lists a target under its name where it offers it; a target it does not offer,
// or one with no name, it lists under a plain name with " (n/a)", and so does the remote.
TEST_F (RouteNames, aSendTargetReadsAsItsChannelsSendChooserShowsIt)
{
    // Bus 301 has an owner, but with an empty name. That counts as no name, so its row expects
    // "Bus 301 (n/a)".
    names.busOwners = { { 300, "Drums" }, { 301, "" } };
    IoNames::set (IoNames::Bus, 2, "Vocal Bus");
    // Low send ids are the bus number plus 1, so 3 is bus 2 and 4 is bus 3; 6300 is bus 300, 10 is
    // hardware pair 1 and 8003 is pair 3, channels 5-6. The strip type decides what is offered:
    // bus 300 is plain for Audio, Instrument and Aux but "(n/a)" for Group and Master, and Master
    // offers no bus 2 either.
    const struct
    {
        int type, id;
        const char* shown;
    } cases[] = {
        { ChannelTypes::Audio, 3, "Vocal Bus" },
        { ChannelTypes::Audio, 4, "Bus 3" },
        { ChannelTypes::Audio, 6300, "Drums" },
        { ChannelTypes::Audio, 6301, "Bus 301 (n/a)" },
        { ChannelTypes::Audio, 10, "HW Out 1-2" },
        { ChannelTypes::Audio, 8003, "HW Out 5-6" },
        { ChannelTypes::Audio, 12, "Send 12 (n/a)" },
        { ChannelTypes::Instrument, 6300, "Drums" },
        { ChannelTypes::Aux, 6300, "Drums" },
        { ChannelTypes::Group, 3, "Vocal Bus" },
        { ChannelTypes::Group, 6300, "Drums (n/a)" },
        { ChannelTypes::Group, 10, "HW Out 1-2" },
        { ChannelTypes::Master, 3, "Vocal Bus (n/a)" },
        { ChannelTypes::Master, 6300, "Drums (n/a)" },
        { ChannelTypes::Master, 11, "HW Out 3-4" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sendChoiceText (c.type, c.id), c.shown) << c.type << ", " << c.id;
}

TEST_F (RouteNames, fixedWordsStayEnglishInIndonesian)
{
    // Switches the interface language before the lookups. The literals below must come out
    // unchanged, while the room member's text is built with tr, so its expected value follows the
    // language too.
    uiLanguage.store (1);
    EXPECT_EQ (inputDisplayName (0x61000002), "Aux 2");
    EXPECT_EQ (inputDisplayName (9001), "Sample Pads");
    EXPECT_EQ (inputDisplayName (9002), "Media");
    EXPECT_EQ (outputDisplayName (26), "- None -");
    EXPECT_EQ (outputDisplayName (9400), "Orvix Link");
    EXPECT_EQ (outputDisplayName (2), "Group 1");
    EXPECT_EQ (busDisplayName (258), "Sum 2");
    EXPECT_EQ (inputDisplayName (0x58000000), tr ("Orvix Link: ") + tr ("person ") + "1");
}

TEST_F (RouteNames, pairRenameKeepsTheMonoNamesInStep)
{
    ChangeCounter counter;
    int& changes = counter.changes;

    // Gives the left channel a name of its own first, to show that the pair rename overwrites it.
    // The count is then cleared so that it covers the rename alone.
    IoNames::set (IoNames::InMono, 1, "Old left");
    changes = 0;
    IoNames::rename (IoNames::InPair, 1, "Guitar");
    // The rename writes three names, the pair and both of its channels, yet listeners hear of it
    // once.
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (IoNames::get (IoNames::InPair, 1), "Guitar");
    EXPECT_EQ (IoNames::get (IoNames::InMono, 1), "Guitar L");
    EXPECT_EQ (IoNames::get (IoNames::InMono, 2), "Guitar R");
    EXPECT_EQ (inputDisplayName (9), "Guitar");
    EXPECT_EQ (inputDisplayName (2), "Guitar R");

    // Thirty characters against a limit of 24. The pair keeps the first 24; the channels keep 22
    // plus " L" or " R", again 24, so the side letter is not cut off.
    const juce::String thirty ("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    IoNames::rename (IoNames::OutPair, 2, thirty);
    EXPECT_EQ (IoNames::get (IoNames::OutPair, 2), thirty.substring (0, 24));
    EXPECT_EQ (IoNames::get (IoNames::OutMono, 3), thirty.substring (0, 22) + " L");
    EXPECT_EQ (IoNames::get (IoNames::OutMono, 4), thirty.substring (0, 22) + " R");

    // The user renames the right channel, then resets the pair: only the derived left name goes.
    IoNames::rename (IoNames::OutMono, 4, "Spare");
    EXPECT_EQ (IoNames::get (IoNames::OutPair, 2), thirty.substring (0, 24)) << "a mono rename leaves the pair";
    changes = 0;
    // An empty name removes the entry. The left channel still holds the text derived from the pair
    // and goes with it; "Spare" no longer matches the derived text and stays.
    IoNames::rename (IoNames::OutPair, 2, {});
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (IoNames::get (IoNames::OutPair, 2).isEmpty());
    EXPECT_TRUE (IoNames::get (IoNames::OutMono, 3).isEmpty());
    EXPECT_EQ (IoNames::get (IoNames::OutMono, 4), "Spare");

    IoNames::set (IoNames::Bus, 3, thirty);
    EXPECT_EQ (IoNames::get (IoNames::Bus, 3).length(), 24);
    const auto saved = IoNames::toVar();
    // The store still holds input and output names written earlier, yet the bus key added last
    // comes out first, so the saved order does not follow the order of writing.
    EXPECT_EQ (saved.getDynamicObject()->getProperties().getName (0).toString(), "b:3") << "key order";
}

TEST_F (RouteNames, aBatchTellsTheListenersOnceAtItsOutermostEnd)
{
    ChangeCounter counter;
    {
        // The batch lasts as long as this object, so the braces around it decide when listeners
        // are told.
        const IoNames::ChangeBatch outer;
        IoNames::set (IoNames::Bus, 1, "Drums");
        {
            const IoNames::ChangeBatch inner;
            IoNames::rename (IoNames::InPair, 1, "Keys");
            // Even an explicit notification is held back while a batch is open.
            IoNames::notifyChanged();
        }
        EXPECT_EQ (counter.changes, 0) << "an inner batch's end waits for the outer one";
    }
    EXPECT_EQ (counter.changes, 1);

    // Direct writes to the store inside a batch are told too, and a listener that left is not.
    {
        const IoNames::ChangeBatch batch;
        // Writes to the map without going through set, so the end of the batch is what has to
        // report the change.
        IoNames::names()["b:2"] = "Bass";
    }
    EXPECT_EQ (counter.changes, 2);
    {
        ChangeCounter other;
        IoNames::set (IoNames::Bus, 3, "Pads");
        EXPECT_EQ (other.changes, 1);
    }
    IoNames::set (IoNames::Bus, 3, {});
    // Two batches plus two single calls to set make 4. The second counter was gone before the last
    // call.
    EXPECT_EQ (counter.changes, 4);
}

TEST_F (RouteNames, defaultNamesJoinTheHardwareNamesOfAPair)
{
    struct Case
    {
        juce::StringArray hardware;
        const char* pairOne;
    };
    // Two numbered names share their text and join their numbers, without leading zeros: "Input
    // 01" and "Input 02" give "Input 1-2". A left and right ending is dropped together with its
    // separator, unless nothing would remain, as with "L" and "R". Equal names are used once. If
    // either name is empty or absent, the pair falls back to "In 1-2".
    const std::vector<Case> cases {
        { { "Input 01", "Input 02" }, "Input 1-2" },
        { { "Analog 9", "Analog 10" }, "Analog 9-10" },
        { { "Main L", "Main R" }, "Main" },
        { { "Mon-L", "Mon-R" }, "Mon" },
        { { "L", "R" }, "L / R" },
        { { "Mic", "Mic" }, "Mic" },
        { { "Mic 1", "" }, "In 1-2" },
        { {}, "In 1-2" },
    };
    for (const auto& c : cases)
    {
        // The default is worked out from this array at each call, so assigning it is enough and
        // the name store needs no change.
        hardwareInputNames = c.hardware;
        EXPECT_EQ (IoNames::defaultName (IoNames::InPair, 1), juce::String (c.pairOne)) << c.hardware.joinIntoString (",");
    }

    hardwareInputNames = { "Mic 1", "Mic 2", "Mic 3", "Mic 4" };
    EXPECT_EQ (IoNames::defaultName (IoNames::InMono, 3), "Mic 3");
    IoNames::namesFollowHardware() = false;
    EXPECT_EQ (IoNames::defaultName (IoNames::InPair, 2), "In 3-4");
    EXPECT_EQ (IoNames::defaultName (IoNames::InMono, 3), "In 3");
    EXPECT_EQ (IoNames::defaultName (IoNames::OutMono, 3), "Out 3");
    EXPECT_EQ (IoNames::defaultName (IoNames::Bus, 3), "Bus 3");
    EXPECT_EQ (IoNames::defaultName (IoNames::Group, 3), "Group 3");
}

TEST_F (RouteNames, applicationCodesAvoidZeroThePadsAndMediaCodesAndTheRoomRange)
{
    auto oneChar = [] (juce::juce_wchar c)
    { return juce::String::charToString (c); };
    EXPECT_EQ (appKeyHash ({}), 1) << "a hash of 0";
    EXPECT_EQ (appKeyHash (oneChar (0x41)), 0x41);

    // A three-character identifier with a given hash: 101^2 a + 101 b + c = code.
    auto withHash = [] (int code)
    {
        // Taking 1 off a and b carries the excess down, so b and c stay at 100 or more and no null
        // character can end the string early. For 0x8000011, which is 134217745, a is 13156, rest
        // is 13389, b is 131 and c is 158.
        const int a = code / 10201 - 1;
        const int rest = code - 10201 * a;
        const int b = rest / 101 - 1;
        const int c = rest - 101 * b;
        juce::String id;
        for (int ch : { a, b, c })
            id += juce::String::charToString ((juce::juce_wchar) ch);
        return id;
    };
    // Added to 0x50000000, codes 0x8000000 to 0x8000010 would land on the room inputs 0x58000000
    // to 0x58000010. Both ends and a middle value are tried, along with the two codes just above
    // the substitute 0x0FFFFFF0.
    for (int code : { 0x0FFFFFF1, 0x0FFFFFF2, 0x8000000, 0x8000007, 0x8000010 })
        EXPECT_EQ (appKeyHash (withHash (code)), 0x0FFFFFF0) << juce::String::toHexString (code);
    EXPECT_EQ (appKeyHash (withHash (0x8000011)), 0x8000011);

    // An application with an identifier is hashed by it; one without, like "Notes", is hashed by
    // its name.
    AppRegistry::refresh ({ { "org.example.player", "Player" }, { {}, "Notes" } });
    const int player = appKeyHash ("org.example.player");
    const int notes = appKeyHash ("Notes");
    EXPECT_EQ (appDisplayName (player), "Player");
    EXPECT_EQ (inputDisplayName (0x50000000 + notes), "Notes");
    // The player is absent from the new list, but its record is kept so that a route to it can
    // still show a name.
    AppRegistry::refresh ({ { {}, "Notes" } });
    EXPECT_EQ (appDisplayName (player), "Player (not running)");
}

TEST_F (RouteNames, channelCodesRoundTrip)
{
    struct Case
    {
        int type, index, code;
    };
    // The rows sit around a change of layout at index 100. Below it the code is type * 100 + index
    // + 1, so type 4, index 99 gives 500. From there on it is 600 + type * 300 + (index - 100), so
    // type 1, index 120 gives 920.
    for (const auto& c : std::vector<Case> { { 1, 120, 920 }, { 2, 5, 206 }, { 0, 99, 100 }, { 0, 100, 600 }, { 4, 99, 500 }, { 4, 100, 1800 } })
    {
        EXPECT_EQ (channelCode (c.type, c.index), c.code);
        // Starts at -1, which no row expects, so a result left unwritten would show up.
        int type = -1, index = -1;
        ASSERT_TRUE (decodeChannelCode (c.code, type, index));
        EXPECT_EQ (type, c.type) << c.code;
        EXPECT_EQ (index, c.index) << c.code;
    }
    int type = 0, index = 0;
    // 0 is free to mean no channel, since type 0, index 0 already gives code 1.
    EXPECT_FALSE (decodeChannelCode (0, type, index));
    EXPECT_FALSE (decodeChannelCode (5001, type, index)) << "a bus code";
}
