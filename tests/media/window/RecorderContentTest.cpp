/*
 * Drives the media window's Content against a real AudioEngine and a temporary Player folder. A
 * test makes a MediaRig, builds a Content from rig.host(), acts on its keys, table or fields, and
 * then reads the engine's atomics, the labels or the library file read back from disk. Songs open
 * on a background thread, so tests wait for the stream's length or its failed flag before going
 * on. Many stop the window's timer and call timerCallback() themselves, which fixes the number of
 * ticks. The language, the window memory and the search text outlive a window and are put back or
 * cleared between tests.
 */
#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "media/library/LibraryFile.h"
#include "media/player/RetroPlayer.h"
#include "media/player/SongStream.h"
#include "media/player/WaveCache.h"
#include "media/ui/RecorderWindow.h"
#include "platform/A11y.h"
#include "tests/media/window/SongRig.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/support/MessagePump.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

using RecorderUi::Content;
using RecorderUi::Host;

namespace
{
/** A temporary Player folder with generated songs, and an engine as the media input. */
struct MediaRig
{
    // The window memory and the search text belong to the process, so they are cleared before a
    // window is built; otherwise the first Content would open on the view or filter left by an
    // earlier test.
    MediaRig()
    {
        folder.createDirectory();
        RecorderUi::mediaWindowMemory() = {};
        PlayerLib::sharedSearchText() = {};
    }
    ~MediaRig()
    {
        // Replaced streams are freed by a timer 3 s after they left the media input; letting it
        // fire frees the timer too, so nothing of a test is left waiting at exit.
        testkit::pumpUntil ([]
                            { return RetroPlayer::liveRetirements() == 0; },
                            RetroPlayer::releaseDelayMs + 5000);
        // The last window of a test has left its view here. Clearing it, and the cache root after
        // it, keeps paths and names of this folder out of the next test; the folder itself is
        // deleted last.
        RecorderUi::mediaWindowMemory() = {};
        PlayerLib::setCacheRoot ({});
        folder.deleteRecursively();
    }

    /** A stereo 16-bit WAV of seconds at 48 kHz holding a 0.5 sine. */
    juce::File writeSong (const juce::String& name, double seconds = 0.5) { return songtest::writeWav (folder.getChildFile (name), seconds); }

    Host host()
    {
        Host h;
        // The host carries a plain pointer to the rig's engine, so the rig has to outlive the
        // Content. The tests get this by declaring the rig first.
        h.mediaInput = &engine;
        h.playerFolder = [f = folder]
        { return f; };
        return h;
    }

    PlayerLib::Library savedLibrary() const
    {
        // The library is read from disk into a new object, so this shows what was really written;
        // a change still held in a window's memory does not appear.
        PlayerLib::Library library;
        PlayerLib::loadLibrary (library, folder);
        return library;
    }

    /** Waits until the media input's stream knows its length. */
    bool waitForLength()
    {
        // It looks at whatever stream the engine holds at the moment, and the length is 0 until
        // the song has opened. A stream that gets no length makes this return false after 10 s.
        return testkit::pumpUntil ([this]
                                   { return engine.streamHolder != nullptr && engine.streamHolder->length.load() > 0; },
                                   10000);
    }

    // Made and named in one step: test processes running side by side never share a folder.
    juce::File folder = songtest::makeTempFolder ("zantu-media-window");
    // Declared after folder, so it is destroyed before it: the engine lets go of its stream while
    // the folder object still exists.
    AudioEngine engine;
};

bool nonNegative (const juce::Component& c)
{
    // A width or height below zero would come from a layout that subtracts fixed sizes from too
    // small a window.
    return c.getWidth() >= 0 && c.getHeight() >= 0;
}
} // namespace

TEST (MediaWindowLayout, atAThousandPixelsTheBandsAndKeysSitWhereTheLayoutPutsThem)
{
    MediaRig rig;
    Content content (rig.host());
    content.setSize (1000, 640);
    struct Case
    {
        juce::Component* c;
        int x, w;
        const char* what;
    };
    // The transport keys are 40 wide at a pitch of 45, from 12 to 282, with wider gaps before loop
    // and before the display. The row ends with the knob at 912 + 76 = 988, 12 pixels from the
    // right edge, where the reset key (878 + 110) ends as well.
    const Case cases[] = { { &content.prevKey, 12, 40, "prev" }, { &content.backKey, 57, 40, "back" }, { &content.stopKey, 102, 40, "stop" }, { &content.playKey, 147, 40, "play" }, { &content.recKey, 192, 40, "rec" }, { &content.forwardKey, 237, 40, "forward" }, { &content.nextKey, 282, 40, "next" }, { &content.loopKey, 335, 40, "loop" }, { &content.shuffleKey, 380, 40, "shuffle" }, { &content.lcd, 435, 417, "display" }, { &content.meter, 862, 44, "meter" }, { &content.volumeKnob, 912, 76, "knob" }, { &content.sideList, 7, 180, "side list" }, { &content.resetKey, 878, 110, "reset" }, { &content.outputsKey, 12, 190, "outputs" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.c->getX(), c.x) << c.what;
        EXPECT_EQ (c.c->getWidth(), c.w) << c.what;
    }
    EXPECT_EQ (content.playKey.getY(), 66);
    EXPECT_EQ (content.table.getX(), 197);
    EXPECT_EQ (content.waveform.getBounds(), juce::Rectangle<int> (9, 129, 982, 116));
    // The status band is the lowest 34 pixels; the label starts 5 below the band's top and is 22
    // high, so it ends at 633.
    EXPECT_EQ (content.statusLabel.getBottom(), 640 - 34 + 5 + 22);

    // From 200 x 100 down, the fixed widths and bands no longer fit. The layout then has to stop
    // at zero rather than hand out negative sizes.
    for (const auto size : { juce::Point<int> (800, 460), juce::Point<int> (200, 100), juce::Point<int> (30, 20), juce::Point<int> (0, 0) })
    {
        content.setSize (size.x, size.y);
        for (auto* child : content.getChildren())
            EXPECT_TRUE (nonNegative (*child)) << child->getTitle() << " at " << size.x << " x " << size.y;
        for (const auto& panel : { content.transportPanel, content.wavePanel, content.sidePanel, content.tablePanel, content.statusPanel })
            EXPECT_TRUE (panel.getWidth() >= 0 && panel.getHeight() >= 0) << size.x << " x " << size.y;
    }
}

TEST (MediaWindowLayout, atTheSmallSizeTheOutputKeyShowsItsWholeTextAndEveryTopKeyKeepsItsWords)
{
    // At 800 px the fixed-width keys left the output key 58 px: "Output...".
    MediaRig rig;
    // The language is process-wide. The checks in the loop are EXPECTs, so the line that puts it
    // back is reached even after a failure.
    const int saved = uiLanguage.load();
    const auto semibold = ZantuLook::font (11.0f, "Semibold");
    for (const int lang : { 0, 1 })
    {
        // Set before the Content is built, so that its captions are made, and its keys measured,
        // in this language.
        uiLanguage = lang;
        Content content (rig.host());
        content.setSize (800, 460);
        SCOPED_TRACE (lang == 1 ? "id" : "en");
        const auto outputs = content.outputsKey.getButtonText();
        // 8 pixels are the text's margins and 12 the room of the drawn arrow; what is left has to
        // hold the caption unsqueezed.
        EXPECT_GE ((float) content.outputsKey.getWidth() - 8.0f - 12.0f, semibold.getStringWidthFloat (outputs)) << outputs;
        for (const auto* key : { &content.openKey, &content.autoTargetKey, &content.resetKey })
            EXPECT_GE ((float) key->getWidth() - 8.0f, semibold.getStringWidthFloat (key->getButtonText())) << key->getButtonText();
        // The toggles have an LED beside the word, so their needed width is asked of
        // toggleWidthFor instead of being worked out from the text alone.
        for (const auto* key : { &content.lyricsKey, &content.videoKey, &content.autoGainKey, &content.pinKey, &content.onTopKey })
            EXPECT_GE (key->getWidth(), RecorderUi::toggleWidthFor (*key, 0)) << key->getButtonText();
        // Left to right, none over the next, all inside the window.
        const juce::Component* row[] = { &content.outputsKey, &content.openKey, &content.lyricsKey, &content.videoKey, &content.autoGainKey,
                                         &content.autoTargetKey, &content.pinKey, &content.onTopKey, &content.resetKey };
        // Each key has to end at or before the start of the next. Together with the check on the
        // last key, this keeps the whole row inside the 800 pixels.
        for (size_t i = 0; i + 1 < std::size (row); ++i)
            EXPECT_LE (row[i]->getRight(), row[i + 1]->getX()) << i;
        EXPECT_LE (content.resetKey.getRight(), 800);
    }
    uiLanguage = saved;
}

