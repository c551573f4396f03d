// Plug-ins in a live mix: LV2 work beside the run (no silent block while a
// worker call sleeps; a marked plug-in passes the dry input, its latency
// kept), plug-ins whose input and output differ in width, instruments' extra
// output pairs and the Aux channels that take them, and a plug-in whose output never comes back taken out of the
// path. The LV2 plug-ins are the project's own (tests/plugins/lv2test) and
// Debian's where named (each of those tests skips when its package is missing).

#include "engine/core/RoutingIds.h"
#include "plugins/HostedPluginEffect.h"
#include "plugins/Lv2PluginFormat.h"
#include "tests/engine/core/EngineTestSupport.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/AllocationGuard.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
constexpr double rateHz = 48000.0;
constexpr int block = 256;
constexpr const char* slowWorkUri = "urn:zantumix:test:slowwork";

class LiveUse : public plugintests::HostFixture
{
protected:
    // Null stands for two cases, a URI the format does not find and an instance it fails to
    // create; the error text is dropped. Tests on installed packages take null as "not there" and
    // go on, while tests on the project's own bundle assert against it. What does come back is
    // already prepared at 48 kHz for blocks of 256, so a test can call process at once.
    std::unique_ptr<HostedPluginEffect> hosted (const juce::String& uri, bool instrument = false)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, uri);
        if (found.isEmpty())
            return {};
        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], rateHz, block, error);
        if (instance == nullptr)
            return {};
        auto effect = std::make_unique<HostedPluginEffect> (std::move (instance), 0x40000042, instrument);
        effect->prepare (rateHz, block);
        return effect;
    }

    // Tests hold their effects as locals, so those are destroyed before this member goes with the
    // fixture.
    Lv2PluginFormat format { folder() };
};

// Sums in double so that a block of small squares loses no precision. n must be above zero, as the
// sum is divided by it.
double rms (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / n);
}

/** What a run of paced blocks through the slow-work plug-in gave. */
struct WorkRun
{
    // A block counts as silent, tone or dry, or as none of them when it fits no pattern, so the
    // three can add up to less than blocks. misplacedDry is a part of dryBlocks, not a fourth
    // kind. nonFinite counts samples over both channels, not blocks.
    int blocks = 0, silentBlocks = 0, toneBlocks = 0, dryBlocks = 0, misplacedDry = 0, nonFinite = 0;
    juce::int64 allocations = 0;
};

/** About 1.2 s of blocks at about the device's pace (several 200 ms work calls
    overlap them), and on until enough (a loaded machine may start the worker
    late) or 20 s. The input is a slow ramp above the tone's range, so a block
    that passed dry is told from the tone and checked for its delay. */
WorkRun runPacedBlocks (HostedPluginEffect& effect, int expectedDelay, const std::function<bool (const WorkRun&)>& enough = {})
{
    // The buffers are made once, out here, so that the counted section in the loop holds nothing
    // but the call to process.
    WorkRun run;
    std::vector<float> left (block), right (block);
    // Each sample is 1.0e-5 above the one before, so the value tells its own time: sample 0 is 1.0
    // and sample 56320, the end of 220 blocks, is about 1.563.
    const auto input = [] (juce::int64 t)
    { return 1.0f + (float) t * 1.0e-5f; };
    juce::int64 t = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // Without enough the run is exactly 220 blocks, 220 x 256 / 48000 = 1.17 s of audio. With it,
    // the run goes on past 220 until the predicate holds or the deadline passes, so a caller has
    // to check the counts itself: coming back does not mean that enough was met.
    for (; run.blocks < 220 || (enough && ! enough (run) && std::chrono::steady_clock::now() < deadline); ++run.blocks)
    {
        // process works in place, so both sides are written afresh for each block; otherwise the
        // last output would be the next input.
        for (int i = 0; i < block; ++i)
            left[(size_t) i] = right[(size_t) i] = input (t + i);
        run.allocations += testkit::AllocationGuard::countAllocations ([&]
                                                                       { effect.process (left.data(), right.data(), block); });
        for (const auto* channel : { &left, &right })
            for (const auto x : *channel)
                run.nonFinite += std::isfinite (x) ? 0 : 1;
        // Dry is the input as it was the latency ago: silence before the first
        // block (the worker may win the very first block from the run in prepare).
        const auto dryAt = [&] (juce::int64 s)
        { return s < 0 ? 0.0f : input (s); };
        // The tolerance of 2.0e-6 is a fifth of the ramp's step, so dry audio that is a single
        // sample early or late already fails. With a delay of 64, sample 0 of the second block
        // must be input (192), about 1.00192. The right side must equal the left exactly, as both
        // were given the same input.
        bool matchesDry = true;
        for (int i = 0; i < block && matchesDry; ++i)
            matchesDry = std::abs (left[(size_t) i] - dryAt (t + i - expectedDelay)) <= 2.0e-6f && right[(size_t) i] == left[(size_t) i];
        const auto level = rms (left.data(), block);
        // The order of these tests matters. Dry is tried before the looser test on left[0], which
        // would otherwise count correctly delayed blocks as misplaced. The first block passed dry
        // starts with 64 zeros, yet its level is about 0.87, well clear of silence.
        if (level < 0.01)
            ++run.silentBlocks;
        else if (matchesDry)
            ++run.dryBlocks;
        else if (left[0] > 0.9f)
        {
            // Near the input but not where the latency puts it.
            ++run.dryBlocks;
            ++run.misplacedDry;
        }
        else if (std::abs (level - 0.5 / std::sqrt (2.0)) < 0.02 && rms (right.data(), block) > 0.3)
            ++run.toneBlocks;
        // t moves on by whole blocks, also after a block that fitted nothing, so the expected dry
        // value stays in step with the input.
        t += block;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return run;
}
} // namespace

