#include "hardware/HardwareSetup.h"

#include "hardware/OfflineDeviceType.h"
#include "hardware/VirtualDevices.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <cmath>
#include <cstring>
#include <map>

namespace
{
constexpr int maxDeviceChannels = 512;

int channelCount (const juce::var& v)
{
    if (! (v.isInt() || v.isInt64() || v.isDouble()))
        return 0;
    const double d = (double) v;
    if (! std::isfinite (d))
        return 0;
    return (int) juce::jlimit (0.0, (double) maxDeviceChannels, d);
}

juce::String normalisedName (const juce::String& raw)
{
    auto name = virtualDeviceDisplayName (raw);
    if (isProductVirtualDevice (name.toRawUTF8()))
        return name;
    for (const char* suffix : { " In", " Out", " Mix" })
        if (name.endsWith (suffix) && name.length() > (int) std::strlen (suffix))
            return name.dropLastCharacters ((int) std::strlen (suffix));
    return name;
}

/** Names and channel counts of every device of every type the device manager offers. */
class SystemHardwareLayer final : public HardwareLayer
{
public:
    std::vector<HardwareDevice> connectedDevices() override
    {
        juce::OwnedArray<juce::AudioIODeviceType> types;
        if (offlineDevicesChosen())
            types.add (makeOfflineDeviceType().release());
        else
            juce::AudioDeviceManager().createAudioDeviceTypes (types);
        std::map<juce::String, HardwareDevice> byName;
        std::vector<juce::String> order;
        for (auto* type : types)
        {
            type->scanForDevices();
            for (bool input : { false, true })
                for (auto& name : type->getDeviceNames (input))
                {
                    if (byName.find (name) == byName.end())
                    {
                        order.push_back (name);
                        byName[name].name = name;
                    }
                    // Channel counts need an opened device; two channels is what every listed
                    // device offers at least (the offline device has eight).
                    (input ? byName[name].ins : byName[name].outs) = name == offlineDeviceName ? 8 : 2;
                }
        }
        std::vector<HardwareDevice> result;
        for (auto& name : order)
            result.push_back (byName[name]);
        return result;
    }
};
} // namespace

HardwareLayer& systemHardwareLayer()
{
    static SystemHardwareLayer layer;
    return layer;
}

HardwareSetup hardwareSetupFromJson (const juce::var& json)
{
    HardwareSetup setup;
    if (! json.isObject())
        return setup;
    if (auto* list = json["devices"].getArray())
        for (auto& entry : *list)
        {
            if (! entry.isObject())
                continue;
            HardwareSetup::Device device;
            device.name = normalisedName (entry["name"].toString());
            device.ins = channelCount (entry["ins"]);
            device.outs = channelCount (entry["outs"]);
            if (device.name.isNotEmpty())
                setup.devices.push_back (device);
        }
    setup.masterName = normalisedName (json["master"].toString());
    return setup;
}

juce::var hardwareSetupToJson (const HardwareSetup& setup)
{
    juce::Array<juce::var> devices;
    for (auto& d : setup.devices)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", d.name);
        o->setProperty ("ins", d.ins);
        o->setProperty ("outs", d.outs);
        devices.add (juce::var (o));
    }
    auto* root = new juce::DynamicObject();
    root->setProperty ("devices", devices);
    root->setProperty ("master", setup.masterName);
    return juce::var (root);
}

std::vector<HardwareDevice> listHardwareDevices (HardwareLayer& layer)
{
    auto devices = layer.connectedDevices();
    for (auto& d : devices)
    {
        d.distinctName = {};
        int sharing = 0;
        for (auto& other : devices)
            if (other.name == d.name)
                ++sharing;
        if (sharing > 1)
        {
            if (d.ins > 0 && d.outs == 0)
                d.distinctName = d.name + " (In)";
            else if (d.outs > 0 && d.ins == 0)
                d.distinctName = d.name + " (Out)";
        }
    }
    return devices;
}

bool hasDuplicateDevice (HardwareLayer& layer, const juce::String& name)
{
    const auto devices = layer.connectedDevices();
    for (size_t i = 0; i < devices.size(); ++i)
        for (size_t j = 0; j < devices.size(); ++j)
            if (i != j && devices[i].name == name && devices[j].name == name
                && ((devices[i].ins > 0 && devices[j].ins > 0) || (devices[i].outs > 0 && devices[j].outs > 0)))
                return true;
    return false;
}

HardwareSetup keepConnectedDevices (HardwareLayer& layer, const HardwareSetup& setup, juce::StringArray* missing)
{
    const auto connected = listHardwareDevices (layer);
    HardwareSetup kept;
    for (auto& d : setup.devices)
    {
        bool present = false;
        for (auto& c : connected)
            present = present || c.name == d.name || (c.distinctName.isNotEmpty() && c.distinctName == d.name);
        if (present)
            kept.devices.push_back (d);
        else if (missing != nullptr)
            missing->add (d.name);
    }
    for (auto& d : kept.devices)
        if (d.name == setup.masterName)
            kept.masterName = setup.masterName;
    if (kept.masterName.isEmpty() && ! kept.devices.empty())
        kept.masterName = kept.devices.front().name;
    return kept;
}

juce::String createAggregateDevice (HardwareLayer& layer, const HardwareSetup& setup)
{
    return layer.makeAggregate (setup);
}
