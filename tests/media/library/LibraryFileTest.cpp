/*
 * Checks how the media library is saved to and loaded from its JSON file, mostly by writing chosen
 * bytes into a temporary folder, loading them and comparing both the library in memory and the
 * files left on disk. The tests tell three outcomes apart. A file that gives nothing usable is
 * moved to a "bad" name and the library starts empty; one that gives something but not everything
 * is copied to a "damaged" name; a good, empty or missing file leaves no copy. Some tests call
 * loadLibrary and saveLibrary directly, others go through MediaLibrary with a fake host to see the
 * status text and when the file is written.
 */
#include "media/library/LibraryFile.h"
#include "tests/media/library/FakeLibraryHost.h"

#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>

using namespace PlayerLib;
using librarytest::TempFolder;

namespace
{
juce::File libraryFile (const TempFolder& t)
{
    return t.dir.getChildFile (libraryFileName);
}

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

juce::Array<juce::File> badCopies (const TempFolder& t)
{
    // Matches only files moved aside as unusable; copies of partly read files carry "damaged-"
    // instead and are searched for separately.
    return t.dir.findChildFiles (juce::File::findFiles, false, "Library.json.bad-*");
}

// The sample behind the golden text, so changing a value here breaks that test. Songs go in as
// b.mp3, A.wav, /music/x y.flac but are written sorted by key: '/' comes before 'A', and 'A'
// before 'b'. The order list keeps its own sequence, and the Road playlist holds A.wav twice to
// show that repeats survive.
Library fixedLibrary()
{
    Library lib;
    lib.songs["b.mp3"] = { "Bee", "Ann", "First", "Pop", 201.25, 1700000000123, 4, false };
    lib.songs["A.wav"] = { "Ay", "", "", "", 0.1, 0, 0, true };
    lib.songs["/music/x y.flac"] = { "X", "Y", "", "", 1.0 / 3.0, 5, 1, false };
    lib.playlists.push_back ({ "Karaoke", { "b.mp3" } });
    lib.playlists.push_back ({ "Road", { "A.wav", "b.mp3", "A.wav" } });
    lib.order = { "b.mp3", "A.wav", "/music/x y.flac" };
    lib.removed = { "gone.mp3" };
    lib.columns = "cols";
    lib.loop = true;
    lib.recFormat = 2;
    lib.lastView = 6;
    lib.lastViewKey = "Road";
    return lib;
}
} // namespace

// The file is a format other programs and older copies read: its exact text is pinned.
// To regenerate after a deliberate change, print libraryToJson (fixedLibrary()) and paste it here.
TEST (LibraryFile, writesTheFixedLibraryAsTheGoldenText)
{
    TempFolder t;
    ASSERT_TRUE (saveLibrary (fixedLibrary(), t.dir));
    auto text = libraryFile (t).loadFileAsString();
    // Options that fixedLibrary leaves alone, such as recKbps 256 and autoTarget -14.0, appear
    // with their defaults, so a changed default fails here too. The third of a second is written
    // with 15 decimals.
    const char* golden = R"({
  "removed": [
    "gone.mp3"
  ],
  "columns": "cols",
  "onTop": false,
  "videoOnTop": false,
  "videoPinned": false,
  "loop": true,
  "autoGain": false,
  "recFormat": 2,
  "recKbps": 256,
  "rec24": false,
  "autoTarget": -14.0,
  "lastView": 6,
  "lastViewKey": "Road",
  "songs": [
    {
      "file": "/music/x y.flac",
      "title": "X",
      "artist": "Y",
      "album": "",
      "genre": "",
      "seconds": 0.333333333333333,
      "added": 5,
      "plays": 1,
      "edited": false
    },
    {
      "file": "A.wav",
      "title": "Ay",
      "artist": "",
      "album": "",
      "genre": "",
      "seconds": 0.1,
      "added": 0,
      "plays": 0,
      "edited": true
    },
    {
      "file": "b.mp3",
      "title": "Bee",
      "artist": "Ann",
      "album": "First",
      "genre": "Pop",
      "seconds": 201.25,
      "added": 1700000000123,
      "plays": 4,
      "edited": false
    }
  ],
  "playlists": [
    {
      "name": "Karaoke",
      "items": [
        "b.mp3"
      ]
    },
    {
      "name": "Road",
      "items": [
        "A.wav",
        "b.mp3",
        "A.wav"
      ]
    }
  ],
  "order": [
    "b.mp3",
    "A.wav",
    "/music/x y.flac"
  ]
})";
    // The raw string has bare line feeds while the saved file uses CR LF, so the golden text is
    // converted before comparing.
    EXPECT_EQ (text, juce::String (golden).replace ("\n", "\r\n"));

    // With the CR LF pairs taken out, a CR or LF still present would be a lone one.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\r'));
    auto bytes = bytesOf (libraryFile (t));
    ASSERT_GT (bytes.getSize(), 3u);
    // A UTF-8 byte-order mark starts with 0xef; the size check above makes reading the first byte
    // valid.
    EXPECT_NE ((unsigned char) bytes[0], 0xef) << "no byte-order mark";
}

