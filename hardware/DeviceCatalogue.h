#pragma once

// The audio device catalogue: the layer between the hardware setup and the
// host's device system. A HardwareLayer answers what the system lists now
// (names as the system gives them, UIDs, channel counts and names, aggregate
// flag, nominal rate) and makes or removes the program's joined device; the
// catalogue functions above it settle display names that tell every usable
// device apart, pick the devices a setup may join, and keep the maker's
// virtual cables at the open device's rate. Nothing is cached: every call asks
// the layer again. Message thread.

#include <juce_core/juce_core.h>

#include <vector>

/** The name of the program's joined device, as the device manager lists it. */
inline constexpr const char* joinedDeviceName = "Zantu Mix Duvu Hardware";

/** One device as the system lists it. */
struct SystemDevice
{
    juce::String name;
    juce::String uid;
    int numInputs = 0;
    int numOutputs = 0;
    bool isAggregate = false;
    /** As many entries as the system names; may be fewer than the channels. */
    juce::StringArray inputNames, outputNames;
    /** 0 when unknown. */
    double nominalRateHz = 0.0;
};

/** One device with its display name settled. */
struct AudioDeviceInfo
{
    juce::String name;
    juce::String uid;
    int numInputs = 0;
    int numOutputs = 0;
    bool isAggregate = false;
    /** The name exactly as the system lists it: the name the device manager opens. */
    juce::String systemName;
    double nominalRateHz = 0.0;
};

/** A connected device the user can join into the hardware setup. */
struct HardwareDevice
{
    juce::String name;
    juce::String uid;
    int numInputs = 0;
    int numOutputs = 0;
    bool isVirtualCable = false;
    /** Exactly numInputs (numOutputs) entries; empty where the device names no channel. */
    juce::StringArray inputNames, outputNames;
    juce::String systemName;
};

/** One member of a joined device, in channel order. */
struct JoinedMember
{
    juce::String uid;
    bool driftCorrected = true;
};

/** The host's device system. */
class HardwareLayer
{
public:
    virtual ~HardwareLayer() = default;

    /** Every device the system lists now, in its order. */
    virtual std::vector<SystemDevice> systemDevices() = 0;

    /** The device manager's type that opens the device of this UID (the joined device's name for
        the joined device); empty: whatever type is current. */
    virtual juce::String deviceTypeOf (const juce::String& uid)
    {
        juce::ignoreUnused (uid);
        return {};
    }

    /** Writes a device's nominal rate (virtual cables only). */
    virtual void setNominalSampleRate (const juce::String& uid, double rateHz) { juce::ignoreUnused (uid, rateHz); }

    /** Makes the joined device of members (the master's UID given apart), replacing any
        earlier one; true on success, else error says why. */
    virtual bool makeJoinedDevice (const std::vector<JoinedMember>& members, const juce::String& masterUid,
                                   juce::String& error)
    {
        juce::ignoreUnused (members, masterUid);
        error = "Joining several interfaces needs a running sound server (PipeWire or JACK).";
        return false;
    }

    /** Removes the joined device, if one was made. */
    virtual void removeJoinedDevice() {}

    /** The joined device made last: the display names and master it was made for. */
    struct JoinedRecord
    {
        bool made = false;
        juce::StringArray devices;
        juce::String master;
    };
    JoinedRecord joined;
};

/** The layer over this machine's sound server or cards (the offline device when chosen). */
HardwareLayer& systemHardwareLayer();

/** Every device with a display name unique among the usable ones (not aggregate, with channels):
    namesakes get " (In)" or " (Out)" by direction, then " #k" numbered by UID (then list order)
    while two usable devices still share a name. */
std::vector<AudioDeviceInfo> listAudioDevices (HardwareLayer& layer);

/** The devices a setup may join: no aggregates, not the joined device, no channel-less ones. */
std::vector<HardwareDevice> listHardwareDevices (HardwareLayer& layer);

/** True when uid begins with one of the maker's virtual cable prefixes (byte-exact). */
bool isVirtualCableUid (const juce::String& uid);

/** Sets every virtual cable whose nominal rate differs from rateHz (NaN differs) to rateHz. */
void setVirtualCableSampleRate (HardwareLayer& layer, double rateHz);

/** True when the joined device exists for these display names (in order) and master. */
bool isCurrentAggregate (const HardwareLayer& layer, const juce::StringArray& names, const juce::String& master);

/** Makes (or reuses) the joined device of the named devices, the master driving the clock; the
    joined device's name, or empty with error set. The master and the members are checked before
    any existing joined device is removed, so a refused join leaves the old one in place. */
juce::String createAggregateDevice (HardwareLayer& layer, const juce::StringArray& names, const juce::String& master,
                                    juce::String& error);

/** Removes the joined device and clears the record. */
void removeAggregateDevice (HardwareLayer& layer);
