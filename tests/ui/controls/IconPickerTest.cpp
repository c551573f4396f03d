/*
 * Drives the icon picker from code: the tests fill its search field, pass it made-up key and mouse
 * events and call its methods, then read back its sections, tiles, category list and stored icon
 * lists. The fixture supplies a temporary data folder, a sink that records messages, and a small
 * strip component on which the picker shows its preview. The settings file and the clock belong to
 * IconPicker as a whole and not to one picker, so the fixture closes or resets them around each
 * test. Where the picker answers from the message loop, the tests pump that loop before they look.
 */
#include "ui/controls/IconPicker.h"

#include "platform/A11y.h"
#include "platform/PlatformPaths.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "ui/look/ChannelIcons.h"

#include <gtest/gtest.h>

namespace
{
struct IconPickerTest : ::testing::Test
{
    // First member, so it is built before the others and destroyed after them, by which time
    // TearDown has closed the settings file that lives below its root.
    testkit::TempDataFolder folder;
    A11y::RecordingSink sink;
    // Receives what setSink returned, for TearDown to put back. The recording sink is a member of
    // the fixture, so the global pointer must stop referring to it before the fixture is
    // destroyed.
    A11y::Sink* previous = nullptr;
    /** A stand-in for the channel strip: a component with the icon side. */
    struct Strip : juce::Component, IconStripSide
    {
        int icon = 0;
        int iconId() const override { return icon; }
    } strip;
    // Ids in the order in which the callback delivered them. An entry of 0 means that None was
    // chosen; an empty list means that nothing has been chosen yet.
    std::vector<int> picked;

    void SetUp() override
    {
        // Drops whatever settings file is still open from earlier, so that the next read or write
        // opens the one in this test's own folder.
        IconPicker::closeSettingsFile();
        previous = A11y::setSink (&sink);
        strip.setSize (80, 400);
        strip.iconArea = { 10, 10, 40, 40 };
    }
    void TearDown() override
    {
        A11y::setSink (previous);
        // Takes out the clock that the scroll tests install. Otherwise later tests would go on
        // with a time that no longer advances by itself.
        IconPicker::setClock (nullptr);
        IconPicker::closeSettingsFile();
    }

    // Sets the strip's icon before the picker exists, so the picker finds it from its construction
    // on. The callback captures this fixture, so a picker must not outlive the test; the
    // unique_ptr locals end before TearDown runs.
    std::unique_ptr<IconPicker> makePicker (int currentIcon = 0)
    {
        strip.icon = currentIcon;
        return std::make_unique<IconPicker> (strip, [this] (int id)
                                             { picked.push_back (id); });
    }

    /** Types a query (the field reports its change later, from the message loop). */
    static void search (IconPicker& p, const juce::String& text)
    {
        // false keeps the field from sending its change message. buildRows is called by hand
        // instead, so rows and tiles match the query as soon as this helper returns.
        p.getSearch().setText (text, false);
        p.buildRows();
    }

    // Copies the titles, so a result stays usable after a later buildRows has replaced the rows.
    static std::vector<juce::String> titles (const IconPicker& p)
    {
        std::vector<juce::String> t;
        for (const auto& r : p.getRows())
            t.push_back (r.title);
        return t;
    }

    // The position is relative to c, which is both the event component and the originator. The
    // press has the same position and time as the event, with one click and no drag, so a mouseUp
    // made from it counts as a click in place.
    static juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &c, &c, now, p.toFloat(), now, 1, false);
    }
};
} // namespace

TEST (IconPickerCategories, listHoldsNineteenCategoriesInIdOrder)
{
    const auto& list = IconPicker::categoryList();
    ASSERT_EQ (list.size(), 19u);
    EXPECT_EQ (list.front().name, "Vocal - solo");
    EXPECT_EQ (list.front().ids, (std::vector<int> { 76, 77, 79, 80, 81, 82, 84, 87 }));
    EXPECT_EQ (list.back().name, "Line icons");
    EXPECT_EQ (list.back().ids.size(), 73u);
    // Adds up the category sizes. An icon left out of the categories lowers the sum and one listed
    // twice raises it, so the comparison with numChannelIcons catches either slip.
    size_t total = 0;
    for (const auto& c : list)
    {
        EXPECT_NE (c.name, "Other");
        EXPECT_TRUE (std::is_sorted (c.ids.begin(), c.ids.end())) << c.name;
        total += c.ids.size();
    }
    EXPECT_EQ (total, (size_t) numChannelIcons);
}

