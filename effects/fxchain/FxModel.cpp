/*
 * Edits and queries the chain through its parameters, so that a change made here reaches the core
 * by way of syncParameters in the next block. Slot edits keep a kind in one slot at a time, and
 * inner parameters are reached through their mirrors in the layout. Inner effects are handed out
 * only for direct access and to connect their key menus to the chain's.
 */
#include "effects/fxchain/FxModel.h"

#include <cmath>

namespace ChannelStrip
{
int FxModel::slotKind (int slot) const
{
    if (slot < 0 || slot >= numSlots)
        return -1;
    const float v = effect.getParam (slot);
    return std::isfinite (v) ? (int) std::lround (v) - 1 : -1;
}

// Searching for -1 finds the first empty slot.
int FxModel::findSlotOfKind (int kind) const
{
    for (int s = 0; s < slotCount(); ++s)
        if (slotKind (s) == kind)
            return s;
    return -1;
}

// If the kind already sits in another slot, the two trade places. With kind 5 in slot 0 and kind 2
// in slot 1, setting slot 0 to kind 2 writes 6 to slot 1 and then 3 to slot 0. Emptying a slot
// (-1) skips the search, as many slots may be empty.
bool FxModel::setSlotKind (int slot, int kind)
{
    if (slot < 0 || slot >= slotCount() || kind < -1 || kind >= numKinds)
        return false;
    const int old = slotKind (slot);
    if (old == kind)
        return true;
    if (kind != -1)
        if (const int other = findSlotOfKind (kind); other >= 0 && other != slot)
            effect.setParamClamped (other, (float) (old + 1));
    effect.setParamClamped (slot, (float) (kind + 1));
    return true;
}

bool FxModel::swapSlots (int a, int b)
{
    if (a < 0 || b < 0 || a >= slotCount() || b >= slotCount() || a == b)
        return false;
    // Both kinds are read before either write, since the first write replaces one of them.
    const int kindA = slotKind (a), kindB = slotKind (b);
    effect.setParamClamped (a, (float) (kindB + 1));
    effect.setParamClamped (b, (float) (kindA + 1));
    return true;
}

bool FxModel::isKindBypassed (int kind) const
{
    if (kind < 0 || kind >= numKinds)
        return false;
    return effect.getParam (layout.bypassIndex[(size_t) kind]) >= 0.5f;
}

void FxModel::setKindBypassed (int kind, bool bypassed)
{
    if (kind >= 0 && kind < numKinds)
        effect.setParamClamped (layout.bypassIndex[(size_t) kind], bypassed ? 1.0f : 0.0f);
}

bool FxModel::hasKindParam (int kind, int innerIndex) const
{
    return layout.mirrorOf (kind, innerIndex) >= 0;
}

// A parameter without a mirror cannot be changed through the chain, so its default is returned, or
// 0 while the kind has no active effect.
float FxModel::kindParamValue (int kind, int innerIndex) const
{
    if (const int index = layout.mirrorOf (kind, innerIndex); index >= 0)
        return effect.getParam (index);
    if (kind < 0 || kind >= numKinds)
        return 0.0f;
    const auto* fx = effect.getCore().activeEffect (kind);
    if (fx == nullptr || innerIndex < 0 || innerIndex >= fx->numParams())
        return 0.0f;
    return fx->paramInfo (innerIndex)->def;
}

// Does nothing for a parameter without a mirror.
void FxModel::setKindParamValue (int kind, int innerIndex, float value)
{
    if (const int index = layout.mirrorOf (kind, innerIndex); index >= 0)
        effect.setParamClamped (index, value);
}

float FxModel::eqBandParamValue (int i) const
{
    return i >= 0 && i < dynEqBandParams ? effect.getParam (layout.firstEqBand + i) : 0.0f;
}

void FxModel::setEqBandParamValue (int i, float value)
{
    if (i >= 0 && i < dynEqBandParams)
        effect.setParamClamped (layout.firstEqBand + i, value);
}

// Null until the kind has been created.
InsertEffect* FxModel::kindEffect (int kind) const
{
    if (kind < 0 || kind >= numKinds)
        return nullptr;
    const auto& core = effect.getCore();
    // core.dynamicMode follows the mode parameter only when a block is synced, so either one is
    // enough to choose the dynamic form.
    if (kind == kindEq && core.isCreated (kindEq) && core.dynamicEq() != nullptr
        && (isDynamicEq() || core.dynamicMode.load (std::memory_order_relaxed)))
        return core.dynamicEq();
    return core.createdEffect (kind);
}

void FxModel::wireInnerKey (InsertEffect& inner)
{
    if (inner.keyParamIndex() < 0)
        return;
    // Both providers refer to the chain effect, which outlives every inner effect.
    Effect* chain = &effect;
    // The providers capture the chain effect and not this model, so they still work once the model
    // is gone. They look up the chain's own provider on each call, so one set later is used too.
    inner.keyOptions = [chain]
    {
        std::vector<KeyOption> options { { 0, juce::translate ("Internal (input)"), true }, { 1, juce::translate ("FX Chain KEY"), true } };
        if (chain->keyOptions)
            for (auto& o : chain->keyOptions())
                if (o.code > 1)
                    options.push_back (o);
        return options;
    };
    inner.keyLabel = [chain] (int id)
    {
        if (id == 1)
            return juce::translate ("FX Chain KEY");
        return chain->keyLabel ? chain->keyLabel (id) : juce::String();
    };
}
} // namespace ChannelStrip
