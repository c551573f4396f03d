// Opening and applying hardware setups on a real device manager over the fake
// device type: direct and joined opens, the refused open that leaves the old
// device and setup in place, twins, the port names in channel order, the
// known devices and the not-connected notice's quiet start.

#include "FakeHardwareLayer.h"

#include "hardware/HardwareSession.h"
#include "hardware/PortRemap.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Runs a HardwareSession against a host that records what the session asks of it and moves no
// ports itself. A real juce::AudioDeviceManager opens devices of the fake type, while the fake
// layer supplies the device list and the join. The tests call the session, then compare its setup
// and port names with the host's counters, warnings and stored settings. Counters are not reset
// within a test, so later steps compare against totals so far or a value captured earlier. The
// order of a setup's devices matters throughout, because it decides the channel numbers.
struct FakeHost : HardwareHost
{
    // Declared before manager and so destroyed after it: the device type owned by the manager was
    // constructed with this layer.
    FakeHardwareLayer layer;
    // Not owned. It points into the manager's device type and is valid as long as the manager is.
    FakeDeviceType* type = nullptr;
    juce::AudioDeviceManager manager;
    bool withSettings = true;
    std::map<juce::String, juce::String> settings;
    // Counts writes per key, including a write of the value already stored, so a test can prove
    // that nothing was written.
    std::map<juce::String, int> settingWrites;
    juce::StringArray warnings, notices;
    int undoPushes = 0, unsavedMarks = 0, listRebuilds = 0, namesChanged = 0, statusRefreshes = 0, windowRebuilds = 0;
    std::vector<std::pair<HardwareSetup, HardwareSetup>> remaps;
    // The clock the session sees. It moves when a test sets it, so time limits are checked without
    // waiting.
    juce::uint32 nowMs = 1000;

    FakeHost()
    {
        layer.devices = { fakeDevice ("A", "ua", 2, 2), fakeDevice ("B", "ub", 8, 8), fakeDevice ("Solo", "us", 0, 2) };
        auto t = std::make_unique<FakeDeviceType> (layer);
        // The pointer has to be taken before the move below empties t.
        type = t.get();
        manager.addAudioDeviceType (std::move (t));
        // The two 512s are the channel counts asked for, inputs and outputs, not a buffer size.
        manager.initialise (512, 512, nullptr, false);
    }

    juce::AudioDeviceManager& deviceManager() override { return manager; }
    HardwareLayer& hardwareLayer() override { return layer; }
    bool settingsAvailable() override { return withSettings; }
    juce::String setting (const juce::String& key) override { return settings[key]; }
    bool hasSetting (const juce::String& key) override { return settings.count (key) != 0; }
    void writeSetting (const juce::String& key, const juce::String& value) override
    {
        settings[key] = value;
        ++settingWrites[key];
    }
    void showHardwareWarning (const juce::String& text) override { warnings.add (text); }
    void showNotConnected (const juce::StringArray& names) override { notices.add (names.joinIntoString (", ")); }
    void pushUndoIfChanged() override { ++undoPushes; }
    // Records the pair of setups and moves nothing. Tests read the vector's size as the number of
    // remaps and can feed the pair to remapOutputId themselves.
    void remapPortsToSetup (const HardwareSetup& from, const HardwareSetup& to, bool) override { remaps.push_back ({ from, to }); }
    void markUnsaved() override { ++unsavedMarks; }
    void queuePortListRebuild() override { ++listRebuilds; }
    void hardwarePortNamesChanged() override { ++namesChanged; }
    void refreshAudioStatus() override { ++statusRefreshes; }
    void rebuildHardwareWindowSoon() override { ++windowRebuilds; }
    juce::uint32 millisecondCounter() override { return nowMs; }

    // Gives the name the manager's device reports, which for a twin is its system name and not its
    // display name. Empty when no device is open.
    juce::String openName() const
    {
        auto* d = manager.getCurrentAudioDevice();
        return d != nullptr ? d->getName() : juce::String();
    }
};

// Each entry is a device name with its input and output counts, and the last string is the clock
// master. The AB and BA setups share devices and master and differ in order alone, so a test
// switching between them isolates the effect of order.
const HardwareSetup setupA { { { "A", 2, 2 } }, "A" };
const HardwareSetup setupAB { { { "A", 2, 2 }, { "B", 8, 8 } }, "B" };
const HardwareSetup setupBA { { { "B", 8, 8 }, { "A", 2, 2 } }, "B" };
} // namespace

