// The Audio Hardware window's pages at its opening size: the Hardware page
// with four devices (one the clock master, one unticked, one not connected,
// two selected) over the offline device's audio settings, the port names of
// that setup, and the MIDI page with three inputs, one switched off.

#include "tools/uishot/UiShotRegistry.h"

#include "hardware/OfflineDeviceType.h"
#include "hardware/ui/HardwareSetupWindow.h"

#include <set>

namespace
{
using uishot::Placement;

/** The window's tabbed pages on a device manager of their own, on one page. */
class HardwarePagesShot : public juce::Component
{
public:
    // Sets up the device manager first, then the two sources the window reads from, then the
    // window itself, and finally the page and the row selection, which need the finished tabs.
    explicit HardwarePagesShot (int page)
    {
        // The type has to be registered before it can be made current by name, and the device
        // names below belong to that type.
        manager.addAudioDeviceType (makeOfflineDeviceType());
        manager.setCurrentAudioDeviceType (offlineDeviceTypeName, true);
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = setup.inputDeviceName = offlineDeviceName;
        manager.setAudioDeviceSetup (setup, true);

        HardwareWindowHost host;
        host.deviceManager = &manager;
        // The callbacks capture this and read inUse when called, so the window must not outlive
        // this object's members.
        host.getInfo = [this]
        {
            HardwareDialogInfo info;
            // Set against inUse, this list gives the row states: USB Headset is offered but not in
            // the setup, so it is unticked, while Stage Rack is in the setup but not offered, so
            // it is not connected. Together they make four rows.
            info.devices = { { "Studio Desk", 16, 16, false }, { "USB Headset", 1, 2, false }, { "Monitor Box", 2, 8, false } };
            info.setup = inUse;
            return info;
        };
        host.getSetup = [this]
        { return inUse; };

        HardwareUi::MidiPortSource midi;
        midi.inputs = []
        {
            return juce::Array<juce::MidiDeviceInfo> { juce::MidiDeviceInfo ("Launch Keys 49", "seq:20:0"),
                                                       juce::MidiDeviceInfo ("Pad Controller", "seq:24:0"),
                                                       juce::MidiDeviceInfo ("Foot Switch", "seq:28:0") };
        };
        midi.outputs = []
        { return juce::Array<juce::MidiDeviceInfo> { juce::MidiDeviceInfo ("Synth Module", "seq:30:0"), juce::MidiDeviceInfo ("Light Desk", "seq:31:0") }; };
        // The set is passed by address and holds an input's identifier, not its name: seq:24:0
        // switches off Pad Controller.
        midi.disabled = &disabled;

        impl = std::make_unique<HardwareSetupWindow::Impl> (std::move (host), std::move (midi));
        impl->tabs.setCurrentTabIndex (page, false);
        // Tab 0 is fetched whatever page is shown, so the selection is made for all three shots; a
        // tab of another type is left alone.
        if (auto* hardware = dynamic_cast<HardwareUi::HardwareTab*> (impl->tabs.getTabContentComponent (0)))
        {
            auto& rows = hardware->getDevices()->getRows();
            for (auto& row : rows.rows)
                row.selected = row.name == "Studio Desk" || row.name == "Stage Rack";
        }
        // The tabs are a member of impl, so this component shows them without owning them.
        addAndMakeVisible (impl->tabs);
        setSize (740, 700);
    }

    ~HardwarePagesShot() override
    {
        // The window holds a pointer to the manager and goes before its device is closed.
        impl.reset();
        manager.closeAudioDevice();
    }

    void resized() override { impl->tabs.setBounds (getLocalBounds()); }

private:
    juce::AudioDeviceManager manager;
    std::set<juce::String> disabled { "seq:24:0" };
    // The last string names the clock master, which is one of the devices listed before it.
    HardwareSetup inUse { { { "Studio Desk", 16, 16 }, { "Stage Rack", 32, 32 }, { "Monitor Box", 2, 8 } }, "Studio Desk" };
    std::unique_ptr<HardwareSetupWindow::Impl> impl;
};

// The argument is the tab index: 0 for the devices, 1 for the port names, 2 for MIDI.
const uishot::Registration hardwareWindow ({ "hardware-window", { 740, 700 }, Placement::fill, []
                                             { return std::make_unique<HardwarePagesShot> (0); } });
const uishot::Registration hardwareWindowNames ({ "hardware-window-names", { 740, 700 }, Placement::fill, []
                                                  { return std::make_unique<HardwarePagesShot> (1); } });
const uishot::Registration hardwareWindowMidi ({ "hardware-window-midi", { 740, 700 }, Placement::fill, []
                                                 { return std::make_unique<HardwarePagesShot> (2); } });
} // namespace
