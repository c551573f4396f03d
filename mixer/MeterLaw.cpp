// The fader and meter laws of the strip: one table of breakpoints places the
// fader's scale marks and the meter bars, so a level reads the same on both.

#include "mixer/MeterLaw.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// One point of the law; between two neighbours the position runs in a straight line.
struct Breakpoint
{
    double db, position;
};

// Both columns must rise from row to row, since the segment search relies on it and the
// interpolation divides by the differences. The first and last rows match the clamp limits in the
// two functions below.
constexpr std::array<Breakpoint, 11> faderLawTable { { { -96.0, 0.0 },
                                                       { -40.0, 0.1 },
                                                       { -30.0, 0.2 },
                                                       { -20.0, 0.3 },
                                                       { -15.0, 0.4 },
                                                       { -10.0, 0.5 },
                                                       { -6.0, 0.6 },
                                                       { -3.0, 0.7 },
                                                       { 0.0, 0.8 },
                                                       { 3.0, 0.9 },
                                                       { 6.0, 1.0 } } };
} // namespace

double faderDbToPosition (double levelDb)
{
    // NaN is replaced before std::clamp, which needs values that can be ordered.
    const auto x = std::isfinite (levelDb) ? std::clamp (levelDb, -96.0, 6.0) : -96.0;
    for (size_t i = 0; i + 1 < faderLawTable.size(); ++i)
    {
        const auto& a = faderLawTable[i];
        const auto& b = faderLawTable[i + 1];
        // -8 dB lies halfway from -10 to -6, so it gives 0.55. A level exactly on a breakpoint
        // fits two segments, and both give the same position.
        if (x >= a.db && x <= b.db)
            return a.position + (x - a.db) / (b.db - a.db) * (b.position - a.position);
    }
    return 0.0;
}

double faderPositionToDb (double position)
{
    const auto p = std::isfinite (position) ? std::clamp (position, 0.0, 1.0) : 0.0;
    for (size_t i = 0; i + 1 < faderLawTable.size(); ++i)
    {
        const auto& a = faderLawTable[i];
        const auto& b = faderLawTable[i + 1];
        // The same line read backwards: 0.55 gives -8 dB.
        if (p >= a.position && p <= b.position)
            return a.db + (p - a.position) / (b.position - a.position) * (b.db - a.db);
    }
    return -96.0;
}

double dbToMeterPosition (double levelDb)
{
    // 0.8 is the table's position for 0 dB and must change with it: -10 dB gives 0.5 / 0.8 =
    // 0.625, and +6 dB gives 1.25, cut to 1.
    return std::clamp (faderDbToPosition (levelDb) / 0.8, 0.0, 1.0);
}
