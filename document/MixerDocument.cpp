/*
 * Writes the running mixer into a state object and brings such an object back onto the running
 * mixer, reaching the mixer through host. captureMixerState records strips, groups and tempo, plus
 * globals that depend on whether the state is for a scene. applyMixerState works in a fixed order:
 * device, groups, matching and creating strips, their order, their settings, and last the globals
 * and tempo. Strips whose inserts would change audibly are faded down before their settings are
 * restored and raised later by a delayed callback, guarded by a generation count and an alive
 * flag. The steps are timed for a log file.
 */
#include "document/MixerDocument.h"

#include "effects/core/BuiltInEffects.h"
#include "platform/PlatformPaths.h"
#include "platform/TextFiles.h"
#include "ui/look/text/XmlText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double minTempoBpm = 30.0, maxTempoBpm = 300.0;
// The lower limit doubles as silence: applyGlobals turns it into gain 0, and gainToPlayerDb turns
// gain 0 back into it.
constexpr double minPlayerDb = -60.0, maxPlayerDb = 6.0;
constexpr int maxKeySemitones = 12;
constexpr int maxDeviceXmlChars = 256 * 1024;
constexpr int maxIoNamesChars = 256 * 1024;
constexpr double maxDeviceRateHz = 1.0e6;
constexpr int maxDeviceBufferSize = 1 << 16;

/** A number read from a state: finite numbers only (text, void and NaN give nothing). */
std::optional<double> finiteNumber (const juce::var& value)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return std::nullopt;
    const double number = (double) value;
    if (! std::isfinite (number))
        return std::nullopt;
    return number;
}

/** An integer in [lo, hi] read from a state; nothing for a non-number or one outside. */
std::optional<int> integerInRange (const juce::var& value, int lo, int hi)
{
    const auto number = finiteNumber (value);
    // The range is tested on the double, before the cast, so a huge number cannot overflow the
    // int. 3.0 is accepted and 3.5 is not.
    if (! number || *number < lo || *number > hi || *number != std::floor (*number))
        return std::nullopt;
    return (int) *number;
}

// A key that holds null counts as missing, and so does every key when the state is not an object.
bool isPresent (const juce::var& state, const char* key)
{
    auto* object = state.getDynamicObject();
    return object != nullptr && object->hasProperty (key) && ! object->getProperty (key).isVoid();
}

double gainToPlayerDb (float gain)
{
    // The negated comparison also catches NaN, which would pass a plain "gain <= 0" test. A gain
    // of 0.5 goes on to give about -6.02 dB.
    if (! (gain > 0.0f) || ! std::isfinite (gain))
        return minPlayerDb;
    return std::max (20.0 * std::log10 ((double) gain), minPlayerDb);
}

// Values are compared exactly. A different number of values, or a NaN or infinity on either side,
// counts as a change, so doubt leads to a fade.
bool slotNeedsFadeByValues (const InsertSlotState& a, const InsertSlotState& b)
{
    if (a.paramValues.size() != b.paramValues.size())
        return true;
    for (size_t i = 0; i < a.paramValues.size(); ++i)
    {
        const double x = a.paramValues[i], y = b.paramValues[i];
        if (! (std::isfinite (x) && std::isfinite (y) && x == y))
            return true;
    }
    return false;
}

/** The same tag names, the same attributes in any order, the same children. */
bool sameElement (const juce::XmlElement& a, const juce::XmlElement& b)
{
    return a.isEquivalentTo (&b, true);
}

/** The "audioDevice" element of a state; null when missing, empty or not clean XML. */
std::unique_ptr<juce::XmlElement> parseDeviceXml (const juce::var& state)
{
    if (! isPresent (state, "audioDevice"))
        return nullptr;
    const auto text = state["audioDevice"].toString();
    if (text.isEmpty() || text.length() > maxDeviceXmlChars)
        return nullptr;
    // The framework's parser is lenient and returns what it read of a cut-off text without an
    // error; only a document that reads whole counts.
    return XmlText::parseStrict (text);
}

/** The rate and buffer size a device element names; numbers from a file that are not finite or
    not plausible count as missing (0). */
