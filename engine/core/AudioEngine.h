#pragma once

// engine: the audio device callback and everything it runs per block.
// Depends on platform/ and effects/core (the InsertEffect interface); never
// on a juce_gui_* module.
//
// Design note
// -----------
// AudioEngine is the device's AudioIODeviceCallback. The message thread owns
// structure (channels, order, waves, device start) and changes it only under
// the engine lock; the callback only *tries* that lock once per block and
// renders silence with a SKIPPED dropout record when a structural operation
// holds it. A rendered block runs, in this order: pad voices, room pull,
// media input, captured applications, bus clearing and player outputs, the
// tails of removed non-Masters, the non-Master channels wave by wave (stage A
// = input stage + chain + inserts, stage B = fader, pan, sends and outputs),
// the Masters into the device, the removed Masters' tails, the device-side
// player outputs, scene fade, pad capture, recorder taps, room
// push, output-router sinks, key delays and ring-outs.
//
// Stage A of a large wave and the fader and pan half of its stage B run on
// the worker pool, channel by channel on one worker (ChannelWaves.cpp), and
// with many channels so do the block's routing and key reads before the
// waves, each channel's on the worker that ran it last; the
// sends and the summing into buses and outputs always run on the audio
// thread in order, because it is the only writer of the shared buses. Channel registration, the processing order, delay
// compensation, deferred deletion and the worker count are in
// EngineStructure.cpp (builders in ProcessingOrder, DelayCompensation and
// DeferredDeletion). Pad voices and pad capture live in PadVoices.cpp, the
// media input in MediaInput.cpp, the scene fade, recording taps, retro
// source, router feed and monitor tempo in EngineMediaServices.cpp, room and
// capture input in RoomAndCaptureInput.cpp.
//
// Threads: audioDeviceIOCallbackWithContext and every process.../mix...
// function run on the audio device thread (stage A and processChannelPostFader also on a worker);
// construction, device start, channel registration and the lock helpers run
// on the message thread. The callback allocates nothing. An exception thrown
// by an effect leaves the callback after the block's tail has run (engine
// lock released, statistics written, floating-point mode restored).

#include "engine/core/DropoutRecord.h"
#include "engine/core/EngineChannel.h"
#include "engine/core/RoutingIds.h"
#include "engine/core/ScratchSet.h"
#include "engine/io/CrossDeviceFifo.h"
#include "engine/io/TempoAnalysis.h"
#include "engine/media/OutputRouterFeed.h"
#include "engine/media/PlayerStream.h"
#include "engine/media/SamplePads.h"
#include "engine/order/DeferredDeletion.h"
#include "engine/order/DelayCompensation.h"
#include "engine/order/WorkerCountPolicy.h"
#include "engine/order/WorkerPool.h"
#include "engine/record/RecordTaps.h"
#include "engine/record/RetroRecorder.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>
#include <vector>

class InsertEffect;

class AudioEngine : public juce::AudioIODeviceCallback
{
public:
    static constexpr int numMasters = RoutingIds::numMasters;
    static constexpr int numGroups = RoutingIds::numGroups;
    static constexpr int numSumBuses = RoutingIds::numSumBuses;
    static constexpr int numSumAccumulators = 64;
    static constexpr int numDropoutRecords = 128;
    static constexpr int maxDeviceChannels = RoutingIds::numDeviceChannels;
    static constexpr int numPlayerOutputs = 8;
    static constexpr int numAppReaders = 8;
    static constexpr int numSinks = RoutingIds::numSinks;
    static constexpr int jobDoneCapacity = 8192;
    static constexpr int channelCapacity = 1024;

    /** Source of monotonic ticks (nanoseconds); tests inject a fake clock. */
    using TickSource = uint64_t (*)() noexcept;

    AudioEngine();
    ~AudioEngine() override;

    // ---- juce::AudioIODeviceCallback --------------------------------------------------------
    /** Audio device thread: renders one block. */
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    /** Message thread: sizes every buffer for the device (under the engine lock). */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    /** Does nothing: buffers, counters and workers stay as they are. */
    void audioDeviceStopped() override {}
    /** Message thread: stores in outputLatency the delay from a rendered block to the device's
        output as the device runs now: its output latency and its buffer size, each counted as 0
        when negative and at most 2^24 frames. The device start stores it; a sound server whose buffer size
        changes under the running device (smaller as well as larger) is followed by calling this
        again, so the figure never keeps an earlier, larger setup's. */
    void followOutputLatency (juce::AudioIODevice& device);

    // ---- engine lock (message thread) --------------------------------------------------------
    /** Stores holderName (static text) then spins until the engine lock is taken. */
    void lockEngine (const char* holderName) noexcept;
    void unlockEngine() noexcept;

