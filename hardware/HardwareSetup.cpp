/*
 * Converts hardware setups to and from JSON and matches them against the connected devices.
 * Reading first collects the usable entries, then merges the halves of virtual devices and settles
 * the master, so a setup with devices always has one of them as master. The other functions
 * compare such a setup with a fresh device listing: one drops what is absent, the other finds
 * twins that a system name cannot tell apart.
 */
#include "hardware/HardwareSetup.h"

#include "hardware/VirtualDevices.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int maxDeviceChannels = 512;

// Values that are not numbers, or not finite, give 0. Clamping is done on the double, before the
// cast, because casting an out-of-range double to int is undefined: 1e12 gives 512, -3 gives 0 and
// 2.7 gives 2.
int channelCount (const juce::var& v)
{
    if (! (v.isInt() || v.isInt64() || v.isDouble()))
        return 0;
    const double d = (double) v;
    if (! std::isfinite (d))
        return 0;
    return (int) juce::jlimit (0.0, (double) maxDeviceChannels, d);
}

/** The virtual device a stored name belongs to ("Zantu-Music" for "Zantu-Music Out"), or empty. */
juce::String virtualBase (const juce::String& name)
{
    // The whole name is tried first, so a device whose own name ends in one of the suffixes is not
    // cut.
    if (isProductVirtualDevice (name.toRawUTF8()))
        return name;
    for (const char* suffix : { " In", " Out", " Mix" })
    {
        const int length = (int) std::strlen (suffix);
        if (name.endsWith (suffix) && name.length() > length)
            if (const auto rest = name.dropLastCharacters (length); isProductVirtualDevice (rest.toRawUTF8()))
                return rest;
    }
    return {};
}
} // namespace

HardwareSetup hardwareSetupFromJson (const juce::var& json)
{
    HardwareSetup read;
    if (! json.isObject())
        return read;
    if (auto* list = json["devices"].getArray())
        for (auto& entry : *list)
        {
            if (! entry.isObject())
                continue;
            HardwareSetup::Device device;
            device.name = virtualDeviceDisplayName (entry["name"].toString());
            device.ins = channelCount (entry["ins"]);
            device.outs = channelCount (entry["outs"]);
            if (device.name.isNotEmpty())
                read.devices.push_back (device);
        }
    // Mapped like the device names, otherwise the comparisons with them below would miss.
    read.master = virtualDeviceDisplayName (json["master"].toString());

    HardwareSetup setup;
    setup.master = read.master;
    juce::StringArray merged;
    for (auto& d : read.devices)
    {
        const auto base = virtualBase (d.name);
        if (base.isEmpty())
        {
            setup.devices.push_back (d);
            continue;
        }
        const auto mix = base + " Mix";
        // Stands before the duplicate check so that a master named by the second half is followed
        // too: base " In" and base " Out" with master base " Out" give one base " Mix" device,
        // which is the master.
        if (read.master == d.name)
            setup.master = mix;
        if (! merged.contains (mix))
        {
            merged.add (mix);
            setup.devices.push_back ({ mix, 2, 2 });
        }
    }
    if (! setup.devices.empty() && ! setup.deviceNames().contains (setup.master))
        setup.master = setup.devices.front().name;
    return setup;
}

juce::var hardwareSetupToJson (const HardwareSetup& setup)
{
    juce::Array<juce::var> devices;
    for (auto& d : setup.devices)
    {
        // The var made from the raw pointer holds the reference that frees the object. The
        // property names must match those hardwareSetupFromJson reads.
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", d.name);
        o->setProperty ("ins", d.ins);
        o->setProperty ("outs", d.outs);
        devices.add (juce::var (o));
    }
    auto* root = new juce::DynamicObject();
    root->setProperty ("devices", devices);
    root->setProperty ("master", setup.master);
    return juce::var (root);
}

HardwareSetup keepConnectedDevices (HardwareLayer& layer, const HardwareSetup& setup, juce::StringArray* missing)
{
    const auto connected = listHardwareDevices (layer);
    HardwareSetup kept;
    for (auto& d : setup.devices)
    {
        const HardwareDevice* found = nullptr;
        // Two passes, so a display name match anywhere in the list wins over an earlier device
        // that matches only by system name. Within a pass the first match stays.
        for (auto& c : connected)
            if (found == nullptr && c.name == d.name)
                found = &c;
        for (auto& c : connected)
            if (found == nullptr && c.systemName == d.name)
                found = &c;
        if (found != nullptr)
            kept.devices.push_back ({ found->name, found->numInputs, found->numOutputs });
        else if (missing != nullptr)
            missing->add (d.name);
    }
    // With no device kept, the master stays empty.
    if (kept.deviceNames().contains (setup.master))
        kept.master = setup.master;
    else if (! kept.devices.empty())
        kept.master = kept.devices.front().name;
    return kept;
}

bool hasDuplicateDevice (HardwareLayer& layer, const HardwareSetup::Device& device)
{
    const auto connected = listHardwareDevices (layer);
    const HardwareDevice* p = nullptr;
    for (auto& c : connected)
        if (p == nullptr && c.name == device.name)
            p = &c;
    if (p == nullptr)
        return false;
    // Falling back to the display name keeps devices without a system name from all counting as
    // twins.
    auto key = [] (const HardwareDevice& d)
    { return d.systemName.isNotEmpty() ? d.systemName : d.name; };
    // Twins clash only in a direction both have: 2 in, 0 out beside 0 in, 2 out gives false, while
    // 2 in, 2 out beside 0 in, 2 out gives true.
    for (auto& q : connected)
        if (&q != p && key (q) == key (*p)
            && ((p->numInputs > 0 && q.numInputs > 0) || (p->numOutputs > 0 && q.numOutputs > 0)))
            return true;
    return false;
}
