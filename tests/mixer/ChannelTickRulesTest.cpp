// What a channel's tick decides with no engine and no view: when it writes the
// record's fields (a VCA head above moved, and every 30 ticks anyway), whether
// the chain makes sound of its own, when it runs the slots again, which failed
// plug-ins it switches off itself, and which parameter changes it carries to
// the linked channels (the same effect only, never the key, never back).

#include "mixer/Channel.h"
#include "mixer/HostedPluginLoading.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr int plainCode = 2, otherCode = 3, generatorCode = 9, hostedCode = 0x40000007;

/** A built-in effect of any code with three parameters (0..1, 0.5 at first); parameter 0 is
    its key when asked, and it makes sound of its own when asked. */
class ParamEffect final : public InsertEffect
{
public:
    explicit ParamEffect (int c, bool keyed = false, bool generator = false) : code (c), keyed (keyed), generator (generator)
    {
        setParamsToDefaults();
    }
    int typeCode() const override { return code; }
    juce::String name() const override { return "params " + juce::String (code); }
    int numParams() const override { return 3; }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < 3 ? &info : nullptr; }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}
    int keyParamIndex() const override { return keyed ? 0 : -1; }
    bool isGenerator() const override { return generator; }

    bool failed = false;

private:
    const int code;
    const bool keyed, generator;
    ParamInfo info { "Value", 0.0f, 1.0f, 0.5f };
};

/** The plug-in host's side: a hosted effect fails when the test says so. */
class FailingLoading final : public HostedPluginLoading
{
public:
    juce::String nameForCode (int) const override { return "Far Synth"; }
    void createEffectAsync (int, Done) const override {}
    bool isHosted (const InsertEffect& e) const override { return e.typeCode() >= hostedCode; }
    bool isHostedInstrument (const InsertEffect&) const override { return false; }
    bool hasFailed (const InsertEffect& e) const override { return static_cast<const ParamEffect&> (e).failed; }
    void switchOnAgain (InsertEffect&) const override {}
    juce::String stateText (InsertEffect&) const override { return {}; }
    void restoreState (InsertEffect&, const juce::String&) const override {}
};

/** The tick's list: heads[at] are the VCA heads above position at, every channel is linked to
    every other one. */
struct Neighbours final : ChannelNeighbours
{
    std::vector<Channel*> channels;
    std::vector<std::vector<const Channel*>> heads;

    int vcaHeads (size_t at, Heads& out) const override
    {
        if (at >= heads.size())
            return 0;
        for (size_t i = 0; i < heads[at].size(); ++i)
            out[i] = heads[at][i];
        return (int) heads[at].size();
    }
    std::vector<Channel*> linkedChannels (size_t at) const override
    {
        std::vector<Channel*> others;
        for (size_t i = 0; i < channels.size(); ++i)
            if (i != at)
                others.push_back (channels[i]);
        return others;
    }
    void tick() const { Channel::runTick (channels, *this); }
};

/** A view of the slots that notes the failures it is told of. */
struct NotingView final : InsertSlotsView
{
    std::vector<int> failedSlots;
    void slotEffectLeaving (int) override {}
    void slotEffectPlaced (int) override {}
    void builtInMadeForChoice (int) override {}
    bool opensEditorOnArrival (int) const override { return false; }
    void pluginLoadStarted (int) override {}
    void pluginLoadEnded (int) override {}
    void openEditor (int) override {}
    void pluginLoadFailed (int, const juce::String&) override {}
    void hostedFailureChanged (int k, bool failed, const juce::String&) override
    {
        if (failed)
            failedSlots.push_back (k);
    }
};

/** Replaces the making of built-in effects for a test. */
struct ScopedCreator
{
    explicit ScopedCreator (decltype (Channel::effectCreator) creator) : saved (Channel::effectCreator)
    {
        Channel::effectCreator = std::move (creator);
    }
    ~ScopedCreator() { Channel::effectCreator = saved; }
    decltype (Channel::effectCreator) saved;
};

/** Ticks until the first rewrite (spread over the first 30 ticks by the channel's address) has
    come, so that the next 29 idle ticks write nothing. */