TEST (MediaWindowConstruction, aNewFolderGetsKaraokeSavedAndLeftoverPartsDeletedAndTheSecondWindowTakesTheFirstOnesView)
{
    MediaRig rig;
    rig.folder.getChildFile (".x.part").replaceWithText ("partial");
    rig.folder.getChildFile ("keep.part").replaceWithText ("a song's own name");
    rig.writeSong ("a.wav");
    PlayerLib::Library library;
    // The library is saved before a window exists, so the first one finds a last view of 7 and a
    // playlist that is not Karaoke.
    library.lastView = 7;
    library.playlists.push_back ({ "Road", {} });
    PlayerLib::saveLibrary (library, rig.folder);

    {
        Content first (rig.host());
        EXPECT_FALSE (rig.folder.getChildFile (".x.part").exists());
        EXPECT_TRUE (rig.folder.getChildFile ("keep.part").exists()) << "only hidden partial copies go";
        bool karaoke = false;
        for (const auto& p : rig.savedLibrary().playlists)
            karaoke = karaoke || p.name == "Karaoke";
        EXPECT_TRUE (karaoke) << "\"Karaoke\" is added and saved";
        EXPECT_EQ (first.media.view, 7) << "the first window of the run opens on the library's last view";
        // The fields are changed directly, without clicks. When the block ends the window is gone,
        // and what the second one shows can come only from the window memory, not from the
        // library's last view.
        first.media.view = PlayerLib::playlistView;
        first.media.viewKey = "Road";
        first.media.sortColumn = 3;
        first.media.sortForwards = false;
        first.shuffleKey.setToggleState (true, juce::dontSendNotification);
    }
    {
        Content second (rig.host());
        EXPECT_EQ (second.media.view, PlayerLib::playlistView);
        EXPECT_EQ (second.media.viewKey, "Road");
        EXPECT_EQ (second.media.sortColumn, 3);
        EXPECT_FALSE (second.media.sortForwards);
        EXPECT_TRUE (second.shuffleKey.getToggleState());
    }

    // The playlist it showed has gone since: the next window opens on every song instead.
    auto withoutRoad = rig.savedLibrary();
    // Only the file loses the playlist; the window memory still names "Road". The third window has
    // to notice that the name no longer exists and drop both the view and its key.
    std::erase_if (withoutRoad.playlists, [] (const auto& p)
                   { return p.name == "Road"; });
    PlayerLib::saveLibrary (withoutRoad, rig.folder);
    Content third (rig.host());
    EXPECT_EQ (third.media.view, PlayerLib::allSongs);
    EXPECT_TRUE (third.media.viewKey.isEmpty());
    EXPECT_EQ (third.media.rows.size(), (size_t) 1) << "the folder's one song is listed";
}

// Pins the window that showed only the Player folder's song of a cut library and wrote a new file
// over the damaged one at once.
TEST (MediaWindowConstruction, aCutLibraryShowsEverySongReadBackAndIsNotWrittenOverUntilTheUserChangesSomething)
{
    MediaRig rig;
    rig.writeSong ("here.wav");
    PlayerLib::Library library;
    for (int i = 0; i < 20; ++i)
    {
        // One key is a bare file name, as for a song inside the Player folder; the other 19 are
        // full paths of files that do not exist. The folder scan can therefore bring back the
        // first song but none of the others.
        const auto key = i == 0 ? juce::String ("here.wav") : "/music/kept where they are " + juce::String (i).paddedLeft ('0', 2) + ".mp3";
        library.songs[key].title = "Song " + juce::String (i);
        library.songs[key].seconds = 100.0 + i;
        library.order.add (key);
    }
    library.playlists.push_back ({ "Road", { "here.wav" } });
    const auto text = PlayerLib::libraryToJson (library).toStdString();
    const auto file = rig.folder.getChildFile (PlayerLib::libraryFileName);
    // Only the first 60 percent of the bytes are written, so the JSON breaks off in the middle.
    // What comes after the cut, the playlist among it, is lost.
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size() * 6 / 10));
    juce::MemoryBlock before;
    // The exact bytes are kept, so that the later comparison also notices a rewrite with equal
    // content but another layout.
    ASSERT_TRUE (file.loadFileAsData (before));

    // Whole on the line at the window's usual width, squeezed at most as far as a label squeezes.
    const auto fitsTheLine = [] (Content& c)
    {
        c.setSize (1000, 640);
        const auto width = c.statusLabel.getFont().getStringWidthFloat (c.statusLabel.getText()) * juce::Font::getDefaultMinimumHorizontalScaleFactor();
        return width <= (float) c.statusLabel.getBorderSize().subtractedFrom (c.statusLabel.getLocalBounds()).getWidth();
    };
    {
        // The old language comes back straight after the construction, so an Indonesian text in
        // the label shows that the report was put into words while the window was being built.
        const int language = uiLanguage.exchange (1);
        Content indonesian (rig.host());
        uiLanguage.store (language);
        EXPECT_TRUE (indonesian.statusLabel.getText().startsWith ("Library.json rusak: ")) << indonesian.statusLabel.getText();
        EXPECT_TRUE (fitsTheLine (indonesian)) << indonesian.statusLabel.getText();
    }
    // With the memory cleared, the next Content behaves as the first window of a run and not as
    // one that follows another.
    RecorderUi::mediaWindowMemory() = {};

    // Opened again (the file still as it was): the same report, and the copy is not made twice.
    Content content (rig.host());
    EXPECT_EQ (rig.folder.findChildFiles (juce::File::findFiles, false, "Library.json.damaged-*").size(), 1);
    // The Player folder's song sorts after the paths and was cut off: the folder scan finds it.
    const auto recovered = content.media.library.songs.size();
    // The exact number of recovered songs depends on how the text is laid out, so it is held only
    // between 5 and 20, and the later checks compare with the number found.
    EXPECT_EQ (content.media.library.songs.count ("here.wav"), 1u);
    EXPECT_GT (recovered, 5u);
    EXPECT_LT (recovered, 20u);
    EXPECT_EQ (content.media.rows.size(), recovered) << "the songs the lost order held are listed too";
    const auto report = content.statusLabel.getText();
    // One less than the songs shown: here.wav came from the folder scan and was not read back from
    // the damaged file.
    EXPECT_TRUE (report.startsWith ("Library.json was damaged: " + juce::String ((int) recovered - 1) + " song(s) and 0 playlist(s) read back."))
        << report;
    EXPECT_TRUE (fitsTheLine (content)) << report;

    // The window's own work at the start (the folder scan, Karaoke, tags, the columns) writes nothing.
    testkit::pumpFor (2500);
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, before) << "written over before the user changed anything";

    // Turning Loop on is a change by the user, and that is what first allows the file to be
    // written. The recovered songs and their order have to go into it with the new setting.
    content.setLoop (true);
    const auto saved = rig.savedLibrary();
    EXPECT_TRUE (saved.loop);
    EXPECT_EQ (saved.songs.size(), recovered);
    EXPECT_EQ (saved.order.size(), (int) recovered);

    // Written now, the report that nothing is written goes and does not come back.
    EXPECT_FALSE (content.statusLabel.getText().contains ("nothing is written")) << content.statusLabel.getText();
    content.setStatus ("Paused");
    // The status line is asked what it would show at a later time, past the moment when a held
    // report returns, so the test need not wait for it.
    EXPECT_EQ (content.statusLine.textAt (juce::Time::getMillisecondCounterHiRes() + RecorderUi::StatusLine::heldReturnMs + 1000.0), "Paused");
}

TEST (MediaWindowConstruction, sourceBoxIdsFollowTheListAndASongStillPlayingIsTakenUp)
{
    MediaRig rig;
    auto host = rig.host();
    // Ids are the index in this list plus one: Master 1, Vox 3, Gtr 4. The entry without a label
    // is skipped but still uses up id 2, so the ids keep pointing at the right entry.
    host.retroSources = []
    { return std::vector<RecorderUi::SourceOption> { { "Master", 0 }, { "", 101 }, { "Vox", 101 }, { "Gtr", 102 } }; };
    // Two entries carry 101, the nameless one and Vox. The later one wins, which gives id 3.
    host.retroSource = []
    { return 101; };
    const auto song = rig.writeSong ("b.wav");
    {
        Content first (host);
        EXPECT_EQ (first.sourceBox.getNumItems(), 3) << "an empty label is left out";
        EXPECT_EQ (first.sourceBox.getSelectedId(), 3) << "the last entry carrying the current id wins, ids stay index + 1";
        // A double click on row 0 starts that song. The event is only a filler with no position or
        // time, as the row and column are passed on their own.
        first.cellDoubleClicked (0, 1, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &first, &first, juce::Time(), {}, juce::Time(), 1, false));
        ASSERT_TRUE (rig.waitForLength());
        EXPECT_TRUE (rig.engine.mediaPlaying.load());
    }
    // Remembered after the first window has gone: the engine keeps the song running without a
    // window. The address is compared later, since a restart of the same file would have put
    // another stream in its place.
    auto* stream = rig.engine.streamHolder.get();
    Content second (host);
    EXPECT_EQ (second.player.currentSong, song.getFullPathName());
    EXPECT_TRUE (second.player.wasPlaying);
    EXPECT_EQ (rig.engine.streamHolder.get(), stream) << "taken up, not restarted";
    EXPECT_EQ (second.table.getSelectedRow(), 0);
}

