// A member's receive buffer fed by the deterministic arrival simulator: the
// drift estimate, the concealment at moderate jitter, the output level and the
// absence of clicks across drops and inserts, for the codec streams, host
// rates and blocks a room meets; the correction caps; and a hard minute that
// runs through every recovery path with nothing allocated by the pull.

#include "tests/net/support/ArrivalSimulator.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/wait.h>

using namespace tamzo::orvixlink;
using namespace tamzo::orvixlink::sim;

namespace
{
CodecSettings codecOf (int mode, double frameMs, int redundancy = 0, int lowDelay = 1, int kbps = 128)
{
    CodecSettings c;
    c.mode = mode;
    c.frameMs = frameMs;
    c.kbps = kbps;
    c.redundancy = (uint8_t) redundancy;
    c.lowDelay = (uint8_t) lowDelay;
    return normalizeCodecSettings (c);
}

int64_t countPullAllocations (const std::function<void()>& pull)
{
    return testkit::AllocationGuard::countAllocations (pull);
}
} // namespace

TEST (PlayoutSimulator, driftConcealmentLevelAndClicksAcrossStreams)
{
    struct Stream
    {
        int mode;
        double frameMs;
    };
    const Stream streams[] = { { Opus, 10.0 }, { Opus, 5.0 }, { Pcm24, 2.5 } };
    const double rates[] = { 48000.0, 44100.0 };
    const int blocks[] = { 64, 256, 1024 };
    int run = 0;
    for (const auto& stream : streams)
        for (const double rate : rates)
            for (const int block : blocks)
            {
                ArrivalSettings s;
                s.codec = codecOf (stream.mode, stream.frameMs);
                s.hostRate = rate;
                s.block = block;
                s.ppm = run % 2 == 0 ? 200.0 : -200.0;
                s.jitterMs = 5.0;
                s.firstSequence = 65000; // wraps within the first seconds
                s.seconds = 60.0;
                s.seed = 100 + (uint64_t) run;
                s.measurePull = countPullAllocations;
                ++run;
                const ArrivalFigures f = ArrivalSimulator (s).run();
                const auto label = ::testing::Message() << "mode " << stream.mode << ", " << stream.frameMs << " ms, " << rate << " Hz, block "
                                                        << block << ", " << s.ppm << " ppm";
                EXPECT_NEAR (f.driftErrorPpm, 0.0, 20.0) << label;
                EXPECT_LT (f.concealedPct, 0.5) << label;
                EXPECT_NEAR (f.outputRmsDb, f.sentRmsDb, 0.5) << label;
                EXPECT_LT (f.largestStep, 1.25 * f.allowedStep) << label;
                EXPECT_EQ (f.pullAllocations, 0) << label;
                EXPECT_EQ (f.stats.resets, 0u) << label;
            }
}

TEST (PlayoutSimulator, correctionCapsAndTheSixPointEstimate)
{
    ArrivalSettings s;
    s.codec = codecOf (Opus, 10.0);
    s.ppm = 2000.0; // far beyond what the buffer may correct
    s.jitterMs = 2.0;
    s.seconds = 30.0;
    ArrivalSimulator sim (s);
    double largest = 0.0;
    double estimateAt3s = -1.0, estimateAt10s = 0.0;
    int64_t pulls = 0;
    JitterBuffer& jb = sim.buffer();
    sim.run ([&] (const float*, int)
             {
        const double t = (double) (++pulls * s.block) / s.hostRate;
        largest = std::max (largest, std::abs ((double) jb.publishedDrift.load()));
        if (t <= 3.0)
            estimateAt3s = jb.driftEstimateNow();
        if (t <= 10.0)
            estimateAt10s = jb.driftEstimateNow(); });
    EXPECT_LE (largest, 500.0 + 1e-3);
    EXPECT_GT (largest, 499.0);
    EXPECT_EQ (estimateAt3s, 0.0); // fewer than six half-second points so far
    EXPECT_GT (estimateAt10s, 0.0);

    // A buffer held 100 ms deep by the minimum target, then let go: far above its target, the
    // proportional share of the correction stops at 100 ppm.
    ArrivalSettings deep;
    deep.codec = codecOf (Opus, 10.0);
    deep.jitterMs = 1.0;
    deep.seconds = 20.0;
    ArrivalSimulator held (deep);
    JitterBuffer& hb = held.buffer();
    hb.setMinimumTargetMs (100.0f);
    double largestProportional = 0.0;
    pulls = 0;
    held.run ([&] (const float*, int)
              {
        const double t = (double) (++pulls * deep.block) / deep.hostRate;
        if (t >= 10.0)
            hb.setMinimumTargetMs (2.0f);
        largestProportional = std::max (largestProportional, std::abs ((double) hb.publishedDrift.load() - hb.driftEstimateNow() * 1e6)); });
    EXPECT_LE (largestProportional, 100.0 + 1e-3);
    EXPECT_GT (largestProportional, 99.0);
}

