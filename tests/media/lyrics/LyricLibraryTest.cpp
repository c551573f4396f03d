/*
 * Checks how lyric files are named and how the two JSON files beside them are written and read.
 * Names are made from song titles and kept apart through a map from song key to file name; the
 * languages file is checked byte by byte and then read back. The reading tests put damaged or
 * hostile text in the folder and expect defaults or dropped entries, not errors.
 */
#include "media/lyrics/LyricLibrary.h"

#include <gtest/gtest.h>

#include <set>

using namespace Karaoke;

namespace
{
struct TempFolder
{
    // This only picks an unused name; the constructor makes the folder, and the destructor removes
    // it with all it holds.
    juce::File dir = juce::File::createTempFile ("lyrics-library");
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
};

// Gives the raw bytes, since reading the file as text could hide a byte order mark. A failed read
// gives an empty block, which the size check of the caller catches.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}
} // namespace

TEST (LyricLibrary, NamesLyricFiles)
{
    const juce::String long130 = juce::String::repeatedString ("x", 130);
    // Characters a file name cannot hold are dropped and not replaced, so "AC/DC: Song?" gives
    // "ACDC Song.lrc". The title is cut to 120 characters before the four of ".lrc" are added.
    const std::pair<juce::String, juce::String> cases[] = {
        { "", "Lyrics.lrc" },
        { "   ", "Lyrics.lrc" },
        { "  Song  ", "Song.lrc" },
        { "Rock/Roll: Song?", "RockRoll Song.lrc" },
        { "AC/DC: Song?", "ACDC Song.lrc" },
        { long130, juce::String::repeatedString ("x", 120) + ".lrc" },
        { juce::String (juce::CharPointer_UTF8 ("Lagu \xc3\xa9t\xc3\xa9")), juce::String (juce::CharPointer_UTF8 ("Lagu \xc3\xa9t\xc3\xa9.lrc")) },
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ (makeLyricsFileName (title), name) << title;

    // 120 code points, not bytes.
    const auto wide = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 130);
    EXPECT_EQ (makeLyricsFileName (wide).length(), 124);
}

TEST (LyricLibrary, GivesEachSongANameNoOtherHolds)
{
    KeyMap index;
    // Stores each name as it is given, so the next call sees it as taken.
    const auto add = [&index] (const juce::String& key, const juce::String& title)
    {
        auto name = uniqueLyricsFileName (title, key, index);
        index[key] = name;
        return name;
    };
    EXPECT_EQ (add ("a.mp3", "Song"), "Song.lrc");
    EXPECT_EQ (add ("b.mp3", "Song"), "Song (2).lrc");
    EXPECT_EQ (add ("c.mp3", "Song"), "Song (3).lrc");
    // Its own entry does not count against it.
    EXPECT_EQ (uniqueLyricsFileName ("Song", "a.mp3", index), "Song.lrc");
    EXPECT_EQ (add ("d.mp3", ""), "Lyrics.lrc");
    // When the name for blank titles is taken, the number stands alone: "(2).lrc", not "Lyrics
    // (2).lrc".
    EXPECT_EQ (add ("e.mp3", " "), "(2).lrc");

    // Titles that fill the length, and more than 999 songs of one title, still get their own names.
    const auto full = juce::String::repeatedString ("y", 130);
    // Equal names would fall together in the set, so its size of 5 + 1002 = 1007 shows that no two
    // songs share one.
    std::set<juce::String> names;
    for (int i = 0; i < 5; ++i)
        names.insert (add ("full" + juce::String (i), full));
    for (int i = 0; i < 1002; ++i)
        names.insert (add ("many" + juce::String (i), "Many"));
    EXPECT_TRUE (names.count ("Many (999).lrc"));
    EXPECT_EQ (names.size(), 1007u);
    // The number has to fit within the limit, so a full-length title gives up characters for it.
    for (const auto& n : names)
        EXPECT_LE (n.length(), 124);
}

