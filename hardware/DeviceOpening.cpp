#include "hardware/DeviceOpening.h"

#include "ui/look/text/JsonText.h"
#include "ui/look/text/XmlText.h"

DeviceOpenPlan planDeviceOpening (HardwareLayer& layer, const juce::String& deviceStateText, const juce::String& hardwareSetupText)
{
    DeviceOpenPlan plan;
    // Read once before any device opens: a device the process holds open probes as busy later,
    // and the layer then keeps the channel names it read here.
    juce::ignoreUnused (listHardwareDevices (layer));
    if (deviceStateText.isNotEmpty() && deviceStateText.length() <= maxDeviceSettingsChars)
        plan.state = XmlText::parseStrict (deviceStateText);

    if (hardwareSetupText.isNotEmpty() && hardwareSetupText.length() <= maxDeviceSettingsChars)
        plan.setup = keepConnectedDevices (layer, hardwareSetupFromJson (JsonText::parseShallow (hardwareSetupText)));

    if (plan.setup.devices.empty())
        return plan;
    if (plan.state == nullptr)
        plan.state = std::make_unique<juce::XmlElement> ("DEVICESETUP"); // a setup stored without a device state

    const auto first = plan.setup.devices.front();
    const bool joined = plan.setup.devices.size() > 1 || hasDuplicateDevice (layer, first);
    juce::String nameToOpen = first.name, type;
    if (joined)
    {
        juce::String error;
        nameToOpen = createAggregateDevice (layer, plan.setup.deviceNames(), plan.setup.master, error);
        if (nameToOpen.isEmpty())
        {
            plan.setup = {}; // the saved device opens as it was
            return plan;
        }
        type = layer.deviceTypeOf (nameToOpen);
    }
    else
    {
        for (auto& d : listHardwareDevices (layer))
            if (d.name == first.name)
            {
                nameToOpen = d.systemName.isNotEmpty() ? d.systemName : d.name;
                type = layer.deviceTypeOf (d.uid);
                break;
            }
    }

    if (type.isNotEmpty())
        plan.state->setAttribute ("deviceType", type);
    plan.state->setAttribute ("audioOutputDeviceName", joined || first.outs > 0 ? nameToOpen : juce::String());
    plan.state->setAttribute ("audioInputDeviceName", joined || first.ins > 0 ? nameToOpen : juce::String());
    return plan;
}
