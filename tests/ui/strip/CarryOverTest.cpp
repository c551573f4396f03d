// Routing carried over to the linked strips: the same choice on each strip
// that can take it, or with Option the next one on each strip to the right,
// skipping strips past the last channel; buses chosen for sends reported
// once; the MIDI port and channel of linked Instrument strips.

#include "RoutingFixture.h"
#include "mixer/RouteNames.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/StripControls.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Gives one strip a choice, runs its carry-over call and then reads the choosers, or the channel
// settings, of the other selected strips. The strips come from row(), which also selects them, and
// strips[0] is the source throughout. Chooser ids are offset from what they stand for: input id 14
// is bus 2, output id 24 is Group 15, send id 6 is bus 5 and MIDI channel id 6 is channel 5.
// Strips start with input 17 and output 1, so finding those again shows that a strip was passed
// over. Tests that need a device input count set it before row(), because row() refreshes the
// choosers.
struct CarryOver : RoutingFixture
{
    /** Strips side by side in one container, all selected. */
    std::vector<ChannelStrip*> row (std::initializer_list<ChannelStrip::ChannelType> types)
    {
        std::vector<ChannelStrip*> strips;
        int index = 1;
        for (auto t : types)
        {
            auto& s = add (mixer, t, index++, 17, 1);
            // -1 for the input and the output keeps the strip's present choice, so this refresh
            // leaves 17 and 1 in place.
            s.refreshRoutingChoices (-1, -1, false);
            strips.push_back (&s);
        }
        for (auto* s : strips)
            s->setSelected (true);
        return strips;
    }

    // A juce::Component does not own its children. As a member of the derived struct this one is
    // destroyed before the base fixture's members, and its destructor detaches the children it
    // still has.
    juce::Component mixer;
};
} // namespace

TEST_F (CarryOver, anInputReachesAudioAndAuxStripsOnly)
{
    deviceInputCount = 8;
    auto strips = row ({ ChannelStrip::Audio, ChannelStrip::Instrument, ChannelStrip::Aux, ChannelStrip::Group,
                         ChannelStrip::Master, ChannelStrip::Audio });
    strips[0]->refreshRoutingChoices (14, -1, false); // bus 2
    // The first argument picks what is carried (0 the input, 1 the output, 2 a send), the second
    // is the send slot counted from 0, and the third is true for Option, which steps instead of
    // copying.
    StripInternals::of (*strips[0]).routing.applyRoutingToSelection (0, 0, false);
    std::vector<int> inputs;
    for (auto* s : strips)
        inputs.push_back (StripControls::inputBox (*s).getSelectedId());
    EXPECT_EQ (inputs, (std::vector<int> { 14, 17, 14, 17, 17, 14 }));
}

TEST_F (CarryOver, withOptionEachStripToTheRightTakesTheNextInput)
{
    deviceInputCount = 5;
    auto strips = row ({ ChannelStrip::Audio, ChannelStrip::Audio, ChannelStrip::Audio, ChannelStrip::Audio });
    auto& left = add (mixer, ChannelStrip::Audio, 9, 17, 1);
    // Position decides who is stepped, not the order of creation. If this strip were counted as
    // the first in line, it would take 4 and strips[1] would get 5.
    left.setTopLeftPosition (-100, 0);
    left.setSelected (true);

    strips[0]->refreshRoutingChoices (3, -1, false);
    StripInternals::of (*strips[0]).routing.applyRoutingToSelection (0, 0, true);
    std::vector<int> inputs;
    for (auto* s : strips)
        inputs.push_back (StripControls::inputBox (*s).getSelectedId());
    EXPECT_EQ (inputs, (std::vector<int> { 3, 4, 5, 17 })) << "the device has 5 inputs: the last keeps its own";
    EXPECT_EQ (StripControls::inputBox (left).getSelectedId(), 17) << "a strip to the left is not stepped";
}

TEST_F (CarryOver, groupOutputsStepToSixteenThenStop)
{
    auto strips = row ({ ChannelStrip::Audio, ChannelStrip::Audio, ChannelStrip::Audio });
    strips[0]->refreshRoutingChoices (-1, 24, false); // Group 15
    StripInternals::of (*strips[0]).routing.applyRoutingToSelection (1, 0, true);
    // Stepping from 24 gives 25, Group 16. The third strip would need 26, past the last Group, so
    // its output stays at 1.
    EXPECT_EQ (StripControls::outputBox (*strips[1]).getSelectedId(), 25);
    EXPECT_EQ (StripControls::outputBox (*strips[2]).getSelectedId(), 1);

    strips[0]->refreshRoutingChoices (-1, 7003, false);
    StripInternals::of (*strips[0]).routing.applyRoutingToSelection (1, 0, false);
    EXPECT_EQ (StripControls::outputBox (*strips[2]).getSelectedId(), 7003);
}

