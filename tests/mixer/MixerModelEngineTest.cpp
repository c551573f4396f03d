// The mixer model with the engine and the plug-in host it was handed, and no
// strip anywhere: a channel added joins the engine and loads its plug-ins
// through the host, a channel removed leaves (a load that arrives later is
// dropped), a removal that rings out hands the engine only the effects that
// ring on and sound, and the tick walks the model's own list with the
// model's VCA heads and links, sparing what a view hints.

#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"
#include "mixer/HostedPluginLoading.h"
#include "mixer/HostedPluginStates.h"
#include "mixer/MixerModel.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr int compressorCode = 4, reverbCode = 5, delayCode = 6, hostedCode = 0x40000007;
constexpr double rate = 48000.0;
constexpr int block = 256;

/** An effect that counts the blocks the engine runs it for. */
class CountingEffect final : public InsertEffect
{
public:
    explicit CountingEffect (int c) : code (c) {}
    int typeCode() const override { return code; }
    juce::String name() const override { return "counting"; }
    int numParams() const override { return 0; }
    const ParamInfo* paramInfo (int) const override { return nullptr; }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override { ++blocks; }

    const int code;
    int blocks = 0;
};

/** The plug-in host's making of plug-ins: loads wait until the test completes them. */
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
    juce::String stateText (InsertEffect&) const override { return {}; }
    void restoreState (InsertEffect&, const juce::String&) const override {}
};

/** The plug-in host's answers about states: none of the test's effects is hosted for it. */
class FakeStates final : public HostedPluginStates
{
public:
    std::optional<juce::String> hostedName (const InsertEffect&) const override { return std::nullopt; }
    juce::String hostedState (InsertEffect&, bool) const override { return {}; }
    juce::String resolvePooled (const juce::String& text) const override { return text; }
    juce::String pool (const juce::String& text) const override { return text; }
};

bool inEngine (const AudioEngine& engine, const Channel& channel)
{
    return std::find (engine.channels.begin(), engine.channels.end(), &channel.engine()) != engine.channels.end();
}

struct PlayingMixer : ::testing::Test
{
    PlayingMixer() : device (2, 2, rate, block)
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
    }

    ~PlayingMixer() override
    {
        mixer.clear();
        engine.audioDeviceStopped();
        Channel::effectCreator = saved;
    }

    Channel& add (int type, int index)
    {
        return mixer[mixer.append (std::make_shared<Channel> (type, index))];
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
    FakeStates states;
    MixerModel mixer;
    /** The built-in effects the channels' ticks made, in the order made. */
    std::vector<CountingEffect*> made;
    decltype (Channel::effectCreator) saved;
};
} // namespace

// A channel plays and loads its plug-ins because the model took it in, not because a view was
// made: one in the list when the model is handed the engine and one added later both join it and
// take the host (a channel's own host stays); one removed leaves at once (out of the engine's
// lists, its slot pointers cleared), and a plug-in that arrives for it afterwards is dropped;
// the channels still in a model that goes leave with it.
TEST_F (PlayingMixer, aChannelAddedJoinsTheEngineAndTakesThePluginHostAndOneRemovedLeaves)
{
    auto& early = add (0, 1);
    EXPECT_FALSE (inEngine (engine, early)) << "no engine handed yet";
    mixer.playOn (engine);
    // Handed the engine alone, before any plug-in host: the load step joins channels too.
    EXPECT_TRUE (inEngine (engine, early)) << "the engine joins a channel already in the list";
    EXPECT_EQ (early.playingEngine(), &engine);
    EXPECT_EQ (engine.channels.size(), 1u);
    mixer.loadPluginsThrough (loading, states);
    auto& master = add (Channel::masterType, 1);
    FakeLoading own;
    auto ownHost = std::make_shared<Channel> (0, 2);
    ownHost->setPluginLoading (&own);
    auto& kept = mixer[mixer.append (ownHost)];

    for (auto* c : { &early, &master, &kept })
    {
        EXPECT_TRUE (inEngine (engine, *c)) << c->identity().index;
        EXPECT_EQ (c->playingEngine(), &engine);
        EXPECT_EQ (c->inserts().hostedStates(), &states);
    }
    EXPECT_EQ (master.engine().type.load(), Channel::masterType);
    EXPECT_EQ (engine.channels.size(), 3u) << "each joined once";
    EXPECT_EQ (early.hostedLoading(), &loading);
    EXPECT_EQ (kept.hostedLoading(), &own) << "a channel's own host stays";

    // A load asked for before the removal arrives after it.
    const auto removed = mixer.holder (0);
    removed->setInsertEffect (1, std::make_unique<CountingEffect> (compressorCode));
    removed->startPluginLoad (0, hostedCode, "Far Synth", {}, {}, false);
    ASSERT_EQ (loading.pending.size(), 1u);
    ASSERT_TRUE (mixer.remove (*removed));
    EXPECT_FALSE (inEngine (engine, *removed));
    EXPECT_EQ (removed->playingEngine(), nullptr);
    for (const auto& slot : removed->engine().inserts)
        EXPECT_EQ (slot.load(), nullptr);
    EXPECT_NE (removed->effects()[1], nullptr) << "a cut removal leaves the effects with the channel";
    loading.pending.front().second (std::make_unique<CountingEffect> (hostedCode), {});
    EXPECT_EQ (removed->effects()[0], nullptr) << "a load for a channel that left is dropped";
    render();

    {
        MixerModel passing;
        passing.playOn (engine);
        passing.append (std::make_shared<Channel> (2, 1));
        EXPECT_EQ (engine.channels.size(), 3u);
    }
    EXPECT_EQ (engine.channels.size(), 2u) << "a model that goes takes its channels out";
}

