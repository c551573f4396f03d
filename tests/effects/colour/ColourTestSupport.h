#pragma once

// Helpers for the colour effect tests: make and prepare an effect, set
// parameters by name (so the tests read like the controls), run stereo
// signals in blocks, and switch the program-wide high-quality flag for the
// length of a test.

#include "effects/colour/ColourEffects.h"
#include "engine/core/ProgramFlags.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace colourtest
{
using CreateFn = int (*) (std::unique_ptr<InsertEffect>&);

inline std::unique_ptr<InsertEffect> make (CreateFn create, double rate = 48000.0, int maxBlock = 512)
{
    std::unique_ptr<InsertEffect> fx;
    create (fx);
    fx->prepare (rate, maxBlock);
    return fx;
}

inline int indexOf (const InsertEffect& fx, const char* name)
{
    for (int i = 0; i < fx.numParams(); ++i)
        if (const auto* info = fx.paramInfo (i); info != nullptr && std::strcmp (info->name, name) == 0)
            return i;
    ADD_FAILURE() << "no parameter named " << name;
    return -1;
}

inline void set (InsertEffect& fx, const char* name, float value)
{
    fx.setParamClamped (indexOf (fx, name), value);
}

struct Stereo
{
    std::vector<float> left, right;

    static Stereo mono (const std::vector<float>& x) { return { x, x }; }
    static Stereo silence (int n) { return { std::vector<float> ((size_t) n, 0.0f), std::vector<float> ((size_t) n, 0.0f) }; }
    int size() const { return (int) left.size(); }
};

/** Runs the signal through fx in place in blocks of at most block samples. */
inline void run (InsertEffect& fx, Stereo& s, int block = 256)
{
    for (size_t pos = 0; pos < s.left.size(); pos += (size_t) block)
    {
        const int n = (int) std::min<size_t> ((size_t) block, s.left.size() - pos);
        fx.process (s.left.data() + pos, s.right.data() + pos, n);
    }
}

inline Stereo render (InsertEffect& fx, Stereo s, int block = 256)
{
    run (fx, s, block);
    return s;
}

/** The last `count` samples of x (a settled stretch for level measurements). */
inline std::vector<float> tail (const std::vector<float>& x, size_t count)
{
    return { x.end() - (std::ptrdiff_t) std::min (count, x.size()), x.end() };
}

/** Sets ProgramFlags::processing64 for the lifetime of the object. */
class HighQuality
{
public:
    explicit HighQuality (bool on) : previous (ProgramFlags::processing64.load()) { ProgramFlags::processing64 = on; }
    ~HighQuality() { ProgramFlags::processing64 = previous; }

private:
    bool previous;
};
} // namespace colourtest
