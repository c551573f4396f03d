// The heartbeat's tick (HeartbeatController.h): its steps in their order, the
// strips' sync, learned MIDI, the readouts it keeps, the settings-save check
// and the application capture pass.
//
// Each tick carries the transposer link, the engine order, learned MIDI and a
// running MIDI learn, the saved maps, the drag's edge scroll, the readouts and
// the window toggles; heavier steps run on their own phase of the tick count
// (the undo change check on the document's own ticks, MIDI routes at 7 of 15,
// the status block at 0 of 15 after the count moved) so they never share a tick;
// the strip sections bar is polled on every third.
// The kit is saved with the settings when it changes.

#include "mainwindow/heartbeat/HeartbeatController.h"

#include "control/LearnHost.h"
#include "control/MidiRouter.h"
#include "engine/core/ProgramFlags.h"
#include "hardware/capture/AppCaptureManager.h"
#include "hardware/capture/AppRegistry.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/LearnedKeys.h"
#include "mixer/MixerModel.h"
#include "platform/A11y.h"
#include "platform/FolderLock.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/HelpText.h"
#include "ui/look/DisplayRates.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/SideDocks.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripListQueue.h"

#include <set>

namespace
{
constexpr juce::uint32 midiActiveColour = 0xff40c040, midiIdleColour = 0xff909098;
constexpr int midiActiveMs = 150;
constexpr double mtcTimeoutMs = 250.0, clockTimeoutMs = 500.0;
constexpr int learnedPriority = 90;
/** The strip sections bar's poll rate out of the thirty ticks a second. */
constexpr int railEveryTicks = 1000 / HeartbeatController::timerIntervalMs / SideDocks::StripRail::pollHz;
static_assert (railEveryTicks == 3);

juce::String learnedMapJson (const std::map<juce::String, int>& map)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [target, entry] : map)
        object->setProperty (target, entry);
    return juce::JSON::toString (juce::var (object), true);
}

juce::String keyMapJson (const std::map<juce::String, juce::String>& map)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [target, key] : map)
        object->setProperty (target, key);
    return juce::JSON::toString (juce::var (object), true);
}
} // namespace

HeartbeatController::HeartbeatController (Steps stepsIn, FrameClocks& frameClocks, Settings settingsIn, AudioEngine& e, juce::AudioDeviceManager& devices, const MixerModel& m,
                                          const juce::OwnedArray<ChannelStrip>& s, juce::Viewport& viewport, MidiRouter& router,
                                          juce::Label& midiLabel, SyncIndicator& sync, CpuMeter& cpu)
    : clocks (frameClocks), steps (stepsIn), settings (settingsIn), engine (e), deviceManager (devices), mixer (m), strips (s), stripViewport (viewport), midiRouter (router),
      ccLabel (midiLabel), syncIndicator (sync), cpuMeter (cpu)
{
}

//==================================================================================================
void HeartbeatController::runChannelTick()
{
    const std::span<ChannelStrip* const> shown (strips.begin(), (size_t) strips.size());
    if (shown.size() == (size_t) mixer.size())
    {
        StripSync::Readouts readouts (shown);
        mixer.runListTick (readouts, tickSpares);
    }
    else
    {
        jassertfalse; // the strips follow the list one for one
        mixer.runListTick();
        StripSync::syncAll (shown);
    }
}

void HeartbeatController::tickChannels()
{
    tickSpares.clear();
    runChannelTick();
}

