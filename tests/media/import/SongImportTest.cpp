/*
 * Checks the way of a song into the media library: finding files in the given folders and paths,
 * turning them into tasks, copying them or using them in place, and reading their tags. The first
 * parts are plain functions tested on their own; SongImport joins them and talks back through the
 * host interfaces, which Window implements. Copying and tag reading report through the message
 * loop, so those tests pump messages until a condition holds before they look at the library. Some
 * results depend on file sizes, because a file of the same name and size is taken for the same
 * song.
 */
#include "media/import/SongImport.h"
#include "document/RemoteHelpGate.h"
#include "media/library/LibraryFile.h"
#include "platform/media/MediaAudioFormat.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace PlayerLib;
using mediatest::TempFolder;

namespace
{
// Makes a file of exactly this many bytes. An existing one is deleted first, since appendData
// would add to it, and the size matters to the copy tests, which tell songs apart by name and
// size.
juce::File touch (const juce::File& f, int bytes = 1)
{
    f.getParentDirectory().createDirectory();
    f.deleteFile();
    f.create();
    f.appendData (std::string ((size_t) bytes, 'x').data(), (size_t) bytes);
    return f;
}

// Reads the library back from disk, so a test sees what was saved and not what the window holds in
// memory.
Library savedLibrary (const juce::File& folder)
{
    Library library;
    loadLibrary (library, folder);
    return library;
}

juce::StringArray list (std::initializer_list<juce::String> items)
{
    juce::StringArray a;
    for (const auto& s : items)
        a.add (s);
    return a;
}

/** A folder of songs among special files with song names: a named pipe, a socket, a link to
    /dev/zero, a folder named like a song (holding one) and a file of 0 bytes. */
struct SpecialFolder
{
    explicit SpecialFolder (const juce::File& at) : folder (at)
    {
        touch (folder.getChildFile ("song.wav"));
        touch (folder.getChildFile ("Album.mp3/inner.wav"));
        folder.getChildFile ("empty.wav").create();
        pipeMade = ::mkfifo (folder.getChildFile ("pipe.mp3").getFullPathName().toRawUTF8(), 0600) == 0;
        linkMade = ::symlink ("/dev/zero", folder.getChildFile ("zero.flac").getFullPathName().toRawUTF8()) == 0;
        socketFd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = folder.getChildFile ("socket.wav").getFullPathName().toStdString();
        // sun_path is a short fixed array and snprintf cuts what does not fit. The length check
        // below keeps a cut name from being bound: bind is called only when the whole path and its
        // final zero fit.
        std::snprintf (address.sun_path, sizeof (address.sun_path), "%s", path.c_str());
        socketMade = socketFd >= 0 && path.size() < sizeof (address.sun_path)
                     && ::bind (socketFd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    }
    ~SpecialFolder()
    {
        if (socketFd >= 0)
            ::close (socketFd);
    }
    bool made() const { return pipeMade && linkMade && socketMade; }
    // The files an import should take, in the order the walk gives them. The empty file is one of
    // them: 0 bytes is still a regular file.
    juce::StringArray songs() const
    {
        return list ({ folder.getChildFile ("Album.mp3/inner.wav").getFullPathName(), folder.getChildFile ("empty.wav").getFullPathName(),
                       folder.getChildFile ("song.wav").getFullPathName() });
    }

    juce::File folder;
    int socketFd = -1;
    bool pipeMade = false, linkMade = false, socketMade = false;
};

/** The window around an import: a Player folder, the status lines, the dialog answered as told. */
struct Window : LibraryHost, ImportHost
{
    Window() : media (static_cast<LibraryHost&> (*this)), import (static_cast<ImportHost&> (*this), media)
    {
        player.createDirectory();
        media.open();
    }

    juce::File playerFolder() override { return player; }
    // The line is stored before the hook runs, so a hook that calls back into the import, as the
    // cancel test does, finds it in the list.
    void setStatus (const juce::String& text) override
    {
        status.add (text);
        if (onStatus)
            onStatus (text);
    }
    // Tag reading is off unless a test sets readTags, so the other tests see no background results
    // or extra status lines from it.
    void startTagReading() override
    {
        if (readTags)
            import.startTagReading();
    }
    bool takesRecording() override { return recording; }
    void showCancelImport (bool shown) override { cancelShown = shown; }
    // Answers at once, inside the call. Mode 0 copies, mode 1 uses the files where they are, and a
    // negative mode leaves the dialog unanswered.
    void askImport (const juce::String& message, int preselected, std::function<void (int)> onAdd) override
    {
        askedMessage = message;
        askedPreselected = preselected;
        if (answerMode >= 0)
            onAdd (answerMode);
    }
    void chooseFolderPaths (const juce::String& title, std::function<void (const juce::StringArray&)> onChosen) override
    {
        chooserTitle = title;
        if (onChosen)
            onChosen (chosen);
    }
    void showNoAudioFolders (const juce::String& message) override { noAudioBoxes.add (message); }

    // Looks at the end of the last line only. A summary with a sentence on skipped files after it
    // ends differently, so tests with special files wait for another sign.
    bool summaryShown() const
    {
        return status.size() > 0 && (status[status.size() - 1].endsWith (" song(s) added to Media.") || status[status.size() - 1].endsWith (" file(s) could not be copied."));
    }

