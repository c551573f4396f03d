/*
 * Turns pan, width and pan law into gains for a two-in, two-out mix. compute() places the source's
 * two sides on a -100..+100 line, reads sine and cosine gains there through leftGain() and
 * rightGain(), and fills one matrix for each insert state. Both gains and centreGain() take the
 * law through clampedLawDb(), so they agree at the centre.
 */
#include "mixer/PanMatrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PanMatrix
{
namespace
{
constexpr double halfPi = std::numbers::pi / 2.0;

/** The exponent that gives a centred source the centre gain on each side:
    cos(pi/4)^k = 10^(law / 20). */
double lawExponent (double lawDb)
{
    // Solving for k gives about 1.0 at -3 dB and 2.0 at -6 dB. The clamp keeps k positive, so a
    // gain of zero stays zero.
    return -clampedLawDb (lawDb) * std::log (10.0) / (10.0 * std::log (2.0));
}

double angleOf (double position)
{
    return position < -100.0 ? 0.0 : (position + 100.0) / 200.0 * halfPi;
}

/** Scales an output's two gains so that a source reaching it from both inputs keeps the
    law's level instead of adding up twice. */
void compensateCentre (double& a, double& b, double c)
{
    const double s = a + b;
    if (s <= 0.000001)
        return;
    // With a equal to b, f is c: at -3 dB two gains of 0.708 become 0.501 each and add up to about
    // 1. With one gain at zero, f is 1 and nothing changes.
    const double f = 1.0 - 2.0 * (1.0 - c) * std::min (a, b) / s;
    a *= f;
    b *= f;
}
} // namespace

double clampedLawDb (double lawDb)
{
    // NaN fails every comparison, so it needs its own test.
    if (! std::isfinite (lawDb) || lawDb < -6.0)
        return -6.0;
    return std::min (lawDb, -3.0);
}

double centreGain (double lawDb)
{
    return std::pow (10.0, clampedLawDb (lawDb) / 20.0);
}

double leftGain (double position, double lawDb)
{
    // Rounding or a position above +100 can make the cosine negative, and a negative base with a
    // fractional exponent gives NaN; hence the floor at zero.
    return std::pow (std::max (std::cos (angleOf (position)), 0.0), lawExponent (lawDb));
}

double rightGain (double position, double lawDb)
{
    return std::pow (std::max (std::sin (angleOf (position)), 0.0), lawExponent (lawDb));
}

bool isMonoSource (int channelType, int inputId, bool appMono)
{
    if (channelType < 0 || channelType > 2)
        return false;
    if ((inputId >= 1 && inputId <= 8) || (inputId >= 1009 && inputId <= 1999))
        return true;
    const bool application = inputId >= 0x50000000 && inputId <= 0x5FFFFFFF;
    const bool room = inputId >= 0x58000000 && inputId <= 0x58000010;
    return application && ! room && appMono;
}

Matrices compute (bool stereoPan, double pan, double width, bool monoSource, double lawDb)
{
    const double p = std::isfinite (pan) ? pan : 0.0;
    const double w = std::isfinite (width) ? width : 100.0;
    const double c = centreGain (lawDb);

    std::array<double, 4> m {};
    if (stereoPan)
    {
        double leftPos = 0.0, rightPos = 0.0;
        if (w >= 99.99)
        {
            // At full width one side stays at its edge while the other moves in: pan 50 gives 0
            // and 100.
            leftPos = p <= 0.0 ? -100.0 : 2.0 * p - 100.0;
            rightPos = p <= 0.0 ? 2.0 * p + 100.0 : 100.0;
        }
        else
        {
            rightPos = p + w;
            leftPos = p - w;
            if (leftPos < -100.0)
            {
                leftPos = -100.0;
                rightPos = 2.0 * w - 100.0;
            }
            if (rightPos > 100.0)
            {
                // The pair is shifted, not squeezed: pan 80 with width 40 gives 40..120, which
                // becomes 20..100.
                leftPos -= rightPos - 100.0;
                rightPos = 100.0;
            }
        }
        leftPos = std::clamp (leftPos, -100.0, 100.0);
        rightPos = std::clamp (rightPos, -100.0, 100.0);
        m = { leftGain (leftPos, lawDb), leftGain (rightPos, lawDb), rightGain (leftPos, lawDb), rightGain (rightPos, lawDb) };
        compensateCentre (m[0], m[1], c);
        compensateCentre (m[2], m[3], c);
    }
    else
    {
        const double u = p < -100.0 ? -1.0 : std::min (p, 100.0) / 100.0;
        const double gl = u > 0.0 ? std::cos (u * halfPi) : 1.0;
        const double gr = u < 0.0 ? std::cos (-u * halfPi) : 1.0;
        m = { gl, 0.0, 0.0, gr };
    }

    Matrices out;
    for (size_t i = 0; i < 4; ++i)
    {
        // A mono source behind inserts feeds both inputs, so the centre gain is applied here to
        // match the level direct gives at the centre.
        out.withInserts[i] = (float) (monoSource ? m[i] * c : m[i]);
        out.direct[i] = (float) m[i];
    }
    if (! monoSource)
        return out;
    const double at = std::min (p, 100.0);
    // The mono source is on the left input only, so both right-input gains are zero.
    out.direct = { (float) leftGain (at, lawDb), 0.0f, (float) rightGain (at, lawDb), 0.0f };
    return out;
}
} // namespace PanMatrix
