#pragma once

// HostedPluginEffect: a plug-in instance running as an insert effect. It
// negotiates a stereo or mono layout (with a stereo or mono key input when the
// plug-in has a second input bus; mono in and stereo out, or stereo in and
// mono out, after those; the plug-in's own layout as the last choice when its
// main input and output have one or two channels each), prepares the plug-in
// with blocks of at least 64 samples,
// cuts longer engine blocks into chunks of that size, feeds an instrument its
// queued MIDI (an instrument keeps its further output buses on: their
// channels are its extra outputs, kept for the Aux channels that take them), gives the plug-in a play head over the engine's beat clock and
// turns the plug-in's state into a base64 text.
//
// State pool: snapshots keep a short "#ps:" key in place of a whole state
// text. The pool is process-wide; a key is never dropped while anything still
// holds it (retainParamString / releaseParamString; every effect holds its own
// current key), so only unreferenced old texts are evicted when the pool is
// over its limit. Two texts whose hashes collide get different keys. Anything
// written to disk must carry the full state text, never a key: keys mean
// nothing to another run of the program.
//
// Bad output: a block whose output holds a non-finite sample or one beyond
// +-maxOutputLevel (+60 dBFS) is silenced and counted, and the audio thread
// asks for recovery by a flag only. From then on the plug-in is not called and
// the effect is silent, until the message thread (the recovery timer's next
// tick, or recoverIfAsked) has released and prepared the plug-in again: many
// plug-ins keep a NaN in their filters forever and do not implement reset. A
// recovery fails when the output goes bad again within a second; after
// maxFailedRecoveries failures in a row the plug-in has failed: it is not
// prepared again until switchOnAgain or the next prepare (a device restart),
// and meanwhile the input passes (an instrument is silent).
//
// Widths: a mono input on a stereo channel takes the sum at -6 dB, a mono
// output feeds both sides; on a mono channel (left == right) a stereo input
// takes the channel on both sides and a stereo output is summed at -6 dB.
//
// Threads: construction, prepare, the state text and the pool run on the
// message thread (prepare also under the engine lock while no block runs);
// process/processWithKey on one audio thread at a time, without locks apart
// from the MIDI collector's own for instruments; the listener callbacks on any
// thread the plug-in uses (they only touch atomics).

#include "effects/core/InsertEffect.h"

#include <atomic>
#include <functional>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

class HostedPluginEffect : public InsertEffect, public juce::AudioProcessorListener
{
public:
    /** The play head handed to the plug-in: sample time plus the engine's tempo and beat clock. */
    class Head : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;

