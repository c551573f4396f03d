#pragma once

// document: the mixer document. The whole mixer as one value (a mixer state)
// in two forms, its capture and its six-step apply with per-strip fades and a
// timing log, the undo history of working-form snapshots with its change
// check, the unsaved-changes flag and the window title, and the channel
// selection commands. It reaches the mixer only through MixerHost, so it
// depends on juce_core, the hardware setup and the platform paths, and builds
// and tests without a display. Message thread only; the audio thread follows
// the fade targets the apply sets, nothing else.
//
// Design note
// -----------
// The two forms (see captureMixerState) are compared as one-line JSON texts:
// the key order, the strip order and the exact text of every value are part
// of the format. A state handed to capture, apply or the history is shared
// (scenes, duplicates, snapshots) and never modified here.
//
// The change check asks the host for a stamp of everything a working-form
// capture reads (MixerHost::workingFormStamp). While the stamp equals the one
// taken with the latest capture, the check takes that capture's text instead
// of serialising the mixer again, so an idle mixer costs a pass over numbers
// rather than a JSON text every few seconds. The rest of the check (the
// interval, the half-second rest, the fold after a reset) runs on that text
// as on a fresh one; the interval keeps following the cost of real captures.
//
// Each snapshot also keeps which scene was active while it was current, by the
// scene's key rather than its index (scenes move, go and arrive in between):
// an undo or redo puts that scene back as the active one, or none when it has
// gone, so that a later Save or Store never writes into a scene the user left.
// The scene list supplies and takes the keys through two hooks. An undo or
// redo keeps the selection in the same way: the apply deselects every channel,
// and the step selects again, by type and number, the channels selected before
// it that still stand.
//
// Working-form snapshots name plug-in states by pooled reference; the history
// holds each reference while a snapshot in it names it, so the pool's
// eviction never takes a text that an undo step will need.
//
// The apply fades down only strips whose inserts are replaced. The engine
// ramps a channel's gain to its fade target in 6 ms, but it only reads the
// target once per device block, so waitForEngineFade waits for two blocks
// (bounded) rather than a fixed 8 ms before the inserts are swapped. The
// fade-up runs 80 ms later on a one-shot timer; only the newest apply's timer
// acts (fadeInGeneration), and it brings up every strip still waiting.

#include "document/MixerHost.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** The timing record of one apply: step lines ("label: N ms") since the start. */
struct LoadTiming
{
    double startMs = 0.0;
    double lastMs = 0.0;
    juce::String text;
};

class MixerDocument
{
public:
    static constexpr int maxUndoSnapshots = 100;
    static constexpr int stableForMs = 500;
    static constexpr int baselineMs = 12000;
    static constexpr int fadeUpDelayMs = 80;
    static constexpr int minFadeWaitMs = 8;
    /** The timing log restarts when it has grown past this. */
    static constexpr juce::int64 maxLoadTimingBytes = 1024 * 1024;

    explicit MixerDocument (MixerHost& host);
    ~MixerDocument();

    MixerDocument (const MixerDocument&) = delete;
    MixerDocument& operator= (const MixerDocument&) = delete;

    //==============================================================================================
    // The mixer state.

    /** The running mixer as a new state: the scene form (device, port names, ducking, player
        volume, key, hardware; plug-in states whole) or the working form (the pad kit; pooled
        plug-in references). Changes nothing but fullPluginStates, which it restores. */
    juce::var captureMixerState (bool forScene);

    /** Brings the mixer to the state (either form); applies what it can, reports nothing. An
        apply no other encloses ends with MixerHost::mixerStateApplied. */
    void applyMixerState (const juce::var& state);
    /** True when applying the state would change the audio device, the hardware setup, the
        sample rate or the buffer size. */
    bool stateChangesDevice (const juce::var& state);
    bool isApplyingMixerState() const noexcept { return applyingMixerState; }

    /** One-line JSON, the form in which states are compared. */
    static juce::String toJson (const juce::var& state);

    /** Waits until the engine has run two blocks since the call: at least 8 ms, at most
        max (8 ms, 2.5 blocks); 8 ms when no device runs. */
    void waitForEngineFade();

    /** Appends the record to "load-timing.txt" (nothing for an empty record). */
    void writeLoadTiming (LoadTiming& timing);
    static juce::File loadTimingFile();
    /** "20 Dec 2026 5:09:06pm" in local time. */
    static juce::String formatLogTime (juce::int64 wallMs);

    //==============================================================================================
    // Undo history.

