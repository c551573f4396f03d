// The main window's start-up steps (StartupController.h): the settings
// restored in their fixed order, the strip and effect-window settings with
// their save hooks, the learned maps, the key monitor, the MIDI routes, the
// CPU figures and the last steps of construction, with the key and CPU
// report helpers they use. Every hook a step fills is emptied by
// emptyStartupHooks; the learn and key answers are the learn host's
// (MainLearnHost).

#include "mainwindow/startup/StartupController.h"

#include "common/base/DefaultsInstaller.h"
#include "common/ui/KeyboardGlue.h"
#include "control/MidiRouter.h"
#include "document/MixerDocument.h"
#include "document/SceneDocument.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/ProgramFlags.h"
#include "hardware/capture/AppCaptureManager.h"
#include "hardware/capture/AppRegistry.h"
#include "mainwindow/DelayedCalls.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/MainStripHost.h"
#include "mainwindow/MainWindowHost.h"
#include "mainwindow/MidiRoutes.h"
#include "mainwindow/SerialChannels.h"
#include "mainwindow/docks/DocksController.h"
#include "mainwindow/keys/KeysController.h"
#include "mainwindow/media/MediaController.h"
#include "mainwindow/online/OnlineController.h"
#include "mainwindow/pads/PadsController.h"
#include "mainwindow/setup/SetupController.h"
#include "mainwindow/tempo/TempoController.h"
#include "mainwindow/update/UpdateController.h"
#include "mainwindow/zoom/ZoomController.h"
#include "media/RecordFlags.h"
#include "media/lyrics/Engine.h"
#include "media/ui/PlayerLib.h"
#include "mixer/ChannelDefaults.h"
#include "mixer/IoNames.h"
#include "online/ui/rooms/OrvixLinkBell.h"
#include "platform/A11y.h"
#include "platform/HostClock.h"
#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectWindow.h"
#include "ui/controls/KnobFlags.h"
#include "ui/look/DisplayRates.h"
#include "ui/look/Themes.h"
#include "ui/look/WindowZoom.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/SideDocks.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

#include <cmath>
#include <cstring>

// The FX chain editor's layout setting (its header's namespace ChannelStrip would clash with
// the strip class here).
extern bool fxChainHorizontalDefault;

//==================================================================================================
// Program-wide hooks of start-up.

//==================================================================================================
// Key commands and learned keys.

namespace
{
// Clears the dropped modifier bits and lets JUCE describe what is left, keeping key code and text
// character. With shift dropped, shift and A together read as "A".
juce::String keyDescriptionWithout (const juce::KeyPress& key, int dropped)
{
    const auto mods = juce::ModifierKeys (key.getModifiers().getRawFlags() & ~dropped);
    return juce::KeyPress (key.getKeyCode(), mods, key.getTextCharacter()).getTextDescription();
}
} // namespace

// Collects every target in the learned key map whose stored text matches this key, so one key may
// give several names; no match gives an empty list.
std::vector<juce::String> keyPressLookupNames (const juce::KeyPress& key)
{
    const auto full = key.getTextDescription();
    const auto plain = keyDescriptionWithout (key, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);
    std::vector<juce::String> found;
    // Toggle targets are compared with all modifiers, the others without shift and alt. A
    // non-toggle target stored as "M" thus still matches while shift is held, but a toggle stored
    // as "M" does not.
    for (const auto& [target, keyText] : FaderMidi::keyMap())
        if (keyText == (FaderMidi::isToggleTarget (target) ? full : plain))
            found.push_back (target);
    return found;
}

