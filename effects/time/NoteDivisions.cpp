/*
 * Maps a note-division parameter to a table entry, then converts that length in beats, with the
 * tempo or beat position, into an LFO rate, a delay time or a phase. The functions hold no state,
 * so a caller with a free-running LFO stores the phase itself and passes it back in.
 */
#include "effects/time/NoteDivisions.h"

#include <algorithm>
#include <cmath>

namespace noteDivisions
{
int indexFromParam (float value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    const float rounded = value < 0.0f ? std::ceil (value - 0.5f) : std::floor (value + 0.5f);
    // The clamp is done in float before the cast, because converting a float outside int's range
    // is undefined.
    return (int) std::clamp (rounded, 0.0f, (float) (count - 1));
}

float beatsFromParam (float value) noexcept
{
    return beats[(size_t) indexFromParam (value)];
}

double syncedRateHz (float tempoBpm, float divisionBeats) noexcept
{
    // The negated comparison also rejects a NaN division, which a plain <= 0 test would let
    // through.
    if (! std::isfinite (tempoBpm) || tempoBpm <= 0.0f || ! (divisionBeats > 0.0f))
        return 0.0;
    return ((double) tempoBpm / 60.0) / (double) divisionBeats;
}

float syncedDelayMs (float tempoBpm, float divisionBeats) noexcept
{
    const float tempo = std::isfinite (tempoBpm) ? std::clamp (tempoBpm, 20.0f, 400.0f) : 120.0f;
    const float ms = divisionBeats * 60000.0f / tempo;
    return std::isfinite (ms) ? std::clamp (ms, 1.0f, 180000.0f) : 1.0f;
}

double beatLockedPhase (double beatPosition, float divisionBeats) noexcept
{
    if (! std::isfinite (beatPosition) || ! (divisionBeats > 0.0f))
        return 0.0;
    return beatPosition / (double) divisionBeats;
}

double advanceFreePhase (double phase, int numSamples, double increment) noexcept
{
    const double next = phase + (double) numSamples * increment;
    // 1024 is a whole number of cycles, so 1030.25 becomes 6.25 and the waveform does not jump.
    return std::isfinite (next) ? std::fmod (next, 1024.0) : 0.0;
}

BlockPhase syncedBlockPhase (float divisionParam, float tempoBpm, double beatPosition, double sampleRate) noexcept
{
    const float beats = beatsFromParam (divisionParam);
    return { beatLockedPhase (beatPosition, beats), syncedRateHz (tempoBpm, beats) / sampleRate };
}
} // namespace noteDivisions