std::pair<double, int> deviceFormatOf (const juce::XmlElement& device)
{
    double rate = device.getDoubleAttribute ("audioDeviceRate", 0.0);
    if (! std::isfinite (rate) || rate <= 0.0 || rate > maxDeviceRateHz)
        rate = 0.0;
    int buffer = device.getIntAttribute ("audioDeviceBufferSize", 0);
    if (buffer <= 0 || buffer > maxDeviceBufferSize)
        buffer = 0;
    return { rate, buffer };
}
} // namespace

MixerDocument::MixerDocument (MixerHost& h) : host (h) {}

// A fade-up callback may still be waiting when the document goes; it checks this flag before it
// touches any member.
MixerDocument::~MixerDocument()
{
    *alive = false;
    releaseHistory();
}

// Writes everything on one line. applyMixerState compares these texts to find strips that need no
// restoring.
juce::String MixerDocument::toJson (const juce::var& state) { return juce::JSON::toString (state, true); }

//==================================================================================================
juce::var MixerDocument::captureMixerState (bool forScene)
{
    // The host's mode decides how plugin states are written, so it is set before the strips are
    // read and put back at the end. A nested or later user then finds the mode it had chosen.
    const bool previousFull = host.fullPluginStates();
    host.setFullPluginStates (forScene);

    auto* object = new juce::DynamicObject();
    juce::var state (object);

    const auto strips = host.channels();
    juce::Array<juce::var> stripObjects;
    std::vector<int> groupIds;
    for (auto* strip : strips)
    {
        // Strips on their way out are left out, and their group ids with them, so a group used
        // only by such strips is not written either.
        if (host.channelLeaving (strip))
            continue;
        stripObjects.add (host.writeIdentity (strip));
        groupIds.push_back (host.channelGroup (strip));
    }
    object->setProperty ("strips", stripObjects);

    juce::Array<juce::var> groups;
    for (const auto& group : host.groups())
    {
        if (std::find (groupIds.begin(), groupIds.end(), group.id) == groupIds.end())
            continue;
        auto* g = new juce::DynamicObject();
        g->setProperty ("id", group.id);
        g->setProperty ("name", group.name);
        // The colour is stored as hexadecimal text, which applyGroups parses back. The disabled
        // flag is not stored; applyGroups takes it from the running groups.
        g->setProperty ("colour", juce::String::toHexString ((juce::int64) group.colour));
        groups.add (juce::var (g));
    }
    object->setProperty ("trackGroups", groups);

    const double tempo = host.tempo();
    object->setProperty ("tempo", std::isfinite (tempo) ? std::clamp (tempo, minTempoBpm, maxTempoBpm) : 120.0);

    // The two kinds of state carry different globals. applyGlobals tests each key for presence, so
    // one path can apply both and leaves alone what a state does not mention.
    if (forScene)
    {
        if (auto saved = host.savedDeviceSettings())
            object->setProperty ("audioDevice", saved->toString (juce::XmlElement::TextFormat().singleLine()));
        object->setProperty ("ioNames", host.ioNamesJson());
        object->setProperty ("ducking", host.ducking());
        object->setProperty ("playerVolumeDb", gainToPlayerDb (host.playerGain()));
        object->setProperty ("toolbarKey", host.transposeKey());
        const auto setup = host.hardwareSetup();
        // Without devices the key is omitted, and applyDeviceStep then takes its other branch,
        // which initialises from the audioDevice element.
        if (! setup.devices.empty())
            object->setProperty ("hardware", hardwareSetupToJson (setup));
    }
    else
    {
        object->setProperty ("samplePads", host.samplePads());
    }

    host.setFullPluginStates (previousFull);
    return state;
}

//==================================================================================================
void MixerDocument::stepLine (LoadTiming& timing, const juce::String& label)
{
    // Each line shows the time since the previous one, because the mark moves on after every step.
    const double now = host.hiResMs();
    timing.text << label << ": " << juce::String (juce::roundToInt (now - timing.lastMs)) << " ms\n";
    timing.lastMs = now;
}