TEST (PlayoutSimulator, hardMinuteRecoversConcealsStopsAndRestartsWithoutAllocating)
{
    ArrivalSettings s;
    s.codec = codecOf (Opus, 10.0, 1, 0, 48);
    s.block = 256;
    s.ppm = 150.0;
    s.jitterMs = 30.0;
    s.lossPct = 3.0;
    s.burstPct = 0.5;
    s.reorderPct = 2.0;
    s.duplicatePct = 1.0;
    s.gapAfterSeconds = 30.0; // the sender is silent for 1.5 s: the buffer stops and restarts
    s.gapSeconds = 1.5;
    s.firstSequence = 64000;
    s.seconds = 60.0;
    s.measurePull = countPullAllocations;
    bool finite = true;
    const ArrivalFigures f = ArrivalSimulator (s).run ([&] (const float* out, int frames)
                                                       {
        for (int i = 0; i < 2 * frames; ++i)
            finite = finite && std::isfinite (out[i]) && std::abs (out[i]) <= 1.0f; });
    EXPECT_TRUE (finite);
    EXPECT_EQ (f.pullAllocations, 0);
    EXPECT_GT (f.stats.recovered, 0u);
    EXPECT_GT (f.stats.concealedFrames, 0u);
    EXPECT_GT (f.stats.droppedFrames, 0u);
    EXPECT_GT (f.stats.insertedSamples, 0u);
    EXPECT_GT (f.stats.late, 0u);
    EXPECT_GT (f.stats.duplicates, 0u);
    EXPECT_GE (f.stats.resets, 1u);
    EXPECT_TRUE (f.stats.active);
}

namespace
{
int runRoomsim (const std::string& arguments, std::string& output)
{
    output.clear();
    FILE* pipe = popen ((std::string (ZANTU_ROOMSIM) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[512];
    while (std::fgets (buffer, sizeof (buffer), pipe) != nullptr)
        output += buffer;
    const int status = pclose (pipe);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace

TEST (PlayoutSimulator, roomsimFiguresAndTheClockWithinItsBound)
{
    std::string out;
    ASSERT_EQ (runRoomsim ("jitter --jitter 5 --loss 0 --ppm 200 --seconds 30", out), 0);
    double latency = -1, concealed = -1, drift = 1e9;
    unsigned long long underruns = 99;
    ASSERT_EQ (std::sscanf (out.c_str(), "jitter: added latency %lf ms, concealed %lf %%, underruns %llu, drift error %lf ppm", &latency, &concealed,
                            &underruns, &drift),
               4)
        << out;
    EXPECT_GT (latency, 5.0);
    EXPECT_LT (latency, 40.0);
    EXPECT_LT (concealed, 0.5);

    // Symmetric paths with and without a little random delay: every conversion stays inside the
    // error bound the estimator gives with it.
    for (const char* profile : { "--ppm 50 --jitter 0 --minutes 5", "--ppm 0 --jitter 5 --minutes 5" })
    {
        ASSERT_EQ (runRoomsim (std::string ("clock ") + profile, out), 0) << profile;
        double error = -1, bound = -1;
        int replies = 0;
        ASSERT_EQ (std::sscanf (out.c_str(), "clock: max error %lf us, error bound %lf us after %d replies", &error, &bound, &replies), 3) << out;
        EXPECT_LE (error, bound) << profile;
        EXPECT_GT (replies, 600) << profile;
    }

    EXPECT_EQ (runRoomsim ("jitter --jitter nan", out), 2);
    EXPECT_EQ (runRoomsim ("clock --minutes 0", out), 2);
}
