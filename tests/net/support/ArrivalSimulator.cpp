/*
 * Plays a sine through an encoder, a simulated network and a jitter buffer on a computed clock, so
 * a run needs no real waiting. For each pull, run has sendUpTo encode frames ahead of time and
 * queue the survivors by arrival time, pushes those that are due, then pulls one block and
 * measures it. Phase, random state, frame count and queue stay in the object while run starts its
 * clock at zero, so each run needs a fresh object.
 */
#include "tests/net/support/ArrivalSimulator.h"

#include "net/orvixlink/room/AudioSender.h"

#include <algorithm>
#include <cmath>

namespace tamzo::orvixlink::sim
{
namespace
{
// The comparison is reversed because the standard heap functions put the largest element in front.
// This way the earliest arrival is there.
bool laterArrival (const auto& a, const auto& b)
{
    return a.time > b.time;
}
} // namespace

ArrivalSimulator::ArrivalSimulator (const ArrivalSettings& s)
    : settings (s), jitter (std::make_unique<JitterBuffer>()), senderOwner (std::make_unique<AudioSender> (s.codec))
{
    sender = senderOwner.get();
    sender->sequence = s.firstSequence;
    jitter->setHostRate (s.hostRate);
    frameInput.resize (2 * (size_t) sender->frameSamples());
    frameOut.resize (maxAudioFrameBytes);
    random = s.seed * 0x9E3779B97F4A7C15ull + 1;
}

double ArrivalSimulator::uniform()
{
    // splitmix64: small, fast and the same on every platform.
    random += 0x9E3779B97F4A7C15ull;
    uint64_t z = random;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 53 bits and divides by 2^53, which a double holds exactly, so the result is at
    // least 0 and below 1.
    return (double) (z >> 11) / 9007199254740992.0;
}

void ArrivalSimulator::sendUpTo (double hostSeconds)
{
    const int n = sender->frameSamples();
    // A positive ppm makes the sender's clock run fast: at 100 ppm it sends 48004.8 samples per
    // second, so frames leave slightly closer together.
    const double senderRate = 48000.0 * (1.0 + settings.ppm * 1e-6);
    for (;;)
    {
        const double sendTime = (double) (framesSent * (uint64_t) n) / senderRate;
        // Frames are made half a second ahead so that they are queued before they fall due. The
        // count has not moved yet, so the next call resumes with this same frame.
        if (sendTime > hostSeconds + 0.5)
            return;
        const double step = 2.0 * M_PI * settings.sineHz / 48000.0;
        for (int i = 0; i < n; ++i)
        {
            const auto v = (float) (settings.amplitude * std::sin (phase));
            frameInput[2 * (size_t) i] = frameInput[2 * (size_t) i + 1] = v;
            // The phase carries over from frame to frame, which keeps the sine free of jumps, and
            // wrapping it keeps the precision on long runs.
            phase = std::fmod (phase + step, 2.0 * M_PI);
        }
        const int length = sender->encode (frameInput.data(), frameOut.data(), (int) frameOut.size());
        ++framesSent;
        // Frames in the gap are still encoded, so the encoder and the sine run on and the receiver
        // sees missing frames, not a pause.
        const bool inGap = settings.gapAfterSeconds >= 0.0 && sendTime >= settings.gapAfterSeconds
                           && sendTime < settings.gapAfterSeconds + settings.gapSeconds;
        if (length <= 0 || inGap)
            continue;
        // The frame that starts a burst is its first loss: with burstFrames at 3, this one and the
        // next two are dropped.
        if (burstLeft == 0 && uniform() * 100.0 < settings.burstPct)
            burstLeft = settings.burstFrames;
        if (burstLeft > 0)
        {
            --burstLeft;
            continue;
        }
        if (uniform() * 100.0 < settings.lossPct)
            continue;
        // In microseconds: a base of 20 ms with 10 ms of jitter gives from 20000 up to 30000.
        const double delay = settings.baseDelayMs * 1000.0 + uniform() * settings.jitterMs * 1000.0;
        Arrival a { (int64_t) std::llround (sendTime * 1e6 + delay), std::vector<uint8_t> (frameOut.begin(), frameOut.begin() + length) };
        if (heldBack)
        {
            // The held frame arrives just after this one: the two are swapped.
            held.time = std::max (held.time, a.time + 1);
            pending.push_back (std::move (held));
            std::push_heap (pending.begin(), pending.end(), laterArrival<Arrival, Arrival>);
            heldBack = false;
        }
        else if (uniform() * 100.0 < settings.reorderPct)
        {
            // Held until the next frame that survives the losses. A held frame skips the
            // duplication step below.
            held = std::move (a);
            heldBack = true;
            continue;
        }
        if (uniform() * 100.0 < settings.duplicatePct)
        {
            Arrival copy { a.time + (int64_t) (uniform() * 20000.0), a.bytes };
            pending.push_back (std::move (copy));
            std::push_heap (pending.begin(), pending.end(), laterArrival<Arrival, Arrival>);
        }
        pending.push_back (std::move (a));
        std::push_heap (pending.begin(), pending.end(), laterArrival<Arrival, Arrival>);
    }
}

ArrivalFigures ArrivalSimulator::run (const std::function<void (const float*, int)>& onPull)
{
    ArrivalFigures figures;
    std::vector<float> out (2 * (size_t) std::max (settings.block, 1));
    const auto totalPulls = (int64_t) (settings.seconds * settings.hostRate / settings.block);
    uint64_t playedAtSettle = 0, concealedAtSettle = 0;
    double levelSum = 0.0, energy = 0.0;
    int64_t levelCount = 0, energyCount = 0;
    float previous = 0.0f;
    bool havePrevious = false;
    for (int64_t k = 0; k < totalPulls; ++k)
    {
        // Computed from the pull index instead of summed up, so rounding errors do not build up
        // over a long run.
        const double now = (double) (k * settings.block) / settings.hostRate;
        sendUpTo (now);
        const auto nowMicros = (int64_t) std::llround (now * 1e6);
        while (! pending.empty() && pending.front().time <= nowMicros)
        {
            std::pop_heap (pending.begin(), pending.end(), laterArrival<Arrival, Arrival>);
            // The reference points into the queue, so the push has to come before pop_back.
            Arrival& a = pending.back();
            jitter->push (1, a.bytes.data(), (int) a.bytes.size(), (uint64_t) a.time);
            ++figures.pushes;
            pending.pop_back();
        }
        bool playing = false;
        const std::function<void()> pullOnce = [&]
        { playing = jitter->pull (out.data(), settings.block); };
        // The measuring function has to run the pull it is given, since the pull fills the output
        // and sets playing.
        if (settings.measurePull)
            figures.pullAllocations += settings.measurePull (pullOnce);
        else
            pullOnce();
        if (onPull)
            onPull (out.data(), settings.block);
        const bool settled = now >= settings.settleSeconds;
        if (settled && playedAtSettle == 0)
        {
            // Stored plus one, so that zero can mean "not taken yet" even if nothing has been
            // played. The one is taken off again after the loop.
            playedAtSettle = jitter->playedSamples.load() + 1;
            concealedAtSettle = jitter->concealedSamples.load();
        }
        if (! settled)
            continue;
        if (playing)
        {
            levelSum += jitter->publishedLevel.load();
            ++levelCount;
            for (int i = 0; i < settings.block; ++i)
            {
                // Measures the left sample alone, as both channels were fed the same sine.
                const float v = out[2 * (size_t) i];
                energy += (double) v * v;
                ++energyCount;
                if (havePrevious)
                    figures.largestStep = std::max (figures.largestStep, (double) std::abs (v - previous));
                previous = v;
                havePrevious = true;
            }
        }
        else
            havePrevious = false;
    }
    const ReceiverStats s = jitter->snapshot();
    figures.stats = s;
    // Playing and concealment are counted from the settling point on, whereas underruns cover the
    // whole run.
    const double played = (double) (s.playedSamples - (playedAtSettle > 0 ? playedAtSettle - 1 : 0));
    figures.concealedPct = played > 0 ? (double) (s.concealedSamples - concealedAtSettle) * 100.0 / played : 0.0;
    figures.underruns = s.underruns;
    figures.addedLatencyMs = levelCount > 0 ? levelSum / (double) levelCount : 0.0;
    figures.driftPpm = jitter->driftEstimateNow() * 1e6;
    figures.driftErrorPpm = figures.driftPpm - settings.ppm;
    // The floor of 1e-20 equals -200 dB, the same figure as for a run with nothing measured, and
    // keeps the logarithm finite.
    figures.outputRmsDb = energyCount > 0 ? 10.0 * std::log10 (std::max (energy / (double) energyCount, 1e-20)) : -200.0;
    // The RMS of a sine is its amplitude divided by the root of 2: an amplitude of 0.5 gives about
    // -9.03 dB.
    figures.sentRmsDb = 20.0 * std::log10 (settings.amplitude / std::sqrt (2.0));
    // The steepest change of a clean sine between two output samples. At 440 Hz, amplitude 0.5 and
    // 48000 Hz that is about 0.0288, so a much larger step points to a click.
    figures.allowedStep = 2.0 * M_PI * settings.sineHz * settings.amplitude / settings.hostRate;
    return figures;
}
} // namespace tamzo::orvixlink::sim
