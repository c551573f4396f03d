// The processing order, channel registration, deferred deletion and the
// worker pool as the engine runs them.

#include "../core/EngineTestSupport.h"
#include "engine/order/DelayCompensation.h"
#include "engine/order/ProcessingOrder.h"
#include "tests/support/Analysis.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MessagePump.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <thread>

using namespace enginetest;

namespace
{
using Waves = std::vector<std::pair<int, int>>;

Waves wavesOf (const AudioEngine& e)
{
    Waves out;
    for (const auto& w : e.waves)
        out.push_back ({ w.begin, w.end });
    return out;
}

/** Counts how often the engine lock was taken, by probing from a helper thread is
    not possible; instead the lock holder's name is reset and checked. */
void forgetHolder (AudioEngine& e)
{
    e.lockHolderName.store ("");
}

constexpr int audio = RoutingIds::audioChannel, group = RoutingIds::groupChannel, master = RoutingIds::masterChannel,
              aux = RoutingIds::auxChannel;
} // namespace

TEST (ChannelRegistration, addPatchesOrderAndWavesUntilTheRebuild)
{
    EngineRig rig;
    rig.start();
    auto& m = rig.add (master, 1, 1, 10);
    EXPECT_EQ (rig.engine.order, (std::vector<EngineChannel*> { &m }));
    EXPECT_TRUE (rig.engine.waves.empty());
    EXPECT_EQ (rig.engine.nonMasterCount, 0);

    auto& a = rig.add (audio, 1, 1, 1);
    auto& b = rig.add (audio, 2, 2, 1);
    EXPECT_EQ (rig.engine.order, (std::vector<EngineChannel*> { &a, &b, &m }));
    EXPECT_EQ (wavesOf (rig.engine), (Waves { { 0, 1 }, { 1, 2 } }));
    EXPECT_EQ (rig.engine.nonMasterCount, 2);
    EXPECT_EQ (rig.engine.jobPerm.size(), 3u);
    EXPECT_EQ (rig.engine.waveCostOrder.size(), 3u);
    EXPECT_TRUE (rig.engine.orderSignature.empty());

    rig.engine.updateOrder();
    EXPECT_EQ (wavesOf (rig.engine), (Waves { { 0, 2 } }));
    EXPECT_FALSE (rig.engine.orderSignature.empty());
    EXPECT_GE (rig.engine.order.capacity(), 1024u);
    EXPECT_GE (rig.engine.jobPerm.capacity(), 1024u);
}

TEST (ChannelRegistration, removeShrinksOrDropsItsWaveAndClearsTheMonitor)
{
    EngineRig rig;
    rig.start();
    auto& a = rig.add (audio, 1, 1, 7005);
    auto& b = rig.add (aux, 1, 5005, 1);
    auto& c = rig.add (aux, 2, 5005, 1);
    auto& d = rig.add (aux, 3, 5005, 1);
    auto& m = rig.add (master, 1, 1, 10);
    rig.engine.updateOrder();
    ASSERT_EQ (wavesOf (rig.engine), (Waves { { 0, 1 }, { 1, 4 } }));

    rig.engine.monitorChannel.store (&c);
    rig.engine.removeChannel (&c); // inside the wave of three
    EXPECT_EQ (wavesOf (rig.engine), (Waves { { 0, 1 }, { 1, 3 } }));
    EXPECT_EQ (rig.engine.monitorChannel.load(), nullptr);
    rig.engine.removeChannel (&a); // the only channel of its wave
    EXPECT_EQ (wavesOf (rig.engine), (Waves { { 0, 2 } }));
    EXPECT_EQ (rig.engine.order, (std::vector<EngineChannel*> { &b, &d, &m }));
    rig.engine.removeChannel (&m);
    EXPECT_EQ (wavesOf (rig.engine), (Waves { { 0, 2 } }));
    EXPECT_EQ (rig.engine.nonMasterCount, 2);
    rig.engine.removeChannel (&a); // not registered any more: nothing changes
    EXPECT_EQ (rig.engine.order.size(), 2u);
    rig.engine.removeChannel (&b);
    rig.engine.removeChannel (&d);
    EXPECT_TRUE (rig.engine.order.empty());
    EXPECT_TRUE (rig.engine.waves.empty());
    EXPECT_TRUE (rig.engine.channels.empty());
    rig.engine.updateOrder(); // the empty signature equals the emptied one
    EXPECT_TRUE (rig.engine.order.empty());
}

TEST (ChannelRegistration, aChannelAddedAfterARestartGetsTheNewBlockSize)
{
    EngineRig rig (48000.0, 256);
    rig.start();
    auto& a = rig.add (audio, 1, 1, 1);
    EXPECT_EQ (a.bufL.size(), 512u);
    OfflineAudioDevice bigger (8, 8, 48000.0, 1024);
    rig.engine.audioDeviceAboutToStart (&bigger);
    auto& b = rig.add (audio, 2, 1, 1);
    EXPECT_EQ (b.bufL.size(), 2048u);
    EXPECT_EQ (b.keyTapL.size(), 2048u);
}

TEST (OrderRequests, twoAddsPostOneMessageThatRebuildsOnce)
{
    EngineRig rig;
    rig.start();
    testkit::pumpFor (5);
    rig.add (audio, 1, 1, 1);
    EXPECT_TRUE (rig.engine.orderUpdatePending.load());
    rig.add (audio, 2, 1, 1);
    EXPECT_EQ (rig.engine.waves.size(), 2u); // patched, not rebuilt yet
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! rig.engine.orderUpdatePending.load(); }));
    EXPECT_EQ (wavesOf (rig.engine), (Waves { { 0, 2 } }));
    EXPECT_FALSE (rig.engine.orderSignature.empty());
}

TEST (OrderRequests, aMessageAfterTheEngineIsDestroyedDoesNothing)
{
    testkit::pumpFor (5);
    std::weak_ptr<bool> token;
    {
        EngineRig rig;
        rig.add (audio, 1, 1, 1); // posts a request
        ASSERT_TRUE (rig.engine.orderUpdatePending.load());
        rig.engine.removeChannel (rig.channels.front().get());
        token = rig.engine.aliveToken;
    }
    // The queued message holds only a weak reference: the token is gone with
    // the engine, before the message runs.
    EXPECT_TRUE (token.expired());
    testkit::pumpFor (20); // the queued message finds its token expired (ASan would catch a use)
}

TEST (OrderRequests, aRequestThatCannotBePostedLetsLaterRequestsPost)
{
    // Regression: a request made while no message loop runs left the pending
    // flag set for good, so no later request was ever posted. Run in a child
    // process: the message manager is taken away there.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            AudioEngine engine;
            juce::MessageManager::deleteInstance();
            engine.requestOrderUpdate();
            const bool stuck = engine.orderUpdatePending.load();
            std::_Exit (stuck ? 1 : 0);
        },
        ::testing::ExitedWithCode (0), "");
}

TEST (ProcessingOrderUpdate, unchangedRoutingTakesNoLockAndChangesNothing)
{
    EngineRig rig;
    rig.start();
    rig.add (aux, 1, 5005, 1);
    rig.add (audio, 1, 1, 7005); // patched after its reader: the rebuild reorders
    rig.engine.updateOrder();
    ASSERT_STREQ (rig.engine.lockHolderName.load(), "updateOrder");
    forgetHolder (rig.engine);
    const auto* before = rig.engine.order.data();
    rig.engine.updateOrder();
    EXPECT_STREQ (rig.engine.lockHolderName.load(), "");
    EXPECT_EQ (rig.engine.order.data(), before);

    // A rebuild with the same result takes no lock either.
    rig.channels.back()->extraOutputs[0].store (26);
    rig.engine.updateOrder();
    EXPECT_STREQ (rig.engine.lockHolderName.load(), "");
}

