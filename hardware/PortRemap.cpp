/*
 * An id is moved in three steps: a decoder turns it into a 1-based channel or pair number,
 * remapChannel finds that channel's place in the new device row by device name, and an encoder
 * writes the new number as an id. Zero means "not this kind" from a decoder and "lost" from
 * remapChannel, so callers test for it before encoding. Whole strips and the user's port names go
 * through the same channel lookup, so ids and names move alike.
 */
#include "hardware/PortRemap.h"

#include <algorithm>
#include <limits>

namespace
{
// The device port ranges of the routing id formats. Ids below the long ranges name the first
// few channels or pairs; the long ranges start where those end.
constexpr int noInput = 17;
constexpr int noOutput = 26;
constexpr int noSend = 1;
constexpr int highestNumber = 999; // the long ranges end at base + 999

// The lowest id of each long range lies above its base, so a match is never 0 and 0 can mean "not
// in this range".
int inRange (int id, int low, int high, int base) { return id >= low && id <= high ? id - base : 0; }

// The decoders accept just one spelling of each channel: input 9 is 1009, while 1001 to 1008
// decode to 0 and so pass through a remap unchanged.
int inputMonoOf (int id) { return id >= 1 && id <= 8 ? id : inRange (id, 1009, 1999, 1000); }
int inputPairOf (int id) { return id >= 9 && id <= 12 ? id - 8 : inRange (id, 2005, 2999, 2000); }
int outputMonoOf (int id) { return id >= 6 && id <= 9 ? id - 5 : inRange (id, 3005, 3999, 3000); }
int outputPairOf (int id) { return id >= 10 && id <= 13 ? id - 9 : inRange (id, 4005, 4999, 4000); }
int sendPairOf (int id) { return id == 10 || id == 11 ? id - 9 : inRange (id, 8003, 8999, 8000); }

// A channel or pair beyond what the id format can name (a row of more than 999 channels) has no
// id: the port cannot be kept.
int inputMonoId (int n) { return n <= 8 ? n : n <= highestNumber ? n + 1000
                                                                 : noInput; }
// Undoes inputPairOf: pair 4 gives 12, pair 5 gives 2005, pair 1000 gives 17. The number must be
// at least 1, as 0 would give 8, which is mono input 8.
int inputPairId (int p) { return p <= 4 ? p + 8 : p <= highestNumber ? p + 2000
                                                                     : noInput; }
int outputMonoId (int n) { return n <= 4 ? n + 5 : n <= highestNumber ? n + 3000
                                                                      : noOutput; }
int outputPairId (int p) { return p <= 4 ? p + 9 : p <= highestNumber ? p + 4000
                                                                      : noOutput; }
int sendPairId (int p) { return p <= 2 ? p + 9 : p <= highestNumber ? p + 8000
                                                                    : noSend; }

int countOf (const HardwareSetup::Device& device, PortDirection direction)
{
    // A negative count is taken as 0, so the running offsets in remapChannel never step back.
    return std::max (0, direction == PortDirection::input ? device.ins : device.outs);
}

/** Pair p's two channels in the new row (0 for one that does not map). */
std::pair<int, int> remapPair (const HardwareDevices& from, const HardwareDevices& to, PortDirection direction, int p)
{
    return { remapChannel (from, to, direction, 2 * p - 1), remapChannel (from, to, direction, 2 * p) };
}

// True for (3, 4), false for (4, 5) and for (3, 0), where the second channel was lost. When it
// holds, second / 2 is the pair number: (5, 6) is pair 3.
bool linesUp (std::pair<int, int> channels)
{
    const auto [first, second] = channels;
    return first >= 1 && first % 2 == 1 && second == first + 1;
}
} // namespace

// Finds the device that holds the channel, then adds the channel's place on it to the channels
// before its namesake in the new row. With A (2 channels), B (4) becoming B, A, channel 4 is B's
// second and maps to 2, and channel 1 is A's first and maps to 5.
int remapChannel (const HardwareDevices& from, const HardwareDevices& to, PortDirection direction, int channel)
{
    if (channel < 1)
        return 0;
    int before = 0;
    for (const auto& device : from)
    {
        const int count = countOf (device, direction);
        if (channel <= before + count)
        {
            const int onDevice = channel - before;
            int newBefore = 0;
            for (const auto& candidate : to)
            {
                // The first device of that name decides, even when it has too few channels; a
                // later one with the same name is not tried.
                if (candidate.name == device.name)
                    return countOf (candidate, direction) >= onDevice ? newBefore + onDevice : 0;
                newBefore += countOf (candidate, direction);
            }
            return 0;
        }
        before += count;
    }
    return 0;
}

