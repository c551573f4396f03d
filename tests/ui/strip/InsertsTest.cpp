// Insert slots while an engine renders: replacing an effect (tail effects ring
// out at the channel's gain, others are deferred), plug-in loads and their
// stale results, and the known-list miss that ends at once.

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"
#include "plugins/HostedPluginEffect.h"
#include "tests/plugins/FakePluginFormat.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
// Runs channels on a real AudioEngine with an offline device and checks what happens to an insert
// effect when it is installed, replaced, restored or loaded late. Plug-in requests go to a
// replaced Channel::pluginCreator, which queues them, so a test decides when and in what order
// they complete. The channel owns its effects and publishes a raw pointer for the engine; a
// replaced effect goes to the engine's fade queue or its graveyard. The creator is static, so the
// fixture saves it and puts it back.
struct PendingLoad
{
    int code = 0;
    // The request's completion, which takes over the effect. It is kept uncalled, so the load
    // stays open, and it may be called after its strip is gone.
    std::function<void (std::unique_ptr<InsertEffect>, juce::String)> done;
};

struct InsertStrips : StripFixture
{
    // The device's 256-sample blocks set the buffer sizes here and the block length in render();
    // the three must change together. Starting the engine with the device gives it the 48000 Hz
    // and 256 samples that a restored effect is later checked against.
    InsertStrips() : device (2, 2, 48000.0, 256)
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
        savedCreator = Channel::pluginCreator;
        Channel::pluginCreator = [this] (int code, std::function<void (std::unique_ptr<InsertEffect>, juce::String)> done)
        { pending.push_back ({ code, std::move (done) }); };
    }

    void TearDown() override
    {
        // Uncalled completions go first, then the strips: the strips live in the base fixture,
        // while the engine they play on is a member here and would be destroyed before them.
        pending.clear();
        strips.clear();
        Channel::pluginCreator = savedCreator;
        StripFixture::TearDown();
    }

    void render()
    {
        const float* in[2] = { inputs[0].data(), inputs[1].data() };
        float* out[2] = { outputs[0].data(), outputs[1].data() };
        engine.audioDeviceIOCallbackWithContext (in, 2, out, 2, 256, {});
    }

    // Wraps a scripted instance in the real HostedPluginEffect, which reports code as its
    // typeCode(), so a test can tell which load was installed. The id is the script, such as
    // fake:Poison;output=nan.
    static std::unique_ptr<InsertEffect> fake (int code, const juce::String& id = "fake:Fake")
    {
        return std::make_unique<HostedPluginEffect> (std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse (id)), code,
                                                     false);
    }

    void put (ChannelStrip& s, int k, int code)
    {
        StripInternals::of (s).insertsSection.ensureInsertSlotItem (k, code, {});
        StripInternals::of (s).insertsSection.setInsertSlotChoice (k, code, false);
        s.channel().setInsertEffect (k, Channel::effectCreator (code));
    }

    AudioEngine engine;
    OfflineAudioDevice device;
    std::array<std::vector<float>, 2> inputs, outputs;
    std::vector<PendingLoad> pending;
    decltype (Channel::pluginCreator) savedCreator;
};
} // namespace

