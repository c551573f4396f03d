#pragma once

// PitchCorrectorEffect: the interface of the pitch corrector (type code 56)
// that its face reads. getState is called on the message thread while the
// audio thread runs; each field is its own atomic word. The corrector also
// publishes readouts[0..3]: detected note, target note, deviation in cents and
// 1 while voiced.

#include "effects/core/InsertEffect.h"

#include <cstdint>

class PitchCorrectorEffect : public InsertEffect
{
public:
    struct State
    {
        int32_t chordRoot = -1;
        int32_t chordQuality = 0;
        int32_t keyRoot = -1;
        bool keyMinor = false;
        bool keyAuto = false;
        bool keyInput = false;
    };

    virtual State getState() const = 0;
};
