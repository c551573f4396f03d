// New scenes: what the wizard offers, the scene it asks for built inside an
// output fade, the hardware part of the request with its port check, and the
// deletion of saved templates (SceneDocument, fifth source).
//
// Design note
// -----------
// The new mixer is built in steps (strips replaced, hardware, Master output,
// port names, tempo, pads). No step may leave a snapshot of a half-built
// mixer in the undo history, so pushes are held while the steps run: the
// history ends with [old, new] when the mixer switches to the new scene and
// [old] when it returns to the scene on display.

#include "document/SceneDocument.h"

#include "document/plist/Plist.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Gathers the wizard's choices from the document and the host, then builds the requested scene in
// the live mixer and stores the captured result in the scene list. The build runs with the output
// faded down and undo pushes held, and the state captured beforehand brings the displayed scene
// back when the request doesn't switch. A copied scene skips the hardware, naming and tempo steps
// that new and template scenes go through. A format request also schedules a later check that
// takes strips off ports the device lacks.
constexpr double fadeOutSeconds = 0.005;
// Used when no valid sample rate is published. It equals the 5 ms fade at 48000 Hz: 0.005 * 48000
// = 240 samples.
constexpr float fadeOutStepWithoutRate = 1.0f / 240.0f;
// Both ids need no device channel by the functions below, so a strip already moved to them isn't
// counted again by a later port check.
constexpr int noInput = 17, noOutput = 26;
constexpr int masterType = 4;

/** The device input channel an input routing id needs; 0 for ids that name no device input. */
int inputChannelNeeded (int id)
{
    // A stereo id answers with the higher channel of its pair, so one comparison with the port
    // count covers both sides. Id 9 gives 2 and id 12 gives 8. The high ranges carry on from
    // there: 1009 gives channel 9, and 2005 gives 10, the upper half of pair 9-10.
    if (id >= 1 && id <= 8)
        return id;
    if (id >= 9 && id <= 12)
        return 2 * (id - 8);
    if (id >= 1009 && id <= 1999)
        return id - 1000;
    if (id >= 2005 && id <= 2999)
        return 2 * (id - 2000);
    return 0;
}

/** The device output channel an output routing id needs; 0 for ids that name no device output. */
int outputChannelNeeded (int id)
{
    // Same scheme as for inputs, but the low mono range ends at channel 4, so 3005 continues with
    // channel 5. The low pairs end at id 13, which gives 8, and 4005 continues with 10.
    if (id >= 6 && id <= 9)
        return id - 5;
    if (id >= 10 && id <= 13)
        return 2 * (id - 9);
    if (id >= 3005 && id <= 3999)
        return id - 3000;
    if (id >= 4005 && id <= 4999)
        return 2 * (id - 4000);
    return 0;
}

/** The whole number a text starts with ("48000 Hz" gives 48000); 0 when there is none. */
int leadingWholeNumber (const juce::String& text)
{
    const auto digits = text.trimStart().initialSectionContainingOnly ("0123456789");
    // Ten digits could exceed an int, so longer numbers count as none. Callers take 0 as "keep the
    // current value".
    return digits.isEmpty() || digits.length() > 9 ? 0 : digits.getIntValue();
}

juce::String pairLabel (const juce::String& prefix, int j)
{
    // Pairs count from 1: j = 3 gives channels 5-6.
    return prefix + juce::String (2 * j - 1) + "-" + juce::String (2 * j);
}
} // namespace

//==================================================================================================
void SceneDocument::newScene()
{
    mixer.pushUndoIfChanged();
    // The answer may come after the document is gone, so the callback checks the token before it
    // touches any member.
    host.showNewSceneWizard (newSceneInfo(), [this, weak = token()] (const NewSceneRequest& request)
                             {
        if (! weak.expired())
            completeNewScene (request); });
}

