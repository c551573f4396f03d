// Compander (type code 10): a downward expander on the key's peak and an RMS
// compressor on the key's mean square in one pass, applied to the audio
// through a look-ahead delay. The key is high-passed and low-passed; the
// look-ahead follows the "Live Mode" rule (see KeyedDynamics.h).

#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"

#include <algorithm>
#include <array>

namespace
{
using namespace dynamics;

// A filtered key drives two detectors, a decaying peak for the expander and a running mean square
// for the compressor, and each yields a target gain in dB. The targets are smoothed separately,
// then summed with the make-up into one gain for both channels. That gain is applied to audio
// delayed by the look-ahead, so it can begin to move before the sound that caused it arrives.
// prepare() must size the delay ring first, since processing and the latency report both depend on
// it. The enumerators index the parameter table in the same order.
enum Param
{
    pExpThreshold,
    pExpRatio,
    pRange,
    pCompThreshold,
    pCompRatio,
    pKnee,
    pAttack,
    pRelease,
    pExpRelease,
    pLookahead,
    pMakeup,
    pMix,
    pKeyHp,
    pKeyLp,
    pKeyListen,
    pKeySource,
    pLiveMode,
    numCompanderParams
};

// clang-format off
const std::array<ParamInfo, numCompanderParams> companderParams { {
    { "Exp Thr", -80.0f, -10.0f, -55.0f, "dB", -50.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Exp Ratio", 1.0f, 10.0f, 2.5f, ":1", 3.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Range", 0.0f, 60.0f, 24.0f, "dB", 24.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Comp Thr", -40.0f, 0.0f, -12.0f, "dB", -18.0f, 1, "COMPRESSOR", 0.0f, nullptr, -1, 0 },
    { "Comp Ratio", 1.0f, 10.0f, 1.0f, ":1", 3.0f, 1, "COMPRESSOR", 0.0f, nullptr, -1, 0 },
    { "Knee", 0.0f, 18.0f, 6.0f, "dB", 0.0f, 1, "COMPRESSOR", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 100.0f, 5.0f, "ms", 8.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 10.0f, 2000.0f, 150.0f, "ms", 200.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Exp Rel", 20.0f, 2000.0f, 300.0f, "ms", 300.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Lookahead", 0.0f, 10.0f, 1.0f, "ms", 0.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Makeup", -12.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Key HP", 20.0f, 2000.0f, 20.0f, "Hz", 200.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key LP", 1000.0f, 20000.0f, 20000.0f, "Hz", 8000.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Off|On", -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
    { "Live Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOOK-AHEAD", 1.0f, "Follow|Always on", -1, 0 },
} };
// clang-format on

class Compander final : public InsertEffect
{
public:
    int typeCode() const override { return 10; }
    juce::String name() const override { return "Compander"; }
    int numParams() const override { return numCompanderParams; }
    const ParamInfo* paramInfo (int index) const override { return &companderParams[(size_t) index]; }
    int keyParamIndex() const override { return pKeySource; }
    float reductionRange() const override { return 36.0f; }
    int visualMode() const override { return 2; }

    int latencySamples() const override
    {
        // Uses the same expression as the delay in processWithKey(), so the reported latency
        // matches the one applied. Change both together.
        return lookAheadSamples (readParam (*this, pLookahead), readParam (*this, pLiveMode), rate, ring.size());
    }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        // 10 ms is the top of the Lookahead range, so the ring must hold at least that much.
        ring.prepare (rate, 0.01);
        reset();
    }

    // Silences the delay line and returns both gains to 0 dB, so nothing from earlier audio leaks
    // into the next run.
    void reset() override
    {
        ring.clear();
        keyFilters.reset();
        peak = 0.0f;
        meanSquare = 0.0f;
        compGainDb = 0.0f;
        expGainDb = 0.0f;
    }

    void process (float* left, float* right, int numSamples) override
    {
        // Null pointers stand for no external key.
        processWithKey (left, right, nullptr, nullptr, numSamples);
    }

    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples) override
    {
        // Until prepare() has run there is no delay line, and the buffers are left as they came.
        if (! ring.isPrepared())
            return;

        const float expThreshold = readParam (*this, pExpThreshold);
        const float expRatio = readParam (*this, pExpRatio);
        const float range = readParam (*this, pRange);
        const float compThreshold = readParam (*this, pCompThreshold);
        const float compRatio = readParam (*this, pCompRatio);
        const float knee = readParam (*this, pKnee);
        const float attack = (float) coefficientForMs (readParam (*this, pAttack), rate);
        const float release = (float) coefficientForMs (readParam (*this, pRelease), rate);
        const float expRelease = (float) coefficientForMs (readParam (*this, pExpRelease), rate);
        // The detectors have fixed times, 3 ms decay for the peak and 10 ms for the mean square.
        // The user's times act on the gains instead.
        const float peakDecay = (float) coefficientForMs (3.0, rate);
        const float msCoeff = (float) coefficientForMs (10.0, rate);
        const float makeup = readParam (*this, pMakeup);
        const float mix = readParam (*this, pMix) / 100.0f;
        const bool listen = readParam (*this, pKeyListen) > 0.5f;
        const int delay = lookAheadSamples (readParam (*this, pLookahead), readParam (*this, pLiveMode), rate, ring.size());
        keyFilters.update (readParam (*this, pKeyHp), readParam (*this, pKeyLp), rate);

        const float halfKnee = knee * 0.5f;
        const KeyInput key (left, right, keyL, keyR);
        float lowestComp = 0.0f, lowestExp = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            // The key is filtered without delay while the audio goes through the ring; this
            // difference is the look-ahead. The key is also read before left[i] and right[i] are
            // overwritten, which matters if it shares their buffers.
            const float kL = keyFilters.left.process (key.left[i]);
            const float kR = keyFilters.right.process (key.right[i]);
            float dL = left[i], dR = right[i];
            ring.process (dL, dR, delay);

            // Rises at once and falls slowly, using the louder channel so that both get the same
            // expansion.
            peak = std::max (peak * peakDecay, std::max (std::abs (kL), std::abs (kR)));
            // The 0.5 averages the two channels' power, so equal channels measure the same as one
            // of them.
            meanSquare = meanSquare * msCoeff + (kL * kL + kR * kR) * (1.0f - msCoeff) * 0.5f;

            // Expander stage on the peak: positive `below` means under the threshold.
            const float below = expThreshold - 20.0f * std::log10 (peak + 1.0e-9f);
            float expTarget = 0.0f;
            // Inside the knee a parabola joins zero gain to the straight slope. With ratio 2.5 and
            // knee 6, a key at the threshold gives -1.5 * 9 / 12 = -1.125 dB, and 3 dB below it
            // gives -4.5 dB, the same as the straight line. Testing the knee first avoids dividing
            // by zero.
            if (knee > 0.0f && below > -halfKnee && below < halfKnee)
                expTarget = (1.0f - expRatio) * (below + halfKnee) * (below + halfKnee) / (2.0f * knee);
            else if (below >= halfKnee || (knee <= 0.0f && below > 0.0f))
                expTarget = (1.0f - expRatio) * below;
            // Range limits the depth: at ratio 2.5, 20 dB under the threshold asks for -30 dB, but
            // a Range of 24 holds it at -24.
            expTarget = std::max (expTarget, -range);

            // Compressor stage on the mean square.
            const float over = 10.0f * std::log10 (meanSquare + 1.0e-18f) - compThreshold;
            const float compTarget = compressorCurveDb (over, knee, compRatio);

            // A lower target means more compression, so it uses the attack; recovery uses the
            // release.
            const float cc = compTarget < compGainDb ? attack : release;
            compGainDb = compGainDb * cc + compTarget * (1.0f - cc);
            // The roles are reversed for the expander: opening up uses Attack, and closing down
            // uses Exp Rel, so that quiet tails fade instead of being cut.
            const float ce = expTarget < expGainDb ? expRelease : attack;
            expGainDb = expGainDb * ce + expTarget * (1.0f - ce);

            // Listening replaces the output with the filtered, undelayed key. The detectors and
            // gains have already advanced, so leaving it resumes without a restart.
            if (listen)
            {
                left[i] = kL;
                right[i] = kR;
            }
            else
            {
                // Adding in dB equals multiplying the separate gains.
                const float g = dbToGain (compGainDb + expGainDb + makeup);
                // The dry side of the mix is the delayed audio too; mixing with the undelayed
                // input would cause comb filtering.
                left[i] = dL + (dL * g - dL) * mix;
                right[i] = dR + (dR * g - dR) * mix;
            }
            lowestComp = std::min (lowestComp, compGainDb);
            lowestExp = std::min (lowestExp, expGainDb);
        }

        // A non-finite key (contained by the insert run) must not latch the gains.
        if (! std::isfinite (compGainDb) || ! std::isfinite (expGainDb) || ! std::isfinite (peak) || ! std::isfinite (meanSquare))
        {
            // These values feed their own next update, so one bad sample would otherwise stay for
            // good.
            compGainDb = expGainDb = peak = meanSquare = 0.0f;
            lowestComp = lowestExp = 0.0f;
        }
        // The deepest compression and expansion of the block are published separately; neither
        // includes the make-up.
        reductionDb().store (lowestComp, std::memory_order_relaxed);
        readouts[1].store (lowestExp, std::memory_order_relaxed);
    }

private:
    double rate = 48000.0;
    LookAheadRing ring;
    KeyFilterPair keyFilters;
    float peak = 0.0f, meanSquare = 0.0f;
    // Both are in dB and rest at 0; the make-up is added only when the gain is applied.
    float compGainDb = 0.0f, expGainDb = 0.0f;
};
} // namespace

int createCompander (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Compander> (out);
}
