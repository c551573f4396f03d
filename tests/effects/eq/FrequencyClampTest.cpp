// Regression: design frequencies (settings up to 20 kHz, the console EQ's fixed
// 12 kHz shelf and the passive EQ's 16 kHz boost) were used above half the
// sample rate, giving unstable or undamped filters at low device rates.

#include "tests/effects/eq/EqTestSupport.h"
#include "tests/support/Analysis.h"

#include <gtest/gtest.h>

using namespace eqtest;

namespace
{
// One control, set by its name; a name the effect does not have fails the test in indexOf.
struct Setting
{
    const char* name;
    float value;
};

// An effect, a device rate and settings that put at least one design frequency at or above half
// that rate, such as 16 kHz at 32 kHz. The settings are applied after prepare, so the limit must
// also hold for values changed later.
struct Case
{
    const char* what;
    CreateFn create;
    double rate;
    std::vector<Setting> settings;
};

TEST (EqFrequencyClamp, TopFrequenciesStayStableAtLowSampleRates)
{
    const Case cases[] = {
        { "EQ low-pass 20 kHz at 32 kHz", createEqEffect, 32000.0, { { "LP On", 1 }, { "LP Freq", 20000 }, { "LP Slope", 3 } } },
        { "EQ high-pass 20 kHz at 32 kHz", createEqEffect, 32000.0, { { "HP On", 1 }, { "HP Freq", 20000 }, { "HP Slope", 1 } } },
        { "EQ bell 20 kHz at 32 kHz", createEqEffect, 32000.0, { { "B3 Freq", 20000 }, { "B3 Gain", 18 }, { "B3 Q", 10 } } },
        { "EQ shelf 20 kHz at 22.05 kHz", createEqEffect, 22050.0, { { "B6 Freq", 20000 }, { "B6 Gain", 18 } } },
        { "dynamic EQ detector at 20 kHz", createDynEqEffect, 32000.0, { { "B6 Freq", 20000 }, { "B6 Gain", 6 }, { "B6 Dynamics", 1 }, { "B4 Freq", 20000 }, { "B4 Dynamics", 2 } } },
        { "EQ 32 top bands at 32 kHz", createEq32Effect, 32000.0, { { "20 kHz", 12 }, { "18 kHz", -12 }, { "16 kHz", 12 } } },
        { "console EQ 12 kHz shelf at 22.05 kHz", createConsoleEq, 22050.0, { { "High", 16 } } },
        { "passive EQ 16 kHz boost at 32 kHz", createPassiveEq, 32000.0, { { "High Freq", 6 }, { "High Boost", 10 }, { "Bandwidth", 10 } } },
        { "passive EQ 16 kHz boost at 22.05 kHz", createPassiveEq, 22050.0, { { "High Freq", 6 }, { "High Boost", 10 }, { "Bandwidth", 10 } } },
    };

    for (const auto& c : cases)
    {
        auto fx = make (c.create, c.rate);
        for (const auto& s : c.settings)
            set (*fx, s.name, s.value);
        // One second of samples, whatever the rate.
        const int length = (int) c.rate;
        auto h = impulseResponse (*fx, length, 0.5f);
        // Checked first, since a peak taken over NaN or infinite samples would mean nothing.
        ASSERT_TRUE (testkit::allFinite (h)) << c.what;
        const std::span<const float> tail (h.data() + length - 4096, 4096);
        // 1e-5 is 94 dB under the impulse of 0.5. An undamped filter would still be ringing here,
        // even if it stayed finite and bounded.
        EXPECT_LT (testkit::peak (tail), 1.0e-5) << c.what << ": the response must die away";
    }
}
} // namespace
