// The two-lane biquad gives each channel exactly what its own filter gives.

#include "effects/core/Biquad.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
/** Runs of uneven lengths through a pair and through two single filters (different
    designs and states per lane, carried from run to run); the outputs must agree. */
template <typename Sample>
void expectPairMatchesSingles()
{
    dsp::Biquad left, right, pairLeft, pairRight;
    left.setCoefficients (dsp::rbj::peaking (1400.0, 96000.0, 2.0, 6.0));
    right.setCoefficients (dsp::rbj::highPass (450.0, 96000.0));
    // The pair takes its coefficients from the single filters, so a difference can only come from
    // the processing or the state.
    pairLeft.setCoefficients (left.coefficients());
    pairRight.setCoefficients (right.coefficients());

    uint32_t seed = 7;
    // The empty run must leave both states alone; the run of 200 after it would show any change.
    for (const int n : { 1, 63, 0, 200 })
    {
        std::vector<Sample> a ((size_t) n), b ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            // A linear congruential step that wraps at 32 bits. The shift keeps the top 24 bits,
            // which a float holds exactly, and the scaling maps them to [-1, 1).
            seed = seed * 1664525u + 1013904223u;
            a[(size_t) i] = (Sample) ((float) (seed >> 8) / 8388608.0f - 1.0f);
            // The right lane gets a different signal from the left, so swapped or mixed lanes
            // cannot pass unnoticed.
            b[(size_t) i] = (Sample) -0.5 * a[(size_t) i];
        }
        // Copied before the loop below filters a and b in place.
        auto pairA = a, pairB = b;
        for (int i = 0; i < n; ++i)
        {
            a[(size_t) i] = (Sample) left.processSample (a[(size_t) i]);
            b[(size_t) i] = (Sample) right.processSample (b[(size_t) i]);
        }
        dsp::Biquad::processPair (pairLeft, pairRight, pairA.data(), pairB.data(), n);
        EXPECT_EQ (pairA, a) << "run of " << n;
        EXPECT_EQ (pairB, b) << "run of " << n;
    }
}
} // namespace

TEST (Biquad, PairRunsEachLaneAsItsOwnFilterBitForBit)
{
    // The cast to Sample rounds each output to single precision in the first call and keeps the
    // double in the second.
    expectPairMatchesSingles<float>();
    expectPairMatchesSingles<double>();
}

TEST (Biquad, ChainPairRoundsBetweenFiltersAsSingleFiltersInTurnDo)
{
    // Three different designs per channel, their states carried over two runs.
    const dsp::BiquadCoefficients designs[] = { dsp::rbj::highPass (450.0, 96000.0), dsp::rbj::lowPass (3200.0, 96000.0),
                                                dsp::rbj::peaking (1400.0, 96000.0, 2.0, 6.0) };
    dsp::Biquad singles[2][3], chained[2][3];
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 3; ++k)
        {
            // Channel 0 runs high-pass, low-pass, peaking; channel 1 starts one design later with
            // low-pass, peaking, high-pass. At each stage the lanes therefore hold different
            // coefficients.
            singles[c][k].setCoefficients (designs[(k + c) % 3]);
            chained[c][k].setCoefficients (designs[(k + c) % 3]);
        }
    // The order of the pointers is the order of the filters in the chain.
    const std::array<dsp::Biquad*, 3> first { &chained[0][0], &chained[0][1], &chained[0][2] };
    const std::array<dsp::Biquad*, 3> second { &chained[1][0], &chained[1][1], &chained[1][2] };
    uint32_t seed = 11;
    for (const int n : { 37, 64 })
    {
        std::vector<float> a ((size_t) n), b ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            a[(size_t) i] = (float) (seed >> 8) / 8388608.0f - 1.0f;
            b[(size_t) i] = 0.25f * a[(size_t) i];
        }
        auto pairA = a, pairB = b;
        for (int k = 0; k < 3; ++k)
        {
            // Each filter finishes the whole float buffer before the next one starts, so values
            // are rounded to single precision between filters. The chained version must round at
            // the same places to match bit for bit.
            singles[0][k].process (a.data(), n);
            singles[1][k].process (b.data(), n);
        }
        dsp::Biquad::processChainPair (first, second, pairA.data(), pairB.data(), n);
        EXPECT_EQ (pairA, a) << "run of " << n;
        EXPECT_EQ (pairB, b) << "run of " << n;
    }
}