// An update that finds the routing as its last collection read it builds no signature; any
// change from any of the values the order is built from must still reach the next update.
TEST (ProcessingOrderUpdate, aChangeAfterIdleUpdatesReachesTheNextOne)
{
    struct InnerKeyEffect : FakeEffect
    {
        int innerKeyCount() const override { return 1; }
        int innerKeySource (int) const override { return main; }
        int innerExtraKeySource (int, int e) const override { return e == 0 ? extra : 0; }
        int main = 0, extra = 0;
    };
    struct Rig
    {
        EngineRig rig;
        EngineChannel *a = nullptr, *b = nullptr, *x = nullptr, *m = nullptr;
        KeyProbeEffect keyed, placed;
        InnerKeyEffect inner;
    };
    const int codeOfA = RoutingIds::channelCodeFor (audio, 1), codeOfX = RoutingIds::channelCodeFor (aux, 1);
    struct Case
    {
        const char* what;
        std::function<void (Rig&)> change;
    };
    const std::vector<Case> cases {
        { "type", [] (Rig& r)
          { r.b->type.store (aux); } },
        { "index", [] (Rig& r)
          { r.b->index.store (9); } },
        { "input", [] (Rig& r)
          { r.x->inputId.store (1); } },
        { "output", [] (Rig& r)
          { r.a->outputId.store (1); } },
        { "extra input", [] (Rig& r)
          { r.b->extraInputs[3].store (5005); } },
        { "extra output", [] (Rig& r)
          { r.b->extraOutputs[2].store (7005); } },
        { "send target", [] (Rig& r)
          { r.b->sendTarget[5].store (6); } }, // Sum 5
        { "insert placed", [codeOfA] (Rig& r)
          {
              r.placed.setParamClamped (0, (float) codeOfA);
              r.b->setInsert (6, &r.placed);
          } },
        { "key parameter", [codeOfX] (Rig& r)
          { r.keyed.setParamClamped (0, (float) codeOfX); } },
        { "extra key source", [codeOfX] (Rig& r)
          { r.keyed.extraKeySources[4].store (codeOfX); } },
        { "inner main key", [codeOfA] (Rig& r)
          { r.inner.main = codeOfA; } },
        { "inner extra key", [codeOfA] (Rig& r)
          { r.inner.extra = codeOfA; } },
        { "filter follower", [codeOfA] (Rig& r)
          {
              r.b->lpfSc.src.store (codeOfA);
              r.b->lpfSc.amount.store (0.5f);
          } },
        { "master made a channel", [] (Rig& r)
          { r.m->type.store (group); } },
        { "channel removed", [] (Rig& r)
          { r.rig.engine.removeChannel (r.a); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig r;
        r.rig.start();
        r.a = &r.rig.add (audio, 1, 1, 7005);
        r.b = &r.rig.add (audio, 2, 2, 1);
        r.x = &r.rig.add (aux, 1, 5005, 1);
        r.m = &r.rig.add (master, 1, 1, 10);
        r.keyed.extraKeySources[4].store (-1);
        r.b->setInsert (0, &r.keyed);
        r.a->setInsert (1, &r.inner);
        for (int k = 0; k < 3; ++k)
            r.rig.engine.updateOrder();
        const auto before = r.rig.engine.orderSignature;
        c.change (r);
        r.rig.engine.updateOrder();
        ProcessingOrder fresh;
        fresh.collect (r.rig.engine.channels);
        EXPECT_NE (r.rig.engine.orderSignature, before);
        EXPECT_EQ (r.rig.engine.orderSignature, fresh.getSignature());
        for (auto& ch : r.rig.channels)
            for (int k = 0; k < EngineChannel::numInserts; ++k)
                ch->setInsert (k, nullptr);
    }
}

// The per-tick updates of an unchanged mixer read no channel record: only the effects' keys and
// latencies and the delays in place. A write that puts back the value a field holds counts as
// nothing; one that moves a field has the next update read every channel once (finding the
// order the same here: no lock), and the updates after it are idle again.
TEST (ProcessingOrderUpdate, anIdleMixerIsReadAgainOnlyAfterAChannelFieldMoves)
{
    EngineRig rig;
    rig.start();
    rig.add (master, 1, 1, 10);
    std::vector<EngineChannel*> strips;
    for (int i = 0; i < 16; ++i)
        strips.push_back (&rig.add (audio, i + 1, 1 + i % 8, 1));
    auto& sum = rig.add (aux, 1, 5005, 1);
    KeyProbeEffect keyed;
    LatencyMixEffect latent;
    keyed.setParamClamped (0, (float) RoutingIds::channelCodeFor (audio, 2));
    strips[0]->setInsert (0, &keyed);
    sum.setInsert (0, &latent);
    strips[3]->sendTarget[0].store (6); // Sum 5, read by the Aux
    strips[3]->sendLevel[0].store (0.5f);
    const bool enabledBefore = ProgramFlags::pdcEnabled.load();
    ProgramFlags::pdcEnabled.store (true);
    const auto update = [&rig]
    {
        rig.engine.updateOrder();
        rig.engine.updatePdc();
    };
    update();
    update();
    const auto readings = [&rig]
    { return std::pair { rig.engine.orderRoutingReadings, rig.engine.pdcChannelReadings }; };
    const auto idle = readings();
    const auto signature = rig.engine.orderSignature;
    for (int k = 0; k < 10; ++k)
        update();
    EXPECT_EQ (readings(), idle);

    // Every field written again with the value it holds.
    for (auto* c : strips)
    {
        c->outputId.store (c->outputId.load());
        c->muted.store (c->muted.load());
        c->sendLevel[0].store (c->sendLevel[0].load());
        c->setInsert (0, c->inserts[0].load());
    }
    update();
    EXPECT_EQ (readings(), idle);

    strips[3]->sendLevel[0].store (0.25f);
    forgetHolder (rig.engine);
    update();
    EXPECT_EQ (readings(), std::pair (idle.first + 1, idle.second + 1));
    EXPECT_STREQ (rig.engine.lockHolderName.load(), "");
    EXPECT_EQ (rig.engine.orderSignature, signature);
    for (int k = 0; k < 5; ++k)
        update();
    EXPECT_EQ (readings(), std::pair (idle.first + 1, idle.second + 1));

    // What only the effects hold still reaches the next update.
    latent.latency = 300;
    update();
    EXPECT_EQ (strips[3]->sendDelay[0].load(), 0);
    EXPECT_EQ (strips[4]->inputDelay.load(), 300);
    keyed.setParamClamped (0, (float) RoutingIds::channelCodeFor (aux, 1));
    update();
    ProcessingOrder fresh;
    fresh.collect (rig.engine.channels);
    EXPECT_EQ (rig.engine.orderSignature, fresh.getSignature());
    EXPECT_NE (rig.engine.orderSignature, signature);

    ProgramFlags::pdcEnabled.store (enabledBefore);
    for (auto& c : rig.channels)
        for (int k = 0; k < EngineChannel::numInserts; ++k)
            c->setInsert (k, nullptr);
}

TEST (ProcessingOrderUpdate, routedChannelsRenderInDependencyOrder)
{
    // Aux 1 reads Sum 5, written by an Audio channel added after it.
    EngineRig rig;
    rig.start();
    auto& reader = rig.add (aux, 1, 5005, 1);
    auto& writer = rig.add (audio, 1, 1, 7005);
    rig.add (master, 1, 1, 10);
    rig.engine.updateOrder();
    EXPECT_EQ (rig.engine.order[0], &writer);
    EXPECT_EQ (rig.engine.order[1], &reader);
    rig.fillInput (0, 0.5f, 256);
    for (int k = 0; k < 3; ++k)
        rig.render (256);
    EXPECT_NEAR (testkit::peak (rig.out (0, 256)), 0.5, 0.05);
}

TEST (ProcessingOrderUpdate, keyLateSetIsStoredBeforeTheExchangeAndClearedAfterIt)
{
    EngineRig rig;
    rig.start();
    auto& a = rig.add (audio, 1, 1, 1);
    auto& b = rig.add (audio, 2, 2, 1);
    KeyProbeEffect fa, fb;
    fa.setParamClamped (0, (float) RoutingIds::channelCodeFor (audio, 2));
    fb.setParamClamped (0, (float) RoutingIds::channelCodeFor (audio, 1));
    a.setInsert (0, &fa);
    b.setInsert (0, &fb);
    rig.engine.updateOrder();
    EXPECT_EQ (a.keyLateSet.load(), 1);
    EXPECT_EQ (b.keyLateSet.load(), 1);
    EXPECT_EQ (a.keyDelayL.size(), (size_t) std::max (512, rig.engine.blockMax));
    EXPECT_EQ (wavesOf (rig.engine), (Waves { { 0, 2 } }));
    rig.fillInput (0, 0.5f, 256);
    rig.render (256);

    // Dissolve the set: b no longer keys from a. The old order (both in one wave)
    // must not meet a cleared set number, the new one puts b before a.
    fb.setParamClamped (0, 0.0f);
    rig.engine.updateOrder();
    EXPECT_EQ (a.keyLateSet.load(), 0);
    EXPECT_EQ (b.keyLateSet.load(), 0);
    EXPECT_EQ (rig.engine.order[0], &b);
    rig.render (256);
    a.setInsert (0, nullptr);
    b.setInsert (0, nullptr);
}

TEST (ProcessingOrderUpdate, deferredDeletionMaintenanceRunsWithEveryUpdate)
{
    testkit::FakeClock::reset();
    EngineRig rig;
    rig.engine.setTickSource (&testkit::FakeClock::nowTicks);
    rig.start();
    bool destroyed = false;
    struct Flagged : FakeEffect
    {
        explicit Flagged (bool& f) : flag (f) {}
        ~Flagged() override { flag = true; }
        bool& flag;
    };
    rig.engine.deferDelete (std::make_unique<Flagged> (destroyed));
    for (int k = 0; k < 8; ++k)
        rig.render (256);
    testkit::FakeClock::advanceMillis (500.0);
    rig.engine.updateOrder();
    EXPECT_FALSE (destroyed); // 8 callbacks, 500 ms
    testkit::FakeClock::advanceMillis (1.0);
    rig.engine.updateOrder();
    EXPECT_TRUE (destroyed);
}

TEST (RingOut, engineHandsARemovedReverbsTailToTheOutputs)
{
    EngineRig rig;
    rig.start();
    struct Tail : FakeEffect
    {
        void process (float* l, float* r, int n) override
        {
            std::fill_n (l, n, 0.1f);
            std::fill_n (r, n, 0.1f);
        }
    };
    rig.engine.deferDeleteAfterFade (std::make_unique<Tail>(), 1.0f);
    for (int k = 0; k < 2; ++k)
    {
        rig.render (256);
        EXPECT_EQ (testkit::peak (rig.out (0, 256)), 0.0);
    }
    rig.render (256);
    EXPECT_NEAR (testkit::peak (rig.out (0, 256)), 0.1, 1e-6);
    EXPECT_NEAR (testkit::peak (rig.out (7, 256)), 0.1, 1e-6);
}

TEST (Masters, aSkippedMasterForgetsItsLastRunInserts)
{
    // Regression: a Master whose chain was skipped kept pointers to its last-run inserts;
    // made ready again after they were freed, its first block used freed memory.
    EngineRig rig;
    rig.start();
    auto& m = rig.add (master, 1, 1, 10);
    FakeEffect fx;
    m.setInsert (0, &fx);
    rig.render (256);
    ASSERT_EQ (m.prevInserts[0], &fx);
    m.ready.store (false);
    rig.render (256);
    EXPECT_EQ (m.prevInserts[0], nullptr);
    m.setInsert (0, nullptr);
}

namespace
{
/** Stands in for a reverb: the dry signal plus an echo every 613 samples that decays by
    0.6 each time (about 0.2 s to the quiet level). */
class EchoTail : public FakeEffect
{
public:
    EchoTail() : FakeEffect (5) {}
    void process (float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            const float dl = ringL[pos], dr = ringR[pos];
            ringL[pos] = left[i] + 0.6f * dl;
            ringR[pos] = right[i] + 0.6f * dr;
            left[i] = 0.6f * left[i] + 0.5f * dl;
            right[i] = 0.6f * right[i] + 0.5f * dr;
            pos = (pos + 1) % ringL.size();
        }
    }
    std::vector<float> ringL = std::vector<float> (613), ringR = std::vector<float> (613);
    size_t pos = 0;
};

struct TailRun
{
    std::vector<std::vector<float>> outputs; // every device output
    size_t removalStart = 0, handOver = 0;
    const std::vector<float>& left() const { return outputs[0]; }
    const std::vector<float>& right() const { return outputs[1]; }
};

enum class Removal
{
    withTail, // the channel goes and its ringing effect becomes a tail
    leftInPlace // the reference: the fading channel stays and rings on in itself
};

enum class Source
{
    playsOn, // the sine goes on into device input 1
    stopsAtRemoval // device input 1 is silent from the removal on
};

/** A 441 Hz sine at 0.25 into device input 1 for 40 blocks of 256, then the removal as the
    program makes it: the channel's input fades out while it keeps running for 3 blocks, then
    the channel goes with its ringing effect handed over (or, as the reference, stays); 200
    more blocks (about 1 s). The sine goes on, or stops where the removal starts. */
TailRun removeRingingChannel (EngineRig& rig, EngineChannel& removed, std::unique_ptr<InsertEffect> effect,
                              Removal removal = Removal::withTail, Source source = Source::playsOn)
{
    constexpr int n = 256;
    TailRun run;
    run.outputs.resize (rig.outputs.size());
    double phase = 0.0;
    auto block = [&]
    {
        const bool silent = source == Source::stopsAtRemoval && run.removalStart > 0;
        for (int i = 0; i < n; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 441.0 / 48000.0)
            rig.inputs[0][(size_t) i] = silent ? 0.0f : 0.25f * (float) std::sin (phase);
        rig.render (n);
        for (size_t ch = 0; ch < rig.outputs.size(); ++ch)
            run.outputs[ch].insert (run.outputs[ch].end(), rig.outputs[ch].begin(), rig.outputs[ch].begin() + n);
    };
    for (int k = 0; k < 40; ++k)
        block();
    run.removalStart = run.left().size();
    removed.removing.store (true);
    for (int k = 0; k < 3; ++k)
        block();
    run.handOver = run.left().size();
    std::vector<std::unique_ptr<InsertEffect>> ringing;
    ringing.push_back (std::move (effect));
    if (removal == Removal::withTail)
        rig.engine.removeChannelWithTail (&removed, std::move (ringing));
    for (int k = 0; k < 200; ++k)
        block();
    if (removal == Removal::leftInPlace)
        removed.setInsert (0, nullptr); // the effect goes with the run
    return run;
}

float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float step = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}

float peakOf (const std::vector<float>& x, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < to; ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}
} // namespace