// Sums up the channels of those waves that count as serial: how many there are, their total time
// and the slowest of them, at most three. The times come in microseconds and are shown in
// milliseconds.
juce::String serialChannelsReport (const std::vector<std::vector<SerialChannelTime>>& waves)
{
    static const char* const typeNames[] = { "Audio", "Instrument", "Aux", "Group", "Master" };
    struct Place
    {
        // Points into the caller's waves, which outlive the report; null marks a free place.
        const SerialChannelTime* channel = nullptr;
    };
    std::array<Place, 3> top {};
    int count = 0;
    double sumMicros = 0.0;
    for (const auto& wave : waves)
    {
        if (wave.empty())
            continue;
        double total = 0.0;
        for (const auto& c : wave)
            total += std::isfinite (c.micros) ? c.micros : 0.0f;
        // A wave of two or more channels that takes 60 microseconds or longer is left out. Two
        // channels of 40 each (80) are skipped, two of 25 (50) are counted, and a single channel
        // counts however long it takes.
        if (wave.size() >= 2 && total >= 60.0)
            continue;
        for (const auto& c : wave)
        {
            // A time that is not finite counts as 0, since a single one would otherwise spoil the
            // whole sum. The channel itself is still counted.
            const float t = std::isfinite (c.micros) ? c.micros : 0.0f;
            sumMicros += t;
            ++count;
            // A free place loses to anything. The comparison is strict, so of two equal times the
            // one met first keeps its place.
            const auto beats = [t] (const Place& p)
            { return p.channel == nullptr || t > p.channel->micros; };
            // Keeps the list sorted, longest first, by moving the later places down. With 9, 7 and
            // 4 held, an 8 gives 9, 8, 7. The right side is built in full before top is
            // overwritten, so the old places can be read in it.
            if (beats (top[0]))
                top = { Place { &c }, top[0], top[1] };
            else if (beats (top[1]))
                top = { top[0], Place { &c }, top[1] };
            else if (beats (top[2]))
                top[2] = Place { &c };
        }
    }
    auto text = tr ("Serial channels: ") + juce::String (count) + ", " + juce::String (sumMicros * 0.001, 2) + " ms";
    // The type is limited to the table's range before it is used as an index, so an unexpected
    // value cannot read outside typeNames.
    const auto entry = [] (const SerialChannelTime& c)
    { return juce::String (typeNames[juce::jlimit (0, 4, c.type)]) + " " + juce::String (c.index) + " " + juce::String (c.micros * 0.001, 2); };
    // The first place holds the longest time: if it is under 5 microseconds no other place needs a
    // look, and the bracket is left out. With times of 12 and 4 only the first is named.
    if (top[0].channel != nullptr && top[0].channel->micros >= 5.0f)
    {
        text << "  (" << entry (*top[0].channel);
        for (size_t i = 1; i < top.size(); ++i)
            if (top[i].channel != nullptr && top[i].channel->micros >= 5.0f)
                text << ", " << entry (*top[i].channel);
        text << " ms)";
    }
    return text;
}

//==================================================================================================
StartupController::StartupController (Parts p)
    : StartupParts (p)
{
}