// One awkward text is used as title, song key, playlist name, playlist entry and last view key, so
// escaping is tried in names and values alike. It mixes quotes, a backslash, a line feed, a tab,
// Cyrillic, Japanese and a character that takes four bytes in UTF-8. The new song is missing from
// order on purpose or not, loading must return order exactly as saved.
TEST (LibraryFile, roundTripsAwkwardTextsAndKeepsEveryField)
{
    TempFolder t;
    auto lib = fixedLibrary();
    const auto awkward = juce::String::fromUTF8 ("say \"hi\" \\ back\nslash\tтаб 日本 \xf0\x9f\x8e\xb5");
    lib.songs["b.mp3"].title = awkward;
    lib.songs["/music/x y.flac"].seconds = 2.5; // 1/3 keeps only 15 decimals
    lib.songs[awkward + ".mp3"] = { awkward, awkward, awkward, awkward, 12.5, 99, 7, true };
    lib.playlists.push_back ({ awkward, { awkward + ".mp3" } });
    lib.lastViewKey = awkward;
    ASSERT_TRUE (saveLibrary (lib, t.dir));

    Library back;
    auto report = loadLibrary (back, t.dir);
    EXPECT_TRUE (report.ok);
    EXPECT_EQ (back.songs, lib.songs);
    EXPECT_EQ (back.playlists, lib.playlists);
    EXPECT_EQ (back.order, lib.order);
    EXPECT_EQ (back.removed, lib.removed);
    EXPECT_EQ (back.lastViewKey, awkward);
    EXPECT_EQ (back.columns, "cols");
    EXPECT_TRUE (back.loop);
    EXPECT_EQ (back.recFormat, 2);
    EXPECT_EQ (back.lastView, 6);
    EXPECT_EQ (libraryToJson (back), libraryToJson (lib)) << "a second save gives the same text";
}

