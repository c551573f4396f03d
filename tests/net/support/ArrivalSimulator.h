#pragma once

// A deterministic stand-in for a member's audio arriving over a bad network:
// a sender coding a sine with its own sample clock (± ppm), frames delayed by a
// base path delay plus random jitter, random and burst loss, reordering,
// duplicates and a sequence number that wraps, pushed into a JitterBuffer and
// pulled in host-sized blocks at the host's rate. Everything is driven by one
// seeded generator, so a run with the same settings gives the same figures.

#include "net/orvixlink/room/AudioCodec.h"
#include "net/orvixlink/room/AudioSender.h"
#include "net/orvixlink/room/JitterBuffer.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tamzo::orvixlink::sim
{
struct ArrivalSettings
{
    CodecSettings codec;
    double hostRate = 48000.0;
    int block = 256;
    double ppm = 0.0; // sender clock against the host's
    double baseDelayMs = 20.0;
    double jitterMs = 0.0; // uniform extra delay 0..jitterMs
    double lossPct = 0.0; // single frames lost
    double burstPct = 0.0; // chance per frame that a burst of burstFrames starts
    int burstFrames = 4;
    double reorderPct = 0.0; // a frame swaps places with the next
    double duplicatePct = 0.0; // a frame arrives twice
    double gapAfterSeconds = -1.0; // the sender goes silent here for gapSeconds (< 0: never)
    double gapSeconds = 0.0;
    uint16_t firstSequence = 0;
    double seconds = 60.0;
    double settleSeconds = 10.0; // figures count from here
    double sineHz = 441.0;
    float amplitude = 0.5f;
    uint64_t seed = 1;
    /** When set, every pull runs through it; it returns the allocations the pull made. */
    std::function<int64_t (const std::function<void()>&)> measurePull;
};

struct ArrivalFigures
{
    double addedLatencyMs = 0.0; // mean buffer level while playing
    double concealedPct = 0.0; // of the samples played after settling
    uint64_t underruns = 0;
    double driftPpm = 0.0; // the buffer's estimate at the end
    double driftErrorPpm = 0.0; // estimate minus the truth
    double outputRmsDb = -200.0; // after settling, while playing
    double sentRmsDb = -200.0;
    double largestStep = 0.0; // largest sample-to-sample change after settling
    double allowedStep = 0.0; // the sine's largest change per host sample
    int64_t pullAllocations = 0;
    uint64_t pushes = 0;
    ReceiverStats stats;
};

class ArrivalSimulator
{
public:
    explicit ArrivalSimulator (const ArrivalSettings& settings);

    /** Runs the whole stream; onPull (if set) runs after every pull with the block just pulled. */
    ArrivalFigures run (const std::function<void (const float*, int)>& onPull = {});

    JitterBuffer& buffer() { return *jitter; }

private:
    struct Arrival
    {
        int64_t time = 0;
        std::vector<uint8_t> bytes;
    };
    void sendUpTo (double hostSeconds);

    ArrivalSettings settings;
    std::unique_ptr<JitterBuffer> jitter;
    AudioSender* sender = nullptr;
    std::unique_ptr<AudioSender> senderOwner;
    std::vector<Arrival> pending; // a heap ordered by arrival time
    std::vector<float> frameInput;
    std::vector<uint8_t> frameOut;
    uint64_t framesSent = 0;
    double phase = 0.0;
    int burstLeft = 0;
    uint64_t random = 0;
    double uniform();
    bool heldBack = false;
    Arrival held;
};
} // namespace tamzo::orvixlink::sim
