/*
 * Carries the mixer document's requests over to the main window's strips, engine, device manager
 * and toolbar. Channels are named by keys, which are their addresses. Each call that takes a key
 * looks it up in the model first, so a key whose channel has gone is passed over. Calls coming the
 * other way, from the channel work to the view, find the strip of a channel and bring its display
 * into line. While the shared batch depth is above zero, a routing change only queues the rebuild
 * of a strip's lists, so a batch that is begun has to be ended.
 */
#include "mainwindow/mixer/MainMixerHost.h"
#include "ui/strip/StripListQueue.h"

#include "engine/core/ProgramFlags.h"
#include "hardware/HardwareSetup.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/MainComponent.h"
#include "mixer/IoNames.h"
#include "mixer/RouteNames.h"
#include "pads/PadKitJson.h"
#include "platform/ChangeStamp.h"
#include "plugins/HostedPluginEffect.h"
#include "ui/look/ChannelIcons.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/JsonText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
/** The key of a strip's channel. */
MixerHost::ChannelKey keyOf (const ChannelStrip& strip) { return &strip.channel(); }

/** The strip made for the channel a key names (nullptr once the channel has gone): the strip
    list follows the model, position for position. */
ChannelStrip* findStrip (MainComponent& main, MixerHost::ChannelKey key)
{
    const int at = main.mixer.channels.indexOf (static_cast<const Channel*> (key));
    return at >= 0 ? main.mixer.strips[at] : nullptr;
}

} // namespace

// The base is built before the member main, so the lambda captures the parameter m; going through
// main here would read a reference that is not bound yet. The lambda looks the model up at each
// call instead of storing it.
MainMixerHost::MainMixerHost (MainComponent& m)
    : ModelMixerHost ([&m]() -> MixerModel&
                      { return m.mixer.channels; },
                      *this, numChannelIcons),
      main (m)
{
    // The view is set in the body because the View base is built after ModelMixerHost. That base
    // is private, so the conversion from this works only inside the class.
    setView (this);
}

//==================================================================================================
MixerHost::ChannelKey MainMixerHost::createChannel (int type, int index)
{
    // The key handed back is the address of the new strip's channel, the same value findStrip
    // later looks for in the model.
    return keyOf (*main.mixer.appendChannel (type, index));
}

void MainMixerHost::reclaimChannel (ChannelKey key)
{
    // A key whose channel has already gone finds no strip, and the call then does nothing.
    if (auto* strip = findStrip (main, key))
        main.mixer.takeBackStrip (*strip);
}

void MainMixerHost::fadeOutThenRemove (const std::vector<ChannelKey>& list)
{
    // Only strips still in the mixer go on to the fade; keys of channels that have gone drop out
    // here, so the list may end up shorter or empty.
    juce::Array<ChannelStrip*> present;
    for (auto* key : list)
        if (auto* strip = findStrip (main, key))
            present.add (strip);
    // The anchor is cleared before the fade starts, so it does not keep pointing at a strip that
    // is about to be removed.
    if (auto* anchor = main.mixer.anchorStrip(); anchor != nullptr && present.contains (anchor))
        main.mixer.setAnchor (nullptr);
    // The callback holds the window through a SafePointer because the fade may finish after the
    // window has closed; in that case no layout is run.
    main.mixer.fadeOutThenRemove (present, [window = juce::Component::SafePointer<MainComponent> (&main)]
                                  {
                                if (window != nullptr)
                                    window->layoutStrips (true); });
}

void MainMixerHost::layoutStrips (bool dropGoneLinks) { main.layoutStrips (dropGoneLinks); }

juce::String MainMixerHost::resolveParamString (const juce::String& text) { return HostedPluginEffect::resolveParamString (text); }

void MainMixerHost::retainPooledState (const juce::String& reference) { HostedPluginEffect::retainParamString (reference); }

void MainMixerHost::releasePooledState (const juce::String& reference) { HostedPluginEffect::releaseParamString (reference); }