TEST_F (InsertStrips, aReplacedTailEffectRingsOutAtTheChannelsGainOthersAreDeferred)
{
    const struct
    {
        int code;
        bool bypassed, muted;
        bool ringsOut;
        float gain;
    } cases[] = {
        { 5, false, false, true, 0.5f }, // Reverb, unmuted: the fader's gain
        { 5, false, true, true, 0.0f }, // muted: heard at 0
        { 5, true, false, false, 0.0f }, // bypassed: no tail
        { 6, false, false, true, 0.5f }, // Delay
        { 40, false, false, true, 0.5f }, // Vocal Reverb
        { 4, false, false, false, 0.0f }, // Compressor
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        auto& s = make();
        put (s, 0, c.code);
        ASSERT_NE (s.channel().effects()[0], nullptr);
        EXPECT_EQ (s.channel().engine().inserts[0].load(), s.channel().effects()[0].get());
        // Replacing goes by bypass, mute and fader as they are at that moment, so they are set
        // first. Muted with the fader at 0.5, the old Reverb is still queued, at gain 0; bypassed,
        // it skips the queue.
        s.channel().engine().insertBypassed[0].store (c.bypassed);
        s.channel().engine().muted.store (c.muted);
        s.channel().engine().faderGain.store (0.5f);
        // A stored size belongs to the effect being replaced; it must read (0, 0) afterwards, so
        // that the old effect's size does not pass to the new one.
        s.channel().model().setEditorSize (0, { 300, 200 });

        // One engine serves the whole table, so earlier cases may have left entries; each case
        // compares against the sizes just before its own replacement.
        const auto fadingBefore = engine.deletion.fadeQueue.size();
        const auto buriedBefore = engine.deletion.graveyardSize();
        s.channel().setInsertEffect (0, Channel::effectCreator (9));
        EXPECT_EQ (s.channel().engine().inserts[0].load(), s.channel().effects()[0].get());
        EXPECT_EQ (StripInternals::of (s).insertsSection.insertEditorSize (0), std::make_pair (0, 0));
        if (c.ringsOut)
        {
            ASSERT_EQ (engine.deletion.fadeQueue.size(), fadingBefore + 1);
            EXPECT_EQ (engine.deletion.fadeQueueGain.back(), c.gain);
        }
        else
        {
            EXPECT_EQ (engine.deletion.fadeQueue.size(), fadingBefore);
            EXPECT_EQ (engine.deletion.graveyardSize(), buriedBefore + 1);
        }
    }
    // Nothing in and nothing out: no change at all.
    auto& empty = make();
    empty.channel().setInsertEffect (1, nullptr);
    EXPECT_EQ (empty.channel().effects()[1], nullptr);
}

// A channel document restored into a strip makes the built-in effects it names prepared for the
// engine the program plays on, as a chooser's pick makes them: the next block runs them at the
// device's rate and block size.
TEST_F (InsertStrips, aRestoredChannelMakesItsBuiltInEffectsPreparedForTheEngine)
{
    // Records the last prepare() call. A rate of 0.0 and a block of 0 mean that it was never
    // prepared.
    struct Probe final : InsertEffect
    {
        explicit Probe (int c) : code (c) {}
        int typeCode() const override { return code; }
        juce::String name() const override { return "probe"; }
        int numParams() const override { return 0; }
        const ParamInfo* paramInfo (int) const override { return nullptr; }
        void prepare (double sampleRate, int maxBlock) override
        {
            rate = sampleRate;
            block = maxBlock;
        }
        void reset() override {}
        void process (float*, float*, int) override {}
        const int code;
        double rate = 0.0;
        int block = 0;
    };
    const auto savedEffects = Channel::effectCreator;
    Channel::effectCreator = [] (int code)
    { return std::make_unique<Probe> (code); };

    auto& from = make();
    auto settings = from.channel().settings();
    settings.insertId[0] = 4;
    settings.insertId[6] = 9;
    auto document = from.channel().writeIdentity();
    // Starts from a document a real strip wrote and swaps only its settings. getDynamicObject()
    // returns the object the var refers to, so this changes document in place.
    document.getDynamicObject()->setProperty ("settings", ChannelSettings::write (settings));

    auto& s = make();
    s.restoreState (document);
    for (const size_t k : { (size_t) 0, (size_t) 6 })
    {
        SCOPED_TRACE ("slot " + std::to_string (k + 1));
        auto* made = dynamic_cast<Probe*> (s.channel().effects()[k].get());
        ASSERT_NE (made, nullptr);
        EXPECT_EQ (made->rate, 48000.0);
        // The block is a maximum and may be larger than the device's 256, but not smaller.
        EXPECT_GE (made->block, 256);
    }
    Channel::effectCreator = savedEffects;
}