TEST (ChannelTail, aRemovedChannelsTailGoesOnThroughItsRouteAndGainWithoutAGapOrAStep)
{
    // The reverb sits on an Audio channel (fader 0.7, panned, with or without delay
    // compensation) into Master 1 (fader 0.5), or on Master 1 itself; the one that holds it
    // is removed.
    const struct
    {
        bool onMaster;
        int32_t pdcSamples;
    } cases[] = { { false, 0 }, { false, 300 }, { true, 0 } };
    for (const auto [onMaster, pdcSamples] : cases)
    {
        SCOPED_TRACE (onMaster ? "Master removed" : pdcSamples > 0 ? "delayed channel removed"
                                                                   : "channel removed");
        EngineRig rig;
        rig.start();
        auto& c = rig.add (audio, 1, 1, 1);
        auto& m = rig.add (master, 1, 17, 10);
        rig.add (master, 2, 17, 11); // stays: without a Master, Master 1's bus would sound on pair 1
        c.faderGain.store (0.7f);
        c.pdcDelay.store (pdcSamples);
        m.faderGain.store (0.5f);
        const std::array<float, 4> pan { 0.9f, 0.0f, 0.4f, 0.0f };
        for (size_t k = 0; k < 4; ++k)
            for (auto& matrix : c.panMatrix)
                matrix[k].store (pan[k]);
        auto effect = std::make_unique<EchoTail>();
        (onMaster ? m : c).setInsert (0, effect.get());

        const auto run = removeRingingChannel (rig, onMaster ? m : c, std::move (effect));
        constexpr size_t n = 256;
        for (const auto* side : { &run.left(), &run.right() })
        {
            // The signal's own slope, measured before the removal, plus -60 dBFS.
            const float bound = largestStep (*side, run.removalStart - 20 * n, run.removalStart) + 0.001f;
            EXPECT_LE (largestStep (*side, run.removalStart, side->size()), bound);
            // The tail is heard from the block after the channel's last one, in every block.
            for (size_t b = run.handOver; b < run.handOver + 6 * n; b += n)
                EXPECT_GT (peakOf (*side, b, b + n), 1.0e-3f) << "block " << (b - run.handOver) / n << " after the hand-over";
        }
        EXPECT_LT (peakOf (run.left(), run.left().size() - n, run.left().size()), 1.0e-4f) << "the tail dies away";
        EXPECT_EQ (rig.engine.deletion.channelTailCount(), 0u) << "a tail that has died away is retired";
    }
}

namespace
{
/** A stereo echo whose sides differ (613 and 457 samples), so a gain applied to the wrong
    side changes the result. */
class StereoEcho : public FakeEffect
{
public:
    StereoEcho() : FakeEffect (5) {}
    void process (float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            const float dl = ringL[posL], dr = ringR[posR];
            ringL[posL] = left[i] + 0.6f * dl;
            ringR[posR] = right[i] + 0.5f * dr;
            left[i] = 0.6f * left[i] + 0.5f * dl;
            right[i] = 0.3f * right[i] + 0.7f * dr;
            posL = (posL + 1) % ringL.size();
            posR = (posR + 1) % ringR.size();
        }
    }
    std::vector<float> ringL = std::vector<float> (613), ringR = std::vector<float> (457);
    size_t posL = 0, posR = 0;
};
} // namespace

TEST (ChannelTail, theHandOverMatchesTheChannelLeftInPlaceOnEveryOutputToTheSample)
{
    // Regression: a tail mixed with a gain on the wrong side, a tail one sample late and a
    // tail sent to another output than the channel's last one all passed a test that only
    // listened for a gap. Reference: the same run with the fading channel left in place for
    // the tail's length. The channel feeds Master 2 (device pair 2, away from Master 1 and
    // pair 1) through a pan with cross terms; the Master case removes Master 2 itself. The
    // sine stops where the removal starts, so the channel feeding a removed Master adds
    // nothing to the bus it leaves behind.
    const struct
    {
        const char* name;
        bool onMaster;
        int32_t pdcSamples;
        bool masterMono;
    } cases[] = {
        { "channel removed", false, 0, false },
        { "delayed channel removed", false, 300, false },
        { "Master removed", true, 0, false },
        { "mono Master removed", true, 0, true },
    };
    const float bound = juce::Decibels::decibelsToGain (-90.0f);
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        auto render = [&] (Removal removal)
        {
            EngineRig rig;
            rig.start();
            auto& c = rig.add (audio, 1, 1, 9302);
            rig.add (master, 1, 17, 10);
            auto& m = rig.add (master, 2, 17, 11);
            rig.add (master, 3, 17, 12); // Master 2's bus stays in the count without it
            c.faderGain.store (0.7f);
            c.pdcDelay.store (tc.pdcSamples);
            c.setPanMatrix (0.8f, 0.35f, 0.25f, 0.9f);
            m.faderGain.store (0.5f);
            m.setPanMatrix (0.9f, 0.3f, 0.2f, 0.85f);
            m.masterMono.store (tc.masterMono);
            auto effect = std::make_unique<StereoEcho>();
            (tc.onMaster ? m : c).setInsert (0, effect.get());
            return removeRingingChannel (rig, tc.onMaster ? m : c, std::move (effect), removal, Source::stopsAtRemoval);
        };
        const auto tail = render (Removal::withTail);
        const auto reference = render (Removal::leftInPlace);

        // The reference rings on pair 2 after the hand-over, its sides apart.
        const size_t from = reference.handOver, to = reference.handOver + 12 * 256;
        ASSERT_GT (peakOf (reference.outputs[2], from, to), 0.02f);
        ASSERT_GT (peakOf (reference.outputs[3], from, to), 0.02f);
        if (! tc.masterMono)
        {
            float apart = 0.0f;
            for (size_t i = from; i < to; ++i)
                apart = std::max (apart, std::abs (reference.outputs[2][i] - reference.outputs[3][i]));
            ASSERT_GT (apart, 0.01f);
        }
        ASSERT_EQ (tail.handOver, reference.handOver);
        for (size_t ch = 0; ch < tail.outputs.size(); ++ch)
        {
            const auto& got = tail.outputs[ch];
            const auto& want = reference.outputs[ch];
            ASSERT_EQ (got.size(), want.size());
            float worst = 0.0f;
            size_t at = 0;
            for (size_t i = 0; i < got.size(); ++i)
                if (const float e = std::abs (got[i] - want[i]); ! (e <= worst))
                {
                    worst = e;
                    at = i;
                }
            EXPECT_LE (worst, bound) << "device output " << ch + 1 << ": " << juce::Decibels::gainToDecibels (worst) << " dB apart at sample "
                                     << (int64_t) at - (int64_t) tail.handOver << " from the hand-over";
        }
    }
}

TEST (WorkerCount, countsAreClampedAndScratchSetsKept)
{
    EngineRig rig;
    rig.start();
    rig.engine.setMultiCore (-3);
    EXPECT_EQ (rig.engine.workerCount, 0);
    EXPECT_FALSE (rig.engine.workersActive.load());
    rig.engine.setMultiCore (4);
    EXPECT_EQ (rig.engine.workerCount, 4);
    EXPECT_TRUE (rig.engine.workersActive.load());
    EXPECT_EQ (rig.engine.workerPool.getNumWorkers(), 4);
    EXPECT_EQ (rig.engine.scratchSets.size(), 5u);
    EXPECT_EQ (rig.engine.scratchSets.back()->buffers[1].getNumSamples(), rig.engine.blockMax);
    rig.engine.setMultiCore (0);
    EXPECT_EQ (rig.engine.scratchSets.size(), 5u);
    EXPECT_EQ (rig.engine.workerPool.getNumWorkers(), 0);
    rig.engine.setMultiCore (1000);
    EXPECT_EQ (rig.engine.workerCount, 255);
    EXPECT_EQ (rig.engine.scratchSets.size(), 256u);
    rig.engine.setMultiCore (0);
}

