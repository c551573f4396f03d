/*
 * Checks how playlists get into and out of the media library as files: writing M3U8 text, reading
 * list files, and collecting playlists from a music library's XML. The reading tests lay out small
 * files in a temporary folder, write a list or build XML that points at them, and compare the
 * collected paths in order. A file has to exist to be collected, so touch comes before the read.
 * CollectedPlaylist is what the XML reader produces and what importTasksForPlaylists turns into
 * tasks with a playlist name that is still free.
 */
#include "media/import/PlaylistFiles.h"
#include "media/library/Library.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace PlayerLib;
using mediatest::TempFolder;

namespace
{
// The single byte is not audio: these tests go by path, name and kind of file, so the content does
// not matter.
juce::File touch (const juce::File& f)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithText ("x");
    return f;
}

/** Sets HOME for the life of the object, so "~" in a playlist names a test folder. */
struct ScopedHome
{
    // The old value is copied into a String before setenv, because the pointer from getenv may
    // stop being valid once the variable changes.
    explicit ScopedHome (const juce::File& home)
    {
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome() { setenv ("HOME", previous.toRawUTF8(), 1); }
    juce::String previous;
};

juce::String plistTrack (int id, const juce::File& file)
{
    return "<key>" + juce::String (id) + "</key><dict><key>Track ID</key><integer>" + juce::String (id)
           + "</integer><key>Location</key><string>file://localhost" + file.getFullPathName().replace (" ", "%20")
           + "</string></dict>";
}

// fields is raw XML put before the items, so a test can add a flag such as Folder beside the name.
// The ids are not checked against the tracks, which lets a test refer to a track that does not
// exist.
juce::String plistPlaylist (const juce::String& fields, std::initializer_list<int> ids)
{
    juce::String items;
    for (int id : ids)
        items << "<dict><key>Track ID</key><integer>" << id << "</integer></dict>";
    return "<dict>" + fields + "<key>Playlist Items</key><array>" + items + "</array></dict>";
}

juce::String plist (const juce::String& tracks, const juce::String& playlists)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist version=\"1.0\"><dict>"
           "<key>Major Version</key><integer>1</integer><key>Tracks</key><dict>"
           + tracks + "</dict><key>Playlists</key><array>" + playlists + "</array></dict></plist>";
}
} // namespace

TEST (PlaylistFileWriting, theTextIsExtendedM3uWithLineFeedsAndTheExtensionIsMadeM3u8)
{
    EXPECT_EQ (playlistFileText ({}), "#EXTM3U\n");
    const std::vector<PlaylistEntry> entries { { "/home/a/Blue.mp3", "Ann - Blue", 215 }, { "/home/a/Red.wav", "Red", -3 } };
    EXPECT_EQ (playlistFileText (entries), "#EXTM3U\n#EXTINF:215,Ann - Blue\n/home/a/Blue.mp3\n#EXTINF:-3,Red\n/home/a/Red.wav\n");

    // An ending of .m3u or .m3u8 is kept in the case it was typed; a missing one is added and
    // another one replaced.
    const struct
    {
        const char* chosen;
        const char* written;
    } cases[] = { { "/t/mix", "/t/mix.m3u8" }, { "/t/mix.m3u", "/t/mix.m3u" }, { "/t/mix.M3U8", "/t/mix.M3U8" }, { "/t/mix.txt", "/t/mix.m3u8" } };
    for (const auto& c : cases)
        EXPECT_EQ (playlistExportTarget (juce::File (c.chosen)).getFullPathName(), c.written) << c.chosen;
}