//==================================================================================================
void StartupController::restoreStartupSettings()
{
    // The automatic update check runs 10 s later, with or without a settings file.
    delayedCalls.callTaskAfter (updateCheckDelayMs, [this]
                                { update.checkForUpdates (false); });
    // Without a settings file the rest is skipped, so this step then makes no appCaptureManager
    // and leaves startup at its defaults.
    auto* s = settings();
    if (s == nullptr)
        return;
    startup = readStartupSettings (*s);

    helpBalloonsEnabled = startup.helpBalloons;
    // Only a language found in the settings is stored; otherwise uiLanguage keeps the value it
    // has. Both this and the balloon flag are set before applyHelpSettings runs.
    if (startup.language.has_value())
        uiLanguage.store (*startup.language);
    setupControl.applyHelpSettings (false);

    setMenuStyle (startup.menuStyle);
    lookAndFeel.installColours();
    docks.channelsDocked = startup.channelsDocked;
    docks.channelDockWidth = startup.channelDockWidth;
    // The player goes back into the sidebar once the window is built (within the first 20 s, so
    // no Media channel is added: the restored channels bring theirs).
    if (startup.mediaPinned)
        juce::MessageManager::callAsync ([this, safe = juce::Component::SafePointer<juce::Component> (&window)]
                                         {
                                             // The posted call runs later from the message loop,
                                             // when the window may already be gone; mediaControl
                                             // is reached through this only after that check.
                                             if (safe != nullptr)
                                                 mediaControl.setPlayerPinned (true); });

    // The retrospective recorder starts from a fresh ring.
    if (engine.retro.enabled.exchange (false))
        engine.retro.rebuild();

    tempoControl.setTempoBpm (startup.tempoBpm, false);
    ProgramFlags::liveMode.store (startup.liveMode);
    Karaoke::Engine::instance().setEnabled (startup.karaokeLyrics);
    ProgramFlags::processing64.store (startup.processing64);
    RecordFlags::float32Files.store (startup.rec32Float);
    ProgramFlags::panLawDb.store (startup.panLawDb);
    // Unlike the flags around it, this one does not come from the settings: the step turns it off
    // each time.
    ProgramFlags::pdcEnabled.store (false);
    stripWidth = startup.stripWidth;
    defaultMasterOut = startup.defaultMasterOut;
    // Only Master strips with index 0 or 1 take the default output; further masters keep the
    // output they have.
    for (auto* strip : strips)
        if (strip->channel().identity().type == ChannelTypes::Master && strip->channel().identity().index <= 1)
        {
            strip->setOutputId (startup.defaultMasterOut); // the chooser, which the sync writes
            strip->repaint();
        }

    // A text comes back only when the stored theme is to be replaced; it is written over the old
    // one, so the next start reads the replacement.
    if (auto replaced = restoreThemeText (startup.theme))
        s->setValue ("theme", *replaced);
    // The window and its strips were coloured from the look before it was restored.
    recolouring.recolourForTheme();

    // Without a stored zoom the whole block is skipped and the present scale stays. A stored 125
    // becomes the factor 1.25 for WindowZoom.
    if (startup.uiZoom.has_value())
    {
        zoom.uiZoomPercent = *startup.uiZoom;
        zoom.uiZoomLabel();
        // Windows made before the stored zoom is restored (the pads) follow it as the main
        // window does.
        WindowZoom::setUiScale ((float) zoom.uiZoomPercent / 100.0f, window.findParentComponentOfClass<juce::DocumentWindow>());
        // The new scale rebuilt the display list, and with it the missing refresh rates.
        DisplayRates::fillMissingOnDesktop();
    }

    IoNames::fromVar (startup.ioNames);
    IoNames::namesFollowHardware() = startup.namesFollowHardware;
    AppRegistry::restore (startup.appInputs);

    // The mute flag and the error hook further down are set on this object, so it has to be made
    // first. Running the step again would destroy the earlier manager together with its hook.
    appCaptureManager = std::make_unique<AppCaptureManager> (engine.appReaders, platform::createAppCaptureBackend());
    appCaptureManager->mute.store (startup.appCaptureMute);
    reverseWheel = startup.reverseWheel;
    knobDragVertical = startup.knobDragVertical;
    orvixBellEnabled.store (online.orvixBellSetting());
    stripRail.setCollapsed (startup.stripRailFolded);

    // The recorder starts from the main mix; recording follows "retroRecord".
    if (engine.retro.source.exchange (0) != 0)
        engine.retro.rebuild();
    // Recording was switched off further up, so the values normally differ only when retroRecord
    // is on. The new state is stored before the rebuild, which can then see it.
    if (engine.retro.enabled.load() != startup.retroRecord)
    {
        engine.retro.enabled.store (startup.retroRecord);
        engine.retro.rebuild();
    }

    // Every player output gets a value: those past the end of the stored list get 0, and stored
    // ids beyond the engine's outputs are ignored. With a single stored id, the first output takes
    // it and the rest get 0.
    for (size_t i = 0; i < engine.playerOutIds.size(); ++i)
        engine.playerOutIds[i].store (i < startup.playerOutIds.size() ? startup.playerOutIds[i] : 0);

    // The hook holds a guarded pointer to the window, not the controller, and drops the message
    // when the window is gone. The box is shown asynchronously, so whoever reports the error does
    // not wait for an answer.
    appCaptureManager->onError = [safe = juce::Component::SafePointer<juce::Component> (&window)] (const juce::String& text)
    {
        if (safe == nullptr)
            return;
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (tr ("Application audio"))
                                          .withMessage (text)
                                          .withButton ("OK")
                                          .withAssociatedComponent (safe.getComponent()),
                                      nullptr);
    };

    sceneDocument->loadRecentFiles();
}

