// The stacks, Sum buses and VCA heads of a mixer's channels, asked of the
// channels alone: which channels a stack holds and how deep, which buses are
// taken, what a dissolved stack gives its members back, and which VCA heads
// a channel follows.

#include "mixer/MixerModel.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

namespace
{
constexpr int audio = 0, aux = 2;

/** A mixer of Audio 1-4 with stack Sum 1 (bus 257) holding Audio 2 and the nested stack Sum 2
    (bus 258), which holds Audio 1; Audio 3 outputs to bus 258 but is no member, Audio 4 is
    outside every stack. */
struct Stacks : ::testing::Test
{
    // Stands before the channel references, because members are initialised in declaration order
    // and add() already appends to it.
    MixerModel mixer;
    // The order of these initialisers is the mixer's display order: Audio 1, Sum 1, Sum 2, Audio
    // 2, Audio 3, Audio 4. Audio 1 sits ahead of both heads, so the results can't depend on a head
    // coming before its members.
    Channel &a1 = add (audio, 1), &sum1 = add (aux, 1), &sum2 = add (aux, 2), &a2 = add (audio, 2), &a3 = add (audio, 3), &a4 = add (audio, 4);

    Stacks()
    {
        makeHead (sum1, 257, 0);
        // Where the outermost stack goes on to. Dissolving falls back on this output when a
        // channel has none of its own to return to.
        sum1.setOutput (10);
        makeHead (sum2, 258, 257);
        // A nested head feeds its parent's bus: 7000 + 257. Unlike join(), nothing records an
        // earlier output here, and the dissolve test relies on that.
        sum2.setOutput (7257);
        join (a1, 258, 10);
        join (a2, 257, 4);
        a3.setOutput (7258);
    }

    // The mixer holds the channel by shared pointer, so the reference stays good while later
    // appends grow the list.
    Channel& add (int type, int index) { return mixer[mixer.append (std::make_shared<Channel> (type, index))]; }

    // For a head, stackOf names the bus it sums itself, and stackParent the bus of the stack
    // around it, 0 for none. For a plain member, stackOf names the stack it is in.
    static void makeHead (Channel& c, int bus, int parent)
    {
        c.setInput (ChannelStacks::sumBusInput (bus));
        c.setLink (&ChannelModel::Links::stackHead, true);
        c.setLink (&ChannelModel::Links::stackOf, bus);
        c.setLink (&ChannelModel::Links::stackParent, parent);
    }
    static void join (Channel& c, int bus, int previousOutput)
    {
        c.setLink (&ChannelModel::Links::stackPrevOut, previousOutput);
        c.setLink (&ChannelModel::Links::stackOf, bus);
        c.setOutput (ChannelStacks::sumBusOutput (bus));
    }
};
} // namespace

TEST_F (Stacks, aStackHoldsItsMembersAndTheNestedStacksWithTheirDepths)
{
    const auto stacks = mixer.stacks();
    EXPECT_EQ (stacks.headOf (257), &sum1);
    EXPECT_EQ (stacks.headOf (258), &sum2);
    EXPECT_EQ (stacks.channelsIn (sum1), (std::vector<Channel*> { &a1, &sum2, &a2 })) << "in display order, through the nested stack";
    EXPECT_EQ (stacks.channelsIn (sum2), (std::vector<Channel*> { &a1 }));
    EXPECT_TRUE (stacks.channelsIn (a2).empty()) << "a member heads nothing";

    // Depth counts the stacks around a channel, and a head doesn't count its own: Audio 1 goes
    // through 258 and 257, so 2; Sum 2 is only inside 257, so 1.
    const std::pair<Channel*, int> depths[] = { { &a1, 2 }, { &sum2, 1 }, { &a2, 1 }, { &sum1, 0 }, { &a3, 0 }, { &a4, 0 } };
    for (auto [channel, depth] : depths)
        EXPECT_EQ (stacks.stackDepth (*channel), depth) << channel->identity().name;
    EXPECT_EQ (stacks.enclosingStacks (a1), (std::vector<Channel*> { &sum2, &sum1 }));
    EXPECT_EQ (stacks.enclosingStacks (sum2), (std::vector<Channel*> { &sum2, &sum1 })) << "a head first";

    EXPECT_FALSE (stacks.isInStack (sum1, sum1)) << "no head is in its own stack";
    EXPECT_FALSE (stacks.isInStack (a1, a2)) << "only a head holds channels";
    EXPECT_FALSE (stacks.isInStack (a3, sum2)) << "an output to the bus alone is no membership";

    EXPECT_EQ (stacks.folderList(), (std::vector<std::pair<int, juce::String>> { { 257, sum1.identity().name }, { 258, sum2.identity().name } }));
}