void tickPastFirstRewrite (const Neighbours& list, const Channel& watched)
{
    list.tick();
    for (int t = 0; t < 31 && ! watched.tickState.tick.wroteFields; ++t)
        list.tick();
    ASSERT_TRUE (watched.tickState.tick.wroteFields);
}
} // namespace

// A member follows a change of the head above it on the next tick; a field another writer put
// wrong is left alone by idle ticks and put back by the 30th.
TEST (ChannelTickRules, theFieldsAreWrittenWhenAHeadAboveMovesAndEveryThirtyTicksAnyway)
{
    Channel head { 2, 1 }, member { 0, 1 };
    head.setLink (&ChannelModel::Links::vcaHead, true);
    head.setLink (&ChannelModel::Links::vcaNum, 1);
    member.setLink (&ChannelModel::Links::vcaOf, 1);
    Neighbours list;
    list.channels = { &head, &member };
    list.heads = { {}, { &head } };
    tickPastFirstRewrite (list, member);
    ASSERT_FLOAT_EQ (member.engine().faderGain.load(), 1.0f);

    ChannelModelTestAccess::setFader (head.model(), -6.0);
    list.tick();
    EXPECT_TRUE (member.tickState.tick.wroteFields) << "the head moved";
    EXPECT_NEAR (member.engine().faderGain.load(), std::pow (10.0f, -6.0f / 20.0f), 1e-5f);
    EXPECT_NEAR (member.tickState.vcaLevelDb, -6.0, 1e-9);

    member.engine().faderGain.store (0.123f); // another writer
    for (int t = 1; t < 30; ++t)
    {
        list.tick();
        ASSERT_FALSE (member.tickState.tick.wroteFields) << "idle tick " << t;
    }
    EXPECT_EQ (member.engine().faderGain.load(), 0.123f);
    list.tick();
    EXPECT_TRUE (member.tickState.tick.wroteFields) << "the 30th tick";
    EXPECT_NEAR (member.engine().faderGain.load(), std::pow (10.0f, -6.0f / 20.0f), 1e-5f) << "put back";
}

// A generator makes the chain sound of its own unless its slot is bypassed, in a shown slot or
// a hidden one.
TEST (ChannelTickRules, onlyAGeneratorThatIsNotBypassedMakesTheChainSoundOfItsOwn)
{
    const ScopedCreator creator ([] (int code)
                                 { return std::make_unique<ParamEffect> (code, false, code == generatorCode); });
    const struct
    {
        int slot, code;
        bool bypassed, generates;
    } cases[] = {
        { 0, generatorCode, false, true },
        { 0, generatorCode, true, false },
        { 6, generatorCode, false, true },
        { 6, generatorCode, true, false },
        { 1, plainCode, false, false },
    };
    for (const auto& c : cases)
    {
        Channel channel { 1, 1 };
        Neighbours list;
        list.channels = { &channel };
        ChannelModelTestAccess::setInsertSlot (channel.model(), c.slot, c.code, c.bypassed);
        list.tick();
        ASSERT_NE (channel.effects()[(size_t) c.slot], nullptr);
        EXPECT_EQ (channel.engine().generatorActive.load(), c.generates) << "slot " << c.slot << ", bypassed " << c.bypassed;
        // The bypass switched over: the next tick follows it.
        ChannelModelTestAccess::setInsertBypassed (channel.model(), c.slot, ! c.bypassed);
        list.tick();
        EXPECT_EQ (channel.engine().generatorActive.load(), c.code == generatorCode && c.bypassed) << "slot " << c.slot << " switched";
    }
}

// A built-in effect that could not be made leaves its slot chosen but empty: the slots are run
// again on the next tick, though nothing else moved, and it is made then.
TEST (ChannelTickRules, aSlotChosenButNotYetMadeIsTriedAgainOnAnIdleTick)
{
    int asked = 0;
    const ScopedCreator creator ([&asked] (int code) -> std::unique_ptr<InsertEffect>
                                 {
                                     if (++asked == 1)
                                         return nullptr; // not this time
                                     return std::make_unique<ParamEffect> (code); });
    Channel channel { 0, 1 };
    Neighbours list;
    list.channels = { &channel };
    tickPastFirstRewrite (list, channel);

    ChannelModelTestAccess::setInsertSlot (channel.model(), 3, plainCode, false);
    list.tick();
    EXPECT_EQ (channel.effects()[3], nullptr);
    EXPECT_FALSE (channel.tickState.tick.slotsEmpty) << "a slot is chosen";
    list.tick(); // idle: nothing moved in the model
    EXPECT_FALSE (channel.tickState.tick.wroteFields);
    ASSERT_NE (channel.effects()[3], nullptr) << "made on the next tick";
    EXPECT_EQ (asked, 2);
}

