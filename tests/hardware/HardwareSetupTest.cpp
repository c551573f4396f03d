// The hardware setup's JSON, the virtual device names and the connected-device
// helpers on a fake hardware layer.

#include "FakeHardwareLayer.h"

#include "hardware/VirtualDevices.h"

#include <gtest/gtest.h>

TEST (VirtualDevices, numberedNamesMapOntoRoleNames)
{
    const struct
    {
        const char* name;
        const char* display;
        bool role;
    } cases[] = {
        { "Zantu 1", "Zantu-Music", false },
        { "Zantu 4", "Zantu-Zoom", false },
        { "Zantu 16", "Zantu-16", false },
        { "Zantu 128", "Zantu-128", false },
        { "Zantu 5", "Zantu 5", false },
        { "zantu 1", "zantu 1", false },
        { "Zantu 1 ", "Zantu 1 ", false },
        { "Zantu-Music", "Zantu-Music", true },
        { "Zantu-Stream", "Zantu-Stream", true },
        { "Zantu-TTS", "Zantu-TTS", true },
        { "Zantu-16", "Zantu-16", false },
        { "", "", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (virtualDeviceDisplayName (c.name), c.display) << c.name;
        EXPECT_EQ (isProductVirtualDevice (c.name), c.role) << c.name;
    }
    EXPECT_FALSE (isProductVirtualDevice (nullptr));
}

TEST (HardwareSetupJson, readsDevicesAndMasterWithNamesNormalised)
{
    const auto setup = hardwareSetupFromJson (juce::JSON::parse (R"({"devices":[
        {"name":"Zantu 1","ins":2,"outs":2},
        {"name":"Desk In","ins":8,"outs":0},
        {"name":"Zantu-Music Mix","ins":1e9,"outs":-3},
        {"name":"","ins":2,"outs":2},
        "junk"],
        "master":"Zantu 2"})"));
    ASSERT_EQ (setup.devices.size(), 3u);
    EXPECT_EQ (setup.devices[0], (HardwareSetup::Device { "Zantu-Music", 2, 2 }));
    EXPECT_EQ (setup.devices[1], (HardwareSetup::Device { "Desk", 8, 0 }));
    // Counts from the file are clamped; a non-role name loses its " Mix".
    EXPECT_EQ (setup.devices[2], (HardwareSetup::Device { "Zantu-Music", 512, 0 }));
    EXPECT_EQ (setup.masterName, "Zantu-Discord");

    EXPECT_EQ (hardwareSetupFromJson (hardwareSetupToJson (setup)), setup);
    for (const char* text : { "", "[1,2]", "42", "{\"devices\":7}", "not json" })
        EXPECT_TRUE (hardwareSetupFromJson (juce::JSON::parse (text)).devices.empty()) << text;
}

TEST (HardwareDevices, distinctNamesDuplicatesAndConnectedDevices)
{
    FakeHardwareLayer layer;
    layer.devices = { { "USB Audio", {}, 2, 0 }, { "USB Audio", {}, 0, 2 }, { "Desk", {}, 8, 8 } };

    const auto list = listHardwareDevices (layer);
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].distinctName, "USB Audio (In)");
    EXPECT_EQ (list[1].distinctName, "USB Audio (Out)");
    EXPECT_EQ (list[2].distinctName, "");

    // Same name but different directions is not a duplicate; the same direction is.
    EXPECT_FALSE (hasDuplicateDevice (layer, "USB Audio"));
    EXPECT_FALSE (hasDuplicateDevice (layer, "Desk"));
    layer.devices.push_back ({ "Desk", {}, 2, 2 });
    EXPECT_TRUE (hasDuplicateDevice (layer, "Desk"));

    HardwareSetup saved { { { "Gone", 2, 2 }, { "Desk", 8, 8 }, { "USB Audio (Out)", 0, 2 } }, "Gone" };
    juce::StringArray missing;
    const auto kept = keepConnectedDevices (layer, saved, &missing);
    ASSERT_EQ (kept.devices.size(), 2u);
    EXPECT_EQ (kept.devices[0].name, "Desk");
    EXPECT_EQ (kept.masterName, "Desk"); // the master went: the first device takes over
    EXPECT_EQ (missing, juce::StringArray ("Gone"));

    saved.masterName = "USB Audio (Out)";
    EXPECT_EQ (keepConnectedDevices (layer, saved).masterName, "USB Audio (Out)");

    // This system makes no aggregate devices.
    EXPECT_EQ (createAggregateDevice (systemHardwareLayer(), kept), "");
}
