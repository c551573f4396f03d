/*
 * Draws a reorderable list of devices in one component and handles its mouse zones: a drag handle,
 * a check box, the name and a clock master column. State lives in the rows plus the name of the
 * master, and edits by mouse, move() or the proxies end in changed(), which repaints and notifies
 * the owner. Painting compares a text signature of that state with the last one and, when it
 * differs, schedules a rebuild of the child proxies that make the drawn parts reachable by
 * keyboard and assistive technology. Hit zones, drawing and proxy bounds describe the same
 * geometry and must be changed together.
 */
#include "hardware/ui/RowList.h"

#include "ui/controls/HelpText.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace HardwareUi
{
namespace
{
const juce::Colour selectedFill (0xff5a5a62);
const juce::Colour rowFill (0xff333338);
const juce::Colour edge (0xff151517);
const juce::Colour dimText (0xff909098);
const juce::Colour accent (0xff70a0e0);
const juce::Colour boxFill (0xff1a1a1e);
const juce::Colour countText (0xffd8d8dc);
const juce::Colour white (0xffffffff);

/** The colour with its alpha replaced by the factor (0 at or below 0, 255 from 1 on). */
juce::Colour faded (juce::Colour colour, float factor)
{
    // The negated test also catches NaN, which would otherwise reach the integer conversion.
    if (! (factor > 0.0f))
        return colour.withAlpha ((juce::uint8) 0);
    if (factor >= 1.0f)
        return colour.withAlpha ((juce::uint8) 255);
    // Rounds to the nearest step: 0.85 gives 216.75 and so 217.
    return colour.withAlpha ((juce::uint8) juce::roundToInt (255.0f * factor));
}

float rowY (int index) { return (float) (RowList::rowTop + RowList::rowPitch * index); }

// On macOS Command and Control are separate keys and either one counts; elsewhere JUCE treats Ctrl
// as the command key, so both tests agree.
bool addsToSelection (const juce::ModifierKeys& mods) { return mods.isCommandDown() || mods.isCtrlDown(); }
} // namespace

RowList::RowList() = default;

// A rebuild still waiting in the message queue must not run on a destroyed list.
RowList::~RowList() { cancelPendingUpdate(); }

int RowList::rowAt (juce::Point<int> position) const
{
    if (position.y < -37)
        return -1;
    // Integer division rounds towards zero, so a point slightly above rowTop still gives row 0,
    // and space left below a row within its pitch belongs to that row.
    const int index = (position.y - rowTop) / rowPitch;
    return index >= 0 && index < (int) rows.size() ? index : -1;
}

// A row that is not connected has no clock column: a click there falls through to selection in
// mouseDown(), and no tooltip is shown.
bool RowList::onClockColumn (const Row& row, int x) const { return row.connected && x > getWidth() - clockWidth; }

void RowList::fixMaster()
{
    // Keeps the rule that the master is a used row. The present one stays while it is in use;
    // otherwise the first used row takes over, and with none in use the name is empty. With A and
    // B used and B the master, unticking B makes A the master.
    for (auto& row : rows)
        if (row.used && row.name == master)
            return;
    master = {};
    for (auto& row : rows)
        if (row.used)
        {
            master = row.name;
            return;
        }
}

void RowList::checkRow (int index)
{
    if (index < 0 || index >= (int) rows.size())
        return;
    auto& row = rows[(size_t) index];
    // A row that is not connected keeps its tick, even when it is part of the selection.
    if (row.connected)
    {
        // The selected rows take the new state of the clicked one instead of each flipping its
        // own. With A on and B off, both selected, a click on B leaves both on.
        const bool newState = ! row.used;
        if (row.selected)
        {
            for (auto& r : rows)
                if (r.selected && r.connected)
                    r.used = newState;
        }
        else
        {
            row.used = newState;
        }
    }
    fixMaster();
}

void RowList::selectOnly (int index)
{
    // The index must be valid; both callers check it before. The anchor set below is where a later
    // Shift click starts its range.
    for (auto& r : rows)
        r.selected = false;
    rows[(size_t) index].selected = true;
    anchor = index;
}

void RowList::changed()
{
    // This neither repairs the master nor touches the proxies: fixMaster() runs in checkRow(), and
    // paint() notices that the proxies are out of date.
    repaint();
    if (onChange)
        onChange();
}

void RowList::mouseDown (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    const int index = rowAt (at);
    if (index < 0)
        return;
    auto& row = rows[(size_t) index];
    const int x = at.x;
    const auto mods = e.mods;

    // The first test leaves the check box in charge when the list is so narrow that the clock
    // column reaches over it.
    if (x >= checkEnd && onClockColumn (row, x))
    {
        // The master has to be a used row, so choosing one also ticks it.
        row.used = true;
        master = row.name;
    }
    else if (x >= handleEnd && x < checkEnd)
    {
        checkRow (index);
    }
    else
    {
        const bool onHandle = x < handleEnd;
        if (mods.isShiftDown() && anchor >= 0 && anchor < (int) rows.size())
        {
            // Shift replaces the selection by the range from the anchor and leaves the anchor
            // where it is. With the anchor at 1, Shift clicks on 4 and then 2 select 1 to 4 and
            // then 1 to 2.
            const int from = std::min (anchor, index), to = std::max (anchor, index);
            for (int i = 0; i < (int) rows.size(); ++i)
                rows[(size_t) i].selected = i >= from && i <= to;
        }
        else if (addsToSelection (mods))
        {
            row.selected = ! row.selected;
            anchor = index;
        }
        else if (! row.selected || ! onHandle)
        {
            // A plain press on the handle of a row already selected does not get here; it keeps
            // the selection so that several rows can be dragged together.
            selectOnly (index);
        }

        // Only a plain press on the handle arms a drag; mouseDrag() and mouseUp() return at once
        // while dragIndex is negative.
        if (onHandle && ! mods.isShiftDown() && ! addsToSelection (mods) && rows[(size_t) index].selected)
        {
            dragIndex = index;
            dragY = at.y;
            dropIndex = index;
        }
    }
    changed();
}

void RowList::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0)
        return;
    // The pointer can leave the component during a drag, so y is held within its height.
    dragY = juce::jlimit (0, getHeight(), e.getPosition().y);
    // A slot is a gap between rows: 0 lies above the first and rows.size() below the last.
    dropIndex = std::min ((int) rows.size(), (dragY + 20) / rowPitch);
    repaint();
}