    struct ScopedEngineLock
    {
        ScopedEngineLock (AudioEngine& e, const char* holderName) noexcept : engine (e) { engine.lockEngine (holderName); }
        ~ScopedEngineLock() { engine.unlockEngine(); }
        AudioEngine& engine;
    };

    // ---- channel registration (message thread) ----------------------------------------------
    /** Adds a channel under the engine lock ("addChannel"): a non-Master runs
        as a wave of its own after the other non-Masters, a Master after every
        channel, until the order update that this requests. The record's block
        buffers are sized first when a device has started. */
    void addChannel (EngineChannel* channel);
    /** Removes a channel under the engine lock ("removeChannel") and requests an
        order update; when it returns the callback no longer reaches the record. */
    void removeChannel (EngineChannel* channel);
    /** Removes a channel like removeChannel and, in the same hold of the engine lock, puts
        its ringing effects (given in slot order) in its place as a tail: the first block
        without the channel renders the tail on silence through the route and the fader
        and pan gains the channel had, until it dies away. With 16 tails ringing already,
        or more effects than a tail holds, the effects ring out at the device outputs. */
    void removeChannelWithTail (EngineChannel* channel, std::vector<std::unique_ptr<InsertEffect>> ringing);

    /** Posts one message that runs updateOrder and updatePdc, unless one is
        already queued; a message that finds the engine destroyed does nothing. */
    void requestOrderUpdate();

    /** Deferred-deletion maintenance, then, when the routing signature changed,
        a new processing order exchanged under the engine lock ("updateOrder").
        Unchanged routing takes no lock. A call that finds the channel list and every
        channel's routing as the last collection read them builds no signature (it
        would equal the one in use). */
    void updateOrder();

    /** Delay compensation of every channel (gated by ProgramFlags::pdcEnabled)
        and mediaPathLatency. Takes no lock. A call that reads what the last one read
        (channel list, channel readings, the setting, the player's outputs) and finds the
        delays and mediaPathLatency as it left them computes nothing. */
    void updatePdc();

    // ---- deferred deletion (message thread) -------------------------------------------------
    /** Destroyed on the message thread at least 501 ms and 8 callbacks later. */
    void deferDelete (std::unique_ptr<InsertEffect> effect);
    void deferDelete (std::unique_ptr<DeferredDeletion::Disposable> object);
    /** Rings out (silence in, tail to every output at gain) before it is destroyed. */
    void deferDeleteAfterFade (std::unique_ptr<InsertEffect> effect, float gain);

    // ---- audio workers (message thread) -----------------------------------------------------
    /** Sets the number of audio workers (clamped to 0..255; 0 turns the pool
        off) under the engine lock ("setMultiCore"). */
    void setMultiCore (int count);

    /** Replaces the clock used for timing, dropouts and the beat clock (tests). */
    void setTickSource (TickSource source) noexcept { tickSource = source; }
    /** The clock the beat clock compares MIDI clock stamps with, in milliseconds. Any thread. */
    double clockNowMs() const noexcept { return (double) tickSource() * 1.0e-6; }

    /** Copies up to maxRecords dropout records, oldest first; returns how many.
        A record rewritten during the copy is dropped. Message thread. */
    int copyDropoutRecords (DropoutRecord* dest, int maxRecords) const noexcept;

    /** Resets overrunCount, skippedBlockCount and peakLoad, and the interval stamp. */
    void resetPeaksAndXruns() noexcept;

    // ---- block pieces (public so the parts of the engine and their tests can reach them) ----
    struct InputPair
    {
        const float* left = nullptr;
        const float* right = nullptr;
    };

    /** Input and insert stage context of one block. */
    struct StageAContext
    {
        AudioEngine* engine = nullptr;
        int numSamples = 0;
        const float* const* inputs = nullptr;
        int numInputs = 0;
        int64_t blockCounter = 0;
    };

    /** Fader, send and output stage context of one block. */
    struct StageBContext
    {
        AudioEngine* engine = nullptr;
        int numSamples = 0;
        float* const* outputs = nullptr;
        int numOutputs = 0;
        bool soloActive = false;
    };

    /** Input, chain, insert run: one channel, any thread running stage A. */
    struct RunContext
    {
        AudioEngine* engine = nullptr;
        EngineChannel* channel = nullptr;
        int numSamples = 0;
        ScratchSet* scratch = nullptr;
    };

