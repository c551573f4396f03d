/*
 * Keeps the toolbar's arrangement in three lists (order, hidden and bottom) and changes them
 * through a menu or a Ctrl drag. A group's row is derived from the hidden and bottom lists, and
 * its place within the row from the one order that all rows share. Changes are written to the
 * settings when there is a file, and then the frame is laid out again. The dragger collects its
 * state between press and release; the drop marker is painted from that state, and the release
 * turns it into the same placing and moving calls that the menu uses.
 */
#include "mainwindow/toolbar/ToolbarController.h"

#include "mainwindow/ToolbarLogic.h"
#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

using ToolbarGroups::Row;

namespace
{
constexpr int dragThresholdPx = 7, dropTopRowBelowY = 39, dropBottomRowFromBottom = 34;
constexpr int markerButtonHeight = 22, markerTopY = 5, markerBottomFromBottom = 25;

/** The selection colour lightened toward white by 62.5 %, alpha kept. */
juce::Colour lightenedSelection()
{
    const auto c = juce::Colour (selection);
    // Each channel keeps 0.625 of its distance from 255: 55 becomes 130, 255 stays, and 0 becomes
    // 95 because the cast drops the fraction.
    const auto lift = [] (juce::uint8 v)
    { return (juce::uint8) (255.0 - 0.625 * (255.0 - v)); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}
} // namespace

ToolbarController::ToolbarController (Host& hostIn, juce::Component& frameIn, std::unique_ptr<juce::PropertiesFile>& appPropertiesIn)
    : host (hostIn), frame (frameIn), appProperties (appPropertiesIn)
{
}

void ToolbarController::applyToolbarVisibility()
{
    // Visibility is set before the layout runs. Calling resized directly forces a layout although
    // the frame's size has not changed.
    host.showToolbarGroups (toolbarHidden);
    frame.resized();
}

Row ToolbarController::toolbarRowOf (const juce::String& id) const
{
    return ToolbarGroups::rowOf (id, toolbarHidden, toolbarBottom);
}

// The union of the visible components' bounds in a group, empty when none is visible. The drop
// search in mouseUp relies on that to pass over groups that show nothing.
juce::Rectangle<int> ToolbarController::toolbarGroupBounds (const juce::String& id)
{
    juce::Rectangle<int> area;
    for (auto* c : host.toolbarGroupComponents (id))
        if (c->isVisible())
            area = area.isEmpty() ? c->getBounds() : area.getUnion (c->getBounds());
    return area;
}

void ToolbarController::layoutToolbarGroup (const juce::String& id, juce::Rectangle<int>& row, int rowHeight)
{
    const auto components = host.toolbarGroupComponents (id);
    const auto boxes = ToolbarGroups::placeSlots (ToolbarGroups::slotsOf (id, statusWidth), row, rowHeight);
    // Components and boxes are paired by index, so the host has to list a group's components in
    // the order of its slots. Surplus entries on either side are left alone.
    for (size_t i = 0; i < components.size() && i < boxes.size(); ++i)
        components[i]->setBounds (boxes[i]);
}

void ToolbarController::loadToolbarLayout()
{
    auto layout = Toolbar::readLayout (appProperties.get());
    toolbarOrder = layout.order;
    toolbarHidden = layout.hidden;
    toolbarBottom = layout.bottom;
    for (const auto& group : ToolbarGroups::table())
        for (auto* c : host.toolbarGroupComponents (group.id))
        {
            // Removing the dragger first leaves one registration per component when the layout is
            // loaded again. The true below also delivers events from nested children, which is why
            // mouseDown walks up the parents.
            c->removeMouseListener (&toolbarDragger);
            c->addMouseListener (&toolbarDragger, true);
        }
    applyToolbarVisibility();
}

void ToolbarController::paintToolbarDropMarker (juce::Graphics& g)
{
    if (! toolbarDragger.dragging || toolbarDragger.dragX < 0)
        return;
    auto area = toolbarGroupBounds (toolbarDragger.dragGroupId);
    const auto row = toolbarRowOf (toolbarDragger.dragGroupId);
    // When the drop would change rows, the group's own bounds lie in the wrong bar, so the marker
    // takes a fixed height there. In a frame 600 high, a drop in the bottom row gives y 575, and
    // the line runs from 573 to 599.
    if (toolbarDragger.dropRow != 0 && (row == Row::hidden || (int) row != toolbarDragger.dropRow))
        area = area.withY (toolbarDragger.dropRow == 1 ? markerTopY : frame.getHeight() - markerBottomFromBottom).withHeight (markerButtonHeight);
    g.setColour (lightenedSelection());
    g.fillRect (toolbarDragger.dragX - 1, area.getY() - 2, 2, area.getHeight() + 4);
}

void ToolbarController::paintFrame (juce::Graphics& g)
{
    using namespace ToolbarGroups;
    const int W = frame.getWidth(), H = frame.getHeight();
    g.fillAll (juce::Colour (bodyBg));
    g.setColour (juce::Colour (topbarBg));
    // The limit keeps the bar inside a frame that is shorter than it.
    g.fillRect (0, 0, W, juce::jmin (topBarHeight, H));
    // The cast selects the overload taking 0 to 255, where 0x99 is 60 % opacity; a plain int would
    // be ambiguous with the float one.
    g.setColour (juce::Colour (separator).withAlpha ((juce::uint8) 0x99));
    g.fillRect (0, 0, W, 1);
    g.setColour (juce::Colour (separator));
    g.fillRect (0, topBarHeight, W, 1);
    g.setColour (juce::Colour (statusBg));
    // The middle gets what the two bars leave, and zero height rather than a negative one when the
    // frame is too short.
    g.fillRect (0, topBarHeight, W, juce::jmax (H - topBarHeight - bottomRowHeight, 0));
    const int band = juce::jmin (bottomRowHeight, H);
    g.setColour (juce::Colour (topbarBg));
    g.fillRect (0, H - band, W, band);
    g.setColour (juce::Colour (separator));
    g.fillRect (0, H - band, W, 1);
}

//==================================================================================================
void ToolbarController::moveToolbarGroup (const juce::String& id, int newIndex)
{
    // Works on a normalised copy, so an id that is not in it returns with nothing changed or
    // saved.
    auto order = normaliseToolbarOrder (toolbarOrder);
    const int at = order.indexOf (id);
    if (at < 0)
        return;
    order.remove (at);
    // The index counts in the list without the moved group, and the limit uses that shorter size,
    // so the largest value appends. Moving A to 2 in A, B, C, D gives B, C, A, D.
    order.insert (juce::jlimit (0, order.size(), newIndex), id);
    toolbarOrder = order;
    if (auto* s = appProperties.get())
    {
        s->setValue ("toolbarOrder", toolbarOrder.joinIntoString (","));
        s->saveIfNeeded();
    }
    frame.resized();
    frame.repaint();
}

void ToolbarController::placeToolbarGroup (const juce::String& id, int row)
{
    // Leaving both lists first keeps the group in at most one of them. Row 1, the top bar, is
    // stored as absence from both, so it needs no branch below.
    toolbarHidden.removeString (id);
    toolbarBottom.removeString (id);
    if (row == 0)
        toolbarHidden.addIfNotAlreadyThere (id);
    else if (row == 2)
        toolbarBottom.addIfNotAlreadyThere (id);
    saveToolbarLists();
    applyToolbarVisibility();
}

void ToolbarController::saveToolbarLists()
{
    auto* s = appProperties.get();
    if (s == nullptr)
        return;
    // "none" keeps an emptied list apart from a missing key.
    const auto joined = [] (const juce::StringArray& list)
    { return list.isEmpty() ? juce::String ("none") : list.joinIntoString (","); };
    s->setValue ("toolbarHidden", joined (toolbarHidden));
    s->setValue ("toolbarBottom", joined (toolbarBottom));
    s->saveIfNeeded();
}

void ToolbarController::addToolbarMenuItems (juce::PopupMenu& menu)
{
    using ToolbarGroups::MenuIds;
    const auto& groups = ToolbarGroups::table();
    for (int i = 0; i < (int) groups.size(); ++i)
    {
        const auto row = toolbarRowOf (groups[(size_t) i].id);
        juce::PopupMenu sub;
        // Each group owns four place ids, offset by row (0 hidden, 1 top, 2 bottom), and two move
        // ids. For group 3 these are firstPlace + 12 to + 14 and firstMove + 6 and + 7.
        // decodeMenuId has to reverse the same arithmetic.
        sub.addItem ((int) MenuIds::firstPlace + 4 * i + 1, tr ("Top bar"), true, row == Row::top);
        sub.addItem ((int) MenuIds::firstPlace + 4 * i + 2, tr ("Bottom bar"), true, row == Row::bottom);
        sub.addItem ((int) MenuIds::firstPlace + 4 * i, tr ("Hidden"), true, row == Row::hidden);
        sub.addSeparator();
        sub.addItem ((int) MenuIds::firstMove + 2 * i, tr ("Move Left"), row != Row::hidden, false);
        sub.addItem ((int) MenuIds::firstMove + 2 * i + 1, tr ("Move Right"), row != Row::hidden, false);
        menu.addSubMenu (tr (groups[(size_t) i].label), sub, true, nullptr, row != Row::hidden);
    }
    menu.addSeparator();
    menu.addItem ((int) MenuIds::enableAll, tr ("Enable All"));
    menu.addItem ((int) MenuIds::disableAll, tr ("Disable All"));
    menu.addItem ((int) MenuIds::reset, tr ("Reset Toolbar"));
}

bool ToolbarController::handleToolbarMenuResult (int result)
{
    using Kind = ToolbarGroups::MenuChoice::Kind;
    const auto choice = ToolbarGroups::decodeMenuId (result);
    // False tells the caller that the id is not one of the toolbar's.
    if (! choice)
        return false;
    const auto& groups = ToolbarGroups::table();
    switch (choice->kind)
    {
        case Kind::reset:
            toolbarHidden.clear();
            toolbarBottom = juce::StringArray::fromTokens (Toolbar::defaultBottomRow(), ",", "");
            toolbarOrder = juce::StringArray::fromTokens (Toolbar::defaultOrder(), ",", "");
            // Only put into the settings here; the save inside saveToolbarLists writes it out
            // together with the two lists.
            if (auto* s = appProperties.get())
                s->setValue ("toolbarOrder", toolbarOrder.joinIntoString (","));
            saveToolbarLists();
            applyToolbarVisibility();
            break;
        case Kind::enableAll:
            for (const auto& group : groups)
                toolbarHidden.removeString (group.id);
            saveToolbarLists();
            applyToolbarVisibility();
            break;
        case Kind::disableAll:
            // The bottom list is left as it is, so Enable All returns these groups to the rows
            // they had. A group hidden singly through placeToolbarGroup loses its bottom entry and
            // comes back in the top bar.
            for (const auto& group : groups)
                toolbarHidden.addIfNotAlreadyThere (group.id);
            saveToolbarLists();
            applyToolbarVisibility();
            break;
        case Kind::place:
            placeToolbarGroup (groups[(size_t) choice->group].id, (int) choice->row);
            break;
        case Kind::move:
        {
            const juce::String id (groups[(size_t) choice->group].id);
            const auto row = toolbarRowOf (id);
            auto order = normaliseToolbarOrder (toolbarOrder);
            // Steps over groups of other rows, since they share the order. With A top, B bottom
            // and C top, moving A right skips B, finds C at 2 and yields B, C, A. Without a
            // neighbour in that direction nothing moves.
            for (int i = order.indexOf (id) + choice->step; i >= 0 && i < order.size(); i += choice->step)
                if (toolbarRowOf (order[i]) == row)
                {
                    moveToolbarGroup (id, i);
                    break;
                }
            // Read again because the move may have changed the order. The position announced
            // counts only groups of the same row, from 1; A in the example above is 2 of 2.
            order = normaliseToolbarOrder (toolbarOrder);
            int count = 0, position = 0;
            for (const auto& other : order)
                if (toolbarRowOf (other) == row)
                {
                    ++count;
                    if (other == id)
                        position = count;
                }
            A11y::announce (tr (groups[(size_t) choice->group].label) + ", " + juce::String (position) + tr (" of ") + juce::String (count) + ", "
                            + (row == Row::top ? tr ("Top bar") : tr ("Bottom bar")));
            break;
        }
    }
    return true;
}

void ToolbarController::showToolbarMenu (juce::Point<int> at)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Toolbar"));
    addToolbarMenuItems (menu);
    // The point arrives in frame coordinates, but the menu is placed by a screen area, here a
    // single pixel.
    const auto screen = frame.localPointToGlobal (at);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screen.x, screen.y, 1, 1 }).withStandardItemHeight (30),
                        [safe = juce::WeakReference<ToolbarController> (this)] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                safe->handleToolbarMenuResult (result);
                        });
}

