/*
 * Sends made-up mouse events to one insert slot box and counts which hooks answer, to fix how a
 * press, a move and a release turn into a slot click, a drag, a menu or a modifier action. The
 * fixture wires the counters, gesture() plays the events in order, and the tests compare the
 * counts. What a press leads to depends on its modifiers, the distance moved, the place of release
 * and whether the box holds an effect. The counters add up within a test, so a test that plays
 * several gestures clears the ones it needs in between.
 */
#include "tests/ui/controls/ControlEvents.h"
#include "tests/ui/strip/StripFixture.h"
#include "ui/look/Cursors.h"

using namespace controltest;

namespace
{
/** A slot box 120 x 22 in an enabled parent, holding "- Empty -" (1) and an effect (2), with every
    hook counting its calls; the menu counts as opened when onBeforePopup runs (the open hook then
    takes over, so no real menu shows). */
struct SlotBoxTest : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        parent.setSize (200, 60);
        parent.addAndMakeVisible (box);
        box.setBounds (10, 10, 120, 22);
        box.addItem ("- Empty -", 1);
        box.addItem ("Gain", 2);
        // Starts filled, because an empty box neither drags nor passes on a Shift-click.
        box.setSelectedId (2, juce::dontSendNotification);
        box.onBeforePopup = [this]
        { ++popups; };
        box.openHook = []
        { return true; };
        box.onSlotClick = [this]
        {
            ++slotClicks;
            // The answer decides what follows: true ends the click here, false lets the box go on
            // to open its popup.
            return slotClickHandles;
        };
        box.onSlotDragStart = [this] (const juce::MouseEvent&)
        { ++dragStarts; };
        box.onSlotDragMove = [this] (const juce::MouseEvent&)
        { ++dragMoves; };
        box.onSlotDrop = [this] (const juce::MouseEvent&)
        { ++drops; };
        // Runs when a plain click ends, even outside the box or under a disabled parent, but not
        // after a slot drag, a right press or a Command press.
        box.onClickRelease = [this]
        { ++releases; };
        box.onShiftClick = [this]
        { ++shiftClicks; };
    }

    /** Press, an optional move, release: positions in the box's coordinates. */
    void gesture (juce::Point<float> press, std::optional<juce::Point<float>> move, juce::Point<float> release,
                  juce::ModifierKeys mods = left)
    {
        box.mouseDown (mouseAt (box, press, mods));
        // Without a move no drag event is sent at all, which is not the same as a move of 0 px.
        if (move)
            box.mouseDrag (mouseAt (box, *move, mods));
        // The button is already up on release, so its flag is taken out, while keys such as Shift
        // stay held.
        box.mouseUp (mouseAt (box, release, mods.withoutMouseButtons()));
    }

    // Declared before the box, so the box is destroyed first, while its parent still exists.
    juce::Component parent;
    ChannelStrip::InsertSlotBox box;
    int popups = 0, slotClicks = 0, dragStarts = 0, dragMoves = 0, drops = 0, releases = 0, shiftClicks = 0;
    bool slotClickHandles = true;
};
} // namespace

// The drag threshold is a straight-line distance, not a limit per axis: going from (20, 10) to
// (23, 14) is 3 across and 4 down, and the root of 9 + 16 is exactly 5, so it drags. The two cases
// of 4 px along one axis remain clicks.
TEST_F (SlotBoxTest, aPlainClickOpensOnReleaseAFivePixelMoveDragsAndTheArrowSkipsTheSlotClick)
{
    struct Case
    {
        const char* what;
        int selectedId;
        bool slotClickHandles;
        juce::Point<float> press;
        std::optional<juce::Point<float>> move;
        juce::Point<float> release;
        // Expected counts, named after the fixture's counters they are compared with.
        int popups, slotClicks, dragStarts, drops, releases;
    };
    // The arrow part is the rightmost 18 px (x 102..119); the text part is left of it.
    const Case cases[] = {
        { "4 px, text part handled by the slot click", 2, true, { 20, 10 }, juce::Point<float> { 24, 10 }, { 24, 10 }, 0, 1, 0, 0, 1 },
        { "4 px, slot click declines", 2, false, { 20, 10 }, juce::Point<float> { 20, 14 }, { 20, 14 }, 1, 1, 0, 0, 1 },
        { "5 px drags, the release opens nothing", 2, true, { 20, 10 }, juce::Point<float> { 23, 14 }, { 23, 14 }, 0, 0, 1, 1, 0 },
        { "release on the arrow", 2, true, { 110, 10 }, std::nullopt, { 110, 10 }, 1, 0, 0, 0, 1 },
        { "release just left of the arrow", 2, true, { 101, 10 }, std::nullopt, { 101, 10 }, 0, 1, 0, 0, 1 },
        { "an empty box never drags", 1, true, { 20, 10 }, juce::Point<float> { 60, 10 }, { 60, 10 }, 1, 0, 0, 0, 1 },
        { "release outside the box", 2, true, { 20, 10 }, std::nullopt, { 20, 40 }, 0, 0, 0, 0, 1 },
    };
    for (const auto& c : cases)
    {
        // All rows share one box and one set of counters, so each starts from zero.
        popups = slotClicks = dragStarts = drops = releases = 0;
        slotClickHandles = c.slotClickHandles;
        box.setSelectedId (c.selectedId, juce::dontSendNotification);
        gesture (c.press, c.move, c.release);
        EXPECT_EQ (popups, c.popups) << c.what;
        EXPECT_EQ (slotClicks, c.slotClicks) << c.what;
        EXPECT_EQ (dragStarts, c.dragStarts) << c.what;
        EXPECT_EQ (drops, c.drops) << c.what;
        EXPECT_EQ (releases, c.releases) << c.what;
    }
}

