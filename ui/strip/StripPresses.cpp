// What a press on the strip's own surface does, in the order the strip's mouse overrides run
// it: the press that lifts a section held still and moves it in the shared section order,
// the popup press table, the selection by plain, Shift and Command clicks with its release
// rule, the drag selection across strips, the strip drag from the name, the icon dragged onto
// another strip, the peak readout's reset and the fold toggles; and the plain click on any
// child that selects the strip alone. Message thread.

#include "ui/strip/StripPresses.h"

#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/Cursors.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripBands.h"
#include "ui/strip/StripContextMenu.h"
#include "ui/strip/StripEditors.h"
#include "ui/strip/StripHooks.h"
#include "ui/strip/StripIdentity.h"
#include "ui/strip/sections/FaderSection.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Sorts the strip's mouse events into gestures. mouseDown records where the press began and arms
// the candidates: a section lift, a header or icon grab, a drag from the name, a drag selection.
// mouseDrag settles on one when the pointer has moved far enough, and mouseUp completes it. A lift
// is decided by LiftTimer instead, because a mouse held still sends no drag events. The methods
// share the press fields, so the order in which they test them decides which gesture wins.
// Selection, most menus and the other strips are reached through Host.
const StripPresses* StripPresses::dragSelectStrip = nullptr;

namespace
{
/** The top of a section whose press counts as its header. */
constexpr int headerHeight = 16;
constexpr int dragSelectDistance = 5;

// The lower edge is exclusive: for a section at y 100 the header is y 100 to 115. A section less
// than 16 px high is header throughout.
bool inHeader (juce::Rectangle<int> r, juce::Point<int> p)
{
    return r.contains (p) && p.y < r.getY() + headerHeight;
}
} // namespace

// Keeps references, so everything handed in has to outlive this object.
StripPresses::StripPresses (Channel& channelIn, StripBands& bandsIn, FaderSection& faderIn, StripIdentity& identityIn, StripEditors& editorsIn,
                            StripContextMenu& stripMenuIn, StripHooks& hooksIn, Host& hostIn)
    : channel (channelIn), bands (bandsIn), fader (faderIn), identity (identityIn), editors (editorsIn), stripMenu (stripMenuIn), hooks (hooksIn), host (hostIn)
{
}

StripPresses::~StripPresses()
{
    // The static pointer would dangle if the strip were deleted in the middle of its drag
    // selection.
    if (dragSelectStrip == this)
        dragSelectStrip = nullptr;
}

void StripPresses::ChildClickSelect::mouseDown (const juce::MouseEvent& e)
{
    auto& surface = presses.host.stripComponent();
    if (e.eventComponent == &surface)
        return; // the strip's own press handles that
    if (Mods::shift (e.mods) || Mods::control (e.mods) || Mods::option (e.mods) || Mods::command (e.mods) || Mods::popupClick (e))
        return;
    // A strip that is already selected is left as it is, so using a control on it doesn't break up
    // a multiple selection.
    if (presses.host.isSelected() || ! surface.isVisible())
        return;

    presses.host.selectAlone();
}

//==================================================================================================
StripPresses::LiftTimer::Probe StripPresses::LiftTimer::probe;

juce::uint32 StripPresses::LiftTimer::now()
{
    // mouseDown stamps the press through this function too, so both ends of the hold come from the
    // same clock, real or fake.
    return probe.now != nullptr ? probe.now() : juce::Time::getMillisecondCounter();
}