// A hosted plug-in that failed is switched off by the tick in the model, in a shown slot or a
// hidden one, whether or not a view shows the channel; a view is told once, and its switch
// follows the model.
TEST (ChannelTickRules, aFailedPluginIsSwitchedOffByTheTickWithOrWithoutAView)
{
    const struct
    {
        int slot;
        bool withView;
    } cases[] = {
        { 0, true },
        { 3, true },
        { 4, true },
        { 7, true },
        { 0, false },
        { 5, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("slot " + std::to_string (c.slot) + (c.withView ? ", a view" : ", no view"));
        FailingLoading loading;
        NotingView view;
        Channel channel { 0, 1 };
        channel.setPluginLoading (&loading);
        if (c.withView)
            channel.setSlotsView (&view);
        Neighbours list;
        list.channels = { &channel };
        ChannelModelTestAccess::setInsertSlot (channel.model(), c.slot, hostedCode, false);
        auto plugin = std::make_unique<ParamEffect> (hostedCode);
        auto* placed = plugin.get();
        channel.setInsertEffect (c.slot, std::move (plugin));
        list.tick();
        ASSERT_EQ (channel.effects()[(size_t) c.slot].get(), placed) << "the tick keeps the plug-in its slot holds";
        EXPECT_FALSE (channel.insertSlotBypassed (c.slot));

        placed->failed = true;
        list.tick();
        EXPECT_TRUE (channel.insertSlotBypassed (c.slot));
        if (c.withView)
        {
            EXPECT_EQ (view.failedSlots, std::vector<int> { c.slot }) << "the view is told";
        }
        list.tick();
        EXPECT_EQ (view.failedSlots.size(), c.withView ? 1u : 0u) << "told once";
        channel.setSlotsView (nullptr);
    }
}

// A parameter moved on one channel reaches the same effect in the same slot of the linked
// channels, but neither another effect in that slot nor through the key parameter, and the
// follower does not send the value back: a later move of the first channel's knob stands.
TEST (ChannelTickRules, aLinkedParameterReachesTheSameEffectOnlyNotTheKeyAndIsNotSentBack)
{
    Channel follower { 0, 1 }, leader { 0, 2 }, other { 0, 3 };
    Neighbours list;
    list.channels = { &follower, &leader, &other }; // the follower ticks first
    auto place = [] (Channel& c, int code)
    {
        ChannelModelTestAccess::setInsertSlot (c.model(), 0, code, false);
        c.setInsertEffect (0, std::make_unique<ParamEffect> (code, true));
    };
    place (follower, plainCode);
    place (leader, plainCode);
    place (other, otherCode); // another effect in the same slot, with as many parameters
    list.tick(); // each effect's values are remembered
    auto param = [] (Channel& c, int i)
    { return c.effects()[0]->getParam (i); };

    leader.effects()[0]->setParamClamped (1, 0.9f);
    leader.effects()[0]->setParamClamped (0, 0.1f); // the key
    list.tick();
    EXPECT_FLOAT_EQ (param (follower, 1), 0.9f) << "carried";
    EXPECT_FLOAT_EQ (param (follower, 0), 0.5f) << "the key parameter stays each channel's own";
    EXPECT_FLOAT_EQ (param (other, 1), 0.5f) << "another effect takes nothing";

    // The knob moves again before the follower's next tick, which runs first.
    leader.effects()[0]->setParamClamped (1, 0.2f);
    list.tick();
    EXPECT_FLOAT_EQ (param (leader, 1), 0.2f) << "the follower sent the old value back";
    EXPECT_FLOAT_EQ (param (follower, 1), 0.2f);
    list.tick();
    EXPECT_FLOAT_EQ (param (leader, 1), 0.2f);
    EXPECT_FLOAT_EQ (param (other, 1), 0.5f);
}
