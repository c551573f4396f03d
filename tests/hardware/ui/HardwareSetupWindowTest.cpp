// The Audio Hardware window's frame: its three pages and the port-name tables
// it makes from the setup in use, a rebuild that keeps the page shown, the
// device manager's change message refreshing the settings panel alone, the
// page layout, and Ctrl+W hiding the window.

#include "HardwareWindowFixtures.h"

#include "hardware/ui/HardwareSetupWindow.h"
#include "hardware/ui/PortTable.h"

#include <gtest/gtest.h>

namespace
{
// The host and port callbacks made here capture this fixture, so it has to outlive the window;
// each test holds its window as a local, which is gone before the members are destroyed. The two
// counters tell a rebuild, which asks getInfo, from a refresh of the settings, which asks
// getSetup.
struct HardwareSetupWindowTest : ::testing::Test
{
    void SetUp() override
    {
        // The opened device is called "Test Card" while the setup names "Desk" and "Card", so a
        // heading shows which of the two it was taken from.
        hwtest::CardShape shape;
        manager = hwtest::openSettingsDevice (shape);
        inputs.devices.add (juce::MidiDeviceInfo ("Keys", "seq:20:0"));
    }

    HardwareWindowHost host()
    {
        HardwareWindowHost h;
        h.deviceManager = manager.get();
        h.getInfo = [this]
        {
            ++infoCalls;
            HardwareDialogInfo info;
            // This list stays at two devices whatever a test does to setup: Desk with 3 inputs and
            // 4 outputs, Card with 2 inputs and none out.
            info.devices = { { "Desk", 3, 4, false }, { "Card", 2, 0, false } };
            info.setup = setup;
            return info;
        };
        h.getSetup = [this]
        {
            ++setupCalls;
            return setup;
        };
        h.applySetup = [this] (const HardwareSetup& s)
        { applied.push_back (s); };
        return h;
    }

    HardwareUi::MidiPortSource midi()
    {
        // Neither the disabled set nor the change callback is given, so the MIDI page has to be
        // built without them.
        HardwareUi::MidiPortSource m;
        m.inputs = [this]
        { return inputs.availableDevices(); };
        m.outputs = []
        { return juce::Array<juce::MidiDeviceInfo>(); };
        return m;
    }

    std::unique_ptr<juce::AudioDeviceManager> manager;
    hwtest::FakeMidiInputs inputs;
    // Channels are numbered on through the joined devices: Desk holds inputs 1 to 3 and Card
    // inputs 4 and 5, while the outputs 1 to 4 are all Desk's.
    HardwareSetup setup { { { "Desk", 3, 4 }, { "Card", 2, 0 } }, "Desk" };
    std::vector<HardwareSetup> applied;
    int infoCalls = 0, setupCalls = 0;
};

// Turns a table into one line of text, headers as "[detail]" and ports as "kind:number", so a
// whole page is compared in one check. A page that is not a PortTable gives "no table", which
// can't be mistaken for the empty string of a table without rows.
juce::String rowsOf (juce::TabbedComponent& names, int tab)
{
    auto* table = dynamic_cast<HardwareUi::PortTable*> (names.getTabContentComponent (tab));
    if (table == nullptr)
        return "no table";
    juce::StringArray parts;
    for (auto& r : table->getRows())
        parts.add (r.isHeader ? "[" + r.detail + "]" : juce::String (r.kind) + ":" + juce::String (r.number));
    return parts.joinIntoString (" ");
}
} // namespace