// Returns whether the state had a hardware part. The two setups are filled only in that case: the
// full one as saved, and the one reduced to connected devices. applyGlobals later needs both to
// move ports from one to the other.
bool MixerDocument::applyDeviceStep (const juce::var& state, HardwareSetup& fullSetup, HardwareSetup& keptSetup)
{
    bool readHardware = false;
    const auto deviceXml = parseDeviceXml (state);

    if (isPresent (state, "hardware"))
    {
        readHardware = true;
        juce::StringArray missing;
        fullSetup = hardwareSetupFromJson (state["hardware"]);
        keptSetup = keepConnectedDevices (host.hardwareLayer(), fullSetup, &missing);
        // With none of the saved devices connected, the running hardware stays as it is, and an
        // equal setup is not opened again.
        if (! keptSetup.devices.empty() && ! (keptSetup == host.hardwareSetup()))
            host.openHardware (keptSetup);
        if (! missing.isEmpty())
            host.reportNotConnectedDevices (missing);

        if (deviceXml != nullptr)
        {
            const auto [rate, buffer] = deviceFormatOf (*deviceXml);
            // Read after openHardware, since opening other devices can change the running format.
            // Beside a hardware part, the XML supplies only the rate and buffer size.
            const double currentRate = host.deviceSampleRate();
            const int currentBuffer = host.deviceBufferSize();
            // Rates within half a hertz count as equal, so 48000.2 against 48000 does not reset
            // the device. A missing rate or buffer size is 0 here and the current one is used in
            // its place.
            if (rate > 0.0 && std::abs (rate - currentRate) > 0.5)
                host.setDeviceFormat (rate, buffer > 0 ? buffer : currentBuffer);
            else if (rate > 0.0)
            {
                if (buffer > 0 && buffer != currentBuffer)
                    host.setDeviceFormat (rate, buffer);
            }
            else if (buffer > 0 && buffer != currentBuffer)
                host.setDeviceFormat (currentRate, buffer);
        }
    }
    else if (deviceXml != nullptr)
    {
        auto saved = host.savedDeviceSettings();
        if (saved == nullptr || ! sameElement (*saved, *deviceXml))
        {
            // Reached only when the saved settings differ from the state's. The hardware setup is
            // synchronised afterwards so that it describes the device just initialised.
            host.initialiseDevice (*deviceXml);
            host.syncHardwareSetupWithDevice();
        }
    }
    return readHardware;
}

// Answers beforehand whether applyDeviceStep would open or reconfigure anything, without doing it.
// Its conditions mirror that method's, so a change in one belongs in the other too. It passes no
// list for missing devices because it reports nothing.
bool MixerDocument::stateChangesDevice (const juce::var& state)
{
    const auto deviceXml = parseDeviceXml (state);
    if (isPresent (state, "hardware"))
    {
        const auto kept = keepConnectedDevices (host.hardwareLayer(), hardwareSetupFromJson (state["hardware"]), nullptr);
        if (! kept.devices.empty() && ! (kept == host.hardwareSetup()))
            return true;
        if (deviceXml == nullptr)
            return false;
        const auto [rate, buffer] = deviceFormatOf (*deviceXml);
        return (rate > 0.0 && std::abs (rate - host.deviceSampleRate()) > 0.5) || (buffer > 0 && buffer != host.deviceBufferSize());
    }
    if (deviceXml == nullptr)
        return false;
    const auto saved = host.savedDeviceSettings();
    return saved == nullptr || ! sameElement (*saved, *deviceXml);
}

void MixerDocument::applyGroups (const juce::var& groupsValue)
{
    // Noted before setGroups replaces the list, as the state does not say which groups are
    // disabled.
    std::vector<TrackGroupRecord> disabledBefore;
    for (const auto& group : host.groups())
        if (group.disabled)
            disabledBefore.push_back (group);

    std::vector<TrackGroupRecord> groups;
    if (auto* array = groupsValue.getArray())
    {
        for (const auto& element : *array)
        {
            const auto id = integerInRange (element["id"], 1, std::numeric_limits<int>::max());
            if (! id)
                continue;
            TrackGroupRecord group;
            group.id = *id;
            group.name = element["name"].toString();
            group.colour = (juce::uint32) element["colour"].toString().getHexValue32();
            // Both id and name must match, so a different group that happens to reuse an id does
            // not inherit the disabled flag.
            group.disabled = std::any_of (disabledBefore.begin(), disabledBefore.end(), [&] (const TrackGroupRecord& old)
                                          { return old.id == group.id && old.name == group.name; });
            groups.push_back (group);
        }
    }
    // The list is replaced even when the state has no group array; the mixer then has no groups.
    host.setGroups (groups);
}