    // ---- jobs: runs of consecutive channels of a wave ---------------------------------------
    /** A wave's channels are rendered in jobs of channelsPerJob (size) consecutive
        channels (the last one may be shorter). The thread that runs a job runs each of its
        channels' input, insert and fader stages and adds their main and extra outputs into
        the job's partial sums, each started from zero and added to in channel order; the
        audio thread then finishes the jobs in wave order: the sends of their channels and
        the partials onto the buses and outputs. The serial engine runs the same jobs, so a
        wave renders the same samples with any number of workers. */
    static constexpr int maxJobsPerWave = 64;
    static constexpr int partialsPerJob = 4;
    static constexpr int maxChannelsPerJob = 32;
    /** A function of the wave's size alone (never of the worker count): one channel a
        job while a wave is small, so that each may have a core, then up to four, more only
        where the wave would have more than maxJobsPerWave jobs. */
    static int32_t channelsPerJob (int32_t waveSize) noexcept;

    /** The partial sums of one job: target i is partialKind[i] number partialNumber[i],
        summed in double precision when partialPrecise[i] (the targets double summing
        accumulates in double), else in float. Written by the thread running the job,
        read by the audio thread once the job is done. */
    struct alignas (64) JobPartials
    {
        /** Bit k: the job's channel k still needs the audio thread (its sends, or its whole
            summing), so finishing a job touches no other channel's record. */
        uint32_t audioThreadChannels = 0;
        int32_t count = 0;
        std::array<RoutingIds::OutputKind, partialsPerJob> kind {};
        std::array<int32_t, partialsPerJob> number {};
        std::array<bool, partialsPerJob> precise {};
    };

    /** Stage A, fader and partial sums of the channels of job `job`, which starts at
        channels[0] and holds count channels. The thread running the job, with its scratch
        set. Exceptions from stage A are passed to onError (nullptr: rethrown); every
        channel's fader still runs on what its stage A left. */
    void renderJob (const StageAContext& a, const StageBContext& b, EngineChannel* const* channels, int32_t count, int job,
                    ScratchSet& scratch, void (*onError) (void*) noexcept, void* errorContext);
    /** Adds the post-fader channel (after its delay compensation, into scratch) into the
        partials of job `job`, or marks it summedDirect when a target cannot be a partial
        (an output crossfading, more targets than the job has partials). Any thread
        running the job. */
    void sumIntoPartials (const StageBContext& ctx, EngineChannel& channel, int job, ScratchSet& scratch) noexcept;
    /** Whether the channel's sends (or the monitor copy) have anything to do in this block;
        where they have not, the channel-local state processChannelSends would update is
        updated here. Any thread running the channel's job. */
    bool sendsHaveWork (EngineChannel& channel, int n) noexcept;
    /** The audio thread's part of a done job: its channels' sends (and the whole summing of
        those marked summedDirect) in order, then its partials in order onto their targets. */
    void finishJob (const StageBContext& ctx, EngineChannel* const* channels, int32_t count, int job);
    /** Asks for the partial sums of a job done on another core before finishJob reads them.
        Audio thread, once the job is done. */
    void prefetchJobPartials (int job, int numSamples) const noexcept;
    /** A wave's jobs one after another on the audio thread. */
    void runWaveSerially (const StageAContext& a, const StageBContext& b, EngineChannel* const* wave, int32_t size);
    /** Whether the channel at order position `position`, whose block routing hashes to hash,
        may run on the workers in this block. Audio thread or a worker reading that routing. */
    bool blockRoutingMatchesOrder (const EngineChannel& channel, int64_t position, uint64_t hash) const noexcept;

    InputPair resolveInput (const StageAContext& ctx, int32_t id) const noexcept;
    /** Stage A; returns the elapsed microseconds. */
    float processChannelInput (const StageAContext& ctx, EngineChannel& channel, ScratchSet& scratch);
    void runChannelChain (EngineChannel& channel, const float* inL, const float* inR, int n, ScratchSet& scratch);
    float followFilterSidechain (const RunContext& ctx, FilterSidechain& sidechain, int32_t blockKey, float baseCutoff) noexcept;
    InputPair resolveKeySource (const RunContext& ctx, int32_t code) const noexcept;
    /** Runs one insert; clockTicks is the clock read when the previous insert's run ended
        (or before the first), and is moved on to this one's end: one clock read an insert. */
    void runInsert (const RunContext& ctx, InsertEffect& effect, const EngineChannel::InsertKeys& keys, float* left, float* right,
                    uint64_t& clockTicks);