NewSceneInfo SceneDocument::newSceneInfo()
{
    NewSceneInfo info;
    const auto prefix = tr ("Scene ");
    // Starting above the scene count usually hits a free name at once. With two scenes, one of
    // them already called "Scene 3", the loop moves on to "Scene 4".
    for (int k = (int) scenes.size() + 1;; ++k)
        if (firstSceneNamed (prefix + juce::String (k)) < 0)
        {
            info.defaultName = prefix + juce::String (k);
            break;
        }
    for (const auto& scene : scenes)
        info.sceneNames.add (scene.name);
    info.currentScene = activeScene;

    // The request carries a device by name alone, so devices sharing a name appear as one entry.
    for (const auto& device : listHardwareDevices (mixerHost.hardwareLayer()))
        info.deviceNames.addIfNotAlreadyThere (device.name);
    juce::StringArray inUse;
    for (const auto& device : mixerHost.hardwareSetup().devices)
        inUse.add (device.name);
    info.currentDevice = inUse.joinIntoString (" + ");

    const auto [ins, outs] = mixerHost.devicePortCounts();
    const auto outPrefix = tr ("Out ");
    for (int n = 1; n <= ins; ++n)
        info.monoInLabels.add ("In " + juce::String (n));
    for (int n = 1; n <= outs; ++n)
        info.monoOutLabels.add (outPrefix + juce::String (n));
    // Integer division leaves out a last channel without a partner: 5 inputs give In 1-2 and In
    // 3-4.
    if (ins > 1)
        for (int j = 1; j <= ins / 2; ++j)
            info.stereoInLabels.add (pairLabel ("In ", j));
    if (outs > 1)
        for (int j = 1; j <= outs / 2; ++j)
            info.stereoOutLabels.add (pairLabel (outPrefix, j));
    // The name lists must be as long as their label lists, since a row's position is what later
    // gives its port number.
    for (auto [labels, names] : { std::pair { &info.monoInLabels, &info.monoInNames }, std::pair { &info.monoOutLabels, &info.monoOutNames },
                                  std::pair { &info.stereoInLabels, &info.stereoInNames },
                                  std::pair { &info.stereoOutLabels, &info.stereoOutNames } })
        for (int i = 0; i < labels->size(); ++i)
            names->add ({});

    if (const auto formats = mixerHost.openDeviceFormats(); formats.open)
    {
        // The rate is cut to a whole number, in the form leadingWholeNumber reads back when the
        // request returns.
        for (double rate : formats.sampleRates)
            if (std::isfinite (rate) && rate > 0.0)
                info.sampleRates.add (juce::String ((juce::int64) rate) + " Hz");
        for (int size : formats.bufferSizes)
            if (size > 0)
                info.bufferSizes.add (juce::String (size));
        if (std::isfinite (formats.currentSampleRate) && formats.currentSampleRate > 0.0)
            info.currentSampleRate = juce::String ((juce::int64) formats.currentSampleRate) + " Hz";
        if (formats.currentBufferSize > 0)
            info.currentBufferSize = juce::String (formats.currentBufferSize);
    }

    info.builtinTemplates = { tr ("Live stream"), tr ("Band recording"), tr ("Podcast (4 mics)") };
    for (const auto& file : listSceneTemplates())
        info.userTemplates.add (sceneTemplateName (file));
    // The lambda captures nothing, so it doesn't depend on this document still existing when the
    // wizard calls it.
    info.deleteTemplate = [] (const juce::String& name)
    { deleteSceneTemplates (name); };
    info.tempo = 120.0;
    info.masterOutputName = mixerHost.defaultMasterOutputName();
    return info;
}