void HeartbeatController::timerCallback()
{
    // The transposer link, each channel's processing (its insert effects and engine record, the
    // mixer model's, over its list) with its strip's readouts right after it (channels whose
    // strips are off screen and unselected every second tick, as the strips hint), then the
    // engine's order and delay compensation.
    steps.tempo.syncTransposeLink();
    tickSpares.clear();
    if (tickCount % 2 == 1)
    {
        const auto near = nearView();
        for (auto* strip : strips)
            tickSpares.push_back (sparedOnOddTick (*strip, near) ? 1 : 0);
    }
    runChannelTick();
    engine.updateOrder();
    engine.updatePdc();

    // Learned MIDI, a running learn, the maps saved.
    const bool learning = FaderMidi::pendingLearn() != nullptr;
    runLearnedMidi();
    saveLearnedMaps();

    // The drag's edge scroll and the readouts.
    steps.stripDrag.edgeScrollDuringDrag();
    const float bpm = ProgramFlags::programTempo.load();
    const bool automatic = ProgramFlags::tempoSource.load() != ProgramFlags::tempoFromUser;
    if (std::isfinite (bpm))
        steps.tempo.followTempo (bpm, automatic);
    updateSyncIndicator();
    steps.windowButtons.updateWindowToggles();
    steps.recIndicators.updateRecIndicators();

    // The web remote's state while someone listens, and its list of controls.
    steps.remote.publishState (tickCount, clocks.msCounter);

    // The undo change check and the window title go through the document.
    steps.document.tickDocument();

    // The MIDI routes on their own phase.
    if (tickCount % 15 == 7)
        steps.midiRoutes.rebuildMidiRoutes();

    // The MIDI label's text and activity colour.
    showMidiActivity (learning);

    // The strip sections bar follows the strips (scrolled, resized, sections shown).
    if (tickCount % railEveryTicks == 0)
        steps.rail.pollStripRail();

    // Retired pad samples freed.
    steps.pads.tidyPads();

    // The meters repaint themselves when their levels move (StripSync::syncMeters).

    // The application captures follow the strips' inputs, twice a second.
    if (tickCount % 15 == 3)
        startAppCapture();

    // The count moves; the status block runs twice a second.
    ++tickCount;
    // A sound server's buffer size changed outside tells the device manager nothing; the
    // engine's blocks show it at once, and it is followed on this tick: the output delay the
    // picture of a video is timed by, and a larger size's preparation, wait no longer.
    const int block = engine.callbackBlock.load();
    if (tickCount % 15 != 0 && block > 0 && block != engine.outputBlock.load())
        steps.serverBuffer.followServerBuffer();
    if (tickCount % 15 == 0)
    {
        steps.serverBuffer.followServerBuffer();
        updateStatusBlock();
        checkSettingsSaved();
        // A display list rebuilt by the framework (a changed scale or font resolution) loses
        // the refresh rates given to displays without one.
        DisplayRates::fillMissingOnDesktop();
        steps.setup.offerAudioDiagnostics();
    }
}

void HeartbeatController::showMidiActivity (bool learning)
{
    // Set only when what they follow moved.
    const auto lastMidi = midiRouter.lastMessageMs();
    const bool midiActive = lastMidi != 0 && clocks.msCounter() - lastMidi < (juce::uint32) midiActiveMs;
    const auto ccKey = (juce::uint64) topbarBg << 32 | (juce::uint64) (juce::uint32) uiLanguage.load() << 2 | (midiActive ? 2u : 0u) | (learning ? 1u : 0u);
    if (ccKey != ccLabelShownKey || ccLabelShownKey == 0)
    {
        ccLabelShownKey = ccKey;
        ccLabel.setText (learning ? tr ("LRN") : juce::String ("CC"), juce::dontSendNotification);
        ccLabel.setColour (juce::Label::textColourId, readableOn (juce::Colour (midiActive ? midiActiveColour : midiIdleColour), juce::Colour (topbarBg)));
    }
}