    TempFolder temp;
    // Members are built in this order: temp has to come before player, which asks it for a path.
    // They are destroyed in reverse, so import goes before media and before the strings and hooks
    // it reports to.
    juce::File player = temp.file ("Player");
    juce::StringArray status, chosen;
    std::function<void (const juce::String&)> onStatus;
    bool recording = false, cancelShown = false, readTags = false;
    int answerMode = 0, askedPreselected = -1;
    juce::StringArray noAudioBoxes;
    juce::String askedMessage, chooserTitle;
    MediaLibrary media;
    SongImport import;
};
} // namespace

TEST (ImportSources, walksFoldersInCaseInsensitiveOrderSkippingHiddenAndOtherFiles)
{
    TempFolder t;
    const auto folder = t.file ("Music");
    for (const auto* name : { "b.mp3", "A.wav", ".hidden.mp3", "notes.txt", "C.FLAC", "D.Mp3" })
        touch (folder.getChildFile (name));
    touch (folder.getChildFile ("sub/e.m4a"));
    const auto loose = touch (t.file ("Loose.WAV"));
    touch (t.file (".dot.wav"));

    const auto sources = collectImportSources (
        list ({ folder.getFullPathName(), loose.getFullPathName(), t.file (".dot.wav").getFullPathName(), t.file ("missing.wav").getFullPathName(), "" }));
    ASSERT_EQ (sources.folders.size(), 1u);
    EXPECT_EQ (sources.folders[0].name, "Music");
    const auto in = [&] (const char* name)
    { return folder.getChildFile (name).getFullPathName(); };
    // Upper and lower case sort together, so A.wav comes before b.mp3 and C.FLAC after it; the
    // file in the subfolder follows.
    EXPECT_EQ (sources.folders[0].files, list ({ in ("A.wav"), in ("b.mp3"), in ("C.FLAC"), in ("D.Mp3"), in ("sub/e.m4a") }));
    EXPECT_EQ (sources.files, list ({ loose.getFullPathName() }));

    // A folder without audio gives no group.
    touch (t.file ("Empty/readme.txt"));
    EXPECT_TRUE (collectImportSources (list ({ t.file ("Empty").getFullPathName() })).folders.empty());
}

// A folder with a named pipe, a socket and a link to /dev/zero among its songs: the dialog said
// "9 song(s)", the special files were added as 0 s rows and nothing said so.
TEST (ImportSources, specialFilesAreNeverSongsAndAreCountedByKind)
{
    TempFolder t;
    const SpecialFolder special (t.file ("Mixed"));
    ASSERT_TRUE (special.made());
    // The pipe and the device link are given twice, once inside the folder and once by their own
    // path, which makes 2 pipes, 1 socket and 2 devices.
    const auto sources = collectImportSources (
        list ({ special.folder.getFullPathName(), special.folder.getChildFile ("pipe.mp3").getFullPathName(),
                special.folder.getChildFile ("zero.flac").getFullPathName() }));
    ASSERT_EQ (sources.folders.size(), 1u);
    EXPECT_EQ (sources.folders[0].files, special.songs()) << "a folder named like a song is walked into";
    EXPECT_TRUE (sources.files.isEmpty());
    EXPECT_EQ (sources.skipped, (SkippedFiles { 2, 1, 2, 0 })) << "the walk's and the given paths' special files, each counted";

    // The four numbers are pipes, sockets, devices and others. Kinds with a count of 0 are left
    // out of the sentence, and with nothing skipped there is no sentence.
    const struct
    {
        SkippedFiles skipped;
        const char* text;
    } texts[] = {
        { {}, "" },
        { { 1, 0, 1, 0 }, "Skipped, not songs: 1 named pipe(s), 1 device(s)." },
        { { 0, 2, 0, 3 }, "Skipped, not songs: 2 socket(s), 3 other special file(s)." },
    };
    for (const auto& c : texts)
        EXPECT_EQ (skippedFilesText (c.skipped), c.text);
}

TEST (SongImport, theDialogCountsWhatWillBeAddedAndTheStatusNamesWhatWasSkipped)
{
    // In-place import is finished when importFiles returns; copying goes on in the background, so
    // mode 0 waits for the closing line. Both take the 3 regular files.
    for (const int mode : { 1, 0 })
    {
        SCOPED_TRACE (mode == 1 ? "in place" : "copied");
        Window w;
        const SpecialFolder special (w.temp.file ("Mixed"));
        ASSERT_TRUE (special.made());
        w.answerMode = mode;
        w.import.importFiles (list ({ special.folder.getFullPathName() }), {}, true);
        EXPECT_TRUE (w.askedMessage.startsWith ("3 song(s), ")) << w.askedMessage;
        if (mode == 0)
        {
            ASSERT_TRUE (testkit::pumpUntil ([&]
                                             { return w.status.size() > 0 && w.status[w.status.size() - 1].contains ("added to Media."); },
                                             10000));
        }
        ASSERT_FALSE (w.status.isEmpty());
        const auto skipped = juce::String ("Skipped, not songs: 1 named pipe(s), 1 socket(s), 1 device(s).");
        EXPECT_EQ (w.status[w.status.size() - 1],
                   (mode == 1 ? "3 song(s) added (used where they are). " : "3 song(s) added to Media. ") + skipped);
        EXPECT_EQ ((int) w.media.library.songs.size(), 3);
    }

    // Only special files given: no dialog, the status says why nothing happened.
    Window w;
    const SpecialFolder special (w.temp.file ("Mixed"));
    ASSERT_TRUE (special.made());
    w.import.importFiles (list ({ special.folder.getChildFile ("pipe.mp3").getFullPathName() }), {}, false);
    EXPECT_TRUE (w.askedMessage.isEmpty());
    ASSERT_FALSE (w.status.isEmpty());
    EXPECT_EQ (w.status[w.status.size() - 1], "Skipped, not songs: 1 named pipe(s).");
}

// deeper/up points back at Songs while Songs is being walked, so following it would not end: it is
// counted as 1 loop. again.wav is a second name for one.wav and adds no entry. That leaves
// one.wav, two.wav and three.wav.
TEST (ImportSources, aLinkBackToTheParentEndsIsCountedAndListsEachFileOnce)
{
    TempFolder t;
    const auto folder = t.file ("Songs");
    touch (folder.getChildFile ("one.wav"));
    touch (folder.getChildFile ("deeper/two.wav"));
    touch (folder.getChildFile ("shared/three.wav"));
    ASSERT_EQ (symlink (folder.getFullPathName().toRawUTF8(), folder.getChildFile ("deeper/up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (folder.getChildFile ("one.wav").getFullPathName().toRawUTF8(), folder.getChildFile ("again.wav").getFullPathName().toRawUTF8()), 0);
    // A folder reached a second way that does not lead back up is no loop: walked once, not counted.
    ASSERT_EQ (symlink (folder.getChildFile ("shared").getFullPathName().toRawUTF8(), folder.getChildFile ("deeper/alias").getFullPathName().toRawUTF8()), 0);
    const auto sources = collectImportSources (list ({ folder.getFullPathName() }));
    ASSERT_EQ (sources.folders.size(), 1u);
    EXPECT_EQ (sources.folders[0].files.size(), 3) << sources.folders[0].files.joinIntoString ("\n");
    EXPECT_EQ (sources.skipped.loops, 1);
    EXPECT_EQ (skippedFilesText (sources.skipped), "Skipped, not songs: 1 folder loop(s).");
}

TEST (ImportSources, foldersBecomeUniquelyNamedPlaylists)
{
    TempFolder t;
    touch (t.file ("a/Live/1.wav"));
    touch (t.file ("b/Live/2.wav"));
    touch (t.file ("c/Rock/3.wav"));
    const auto loose = touch (t.file ("4.wav"));
    const auto sources = collectImportSources (
        list ({ t.file ("a/Live").getFullPathName(), t.file ("b/Live").getFullPathName(), t.file ("c/Rock").getFullPathName(), loose.getFullPathName() }));

    Library library;
    // With the third argument true, a folder's name becomes the playlist and the loose song gets
    // none. Names must be free in the library and among the new ones: two folders called Live give
    // Live and Live 2, and once the library has a Live they give Live 2 and Live 3.
    auto tasks = importTasksFor (sources, {}, true, library);
    ASSERT_EQ (tasks.size(), 4u);
    EXPECT_EQ (tasks[0].playlist, "Live");
    EXPECT_EQ (tasks[1].playlist, "Live 2");
    EXPECT_EQ (tasks[2].playlist, "Rock");
    EXPECT_EQ (tasks[3].playlist, "");

    library.playlists.push_back ({ "Live", {} });
    tasks = importTasksFor (sources, {}, true, library);
    EXPECT_EQ (tasks[0].playlist, "Live 2");
    EXPECT_EQ (tasks[1].playlist, "Live 3");

    // With the flag false the given name goes to every task as it is, and an empty one leaves the
    // songs without a playlist.
    for (const auto& task : importTasksFor (sources, "Party", false, library))
        EXPECT_EQ (task.playlist, "Party");
    for (const auto& task : importTasksFor (sources, {}, false, library))
        EXPECT_EQ (task.playlist, "");
}

TEST (CopyJob, collisionsReuseAndCaseTwins)
{
    TempFolder t;
    const auto player = t.file ("Player");
    touch (player.getChildFile ("Song.mp3"), 10);
    touch (player.getChildFile ("same.mp3"), 7);
    touch (player.getChildFile ("twin.mp3"), 3);
    touch (player.getChildFile ("Take(4).wav"), 3);
    ImportFlags flags;

    // Another size: a new name, written first as its hidden ".part".
    const auto song = touch (t.file ("in/Song.mp3"), 20);
    EXPECT_EQ (partFileFor (player.getChildFile ("Song(2).mp3")).getFileName(), ".Song(2).mp3.part");
    // Song.mp3 exists with 10 bytes and the source has 20, so it is another song: it gets the next
    // free number and the old file stays as it was.
    auto outcome = copyIntoFolder (song, player, flags);
    EXPECT_TRUE (outcome.ok);
    EXPECT_EQ (outcome.path, player.getChildFile ("Song(2).mp3").getFullPathName());
    EXPECT_EQ (player.getChildFile ("Song(2).mp3").getSize(), 20);
    EXPECT_EQ (player.getChildFile ("Song.mp3").getSize(), 10);

    // The same name and size is the same song: nothing is copied.
    const auto same = touch (t.file ("in/same.mp3"), 7);
    const auto before = player.getChildFile ("same.mp3").getLastModificationTime();
    // An old time is put on the file so that a rewrite would show: it would set the time to now.
    player.getChildFile ("same.mp3").setLastModificationTime (juce::Time (1000000));
    outcome = copyIntoFolder (same, player, flags);
    EXPECT_TRUE (outcome.ok);
    EXPECT_EQ (outcome.path, player.getChildFile ("same.mp3").getFullPathName());
    EXPECT_EQ (player.getChildFile ("same.mp3").getLastModificationTime(), juce::Time (1000000));
    (void) before;

    // Only an exact name is reused; a name differing in case only still gets a name of its own.
    const auto twin = touch (t.file ("in/TWIN.mp3"), 3);
    outcome = copyIntoFolder (twin, player, flags);
    EXPECT_EQ (outcome.path, player.getChildFile ("TWIN(2).mp3").getFullPathName());

    // A bracketed number goes on.
    const auto take = touch (t.file ("in/Take(4).wav"), 9);
    // The number in the name is counted up, from 4 to 5, and not followed by a second bracket. The
    // sizes, 3 and 9 bytes, keep the two from being taken for the same song.
    EXPECT_EQ (copyIntoFolder (take, player, flags).path, player.getChildFile ("Take(5).wav").getFullPathName());

    // A missing source fails and leaves no ".part".
    outcome = copyIntoFolder (t.file ("in/gone.mp3"), player, flags);
    EXPECT_FALSE (outcome.ok);
    // A failed copy still reports the path the song would have had.
    EXPECT_EQ (outcome.path, player.getChildFile ("gone.mp3").getFullPathName());
    EXPECT_EQ (player.findChildFiles (juce::File::findFiles, false, ".*.part").size(), 0);

    // A file in the Player folder is used as it is.
    EXPECT_EQ (copyIntoFolder (player.getChildFile ("Song.mp3"), player, flags).path, player.getChildFile ("Song.mp3").getFullPathName());

    touch (player.getChildFile (".x.mp3.part"));
    deleteLeftoverParts (player);
    EXPECT_FALSE (player.getChildFile (".x.mp3.part").exists());
    EXPECT_TRUE (player.getChildFile ("Song.mp3").exists());
}

TEST (CopyJob, aSourceTwiceIsCopiedOnceAndReportsItsFirstOutcome)
{
    TempFolder t;
    const auto player = t.file ("Player");
    player.createDirectory();
    const auto a = touch (t.file ("in/a.wav"), 5);
    std::vector<std::pair<CopyOutcome, juce::String>> results;
    ImportFlags flags;
    // Four tasks with two sources. The callback still comes once per task, with that task's
    // playlist, but the repeated sources take over the first result: a.wav is copied once, which
    // leaves a single file in the folder, and none.wav fails both times.
    runCopyBatch (player,
                  { { a.getFullPathName(), "P" }, { t.file ("in/none.wav").getFullPathName(), "" }, { a.getFullPathName(), "Q" }, { t.file ("in/none.wav").getFullPathName(), "" } },
                  flags, [&] (const CopyOutcome& o, const juce::String& playlist)
                  { results.push_back ({ o, playlist }); });
    ASSERT_EQ (results.size(), 4u);
    EXPECT_EQ (results[0].first.path, results[2].first.path);
    EXPECT_TRUE (results[2].first.ok);
    EXPECT_EQ (results[2].second, "Q");
    EXPECT_FALSE (results[1].first.ok);
    EXPECT_FALSE (results[3].first.ok);
    EXPECT_EQ (player.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (SongImport, inPlaceAddsKeysAndPlaylistsAtOnce)
{
    Window w;
    const auto outside = touch (w.temp.file ("Live/x.wav"));
    const auto inside = touch (w.player.getChildFile ("y.wav"));
    // The song was once removed from the library; importing it again has to take it off that list.
    w.media.library.removed.add (outside.getFullPathName());
    w.answerMode = 1;
    w.import.importFiles (list ({ w.temp.file ("Live").getFullPathName(), inside.getFullPathName() }), {}, true);
    EXPECT_TRUE (w.askedMessage.startsWith ("2 song(s), 2 bytes")) << w.askedMessage;
    EXPECT_EQ (w.status[w.status.size() - 1], "2 song(s) added (used where they are).");
    const auto& library = w.media.library;
    EXPECT_EQ (library.songs.count (outside.getFullPathName()), 1u);
    // A song inside the Player folder is keyed by its path relative to that folder, one outside by
    // its full path.
    EXPECT_EQ (library.songs.count ("y.wav"), 1u);
    EXPECT_EQ (library.order, list ({ "y.wav", outside.getFullPathName() }));
    EXPECT_TRUE (library.removed.isEmpty());
    ASSERT_NE (library.findPlaylist ("Live"), nullptr);
    EXPECT_EQ (library.findPlaylist ("Live")->items, list ({ outside.getFullPathName() }));
    EXPECT_EQ (library.songs.at ("y.wav").title, "y");
    EXPECT_EQ (lastImportMode(), 1);
    EXPECT_TRUE (savedLibrary (w.player).songs.count ("y.wav") == 1) << "saved";

    // Recording takes: nothing starts. No importable file: no dialog.
    w.recording = true;
    w.askedMessage = {};
    w.import.importFiles (list ({ outside.getFullPathName() }), {}, false);
    w.recording = false;
    w.import.importFiles (list ({ w.temp.file ("nothing.txt").getFullPathName() }), {}, false);
    EXPECT_TRUE (w.askedMessage.isEmpty());
}

TEST (SongImport, chooserAsksTheRemoteHelpGateFirst)
{
    Window w;
    auto& gate = OrvixLinkHelp::gate();
    int hooked = 0;
    gate.on = true;
    gate.control = true;
    // Help is on, in control and has just sent input, so a request to choose folders has to go to
    // the hook and no chooser opens.
    gate.lastRemoteInputMs = OrvixLinkHelp::Gate::nowMs();
    gate.fileDialogHook = [&]
    { ++hooked; };
    w.import.chooseFolders ({});
    EXPECT_EQ (hooked, 1);
    EXPECT_TRUE (w.chooserTitle.isEmpty());
    // The gate is shared beyond this test and its hook holds a reference to the local counter, so
    // it has to be reset before the test goes on and ends.
    gate = {};

    // A folder with no song says so, or says what it left out and why.
    touch (w.temp.file ("Empty/readme.txt"));
    touch (w.temp.file ("Ogg/b.opus"));
    touch (w.temp.file ("Ogg/deeper/a.ogg"));
    touch (w.temp.file ("Ogg/c.ogg"));
    touch (w.temp.file ("Ogg/d.wma"));
    // Three files are named and the fourth, deeper/a.ogg, is only counted.
    const struct
    {
        const char* folder;
        const char* box;
    } folders[] = {
        { "Empty", "No audio files in this folder." },
        { "Ogg", "Not a format Media imports: \"b.opus\", \"c.ogg\", \"d.wma\" and 1 more." },
    };
    for (const auto& f : folders)
    {
        w.noAudioBoxes.clear();
        w.chosen = list ({ w.temp.file (f.folder).getFullPathName() });
        w.import.chooseFolders ({});
        EXPECT_EQ (w.chooserTitle, "Import folders as playlists");
        EXPECT_EQ (w.noAudioBoxes.joinIntoString ("|"), f.box);
        EXPECT_TRUE (w.askedMessage.isEmpty());
    }
    w.import.chooseFolders ("Mine");
    EXPECT_EQ (w.chooserTitle, "Add a folder to this playlist");
}

TEST (SongImportThreads, copyRunCountsFilesAndSummarises)
{
    Window w;
    w.answerMode = 0;
    touch (w.player.getChildFile ("Song.mp3"), 3);
    const auto a = touch (w.temp.file ("in/Song.mp3"), 5);
    const auto b = touch (w.temp.file ("in/b.wav"), 4);
    // The first source is given twice. The run counts 3 handled songs, but the playlist gets its
    // key once. Song.mp3 is taken in the Player folder by a file of 3 bytes, so the 5-byte source
    // arrives as Song(2).mp3.
    w.import.importFiles (list ({ a.getFullPathName(), b.getFullPathName(), a.getFullPathName() }), "Set", false);
    EXPECT_TRUE (w.cancelShown);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return w.summaryShown(); },
                                     20000));
    EXPECT_EQ (w.status[w.status.size() - 1], "3 song(s) added to Media.");
    EXPECT_FALSE (w.cancelShown);
    EXPECT_TRUE (w.status.contains ("Importing 1 / 3: Song(2).mp3")) << w.status.joinIntoString ("\n");
    EXPECT_EQ (w.media.library.findPlaylist ("Set")->items, list ({ "Song(2).mp3", "b.wav" }));
    EXPECT_EQ (lastImportMode(), 0);
    // The mode outlives the window, so it is set back to 1 for later tests in the same process.
    lastImportMode() = 1;
}

TEST (SongImportThreads, cancelAfterTheFirstOfTenCountsWhatWasHandled)
{
    Window w;
    std::vector<ImportTask> tasks;
    tasks.push_back ({ touch (w.temp.file ("in/01.wav"), 8).getFullPathName(), {} });
    // The second source is a large sparse file: the copy job is still at it when the test cancels.
    const auto big = w.temp.file ("in/02.wav");
    ASSERT_TRUE (big.create());
    ASSERT_EQ (truncate (big.getFullPathName().toRawUTF8(), (off_t) 8 << 30), 0);
    tasks.push_back ({ big.getFullPathName(), {} });
    for (int i = 3; i <= 10; ++i)
        tasks.push_back ({ touch (w.temp.file ("in/" + juce::String (i).paddedLeft ('0', 2) + ".wav"), 8).getFullPathName(), {} });

    // The hook cancels as soon as the first song is reported, which is after that song was
    // handled; the count of 1 below follows from this.
    w.onStatus = [&] (const juce::String& text)
    {
        if (text.startsWith ("Importing 1 / 10:"))
            w.import.cancelImport();
    };
    w.import.startImport (tasks, false);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return w.summaryShown(); },
                                     20000));
    EXPECT_EQ (w.status[w.status.size() - 1], "1 song(s) added to Media.");
    EXPECT_TRUE (w.status.contains ("Import cancelled."));
    EXPECT_FALSE (w.cancelShown);
    // The total drops from 10 to the 1 song handled before the cancel, and the broken-off copy
    // leaves no part file.
    EXPECT_EQ (w.import.importTotal, 1);
    EXPECT_EQ (w.media.library.songs.size(), 1u);
    EXPECT_EQ (w.player.findChildFiles (juce::File::findFiles, false, ".*.part").size(), 0);
}

