// What the start-up writes into the saved device state for each kind of saved
// hardware setup, on a fake hardware layer.

#include "FakeHardwareLayer.h"

#include "hardware/DeviceOpening.h"

#include <gtest/gtest.h>

namespace
{
// Both names are "Old" and the type is "ALSA", none of which the fake layer would supply, so a
// changed attribute is easy to tell from an untouched one.
const juce::String savedState = R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Old" audioInputDeviceName="Old"/>)";

// Goes through hardwareSetupToJson, so the tests read setups in the same form that the program's
// own conversion gives.
juce::String setupJson (std::initializer_list<HardwareSetup::Device> devices, const juce::String& master)
{
    return juce::JSON::toString (hardwareSetupToJson ({ devices, master }), true);
}
} // namespace

// One usable device is opened under its own name, with the unused direction left empty. Several
// devices, or one whose system name is ambiguous, go through the joined device in both directions.
// When nothing can be opened, the saved names stay and the setup is emptied.
TEST (DeviceOpening, namesWrittenIntoTheSavedState)
{
    const std::vector<SystemDevice> twoDesks = { fakeDevice ("Desk", "d", 8, 8), fakeDevice ("Phones", "p", 0, 2) };
    // Full twins share the system name "USB" in both directions, so that name cannot pick one. The
    // setup's "USB #1" is therefore opened through a joined device with a single member.
    const std::vector<SystemDevice> namesakes = { fakeDevice ("USB", "u1", 2, 2), fakeDevice ("USB", "u2", 2, 2) };
    const struct
    {
        const char* what;
        std::vector<SystemDevice> connected;
        juce::String state, setup;
        // Makes the fake layer refuse the join, through its joinError.
        bool aggregateFails;
        const char* out; // nullptr: the attribute stays as saved
        const char* in;
        // Devices remaining in the planned setup. It also decides the expected type below: "Fake"
        // if any remain, otherwise the saved "ALSA".
        size_t devicesLeft;
    } cases[] = {
        { "output-only device", twoDesks, savedState, setupJson ({ { "Phones", 0, 2 } }, "Phones"), false, "Phones", "", 1 },
        { "one device, both directions", twoDesks, savedState, setupJson ({ { "Desk", 8, 8 } }, "Desk"), false, "Desk", "Desk", 1 },
        { "two devices: the aggregate in both", twoDesks, savedState,
          setupJson ({ { "Desk", 8, 8 }, { "Phones", 0, 2 } }, "Desk"), false, joinedDeviceName, joinedDeviceName, 2 },
        { "one device with a namesake", namesakes, savedState, setupJson ({ { "USB #1", 2, 2 } }, "USB #1"), false,
          joinedDeviceName, joinedDeviceName, 1 },
        { "aggregate fails: setup emptied, state unchanged", twoDesks, savedState,
          setupJson ({ { "Desk", 8, 8 }, { "Phones", 0, 2 } }, "Desk"), true, "Old", "Old", 0 },
        { "all devices gone", twoDesks, savedState, setupJson ({ { "Gone", 2, 2 } }, "Gone"), false, "Old", "Old", 0 },
        { "setup not JSON", twoDesks, savedState, "{devices: oops", false, "Old", "Old", 0 },
        { "no setup", twoDesks, savedState, "", false, "Old", "Old", 0 },
        { "state not tagged DEVICESETUP", twoDesks, R"(<OTHER audioOutputDeviceName="Old"/>)",
          setupJson ({ { "Desk", 8, 8 } }, "Desk"), false, "Desk", "Desk", 1 },
    };
    for (const auto& c : cases)
    {
        FakeHardwareLayer layer;
        layer.devices = c.connected;
        if (c.aggregateFails)
            layer.joinError = "refused";
        const auto plan = planDeviceOpening (layer, c.state, c.setup);
        ASSERT_NE (plan.state, nullptr) << c.what;
        EXPECT_EQ (plan.state->getStringAttribute ("audioOutputDeviceName"), c.out) << c.what;
        // The default is "Old", so the output-only case, which expects an empty name, passes only
        // if the attribute is really written as empty. A missing attribute would read as "Old".
        EXPECT_EQ (plan.state->getStringAttribute ("audioInputDeviceName", "Old"), c.in) << c.what;
        EXPECT_EQ (plan.setup.devices.size(), c.devicesLeft) << c.what;
        // The type has to change along with the names, since a device name means something only
        // within its own type.
        EXPECT_EQ (plan.state->getStringAttribute ("deviceType"), c.devicesLeft > 0 ? "Fake" : "ALSA") << c.what;
    }
}

TEST (DeviceOpening, aTwinOpensByItsSystemName)
{
    FakeHardwareLayer layer;
    // These twins differ in direction, so the system name is enough once the direction is known
    // and no joined device is needed.
    layer.devices = { fakeDevice ("USB", "u1", 2, 0), fakeDevice ("USB", "u2", 0, 2) };
    const auto plan = planDeviceOpening (layer, savedState, setupJson ({ { "USB (Out)", 0, 2 } }, "USB (Out)"));
    ASSERT_NE (plan.state, nullptr);
    // The display name is translated back to "USB", the name under which the device type lists it.
    EXPECT_EQ (plan.state->getStringAttribute ("audioOutputDeviceName"), "USB");
    // Left empty, or the input-only twin of the same name would be opened as well.
    EXPECT_EQ (plan.state->getStringAttribute ("audioInputDeviceName"), "");
    // The setup keeps the display name, which still tells the twins apart.
    EXPECT_EQ (plan.setup.devices.front().name, "USB (Out)");
}

TEST (DeviceOpening, onlyADeviceSetupStateReachesTheDeviceManager)
{
    FakeHardwareLayer layer;
    layer.devices = { fakeDevice ("Desk", "d", 8, 8) };
    // An empty setup does not hold back a valid saved state.
    EXPECT_NE (planDeviceOpening (layer, savedState, {}).stateForDeviceManager(), nullptr);
    // The state does parse here, but its tag keeps it from the device manager; with text that is
    // not XML there is no state at all.
    EXPECT_EQ (planDeviceOpening (layer, R"(<OTHER/>)", {}).stateForDeviceManager(), nullptr);
    EXPECT_EQ (planDeviceOpening (layer, "not xml", {}).state, nullptr);
    // A setup stored without a device state still names the device to open.
    const auto bare = planDeviceOpening (layer, {}, setupJson ({ { "Desk", 8, 8 } }, "Desk"));
    ASSERT_NE (bare.stateForDeviceManager(), nullptr);
    EXPECT_EQ (bare.state->getStringAttribute ("audioOutputDeviceName"), "Desk");
    // With no saved state to edit, the type must be filled in along with the device names.
    EXPECT_EQ (bare.state->getStringAttribute ("deviceType"), "Fake");
    EXPECT_EQ (bare.setup.devices.size(), 1u);

    // A stored setup of nothing but brackets is no setup (the parser recurses per level).
    const auto deep = planDeviceOpening (layer, savedState, juce::String::repeatedString ("[", 500000));
    // 500000 opening brackets would mean as many nested parser calls, so the plan has to come back
    // with an empty setup instead of running out of stack.
    EXPECT_TRUE (deep.setup.devices.empty());
}
