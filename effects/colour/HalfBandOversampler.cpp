#include "effects/colour/HalfBandOversampler.h"

#include <cstring>

namespace colour
{
namespace
{
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = int32_t __attribute__ ((vector_size (16)));

/** The first allpass coefficient of every section of a designed path, in order
    (the delayed path's first section is the pure delay and is skipped, as the
    framework skips it). */
std::vector<float> sectionCoefficients (const juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>& path, int first)
{
    std::vector<float> out;
    for (int i = first; i < path.size(); ++i)
        out.push_back (path.getObjectPointer (i)->coefficients[0]);
    return out;
}
/** Per lane: output = alpha x + s; s = x - alpha output; x = output, step after step,
    exactly the framework's scalar recurrence; with an uneven count the last step runs
    only in the active lanes (the direct paths). Steps is fixed at compile time, so the
    coefficients and states of a run stay in registers. */
template <int Steps, bool Uneven, typename Load, typename Store>
void runChains (const Float4* alphaIn, Float4* stateIn, Int4 active, int n, Load load, Store store) noexcept
{
    Float4 alpha[Steps], state[Steps];
    for (int k = 0; k < Steps; ++k)
    {
        alpha[k] = alphaIn[k];
        state[k] = stateIn[k];
    }
    constexpr int common = Uneven ? Steps - 1 : Steps;
    for (int i = 0; i < n; ++i)
    {
        Float4 x = load (i);
        for (int k = 0; k < common; ++k)
        {
            const Float4 y = alpha[k] * x + state[k];
            state[k] = x - alpha[k] * y;
            x = y;
        }
        if constexpr (Uneven)
        {
            const Float4 y = alpha[Steps - 1] * x + state[Steps - 1];
            const Float4 newState = x - alpha[Steps - 1] * y;
            state[Steps - 1] = active ? newState : state[Steps - 1];
            x = active ? y : x;
        }
        store (i, x);
    }
    for (int k = 0; k < Steps; ++k)
        stateIn[k] = state[k];
}

/** runChains for any step count, with the states in memory. */
template <typename Load, typename Store>
void runChainsAnySteps (int steps, bool uneven, const Float4* alpha, Float4* state, Int4 active, int n, Load load, Store store) noexcept
{
    const int common = uneven ? steps - 1 : steps;
    for (int i = 0; i < n; ++i)
    {
        Float4 x = load (i);
        for (int k = 0; k < common; ++k)
        {
            const Float4 y = alpha[k] * x + state[k];
            state[k] = x - alpha[k] * y;
            x = y;
        }
        if (uneven)
        {
            const Float4 y = alpha[steps - 1] * x + state[steps - 1];
            const Float4 newState = x - alpha[steps - 1] * y;
            state[steps - 1] = active ? newState : state[steps - 1];
            x = active ? y : x;
        }
        store (i, x);
    }
}

/** One group of a stage's chains over a run: the designs' step counts (four uneven
    and three uneven up, three and two even down) in registers, any other in memory. */
template <typename Load, typename Store>
void runGroup (int steps, bool uneven, const Float4* alpha, Float4* state, Int4 active, int n, Load load, Store store) noexcept
{
    if (uneven && steps == 4)
        runChains<4, true> (alpha, state, active, n, load, store);
    else if (uneven && steps == 3)
        runChains<3, true> (alpha, state, active, n, load, store);
    else if (! uneven && steps == 3)
        runChains<3, false> (alpha, state, active, n, load, store);
    else if (! uneven && steps == 2)
        runChains<2, false> (alpha, state, active, n, load, store);
    else
        runChainsAnySteps (steps, uneven, alpha, state, active, n, load, store);
}
} // namespace

void HalfBandOversampler::Chains::build (int numChannels, const std::vector<float>& direct, const std::vector<float>& delayed)
{
    directSteps = (int) direct.size();
    delayedSteps = (int) delayed.size();
    jassert (directSteps == delayedSteps || directSteps == delayedSteps + 1);
    const int lanes = 2 * numChannels;
    groups = (lanes + 3) / 4;
    alpha.assign ((size_t) (groups * directSteps), Float4 {});
    state.assign ((size_t) (groups * directSteps), Float4 {});
    lastStepActive.assign ((size_t) groups, Int4 {});
    for (int lane = 0; lane < 4 * groups; ++lane)
    {
        const int g = lane / 4, l = lane % 4;
        const bool isDirect = lane % 2 == 0; // lane 2c: channel c's direct path, 2c + 1: its delayed path
        const auto& coefficients = isDirect ? direct : delayed;
        for (int step = 0; step < (int) coefficients.size(); ++step)
            alpha[(size_t) (g * directSteps + step)][l] = lane < lanes ? coefficients[(size_t) step] : 0.0f;
        lastStepActive[(size_t) g][l] = isDirect || directSteps == delayedSteps ? -1 : 0;
    }
}

void HalfBandOversampler::Chains::snapToZero() noexcept
{
    for (auto& v : state)
        for (int l = 0; l < 4; ++l)
        {
            float x = v[l];
            juce::dsp::util::snapToZero (x);
            v[l] = x;
        }
}

void HalfBandOversampler::prepare (int numChannels, int numStages, bool maximumQuality, bool integerLatency, int maxBlock)
{
    channels = std::max (1, numChannels);
    useIntegerLatency = integerLatency;
    stages.assign ((size_t) std::max (1, numStages), Stage {});
    upInputs.assign ((size_t) channels, nullptr);
    downOutputs.assign ((size_t) channels, nullptr);

    // The framework's design for stage n.
    using Design = juce::dsp::FilterDesign<float>;
    int length = std::max (1, maxBlock);
    for (size_t n = 0; n < stages.size(); ++n)
    {
        const float twUp = (maximumQuality ? 0.10f : 0.12f) * (n == 0 ? 0.5f : 1.0f);
        const float twDown = (maximumQuality ? 0.12f : 0.15f) * (n == 0 ? 0.5f : 1.0f);
        const float dbUp = (maximumQuality ? -90.0f : -70.0f) + (maximumQuality ? 10.0f : 8.0f) * (float) n;
        const float dbDown = (maximumQuality ? -75.0f : -60.0f) + (maximumQuality ? 10.0f : 8.0f) * (float) n;
        auto up = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (twUp, dbUp);
        auto down = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (twDown, dbDown);

        auto& stage = stages[n];
        stage.up.build (channels, sectionCoefficients (up.directPath, 0), sectionCoefficients (up.delayedPath, 1));
        stage.down.build (channels, sectionCoefficients (down.directPath, 0), sectionCoefficients (down.delayedPath, 1));
        length *= 2;
        stage.buffer.assign ((size_t) channels, std::vector<float> ((size_t) length, 0.0f));
        stage.delayDown.assign ((size_t) channels, 0.0f);
    }

    // The latency as the framework computes it (its stage objects hold the phase
    // maths), and the fractional delay its updateDelayLine adds for a whole-sample latency.
    const juce::dsp::Oversampling<float> reference ((size_t) channels, stages.size(), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                    maximumQuality, false);
    const float uncompensated = reference.getLatencyInSamples();
    fractionalDelay = 1.0f - (uncompensated - std::floor (uncompensated));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
    latency = integerLatency ? uncompensated + fractionalDelay : uncompensated;
    // The framework's DelayLine::setDelay and its Thiran coefficient, in the same float steps.
    const float limited = juce::jlimit (0.0f, (float) (ThiranDelay::slots - 1), fractionalDelay);
    delayWhole = (int) std::floor (limited);
    delayFraction = limited - (float) delayWhole;
    if (delayFraction < 0.618f && delayWhole >= 1)
    {
        delayFraction++;
        delayWhole--;
    }
    delayAlpha = (1 - delayFraction) / (1 + delayFraction);
    delays.assign ((size_t) channels, ThiranDelay {});
    delayScratch.assign ((size_t) (std::max (1, maxBlock) + ThiranDelay::slots), 0.0f);
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        std::fill (stage.up.state.begin(), stage.up.state.end(), Float4 {});
        std::fill (stage.down.state.begin(), stage.down.state.end(), Float4 {});
        for (auto& b : stage.buffer)
            std::fill (b.begin(), b.end(), 0.0f);
        std::fill (stage.delayDown.begin(), stage.delayDown.end(), 0.0f);
    }
    std::fill (delays.begin(), delays.end(), ThiranDelay {});
}

