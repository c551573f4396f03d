// The vector sine the LFOs use agrees with the library's sinf.

#include "effects/core/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (VectorMath, Sin4IsWithinOneUnitInTheLastPlaceOfSinfOverAndBeyondATurn)
{
    // LFO arguments are 2 pi times a phase in [0, 1); negative and several-turn
    // arguments take the same reduction.
    for (const float top : { 6.2831855f, 100.0f })
        for (float x = -top; x <= top; x += 1.0e-4f * top)
        {
            const float expected = std::sin (x);
            const float got = dsp::sin4 (dsp::splat4 (x))[0];
            ASSERT_LE (std::abs (got - expected), std::nextafter (std::abs (expected) + 1.0e-38f, 2.0f) - std::abs (expected)) << x;
        }
    const dsp::Float4 lanes = dsp::sin4 (dsp::Float4 { 0.0f, 1.5707964f, -3.1415927f, 4.712389f });
    EXPECT_EQ (lanes[0], 0.0f);
    EXPECT_FLOAT_EQ (lanes[1], 1.0f);
    EXPECT_NEAR (lanes[2], 0.0f, 1.0e-7f);
    EXPECT_FLOAT_EQ (lanes[3], -1.0f);
}
