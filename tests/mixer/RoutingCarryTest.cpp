// A channel's input, output or send carried to its linked channels, asked of
// the channels alone: the same id on each channel that takes it, or,
// consecutive, the next one on each channel after it in list order (a
// channel passed over takes no step); channels of the wrong type, an Aux fed
// by itself and a choice that would loop are passed over; what each takes is
// corrected by its type's routing rules.

#include "mixer/RoutingCarry.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace RouteIds;
constexpr int audio = 0, instrument = 1, aux = 2, group = 3, master = 4;
// Five inputs and four outputs, small enough for the steps to run off the end: input pair 3 would
// need a sixth input, and output pair 3 a fifth output.
constexpr RoutingCarry::DeviceChannels devices { 5, 4 };

/** Audio 9, Audio 1 (the one carried from), Instrument 1, Aux 1, Audio 2, Group 1, Master 1
    and Audio 3 not selected; the others selected, Audio 2 picked before Instrument 1 and Audio 9
    last. Audio 2 sends to bus 3 in its first send. */
struct CarryRouting : ::testing::Test
{
    // Must stay declared before the channel references below, because members are initialised in
    // declaration order and add() appends to this mixer.
    MixerModel mixer;
    // The order of these add() calls is the list order that consecutive ids follow. Audio 9 stands
    // before Audio 1, so a consecutive carry leaves it alone while a plain one still reaches it.
    Channel &a9 = add (audio, 9), &a1 = add (audio, 1), &i1 = add (instrument, 1), &x1 = add (aux, 1), &a2 = add (audio, 2),
            &g1 = add (group, 1), &m1 = add (master, 1), &a3 = add (audio, 3);

    // Runs before each test and is called again inside the tests, since a carry writes into the
    // channels and the next case needs the starting values back.
    void SetUp() override
    {
        // The pick order differs from the list order on purpose: stepping by selection would give
        // Audio 2 the first id after the carried one, where list order gives it to Instrument 1.
        for (auto* c : { &a1, &a2, &i1, &x1, &g1, &m1, &a9 })
            mixer.selection().add (mixer.holder (mixer.indexOf (c)));
        for (auto* c : others())
        {
            auto s = c->settings();
            s.inputId = inBusId (4);
            // The starting values double as markers in the expected ids: input bus 4, output 1
            // (output pair 1 on the Master) and send 1 show that a channel kept its own.
            s.outputId = c == &m1 ? outPairId (1) : 1;
            s.sendId.fill (1);
            // Gives Audio 2 a route into bus 3, so taking bus 3 as its input would close a loop.
            if (c == &a2)
                s.sendId[0] = sendBusId (3);
            // Goes through the test access because the model's own setSettings is not open to code
            // outside the mixer.
            ChannelModelTestAccess::setSettings (c->model(), s);
        }
    }
    Channel& add (int type, int index) { return mixer[mixer.append (std::make_shared<Channel> (type, index))]; }
    // Leaves out Audio 1, the source, but keeps the unselected Audio 3, so each check also shows
    // that a channel outside the selection is untouched.
    std::vector<Channel*> others() { return { &a9, &i1, &x1, &a2, &g1, &m1, &a3 }; }
    // Gives one value per channel in the order of others(); the expected lists depend on that
    // order.
    template <typename Field>
    std::vector<int> read (Field&& field)
    {
        std::vector<int> ids;
        for (auto* c : others())
            ids.push_back (field (c->settings()));
        return ids;
    }
};
} // namespace

