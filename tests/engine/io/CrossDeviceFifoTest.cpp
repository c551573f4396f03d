/*
 * Checks a ring that carries stereo frames from a writer on one clock to a reader on another,
 * where the reader resamples and steers its own position. Several cases write a sine tied to the
 * absolute frame number, then compare the samples read, isReading() and readPosition() with values
 * worked out by hand. Reading begins once a target number of frames has arrived, starts that far
 * behind the writer, and stops when the ring runs dry. The cases run on one thread except the
 * last, which paces a writer thread and a reader thread against each other.
 */
#include "engine/io/CrossDeviceFifo.h"
#include "engine/io/Resampler.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <latch>
#include <numbers>
#include <thread>
#include <vector>

namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

/** Writes frames [first, first + n) of a sine whose value depends only on the
    absolute frame number, so a reader's position gives the exact reference. */
void writeSine (CrossDeviceFifo& fifo, uint64_t first, int n, double cyclesPerFrame, float amplitude = 0.5f)
{
    std::vector<float> interleaved ((size_t) n * 2);
    for (int i = 0; i < n; ++i)
    {
        // The phase comes from first + i, so blocks written by separate calls join without a jump.
        // At 0.01 cycles per frame one period is 100 frames, however the blocks are cut.
        const float v = amplitude * (float) std::sin (twoPi * cyclesPerFrame * (double) (first + (uint64_t) i));
        interleaved[(size_t) i * 2] = v;
        interleaved[(size_t) i * 2 + 1] = -v;
    }
    fifo.write (interleaved.data(), n, 2);
}

TEST (CrossDeviceFifo, FreshFifoReadsSilenceUntilTargetFramesArrive)
{
    CrossDeviceFifo fifo;
    // Filled with 1.0 so that read() has to write the silence itself; buffers left alone would
    // show a peak of 1.
    std::vector<float> l (256, 1.0f), r (256, 1.0f);
    fifo.read (l.data(), r.data(), 256, 48000.0);
    EXPECT_EQ (testkit::peak (l), 0.0);
    EXPECT_EQ (testkit::peak (r), 0.0);

    writeSine (fifo, 0, 1023, 0.01);
    fifo.read (l.data(), r.data(), 256, 48000.0);
    EXPECT_FALSE (fifo.isReading()) << "1023 frames are one short of the 1024-frame target";

    writeSine (fifo, 1023, 1, 0.01);
    fifo.read (l.data(), r.data(), 256, 48000.0);
    EXPECT_TRUE (fifo.isReading());
    // Started 1024 behind the writer; at equal rates and fill == target the speed is exactly 1.
    EXPECT_DOUBLE_EQ (fifo.readPosition(), 1024.0 - 1024.0 + 256.0);
}

TEST (CrossDeviceFifo, EqualRatesFollowTheInputTargetFramesBehind)
{
    CrossDeviceFifo fifo;
    constexpr int block = 256;
    constexpr double cycles = 1000.0 / 48000.0;
    uint64_t w = 0;
    writeSine (fifo, w, 1024, cycles);
    w += 1024;

    std::vector<float> l (block), r (block);
    double errorPower = 0.0, signalPower = 0.0;
    for (int b = 0; b < 100; ++b)
    {
        // Each round reads 256 frames and then writes 256, so this start moves 0, 256, 512 and so
        // on. A speed other than 1 would drift away from the reference and raise the error.
        const double start = (double) w - 1024.0; // the reader keeps target frames behind
        fifo.read (l.data(), r.data(), block, 48000.0);
        ASSERT_TRUE (fifo.isReading());
        for (int k = 0; k < block && b > 0; ++k) // the first block starts on the zeroed ring
        {
            const double ref = 0.5 * std::sin (twoPi * cycles * (start + k));
            // The right side carries the negated sine, so adding ref gives its error. Both sides
            // are summed, hence the factor 2 in the signal power.
            errorPower += (l[(size_t) k] - ref) * (l[(size_t) k] - ref) + (r[(size_t) k] + ref) * (r[(size_t) k] + ref);
            signalPower += 2.0 * ref * ref;
        }
        writeSine (fifo, w, block, cycles);
        w += block;
    }
    EXPECT_GT (10.0 * std::log10 (signalPower / errorPower), 80.0);
}

