// The Setup menu's windows: the web remote window on (two fixture addresses,
// the QR code shown) and off, the Recording setup page and the factory reset
// window with two rows ticked.

#include "control/WebRemotePairing.h"
#include "control/ui/WebRemoteWindow.h"
#include "hardware/ui/RecordingSetupWindow.h"
#include "hardware/ui/ResetWindow.h"
#include "tools/uishot/UiShotRegistry.h"

namespace
{
/** The pairing code behind the shot's QR code, the same every run (the program's come from the system's random source). */
juce::String shotPairingCode() { return "5f3c9a1e7b2d4086c4e1"; }

// A web remote listening on 127.0.0.1 (when on) with its settings in the temporary folder.
class WebRemoteShot : public juce::Component
{
public:
    explicit WebRemoteShot (bool on)
    {
        remote.settingsFileOverride = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("uishot-webremote.json");
        remote.bindAddress = "127.0.0.1";
        remote.pin = "424242";
        remote.tokens = { "0000000000000000000000000000000000000000000000000000000000000000" };
        if (on)
        {
            remote.enabled = true;
            remote.port = 0; // a free port
            remote.start();
        }
        // The pairing address keeps the default port, whatever port the shot's server took.
        const juce::StringArray addresses { "http://192.168.1.23:8787/", "http://10.0.0.5:8787/" };
        const auto previousSource = WebRemotePairing::setPairingCodeSource (shotPairingCode);
        box = WebRemoteUi::build (remote, addresses);
        WebRemotePairing::setPairingCodeSource (previousSource);
        addAndMakeVisible (*box);
        setSize (box->getWidth(), box->getHeight());
    }

    ~WebRemoteShot() override
    {
        box.reset();
        remote.stop();
    }

    void resized() override { box->setTopLeftPosition (0, 0); }

private:
    WebRemote remote;
    std::unique_ptr<juce::AlertWindow> box;
};

RecordingSetupHost fixtureRecordingHost()
{
    RecordingSetupHost h;
    h.sourceItems = []
    { return std::vector<std::pair<juce::String, int>> { { "Master", 0 } }; };
    h.getSource = []
    { return 0; };
    h.setSource = [] (int) {};
    h.formatIsAif = []
    { return false; };
    h.setFormatAif = [] (bool) {};
    h.get32BitFloat = []
    { return true; };
    h.set32BitFloat = [] (bool) {};
    h.maxMinutesChoices = recorderMaxMinutesChoices;
    h.getMaxMinutes = []
    { return 60; };
    h.setMaxMinutes = [] (int) {};
    h.getFolder = []
    { return juce::File ("/home/singer/Music/ZantuMix-Duvu/Recording/Player"); };
    h.chooseFolder = [] {};
    h.getRetroRecord = []
    { return true; };
    h.setRetroRecord = [] (bool) {};
    h.outputsMenu = []
    { return juce::PopupMenu(); };
    h.outputChosen = [] (int) {};
    h.getMultitrack = []
    { return true; };
    h.setMultitrack = [] (bool) {};
    h.revealFolder = [] (const juce::File&) {};
    return h;
}

class ResetShot : public juce::Component
{
public:
    ResetShot()
    {
        content.rows[1].box.setToggleState (true, juce::sendNotificationSync); // Settings
        content.rows[6].box.setToggleState (true, juce::sendNotificationSync); // Scenes
        addAndMakeVisible (content);
        setSize (content.getWidth(), content.getHeight());
    }

    void resized() override { content.setBounds (getLocalBounds()); }

private:
    ResetWindow window { [] (int) {} };
    ResetWindow::Content content { window, [] (int) {} };
};

const uishot::Registration webRemoteOn ({ "web-remote-window", { 460, 720 }, uishot::Placement::window, []
                                          { return std::make_unique<WebRemoteShot> (true); } });
const uishot::Registration webRemoteOff ({ "web-remote-window-off", { 460, 300 }, uishot::Placement::window, []
                                           { return std::make_unique<WebRemoteShot> (false); } });
const uishot::Registration recordingSetup ({ "recording-setup", { RecordingSetupWindow::Content::width, RecordingSetupWindow::Content::height }, uishot::Placement::fill, []
                                             { return std::make_unique<RecordingSetupWindow::Content> (fixtureRecordingHost()); } });
const uishot::Registration factoryReset ({ "factory-reset", { ResetWindow::width, 566 }, uishot::Placement::fill, []
                                           { return std::make_unique<ResetShot>(); } });
} // namespace
