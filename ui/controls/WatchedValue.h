#pragma once

// A value of a control that tells its owner of every write that changes it,
// however it is written (the control's own gestures, the owner, a linked
// strip), so that an owner can keep a copy of it elsewhere. Reads as the plain
// value. Message thread.

#include <functional>

template <typename T>
class WatchedValue
{
public:
    WatchedValue (T initial) : value (initial) {}
    WatchedValue (const WatchedValue&) = delete;
    /** Writes the other's value; the owner's onWrite stays this one's. */
    WatchedValue& operator= (const WatchedValue& other) { return *this = other.get(); }

    WatchedValue& operator= (T next)
    {
        // Compared as "not equal" so that a NaN written is passed on as well.
        const bool changed = ! (next == value);
        value = next;
        if (changed && onWrite != nullptr)
            onWrite (value);
        return *this;
    }
    operator T() const noexcept { return value; }
    T get() const noexcept { return value; }

    /** Called after a write that changed the value. */
    std::function<void (T)> onWrite;

private:
    T value;
};
