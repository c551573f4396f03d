// The measuring tools must be right before anything is measured with them.

#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/BlockRunner.h"
#include "tests/support/Signals.h"
#include "tests/support/TempDataFolder.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>
#include <thread>

using namespace testkit;

TEST (TestKit, knownSinesMeasureWithinOneHundredthOfADb)
{
    struct Case
    {
        double freq, rate;
        float amplitude;
    };
    for (auto c : { Case { 1000.0, 48000.0, 0.5f }, Case { 440.0, 44100.0, 1.0f }, Case { 5000.0, 96000.0, 0.1f } })
    {
        auto x = sine (c.freq, c.rate, (int) c.rate, c.amplitude);
        const double expectedDb = gainToDb (c.amplitude);
        EXPECT_NEAR (goertzelDb (x, c.freq, c.rate), expectedDb, 0.01) << c.freq;
        EXPECT_NEAR (rmsDb (x), expectedDb - 3.0103, 0.01) << c.freq;
        EXPECT_NEAR (peakDb (x), expectedDb, 0.01) << c.freq;
        EXPECT_NEAR (fftPeakFrequency (x, c.rate), c.freq, c.rate / 65536.0) << c.freq;
    }
}

TEST (TestKit, goertzelRejectsOtherFrequencies)
{
    auto x = sine (1000.0, 48000.0, 48000);
    EXPECT_LT (goertzelDb (x, 2000.0, 48000.0), -80.0);
}

TEST (TestKit, impulseDelayIsFoundExactly)
{
    for (int pos : { 0, 1, 511, 4095 })
        EXPECT_EQ (impulseDelay (impulse (8192, pos, -0.7f)), pos);
    EXPECT_EQ (impulseDelay (std::vector<float> (16, 0.0f)), -1);

    auto in = whiteNoise (4096, 7);
    std::vector<float> out (4096 + 37, 0.0f);
    std::copy (in.begin(), in.end(), out.begin() + 37);
    EXPECT_EQ (bestAlignment (in, out, 100), 37);
}

TEST (TestKit, allocationGuardCatchesADeliberateAllocation)
{
    EXPECT_EQ (AllocationGuard::countAllocations ([]
                                                  { volatile int x = 1; (void) x; }),
               0);
    EXPECT_GE (AllocationGuard::countAllocations ([]
                                                  { auto p = std::make_unique<int[]> (100); p[0] = 1; }),
               1);

    std::vector<int> v;
    EXPECT_GE (AllocationGuard::countAllocations ([&]
                                                  { v.resize (1000); }),
               1);
}

// JUCE's audio buffers and heap blocks allocate with malloc, not operator new;
// an audio path that resizes one must not pass the allocation checks.
TEST (TestKit, allocationGuardCatchesCAllocationsToo)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer runtime owns malloc";
#else
    juce::AudioBuffer<float> buffer;
    EXPECT_GE (AllocationGuard::countAllocations ([&]
                                                  { buffer.setSize (2, 4096); }),
               1);
    juce::HeapBlock<float> block;
    [[maybe_unused]] static void* volatile escaped = nullptr; // keeps the compiler from eliding the allocation
    EXPECT_GE (AllocationGuard::countAllocations ([&]
                                                  {
                                                      block.calloc (1000);
                                                      escaped = block.get(); }),
               1);
    EXPECT_EQ (AllocationGuard::countAllocations ([&]
                                                  { buffer.clear(); }),
               0);
#endif
}

TEST (TestKit, blockRunnerCoversEverySampleOnceInRandomBlocks)
{
    std::vector<float> l (10007, 0.0f), r (10007, 0.0f);
    int largest = 0;
    BlockRunner (64, 99).run (l, r, [&] (float* a, float* b, int n)
                              {
        largest = std::max (largest, n);
        for (int i = 0; i < n; ++i) { a[i] += 1.0f; b[i] += 2.0f; } });
    EXPECT_LE (largest, 64);
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_TRUE (l[i] == 1.0f && r[i] == 2.0f) << i;
}

TEST (TestKit, noiseIsSeededAndFinite)
{
    EXPECT_EQ (whiteNoise (100, 5), whiteNoise (100, 5));
    EXPECT_NE (whiteNoise (100, 5), whiteNoise (100, 6));
    auto pink = pinkNoise (48000, 3);
    EXPECT_TRUE (allFinite (pink));
    EXPECT_LT (peak (pink), 1.5);
    // pink noise has more energy at low frequencies than white noise of equal level
    EXPECT_GT (goertzelAmplitude (pink, 100.0, 48000.0), goertzelAmplitude (pink, 10000.0, 48000.0));
}

TEST (TestKit, tempDataFolderRedirectsAndRestoresTheEnvironment)
{
    const juce::String before = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    juce::File root;
    {
        TempDataFolder temp;
        root = temp.root();
        EXPECT_TRUE (root.isDirectory());
        EXPECT_EQ (juce::SystemStats::getEnvironmentVariable ("HOME", {}), temp.home().getFullPathName());
        EXPECT_TRUE (juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})).isAChildOf (root));
    }
    EXPECT_FALSE (root.exists());
    EXPECT_EQ (juce::SystemStats::getEnvironmentVariable ("HOME", {}), before);
}

// Run only by the test below, in a child of this binary: it stalls until that test has read
// what the stall watch wrote, and is ended then.
TEST (TestKit, DISABLED_stallsForTheWatch)
{
    for (int i = 0; i < 600; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
}

TEST (TestKit, aTestThatStallsHasItsNameAndEveryThreadsStackWrittenWhileItGoesOn)
{
    setenv ("ZANTU_STALL_STACKS_AFTER", "1", 1);
    // A shard of this binary would hand the child's one test to shard 0 only: the child runs
    // whole (this process read its shard when it started).
    unsetenv ("GTEST_TOTAL_SHARDS");
    unsetenv ("GTEST_SHARD_INDEX");
    juce::ChildProcess child;
    const bool started = child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                          "--gtest_filter=TestKit.DISABLED_stallsForTheWatch", "--gtest_also_run_disabled_tests" },
                                      juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    unsetenv ("ZANTU_STALL_STACKS_AFTER");
    ASSERT_TRUE (started);

    juce::String output;
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
    while (! output.contains ("---- end of the stacks") && child.isRunning() && juce::Time::getMillisecondCounter() < giveUp)
    {
        // A byte at a time: a read of more waits until that much has come or the child ends.
        char byte = 0;
        if (child.readProcessOutput (&byte, 1) == 1)
            output += juce::String::charToString ((juce::juce_wchar) (unsigned char) byte);
    }
    const bool stillRunning = child.isRunning();
    child.kill();

    EXPECT_TRUE (stillRunning) << "the stalled test ended before the watch was done with it";
    EXPECT_TRUE (output.contains ("---- TestKit.DISABLED_stallsForTheWatch still running after ")) << output;
    ASSERT_TRUE (output.contains ("---- end of the stacks")) << output;
    if (output.contains ("could not be started") || output.contains ("failed to run command"))
        GTEST_SKIP() << "gdb is missing here, so only the name is written";
    if (output.contains ("ptrace: Operation not permitted"))
        GTEST_SKIP() << "this machine lets no process trace this one, so only the name is written";
    EXPECT_TRUE (output.contains ("stallsForTheWatch_Test::TestBody")) << output;
}
