// "Chorus" (type 7): one to four voices on short modulated delay lines, a sine
// LFO per voice spread across the cycle, optional tempo sync, feedback, a
// high-cut one-pole on the wet signal, stereo spread and an equal-power mix.
// Voice count, depth and delay changes glide with a factor of 0.002 per sample.

#include "effects/core/InsertEffect.h"
#include "effects/core/VectorMath.h"
#include "effects/time/NoteDivisions.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"
#include "engine/core/ProgramFlags.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
using dsp::any4;
using dsp::Float4;
using dsp::Int4;
using dsp::load4;
using dsp::store4;

const std::array<ParamInfo, 10> chorusParams { {
    { "Rate", 0.05f, 10, 0.6f, "Hz", 1, 2, "MODULATION", 0 },
    { "Depth", 0, 100, 50, "%", 0, 0, "MODULATION", 0 },
    { "Voices", 1, 4, 3, "", 0, 0, "MODULATION", 1 },
    { "Delay", 3, 40, 14, "ms", 14, 1, "DELAY", 0.1f },
    { "Feedback", 0, 60, 0, "%", 0, 0, "DELAY", 0 },
    { "Spread", 0, 100, 100, "%", 0, 0, "STEREO", 0 },
    { "Hi Cut", 1000, 20000, 14000, "Hz", 8000, 0, "TONE", 0 },
    { "Mix", 0, 100, 50, "%", 0, 0, "OUTPUT", 0 },
    { "Sync", 0, 1, 0, "", 0, 0, "MODULATION", 1, "Free|Tempo" },
    { "Note", 0, 21, 15, "", 0, 0, "MODULATION", 1, noteDivisions::choices, 8, 1 },
} };

class Chorus final : public InsertEffect
{
public:
    ~Chorus() override = default;

    int typeCode() const override { return 7; }
    juce::String name() const override { return "Chorus"; }
    int numParams() const override { return (int) chorusParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &chorusParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        uint32_t length = 256;
        while ((double) length < std::ceil (rate * 0.052) + 16.0)
            length <<= 1;
        mask = length - 1;
        lines[0].assign (length, 0.0f);
        lines[1].assign (length, 0.0f);
        reset();
        smoothedDelay = std::clamp (timefx::finiteOr (getParam (3), 14.0f), 3.0f, 40.0f);
        smoothedDepth = std::clamp (timefx::finiteOr (getParam (1), 50.0f), 0.0f, 100.0f);
    }

    void reset() override
    {
        for (auto& l : lines)
            std::fill (l.begin(), l.end(), 0.0f);
        writeIndex = 0;
        lfoPhase = 0.0f;
        feedback.fill (0.0f);
        lowPass.fill (0.0f);
        voiceGain.fill (0.0f);
        normGain = 1.0f;
    }