TEST (CrossDeviceFifo, SpeedLawIsProportionalAndCappedAtFourTenthsOfAPercent)
{
    struct Case
    {
        double fillError, expected;
    };
    // The correction is 2e-6 per frame of fill error, so 1000 frames too many give 1.002. The cap
    // is reached at 2000 frames, and 9000 gives no more. A fuller ring is read faster and an
    // emptier one slower, which pulls the fill back towards the target.
    for (const auto& c : { Case { 0.0, 1.0 }, Case { 1000.0, 1.002 }, Case { 2000.0, 1.004 }, Case { 9000.0, 1.004 }, Case { -1000.0, 0.998 }, Case { -2000.0, 0.996 }, Case { -9000.0, 0.996 } })
        EXPECT_NEAR (CrossDeviceFifo::readingSpeed (1500.0 + c.fillError, 1500.0, 1.0), c.expected, 1e-12) << "fill error " << c.fillError;

    // The rate ratio multiplies the correction: 44100 / 48000 = 0.91875, and 1000 frames in excess
    // make it 0.9205875.
    EXPECT_NEAR (CrossDeviceFifo::readingSpeed (2024.0, 1024.0, 0.91875), 0.91875 * 1.002, 1e-12);
}

TEST (CrossDeviceFifo, WriterJumpAheadRepositionsWithoutSilence)
{
    CrossDeviceFifo fifo;
    std::vector<float> l (256), r (256);
    writeSine (fifo, 0, 2048, 0.01);
    fifo.read (l.data(), r.data(), 256, 48000.0);
    ASSERT_TRUE (fifo.isReading());

    // The first read began at 2048 - 1024 = 1024 and ended at 1280, so after this write the fill
    // is 32048 - 1280 = 30768.
    writeSine (fifo, 2048, 30000, 0.01); // fill now far above 24576
    fifo.read (l.data(), r.data(), 256, 48000.0);
    EXPECT_TRUE (fifo.isReading());
    // The reader drops the backlog and goes to 32048 - 1024 = 31024, then reads on to 31280. The
    // peak below shows that this same read already carries signal.
    EXPECT_NEAR (fifo.readPosition(), 32048.0 - 1024.0 + 256.0, 1e-9);
    EXPECT_GT (testkit::peak (l), 0.4);
}

TEST (CrossDeviceFifo, UnderrunGoesSilentAndWaitsForTargetNewFrames)
{
    CrossDeviceFifo fifo;
    std::vector<float> l (512), r (512);
    writeSine (fifo, 0, 1536, 0.01);
    fifo.read (l.data(), r.data(), 512, 48000.0); // target 1536
    ASSERT_TRUE (fifo.isReading());
    // Three reads of 512 use up nearly all of the 1536 frames; the bound of 5 ends the loop should
    // the reader not stop by itself.
    for (int b = 0; b < 5 && fifo.isReading(); ++b)
        fifo.read (l.data(), r.data(), 512, 48000.0);
    ASSERT_FALSE (fifo.isReading()) << "the reader must run dry without new frames";
    EXPECT_EQ (l.back(), 0.0f);

    // The restart mark is 1536, the written count when the reader ran dry. Frames up to it do not
    // count towards the new start: 3071 is one short of 1536 + 1536 = 3072.
    writeSine (fifo, 1536, 1535, 0.01);
    fifo.read (l.data(), r.data(), 512, 48000.0);
    EXPECT_FALSE (fifo.isReading()) << "needs target frames beyond the restart mark";
    EXPECT_EQ (testkit::peak (l), 0.0);
    writeSine (fifo, 3071, 1, 0.01);
    fifo.read (l.data(), r.data(), 512, 48000.0);
    EXPECT_TRUE (fifo.isReading());
    EXPECT_GT (testkit::peak (l), 0.1);
}

