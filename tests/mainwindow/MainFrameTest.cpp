// The main window's frame: the toolbar groups' order, rows, menu and drag,
// and the geometry of the rows and the content area between them.

#include "MainFixture.h"
#include "tests/support/StripControls.h"

#include "mainwindow/ToolbarGroups.h"
#include "platform/A11y.h"
#include "ui/controls/ScenePicker.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/meters/ChannelSidebar.h"
#include "ui/strip/StripInternals.h"

namespace
{
using ToolbarGroups::Row;

// The stored order goes in as a comma list. Repeats, unknown words, "panic" and "none" drop out,
// the known groups keep their first place, and the groups not named are appended, so the result
// has 12 entries whatever was stored.
TEST (ToolbarGroupRules, orderIsNormalisedAndMenuIdsDecode)
{
    const auto order = normaliseToolbarOrder (juce::StringArray::fromTokens ("tempo,tempo,xyz,undo,panic,none", ",", ""));
    EXPECT_EQ (order.joinIntoString (","), "tempo,undo,channels,scenes,pads,meters,visualiser,ducking,transpose,cpu,status,theme");
    // An empty list is a valid input and gives the complete set of groups.
    EXPECT_EQ (normaliseToolbarOrder ({}).size(), 12);

    using Kind = ToolbarGroups::MenuChoice::Kind;
    // A place id is 2000 + 4 * group + row, with row 0 hidden, 1 top and 2 bottom: 2000 + 4 * 5 +
    // 1 = 2021 puts group 5 on top. The spare remainder 3 reads as top, as 2003 shows. A move id
    // is 2900 + 2 * group, plus 1 for a step to the right, so 2923 moves group 11 right. With 12
    // groups the ids end at 2047 and 2923.
    const struct
    {
        int id;
        std::optional<Kind> kind;
        // -1 marks a choice that concerns no single group; the loop then leaves the group
        // unchecked.
        int group;
        Row row;
        int step;
    } cases[] = {
        { 1996, std::nullopt, 0, Row::top, 0 },
        { 1997, Kind::disableAll, -1, Row::top, 0 },
        { 1998, Kind::enableAll, -1, Row::top, 0 },
        { 1999, Kind::reset, -1, Row::top, 0 },
        { 2000, Kind::place, 0, Row::hidden, 0 },
        { 2000 + 4 * 5 + 1, Kind::place, 5, Row::top, 0 },
        { 2000 + 4 * 11 + 2, Kind::place, 11, Row::bottom, 0 },
        { 2003, Kind::place, 0, Row::top, 0 },
        { 2048, std::nullopt, 0, Row::top, 0 },
        { 2900, Kind::move, 0, Row::top, -1 },
        { 2923, Kind::move, 11, Row::top, 1 },
        { 2924, std::nullopt, 0, Row::top, 0 },
    };
    for (const auto& c : cases)
    {
        const auto choice = ToolbarGroups::decodeMenuId (c.id);
        // This has to be fatal: the lines below dereference both optionals once the decoded one is
        // known to hold a value.
        ASSERT_EQ (choice.has_value(), c.kind.has_value()) << c.id;
        if (! choice)
            continue;
        EXPECT_EQ (choice->kind, *c.kind) << c.id;
        if (c.group >= 0)
        {
            EXPECT_EQ (choice->group, c.group) << c.id;
        }
        // Row and step are compared just for the kind that uses them; in the other table rows they
        // are fillers.
        if (c.kind == Kind::place)
        {
            EXPECT_EQ (choice->row, c.row) << c.id;
        }
        if (c.kind == Kind::move)
        {
            EXPECT_EQ (choice->step, c.step) << c.id;
        }
    }
}

TEST (ToolbarGroupRules, slotsKeepTheirSizeWhenTheRowRunsOut)
{
    // placeSlots takes the row by reference and cuts each slot's share off its left, so the
    // rectangle passed in is what the test inspects afterwards.
    juce::Rectangle<int> row (14, 0, 100, 32);
    const auto boxes = ToolbarGroups::placeSlots (ToolbarGroups::slotsOf ("scenes"), row, 32);
    ASSERT_EQ (boxes.size(), 5u);
    // The first box takes 22 of the 100 pixels and is centred in the height: (32 - 22) / 2 = 5.
    EXPECT_EQ (boxes[0], juce::Rectangle<int> (14, 5, 22, 22));
    // The remaining 78 pixels run from 36 to 114 with their middle at 75, so a box of 150 starts
    // at 75 - 75 = 0 and overlaps its neighbour instead of shrinking.
    EXPECT_EQ (boxes[1], juce::Rectangle<int> (0, 5, 150, 22)) << "the 150 box centred on the 78 left for it";
    EXPECT_EQ (boxes[2].getWidth(), 22);
    EXPECT_EQ (boxes[2].getX(), 114 - 11) << "a slice of 0 centres the box on the row's end";
    // Running out of room leaves an empty rectangle at the row's end, which the later slots are
    // centred on.
    EXPECT_TRUE (row.isEmpty());
    juce::Rectangle<int> bottom (0, 372, 400, 28);
    const auto status = ToolbarGroups::placeSlots (ToolbarGroups::slotsOf ("status"), bottom, 28);
    // The status box is 24 high in a row of 28, so it starts 2 pixels below the row's top at 372.
    EXPECT_EQ (status[0], juce::Rectangle<int> (0, 374, 40, 24));
    EXPECT_TRUE (ToolbarGroups::slotsOf ("none").empty());
}

TEST (BufferMenu, listsPowersOfTwoUpTo1024AndTheCurrentSize)
{
    // 48 is neither a power of two nor the current size, and 2048 is above the limit, so both have
    // to be missing from the menu. 96 stays because it is the size in use.
    const juce::Array<int> sizes { 32, 48, 64, 96, 128, 256, 512, 1024, 2048 };
    std::vector<int> ids;
    const auto at96 = AudioStatusController::buildBufferMenu (sizes, 96, 96000.0, 0, 0);
    for (juce::PopupMenu::MenuItemIterator it (at96); it.next();)
        if (it.getItem().itemID != 0)
        {
            // A buffer item's id is the size itself, so the ids can be compared with sizes
            // directly. Separators and plain headings have id 0 and are skipped.
            ids.push_back (it.getItem().itemID);
            EXPECT_EQ (it.getItem().isTicked, it.getItem().itemID == 96);
        }
    EXPECT_EQ (ids, (std::vector<int> { 32, 64, 96, 128, 256, 512, 1024 }));
    juce::String text;
    const auto at48k = AudioStatusController::buildBufferMenu (sizes, 128, 48000.0, 0, 0);
    for (juce::PopupMenu::MenuItemIterator it (at48k); it.next();)
        if (it.getItem().itemID == 256)
            text = it.getItem().text;
    // The round trip counts the buffer twice: 2 * 256 / 48000 s = 10.67 ms, shown with one
    // decimal. The two zeros passed last add nothing to it.
    EXPECT_EQ (text, "256 samples  (RTT 10.7 ms)");
}

//==================================================================================================
struct MainFrame : MainFixture
{
    // The base fixture is set up before the window is built. At 1400 pixels the rows have room to
    // spare, which the drag and notice tests count on; tests of a tight row set a smaller size
    // themselves.
    void SetUp() override
    {
        MainFixture::SetUp();
        main = std::make_unique<MainComponent>();
        main->setSize (1400, 800);
    }