TEST (MediaWindowTransport, playStopAndLoopDriveTheMediaInput)
{
    MediaRig rig;
    rig.writeSong ("a.wav");
    rig.writeSong ("b.wav");
    Content content (rig.host());
    ASSERT_EQ (content.media.rows.size(), 2u);

    // No row is selected yet and the engine holds no song, so Play has nothing to act on and must
    // leave the engine stopped.
    content.playOrPause();
    EXPECT_FALSE (rig.engine.mediaPlaying.load()) << "nothing loaded and nothing selected: nothing happens";

    content.table.selectRow (0);
    content.playOrPause();
    ASSERT_TRUE (rig.waitForLength());
    EXPECT_EQ (content.player.currentSong, content.media.rows[0].file);
    EXPECT_TRUE (rig.engine.mediaPlaying.load());

    content.playOrPause();
    EXPECT_FALSE (rig.engine.mediaPlaying.load()) << "its own row selected: pause";
    EXPECT_EQ (content.statusLabel.getText(), "Paused");

    // No audio device runs in this test, so the position moves only when it is stored by hand, and
    // a seek request stays readable instead of being taken up by the audio callback.
    rig.engine.mediaPosition.store (1000);
    content.stopPressed();
    EXPECT_EQ (rig.engine.seekRequest.load(), 0) << "stop while paused goes back to the start";
    EXPECT_EQ (rig.engine.mediaPosition.load(), 0);

    content.table.selectRow (1);
    // The playing flag is set by hand as well. With a song playing and another row selected, Play
    // has to start that row and not pause the current song.
    rig.engine.mediaPlaying.store (true);
    content.playOrPause();
    EXPECT_EQ (content.player.currentSong, content.media.rows[1].file) << "another row while playing starts that row";

    A11y::RecordingSink sink;
    // The sink is a local object, so it is taken out again right after the call; announcements
    // made later in the test must not reach it.
    A11y::setSink (&sink);
    content.setLoop (true);
    A11y::setSink (nullptr);
    ASSERT_FALSE (sink.entries.empty());
    EXPECT_EQ (sink.entries.back().text, "Loop playback on");
    EXPECT_EQ (sink.entries.back().priority, 50);
    // Loop is read back from disk: the setting is saved at once and does not wait for a timer
    // tick.
    EXPECT_TRUE (rig.savedLibrary().loop);
    EXPECT_EQ (content.statusLabel.getText(), "Loop playback on");
    EXPECT_TRUE (content.loopKey.getToggleState());
    content.setLoop (false);
    EXPECT_FALSE (rig.savedLibrary().loop);
    EXPECT_EQ (content.statusLabel.getText(), "Loop playback off");

    const auto menu = content.playMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    // This first next() takes the Loop entry, so the loop below sees only what follows it.
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, 1);
    EXPECT_EQ (items.getItem().text, "Loop playback");
    EXPECT_FALSE (items.getItem().isTicked);
    // The start value is far above the ids in use, so the first real entry replaces it. Items with
    // id 0, such as separators and headings, cannot be chosen and are left out.
    int learnItems = 0, lowestLearn = 1 << 30;
    while (items.next())
        if (items.getItem().itemID != 0)
            ++learnItems, lowestLearn = std::min (lowestLearn, items.getItem().itemID);
    EXPECT_GT (learnItems, 0);
    EXPECT_EQ (lowestLearn, 100) << "the learn items start at 100";
}

TEST (MediaWindowTimer, theEndOfASongGoesOnToTheNextRowOrLoops)
{
    MediaRig rig;
    rig.writeSong ("a.wav");
    rig.writeSong ("b.wav");
    Content content (rig.host());
    // With the timer stopped, the window looks at the engine only when the test calls
    // timerCallback(), so a real tick cannot slip in between two stores.
    content.stopTimer();
    content.table.selectRow (0);
    content.playOrPause();
    ASSERT_TRUE (rig.waitForLength());
    const auto length = rig.engine.streamHolder->length.load();

    // To the window, a song has ended when the engine no longer plays and the position is at the
    // last sample. That is stored by hand here, and the one tick then decides what comes next.
    const auto reachEnd = [&]
    {
        rig.engine.mediaPlaying.store (false);
        rig.engine.mediaPosition.store (length - 1);
        content.timerCallback();
    };
    content.loopKey.setToggleState (true, juce::dontSendNotification);
    reachEnd();
    // Looping keeps the stream and asks for a seek to 0; the song shown as current stays the same.
    EXPECT_EQ (rig.engine.seekRequest.load(), 0) << "Loop on: back to the start";
    EXPECT_TRUE (rig.engine.mediaPlaying.load());
    EXPECT_EQ (content.player.currentSong, content.media.rows[0].file);

    content.loopKey.setToggleState (false, juce::dontSendNotification);
    reachEnd();
    EXPECT_EQ (content.player.currentSong, content.media.rows[1].file) << "Loop off: the next row";

    // A Stop pressed before the end does not advance.
    ASSERT_TRUE (rig.waitForLength());
    // Same position as at a real end, but Stop came first. The tick has to tell a song stopped by
    // hand from one that ran out, or Stop would start the next row.
    content.stopPressed();
    rig.engine.mediaPosition.store (rig.engine.streamHolder->length.load() - 1);
    content.timerCallback();
    EXPECT_EQ (content.player.currentSong, content.media.rows[1].file);
}

// Pins the list that stopped at a song it could not read: the songs after it never played.
TEST (MediaWindowTimer, theListGoesOnPastSongsItCannotReadAndSaysWhichItSkipped)
{
    MediaRig rig;
    rig.writeSong ("a.wav");
    ASSERT_TRUE (rig.folder.getChildFile ("b.wav").replaceWithText ("an MP3 or anything else, but no WAV"));
    ASSERT_TRUE (rig.folder.getChildFile ("c.mp3").create()); // 0 bytes
    rig.writeSong ("d.wav");
    Content content (rig.host());
    content.stopTimer();
    // The order is set directly so that the row numbers used below are known, and refreshSongList
    // rebuilds the rows from it.
    content.media.library.order = { "a.wav", "b.wav", "c.mp3", "d.wav" };
    content.media.refreshSongList ({});
    ASSERT_EQ (content.media.rows.size(), 4u);
    const auto fileOf = [&] (int row)
    { return content.media.rows[(size_t) row].file; };
    // The engine can still hold the stream before, so its path is compared with the current song;
    // a failure left over from the previous song is not taken for the new one's.
    const auto failed = [&]
    {
        return testkit::pumpUntil ([&]
                                   {
                                       auto* s = dynamic_cast<PlayerLib::SongStream*> (rig.engine.streamHolder.get());
                                       return s != nullptr && s->path == content.player.currentSong && s->failed.load(); },
                                   10000);
    };

    content.table.selectRow (0);
    content.playOrPause();
    ASSERT_TRUE (rig.waitForLength());
    rig.engine.mediaPlaying.store (false);
    rig.engine.mediaPosition.store (rig.engine.streamHolder->length.load() - 1);
    // This tick moves on to the unreadable b.wav. Whether it can be read is not known yet, as it
    // opens in the background.
    content.timerCallback();
    ASSERT_EQ (content.player.currentSong, fileOf (1));
    for (int row : { 1, 2 })
    {
        ASSERT_TRUE (failed()) << row;
        // Each failure is found by a tick of its own, which goes one row further: the row 1
        // failure leads to row 2, and that one to the good song in row 3.
        content.timerCallback();
        ASSERT_EQ (content.player.currentSong, fileOf (row + 1)) << "the list stopped at row " << row;
    }
    EXPECT_EQ (content.statusLabel.getText(), "Skipped, cannot be read: \"b.wav\", \"c.mp3\".");
    ASSERT_TRUE (rig.waitForLength());
    // The tick that sees the good song running must not wipe the message, or the names of the
    // skipped songs would be gone before they are read.
    content.timerCallback();
    EXPECT_TRUE (rig.engine.mediaPlaying.load()) << "the song after them plays";
    EXPECT_EQ (content.statusLabel.getText(), "Skipped, cannot be read: \"b.wav\", \"c.mp3\".");

    // A song the user picks stops with the message, and the list stays on it.
    content.table.selectRow (1);
    // The way the song was started decides: reached by the list, an unreadable song is skipped;
    // picked by the user, it stays current and is named in its own message.
    content.playOrPause();
    ASSERT_TRUE (failed());
    content.timerCallback();
    EXPECT_EQ (content.player.currentSong, fileOf (1));
    EXPECT_EQ (content.statusLabel.getText(), "Cannot read \"b.wav\".");
    EXPECT_FALSE (rig.engine.mediaPlaying.load());

    // Going on past the last row of the list ends there.
    content.media.library.order = { "a.wav", "c.mp3", "d.wav", "b.wav" };
    content.media.refreshSongList ({});
    // Row 2 is now d.wav and the unreadable b.wav is the last row, so the skip has nowhere to go.
    content.table.selectRow (2);
    content.playOrPause();
    ASSERT_TRUE (rig.waitForLength());
    rig.engine.mediaPlaying.store (false);
    rig.engine.mediaPosition.store (rig.engine.streamHolder->length.load() - 1);
    content.timerCallback();
    ASSERT_TRUE (failed());
    content.timerCallback();
    EXPECT_EQ (content.statusLabel.getText(), "Skipped, cannot be read: \"b.wav\".");
    // The current song stays on the last row, and the list does not begin again at the top.
    EXPECT_EQ (content.player.currentSong, fileOf (3));
    EXPECT_FALSE (rig.engine.mediaPlaying.load());
}

