#pragma once

// EnvShaperEffect: the public face of the "Envelope Shaper" (type 20) for its
// editor, which polls these on its timer. Both read single 32-bit display
// values the audio thread writes after every block; no lock is taken.

#include "effects/core/InsertEffect.h"

#include <array>

class EnvShaperEffect : public InsertEffect
{
public:
    /** A named curve of sixteen levels in percent, at equal steps over one cycle. */
    struct PresetCurve
    {
        const char* name;
        std::array<float, 16> levels;
    };

    /** The preset curves the editor offers; the first gives the defaults of P1..P16. */
    static constexpr std::array<PresetCurve, 7> presetCurves { {
        { "Kick", { 0, 18, 40, 58, 72, 82, 89, 94, 97, 99, 100, 100, 100, 100, 100, 100 } },
        { "Pump", { 0, 5, 12, 22, 34, 47, 60, 72, 82, 90, 96, 100, 100, 100, 100, 100 } },
        { "Fast", { 0, 45, 78, 93, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100 } },
        { "Gate", { 100, 100, 100, 100, 100, 100, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "Swell", { 100, 93, 86, 79, 71, 64, 57, 50, 43, 36, 29, 21, 14, 7, 0, 0 } },
        { "Ramp", { 0, 7, 13, 20, 27, 33, 40, 47, 53, 60, 67, 73, 80, 87, 93, 100 } },
        { "Flat", { 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100 } },
    } };

    /** Parameter index of curve point P1 (P64 is firstPointParam + 63) and of "Curve Res". */
    static constexpr int firstPointParam = 10, curveResParam = 74;

    /** Position in the envelope cycle (0..1) reached at the end of the last processed block. */
    virtual float envelopePosition() const = 0;
    /** The current smoothed envelope gain (linear). */
    virtual float envelopeGain() const = 0;
};