// An entry counts only with a lower-case "i:" in front and a number from 1 to 234 behind it.
// Entries that break this are dropped one by one while the rest of the list is kept, in stored
// order.
TEST (IconPickerLists, storedValuesAreReadBoundedAndWithoutDuplicates)
{
    struct Case
    {
        const char* value;
        std::vector<int> ids;
    };
    // In the first value the bare 5 has no prefix, the second i:5 repeats the first and 300 is out
    // of range, which leaves 5 and 7. Leading digits are enough (12x gives 12), a blank or plus
    // sign before them is accepted, and an entry without digits is dropped. The very long number
    // must be refused and not wrap round into the valid range, while leading zeros do not matter
    // (17).
    const Case cases[] = {
        { "i:5,5,i:5,i:300,i:7", { 5, 7 } },
        { "i:88,i:5,i:201", { 88, 5, 201 } },
        { "i:12x,i:x,i:", { 12 } },
        { "i: 9,I:10,j:11", { 9 } },
        { "i:0,i:234,i:235,i:-3,i:+4", { 234, 4 } },
        { "i:99999999999999999999999,i:0000000000000000000000017", { 17 } },
        { "", {} },
        { ",,,", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (IconPicker::parseIconList (c.value), c.ids) << c.value;
}

TEST_F (IconPickerTest, sideFileLivesBesideTheMainSettingsAndSurvivesBadContent)
{
    const auto file = IconPicker::settingsFileLocation();
    EXPECT_EQ (file, platform::PlatformPaths::applicationSupportRoot().getChildFile ("ZantuMixDuvu").getChildFile ("IconPicker.settings"));
    // Makes sure that the path resolves into the temporary folder, since the writes below would
    // otherwise land in the real settings of whoever runs the tests.
    EXPECT_TRUE (file.isAChildOf (folder.root())) << file.getFullPathName();

    IconPicker::writeIconList ("iconFavorites", { 201, 5 });
    // The file has to be on disk as soon as writeIconList returns; nothing closes or flushes it in
    // between.
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("<PROPERTIES>")) << text;
    EXPECT_TRUE (text.contains ("name=\"iconFavorites\" val=\"i:201,i:5\"")) << text;
    // Closing discards the loaded settings, so the next read has to come from the file and shows
    // that the order 201, 5 was really stored.
    IconPicker::closeSettingsFile();
    EXPECT_EQ (IconPicker::readIconList ("iconFavorites"), (std::vector<int> { 201, 5 }));
    EXPECT_TRUE (IconPicker::readIconList ("iconRecent").empty());

    // A hand-edited file: foreign items are dropped and vanish at the next write.
    IconPicker::closeSettingsFile();
    // Replaced only after the close above, because a file that is still open could answer from the
    // values it had already loaded.
    file.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"iconRecent\" val=\"i:5,5,i:5,i:300,i:7\"/></PROPERTIES>");
    EXPECT_EQ (IconPicker::readIconList ("iconRecent"), (std::vector<int> { 5, 7 }));
    // The inner read runs first and returns the filtered list, so the write stores 5 and 7 without
    // the foreign entries.
    IconPicker::writeIconList ("iconRecent", IconPicker::readIconList ("iconRecent"));
    EXPECT_TRUE (file.loadFileAsString().contains ("val=\"i:5,i:7\""));

    // A file that is not the properties format gives empty lists and is replaced whole.
    for (const auto* junk : { "not xml at all", "<OTHER><VALUE name=\"iconRecent\" val=\"i:9\"/></OTHER>", "" })
    {
        // Each pass closes first so that the new content is really parsed. The second sample is
        // well-formed XML and even holds an iconRecent value, but its root element is not
        // PROPERTIES, so the 9 must not be taken.
        IconPicker::closeSettingsFile();
        file.replaceWithText (junk);
        EXPECT_TRUE (IconPicker::readIconList ("iconRecent").empty()) << junk;
    }
    IconPicker::writeIconList ("iconFavorites", { 3 });
    IconPicker::closeSettingsFile();
    EXPECT_EQ (IconPicker::readIconList ("iconFavorites"), (std::vector<int> { 3 }));
}