    // Ask again after restart() instead of keeping the reference: the settings are reached through
    // the window, which restart() replaces.
    juce::PropertiesFile& settings() { return *main->appProperties; }

    // Normalising first makes groups that the stored order leaves out show up too. The ids come
    // back in their order along the row.
    juce::StringArray rowIds (Row row) const
    {
        juce::StringArray ids;
        for (const auto& id : normaliseToolbarOrder (main->toolbarControl.toolbarOrder))
            if (main->toolbarControl.toolbarRowOf (id) == row)
                ids.add (id);
        return ids;
    }

    // Settings are written before the window goes, so that the next one can read them. The old
    // window is reset first because assigning a new one directly would construct it while the old
    // one still exists.
    void restart()
    {
        settings().saveIfNeeded();
        main.reset();
        main = std::make_unique<MainComponent>();
        main->setSize (1400, 800);
    }

    /** A press, drag or release on c at a point of the main window, Ctrl held. */
    juce::MouseEvent event (juce::Component& c, juce::Point<int> inMain, juce::Point<int> downInMain, bool command = true) const
    {
        // Without the command flag a plain left button remains, which must not start a group drag.
        const auto mods = juce::ModifierKeys ((command ? juce::ModifierKeys::commandModifier : 0) | juce::ModifierKeys::leftButtonModifier);
        const auto now = juce::Time::getCurrentTime();
        // Both points are given in the main window and converted to c's own coordinates, as a real
        // event would carry them. The press point travels with each drag event, so the distance
        // from it can be measured.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), c.getLocalPoint (main.get(), inMain).toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                                 c.getLocalPoint (main.get(), downInMain).toFloat(), now, 1, false);
    }