TEST_F (InsertStrips, ofTwoQuickLoadsOnlyTheSecondInstallsWhicheverCompletesLast)
{
    for (const bool firstFinishesLast : { false, true })
    {
        SCOPED_TRACE (firstFinishesLast);
        pending.clear();
        auto& s = make();
        const int a = 0x40000010, b = 0x40000020;
        StripInternals::of (s).insertsSection.ensureInsertSlotItem (0, a, "A");
        StripInternals::of (s).insertsSection.setInsertSlotChoice (0, a, false);
        s.channel().startPluginLoad (0, a, "A", {}, {}, false);
        // The box is dimmed to 0.55 while a load is open and is back at 1 once the wanted one has
        // ended.
        EXPECT_NEAR (StripControls::insertBox (s, 0).getAlpha(), 0.55f, 0.01f);
        StripInternals::of (s).insertsSection.ensureInsertSlotItem (0, b, "B");
        StripInternals::of (s).insertsSection.setInsertSlotChoice (0, b, false);
        // The state travels in MemoryBlock's own base64 form and the fake keeps it decoded, so
        // reading bee below shows that the second load's state reached the second plug-in.
        s.channel().startPluginLoad (0, b, "B", juce::MemoryBlock ("bee", 3).toBase64Encoding(), {}, false);
        ASSERT_EQ (pending.size(), 2u);

        auto finish = [this] (int i)
        { pending[(size_t) i].done (fake (pending[(size_t) i].code), {}); };
        // If the stale load ends first, it must not close the newer one; if it ends last, it must
        // not replace the plug-in already installed. Either way b remains.
        if (firstFinishesLast)
        {
            finish (1);
            finish (0);
        }
        else
        {
            finish (0);
            finish (1);
        }
        ASSERT_NE (s.channel().effects()[0], nullptr);
        EXPECT_EQ (s.channel().effects()[0]->typeCode(), b);
        auto* hosted = dynamic_cast<HostedPluginEffect*> (s.channel().effects()[0].get());
        EXPECT_EQ (dynamic_cast<fakeplugins::FakeInstance*> (hosted->instance.get())->state, "bee");
        EXPECT_EQ (s.channel().inserts().pluginLoadId (0), 0);
        EXPECT_EQ (StripControls::insertBox (s, 0).getAlpha(), 1.0f);
        EXPECT_TRUE (s.channel().inserts().absentPluginState (0).isEmpty());
        EXPECT_TRUE (warnings.empty());
    }
}

TEST_F (InsertStrips, choosingEmptyBeforeTheLoadEndsDropsThePlugin)
{
    auto& s = make();
    const int code = 0x40000030;
    StripInternals::of (s).insertsSection.ensureInsertSlotItem (0, code, "P");
    StripInternals::of (s).insertsSection.setInsertSlotChoice (0, code, false);
    s.channel().startPluginLoad (0, code, "P", {}, {}, false);
    // Code 1 is the empty choice. The request stays queued, so its completion has to find that the
    // slot no longer wants the plug-in.
    StripInternals::of (s).insertsSection.setInsertSlotChoice (0, 1, false);
    ASSERT_EQ (pending.size(), 1u);
    // Counted before the fake is made: with n alive, the fake raises it to n + 1, and the
    // completion must bring it back to n.
    const auto before = fakeplugins::FakeInstance::liveInstances.load();
    pending[0].done (fake (code), {});
    EXPECT_EQ (s.channel().effects()[0], nullptr);
    EXPECT_EQ (fakeplugins::FakeInstance::liveInstances.load(), before); // made for the completion and dropped

    // A strip deleted during a load drops the result too.
    auto& gone = make (ChannelStrip::Audio, 2);
    StripInternals::of (gone).insertsSection.ensureInsertSlotItem (1, code, "P");
    StripInternals::of (gone).insertsSection.setInsertSlotChoice (1, code, false);
    gone.channel().startPluginLoad (1, code, "P", {}, {}, false);
    strips.pop_back();
    pending.back().done (fake (code), {});
    EXPECT_TRUE (warnings.empty());
}