// Each tick first checks that the press still stands, then that the pointer has stayed near it,
// then the time held. The lift comes at the first tick that finds 500 ms passed: with exact 40 ms
// ticks that is the 13th, at 520 ms.
void StripPresses::LiftTimer::timerCallback()
{
    auto& s = presses;
    auto& surface = s.host.stripComponent();
    const auto buttonDown = probe.buttonDown != nullptr ? probe.buttonDown (surface) : surface.isMouseButtonDown (false);
    if (s.pressedSection < 0 || ! buttonDown)
    {
        stopTimer();
        return;
    }
    // A tick carries no mouse event, so the position is asked of the desktop and converted to
    // strip coordinates, the ones pressPos is in.
    const auto screen = probe.mouseOnScreen != nullptr ? probe.mouseOnScreen() : juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const auto mouse = surface.getLocalPoint (nullptr, screen).roundToInt();
    const auto d = mouse - s.pressPos;
    // The distance is cut to a whole number: 5 across and 4 down is 6.4, read as 6, and the hold
    // goes on; 5 and 5 is 7.07 and cancels it. The other gestures armed by the press stay armed.
    if ((int) std::hypot ((double) d.x, (double) d.y) >= cancelDistance)
    {
        s.pressedSection = -1;
        stopTimer();
        return;
    }
    // The counter wraps after 49 days; the unsigned difference still measures the hold.
    if (now() - s.pressTimeMs < holdMs)
        return;
    stopTimer();
    s.liftSection (mouse.y);
}

int StripPresses::sectionAt (juce::Point<int> p) const
{
    for (const auto id : StripView::sectionOrder())
    {
        const auto area = bands.sectionArea (id);
        if (area.getWidth() > 0 && area.getHeight() > 0 && area.contains (p))
            return id;
    }
    return -1;
}

float StripPresses::pictureScaleOf (const juce::Component& component)
{
    // The transforms up to the window, the window's desktop scale (the UI zoom, the global one
    // for a component on no window) and the display's own.
    juce::AffineTransform transform;
    const juce::Component* top = &component;
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        // Works from the component outwards, so each parent's transform is applied after its
        // child's.
        transform = transform.followedBy (c->getTransform());
        top = c;
    }
    // The determinant is an area factor and its root the length factor: a transform that doubles
    // both axes has determinant 4 and gives 2, which a desktop scale of 1.5 makes 3. The absolute
    // value allows for mirrored transforms, whose determinant is negative.
    auto scale = std::sqrt (std::abs (transform.getDeterminant()))
                 * (top->isOnDesktop() ? top->getDesktopScaleFactor() : juce::Desktop::getInstance().getGlobalScaleFactor());
    if (const auto* peer = top->getPeer())
        scale *= (float) peer->getPlatformScaleFactor();
    // A zero, infinite or NaN scale falls back to 1. The clamp bounds the size of the picture
    // taken at this scale.
    return std::isfinite (scale) && scale > 0.0f ? std::clamp (scale, 0.25f, 8.0f) : 1.0f;
}

void StripPresses::liftSection (int mouseY)
{
    auto& surface = host.stripComponent();
    const auto area = bands.sectionArea (pressedSection);
    liftScale = pictureScaleOf (surface);
    // Taken before sectionLifted is set, since the strip paints differently once it is. An empty
    // area gives a null image.
    liftImage = area.isEmpty() ? juce::Image() : surface.createComponentSnapshot (area, true, liftScale);
    liftMouseY = mouseY;
    // How far below the section's top the pointer holds it: 15 for a section at y 200 grabbed at y
    // 215.
    liftGrabOffset = mouseY - area.getY();
    sectionLifted = true;
    // From here the lift owns the press. The group menu, header or icon grab, drag selection and
    // deselection that mouseDown may have armed are dropped, so the coming drag and release don't
    // set them off. The place of -2 lets a release without a drag leave the order alone.
    groupPressPending = false;
    dropBeforeSection = -2;
    pressTarget = 0;
    pressMoved = false;
    dragSelectArmed = false;
    deselectOnRelease = false;
    surface.setMouseCursor (ZantuLook::draggingHandCursor());
    surface.repaint();
    A11y::announce (tr ("Section lifted: drag it, then release"));
}

