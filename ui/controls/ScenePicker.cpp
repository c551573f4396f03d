/*
 * Shows scenes as a scrolling popup list whose rows can be recalled, renamed, deleted, locked or
 * dragged to a new place. Panel copies its rows from the host and fetches them again after a move,
 * a lock change or a recall that leaves it open, so a row index holds only until the next rebuild.
 * Mouse and keyboard share hoverRow as the row to act on and go through the same pick, move and
 * lock methods. Holder owns the panel and its viewport and passes the keyboard to the panel; the
 * functions at the end size these and launch them.
 */
#include "ui/controls/ScenePicker.h"

#include "platform/A11y.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/Mods.h"
#include "ui/look/FocusGuard.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace ScenePicker
{
namespace
{
// The panel's height comes from here wherever it is set, so a resize and a rebuild agree for the
// same number of rows.
constexpr int panelHeightFor (int rowCount)
{
    return rowHeight * rowCount + 12;
}

// True when none of Shift, Option and Command is down, since keyBits() reports just those here.
bool noModifiers (const juce::ModifierKeys& m)
{
    return Mods::keyBits (m) == 0;
}

// Moves each colour channel two sevenths of the way to white and leaves alpha alone: 64 becomes
// 255 - 191 * 0.714, cut to 118.
juce::Colour withChannelsLightened (juce::Colour c)
{
    const auto lift = [] (juce::uint8 v)
    { return (juce::uint8) (255.0f - (255.0f - (float) v) * 0.71428573f); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

/** Ends the modal state of the glass popup holding the component when it is the foremost modal
    one; without a glass popup, dismisses a call-out box holding it. */
void closeHolderOf (juce::Component& c)
{
    if (auto* popup = c.findParentComponentOfClass<GlassPopup>())
    {
        if (juce::Component::getCurrentlyModalComponent() == popup)
            popup->exitModalState (0);
    }
    else if (auto* box = c.findParentComponentOfClass<juce::CallOutBox>())
    {
        box->dismiss();
    }
}
} // namespace

juce::Font rowFont()
{
    return ZantuLook::font (14.0f, "Semibold");
}

int panelWidthFor (const std::vector<Row>& rows, bool hasLock, int anchorWidth)
{
    auto width = 200;
    const auto font = rowFont();
    // The extra matches the insets in paint() plus 8 px to spare. With a lock, a 100 px name asks
    // for 264, and paint() gives it 264 - 8 - 2 * 74 = 108.
    for (const auto& row : rows)
        width = std::max (width, (int) std::ceil (font.getStringWidthFloat (row.name)) + (hasLock ? 164 : 116));
    return std::max (width, anchorWidth);
}

int holderHeightFor (int rowCount, int freeHeight)
{
    // Keeps 20 px of the free height clear, but the limit does not drop below 120. With 300 free,
    // a longer list gets 280 and scrolls; a shorter one keeps its own height.
    const auto available = freeHeight < 141 ? 120 : freeHeight - 20;
    return std::min (panelHeightFor (rowCount), available);
}

//==============================================================================
Panel::Panel (Host hostIn) : host (std::move (hostIn))
{
    setWantsKeyboardFocus (true);
}

Panel::~Panel()
{
    // The proxies' isOn callbacks hold a bare this and read rowList, so the proxies go while the
    // panel's members still exist.
    proxies.clear();
}

int Panel::rowAt (int y) const
{
    // Tested before the division, which rounds toward zero and would put a point just above the
    // list into row 0.
    if (y < topGap)
        return -1;
    const auto index = (y - topGap) / rowHeight;
    return index < (int) rowList.size() ? index : -1;
}

// Marks where the movable part of the list starts: drops and keyboard moves stop here, and spoken
// positions count from here. Without a movable row it returns the row count, so the index may be
// one past the end.
int Panel::firstMovableRow() const
{
    for (size_t i = 0; i < rowList.size(); ++i)
        if (rowList[i].movable)
            return (int) i;
    return (int) rowList.size();
}

// Finds the mark under a point, with the same arithmetic as paint(). In a 300 px panel with locks,
// delete covers x 4 to 29, rename 222 to 247, lock 248 to 271 and grip 272 to 295. Without locks,
// rename moves right to 246 to 271. A mark the row does not offer counts as body, so a click there
// picks the row.
int Panel::hitZone (int x, int y) const
{
    const auto index = rowAt (y);
    if (index < 0)
        return noZone;

    const auto& row = rowList[(size_t) index];
    const auto w = getWidth();
    const auto hasLock = (bool) host.onLockToggle;
    if (row.movable)
    {
        if (x >= w - std::min (w, 32) + 4 && x < w - 4)
            return gripZone;
        if (hasLock)
        {
            const auto d = w - (std::min (w - 8, 24) + 8);
            if (x >= d - std::min (d, 24) + 4 && x < d + 4)
                return lockZone;
        }
    }
    if (! row.editable)
        return bodyZone;

    const auto d = (w - 8) - std::min (w - 8, hasLock ? 48 : 24);
    if (x >= d - std::min (d, 26) + 4 && x < d + 4)
        return renameZone;
    if (x >= 4 && x < 30)
        return deleteZone;
    return bodyZone;
}

void Panel::rebuildProxies()
{
    // Each rebuild replaces both the rows and their proxies, because a proxy knows its row by
    // index alone.
    rowList = host.getRows ? host.getRows() : std::vector<Row>();
    proxies.clear();

    for (size_t i = 0; i < rowList.size(); ++i)
    {
        const auto& row = rowList[i];
        A11y::ProxySpec spec;
        spec.role = juce::AccessibilityRole::button;
        const auto index = (int) i;
        // A bare this is enough here because the panel owns the proxy that holds this callback.
        spec.isOn = [this, index]
        { return validRow (index) && rowList[(size_t) index].current; };
        juce::WeakReference<Panel> weak (this);
        spec.onPress = [weak, index]
        {
            // The press is handled later, when the popup may have closed or the list become
            // shorter; hence the weak reference and the second range check.
            juce::MessageManager::callAsync ([weak, index]
                                             {
                if (auto* panel = weak.get())
                    if (index < (int) panel->rowList.size())
                        panel->pickRow (index); });
        };
        spec.reportsSelection = true;

        juce::String description;
        // The spoken hints for moving and locking appear only when the host supplies those
        // actions.
        if (row.movable && host.onMove)
            description << tr ("Scene. Option and Up or Down moves it.");
        if (row.movable && host.onLockToggle)
        {
            if (row.locked)
                description << tr (" Locked.");
            description << tr (" L locks or unlocks it.");
        }
        if (row.editable)
            description << tr (" F2 renames, Delete deletes.");

        auto* proxy = proxies.add (new A11y::Proxy (row.name, description, std::move (spec)));
        addAndMakeVisible (proxy);
        proxy->toFront (false);
    }

    // Called directly because setBounds() leads to resized() only when the size changes, and a
    // rebuild often keeps the same number of rows.
    placeProxies();
    setBounds (getX(), getY(), std::max (getWidth(), 1), panelHeightFor ((int) rowList.size()));
    repaint();
}

void Panel::placeProxies()
{
    const auto w = getWidth() < 10 ? 1 : getWidth() - 8;
    for (int i = 0; i < proxies.size(); ++i)
        proxies[i]->setBounds (4, topGap + rowHeight * i, w, rowHeight);
}

void Panel::resized()
{
    placeProxies();
}

//==============================================================================
void Panel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto glass = menuStyle == 2 && (bool) menuBackdropHook;
    const auto text = findColour (juce::PopupMenu::textColourId);
    // The glass highlight is a translucent tint over the backdrop, so the normal text colour is
    // kept on it.
    const auto highlightedText = glass ? text : findColour (juce::PopupMenu::highlightedTextColourId);
    const auto hasLock = (bool) host.onLockToggle;
    const auto dim = juce::Colour (textDim);

    for (size_t i = 0; i < rowList.size(); ++i)
    {
        const auto& row = rowList[i];
        const auto index = (int) i;
        const auto t = (float) (topGap + rowHeight * index);
        const auto c = t + 15.0f;
        const auto highlighted = index == hoverRow || index == dragRow;
        // False for every row during a drag, which hides the delete and rename marks and the open
        // padlocks until the row is dropped.
        const auto hoverIdle = index == hoverRow && dragRow == -1;

        if (highlighted)
        {
            if (glass)
            {
                // The cast selects the byte form of withAlpha(): 0x42 is about 26 % for the
                // dragged row, 0x29 about 16 % for a hovered one.
                g.setColour (juce::Colour (textNormal).withAlpha ((juce::uint8) (index == dragRow ? 0x42 : 0x29)));
                g.fillRoundedRectangle (6.0f, t + 0.5f, std::max (0.0f, w - 12.0f), 29.0f, 8.0f);
            }
            else
            {
                g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
                g.fillRect (5.0f, t, std::max (0.0f, w - 10.0f), 30.0f);
            }
        }

        if (row.editable && hoverIdle)
        {
            g.setColour (hoverZone == deleteZone ? juce::Colour (muteRed) : dim);
            g.drawLine (13.5f, c - 3.5f, 20.5f, c + 3.5f, 1.6f);
            g.drawLine (13.5f, c + 3.5f, 20.5f, c - 3.5f, 1.6f);
        }

        const auto ink = highlighted ? highlightedText : text;
        if (row.current)
        {
            juce::Path tick;
            tick.startNewSubPath (33.0f, c);
            tick.lineTo (36.0f, c + 3.5f);
            tick.lineTo (42.0f, c - 4.0f);
            g.setColour (ink);
            g.strokePath (tick, juce::PathStrokeType (1.5f));
        }

        // The same inset on both sides keeps the name centred in the row, though the marks at the
        // right take more room than those at the left.
        const auto inset = hasLock ? 74 : 50;
        g.setColour (ink);
        g.setFont (rowFont());
        g.drawText (row.name, juce::Rectangle<int> (inset + 4, (int) t, (getWidth() - 8) - 2 * inset, rowHeight),
                    juce::Justification::centred, true);

        // A locked row shows its padlock all the time; an unlocked one shows it just while
        // hovered.
        if (hasLock && row.movable && (row.locked || hoverIdle))
        {
            // Centres the padlock in the zone hitZone() tests: at width 300, d is 268, k is 24 and
            // cx is 260, the middle of 248 to 272. The pencil and the grip below are placed in the
            // same way.
            const auto d = w - (std::min (w - 8.0f, 24.0f) + 8.0f);
            const auto k = std::min (d, 24.0f);
            const auto cx = d - k + 4.0f + k / 2.0f;
            auto colour = row.locked ? juce::Colour (0xffe0c040) : dim;
            if (index == hoverRow && hoverZone == lockZone)
                colour = withChannelsLightened (colour);
            g.setColour (colour);
            g.fillRoundedRectangle (cx - 5.0f, c - 1.0f, 10.0f, 7.5f, 1.5f);
            // An open padlock has its shackle raised by 2.5 px, and its right leg stops short of
            // the body.
            const auto s = row.locked ? 0.0f : 2.5f;
            juce::Path shackle;
            shackle.startNewSubPath (cx - 3.2f, c - 1.0f);
            shackle.lineTo (cx - 3.2f, c - 4.0f - s);
            shackle.quadraticTo (cx - 3.2f, c - 7.5f - s, cx, c - 7.5f - s);
            shackle.quadraticTo (cx + 3.2f, c - 7.5f - s, cx + 3.2f, c - 4.0f - s);
            if (row.locked)
                shackle.lineTo (cx + 3.2f, c - 1.0f);
            g.strokePath (shackle, juce::PathStrokeType (1.5f));
        }

        if (row.editable && host.onRename && hoverIdle)
        {
            const auto d = (w - 8.0f) - std::min (w - 8.0f, hasLock ? 48.0f : 24.0f);
            const auto k = std::min (d, 26.0f);
            const auto cx = d - k + 4.0f + k / 2.0f;
            g.setColour (hoverZone == renameZone ? juce::Colour (accentBlue) : dim);
            juce::Path pencil;
            pencil.startNewSubPath (cx - 4.0f, c + 4.0f);
            pencil.lineTo (cx - 4.5f, c + 0.8f);
            pencil.lineTo (cx + 2.0f, c - 5.6f);
            pencil.lineTo (cx + 5.2f, c - 2.4f);
            pencil.lineTo (cx - 1.2f, c + 4.2f);
            pencil.closeSubPath();
            g.strokePath (pencil, juce::PathStrokeType (1.3f));
            g.drawLine (cx + 0.4f, c - 3.8f, cx + 3.6f, c - 0.6f, 1.3f);
        }

        if (row.movable)
        {
            const auto k = std::min (w, 32.0f);
            const auto cx = w - k + 4.0f + (k - 8.0f) / 2.0f;
            if (index == hoverRow && hoverZone == gripZone)
                g.setColour (juce::Colour (textBright));
            else
                g.setColour (dim.withAlpha ((juce::uint8) (highlighted ? 255 : 153)));
            for (const auto top : { c - 4.75f, c - 0.75f, c + 3.25f })
                g.fillRoundedRectangle (cx - 6.0f, top, 12.0f, 1.5f, 0.75f);
        }
    }

    // The line is centred on the boundary above row dropSlot; a slot equal to the row count puts
    // it under the last row.
    if (dragRow >= 0 && dropSlot >= 0)
    {
        g.setColour (juce::Colour (accentBlue));
        g.fillRoundedRectangle (6.0f, (float) (topGap + rowHeight * dropSlot) - 1.5f, w - 12.0f, 3.0f, 1.5f);
    }
}

//==============================================================================
void Panel::mouseMove (const juce::MouseEvent& e)
{
    const auto row = rowAt (e.y);
    const auto zone = hitZone (e.x, e.y);
    if (row != hoverRow || zone != hoverZone)
    {
        hoverRow = row;
        hoverZone = zone;
        repaint();
    }
}

void Panel::mouseExit (const juce::MouseEvent&)
{
    if (hoverRow != -1 || hoverZone != noZone)
    {
        hoverRow = -1;
        hoverZone = noZone;
        repaint();
    }
}

void Panel::mouseDown (const juce::MouseEvent& e)
{
    pressRow = rowAt (e.y);
    pressZone = hitZone (e.x, e.y);
    // A drag starts on the press itself. dropSlot stays -1 until the mouse moves, so pressing and
    // releasing the grip moves nothing.
    if (pressZone == gripZone && validRow (pressRow) && rowList[(size_t) pressRow].movable)
    {
        dragRow = pressRow;
        dropSlot = -1;
        repaint();
    }
}

void Panel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragRow < 0)
        return;

    const auto n = (int) rowList.size();
    // A slot is a boundary between rows, not a row: with 30 px rows, 70 px below the gap rounds to
    // slot 2 and 80 px to slot 3.
    auto slot = (int) std::nearbyint ((e.position.y - (float) topGap) / (float) rowHeight);
    slot = juce::jlimit (0, n, slot);
    slot = std::max (slot, firstMovableRow());
    if (slot != dropSlot)
    {
        dropSlot = slot;
        repaint();
    }
    // Within 16 px of the viewport's edge the list scrolls, by at most 8 px a call, so a row can
    // be dragged beyond the visible part.
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
    {
        const auto p = viewport->getLocalPoint (this, e.getPosition());
        viewport->autoScroll (p.x, p.y, 16, 8);
    }
}