TEST (HardwareOpening, directAndJoinedOpensAndTheirReuse)
{
    FakeHost host;
    HardwareSession session (host);

    ASSERT_TRUE (session.openHardware (setupA));
    EXPECT_EQ (host.openName(), "A");
    EXPECT_EQ (session.currentHardware, setupA);

    ASSERT_TRUE (session.openHardware (setupAB));
    EXPECT_EQ (host.openName(), joinedDeviceName);
    // A's 2 inputs and B's 8 make 10.
    EXPECT_EQ (host.manager.getCurrentAudioDevice()->getInputChannelNames().size(), 10);
    // Taken after the first joined open, so the checks below measure what the repeated open adds.
    const int opens = host.type->opens, rebuilds = host.windowRebuilds;
    ASSERT_TRUE (session.openHardware (setupAB));
    EXPECT_EQ (host.type->opens, opens) << "the same join is not reopened";
    EXPECT_EQ (host.windowRebuilds, rebuilds);
    EXPECT_EQ (host.layer.joinsMade, 1);

    // Same devices and master as before, so order has to be part of what makes two joins equal.
    // Otherwise the old join would be kept and channel 0 would still be A's.
    ASSERT_TRUE (session.openHardware (setupBA));
    EXPECT_EQ (host.layer.joinsMade, 2) << "another order replaces the join";
    EXPECT_EQ (host.type->opens, opens + 1);
    EXPECT_EQ (host.manager.getCurrentAudioDevice()->getInputChannelNames()[0], "B in 1");

    // Solo has no inputs, so the manager's setup must name it as output and leave the input name
    // empty.
    ASSERT_TRUE (session.openHardware ({ { { "Solo", 0, 2 } }, "Solo" }));
    EXPECT_FALSE (host.layer.joined.made) << "a direct open removes the join";
    const auto opened = host.manager.getAudioDeviceSetup();
    EXPECT_EQ (opened.outputDeviceName, "Solo");
    EXPECT_EQ (opened.inputDeviceName, "");
    // A setup without devices is refused, not treated as a request to close.
    EXPECT_FALSE (session.openHardware ({}));
}

TEST (HardwareOpening, aFailedOpenChangesNothingAndTheOldDeviceStays)
{
    const struct
    {
        const char* what;
        HardwareSetup target;
        const char* refused;
        const char* joinError;
        const char* warning;
        bool viaApply; // else opened directly (applying would first make the first device master)
        int opensAfter; // device opens after the attempt: a refused join never closes the old one
    } cases[] = {
        { "the device is busy", { { { "B", 8, 8 } }, "B" }, "B", "", "Device busy", true, 1 },
        { "the joined device cannot open", setupAB, joinedDeviceName, "", "Device busy", true, 1 },
        { "no server to join", setupAB, "", "Joining needs a server.", "Joining needs a server.", true, 0 },
        { "the master is missing", { { { "A", 2, 2 }, { "B", 8, 8 } }, "Gone" }, "", "", "The clock master \"Gone\" was not found.", false, 0 },
    };
    for (const auto& c : cases)
    {
        // A new host for each case keeps refusals, warnings and counters of one case out of the
        // next.
        FakeHost host;
        HardwareSession session (host);
        // Must come before the refusals are armed: the attempt needs a running device and a known
        // setup to fall back on.
        ASSERT_TRUE (session.openHardware (setupA)) << c.what;
        const auto portsBefore = session.inputNames;
        const int opensBefore = host.type->opens;
        // A marker placed after the good open, so any store made by the failed attempt would
        // overwrite it.
        host.settings["hardwareSetup"] = "stored";
        host.type->refused.insert (c.refused);
        host.layer.joinError = c.joinError;

        // No result is taken from applying, so its failure is judged by the host's records and the
        // session's state below.
        if (c.viaApply)
            session.applyHardwareSetup (c.target, true);
        else
            EXPECT_FALSE (session.openHardware (c.target)) << c.what;
        // Compares the whole list, so a second warning for the same failure would fail here too.
        EXPECT_EQ (host.warnings, juce::StringArray (c.warning)) << c.what;
        EXPECT_EQ (host.openName(), "A") << c.what << ": the previous device runs again";
        EXPECT_EQ (host.type->opens - opensBefore, c.opensAfter) << c.what;
        EXPECT_EQ (session.currentHardware, setupA) << c.what;
        EXPECT_EQ (session.inputNames, portsBefore) << c.what;
        EXPECT_EQ (host.settings["hardwareSetup"], "stored") << c.what;
        EXPECT_TRUE (host.remaps.empty()) << c.what;
        EXPECT_EQ (host.unsavedMarks, 0) << c.what;
        EXPECT_EQ (host.undoPushes, c.viaApply ? 1 : 0) << c.what << ": the undo step pushed before the open stays";
    }
}

