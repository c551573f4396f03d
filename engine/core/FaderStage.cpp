// Stage B, first half: load fade, fader gain with polarity and mute, the 2x2
// pan matrix (25 ms smoothing), Aux publishing and meters (processChannelGain),
// then the monitor copy and the eight sends (processChannelSends).
// processChannelGain touches only the channel's record and the buffer it is
// given, so a pooled wave runs it on the worker that ran the channel's input
// stage, reading the panning coefficient the audio thread set before the
// wave. The sends write shared buses and run on the audio thread only.

#include "engine/core/AudioEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t sendRingMask = (uint32_t) EngineChannel::sendRingLength - 1;

float blockPeak (const float* x, int n) noexcept
{
    const auto r = juce::FloatVectorOperations::findMinAndMax (x, n);
    return std::max (r.getEnd(), -r.getStart());
}
} // namespace

void AudioEngine::updatePanCoefficient() noexcept
{
    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    if (fs != panCoeffRate)
    {
        panCoeff = (float) (1.0 - std::exp (-1.0 / (fs * 0.025)));
        panCoeffRate = fs;
    }
}

void AudioEngine::processChannelFader (EngineChannel& c, int n, bool mute, int sendMode, float* const* outputs, int numOutputs)
{
    updatePanCoefficient();
    float* outL = stageScratch.getWritePointer (0);
    float* outR = stageScratch.getWritePointer (1);
    const bool blockMuted = processChannelGain (c, n, mute, outL, outR);
    processChannelSends (c, n, blockMuted, sendMode, outL, outR, outputs, numOutputs);
}

