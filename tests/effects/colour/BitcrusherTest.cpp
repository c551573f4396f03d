/*
 * Runs noise and a sine through the Bitcrusher effect and compares samples, mostly for exact
 * equality. Each test makes a fresh effect, sets the parameters it needs by name and leaves the
 * others at their defaults. The last argument of render is the block size.
 */
#include "ColourTestSupport.h"

#include <cmath>
#include <set>

using namespace colourtest;

TEST (Bitcrusher, oneBitOutputsOnlyMinusOneZeroAndOne)
{
    auto fx = make (createBitcrusher);
    set (*fx, "Bits", 1.0f);
    set (*fx, "Downsample", 1.0f);
    {
        const auto out = render (*fx, Stereo { testkit::whiteNoise (8192, 7, 1.0f), testkit::whiteNoise (8192, 8, 1.0f) }, 100);
        // The set drops duplicates, so its size is the number of distinct levels over both
        // channels.
        std::set<float> values (out.left.begin(), out.left.end());
        values.insert (out.right.begin(), out.right.end());
        for (float v : values)
            EXPECT_TRUE (v == -1.0f || v == 0.0f || v == 1.0f) << v;
        // All three levels must occur; silence alone would pass the loop above.
        EXPECT_EQ (values.size(), 3u);
    }
}

TEST (Bitcrusher, sixteenBitsWithoutDitherQuantiseTo1Over32768EverySample)
{
    auto fx = make (createBitcrusher);
    set (*fx, "Bits", 16.0f);
    set (*fx, "Downsample", 1.0f);
    const auto in = testkit::whiteNoise (4096, 9, 0.9f);
    const auto out = render (*fx, Stereo::mono (in));
    for (size_t i = 0; i < in.size(); ++i)
    {
        // Multiplying by a power of two is exact in float, so a whole number here proves that the
        // sample lies on the grid.
        const float steps = out.left[i] * 32768.0f;
        ASSERT_EQ (steps, std::round (steps)) << i;
        // Rounding moves a sample by half a step at most; the small extra term allows for float
        // error.
        ASSERT_LE (std::abs (out.left[i] - in[i]), 0.5f / 32768.0f + 1.0e-7f) << i;
    }
}

TEST (Bitcrusher, downsampleHoldsEachValueAcrossBlockBoundaries)
{
    auto fx = make (createBitcrusher);
    set (*fx, "Downsample", 4.0f);
    const auto in = testkit::whiteNoise (4000, 10, 0.9f);
    const auto out = render (*fx, Stereo::mono (in), 3); // blocks that never align with the hold
    // i - i % 4 is the first sample of the hold: 6 is compared with 4.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (out.left[i], out.left[i - i % 4]) << i;
    // A constant output would pass the loop too.
    EXPECT_NE (out.left[0], out.left[4]);
}

TEST (Bitcrusher, mixZeroPassesTheInputUnchanged)
{
    auto fx = make (createBitcrusher);
    set (*fx, "Mix", 0.0f);
    set (*fx, "Dither", 1.0f);
    // Peaks up to 1.5 and dither switched on: at zero mix neither clipping nor noise may show.
    const auto in = testkit::whiteNoise (2048, 11, 1.5f);
    EXPECT_EQ (render (*fx, Stereo::mono (in)).left, in);
}

TEST (Bitcrusher, ditherRestartsFromItsSeedAfterReset)
{
    auto fx = make (createBitcrusher);
    set (*fx, "Dither", 1.0f);
    set (*fx, "Bits", 4.0f);
    const auto in = Stereo::mono (testkit::sine (440.0, 48000.0, 4096, 0.3f));
    const auto first = render (*fx, in);
    // Without the reset the second run would continue the noise sequence instead of repeating it.
    fx->reset();
    const auto second = render (*fx, in);
    EXPECT_EQ (first.left, second.left);

    // Shows that dither was at work above; equal runs alone would also pass with no dither.
    auto plain = make (createBitcrusher);
    set (*plain, "Bits", 4.0f);
    EXPECT_NE (render (*plain, in).left, first.left);
}
