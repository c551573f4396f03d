/*
 * Keeps one key and parameter 0 of the linked effects in step. forEachLinked finds the effects and
 * hands the visitor a setter for each; sync uses it to take over a turned knob, and bump runs sync
 * before it moves the key. The serials kept from the last sync tell a turned knob from a newly
 * linked effect.
 */
#include "mainwindow/TransposeLink.h"

#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
/** The index of the first parameter named "Toolbar", or -1. */
int toolbarParam (const InsertEffect& e)
{
    for (int i = 0; i < e.numParams(); ++i)
        if (auto* info = e.paramInfo (i); info != nullptr && juce::String (info->name) == "Toolbar")
            return i;
    return -1;
}

bool isLinked (const InsertEffect& e)
{
    // Parameter 0 carries the key, so an effect without parameters cannot be linked.
    if (e.typeCode() != TransposeLink::transposerType || e.numParams() < 1)
        return false;
    const int p = toolbarParam (e);
    return p >= 0 && e.getParam (p) >= 0.5f;
}

/** Halves to even, as the key counts a value of 2.5 as 2. */
int rounded (float v)
{
    return std::isfinite (v) ? (int) std::nearbyint (v) : 0;
}
} // namespace

void TransposeLink::forEachLinked (const std::vector<InsertEffect*>& slots, const Visitor& visitor)
{
    for (auto* effect : slots)
    {
        if (effect == nullptr)
            continue;
        if (isLinked (*effect))
            visitor (*effect, effect->getParam (0), [effect] (float v)
                     { effect->setParamClamped (0, v); });
        // Inner effects are written through the setter supplied with them. It is captured by
        // reference, so a visitor must use its set during the call and not keep it.
        effect->forEachInnerEffect ([&visitor] (InsertEffect& inner, const InsertEffect::ParamSetter& setInner)
                                    {
                                        if (isLinked (inner))
                                            visitor (inner, inner.getParam (0), [&setInner] (float v)
                                                     { setInner (0, v); }); });
    }
}

bool TransposeLink::sync (const std::vector<InsertEffect*>& slots)
{
    std::set<uint64_t> seen;
    bool changed = false;
    int candidate = key;
    forEachLinked (slots, [&] (InsertEffect& e, float value, const Setter& set)
                   {
                       seen.insert (e.serial);
                       const int r = rounded (value);
                       if (linked.count (e.serial) != 0)
                       {
                           // Only the first turned knob counts: with key 2, one effect turned to 5
                           // and a later one to 7, the candidate is 5 and the second pass brings
                           // the other to 5.
                           if (! changed && r != key)
                           {
                               candidate = r;
                               changed = true;
                           }
                       }
                       else if (r != key)
                       {
                           set ((float) key);
                       } });
    // Replaced on every pass, so an effect unlinked for one pass counts as new when it returns and
    // takes the key.
    linked = std::move (seen);
    if (! changed)
        return false;
    key = juce::jlimit (minKey, maxKey, candidate);
    // This pass also reaches effects that were given the old key above, and the turned one itself
    // when its value lay outside the range.
    forEachLinked (slots, [this] (InsertEffect&, float value, const Setter& set)
                   {
                       if (rounded (value) != key)
                           set ((float) key); });
    return true;
}

void TransposeLink::bump (const std::vector<InsertEffect*>& slots, int delta)
{
    // A knob turned since the last pass is taken over first: with key 2 and a knob at 5, a delta
    // of 1 gives 6. Without this the turn would be overwritten.
    sync (slots);
    key = delta == 0 ? 0 : juce::jlimit (minKey, maxKey, key + delta);
    forEachLinked (slots, [this] (InsertEffect&, float, const Setter& set)
                   { set ((float) key); });
}

juce::String TransposeLink::readout (int k)
{
    // "Key {}" is the musical key; the table's "Key " is a key of the keyboard.
    return tr ("Key {}").replace ("{}", juce::String (k > 0 ? "+" : "") + juce::String (k));
}