void StripPresses::mouseDown (const juce::MouseEvent& e)
{
    // The top 14 px of the preset area enter preset mode. There is no return, so the press goes on
    // to be handled like another, selection included.
    if (! Mods::popupClick (e) && bands.presetArea.contains (e.getPosition()) && e.y < bands.presetArea.getY() + 14)
        host.enterPresetMode();
    pressPos = e.getPosition();
    pressMoved = false;
    dragSelectArmed = false;
    dragSelectActive = false;
    stripDragActive = false;
    stripDragArmed = false;
    // A popup press opens its menu at once and starts no lift or drag. pressPos has to be set by
    // now, since the popup table is looked up with it.
    if (Mods::popupClick (e))
    {
        pressTarget = 0;
        openPopupTarget (popupTargetAt (pressPos));
        return;
    }
    stripDragArmed = bands.nameArea.contains (pressPos);
    const auto inHeader = [this] (juce::Rectangle<int> r)
    { return r.contains (pressPos) && pressPos.y < r.getY() + 16; };
    // A header grab doesn't end the press: it goes on to pressSelect, so a click on a header still
    // selects the strip.
    pressTarget = inHeader (bands.insertArea) ? 1 : inHeader (bands.sendsArea) ? 2
                                                                               : 0;
    sectionLifted = false;
    dropBeforeSection = -2;

    const auto plain = ! Mods::shift (e.mods) && ! Mods::option (e.mods) && ! Mods::command (e.mods);
    pressedSection = plain ? sectionAt (pressPos) : -1;
    pressTimeMs = LiftTimer::now();
    // Started ahead of the early returns below, so a press held on the icon or the group area can
    // lift the section it lies in.
    if (pressedSection >= 0)
        liftTimer.startTimer (LiftTimer::intervalMs);

    // This return and the ones after it skip pressSelect, so such presses leave the selection as
    // it is.
    if (pressOnPaintedControl (e))
        return;
    // A click on the icon opens the picker on release, unless the press turns into a drag.
    if (host.iconArea().contains (pressPos))
    {
        pressTarget = 3;
        return;
    }
    if (bands.groupArea.contains (pressPos))
    {
        // The menu waits for the release, which leaves time for a held press to become a lift.
        groupPressPending = true;
        return;
    }
    if ((channel.identity().type == ChannelStrip::Audio || channel.identity().type == ChannelStrip::Aux) && ! bands.inputArea.isEmpty() && bands.monoStereoArea.contains (pressPos))
    {
        host.toggleInputStereo();
        return;
    }
    pressSelect (e);
}

void StripPresses::mouseDrag (const juce::MouseEvent& e)
{
    if (! sectionLifted && pressTarget != 0)
    {
        if (! pressMoved)
        {
            const auto d = e.getPosition() - pressPos;
            // 3 across and 4 down is exactly 5 and starts the drag; 3 and 3 is 4.2, read as 4, and
            // doesn't. Once pressMoved is set the distance isn't tested again, so dragging back to
            // the start doesn't undo it.
            if ((int) std::hypot ((double) d.x, (double) d.y) < 5)
                return;
            pressMoved = true;
            // pressSelect may have armed these on the same press; the grab takes precedence over
            // both.
            dragSelectArmed = false;
            deselectOnRelease = false;
        }
        // Set again on each drag event so that the cursor follows Option being pressed or let go
        // midway.
        host.stripComponent().setMouseCursor (ZantuLook::dragCursor (Mods::option (e.mods)));
        if (pressTarget == 3 && ! iconPressDragging)
        {
            iconPressDragging = true;
            host.stripComponent().repaint (host.iconArea());
        }
        if (pressTarget == 3)
            trackIconDropTarget (e.getScreenPosition());
        return;
    }
    // An armed drag selection takes the event even before its 5 px are reached. It is armed by
    // presses outside the name and the strip drag by presses on it, so the two don't compete.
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
            // Ends the pending lift; otherwise a pause in the drag could lift a section while the
            // strip itself is being moved.
            pressedSection = -1;
            liftTimer.stopTimer();
            host.stripDragStarted();
        }
        host.stripDragMoved (e.getScreenPosition());
        return;
    }
    if (! sectionLifted)
        return;
    liftMouseY = e.y;
    // Looks for the first other section whose middle lies below the pointer. With middles at 50,
    // 150 and 250 and the pointer at 120 the place is the second section; with the pointer at 250
    // or lower it stays -1, the end.
    auto place = -1;
    for (const auto id : StripView::sectionOrder())
    {
        const auto a = bands.sectionArea (id);
        if (id != pressedSection && a.getWidth() > 0 && a.getHeight() > 0 && a.getY() + a.getHeight() / 2 > e.y)
        {
            place = id;
            break;
        }
    }
    dropBeforeSection = place;
    host.stripComponent().repaint();
}

