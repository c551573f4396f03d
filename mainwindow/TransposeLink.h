#pragma once

// The toolbar's one musical key for the whole mixer: every Transposer (type
// 32) whose "Toolbar" parameter is On, in an insert slot or inside a composite
// effect, follows it. A knob turned on one linked effect moves the key and the
// others; a newly linked effect takes the key. Effects are told apart by their
// serial, so one made where a deleted one lived counts as newly linked.
// Message thread.

#include "effects/core/InsertEffect.h"

#include <functional>
#include <set>
#include <vector>

class TransposeLink
{
public:
    static constexpr int transposerType = 32;
    static constexpr int minKey = -12, maxKey = 12;

    using Setter = std::function<void (float)>;
    using Visitor = std::function<void (InsertEffect& effect, float value, const Setter& set)>;

    /** Calls visitor for every linked effect of slots (in order; null slots skipped), each
        slot's own effect before the effects inside it. */
    static void forEachLinked (const std::vector<InsertEffect*>& slots, const Visitor& visitor);

    /** Adopts the first change made on an effect linked at the last pass and brings every
        linked effect to the key; true when the key changed. */
    bool sync (const std::vector<InsertEffect*>& slots);

    /** Syncs, then sets the key to 0 (delta 0) or moves it by delta within -12..12, and writes it
        to every linked effect. */
    void bump (const std::vector<InsertEffect*>& slots, int delta);

    /** Loading a mixer state: the saved key, clamped. */
    void setKey (int newKey) { key = juce::jlimit (minKey, maxKey, newKey); }
    int getKey() const noexcept { return key; }

    /** "Key +3", "Key 0", "Key -5" (not translated). */
    static juce::String readout (int key);

private:
    int key = 0;
    std::set<uint64_t> linked;
};