//==================================================================================================
void ToolbarController::ToolbarDragger::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    dragX = -1;
    dragGroupId = {};
    // Command is Ctrl here: a Ctrl press that is not a right-button press starts a drag.
    if (! e.mods.isCommandDown() || e.mods.isRightButtonDown())
        return;
    // Climbs from the pressed component to its parents, so a press on a child inside a group's
    // component still finds the group. A press outside every group leaves the id empty, and
    // mouseDrag then ignores the gesture.
    for (const auto& group : ToolbarGroups::table())
        for (auto* c : owner.host.toolbarGroupComponents (group.id))
            for (auto* hit = e.eventComponent; hit != nullptr; hit = hit->getParentComponent())
                if (hit == c)
                    dragGroupId = group.id;
}

void ToolbarController::ToolbarDragger::mouseDrag (const juce::MouseEvent& e)
{
    // Letting go of Ctrl during a drag only freezes the marker; the release still drops at the
    // last position recorded.
    if (dragGroupId.isEmpty() || ! e.mods.isCommandDown())
        return;
    if (! dragging)
    {
        // The threshold applies until the drag has begun, so moving back towards the start does
        // not cancel it.
        if (juce::roundToInt (e.position.getDistanceFrom (e.mouseDownPosition)) < dragThresholdPx)
            return;
        dragging = true;
    }
    // The event is relative to the component it came from, whereas the marker and the group bounds
    // use frame coordinates.
    const auto at = e.getEventRelativeTo (&owner.frame).getPosition();
    dragX = at.x;
    // In a frame 600 high, y up to 38 means the top row, y from 566 the bottom row, and anything
    // between keeps the group's present row. The top test comes first and wins where the zones
    // overlap in a very short frame.
    dropRow = at.y < dropTopRowBelowY ? 1 : at.y >= owner.frame.getHeight() - dropBottomRowFromBottom ? 2
                                                                                                      : (int) owner.toolbarRowOf (dragGroupId);
    owner.frame.repaint();
}

