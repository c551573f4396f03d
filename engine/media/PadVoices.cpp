// Sample-pad voices, the first part of each block, and recording into a pad
// from the mix, after the Masters.
// Audio thread; no allocation, no lock.
//
// Kit values come from the user interface and from kit files, so a voice
// never trusts them: start and end are clamped to 0..1 and the end position
// to the frames the sample really holds, and a sample without a positive
// finite rate or with fewer than two frames is treated as an empty pad.

#include "engine/core/AudioEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Frames both channels of s really hold (an empty right plays left). */
int64_t playableFrames (const PadSample& s) noexcept
{
    const auto rightSize = s.right.empty() ? s.left.size() : s.right.size();
    return std::min<int64_t> ({ (int64_t) s.length, (int64_t) s.left.size(), (int64_t) rightSize });
}

bool isPlayable (const PadSample* s) noexcept
{
    return s != nullptr && std::isfinite (s->sampleRate) && s->sampleRate > 0.0 && playableFrames (*s) >= 2;
}

float fraction01 (float v, float fallback) noexcept
{
    return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : fallback;
}

float finiteOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}

void stopWithDeclick (PadVoice& v) noexcept
{
    if (! v.active)
        return;
    v.active = false;
    v.declick = v.lastOut;
    v.declickCount = SamplePads::declickFrames;
}
} // namespace

