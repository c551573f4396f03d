/*
 * Runs the lyrics queue from song file to finished sheet, first with a scripted recogniser and
 * then with pocketsphinx on synthetic speech. Jobs enter through setLibrary and are worked on in
 * the background, so the tests poll stateOf until a job settles and then parse the file it left in
 * the "Lyrics" folder. The scripted recogniser shares flags and records with the test across
 * threads. The pocketsphinx tests skip themselves when no model is installed, and otherwise
 * compare word times with where the voice really is in the audio.
 */
#include "media/lyrics/SongAudio.h"
#include "media/lyrics/SphinxRecogniser.h"
#include "media/lyrics/Transcription.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Karaoke;
using namespace std::chrono_literals;

namespace
{
struct TempFolder
{
    juce::File dir = juce::File::createTempFile ("lyrics-job");
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
};

// Writes seconds of a 440 Hz tone as a 16-bit WAV.
juce::File writeTone (const juce::File& file, double seconds, double rate = 44100.0, int channels = 2)
{
    juce::WavAudioFormat wav;
    // A FileOutputStream adds to a file that is already there, so an old one has to go first.
    file.deleteFile();
    // The writer takes over the stream and finishes the WAV header when it is destroyed at the end
    // of this function, so the caller gets a complete file.
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned) channels, 16, {}, 0));
    juce::AudioBuffer<float> block (channels, 4096);
    const auto frames = (juce::int64) (seconds * rate);
    for (juce::int64 at = 0; at < frames; at += block.getNumSamples())
    {
        // The last block is short: 6 s at 44100 Hz are 264600 frames, which is 64 blocks of 4096
        // and 2456 frames more. The sine is computed from the position in the whole file, so it
        // runs on smoothly from block to block.
        const int n = (int) std::min<juce::int64> (block.getNumSamples(), frames - at);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) (at + i) / rate));
        w->writeFromAudioSampleBuffer (block, 0, n);
    }
    return file;
}

// A scripted recogniser: each pass gives one line "pass N" at 1 s into the pass. It records
// the language it was asked for and what the lyric folder held when the second pass began.
struct ScriptedRecogniser final : Recogniser
{
    // The switches are atomic because the test sets them while the queue's thread may be reading
    // them.
    std::atomic<bool> loads { true };
    std::atomic<int> failPass { 0 }; // this pass fails (1 or 2)
    std::atomic<bool> stopInPass2 { false }; // the second pass waits until it is stopped
    std::atomic<bool> silent { false }; // segments hold only noise
    // Set before the engine exists and not changed after, so it needs no lock.
    juce::File lyricsFolder;
    std::mutex lock;
    std::vector<juce::String> languages; // under lock
    std::vector<int> counts; // under lock
    juce::String partialAtPass2; // under lock
    // Counted under the lock as well, though transcribe keeps its own copy of the number for use
    // after the lock is released.
    int passes = 0;
    int detects = 0;

    bool load() override { return loads.load(); }
    bool knowsLanguage (const juce::String& code) const override { return code == "en" || code == "id"; }
    // The answer does not depend on the audio, so a song that goes through the vote comes out as
    // "id".
    std::map<juce::String, float> detectLanguage (const float*, int) override
    {
        const std::lock_guard<std::mutex> g (lock);
        ++detects;
        return { { "id", 0.7f }, { "en", 0.3f } };
    }
    bool transcribe (const float*, int count, juce::String& language, const Pass& pass, std::vector<Segment>& segments) override
    {
        int n = 0;
        {
            const std::lock_guard<std::mutex> g (lock);
            n = ++passes;
            languages.push_back (language);
            counts.push_back (count);
            // Reads the folder before the second pass gives anything, so what it finds was stored
            // after the first pass alone.
            if (n == 2)
                for (const auto& f : lyricsFolder.findChildFiles (juce::File::findFiles, false, "*.lrc"))
                    partialAtPass2 = f.loadFileAsString();
        }
        for (int p = 0; p <= 100; p += 25)
            pass.progress (p);
        if (n == 2 && stopInPass2.load())
        {
            // Holds the pass open until the job is told to stop, so the test can switch off at a
            // known point and not race against the end of the song.
            while (! pass.shouldAbort())
                std::this_thread::sleep_for (1ms);
            return false;
        }
        // Passes count from 1, so the default of 0 fails none of them.
        if (failPass.load() == n)
            return false;
        // An empty language asks the recogniser to find it, and the answer goes back through the
        // same argument.
        if (language.isEmpty())
            language = "en";
        Segment s;
        // Only the text turns to noise and the pieces still hold words, so the "only music" case
        // shows that a segment is thrown out by its text.
        s.text = silent.load() ? "(music)" : " pass " + juce::String (n);
        // Times are in hundredths of a second from the start of the pass: 100 is the 1 s that the
        // tests expect.
        s.pieces = { { " pass", 100, 150 }, { " " + juce::String (n), 150, 200 } };
        segments.push_back (s);
        return true;
    }
};