TEST_F (InsertStrips, anUnknownCodeEndsAbsentBeforeTheRequestReturnsAndIsNotRetried)
{
    // The real host: the code is not in its known list, so its completion runs at once.
    Channel::pluginCreator = savedCreator;
    auto& s = make();
    ChannelSettings settings;
    settings.insertId[0] = 0x4ABCDEF1;
    settings.insertPluginName[0] = "Gone";
    // Not interpreted here: the state of a plug-in that can't be loaded has to come back unchanged
    // from captureSettings(), or capturing the channel would lose it.
    settings.insertPluginState[0] = "c3RhdGU=";
    // The completion runs inside this call, so everything below can be checked without pumping
    // messages. The load must already count as ended here, not be marked open after its completion
    // has run.
    s.applySettings (settings);
    EXPECT_EQ (s.channel().inserts().absentPluginId (0), 0x4ABCDEF1);
    EXPECT_EQ (s.channel().inserts().pluginLoadId (0), 0);
    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_EQ (warnings[0], "Plug-In: Could not load the plug-in. It may be unsupported, damaged, or not an effect.");
    EXPECT_EQ (StripControls::insertBox (s, 0).getSelectedId(), 0x4ABCDEF1);

    s.applySettings (settings);
    EXPECT_EQ (warnings.size(), 1u); // not retried
    const auto captured = s.channel().captureSettings();
    EXPECT_EQ (captured.insertPluginName[0], "Gone");
    EXPECT_EQ (captured.insertPluginState[0], "c3RhdGU=");
}

using InsertStripThreads = InsertStrips;