TEST (HardwareOpening, twinsOpenByTheirSystemNameAndSyncMapsThemBack)
{
    FakeHost host;
    // Two devices share the system name N, one with inputs and one with outputs. The setups below
    // tell them apart as "N (In)" and "N (Out)".
    host.layer.devices = { fakeDevice ("N", "n1", 2, 0), fakeDevice ("N", "n2", 0, 2), fakeDevice ("A", "ua", 2, 2) };
    HardwareSession session (host);

    const HardwareSetup outTwin { { { "N (Out)", 0, 2 } }, "N (Out)" };
    ASSERT_TRUE (session.openHardware (outTwin));
    // The manager knows the device by its system name. The setup must not take that name over,
    // which the sync below checks.
    EXPECT_EQ (host.openName(), "N");
    session.syncHardwareSetupWithDevice();
    EXPECT_EQ (session.currentHardware, outTwin) << "the open device maps back to its display name";
    EXPECT_EQ (session.outputNames, juce::StringArray ({ "N out 1", "N out 2" }));

    // The next apply remaps from the display name, so the twin's ports keep their channel:
    // mono output 1 (id 6) is channel 3 behind A's two.
    session.applyHardwareSetup ({ { { "A", 2, 2 }, { "N (Out)", 0, 2 } }, "A" }, true);
    ASSERT_EQ (host.remaps.size(), 1u);
    // The first setup has the twin alone, the second has it behind A. A's two outputs push it up
    // by two, so id 6 becomes 8. With the system name in the first setup the device would not be
    // matched across the two.
    EXPECT_EQ (remapOutputId (host.remaps[0].first.devices, host.remaps[0].second.devices, 6), 8);
    ASSERT_TRUE (session.openHardware (outTwin));

    // Opened by other means: the setup becomes that device, under its display name.
    session.currentHardware = setupAB;
    // The setup was changed by hand while the twin stayed open, so the sync has to follow the
    // device and not the setup.
    session.syncHardwareSetupWithDevice();
    EXPECT_EQ (session.currentHardware, outTwin);

    // The joined device leaves the setup as it is.
    ASSERT_TRUE (session.openHardware ({ { { "A", 2, 2 }, { "N (In)", 2, 0 } }, "A" }));
    session.syncHardwareSetupWithDevice();
    EXPECT_EQ (session.currentHardware.devices.size(), 2u);
}

TEST (HardwareOpening, portNamesFollowTheSetupAndReportOnlyChanges)
{
    FakeHost host;
    HardwareSession session (host);
    // Set directly, with no open: the names come from the setup and the layer's device list, so no
    // device has to be running.
    session.currentHardware = setupAB;
    session.refreshHardwarePorts();
    ASSERT_EQ (session.inputNames.size(), 10);
    EXPECT_EQ (session.inputNames[0], "A in 1");
    // Index 2 is B's first input because A takes indexes 0 and 1.
    EXPECT_EQ (session.inputNames[2], "B in 1");
    EXPECT_EQ (session.outputNames.size(), 10);
    EXPECT_EQ (host.namesChanged, 1);

    session.refreshHardwarePorts();
    EXPECT_EQ (host.namesChanged, 1) << "nothing changed: no names notice";
    EXPECT_EQ (host.listRebuilds, 2) << "the strips are queued every time";

    host.layer.devices.erase (host.layer.devices.begin() + 1); // B unplugged, still in the setup
    session.refreshHardwarePorts();
    // A missing device keeps its 8 places with blank names. The total stays 10 and the channel
    // numbers do not shift.
    ASSERT_EQ (session.inputNames.size(), 10);
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ (session.inputNames[i], "") << i;
    EXPECT_EQ (host.namesChanged, 2);

    session.currentHardware = { { { "A", 4, 2 } }, "A" }; // more channels than the device names
    session.refreshHardwarePorts();
    // The setup claims 4 inputs and the device names 2, so the last two are padded with blanks to
    // keep the list as long as the setup says.
    EXPECT_EQ (session.inputNames, juce::StringArray ({ "A in 1", "A in 2", "", "" }));
}

