// The Channels list's strip sections list: one SecToggle per strip section,
// in the strips' section order, and the panel's handling of their gestures
// (click, lift and drop, paint-drag, modifier clicks). Every change goes
// through ChannelStrip's section operations, which re-lay out the strips and
// announce what changed; the toggles are brought back to the section flags
// after each gesture and on the panel's timer.

#include "ui/meters/ChannelSidebar.h"

#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>

namespace ChannelSidebarUi
{
namespace
{
// Toggles are numbered 0 to 10, and each cell of the grid is 22 pixels high.
constexpr int numSectionToggles = 11, sectionCellHeight = 22, buttonGap = 4, buttonHeight = 24;
constexpr juce::uint32 liftColour = 0xffe8963a;

juce::String sectionName (int section) { return StripView::sectionDisplayName (section); }

// The strips' section order may hold entries that have no toggle; callers test an entry here
// before using it as a toggle index or showing or hiding it.
bool isToggleEntry (int entry) { return entry >= 0 && entry < numSectionToggles; }

// The cast can give a negative number once the counter passes 2^31, so a single value means
// nothing; holdStep works with the difference of two.
int defaultNow() { return (int) juce::Time::getMillisecondCounter(); }

/** The cursor of a section that can be, or is, lifted. The framework's dragging hand is decoded
    on Linux from an embedded GIF whose decoder reads outside its table, so the four-way move
    cursor (a cursor-font shape) stands in for it. */
juce::MouseCursor liftCursor() { return juce::MouseCursor::UpDownLeftRightResizeCursor; }
} // namespace

//==================================================================================================
SecToggle::SecToggle (int sectionNumber) : juce::ToggleButton (sectionName (sectionNumber)), section (sectionNumber), now (defaultNow)
{
    // A mouse click leaves the keyboard focus where it was.
    setMouseClickGrabsKeyboardFocus (false);
}

SecToggle::~SecToggle()
{
    // The timer's callback works on this toggle, so it must stop before the members it reads are
    // destroyed.
    holdTimer.stopTimer();
}

// The grabber is a strip at the right edge, grabberWidth wide and as tall as the toggle. On a
// narrower toggle the strip shrinks to the toggle's width, so the whole of it lifts.
bool SecToggle::inGrabber (juce::Point<int> local) const
{
    const int m = juce::jmin (getWidth(), grabberWidth);
    return local.x >= getWidth() - m && local.x < getWidth() && local.y >= 0 && local.y < getHeight();
}

// Both ways of lifting end here: a press on the grabber at once, and a long press through
// holdStep. While the flag is set, mouseDrag and mouseUp report a move and a drop instead of
// painting or clicking.
void SecToggle::lift()
{
    lifted = true;
    repaint();
    A11y::announce (tr ("Section lifted: drag it, then release"), A11y::defaultPriority);
}

// The press decides how the gesture starts. On the grabber it lifts at once and the base class
// never sees it, so the button doesn't go down; anywhere else it may still become a click, a
// modifier click, a paint-drag or, if held still, a lift.
void SecToggle::mouseDown (const juce::MouseEvent& e)
{
    const bool secondary = e.mods.isRightButtonDown() || e.mods.isCtrlDown();
    if (inGrabber (e.getPosition()) && ! secondary)
    {
        downPos = e.getScreenPosition();
        lift();
        return;
    }
    lifted = false;
    dragging = false;
    // The modifiers are kept from the press, so pressing or releasing a key halfway through the
    // gesture doesn't change its kind.
    downMods = e.mods;
    downPos = e.getScreenPosition();
    downTime = now();
    holdTimer.startTimer (holdTickMs);
    juce::ToggleButton::mouseDown (e);
}

void SecToggle::T::timerCallback()
{
    // A timer tick carries no mouse event, so the button state and pointer position are read live,
    // in the same screen coordinates as downPos.
    toggle.holdStep (toggle.isMouseButtonDown(), juce::Desktop::getMousePosition());
}

// One tick of the long-press wait. Releasing the button or moving holdSlop or more from the press
// point ends the wait for good; otherwise the toggle lifts once holdMs have passed. A press at
// counter 0xffffff00 checked at 0x000000f4 has lasted 0x1f4, or 500 ms, although the counter
// wrapped in between.
void SecToggle::holdStep (bool buttonDown, juce::Point<int> mouseScreen)
{
    if (! buttonDown || mouseScreen.getDistanceFrom (downPos) >= (float) holdSlop)
    {
        holdTimer.stopTimer();
        return;
    }
    // The counter wraps: the elapsed time is taken modulo 2^32, never as a signed difference.
    if ((juce::uint32) now() - (juce::uint32) downTime < (juce::uint32) holdMs)
        return;
    holdTimer.stopTimer();
    setMouseCursor (liftCursor());
    lift();
}

// A lifted toggle reports its position and nothing else. Otherwise a press without modifiers turns
// into a paint-drag once it has moved dragStartDistance, and until then the base class handles the
// movement.
void SecToggle::mouseDrag (const juce::MouseEvent& e)
{
    const auto at = e.getScreenPosition();
    if (lifted)
    {
        if (onLiftMove != nullptr)
            onLiftMove (*this, at);
        return;
    }
    const bool anyMods = downMods.isShiftDown() || downMods.isCtrlDown() || downMods.isAltDown() || downMods.isCommandDown()
                         || downMods.isRightButtonDown();
    if (! dragging && ! anyMods && (int) at.getDistanceFrom (downPos) >= dragStartDistance)
    {
        dragging = true;
        // A paint-drag and a lift exclude each other, so the long-press wait ends here.
        holdTimer.stopTimer();
        // The first segment starts at the press point, not at the place where the drag was
        // recognised, so toggles crossed in between are painted too.
        lastDragPos = downPos;
        // This must run before the first onDragOver: the panel chooses here whether the stroke
        // shows or hides, and the following calls read that choice.
        if (onDragStart != nullptr)
            onDragStart (*this);
    }
    if (! dragging)
    {
        juce::ToggleButton::mouseDrag (e);
        return;
    }
    // Both ends of the movement are passed on, because a fast drag can jump over whole toggles
    // between two events.
    if (onDragOver != nullptr)
        onDragOver (*this, lastDragPos, at);
    lastDragPos = at;
}

// Tests the states in the same order as mouseDrag. The lift, paint-drag and modifier-click endings
// return before the base class's mouseUp, so none of them also fires onClick.
void SecToggle::mouseUp (const juce::MouseEvent& e)
{
    holdTimer.stopTimer();
    const auto at = e.getScreenPosition();
    if (lifted)
    {
        // The flag is cleared before onLiftDrop runs, so the callback finds the toggle already
        // back in its normal state.
        lifted = false;
        // The base class may have put the button into its down state at the press, and it isn't
        // told of this release, so the state is reset by hand.
        setState (juce::Button::buttonNormal);
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
        if (onLiftDrop != nullptr)
            onLiftDrop (*this, at);
        return;
    }
    if (dragging)
    {
        dragging = false;
        setState (juce::Button::buttonNormal);
        repaint();
        if (onDragEnd != nullptr)
            onDragEnd (*this);
        return;
    }
    const bool modifierClick = (downMods.isShiftDown() || downMods.isAltDown() || downMods.isCommandDown()) && ! downMods.isCtrlDown()
                               && ! downMods.isRightButtonDown();
    // A modifier press released farther than clickSlop from where it began isn't taken as a
    // modifier click and goes on to the base class.
    if (modifierClick && at.getDistanceFrom (downPos) <= (float) clickSlop)
    {
        setState (juce::Button::buttonNormal);
        repaint();
        if (onModifierClick != nullptr)
            onModifierClick (*this, downMods);
        return;
    }
    juce::ToggleButton::mouseUp (e);
}

// A lifted toggle keeps the move cursor wherever the pointer is; otherwise it appears over the
// grabber alone.
juce::MouseCursor SecToggle::getMouseCursor()
{
    if (lifted || inGrabber (getMouseXYRelative()))
        return liftCursor();
    return juce::MouseCursor::NormalCursor;
}

// Alt with Up or Down moves the section one place, and the key is consumed even at the ends, where
// nothing moves. placeSection puts a section before the one named, with -1 for the end, so moving
// down names the entry two places on. In the order 3, 5, 7, 9, moving 5 up names 3, moving it down
// names 9, and moving 7 down passes -1.
bool SecToggle::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    if (mods.isAltDown() && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey))
    {
        const auto order = StripView::sectionOrder();
        const auto found = std::find (order.begin(), order.end(), section);
        // A section missing from the order can't be moved, but its key is still consumed.
        if (found == order.end())
            return true;
        const int p = (int) std::distance (order.begin(), found), n = (int) order.size();
        if (code == juce::KeyPress::upKey)
        {
            if (p > 0)
                StripView::placeSection (section, order[(size_t) p - 1]);
        }
        else if (p + 2 < n)
            StripView::placeSection (section, order[(size_t) p + 2]);
        else if (p + 1 < n)
            StripView::placeSection (section, -1);
        return true;
    }
    // Return acts as a click when no modifier is held and the toggle is enabled; other keys are
    // returned as unhandled.
    if (code == juce::KeyPress::returnKey && ! mods.isAnyModifierKeyDown() && isEnabled())
    {
        triggerClick();
        return true;
    }
    return false;
}

