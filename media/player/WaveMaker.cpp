/*
 * Takes song paths on the message thread, queues the jobs they need and lets background threads
 * turn them into cache files. A worker moves a path from a queue to inProgress, runs the job
 * without holding the lock, takes the path out again and posts the outcome to the message thread.
 * The lock guards the queues and inProgress, while the list of workers belongs to the message
 * thread. Results travel with a weak reference, so a late one finds no maker and does nothing.
 */
#include "media/player/WaveMaker.h"

#include "platform/media/MediaAudioFormat.h"

class PlayerLib::WaveMaker::Worker : public juce::Thread
{
public:
    explicit Worker (WaveMaker& m) : juce::Thread ("Zantu Mix waveform cache"), maker (m)
    {
        platform::media::registerPlayerFormats (formats);
    }

    ~Worker() override
    {
        // notify ends the pause in work at once. The thread uses maker and formats, so it has to
        // be joined before either goes, however long a read takes.
        signalThreadShouldExit();
        notify();
        // Jobs check the exit request before every read; waiting for that is never cut short by a kill.
        while (! waitForThreadToExit (4000))
            DBG ("waveform cache worker still finishing a read");
    }

    void run() override { maker.work (*this); }

    WaveMaker& maker;
    juce::AudioFormatManager formats;
};

PlayerLib::WaveMaker::WaveMaker (Options o) : options (std::move (o)) { self = this; }

PlayerLib::WaveMaker::~WaveMaker()
{
    // All workers are told to stop before the first is joined, so their last reads end side by
    // side. The explicit clear is needed too: members die in reverse order, so the lists and the
    // lock would go before the threads that use them.
    for (auto& w : workers)
        w->signalThreadShouldExit();
    for (auto& w : workers)
        w->notify();
    workers.clear();
    masterReference.clear();
}

int PlayerLib::WaveMaker::workerCountFor (int physicalCores)
{
    if (physicalCores < 3)
        return 1;
    if (physicalCores < 8)
        return physicalCores - 2;
    return 6;
}

void PlayerLib::WaveMaker::enqueue (const juce::String& songPath, bool priority)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (cacheFileFor (songPath).existsAsFile() && loudnessFileFor (songPath).existsAsFile())
        return;
    {
        // A song that a worker has is passed over, priority or not; its other job, if queued,
        // keeps its place.
        const juce::ScopedLock l (lock);
        if (inProgress.contains (songPath, true))
            return;
        const bool previewExists = previewFileFor (songPath).existsAsFile();
        if (priority)
        {
            previewQueue.removeString (songPath, false);
            fullQueue.removeString (songPath, false);
            // The song's length is not known here, so a short one gets a preview job too, which
            // makePreviewCache turns down once the reader is open.
            if (! previewExists)
                previewQueue.insert (0, songPath);
            fullQueue.insert (0, songPath);
        }
        else
        {
            if (! previewExists && ! previewQueue.contains (songPath, true))
                previewQueue.add (songPath);
            if (! fullQueue.contains (songPath, true))
                fullQueue.add (songPath);
        }
    }
    if (workers.empty())
    {
        const int cores = options.physicalCores ? options.physicalCores() : juce::SystemStats::getNumPhysicalCpus();
        const int count = workerCountFor (cores);
        for (int i = 0; i < count; ++i)
        {
            workers.push_back (std::make_unique<Worker> (*this));
            workers.back()->startThread (juce::Thread::Priority::low);
        }
    }
    for (auto& w : workers)
        w->notify();
}

bool PlayerLib::WaveMaker::loadWaveform (const juce::String& songPath, WaveData& out)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (readWaveFile (cacheFileFor (songPath), out))
        return true;
    const bool preview = readPreviewFile (previewFileFor (songPath), out);
    enqueue (songPath, true);
    return preview;
}

juce::StringArray PlayerLib::WaveMaker::previewQueueCopy() const
{
    const juce::ScopedLock l (lock);
    return previewQueue;
}

juce::StringArray PlayerLib::WaveMaker::fullQueueCopy() const
{
    const juce::ScopedLock l (lock);
    return fullQueue;
}

// work moves a path from its queue to inProgress under one hold of the lock, so no song is missed
// in between. A job's callback may still be pending when this turns true.
bool PlayerLib::WaveMaker::idle() const
{
    const juce::ScopedLock l (lock);
    return previewQueue.isEmpty() && fullQueue.isEmpty() && inProgress.isEmpty();
}

void PlayerLib::WaveMaker::work (Worker& worker)
{
    while (! worker.threadShouldExit())
    {
        juce::String path;
        bool full = false;
        {
            const juce::ScopedLock l (lock);
            // Waiting previews go before full jobs, so long songs get a rough picture early even
            // when many are queued.
            if (! previewQueue.isEmpty())
            {
                path = previewQueue[0];
                previewQueue.remove (0);
            }
            else if (! fullQueue.isEmpty())
            {
                path = fullQueue[0];
                fullQueue.remove (0);
                full = true;
            }
            if (path.isNotEmpty())
                inProgress.add (path);
        }
        if (path.isEmpty())
        {
            // Waits without the lock, until a notify or for half a second, and then looks at the
            // queues again.
            worker.wait (500);
            continue;
        }
        bool unreadable = false;
        const bool wrote = runJob (worker, path, full, unreadable);
        {
            // Only this job's entry: another worker may be making the song's other file.
            const juce::ScopedLock l (lock);
            inProgress.remove (inProgress.indexOf (path));
        }
        // Some jobs end without a callback: a song too short for a preview, a failed write, a stop
        // request. A song that cannot be opened may be reported twice, once by each of its jobs.
        if (wrote)
        {
            const juce::WeakReference<WaveMaker> weak (self);
            juce::MessageManager::callAsync ([weak, path, full]
                                             {
                                                 if (auto* m = weak.get())
                                                     if (m->onReady)
                                                         m->onReady (juce::File (path), full); });
        }
        else if (unreadable)
        {
            const juce::WeakReference<WaveMaker> weak (self);
            juce::MessageManager::callAsync ([weak, path]
                                             {
                                                 if (auto* m = weak.get())
                                                     if (m->onUnreadable)
                                                         m->onUnreadable (juce::File (path)); });
        }
    }
}

bool PlayerLib::WaveMaker::runJob (Worker& worker, const juce::String& path, bool full, bool& unreadable)
{
    const juce::File song (path);
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (options.openReader)
        reader = options.openReader (worker.formats, song);
    else
    {
        juce::String whyNot;
        reader = platform::media::openSongReader (worker.formats, song, whyNot);
    }
    if (reader == nullptr)
    {
        unreadable = true;
        return false;
    }
    const ExitCheck exit = [&worker]
    { return worker.threadShouldExit(); };
    return full ? makeFullCache (*reader, path, exit) : makePreviewCache (*reader, path, exit);
}
