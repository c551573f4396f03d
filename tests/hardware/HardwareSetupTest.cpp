// The hardware setup's JSON, the merging of the maker's virtual devices, the
// virtual device names and the connected-device helpers on a fake layer.

#include "FakeHardwareLayer.h"

#include "hardware/HardwareSetup.h"
#include "hardware/VirtualDevices.h"

#include <gtest/gtest.h>

namespace
{
// Checks the pure functions behind a hardware setup: reading and writing its JSON, turning device
// names into display names, and matching a setup with the devices present. Stored text goes
// through the JSON parser into hardwareSetupFromJson, which also repairs names, counts and the
// master. The device tests then hold such setups against a fake layer's list, where devices
// sharing a system name carry a direction suffix. Nothing here opens a device.
HardwareSetup read (const char* json) { return hardwareSetupFromJson (juce::JSON::parse (json)); }
} // namespace

TEST (VirtualDevices, numberedNamesMapOntoRoleNames)
{
    // Matching is exact: a lower-case first letter or a trailing space leaves the name as it is. A
    // number without a mapping, such as 5, also passes through.
    const struct
    {
        const char* name;
        const char* display;
        // Asked of the name as given, not of its display name. The first row is therefore false
        // although it displays as a role name, and the device numbered 16 has no role under either
        // name.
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
    // A null name is accepted and counts as no virtual device.
    EXPECT_FALSE (isProductVirtualDevice (nullptr));
}

TEST (HardwareSetupJson, readsMergesAndRoundTrips)
{
    // The halves row shows the merge: 2/0 and 0/2 become one 2/2 device in the place of the first
    // half, and a master naming either half has to follow to the merged name. The legacy row drops
    // its stored 8/0 for 2/2. In the clamping row 1e9 becomes 512 and -3 becomes 0.
    const struct
    {
        const char* what;
        const char* json;
        // A master naming no device falls back to the first one, but with no devices to choose
        // from it is kept, as the row with devices 7 shows.
        HardwareSetup expected;
    } cases[] = {
        { "empty text", "", {} },
        { "not JSON", "{devices: oops", {} },
        { "not an object", "[1,2]", {} },
        { "devices not an array", R"({"devices":7,"master":"A"})", { {}, "A" } },
        { "legacy name reads as the role's Mix device, 2/2", R"({"devices":[{"name":"Zantu 1","ins":8,"outs":0}],"master":"Zantu 1"})", { { { "Zantu-Music Mix", 2, 2 } }, "Zantu-Music Mix" } },
        { "In/Out halves merge at the first place, the master follows",
          R"({"devices":[{"name":"Desk","ins":4,"outs":4},{"name":"Zantu-Music In","ins":2,"outs":0},
              {"name":"Zantu-Music Out","ins":0,"outs":2}],"master":"Zantu-Music Out"})",
          { { { "Desk", 4, 4 }, { "Zantu-Music Mix", 2, 2 } }, "Zantu-Music Mix" } },
        { "Mix reads back unchanged", R"({"devices":[{"name":"Zantu-Music Mix","ins":2,"outs":2}],"master":"Zantu-Music Mix"})", { { { "Zantu-Music Mix", 2, 2 } }, "Zantu-Music Mix" } },
        { "ordinary names keep their In", R"({"devices":[{"name":"Studio In","ins":2,"outs":0},{"name":"Zantu 16","ins":2,"outs":2}],"master":"Studio In"})", { { { "Studio In", 2, 0 }, { "Zantu-16", 2, 2 } }, "Studio In" } },
        { "a master naming no device becomes the first", R"({"devices":[{"name":"A","ins":2,"outs":2}],"master":"B"})", { { { "A", 2, 2 } }, "A" } },
        { "counts clamped, junk entries skipped",
          R"({"devices":[{"name":"A","ins":1e9,"outs":-3},"junk",{"name":"","ins":2}],"master":"A"})",
          { { { "A", 512, 0 } }, "A" } },
    };
    for (const auto& c : cases)
    {
        const auto setup = read (c.json);
        EXPECT_EQ (setup, c.expected) << c.what;
        // Reading has to be stable: its repairs must give a setup that is written and read back
        // without further change, or a stored setup would drift with each load.
        EXPECT_EQ (hardwareSetupFromJson (hardwareSetupToJson (setup)), setup) << c.what << ": a second read changes nothing";
    }
    const auto text = juce::JSON::toString (hardwareSetupToJson ({}), true);
    // An empty setup still writes both keys. The comparison covers the spacing too.
    EXPECT_EQ (text, R"({"devices": [], "master": ""})");
}

