// A channel's processing on the tick with no strip and no component: an
// effect chosen in the model is made, prepared for the engine the channel
// joined and published on the next tick, and the engine runs it; an effect
// that leaves a slot goes to that engine's deferred deletion (after a fade at
// the channel's gain when it rings on and was not bypassed); a hosted
// plug-in is loaded through the plug-in host's narrow interface, and a late
// or stale load is dropped.

#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"
#include "mixer/Channel.h"
#include "mixer/HostedPluginLoading.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int reverbCode = 5, eqCode = 2, hostedCode = 0x40000007;
constexpr double rate = 48000.0;
constexpr int block = 256;

/** A built-in effect or a hosted plug-in as the test makes it: counts what the engine asks of it. */
class CountingEffect final : public InsertEffect
{
public:
    explicit CountingEffect (int code) : code (code) {}
    int typeCode() const override { return code; }
    juce::String name() const override { return "counting"; }
    int numParams() const override { return 0; }
    const ParamInfo* paramInfo (int) const override { return nullptr; }
    void prepare (double sampleRate, int maxBlock) override
    {
        preparedRate = sampleRate;
        preparedBlock = maxBlock;
    }
    void reset() override {}
    void process (float*, float*, int) override { ++blocks; }

    const int code;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    int blocks = 0;
    juce::String state;
};

/** The plug-in host's side: loads wait until the test completes them. */
class FakeLoading final : public HostedPluginLoading
{
public:
    mutable std::vector<std::pair<int, Done>> pending;

    juce::String nameForCode (int) const override { return "Far Synth"; }
    void createEffectAsync (int code, Done done) const override { pending.emplace_back (code, std::move (done)); }
    bool isHosted (const InsertEffect& effect) const override { return effect.typeCode() >= hostedCode; }
    bool isHostedInstrument (const InsertEffect&) const override { return false; }
    bool hasFailed (const InsertEffect&) const override { return false; }
    void switchOnAgain (InsertEffect&) const override {}
    juce::String stateText (InsertEffect& effect) const override { return static_cast<CountingEffect&> (effect).state; }
    void restoreState (InsertEffect& effect, const juce::String& text) const override { static_cast<CountingEffect&> (effect).state = text; }
};

/** No heads above, nothing linked. */
class Alone final : public ChannelNeighbours
{
public:
    int vcaHeads (size_t, Heads&) const override { return 0; }
    std::vector<Channel*> linkedChannels (size_t) const override { return {}; }
};

struct ChannelTickFixture : ::testing::Test
{
    ChannelTickFixture() : device (2, 2, rate, block)
    {
        ProgramFlags::processing64.store (true);
        engine.retro.enabled.store (false);
        engine.audioDeviceAboutToStart (&device);
        saved = Channel::effectCreator;
        Channel::effectCreator = [this] (int code)
        {
            auto effect = std::make_unique<CountingEffect> (code);
            made.push_back (effect.get());
            return effect;
        };
        channel.setPluginLoading (&loading);
        channel.joinEngine (engine);
    }

    ~ChannelTickFixture() override
    {
        channel.leaveEngine (&engine);
        engine.audioDeviceStopped();
        Channel::effectCreator = saved;
    }

    void tick()
    {
        Channel* const channels[] = { &channel };
        Channel::runTick (channels, Alone());
        engine.updateOrder();
    }

    void render()
    {
        std::vector<float> in (block, 0.25f), out[2] { std::vector<float> (block), std::vector<float> (block) };
        const float* ins[2] = { in.data(), in.data() };
        float* outs[2] = { out[0].data(), out[1].data() };
        engine.audioDeviceIOCallbackWithContext (ins, 2, outs, 2, block, {});
    }

    OfflineAudioDevice device;
    AudioEngine engine;
    FakeLoading loading;
    Channel channel { 0, 1 };
    std::vector<CountingEffect*> made;
    decltype (Channel::effectCreator) saved;
};
} // namespace

