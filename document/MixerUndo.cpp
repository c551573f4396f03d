// The undo history of working-form snapshots, its change check, the window
// title and the channel selection commands (MixerDocument, second source).

#include "document/MixerDocument.h"

#include <algorithm>

namespace
{
// Keeps a linear history of mixer captures and decides when the running mixer has earned a new
// entry. The timer captures it as JSON at an adaptive interval, compares that with undoJson, the
// text for the entry at undoIndex, and pushes an entry once a difference has held still for
// stableForMs. Undo and redo apply an entry, hand its scene back and capture again, so undoJson
// tells what the mixer became rather than what was stored. The snapshot and scene-key lists are
// changed in step, and an entry holds its pooled references for as long as it is listed.
constexpr double minCheckIntervalMs = 100.0, maxCheckIntervalMs = 5000.0;
constexpr double idleCheckIntervalMs = 3000.0;
constexpr juce::int64 idleAfterMs = 2500;
constexpr int checkEveryTicks = 3;

/** Counter differences, so the millisecond counter may wrap. */
juce::int32 since (juce::uint32 now, juce::uint32 then) { return (juce::int32) (now - then); }

// Walks arrays and objects depth first and reports a reference once per occurrence, so a text
// named twice is held twice. Hold and release walk the same snapshot; their counts balance only if
// it is not modified in between.
template <typename Function>
void forEachPooledReference (const juce::var& value, Function&& function)
{
    if (value.isString())
    {
        if (value.toString().startsWith ("#ps:"))
            function (value.toString());
    }
    else if (auto* array = value.getArray())
    {
        for (const auto& element : *array)
            forEachPooledReference (element, function);
    }
    else if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
            forEachPooledReference (property.value, function);
    }
}
} // namespace

void MixerDocument::holdSnapshot (const juce::var& snapshot, bool hold)
{
    forEachPooledReference (snapshot, [this, hold] (const juce::String& reference)
                            {
        if (hold)
            host.retainPooledState (reference);
        else
            host.releasePooledState (reference); });
}

void MixerDocument::releaseHistory()
{
    // The references can only be found by walking the snapshots, so they are released before the
    // list is cleared. undoIndex is left as it was, and resetUndoHistory sets it again.
    for (const auto& snapshot : undoSnapshots)
        holdSnapshot (snapshot, false);
    undoSnapshots.clear();
    undoSceneKeys.clear();
}

std::uint64_t MixerDocument::sceneKeyNow() const { return activeSceneKey ? activeSceneKey() : 0; }

void MixerDocument::restoreSceneOfCurrentSnapshot()
{
    if (restoreActiveScene && undoIndex >= 0 && undoIndex < (int) undoSceneKeys.size())
        restoreActiveScene (undoSceneKeys[(size_t) undoIndex]);
}

void MixerDocument::retagCurrentSnapshot()
{
    if (undoIndex >= 0 && undoIndex < (int) undoSceneKeys.size())
        undoSceneKeys[(size_t) undoIndex] = sceneKeyNow();
}

juce::String MixerDocument::workingJson()
{
    // A stamp that moved during the capture (a plug-in's state read after it reported a change)
    // vouches for neither side of it; the next check captures again.
    const auto before = host.workingFormStamp();
    auto json = toJson (captureMixerState (false));
    const auto after = host.workingFormStamp();
    // Two empty optionals compare equal, hence the separate has_value test.
    lastCaptureStamp = before.has_value() && before == after ? before : std::nullopt;
    lastCaptureJson = json;
    return json;
}

juce::int64 MixerDocument::lastUserInputWallMs() { return std::max (host.lastMouseDownWallMs(), lastNotedInputWallMs); }

void MixerDocument::noteUserInput() { lastNotedInputWallMs = host.wallClockMs(); }

void MixerDocument::resetUndoHistory()
{
    releaseHistory();
    undoSnapshots.push_back (captureMixerState (false));
    holdSnapshot (undoSnapshots.back(), true);
    undoSceneKeys.assign (1, sceneKeyNow());
    undoIndex = 0;
    // Going through workingJson also records the stamp, so the next change check can reuse this
    // text if nothing has moved.
    undoJson = pendingJson = workingJson();
    pendingSince = host.millisecondCounter();
    baselineWallTime = host.wallClockMs();
    baselineUntil = host.millisecondCounter() + (juce::uint32) baselineMs;
}

