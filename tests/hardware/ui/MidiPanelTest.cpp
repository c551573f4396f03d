// The MIDI page: input switches follow the set of disabled ports, a switch
// changes the set by identifier, announces itself and tells the owner, and
// the router never opens a port switched off.

#include "HardwareWindowFixtures.h"

#include "hardware/ui/MidiPanel.h"
#include "platform/A11y.h"

#include <gtest/gtest.h>

using HardwareUi::MidiPanel;

namespace
{
// The source holds pointers and callbacks into this fixture, so a panel must not outlive it. Tests
// read the disabled set straight from the member the panel writes to.
struct MidiPanelTest : ::testing::Test
{
    void SetUp() override
    {
        // Two ports share the name "Keys" and differ only in their identifiers, which shows up any
        // code that looks ports up by name.
        inputs.devices.addArray ({ juce::MidiDeviceInfo ("Keys", "seq:20:0"), juce::MidiDeviceInfo ("Pads", "seq:24:0"), juce::MidiDeviceInfo ("Keys", "seq:28:0") });
        outputs.addArray ({ juce::MidiDeviceInfo ("Synth", "seq:30:0"), juce::MidiDeviceInfo ("Lights", "seq:31:0"), juce::MidiDeviceInfo ("Keys", "seq:20:0"), juce::MidiDeviceInfo ("Thru", "seq:14:0"),
                            juce::MidiDeviceInfo ("Box", "seq:40:0") });
        previousSink = A11y::setSink (&sink);
    }
    // The sink is a member of the fixture, so the earlier one must be put back before the fixture
    // dies, or A11y would keep a dangling pointer.
    void TearDown() override { A11y::setSink (previousSink); }

    HardwareUi::MidiPortSource source()
    {
        HardwareUi::MidiPortSource s;
        s.inputs = [this]
        { return inputs.availableDevices(); };
        s.outputs = [this]
        { return outputs; };
        s.disabled = &disabled;
        s.portsChanged = [this]
        { ++saves; };
        return s;
    }

    hwtest::FakeMidiInputs inputs;
    juce::Array<juce::MidiDeviceInfo> outputs;
    // One identifier belongs to the listed port "Pads", the other to no listed port, as with a
    // port switched off earlier and now unplugged.
    std::set<juce::String> disabled { "seq:24:0", "seq:99:0" };
    int saves = 0;
    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
};
} // namespace

TEST_F (MidiPanelTest, switches_follow_the_disabled_set_by_identifier)
{
    MidiPanel panel (source());
    ASSERT_EQ (panel.numInputs(), 3);
    EXPECT_TRUE (panel.getSwitch (0).getToggleState());
    EXPECT_FALSE (panel.getSwitch (1).getToggleState()) << "its identifier is in the set";
    EXPECT_TRUE (panel.getSwitch (2).getToggleState()) << "a port of the same name is another port";
    EXPECT_EQ (panel.getSwitch (1).getTitle(), "Pads");
}

TEST_F (MidiPanelTest, switching_a_port_off_stores_it_announces_it_and_the_router_leaves_it_closed)
{
    MidiPanel panel (source());
    // triggerClick() only posts the click, so nothing has changed until the message loop has been
    // pumped.
    panel.getSwitch (2).triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return saves == 1; }));
    EXPECT_EQ (disabled, (std::set<juce::String> { "seq:24:0", "seq:28:0", "seq:99:0" }))
        << "a port that is not connected stays in the set";
    ASSERT_FALSE (sink.entries.empty());
    EXPECT_EQ (sink.entries.back().text, "Keys off");
    EXPECT_TRUE (panel.getSwitch (0).getToggleState()) << "the other Keys port is untouched";

    MidiRouter router;
    MidiRouter::Route everyPort;
    // This route asks for all the ports, so the disabled set is the only thing that can keep one
    // closed.
    everyPort.deviceName = "*";
    everyPort.handler = [] (const juce::MidiMessage&) {};
    router.updatePorts ({ everyPort }, inputs, disabled);
    // count() asks without changing the map, while the [] used below would insert an entry for a
    // port that was never opened.
    EXPECT_EQ (inputs.opened.count ("seq:28:0"), 0u);
    EXPECT_EQ (inputs.opened.count ("seq:24:0"), 0u);
    EXPECT_EQ (inputs.opened["seq:20:0"], 1);
    router.closeAll();

    panel.getSwitch (1).triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return saves == 2; }));
    EXPECT_EQ (disabled.count ("seq:24:0"), 0u);
    EXPECT_EQ (sink.entries.back().text, "Pads on");
}

TEST_F (MidiPanelTest, both_lists_take_the_height_of_the_longer_and_empty_lists_read_none)
{
    MidiPanel panel (source());
    panel.setSize (700, 300);
    // Across the 700 there are margins of 14, two columns of 331 and a gap of 10 between them. The
    // five outputs set the height of both: 30 above the rows, 5 x 30 for them and 10 below make
    // 190, where the three inputs alone would need 130.
    EXPECT_EQ (panel.getInputsArea(), juce::Rectangle<int> (14, 14, 331, 190));
    EXPECT_EQ (panel.getOutputsArea(), juce::Rectangle<int> (355, 14, 331, 190));
    // Row 2 starts at 14 + 30 + 2 x 30 = 104, and the switch ends 12 short of the column's right
    // edge: 289 + 44 = 333 against 345.
    EXPECT_EQ (panel.getSwitch (2).getBounds(), juce::Rectangle<int> (289, 104, 44, 30));

    // A switched-off port's lamp is dark; a switched-on one's is lit.
    juce::Image image (juce::Image::ARGB, 700, 300, true);
    {
        // The inner scope ends the Graphics object, so drawing is finished before pixels are read.
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
    }
    // Samples one pixel halfway down the row: x is 33, and y is 59 for row 0 and 89 for row 1.
    const auto lamp = [&] (int row)
    { return image.getPixelAt (14 + 12 + 7, 14 + 30 + 30 * row + 15); };
    EXPECT_EQ (lamp (0).getARGB(), 0xff40c040u);
    EXPECT_EQ (lamp (1).getARGB(), 0xff25252au);

    inputs.devices.clear();
    outputs.clear();
    MidiPanel empty (source());
    empty.setSize (700, 300);
    EXPECT_EQ (empty.numInputs(), 0);
    EXPECT_EQ (empty.getInputsArea().getHeight(), 70) << "one row's room for \"none\"";
}
