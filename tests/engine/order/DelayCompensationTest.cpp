/*
 * Builds small mixers from bare EngineChannel records and checks the delays
 * DelayCompensation::update writes into them, with no audio running. PdcFixture owns the channels
 * and their latency effects; tests change fields through the references add returns, call run and
 * read the results. Sources that meet in a sum are aligned by delaying the earlier one at its
 * input, while a channel whose own outputs differ in path length delays the shorter ones. The
 * value run returns is the media path's latency.
 */
#include "engine/order/DelayCompensation.h"
#include "../core/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
struct PdcFixture
{
    // Ids as used below: output 1 is Master 1, 2 and 3 are Groups 1 and 2, 7000 + n writes Sum n,
    // input 5000 + n reads Sum n, and send target n + 1 is Sum n.
    EngineChannel& add (int type, int index, int inputId, int outputId, int latency = 0)
    {
        auto& c = *records.emplace_back (std::make_unique<EngineChannel>());
        c.type.store (type);
        c.index.store (index);
        c.inputId.store (inputId);
        c.outputId.store (outputId);
        // A latency of 0 adds no effect, so indices into effects do not match those into records.
        if (latency != 0)
        {
            auto& fx = *effects.emplace_back (std::make_unique<LatencyMixEffect>());
            fx.latency = latency;
            c.setInsert (2, &fx);
        }
        list.push_back (&c);
        return c;
    }

    int32_t run (bool enabled = true) { return DelayCompensation::update (list, enabled, playerOuts); }

    std::deque<std::unique_ptr<EngineChannel>> records;
    std::vector<std::unique_ptr<LatencyMixEffect>> effects;
    std::vector<EngineChannel*> list;
    std::vector<int32_t> playerOuts;
};

constexpr int audio = RoutingIds::audioChannel, group = RoutingIds::groupChannel, master = RoutingIds::masterChannel,
              aux = RoutingIds::auxChannel;
} // namespace

TEST (DelayCompensation, sourcesIntoOneGroupAreAlignedAtTheInput)
{
    PdcFixture f;
    f.add (master, 1, 1, 10);
    f.add (group, 1, 1, 1);
    auto& latent = f.add (audio, 1, 1, 2, 100);
    auto& plain = f.add (audio, 2, 2, 2);
    f.run();
    EXPECT_EQ (latent.inputDelay.load(), 0);
    EXPECT_EQ (plain.inputDelay.load(), 100);
    EXPECT_EQ (latent.pdcDelay.load(), 0);
    EXPECT_EQ (plain.pdcDelay.load(), 0);
    EXPECT_EQ (latent.insertLatency, 100);
    EXPECT_EQ (plain.insertLatency, 0);
}

TEST (DelayCompensation, aMutedLatentSourceDoesNotRaiseTheAlignment)
{
    PdcFixture f;
    f.add (group, 1, 1, 1);
    auto& latent = f.add (audio, 1, 1, 2, 100);
    auto& plain = f.add (audio, 2, 2, 2);
    // A muted channel adds nothing to the Group, so waiting for it would only make the plain one
    // late.
    latent.muted.store (true);
    f.run();
    EXPECT_EQ (latent.inputDelay.load(), 0);
    EXPECT_EQ (plain.inputDelay.load(), 0);
}

TEST (DelayCompensation, aSendThroughALatentSumBusReaderDelaysTheMainOutput)
{
    PdcFixture f;
    auto& src = f.add (audio, 1, 1, 1);
    f.add (aux, 1, 13, 1, 64); // reads Sum 1
    src.sendTarget[2].store (2); // Sum 1
    src.sendLevel[2].store (0.5f);
    f.run();
    EXPECT_EQ (src.sendDelay[2].load(), 0);
    // The main output reaches Master 1 directly and the send 64 samples later through the Aux, so
    // the main output waits for the difference.
    EXPECT_EQ (src.pdcDelay.load(), 64);
    EXPECT_EQ (src.inputDelay.load(), 0);

    // A muted or silent send has no path.
    src.sendMute[2].store (true);
    f.run();
    EXPECT_EQ (src.pdcDelay.load(), 0);
}

