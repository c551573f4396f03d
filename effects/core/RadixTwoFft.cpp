/*
 * Computes power-of-two transforms by scattering the input into scratch arrays in bit-reversed
 * order, running the shared butterfly stages there, and copying the result out in natural order.
 * The order table, twiddles and scratch all come from prepare, so it has to run first; until then
 * the size is 0 and the transforms return without touching their buffers. Forward and inverse
 * share one twiddle table, the inverse flipping the sign of the imaginary parts. The stages
 * themselves never scale; the real inverse applies its factor while copying out.
 */
#include "effects/core/RadixTwoFft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dsp
{
namespace
{
/** One run of butterflies: a += w b, b = a - w b (the old a); w conjugated for the
    inverse (sign -1). The arrays never overlap. */
void butterflies (float* __restrict ar, float* __restrict ai, float* __restrict br, float* __restrict bi,
                  const float* __restrict wr, const float* __restrict wi, float sign, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const float c = wr[k], s = sign * wi[k];
        const float tr = c * br[k] - s * bi[k];
        const float ti = c * bi[k] + s * br[k];
        const float xr = ar[k], xi = ai[k];
        br[k] = xr - tr;
        bi[k] = xi - ti;
        ar[k] = xr + tr;
        ai[k] = xi + ti;
    }
}
} // namespace

void RadixTwoFft::prepare (int order)
{
    order = std::clamp (order, 0, 20);
    n = 1 << order;
    bitReversed.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        // Mirrors the low order bits of i: with order 3, index 1 (001) maps to 4 (100) and 3 (011)
        // to 6 (110).
        int r = 0;
        for (int b = 0; b < order; ++b)
            r |= ((i >> b) & 1) << (order - 1 - b);
        bitReversed[(size_t) i] = r;
    }
    twiddleRe.assign ((size_t) std::max (1, n), 0.0f);
    twiddleIm.assign ((size_t) std::max (1, n), 0.0f);
    // The stages are packed end to end: half 1 fills index 0, half 2 fills 1 to 2, half 4 fills 3
    // to 6. Together they take n - 1 entries, so n is enough room.
    for (int half = 1; half < n; half <<= 1)
        for (int k = 0; k < half; ++k)
        {
            const double phase = -std::numbers::pi * k / half;
            twiddleRe[(size_t) (half - 1 + k)] = (float) std::cos (phase);
            twiddleIm[(size_t) (half - 1 + k)] = (float) std::sin (phase);
        }
    re.assign ((size_t) n, 0.0f);
    im.assign ((size_t) n, 0.0f);
}

void RadixTwoFft::transform (bool inverse) noexcept
{
    const float sign = inverse ? -1.0f : 1.0f;
    int firstHalf = 1;
    if (n >= 4)
    {
        // The first two stages together (their twiddles are 1 and -+i): one pass
        // of four-point transforms instead of two passes of tiny runs.
        float* r = re.data();
        float* q = im.data();
        // Worked for n = 4 with input 1, 2, 3, 4, which arrives as 1, 3, 2, 4: r0 = 4, r1 = -2, r2
        // = 6, r3 = -2, giving bins 10, -2 + 2i, -2 and -2 - 2i.
        for (int i = 0; i < n; i += 4)
        {
            const float r0 = r[i] + r[i + 1], q0 = q[i] + q[i + 1];
            const float r1 = r[i] - r[i + 1], q1 = q[i] - q[i + 1];
            const float r2 = r[i + 2] + r[i + 3], q2 = q[i + 2] + q[i + 3];
            const float r3 = r[i + 2] - r[i + 3], q3 = q[i + 2] - q[i + 3];
            // w (r3, q3) with w = -i forward, +i inverse
            const float tr = sign * q3, tq = -sign * r3;
            r[i] = r0 + r2;
            q[i] = q0 + q2;
            r[i + 2] = r0 - r2;
            q[i + 2] = q0 - q2;
            r[i + 1] = r1 + tr;
            q[i + 1] = q1 + tq;
            r[i + 3] = r1 - tr;
            q[i + 3] = q1 - tq;
        }
        // Halves 1 and 2 are done, so the loop below resumes at 4. Size 2 skips the combined pass
        // and gets its single stage from that loop.
        firstHalf = 4;
    }
    for (int half = firstHalf; half < n; half <<= 1)
    {
        const float* wr = twiddleRe.data() + (half - 1);
        const float* wi = twiddleIm.data() + (half - 1);
        // Each run joins two neighbouring transforms of length half into one of twice that length;
        // for n = 16, half 4 starts at 0 and 8, then half 8 at 0.
        for (int start = 0; start < n; start += 2 * half)
            butterflies (re.data() + start, im.data() + start, re.data() + start + half, im.data() + start + half, wr, wi, sign, half);
    }
}

void RadixTwoFft::performRealOnlyForwardTransform (float* d) noexcept
{
    if (n <= 1)
        return;
    // All samples are read into scratch before any bin is written, because the interleaved output
    // overwrites d from its start.
    for (int i = 0; i < n; ++i)
    {
        re[(size_t) bitReversed[(size_t) i]] = d[i];
        im[(size_t) bitReversed[(size_t) i]] = 0.0f;
    }
    transform (false);
    for (int i = 0; i < n; ++i)
    {
        d[2 * i] = re[(size_t) i];
        d[2 * i + 1] = im[(size_t) i];
    }
}

void RadixTwoFft::performComplexForwardTransform (float* realParts, float* imagParts) noexcept
{
    if (n <= 1)
        return;
    for (int i = 0; i < n; ++i)
    {
        const auto j = (size_t) bitReversed[(size_t) i];
        re[j] = realParts[i];
        im[j] = imagParts[i];
    }
    transform (false);
    // Copies exactly n floats to each array, as the scratch vectors are sized to n by prepare.
    std::copy (re.begin(), re.end(), realParts);
    std::copy (im.begin(), im.end(), imagParts);
}

void RadixTwoFft::performRealOnlyInverseTransform (float* d) noexcept
{
    if (n <= 1)
        return;
    for (int i = n / 2; i < n; ++i) // the upper half from the lower, as the framework rebuilds it
    {
        // With n = 8, bin 5 comes from bin 3 and bin 7 from bin 1, while bin 4 is its own source
        // and just has its imaginary part negated. The writes reach d[2n - 1], so d needs room for
        // 2n floats even though only the first n + 2 are input.
        d[2 * i] = d[2 * (n - i)];
        d[2 * i + 1] = -d[2 * (n - i) + 1];
    }
    for (int i = 0; i < n; ++i)
    {
        const auto j = (size_t) bitReversed[(size_t) i];
        re[j] = d[2 * i];
        im[j] = d[2 * i + 1];
    }
    transform (true);
    // The forward transform is unscaled, so this factor makes a forward and inverse pair return
    // the original samples, to rounding.
    const float scale = 1.0f / (float) n;
    for (int i = 0; i < n; ++i)
    {
        d[i] = re[(size_t) i] * scale;
        d[i + n] = im[(size_t) i] * scale;
    }
}
} // namespace dsp