    /** Fader stage into the stage scratch: processChannelGain then processChannelSends. Audio thread. */
    void processChannelFader (EngineChannel& channel, int n, bool mute, int sendMode, float* const* outputs, int numOutputs);
    /** Load fade, fader, pan, Aux publishing and meters of one channel into outL/outR; returns
        whether the block is muted. Touches only the channel's record and outL/outR, so any
        thread running the channel's stage A may run it (after updatePanCoefficient on the
        audio thread). */
    bool processChannelGain (EngineChannel& channel, int n, bool mute, float* outL, float* outR) noexcept;
    /** Monitor copy and sends from the post-fader outL/outR. Audio thread. */
    void processChannelSends (EngineChannel& channel, int n, bool blockMuted, int sendMode, const float* outL, const float* outR,
                              float* const* outputs, int numOutputs);
    /** The pan smoothing coefficient for the current rate. Audio thread, before any fader runs. */
    void updatePanCoefficient() noexcept;
    /** Stage B of one channel: processChannelPostFader then sumChannelOutput. Audio thread. */
    void routeChannelOutput (const StageBContext& ctx, EngineChannel& channel);
    /** Mute, fader and pan into the channel's post-fader buffer; any thread running the
        channel's stage A (a pooled wave runs it right after stage A, on the same worker). */
    void processChannelPostFader (const StageBContext& ctx, EngineChannel& channel) noexcept;
    /** The same into outL/outR (at least numSamples long; null: nothing this block). */
    void processChannelPostFader (const StageBContext& ctx, EngineChannel& channel, float* outL, float* outR) noexcept;
    /** Sends, delay compensation, main and extra outputs from the post-fader buffer. Audio
        thread, in processing order: it writes the shared buses. */
    void sumChannelOutput (const StageBContext& ctx, EngineChannel& channel);
    /** The same from the post-fader signal in l/r, which delay compensation rewrites in place. */
    void sumChannelOutput (const StageBContext& ctx, EngineChannel& channel, float* l, float* r);
    void mixIntoTarget (int32_t outputId, bool busSource, int n, float* const* outputs, int numOutputs, float gainStart, float gainEnd,
                        int ownGroup) noexcept;
    void mixPairIntoTarget (const float* srcL, const float* srcR, int32_t outputId, bool busSource, int n, float* const* outputs,
                            int numOutputs, float gainStart, float gainEnd, int ownGroup) noexcept;
    void mixExtraOutputs (EngineChannel& channel, bool busSource, int n, float* const* outputs, int numOutputs) noexcept;
    void mixExtraOutputs (EngineChannel& channel, const float* srcL, const float* srcR, bool busSource, int n, float* const* outputs,
                          int numOutputs) noexcept;
    void mixPairIntoDecoded (const float* srcL, const float* srcR, RoutingIds::DecodedOutput target, int n, float* const* outputs,
                             int numOutputs, float gainStart, float gainEnd) noexcept;
    void mixIntoSumBus (int s, const float* left, const float* right, int n, float gainStart, float gainEnd) noexcept;
    /** Sum bus s's double accumulator for this block (1-based), lent on its first use while any
        is left (cleared then), or 0 when all are in use. */
    int sumAccumulatorOf (int s, int n) noexcept;
    /** A double partial onto Sum bus s: into its accumulator as mixIntoSumBus would, or
        rounded onto the float bus when no accumulator is left. */
    void addPreciseToSumBus (int s, const double* left, const double* right, int n) noexcept;

    /** Plans the slots of the jobs of the size channels from wave for `slots` threads, slot
        0 already loaded with slotZeroMicros: keeps each job's workerSlot (every channel of a
        job carries it) while the load stays balanced, else re-plans longest job first.
        Audio thread. */
    void planPooledWave (EngineChannel* const* wave, int32_t size, int slots, float slotZeroMicros = 0.0f) noexcept;

    /** Folds the double Sum-bus accumulators into the float Sum buses (before
        every wave and after the last). Audio thread. */
    void foldSumAccumulators() noexcept;

    /** Adds the first n frames of a stereo double accumulator into a stereo
        float bus (the Master and Group folds). Audio thread. */
    static void addAccumulator (juce::AudioBuffer<float>& bus, const juce::AudioBuffer<double>& accumulator, int n) noexcept;

    /** Called once at the end of every callback: load, beat clock, OVERRUN and LATE records. */
    void finishBlock (int n, uint64_t startTicks, float intervalMicros) noexcept;

    /** Replaces non-finite samples by 0 (audio from peers and capture devices, device outputs). */
    static void sanitiseNonFinite (float* samples, int n) noexcept;
    /** No sample is an infinity or a NaN. */
    static bool blockIsFinite (const float* samples, int n) noexcept;