TEST (DelayCompensation, aNonSourceMatchesItsOutputsToItsLongestSend)
{
    PdcFixture f;
    auto& bus = f.add (aux, 1, 5020, 1); // fed by a Sum bus: not a source
    f.add (aux, 2, 13, 1, 50); // reads Sum 1
    bus.sendTarget[0].store (2);
    bus.sendLevel[0].store (1.0f);
    bus.sendTarget[1].store (10); // device pair: path 0
    bus.sendLevel[1].store (1.0f);
    f.run();
    // Path lengths are 0 for the main output, 50 for send 0 and 0 for send 1, so the main output
    // and send 1 each wait 50.
    EXPECT_EQ (bus.pdcDelay.load(), 50);
    EXPECT_EQ (bus.sendDelay[0].load(), 0);
    EXPECT_EQ (bus.sendDelay[1].load(), 50);
    EXPECT_EQ (bus.inputDelay.load(), 0);
}

TEST (DelayCompensation, turningItOffZeroesEveryDelayButKeepsTheLatencyShown)
{
    PdcFixture f;
    f.add (group, 1, 1, 1);
    auto& latent = f.add (audio, 1, 1, 2, 100);
    auto& plain = f.add (audio, 2, 2, 2);
    // Puts 100 into plain first, so the zero read after the second run is one update had to write.
    f.run (true);
    ASSERT_EQ (plain.inputDelay.load(), 100);
    f.run (false);
    EXPECT_EQ (plain.inputDelay.load(), 0);
    EXPECT_EQ (latent.pdcDelay.load(), 0);
    for (auto& d : plain.sendDelay)
        EXPECT_EQ (d.load(), 0);
    EXPECT_EQ (latent.insertLatency, 100);
}

TEST (DelayCompensation, aFeedbackLoopTerminatesWithBoundedValues)
{
    PdcFixture f;
    // Each Aux feeds the other, so every trip round the loop would add 70 and no longest path
    // exists. Only a return and values in range are expected.
    auto& a = f.add (aux, 1, 13, 7002, 30); // reads Sum 1, writes Sum 2
    auto& b = f.add (aux, 2, 14, 7001, 40); // reads Sum 2, writes Sum 1
    auto& src = f.add (audio, 1, 1, 7001);
    f.run();
    for (auto* c : { &a, &b, &src })
    {
        EXPECT_GE (c->inputDelay.load(), 0);
        EXPECT_LE (c->inputDelay.load(), DelayCompensation::maxInputDelay);
        EXPECT_GE (c->pdcDelay.load(), 0);
        EXPECT_LE (c->pdcDelay.load(), DelayCompensation::maxOutputDelay);
    }
}

TEST (DelayCompensation, delaysAreClampedToTheirRings)
{
    PdcFixture f;
    f.add (group, 1, 1, 1);
    f.add (audio, 1, 1, 2, 40000);
    auto& plain = f.add (audio, 2, 2, 2);
    auto& sender = f.add (audio, 3, 3, 1);
    f.add (aux, 1, 13, 1, 10000);
    sender.sendTarget[0].store (2);
    sender.sendLevel[0].store (1.0f);
    f.run();
    // Plain would need 40000 and sender 10000; each stops at its own limit.
    EXPECT_EQ (plain.inputDelay.load(), 32767);
    EXPECT_EQ (sender.pdcDelay.load(), 8191);
}

TEST (DelayCompensation, unchangedValuesAreNotRewrittenAndAHostileLatencyIsBounded)
{
    PdcFixture f;
    f.add (group, 1, 1, 1);
    f.add (audio, 1, 1, 2, -500); // a negative report counts as 0
    auto& plain = f.add (audio, 2, 2, 2);
    f.run();
    EXPECT_EQ (plain.inputDelay.load(), 0);
    // The only effect here sits on the second record. The largest int plus a further latency would
    // overflow, so the report has to be cut to maxEffectLatency.
    f.effects[0]->latency = std::numeric_limits<int>::max();
    f.run();
    EXPECT_EQ (plain.inputDelay.load(), 32767);
    EXPECT_EQ (f.records[1]->insertLatency, DelayCompensation::maxEffectLatency);
}

TEST (DelayCompensation, mediaPathLatencyFollowsTheChannelsThatTakeTheMediaBus)
{
    PdcFixture f;
    f.add (master, 1, 1, 10, 7);
    f.add (group, 2, 1, 1, 20);
    auto& media = f.add (audio, 1, RoutingIds::mediaInput, 3, 5); // into Group 2
    // Master 1's own 7, plus 5 in the media channel and 20 in Group 2. With nothing on the media
    // bus the 7 remains.
    EXPECT_EQ (f.run(), 7 + 25);
    media.inputId.store (1);
    EXPECT_EQ (f.run(), 7);
    f.playerOuts = { 3 }; // the player straight into Group 2
    EXPECT_EQ (f.run(), 7 + 20);
}

