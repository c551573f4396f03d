// The routing picker's menu, rows, results and reopening. Message thread.

#include "ui/strip/OutputPickerHolder.h"

#include "ui/look/ZantuMixLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The title's width on one line in the popup-menu font, rounded up. */
int titleWidth (juce::Component& row, const juce::String& title)
{
    return (int) std::ceil (row.getLookAndFeel().getPopupMenuFont().getStringWidthFloat (title));
}
} // namespace

//==================================================================================================
OutputPickerHolder::Entry OutputPickerHolder::entryAt (int index) const
{
    // Rows keep their index while setEntries may shorten the list, so a stale index is expected.
    // The empty entry has enabled true, so callers must test its id of 0 and not rely on enabled.
    if (index < 0 || index >= (int) entries.size())
        return {};
    return entries[(size_t) index];
}

bool OutputPickerHolder::isSelected (int id) const
{
    return std::find (selectedIds.begin(), selectedIds.end(), id) != selectedIds.end();
}

juce::String OutputPickerHolder::rowTitle (int index) const
{
    const auto entry = entryAt (index);
    // Renamable entries show their current name from displayName and not the copied list text; the
    // mark is added either way.
    if (canRename && displayName && canRename (entry.id))
        return displayName (entry.id) + entry.mark;
    return entry.text + entry.mark;
}

bool OutputPickerHolder::opensSubmenu (int index) const
{
    const auto entry = entryAt (index);
    return hasSubmenu && entry.enabled && hasSubmenu (entry.id);
}

// Adds the entry as a submenu row when buildSubmenu yields something to show, else as a plain row.
// Creating the Item also registers it in liveRows.
void OutputPickerHolder::addRow (juce::PopupMenu& menu, int index)
{
    const auto entry = entryAt (index);
    if (hasSubmenu && buildSubmenu && entry.enabled && hasSubmenu (entry.id))
    {
        if (auto sub = buildSubmenu (entry.id))
        {
            bool any = false;
            // A submenu holding nothing but separators counts as empty, and the entry then falls
            // through to a plain row.
            for (juce::PopupMenu::MenuItemIterator it (*sub); it.next();)
                any = any || ! it.getItem().isSeparator;
            if (any)
            {
                juce::PopupMenu::Item item (entry.text);
                item.itemID = entry.id;
                item.subMenu = std::move (sub);
                item.isTicked = isSelected (entry.id);
                item.customComponent = new Item (shared_from_this(), index);
                menu.addItem (std::move (item));
                return;
            }
        }
    }
    menu.addCustomItem (entry.id, std::make_unique<Item> (shared_from_this(), index), nullptr, {});
}

juce::PopupMenu OutputPickerHolder::buildMenu()
{
    juce::PopupMenu menu;
    auto shown = [] (const Entry& e)
    { return ! e.separator && ! e.heading; };

    // Puts a separator in front of a row whose section differs from the last positive one, so it
    // must run before addRow. Sections 1, 1, 0, 2 give one separator, before the 2: a section of 0
    // or below neither draws one nor changes last.
    auto sectionStep = [this] (juce::PopupMenu& m, int& last, int id)
    {
        if (! sectionOf)
            return;
        const int s = sectionOf (id);
        if (last > 0 && s > 0 && s != last)
            m.addSeparator();
        if (s > 0)
            last = s;
    };

    if (! groupOf)
    {
        int last = 0;
        for (int i = 0; i < (int) entries.size(); ++i)
        {
            if (! shown (entries[(size_t) i]))
                continue;
            sectionStep (menu, last, entries[(size_t) i].id);
            addRow (menu, i);
        }
        return menu;
    }

    // Two passes are needed because a group's entries may be scattered. The first fills the
    // submenus and notes the order; the second puts each group's header where its first entry
    // stood. Entries A (group 0), B (no group) and C (group 0) give the header holding A and C,
    // then B. A group with no shown entry gets no header.
    const auto groups = groupNames.size();
    std::vector<juce::PopupMenu> subs (groups);
    std::vector<int> lasts (groups, 0);
    std::vector<bool> ticked (groups, false), placed (groups, false);
    std::vector<std::pair<int, int>> noted;
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto& e = entries[(size_t) i];
        if (! shown (e))
            continue;
        const int g = groupOf (e.id);
        // A group index outside groupNames counts as no group, and the entry goes straight into
        // the main menu.
        if (g >= 0 && g < (int) groups)
        {
            sectionStep (subs[(size_t) g], lasts[(size_t) g], e.id);
            addRow (subs[(size_t) g], i);
            if (isSelected (e.id))
                ticked[(size_t) g] = true;
            noted.push_back ({ g, i });
        }
        else
        {
            noted.push_back ({ -1, i });
        }
    }
    for (auto [g, i] : noted)
    {
        if (g < 0)
        {
            addRow (menu, i);
            continue;
        }
        if (placed[(size_t) g])
            continue;
        placed[(size_t) g] = true;
        juce::PopupMenu::Item item (groupNames[(size_t) g]);
        // Not an entry's choice: handleResult drops results of 0 or below.
        item.itemID = -1;
        item.isTicked = ticked[(size_t) g];
        // The submenu is copied here, so every row must already be in it; the first pass sees to
        // that.
        item.subMenu = std::make_unique<juce::PopupMenu> (subs[(size_t) g]);
        item.customComponent = new GroupHeader (shared_from_this(), g);
        menu.addItem (std::move (item));
    }
    return menu;
}