void SecToggle::paintButton (juce::Graphics& g, bool highlighted, bool isDown)
{
    // A toggle lifted by a long press is still held down, but it is drawn unpressed, with an
    // outline to mark the lift.
    getLookAndFeel().drawToggleButton (g, *this, highlighted, isDown && ! lifted);
    const float w = (float) getWidth(), h = (float) getHeight();
    const float m = juce::jmin (w, (float) grabberWidth);
    // Centres the three grabber bars in the strip, within a block 9 wide and 8 high. In a cell 22
    // high gy is 7, so the bars start at 7, 10 and 13.
    const float gx = (w - m) + (m - 9.0f) * 0.5f, gy = (h - 8.0f) * 0.5f;
    g.setColour (juce::Colour (highlighted ? 0xbfffffffu : 0x66ffffffu));
    for (int i = 0; i < 3; ++i)
        g.fillRect (juce::Rectangle<float> (gx, gy + 3.0f * (float) i, 9.0f, 1.2f));
    if (lifted)
    {
        g.setColour (juce::Colour (liftColour));
        g.drawRoundedRectangle (juce::Rectangle<float> (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f)), 4.0f, 2.0f);
    }
    // The marker runs along the top edge because a drop on this toggle places the lifted section
    // before it.
    if (dropMarker)
    {
        g.setColour (juce::Colour (liftColour));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, 3.0f));
    }
}