void HeartbeatController::checkSettingsSaved()
{
    // The settings save themselves 3 s after a change. Still unsaved well after that, they could
    // not be written (a read-only or full folder): tried once more, then said once.
    auto* appProperties = settings.file.get();
    if (appProperties == nullptr || appProperties->getFile() == juce::File() || settings.lock->heldElsewhere() || settingsUnsavedSaid)
        return;
    if (! appProperties->needsToBeSaved())
    {
        settingsUnsavedSince.reset();
        return;
    }
    const auto now = clocks.msCounter();
    if (! settingsUnsavedSince.has_value())
        settingsUnsavedSince = now;
    if (now - *settingsUnsavedSince < (juce::uint32) settingsSaveGraceMs || appProperties->saveIfNeeded())
        return;
    settingsUnsavedSaid = true;
    settings.boxes.tell (SceneQuestion::warning, tr ("Settings Not Saved"),
                         tr ("The settings could not be saved in \"") + appProperties->getFile().getParentDirectory().getFullPathName()
                             + tr ("\". Changes made from now on are lost when the program quits."));
}

void HeartbeatController::startAppCapture()
{
    auto* appCaptureManager = steps.setup.appCapture();
    if (appCaptureManager == nullptr)
        return;
    std::set<int> wanted;
    for (auto* strip : strips)
    {
        if (const int hash = AppCaptureManager::wantedHashOfInput (strip->channel().settings().inputId); hash != 0)
            wanted.insert (hash);
        for (const int entry : strip->channel().settings().extraAppHashes)
            if (const int hash = AppCaptureManager::wantedHashOfExtra (entry); hash != 0)
                wanted.insert (hash);
    }
    if (! appCaptureManager->synchronise (wanted))
        return;
    if (auto* s = settings.file.get())
    {
        s->setValue ("appInputs", AppRegistry::storedText());
        s->saveIfNeeded();
    }
    for (auto* strip : strips)
        StripListQueue::queueListRebuild (strip, false);
}

std::vector<ChannelStrip*> HeartbeatController::stripsToSync (bool oddTick) const
{
    std::vector<ChannelStrip*> due;
    const auto near = nearView();
    for (auto* strip : strips)
        if (! oddTick || ! sparedOnOddTick (*strip, near))
            due.push_back (strip);
    return due;
}

juce::Rectangle<int> HeartbeatController::nearView() const
{
    const auto view = stripViewport.getViewArea();
    return view.withX (view.getX() - nearViewMarginPx).withWidth (juce::jmax (0, view.getWidth() + 2 * nearViewMarginPx));
}

bool HeartbeatController::sparedOnOddTick (const ChannelStrip& strip, juce::Rectangle<int> near)
{
    // On odd ticks only what the user sees or works on.
    return ! (strip.selected || (strip.isVisible() && ! near.isEmpty() && strip.getBounds().intersects (near)));
}

void HeartbeatController::runLearnedMidi()
{
    auto& table = MidiLearnTable::instance();
    auto& learn = FaderMidi::pendingLearn();
    if (learn == nullptr)
    {
        bool changed = false;
        for (int i = 0; i < MidiLearnTable::numKeys; ++i)
            changed = changed || table.count[(size_t) i].load() != seenLearnCounters[(size_t) i];
        if (! changed)
            return;
        // The map is walked in its order; each changed control runs its target once.
        const auto map = FaderMidi::ccMap();
        for (const auto& [target, entry] : map)
        {
            if (entry < 0 || entry >= MidiLearnTable::numKeys || table.count[(size_t) entry].load() == seenLearnCounters[(size_t) entry])
                continue;
            const int value = table.value[(size_t) entry].load();
            const int before = seenLearnValues[(size_t) entry];
            const bool press = entry < 128 ? (value >= 64 && before < 64) : (value >= 1 && before == 0);
            steps.learned.applyLearnedValue (target, value, press);
        }
        copySeenLearnTable();
        return;
    }

    // A learn counts from the sequence it found when it started.
    if (table.sequence.load() == learn->startSequence)
        return;
    const auto target = learn->target;
    if (const int control = table.lastKey.load(); control >= 0 && control < MidiLearnTable::numKeys)
    {
        FaderMidi::ccMap()[target] = control;
        FaderMidi::mapsChanged() = true;
        const auto shown = LearnHost::current().nameResolver (target);
        A11y::announce ((shown.isNotEmpty() ? shown : target) + ": " + FaderMidi::mappingText (control), learnedPriority);
    }
    FaderMidi::finishLearn();
    // The movement that taught the control triggers nothing.
    copySeenLearnTable();
}