struct TranscriberRig
{
    // Declared first and so destroyed last: the engine is gone before its folder is deleted.
    TempFolder temp;
    // Does not own the recogniser, which belongs to the transcriber inside the engine; valid as
    // long as the engine lives.
    ScriptedRecogniser* recogniser = nullptr;
    std::unique_ptr<Engine> engine;

    TranscriberRig()
    {
        auto r = std::make_unique<ScriptedRecogniser>();
        // The pointer has to be taken before the move below empties r.
        recogniser = r.get();
        recogniser->lyricsFolder = temp.dir.getChildFile ("Lyrics");
        engine = std::make_unique<Engine> (std::make_unique<Transcriber> (std::move (r)));
    }

    Job song (const juce::String& name, double seconds)
    {
        const auto file = temp.dir.getChildFile (name);
        // With 0 seconds no file is written, and the job points to a path with nothing there
        // unless the test fills it.
        if (seconds > 0)
            writeTone (file, seconds);
        return { name, file.getFullPathName(), "Song " + name, "Singer" };
    }

    // Polls the state every 2 ms until the condition holds, and gives up after the limit so that a
    // stuck job fails the test and does not hang it. The steady clock keeps the limit right if the
    // system time is changed.
    bool waitUntil (const juce::String& key, std::function<bool (LyricsState)> done, std::chrono::seconds limit = 60s)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (! done (engine->stateOf (key)))
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for (2ms);
        }
        return true;
    }
};

// The two states that end a job with a result. Switching off leads to "none" instead, so a test
// that does so has to wait for that itself.
bool settled (LyricsState s)
{
    return s == LyricsState::ready || s == LyricsState::failed;
}
} // namespace

TEST (TranscriberJobThreads, LongSongsStorePartialThenCompleteLyrics)
{
    TranscriberRig rig;
    // Long enough for the language vote and for two passes, with a partial sheet stored in
    // between.
    const auto job = rig.song ("long.wav", 50.0);
    rig.engine->setLibrary (rig.temp.dir, { job });
    ASSERT_TRUE (rig.waitUntil (job.key, settled));
    EXPECT_EQ (rig.engine->stateOf (job.key), LyricsState::ready);
    EXPECT_EQ (rig.engine->progressOf (job.key), 1.0f);

    const auto sheet = parseLrc (rig.engine->lyricsFileFor (job.key).loadFileAsString());
    EXPECT_TRUE (sheet.complete);
    EXPECT_EQ (sheet.title, "Song long.wav");
    EXPECT_EQ (sheet.artist, "Singer") << "the artist the library knows goes into [ar:]";
    ASSERT_EQ (sheet.lines.size(), 2u);
    EXPECT_EQ (joinWords (sheet.lines[1].words), "pass 2");
    // The job is over, but the records are still read under the lock that the recogniser writes
    // them with.
    const std::lock_guard<std::mutex> g (rig.recogniser->lock);
    ASSERT_EQ (rig.recogniser->counts.size(), 2u);
    // Together the two passes cover 50 s at 16000 samples a second, 800000 in all, with no sample
    // left out or heard twice.
    EXPECT_EQ (rig.recogniser->counts[0] + rig.recogniser->counts[1], 16000 * 50);
    // The second pass's times start at the split.
    EXPECT_NEAR (sheet.lines[1].start, rig.recogniser->counts[0] / 16000.0 + 1.0, 0.01);
    // The first sheet carries the partial mark and already holds the first pass's words.
    EXPECT_TRUE (rig.recogniser->partialAtPass2.contains ("[zantu:partial]"));
    EXPECT_TRUE (rig.recogniser->partialAtPass2.contains ("pass"));
    // The vote found Indonesian, and both passes used it.
    EXPECT_EQ (rig.recogniser->languages, (std::vector<juce::String> { "id", "id" }));
}

