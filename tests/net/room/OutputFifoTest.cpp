// The output FIFO: Catmull-Rom reads at a fractional step, the move to the
// front when the reader has passed half the buffer, the silent drop of what
// does not fit and the cross-fade of a dropped frame into the tail.

#include "net/orvixlink/room/OutputFifo.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tamzo::orvixlink;

namespace
{
std::vector<float> ramp (int n, float start, float slope)
{
    std::vector<float> v (2 * (size_t) n);
    for (int i = 0; i < n; ++i)
        v[2 * (size_t) i] = v[2 * (size_t) i + 1] = start + slope * (float) i;
    return v;
}
} // namespace

TEST (OutputFifo, interpolatesALineExactlyAtAnyStep)
{
    for (const double step : { 1.0, 0.5, 0.9166, 1.0005, 6.0 })
    {
        OutputFifo fifo;
        const auto in = ramp (400, 1.0f, 0.01f);
        fifo.append (in.data(), 400);
        EXPECT_DOUBLE_EQ (fifo.level(), 400.0);
        std::vector<float> out (2 * 100);
        const int got = fifo.resample (out.data(), 100, step);
        ASSERT_GT (got, 0);
        // Output frame k sits at input position k × step; below position 1 the silent frame in front
        // of the first one is read too.
        for (int k = 0; k < got; ++k)
        {
            if (k > 0 && k * step < 1.0)
                continue;
            EXPECT_NEAR (out[2 * (size_t) k], 1.0f + 0.01f * (float) (k * step), 1e-4) << step << " " << k;
        }
        EXPECT_NEAR (fifo.level(), 400.0 - got * step, 1e-9);
    }
}

TEST (OutputFifo, stopsTwoFramesShortOfTheEnd)
{
    OutputFifo fifo;
    const auto in = ramp (10, 0.0f, 1.0f);
    fifo.append (in.data(), 10);
    std::vector<float> out (2 * 20, -1.0f);
    EXPECT_EQ (fifo.resample (out.data(), 20, 1.0), 8);
    EXPECT_EQ (out[2 * 7], 7.0f);
    EXPECT_EQ (out[2 * 8], -1.0f);
}

TEST (OutputFifo, compactsAndDropsWhatDoesNotFit)
{
    OutputFifo fifo;
    std::vector<float> out (2 * 5000);
    const auto block = ramp (5000, 0.0f, 1.0f);
    fifo.append (block.data(), 5000);
    ASSERT_EQ (fifo.resample (out.data(), 4500, 1.0), 4500);
    // Past half the capacity: the 500 unread frames (and the one before them) move to the front.
    const auto more = ramp (5000, 5000.0f, 1.0f);
    fifo.append (more.data(), 5000);
    EXPECT_EQ (fifo.readIndex, 1);
    EXPECT_DOUBLE_EQ (fifo.level(), 5500.0);
    ASSERT_EQ (fifo.resample (out.data(), 10, 1.0), 10);
    EXPECT_EQ (out[0], 4500.0f);

    // Full: the excess is dropped, the level never passes the capacity.
    fifo.append (more.data(), 5000);
    EXPECT_LE (fifo.level(), OutputFifo::capacity);
    EXPECT_EQ (fifo.writeIndex, OutputFifo::capacity);
}

TEST (OutputFifo, crossfadeBlendsTheTailTowardsTheDroppedFrame)
{
    OutputFifo fifo;
    const auto zeros = ramp (100, 0.0f, 0.0f);
    fifo.append (zeros.data(), 100);
    const auto ones = ramp (40, 1.0f, 0.0f);
    fifo.crossfadeTail (ones.data(), 40);
    EXPECT_EQ (fifo.writeIndex, 101);
    std::vector<float> out (2 * 100);
    ASSERT_EQ (fifo.resample (out.data(), 100, 1.0), 98);
    // Frames 60..99 rise from 0 towards 1 without reaching it; earlier ones are untouched.
    EXPECT_EQ (out[2 * 59], 0.0f);
    float previous = 0.0f;
    for (int i = 60; i < 98; ++i)
    {
        EXPECT_GT (out[2 * (size_t) i], previous);
        EXPECT_LT (out[2 * (size_t) i], 1.0f);
        previous = out[2 * (size_t) i];
    }

    // Fewer than four frames readable: nothing to blend.
    OutputFifo small;
    small.append (zeros.data(), 3);
    small.crossfadeTail (ones.data(), 40);
    ASSERT_EQ (small.resample (out.data(), 1, 1.0), 1);
    EXPECT_EQ (out[0], 0.0f);
}

TEST (OutputFifo, aFastStepPastTheLastFrameLeavesNothingToMove)
{
    // With a step of 6 the reader can land beyond the write index; the next append must not move a
    // negative count of frames to the front.
    OutputFifo fifo;
    const auto in = ramp (5002, 0.0f, 1.0f);
    fifo.append (in.data(), 5002);
    std::vector<float> out (2 * 1000);
    EXPECT_EQ (fifo.resample (out.data(), 1000, 6.0), 834);
    EXPECT_GT (fifo.readIndex, fifo.writeIndex);
    const auto next = ramp (100, 1.0f, 0.0f);
    fifo.append (next.data(), 100);
    EXPECT_DOUBLE_EQ (fifo.level(), 100.0);
    ASSERT_EQ (fifo.resample (out.data(), 10, 1.0), 10);
    EXPECT_EQ (out[0], 1.0f);
}