// The list goes on past every song it cannot read, to its last row (a list shown of nothing
// but unreadable songs is skipped whole), and the skipped songs it names start afresh once a
// song between them played.
TEST (MediaWindowTimer, aSkipGoesOnToTheLastRowAndNamesOnlyTheSongsSinceTheLastGoodOne)
{
    MediaRig rig;
    rig.writeSong ("a.wav");
    ASSERT_TRUE (rig.folder.getChildFile ("bad1.wav").replaceWithText ("no WAV"));
    ASSERT_TRUE (rig.folder.getChildFile ("bad2.mp3").create()); // 0 bytes
    ASSERT_TRUE (rig.folder.getChildFile ("bad3.wav").replaceWithText ("no WAV either"));
    rig.writeSong ("c.wav");
    Content content (rig.host());
    content.stopTimer();
    const auto failed = [&]
    {
        return testkit::pumpUntil ([&]
                                   {
                                       auto* s = dynamic_cast<PlayerLib::SongStream*> (rig.engine.streamHolder.get());
                                       return s != nullptr && s->path == content.player.currentSong && s->failed.load(); },
                                   10000);
    };
    // The first tick lets the window see the song open and playing; the second, after the stored
    // end, makes it go on. An ASSERT in a lambda returns from the lambda only, so the test itself
    // carries on after such a failure.
    const auto playToTheEnd = [&]
    {
        ASSERT_TRUE (rig.waitForLength());
        content.timerCallback();
        rig.engine.mediaPlaying.store (false);
        rig.engine.mediaPosition.store (rig.engine.streamHolder->length.load() - 1);
        content.timerCallback();
    };
    const auto skipUnreadable = [&] (int count)
    {
        // One tick for each unreadable song, after its failure has been seen. A count too high
        // fails in the wait, since the current song then opens without trouble or the list has
        // ended.
        for (int k = 0; k < count; ++k)
        {
            ASSERT_TRUE (failed()) << k;
            content.timerCallback();
        }
    };

    // a.wav plays while the list shows only the three unreadable songs: its end goes into the
    // list's first row, and on past each of them.
    content.media.library.order = { "a.wav", "bad1.wav", "bad2.mp3", "bad3.wav", "c.wav" };
    content.media.refreshSongList ({});
    content.table.selectRow (0);
    content.playOrPause();
    ASSERT_TRUE (rig.waitForLength());
    // The filter hides the playing a.wav, so the song that ends has no row of its own to count on
    // from.
    content.media.setSearchText ("bad", false);
    ASSERT_EQ (content.media.rows.size(), 3u);
    playToTheEnd();
    skipUnreadable (3);
    EXPECT_EQ (content.statusLabel.getText(), "Skipped, cannot be read: \"bad1.wav\", \"bad2.mp3\", \"bad3.wav\".");
    // After the third failure the last row is reached and nothing plays, although the playlist's
    // order still holds c.wav beyond the filter.
    EXPECT_FALSE (rig.engine.mediaPlaying.load());

    // a, bad1, c, bad2: bad1 is skipped, c plays, and its end skips bad2, named alone.
    content.media.setSearchText ({}, false);
    content.media.library.order = { "a.wav", "bad1.wav", "c.wav", "bad2.mp3", "bad3.wav" };
    content.media.refreshSongList ({});
    // The order was set by hand; this makes sure that row 2 really is c.wav before the later
    // comparison leans on it.
    ASSERT_EQ (content.media.rows[2].file, rig.folder.getChildFile ("c.wav").getFullPathName());
    content.table.selectRow (0);
    content.playOrPause();
    playToTheEnd();
    skipUnreadable (1);
    EXPECT_EQ (content.player.currentSong, content.media.rows[2].file);
    EXPECT_EQ (content.statusLabel.getText(), "Skipped, cannot be read: \"bad1.wav\".");
    playToTheEnd();
    // Both rows after c.wav fail. bad1.wav is missing from the message because a song has played
    // since it was skipped.
    skipUnreadable (2);
    EXPECT_EQ (content.statusLabel.getText(), "Skipped, cannot be read: \"bad2.mp3\", \"bad3.wav\".");
}

TEST (MediaWindowTimer, aPendingSeekWaitsForTheLengthAndAnUnreadableSongIsReportedOnce)
{
    MediaRig rig;
    rig.writeSong ("a.wav", 2.0);
    Content content (rig.host());
    content.stopTimer();
    ASSERT_EQ (content.media.rows.size(), 1u);
    // A position in seconds, to be carried out once the song's length is known. A negative value
    // means that no seek is waiting.
    content.pendingSeek = 1.0;
    content.player.startStream (content.media.rows[0].file, false);
    // A tick right after the start, while the length may still be unknown. The waiting seek has to
    // survive it.
    content.timerCallback();
    ASSERT_TRUE (rig.waitForLength());
    content.timerCallback();
    // 1.0 s at 48 kHz is sample 48000, inside the 2 s song.
    EXPECT_EQ (rig.engine.seekRequest.load(), 48000);
    EXPECT_LT (content.pendingSeek, 0.0);
    // startStream was told not to play, so it is the tick that carried out the seek which also
    // started the playback.
    EXPECT_TRUE (rig.engine.mediaPlaying.load());

    const auto bad = rig.folder.getChildFile ("bad.wav");
    bad.replaceWithText ("not audio");
    content.player.startStream (bad.getFullPathName(), false);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return dynamic_cast<PlayerLib::SongStream*> (rig.engine.streamHolder.get())->failed.load(); },
                                     10000));
    content.timerCallback();
    EXPECT_EQ (content.statusLabel.getText(), "Cannot read \"bad.wav\".");
    // Another message is put in its place; if the next tick wrote the read error again, it would
    // cover whatever the line said in the meantime.
    content.setStatus ("other");
    content.timerCallback();
    EXPECT_EQ (content.statusLabel.getText(), "other") << "the read error shows once per song";
}