// Numbers out of range move to the nearest limit: recFormat 9 gives 3, recKbps 20 gives 96,
// autoTarget -3 gives -6 and lastView -2 gives 0. Flags accept other types: the text "true" and
// the number 1 are true, the text "no" and an object are false. Neither counts as a failed load.
// Of the two a.mp3 entries the second replaces the first, leaving two songs.
TEST (LibraryFile, clampsOptionsAndLetsTheLaterDuplicateWin)
{
    TempFolder t;
    libraryFile (t).replaceWithText (R"({"recFormat": 9, "recKbps": 20, "autoTarget": -3, "lastView": -2,
        "loop": "true", "onTop": "no", "autoGain": 1, "videoPinned": {},
        "songs": [{"file": "a.mp3", "title": "first", "plays": 1},
                  {"file": "b.mp3", "title": "other"},
                  {"file": "a.mp3", "title": "second", "plays": 5}]})");
    Library lib;
    EXPECT_TRUE (loadLibrary (lib, t.dir).ok);
    EXPECT_EQ (lib.recFormat, 3);
    EXPECT_EQ (lib.recKbps, 96);
    EXPECT_EQ (lib.autoTarget, -6.0);
    EXPECT_EQ (lib.lastView, 0);
    EXPECT_TRUE (lib.loop);
    EXPECT_FALSE (lib.onTop);
    EXPECT_TRUE (lib.autoGain);
    EXPECT_FALSE (lib.videoPinned);
    ASSERT_EQ (lib.songs.size(), 2u);
    EXPECT_EQ (lib.songs["a.mp3"].title, "second");
    EXPECT_EQ (lib.songs["a.mp3"].plays, 5);
}

// Each bad value spoils its own field only: the neighbours in the same object still read.
TEST (LibraryFile, badNumbersGiveTheDefaultOrClampForThatFieldOnly)
{
    struct Case
    {
        const char* json;
        int recKbps;
        double autoTarget, seconds;
        int plays;
    };
    // Text that holds a finite number is read as one, so "128" gives 128. Finite numbers beyond a
    // limit are clamped: 1e308 becomes 320 for recKbps and 2147483647 for plays, and seconds of -4
    // become 0. What is not a finite number gives the default instead, and that includes 1e999,
    // which is too large for a double: recKbps is then 256, not 320.
    const Case cases[] = {
        { R"("recKbps": "nan", "autoTarget": "inf", "seconds": "nan", "plays": "-inf")", 256, -14.0, 0.0, 0 },
        { R"("recKbps": 1e308, "autoTarget": -1e308, "seconds": 1e308, "plays": 1e308)", 320, -30.0, 1.0e9, 2147483647 },
        { R"("recKbps": "abc", "autoTarget": [1], "seconds": {"a": 1}, "plays": "x7")", 256, -14.0, 0.0, 0 },
        { R"("recKbps": "128", "autoTarget": "-20.5", "seconds": -4, "plays": -3)", 128, -20.5, 0.0, 0 },
        { R"("recKbps": 1e999, "autoTarget": -1e999, "seconds": 1e999, "plays": 1e999)", 256, -14.0, 0.0, 0 },
    };
    for (const auto& c : cases)
    {
        TempFolder t;
        auto fields = juce::String (c.json);
        // The same pairs go into the top object and into the song. Renaming the two option names
        // in the song copy leaves r and t there as unknown members, which must not disturb the
        // fields beside them. The good values rec24, title and edited stand around the bad ones to
        // show that reading goes on past them.
        auto song = fields.replace ("recKbps", "r").replace ("autoTarget", "t");
        libraryFile (t).replaceWithText ("{" + fields + ", \"rec24\": true, \"songs\": [{\"file\": \"a.mp3\", \"title\": \"T\", "
                                         + song + ", \"edited\": true}]}");
        Library lib;
        ASSERT_TRUE (loadLibrary (lib, t.dir).ok) << c.json;
        EXPECT_EQ (lib.recKbps, c.recKbps) << c.json;
        EXPECT_EQ (lib.autoTarget, c.autoTarget) << c.json;
        EXPECT_TRUE (lib.rec24) << c.json;
        ASSERT_EQ (lib.songs.count ("a.mp3"), 1u) << c.json;
        const auto& s = lib.songs["a.mp3"];
        EXPECT_EQ (s.seconds, c.seconds) << c.json;
        EXPECT_EQ (s.plays, c.plays) << c.json;
        EXPECT_EQ (s.title, "T") << c.json;
        EXPECT_TRUE (s.edited) << c.json;
    }
}