void Panel::mouseUp (const juce::MouseEvent& e)
{
    if (dragRow >= 0)
    {
        const auto from = dragRow;
        const auto slot = dropSlot;
        // Cleared before moveRow(), which calls the host and rebuilds the rows these indexes refer
        // to.
        dragRow = -1;
        dropSlot = -1;
        repaint();
        // Taking the row out shifts the later ones up by one, so row 1 dropped at slot 4 ends at
        // index 3, while row 4 dropped at slot 1 ends at 1. Row 1 dropped at slot 1 or 2 gives
        // index 1 again, which moveRow() ignores.
        if (slot >= 0)
            moveRow (from, from < slot ? slot - 1 : slot);
        return;
    }

    const auto row = rowAt (e.y);
    const auto zone = hitZone (e.x, e.y);
    // A click counts when press and release hit the same row and zone without a drag, so sliding
    // off a mark cancels it.
    if (e.y < topGap || row < 0 || row != pressRow || e.mouseWasDraggedSinceMouseDown() || zone != pressZone)
        return;

    const auto& r = rowList[(size_t) row];
    const auto name = r.name;
    // A mark whose action the host did not supply falls through to the last branch and picks the
    // row.
    if (zone == deleteZone && r.editable && host.onDelete)
        closeThenRun ([f = host.onDelete, name]
                      { f (name); });
    else if (zone == renameZone && r.editable && host.onRename)
        closeThenRun ([f = host.onRename, name]
                      { f (name); });
    else if (zone == lockZone && r.movable && host.onLockToggle)
        toggleLock (row);
    else if (zone == gripZone && r.movable)
        return;
    else
        pickRow (row);
}

