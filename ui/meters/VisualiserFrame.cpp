/*
 * Works out a frame's pulse and phase from either a tempo grid or the heard-beat envelope, then
 * moves the travel on by the elapsed time, faster while the pulse is high. Readings that are not
 * finite are replaced before use, because the travel is a running sum and one NaN would stay in it
 * for good.
 */
#include "ui/meters/VisualiserFrame.h"

#include <algorithm>
#include <cmath>

namespace VisualiserUi
{
namespace
{
constexpr double maxStepSeconds = 0.1, pulseFall = 3.2, travelPush = 2.5;
}

double beatPeriodMs (float tempoBpm) noexcept
{
    // A tempo that is not a number takes the slow period, like one below 30.
    if (! (tempoBpm >= 30.0f))
        return 2000.0;
    // The upper limit keeps the period at 200 ms or more, also for an infinite tempo.
    return 60000.0 / std::min (300.0, (double) tempoBpm);
}

FrameBeat advanceFrame (TravelState& state, const FrameInputs& in) noexcept
{
    FrameBeat beat;
    if (in.followTempo)
    {
        const double beatTime = std::isfinite (in.beatTimeMs) ? std::max (in.beatTimeMs, 0.0) : 0.0;
        const double x = (in.nowMs - beatTime) / beatPeriodMs (in.tempoBpm);
        double phase = x - std::floor (x);
        if (! (phase >= 0.0 && phase < 1.0))
            phase = 0.0;
        // A phase just under 1 can round up to 1.0f when narrowed to float; this holds it below 1.
        beat.phase = std::min ((float) phase, std::nextafter (1.0f, 0.0f));
        // The pulse is 1 on the beat and about 0.2 half a beat later.
        beat.pulse = (float) std::exp (-pulseFall * phase);
    }
    else
    {
        const float envelope = std::isfinite (in.beatEnvelope) ? std::clamp (in.beatEnvelope, 0.0f, 1.0f) : 0.0f;
        beat.pulse = envelope;
        beat.phase = 1.0f - envelope;
    }

    double dt = 0.0;
    // The first frame has no predecessor, so it adds no travel; later a long pause adds at most
    // 0.1 s and a clock running backwards adds nothing.
    if (state.lastFrameMs > 0.0)
        dt = std::clamp ((in.nowMs - state.lastFrameMs) * 0.001, 0.0, maxStepSeconds);
    if (! std::isfinite (dt))
        dt = 0.0;
    state.lastFrameMs = in.nowMs;
    // At intensity 1 and full pulse the travel runs 3.5 times as fast as the clock; with no pulse
    // it counts plain seconds.
    state.travel += dt * (1.0 + (double) in.intensity * beat.pulse * travelPush);
    return beat;
}
} // namespace VisualiserUi
