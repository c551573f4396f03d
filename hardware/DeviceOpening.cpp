#include "hardware/DeviceOpening.h"

namespace
{
/** The name under which the device list shows a device: its distinct name when it has one. */
juce::String listedName (const std::vector<HardwareDevice>& list, const juce::String& name)
{
    for (auto& d : list)
        if (d.name == name)
            return d.distinctName.isNotEmpty() ? d.distinctName : d.name;
    return name;
}
} // namespace

DeviceOpenPlan planDeviceOpening (HardwareLayer& layer, const juce::String& deviceStateText, const juce::String& hardwareSetupText)
{
    DeviceOpenPlan plan;
    if (deviceStateText.isNotEmpty() && deviceStateText.length() <= maxDeviceSettingsChars)
        plan.state = juce::parseXML (deviceStateText);

    if (hardwareSetupText.isNotEmpty() && hardwareSetupText.length() <= maxDeviceSettingsChars)
        plan.setup = keepConnectedDevices (layer, hardwareSetupFromJson (juce::JSON::parse (hardwareSetupText)));

    if (plan.state == nullptr || plan.setup.devices.empty())
        return plan;

    const auto first = plan.setup.devices.front();
    auto nameToOpen = listedName (listHardwareDevices (layer), first.name);
    bool bothDirections = plan.setup.devices.size() > 1;
    const bool namesake = ! bothDirections && hasDuplicateDevice (layer, first.name);

    if (bothDirections || namesake)
    {
        const auto aggregate = createAggregateDevice (layer, plan.setup);
        if (aggregate.isNotEmpty())
            nameToOpen = aggregate;
        else
            plan.setup = keepConnectedDevices (layer, hardwareSetupFromJson ({})); // dropped without a message

        if (namesake)
            bothDirections = listedName (listHardwareDevices (layer), first.name) != nameToOpen;
    }

    if (plan.setup.devices.empty())
        return plan;

    plan.state->setAttribute ("audioOutputDeviceName", bothDirections || first.outs > 0 ? nameToOpen : juce::String());
    plan.state->setAttribute ("audioInputDeviceName", bothDirections || first.ins > 0 ? nameToOpen : juce::String());
    return plan;
}
