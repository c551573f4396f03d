// Reordering strips by dragging one sideways. The drag carries the other
// selected strips, the contents of a dragged stack or folder and the Aux
// channels fed by a dragged instrument. While it runs the main window draws a
// picture of the dragged strips under the pointer and a marker at the drop
// slot, and the strips scroll while the pointer nears the viewport's edges;
// the drop moves them as one block, lets folder membership follow the new
// neighbours, records an undo step and announces the new position.
//
// The drag holds its strips by SafePointer: a drag may never see its mouse-up,
// and a strip deleted meanwhile cancels the drag instead of leaving a dangling
// pointer behind.

#include "mainwindow/strips/StripsController.h"

#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>
#include <set>

namespace
{
// In unscaled pixels. A wider block gets no picture at all, and the drag then shows only the
// marker and the darkened strips.
constexpr int maxPictureWidth = 3999;
constexpr int markerWidth = 4;
constexpr int pictureTopGap = 6;
constexpr float pictureOpacity = 0.85f;
constexpr int edgeZonePx = 56, edgeStepMin = 4, edgeStepMaxExtra = 36;

// A strip that has no width yet counts with the common strip width, so that slots, the marker and
// the picture all add up the same numbers.
int widthOf (const ChannelStrip& s)
{
    return s.getWidth() > 0 ? s.getWidth() : stripWidth;
}

bool holds (const std::vector<ChannelStrip*>& list, const ChannelStrip* s)
{
    return std::find (list.begin(), list.end(), s) != list.end();
}
} // namespace

// A boundary belongs to the strip on its right. With widths 80, 80 and 120, x = 79 gives slot 0, x
// = 80 gives slot 1, and x = 280 or more gives 3, the slot after the last strip. A negative x
// gives 0 and an empty list gives 0.
int StripsController::slotForX (const std::vector<int>& visibleWidths, int x)
{
    int sum = 0;
    for (size_t i = 0; i < visibleWidths.size(); ++i)
    {
        sum += visibleWidths[i];
        if (sum > x)
            return (int) i;
    }
    return (int) visibleWidths.size();
}

// Turns a position in the full list into one in the list without the dragged strips. With 6
// strips, 1 and 2 dragged and position 5, two dragged strips lie before it, so the result is 3 and
// the order becomes 0, 3, 4, 1, 2, 5. The upper limit here is 4, the number of strips that stay.
int StripsController::insertionFor (int listPosition, const std::vector<int>& dragIndices, int listLength)
{
    const int below = (int) std::count_if (dragIndices.begin(), dragIndices.end(), [listPosition] (int i)
                                           { return i < listPosition; });
    return juce::jlimit (0, juce::jmax (0, listLength - (int) dragIndices.size()), listPosition - below);
}

std::vector<ChannelStrip*> StripsController::visibleStrips() const
{
    std::vector<ChannelStrip*> shown;
    for (auto* s : strips)
        if (s->isVisible())
            shown.push_back (s);
    return shown;
}

int StripsController::dropSlotAt (juce::Point<int> screen) const
{
    // Container coordinates include the scroll offset, so the same screen point gives another slot
    // once the view has scrolled.
    const int x = stripContainer.getLocalPoint (nullptr, screen).x;
    std::vector<int> widths;
    for (auto* s : visibleStrips())
        widths.push_back (widthOf (*s));
    return slotForX (widths, x);
}

// Being alive is not enough: a strip that has left the list also breaks the drag, because the
// recorded indices and the drop refer to the list.
bool StripsController::stripDragIntact() const
{
    if (stripDragSource == nullptr || ! strips.contains (stripDragSource.getComponent()))
        return false;
    for (auto& s : stripDragList)
        if (s == nullptr || ! strips.contains (s.getComponent()))
            return false;
    return true;
}

// Also serves as the reset before a new drag and after a drop. Clearing the source is what stops
// edgeScrollDuringDrag and paintDrag; the repaint wipes the marker and picture off the window.
void StripsController::cancelStripDrag()
{
    stripDragSource = nullptr;
    stripDragList.clear();
    stripDragIndices.clear();
    stripDropSlot = -1;
    stripDragImage = {};
    repaint();
}