TEST_F (HardwareSetupWindowTest, the_pages_are_hardware_names_and_midi_with_tables_of_the_setup_in_use)
{
    HardwareSetupWindow window (host(), midi());
    auto& tabs = window.getTabs();
    ASSERT_EQ (tabs.getNumTabs(), 3);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ("Hardware", "Names", "MIDI"));
    ASSERT_NE (window.getHardwareTab(), nullptr);
    EXPECT_EQ (window.getHardwareTab()->getSettings()->getDeviceName(), "Desk  +  Card") << "two devices name the heading";
    EXPECT_EQ (window.getName(), "Hardware");

    auto* names = dynamic_cast<HardwareUi::IoNamesTabs*> (tabs.getTabContentComponent (1));
    ASSERT_NE (names, nullptr);
    EXPECT_EQ (names->getTabNames(), juce::StringArray ("Inputs", "Outputs", "Buses", "Groups"));
    // Input pair n holds channels 2n - 1 and 2n. Desk's channels 1 to 3 touch pairs 1 and 2,
    // Card's 4 and 5 touch pairs 2 and 3, so pair 2 (channels 3 and 4) straddles the devices and
    // is listed under both.
    EXPECT_EQ (rowsOf (*names, 0), "[In 1 - 3] 0:1 0:2 0:3 1:1 1:2 [In 4 - 5] 0:4 0:5 1:2 1:3");
    EXPECT_EQ (rowsOf (*names, 1), "[Out 1 - 4] 2:1 2:2 2:3 2:4 3:1 3:2") << "a device without outputs has no header there";
    EXPECT_EQ (rowsOf (*names, 2), "4:1 4:2 4:3 4:4");
    // Only the first and the last group row are compared, 5:1 and 5:16.
    EXPECT_EQ (rowsOf (*names, 3).upToFirstOccurrenceOf (" ", false, false), "5:1");
    EXPECT_TRUE (rowsOf (*names, 3).endsWith ("5:16"));
    EXPECT_EQ (names->getTitle(), "Port names");
    EXPECT_EQ (names->getTabbedButtonBar().getTitle(), "Port names pages");
    EXPECT_EQ (tabs.getTabbedButtonBar().getTitle(), "Hardware pages");
    EXPECT_TRUE (tabs.getTabbedButtonBar().getTabButton (2)->getWantsKeyboardFocus());

    auto* midiTab = dynamic_cast<HardwareUi::MidiTab*> (tabs.getTabContentComponent (2));
    ASSERT_NE (midiTab, nullptr);
    EXPECT_EQ (midiTab->getPanel().numInputs(), 1);
}

TEST_F (HardwareSetupWindowTest, the_first_tab_stands_in_from_the_window_edge_as_far_as_the_pages_panels)
{
    // The "Hardware" tab stood on the window's left edge.
    HardwareSetupWindow window (host(), midi());
    auto& tabs = window.getTabs();
    // Two widths show that the inset is a fixed distance and not a share of the width.
    for (const int width : { 740, 560 })
    {
        tabs.setSize (width, 700);
        auto* first = tabs.getTabbedButtonBar().getTabButton (0);
        ASSERT_NE (first, nullptr);
        auto* devices = window.getHardwareTab()->getDevices();
        // The tab button and the devices panel have different parents, so both left edges are
        // converted to the coordinates of tabs before they are compared.
        EXPECT_EQ (tabs.getLocalArea (first, first->getLocalBounds()).getX(),
                   tabs.getLocalArea (devices, devices->getLocalBounds()).getX() + HardwareUi::PageTabs::panelInset)
            << width;
    }
}

TEST_F (HardwareSetupWindowTest, a_rebuild_makes_new_pages_and_keeps_the_page_shown)
{
    HardwareSetupWindow window (host(), midi());
    auto& tabs = window.getTabs();
    tabs.setCurrentTabIndex (1);
    // A SafePointer turns null when its component is deleted. Comparing raw addresses would not
    // prove that, since a new page can be allocated where the old one was.
    juce::Component::SafePointer<juce::Component> oldPage (window.getHardwareTab());
    // The host's callbacks read setup when they are called, so the window sees the shorter setup
    // at the next build() and not before.
    setup.devices.pop_back();
    window.getImpl().build();
    EXPECT_EQ (tabs.getCurrentTabIndex(), 1) << "still on Names";
    ASSERT_NE (window.getHardwareTab(), nullptr);
    EXPECT_EQ (oldPage, nullptr) << "the old pages were deleted";
    // Still two rows, because getInfo goes on listing both devices although the setup now uses
    // one.
    EXPECT_EQ (window.getHardwareTab()->getDevices()->getRows().rows.size(), 2u);
    EXPECT_EQ (window.getHardwareTab()->getSettings()->getDeviceName(), "Test Card") << "one device: the device's own name";
}

