#pragma once

// Helpers of the time-effects tests: make a prepared effect, set parameters by
// name, run stereo signals through it in blocks, and keep the program-wide
// beat clock in a known state.

#include "effects/core/InsertEffect.h"
#include "effects/time/TimeEffects.h"
#include "engine/core/ProgramFlags.h"
#include "tests/support/BlockRunner.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace timetest
{
struct Stereo
{
    std::vector<float> left, right;
};

inline std::unique_ptr<InsertEffect> make (CreateFunction create, double rate = 48000.0, int maxBlock = 512)
{
    std::unique_ptr<InsertEffect> fx;
    create (fx);
    if (fx != nullptr)
        fx->prepare (rate, maxBlock);
    return fx;
}

inline int paramIndex (const InsertEffect& fx, const std::string& name)
{
    for (int i = 0; i < fx.numParams(); ++i)
        if (name == fx.paramInfo (i)->name)
            return i;
    ADD_FAILURE() << "no parameter " << name << " in " << fx.name();
    return 0;
}

inline void set (InsertEffect& fx, const std::string& name, float value)
{
    fx.setParamClamped (paramIndex (fx, name), value);
}

/** Processes a copy of the input in blocks of fixed length (0: one block). */
inline Stereo run (InsertEffect& fx, Stereo in, int blockSize = 256)
{
    testkit::BlockRunner runner (blockSize > 0 ? blockSize : (int) in.left.size(), 1, false);
    runner.run (in.left, in.right, [&] (float* l, float* r, int n)
                { fx.process (l, r, n); });
    return in;
}

inline Stereo stereo (const std::vector<float>& mono) { return { mono, mono }; }

/** Sets the beat clock for a test and restores the defaults afterwards. */
struct BeatClock
{
    BeatClock (bool running, double position = 0.0, float tempo = 120.0f)
    {
        ProgramFlags::beatClockRunning.store (running);
        ProgramFlags::beatPosition.store (position);
        ProgramFlags::programTempo.store (tempo);
    }
    ~BeatClock()
    {
        ProgramFlags::beatClockRunning.store (false);
        ProgramFlags::beatPosition.store (0.0);
        ProgramFlags::programTempo.store (120.0f);
    }
};
} // namespace timetest