TEST_F (Stacks, aHeadThatNoLongerReadsItsBusHoldsNothingAndALoopOfHeadsEnds)
{
    // Sum 2 keeps its head mark and its stackOf of 258, but now reads bus 259. Being found as the
    // head of 258 takes the matching input as well.
    sum2.setInput (ChannelStacks::sumBusInput (259));
    // The same object is asked again after the links below change, so its answers have to come
    // from the channels as they are now.
    auto stacks = mixer.stacks();
    EXPECT_EQ (stacks.headOf (258), nullptr);
    // The walk ends at the first bus without a head, so Audio 1 doesn't reach Sum 1 either,
    // although Sum 2 still names 257 as its parent.
    EXPECT_EQ (stacks.stackDepth (a1), 0);
    EXPECT_TRUE (stacks.channelsIn (sum2).empty());
    EXPECT_EQ (stacks.folderList().size(), 2u) << "the folder list names every marked head";

    // Sum 1 and Sum 2 each inside the other: the walk up the chain stops.
    sum2.setInput (ChannelStacks::sumBusInput (258));
    // Closes the loop 258 to 257 to 258. Without a limit, the walk up from Audio 1 would not end.
    sum1.setLink (&ChannelModel::Links::stackParent, 258);
    EXPECT_LE (stacks.stackDepth (a1), ChannelStacks::maxStackLevels + 1);
    EXPECT_TRUE (stacks.isInStack (a1, sum1));
}

TEST (ChannelStacksBuses, aSumBusIsInUseByAnInputAnOutputAFurtherOutputOrASend)
{
    struct Case
    {
        const char* what;
        int bus;
        std::function<void (Channel&)> use;
    };
    // High buses are coded by an offset, 7000 for outputs and 6000 for sends. Low ones have codes
    // of their own: input 15 is bus 3 and send 6 is bus 5.
    const Case cases[] = {
        { "input", 300, [] (Channel& c)
          { c.setInput (ChannelStacks::sumBusInput (300)); } },
        { "input of a low bus", 3, [] (Channel& c)
          { c.setInput (15); } },
        { "main output", 301, [] (Channel& c)
          { c.setOutput (7301); } },
        { "further output", 302, [] (Channel& c)
          { c.setExtraOutputs ({ 0, 0, 0, 0, 0, 0, 7302 }); } },
        { "shown send", 303, [] (Channel& c)
          { ChannelModelTestAccess::setSend (c.model(), 0, { 6303 }); } },
        { "hidden send", 304, [] (Channel& c)
          { ChannelModelTestAccess::setSend (c.model(), 7, { 6304 }); } },
        { "send to a low bus", 5, [] (Channel& c)
          { ChannelModelTestAccess::setSend (c.model(), 2, { 6 }); } },
    };
    for (const auto& k : cases)
    {
        MixerModel mixer;
        mixer.append (std::make_shared<Channel> (audio, 1));
        auto& user = mixer[mixer.append (std::make_shared<Channel> (audio, 2))];
        EXPECT_FALSE (mixer.stacks().sumBusInUse (k.bus)) << k.what;
        k.use (user);
        EXPECT_TRUE (mixer.stacks().sumBusInUse (k.bus)) << k.what;
        // Catches a code read one bus off: the send code 6 has to count as bus 5 and leave bus 6
        // free.
        EXPECT_FALSE (mixer.stacks().sumBusInUse (k.bus + 1)) << k.what << ": the next bus stays free";
    }
}

TEST (ChannelStacksBuses, theFirstFreeStackBusSkipsTheTakenOnesAndIsNoneWhenAllAreTaken)
{
    MixerModel mixer;
    auto& c = mixer[mixer.append (std::make_shared<Channel> (audio, 1))];
    EXPECT_EQ (mixer.stacks().firstFreeStackBus(), 257);
    c.setOutput (7257);
    c.setExtraOutputs ({ 7258, 0, 0, 0, 0, 0, 0 });
    // The main output holds 257 and the first further output 258, which leaves 259.
    EXPECT_EQ (mixer.stacks().firstFreeStackBus(), 259);

    // Each channel takes eight buses, one by its main output and seven by its further ones: the
    // first takes 257 to 264, the sixteenth 377 to 384.
    for (int bus = 257; bus <= 384; bus += 8)
    {
        auto& taker = mixer[mixer.append (std::make_shared<Channel> (audio, bus))];
        std::array<int, 7> extra {};
        for (int k = 0; k < 7; ++k)
            extra[(size_t) k] = bus + k + 1 <= 384 ? 7000 + bus + k + 1 : 0;
        taker.setOutput (7000 + bus);
        taker.setExtraOutputs (extra);
    }
    // 0 stands for no free bus, as stack buses start at 257.
    EXPECT_EQ (mixer.stacks().firstFreeStackBus(), 0);
}