// Keys act on hoverRow, which the mouse and focusRow() both set. A recognised key is mostly
// consumed even when the row does not allow the action, so it does not reach other handlers.
bool Panel::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    const auto plain = noModifiers (mods);
    const auto n = (int) rowList.size();
    const auto isUp = code == juce::KeyPress::upKey;
    const auto isDown = code == juce::KeyPress::downKey;

    if (code == juce::KeyPress::escapeKey && plain)
    {
        closePopup();
        return true;
    }
    if ((isUp || isDown) && Mods::option (mods))
    {
        if (validRow (hoverRow) && rowList[(size_t) hoverRow].movable)
        {
            const auto target = hoverRow + (isUp ? -1 : 1);
            // Moves stop at the first movable row and at the end of the list and say so, unlike
            // the plain arrows, which wrap round.
            if (target < firstMovableRow() || target >= n)
                A11y::announce (isUp ? tr ("Already first") : tr ("Already last"));
            else
                moveRow (hoverRow, target);
        }
        return true;
    }
    if ((code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey) && plain)
    {
        if (validRow (hoverRow))
            pickRow (hoverRow);
        return true;
    }
    if ((code == 'L' || code == 'l') && plain)
    {
        // Without lock support the key is passed on unhandled.
        if (! host.onLockToggle)
            return false;
        if (validRow (hoverRow) && rowList[(size_t) hoverRow].movable)
            toggleLock (hoverRow);
        return true;
    }
    if ((code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey) && plain)
    {
        if (validRow (hoverRow) && rowList[(size_t) hoverRow].editable && host.onDelete)
            closeThenRun ([f = host.onDelete, name = rowList[(size_t) hoverRow].name]
                          { f (name); });
        return true;
    }
    if (code == juce::KeyPress::F2Key)
    {
        if (validRow (hoverRow) && rowList[(size_t) hoverRow].editable && host.onRename)
            closeThenRun ([f = host.onRename, name = rowList[(size_t) hoverRow].name]
                          { f (name); });
        return true;
    }
    if ((isUp || isDown) && plain)
    {
        if (n == 0)
            return true;
        // With nothing hovered either arrow starts at row 0. Otherwise they wrap: among 5 rows, Up
        // from row 0 gives (0 + 4) % 5 = 4.
        if (hoverRow < 0)
            focusRow (0);
        else
            focusRow (isUp ? (hoverRow + n - 1) % n : (hoverRow + 1) % n);
        return true;
    }
    if ((code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey) && plain)
    {
        if (n > 0)
            focusRow (code == juce::KeyPress::homeKey ? 0 : n - 1);
        return true;
    }
    return false;
}

