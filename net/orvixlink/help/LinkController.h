#pragma once

// The picture sender's link controller: from the helper's acknowledgements it
// estimates how fast bytes get through and how long pictures wait on the way, moves
// the rung of the quality ladder inside the ladder of the chosen picture mode (fast
// down, slowly back up, with a back-off that doubles after each failed recovery), and
// gives the bytes the sender may have in flight.
//
// Threads: no lock of its own; the sender calls it under its controller mutex.

#include <cstdint>
#include <deque>
#include <utility>

namespace tamzo::orvixlink::help
{
struct ModeLadder
{
    int bestRung;
    int worstRung;
    int startRung;
    int targetFps;
    int delayLimitMs;
    int budgetAllowanceMs;
    const char* name;
};

/** 0 Balance, 1 Image Quality, 2 Speed; any other number: Balance. */
const ModeLadder& modeLadder (int mode);

class LinkController
{
public:
    void configure (uint8_t newMode, bool halfSizeAllowed, int64_t nowMs);
    void countFrame() { ++frames; }
    void addAck (int64_t sentUs, uint64_t ackedBytes, int64_t nowUs, uint64_t frameBytes);
    /** True when the rung changed. */
    bool adapt (int64_t nowMs);

    /** Bytes that may be in flight: 8192 to 131072. */
    uint32_t sendBudget() const;
    double linkRate() const;
    double baseDelay() const;
    int maxRung() const;

    int32_t rung = 2;
    uint8_t mode = 0;
    bool halfAllowed = false;
    /** Steps down: [1] stalls within the delay limit, [0] all others. */
    uint32_t downs[2] = {};
    double smoothedDelay = 0.0;
    bool hasSmoothedDelay = false;
    int32_t frames = 0;
    int32_t heldBack = 0;
    int32_t fps = 0;
    int64_t backoffMs = 2000;

private:
    using Samples = std::deque<std::pair<int64_t, double>>;

    double largestRate() const;

    int64_t lastChangeMs = 0;
    int64_t holdUntilMs = 0;
    int64_t stallSinceMs = 0;
    int64_t lastUpMs = 0;
    int64_t goodSinceMs = 0;
    int64_t lastEvalMs = 0;
    Samples delays, rates, transmissions;
};
} // namespace tamzo::orvixlink::help
