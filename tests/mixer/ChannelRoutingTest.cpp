// A channel's routing rules asked with plain numbers, as a view's lists and
// the model alone ask them: the inputs an Aux may take, the outputs each type
// may take and keep, an output click toggled by the rules of each type, and
// a click carried to the linked channels whose type takes it, with no strip.

#include "mixer/ChannelRouting.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace RouteIds;
using Extras = ChannelRouting::ExtraOutputs;
using Ids = std::vector<int>;

// Plain int constants, so the tables can mix them with raw ids and std::pair { audio, 1 } deduces
// a pair of ints.
constexpr int audio = ChannelTypes::Audio, aux = ChannelTypes::Aux, group = ChannelTypes::Group,
              master = ChannelTypes::Master;

/** The output id of Sum bus n. */
constexpr int sumBus (int n)
{
    // Bus 1 is 7001 and bus 256 is 7256, so the raw 7257 in the click table is the first number
    // past the last bus.
    return 7000 + n;
}

// Writes the outputs straight into the model and leaves the other settings as they were. No click
// rule runs here, so a test can start from a state a click would have corrected, such as an extra
// output naming a Master that is gone.
void route (Channel& channel, int output, const Extras& extras)
{
    auto s = channel.settings();
    s.outputId = output;
    s.outputExtra = extras;
    ChannelModelTestAccess::setSettings (channel.model(), s);
}
} // namespace

