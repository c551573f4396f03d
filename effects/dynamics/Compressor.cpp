// Compressor (type code 4): a feed-forward peak compressor with soft knee,
// parallel mix and a high-passed key. The detector is the instantaneous key
// peak; the gain change is smoothed in dB with attack and release.

#include "effects/core/VectorMath.h"
#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"

#include <algorithm>
#include <array>

namespace
{
using namespace dynamics;

// The filtered key's louder channel sets a peak level, a knee curve turns it into a target gain in
// dB, and a one-pole smoother moves gainDb towards that target. The result plus make-up is applied
// equally to both channels and blended with the input. Work is done in short chunks in which one
// scratch array holds in turn the peaks, targets, smoothed gains and linear gains, so the passes
// must keep their order. Only the key filters and gainDb carry over between chunks and blocks. The
// enumerators index the parameter table in the same order.
enum Param
{
    pThreshold,
    pRatio,
    pKnee,
    pAttack,
    pRelease,
    pMakeup,
    pMix,
    pKeyHp,
    pKeyListen,
    pKeySource,
    numCompressorParams
};

// clang-format off
const std::array<ParamInfo, numCompressorParams> compressorParams { {
    { "Threshold", -60.0f, 0.0f, -18.0f, "dB", -24.0f, 1, "DYNAMICS", 0.0f, nullptr, -1, 0 },
    { "Ratio", 1.0f, 20.0f, 4.0f, ":1", 4.0f, 1, "DYNAMICS", 0.0f, nullptr, -1, 0 },
    { "Knee", 0.0f, 24.0f, 6.0f, "dB", 0.0f, 1, "DYNAMICS", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 200.0f, 10.0f, "ms", 10.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 5.0f, 2000.0f, 120.0f, "ms", 150.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Makeup", 0.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Key HP", 20.0f, 2000.0f, 20.0f, "Hz", 200.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Off|On", -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
} };
// clang-format on

class Compressor final : public InsertEffect
{
public:
    int typeCode() const override { return 4; }
    juce::String name() const override { return "Compressor"; }
    int numParams() const override { return numCompressorParams; }
    const ParamInfo* paramInfo (int index) const override { return &compressorParams[(size_t) index]; }
    int keyParamIndex() const override { return pKeySource; }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        reset();
    }

    void reset() override
    {
        keyFilters.reset();
        gainDb = 0.0f;
    }

    void process (float* left, float* right, int numSamples) override
    {
        // Null pointers stand for no external key.
        processWithKey (left, right, nullptr, nullptr, numSamples);
    }

    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples) override
    {
        const float threshold = readParam (*this, pThreshold);
        const float ratio = readParam (*this, pRatio);
        const float knee = readParam (*this, pKnee);
        const float attack = (float) coefficientForMs (readParam (*this, pAttack), rate);
        const float release = (float) coefficientForMs (readParam (*this, pRelease), rate);
        const float makeup = readParam (*this, pMakeup);
        const float mix = readParam (*this, pMix) / 100.0f;
        const bool listen = readParam (*this, pKeyListen) > 0.5f;
        // There is no low-pass parameter here, so the shared filter pair is given its constant for
        // a disabled low-pass.
        keyFilters.update (readParam (*this, pKeyHp), KeyFilter::lowPassOffHz, rate);

        const KeyInput key (left, right, keyL, keyR);
        float lowest = 0.0f;

        // A chunk at a time: the key filters and the detector peaks first, then the
        // curve's targets four samples at a time, the smoothing sample by sample, the
        // gains four at a time, and last the mix.
        const float slope = 1.0f / ratio - 1.0f;
        // With a knee of 0 this is 0 as well, and the curve becomes a plain corner at the
        // threshold.
        const float halfKnee = knee * 0.5f;
        const bool softKnee = knee > 0.0f;
        constexpr float ln10Over20 = 0.11512925f;
        for (int c0 = 0; c0 < numSamples; c0 += chunkLength)
        {
            const int m = std::min (chunkLength, numSamples - c0);
            // Rounds up to whole groups of four: 61 becomes 64. As chunkLength is itself a
            // multiple of four, this can't run past the arrays.
            const int padded = (m + 3) & ~3;
            alignas (16) float kL[chunkLength], kR[chunkLength], work[chunkLength];
            for (int i = 0; i < m; ++i)
            {
                // The whole chunk's key is read before any output of that chunk is written, which
                // matters if the key shares the audio buffers. The filtered key is kept for Key
                // Listen.
                kL[i] = keyFilters.left.process (key.left[c0 + i]);
                kR[i] = keyFilters.right.process (key.right[c0 + i]);
                work[i] = std::max (std::abs (kL[i]), std::abs (kR[i]));
            }
            // Gives the unused lanes of the last group a defined, harmless level. Their results
            // are dropped, since the smoothing and the mix stop at m.
            for (int i = m; i < padded; ++i)
                work[i] = 1.0f;

            for (int i = 0; i < padded; i += 4)
            {
                // The offset keeps the logarithm finite in silence. A peak of 0.5 is about -6 dB,
                // so with a threshold of -18 it lies 12 dB over; at ratio 4 the slope is -0.75 and
                // the target -9 dB.
                const dsp::Float4 over = 20.0f * dsp::fastLog10 (dsp::load4 (work + i) + 1.0e-9f) - threshold;
                const dsp::Float4 x = over + halfKnee;
                // This divides by zero when the knee is 0, but the value is then not selected.
                const dsp::Float4 inKnee = slope * x * x / (2.0f * knee);
                const auto above = softKnee ? over >= halfKnee : (over >= halfKnee) | (over > 0.0f);
                dsp::Float4 target = above ? slope * over : dsp::Float4 {};
                // The parabola replaces the target only inside the knee. At the threshold with
                // ratio 4 and knee 6 it gives -0.75 * 9 / 12, about -0.56 dB.
                if (softKnee)
                    target = over > -halfKnee && over < halfKnee ? inKnee : target;
                dsp::store4 (work + i, target);
            }

            // Each smoothed value depends on the one before it, so this pass can't run four
            // samples at a time.
            for (int i = 0; i < m; ++i)
            {
                const float target = work[i];
                // A target below the current gain means more reduction and takes the attack;
                // otherwise the release applies.
                const float c = target < gainDb ? attack : release;
                gainDb = gainDb * c + target * (1.0f - c);
                work[i] = gainDb;
                // Measured before make-up is added, so the readout shows the reduction alone.
                lowest = std::min (lowest, gainDb);
            }

            // Multiplying dB by ln(10) / 20 gives the exponent for a linear gain: -6 dB becomes
            // about -0.69, and its exponential is about 0.5.
            for (int i = 0; i < padded; i += 4)
                dsp::store4 (work + i, dsp::fastExp ((dsp::load4 (work + i) + makeup) * ln10Over20));

            for (int i = 0; i < m; ++i)
            {
                if (listen)
                {
                    left[c0 + i] = kL[i];
                    right[c0 + i] = kR[i];
                }
                else
                {
                    const float g = work[i];
                    const float xL = left[c0 + i], xR = right[c0 + i];
                    // A mix of 0 returns the input unchanged and 1 the fully compressed signal;
                    // make-up affects only the compressed share.
                    left[c0 + i] = xL + (xL * g - xL) * mix;
                    right[c0 + i] = xR + (xR * g - xR) * mix;
                }
            }
        }

        // The smoother feeds on its own last value, so a non-finite gain would persist into all
        // later blocks.
        if (! std::isfinite (gainDb))
            gainDb = 0.0f;
        // The minimum is checked on its own because it may have caught an infinite value even if
        // gainDb has not kept one.
        reductionDb().store (std::isfinite (lowest) ? lowest : 0.0f, std::memory_order_relaxed);
    }

private:
    // Also sets the size of the stack arrays; the padding relies on the multiple of four.
    static constexpr int chunkLength = 64; // a multiple of four

    double rate = 48000.0;
    KeyFilterPair keyFilters;
    // Smoothed gain in dB without make-up, at or below 0 for ratios of 1 and more.
    float gainDb = 0.0f;
};
} // namespace

int createCompressor (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Compressor> (out);
}