// A text for display is cut to maxLibraryTextLength, but a file key that is too long is dropped
// whole, since a shortened key would name a different file. The number 7 in order is kept as the
// text "7".
TEST (LibraryFile, cutsLongTextsAndDropsKeysThatNameNoFile)
{
    TempFolder t;
    auto longText = juce::String::repeatedString ("a", 5000);
    libraryFile (t).replaceWithText ("{\"columns\": \"" + longText + "\", \"order\": [\"" + longText + "\", \"ok.mp3\", 7],"
                                     + "\"songs\": [{\"file\": \"k.mp3\", \"title\": \"" + longText + "\"}]}");
    Library lib;
    ASSERT_TRUE (loadLibrary (lib, t.dir).ok);
    EXPECT_EQ (lib.columns.length(), maxLibraryTextLength);
    EXPECT_EQ (lib.songs["k.mp3"].title.length(), maxLibraryTextLength);
    EXPECT_EQ (lib.order, juce::StringArray ({ "ok.mp3", "7" }));
}

TEST (LibraryFile, anUnusableFileIsKeptAsideByteForByteAndTheLibraryStartsEmpty)
{
    auto good = libraryToJson (fixedLibrary()).toStdString();
    // Pins the start of the text, because the first case depends on it: 12 characters end inside
    // the name "removed", before any member is whole, so there is nothing to recover.
    ASSERT_EQ (good.substr (0, 14), "{\r\n  \"removed\"");
    // A fixed seed gives the same 4096 bytes in every run, so a failure can be repeated.
    std::mt19937 rng (61);
    std::string random (4096, '\0');
    for (auto& ch : random)
        ch = (char) (rng() & 0xff);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The case with a NUL passes its length, since a std::string built from the literal alone
    // would stop at the NUL.
    const Case cases[] = {
        { "cut inside its first member", good.substr (0, 12) },
        { "an array", "[]" },
        { "random bytes", random },
        { "invalid UTF-8", "{\"columns\": \"\xc3\x28\"}" },
        { "a NUL inside", std::string ("{\"columns\": \"a\0b\"}", 19) },
        { "too deep", std::string (200, '[') },
        { "a number", "42" },
    };
    for (const auto& c : cases)
    {
        TempFolder t;
        libraryFile (t).replaceWithData (c.bytes.data(), c.bytes.size());
        librarytest::FakeHost host;
        host.folder = t.dir;
        MediaLibrary media (host);
        media.library.recKbps = 128;
        media.open();

        auto aside = badCopies (t);
        // An ASSERT, because aside[0] is used from here on.
        ASSERT_EQ (aside.size(), 1) << c.what;
        auto kept = bytesOf (aside[0]);
        EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_TRUE (media.library.songs.empty()) << c.what;
        ASSERT_FALSE (host.status.isEmpty()) << c.what;
        EXPECT_EQ (host.status[0], "The media library file could not be read; it was kept as " + aside[0].getFileName() + ".") << c.what;

        // Later saves write a new Library.json and leave the kept copy alone.
        media.library.songs["new.mp3"] = {};
        EXPECT_TRUE (media.save()) << c.what;
        EXPECT_EQ (bytesOf (aside[0]), kept) << c.what;
        EXPECT_TRUE (libraryFile (t).existsAsFile()) << c.what;
    }
}

// The content is valid JSON, an empty songs list padded with spaces to 104857613 bytes, so it is
// the size alone that makes the load fail.
TEST (LibraryFile, aFileOf100MegabytesIsKeptAsideUnread)
{
    TempFolder t;
    {
        // The inner block closes the stream, which writes out its buffer, before the size is taken
        // and the file is loaded.
        juce::FileOutputStream out (libraryFile (t));
        ASSERT_TRUE (out.openedOk());
        out.writeText ("{\"songs\": []", false, false, nullptr);
        out.writeRepeatedByte (' ', 100 * 1024 * 1024);
        out.writeText ("}", false, false, nullptr);
    }
    auto size = libraryFile (t).getSize();
    Library lib;
    auto report = loadLibrary (lib, t.dir);
    EXPECT_FALSE (report.ok);
    auto aside = badCopies (t);
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0], report.keptAs);
    EXPECT_EQ (aside[0].getSize(), size);
    // The file was moved, not copied: the old name is free again.
    EXPECT_FALSE (libraryFile (t).exists());
}