TEST (CrossDeviceFifo, NewGenerationRestartsTheReader)
{
    CrossDeviceFifo fifo;
    std::vector<float> l (256), r (256);
    writeSine (fifo, 0, 4096, 0.01);
    fifo.read (l.data(), r.data(), 256, 48000.0);
    ASSERT_TRUE (fifo.isReading());

    fifo.restartWriter (44100.0);
    writeSine (fifo, 4096, 100, 0.01);
    fifo.read (l.data(), r.data(), 256, 48000.0);
    EXPECT_TRUE (fifo.isReading()) << "restartMark 0 + target <= written: starts again at once";
    // The written count runs on across the restart, to 4096 + 100 = 4196. Reading starts at 3172
    // and moves 256 * 0.91875 = 235.2 frames, to 3407.2.
    EXPECT_NEAR (fifo.readPosition(), 4196.0 - 1024.0 + 256.0 * 44100.0 / 48000.0, 1e-6);
}

TEST (CrossDeviceFifo, MonoSourceFeedsBothSides)
{
    CrossDeviceFifo fifo;
    std::vector<float> mono (2048);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = (float) std::sin (0.05 * (double) i);
    fifo.write (mono.data(), 2048, 1);

    std::vector<float> l (256), r (256);
    fifo.read (l.data(), r.data(), 256, 48000.0);
    EXPECT_GT (testkit::peak (l), 0.5);
    EXPECT_EQ (l, r);
}

TEST (CrossDeviceFifo, WideSourceKeepsItsFirstTwoChannelsAndBadStridesWriteNothing)
{
    // Four channels: the first two carry the sine (inverted on the right), the
    // other two a loud constant that must not reach the ring.
    CrossDeviceFifo fifo;
    std::vector<float> wide (2048 * 4);
    for (size_t i = 0; i < 2048; ++i)
    {
        const float v = 0.5f * (float) std::sin (0.05 * (double) i);
        wide[i * 4] = v;
        wide[i * 4 + 1] = -v;
        wide[i * 4 + 2] = wide[i * 4 + 3] = 8.0f;
    }
    fifo.write (wide.data(), 2048, 4);
    EXPECT_EQ (fifo.written.load(), 2048u);
    std::vector<float> l (256), r (256);
    fifo.read (l.data(), r.data(), 256, 48000.0);
    // The two bounds bracket the 0.5 sine; a share of the 8.0 constant mixed into the left side
    // would push the peak past 0.6.
    EXPECT_GT (testkit::peak (l), 0.4);
    EXPECT_LT (testkit::peak (l), 0.6);
    for (size_t i = 0; i < l.size(); ++i)
        EXPECT_FLOAT_EQ (l[i], -r[i]);

    // Regression: a stride of 0 repeated sample 0 and a negative one read before the buffer.
    for (int stride : { 0, -1, -4 })
    {
        fifo.write (wide.data() + 4, 64, stride);
        EXPECT_EQ (fifo.written.load(), 2048u) << stride;
    }
}

TEST (CrossDeviceFifo, WriteAndReadAllocateNothing)
{
    (void) Resampler::filterBankForRatio (1.0); // banks are built once, up front
    CrossDeviceFifo fifo;
    std::vector<float> interleaved (1024, 0.25f), l (480), r (480);
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         {
        for (int b = 0; b < 50; ++b)
        {
            fifo.write (interleaved.data(), 441, 2);
            // Every third read asks for 24 kHz, a 2:1 step that needs 960 source frames. The
            // average demand is 640 frames per block against 441 written, so running dry and
            // starting again fall inside the count too.
            fifo.read (l.data(), r.data(), 480, 48000.0 * (b % 3 == 0 ? 0.5 : 1.0));
        } });
    EXPECT_EQ (allocations, 0);
}

