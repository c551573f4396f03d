/*
 * A background thread keeps publishing the list of running applications, and each call of
 * synchronise brings the registry and the captures into line with the newest list and the wanted
 * hashes. A capture pairs a backend tap with one slot: the tap writes frames into the slot's fifo,
 * and the slot's atomic sourceId tells the engine whose sound it holds. synchronise has to be
 * called again and again, because settling, retries and muted restarts are finished by later
 * passes.
 */
#include "hardware/capture/AppCaptureManager.h"

#include "hardware/capture/AppRegistry.h"
#include "platform/ThreadStop.h"

#include <algorithm>

namespace
{
constexpr int applicationBase = 0x50000000;
constexpr int firstRoomInput = 0x58000000, lastRoomInput = 0x58000010;
constexpr int padsEntry = 0x0FFFFFF1, mediaEntry = 0x0FFFFFF2;
} // namespace

AppCaptureManager::AppCaptureManager (Slots& slotsIn, std::unique_ptr<platform::AppCaptureBackend> backendIn)
    : slots (slotsIn), backend (std::move (backendIn))
{
    // Started in the body, once backend is set, because run() reads it through owner.
    lister.startThread (juce::Thread::Priority::low);
}

AppCaptureManager::~AppCaptureManager()
{
    for (auto& capture : captures)
        stop (capture);
    captures.clear();
    // The lister calls into backend, so it has to end before the members are destroyed.
    platform::stopThreadWaiting (lister, 3000);
}

// Application ids have 5 as their top four bits: 0x50001234 gives 0x1234, while the room input
// 0x58000005 gives 0. The cast to unsigned keeps a negative id from shifting in sign bits.
int AppCaptureManager::wantedHashOfInput (int inputId)
{
    if ((((juce::uint32) inputId) >> 28) != 5u || (inputId >= firstRoomInput && inputId <= lastRoomInput))
        return 0;
    return inputId - applicationBase;
}

// Extra entries hold the bare hash, without the base that input ids carry.
int AppCaptureManager::wantedHashOfExtra (int entry)
{
    return entry > 0 && entry != padsEntry && entry != mediaEntry ? entry : 0;
}

void AppCaptureManager::writeCaptureFrames (void* slot, const float* interleaved, int frames, int channels)
{
    static_cast<CrossDeviceFifo*> (slot)->write (interleaved, frames, channels);
}

void AppCaptureManager::stop (Capture& capture)
{
    // The id is cleared before the tap goes, so the slot is no longer announced when its writer
    // disappears. The entry stays in captures; the caller removes it.
    slots[(size_t) capture.slot].sourceId.store (0, std::memory_order_release);
    capture.tap.reset();
}

// Gives false when no slot is free or the backend fails. Only a backend failure is noted in
// lastFailure, so a lack of slots is tried again at the next pass without a delay.
bool AppCaptureManager::start (int hash, const std::vector<juce::uint32>& processes)
{
    int free = -1;
    for (int k = 0; k < numSlots && free < 0; ++k)
    {
        const bool taken = std::any_of (captures.begin(), captures.end(), [k] (const Capture& c)
                                        { return c.slot == k; });
        if (! taken && slots[(size_t) k].sourceId.load (std::memory_order_acquire) == 0)
            free = k;
    }
    if (free < 0)
        return false;

    auto& slot = slots[(size_t) free];
    // Read once, so that the mute recorded in the capture is the one the tap was started with.
    const bool withMute = mute.load();
    juce::String error;
    auto tap = backend != nullptr ? backend->startCapture (processes, withMute, writeCaptureFrames, &slot, error) : nullptr;
    if (tap == nullptr)
    {
        lastFailure[hash] = clock();
        // insert succeeds only for a hash not yet in the set, so repeated retries of one
        // application do not repeat the message.
        if (reported.insert (hash).second && onError != nullptr)
            onError (error.isNotEmpty() ? error : (backend != nullptr ? backend->unsupportedReason() : juce::String (platform::appCaptureUnsupportedText)));
        return false;
    }
    // Rate and generation first: the engine starts reading the slot once it sees the hash.
    slot.restartWriter (tap->sampleRate > 0.0 ? tap->sampleRate : 48000.0);
    slot.sourceId.store (hash, std::memory_order_release);

    Capture capture;
    capture.hash = hash;
    capture.slot = free;
    capture.tap = std::move (tap);
    capture.processes = processes;
    capture.mute = withMute;
    captures.push_back (std::move (capture));
    return true;
}

