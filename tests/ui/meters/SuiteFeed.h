#pragma once

// A prepared Meter Suite run by process, as the engine runs it: 48 kHz in
// blocks of 480 samples.

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"

#include <functional>
#include <memory>
#include <vector>

namespace meterstest
{
constexpr double rate = 48000.0;
constexpr int block = 480;

inline std::unique_ptr<MeterSuiteEffect> preparedSuite (double sampleRate = rate)
{
    auto suite = createMeterSuite();
    suite->prepare (sampleRate, block);
    return suite;
}

/** Runs the left and right signals through the suite; afterBlock runs after each block. */
inline void run (MeterSuiteEffect& suite, std::vector<float> left, std::vector<float> right, const std::function<void()>& afterBlock = {})
{
    for (size_t at = 0; at + block <= left.size(); at += block)
    {
        suite.process (left.data() + at, right.data() + at, block);
        if (afterBlock != nullptr)
            afterBlock();
    }
}
} // namespace meterstest
