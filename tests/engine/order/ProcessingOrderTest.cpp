/*
 * Checks the channel order, parallel waves, loop report and key sets that ProcessingOrder derives
 * from routing. OrderFixture owns bare channel records, hands their pointers to the builder and
 * turns its result into plain numbers that tests can compare. A test sets all ids, sends and keys
 * first, then runs collect and build, since later changes are not seen until the next collect.
 * Routing dependencies split channels into successive waves, while cycles made of keys alone are
 * handled apart from cycles through buses.
 */
#include "engine/order/ProcessingOrder.h"
#include "../core/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
/** Channel records and the builder over them (no engine involved). */
struct OrderFixture
{
    // The position of the call decides the channel's number in orderNumbers(), whatever its type
    // or index. The returned reference stays valid through later calls because each record is its
    // own heap object.
    EngineChannel& add (int type, int index, int inputId, int outputId)
    {
        auto& c = *records.emplace_back (std::make_unique<EngineChannel>());
        c.type.store (type);
        c.index.store (index);
        c.inputId.store (inputId);
        c.outputId.store (outputId);
        list.push_back (&c);
        return c;
    }

    // Puts the key in insert slot 0 with the source code as parameter 0, so a second call for the
    // same channel takes over that slot. The probe stays owned by effects, as the channel is given
    // a raw pointer.
    KeyProbeEffect& keyOn (EngineChannel& c, int code)
    {
        auto& fx = *effects.emplace_back (std::make_unique<KeyProbeEffect>());
        fx.setParamClamped (0, (float) code);
        c.setInsert (0, &fx);
        return fx;
    }

    // The graph is built from what collect gathered, so the order of the two calls matters. The
    // signature test calls collect alone, because getSignature() needs no build.
    void build()
    {
        builder.collect (list);
        builder.build();
    }

    /** Order as "channel number in list" (1-based) for readable expectations. */
    std::vector<int> orderNumbers() const
    {
        std::vector<int> out;
        // A pointer that is not in list would come out as list.size() + 1, which no expected order
        // contains.
        for (auto* c : builder.order)
            out.push_back ((int) (std::find (list.begin(), list.end(), c) - list.begin()) + 1);
        return out;
    }

    // Each pair is a half-open range of positions in builder.order, not channel numbers: { 0, 3 }
    // covers the first three entries. Masters lie outside the waves.
    std::vector<std::pair<int, int>> waves() const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& w : builder.waves)
            out.push_back ({ w.begin, w.end });
        return out;
    }

    std::deque<std::unique_ptr<EngineChannel>> records;
    std::vector<std::unique_ptr<KeyProbeEffect>> effects;
    // Non-owning pointers into records, in the order of the add calls; this is what collect reads.
    std::vector<EngineChannel*> list;
    ProcessingOrder builder;
};

using Waves = std::vector<std::pair<int, int>>;
using Order = std::vector<int>;
constexpr int audio = RoutingIds::audioChannel, aux = RoutingIds::auxChannel, group = RoutingIds::groupChannel,
              master = RoutingIds::masterChannel;
} // namespace