TEST_F (IconPickerTest, choosingKeepsTheRecentListNewestFirst)
{
    IconPicker::writeIconList ("iconRecent", { 5, 88, 3 });
    // 88 is already in the list, so it moves to the front and is not added twice: 5, 88, 3 becomes
    // 88, 5, 3. The picker is a temporary that dies with the statement; the list carries over to
    // the next one through the settings.
    makePicker()->pickIcon (88);
    EXPECT_EQ (IconPicker::readIconList ("iconRecent"), (std::vector<int> { 88, 5, 3 }));

    // Six new ids in front of 88, 5, 3 would make nine entries. The list stops at eight, so the
    // oldest one, 3, drops out; choosing 16 afterwards pushes out 5 in the same way.
    for (const auto id : { 10, 11, 12, 13, 14, 15 })
        makePicker()->pickIcon (id);
    EXPECT_EQ (IconPicker::readIconList ("iconRecent"), (std::vector<int> { 15, 14, 13, 12, 11, 10, 88, 5 }));
    makePicker()->pickIcon (16);
    EXPECT_EQ (IconPicker::readIconList ("iconRecent"), (std::vector<int> { 16, 15, 14, 13, 12, 11, 10, 88 }));
    EXPECT_EQ (picked.back(), 16);

    // None calls back with 0 and leaves Recent alone.
    auto picker = makePicker (7);
    // triggerClick only posts the click, so the callback arrives once the message loop has run.
    // pickIcon above needs no such wait.
    picker->getNoneButton().triggerClick();
    testkit::pumpUntil ([&]
                        { return picked.back() == 0; });
    EXPECT_EQ (picked.back(), 0);
    EXPECT_EQ (IconPicker::readIconList ("iconRecent").front(), 16);
}

TEST_F (IconPickerTest, sectionsFollowTheSearch)
{
    auto picker = makePicker();
    auto all = titles (*picker);
    // Favorites plus the nineteen categories. Recent is absent because nothing has been chosen yet
    // in this test's fresh folder.
    ASSERT_EQ (all.size(), 20u);
    EXPECT_EQ (all.front(), "Favorites");
    EXPECT_EQ (picker->getRows().front().caption, "Yours");
    EXPECT_EQ (all[1], "Vocal - solo");
    EXPECT_TRUE (picker->getCats().isVisible());
    // Favorites, a separator, then the categories.
    EXPECT_EQ (picker->getCats().getEntries().size(), 21u);
    EXPECT_TRUE (picker->getCats().getEntries()[1].isSeparator);
    // The separator takes an entry of its own, so from here on entry and section numbers differ by
    // one: entry 2 belongs to section 1. Its label is also shorter than that section's title,
    // "Vocal - solo".
    EXPECT_EQ (picker->getCats().getEntries()[2].label, "Vocal");
    EXPECT_EQ (picker->getCats().selectedIndex, 0);

    IconPicker::writeIconList ("iconRecent", { 5 });
    // Writing the list does not by itself change the sections of an open picker; buildRows reads
    // the stored lists again and puts Recent between Favorites and the first category.
    picker->buildRows();
    EXPECT_EQ (titles (*picker)[1], "Recent");

    struct Case
    {
        const char* query;
        std::vector<int> mustHave;
        std::vector<int> mustNotHave;
    };
    // "drum" finds 40 but "kick drum" does not, so a further word narrows the result and does not
    // widen it. Upper case and blanks around the query make no difference.
    const Case cases[] = {
        { "drum", { 88, 5, 97, 40 }, { 1, 114 } },
        { "kick drum", { 5, 88 }, { 89, 40 } },
        { "KICK DRUM", { 5, 88 }, { 89 } },
        { "  kick  ", { 5, 88 }, {} },
        { "devices monitor", { 219 }, { 71, 146 } },
    };
    for (const auto& c : cases)
    {
        search (*picker, c.query);
        std::vector<int> shown;
        for (const auto& row : picker->getRows())
        {
            // During a search only category sections may appear. Icon 5 is also in Recent at this
            // point, so a Recent section left in the result would show it a second time, which the
            // count further down limits to one.
            EXPECT_TRUE (row.isCategory) << c.query;
            shown.insert (shown.end(), row.ids.begin(), row.ids.end());
        }
        for (const auto id : c.mustHave)
            EXPECT_NE (std::find (shown.begin(), shown.end(), id), shown.end()) << c.query << " " << id;
        for (const auto id : c.mustNotHave)
            EXPECT_EQ (std::find (shown.begin(), shown.end(), id), shown.end()) << c.query << " " << id;
        EXPECT_LE (std::count (shown.begin(), shown.end(), 5), 1) << c.query;
        EXPECT_FALSE (picker->getCats().isVisible()) << c.query;
        EXPECT_TRUE (picker->getCats().getEntries().empty());
    }

    search (*picker, "zither");
    EXPECT_TRUE (picker->getRows().empty());
    EXPECT_TRUE (picker->getGrid().tiles.empty());
    // The grid keeps the query although it has no tiles; the last test in this file checks that a
    // message is painted in that state.
    EXPECT_EQ (picker->getGrid().query, "zither");
}

