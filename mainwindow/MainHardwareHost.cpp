#include "mainwindow/MainHardwareHost.h"

#include "hardware/HardwareSetup.h"
#include "mainwindow/MainComponent.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

MainHardwareHost::MainHardwareHost (MainComponent& mainWindow) : main (mainWindow) {}

juce::AudioDeviceManager& MainHardwareHost::deviceManager() { return main.deviceManager; }

HardwareLayer& MainHardwareHost::hardwareLayer() { return systemHardwareLayer(); }

bool MainHardwareHost::settingsAvailable() { return main.settings() != nullptr; }

juce::String MainHardwareHost::setting (const juce::String& key)
{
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
    if (auto* s = main.settings())
    {
        s->setValue (key, value);
        s->saveIfNeeded();
    }
}

void MainHardwareHost::showHardwareWarning (const juce::String& errorText)
{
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
    main.document->unsavedChanges = true;
    main.document->updateWindowTitle();
}

void MainHardwareHost::queuePortListRebuild()
{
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
    main.refreshDeviceChannels();
}

void MainHardwareHost::refreshAudioStatus() { main.audioStatus.refreshAudioStatus(); }

void MainHardwareHost::rebuildHardwareWindowSoon() { main.setupControl.rebuildHardwareWindowSoon(); }
