// The strip's click listeners: a plain click on any child selecting the
// strip alone, and the strip's own press that lifts a section held still and moves it in the
// shared section order, opens the icon picker on a click on the icon and
// the name editor on a double-click on the name.

#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/Cursors.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Selects on the press itself, before the child's own action is over. A press in a strip that is
// already selected changes nothing, so a selection of several strips survives work on a control in
// one of them.
void ChannelStrip::ChildClickSelect::mouseDown (const juce::MouseEvent& e)
{
    if (strip == nullptr || e.eventComponent == strip)
        return; // the strip's own press handles that
    if (Mods::shift (e.mods) || Mods::control (e.mods) || Mods::option (e.mods) || Mods::command (e.mods) || Mods::popupClick (e))
        return;
    if (strip->selected || ! strip->isVisible())
        return;

    // A copy of the shared list, so the loop's iterators stay valid whatever setSelected does to
    // the list itself.
    const auto selection = ChannelStrip::selectedStrips;
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        (*it)->setSelected (false);
    strip->setSelected (true);
    ChannelStrip::selectionAnchor = strip;
}

//==================================================================================================
ChannelStrip::LiftTimer::Probe ChannelStrip::LiftTimer::probe;

// mouseDown stamps pressTimeMs through this same function, so the hold is measured on one clock,
// whether that is the probe's or JUCE's.
juce::uint32 ChannelStrip::LiftTimer::now()
{
    return probe.now != nullptr ? probe.now() : juce::Time::getMillisecondCounter();
}

// Runs on each tick while a section is pressed. It ends in one of three ways: the button is up or
// the section was given up, the pointer strayed too far, or the hold lasted holdMs and the section
// lifts. Until then the timer keeps running.
void ChannelStrip::LiftTimer::timerCallback()
{
    auto& s = *owner;
    const auto buttonDown = probe.buttonDown != nullptr ? probe.buttonDown (s) : s.isMouseButtonDown (false);
    if (s.pressedSection < 0 || ! buttonDown)
    {
        stopTimer();
        return;
    }
    // A timer tick carries no mouse event, so the pointer is read in screen coordinates and
    // converted to the strip's, the ones pressPos is in.
    const auto screen = probe.mouseOnScreen != nullptr ? probe.mouseOnScreen() : juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const auto mouse = s.getLocalPoint (nullptr, screen).roundToInt();
    const auto d = mouse - s.pressPos;
    if ((int) std::hypot ((double) d.x, (double) d.y) >= cancelDistance)
    {
        s.pressedSection = -1;
        stopTimer();
        return;
    }
    // The counter wraps after 49 days; the unsigned difference still measures the hold.
    if (now() - s.pressTimeMs < holdMs)
        return;
    // Stopped before the lift: pressedSection stays set while a section is lifted, so a further
    // tick would lift it again.
    stopTimer();
    s.liftSection (mouse.y);
}

// Gives the id of the first section in the shared order whose area holds the point, or -1 when
// none does. Sections with an empty area are passed over.
int ChannelStrip::sectionAt (juce::Point<int> p) const
{
    for (const auto id : sectionOrder())
    {
        const auto area = sectionArea (id);
        if (area.getWidth() > 0 && area.getHeight() > 0 && area.contains (p))
            return id;
    }
    return -1;
}

float ChannelStrip::pictureScaleOf (const juce::Component& component)
{
    // The transforms up to the window, the window's desktop scale (the UI zoom, the global one
    // for a component on no window) and the display's own.
    juce::AffineTransform transform;
    const juce::Component* top = &component;
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        transform = transform.followedBy (c->getTransform());
        top = c;
    }
    // The determinant is an area factor, so its root is the linear scale: a transform that doubles
    // both axes has determinant 4 and gives 2. With a desktop scale of 1.25 and a platform scale
    // of 2 the result is 5.
    auto scale = std::sqrt (std::abs (transform.getDeterminant()))
                 * (top->isOnDesktop() ? top->getDesktopScaleFactor() : juce::Desktop::getInstance().getGlobalScaleFactor());
    if (const auto* peer = top->getPeer())
        scale *= (float) peer->getPlatformScaleFactor();
    // Finiteness is tested first because a NaN would pass through the clamp; a transform collapsed
    // to zero also falls back to 1.
    return std::isfinite (scale) && scale > 0.0f ? std::clamp (scale, 0.25f, 8.0f) : 1.0f;
}

