// What a press on the strip's painted surface selects or opens: the popup
// press table (which menu a right-click in each area opens), the selection by
// plain, Shift and Command clicks with its release rule, the drag selection
// across strips, the peak readout's reset, the fold toggles, and the icon
// dropped on another strip (and which strip is under it). The press, drag and release order lives in
// StripClicks.cpp, which calls these. Message thread.

#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>

ChannelStrip* ChannelStrip::dragSelectStrip = nullptr;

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

ChannelStrip::PopupTarget ChannelStrip::popupTargetAt (juce::Point<int> p) const
{
    using K = PopupTarget::Kind;
    const auto faderHead = juce::Rectangle<int> (faderArea.getX() + 4, faderArea.getY() + 4, std::max (faderArea.getWidth() - 8, 0),
                                                 std::min (std::max (faderArea.getHeight() - 8, 0), 12));
    const bool busStrip = type() == Group || type() == Master;
    if (nameArea.contains (p))
        return { K::stripMenu };
    if (groupArea.contains (p))
        return { K::groupMenu };
    if (faderSection.meterArea.contains (p))
        return { K::meterMenu };
    if (faderHead.contains (p))
        return { K::sectionMenu, 0 };
    if (inHeader (panArea, p))
        return { K::sectionMenu, 1 };
    if (inHeader (outputArea, p))
        return { K::sectionMenu, 2 };
    if (inHeader (sendsArea, p))
        return { K::sectionMenu, 3 };
    if (inHeader (insertArea, p))
        return { K::sectionMenu, 4 };
    if (! busStrip && inHeader (inputArea, p))
        return { K::sectionMenu, 5 };
    if (inHeader (filterArea, p))
        return { K::sectionMenu, 6 };
    if (iconArea.contains (p))
        return { K::iconMenu };
    if (controlArea.contains (p))
        return { K::elementMenu, 10 };
    if (presetArea.contains (p))
        return { K::elementMenu, 1 };
    if (latencyArea.contains (p) && sectionShown[5])
        return { K::elementMenu, 5 };
    if (panArea.contains (p))
        return { K::sectionMenu, 1 };
    if (outputArea.contains (p))
        return { K::sectionMenu, 2 };
    if (insertArea.contains (p))
        return { K::sectionMenu, 4 };
    if (sendsArea.contains (p))
        return { K::sectionMenu, 3 };
    if (filterArea.contains (p))
        return { K::sectionMenu, 6 };
    if (inputArea.contains (p))
        return busStrip ? PopupTarget { K::elementMenu, 0 } : PopupTarget { K::sectionMenu, 5 };
    if (faderArea.contains (p))
        return { K::faderMenu };
    return { K::stripMenu };
}

void ChannelStrip::openPopupTarget (PopupTarget target)
{
    using K = PopupTarget::Kind;
    switch (target.kind)
    {
        case K::stripMenu:
            stripMenu.showStripMenu ({});
            break;
        case K::groupMenu:
            showGroupMenu();
            break;
        case K::meterMenu:
            areaMenus.showMeterMenu();
            break;
        case K::sectionMenu:
            areaMenus.showSectionMenu (target.arg);
            break;
        case K::iconMenu:
            areaMenus.showIconMenu();
            break;
        case K::elementMenu:
            showElementMenu (target.arg);
            break;
        case K::faderMenu:
            areaMenus.showFaderMenu();
            break;
    }
}

bool ChannelStrip::pressOnPaintedControl (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (faderSection.peakArea.contains (p))
    {
        auto* parent = getParentComponent();
        if (Mods::option (e.mods) && parent != nullptr)
        {
            for (auto* child : parent->getChildren())
                if (auto* s = dynamic_cast<ChannelStrip*> (child))
                    s->faderSection.resetPeakHold();
        }
        else
        {
            faderSection.resetPeakHold();
        }
        return true;
    }

    const auto fold = juce::Rectangle<int>::leftTopRightBottom (latencyArea.getX() + latencyArea.getWidth() / 2, latencyArea.getY() - 5,
                                                                latencyArea.getRight(),
                                                                latencyArea.getY() + std::max (latencyArea.getHeight(), -10) + 5);
    const bool instrumentOuts = type() == Instrument && extraOutAuxCount > 0;
    if (fold.contains (p) && (instrumentOuts || vcaHead() || stackHead()))
    {
        if (instrumentOuts)
        {
            if (onToggleInstrumentOutputs != nullptr)
                onToggleInstrumentOutputs();
        }
        else if (vcaHead())
        {
            if (onToggleVcaCollapsed != nullptr)
                onToggleVcaCollapsed();
        }
        else if (onToggleStackCollapsed != nullptr)
        {
            onToggleStackCollapsed();
        }
        return true;
    }
    return false;
}

void ChannelStrip::pressSelect (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    pressOutsideName = ! nameArea.contains (p);
    const bool shift = Mods::shift (e.mods), command = Mods::command (e.mods);
    if (pressOutsideName && ! shift && ! command)
    {
        dragSelectArmed = true;
        auto* parent = getParentComponent();
        pressXInParent = parent != nullptr ? parent->getLocalPoint (this, p).x : 0;
    }

    auto* anchor = selectionAnchor;
    if (! shift && ! command)
    {
        if (selected)
        {
            deselectOnRelease = true;
            return;
        }
        clearSelection();
        setSelected (true);
        selectionAnchor = this;
        return;
    }
    if (shift)
    {
        const bool usable = anchor != nullptr && anchor != this && anchor->selected && anchor->isVisible()
                            && anchor->getParentComponent() == getParentComponent();
        clearSelection();
        if (usable)
        {
            selectionAnchor = anchor;
            anchor->selectRangeTo (*this);
        }
        else
        {
            setSelected (true);
            selectionAnchor = this;
        }
        return;
    }
    // Command toggles this strip alone.
    if (selected)
    {
        setSelected (false);
        if (selectionAnchor == this)
            selectionAnchor = selectedStrips.empty() ? nullptr : selectedStrips.back();
    }
    else
    {
        setSelected (true);
        selectionAnchor = this;
    }
}

