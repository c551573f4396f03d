// The two-lane biquad gives each channel exactly what its own filter gives.

#include "effects/core/Biquad.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST (Biquad, PairRunsEachLaneAsItsOwnFilterBitForBit)
{
    // Different designs and states per lane, runs of uneven lengths carried on.
    dsp::Biquad left, right, pairLeft, pairRight;
    left.setCoefficients (dsp::rbj::peaking (1400.0, 96000.0, 2.0, 6.0));
    right.setCoefficients (dsp::rbj::highPass (450.0, 96000.0));
    pairLeft.setCoefficients (left.coefficients());
    pairRight.setCoefficients (right.coefficients());

    uint32_t seed = 7;
    for (const int n : { 1, 63, 0, 200 })
    {
        std::vector<float> a (n), b (n);
        for (int i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            a[i] = (float) (seed >> 8) / 8388608.0f - 1.0f;
            b[i] = -0.5f * a[i];
        }
        auto pairA = a, pairB = b;
        left.process (a.data(), n);
        right.process (b.data(), n);
        dsp::Biquad::processPair (pairLeft, pairRight, pairA.data(), pairB.data(), n);
        EXPECT_EQ (pairA, a) << "run of " << n;
        EXPECT_EQ (pairB, b) << "run of " << n;
    }
}