        std::atomic<juce::int64> samplePosition { 0 };
        double sampleRate = 48000.0;
    };

    static constexpr int minBlockSize = 64;
    static constexpr size_t poolLimitCharacters = 0x10000000;
    static constexpr int quietWindowMs = 600;
    static constexpr float maxOutputLevel = 1000.0f;
    static constexpr int recoveryTickMs = 40;
    static constexpr int maxFailedRecoveries = 3;
    /** The highest instrument output an Aux strip can take. */
    static constexpr int maxExtraOutput = 32;

    HostedPluginEffect (std::unique_ptr<juce::AudioPluginInstance> instance, int typeCode, bool isInstrument);
    ~HostedPluginEffect() override;

    int typeCode() const override { return code; }
    juce::String name() const override;
    int numParams() const override { return hasKeyInput ? 1 : 0; }
    const ParamInfo* paramInfo (int index) const override;
    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, int numSamples) override;
    int latencySamples() const override;
    int keyParamIndex() const override { return hasKeyInput ? 0 : -1; }
    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples) override;
    /** An instrument's stereo output pairs beyond its main one: every output
        channel of the negotiated layout past the main pair, on any bus (0 for
        an effect). */
    int extraOutputPairs() const noexcept override { return extraPairs; }
    /** Extra output k of the last block (silence while the plug-in is out of
        the path); null beyond 2 x extraOutputPairs(). */
    const float* extraOutputChannel (int k, int numSamples) const noexcept override;
    /** The plug-in's own editor takes the whole window: no side column in the generic editor. */
    bool hasVisual() const override { return false; }

    /** Any parameter change counts, gesture or not: editors that change values
        without gestures must still make the next save re-read the plug-in.
        Meters reported as parameters do not count. Any thread; lock-free. */
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { countChange(); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { countChange(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    /** After bad output: releases and prepares the plug-in again and lets it run.
        Returns true when it recovered the plug-in. Message thread (the recovery
        timer calls it on every tick). */
    bool recoverIfAsked();
    /** True from a bad block until recoverIfAsked has run. */
    bool isAwaitingRecovery() const noexcept { return recoveryAsked.load (std::memory_order_acquire); }
    /** True once maxFailedRecoveries recoveries in a row failed: the plug-in is
        out of the path until switchOnAgain or the next prepare. Any thread. */
    bool hasFailed() const noexcept { return failed.load (std::memory_order_acquire); }
    /** The user switched a failed plug-in on again: it is prepared once and runs. Message thread. */
    void switchOnAgain();

    /** The plug-in's state as text; asks the plug-in only after it reported a change. Message thread. */
    juce::String getStateString();
    /** Restores a state text; an empty or malformed text changes nothing. Message thread. */
    void setStateString (const juce::String& text);

    /** Stores text in the pool and gives its "#ps:" key (empty for an empty text). */
    static juce::String poolParamString (const juce::String& text);
    /** The text of a "#ps:" key (empty when the pool lacks it, with *resolved false); any other text as it is. */
    static juce::String resolveParamString (const juce::String& text, bool* resolved = nullptr);
    /** Marks a key as held (a snapshot, a scene); held keys are never evicted. */
    static void retainParamString (const juce::String& key);
    /** Gives up one hold on a key. */
    static void releaseParamString (const juce::String& key);
    /** Changes the pool's limit (poolLimitCharacters by default); tests use a small one. */
    static void setPoolLimitForTesting (size_t characters);

    // ---- members read by the channel strips, the main window and the editors -------------
    std::shared_ptr<juce::MidiMessageCollector> midiCollector;
    std::atomic<int> changeCount { 0 };
    std::atomic<int> quietUntilMs { 0 };
    /** Blocks whose output was silenced as bad (audio thread writes, anyone reads). */
    std::atomic<int> badOutputBlocks { 0 };
    /** Times recoverIfAsked prepared the plug-in again. Message thread. */
    int recoveries = 0;
    /** Times the plug-in was prepared (prepare, recovery, switching on again). Message thread. */
    int prepares = 0;
    juce::String stateText;
    juce::String stateKey;
    int stateTextCount = -1;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    const int code;
    bool layoutAccepted = false;
    bool monoLayout = false;
    bool prepared = false;
    const bool isInstrument;
    bool hasKeyInput = false;
    /** Channels of the main input and output (1 or 2 each). */
    int mainChannels = 2;
    int mainOutputChannels = 2;
    /** Channels of the key input: 2, 1 for a mono key, 0 without one. */
    int keyChannels = 0;
    int blockSize = 2;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    juce::AudioBuffer<float> workBuffer;
    /** The extra outputs of the last block, 2 x extraOutputPairs() channels of
        one prepared block (a missing last channel stays silent). */
    juce::AudioBuffer<float> extraOutputs;
    juce::MidiBuffer midiBuffer;
    Head head;

private:
    /** Drives recoverIfAsked on the message thread. */
    struct RecoveryTimer : public juce::Timer
    {
        explicit RecoveryTimer (HostedPluginEffect& e) : owner (e) {}
        void timerCallback() override { owner.recoverIfAsked(); }
        HostedPluginEffect& owner;
    };

    /** Audio thread: silences and reports a block with bad output (extra outputs included). */
    void checkOutputRealTime (float* left, float* right, int numSamples) noexcept;
    /** Audio thread: copies the extra outputs of one chunk out of the work buffer. */
    void takeExtraOutputs (int offset, int numSamples) noexcept;
    /** Audio thread: the extra outputs are silent for this block. */
    void clearExtraOutputs (int numSamples) noexcept;
    /** A non-finite sample or one beyond maxOutputLevel. */
    static bool hasBadSample (const float* samples, int numSamples) noexcept;
    bool tryLayout (const std::function<void (juce::AudioProcessor::BusesLayout&)>& change);
    void negotiateLayout();
    void countExtraOutputs();
    /** Releases and prepares the plug-in at the prepared rate and block. Message thread, while it does not run. */
    void prepareAgain();
    void countChange() noexcept;
    void setStateKey (const juce::String& key);
    void clearPluginFocus();

    /** Set by the audio thread after bad output, cleared by the message thread
        once the plug-in is prepared again; while set only the message thread
        touches the instance. */
    std::atomic<bool> recoveryAsked { false };
    /** Set by the message thread when recoveries keep failing; the audio thread then passes the input. */
    std::atomic<bool> failed { false };
    /** Samples of good output since the last prepare (audio thread writes while it runs the plug-in). */
    std::atomic<juce::int64> goodSamplesSinceRecovery { 0 };
    int failedRecoveries = 0;
    bool recoveredSincePrepare = false;
    int extraPairs = 0;
    /** The work-buffer channel of output 3 (the main bus's width, at most 2). */
    int firstExtraChannel = 2;
    RecoveryTimer recoveryTimer { *this };

    JUCE_DECLARE_NON_COPYABLE (HostedPluginEffect)
};
