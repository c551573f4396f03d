/*
 * Keeps a queue of songs and works through it on one thread. setLibrary and regenerate turn
 * records to waiting, run takes the first waiting song in list order and hands it to the maker,
 * and the maker reports back through setState and saveLyrics. Callers and thread share the
 * records, the job list and the index under the mutex, while the on/off switch, the stop request
 * and the revision are atomics read without it.
 */
#include "media/lyrics/Engine.h"

#include "platform/TextFiles.h"

namespace
{
using Karaoke::LyricsState;

// A lyric sheet is a few kilobytes; a file far larger is not one to read whole.
constexpr juce::int64 maxSheetBytes = 8 * 1024 * 1024;

// A file that yields no text, or a sheet without its complete flag, counts as unfinished, so
// setLibrary queues the song again when the engine is on.
bool isCompleteSheet (const juce::File& file)
{
    const auto text = platform::readTextFile (file, maxSheetBytes);
    return text && Karaoke::parseLrc (*text).complete;
}
} // namespace

// wake resets itself after releasing one wait. A signal sent while the thread is busy is kept and
// ends its next wait at once, so a song queued between the scan and the wait is not missed.
Karaoke::Engine::Engine (std::unique_ptr<Maker> m)
    : juce::Thread ("Zantu Mix Lyrics"), wake (false), maker (std::move (m))
{
    jassert (maker != nullptr);
}

Karaoke::Engine::~Engine()
{
    shutdown();
    if (isThreadRunning())
    {
        // A job that never returned: it still uses this object, so wait for it rather than
        // free what it works on; the process's exit watchdog ends a job that hangs for good.
        while (! waitForThreadToExit (1000))
        {
        }
    }
}

// Call with the mutex held. An unknown key gets a fresh record in state none, and the reference
// stays valid while other keys are added, as a map does not move its entries.
Karaoke::SongState& Karaoke::Engine::record (const juce::String& key)
{
    return states[key];
}

void Karaoke::Engine::startIfIdle()
{
    // Under mutex.
    if (! shutDown && ! isThreadRunning())
        startThread (juce::Thread::Priority::low);
}

void Karaoke::Engine::setEnabled (bool on)
{
    // The exchange gives the old value, so a call that changes nothing stops here and does not
    // touch the queue or the revision.
    if (enabled.exchange (on) == on)
        return;
    if (on)
    {
        const juce::ScopedLock sl (mutex);
        // Only songs in state none are queued; ready and failed ones keep their result.
        for (const auto& job : jobs)
            if (auto& r = record (job.key); r.state == LyricsState::none)
                r.state = LyricsState::waiting;
        if (! jobs.empty())
            startIfIdle();
    }
    else
    {
        abortCurrent.store (true);
        const juce::ScopedLock sl (mutex);
        // A song in state making is left alone here, as its record is the maker's to settle.
        for (auto& [key, r] : states)
            if (r.state == LyricsState::waiting)
                r.state = LyricsState::none;
    }
    bump();
    // Also needed when switching off: the thread wakes, finds nothing to take and lets the maker
    // free its resources.
    wake.signal();
}

void Karaoke::Engine::setLibrary (const juce::File& newFolder, std::vector<Job> newJobs)
{
    {
        const juce::ScopedLock sl (mutex);
        if (newFolder != folder)
        {
            // Set before lyricsFolder is called, which builds its path from this member. The old
            // records and requests go, since they describe songs of the former folder.
            folder = newFolder;
            states.clear();
            remake.clear();
            const auto lyrics = lyricsFolder();
            index = readIndex (lyrics);
            languages = readLanguages (lyrics, defaultCode);
            bump();
            wake.signal();
        }
    }

    const juce::ScopedLock sl (mutex);
    // The song being made is no longer in the list, so its job is asked to stop. One that merely
    // changed its place carries on.
    if (currentKey.isNotEmpty()
        && std::none_of (newJobs.begin(), newJobs.end(), [this] (const Job& j)
                         { return j.key == currentKey; }))
        abortCurrent.store (true);

    jobs = std::move (newJobs);
    const bool on = enabled.load();
    for (const auto& job : jobs)
    {
        auto& r = record (job.key);
        const auto stored = lyricsFileFor (job.key);
        if (stored.existsAsFile())
        {
            // The maker is reporting on this song, so an older sheet on disk must not overwrite
            // its state.
            if (r.state == LyricsState::making)
                continue;
            // A song asked for again keeps waiting until it is made, whatever file it has.
            if (remake.count (job.key) != 0 && r.state == LyricsState::waiting)
                continue;
            // A complete sheet gives ready at 1.0. A partial one gives waiting at 0.0, or none
            // while the engine is off.
            if (isCompleteSheet (stored))
                r = { LyricsState::ready, 1.0f, {} };
            else
                r = { on ? LyricsState::waiting : LyricsState::none, 0.0f, {} };
        }
        else if (r.state == LyricsState::none && on)
        {
            // Without a sheet only a song in state none is queued, so a failed one is not tried
            // again each time the list is set.
            r.state = LyricsState::waiting;
        }
    }
    bump();
    startIfIdle();
    wake.signal();
}

