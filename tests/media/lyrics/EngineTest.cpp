/*
 * Tests the lyrics engine's queue, states, stored files and shutdown with a maker that the test
 * controls. setLibrary and setEnabled hand songs to the engine, whose thread calls
 * LatchMaker::make for one song at a time; the job then waits until the test releases it or the
 * engine asks it to stop. Tests first wait for a known point, such as a running job, and then read
 * states, so that they do not race with that thread. What the maker records is waited for with
 * waitFor, and engine states with eventually. The last test covers how the job list is built from
 * a playlist.
 */
#include "media/lyrics/Engine.h"
#include "media/lyrics/KaraokeJobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Karaoke;
using namespace std::chrono_literals;

namespace
{
// A maker whose jobs the test lets finish one at a time (or all, with autoFinish). A job
// that is stopped goes back to waiting as the real one does; a finished one stores a
// complete sheet of one line and turns ready. ignoreStop makes a job that only the test ends.
struct LatchMaker final : Maker
{
    // Guards what the engine's thread and the test both touch: made, releases, finished and
    // running. The tests set autoFinish and ignoreStop without it, before the engine has a song to
    // make.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<juce::String> made; // keys in the order they were taken
    // Permits not yet used. They may be given ahead: release (3) lets the running job and the next
    // two finish.
    int releases = 0;
    int finished = 0;
    bool autoFinish = false;
    bool ignoreStop = false;
    bool running = false;
    bool releasedWhileRunning = false;

    void make (Engine& engine, const Job& job) override
    {
        // Set before the key goes into made, so a test that has seen the key there can count on
        // the state being making.
        engine.setState (job, LyricsState::making, {}, 0.0f);
        bool stopped = false;
        {
            std::unique_lock<std::mutex> g (lock);
            made.push_back (job.key);
            running = true;
            changed.notify_all();
            while (! autoFinish && releases == 0)
            {
                if (! ignoreStop && engine.stopRequested())
                {
                    stopped = true;
                    break;
                }
                // A stop request does not notify this condition, so the wait is cut into short
                // turns and stopRequested is asked again after each.
                changed.wait_for (g, 1ms);
            }
            // A stopped job leaves its permit for the next one. With autoFinish there may be no
            // permit at all, and the count must not fall below zero.
            if (! stopped && releases > 0)
                --releases;
        }
        if (stopped)
        {
            engine.setState (job, LyricsState::waiting, "The speech engine stopped.", 0.0f);
        }
        else
        {
            Lyrics sheet;
            sheet.title = job.title;
            sheet.lines.push_back ({ 1.0, 2.0, { { "la", 1.0, 2.0 } } });
            if (engine.saveLyrics (job, engine.lyricsFileNameFor (job), sheet, true))
                engine.setState (job, LyricsState::ready, {}, 1.0f);
            else
                engine.setState (job, LyricsState::failed, "The lyrics could not be saved.", 0.0f);
        }
        // Counted after the final state is set, so a test that waits for finished reads the final
        // state. Stopped jobs count as well: a song stopped once and then made adds two.
        const std::lock_guard<std::mutex> g (lock);
        running = false;
        ++finished;
        changed.notify_all();
    }

    void releaseResources() override
    {
        const std::lock_guard<std::mutex> g (lock);
        // Keeps the answer once it is true, so one release during a job is still seen at the end
        // of the test.
        releasedWhileRunning = releasedWhileRunning || running;
    }

    void release (int n = 1)
    {
        const std::lock_guard<std::mutex> g (lock);
        releases += n;
        changed.notify_all();
    }

    // Returns a copy, since the engine's thread may add to the list as soon as the lock is let go.
    std::vector<juce::String> madeKeys()
    {
        const std::lock_guard<std::mutex> g (lock);
        return made;
    }

    // The condition runs with the lock held, so it has to read the fields directly: calling
    // madeKeys or release in it would lock the same mutex twice. Returns false when the time runs
    // out first.
    bool waitFor (std::function<bool()> condition, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> g (lock);
        return changed.wait_for (g, timeout, condition);
    }
};

// Polls, because a change of engine state notifies nobody here. It does not take the maker's lock,
// so the condition may call the engine freely.
template <typename Condition>
bool eventually (Condition condition, std::chrono::milliseconds timeout = 10s)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for (1ms);
    }
    return true;
}