TEST (LibraryFile, aSecondBadFileNeverOverwritesTheFirstKeptCopy)
{
    TempFolder t;
    libraryFile (t).replaceWithText ("first bad");
    Library lib;
    // This load moves the first file away, so the next write creates a new Library.json. Both
    // loads can run within the same moment, and the kept names must still differ.
    auto first = loadLibrary (lib, t.dir).keptAs;
    libraryFile (t).replaceWithText ("second bad");
    auto second = loadLibrary (lib, t.dir).keptAs;
    // An empty File would mean nothing was kept, and comparing the two names would then prove
    // little.
    ASSERT_NE (first, juce::File());
    ASSERT_NE (second, juce::File());
    EXPECT_NE (first, second);
    EXPECT_EQ (first.loadFileAsString(), "first bad");
    EXPECT_EQ (second.loadFileAsString(), "second bad");
}

TEST (LibraryFile, anEmptyOrMissingFileIsSimplyAnEmptyLibrary)
{
    TempFolder t;
    // Starts from a full library to show that loading from a folder without a file clears the old
    // content instead of adding to it.
    Library lib = fixedLibrary();
    lib.recKbps = 200;
    EXPECT_TRUE (loadLibrary (lib, t.dir).ok);
    EXPECT_TRUE (lib.songs.empty() && lib.playlists.empty() && lib.order.isEmpty() && lib.removed.isEmpty());
    EXPECT_TRUE (lib.columns.isEmpty());

    // A file of zero bytes now stands in the folder. Opening it raises no message and keeps no
    // copy; it adds the Karaoke playlist and saves, which is why the size is above zero at the
    // end.
    libraryFile (t).create();
    librarytest::FakeHost host;
    host.folder = t.dir;
    MediaLibrary media (host);
    media.open();
    EXPECT_TRUE (badCopies (t).isEmpty());
    EXPECT_TRUE (host.status.isEmpty());
    ASSERT_EQ (media.library.playlists.size(), 1u);
    EXPECT_EQ (media.library.playlists[0].name, "Karaoke");
    EXPECT_GT (libraryFile (t).getSize(), 0) << "the Karaoke playlist was saved";
}

TEST (LibraryFile, aFailedWriteLeavesTheFileAndTheLibraryAsTheyWere)
{
    TempFolder t;
    auto lib = fixedLibrary();
    // A file where the folder should be, and a folder where the file should be.
    auto notAFolder = t.touch ("plain");
    EXPECT_FALSE (saveLibrary (lib, notAFolder));
    EXPECT_FALSE (saveLibrary (lib, t.dir.getChildFile ("missing")));
    // create also makes the parent folders, so Library.json itself becomes a folder here and
    // cannot be replaced by a file.
    libraryFile (t).getChildFile ("inside").create();
    EXPECT_FALSE (saveLibrary (lib, t.dir));
    EXPECT_TRUE (libraryFile (t).isDirectory());
    EXPECT_EQ (libraryToJson (lib), libraryToJson (fixedLibrary()));

    librarytest::FakeHost host;
    // With a plain file as the Player folder no save can succeed, yet opening and refreshing must
    // not lose the song added in between.
    host.folder = notAFolder;
    MediaLibrary media (host);
    media.open();
    media.library.songs["/a/b.mp3"] = {};
    media.refreshSongList ({});
    EXPECT_EQ (media.library.songs.count ("/a/b.mp3"), 1u) << "the library goes on in memory";
}