// A song gone bad since import: the waveform area kept saying "Making the waveform..." and the
// row kept its playing marker.
TEST (MediaWindowTimer, aRowThatCannotBeReadSaysSoInTheWaveformAreaAndLosesItsMarker)
{
    MediaRig rig;
    rig.writeSong ("a.wav", 1.0);
    const auto bad = rig.writeSong ("b.wav", 1.0);
    Content content (rig.host());
    content.stopTimer();
    ASSERT_EQ (content.media.rows.size(), 2u);
    // The file is broken only after the window has listed it, so the row, its title and its length
    // are those of a song that could once be read.
    ASSERT_TRUE (bad.replaceWithText ("gone bad since import"));
    // The row is searched by path, so the test does not depend on how the two songs are sorted.
    int row = -1;
    for (int r = 0; r < 2; ++r)
        if (content.media.rows[(size_t) r].file == bad.getFullPathName())
            row = r;
    ASSERT_GE (row, 0);

    // The marker's green at the middle of its triangle in the first column.
    const auto markerShows = [&]
    {
        juce::Image cell (juce::Image::ARGB, 40, 24, true);
        juce::Graphics g (cell);
        content.paintCell (g, row, 1, 40, 24, false);
        return cell.getPixelAt (40 - 12, 12).getGreen() > 100;
    };
    content.table.selectRow (row);
    content.playOrPause();
    ASSERT_EQ (content.player.currentSong, bad.getFullPathName());
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return dynamic_cast<PlayerLib::SongStream*> (rig.engine.streamHolder.get())->failed.load(); },
                                     10000));
    content.timerCallback();
    EXPECT_EQ (content.statusLabel.getText(), "Cannot read \"b.wav\".");
    EXPECT_EQ (content.waveform.emptyText, "This file cannot be read.");
    EXPECT_FALSE (markerShows());
    EXPECT_FALSE (rig.engine.mediaPlaying.load());
    // A song in the Player folder is keyed by its bare file name. The count is read from the saved
    // library, where a song without a play has 0.
    EXPECT_EQ (rig.savedLibrary().songs[bad.getFileName()].plays, 0) << "a start that failed counted a play";

    // The waveform maker's own finding stays when the song is shown again.
    content.loadWaveform (bad.getFullPathName());
    EXPECT_EQ (content.waveform.emptyText, "This file cannot be read.");

    // Mended, Play tries it afresh: it plays, with its marker, and its waveform is made.
    ASSERT_TRUE (bad.deleteFile());
    rig.writeSong ("b.wav", 1.0);
    // The failed song is still the current one and its row is selected. Play must open the file
    // again here; carrying on with the failed stream would give no length and the wait would run
    // out.
    content.playOrPause();
    ASSERT_TRUE (rig.waitForLength());
    content.timerCallback();
    EXPECT_TRUE (rig.engine.mediaPlaying.load());
    EXPECT_TRUE (markerShows()) << "the probe misses the marker";
    // The waveform is made in the background, so its peaks are waited for. A failure prints the
    // text the area shows instead.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return content.waveform.peakCount() > 0; },
                                     10000))
        << content.waveform.emptyText;

    // Another row chosen while it plays, one that never had a waveform and no reader opens: the
    // waveform maker's failure is shown, not "Making the waveform..." for ever.
    const auto never = rig.folder.getChildFile ("c.wav");
    ASSERT_TRUE (never.replaceWithText ("never audio"));
    content.media.refreshSongList ({});
    // Selecting the row is enough to ask for its waveform; the song that plays is left alone.
    for (int r = 0; r < (int) content.media.rows.size(); ++r)
        if (content.media.rows[(size_t) r].file == never.getFullPathName())
            content.table.selectRow (r);
    ASSERT_EQ (content.selectedSong, never.getFullPathName());
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return content.waveform.emptyText == "This file cannot be read."; },
                                     10000))
        << content.waveform.emptyText;
}

// The tag reader's "could not be read" replaced the damaged library's report from the first moment;
// a routine message after it hides it only for a while.
// At the window's usual width the line is read whole: a message too long for it goes on over a
// second line (the library band gives the room), and a short one takes the line back.
TEST (MediaWindowStatus, aLongMessageTakesASecondLineAndEveryWordOfItIsDrawn)
{
    MediaRig rig;
    Content content (rig.host());
    content.setSize (Content::defaultWidth, Content::defaultHeight);
    // The one-line bounds and the table's end are the measure for the whole test: the long texts
    // are compared with them, and the short one at the end has to bring them back exactly.
    const auto oneLine = content.statusLabel.getBounds();
    const auto tableBottom = content.table.getBottom();
    const juce::String texts[] = {
        "12 song(s) added to Media. Skipped, not songs: 1 named pipe(s), 1 broken link(s), 1 folder loop(s). Could not be read (they show 0:00): "
        "\"Evening Rehearsal Take.mp3\", \"Second Verse (rough).wav\", \"Closing Song.flac\" and 2 more.",
        tr ("No channel is armed for recording. Press the R key of the channels to record, then press REC again.") + " "
            + tr ("Every channel with an R key can be armed, the Master and the Media channel among them."),
    };
    for (const auto& text : texts)
    {
        content.setStatus (text);
        auto& label = content.statusLabel;
        const auto inner = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        // A guard on the test data: were the label wider or the font smaller, the text would fit
        // on one line and the checks below would prove nothing.
        ASSERT_GT (label.getFont().getStringWidthFloat (text), (float) inner.getWidth()) << "the case needs more than one line";
        EXPECT_GE ((float) inner.getHeight(), 2.0f * label.getFont().getHeight()) << text;
        EXPECT_EQ (label.getBottom(), oneLine.getBottom()) << "the band grows upwards";
        // The room comes from the library table, which gets shorter, while the label's bottom edge
        // stays where it was.
        EXPECT_LT (content.table.getBottom(), tableBottom);
        EXPECT_LE (content.statusPanel.getBottom(), content.getHeight());

        // Drawn, the lines' text is the whole message: every word, none cut to "...".
        juce::AttributedString layoutText;
        layoutText.setText (text);
        layoutText.setFont (label.getFont());
        juce::TextLayout layout;
        // The text is broken into lines at the label's inner width, and their total height has to
        // fit the label. Half a pixel is allowed for rounding.
        layout.createLayout (layoutText, (float) inner.getWidth());
        EXPECT_LE (layout.getHeight(), (float) inner.getHeight() + 0.5f) << text;
        juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
        {
            juce::Graphics g (image);
            label.paintEntireComponent (g, false);
        }
        // Ink on the second line, under the first line's middle.
        int inkRows = 0;
        // Rows in the lower half that hold at least one strongly painted pixel. The break ends the
        // row at its first such pixel, so a row counts once; more than four such rows are taken as
        // a line of text.
        for (int y = inner.getCentreY() + 2; y < inner.getBottom(); ++y)
            for (int x = inner.getX(); x < inner.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0x80)
                {
                    ++inkRows;
                    break;
                }
        EXPECT_GT (inkRows, 4) << "nothing drawn on the second line of: " << text;
    }

    content.setStatus ("Paused");
    EXPECT_EQ (content.statusLabel.getBounds(), oneLine);
    EXPECT_EQ (content.table.getBottom(), tableBottom);
}

TEST (MediaWindowStatus, theDamagedLibraryReportComesBackAfterTheRoutineMessagesThatFollowIt)
{
    MediaRig rig;
    rig.writeSong ("good.wav", 0.5);
    ASSERT_TRUE (rig.folder.getChildFile ("bad.wav").replaceWithText ("not audio"));
    // The JSON itself is whole, but its second song has no file name and cannot be kept. That is
    // enough for the library to count as damaged and for its report to appear.
    ASSERT_TRUE (rig.folder.getChildFile ("Library.json")
                     .replaceWithText (R"({"songs": [{"file": "good.wav", "title": "Good", "seconds": 0.5}, {"title": "Lost"}]})"));
    Content content (rig.host());
    const auto report = content.statusLabel.getText();
    ASSERT_TRUE (report.startsWith ("The media library file could not be read whole and was kept as \"")) << report;

    // The tag reader finds bad.wav unreadable without a word at the start; its row shows 0:00.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.songImport.foundUnreadable ("bad.wav"); },
                                     10000));
    // A message the tag reader posted along with its finding would be delivered here and would
    // show up in the next check.
    testkit::pumpPostedCalls();
    EXPECT_EQ (content.statusLabel.getText(), report);
    int badRow = -1;
    // The row keeps its value unless this one matches, so the search ends with the matching row,
    // or with -1 when there is none.
    for (int row = 0; row < (int) content.media.rows.size(); ++row)
        badRow = content.media.rows[(size_t) row].file.endsWith ("bad.wav") ? row : badRow;
    ASSERT_GE (badRow, 0);
    EXPECT_EQ (content.cellText (badRow, 6), "0:00");

    content.setStatus ("Paused");
    // The real timer is running, so the report's return is awaited in real time, with 5 s to spare
    // over the hold.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return content.statusLabel.getText() == report; },
                                     (int) RecorderUi::StatusLine::heldReturnMs + 5000))
        << "the report stayed out of view: " << content.statusLabel.getText();
}