//==============================================================================
void Panel::pickRow (int index)
{
    if (! validRow (index))
        return;

    const auto id = rowList[(size_t) index].id;
    // A row that cannot move closes the popup before its pick runs; picking a movable one leaves
    // the list open for another choice.
    if (! rowList[(size_t) index].movable)
    {
        closeThenRun ([f = host.onPick, id]
                      {
            if (f)
                f (id); });
        return;
    }

    // Moves the tick at once on the local copy; the rebuild after the host has run replaces it
    // with the host's own answer.
    for (auto& row : rowList)
        row.current = row.id == id;
    repaint();

    juce::WeakReference<Panel> weak (this);
    juce::MessageManager::callAsync ([weak, f = host.onPick, id]
                                     {
        // The pick still reaches the host when the popup has closed meanwhile; just the rebuild
        // needs the panel.
        if (f)
            f (id);
        if (auto* panel = weak.get())
            panel->rebuildProxies(); });
}

void Panel::moveRow (int from, int to)
{
    const auto n = (int) rowList.size();
    if (from == to || ! host.onMove || to < 0 || from < 0 || from >= n || to >= n)
        return;

    // Copied because the rebuild replaces the rows. The row is then looked up by name, since the
    // host decides where it really ended.
    const auto name = rowList[(size_t) from].name;
    host.onMove (rowList[(size_t) from].id, rowList[(size_t) to].id);
    rebuildProxies();

    for (size_t i = 0; i < rowList.size(); ++i)
    {
        if (rowList[i].name != name)
            continue;
        focusRow ((int) i);
        const auto first = firstMovableRow();
        // Positions leave out the fixed rows at the top: with one of them among 6 rows, index 3 is
        // spoken as position 3 of 5.
        A11y::announce (name + tr (" moved to position ") + juce::String ((int) i - first + 1) + " of "
                        + juce::String ((int) rowList.size() - first));
        return;
    }
}

