// The new-track flow: the advance rules of ascending requests, the creation
// run spread over message-loop turns, and the wizard dialog.

#include "ChannelsFixture.h"

#include "document/ui/NewTrackModel.h"
#include "document/ui/NewTrackWizard.h"
#include "mainwindow/NewTrack.h"
#include "mixer/RouteNames.h"

TEST (NewTrackAdvance, laterChannelsTakeTheFollowingDeviceInputs)
{
    // Each row is one request; the index into expected is the number of channels made before. With
    // input 3 on 4 device inputs, made 1 gives 4, made 2 would need a fifth input and gives 17,
    // and 17 then stays.
    const struct
    {
        int input, deviceInputs;
        std::vector<int> expected; // made = 0, 1, 2, ...
    } rows[] = {
        { 3, 8, { 3, 4, 5, 6 } },
        { 3, 4, { 3, 4, 17, 17 } },
        { 8, 16, { 8, 1009 } }, // mono 9 has a high id
        { 12, 16, { 12, 2005 } }, // stereo pair 4 + 1 is pair 5
        { 12, 8, { 12, 17 } }, // pair 5 needs 10 inputs
        { 15, 8, { 15, 15, 15 } }, // Sum bus 3
        { 9001, 8, { 9001, 9001 } }, // pads
        { 17, 8, { 17, 17 } },
    };
    // The function gets the first channel's input each time, not the last result, so a step must
    // work out its input from the start value and the count alone.
    for (auto& row : rows)
        for (size_t made = 0; made < row.expected.size(); ++made)
            EXPECT_EQ (consecutiveInput (row.input, (int) made, row.deviceInputs), row.expected[made])
                << row.input << " on " << row.deviceInputs << " inputs, made " << made;
}

TEST (NewTrackAdvance, groupsAndDeviceOutputsMoveOnWhileMastersAndBusesStay)
{
    // Group ids are not one unbroken range: Group 4 is id 5 and Group 5 is id 14, so adding one to
    // the id is not enough. Mono output 9 on a 4-output device has no successor and falls to 26,
    // which then stays put.
    const struct
    {
        int output, deviceOutputs;
        std::vector<int> expected;
    } rows[] = {
        { 24, 8, { 24, 25, 26 } }, // Group 15, 16, none
        { 5, 8, { 5, 14 } }, // Group 4, then Group 5
        { 8, 8, { 8, 9, 3005, 3006 } }, // mono outputs 3..6
        { 9, 4, { 9, 26 } },
        { 13, 16, { 13, 4005 } }, // stereo pair 4 + 1
        { 1, 8, { 1, 1 } },
        { 9305, 8, { 9305, 9305 } },
        { 9400, 8, { 9400, 9400 } },
        { 9451, 8, { 9451, 9451 } },
        { 26, 8, { 26, 26 } },
        { 7003, 8, { 7003, 7003 } },
    };
    for (auto& row : rows)
        for (size_t made = 0; made < row.expected.size(); ++made)
            EXPECT_EQ (consecutiveOutput (row.output, (int) made, row.deviceOutputs), row.expected[made])
                << row.output << ", made " << made;
    // An Aux channel takes no device input or pad: 3 and 9001 both become 17, while Sum bus id 14
    // passes through unchanged.
    EXPECT_EQ (NewTrack::auxInput (3), 17);
    EXPECT_EQ (NewTrack::auxInput (9001), 17);
    EXPECT_EQ (NewTrack::auxInput (14), 14);
    EXPECT_EQ (NewTrack::auxInput (5300), 5300);
}

using NewTrackFlow = ChannelsFixture;

TEST_F (NewTrackFlow, twentyChannelsArriveEightAtATimeAndEndSelected)
{
    main->setBounds (0, 0, 1400, 800);
    // New strips go in after the selected one, so selecting strip 0 fixes where the run must land:
    // at 1 to 20.
    at (0).setSelected (true);
    // The fields are type, count, input and output, then a flag that makes the inputs ascend and
    // one that does the same for the outputs.
    main->mixer.createNewChannels ({ NewTrackRequest { 0, 20, 1, 1, true, false } });
    EXPECT_EQ (main->mixer.strips.size(), 16) << "the first step runs at once and makes eight";
    // Collects the strip counts seen between message-loop turns. From 8 strips the run passes 16
    // and 24 and ends with a step of four at 28; any other count would mean a turn stopped partway
    // through a step.
    std::set<int> seen;
    testkit::pumpUntil (
        [&]
        {
            seen.insert (main->mixer.strips.size());
            return main->mixer.strips.size() >= 28;
        },
        10000);
    ASSERT_EQ (main->mixer.strips.size(), 28);
    for (int count : seen)
        EXPECT_TRUE (count == 16 || count == 24 || count == 28) << count;

    // In order after the selected strip, inputs ascending until the device has no more.
    const int inputs = deviceInputCount;
    ASSERT_EQ (inputs, main->deviceManager.getCurrentAudioDevice()->getInputChannelNames().size());
    for (int k = 0; k < 20; ++k)
    {
        // Four Audio channels are there already, so k = 0 must be "Audio 5" and k = 19 "Audio 24".
        auto& s = at (1 + k);
        EXPECT_EQ (s.channel().identity().name, "Audio " + juce::String (5 + k));
        EXPECT_EQ (s.channel().engine().inputId.load(), consecutiveInput (1, k, inputs)) << k;
    }
    ASSERT_EQ (main->mixer.selectionStrips().size(), 20u);
    EXPECT_FALSE (at (0).selected);
    EXPECT_EQ (main->stripViewport.getViewPositionX(), at (1).getX());
}