void StripPresses::mouseUp (const juce::MouseEvent& e)
{
    // Stopped whichever gesture is ending, so no later tick can lift a section from a finished
    // press.
    liftTimer.stopTimer();
    stripDragArmed = false;
    if (std::exchange (stripDragActive, false))
    {
        pressTarget = 0;
        pressedSection = -1;
        // A press on the name of a selected strip has armed this; left set, it would be carried
        // over to a later release.
        deselectOnRelease = false;
        host.stripDropped (e.getScreenPosition());
        return;
    }
    if (sectionLifted)
    {
        // Copied first, because the fields are reset before the drop is worked out.
        const auto lifted = pressedSection, place = dropBeforeSection;
        liftImage = {};
        sectionLifted = false;
        pressedSection = -1;
        dropBeforeSection = -2;
        host.stripComponent().setMouseCursor (juce::MouseCursor::NormalCursor);
        host.stripComponent().repaint();
        // A place of -2 means the section was lifted and let go without a drag, so it stays where
        // it was.
        if (lifted >= 0 && place != -2)
        {
            const auto& order = StripView::sectionOrder();
            const auto it = std::find (order.begin(), order.end(), lifted);
            // Dropped right back where it was: nothing moves.
            const auto unchanged = it != order.end()
                                   && ((place == -1 && std::next (it) == order.end())
                                       || (std::next (it) != order.end() && *std::next (it) == place));
            if (! unchanged)
                StripView::placeSection (lifted, place);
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
        // Cut to a whole number, so a release just under 6 px away still counts as a click.
        // Farther off, the press ends without a menu.
        if ((int) std::hypot ((double) d.x, (double) d.y) <= 5)
            host.showGroupMenu();
        return;
    }

    if (pressMoved)
    {
        // An Insert or Sends header dragged onto another strip carries all its used slots.
        const auto grabbed = std::exchange (pressTarget, 0);
        pressMoved = false;
        host.stripComponent().setMouseCursor (juce::MouseCursor::NormalCursor);
        if (grabbed == 1 || grabbed == 2)
        {
            // Option is read from the event and from the live keyboard state; either one makes the
            // drop a copy.
            host.dropSectionSlotsAt (grabbed, e.getScreenPosition(),
                                     Mods::option (e.mods) || Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime()));
            return;
        }
        if (iconPressDragging)
        {
            iconPressDragging = false;
            host.stripComponent().repaint (host.iconArea());
            dropIconAt (e.getScreenPosition(), Mods::option (e.mods) || Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime()));
        }
        return;
    }
    if (pressTarget == 3)
    {
        pressTarget = 0;
        editors.showIconPicker();
        return;
    }
    pressTarget = 0;
    finishPressSelection();
}

void StripPresses::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (bands.nameArea.contains (e.getPosition()))
        editors.showNameEditor();
}