TEST (CrossDeviceFifo, SineFrom44k1To48kAcrossTwoThreadsKeepsSnrAbove80dB)
{
    // A writer thread at 44.1 kHz (441-frame blocks) and a reader thread at
    // 48 kHz (480-frame blocks), paced by their own virtual clocks so that the
    // writer stays 20 to 40 ms ahead of the reader, like two devices whose
    // callbacks jitter against each other. The reference of every output frame
    // is the source sine at the reader's fractional position.
    (void) Resampler::filterBankForRatio (1.0);
    CrossDeviceFifo fifo;
    fifo.restartWriter (44100.0);

    constexpr double cycles = 1000.0 / 44100.0;
    constexpr int writeBlock = 441, readBlock = 480, readBlocks = 400; // 4 s
    std::atomic<int64_t> framesWritten { 0 }, framesRead { 0 };
    std::atomic<bool> done { false };
    std::latch start (2);

    std::thread writer ([&]
                        {
        start.arrive_and_wait();
        uint64_t w = 0;
        while (! done.load())
        {
            const double writerTime = (double) w / 44100.0;
            const double readerTime = (double) framesRead.load() / 48000.0;
            // The writer pauses only when it is more than 30 ms ahead. The reader waits for 20 ms
            // beyond the end of its next 10 ms block, which is the same 30 ms, so a paused writer
            // leaves the reader free to go on. With a smaller limit here both could wait for each
            // other forever.
            if (writerTime > readerTime + 0.03)
            {
                std::this_thread::yield();
                continue;
            }
            writeSine (fifo, w, writeBlock, cycles);
            w += writeBlock;
            framesWritten.store ((int64_t) w);
        } });

    double signalPower = 0.0, errorPower = 0.0;
    int measuredBlocks = 0, restarts = 0;
    std::thread reader ([&]
                        {
        start.arrive_and_wait();
        std::vector<float> l (readBlock), r (readBlock);
        for (int b = 0; b < readBlocks; ++b)
        {
            while ((double) framesWritten.load() / 44100.0 < (double) (framesRead.load() + readBlock) / 48000.0 + 0.02)
                std::this_thread::yield();

            // State and position are taken on both sides of the read: the reference needs the
            // point where the block began and the distance it covered. A block that was not
            // reading at both ends is left out.
            const bool wasReading = fifo.isReading();
            const double p0 = fifo.readPosition();
            fifo.read (l.data(), r.data(), readBlock, 48000.0);
            const double p1 = fifo.readPosition();
            framesRead.fetch_add (readBlock);

            if (wasReading && ! fifo.isReading())
                ++restarts; // ran dry after it had started
            if (! wasReading || ! fifo.isReading() || b < 20)
                continue;
            // Mean step per output frame, near 0.919 source frames here, so output frame k lies at
            // p0 + k * speed.
            const double speed = (p1 - p0) / readBlock;
            for (int k = 0; k < readBlock; ++k)
            {
                const double ref = 0.5 * std::sin (twoPi * cycles * (p0 + k * speed));
                errorPower += (l[(size_t) k] - ref) * (l[(size_t) k] - ref);
                signalPower += ref * ref;
            }
            ++measuredBlocks;
        }
        // Ends the writer's loop; the first join below cannot return before this is set.
        done.store (true); });

    writer.join();
    reader.join();

    // With the first 20 blocks skipped at most 380 can count, and the floor of 300 keeps the test
    // from passing on a handful.
    EXPECT_GT (measuredBlocks, readBlocks * 3 / 4);
    EXPECT_EQ (restarts, 0);
    ASSERT_GT (errorPower, 0.0);
    EXPECT_GT (10.0 * std::log10 (signalPower / errorPower), 80.0);
}
} // namespace
