/*
 * Drives the scene picker's panel, alone and inside a popup, and checks what it asks of its host.
 * The panel reads its rows through getRows and reports picks, deletes, renames, moves and lock
 * changes through callbacks, which here log the calls and edit one shared list. Moves and lock
 * changes reach the host before the call returns, while picks, and the deletes and renames tested
 * in the popup, are waited for by pumping messages. Announcements go to a global sink that the
 * fixture replaces during its tests.
 */
#include "ui/controls/ScenePicker.h"

#include "platform/A11y.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/GlassPopup.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <gtest/gtest.h>

using ScenePicker::Panel;
using ScenePicker::Row;

namespace
{
/** A host over a list it keeps and edits like a scene list would, logging every call. */
struct FakeHost
{
    std::vector<Row> rows;
    std::vector<int> picks;
    std::vector<std::pair<int, int>> moves;
    std::vector<juce::String> deletes, renames, locks;
    int fetches = 0;
    bool renameOnMove = false;

    // The callbacks hold `this`, so the FakeHost must outlive every panel made from them and stay
    // at the same address. Leaving onLockToggle or onDelete empty is how a test gets a picker
    // without that ability.
    ScenePicker::Host host (bool withLock = true, bool withDelete = true)
    {
        ScenePicker::Host h;
        h.getRows = [this]
        {
            ++fetches;
            return rows;
        };
        h.onPick = [this] (int id)
        { picks.push_back (id); };
        if (withDelete)
            h.onDelete = [this] (const juce::String& n)
            { deletes.push_back (n); };
        h.onRename = [this] (const juce::String& n)
        { renames.push_back (n); };
        h.onMove = [this] (int from, int to)
        {
            moves.emplace_back (from, to);
            auto index = [this] (int id)
            { return (int) (std::find_if (rows.begin(), rows.end(), [id] (const Row& r)
                                          { return r.id == id; })
                            - rows.begin()); };
            auto moved = rows[(size_t) index (from)];
            // The target is read before the erase, so a row moving down lands after the target row
            // and one moving up lands before it. From 10, 11, 12, 13, moving 11 to 12 gives 10,
            // 12, 11, 13, and moving 12 to 10 gives 12, 10, 11, 13. Both ids must be in the list,
            // because index() returns rows.size() for an unknown one.
            const auto target = index (to);
            rows.erase (rows.begin() + index (from));
            rows.insert (rows.begin() + target, moved);
            if (renameOnMove)
                rows[(size_t) target].name << " (moved)";
        };
        if (withLock)
            h.onLockToggle = [this] (const juce::String& n)
            {
                locks.push_back (n);
                for (auto& r : rows)
                    if (r.name == n)
                        r.locked = ! r.locked;
            };
        h.itemNoun = "Scene";
        return h;
    }
};

/** Two fixed rows (not movable), then four movable scenes, the second locked; row 0 is current. */
std::vector<Row> sceneRows()
{
    // The fields are name, id, current, editable, movable and locked. The tests count on rows 2 to
    // 5 being the movable ones, with ids 10 to 13 that cannot be confused with their indexes.
    return { { "Default", 1, true, false, false, false },
             { "Reset", 2, false, true, false, false },
             { "Intro", 10, false, true, true, false },
             { "Verse", 11, false, true, true, true },
             { "Chorus", 12, false, true, true, false },
             { "Outro", 13, false, true, true, false } };
}

// Builds an event to pass straight to a mouse handler, so nothing on screen has to be hit. `down`
// is where the press began; the drags give it and plain clicks leave it at the origin.
juce::MouseEvent mouseAt (juce::Component& c, float x, float y, bool dragged = false, juce::Point<float> down = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, now, down, now, 1, dragged);
}

// A 6 px margin comes above the first row and each row is 30 px high, so row 2 has its centre at 6
// + 60 + 15 = 81.
float rowCentre (int row)
{
    return 6.0f + 30.0f * (float) row + 15.0f;
}