// A song paused, the window closed and opened again: Play went on and counted one more play.
TEST (MediaWindowConstruction, aSongTakenUpFromTheWindowBeforeIsNotCountedAgainWhenItGoesOn)
{
    MediaRig rig;
    rig.writeSong ("a.wav", 2.0);
    {
        Content first (rig.host());
        first.stopTimer();
        first.table.selectRow (0);
        first.playOrPause();
        ASSERT_TRUE (rig.waitForLength());
        first.timerCallback(); // the play counts once the song has opened
        // The song plays and its row is selected, so this second call pauses it. The window closes
        // on a paused song, which the engine goes on holding.
        first.playOrPause();
        ASSERT_FALSE (rig.engine.mediaPlaying.load());
        EXPECT_EQ (first.media.library.songs.begin()->second.plays, 1);
    }
    // 24000 samples are 0.5 s into the 2 s song, so going on from here is clearly no start from
    // the beginning.
    rig.engine.mediaPosition.store (24000); // paused half way

    Content second (rig.host());
    second.stopTimer();
    ASSERT_EQ (second.player.currentSong, second.media.rows[0].file) << "the paused song is taken up";
    // The count depends on more than the call to Play: the second window started nothing itself,
    // so it has to know that the song it took up was counted already.
    second.playOrPause();
    EXPECT_TRUE (rig.engine.mediaPlaying.load());
    EXPECT_EQ (second.media.library.songs.begin()->second.plays, 1) << "going on after a pause is no new play";

    rig.engine.mediaPlaying.store (false);
    // At its last sample the song is over, so Play begins it anew and that is a second play,
    // unlike going on from a pause.
    rig.engine.mediaPosition.store (rig.engine.streamHolder->length.load() - 1);
    second.playOrPause();
    EXPECT_EQ (second.media.library.songs.begin()->second.plays, 2) << "played again from its end";
    EXPECT_EQ (rig.savedLibrary().songs.begin()->second.plays, 2);
}

// A looped song came round as one more play on every pass.
TEST (MediaWindowTimer, aLoopedSongCountsOnePlayHoweverOftenItComesRound)
{
    struct Case
    {
        const char* name;
        juce::StringArray args;
    };
    const Case cases[] = {
        { "tone.mp3", { "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=10", "-ac", "2", "-c:a", "libmp3lame" } },
        { "clip.mp4", { "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=10", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=10", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MediaRig rig;
        auto args = c.args;
        // ffmpeg takes the output path as its last argument, so it is added to a copy of the
        // case's list once the rig's folder exists.
        args.add (rig.folder.getChildFile (c.name).getFullPathName());
        ASSERT_TRUE (mediatest::ffmpeg (args));
        // Two channels each way, 48 kHz, blocks of 480 samples. The device makes no calls by
        // itself; the test runs the engine's audio callback by hand, as fast as the decoder can
        // follow.
        OfflineAudioDevice device (2, 2, 48000.0, 480);
        rig.engine.retro.enabled.store (false);
        rig.engine.audioDeviceAboutToStart (&device);
        {
            Content content (rig.host());
            content.stopTimer();
            ASSERT_EQ (content.media.rows.size(), 1u);
            content.setLoop (true);
            content.table.selectRow (0);
            content.playOrPause();
            ASSERT_TRUE (rig.waitForLength());

            std::vector<float> in (2 * 480), out (2 * 480);
            // One buffer holds both channels one after the other: the left in samples 0 to 479,
            // the right from 480 on.
            const float* ins[2] = { in.data(), in.data() + 480 };
            float* outs[2] = { out.data(), out.data() + 480 };
            int passes = 0;
            int64_t last = 0;
            // 20 ticks a second, 50 ms of sound between them; a block the decoder could not
            // fill yet is rendered again after a short wait.
            for (int tick = 0; tick < 20000 && passes < 3; ++tick)
            {
                // 5 blocks of 480 samples are 2400 samples, which is 50 ms at 48 kHz.
                for (int b = 0; b < 5; ++b)
                {
                    const auto underruns = rig.engine.mediaUnderrunBlocks.load();
                    rig.engine.audioDeviceIOCallbackWithContext (ins, 2, outs, 2, 480, {});
                    // A higher count means the last block ran dry. The short sleep gives the
                    // decoder thread time, since nothing else slows this loop to real time.
                    if (rig.engine.mediaUnderrunBlocks.load() != underruns)
                        juce::Thread::sleep (2);
                }
                content.timerCallback();
                // Work posted to the message thread gets its turn here, as it would between two
                // ticks of a running window.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
                const auto position = rig.engine.mediaPosition.load();
                // A jump back by more than one second is a new pass; the 10 s song falls back by
                // nearly 480000 samples. Smaller steps back are not counted.
                if (position < last - 48000)
                    ++passes;
                last = position;
            }
            ASSERT_EQ (passes, 3) << "the song came round three times";
            EXPECT_TRUE (rig.engine.mediaPlaying.load());
            const auto& row = content.media.rows[0];
            EXPECT_EQ (content.media.library.songs.begin()->second.plays, 1) << "one start, however many loop passes";
            // The row holds a copy of the count for the table, so it is checked beside the
            // library's own number.
            EXPECT_EQ (row.plays, 1);
            if (juce::File (c.name).hasFileExtension ("mp4"))
            {
                EXPECT_NE (content.video.videoWindow, nullptr) << "the video window followed the passes";
            }
        }
        // Stopped after the inner block, when the window is gone. The library read next is then
        // what the window left on disk.
        rig.engine.audioDeviceStopped();
        EXPECT_EQ (rig.savedLibrary().songs.begin()->second.plays, 1);
    }
}

TEST (MediaWindowTimer, backgroundLibraryChangesAreSavedAfterTenTicksKeepingTheSelection)
{
    MediaRig rig;
    rig.writeSong ("a.wav");
    rig.writeSong ("b.wav");
    Content content (rig.host());
    content.stopTimer();
    content.table.selectRow (1);
    const auto selected = content.media.rows[1].file;
    content.media.library.songs.begin()->second.title = "Changed";
    // The flag is what background work sets after changing the library. Ticks are counted from
    // here, so a run of changes leads to one save and not to one for each.
    content.libraryDirty = true;
    for (int tick = 0; tick < 9; ++tick)
        content.timerCallback();
    EXPECT_NE (rig.savedLibrary().songs.begin()->second.title, "Changed") << "not before the tenth tick";
    content.timerCallback();
    EXPECT_EQ (rig.savedLibrary().songs.begin()->second.title, "Changed");
    EXPECT_FALSE (content.libraryDirty);
    // The save rebuilds the rows and the new title can sort differently, so the selection is
    // compared by file and not by row number.
    ASSERT_EQ (content.table.getNumSelectedRows(), 1);
    EXPECT_EQ (content.media.rows[(size_t) content.table.getSelectedRow()].file, selected);
}

TEST (MediaWindowTimer, inIndonesianTheOutputsKeyIsRewrittenOnlyWhenItsTextChanges)
{
    MediaRig rig;
    juce::String summary = "Channel only";
    auto host = rig.host();
    // The lambda reads summary anew at each call, so assigning to the variable is enough to play a
    // changed output routing.
    host.outputsSummary = [&summary]
    { return tr (summary); };
    uiLanguage = 1;
    {
        Content content (host);
        content.stopTimer();
        const auto caption = content.outputsKey.getButtonText();
        EXPECT_TRUE (caption.startsWith (tr ("Output: ")));
        EXPECT_NE (caption, "Output: Channel only");
        // The return value says whether the caption was written. The new text has to be compared
        // in its translated form; against the English one it would differ on each tick and the key
        // would be redrawn for nothing.
        EXPECT_FALSE (content.updateOutputsKey()) << "an unchanged translated caption is not written again every tick";
        content.timerCallback();
        EXPECT_EQ (content.outputsKey.getButtonText(), caption);
        summary = "Line 3";
        EXPECT_TRUE (content.updateOutputsKey());
        EXPECT_EQ (content.outputsKey.getButtonText(), tr ("Output: ") + "Line 3") << "no letter v standing for the arrow";

        // The arrow is drawn: a small triangle 6 to 12 pixels from the right end, wider at its top.
        ZantuMixLookAndFeel look;
        // The look is a local object destroyed before the content, so it is taken off the key
        // again once the picture is made.
        content.outputsKey.setLookAndFeel (&look);
        content.outputsKey.setSize (190, 24);
        juce::Image image (juce::Image::ARGB, 190, 24, true);
        {
            juce::Graphics g (image);
            content.outputsKey.paintEntireComponent (g, false);
        }
        content.outputsKey.setLookAndFeel (nullptr);
        // Plain face near the top edge, above the arrow, as the measure for ink. A pixel counts as
        // ink when its brightness differs from it by more than 0.2, lighter or darker.
        const auto plain = image.getPixelAt (184, 4).getPerceivedBrightness();
        const auto ink = [&] (int x, int y)
        { return std::abs (image.getPixelAt (x, y).getPerceivedBrightness() - plain) > 0.2f; };
        EXPECT_TRUE (ink (181, 12)) << "the arrow's middle";
        // On a key 190 wide, x = 186 lies 4 pixels from the right end and x = 175 lies 15, on
        // either side of the arrow's 6 to 12.
        EXPECT_FALSE (ink (186, 12) || ink (175, 12)) << "nothing beside it";
    }
    uiLanguage = 0;
}

TEST (MediaWindowAutoGain, theRuleFollowsTheCachedLoudnessWithinItsLimits)
{
    MediaRig rig;
    const auto song = rig.writeSong ("a.wav");
    Content content (rig.host());
    content.stopTimer();
    // The song is only named as current and no stream is started; the rule needs no more than the
    // path to look up its loudness.
    content.player.currentSong = song.getFullPathName();
    struct Case
    {
        double lufs, peak, target, expectDb;
        const char* what;
    };
    // The gain is target minus loudness, at most 12 dB, and a raise may not lift the peak above
    // -1. For -18 LUFS with a peak of -2 the target asks for 4 dB, but the peak leaves room for 1;
    // for -20 with a peak of -3, both the target and the peak allow 2.
    const Case cases[] = { { -16.0, -10.0, -14.0, 2.0, "+2 dB to the target" },
                           { -40.0, -30.0, -14.0, 12.0, "+12 dB at most" },
                           { -14.0, -1.5, -14.0, 0.0, "already there" },
                           { -10.0, -0.5, -14.0, -4.0, "louder songs are lowered" },
                           { -18.0, -2.0, -14.0, 1.0, "held to -1 dBTP" },
                           { -20.0, -3.0, -18.0, 2.0, "the -18 target" } };
    content.media.library.autoGain = true;
    for (const auto& c : cases)
    {
        content.media.library.autoTarget = c.target;
        content.loudnessCache[song.getFullPathName()] = { c.lufs, c.peak };
        content.applyAutoGain();
        // The engine holds the gain as a factor, so it is turned back into decibels: +2 dB is
        // stored as about 1.259.
        EXPECT_NEAR (20.0 * std::log10 (rig.engine.autoGainTarget.load()), c.expectDb, 1e-3) << c.what;
    }
    // The window's waveform maker may meanwhile have written the loudness file of a.wav: a song
    // it was never given has none.
    content.loudnessCache.clear();
    content.player.currentSong = song.getSiblingFile ("never-cached.wav").getFullPathName();
    content.applyAutoGain();
    EXPECT_EQ (rig.engine.autoGainTarget.load(), 1.0f) << "nothing without a loudness file";
    content.player.currentSong = song.getFullPathName();
    content.loudnessCache[song.getFullPathName()] = { -16.0, -10.0 };
    // Switched off, the factor goes back to 1 at once, although the loudness of the song is known,
    // and the setting is saved.
    content.setAutoGain (false);
    EXPECT_EQ (rig.engine.autoGainTarget.load(), 1.0f);
    EXPECT_FALSE (rig.savedLibrary().autoGain);
}

// Pins the target menu without its header or a word after a choice, and a stored -14.5 that ticked nothing.
TEST (MediaWindowAutoGain, theTargetMenuHasItsHeaderTicksTheNearestAndSaysTheChoice)
{
    MediaRig rig;
    Content content (rig.host());
    content.stopTimer();
    // Puts the menu into one line of text: headings in brackets, then the id, the words and a star
    // for the tick. One comparison thus covers order, ids and ticks together.
    const auto rowsOf = [&content]
    {
        juce::StringArray rows;
        const auto menu = content.autoTargetMenu(); // the iterator holds on to the menu
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            rows.add (item.isSectionHeader ? "[" + item.text + "]" : juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : ""));
        }
        return rows.joinIntoString ("|");
    };
    struct Case
    {
        double stored;
        const char* rows;
    };
    // The id is the target without its sign. A stored value close to an entry ticks it, -14.5 the
    // -14 and -16.4 the -16, while -20 lies 2 from the nearest entry and ticks none.
    const Case cases[] = {
        { -14.5, "[Auto Gain target]|14 -14 LUFS *|16 -16 LUFS|18 -18 LUFS|23 -23 LUFS" },
        { -16.4, "[Auto Gain target]|14 -14 LUFS|16 -16 LUFS *|18 -18 LUFS|23 -23 LUFS" },
        { -20.0, "[Auto Gain target]|14 -14 LUFS|16 -16 LUFS|18 -18 LUFS|23 -23 LUFS" },
    };
    for (const auto& c : cases)
    {
        content.media.library.autoTarget = c.stored;
        EXPECT_EQ (rowsOf(), c.rows) << c.stored;
    }

    content.chooseAutoTarget (18);
    EXPECT_EQ (content.media.library.autoTarget, -18.0);
    EXPECT_EQ (rig.savedLibrary().autoTarget, -18.0);
    EXPECT_EQ (content.statusLabel.getText(), "Auto Gain target -18 LUFS");
    EXPECT_EQ (content.autoTargetKey.getButtonText(), "-18 LUFS");
    // 0 is what a JUCE menu returns when it is closed without a choice. Taken as a target it would
    // mean 0 LUFS, so ids that are not in the menu have to be ignored.
    content.chooseAutoTarget (0);
    content.chooseAutoTarget (17);
    EXPECT_EQ (content.media.library.autoTarget, -18.0) << "a dismissed menu or an unknown id changes nothing";
}