TEST (LibraryFile, aNamedPipeIsKeptAsideWithoutBlockingTheOpen)
{
    TempFolder t;
    // Opening a pipe for reading waits until someone opens it for writing. Nobody does here, so a
    // load that simply opened the path would hang the test.
    ASSERT_EQ (mkfifo (libraryFile (t).getFullPathName().toRawUTF8(), 0600), 0);
    Library lib;
    auto report = loadLibrary (lib, t.dir);
    EXPECT_FALSE (report.ok);
    EXPECT_EQ (badCopies (t).size(), 1);
}

namespace
{
/** Twenty songs kept where they are, two playlists, a view: the library of a user who added
    a folder of songs. */
Library twentySongs()
{
    Library lib;
    for (int i = 0; i < 20; ++i)
    {
        // Two digits make the sorted key order equal the number order ("song 02" before "song
        // 10"), so the songs ahead of song 12 in the file are exactly 00 to 11. The title,
        // seconds, added and plays differ from song to song, so a mix-up between entries shows.
        const auto key = "/music/song " + juce::String (i).paddedLeft ('0', 2) + ".mp3";
        lib.songs[key] = { "Title " + juce::String (i), "Artist", "Album", "Pop", 180.5 + i, 1700000000000 + i, i, i == 3 };
        lib.order.add (key);
    }
    lib.playlists.push_back ({ "Karaoke", {} });
    lib.playlists.push_back ({ "Road", { "/music/song 04.mp3", "/music/song 01.mp3" } });
    lib.columns = "cols";
    lib.loop = true;
    lib.recFormat = 2;
    lib.lastView = playlistView;
    lib.lastViewKey = "Road";
    return lib;
}

/** The songs of full whose whole object lies within the first bytes of text. */
size_t wholeSongsWithin (const std::string& text, size_t bytes)
{
    size_t count = 0;
    // Counts each "file" member whose next closing brace also lies before the limit. If a song's
    // brace is at index 500, a limit of 501 counts it and 500 does not. This works because song
    // objects hold no nested braces and no text here contains one.
    for (size_t at = text.find ("\"file\""); at != std::string::npos && at < bytes; at = text.find ("\"file\"", at + 1))
        count += text.find ('}', at) < bytes ? 1 : 0;
    return count;
}
} // namespace

