#pragma once

// media/lyrics (library zantu_media_lyrics): karaoke lyrics made on the
// machine for the songs of the media library's "Karaoke" playlist.
// Karaoke::Engine is the one lyrics engine: the thread "Zantu Mix Lyrics" (low
// priority) makes one song at a time through a Maker, in playlist order, and
// keeps each song's state, progress and message; it owns the in-memory copies
// of the lyric library's "index.json" and "languages.json" (LyricLibrary.h).
// Services layer: platform, the texts and JUCE's core and audio modules.
//
// Threads: every public operation may be called from any thread (the views
// call the queries from message-thread timers). The engine's recursive mutex
// guards the maps, the job list and the folder; it is held only for short
// look-ups and updates, never while a model downloads or a song is decoded or
// recognised. The Maker runs on the engine thread only.

#include "media/lyrics/LyricLibrary.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace Karaoke
{
/** One song to make lyrics for: its library key, its audio file, its title and its artist
    (empty when the library has none). */
struct Job
{
    juce::String key;
    juce::String file;
    juce::String title;
    juce::String artist;
    bool operator== (const Job& o) const { return key == o.key && file == o.file && title == o.title && artist == o.artist; }
};

enum class LyricsState : int32_t
{
    none = 0,
    waiting = 1,
    making = 2,
    ready = 3,
    failed = 4
};

struct SongState
{
    LyricsState state = LyricsState::none;
    float progress = 0.0f; ///< 0..1, the part of the job done
    juce::String message;
};

class Engine;

/** The work of one job. make runs on the engine thread; it reports through Engine::setState and
    stores through Engine::saveLyrics, and returns soon after Engine::stopRequested turns true.
    releaseResources frees what make keeps loaded between jobs (the recognition model); the
    engine calls it when no song is waiting, and after its thread has stopped. */
class Maker
{
public:
    virtual ~Maker() = default;
    virtual void make (Engine& engine, const Job& job) = 0;
    virtual void releaseResources() {}
};

class Engine : private juce::Thread
{
public:
    /** The process's one engine, made on first use with the transcription maker. */
    static Engine& instance();

    /** An engine whose jobs run through the maker (tests give their own). */
    explicit Engine (std::unique_ptr<Maker> maker);
    /** As shutdown. */
    ~Engine() override;

    void setEnabled (bool on);
    bool isEnabled() const { return enabled.load(); }

    /** The media library's data folder and the songs of its "Karaoke" playlist, in order. */
    void setLibrary (const juce::File& folder, std::vector<Job> jobs);

    LyricsState stateOf (const juce::String& key) const;
    float progressOf (const juce::String& key) const;
    juce::String messageOf (const juce::String& key) const;
    /** The song's LRC file when it is indexed and exists, else an empty file. */
    juce::File lyricsFileFor (const juce::String& key) const;
    /** Changes after every change a view could show; its value means nothing else. */
    int revision() const { return revisionCount.load(); }

    /** Queues a song of the playlist that is not being made now to be made again (the editor's
        "Regenerate"); true when it was queued. */
    bool regenerate (const juce::String& key);
    /** A song renamed in the library keeps its lyric file, language and state. */
    void moveSong (const juce::String& oldKey, const juce::String& newKey);

    juce::String languageOf (const juce::String& key) const;
    juce::String defaultLanguage() const;
    void setSongLanguage (const juce::String& key, const juce::String& code);
    void setDefaultLanguage (const juce::String& code);

    /** Stops the job being made and the thread, waiting at most timeoutMs; the thread is not
        started again. A job that ignores the stop is left to finish on its own (never killed):
        false then, and what the maker holds is not freed under it. */
    bool shutdown (int timeoutMs = shutdownBoundMs);
    static constexpr int shutdownBoundMs = 8000;

    // For the maker, on the engine thread.
    /** Sets the song's record and counts up the revision. */
    void setState (const Job& job, LyricsState state, const juce::String& message, float progress);
    /** True when the job being made should stop: a stop was asked or the thread is ending. */
    bool stopRequested() const { return abortCurrent.load() || threadShouldExit(); }
    /** True when the thread is ending (a download stops for this only). */
    bool exitRequested() const { return threadShouldExit(); }
    /** The song's LRC file name: its indexed one, else a new one no other song holds. */
    juce::String lyricsFileNameFor (const Job& job) const;
    /** The song's own lyrics language, else the default. */
    juce::String recognitionLanguageFor (const juce::String& key) const;
    /** Writes the sheet with its complete flag under the name and indexes it; false when the
        file could not be written (then nothing is indexed). */
    bool saveLyrics (const Job& job, const juce::String& fileName, Lyrics& sheet, bool complete);
    juce::File lyricsFolder() const;

private:
    void run() override;
    void saveLanguages();
    void bump() { revisionCount.fetch_add (1); }
    void startIfIdle();
    SongState& record (const juce::String& key);

    juce::CriticalSection mutex;
    juce::File folder;
    std::vector<Job> jobs;
    std::map<juce::String, SongState, ByteOrder> states;
    KeyMap index;
    KeyMap languages;
    juce::String defaultCode { "auto" };
    std::atomic<int> revisionCount { 1 };
    std::atomic<bool> abortCurrent { false };
    std::atomic<bool> enabled { true };
    juce::String currentKey;
    /** Songs asked for again whose stored complete file must not turn them ready. */
    std::set<juce::String, ByteOrder> remake;
    juce::WaitableEvent wake;
    std::unique_ptr<Maker> maker;
    bool shutDown = false; // under mutex
    bool makerStuck = false; // the thread outlived a shutdown; the maker is left alone
};
} // namespace Karaoke