// The result tells whether the applications or their names changed, not whether a capture was
// started or stopped.
bool AppCaptureManager::synchronise (const std::set<int>& wanted)
{
    std::vector<RunningApp> list;
    // Before the first list is published nothing is touched; an empty list would look as if every
    // application had ended.
    if (! lister.latest (list))
        return false;

    bool changed = false;
    auto& registry = AppRegistry::records();
    for (auto& [hash, record] : registry)
        record.running = false;
    std::map<int, std::vector<juce::uint32>> processesOf;
    for (const auto& app : list)
    {
        const int h = appKeyHash (app.key);
        const auto it = registry.find (h);
        // The running flags were just cleared, so runningBefore is what tells a newly started
        // application from one that was already running.
        if (it == registry.end() || (! it->second.running && runningBefore.count (h) == 0) || it->second.displayName != app.name)
            changed = true;
        registry[h] = { app.key, app.name, true };
        // Sorted so that the comparison with a capture's processes ignores the order in which they
        // were listed.
        auto sorted = app.processes;
        std::sort (sorted.begin(), sorted.end());
        processesOf[h] = std::move (sorted);
    }
    std::set<int> runningNow;
    for (const auto& [hash, record] : registry)
        if (record.running)
            runningNow.insert (hash);
    // Catches applications that ended, which the loop over the list never meets.
    if (runningNow != runningBefore)
        changed = true;
    runningBefore = std::move (runningNow);

    const auto now = clock();
    const bool muteNow = mute.load();
    restartNextPass.clear();
    for (auto it = captures.begin(); it != captures.end();)
    {
        auto& c = *it;
        // A mute switched while the capture runs moves only the application's streams; a tap
        // that cannot do that is made afresh below.
        if (c.mute != muteNow && c.tap != nullptr && c.tap->switchMute (muteNow))
            c.mute = muteNow;
        const auto found = processesOf.find (c.hash);
        bool keep = false;
        if (wanted.count (c.hash) != 0 && found != processesOf.end() && c.mute == muteNow)
        {
            const auto& p = found->second;
            if (p == c.processes)
            {
                c.pending = false;
                keep = true;
            }
            else if (c.pending && p == c.pendingProcesses)
            {
                // A changed process set must hold for processSettleMs before the tap is remade;
                // until then the old tap runs on. The unsigned difference survives a counter wrap:
                // 5 - 4294967290 gives 11.
                keep = (juce::uint32) (now - c.pendingSince) <= processSettleMs;
            }
            else
            {
                // A further change starts the wait afresh, and a return to the captured set
                // cancels it above.
                c.pending = true;
                c.pendingProcesses = p;
                c.pendingSince = now;
                keep = true;
            }
        }
        if (keep)
        {
            ++it;
            continue;
        }
        // A muted application is on its way back to its own sink: it is tapped again at the
        // next pass, once the sound server has moved it.
        if (c.mute)
            restartNextPass.insert (c.hash);
        stop (c);
        it = captures.erase (it);
    }

    // Runs after the stops, so slots freed in this pass can be used at once. An unmuted capture
    // that was dropped for new processes is therefore restarted in the same pass.
    for (const int h : wanted)
    {
        const auto found = processesOf.find (h);
        if (found == processesOf.end())
            continue;
        if (std::any_of (captures.begin(), captures.end(), [h] (const Capture& c)
                         { return c.hash == h; }))
            continue;
        if (restartNextPass.count (h) != 0)
            continue;
        if (const auto failed = lastFailure.find (h); failed != lastFailure.end() && (juce::uint32) (now - failed->second) < retryAfterFailureMs)
            continue;
        start (h, found->second);
    }
    return changed;
}

//==================================================================================================
void AppCaptureManager::AppLister::run()
{
    while (! threadShouldExit())
    {
        // Listing is done outside the lock, so a slow backend does not hold up latest().
        auto found = owner.backend != nullptr ? owner.backend->listApplications() : std::vector<RunningApp>();
        {
            const juce::ScopedLock hold (lock);
            published = std::move (found);
            publishedOnce = true;
            ++publishedCount;
        }
        wait (listIntervalMs);
    }
}

// Copies the list and leaves it in place, so calls between two listings get the same one.
bool AppCaptureManager::AppLister::latest (std::vector<RunningApp>& out) const
{
    const juce::ScopedLock hold (lock);
    if (! publishedOnce)
        return false;
    out = published;
    return true;
}

int AppCaptureManager::AppLister::publications() const
{
    const juce::ScopedLock hold (lock);
    return publishedCount;
}
