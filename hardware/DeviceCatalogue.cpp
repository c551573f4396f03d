/*
 * Turns the raw device list of a HardwareLayer into display names that tell usable devices apart,
 * and builds the joined device from those names. Both listing functions go through settledNames,
 * and createAggregateDevice looks names up in a freshly settled list, so a name picked earlier
 * resolves only while the same naming still results. Plugging in a namesake can change the display
 * name of a device already listed. The only state kept between calls is the joined record in the
 * layer, which is set after a successful join and cleared on removal.
 */
#include "hardware/DeviceCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
constexpr const char* cablePrefixes[] = { "ZantuMixStereo-", "ZantuMixStream-", "ZantuMixCable-" };

/** Labelling rounds after the first; each one only lengthens shared names, so a few suffice. */
constexpr int maxRenumberRounds = 4;

// Only these devices take part in the naming. Aggregates and devices without channels keep their
// system name, even if it equals another device's.
bool isCandidate (const AudioDeviceInfo& d) { return ! d.isAggregate && d.numInputs + d.numOutputs > 0; }

// A device with both inputs and outputs keeps its plain name, so two such namesakes are told apart
// by number alone.
juce::String directionLabel (const AudioDeviceInfo& d)
{
    if (d.numInputs > 0 && d.numOutputs == 0)
        return d.systemName + " (In)";
    if (d.numOutputs > 0 && d.numInputs == 0)
        return d.systemName + " (Out)";
    return d.systemName;
}

bool byteLess (const juce::String& a, const juce::String& b) { return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0; }

/** Gives " #k" to every member of each group of candidates that share names[i], numbered by
    UID, then list order. Returns whether any name changed. */
bool numberSharedNames (const std::vector<AudioDeviceInfo>& devices, std::vector<juce::String>& names)
{
    // Groups are collected in full before any name changes, so every member of a group is judged
    // by the names the round started with.
    std::map<juce::String, std::vector<size_t>> groups;
    for (size_t i = 0; i < devices.size(); ++i)
        if (isCandidate (devices[i]))
            groups[names[i]].push_back (i);
    bool changed = false;
    for (auto& [name, members] : groups)
    {
        if (members.size() < 2)
            continue;
        // Ordering by UID keeps the numbers steady when the system lists the same devices in
        // another order. Two devices sharing "Dock" with UIDs "b" and "a" become "Dock #2" and
        // "Dock #1". The stable sort leaves equal UIDs in list order.
        std::stable_sort (members.begin(), members.end(),
                          [&] (size_t a, size_t b)
                          { return byteLess (devices[a].uid, devices[b].uid); });
        for (size_t k = 0; k < members.size(); ++k)
            names[members[k]] = name + " #" + juce::String ((int) k + 1);
        changed = true;
    }
    return changed;
}

// Pads with empty strings or cuts, so callers can index by channel: two names for four channels
// give two names and two empty entries.
juce::StringArray exactly (const juce::StringArray& names, int count)
{
    juce::StringArray result;
    for (int i = 0; i < count; ++i)
        result.add (i < names.size() ? names[i] : juce::String());
    return result;
}

const AudioDeviceInfo* findUsable (const std::vector<AudioDeviceInfo>& devices, const juce::String& name)
{
    for (auto& d : devices)
        if (! d.isAggregate && d.name == name)
            return &d;
    return nullptr;
}
} // namespace

namespace
{
// Result i always describes system[i], which listHardwareDevices relies on. An input-only and an
// output-only "USB" become "USB (In)" and "USB (Out)". If a third device is really called "USB
// (In)", the two equal names then get " #1" and " #2".
std::vector<AudioDeviceInfo> settledNames (const std::vector<SystemDevice>& system)
{
    std::vector<AudioDeviceInfo> devices;
    for (auto& s : system)
        devices.push_back ({ s.name, s.uid, s.numInputs, s.numOutputs, s.isAggregate, s.name, s.nominalRateHz });

    // First round: namesakes by the system name, told apart by direction, then by number where
    // the direction does not tell them apart.
    std::vector<juce::String> names (devices.size());
    std::map<juce::String, int> sharing;
    for (auto& d : devices)
        if (isCandidate (d))
            ++sharing[d.systemName];
    for (size_t i = 0; i < devices.size(); ++i)
        names[i] = isCandidate (devices[i]) && sharing[devices[i].systemName] > 1 ? directionLabel (devices[i])
                                                                                  : devices[i].systemName;
    // A label may still equal another device's label, or another device's own name ("N (In)"
    // made for one twin while a device is really called "N (In)"): number every shared name
    // until all are unique.
    for (int round = 0; round <= maxRenumberRounds && numberSharedNames (devices, names); ++round)
    {
    }
    for (size_t i = 0; i < devices.size(); ++i)
        devices[i].name = names[i];
    return devices;
}
} // namespace