struct LyricsEngineThreads : ::testing::Test
{
    // Just a free name so far; SetUp makes the folder.
    juce::File dir = juce::File::createTempFile ("lyrics-engine");
    // Owned by the engine, so it is valid until engine is reset.
    LatchMaker* maker = nullptr;
    std::unique_ptr<Engine> engine;

    void SetUp() override
    {
        dir.createDirectory();
        auto m = std::make_unique<LatchMaker>();
        maker = m.get();
        engine = std::make_unique<Engine> (std::move (m));
    }

    void TearDown() override
    {
        // Ends a job that ignores stops before the engine is destroyed. The order matters: the
        // reset also frees the maker, and the folder may go once no job can write to it.
        maker->release (1000);
        engine.reset();
        dir.deleteRecursively();
    }

    // The path names no real file; LatchMaker never opens it. The title matters, as new sheets are
    // named after it.
    static Job job (const juce::String& key) { return { key, "/songs/" + key, "Title " + key }; }

    // Puts an LRC file for the key into the library, indexed in "index.json".
    void store (const std::vector<std::pair<juce::String, bool>>& sheets)
    {
        KeyMap index;
        for (const auto& [key, complete] : sheets)
        {
            Lyrics l;
            l.complete = complete;
            l.lines.push_back ({ 0.0, 1.0, { { "x", 0.0, 1.0 } } });
            ASSERT_TRUE (writeLyricsText (dir.getChildFile ("Lyrics/" + key + ".lrc"), writeLrc (l)));
            index[key] = key + ".lrc";
        }
        // An index entry whose file does not exist, which must not count as stored lyrics.
        index["gone"] = "gone.lrc";
        ASSERT_TRUE (writeLyricsText (dir.getChildFile ("Lyrics/index.json"), indexJson (index)));
    }

    // Numbers let several states be compared in one check: 0 is none, 1 waiting, 2 making, 3
    // ready.
    std::vector<int> statesOf (std::initializer_list<const char*> keys)
    {
        std::vector<int> out;
        for (auto k : keys)
            out.push_back ((int) engine->stateOf (k));
        return out;
    }
};
} // namespace

TEST_F (LyricsEngineThreads, StoredFilesDecideTheStatesAtLibrarySync)
{
    store ({ { "full", true }, { "part", false } });
    // Lyrics making off: nothing is queued; complete sheets are ready.
    engine->setEnabled (false);
    engine->setLibrary (dir, { job ("full"), job ("part"), job ("gone"), job ("new") });
    // "part" has a file but an incomplete one, and "gone" an entry but no file, so neither is
    // ready.
    EXPECT_EQ (statesOf ({ "full", "part", "gone", "new", "unknown" }), (std::vector<int> { 3, 0, 0, 0, 0 }));
    EXPECT_EQ (engine->lyricsFileFor ("full"), dir.getChildFile ("Lyrics/full.lrc"));
    EXPECT_EQ (engine->lyricsFileFor ("gone"), juce::File());
    EXPECT_EQ (engine->progressOf ("unknown"), 0.0f);
    EXPECT_EQ (engine->messageOf ("unknown"), "");

    // On: the partial and the missing ones are queued and made in playlist order.
    maker->autoFinish = false;
    engine->setEnabled (true);
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->made.size() == 1; }));
    // The thread has taken "part" and is held there, so the two after it can be seen still
    // waiting.
    EXPECT_EQ (statesOf ({ "full", "part", "gone", "new" }), (std::vector<int> { 3, 2, 1, 1 }));

    // A making song whose file turns complete stays making; a failed one with a stored
    // complete file turns ready.
    store ({ { "full", true }, { "part", true } });
    engine->setLibrary (dir, { job ("full"), job ("part"), job ("gone"), job ("new") });
    EXPECT_EQ (engine->stateOf ("part"), LyricsState::making);

    maker->release (3);
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->finished == 3; }));
    EXPECT_EQ (maker->madeKeys(), (std::vector<juce::String> { "part", "gone", "new" }));
    EXPECT_EQ (statesOf ({ "full", "part", "gone", "new" }), (std::vector<int> { 3, 3, 3, 3 }));
    // "new" had no index entry, so its file is named after its title, while "full" keeps the name
    // it was stored under.
    EXPECT_EQ (engine->lyricsFileFor ("new"), dir.getChildFile ("Lyrics/Title new.lrc"));
    EXPECT_TRUE (engine->lyricsFileFor ("gone").existsAsFile());
    // Read back from disk, to show that the index file was updated and not just the engine's
    // memory.
    const auto index = readIndex (dir.getChildFile ("Lyrics"));
    EXPECT_EQ (index.at ("new"), "Title new.lrc");
    EXPECT_EQ (index.at ("full"), "full.lrc");
}

