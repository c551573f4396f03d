/*
 * Runs the audio engine as a live mixer would and judges the result, in two modes. The soak
 * renders blocks from a paced thread or a JACK callback while the message thread makes seeded
 * random changes to channels, effects, routing and workers; it then drains the deferred deletions,
 * removes the mixer and prints PASS or FAIL. The bench builds fixed mixers and times them with and
 * without workers. Both use StallProbe to tell a slow block from one whose threads lost their
 * processor. Results cross from the soak's audio thread through atomics, and effects that leave a
 * running mixer go through the engine's deletion queues.
 */
#include "tools/engine_render/Soak.h"

#include "effects/core/BuiltInEffects.h"
#include "effects/core/InsertEffect.h"
#include "effects/fxchain/FxModel.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"
#include "hardware/JackDeviceType.h"
#include "hardware/OfflineDeviceType.h"
#include "platform/HostClock.h"
#include "platform/RealtimeThread.h"
#include "tools/common/ThreadClocks.h"
#include "tools/common/WorkingEq.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <juce_events/juce_events.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace EngineSoak
{
namespace
{
using Clock = std::chrono::steady_clock;
using toolstart::cpuMicros;
using toolstart::threadCpuClock;
using toolstart::threadCpuMicros;
using toolstart::workerThreadIds;

// Size of the buffer and pointer arrays handed to the engine, in the soak and the bench alike.
// Under a JACK server the engine still renders eight channels, and the callback copies as many as
// the server offers outputs for.
constexpr int numDeviceChannels = 8;
constexpr int numGroups = 4;
constexpr int numAuxes = 2;

/** Effects handed over for a ring-out when they leave a slot (reverbs and the delay). */
bool ringsOut (int code)
{
    return BuiltInEffects::ringsOn (code);
}

/** Tells whether the machine took a processor away from the engine's threads during a
    block, from the CPU clocks of the audio thread (the caller) and of the workers against
    the wall clock, and from the workers' sleeps (a worker with nothing to do sleeps; that
    is not time taken from it). The message thread names the workers whenever it has
    replaced them; the audio thread picks the new list up when the lock is free. */
class StallProbe
{
public:
    enum class Block
    {
        audioThreadOff, // would have fitted but for the time the audio thread was off its processor
        workerOff, // the workers were off their processors, together, for as long as the block overran (or 500 µs)
        running // every thread kept its processor
    };

    // Reserves the full capacity up front, so the list copy in beginBlock does not allocate on the
    // audio thread; setWorkers caps its list at the same number.
    explicit StallProbe (const WorkerPool& workerPool) : pool (workerPool) { clocks.reserve (maxClocks); }

    // Call this after each setMultiCore: new workers are new threads, and the clocks of the old
    // ones say nothing about them. The list is turned into CPU clocks here, on the message thread;
    // ids past maxClocks are dropped.
    void setWorkers (const std::vector<pid_t>& ids)
    {
        std::lock_guard<std::mutex> lock (sharedLock);
        sharedClocks.clear();
        for (const pid_t id : ids)
            if (sharedClocks.size() < maxClocks)
                sharedClocks.push_back (threadCpuClock (id));
        // Stays set until a block manages to take the list, so a missed lock delays the hand-over
        // and does not lose it.
        changed = true;
    }

    // Takes the starting readings of a block; pair it with one endBlock on the same thread.
    void beginBlock()
    {
        // Tries the lock rather than waiting for it: if the message thread is inside setWorkers,
        // this block is measured with the old list and the next one tries again.
        if (std::unique_lock<std::mutex> lock (sharedLock, std::try_to_lock); lock.owns_lock() && changed)
        {
            // At most maxClocks entries go into storage reserved for that many.
            clocks = sharedClocks;
            changed = false;
        }
        for (size_t w = 0; w < clocks.size(); ++w)
            workerCpu0[w] = cpuMicros (clocks[w]);
        slept0 = pool.getSleptTicks();
        // Read last, and read first in endBlock, so the cost of querying the workers' clocks is
        // not counted as the audio thread's own CPU time.
        audioCpu0 = threadCpuMicros();
    }

    /** wallMicros: the block's duration; budgetMicros: what it should have taken at most. */
    Block endBlock (double wallMicros, double budgetMicros)
    {
        const double audioCpu = threadCpuMicros() - audioCpu0;
        // With a budget of 1333 µs, a wall time of 2000 and 900 µs of CPU, the work itself would
        // have fitted, so the thread's absence is blamed. With 1500 µs of CPU the block was too
        // long by itself and the workers are looked at next.
        if (audioCpu <= budgetMicros && wallMicros > budgetMicros)
            return Block::audioThreadOff;
        // A worker's share of the block is CPU time, sleep, or time off its processor; the
        // sleeps are counted for all workers together.
        const double sleptMicros = (double) (pool.getSleptTicks() - slept0) * 1.0e6 / (double) platform::HostClock::ticksPerSecond;
        // The time the workers must have been off to be blamed: an overrun of 167 µs asks for 167,
        // one of 900 is capped at 500. The bench passes a budget 200 µs below the wall time and so
        // asks for 200.
        const double lost = std::clamp (wallMicros - budgetMicros, 0.0, 500.0);
        // Starts below zero by the time slept, since sleep is known just as a sum over the
        // workers. Two workers in a 1000 µs block with 700 and 400 µs of CPU and 500 µs of sleep
        // between them give -500 + 300 + 600 = 400 µs off.
        double off = -sleptMicros;
        bool measured = false;
        // A worker with a negative reading at either end of the block is left out of the sum.
        for (size_t w = 0; w < clocks.size(); ++w)
            if (const double c = cpuMicros (clocks[w]); c >= 0.0 && workerCpu0[w] >= 0.0)
            {
                off += wallMicros - (c - workerCpu0[w]);
                measured = true;
            }
        // With no worker measured there is nobody to blame, and the block counts as running.
        return measured && off >= lost ? Block::workerOff : Block::running;
    }

private:
    // Bounds three things together: the reserved list, the list setWorkers fills, and the array of
    // starting readings indexed by it.
    static constexpr size_t maxClocks = 64;
    // Guards sharedClocks and changed. The list clocks and the starting readings belong to the
    // audio thread and need no lock.
    std::mutex sharedLock;
    std::vector<clockid_t> sharedClocks, clocks;
    bool changed = false;
    std::array<double, maxClocks> workerCpu0 {};
    double audioCpu0 = 0.0;
    const WorkerPool& pool;
    int64_t slept0 = 0;
};

/** Resident set size in MB (from /proc; 0 when unreadable). */
double residentMb()
{
    // The first field is read just to get to the second, the resident pages. With 4096-byte pages,
    // 25600 of them come to 100 MB.
    long pages = 0, resident = 0;
    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        // A partial read could leave a value that means nothing, so it is reported as 0 like an
        // unreadable file.
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

/** Bytes the allocator has handed out and not had back, in MB (0 where the allocator is
    replaced, as in sanitizer builds). */
double heapInUseMb()
{
    // The allocator maps large blocks outside its arenas and counts them in hblkhd, so both
    // figures are needed; long delay lines would otherwise be missed.
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double peakResidentMb()
{
    // Linux gives ru_maxrss in kilobytes, hence the single division. It is the high-water mark of
    // the whole process, including the cost measurement before the mixer exists.
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;
}

/** Six UTF-8 bytes per state value, lowest first, 16 values per Cable Out output. */
void setCableOutName (InsertEffect& fx, int output, const std::string& name)
{
    // Room for 16 x 6 = 96 bytes; a longer name is cut there, in the middle of a character if it
    // falls so. All 16 values are written, so nothing of a longer earlier name stays behind.
    for (int j = 0; j < 16; ++j)
    {
        double value = 0.0, scale = 1.0;
        // Six bytes are 48 bits, which a double holds exactly. "AB" becomes 65 + 66 x 256 = 16961.
        for (int b = 0; b < 6; ++b, scale *= 256.0)
        {
            const size_t at = (size_t) (j * 6 + b);
            // Bytes past the end of the name count as zero. The cast to unsigned keeps the bytes
            // of non-ASCII characters from turning negative.
            if (at < name.size())
                value += (double) (uint8_t) name[at] * scale;
        }
        // Each output has its own run of 16 state values: value 3 of output 2 is state value 35.
        fx.setStateValue (output * 16 + j, value);
    }
}

//==============================================================================
/** The device: a thread that calls the engine once per block period. */
class PacedDevice
{
public:
    // Allocates for the longest block once. The vectors are not resized afterwards, so the pointer
    // arrays given to the engine stay valid for the life of the device.
    PacedDevice (AudioEngine& e, double rate, int block)
        : stalls (e.workerPool), engine (e), sampleRate (rate), blockSize (block), periodMicros ((double) block * 1.0e6 / rate)
    {
        for (int c = 0; c < numDeviceChannels; ++c)
        {
            ins[(size_t) c].assign ((size_t) blockSize, 0.0f);
            outs[(size_t) c].assign ((size_t) blockSize, 0.0f);
            inPtrs[(size_t) c] = ins[(size_t) c].data();
            outPtrs[(size_t) c] = outs[(size_t) c].data();
        }
    }

    // A std::thread destroyed while still joinable ends the process, so the device stops itself
    // whatever path leads here.
    ~PacedDevice() { stop(); }

    /** Clocked by the JACK server of JACK_DEFAULT_SERVER (its "system" device, through the
        program's own JACK device type) rather than by a paced thread; the server's block must
        not be longer than the soak's. False, and a reason, when no such device opens. */
    bool useServer (juce::String& error)
    {
        // Call this before start: whether serverDevices exists is what start and stop go by when
        // choosing between the server and the paced thread.
        serverDevices = std::make_unique<juce::AudioDeviceManager>();
        addAudioDeviceTypes (*serverDevices);
        serverDevices->setCurrentAudioDeviceType (jackDeviceTypeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = "system";
        // The default-channel flags have to be off, or the two-in, two-out ranges set next would
        // be ignored.
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.inputChannels.setRange (0, 2, true);
        setup.outputChannels.setRange (0, 2, true);
        error = serverDevices->setAudioDeviceSetup (setup, true);
        auto* device = serverDevices->getCurrentAudioDevice();
        // JUCE can report no error and still have no device, so that case gets its own message.
        if (error.isEmpty() && device == nullptr)
            error = "no JACK device \"system\" opened";
        // A missing device has set an error by now, so the pointer is used here just when it
        // exists. A shorter server block is accepted, because the buffers hold up to blockSize
        // frames.
        if (error.isEmpty() && device->getCurrentBufferSizeSamples() > blockSize)
            error = "the server's block is longer than the soak's";
        // Dropping the manager closes the device and puts start and stop back to the paced thread.
        if (error.isNotEmpty())
            serverDevices.reset();
        return error.isEmpty();
    }

    void start()
    {
        if (serverDevices != nullptr)
        {
            // Adding the callback to an open device makes JUCE call audioDeviceAboutToStart, which
            // counts in serverStarts. The soak's own share is counted here so the summary can
            // subtract it.
            ownStarts.fetch_add (1);
            serverDevices->addAudioCallback (&serverClock);
            return;
        }
        // Set before the thread exists; otherwise its loop could read false and end at once.
        running.store (true);
        thread = std::thread ([this]
                              { run(); });
    }

    // May be called repeatedly: a second call finds the callback already stopped, or no thread to
    // join. When it returns, no block is being rendered, and the caller may touch what belongs to
    // the audio thread.
    void stop()
    {
        if (serverDevices != nullptr)
        {
            // Removing a started callback makes it count a stop in serverStops, which this
            // offsets. If the server went away and had already stopped it, that stop stays on the
            // server's account.
            if (serverClock.started)
                ownStops.fetch_add (1);
            serverDevices->removeAudioCallback (&serverClock);
            return;
        }
        running.store (false);
        if (thread.joinable())
            thread.join();
    }

    /** Under a server: the times the callback was stopped and started (a server that went and came
        back stops and starts it once each), those of them the soak asked for itself, and the
        longest time between two blocks. */
    std::atomic<int> serverStops { 0 }, serverStarts { 0 }, ownStops { 0 }, ownStarts { 0 };
    // Measured from the start of one server callback to the start of the next, so it includes the
    // render time and any pause the soak made by stopping the device.
    std::atomic<float> longestGapMs { 0.0f };

    // A late wake-up belongs to the paced thread: the next block was already due when the last one
    // ended. Under a server it stays 0.
    std::atomic<uint64_t> blocks { 0 }, nonFiniteSamples { 0 }, lateWakeups { 0 };
    std::atomic<bool> realtime { false };
    /** Blocks that took longer than the period: those that would have fitted but for the time
        the audio thread was off its processor, those in which a worker was off its processor
        for as long as the block overran (or 500 µs), those in which every thread ran while
        setMultiCore had taken the workers away (the whole mix on the audio thread), and those
        in which every thread ran otherwise. */
    std::atomic<uint64_t> overlongStalled { 0 }, overlongWorkerOff { 0 }, overlongUnpooled { 0 }, overlongRunning { 0 };
    /** Set when the soak keeps workers, so a block without them is one setMultiCore took them from. */
    std::atomic<bool> workersExpected { false };

    StallProbe stalls;
    /** Largest block duration in µs since the last exchange (the message thread reads it). */
    std::atomic<float> worstBlockMicros { 0.0f };

private:
    // Body of the paced thread. Deadlines advance by a fixed step from the first one, not from
    // when a block ended, so small wake-up delays do not add up.
    void run()
    {
        platform::setCurrentThreadName ("soak audio");
        // Stored before the first block is counted, which is what waitForRealtimeAnswer relies on.
        // A refusal is reported and the soak carries on at ordinary priority.
        realtime.store (platform::trySetRealtimePriority (80));
        const auto period = std::chrono::duration<double> ((double) blockSize / sampleRate);
        const auto step = std::chrono::duration_cast<Clock::duration> (period);
        auto next = Clock::now();
        while (running.load())
        {
            const auto t1 = renderBlock (blockSize, next);
            next += step;
            // With a 1333 µs step, a block due at 0 that ends at 1500 has missed the deadline at
            // 1333; the next one then starts at 1500 and the schedule goes on from there.
            if (next < t1)
            {
                lateWakeups.fetch_add (1);
                next = t1; // a late block does not make the next ones bunch up
            }
        }
    }

    /** One block of n frames (at most the soak's block), after the time `wakeAt` (the paced
        thread's), measured; returns when it ended. */
    Clock::time_point renderBlock (int n, std::optional<Clock::time_point> wakeAt)
    {
        {
            // The input is generated before the sleep and the first clock reading, so its cost is
            // not part of the measured block.
            for (int c = 0; c < numDeviceChannels; ++c)
                for (int i = 0; i < n; ++i)
                {
                    // The unsigned multiplication is meant to wrap; that is how the generator runs
                    // through its values.
                    noise = noise * 1664525u + 1013904223u;
                    // Read as a signed number and scaled by 2^31, which gives noise between -0.05
                    // and 0.05 under a tone of 0.25.
                    const float x = (float) (int32_t) noise * (0.05f / 2147483648.0f);
                    ins[(size_t) c][(size_t) i] = x + 0.25f * (float) std::sin (phase + 0.7 * c);
                    phase += 2.0 * 3.14159265358979 * (110.0 * (1 + (c % 4))) / sampleRate / numDeviceChannels;
                }
            // Brings the phase back before it grows large enough to lose precision in long runs;
            // whole turns are removed, so the tone goes on without a jump.
            if (phase > 1.0e6)
                phase = std::fmod (phase, 2.0 * 3.14159265358979);

            // A paced block waits here for its deadline. The server's callback passes no time,
            // because the server has already done the waiting.
            if (wakeAt)
                std::this_thread::sleep_until (*wakeAt);
            // Taken outside the timed span, as endBlock is, so the probe's own system calls do not
            // lengthen the block it judges.
            stalls.beginBlock();
            // Read before and after the callback: setMultiCore can take the workers away during a
            // block, and missing at either end counts as unpooled.
            const bool pooledBefore = engine.workersActive.load();
            const auto t0 = Clock::now();
            engine.audioDeviceIOCallbackWithContext (inPtrs.data(), numDeviceChannels, outPtrs.data(), numDeviceChannels, n, {});
            const auto t1 = Clock::now();
            const float micros = (float) std::chrono::duration<double, std::micro> (t1 - t0).count();
            const auto block = stalls.endBlock (micros, periodMicros);
            const bool unpooled = workersExpected.load() && ! (pooledBefore && engine.workersActive.load());

            uint64_t bad = 0;
            for (int c = 0; c < numDeviceChannels; ++c)
                for (int i = 0; i < n; ++i)
                    bad += std::isfinite (outs[(size_t) c][(size_t) i]) ? 0u : 1u;
            // The shared counter is touched just when something was wrong, which keeps the usual
            // block free of the extra atomic write.
            if (bad > 0)
                nonFiniteSamples.fetch_add (bad);
            // A separate load and store are enough, since one thread at a time renders and nobody
            // else writes this value.
            if (micros > worstBlockMicros.load (std::memory_order_relaxed))
                worstBlockMicros.store (micros, std::memory_order_relaxed);
            // The cases are tried in order and the first that fits takes the block: audio thread
            // off, worker off, workers taken away, and what is left counts as running. That last
            // group is the one that fails a strict soak.
            if (micros > periodMicros)
                (block == StallProbe::Block::audioThreadOff ? overlongStalled
                 : block == StallProbe::Block::workerOff    ? overlongWorkerOff
                 : unpooled                                 ? overlongUnpooled
                                                            : overlongRunning)
                    .fetch_add (1);
            // Counted at the very end, so a nonzero count tells other threads that at least one
            // block went through completely.
            blocks.fetch_add (1);
            return t1;
        }
    }

    /** The server's callback: the soak's block of the server's length, its first two outputs
        played to the server. */
    struct ServerClock : juce::AudioIODeviceCallback
    {
        explicit ServerClock (PacedDevice& d) : device (d) {}

        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* serverOuts, int numServerOuts, int n,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            // The thread belongs to the server's client library, so its priority is looked up
            // rather than requested, once, on the first block.
            if (! named)
            {
                int policy = 0;
                sched_param param {};
                pthread_getschedparam (pthread_self(), &policy, &param);
                device.realtime.store (policy == SCHED_FIFO || policy == SCHED_RR);
                named = true;
            }
            const auto now = Clock::now();
            if (lastBlock)
            {
                const float gapMs = (float) std::chrono::duration<double, std::milli> (now - *lastBlock).count();
                if (gapMs > device.longestGapMs.load (std::memory_order_relaxed))
                    device.longestGapMs.store (gapMs, std::memory_order_relaxed);
            }
            // Kept over a stop and start of the callback, so the time without a server shows up as
            // a gap when blocks resume.
            lastBlock = now;
            // The buffers hold blockSize frames. useServer checked the length at the start, but it
            // is checked again for each block.
            const int frames = std::min (n, device.blockSize);
            device.renderBlock (frames, std::nullopt);
            for (int c = 0; c < numServerOuts; ++c)
            {
                // Cleared over the full length first: if the server asks for 512 frames and the
                // soak renders 256, the rest is silence, and so are outputs past the engine's
                // eight.
                juce::FloatVectorOperations::clear (serverOuts[c], n);
                if (c < numDeviceChannels)
                    juce::FloatVectorOperations::copy (serverOuts[c], device.outPtrs[(size_t) c], frames);
            }
        }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override
        {
            started = true;
            // Counts starts of either origin; the summary takes ownStarts off to leave those the
            // server caused.
            device.serverStarts.fetch_add (1);
        }
        void audioDeviceStopped() override
        {
            started = false;
            device.serverStops.fetch_add (1);
        }

        PacedDevice& device;
        /** Message thread (the device's start and stop are called there). */
        bool started = false;
        bool named = false;
        std::optional<Clock::time_point> lastBlock;
    };

    // A reference, so the engine must outlive this device; the probe also refers to the engine's
    // worker pool.
    AudioEngine& engine;
    double sampleRate;
    int blockSize;
    double periodMicros;
    std::array<std::vector<float>, numDeviceChannels> ins, outs;
    std::array<const float*, numDeviceChannels> inPtrs {};
    std::array<float*, numDeviceChannels> outPtrs {};
    std::atomic<bool> running { false };
    std::thread thread;
    /** The generated input: one thread at a time renders (the paced one or the server's). */
    uint32_t noise = 0x1234567u;
    double phase = 0.0;
    ServerClock serverClock { *this };
    // Declared after serverClock and therefore destroyed before it, so the manager is gone while
    // the callback it knew still exists.
    std::unique_ptr<juce::AudioDeviceManager> serverDevices;
};

//==============================================================================
/** One channel as a strip would hold it: the engine record and the effects it owns. */
struct StripChannel
{
    // Held by pointer so its address stays put when the strip moves; the engine is given that
    // address in addChannel.
    std::unique_ptr<EngineChannel> record;
    // The owners of the effects; the record just has raw pointers to them. Change the record's
    // slot before an effect leaves this array.
    std::array<std::unique_ptr<InsertEffect>, EngineChannel::numInserts> inserts;
};

// One whole run: the random mixer, the engine under it, the device that clocks it, and the
// counters that decide the result. Apart from the device's thread, everything here happens on the
// message thread.
class Soak
{
public:
    explicit Soak (const SoakOptions& o) : options (o), random (o.seed), device (engine, o.sampleRate, o.blockSize)
    {
        // Types with no create function cannot be made here and are left out of the draw. Hosted
        // codes are then added on equal terms with the built-in ones.
        for (const auto& row : insertEffectTypes())
            if (row.create != nullptr)
                codes.push_back (row.code);
        codes.insert (codes.end(), o.hostedCodes.begin(), o.hostedCodes.end());
    }

    // The order matters: costs are measured before the mixer is built because the budget needs
    // them, the heap baseline is taken before any channel exists, and teardown comes after the
    // drain. Returns 0 for a pass and 1 for a failure or a setup that did not work.
    int run()
    {
        std::printf ("soak: %.0f s at %.0f Hz, %d-sample blocks, %d channels with random effects of %d kinds (%d hosted), seed %u\n",
                     options.seconds, options.sampleRate, options.blockSize, options.channels, (int) codes.size(),
                     (int) options.hostedCodes.size(), options.seed);
        measureEffectCosts();
        createInsertEffect (referenceEffect, referenceCode); // at its defaults, drawing nothing from the seed
        if (referenceEffect == nullptr)
            return 1;
        referenceEffect->prepare (options.sampleRate, options.blockSize);
        // The yardstick for sampleSpeed, taken right after the costs were measured so that 1.00
        // stands for the speed they were measured at.
        referenceStartMicros = referenceMicros();
        OfflineAudioDevice offline (numDeviceChannels, numDeviceChannels, options.sampleRate, options.blockSize);
        // The engine prepared with no channel yet holds its own buffers (the
        // retrospective recorder's rings among them): that is the baseline the
        // heap must come back to once every channel is gone.
        engine.audioDeviceAboutToStart (&offline);
        const double heapBefore = heapInUseMb();
        buildMixer();
        // Prepared again, now with the channels in place, as a device start would do.
        engine.audioDeviceAboutToStart (&offline);
        // While the mixer was built this was 0 and makeEffect left out prepare. From here on, new
        // effects are prepared for the engine's largest block before they enter a slot of the
        // running engine.
        prepareBlock = engine.blockMax;
        // addStrip does not count its effects, so they are counted here once; addChannel does the
        // same for strips added later.
        for (auto& strip : strips)
            for (auto& fx : strip->inserts)
                if (fx != nullptr)
                    ++liveEffects;
        engine.updateOrder();
        engine.updatePdc();
        currentWorkers = options.maxWorkers;
        // True when even the lowest worker count the run may draw is above 0. With a range of 0 to
        // 7 a block without workers may be a legitimate draw, so it is not put down to
        // setMultiCore.
        device.workersExpected.store (std::min (options.minWorkers, options.maxWorkers) > 0);
        engine.setMultiCore (currentWorkers);
        // After setMultiCore, since the workers' thread ids exist just from then on.
        device.stalls.setWorkers (workerThreadIds());

        if (options.onServer)
        {
            juce::String error;
            if (! device.useServer (error))
            {
                std::printf ("soak: FAIL: %s\n", error.toRawUTF8());
                return 1;
            }
            std::printf ("clock: the JACK server \"%s\"\n", juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", "default").toRawUTF8());
        }
        const auto start = Clock::now();
        device.start();
        std::printf ("audio thread: %s\n", waitForRealtimeAnswer() ? "real-time priority" : "ordinary priority (no real-time permission)");
        std::printf ("%8s %8s %8s %8s %8s %10s %8s %8s %8s %8s %9s %6s\n", "time s", "channels", "effects", "load %", "workers", "graveyard", "ringq",
                     "RSS MB", "skipped", "overrun", "late", "speed");

        // The jobs of the loop below each keep their own due time, and all are due at once on the
        // first pass.
        auto nextTick = start, nextPoll = start, nextReport = start, nextOperation = start, nextSpeed = start;
        const auto restartEvery = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (options.restartEverySeconds));
        auto nextRestart = start + restartEvery;
        int restarts = 0;
        double heapAtFirstRestart = 0.0, heapAtLastRestart = 0.0;
        const auto end = start + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (options.seconds));
        double rssAtQuarter = 0.0;
        while (Clock::now() < end)
        {
            // Lets messages posted by the engine and effects run between the soak's own steps; it
            // also sets the pace of the loop, about 2 ms a turn.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
            const auto now = Clock::now();
            if (now >= nextOperation)
            {
                structuralStep();
                // Counted from now, with an average gap of 22.5 ms, so a slow operation pushes the
                // next one back instead of being followed by a burst.
                nextOperation = now + std::chrono::milliseconds (std::uniform_int_distribution<int> (5, 40) (random));
            }
            if (now >= nextTick)
            {
                mainTimerTick();
                // Advances from the due time, not from now, so ticks held up by a slow step are
                // made good and the average rate stays near 30 a second.
                nextTick += std::chrono::milliseconds (33);
            }
            if (now >= nextPoll)
            {
                pollDropouts();
                nextPoll = now + std::chrono::milliseconds (100);
            }
            // A period of 0 turns restarts off; without that test the next restart would be due on
            // every pass.
            if (options.restartEverySeconds > 0.0 && now >= nextRestart)
            {
                // A device restart: the hosted plug-ins' libraries stay loaded, so it costs no memory.
                device.stop();
                engine.audioDeviceStopped();
                engine.audioDeviceAboutToStart (&offline);
                device.start();
                const double heap = heapInUseMb();
                // The first restart is the reference, not the start of the run, so memory claimed
                // once on the first restart does not count as growth.
                if (++restarts == 1)
                    heapAtFirstRestart = heap;
                heapAtLastRestart = heap;
                nextRestart = now + restartEvery;
            }
            if (now >= nextSpeed)
            {
                sampleSpeed();
                nextSpeed = now + std::chrono::seconds (1);
            }
            const double elapsed = std::chrono::duration<double> (now - start).count();
            // Zero means not read yet, so this happens once, on the first pass after a quarter of
            // the run.
            if (rssAtQuarter == 0.0 && elapsed >= options.seconds * 0.25)
                rssAtQuarter = residentMb();
            if (now >= nextReport)
            {
                report (elapsed);
                nextReport += std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (options.reportEverySeconds));
            }
        }

        // Drain: the audio keeps running with the structure left alone, so
        // ring-outs end (20 s at most) and the graveyard empties. Every second
        // the device stops for a moment, so the ring-outs (the audio thread's
        // own list) can be counted.
        const auto drainEnd = Clock::now() + std::chrono::seconds (25);
        size_t ringOutsLeft = 0;
        while (Clock::now() < drainEnd)
        {
            // The timer work has to go on during the drain, as it does in the run.
            const auto sliceEnd = Clock::now() + std::chrono::seconds (1);
            while (Clock::now() < sliceEnd)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
                mainTimerTick();
            }
            pollDropouts();
            device.stop();
            ringOutsLeft = engine.deletion.ringOutCount();
            // An effect on its way out can be in any of four places, and it may move from one to
            // another, so the drain is over when all four are empty in the same pause.
            const bool drained = ringOutsLeft == 0 && engine.deletion.graveyardSize() == 0 && engine.deletion.fadeQueueSize() == 0
                                 && engine.deletion.pendingRemovalCount() == 0;
            // Leaves with the device stopped; the stop after the loop is then a harmless repeat.
            // It is needed when time ran out, because the device was just started again.
            if (drained)
                break;
            device.start();
        }
        device.stop();
        const double rssEnd = residentMb();
        // The same four places added up. If 25 s were not enough, this is above zero and fails the
        // soak unless it is lenient.
        const size_t graveyardEnd =
            engine.deletion.graveyardSize() + engine.deletion.fadeQueueSize() + engine.deletion.pendingRemovalCount() + ringOutsLeft;
        // Picks up what the last blocks recorded before the final line and the summary are
        // printed.
        pollDropouts();
        report (std::chrono::duration<double> (Clock::now() - start).count());
        // Whatever the run left behind is still allocated once every channel and
        // effect is gone and the messages they posted have run.
        teardown();
        // Gives messages posted during teardown time to run, because they may still hold memory
        // that would look like a leak.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        const double heapAfter = heapInUseMb();
        if (options.onServer)
            std::printf ("server: the server stopped the callback %d times and started it %d times (beside the soak's own %d starts and "
                         "%d stops); longest time between two blocks %.1f ms\n",
                         device.serverStops.load() - device.ownStops.load(), device.serverStarts.load() - device.ownStarts.load(),
                         device.ownStarts.load(), device.ownStops.load(), (double) device.longestGapMs.load());
        if (restarts > 0)
            std::printf ("restarts: %d; heap in use %.2f MB at the first, %.2f MB at the last (growth %.2f MB, the random mix changing between them)\n", restarts, heapAtFirstRestart,
                         heapAtLastRestart, heapAtLastRestart - heapAtFirstRestart);
        // If the loop ended before the quarter mark was read, the final figure stands in for the
        // early one.
        return summary ({ rssAtQuarter > 0.0 ? rssAtQuarter : rssEnd, rssEnd, heapBefore, heapAfter }, graveyardEnd);
    }

private:
    bool waitForRealtimeAnswer()
    {
        // Waits at most 200 x 5 ms = 1 s for the first block, by which time the priority is known.
        // If no block comes, the answer is whatever the flag holds.
        for (int i = 0; i < 200 && device.blocks.load() == 0; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        return device.realtime.load();
    }

    // ---- building --------------------------------------------------------------------------

    template <typename T>
    T pick (const std::vector<T>& from)
    {
        // The list must not be empty: size() - 1 would wrap round to a huge index. Both callers
        // check first.
        return from[(size_t) std::uniform_int_distribution<size_t> (0, from.size() - 1) (random)];
    }

    // Both ends are included, so array indices are drawn as 0 to size - 1.
    int uniform (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); }
    bool chance (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; }

    // ---- the cost budget ----------------------------------------------------------------------

    double blockMicros() const { return options.blockSize * 1.0e6 / options.sampleRate; }

    /** Each kind's cost per block, alone on this thread: the slowest of three random
        settings, each the 90th percentile of 40 blocks (after 8 to warm up) of what the
        device feeds the channels, a tone with noise. */
    void measureEffectCosts()
    {
        const auto started = Clock::now();
        // Makes makeEffect prepare the effects for the soak's block although the engine has no
        // block size yet; it goes back to 0 below, before the mixer is built.
        prepareBlock = options.blockSize;
        std::vector<float> left ((size_t) options.blockSize), right ((size_t) options.blockSize);
        // The test signal has its own fixed generator, so it draws nothing from the seeded one.
        // The random settings do, and so are part of the sequence a seed stands for.
        uint32_t noise = 0x2468aceu;
        double phase = 0.0;
        for (const int code : codes)
        {
            float slowest = 0.0f;
            for (int setting = 0; setting < 3; ++setting)
            {
                // Made anew for each setting, so no ringing or smoothing left from the last one
                // affects the timing.
                auto fx = makeEffect (code);
                if (fx == nullptr)
                    continue;
                std::vector<float> micros;
                for (int b = 0; b < 48; ++b)
                {
                    for (int i = 0; i < options.blockSize; ++i)
                    {
                        noise = noise * 1664525u + 1013904223u;
                        const float n = (float) (int32_t) noise * (0.05f / 2147483648.0f);
                        left[(size_t) i] = right[(size_t) i] = n + 0.25f * (float) std::sin (phase);
                        phase += 2.0 * 3.14159265358979 * 220.0 / options.sampleRate;
                    }
                    const auto t0 = Clock::now();
                    fx->process (left.data(), right.data(), options.blockSize);
                    const auto t1 = Clock::now();
                    // The first blocks pay for cold caches and first use of memory, so they are
                    // left out.
                    if (b >= 8)
                        micros.push_back ((float) std::chrono::duration<double, std::micro> (t1 - t0).count());
                }
                // For 40 timings this is index 36: three may be slower, which keeps single
                // interruptions out of the cost. nth_element is enough, since just this one
                // position has to be right.
                const auto at = micros.begin() + (std::ptrdiff_t) (micros.size() * 9 / 10);
                std::nth_element (micros.begin(), at, micros.end());
                slowest = std::max (slowest, *at);
            }
            // A kind that could not be made ends up with 0 here; it then fits in the budget but
            // makeEffect returns null for it, which the callers accept.
            costOfCode[code] = slowest;
        }
        prepareBlock = 0;
        const auto dearest = std::max_element (costOfCode.begin(), costOfCode.end(), [] (const auto& a, const auto& b)
                                               { return a.second < b.second; });
        std::printf ("effect costs measured in %.1f s: budget %.0f us a block (%.0f %% of %.0f us), dearest kind %d at %.0f us\n",
                     std::chrono::duration<double> (Clock::now() - started).count(), options.effectBudget * blockMicros(),
                     100.0 * options.effectBudget, blockMicros(), dearest != costOfCode.end() ? dearest->first : 0,
                     dearest != costOfCode.end() ? dearest->second : 0.0f);
    }

    // A kind that was not measured costs nothing, so it neither uses up the budget nor is held
    // back by it.
    float costOf (int code) const
    {
        const auto it = costOfCode.find (code);
        return it != costOfCode.end() ? it->second : 0.0f;
    }

    /** The measured cost of the effects in slots and of the ring-outs that may still be running
        (each counted for the 20 s a ring-out may last). */
    double effectLoadMicros()
    {
        // Expired ring-outs are dropped as a side effect, so the list stays short as long as the
        // load is asked for.
        const auto now = Clock::now();
        ringingOut.erase (std::remove_if (ringingOut.begin(), ringingOut.end(), [&] (const auto& r)
                                          { return r.first <= now; }),
                          ringingOut.end());
        double load = 0.0;
        for (const auto& r : ringingOut)
            load += r.second;
        for (const auto& strip : strips)
            for (const auto& fx : strip->inserts)
                if (fx != nullptr)
                    load += costOf (fx->typeCode());
        return load;
    }

    /** A random kind that fits in what the budget has left besides `freed`
        (the cost of an effect about to leave); 0 when none does. */
    int affordableCode (double freed = 0.0)
    {
        // With a budget of 667 µs, a load of 600 and 50 freed, 117 µs are left and dearer kinds
        // are out. An overspent budget makes this negative, and then nothing fits.
        const double left = options.effectBudget * blockMicros() - effectLoadMicros() + freed;
        std::vector<int> fitting;
        for (const int code : codes)
            if (costOf (code) <= left)
                fitting.push_back (code);
        // Callers take 0 as leave the slot as it is. Nothing is drawn from the generator in that
        // case.
        return fitting.empty() ? 0 : pick (fitting);
    }

    // Makes an effect that is ready to go into a slot; it returns null when the kind cannot be
    // created. The caller owns the result and no audio thread knows it yet, so settings can be
    // changed freely here.
    std::unique_ptr<InsertEffect> makeEffect (int code)
    {
        std::unique_ptr<InsertEffect> fx;
        createInsertEffect (fx, code);
        if (fx == nullptr)
            return fx;
        // A plausible setting: every parameter at a random value of its range
        // (whole for stepped ones), keys left internal.
        for (int i = 0; i < fx->numParams(); ++i)
        {
            const auto* info = fx->paramInfo (i);
            // About half of the parameters keep their default. The draw comes last in the test, so
            // skipped parameters use no random number.
            if (info == nullptr || info->isKeySource() || ! chance (0.5))
                continue;
            float v = std::uniform_real_distribution<float> (info->min, info->max) (random);
            if (info->step >= 1.0f)
                v = std::round (v);
            fx->setParamClamped (i, v);
        }
        // The name is kept in state values, out of reach of the parameter loop. With two names to
        // choose from, several of these effects end up sharing one.
        if (code == 31)
            setCableOutName (*fx, 0, chance (0.5) ? "Fake Cable 1" : "Fake Cable 2");
        // Zero while the mixer is being built, when the engine is prepared afterwards; positive
        // while costs are measured and once the engine runs.
        if (prepareBlock > 0)
            fx->prepare (options.sampleRate, prepareBlock);
        // Ticked before a slot points at it, instead of waiting for the next timer tick with the
        // effect already in use.
        fx->messageThreadTick();
        return fx;
    }

    // Used on new strips and on strips already playing, so every value goes in by itself through
    // the record's own setters and atomics; a block may see the old routing in part and the new in
    // part.
    void randomRouting (EngineChannel& c)
    {
        const int type = c.type.load();
        // Groups and aux strips keep the input and output addStrip gave them and get just new
        // levels, mute and pan.
        if (type == RoutingIds::audioChannel)
        {
            const int32_t inputs[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
            c.inputId.store (inputs[uniform (0, 11)]);
            // The first destination is listed three times, so it comes up in 3 of 11 draws.
            const int32_t outputs[] = { 1, 1, 1, 2, 3, 4, 5, 7001, 7002, 10, 26 };
            c.outputId.store (outputs[uniform (0, 10)]);
        }
        for (int k = 0; k < 2; ++k)
        {
            const int32_t targets[] = { 0, 2, 3, 10 };
            // Strips other than audio channels get target 0 for both sends, while their levels are
            // still randomised.
            c.sendTarget[(size_t) k].store (type == RoutingIds::audioChannel ? targets[uniform (0, 3)] : 0);
            c.sendLevel[(size_t) k].store (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
            c.sendPre[(size_t) k].store (chance (0.3));
        }
        c.faderGain.store (std::uniform_real_distribution<float> (0.1f, 1.2f) (random));
        c.muted.store (chance (0.05));
        const float pan = std::uniform_real_distribution<float> (-1.0f, 1.0f) (random);
        // The near side stays at full gain and the far side falls: pan 0 gives 1 and 1, pan 0.5
        // gives 0.5 and 1, pan -1 gives 1 and 0. The two middle coefficients stay 0, so the sides
        // do not mix.
        c.setPanMatrix (std::min (1.0f, 1.0f - pan), 0.0f, 0.0f, std::min (1.0f, 1.0f + pan));
    }

    // Builds a strip completely before the engine hears of it. The returned reference stays valid
    // when the vector grows, because the strip itself is on the heap.
    StripChannel& addStrip (int type, int index, bool withEffects)
    {
        auto strip = std::make_unique<StripChannel>();
        strip->record = std::make_unique<EngineChannel>();
        auto& c = *strip->record;
        c.type.store (type);
        c.index.store (index);
        if (type == RoutingIds::auxChannel)
        {
            // Aux 1 reads input id 13 and aux 2 id 14.
            c.inputId.store (12 + index); // Sum bus 1 or 2
            c.outputId.store (RoutingIds::masterOneOutput);
        }
        else if (type == RoutingIds::groupChannel)
        {
            c.outputId.store (RoutingIds::masterOneOutput);
        }
        else if (type == RoutingIds::masterChannel)
        {
            c.outputId.store (RoutingIds::devicePairOneOutput);
        }
        // The Master keeps its fixed output and the defaults for level, mute and pan, so the mix
        // keeps reaching the device.
        if (type != RoutingIds::masterChannel)
            randomRouting (c);
        // Zero to three effects, in the first slots. The count is drawn once, and the loop ends
        // early when the budget has no room.
        if (withEffects)
            for (int slot = 0, n = uniform (0, 3); slot < n; ++slot)
            {
                const int code = affordableCode();
                if (code == 0)
                    break;
                if (auto fx = makeEffect (code))
                {
                    // The record gets the raw pointer before ownership moves into the array; the
                    // move does not change the effect's address.
                    c.setInsert (slot, fx.get());
                    strip->inserts[(size_t) slot] = std::move (fx);
                }
            }
        // Set after the fields and inserts, so the record is complete when it is marked ready and
        // given to the engine.
        c.ready.store (true);
        engine.addChannel (&c);
        strips.push_back (std::move (strip));
        return *strips.back();
    }

    void buildMixer()
    {
        // Indices come from a counter that does not go back, so a channel added later does not
        // take over the index of a removed one, which key codes may still name.
        for (int i = 0; i < options.channels; ++i)
            addStrip (RoutingIds::audioChannel, nextIndex++, true);
        for (int g = 1; g <= numGroups; ++g)
            addStrip (RoutingIds::groupChannel, g, true);
        for (int a = 1; a <= numAuxes; ++a)
            addStrip (RoutingIds::auxChannel, a, true);
        // Without effects at first; insertEffect may still choose this strip during the run.
        addStrip (RoutingIds::masterChannel, 1, false);
    }

    // ---- structural changes (message thread) ------------------------------------------------

    void handOver (std::unique_ptr<InsertEffect> fx, const EngineChannel& c)
    {
        // Takes over an effect that has just left its slot. Call it after the slot was changed or
        // the channel removed, since until then the audio thread can still find the effect through
        // the record.
        if (fx == nullptr)
            return;
        --liveEffects;
        ++handedOver;
        if (ringsOut (fx->typeCode()))
        {
            // Its cost stays in the budget for 21 s, a second beyond the longest ring-out, so new
            // effects do not take time that the tail still uses.
            ringingOut.emplace_back (Clock::now() + std::chrono::seconds (21), costOf (fx->typeCode()));
            // The tail goes on at the level the channel had, and at 0 if it was muted. This reads
            // the record, so the record must still exist.
            engine.deferDeleteAfterFade (std::move (fx), c.muted.load() ? 0.0f : c.faderGain.load());
            ++counts["ring-out hand-over"];
        }
        else
        {
            engine.deferDelete (std::move (fx));
        }
    }

    // Positions in strips, good until the next strip is added or removed.
    std::vector<size_t> sourceStrips() const
    {
        std::vector<size_t> out;
        for (size_t i = 0; i < strips.size(); ++i)
            if (strips[i]->record->type.load() == RoutingIds::audioChannel)
                out.push_back (i);
        return out;
    }

    // The list is not empty during the run: groups, aux strips and the Master are not removed.
    size_t randomStrip() { return (size_t) uniform (0, (int) strips.size() - 1); }

    // The rolls out of 1000 are the odds: parameters 30 %, routing 12, insert 10, remove 6, state
    // 8, keys 4, adding and removing a channel 3 each, workers 0.8, delay compensation 0.4. The
    // other 22.8 % do nothing.
    void structuralStep()
    {
        const int roll = uniform (0, 999);
        if (roll < 300)
            changeParameter();
        else if (roll < 420)
            changeRouting();
        else if (roll < 520)
            insertEffect();
        else if (roll < 580)
            removeEffect();
        else if (roll < 660)
            restoreState();
        else if (roll < 700)
            changeKey();
        else if (roll < 730)
            addChannel();
        else if (roll < 760)
            removeChannel();
        else if (roll < 768)
            changeWorkers();
        else if (roll < 772)
            ProgramFlags::pdcEnabled.store (! ProgramFlags::pdcEnabled.load());
    }

    InsertEffect* randomEffect (StripChannel** owner = nullptr, int* slotOut = nullptr)
    {
        // Looks into random slots up to eight times and then gives up, so callers must accept
        // null. The outputs are written just on success.
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            auto& strip = *strips[randomStrip()];
            const int slot = uniform (0, EngineChannel::numInserts - 1);
            if (auto* fx = strip.inserts[(size_t) slot].get())
            {
                if (owner != nullptr)
                    *owner = &strip;
                if (slotOut != nullptr)
                    *slotOut = slot;
                return fx;
            }
        }
        return nullptr;
    }

    void changeParameter()
    {
        if (auto* fx = randomEffect())
        {
            // The max keeps the range valid for an effect without parameters; the next line then
            // does not ask for any.
            const int i = uniform (0, std::max (0, fx->numParams() - 1));
            if (const auto* info = fx->numParams() > 0 ? fx->paramInfo (i) : nullptr; info != nullptr && ! info->isKeySource())
                fx->setParamClamped (i, std::uniform_real_distribution<float> (info->min, info->max) (random));
            ++counts["parameter"];
        }
    }

    /** A key source a user might pick: another strip's channel, a Sum bus, or none. */
    int32_t randomKeyCode()
    {
        // One in five draws gives no key, 0.8 x 0.15 = 12 % a Sum bus with a code from 5001 to
        // 5004, and the remaining 68 % a strip, which can be the very one being keyed.
        if (chance (0.2))
            return 0;
        if (chance (0.15))
            return 5000 + uniform (1, 4); // Sum buses 1..4
        const auto& other = *strips[randomStrip()]->record;
        return RoutingIds::channelCodeFor (other.type.load(), other.index.load());
    }

    void changeKey()
    {
        auto& strip = *strips[randomStrip()];
        if (chance (0.25))
        {
            // A quarter of the changes go to the strip's own filter followers instead of an
            // effect. An amount of exactly 0 is drawn on purpose in 30 % of these.
            auto& follower = chance (0.5) ? strip.record->hpfSc : strip.record->lpfSc;
            follower.src.store (randomKeyCode());
            follower.amount.store (chance (0.3) ? 0.0f : std::uniform_real_distribution<float> (-1.0f, 1.0f) (random));
        }
        else
        {
            InsertEffect* fx = nullptr;
            // Few kinds have a key input, so up to 16 effects are tried; if none fits, nothing
            // changes and nothing is counted.
            for (int attempt = 0; attempt < 16 && fx == nullptr; ++attempt)
                if (auto* candidate = randomEffect(); candidate != nullptr && candidate->keyParamIndex() >= 0 && candidate->keyParamIndex() < candidate->numParams())
                    fx = candidate;
            if (fx == nullptr)
                return;
            fx->setParamClamped (fx->keyParamIndex(), (float) randomKeyCode());
            if (chance (0.3))
                fx->extraKeySources[(size_t) uniform (0, InsertEffect::numExtraKeySources - 1)].store (chance (0.3) ? -1 : randomKeyCode());
        }
        // Applied at once; the order follows when the message loop gets to it.
        engine.requestOrderUpdate();
        ++counts["key source"];
    }

    void changeRouting()
    {
        auto& strip = *strips[randomStrip()];
        // The Master's routing is fixed, so a draw that hits it is dropped without being counted.
        if (strip.record->type.load() == RoutingIds::masterChannel)
            return;
        randomRouting (*strip.record);
        engine.requestOrderUpdate();
        ++counts["routing"];
    }

    // Also replaces: the slot is drawn whether it is taken or not. The new effect is finished
    // before the slot changes, so the audio thread goes from one complete effect to another.
    void insertEffect()
    {
        auto& strip = *strips[randomStrip()];
        const int slot = uniform (0, 3);
        const auto* current = strip.inserts[(size_t) slot].get();
        // A replaced effect that rings out keeps costing for a while; it frees nothing.
        const int code = affordableCode (current != nullptr && ! ringsOut (current->typeCode()) ? costOf (current->typeCode()) : 0.0);
        auto fx = code != 0 ? makeEffect (code) : nullptr;
        if (fx == nullptr)
            return;
        ++liveEffects;
        // The record is switched first. From then on new lookups find the new effect, and the old
        // one can be handed over.
        strip.record->setInsert (slot, fx.get());
        // Moved out before the slot is assigned; assigning over it would delete the old effect at
        // once, possibly while a block is still using it.
        auto old = std::move (strip.inserts[(size_t) slot]);
        strip.inserts[(size_t) slot] = std::move (fx);
        ++counts[old != nullptr ? "replace effect" : "insert effect"];
        handOver (std::move (old), *strip.record);
        engine.requestOrderUpdate();
    }

    void removeEffect()
    {
        StripChannel* strip = nullptr;
        int slot = 0;
        if (randomEffect (&strip, &slot) == nullptr)
            return;
        // The slot is emptied in the record before the effect is handed over, for the same reason
        // as in insertEffect.
        strip->record->setInsert (slot, nullptr);
        handOver (std::move (strip->inserts[(size_t) slot]), *strip->record);
        ++counts["remove effect"];
        engine.requestOrderUpdate();
    }

    // Overwrites the settings of an effect that may be processing at this moment, as a recall
    // during playback does.
    void restoreState()
    {
        StripChannel* owner = nullptr;
        auto* fx = randomEffect (&owner);
        if (fx == nullptr)
            return;
        if (chance (0.5))
        {
            // A preset or scene recall: stored values, some of them bad, key sources included.
            std::vector<float> values ((size_t) fx->numParams());
            for (size_t i = 0; i < values.size(); ++i)
            {
                const auto* info = fx->paramInfo ((int) i);
                // Nine in ten key parameters get a code that could exist; the tenth is treated
                // like any other number and may name nothing.
                if (info->isKeySource() && ! chance (0.1))
                    values[i] = (float) randomKeyCode();
                else
                    values[i] = chance (0.02) ? std::nanf ("") : std::uniform_real_distribution<float> (info->min - 1.0f, info->max + 1.0f) (random);
            }
            // The last count is drawn as either the full number or 0, so the run covers both.
            restoreStoredParams (*fx, values.data(), (int) values.size(), chance (0.5) ? (int) values.size() : 0);
        }
        else
        {
            // The state of another effect of the same kind, state values included.
            InsertEffect* other = nullptr;
            // Up to 16 tries for another effect of the same kind. If none turns up, a new one
            // serves as the source; it was not in a slot, so it can simply be destroyed at the
            // end.
            for (int attempt = 0; attempt < 16 && other == nullptr; ++attempt)
                if (auto* candidate = randomEffect(); candidate != nullptr && candidate != fx && candidate->typeCode() == fx->typeCode())
                    other = candidate;
            auto fresh = other == nullptr ? makeEffect (fx->typeCode()) : nullptr;
            const auto& from = other != nullptr ? *other : *fresh;
            std::vector<float> values ((size_t) from.numParams());
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = from.getParam ((int) i);
            restoreStoredParams (*fx, values.data(), (int) values.size(), (int) values.size());
            // State values follow the parameters, as they are not part of the parameter list.
            for (int i = 0; i < from.stateValueCount(); ++i)
                fx->setStateValue (i, from.stateValue (i));
            // Renames one of the four outputs, sometimes to a name that another effect of this
            // kind may carry as well.
            if (fx->typeCode() == 31 && chance (0.3))
                setCableOutName (*fx, uniform (0, 3), chance (0.5) ? "" : (chance (0.5) ? "Fake Cable 1" : "Fake Cable 2"));
        }
        fx->messageThreadTick();
        ++counts["state restore"];
    }

    void addChannel()
    {
        // Together with the limit in removeChannel this keeps the channel count within 8 of the
        // setting: for 64 channels, between 56 and 72.
        if ((int) sourceStrips().size() >= options.channels + 8)
            return;
        addStrip (RoutingIds::audioChannel, nextIndex++, true);
        for (auto& fx : strips.back()->inserts)
            if (fx != nullptr)
                ++liveEffects;
        ++counts["add channel"];
    }

    void removeChannel()
    {
        const auto sources = sourceStrips();
        // Stops at 8 below the setting, and leaves at least one channel however small the setting
        // is.
        if ((int) sources.size() <= std::max (1, options.channels - 8))
            return;
        const size_t at = pick (sources);
        // Taken out of the list but kept alive to the end of the function, past the engine's
        // removal and the hand-overs that read its fader and mute.
        auto strip = std::move (strips[at]);
        strips.erase (strips.begin() + (std::ptrdiff_t) at);
        // The strip fades the channel out, removes it, then hands its effects over.
        engine.removeChannel (strip->record.get());
        for (auto& fx : strip->inserts)
            handOver (std::move (fx), *strip->record);
        ++counts["remove channel"];
    }

    void changeWorkers()
    {
        // A minimum above the maximum is brought down to it, so the range stays valid.
        const int workers = uniform (std::min (options.minWorkers, options.maxWorkers), options.maxWorkers);
        engine.setMultiCore (workers);
        device.stalls.setWorkers (workerThreadIds());
        currentWorkers = workers;
        ++counts["worker count"];
    }

    /** What the main window's 30 Hz timer does for the engine. */
    void mainTimerTick()
    {
        for (auto& strip : strips)
            for (auto& fx : strip->inserts)
                if (fx != nullptr)
                    fx->messageThreadTick();
        // Also catches changes nobody requested an update for, such as a channel that was just
        // added.
        engine.updateOrder();
        engine.updatePdc();
        // Sampled once a tick, so a short peak between two ticks can go unnoticed.
        graveyardMax = std::max (graveyardMax, engine.deletion.graveyardSize());
    }

    // ---- reporting --------------------------------------------------------------------------

    void pollDropouts()
    {
        // Called often, because the engine keeps a limited number of records and overwrites them.
        std::array<DropoutRecord, AudioEngine::numDropoutRecords> copy;
        const int n = engine.copyDropoutRecords (copy.data(), (int) copy.size());
        for (int i = 0; i < n; ++i)
        {
            const auto& r = copy[(size_t) i];
            // Each copy holds records seen before; the sequence number sorts them out. This relies
            // on the records coming in rising order, since one that came after a newer one would
            // be skipped.
            if (r.sequence <= lastSequence)
                continue;
            lastSequence = r.sequence;
            // The kind is the index, and the clamp keeps an unexpected one inside the array.
            ++kindCounts[std::clamp ((int) r.kind, 0, 3)];
            if (r.kind == DropoutRecord::skipped)
                ++skippedBy[r.holder != nullptr && r.holder[0] != 0 ? r.holder : "?"];
            if (r.kind == DropoutRecord::overrun)
            {
                ++overrunByEffect[r.slowestEffectType];
                // Keeps the first twelve in detail; the counters go on for the rest.
                if (overrunDetails.size() < 12)
                    overrunDetails.push_back (r);
            }
        }
        // If the engine has written more than a full set of records since the last one read here,
        // some were gone before this call. The flag stays set and adds a note to the summary.
        const auto written = (int64_t) engine.dropoutCount.load();
        if (written > lastSequence + (int64_t) AudioEngine::numDropoutRecords)
            lostRecords = true;
    }

    void report (double elapsed)
    {
        // The load is the estimate from the measured costs against one block period, not a
        // measurement of the running mix. It can pass 100 % when workers share it.
        std::printf ("%8.1f %8d %8d %8.0f %8d %10zu %8zu %8.1f %8lld %8lld %9lld %6.2f\n", elapsed, (int) strips.size(), liveEffects,
                     100.0 * effectLoadMicros() / blockMicros(), currentWorkers, engine.deletion.graveyardSize(), engine.deletion.fadeQueueSize(), residentMb(), (long long) kindCounts[2],
                     (long long) kindCounts[1], (long long) kindCounts[3], speedNow);
        // Keeps the table moving when the output goes to a pipe or a file.
        std::fflush (stdout);
    }

    struct Memory
    {
        double rssEarly, rssEnd, heapBefore, heapAfter;
    };

    // Prints all the findings before the verdict, so a failed run still shows its figures. The
    // return value is the exit code of the run.
    int summary (const Memory& memory, size_t graveyardEnd)
    {
        // Operations that may hold the engine lock long enough for a block to be skipped. A skip
        // under any other name fails the soak, even a lenient one.
        static const char* const structural[] = { "addChannel", "removeChannel", "updateOrder", "setMonitorChannel",
                                                  "setMonitorEffect", "setMultiCore", "audioDeviceAboutToStart" };
        bool pass = true;
        std::printf ("blocks %llu (%llu woke late), structural operations:", (unsigned long long) device.blocks.load(),
                     (unsigned long long) device.lateWakeups.load());
        for (const auto& [name, count] : counts)
            std::printf (" %s %lld,", name.c_str(), (long long) count);
        std::printf ("\ndropouts: OVERRUN %lld, SKIPPED %lld, LATE %lld%s\n", (long long) kindCounts[1], (long long) kindCounts[2],
                     (long long) kindCounts[3], lostRecords ? " (some records were overwritten before they were read)" : "");
        std::printf ("SKIPPED by the operation holding the engine lock:");
        for (const auto& [name, count] : skippedBy)
        {
            std::printf (" %s %lld,", name.c_str(), (long long) count);
            if (std::none_of (std::begin (structural), std::end (structural), [&] (const char* s)
                              { return name == s; }))
            {
                std::printf (" <- not a structural operation");
                pass = false;
            }
        }
        std::printf ("\n");
        if (! overrunByEffect.empty())
        {
            std::printf ("OVERRUN by slowest insert type code:");
            for (const auto& [code, count] : overrunByEffect)
                std::printf (" %d: %lld,", code, (long long) count);
            std::printf ("\n");
        }
        for (const auto& r : overrunDetails)
            std::printf ("  OVERRUN %.0f us: pre %.0f, channels %.0f, master %.0f, pool %.0f, workers %d; slowest channel type %d index %d %.0f us, "
                         "its slowest insert %d %.0f us; slowest stage B %.0f us\n",
                         r.callbackMicros, r.preMicros, r.channelsMicros, r.masterMicros, r.poolMicros, r.workers, r.slowestType, r.slowestIndex,
                         r.slowestMicros, r.slowestEffectType, r.slowestEffectMicros, r.slowestStageBMicros);
        std::printf ("blocks longer than the period: %llu that would have fitted but for the time the audio thread was off its processor, "
                     "%llu with a worker off its processor for as long as the block overran (taken, or woken late), %llu with every thread "
                     "running while setMultiCore replaced the workers (the whole mix on the audio thread), %llu with every thread running "
                     "otherwise\n",
                     (unsigned long long) device.overlongStalled.load(), (unsigned long long) device.overlongWorkerOff.load(),
                     (unsigned long long) device.overlongUnpooled.load(), (unsigned long long) device.overlongRunning.load());
        if (! speedAtRunningOverrun.empty())
        {
            std::printf ("reference speed in the seconds of the blocks in which every thread ran:");
            for (float speed : speedAtRunningOverrun)
                std::printf (" %.2f", speed);
            std::printf ("\n");
        }
        std::printf ("reference speed (kind %d on the message thread, 1.00 = as when the costs were measured): lowest %.2f, highest %.2f\n",
                     referenceCode, slowestSpeed, fastestSpeed);
        std::printf ("worst block %.0f us of %.0f us; insert resets %d; device output blocks cleaned of overflow %d; non-finite output "
                     "samples %llu\n",
                     device.worstBlockMicros.load(), options.blockSize * 1.0e6 / options.sampleRate, engine.insertResetCount.load(),
                     engine.nonFiniteOutputCount.load(), (unsigned long long) device.nonFiniteSamples.load());
        std::printf ("graveyard: largest %zu, left after the drain %zu (%llu effects handed over)\n", graveyardMax, graveyardEnd,
                     (unsigned long long) handedOver);
        std::printf ("memory: peak RSS %.1f MB, RSS %.1f MB at a quarter of the run, %.1f MB at the end; heap in use %.1f MB before the "
                     "mixer was built (the engine prepared), %.1f MB after every channel was removed\n",
                     peakResidentMb(), memory.rssEarly, memory.rssEnd, memory.heapBefore, memory.heapAfter);

        // A single bad sample is enough, and neither option changes that.
        if (device.nonFiniteSamples.load() > 0)
            pass = false;
        if (graveyardEnd > 0 && ! options.lenient)
            pass = false;
        // Flat memory. What is resident follows the random mix by hundreds of MB
        // (a few long delay lines), so it is only reported; what is judged is the
        // heap once the mix is gone, which holds whatever the run leaked or kept.
        // Short runs are not judged: their first uses of the allocator's arenas
        // and of lazily built tables are more than anything they could leak.
        const bool heapKnown = memory.heapBefore > 0.0;
        // Needs a run of 120 s or more and a known baseline; 16 MB are allowed for. From 40 MB
        // before, 56 after still passes and 57 does not.
        if (options.seconds >= 120.0 && ! options.lenient && heapKnown && memory.heapAfter > memory.heapBefore + 16.0)
        {
            std::printf ("memory grew over the run\n");
            pass = false;
        }
        // Blocks that ran long for lack of a processor, or because the workers were being
        // replaced, do not count against a strict run.
        if (options.strict && device.overlongRunning.load() > 0)
            pass = false;
        std::printf ("soak: %s\n", pass ? "PASS" : "FAIL");
        return pass ? 0 : 1;
    }

    /** Median time of a few blocks of one fixed effect, in µs. */
    double referenceMicros()
    {
        // Runs on the message thread, so its length holds up the soak's other jobs a little once a
        // second.
        std::vector<float> left ((size_t) options.blockSize), right ((size_t) options.blockSize);
        std::array<double, 16> micros {};
        for (size_t b = 0; b < micros.size() + 4; ++b)
        {
            // The same tone from the same starting point in each call, so differences in time come
            // from the machine and not from the signal.
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = 0.25f * (float) std::sin (0.03 * (double) (i + b * left.size()));
            const auto t0 = Clock::now();
            referenceEffect->process (left.data(), right.data(), options.blockSize);
            // Twenty blocks run, and the first four are not timed into the result.
            if (b >= 4)
                micros[b - 4] = std::chrono::duration<double, std::micro> (Clock::now() - t0).count();
        }
        // Index 8 of 16, the upper of the two middle values; a few interrupted blocks do not move
        // it.
        std::nth_element (micros.begin(), micros.begin() + micros.size() / 2, micros.end());
        return micros[micros.size() / 2];
    }

    /** How fast the machine runs now against when the effects' costs were measured, read once a
        second; a block in which every thread ran gets the reading of its second. */
    void sampleSpeed()
    {
        const double now = referenceMicros();
        // Above 1 is faster than at the start: 100 µs then and 125 µs now give 0.80. A reading of
        // 0 gives 1.00 instead of a division by zero.
        speedNow = now > 0.0 && referenceStartMicros > 0.0 ? (float) (referenceStartMicros / now) : 1.0f;
        slowestSpeed = std::min (slowestSpeed, speedNow);
        fastestSpeed = std::max (fastestSpeed, speedNow);
        const uint64_t running = device.overlongRunning.load();
        // One entry for each new block in the running group, so several in the same second repeat
        // its speed.
        for (; runningSeen < running; ++runningSeen)
            speedAtRunningOverrun.push_back (speedNow);
    }

    void teardown()
    {
        // Call this with the device stopped. Then no block can be using the effects, and they are
        // destroyed with their strips without going through the deletion queues.
        engine.setMultiCore (0);
        for (auto& strip : strips)
            engine.removeChannel (strip->record.get());
        // After the engine has let go of every record, because it keeps raw pointers to them.
        strips.clear();
    }

    SoakOptions options;
    std::mt19937 random;
    // Declared before device, which refers to it, so the device is stopped and destroyed first.
    AudioEngine engine;
    PacedDevice device;
    std::vector<int> codes;
    std::map<int, float> costOfCode;
    // When each ring-out is taken off the budget, and its cost per block in µs.
    std::vector<std::pair<Clock::time_point, float>> ringingOut;
    std::vector<std::unique_ptr<StripChannel>> strips;
    // A prepareBlock of 0 tells makeEffect not to prepare what it makes.
    int nextIndex = 1, liveEffects = 0, currentWorkers = 0, prepareBlock = 0;
    uint64_t handedOver = 0;
    size_t graveyardMax = 0;
    int64_t lastSequence = 0;
    bool lostRecords = false;
    std::array<int64_t, 4> kindCounts {};
    std::map<std::string, int64_t> skippedBy, counts;
    std::map<int, int64_t> overrunByEffect;
    std::vector<DropoutRecord> overrunDetails;
    static constexpr int referenceCode = 5;
    std::unique_ptr<InsertEffect> referenceEffect;
    double referenceStartMicros = 0.0;
    float speedNow = 1.0f, slowestSpeed = 1.0f, fastestSpeed = 1.0f;
    // How many blocks of the running group already have a speed noted, so sampleSpeed adds just
    // the new ones.
    uint64_t runningSeen = 0;
    std::vector<float> speedAtRunningOverrun;
};

//==============================================================================
// The benchmark.

enum class Inserts
{
    fourPerChannel, // compressor, parametric EQ (high-pass and six bands set), reverb, delay
    fxChainOfSix // one FX Chain: compressor, EQ, reverb, delay, gate, saturator
};

// Used twice: benchCase first sums into one while the blocks run, then divides the sums by the
// number of blocks in the copy it returns.
struct BenchResult
{
    // Fractions of the block period: 1.0 is a block that used up its whole time.
    double mean = 0.0, p99 = 0.0, worst = 0.0;
    /** The worst block in which no engine thread lost its processor for 200 µs or more, and
        how many blocks did lose it (on a shared virtual machine, mostly the host's doing). */
    double worstKept = 0.0;
    int64_t lostBlocks = 0;
    /** Where the mean block's time went, in microseconds. */
    double preMicros = 0.0, channelsMicros = 0.0, poolMicros = 0.0, stageBMicros = 0.0, masterMicros = 0.0;
    double audioThreadJobMicros = 0.0, busiestWorkerMicros = 0.0, allWorkersMicros = 0.0;
    /** Process CPU time over wall time while the measured blocks ran (cores kept busy). */
    double cpuCores = 0.0;
    /** Process CPU time a measured block, in microseconds: what the same render costs,
        whether it kept up with the period or ran late. */
    double cpuMicrosPerBlock = 0.0;
    /** Waves the pool ran a block; 0 when every wave stayed under the pooling threshold. */
    double pooledWavesPerBlock = 0.0;
};

double processCpuSeconds()
{
    // Covers the CPU time of all threads of the process, so work moved to the workers still
    // counts.
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

int kindOfTypeCode (int code)
{
    // The reverse of effectKindTypeCode, by search; -1 when no kind has the code, which
    // benchInserts takes as leave it out.
    for (int kind = 0; kind < numEffectKinds; ++kind)
        if (effectKindTypeCode (kind) == code)
            return kind;
    return -1;
}

std::vector<std::unique_ptr<InsertEffect>> benchInserts (Inserts inserts)
{
    // Returns the effects for one channel, owned by the caller. A kind that cannot be created is
    // missing from the list, so the list can be shorter than the mix asks for.
    std::vector<std::unique_ptr<InsertEffect>> out;
    if (inserts == Inserts::fourPerChannel)
    {
        for (int code : { 4, 3, 5, 6 })
        {
            std::unique_ptr<InsertEffect> fx;
            createInsertEffect (fx, code);
            // The EQ at its defaults (every band at 0 dB) skips its bands: set as a mix uses it.
            benchfx::setWorkingIfEq (fx.get());
            if (fx != nullptr)
                out.push_back (std::move (fx));
        }
        return out;
    }
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, 37);
    using FxChainEffect = ChannelStrip::Effect; // the FX Chain insert effect, not a strip
    // Null when the effect was not created or is of another class; the list then stays empty.
    if (auto* chain = dynamic_cast<FxChainEffect*> (fx.get()))
    {
        ChannelStrip::FxModel model (*chain);
        int slot = 0;
        for (int code : { 4, 3, 5, 6, 2, 24 })
            if (const int kind = kindOfTypeCode (code); kind >= 0)
            {
                // The slot number goes up just for kinds that exist, so a missing one leaves no
                // gap in the chain.
                model.setSlotKind (slot++, kind);
                model.setKindBypassed (kind, false); // a chain's kinds start bypassed
            }
        chain->ensureNow();
        // This function runs for each channel of each case, but the chain is the same, so it is
        // listed once per process.
        static bool shown = false;
        if (! shown)
        {
            shown = true;
            std::printf ("FX Chain kinds:");
            for (int slot = 0; slot < model.slotCount(); ++slot)
                if (const int kind = model.slotKind (slot); kind >= 0)
                    std::printf (" %s%s%s", insertEffectName (effectKindTypeCode (kind)).toRawUTF8(), model.isKindCreated (kind) ? "" : " (not created)",
                                 model.isKindBypassed (kind) ? " (bypassed)" : "");
            std::printf ("\n");
        }
        out.push_back (std::move (fx));
    }
    return out;
}

// Measures one mixer in an engine of its own, so cases share no channels or history. It blocks
// until the audio thread has run half a second of warm-up and the asked time.
BenchResult benchCase (int numChannels, int workers, int blockSize, Inserts inserts, double seconds)
{
    constexpr double rate = 48000.0;
    AudioEngine engine;
    OfflineAudioDevice offline (numDeviceChannels, numDeviceChannels, rate, blockSize);
    std::vector<std::unique_ptr<EngineChannel>> channels;
    std::vector<std::unique_ptr<InsertEffect>> effects;
    for (int i = 0; i < numChannels; ++i)
    {
        // The vector may move its pointers when it grows, but the records stay where they are, so
        // the address given to the engine holds.
        auto& c = *channels.emplace_back (std::make_unique<EngineChannel>());
        c.type.store (RoutingIds::audioChannel);
        c.index.store (i + 1);
        c.inputId.store (1 + (i % numDeviceChannels));
        c.outputId.store (RoutingIds::masterOneOutput);
        int slot = 0;
        for (auto& fx : benchInserts (inserts))
        {
            c.setInsert (slot++, fx.get());
            // Kept until the end of the case, since the record has just a raw pointer. Pushing
            // moves the owner and leaves the effect in place.
            effects.push_back (std::move (fx));
        }
        c.ready.store (true);
        engine.addChannel (&c);
    }
    auto& master = *channels.emplace_back (std::make_unique<EngineChannel>());
    master.type.store (RoutingIds::masterChannel);
    master.index.store (1);
    master.outputId.store (RoutingIds::devicePairOneOutput);
    master.ready.store (true);
    engine.addChannel (&master);
    // Done after all channels are in, so the engine is prepared with the complete mixer.
    engine.audioDeviceAboutToStart (&offline);
    engine.updateOrder();
    engine.setMultiCore (workers);
    for (auto& fx : effects)
        fx->messageThreadTick();

    std::vector<double> loads, keptLoads;
    BenchResult split; // sums over the measured blocks
    StallProbe stalls (engine.workerPool);
    stalls.setWorkers (workerThreadIds());
    // The plain variables shared with this thread need no atomics: the function does nothing but
    // wait in join until the thread is done, and reads them afterwards.
    std::thread audio (
        [&]
        {
            platform::trySetRealtimePriority (80);
            std::array<std::vector<float>, numDeviceChannels> ins, outs;
            std::array<const float*, numDeviceChannels> inPtrs {};
            std::array<float*, numDeviceChannels> outPtrs {};
            for (int c = 0; c < numDeviceChannels; ++c)
            {
                ins[(size_t) c].assign ((size_t) blockSize, 0.0f);
                outs[(size_t) c].assign ((size_t) blockSize, 0.0f);
                inPtrs[(size_t) c] = ins[(size_t) c].data();
                outPtrs[(size_t) c] = outs[(size_t) c].data();
            }
            const auto period = std::chrono::duration<double> ((double) blockSize / rate);
            const auto step = std::chrono::duration_cast<Clock::duration> (period);
            // Half a second, about 375 blocks of 64 samples, runs unmeasured while caches, effects
            // and workers settle.
            const int warmUp = (int) (0.5 / period.count());
            const auto total = (int64_t) (seconds / period.count());
            // Reserved ahead, so storing a result does not allocate between blocks.
            loads.reserve ((size_t) total);
            keptLoads.reserve ((size_t) total);
            uint32_t seed = 12345u;
            const double microsPerTick = 1.0e6 / (double) platform::HostClock::ticksPerSecond;
            // Index 0 is the audio thread and 1 to workers are the pool's threads.
            std::vector<uint64_t> busyBefore ((size_t) workers + 1, 0);
            auto next = Clock::now();
            double cpuStart = 0.0;
            auto wallStart = Clock::now();
            uint64_t pooledWavesStart = 0;
            for (int64_t b = 0; b < warmUp + total; ++b)
            {
                // Start of the measured part: CPU time, wall time and the wave count are taken as
                // differences from here.
                if (b == warmUp)
                {
                    cpuStart = processCpuSeconds();
                    wallStart = Clock::now();
                    pooledWavesStart = engine.pooledWaveCount.load();
                }
                // Outside the timed span, though the process CPU time includes it, by the same
                // amount per block for a given block size.
                for (auto& v : ins)
                    for (auto& x : v)
                    {
                        seed = seed * 1664525u + 1013904223u;
                        // The top 24 bits, 0 to 16777215, become noise from -0.2 to just under
                        // 0.2.
                        x = 0.2f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
                    }
                std::this_thread::sleep_until (next);
                stalls.beginBlock();
                const auto t0 = Clock::now();
                engine.audioDeviceIOCallbackWithContext (inPtrs.data(), numDeviceChannels, outPtrs.data(), numDeviceChannels, blockSize, {});
                const auto t1 = Clock::now();
                const double micros = std::chrono::duration<double, std::micro> (t1 - t0).count();
                // "Should have taken" 200 µs less: did a thread lose its processor for that long?
                const bool kept = stalls.endBlock (micros, micros - 200.0) == StallProbe::Block::running;
                double busiest = 0.0;
                for (int i = 0; i <= workers; ++i)
                {
                    const uint64_t busy = engine.workerPool.getBusyTicks (i);
                    const double d = (double) (busy - busyBefore[(size_t) i]) * microsPerTick;
                    // Updated during the warm-up too, so the first measured block sees its own
                    // work and not that of the whole warm-up.
                    busyBefore[(size_t) i] = busy;
                    if (b < warmUp)
                        continue;
                    if (i == 0)
                        split.audioThreadJobMicros += d;
                    else
                        split.allWorkersMicros += d;
                    busiest = i > 0 ? std::max (busiest, d) : busiest;
                }
                if (b >= warmUp)
                {
                    split.busiestWorkerMicros += busiest;
                    // The engine's own timings are read on this thread right after the callback
                    // returned, before the next block can replace them.
                    split.preMicros += engine.preMicros;
                    split.channelsMicros += engine.channelsMicros;
                    split.poolMicros += (double) engine.poolTicks * microsPerTick;
                    split.stageBMicros += (double) engine.stageBTicksTotal * microsPerTick;
                    split.masterMicros += engine.masterMicros;
                    // A 1000 µs block in a period of 1333 µs is stored as 0.75.
                    loads.push_back (micros * 1.0e-6 / period.count());
                    if (kept)
                        keptLoads.push_back (loads.back());
                }
                next += step;
                // As in the soak's paced thread, a late block shifts the schedule instead of
                // making the next ones bunch up.
                if (next < t1)
                    next = t1;
            }
            const double wall = std::chrono::duration<double> (Clock::now() - wallStart).count();
            const double cpuSpent = processCpuSeconds() - cpuStart;
            split.cpuCores = wall > 0.0 ? cpuSpent / wall : 0.0;
            split.cpuMicrosPerBlock = total > 0 ? cpuSpent * 1.0e6 / (double) total : 0.0;
            split.pooledWavesPerBlock = total > 0 ? (double) (engine.pooledWaveCount.load() - pooledWavesStart) / (double) total : 0.0;
        });
    audio.join();
    // The workers go before the channels, and the channels leave the engine before their records
    // are destroyed at the end of the function.
    engine.setMultiCore (0);
    for (auto& c : channels)
        engine.removeChannel (c.get());

    BenchResult r = split;
    // Happens when the asked time is shorter than one block; it avoids dividing by zero and taking
    // the last element of an empty list.
    if (loads.empty())
        return r;
    const auto blocks = (double) loads.size();
    // The CPU and wave figures are not in this list, because the thread has already turned them
    // into ratios.
    for (double* sum : { &r.preMicros, &r.channelsMicros, &r.poolMicros, &r.stageBMicros, &r.masterMicros, &r.audioThreadJobMicros,
                         &r.busiestWorkerMicros, &r.allWorkersMicros })
        *sum /= blocks;
    double sum = 0.0;
    for (double l : loads)
        sum += l;
    r.mean = sum / (double) loads.size();
    std::sort (loads.begin(), loads.end());
    // The loads are sorted by now. Of 1000 blocks this takes index 989, leaving ten slower ones
    // above it.
    r.p99 = loads[(size_t) ((double) (loads.size() - 1) * 0.99)];
    r.worst = loads.back();
    // Zero when no block kept all its processors, which says that nothing was measured and not
    // that blocks were fast.
    r.worstKept = keptLoads.empty() ? 0.0 : *std::max_element (keptLoads.begin(), keptLoads.end());
    r.lostBlocks = (int64_t) (loads.size() - keptLoads.size());
    return r;
}
} // namespace

// Goes through 12 mixes, each without workers and then with them, and prints as it goes. It has no
// pass mark, so it returns 0 whatever the figures are.
int runBench (const BenchOptions& options)
{
    std::printf ("engine bench: 48000 Hz, callbacks paced at the block period, %.1f s per case; figures are fractions of the block;\n"
                 "worst-kept is the worst block in which no engine thread lost its processor for 200 us or more, lost-blocks "
                 "counts the others\n",
                 options.secondsPerCase);
    for (int blockSize : { 64, 256 })
        for (auto inserts : { Inserts::fourPerChannel, Inserts::fxChainOfSix })
            for (int channels : { 16, 64, 128 })
            {
                // Filters left at 0 for block and channels, or below 0 for inserts, let everything
                // through; inserts need the other value because 0 is a real choice there.
                if ((options.onlyBlock > 0 && blockSize != options.onlyBlock) || (options.onlyChannels > 0 && channels != options.onlyChannels)
                    || (options.onlyInserts >= 0 && (int) inserts != options.onlyInserts))
                    continue;
                BenchResult results[2];
                // The first run is the single-threaded reference and the second the pooled one,
                // with 7 workers unless a number is asked for.
                const int workerCounts[2] = { 0, options.onlyWorkers > 0 ? options.onlyWorkers : 7 };
                for (int w = 0; w < 2; ++w)
                {
                    // Below 0 runs both, 0 just the case without workers, and 5 just the case with
                    // 5. A skipped case keeps a mean of 0.
                    if (options.onlyWorkers >= 0 && (workerCounts[w] == 0) != (options.onlyWorkers == 0))
                        continue;
                    results[w] = benchCase (channels, workerCounts[w], blockSize, inserts, options.secondsPerCase);
                    char pooled[96];
                    if (workerCounts[w] == 0)
                        std::snprintf (pooled, sizeof (pooled), "no workers");
                    else if (results[w].pooledWavesPerBlock > 0.0)
                        std::snprintf (pooled, sizeof (pooled), "pooled %.2f waves a block", results[w].pooledWavesPerBlock);
                    else
                        std::snprintf (pooled, sizeof (pooled), "never pooled (every wave under the pooling threshold)");
                    std::printf ("engine channels=%d inserts=%s block=%d workers=%d mean=%.3f p99=%.3f worst=%.3f "
                                 "worst-kept=%.3f lost-blocks=%lld cpu=%.2f cores (%.1f us a block), %s\n",
                                 channels, inserts == Inserts::fourPerChannel ? "comp+eq+reverb+delay" : "fxchain6", blockSize,
                                 workerCounts[w], results[w].mean, results[w].p99, results[w].worst, results[w].worstKept,
                                 (long long) results[w].lostBlocks, results[w].cpuCores, results[w].cpuMicrosPerBlock, pooled);
                    const auto& t = results[w];
                    std::printf ("  us per block: before the channels %.1f, channels %.1f (pooled %.1f, fader and output stage %.1f, "
                                 "input stages on the audio thread %.1f, on the busiest worker %.1f, on all workers %.1f), "
                                 "Masters and output %.1f\n",
                                 t.preMicros, t.channelsMicros, t.poolMicros, t.stageBMicros, t.audioThreadJobMicros, t.busiestWorkerMicros,
                                 t.allWorkersMicros, t.masterMicros);
                    std::fflush (stdout);
                }
                // Needs both cases. Means of 0.60 and 0.20 give a speed-up of 3.00; a CPU ratio
                // above 1 is the extra work that sharing cost.
                if (results[0].mean > 0.0 && results[1].mean > 0.0)
                    std::printf ("  speed-up with %d workers: %.2f x; process CPU over one thread's for the same blocks: %.2f x\n", workerCounts[1],
                                 results[0].mean / results[1].mean,
                                 results[0].cpuMicrosPerBlock > 0.0 ? results[1].cpuMicrosPerBlock / results[0].cpuMicrosPerBlock : 0.0);
            }
    return 0;
}

// Builds one Soak for one run. The counters, the seed's sequence and the engine live and end with
// it, so runs do not affect each other through them.
int runSoak (const SoakOptions& options)
{
    Soak soak (options);
    return soak.run();
}
} // namespace EngineSoak