TEST (SongImportThreads, closingDuringABigCopyEndsWithinASecond)
{
    TempFolder t;
    // Two gigabytes that take no disk space.
    const auto big = t.file ("big.wav");
    ASSERT_TRUE (big.create());
    ASSERT_EQ (truncate (big.getFullPathName().toRawUTF8(), (off_t) 2 << 30), 0);

    double closeMs = 0;
    juce::File player;
    {
        auto w = std::make_unique<Window>();
        // The path is copied out because the window is gone when it is used again.
        player = w->player;
        const auto part = partFileFor (player.getChildFile ("big.wav"));
        w->import.startImport ({ { big.getFullPathName(), {} } }, false);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        // Waiting until the part file holds at least one chunk makes sure that the window closes
        // in the middle of a copy, not before it. The 20 s limit ends the loop if the copy does
        // not start, and the assert below then fails.
        while (part.getSize() < copyChunkBytes && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ASSERT_GE (part.getSize(), copyChunkBytes);
        const auto start = std::chrono::steady_clock::now();
        // Destroying the window is the step measured: it has to stop the copy within a second
        // rather than finish 2 GiB.
        w.reset();
        closeMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        // Calls posted by the copy may still be queued; running them now, with the window
        // destroyed, shows whether they still reach for it.
        testkit::pumpPostedCalls();
        EXPECT_FALSE (player.getChildFile ("big.wav").exists());
    }
    EXPECT_LT (closeMs, 1000.0);
}

TEST (TagReader, findTagValueMatchesSuffixesAndSkipsBlanks)
{
    juce::StringPairArray metadata;
    // A blank value is passed over, so the title comes from id3v2.TIT2, trimmed. A key may have a
    // prefix if a separator ends it, as the dot and the colon do here: com.apple:TPE1 counts as
    // TPE1, while XTALB does not count as TALB, which leaves the album empty.
    metadata.set ("title", "   ");
    metadata.set ("id3v2.TIT2", " Real Title ");
    metadata.set ("com.apple:TPE1", "Artist");
    metadata.set ("XTALB", "not a suffix");
    metadata.set ("genre", "Jazz");
    struct Case
    {
        const juce::StringArray& keys;
        const char* expected;
    };
    for (const auto& c : { Case { titleTagNames(), "Real Title" }, Case { artistTagNames(), "Artist" },
                           Case { albumTagNames(), "" }, Case { genreTagNames(), "Jazz" } })
        EXPECT_EQ (findTagValue (metadata, c.keys), c.expected) << c.keys[0];

    // The order of the tag names decides, not the order in the metadata: name was set first, but
    // INAM comes earlier in the title names.
    juce::StringPairArray order;
    order.set ("name", "later key");
    order.set ("INAM", "earlier key");
    EXPECT_EQ (findTagValue (order, titleTagNames()), "earlier key");
}

TEST (TagReader, readsTagsOfRealFilesAndCutsLongValues)
{
    TempFolder t;
    const auto mp3 = t.file ("a.mp3"), m4a = t.file ("b.m4a"), wav = t.file ("c.wav");
    ASSERT_TRUE (mediatest::ffmpeg ({ "-f", "lavfi", "-i", "sine=f=440:d=2", "-metadata", "title=Mp3 Title", "-metadata", "artist=Mp3 Artist",
                                      "-metadata", "album=Mp3 Album", "-metadata", "genre=Rock", "-c:a", "libmp3lame", "-id3v2_version", "3", mp3.getFullPathName() }));
    ASSERT_TRUE (mediatest::ffmpeg ({ "-f", "lavfi", "-i", "sine=f=440:d=3", "-metadata", "title=M4a Title", "-metadata", "artist=M4a Artist",
                                      "-c:a", "aac", m4a.getFullPathName() }));
    {
        juce::WavAudioFormat format;
        juce::StringPairArray meta;
        // A title of 1 << 20 characters, 1048576, has to come back cut to maxTagLength.
        meta.set ("INAM", juce::String::repeatedString ("t", 1 << 20));
        meta.set ("IART", "Wav Artist");
        // The writer takes over the stream. It is destroyed at the end of this block, which
        // completes the WAV header and closes the file before the tags are read.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (wav.createOutputStream().release(), 48000, 1, 16, meta, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> silence (1, 24000);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, 24000);
    }
    juce::AudioFormatManager formats;
    platform::media::registerPlayerFormats (formats);

    const auto a = readTagsOf (formats, mp3);
    EXPECT_EQ (a.title, "Mp3 Title");
    EXPECT_EQ (a.artist, "Mp3 Artist");
    EXPECT_EQ (a.album, "Mp3 Album");
    EXPECT_EQ (a.genre, "Rock");
    // Encoders pad the ends of a file, so MP3 and AAC lengths are checked to 0.1 s. The WAV length
    // is exact: 24000 samples at 48000 per second are 0.5 s.
    EXPECT_NEAR (a.seconds, 2.0, 0.1);
    const auto b = readTagsOf (formats, m4a);
    EXPECT_EQ (b.title, "M4a Title");
    EXPECT_EQ (b.artist, "M4a Artist");
    EXPECT_NEAR (b.seconds, 3.0, 0.1);
    const auto c = readTagsOf (formats, wav);
    EXPECT_EQ (c.title.length(), maxTagLength);
    EXPECT_EQ (c.artist, "Wav Artist");
    EXPECT_NEAR (c.seconds, 0.5, 1e-9);

    // A file that cannot be opened still gets a title, its name without the extension, and a
    // length of 0.
    const auto none = readTagsOf (formats, t.file ("missing.mp3"));
    EXPECT_EQ (none.title, "missing");
    EXPECT_EQ (none.seconds, 0.0);
}

TEST (SongImportThreads, tagReadingReachesTheLibraryFileAndCountsUnreadableFiles)
{
    Window w;
    w.readTags = true;
    const auto mp3 = w.player.getChildFile ("Tagged.mp3");
    ASSERT_TRUE (mediatest::ffmpeg ({ "-f", "lavfi", "-i", "sine=f=440:d=2", "-metadata", "title=Known", "-metadata", "artist=Someone",
                                      "-c:a", "libmp3lame", mp3.getFullPathName() }));
    touch (w.player.getChildFile ("zero.mp3"), 0);
    {
        juce::Random noise (7);
        juce::MemoryBlock junk (4096);
        for (size_t i = 0; i < junk.getSize(); ++i)
            junk[i] = (char) noise.nextInt (256);
        w.player.getChildFile ("noise.wav").replaceWithData (junk.getData(), junk.getSize());
    }
    const auto m4a = w.temp.file ("full.m4a");
    // faststart moves the index to the front, so the first 200 bytes hold the beginning of the
    // index and no audio. The cut file starts like an M4A but cannot be read.
    ASSERT_TRUE (mediatest::ffmpeg ({ "-f", "lavfi", "-i", "sine=f=440:d=2", "-c:a", "aac", "-movflags", "+faststart", m4a.getFullPathName() }));
    {
        juce::MemoryBlock whole;
        m4a.loadFileAsData (whole);
        w.player.getChildFile ("cut.m4a").replaceWithData (whole.getData(), 200);
    }
    // A song the user has edited must not be queued, or its tags could overwrite the edit.
    w.media.library.songs["edited.mp3"].edited = true;
    w.media.refreshSongList ({});
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return w.import.unreadableCount == 3 && w.media.library.songs.at ("Tagged.mp3").seconds > 0; },
                                     20000))
        << libraryToJson (w.media.library);
    testkit::pumpPostedCalls();
    EXPECT_TRUE (w.status.isEmpty()) << "songs found in the Player folder are read without a word: " << w.status.joinIntoString (" | ");
    for (const auto* key : { "zero.mp3", "noise.wav", "cut.m4a" })
        EXPECT_TRUE (w.import.foundUnreadable (key)) << key;
    EXPECT_FALSE (w.import.foundUnreadable ("Tagged.mp3"));
    // Tag results change the library in memory and mark it; the test then writes it to disk with
    // save().
    EXPECT_TRUE (w.import.libraryDirty);
    EXPECT_FALSE (w.import.tagQueued.contains ("edited.mp3"));
    w.media.save();
    const auto saved = savedLibrary (w.player);
    EXPECT_EQ (saved.songs.at ("Tagged.mp3").title, "Known");
    EXPECT_EQ (saved.songs.at ("Tagged.mp3").artist, "Someone");
    EXPECT_EQ (saved.songs.at ("zero.mp3").title, "zero");

    // Queued once per window: another refresh reads nothing again.
    const int before = w.import.unreadableCount;
    w.media.refreshSongList ({});
    // Nothing signals that no reading was started, so the loop runs for a short time in which a
    // second read could show up.
    testkit::pumpFor (50);
    EXPECT_EQ (w.import.unreadableCount, before);
}