// A listener told of a new channel (a view that makes its strip, the web remote listing it) finds
// it playing and holding the plug-in host, whether appended or inserted, of every type.
TEST_F (PlayingMixer, aListenerToldOfANewChannelFindsItInTheEngineWithThePluginHost)
{
    struct Told final : MixerModel::Listener
    {
        const AudioEngine& engine;
        const HostedPluginLoading& host;
        std::vector<std::pair<bool, bool>> seen; // in the engine, the host taken
        explicit Told (const AudioEngine& e, const HostedPluginLoading& h) : engine (e), host (h) {}
        void channelAdded (Channel& channel, int) override { seen.emplace_back (inEngine (engine, channel), channel.hostedLoading() == &host); }
        void channelRemoved (Channel&, int) override {}
        void channelMoved (Channel&, int, int) override {}
    } told (engine, loading);
    mixer.playOn (engine);
    mixer.loadPluginsThrough (loading, states);
    mixer.addListener (told);
    for (int type = 0; type <= ChannelTypes::lastType; ++type)
    {
        mixer.append (std::make_shared<Channel> (type, 1));
        mixer.insert (std::make_shared<Channel> (type, 2), 0);
    }
    mixer.removeListener (told);
    EXPECT_EQ (told.seen, (std::vector<std::pair<bool, bool>> (2 * (ChannelTypes::lastType + 1), { true, true })));
}

// A channel removed ringing out hands the engine, as its tail, the effects that ring on and were
// sounding (a bypassed delay and a compressor stay with the channel); the engine runs the tail in
// the blocks after, and no longer the channel. A removal that cuts hands over nothing.
TEST_F (PlayingMixer, aRemovalThatRingsOutHandsTheEngineOnlyTheSoundingEffectsThatRingOn)
{
    mixer.playOn (engine);
    for (const bool ringingOut : { true, false })
    {
        made.clear();
        auto& c = add (0, ringingOut ? 1 : 2);
        ChannelModelTestAccess::setInsertSlot (c.model(), 0, reverbCode, false);
        ChannelModelTestAccess::setInsertSlot (c.model(), 1, delayCode, true);
        ChannelModelTestAccess::setInsertSlot (c.model(), 2, compressorCode, false);
        mixer.runListTick();
        engine.updateOrder();
        render();
        ASSERT_EQ (made.size(), 3u);
        auto *reverb = made[0], *delay = made[1], *compressor = made[2];
        ASSERT_GT (compressor->blocks, 0) << "the channel plays";
        const auto holder = mixer.holder (mixer.indexOf (&c));
        const auto tailsBefore = engine.deletion.channelTailCount();
        ASSERT_TRUE (ringingOut ? mixer.removeRingingOut (*holder) : mixer.remove (*holder));

        EXPECT_FALSE (inEngine (engine, *holder));
        EXPECT_EQ (holder->effects()[0] == nullptr, ringingOut) << "the sounding reverb goes with the tail";
        EXPECT_EQ (holder->effects()[1].get(), delay) << "a bypassed delay stays";
        EXPECT_EQ (holder->effects()[2].get(), compressor) << "a compressor rings on no tail";
        ASSERT_EQ (engine.deletion.channelTailCount(), tailsBefore + (ringingOut ? 1u : 0u));
        if (ringingOut)
        {
            const auto& tail = engine.deletion.channelTail (tailsBefore);
            EXPECT_EQ (tail.numEffects, 1);
            EXPECT_EQ (tail.effects[0].get(), reverb);
        }
        const int reverbBlocks = reverb->blocks, compressorBlocks = compressor->blocks;
        render();
        render();
        EXPECT_EQ (reverb->blocks > reverbBlocks, ringingOut) << "the engine runs the tail, and only a tail";
        EXPECT_EQ (compressor->blocks, compressorBlocks) << "nothing runs the channel once it left";
    }
}