    // Plays a complete gesture on the dragger itself: press at from, one drag event per point,
    // release at the last point. An empty path releases where it was pressed.
    void drag (juce::Component& c, juce::Point<int> from, std::initializer_list<juce::Point<int>> path)
    {
        auto& dragger = main->toolbarControl.toolbarDragger;
        dragger.mouseDown (event (c, from, from));
        for (auto p : path)
            dragger.mouseDrag (event (c, p, from));
        dragger.mouseUp (event (c, path.size() > 0 ? *(path.end() - 1) : from, from));
    }
};

TEST_F (MainFrame, rowsAndContentAreaAtAnySize)
{
    main->setSize (600, 400);
    // The top row takes 32 pixels and the bottom row 28, which leaves 400 - 32 - 28 = 340 for the
    // content.
    EXPECT_EQ (main->frameContentArea(), juce::Rectangle<int> (0, 32, 600, 340));
    // The help button is fixed to the right: 568 + 26 = 594, 6 pixels short of the window's edge.
    EXPECT_EQ (main->widgets.helpBalloonsButton.getBounds(), juce::Rectangle<int> (568, 5, 26, 22));
    // The groups that ran out of room pile up at the row's end; the help button stays on top of
    // them, where a press reaches it (the CPU meter covered it).
    main->setVisible (true);
    // getComponentAt finds nothing in a component that is not visible, hence the setVisible above.
    EXPECT_EQ (main->getComponentAt (main->widgets.helpBalloonsButton.getBounds().getCentre()), &main->widgets.helpBalloonsButton);
    EXPECT_EQ (main->widgets.undoButton.getBounds(), juce::Rectangle<int> (14, 5, 30, 22));
    // Undo starts at 14 and is 30 wide, and a gap of 2 puts redo at 46.
    EXPECT_EQ (main->widgets.redoButton.getX(), 46);
    // The bottom row holds transpose, status and tempo from its left.
    EXPECT_EQ (main->widgets.keyDownButton.getBounds(), juce::Rectangle<int> (6, 375, 24, 22));
    EXPECT_EQ (main->widgets.ccLabel.getBounds().getHeight(), 24);
    EXPECT_EQ (main->widgets.accountButton.getBottom(), 400 - 2);
    EXPECT_FALSE (main->widgets.panicButton.isVisible());
    EXPECT_FALSE (main->widgets.retroPlayButton.isVisible());

    // With every group hidden both rows stay; only the fixed widgets keep a place.
    main->toolbarControl.handleToolbarMenuResult (1997);
    EXPECT_EQ (main->frameContentArea(), juce::Rectangle<int> (0, 32, 600, 340));
    // A hidden group answers with an empty rectangle, not with the place it had before.
    EXPECT_TRUE (main->toolbarControl.toolbarGroupBounds ("undo").isEmpty());
    EXPECT_FALSE (main->widgets.accountButton.getBounds().isEmpty());
    // The strips' viewport fills exactly the space between the rows, from 32 to 372, even when the
    // rows hold no groups.
    EXPECT_EQ (main->stripViewport.getBottom(), 372);
    EXPECT_EQ (main->stripViewport.getY(), 32);

    // The window paints the rows' bands.
    juce::Image image (juce::Image::ARGB, 600, 400, true);
    {
        // The Graphics object lives in its own block so that painting is finished before the
        // pixels are read.
        juce::Graphics g (image);
        main->toolbarControl.paintFrame (g);
    }
    EXPECT_EQ (image.getPixelAt (300, 10).getARGB(), topbarBg);
    EXPECT_EQ (image.getPixelAt (300, 200).getARGB(), statusBg);
    EXPECT_EQ (image.getPixelAt (300, 390).getARGB(), topbarBg);
    // The bottom band begins with a separator line on its first pixel row; below it the band has
    // the top row's colour.
    EXPECT_EQ (image.getPixelAt (300, 372).getARGB(), separator);
    main->setSize (40, 20);
    // The two rows need 60 pixels and the window has 20. The content area has to come out empty
    // and not with a negative height.
    EXPECT_TRUE (main->frameContentArea().isEmpty());
}

TEST_F (MainFrame, theStatusFieldWidensToShowANoticeWholeAndNarrowsBack)
{
    auto& status = main->widgets.statusLabel;
    // Bounds and text are copied before the first notice; the end of the test compares the
    // restored field with them.
    const auto usual = status.getBounds();
    const auto readout = status.getText();
    const int tapX = main->widgets.tapButton.getX();
    ASSERT_EQ (usual.getWidth(), ToolbarGroups::statusFieldWidth);

    // A strip's notice, then the window host's: each widens the field to show it whole.
    const auto folder = juce::String ("/home/someone/Music/ZantuMix-Pro/Recording/Evening");
    // Two routes lead to the same field: the strips' host and the hook that the window installs
    // for code that knows just the current WindowHost.
    const std::function<void (const juce::String&)> paths[] = {
        [this] (const juce::String& text)
        { main->stripHost.showStatusNotice (text); },
        [] (const juce::String& text)
        { WindowHost::current().statusNoticeHook (text); },
    };
    const juce::String notices[] = { juce::String ("The sound server now runs at 1024 samples: the mixer follows it."),
                                     WindowHost::noFileManagerText (juce::File (folder)) };
    for (int k = 0; k < 2; ++k)
    {
        // The second notice arrives while the first still stands, so it has to replace the text
        // and set the width anew.
        paths[k](notices[k]);
        EXPECT_EQ (status.getText(), notices[k]);
        // The label's borders take part of its width, so they are added to the text's width;
        // without them a field that is slightly too narrow would pass.
        const auto needed = status.getFont().getStringWidthFloat (notices[k]) + (float) status.getBorderSize().getLeftAndRight();
        EXPECT_GE ((float) status.getWidth(), needed) << notices[k];
        EXPECT_EQ (status.getX(), usual.getX());
        EXPECT_LE (status.getRight(), main->widgets.tapButton.getX()) << "the groups after it move along";
        // The groups pushed to the right must still end before the account button, which keeps its
        // place at the end of the row.
        EXPECT_LE (main->widgets.uiZoomButton.getRight(), main->widgets.accountButton.getX());
    }

    // The latest notice stands its whole time; then the readout comes back on its own and the
    // field narrows.
    const auto shownAt = juce::Time::getMillisecondCounterHiRes();
    // The wait ends as soon as the text changes, whatever it changes to; the checks below then
    // tell whether it stood long enough and what replaced it.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return status.getText() != notices[1]; },
                                     AudioStatusController::noticeMs + 4000))
        << "the notice never gave way to the readout";
    // The clock is read after the notice was shown and checked, so the measured time is a little
    // short of the real one. The 200 ms make up for that.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - shownAt, AudioStatusController::noticeMs - 200.0);
    EXPECT_EQ (status.getText(), readout);
    EXPECT_EQ (status.getBounds(), usual);
    EXPECT_EQ (main->widgets.tapButton.getX(), tapX);

    // A window whose bottom row has no room to spare: the field keeps its width.
    main->setSize (800, 600);
    main->stripHost.showStatusNotice (notices[1]);
    // Widening would push the groups after the field into the account button here, so the notice
    // has to make do with the usual width.
    EXPECT_EQ (status.getWidth(), ToolbarGroups::statusFieldWidth);
}

