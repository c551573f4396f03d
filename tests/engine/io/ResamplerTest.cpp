#include "engine/io/Resampler.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace
{
TEST (Resampler, EveryPhaseOfEveryBankSumsToOne)
{
    for (double ratio : { 0.5, 1.1, 2.0 })
    {
        const auto& bank = Resampler::filterBankForRatio (ratio);
        ASSERT_EQ (bank.coefficients.size(), (size_t) Resampler::FilterBank::numPhases * (size_t) bank.taps);
        for (int p = 0; p < Resampler::FilterBank::numPhases; ++p)
        {
            double sum = 0.0;
            for (int j = 0; j < bank.taps; ++j)
                sum += bank.phase (p)[j];
            EXPECT_NEAR (sum, 1.0, 1e-6) << "taps " << bank.taps << " phase " << p;
        }
    }
}

TEST (Resampler, BankChoiceFollowsTheRatio)
{
    struct Case
    {
        double ratio;
        int taps;
    };
    for (const auto& c : { Case { 0.5, 16 }, Case { 1.0, 16 }, Case { 1.0001, 24 }, Case { 1.1, 24 }, Case { 1.2, 24 }, Case { 1.2001, 48 }, Case { 2.0, 48 } })
        EXPECT_EQ (Resampler::filterBankForRatio (c.ratio).taps, c.taps) << "ratio " << c.ratio;
}

TEST (Resampler, PhasesAreFractionalDelaysOfALowPass)
{
    // Phase p delays by p / 256 frame: the centre of mass of the taps moves by
    // exactly that, and the last phase is the first moved one tap later.
    const auto& bank = Resampler::filterBankForRatio (1.0);
    for (int p : { 0, 64, 128, 200, 256 })
    {
        double centre = 0.0;
        for (int j = 0; j < bank.taps; ++j)
            centre += (double) bank.phase (p)[j] * (double) (j - bank.taps / 2 + 1);
        EXPECT_NEAR (centre, (double) p / 256.0, 1e-3) << "phase " << p;
    }
    for (int j = 1; j < bank.taps; ++j)
        EXPECT_NEAR (bank.phase (256)[j], bank.phase (0)[j - 1], 1e-6);

    // Gain at the cutoff region of the 48-tap bank is far below the passband.
    const auto& down = Resampler::filterBankForRatio (2.0);
    auto gainAt = [&] (double cycles)
    {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < down.taps; ++j)
        {
            re += down.phase (0)[j] * std::cos (2.0 * std::numbers::pi * cycles * j);
            im += down.phase (0)[j] * std::sin (2.0 * std::numbers::pi * cycles * j);
        }
        return std::hypot (re, im);
    };
    EXPECT_NEAR (gainAt (0.02), 1.0, 1e-3);
    EXPECT_LT (gainAt (0.45), 1e-3);
}
} // namespace
