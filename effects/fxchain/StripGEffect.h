#pragma once

// StripGEffect: the public face of the "Channel Strip" effect (type code 42)
// for its editor: read-only meters over the inner stages. Message thread; each
// query reads a single value the audio side overwrites (it may be a block old).

#include "effects/core/InsertEffect.h"

#include <array>

class StripGEffect : public InsertEffect
{
public:
    /** Gain reductions of the inner stages in dB, always 0 or negative. */
    virtual float denoiseReductionDb() const = 0;
    virtual float deEsserReductionDb() const = 0;
    /** The gate's in Gate mode, else the expander's. */
    virtual float expanderReductionDb() const = 0;
    virtual float compressorReductionDb() const = 0;
    /** Output peak of the last processed chunk in dB (floor -100). */
    virtual float outputLevelDb() const = 0;
    /** Current value of parameter index of the inner EQ. */
    virtual float eqParamValue (int index) const = 0;
};

namespace ChannelStrip
{
/** Kinds of the Channel Strip's six stages: Voice Denoise, the gate (gateMode) or
    the expander, then EQ, De-esser, Compressor (or De-esser, Compressor, EQ when
    eqPostComp), then the Limiter. */
std::array<int, 6> stripStageOrder (bool gateMode, bool eqPostComp) noexcept;

/** Automatic compressor release for a gain reduction (either sign) in dB:
    1200 ms at none, falling linearly to 100 ms at 12 dB and more. */
float stripAutoReleaseMs (float reductionDb) noexcept;
} // namespace ChannelStrip