namespace
{
/** Fixed arithmetic per block so a channel has a measurable, repeatable cost. */
class CostlyEffect : public FakeEffect
{
public:
    void process (float* left, float* right, int n) override
    {
        for (int pass = 0; pass < 40; ++pass)
            for (int i = 0; i < n; ++i)
            {
                state = state * 0.999f + left[i] * 0.001f;
                left[i] = left[i] * 0.9999f + state * 1.0e-4f;
                right[i] = right[i] * 0.9999f - state * 1.0e-4f;
            }
    }
    float state = 0.0f;
};

/** A 64-channel mix with Groups, Sum buses and sends, rendered for a number of blocks. */
std::vector<float> renderMix (int workers, int blocks)
{
    EngineRig rig (48000.0, 256, 8, 4);
    rig.start();
    std::vector<std::unique_ptr<CostlyEffect>> effects;
    rig.add (group, 1, 1, 1);
    rig.add (group, 2, 1, 1);
    rig.add (group, 2, 1, 1); // two Groups with the same number in one wave
    rig.add (aux, 1, 5010, 1);
    std::mt19937 rng (99);
    for (int i = 0; i < 64; ++i)
    {
        const int32_t outs[] = { 1, 2, 3, 7010 };
        auto& c = rig.add (audio, i + 1, 1 + (i % 8), outs[i % 4]);
        c.sendTarget[0].store (11 + (i % 3)); // Sum 10 is target 11: reaches the Aux
        c.sendLevel[0].store (0.25f);
        c.setPanMatrix (0.8f, 0.1f, 0.2f, 0.9f);
        c.faderGain.store (0.5f + 0.01f * (float) i);
        auto& fx = *effects.emplace_back (std::make_unique<CostlyEffect>());
        c.setInsert (0, &fx);
    }
    rig.add (master, 1, 1, 10);
    rig.engine.updateOrder();
    rig.engine.setMultiCore (workers);

    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        for (size_t ch = 0; ch < rig.inputs.size(); ++ch)
            for (int i = 0; i < 256; ++i)
                rig.inputs[ch][(size_t) i] = (float) ((int) (rng() % 2001) - 1000) * 1.0e-4f;
        rig.render (256);
        for (size_t ch = 0; ch < 2; ++ch)
            out.insert (out.end(), rig.outputs[ch].begin(), rig.outputs[ch].begin() + 256);
    }
    EXPECT_EQ (rig.engine.pooledWaveCount.load() > 0, workers > 0);
    EXPECT_EQ (rig.engine.pooledRoutingReads.load() > 0, workers > 0) << "the block routing read on the workers too";
    rig.engine.setMultiCore (0);
    for (auto& c : rig.channels)
        for (auto& slot : c->inserts)
            slot.store (nullptr);
    return out;
}
} // namespace

TEST (PooledWaves, aSixtyFourChannelMixIsBitIdenticalWithAndWithoutWorkers)
{
    const auto serial = renderMix (0, 40);
    ASSERT_GT (testkit::peak (serial), 0.01);
    for (const int workers : { 1, 3, 7 })
    {
        const auto pooled = renderMix (workers, 40);
        ASSERT_EQ (pooled.size(), serial.size());
        size_t firstDifference = serial.size();
        for (size_t i = 0; i < serial.size(); ++i)
            if (std::memcmp (&serial[i], &pooled[i], sizeof (float)) != 0)
            {
                firstDifference = i;
                break;
            }
        EXPECT_EQ (firstDifference, serial.size()) << workers << " workers";
    }
}

namespace
{
/** A mix whose channels sum into the buses and outputs in every way the fader and output
    stage has, with settings that move while it renders; built the same way for any
    worker count. */
struct MovingMixLayout
{
    const char* name;
    int masters; // Master channels 1..masters, Master b to device pair b
    std::vector<int32_t> outputs; // main outputs, channel i takes outputs[i % size]
    bool sends; // post- and pre-fader sends with delays to Sum buses and device pairs
    bool extras; // extra outputs and delay compensation on every third channel
    bool moves; // pan, fader, mute and solo changes while rendering
    bool reroutes; // two main outputs change while rendering
};

std::vector<float> renderMovingMix (const MovingMixLayout& layout, int workers, int blocks)
{
    constexpr int n = 64;
    EngineRig rig (48000.0, n, 8, 16);
    rig.start();
    std::vector<std::unique_ptr<CostlyEffect>> effects;
    std::vector<EngineChannel*> strips;
    rig.add (group, 1, 1, 1);
    rig.add (group, 2, 1, 9302 - 1 + std::min (layout.masters, 2));
    for (int i = 0; i < 48; ++i)
    {
        auto& c = rig.add (audio, i + 1, 1 + (i % 8), layout.outputs[(size_t) i % layout.outputs.size()]);
        c.setPanMatrix (0.7f, 0.2f + 0.01f * (float) (i % 5), 0.3f, 0.8f);
        c.faderGain.store (0.4f + 0.01f * (float) i);
        if (layout.sends)
        {
            c.sendTarget[0].store (6009 + (i % 3)); // Sum buses 9..11
            c.sendLevel[0].store (0.3f);
            c.sendTarget[1].store (8003 + (i % 2)); // device pairs 3, 4
            c.sendLevel[1].store (0.2f);
            c.sendPre[1].store (i % 2 == 0);
            c.sendDelay[1].store (i % 4 == 0 ? 37 : 0);
        }
        if (layout.extras && i % 3 == 0)
            c.extraOutputs[0].store (4005 + (i % 2)); // device pairs 5, 6
        auto& fx = *effects.emplace_back (std::make_unique<CostlyEffect>());
        c.setInsert (0, &fx);
        strips.push_back (&c);
    }
    if (layout.sends)
        for (int s = 0; s < 3; ++s)
            rig.add (aux, s + 1, 5009 + s, 1); // Aux channels on the Sum buses
    for (int b = 1; b <= layout.masters; ++b)
        rig.add (master, b, 1, b == 1 ? 10 : 4000 + b);
    rig.engine.updateOrder();
    if (layout.extras)
        for (size_t i = 0; i < strips.size(); i += 3)
            strips[i]->pdcDelay.store ((int32_t) (5 + i));
    rig.engine.setMultiCore (workers);

    std::mt19937 rng (7);
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        if (layout.moves)
        {
            auto& c = *strips[(size_t) b % strips.size()];
            c.setPanMatrix (0.2f + 0.02f * (float) (b % 9), 0.1f, 0.6f, 0.5f);
            c.faderGain.store (0.2f + 0.03f * (float) (b % 11));
            strips[5]->muted.store (b % 10 < 5);
            strips[7]->solo.store (b >= 20 && b < 24);
        }
        if (layout.reroutes && b == 12)
        {
            // A changed main output crossfades over one block; until the order has it the
            // channel is summed after its wave (when pooled), so the float sums into a
            // device output may round differently from the serial walk.
            strips[9]->outputId.store (11);
            strips[10]->outputId.store (9302);
            rig.engine.updateOrder();
        }
        for (size_t ch = 0; ch < rig.inputs.size(); ++ch)
            for (int i = 0; i < n; ++i)
                rig.inputs[ch][(size_t) i] = (float) ((int) (rng() % 2001) - 1000) * 1.0e-4f;
        rig.render (n);
        for (size_t ch = 0; ch < rig.outputs.size(); ++ch)
            out.insert (out.end(), rig.outputs[ch].begin(), rig.outputs[ch].begin() + n);
    }
    EXPECT_EQ (rig.engine.pooledWaveCount.load() > 0, workers > 0) << layout.name;
    rig.engine.setMultiCore (0);
    for (auto& c : rig.channels)
        for (auto& slot : c->inserts)
            slot.store (nullptr);
    return out;
}
} // namespace

TEST (PooledWaves, everyKindOfOutputSumsBitIdenticallyWithAndWithoutWorkers)
{
    // The fader half of stage B runs on the workers and the summing on the audio thread: a
    // summing order or a fader input that differed from the serial path shows as a bit.
    const MovingMixLayout layouts[] = {
        { "Groups and one Master", 1, { 1, 2, 3 }, false, false, true, false },
        { "three Masters", 3, { 1, 9302, 9303, 2 }, false, false, true, false },
        { "device pairs and mono outputs", 1, { 10, 11, 7, 4003, 3007 }, false, false, true, false },
        { "sends to Sum buses and device pairs", 2, { 1, 9302, 3 }, true, false, true, false },
        { "extra outputs and delay compensation", 2, { 1, 11, 9302 }, true, true, false, false },
        { "all of it, moving", 3, { 1, 9302, 9303, 2, 3, 11, 7010 }, true, true, true, false },
        { "all of it, rerouted", 3, { 1, 9302, 9303, 2, 3, 11, 7010 }, true, true, true, true },
    };
    for (const auto& layout : layouts)
    {
        const auto serial = renderMovingMix (layout, 0, 32);
        ASSERT_GT (testkit::peak (serial), 0.01) << layout.name;
        for (const int workers : { 2, 7 })
        {
            const auto pooled = renderMovingMix (layout, workers, 32);
            ASSERT_EQ (pooled.size(), serial.size());
            size_t firstDifference = serial.size();
            float largestDifference = 0.0f;
            for (size_t i = 0; i < serial.size(); ++i)
            {
                largestDifference = std::max (largestDifference, std::abs (serial[i] - pooled[i]));
                if (firstDifference == serial.size() && std::memcmp (&serial[i], &pooled[i], sizeof (float)) != 0)
                    firstDifference = i;
            }
            if (layout.reroutes)
                EXPECT_LT (largestDifference, testkit::peak (serial) * 1.0e-6f) << layout.name << ", " << workers << " workers"; // -120 dB
            else
                EXPECT_EQ (firstDifference, serial.size()) << layout.name << ", " << workers << " workers";
        }
    }
}

namespace
{
/** Costs about what CostlyEffect does and leaves the block exactly as it is. */
class CostlyPassThrough : public FakeEffect
{
public:
    void process (float* left, float*, int n) override
    {
        float s = 0.0f;
        for (int pass = 0; pass < 120; ++pass)
            for (int i = 0; i < n; ++i)
                s = s * 0.999f + left[i] * 0.001f;
        sink = s;
    }
    volatile float sink = 0.0f;
};
} // namespace

