// What the Channels list does: show and hide channels (buttons, rows, the eye
// paint-drag), select them (clicks, ranges, Ctrl+A), fold the headers, the
// type menu and the keys. Every action takes its strips from the host again
// or from the rows' weak references, never from the list kept by the last
// refresh, so a channel deleted since then is passed over.

#include "ui/meters/ChannelSidebar.h"

#include "platform/A11y.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>

namespace ChannelSidebarUi
{
namespace
{
// Command is a key of its own on macOS and the same flag as Ctrl elsewhere, so testing both covers
// every platform.
bool anyModifier (juce::ModifierKeys m)
{
    return m.isShiftDown() || m.isCtrlDown() || m.isAltDown() || m.isCommandDown();
}

// The two texts bring their own blanks and only 1 takes the singular: 3 with " channels " gives "3
// channels ", and 0 takes the plural as well.
juce::String channelCount (int n, const juce::String& one, const juce::String& many)
{
    return juce::String (n) + (n == 1 ? one : many);
}
} // namespace

//==================================================================================================
void Panel::setAllShown (bool shown)
{
    if (host.setShown != nullptr)
        host.setShown (liveChannels(), shown);
    A11y::announce (shown ? tr ("All channels shown") : tr ("All channels hidden"));
}

void Panel::showOnlySelected()
{
    std::vector<ChannelStrip*> selected, others;
    for (auto* s : liveChannels())
        (s->selected ? selected : others).push_back (s);
    // With nothing selected the others would be all the channels, and the next step would hide the
    // whole mixer.
    if (selected.empty())
        return;
    if (host.setShown != nullptr)
    {
        host.setShown (others, false);
        host.setShown (selected, true);
    }
    A11y::announce (tr ("Only the selected channels are shown"));
}

void Panel::toggleRowShown (int row, juce::ModifierKeys mods)
{
    // Null covers headers, deleted strips and indexes outside the list, so callers may pass -1 for
    // "no row".
    auto* strip = stripOfRow (row);
    if (strip == nullptr || host.setShown == nullptr)
        return;
    // Alt wins over the other modifiers and leaves the anchor where it was.
    if (mods.isAltDown())
    {
        setAllShown (true);
        return;
    }
    const auto channels = liveChannels();
    if (mods.isCommandDown() || mods.isCtrlDown())
    {
        std::vector<ChannelStrip*> others;
        for (auto* s : channels)
            if (s != strip)
                others.push_back (s);
        host.setShown (others, false);
        host.setShown ({ strip }, true);
        A11y::announce (strip->channel().identity().name + tr (" only"));
        anchorRow = row;
        return;
    }
    // The clicked strip alone decides the new state, so a mixed range ends up uniform: clicking a
    // shown row hides the whole range, including rows that were hidden already.
    const bool target = ! strip->isVisible();
    std::vector<ChannelStrip*> change;
    // The range includes both ends, and headers inside it drop out: anchor 2 and row 5 with a
    // header at 4 change rows 2, 3 and 5. The anchor is an index that a rebuild may have left past
    // the end; then the click is handled as one without Shift.
    if (mods.isShiftDown() && anchorRow >= 0 && anchorRow < (int) rowItems.size())
    {
        for (int r = juce::jmin (anchorRow, row); r <= juce::jmax (anchorRow, row); ++r)
            if (auto* s = stripOfRow (r))
                change.push_back (s);
    }
    else if (strip->selected)
    {
        // Read from the host rather than the rows, so selected channels under a collapsed header
        // change too.
        for (auto* s : channels)
            if (s->selected)
                change.push_back (s);
    }
    else
    {
        change.push_back (strip);
    }
    host.setShown (change, target);
    A11y::announce (channelCount ((int) change.size(), tr (" channel "), tr (" channels ")) + (target ? tr ("shown") : tr ("hidden")));
    // The anchor moves even after a Shift click, so the next range starts where this one ended;
    // the selection anchor in clickChannelRow behaves differently.
    anchorRow = row;
}

void Panel::toggleTypeHeader (int row)
{
    if (row < 0 || row >= (int) rowItems.size() || stripOfRow (row) != nullptr)
        return;
    // A copy, because refresh replaces the row items while the key is still needed below.
    const auto key = rowItems[(size_t) row].header;
    // stripOfRow is null for a deleted channel's row too, so a row without header text is left
    // alone.
    if (key.isEmpty())
        return;
    const bool collapse = collapsedKeys.count (key) == 0;
    if (collapse)
        collapsedKeys.insert (key);
    else
        collapsedKeys.erase (key);
    persistCollapsed();
    refresh (true);
    // The rebuild may have moved the header, so it is found again by its text and selected; the
    // keyboard user stays on it and can toggle it back.
    for (int r = 0; r < (int) rowItems.size(); ++r)
        if (rowItems[(size_t) r].strip == nullptr && rowItems[(size_t) r].header == key)
            list.selectRow (r);
    A11y::announce (key + (collapse ? tr (" collapsed") : tr (" expanded")));
}

void Panel::toggleFoldHeader (FoldHeader& header, const juce::String& spoken)
{
    // Block names such as "SECTIONS" share collapsedKeys with the type headers such as "AUDIO", so
    // one stored text remembers both kinds.
    const auto key = header.getName();
    header.collapsed = collapsedKeys.count (key) == 0;
    if (header.collapsed)
        collapsedKeys.insert (key);
    else
        collapsedKeys.erase (key);
    persistCollapsed();
    header.setDescription (header.collapsed ? tr ("collapsed") : tr ("expanded"));
    resized();
    repaint();
    A11y::announce (spoken + (header.collapsed ? tr (" collapsed") : tr (" expanded")));
}

void Panel::persistCollapsed()
{
    if (host.saveCollapsed == nullptr)
        return;
    juce::StringArray keys;
    // The set is sorted, so the text doesn't depend on the order of folding: SECTIONS and then
    // AUDIO saves "AUDIO,SECTIONS".
    for (const auto& k : collapsedKeys)
        keys.add (k);
    host.saveCollapsed (keys.joinIntoString (","));
}

// Sections first, then meter, as parseSizes reads them; "-1,180" means automatic sections and a
// meter block of 180.
void Panel::persistSizes()
{
    if (host.saveSizes != nullptr)
        host.saveSizes (juce::String (sectionsSize) + "," + juce::String (meterSize));
}

//==================================================================================================
void Panel::clickChannelRow (int row, juce::ModifierKeys mods)
{
    auto* strip = stripOfRow (row);
    if (strip == nullptr)
        return;
    // Without a selectChannels callback a modified click falls through to the plain single
    // selection below.
    if ((mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown()) && host.selectChannels != nullptr)
    {
        std::vector<ChannelStrip*> targets;
        if (mods.isShiftDown() && selectAnchorRow >= 0 && selectAnchorRow < (int) rowItems.size())
        {
            for (int r = juce::jmin (selectAnchorRow, row); r <= juce::jmax (selectAnchorRow, row); ++r)
                if (auto* s = stripOfRow (r))
                    targets.push_back (s);
        }
        else
        {
            // Toggles the strip within the selection but never empties it: with A and B selected,
            // a click on B leaves A, and a further click on A keeps A because no other target
            // remains.
            for (auto* s : liveChannels())
                if (s->selected && s != strip)
                    targets.push_back (s);
            if (! strip->selected || targets.empty())
                targets.push_back (strip);
        }
        // The clicked strip is passed as the focus even when the toggle has just taken it out of
        // the targets.
        host.selectChannels (targets, strip);
        A11y::announce (channelCount ((int) targets.size(), tr (" channel selected"), tr (" channels selected")));
        // Shift keeps the anchor so a range can be redrawn from the same start: anchor 3, then
        // Shift on 6 and on 4, selects 3 to 6 and then 3 to 4.
        if (! mods.isShiftDown())
            selectAnchorRow = row;
        return;
    }
    if (host.selectChannel != nullptr)
        host.selectChannel (strip);
    selectAnchorRow = row;
}

// The item numbers are a contract with applyTypeMenuResult: 1 to 4 show or hide, 10 makes a group,
// 11 removes from one, and 100 upwards are the existing groups.
juce::PopupMenu Panel::buildTypeMenu (ChannelStrip& strip, std::vector<juce::Component::SafePointer<ChannelStrip>>& targets,
                                      std::vector<int>& groupIds)
{
    const auto header = headerNameOf (strip.channel());
    // "VCA" stays in capitals in "Show all VCA"; the types read in lower case.
    const auto tk = header == "VCA" ? header : header.toLowerCase();
    targets.clear();
    groupIds.clear();
    if (strip.selected)
    {
        for (auto* s : liveChannels())
            if (s->selected)
                targets.emplace_back (s);
    }
    else
    {
        targets.emplace_back (&strip);
    }
    const auto label = targets.size() == 1 ? strip.channel().identity().name : juce::String ((int) targets.size()) + tr (" channels");

    juce::PopupMenu menu;
    menu.addItem (1, tr ("Show all ") + tk);
    menu.addItem (2, tr ("Hide all ") + tk);
    menu.addSeparator();
    menu.addItem (3, tr ("Show all channels"));
    menu.addItem (4, tr ("Hide all channels"));
    menu.addSeparator();
    menu.addItem (10, tr ("New Group from ") + label);
    if (const auto* groups = ChannelGroups::groupsOf (strip))
        for (const auto& group : groups->all())
        {
            // The item number carries the position, not the group's id: groups 7 and 12 become
            // items 100 and 101, and result 101 leads back to 12 through groupIds.
            menu.addItem (100 + (int) groupIds.size(), tr ("Add ") + label + " to \"" + group.name + "\"");
            groupIds.push_back (group.id);
        }
    menu.addItem (11, tr ("Remove ") + label + tr (" from group"));
    return menu;
}

void Panel::showTypeMenu (ChannelStrip* strip)
{
    if (strip == nullptr)
        return;
    std::vector<juce::Component::SafePointer<ChannelStrip>> targets;
    std::vector<int> groupIds;
    auto menu = buildTypeMenu (*strip, targets, groupIds);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    // The menu answers on a later turn, when the panel or any strip may be gone. The callback
    // therefore holds weak references and copies, with the type key taken as text now so that it
    // needs no strip afterwards.
    menu.showMenuAsync (juce::PopupMenu::Options().withStandardItemHeight (30),
                        [weak = juce::WeakReference<Panel> (this), typeKey = headerNameOf (strip->channel()), targets, groupIds] (int result)
                        {
                            if (auto* p = weak.get())
                                p->applyTypeMenuResult (result, typeKey, targets, groupIds);
                        });
}

void Panel::applyTypeMenuResult (int result, const juce::String& typeKey,
                                 const std::vector<juce::Component::SafePointer<ChannelStrip>>& targets,
                                 const std::vector<int>& groupIds)
{
    // Result 0 is a menu dismissed without a choice.
    if (result == 0 || host.setShown == nullptr)
        return;
    if (result == 1 || result == 2)
    {
        std::vector<ChannelStrip*> ofType;
        // Compares header names rather than channel types, so "Hide all aux" leaves VCA and folder
        // heads alone although they are Aux channels.
        for (auto* s : liveChannels())
            if (headerNameOf (s->channel()) == typeKey)
                ofType.push_back (s);
        host.setShown (ofType, result == 1);
        return;
    }
    if (result == 3 || result == 4)
    {
        setAllShown (result == 3);
        return;
    }
    // The group actions take the targets that are still alive; none left, nothing happens.
    std::vector<ChannelStrip*> live;
    for (const auto& t : targets)
        if (auto* s = t.getComponent())
            live.push_back (s);
    if (live.empty())
        return;
    if (result == 10)
        ChannelGroups::promptNewTrackGroup (live);
    else if (result == 11)
        ChannelGroups::assignGroup (live, 0);
    else if (result >= 100 && result - 100 < (int) groupIds.size())
    {
        // The group chosen is the one the item showed, while it still exists.
        const int id = groupIds[(size_t) (result - 100)];
        // The groups are looked up through the first target still alive, since the strip the menu
        // was opened on may be deleted by now.
        if (const auto* groups = ChannelGroups::groupsOf (*live.front()); groups != nullptr && groups->find (id) != nullptr)
            ChannelGroups::assignGroup (live, id);
    }
}

//==================================================================================================
bool Panel::fromList (const juce::MouseEvent& e) const
{
    // The rows are nested inside the list, so the event's own component is often a descendant;
    // handlers convert positions to list coordinates for the same reason.
    return e.eventComponent == &list || list.isParentOf (e.eventComponent);
}

bool Panel::inEyeZone (juce::Point<int> p) const
{
    const int w = list.getWidth();
    const int bar = list.getViewport() != nullptr ? list.getViewport()->getScrollBarThickness() : 0;
    // The zone reaches across the scroll bar to the list's edge: a width of 240 and a bar of 8
    // give x from 198 to 240.
    return p.x >= w - bar - eyeZoneWidth && p.x <= w;
}

int Panel::rowAt (juce::Point<int> p) const
{
    // Without this test a point above or below the list could hit a row that is scrolled out of
    // sight.
    if (p.y < 0 || p.y >= list.getHeight() || p.x < 0 || p.x >= list.getWidth())
        return -1;
    const int r = list.getRowContainingPosition (p.x, p.y);
    return r >= 0 && r < (int) rowItems.size() ? r : -1;
}

void Panel::mouseDown (const juce::MouseEvent& e)
{
    dragRow = -1;
    // Presses with a modifier are left to listBoxItemClicked, which passes the modifiers on to
    // toggleRowShown.
    if (! fromList (e) || anyModifier (e.mods) || e.mods.isRightButtonDown())
        return;
    const auto p = e.getEventRelativeTo (&list).getPosition();
    const int row = rowAt (p);
    if (! inEyeZone (p) || stripOfRow (row) == nullptr)
        return;
    toggleRowShown (row, {});
    // The row is looked up again because the host callback has run in between. The state it has
    // now is what the drag paints onto the rows it crosses.
    if (auto* s = stripOfRow (row))
    {
        dragShow = s->isVisible();
        dragRow = row;
        dragCount = 0;
    }
}

void Panel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragRow < 0 || ! fromList (e) || host.setShown == nullptr)
        return;
    const auto inList = e.getEventRelativeTo (&list);
    // Scrolls when the pointer is within 24 px of an edge, by at most 12 px a step, and before the
    // row lookup so that the lookup sees the new position.
    if (auto* vp = list.getViewport())
        vp->autoScroll (inList.x, inList.y, 24, 12);
    const int r = rowAt (inList.getPosition());
    if (r < 0 || r == dragRow)
        return;
    const int step = r > dragRow ? 1 : -1;
    // A fast drag skips rows between two events, so each row after the last one up to the current
    // one is visited: from 3 to 6 this handles 4, 5 and 6. Rows already in the painted state are
    // not counted, and dragging back doesn't restore them.
    for (int i = dragRow + step;; i += step)
    {
        if (auto* s = stripOfRow (i); s != nullptr && s->isVisible() != dragShow)
        {
            host.setShown ({ s }, dragShow);
            ++dragCount;
        }
        if (i == r)
            break;
    }
    dragRow = r;
    list.repaint();
}