// Looks up with find rather than record, so asking about an unknown song adds no entry.
Karaoke::LyricsState Karaoke::Engine::stateOf (const juce::String& key) const
{
    const juce::ScopedLock sl (mutex);
    const auto it = states.find (key);
    return it == states.end() ? LyricsState::none : it->second.state;
}

float Karaoke::Engine::progressOf (const juce::String& key) const
{
    const juce::ScopedLock sl (mutex);
    const auto it = states.find (key);
    return it == states.end() ? 0.0f : it->second.progress;
}

juce::String Karaoke::Engine::messageOf (const juce::String& key) const
{
    const juce::ScopedLock sl (mutex);
    const auto it = states.find (key);
    return it == states.end() ? juce::String() : it->second.message;
}

// Empty until a folder is set; the methods that write test for this first.
juce::File Karaoke::Engine::lyricsFolder() const
{
    const juce::ScopedLock sl (mutex);
    return folder == juce::File() ? juce::File() : folder.getChildFile ("Lyrics");
}

// The lock is taken again inside lyricsFolder, which works because the mutex is recursive. An
// indexed name that is not plain, or whose file is gone, counts as no sheet.
juce::File Karaoke::Engine::lyricsFileFor (const juce::String& key) const
{
    const juce::ScopedLock sl (mutex);
    const auto it = index.find (key);
    if (it == index.end() || folder == juce::File() || ! isPlainLyricsFileName (it->second))
        return {};
    const auto file = lyricsFolder().getChildFile (it->second);
    return file.existsAsFile() ? file : juce::File();
}

bool Karaoke::Engine::regenerate (const juce::String& key)
{
    {
        const juce::ScopedLock sl (mutex);
        const auto it = states.find (key);
        // A song that left the playlist keeps its record, but the thread never takes it again.
        const bool listed = std::any_of (jobs.begin(), jobs.end(), [&key] (const Job& j)
                                         { return j.key == key; });
        if (it == states.end() || it->second.state == LyricsState::making || ! listed)
            return false;
        // The old sheet stays on disk for now. A ready song at 1.0 becomes waiting at 0.0, and its
        // entry in remake keeps setLibrary from reading that sheet and making it ready again
        // before the thread takes it.
        it->second = { LyricsState::waiting, 0.0f, {} };
        remake.insert (key);
    }
    bump();
    wake.signal();
    return true;
}

void Karaoke::Engine::moveSong (const juce::String& oldKey, const juce::String& newKey)
{
    if (oldKey == newKey)
        return;
    juce::File lyrics;
    juce::String indexText;
    {
        const juce::ScopedLock sl (mutex);
        const auto move = [&] (auto& map)
        {
            if (auto node = map.extract (oldKey))
            {
                node.key() = newKey;
                // An entry already under the new key goes first; insert would otherwise refuse the
                // moved one and it would be lost.
                map.erase (newKey);
                map.insert (std::move (node));
            }
        };
        move (index);
        move (languages);
        move (states);
        if (remake.erase (oldKey) != 0)
            remake.insert (newKey);
        for (auto& job : jobs)
            if (job.key == oldKey)
                job.key = newKey;
        // setLibrary looks for currentKey in the new list, so without this a rename during the job
        // would look like a song that left.
        if (currentKey == oldKey)
            currentKey = newKey;
        lyrics = lyricsFolder();
        // The text is made under the lock and written after it, so other threads do not wait for
        // the disk.
        indexText = indexJson (index);
    }
    if (lyrics != juce::File())
        writeLyricsText (lyrics.getChildFile ("index.json"), indexText);
    saveLanguages();
    bump();
}

juce::String Karaoke::Engine::languageOf (const juce::String& key) const
{
    const juce::ScopedLock sl (mutex);
    const auto it = languages.find (key);
    return it == languages.end() ? juce::String() : it->second;
}

juce::String Karaoke::Engine::defaultLanguage() const
{
    const juce::ScopedLock sl (mutex);
    return defaultCode;
}

juce::String Karaoke::Engine::recognitionLanguageFor (const juce::String& key) const
{
    // Held over both look-ups, so the song's own code and the default belong to the same moment.
    const juce::ScopedLock sl (mutex);
    const auto own = languageOf (key);
    return own.isNotEmpty() ? own : defaultCode;
}

void Karaoke::Engine::setSongLanguage (const juce::String& key, const juce::String& code)
{
    {
        const juce::ScopedLock sl (mutex);
        if (code.isNotEmpty())
            languages[key] = code;
        else
            languages.erase (key);
    }
    saveLanguages();
    bump();
}

