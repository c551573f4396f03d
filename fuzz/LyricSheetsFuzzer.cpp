// fuzz_lyric_sheets: the lyric readers on any bytes. The first byte picks the reader: an LRC
// sheet (read, written and read again: the same lines with the same words, finite times) or
// the "Lyrics" folder's index and language files (only plain ".lrc" names come back). No input
// may crash, hang or take time growing faster than its length.

#include "media/lyrics/Lrc.h"
#include "media/lyrics/LyricLibrary.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
[[noreturn]] void fail (const char* what, double value)
{
    std::fprintf (stderr, "fuzz check failed: %s (value %.9g)\n", what, value);
    std::abort();
}

const juce::File& lyricsFolder()
{
    static const juce::File dir = []
    {
        auto d = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("zantu-fuzz-lyrics-" + juce::String ((int) getpid()))
                     .getChildFile ("Lyrics");
        (void) d.createDirectory();
        return d;
    }();
    return dir;
}

void checkSheet (const Karaoke::Lyrics& lyrics)
{
    for (const auto& line : lyrics.lines)
    {
        if (! std::isfinite (line.start) || ! std::isfinite (line.end) || line.start < 0.0)
            fail ("line time not finite or negative", line.start);
        if (line.words.empty())
            fail ("a line without words", line.start);
        for (const auto& word : line.words)
        {
            if (word.text.isEmpty() || word.text.trim() != word.text)
                fail ("an empty or untrimmed word", word.start);
            if (! std::isfinite (word.start) || ! std::isfinite (word.end))
                fail ("word times not finite", word.start);
        }
    }
}

void readSheet (const juce::String& text)
{
    const auto lyrics = Karaoke::parseLrc (text);
    checkSheet (lyrics);
    const auto again = Karaoke::parseLrc (Karaoke::writeLrc (lyrics));
    checkSheet (again);
    if (again.lines.size() != lyrics.lines.size() || again.complete != lyrics.complete)
        fail ("a written sheet reads back with other lines", (double) again.lines.size());
    for (size_t i = 0; i < lyrics.lines.size(); ++i)
        if (again.lines[i].words.size() != lyrics.lines[i].words.size())
            fail ("a written line reads back with other words", (double) i);
}

void readIndexFiles (const void* data, size_t size)
{
    const auto& folder = lyricsFolder();
    for (const char* name : { "index.json", "languages.json" })
        (void) folder.getChildFile (name).replaceWithData (data, size);
    for (const auto& [key, file] : Karaoke::readIndex (folder))
        if (! Karaoke::isPlainLyricsFileName (file))
            fail ("the index gave a name that is not a plain lyric file", (double) file.length());
    juce::String defaultCode;
    (void) Karaoke::readLanguages (folder, defaultCode);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        readSheet (juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 1), (int) size - 1));
    else
        readIndexFiles (data + 1, size - 1);
    return 0;
}
