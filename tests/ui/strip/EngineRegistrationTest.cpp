// A strip's channel is registered with the mixer's engine: one order update
// for a burst of new strips, Masters after every other channel, and clean
// create/delete cycles while the engine renders on another thread (run this
// binary under ASan and TSan builds for the last one).

#include "StripFixture.h"

#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"
#include "ui/strip/StripGlobals.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
struct EngineStrips : StripFixture
{
    EngineStrips() : device (2, 2, 48000.0, 256)
    {
        ProgramFlags::processing64.store (true);
        engine.retro.enabled.store (false);
        engine.audioDeviceAboutToStart (&device);
        for (auto& v : inputs)
            v.assign (256, 0.0f);
        for (auto& v : outputs)
            v.assign (256, 0.0f);
    }

    void SetUp() override
    {
        StripFixture::SetUp();
        mixerModel.playOn (engine);
    }

    void TearDown() override
    {
        strips.clear();
        StripFixture::TearDown();
    }

    void render()
    {
        const float* in[2] = { inputs[0].data(), inputs[1].data() };
        float* out[2] = { outputs[0].data(), outputs[1].data() };
        engine.audioDeviceIOCallbackWithContext (in, 2, out, 2, 256, {});
    }

    int positionOf (ChannelStrip& s) const
    {
        const auto it = std::find (engine.order.begin(), engine.order.end(), &s.channel().engine());
        return it == engine.order.end() ? -1 : (int) (it - engine.order.begin());
    }

    AudioEngine engine;
    OfflineAudioDevice device;
    std::array<std::vector<float>, 2> inputs, outputs;
};
} // namespace

TEST_F (EngineStrips, tenNewStripsShareOneOrderUpdate)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    ASSERT_FALSE (engine.orderUpdatePending.load());
    for (int i = 1; i <= 10; ++i)
    {
        auto& s = make (ChannelStrip::Audio, i);
        EXPECT_EQ (s.channel().engine().type.load(), 0);
        EXPECT_EQ (s.channel().engine().index.load(), i);
        // Set by the first strip and never cleared in between: only that strip posted.
        EXPECT_TRUE (engine.orderUpdatePending.load()) << i;
    }
    EXPECT_EQ (engine.channels.size(), 10u);
    bool pendingWhenOursRan = true;
    juce::MessageManager::callAsync ([&]
                                     { pendingWhenOursRan = engine.orderUpdatePending.load(); });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (pendingWhenOursRan); // the one update ran before a message posted after the ten
}

TEST_F (EngineStrips, aLaterAudioStripIsOrderedBeforeAnEarlierMaster)
{
    auto& master = make (ChannelStrip::Master, 1);
    auto& audio = make (ChannelStrip::Audio, 1);
    auto& aux = make (ChannelStrip::Aux, 2);
    ASSERT_GE (positionOf (master), 0);
    EXPECT_LT (positionOf (audio), positionOf (master));
    EXPECT_LT (positionOf (aux), positionOf (master));
    EXPECT_EQ (engine.nonMasterCount, 2);
    EXPECT_EQ (master.channel().engine().type.load(), 4);

    forget (audio); // the Audio channel's removal takes its record out
    EXPECT_EQ (engine.channels.size(), 2u);
    EXPECT_EQ (std::find (engine.channels.begin(), engine.channels.end(), &aux.channel().engine()) != engine.channels.end(), true);
}

TEST_F (EngineStrips, withoutAnEngineTheStripStaysUnregistered)
{
    MixerModel withoutEngine;
    auto& s = *strips.emplace_back (std::make_unique<ChannelStrip> (ChannelStrip::Audio, 1));
    withoutEngine.append (s.channelHolder);
    EXPECT_FALSE (s.channel().engine().ready.load());
    EXPECT_TRUE (engine.channels.empty());
}

// A strip is only a view: made alone it joins nothing and installs no plug-in host, and deleted it
// leaves its channel playing (the channel joins and leaves with the mixer).
TEST_F (EngineStrips, aStripMadeOrDeletedNeitherJoinsNorLeavesItsChannel)
{
    auto channel = newDefaultChannel (ChannelStrip::Audio, 1);
    auto inEngine = [&]
    { return std::find (engine.channels.begin(), engine.channels.end(), &channel->engine()) != engine.channels.end(); };
    {
        ChannelStrip alone (channel);
        EXPECT_FALSE (inEngine());
        EXPECT_EQ (channel->hostedLoading(), nullptr);
        EXPECT_EQ (channel->inserts().hostedStates(), nullptr);
    }
    mixerModel.append (channel);
    ASSERT_TRUE (inEngine());
    {
        ChannelStrip shown (channel);
        shown.setSize (100, 800);
    }
    EXPECT_TRUE (inEngine()) << "the strip went, the channel plays on";
    EXPECT_EQ (channel->playingEngine(), &engine);
}

TEST_F (EngineStrips, createAndDeleteCyclesWhileTheEngineRendersAreClean)
{
    make (ChannelStrip::Master, 1);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
                       {
                           while (running.load())
                           {
                               render();
                               ++blocks;
                           } });
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        auto s = std::make_unique<ChannelStrip> ((ChannelStrip::ChannelType) (cycle % 4), cycle + 1);
        mixerModel.append (s->channelHolder);
        s->setSize (100, 800);
        if (cycle % 7 == 0)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        mixerModel.remove (s->channel());
    }
    running.store (false);
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (engine.channels.size(), 1u);
    for (auto& v : outputs)
        for (auto x : v)
            EXPECT_TRUE (std::isfinite (x));
}
