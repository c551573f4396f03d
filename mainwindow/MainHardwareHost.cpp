/*
 * Passes the requests of the hardware operations on to the main window's own parts: settings,
 * message boxes, undo, unsaved marks, port remapping and list rebuilds. The object keeps nothing
 * but a reference to the window, so the window must outlive it. In the other direction it builds
 * the callback record for the Audio Hardware window and hands the open device's active channels to
 * the strips' routing lists.
 */
#include "mainwindow/MainHardwareHost.h"

#include "hardware/HardwareSetup.h"
#include "hardware/HardwareWindowRecords.h"
#include "mainwindow/MainComponent.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripRoutingLists.h"

MainHardwareHost::MainHardwareHost (MainComponent& mainWindow) : main (mainWindow) {}

juce::AudioDeviceManager& MainHardwareHost::deviceManager() { return main.deviceManager; }

HardwareLayer& MainHardwareHost::hardwareLayer() { return systemHardwareLayer(); }

bool MainHardwareHost::settingsAvailable() { return main.settings() != nullptr; }

juce::String MainHardwareHost::setting (const juce::String& key)
{
    // A missing settings file and a missing key both read as an empty string. hasSetting tells a
    // key stored empty from one that was never written.
    auto* s = main.settings();
    return s != nullptr ? s->getValue (key) : juce::String();
}

bool MainHardwareHost::hasSetting (const juce::String& key)
{
    auto* s = main.settings();
    return s != nullptr && s->containsKey (key);
}

void MainHardwareHost::writeSetting (const juce::String& key, const juce::String& value)
{
    // Without a settings file the value is dropped and the caller is not told; settingsAvailable
    // answers that question beforehand.
    if (auto* s = main.settings())
    {
        s->setValue (key, value);
        s->saveIfNeeded();
    }
}

void MainHardwareHost::showHardwareWarning (const juce::String& errorText)
{
    // An empty errorText is replaced by a general sentence, so the box has something to say. The
    // null callback means nothing waits for the answer.
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                                             .withTitle (tr ("Audio hardware"))
                                             .withMessage (errorText.isNotEmpty() ? errorText
                                                                                  : tr ("The devices could not be combined."))
                                             .withButton ("OK")
                                             .withAssociatedComponent (&main),
                                         nullptr);
}

void MainHardwareHost::showNotConnected (const juce::StringArray& names)
{
    // Two names "Desk" and "Box" give "Not connected: Desk, Box"; the second sentence brings its
    // own line break.
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                                             .withTitle (tr ("Audio hardware"))
                                             .withMessage (tr ("Not connected: ") + names.joinIntoString (", ")
                                                           + tr (".\nTheir ports are set to None until the device is back."))
                                             .withButton ("OK")
                                             .withAssociatedComponent (&main),
                                         nullptr);
}

void MainHardwareHost::pushUndoIfChanged() { main.document->pushUndoIfChanged(); }

void MainHardwareHost::remapPortsToSetup (const HardwareSetup& from, const HardwareSetup& to, bool remapNames)
{
    main.mixer.remapPortsToSetup (from, to, remapNames);
}

void MainHardwareHost::markUnsaved()
{
    // The flag is set before the title is refreshed, so a title that shows it shows the new state.
    main.document->unsavedChanges = true;
    main.document->updateWindowTitle();
}

void MainHardwareHost::queuePortListRebuild()
{
    // Goes through every strip, whether or not its own ports changed.
    for (auto* strip : main.mixer.strips)
    {
        ListRebuildQueue::queue (*strip, true);
        strip->repaint();
    }
}

void MainHardwareHost::hardwarePortNamesChanged()
{
    // The user's names did not change, so nothing is saved: the strips' lists and labels follow
    // the new hardware names (each strip is queued when they differ).
    refreshDeviceChannels();
}

void MainHardwareHost::refreshAudioStatus() { main.audioStatus.refreshAudioStatus(); }

void MainHardwareHost::rebuildHardwareWindowSoon() { main.setupControl.rebuildHardwareWindowSoon(); }

HardwareWindowHost MainHardwareHost::makeHardwareWindowHost()
{
    HardwareWindowHost host;
    host.deviceManager = &main.deviceManager;
    // The callbacks may be called after the main window is gone; the SafePointer then reads as
    // null and they do nothing or return an empty record. The device manager above is a plain
    // pointer and holds only while the window lives.
    const juce::Component::SafePointer<MainComponent> safe (&main);
    host.getInfo = [safe]
    {
        // The host is reached through the window instead of capturing this, so the one check
        // covers both.
        return safe != nullptr ? makeHardwareDialogInfo (safe->hardwareHost.hardwareLayer(), safe->hardware.currentHardware)
                               : HardwareDialogInfo {};
    };
    host.getSetup = [safe]
    { return safe != nullptr ? safe->hardware.currentHardware : HardwareSetup {}; };
    host.defaultMasterOutChanged = [safe]
    {
        // defaultMasterOut is not captured: the value written is the one it holds when the
        // callback runs.
        if (safe != nullptr)
            safe->writeSetting ("defaultMasterOut", defaultMasterOut, true);
    };
    // Posted: the window that calls it may be rebuilt or closed by the change.
    host.applySetup = [safe] (const HardwareSetup& setup)
    {
        // The setup is copied into the posted call, since the caller's reference may be gone by
        // the time it runs.
        juce::MessageManager::callAsync ([safe, setup]
                                         {
                                             // Checked here, when the call runs, because the
                                             // window can close between the posting and the call.
                                             if (safe != nullptr)
                                                 safe->hardware.applyHardwareSetup (setup, true); });
    };
    return host;
}

void MainHardwareHost::refreshDeviceChannels()
{
    // The strips' routing lists offer the device's active channels, named as the catalogue names
    // the setup's channels (as the device names them when no setup is known).
    juce::StringArray inputNames, outputNames;
    // With no device open the names stay empty and both counts are 0.
    if (auto* device = main.deviceManager.getCurrentAudioDevice())
    {
        const auto activeIn = device->getActiveInputChannels();
        const auto activeOut = device->getActiveOutputChannels();
        const auto allIn = device->getInputChannelNames();
        const auto allOut = device->getOutputChannelNames();
        // Keeps the device's order but leaves out inactive channels: of four inputs with bits 0
        // and 2 set, the first and third names remain and the count is 2.
        for (int i = 0; i < allIn.size(); ++i)
            if (activeIn[i])
                inputNames.add (allIn[i]);
        for (int i = 0; i < allOut.size(); ++i)
            if (activeOut[i])
                outputNames.add (allOut[i]);
    }
    // Counted before the names are replaced below, so the counts stay those of the device's active
    // channels: two active inputs remain 2 even if the setup's list holds eight names.
    const int ins = inputNames.size(), outs = outputNames.size();
    if (! main.hardware.currentHardware.devices.empty())
    {
        inputNames = main.hardware.inputNames;
        outputNames = main.hardware.outputNames;
    }
    StripRoutingLists::setDeviceChannels (ins, outs, inputNames, outputNames);
}