    void process (float* left, float* right, int n) override
    {
        if (lines[0].empty())
            return;

        const float depthTarget = std::clamp (timefx::finiteOr (getParam (1), 50.0f), 0.0f, 100.0f);
        const int voices = timefx::choiceIndex (getParam (2), 1, 4);
        const float delayTarget = std::clamp (timefx::finiteOr (getParam (3), 14.0f), 3.0f, 40.0f);
        const float g = std::clamp (timefx::finiteOr (getParam (4), 0.0f), 0.0f, 60.0f) * 0.01f;
        const float spread = timefx::finiteOr (getParam (5), 100.0f) * 0.01f;
        const auto mix = timefx::EqualPowerMix::fromPercent (getParam (7));
        const float hiCutHz = std::min (timefx::finiteOr (getParam (6), 14000.0f), 0.45f * (float) rate);
        const float h = std::exp (-2.0f * std::numbers::pi_v<float> * hiCutHz / (float) rate);

        double increment;
        if (getParam (8) > 0.5f)
        {
            const auto synced = noteDivisions::syncedBlockPhase (getParam (9), ProgramFlags::programTempo.load (std::memory_order_relaxed),
                                                                 ProgramFlags::beatPosition.load (std::memory_order_relaxed), rate);
            increment = synced.increment;
            lfoPhase = (float) (synced.start - std::floor (synced.start));
            if (lfoPhase >= 1.0f)
                lfoPhase = 0.0f;
        }
        else
        {
            increment = (double) std::clamp (timefx::finiteOr (getParam (0), 0.6f), 0.05f, 10.0f) / rate;
        }
        const auto incrementF = (float) increment;

        if (n <= 0)
            return;

        std::array<float, 4> gainTarget {};
        for (int k = 0; k < 4; ++k)
            gainTarget[(size_t) k] = voices >= k + 1 ? 1.0f : 0.0f;

        const auto samplesPerMs = (float) (0.001 * rate);
        // Samples go in chunks. Every voice reads at least 1 ms back (the modulation
        // depth stays 1 ms below the delay), and its cubic read reaches two samples
        // past its position, so over a chunk shorter than 1 ms less three samples no
        // read touches a sample written in the chunk: the smoothed values and the
        // voices' reads of the whole chunk are computed first (loop by loop, in the
        // one-sample form's arithmetic), then the filters, feedback and line writes
        // run sample by sample.
        const int chunk = std::clamp ((int) std::floor (samplesPerMs) - 3, 1, chunkLength);
        float* channels[2] = { left, right };
        for (int offset = 0; offset < n;)
        {
            const int m = std::min (chunk, n - offset);
            alignas (16) float depthMs[chunkLength], delayMsAt[chunkLength], sPrimeAt[chunkLength], normAt[chunkLength], phaseAt[chunkLength];
            alignas (16) float gainAt[4][chunkLength];
            std::array<bool, 4> sounding {}; // a voice sounds in the chunk while its gain is not below 0.0005

            // Once every smoothed value has reached the point where its step rounds to
            // nothing, it stays there: the chunk's values are those, and only the LFO moves.
            bool frozen = smoothedDepth + (depthTarget - smoothedDepth) * 0.002f == smoothedDepth
                          && smoothedDelay + (delayTarget - smoothedDelay) * 0.002f == smoothedDelay;
            float frozenSum = 0.0f;
            for (size_t k = 0; k < 4; ++k)
            {
                frozen = frozen && voiceGain[k] + (gainTarget[k] - voiceGain[k]) * 0.002f == voiceGain[k];
                frozenSum += voiceGain[k];
            }
            const float frozenSPrime = std::max (frozenSum, 1.0f);
            frozen = frozen && normGain + (1.0f / std::sqrt (frozenSPrime) - normGain) * 0.002f == normGain;
            if (frozen)
            {
                std::fill_n (depthMs, chunkLength, std::min (smoothedDelay - 1.0f, smoothedDepth * 0.06f));
                std::fill_n (delayMsAt, chunkLength, smoothedDelay);
                std::fill_n (sPrimeAt, chunkLength, frozenSPrime);
                std::fill_n (normAt, chunkLength, normGain);
                for (size_t k = 0; k < 4; ++k)
                {
                    std::fill_n (gainAt[k], chunkLength, voiceGain[k]);
                    sounding[k] = ! (voiceGain[k] < 0.0005f);
                }
                for (int i = 0; i < m; ++i)
                {
                    phaseAt[i] = lfoPhase;
                    lfoPhase += incrementF;
                    lfoPhase -= (float) timefx::floorToInt (lfoPhase);
                }
            }
            for (int i = 0; i < (frozen ? 0 : m); ++i)
            {
                smoothedDepth += (depthTarget - smoothedDepth) * 0.002f;
                float sum = 0.0f;
                for (size_t k = 0; k < 4; ++k)
                {
                    voiceGain[k] += (gainTarget[k] - voiceGain[k]) * 0.002f;
                    sum += voiceGain[k];
                    gainAt[k][i] = voiceGain[k];
                    sounding[k] = sounding[k] || ! (voiceGain[k] < 0.0005f);
                }
                const float sPrime = std::max (sum, 1.0f);
                normGain += (1.0f / std::sqrt (sPrime) - normGain) * 0.002f;
                smoothedDelay += (delayTarget - smoothedDelay) * 0.002f;
                depthMs[i] = std::min (smoothedDelay - 1.0f, smoothedDepth * 0.06f);
                delayMsAt[i] = smoothedDelay;
                sPrimeAt[i] = sPrime;
                normAt[i] = normGain;
                phaseAt[i] = lfoPhase;
                lfoPhase += incrementF;
                lfoPhase -= (float) timefx::floorToInt (lfoPhase);
            }

            // The voices' reads run four samples at a time, the chunk padded to a
            // whole number of vectors with copies of its last sample (whose results
            // are dropped), so every lane works on real values.
            const int padded = (m + 3) & ~3;
            for (int i = m; i < padded && ! frozen; ++i)
            {
                depthMs[i] = depthMs[m - 1];
                delayMsAt[i] = delayMsAt[m - 1];
                sPrimeAt[i] = sPrimeAt[m - 1];
                phaseAt[i] = phaseAt[m - 1];
                for (auto& row : gainAt)
                    row[i] = row[m - 1];
            }
            alignas (16) float rightOffset[chunkLength], voiceOffset[4][chunkLength];
            for (int i = m; i < padded && frozen; ++i)
                phaseAt[i] = phaseAt[m - 1];
            if (frozen)
            {
                std::fill_n (rightOffset, padded, spread * 0.5f / frozenSPrime);
                for (size_t k = 0; k < 4; ++k)
                    std::fill_n (voiceOffset[k], padded, (float) k / frozenSPrime);
            }
            else
            {
                for (int i = 0; i < padded; ++i)
                    rightOffset[i] = spread * 0.5f / sPrimeAt[i];
                for (size_t k = 0; k < 4; ++k)
                    for (int i = 0; i < padded; ++i)
                        voiceOffset[k][i] = (float) k / sPrimeAt[i];
            }

            alignas (16) float wet[2][chunkLength];
            for (size_t c = 0; c < 2; ++c)
            {
                std::fill (wet[c], wet[c] + padded, 0.0f);
                const float* line = lines[c].data();
                for (size_t k = 0; k < 4; ++k)
                {
                    if (! sounding[k])
                        continue;
                    alignas (16) float sine[chunkLength];
                    for (int q = 0; q < padded; q += 4)
                    {
                        const Float4 offsetQ = c == 0 ? Float4 {} : load4 (rightOffset + q);
                        Float4 phase = load4 (phaseAt + q) + offsetQ + load4 (voiceOffset[k] + q);
                        const Int4 truncated = __builtin_convertvector(phase, Int4);
                        const Int4 floorQ = truncated + (Int4) (__builtin_convertvector(truncated, Float4) > phase); // true is -1
                        phase -= __builtin_convertvector(floorQ, Float4);
                        store4 (sine + q, dsp::sin4 (2.0f * std::numbers::pi_v<float> * phase));
                    }

                    // readCubicMasked at (write index - d), d the delay in samples (at
                    // least one): its floor is the write index - ceil (d) and its fraction
                    // ceil (d) - d, which float subtraction gives as exactly as the
                    // double difference rounded to float.
                    for (int q = 0; q < padded; q += 4)
                    {
                        const Float4 d = (load4 (sine + q) * load4 (depthMs + q) + load4 (delayMsAt + q)) * samplesPerMs;
                        const Int4 truncated = __builtin_convertvector(d, Int4);
                        const Int4 ceilD = truncated - (Int4) (__builtin_convertvector(truncated, Float4) < d); // true is -1
                        const Float4 fraction = __builtin_convertvector(ceilD, Float4) - d;
                        const Int4 writeAt = ((Int4) { 0, 1, 2, 3 } + (int32_t) (writeIndex + (uint32_t) q)) & (int32_t) mask;
                        const Int4 base = writeAt - ceilD;
                        Float4 ym1, y0, y1, y2;
                        const auto first = (uint32_t) base[0] & mask;
                        if (! any4 (base != base[0] + (Int4) { 0, 1, 2, 3 }) && first >= 1 && first + 5 <= mask)
                        {
                            // Four consecutive positions away from the line's ends (the delay
                            // rarely crosses a whole sample inside four): four vector loads.
                            ym1 = load4 (line + first - 1);
                            y0 = load4 (line + first);
                            y1 = load4 (line + first + 1);
                            y2 = load4 (line + first + 2);
                        }
                        else
                            for (int l = 0; l < 4; ++l)
                            {
                                const auto i0 = (uint32_t) base[l] & mask;
                                ym1[l] = line[(i0 - 1) & mask];
                                y0[l] = line[i0];
                                y1[l] = line[(i0 + 1) & mask];
                                y2[l] = line[(i0 + 2) & mask];
                            }
                        const Float4 c1 = 0.5f * (y1 - ym1);
                        const Float4 c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
                        const Float4 c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
                        const Float4 gainQ = load4 (gainAt[k] + q);
                        const Float4 read = (((c3 * fraction + c2) * fraction + c1) * fraction + y0) * gainQ;
                        // A silent voice's sample adds zero (the sum starts at +0, so never becomes -0).
                        store4 (wet[c] + q, load4 (wet[c] + q) + (gainQ < 0.0005f ? Float4 {} : read));
                    }
                }
            }

            // The filter and feedback states in locals (the output writes could otherwise alias them).
            for (size_t c = 0; c < 2; ++c)
            {
                float* const io = channels[c] + offset;
                float* const line = lines[c].data();
                float state = lowPass[c], fed = feedback[c];
                for (int i = 0; i < m; ++i)
                {
                    const float input = io[i];
                    line[(writeIndex + (uint32_t) i) & mask] = input + fed * g;
                    state += (wet[c][i] * normAt[i] - state) * (1.0f - h);
                    fed = std::clamp (state, -2.0f, 2.0f);
                    io[i] = input * mix.dry + state * mix.wet;
                }
                lowPass[c] = state;
                feedback[c] = fed;
            }
            writeIndex = (writeIndex + (uint32_t) m) & mask;
            offset += m;
        }
    }

private:
    static constexpr int chunkLength = 32; // samples per chunk, on the stack
    double rate = 48000.0;
    uint32_t mask = 0;
    std::array<std::vector<float>, 2> lines;
    uint32_t writeIndex = 0;
    float lfoPhase = 0.0f;
    std::array<float, 2> feedback {}, lowPass {};
    std::array<float, 4> voiceGain {};
    float normGain = 1.0f;
    float smoothedDelay = 14.0f, smoothedDepth = 50.0f;
};
} // namespace

int createChorus (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Chorus> (out);
}