TEST (PooledWaves, jobPartialSumsReachEveryKindOfOutputAtTheLevelOfTheirChannels)
{
    // Pinned: partial sums that lose, double or misplace a channel (a target's partial
    // not found, a job's channels overflowing its partials, delay compensation applied to
    // the sends) render the same wrong samples pooled and serial, so only levels against
    // the channels' own show it. Forty DC channels (jobs of three), one target kind each
    // in turn; channel 0 has more targets than its job has partials, channel 39 is
    // delayed and sends undelayed.
    constexpr int n = 64, blocks = 8, stepBlock = 4, delay = 37;
    const int32_t mains[] = { 10, 8, 13, 7003, RoutingIds::roomSendOutput, 9452, 2, 9302 };
    for (const bool doublePrecision : { true, false })
        for (const int workers : { 0, 3 })
        {
            SCOPED_TRACE (testing::Message() << (doublePrecision ? "double" : "float") << " summing, " << workers << " workers");
            EngineRig rig (48000.0, n, 8, 16);
            ProgramFlags::processing64.store (doublePrecision);
            rig.start();
            std::vector<std::unique_ptr<CostlyPassThrough>> effects;
            std::vector<EngineChannel*> strips;
            std::vector<double> level;
            for (int i = 0; i < 40; ++i)
            {
                auto& c = rig.add (audio, i + 1, 1 + (i % 8), i == 39 ? 4008 : mains[i % 8]);
                c.setPanMatrix (1.0f, 0.0f, 0.0f, 1.0f);
                c.faderGain.store (0.02f + 0.001f * (float) i);
                c.setInsert (0, effects.emplace_back (std::make_unique<CostlyPassThrough>()).get());
                strips.push_back (&c);
                level.push_back ((double) c.faderGain.load() * 0.01 * (double) (1 + i % 8));
            }
            const int32_t channelZeroExtras[] = { 9451, 9453, 9454, RoutingIds::roomSendOutput };
            for (size_t k = 0; k < 4; ++k)
                strips[0]->extraOutputs[k].store (channelZeroExtras[k]);
            strips[8]->extraOutputs[0].store (9453);
            strips[39]->sendTarget[0].store (8003); // device pair 3, post-fader
            strips[39]->sendLevel[0].store (0.5f);
            for (auto* c : { &rig.add (aux, 1, 15, 4005), &rig.add (group, 1, 1, 4006), &rig.add (master, 1, 1, RoutingIds::noOutput),
                             &rig.add (master, 2, 1, 4007) })
            {
                c->setPanMatrix (1.0f, 0.0f, 0.0f, 1.0f);
                c->faderGain.store (1.0f);
            }
            rig.engine.updateOrder();
            strips[39]->pdcDelay.store (delay);
            rig.engine.setMultiCore (workers);

            for (int b = 0; b < blocks; ++b)
            {
                for (size_t ch = 0; ch < rig.inputs.size(); ++ch)
                    rig.fillInput (ch, b < stepBlock ? 0.0f : 0.01f * (float) (ch + 1), n);
                rig.render (n);
                if (b == stepBlock)
                {
                    EXPECT_EQ (testkit::peak (rig.out (14, delay)), 0.0f) << "the delayed channel before its delay";
                    EXPECT_NEAR (rig.outputs[14][delay], level[39], 1.0e-7);
                    EXPECT_NEAR (rig.outputs[4][0], 0.5 * level[39], 1.0e-7) << "its send, undelayed";
                }
            }
            EXPECT_EQ (rig.engine.pooledWaveCount.load() > 0, workers > 0);

            auto sumOf = [&] (int kind, bool withChannelZero, bool withChannelEight)
            {
                double sum = 0.0;
                for (int i = 0; i < 39; ++i)
                    if ((kind >= 0 && i % 8 == kind) || (withChannelZero && i == 0) || (withChannelEight && i == 8))
                        sum += level[(size_t) i];
                return sum;
            };
            struct Expected
            {
                const char* what;
                const float* samples;
                double level;
            };
            const float* sinks = rig.engine.sinkBus.getReadPointer (0);
            const int sinkStride = rig.engine.sinkBus.getNumSamples();
            const Expected expected[] = {
                { "device pair 1", rig.outputs[1].data(), sumOf (0, false, false) },
                { "device output 3", rig.outputs[2].data(), sumOf (1, false, false) },
                { "a send's device pair", rig.outputs[5].data(), 0.5 * level[39] },
                { "device pair 4", rig.outputs[7].data(), sumOf (2, false, false) },
                { "Sum 3 through its Aux", rig.outputs[9].data(), sumOf (3, false, false) },
                { "the room send", rig.engine.roomSendBus.getReadPointer (1), sumOf (4, true, false) },
                { "sink 1", sinks + 1 * sinkStride, sumOf (-1, true, false) },
                { "sink 2", sinks + 3 * sinkStride, sumOf (5, false, false) },
                { "sink 3", sinks + 5 * sinkStride, sumOf (-1, true, true) },
                { "sink 4", sinks + 7 * sinkStride, sumOf (-1, true, false) },
                { "Group 1 through its channel", rig.outputs[11].data(), sumOf (6, false, false) },
                { "Master 2 through its channel", rig.outputs[13].data(), sumOf (7, false, false) },
                { "the delayed channel's pair", rig.outputs[15].data(), level[39] },
            };
            for (const auto& e : expected)
            {
                float largestError = 0.0f;
                for (int i = 0; i < n; ++i)
                    largestError = std::max (largestError, (float) std::abs ((double) e.samples[i] - e.level));
                EXPECT_LT (largestError, 1.0e-5 * e.level) << e.what << " (" << e.level << ")";
            }

            // A send turned off ramps out over one block, then its channel has no send left.
            strips[39]->sendLevel[0].store (0.0f);
            rig.render (n);
            EXPECT_NEAR (rig.outputs[4][0], 0.5 * level[39], 1.0e-7) << "the send's ramp out";
            EXPECT_LT (rig.outputs[4][n - 1], 0.05 * level[39]) << "the send's ramp out";
            rig.render (n);
            EXPECT_EQ (testkit::peak (rig.out (4, n)), 0.0f) << "the send, off";
            rig.engine.setMultiCore (0);
            for (auto& c : rig.channels)
                for (auto& slot : c->inserts)
                    slot.store (nullptr);
        }
    ProgramFlags::processing64.store (true);
}

TEST (PooledWaves, plannerExamples)
{
    struct Case
    {
        const char* name;
        int workers;
        std::vector<float> costs;
        std::vector<int> slotsBefore;
        std::vector<int> slotsAfter;
    };
    const std::vector<Case> cases = {
        { "four workers, eight equal channels", 4, { 100, 100, 100, 100, 100, 100, 100, 100 }, { -1, -1, -1, -1, -1, -1, -1, -1 }, { 0, 1, 2, 3, 0, 1, 2, 3 } },
        { "two workers, 100/80/60/40", 2, { 100, 80, 60, 40 }, { -1, -1, -1, -1 }, { 0, 1, 1, 0 } },
        { "two workers, both on slot 0 before", 2, { 50, 50 }, { 0, 0 }, { 0, 1 } },
        { "balanced plan is kept", 2, { 100, 80, 60, 40 }, { 1, 0, 0, 1 }, { 1, 0, 0, 1 } },
        { "a slot beyond the workers forces a re-plan", 2, { 10, 10 }, { 0, 5 }, { 0, 1 } },
    };
    for (const auto& tc : cases)
    {
        EngineRig rig;
        rig.start();
        std::vector<EngineChannel*> chans;
        for (size_t i = 0; i < tc.costs.size(); ++i)
            chans.push_back (&rig.add (audio, (int) i + 1, 1, 1));
        rig.engine.updateOrder();
        ASSERT_EQ (rig.engine.waves.size(), 1u) << tc.name;
        for (size_t i = 0; i < chans.size(); ++i)
        {
            chans[i]->stageAMicrosAvg.store (tc.costs[i]);
            chans[i]->workerSlot = tc.slotsBefore[i];
        }
        rig.engine.planPooledWave (rig.engine.order.data(), (int32_t) chans.size(), tc.workers);
        std::vector<int> after;
        for (auto* c : chans)
            after.push_back (c->workerSlot);
        EXPECT_EQ (after, tc.slotsAfter) << tc.name;

        // Planned again with the same costs, the plan is kept.
        rig.engine.planPooledWave (rig.engine.order.data(), (int32_t) chans.size(), tc.workers);
        std::vector<int> again;
        for (auto* c : chans)
            again.push_back (c->workerSlot);
        EXPECT_EQ (again, tc.slotsAfter) << tc.name;
    }
}

TEST (PooledWaves, smallOrCheapWavesStayOnTheAudioThread)
{
    EngineRig rig (48000.0, 256);
    rig.start();
    auto& only = rig.add (audio, 1, 1, 1);
    rig.engine.setMultiCore (2);
    only.stageAMicrosAvg.store (5000.0f);
    rig.render (256);
    EXPECT_EQ (rig.engine.pooledWaveCount.load(), 0u); // one channel

    auto& second = rig.add (audio, 2, 1, 1);
    rig.engine.updateOrder();
    only.stageAMicrosAvg.store (1.0f);
    second.stageAMicrosAvg.store (1.0f);
    rig.render (256);
    EXPECT_EQ (rig.engine.pooledWaveCount.load(), 0u); // below 60 us
    rig.engine.setMultiCore (0);
}