TEST_F (CarryOver, aSendBusIsReportedOncePerBus)
{
    auto strips = row ({ ChannelStrip::Audio, ChannelStrip::Audio, ChannelStrip::Group });
    std::vector<int> reported;
    // The hook is set on the source strip alone, since the buses chosen for the other strips are
    // reported through it.
    StripInternals::of (*strips[0]).hooks.onCreateAux = [&reported] (int bus)
    { reported.push_back (bus); };
    StripInternals::of (*strips[0]).sends.refreshSendChoices (std::array<int, 4> { 1, 6, 1, 1 }.data(), false); // slot 1 to bus 5
    StripInternals::of (*strips[0]).routing.applyRoutingToSelection (2, 1, false);
    EXPECT_EQ (StripControls::sendBox (*strips[1], 1).getSelectedId(), 6);
    // Bus 5 goes out to two strips but is reported once. With Option below, each strip gets a bus
    // of its own, so there are two reports, in strip order.
    EXPECT_EQ (reported, (std::vector<int> { 5 }));

    reported.clear();
    StripInternals::of (*strips[0]).routing.applyRoutingToSelection (2, 1, true);
    EXPECT_EQ (StripControls::sendBox (*strips[1], 1).getSelectedId(), 7) << "bus 6";
    EXPECT_EQ (StripControls::sendBox (*strips[2], 1).getSelectedId(), 8) << "a Group strip takes sends too: bus 7";
    EXPECT_EQ (reported, (std::vector<int> { 6, 7 }));
}

TEST_F (CarryOver, midiChannelsFollowOrStep)
{
    auto strips = row ({ ChannelStrip::Instrument, ChannelStrip::Instrument, ChannelStrip::Audio, ChannelStrip::Instrument });
    StripControls::midiChannelBox (*strips[0]).setSelectedId (6, juce::dontSendNotification); // channel 5
    StripInternals::of (*strips[0]).routing.setMidiInputForSelection (false, false);
    EXPECT_EQ (StripControls::midiChannelBox (*strips[1]).getSelectedId(), 6);
    EXPECT_EQ (StripControls::midiChannelBox (*strips[3]).getSelectedId(), 6);
    StripInternals::of (*strips[0]).routing.setMidiInputForSelection (false, true);
    // The Audio strip in between uses up no step: channel 5 on the source becomes 6 on strips[1]
    // and 7 on strips[3].
    EXPECT_EQ (StripControls::midiChannelBox (*strips[1]).getSelectedId(), 7) << "channel 6";
    EXPECT_EQ (StripControls::midiChannelBox (*strips[3]).getSelectedId(), 8);

    StripRoutingLists::midiInputLister = []
    { return std::vector<StripRoutingLists::MidiPort> { { "A", "a" }, { "B", "b" } }; };
    // The menus have to be rebuilt after the lister is replaced. Id 2 is then All, id 3 is "A" and
    // id 4 is "B".
    for (auto* s : strips)
        s->refreshMidiPortMenu();
    StripControls::midiPortBox (*strips[0]).setSelectedId (2, juce::dontSendNotification); // All
    StripInternals::of (*strips[0]).routing.setMidiInputForSelection (true, true);
    EXPECT_EQ (strips[1]->midiPort(), "*") << "All is copied, not stepped";
    StripControls::midiPortBox (*strips[0]).setSelectedId (3, juce::dontSendNotification);
    StripInternals::of (*strips[0]).routing.setMidiInputForSelection (true, true);
    EXPECT_EQ (strips[1]->midiPort(), "b");
    // This strip still holds the "*" that the copy of All gave it, so an unchanged port reads as
    // "*" here.
    EXPECT_EQ (strips[3]->midiPort(), "*") << "no third device: unchanged";
}

// What is carried is the choice the channel's model holds, not what its chooser shows: an input
// the chooser does not list (it shows the one before) still reaches the linked strip and the
// linked channel with no strip.
TEST_F (CarryOver, theChoiceCarriedIsTheModelsNotTheChoosers)
{
    deviceInputCount = 2;
    auto strips = row ({ ChannelStrip::Audio, ChannelStrip::Audio });
    auto& alone = makeStripless();
    ChannelModelTestAccess::setInputChoice (strips[0]->channel().model(), 7);
    ASSERT_NE (StripControls::inputBox (*strips[0]).getSelectedId(), 7) << "the chooser does not list device input 7";

    StripInternals::of (*strips[0]).routing.applyRoutingToSelection (0, 0, false);
    // The settings are compared instead of the chooser, which has no entry for input 7 with only
    // two device inputs.
    EXPECT_EQ (strips[1]->channel().settings().inputId, 7);
    EXPECT_EQ (alone.settings().inputId, 7);

    ChannelModelTestAccess::setSendChoice (strips[0]->channel().model(), 1, 4); // bus 3
    StripInternals::of (*strips[0]).routing.applyRoutingToSelection (2, 1, false);
    EXPECT_EQ (strips[1]->channel().settings().sendId[1], 4);
    EXPECT_EQ (alone.settings().sendId[1], 4);
}