void OutputPickerHolder::launch (juce::Rectangle<int> screenArea)
{
    targetArea = screenArea;
    ++launchCount;
    // Has to come before buildMenu, whose new rows add themselves to this list.
    liveRows.clear();
    auto menu = buildMenu();
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (targetArea)
                             .withMinimumWidth (minWidth)
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (rowHeight);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    // The callback's shared pointer keeps the holder alive until the menu reports its result.
    menu.showMenuAsync (options, [self = shared_from_this()] (int result)
                        { self->handleResult (result); });
}

void OutputPickerHolder::handleResult (int result)
{
    liveRows.clear();
    // Tested first, since these ids belong to submenu actions and not to entries. The picker comes
    // back only if the receiver calls the function it is handed.
    if (result >= firstSubmenuId && onSubmenuResult)
    {
        onSubmenuResult (result,
                         [self = shared_from_this()]
                         { self->postReopen(); });
        return;
    }
    // JUCE reports 0 when a menu is dismissed without a choice, so the picker stays closed.
    if (result <= 0)
        return;
    for (const auto& e : entries)
        if (! e.separator && ! e.heading && e.id == result)
        {
            if (e.enabled && onChoose)
            {
                // The callback may replace entries through setEntries, which would leave e and the
                // loop's iterators dangling. That is why result is passed, e is not touched
                // afterwards and the function returns at once.
                onChoose (result);
                postReopen();
            }
            return;
        }
}

void OutputPickerHolder::postReopen()
{
    // Posted so that the current menu callback finishes before the next menu opens; the captured
    // pointer keeps the holder alive until then.
    juce::MessageManager::callAsync ([self = shared_from_this()]
                                     { self->launch (self->targetArea); });
}

std::function<void()> OutputPickerHolder::renameDone()
{
    return [self = shared_from_this()]
    {
        // The order matters: the old menu goes first, then onRefresh can supply new names, and the
        // reopened menu is built from them.
        juce::PopupMenu::dismissAllActiveMenus();
        if (self->onRefresh)
            self->onRefresh();
        self->postReopen();
    };
}

void OutputPickerHolder::setEntries (std::vector<Entry> newEntries, std::vector<int> newSelectedIds)
{
    entries = std::move (newEntries);
    selectedIds = std::move (newSelectedIds);
    // The open menu is not rebuilt: its rows stay as they are and read the new entries by index
    // when they repaint. Rows already deleted read as null through their SafePointer.
    for (auto& row : liveRows)
        if (auto* c = row.getComponent())
            c->repaint();
}

//==================================================================================================
OutputPickerHolder::Item::Item (std::shared_ptr<OutputPickerHolder> h, int index)
    : juce::PopupMenu::CustomComponent (false), holder (std::move (h)), entryIndex (index)
{
    setTitle (holder->rowTitle (entryIndex));
    holder->liveRows.push_back (this);
}

juce::String OutputPickerHolder::Item::getTooltip() { return holder->entryAt (entryIndex).tooltip; }