TEST_F (LyricsEngineThreads, MakesSongsInPlaylistOrderAndAKeyOnce)
{
    maker->autoFinish = true;
    engine->setLibrary (dir, { job ("c"), job ("a"), job ("b"), job ("a") });
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->finished == 3; }));
    std::this_thread::sleep_for (50ms); // a second making of "a" would show here
    EXPECT_EQ (maker->madeKeys(), (std::vector<juce::String> { "c", "a", "b" }));
    EXPECT_EQ (engine->stateOf ("a"), LyricsState::ready);
}

TEST_F (LyricsEngineThreads, ASongLeavingThePlaylistStopsAndTheNextIsMade)
{
    engine->setLibrary (dir, { job ("a"), job ("b") });
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->running; }));
    // "a" is being made when it drops out. Its job has to end before "b" can be taken, so two keys
    // in made show that the stop arrived.
    engine->setLibrary (dir, { job ("b") });
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->made.size() == 2; }));
    EXPECT_EQ (maker->madeKeys(), (std::vector<juce::String> { "a", "b" }));
    // The record of "a" outlives its place in the playlist, with the state and message that the
    // stopped job left.
    EXPECT_EQ (engine->stateOf ("a"), LyricsState::waiting);
    EXPECT_EQ (engine->messageOf ("a"), "The speech engine stopped.");
    // The stop was for "a": the song taken after it runs on.
    std::this_thread::sleep_for (20ms);
    EXPECT_EQ (engine->stateOf ("b"), LyricsState::making);
}

TEST_F (LyricsEngineThreads, SwitchingOffStopsTheSongAndOnQueuesItAgain)
{
    engine->setLibrary (dir, { job ("a"), job ("b") });
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->running; }));
    // Switching on what is already on is no change and must not raise the revision.
    const int before = engine->revision();
    engine->setEnabled (true);
    EXPECT_EQ (engine->revision(), before);

    engine->setEnabled (false);
    EXPECT_FALSE (engine->isEnabled());
    // The job ends on the engine's thread some time after the switch, so the states are polled and
    // not read at once.
    ASSERT_TRUE (eventually ([this]
                             { return statesOf ({ "a", "b" }) == std::vector<int> { 0, 0 }; }));
    engine->setEnabled (true);
    maker->release (2);
    // Three jobs from two permits: the stopped "a" counts as finished without using one, then "a"
    // and "b" use one each.
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->finished == 3; }));
    EXPECT_EQ (maker->madeKeys(), (std::vector<juce::String> { "a", "a", "b" }));
    EXPECT_EQ (statesOf ({ "a", "b" }), (std::vector<int> { 3, 3 }));
}

TEST_F (LyricsEngineThreads, RegenerateQueuesAgainAndSurvivesALibrarySync)
{
    store ({ { "song", true } });
    // "x" is held in the maker and keeps the thread busy, so "song" can be observed in the queue
    // without being taken.
    engine->setLibrary (dir, { job ("x"), job ("song") });
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->running; }));
    EXPECT_EQ (engine->stateOf ("song"), LyricsState::ready);

    EXPECT_FALSE (engine->regenerate ("x")) << "being made: nothing";
    EXPECT_FALSE (engine->regenerate ("nobody"));
    EXPECT_EQ (engine->stateOf ("nobody"), LyricsState::none);
    EXPECT_TRUE (engine->regenerate ("song"));
    EXPECT_EQ (engine->stateOf ("song"), LyricsState::waiting);

    // Its complete stored file used to turn it ready again here, and it was never made.
    engine->setLibrary (dir, { job ("x"), job ("song") });
    EXPECT_EQ (engine->stateOf ("song"), LyricsState::waiting);
    maker->release (2);
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->finished == 2; }));
    EXPECT_EQ (maker->madeKeys(), (std::vector<juce::String> { "x", "song" }));

    // Once made, a sync reads its stored file as before.
    engine->setLibrary (dir, { job ("x"), job ("song") });
    EXPECT_EQ (engine->stateOf ("song"), LyricsState::ready);

    // Out of the playlist its record stays, but it is never queued again.
    engine->setLibrary (dir, { job ("x") });
    EXPECT_FALSE (engine->regenerate ("song"));
    EXPECT_EQ (engine->stateOf ("song"), LyricsState::ready);
}