TEST_F (MainFrame, menuPlacesMovesAndResetsGroupsAndTheyLastAcrossStarts)
{
    // The sink records the spoken texts. It is a local object, so the previous sink must be put
    // back before the test returns.
    A11y::RecordingSink sink;
    auto* previous = A11y::setSink (&sink);
    // The answer is fixed at yes, so the recorded announcements do not depend on which window of
    // the desktop has the focus.
    auto* previousQuery = A11y::setForegroundQuery ([]
                                                    { return true; });

    // Move Left on the leftmost group moves nothing and says where it stands.
    const auto before = main->toolbarControl.toolbarOrder;
    // True means that the id belonged to the toolbar, not that something moved.
    EXPECT_TRUE (main->toolbarControl.handleToolbarMenuResult (2900));
    // Both sides are normalised because the handler may store a cleaned-up list that still
    // describes the same order.
    EXPECT_EQ (normaliseToolbarOrder (main->toolbarControl.toolbarOrder), normaliseToolbarOrder (before));
    ASSERT_FALSE (sink.entries.empty());
    // The position counts the groups of the same row: 12 groups less the 3 in the bottom row make
    // 9.
    EXPECT_EQ (sink.entries.back().text, "Undo / Redo, 1 of 9, Top bar");
    // Move Right on undo passes channels.
    main->toolbarControl.handleToolbarMenuResult (2901);
    EXPECT_EQ (rowIds (Row::top)[1], "undo");
    EXPECT_EQ (sink.entries.back().text, "Undo / Redo, 2 of 9, Top bar");
    EXPECT_EQ (settings().getValue ("toolbarOrder").upToFirstOccurrenceOf (",", false, false), "channels");

    // Hiding the bottom row's groups stores "none" and stays so after a restart.
    for (int i : { 7, 9, 10 })
        main->toolbarControl.handleToolbarMenuResult (2001 + 4 * i); // transpose, status, tempo to the top row
    // The word is stored so that an emptied row is not mistaken for one without a stored value;
    // after the restart the default transpose, status and tempo must not come back.
    EXPECT_EQ (settings().getValue ("toolbarBottom"), "none");
    // An id next to the toolbar's ranges is refused, and the return value tells the caller so.
    EXPECT_FALSE (main->toolbarControl.handleToolbarMenuResult (2048));
    EXPECT_FALSE (main->toolbarControl.handleToolbarMenuResult (1996));
    main->toolbarControl.handleToolbarMenuResult (2000 + 4 * 6); // ducking hidden
    restart();
    EXPECT_TRUE (rowIds (Row::bottom).isEmpty());
    EXPECT_EQ (rowIds (Row::top)[0], "channels");
    EXPECT_FALSE (main->widgets.duckingButton.isVisible());

    // The menu ticks each group's row.
    juce::PopupMenu menu;
    main->toolbarControl.addToolbarMenuItems (menu);
    int submenus = 0;
    // The groups are the entries that carry a submenu; the menu's other items are passed over and
    // do not count.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (auto* sub = it.getItem().subMenu.get())
        {
            // Ducking is the one hidden group at this point, so its entry is the one expected
            // without a tick and with Hidden ticked inside.
            const bool ducking = it.getItem().text == "Ducking";
            EXPECT_EQ (it.getItem().isTicked, ! ducking);
            for (juce::PopupMenu::MenuItemIterator item (*sub); item.next();)
            {
                if (item.getItem().text == "Hidden")
                {
                    EXPECT_EQ (item.getItem().isTicked, ducking);
                }
                else if (item.getItem().text == "Move Left")
                {
                    // Channels stands leftmost now and its Move Left is enabled all the same. That
                    // fits the handler, which answers such a move by speaking the position.
                    EXPECT_EQ (item.getItem().isEnabled, ! ducking);
                }
            }
            ++submenus;
        }
    EXPECT_EQ (submenus, 12);

    // Reset writes the default arrangement.
    main->toolbarControl.handleToolbarMenuResult (1999);
    // This order is not the one the menu ids count by: theme comes eighth here but is group 11 in
    // the ids. An id must therefore be decoded with the fixed group list, not with the current
    // order.
    EXPECT_EQ (settings().getValue ("toolbarOrder"), "undo,channels,scenes,pads,meters,visualiser,ducking,theme,cpu,transpose,status,tempo");
    EXPECT_EQ (settings().getValue ("toolbarHidden"), "none");
    EXPECT_EQ (settings().getValue ("toolbarBottom"), "transpose,status,tempo");
    EXPECT_TRUE (main->widgets.duckingButton.isVisible());

    // Enable All keeps what is not a group; the panic group never shows.
    main->toolbarControl.toolbarHidden = juce::StringArray { "none", "xyz", "undo" };
    main->toolbarControl.handleToolbarMenuResult (1998);
    // Just the known group "undo" is taken out. Words that name no group, such as "xyz", survive
    // the command unchanged.
    EXPECT_EQ (main->toolbarControl.toolbarHidden.joinIntoString (","), "none,xyz");
    EXPECT_FALSE (main->widgets.panicButton.isVisible());

    A11y::setSink (previous);
    A11y::setForegroundQuery (previousQuery);
}