// Turns the held press into a section drag. pressedSection must still name the section; mouseDrag
// and mouseUp read it until the release.
void ChannelStrip::liftSection (int mouseY)
{
    const auto area = sectionArea (pressedSection);
    liftScale = pictureScaleOf (*this);
    liftImage = area.isEmpty() ? juce::Image() : createComponentSnapshot (area, true, liftScale);
    liftMouseY = mouseY;
    liftGrabOffset = mouseY - area.getY();
    sectionLifted = true;
    // Cleared here because mouseUp returns from its lifted branch before it looks at this flag;
    // left set, it would open the group menu on a later release.
    groupPressPending = false;
    // -2 means no drop place chosen yet, -1 the end of the order, and any other value the section
    // to drop before. A release without a drag leaves -2, and nothing moves.
    dropBeforeSection = -2;
    pressTarget = 0;
    pressMoved = false;
    dragSelectArmed = false;
    deselectOnRelease = false;
    setMouseCursor (ZantuLook::draggingHandCursor());
    repaint();
    A11y::announce (tr ("Section lifted: drag it, then release"));
}

// The first taker gets the press: popup menu, painted control, icon, group, mono/stereo, then
// selection. The hold timer starts before the last five, so a press on one of them can still
// become a lift if it lies in a section.
void ChannelStrip::mouseDown (const juce::MouseEvent& e)
{
    if (! Mods::popupClick (e) && presetArea.contains (e.getPosition()) && e.y < presetArea.getY() + 14)
        enterPresetMode();
    pressPos = e.getPosition();
    pressMoved = false;
    dragSelectArmed = false;
    dragSelectActive = false;
    stripDragActive = false;
    stripDragArmed = false;
    if (Mods::popupClick (e))
    {
        pressTarget = 0;
        openPopupTarget (popupTargetAt (pressPos));
        return;
    }
    stripDragArmed = nameArea.contains (pressPos);
    // Only the top 16 pixels count as a header: for an area starting at y 200, a press at 215
    // grabs it and one at 216 does not.
    const auto inHeader = [this] (juce::Rectangle<int> r)
    { return r.contains (pressPos) && pressPos.y < r.getY() + 16; };
    pressTarget = inHeader (insertArea) ? 1 : inHeader (sendsArea) ? 2
                                                                   : 0;
    sectionLifted = false;
    dropBeforeSection = -2;

    const auto plain = ! Mods::shift (e.mods) && ! Mods::option (e.mods) && ! Mods::command (e.mods);
    pressedSection = plain ? sectionAt (pressPos) : -1;
    pressTimeMs = LiftTimer::now();
    if (pressedSection >= 0)
        liftTimer.startTimer (LiftTimer::intervalMs);

    if (pressOnPaintedControl (e))
        return;
    // A click on the icon opens the picker on release, unless the press turns into a drag.
    if (iconArea.contains (pressPos))
    {
        pressTarget = 3;
        return;
    }
    if (groupArea.contains (pressPos))
    {
        groupPressPending = true;
        return;
    }
    if ((type() == Audio || type() == Aux) && ! inputArea.isEmpty() && monoStereoArea.contains (pressPos))
    {
        routingMenus.toggleInputStereo();
        return;
    }
    pressSelect (e);
}