// A wave goes onto the fewest workers that keep each thread's part of its work under the
// target share; the workers left out are never signalled, neither for the wave nor for the
// block routing read on the workers. Work is scripted through the channels' costs.
TEST (PooledWaves, aWaveIsPlannedOntoTheFewestWorkersThatHoldItsWork)
{
    EngineRig rig (48000.0, 256);
    rig.start();
    std::vector<EngineChannel*> chans;
    for (int i = 0; i < 32; ++i)
        chans.push_back (&rig.add (audio, i + 1, 1, 1));
    rig.add (master, 1, 1, 10);
    rig.engine.updateOrder();
    rig.engine.setMultiCore (7);
    const float blockMicros = 256.0f * 1.0e6f / 48000.0f;

    struct Case
    {
        float load; // the wave's work as a share of the block
        int workers;
    };
    // Rising loads: the count follows at once (it falls only after a long light stretch).
    for (const Case tc : { Case { 0.1f, 0 }, Case { 0.6f, 2 }, Case { 1.5f, 5 }, Case { 3.0f, 7 } })
    {
        std::array<uint64_t, 8> signals {};
        for (int w = 1; w <= 7; ++w)
            signals[(size_t) w] = rig.engine.workerPool.getWakeSignalsOf (w);
        const uint64_t pooledBefore = rig.engine.pooledWaveCount.load();
        for (int block = 0; block < 20; ++block)
        {
            for (auto* c : chans)
                c->stageAMicrosAvg.store (tc.load * blockMicros / (float) chans.size());
            rig.render (256);
            ASSERT_EQ (rig.engine.plannedWorkerCount.load(), tc.workers) << "load " << tc.load << ", block " << block;
        }
        EXPECT_EQ (rig.engine.pooledWaveCount.load() - pooledBefore, tc.workers > 0 ? 20u : 0u) << "load " << tc.load;
        for (int w = tc.workers + 1; w <= 7; ++w)
            EXPECT_EQ (rig.engine.workerPool.getWakeSignalsOf (w), signals[(size_t) w]) << "worker " << w << ", load " << tc.load;
    }
    rig.engine.setMultiCore (0);
}

// A wave whose cost hovers at the pooling threshold stays on the side it reached instead of
// switching between the serial and the pooled path from block to block. Eight channels
// into two Groups: the channels' wave keeps the workers planned, the Groups' wave hovers.
TEST (PooledWaves, aWaveHoveringAtThePoolingThresholdDoesNotSwitchPaths)
{
    EngineRig rig (48000.0, 256);
    rig.start();
    std::vector<EngineChannel*> chans, groups;
    for (int i = 0; i < 8; ++i)
        chans.push_back (&rig.add (audio, i + 1, 1, 2 + i % 2));
    for (int g = 1; g <= 2; ++g)
        groups.push_back (&rig.add (group, g, 1, 1));
    rig.add (master, 1, 1, 10);
    rig.engine.updateOrder();
    ASSERT_EQ (rig.engine.waves.size(), 2u);
    rig.engine.setMultiCore (3);
    const float blockMicros = 256.0f * 1.0e6f / 48000.0f;
    const float threshold = std::max (0.12f * blockMicros, 60.0f);
    std::mt19937 random (145);
    std::uniform_real_distribution<float> hover (0.85f, 1.15f);
    const auto render = [&] (float groupWaveMicros)
    {
        for (auto* c : chans)
            c->stageAMicrosAvg.store (0.5f * blockMicros / 8.0f);
        for (auto* g : groups)
            g->stageAMicrosAvg.store (groupWaveMicros / 2.0f);
        rig.render (256);
    };

    for (const bool startPooled : { true, false })
    {
        // Reach a side well away from the threshold, then hover about it: the Groups' wave
        // may cross once (onto the pool as the cost first passes the threshold), not back.
        render (startPooled ? 2.0f * threshold : 0.5f * threshold);
        int changes = 0;
        uint64_t previous = startPooled ? 2 : 1;
        for (int block = 0; block < 200; ++block)
        {
            const uint64_t before = rig.engine.pooledWaveCount.load();
            render (hover (random) * threshold);
            const uint64_t pooled = rig.engine.pooledWaveCount.load() - before;
            changes += pooled != previous ? 1 : 0;
            previous = pooled;
        }
        EXPECT_LE (changes, startPooled ? 0 : 1) << (startPooled ? "pooled" : "serial") << " at the start";
        EXPECT_EQ (previous, 2u) << "the channels' wave and, once it crossed, the Groups'";
    }
    rig.engine.setMultiCore (0);
}

TEST (PooledWaves, insertsReplacedAndRemovedWhileTheCallbackRunsAreHandedOverCleanly)
{
    EngineRig rig (48000.0, 256);
    rig.start();
    std::vector<EngineChannel*> chans;
    for (int i = 0; i < 8; ++i)
        chans.push_back (&rig.add (audio, i + 1, 1 + (i % 8), 1));
    rig.add (master, 1, 1, 10);
    rig.engine.updateOrder();
    rig.engine.setMultiCore (3);
    for (auto* c : chans)
        c->stageAMicrosAvg.store (5000.0f);

    std::atomic<bool> run { true };
    std::thread audioThread ([&]
                             {
                                 while (run.load())
                                     rig.render (256); });
    std::mt19937 rng (5);
    for (int step = 0; step < 300; ++step)
    {
        auto* c = chans[rng() % chans.size()];
        const int slot = (int) (rng() % 3);
        std::unique_ptr<InsertEffect> fresh;
        if (rng() % 3 != 0)
            fresh = std::make_unique<CostlyEffect>();
        std::unique_ptr<InsertEffect> old (c->setInsert (slot, fresh.release()));
        if (old != nullptr)
        {
            if (rng() % 2 == 0)
                rig.engine.deferDeleteAfterFade (std::move (old), 1.0f);
            else
                rig.engine.deferDelete (std::move (old));
        }
        if (step % 10 == 0)
            rig.engine.updateOrder();
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }
    run.store (false);
    audioThread.join();
    rig.engine.setMultiCore (0);
    for (auto* c : chans)
        for (int slot = 0; slot < 3; ++slot)
            rig.engine.deferDelete (std::unique_ptr<InsertEffect> (c->setInsert (slot, nullptr)));
    EXPECT_TRUE (testkit::allFinite (rig.out (0, 256)));
}

TEST (PooledWaves, anEffectThrowingOnAWorkerLeavesTheCallbackAfterTheWholeWave)
{
    struct Thrower : FakeEffect
    {
        void process (float*, float*, int) override
        {
            if (armed.load())
                throw std::runtime_error ("effect failed");
        }
        std::atomic<bool> armed { true };
    };
    EngineRig rig (48000.0, 256);
    rig.start();
    std::vector<EngineChannel*> chans;
    std::vector<std::unique_ptr<FakeEffect>> effects;
    for (int i = 0; i < 6; ++i)
    {
        chans.push_back (&rig.add (audio, i + 1, 1, 1));
        auto& fx = *effects.emplace_back (i == 4 ? std::unique_ptr<FakeEffect> (std::make_unique<Thrower>()) : std::make_unique<FakeEffect>());
        chans.back()->setInsert (0, &fx);
    }
    rig.engine.updateOrder();
    rig.engine.setMultiCore (3);
    for (auto* c : chans)
        c->stageAMicrosAvg.store (5000.0f);
    EXPECT_THROW (rig.render (256), std::runtime_error);
    EXPECT_FALSE (engineLockHeld (rig.engine));
    EXPECT_EQ (rig.engine.pooledWaveCount.load(), 1u);
    static_cast<Thrower&> (*effects[4]).armed.store (false);
    for (auto* c : chans)
        c->stageAMicrosAvg.store (5000.0f);
    rig.render (256);
    EXPECT_EQ (rig.engine.pooledWaveCount.load(), 2u);
    rig.engine.setMultiCore (0);
    for (auto* c : chans)
        c->setInsert (0, nullptr);
}

// Regression: stage B of a pooled wave runs inside the pool's noexcept
// in-order walk, so the monitor effect (run from the fader stage) throwing
// there ended the program instead of leaving the callback.
TEST (PooledWaves, aMonitorEffectThrowingInStageBLeavesTheCallbackAfterTheWholeWave)
{
    struct Thrower : FakeEffect
    {
        void process (float*, float*, int) override
        {
            if (armed.load())
                throw std::runtime_error ("monitor failed");
        }
        std::atomic<bool> armed { true };
    };
    EngineRig rig (48000.0, 256);
    rig.start();
    std::vector<EngineChannel*> chans;
    for (int i = 0; i < 6; ++i)
        chans.push_back (&rig.add (audio, i + 1, 1, 1));
    rig.fillInput (0, 0.25f, 256);
    auto& e = rig.engine;
    {
        AudioEngine::ScopedEngineLock lock (e, "setMonitorEffect");
        e.monitorEffect = std::make_unique<Thrower>();
        e.monitorEffectLive.store (e.monitorEffect.get());
    }
    e.setMonitorChannel (chans[2]);
    e.updateOrder();
    e.setMultiCore (3);
    for (auto* c : chans)
        c->stageAMicrosAvg.store (5000.0f);
    EXPECT_THROW (rig.render (256), std::runtime_error);
    EXPECT_FALSE (engineLockHeld (e));
    EXPECT_EQ (e.pooledWaveCount.load(), 1u);

    static_cast<Thrower&> (*e.monitorEffect).armed.store (false);
    for (auto* c : chans)
        c->stageAMicrosAvg.store (5000.0f);
    rig.render (256);
    EXPECT_EQ (e.pooledWaveCount.load(), 2u);
    EXPECT_NEAR (rig.outputs[0][100], 6 * 0.25f, 1e-5f); // all six channels reach Master 1
    e.setMultiCore (0);
    e.setMonitorChannel (nullptr);
}

namespace
{
/** A keyed effect that takes a ticket from a shared counter each time it runs and notes
    whether the audio thread ran it. */
struct KeyedStamp : KeyProbeEffect
{
    void process (float* l, float* r, int n) override
    {
        KeyProbeEffect::process (l, r, n);
        ticket = next->fetch_add (1);
        onAudioThread = std::this_thread::get_id() == audioThread;
    }
    std::atomic<int>* next = nullptr;
    std::thread::id audioThread = std::this_thread::get_id();
    std::atomic<int> ticket { -1 };
    std::atomic<bool> onAudioThread { false };
};

/** Six (or numAudio) Audio channels into Master 1 (and Group 1 after them when asked),
    each Audio channel with a KeyedStamp in slot 0, pooled on 3 workers; render() makes
    every wave worth pooling. */
struct KeyedWaveRig
{
    explicit KeyedWaveRig (bool withGroup = false, int numAudio = 6)
    {
        rig.start();
        for (int i = 0; i < numAudio; ++i)
        {
            chans.push_back (&rig.add (audio, i + 1, 1, 1));
            auto& stamp = *stamps.emplace_back (std::make_unique<KeyedStamp>());
            stamp.next = &tickets;
            chans.back()->setInsert (0, &stamp);
        }
        if (withGroup)
            chans.push_back (&rig.add (group, 1, 1, 1));
        rig.fillInput (0, 0.25f, 256);
        rig.engine.updateOrder();
        rig.engine.setMultiCore (3);
    }
    ~KeyedWaveRig()
    {
        rig.engine.setMultiCore (0);
        for (auto* c : chans)
            for (int k = 0; k < EngineChannel::numInserts; ++k)
                c->setInsert (k, nullptr);
    }
    void render()
    {
        for (auto* c : chans)
            c->stageAMicrosAvg.store (5000.0f);
        tickets.store (0);
        rig.render (256);
    }
    static float codeOf (int audioIndex) { return (float) RoutingIds::channelCodeFor (audio, audioIndex); }

