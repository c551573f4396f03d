#pragma once

// Shared helpers of the metering family's tests: make an effect by its create
// function, prepare it and run stereo signals through it in fixed blocks.

#include "effects/core/InsertEffect.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace metering_test
{
inline std::unique_ptr<InsertEffect> make (CreateFunction create, double rate, int maxBlock = 512)
{
    std::unique_ptr<InsertEffect> fx;
    create (fx);
    if (fx != nullptr)
        fx->prepare (rate, maxBlock);
    return fx;
}

/** Processes left and right in place in blocks of block samples. */
inline void run (InsertEffect& fx, std::vector<float>& left, std::vector<float>& right, int block = 512)
{
    for (size_t pos = 0; pos < left.size(); pos += (size_t) block)
    {
        const int n = (int) std::min<size_t> ((size_t) block, left.size() - pos);
        fx.process (left.data() + pos, right.data() + pos, n);
    }
}

/** Runs a mono signal on both sides (copies, so the signal is kept). */
inline void runMono (InsertEffect& fx, const std::vector<float>& mono, int block = 512)
{
    auto l = mono, r = mono;
    run (fx, l, r, block);
}

template <typename T>
T& as (const std::unique_ptr<InsertEffect>& fx)
{
    auto* typed = dynamic_cast<T*> (fx.get());
    if (typed == nullptr)
        throw std::runtime_error ("effect is not of the expected class");
    return *typed;
}
} // namespace metering_test