TEST_F (CarryRouting, theLinkedChannelsTakeTheChoiceTheirTypeAndLoopsAllowOrTheNextInListOrder)
{
    using Kind = RoutingCarry::Kind;
    const int none = noInput, bus4 = inBusId (4), p1 = outPairId (1);
    struct Case
    {
        const char* what;
        Kind kind;
        int id;
        bool consecutive;
        std::vector<int> ids; // Audio 9, Instrument 1, Aux 1, Audio 2, Group 1, Master 1, Audio 3
    };
    // Two rows traced: from mono input 3, Instrument 1 takes no step, Aux 1 uses up input 4 but
    // ends with none, and Audio 2 gets input 5. From input bus 1, Aux 1 gets bus 2, and Audio 2
    // keeps bus 4 because its next would be bus 3, which it sends to.
    for (const auto& c : std::vector<Case> {
             { "an input bus reaches the Audio and Aux channels", Kind::input, inBusId (2), false, { inBusId (2), bus4, inBusId (2), inBusId (2), bus4, bus4, bus4 } },
             { "an input bus a channel sends to would loop on it", Kind::input, inBusId (3), false, { inBusId (3), bus4, inBusId (3), bus4, bus4, bus4, bus4 } },
             { "an Aux takes no device input: none", Kind::input, inMonoId (3), false, { inMonoId (3), bus4, none, inMonoId (3), bus4, bus4, bus4 } },
             { "an Aux is not fed by itself", Kind::input, auxBase + 1, false, { auxBase + 1, bus4, bus4, auxBase + 1, bus4, bus4, bus4 } },
             { "the next inputs after it in list order; an Instrument takes no step; past the device's last its own",
               Kind::input,
               inMonoId (3),
               true,
               { bus4, bus4, none, inMonoId (5), bus4, bus4, bus4 } },
             { "the next input buses; a loop takes no step", Kind::input, inBusId (1), true, { bus4, bus4, inBusId (2), bus4, bus4, bus4, bus4 } },
             { "a device output reaches every type", Kind::output, outPairId (2), false, { outPairId (2), outPairId (2), outPairId (2), outPairId (2), outPairId (2), outPairId (2), 1 } },
             { "a bus output reaches the Audio, Instrument and Aux channels", Kind::output, 7003, false, { 7003, 7003, 7003, 7003, 1, p1, 1 } },
             { "Groups step to 16, then each keeps its own", Kind::output, outGroupId (14), true, { 1, outGroupId (15), outGroupId (16), 1, 1, p1, 1 } },
             { "the next input pairs; past the device's last its own", Kind::input, inPairId (1), true, { bus4, bus4, none, bus4, bus4, bus4, bus4 } },
             { "the next device outputs", Kind::output, outMonoId (1), true, { 1, outMonoId (2), outMonoId (3), outMonoId (4), 1, p1, 1 } },
             { "the next output pairs; past the device's last its own", Kind::output, outPairId (1), true, { 1, outPairId (2), 1, 1, 1, p1, 1 } },
             { "the next output buses", Kind::output, 7005, true, { 1, 7006, 7007, 7008, 1, p1, 1 } },
             { "output buses step to 256, then each keeps its own", Kind::output, 7255, true, { 1, 7256, 1, 1, 1, p1, 1 } },
         })
    {
        SetUp();
        RoutingCarry::carry (mixer, a1, c.kind, 0, c.id, c.consecutive, devices);
        const auto ids = c.kind == Kind::input ? read ([] (const ChannelSettings& s)
                                                       { return s.inputId; })
                                               : read ([] (const ChannelSettings& s)
                                                       { return s.outputId; });
        EXPECT_EQ (ids, c.ids) << c.what;
    }
}

TEST_F (CarryRouting, aSendReachesEveryLinkedTypeAndAMasterKeepsNoBus)
{
    const auto slot1 = [] (const ChannelSettings& s)
    { return s.sendId[1]; };
    // Bus 5 is the source's, so the channels after it get 6 to 10. The slot argument, 1, picks the
    // second send; input and output carries pass 0.
    const auto carried = RoutingCarry::carry (mixer, a1, RoutingCarry::Kind::send, 1, sendBusId (5), true, devices);
    EXPECT_EQ (read (slot1), (std::vector<int> { 1, sendBusId (6), sendBusId (7), sendBusId (8), sendBusId (9), 1, 1 }));
    // The result records what each channel was offered, not what it kept: Master 1 is listed with
    // bus 10 although its send still reads 1. Audio 9 is absent because it comes before the
    // source.
    std::vector<std::pair<Channel*, int>> expected { { &i1, sendBusId (6) }, { &x1, sendBusId (7) }, { &a2, sendBusId (8) }, { &g1, sendBusId (9) }, { &m1, sendBusId (10) } };
    EXPECT_EQ (carried, expected) << "in list order, with the bus each was given (a Master's it cannot keep)";
    EXPECT_EQ (a2.settings().sendId[0], sendBusId (3)) << "the other sends stay";

    SetUp();
    RoutingCarry::carry (mixer, a1, RoutingCarry::Kind::send, 1, sendBusId (3), false, devices);
    EXPECT_EQ (read (slot1), (std::vector<int> { sendBusId (3), sendBusId (3), sendBusId (3), sendBusId (3), sendBusId (3), 1, 1 }))
        << "a second send to the bus its first sends to loops on nothing";

    // Device pairs step as buses do, up to the device's last pair.
    for (const auto& [outputs, expected] :
         { std::pair { 12, std::vector<int> { 1, sendPairId (2), sendPairId (3), sendPairId (4), sendPairId (5), sendPairId (6), 1 } },
           { 4, std::vector<int> { 1, sendPairId (2), 1, 1, 1, 1, 1 } } })
    {
        SetUp();
        // Twelve outputs make six pairs, so Master 1 still gets pair 6; four make two, so only
        // Instrument 1 gets one and the rest keep 1.
        RoutingCarry::carry (mixer, a1, RoutingCarry::Kind::send, 1, sendPairId (1), true, { 5, outputs });
        EXPECT_EQ (read (slot1), expected) << outputs << " device outputs";
    }
}

TEST_F (CarryRouting, aChannelTakingAnOutputDropsTheFurtherOutputItNowDuplicates)
{
    // The further outputs start with the very pair about to be carried, followed by another output
    // that must survive.
    i1.editIoExtras ([] (ChannelModel::IoExtras& x)
                     { x.outputExtra = { outPairId (2), 7001, 0, 0, 0, 0, 0 }; });
    RoutingCarry::carry (mixer, a1, RoutingCarry::Kind::output, 0, outPairId (2), false, devices);
    EXPECT_EQ (i1.settings().outputId, outPairId (2));
    // The duplicate leaves no gap: 7001 moves up from the second place to the first and a 0 fills
    // the end.
    EXPECT_EQ (i1.settings().outputExtra, (std::array<int, 7> { 7001, 0, 0, 0, 0, 0, 0 }));
}