// SetUp puts this sink in place of the global one and TearDown puts the former one back, since the
// member dies with the fixture. `fake` is a member too, so it outlives the panels that the test
// bodies hold as locals.
struct ScenePickerTest : ::testing::Test
{
    A11y::RecordingSink sink;
    A11y::Sink* previous = nullptr;
    FakeHost fake;

    void SetUp() override
    {
        previous = A11y::setSink (&sink);
        fake.rows = sceneRows();
    }
    void TearDown() override { A11y::setSink (previous); }

    std::unique_ptr<Panel> panel (bool withLock = true, bool withDelete = true, int width = 300)
    {
        auto p = std::make_unique<Panel> (fake.host (withLock, withDelete));
        p->setSize (width, 10);
        p->rebuildProxies();
        return p;
    }

    std::vector<juce::String> announcements() const
    {
        std::vector<juce::String> texts;
        for (const auto& e : sink.entries)
            texts.push_back (e.text);
        return texts;
    }
};

bool press (Panel& p, int keyCode, juce::ModifierKeys mods = {})
{
    return p.keyPressed (juce::KeyPress (keyCode, mods, 0));
}
} // namespace

TEST_F (ScenePickerTest, hitZonesAtWidth300)
{
    auto withLock = panel (true);
    const auto movable = (int) rowCentre (2), fixed = (int) rowCentre (1);
    struct Case
    {
        int x, y, zone;
    };
    // The points on row 2 include the first and last pixel of each mark. At width 300 the grip
    // covers x 272 to 295, the padlock 248 to 271, the pencil 222 to 247 and the delete mark 4 to
    // 29; the rest of the row is body. y = 3 lies in the top margin and row 6 would be below the
    // last row, so both give no zone.
    const Case cases[] = {
        { 150, 3, Panel::noZone },
        { 150, (int) rowCentre (6), Panel::noZone },
        { 272, movable, Panel::gripZone },
        { 295, movable, Panel::gripZone },
        { 296, movable, Panel::bodyZone },
        { 248, movable, Panel::lockZone },
        { 271, movable, Panel::lockZone },
        { 222, movable, Panel::renameZone },
        { 247, movable, Panel::renameZone },
        { 221, movable, Panel::bodyZone },
        { 4, movable, Panel::deleteZone },
        { 29, movable, Panel::deleteZone },
        { 30, movable, Panel::bodyZone },
        { 3, movable, Panel::bodyZone },
        // A fixed editable row has no grip or padlock.
        { 280, fixed, Panel::bodyZone },
        { 230, fixed, Panel::renameZone },
        { 10, fixed, Panel::deleteZone },
        // A row that is not editable is all body.
        { 10, (int) rowCentre (0), Panel::bodyZone },
    };
    for (const auto& c : cases)
        EXPECT_EQ (withLock->hitZone (c.x, c.y), c.zone) << c.x << "," << c.y;

    // Without a lock callback there is no padlock and the pencil moves right by 24.
    auto noLock = panel (false);
    // The pencil now covers x 246 to 271, where the padlock was, and the grip has not moved.
    EXPECT_EQ (noLock->hitZone (250, movable), Panel::renameZone);
    EXPECT_EQ (noLock->hitZone (271, movable), Panel::renameZone);
    EXPECT_EQ (noLock->hitZone (245, movable), Panel::bodyZone);
    EXPECT_EQ (noLock->hitZone (280, movable), Panel::gripZone);
}