TEST_F (MainFrame, aCommandDragMovesAGroupBetweenRowsAndAlongThem)
{
    // A drag-only reorder (no toolbarHidden stored) lasts across a restart.
    settings().removeValue ("toolbarHidden");
    auto& tap = main->widgets.tapButton;
    const auto start = tap.getBounds().getCentre();

    // Under 7 pixels nothing moves; without Command nothing starts.
    const auto order = normaliseToolbarOrder (main->toolbarControl.toolbarOrder);
    // A step of 4 across and 4 up is about 5.7 pixels long, below the limit of 7.
    drag (tap, start, { start.translated (4, -4) });
    EXPECT_EQ (normaliseToolbarOrder (main->toolbarControl.toolbarOrder), order);
    auto& dragger = main->toolbarControl.toolbarDragger;
    dragger.mouseDown (event (tap, start, start, false));
    // The group id is set by the press, so an empty one means that later drag events have nothing
    // to move.
    EXPECT_TRUE (dragger.dragGroupId.isEmpty());

    // Released near the top, the bottom group joins the top row, before the group it is left of.
    const auto scenes = main->toolbarControl.toolbarGroupBounds ("scenes");
    // The first point passes the 7 pixel limit and the second aims 10 pixels left of the middle of
    // scenes, at a height inside the top row. The start point is still right because the short
    // drag moved nothing.
    drag (tap, start, { start.translated (10, 0), { scenes.getCentreX() - 10, 20 } });
    EXPECT_EQ (main->toolbarControl.toolbarRowOf ("tempo"), Row::top);
    const auto top = rowIds (Row::top);
    EXPECT_EQ (top.indexOf ("tempo") + 1, top.indexOf ("scenes"));
    EXPECT_FALSE (dragger.dragging);

    // Right of every group it goes last.
    const auto from = main->widgets.tapButton.getBounds().getCentre();
    drag (main->widgets.tapButton, from, { from.translated (0, 10), { 1390, 12 } });
    // One list holds the order of both rows. Last in the top row is therefore also last of the 12,
    // behind transpose and status, which stand in the bottom row.
    EXPECT_EQ (normaliseToolbarOrder (main->toolbarControl.toolbarOrder)[11], "tempo");
    // From here on tap and dragger refer to the destroyed window and must not be used.
    restart();
    EXPECT_EQ (normaliseToolbarOrder (main->toolbarControl.toolbarOrder)[11], "tempo");
    EXPECT_EQ (main->toolbarControl.toolbarRowOf ("tempo"), Row::top);
}