// Pins the open that kept a cut library aside and started empty: every song kept where it is
// and every playlist left the program, and a new file was written over it at once.
TEST (LibraryFile, aDamagedFileGivesBackEveryWholeEntryBeforeTheDamageAndIsNotWrittenOver)
{
    const auto full = twentySongs();
    const auto good = libraryToJson (full).toStdString();
    // Searched from the end, because "Road" also appears near the top as lastViewKey, ahead of the
    // songs.
    const auto roadAt = good.rfind ("\"Road\"");
    const auto orderAt = good.rfind ("\"order\"");
    const auto song12End = good.find ('}', good.find ("song 12.mp3"));
    struct Case
    {
        const char* what;
        std::string bytes;
        size_t songs, playlists;
    };
    // Members are written as options, songs, playlists, order, so the place of the damage decides
    // what survives. The NUL replaces a byte inside the object of song 12, leaving the 12 songs 00
    // to 11; the stray text comes after that object's brace, so song 12 counts too and 13 remain.
    // A cut in the Road playlist keeps Karaoke, and a cut in the order keeps both playlists.
    const Case cases[] = {
        { "cut at 60 %", good.substr (0, good.size() * 6 / 10), wholeSongsWithin (good, good.size() * 6 / 10), 0 },
        { "cut inside the second playlist", good.substr (0, roadAt + 30), 20, 1 },
        { "cut inside the order", good.substr (0, orderAt + 60), 20, 2 },
        { "a NUL inside a title", good.substr (0, song12End - 20) + '\0' + good.substr (song12End - 19), 12, 0 },
        { "stray text after a song", good.substr (0, song12End + 1) + " x" + good.substr (song12End + 1), 13, 0 },
    };
    for (const auto& c : cases)
    {
        // Guards the computed count: with 0 expected songs the case would pass without any
        // recovery.
        ASSERT_GT (c.songs, 0u) << c.what;
        TempFolder t;
        libraryFile (t).replaceWithData (c.bytes.data(), c.bytes.size());
        const auto before = bytesOf (libraryFile (t));
        librarytest::FakeHost host;
        host.folder = t.dir;
        {
            MediaLibrary media (host);
            media.open();
            media.refreshSongList ({});

            auto& lib = media.library;
            EXPECT_EQ (lib.songs.size(), c.songs) << c.what;
            // The key is looked up with at, which throws if recovery made up a song that the full
            // library does not have.
            for (const auto& [key, song] : lib.songs)
                EXPECT_TRUE (full.songs.at (key) == song) << c.what << ": " << key;
            // The options stand before the songs in the file, so they survive in every case.
            EXPECT_EQ (lib.columns, "cols") << c.what;
            EXPECT_TRUE (lib.loop) << c.what;
            EXPECT_EQ (lib.recFormat, 2) << c.what;
            EXPECT_EQ (media.view, (int) playlistView) << c.what;
            ASSERT_GE (lib.playlists.size(), c.playlists) << c.what;
            for (size_t p = 0; p < c.playlists; ++p)
                EXPECT_TRUE (lib.playlists[p] == full.playlists[p]) << c.what;
            // Every song has a row, those the order lost among them.
            media.view = allSongs;
            // The view restored from the file is the Road playlist, so it is switched to all songs
            // first; otherwise the rows would be those of one playlist.
            media.refreshSongList ({});
            EXPECT_EQ (media.rows.size(), c.songs) << c.what;

            // Unlike an unusable file, a damaged one is copied and the original stays in place, so
            // both must hold the same bytes.
            const auto copies = t.dir.findChildFiles (juce::File::findFiles, false, "Library.json.damaged-*");
            ASSERT_EQ (copies.size(), 1) << c.what;
            EXPECT_EQ (bytesOf (copies[0]), before) << c.what;
            EXPECT_TRUE (badCopies (t).isEmpty()) << c.what;
            ASSERT_FALSE (host.status.isEmpty()) << c.what;
            EXPECT_EQ (host.status[0], "Library.json was damaged: " + juce::String ((int) c.songs) + " song(s) and " + juce::String ((int) c.playlists)
                                           + " playlist(s) read back. The damaged file is kept as \"" + copies[0].getFileName()
                                           + "\" in the Player folder; nothing is written until you change the library.")
                << c.what;
            EXPECT_EQ (bytesOf (libraryFile (t)), before) << c.what << ": written over before any change";
        }

        // The same file met again is not copied once more; the user's first change writes it.
        MediaLibrary again (host);
        // Opens the folder a second time with the damaged file still in place, as after a restart
        // without changes. Neither the open nor the refresh may write, and the copy already there
        // must be recognised.
        again.open();
        EXPECT_EQ (t.dir.findChildFiles (juce::File::findFiles, false, "Library.json.damaged-*").size(), 1) << c.what;
        EXPECT_EQ (bytesOf (libraryFile (t)), before) << c.what;
        again.refreshSongList ({});
        EXPECT_EQ (bytesOf (libraryFile (t)), before) << c.what;
        again.library.loop = false;
        // Saving after a change replaces the damaged file, and the load that follows must be an
        // ordinary one, with recovered false.
        EXPECT_TRUE (again.save()) << c.what;
        Library back;
        const auto report = loadLibrary (back, t.dir);
        EXPECT_TRUE (report.ok && ! report.recovered) << c.what;
        EXPECT_EQ (back.songs.size(), c.songs) << c.what;
        // The saved order names every recovered song, even in the cases where the damage took the
        // whole order list.
        EXPECT_EQ (back.order.size(), (int) c.songs) << c.what;
    }
}