    void resetUndoHistory();
    void pushUndoSnapshot (const juce::var& state, const juce::String& json);
    /** Commits the edits as a snapshot when the mixer differs from the current one; nothing
        while holdUndoPushes is set. */
    void pushUndoIfChanged();
    /** Set while the mixer is rebuilt in steps (a new scene), so that no step's half-built mixer
        becomes a snapshot. */
    bool holdUndoPushes = false;
    void undo();
    void redo();
    bool canRedo();
    /** True when undo would do something: an earlier snapshot or uncommitted changes. */
    bool canUndo();
    void finishUndoStep();
    /** Makes the active scene the one kept with the current snapshot (after a Store or a
        duplicate has made another scene active for the same mix). */
    void retagCurrentSnapshot();
    /** The change check that the main timer runs every third tick. */
    void runChangeCheck();
    /** One tick of the 30 Hz main timer: the title, and the change check every third tick. */
    void timerTick();
    /** Notes a user action that the mouse record misses (a key press in a program window, a
        learned MIDI or web-remote action), so edits early after a reset are not folded. */
    void noteUserInput();
    void updateWindowTitle();

    //==============================================================================================
    // Selection commands.

    void selectAllChannels();
    void groupSelectedChannels (bool ungroup);

    //==============================================================================================
    // The history's state (read by the main window and the tests).

    std::vector<juce::var> undoSnapshots;
    /** Beside undoSnapshots: the key of the scene active while each was current (0 for none). */
    std::vector<std::uint64_t> undoSceneKeys;
    int undoIndex = 0;
    /** Set by the scene list: the active scene's key (0 for none), taken with every snapshot. */
    std::function<std::uint64_t()> activeSceneKey;
    /** Set by the scene list: makes the scene of the key active (none when it has gone); run by
        an undo or redo after it has applied its snapshot. */
    std::function<void (std::uint64_t)> restoreActiveScene;
    juce::String undoJson, pendingJson;
    juce::uint32 pendingSince = 0;
    std::uint64_t changeSignature = 0;
    juce::uint32 lastCheckTime = 0;
    double captureDurationMs = 0.0;
    /** Working-form captures the change check has made; a check whose host stamp has not moved
        since the latest capture takes that capture's text instead. */
    int changeCheckCaptures = 0;
    bool differsFromUndo = false;
    bool unsavedChanges = false;
    /** The project file; none while the document is untitled. */
    juce::File currentFile;
    juce::uint32 baselineUntil = 0;
    juce::int64 baselineWallTime = 0;

    /** The strips whose fade-up is still due, and the generation of the newest fade-up timer. */
    std::vector<MixerHost::WeakChannel> pendingFadeIns;
    int fadeInGeneration = 0;

private:
    MixerHost& host;
    bool applyingMixerState = false;
    int ticks = 0;
    juce::int64 lastNotedInputWallMs = 0;
    /** The title last set, and what it was made from (the translated prefix, the file, the
        unsaved flag). */
    juce::String lastTitle, lastTitlePrefix;
    juce::File lastTitleFile;
    bool lastTitleUnsaved = false;
    /** Delayed work holds a weak copy and does nothing once the document has gone. */
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    /** The working form's JSON, captured now; remembers it with the host's stamp when the stamp
        held still across the capture. */
    juce::String workingJson();
    /** The latest working-form capture's text and the host stamp it was taken at (nothing when
        the host gave none or the stamp moved during the capture). */
    juce::String lastCaptureJson;
    std::optional<std::uint64_t> lastCaptureStamp;
    /** Holds or releases every pooled plug-in reference a snapshot names: an undo step must
        still find its plug-in texts when the pool has evicted the rest. */
    void holdSnapshot (const juce::var& snapshot, bool hold);
    void releaseHistory();
    std::uint64_t sceneKeyNow() const;
    /** Gives the active scene back to the scene kept with the current snapshot. */
    void restoreSceneOfCurrentSnapshot();
    /** Applies an undo or redo step's snapshot, the selected channels that still stand staying
        selected. */
    void applyStep (const juce::var& snapshot);
    /** Deselects every channel, the last selected first. */
    void deselectAll();
    juce::int64 lastUserInputWallMs();
    void stepLine (LoadTiming& timing, const juce::String& label);
    bool applyDeviceStep (const juce::var& state, HardwareSetup& fullSetup, HardwareSetup& keptSetup);
    void applyGroups (const juce::var& groups);
    bool stripNeedsFade (MixerHost::ChannelKey strip, const juce::var& entry);
    void applyGlobals (const juce::var& state, bool readHardware, const HardwareSetup& fullSetup,
                       const HardwareSetup& keptSetup);
    void scheduleFadeUp (std::vector<MixerHost::WeakChannel> faded);
};