TEST_F (IconPickerTest, statusLine)
{
    auto none = makePicker (0);
    EXPECT_EQ (none->statusText(), "No icon");
    auto kick = makePicker (88);
    EXPECT_EQ (kick->statusText(), "Selected: Kick");
    kick->setPreviewIcon (201);
    EXPECT_EQ (kick->statusText(), "Preview: Music");
    EXPECT_EQ (strip.iconPreviewId, 201);
    // 0 is a real preview, that of having no icon, and so differs from -1, which means that
    // nothing is being previewed.
    kick->setPreviewIcon (0);
    EXPECT_EQ (kick->statusText(), "Preview: None");
    // The preview id is kept in the strip, which outlives the picker. Destroying the picker has to
    // set it back to -1, or the strip would go on showing an icon nobody chose.
    kick.reset();
    EXPECT_EQ (strip.iconPreviewId, -1);
}

TEST_F (IconPickerTest, gridColumnsAndSectionHeights)
{
    // Twelve tiles at eight per line fill one line and part of a second, which the heights below
    // rely on.
    std::vector<int> twelve;
    for (int id = 1; id <= 12; ++id)
        twelve.push_back (id);
    IconPicker::writeIconList ("iconFavorites", twelve);

    auto picker = makePicker();
    picker->getViewport().setScrollBarThickness (10);
    picker->setSize (552, 440); // the viewport is 402 wide beside the 150 px list
    ASSERT_EQ (picker->getViewport().getWidth(), 402);
    // 402 less the 10 px scroll bar. Tiles start at 8 and advance by 43, so a ninth column would
    // end at 8 + 9 * 43 = 395, beyond 392; eight columns remain.
    EXPECT_EQ (picker->getGrid().getWidth(), 392);
    const auto& rows = picker->getRows();
    // 26 above the tiles, two lines of 43 and 4 below them make 116. The empty section further
    // down has one line and the same 30 around it: 43 + 30 = 73.
    EXPECT_EQ (rows[1].y - rows[0].y, 116);
    const auto& tiles = picker->getGrid().tiles;
    EXPECT_EQ (tiles[7].x, 8 + 43 * 7);
    EXPECT_EQ (tiles[8].x, 8);
    EXPECT_EQ (tiles[8].y, rows[0].y + 26 + 43);
    EXPECT_EQ (picker->getGrid().proxies.size(), (int) tiles.size());
    EXPECT_EQ (picker->getGrid().proxies[0]->getDescription(), "Favorite");

    picker->setSize (200, 440);
    // 200 less the 150 px list would leave only 50, yet the grid keeps a width of 100. That is
    // room for two columns, so tile 2 begins the second line.
    EXPECT_EQ (picker->getGrid().getWidth(), 100);
    EXPECT_EQ (picker->getGrid().tiles[2].y, picker->getGrid().tiles[0].y + 43);

    // Without favourites the Favorites section is one empty line with its hint.
    IconPicker::writeIconList ("iconFavorites", {});
    picker->setSize (552, 440);
    picker->buildRows();
    EXPECT_EQ (picker->getRows()[1].y - picker->getRows()[0].y, 43 + 30);
}

