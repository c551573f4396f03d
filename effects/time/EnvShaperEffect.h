#pragma once

// EnvShaperEffect: the public face of the "Envelope Shaper" (type 20) for its
// editor, which polls these on its timer. Both read single 32-bit display
// values the audio thread writes after every block; no lock is taken.

#include "effects/core/InsertEffect.h"

class EnvShaperEffect : public InsertEffect
{
public:
    /** Position in the envelope cycle (0..1) reached at the end of the last processed block. */
    virtual float envelopePosition() const = 0;
    /** The current smoothed envelope gain (linear). */
    virtual float envelopeGain() const = 0;
};