TEST_F (LiveUse, aWorkCallThatSleepsNeverSilencesTheRunOrMarkedThePluginPassesDry)
{
    struct Case
    {
        const char* what;
        bool serialised;
    };
    for (const auto& c : { Case { "work beside the run", false }, Case { "work marked as unsafe beside the run", true } })
    {
        // The mark is set by URI through a static call, not on an instance, so it outlives the
        // effect of this round. It is set before the plug-in is created, and the last line of the
        // test clears it for the tests that follow.
        Lv2PluginFormat::serialiseWorkOf (slowWorkUri, c.serialised);
        auto effect = hosted (slowWorkUri);
        ASSERT_NE (effect, nullptr) << "the project's test LV2 bundle is not on the LV2 path";
        ASSERT_TRUE (effect->layoutAccepted);
        EXPECT_EQ (effect->latencySamples(), 64) << c.what;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        // Marked, the run waits out whole work calls: enough once it has passed dry and played.
        const auto run = runPacedBlocks (*effect, effect->latencySamples(), [&] (const WorkRun& r)
                                         { return ! c.serialised || (r.dryBlocks > 0 && r.toneBlocks > 0); });
        EXPECT_EQ (run.silentBlocks, 0) << c.what;
        EXPECT_EQ (run.nonFinite, 0) << c.what;
        EXPECT_EQ (run.allocations, 0) << c.what << ": the audio path allocated";
        if (! c.serialised)
        {
            // Equality with blocks is stricter than no silence: one dry, partly silent or
            // otherwise odd block fails it.
            EXPECT_EQ (run.toneBlocks, run.blocks) << c.what << ": the tone throughout";
            EXPECT_EQ (Lv2PluginFormat::dryBlocksOf (*effect->instance), 0) << c.what;
        }
        else
        {
            EXPECT_GT (run.dryBlocks, 0) << c.what << ": a block meeting a work call passes dry";
            EXPECT_GT (run.toneBlocks, 0) << c.what << ": the plug-in runs between its work calls";
            // No block may be left unclassified, such as one that changes from dry to tone
            // halfway. Misplaced blocks are part of dryBlocks and would pass here, hence the
            // separate check below.
            EXPECT_EQ (run.toneBlocks + run.dryBlocks, run.blocks) << c.what;
            EXPECT_EQ (run.misplacedDry, 0) << c.what << ": the dry input keeps the insert's latency";
        }
    }
    Lv2PluginFormat::serialiseWorkOf (slowWorkUri, false);
}

