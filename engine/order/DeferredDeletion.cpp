/*
 * Keeps removed insert effects and other objects alive until enough time and enough callbacks have
 * passed, then destroys them on the message thread. An object with nothing left to sound goes
 * straight to the graveyard. A fading effect waits in fadeQueue, rings out on silence in
 * processRingOuts, then passes through pendingRemovals to maintain(), which buries it. Channel
 * tails take the same last steps through retireChannelTails. removalListLock guards the fade queue
 * and pendingRemovals; the rendering side only tries it and never waits. prepare() must size the
 * buffers before anything can be rendered.
 */
#include "engine/order/DeferredDeletion.h"

#include "effects/core/InsertEffect.h"

#include <algorithm>
#include <cmath>

namespace
{
// Wraps an effect as a Disposable, so that the graveyard can hold effects and other objects in one
// list.
struct EffectHolder : DeferredDeletion::Disposable
{
    explicit EffectHolder (std::unique_ptr<InsertEffect> e) : effect (std::move (e)) {}
    std::unique_ptr<InsertEffect> effect;
};
} // namespace

// The rendering side pushes into ringOuts and pendingRemovals, so their storage is reserved here
// and those pushes stay within it. Both buffers start with no samples, which keeps rendering off
// until prepare().
DeferredDeletion::DeferredDeletion()
{
    fadeQueue.reserve (32);
    fadeQueueGain.reserve (32);
    fadeQueueStamp.reserve (32);
    pendingRemovals.reserve (32);
    ringOuts.reserve ((size_t) ringOutLimit);
    ringOutBuffer.setSize (2, 0);
    tailBuffer.setSize (2, 0);
}

DeferredDeletion::~DeferredDeletion() = default;

// The stamps are taken at burial, so an effect that has rung out starts its full wait only now.
// The graveyard has no lock: whatever calls this must be on the thread that runs maintain().
void DeferredDeletion::bury (std::unique_ptr<InsertEffect> effect, uint32_t nowMs, uint64_t callbackCount)
{
    if (effect != nullptr)
        graveyard.push_back ({ std::make_unique<EffectHolder> (std::move (effect)), nowMs, callbackCount });
}

void DeferredDeletion::deferDelete (std::unique_ptr<InsertEffect> effect, uint32_t nowMs, uint64_t callbackCount)
{
    bury (std::move (effect), nowMs, callbackCount);
}

void DeferredDeletion::deferDelete (std::unique_ptr<Disposable> object, uint32_t nowMs, uint64_t callbackCount)
{
    if (object != nullptr)
        graveyard.push_back ({ std::move (object), nowMs, callbackCount });
}

void DeferredDeletion::deferDeleteAfterFade (std::unique_ptr<InsertEffect> effect, float gain, uint32_t nowMs, uint64_t callbackCount)
{
    if (effect == nullptr)
        return;
    // A NaN, infinite or negative gain becomes 0: the effect still goes through the queue but adds
    // nothing to the outputs.
    const float heardGain = (std::isfinite (gain) && gain > 0.0f) ? gain : 0.0f;
    {
        const juce::SpinLock::ScopedLockType lock (removalListLock);
        // With the queue full, the effect has not been moved yet and is buried below without a
        // ring-out, after the lock is released.
        if (fadeQueue.size() < (size_t) fadeQueueLimit)
        {
            fadeQueue.push_back (std::move (effect));
            fadeQueueGain.push_back (heardGain);
            fadeQueueStamp.push_back (callbackCount);
            return;
        }
    }
    bury (std::move (effect), nowMs, callbackCount);
}

void DeferredDeletion::maintain (uint32_t nowMs, uint64_t callbackCount)
{
    std::vector<std::unique_ptr<InsertEffect>> moved;
    {
        const juce::SpinLock::ScopedLockType lock (removalListLock);
        moved.reserve (pendingRemovals.size() + fadeQueue.size());
        for (auto& e : pendingRemovals)
            moved.push_back (std::move (e));
        // clear() keeps the capacity, which the rendering side relies on to push without
        // allocating.
        pendingRemovals.clear();
        // Trims from the back, so the entries queued longest keep their ring-out and the newest
        // lose theirs. The three fade vectors are parallel and must always shrink together.
        while (fadeQueue.size() > (size_t) fadeQueueKept)
        {
            moved.push_back (std::move (fadeQueue.back()));
            fadeQueue.pop_back();
            fadeQueueGain.pop_back();
            fadeQueueStamp.pop_back();
        }
    }
    for (auto& e : moved)
        bury (std::move (e), nowMs, callbackCount);

    if (graveyard.empty())
        return;
    std::vector<GraveyardEntry> due;
    size_t w = 0;
    for (size_t i = 0; i < graveyard.size(); ++i)
    {
        auto& entry = graveyard[i];
        // The unsigned difference survives a wrap of the millisecond counter: stamped at
        // 4294967290 and checked at 5, the age is 11. The callback count is compared before
        // subtracting, since a count below the stamp would otherwise give a huge age. Both waits
        // must be over.
        const bool oldEnough = (uint32_t) (nowMs - entry.stampMs) >= destructionDelayMs
                               && callbackCount >= entry.stampCallback
                               && callbackCount - entry.stampCallback >= destructionDelayCallbacks;
        if (oldEnough)
            due.push_back (std::move (entry));
        else if (w != i)
            graveyard[w++] = std::move (entry);
        else
            ++w;
    }
    graveyard.resize (w);
    due.clear(); // destroyed here, on the message thread, with no lock held
}