void Karaoke::Engine::setDefaultLanguage (const juce::String& code)
{
    {
        const juce::ScopedLock sl (mutex);
        // An empty code is stored as "auto", so this method never leaves the default empty.
        defaultCode = code.isNotEmpty() ? code : juce::String ("auto");
    }
    saveLanguages();
    bump();
}

// Call after releasing the mutex, so that the write happens outside it. Without a folder nothing
// is written and the choice lives in memory only.
void Karaoke::Engine::saveLanguages()
{
    juce::File lyrics;
    juce::String text;
    {
        const juce::ScopedLock sl (mutex);
        lyrics = lyricsFolder();
        text = languagesJson (languages, defaultCode);
    }
    if (lyrics != juce::File())
        writeLyricsText (lyrics.getChildFile ("languages.json"), text);
}

// A song made again gets its indexed name and so replaces its own sheet. A new name is not
// reserved here; it enters the index in saveLyrics.
juce::String Karaoke::Engine::lyricsFileNameFor (const Job& job) const
{
    const juce::ScopedLock sl (mutex);
    if (const auto it = index.find (job.key); it != index.end())
        return it->second;
    return uniqueLyricsFileName (job.title, job.key, index);
}

// Sets the flag on the caller's sheet too. The sheet is written before the index changes, so a
// failed write adds no entry. A part saved with complete false is found unfinished by the next
// setLibrary.
bool Karaoke::Engine::saveLyrics (const Job& job, const juce::String& fileName, Lyrics& sheet, bool complete)
{
    sheet.complete = complete;
    const auto lyrics = lyricsFolder();
    if (lyrics == juce::File() || ! isPlainLyricsFileName (fileName)
        || ! writeLyricsText (lyrics.getChildFile (fileName), writeLrc (sheet)))
        return false;

    juce::String indexText;
    {
        const juce::ScopedLock sl (mutex);
        index[job.key] = fileName;
        indexText = indexJson (index);
    }
    writeLyricsText (lyrics.getChildFile ("index.json"), indexText);
    bump();
    return true;
}

void Karaoke::Engine::setState (const Job& job, LyricsState state, const juce::String& message, float progress)
{
    {
        const juce::ScopedLock sl (mutex);
        // Replaces the whole record, so an earlier message or progress does not linger. SongState
        // holds progress before message, the reverse of the parameters.
        record (job.key) = { state, progress, message };
    }
    bump();
}

bool Karaoke::Engine::shutdown (int timeoutMs)
{
    {
        const juce::ScopedLock sl (mutex);
        // Set first and under the mutex, so startIfIdle cannot start the thread again once the
        // stop is under way.
        shutDown = true;
    }
    abortCurrent.store (true);
    signalThreadShouldExit();
    // The idle thread waits without a timeout and would not notice the exit flag until signalled.
    wake.signal();
    // Never stopThread: past its bound it kills the thread, which could leave the mutex taken
    // or a file half written. A job that ignores the stop finishes on its own.
    if (! waitForThreadToExit (timeoutMs))
    {
        makerStuck = true;
        return false;
    }
    // After one timed-out call this stays skipped, even when a later call finds the thread ended.
    if (! makerStuck)
        maker->releaseResources();
    return true;
}

void Karaoke::Engine::run()
{
    while (! threadShouldExit())
    {
        std::optional<Job> job;
        {
            const juce::ScopedLock sl (mutex);
            if (enabled.load())
                for (const auto& j : jobs)
                    if (const auto it = states.find (j.key); it != states.end() && it->second.state == LyricsState::waiting)
                    {
                        // A copy, since setLibrary may replace the list while the song is being
                        // made.
                        job = j;
                        currentKey = j.key;
                        // Cleared as the job is taken: a stop asked for a song that left the
                        // playlist before now was meant for the one before it.
                        abortCurrent.store (false);
                        remake.erase (j.key);
                        break;
                    }
        }

        if (job)
        {
            // Runs without the mutex, so queries go on during a long job. The maker must move the
            // record on from waiting, or the next pass takes the same song again.
            maker->make (*this, *job);
            const juce::ScopedLock sl (mutex);
            currentKey.clear();
            continue;
        }

        // Catches records that turned waiting after setEnabled had cleared them, so no song shows
        // as queued while the engine is off.
        bool reset = false;
        {
            const juce::ScopedLock sl (mutex);
            if (! enabled.load())
                for (auto& [key, r] : states)
                    if (r.state == LyricsState::waiting)
                    {
                        r.state = LyricsState::none;
                        reset = true;
                    }
        }
        if (reset)
            bump();
        // Reached on every wake that finds no song, so the maker must bear repeated calls.
        maker->releaseResources();
        wake.wait (-1);
    }
}
