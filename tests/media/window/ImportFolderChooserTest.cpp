/*
 * Drives a folder import end to end on a real X display: a click focuses the chooser's file field,
 * a path is typed, Return is pressed, and the resulting playlist is checked in the library. Two
 * templates find live JUCE components by type, and a coordinate helper turns a component into a
 * point the X server can click. Since the windows and the import progress only while messages are
 * dispatched, the steps are separated by pumped waits with timeouts. A second test needs no
 * display and checks how typed text is resolved to a folder.
 */
#include "engine/core/AudioEngine.h"
#include "media/library/LibraryFile.h"
#include "media/player/RetroPlayer.h"
#include "media/player/WaveCache.h"
#include "media/ui/FolderFieldTyping.h"
#include "media/ui/RecorderWindow.h"
#include "tests/media/window/SongRig.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XDesktop.h"
#include "ui/look/WindowFront.h"

#include <gtest/gtest.h>

namespace
{
// Searches depth first and tests the root itself before its children, so the first match in child
// order wins. The result is a borrowed pointer, or null when nothing matches.
template <typename Type>
Type* findIn (juce::Component& root)
{
    if (auto* found = dynamic_cast<Type*> (&root))
        return found;
    for (auto* child : root.getChildren())
        if (auto* found = findIn<Type> (*child))
            return found;
    return nullptr;
}

// Runs the same search through each top-level desktop window in index order. The pointer is valid
// only while that window exists.
template <typename Type>
Type* onDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = findIn<Type> (*desktop.getComponent (i)))
            return found;
    return nullptr;
}

/** Where a component's centre is on the X screen, from its window's origin as the X server has it. */
juce::Point<int> screenCentreOf (juce::Component& c)
{
    // Adds the window origin to the centre measured inside that window: an origin of (100, 60) and
    // a centre of (200, 300) give (300, 360). The component must already be in a window with a
    // native handle.
    auto& top = *c.getTopLevelComponent();
    const auto origin = xdesktop::originOf ((unsigned long) (juce::pointer_sized_uint) top.getWindowHandle());
    return juce::Point<int> (origin.x, origin.y) + top.getLocalArea (&c, c.getLocalBounds()).getCentre();
}
} // namespace

