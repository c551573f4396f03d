// The main window's Audio Hardware window: made once and always shown on its
// "Hardware" page, rebuilt after a hardware open with the page kept, its
// MIDI switches saved to the settings, and an Apply through its devices
// panel reaching the hardware operations.

#include "MainFixture.h"

#include "common/base/DataFolders.h"
#include "hardware/ui/HardwareSetupWindow.h"

namespace
{
// Two MIDI inputs with fixed names and identifiers. The identifier is what the tests look for in
// the disabled set and in the saved setting: switching off "Pads" shows up as "seq:24:0".
struct FakeInputs : MidiInputPorts
{
    struct Port : OpenPort
    {
    };
    juce::Array<juce::MidiDeviceInfo> availableDevices() override
    {
        return { juce::MidiDeviceInfo ("Keys", "seq:20:0"), juce::MidiDeviceInfo ("Pads", "seq:24:0") };
    }
    // Both arguments are ignored: an open succeeds for whatever identifier it is given, and since
    // the callback is dropped no MIDI message comes from these ports.
    std::unique_ptr<OpenPort> open (const juce::String&, juce::MidiInputCallback&) override { return std::make_unique<Port>(); }
};

// Counts by type over the desktop's top-level components, so a second window is found even if no
// panel slot points to it. A hidden window counts too while it stays on the desktop.
int hardwareWindowsOnDesktop()
{
    int count = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        count += dynamic_cast<HardwareSetupWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr ? 1 : 0;
    return count;
}

using HardwareWindow = MainFixture;
} // namespace

TEST_F (HardwareWindow, opening_makes_one_window_and_always_shows_the_hardware_page)
{
    main = std::make_unique<MainComponent>();
    main->setupControl.showHardwareSetup();
    ASSERT_NE (main->panels[PanelNames::hardwareWindow], nullptr);
    auto* window = main->panels[PanelNames::hardwareWindow].get();
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_EQ (window->getContentComponent()->getWidth(), 740);
    EXPECT_EQ (window->getContentComponent()->getHeight(), 700);
    ASSERT_NE (window->getHardwareTab(), nullptr);
    EXPECT_EQ (window->getHardwareTab()->getDevices()->getRows().rows.size(), 1u) << "the offline device";

    // Leaves page 0 first; otherwise the later check for index 0 would pass without any page
    // switch.
    window->getTabs().setCurrentTabIndex (2);
    // A SafePointer turns null when its component is deleted. Comparing raw addresses could
    // mislead, as a new page may be given the old one's memory.
    juce::Component::SafePointer<juce::Component> oldPage (window->getHardwareTab());
    main->setupControl.showHardwareSetup();
    EXPECT_EQ (main->panels[PanelNames::hardwareWindow].get(), window) << "the same window";
    EXPECT_EQ (hardwareWindowsOnDesktop(), 1);
    EXPECT_EQ (window->getTabs().getCurrentTabIndex(), 0) << "back on Hardware";
    EXPECT_EQ (oldPage, nullptr) << "the pages were made afresh";

    // Closing hides the window but keeps the object, so the raw pointer stays good for the
    // reopening below. It dangles once the main window is reset, which is why the last check
    // counts windows instead.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    main->setupControl.showHardwareSetup();
    EXPECT_TRUE (window->isVisible());

    main.reset();
    EXPECT_EQ (hardwareWindowsOnDesktop(), 0) << "the window goes with the main window";
}

TEST_F (HardwareWindow, a_hardware_open_rebuilds_the_shown_window_on_the_page_it_showed)
{
    main = std::make_unique<MainComponent>();
    main->setupControl.showHardwareSetup();
    auto* window = main->panels[PanelNames::hardwareWindow].get();
    // Page 1 tells a rebuild from a reopening: showHardwareSetup goes back to page 0, a rebuild
    // must not.
    window->getTabs().setCurrentTabIndex (1);
    juce::Component::SafePointer<juce::Component> oldNames (window->getTabs().getTabContentComponent (1));

    // What a hardware open that switched the device asks of the main window.
    main->hardwareHost.rebuildHardwareWindowSoon();
    EXPECT_NE (oldNames, nullptr) << "the rebuild is posted";
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return oldNames == nullptr; }));
    EXPECT_EQ (window->getTabs().getCurrentTabIndex(), 1) << "still on Names";

    // A hidden window is left alone.
    window->setVisible (false);
    // A fresh pointer is needed, as the rebuild above has already turned oldNames null.
    juce::Component::SafePointer<juce::Component> hiddenNames (window->getTabs().getTabContentComponent (1));
    main->setupControl.rebuildHardwareWindowSoon();
    // Runs the posted calls first; without this the page would still be there simply because
    // nothing had had its turn yet.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_NE (hiddenNames, nullptr);

    // A rebuild posted just before the main window goes does nothing.
    window->setVisible (true);
    main->setupControl.rebuildHardwareWindowSoon();
    main.reset();
    EXPECT_TRUE (testkit::pumpPostedCalls());
}

TEST_F (HardwareWindow, a_midi_input_switched_off_is_saved_and_stays_closed)
{
    main = std::make_unique<MainComponent>();
    // Put in place before the window opens, so that its MIDI page is built from the two fake
    // ports.
    main->midiPorts = std::make_unique<FakeInputs>();
    // The set is reached through a static call and outlives a single test, so it is emptied here
    // and again at the end.
    MidiPorts::disabledPorts().clear();
    main->setupControl.showHardwareSetup();
    auto* midiTab = dynamic_cast<HardwareUi::MidiTab*> (main->panels[PanelNames::hardwareWindow]->getTabs().getTabContentComponent (2));
    ASSERT_NE (midiTab, nullptr);
    ASSERT_EQ (midiTab->getPanel().numInputs(), 2);
    // Switch 1 belongs to the second port, "seq:24:0". triggerClick delivers the click through the
    // message loop, hence the pumping before the set is read.
    midiTab->getPanel().getSwitch (1).triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return MidiPorts::disabledPorts().count ("seq:24:0") == 1; }));
    EXPECT_EQ (openMainSettings()->getValue ("midiDisabledPorts"), "seq:24:0");

    main->startupControl.rebuildMidiRoutes();
    for (auto& id : main->midiRouter.openIdentifiers())
        EXPECT_NE (id, "seq:24:0");
    MidiPorts::disabledPorts().clear();
}

TEST_F (HardwareWindow, apply_in_the_devices_panel_reaches_the_hardware_operations)
{
    main = std::make_unique<MainComponent>();
    main->setupControl.showHardwareSetup();
    auto* devices = main->panels[PanelNames::hardwareWindow]->getHardwareTab()->getDevices();
    auto& rows = devices->getRows().rows;
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_TRUE (rows[0].used);
    EXPECT_EQ (devices->summary(), "1 device:  8 inputs  /  8 outputs");

    // The setup in use applied again changes nothing; with the window torn down in between the
    // posted apply still runs safely.
    const auto undoSteps = main->document->undoSnapshots.size();
    devices->apply();
    // From here on devices and rows dangle, so the checks below read only from main.
    main->panels[PanelNames::hardwareWindow].reset();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    // A second round, for calls that were themselves posted during the first.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (main->document->undoSnapshots.size(), undoSteps);
    EXPECT_EQ (main->hardware.currentHardware.devices.size(), 1u);
}