void DeferredDeletion::prepare (int blockMax)
{
    // Only ever grows, so a smaller block size later keeps the larger buffer.
    if (blockMax > 0 && ringOutBuffer.getNumSamples() < blockMax)
        ringOutBuffer.setSize (2, blockMax, false, true, false);
    if (blockMax > 0 && tailBuffer.getNumSamples() < blockMax)
        tailBuffer.setSize (2, blockMax, false, true, false);
}

// Takes over the tail's effects and state in the first free slot. When every slot is active it
// returns false and leaves the tail untouched, so the caller still owns the effects.
bool DeferredDeletion::addChannelTail (ChannelTail& tail)
{
    auto slot = std::find_if (channelTails.begin(), channelTails.end(), [] (const ChannelTail& t)
                              { return ! t.active; });
    if (slot == channelTails.end())
        return false;
    for (size_t k = 0; k < tail.effects.size(); ++k)
        slot->effects[k] = std::move (tail.effects[k]);
    slot->numEffects = tail.numEffects;
    slot->route = tail.route;
    slot->blocks = 0;
    slot->quietBlocks = 0;
    slot->finished = false;
    // Swapping hands the slot's old buffers back to the caller, so nothing is allocated or freed
    // here.
    std::swap (slot->pdcL, tail.pdcL);
    std::swap (slot->pdcR, tail.pdcR);
    slot->pdcPos = tail.pdcPos;
    slot->pdcDelay = tail.pdcDelay;
    slot->active = true;
    return true;
}

size_t DeferredDeletion::channelTailCount() const noexcept
{
    return (size_t) std::count_if (channelTails.begin(), channelTails.end(), [] (const ChannelTail& t)
                                   { return t.active; });
}

DeferredDeletion::ChannelTail& DeferredDeletion::channelTail (size_t k) noexcept
{
    // k counts active slots only: with slots 0 and 2 active, k = 1 gives slot 2. An index
    // therefore holds only until a tail is added or retired.
    for (auto& t : channelTails)
        if (t.active && k-- == 0)
            return t;
    jassertfalse;
    return channelTails.front();
}

// Runs silence through the tail's effects in series and returns the result through left and right.
// They point into the shared tailBuffer, so the caller must use them before rendering the next
// tail. On false nothing may be mixed, and after an early return the pointers are not even set.
bool DeferredDeletion::renderChannelTail (ChannelTail& tail, int n, double sampleRate, const float*& left, const float*& right) noexcept
{
    if (! tail.active || tail.finished || n <= 0 || tailBuffer.getNumSamples() < n)
        return false;

    float* l = tailBuffer.getWritePointer (0);
    float* r = tailBuffer.getWritePointer (1);
    juce::FloatVectorOperations::clear (l, n);
    juce::FloatVectorOperations::clear (r, n);
    bool failed = false;
    try
    {
        for (int k = 0; k < tail.numEffects; ++k)
            tail.effects[(size_t) k]->process (l, r, n);
    }
    catch (...)
    {
        failed = true; // as with a ring-out: the tail ends here
    }

    float peak = 0.0f;
    bool finite = ! failed;
    for (int i = 0; i < n; ++i)
    {
        // Tracked apart from the peak because std::max here drops a NaN, which would let a broken
        // block pass as quiet.
        finite = finite && std::isfinite (l[i]) && std::isfinite (r[i]);
        peak = std::max (peak, std::max (std::abs (l[i]), std::abs (r[i])));
    }

    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    const auto maxBlocks = (int) (rate * longestRingOutSeconds / (double) n);
    const auto quietLimit = (int) (rate * quietSeconds / (double) n);
    const int previous = tail.blocks;
    ++tail.blocks;
    tail.quietBlocks = finite && peak < quietLevel ? tail.quietBlocks + 1 : 0;
    // With a maxBlocks of 10 the eleventh block is the last, as previous is then 10. With a
    // quietLimit of 4 the fifth quiet block in a row ends the tail; one louder block restarts that
    // count.
    tail.finished = ! finite || previous >= maxBlocks || tail.quietBlocks > quietLimit;

    left = l;
    right = r;
    return finite;
}