TEST (DelayCompensation, routingCasesFollowTheBusesTheOutputsReallyReach)
{
    // Each case: channels in list order, and the input and output delays expected of some of them.
    struct Expect
    {
        int channel; // 1-based in list order
        int32_t inputDelay, pdcDelay;
    };
    struct Case
    {
        const char* name;
        std::function<void (PdcFixture&)> setUp;
        std::vector<Expect> expected;
    };
    // Where a case adds no Master, a main output to Master 1 still counts as a path of length 0.
    const std::vector<Case> cases = {
        { "an Audio channel's Sum id reaches the latent reader of that bus", [] (PdcFixture& f)
          {
              f.add (audio, 1, 1, 7005);
              f.add (audio, 2, 2, 1);
              f.add (aux, 1, 5005, 1, 64);
          },
          { { 1, 0, 0 }, { 2, 64, 0 } } },
        { "a Group routed to Sum 5 feeds Master 5 and gets no edge from Sum 5's latent reader", [] (PdcFixture& f)
          {
              f.add (master, 1, 1, 10);
              // If this output counted as a write to Sum 5, channel 4 would have to wait 64 as in
              // the case before.
              f.add (group, 1, 1, 7005);
              f.add (audio, 1, 1, 2); // into Group 1
              f.add (audio, 2, 2, 1);
              f.add (aux, 1, 5005, 1, 64);
          },
          { { 2, 0, 0 }, { 3, 0, 0 }, { 4, 0, 0 } } },
        { "a Group routed to its own Group feeds Master 1 and terminates", [] (PdcFixture& f)
          {
              // Output 2 is this Group itself. Taken as Master 1 it gives channel 2 a path of 30,
              // which channel 3 matches at its input.
              f.add (group, 1, 1, 2, 30);
              f.add (audio, 1, 1, 2);
              f.add (audio, 2, 2, 1);
          },
          { { 2, 0, 0 }, { 3, 30, 0 } } },
        { "a Group's send to Sum 5 does reach the latent reader", [] (PdcFixture& f)
          {
              auto& g = f.add (group, 1, 1, 7005);
              // The send passes the Aux, so the Group holds its main output back by 64, and the
              // source going straight to Master 1 waits 64 too.
              g.sendTarget[0].store (6); // Sum 5
              g.sendLevel[0].store (1.0f);
              f.add (audio, 1, 1, 2);
              f.add (audio, 2, 2, 1);
              f.add (aux, 1, 5005, 1, 64);
          },
          { { 1, 0, 64 }, { 2, 0, 0 }, { 3, 64, 0 } } },
        { "a Group's extra output to Sum 5 is not played and adds no path", [] (PdcFixture& f)
          {
              auto& g = f.add (group, 1, 1, 1);
              // Counted as a path, this would bring in the 64 of the Aux.
              g.extraOutputs[0].store (7005);
              f.add (audio, 1, 1, 2);
              f.add (audio, 2, 2, 1);
              f.add (aux, 1, 5005, 1, 64);
          },
          { { 2, 0, 0 }, { 3, 0, 0 } } },
        { "a main output to Sum 385 reaches no bus", [] (PdcFixture& f)
          {
              // The Aux reads the same bus number, so matching by number alone would delay channel
              // 2 by 64.
              f.add (audio, 1, 1, 7385);
              f.add (audio, 2, 2, 1);
              f.add (aux, 1, 5385, 1, 64);
          },
          { { 1, 0, 0 }, { 2, 0, 0 } } },
    };

    for (const auto& tc : cases)
    {
        PdcFixture f;
        tc.setUp (f);
        f.run();
        for (const auto& e : tc.expected)
        {
            const auto& c = *f.list[(size_t) (e.channel - 1)];
            EXPECT_EQ (c.inputDelay.load(), e.inputDelay) << tc.name << ", channel " << e.channel;
            EXPECT_EQ (c.pdcDelay.load(), e.pdcDelay) << tc.name << ", channel " << e.channel;
        }
    }
}