//==================================================================================================
void Panel::setupSectionToggles()
{
    for (int s = 0; s < numSectionToggles; ++s)
    {
        // Toggles are added in ascending section number, so a toggle's index equals its section.
        // layoutSectionToggles relies on this when it looks one up by entry.
        auto* toggle = sectionToggles.add (new SecToggle (s));
        const auto name = sectionName (s);
        toggle->setTitle (tr ("Show ") + name);
        toggle->setTooltip (tr ("Show or hide the ") + name + tr (" section of every strip.")
                            + tr ("\nDrag the grabber at the right (or hold 500 ms) to move it; Option + Up / Down moves it with the keys.")
                            + tr ("\nDrag over other sections to show or hide them together. Option + click: show all. Cmd / Ctrl + click: only this one. Shift + click: a range."));
        toggle->setDescription (tr ("Option and Up or Down arrow moves this section."));
        toggle->setToggleState (StripView::sectionShown[(size_t) s], juce::dontSendNotification);
        toggle->onClick = [this, toggle]
        {
            const int section = toggle->section;
            // The button has already flipped its own state when onClick runs, so this is the new
            // state, not the old one.
            const bool shown = toggle->getToggleState();
            // The last section clicked, or the one where a paint-drag began, is the start of a
            // later Shift-click range.
            sectionAnchor = section;
            StripView::setSectionShown (section, shown);
            A11y::announce (sectionName (section) + (shown ? tr (" shown") : tr (" hidden")), A11y::defaultPriority);
        };
        toggle->onDragStart = [this] (SecToggle& t)
        {
            // The whole stroke paints the opposite of what the first toggle showed: starting on a
            // shown section hides every section it crosses.
            sectionDragShow = ! t.getToggleState();
            sectionAnchor = t.section;
            sectionDragCount = 0;
            t.setToggleState (sectionDragShow, juce::dontSendNotification);
            StripView::setSectionShown (t.section, sectionDragShow);
            // The first toggle is counted here. It now has the stroke's state, so sectionDragOver
            // skips it and doesn't count it twice.
            ++sectionDragCount;
        };
        toggle->onDragOver = [this] (SecToggle&, juce::Point<int> previous, juce::Point<int> current)
        { sectionDragOver (previous, current); };
        toggle->onDragEnd = [this] (SecToggle&)
        {
            // The toggles were set ahead of the strips' answer, so they are read back from the
            // section flags when the stroke ends.
            syncSectionToggles();
            A11y::announce (juce::String (sectionDragCount) + (sectionDragShow ? tr (" sections shown") : tr (" sections hidden")),
                            A11y::defaultPriority);
        };
        toggle->onLiftMove = [this] (SecToggle& t, juce::Point<int> screen)
        {
            // The results -1 and -2 equal no toggle's section, so in those cases the loop clears
            // whatever marker was showing.
            const int target = sectionDropTarget (t, screen);
            for (auto* other : sectionToggles)
            {
                const bool marker = other->section == target;
                if (other->dropMarker != marker)
                {
                    other->dropMarker = marker;
                    other->repaint();
                }
            }
        };
        toggle->onLiftDrop = [this] (SecToggle& t, juce::Point<int> screen)
        {
            const int target = sectionDropTarget (t, screen);
            for (auto* other : sectionToggles)
            {
                if (other->dropMarker)
                    other->repaint();
                other->dropMarker = false;
            }
            // The markers are cleared before the move. A target of -2 leaves the order alone,
            // while -1 is passed on and means the end.
            if (target != -2)
                StripView::placeSection (t.section, target);
        };
        toggle->onModifierClick = [this] (SecToggle& t, juce::ModifierKeys mods)
        { sectionModifierClick (t, mods); };
        sectionsContent.addAndMakeVisible (toggle);
    }

    showAllSectionsButton.setButtonText (tr ("Show All"));
    showAllSectionsButton.setTooltip (tr ("Show every section of the strips."));
    showAllSectionsButton.onClick = [this]
    {
        StripView::showAllSections();
        syncSectionToggles();
    };
    hideAllSectionsButton.setButtonText (tr ("Hide All"));
    hideAllSectionsButton.setTooltip (tr ("Hide every section that can be hidden."));
    hideAllSectionsButton.onClick = [this]
    {
        StripView::hideAllSections();
        syncSectionToggles();
    };
    for (auto* button : { &showAllSectionsButton, &hideAllSectionsButton })
    {
        button->setMouseClickGrabsKeyboardFocus (false);
        sectionsContent.addAndMakeVisible (button);
    }
    // Records the order revision that was current when the toggles were built.
    seenSectionOrderRevision = StripView::sectionOrderRevision;
}

