#pragma once

// DynEq::Info: what the dynamic EQ publishes for the editors and the FX Chain's
// display to draw its moving curve. Implemented by the dynamic EQ effect.

namespace DynEq
{
class Info
{
public:
    virtual ~Info() = default;

    /** Gain change of band 0..5 in dB as last published by the audio thread
        (positive boosts, negative cuts); 0 for any other band. Any thread,
        no lock: a stale value only delays the display by a block. */
    virtual float dynamicGainDb (int band) const = 0;
};
} // namespace DynEq