TEST (ProcessingOrder, graphCasesGiveTheirOrderAndWaves)
{
    // One graph with its full expected result. The order holds 1-based add positions, the waves
    // index into that order from 0, and nonMasters is also where the last wave ends.
    struct Case
    {
        const char* name;
        std::function<void (OrderFixture&)> setUp;
        Order order;
        Waves waves;
        int64_t nonMasters;
    };
    // In these ids 5000 + n as an input reads Sum n and 7000 + n as an output writes it, while
    // output 2 goes to Group 1. A send target is the Sum number plus one, so 6 means Sum 5.
    const std::vector<Case> cases = {
        { "no channels", [] (OrderFixture&) {}, {}, {}, 0 },
        { "only Masters", [] (OrderFixture& f)
          {
              f.add (master, 1, 1, 10);
              f.add (master, 2, 1, 10);
          },
          { 1, 2 },
          {},
          0 },
        { "no routing between channels: one wave, Masters after it", [] (OrderFixture& f)
          {
              f.add (master, 1, 1, 10);
              f.add (audio, 1, 1, 1);
              f.add (audio, 2, 2, 1);
              f.add (aux, 1, 3, 1);
          },
          { 2, 3, 4, 1 },
          { { 0, 3 } },
          3 },
        { "Sum bus writer before its Aux reader, the Group after both", [] (OrderFixture& f)
          {
              // Added in reverse of the needed order, so the result must come from the
              // dependencies: channel 3 writes Sum 5, channel 2 reads it and outputs to Group 1,
              // which is channel 1.
              f.add (group, 1, 1, 1);
              f.add (aux, 1, 5005, 2);
              f.add (audio, 1, 1, 7005);
          },
          { 3, 2, 1 },
          { { 0, 1 }, { 1, 2 }, { 2, 3 } },
          3 },
        { "an extra output to Group 1 makes a provider of the Group", [] (OrderFixture& f)
          {
              f.add (group, 1, 1, 1);
              auto& c = f.add (audio, 1, 1, 6);
              c.extraOutputs[0].store (2);
          },
          { 2, 1 },
          { { 0, 1 }, { 1, 2 } },
          2 },
        { "an extra output to Sum 300 creates no dependency", [] (OrderFixture& f)
          {
              f.add (aux, 1, 5300, 1);
              auto& c = f.add (audio, 1, 1, 1);
              c.extraOutputs[0].store (7300);
          },
          { 1, 2 },
          { { 0, 2 } },
          2 },
        { "a main output to Sum 300 does", [] (OrderFixture& f)
          {
              // Same reader and bus as the case before, but written by the main output: the order
              // flips and the single wave splits in two.
              f.add (aux, 1, 5300, 1);
              f.add (audio, 1, 1, 7300);
          },
          { 2, 1 },
          { { 0, 1 }, { 1, 2 } },
          2 },
        { "a channel reading the bus it writes does not depend on itself", [] (OrderFixture& f)
          { f.add (aux, 1, 5007, 7007); },
          { 1 },
          { { 0, 1 } },
          1 },
        { "a send to Sum 1 (target 2) feeds the bus reader", [] (OrderFixture& f)
          {
              f.add (aux, 1, 13, 1);
              auto& c = f.add (audio, 1, 1, 1);
              c.sendTarget[3].store (2);
          },
          { 2, 1 },
          { { 0, 1 }, { 1, 2 } },
          2 },
        { "a Group routed to a Sum id feeds the Master of that number, not the Sum bus's reader", [] (OrderFixture& f)
          {
              // If the Group's 7005 counted as a write to Sum 5, channels 1 and 2 would wait for
              // each other and the empty loopReport check below would fail.
              f.add (audio, 1, 5005, 2); // reads Sum 5, feeds Group 1
              f.add (group, 1, 1, 7005); // its Sum id reaches Master 5
              f.add (master, 1, 1, 10);
          },
          { 1, 2, 3 },
          { { 0, 1 }, { 1, 2 } },
          2 },
        { "a Group's send to Sum 5 does write Sum 5", [] (OrderFixture& f)
          {
              f.add (aux, 1, 5005, 1);
              auto& g = f.add (group, 1, 1, 7005);
              g.sendTarget[0].store (6); // Sum 5
          },
          { 2, 1 },
          { { 0, 1 }, { 1, 2 } },
          2 },
        { "a Group's extra output to a Sum bus is not played and creates no dependency", [] (OrderFixture& f)
          {
              f.add (aux, 1, 5005, 1);
              auto& g = f.add (group, 1, 1, 1);
              g.extraOutputs[0].store (7005);
          },
          { 1, 2 },
          { { 0, 2 } },
          2 },
        { "a main output to Sum 385 reaches no bus and feeds no reader", [] (OrderFixture& f)
          {
              f.add (aux, 1, 5385, 1);
              f.add (audio, 1, 1, 7385);
          },
          { 1, 2 },
          { { 0, 2 } },
          2 },
        { "an Aux output read by another channel", [] (OrderFixture& f)
          {
              // The input id names the Aux by its index 3, not by its place in the list, which is
              // 2.
              f.add (audio, 1, 0x61000003, 1);
              f.add (aux, 3, 1, 1);
          },
          { 2, 1 },
          { { 0, 1 }, { 1, 2 } },
          2 },
        { "a Group's own inputs naming a Sum bus create no dependency", [] (OrderFixture& f)
          {
              // Were these inputs honoured, the Group would wait for the writers of Sums 5 and 6
              // and the order would be 2, 3, 1.
              auto& g = f.add (group, 1, 5005, 1);
              g.extraInputs[0].store (5006);
              f.add (audio, 1, 1, 7005);
              f.add (audio, 2, 1, 7006);
          },
          { 1, 2, 3 },
          { { 0, 3 } },
          3 },
        { "key code 5000 and a key naming a Master create no dependency", [] (OrderFixture& f)
          {
              // If 5000 were taken for Sum 1, the writer of 7001 would have to run first and the
              // order would start with 3.
              auto& a = f.add (audio, 1, 1, 1);
              a.hpfSc.src.store (5000);
              a.hpfSc.amount.store (0.5f);
              a.lpfSc.src.store (RoutingIds::channelCodeFor (master, 1));
              a.lpfSc.amount.store (0.5f);
              f.add (master, 1, 1, 10);
              f.add (audio, 2, 1, 7001);
          },
          { 1, 3, 2 },
          { { 0, 2 } },
          2 },
        { "a key on a Sum bus is a hard edge from its writers", [] (OrderFixture& f)
          {
              auto& a = f.add (audio, 1, 1, 1);
              a.hpfSc.src.store (5009);
              a.hpfSc.amount.store (0.5f);
              f.add (audio, 2, 1, 7009);
          },
          { 2, 1 },
          { { 0, 1 }, { 1, 2 } },
          2 },
        { "a filter key with amount 0 is no key", [] (OrderFixture& f)
          {
              // Code 3 names Audio 2, which is present, so only the missing amount keeps channel 1
              // from waiting for channel 2.
              auto& a = f.add (audio, 1, 1, 1);
              a.hpfSc.src.store (3);
              f.add (audio, 2, 1, 1);
          },
          { 1, 2 },
          { { 0, 2 } },
          2 },
    };

    for (const auto& tc : cases)
    {
        // A new fixture for each case keeps records and builder state from leaking into the next
        // one.
        OrderFixture f;
        tc.setUp (f);
        f.build();
        EXPECT_EQ (f.orderNumbers(), tc.order) << tc.name;
        EXPECT_EQ (f.waves(), tc.waves) << tc.name;
        EXPECT_EQ (f.builder.nonMasterCount, tc.nonMasters) << tc.name;
        EXPECT_TRUE (f.builder.loopReport.isEmpty()) << tc.name;
        for (auto s : f.builder.keyLateSets)
            EXPECT_EQ (s, 0) << tc.name;
    }
}