void StripsController::beginStripDrag (ChannelStrip* source)
{
    cancelStripDrag();
    stripDragSource = source;

    // Grabbing a selected strip takes the whole selection along; grabbing an unselected one takes
    // that strip alone and leaves the selection as it is.
    std::vector<ChannelStrip*> set;
    if (source->selected)
    {
        for (auto* s : strips)
            if (s->selected)
                set.push_back (s);
    }
    else
    {
        set.push_back (source);
    }

    // Walking the full list keeps stripDragList and stripDragIndices parallel and in list order,
    // whatever order the strips were selected in. Hidden strips are included, so the contents of a
    // closed stack or folder travel with their head.
    for (int i = 0; i < strips.size(); ++i)
    {
        auto* x = strips[i];
        bool keep = holds (set, x);
        // A stack head names its enclosing stack in stackParent, any other strip in stackOf; 0 or
        // less means it is in none and needs no search.
        if (! keep && (x->channel().links().stackHead ? x->channel().links().stackParent : x->channel().links().stackOf) > 0)
            for (auto* h : set)
                keep = keep || (h->channel().links().stackHead && mixerChannels.isInStack (x, h));
        // A master brings its members along only if it is a folder; the members of a plain VCA
        // stay where they are.
        if (! keep)
            for (auto* m : x->place.collectVcaMasters())
                keep = keep || (m->channel().links().vcaHead && m->channel().links().vcaFolder && holds (set, m));
        // An Aux follows when its outsGroupOwner equals the index of an Instrument in the set.
        if (! keep && x->channel().identity().type == ChannelTypes::Aux && x->place.outsGroupOwner > 0)
            for (auto* s : set)
                keep = keep || (s->channel().identity().type == ChannelTypes::Instrument && s->channel().identity().index == x->place.outsGroupOwner);
        if (keep)
        {
            stripDragList.emplace_back (x);
            stripDragIndices.push_back (i);
        }
    }

    // Only visible strips are pictured, side by side without gaps even if others stand between
    // them in the list.
    std::vector<ChannelStrip*> shown;
    int width = 0, height = 0;
    for (auto& s : stripDragList)
        if (s->isVisible())
        {
            shown.push_back (s.getComponent());
            width += widthOf (*s);
            height = juce::jmax (height, s->getHeight());
        }
    if (width >= 1 && width <= maxPictureWidth && height > 0)
    {
        // The image is made at the display's scale to stay sharp; paintDrag divides by the same
        // scale to get back to the strips' size.
        stripDragScale = StripPresses::pictureScaleOf (host.window());
        stripDragImage = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) width * stripDragScale),
                                      juce::roundToInt ((float) height * stripDragScale), true);
        juce::Graphics g (stripDragImage);
        int x = 0;
        for (auto* s : shown)
        {
            g.drawImageAt (s->createComponentSnapshot (s->getLocalBounds(), true, stripDragScale),
                           juce::roundToInt ((float) x * stripDragScale), 0);
            x += widthOf (*s);
        }
        // The distance from the first pictured strip's left edge to the pointer; paintDrag
        // subtracts it, so the picture starts out exactly over that strip. The width test above
        // guarantees that shown is not empty.
        stripDragGrabX = juce::Desktop::getMousePosition().x - shown.front()->getScreenX();
    }
    stripDragPointerX = host.window().getLocalPoint (nullptr, juce::Desktop::getMousePosition()).x;
    repaint();
}

// Tests the list as well as the source, because a deleted source reads as null while the list is
// still filled; such a drag must reach the cancel below instead of passing for no drag.
bool StripsController::isRunningStripDragFrom (ChannelStrip* source)
{
    if (stripDragSource == nullptr && stripDragList.empty())
        return false;
    if (! stripDragIntact())
    {
        cancelStripDrag();
        return false;
    }
    return source == stripDragSource.getComponent();
}

void StripsController::updateStripDrag (ChannelStrip* source, juce::Point<int> screen)
{
    if (! isRunningStripDragFrom (source))
        return;
    stripDropSlot = dropSlotAt (screen);
    stripDragPointerX = host.window().getLocalPoint (nullptr, screen).x;
    repaint();
}

