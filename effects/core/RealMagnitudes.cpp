#include "effects/core/RealMagnitudes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dsp
{
void RealMagnitudes::prepare (int order)
{
    order = std::clamp (order, 1, 20);
    n = 1 << order;
    const int m = n / 2;
    half.prepare (order - 1);
    zr.assign ((size_t) m, 0.0f);
    zi.assign ((size_t) m, 0.0f);
    wr.resize ((size_t) m);
    wi.resize ((size_t) m);
    for (int k = 0; k < m; ++k)
    {
        const double phase = -2.0 * std::numbers::pi * k / n;
        wr[(size_t) k] = (float) std::cos (phase);
        wi[(size_t) k] = (float) std::sin (phase);
    }
}

void RealMagnitudes::magnitudes (float* d) noexcept
{
    const int m = n / 2;
    if (m < 1)
        return;
    for (int k = 0; k < m; ++k)
    {
        zr[(size_t) k] = d[2 * k];
        zi[(size_t) k] = d[2 * k + 1];
    }
    half.performComplexForwardTransform (zr.data(), zi.data());

    // Z = E + iO, with E and O the transforms of the even and the odd samples:
    // E[k] = (Z[k] + conj Z[m - k]) / 2, O[k] = (Z[k] - conj Z[m - k]) / 2i, X[k] = E[k] + w^k O[k].
    d[0] = std::abs (zr[0] + zi[0]);
    d[m] = std::abs (zr[0] - zi[0]);
    for (int k = 1; k < m; ++k)
    {
        const float ar = zr[(size_t) k], ai = zi[(size_t) k];
        const float br = zr[(size_t) (m - k)], bi = -zi[(size_t) (m - k)];
        const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
        // (a - b) / 2i = (ai - bi) / 2 - i (ar - br) / 2
        const float orr = 0.5f * (ai - bi), oi = -0.5f * (ar - br);
        const float c = wr[(size_t) k], s = wi[(size_t) k];
        const float xr = er + c * orr - s * oi;
        const float xi = ei + c * oi + s * orr;
        d[k] = std::sqrt (xr * xr + xi * xi);
    }
}
} // namespace dsp