void ToolbarController::ToolbarDragger::mouseUp (const juce::MouseEvent&)
{
    if (dragging && dragGroupId.isNotEmpty())
    {
        // The row change comes before the search below, which compares the group with those of its
        // new row, using their bounds after the new layout.
        if (dropRow != 0 && dropRow != (int) owner.toolbarRowOf (dragGroupId))
            owner.placeToolbarGroup (dragGroupId, dropRow);
        const auto order = normaliseToolbarOrder (owner.toolbarOrder);
        const auto row = owner.toolbarRowOf (dragGroupId);
        // Stays at the end when no group of the row has its centre to the right of the drop.
        int target = order.size();
        for (int i = 0; i < order.size(); ++i)
        {
            if (order[i] == dragGroupId || owner.toolbarRowOf (order[i]) != row)
                continue;
            const auto area = owner.toolbarGroupBounds (order[i]);
            // The group goes before the first neighbour whose centre is past the drop: one at x
            // 100 and 40 wide has its centre at 120, so a drop at 110 lands before it and one at
            // 130 after it.
            if (area.getWidth() > 0 && area.getHeight() > 0 && area.getX() + area.getWidth() / 2 > dragX)
            {
                target = i;
                break;
            }
        }
        // The target was found with the dragged group still in the list, but moveToolbarGroup
        // counts without it. Dropping A before D in A, B, C, D finds 3, which becomes 2 and gives
        // B, C, A, D.
        if (target > order.indexOf (dragGroupId))
            --target;
        owner.moveToolbarGroup (dragGroupId, target);
        A11y::announce (tr ("Toolbar group moved") + ", " + (row == Row::top ? tr ("Top bar") : tr ("Bottom bar")));
    }
    // Runs after a plain click too, so no drag state reaches the next press, and the repaint
    // removes the marker.
    dragging = false;
    dragX = -1;
    dropRow = 0;
    dragGroupId = {};
    owner.frame.repaint();
}