TEST (PlaylistFileReading, eachExistingImportableFileIsTakenOnceWhateverFormItsLineHas)
{
    TempFolder t;
    const auto home = t.file ("home");
    const auto song = touch (home.getChildFile ("x.mp3"));
    const auto spaced = touch (home.getChildFile ("a b.flac"));
    const auto tilde = touch (home.getChildFile ("t.wav"));
    const auto lists = t.file ("lists");
    const auto relative = touch (lists.getChildFile ("sub/x.mp3"));
    touch (home.getChildFile (".hidden.mp3"));
    touch (home.getChildFile ("notes.txt"));
    // From here on the names end like songs but belong to a folder, a pipe and a device link, so
    // the ending alone would let them in.
    home.getChildFile ("folder.mp3").createDirectory();
    ASSERT_EQ (::mkfifo (home.getChildFile ("pipe.mp3").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", home.getChildFile ("zero.wav").getFullPathName().toRawUTF8()), 0);
    const ScopedHome scopedHome (home);

    const auto h = home.getFullPathName();
    // The lines mix line ends, file URLs with and without localhost, an upper-case scheme, outer
    // spaces, a home path and a path relative to the list's folder. Two lines name x.mp3 and it is
    // taken once, at its first place. The lines from /X.MP3 on add nothing.
    const juce::String text = "#EXTM3U\r\n#EXTINF:12,Someone - Song\r\nfile://localhost" + h + "/x.mp3\n"
                              + "FILE://" + h + "/x.mp3\n" + "  file://" + h.replace (" ", "%20") + "/a%20b.flac  \n\n" + "~/t.wav\n"
                              + "sub/x.mp3\n" + h + "/X.MP3\n" + h + "/.hidden.mp3\n" + h + "/notes.txt\n" + h + "/folder.mp3\n" + h + "/pipe.mp3\n" + h + "/zero.wav\n"
                              + h + "/missing.mp3\n" + h + "/a%20b.flac\n";
    const auto listFile = lists.getChildFile ("Road.m3u8");
    listFile.replaceWithText (text);

    const auto playlist = readPlaylistFile (listFile);
    EXPECT_EQ (playlist.name, "Road");
    EXPECT_EQ (playlist.files, juce::StringArray (song.getFullPathName(), spaced.getFullPathName(), tilde.getFullPathName(), relative.getFullPathName()));

    EXPECT_TRUE (readPlaylistFile (lists.getChildFile ("gone.m3u")).files.isEmpty());
}

// Pins the list line "~t.wav" (a file beside the list) taken for a home folder, as keys were.
TEST (PlaylistFileReading, aTildeLineIsAHomePathOnlyWithASlashAsForLibraryKeys)
{
    TempFolder t;
    const auto home = t.file ("home");
    const auto inHome = touch (home.getChildFile ("t.wav"));
    const auto lists = t.file ("lists");
    lists.createDirectory();
    const auto beside = touch (juce::File (lists.getFullPathName() + "/~t.wav")); // getChildFile would read a home folder
    const ScopedHome scopedHome (home);
    const auto listFile = lists.getChildFile ("Mix.m3u");
    // The first line leads to the home folder and the second to the file named ~t.wav beside the
    // list. The third has a slash, but not straight after the tilde, so it is no home path and, as
    // no such file exists, gives nothing.
    listFile.replaceWithText ("~/t.wav\n~t.wav\n~no-such-user-zantu/t.wav\n");
    EXPECT_EQ (readPlaylistFile (listFile).files.joinIntoString ("|"), inHome.getFullPathName() + "|" + beside.getFullPathName());
}

TEST (PlaylistFileReading, namesAreMadeUniqueAgainstTheLibraryAndEachOther)
{
    Library library;
    // The library already has Road, so the first list becomes Road 2 and the second, which has to
    // avoid that name too, Road 3; Sea is free and stays.
    library.playlists.push_back ({ "Road", {} });
    const std::vector<CollectedPlaylist> found { { "Road", juce::StringArray ("/m/a.mp3", "/m/b.mp3") }, { "Road", juce::StringArray ("/m/c.mp3") }, { "Sea", juce::StringArray ("/m/d.mp3") } };
    const auto tasks = importTasksForPlaylists (library, found);
    const std::vector<ImportTask> expected { { "/m/a.mp3", "Road 2" }, { "/m/b.mp3", "Road 2" }, { "/m/c.mp3", "Road 3" }, { "/m/d.mp3", "Sea" } };
    EXPECT_EQ (tasks, expected);
}

TEST (MusicLibraryXml, userPlaylistsWithExistingTracksAreCollectedAndTheOthersSkipped)
{
    TempFolder t;
    const auto a = touch (t.file ("music/Ann - Blue.mp3"));
    const auto b = touch (t.file ("music/b.m4a"));
    const auto gone = t.file ("music/gone.mp3");
    const auto tracks = plistTrack (1, a) + plistTrack (2, b) + plistTrack (3, gone) + "<key>4</key><string>not a dict</string>";
    // Four lists are left out by their fields: the master list, one with a distinguished kind, a
    // folder and one with a blank name. Party has its name trimmed and its Folder flag is false,
    // so it counts: ids 2, 3, 1, 2, 9 give b and a, since 3 has no file, 2 comes twice and 9 is
    // unknown. Gone ends up empty and is dropped.
    const auto playlists = plistPlaylist ("<key>Name</key><string>Library</string><key>Master</key><true/>", { 1, 2 })
                           + plistPlaylist ("<key>Name</key><string>Music</string><key>Distinguished Kind</key><integer>4</integer>", { 1 })
                           + plistPlaylist ("<key>Name</key><string>Folder</string><key>Folder</key><true/>", { 1 })
                           + plistPlaylist ("<key>Name</key><string>  </string>", { 1 })
                           + plistPlaylist ("<key>Name</key><string> Party </string><key>Folder</key><false/>", { 2, 3, 1, 2, 9 })
                           + plistPlaylist ("<key>Name</key><string>Gone</string>", { 3 })
                           + plistPlaylist ("<key>Name</key><string>Quiet</string>", { 1 });
    const auto found = playlistsFromLibraryXml (plist (tracks, playlists));
    const std::vector<CollectedPlaylist> expected { { "Party", juce::StringArray (b.getFullPathName(), a.getFullPathName()) }, { "Quiet", juce::StringArray (a.getFullPathName()) } };
    EXPECT_EQ (found, expected);

    // Only the last "Playlists" array counts, and a dangling key ends the pairs.
    const auto twice = plist (tracks, plistPlaylist ("<key>Name</key><string>First</string>", { 1 })).replace ("</dict></plist>", "<key>Playlists</key><array>" + plistPlaylist ("<key>Name</key><string>Last</string>", { 2 }) + "</array><key>Playlists</key></dict></plist>");
    ASSERT_EQ (playlistsFromLibraryXml (twice).size(), 1u);
    EXPECT_EQ (playlistsFromLibraryXml (twice)[0].name, "Last");

    EXPECT_TRUE (playlistsFromLibraryXml (plist (plistTrack (3, gone), plistPlaylist ("<key>Name</key><string>Away</string>", { 3 }))).empty());
}

TEST (MusicLibraryXml, badInputGivesNothingPromptly)
{
    TempFolder t;
    const auto a = touch (t.file ("a.mp3"));
    const auto good = plist (plistTrack (1, a), plistPlaylist ("<key>Name</key><string>P</string>", { 1 }));
    ASSERT_EQ (playlistsFromLibraryXml (good).size(), 1u);

    const auto started = std::chrono::steady_clock::now();
    // The third input is the good list itself behind entity declarations, so the declarations
    // alone make it give nothing.
    const juce::String bad[] = {
        good.substring (0, good.length() / 2),
        "<?xml version=\"1.0\"?><!DOCTYPE plist SYSTEM \"/dev/zero\"><plist><dict><key>Playlists</key><array>&undefined;</array></dict></plist>",
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>" + good.fromFirstOccurrenceOf ("<plist", true, false),
        "not xml at all",
        "",
    };
    for (const auto& text : bad)
        EXPECT_TRUE (playlistsFromLibraryXml (text).empty()) << text.substring (0, 80);

    // A file above the cap is refused by its size, before anything is read.
    const auto huge = t.file ("Huge.xml");
    {
        // The block closes the stream, so the size is on disk before the read. Writing one byte at
        // maxLibraryXmlBytes + 1 makes the file maxLibraryXmlBytes + 2 long without writing the
        // bytes before it.
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (maxLibraryXmlBytes + 1));
        out.writeByte (' ');
    }
    EXPECT_TRUE (readMusicLibraryXml (huge).empty());
    EXPECT_TRUE (readMusicLibraryXml (t.file ("missing.xml")).empty());
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
}