namespace
{
/** How one direction's device ports are written as routing ids. */
struct PortIds
{
    // The decoders and encoders must belong to the same direction as this field, which picks the
    // ins or the outs for the lookup.
    PortDirection direction;
    int (*monoOf) (int);
    int (*pairOf) (int);
    int (*monoId) (int);
    int (*pairId) (int);
    int none;
};

constexpr PortIds inputIds { PortDirection::input, inputMonoOf, inputPairOf, inputMonoId, inputPairId, noInput };
constexpr PortIds outputIds { PortDirection::output, outputMonoOf, outputPairOf, outputMonoId, outputPairId, noOutput };

/** A mono port follows its channel; a pair that no longer lines up keeps its first channel, mono. */
int remapPortId (const PortIds& ids, const HardwareDevices& from, const HardwareDevices& to, int id)
{
    if (const int k = ids.monoOf (id); k > 0)
    {
        const int m = remapChannel (from, to, ids.direction, k);
        return m > 0 ? ids.monoId (m) : ids.none;
    }
    if (const int p = ids.pairOf (id); p > 0)
    {
        const auto channels = remapPair (from, to, ids.direction, p);
        // Losing the first channel clears the port even if the second survives. Losing only the
        // second leaves a mono port on the first.
        if (channels.first < 1)
            return ids.none;
        // If a device with one input now comes first, pair 1 lands on channels 2 and 3, does not
        // line up, and becomes mono input 2.
        return linesUp (channels) ? ids.pairId (channels.second / 2) : ids.monoId (channels.first);
    }
    return id;
}
} // namespace

int remapInputId (const HardwareDevices& from, const HardwareDevices& to, int id)
{
    return remapPortId (inputIds, from, to, id);
}

int remapOutputId (const HardwareDevices& from, const HardwareDevices& to, int id)
{
    return remapPortId (outputIds, from, to, id);
}

int remapSendId (const HardwareDevices& from, const HardwareDevices& to, int id)
{
    if (id < 2)
        return noSend;
    if (const int p = sendPairOf (id); p > 0)
    {
        const auto channels = remapPair (from, to, PortDirection::output, p);
        // A send has no mono form to fall back on, so a pair that is split or shifted by an odd
        // count is cleared.
        return linesUp (channels) ? sendPairId (channels.second / 2) : noSend;
    }
    return id;
}

StripPorts remapStripPorts (const HardwareDevices& from, const HardwareDevices& to, const StripPorts& ports)
{
    StripPorts moved;
    moved.input = remapInputId (from, to, ports.input);
    moved.output = remapOutputId (from, to, ports.output);
    for (size_t i = 0; i < ports.extraInputs.size(); ++i)
    {
        const int id = ports.extraInputs[i] > 0 ? remapInputId (from, to, ports.extraInputs[i]) : 0;
        // The main input's "none" is 17 but an extra input's is 0, so it is translated here. A
        // stored 17 passes through the remap unchanged and also ends as 0.
        moved.extraInputs[i] = id == noInput ? 0 : id;
    }
    for (size_t i = 0; i < ports.extraOutputs.size(); ++i)
    {
        const int id = ports.extraOutputs[i] > 0 ? remapOutputId (from, to, ports.extraOutputs[i]) : 0;
        moved.extraOutputs[i] = id == noOutput ? 0 : id;
    }
    for (size_t i = 0; i < ports.sends.size(); ++i)
        moved.sends[i] = remapSendId (from, to, ports.sends[i]);
    return moved;
}

std::map<juce::String, juce::String> remapPortNames (const HardwareDevices& from, const HardwareDevices& to,
                                                     const std::map<juce::String, juce::String>& names)
{
    std::map<juce::String, juce::String> moved;
    for (const auto& [key, name] : names)
    {
        // A key without a colon is all kind and gets number 0: "im" alone is dropped below, while
        // an unknown word is kept.
        const int colon = key.indexOfChar (':');
        const auto kind = colon >= 0 ? key.substring (0, colon) : key;
        const int number = colon >= 0 ? key.substring (colon + 1).getIntValue() : 0;
        const bool channel = kind == "im" || kind == "om";
        const bool pair = kind == "ip" || kind == "op";
        if (! channel && ! pair)
        {
            moved[key] = name;
            continue;
        }
        if (number < 1)
            continue;
        const auto direction = kind[0] == 'i' ? PortDirection::input : PortDirection::output;
        if (channel)
        {
            // The key is rebuilt from the parsed number, so "im:03" on an unmoved channel comes
            // back as "im:3".
            if (const int m = remapChannel (from, to, direction, number); m > 0)
                moved[kind + ":" + juce::String (m)] = name;
        }
        else if (number <= std::numeric_limits<int>::max() / 2)
        {
            // The limit on number keeps the doubling in remapPair from overflowing, since a key
            // can hold any integer.
            if (const auto channels = remapPair (from, to, direction, number); linesUp (channels))
                moved[kind + ":" + juce::String (channels.second / 2)] = name;
        }
    }
    return moved;
}
