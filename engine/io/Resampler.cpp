/*
 * Builds windowed-sinc low-pass rows, one per fractional delay, and hands out one of three fixed
 * banks by conversion ratio. The first filterBankForRatio call constructs all three through
 * buildFilterBank, which does the sine and Bessel work; later calls only compare the ratio and
 * return a reference.
 */
#include "engine/io/Resampler.h"

#include <cmath>

namespace Resampler
{
namespace
{
constexpr double kaiserBeta = 9.0;
constexpr double besselI0OfBeta = 1093.5883545113745; // I0 (9)

/** Modified Bessel function of the first kind, order zero, by its power series. */
double besselI0 (double x) noexcept
{
    double sum = 0.0;
    double term = 1.0; // (x/2)^k / k!
    const double half = x * 0.5;
    for (int k = 0; k < 40; ++k)
    {
        if (k > 0)
            term *= half / (double) k;
        sum += term * term;
    }
    return sum;
}

struct Banks
{
    Banks()
    {
        buildFilterBank (unity, 16, 0.47);
        // The cutoff is in cycles per source frame, so it shrinks as the ratio grows: at ratio
        // 1.2, 0.47 / 1.2 = 0.392 per source frame is 0.47 per output frame, still below Nyquist.
        buildFilterBank (slightlyDown, 24, 0.47 / 1.2);
        buildFilterBank (down, 48, 0.47 / 2.2);
    }

    FilterBank unity, slightlyDown, down;
};

const Banks& banks()
{
    // Function-local static: built once, thread-safe by the language.
    static const Banks instance;
    return instance;
}
} // namespace

void buildFilterBank (FilterBank& bank, int numTaps, double cutoff)
{
    const int n = numTaps > 0 ? numTaps : 1;
    bank.taps = n;
    bank.coefficients.assign ((size_t) FilterBank::numPhases * (size_t) n, 0.0f);

    const double half = (double) n * 0.5;
    const int centre = n / 2;
    constexpr double twoPi = 6.283185307179586476925286766559;

    for (int p = 0; p < FilterBank::numPhases; ++p)
    {
        const double frac = (double) p / 256.0;
        float* row = bank.coefficients.data() + (size_t) p * (size_t) n;
        double sum = 0.0;

        for (int j = 0; j < n; ++j)
        {
            // With 16 taps, phase 0 peaks at tap 7 and phase 256 at tap 8: the last row is phase 0
            // moved by one tap, so phase 255 also has an upper neighbour.
            const double t = (double) (j - centre + 1) - frac;
            const double r = t / half;
            const double window = std::abs (r) >= 1.0 ? 0.0 : besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / besselI0OfBeta;
            const double arg = twoPi * cutoff * t;
            const double sinc = std::abs (t) < 1e-12 ? 1.0 : std::sin (arg) / arg;
            row[j] = (float) (sinc * 2.0 * cutoff * window);
            sum += (double) row[j];
        }

        // A row can be all zero: with one tap, phase 0 gives t = 1 and r = 2, outside the window.
        // It then stays zero instead of being divided by 0.
        if (std::isfinite (sum) && std::abs (sum) > 1e-30)
            for (int j = 0; j < n; ++j)
                row[j] = (float) ((double) row[j] / sum);
    }
}

const FilterBank& filterBankForRatio (double ratio)
{
    const auto& b = banks();
    if (! (ratio > 1.0)) // NaN and everything up to 1 take the 16-tap bank
        return b.unity;
    if (ratio <= 1.2)
        return b.slightlyDown;
    return b.down;
}
} // namespace Resampler
