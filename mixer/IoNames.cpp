// The I/O name store and its default names. Message thread.

#include "mixer/IoNames.h"

#include "ui/look/text/Translation.h"

juce::StringArray hardwareInputNames, hardwareOutputNames;

namespace IoNames
{
namespace
{
juce::ListenerList<Listener>& listeners()
{
    // Made at the first call, so a listener can be added however early in start-up that happens.
    static juce::ListenerList<Listener> list;
    return list;
}

/** Open batches; while above 0, notifications wait for the outermost one's end. */
int batchDepth = 0;

bool isInputKind (Kind kind)
{
    return kind == InMono || kind == InPair;
}

/** The hardware name of channel n of a side, under the rules of the defaults; empty for none. */
juce::String hardwareName (bool input, int n)
{
    const auto& list = input ? hardwareInputNames : hardwareOutputNames;
    // Channels count from 1 and the list from 0. A number past the opened device's channels has no
    // hardware name, and the caller falls back to a numbered one.
    if (n < 1 || ! namesFollowHardware() || n > list.size())
        return {};
    return list[n - 1];
}

juce::String sidePrefix (bool input)
{
    return input ? juce::String ("In ") : tr ("Out ");
}
} // namespace

void addListener (Listener* listener)
{
    listeners().add (listener);
}

void removeListener (Listener* listener)
{
    listeners().remove (listener);
}

void notifyChanged()
{
    // A call inside a batch is dropped, not noted; the outermost batch tells the listeners at its
    // end anyway.
    if (batchDepth == 0)
        listeners().call ([] (Listener& l)
                          { l.ioNamesChanged(); });
}

ChangeBatch::ChangeBatch()
{
    ++batchDepth;
}

ChangeBatch::~ChangeBatch()
{
    // The count goes down first, since notifyChanged stays silent while it is above 0.
    if (--batchDepth == 0)
        notifyChanged();
}

juce::String keyOf (Kind kind, int n)
{
    switch (kind)
    {
        case InMono:
        case InPair:
        case OutMono:
        case OutPair:
            return IoNames::key ((int) kind, n);
        case Bus:
            return "b:" + juce::String (n);
        case Group:
            return "g:" + juce::String (n);
    }
    // Reached only by a value outside the enum; set stores nothing under the empty key.
    return {};
}

std::map<juce::String, juce::String>& names()
{
    static std::map<juce::String, juce::String> map;
    return map;
}

bool& namesFollowHardware()
{
    static bool follow = true;
    return follow;
}

juce::String get (Kind kind, int n)
{
    // Looked up with find, since operator[] would add an empty entry to a store that holds only
    // non-empty names.
    const auto it = names().find (keyOf (kind, n));
    return it == names().end() ? juce::String() : it->second;
}

void set (Kind kind, int n, const juce::String& name)
{
    const auto key = keyOf (kind, n);
    const auto text = name.substring (0, maxNameLength);
    if (key.isNotEmpty())
    {
        if (text.isNotEmpty())
            names()[key] = text;
        else
            names().erase (key);
    }
    notifyChanged();
}

void rename (Kind kind, int n, const juce::String& name)
{
    if (kind != InPair && kind != OutPair)
    {
        set (kind, n, name);
        return;
    }

    // Read before set overwrites it: the old pair name is what tells a derived channel name from
    // one the user typed.
    const auto old = get (kind, n);
    // Two characters are kept free for the suffix; with a full 24, set would cut " L" and " R" off
    // again and both channels would get the same name.
    const auto base = name.substring (0, maxNameLength - 2);
    const auto mono = kind == InPair ? InMono : OutMono;

    // Up to three calls of set follow, each of which notifies; the batch lives to the end of the
    // function and makes them one.
    const ChangeBatch batch;
    set (kind, n, name);
    // Pair 3 covers channels 5 and 6.
    for (auto [channel, suffix] : { std::pair<int, const char*> { 2 * n - 1, " L" }, { 2 * n, " R" } })
    {
        // A new pair name replaces whatever the two channels were called. On a reset with the old
        // name "Synth", a channel still called "Synth L" is erased, while one called "Lead" stays.
        if (base.isNotEmpty())
            set (mono, channel, base + suffix);
        else if (old.isNotEmpty() && get (mono, channel) == old.substring (0, maxNameLength - 2) + suffix)
            set (mono, channel, {});
    }
}

juce::String defaultName (Kind kind, int n)
{
    const bool input = isInputKind (kind);
    switch (kind)
    {
        case InMono:
        case OutMono:
        {
            const auto hw = hardwareName (input, n);
            return hw.isNotEmpty() ? hw : sidePrefix (input) + juce::String (n);
        }
        case InPair:
        case OutPair:
        {
            const auto left = hardwareName (input, 2 * n - 1);
            const auto right = hardwareName (input, 2 * n);
            // One missing name is enough to number the pair: input pair 2 becomes "In 3-4".
            if (left.isEmpty() || right.isEmpty())
                return sidePrefix (input) + juce::String (2 * n - 1) + "-" + juce::String (2 * n);
            if (left == right)
                return left;

            juce::String leftStem, rightStem;
            int leftNumber = 0, rightNumber = 0;
            if (splitNameNumber (left, leftStem, leftNumber) && splitNameNumber (right, rightStem, rightNumber)
                && leftStem == rightStem && rightNumber == leftNumber + 1)
                return leftStem + juce::String (leftNumber) + "-" + juce::String (rightNumber);

            const auto leftBase = stripSideSuffix (left, "L");
            const auto rightBase = stripSideSuffix (right, "R");
            // The last test makes sure a side suffix really came off the left name.
            if (leftBase.isNotEmpty() && leftBase == rightBase && leftBase != left)
                return leftBase;
            return left + " / " + right;
        }
        case Bus:
            return "Bus " + juce::String (n);
        case Group:
            return "Group " + juce::String (n);
    }
    return {};
}

juce::var toVar()
{
    // The var returned below holds the reference that keeps this object alive.
    auto* object = new juce::DynamicObject();
    for (auto& [key, name] : names())
        object->setProperty (key, name);
    return juce::var (object);
}

void fromVar (const juce::var& value)
{
    // Cleared before the value is looked at, so a value that is no object leaves the store empty.
    names().clear();
    if (auto* object = value.getDynamicObject())
        for (auto& property : object->getProperties())
        {
            const auto text = property.value.toString();
            if (text.isNotEmpty())
                names()[property.name.toString()] = text;
        }
}
} // namespace IoNames