    // ---- statistics (audio thread writes, message thread reads) ------------------------------
    std::atomic<bool> orderUpdatePending { false };
    std::shared_ptr<bool> aliveToken;
    std::atomic<int32_t> overrunCount { 0 };
    std::atomic<int32_t> skippedBlockCount { 0 };
    std::atomic<int32_t> insertResetCount { 0 };
    /** Device output channels of a block that held non-finite samples (replaced by 0). */
    std::atomic<int32_t> nonFiniteOutputCount { 0 };
    std::atomic<uint64_t> pooledWaveCount { 0 };
    /** Jobs of pooled waves, and those of them that ran on another thread than the plan gave
        them (a late worker's, taken over): such a job's channels start cold there. */
    std::atomic<uint64_t> pooledJobCount { 0 }, offPlanJobCount { 0 };
    std::atomic<float> callbackMicrosAvg { 0.0f };
    std::atomic<float> poolMicrosAvg { 0.0f };
    std::atomic<float> peakLoad { 0.0f };
    std::array<DropoutRecord, numDropoutRecords> dropouts;
    /** Records ever written; record k lives in slot k & 127. Unsigned 64-bit so it
        never wraps negative. */
    std::atomic<uint64_t> dropoutCount { 0 };
    /** Records whose writing has begun (dropoutCount, or one more while the
        audio thread writes a record): readers drop a copied record whose slot
        a later record may have begun to overwrite. */
    mutable std::atomic<uint64_t> dropoutWriteStart { 0 };
    std::atomic<const char*> lockHolderName { "" };
    std::atomic<uint64_t> previousCallbackTicks { 0 };
    float preMicros = 0.0f, channelsMicros = 0.0f, masterMicros = 0.0f;
    int64_t blockCounter = 0;
    /** Host time at which the Master section of the current block began (0 outside it). */
    uint64_t masterStartTicks = 0;
    /** Audio thread: set while the running callback holds the engine lock. Only
        then may a dropout record walk the channel list (the message thread
        changes it, and frees removed records, under that lock). */
    bool callbackHoldsEngineLock = false;
    juce::String loopReport;
    std::vector<int64_t> orderSignature;
    /** What the last collection of the order update read: the channel list, and the
        non-Masters with their routing in list order (valid while orderCollectedValid). A
        tick whose readings agree with these (EngineChannel::sameRouting) would collect the
        signature in use again. Cleared with orderSignature. Message thread. */
    std::vector<EngineChannel*> orderCollectedChannels, orderCollectedNonMasters;
    std::vector<EngineChannel::Routing> orderCollectedRouting;
    bool orderCollectedValid = false;
    /** TrackedAtomicCount::changes() as it was before the readings above were taken: while it
        stays so, no channel field they came from moved and only the effects' keys are read again. */
    uint64_t orderCollectedWrites = 0;
    EngineChannel::Routing orderRoutingScratch;
    /** How often an order update read every channel's routing (the count unchanged, it reads
        only the effects' keys). Message thread; for tests. */
    uint64_t orderRoutingReadings = 0;
    /** What the last delay compensation read, wrote and returned (valid while
        pdcAppliedValid). Message thread. */
    struct PdcApplied
    {
        bool valid = false, enabled = false;
        std::vector<EngineChannel*> channels;
        std::vector<DelayCompensation::ChannelReading> readings;
        std::vector<DelayCompensation::ChannelDelays> delays;
        std::array<int32_t, numPlayerOutputs> playerOutputs {};
        int32_t mediaLatency = 0;
        /** TrackedAtomicCount::changes() before the readings were taken (see orderCollectedWrites). */
        uint64_t writes = 0;
    } pdcApplied;
    /** How often the delay compensation read every channel (the count unchanged, it reads only
        the effects' latencies and the delays in place). Message thread; for tests. */
    uint64_t pdcChannelReadings = 0;
    std::vector<DelayCompensation::ChannelReading> pdcReadingScratch;

    std::atomic<float> sceneFadeTarget { 1.0f };
    std::atomic<float> sceneFadeStep { 0.001f };
    float sceneFadeGain = 1.0f;
    std::vector<float> sceneFadeRamp;