TEST_F (NewTrackFlow, overlappingRunsNumberUniquelyAndAuxChannelsTakeOnlySumBuses)
{
    main->mixer.createNewChannels ({ NewTrackRequest { 2, 10, 3, 1, false, false } });
    // Starts before the loop has turned, while the first run still has two of its ten to make.
    // Both runs number Aux channels, so a number has to be settled when a channel is made, not
    // when its run begins.
    main->mixer.createNewChannels ({ NewTrackRequest { 2, 10, 14, 1, false, false }, NewTrackRequest { 0, 3, 17, 24, false, true } });
    testkit::pumpUntil ([this]
                        { return main->mixer.strips.size() >= 31; },
                        10000);
    // The pump's result is not asserted, so a timeout shows here: 8 strips at the start, twice ten
    // Aux and three Audio make 31.
    ASSERT_EQ (main->mixer.strips.size(), 31);
    std::set<int> auxNumbers;
    int onBus = 0, onNone = 0;
    std::vector<int> groupOutputs;
    for (auto* s : main->mixer.strips)
    {
        if (s->channel().identity().type == ChannelStrip::Aux && s->channel().identity().index > 1)
        {
            // The insert reports false for a number already in the set, which is how two runs
            // giving out the same Aux number would show.
            EXPECT_TRUE (auxNumbers.insert (s->channel().identity().index).second) << s->channel().identity().index;
            (s->channel().engine().inputId.load() == 14 ? onBus : onNone) += 1;
        }
        if (s->channel().identity().type == ChannelStrip::Audio && s->channel().identity().index > 4)
            groupOutputs.push_back (s->outputIds()[0]);
    }
    EXPECT_EQ (auxNumbers.size(), 20u);
    EXPECT_EQ (onBus, 10);
    EXPECT_EQ (onNone, 10);
    EXPECT_EQ (groupOutputs, (std::vector<int> { 24, 25, 26 }));
}

TEST_F (NewTrackFlow, closingTheWindowMidRunEndsTheRun)
{
    main->mixer.createNewChannels ({ NewTrackRequest { 0, 40, 17, 1, false, false } });
    ASSERT_LT (main->mixer.strips.size(), 44) << "the run is still under way";
    // A weak pointer does not keep the channel alive, so its expiry after the reset proves that no
    // queued step still holds it.
    const std::weak_ptr<Channel> first = main->mixer.channels.holder (0);
    main.reset();
    ASSERT_TRUE (first.expired()) << "the channels went with the window";
    // The next steps find the window gone: no strip is made for it.
    const auto madeOrGone = StripSync::stripsMadeOrGone;
    // Lets the queued steps run. The counter is static, so it can be read without a window, and it
    // was noted after the reset so that the teardown itself does not count.
    runMessages (30);
    EXPECT_EQ (StripSync::stripsMadeOrGone, madeOrGone);
}

TEST_F (NewTrackFlow, theWizardGivesOneRequestOfTheChosenTypeWithinItsCapacity)
{
    std::vector<NewTrackRequest> got;
    int calls = 0;
    // Looked up afresh for each dialog; gives null when nothing is modal or the modal dialog holds
    // something else.
    auto openWizard = []
    {
        auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
        return dialog != nullptr ? dynamic_cast<NewTrackWizard*> (dialog->getContentComponent()) : nullptr;
    };
    // The two functions answer for a type: how many channels may still be made, and the next
    // number. Type 3 has room for 2, so the 5 typed below must come out as 2.
    openNewTrackWizard (
        nullptr, [] (int type)
        { return type == 3 ? 2 : 999; },
        [] (int)
        { return 1; },
        [&] (const std::vector<NewTrackRequest>& r)
        {
            got = r;
            ++calls;
        });
    auto* wizard = openWizard();
    ASSERT_NE (wizard, nullptr);
    wizard->typeCards.setSelected (3);
    wizard->selectType();
    // Passing false sends no change message, so the limit cannot depend on a text listener having
    // run.
    wizard->countEditor.setText ("5", false);
    wizard->create();
    runMessages (20);
    ASSERT_EQ (calls, 1);
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0].type, 3);
    EXPECT_EQ (got[0].count, 2) << "held to the capacity";
    EXPECT_EQ (got[0].input, 17);
    EXPECT_EQ (got[0].output, 1);

    // Cancel gives nothing; the window's own wizard knows the mixer's capacities.
    main->mixer.showNewTrackWizard();
    wizard = openWizard();
    ASSERT_NE (wizard, nullptr);
    EXPECT_TRUE (wizard->typeCards.isAvailable (4));
    EXPECT_EQ (main->mixer.channelCapacity (3), 15);
    EXPECT_EQ (main->mixer.channelCapacity (4), 31);
    for (int type : { 0, 1, 2 })
        EXPECT_EQ (main->mixer.channelCapacity (type), 128) << "Audio, Instrument and Aux: 128 at a time";
    EXPECT_EQ (main->mixer.nextChannelNumber (0), 5);
    wizard->cancelButton.triggerClick();
    runMessages (20);
    EXPECT_EQ (calls, 1);
    // The second wizard makes its channels in the mixer, so the unchanged strip count is what
    // shows that cancelling made none.
    EXPECT_EQ (main->mixer.strips.size(), 8);
}