void RowList::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex < 0)
        return;
    dragIndex = -1;

    // The slot counts positions in the old list, selected rows included, so the insert point is
    // the number of unselected rows before it. For A B C D with A selected and slot 3, B and C lie
    // before it, which gives B C A D. Moved rows keep their order and land side by side.
    const int slot = std::min ((int) rows.size(), dropIndex);
    std::vector<Row> moved, rest;
    int before = 0;
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        auto& row = rows[(size_t) i];
        if (row.selected)
        {
            moved.push_back (row);
        }
        else
        {
            if (i < slot)
                ++before;
            rest.push_back (row);
        }
    }
    rest.insert (rest.begin() + before, moved.begin(), moved.end());
    rows = std::move (rest);
    changed();
}

void RowList::move (int direction)
{
    const int count = (int) rows.size();
    if (direction < 0)
    {
        // Going from the top lets a block move up together: A B* C* becomes B* A C* and then B* C*
        // A. From the bottom, C would be stuck behind B and the block would split. Selected rows
        // already at the top stay there.
        for (int i = 0; i + 1 < count; ++i)
            if (rows[(size_t) i + 1].selected && ! rows[(size_t) i].selected)
                std::swap (rows[(size_t) i], rows[(size_t) i + 1]);
    }
    else
    {
        // The mirror image for moving down: starting at the bottom frees the place below the last
        // selected row first.
        for (int i = count - 2; i >= 0; --i)
            if (rows[(size_t) i].selected && ! rows[(size_t) i + 1].selected)
                std::swap (rows[(size_t) i], rows[(size_t) i + 1]);
    }
    changed();
}

