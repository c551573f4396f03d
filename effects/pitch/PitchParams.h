#pragma once

// Parameter reading shared by the pitch effects (internal header).

#include <algorithm>
#include <cmath>

namespace pitchfx
{
/** A whole-number parameter: rounded half away from zero and clamped to lo..hi;
    a non-finite value gives lo. */
inline int roundedClamp (float v, int lo, int hi) noexcept
{
    return std::isfinite (v) ? (int) std::clamp<long> (std::lroundf (v), lo, hi) : lo;
}
} // namespace pitchfx
