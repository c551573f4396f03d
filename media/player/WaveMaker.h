#pragma once

// PlayerLib::WaveMaker: the queue and the low-priority worker threads
// ("Zantu Mix waveform cache") that make the cache files of WaveCache.h. Two
// queues: previews (songs of 240 s or more get a coarse overview first) and
// full jobs (the 64-frame waveform and the loudness). A request with priority
// goes to the front of both. Workers are made on the first request: 1 for
// fewer than 3 physical cores, cores - 2 below 8, else 6.
//
// enqueue, loadWaveform and onReady run on the message thread; the workers
// touch the three lists only under lock and post their results through
// callAsync, which a gone maker drops. The destructor asks every worker to
// exit and waits for each: a job checks the request before every read, so the
// wait is short, and a thread is never killed.

#include "media/player/WaveCache.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace PlayerLib
{
class WaveMaker
{
public:
    /** How the maker counts cores and opens songs (tests give their own). */
    struct Options
    {
        std::function<int()> physicalCores;
        std::function<std::unique_ptr<juce::AudioFormatReader> (juce::AudioFormatManager&, const juce::File&)> openReader;
    };

    explicit WaveMaker (Options options = {});
    ~WaveMaker();

    /** Workers for a machine with that many physical cores. */
    static int workerCountFor (int physicalCores);

    /** Asks for the cache files of a song; nothing when its main and loudness files exist or a worker has it. */
    void enqueue (const juce::String& songPath, bool priority);

    /** The song's cached waveform (main file, else preview) into out. A missing one is requested with priority
        and false returned; a preview is returned and the full one requested with priority. */
    bool loadWaveform (const juce::String& songPath, WaveData& out);

    /** Called on the message thread once a job wrote its file: the song and true for the full job. */
    std::function<void (const juce::File&, bool full)> onReady;
    /** Called on the message thread when a job found no reader that opens the song. */
    std::function<void (const juce::File&)> onUnreadable;

    /** Copies of the queues, for tests and tools. */
    juce::StringArray previewQueueCopy() const;
    juce::StringArray fullQueueCopy() const;
    int workerCount() const { return (int) workers.size(); }
    /** True when nothing waits and no worker has a song. */
    bool idle() const;

    class Worker;

private:
    void work (Worker& worker);
    /** Makes one file; false when none was written, unreadable set when no reader opened the song. */
    bool runJob (Worker& worker, const juce::String& path, bool full, bool& unreadable);

    const Options options;
    std::vector<std::unique_ptr<Worker>> workers;
    juce::CriticalSection lock;
    juce::StringArray previewQueue, fullQueue, inProgress;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveMaker)
    // Made once on the constructing thread: the framework makes a weak reference's shared
    // pointer lazily and without a lock, so workers copy this one instead of making their own.
    juce::WeakReference<WaveMaker> self;
};
} // namespace PlayerLib
