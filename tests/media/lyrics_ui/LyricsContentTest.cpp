// The Media window's Lyrics window and lyrics editor with a real player: the
// LYRICS toggle opening and closing the window, its current line following the
// player's position, Escape and the close step, Edit opening the editor on the
// loaded song, and the editor's seek.

#include "LyricsRig.h"
#include "tests/media/window/SongRig.h"
#include "tests/support/XDesktopWindows.h"
#include "ui/look/WindowFront.h"

#include <algorithm>

using namespace lyricstest;

namespace
{
struct ContentRig
{
    ContentRig()
    {
        previousSink = A11y::setSink (&announcements);
        song = songtest::writeWav (songs.folder.getChildFile ("Karaoke Song.wav"), 6.0);
        songtest::writeWav (songs.folder.getChildFile ("Plain Song.wav"), 0.5);
        songs.content = std::make_unique<RecorderUi::Content> (songs.host());
        songs.content->setSize (1000, 900);
        songs.content->stopTimer();
        key = songs.content->media.resolvePath (song);
        auto& engine = Karaoke::Engine::instance();
        engine.setLibrary (songs.folder, {});
        Karaoke::Lyrics sheet;
        sheet.lines.push_back (lineOf (0.5, { "first", "line" }));
        sheet.lines.push_back (lineOf (2.0, { "second", "line" }));
        sheet.lines.push_back (lineOf (4.0, { "third", "line" }));
        const Karaoke::Job job { key, song.getFullPathName(), "Karaoke Song" };
        EXPECT_TRUE (engine.saveLyrics (job, engine.lyricsFileNameFor (job), sheet, true));
        lyricFile = engine.lyricsFileFor (key);
    }
    ~ContentRig()
    {
        songs.content.reset();
        Karaoke::Engine::instance().setLibrary (juce::File(), {});
        A11y::setSink (previousSink);
    }

    RecorderUi::Content& content() { return *songs.content; }
    /** Loads a song of seconds and waits until the player holds it. */
    void load (const juce::File& file, double seconds)
    {
        content().player.startStream (file.getFullPathName(), false);
        const auto frames = (int64_t) (seconds * 48000.0);
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return songs.engine.streamHolder != nullptr && songs.engine.streamHolder->length.load() == frames; },
                                         10000));
    }
    void setPosition (double seconds) { songs.engine.mediaPosition.store ((int64_t) (seconds * 48000.0)); }

    songtest::SongRig songs;
    juce::File song, lyricFile;
    juce::String key;
    A11y::RecordingSink announcements;
    A11y::Sink* previousSink = nullptr;
};
} // namespace

TEST (LyricsContent, theLyricsToggleOpensAWindowThatFollowsThePlayer)
{
    ContentRig rig;
    auto& content = rig.content();
    ASSERT_TRUE (rig.lyricFile.existsAsFile());
    rig.load (rig.song, 6.0);

    content.lyricsKey.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.lyrics.lyricsWindow != nullptr; }));
    EXPECT_EQ (content.statusLabel.getText(), "Lyrics window open");
    EXPECT_TRUE (content.lyricsKey.getToggleState());
    auto& window = *content.lyrics.lyricsWindow;
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getWidth(), 900);
    EXPECT_EQ (window.getHeight(), 420);
    auto& display = window.body->display;

    for (const auto& [at, line] : { std::pair<double, int> { 0.2, -1 }, { 1.0, 0 }, { 2.5, 1 }, { 4.5, 2 }, { 1.0, 0 } })
    {
        rig.setPosition (at);
        EXPECT_TRUE (testkit::pumpUntil ([&, line = line]
                                         { return display.currentLine == line; },
                                         10000))
            << at;
    }
    EXPECT_EQ (display.titleText, "Karaoke Song");
    EXPECT_EQ (display.timeText, "0:01");

    // Asking again keeps the one window; the toggle closes it.
    auto* first = content.lyrics.lyricsWindow.get();
    content.lyrics.compactShowLyrics (true);
    EXPECT_EQ (content.lyrics.lyricsWindow.get(), first);
    content.lyricsKey.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.lyrics.lyricsWindow == nullptr; }));
    EXPECT_EQ (content.statusLabel.getText(), "Lyrics window closed");
    EXPECT_FALSE (content.lyricsKey.getToggleState());

    content.setStatus ("-");
    content.lyrics.compactShowLyrics (false);
    EXPECT_EQ (content.statusLabel.getText(), "-") << "nothing to close, nothing said";

    // Escape closes through the posted step, never inside the window's own handler.
    content.lyrics.compactShowLyrics (true);
    ASSERT_NE (content.lyrics.lyricsWindow, nullptr);
    EXPECT_TRUE (content.lyrics.lyricsWindow->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_NE (content.lyrics.lyricsWindow, nullptr);
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (content.lyrics.lyricsWindow, nullptr);
    EXPECT_FALSE (content.lyricsKey.getToggleState());
}