std::vector<AudioDeviceInfo> listAudioDevices (HardwareLayer& layer) { return settledNames (layer.systemDevices()); }

std::vector<HardwareDevice> listHardwareDevices (HardwareLayer& layer)
{
    // One snapshot serves both the names and the channel lists. Asking the layer twice could pair
    // entries of different devices if one was plugged in between.
    const auto system = layer.systemDevices();
    const auto listed = settledNames (system);
    std::vector<HardwareDevice> result;
    for (size_t i = 0; i < listed.size() && i < system.size(); ++i)
    {
        const auto& d = listed[i];
        if (d.isAggregate || d.name == joinedDeviceName || d.numInputs + d.numOutputs <= 0)
            continue;
        HardwareDevice h;
        h.name = d.name;
        h.uid = d.uid;
        // The filter above tests only the sum, so a negative count on one side can get this far
        // and is raised to 0.
        h.numInputs = std::max (0, d.numInputs);
        h.numOutputs = std::max (0, d.numOutputs);
        h.isVirtualCable = isVirtualCableUid (d.uid);
        h.inputNames = exactly (system[i].inputNames, h.numInputs);
        h.outputNames = exactly (system[i].outputNames, h.numOutputs);
        h.systemName = d.systemName;
        result.push_back (std::move (h));
    }
    return result;
}

bool isVirtualCableUid (const juce::String& uid)
{
    for (const char* prefix : cablePrefixes)
        if (std::strncmp (uid.toRawUTF8(), prefix, std::strlen (prefix)) == 0)
            return true;
    return false;
}

void setVirtualCableSampleRate (HardwareLayer& layer, double rateHz)
{
    // The loop runs over a returned copy of the list, so writing a rate cannot disturb it. The
    // negated equality is also true for a NaN rate.
    for (auto& d : layer.systemDevices())
        if (isVirtualCableUid (d.uid) && ! (d.nominalRateHz == rateHz))
            layer.setNominalSampleRate (d.uid, rateHz);
}

bool isCurrentAggregate (const HardwareLayer& layer, const juce::StringArray& names, const juce::String& master)
{
    // Compares the recorded request only and does not ask the system whether the device is still
    // there. The order of the names matters, so the same devices in another order count as a
    // different join.
    return layer.joined.made && layer.joined.devices == names && layer.joined.master == master;
}

juce::String createAggregateDevice (HardwareLayer& layer, const juce::StringArray& names, const juce::String& master,
                                    juce::String& error)
{
    error = {};
    if (isCurrentAggregate (layer, names, master))
        return joinedDeviceName;

    // Must outlive masterDevice, which points into this vector and is read again when the join is
    // made.
    const auto devices = listAudioDevices (layer);
    const auto* masterDevice = findUsable (devices, master);
    if (masterDevice == nullptr || masterDevice->uid.isEmpty())
    {
        error = "The clock master \"" + master + "\" was not found.";
        return {};
    }
    std::vector<JoinedMember> members;
    // Every member except the master is drift corrected, since the master supplies the clock the
    // others follow. Names "A" and "B" with master "A" give A false and B true.
    for (auto& name : names)
        if (const auto* d = findUsable (devices, name); d != nullptr && d->uid.isNotEmpty())
            members.push_back ({ d->uid, name != master });

    // This also clears the record, so if the join below fails, no join is on record and the next
    // call tries again instead of reusing a device that is gone.
    removeAggregateDevice (layer);
    if (! layer.makeJoinedDevice (members, masterDevice->uid, error))
    {
        if (error.isEmpty())
            error = "The devices could not be joined.";
        return {};
    }
    layer.joined = { true, names, master };
    return joinedDeviceName;
}

void removeAggregateDevice (HardwareLayer& layer)
{
    if (layer.joined.made)
        layer.removeJoinedDevice();
    layer.joined = {};
}
