/*
 * Supplies the behaviour that effects inherit: starting values, bounded parameter writes, the
 * change stamp and the restoring of stored values. A stored value passes from restoreStoredParams
 * through the effect's own index mapping into setParamClamped, which bounds it by the effect's
 * ParamInfo before it reaches the atomic params array. changeStamp reads that array back through
 * getParam.
 */
#include "effects/core/InsertEffect.h"

#include "platform/ChangeStamp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

InsertEffect::InsertEffect()
{
    for (auto& source : extraKeySources)
        source.store (-1, std::memory_order_relaxed);
    for (auto& r : readouts)
        r.store (0.0f, std::memory_order_relaxed);
    for (size_t i = 0; i < (size_t) historyLength; ++i)
    {
        inHistory[i].store (-100.0f, std::memory_order_relaxed);
        outHistory[i].store (-100.0f, std::memory_order_relaxed);
        keyHistory[i].store (-100.0f, std::memory_order_relaxed);
        reductionHistory[i].store (0.0f, std::memory_order_relaxed);
    }
    // Zeros, not defaults: numParams and paramInfo are pure virtual and cannot be called from this
    // constructor, so setParamsToDefaults has to run once the derived object exists, as
    // createEffect does.
    for (auto& p : params)
        p.store (0.0f, std::memory_order_relaxed);
}

InsertEffect::~InsertEffect() = default;

std::uint64_t InsertEffect::changeStamp() const
{
    ChangeStamp stamp { serial };
    stamp.add ((std::uint64_t) (std::uint32_t) typeCode());
    const int np = std::clamp (numParams(), 0, maxParams);
    // Each count goes in ahead of its values, so a value moving from the parameters to the state
    // values still changes the sequence.
    stamp.add ((std::uint64_t) np);
    for (int p = 0; p < np; ++p)
        stamp.add (ChangeStamp::bitsOf (getParam (p)));
    const int extra = std::max (0, stateValueCount());
    stamp.add ((std::uint64_t) extra);
    for (int e = 0; e < extra; ++e)
        stamp.add (ChangeStamp::bitsOf (stateValue (e)));
    for (const auto& key : extraKeySources)
        stamp.add ((std::uint64_t) (std::uint32_t) key.load (std::memory_order_relaxed));
    stamp.add ((std::uint64_t) presetName.hashCode64());
    return stamp.value;
}

// Drops the key signal; an effect that listens to a key must override this.
void InsertEffect::processWithKey (float* left, float* right, const float*, const float*, int numSamples)
{
    process (left, right, numSamples);
}

void InsertEffect::setParamClamped (int index, float value)
{
    if (index < 0 || index >= numParams() || index >= maxParams)
        return;
    const auto* info = paramInfo (index);
    if (info == nullptr)
        return;

    // NaN passes both range comparisons, so non-finite values are caught first:
    // they would otherwise reach integer casts and the audio.
    float v = info->def;
    if (std::isfinite (value))
        v = value < info->min ? info->min : (value > info->max ? info->max : value);
    params[(size_t) index].exchange (v);
}

void InsertEffect::setParamsToDefaults()
{
    const int n = juce::jmin (numParams(), maxParams);
    for (int i = 0; i < n; ++i)
        if (const auto* info = paramInfo (i))
            params[(size_t) i].exchange (info->def);
}

void InsertEffect::allocateMeteringBuffers()
{
    // dryRingL stands for all three buffers: once it is filled, a repeated call neither
    // reallocates nor clears them.
    if (dryRingL.empty())
    {
        dryRingL.assign ((size_t) dryRingLength, 0.0f);
        dryRingR.assign ((size_t) dryRingLength, 0.0f);
        dryDelayed.assign ((size_t) dryBlockMax * 2, 0.0f);
    }
}

void restoreStoredParams (InsertEffect& effect, const float* values, int numValues, int storedLayoutCount)
{
    if (values == nullptr || numValues <= 0)
        return;

    const int n = effect.numParams();
    if (storedLayoutCount > 0)
    {
        // The smallest count wins: a layout of 12 with 10 parameters and 8 values applies 8.
        const int count = juce::jmin (storedLayoutCount, n, numValues);
        for (int i = 0; i < count; ++i)
        {
            const int target = effect.mapStoredParamIndex (i);
            if (target >= 0 && target < n)
                effect.setParamClamped (target, values[i]);
        }
        return;
    }

    // The limit keeps an override's larger answer from reading past the end of values.
    const int count = juce::jlimit (0, numValues, effect.storedParamCount (numValues));
    for (int i = 0; i < count; ++i)
    {
        const int target = effect.mapStoredParamIndex (i);
        if (target >= 0 && target < n)
            effect.setParamClamped (target, values[i]);
    }
}