void Panel::toggleLock (int index)
{
    if (! validRow (index) || ! host.onLockToggle)
        return;

    const auto name = rowList[(size_t) index].name;
    // Read before the host call and the rebuild; the words spoken below are the opposite of this
    // old state.
    const auto wasLocked = rowList[(size_t) index].locked;
    host.onLockToggle (name);
    rebuildProxies();
    A11y::announce (name + (wasLocked ? tr (" unlocked") : tr (" locked")));
}

// Makes a row the current one for the keys, scrolls just far enough to show it whole, and moves
// the accessibility focus to its proxy unless it is already there.
void Panel::focusRow (int index)
{
    hoverRow = index;
    hoverZone = bodyZone;
    repaint();

    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
    {
        const auto top = topGap + rowHeight * index;
        const auto bottom = top + rowHeight;
        const auto view = viewport->getViewPosition();
        const auto height = viewport->getViewHeight();
        if (top < view.y)
            viewport->setViewPosition (view.x, top);
        else if (bottom > view.y + height)
            viewport->setViewPosition (view.x, bottom - height);
    }

    if (validRow (index) && index < proxies.size())
        if (auto* handler = proxies[index]->getAccessibilityHandler())
            if (! handler->hasFocus (false))
                handler->grabFocus();
}

void Panel::closePopup()
{
    closeHolderOf (*this);
}