TEST (LyricsContent, editOpensTheEditorOnTheLoadedSongAndItsSeekStaysInTheSong)
{
    ContentRig rig;
    auto& content = rig.content();

    // No song loaded: no lyrics to edit.
    content.lyrics.showLyricsEditor();
    EXPECT_EQ (content.lyrics.lyricsEditorWindow, nullptr);
    EXPECT_EQ (content.statusLabel.getText(), "This song has no lyrics yet");

    rig.load (rig.song, 6.0);
    content.lyrics.compactShowLyrics (true);
    content.lyrics.lyricsWindow->body->editButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.lyrics.lyricsEditorWindow != nullptr; }));
    auto* window = content.lyrics.lyricsEditorWindow.get();
    auto& editor = *window->editor();
    EXPECT_EQ (editor.lyricFile, rig.lyricFile);
    EXPECT_EQ (editor.songKey, rig.key);
    EXPECT_EQ (editor.songTitle, "Karaoke Song");
    EXPECT_EQ (editor.sheet.lines.size(), 3u);

    // A second Edit brings the same window forward, even with another song loaded.
    rig.load (rig.songs.folder.getChildFile ("Plain Song.wav"), 0.5);
    content.lyrics.showLyricsEditor();
    EXPECT_EQ (content.lyrics.lyricsEditorWindow.get(), window);
    rig.load (rig.song, 6.0);

    editor.feed.seek (2.0);
    EXPECT_NEAR (content.positionSeconds(), 2.0, 1e-3);
    editor.feed.seek (-4.0);
    EXPECT_DOUBLE_EQ (content.positionSeconds(), 0.0);
    editor.feed.seek (1.0e9);
    EXPECT_GT (content.positionSeconds(), 5.9);
    EXPECT_LT (content.positionSeconds(), 6.0);

    // Closing without edits: gone after the posted step; the Lyrics window stays.
    window->closeButtonPressed();
    EXPECT_NE (content.lyrics.lyricsEditorWindow, nullptr);
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (content.lyrics.lyricsEditorWindow, nullptr);
    EXPECT_NE (content.lyrics.lyricsWindow, nullptr);
}

namespace
{
/** The presses and releases a component receives (any button). */
struct PressCount : juce::MouseListener
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    void mouseUp (const juce::MouseEvent&) override { ++releases; }
    int presses = 0, releases = 0;
};
} // namespace

// Regression: Edit on the Lyrics window seemed to need a second click while another window of
// the program was the active one: the first click opened the editor, but without the focus
// (the window manager left it with the window pressed on), and only the second, which brings
// the open editor forward, showed it. With the Media window active, one real click on Edit
// opens the editor over the Lyrics window with the keys going to its lines.
TEST (LyricsContent, oneClickOnEditInAnInactiveLyricsWindowOpensTheEditorInFront)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "the X display did not open";
    const bool withManager = juce::SystemStats::getEnvironmentVariable ("ZANTU_TEST_WM", {}) == "openbox";
    std::unique_ptr<xdesktop::Openbox> openbox;
    if (withManager)
    {
        openbox = std::make_unique<xdesktop::Openbox>();
        ASSERT_TRUE (openbox->isRunning());
    }
    ContentRig rig;
    auto& content = rig.content();
    rig.load (rig.song, 6.0);
    // The Media window's content in a window of its own, as in the program, and the Lyrics
    // window beside it.
    content.setBounds (40, 40, 800, 700);
    content.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    content.setVisible (true);
    content.lyrics.compactShowLyrics (true);
    ASSERT_NE (content.lyrics.lyricsWindow, nullptr);
    auto& lyrics = *content.lyrics.lyricsWindow;
    lyrics.setTopLeftPosition (880, 60);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return xdesktop::isUp (lyrics, withManager) && xdesktop::isUp (content, withManager) && WindowFront::holdsFocus (lyrics); },
                                     20000));
    // Past the Lyrics window's own asking for the focus.
    testkit::pumpFor (WindowFront::holdMs + 500);

    // The user goes back to the Media window, which becomes the active one.
    content.toFront (true);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return content.getPeer()->isFocused() && xdesktop::holdsInputFocus (xdesktop::windowOf (content)) && ! lyrics.getPeer()->isFocused(); },
                                     20000));
    testkit::pumpFor (500);
    ASSERT_TRUE (content.getPeer()->isFocused()) << "the Media window is the active one";

    // Both windows stand where the window manager put them and the framework knows it: the
    // Lyrics window was moved after it showed, and a loaded window manager carries the move out
    // late, so a click placed from where the window stood before lands beside the key.
    ASSERT_TRUE (xdesktop::heldStill (lyrics));
    ASSERT_TRUE (xdesktop::heldStill (content));
    ASSERT_TRUE (content.getPeer()->isFocused()) << "the Media window is the active one";

    // One click on Edit, and nothing more: a second would bring forward an editor the first
    // opened out of sight, or open one the first failed to, and hide the fault. What the key
    // received tells a click the program lost from one that never reached it.
    PressCount onEdit;
    lyrics.body->editButton.addMouseListener (&onEdit, false);
    ASSERT_TRUE (xdesktop::clickAtCentre (lyrics.body->editButton));
    const bool opened = testkit::pumpUntil ([&]
                                            { return content.lyrics.lyricsEditorWindow != nullptr; },
                                            20000);
    lyrics.body->editButton.removeMouseListener (&onEdit);
    ASSERT_TRUE (opened) << "the first click on Edit opened nothing: the key had " << onEdit.presses << " presses and " << onEdit.releases
                         << " releases, the status reads \"" << content.statusLabel.getText() << "\"";
    auto& editorWindow = *content.lyrics.lyricsEditorWindow;
    auto* lines = &editorWindow.editor()->lineList;
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return editorWindow.isShowing() && xdesktop::onTopOf (editorWindow, lyrics, withManager); },
                                     20000))
        << "behind the Lyrics window";
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return WindowFront::holdsFocus (editorWindow, lines); },
                                     20000))
        << "the editor's lines without the keys";
    content.lyrics.lyricsEditorWindow.reset();
    content.lyrics.compactShowLyrics (false);
    content.removeFromDesktop();
}
