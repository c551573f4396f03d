// Ports carried from one hardware setup's channel numbering to another's:
// devices added, removed, reordered or with fewer channels, mono ports and
// pairs, pairs that stop lining up, and the ids that are not hardware ports.

#include "hardware/PortRemap.h"

#include <gtest/gtest.h>

namespace
{
using Remap = int (*) (const HardwareDevices&, const HardwareDevices&, int);

// Two devices, then the same two swapped.
const HardwareDevices twoAB { { "A", 2, 2 }, { "B", 8, 8 } };
const HardwareDevices twoBA { { "B", 8, 8 }, { "A", 2, 2 } };
// An odd-sized first device: B's pairs start on even channels of the row.
const HardwareDevices oddXY { { "X", 3, 3 }, { "Y", 2, 2 } };
const HardwareDevices oddYX { { "Y", 2, 2 }, { "X", 3, 3 } };
const HardwareDevices onlyY { { "Y", 2, 2 } };
// Three devices; B removed and C moved first; B with fewer channels; D added in front.
const HardwareDevices threeABC { { "A", 2, 2 }, { "B", 4, 4 }, { "C", 2, 2 } };
const HardwareDevices threeCA { { "C", 2, 2 }, { "A", 2, 2 } };
const HardwareDevices threeSmallB { { "A", 2, 2 }, { "B", 2, 2 }, { "C", 2, 2 } };
const HardwareDevices threeDABC { { "D", 6, 6 }, { "A", 2, 2 }, { "B", 4, 4 }, { "C", 2, 2 } };
// Rows longer than the id format can name.
const HardwareDevices wideBA { { "Big", 512, 512 }, { "Bigger", 512, 512 }, { "A", 2, 2 } };
const HardwareDevices none;
} // namespace