TEST (TranscriberJobThreads, ShortSongsAreDetectedByTheirFirstPass)
{
    TranscriberRig rig;
    // Short enough for one pass, with no vote before it.
    const auto job = rig.song ("short.wav", 6.0);
    rig.engine->setLibrary (rig.temp.dir, { job });
    ASSERT_TRUE (rig.waitUntil (job.key, settled));
    EXPECT_EQ (rig.engine->stateOf (job.key), LyricsState::ready);
    const std::lock_guard<std::mutex> g (rig.recogniser->lock);
    EXPECT_EQ (rig.recogniser->detects, 0);
    // One pass, asked with an empty language, which leaves the detection to the recogniser itself.
    EXPECT_EQ (rig.recogniser->languages, (std::vector<juce::String> { "" }));
}

TEST (TranscriberJobThreads, EndsEveryFailureWithItsMessage)
{
    struct Case
    {
        const char* name;
        // Takes the job by reference, since some cases put another one in its place.
        std::function<void (TranscriberRig&, Job&)> arrange;
        LyricsState state;
        const char* message;
    };
    // Each case breaks one step on the way: reading the song, loading the model, the pass itself,
    // finding words, saving. In the last one a plain file named "Lyrics" stands where the folder
    // has to be made.
    const Case cases[] = {
        { "missing file", [] (TranscriberRig& r, Job& j)
          { j = r.song ("none.wav", 0); },
          LyricsState::failed, "The song could not be read." },
        { "not audio", [] (TranscriberRig& r, Job& j)
          {
              j = r.song ("text.wav", 0);
              juce::File (j.file).replaceWithText ("not a song");
          },
          LyricsState::failed, "The song could not be read." },
        { "no model", [] (TranscriberRig& r, Job&)
          { r.recogniser->loads = false; },
          LyricsState::failed, "The speech model could not be loaded." },
        { "engine fails", [] (TranscriberRig& r, Job&)
          { r.recogniser->failPass = 1; },
          LyricsState::failed, "The speech engine stopped." },
        { "only music", [] (TranscriberRig& r, Job&)
          { r.recogniser->silent = true; },
          LyricsState::failed, "No singing found (instrumental?)." },
        // The lyric folder cannot be made: it used to turn ready with no file.
        { "unwritable", [] (TranscriberRig& r, Job&)
          { r.temp.dir.getChildFile ("Lyrics").replaceWithText ("x"); },
          LyricsState::failed, "The lyrics could not be saved." },
    };
    for (const auto& c : cases)
    {
        TranscriberRig rig;
        auto job = rig.song ("s.wav", 3.0);
        // Has to come before setLibrary, which hands the job to the queue: a switch set later
        // might miss the pass it is meant for.
        c.arrange (rig, job);
        rig.engine->setLibrary (rig.temp.dir, { job });
        ASSERT_TRUE (rig.waitUntil (job.key, settled)) << c.name;
        EXPECT_EQ (rig.engine->stateOf (job.key), c.state) << c.name;
        EXPECT_EQ (rig.engine->messageOf (job.key), c.message) << c.name;
        // A failed job falls back to no progress and gives no file, so nothing can be shown as
        // half done.
        EXPECT_EQ (rig.engine->progressOf (job.key), 0.0f) << c.name;
        EXPECT_EQ (rig.engine->lyricsFileFor (job.key), juce::File()) << c.name;
    }
}

TEST (TranscriberJobThreads, SwitchingOffInTheSecondPassKeepsThePartialFile)
{
    TranscriberRig rig;
    rig.recogniser->stopInPass2 = true;
    const auto job = rig.song ("long.wav", 45.0);
    rig.engine->setLibrary (rig.temp.dir, { job });
    // The state is of no use here, as the job is still running, so the condition looks at the
    // progress instead. The second pass then waits in the recogniser until it is stopped.
    ASSERT_TRUE (rig.waitUntil (job.key, [&] (LyricsState)
                                { return rig.engine->progressOf (job.key) > 0.3f; }));
    // Makes shouldAbort true, which ends the wait in the second pass; that pass then returns
    // false, as a failed one does.
    rig.engine->setEnabled (false);
    // A job that was switched off goes back to "none" and not to "failed", yet its partial file
    // can still be found.
    ASSERT_TRUE (rig.waitUntil (job.key, [] (LyricsState s)
                                { return s == LyricsState::none; }));
    const auto sheet = parseLrc (rig.engine->lyricsFileFor (job.key).loadFileAsString());
    EXPECT_FALSE (sheet.complete);
    // Just the line of the first pass, as the second was stopped before it gave one.
    EXPECT_EQ (sheet.lines.size(), 1u);
    EXPECT_EQ (rig.engine->messageOf (job.key), "The speech engine stopped.");
}