void MixerDocument::pushUndoSnapshot (const juce::var& state, const juce::String& json)
{
    // A push drops the redo branch. With five entries and undoIndex 2, keep is 3: entries 3 and 4
    // are released and cut off, and the new one becomes entry 3.
    const auto keep = (size_t) std::clamp (undoIndex + 1, 0, (int) undoSnapshots.size());
    for (size_t i = keep; i < undoSnapshots.size(); ++i)
        holdSnapshot (undoSnapshots[i], false);
    undoSnapshots.resize (keep);
    undoSceneKeys.resize (keep, 0);
    holdSnapshot (state, true);
    undoSnapshots.push_back (state);
    undoSceneKeys.push_back (sceneKeyNow());
    // At the limit the oldest entry goes: a push onto 100 entries makes 101, the front one is
    // released and erased, and undoIndex ends at 99.
    while ((int) undoSnapshots.size() > maxUndoSnapshots)
    {
        holdSnapshot (undoSnapshots.front(), false);
        undoSnapshots.erase (undoSnapshots.begin());
        undoSceneKeys.erase (undoSceneKeys.begin());
    }
    undoIndex = (int) undoSnapshots.size() - 1;
    pendingJson = undoJson = json;
}

// Commits at once, without the half-second rest that runChangeCheck asks for.
void MixerDocument::pushUndoIfChanged()
{
    if (holdUndoPushes)
        return;
    const auto json = workingJson();
    if (json == undoJson)
        return;
    pushUndoSnapshot (captureMixerState (false), json);
    unsavedChanges = true;
}

void MixerDocument::finishUndoStep()
{
    // Captured afresh because an apply does only what it can: measured against the snapshot's own
    // text, any remainder would look like a new edit.
    pendingJson = undoJson = workingJson();
    pendingSince = host.millisecondCounter();
    unsavedChanges = true;
    updateWindowTitle();
    host.refreshSceneList();
}

void MixerDocument::deselectAll()
{
    // The list is read again on each pass, as one deselection may alter it; the starting count
    // bounds the loop even if a channel stays selected.
    for (size_t guard = host.selectedChannels().size(); guard > 0; --guard)
    {
        const auto selected = host.selectedChannels();
        if (selected.empty())
            break;
        host.setSelected (selected.back(), false);
    }
}

void MixerDocument::applyStep (const juce::var& snapshot)
{
    // An apply deselects every channel. A step back or forward is not a new start: the channels
    // the user had chosen are chosen again by type and number wherever they still stand, in the
    // order they were chosen, so the next edit of one still spreads to the others.
    std::vector<std::pair<int, int>> chosen;
    for (auto* channel : host.selectedChannels())
        chosen.emplace_back (host.channelType (channel), host.channelIndex (channel));

    applyMixerState (snapshot);
    if (chosen.empty())
        return;

    // Clears whatever the apply left selected, so the final selection order is that of chosen
    // alone.
    deselectAll();
    const auto present = host.channels();
    for (const auto& [type, index] : chosen)
    {
        // A leaving channel is still listed, so it must be skipped explicitly. The init captures
        // are there because C++17 lambdas cannot capture structured bindings directly.
        const auto found = std::find_if (present.begin(), present.end(), [&, type = type, index = index] (MixerHost::ChannelKey channel)
                                         { return ! host.channelLeaving (channel) && host.channelType (channel) == type && host.channelIndex (channel) == index; });
        if (found != present.end())
            host.setSelected (*found, true);
    }
}

void MixerDocument::undo()
{
    if (undoSnapshots.empty())
        return;
    // Uncommitted edits count as a step of their own: the current entry is applied again and
    // undoIndex stays. Those edits are not recorded, so redo cannot bring them back.
    if (workingJson() != undoJson)
    {
        applyStep (undoSnapshots[(size_t) undoIndex]);
    }
    else
    {
        if (undoIndex <= 0)
            return;
        --undoIndex;
        applyStep (undoSnapshots[(size_t) undoIndex]);
    }
    restoreSceneOfCurrentSnapshot();
    finishUndoStep();
}

// Redo is refused while the mixer differs from the current entry. The index test comes first
// because workingJson costs a full capture.
bool MixerDocument::canRedo() { return undoIndex + 1 < (int) undoSnapshots.size() && workingJson() == undoJson; }

bool MixerDocument::canUndo() { return ! undoSnapshots.empty() && (undoIndex > 0 || workingJson() != undoJson); }

void MixerDocument::redo()
{
    if (! canRedo())
        return;
    ++undoIndex;
    applyStep (undoSnapshots[(size_t) undoIndex]);
    restoreSceneOfCurrentSnapshot();
    finishUndoStep();
}