juce::String RowList::signature() const
{
    // Collects the master and each row's name, flags and channel counts, so paint() can tell that
    // the proxies are stale no matter where the change came from.
    juce::String s = master;
    for (auto& row : rows)
        s << '\n'
          << row.name << '|' << (int) row.used << (int) row.connected << (int) row.selected << '|' << row.ins << '|'
          << row.outs;
    return s;
}

void RowList::paintRow (juce::Graphics& g, const Row& row, float y, float a) const
{
    const float w = (float) getWidth();
    // Marks are halved on a row that is not connected, on top of the row's own opacity: a dragged
    // one gets 0.85 * 0.5 = 0.425.
    const float d = row.connected ? 1.0f : 0.5f;
    const float ad = a * d;
    const bool isMaster = row.used && row.name == master;

    g.setColour (faded (row.selected ? selectedFill : rowFill, a));
    g.fillRoundedRectangle (4.0f, y, w - 8.0f, 36.0f, 6.0f);
    g.setColour (faded (edge, a));
    // The half pixel offset puts the one pixel outline inside the filled shape; the lower limit of
    // 0 covers a list narrower than 9.
    g.drawRoundedRectangle (4.5f, y + 0.5f, std::max (0.0f, w - 9.0f), 35.0f, 6.0f, 1.0f);

    g.setColour (faded (dimText, ad));
    for (float bar : { 12.0f, 17.0f, 22.0f })
        g.fillRoundedRectangle (18.0f, y + bar, 12.0f, 2.0f, 1.0f);

    g.setColour (faded (row.used ? accent : boxFill, ad));
    g.fillRoundedRectangle (42.0f, y + 10.0f, 16.0f, 16.0f, 3.0f);
    g.setColour (faded (edge, ad));
    g.drawRoundedRectangle (42.5f, y + 10.5f, 15.0f, 15.0f, 3.0f, 1.0f);
    if (row.used)
    {
        juce::Path tick;
        tick.startNewSubPath (45.5f, y + 18.0f);
        tick.lineTo (48.5f, y + 21.5f);
        tick.lineTo (54.5f, y + 14.0f);
        g.setColour (faded (white, ad));
        g.strokePath (tick, juce::PathStrokeType (1.8f));
    }

    const int iy = juce::roundToInt (y);
    const int iw = getWidth();
    const int textWidth = std::max (0, iw - 268);
    auto name = row.name;
    if (! row.connected)
        name << tr ("   (not connected)");
    // A row's texts read on the selected row's lighter fill as on the others. A device that is
    // not connected has its texts set back (its marks are halved) but still read: the row says
    // which device the setup waits for.
    const juce::Colour textGrounds[] = { selectedFill, rowFill };
    // Mixes 35 percent of the row fill into the colour. It is applied before readableOnAll(), so
    // the contrast is checked on the weakened colour.
    const auto setBack = [&row] (juce::Colour colour)
    { return row.connected ? colour : colour.interpolatedWith (rowFill, 0.35f); };
    g.setColour (faded (readableOnAll (setBack (white), textGrounds, bodyTextContrast), a));
    g.setFont (juce::Font (13.5f, juce::Font::bold));
    g.drawText (name, 70, iy, textWidth, 22, juce::Justification::bottomLeft, true);
    g.setColour (faded (readableOnAll (setBack (dimText), textGrounds, bodyTextContrast), a));
    g.setFont (juce::Font (10.5f));
    g.drawText (row.virtualCable ? tr ("Zantu virtual cable") : tr ("Audio device"), 70, iy + 22, textWidth, 14,
                juce::Justification::topLeft, true);

    // The floor of 112 keeps the counts box from getting a negative width or starting left of 4: a
    // list 400 wide gives a width of 150 at x 142, one 200 wide gives 88 at x 4.
    const int wide = std::max (112, iw);
    const int countsWidth = std::min (wide - 112, 150);
    g.setColour (faded (readableOnAll (setBack (countText), textGrounds, bodyTextContrast), a));
    g.setFont (juce::Font (12.0f));
    g.drawText (juce::String (row.ins) + " in  /  " + juce::String (row.outs) + tr (" out"), wide - countsWidth - 108, iy,
                countsWidth, 36, juce::Justification::centredRight, true);

    g.setColour (faded (boxFill, ad));
    g.fillEllipse (w - 96.0f, y + 11.0f, 14.0f, 14.0f);
    g.setColour (faded (edge, ad));
    g.drawEllipse (w - 95.5f, y + 11.5f, 13.0f, 13.0f, 1.0f);
    if (isMaster)
    {
        g.setColour (faded (accent, ad));
        // Shares its centre with the ring: w - 96 + 7 and w - 93 + 4 are both w - 89.
        g.fillEllipse (w - 93.0f, y + 14.0f, 8.0f, 8.0f);
    }
    // The clock label names a choice on every row, so it reads on either row fill, and is not
    // dimmed with a row that is not connected.
    const juce::Colour rowFills[] = { selectedFill, rowFill };
    g.setColour (faded (readableOnAll (isMaster ? white : dimText, rowFills, bodyTextContrast), a));
    g.setFont (juce::Font (11.0f, isMaster ? juce::Font::bold : juce::Font::plain));
    g.drawText (tr ("Clock master"), iw - 78, iy, 72, 36, juce::Justification::centredLeft, true);
}