void SceneDocument::completeNewScene (const NewSceneRequest& r)
{
    // Edits made since the wizard was opened get their own undo step here. This has to come before
    // the hold starts.
    mixer.pushUndoIfChanged();
    const juce::ScopedValueSetter<bool> holdPushes (mixer.holdUndoPushes, true);

    const int generation = ++sceneFadeGeneration;
    const double rate = host.publishedSampleRate();
    // The step is the gain change per sample: 1/240 at 48000 Hz. The inner max keeps it from
    // exceeding 1 at very low rates, where the fade would be shorter than one sample.
    host.setSceneFade (std::isfinite (rate) && rate > 0.0 ? (float) (1.0 / std::max (1.0, fadeOutSeconds * rate)) : fadeOutStepWithoutRate, 0.0f);
    // The mixer is changed only after this wait, so that the rebuilding isn't heard.
    mixer.waitForEngineFade();

    // Taken before the first change. It's both the way back for a request that doesn't switch and
    // the state used when a copy names no other scene.
    const auto previous = mixer.captureMixerState (true);
    juce::var state = previous;

    if (r.start == NewSceneRequest::copy)
    {
        // Copying the active scene, or an index out of range, keeps the live capture. The stored
        // entry of the active scene can lag behind the mixer.
        const bool otherScene = r.sourceScene >= 0 && r.sourceScene != activeScene && r.sourceScene < (int) scenes.size();
        if (otherScene)
        {
            // A juce::var shares its object, so source and copy refer to the same state until one
            // is assigned a new one. Changing that object in place would alter both scenes.
            state = scenes[(size_t) r.sourceScene].state;
            // The mixer shows the scene it switches to.
            if (r.switchTo)
                mixer.applyMixerState (state);
        }
    }
    else
    {
        if (r.start == NewSceneRequest::fromTemplate && r.templateName.isNotEmpty())
        {
            for (const auto& file : listSceneTemplates())
            {
                if (sceneTemplateName (file) != r.templateName)
                    continue;
                auto saved = readPlistFile (file)["state"];
                // The template's own setup must be read before the properties are removed below.
                // It's the starting point for translating its ports to the hardware in use.
                const auto templateSetup = hardwareSetupFromJson (saved["hardware"]);
                if (auto* object = saved.getDynamicObject())
                {
                    object->removeProperty ("hardware");
                    object->removeProperty ("audioDevice");
                    object->removeProperty ("ioNames");
                }
                mixer.applyMixerState (saved);
                mixerHost.remapPortsToSetup (templateSetup, mixerHost.hardwareSetup(), false);
                break;
            }
        }
        else if (r.start == NewSceneRequest::fromTemplate)
            host.replaceWithDefaultChannels(); // every built-in template is the default channel set
        else
            host.replaceWithMasterChannel();

        // Hardware comes before the Master output and port names, so those are set on the device
        // the scene ends up with.
        applyHardwareRequest (r);

        if (r.masterOutput > 0)
            for (auto* strip : mixerHost.channels())
                if (mixerHost.channelType (strip) == masterType && mixerHost.channelIndex (strip) <= 1)
                    mixerHost.setChannelRouting (strip, mixerHost.channelInput (strip), r.masterOutput);

        std::vector<PortName> names;
        int kind = 0;
        for (const auto* list : { &r.monoInNames, &r.monoOutNames, &r.stereoInNames, &r.stereoOutNames })
        {
            // The lists run mono in, mono out, stereo in, stereo out, while the kinds number both
            // inputs first. The second list therefore gets kind 2 and the third kind 1; the first
            // mono output becomes { 2, 1, name }.
            const int k = std::array { 0, 2, 1, 3 }[(size_t) kind++];
            for (int i = 0; i < list->size(); ++i)
                names.push_back ({ k, i + 1, (*list)[i] });
        }
        if (! names.empty())
            mixerHost.setPortNames (names);

        // std::clamp would let NaN through, so non-finite tempos are replaced first. A finite 500
        // becomes 300.
        const double tempo = std::isfinite (r.tempo) ? r.tempo : 120.0;
        mixerHost.setTempo (std::clamp (tempo, NewSceneRequest::minTempo, NewSceneRequest::maxTempo));
        if (! r.keepPads)
            mixerHost.setSamplePads ({});

        // The capture must follow the last build step and precede the return to the previous
        // state, or the new scene would store the wrong mixer.
        state = mixer.captureMixerState (true);
        if (! r.switchTo)
            mixer.applyMixerState (previous);
    }

    const int count = (int) scenes.size();
    // With scene 1 of 4 active, the new one goes to index 2, or to 4 when appended. Both lie
    // behind the active scene, so activeScene stays right without a switch.
    const int at = std::clamp (r.appendAtEnd ? count : activeScene + 1, 0, count);
    scenes.insert (scenes.begin() + at, { r.name, state, false });
    if (r.switchTo)
    {
        activeScene = std::clamp (at, 0, (int) scenes.size() - 1);
        auto snapshot = mixer.captureMixerState (false);
        // Pushes are still held here, so the finished mixer is handed to the history explicitly as
        // the one new entry.
        mixer.pushUndoSnapshot (snapshot, MixerDocument::toJson (snapshot));
    }

    mixer.unsavedChanges = true;
    mixer.updateWindowTitle();
    refreshSceneList();
    endSceneFade (generation);
}

