/*
 * Keeps a rolling stereo history in a circular buffer that one thread fills while another copies
 * out its newest part. writeBlock stores samples first and then advances writePos, and copyRecent
 * reads that count before it touches any sample. rebuild swaps the whole ring through one atomic
 * pointer, so a new ring starts with no history. Replaced rings go through releaseLater into a
 * shared list, and being on that list is what entitles a timer or the destructor to delete one.
 */
#include "engine/record/RetroRecorder.h"

#include <algorithm>
#include <cmath>
#include <juce_events/juce_events.h>

RetroRecorder::Ring::Ring (double rate, int32_t frames)
    : sampleRate (rate), capacity (frames), buffer (2, frames)
{
}

RetroRecorder::~RetroRecorder()
{
    delete ring.exchange (nullptr);

    // The engine stops the device before its members go, so no block can
    // still be writing into a retired ring: free them now rather than leave
    // them to timers that may never fire.
    const std::lock_guard<std::mutex> guard (retired->lock);
    for (auto* r : retired->rings)
        delete r;
    retired->rings.clear();
}

int RetroRecorder::pendingReleases() const
{
    const std::lock_guard<std::mutex> guard (retired->lock);
    return (int) retired->rings.size();
}

// At 48000 Hz this gives 48000 x 304 = 14592000 frames; a rate that rebuild would refuse gives 0.
int32_t RetroRecorder::capacityFor (double rate) noexcept
{
    if (! std::isfinite (rate) || rate <= 1000.0)
        return 0;
    return (int32_t) std::ceil (rate * ringSeconds);
}

void RetroRecorder::rebuild()
{
    Ring* fresh = nullptr;
    const double rate = sampleRate.load();
    if (enabled.load() && std::isfinite (rate) && rate > 1000.0)
        fresh = new Ring (rate, capacityFor (rate));

    // The exchange hands each old pointer to exactly one caller, so overlapping rebuilds cannot
    // retire the same ring twice.
    if (auto* old = ring.exchange (fresh))
        releaseLater (old);
}

void RetroRecorder::releaseLater (Ring* old)
{
    {
        const std::lock_guard<std::mutex> guard (retired->lock);
        retired->rings.push_back (old);
    }

    // The lambdas capture this shared pointer and not the recorder, so a late timer still finds a
    // valid lock and list.
    auto pending = retired;
    auto schedule = [old, pending]
    {
        juce::Timer::callAfterDelay (releaseDelayMs, [old, pending]
                                     {
                                         const std::lock_guard<std::mutex> guard (pending->lock);
                                         auto& rings = pending->rings;
                                         if (auto it = std::find (rings.begin(), rings.end(), old); it != rings.end())
                                         {
                                             rings.erase (it);
                                             delete old;
                                         } });
    };

    // Without a message loop the ring simply waits for the recorder's destruction.
    if (juce::MessageManager::existsAndIsCurrentThread())
        schedule();
    else
        juce::MessageManager::callAsync (schedule);
}

void RetroRecorder::writeBlock (const float* left, const float* right, int numFrames) noexcept
{
    auto* r = ring.load (std::memory_order_acquire);
    if (r == nullptr || numFrames <= 0 || r->capacity <= 0)
        return;

    const int64_t pos = r->writePos.load (std::memory_order_relaxed);
    const auto capacity = (int64_t) r->capacity;
    int done = 0;
    while (done < numFrames)
    {
        // With capacity 10, pos 8 and 5 frames, the first piece fills indices 8 and 9, the second
        // 0 to 2.
        const int start = (int) ((pos + done) % capacity);
        const int piece = juce::jmin ((int) (capacity - start), numFrames - done);
        juce::FloatVectorOperations::copy (r->buffer.getWritePointer (0, start), left + done, piece);
        juce::FloatVectorOperations::copy (r->buffer.getWritePointer (1, start), right + done, piece);
        done += piece;
    }
    r->writePos.store (pos + numFrames, std::memory_order_release);
}

int RetroRecorder::copyRecent (juce::AudioBuffer<float>& dest, double maxSeconds) const
{
    auto* r = ring.load (std::memory_order_acquire);
    if (r == nullptr)
        return 0;

    const int64_t written = r->writePos.load (std::memory_order_acquire);
    const auto limit = (int64_t) std::floor (juce::jlimit (0.0, saveSeconds, maxSeconds) * r->sampleRate);
    // Capping at written keeps the uncleared part of a young ring out of the copy. A full 300 s
    // copy leaves the writer 4 s of ring before it reaches the oldest frame being read.
    const int frames = (int) juce::jmin (written, limit, (int64_t) r->capacity);
    dest.setSize (2, frames, false, false, true);

    const auto capacity = (int64_t) r->capacity;
    const int64_t first = written - frames;
    int done = 0;
    while (done < frames)
    {
        const int start = (int) ((first + done) % capacity);
        const int piece = juce::jmin ((int) (capacity - start), frames - done);
        for (int ch = 0; ch < 2; ++ch)
            dest.copyFrom (ch, done, r->buffer, ch, start, piece);
        done += piece;
    }
    return frames;
}