void HalfBandOversampler::upStage (Stage& stage, const float* const* input, int n) noexcept
{
    auto& chains = stage.up;
    const int steps = chains.directSteps;
    const bool uneven = chains.directSteps != chains.delayedSteps;
    for (int g = 0; g < chains.groups; ++g)
    {
        const Float4* alpha = chains.alpha.data() + g * steps;
        Float4* state = chains.state.data() + g * steps;
        const Int4 active = chains.lastStepActive[(size_t) g];
        const int c0 = 2 * g, c1 = 2 * g + 1; // the group's two channels
        const bool second = c1 < channels;
        const float* in0 = input[c0];
        const float* in1 = second ? input[c1] : input[c0];
        float* out0 = stage.buffer[(size_t) c0].data();
        float* out1 = second ? stage.buffer[(size_t) c1].data() : nullptr;
        const auto load = [in0, in1] (int i)
        {
            const float a = in0[i], b = in1[i];
            return Float4 { a, a, b, b };
        };
        // Lanes 0 and 1 are channel c0's two output samples, lanes 2 and 3 channel c1's.
        const auto store = [out0, out1, second] (int i, Float4 x)
        {
            float lanes[4];
            std::memcpy (lanes, &x, sizeof (lanes));
            std::memcpy (out0 + 2 * i, lanes, 2 * sizeof (float));
            if (second)
                std::memcpy (out1 + 2 * i, lanes + 2, 2 * sizeof (float));
        };
        runGroup (steps, uneven, alpha, state, active, n, load, store);
    }
    chains.snapToZero();
}