// Closes the popup, then posts the action so that it runs after this event has finished. The panel
// may be gone by then, so callers capture copies of the host's function and the row's name or id,
// not this.
void Panel::closeThenRun (std::function<void()> action)
{
    closeHolderOf (*this);
    juce::MessageManager::callAsync (std::move (action));
}

//==============================================================================
Holder::Holder (std::unique_ptr<Panel> panelIn)
    : panel (std::move (panelIn)), viewport (std::make_unique<juce::Viewport>())
{
    // The false leaves ownership of the panel with the holder.
    viewport->setViewedComponent (panel.get(), false);
    viewport->setScrollBarsShown (true, false);
    addAndMakeVisible (*viewport);
}

Holder::~Holder()
{
    // The viewport goes first, so it lets go of the panel before the panel is deleted.
    viewport.reset();
    panel.reset();
}

void Holder::parentHierarchyChanged()
{
    // Also called when the holder is taken out of its parent, when there is nothing to focus.
    if (getParentComponent() == nullptr)
        return;

    juce::Component::SafePointer<Panel> safe (panel.get());
    juce::MessageManager::callAsync ([safe]
                                     {
        auto* p = safe.getComponent();
        if (p == nullptr)
            return;
        // Guarded: the popup's window gets the system focus only after this, and the framework
        // then gave the keyboard to the popup itself, where the list's keys never arrived.
        FocusGuard::grab (*p);
        const auto& rows = p->rows();
        // Starts the keys at the current scene and scrolls it into view; without one, no row is
        // hovered at first.
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].current)
            {
                p->focusRow ((int) i);
                break;
            } });
}