TEST (ProcessingOrder, sumBusLoopIsReportedByteForByteAndPlacedLastOnePerWave)
{
    OrderFixture f;
    // Channel 1 reads Sum 6 and writes Sum 5, and channel 2 does the reverse, so neither can go
    // first. Channel 3 is free and takes the first wave; the loop members follow in list order,
    // one per wave, and the Master comes after them.
    f.add (audio, 1, 5006, 7005);
    f.add (audio, 2, 5005, 7006);
    f.add (audio, 3, 1, 1);
    f.add (master, 1, 1, 10);
    f.build();
    // The whole text is compared, including the space after the last bracket.
    EXPECT_EQ (f.builder.loopReport, "2 channels in a loop; first ones: [type 0 idx 1 in 5006 out 7005 inBus 6 outBus 5 keys feeds 0/2] "
                                     "[type 0 idx 2 in 5005 out 7006 inBus 5 outBus 6 keys feeds 0/1] ");
    EXPECT_EQ (f.orderNumbers(), (Order { 3, 1, 2, 4 }));
    EXPECT_EQ (f.waves(), (Waves { { 0, 1 }, { 1, 2 }, { 2, 3 } }));
    EXPECT_EQ (f.builder.nonMasterCount, 3);
}

TEST (ProcessingOrder, sevenLoopChannelsAreCountedAndSixDescribed)
{
    OrderFixture f;
    // A ring of seven Aux channels: channel k reads Sum 10 + k and writes the next one's bus.
    for (int k = 1; k <= 7; ++k)
        f.add (aux, k, 5010 + k, 7010 + (k % 7) + 1);
    f.build();
    const auto report = f.builder.loopReport;
    EXPECT_TRUE (report.startsWith ("7 channels in a loop; first ones: ")) << report;
    // Splitting at each bracket gives the leading text plus one token per described channel, hence
    // the minus one.
    EXPECT_EQ (juce::StringArray::fromTokens (report, "[", "").size() - 1, 6) << report;
    EXPECT_TRUE (report.contains ("idx 6 ")) << report;
    EXPECT_FALSE (report.contains ("idx 7 ")) << report;
    // The limit of six applies to the report alone: all seven channels are still ordered, each in
    // its own wave.
    EXPECT_EQ (f.builder.order.size(), 7u);
    EXPECT_EQ (f.builder.waves.size(), 7u);
}

