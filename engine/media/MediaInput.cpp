// Media input, read before any channel runs: the player's stream or an in-memory take
// read at the device rate into the media bus, with the seek request, the
// end of the source, 256-frame start and stop fades, the volume and
// automatic-gain smoothing, the media peaks and the published position.
// Audio thread; no allocation, no lock.

#include "engine/core/AudioEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// Added once per output frame, so a full fade takes 256 frames at any device rate. 1/256 is exact
// in binary, so the sum lands exactly on 1 and on 0.
constexpr float fadeStep = 1.0f / 256.0f;
// Share of the remaining distance covered per frame: a time constant of about 500 frames, near 10
// ms at 48 kHz.
constexpr float playerGainSmoothing = 0.002f;
// Four times slower than the player gain, about 2000 frames.
constexpr float autoGainSmoothing = 0.0005f;

struct StreamFrame
{
    float left = 0.0f, right = 0.0f;
};

/** Looks frame p up in the stream's chunks, starting at the hint. A chunk
    counts only when its generation was the same even value before and after
    the samples were read. */
bool findStreamFrame (const PlayerStream& stream, int64_t p, int32_t& hint, StreamFrame& out) noexcept
{
    // Visits each chunk at most once, so a miss costs 32 checks.
    for (int k = 0; k < PlayerStream::numChunks; ++k)
    {
        // The mask wraps the index because numChunks is a power of two: hint 31 with k = 1 gives
        // chunk 0.
        const int c = (int) (((uint32_t) hint + (uint32_t) k) & (uint32_t) (PlayerStream::numChunks - 1));
        const auto& chunk = stream.chunks[(size_t) c];
        const int32_t g = chunk.generation.load (std::memory_order_acquire);
        if ((g & 1) != 0)
            continue;
        const int64_t first = chunk.startFrame.load (std::memory_order_acquire);
        const int32_t length = chunk.length.load (std::memory_order_acquire);
        // A chunk starting at 1000 with length 512 holds frames 1000 to 1511.
        if (length <= 0 || p < first || p - first >= (int64_t) length)
            continue;
        const auto at = (size_t) (p - first);
        if (at >= chunk.left.size() || at >= chunk.right.size())
            continue;
        // Acquire loads: a sample of a rewrite in progress makes the odd
        // generation visible to the check below.
        const float l = std::atomic_ref<const float> (chunk.left[at]).load (std::memory_order_acquire);
        const float r = std::atomic_ref<const float> (chunk.right[at]).load (std::memory_order_acquire);
        // A finished rewrite is caught too, since the producer never returns to the old value: 4
        // becomes 5, then 6.
        if (chunk.generation.load (std::memory_order_relaxed) != g)
            continue;
        // Moves only on a hit, so the next lookup starts at the chunk that just served a frame.
        hint = c;
        out = { l, r };
        return true;
    }
    return false;
}

// Largest magnitude of the block: a range of -0.8 to 0.5 gives 0.8.
float absolutePeak (const float* x, int n) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (x, n);
    return std::max (range.getEnd(), -range.getStart());
}

// A NaN target would enter the gain smoothers and stay there, because each new value is built from
// the previous one.
float finiteGain (float v) noexcept
{
    return std::isfinite (v) ? v : 0.0f;
}
} // namespace