TEST_F (LiveUse, guitarixsCabinetAndAmpsHaveTheirWorkSerialised)
{
    // The question is put by URI, without creating an instance, so this test needs none of the
    // packages installed.
    EXPECT_TRUE (Lv2PluginFormat::isWorkSerialised ("http://guitarix.sourceforge.net/plugins/gx_cabinet#CABINET"));
    EXPECT_TRUE (Lv2PluginFormat::isWorkSerialised ("http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST"));
    EXPECT_FALSE (Lv2PluginFormat::isWorkSerialised ("http://lsp-plug.in/plugins/lv2/trigger_mono"));
}

TEST_F (LiveUse, pluginsOfOtherWidthsMapMonoToTheSumAtMinus6DbAndMonoOutToBothSides)
{
    // monostereo: left = in, right = in x 0.5; stereomono: left + right x 0.25.
    struct Case
    {
        const char* uri;
        bool monoChannel;
        // expectRight is not read for a mono channel, which has no right side to check; its 0.0f
        // is a filler.
        float expectLeft, expectRight;
    };
    const float l = 0.4f, r = 0.2f;
    const Case cases[] = {
        { "urn:zantumix:test:monostereo", false, (l + r) * 0.5f, (l + r) * 0.25f },
        { "urn:zantumix:test:stereomono", false, l + 0.25f * r, l + 0.25f * r },
        { "urn:zantumix:test:monostereo", true, (l + 0.5f * l) * 0.5f, 0.0f },
        { "urn:zantumix:test:stereomono", true, l + 0.25f * l, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto effect = hosted (c.uri);
        ASSERT_NE (effect, nullptr) << c.uri;
        ASSERT_TRUE (effect->layoutAccepted) << c.uri;
        std::vector<float> left (block, l), right (block, c.monoChannel ? l : r);
        // A mono channel is handed over as the same pointer for both sides, so the result has to
        // be folded into that one buffer.
        effect->process (left.data(), c.monoChannel ? left.data() : right.data(), block);
        // The input is constant, so one sample from inside the block stands for the rest.
        EXPECT_NEAR (left[100], c.expectLeft, 1.0e-6f) << c.uri << (c.monoChannel ? " on a mono channel" : "");
        if (! c.monoChannel)
        {
            EXPECT_NEAR (right[100], c.expectRight, 1.0e-6f) << c.uri;
        }
    }
}

TEST_F (LiveUse, debiansMonoReverbsInsertOnAStereoChannelWithEqualDryLevels)
{
    struct Case
    {
        const char* uri;
        const char* dryParameter;
        float dryDb;
        // Parameters turned down to -70 dB so that practically nothing but the dry signal is left
        // to compare between the sides.
        juce::StringArray silenced;
    };
    const Case cases[] = {
        { "http://plugin.org.uk/swh-plugins/gverb", "Dry signal level (dB)", 0.0f, { "Early reflection level (dB)", "Tail level (dB)" } },
        { "http://lsp-plug.in/plugins/lv2/impulse_reverb_mono", nullptr, 0.0f, {} },
    };
    // A missing package passes over its own case; the test as a whole is skipped when neither
    // plug-in could be hosted.
    int hostedCount = 0;
    for (const auto& c : cases)
    {
        auto effect = hosted (c.uri);
        if (effect == nullptr)
            continue;
        ++hostedCount;
        ASSERT_TRUE (effect->layoutAccepted) << c.uri;
        EXPECT_EQ (effect->mainChannels, 1) << c.uri;
        EXPECT_EQ (effect->mainOutputChannels, 2) << c.uri;
        // setValue takes the normalised value, so the plain one goes through the parameter's own
        // text conversion. A name that matches no parameter changes nothing and raises no error.
        const auto setPlain = [&] (const juce::String& name, float value)
        {
            for (auto* p : effect->instance->getParameters())
                if (p->getName (128) == name)
                    p->setValue (p->getValueForText (juce::String (value)));
        };
        if (c.dryParameter != nullptr)
            setPlain (c.dryParameter, c.dryDb);
        for (const auto& name : c.silenced)
            setPlain (name, -70.0f);

        // The fixed seed gives the same noise on every run. The sides get different samples
        // between -0.5 and 0.5, so the plug-in's single input is fed from two unlike signals.
        juce::Random random (7);
        double leftEnergy = 0.0, rightEnergy = 0.0;
        bool finite = true;
        for (int b = 0; b < 40; ++b)
        {
            std::vector<float> left (block), right (block);
            for (int i = 0; i < block; ++i)
            {
                left[(size_t) i] = random.nextFloat() - 0.5f;
                right[(size_t) i] = random.nextFloat() - 0.5f;
            }
            effect->process (left.data(), right.data(), block);
            for (int i = 0; i < block; ++i)
            {
                finite = finite && std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i]);
                leftEnergy += (double) left[(size_t) i] * left[(size_t) i];
                rightEnergy += (double) right[(size_t) i] * right[(size_t) i];
            }
        }
        EXPECT_TRUE (finite) << c.uri;
        EXPECT_GT (leftEnergy, 0.0) << c.uri;
        EXPECT_GT (rightEnergy, 0.0) << c.uri << ": stereo out";
        if (c.dryParameter != nullptr)
        {
            // 0.1 dB allows the two energies to differ by about 2.3 per cent.
            EXPECT_NEAR (10.0 * std::log10 (leftEnergy / rightEnergy), 0.0, 0.1) << c.uri << ": the mono sum's dry level on both sides";
        }
    }
    if (hostedCount == 0)
        GTEST_SKIP() << "neither swh-lv2 nor lsp-plugins-lv2 is installed";
}