bool MixerDocument::stripNeedsFade (MixerHost::ChannelKey strip, const juce::var& entry)
{
    const auto next = host.insertsOf (strip, entry["settings"]);
    const auto current = host.currentInserts (strip);
    // The shorter chain is padded with empty slots, so a plugin added or removed at the end shows
    // up as a changed type code.
    const size_t slots = std::max (next.size(), current.size());
    const InsertSlotState empty;

    for (size_t i = 0; i < slots; ++i)
    {
        const auto& now = i < current.size() ? current[i] : empty;
        const auto& then = i < next.size() ? next[i] : empty;
        if (now.typeCode != then.typeCode || now.bypassed != then.bypassed)
            return true;
        // Hosted plugins are compared by state text, other codes from 2 up by parameter values. If
        // the running state is unavailable or the saved text resolves to nothing, the slot does
        // not ask for a fade.
        if (now.typeCode >= BuiltInEffects::firstHostedCode)
        {
            const auto resolved = host.resolveParamString (then.stateText);
            const auto running = host.runningPluginState (strip, (int) i);
            if (running && resolved.isNotEmpty() && *running != resolved)
                return true;
        }
        else if (now.typeCode >= 2 && slotNeedsFadeByValues (now, then))
            return true;
    }
    return false;
}

// Blocks the calling thread until the engine has had time to carry out the fade. Normally that
// takes two callbacks and at least minFadeWaitMs. Without a usable block length there is nothing
// to measure by, so it just sleeps the minimum.
void MixerDocument::waitForEngineFade()
{
    const double blockMs = host.engineBlockMs();
    if (! (blockMs > 0.0) || ! std::isfinite (blockMs))
    {
        host.sleepMs (minFadeWaitMs);
        return;
    }
    // The upper limit ends the wait when the engine has stopped calling back. Blocks of 20 ms give
    // 50 ms, or minFadeWaitMs if that is longer.
    const double maxWaitMs = std::max ((double) minFadeWaitMs, 2.5 * blockMs);
    const auto startCount = host.engineCallbackCount();
    const double start = host.hiResMs();
    for (;;)
    {
        const double waited = host.hiResMs() - start;
        const bool twoBlocks = host.engineCallbackCount() - startCount >= 2;
        if ((twoBlocks && waited >= minFadeWaitMs) || waited >= maxWaitMs)
            return;
        host.sleepMs (1);
    }
}

// Each call makes the earlier callbacks stale, but their strips stay in pendingFadeIns. When loads
// follow each other quickly, the last callback therefore raises the strips of all of them, and
// none comes up in the middle of a later load.
void MixerDocument::scheduleFadeUp (std::vector<MixerHost::WeakChannel> faded)
{
    const int generation = ++fadeInGeneration;
    for (auto& weak : faded)
        pendingFadeIns.push_back (std::move (weak));

    host.callAfterDelay (fadeUpDelayMs, [this, generation, weakAlive = std::weak_ptr<bool> (alive)]
                         {
        auto living = weakAlive.lock();
        // The alive tests must come first: fadeInGeneration is read through this, which may no
        // longer exist.
        if (living == nullptr || ! *living || generation != fadeInGeneration)
            return;
        auto waiting = std::move (pendingFadeIns);
        // A moved-from vector has no guaranteed content, so it is cleared before the next load
        // adds to it.
        pendingFadeIns.clear();
        // The references are weak because a strip may have been removed during the delay; those
        // are skipped.
        for (auto& weak : waiting)
            if (auto strip = weak())
                host.setFadeTarget (strip, 1.0f); });
}