TEST_F (ChannelTickFixture, aBuiltInEffectChosenInTheModelPlaysFromTheNextTick)
{
    tick();
    ChannelModelTestAccess::setInsertSlot (channel.model(), 1, eqCode, false);
    EXPECT_EQ (channel.effects()[1], nullptr); // nothing until the tick
    EXPECT_EQ (channel.engine().inserts[1].load(), nullptr);

    tick();
    ASSERT_EQ (made.size(), 1u);
    auto* eq = made[0];
    EXPECT_EQ (channel.effects()[1].get(), eq);
    EXPECT_EQ (channel.engine().inserts[1].load(), eq);
    EXPECT_EQ (eq->preparedRate, rate); // prepared for the engine the channel joined
    EXPECT_GT (eq->preparedBlock, 0);
    render();
    EXPECT_GT (eq->blocks, 0);

    // An idle tick makes nothing again.
    tick();
    EXPECT_EQ (made.size(), 1u);
}

TEST_F (ChannelTickFixture, anEffectThatLeavesItsSlotGoesToTheEnginesDeferredDeletion)
{
    const struct
    {
        int code;
        bool bypassed, muted, fades;
    } cases[] = {
        { eqCode, false, false, false },
        { reverbCode, false, false, true },
        { reverbCode, false, true, true },
        { reverbCode, true, false, false },
    };
    for (const auto& c : cases)
    {
        ChannelModelTestAccess::setInsertSlot (channel.model(), 2, c.code, c.bypassed);
        tick();
        ASSERT_NE (channel.effects()[2], nullptr);
        auto* leaving = channel.effects()[2].get();
        channel.engine().faderGain.store (0.5f);
        channel.engine().muted.store (c.muted);
        const auto fading = engine.deletion.fadeQueue.size();
        const auto buried = engine.deletion.graveyardSize();

        // Emptied in the model: the tick takes it out of the record and retires it.
        ChannelModelTestAccess::setInsertSlot (channel.model(), 2, 1, false);
        tick();
        EXPECT_EQ (channel.effects()[2], nullptr) << c.code;
        EXPECT_EQ (channel.engine().inserts[2].load(), nullptr) << c.code;
        if (c.fades)
        {
            ASSERT_EQ (engine.deletion.fadeQueue.size(), fading + 1) << c.code;
            EXPECT_EQ (engine.deletion.fadeQueue.back().get(), leaving);
            EXPECT_EQ (engine.deletion.fadeQueueGain.back(), c.muted ? 0.0f : 0.5f);
        }
        else
        {
            EXPECT_EQ (engine.deletion.fadeQueue.size(), fading) << c.code;
            EXPECT_EQ (engine.deletion.graveyardSize(), buried + 1) << c.code;
        }
        channel.engine().muted.store (false);
    }
}

TEST_F (ChannelTickFixture, aHostedPluginLoadsThroughThePluginHostAndALateOrStaleLoadIsDropped)
{
    ChannelModelTestAccess::setInsertSlot (channel.model(), 0, hostedCode, false);
    tick();
    ASSERT_EQ (loading.pending.size(), 1u);
    EXPECT_EQ (loading.pending[0].first, hostedCode);
    EXPECT_EQ (channel.inserts().pluginLoadId (0), hostedCode);
    EXPECT_EQ (channel.inserts().absentPluginName (0), "Far Synth");
    tick(); // a load under way is not asked for again
    EXPECT_EQ (loading.pending.size(), 1u);

    auto arrived = std::make_unique<CountingEffect> (hostedCode);
    auto* plugin = arrived.get();
    loading.pending[0].second (std::move (arrived), {});
    EXPECT_EQ (channel.effects()[0].get(), plugin);
    EXPECT_EQ (channel.engine().inserts[0].load(), plugin);
    EXPECT_EQ (plugin->preparedRate, rate);
    EXPECT_EQ (channel.inserts().pluginLoadId (0), 0);

    // Another choice before the load arrives: the first load's result is stale.
    ChannelModelTestAccess::setInsertSlot (channel.model(), 1, hostedCode, false);
    tick();
    ChannelModelTestAccess::setInsertSlot (channel.model(), 1, hostedCode + 1, false);
    tick();
    ASSERT_EQ (loading.pending.size(), 3u);
    loading.pending[1].second (std::make_unique<CountingEffect> (hostedCode), {});
    EXPECT_EQ (channel.effects()[1], nullptr);

    // A channel that has left its engine takes no more effects.
    channel.leaveEngine (&engine);
    loading.pending[2].second (std::make_unique<CountingEffect> (hostedCode + 1), {});
    EXPECT_EQ (channel.effects()[1], nullptr);
    EXPECT_EQ (channel.engine().inserts[1].load(), nullptr);
}
