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

#include <algorithm>
#include <cmath>
#include <utility>

ChannelStrip* StripPresses::dragSelectStrip = nullptr;

namespace
{
/** The top of a section whose press counts as its header. */
constexpr int headerHeight = 16;
constexpr int dragSelectDistance = 5;

bool inHeader (juce::Rectangle<int> r, juce::Point<int> p)
{
    return r.contains (p) && p.y < r.getY() + headerHeight;
}
} // namespace

void StripPresses::ChildClickSelect::mouseDown (const juce::MouseEvent& e)
{
    if (strip == nullptr || e.eventComponent == strip)
        return; // the strip's own press handles that
    if (Mods::shift (e.mods) || Mods::control (e.mods) || Mods::option (e.mods) || Mods::command (e.mods) || Mods::popupClick (e))
        return;
    if (strip->selected || ! strip->isVisible())
        return;

    StripSelection::clearSelection (*strip);
    strip->setSelected (true);
    StripSelection::setAnchor (*strip);
}

//==================================================================================================
StripPresses::LiftTimer::Probe StripPresses::LiftTimer::probe;

juce::uint32 StripPresses::LiftTimer::now()
{
    return probe.now != nullptr ? probe.now() : juce::Time::getMillisecondCounter();
}

void StripPresses::LiftTimer::timerCallback()
{
    auto& s = presses;
    const auto buttonDown = probe.buttonDown != nullptr ? probe.buttonDown (s.strip) : s.strip.isMouseButtonDown (false);
    if (s.pressedSection < 0 || ! buttonDown)
    {
        stopTimer();
        return;
    }
    const auto screen = probe.mouseOnScreen != nullptr ? probe.mouseOnScreen() : juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const auto mouse = s.strip.getLocalPoint (nullptr, screen).roundToInt();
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
    stopTimer();
    s.liftSection (mouse.y);
}

int StripPresses::sectionAt (juce::Point<int> p) const
{
    for (const auto id : StripView::sectionOrder())
    {
        const auto area = strip.bands.sectionArea (id);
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
        transform = transform.followedBy (c->getTransform());
        top = c;
    }
    auto scale = std::sqrt (std::abs (transform.getDeterminant()))
                 * (top->isOnDesktop() ? top->getDesktopScaleFactor() : juce::Desktop::getInstance().getGlobalScaleFactor());
    if (const auto* peer = top->getPeer())
        scale *= (float) peer->getPlatformScaleFactor();
    return std::isfinite (scale) && scale > 0.0f ? std::clamp (scale, 0.25f, 8.0f) : 1.0f;
}

void StripPresses::liftSection (int mouseY)
{
    const auto area = strip.bands.sectionArea (pressedSection);
    liftScale = pictureScaleOf (strip);
    liftImage = area.isEmpty() ? juce::Image() : strip.createComponentSnapshot (area, true, liftScale);
    liftMouseY = mouseY;
    liftGrabOffset = mouseY - area.getY();
    sectionLifted = true;
    groupPressPending = false;
    dropBeforeSection = -2;
    pressTarget = 0;
    pressMoved = false;
    dragSelectArmed = false;
    deselectOnRelease = false;
    strip.setMouseCursor (ZantuLook::draggingHandCursor());
    strip.repaint();
    A11y::announce (tr ("Section lifted: drag it, then release"));
}