void AudioEngine::renderPadVoices (int n) noexcept
{
    if (n < 1 || padsBus.getNumChannels() < 2 || padsBus.getNumSamples() < n)
        return;
    const double deviceRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    float* busL = padsBus.getWritePointer (0);
    float* busR = padsBus.getWritePointer (1);
    const bool normalise = pads.normalize.load (std::memory_order_relaxed);

    // 1. Stop all.
    if (pads.stopAll.exchange (false))
        for (auto& v : pads.pads)
            stopWithDeclick (v);

    // 2. Chokes: a pending trigger stops the sounding pads of its group. Voices
    // triggered in this block are not yet active, so they all start.
    for (size_t p = 0; p < pads.pads.size(); ++p)
    {
        const auto& v = pads.pads[p];
        const int32_t group = v.choke.load (std::memory_order_relaxed);
        const float t = v.trigger.load (std::memory_order_relaxed);
        if (group <= 0 || ! (std::isfinite (t) && t > 0.0f) || ! isPlayable (v.sample.load (std::memory_order_acquire)))
            continue;
        for (size_t q = 0; q < pads.pads.size(); ++q)
            if (q != p && pads.pads[q].active && pads.pads[q].choke.load (std::memory_order_relaxed) == group)
                stopWithDeclick (pads.pads[q]);
    }

    // 3. Voices.
    for (auto& v : pads.pads)
    {
        const float t = v.trigger.exchange (0.0f);
        const PadSample* s = v.sample.load (std::memory_order_acquire);
        if (! isPlayable (s))
            s = nullptr;

        const float start = fraction01 (v.start.load (std::memory_order_relaxed), 0.0f);
        const float end = fraction01 (v.end.load (std::memory_order_relaxed), 1.0f);

        if (std::isfinite (t) && t > 0.0f && s != nullptr)
        {
            if (v.active && v.voiceSample != nullptr)
            {
                v.declick = v.lastOut;
                v.declickCount = SamplePads::declickFrames;
            }
            v.voiceSample = s;
            v.active = true;
            v.position = (double) start * (double) playableFrames (*s);
            v.velocity = t;
            v.framesPlayed = 0;
        }

        if (v.active && v.voiceSample != s)
        {
            // The sample was replaced or removed: silent from this block on.
            v.active = false;
            v.playing.store (0, std::memory_order_relaxed);
            continue;
        }
        if (! v.active && v.declickCount <= 0)
        {
            v.playing.store (0, std::memory_order_relaxed);
            v.peak.store (0.0f, std::memory_order_relaxed);
            continue;
        }

        const PadSample* vs = v.active ? v.voiceSample : nullptr;
        const float padGain = finiteOr (v.gainLinear.load (std::memory_order_relaxed), 0.0f);
        double step = 1.0, endPos = 0.0;
        int64_t frames = 0;
        float g = padGain * v.velocity;
        const float *xL = nullptr, *xR = nullptr;
        if (vs != nullptr)
        {
            frames = playableFrames (*vs);
            step = vs->sampleRate / deviceRate;
            endPos = std::min ((double) frames * (double) end, (double) frames);
            if (normalise)
                g *= finiteOr (vs->normGain, 1.0f);
            xL = vs->left.data();
            xR = vs->right.empty() ? vs->left.data() : vs->right.data();
        }

        float blockPeak = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            float outL = 0.0f, outR = 0.0f;
            if (v.active)
            {
                if (v.position >= endPos - 1.0)
                {
                    v.active = false; // the release ramp has already brought the level down
                }
                else
                {
                    const auto i0 = (int64_t) v.position;
                    const auto frac = (float) (v.position - (double) i0);
                    const int64_t i1 = std::min (i0 + 1, frames - 1);
                    const float fadeIn = std::min ((float) v.framesPlayed / (float) SamplePads::rampFrames, 1.0f);
                    const float fadeOut = (float) std::min ((endPos - v.position) / step / (double) SamplePads::rampFrames, 1.0);
                    const float env = fadeIn * g * fadeOut;
                    outL = env * (xL[i0] + frac * (xL[i1] - xL[i0]));
                    outR = env * (xR[i0] + frac * (xR[i1] - xR[i0]));
                    v.lastOut = { outL, outR };
                    v.position += step;
                    ++v.framesPlayed;
                }
            }
            if (v.declickCount > 0)
            {
                const float k = (float) v.declickCount / (float) SamplePads::declickFrames;
                outL += v.declick[0] * k;
                outR += v.declick[1] * k;
                --v.declickCount;
            }
            busL[i] += outL;
            busR[i] += outR;
            blockPeak = std::max ({ blockPeak, std::abs (outL), std::abs (outR) });
        }
        v.peak.store (blockPeak, std::memory_order_relaxed);
        v.playing.store (v.active ? 1 : 0, std::memory_order_relaxed);
    }

    // 4. Master gain, ramped across the block when it moved.
    const float current = pads.masterGainCurrent;
    const float target = finiteOr (pads.masterGainLinear.load (std::memory_order_relaxed), current);
    if (current == 1.0f && target == 1.0f)
        return;
    if (current == target)
    {
        juce::FloatVectorOperations::multiply (busL, target, n);
        juce::FloatVectorOperations::multiply (busR, target, n);
    }
    else
    {
        const float step = (target - current) / (float) std::max (n, 1);
        float gain = current;
        for (int i = 0; i < n; ++i)
        {
            gain += step;
            busL[i] *= gain;
            busR[i] *= gain;
        }
    }
    pads.masterGainCurrent = target;
}

void AudioEngine::capturePads (int n) noexcept
{
    auto& state = pads.recState;
    int32_t s = state.load();
    if (s == SamplePads::recStopRequested)
    {
        state.compare_exchange_strong (s, SamplePads::recStopped);
        return;
    }
    if (s != SamplePads::recRecording || n < 1)
        return;

    // The buffers were sized before the state became 1; never write past them.
    const auto capacity = std::min<int64_t> ({ (int64_t) pads.recCapacity, (int64_t) pads.recLeft.size(), (int64_t) pads.recRight.size() });
    const auto written = std::clamp<int64_t> (pads.recWritten.load(), 0, std::max<int64_t> (capacity, 0));
    const auto count = (int) std::clamp<int64_t> (capacity - written, 0, n);

    if (count > 0)
    {
        const auto src = resolveRecordSource (pads.recSource.load(), n);
        if (src.left != nullptr)
        {
            std::copy_n (src.left, count, pads.recLeft.data() + written);
            std::copy_n (src.right != nullptr ? src.right : src.left, count, pads.recRight.data() + written);
        }
        pads.recWritten.store ((int32_t) (written + count));
    }

    if (written + n >= capacity)
        state.compare_exchange_strong (s, SamplePads::recStopped);
}