void MainMixerHost::refreshStripRows (ChannelKey first)
{
    // One strip is enough as the way in, since the row updates cover all strips. If the first
    // channel has gone, nothing is refreshed.
    auto* strip = findStrip (main, first);
    if (strip == nullptr)
        return;
    // The rows are recomputed for all strips at once; none scrolls to a new row.
    const bool wasSuppressed = strip->slotScrollSuppressed;
    strip->slotScrollSuppressed = true;
    StripListQueue::updateVisibleInsertSlots (strip);
    StripListQueue::updateVisibleSendSlots (strip);
    // The earlier value is put back instead of false, so a caller that had already suppressed
    // scrolling keeps it suppressed.
    strip->slotScrollSuppressed = wasSuppressed;
    StripListQueue::refreshSourceListsIfChanged (strip);
}

// A counter and not a flag, so batches can nest: with two begun and one ended the depth is 1, and
// channelRouted still queues its list rebuilds. The counter is shared by all strips and is also
// raised by the channel import.
void MainMixerHost::beginStripBatch() { ++ChannelStrip::bulkApplyDepth; }

void MainMixerHost::endStripBatch() { --ChannelStrip::bulkApplyDepth; }

std::optional<std::uint64_t> MainMixerHost::workingFormStamp()
{
    // What captureMixerState (false) reads, in its order.
    ChangeStamp stamp;
    const auto add = [&stamp] (std::uint64_t word)
    { stamp.add (word); };

    // The stamp is built up word by word: the channels first, then the tempo, then the pads. A
    // value added to captureMixerState has to be added here too, or a change to it would not show
    // in the stamp.
    foldChannels (stamp);
    add (ChangeStamp::bitsOf ((double) main.tempoControl.currentTempoBpm));
    add (samplePadsStamp (main.engine.pads));
    return stamp.value;
}

// Channel groups live in the mixer model: the strip menus, the Edit commands and the mixer
// document all see the same groups.
void MainMixerHost::promptNewTrackGroup (const std::vector<ChannelKey>& list)
{
    // The strips keep the order of the keys, and channels that have gone are left out.
    std::vector<ChannelStrip*> strips;
    for (auto* key : list)
        if (auto* strip = findStrip (main, key))
            strips.push_back (strip);
    ChannelGroups::promptNewTrackGroup (strips);
}

//==================================================================================================
std::uint64_t MainMixerHost::engineCallbackCount() { return main.engine.callbackCount.load(); }

double MainMixerHost::engineBlockMs()
{
    // The length of one audio block: 480 samples at 48000 Hz give 1000 * 480 / 48000 = 10 ms. With
    // no device, a stopped one or a rate of 0 the answer is 0, so callers must not divide by it
    // unchecked.
    auto* device = main.deviceManager.getCurrentAudioDevice();
    if (device == nullptr || ! device->isPlaying())
        return 0.0;
    const double rate = device->getCurrentSampleRate();
    return rate > 0.0 ? 1000.0 * device->getCurrentBufferSizeSamples() / rate : 0.0;
}

// The device manager returns null here as long as no device setup has been explicitly chosen, so
// the caller has to allow for that.
std::unique_ptr<juce::XmlElement> MainMixerHost::savedDeviceSettings() { return main.deviceManager.createStateXml(); }

// Read from the manager's setup and not from the open device, unlike openDeviceFormats, which asks
// the device itself.
double MainMixerHost::deviceSampleRate() { return main.deviceManager.getAudioDeviceSetup().sampleRate; }

int MainMixerHost::deviceBufferSize() { return main.deviceManager.getAudioDeviceSetup().bufferSize; }

void MainMixerHost::setDeviceFormat (double sampleRate, int bufferSize)
{
    // Starting from the current setup keeps the device names and channel choices; only rate and
    // buffer size change. The true passed below marks the setup as the user's choice, which makes
    // it part of what savedDeviceSettings returns.
    auto setup = main.deviceManager.getAudioDeviceSetup();
    setup.sampleRate = sampleRate;
    setup.bufferSize = bufferSize;
    main.deviceManager.setAudioDeviceSetup (setup, true);
}

void MainMixerHost::initialiseDevice (const juce::XmlElement& settings)
{
    // 512 inputs and 512 outputs are the most channels asked for, not a demand. The true lets the
    // manager fall back to a default device when the saved one cannot be opened.
    main.deviceManager.initialise (512, 512, &settings, true, {}, nullptr);
}

