/*
 * Builds six rows of 16 windowed-sinc weights on the first call, each row for one point between
 * samples, and returns a reference to the same table on later calls.
 */
#include "effects/metering/LoudnessDsp.h"

namespace metering
{
const std::array<std::array<float, 16>, 6>& truePeakTaps() noexcept
{
    static const auto tables = []
    {
        constexpr double pi = 3.14159265358979323846;
        // Positions surround tap 7 but skip 7.0, where the sinc would just return that sample.
        constexpr double positions[6] = { 6.25, 6.5, 6.75, 7.25, 7.5, 7.75 };
        std::array<std::array<float, 16>, 6> t {};
        for (size_t k = 0; k < 6; ++k)
        {
            for (int i = 0; i < 16; ++i)
            {
                const double x = positions[k] - (double) i;
                const double sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
                const double window = std::abs (x) < 9.0 ? 0.5 + 0.5 * std::cos (pi * x / 9.0) : 0.0;
                t[k][(size_t) i] = (float) (sinc * window);
            }
        }
        return t;
    }();
    return tables;
}
} // namespace metering