// A lifted section takes the drag before anything else; then come a grabbed header or icon, drag
// selection, and moving the strip by its name.
void ChannelStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (! sectionLifted && pressTarget != 0)
    {
        if (! pressMoved)
        {
            const auto d = e.getPosition() - pressPos;
            // The distance is cut to a whole number: a move of (3, 3) gives 4 and is still a
            // click, (3, 4) gives 5 and starts the drag. Once pressMoved is set, going back to the
            // start does not make it a click again.
            if ((int) std::hypot ((double) d.x, (double) d.y) < 5)
                return;
            pressMoved = true;
            dragSelectArmed = false;
            deselectOnRelease = false;
        }
        setMouseCursor (ZantuLook::dragCursor (Mods::option (e.mods)));
        if (pressTarget == 3 && ! iconPressDragging)
        {
            iconPressDragging = true;
            repaint (iconArea);
        }
        if (pressTarget == 3)
            trackIconDropTarget (e.getScreenPosition());
        return;
    }
    if (! sectionLifted && continueDragSelect (e))
        return;
    if (! sectionLifted && stripDragArmed)
    {
        // A drag from the name moves the strip among the strips; the main window places it.
        if (! stripDragActive)
        {
            const auto d = e.getPosition() - pressPos;
            if ((int) std::hypot ((double) d.x, (double) d.y) < 5)
                return;
            stripDragActive = true;
            // A strip on the move gives up its pending lift, so holding still in mid-drag cannot
            // pick up a section.
            pressedSection = -1;
            liftTimer.stopTimer();
            if (onStripDragStart)
                onStripDragStart (this);
        }
        if (onStripDragMove)
            onStripDragMove (this, e.getScreenPosition());
        return;
    }
    if (! sectionLifted)
        return;
    liftMouseY = e.y;
    // Finds the first other section whose middle is below the pointer. For one at y 100 and 40
    // high the middle is 120: a pointer at 119 drops before it, one at 120 looks further. If none
    // is found, -1 means the end.
    auto place = -1;
    for (const auto id : sectionOrder())
    {
        const auto a = sectionArea (id);
        if (id != pressedSection && a.getWidth() > 0 && a.getHeight() > 0 && a.getY() + a.getHeight() / 2 > e.y)
        {
            place = id;
            break;
        }
    }
    dropBeforeSection = place;
    repaint();
}

void ChannelStrip::mouseUp (const juce::MouseEvent& e)
{
    liftTimer.stopTimer();
    stripDragArmed = false;
    if (std::exchange (stripDragActive, false))
    {
        pressTarget = 0;
        pressedSection = -1;
        deselectOnRelease = false;
        if (onStripDrop)
            onStripDrop (this, e.getScreenPosition());
        return;
    }
    if (sectionLifted)
    {
        // Both values are kept aside because the drag state is reset before placeSection runs.
        const auto lifted = pressedSection, place = dropBeforeSection;
        liftImage = {};
        sectionLifted = false;
        pressedSection = -1;
        dropBeforeSection = -2;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
        if (lifted >= 0 && place != -2)
        {
            const auto& order = sectionOrder();
            // In an order of 4, 2, 0, dropping 2 before 0 or 0 at the end changes nothing, while
            // dropping 4 before 0 gives 2, 4, 0.
            const auto it = std::find (order.begin(), order.end(), lifted);
            // Dropped right back where it was: nothing moves.
            const auto unchanged = it != order.end()
                                   && ((place == -1 && std::next (it) == order.end())
                                       || (std::next (it) != order.end() && *std::next (it) == place));
            if (! unchanged)
                placeSection (lifted, place);
        }
        pressTarget = 0;
        dragSelectArmed = false;
        dragSelectActive = false;
        deselectOnRelease = false;
        return;
    }
    pressedSection = -1;
    if (std::exchange (groupPressPending, false))
    {
        const auto d = e.getPosition() - pressPos;
        // Cut to a whole number as well, but here 5 still counts as a click: (4, 4) measures 5.66,
        // becomes 5 and opens the menu.
        if ((int) std::hypot ((double) d.x, (double) d.y) <= 5)
            showGroupMenu();
        return;
    }

    if (pressMoved)
    {
        // An Insert or Sends header dragged onto another strip carries all its used slots.
        const auto grabbed = std::exchange (pressTarget, 0);
        pressMoved = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        if (grabbed == 1 || grabbed == 2)
        {
            // Option counts if it is held in the release event or on the keyboard at this moment.
            dropSectionSlotsAt (grabbed, e.getScreenPosition(),
                                Mods::option (e.mods) || Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime()));
            return;
        }
        if (iconPressDragging)
        {
            iconPressDragging = false;
            repaint (iconArea);
            dropIconAt (e.getScreenPosition(), Mods::option (e.mods) || Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime()));
        }
        return;
    }
    // Reached only when the press never moved far enough to drag, so this is a plain click on the
    // icon.
    if (pressTarget == 3)
    {
        pressTarget = 0;
        showIconPicker();
        return;
    }
    pressTarget = 0;
    finishPressSelection();
}

void ChannelStrip::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (nameArea.contains (e.getPosition()))
        showNameEditor();
}