//==================================================================================================
void StartupController::restoreStripSettings()
{
    auto* s = settings();
    if (s != nullptr)
    {
        panSlider2 = s->getBoolValue ("panSlider2", true);
        PlayerLib::waveColour() = juce::Colour (parseThemeColour (s->getValue ("playerWaveColour", "ff5b8fe0")));
        // The watcher is a member of this controller and is registered by its address, so it must
        // be taken off the list before the controller goes; emptyStartupHooks does that.
        PlayerLib::addWaveColourListener (&waveColourWatcher);
        engine.playerGainTarget.store (playerGainFor (readClampedDouble (*s, "playerVolumeDb", 0.0, -60.0, 6.0)));
        restoreLearnedMaps();
    }

    // Every channel runs on the audio thread until the user picks worker threads.
    engine.setMultiCore (0);

    // Tested a second time because setMultiCore above has to run with or without a settings file.
    if (s != nullptr)
    {
        instrumentSafetyMs.store (readSafetyMs (*s));
        // The present value is passed as the default, so a missing setting leaves the split as it
        // is.
        StripView::setInsertSendsSplit (s->getIntValue ("insertSendsSplit", StripView::insertSendsSplit));
        for (int i = 0; i < 6; ++i)
            StripView::setSectionSize (i, s->getIntValue (sectionSizeKey (i), 0));

        StripView::setFadersAsKnobs (s->getBoolValue ("stripFaderKnob", false));

        // A section with no stored entry is shown; only a stored false hides it.
        for (int i = 0; i < (int) StripView::sectionShown.size(); ++i)
            StripView::sectionShown[(size_t) i] = s->getBoolValue (StripView::sectionSettingKey (i), true);
        StripView::setSectionOrder (s->getValue ("stripSectionOrder4"));
        // From here on the strips' view settings and pan style are kept (restoring them above
        // wrote nothing back).
        stripHost.keepsViewSettings = true;

        cpuMeter.detailsShown = s->getBoolValue ("cpuDetails", false);
        pluginWindowsOnTop = s->getBoolValue ("fxWindowsOnTop", true);
        fxChainHorizontalDefault = s->getBoolValue ("fxChainHorizontal", true);
    }
}

void StartupController::WaveColourWatcher::waveColourChanged (juce::Colour colour)
{
    // The repaint below happens even without a settings file; only the storing depends on it. The
    // colour is written to disk at once instead of waiting for a later save.
    if (auto* settingsFile = owner.settings())
    {
        settingsFile->setValue ("playerWaveColour", waveColourText (colour));
        settingsFile->saveIfNeeded();
    }
    owner.rightBar.repaint();
}

void StartupController::restoreLearnedMaps()
{
    auto* s = settings();
    // Without a settings file the default scene keys are not added here either.
    if (s == nullptr)
        return;
    restoreLearnedMidiMap (FaderMidi::ccMap(), s->getValue ("faderCcMap"));
    restoreLearnedKeyMap (FaderMidi::keyMap(), s->getValue ("faderKeyMap"));
    // Has to follow the restoring of the key map, so that the learned keys are already in it when
    // the defaults are added.
    addDefaultSceneKeys (FaderMidi::keyMap());
    // Ports are only added to the disabled set; one that is already in it stays disabled even when
    // the setting does not list it.
    for (const auto& id : parseDisabledPorts (s->getValue ("midiDisabledPorts")))
        MidiPorts::disabledPorts().insert (id);
}

