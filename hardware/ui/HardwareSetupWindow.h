#pragma once

// The Audio Hardware window: a document window around three pages,
// "Hardware" (the devices panel above the audio settings panel), "Names" (the
// port-name tables) and "MIDI" (the MIDI inputs). It reaches the main window
// only through the HardwareWindowHost it is given. Impl::build makes the pages
// afresh and keeps the page shown; a change message of the device manager
// refreshes the audio settings panel alone. Closing (or Ctrl+W) hides the
// window; the main window owns it until it ends. Message thread.

#include "hardware/HardwareWindowRecords.h"
#include "hardware/ui/DevicesPanel.h"
#include "hardware/ui/MidiPanel.h"
#include "hardware/ui/SettingsPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Gives a tab set and its bar accessible titles and lets the keyboard reach each tab button. */
void makeTabsAccessible (juce::TabbedComponent& tabs, const juce::String& title);

namespace HardwareUi
{
/** The first page: the devices panel above the audio settings panel, scrolled together. */
class HardwareTab : public juce::Viewport
{
public:
    HardwareTab (std::unique_ptr<Panel> devices, std::unique_ptr<SettingsPanel> settings);

    Panel* getDevices() const noexcept { return devices.get(); }
    SettingsPanel* getSettings() const noexcept { return settings.get(); }

    void resized() override;

private:
    juce::Component content;
    std::unique_ptr<Panel> devices;
    std::unique_ptr<SettingsPanel> settings;
    int devicesHeight = 300;
};

/** The MIDI page: the MIDI panel in a scrolling view. */
class MidiTab : public juce::Viewport
{
public:
    explicit MidiTab (MidiPortSource source);

    MidiPanel& getPanel() noexcept { return panel; }

    void resized() override;

private:
    MidiPanel panel;
};

/** The window's page tabs, their bar set in from the window's left edge as far as the pages'
    panels are (the first tab stood on the edge). */
class PageTabs : public juce::TabbedComponent
{
public:
    /** How far the pages' glass panels lie in from their page's edge. */
    static constexpr int panelInset = 6;

    PageTabs() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop) {}

    void resized() override;
};
} // namespace HardwareUi

class HardwareSetupWindow : public juce::DocumentWindow
{
public:
    class Impl : public juce::ChangeListener
    {
    public:
        Impl (HardwareWindowHost host, HardwareUi::MidiPortSource midi);
        ~Impl() override;

        /** Makes every page afresh, keeping the page shown. */
        void build();
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

        HardwareWindowHost host;
        HardwareUi::MidiPortSource midi;
        HardwareUi::PageTabs tabs;
    };

    HardwareSetupWindow (HardwareWindowHost host, HardwareUi::MidiPortSource midi);
    ~HardwareSetupWindow() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;

    Impl& getImpl() noexcept { return *impl; }
    juce::TabbedComponent& getTabs() noexcept { return impl->tabs; }
    /** The first page, or null while it is not a HardwareTab. */
    HardwareUi::HardwareTab* getHardwareTab() const;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardwareSetupWindow)
};