// The real back end on synthetic speech: espeak-ng speaks a known line, sox and ffmpeg make
// a WAV and an M4A of it, and pocketsphinx makes their lyrics.
TEST (TranscriberJobThreads, PocketsphinxMakesLyricsOfSpokenWords)
{
    // Loads the model once in a throwaway recogniser, so a machine without it skips the test and
    // does not fail it.
    if (! SphinxRecogniser().load())
        GTEST_SKIP() << "no pocketsphinx model installed";
    TempFolder temp;
    const juce::String text = "the weather today is bright and sunny so we will walk along the river to the old market";
    const auto voice = temp.dir.getChildFile ("voice.wav");
    const auto wav = temp.dir.getChildFile ("song.wav");
    const auto m4a = temp.dir.getChildFile ("song.m4a");
    // True only if the tool started, ended within a minute and returned 0, so a missing tool fails
    // the test at the line that calls it.
    const auto run = [] (const juce::StringArray& args)
    {
        juce::ChildProcess p;
        return p.start (args, 0) && p.waitForProcessToFinish (60000) && p.getExitCode() == 0;
    };
    ASSERT_TRUE (run ({ "espeak-ng", "-v", "en-us", "-s", "140", "-w", voice.getFullPathName(), text }));
    // Makes a stereo file at 44100 Hz with a second of silence at each end, so the song has to be
    // mixed down and resampled before it is recognised.
    ASSERT_TRUE (run ({ "sox", voice.getFullPathName(), "-r", "44100", "-c", "2", wav.getFullPathName(), "pad", "1", "1" }));
    ASSERT_TRUE (run ({ "ffmpeg", "-v", "error", "-y", "-i", wav.getFullPathName(), "-c:a", "aac", "-b:a", "128k", m4a.getFullPathName() }));

    juce::WavAudioFormat wavFormat;
    std::unique_ptr<juce::AudioFormatReader> wavReader (wavFormat.createReaderFor (new juce::FileInputStream (wav), true));
    ASSERT_NE (wavReader, nullptr);
    const double songSeconds = (double) wavReader->lengthInSamples / wavReader->sampleRate;

    Engine engine (std::make_unique<Transcriber> (std::make_unique<SphinxRecogniser>()));
    // Both songs have the same title, so their sheets need different file names, which the last
    // check compares.
    const std::vector<Job> jobs { { "song.m4a", m4a.getFullPathName(), "Spoken" }, { "song.wav", wav.getFullPathName(), "Spoken" } };
    engine.setLibrary (temp.dir, jobs);
    const juce::StringArray spoken = juce::StringArray::fromTokens (text, " ", "");
    for (const auto& job : jobs)
    {
        const auto until = std::chrono::steady_clock::now() + 120s;
        while (! settled (engine.stateOf (job.key)) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (10ms);
        ASSERT_EQ (engine.stateOf (job.key), LyricsState::ready) << job.key << ": " << engine.messageOf (job.key);
        const auto file = engine.lyricsFileFor (job.key);
        const auto sheet = parseLrc (file.loadFileAsString());
        int found = 0;
        // Carried on from line to line, so starts may not step back anywhere in the sheet, not
        // only within one line.
        double last = -1.0;
        juce::StringArray heard;
        for (const auto& line : sheet.lines)
        {
            EXPECT_GE (line.start, last) << job.key;
            EXPECT_LE (line.start, line.end);
            EXPECT_LE (joinWords (line.words).length(), 42) << "lines are cut between words";
            for (const auto& w : line.words)
            {
                EXPECT_GE (w.start, last) << job.key;
                EXPECT_LT (w.start, songSeconds) << job.key;
                last = w.start;
                heard.add (w.text.toLowerCase());
            }
        }
        for (const auto& w : spoken)
            found += heard.contains (w) ? 1 : 0;
        // Synthetic speech is not heard word for word, so a quarter is enough: the text has 18
        // words, 18 / 4 = 4, and four have to be found. The loop goes over the spoken words, so
        // "the", spoken three times, counts three times once it is heard.
        EXPECT_GE (found, std::max (3, spoken.size() / 4)) << job.key << " heard: " << heard.joinIntoString (" ");
        EXPECT_TRUE (temp.dir.getChildFile ("Lyrics/index.json").loadFileAsString().contains (file.getFileName())) << job.key;
    }
    EXPECT_NE (engine.lyricsFileFor ("song.wav"), engine.lyricsFileFor ("song.m4a"));
}

// Word times come from frame counts: frames dropped as silence made them late (speech at 1 s
// showed up at 12 s), and the same speech read differently from each format.
TEST (TranscriberJobThreads, wordTimesFollowTheSpeechInEveryFormat)
{
    if (! SphinxRecogniser().load())
        GTEST_SKIP() << "no pocketsphinx model installed";
    TempFolder temp;
    const auto run = [] (const juce::StringArray& args)
    {
        juce::ChildProcess p;
        return p.start (args, 0) && p.waitForProcessToFinish (60000) && p.getExitCode() == 0;
    };
    const auto first = temp.dir.getChildFile ("first.wav"), second = temp.dir.getChildFile ("second.wav");
    ASSERT_TRUE (run ({ "espeak-ng", "-v", "en-us", "-s", "140", "-w", first.getFullPathName(), "the weather today is bright and sunny" }));
    ASSERT_TRUE (run ({ "espeak-ng", "-v", "en-us", "-s", "140", "-w", second.getFullPathName(), "yesterday morning we walked along the river" }));

    // Where the voice starts inside each spoken file (espeak-ng leads with a little silence).
    const auto onsetSeconds = [] (const juce::File& file)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
        if (reader == nullptr)
            return -1.0;
        juce::AudioBuffer<float> audio (1, (int) reader->lengthInSamples);
        // Reads the left channel alone into the single channel of the buffer.
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, false);
        // The first sample above 0.02 of full scale counts as the start of the voice; -1 means
        // that there is none or that the file could not be read.
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (std::abs (audio.getSample (0, i)) > 0.02f)
                return i / reader->sampleRate;
        return -1.0;
    };
    // The 1 s and 8 s are the delays that the mix below gives the two phrases, so both lines have
    // to change together.
    const double firstAt = 1.0 + onsetSeconds (first), secondAt = 8.0 + onsetSeconds (second);
    // An onset of -1 would give 0 and 7 here, so these checks also catch a spoken file that is
    // silent or cannot be read.
    ASSERT_GT (firstAt, 1.0);
    ASSERT_GT (secondAt, 8.0);

    const auto wav = temp.dir.getChildFile ("song.wav");
    // Delays each phrase, adds the two without changing their levels and pads the result with
    // silence to 20 s.
    ASSERT_TRUE (run ({ "ffmpeg", "-v", "error", "-y", "-i", first.getFullPathName(), "-i", second.getFullPathName(), "-filter_complex",
                        "[0]adelay=1000:all=1[a];[1]adelay=8000:all=1[b];[a][b]amix=inputs=2:duration=longest:normalize=0,apad=whole_dur=20",
                        "-ar", "44100", "-ac", "2", wav.getFullPathName() }));
    const auto mp3 = temp.dir.getChildFile ("song.mp3"), m4a = temp.dir.getChildFile ("song.m4a");
    // The MP3 and the M4A are both made from the same WAV, so the three songs differ only in their
    // coding.
    ASSERT_TRUE (run ({ "ffmpeg", "-v", "error", "-y", "-i", wav.getFullPathName(), "-c:a", "libmp3lame", "-b:a", "192k", mp3.getFullPathName() }));
    ASSERT_TRUE (run ({ "ffmpeg", "-v", "error", "-y", "-i", wav.getFullPathName(), "-c:a", "aac", "-b:a", "128k", m4a.getFullPathName() }));

    Engine engine (std::make_unique<Transcriber> (std::make_unique<SphinxRecogniser>()));
    std::vector<Job> jobs;
    for (const auto& file : { wav, mp3, m4a })
        jobs.push_back ({ file.getFileName(), file.getFullPathName(), "Spoken" });
    engine.setLibrary (temp.dir, jobs);
    for (const auto& job : jobs)
    {
        SCOPED_TRACE (job.key);
        // Each job gets its own limit, counted from when the loop comes to it.
        const auto until = std::chrono::steady_clock::now() + 180s;
        while (! settled (engine.stateOf (job.key)) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (10ms);
        ASSERT_EQ (engine.stateOf (job.key), LyricsState::ready) << engine.messageOf (job.key);
        const auto sheet = parseLrc (engine.lyricsFileFor (job.key).loadFileAsString());
        std::vector<double> starts;
        for (const auto& line : sheet.lines)
            for (const auto& w : line.words)
                starts.push_back (w.start);
        ASSERT_FALSE (starts.empty());
        EXPECT_NEAR (starts.front(), firstAt, 0.3) << "the first phrase";
        // The first word after 5 s has to belong to the second phrase: the first has seven words,
        // about 3 s at 140 words a minute, and starts near 1 s, while the second starts after 8 s.
        const auto later = std::find_if (starts.begin(), starts.end(), [] (double t)
                                         { return t > 5.0; });
        ASSERT_NE (later, starts.end()) << "the second phrase was heard";
        EXPECT_NEAR (*later, secondAt, 0.3) << "the second phrase\n"
                                            << engine.lyricsFileFor (job.key).loadFileAsString();
        EXPECT_LT (starts.back(), 20.0);
    }
}