void StripPresses::mouseDown (const juce::MouseEvent& e)
{
    if (! Mods::popupClick (e) && strip.bands.presetArea.contains (e.getPosition()) && e.y < strip.bands.presetArea.getY() + 14)
        strip.enterPresetMode();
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
    stripDragArmed = strip.bands.nameArea.contains (pressPos);
    const auto inHeader = [this] (juce::Rectangle<int> r)
    { return r.contains (pressPos) && pressPos.y < r.getY() + 16; };
    pressTarget = inHeader (strip.bands.insertArea) ? 1 : inHeader (strip.bands.sendsArea) ? 2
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
    if (strip.iconArea.contains (pressPos))
    {
        pressTarget = 3;
        return;
    }
    if (strip.bands.groupArea.contains (pressPos))
    {
        groupPressPending = true;
        return;
    }
    if ((strip.channel().identity().type == ChannelStrip::Audio || strip.channel().identity().type == ChannelStrip::Aux) && ! strip.bands.inputArea.isEmpty() && strip.bands.monoStereoArea.contains (pressPos))
    {
        strip.routingMenus.toggleInputStereo();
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
            if ((int) std::hypot ((double) d.x, (double) d.y) < 5)
                return;
            pressMoved = true;
            dragSelectArmed = false;
            deselectOnRelease = false;
        }
        strip.setMouseCursor (ZantuLook::dragCursor (Mods::option (e.mods)));
        if (pressTarget == 3 && ! iconPressDragging)
        {
            iconPressDragging = true;
            strip.repaint (strip.iconArea);
        }
        if (pressTarget == 3)
            trackIconDropTarget (e.getScreenPosition());
        return;
    }
    if (! sectionLifted && continueDragSelect (e))
        return;
    if (! sectionLifted && stripDragArmed)
    {
        // A drag from the strip.name moves the strip among the strips; the main window places it.
        if (! stripDragActive)
        {
            const auto d = e.getPosition() - pressPos;
            if ((int) std::hypot ((double) d.x, (double) d.y) < 5)
                return;
            stripDragActive = true;
            pressedSection = -1;
            liftTimer.stopTimer();
            if (strip.hooks.onStripDragStart)
                strip.hooks.onStripDragStart (&strip);
        }
        if (strip.hooks.onStripDragMove)
            strip.hooks.onStripDragMove (&strip, e.getScreenPosition());
        return;
    }
    if (! sectionLifted)
        return;
    liftMouseY = e.y;
    auto place = -1;
    for (const auto id : StripView::sectionOrder())
    {
        const auto a = strip.bands.sectionArea (id);
        if (id != pressedSection && a.getWidth() > 0 && a.getHeight() > 0 && a.getY() + a.getHeight() / 2 > e.y)
        {
            place = id;
            break;
        }
    }
    dropBeforeSection = place;
    strip.repaint();
}

void StripPresses::mouseUp (const juce::MouseEvent& e)
{
    liftTimer.stopTimer();
    stripDragArmed = false;
    if (std::exchange (stripDragActive, false))
    {
        pressTarget = 0;
        pressedSection = -1;
        deselectOnRelease = false;
        if (strip.hooks.onStripDrop)
            strip.hooks.onStripDrop (&strip, e.getScreenPosition());
        return;
    }
    if (sectionLifted)
    {
        const auto lifted = pressedSection, place = dropBeforeSection;
        liftImage = {};
        sectionLifted = false;
        pressedSection = -1;
        dropBeforeSection = -2;
        strip.setMouseCursor (juce::MouseCursor::NormalCursor);
        strip.repaint();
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
        if ((int) std::hypot ((double) d.x, (double) d.y) <= 5)
            strip.groups.showGroupMenu();
        return;
    }

    if (pressMoved)
    {
        // An Insert or Sends header dragged onto another strip carries all its used slots.
        const auto grabbed = std::exchange (pressTarget, 0);
        pressMoved = false;
        strip.setMouseCursor (juce::MouseCursor::NormalCursor);
        if (grabbed == 1 || grabbed == 2)
        {
            strip.dropSectionSlotsAt (grabbed, e.getScreenPosition(),
                                      Mods::option (e.mods) || Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime()));
            return;
        }
        if (iconPressDragging)
        {
            iconPressDragging = false;
            strip.repaint (strip.iconArea);
            dropIconAt (e.getScreenPosition(), Mods::option (e.mods) || Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime()));
        }
        return;
    }
    if (pressTarget == 3)
    {
        pressTarget = 0;
        strip.editors.showIconPicker();
        return;
    }
    pressTarget = 0;
    finishPressSelection();
}

void StripPresses::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (strip.bands.nameArea.contains (e.getPosition()))
        strip.editors.showNameEditor();
}

