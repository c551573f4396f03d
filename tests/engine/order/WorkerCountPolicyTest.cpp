#include "engine/order/WorkerCountPolicy.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr float block = 1333.0f; // 64 samples at 48 kHz, in microseconds

/** Feeds count callbacks whose poolable work is load x the block, the channel section
    taking section x the block; returns the worker count after each. */
std::vector<int> callbacks (WorkerCountPolicy& policy, int count, float load, int ceiling, float section = 0.1f)
{
    std::vector<int> counts;
    for (int c = 0; c < count; ++c)
        counts.push_back (policy.update (load * block, section * block, block, ceiling));
    return counts;
}
} // namespace

// A scripted load: light, then heavy, then light again. The count rises to the fewest
// workers that keep each thread's part under the target within one callback, falls one
// worker at a time and only after a long light stretch, and never passes the ceiling.
TEST (WorkerCountPolicy, risesAtOnceFallsSlowlyAndStaysUnderTheCeiling)
{
    WorkerCountPolicy policy;
    EXPECT_EQ (callbacks (policy, 20, 0.05f, 7).back(), 0) << "light work runs serially";

    const auto rising = callbacks (policy, 5, 0.84f, 7);
    const int needed = (int) std::ceil (0.84f / WorkerCountPolicy::targetShare) - 1;
    EXPECT_EQ (rising.front(), needed) << "the first heavy callback";
    EXPECT_LE ((float) 0.84f / (float) (needed + 1), WorkerCountPolicy::targetShare);
    EXPECT_GT ((float) 0.84f / (float) needed, WorkerCountPolicy::targetShare) << "one fewer would not hold the target";
    for (int n : rising)
        EXPECT_EQ (n, needed);

    const auto falling = callbacks (policy, WorkerCountPolicy::fallCallbacks * (needed + 1), 0.05f, 7);
    for (int c = 0; c < WorkerCountPolicy::fallCallbacks - 1; ++c)
        ASSERT_EQ (falling[(size_t) c], needed) << "light callback " << c + 1 << " after heavy ones";
    for (size_t c = 1; c < falling.size(); ++c)
        ASSERT_GE (falling[c], falling[c - 1] - 1) << "falls one worker at a time";
    EXPECT_EQ (falling.back(), 0);

    // One heavy block in a light stretch brings the workers back at once.
    callbacks (policy, 10, 0.05f, 7);
    EXPECT_EQ (callbacks (policy, 1, 0.84f, 7).back(), needed);

    for (const float load : { 2.5f, 50.0f, 1.0e9f })
        EXPECT_EQ (callbacks (policy, 3, load, 7).back(), 7) << "load " << load;
    EXPECT_EQ (callbacks (policy, 1, 2.0f, 3).back(), 3) << "a lower ceiling applies at once";
    EXPECT_EQ (callbacks (policy, 1, 2.0f, 0).back(), 0);
}

// A load that sits just between the falling and the target shares keeps its count: the
// policy neither rises (it fits) nor falls (one fewer would be too tight).
TEST (WorkerCountPolicy, aLoadBetweenTheSharesKeepsItsCount)
{
    WorkerCountPolicy policy;
    callbacks (policy, 1, 0.84f, 7);
    const int n = policy.getWorkers();
    std::mt19937 random (145);
    std::uniform_real_distribution<float> jitter (-0.04f, 0.04f);
    // Each thread's part between the falling share (with one fewer thread) and the target.
    const float low = WorkerCountPolicy::fallShare * (float) n + 0.01f;
    const float high = WorkerCountPolicy::targetShare * (float) (n + 1) - 0.01f;
    ASSERT_LT (low, high);
    for (int c = 0; c < 2000; ++c)
    {
        const float load = std::clamp (0.5f * (low + high) + jitter (random), low, high);
        ASSERT_EQ (policy.update (load * block, 0.1f * block, block, 7), n) << "callback " << c << ", load " << load;
    }
}

// Channel sections that are often slow ask for one worker more when pooled work is most of
// them; a single slow one (what a p99 allows) does not, nor sections slow from serial work
// (a long chain of dependent channels).
TEST (WorkerCountPolicy, oftenSlowSectionsRaiseTheCountOnlyWhenPooledWorkMakesThem)
{
    WorkerCountPolicy policy;
    EXPECT_EQ (callbacks (policy, 1, 0.4f, 7, 0.2f).back(), 1);
    for (int c = 0; c < 100; ++c)
    {
        ASSERT_EQ (callbacks (policy, 1, 0.4f, 7, 0.38f).back(), 1) << "one slow section in " << c;
        ASSERT_EQ (callbacks (policy, 40, 0.4f, 7, 0.2f).back(), 1);
    }
    const auto slow = callbacks (policy, WorkerCountPolicy::slowSectionsToRise, 0.4f, 7, 0.38f);
    EXPECT_EQ (slow.back(), 2) << "pooled work took most of a run of slow sections";
    EXPECT_EQ (slow[slow.size() - 2], 1);
    EXPECT_EQ (callbacks (policy, 32, 0.4f, 7, 0.38f).back(), 2) << "its share is now under half the section";
    EXPECT_EQ (callbacks (policy, 32, 0.4f, 7, 0.9f).back(), 2) << "sections slow from serial work";

    WorkerCountPolicy atCeiling;
    EXPECT_EQ (callbacks (atCeiling, 32, 0.4f, 1, 0.9f).back(), 1);
}

