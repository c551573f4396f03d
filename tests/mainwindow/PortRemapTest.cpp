// The main window carrying its strips' ports onto the hardware in use: a
// template saved with another device in front of this one brings its strips
// with their input, output, extra ports and sends on this device's channels;
// the port names move with one change call.

#include "MainFixture.h"

#include "common/base/DataFolders.h"
#include "document/plist/Plist.h"
#include "hardware/HardwareSetup.h"
#include "mixer/IoNames.h"
#include "mixer/RouteNameSource.h"
#include "mixer/RouteNames.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/WindowHost.h"

namespace
{
/** Saves state as a scene template under name, with the hardware it was saved on. */
void writeTemplate (const juce::String& name, juce::var state, const HardwareSetup& savedOn)
{
    state.getDynamicObject()->setProperty ("hardware", hardwareSetupToJson (savedOn));
    ASSERT_TRUE (SceneDocument::writeSceneTemplateFile (name, state));
}
} // namespace

using PortRemapWindow = MainFixture;

TEST_F (PortRemapWindow, aTemplateSavedBehindAnotherDeviceLandsOnThisDevicesChannels)
{
    main = std::make_unique<MainComponent>();
    main->setBounds (0, 0, 1400, 800);
    ASSERT_EQ (main->hardware.currentHardware.devices.size(), 1u);
    ASSERT_EQ (main->hardware.currentHardware.devices[0].name, "Offline Device");
    auto* audio = findStrip (*main, ChannelStrip::Audio, 1);
    ASSERT_NE (audio, nullptr);

    // Saved on a 4-channel desk followed by this device: this device's channels were 5 and on.
    const HardwareSetup savedOn { { { "Desk", 4, 4 }, { "Offline Device", 8, 8 } }, "Desk" };
    auto settings = audio->channel().captureSettings();
    settings.inputId = 11; // pair 3: this device's 1-2
    settings.extraInputIds = { 1009 }; // channel 9: this device's 5
    settings.outputId = 13; // pair 4: this device's 3-4
    settings.outputExtra = { 3005, 6 }; // this device's 1; the desk's 1
    settings.sendId = { 11, 8005, 2, 1, 8006, 1, 1, 1 }; // the desk's 3-4; this device's 5-6; bus 1; send 5 on 7-8
    settings.sendLevel[4] = -6.0;
    auto state = main->document->captureMixerState (true);
    for (auto& entry : *state["strips"].getArray())
        if ((int) entry["type"] == ChannelStrip::Audio && (int) entry["index"] == 1)
            entry.getDynamicObject()->setProperty ("settings", ChannelSettings::write (settings));
    writeTemplate ("Moved", state, savedOn);

    NewSceneRequest request;
    request.start = NewSceneRequest::fromTemplate;
    request.templateName = "Moved";
    request.name = "From template";
    main->sceneDocument->completeNewScene (request);

    audio = findStrip (*main, ChannelStrip::Audio, 1);
    ASSERT_NE (audio, nullptr);
    auto check = [&] (const char* when)
    {
        const auto moved = audio->channel().captureSettings();
        EXPECT_EQ (moved.inputId, 9) << when;
        EXPECT_EQ (moved.extraInputIds[0], 5) << when;
        EXPECT_EQ (moved.outputId, 11) << when;
        EXPECT_EQ (moved.outputExtra, (std::array<int, 7> { 6 })) << when << ": the desk's output is dropped";
        EXPECT_EQ (moved.sendId, (std::array<int, 8> { 1, 8003, 2, 1, 8004, 1, 1, 1 })) << when;
    };
    check ("at once");
    EXPECT_EQ (ChannelStrip::bulkApplyDepth, 0);

    // The queued full rebuild of the lists keeps the moved ports, and the main timer hands them
    // to the engine.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     {
        audio = findStrip (*main, ChannelStrip::Audio, 1);
        return audio != nullptr && ListRebuildQueue::instance().queuedCount() == 0
               && audio->channel().engine().inputId.load() == 9 && audio->channel().engine().outputId.load() == 11; },
                                     5000));
    ASSERT_NE (audio, nullptr);
    check ("after the list rebuilds");
}

TEST_F (PortRemapWindow, portNamesMoveWithOneChangeCallAndTheSameSetupChangesNothing)
{
    main = std::make_unique<MainComponent>();
    const HardwareSetup before { { { "Desk", 4, 4 }, { "Offline Device", 8, 8 } }, "Desk" };
    const HardwareSetup now { { { "Offline Device", 8, 8 } }, "Offline Device" };
    IoNames::fromVar (juce::JSON::parse (R"({"im:5": "Vocal", "im:1": "Desk in", "op:3": "Main", "b:1": "Drums"})"));

    struct Changes : IoNames::Listener
    {
        Changes() { IoNames::addListener (this); }
        ~Changes() override { IoNames::removeListener (this); }
        void ioNamesChanged() override
        {
            ++count;
            EXPECT_EQ (IoNames::get (IoNames::InMono, 1), "Vocal") << "the listeners are told after the whole map moved";
        }
        int count = 0;
    } listener;
    const int& changes = listener.count;

    main->mixer.remapPortsToSetup (before, before, true);
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (IoNames::get (IoNames::InMono, 5), "Vocal");

    auto* routeNames = &RouteNameSource::current();
    auto* windowHost = &WindowHost::current();
    main->mixer.remapPortsToSetup (before, now, true);
    EXPECT_EQ (changes, 1);
    // The window's other hosts (Aux and Master names, the context-menu key) stay installed.
    EXPECT_EQ (&RouteNameSource::current(), routeNames);
    EXPECT_EQ (&WindowHost::current(), windowHost);
    EXPECT_EQ (RouteNameSource::current().masterNameHook (1), "Master");
    EXPECT_EQ (juce::JSON::toString (IoNames::toVar(), true),
               juce::JSON::toString (juce::JSON::parse (R"({"b:1": "Drums", "im:1": "Vocal", "op:1": "Main"})"), true));

    // Nothing is held back afterwards: a later rename tells the listeners again.
    IoNames::set (IoNames::Bus, 2, "Keys");
    EXPECT_EQ (changes, 2);

    // Without the names flag the names stay where they are.
    main->mixer.remapPortsToSetup (now, before, false);
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (IoNames::get (IoNames::InMono, 1), "Vocal");

    IoNames::fromVar ({});
}

TEST_F (PortRemapWindow, theHardwareWindowsHostAppliesOnlyAChangedConnectedSetup)
{
    main = std::make_unique<MainComponent>();
    auto host = main->hardwareHost.makeHardwareWindowHost();
    EXPECT_EQ (host.deviceManager, &main->deviceManager);
    const auto info = host.getInfo();
    ASSERT_EQ (info.devices.size(), 1u);
    EXPECT_EQ (info.devices[0].name, "Offline Device");
    EXPECT_EQ (info.devices[0].ins, 8);
    EXPECT_EQ (info.setup, main->hardware.currentHardware);

    // The setup in use, and one whose devices are all gone, change nothing at all.
    const auto undoSteps = main->document->undoSnapshots.size();
    host.applySetup (main->hardware.currentHardware);
    host.applySetup ({ { { "Gone", 2, 2 } }, "Gone" });
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (main->document->undoSnapshots.size(), undoSteps);
    EXPECT_FALSE (main->document->unsavedChanges);
    EXPECT_FALSE (openMainSettings()->containsKey ("hardwareSetup"));

    // A call posted while the window goes does nothing.
    host.applySetup ({ { { "Offline Device", 8, 8 } }, "Offline Device" });
    main.reset();
    EXPECT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (host.getSetup(), HardwareSetup {});
}