TEST_F (LiveUse, instrumentsReportTheirOutputPairsBeyondTheMainOne)
{
    auto lv2 = hosted ("urn:zantumix:test:sixout", true);
    ASSERT_NE (lv2, nullptr);
    EXPECT_TRUE (lv2->layoutAccepted);
    // Six outputs less the main two leave four, which make two pairs.
    EXPECT_EQ (lv2->extraOutputPairs(), 2) << "six LV2 outputs";
    // Debian's sampler with twelve stereo direct outputs, each a port group (a bus) of its own.
    if (auto direct = hosted ("http://lsp-plug.in/plugins/lv2/multisampler_x12_do", true))
    {
        EXPECT_TRUE (direct->layoutAccepted);
        EXPECT_EQ (direct->extraOutputPairs(), 12);
        std::vector<float> left (block), right (block);
        direct->process (left.data(), right.data(), block);
        // Twelve pairs are 24 channels with indices 0 to 23. Index 0 is the plug-in's output 3,
        // hence k + 3 in the messages, and index 24 is the first one past the end.
        for (int k = 0; k < 24; ++k)
            ASSERT_NE (direct->extraOutputChannel (k, block), nullptr) << "output " << k + 3;
        EXPECT_EQ (direct->extraOutputChannel (24, block), nullptr);
    }

    struct Case
    {
        const char* id;
        bool instrument;
        int pairs;
    };
    for (const auto& c : { Case { "fake:Three;layout=instrument3", true, 2 }, Case { "fake:One;layout=instrument", true, 0 },
                           Case { "fake:Effect;layout=side", false, 0 } })
    {
        const auto script = fakeplugins::Script::parse (c.id);
        // These effects are not prepared: the number of pairs is known from construction on.
        HostedPluginEffect effect (std::make_unique<fakeplugins::FakeInstance> (script), 0x40000042, c.instrument);
        EXPECT_TRUE (effect.layoutAccepted) << c.id;
        EXPECT_EQ (effect.extraOutputPairs(), c.pairs) << c.id;
    }
}

