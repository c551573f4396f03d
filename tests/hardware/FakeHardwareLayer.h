#pragma once

#include "hardware/HardwareSetup.h"

/** Connected devices from a list; an aggregate is made under a fixed name unless it fails. */
struct FakeHardwareLayer : HardwareLayer
{
    std::vector<HardwareDevice> devices;
    bool aggregateFails = false;
    int aggregatesMade = 0;

    std::vector<HardwareDevice> connectedDevices() override { return devices; }

    juce::String makeAggregate (const HardwareSetup&) override
    {
        if (aggregateFails)
            return {};
        ++aggregatesMade;
        return "Joined Device";
    }
};