void HeartbeatController::copySeenLearnTable()
{
    auto& table = MidiLearnTable::instance();
    for (size_t i = 0; i < (size_t) MidiLearnTable::numKeys; ++i)
    {
        seenLearnCounters[i] = table.count[i].load();
        seenLearnValues[i] = table.value[i].load();
    }
}

void HeartbeatController::saveLearnedMaps()
{
    if (! FaderMidi::mapsChanged().exchange (false))
        return;
    if (auto* s = settings.file.get())
    {
        s->setValue ("faderCcMap", learnedMapJson (FaderMidi::ccMap()));
        s->setValue ("faderKeyMap", keyMapJson (FaderMidi::keyMap()));
        s->saveIfNeeded();
    }
}

int HeartbeatController::syncStateNow() const
{
    if (! engine.externalSync.load())
        return 0;
    const bool mtc = engine.mtcMode.load();
    const double last = engine.lastClockMs.load();
    const double timeout = mtc ? mtcTimeoutMs : clockTimeoutMs;
    // Clock messages are stamped with the engine's clock.
    if (! (last > 0.0) || engine.clockNowMs() - last >= timeout)
        return 1;
    return mtc || engine.clockRunning.load() ? 3 : 2;
}

void HeartbeatController::updateSyncIndicator()
{
    const bool mtc = engine.externalSync.load() && engine.mtcMode.load();
    const int state = syncStateNow();
    if (syncIndicator.isMtc != mtc || syncIndicator.state != state)
    {
        syncIndicator.isMtc = mtc;
        syncIndicator.state = state;
        syncIndicator.repaint();
    }
}

void HeartbeatController::updateStatusBlock()
{
    const auto* device = deviceManager.getCurrentAudioDevice();
    const float load = device != nullptr ? (float) juce::jlimit (0.0, 1.0, deviceManager.getCpuUsage()) : 0.0f;
    const int overruns = engine.overrunCount.load(), lockMisses = engine.skippedBlockCount.load();
    const int xr = overruns + lockMisses;
    if (std::abs (load - cpuMeter.shownLoad) > 0.004f || xr != cpuMeter.shownXruns)
    {
        cpuMeter.shownLoad = load;
        cpuMeter.shownXruns = xr;
        cpuMeter.setTitle (tr ("CPU load"));
        cpuMeter.setDescription (juce::String (juce::roundToInt (load * 100.0f)) + tr (" percent") + (xr > 0 ? ", " + juce::String (xr) + tr (" dropouts") : juce::String()));
        cpuMeter.repaint();
    }
    steps.tempo.updateTransposeDisplay();

    const int workers = engine.workerCount;
    cpuMeter.statusText = cpuStatusText (xr, workers, ProgramFlags::processing64.load(), ProgramFlags::liveMode.load(), ProgramFlags::pdcEnabled.load());
    auto tip = helpText ("h.st.cpu") + tr ("\nOverruns: ") + juce::String (overruns) + tr ("  Lock misses: ") + juce::String (lockMisses) + tr ("  Worst block: ")
               + juce::String (engine.peakLoad.load() * 100.0f) + tr ("% of its time budget");
    if (workers >= 1)
        tip << tr ("\nMC = multi-core: ") << juce::String (workers + 1) << tr (" threads (audio thread + ") << juce::String (workers)
            << tr (" helpers). Channels that do not depend on each other run in parallel.");
    cpuMeter.setTooltip (tip);
}

juce::String HeartbeatController::cpuStatusText (int xr, int workers, bool processing64, bool live, bool pdc)
{
    juce::String text = "XR " + juce::String (xr);
    if (workers >= 1)
        text << "  MC" << juce::String (workers + 1);
    text << (processing64 ? tr ("  64") : tr ("  32"));
    if (live)
        text << tr ("  LIVE");
    if (pdc)
        text << tr ("  PDC");
    return text;
}