TEST_F (HardwareSetupWindowTest, a_device_change_refreshes_only_the_settings_panel)
{
    HardwareSetupWindow window (host(), midi());
    auto* page = window.getHardwareTab();
    ASSERT_NE (page, nullptr);
    auto* devices = page->getDevices();
    auto* settings = page->getSettings();
    // Building the window has already asked the host, so the counts are taken here and only the
    // growth after this point is judged.
    const int infoBefore = infoCalls, setupBefore = setupCalls;
    window.getTabs().setCurrentTabIndex (2);

    // The synchronous notification runs the box's handler before this call returns. The device
    // manager's change message is delivered later by the message loop, which is why the test has
    // to pump.
    settings->bufferBox.setSelectedId (3, juce::sendNotificationSync);
    // One more getSetup call could be the panel's own refresh alone, so the wait asks for at least
    // two.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return setupCalls > setupBefore + 1; }))
        << "the panel's own refresh, then the change message's";
    // Runs what is still queued, so that a rebuild posted late would show up in the checks below.
    testkit::pumpPostedCalls();
    EXPECT_EQ (window.getHardwareTab(), page);
    EXPECT_EQ (page->getDevices(), devices) << "the devices panel is the same object";
    EXPECT_EQ (page->getSettings(), settings);
    EXPECT_EQ (infoCalls, infoBefore) << "nothing else was rebuilt";
    EXPECT_EQ (window.getTabs().getCurrentTabIndex(), 2);
    EXPECT_EQ (settings->bufferBox.getSelectedId(), 3);
}

TEST_F (HardwareSetupWindowTest, the_settings_panel_starts_at_three_hundred_below_a_short_devices_panel)
{
    HardwareSetupWindow window (host(), midi());
    auto* page = window.getHardwareTab();
    ASSERT_NE (page, nullptr);
    // The page is a viewport 600 high. Its content is 300 for the devices and 380 for the
    // settings, 680 together, so it is taller than the view and scrolls.
    page->setSize (700, 600);
    EXPECT_EQ (page->getDevices()->getHeight(), 300) << "two rows: a panel of 274 gets 300";
    EXPECT_EQ (page->getSettings()->getY(), 300);
    EXPECT_EQ (page->getSettings()->getHeight(), 380);
    EXPECT_EQ (page->getViewedComponent()->getHeight(), 680);
}

TEST_F (HardwareSetupWindowTest, an_empty_host_still_builds_every_page)
{
    // None of the callbacks is set, so each page has to cope with a missing function instead of
    // calling it.
    HardwareSetupWindow window (HardwareWindowHost {}, {});
    EXPECT_EQ (window.getTabs().getNumTabs(), 3);
    auto* names = dynamic_cast<HardwareUi::IoNamesTabs*> (window.getTabs().getTabContentComponent (1));
    ASSERT_NE (names, nullptr);
    EXPECT_EQ (rowsOf (*names, 0), "");
    // The bus rows do not come from a device, so they are there even when the input table is
    // empty.
    EXPECT_EQ (rowsOf (*names, 2), "4:1 4:2 4:3 4:4");
}

TEST_F (HardwareSetupWindowTest, ctrl_w_hides_the_window_and_ctrl_alt_w_is_not_taken)
{
    HardwareSetupWindow window (host(), midi());
    window.setVisible (true);
    using M = juce::ModifierKeys;
    // Returning false leaves the key unhandled, so it can still be offered to other key handlers.
    EXPECT_FALSE (window.keyPressed (juce::KeyPress ('w', M::ctrlModifier | M::altModifier, 0)));
    EXPECT_TRUE (window.isVisible());
    // Shift does not matter, and neither does the case of the letter, as the upper-case W below
    // shows.
    EXPECT_TRUE (window.keyPressed (juce::KeyPress ('w', M::ctrlModifier | M::shiftModifier, 0)));
    EXPECT_FALSE (window.isVisible());
    window.setVisible (true);
    EXPECT_TRUE (window.keyPressed (juce::KeyPress ('W', M::ctrlModifier, 0)));
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (window.getTabs().getNumTabs(), 3) << "hidden, not torn down";
}

TEST_F (HardwareSetupWindowTest, the_settings_heading_names_the_joined_members_and_marks_one_not_connected)
{
    HardwareSetupWindow window (host(), midi());
    EXPECT_EQ (window.getHardwareTab()->getSettings()->getDeviceName(), "Desk  +  Card");

    // "Old Box" is in the setup but not in the device list that getInfo returns. The heading still
    // names it, with the mark added.
    setup = { { { "Desk", 3, 4 }, { "Old Box", 8, 8 } }, "Desk" };
    window.getImpl().build();
    EXPECT_EQ (window.getHardwareTab()->getSettings()->getDeviceName(), "Desk  +  Old Box (not connected)");
}