//==================================================================================================
juce::String confirmReplaceMessage (const juce::String& keyText, const juce::String& owner)
{
    // The sentence is translated in pieces around the key and its owner, which are inserted as
    // they are.
    return tr ("The key \"") + keyText + tr ("\" is already used by:\n\n") + owner + tr ("\n\nReplace it with this control?");
}

// Turns the monitor's modifier bits into JUCE's: 1 is shift, 2 ctrl, 4 alt and 8 command, so 5
// means shift and alt. Other bits are ignored.
juce::KeyPress monitorKeyPress (int keyCode, int modifiers)
{
    if (keyCode == 3)
        keyCode = juce::KeyPress::returnKey; // the keypad's Enter
    const int flags = ((modifiers & 1) != 0 ? juce::ModifierKeys::shiftModifier : 0) | ((modifiers & 2) != 0 ? juce::ModifierKeys::ctrlModifier : 0)
                      | ((modifiers & 4) != 0 ? juce::ModifierKeys::altModifier : 0) | ((modifiers & 8) != 0 ? juce::ModifierKeys::commandModifier : 0);
    // The monitor gives no text character. JUCE's key comparison takes 0 as matching any, so key
    // code and modifiers decide.
    return juce::KeyPress (keyCode, juce::ModifierKeys (flags), 0);
}