void HalfBandOversampler::downStage (Stage& stage, float* const* output, int n) noexcept
{
    auto& chains = stage.down;
    const int steps = chains.directSteps;
    const bool uneven = chains.directSteps != chains.delayedSteps;
    for (int g = 0; g < chains.groups; ++g)
    {
        const Float4* alpha = chains.alpha.data() + g * steps;
        Float4* state = chains.state.data() + g * steps;
        const Int4 active = chains.lastStepActive[(size_t) g];
        const int c0 = 2 * g, c1 = 2 * g + 1;
        const bool second = c1 < channels;
        const float* in0 = stage.buffer[(size_t) c0].data();
        const float* in1 = second ? stage.buffer[(size_t) c1].data() : in0;
        float* out0 = output[c0];
        float* out1 = second ? output[c1] : nullptr;
        float delay0 = stage.delayDown[(size_t) c0], delay1 = second ? stage.delayDown[(size_t) c1] : 0.0f;
        const auto load = [in0, in1] (int i)
        {
            float lanes[4];
            std::memcpy (lanes, in0 + 2 * i, 2 * sizeof (float));
            std::memcpy (lanes + 2, in1 + 2 * i, 2 * sizeof (float));
            Float4 x;
            std::memcpy (&x, lanes, sizeof (x));
            return x;
        };
        const auto store = [out0, out1, second, &delay0, &delay1] (int i, Float4 x)
        {
            out0[i] = (delay0 + x[0]) * 0.5f;
            delay0 = x[1];
            if (second)
            {
                out1[i] = (delay1 + x[2]) * 0.5f;
                delay1 = x[3];
            }
        };
        runGroup (steps, uneven, alpha, state, active, n, load, store);
        stage.delayDown[(size_t) c0] = delay0;
        if (second)
            stage.delayDown[(size_t) c1] = delay1;
    }
    chains.snapToZero();
}

void HalfBandOversampler::processUp (const float* const* input, int n) noexcept
{
    const float* const* in = input;
    int length = n;
    for (auto& stage : stages)
    {
        upStage (stage, in, length);
        for (int c = 0; c < channels; ++c)
            upInputs[(size_t) c] = stage.buffer[(size_t) c].data();
        in = upInputs.data();
        length *= 2;
    }
}

void HalfBandOversampler::processDown (float* const* output, int n) noexcept
{
    int length = n << (int) (stages.size() - 1);
    for (size_t s = stages.size() - 1; s > 0; --s)
    {
        for (int c = 0; c < channels; ++c)
            downOutputs[(size_t) c] = stages[s - 1].buffer[(size_t) c].data();
        downStage (stages[s], downOutputs.data(), length);
        length /= 2;
    }
    downStage (stages.front(), output, n);

    if (useIntegerLatency && fractionalDelay > 0.0f)
    {
        // The delay line's ring holds the last `slots` inputs; here they are kept in
        // order and read linearly from a copy followed by the block: the first value
        // is the input delayWhole samples back, the second the one (delayWhole + 1) mod
        // slots back (the slot the current input has just taken when delayWhole is the
        // ring's last), as the ring reads them.
        constexpr int slots = ThiranDelay::slots;
        const int lag1 = delayWhole, lag2 = (delayWhole + 1) % slots;
        float* ext = delayScratch.data();
        for (int c = 0; c < channels; ++c)
        {
            auto& d = delays[(size_t) c];
            float* x = output[c];
            std::memcpy (ext, d.history, sizeof (d.history));
            std::memcpy (ext + slots, x, (size_t) n * sizeof (float));
            const float* now = ext + slots;
            float state = d.state;
            if (delayFraction == 0)
            {
                for (int i = 0; i < n; ++i)
                    x[i] = state = now[i - lag1];
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    state = now[i - lag2] + delayAlpha * (now[i - lag1] - state);
                    x[i] = state;
                }
            }
            d.state = state;
            std::memcpy (d.history, ext + n, sizeof (d.history));
        }
    }
}
} // namespace colour
