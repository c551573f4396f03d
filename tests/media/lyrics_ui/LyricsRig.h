#pragma once

// The lyric views' surroundings: the process's lyrics engine over a fresh
// temporary library folder, lyric files stored through the engine's own
// writer, a player the test moves through a Feed, and a recording screen
// reader. Songs whose key is not among the engine's jobs are never taken by
// its thread, so their states stay as a test sets them.

#include "media/lyrics/Engine.h"
#include "media/ui/KaraokeFeed.h"
#include "platform/A11y.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace lyricstest
{
inline juce::File makeTempFolder (const char* stem)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (juce::String (stem) + "-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot make a temporary folder from " + pattern);
    return juce::File (pattern);
}

/** A line of words, each a second long from start on. */
inline Karaoke::Line lineOf (double start, const juce::StringArray& words, double wordSeconds = 1.0)
{
    Karaoke::Line line;
    line.start = start;
    for (int i = 0; i < words.size(); ++i)
        line.words.push_back ({ words[i], start + i * wordSeconds, start + (i + 1) * wordSeconds });
    line.end = start + words.size() * wordSeconds;
    return line;
}

/** Twelve lines, four seconds apart from 10 s. */
inline Karaoke::Lyrics twelveLines()
{
    const char* texts[] = { "Under the silver moon", "we sang the night away", "every word a little light",
                            "carried on the wind", "over rooftops and rivers", "the city hums along",
                            "hold the note a little longer", "let the chorus rise", "hands up in the air",
                            "one more time tonight", "the last light fading", "and we sing again" };
    Karaoke::Lyrics sheet;
    for (int i = 0; i < 12; ++i)
        sheet.lines.push_back (lineOf (10.0 + 4.0 * i, juce::StringArray::fromTokens (texts[i], " ", ""), 0.6));
    return sheet;
}

struct FakePlayer
{
    juce::String key, title;
    double position = 0.0;
    std::vector<double> seeks;

    Karaoke::Feed feed()
    {
        Karaoke::Feed f;
        f.path = [this]
        { return key; };
        f.title = [this]
        { return title; };
        f.position = [this]
        { return position; };
        f.seek = [this] (double t)
        { seeks.push_back (t); };
        return f;
    }
};

struct LyricsRig
{
    explicit LyricsRig (std::vector<Karaoke::Job> jobs = {})
    {
        previousSink = A11y::setSink (&announcements);
        engine().setLibrary (folder, std::move (jobs));
    }
    ~LyricsRig()
    {
        A11y::setSink (previousSink);
        // The next test's folder replaces this one; jobs leave with it.
        engine().setLibrary (juce::File(), {});
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    static Karaoke::Engine& engine() { return Karaoke::Engine::instance(); }

    /** Stores the sheet as the song's lyric file through the engine; returns the file. */
    juce::File store (const juce::String& key, Karaoke::Lyrics sheet, const juce::String& title = "Song")
    {
        const Karaoke::Job job { key, folder.getChildFile (key).getFullPathName(), title };
        auto name = engine().lyricsFileNameFor (job);
        EXPECT_TRUE (engine().saveLyrics (job, name, sheet, true));
        return engine().lyricsFileFor (key);
    }

    /** Waits until the engine thread is done with every song of the playlist (songs without
        audio fail at once). */
    void settle (const juce::StringArray& keys)
    {
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         {
                                             for (const auto& k : keys)
                                                 if (const auto s = engine().stateOf (k); s == Karaoke::LyricsState::waiting || s == Karaoke::LyricsState::making)
                                                     return false;
                                             return true; },
                                         10000));
    }

    /** Sets a song's state as the engine thread would. */
    void setState (const juce::String& key, Karaoke::LyricsState state, const juce::String& message = {}, float progress = 0.0f)
    {
        engine().setState ({ key, {}, {} }, state, message, progress);
    }

    juce::StringArray texts() const
    {
        juce::StringArray all;
        for (const auto& e : announcements.entries)
            all.add (e.text);
        return all;
    }
    juce::String lastText() const { return announcements.entries.empty() ? juce::String() : announcements.entries.back().text; }

    juce::File folder = makeTempFolder ("zantu-lyrics-ui");
    A11y::RecordingSink announcements;
    A11y::Sink* previousSink = nullptr;
};
} // namespace lyricstest