// The recogniser's cepstral mean carried over from one pass to the next, so a song's words and
// times hung on what was recognised before it and on whether the model had been freed between
// (which the queue's timing decides): the same samples give the same segments whatever came before.
TEST (TranscriberJobThreads, theSameSamplesGiveTheSameWordsWhateverWasRecognisedBefore)
{
    if (! SphinxRecogniser().load())
        GTEST_SKIP() << "no pocketsphinx model installed";
    TempFolder temp;
    const auto voice = temp.dir.getChildFile ("voice.wav");
    juce::ChildProcess espeak;
    ASSERT_TRUE (espeak.start ({ "espeak-ng", "-v", "en-us", "-s", "140", "-w", voice.getFullPathName(), "the weather today is bright and sunny so we walk along the river" }, 0)
                 && espeak.waitForProcessToFinish (60000) && espeak.getExitCode() == 0);
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (voice), true));
    ASSERT_NE (reader, nullptr);
    // From here on the samples go straight to the recogniser, without the engine, so the timing of
    // the queue plays no part.
    auto speech = decodeForRecognition (*reader, {});
    // 16000 zeros are a second of silence at the recogniser's rate, here before the speech and
    // below after it.
    speech.insert (speech.begin(), 16000, 0.0f);
    speech.insert (speech.end(), 16000, 0.0f);
    // Something else to hear in between: the speech under loud seeded noise and a low hum.
    auto other = speech;
    juce::Random random (7);
    // Three parts of 0.3 each add up to at most 0.9 for speech within full scale, so nothing
    // clips. 0.05 radians a sample is a hum of about 127 Hz.
    for (size_t i = 0; i < other.size(); ++i)
        other[i] = 0.3f * other[i] + 0.3f * (random.nextFloat() * 2.0f - 1.0f) + 0.3f * (float) std::sin (0.05 * (double) i);

    // Puts the text and both times of each piece into one string, so a single comparison covers
    // words and timing. The language starts empty on each call, so none is handed on from the call
    // before.
    const auto words = [] (SphinxRecogniser& r, const std::vector<float>& samples)
    {
        juce::String language, out;
        std::vector<Segment> segments;
        if (! r.transcribe (samples.data(), (int) samples.size(), language, {}, segments))
            return juce::String ("(failed)");
        for (const auto& s : segments)
            for (const auto& p : s.pieces)
                out << p.text << " " << (int) p.t0 << "-" << (int) p.t1 << "\n";
        return out;
    };
    // Two recognisers with the same model: one hears the speech first of all, the other hears
    // something else before it.
    SphinxRecogniser fresh, used;
    ASSERT_TRUE (fresh.load() && used.load());
    const auto alone = words (fresh, speech);
    // Without real words the comparisons below would prove nothing, as two empty or two failed
    // results are equal as well.
    ASSERT_TRUE (alone.contains ("bright") || alone.contains ("weather")) << alone;
    for (int round = 0; round < 2; ++round)
    {
        // The result is dropped on purpose; the call is there only for what it might leave behind
        // in the recogniser.
        words (used, other);
        EXPECT_EQ (words (used, speech), alone) << "after other audio, round " << round;
    }
    // The last thing heard was the same speech, so this covers a repeat with nothing in between.
    EXPECT_EQ (words (used, speech), alone) << "after itself";
}