TEST (ProcessingOrder, loopMembersAreFollowedByTheirDependantsAndGroupsComeLast)
{
    OrderFixture f;
    f.add (group, 1, 1, 1); // fed by the loop: a dependant of it
    f.add (aux, 1, 5006, 7005);
    f.add (aux, 2, 5005, 7006);
    // records follows the add order, so entry 1 is the first Aux. This output makes the Group wait
    // for the loop, which is why the report counts three channels although two form the cycle.
    f.records[1]->extraOutputs[0].store (2); // Aux 1 also feeds Group 1
    f.build();
    EXPECT_TRUE (f.builder.loopReport.startsWith ("3 channels in a loop; first ones: ")) << f.builder.loopReport;
    EXPECT_EQ (f.orderNumbers(), (Order { 2, 3, 1 }));
    EXPECT_EQ (f.waves(), (Waves { { 0, 1 }, { 1, 2 }, { 2, 3 } }));
}

TEST (ProcessingOrder, keyOnlyCycleBecomesAKeyLateSetSharingAWave)
{
    OrderFixture f;
    auto& a = f.add (audio, 1, 1, 1);
    auto& b = f.add (audio, 2, 2, 1);
    f.keyOn (a, RoutingIds::channelCodeFor (audio, 2));
    f.keyOn (b, RoutingIds::channelCodeFor (audio, 1));
    f.build();
    EXPECT_TRUE (f.builder.loopReport.isEmpty()) << f.builder.loopReport;
    // Both channels carry set number 1, while 0 means a channel belongs to no set. Neither waits
    // for the other, so they share one wave.
    EXPECT_EQ (f.builder.keyLateSets, (std::vector<int32_t> { 1, 1 }));
    EXPECT_EQ (f.orderNumbers(), (Order { 1, 2 }));
    EXPECT_EQ (f.waves(), (Waves { { 0, 2 } }));
}

TEST (ProcessingOrder, keyCyclePlusSumCycleIsARoutingLoopWithoutKeyLateSet)
{
    OrderFixture f;
    auto& a = f.add (audio, 1, 5006, 7005);
    auto& b = f.add (audio, 2, 5005, 7006);
    // The same mutual keys as in the test before, now on channels that also form a bus cycle. The
    // routing loop wins: it is reported, with key code 3 for Audio 2, and both set numbers stay 0.
    f.keyOn (a, RoutingIds::channelCodeFor (audio, 2));
    f.keyOn (b, RoutingIds::channelCodeFor (audio, 1));
    f.build();
    EXPECT_TRUE (f.builder.loopReport.startsWith ("2 channels in a loop; first ones: [type 0 idx 1 in 5006 out 7005 inBus 6 outBus 5 keys 3 feeds 0/2] "))
        << f.builder.loopReport;
    EXPECT_EQ (f.builder.keyLateSets, (std::vector<int32_t> { 0, 0 }));
}

TEST (ProcessingOrder, oneWayKeyOrdersTheKeyedChannelAfterItsSource)
{
    OrderFixture f;
    auto& a = f.add (audio, 1, 1, 1);
    f.add (audio, 2, 2, 1);
    f.keyOn (a, RoutingIds::channelCodeFor (audio, 2));
    f.build();
    // Without the key both channels would share a wave in list order; the key alone moves channel
    // 1 behind its source.
    EXPECT_EQ (f.orderNumbers(), (Order { 2, 1 }));
    EXPECT_EQ (f.builder.keyLateSets, (std::vector<int32_t> { 0, 0 }));
}

TEST (ProcessingOrder, signatureFollowsRoutingAndKeysOnly)
{
    OrderFixture f;
    auto& a = f.add (audio, 1, 1, 1);
    f.add (audio, 2, 2, 1);
    f.builder.collect (f.list);
    const auto before = f.builder.getSignature();
    a.faderGain.store (0.5f);
    a.muted.store (true);
    f.builder.collect (f.list);
    EXPECT_EQ (f.builder.getSignature(), before);
    a.sendTarget[0].store (2);
    f.builder.collect (f.list);
    EXPECT_NE (f.builder.getSignature(), before);
    // The send is cleared again so that the last comparison can differ through the key alone.
    a.sendTarget[0].store (0);
    f.keyOn (a, 3);
    f.builder.collect (f.list);
    EXPECT_NE (f.builder.getSignature(), before);
}