void StripsController::dropStrips (ChannelStrip* source, juce::Point<int> screen)
{
    if (! isRunningStripDragFrom (source))
        return;

    // Computed afresh from the release point, not taken from stripDropSlot, which holds the last
    // move's slot.
    const int slot = dropSlotAt (screen);
    const auto shown = visibleStrips();
    // A slot counts visible strips only, while the reorder needs a list position. Going through
    // the strip at the slot puts the block right before it and after any hidden strips ahead of
    // it; the slot past the last one means the end of the list.
    const int position = slot < (int) shown.size() ? strips.indexOf (shown[(size_t) slot]) : strips.size();
    const int q = insertionFor (position, stripDragIndices, strips.size());

    // Must come before the reorder, so that what is recorded is the mixer as it was before the
    // move.
    host.pushUndoIfChanged();
    const auto before = stripList();
    // Plain pointers taken before cancelStripDrag empties the drag's own list; the steps below
    // still need them.
    std::vector<ChannelStrip*> moved;
    for (auto& s : stripDragList)
        moved.push_back (s.getComponent());
    // The order after the drop: the dragged strips as one block at q among the others.
    std::vector<ChannelStrip*> order;
    for (auto* s : before)
        if (std::find (moved.begin(), moved.end(), s) == moved.end())
            order.push_back (s);
    order.insert (order.begin() + juce::jlimit (0, (int) order.size(), q), moved.begin(), moved.end());
    mixerChannels.reorderChannels (order);
    cancelStripDrag();

    // A drop that leaves the order as it was does not touch folder membership.
    if (stripList() != before && ! moved.empty())
        updateFolderMembershipAfterMove (moved);

    layoutStrips (true);
    repaint();
    A11y::announce (tr ("Channel moved to position ") + juce::String (strips.indexOf (moved.front()) + 1));
}

void StripsController::edgeScrollDuringDrag()
{
    if (stripDragSource == nullptr)
        return;
    // The pointer is read from the clocks because it may rest at the edge without sending any
    // mouse moves.
    const auto pointer = clocks.pointerScreen();
    const auto view = stripViewport.getScreenBounds();
    const int left = view.getX(), width = view.getWidth();
    int step = 0;
    // The step grows with the depth into the zone: 20 px inside the left edge gives 4 + (56 - 20)
    // / 2 = 22 px a tick, the edge itself 32, and from 16 px outside it the limit of 40.
    if (pointer.x < left + edgeZonePx)
        step = -(edgeStepMin + juce::jmin (edgeStepMaxExtra, (left + edgeZonePx - pointer.x) / 2));
    else if (pointer.x > left + width - edgeZonePx)
        step = edgeStepMin + juce::jmin (edgeStepMaxExtra, (pointer.x - (left + width - edgeZonePx)) / 2);
    else
        return;
    const auto position = stripViewport.getViewPosition();
    const int maxX = juce::jmax (0, stripContainer.getWidth() - stripViewport.getViewWidth());
    const int x = juce::jlimit (0, maxX, position.x + step);
    if (x == position.x)
        return;
    stripViewport.setViewPosition (x, position.y);
    // The strips have moved under a pointer that may be still, so the drop slot has to be found
    // again.
    updateStripDrag (stripDragSource.getComponent(), pointer);
    repaint();
}