// Decides whether a key seen by the monitor belongs to the mixer. False means it was not used
// here.
bool StartupController::handleMonitorKey (int keyCode, int modifiers)
{
    const auto key = monitorKeyPress (keyCode, modifiers);
    const int mods = modifiers & 15;
    // While a text field has the focus, keys without ctrl or command are left to it, so typing
    // does not move the mixer. Shift and alt (5) still count as typing; command (8) goes on to the
    // checks below.
    if ((mods & (2 | 8)) == 0 && dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return false;

    // A waiting learn takes any key, and a learned key goes straight on. Only when neither applies
    // are the key commands loaded and asked, and a key without a command is refused.
    if (! FaderMidi::learnPending() && keyPressLookupNames (key).empty())
    {
        keysControl.loadKeyCommands();
        if (KeyCommands::commandForKey (key).isEmpty())
            return false;
    }
    return keysControl.keyPressed (key);
}

void StartupController::handleMonitorUndo (bool redoRequested)
{
    // An active effect window that has no frame does not end the search; if no other one fits, the
    // mixer's document takes the step.
    for (auto* window : openEffectWindows())
        if (window != nullptr && window->isActiveWindow())
            if (auto* frame = window->getFrame())
            {
                // The frame gets the step alone: the return keeps the same key press from also
                // undoing something in the mixer.
                frame->stepUndo (redoRequested);
                return;
            }
    if (redoRequested)
        document->redo();
    else
        document->undo();
}

void StartupController::installKeyMonitor()
{
    // Effect windows are ours too: the mixer's keys work while one is in front.
    installAppKeyMonitor ({ [this] (juce::Component& top)
                            {
                                // The main window is recognised by its address, any other window
                                // by its native handle. A component without a peer has no native
                                // window and so is not ours.
                                if (&top == window.getTopLevelComponent())
                                    return true;
                                auto* peer = top.getPeer();
                                return peer != nullptr && windowHost.isOwnWindowHook (peer->getNativeHandle());
                            },
                            [this] (bool redoRequested)
                            { handleMonitorUndo (redoRequested); },
                            [this] (int key, int modifiers)
                            { return handleMonitorKey (key, modifiers); } });
}

//==================================================================================================
void StartupController::rebuildMidiRoutes()
{
    // Until the ports object exists there is nothing to route to, and the call does nothing.
    if (midiPorts == nullptr)
        return;
    // The route list is built anew from the present strips and engine on each call, not patched.
    // The strips' port menus are refreshed only when updatePorts returns true.
    if (midiRouter.updatePorts (buildMidiRoutes ({ strips.begin(), strips.end() }, engine), *midiPorts, MidiPorts::disabledPorts()))
        for (auto* strip : strips)
            strip->refreshMidiPortMenu();
}

// Gathers the figures one by one while audio may be running, so they need not all belong to the
// same audio block.
CpuMeter::Snapshot StartupController::cpuSnapshot() const
{
    CpuMeter::Snapshot snap;
    auto& e = engine;
    snap.load = (float) juce::jlimit (0.0, 1.0, deviceManager.getCpuUsage());
    snap.worstBlock = e.peakLoad.load();
    // Overruns and skipped blocks are shown as one number: 3 of the first and 2 of the second give
    // 5.
    snap.xruns = e.overrunCount.load() + e.skippedBlockCount.load();
    snap.helpers = juce::jlimit (0, 255, e.workerCount);
    snap.takenAt = platform::HostClock::nowTicks();
    // Helper threads are numbered from 1, so entry 0 is not filled here; with two helpers, entries
    // 1 and 2 are. The limit on helpers above also bounds this index.
    for (int k = 1; k <= snap.helpers; ++k)
        snap.busyTicks[(size_t) k] = (uint64_t) e.workerPool.getBusyTicks (k);
    snap.statusText = cpuMeter.statusText;
    // Without helper threads the report is not made and serialText stays as the snapshot was
    // created.
    if (snap.helpers > 0)
    {
        std::vector<std::vector<SerialChannelTime>> waves;
        for (const auto& wave : e.waves)
        {
            auto& list = waves.emplace_back();
            // The wave's range is cut to the entries order really has: begin 2 and end 5 with four
            // entries reads 2 and 3. Empty entries are passed over.
            for (int32_t i = juce::jmax (0, wave.begin); i < wave.end && i < (int32_t) e.order.size(); ++i)
                if (auto* ch = e.order[(size_t) i])
                    list.push_back ({ ch->type.load(), ch->index.load(), ch->stageAMicros.load() });
        }
        snap.serialText = serialChannelsReport (waves);
    }
    snap.blockMs = e.callbackMicrosAvg.load() * 0.001f;
    snap.parallelMs = e.poolMicrosAvg.load() * 0.001f;
    // The time one buffer lasts: 256 samples at 48000 Hz give about 5.33 ms. Without a device, or
    // with a rate of 0, the budget keeps its initial value and nothing is divided by zero.
    if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && device->getCurrentSampleRate() > 0.0)
        snap.budgetMs = (float) (device->getCurrentBufferSizeSamples() * 1000.0 / device->getCurrentSampleRate());
    return snap;
}

// Starts the snapshot's xruns and worst block again from zero; the averages and the device's load
// are not touched.
void StartupController::resetCpuFigures()
{
    engine.overrunCount.exchange (0);
    engine.skippedBlockCount.exchange (0);
    engine.peakLoad.exchange (0.0f);
    engine.previousCallbackTicks.exchange (0);
}

//==================================================================================================
void StartupController::openFile (const juce::File& file)
{
    // Noted before the attempt, so the request is on record even when the file cannot be opened.
    projectOpenRequest = file;
    sceneDocument->openFile (file);
}

void StartupController::finishStartup()
{
    // The kit is restored before onChange is set, so the restoring itself does not mark the kit as
    // changed through this hook.
    padsControl.restorePadKit();
    engine.pads.onChange = [this]
    {
        padsControl.padKitMarked = true;
        // Only flags the settings as changed; the file is written at a later save, not on each pad
        // change.
        if (auto* s = settings())
            s->setNeedsToBeSaved (true);
    };
}

void StartupController::emptyStartupHooks()
{
    PlayerLib::removeWaveColourListener (&waveColourWatcher);
    // The manager is missing when restoreStartupSettings found no settings file, hence the check.
    if (appCaptureManager != nullptr)
        appCaptureManager->onError = nullptr;
}
