#pragma once

// Carrying ports over from one hardware setup to another. Hardware channels
// are numbered in one row per direction: the devices of a setup follow one
// another in setup order, each adding its ins (or outs). When devices are
// added, removed or reordered, the same routing id would name another
// device's channel; these functions give the id that keeps the port on the
// same channel of the same device. A port whose device is gone, or whose
// channel the device no longer has, becomes none (input 17, output 26, extra
// output or extra input 0, send 1). A pair that no longer starts on an odd
// channel keeps its first channel as a mono input or output, and is cleared
// as a send. Ids of every other kind (buses, Masters, Groups, pads, media,
// Aux, room, applications, router sinks) keep their value.
//
// Pure functions over the devices of two setups; no state, any thread.

#include "hardware/HardwareSetup.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <vector>

using HardwareDevices = std::vector<HardwareSetup::Device>;

enum class PortDirection
{
    input,
    output
};

/** Channel (1-based) of from's row in one direction, as a channel of to's row: the same channel
    of the first device of to with the same name (exact comparison); 0 when it does not map. */
int remapChannel (const HardwareDevices& from, const HardwareDevices& to, PortDirection direction, int channel);

/** A channel input id (device mono inputs 1..8, 1009..1999, pairs 9..12, 2005..2999) in the new
    numbering; 17 when its channel cannot be kept. */
int remapInputId (const HardwareDevices& from, const HardwareDevices& to, int id);

/** A main or extra output id (device mono outputs 6..9, 3005..3999, pairs 10..13, 4005..4999) in
    the new numbering; 26 when its channel cannot be kept. */
int remapOutputId (const HardwareDevices& from, const HardwareDevices& to, int id);

/** A send target (device pairs 10, 11, 8003..8999) in the new numbering; below 2, or a pair that
    cannot be kept as a pair, gives 1. */
int remapSendId (const HardwareDevices& from, const HardwareDevices& to, int id);

/** The routing ids of one channel that name hardware ports. */
struct StripPorts
{
    int input = 17;
    /** 0 = none. */
    std::array<int, 15> extraInputs {};
    int output = 26;
    /** 0 = none. */
    std::array<int, 7> extraOutputs {};
    std::array<int, 8> sends { 1, 1, 1, 1, 1, 1, 1, 1 };

    bool operator== (const StripPorts&) const = default;
};

/** Every port of a channel in the new numbering; an extra input or output that cannot be kept,
    or was 0 or less, is 0. */
StripPorts remapStripPorts (const HardwareDevices& from, const HardwareDevices& to, const StripPorts& ports);

/** The user's port names (keys "im:n", "om:n", "ip:p", "op:p" and others) in the new numbering.
    Channel names follow their channel; a pair's name follows only when both channels map and
    still line up as a pair (odd first channel, second next to it). Names that do not follow are
    dropped; keys of other kinds are kept as they are. Entries are visited in key order, so of two
    that land on the same key the later wins. */
std::map<juce::String, juce::String> remapPortNames (const HardwareDevices& from, const HardwareDevices& to,
                                                     const std::map<juce::String, juce::String>& names);