void MainMixerHost::syncHardwareSetupWithDevice() { main.hardware.syncHardwareSetupWithDevice(); }

HardwareSetup MainMixerHost::hardwareSetup() { return main.hardware.currentHardware; }

HardwareLayer& MainMixerHost::hardwareLayer() { return systemHardwareLayer(); }

void MainMixerHost::openHardware (const HardwareSetup& setup) { main.hardware.openHardware (setup); }

void MainMixerHost::remapPortsToSetup (const HardwareSetup& from, const HardwareSetup& to, bool remapNames)
{
    main.mixer.remapPortsToSetup (from, to, remapNames);
}

DeviceFormats MainMixerHost::openDeviceFormats()
{
    // Without an open device the record goes back as it was made, with none of its fields filled
    // in.
    DeviceFormats formats;
    if (auto* device = main.deviceManager.getCurrentAudioDevice())
    {
        formats.open = true;
        formats.sampleRates = device->getAvailableSampleRates();
        formats.bufferSizes = device->getAvailableBufferSizes();
        formats.currentSampleRate = device->getCurrentSampleRate();
        formats.currentBufferSize = device->getCurrentBufferSizeSamples();
    }
    return formats;
}

std::pair<int, int> MainMixerHost::devicePortCounts() { return { deviceInputCount, deviceOutputCount }; }

juce::String MainMixerHost::defaultMasterOutputName() { return outputDisplayName (defaultMasterOut); }

void MainMixerHost::reportNotConnectedDevices (const juce::StringArray& names)
{
    main.hardware.reportNotConnectedDevices (names);
}

//==================================================================================================
double MainMixerHost::tempo() { return main.tempoControl.currentTempoBpm; }

void MainMixerHost::setTempo (double bpm)
{
    main.tempoControl.setTempoBpm (bpm, false);
}

juce::String MainMixerHost::ioNamesJson() { return juce::JSON::toString (IoNames::toVar(), true); }

void MainMixerHost::setIoNamesJson (const juce::String& json)
{
    // The names are taken in before the listeners are told, so lists that are rebuilt on the
    // notice read the new ones.
    IoNames::fromVar (JsonText::parseShallow (json));
    IoNames::notifyChanged();
}

void MainMixerHost::setPortNames (const std::vector<PortName>& names)
{
    // Each set would tell the listeners (every strip's lists); they are told once at the end.
    const IoNames::ChangeBatch batch;
    // A kind outside 0 to 3 is pulled to the nearer end before the cast, so 7 is stored as 3 and
    // -1 as 0.
    for (const auto& entry : names)
        IoNames::set ((IoNames::Kind) std::clamp (entry.kind, 0, 3), entry.position, entry.name);
}

bool MainMixerHost::ducking() { return ProgramFlags::duckingEnabled.load(); }

void MainMixerHost::setDucking (bool on)
{
    ProgramFlags::duckingEnabled.store (on);
    main.toolbarWidgetsControl.updateDuckingButton();
}

float MainMixerHost::playerGain() { return main.engine.playerGainTarget.load(); }

void MainMixerHost::setPlayerVolume (float gain, double, double settingDb)
{
    // The engine gets the linear gain, while the settings keep the decibel value passed for them;
    // the slider's own value is not used here. Without a settings file the volume still changes
    // but is not remembered.
    main.engine.playerGainTarget.store (gain);
    if (auto* s = main.appProperties.get())
        s->setValue ("playerVolumeDb", settingDb);
}

//==================================================================================================
juce::uint32 MainMixerHost::millisecondCounter() { return juce::Time::getMillisecondCounter(); }

juce::uint32 MainMixerHost::windowCreatedMs() { return main.createdAtMs; }

double MainMixerHost::hiResMs() { return juce::Time::getMillisecondCounterHiRes(); }

juce::int64 MainMixerHost::wallClockMs() { return juce::Time::currentTimeMillis(); }