TEST_F (InsertStripThreads, replacingEffectsWhileAudioRunsIsClean)
{
    // The audio thread follows the slot pointer while the message thread replaces the
    // effect a thousand times (the sanitizer builds watch the memory and the races); the
    // slot ends with the last effect set, published to the engine, and the output clean.
    auto& s = make();
    tickMixer(); // the record plays from its first sync
    // The last fatal check before the join: leaving the test with a joinable std::thread would end
    // the process. Results in between are kept in variables and checked afterwards.
    ASSERT_TRUE (s.channel().engine().ready.load());
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread audio ([this, &stop, &blocks, &finite]
                       {
                           while (! stop.load())
                           {
                               render();
                               for (auto& channel : outputs)
                                   for (auto v : channel)
                                       if (! std::isfinite (v))
                                           finite.store (false);
                               blocks.fetch_add (1);
                           } });
    // Polls with pauses of a millisecond, at most 10000 times, so a stalled audio thread gives
    // false after ten seconds or more instead of a hang.
    auto waitForBlocks = [&blocks] (int atLeast)
    {
        for (int i = 0; i < 10000 && blocks.load() < atLeast; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return blocks.load() >= atLeast;
    };
    const bool startedRendering = waitForBlocks (1);
    for (int i = 0; i < 1000; ++i)
    {
        // The two periods mix the ways out: at i = 1 an unbypassed Reverb is replaced and rings
        // out, at i = 2 a Compressor is deferred, at i = 3 a bypassed Reverb is deferred. The last
        // round, i = 999, is odd and installs 4.
        s.channel().engine().insertBypassed[0].store (i % 3 == 0);
        s.channel().setInsertEffect (0, Channel::effectCreator (i % 2 == 0 ? 5 : 4));
    }
    // Two more, because one block may already be under way when the count is read; the second has
    // started after the last replacement.
    const bool renderedAfter = waitForBlocks (blocks.load() + 2);
    stop.store (true);
    audio.join();
    EXPECT_TRUE (startedRendering);
    EXPECT_TRUE (renderedAfter) << "the audio thread kept rendering through the replacements";
    EXPECT_TRUE (finite.load());

    ASSERT_NE (s.channel().effects()[0], nullptr);
    EXPECT_EQ (s.channel().effects()[0]->typeCode(), 4) << "the last effect set";
    EXPECT_EQ (s.channel().engine().inserts[0].load(), s.channel().effects()[0].get());
    for (int k = 1; k < EngineChannel::numInserts; ++k)
        EXPECT_EQ (s.channel().engine().inserts[(size_t) k].load(), nullptr) << k;

    s.channel().setInsertEffect (0, nullptr);
    EXPECT_EQ (s.channel().effects()[0], nullptr);
    EXPECT_EQ (s.channel().engine().inserts[0].load(), nullptr);
}

TEST_F (InsertStrips, aPluginWhoseRecoveriesKeepFailingIsShownSwitchedOffAndTriesAgainWhenSwitchedOn)
{
    // Installs itself for its own lifetime, so the destructor takes it out again even when an
    // ASSERT leaves the test early.
    struct NoticeHost : StripHost
    {
        NoticeHost() { install (this); }
        ~NoticeHost() override { uninstall (this); }
        void showStatusNotice (const juce::String& text) override { notices.add (text); }
        juce::StringArray notices;
    } host;

    auto& s = make();
    const int code = 0x40000050;
    StripInternals::of (s).insertsSection.ensureInsertSlotItem (0, code, "Poison");
    StripInternals::of (s).insertsSection.setInsertSlotChoice (0, code, false);
    s.channel().startPluginLoad (0, code, "Poison", {}, {}, false);
    ASSERT_EQ (pending.size(), 1u);
    pending[0].done (fake (code, "fake:Poison;output=nan"), {});
    auto* hosted = dynamic_cast<HostedPluginEffect*> (s.channel().effects()[0].get());
    ASSERT_NE (hosted, nullptr);
    auto* fake = dynamic_cast<fakeplugins::FakeInstance*> (hosted->instance.get());
    const auto normalTip = StripControls::insertBox (s, 0).getTooltip();

    // Blocks as the audio thread runs them, each followed by a recovery tick.
    std::vector<float> left (256, 0.1f), right (256, 0.1f);
    // Bounded to 20 rounds, so a plug-in that never counts as failed trips the ASSERT below
    // instead of looping for ever. Recovery is a separate call, made between blocks and not within
    // process().
    for (int tick = 0; tick < 20 && ! hosted->hasFailed(); ++tick)
    {
        hosted->process (left.data(), right.data(), 256);
        hosted->recoverIfAsked();
    }
    ASSERT_TRUE (hosted->hasFailed()) << hosted->badOutputBlocks.load() << " bad blocks, " << hosted->recoveries << " recoveries";
    for (int tick = 0; tick < 3; ++tick)
        tickMixer();
    EXPECT_TRUE (StripControls::bypassButton (s, 0).getToggleState());
    EXPECT_TRUE (s.channel().engine().insertBypassed[0].load());
    EXPECT_EQ ((int) StripControls::insertBox (s, 0).getProperties().getWithDefault ("slotOff", 0), 1) << "the switched-off look";
    EXPECT_TRUE (StripControls::insertBox (s, 0).getTooltip().contains ("invalid")) << StripControls::insertBox (s, 0).getTooltip();
    ASSERT_EQ (host.notices.size(), 1) << "told once";
    EXPECT_TRUE (host.notices[0].contains ("Poison")) << host.notices[0];

    const int prepares = fake->prepares;
    StripInternals::of (s).insertsSection.setInsertBypass (0, false);
    EXPECT_EQ (fake->prepares, prepares + 1) << "switched on: prepared once";
    EXPECT_FALSE (hosted->hasFailed());
    // The failure is already cleared by the switch-on itself; this tick must not find an old one
    // and bypass the slot again.
    tickMixer();
    EXPECT_FALSE (s.channel().engine().insertBypassed[0].load());
    EXPECT_EQ (StripControls::insertBox (s, 0).getTooltip(), normalTip);
    EXPECT_EQ (host.notices.size(), 1);
}
