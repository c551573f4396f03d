/*
 * Shows the hardware window with its Hardware, Names and MIDI pages. Impl holds the tabs and the
 * host's callbacks; build reads the current devices and setup from the host and creates the pages
 * from them. The tabs own the pages and delete them when cleared. Device manager changes reach the
 * audio settings through the change listener and leave the pages standing. Closing hides the
 * window, and its contents stay alive until the window is destroyed.
 */
#include "hardware/ui/HardwareSetupWindow.h"

#include "hardware/ui/PortTable.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

namespace
{
const juce::Colour pageColour (0xff38383c);
const juce::Colour outlineColour (0xff151517);
constexpr int settingsHeight = 380;

/** The members of a joined setup, a member not connected marked so; empty for one device. */
juce::String setupHeading (const HardwareSetup& setup, const juce::StringArray& connected)
{
    if (setup.devices.size() < 2)
        return {};
    juce::StringArray names;
    for (auto& d : setup.devices)
        names.add (connected.contains (d.name) ? d.name : d.name + tr (" (not connected)"));
    return names.joinIntoString ("  +  ");
}
} // namespace

// Works on the tab buttons that exist at the call, so it has to run after the tabs were added.
void makeTabsAccessible (juce::TabbedComponent& tabs, const juce::String& title)
{
    tabs.setTitle (title);
    auto& bar = tabs.getTabbedButtonBar();
    bar.setTitle (title + tr (" pages"));
    // The bar is no focus container of its own, so keyboard traversal of the surrounding container
    // reaches the tab buttons.
    bar.setFocusContainerType (juce::Component::FocusContainerType::none);
    for (int i = 0; i < bar.getNumTabs(); ++i)
        if (auto* button = bar.getTabButton (i))
        {
            button->setWantsKeyboardFocus (true);
            button->setMouseClickGrabsKeyboardFocus (false);
        }
}

namespace HardwareUi
{
HardwareTab::HardwareTab (std::unique_ptr<Panel> devicesPanel, std::unique_ptr<SettingsPanel> settingsPanel)
    : devices (std::move (devicesPanel)), settings (std::move (settingsPanel))
{
    // The panel's constructor sized it from the number of its rows; that height is read here,
    // before resized lays the panel out. Both panels must exist, as they are dereferenced below.
    devicesHeight = std::max (300, devices->getHeight());
    content.addAndMakeVisible (*devices);
    content.addAndMakeVisible (*settings);
    setViewedComponent (&content, false);
    setScrollBarsShown (true, false, false, false);
}

void HardwareTab::resized()
{
    // The base class runs first because it settles the visible width, which shrinks when the
    // vertical bar shows. A devices panel of 514 gives a content height of 894.
    juce::Viewport::resized();
    const int w = std::max (100, getMaximumVisibleWidth());
    content.setSize (w, devicesHeight + settingsHeight);
    devices->setBounds (0, 0, w, devicesHeight);
    settings->setBounds (0, devicesHeight, w, settingsHeight);
}

void PageTabs::resized()
{
    // The base class places the bar afresh at each call, so the trim below does not add up over
    // repeated resizes.
    juce::TabbedComponent::resized();
    // The page lies inside the tabs' outline; its panels' glass begins panelInset further in.
    const auto* page = getCurrentContentComponent();
    const int inset = (page != nullptr ? page->getX() : 0) + panelInset;
    auto& bar = getTabbedButtonBar();
    bar.setBounds (bar.getBounds().withTrimmedLeft (std::min (inset, bar.getWidth())));
}

MidiTab::MidiTab (MidiPortSource source) : panel (std::move (source))
{
    setViewedComponent (&panel, false);
    setScrollBarsShown (true, false, false, false);
}

void MidiTab::resized()
{
    juce::Viewport::resized();
    // The longer of the two lists sets the height, with at least one row: 3 inputs and 5 outputs
    // need 5 x 30 + 68 = 218. A taller view stretches the panel to fill it.
    const int r = std::max (1, std::max (panel.numInputs(), panel.numOutputs()));
    const int needed = r * 30 + 68;
    panel.setSize (std::max (100, getMaximumVisibleWidth()), std::max (needed, getMaximumVisibleHeight()));
}
} // namespace HardwareUi

//==================================================================================================
HardwareSetupWindow::Impl::Impl (HardwareWindowHost hostToUse, HardwareUi::MidiPortSource midiSource)
    : host (std::move (hostToUse)), midi (std::move (midiSource))
{
    tabs.setColour (juce::TabbedComponent::backgroundColourId, pageColour);
    tabs.setColour (juce::TabbedComponent::outlineColourId, outlineColour);
    tabs.setTabBarDepth (32);
    if (host.deviceManager != nullptr)
        host.deviceManager->addChangeListener (this);
    build();
}

HardwareSetupWindow::Impl::~Impl()
{
    if (host.deviceManager != nullptr)
        host.deviceManager->removeChangeListener (this);
}

