#pragma once

// The number of rounds a two-thread stress test runs. ZANTU_STRESS_TICKS caps
// it: a sanitized build, where every round is slow, sets a smaller count so
// the run stays short.

#include <algorithm>
#include <cstdlib>

namespace testkit
{
/** normal, or ZANTU_STRESS_TICKS when that is set and smaller (at least 1). */
inline int stressCount (int normal)
{
    const char* text = std::getenv ("ZANTU_STRESS_TICKS");
    if (text == nullptr)
        return normal;
    return std::clamp (std::atoi (text), 1, std::max (1, normal));
}
} // namespace testkit
