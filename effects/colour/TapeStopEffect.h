#pragma once

// The queries the tape stop's editor polls (message thread, no lock): the
// effect publishes them once per block from the audio thread.

#include "effects/core/InsertEffect.h"

class TapeStopEffect : public InsertEffect
{
public:
    enum class State : int32_t
    {
        running = 0,
        stopping = 1,
        stopped = 2,
        starting = 3,
        rejoining = 4
    };

    /** Tape speed 0..1 (1 = normal). */
    virtual float currentSpeed() const = 0;
    /** A State as an integer. */
    virtual int32_t currentState() const = 0;
    /** Seconds along the stop, hold and start envelope. */
    virtual float currentTime() const = 0;
};