// Hands the effects of finished tails to pendingRemovals and frees their slots. A tail moves whole
// or not at all: without room for all its effects it keeps its slot, and renderChannelTail skips
// it meanwhile.
void DeferredDeletion::retireChannelTails() noexcept
{
    if (std::none_of (channelTails.begin(), channelTails.end(), [] (const ChannelTail& t)
                      { return t.active && t.finished; }))
        return;
    if (! removalListLock.tryEnter())
        return; // retired at a later block
    for (auto& t : channelTails)
    {
        // pendingRemovals only uses its reserved capacity here, as for ring-outs.
        if (! t.active || ! t.finished || pendingRemovals.capacity() - pendingRemovals.size() < (size_t) t.numEffects)
            continue;
        for (int e = 0; e < t.numEffects; ++e)
            pendingRemovals.push_back (std::move (t.effects[(size_t) e]));
        t.numEffects = 0;
        t.active = false;
    }
    removalListLock.exit();
}

size_t DeferredDeletion::fadeQueueSize() const
{
    const juce::SpinLock::ScopedLockType lock (removalListLock);
    return fadeQueue.size();
}

size_t DeferredDeletion::pendingRemovalCount() const
{
    const juce::SpinLock::ScopedLockType lock (removalListLock);
    return pendingRemovals.size();
}

void DeferredDeletion::processRingOuts (float* const* outputs, int numOutputs, int n, double sampleRate, uint64_t callbackCount)
{
    if (n <= 0)
        return;

    // Start queued ring-outs that have waited long enough.
    if (removalListLock.tryEnter())
    {
        size_t w = 0;
        for (size_t i = 0; i < fadeQueue.size(); ++i)
        {
            // With a stamp of 100 and a wait of 3, the ring-out starts at callback 103 at the
            // earliest. While ringOuts is full the entry stays queued, so the push below never
            // outgrows the reserved capacity.
            if (callbackCount >= fadeQueueStamp[i] + ringOutStartCallbacks && ringOuts.size() < (size_t) ringOutLimit)
            {
                ringOuts.push_back ({ std::move (fadeQueue[i]), fadeQueueGain[i], 0, 0 });
            }
            else
            {
                if (w != i)
                {
                    fadeQueue[w] = std::move (fadeQueue[i]);
                    fadeQueueGain[w] = fadeQueueGain[i];
                    fadeQueueStamp[w] = fadeQueueStamp[i];
                }
                ++w;
            }
        }
        // Entries kept were moved down in order, so the cut-off ones are already empty and no
        // effect is destroyed here.
        fadeQueue.resize (w);
        fadeQueueGain.resize (w);
        fadeQueueStamp.resize (w);
        removalListLock.exit();
    }

    // Render. A block longer than prepare() sized the silence buffer for
    // renders no ring-out: resizing here would allocate on the audio thread.
    if (ringOuts.empty() || ringOutBuffer.getNumSamples() < n)
        return;

    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    const auto maxBlocks = (int) (rate * longestRingOutSeconds / (double) std::max (n, 1));
    const auto quietLimit = (int) (rate * quietSeconds / (double) std::max (n, 1));

    float* left = ringOutBuffer.getWritePointer (0);
    float* right = ringOutBuffer.getWritePointer (1);
    // Walks backwards because a finished entry is erased inside the loop: the entries that shift
    // down have already been rendered.
    for (size_t e = ringOuts.size(); e-- > 0;)
    {
        auto& r = ringOuts[e];
        juce::FloatVectorOperations::clear (left, n);
        juce::FloatVectorOperations::clear (right, n);
        bool failed = false;
        try
        {
            r.effect->process (left, right, n);
        }
        catch (...)
        {
            // A removed effect that fails is not worth a block: its tail ends here.
            failed = true;
        }

        float peak = 0.0f;
        bool finite = ! failed;
        for (int i = 0; i < n; ++i)
        {
            finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);
            peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));
        }

        // A tail that is no longer finite is never added and ends the ring-out now.
        if (finite && r.gain > 0.0f && outputs != nullptr)
            for (int d = 0; d < numOutputs; ++d)
                if (float* out = outputs[d])
                    juce::FloatVectorOperations::addWithMultiply (out, (d & 1) == 0 ? left : right, r.gain, n);

        const int previous = r.blocks;
        ++r.blocks;
        if (finite && peak < quietLevel)
            ++r.quietBlocks;
        else
            r.quietBlocks = 0;

        if (! finite || previous >= maxBlocks || r.quietBlocks > quietLimit)
        {
            // pendingRemovals only ever uses its reserved capacity here; when it
            // is full the finished ring-out stays and is retired at a later
            // block, once maintain() has emptied the list.
            if (removalListLock.tryEnter())
            {
                // The effect is moved and its entry erased only together, so an entry still in
                // ringOuts always has an effect to process.
                const bool room = pendingRemovals.size() < pendingRemovals.capacity();
                if (room)
                    pendingRemovals.push_back (std::move (r.effect));
                removalListLock.exit();
                if (room)
                    ringOuts.erase (ringOuts.begin() + (std::ptrdiff_t) e);
            }
        }
    }
}