void HardwareSetupWindow::Impl::build()
{
    using namespace HardwareUi;
    // Remembered before clearTabs, which deletes the pages and resets the index, so a rebuild
    // returns to the page that was open.
    const int shown = tabs.getNumTabs() > 0 ? tabs.getCurrentTabIndex() : 0;
    tabs.clearTabs();

    // The host is asked again whenever the settings heading is worked out, while the connected
    // names stay those of this build. The lambda copies the callback and holds no pointer to this
    // object.
    const auto getSetup = host.getSetup;
    const auto setupInUse = [getSetup]
    { return getSetup ? getSetup() : HardwareSetup {}; };

    // Hardware: the devices panel and, when there is a device manager, the audio settings, whose
    // heading names the members of a joined setup and marks those not connected now.
    auto info = host.getInfo ? host.getInfo() : HardwareDialogInfo {};
    // Collected before info is moved into the panel below.
    juce::StringArray connected;
    for (auto& d : info.devices)
        connected.add (d.name);
    auto devices = std::make_unique<Panel> (std::move (info), host.applySetup);
    std::unique_ptr<SettingsPanel> settings;
    if (host.deviceManager != nullptr)
        settings = std::make_unique<SettingsPanel> (
            *host.deviceManager, [setupInUse, connected]
            { return setupHeading (setupInUse(), connected); },
            host.defaultMasterOutChanged);
    // Without audio settings the devices panel is the page itself, and getHardwareTab returns
    // null.
    if (settings != nullptr)
        tabs.addTab (tr ("Hardware"), pageColour, new HardwareTab (std::move (devices), std::move (settings)), true);
    else
        tabs.addTab (tr ("Hardware"), pageColour, devices.release(), true);

    // Names: the port-name tables of the setup in use.
    const auto setup = setupInUse();
    auto* names = new IoNamesTabs (juce::TabbedButtonBar::TabsAtTop);
    names->setColour (juce::TabbedComponent::backgroundColourId, pageColour);
    names->setColour (juce::TabbedComponent::outlineColourId, outlineColour);
    names->setTabBarDepth (30);
    std::vector<PortRow> inputRows, outputRows, busRows, groupRows;
    // Offsets run on across the joined devices in setup order: after a device with 2 inputs and 4
    // outputs the next one starts at input offset 2 and output offset 4.
    int inputOffset = 0, outputOffset = 0;
    for (auto& device : setup.devices)
    {
        addDeviceRows (inputRows, device.name, inputOffset, device.ins, true);
        addDeviceRows (outputRows, device.name, outputOffset, device.outs, false);
        inputOffset += device.ins;
        outputOffset += device.outs;
    }
    for (int n = 1; n <= 4; ++n)
        busRows.push_back ({ IoNames::Bus, n, tr ("Bus ") + juce::String (n), false, {} });
    for (int n = 1; n <= 16; ++n)
        groupRows.push_back ({ IoNames::Group, n, tr ("Group ") + juce::String (n), false, {} });
    names->addTab (tr ("Inputs"), pageColour, new PortTable (std::move (inputRows), true), true);
    names->addTab (tr ("Outputs"), pageColour, new PortTable (std::move (outputRows), true), true);
    names->addTab (tr ("Buses"), pageColour, new PortTable (std::move (busRows), false), true);
    names->addTab (tr ("Groups"), pageColour, new PortTable (std::move (groupRows), false), true);
    makeTabsAccessible (*names, tr ("Port names"));
    tabs.addTab (tr ("Names"), pageColour, names, true);

    tabs.addTab (tr ("MIDI"), pageColour, new MidiTab (midi), true);

    tabs.setCurrentTabIndex (juce::jlimit (0, 2, shown), false);
    makeTabsAccessible (tabs, tr ("Hardware"));
}

void HardwareSetupWindow::Impl::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Refreshes in place and does not rebuild, so ticks and order not yet applied in the devices
    // panel survive.
    if (auto* page = dynamic_cast<HardwareUi::HardwareTab*> (tabs.getTabContentComponent (0)))
        if (auto* settings = page->getSettings())
            settings->refresh();
}

//==================================================================================================
HardwareSetupWindow::HardwareSetupWindow (HardwareWindowHost host, HardwareUi::MidiPortSource midi)
    : juce::DocumentWindow (tr ("Hardware"), pageColour, juce::DocumentWindow::closeButton),
      impl (std::make_unique<Impl> (std::move (host), std::move (midi)))
{
    setUsingNativeTitleBar (true);
    // The window takes its first size from the content, so the tabs are sized before they are set.
    impl->tabs.setSize (740, 700);
    setContentNonOwned (&impl->tabs, true);
    setResizable (true, false);
    setResizeLimits (560, 420, 1100, 1400);
    setAlwaysOnTop (true);
}

HardwareSetupWindow::~HardwareSetupWindow()
{
    // The window does not own the tabs, so it lets go of them before impl deletes them.
    clearContentComponent();
    impl.reset();
}

HardwareUi::HardwareTab* HardwareSetupWindow::getHardwareTab() const
{
    return dynamic_cast<HardwareUi::HardwareTab*> (impl->tabs.getTabContentComponent (0));
}

bool HardwareSetupWindow::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    if ((code == 'w' || code == 'W') && mods.isCommandDown() && ! mods.isAltDown())
    {
        closeButtonPressed();
        return true;
    }
    return juce::DocumentWindow::keyPressed (key);
}

// The same window object can be shown again with its pages as they were.
void HardwareSetupWindow::closeButtonPressed() { setVisible (false); }
