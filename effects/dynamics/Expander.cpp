// Expander (type code 16): a per-channel downward expander with peak or RMS
// detection, stereo link, hold and a gain floor, over a look-ahead delay. Key
// filters, look-ahead and "Live Mode" as in KeyedDynamics.h.

#include "effects/core/VectorMath.h"
#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"

#include <algorithm>
#include <array>

namespace
{
using namespace dynamics;

enum Param
{
    pThreshold,
    pRatio,
    pRange,
    pKnee,
    pAttack,
    pHold,
    pRelease,
    pLookahead,
    pDetector,
    pLink,
    pMix,
    pKeyHp,
    pKeyLp,
    pKeyListen,
    pKeySource,
    pLiveMode,
    numExpanderParams
};

// clang-format off
const std::array<ParamInfo, numExpanderParams> expanderParams { {
    { "Threshold", -80.0f, 0.0f, -45.0f, "dB", -40.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Ratio", 1.0f, 20.0f, 3.0f, ":1", 4.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Range", 0.0f, 80.0f, 40.0f, "dB", 30.0f, 0, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Knee", 0.0f, 24.0f, 6.0f, "dB", 0.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Attack", 0.1f, 100.0f, 1.0f, "ms", 5.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Hold", 0.0f, 500.0f, 30.0f, "ms", 80.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Release", 5.0f, 2000.0f, 150.0f, "ms", 200.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Lookahead", 0.0f, 10.0f, 1.0f, "ms", 0.0f, 1, "TIMING", 0.1f, nullptr, -1, 0 },
    { "Detector", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "DETECT", 1.0f, "Peak|RMS", -1, 0 },
    { "Link", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "DETECT", 0.0f, nullptr, -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "DETECT", 0.0f, nullptr, -1, 0 },
    { "Key HP", 20.0f, 2000.0f, 20.0f, "Hz", 200.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key LP", 1000.0f, 20000.0f, 20000.0f, "Hz", 8000.0f, 0, "KEY", 0.0f, nullptr, -1, 0 },
    { "Key Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Off|On", -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
    { "Live Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LOOK-AHEAD", 1.0f, "Follow|Always on", -1, 0 },
} };
// clang-format on

class Expander final : public InsertEffect
{
public:
    int typeCode() const override { return 16; }
    juce::String name() const override { return "Expander"; }
    int numParams() const override { return numExpanderParams; }
    const ParamInfo* paramInfo (int index) const override { return &expanderParams[(size_t) index]; }
    int keyParamIndex() const override { return pKeySource; }
    float reductionRange() const override { return 60.0f; }

    int latencySamples() const override
    {
        // Must use the same arguments as the delay in processWithKey, so that the latency reported
        // is the delay actually applied.
        return lookAheadSamples (readParam (*this, pLookahead), readParam (*this, pLiveMode), rate, ring.size());
    }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        // 0.01 s matches the 10 ms maximum of Lookahead; raising that limit means raising this
        // value too.
        ring.prepare (rate, 0.01);
        reset();
    }

    void reset() override
    {
        ring.clear();
        keyFilters.reset();
        env = { 0.0f, 0.0f };
        // Starts open: after a reset a quiet signal is faded down with the release rather than
        // starting at the floor.
        gain = { 1.0f, 1.0f };
        hold = { 0, 0 };
    }

    void process (float* left, float* right, int numSamples) override
    {
        processWithKey (left, right, nullptr, nullptr, numSamples);
    }

    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples) override
    {
        // Until prepare() has sized the ring, audio passes through untouched and the reduction
        // readout keeps its old value.
        if (! ring.isPrepared())
            return;

        const float threshold = readParam (*this, pThreshold);
        // The extra dB taken off for each dB below the threshold. At 3:1 this is 2, so a level 10
        // dB under is lowered by another 20 and ends 30 dB under.
        const float r = std::max (readParam (*this, pRatio), 1.0f) - 1.0f;
        // Range caps the reduction: 40 dB gives a floor of 0.01, and 0 dB gives a floor of 1,
        // which disables the expansion.
        const float floorGain = std::pow (10.0f, -readParam (*this, pRange) / 20.0f);
        const float knee = readParam (*this, pKnee);
        const float attack = (float) coefficientForMs (readParam (*this, pAttack), rate);
        const float release = (float) coefficientForMs (readParam (*this, pRelease), rate);
        // Hold in samples: 30 ms at 48 kHz is 1440.
        const int holdLength = (int) (readParam (*this, pHold) * rate / 1000.0);
        const bool rms = readParam (*this, pDetector) >= 0.5f;
        const float link = readParam (*this, pLink) / 100.0f;
        const float mix = readParam (*this, pMix) / 100.0f;
        const bool listen = readParam (*this, pKeyListen) > 0.5f;
        const float peakDecay = (float) coefficientForMs (5.0, rate);
        const float rmsCoeff = (float) coefficientForMs (10.0, rate);
        const int delay = lookAheadSamples (readParam (*this, pLookahead), readParam (*this, pLiveMode), rate, ring.size());
        keyFilters.update (readParam (*this, pKeyHp), readParam (*this, pKeyLp), rate);

        const float halfKnee = knee * 0.5f;
        const KeyInput key (left, right, keyL, keyR);
        float lowest = 1.0f;

        // A chunk at a time: the detector runs first (its envelopes depend only on the
        // key), then every sample's gain target is worked out four samples at a time,
        // then the hold and the gain smoothing run sample by sample.
        const dsp::Float4 levelScale = dsp::splat4 (rms ? 10.0f : 20.0f);
        // The RMS envelope holds a mean square and so takes 10 log10, the peak envelope takes 20
        // log10. The two floors differ to match, and silence reads as -120 dB in both cases.
        const float levelFloor = rms ? 1.0e-12f : 1.0e-6f;
        constexpr float ln10Over20 = 0.115129255f;
        for (int c0 = 0; c0 < numSamples; c0 += chunkLength)
        {
            const int m = std::min (chunkLength, numSamples - c0);
            alignas (16) float kL[chunkLength], kR[chunkLength], dryL[chunkLength], dryR[chunkLength];
            alignas (16) float envL[chunkLength], envR[chunkLength];
            for (int i = 0; i < m; ++i)
            {
                // The key is read here and the outputs are written only in the last loop of the
                // chunk, so the key may share its buffer with the channel.
                const float k0 = keyFilters.left.process (key.left[c0 + i]), k1 = keyFilters.right.process (key.right[c0 + i]);
                float dL = left[c0 + i], dR = right[c0 + i];
                // Only the audio is delayed, not the key, so the gain begins to move before the
                // sound that caused it comes out.
                ring.process (dL, dR, delay);
                kL[i] = k0;
                kR[i] = k1;
                dryL[i] = dL;
                dryR[i] = dR;
                if (rms)
                {
                    // A one-pole average of the squared key over 10 ms; the square root is never
                    // taken, because the dB scale above accounts for it.
                    env[0] = env[0] * rmsCoeff + (1.0f - rmsCoeff) * k0 * k0;
                    env[1] = env[1] * rmsCoeff + (1.0f - rmsCoeff) * k1 * k1;
                }
                else
                {
                    env[0] = std::max (env[0] * peakDecay, std::abs (k0));
                    env[1] = std::max (env[1] * peakDecay, std::abs (k1));
                }
                envL[i] = env[0];
                envR[i] = env[1];
            }
            // Fills the last group of four so that the vector loads below read defined values.
            // With m = 50 it writes entries 50 and 51; the targets worked out from them are never
            // used.
            for (int i = m; i < ((m + 3) & ~3); ++i)
                envL[i] = envR[i] = 1.0f;

            alignas (16) float targetL[chunkLength], targetR[chunkLength];
            for (int i = 0; i < m; i += 4)
            {
                const dsp::Float4 levelL = levelScale * dsp::fastLog10 (dsp::load4 (envL + i) + levelFloor);
                const dsp::Float4 levelR = levelScale * dsp::fastLog10 (dsp::load4 (envR + i) + levelFloor);
                const dsp::Float4 loudest = levelL > levelR ? levelL : levelR;
                const auto target = [&] (dsp::Float4 level)
                {
                    // Link pulls the quieter channel's level towards the louder one. With -20 and
                    // -40 dB, 50 % makes the quieter one count as -30 and 100 % as -20, where both
                    // channels get the same target.
                    const dsp::Float4 lv = level + (loudest - level) * link;
                    const dsp::Float4 x = lv - threshold;
                    dsp::Float4 g;
                    // The hard-knee branch also keeps a knee of 0 away from the division below.
                    if (knee <= 0.01f)
                        g = x < 0.0f ? r * x : dsp::Float4 {};
                    else
                    {
                        // Measured down from the upper knee edge, so the curve starts at 0 there
                        // and meets the straight line at the lower edge. With r = 2, a 6 dB knee
                        // and a threshold of -45, a level of -45 gives -1.5 dB and -48 gives -6,
                        // which equals r * x.
                        const dsp::Float4 d = threshold + halfKnee - lv;
                        const dsp::Float4 inKnee = -r * d * d / (2.0f * knee);
                        g = dsp::abs4 (x) <= halfKnee ? inKnee : (x < -halfKnee ? r * x : dsp::Float4 {});
                    }
                    const dsp::Float4 t = dsp::fastExp (g * ln10Over20);
                    return t > floorGain ? t : dsp::splat4 (floorGain);
                };
                dsp::store4 (targetL + i, target (levelL));
                dsp::store4 (targetR + i, target (levelR));
            }

            for (int i = 0; i < m; ++i)
            {
                const float targets[2] { targetL[i], targetR[i] };
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    const float t = targets[ch];
                    // A target within about 0.26 dB of unity counts as open and reloads the hold,
                    // so the top of the knee still does so.
                    if (t > 0.97f)
                        hold[ch] = holdLength;

                    // A rising gain ignores the hold. Otherwise the gain stays frozen while the
                    // hold counts down one per sample, and only then does the release begin. Each
                    // step needs the previous gain, so this part cannot run four samples at a
                    // time.
                    if (gain[ch] < t)
                        gain[ch] = gain[ch] * attack + t * (1.0f - attack);
                    else if (hold[ch] >= 1)
                        --hold[ch];
                    else
                        gain[ch] = gain[ch] * release + t * (1.0f - release);
                }

                if (listen)
                {
                    left[c0 + i] = kL[i];
                    right[c0 + i] = kR[i];
                }
                else
                {
                    // Both shares come from the delayed signal, so blending them causes no comb
                    // filtering. A gain of 0.01 at 50 % mix leaves a factor of 0.505.
                    left[c0 + i] = dryL[i] * (1.0f - mix) + dryL[i] * gain[0] * mix;
                    right[c0 + i] = dryR[i] * (1.0f - mix) + dryR[i] * gain[1] * mix;
                }
                // Taken before the mix: the readout shows the expander's own gain, even at a Mix
                // of 0.
                lowest = std::min (lowest, std::min (gain[0], gain[1]));
            }
        }

        reductionDb().store (gainToDb (lowest), std::memory_order_relaxed);
    }

private:
    // Also bounds the padding above: rounding m up to four can never pass the end of the buffers.
    static constexpr int chunkLength = 64; // a multiple of four

    double rate = 48000.0;
    LookAheadRing ring;
    KeyFilterPair keyFilters;
    // Holds mean squares in RMS mode and peak amplitudes in Peak mode.
    std::array<float, 2> env { 0.0f, 0.0f };
    std::array<float, 2> gain { 1.0f, 1.0f };
    std::array<int, 2> hold { 0, 0 };
};
} // namespace

int createExpander (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Expander> (out);
}