    EngineRig rig { 48000.0, 256 };
    std::atomic<int> tickets { 0 };
    std::vector<EngineChannel*> chans;
    std::vector<std::unique_ptr<KeyedStamp>> stamps;
};
} // namespace

// Regression: a routing change reaches the audio thread before the processing
// order that accounts for it. The old order may hold the channel and the Group it
// now feeds in one wave, and pooling that wave ran the Group's input stage on a
// worker while the audio thread added the channel into the Group's bus (a data
// race under TSan, in the soak). Until the rebuild the changed channel runs on
// the audio thread after the rest of its wave, which stays on the workers.
TEST (PooledWaves, aChannelWhoseRoutingIsNotYetInTheOrderRunsAfterItsWaveOnTheAudioThread)
{
    KeyedWaveRig w (true);
    auto& e = w.rig.engine;
    auto& chans = w.chans;
    auto& stamps = w.stamps;
    w.render();
    ASSERT_EQ (e.pooledWaveCount.load(), 1u) << "one wave of seven channels";

    for (int round = 0; round < 20; ++round)
    {
        chans[0]->outputId.store (round % 2 == 0 ? 2 : 1); // into Group 1, of the same wave, and back
        w.render();
        ASSERT_EQ (stamps[0]->ticket.load(), 5) << round << ": the changed channel runs after the other five";
        ASSERT_TRUE (stamps[0]->onAudioThread.load()) << round;
        e.updateOrder();
    }
    EXPECT_EQ (e.pooledWaveCount.load(), 21u) << "the other channels stay on the workers";

    chans[0]->outputId.store (2);
    e.updateOrder(); // the Group now follows its writer, as a wave of its own
    w.render();
    w.render();
    EXPECT_NEAR (w.rig.outputs[0][100], 6 * 0.25f, 1e-5f) << "five straight to Master, one through the Group";

    // Out of the Group with the order rebuilt at once: the block still fades the channel out
    // into the Group's bus, so it runs after the wave that now holds the Group.
    chans[0]->outputId.store (1);
    e.updateOrder();
    w.render();
    EXPECT_EQ (stamps[0]->ticket.load(), 5) << "fading out into the Group";
    w.render();
    EXPECT_NE (stamps[0]->ticket.load(), -1);

    chans[3]->sendTarget[0].store (2); // a send target counts as routing too
    w.render();
    EXPECT_EQ (stamps[3]->ticket.load(), 5);
}

// With many channels the block routing is read on the workers before the waves. A read
// that ran late, or alongside the wave, would leave a changed channel's mark of the last
// block: it would run on a worker in its old wave instead of after it.
TEST (PooledWaves, routingReadOnTheWorkersStillSendsAChangedChannelAfterItsWave)
{
    constexpr int numAudio = 40;
    KeyedWaveRig w (true, numAudio);
    auto& e = w.rig.engine;
    w.render();
    w.render();
    const uint64_t readsBefore = e.pooledRoutingReads.load();
    ASSERT_GT (readsBefore, 0u) << "a block after a pooled wave reads its routing on the workers";

    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE (round);
        const auto k = (size_t) (round * 7) % numAudio;
        if (round % 2 == 0)
            w.chans[k]->outputId.store (2); // into Group 1, of the same wave
        else
            w.stamps[k]->setParamClamped (0, KeyedWaveRig::codeOf ((int) ((k + 1) % numAudio) + 1)); // keyed by a channel of its wave
        w.render();
        EXPECT_FALSE (w.chans[k]->blockRoutingInOrder);
        EXPECT_EQ (w.stamps[k]->ticket.load(), numAudio - 1) << "the changed channel runs after the others";
        EXPECT_TRUE (w.stamps[k]->onAudioThread.load());
        EXPECT_EQ (w.stamps[k]->gotKey, round % 2 == 1);
        int onWorkers = 0;
        for (size_t i = 0; i < (size_t) numAudio; ++i)
            if (i != k)
            {
                EXPECT_TRUE (w.chans[i]->blockRoutingInOrder) << i;
                onWorkers += w.stamps[i]->onAudioThread.load() ? 0 : 1;
            }
        EXPECT_GT (onWorkers, 0);
        w.chans[k]->outputId.store (1);
        w.stamps[k]->setParamClamped (0, 0.0f);
        e.updateOrder();
        w.render(); // fades out of the Group, after the wave again
        w.render();
        EXPECT_TRUE (w.chans[k]->blockRoutingInOrder);
    }
    EXPECT_GT (e.pooledRoutingReads.load(), readsBefore + 12);
}

// Regression: the message thread may change a channel's routing while a block
// runs. The output stage read the new output then, in a wave planned without it
// (a data race on the Group's bus when the Group was in that wave, seen under
// TSan in the soak). The block's routing is read once at its start.
// Regression: after a routing change the order does not depend on (a device input added
// as an extra input), the update found the order's signature unchanged and left the
// channel's routing marked as not in the order, so from then on it ran after its wave on
// the audio thread in every block.
TEST (PooledWaves, aChangeTheOrderDoesNotDependOnReturnsTheChannelToItsWave)
{
    KeyedWaveRig w;
    w.render();
    ASSERT_TRUE (w.chans[0]->blockRoutingInOrder);
    w.chans[0]->extraInputs[0].store (3);
    w.render();
    EXPECT_FALSE (w.chans[0]->blockRoutingInOrder) << "not in the order before the update";
    w.rig.engine.updateOrder();
    for (int k = 0; k < 2; ++k)
    {
        w.render();
        EXPECT_TRUE (w.chans[0]->blockRoutingInOrder) << k;
    }
}

TEST (PooledWaves, aRoutingChangeMadeWhileABlockRunsTakesEffectInTheNextBlock)
{
    struct Rerouter : FakeEffect
    {
        void process (float* l, float* r, int n) override
        {
            FakeEffect::process (l, r, n);
            if (target.exchange (0) != 0)
                channel->outputId.store (2); // into Group 1, as a strip would do it
        }
        EngineChannel* channel = nullptr;
        std::atomic<int> target { 0 };
    };
    EngineRig rig (48000.0, 256);
    rig.start();
    std::vector<EngineChannel*> chans;
    for (int i = 0; i < 6; ++i)
        chans.push_back (&rig.add (audio, i + 1, 1, 1));
    chans.push_back (&rig.add (group, 1, 1, 1));
    Rerouter rerouter;
    rerouter.channel = chans[0];
    chans[0]->setInsert (0, &rerouter);
    rig.fillInput (0, 0.25f, 256);
    auto& e = rig.engine;
    e.updateOrder();
    for (int workers : { 0, 3 })
    {
        SCOPED_TRACE (workers);
        e.setMultiCore (workers);
        chans[0]->outputId.store (1);
        e.updateOrder();
        for (auto* c : chans)
            c->stageAMicrosAvg.store (5000.0f);
        rig.render (256);
        rig.render (256);
        ASSERT_NEAR (rig.outputs[0][100], 6 * 0.25f, 1e-5f);

        rerouter.target.store (1); // the change lands during the channel's own insert
        for (auto* c : chans)
            c->stageAMicrosAvg.store (5000.0f);
        rig.render (256);
        EXPECT_EQ (chans[0]->outputId.load(), 2);
        EXPECT_NEAR (rig.outputs[0][255], 6 * 0.25f, 1e-5f) << "the whole block still goes straight to Master";
    }
    e.setMultiCore (0);
    chans[0]->setInsert (0, nullptr);
}

// Regression: a key source set while the order still held the keyed channel and its
// source in one wave let a worker read the source's key tap while another wrote it (a
// data race under TSan, in the soak). Keys count as routing: until the order is rebuilt
// the keyed channel runs on the audio thread after its wave, and still gets its key.
TEST (PooledWaves, aKeySourceNotYetInTheOrderIsReadAfterItsWaveOnTheAudioThread)
{
    KeyedWaveRig w;
    w.render();
    ASSERT_EQ (w.rig.engine.pooledWaveCount.load(), 1u) << "one wave of six channels";

    for (int round = 0; round < 10; ++round)
    {
        w.stamps[0]->setParamClamped (0, round % 2 == 0 ? KeyedWaveRig::codeOf (6) : 0.0f);
        w.render();
        ASSERT_EQ (w.stamps[0]->ticket.load(), 5) << round << ": after the other five";
        ASSERT_TRUE (w.stamps[0]->onAudioThread.load()) << round;
        EXPECT_EQ (w.stamps[0]->gotKey, round % 2 == 0) << round;
        w.rig.engine.updateOrder();
    }

    // An extra key source and a filter follower are keys too.
    w.stamps[1]->extraKeySources[0].store (RoutingIds::channelCodeFor (audio, 5));
    w.chans[2]->hpfSc.src.store (RoutingIds::channelCodeFor (audio, 6));
    w.chans[2]->hpfSc.amount.store (1.0f);
    w.render();
    EXPECT_GE (w.stamps[1]->ticket.load(), 4);
    EXPECT_TRUE (w.stamps[1]->onAudioThread.load());
    EXPECT_GE (w.stamps[2]->ticket.load(), 4);
    EXPECT_TRUE (w.stamps[2]->onAudioThread.load());
    EXPECT_NEAR (w.chans[2]->hpfSc.levelDb.load(), 20.0f * std::log10 (0.25f), 0.01f) << "keyed by Audio 6";
    w.rig.engine.updateOrder();
    EXPECT_EQ (wavesOf (w.rig.engine).size(), 2u) << "the key sources first";
}