TEST (HardwareApplying, onceWithUndoStoreAndRemap)
{
    FakeHost host;
    HardwareSession session (host);
    ASSERT_TRUE (session.openHardware (setupA));

    // The counts of 1 are replaced by what the devices have, 2/2 and 8/8, which gives setupAB. The
    // second call then asks for the setup already in use and does nothing, hence the totals of 1
    // below.
    session.applyHardwareSetup ({ { { "A", 1, 1 }, { "B", 1, 1 } }, "B" }, true);
    session.applyHardwareSetup (setupAB, true);
    EXPECT_EQ (host.undoPushes, 1);
    EXPECT_EQ (host.settingWrites["hardwareSetup"], 1);
    EXPECT_EQ (host.unsavedMarks, 1);
    // The stored text holds the corrected counts, not the ones passed in.
    EXPECT_EQ (host.settings["hardwareSetup"], juce::JSON::toString (hardwareSetupToJson (setupAB), true));
    ASSERT_EQ (host.remaps.size(), 1u);
    EXPECT_EQ (host.remaps[0].first, setupA);
    EXPECT_EQ (host.remaps[0].second, setupAB) << "counts as the devices have them now";

    session.applyHardwareSetup (setupBA, false);
    EXPECT_EQ (host.remaps.size(), 1u) << "remap off";
    EXPECT_EQ (session.currentHardware, setupBA);

    session.applyHardwareSetup ({ { { "Gone", 2, 2 } }, "Gone" }, true);
    // The two pushes are those of setupAB and setupBA. A setup with no connected device returns
    // before the undo step.
    EXPECT_EQ (host.undoPushes, 2) << "nothing connected: nothing happens";

    host.withSettings = false;
    session.applyHardwareSetup (setupA, true);
    EXPECT_EQ (session.currentHardware, setupA) << "applied without a settings file";
    // Still the two writes for setupAB and setupBA: without settings the setup is applied but not
    // stored.
    EXPECT_EQ (host.settingWrites["hardwareSetup"], 2);
}

TEST (HardwareApplying, knownDevicesAndTheNotConnectedNotice)
{
    FakeHost host;
    HardwareSession session (host);
    host.settings["knownHwDevices"] = "B";
    ASSERT_TRUE (session.openHardware (setupAB));
    // The list is one name per line. Known names keep their place and new ones go to the end, so B
    // stays ahead of A although the setup lists A first.
    EXPECT_EQ (host.settings["knownHwDevices"], "B\nA");
    const int writes = host.settingWrites["knownHwDevices"];
    ASSERT_TRUE (session.openHardware (setupBA));
    EXPECT_EQ (host.settingWrites["knownHwDevices"], writes) << "nothing new: nothing written";

    // First use: the list is made from the stored setup.
    FakeHost fresh;
    HardwareSession first (fresh);
    fresh.settings["hardwareSetup"] = juce::JSON::toString (hardwareSetupToJson ({ { { "X", 2, 2 }, { "Y", 2, 2 } }, "X" }), true);
    // X and Y are not in the fake layer, so the list is built from the stored text without looking
    // at what is connected.
    EXPECT_EQ (first.loadKnownDevices(), juce::StringArray ({ "X", "Y" }));
    EXPECT_EQ (fresh.settings["knownHwDevices"], "X\nY");

    // The notice: only known devices, only from 20 s after start.
    host.nowMs = session.createdAtMs + 10000;
    session.applyHardwareSetup ({ { { "A", 2, 2 }, { "Never", 2, 2 }, { "B", 8, 8 } }, "A" }, true);
    EXPECT_TRUE (host.notices.isEmpty()) << "10 s after start";
    // The layer lists A, B, Solo, so index 1 is B.
    host.layer.devices.erase (host.layer.devices.begin() + 1); // B unplugged
    // Exactly 20 s, so the limit itself already counts as late enough.
    host.nowMs = session.createdAtMs + 20000;
    // B and "Never" are both missing here. A stays connected so that the setup is not empty after
    // filtering, which would end the call early.
    session.applyHardwareSetup ({ { { "Never", 2, 2 }, { "B", 8, 8 }, { "A", 2, 2 } }, "B" }, true);
    EXPECT_EQ (host.notices, juce::StringArray ("B")) << "the device never opened here is not named";
}