TEST_F (IconPickerTest, keysBetweenSearchAndGrid)
{
    auto picker = makePicker();
    // A component can take the keyboard focus only while it is showing, so the picker needs a
    // window of its own for the focus checks below.
    picker->addToDesktop (0);
    picker->setVisible (true);
    search (*picker, "kick");
    auto& grid = picker->getGrid();
    ASSERT_GE (grid.tiles.size(), 2u);

    // Down in the field marks and previews the first tile and moves the focus into the grid.
    EXPECT_TRUE (picker->getSearch().keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (grid.focusIndex, 0);
    EXPECT_EQ (picker->getPreviewIcon(), grid.tiles[0].id);
    EXPECT_EQ (strip.iconPreviewId, grid.tiles[0].id);
    EXPECT_TRUE (grid.hasKeyboardFocus (false));

    // Down from the last line keeps the focus; Up from the first line goes to the field.
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    // Remembered and not written as a number, because how many tiles "kick" finds depends on the
    // icon data.
    const auto last = grid.focusIndex;
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (grid.focusIndex, last);
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (picker->getSearch().hasKeyboardFocus (false));
    // false leaves the key unhandled, and JUCE then offers it to the parent component. Escape has
    // to get that far, since the picker itself deals with it.
    EXPECT_FALSE (grid.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (grid.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0)));

    // Return in the field chooses the first tile.
    picker->getSearch().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The choice made by Return is delivered from the message loop, so picked is still allowed to
    // be empty right after the key press.
    testkit::pumpUntil ([&]
                        { return ! picked.empty(); });
    ASSERT_EQ (picked.size(), 1u);
    EXPECT_EQ (picked[0], grid.tiles[0].id);
    EXPECT_EQ (strip.iconPreviewId, -1);
}

TEST_F (IconPickerTest, arrowKeysFollowTheNearestColumn)
{
    auto picker = makePicker();
    picker->getViewport().setScrollBarThickness (10);
    // Same sizes as in the column test above, which gives eight columns.
    picker->setSize (552, 440);
    auto& grid = picker->getGrid();
    search (*picker, "vocal"); // several lines of 8 tiles
    ASSERT_GT (grid.tiles.size(), 9u);
    picker->focusTile (2);
    grid.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // Compares positions and not indexes: a section may end in a short line, so the tile below is
    // not always eight further on. Down from tile 2, left into column 1 and up again must end on
    // tile 1.
    EXPECT_GT (grid.tiles[(size_t) grid.focusIndex].y, grid.tiles[2].y);
    EXPECT_EQ (grid.tiles[(size_t) grid.focusIndex].x, grid.tiles[2].x);
    grid.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    grid.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (grid.focusIndex, 1);
}