// Expects the moved strips to stand as one block, in the order given, since the neighbours are
// found from the first strip's index and the block's length. It picks the folder the block landed
// in, then joins, keeps or releases each strip.
void StripsController::updateFolderMembershipAfterMove (const std::vector<ChannelStrip*>& moved)
{
    mixerChannels.relinkVcas();
    const int first = strips.indexOf (moved.front());
    ChannelStrip* prev = first > 0 ? strips[first - 1] : nullptr;
    const int after = first + (int) moved.size();
    ChannelStrip* next = after < strips.size() ? strips[after] : nullptr;

    auto isFolderHead = [] (const ChannelStrip* s)
    { return s != nullptr && s->channel().links().vcaHead && s->channel().links().vcaFolder; };

    // The block lands in a folder if it follows the head of an open one, or if both neighbours
    // share a folder. After a folder's last member there is no target, because the next strip is
    // outside; a closed head just before the block does not take it in either.
    ChannelStrip* target = nullptr;
    if (isFolderHead (prev) && ! prev->channel().links().vcaCollapsed)
        target = prev;
    else if (prev != nullptr && next != nullptr)
    {
        const auto nextMasters = next->place.collectVcaMasters();
        for (auto* m : prev->place.collectVcaMasters())
            if (isFolderHead (m) && holds (nextMasters, m))
            {
                target = m;
                break;
            }
    }

    auto linkedSet = [this] (const ChannelStrip* s)
    {
        const auto list = mixerChannels.collectLinkedStrips (s);
        return std::set<const ChannelStrip*> (list.begin(), list.end());
    };

    juce::String message;
    auto join = [&] (ChannelStrip* m, ChannelStrip* t)
    {
        // Does nothing if the strip is already under that folder at any depth collectVcaMasters
        // reports, or if the two have different sets of linked strips. Sets are compared so that
        // the order of the lists does not matter.
        if (holds (t->place.collectVcaMasters(), m) || linkedSet (m) != linkedSet (t))
            return;
        m->channel().setLink (&ChannelModel::Links::vcaOf, t->channel().links().vcaNum);
        message = m->channel().identity().name + tr (" moved into ") + t->channel().identity().name;
    };

    for (auto* m : moved)
    {
        const auto masters = m->place.collectVcaMasters();
        // A strip whose master moved too keeps its link, so a dragged folder arrives with its
        // nesting intact. Master channels never join a folder.
        if (m->channel().identity().type == ChannelTypes::Master
            || std::any_of (masters.begin(), masters.end(), [&moved] (ChannelStrip* x)
                            { return holds (moved, x); }))
            continue;
        ChannelStrip* c = isFolderHead (m->place.vcaMaster.getComponent()) ? m->place.vcaMaster.getComponent() : nullptr;
        if (c == nullptr)
        {
            if (target != nullptr)
                join (m, target);
            continue;
        }
        const auto cMasters = c->place.collectVcaMasters();
        // Right behind the old folder's head or one of its members still counts as inside, so a
        // strip dropped after the last member stays in the folder.
        const bool staysInside = prev == c || (prev != nullptr && holds (prev->place.collectVcaMasters(), c));
        if (staysInside)
        {
            // Still inside the old folder, the strip changes only to a folder that is not already
            // above the old one; without this test, landing in a nested folder's tail could pull
            // it up to the outer folder.
            if (target != nullptr && target != c && ! holds (cMasters, target))
                join (m, target);
            continue;
        }
        if (target != nullptr)
        {
            if (target != c)
                join (m, target);
            continue;
        }
        // A strip leaving its folder for none is handed to the first plain VCA above that folder,
        // so it stays under that VCA's control; 0 when there is none.
        int plain = 0;
        for (auto* x : cMasters)
            if (! x->channel().links().vcaFolder)
            {
                plain = x->channel().links().vcaNum;
                break;
            }
        m->channel().setLink (&ChannelModel::Links::vcaOf, plain);
        message = m->channel().identity().name + tr (" moved out of ") + c->channel().identity().name;
    }
    // The links set above need relinking too. Each change overwrote message, so a block of several
    // strips is announced once, with the last change.
    mixerChannels.relinkVcas();
    if (message.isNotEmpty())
        A11y::announce (message);
}

void StripsController::paintDrag (juce::Graphics& g)
{
    // The slot is -1 until the first update, so a press that has not moved yet draws nothing.
    if (stripDragSource == nullptr || stripDropSlot < 0)
        return;
    const auto view = stripViewport.getBounds();
    const auto shown = visibleStrips();
    int x = 0;
    for (int i = 0; i < stripDropSlot && i < (int) shown.size(); ++i)
        x += widthOf (*shown[(size_t) i]);
    // The limit holds the marker at the view's edge when its slot is scrolled out of sight; the 2
    // centres the 4 px bar on the boundary.
    const int markerX = juce::jlimit (view.getX(), view.getRight(), host.window().getLocalPoint (&stripContainer, juce::Point<int> (x, 0)).x) - 2;
    g.setColour (juce::Colour (accentBlue));
    g.fillRect (markerX, view.getY(), markerWidth, view.getHeight());

    if (! stripDragImage.isValid())
        return;
    for (auto& s : stripDragList)
        if (s != nullptr && s->isVisible())
        {
            // Darkens the strips at their old places, cut to the viewport because scrolled strips
            // reach beyond it.
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
            g.fillRect (host.window().getLocalArea (s.getComponent(), s->getLocalBounds()).getIntersection (view));
        }
    // The division undoes the display scale: an image 480 pixels wide taken at scale 2 is drawn
    // 240 wide.
    const juce::Rectangle<int> picture (stripDragPointerX - stripDragGrabX, view.getY() + pictureTopGap,
                                        juce::roundToInt ((float) stripDragImage.getWidth() / stripDragScale),
                                        juce::roundToInt ((float) stripDragImage.getHeight() / stripDragScale));
    {
        // The shadow stays in the strip area: spilt over the status bar it would darken its texts.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (view);
        juce::DropShadow (juce::Colour (0x99000000), 14, { 0, 3 }).drawForRectangle (g, picture);
    }
    g.setOpacity (pictureOpacity);
    g.drawImage (stripDragImage, picture.toFloat());
}