// Regression: the key an effect runs with was read from its parameter when the effect
// ran, so a change made during the block could reach a worker the order had not
// planned for. Keys are read once at the start of the block, like the routing.
TEST (PooledWaves, aKeyChangeMadeWhileABlockRunsTakesEffectInTheNextBlock)
{
    struct Rekeyer : FakeEffect
    {
        void process (float* l, float* r, int n) override
        {
            FakeEffect::process (l, r, n);
            if (armed.exchange (false))
                probe->setParamClamped (0, KeyedWaveRig::codeOf (2));
        }
        KeyProbeEffect* probe = nullptr;
        std::atomic<bool> armed { false };
    };
    for (int workers : { 0, 3 })
    {
        SCOPED_TRACE (workers);
        KeyedWaveRig w;
        w.rig.engine.setMultiCore (workers);
        KeyProbeEffect probe;
        Rekeyer rekeyer;
        rekeyer.probe = &probe;
        w.chans[0]->setInsert (1, &rekeyer);
        w.chans[0]->setInsert (2, &probe);
        w.render();
        ASSERT_FALSE (probe.gotKey);

        rekeyer.armed.store (true); // lands between the block's start and the probe's run
        w.render();
        EXPECT_EQ (probe.getParam (0), KeyedWaveRig::codeOf (2));
        EXPECT_FALSE (probe.gotKey) << "the block began without a key";
        w.render();
        EXPECT_TRUE (probe.gotKey);
    }
}

// An effect taken out of its slot runs once more, fading out, with the key it had, which
// the rebuilt order no longer accounts for: that block runs its channel after its wave.
TEST (PooledWaves, anEffectLeavingItsSlotFadesOutAfterItsWave)
{
    KeyedWaveRig w;
    auto& e = w.rig.engine;
    // Audio 1 and 2 key from Audio 6: a wave of Audio 3..6, then one of Audio 1 and 2.
    KeyProbeEffect leaving;
    leaving.setParamClamped (0, KeyedWaveRig::codeOf (6));
    w.chans[0]->setInsert (1, &leaving);
    w.stamps[1]->setParamClamped (0, KeyedWaveRig::codeOf (6));
    e.updateOrder();
    w.render();
    w.render();
    ASSERT_EQ (wavesOf (e), (Waves { { 0, 4 }, { 4, 6 } }));
    ASSERT_TRUE (leaving.gotKey);

    // Without it Audio 1 joins the first wave, next to its old key source.
    w.chans[0]->setInsert (1, nullptr);
    e.updateOrder();
    ASSERT_EQ (wavesOf (e), (Waves { { 0, 5 }, { 5, 6 } }));
    leaving.gotKey = false;
    w.render();
    EXPECT_TRUE (leaving.gotKey) << "the fade-out still has its key";
    EXPECT_EQ (w.stamps[0]->ticket.load(), 4) << "after the other four of its wave";
    EXPECT_TRUE (w.stamps[0]->onAudioThread.load());
    const int processed = leaving.processCount;
    w.render();
    EXPECT_EQ (leaving.processCount, processed) << "gone after one block";
}

TEST (WorkerCount, deviceStartRestartsTheConfiguredWorkers)
{
    EngineRig rig;
    rig.start();
    rig.engine.setMultiCore (2);
    OfflineAudioDevice other (8, 8, 44100.0, 128);
    rig.engine.audioDeviceAboutToStart (&other);
    EXPECT_TRUE (rig.engine.workersActive.load());
    EXPECT_EQ (rig.engine.workerPool.getNumWorkers(), 2);
    for (const auto& s : rig.engine.scratchSets)
        EXPECT_EQ (s->buffers[0].getNumSamples(), rig.engine.blockMax);
    rig.engine.setMultiCore (0);
    rig.engine.audioDeviceAboutToStart (&other);
    EXPECT_FALSE (rig.engine.workersActive.load());
    EXPECT_EQ (rig.engine.workerPool.getNumWorkers(), 0);
}

TEST (DelayCompensationUpdate, theEngineFollowsTheSettingAndPublishesTheMediaPath)
{
    EngineRig rig;
    rig.start();
    rig.add (group, 1, 1, 1);
    auto& latent = rig.add (audio, 1, 1, 2);
    auto& plain = rig.add (audio, 2, 2, 2);
    auto& media = rig.add (audio, 3, RoutingIds::mediaInput, 2);
    LatencyMixEffect fx, mediaFx;
    fx.latency = 100;
    mediaFx.latency = 30;
    latent.setInsert (0, &fx);
    media.setInsert (0, &mediaFx);
    ProgramFlags::pdcEnabled.store (true);
    rig.engine.updatePdc();
    EXPECT_EQ (plain.inputDelay.load(), 100);
    EXPECT_EQ (latent.insertLatency, 100);
    EXPECT_EQ (rig.engine.mediaPathLatency, 30);
    ProgramFlags::pdcEnabled.store (false);
    rig.engine.updatePdc();
    EXPECT_EQ (plain.inputDelay.load(), 0);
    latent.setInsert (0, nullptr);
    media.setInsert (0, nullptr);
}

// An update that reads what the last one read and finds its delays in place computes nothing;
// a change from any of the values the delays are computed from, and a delay or media latency
// written over from outside, must still reach the next update.
TEST (DelayCompensationUpdate, aChangeAfterIdleUpdatesReachesTheNextOne)
{
    struct Rig
    {
        EngineRig rig;
        EngineChannel *latent = nullptr, *plain = nullptr, *media = nullptr, *aux = nullptr, *grp = nullptr;
        LatencyMixEffect fx, mediaFx, auxFx, groupFx, placed;
    };
    struct Case
    {
        const char* what;
        std::function<void (Rig&)> change;
        /** What was written over is put back: the delays are as before. */
        bool putBack = false;
    };
    const std::vector<Case> cases {
        { "effect latency", [] (Rig& r)
          { r.fx.latency = 250; } },
        { "bypass", [] (Rig& r)
          { r.latent->insertBypassed[0].store (true); } },
        { "insert placed", [] (Rig& r)
          {
              r.placed.latency = 400;
              r.plain->setInsert (3, &r.placed);
          } },
        { "muted", [] (Rig& r)
          { r.plain->muted.store (true); } },
        { "type", [] (Rig& r)
          { r.latent->type.store (group); } },
        { "group index", [] (Rig& r)
          { r.grp->index.store (2); } },
        { "input", [] (Rig& r)
          { r.plain->inputId.store (5005); } },
        { "output", [] (Rig& r)
          { r.media->outputId.store (1); } },
        { "extra output", [] (Rig& r)
          { r.plain->extraOutputs[0].store (7005); } },
        { "send target", [] (Rig& r)
          { r.plain->sendTarget[0].store (0); } },
        { "send level", [] (Rig& r)
          { r.plain->sendLevel[0].store (0.0f); } },
        { "send mute", [] (Rig& r)
          { r.plain->sendMute[0].store (true); } },
        { "extra input takes the media", [] (Rig& r)
          { r.latent->extraInputs[2].store (RoutingIds::mediaInput); } },
        { "application source takes the media", [] (Rig& r)
          { r.latent->extraAppHashes[1].store (RoutingIds::mediaAppHash); } },
        { "setting", [] (Rig&)
          { ProgramFlags::pdcEnabled.store (false); } },
        { "player output", [] (Rig& r)
          { r.rig.engine.playerOutIds[0].store (7005); } }, // Sum 5
        { "a delay written over", [] (Rig& r)
          { r.plain->inputDelay.store (7); },
          true },
        { "the media latency written over", [] (Rig& r)
          { r.rig.engine.mediaPathLatency = 480; },
          true },
        { "channel added", [] (Rig& r)
          { r.rig.add (audio, 4, 4, 2); } },
    };
    const bool enabledBefore = ProgramFlags::pdcEnabled.load();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProgramFlags::pdcEnabled.store (true);
        Rig r;
        r.rig.start();
        r.rig.add (master, 1, 1, 10);
        r.grp = &r.rig.add (group, 1, 1, 1);
        r.latent = &r.rig.add (audio, 1, 1, 2);
        r.plain = &r.rig.add (audio, 2, 2, 2);
        r.media = &r.rig.add (audio, 3, RoutingIds::mediaInput, 2);
        r.aux = &r.rig.add (aux, 1, 5005, 1);
        r.fx.latency = 100;
        r.mediaFx.latency = 30;
        r.auxFx.latency = 300;
        r.latent->setInsert (0, &r.fx);
        r.media->setInsert (0, &r.mediaFx);
        r.aux->setInsert (0, &r.auxFx);
        r.groupFx.latency = 50;
        r.grp->setInsert (0, &r.groupFx);
        r.plain->sendTarget[0].store (6); // Sum 5, read by the Aux
        r.plain->sendLevel[0].store (1.0f);
        const auto state = [&r] (int32_t media)
        {
            std::vector<int32_t> out { media };
            for (auto* ch : r.rig.engine.channels)
            {
                out.insert (out.end(), { ch->inputDelay.load(), ch->pdcDelay.load(), ch->insertLatency });
                for (const auto& d : ch->sendDelay)
                    out.push_back (d.load());
            }
            return out;
        };
        for (int k = 0; k < 3; ++k)
            r.rig.engine.updatePdc();
        const auto before = state (r.rig.engine.mediaPathLatency);
        c.change (r);
        r.rig.engine.updatePdc();
        const auto after = state (r.rig.engine.mediaPathLatency);
        std::array<int32_t, AudioEngine::numPlayerOutputs> players {};
        for (size_t k = 0; k < players.size(); ++k)
            players[k] = r.rig.engine.playerOutIds[k].load();
        const auto media = DelayCompensation::update (r.rig.engine.channels, ProgramFlags::pdcEnabled.load(), players);
        if (c.putBack)
            EXPECT_EQ (after, before);
        else
            EXPECT_NE (after, before);
        EXPECT_EQ (after, state (media));
        for (auto& ch : r.rig.channels)
            for (int k = 0; k < EngineChannel::numInserts; ++k)
                ch->setInsert (k, nullptr);
    }
    ProgramFlags::pdcEnabled.store (enabledBefore);
}