void RowList::paint (juce::Graphics& g)
{
    // Child components must not be replaced in the middle of painting, so the rebuild is left to
    // the message loop; repeated triggers before it runs merge into one.
    if (signature() != lastSignature)
        triggerAsyncUpdate();

    const bool dragging = dragIndex >= 0;
    for (int i = 0; i < (int) rows.size(); ++i)
        if (! (dragging && rows[(size_t) i].selected))
            paintRow (g, rows[(size_t) i], rowY (i), 1.0f);

    if (dragging)
    {
        const int slot = std::min ((int) rows.size(), dropIndex);
        g.setColour (accent);
        g.fillRect (6.0f, (float) (slot * rowPitch + 1), (float) getWidth() - 12.0f, 2.0f);
        // Dragged rows are drawn last, above the others, as one stack at row pitch from 20 above
        // the pointer, even if they are scattered in the list.
        int k = 0;
        for (auto& row : rows)
            if (row.selected)
                paintRow (g, row, (float) (dragY - 20 + rowPitch * k++), 0.85f);
    }
}

void RowList::resized()
{
    const int w = getWidth();
    // Proxies come three to a row: row, check box, clock. The second test is needed because rows
    // may have been added while the rebuild is still pending.
    for (int i = 0; i < (int) rows.size() && 3 * i + 2 < proxies.size(); ++i)
    {
        const int y = rowTop + rowPitch * i;
        proxies[3 * i]->setBounds (4, y, std::max (1, w - 8), rowHeight);
        proxies[3 * i + 1]->setBounds (38, y, 26, rowHeight);
        proxies[3 * i + 2]->setBounds (w - 100, y, 94, rowHeight);
    }
}

juce::String RowList::getTooltip()
{
    // One component covers all zones, so the text is picked from the pointer position with the
    // same borders as in mouseDown(). The name area returns an empty string, which shows no
    // tooltip.
    const auto at = getMouseXYRelative();
    const int index = rowAt (at);
    if (index < 0)
        return {};
    if (at.x < handleEnd)
        return helpText ("h.hw.handle");
    if (at.x < checkEnd)
        return helpText ("h.hw.check");
    if (onClockColumn (rows[(size_t) index], at.x))
        return helpText ("h.hw.clock");
    return {};
}

void RowList::handleAsyncUpdate() { rebuildProxies(); }

