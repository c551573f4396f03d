// The heartbeat's host over MainComponent (MainHeartbeatHost.h), with the two
// steps of the tick that work on the window itself: the strip drag's edge
// scroll and the window buttons' toggles.

#include "mainwindow/heartbeat/MainHeartbeatHost.h"

#include "hardware/RoundTrip.h"
#include "hardware/capture/AppCaptureManager.h"
#include "mainwindow/MainComponent.h"

MainHeartbeatHost::MainHeartbeatHost (MainComponent& m) : main (m) {}

void MainHeartbeatHost::applyLearnedValue (const juce::String& target, int value, bool pressed) { main.learnHost.applyLearnedValue (target, value, pressed); }

void MainHeartbeatHost::updateRecIndicators() { main.retroControl.updateRecIndicators(); }

void MainHeartbeatHost::publishRemoteState (juce::uint32 tickCount, const std::function<juce::uint32()>& msCounter)
{
    main.webRemoteControl.publishState (tickCount, msCounter);
}

void MainHeartbeatHost::tickDocument() { main.document->timerTick(); }

void MainHeartbeatHost::rebuildMidiRoutes() { main.startupControl.rebuildMidiRoutes(); }

void MainHeartbeatHost::pollStripRail() { main.stripRail.poll(); }

void MainHeartbeatHost::tidyPads()
{
    main.engine.pads.purgeRetiredSamples();
    main.padsControl.storePadKitIfMarked();
}

void MainHeartbeatHost::followServerBuffer()
{
    auto* device = main.deviceManager.getCurrentAudioDevice();
    if (device == nullptr || ! runsOnSoundServer (*device))
        return;
    if (device->getCurrentBufferSizeSamples() != main.audioStatus.statusBufferSize && ! main.audioStatus.followServerBufferSize())
        main.audioStatus.refreshAudioStatus();
    // The engine is prepared again only for a size past its blocks, but its output delay (which
    // the picture of a video waits for) is the server's as it runs now, a smaller size's too;
    // read at each look, it also takes port latencies the server settles after the size.
    main.engine.followOutputLatency (*device);
}

void MainHeartbeatHost::offerAudioDiagnostics() { main.setupControl.offerAudioDiagnostics(); }

AppCaptureManager* MainHeartbeatHost::appCapture() { return main.appCaptureManager.get(); }

void MainHeartbeatHost::edgeScrollDuringDrag() { main.stripsControl.edgeScrollDuringDrag(); }

void MainHeartbeatHost::updateWindowToggles()
{
    const auto shown = [] (const auto& w)
    { return w != nullptr && w->isVisible(); };
    // A panel docked or pinned into the main window is shown as much as its window would be.
    main.widgets.mediaButton.setToggleState (shown (main.panels[PanelNames::mediaWindow]) || main.mediaControl.playerPinned, juce::dontSendNotification);
    main.widgets.channelsButton.setToggleState (shown (main.panels[PanelNames::channelsWindow]) || main.panels[PanelNames::channelsDock] != nullptr, juce::dontSendNotification);
    main.widgets.metersButton.setToggleState (shown (main.panels[PanelNames::meterStripWindow]) || main.docks.meterDock != nullptr, juce::dontSendNotification);
    main.widgets.visualiserButton.setToggleState (shown (main.panels[PanelNames::visualiserWindow]) || main.rightBar.visualiser != nullptr, juce::dontSendNotification);
    main.widgets.padsButton.setToggleState (shown (main.panels[PanelNames::padWindow]) || main.padsControl.padDockShown, juce::dontSendNotification);
}