// Pins the import whose own line was overwritten at once by a line per unreadable file, naming
// none, coming back at every start, while .ogg and .opus files were left out without a word.
TEST (SongImportThreads, oneSummaryPerImportNamesTheFirstFewFilesLeftOutAndWhy)
{
    TempFolder t;
    const auto folder = t.file ("Party");
    // Writes 4800 silent samples at 48000 per second, a readable file of 0.1 s.
    const auto writeWav = [] (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        juce::AudioBuffer<float> buffer (1, 4800);
        buffer.clear();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (f), 48000.0, 1, 16, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, 4800);
    };
    ASSERT_TRUE (writeWav (folder.getChildFile ("good 1.wav")));
    ASSERT_TRUE (writeWav (folder.getChildFile ("sub/good 2.wav")));
    for (const auto* name : { "a.mp3", "b.wav", "c.flac", "d.m4a" })
        touch (folder.getChildFile (name), 100);
    touch (folder.getChildFile ("song.ogg"));
    touch (folder.getChildFile ("voice.opus"));
    // The expected message does not mention the picture: only song.ogg and voice.opus are named as
    // formats Media does not import.
    touch (folder.getChildFile ("cover.jpg"));
    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.mp3").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/nonexistent/zantu.wav", folder.getChildFile ("gone.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (folder.getFullPathName().toRawUTF8(), folder.getChildFile ("sub/loop").getFullPathName().toRawUTF8()), 0);

    const auto leftOut = juce::String ("Skipped, not songs: 1 named pipe(s), 1 broken link(s), 1 folder loop(s). Not a format Media imports: \"song.ogg\", \"voice.opus\".");
    const auto kept = t.file ("Player kept");
    for (const int mode : { 0, 1 })
    {
        SCOPED_TRACE (mode == 1 ? "in place" : "copied");
        // The 6 songs are the 2 good files and the 4 unreadable ones, which stay in the library.
        // Three of those are named and the fourth, d.m4a, is counted as 1 more.
        const auto line = (mode == 1 ? "6 song(s) added (used where they are). " : "6 song(s) added to Media. ") + leftOut;
        const auto summary = line + " Could not be read (they show 0:00): \"a.mp3\", \"b.wav\", \"c.flac\" and 1 more.";
        Window w;
        w.readTags = true;
        w.answerMode = mode;
        w.import.importFiles (list ({ folder.getFullPathName() }), {}, true);
        // The count alone could be too early: the full summary is shown once the tags are in, so
        // the test also waits until reading is no longer busy.
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return w.import.unreadableCount == 4 && ! w.import.tagReadingBusy(); },
                                         20000));
        testkit::pumpPostedCalls();
        // The copy run's progress lines come first; after the closing line only the summary.
        const auto closing = w.status.indexOf (line);
        ASSERT_GE (closing, 0) << w.status.joinIntoString (" | ");
        EXPECT_EQ (juce::StringArray (w.status.begin() + closing, w.status.size() - closing), list ({ line, summary }))
            << "one summary, shown whole once the tags are in";
        EXPECT_EQ (w.import.importSummaryText(), summary);
        const auto keyOf = [&] (const char* name)
        { return mode == 1 ? folder.getChildFile (name).getFullPathName() : juce::String (name); };
        EXPECT_TRUE (w.import.foundUnreadable (keyOf ("d.m4a")));
        EXPECT_FALSE (w.import.foundUnreadable (keyOf ("good 1.wav")));
        EXPECT_EQ (w.media.library.songs.count (keyOf ("song.ogg")), 0u);
        w.media.save();
        // The in-place library is copied out for the second start below; its keys are full paths
        // into t, which lasts until the test ends.
        if (mode == 1)
        {
            ASSERT_TRUE (w.player.copyDirectoryTo (kept));
        }
    }

    // The next start reads the same songs again and says nothing of them.
    Window w;
    // The window has already made and opened its own Player folder, so this is replaced by the
    // kept one and opened again. readTags is set after that, so that reading starts with the
    // refresh, and the status is cleared to leave only what the refresh says.
    w.player.deleteRecursively();
    ASSERT_TRUE (kept.copyDirectoryTo (w.player));
    w.media.open();
    w.readTags = true;
    w.status.clear();
    w.media.refreshSongList ({});
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return w.import.unreadableCount == 4 && ! w.import.tagReadingBusy(); },
                                     20000));
    testkit::pumpPostedCalls();
    EXPECT_TRUE (w.status.isEmpty()) << w.status.joinIntoString (" | ");
}

TEST (SongImport, resultsForEditedOrRemovedSongsAreDropped)
{
    Window w;
    w.media.library.songs["a.mp3"].edited = true;
    w.media.library.songs["a.mp3"].title = "Mine";
    TagResult result;
    result.key = "a.mp3";
    result.title = "Theirs";
    // Tags can arrive after the song was edited or removed. An edited song keeps its title, a key
    // that is gone is not created anew, and neither result counts as unreadable or marks the
    // library as changed.
    w.import.mergeTagResult (result);
    EXPECT_EQ (w.media.library.songs.at ("a.mp3").title, "Mine");
    result.key = "gone.mp3";
    w.import.mergeTagResult (result);
    EXPECT_EQ (w.media.library.songs.count ("gone.mp3"), 0u);
    EXPECT_EQ (w.import.unreadableCount, 0);
    EXPECT_FALSE (w.import.libraryDirty);
}