TEST_F (Stacks, aDissolvedStackGivesItsMembersTheirOutputBackThroughTheHeadsThatGoToo)
{
    std::vector<std::pair<Channel*, int>> routed;
    // dissolve() chooses the output and leaves setting it to this callback, which also notes the
    // order of the calls.
    const auto route = [&routed] (Channel& c, int output)
    {
        routed.emplace_back (&c, output);
        c.setOutput (output);
    };

    // Sum 2 alone: Audio 1 takes its output from before; Sum 1 still holds Sum 2.
    mixer.stacks().dissolve (sum2, {}, route);
    EXPECT_EQ (routed, (std::vector<std::pair<Channel*, int>> { { &a1, 10 } }));
    EXPECT_EQ (a1.links().stackOf, 0);
    EXPECT_EQ (a1.links().stackPrevOut, 0);
    EXPECT_EQ (a3.settings().outputId, 7258) << "no member, left alone";
    // Dissolving frees the members only; the head's own link to its parent stays.
    EXPECT_EQ (mixer.stacks().stackDepth (sum2), 1);

    mixer.stacks().dissolve (a2, {}, route); // heads nothing
    EXPECT_EQ (routed.size(), 1u);

    // Sum 1: the nested head had no output before it joined and takes Sum 1's own.
    mixer.stacks().dissolve (sum1, {}, route);
    // Audio 1 isn't routed a second time, since it left with Sum 2. Audio 2 returns to the 4 it
    // had on joining.
    EXPECT_EQ (routed, (std::vector<std::pair<Channel*, int>> { { &a1, 10 }, { &sum2, 10 }, { &a2, 4 } }));
    EXPECT_EQ (sum2.links().stackParent, 0);
    EXPECT_TRUE (sum2.links().stackHead) << "a nested head stays a head";
    EXPECT_EQ (a2.links().stackOf, 0);
}

TEST_F (Stacks, aMemberOfADissolvedStackJoinsTheStackItsOldOutputFeeds)
{
    // Audio 1 joined Sum 2 from Sum 1's bus; Sum 2 going alone puts it back in Sum 1.
    a1.setLink (&ChannelModel::Links::stackPrevOut, 7257);
    mixer.stacks().dissolve (sum2, {}, [] (Channel& c, int output)
                             { c.setOutput (output); });
    EXPECT_EQ (a1.settings().outputId, 7257);
    // The restored output 7257 feeds bus 257, which Sum 1 heads, so membership follows the output.
    EXPECT_EQ (a1.links().stackOf, 257);

    // Sum 1 and the nested Sum 2 going together: Audio 1 passes up through both to Sum 1's output.
    join (a1, 258, 7258);
    // The second argument names the heads that go together, so none of their buses can take a
    // member back. Audio 1's old output 7258 leads to Sum 2, whose output 7257 leads to Sum 1,
    // whose output is 10.
    mixer.stacks().dissolve (sum2, { &sum2, &sum1 }, [] (Channel& c, int output)
                             { c.setOutput (output); });
    EXPECT_EQ (a1.settings().outputId, 10);
    EXPECT_EQ (a1.links().stackOf, 0);
}

TEST (MixerModelVcas, theVcasAChannelFollowsAreTheHeadsAboveItWithoutTheFolders)
{
    MixerModel mixer;
    // A vcaNum of 0 makes a channel that heads nothing, and a vcaOf of 0 one that follows nothing.
    auto add = [&mixer] (int vcaNum, int vcaOf, bool folder) -> Channel&
    {
        auto& c = mixer[mixer.append (std::make_shared<Channel> (audio, mixer.size() + 1))];
        c.setLink (&ChannelModel::Links::vcaHead, vcaNum > 0);
        c.setLink (&ChannelModel::Links::vcaNum, vcaNum);
        c.setLink (&ChannelModel::Links::vcaOf, vcaOf);
        c.setLink (&ChannelModel::Links::vcaFolder, folder);
        return c;
    };
    auto& top = add (1, 0, false);
    auto& folder = add (2, 1, true);
    auto& inner = add (3, 2, false);
    auto& member = add (0, 3, false);
    auto& loose = add (0, 0, false);

    // The chain runs from 3 to 2 to 1. The folder, number 2, is left out of the list, but the walk
    // still goes through it to reach the top head.
    EXPECT_EQ (mixer.followedVcas (member), (std::vector<Channel*> { &inner, &top })) << "nearest first, past the folder";
    EXPECT_EQ (mixer.followedVcas (folder), (std::vector<Channel*> { &top }));
    EXPECT_TRUE (mixer.followedVcas (top).empty());
    EXPECT_TRUE (mixer.followedVcas (loose).empty());
}