// A stream takes precedence over a take when both are set. Either loop may stop early, and
// position and fade carry over to the next block.
void AudioEngine::readMediaInput (int n) noexcept
{
    if (n < 1 || mediaBus.getNumChannels() < 2 || mediaBus.getNumSamples() < n)
        return;
    float* outL = mediaBus.getWritePointer (0);
    float* outR = mediaBus.getWritePointer (1);
    // Cleared first, so each early break below leaves silence in the remaining frames.
    juce::FloatVectorOperations::clear (outL, n);
    juce::FloatVectorOperations::clear (outR, n);
    const double deviceRate = sampleRate > 0.0 ? sampleRate : 48000.0;

    const RetroRecorder::Take* take = takeSource.load (std::memory_order_acquire);
    PlayerStream* stream = streamSource.load (std::memory_order_acquire);
    // A new source starts at frame 0 and fades in from silence; the smoothed gains carry over.
    if (take != currentTake || stream != currentStream)
    {
        currentTake = take;
        currentStream = stream;
        mediaReadPos = 0.0;
        mediaFade = 0.0f;
    }

    const float playerTarget = finiteGain (playerGainTarget.load (std::memory_order_relaxed));

    if (stream != nullptr)
    {
        const int64_t length = stream->length.load (std::memory_order_relaxed);
        // Taking the request by exchange applies it once; -1 means none is pending.
        const int64_t seek = seekRequest.exchange (-1);
        if (seek >= 0 && length > 0)
        {
            mediaReadPos = (double) std::min (seek, length - 1);
            // Published here as well as after the loop, so the producer can refill around the
            // target while playback is stopped.
            stream->readPosition.store ((int64_t) mediaReadPos, std::memory_order_relaxed);
        }
        const bool playing = mediaPlaying.load() && length >= 2;
        const double rate = stream->rate.load (std::memory_order_relaxed);
        // After a stop, rendering goes on until the fade reaches 0.
        if ((playing || mediaFade > 0.0f) && std::isfinite (rate) && rate > 0.0)
        {
            // Source frames per output frame: 44100 Hz on a 48000 Hz device gives 0.91875.
            const double step = rate / deviceRate;
            const float autoTarget = finiteGain (autoGainTarget.load (std::memory_order_relaxed));
            int32_t hint = std::clamp (stream->chunkHint.load (std::memory_order_relaxed), 0, PlayerStream::numChunks - 1);
            for (int i = 0; i < n; ++i)
            {
                // The last frame has no successor to interpolate with, so a 1000-frame song ends
                // at position 999.
                if (mediaReadPos >= (double) (length - 1))
                {
                    mediaFade = 0.0f;
                    mediaPlaying.store (false);
                    mediaReadPos = (double) (length - 1);
                    break;
                }
                const auto p = (int64_t) mediaReadPos;
                StreamFrame x0, x1;
                // Looked up before fade, gains and position advance, so a miss while playing
                // leaves them all as they were.
                if (! findStreamFrame (*stream, p, hint, x0))
                {
                    // Underrun: the rest of the block stays silent and the
                    // position holds, so the next block tries the same frame.
                    if (! playing)
                        mediaFade = 0.0f;
                    else
                        mediaUnderrunBlocks.fetch_add (1, std::memory_order_relaxed);
                    break;
                }
                // Without the next frame the current one is held, which avoids an underrun for
                // this frame.
                if (! findStreamFrame (*stream, p + 1, hint, x1))
                    x1 = x0;

                // Stepped before use: the first frame of a start plays at 1/256, the last of a
                // stop at 0.
                mediaFade = playing ? std::min (mediaFade + fadeStep, 1.0f) : std::max (mediaFade - fadeStep, 0.0f);
                autoGain += (autoTarget - autoGain) * autoGainSmoothing;
                playerGain += (playerTarget - playerGain) * playerGainSmoothing;

                // Position 10.25 mixes three quarters of frame 10 with one quarter of frame 11.
                const auto frac = (float) (mediaReadPos - (double) p);
                const float g = playerGain * mediaFade * autoGain;
                outL[i] = (x0.left + frac * (x1.left - x0.left)) * g;
                outR[i] = (x0.right + frac * (x1.right - x0.right)) * g;
                mediaReadPos += step;
                if (! playing && mediaFade <= 0.0f)
                    break;
            }
            stream->chunkHint.store (hint, std::memory_order_relaxed);
            const auto position = (int64_t) mediaReadPos;
            stream->readPosition.store (position, std::memory_order_relaxed);
            mediaPosition.store (position, std::memory_order_relaxed);
        }
    }
    else if (take != nullptr)
    {
        const auto& buffer = take->buffer;
        // A take without channels counts as empty, so no read pointer is requested from it.
        const int64_t length = buffer.getNumChannels() >= 1 ? (int64_t) buffer.getNumSamples() : 0;
        const int64_t seek = seekRequest.exchange (-1);
        if (seek >= 0 && length > 0)
            mediaReadPos = (double) std::min (seek, length - 1);
        const bool playing = mediaPlaying.load() && length > 1;
        const double rate = take->rate;
        if ((playing || mediaFade > 0.0f) && length > 1 && std::isfinite (rate) && rate > 0.0)
        {
            const double step = rate / deviceRate;
            const float* xL = buffer.getReadPointer (0);
            // A one-channel take plays on both sides.
            const float* xR = buffer.getNumChannels() >= 2 ? buffer.getReadPointer (1) : xL;
            for (int i = 0; i < n; ++i)
            {
                mediaFade = playing ? std::min (mediaFade + fadeStep, 1.0f) : std::max (mediaFade - fadeStep, 0.0f);
                if (mediaReadPos >= (double) (length - 1))
                {
                    mediaFade = 0.0f;
                    mediaPlaying.store (false);
                    mediaReadPos = (double) (length - 1);
                    break;
                }
                // The end test above keeps p at length - 2 or below, so reading p + 1 stays inside
                // the buffer.
                const auto p = (int64_t) mediaReadPos;
                const auto frac = (float) (mediaReadPos - (double) p);
                playerGain += (playerTarget - playerGain) * playerGainSmoothing;
                // Automatic gain applies to streams only.
                const float g = mediaFade * playerGain;
                outL[i] = (xL[p] + frac * (xL[p + 1] - xL[p])) * g;
                outR[i] = (xR[p] + frac * (xR[p + 1] - xR[p])) * g;
                mediaReadPos += step;
                if (! playing && mediaFade <= 0.0f)
                    break;
            }
            mediaPosition.store ((int64_t) mediaReadPos, std::memory_order_relaxed);
        }
    }
    else
    {
        // Without a source the request is dropped, so it can't move the next source.
        seekRequest.exchange (-1);
    }

    // Measured after fade and gains; a silent block publishes 0.
    mediaPeakL.store (absolutePeak (outL, n), std::memory_order_relaxed);
    mediaPeakR.store (absolutePeak (outR, n), std::memory_order_relaxed);
}