// Where areas overlap, the order of the tests decides. Name, group and meter come first, then the
// section headers, then the icon and the small areas, then whole sections, so that a narrow target
// isn't hidden by the section around it. A point in none of them gets the strip menu.
StripPresses::PopupTarget StripPresses::popupTargetAt (juce::Point<int> p) const
{
    using K = PopupTarget::Kind;
    // A band 12 px high, set in by 4 px: a fader area at (0, 300), 80 wide and 200 high, gives 72
    // by 12 at (4, 304). The inner limits keep a tiny area from giving a negative size.
    const auto faderHead = juce::Rectangle<int> (bands.faderArea.getX() + 4, bands.faderArea.getY() + 4, std::max (bands.faderArea.getWidth() - 8, 0),
                                                 std::min (std::max (bands.faderArea.getHeight() - 8, 0), 12));
    const bool busStrip = channel.identity().type == ChannelStrip::Group || channel.identity().type == ChannelStrip::Master;
    if (bands.nameArea.contains (p))
        return { K::stripMenu };
    if (bands.groupArea.contains (p))
        return { K::groupMenu };
    if (fader.meterArea.contains (p))
        return { K::meterMenu };
    if (faderHead.contains (p))
        return { K::sectionMenu, 0 };
    if (inHeader (bands.panArea, p))
        return { K::sectionMenu, 1 };
    if (inHeader (bands.outputArea, p))
        return { K::sectionMenu, 2 };
    if (inHeader (bands.sendsArea, p))
        return { K::sectionMenu, 3 };
    if (inHeader (bands.insertArea, p))
        return { K::sectionMenu, 4 };
    // Group and Master strips skip this test, so a press on their input header can reach the input
    // area test near the end, which gives them an element menu.
    if (! busStrip && inHeader (bands.inputArea, p))
        return { K::sectionMenu, 5 };
    if (inHeader (bands.filterArea, p))
        return { K::sectionMenu, 6 };
    if (host.iconArea().contains (p))
        return { K::iconMenu };
    if (bands.controlArea.contains (p))
        return { K::elementMenu, 10 };
    if (bands.presetArea.contains (p))
        return { K::elementMenu, 1 };
    if (bands.latencyArea.contains (p) && StripView::sectionShown[5])
        return { K::elementMenu, 5 };
    if (bands.panArea.contains (p))
        return { K::sectionMenu, 1 };
    if (bands.outputArea.contains (p))
        return { K::sectionMenu, 2 };
    if (bands.insertArea.contains (p))
        return { K::sectionMenu, 4 };
    if (bands.sendsArea.contains (p))
        return { K::sectionMenu, 3 };
    if (bands.filterArea.contains (p))
        return { K::sectionMenu, 6 };
    if (bands.inputArea.contains (p))
        return busStrip ? PopupTarget { K::elementMenu, 0 } : PopupTarget { K::sectionMenu, 5 };
    if (bands.faderArea.contains (p))
        return { K::faderMenu };
    return { K::stripMenu };
}

void StripPresses::openPopupTarget (PopupTarget target)
{
    using K = PopupTarget::Kind;
    // The argument is used for section and element menus; the other kinds ignore it.
    switch (target.kind)
    {
        case K::stripMenu:
            stripMenu.showStripMenu ({});
            break;
        case K::groupMenu:
            host.showGroupMenu();
            break;
        case K::meterMenu:
            host.showMeterMenu();
            break;
        case K::sectionMenu:
            host.showSectionMenu (target.arg);
            break;
        case K::iconMenu:
            host.showIconMenu();
            break;
        case K::elementMenu:
            host.showElementMenu (target.arg);
            break;
        case K::faderMenu:
            host.showFaderMenu();
            break;
    }
}

bool StripPresses::pressOnPaintedControl (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (fader.peakArea.contains (p))
    {
        auto* parent = host.stripComponent().getParentComponent();
        // Option resets the readouts of the whole row. A strip without a parent resets just its
        // own.
        if (Mods::option (e.mods) && parent != nullptr)
        {
            for (auto* s : host.stripsInRow())
                s->resetPeakHold();
        }
        else
        {
            fader.resetPeakHold();
        }
        return true;
    }

    // The right half of the latency area, made 5 px taller at the top and bottom: an area at (0,
    // 100), 80 wide and 12 high, gives x 40 to 80 and y 95 to 117.
    const auto fold = juce::Rectangle<int>::leftTopRightBottom (bands.latencyArea.getX() + bands.latencyArea.getWidth() / 2, bands.latencyArea.getY() - 5,
                                                                bands.latencyArea.getRight(),
                                                                bands.latencyArea.getY() + std::max (bands.latencyArea.getHeight(), -10) + 5);
    const bool instrumentOuts = channel.identity().type == ChannelStrip::Instrument && host.extraOutputStrips() > 0;
    // Instrument outputs come before a VCA head and that before a stack head, so a strip that is
    // several of these toggles the first. The press counts as used even when the hook is empty.
    if (fold.contains (p) && (instrumentOuts || channel.links().vcaHead || channel.links().stackHead))
    {
        if (instrumentOuts)
        {
            if (hooks.onToggleInstrumentOutputs != nullptr)
                hooks.onToggleInstrumentOutputs();
        }
        else if (channel.links().vcaHead)
        {
            if (hooks.onToggleVcaCollapsed != nullptr)
                hooks.onToggleVcaCollapsed();
        }
        else if (hooks.onToggleStackCollapsed != nullptr)
        {
            hooks.onToggleStackCollapsed();
        }
        return true;
    }
    return false;
}