StripPresses::PopupTarget StripPresses::popupTargetAt (juce::Point<int> p) const
{
    using K = PopupTarget::Kind;
    const auto faderHead = juce::Rectangle<int> (strip.bands.faderArea.getX() + 4, strip.bands.faderArea.getY() + 4, std::max (strip.bands.faderArea.getWidth() - 8, 0),
                                                 std::min (std::max (strip.bands.faderArea.getHeight() - 8, 0), 12));
    const bool busStrip = strip.channel().identity().type == ChannelStrip::Group || strip.channel().identity().type == ChannelStrip::Master;
    if (strip.bands.nameArea.contains (p))
        return { K::stripMenu };
    if (strip.bands.groupArea.contains (p))
        return { K::groupMenu };
    if (strip.faderSection.meterArea.contains (p))
        return { K::meterMenu };
    if (faderHead.contains (p))
        return { K::sectionMenu, 0 };
    if (inHeader (strip.bands.panArea, p))
        return { K::sectionMenu, 1 };
    if (inHeader (strip.bands.outputArea, p))
        return { K::sectionMenu, 2 };
    if (inHeader (strip.bands.sendsArea, p))
        return { K::sectionMenu, 3 };
    if (inHeader (strip.bands.insertArea, p))
        return { K::sectionMenu, 4 };
    if (! busStrip && inHeader (strip.bands.inputArea, p))
        return { K::sectionMenu, 5 };
    if (inHeader (strip.bands.filterArea, p))
        return { K::sectionMenu, 6 };
    if (strip.iconArea.contains (p))
        return { K::iconMenu };
    if (strip.bands.controlArea.contains (p))
        return { K::elementMenu, 10 };
    if (strip.bands.presetArea.contains (p))
        return { K::elementMenu, 1 };
    if (strip.bands.latencyArea.contains (p) && StripView::sectionShown[5])
        return { K::elementMenu, 5 };
    if (strip.bands.panArea.contains (p))
        return { K::sectionMenu, 1 };
    if (strip.bands.outputArea.contains (p))
        return { K::sectionMenu, 2 };
    if (strip.bands.insertArea.contains (p))
        return { K::sectionMenu, 4 };
    if (strip.bands.sendsArea.contains (p))
        return { K::sectionMenu, 3 };
    if (strip.bands.filterArea.contains (p))
        return { K::sectionMenu, 6 };
    if (strip.bands.inputArea.contains (p))
        return busStrip ? PopupTarget { K::elementMenu, 0 } : PopupTarget { K::sectionMenu, 5 };
    if (strip.bands.faderArea.contains (p))
        return { K::faderMenu };
    return { K::stripMenu };
}

void StripPresses::openPopupTarget (PopupTarget target)
{
    using K = PopupTarget::Kind;
    switch (target.kind)
    {
        case K::stripMenu:
            strip.stripMenu.showStripMenu ({});
            break;
        case K::groupMenu:
            strip.groups.showGroupMenu();
            break;
        case K::meterMenu:
            strip.areaMenus.showMeterMenu();
            break;
        case K::sectionMenu:
            strip.areaMenus.showSectionMenu (target.arg);
            break;
        case K::iconMenu:
            strip.areaMenus.showIconMenu();
            break;
        case K::elementMenu:
            strip.showElementMenu (target.arg);
            break;
        case K::faderMenu:
            strip.areaMenus.showFaderMenu();
            break;
    }
}

bool StripPresses::pressOnPaintedControl (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (strip.faderSection.peakArea.contains (p))
    {
        auto* parent = strip.getParentComponent();
        if (Mods::option (e.mods) && parent != nullptr)
        {
            for (auto* s : strip.place.stripsInRow())
                s->faderSection.resetPeakHold();
        }
        else
        {
            strip.faderSection.resetPeakHold();
        }
        return true;
    }

    const auto fold = juce::Rectangle<int>::leftTopRightBottom (strip.bands.latencyArea.getX() + strip.bands.latencyArea.getWidth() / 2, strip.bands.latencyArea.getY() - 5,
                                                                strip.bands.latencyArea.getRight(),
                                                                strip.bands.latencyArea.getY() + std::max (strip.bands.latencyArea.getHeight(), -10) + 5);
    const bool instrumentOuts = strip.channel().identity().type == ChannelStrip::Instrument && strip.place.extraOutAuxCount > 0;
    if (fold.contains (p) && (instrumentOuts || strip.channel().links().vcaHead || strip.channel().links().stackHead))
    {
        if (instrumentOuts)
        {
            if (strip.hooks.onToggleInstrumentOutputs != nullptr)
                strip.hooks.onToggleInstrumentOutputs();
        }
        else if (strip.channel().links().vcaHead)
        {
            if (strip.hooks.onToggleVcaCollapsed != nullptr)
                strip.hooks.onToggleVcaCollapsed();
        }
        else if (strip.hooks.onToggleStackCollapsed != nullptr)
        {
            strip.hooks.onToggleStackCollapsed();
        }
        return true;
    }
    return false;
}