TEST (HardwareDevices, keepConnectedDevicesMatchesDisplayThenSystemName)
{
    FakeHardwareLayer layer;
    layer.devices = { fakeDevice ("USB", "u1", 2, 0), fakeDevice ("USB", "u2", 0, 2), fakeDevice ("Desk", "d", 8, 8),
                      fakeDevice ("Solo", "s", 4, 4) };

    juce::StringArray missing;
    // The result keeps the order of the setup, not that of the layer, and takes the counts from
    // the layer: Desk goes from 2/2 to 8/8, Solo from 1/1 to 4/4.
    const auto kept = keepConnectedDevices (
        layer, { { { "Gone", 2, 2 }, { "Desk", 2, 2 }, { "USB (Out)", 0, 2 }, { "Solo", 1, 1 } }, "Gone" }, &missing);
    const HardwareSetup expected { { { "Desk", 8, 8 }, { "USB (Out)", 0, 2 }, { "Solo", 4, 4 } }, "Desk" };
    EXPECT_EQ (kept, expected) << "current counts; the master went, so the first device took over";
    EXPECT_EQ (missing, juce::StringArray ("Gone"));

    // The list of missing names is optional. A master that is still connected is kept even when it
    // is not first.
    EXPECT_EQ (keepConnectedDevices (layer, { { { "Desk", 8, 8 }, { "Solo", 4, 4 } }, "Solo" }).master, "Solo");
    // With nothing left the master is cleared as well, so the result equals a default setup.
    EXPECT_EQ (keepConnectedDevices (layer, { { { "Gone", 2, 2 } }, "Gone" }), HardwareSetup {});

    // Stored before its twin was plugged in: the system name finds it, under its display name now.
    const auto twin = keepConnectedDevices (layer, { { { "USB", 2, 2 } }, "USB" });
    // The stored 2/2 shrinks to the matched twin's 2/0, and the master is renamed with its device
    // so that it still names an entry.
    EXPECT_EQ (twin, (HardwareSetup { { { "USB (In)", 2, 0 } }, "USB (In)" }));
}

TEST (HardwareDevices, duplicatesShareASystemNameAndADirection)
{
    FakeHardwareLayer layer;
    layer.devices = { fakeDevice ("USB", "u1", 2, 0), fakeDevice ("USB", "u2", 0, 2), fakeDevice ("Desk", "d1", 8, 8) };
    // Sharing a name is not enough. The twins have no direction in common, so either can be told
    // by its direction.
    EXPECT_FALSE (hasDuplicateDevice (layer, { "USB (In)", 2, 0 })) << "the twin has outputs only";
    EXPECT_FALSE (hasDuplicateDevice (layer, { "Desk", 8, 8 }));
    EXPECT_FALSE (hasDuplicateDevice (layer, { "Unknown", 2, 2 }));
    // The new Desk has inputs alone, so it overlaps the 8/8 one in a single direction, which is
    // enough to make a duplicate.
    layer.devices.push_back (fakeDevice ("Desk", "d2", 2, 0));
    EXPECT_TRUE (hasDuplicateDevice (layer, { "Desk", 8, 8 })) << "both have inputs";
    // The same pair is found when asked under the suffixed name.
    EXPECT_TRUE (hasDuplicateDevice (layer, { "Desk (In)", 2, 0 }));
}