void StripPresses::pressSelect (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Kept for the release, where finishPressSelection deselects for presses on the name alone.
    pressOutsideName = ! bands.nameArea.contains (p);
    const bool shift = Mods::shift (e.mods), command = Mods::command (e.mods);
    if (pressOutsideName && ! shift && ! command)
    {
        dragSelectArmed = true;
        auto& surface = host.stripComponent();
        auto* parent = surface.getParentComponent();
        // Held in the parent's coordinates, which the strips of the row share, so the span can be
        // compared with neighbouring strips.
        pressXInParent = parent != nullptr ? parent->getLocalPoint (&surface, p).x : 0;
    }

    if (! shift && ! command)
    {
        // Selecting the strip alone at this point would break up a multiple selection on the
        // press, before it is known whether a drag follows.
        if (host.isSelected())
        {
            deselectOnRelease = true;
            return;
        }
        host.selectAlone();
        return;
    }
    // Shift is tested first, so Shift and Command together select a range.
    if (shift)
        host.selectRangeFromAnchor();
    else
        host.toggleInSelection(); // Command toggles this strip alone.
}

bool StripPresses::continueDragSelect (const juce::MouseEvent& e)
{
    if (! dragSelectArmed)
        return false;
    if (! dragSelectActive)
    {
        // Sideways movement alone counts: 3 px across and 40 down still waits. Returning true
        // keeps the event from the gestures tested later in mouseDrag.
        if ((int) std::lround (std::abs ((double) (e.x - pressPos.x))) < dragSelectDistance)
            return true;
        dragSelectActive = true;
        dragSelectStrip = this;
        deselectOnRelease = false;
    }
    auto& surface = host.stripComponent();
    // The span runs from the press to the pointer, so x1 is the larger value when dragging to the
    // left.
    if (auto* parent = surface.getParentComponent())
        host.selectStripsInSpan (pressXInParent, parent->getLocalPoint (&surface, e.getPosition()).x);
    return true;
}

void StripPresses::finishPressSelection()
{
    dragSelectArmed = false;
    dragSelectActive = false;
    if (dragSelectStrip == this)
        dragSelectStrip = nullptr;
    // The exchange stands first so that the flag is cleared even when the other conditions fail.
    // With three strips selected, a click on one's name leaves all three selected.
    if (std::exchange (deselectOnRelease, false) && host.selectedAlone() && ! pressOutsideName)
        host.deselectAlone();
}

void StripPresses::trackIconDropTarget (juce::Point<int> screenPos)
{
    auto* target = host.stripUnderMouse (screenPos);
    auto* old = StripSelection::iconDropTarget.getComponent();
    // Also covers moving on over no strip at all, so repaints happen just when the target changes.
    if (target == old)
        return;
    StripSelection::iconDropTarget = target;
    // The strips draw the highlight of the target's icon area.
    if (old != nullptr)
        old->repaint (old->iconArea);
    if (target != nullptr)
        target->repaint (target->iconArea);
}

void StripPresses::dropIconAt (juce::Point<int> screenPos, bool copy)
{
    auto* target = host.stripUnderMouse (screenPos);
    if (auto* old = StripSelection::iconDropTarget.getComponent())
        old->repaint();
    // Cleared before the early return below, so a drop that lands on no strip doesn't leave a
    // highlight behind.
    StripSelection::iconDropTarget = nullptr;
    host.stripComponent().repaint();
    const auto icon = channel.model().identity().icon;
    if (target == nullptr || icon <= 0)
        return;
    StripIdentity::setIcon (target, icon);
    // A move is a copy followed by clearing this strip's icon with 0, the value the test above
    // treats as no icon.
    if (! copy)
        identity.setIcon (0);
    A11y::announce (tr ("Icon ") + (copy ? tr ("copied to ") : tr ("moved to ")) + target->channel().identity().name);
}