TEST (LyricLibrary, WritesJsonInByteOrderWithCrLfAndNoByteOrderMark)
{
    TempFolder temp;
    const auto file = temp.dir.getChildFile ("Lyrics/languages.json");
    KeyMap languages;
    languages[juce::String (juce::CharPointer_UTF8 ("\xc3\xa9.mp3"))] = "fr";
    languages["b.mp3"] = "id";
    languages["B.mp3"] = "en";
    // Only the outer folder exists so far; writing has to make "Lyrics" as well.
    ASSERT_TRUE (writeLyricsText (file, languagesJson (languages, "ja")));

    const auto bytes = bytesOf (file);
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    ASSERT_GT (bytes.getSize(), 3u);
    EXPECT_FALSE (data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF);
    const auto text = bytes.toString();
    // With the CR LF pairs taken out, a CR or LF that is left stood alone. A text with no line
    // ends would pass too, hence the next check.
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n")) << "every line end is CR LF";
    EXPECT_TRUE (text.contains ("\r\n"));
    // Upper case sorts before lower case, and the accented key comes after both and is written as
    // an escape. The default entry stands last, outside the byte order: "_" would sort between "B"
    // and "b".
    const int upper = text.indexOf ("\"B.mp3\""), lower = text.indexOf ("\"b.mp3\""), accent = text.indexOf ("\\u00e9.mp3"),
              def = text.indexOf ("__default__");
    EXPECT_TRUE (upper >= 0 && upper < lower && lower < accent && accent < def) << text;

    juce::String code;
    const auto back = readLanguages (temp.dir.getChildFile ("Lyrics"), code);
    EXPECT_EQ (code, "ja");
    // The default language comes back through the second argument and is not counted as a song.
    EXPECT_EQ (back.size(), 3u);
    EXPECT_EQ (back.at ("B.mp3"), "en");
}

TEST (LyricLibrary, ReadsIndexAndLanguagesLeniently)
{
    TempFolder temp;
    const auto lyrics = temp.dir.getChildFile ("Lyrics");
    lyrics.createDirectory();
    // A value that is no language code, to show that reading sets the default even when there is
    // no file.
    juce::String code = "x";
    EXPECT_TRUE (readIndex (lyrics).empty());
    EXPECT_TRUE (readLanguages (lyrics, code).empty());
    EXPECT_EQ (code, "auto");

    // Values naming files outside the folder, or not lyric files, are not ours to open.
    lyrics.getChildFile ("index.json").replaceWithText (R"({"good": "Song.lrc", "up": "../x.lrc", "abs": "/etc/x.lrc",
        "sub": "a/b.lrc", "back": "a\\b.lrc", "txt": "notes.txt", "bare": ".lrc", "num": 5})");
    const auto index = readIndex (lyrics);
    EXPECT_EQ (index.size(), 1u);
    EXPECT_EQ (index.at ("good"), "Song.lrc");

    const std::pair<const char*, const char*> defaults[] = {
        { R"({"a": "id", "__default__": ""})", "auto" },
        { R"({"a": "id"})", "auto" },
        { R"({"__default__": "en", "a": "id"})", "en" },
        { "[1, 2]", "auto" },
        { "{ broken", "auto" },
    };
    for (const auto& [text, expected] : defaults)
    {
        lyrics.getChildFile ("languages.json").replaceWithText (text);
        // The code carries over from case to case: after "en", the array and the broken text must
        // set it back to "auto" and not leave it as it was.
        readLanguages (lyrics, code);
        EXPECT_EQ (code, expected) << text;
    }
}

TEST (LyricLibrary, NamesLanguages)
{
    EXPECT_EQ (lyricsLanguageCodes().size(), 20);
    EXPECT_EQ (lyricsLanguageCodes()[0], "auto");
    EXPECT_EQ (lyricsLanguageCodes()[19], "hi");
    EXPECT_EQ (languageName ("auto"), "Auto (detect)");
    EXPECT_EQ (languageName ("tl"), "Tagalog");
    // A code that is not in the list is shown as it stands.
    EXPECT_EQ (languageName ("xx-unknown"), "xx-unknown");
}
