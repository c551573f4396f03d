/*
 * Checks the playlist menus as flat text and drives the name dialog through the message loop. A
 * built menu becomes one string per entry, so order, ids, separators and the enabled state are
 * compared in one go. Both menu cases depend on the shared song clipboard, which the test sets
 * before each build. The dialog's answers and its deletion arrive through posted messages, so the
 * test pumps before it looks.
 */
#include "media/ui/LibraryMenus.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// Lists the top level only, since the iterator does not descend into submenus. A disabled item
// with id 3 and text Paste becomes "3 (off) Paste".
juce::StringArray walk (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        out.add (item.isSeparator ? juce::String ("-")
                                  : juce::String (item.itemID) + (item.isEnabled ? " " : " (off) ") + item.text);
    }
    return out;
}

struct NameDialogTest : ::testing::Test
{
    // Also runs after a failed ASSERT, so an open dialog cannot stay modal into the next test. The
    // pump lets the posted end of the modal state be carried out.
    void TearDown() override
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        testkit::pumpFor (20);
    }
};
} // namespace

TEST (LibraryMenus, thePlaylistMenuShowsItsTableAsItemsAndSeparators)
{
    PlayerLib::LibraryHost host;
    PlayerLib::MediaLibrary library (host);
    library.library.playlists.push_back ({ "Gig", { "a.mp3" } });
    // The clipboard does not belong to this library object; songs left in it would turn Paste on.
    PlayerLib::songClipboard().clear();

    EXPECT_EQ (walk (RecorderUi::makeLibraryMenu (library.playlistMenu ("Gig"))),
               juce::StringArray ({ "1 Play", "-", "2 Copy", "3 (off) Paste", "4 Duplicate Playlist", "-", "5 Rename Playlist",
                                    "6 Delete Playlist", "-", "12 Add Folder to This Playlist", "7 Export Playlist (.m3u8)", "-",
                                    "11 Import Folder as Playlist", "8 Import Playlist (.m3u8)",
                                    "9 Import from a Music Library File (.xml)" }));
    PlayerLib::songClipboard() = { "a.mp3" };
    EXPECT_EQ (walk (RecorderUi::makeLibraryMenu (library.playlistMenu ("no such list"))),
               juce::StringArray ({ "10 Paste as New Playlist", "-", "11 Import Folder as Playlist", "8 Import Playlist (.m3u8)",
                                    "9 Import from a Music Library File (.xml)" }));
    // Separators count in the index: 0 is Play, 1 the separator, 2 Copy, 3 Paste.
    EXPECT_EQ (walk (RecorderUi::makeLibraryMenu (library.playlistMenu ("Gig")))[3], "3 Paste");
    PlayerLib::songClipboard().clear();
}

TEST_F (NameDialogTest, okHandsOverTheTypedTextAndEscapeNothing)
{
    juce::StringArray answers;
    // The safe pointer turns null when the window is deleted, which is how the test sees it go.
    juce::Component::SafePointer<juce::AlertWindow> box (RecorderUi::showPlaylistNameDialog (
        "New Playlist", "Playlist name:", "New Playlist", nullptr, [&answers] (const juce::String& t)
        { answers.add (t); }));
    ASSERT_NE (box.getComponent(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), box.getComponent());
    ASSERT_NE (box->getTextEditor ("name"), nullptr);
    EXPECT_EQ (box->getTextEditorContents ("name"), "New Playlist");
    box->getTextEditor ("name")->setText ("  Road ");
    juce::TextButton* ok = nullptr;
    for (auto* child : box->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "OK")
            ok = b;
    ASSERT_NE (ok, nullptr);
    // The click is posted, not run here, so the answer comes only while pumping.
    ok->triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! answers.isEmpty(); }));
    EXPECT_EQ (answers, juce::StringArray ({ "  Road " })) << "the library trims, the dialog hands over what was typed";
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return box == nullptr; }))
        << "the dialog deletes itself";

    box = RecorderUi::showPlaylistNameDialog ("Rename Playlist", "Playlist name:", "Road", nullptr,
                                              [&answers] (const juce::String& t)
                                              { answers.add (t); });
    ASSERT_NE (box.getComponent(), nullptr);
    static_cast<juce::Component*> (box.getComponent())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return box == nullptr; }));
    // Runs what is still queued, so that a late callback from Escape would show up in the count.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (answers.size(), 1);
}