TEST_F (ScenePickerTest, keys)
{
    auto p = panel();
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    // Option+Up on the first movable row and Option+Down on the last move nothing.
    p->focusRow (2);
    EXPECT_TRUE (press (*p, juce::KeyPress::upKey, alt));
    p->focusRow (5);
    EXPECT_TRUE (press (*p, juce::KeyPress::downKey, alt));
    EXPECT_TRUE (fake.moves.empty());
    // Rows 0 and 1 are fixed, so row 2 counts as the first place a movable row can have.
    EXPECT_EQ (announcements(), (std::vector<juce::String> { "Already first", "Already last" }));
    for (const auto& e : sink.entries)
        EXPECT_EQ (e.priority, 50);

    // On a row that cannot move the key is used and does nothing.
    p->focusRow (1);
    EXPECT_TRUE (press (*p, juce::KeyPress::upKey, alt));
    EXPECT_TRUE (fake.moves.empty());
    EXPECT_EQ (sink.entries.size(), 2u);

    // Up and Down wrap; Home and End go to the ends.
    p->focusRow (0);
    EXPECT_TRUE (press (*p, juce::KeyPress::upKey));
    EXPECT_EQ (p->getHoverRow(), 5);
    EXPECT_TRUE (press (*p, juce::KeyPress::downKey));
    EXPECT_EQ (p->getHoverRow(), 0);
    EXPECT_TRUE (press (*p, juce::KeyPress::endKey));
    EXPECT_EQ (p->getHoverRow(), 5);
    EXPECT_TRUE (press (*p, juce::KeyPress::homeKey));
    EXPECT_EQ (p->getHoverRow(), 0);

    // Escape is used even where nothing closes; an unknown key is not.
    EXPECT_TRUE (press (*p, juce::KeyPress::escapeKey));
    EXPECT_FALSE (press (*p, 'Q'));
    EXPECT_FALSE (press (*p, juce::KeyPress::returnKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));

    // L toggles the lock and announces it; without a lock callback the key is not used.
    p->focusRow (3);
    EXPECT_TRUE (press (*p, 'L'));
    EXPECT_EQ (fake.locks, (std::vector<juce::String> { "Verse" }));
    EXPECT_EQ (announcements().back(), "Verse unlocked");
    auto noLock = panel (false);
    noLock->focusRow (3);
    EXPECT_FALSE (noLock->keyPressed (juce::KeyPress ('L')));
    EXPECT_EQ (fake.locks.size(), 1u);

    // An empty list is 12 px high and the moving keys are used.
    fake.rows.clear();
    auto empty = panel();
    EXPECT_EQ (empty->getHeight(), 12);
    for (const auto key : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::homeKey, juce::KeyPress::endKey })
        EXPECT_TRUE (press (*empty, key));
    EXPECT_EQ (empty->getHoverRow(), -1);
}

TEST_F (ScenePickerTest, optionArrowMovesAndAnnouncesThePosition)
{
    auto p = panel();
    p->focusRow (3);
    EXPECT_TRUE (press (*p, juce::KeyPress::downKey, juce::ModifierKeys (juce::ModifierKeys::altModifier)));
    ASSERT_EQ (fake.moves.size(), 1u);
    EXPECT_EQ (fake.moves[0], std::make_pair (11, 12));
    EXPECT_EQ (p->rows()[4].name, "Verse");
    EXPECT_EQ (p->getHoverRow(), 4);
    // The position counts movable rows only: Verse is now at index 4, and without the two fixed
    // rows above it that is the third of four.
    EXPECT_EQ (announcements().back(), "Verse moved to position 3 of 4");

    // A host that renames the row on a move: the row is not found again, nothing is said.
    fake.renameOnMove = true;
    // The fake keeps the id and changes only the name, so the silence shows that the id alone is
    // not enough for the panel to recognise the moved row.
    const auto said = sink.entries.size();
    p->moveRow (4, 5);
    EXPECT_EQ (fake.moves.size(), 2u);
    EXPECT_EQ (sink.entries.size(), said);
}