bool AudioEngine::processChannelGain (EngineChannel& c, int n, bool mute, float* outL, float* outR) noexcept
{
    float* bufL = c.bufL.data();
    float* bufR = c.bufR.data();
    const bool hasL = c.hasL && c.bufL.size() >= (size_t) n;
    const bool hasR = c.hasR && ! c.monoSource && c.bufR.size() >= (size_t) n;
    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;

    // 1. Load fade.
    float loadTarget = c.loadGainTarget.load (std::memory_order_relaxed);
    if (! std::isfinite (loadTarget))
        loadTarget = 1.0f;
    if (c.loadGain != loadTarget || c.loadGain < 1.0f)
    {
        const float step = (float) (1.0 / (std::max (fs, 8000.0) * 0.006));
        float g = c.loadGain;
        for (int i = 0; i < n; ++i)
        {
            g = g < loadTarget ? std::min (g + step, loadTarget) : std::max (g - step, loadTarget);
            if (hasL)
                bufL[i] *= g;
            if (hasR)
                bufR[i] *= g;
        }
        c.loadGain = g;
    }

    // 2. Mute and polarity.
    const bool blockMuted = mute || c.noInput;
    float g1 = blockMuted ? 0.0f : c.faderGain.load (std::memory_order_relaxed);
    if (! std::isfinite (g1))
        g1 = 0.0f;
    if (c.phaseInvert.load (std::memory_order_relaxed))
        g1 = -g1;

    // 3. Pan target, smoothing coefficient, distance.
    std::array<float, 4> target {};
    const auto& matrix = c.panMatrix[c.panMatrixIndex != 0 ? 1 : 0];
    for (size_t k = 0; k < 4; ++k)
    {
        // A coefficient that is not finite would pass the settling test below
        // (no comparison catches NaN) and reach every output: it is ignored.
        const float v = matrix[k].load (std::memory_order_relaxed);
        target[k] = std::isfinite (v) ? v : c.panCurrent[k];
    }
    if (! c.panInitialised)
    {
        c.panCurrent = target;
        c.panInitialised = true;
    }
    float d = 0.0f;
    for (size_t k = 0; k < 4; ++k)
        d = std::max (d, std::abs (target[k] - c.panCurrent[k]));

    const float g0 = c.faderGainCurrent;
    const float step = (g1 - g0) / (float) n;

    // 4. Mixing into the stage scratch.
    const float* L = hasL ? bufL : nullptr;
    const float* R = c.monoSource ? L : (hasR ? bufR : nullptr);
    const bool settled = ! (d > 1.0e-5f);
    if (settled)
        c.panCurrent = target;

    if (settled && step == 0.0f)
    {
        const auto& p = c.panCurrent;
        juce::FloatVectorOperations::clear (outL, n);
        juce::FloatVectorOperations::clear (outR, n);
        if (L != nullptr)
        {
            juce::FloatVectorOperations::addWithMultiply (outL, L, g0 * p[0], n);
            juce::FloatVectorOperations::addWithMultiply (outR, L, g0 * p[2], n);
        }
        if (R != nullptr)
        {
            juce::FloatVectorOperations::addWithMultiply (outL, R, g0 * p[1], n);
            juce::FloatVectorOperations::addWithMultiply (outR, R, g0 * p[3], n);
        }
    }
    else
    {
        auto& p = c.panCurrent;
        const auto before = p;
        float g = g0;
        for (int i = 0; i < n; ++i)
        {
            if (! settled)
                for (size_t k = 0; k < 4; ++k)
                    p[k] += (target[k] - p[k]) * panCoeff;
            const float l = L != nullptr ? L[i] : 0.0f;
            const float r = R != nullptr ? R[i] : 0.0f;
            outL[i] = g * (p[0] * l + p[1] * r);
            outR[i] = g * (p[2] * l + p[3] * r);
            g += step;
        }
        // In float the one-pole stops moving once a step rounds to nothing,
        // which near 0.5 .. 1 happens about 4e-5 from the target, before the
        // 1e-5 test above is met: a block that moved no coefficient snaps.
        if (! settled && p == before)
            p = target;
    }
    c.faderGainCurrent = g1;

    // 5. Aux publishing.
    if (c.type.load (std::memory_order_relaxed) == RoutingIds::auxChannel && c.auxOutL.size() >= (size_t) n && c.auxOutR.size() >= (size_t) n)
    {
        std::copy_n (outL, n, c.auxOutL.data());
        std::copy_n (outR, n, c.auxOutR.data());
        c.auxOutStamp = blockCounter;
    }

    // 6. Meters. Read across threads: the post-fader tap peakL/R is raised here with a relaxed
    // load and store, and the strip's tick takes it with exchange (0.0f) (StripSync::syncMeters),
    // so a peak raised between two ticks shows on the next; the input and pre-fader taps are
    // published the same way by the input stage (ChannelChain.cpp), the filter followers'
    // levelDb, envelope and liveCutoff as relaxed stores the strip loads.
    const bool monoMaster = c.type.load (std::memory_order_relaxed) == RoutingIds::masterChannel && c.masterMono.load (std::memory_order_relaxed);
    float pkL = 0.0f, pkR = 0.0f;
    if (monoMaster)
    {
        for (int i = 0; i < n; ++i)
            pkL = std::max (pkL, std::abs ((outL[i] + outR[i]) * 0.5f));
        pkR = pkL;
    }
    else
    {
        pkL = blockPeak (outL, n);
        pkR = blockPeak (outR, n);
    }
    if (pkL > c.peakL.load (std::memory_order_relaxed))
        c.peakL.store (pkL, std::memory_order_relaxed);
    if (pkR > c.peakR.load (std::memory_order_relaxed))
        c.peakR.store (pkR, std::memory_order_relaxed);

    return blockMuted;
}