void Holder::resized()
{
    viewport->setBounds (getLocalBounds());
    // The panel keeps its full height whatever the viewport shows, which is what makes a long list
    // scroll. Its width leaves room for the scroll bar.
    panel->setBounds (panel->getX(), panel->getY(), std::max (100, viewport->getMaximumVisibleWidth()),
                      panelHeightFor ((int) panel->rows().size()));
}

//==============================================================================
std::unique_ptr<Holder> makePresetPicker (juce::Component& anchor, Host host)
{
    const auto anchorOnScreen = anchor.getScreenBounds();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint (anchorOnScreen.getCentre());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    auto freeHeight = 0;
    // Takes the larger space above or below the anchor: on a display from 0 to 1000 with the
    // anchor at 600 to 630, that is 600, not 370. With no display it stays 0, and the holder is
    // limited to 120.
    if (display != nullptr)
        freeHeight = std::max (anchorOnScreen.getY() - display->userArea.getY(),
                               display->userArea.getBottom() - anchorOnScreen.getBottom());

    // Read before the host is moved into the panel, which leaves this copy unspecified.
    const auto hasLock = (bool) host.onLockToggle;
    auto panel = std::make_unique<Panel> (std::move (host));
    panel->setTitle (tr ("Scenes"));
    panel->setDescription (tr ("Up and Down choose, Return recalls, Option and Up or Down moves the scene, F2 renames, Delete deletes."));
    // The rows must be loaded before the measuring below, which needs their names and their count.
    panel->rebuildProxies();

    const auto rowCount = (int) panel->rows().size();
    const auto width = panelWidthFor (panel->rows(), hasLock, anchor.getWidth());
    panel->setSize (width, panelHeightFor (rowCount));

    auto holder = std::make_unique<Holder> (std::move (panel));
    holder->setSize (width + 8, holderHeightFor (rowCount, freeHeight));
    return holder;
}
} // namespace ScenePicker

void launchPresetPicker (juce::Component& anchor, ScenePicker::Host host)
{
    const auto anchorOnScreen = anchor.getScreenBounds();
    GlassPopup::launch (ScenePicker::makePresetPicker (anchor, std::move (host)), anchorOnScreen);
}