TEST_F (ScenePickerTest, dragDropsBetweenRowsAndClampsToTheFirstMovable)
{
    auto p = panel();
    const auto gripX = 284.0f;
    // Presses on the grip of row `from`, drags to toY and lets go. The slot is read before
    // mouseUp, while the drag is still under way. Slot n is the gap above row n, at y = 6 + 30 *
    // n.
    auto drag = [&] (int from, float toY)
    {
        const juce::Point<float> down (gripX, rowCentre (from));
        p->mouseDown (mouseAt (*p, down.x, down.y));
        p->mouseDrag (mouseAt (*p, gripX, toY, true, down));
        const auto slot = p->getDropSlot();
        p->mouseUp (mouseAt (*p, gripX, toY, true, down));
        return slot;
    };

    // Its own slot and the next one move nothing.
    EXPECT_EQ (drag (3, 6.0f + 30.0f * 3), 3);
    EXPECT_EQ (drag (3, 6.0f + 30.0f * 4), 4);
    EXPECT_TRUE (fake.moves.empty());

    // Above the first movable row the slot clamps to it.
    EXPECT_EQ (drag (4, 8.0f), 2);
    ASSERT_EQ (fake.moves.size(), 1u);
    EXPECT_EQ (fake.moves[0], std::make_pair (12, 10));

    // Down past a row: the target is the row above the slot.
    EXPECT_EQ (drag (2, 6.0f + 30.0f * 6), 6);
    ASSERT_EQ (fake.moves.size(), 2u);
    EXPECT_EQ (fake.moves[1].second, 13);
}

TEST_F (ScenePickerTest, pickingAMovableRowKeepsThePickerAndMovesTheTickAtOnce)
{
    auto p = panel();
    const auto fetched = fake.fetches;
    p->pickRow (4);
    EXPECT_TRUE (p->rows()[4].current);
    EXPECT_FALSE (p->rows()[0].current);
    // The tick has already moved in the panel's own rows, but the host hears of the pick only when
    // messages run.
    EXPECT_TRUE (fake.picks.empty());
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return fake.fetches > fetched; }));
    EXPECT_EQ (fake.picks, (std::vector<int> { 12 }));
    // The host did not change its current row, so the refetch shows it again.
    EXPECT_TRUE (p->rows()[0].current);

    // In its popup the picker stays open.
    juce::Component anchor;
    anchor.setBounds (100, 100, 120, 24);
    auto holder = ScenePicker::makePresetPicker (anchor, fake.host());
    // Taken before the holder is moved into launch(). The pointer is good only while the popup
    // lives, and its last use is the Escape key that closes it.
    auto* shown = &holder->getPanel();
    GlassPopup::launch (std::move (holder), { 100, 100, 120, 24 });
    shown->pickRow (5);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return fake.picks.size() == 2; }));
    EXPECT_EQ (fake.picks.back(), 13);
    ASSERT_NE (GlassPopup::current(), nullptr);
    EXPECT_TRUE (GlassPopup::current()->isCurrentlyModal());
    EXPECT_TRUE (shown->rows()[0].current);
    shown->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return GlassPopup::current() == nullptr; }));
}