void StripPresses::pressSelect (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    pressOutsideName = ! strip.bands.nameArea.contains (p);
    const bool shift = Mods::shift (e.mods), command = Mods::command (e.mods);
    if (pressOutsideName && ! shift && ! command)
    {
        dragSelectArmed = true;
        auto* parent = strip.getParentComponent();
        pressXInParent = parent != nullptr ? parent->getLocalPoint (&strip, p).x : 0;
    }

    auto* anchor = StripSelection::anchorOf (strip);
    if (! shift && ! command)
    {
        if (strip.selected)
        {
            deselectOnRelease = true;
            return;
        }
        StripSelection::clearSelection (strip);
        strip.setSelected (true);
        StripSelection::setAnchor (strip);
        return;
    }
    if (shift)
    {
        const bool usable = anchor != nullptr && anchor != &strip && anchor->selected && anchor->isVisible()
                            && anchor->getParentComponent() == strip.getParentComponent();
        StripSelection::clearSelection (strip);
        if (usable)
        {
            StripSelection::setAnchor (*anchor);
            StripSelection::selectRangeTo (*anchor, strip);
        }
        else
        {
            strip.setSelected (true);
            StripSelection::setAnchor (strip);
        }
        return;
    }
    // Command toggles this strip alone.
    if (strip.selected)
    {
        strip.setSelected (false);
        if (anchor == &strip)
        {
            const auto rest = StripSelection::selectionOf (strip);
            if (rest.empty())
                StripSelection::clearAnchor (strip);
            else
                StripSelection::setAnchor (*rest.back());
        }
    }
    else
    {
        strip.setSelected (true);
        StripSelection::setAnchor (strip);
    }
}

bool StripPresses::continueDragSelect (const juce::MouseEvent& e)
{
    if (! dragSelectArmed)
        return false;
    if (! dragSelectActive)
    {
        if ((int) std::lround (std::abs ((double) (e.x - pressPos.x))) < dragSelectDistance)
            return true;
        dragSelectActive = true;
        dragSelectStrip = &strip;
        deselectOnRelease = false;
    }
    if (auto* parent = strip.getParentComponent())
        StripSelection::selectStripsInSpan (strip, pressXInParent, parent->getLocalPoint (&strip, e.getPosition()).x);
    return true;
}

void StripPresses::finishPressSelection()
{
    dragSelectArmed = false;
    dragSelectActive = false;
    if (dragSelectStrip == &strip)
        dragSelectStrip = nullptr;
    if (std::exchange (deselectOnRelease, false) && StripSelection::selectionOf (strip) == std::vector<ChannelStrip*> { &strip } && ! pressOutsideName)
    {
        strip.setSelected (false);
        StripSelection::clearAnchor (strip);
    }
}

void StripPresses::trackIconDropTarget (juce::Point<int> screenPos)
{
    auto* target = strip.stripUnderMouse (screenPos);
    auto* old = StripSelection::iconDropTarget.getComponent();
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
    auto* target = strip.stripUnderMouse (screenPos);
    if (auto* old = StripSelection::iconDropTarget.getComponent())
        old->repaint();
    StripSelection::iconDropTarget = nullptr;
    strip.repaint();
    if (target == nullptr || strip.iconId() <= 0)
        return;
    target->identity.setIcon (strip.iconId());
    if (! copy)
        strip.identity.setIcon (0);
    A11y::announce (tr ("Icon ") + (copy ? tr ("copied to ") : tr ("moved to ")) + target->channel().identity().name);
}