TEST_F (MainFrame, theDropMarkerStandsWhereTheGroupWouldGo)
{
    auto& tap = main->widgets.tapButton;
    const auto start = tap.getBounds().getCentre();
    auto& dragger = main->toolbarControl.toolbarDragger;
    dragger.mouseDown (event (tap, start, start));
    // A single event far from the press is enough to pass the limit and start the drag. The press
    // stays open so that the marker can be painted in the middle of it.
    dragger.mouseDrag (event (tap, { 700, 12 }, start));
    ASSERT_TRUE (dragger.dragging);
    EXPECT_EQ (dragger.dropRow, 1);
    // dragX is in the main window's coordinates, not in those of the button under the mouse.
    EXPECT_EQ (dragger.dragX, 700);

    // The image starts out transparent, so an alpha of 0 proves that the marker did not reach a
    // pixel.
    juce::Image image (juce::Image::ARGB, 1400, 800, true);
    {
        juce::Graphics g (image);
        main->toolbarControl.paintToolbarDropMarker (g);
    }
    const auto c = juce::Colour (selection);
    // The marker's colour is the selection colour moved towards white, with 0.625 of its distance
    // from 255 kept and the result cut to an integer: 100 becomes 255 - 96.875, that is 158.
    const auto lift = [] (int v)
    { return (int) (255.0 - 0.625 * (255.0 - v)); };
    const auto marker = image.getPixelAt (699, 10);
    EXPECT_EQ (marker.getRed(), lift (c.getRed()));
    EXPECT_EQ (marker.getBlue(), lift (c.getBlue()));
    // The buttons start at 5, so the marker begins at 3 and row 2 stays clear.
    EXPECT_EQ (image.getPixelAt (699, 2).getAlpha(), 0) << "the marker spans the button's height and 2 pixels more";
    EXPECT_GT (image.getPixelAt (699, 3).getAlpha(), 0);
    // The line straddles the drop position of 700: 699 is painted and 701 is not.
    EXPECT_EQ (image.getPixelAt (701, 10).getAlpha(), 0);
    dragger.mouseUp (event (tap, { 700, 12 }, start));
}
TEST_F (MainFrame, aPressOutsideThePresetRowsTopEndsPresetMode)
{
    auto* strip = main->mixer.strips[0];
    // The area is in the strip's own coordinates, and so are the points given to pressAt.
    const auto row = StripInternals::of (*strip).bands.presetArea;
    ASSERT_FALSE (row.isEmpty());
    // The press goes straight to the watcher, with the strip as the component it happened on; the
    // watcher needs both the component and the point to decide.
    const auto pressAt = [&] (juce::Component& c, juce::Point<int> p)
    {
        const auto now = juce::Time::getCurrentTime();
        main->presetModeWatcher.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), juce::ModifierKeys::leftButtonModifier,
                                                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p.toFloat(), now, 1, false));
    };
    StripView::presetModeStrip = strip;
    // Offsets 0 to 13 are the 14 pixels of the row's top, so 13 is the last that keeps the mode
    // and 14 the first that ends it.
    pressAt (*strip, { row.getCentreX(), row.getY() + 13 });
    EXPECT_EQ (StripView::presetModeStrip.getComponent(), strip) << "inside the top 14 pixels";
    pressAt (*strip, { row.getCentreX(), row.getY() + 14 });
    EXPECT_EQ (StripView::presetModeStrip.getComponent(), nullptr);
    // The previous press cleared the mode, so it is set again for the next case.
    StripView::presetModeStrip = strip;
    // On the first strip an offset of 2 would keep the mode; it ends here because the press landed
    // on a different strip.
    pressAt (*main->mixer.strips[1], { row.getCentreX(), row.getY() + 2 });
    EXPECT_EQ (StripView::presetModeStrip.getComponent(), nullptr) << "another strip's preset row";
}
TEST_F (MainFrame, themeArrowsWrapAndAHandChangedLookStepsToAnEnd)
{
    // Themes change colours that the whole program shares, so the look is captured here and put
    // back at the end for the tests that follow.
    const LookSnapshot saved = LookSnapshot::capture();
    const auto themes = buildThemeList();
    const int n = (int) themes.size();
    // With two themes a step forward and a step back would reach the same one; three tell the
    // directions apart.
    ASSERT_GE (n, 3);
    // chooseTheme counts from 1, so n is the last theme and the next step forward has to wrap to
    // themes[0].
    main->themesControl.chooseTheme (n);
    main->themesControl.stepTheme (1);
    EXPECT_EQ (main->widgets.themeButton.getButtonText(), themes[0].name);
    main->themesControl.stepTheme (-1);
    EXPECT_EQ (main->widgets.themeButton.getButtonText(), themes[(size_t) n - 1].name);

    // A look changed by hand matches no theme: forward goes to the first, back to the last.
    const auto handMade = [&]
    {
        auto look = captureCurrentLook();
        look["bodyBg"] = (int) 0xff123456;
        applyThemeLook (look);
        // A negative index means that no theme matches. One changed colour must be enough for
        // that, otherwise the steps below would start from a real theme.
        ASSERT_LT (currentThemeIndex (themes), 0);
    };
    handMade();
    main->themesControl.stepTheme (1);
    EXPECT_EQ (main->widgets.themeButton.getButtonText(), themes[0].name);
    // The step before applied a real theme, so the look has to be changed by hand again.
    handMade();
    main->themesControl.stepTheme (-1);
    EXPECT_EQ (main->widgets.themeButton.getButtonText(), themes[(size_t) n - 1].name);
    // Choosing a theme leaves work for the message loop; it is run off before the saved look
    // returns, so that it does not land on top of it.
    runMessages (120);
    saved.restore();
    lastChosenThemeName() = {};
}

