// Menu shots draw their menus, with and without a window manager on the display, and a shot
// that cannot draw what it names fails with the reason instead of passing as a picture without
// it. Run without a window manager and with openbox (ZANTU_TEST_WM=openbox, its own ctest
// entry): under openbox the menus once closed before their picture was taken, the pictures
// showed the bare background, a text planted in a menu at alpha 0.03 was judged nowhere, and the
// media menu shots handed the renderer a null component.

#include "tools/textcheck/DrawnText.h"
#include "tools/uishot/ShotWindows.h"

#include "tests/support/XDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
bool drew (const std::vector<textcheck::DrawnRun>& runs, const juce::String& text)
{
    return std::any_of (runs.begin(), runs.end(), [&text] (const textcheck::DrawnRun& run)
                        { return run.text.trim() == text; });
}

/** A menu as the shots open one, its second item's text at alpha 0.03. */
std::unique_ptr<juce::Component> faintItemMenuShot()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Plainly shown");
    juce::PopupMenu::Item faint ("Hardly there");
    faint.itemID = 2;
    faint.colour = juce::Colours::white.withAlpha (0.03f);
    menu.addItem (faint);
    return uishot::pictureOfMenu (menu, { 40, 40 });
}

class MenuShots : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (openbox == nullptr || openbox->isRunning()); }

    std::unique_ptr<xdesktop::Openbox> openbox = xdesktop::openboxWhenAsked();
};
} // namespace

// Every registered shot that opens a menu (but the plug-in insert menu, whose shot scans through
// a child started as the drawing program, which only the tools serve): the picture holds the
// menu's items.
TEST_F (MenuShots, eachMenuShotDrawsItsMenu)
{
    const struct
    {
        const char* shot;
        const char* item;
    } cases[] = {
        { "menu-file", "Save As" },
        { "menu-edit", "Undo" },
        { "menu-view", "UI Zoom" },
        { "menu-setup", "Language" },
        { "menu-help", "About Zantu Mix Duvu" },
        { "media.song-menu", "Add to Playlist" },
        { "media.playlist-menu", "Rename Playlist" },
        { "strip-fader-learn-menu", "MIDI / Key Learn" },
        { "meter-strip-source-menu", "Post fader" },
        { "strip-insert-slot-menu", "Bypass (mute this effect)" },
        { "strip-slot-menu", "- Empty -" },
        { "strip-menu", "Rename" },
    };
    for (const auto& c : cases)
    {
        const auto* shot = uishot::findShot (c.shot);
        ASSERT_NE (shot, nullptr) << c.shot;
        std::vector<textcheck::DrawnRun> runs;
        ASSERT_NO_THROW (runs = textcheck::recordShot (*shot, 1.0f)) << c.shot;
        juce::StringArray texts;
        for (const auto& run : runs)
            texts.add (run.text.trim());
        EXPECT_TRUE (drew (runs, c.item)) << c.shot << " lacks \"" << c.item << "\"; it drew: " << texts.joinIntoString (" | ");
    }
}

// The texts of a menu's picture reach the judge: an item planted at alpha 0.03 is found.
TEST_F (MenuShots, aMenuItemAtAnAlphaNobodySeesIsFoundInItsPicture)
{
    const uishot::Shot shot { "faint-item-menu", { 300, 200 }, uishot::Placement::window, faintItemMenuShot };
    const auto runs = textcheck::recordShot (shot, 1.0f);
    ASSERT_TRUE (drew (runs, "Plainly shown"));
    const auto faint = std::find_if (runs.begin(), runs.end(), [] (const textcheck::DrawnRun& run)
                                     { return run.text.trim() == "Hardly there"; });
    ASSERT_NE (faint, runs.end());
    EXPECT_TRUE (faint->invisible);
}

// A shot that cannot draw what it names throws the reason out of the renderer and out of the
// recorder, which draws the next shot as before.
TEST_F (MenuShots, aShotThatCannotDrawWhatItNamesFailsWithTheReason)
{
    const uishot::Shot noMenu { "no-menu", { 300, 200 }, uishot::Placement::window, []
                                {
                                    const auto shown = uishot::pictureOfNewWindowShownBy ([] {});
                                    return uishot::pictureOf (shown.image);
                                } };
    const uishot::Shot nothing { "nothing", { 300, 200 }, uishot::Placement::fill, []
                                 { return std::unique_ptr<juce::Component>(); } };
    for (const auto* shot : { &noMenu, &nothing })
    {
        try
        {
            textcheck::recordShot (*shot, 1.0f);
            ADD_FAILURE() << shot->name << " was drawn";
        }
        catch (const uishot::ShotFailure& failure)
        {
            EXPECT_GT (juce::String (failure.what()).length(), 10) << shot->name;
        }
        EXPECT_THROW (uishot::renderShot (*shot, shot->defaultSize, false), uishot::ShotFailure) << shot->name;
    }
    EXPECT_TRUE (drew (textcheck::recordShot (*uishot::findShot ("menu-file"), 1.0f), "Save As"));
}