void Panel::mouseUp (const juce::MouseEvent& e)
{
    if (dragRow < 0)
        return;
    // The added 1 is the pressed row, which mouseDown changed outside the count. With no further
    // row changed, toggleRowShown has already announced the press.
    if (fromList (e) && dragCount > 0)
        A11y::announce (juce::String (dragCount + 1) + tr (" channels ") + (dragShow ? tr ("shown") : tr ("hidden")));
    dragRow = -1;
}

void Panel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (row < 0 || row >= (int) rowItems.size())
        return;
    // Ctrl is the command key here: only the right button opens the menu.
    const bool popup = e.mods.isPopupMenu();
    auto* strip = stripOfRow (row);
    if (strip == nullptr)
    {
        if (rowItems[(size_t) row].header.isNotEmpty() && ! popup)
            toggleTypeHeader (row);
        return;
    }
    if (popup)
    {
        showTypeMenu (strip);
        return;
    }
    const auto p = e.getEventRelativeTo (&list).getPosition();
    // A plain click in the eye zone matches neither branch: mouseDown has toggled the row already,
    // and a second toggle would undo it.
    if (! inEyeZone (p))
        clickChannelRow (row, e.mods);
    else if (e.mods.isShiftDown() || e.mods.isAltDown() || e.mods.isCommandDown())
        toggleRowShown (row, e.mods);
}