TEST_F (SlotBoxTest, aDragFollowsTheMouseWithTheCopyingCursorWhileOptionIsHeld)
{
    box.mouseDown (mouseAt (box, { 20, 10 }, left));
    // 10 px is past the threshold, so this event both starts the drag and counts as its first
    // move; hence one start and two moves below.
    box.mouseDrag (mouseAt (box, { 30, 10 }, left));
    EXPECT_EQ (box.getMouseCursor(), ZantuLook::draggingHandCursor());
    // The cursor goes by the modifiers of the latest move, so pressing Option halfway through a
    // drag is enough to change it.
    box.mouseDrag (mouseAt (box, { 40, 10 }, leftOption));
    EXPECT_EQ (box.getMouseCursor(), ZantuLook::copyingCursor());
    EXPECT_EQ (dragStarts, 1);
    EXPECT_EQ (dragMoves, 2);
    box.mouseUp (mouseAt (box, { 40, 10 }, {}));
    EXPECT_EQ (drops, 1);
    EXPECT_EQ (box.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (popups, 0);
}

TEST_F (SlotBoxTest, aDisabledParentOpensNothingOnRelease)
{
    // Only the parent is disabled; a JUCE component counts as disabled when its parent is. The
    // same release on the arrow opens the popup when the parent is enabled, and the release hook
    // still runs here.
    parent.setEnabled (false);
    gesture ({ 110, 10 }, std::nullopt, { 110, 10 });
    EXPECT_EQ (releases, 1);
    EXPECT_EQ (popups, 0);
}

TEST_F (SlotBoxTest, shiftRightAndCommandPressesGoToTheirHooksAndOpenNothing)
{
    // Shift on a filled box: the strip's Shift-click; on an empty box it is an ordinary click.
    gesture ({ 20, 10 }, std::nullopt, { 20, 10 }, left.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (shiftClicks, 1);
    EXPECT_EQ (popups + slotClicks, 0);
    box.setSelectedId (1, juce::dontSendNotification);
    gesture ({ 20, 10 }, std::nullopt, { 20, 10 }, left.withFlags (juce::ModifierKeys::shiftModifier));
    // Still one, from the filled box: the empty box passed over the Shift hook and opened its
    // popup instead.
    EXPECT_EQ (shiftClicks, 1);
    EXPECT_EQ (popups, 1);
    box.setSelectedId (2, juce::dontSendNotification);
    // Cleared so that the zero sums further down speak only for the right and Command presses.
    popups = releases = 0;

    // Right button: the slot menu first, then the base's context hook.
    std::vector<std::string> asked;
    // The hooks capture these by reference, so each row of the loop changes their answers without
    // setting new hooks.
    auto slotMenuHandles = false, contextHandles = false;
    box.onSlotMenu = [&]
    {
        asked.push_back ("slot");
        return slotMenuHandles;
    };
    box.contextHook = [&] (const juce::MouseEvent&)
    {
        asked.push_back ("context");
        return contextHandles;
    };
    // The context hook is asked only when the slot menu declines. When both decline, the press
    // still opens no popup.
    for (const auto& [slot, context, expected] : { std::tuple { true, false, std::vector<std::string> { "slot" } },
                                                   std::tuple { false, true, std::vector<std::string> { "slot", "context" } },
                                                   std::tuple { false, false, std::vector<std::string> { "slot", "context" } } })
    {
        asked.clear();
        slotMenuHandles = slot;
        contextHandles = context;
        gesture ({ 20, 10 }, std::nullopt, { 20, 10 }, right);
        EXPECT_EQ (asked, expected);
    }
    EXPECT_EQ (popups + releases + dragStarts, 0);

    // Command (Ctrl here): the base's Command hooks, with the base's own commandDragging flag.
    std::vector<std::string> command;
    box.commandPressHook = [&] (const juce::MouseEvent&)
    { command.push_back ("press"); };
    box.commandDragHook = [&] (const juce::MouseEvent&)
    { command.push_back ("drag"); };
    box.commandReleaseHook = [&]
    { command.push_back ("release"); };
    ArrowSafeComboBox& base = box;
    box.mouseDown (mouseAt (box, { 20, 10 }, leftCommand));
    EXPECT_TRUE (base.commandDragging);
    // 30 px down is well past the 5 px threshold and outside the 22 px high box, yet no slot drag
    // starts, because the press already went to the Command hooks.
    box.mouseDrag (mouseAt (box, { 20, 40 }, leftCommand));
    // Command is no longer held at the release, but the release hook still runs and the flag
    // clears: the press settles where the gesture goes, not the keys at its end.
    box.mouseUp (mouseAt (box, { 20, 40 }, {}));
    EXPECT_FALSE (base.commandDragging);
    EXPECT_EQ (command, (std::vector<std::string> { "press", "drag", "release" }));
    EXPECT_EQ (popups + releases + dragStarts, 0);
}