TEST_F (ScenePickerTest, otherPicksDeletesAndRenamesCloseThePopupFirst)
{
    struct Case
    {
        const char* what;
        std::function<void (Panel&)> act;
        std::function<bool()> done;
    };
    bool closedBeforeCall = false;
    // Notes, at the moment a callback runs, whether the popup is gone or at least no longer modal.
    // The second counts as closed because a popup that has left its modal state is deleted a
    // little later.
    auto checkClosed = [&]
    { closedBeforeCall = GlassPopup::current() == nullptr || ! GlassPopup::current()->isCurrentlyModal(); };

    const Case cases[] = {
        { "pick a fixed row", [] (Panel& p)
          { p.pickRow (0); },
          [&]
          { return ! fake.picks.empty(); } },
        { "click the delete mark", [] (Panel& p)
          {
              const auto y = rowCentre (2);
              p.mouseMove (mouseAt (p, 10.0f, y));
              p.mouseDown (mouseAt (p, 10.0f, y));
              p.mouseUp (mouseAt (p, 10.0f, y)); },
          [&]
          { return ! fake.deletes.empty(); } },
        { "F2", [] (Panel& p)
          {
              p.focusRow (4);
              p.keyPressed (juce::KeyPress (juce::KeyPress::F2Key)); },
          [&]
          { return ! fake.renames.empty(); } },
    };
    for (const auto& c : cases)
    {
        // Assigning in place empties the logs but keeps the address, so callbacks that hold a
        // pointer to `fake` stay valid.
        fake = FakeHost();
        fake.rows = sceneRows();
        auto host = fake.host();
        // The fake's callbacks are copied out and captured by value, as each wrapper below
        // replaces the very member it still has to call.
        auto onPick = host.onPick;
        auto onDelete = host.onDelete;
        auto onRename = host.onRename;
        host.onPick = [&, onPick] (int id)
        { checkClosed(); onPick (id); };
        host.onDelete = [&, onDelete] (const juce::String& n)
        { checkClosed(); onDelete (n); };
        host.onRename = [&, onRename] (const juce::String& n)
        { checkClosed(); onRename (n); };
        juce::Component anchor;
        anchor.setBounds (100, 100, 120, 24);
        auto holder = ScenePicker::makePresetPicker (anchor, std::move (host));
        auto* panel = &holder->getPanel();
        GlassPopup::launch (std::move (holder), { 100, 100, 120, 24 });
        ASSERT_NE (GlassPopup::current(), nullptr);
        closedBeforeCall = false;
        c.act (*panel);
        ASSERT_TRUE (testkit::pumpUntil (c.done)) << c.what;
        EXPECT_TRUE (closedBeforeCall) << c.what;
        // Gives the old popup time to be deleted before the next case launches one and before
        // `anchor` goes out of scope.
        testkit::pumpUntil ([]
                            { return GlassPopup::current() == nullptr; },
                            500);
    }
    EXPECT_EQ (fake.renames, (std::vector<juce::String> { "Chorus" }));
}

TEST_F (ScenePickerTest, aLaunchedPickerHasTheKeyboardOnceItsWindowHasTheFocus)
{
    // The window the picker opens from, in front with the focus, as a scene box's would be.
    juce::Component window;
    window.setBounds (80, 80, 400, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    window.toFront (true);
    window.grabKeyboardFocus();
    testkit::pumpUntil ([&]
                        { return window.hasKeyboardFocus (true); },
                        1000);

    auto holder = ScenePicker::makePresetPicker (window, fake.host());
    auto* panel = &holder->getPanel();
    GlassPopup::launch (std::move (holder), window.getScreenBounds());
    // The pick below closes the popup, which the modal manager then deletes.
    juce::Component::SafePointer<GlassPopup> popup (GlassPopup::current());
    ASSERT_NE (popup, nullptr);
    // The system gives the popup's window the focus a little later; the list keeps the keys.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return popup != nullptr && popup->getPeer() != nullptr && popup->getPeer()->isFocused(); },
                                     2000));
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return panel->hasKeyboardFocus (true); },
                                     2000));

    // Return on the focused row, as a key of the popup's window, picks the current row.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (focused, nullptr);
    focused->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return ! fake.picks.empty(); },
                                     1000));
    // Ends a popup that is still there, so that it does not stay open into the tests that follow.
    if (popup != nullptr)
        popup->exitModalState (0);
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return GlassPopup::current() == nullptr; },
                                     500));
}

TEST_F (ScenePickerTest, deleteMarkWithoutADeleteCallbackPicksTheRow)
{
    auto p = panel (true, false);
    const auto y = rowCentre (1);
    // Row 1 is editable, so x = 10 is on its delete mark. With onDelete empty, the click counts as
    // a pick of id 2.
    p->mouseMove (mouseAt (*p, 10.0f, y));
    p->mouseDown (mouseAt (*p, 10.0f, y));
    p->mouseUp (mouseAt (*p, 10.0f, y));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! fake.picks.empty(); }));
    EXPECT_EQ (fake.picks, (std::vector<int> { 2 }));
}

