/*
 * Builds inner effects, publishes them to the audio thread, and runs audio through input trim and
 * meter, the ordered positions, then output trim and meter. The work that allocates sits in ensure
 * and prepare; process uses what they left behind and reaches effects through the published
 * pointers. Parameter writes meet in writeInner, which chooses between the plain EQ, the dynamic
 * EQ and the values kept for Live. Ring, mix and buffers belong to a kind, not a position, so they
 * follow the kind when the order changes. A kind made before prepare leaves the audio untouched
 * until prepare has sized its buffers.
 */
#include "effects/fxchain/ChannelStripCore.h"

#include "effects/core/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ChannelStrip
{
namespace
{
// Wraps ring positions with an AND in unsigned arithmetic: 4095 + 1 becomes 0, and 10 - 64 becomes
// 4042. This holds only for a power-of-two length.
constexpr uint32_t ringMask = (uint32_t) Core::ringLength - 1;
static_assert ((Core::ringLength & (Core::ringLength - 1)) == 0, "the dry ring must be a power of two");

// The position in this table is the slot number used for lookaheadIndex and savedLookahead, and
// initialLookaheadMs follows the same order.
constexpr int lookaheadKinds[3] = { kindGate, kindExpander, kindLimiter };
constexpr float initialLookaheadMs[3] = { 1.0f, 1.0f, 2.0f };

float trimGain (float db) noexcept
{
    // A non-finite trim, or one at or below -100 dB, is a true mute with gain exactly 0. Otherwise
    // -20 dB gives 0.1.
    if (! std::isfinite (db) || db <= -100.0f)
        return 0.0f;
    return std::pow (10.0f, db / 20.0f);
}

float peakDb (const float* left, const float* right, int n) noexcept
{
    // Four lanes per channel; NaN samples are passed over as the one-lane maximum did.
    const float p = std::max (dsp::blockPeak (left, n), dsp::blockPeak (right, n));
    // Written as a negated test so that NaN fails it too; silence would otherwise reach log10(0).
    // A peak of 0.5 reads about -6.02 dB.
    if (! (p > 0.0f) || ! std::isfinite (p))
        return -100.0f;
    return std::max (-100.0f, 20.0f * std::log10 (p));
}

/** Ramps both channels from current to target over n samples; current ends at target. */
void applyGainRamp (float* left, float* right, int n, float& current, float target) noexcept
{
    if (current == 1.0f && target == 1.0f)
        return;
    // The gain steps before it is used, so the last sample gets the target: 1.0 to 0.5 over 4
    // samples applies 0.875, 0.75, 0.625 and 0.5.
    const float step = (target - current) / (float) std::max (n, 1);
    float g = current;
    for (int i = 0; i < n; ++i)
    {
        g += step;
        left[i] *= g;
        right[i] *= g;
    }
    // Storing the target itself drops the rounding error of the sums, so a return to unity is
    // exactly 1 and the early exit above applies again.
    current = target;
}

// The index must be valid, as the parameter info is read without a null test; writeInner checks it
// against numParams first. A non-finite value becomes the default.
float clampToParam (const InsertEffect& fx, int index, float value) noexcept
{
    const auto* info = fx.paramInfo (index);
    if (! std::isfinite (value))
        return info->def;
    return juce::jlimit (info->min, info->max, value);
}

// When several parameters share the name the last one wins; -1 means there is none.
int findLastParamNamed (const InsertEffect& fx, const char* name)
{
    int found = -1;
    for (int i = 0; i < fx.numParams(); ++i)
        if (std::strcmp (fx.paramInfo (i)->name, name) == 0)
            found = i;
    return found;
}

void installDefaultKeyOptions (InsertEffect& fx, bool chainKey)
{
    fx.isInnerEffect = true;
    const int key = fx.keyParamIndex();
    if (key < 0 || key >= fx.numParams())
        return;
    // Replaced by the chain editor's model with the host's key sources.
    fx.keyOptions = []
    { return std::vector<KeyOption> { { 0, "Internal", true }, { 1, "Sidechain", true } }; };
    // The values 0 and 1 match the option numbers above and the key source numbers that
    // runPosition tests.
    fx.setParamClamped (key, chainKey ? 1.0f : 0.0f);
}
} // namespace

Core::Core (EffectFactory& effectFactory, bool createDefaults) : factory (effectFactory)
{
    for (auto& b : bypassed)
        b.store (false, std::memory_order_relaxed);
    for (auto& p : published)
        p.store (nullptr, std::memory_order_relaxed);
    constexpr int initialOrder[numSlots] = { kindGate, kindEq, kindCompressor, -1, -1, -1 };
    for (int p = 0; p < numSlots; ++p)
        order[(size_t) p].store (initialOrder[p], std::memory_order_relaxed);
    for (size_t i = 0; i < 3; ++i)
    {
        lookaheadIndex[i].store (-1, std::memory_order_relaxed);
        savedLookahead[i].store (initialLookaheadMs[i], std::memory_order_relaxed);
    }
    // The rate is still 0 here, so these effects are made and published but not prepared; prepare
    // does that for every owned effect later.
    if (createDefaults)
        for (int k : initialOrder)
            if (k >= 0)
                ensure (k);
}

Core::~Core() = default;

int Core::lookaheadSlot (int kind) noexcept
{
    for (int i = 0; i < 3; ++i)
        if (lookaheadKinds[i] == kind)
            return i;
    return -1;
}

// Reads maxBlock, so that must be stored first. It reallocates, so it may run only before the kind
// is published or while audio is stopped.
void Core::sizeKindState (int kind)
{
    auto& s = kindState[(size_t) kind];
    const auto block = (size_t) maxBlock.load (std::memory_order_relaxed);
    s.ringLeft.assign ((size_t) ringLength, 0.0f);
    s.ringRight.assign ((size_t) ringLength, 0.0f);
    s.writePos = 0;
    for (auto* buffer : { &s.wetLeft, &s.wetRight, &s.dryLeft, &s.dryRight })
        buffer->assign (block, 0.0f);
}

bool Core::ensure (int kind, const BeforePublish& beforePublish)
{
    if (kind < 0 || kind >= numKinds)
        return false;
    if (isCreated (kind))
        return true;

    // Held until the kind is published, so prepare cannot change the rate or block size between
    // reading them and using them. beforePublish runs under this non-recursive lock and must not
    // call prepare or make another kind.
    const std::lock_guard<std::mutex> guard (structureLock);
    std::unique_ptr<InsertEffect> fx;
    factory.createEffectByKind (fx, kind);
    if (fx == nullptr)
        return false;

    const double sampleRate = rate.load (std::memory_order_relaxed);
    const int block = maxBlock.load (std::memory_order_relaxed);
    const bool withChainKey = chainKey.load (std::memory_order_relaxed);

    auto readyForAudio = [&] (InsertEffect& e)
    {
        installDefaultKeyOptions (e, withChainKey);
        e.allocateMeteringBuffers();
        if (sampleRate > 0.0)
        {
            e.sampleRate.store (sampleRate);
            e.prepare (sampleRate, block);
            e.reset();
        }
    };

    readyForAudio (*fx);
    // The dynamic EQ is made together with the EQ. If the factory returns none, the EQ is still
    // published and activeEffect falls back to it.
    if (kind == kindEq && dynEq == nullptr)
    {
        std::unique_ptr<InsertEffect> made;
        factory.createDynamicEq (made);
        if (made != nullptr)
        {
            readyForAudio (*made);
            dynEq = std::move (made);
        }
    }

    if (sampleRate > 0.0)
        sizeKindState (kind);

    // Found before the kind is published, so a thread that acquires the effect pointer also sees
    // its look-ahead index.
    if (const int slot = lookaheadSlot (kind); slot >= 0)
        lookaheadIndex[(size_t) slot].store (findLastParamNamed (*fx, "Lookahead"), std::memory_order_relaxed);

    // Ownership moves before the callback because setPendingInnerParam looks the effect up in
    // inner, not among the published pointers.
    inner[(size_t) kind] = std::move (fx);
    if (beforePublish)
        beforePublish (*inner[(size_t) kind], kind == kindEq ? dynEq.get() : nullptr);
    // After the owner's stored state, which may publish the kind's bypass flag.
    kindState[(size_t) kind].mix = bypassed[(size_t) kind].load (std::memory_order_relaxed) ? 0.0f : 1.0f;

    // Stored before the EQ's own entry, so a thread that has acquired the EQ pointer finds the
    // dynamic EQ on a later read.
    if (kind == kindEq && dynEq != nullptr)
        publishedDynEq.store (dynEq.get(), std::memory_order_release);
    published[(size_t) kind].store (inner[(size_t) kind].get(), std::memory_order_release);
    return true;
}

// Rejected entries leave a hole rather than closing up: { 5, 5, 99, 2, -3, 2 } becomes { 5, -1,
// -1, 2, -1, -1 }.
std::array<int, numSlots> Core::setOrder (const int requested[numSlots])
{
    std::array<int, numSlots> cleaned {};
    for (int p = 0; p < numSlots; ++p)
    {
        int k = requested[p];
        if (k < 0 || k >= numKinds)
            k = -1;
        // The first occurrence keeps its place. A repeated kind would run the same effect
        // instance, ring and mix twice in one chunk.
        for (int q = 0; q < p && k >= 0; ++q)
            if (cleaned[(size_t) q] == k)
                k = -1;
        cleaned[(size_t) p] = k;
    }
    for (int p = 0; p < numSlots; ++p)
        order[(size_t) p].store (cleaned[(size_t) p], std::memory_order_relaxed);
    return cleaned;
}

int Core::orderAt (int position) const noexcept
{
    return position >= 0 && position < numSlots ? order[(size_t) position].load (std::memory_order_relaxed) : -1;
}

InsertEffect* Core::createdEffect (int kind) const noexcept
{
    if (kind < 0 || kind >= numKinds)
        return nullptr;
    return published[(size_t) kind].load (std::memory_order_acquire);
}

InsertEffect* Core::activeEffect (int kind) const noexcept
{
    if (kind == kindEq && dynamicMode.load (std::memory_order_relaxed))
        if (auto* dyn = dynamicEq())
            return dyn;
    return createdEffect (kind);
}

// Uses the same clamp as runPosition, so the reported latency equals the dry delay. A delay of
// 4096 would wrap round to the sample just written.
int Core::kindLatency (int kind) const noexcept
{
    const auto* fx = activeEffect (kind);
    return fx != nullptr ? std::clamp (fx->latencySamples(), 0, maxLatencySamples) : 0;
}

void Core::writeInner (int kind, int innerIndex, float value, InsertEffect* kindEffect, InsertEffect* dyn)
{
    if (kindEffect == nullptr || innerIndex < 0)
        return;

    // Checked before the EQ routing. With Live on, an edit to 5.0 is clamped and saved while the
    // effect is held at 0; applyLive(false) then writes the saved value back.
    if (live.load (std::memory_order_relaxed))
        if (const int slot = lookaheadSlot (kind); slot >= 0)
            if (innerIndex == lookaheadIndex[(size_t) slot].load (std::memory_order_relaxed) && innerIndex < kindEffect->numParams())
            {
                // Kept for when Live ends; the effect itself stays without look-ahead.
                savedLookahead[(size_t) slot].store (clampToParam (*kindEffect, innerIndex, value), std::memory_order_relaxed);
                kindEffect->setParamClamped (innerIndex, 0.0f);
                return;
            }

    // Parameters common to both EQs are written to both, so switching dynamicMode finds the same
    // settings on either side.
    if (kind == kindEq && innerIndex < eqParamCount)
    {
        kindEffect->setParamClamped (innerIndex, value);
        if (dyn != nullptr)
            dyn->setParamClamped (innerIndex, value);
        return;
    }

    // Indices past the shared range go to one effect only: the dynamic EQ if it exists and dynamic
    // mode is on, else the kind's own effect.
    auto* target = (kind == kindEq && dyn != nullptr && dynamicMode.load (std::memory_order_relaxed)) ? dyn : kindEffect;
    target->setParamClamped (innerIndex, value);
}

void Core::setInnerParam (int kind, int innerIndex, float value)
{
    writeInner (kind, innerIndex, value, createdEffect (kind), kind == kindEq ? dynamicEq() : nullptr);
}

void Core::setPendingInnerParam (int kind, int innerIndex, float value)
{
    // Needed here because inner is indexed directly, whereas setInnerParam relies on the range
    // check in createdEffect.
    if (kind < 0 || kind >= numKinds)
        return;
    writeInner (kind, innerIndex, value, inner[(size_t) kind].get(), kind == kindEq ? dynEq.get() : nullptr);
}

void Core::applyLive (bool on)
{
    for (size_t slot = 0; slot < 3; ++slot)
    {
        auto* fx = createdEffect (lookaheadKinds[slot]);
        const int index = lookaheadIndex[slot].load (std::memory_order_relaxed);
        // A kind that is not published, or has no look-ahead parameter, is passed over and its
        // saved value stays as it was.
        if (fx == nullptr || index < 0 || index >= fx->numParams())
            continue;
        if (on)
        {
            savedLookahead[slot].store (fx->getParam (index), std::memory_order_relaxed);
            fx->setParamClamped (index, 0.0f);
        }
        else
        {
            fx->setParamClamped (index, savedLookahead[slot].load (std::memory_order_relaxed));
        }
    }
    live.store (on, std::memory_order_relaxed);
}

void Core::prepare (double sampleRate, int blockSize)
{
    const std::lock_guard<std::mutex> guard (structureLock);
    rate.store (sampleRate, std::memory_order_relaxed);
    // Buffers hold at least 512 samples, so a block size of 64 still gives 512. process cuts
    // longer blocks to this size.
    const int block = std::max (512, blockSize);
    maxBlock.store (block, std::memory_order_relaxed);
    keyScratchLeft.assign ((size_t) block, 0.0f);
    keyScratchRight.assign ((size_t) block, 0.0f);
    silence.assign ((size_t) block, 0.0f);

    auto prepareOne = [&] (InsertEffect* fx)
    {
        if (fx == nullptr)
            return;
        fx->sampleRate.store (sampleRate);
        fx->prepare (sampleRate, block);
        fx->reset();
    };
    for (auto& fx : inner)
        prepareOne (fx.get());
    prepareOne (dynEq.get());

    for (int k = 0; k < numKinds; ++k)
        if (inner[(size_t) k] != nullptr)
        {
            sizeKindState (k);
            kindState[(size_t) k].mix = bypassed[(size_t) k].load (std::memory_order_relaxed) ? 0.0f : 1.0f;
        }

    // A full fade lasts 5 ms: at 44100 Hz that is 220 samples, a step of 1/220. The floor of 16
    // samples keeps it from becoming a jump at very low rates.
    crossfadeStep = 1.0f / (float) std::max (16, (int) (sampleRate * 0.005));
    // The trims start at their targets, so the first chunk does not ramp from an earlier gain.
    currentInputGain = trimGain (inputTrimDb.load (std::memory_order_relaxed));
    currentOutputGain = trimGain (outputTrimDb.load (std::memory_order_relaxed));
}

void Core::reset()
{
    // Only published kinds: the state of a kind that ensure is making belongs to it.
    for (int k = 0; k < numKinds; ++k)
    {
        auto* fx = createdEffect (k);
        if (fx == nullptr)
            continue;
        fx->reset();
        // The write position can stay where it is, since a ring full of zeros reads the same from
        // anywhere.
        auto& s = kindState[(size_t) k];
        std::fill (s.ringLeft.begin(), s.ringLeft.end(), 0.0f);
        std::fill (s.ringRight.begin(), s.ringRight.end(), 0.0f);
        s.mix = bypassed[(size_t) k].load (std::memory_order_relaxed) ? 0.0f : 1.0f;
    }
    if (auto* dyn = dynamicEq())
        dyn->reset();
}

void Core::process (float* left, float* right, const float* keyLeft, const float* keyRight, int n)
{
    if (n <= 0 || left == nullptr || right == nullptr)
        return;
    const int block = maxBlock.load (std::memory_order_relaxed);
    // With n = 1200 and a block of 512 the chunks are 512, 512 and 176. The key pointers go down
    // unshifted with the offset beside them, because they may be null.
    for (int offset = 0; offset < n; offset += block)
        processChunk (left + offset, right + offset, keyLeft, keyRight, std::min (block, n - offset), offset);
}

void Core::processChunk (float* left, float* right, const float* keyLeft, const float* keyRight, int n, int offset)
{
    applyGainRamp (left, right, n, currentInputGain, trimGain (inputTrimDb.load (std::memory_order_relaxed)));
    inputPeakDb.store (peakDb (left, right, n), std::memory_order_relaxed);

    const float* chainKeyLeft = nullptr;
    const float* chainKeyRight = nullptr;
    if (chainKey.load (std::memory_order_relaxed) && keyLeft != nullptr)
    {
        chainKeyLeft = keyLeft + offset;
        // A mono key feeds both sides.
        chainKeyRight = (keyRight != nullptr ? keyRight : keyLeft) + offset;
    }

    for (int p = 0; p < numSlots; ++p)
    {
        const int k = order[(size_t) p].load (std::memory_order_relaxed);
        if (k >= 0 && k < numKinds)
            runPosition (p, k, left, right, chainKeyLeft, chainKeyRight, n, offset);
    }

    applyGainRamp (left, right, n, currentOutputGain, trimGain (outputTrimDb.load (std::memory_order_relaxed)));
    outputPeakDb.store (peakDb (left, right, n), std::memory_order_relaxed);
}

void Core::processInner (InsertEffect& e, float* left, float* right, const float* keyLeft, const float* keyRight, int n)
{
    if (meterInnerEffects)
        e.processMetered (left, right, keyLeft, keyRight, n);
    else
        e.processWithKey (left, right, keyLeft, keyRight, n);
}

void Core::runPosition (int p, int k, float* left, float* right, const float* chainKeyLeft, const float* chainKeyRight, int n, int offset)
{
    // Fetched once, so the whole chunk uses one effect even if dynamicMode changes meanwhile. Both
    // EQs share the ring and mix of the EQ kind.
    InsertEffect* e = activeEffect (k);
    if (e == nullptr)
        return;
    auto& s = kindState[(size_t) k];
    if ((int) s.wetLeft.size() < n || s.ringLeft.size() != (size_t) ringLength)
        return; // made before the first prepare: passes through until prepared

    // Key routing.
    const float* useKeyLeft = nullptr;
    const float* useKeyRight = nullptr;
    const int keyIndex = e->keyParamIndex();
    const bool hasKey = keyIndex >= 0 && keyIndex < e->numParams();
    if (hasKey)
    {
        const float raw = e->getParam (keyIndex);
        // The rounded value selects the key: 0 is the slot's own input, 1 the chain key, and 2 or
        // more the buffer supplied for this position. A non-finite value counts as 0.
        const int v = std::isfinite (raw) ? (int) std::lround (raw) : 0;
        const float* suppliedLeft = slotKeyLeft[(size_t) p];
        const float* suppliedRight = slotKeyRight[(size_t) p] != nullptr ? slotKeyRight[(size_t) p] : suppliedLeft;
        if (v >= 2)
        {
            // Without a supplied buffer, the two type codes below get zeros, while other effects
            // get null pointers, just as source 0 does.
            if (suppliedLeft != nullptr)
            {
                useKeyLeft = suppliedLeft + offset;
                useKeyRight = suppliedRight + offset;
            }
            else if ((e->typeCode() == 4 || e->typeCode() == 29) && (int) silence.size() >= n)
            {
                useKeyLeft = silence.data();
                useKeyRight = silence.data();
            }
        }
        else
        {
            const float* baseLeft = v == 1 ? chainKeyLeft : nullptr;
            const float* baseRight = v == 1 ? chainKeyRight : nullptr;
            if (suppliedLeft != nullptr && (int) keyScratchLeft.size() >= n)
            {
                // Passing a key buffer replaces the null that stands for the slot's own input, so
                // that input has to be added in: 0.3 from the slot plus 0.2 supplied gives a key
                // of 0.5.
                if (v == 0)
                {
                    baseLeft = left;
                    baseRight = right;
                }
                for (int i = 0; i < n; ++i)
                {
                    keyScratchLeft[(size_t) i] = (baseLeft != nullptr ? baseLeft[i] : 0.0f) + suppliedLeft[offset + i];
                    keyScratchRight[(size_t) i] = (baseRight != nullptr ? baseRight[i] : 0.0f) + suppliedRight[offset + i];
                }
                useKeyLeft = keyScratchLeft.data();
                useKeyRight = keyScratchRight.data();
            }
            else
            {
                useKeyLeft = baseLeft;
                useKeyRight = baseRight;
            }
        }
    }

    const int latency = std::clamp (e->latencySamples(), 0, maxLatencySamples);
    const bool b = bypassed[(size_t) k].load (std::memory_order_relaxed);
    const bool fullyOff = b && s.mix <= 0.0f;
    const bool dryHeard = b || s.mix < 1.0f; // bypassed, or fading in or out

    // Dry path, aligned with the effect's latency so a slot's delay never changes with bypass.
    // The ring is always written; it is read only while the dry signal is heard.
    float* dryLeft = s.dryLeft.data();
    float* dryRight = s.dryRight.data();
    if (latency > 0 && ! dryHeard)
    {
        const uint32_t run = std::min ((uint32_t) n, (uint32_t) ringLength - s.writePos);
        std::copy (left, left + run, s.ringLeft.data() + s.writePos);
        std::copy (right, right + run, s.ringRight.data() + s.writePos);
        std::copy (left + run, left + n, s.ringLeft.data());
        std::copy (right + run, right + n, s.ringRight.data());
        s.writePos = (s.writePos + (uint32_t) n) & ringMask;
    }
    else if (latency > 0)
    {
        for (int i = 0; i < n; ++i)
        {
            s.ringLeft[s.writePos] = left[i];
            s.ringRight[s.writePos] = right[i];
            // The current sample is written before the delayed one is read: at position 100 with
            // latency 64 this reads position 36. As the ring is also filled while the effect is
            // fully in, a fade-out has its history at once.
            const uint32_t r = (s.writePos - (uint32_t) latency) & ringMask;
            dryLeft[i] = s.ringLeft[r];
            dryRight[i] = s.ringRight[r];
            s.writePos = (s.writePos + 1) & ringMask;
        }
    }
    else if (fullyOff)
    {
        // With no latency the dry signal is the input itself, so the buffers already hold the
        // result.
        return;
    }
    else if (b || s.mix < 1.0f)
    {
        // Also at the first sample of a fade-out (bypassed while mix is still 1).
        std::copy (left, left + n, dryLeft);
        std::copy (right, right + n, dryRight);
    }

    if (fullyOff)
    {
        std::copy (dryLeft, dryLeft + n, left);
        std::copy (dryRight, dryRight + n, right);
        return;
    }

    // The effect did not run while fully off, so its state is from before the bypass; it is
    // cleared before the fade-in lets it be heard.
    if (! b && s.mix == 0.0f)
        e->reset();

    if (! dryHeard)
    {
        // Fully in: the effect runs in place.
        if (hasKey)
            processInner (*e, left, right, useKeyLeft, useKeyRight, n);
        else
            processInner (*e, left, right, nullptr, nullptr, n);
        return;
    }

    // The dry copy is delayed by the reported latency and the effect delays this one itself, so
    // the two line up in time when mixed.
    float* wetLeft = s.wetLeft.data();
    float* wetRight = s.wetRight.data();
    std::copy (left, left + n, wetLeft);
    std::copy (right, right + n, wetRight);
    if (hasKey)
        processInner (*e, wetLeft, wetRight, useKeyLeft, useKeyRight, n);
    else
        processInner (*e, wetLeft, wetRight, nullptr, nullptr, n);

    float mix = s.mix;
    for (int i = 0; i < n; ++i)
    {
        // The limits make a fade end on exactly 0 or 1, which the equality test before reset and
        // the in-place path depend on. If bypass flips halfway, the fade turns round from the
        // current mix.
        mix = b ? std::max (mix - crossfadeStep, 0.0f) : std::min (mix + crossfadeStep, 1.0f);
        left[i] = dryLeft[i] * (1.0f - mix) + wetLeft[i] * mix;
        right[i] = dryRight[i] * (1.0f - mix) + wetRight[i] * mix;
    }
    // Kept for the next chunk, as a fade may be longer than one chunk.
    s.mix = mix;
}
} // namespace ChannelStrip