// A worker added for slow sections stays while the sections, spread over one thread
// fewer, would pass the slow bound again: the count does not swing between the count the
// work asks for and the one the sections need. Once the sections have room it falls.
TEST (WorkerCountPolicy, aWorkerAddedForSlowSectionsStaysWhileTheyWouldBeSlowWithoutIt)
{
    WorkerCountPolicy policy;
    constexpr float work = 0.4f; // one worker by the work alone
    ASSERT_EQ (callbacks (policy, 1, work, 7, 0.2f).back(), 1);
    ASSERT_EQ (callbacks (policy, WorkerCountPolicy::slowSectionsToRise, work, 7, 0.38f).back(), 2);

    // With two workers the sections take 0.25: with one they would take 0.375.
    const auto held = callbacks (policy, 20 * WorkerCountPolicy::fallCallbacks, work, 7, 0.25f);
    for (size_t c = 0; c < held.size(); ++c)
        ASSERT_EQ (held[c], 2) << "callback " << c;

    // One slow-looking section in a stretch is what a p99 allows; two restart it.
    std::vector<float> sections ((size_t) WorkerCountPolicy::fallCallbacks, 0.15f);
    sections[10] = 0.25f;
    int n = 0;
    for (const float section : sections)
        n = policy.update (work * block, section * block, block, 7);
    EXPECT_EQ (n, 1) << "a stretch with one tight section";

    WorkerCountPolicy twice;
    callbacks (twice, 1, work, 7, 0.2f);
    callbacks (twice, WorkerCountPolicy::slowSectionsToRise, work, 7, 0.38f);
    sections[20] = 0.25f;
    for (const float section : sections)
        n = twice.update (work * block, section * block, block, 7);
    EXPECT_EQ (n, 2) << "a stretch with two tight sections";
    EXPECT_EQ (callbacks (twice, WorkerCountPolicy::fallCallbacks, work, 7, 0.15f).back(), 1);
}

// A scripted engine: each callback's channel section is the pooled work spread over the
// threads the policy chose, plus the audio thread's fixed part, with jitter and now and
// then a block that lost its processor. At each load the policy settles on the fewest
// workers whose sections keep a p99 of at most 0.35 of the block, and never passes the
// ceiling.
TEST (WorkerCountPolicy, settlesOnTheFewestWorkersThatKeepTheTailUnderTheBound)
{
    constexpr float fixedPart = 0.04f;
    constexpr float bound = 0.35f;
    auto section = [] (float work, int workers, float jitter, bool preempted)
    { return fixedPart + work / (float) (workers + 1) * (1.0f + jitter) + (preempted ? 0.5f : 0.0f); };
    auto p99 = [] (std::vector<float> v)
    {
        std::sort (v.begin(), v.end());
        return v[(size_t) ((double) v.size() * 0.99)];
    };

    for (const float work : { 0.45f, 0.75f, 0.95f, 1.2f, 2.2f })
    {
        // The fewest workers the scripted engine needs, from the same jitter.
        std::mt19937 random (145);
        std::normal_distribution<float> jitter (0.0f, 0.07f);
        std::bernoulli_distribution preempt (0.004);
        int fewest = -1; // none holds the bound: the ceiling is the best there is
        for (int w = 7; w >= 0; --w)
        {
            std::vector<float> s;
            for (int c = 0; c < 4000; ++c)
                s.push_back (section (work, w, jitter (random), preempt (random)));
            if (p99 (s) <= bound)
                fewest = w;
        }

        WorkerCountPolicy policy;
        std::vector<float> settled;
        std::vector<int> counts;
        float last = 0.1f;
        for (int c = 0; c < 6000; ++c)
        {
            const int n = policy.update (work * block, last * block, block, 7);
            ASSERT_LE (n, 7);
            last = section (work, n, jitter (random), preempt (random));
            if (c >= 2000)
            {
                settled.push_back (last);
                counts.push_back (n);
            }
        }
        const int most = *std::max_element (counts.begin(), counts.end());
        const int least = *std::min_element (counts.begin(), counts.end());
        if (fewest >= 0)
        {
            EXPECT_LE (p99 (settled), bound) << "work " << work << ", workers " << least << " to " << most;
        }
        EXPECT_EQ (least, fewest >= 0 ? fewest : 7) << "work " << work;
        EXPECT_EQ (most, fewest >= 0 ? fewest : 7) << "work " << work;
    }
}