// The strips' flags are the truth and the toggles follow them. No notification is sent, or onClick
// would write the same values back to the strips.
void Panel::syncSectionToggles()
{
    for (auto* toggle : sectionToggles)
        toggle->setToggleState (StripView::sectionShown[(size_t) toggle->section], juce::dontSendNotification);
}

// Fills the grid row by row in the strips' section order, with the two buttons below. columns must
// be at least 1, since the positions and the row count divide by it. With 11 toggles, 2 columns
// and a width of 301, cells are 150 wide, there are 6 rows and the buttons start at y = 136.
void Panel::layoutSectionToggles (int columns)
{
    const int cellWidth = sectionsContent.getWidth() / juce::jmax (1, columns);
    int placed = 0;
    for (const int entry : StripView::sectionOrder())
    {
        // A skipped entry doesn't raise placed, so it leaves no gap in the grid.
        if (! isToggleEntry (entry) || entry >= sectionToggles.size())
            continue;
        sectionToggles[entry]->setBounds ((placed % columns) * cellWidth, (placed / columns) * sectionCellHeight, cellWidth, sectionCellHeight);
        ++placed;
    }
    const int rows = (placed + columns - 1) / columns;
    const int y = rows * sectionCellHeight + buttonGap;
    const int half = sectionsContent.getWidth() / 2;
    showAllSectionsButton.setBounds (0, y, half, buttonHeight);
    // The second button takes the rest of the width, so an odd pixel isn't lost: 301 splits into
    // 150 and 151.
    hideAllSectionsButton.setBounds (half, y, sectionsContent.getWidth() - half, buttonHeight);
}