//==================================================================================================
bool Panel::handleListKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // With Ctrl held the text character may be a control code instead of a letter, so the key code
    // is tested as well.
    if ((mods.isCommandDown() || mods.isCtrlDown())
        && (key.getTextCharacter() == 'a' || key.getTextCharacter() == 'A' || key.getKeyCode() == 'A' || key.getKeyCode() == 'a'))
    {
        const auto channels = liveChannels();
        if (host.selectChannels == nullptr || channels.empty())
            return false;
        host.selectChannels (channels, channels.front());
        A11y::announce (tr ("All channels selected"));
        return true;
    }
    const int r = list.getSelectedRow (0);
    const bool spaceOrReturn = key.getKeyCode() == juce::KeyPress::spaceKey || key.getKeyCode() == juce::KeyPress::returnKey;
    if (r >= 0 && r < (int) rowItems.size() && stripOfRow (r) == nullptr && rowItems[(size_t) r].header.isNotEmpty())
    {
        // Only the arrow that would change the header counts, Right when collapsed and Left when
        // open; the other one is not consumed here.
        const int arrow = collapsedKeys.count (rowItems[(size_t) r].header) > 0 ? juce::KeyPress::rightKey : juce::KeyPress::leftKey;
        if ((spaceOrReturn && ! anyModifier (mods)) || key.getKeyCode() == arrow)
        {
            toggleTypeHeader (r);
            return true;
        }
    }
    // Alt with Space or Return reaches the row too: it shows every channel.
    const bool plainOrAlt = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isCommandDown();
    if (spaceOrReturn && plainOrAlt)
    {
        // With no row selected r is -1, which toggleRowShown ignores, yet the key still counts as
        // handled.
        toggleRowShown (r, mods);
        return true;
    }
    return false;
}
} // namespace ChannelSidebarUi