TEST_F (IconPickerTest, mouseHoverPreviewsAndClicksChooseOnRelease)
{
    auto picker = makePicker();
    auto& grid = picker->getGrid();
    const auto centreOf = [&] (int i)
    { return grid.tiles[(size_t) i].bounds().getCentre(); };
    const auto favoritesHint = grid.tiles.front().id;
    (void) favoritesHint;

    grid.mouseMove (mouseAt (grid, centreOf (3)));
    EXPECT_EQ (picker->getPreviewIcon(), grid.tiles[3].id);
    EXPECT_EQ (grid.getTooltip(), channelIconName (grid.tiles[3].id));
    grid.mouseExit (mouseAt (grid, { -5, -5 }));
    // No tile has the keyboard focus yet, so leaving the grid ends the preview altogether. Further
    // down tile 1 is focused, and leaving then returns to its icon.
    EXPECT_EQ (picker->getPreviewIcon(), -1);

    picker->focusTile (1);
    grid.mouseMove (mouseAt (grid, centreOf (4)));
    EXPECT_EQ (picker->getPreviewIcon(), grid.tiles[4].id);
    grid.mouseExit (mouseAt (grid, { -5, -5 }));
    EXPECT_EQ (picker->getPreviewIcon(), grid.tiles[1].id);

    // A right click opens the tile menu and chooses nothing.
    grid.mouseUp (mouseAt (grid, centreOf (4), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_TRUE (picked.empty());
    // dismissAllActiveMenus returns true only if there was a menu to close, so this line both
    // cleans up and proves that the right click opened one. The pump after it lets the closing
    // finish before the next click.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    testkit::pumpFor (20);

    // A plain release on a tile chooses it; a press alone does nothing.
    grid.mouseDown (mouseAt (grid, centreOf (4)));
    EXPECT_TRUE (picked.empty());
    grid.mouseUp (mouseAt (grid, centreOf (4)));
    EXPECT_EQ (picked, (std::vector<int> { grid.tiles[4].id }));
}

TEST_F (IconPickerTest, tileMenuTogglesFavourites)
{
    auto picker = makePicker();
    // The second argument is the chosen menu item: 1 toggles the favourite and 2 chooses the icon.
    // The third tells whether the icon is a favourite now, so false adds and true removes. New
    // favourites go to the end, unlike Recent.
    picker->tileMenuResult (88, 1, false);
    EXPECT_EQ (IconPicker::readIconList ("iconFavorites"), (std::vector<int> { 88 }));
    picker->tileMenuResult (5, 1, false);
    EXPECT_EQ (IconPicker::readIconList ("iconFavorites"), (std::vector<int> { 88, 5 }));
    // The open picker shows the change at once, without a buildRows call from here.
    EXPECT_EQ (picker->getRows().front().ids, (std::vector<int> { 88, 5 }));
    picker->tileMenuResult (88, 1, true);
    EXPECT_EQ (IconPicker::readIconList ("iconFavorites"), (std::vector<int> { 5 }));
    ASSERT_EQ (sink.entries.size(), 3u);
    EXPECT_EQ (sink.entries[0].text, "Added to Favorites");
    EXPECT_EQ (sink.entries[2].text, "Removed from Favorites");
    EXPECT_EQ (sink.entries[2].priority, 50);
    picker->tileMenuResult (201, 2, false);
    EXPECT_EQ (picked, (std::vector<int> { 201 }));
}

TEST_F (IconPickerTest, scrollFollowPausesAfterAClickInTheList)
{
    testkit::FakeClock::reset();
    IconPicker::setClock (&testkit::FakeClock::nowTicks);
    auto picker = makePicker();
    auto& cats = picker->getCats();
    auto& viewport = picker->getViewport();
    const auto lastEntry = (int) cats.getEntries().size() - 1;

    // The last section's heading cannot reach the top; the scroll it causes falls in the pause.
    cats.clickEntry (lastEntry);
    // The scroll caused by the click is reported through the message loop. Without this wait the
    // check of the highlight would run before the picker had a chance to change it.
    testkit::pumpFor (30);
    EXPECT_GT (viewport.getViewPositionY(), 0);
    EXPECT_EQ (cats.selectedIndex, lastEntry);

    // 149 ms after the click the pause still holds, so a scroll by one pixel must leave the
    // highlight alone. Another 2 ms make 151, and from then on scrolling moves it again.
    testkit::FakeClock::advanceMillis (149);
    viewport.setViewPosition (0, viewport.getViewPositionY() - 1);
    testkit::pumpFor (30);
    EXPECT_EQ (cats.selectedIndex, lastEntry);

    // After the pause the highlight follows the section at the top of the view.
    testkit::FakeClock::advanceMillis (2);
    viewport.setViewPosition (0, 0);
    testkit::pumpFor (30);
    EXPECT_EQ (cats.selectedIndex, 0);
    const auto thirdSection = picker->getRows()[2].y;
    viewport.setViewPosition (0, thirdSection);
    testkit::pumpFor (30);
    // Compared through rowIndex because the separator shifts the entries: section 2 is entry 3.
    EXPECT_EQ (cats.getEntries()[(size_t) cats.selectedIndex].rowIndex, 2);
}

TEST_F (IconPickerTest, everyCategoryCanBeScrolledIntoViewAndTheHighlightStaysInView)
{
    testkit::FakeClock::reset();
    IconPicker::setClock (&testkit::FakeClock::nowTicks);
    auto picker = makePicker();
    auto& cats = picker->getCats();
    auto& list = picker->getCatsView();
    auto& viewport = picker->getViewport();
    const auto lastEntry = (int) cats.getEntries().size() - 1;
    const auto last = cats.entryBounds (lastEntry);
    ASSERT_GT (last.getBottom(), list.getHeight()) << "the fixture needs more categories than fit";

    // The list's own scroll reaches the last category whole, with nothing cut at the side.
    list.setViewPosition (0, cats.getHeight());
    // The position asked for lies beyond the end, and Viewport limits it to the last full view.
    // The last entry must then be visible as a whole and not only in part.
    EXPECT_TRUE (list.getViewArea().contains (last));
    EXPECT_EQ (cats.getWidth() + list.getScrollBarThickness(), list.getWidth());
    EXPECT_EQ (cats.entryAt (last.getCentreY()), lastEntry);

    // Scrolling the icons moves the highlight; the list follows it both ways.
    list.setViewPosition (0, 0);
    // Goes from the entry to its section through rowIndex. No entry is clicked in this test, so
    // there is no pause to keep the highlight from following.
    viewport.setViewPosition (0, picker->getRows()[(size_t) cats.getEntries()[(size_t) lastEntry].rowIndex].y);
    testkit::pumpFor (30);
    ASSERT_EQ (cats.selectedIndex, lastEntry);
    EXPECT_TRUE (list.getViewArea().contains (last));
    viewport.setViewPosition (0, 0);
    testkit::pumpFor (30);
    EXPECT_EQ (cats.selectedIndex, 0);
    EXPECT_TRUE (list.getViewArea().contains (cats.entryBounds (0)));
}

TEST_F (IconPickerTest, ownKeysAndTheMessageForAMiss)
{
    auto picker = makePicker();
    picker->addToDesktop (0);
    picker->setVisible (true);
    // Puts the focus in the grid first, so that the slash key has to move it to the search field
    // for the check below to pass.
    picker->getGrid().grabKeyboardFocus();
    EXPECT_TRUE (picker->keyPressed (juce::KeyPress ('/', {}, '/')));
    EXPECT_TRUE (picker->getSearch().hasKeyboardFocus (false));
    EXPECT_TRUE (picker->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Escape counts only without modifiers, and an ordinary letter is not taken either; both are
    // left for others to handle.
    EXPECT_FALSE (picker->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0)));
    EXPECT_FALSE (picker->keyPressed (juce::KeyPress ('x', {}, 'x')));

    // A search that finds nothing shows its message in the grid; the grid is otherwise empty.
    auto inkInMiddle = [&]
    {
        auto& grid = picker->getGrid();
        // Paints the grid into an image of its own size and counts the pixels that differ from the
        // one at (2, 2), which serves as background. A 12 px margin is left out, so drawing along
        // the edges does not count as a message.
        juce::Image image (juce::Image::ARGB, grid.getWidth(), grid.getHeight(), true);
        {
            // The inner block destroys the Graphics before the pixels are read, so that the
            // drawing is complete by then.
            juce::Graphics g (image);
            grid.paint (g);
        }
        const auto background = image.getPixelAt (2, 2);
        int ink = 0;
        for (int y = 12; y < grid.getHeight() - 12; ++y)
            for (int x = 12; x < grid.getWidth() - 12; ++x)
                ink += image.getPixelAt (x, y) != background ? 1 : 0;
        return ink;
    };
    search (*picker, "zither");
    EXPECT_GT (inkInMiddle(), 50);
    picker->setSize (560, 440);
    // Clearing the query after a change of size must bring the tiles back, which shows that the
    // empty result does not stick.
    search (*picker, "");
    EXPECT_FALSE (picker->getGrid().tiles.empty());
}
