// The main window's teardown. Everything that could still call into the
// window from another thread or through a program-wide hook is stopped in a
// fixed order before the members go:
//
//   - the settings are saved first, because the waits below may outlast the
//     shell's exit watchdog; the save before the device closes then writes
//     only what changed since;
//   - the timer and the MIDI inputs stop and the hooks are emptied;
//   - the room bridge is cut (its pointers cleared, then one round trip
//     through the engine lock, which a block holds while it is inside a
//     bridge function) and, after a short pause, the online client goes;
//     the still-here prompt, the invitation banner and the rooms panel,
//     which hold the client's actions, go before it;
//   - the token refresher and the lyrics worker are waited for, each at most
//     its bound;
//   - the right column gives up the panels docked in it;
//   - the panels go through their registry, each at its step, in the order
//     of MainPanels.cpp;
//   - the audio device is closed, so no callback runs; retired player
//     streams are freed and waited for; only then do the strips leave the
//     engine, and the engine goes after them as a member.
//
// Message thread, once.

#include "mainwindow/MainComponent.h"

#include "common/ui/KeyboardGlue.h"
#include "control/LearnActions.h"
#include "hardware/capture/AppCaptureManager.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/LearnedKeys.h"
#include "media/lyrics/Engine.h"
#include "media/player/RetroPlayer.h"
#include "platform/FolderLock.h"
#include "plugins/PluginHost.h"
#include "ui/meters/ChannelSidebar.h"
#include "ui/meters/CpuPanel.h"
#include "ui/strip/StripGlobals.h"

#include <utility>

namespace
{
/** How long the message thread pauses once the room bridge is cut. */
/** The longest wait for retired player streams (the exit watchdog ends the process 6 s after shutdown began). */
constexpr int retiredStreamWaitMs = 2000;

} // namespace

std::function<void (const char*)>& MainComponent::teardownSpy()
{
    static std::function<void (const char*)> spy;
    return spy;
}

MainComponent::~MainComponent()
{
    const auto step = [] (const char* name)
    {
        if (auto& spy = teardownSpy())
            spy (name);
    };

    step ("save settings");
    if (auto* s = settings())
        s->saveIfNeeded();

    // Nothing may reach this window once it starts to go: the timer, the MIDI inputs (they write
    // into the engine's pads and sync fields), the hooks and the listeners registered with
    // longer-lived owners go first.
    step ("stop inputs");
    heartbeat.stopTimer();
    // The glitch log's last word: the newest report, written before the writer stops.
    setupControl.finishAudioDiagnostics();
    delayedCalls.clear();
    update.releaseFlow();
    midiRouter.closeAll();
    widgets.cpuMeter.window.reset();
    setupControl.setWebRemote (nullptr);
    webRemoteControl.shutDown();
    step ("empty hooks");
    panels.tearDown (PanelRegistry::Teardown::beforeHooksEmptied);
    meterSuiteInRail = false;
    emptyHooks();
    startupControl.emptyStartupHooks();
    LearnHost::uninstall (&learnHost);
    WindowHost::uninstall (&windowHost);
    docks.releaseRightColumn();

    step ("still-here prompt and banner");
    // They hold the client's actions: they go before it.
    panels.tearDown (PanelRegistry::Teardown::beforeClient);

    step ("rooms panel");
    panels.tearDown (PanelRegistry::Teardown::rooms);

    step ("remote help");
    // Before the client: the controller's destructor empties the gate and its hooks, and no
    // tick reaches the library handle afterwards; the supporter window reads the client too.
    online.remoteSession.reset();
    panels.tearDown (PanelRegistry::Teardown::remoteHelp);

    step ("cut room bridge");
    // Waits out a block still inside a hook: afterwards no block reaches the client.
    engine.detachRoomBridge();
    step ("online client");
    online.orvixClient.reset();

    step ("sign-in session");
    online.releaseSession();

    step ("menu bar");
    // The bar forgets the model without the window laying out this half-gone content again.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        if (auto* bar = dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent()))
            bar->setModel (nullptr);
    commandsControl.releaseMenuBar();

    step ("lyrics");
    Karaoke::Engine::instance().shutdown (lyricsStopBoundMs);

    // The column gives up each panel before anything it shows goes.
    step ("docks");
    panels.tearDown (PanelRegistry::Teardown::docks);

    step ("save settings");
    if (auto* s = settings())
        s->saveIfNeeded();

    step ("capture");
    appCaptureManager.reset();

    step ("close device");
    deviceManager.removeAudioCallback (&engine);
    engine.setOutputRouter (nullptr);
    deviceManager.removeChangeListener (this);
    deviceManager.closeAudioDevice();
    removeAggregateDevice (hardwareHost.hardwareLayer());

    step ("player streams");
    // Retired player streams wait 3000 ms for a block that may still read
    // them; with the device closed none does, so they go now, and their
    // release threads are waited for within the exit watchdog's time.
    RetroPlayer::finishRetirements (retiredStreamWaitMs);

    step ("cancel learn");
    if (FaderMidi::pendingLearn() != nullptr)
        FaderMidi::cancelLearn();
    removeAppKeyMonitor();
    LearnActions::mainWindowReady = false;
    juce::Desktop::getInstance().removeFocusChangeListener (&clearableTextInstaller);
    juce::Desktop::getInstance().removeGlobalMouseListener (&presetModeWatcher);
    PluginHost::instance().knownList.removeChangeListener (&stripsControl.pluginListWatcher);
    removeKeyListener (this);

    step ("windows");
    panels.tearDown (PanelRegistry::Teardown::windows);

    // The channels leave the engine (and their strips go) while the engine still runs.
    step ("strips");
    stripsControl.cancelStripDrag();
    mixer.channels.clear();
    mixer.retiredStrips.clear();
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    step ("members");
}