TEST (MediaWindowKnob, theKnobSetsThePlayerGainAndTypedTextsParse)
{
    MediaRig rig;
    double saved = 99.0;
    auto host = rig.host();
    host.savePlayerVolume = [&saved] (double db)
    { saved = db; };
    Content content (host);
    content.stopTimer();
    content.volumeKnob.setValue (-60.0, juce::sendNotificationSync);
    // The lowest knob position is silence: -60 dB gives a gain of exactly 0, not the 0.001 the
    // formula would yield.
    EXPECT_EQ (rig.engine.playerGainTarget.load(), 0.0f);
    EXPECT_EQ (saved, -60.0);
    content.volumeKnob.setValue (7.0, juce::sendNotificationSync);
    // The knob ends at 6 dB, so 7 is cut to 6 and the engine gets 10^(6 / 20) = 10^0.3, about
    // 1.995.
    EXPECT_DOUBLE_EQ (content.volumeKnob.getValue(), 6.0);
    EXPECT_NEAR (rig.engine.playerGainTarget.load(), std::pow (10.0f, 0.3f), 1e-5f);

    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    // A comma serves as the decimal point, case and outer spaces do not matter, and the words for
    // silence give -60. A lone minus sign is accepted as 0, while an exponent is refused.
    const Case cases[] = { { "-6 dB", true, -6.0 }, { " -6DB ", true, -6.0 }, { "off", true, -60.0 }, { "-inf", true, -60.0 }, { "INF", true, -60.0 }, { "3,5", true, 3.5 }, { "1e3", false, 0.0 }, { "", false, 0.0 }, { "-", true, 0.0 }, { "loud", false, 0.0 } };
    for (const auto& c : cases)
    {
        double value = 123.0;
        EXPECT_EQ (RecorderUi::parseDecibels (c.text, value), c.ok) << c.text;
        // A refused text leaves the caller's value as it was; 123.0 stands for the number the knob
        // had before.
        EXPECT_DOUBLE_EQ (value, c.ok ? c.value : 123.0) << c.text;
    }
    // Rounding comes first: -59.96 becomes -60.0 at one decimal and reads as silence.
    EXPECT_EQ (RecorderUi::volumeText (-59.96), "-inf");
    EXPECT_EQ (RecorderUi::volumeText (-6.54), "-6.5");
}

