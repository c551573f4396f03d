#pragma once

// A small effect for testing the effect framework and its generic checks
// before (and besides) the real effects: gain, a delay of whole samples that
// it reports as latency, a decaying feedback tail, a nonlinear mode, a key
// parameter, and one learned state value (the highest input peak it has seen,
// which lowers its output a little and is kept across reset like a learned
// profile). Faulty variants break one contract each, so tests can prove the
// checks catch that fault.

#include "effects/core/InsertEffect.h"

#include <span>

namespace testkit
{
enum class DummyFault
{
    none,
    allocatesInProcess, ///< a vector is built in every process call
    wrongLatency, ///< reports one sample more than it delays
    nonFiniteAtMax, ///< NaN output while "Gain" is at its max
    forgetsStateValue, ///< setStateValue does nothing
    ringsForever, ///< any input starts a tone that never stops
    noisyWhenSilent, ///< a DC offset even for silence
    defaultsNotSet, ///< made without setting the parameter defaults
    silentWithoutKey, ///< processWithKey without a key signal gives silence
    runawayAtMax, ///< while "Gain" is at its max, input starts a tone that grows by 0.02 dB a sample, as an unstable filter rings (finite for seconds)
    allocatesAfterSwitch ///< allocates in the first process call after a program-wide switch changed
};

/** Type code of the dummy; no registry row uses it. */
inline constexpr int dummyTypeCode = 9001;

/** Parameter table of the dummy, as an effect's description would give it. */
std::span<const ParamInfo> dummyParamTable();

std::unique_ptr<InsertEffect> makeDummyEffect (DummyFault fault = DummyFault::none);

/** Create function of the fault-free dummy ("Test Dummy"). */
int createDummyEffect (std::unique_ptr<InsertEffect>& out);
} // namespace testkit