juce::int64 MainMixerHost::lastMouseDownWallMs()
{
    // Milliseconds since the epoch, on the same clock as wallClockMs, so those two can be
    // subtracted. millisecondCounter runs on a different clock and must not be mixed with them.
    return juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime().toMilliseconds();
}

// Blocks the calling thread, here the message thread, so nothing is painted or dispatched until it
// returns.
void MainMixerHost::sleepMs (int ms) { juce::Thread::sleep (ms); }

void MainMixerHost::callAfterDelay (int ms, std::function<void()> function)
{
    // The function is moved into the timer's callback and dropped unrun if the window has gone by
    // then. What it captures besides the window needs its own lifetime check.
    juce::Timer::callAfterDelay (ms, [safe = juce::Component::SafePointer<MainComponent> (&main), function = std::move (function)]
                                 {
        if (safe != nullptr)
            function(); });
}

juce::String MainMixerHost::translate (const juce::String& text) { return tr (text); }

bool MainMixerHost::setWindowTitle (const juce::String& title)
{
    // Until the component sits inside a document window there is no title to set; false tells the
    // caller so.
    auto* window = main.findParentComponentOfClass<juce::DocumentWindow>();
    if (window == nullptr)
        return false;
    window->setName (title);
    return true;
}

void MainMixerHost::refreshSceneList() { main.sceneDocument->refreshSceneList(); }

void MainMixerHost::mixerStateApplied() { main.mixer.givePlayersTheirChannels (main.mediaControl.playerInUse(), main.padsControl.padsShown()); }

void MainMixerHost::setUndoRedoEnabled (bool undo, bool redo)
{
    if (main.widgets.undoButton.isEnabled() != undo)
        main.widgets.undoButton.setEnabled (undo);
    if (main.widgets.redoButton.isEnabled() != redo)
        main.widgets.redoButton.setEnabled (redo);
}

int MainMixerHost::transposeKey()
{
    return main.tempoControl.transposeLink.getKey();
}

void MainMixerHost::setTransposeKey (int semitones)
{
    main.tempoControl.transposeLink.setKey (semitones);
    main.tempoControl.updateTransposeDisplay();
}

juce::var MainMixerHost::samplePads()
{
    return samplePadsToVar (main.engine.pads);
}

void MainMixerHost::setSamplePads (const juce::var& kit)
{
    // A state saved before the kit had its JSON form holds an empty object: it names no kit,
    // so the live one stays.
    const bool namesKit = kit.isArray() || (kit.isObject() && kit.hasProperty ("pads"));
    // An array passes, and so does an object with "pads"; an empty object, a string or a void
    // value returns here and leaves the pads alone.
    if (! namesKit)
        return;
    samplePadsFromVar (main.engine.pads, kit);
    main.padsControl.padKitMarked = true;
}

//==================================================================================================
// The strips show what their channels took.
ChannelModel::Restored MainMixerHost::restoring (Channel& channel, const juce::var& document,
                                                 const std::function<ChannelModel::Restored()>& restore)
{
    // A channel without a strip is still restored, just with nothing to show it.
    auto* strip = main.mixer.stripFor (channel);
    if (strip == nullptr)
        return restore();
    ChannelModel::Restored restored;
    // The strip runs the restore at the moment it chooses, and the lambda copies the result out,
    // since this method has to return what the channel took.
    strip->restoreShown (document, [&restored, &restore]
                         { return restored = restore(); });
    return restored;
}

void MainMixerHost::channelRouted (Channel& channel, int input, int output)
{
    auto* strip = main.mixer.stripFor (channel);
    if (strip == nullptr)
        return;
    // The strip's lists show the channel's routing (and keep it to what they offer).
    listInputSources (*strip, input, output);
    strip->repaint();
    // Within a batch the rebuild is queued for this strip instead of being done for each channel
    // in turn; outside one the lists are brought up to date at once.
    if (ChannelStrip::bulkApplyDepth > 0)
        StripListQueue::queueListRebuild (strip, false);
    else
        StripListQueue::refreshSourceListsIfChanged (strip);
}

void MainMixerHost::channelRegrouped (Channel& channel)
{
    if (auto* strip = main.mixer.stripFor (channel))
        strip->repaint();
}
