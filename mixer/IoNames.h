#pragma once

// The program-wide user names of device input and output channels and pairs,
// Sum buses and Group buses, and the default name of each when the user has
// given none. Keys are a kind prefix, ":" and the number ("ip:2", "b:7"); a
// key is stored only with a non-empty name of at most 24 characters.
// Listeners are told after every change; code that changes many names at once
// holds a ChangeBatch around the changes, and its listeners are told once at
// the end. Message thread only; nothing here is locked.

#include "ui/look/text/TextHelpers.h"

#include <juce_core/juce_core.h>

#include <map>

namespace IoNames
{
enum Kind
{
    InMono = 0,
    InPair = 1,
    OutMono = 2,
    OutPair = 3,
    Bus = 4,
    Group = 5
};

/** The longest stored name, in characters. */
constexpr int maxNameLength = 24;

/** The store key of a kind and number: "im", "ip", "om", "op", "b" or "g", ":" and n. */
juce::String keyOf (Kind kind, int n);

/** The store, ordered by key. */
std::map<juce::String, juce::String>& names();

/** Whether default names use the hardware's channel names (true at start). */
bool& namesFollowHardware();

/** Told after every change of the store (the main window saves the names and rebuilds the strips'
    lists). A listener removes itself before it goes; one may be added or removed while the
    listeners are told. */
class Listener
{
public:
    virtual ~Listener() = default;
    virtual void ioNamesChanged() = 0;
};
void addListener (Listener* listener);
void removeListener (Listener* listener);

/** Tells every listener now, or at the end of the open batch. For changes made without set and
    rename (fromVar, names() written directly). */
void notifyChanged();

/** While one lives, changes tell nobody; when the outermost batch ends the listeners are told
    once, whether or not anything changed in between (so a batch may wrap direct writes to
    names()). Batches nest. */
class ChangeBatch
{
public:
    ChangeBatch();
    ~ChangeBatch();
    ChangeBatch (const ChangeBatch&) = delete;
    ChangeBatch& operator= (const ChangeBatch&) = delete;
};

/** The stored name, or an empty text. */
juce::String get (Kind kind, int n);
/** Stores the first 24 characters of name (an empty one erases the key), then tells the listeners. */
void set (Kind kind, int n, const juce::String& name);
/** The user-level rename: a pair's two mono channels follow as "name L" / "name R" (the name cut
    to 22 characters); a reset erases a channel name only while it is still the derived one.
    Tells the listeners once. */
void rename (Kind kind, int n, const juce::String& name);
/** The name shown when the user has given none. */
juce::String defaultName (Kind kind, int n);

/** One string property per stored name, in key order. */
juce::var toVar();
/** Empties the store, then stores each property of an object whose text is not empty (no length
    limit, no notification). */
void fromVar (const juce::var& value);
} // namespace IoNames

/** Channel names of the opened hardware, entry 0 for channel 1; empty before a device opens. */
extern juce::StringArray hardwareInputNames, hardwareOutputNames;