// The tick runs over the model's own list with no strip: a member of a VCA takes its head's level
// as the model links them, a hosted plug-in the model chose is asked of the plug-in host it was
// handed and plays once it arrives, and a view's hint spares only the positions it marks, the
// view told around each channel that runs, in list order.
TEST_F (PlayingMixer, theTickWalksTheModelsListSoAChannelWithoutAViewPlaysAndLoadsItsPlugin)
{
    mixer.playOn (engine);
    mixer.loadPluginsThrough (loading, states);
    auto& head = add (0, 1);
    auto& member = add (0, 2);
    auto& alone = add (0, 3);
    auto& instrument = add (1, 1);
    auto& spared = add (0, 4);
    head.setLink (&ChannelModel::Links::vcaHead, true);
    head.setLink (&ChannelModel::Links::vcaNum, 1);
    ChannelModelTestAccess::setFader (head.model(), -10.0);
    member.setLink (&ChannelModel::Links::vcaOf, 1);
    ChannelModelTestAccess::setFader (alone.model(), -10.0);
    ChannelModelTestAccess::setInsertSlot (instrument.model(), 0, hostedCode, false);

    struct Told
    {
        const MixerModel& mixer;
        std::vector<std::pair<char, size_t>> calls;
        void aheadOf (size_t at) { calls.emplace_back ('a', at); }
        void channelTicked (size_t at)
        {
            calls.emplace_back ('t', at);
            EXPECT_TRUE (mixer[(int) at].engine().ready.load()) << "told after the channel's tick, position " << at;
        }
    } view { mixer, {} };
    const std::uint8_t spares[] = { 0, 0, 0, 0, 1 };
    mixer.runListTick (view, spares);

    const std::vector<std::pair<char, size_t>> expected { { 'a', 0 }, { 't', 0 }, { 'a', 1 }, { 't', 1 }, { 'a', 2 }, { 't', 2 }, { 'a', 3 }, { 't', 3 } };
    EXPECT_EQ (view.calls, expected);
    EXPECT_FALSE (spared.engine().ready.load()) << "the hinted position waits";
    EXPECT_NEAR (member.engine().faderGain.load(), alone.engine().faderGain.load(), 1e-6f) << "the head's -10 dB reach its member";
    EXPECT_NEAR (alone.engine().faderGain.load(), std::pow (10.0f, -0.5f), 1e-5f);

    ASSERT_EQ (loading.pending.size(), 1u);
    EXPECT_EQ (loading.pending.front().first, hostedCode);
    auto arriving = std::make_unique<CountingEffect> (hostedCode);
    auto* plugin = arriving.get();
    loading.pending.front().second (std::move (arriving), {});
    EXPECT_EQ (instrument.effects()[0].get(), plugin);
    mixer.runListTick();
    EXPECT_TRUE (spared.engine().ready.load()) << "a tick with no hint runs every channel";
    engine.updateOrder();
    render();
    EXPECT_GT (plugin->blocks, 0) << "the engine runs the plug-in of a channel no view shows";
}

// The heads a tick finds (from its table of heads by number) are the model's own answer
// (vcaHeadsAbove) for every layout of links, the awkward ones included.
TEST (MixerModelNeighbours, theTicksVcaHeadsAreTheModelsAnswerForEveryLayout)
{
    struct Link
    {
        bool head;
        int num, of;
    };
    const struct
    {
        const char* what;
        std::vector<Link> links;
    } layouts[] = {
        { "a chain of three", { { true, 1, 0 }, { true, 2, 1 }, { true, 3, 2 }, { false, 0, 3 } } },
        { "two heads of one number: the last one counts", { { true, 1, 0 }, { false, 0, 1 }, { true, 1, 0 } } },
        { "a head following its own number takes the other one", { { true, 1, 0 }, { true, 1, 1 } } },
        { "a loop ends the walk", { { true, 1, 2 }, { true, 2, 1 }, { false, 0, 1 } } },
        { "no head of the number", { { false, 0, 5 }, { true, 1, 0 } } },
    };
    for (const auto& layout : layouts)
    {
        MixerModel mixer;
        for (size_t k = 0; k < layout.links.size(); ++k)
        {
            auto& c = mixer[mixer.append (std::make_shared<Channel> (0, (int) k + 1))];
            c.setLink (&ChannelModel::Links::vcaHead, layout.links[k].head);
            c.setLink (&ChannelModel::Links::vcaNum, layout.links[k].num);
            c.setLink (&ChannelModel::Links::vcaOf, layout.links[k].of);
        }
        const MixerModel::ListNeighbours neighbours (mixer);
        for (int at = 0; at < mixer.size(); ++at)
        {
            std::array<Channel*, MixerModel::maxVcaDepth> expected {};
            const int n = mixer.vcaHeadsAbove (mixer[at], expected);
            ChannelNeighbours::Heads found {};
            ASSERT_EQ (neighbours.vcaHeads ((size_t) at, found), n) << layout.what << ", position " << at;
            for (int i = 0; i < n; ++i)
                EXPECT_EQ (found[(size_t) i], expected[(size_t) i]) << layout.what << ", position " << at << ", head " << i;
        }
    }
}