TEST_F (LyricsEngineThreads, EnableFlipsLoseNoStopAndNoQueue)
{
    engine->setLibrary (dir, { job ("a") });
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->running; }));
    // Many rounds, because a stop or a queue entry lost between two threads shows up in few of
    // them. No permit is given, so each job ends by being stopped.
    for (int round = 0; round < 1000; ++round)
    {
        const auto madeBefore = maker->madeKeys().size();
        engine->setEnabled (false);
        if (round % 3 != 0)
        {
            ASSERT_TRUE (eventually ([this]
                                     { return engine->stateOf ("a") == LyricsState::none; }))
                << "round " << round;
        }
        // Straight back on (every third round) or after the stop: either way the running job
        // ends and the song is made again.
        engine->setEnabled (true);
        // running alone is not enough: after a quick off and on it may still be true from the old
        // job. The longer list proves that a new one began.
        ASSERT_TRUE (maker->waitFor ([this, madeBefore]
                                     { return maker->running && maker->made.size() > madeBefore; }))
            << "round " << round;
    }
    EXPECT_GE (maker->madeKeys().size(), 1000u);
}

TEST_F (LyricsEngineThreads, CountsOneRevisionPerVisibleChange)
{
    // No library yet, so no thread: its own later steps (taking a song, the idle reset) are
    // changes of their own and would count here.
    engine->setEnabled (false);
    // Run from top to bottom on one engine. "switch on" is a change because the engine was
    // switched off above, and the failed state from the first entry is checked again at the end.
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "state", [this]
          { engine->setState (job ("a"), LyricsState::failed, "x", 0.0f); } },
        { "song language", [this]
          { engine->setSongLanguage ("a", "id"); } },
        { "default language", [this]
          { engine->setDefaultLanguage ("en"); } },
        { "switch on", [this]
          { engine->setEnabled (true); } },
    };
    for (const auto& [name, change] : changes)
    {
        const int before = engine->revision();
        change();
        // Exactly one more: zero would leave a viewer with old data, and two would mean that one
        // change was announced twice.
        EXPECT_EQ (engine->revision(), before + 1) << name;
    }
    // A song outside the playlist is not queued again: nothing changes.
    const int before = engine->revision();
    EXPECT_FALSE (engine->regenerate ("a"));
    EXPECT_EQ (engine->revision(), before);
    EXPECT_EQ (engine->stateOf ("a"), LyricsState::failed);
}

TEST_F (LyricsEngineThreads, LanguagesAreStoredAndRenamedSongsKeepTheirEntries)
{
    store ({ { "old", true } });
    // Off, so that no job is queued and the states come from the stored files alone.
    engine->setEnabled (false);
    engine->setLibrary (dir, { job ("old") });
    engine->setSongLanguage ("old", "id");
    // An empty default is read back as "auto". A song's own language goes before it, so "old"
    // gives "id" and "other" falls back to "auto".
    engine->setDefaultLanguage ("");
    EXPECT_EQ (engine->defaultLanguage(), "auto");
    EXPECT_EQ (engine->recognitionLanguageFor ("old"), "id");
    EXPECT_EQ (engine->recognitionLanguageFor ("other"), "auto");

    engine->moveSong ("old", "new");
    EXPECT_EQ (engine->stateOf ("new"), LyricsState::ready);
    EXPECT_EQ (engine->stateOf ("old"), LyricsState::none);
    EXPECT_EQ (engine->languageOf ("new"), "id");
    // Moving changes the key and not the file: "new" now points to the sheet still named
    // "old.lrc".
    EXPECT_EQ (engine->lyricsFileFor ("new"), dir.getChildFile ("Lyrics/old.lrc"));

    // Both files say so: a fresh engine on the same folder reads the moved entries.
    Engine fresh (std::make_unique<LatchMaker>());
    fresh.setEnabled (false);
    fresh.setLibrary (dir, { job ("new") });
    EXPECT_EQ (fresh.languageOf ("new"), "id");
    EXPECT_EQ (fresh.languageOf ("old"), "");
    EXPECT_EQ (fresh.stateOf ("new"), LyricsState::ready);
    // An empty language takes the song's entry out of the file instead of storing an empty text.
    fresh.setSongLanguage ("new", "");
    EXPECT_FALSE (dir.getChildFile ("Lyrics/languages.json").loadFileAsString().contains ("\"new\""));
    fresh.shutdown();
}