void AudioEngine::processChannelSends (EngineChannel& c, int n, bool blockMuted, int sendMode, const float* outL, const float* outR,
                                       float* const* outputs, int numOutputs)
{
    // 1. Monitor.
    if (monitorChannel.load (std::memory_order_relaxed) == &c)
    {
        const bool monoMaster =
            c.type.load (std::memory_order_relaxed) == RoutingIds::masterChannel && c.masterMono.load (std::memory_order_relaxed);
        runMonitor (outL, outR, monoMaster, n);
    }

    // 2. Sends.
    const float* bufR = c.bufR.data();
    const bool hasL = c.hasL && c.bufL.size() >= (size_t) n;
    const bool hasR = c.hasR && ! c.monoSource && c.bufR.size() >= (size_t) n;
    const float* L = hasL ? c.bufL.data() : nullptr;
    if (L == nullptr || sendMode == 0)
    {
        c.sendLevelCurrent.fill (0.0f);
        c.sendTargetLast.fill (0);
        return;
    }

    auto deviceOut = [&] (int channel1Based) -> float*
    {
        if (channel1Based < 1 || channel1Based > maxDeviceChannels || outputs == nullptr)
            return nullptr;
        const int idx = outputMap[(size_t) (channel1Based - 1)];
        return (idx >= 0 && idx < numOutputs) ? outputs[idx] : nullptr;
    };

    const bool ringsReady = c.sendRingL.size() == (size_t) (EngineChannel::numSends * EngineChannel::sendRingLength)
                            && c.sendRingR.size() == (size_t) (EngineChannel::numSends * EngineChannel::sendRingLength);

    for (size_t i = 0; i < (size_t) EngineChannel::numSends; ++i)
    {
        const int32_t targetId = c.block.sendTarget[i];
        float level = c.sendLevel[i].load (std::memory_order_relaxed);
        if (! std::isfinite (level))
            level = 0.0f;
        const float o = (targetId < 2 || blockMuted || c.sendMute[i].load (std::memory_order_relaxed)) ? 0.0f : level;

        float p = c.sendLevelCurrent[i];
        if (targetId != c.sendTargetLast[i])
        {
            c.sendTargetLast[i] = targetId;
            p = 0.0f;
        }
        if (p == 0.0f && o == 0.0f)
            continue;
        c.sendLevelCurrent[i] = o;

        const float* srcL = outL;
        const float* srcR = outR;
        if (c.sendPre[i].load (std::memory_order_relaxed))
        {
            srcL = L;
            srcR = hasR ? bufR : L;
        }

        const int32_t delaySetting = c.sendDelay[i].load (std::memory_order_relaxed);
        if (delaySetting > 0 && ringsReady && sendDelayScratch.getNumSamples() >= n)
        {
            const uint32_t d = (uint32_t) std::min (delaySetting, EngineChannel::sendRingLength - 1);
            float* ringL = c.sendRingL.data() + i * (size_t) EngineChannel::sendRingLength;
            float* ringR = c.sendRingR.data() + i * (size_t) EngineChannel::sendRingLength;
            if (p == 0.0f)
            {
                std::fill_n (ringL, EngineChannel::sendRingLength, 0.0f);
                std::fill_n (ringR, EngineChannel::sendRingLength, 0.0f);
            }
            float* dl = sendDelayScratch.getWritePointer (0);
            float* dr = sendDelayScratch.getWritePointer (1);
            const uint32_t pos = c.sendRingPos[i];
            for (int j = 0; j < n; ++j)
            {
                const uint32_t w = pos + (uint32_t) j;
                ringL[w & sendRingMask] = srcL[j];
                ringR[w & sendRingMask] = srcR[j];
                dl[j] = ringL[(w - d) & sendRingMask];
                dr[j] = ringR[(w - d) & sendRingMask];
            }
            c.sendRingPos[i] = (pos + (uint32_t) n) & sendRingMask;
            srcL = dl;
            srcR = dr;
        }

        const auto route = RoutingIds::decodeSend (targetId);
        if (route.kind == RoutingIds::SendKind::sumBus)
        {
            if (sendMode == 2)
                mixIntoSumBus (route.number, srcL, srcR, n, p, o);
        }
        else if (route.kind == RoutingIds::SendKind::devicePair)
        {
            auto addTo = [&] (float* out, const float* src)
            {
                if (out == nullptr)
                    return;
                if (p != o)
                    for (int j = 0; j < n; ++j)
                        out[j] += src[j] * (p + (float) j * (o - p) / (float) n);
                else
                    juce::FloatVectorOperations::addWithMultiply (out, src, o, n);
            };
            addTo (deviceOut (2 * route.number - 1), srcL);
            addTo (deviceOut (2 * route.number), srcR);
        }
    }
}