void SceneDocument::applyHardwareRequest (const NewSceneRequest& r)
{
    if (r.device.isNotEmpty())
    {
        HardwareSetup setup;
        setup.devices.push_back ({ r.device, 0, 0 });
        setup.master = r.device;
        mixerHost.openHardware (setup);
    }
    // Read after the device has been opened, so a value the request leaves empty comes from the
    // new device.
    double rate = mixerHost.deviceSampleRate();
    int bufferSize = mixerHost.deviceBufferSize();
    const int requestedRate = leadingWholeNumber (r.sampleRate), requestedSize = leadingWholeNumber (r.bufferSize);
    if (r.sampleRate.isNotEmpty() && requestedRate > 0)
        rate = requestedRate;
    if (r.bufferSize.isNotEmpty() && requestedSize > 0)
        bufferSize = requestedSize;
    if (r.sampleRate.isEmpty() && r.bufferSize.isEmpty())
        return;

    // Both values are passed together: a request for "256" alone keeps the device's rate.
    mixerHost.setDeviceFormat (rate, bufferSize);
    mixerHost.syncHardwareSetupWithDevice();
    mixerHost.callAfterDelay (portCheckDelayMs, [this, weak = token()]
                              {
        if (! weak.expired())
            movePortsOffMissingHardware(); });
}

// Returns the number of ports moved, not strips; a strip losing both input and output counts
// twice.
int SceneDocument::movePortsOffMissingHardware()
{
    const auto strips = mixerHost.channels();
    if (strips.empty())
        return 0;
    const auto [ins, outs] = mixerHost.devicePortCounts();
    int n = 0;
    for (auto* strip : strips)
    {
        // A pair goes even if only its upper channel is missing: id 10 needs channel 4 and is
        // moved when the device has 3 inputs. Ids needing 0 stay.
        if (const int needed = inputChannelNeeded (mixerHost.channelInput (strip)); needed > ins)
        {
            mixerHost.setChannelRouting (strip, noInput, mixerHost.channelOutput (strip));
            ++n;
        }
        if (const int needed = outputChannelNeeded (mixerHost.channelOutput (strip)); needed > outs)
        {
            // The input is read again here, so one just set to None isn't put back.
            mixerHost.setChannelRouting (strip, mixerHost.channelInput (strip), noOutput);
            ++n;
        }
    }
    // Strips are moved during the quiet time after the window opens too; only the message is left
    // out. The unsigned difference stays right when the millisecond counter wraps.
    if (n == 0 || (juce::uint32) (mixerHost.millisecondCounter() - mixerHost.windowCreatedMs()) < portReportQuietMs)
        return n;

    host.tell (SceneQuestion::warning, tr ("Audio hardware changed"),
               juce::String (n) + (n == 1 ? tr (" channel used a port") : tr (" channel ports were")) + tr (" this hardware does not have. ")
                   + (n == 1 ? tr ("It was") : tr ("They were")) + tr (" set to None."));
    return n;
}

void SceneDocument::deleteSceneTemplates (const juce::String& name)
{
    // Names needn't be unique among the files, so the loop goes on after a match.
    for (const auto& file : listSceneTemplates())
        if (sceneTemplateName (file) == name)
            file.deleteFile();
}