TEST_F (LyricsEngineThreads, AFailedSaveIndexesNothing)
{
    // A plain file takes the folder's name, so nothing can be created below it and the save has to
    // fail.
    dir.getChildFile ("Lyrics").replaceWithText ("a file where the folder should be");
    engine->setLibrary (dir, { job ("a") });
    maker->release();
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->finished == 1; }));
    EXPECT_EQ (engine->stateOf ("a"), LyricsState::failed);
    EXPECT_EQ (engine->messageOf ("a"), "The lyrics could not be saved.");
    EXPECT_EQ (engine->lyricsFileFor ("a"), juce::File());
    // The name can still be worked out from the title; it is the index that must not list a sheet
    // that was not written.
    EXPECT_EQ (engine->lyricsFileNameFor (job ("a")), "Title a.lrc");
}

TEST_F (LyricsEngineThreads, ShutdownWithAStuckJobReturnsAtItsBound)
{
    // Set before the job starts, so the stop request of the shutdown is never heeded.
    maker->ignoreStop = true;
    engine->setLibrary (dir, { job ("a") });
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->running; }));
    const auto start = std::chrono::steady_clock::now();
    // False says that the job was still running when the wait ended. Called without a time,
    // shutdown gives up after about 8 seconds.
    EXPECT_FALSE (engine->shutdown());
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR (seconds, 8.0, 0.5);
    maker->release();
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->finished == 1; }));
    // With a bound of 0 it does not wait for the job, so it is asked again until the thread has
    // ended.
    ASSERT_TRUE (eventually ([this]
                             { return engine->shutdown (0); }));
    // What the job used was never freed under it.
    const std::lock_guard<std::mutex> g (maker->lock);
    EXPECT_FALSE (maker->releasedWhileRunning);
}

TEST_F (LyricsEngineThreads, ShutdownStopsARunningJobAndNothingStartsAfter)
{
    engine->setLibrary (dir, { job ("a"), job ("b") });
    ASSERT_TRUE (maker->waitFor ([this]
                                 { return maker->running; }));
    // Well within its bound, since this job listens to the stop. "a" goes back to waiting as after
    // any other stop.
    EXPECT_TRUE (engine->shutdown (5000));
    EXPECT_EQ (engine->stateOf ("a"), LyricsState::waiting);
    // A sync after the shutdown must not wake anything: "b" is offered again and made still holds
    // "a" alone.
    engine->setLibrary (dir, { job ("b") });
    std::this_thread::sleep_for (20ms);
    EXPECT_EQ (maker->madeKeys(), (std::vector<juce::String> { "a" }));
}

TEST (KaraokeJobs, ComeFromTheKaraokePlaylistInOrder)
{
    PlayerLib::Library library;
    EXPECT_TRUE (Karaoke::karaokeJobs (library, juce::File ("/data")).empty());
    library.songs["b.mp3"].title = "Bee";
    library.songs["b.mp3"].artist = "Ann";
    library.songs["sub/a.wav"].title = "";
    // Differs from the real name in case alone. If it were taken, there would be one job instead
    // of three.
    library.playlists.push_back ({ "karaoke", { "b.mp3" } });
    library.playlists.push_back ({ "Karaoke", { "sub/a.wav", "/abs/c.m4a", "b.mp3" } });
    const auto jobs = Karaoke::karaokeJobs (library, juce::File ("/data"));
    ASSERT_EQ (jobs.size(), 3u);
    // An empty title falls back to the file name without folder and extension, so "sub/a.wav"
    // becomes "a". The relative key is joined to the folder.
    EXPECT_EQ (jobs[0], (Job { "sub/a.wav", "/data/sub/a.wav", "a" }));
    // Not in library.songs at all, yet it still gets a job; its full path is kept and not joined
    // to "/data".
    EXPECT_EQ (jobs[1], (Job { "/abs/c.m4a", "/abs/c.m4a", "c" }));
    EXPECT_EQ (jobs[2], (Job { "b.mp3", "/data/b.mp3", "Bee", "Ann" }));
}