void MixerDocument::applyGlobals (const juce::var& state, bool readHardware, const HardwareSetup& fullSetup,
                                  const HardwareSetup& keptSetup)
{
    if (isPresent (state, "ioNames"))
    {
        const auto text = state["ioNames"].toString();
        // Text over the limit is ignored as a whole, not cut.
        if (text.length() <= maxIoNamesChars && text != host.ioNamesJson())
            host.setIoNamesJson (text);
        // Needed only when some saved devices are not connected: the state's ports count on the
        // full setup, while the mixer runs on the reduced one. It comes after the names are set so
        // that they are in place for the move.
        if (readHardware && ! keptSetup.devices.empty() && ! (keptSetup == fullSetup))
            host.remapPortsToSetup (fullSetup, keptSetup, true);
    }

    if (isPresent (state, "samplePads"))
        host.setSamplePads (state["samplePads"]);

    if (isPresent (state, "playerVolumeDb"))
    {
        if (const auto db = finiteNumber (state["playerVolumeDb"]))
        {
            // A saved 10 dB is limited to 6 and gives a gain of about 1.995. At -60 or below the
            // gain is exactly 0 rather than the 0.001 the formula would give.
            const double limited = std::clamp (*db, minPlayerDb, maxPlayerDb);
            const float gain = limited <= minPlayerDb ? 0.0f : (float) std::pow (10.0, limited / 20.0);
            host.setPlayerVolume (gain, gainToPlayerDb (gain), limited);
        }
    }

    if (isPresent (state, "ducking"))
        host.setDucking ((bool) state["ducking"]);

    // Rounded and limited while still a double, which keeps the cast in range: 2.6 becomes 3 and
    // 15 becomes 12.
    if (isPresent (state, "toolbarKey"))
        if (const auto key = finiteNumber (state["toolbarKey"]))
            host.setTransposeKey ((int) std::clamp (std::round (*key), (double) -maxKeySemitones, (double) maxKeySemitones));
}

void MixerDocument::applyMixerState (const juce::var& state)
{
    LoadTiming timing;
    timing.startMs = timing.lastMs = host.hiResMs();
    // The previous value is kept because calls can nest; only the outermost one tells the host at
    // the end.
    const bool wasApplying = applyingMixerState;
    applyingMixerState = true;

    // A state without strips changes nothing at all, not even the tempo or other globals.
    const auto* entries = state["strips"].getArray();
    if (entries != nullptr && ! entries->isEmpty())
    {
        HardwareSetup fullSetup, keptSetup;
        const bool readHardware = applyDeviceStep (state, fullSetup, keptSetup);
        stepLine (timing, host.translate ("1 hardware / device"));

        struct Kept
        {
            int type, index;
            juce::var entry;
        };
        std::vector<Kept> kept;
        // Entries with an unusable type or index are dropped. If none remain, the mixer keeps its
        // strips, though the device step has already run.
        for (const auto& element : *entries)
        {
            if (! element.isObject())
                continue;
            const auto type = integerInRange (element.getProperty ("type", -1), 0, 4);
            const auto index = integerInRange (element.getProperty ("index", 0), 1, std::numeric_limits<int>::max());
            if (type && index)
                kept.push_back ({ *type, *index, element });
        }

        if (! kept.empty())
        {
            applyGroups (state["trackGroups"]);

            deselectAll();

            // Starts as all current strips and shrinks with each match; what is left over has no
            // place in the new state and is removed.
            auto candidates = host.channels();
            std::vector<MixerHost::ChannelKey> ordered;
            std::vector<bool> isNew;
            int created = 0;
            for (const auto& k : kept)
            {
                auto match = std::find_if (candidates.begin(), candidates.end(), [&] (MixerHost::ChannelKey s)
                                           { return host.channelType (s) == k.type && host.channelIndex (s) == k.index; });
                if (match != candidates.end())
                {
                    auto* strip = *match;
                    // Taking the strip out of the candidates keeps a second entry with the same
                    // type and index from claiming it too; that entry gets a new strip.
                    candidates.erase (match);
                    // The matched strip may still be on its way out from an earlier load, so it is
                    // taken back before use.
                    host.reclaimChannel (strip);
                    ordered.push_back (strip);
                    isNew.push_back (false);
                }
                else
                {
                    ordered.push_back (host.createChannel (k.type, k.index));
                    isNew.push_back (true);
                    ++created;
                }
            }
            stepLine (timing, host.translate ("2 create strips (") + juce::String (created) + host.translate (" new of ")
                                  + juce::String ((int) kept.size()) + ")");

            host.fadeOutThenRemove (candidates);
            for (size_t k = 0; k < ordered.size(); ++k)
            {
                // The list is read again on every pass because each move shifts positions. Working
                // from the front, pass k puts the k-th wanted strip in place and leaves the ones
                // before it alone.
                const auto list = host.channels();
                auto found = std::find (list.begin(), list.end(), ordered[k]);
                if (found == list.end())
                    continue;
                const int position = (int) (found - list.begin());
                if (position != (int) k)
                    host.moveChannel (position, (int) k);
            }
            stepLine (timing, host.translate ("3 order + layout"));

            host.layoutStrips (true);
            stepLine (timing, host.translate ("4 layoutStrips"));

            host.beginStripBatch();
            const bool previousFull = host.fullPluginStates();
            // captureMixerState writes in this same mode when not saving a scene, so an unchanged
            // strip gives the same text in the comparison below.
            host.setFullPluginStates (false);

            std::vector<size_t> scheduled;
            std::vector<MixerHost::WeakChannel> faded;
            for (size_t k = 0; k < kept.size(); ++k)
            {
                auto* strip = ordered[k];
                if (isNew[k])
                {
                    scheduled.push_back (k);
                    continue;
                }
                // Identical strips are skipped, which spares them both the restore and the fade. A
                // difference in the text alone costs no more than an extra restore.
                if (toJson (host.writeIdentity (strip)) == toJson (kept[k].entry))
                    continue;
                scheduled.push_back (k);
                if (stripNeedsFade (strip, kept[k].entry))
                {
                    host.setFadeTarget (strip, 0.0f);
                    faded.push_back (host.weakRef (strip));
                }
            }

            // One wait serves all the faded strips. It has to come before the first restoreState,
            // or the settings would change while the strips are still audible.
            if (! faded.empty())
                waitForEngineFade();

            for (auto k : scheduled)
                host.restoreState (ordered[k], kept[k].entry);

            if (! faded.empty())
                scheduleFadeUp (std::move (faded));

            if (! scheduled.empty() && ! ordered.empty())
                host.refreshStripRows (ordered.front());

            host.setFullPluginStates (previousFull);
            host.endStripBatch();
            stepLine (timing, host.translate ("5 apply strip settings"));

            // Laid out again because the restored settings came after the first layout.
            host.layoutStrips (true);
            applyGlobals (state, readHardware, fullSetup, keptSetup);
            stepLine (timing, host.translate ("6 layout + I/O names + pads"));

            // Without a usable number in the state the current tempo stays, still limited to
            // 30-300; if that is not finite either, 120 is used.
            double tempo = host.tempo();
            if (const auto given = finiteNumber (state["tempo"]))
                tempo = *given;
            if (! std::isfinite (tempo))
                tempo = 120.0;
            host.setTempo (std::clamp (tempo, minTempoBpm, maxTempoBpm));
        }
    }

    // The flag is reset before the host is told, so code run from mixerStateApplied no longer sees
    // a load in progress.
    applyingMixerState = wasApplying;
    writeLoadTiming (timing);
    if (! wasApplying)
        host.mixerStateApplied();
}