// allowedInput gets a type and an id and needs no channel: an id the type may take comes back
// unchanged, and a refused one comes back as noInput. Besides the Sum buses, the table also lets
// an Aux keep an instrument's extra output.
TEST (ChannelRouting, anAuxTakesOnlyASumBusOrNothing)
{
    struct Case
    {
        int type, input, expected;
        const char* what;
    };
    const Case cases[] {
        { aux, inMonoId (3), noInput, "a device mono" },
        { aux, inPairId (6), noInput, "a device pair past the first four" },
        { aux, inBusId (2), inBusId (2), "a Sum bus" },
        { aux, inBusId (10), inBusId (10), "a Sum bus past the first four" },
        { aux, pads, noInput, "the pads" },
        { aux, media, noInput, "the media" },
        { aux, roomEveryone, noInput, "the room" },
        { aux, appBase + 5, noInput, "an application" },
        { aux, auxBase + 2, noInput, "another Aux" },
        { aux, 0x61050000, noInput, "past the Aux numbers, in their block" },
        { aux, 0x60000003, 0x60000003, "an instrument's extra output" },
        { aux, noInput, noInput, "None" },
        { audio, inMonoId (3), inMonoId (3), "an Audio channel keeps a device" },
        { group, pads, pads, "a Group is not corrected" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ChannelRouting::allowedInput (c.type, c.input), c.expected) << c.what;
}

// An output the type may not take is replaced, not refused, and the replacement depends on the
// type: a Master falls back to the first device pair, the other types to output 1, which stands
// for Master 1. An explicit None is kept as a valid choice.
TEST (ChannelRouting, eachTypePlaysIntoTheOutputsItMay)
{
    struct Case
    {
        int type, output, liveMasters, expected;
        const char* what;
    };
    // The count of live Masters decides whether a Master's number still exists: Master 3 with two
    // left becomes 1, with three left it stays. Even with no Master left the answer is 1, not
    // None.
    const Case cases[] {
        { master, sumBus (1), 1, outPairId (1), "a Master plays into no bus" },
        { master, outGroupId (1), 1, outPairId (1), "nor a Group" },
        { master, masterId (1), 1, outPairId (1), "nor a Master" },
        { master, roomSend, 1, outPairId (1), "nor the room" },
        { master, noOutput, 1, noOutput, "None stays" },
        { master, outMonoId (1), 1, outMonoId (1), "a device mono stays" },
        { master, outPairId (7), 1, outPairId (7), "a device pair stays" },
        { audio, masterId (3), 2, 1, "Master 3 is gone: Master 1" },
        { audio, masterId (3), 3, masterId (3), "Master 3 is there" },
        { audio, masterId (2), 0, 1, "no Master left" },
        { audio, outGroupId (3), 1, outGroupId (3), "an Audio channel plays into a Group" },
        { group, outGroupId (3), 1, 1, "a Group plays into no Group" },
        { group, outGroupId (12), 1, 1, "nor one past the first four" },
        { group, sumBus (3), 1, sumBus (3), "a Group plays into a bus" },
        { aux, outGroupId (2), 1, outGroupId (2), "an Aux plays into a Group" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ChannelRouting::allowedOutput (c.type, c.output, c.liveMasters), c.expected) << c.what;
}

TEST (ChannelRouting, extraOutputsKeptByType)
{
    // A gone Master is blanked to 0 in its own place and the later entries do not move up; packing
    // is the work of keptExtraOutputs, tested below.
    EXPECT_EQ (ChannelRouting::withoutGoneMasters (audio, { masterId (2), masterId (3), 6 }, 2), (Extras { masterId (2), 0, 6 }));
    EXPECT_EQ (ChannelRouting::withoutGoneMasters (master, { masterId (3) }, 1), (Extras { masterId (3) })) << "a Master's own are left";

    struct Case
    {
        int type;
        Extras extras;
        int main;
        Extras expected;
        const char* what;
    };
    // In the first row the zeros, the second 6, the main output 1, None and bus 257 all drop out,
    // and what remains moves to the front in its old order, giving 6 and bus 1.
    const Case cases[] {
        { audio, { 0, 6, 6, 1, noOutput, sumBus (1), sumBus (257) }, 1, { 6, sumBus (1) }, "packed, once each, no main, no None, no bus past 256" },
        { audio, { 9400, 9451, outGroupId (2), 9303 }, 1, { 9400, 9451, outGroupId (2), 9303 }, "the room, a sink, a Group, a Master" },
        { master, { sumBus (1), outGroupId (1), 6, 9451, 9400, 12, masterId (3) }, 10, { 6, 9451, 9400, 12 }, "a Master keeps device outputs, the room and sinks only" },
        { group, { sumBus (1), outGroupId (2), masterId (2), 6 }, 1, { masterId (2), 6 }, "a Group keeps no bus or Group" },
        { aux, { sumBus (4), outGroupId (2) }, 6, { sumBus (4), outGroupId (2) }, "an Aux feeds buses and Groups" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ChannelRouting::keptExtraOutputs (c.type, c.extras, c.main), c.expected) << c.what;
}

TEST (ChannelRouting, anOutputClickTogglesByTheRulesOfEachType)
{
    struct Case
    {
        int type;
        Ids routed;
        int id;
        // Three answers have to stay apart: nullopt is a refused click, an empty list means the
        // last output was taken away, and a list equal to the routed one is a click that was
        // accepted but had no effect.
        std::optional<Ids> expected;
        const char* what;
    };
    // As many outputs as a channel can hold: the main one and seven extras.
    const Ids eight { 1, 6, 11, 7001, 7002, 2, 9400, 9451 };
    // Pair 1 (id 10) covers monos 1 and 2 (ids 6 and 7), so neither can be routed beside it, while
    // mono 3 (id 8) and pair 3 (id 12) can. An added output goes to the end of the list, so the
    // main output stays first.
    const Case cases[] {
        { audio, { 1 }, 1, Ids {}, "the only output clicked again leaves none" },
        { audio, { 1 }, 6, Ids { 1, 6 }, "another is added" },
        { audio, { 1, 6 }, 6, Ids { 1 }, "a held one taken away" },
        { audio, { 1, 6 }, 10, std::nullopt, "pair 1 against mono 1: refused" },
        { audio, { 1, 10 }, 7, std::nullopt, "mono 2 against pair 1: refused" },
        { audio, { 1, 10 }, 12, Ids { 1, 10, 12 }, "pair 3 is free" },
        { audio, { 6 }, 9303, Ids { 6, 9303 }, "a Master beside a mono" },
        { audio, eight, 9452, eight, "a ninth is ignored" },
        { audio, { 1, 6 }, 7257, Ids { 7257 }, "a bus past 256 stands alone" },
        { audio, { 7257 }, 6, Ids { 6 }, "and any other output drops it" },
        { audio, { 1, 6 }, noOutput, Ids { noOutput }, "None stands alone" },
        { group, { 1 }, 7003, Ids { 7003 }, "a Group replaces with a bus" },
        { group, { 1 }, 4, Ids { 4 }, "and with a Group" },
        { group, { 1 }, 6, Ids { 1, 6 }, "a Group adds a device" },
        { master, { 10 }, 10, Ids { 10 }, "a Master keeps its last output" },
        { master, { 10 }, 9302, Ids { 9302 }, "a Master replaces with a Master" },
        { master, { 10 }, 7001, Ids { 7001 }, "and with a bus" },
        { master, { 10 }, 6, std::nullopt, "mono 1 against pair 1" },
        { master, { 10 }, 8, Ids { 10, 8 }, "mono 3 beside pair 1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ChannelRouting::toggledOutputs (c.type, c.routed, c.id), c.expected) << c.what;
}

// The click on the channel itself, corrected as the strip's lists correct it, and the channel's
// own answers read from its model.
TEST (ChannelRouting, aClickOnAChannelIsCorrectedAndAnsweredFromItsModel)
{
    Channel a (audio, 1);
    // With two live Masters, Master 3 is gone. The click on 6 below must drop it and then put 6 in
    // the first extra place, with no gap before it.
    route (a, 1, { masterId (3), 0, 0 });
    ASSERT_TRUE (ChannelRouting::toggleOutput (a, 6, 2));
    EXPECT_EQ (a.settings().outputId, 1);
    EXPECT_EQ (a.settings().outputExtra, (Extras { 6 })) << "the gone Master 3 leaves, the rest packed";
    // The output is also readable as a live control value, a double, and has to agree with the
    // settings after a click.
    EXPECT_EQ (a.model().live (ChannelModel::Live::output), 1.0);

    // Taken just before the refused click, because comparing outputs alone would miss a write that
    // stored the same values again.
    const auto changes = a.model().changeCount();
    EXPECT_FALSE (ChannelRouting::toggleOutput (a, 10, 2)) << "pair 1 against mono 1";
    EXPECT_EQ (a.model().changeCount(), changes) << "a refused click changes nothing";

    // Clicking the main output takes it away. With 1 as main and 6 as extra, 6 moves up and the
    // extras empty; the next click on 6 leaves noOutput.
    ASSERT_TRUE (ChannelRouting::toggleOutput (a, 1, 2));
    EXPECT_EQ (a.settings().outputId, 6) << "the first extra becomes the main output";
    EXPECT_EQ (a.settings().outputExtra, (Extras {}));
    ASSERT_TRUE (ChannelRouting::toggleOutput (a, 6, 2));
    EXPECT_EQ (a.settings().outputId, noOutput) << "none left";
    // With nothing routed the two lists differ: routedOutputIds is empty, while outputIds still
    // reports noOutput in its first place.
    EXPECT_EQ (ChannelRouting::routedOutputIds (a), (Ids {}));
    EXPECT_EQ (ChannelRouting::outputIds (a)[0], noOutput);

    Channel m (master, 1);
    route (m, 1, {});
    ASSERT_TRUE (ChannelRouting::toggleOutput (m, 7, 1));
    EXPECT_EQ (m.settings().outputId, outPairId (1)) << "a Master that played into Master 1 plays into the device";
    EXPECT_EQ (m.settings().outputExtra, (Extras { 7 }));

    // Gaps are left on purpose between the used places. inputIds and routedOutputIds skip them and
    // keep the order: main input 3, the pads from the second application place, then extra input
    // 5.
    auto s = a.settings();
    s.inputId = 3;
    s.extraAppHashes = { -1, padsCode, -1, -1, -1, -1, -1 };
    s.extraInputIds = { 0, 5 };
    s.outputId = 9303;
    s.outputExtra = { 0, 6, 0, 7001 };
    ChannelModelTestAccess::setSettings (a.model(), s);
    EXPECT_EQ (ChannelRouting::inputIds (a), (Ids { 3, pads, 5 }));
    EXPECT_EQ (ChannelRouting::routedOutputIds (a), (Ids { 9303, 6, 7001 }));
    // Unlike routedOutputIds, this keeps empty places as 0, so extra output k is found at index k
    // + 1 whatever lies before it.
    EXPECT_EQ (ChannelRouting::outputIds (a), (std::array<int, 8> { 9303, 0, 6, 0, 7001, 0, 0, 0 }));
    s.outputId = 0;
    ChannelModelTestAccess::setSettings (a.model(), s);
    // Stored after the settings, so the record holds 12 at the moment the model has no main output
    // to give.
    a.engine().outputId.store (12);
    EXPECT_EQ (ChannelRouting::outputIds (a)[0], 12) << "no output in the model: the record's";
}

// With no strip at all, a click on one channel reaches its linked channels (the selection, then
// the group) whose type takes it, each on its own outputs.
TEST (ChannelRouting, aClickReachesTheLinkedChannelsWhoseTypeTakesIt)
{
    struct Case
    {
        int id;
        std::array<Ids, 4> expected; // Audio 2, Aux 1, Group 1, Master 1
        const char* what;
        bool master2Leaving = false; // Master 2 fading out before it goes
    };
    // The lists follow the linked channels only. A Group keeps its output 1 when a bus is spread
    // to it, although a bus clicked on the Group itself replaces its outputs, as the toggle table
    // shows.
    const Case cases[] {
        { sumBus (1), { Ids { 1, sumBus (1) }, Ids { 1, sumBus (1) }, Ids { 1 }, Ids { 10 } }, "a bus: Audio, Instrument and Aux" },
        { 9400, { Ids { 1, 9400 }, Ids { 1, 9400 }, Ids { 1 }, Ids { 10 } }, "the room send alike" },
        { masterId (2), { Ids { 1, masterId (2) }, Ids { 1, masterId (2) }, Ids { 1, masterId (2) }, Ids { 10 } }, "a Master: up to a Group" },
        { outMonoId (3), { Ids { 1, 8 }, Ids { 1, 8 }, Ids { 1, 8 }, Ids { 10, 8 } }, "a device: every channel" },
        { noOutput, { Ids {}, Ids {}, Ids {}, Ids {} }, "None: every channel" },
        { masterId (2), { Ids { 1 }, Ids { 1 }, Ids { 1 }, Ids { 10 } }, "a Master fading out: no channel takes it", true },
    };
    for (const auto& c : cases)
    {
        // Built anew for each case, since a spread click changes the outputs that the next case
        // starts from.
        MixerModel mixer;
        for (auto [type, index] : { std::pair { audio, 1 }, { audio, 2 }, { aux, 1 }, { group, 1 }, { master, 1 }, { master, 2 } })
            mixer.append (std::make_shared<Channel> (type, index));
        // Masters start on device pair 1 and the rest on Master 1, because a Master may not play
        // into a Master.
        for (int at = 0; at < 6; ++at)
            route (mixer[at], mixer[at].identity().type == master ? 10 : 1, {});
        // Links the first five channels and leaves out Master 2 at index 5, which shows that an
        // unselected channel is not reached.
        for (int at = 0; at < 5; ++at)
            mixer.selection().add (mixer.all()[(size_t) at]);
        // Has to be set before the click is spread: a leaving Master is still in the mixer, yet it
        // must no longer be taken as a destination.
        mixer[5].setRemoving (c.master2Leaving);

        const auto changed = ChannelRouting::spreadOutputClick (mixer, mixer[0], c.id);
        // Index 0 is the clicked channel, so expected entry k belongs to mixer channel k + 1.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (ChannelRouting::routedOutputIds (mixer[k + 1]), c.expected[(size_t) k]) << c.what << ", channel " << k + 1;
        EXPECT_EQ (ChannelRouting::routedOutputIds (mixer[0]), (Ids { 1 })) << c.what << ": the clicked channel is its view's";
        EXPECT_EQ (ChannelRouting::routedOutputIds (mixer[5]), (Ids { 10 })) << c.what << ": Master 2 is not selected";
        EXPECT_FALSE (changed.empty()) << c.what;
    }
}

TEST (ChannelRouting, aSinkIsUsedOrLeftOnTheLinkedChannels)
{
    MixerModel mixer;
    for (auto [type, index] : { std::pair { audio, 1 }, { audio, 2 }, { aux, 1 }, { group, 1 }, { audio, 3 } })
        mixer.append (std::make_shared<Channel> (type, index));
    for (int at = 0; at < 4; ++at)
        mixer.selection().add (mixer.all()[(size_t) at]);
    // The Aux uses the sink beforehand. Were the call below a toggle, it would take the sink away
    // here; asked for a definite state, it leaves the Aux alone and out of the returned list.
    route (mixer[2], 1, { 9451 });

    const auto changed = ChannelRouting::spreadSinkUse (mixer, mixer[0], 9451, true);
    EXPECT_EQ (changed, (std::vector<Channel*> { &mixer[1] })) << "the Aux uses it already";
    EXPECT_EQ (ChannelRouting::routedOutputIds (mixer[1]), (Ids { 1, 9451 }));
    EXPECT_EQ (ChannelRouting::routedOutputIds (mixer[3]), (Ids { 1 })) << "a Group takes no sink";
    EXPECT_EQ (ChannelRouting::routedOutputIds (mixer[4]), (Ids { 1 })) << "not linked";

    // Turning the sink off does not undo the earlier call: it also leaves the Aux, which had it
    // before the test turned anything on.
    ChannelRouting::spreadSinkUse (mixer, mixer[0], 9451, false);
    EXPECT_EQ (ChannelRouting::routedOutputIds (mixer[1]), (Ids { 1 }));
    EXPECT_EQ (ChannelRouting::routedOutputIds (mixer[2]), (Ids { 1 }));
}