TEST (PortRemap, idsFollowTheirDeviceChannel)
{
    const struct
    {
        const char* what;
        Remap remap;
        const HardwareDevices& from;
        const HardwareDevices& to;
        int id, expected;
    } cases[] = {
        // Inputs.
        { "B's first input moves to the front", remapInputId, twoAB, twoBA, 3, 1 },
        { "A's first input moves behind B (long range)", remapInputId, twoAB, twoBA, 1, 1009 },
        { "a long-range mono input moves into the short range", remapInputId, twoAB, twoBA, 1009, 7 },
        { "A's pair moves behind B", remapInputId, twoAB, twoBA, 9, 2005 },
        { "B's first pair moves to the front", remapInputId, twoAB, twoBA, 10, 9 },
        { "a removed device's input is none", remapInputId, threeABC, threeCA, 3, 17 },
        { "C's input follows C to the front", remapInputId, threeABC, threeCA, 7, 1 },
        { "C's pair follows C to the front", remapInputId, threeABC, threeCA, 12, 9 },
        { "a channel B still has", remapInputId, threeABC, threeSmallB, 4, 4 },
        { "a channel B no longer has", remapInputId, threeABC, threeSmallB, 6, 17 },
        { "a pair B no longer has", remapInputId, threeABC, threeSmallB, 11, 17 },
        { "C moves up as B shrinks", remapInputId, threeABC, threeSmallB, 7, 5 },
        { "a device added in front shifts A", remapInputId, threeABC, threeDABC, 9, 12 },
        { "a pair split across devices keeps its first channel as mono", remapInputId, oddXY, oddYX, 10, 5 },
        { "a pair whose first channel is gone is none", remapInputId, oddXY, onlyY, 10, 17 },
        { "a channel beyond what an id can name is none", remapInputId, twoAB, wideBA, 1, 17 },
        { "a device input of an empty setup is none", remapInputId, none, twoBA, 1, 17 },
        { "no input keeps its value", remapInputId, twoAB, twoBA, 17, 17 },
        { "a Sum bus keeps its value", remapInputId, twoAB, twoBA, 13, 13 },
        { "a long-range Sum bus keeps its value", remapInputId, twoAB, twoBA, 5005, 5005 },
        { "the pads keep their value", remapInputId, twoAB, twoBA, 9001, 9001 },
        { "the media player keeps its value", remapInputId, twoAB, twoBA, 9002, 9002 },
        { "an Aux channel keeps its value", remapInputId, twoAB, twoBA, 0x61000001, 0x61000001 },
        { "a room input keeps its value", remapInputId, twoAB, twoBA, 0x58000003, 0x58000003 },
        { "an application keeps its value", remapInputId, twoAB, twoBA, 0x50001234, 0x50001234 },

        // Main and extra outputs.
        { "A's output pair moves behind B", remapOutputId, twoAB, twoBA, 10, 4005 },
        { "A's first output moves behind B", remapOutputId, twoAB, twoBA, 6, 3009 },
        { "B's first output moves to the front", remapOutputId, twoAB, twoBA, 8, 6 },
        { "a long-range pair moves into the short range", remapOutputId, twoAB, twoBA, 4005, 13 },
        { "a pair split across devices becomes its first channel", remapOutputId, oddXY, oddYX, 11, 3005 },
        { "a removed device's output is none", remapOutputId, threeABC, threeCA, 8, 26 },
        { "C's pair follows C to the front", remapOutputId, threeABC, threeCA, 13, 10 },
        { "an output pair B still has", remapOutputId, threeABC, threeSmallB, 11, 11 },
        { "an output pair B no longer has", remapOutputId, threeABC, threeSmallB, 12, 26 },
        { "an output beyond what an id can name is none", remapOutputId, twoAB, wideBA, 6, 26 },
        { "a pair far along the row", remapOutputId, twoAB, wideBA, 10, 4513 },
        { "a device output of an empty setup is none", remapOutputId, none, twoBA, 6, 26 },
        { "Master 1 keeps its value", remapOutputId, twoAB, twoBA, 1, 1 },
        { "Master 2 keeps its value", remapOutputId, twoAB, twoBA, 9302, 9302 },
        { "Group 1 keeps its value", remapOutputId, twoAB, twoBA, 2, 2 },
        { "Group 16 keeps its value", remapOutputId, twoAB, twoBA, 25, 25 },
        { "a Sum bus keeps its value", remapOutputId, twoAB, twoBA, 7001, 7001 },
        { "the room send keeps its value", remapOutputId, twoAB, twoBA, 9400, 9400 },
        { "an Output Router sink keeps its value", remapOutputId, twoAB, twoBA, 9451, 9451 },
        { "no output keeps its value", remapOutputId, twoAB, twoBA, 26, 26 },

        // Send targets: device pairs only, and only as pairs.
        { "A's pair as a send moves behind B", remapSendId, twoAB, twoBA, 10, 8005 },
        { "B's first pair as a send moves to the front", remapSendId, twoAB, twoBA, 11, 10 },
        { "a long-range send pair moves into the short range", remapSendId, twoAB, twoBA, 8005, 8004 },
        { "a send pair that stops lining up is cleared", remapSendId, oddXY, oddYX, 11, 1 },
        { "a removed device's send is cleared", remapSendId, threeABC, threeCA, 11, 1 },
        { "an empty send stays empty", remapSendId, twoAB, twoBA, 1, 1 },
        { "a send below 1 reads as empty", remapSendId, twoAB, twoBA, -5, 1 },
        { "a send to a Sum bus keeps its value", remapSendId, twoAB, twoBA, 2, 2 },
        { "a send to a long-range Sum bus keeps its value", remapSendId, twoAB, twoBA, 6009, 6009 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.remap (c.from, c.to, c.id), c.expected) << c.what;
}

TEST (PortRemap, aChannelMapsToTheFirstDeviceOfItsNameAndNotPastItsCount)
{
    // Two devices of one name in the new setup: the first one takes the channel.
    const HardwareDevices twins { { "A", 2, 2 }, { "B", 8, 8 }, { "A", 2, 2 } };
    EXPECT_EQ (remapChannel (twoAB, twins, PortDirection::input, 1), 1);
    EXPECT_EQ (remapChannel (twoAB, twins, PortDirection::output, 3), 3);

    // The directions count separately: an output-only device adds no inputs.
    const HardwareDevices outsFirst { { "Out", 0, 4 }, { "A", 2, 2 } };
    EXPECT_EQ (remapChannel (twoAB, outsFirst, PortDirection::input, 2), 2);
    EXPECT_EQ (remapChannel (twoAB, outsFirst, PortDirection::output, 2), 6);

    for (int channel : { 0, -1, 11 })
        EXPECT_EQ (remapChannel (twoAB, twoBA, PortDirection::input, channel), 0) << channel;
}

TEST (PortRemap, aStripsExtraPortsBecomeNoneNotTheNoneId)
{
    StripPorts ports;
    ports.input = 3;
    ports.extraInputs = { 1, 3, 0, -4 };
    ports.output = 10;
    ports.extraOutputs = { 8, 13, 0, -1, 1, 26 };
    ports.sends = { 10, 1, 2, 11, 0, 8005, 1, 1 };

    const auto moved = remapStripPorts (threeABC, threeCA, ports);
    EXPECT_EQ (moved.input, 17) << "B's input";
    EXPECT_EQ (moved.output, 11) << "A's pair, now second";
    // Extra inputs and outputs that cannot be kept are 0 (an unused slot), not 17 or 26.
    EXPECT_EQ (moved.extraInputs, (std::array<int, 15> { 3, 0 }));
    EXPECT_EQ (moved.extraOutputs, (std::array<int, 7> { 0, 10, 0, 0, 1, 0, 0 }));
    // All eight sends, the four the strip does not show included.
    EXPECT_EQ (moved.sends, (std::array<int, 8> { 11, 1, 2, 1, 1, 1, 1, 1 }));
}

TEST (PortRemap, portNamesFollowTheirChannelsAndPairsOnlyWhileTheyLineUp)
{
    const std::map<juce::String, juce::String> names {
        { "im:1", "X in 1" }, // X's first input, behind Y now
        { "im:4", "Y in 1" }, // Y's first input, first now
        { "im:6", "Gone" }, // beyond the row
        { "im:0", "Zero" },
        { "ip:3", "Y ins" }, // channels 5/6: only Y's second is real
        { "ip:2", "Split" }, // X3 and Y1: no longer a pair
        { "op:1", "X outs" }, // X1/X2 move to 3/4: still a pair
        { "om:5", "Y out 2" },
        { "b:2", "Drums" },
        { "g:16", "Band" },
        { "zz", "No colon" },
    };
    const auto moved = remapPortNames (oddXY, oddYX, names);
    const std::map<juce::String, juce::String> expected {
        { "im:3", "X in 1" },
        { "im:1", "Y in 1" },
        { "op:2", "X outs" },
        { "om:2", "Y out 2" },
        { "b:2", "Drums" },
        { "g:16", "Band" },
        { "zz", "No colon" },
    };
    EXPECT_EQ (moved, expected);

    // Two old channels landing on one key: the later in key order wins ("im:3" after "im:1").
    const HardwareDevices doubled { { "A", 2, 2 }, { "A", 2, 2 } };
    const auto merged = remapPortNames (doubled, { { "A", 2, 2 } }, { { "im:1", "first" }, { "im:3", "second" } });
    EXPECT_EQ (merged, (std::map<juce::String, juce::String> { { "im:1", "second" } }));
}