//==================================================================================================
juce::File MixerDocument::loadTimingFile() { return platform::PlatformPaths::library ("Logs/Zantu Mix").getChildFile ("load-timing.txt"); }

// Uses local time on a 12-hour clock, where hours 0 and 12 both show as 12: 00:05:00 becomes
// 12:05:00am and 13:07:09 becomes 1:07:09pm.
juce::String MixerDocument::formatLogTime (juce::int64 wallMs)
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const juce::Time time (wallMs);
    const int hours = time.getHours();
    const int hours12 = hours % 12 == 0 ? 12 : hours % 12;
    return juce::String (time.getDayOfMonth()) + " " + months[juce::jlimit (0, 11, time.getMonth())] + " "
           + juce::String (time.getYear()) + " " + juce::String (hours12) + ":" + juce::String (time.getMinutes()).paddedLeft ('0', 2)
           + ":" + juce::String (time.getSeconds()).paddedLeft ('0', 2) + (hours < 12 ? "am" : "pm");
}

void MixerDocument::writeLoadTiming (LoadTiming& timing)
{
    // No step was timed, as with a state without strips, so there is nothing to record.
    if (timing.text.isEmpty())
        return;
    timing.text << "total: " << juce::String (juce::roundToInt (host.hiResMs() - timing.startMs)) << " ms\n\n";
    // Only the new record has its line ends converted; the old text is written back as it was
    // read.
    const auto record = (formatLogTime (host.wallClockMs()) + "\n" + timing.text).replace ("\n", "\r\n");

    const auto file = loadTimingFile();
    // The log is optional: if its folder cannot be made, the load still completes without a
    // message.
    if (! file.getParentDirectory().createDirectory())
        return;
    // A log that grew past its cap (or cannot be read) starts again with this record.
    const auto old = file.existsAsFile() ? platform::readTextFile (file, maxLoadTimingBytes) : std::optional<juce::String> {};
    platform::writeTextFile (file, old.value_or (juce::String()) + record);
}