TEST (MediaWindowDisplay, theDisplayShowsTimeLengthAndLeftAndRepaintsOnlyOnAChange)
{
    // 80 of 225 seconds: 145 are left, which is 2:25, and the progress is 80 / 225 = 0.356.
    const auto state = RecorderUi::songLcdState (80.0, 225.0, "Song");
    EXPECT_EQ (state.timeText, "1:20");
    EXPECT_EQ (state.detailText, "of 3:45   left 2:25");
    EXPECT_NEAR (state.progress, 0.356, 0.0005);
    RecorderUi::TransportLcd lcd;
    EXPECT_TRUE (lcd.show (state));
    EXPECT_EQ (lcd.getDescription(), "1:20 of 3:45   left 2:25 NOW PLAYING: Song");
    auto nudged = state;
    nudged.progress += 0.0019;
    // A bar moved by 0.0019 is not worth a repaint. Refused states are not remembered: the next
    // one is 0.0021 away from the state last shown, and that repaints, so slow progress adds up
    // instead of being lost.
    EXPECT_FALSE (lcd.show (nudged));
    nudged.progress += 0.0002;
    EXPECT_TRUE (lcd.show (nudged));
    const auto recording = RecorderUi::recordingLcdState (1800.0, 3600.0);
    EXPECT_EQ (recording.titleText, "Recording");
    EXPECT_DOUBLE_EQ (recording.progress, 0.5);
    EXPECT_EQ (RecorderUi::formatMinSec (225.4), "3:45");
    // The sign comes with the whole minutes: -59 s has none and shows 0:59, -61 s has one and
    // shows -1:01.
    EXPECT_EQ (RecorderUi::formatMinSec (-59.0), "0:59");
    EXPECT_EQ (RecorderUi::formatMinSec (-61.0), "-1:01");
}

TEST (MediaWindowDisplay, aCuedSongIsNamedByItsTitleAndByItsFileNameWithoutOne)
{
    MediaRig rig;
    const auto titled = rig.writeSong ("04_paper_moon.wav");
    const auto plain = rig.writeSong ("Untitled Take.wav");
    Content content (rig.host());
    content.setSize (1000, 640);
    // Tag reading has to be over first, because it could write its own titles over the two that
    // are set next.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! content.songImport.tagReadingBusy(); },
                                     10000));
    ASSERT_TRUE (testkit::pumpPostedCalls());
    content.media.library.songs[content.media.resolvePath (titled)].title = "Paper Moon";
    // The title is emptied by hand, so the display has to fall back to the file name, shown
    // without its extension.
    content.media.library.songs[content.media.resolvePath (plain)].title = {};

    struct Case
    {
        juce::File song;
        juce::String shown;
    };
    for (const auto& c : { Case { titled, "NOW PLAYING: Paper Moon" }, Case { plain, "NOW PLAYING: Untitled Take" } })
    {
        // The false loads the song without playing it, so the title is checked for a song that is
        // only cued.
        content.player.startStream (c.song.getFullPathName(), false);
        ASSERT_TRUE (rig.waitForLength());
        ASSERT_FALSE (rig.engine.mediaPlaying.load()) << "cued, stopped";
        content.timerCallback();
        EXPECT_TRUE (content.lcd.getDescription().contains (c.shown)) << content.lcd.getDescription();
    }
}

TEST (MediaWindowDisplay, theRecordingLineReadsWholeAtTheOpeningAndTheSmallSizeInBothLanguages)
{
    // The line was cut at 45 percent: "REC: Master WAV 3..." lost its format and channels.
    MediaRig rig;
    const int saved = uiLanguage.load();
    for (const int lang : { 0, 1 })
        for (const auto size : { juce::Point<int> (1000, 640), juce::Point<int> (800, 460) })
        {
            uiLanguage = lang;
            Content content (rig.host());
            content.setSize (size.x, size.y);
            const auto recText = tr ("RETRO: ") + content.sourceBox.getText() + "   " + content.recorder.takeFormatLabel();
            // 20 pixels of the display's width are margins. At the opening size that leaves 417 -
            // 20 = 397 for both texts, of which the title has to keep at least 397 / 3 = 132.
            const int line = content.lcd.getWidth() - 20;
            const auto title = tr ("NOW PLAYING: ") + "04 Paper Moon";
            const auto split = RecorderUi::lcdLineSplit (line, title, recText);
            SCOPED_TRACE (recText + " at " + juce::String (size.x));
            EXPECT_GE ((float) split.recWidth, juce::Font (10.0f).getStringWidthFloat (split.recShown));
            // When room is short the prefix goes first; the source, the format and the channels
            // stay whole at the end of the text.
            EXPECT_TRUE (split.recShown.endsWith (content.sourceBox.getText() + "   " + content.recorder.takeFormatLabel())) << split.recShown;
            EXPECT_TRUE (size.x != 1000 || split.recShown == recText) << "the opening size shows the prefix too";
            EXPECT_LE (split.titleWidth + split.recWidth, line);
            EXPECT_GE (split.titleWidth, line / 3) << "the title keeps room for its first words";
            // The title gives up its own prefix before the song's name is touched, so the text
            // shown starts either with the name or with the whole line.
            EXPECT_TRUE (split.titleShown.startsWith ("04 Paper") || split.titleShown == title) << split.titleShown;
            EXPECT_TRUE (size.x != 1000 || juce::Font (11.5f, juce::Font::bold).getStringWidthFloat (title) <= (float) split.titleWidth) << "the opening size shows the title whole";
        }
    uiLanguage = saved;
    // Without a recording text the title gets the full line, and a line of width 0 gives the
    // recording text 0 as well.
    EXPECT_EQ (RecorderUi::lcdLineSplit (300, "NOW PLAYING: Song", {}).titleWidth, 300);
    EXPECT_EQ (RecorderUi::lcdLineSplit (300, "NOW PLAYING: Song", {}).titleShown, "NOW PLAYING: Song");
    EXPECT_EQ (RecorderUi::lcdLineSplit (0, {}, "RETRO: Master").recWidth, 0);
    EXPECT_EQ (RecorderUi::lcdLineSplit (120, {}, "RETRO: Master   WAV 32-bit float").recShown, "Master   WAV 32-bit float");
}

TEST (MediaWindowMeter, barsLightByTheLawFallByOneAndAHalfDecibelsAndThePeakTurnsRedAtZero)
{
    RecorderUi::StereoMeter meter;
    meter.setSize (44, 62);
    // The scale is not a straight line in decibels: -30 dB lights 35 percent, 0 dB the whole bar,
    // and -70 dB nothing.
    EXPECT_NEAR (RecorderUi::StereoMeter::litFraction (-30.0f), 0.35f, 1e-6f);
    EXPECT_EQ (RecorderUi::StereoMeter::litFraction (-70.0f), 0.0f);
    EXPECT_EQ (RecorderUi::StereoMeter::litFraction (0.0f), 1.0f);

    EXPECT_TRUE (meter.pushPeaks (0.5f, 0.00001f));
    EXPECT_NEAR (meter.levelLeft, -6.02f, 0.01f);
    EXPECT_EQ (meter.levelRight, -100.0f) << "peaks of 1e-5 or less read as -100 dB";
    meter.pushPeaks (0.0f, 0.0f);
    // Silence does not drop the bar at once: it falls by 1.5 dB for each push, from -6.02 to
    // -7.52, while the peak hold stays at the highest value seen.
    EXPECT_NEAR (meter.levelLeft, -7.52f, 0.01f);
    EXPECT_NEAR (meter.peakHold, -6.02f, 0.01f);

    // 1.2 is about +1.6 dB, above full scale, which is what turns the number red.
    meter.pushPeaks (1.2f, 0.0f);
    juce::Image image (juce::Image::ARGB, 44, 62, true);
    {
        juce::Graphics g (image);
        meter.paint (g);
    }
    bool red = false;
    for (int x = 0; x < 44; ++x)
        for (int y = 0; y < 14; ++y)
        {
            const auto p = image.getPixelAt (x, y);
            red = red || (p.getRed() > 200 && p.getGreen() < 80 && p.getBlue() < 80);
        }
    EXPECT_TRUE (red) << "a clip shows the peak number in red";
    meter.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &meter, &meter, juce::Time(), {},
                                       juce::Time(), 1, false));
    // A click on the meter sets the hold back to -100 dB, the value that stands for silence.
    EXPECT_EQ (meter.peakHold, -100.0f);
}

TEST (MediaWindowWindow, escapeClosesUnlessTheSearchBoxHasTheFocusAndEscapeWithModifiersIsLeft)
{
    MediaRig rig;
    RecorderUi::Window window (rig.host());
    int closes = 0;
    window.onClose = [&closes]
    { ++closes; };
    window.setVisible (true);
    EXPECT_TRUE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    // With a modifier the key is left to others: the window returns false and does not close.
    EXPECT_FALSE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (closes, 1);
    window.content->searchBox.grabKeyboardFocus();
    // A system may refuse to give the focus to a window under test. The check then does not apply
    // and is passed over instead of failing.
    if (window.content->searchBox.hasKeyboardFocus (false))
    {
        EXPECT_FALSE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (closes, 1);
    }
    EXPECT_EQ (window.getWidth(), RecorderUi::Window::firstWidth);
    // The area's centre is (700, 450). The corner returned lies 410 to the left of it and 280
    // above it.
    EXPECT_EQ (RecorderUi::Window::centredOn ({ 100, 50, 1200, 800 }), juce::Point<int> (290, 170));
}