void OutputPickerHolder::Item::mouseDown (const juce::MouseEvent& e)
{
    popupPress = e.mods.isPopupMenu();
    if (! popupPress)
        return;
    const int id = holder->entryAt (entryIndex).id;
    // Runs after the mouse callback and captures the holder and the id, not this, because the row
    // may be gone by then.
    if (holder->canRename && holder->onRename && holder->canRename (id))
        juce::MessageManager::callAsync ([h = holder, id]
                                         { h->onRename (id, h->renameDone()); });
}

void OutputPickerHolder::Item::mouseUp (const juce::MouseEvent& e)
{
    // The release that ends a right-click must not also choose the row.
    if (popupPress)
    {
        popupPress = false;
        return;
    }
    // A copy, so it stays valid if onChoose replaces the entries.
    const auto entry = holder->entryAt (entryIndex);
    const auto p = e.getPosition();
    // A release dragged off the row cancels the choice: a row 200 wide accepts x from 0 to 199.
    // The id test also catches an index past the end of a shortened list.
    if (holder->opensSubmenu (entryIndex) || p.x < 0 || p.y < 0 || p.x >= getWidth() || p.y >= getHeight()
        || ! entry.enabled || entry.id == 0 || entry.separator || entry.heading)
        return;
    if (holder->onChoose)
        holder->onChoose (entry.id);
    // The menu stays open after a choice, so the row and its parents up to the desktop window are
    // redrawn to show the new ticks.
    for (juce::Component* c = this; c != nullptr; c = c->getParentComponent())
    {
        c->repaint();
        if (c->isOnDesktop())
            break;
    }
}

void OutputPickerHolder::Item::paint (juce::Graphics& g)
{
    // Read afresh at each paint, which is what lets setEntries update an open menu with a repaint
    // alone.
    const auto entry = holder->entryAt (entryIndex);
    getLookAndFeel().drawPopupMenuItem (g, getLocalBounds(), false, entry.enabled, isItemHighlighted() && entry.enabled,
                                        holder->isSelected (entry.id), holder->opensSubmenu (entryIndex),
                                        holder->rowTitle (entryIndex), {}, nullptr, nullptr);
}

void OutputPickerHolder::Item::getIdealSize (int& idealWidth, int& idealHeight)
{
    // A title 100.2 px wide rounds up to 101 and asks for 157 with the padding.
    idealWidth = titleWidth (*this, holder->rowTitle (entryIndex)) + rowTextPadding;
    idealHeight = rowHeight;
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
}

//==================================================================================================
OutputPickerHolder::GroupHeader::GroupHeader (std::shared_ptr<OutputPickerHolder> h, int g)
    : juce::PopupMenu::CustomComponent (false), holder (std::move (h)), group (g)
{
    setTitle (g >= 0 && g < (int) holder->groupNames.size() ? holder->groupNames[(size_t) g] : juce::String());
    holder->liveRows.push_back (this);
}

// Worked out from the current entries and not from the tick stored when the menu was built, so the
// header follows setEntries while the menu is open.
bool OutputPickerHolder::GroupHeader::groupTicked() const
{
    if (! holder->groupOf)
        return false;
    for (const auto& e : holder->entries)
        if (! e.separator && ! e.heading && holder->groupOf (e.id) == group && holder->isSelected (e.id))
            return true;
    return false;
}

void OutputPickerHolder::GroupHeader::paint (juce::Graphics& g)
{
    // Checked at each use because groupNames can be changed after this row was made; an index out
    // of range gives an empty title.
    const auto title = group >= 0 && group < (int) holder->groupNames.size() ? holder->groupNames[(size_t) group] : juce::String();
    getLookAndFeel().drawPopupMenuItem (g, getLocalBounds(), false, true, isItemHighlighted(), groupTicked(), true, title, {},
                                        nullptr, nullptr);
}

void OutputPickerHolder::GroupHeader::getIdealSize (int& idealWidth, int& idealHeight)
{
    const auto title = group >= 0 && group < (int) holder->groupNames.size() ? holder->groupNames[(size_t) group] : juce::String();
    idealWidth = titleWidth (*this, title) + rowTextPadding;
    idealHeight = rowHeight;
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
}