TEST_F (MainFrame, aFirstStartNamesItsThemeInTheBoxAndTheViewMenuTicksIt)
{
    // The window of a first start (no stored theme) shows the look of a new installation.
    const auto rows = main->themesControl.themeMenuRows();
    const auto current = std::find_if (rows.begin(), rows.end(), [] (const ScenePicker::Row& r)
                                       { return r.current; });
    // Fatal, because the iterator is dereferenced below.
    ASSERT_NE (current, rows.end()) << "one theme is ticked";
    EXPECT_EQ (current->name, "Zantu Mix Classic");
    EXPECT_EQ (main->widgets.themeButton.getButtonText(), current->name) << "not \"Custom\"";
}

TEST_F (MainFrame, aThemeChosenWhileRunningRecoloursTheReadouts)
{
    // The strips' latency and the bottom row's status and tempo kept the colours of the theme
    // the window started with: white on the Light theme's pale grey.
    const LookSnapshot saved = LookSnapshot::capture();
    const auto themes = buildThemeList();
    const auto light = std::find_if (themes.begin(), themes.end(), [] (const Theme& t)
                                     { return t.name == "Light"; });
    ASSERT_NE (light, themes.end());
    // The readouts are recoloured by the window's refresh a moment after the change: wait for it.
    const int refreshes = main->themesControl.themeRefreshCount;
    main->themesControl.chooseTheme ((int) (light - themes.begin()) + 1);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return main->themesControl.themeRefreshCount > refreshes; },
                                     10000));
    ASSERT_TRUE (isLightTheme());
    // The same checks serve a theme chosen while the window runs and one restored at its start.
    // The expected colours are read at each call, since they are variables that the theme
    // rewrites.
    const auto expectLightReadouts = [this] (const char* when)
    {
        const auto text = juce::Colour (textNormal);
        EXPECT_EQ (main->widgets.statusLabel.findColour (juce::Label::textColourId), text) << when;
        // A tempo that is found automatically is shown in the accent colour, so the expected
        // colour depends on the window's state.
        EXPECT_EQ (main->widgets.tempoLabel.findColour (juce::Label::textColourId), main->tempoControl.shownBpmAuto ? juce::Colour (accentBlue) : text) << when;
        ASSERT_FALSE (main->mixer.strips.isEmpty());
        EXPECT_EQ (StripInternals::of (*main->mixer.strips[0]).latencyLabel.findColour (juce::Label::textColourId), text) << when;
        EXPECT_EQ (StripControls::faderValueBox (*main->mixer.strips[0]).findColour (juce::Label::textColourId), text) << when;
        EXPECT_EQ (StripControls::faderValueBox (*main->mixer.strips[0]).findColour (juce::Label::backgroundColourId), juce::Colour (topbarBg)) << when;
    };
    expectLightReadouts ("chosen while running");

    // A window that starts in the dark look and then restores the stored Light theme.
    saved.restore();
    ASSERT_FALSE (isLightTheme());
    restart();
    ASSERT_TRUE (isLightTheme());
    expectLightReadouts ("restored at start");
    saved.restore();
    lastChosenThemeName() = {};
    // The refresh is called directly here, so the label can be checked without waiting.
    main->themesControl.refreshThemeColours();
    EXPECT_EQ (StripInternals::of (*main->mixer.strips[0]).latencyLabel.findColour (juce::Label::textColourId), StripPaint::latencyTextColour());
}