void RowList::postAction (int index, void (*action) (RowList&, int))
{
    // The action runs from the message loop after the proxy's press handler has returned, because
    // a change can lead to a rebuild that deletes that proxy. By then the list may be gone or
    // shorter, so both are checked.
    juce::Component::SafePointer<RowList> safe (this);
    juce::MessageManager::callAsync ([safe, index, action]
                                     {
                                         auto* list = safe.getComponent();
                                         if (list == nullptr || index >= (int) list->rows.size())
                                             return;
                                         action (*list, index);
                                         list->changed(); });
}

void RowList::rebuildProxies()
{
    // Deleting the proxies drops the keyboard focus, so its position is noted and handed to the
    // new proxy at the same place. Counting rows from 0, the check box of row 2 is 3 * 2 + 1 = 7.
    int focused = -1;
    for (int i = 0; i < proxies.size(); ++i)
        if (proxies[i]->hasKeyboardFocus (false))
            focused = i;

    proxies.clear (true);
    // Stored together with the rebuild, so paint() does not ask for another one until the state
    // changes again.
    lastSignature = signature();

    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto& row = rows[(size_t) i];
        auto title = row.name;
        if (! row.connected)
            title << tr (" (not connected)");

        juce::Component::SafePointer<RowList> safe (this);
        // Builds a getter that reads the row each time it is asked instead of keeping a copy; it
        // answers false once the list is gone or too short.
        auto rowState = [safe, i] (bool (*read) (const RowList&, const Row&))
        {
            return [safe, i, read]
            {
                auto* list = safe.getComponent();
                return list != nullptr && i < (int) list->rows.size() && read (*list, list->rows[(size_t) i]);
            };
        };

        auto rowTitle = title + ", " + juce::String (row.ins) + tr (" inputs, ") + juce::String (row.outs) + tr (" outputs");
        if (row.virtualCable)
            rowTitle << tr (", virtual cable");

        A11y::ProxySpec rowItem;
        rowItem.role = juce::AccessibilityRole::listItem;
        rowItem.reportsSelection = true;
        rowItem.isOn = rowState ([] (const RowList&, const Row& r)
                                 { return r.selected; });
        rowItem.onPress = [this, i]
        { postAction (i, [] (RowList& list, int index)
                      { list.selectOnly (index); }); };

        A11y::ProxySpec checkItem;
        checkItem.role = juce::AccessibilityRole::toggleButton;
        checkItem.isOn = rowState ([] (const RowList&, const Row& r)
                                   { return r.used; });
        // Goes through checkRow(), so a key press follows the same rules for selected rows and the
        // master as a click.
        checkItem.onPress = [this, i]
        { postAction (i, [] (RowList& list, int index)
                      { list.checkRow (index); }); };

        A11y::ProxySpec clockItem;
        clockItem.role = juce::AccessibilityRole::radioButton;
        clockItem.isOn = rowState ([] (const RowList& list, const Row& r)
                                   { return r.used && r.name == list.master; });
        clockItem.onPress = [this, i]
        { postAction (i, [] (RowList& list, int index)
                      {
                          auto& r = list.rows[(size_t) index];
                          if (r.connected)
                          {
                              r.used = true;
                              list.master = r.name;
                          } }); };

        // The order of these three must match the index arithmetic in resized().
        proxies.add (new A11y::Proxy (rowTitle, tr ("Select this device (for moving it with Move up / Move down)"), std::move (rowItem)));
        proxies.add (new A11y::Proxy (tr ("Use ") + title, {}, std::move (checkItem)));
        proxies.add (new A11y::Proxy (tr ("Clock master ") + title, {}, std::move (clockItem)));
    }

    for (auto* proxy : proxies)
    {
        proxy->setWantsKeyboardFocus (true);
        proxy->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (proxy);
    }
    // The list's own size has not changed, so JUCE will not call this by itself, and the new
    // proxies have no bounds yet.
    resized();

    // With fewer rows than before the old place may not exist, and the focus is then left alone.
    if (focused >= 0 && focused < proxies.size())
        proxies[focused]->grabKeyboardFocus();
}
} // namespace HardwareUi