TEST_F (LiveUse, anInstrumentsFurtherPairsReachTheAuxChannelsThatTakeThemInTheEngine)
{
    // Our LV2 instrument (one bus of six ports, output k is 0.1 x k) and a plug-in with three
    // stereo output buses (main 0.25, further output k is 0.1 x k), each on Instrument 1 with
    // Aux channels on its pairs 3/4 and 5/6 and on output 6 alone.
    struct Case
    {
        const char* id;
        float mainLeft, mainRight;
    };
    for (const auto& c : { Case { "urn:zantumix:test:sixout", 0.1f, 0.2f }, Case { "fake:Three;layout=instrument3", 0.25f, 0.25f } })
    {
        std::unique_ptr<HostedPluginEffect> effect;
        if (juce::String (c.id).startsWith ("fake:"))
        {
            // The fake goes round hosted(), so it is prepared here with the same rate and block
            // size.
            effect = std::make_unique<HostedPluginEffect> (std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse (c.id)),
                                                           0x40000042, true);
            effect->prepare (rateHz, block);
        }
        else
        {
            effect = hosted (c.id, true);
        }
        ASSERT_NE (effect, nullptr) << c.id;
        ASSERT_EQ (effect->extraOutputPairs(), 2) << c.id;
        effect->allocateMeteringBuffers();

        enginetest::EngineRig rig (rateHz, block);
        rig.start();
        // Outputs count from 1 and a stereo source adds 64: pair 3/4 is the base + 195, pair 5/6
        // the base + 197 and output 6 alone the base + 134.
        const auto outputId = [] (int output, bool stereo)
        { return RoutingIds::instrumentOutputBase + 128 + output + (stereo ? 64 : 0); };
        // The Aux channels are added ahead of the instrument that feeds them, and updateOrder is
        // called once all channels and the insert are in place, so the levels below have to arrive
        // with the source added last.
        auto& pair34 = rig.add (RoutingIds::auxChannel, 1, outputId (3, true), RoutingIds::noOutput);
        auto& pair56 = rig.add (RoutingIds::auxChannel, 2, outputId (5, true), RoutingIds::noOutput);
        auto& out6 = rig.add (RoutingIds::auxChannel, 3, outputId (6, false), RoutingIds::noOutput);
        auto& instrument = rig.add (RoutingIds::instrumentChannel, 1, RoutingIds::noInputId, RoutingIds::noOutput);
        instrument.generatorActive.store (true);
        instrument.setInsert (0, effect.get());
        rig.engine.updateOrder();
        for (int b = 0; b < 4; ++b)
            rig.render (block);
        // Cleared after the four settling blocks, so the peaks read below come from the 20 counted
        // blocks alone.
        for (auto& channel : rig.channels)
            channel->peakL.store (0.0f), channel->peakR.store (0.0f);

        const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                             {
            for (int b = 0; b < 20; ++b)
                rig.render (block); });
        EXPECT_EQ (allocations, 0) << c.id;
        EXPECT_NEAR (instrument.peakL.load(), c.mainLeft, 1e-6) << c.id;
        EXPECT_NEAR (instrument.peakR.load(), c.mainRight, 1e-6) << c.id;
        // Both plug-ins give 0.1 x k on outputs 3 to 6, so the Aux levels are the same in either
        // case and just the main pair differs.
        EXPECT_NEAR (pair34.peakL.load(), 0.3f, 1e-6) << c.id << ": the second pair on its Aux";
        EXPECT_NEAR (pair34.peakR.load(), 0.4f, 1e-6) << c.id;
        EXPECT_NEAR (pair56.peakL.load(), 0.5f, 1e-6) << c.id;
        EXPECT_NEAR (pair56.peakR.load(), 0.6f, 1e-6) << c.id;
        EXPECT_NEAR (out6.peakL.load(), 0.6f, 1e-6) << c.id << ": one output on both sides";
        EXPECT_NEAR (out6.peakR.load(), 0.6f, 1e-6) << c.id;

        // The channel was given a plain pointer while the unique_ptr above owns the effect. The
        // insert is emptied and one more block rendered before either is destroyed.
        instrument.setInsert (0, nullptr);
        rig.render (block);
    }
}

TEST_F (LiveUse, anInstrumentsExtraOutputsFallSilentWhileItIsOutOfThePath)
{
    // A plug-in whose main pair goes bad: its further outputs are silenced with it, and
    // nothing of the bad block reaches an Aux channel.
    auto instance = std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse ("fake:Three;layout=instrument3"));
    // Ownership moves into the effect on the next line; this pointer stays valid as long as the
    // effect lives and lets the test change the script between blocks.
    auto* fake = instance.get();
    HostedPluginEffect effect (std::move (instance), 0x40000042, true);
    effect.prepare (rateHz, block);
    std::vector<float> left (block), right (block);
    effect.process (left.data(), right.data(), block);
    ASSERT_NE (effect.extraOutputChannel (3, block), nullptr);
    // Index 3 is output 6, so 0.1 x 6 = 0.6. Reading the last sample shows that the block was kept
    // to its end.
    EXPECT_FLOAT_EQ (effect.extraOutputChannel (3, block)[block - 1], 0.6f);
    EXPECT_EQ (effect.extraOutputChannel (4, block), nullptr);
    EXPECT_EQ (effect.extraOutputChannel (3, block + 1), nullptr) << "a longer block than the kept outputs reads nothing";

    // The script is changed on the live instance, after a good block has filled the kept outputs.
    // The zeros below therefore show that the old values were cleared, not that nothing had been
    // written yet.
    fake->script.output = "nan";
    effect.process (left.data(), right.data(), block);
    ASSERT_TRUE (effect.isAwaitingRecovery());
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < block; ++i)
            ASSERT_EQ (effect.extraOutputChannel (k, block)[i], 0.0f) << "output " << k + 3 << " sample " << i;
    EXPECT_EQ (effect.badOutputBlocks.load(), 1);
}