void MixerDocument::runChangeCheck()
{
    if (undoSnapshots.empty() || holdUndoPushes)
        return;

    const auto strips = host.channels();
    // Mixes the channel count with the addresses in order, so adding, removing or moving a channel
    // skips the interval below.
    std::uint64_t signature = strips.size();
    for (auto* strip : strips)
        signature = signature * 31u + (std::uint64_t) reinterpret_cast<std::uintptr_t> (strip);

    const juce::int64 wallNow = host.wallClockMs();
    // Keeps captures to a fraction of the time: a 40 ms capture gives 160 ms, a 10 ms one is
    // raised to 100 and a 2000 ms one is cut to 5000.
    double intervalMs = std::clamp (4.0 * captureDurationMs, minCheckIntervalMs, maxCheckIntervalMs);
    if (wallNow - lastUserInputWallMs() >= idleAfterMs && ! differsFromUndo)
        intervalMs = std::max (intervalMs, idleCheckIntervalMs);

    const auto now = host.millisecondCounter();
    if (signature == changeSignature && since (now, lastCheckTime) < intervalMs)
        return;
    changeSignature = signature;
    lastCheckTime = now;

    // Nothing the capture reads has moved since the latest one: its text stands, and the
    // interval keeps following the cost of a real capture.
    juce::String json;
    if (const auto stamp = host.workingFormStamp(); stamp.has_value() && stamp == lastCaptureStamp)
    {
        json = lastCaptureJson;
    }
    else
    {
        const double startMs = host.hiResMs();
        json = workingJson();
        captureDurationMs = std::max (0.0, host.hiResMs() - startMs);
        ++changeCheckCaptures;
    }

    differsFromUndo = json != undoJson;
    // The same conditions as canUndo and canRedo, taken from the text at hand instead of capturing
    // again.
    host.setUndoRedoEnabled (undoIndex > 0 || differsFromUndo, undoIndex + 1 < (int) undoSnapshots.size() && ! differsFromUndo);

    if (! differsFromUndo)
    {
        pendingJson = json;
        return;
    }
    // Each further change restarts the rest, so a continuous drag ends as one entry. A text first
    // seen at 1000 ms still waits at 1480 and is committed by a check at 1520.
    if (json != pendingJson)
    {
        pendingJson = json;
        pendingSince = now;
        return;
    }
    if (since (now, pendingSince) < stableForMs)
        return;

    // Settling right after a reset (plug-ins reporting their state, lists filling) is folded
    // into the starting point, unless the user has acted since the reset.
    if (since (now, baselineUntil) < 0 && lastUserInputWallMs() < baselineWallTime)
    {
        auto folded = captureMixerState (false);
        // Held before the old entry is released, so a reference named by both never drops to no
        // holds in between. Replacing the entry in place adds no undo step and leaves
        // unsavedChanges alone.
        holdSnapshot (folded, true);
        holdSnapshot (undoSnapshots[(size_t) undoIndex], false);
        undoSnapshots[(size_t) undoIndex] = folded;
        retagCurrentSnapshot();
        pendingJson = undoJson = json;
        return;
    }
    pushUndoSnapshot (captureMixerState (false), json);
    unsavedChanges = true;
}

void MixerDocument::timerTick()
{
    updateWindowTitle();
    if (++ticks >= checkEveryTicks)
    {
        ticks = 0;
        runChangeCheck();
    }
}

void MixerDocument::updateWindowTitle()
{
    // Run on every tick: the title is made again only when what it is made from has changed
    // since it was last set.
    auto prefix = host.translate ("Zantu Mix Duvu - ");
    if (lastTitle.isNotEmpty() && prefix == lastTitlePrefix && currentFile == lastTitleFile && unsavedChanges == lastTitleUnsaved)
        return;
    const auto name = currentFile == juce::File() ? juce::String ("Untitled") : currentFile.getFileNameWithoutExtension();
    const auto title = prefix + name + (unsavedChanges ? " *" : "");
    // When there is no window yet, the remembered values stay untouched and the next tick tries
    // again.
    if (title != lastTitle && ! host.setWindowTitle (title))
        return;
    lastTitle = title;
    lastTitlePrefix = std::move (prefix);
    lastTitleFile = currentFile;
    lastTitleUnsaved = unsavedChanges;
}

//==================================================================================================
void MixerDocument::selectAllChannels()
{
    // Starting from an empty selection makes the selection order follow the mixer's order.
    deselectAll();
    const auto strips = host.channels();
    for (auto* strip : strips)
        host.setSelected (strip, true);
    host.setSelectionAnchor (strips.empty() ? nullptr : strips.front());
}

void MixerDocument::groupSelectedChannels (bool ungroup)
{
    const auto selected = host.selectedChannels();
    if (selected.empty())
        return;
    if (ungroup)
        host.assignGroup (selected, 0);
    else
        host.promptNewTrackGroup (selected);
}