// Two phrases 6 s apart landed on one line (WAV and MP3) or broke a word early (M4A), an MP3's
// line ran to the song's end, and over a bed of noise a "word" ran from the song's start to the
// voice: lines break at the pause and words keep to the voice, in every format, over silence,
// over steady noise and over a bed that moves (noise and a chord under a tremolo, from the start).
TEST (TranscriberJobThreads, linesBreakAtThePauseAndWordsKeepToTheVoiceOverSilenceAndNoise)
{
    if (! SphinxRecogniser().load())
        GTEST_SKIP() << "no pocketsphinx model installed";
    TempFolder temp;
    const auto run = [] (const juce::StringArray& args)
    {
        juce::ChildProcess p;
        return p.start (args, 0) && p.waitForProcessToFinish (60000) && p.getExitCode() == 0;
    };
    const auto first = temp.dir.getChildFile ("first.wav"), second = temp.dir.getChildFile ("second.wav");
    ASSERT_TRUE (run ({ "espeak-ng", "-v", "en-us", "-s", "140", "-w", first.getFullPathName(), "the weather today is bright and sunny" }));
    ASSERT_TRUE (run ({ "espeak-ng", "-v", "en-us", "-s", "140", "-w", second.getFullPathName(), "yesterday morning we walked along the river" }));

    // Where the voice starts and ends inside each spoken file.
    const auto voiceSpan = [] (const juce::File& file)
    {
        // Stays at -1 when the file cannot be read or holds no voice, which the checks after the
        // calls catch.
        std::pair<double, double> span { -1.0, -1.0 };
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
        if (reader == nullptr)
            return span;
        juce::AudioBuffer<float> audio (1, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, false);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (std::abs (audio.getSample (0, i)) > 0.02f)
            {
                // The start is set once, at the first loud sample, while the end moves on with
                // each one and so stops at the last.
                if (span.first < 0.0)
                    span.first = i / reader->sampleRate;
                span.second = i / reader->sampleRate;
            }
        return span;
    };
    const auto [firstOn, firstOff] = voiceSpan (first);
    const auto [secondOn, secondOff] = voiceSpan (second);
    ASSERT_GE (firstOn, 0.0);
    ASSERT_GE (secondOn, 0.0);
    const double firstAt = 1.0 + firstOn, firstEnd = 1.0 + firstOff;
    // The second file starts 6 s after the first voice falls silent: if that is at 4.0 s, the file
    // starts at 10.0 s and its voice a little later.
    const double secondStart = firstEnd + 6.0, secondAt = secondStart + secondOn, secondEnd = secondStart + secondOff;
    ASSERT_GT (secondAt - firstEnd, 6.0);

    // The bed of noise differs from run to run; its seed is printed so that a failure can be
    // heard again (ZANTU_NOISE_SEED=N runs that bed).
    const auto seedText = juce::SystemStats::getEnvironmentVariable ("ZANTU_NOISE_SEED", {});
    // Takes the seed from the environment only if it is all digits and has fewer than ten of them,
    // so at most 999999999, which fits an int. An empty text would pass the digit check, hence the
    // test for it. Otherwise a random seed below 2^30 is drawn.
    const auto seed = seedText.containsOnly ("0123456789") && seedText.isNotEmpty() && seedText.length() < 10
                          ? seedText.getIntValue()
                          : juce::Random::getSystemRandom().nextInt (1 << 30);
    SCOPED_TRACE ("noise seed " + std::to_string (seed));
    std::vector<Job> jobs;
    // The moving bed: pink noise and a chord under a 3 Hz tremolo, from the song's start.
    const auto movingBed = "anoisesrc=d=20:c=pink:a=0.08:r=22050:seed=" + juce::String (seed)
                           + "[p];sine=f=196:d=20:r=22050[c1];sine=f=247:d=20:r=22050[c2];sine=f=294:d=20:r=22050[c3];"
                             "[c1][c2][c3]amix=inputs=3:normalize=0,volume=0.15[c];[p][c]amix=inputs=2:normalize=0,tremolo=f=3:d=0.8[n]";
    for (const auto* bed : { "silence", "noise", "moving" })
    {
        const auto wav = temp.dir.getChildFile (juce::String (bed) + ".wav");
        const juce::String kind (bed);
        // Both beds end in the label [n], which the mix below joins to the voice; for silence the
        // filter is empty and the mix stops at the padded voice.
        const auto bedFilter = kind == "noise"    ? "anoisesrc=d=20:c=pink:a=0.03:r=22050:seed=" + juce::String (seed) + "[n]"
                               : kind == "moving" ? movingBed
                                                  : juce::String();
        // The delay is in whole milliseconds, so 10.0 s becomes 10000. The padded voice comes
        // first in the second mix, and duration=first keeps the song at its 20 s.
        const auto mix = juce::String ("[0]adelay=1000:all=1[a];[1]adelay=") + juce::String (juce::roundToInt (secondStart * 1000.0))
                         + ":all=1[b];[a][b]amix=inputs=2:duration=longest:normalize=0,apad=whole_dur=20"
                         + (bedFilter.isNotEmpty() ? "[v];" + bedFilter + ";[v][n]amix=inputs=2:duration=first:normalize=0" : "");
        ASSERT_TRUE (run ({ "ffmpeg", "-v", "error", "-y", "-i", first.getFullPathName(), "-i", second.getFullPathName(), "-filter_complex", mix,
                            "-ar", "44100", "-ac", "2", wav.getFullPathName() }));
        const auto mp3 = wav.withFileExtension ("mp3"), m4a = wav.withFileExtension ("m4a");
        ASSERT_TRUE (run ({ "ffmpeg", "-v", "error", "-y", "-i", wav.getFullPathName(), "-c:a", "libmp3lame", "-b:a", "192k", mp3.getFullPathName() }));
        ASSERT_TRUE (run ({ "ffmpeg", "-v", "error", "-y", "-i", wav.getFullPathName(), "-c:a", "aac", "-b:a", "128k", m4a.getFullPathName() }));
        // Three beds in three formats make nine songs, all with the same title.
        for (const auto& file : { wav, mp3, m4a })
            jobs.push_back ({ file.getFileName(), file.getFullPathName(), "Spoken" });
    }

    Engine engine (std::make_unique<Transcriber> (std::make_unique<SphinxRecogniser>()));
    engine.setLibrary (temp.dir, jobs);
    // Halfway between the voices: with the first ending at 4.0 s and the second heard from 10.1 s
    // this is 7.05 s, about 3 s away from either, so a small error in a word's time does not put
    // it on the wrong side.
    const double pause = (firstEnd + secondAt) / 2.0;
    for (const auto& job : jobs)
    {
        SCOPED_TRACE (job.key);
        const auto until = std::chrono::steady_clock::now() + 180s;
        while (! settled (engine.stateOf (job.key)) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (10ms);
        ASSERT_EQ (engine.stateOf (job.key), LyricsState::ready) << engine.messageOf (job.key);
        const auto text = engine.lyricsFileFor (job.key).loadFileAsString();
        const auto sheet = parseLrc (text);
        int before = 0, after = 0;
        for (const auto& line : sheet.lines)
        {
            // Has to stop the test here, as front and back need at least one word.
            ASSERT_FALSE (line.words.empty());
            const bool early = line.words.front().start < pause;
            // The first and the last word of a line have to lie on the same side of the pause.
            EXPECT_EQ (early, line.words.back().start < pause) << "a line runs across the pause\n"
                                                               << text;
            (early ? before : after) += 1;
            EXPECT_GE (line.start, firstAt - 0.3) << "a word before the voice\n"
                                                  << text;
            // A line's end is checked against its own phrase, so an early line that runs on into
            // the pause fails even if none of its words start there.
            EXPECT_LE (line.end, (early ? firstEnd : secondEnd) + 0.5) << "a line runs past its voice\n"
                                                                       << text;
        }
        // The checks in the loop hold for a sheet without lines too, so both phrases must have
        // given at least one.
        EXPECT_GE (before, 1) << text;
        EXPECT_GE (after, 1) << text;
    }
}