// Typed into the file field of the "Import folders as playlists" chooser after a click on it,
// a folder's path did nothing: the keys reach the field, Return chooses the folder, and its
// songs are imported as a playlist.
TEST (ImportFolderChooser, aFolderPathTypedIntoTheFileFieldIsImported)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    const auto openbox = xdesktop::openboxWhenAsked();
    // Null is accepted and the test goes on without it; a window manager that was returned must be
    // running.
    ASSERT_TRUE (openbox == nullptr || openbox->isRunning());
    const auto folder = songtest::makeTempFolder ("zantu-import-chooser");
    const auto player = folder.getChildFile ("Player"), source = folder.getChildFile ("Road Songs");
    player.createDirectory();
    songtest::writeWav (source.getChildFile ("one.wav"));
    songtest::writeWav (source.getChildFile ("two.wav"));
    // Cleared here and again at the end, so remembered window state neither enters this test nor
    // leaks into the next.
    RecorderUi::mediaWindowMemory() = {};
    // Declared outside the inner block so that it outlives the content, whose host holds a pointer
    // to it.
    AudioEngine engine;
    {
        RecorderUi::Host host;
        host.mediaInput = &engine;
        host.playerFolder = [player]
        { return player; };
        RecorderUi::Content content (host);
        content.setSize (900, 600);
        content.setTopLeftPosition (40, 40);
        content.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        content.setVisible (true);
        WindowFront::bringForward (content);

        content.songImport.chooseFolders ({});
        juce::FileChooserDialogBox* box = nullptr;
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return (box = onDesktop<juce::FileChooserDialogBox>()) != nullptr && box->isShowing(); },
                                         20000));
        // The file field: the browser's text box that is not the folder box's.
        juce::TextEditor* field = nullptr;
        // Only direct children are examined below, because findIn would also descend into editors
        // nested in other controls.
        auto* browser = findIn<juce::FileBrowserComponent> (*box);
        ASSERT_NE (browser, nullptr);
        for (auto* child : browser->getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                field = editor;
        ASSERT_NE (field, nullptr);
        // JUCE can report the box as showing before the X server has mapped it, and a click needs
        // the mapped window. The peer is checked first because the handle comes from it.
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return box->getPeer() != nullptr && xdesktop::isViewable ((unsigned long) (juce::pointer_sized_uint) box->getWindowHandle()); },
                                         20000));
        testkit::pumpFor (300);

        // Clicked again until the field holds the focus: a window just mapped can miss the first.
        bool focused = false;
        for (int attempt = 0; attempt < 5 && ! focused; ++attempt)
        {
            // Worked out afresh on each attempt, in case the window has moved since the last
            // click.
            const auto at = screenCentreOf (*field);
            ASSERT_TRUE (xdesktop::click (at.x, at.y));
            focused = testkit::pumpUntil ([&]
                                          { return field->hasKeyboardFocus (true); },
                                          4000);
        }
        ASSERT_TRUE (focused) << "clicks gave the field no focus";
        // Selects any text already in the field, so the typed path replaces it and the exact
        // comparison below can hold.
        ASSERT_TRUE (xdesktop::pressKeys ("ctrl+a"));
        ASSERT_TRUE (xdesktop::typeText (source.getFullPathName().toRawUTF8()));
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return field->getText() == source.getFullPathName(); },
                                         10000))
            << "the field holds \"" << field->getText() << "\"";
        ASSERT_TRUE (xdesktop::pressKeys ("Return"));

        // The "Add songs" dialog that follows, answered with its own Return.
        juce::AlertWindow* add = nullptr;
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return (add = onDesktop<juce::AlertWindow>()) != nullptr && add->isShowing(); },
                                         20000))
            << "the typed folder was not taken";
        // Ends the modal state directly with result 1, without sending a key through X.
        add->exitModalState (1);
        // Waits for both the playlist and its songs, since the import finishes while messages are
        // pumped. The check also guarantees that the pointer dereferenced next is not null.
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return content.media.library.findPlaylist ("Road Songs") != nullptr && content.media.library.songs.size() >= 2; },
                                         20000));
        EXPECT_EQ (content.media.library.findPlaylist ("Road Songs")->items.size(), 2);
        content.songImport.stopJobs();
    }
    // Runs after the block has destroyed the content, giving retired players their release delay
    // plus five seconds to go.
    testkit::pumpUntil ([]
                        { return RetroPlayer::liveRetirements() == 0; },
                        RetroPlayer::releaseDelayMs + 5000);
    RecorderUi::mediaWindowMemory() = {};
    PlayerLib::setCacheRoot ({});
    folder.deleteRecursively();
}

TEST (ImportFolderChooser, theFieldNamesAFolderByAnAbsolutePathTheHomeOrAPathFromTheFolderShown)
{
    // Base for relative text: "Live/2024" becomes /srv/music/Live/2024. Surrounding spaces are
    // dropped while inner ones stay, and empty text gives an empty File, not this folder.
    const juce::File shown ("/srv/music");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const struct
    {
        const char* text;
        juce::File folder;
    } cases[] = {
        { "/data/Road Songs", juce::File ("/data/Road Songs") },
        { "  /data/Road Songs  ", juce::File ("/data/Road Songs") },
        { "~", home },
        { "~/Music/Live", home.getChildFile ("Music/Live") },
        { "Live/2024", shown.getChildFile ("Live/2024") },
        { "", juce::File() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (RecorderUi::FolderFieldTyping::folderNamedBy (c.text, shown), c.folder) << c.text;
}