// Figures that are not finite or negative are read as no work; a block of no length
// changes nothing.
TEST (WorkerCountPolicy, badFiguresAreReadAsNoWork)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    WorkerCountPolicy policy;
    callbacks (policy, 1, 0.84f, 7);
    const int n = policy.getWorkers();
    ASSERT_GT (n, 0);
    for (const float b : { 0.0f, -1.0f, nan, inf })
        EXPECT_EQ (policy.update (0.0f, 0.0f, b, 7), n) << "block " << b;
    for (const float bad : { nan, -inf, -5.0f })
        EXPECT_EQ (policy.update (bad, bad, block, 7), n) << bad;
    EXPECT_EQ (policy.update (inf, inf, block, 7), n) << "an infinite figure is no work either";
    WorkerCountPolicy fresh;
    EXPECT_EQ (fresh.update (nan, inf, block, 7), 0);
}

// A wave whose cost hovers at the pooling threshold stays on the side it reached: pooling
// turns on at the threshold and off only well below it.
TEST (WavePoolingSwitch, aCostHoveringAtTheThresholdDoesNotFlap)
{
    constexpr float threshold = 160.0f;
    std::mt19937 random (134);
    std::normal_distribution<float> noise (0.0f, 0.08f * threshold);
    for (const bool startOn : { false, true })
    {
        WavePoolingSwitch wave;
        wave.update (startOn ? 2.0f * threshold : 0.0f, threshold);
        int flips = 0;
        bool previous = wave.isOn();
        for (int c = 0; c < 5000; ++c)
        {
            const bool on = wave.update (threshold + noise (random), threshold);
            flips += on != previous ? 1 : 0;
            previous = on;
        }
        EXPECT_LE (flips, 1) << (startOn ? "started pooled" : "started serial");
    }

    WavePoolingSwitch wave;
    EXPECT_FALSE (wave.update (0.99f * threshold, threshold));
    EXPECT_TRUE (wave.update (threshold, threshold));
    EXPECT_TRUE (wave.update (0.71f * threshold, threshold));
    EXPECT_FALSE (wave.update (0.69f * threshold, threshold));
    EXPECT_TRUE (wave.update (3.0f * threshold, threshold));
    EXPECT_FALSE (wave.update (std::numeric_limits<float>::quiet_NaN(), threshold)) << "a cost that is not a number";
}

// The figures the engine is tuned to, as numbers rather than from the constants: each thread
// may take a quarter of the block; one worker goes only after 48 callbacks in a row that would
// keep each thread under a fifth of it on one fewer; 4 channel sections over 0.33 of the block
// in the last 32 callbacks ask for one more.
TEST (WorkerCountPolicy, holdsTheSharesAndStretchesTheEngineIsTunedTo)
{
    // The target share: the fewest workers that keep each thread's part at most 0.25.
    for (const auto& [load, workers] : { std::pair { 0.24f, 0 }, { 0.26f, 1 }, { 0.49f, 1 }, { 0.51f, 2 }, { 0.74f, 2 }, { 0.99f, 3 }, { 1.01f, 4 } })
    {
        WorkerCountPolicy policy;
        EXPECT_EQ (callbacks (policy, 1, load, 7).back(), workers) << "load " << load;
    }

    // The falling share and stretch: from 2 workers, a load of 0.39 (0.195 a thread on one
    // worker) lets one go at the 48th callback; 0.41 (0.205 a thread) keeps both.
    {
        WorkerCountPolicy policy;
        ASSERT_EQ (callbacks (policy, 1, 0.6f, 7).back(), 2);
        const auto falling = callbacks (policy, 60, 0.39f, 7);
        for (size_t c = 0; c < 47; ++c)
            ASSERT_EQ (falling[c], 2) << "light callback " << c + 1;
        EXPECT_EQ (falling[47], 1) << "the 48th light callback";
    }
    {
        WorkerCountPolicy policy;
        ASSERT_EQ (callbacks (policy, 1, 0.6f, 7).back(), 2);
        EXPECT_EQ (callbacks (policy, 500, 0.41f, 7).back(), 2) << "over a fifth a thread on one worker fewer";
    }

    // Slow sections: over 0.33 of the block, 4 of them within 32 callbacks.
    const auto run = [] (int every, float slowSection)
    {
        WorkerCountPolicy policy;
        callbacks (policy, 1, 0.4f, 7, 0.2f);
        int n = 0;
        for (int c = 0; c < 200; ++c)
            n = std::max (n, policy.update (0.4f * block, (c % every == 0 ? slowSection : 0.2f) * block, block, 7));
        return n;
    };
    EXPECT_EQ (run (8, 0.34f), 2) << "4 slow sections in 32 callbacks";
    EXPECT_EQ (run (11, 0.34f), 1) << "never 4 in 32";
    EXPECT_EQ (run (8, 0.32f), 1) << "under 0.33 of the block is not slow";
}

// The ceiling is the count the policy holds, not only what it answers: when the ceiling is
// raised again the count is the one the work asks for, not what it wanted beyond the old one.
TEST (WorkerCountPolicy, theCeilingIsTheCountItHoldsAndRisesFromThere)
{
    WorkerCountPolicy policy;
    EXPECT_EQ (callbacks (policy, 3, 2.0f, 2).back(), 2);
    EXPECT_EQ (policy.getWorkers(), 2);
    EXPECT_EQ (callbacks (policy, 1, 0.6f, 7).back(), 2) << "0.6 of the block asks for two workers";
}