TEST_F (ScenePickerTest, proxiesDescribeWhatEachRowCanDo)
{
    auto p = panel();
    ASSERT_EQ (p->numProxies(), 6);
    EXPECT_EQ (p->getProxy (0)->getDescription(), "");
    EXPECT_EQ (p->getProxy (1)->getDescription(), " F2 renames, Delete deletes.");
    // The text is put together from parts that depend on the row: noun and move keys, lock state,
    // lock key, edit keys. Row 1 can only be edited, so it has just the last part, with its
    // leading space.
    EXPECT_EQ (p->getProxy (3)->getDescription(), "Scene. Alt and Up or Down moves it. Locked. L locks or unlocks it. F2 renames, Delete deletes.");
    EXPECT_EQ (p->getProxy (2)->getBounds(), juce::Rectangle<int> (4, 66, 292, 30));
    EXPECT_TRUE (p->getProxy (0)->getSpec().isOn());
    EXPECT_FALSE (p->getProxy (2)->getSpec().isOn());
}

TEST (ScenePickerSizes, widthAndHeightRules)
{
    const std::vector<Row> shortNames { { "A", 1 }, { "B", 2 } };
    EXPECT_EQ (ScenePicker::panelWidthFor (shortNames, true, 80), 200);
    EXPECT_EQ (ScenePicker::panelWidthFor (shortNames, false, 260), 260);

    const std::vector<Row> longName { { "A very long scene name for the late show", 1 } };
    const auto nameWidth = (int) std::ceil (ScenePicker::rowFont().getStringWidthFloat (longName[0].name));
    // The name must pass the minimum width of 200 even with the smaller addition, or that minimum
    // would hide the sums checked below. Passing true adds 48 more: 116 + 48 = 164.
    ASSERT_GT (nameWidth + 116, 200);
    EXPECT_EQ (ScenePicker::panelWidthFor (longName, true, 80), nameWidth + 164);
    EXPECT_EQ (ScenePicker::panelWidthFor (longName, false, 80), nameWidth + 116);

    struct Case
    {
        int rows, freeHeight, height;
    };
    // The rows need 30 px each plus 12. The limit is the free height less 20, but not below 120:
    // ten rows want 312 and get 120 with 140 free, 121 with 141 and all 312 with 600. Three rows
    // need only 102, so they get it even with 100 free.
    for (const auto& c : { Case { 10, 140, 120 }, Case { 10, 141, 121 }, Case { 10, 600, 312 }, Case { 3, 100, 102 }, Case { 0, 100, 12 } })
        EXPECT_EQ (ScenePicker::holderHeightFor (c.rows, c.freeHeight), c.height) << c.rows << " " << c.freeHeight;
}

TEST_F (ScenePickerTest, glassModeHighlightNeedsTheBackdropHook)
{
    auto p = panel();
    p->setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF2050A0u));
    p->mouseMove (mouseAt (*p, 150.0f, rowCentre (2)));
    // These are globals, so they are put back at the end. The checks in between use EXPECT, which
    // carries on after a failure; an ASSERT would return before the values are restored.
    const auto savedStyle = menuStyle;
    const auto savedHook = menuBackdropHook;
    const auto savedText = textNormal;
    textNormal = 0xFFFFFFFFu;

    auto probe = [&]
    {
        juce::Image image (juce::Image::ARGB, p->getWidth(), p->getHeight(), true);
        juce::Graphics g (image);
        p->paint (g);
        // This is y = 69, near the top edge of row 2 (66 to 95), so the highlight is read and not
        // the name. The image starts transparent, so its alpha is what paint() left there.
        return image.getPixelAt (150, (int) rowCentre (2) - 12);
    };
    menuStyle = 2;
    menuBackdropHook = nullptr;
    EXPECT_EQ (probe().getARGB(), 0xFF2050A0u);
    // The hook does nothing: its being set is enough to change the highlight from the solid colour
    // to a see-through tint of textNormal, here white at alpha 0x29.
    menuBackdropHook = [] (juce::Component&, int, bool) {};
    const auto glass = probe();
    EXPECT_EQ (glass.getAlpha(), 0x29);
    EXPECT_EQ (glass.getRed(), 255);

    menuStyle = savedStyle;
    menuBackdropHook = savedHook;
    textNormal = savedText;
}