bool ChannelStrip::continueDragSelect (const juce::MouseEvent& e)
{
    if (! dragSelectArmed)
        return false;
    if (! dragSelectActive)
    {
        if ((int) std::lround (std::abs ((double) (e.x - pressPos.x))) < dragSelectDistance)
            return true;
        dragSelectActive = true;
        dragSelectStrip = this;
        deselectOnRelease = false;
    }
    if (auto* parent = getParentComponent())
        selectStripsInSpan (parent, pressXInParent, parent->getLocalPoint (this, e.getPosition()).x);
    return true;
}

void ChannelStrip::finishPressSelection()
{
    dragSelectArmed = false;
    dragSelectActive = false;
    if (dragSelectStrip == this)
        dragSelectStrip = nullptr;
    if (std::exchange (deselectOnRelease, false) && selectedStrips.size() == 1 && selectedStrips.front() == this && ! pressOutsideName)
    {
        setSelected (false);
        selectionAnchor = nullptr;
    }
}

void ChannelStrip::trackIconDropTarget (juce::Point<int> screenPos)
{
    auto* target = stripUnderMouse (screenPos);
    auto* old = iconDropTarget.getComponent();
    if (target == old)
        return;
    iconDropTarget = target;
    // The strips draw the highlight of the target's icon area.
    if (old != nullptr)
        old->repaint (old->iconArea);
    if (target != nullptr)
        target->repaint (target->iconArea);
}

void ChannelStrip::dropIconAt (juce::Point<int> screenPos, bool copy)
{
    auto* target = stripUnderMouse (screenPos);
    if (auto* old = iconDropTarget.getComponent())
        old->repaint();
    iconDropTarget = nullptr;
    repaint();
    if (target == nullptr || iconId() <= 0)
        return;
    target->setIcon (iconId());
    if (! copy)
        setIcon (0);
    A11y::announce (tr ("Icon ") + (copy ? tr ("copied to ") : tr ("moved to ")) + target->name());
}

void ChannelStrip::selectStripsInSpan (juce::Component* container, int x1, int x2)
{
    if (container == nullptr)
        return;
    clearSelection();
    selectionAnchor = nullptr;
    const int lo = std::min (x1, x2), hi = std::max (x1, x2);
    for (auto* child : container->getChildren())
        if (auto* s = dynamic_cast<ChannelStrip*> (child); s != nullptr && s->isVisible() && s->getX() <= hi && lo < s->getRight())
        {
            s->setSelected (true);
            if (selectionAnchor == nullptr)
                selectionAnchor = s;
        }
}

void ChannelStrip::selectRangeTo (ChannelStrip& other)
{
    auto* parent = getParentComponent();
    if (parent == nullptr || other.getParentComponent() != parent)
        return;
    std::vector<ChannelStrip*> list;
    for (auto* child : parent->getChildren())
        if (auto* s = dynamic_cast<ChannelStrip*> (child); s != nullptr && (s->isVisible() || s == this || s == &other))
            list.push_back (s);
    std::stable_sort (list.begin(), list.end(), [] (const ChannelStrip* a, const ChannelStrip* b)
                      { return a->getX() < b->getX(); });
    const auto a = std::find (list.begin(), list.end(), this), b = std::find (list.begin(), list.end(), &other);
    if (a == list.end() || b == list.end())
        return;
    for (auto it = std::min (a, b); it <= std::max (a, b); ++it)
        (*it)->setSelected (true);
}

void ChannelStrip::enterPresetMode()
{
    if (presetModeStrip == this)
        return;
    auto* previous = presetModeStrip.getComponent();
    presetModeStrip = this;
    if (previous != nullptr)
        previous->repaint();
    repaint();
    A11y::announce (name() + tr (": preset mode, left and right change the preset"));
}

namespace
{
/** Wheel gestures: a pause this long starts a new one, classified by its first event. */
constexpr double wheelGesturePauseMs = 150.0;
double lastWheelMs = -1.0e9;
bool horizontalWheelGesture = false;
} // namespace

void ChannelStrip::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheelForwarding)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (now - lastWheelMs > wheelGesturePauseMs)
        horizontalWheelGesture = std::abs (wheel.deltaX) > std::abs (wheel.deltaY);
    lastWheelMs = now;
    // A sideways gesture scrolls the mixer for all its events, even ones that turn vertical.
    if (horizontalWheelGesture)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const auto p = e.getPosition();
    juce::Viewport* view = insertArea.contains (p) ? &insertViewport : sendsArea.contains (p) ? &sendViewport
                                                                                              : nullptr;
    const bool before = std::exchange (wheelForwarding, true);
    if (view != nullptr)
        view->mouseWheelMove (e.getEventRelativeTo (view), wheel);
    else
        juce::Component::mouseWheelMove (e, wheel);
    wheelForwarding = before;
}

ChannelStrip* ChannelStrip::stripUnderMouse (juce::Point<int> screenPos) const
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return nullptr;
    for (auto* child : parent->getChildren())
        if (auto* s = dynamic_cast<ChannelStrip*> (child);
            s != nullptr && s != this && s->isShowing() && s->contains (s->getLocalPoint (nullptr, screenPos)))
            return s;
    return nullptr;
}