    juce::SpinLock engineLock;
    std::vector<EngineChannel*> channels;
    std::vector<EngineChannel*> order;
    struct Wave
    {
        int32_t begin = 0, end = 0;
        /** Audio thread: this block's summed stage cost of the wave's channels, and whether it is pooled. */
        float costMicros = 0.0f;
        WavePoolingSwitch pooling;
    };
    std::vector<Wave> waves;
    std::array<uint8_t, jobDoneCapacity> jobDone {};
    static_assert (maxJobsPerWave <= jobDoneCapacity);
    std::array<JobPartials, maxJobsPerWave> jobPartials {};
    /** Partial (job, i) side s starts at ((job * partialsPerJob + i) * 2 + s) * blockMax
        in the store of its precision; sized at device start. */
    std::vector<float> partialFloat;
    std::vector<double> partialDouble;
    std::vector<int32_t> waveCostOrder;
    std::vector<int32_t> jobPerm;
    /** Room for one wave's channels whose routing is the order's (runWaveAroundRoutingChanges). */
    std::vector<EngineChannel*> unchangedWave;
    int64_t nonMasterCount = 0;
    /** The callback may dispatch to workerPool; set and cleared under the engine lock. */
    std::atomic<bool> workersActive { false };
    WorkerPool workerPool;
    /** Read by every job (the fader stage's pan smoothing). */
    alignas (128) double panCoeffRate = 0.0;
    float panCoeff = 0.0f;
    // Written by the audio thread while the workers run a wave's jobs (each finished job adds
    // its summing time), up to callbackCount: on lines of their own, so that no job reading
    // the fields around them waits for those writes.
    alignas (128) int64_t stageBTicksTotal = 0;
    int64_t stageBTicksMax = 0;
    int32_t slowestStageBType = -1, slowestStageBIndex = 0;
    int64_t poolTicks = 0;
    /** Audio thread: how many workers this callback's waves are planned onto, and how long
        the last callback's channel section took. */
    WorkerCountPolicy workerCountPolicy;
    float channelSectionMicros = 0.0f;
    /** The workers the latest callback planned its waves onto (0 while it ran serially). */
    std::atomic<int32_t> plannedWorkerCount { 0 };
    /** Smoothed time the audio thread spends finishing one channel's job share of a pooled wave. */
    float summingMicrosPerChannel = 1.0f;
    /** This block's routing is the one the processing order was built from (audio thread). */
    bool blockRoutingInOrder = false;
    /** pooledWaveCount when the block routing was last read: a block that pooled no wave
        reads the next one's on the audio thread. */
    uint64_t pooledWavesAtRoutingRead = 0;
    /** The block routings read on the workers so far. */
    std::atomic<uint64_t> pooledRoutingReads { 0 };
    alignas (128) std::atomic<uint64_t> callbackCount { 0 };

    std::atomic<double> currentRate { 48000.0 };
    std::atomic<int32_t> currentBlockMax { 512 };

    // ---- monitor (the meter-suite analyser is installed by the meter window) ----------------
    /** The monitor analyser, owned here; installed with monitorEffectLive under
        the engine lock as "setMonitorEffect". */
    std::unique_ptr<InsertEffect> monitorEffect;
    std::atomic<InsertEffect*> monitorEffectLive { nullptr };
    std::atomic<EngineChannel*> monitorChannel { nullptr };
    std::vector<float> monitorL, monitorR;
    int32_t monitorLastOnsetCount = 0;
    /** Tempo of the monitor copy, published for the visualiser. */
    struct MonitorTempo
    {
        std::atomic<float> bpm { 0.0f };
        std::atomic<float> confidence { 0.0f };
        std::atomic<bool> locked { false };
        std::atomic<int32_t> onsetCount { 0 };
        std::atomic<double> lastOnsetMs { 0.0 };
    };
    MonitorTempo monitorTempoPublished;

    // ---- deferred deletion and ring-outs (removed effects) ----------------------------------
    DeferredDeletion deletion;

    // ---- buses ----------------------------------------------------------------------------
    juce::AudioBuffer<float> sumBuses; // Sum s on channels 2s-2, 2s-1
    std::array<uint8_t, numSumBuses + 1> sumTouched {};
    std::array<juce::AudioBuffer<float>, numMasters> masterBus;
    int32_t masterCount = 1;
    std::array<juce::AudioBuffer<float>, numGroups> groupBus;
    std::array<juce::AudioBuffer<double>, numMasters> masterAccum;
    std::array<juce::AudioBuffer<double>, numGroups> groupAccum;
    /** Index b - 1 for Master b, g - 1 for Group g. */
    std::array<uint8_t, numMasters> masterTouched {};
    std::array<uint8_t, numGroups> groupTouched {};
    bool doubleSumming = true;
    juce::AudioBuffer<double> sumAccum; // 64 stereo accumulators lent to Sum buses
    std::array<int16_t, numSumBuses + 1> sumAccumSlot {};
    std::array<int16_t, numSumAccumulators> sumAccumBus {};
    int32_t sumAccumUsed = 0, sumAccumBlock = 0;
    juce::AudioBuffer<float> stageScratch;
    std::vector<std::unique_ptr<ScratchSet>> scratchSets;

    // ---- pads, recording, media sources, output router (EngineMedia*.cpp, PadVoices.cpp) ------
    static constexpr int numTaps = 64;

    /** The sample-pad kit; its voices play into padsBus. */
    SamplePads pads;
    /** The retrospective ring; device start sets its rate and rebuilds it. */
    RetroRecorder retro;
    /** The take recorder's taps; the first tapCount entries are in use. */
    std::array<RecordTap, numTaps> taps;
    std::atomic<int32_t> tapCount { 0 };
    std::atomic<double> tapRate { 0.0 };

    /** Media sources: the UI publishes the pointer and keeps the object alive
        through the holder (and for as long as a block may still read it). */
    std::shared_ptr<RetroRecorder::Take> takeHolder;
    std::atomic<const RetroRecorder::Take*> takeSource { nullptr };
    std::shared_ptr<PlayerStream> streamHolder;
    std::atomic<PlayerStream*> streamSource { nullptr };
    const RetroRecorder::Take* currentTake = nullptr; // audio thread
    const PlayerStream* currentStream = nullptr; // audio thread