TEST_F (LiveUse, aPluginWhoseOutputNeverRecoversIsSwitchedOffAfterThreeRecoveries)
{
    auto instance = std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse ("fake:Poison;output=nan"));
    auto* fake = instance.get();
    HostedPluginEffect effect (std::move (instance), 0x40000042, false);
    effect.prepare (rateHz, block);
    ASSERT_EQ (effect.prepares, 1);

    std::vector<float> left (block), right (block);
    // One audio block, then one turn of the recovery that a bad block asks for; in the other order
    // the request would wait for the next tick. The buffers are refilled each time because process
    // overwrites them, and the opposite signs would show a pass-through that swapped or summed the
    // sides.
    const auto blockThenTick = [&]
    {
        std::fill (left.begin(), left.end(), 0.25f);
        std::fill (right.begin(), right.end(), -0.25f);
        effect.process (left.data(), right.data(), block);
        effect.recoverIfAsked();
    };
    // 20 is a bound that keeps a broken switch-off from looping forever; the loop ends as soon as
    // the effect has failed.
    for (int tick = 0; tick < 20 && ! effect.hasFailed(); ++tick)
        blockThenTick();
    ASSERT_TRUE (effect.hasFailed());
    EXPECT_EQ (effect.recoveries, 3);
    // Counted on the fake itself, so a prepare that reaches the plug-in by whatever way shows up.
    const int preparesAtFailure = fake->prepares;

    // 5 s of recovery ticks: no prepare, and the input passes untouched.
    for (int tick = 0; tick < 5000 / HostedPluginEffect::recoveryTickMs; ++tick)
        blockThenTick();
    EXPECT_EQ (fake->prepares, preparesAtFailure);
    EXPECT_EQ (left[10], 0.25f);
    EXPECT_EQ (right[10], -0.25f);

    // The script still says nan, so this brings the plug-in back into the path without curing it,
    // and the loop below can drive it to failure a second time.
    effect.switchOnAgain();
    EXPECT_FALSE (effect.hasFailed());
    EXPECT_EQ (fake->prepares, preparesAtFailure + 1) << "switched on again: prepared once";

    // A device restart prepares a failed plug-in again too.
    for (int tick = 0; tick < 20 && ! effect.hasFailed(); ++tick)
        blockThenTick();
    ASSERT_TRUE (effect.hasFailed());
    const int beforeRestart = fake->prepares;
    effect.prepare (rateHz, block);
    EXPECT_FALSE (effect.hasFailed());
    EXPECT_EQ (fake->prepares, beforeRestart + 1);
}

TEST_F (LiveUse, aRecoveryThatHoldsForASecondStartsTheCountAfresh)
{
    // The probe's output goes bad whenever its input holds a NaN.
    auto instance = std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse ("fake:Gain"));
    HostedPluginEffect effect (std::move (instance), 0x40000042, false);
    effect.prepare (rateHz, block);
    std::vector<float> left (block, 0.1f), right (block, 0.1f);
    // Six rounds are twice the three recoveries after which a plug-in is switched off, so a count
    // that ran on across the good stretches would fail the effect before the end.
    for (int round = 0; round < 6; ++round)
    {
        // One bad sample on one side is enough to ask for a recovery.
        left[3] = std::numeric_limits<float>::quiet_NaN();
        effect.process (left.data(), right.data(), block);
        effect.recoverIfAsked();
        // More than a second of good audio after each recovery.
        for (int b = 0; b < (int) rateHz / block + 2; ++b)
        {
            std::fill (left.begin(), left.end(), 0.1f);
            effect.process (left.data(), right.data(), block);
        }
    }
    EXPECT_FALSE (effect.hasFailed());
    // recoveries is a running total that the good second does not reset, so it is not by itself
    // the number that decides the switch-off.
    EXPECT_EQ (effect.recoveries, 6);
}
