#pragma once

// BusCompEffect: the public face of the bus compressor ("Vizera Div-a", type
// code 44) for its dedicated editor, which polls the two readouts below on its
// timer (message thread). The audio thread writes them at the end of each
// block; a stale value is acceptable to the reader.

#include "effects/core/InsertEffect.h"

class BusCompEffect : public InsertEffect
{
public:
    /** The block's deepest gain reduction in dB, never positive. */
    virtual float gainReductionDb() const { return -std::abs (readouts[0].load (std::memory_order_relaxed)); }

    /** The fade-out gain at the end of the last block, 0 (silent) to 1. */
    virtual float fadeLevel() const { return readouts[1].load (std::memory_order_relaxed); }
};
