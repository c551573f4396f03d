// An Instrument channel's MIDI port and channel carried to the linked
// Instrument channels, asked of the channels alone: the same on each, or,
// consecutive, the next ones on each channel after it in list order, those
// the ports or channels run out for keeping their own.

#include "mixer/MidiInputCarry.h"
#include "mixer/MixerModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int audio = 0, instrument = 1;

/** Instrument 4, Instrument 1 (the one carried from), Instrument 2, Audio 1, Instrument 3, and
    Instrument 5 not selected; the others selected, Instrument 3 picked before Instrument 2. */
struct Carry : ::testing::Test
{
    MixerModel mixer;
    Channel &i4 = add (instrument, 4), &i1 = add (instrument, 1), &i2 = add (instrument, 2), &a1 = add (audio, 1),
            &i3 = add (instrument, 3), &i5 = add (instrument, 5);
    const juce::StringArray devices { "a", "b" };

    void SetUp() override
    {
        for (auto* c : { &i1, &i3, &i2, &a1, &i4 })
            mixer.selection().add (mixer.holder (mixer.indexOf (c)));
    }
    /** Every channel on port "old", MIDI channel 9. */
    void resetInputs()
    {
        for (auto* c : { &i4, &i1, &i2, &a1, &i3, &i5 })
            c->model().setMidiInput ("old", 9);
    }
    Channel& add (int type, int index) { return mixer[mixer.append (std::make_shared<Channel> (type, index))]; }
    std::vector<juce::String> ports() const
    {
        return { i4.settings().midiPort, i2.settings().midiPort, a1.settings().midiPort, i3.settings().midiPort, i5.settings().midiPort };
    }
    std::vector<int> channels() const
    {
        return { i4.settings().midiChannel, i2.settings().midiChannel, a1.settings().midiChannel, i3.settings().midiChannel,
                 i5.settings().midiChannel };
    }
};
} // namespace

TEST_F (Carry, aPortReachesTheLinkedInstrumentsOrStepsOverTheDevicesAfterIt)
{
    struct Case
    {
        const char* what;
        int item;
        bool consecutive;
        std::vector<juce::String> ports; // Instrument 4, 2, Audio 1, Instrument 3, 5
    };
    for (const auto& c : std::vector<Case> {
             { "the same device on each", 4, false, { "b", "b", "old", "b", "old" } },
             { "none is copied", 1, false, { "", "", "old", "", "old" } },
             { "all is copied, not stepped", 2, true, { "*", "*", "old", "*", "old" } },
             { "the next devices after it in list order; no third device: its own", 3, true, { "old", "b", "old", "old", "old" } },
             { "no device past the last", 4, true, { "old", "old", "old", "old", "old" } },
             { "an item the list lacks (a missing device's)", 5, false, { "old", "old", "old", "old", "old" } },
         })
    {
        resetInputs();
        MidiInputCarry::carryPort (mixer, i1, devices, c.item, c.consecutive);
        EXPECT_EQ (ports(), c.ports) << c.what;
        EXPECT_EQ (channels(), (std::vector<int> { 9, 9, 9, 9, 9 })) << c.what << ": each keeps its MIDI channel";
    }
}

TEST_F (Carry, aMidiChannelReachesTheLinkedInstrumentsOrStepsToSixteen)
{
    struct Case
    {
        const char* what;
        int item;
        bool consecutive;
        std::vector<int> channels; // Instrument 4, 2, Audio 1, Instrument 3, 5
    };
    for (const auto& c : std::vector<Case> {
             { "the same channel on each", 6, false, { 5, 5, 9, 5, 9 } },
             { "all is copied, not stepped", 1, true, { 0, 0, 9, 0, 9 } },
             { "the next channels after it in list order", 6, true, { 9, 6, 9, 7, 9 } },
             { "none past 16", 16, true, { 9, 16, 9, 9, 9 } },
             { "no choice carries nothing", 0, false, { 9, 9, 9, 9, 9 } },
         })
    {
        resetInputs();
        MidiInputCarry::carryChannel (mixer, i1, c.item, c.consecutive);
        EXPECT_EQ (channels(), c.channels) << c.what;
        EXPECT_EQ (ports(), (std::vector<juce::String> { "old", "old", "old", "old", "old" })) << c.what << ": each keeps its port";
    }
}