// A file that reads but drops members of the wrong type would lose them at the next save.
TEST (LibraryFile, aFileReadWithDropsIsCopiedAsideBeforeItIsWrittenAgain)
{
    const auto keep = R"({"file": "keep.mp3", "title": "Kept", "plays": 9, "edited": true})";
    struct Case
    {
        const char* what;
        juce::String json;
        size_t songs;
    };
    // Here the JSON itself is well formed and only some members have the wrong type. An entry that
    // cannot be used is dropped, as with the song that has no file, which leaves 1. A bad field
    // costs only that field, so b.mp3 with an object as its title still counts, which makes 2.
    const Case cases[] = {
        { "songs as a number", R"({"songs": -1e308, "order": ["keep.mp3"]})", 0 },
        { "a song as nested arrays", juce::String (R"({"songs": [)") + keep + R"(, [[[]]]]})", 1 },
        { "a song without a file", juce::String (R"({"songs": [)") + keep + R"(, {"title": "Lost", "plays": 3}]})", 1 },
        { "a title as an object", juce::String (R"({"songs": [)") + keep + R"(, {"file": "b.mp3", "title": {"x": 1}}]})", 2 },
        { "a count as a list", juce::String (R"({"songs": [)") + keep + R"(, {"file": "b.mp3", "plays": [4]}]})", 2 },
        { "a playlist as text", juce::String (R"({"songs": [)") + keep + R"(], "playlists": ["Road"]})", 1 },
        { "an order entry as an object", juce::String (R"({"songs": [)") + keep + R"(], "order": ["keep.mp3", {}]})", 1 },
    };
    for (const auto& c : cases)
    {
        TempFolder t;
        libraryFile (t).replaceWithText (c.json);
        // Read before open, because open can save by itself, as it does for an empty file.
        const auto before = bytesOf (libraryFile (t));
        librarytest::FakeHost host;
        host.folder = t.dir;
        MediaLibrary media (host);
        media.open();

        const auto copies = t.dir.findChildFiles (juce::File::findFiles, false, "Library.json.damaged-*");
        ASSERT_EQ (copies.size(), 1) << c.what;
        EXPECT_EQ (bytesOf (copies[0]), before) << c.what;
        EXPECT_TRUE (badCopies (t).isEmpty()) << c.what;
        ASSERT_FALSE (host.status.isEmpty()) << c.what;
        EXPECT_EQ (host.status[0], "The media library file could not be read whole and was kept as \"" + copies[0].getFullPathName()
                                       + "\". What could be read is kept.")
            << c.what;

        // What read whole stays, and saving leaves the copy as it was.
        EXPECT_EQ (media.library.songs.size(), c.songs) << c.what;
        // Without this check, indexing the map would insert an empty keep.mp3 in the case that
        // expects no songs.
        if (c.songs > 0)
        {
            EXPECT_EQ (media.library.songs["keep.mp3"].title, "Kept") << c.what;
            EXPECT_EQ (media.library.songs["keep.mp3"].plays, 9) << c.what;
            EXPECT_TRUE (media.library.songs["keep.mp3"].edited) << c.what;
        }
        EXPECT_TRUE (media.save()) << c.what;
        EXPECT_EQ (bytesOf (copies[0]), before) << c.what;
    }

    // A file that reads whole is not copied.
    TempFolder t;
    // The counterpart to the cases above: a clean load must leave neither a copy nor a message, or
    // users would be warned for nothing.
    libraryFile (t).replaceWithText (libraryToJson (fixedLibrary()));
    librarytest::FakeHost host;
    host.folder = t.dir;
    MediaLibrary media (host);
    media.open();
    EXPECT_TRUE (t.dir.findChildFiles (juce::File::findFiles, false, "Library.json.damaged-*").isEmpty());
    EXPECT_TRUE (host.status.isEmpty());
}