TEST_F (MainFrame, aDeviceChangeSavesOnlyAChosenSetup)
{
    // The key is removed so that its presence afterwards shows what this one callback wrote.
    settings().removeValue ("audioDeviceState");
    main->changeListenerCallback (&main->deviceManager);
    // The device manager returns no state until a setup has been chosen explicitly; a device
    // opened by default does not count.
    const bool explicitSetup = main->deviceManager.createStateXml() != nullptr;
    EXPECT_EQ (settings().containsKey ("audioDeviceState"), explicitSetup);
    // Once a setup is chosen, every device change writes it.
    auto setup = main->deviceManager.getAudioDeviceSetup();
    // Whatever the current size is, the new one differs: 256 becomes 512 and anything else becomes
    // 256. The true passed below marks the setup as chosen.
    setup.bufferSize = setup.bufferSize == 256 ? 512 : 256;
    main->deviceManager.setAudioDeviceSetup (setup, true);
    main->changeListenerCallback (&main->deviceManager);
    EXPECT_FALSE (explicitSetup) << "the offline device opens without a chosen setup";
    EXPECT_TRUE (settings().getValue ("audioDeviceState").contains ("<DEVICESETUP"));
}
TEST_F (MainFrame, docksTakeTheirShareOfTheContentArea)
{
    juce::Component meters;
    main->panels[PanelNames::channelsDock] = std::make_unique<ChannelSidebarUi::Panel> (ChannelSidebarUi::Host {});
    auto& channels = *main->panels[PanelNames::channelsDock];
    main->addChildComponent (channels);
    main->addChildComponent (meters);
    main->docks.meterDock = &meters;
    main->docks.channelDockCollapsed = main->docks.meterDockCollapsed = false;

    main->setSize (600, 400);
    main->docks.meterDockHeight = 300;
    main->docks.layoutContent();
    // The wished 300 is cut to 400 - 240 = 160. The content is 340 high, but the formula counts it
    // as at least 400.
    EXPECT_EQ (meters.getHeight(), 160) << "max (340, 400) - 240";
    EXPECT_EQ (meters.getBottom(), 372);

    main->setSize (1200, 800);
    // Pairs of stored and shown width: anything below 150 is raised to it, anything above 600 is
    // lowered to it, and 300 passes unchanged.
    const std::pair<int, int> widths[] = { { 100, 150 }, { 900, 600 }, { 300, 300 } };
    for (auto [stored, shown] : widths)
    {
        main->docks.channelDockWidth = stored;
        // The field alone changes nothing on screen; the layout has to run after each new width.
        main->docks.layoutContent();
        EXPECT_EQ (channels.getWidth(), shown) << stored;
        EXPECT_EQ (channels.getY(), 32);
    }
    main->panels[PanelNames::channelsDock].reset();
    // meters is a local component, so the window must let go of the pointer before it is
    // destroyed. The last layout runs with neither dock present.
    main->docks.meterDock = nullptr;
    main->docks.layoutContent();
}
} // namespace
