/*
 * Lets tests plan, join and open audio devices without any sound hardware. A test fills one device
 * table, which the catalogue code reads through the layer and the device manager reads through the
 * device type. Both look at it live, so an edit to the table shows at the next call. Joins and
 * rate changes are recorded for the test to inspect and do not alter the table. The type refers to
 * the layer, and each opened device refers to the type, so they must be destroyed in the opposite
 * order.
 */
#pragma once

// A hardware layer listing devices from a table, and a device type "Fake"
// that opens them (and the joined device once one is made) for a real
// juce::AudioDeviceManager. A device whose system name is in refused fails to
// open with "Device busy". No callbacks run: the devices never start a thread.

#include "hardware/DeviceCatalogue.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <set>

// Channel names count from 1, as in "Desk in 1", and a direction with no channels gets no names.
// Fields not set here keep their defaults, so tests adjust them afterwards.
inline SystemDevice fakeDevice (const juce::String& name, const juce::String& uid, int ins, int outs)
{
    SystemDevice d;
    d.name = name;
    d.uid = uid;
    d.numInputs = ins;
    d.numOutputs = outs;
    for (int i = 1; i <= ins; ++i)
        d.inputNames.add (name + " in " + juce::String (i));
    for (int i = 1; i <= outs; ++i)
        d.outputNames.add (name + " out " + juce::String (i));
    return d;
}

struct FakeHardwareLayer : HardwareLayer
{
    std::vector<SystemDevice> devices;
    juce::String joinError; // non-empty: a join is refused with this text
    // joinsMade counts accepted joins, while joinsRemoved counts each removal call, whether or not
    // a joined device existed.
    int joinsMade = 0, joinsRemoved = 0;
    // Holds the members of the last accepted join. A refused join or a removal leaves it as it
    // was.
    std::vector<JoinedMember> lastMembers;
    juce::String lastMaster;
    // Writes are logged in call order; the device's nominalRateHz in the table stays the same.
    std::vector<std::pair<juce::String, double>> rateWrites;

    std::vector<SystemDevice> systemDevices() override { return devices; }
    // Must equal the name FakeDeviceType gives its base class, because the device manager finds a
    // type by that name.
    juce::String deviceTypeOf (const juce::String&) override { return "Fake"; }
    void setNominalSampleRate (const juce::String& uid, double rateHz) override { rateWrites.push_back ({ uid, rateHz }); }

    bool makeJoinedDevice (const std::vector<JoinedMember>& members, const juce::String& masterUid,
                           juce::String& error) override
    {
        // Refused before anything is recorded, so the counter and the last members still describe
        // the previous join.
        if (joinError.isNotEmpty())
        {
            error = joinError;
            return false;
        }
        ++joinsMade;
        lastMembers = members;
        lastMaster = masterUid;
        return true;
    }
    void removeJoinedDevice() override { ++joinsRemoved; }

    /** The channel names a device of this system name offers in one direction (twins: the one with
        channels there; the joined device: its members' in order). */
    juce::StringArray channelNames (const juce::String& systemName, bool input) const
    {
        juce::StringArray names;
        if (systemName == joinedDeviceName)
        {
            // The outer loop runs over the members, so channels follow the join order and not the
            // table order. Members are matched by UID because twins share a name.
            for (auto& m : lastMembers)
                for (auto& d : devices)
                    if (d.uid == m.uid)
                        names.addArray (input ? d.inputNames : d.outputNames);
            return names;
        }
        // The direction must have channels, or an input-only twin listed first would answer for
        // the output-only one. Among full twins the first in the table wins.
        for (auto& d : devices)
            if (d.name == systemName && (input ? d.numInputs : d.numOutputs) > 0)
                return input ? d.inputNames : d.outputNames;
        return names;
    }
};

class FakeDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit FakeDeviceType (FakeHardwareLayer& layerToUse) : juce::AudioIODeviceType ("Fake"), layer (layerToUse) {}

    // Looked up when a device is opened, so a test can add or remove names after the device was
    // created.
    std::set<juce::String> refused;
    // Successful opens only; a refused one is not counted.
    int opens = 0;

    // Nothing to do, since the names are read from the table on each request.
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool input) const override
    {
        juce::StringArray names;
        // Twins appear once, as the system name is all this list can offer. Aggregates in the
        // table are left out; the joined device is added below from the layer's own record.
        for (auto& d : layer.devices)
            if (! d.isAggregate && (input ? d.numInputs : d.numOutputs) > 0)
                names.addIfNotAlreadyThere (d.name);
        if (layer.joined.made)
            names.add (joinedDeviceName);
        return names;
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool input) const override
    {
        return device != nullptr ? getDeviceNames (input).indexOf (device->getName()) : -1;
    }
    // Lets the device manager choose input and output by separate names, so createDevice may
    // receive two different ones or an empty one.
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
    {
        if (out.isEmpty() && in.isEmpty())
            return nullptr;
        // The caller owns the returned device, as JUCE expects of createDevice.
        return new Device (*this, out, in);
    }

private:
    class Device final : public juce::AudioIODevice
    {
    public:
        // The device takes the output's name if there is one, otherwise the input's. Channel names
        // are looked up once here, so later edits to the table do not reach a device that already
        // exists. An empty name means that direction has no channels.
        Device (FakeDeviceType& ownerType, const juce::String& out, const juce::String& in)
            : juce::AudioIODevice (out.isNotEmpty() ? out : in, "Fake"), owner (ownerType),
              ins (in.isEmpty() ? juce::StringArray() : ownerType.layer.channelNames (in, true)),
              outs (out.isEmpty() ? juce::StringArray() : ownerType.layer.channelNames (out, false))
        {
        }
        juce::StringArray getOutputChannelNames() override { return outs; }
        juce::StringArray getInputChannelNames() override { return ins; }
        juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
        int getDefaultBufferSize() override { return 256; }
        // The requested rate and buffer size are ignored; the device reports 48000 Hz and 256
        // samples throughout. An empty string returned means success.
        juce::String open (const juce::BigInteger& activeIns, const juce::BigInteger& activeOuts, double, int) override
        {
            // Checked before any state changes, so a refused device stays closed with its masks
            // untouched.
            if (owner.refused.count (getName()) != 0)
                return "Device busy";
            ++owner.opens;
            inMask = activeIns;
            outMask = activeOuts;
            opened = true;
            return {};
        }
        void close() override { opened = false; }
        bool isOpen() override { return opened; }
        // The callback is dropped, so no audio block is ever requested and isPlaying stays false.
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return false; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return 256; }
        double getCurrentSampleRate() override { return 48000.0; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return outMask; }
        juce::BigInteger getActiveInputChannels() const override { return inMask; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

    private:
        FakeDeviceType& owner;
        juce::StringArray ins, outs;
        // The channels asked for at the last successful open, reported back as the active ones;
        // close does not clear them.
        juce::BigInteger inMask, outMask;
        bool opened = false;
    };

    FakeHardwareLayer& layer;
};
