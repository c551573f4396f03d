#pragma once

// One store into the engine's channel record from the message thread, shared by the
// channel's record writer and the strip's sync: a field is stored only when it changes, so the
// audio thread's cache line is not dirtied by a tick that moved nothing.

#include <atomic>

/** Stores value unless the field already holds it (a NaN is always stored); the field is a
    std::atomic or a TrackedAtomic. */
template <typename Field, typename V>
void publishField (Field& field, V value)
{
    using T = decltype (field.load());
    const auto v = (T) value;
    if (! (field.load (std::memory_order_relaxed) == v))
        field.store (v);
}