    /** The four output-router routes; installed with setOutputRouter. */
    std::atomic<OutputRouterFeed*> cableRouter { nullptr };

    /** Tempo analysis of the monitor copy and its transform (audio thread,
        prepared on the message thread under the engine lock). */
    TempoAnalysis monitorTempo;
    TempoAnalysis::Transform monitorTempoTransform;

    /** Message thread: installs (or removes, with null) the output-router routes
        under the engine lock ("setOutputRouter"), preparing them for the
        running rate. The caller keeps the router alive while installed. */
    void setOutputRouter (OutputRouterFeed* router);

    /** Prepares the monitor tempo analysis for the rate (48000 when not
        positive), makes its transform and clears the published tempo. Message
        thread, engine lock held or no device running. */
    void prepareMonitorTempo (double rate);

    /** Message thread: installs a prepared monitor effect with two zero-filled
        scratch buffers (at least the largest block long) under the engine lock
        ("setMonitorEffect"), preparing the monitor tempo analysis when it never
        was. The buffers replace the current ones only when those are shorter.
        The previous effect and the buffers not taken are freed after the lock. */
    void setMonitorEffect (std::unique_ptr<InsertEffect> effect, std::vector<float> left, std::vector<float> right);

    /** Message thread: makes channel (or none) the monitor channel; with a
        monitor effect installed, resets it and the tempo analysis under the
        engine lock ("setMonitorChannel"). */
    void setMonitorChannel (EngineChannel* channel);

    /** Message thread, shutdown: clears the room bridge's private mode and
        hooks, then takes and releases the engine lock once, so no block is
        still inside a hook when this returns and the room client may go. */
    void detachRoomBridge() noexcept;

    /** The signal a record-source code names for a block of n frames: a
        channel's key tap (right null for a mono tap) or a Sum bus; both null
        when nothing matches. Audio thread. */
    InputPair resolveRecordSource (int32_t code, int n) const noexcept;

    /** Device start, under the engine lock: pads and retro rates, the retro
        ring, the output router and the monitor tempo. */
    void prepareMediaServices();

    // ---- media input ------------------------------------------------------------------------
    std::atomic<float> playerGainTarget { 1.0f }, autoGainTarget { 1.0f };
    float autoGain = 1.0f;
    std::atomic<float> mediaPeakL { 0.0f }, mediaPeakR { 0.0f };
    std::atomic<bool> mediaPlaying { false };
    std::atomic<int64_t> seekRequest { -1 };
    std::atomic<int64_t> mediaPosition { 0 };
    /** Blocks in which the playing stream lacked the frame to play (the
        decoder was behind); audio thread writes, anyone reads. */
    std::atomic<int64_t> mediaUnderrunBlocks { 0 };
    float playerGain = 1.0f;
    int32_t mediaPathLatency = 0;
    /** The device's output latency and its buffer now, in samples: what the picture of a video
        song waits for. Set when the device starts and again whenever the sound server's buffer
        changes (followOutputLatency); anyone reads. */
    std::atomic<int32_t> outputLatency { 0 };
    /** The device's buffer size now, in samples (0 to 2^24), stored with outputLatency: the
        longest a block lasts as the device runs now, which blockMax (never shrinking) is not. */
    std::atomic<int32_t> outputBlock { 0 };
    /** The size of the latest block the device asked for (0 before the first); the audio thread
        writes it at each callback. One that differs from outputBlock tells that a sound server
        changed its buffer under the running device. */
    std::atomic<int32_t> callbackBlock { 0 };
    std::array<std::atomic<int32_t>, numPlayerOutputs> playerOutIds;
    juce::AudioBuffer<float> mediaBus;
    double mediaReadPos = 0.0;
    float mediaFade = 0.0f;

    // ---- external sync (MIDI input callbacks and the sync-source choice) --------------------
    /** The port the follower listens to ("*" any) and the chosen source as saved; the message
        thread swaps each as one pointer, the MIDI input threads load them (never null). */
    std::atomic<std::shared_ptr<const juce::String>> syncPort { std::make_shared<const juce::String>() },
        syncSource { std::make_shared<const juce::String>() };
    std::array<int32_t, 8> mtcQuarterFrames {};
    std::array<double, 48> clockIntervals {};
    int32_t clockIntervalPos = 0, clockIntervalCount = 0;
    std::atomic<bool> externalSync { false };
    std::atomic<bool> mtcMode { false };
    std::atomic<double> mtcSeconds { 0.0 }, mtcStampMs { 0.0 };
    std::atomic<bool> clockRunning { false };
    std::atomic<int64_t> clockTicks { 0 };
    std::atomic<double> lastClockMs { 0.0 };
    std::atomic<float> clockBpm { 120.0f };
    /** Tap tempo / transport: a position to jump to, -1 none (taken by exchange). */
    std::atomic<double> beatLocateRequest { -1.0 };

