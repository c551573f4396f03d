#pragma once

// SpectrumEffect: the analysis tap the spectrum editor reads. The audio side
// keeps the newest samples of each side in two rings of ringLength; the
// editor's timer (message thread) copies the most recent N samples ending at
// writeCount, positions masked to the ring, and tolerates a block being
// overwritten while it copies. The rings are empty until the first prepare.

#include "effects/core/InsertEffect.h"

#include <atomic>
#include <cstdint>
#include <vector>

class SpectrumEffect : public InsertEffect
{
public:
    static constexpr int ringLength = 16384;

    std::vector<float> ringL, ringR;
    /** Samples written since creation, wrapping; sample k sits at k & (ringLength - 1). */
    std::atomic<uint32_t> writeCount { 0 };
    /** Rate of the last prepare (48000 at creation). */
    std::atomic<double> rate { 48000.0 };
};