// Turns a screen position into a placeSection target: the section under the pointer, -1 for the
// end when the pointer is below the visible toggles, or -2 for no move. Over the lifted toggle
// itself the answer is -2.
int Panel::sectionDropTarget (SecToggle& lifted, juce::Point<int> screen)
{
    const auto at = sectionsContent.getLocalPoint (nullptr, screen);
    SecToggle* hit = nullptr;
    int lowest = std::numeric_limits<int>::min();
    for (auto* toggle : sectionToggles)
    {
        if (! toggle->isVisible())
            continue;
        if (toggle->getBounds().contains (at))
            hit = toggle;
        lowest = juce::jmax (lowest, toggle->getBottom());
    }
    if (hit == &lifted)
        return -2;
    if (hit != nullptr)
        return hit->section;
    // Without a visible toggle, lowest keeps its starting value and any y would count as below it;
    // the first test makes that case -2.
    return lowest != std::numeric_limits<int>::min() && at.y >= lowest ? -1 : -2;
}

// Paints each visible toggle that the box around the last pointer movement touches. A drag from
// (10, 5) to (10, 60) gives a box 1 wide from y = 5 to 61, which meets the rows at 0, 22 and 44.
// The extra pixel keeps a straight movement from making an empty box that intersects nothing.
void Panel::sectionDragOver (juce::Point<int> previousScreen, juce::Point<int> currentScreen)
{
    const auto a = sectionsContent.getLocalPoint (nullptr, previousScreen);
    const auto b = sectionsContent.getLocalPoint (nullptr, currentScreen);
    // The segment's bounding box, edges included.
    const auto span = juce::Rectangle<int>::leftTopRightBottom (juce::jmin (a.x, b.x), juce::jmin (a.y, b.y), juce::jmax (a.x, b.x) + 1,
                                                                juce::jmax (a.y, b.y) + 1);
    for (auto* toggle : sectionToggles)
    {
        const auto r = toggle->getBounds();
        if (! toggle->isVisible() || r.getWidth() <= 0 || r.getHeight() <= 0 || ! r.intersects (span))
            continue;
        // Toggles already in the stroke's state are left alone, so passing over one again neither
        // changes nor counts it.
        if (toggle->getToggleState() == sectionDragShow)
            continue;
        toggle->setToggleState (sectionDragShow, juce::dontSendNotification);
        StripView::setSectionShown (toggle->section, sectionDragShow);
        ++sectionDragCount;
    }
}

// Alt is tested first, then Command or Ctrl; what remains is the Shift range. The click never
// reached the base class, so the toggles are brought up to date at the end.
void Panel::sectionModifierClick (SecToggle& toggle, juce::ModifierKeys mods)
{
    const int section = toggle.section;
    if (mods.isAltDown())
    {
        StripView::showAllSections();
        A11y::announce (tr ("All sections shown"), A11y::defaultPriority);
    }
    else if (mods.isCommandDown() || mods.isCtrlDown())
    {
        // The order matters: hiding everything after showing the chosen section would hide it
        // again.
        StripView::hideAllSections();
        StripView::setSectionShown (section, true);
        A11y::announce (sectionName (section) + tr (" only"), A11y::defaultPriority);
    }
    else
    {
        // Read before the loop, which changes this flag too. The whole range gets the opposite of
        // what the clicked section had.
        const bool wasShown = StripView::sectionShown[(size_t) section];
        const auto order = StripView::sectionOrder();
        // Without an earlier anchor the range is the clicked section alone.
        const int from = sectionAnchor < 0 ? section : sectionAnchor;
        // The range follows the order on screen, not the section numbers. In the order 3, 0, 7, 5,
        // an anchor of 0 and a click on 5 cover 0, 7 and 5.
        const auto a = std::find (order.begin(), order.end(), from);
        const auto b = std::find (order.begin(), order.end(), section);
        if (a != order.end() && b != order.end())
        {
            // Sorting the two ends lets the click lie above or below the anchor. Both were found,
            // so the loop can include hi without reading past the end.
            const auto lo = std::min (a, b), hi = std::max (a, b);
            for (auto it = lo; it <= hi; ++it)
                if (isToggleEntry (*it))
                    StripView::setSectionShown (*it, ! wasShown);
        }
        A11y::announce (wasShown ? tr ("Range hidden") : tr ("Range shown"), A11y::defaultPriority);
    }
    sectionAnchor = section;
    syncSectionToggles();
}
} // namespace ChannelSidebarUi