    juce::AudioBuffer<float> padsBus;
    juce::AudioBuffer<float> sinkBus; // sink t on channels 2t-2, 2t-1
    std::array<uint8_t, numSinks> sinkTouched {};
    juce::AudioBuffer<float> roomBuses; // participant k on 2k, 2k+1; sum on 32, 33
    std::vector<float> roomScratch;
    juce::AudioBuffer<float> roomSendBus;
    bool roomTouched = false, roomPulled = false;
    std::array<float, 16> peerGainApplied {};
    /** Captured applications: the capture device writes, the callback reads;
        sourceId holds the application's hash (0 = reader unused). */
    std::array<CrossDeviceFifo, numAppReaders> appReaders;
    juce::AudioBuffer<float> appBus; // application k on 2k, 2k+1
    juce::AudioBuffer<float> silenceBus;
    juce::AudioBuffer<float> sendDelayScratch;

    double sampleRate = 48000.0;
    std::array<int32_t, maxDeviceChannels> inputMap {};
    std::array<int32_t, maxDeviceChannels> outputMap {};
    int32_t blockMax = 0;
    int32_t workerCount = 0;

private:
    uint64_t nowTicks() const noexcept { return tickSource(); }
    double nowMs() const noexcept { return (double) tickSource() * 1.0e-6; }
    static float ticksToMicros (uint64_t ticks) noexcept { return (float) ((double) ticks * 1.0e-3); }

    /** Adds one channel's stage-B ticks to this block's total and keeps the slowest. */
    void noteStageBTime (const EngineChannel& channel, int64_t elapsedTicks) noexcept;
    void renderBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int n);
    void renderChannelWaves (const StageAContext& a, const StageBContext& b);
    /** Every channel of the order reads its block routing (EngineChannel::takeBlockRouting)
        and sets blockRoutingInOrder; returns whether all of them are in the order. With 32
        channels or more, after a block that ran a pooled wave, the reads are shared out on
        the workers, each channel on the slot that ran it last: its effects, whose key
        settings it reads, are still in that core's cache. Audio thread. */
    bool takeBlockRoutings() noexcept;
    void renderMasters (const StageBContext& b, bool anyMaster);
    void copyKeyDelays (int n) noexcept;
    void writeDropout (int kind, float callbackMicros, float blockMicros, float intervalMicros) noexcept;
    void advanceBeatClock (int n) noexcept;
    void prepareChannelBuffers (EngineChannel& channel);
    /** Takes channel out of the channel list, the order and the waves; engine lock held. */
    void unregisterChannel (EngineChannel* channel) noexcept;
    /** The channel list and every non-Master's routing read now agree with the last
        collection (message thread). */
    bool routingAsCollected();
    /** The effects in the slots of the last collection are still there and read the keys they
        read then (message thread). */
    bool insertKeysAsCollected() const noexcept;
    uint32_t nowMillis32() const noexcept;
    void foldGroupAccumulatorsOfWave (int32_t begin, int32_t end) noexcept;
    /** Stage A of the size channels from wave on the workers, stage B in their order here;
        perm has room for size job positions. */
    void runPooledWave (const StageAContext& a, const StageBContext& b, EngineChannel* const* wave, int32_t size, int32_t* perm);
    /** A wave worth pooling in a block whose routing differs from the order's: the channels
        whose routing is unchanged on the workers, then the changed ones here, in order. */
    void runWaveAroundRoutingChanges (const StageAContext& a, const StageBContext& b, int32_t begin, int32_t end);

    // ---- sources and services (PadVoices, RoomAndCaptureInput, MediaInput, EngineMediaServices, EngineStructure) ----
    void renderPadVoices (int n) noexcept;
    void pullRoom (int n) noexcept;
    void pushRoom (int n) noexcept;
    void readMediaInput (int n) noexcept;
    void readCapturedApplications (int n) noexcept;
    void applySceneFade (float* const* outputs, int numOutputs, int n) noexcept;
    void capturePads (int n) noexcept;
    void feedRecorderTaps (int n) noexcept;
    void feedOutputRouterSinks (int n) noexcept;
    void processRemovedEffects (float* const* outputs, int numOutputs, int n);
    /** The removed channels' tails of one kind (the Masters' or the others') into their
        targets through the stage scratch. Audio thread. */
    void renderChannelTails (const StageBContext& b, bool masters) noexcept;
    void runMonitor (const float* left, const float* right, bool monoFold, int n);

    TickSource tickSource;
};
