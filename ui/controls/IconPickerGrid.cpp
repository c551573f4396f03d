// The icon picker's grid of tiles, its list of sections and the follower
// that keeps the list's highlight on the section at the top of the view.

#include "ui/controls/IconPicker.h"

#include "ui/controls/Mods.h"
#include "ui/look/ChannelIconDrawables.h"
#include "ui/look/ChannelIcons.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

namespace
{
// These distances are shared by the layout, hit testing and painting below. Changing one moves all
// of them together; writing a number directly into one method would put clicks and drawing out of
// step.
constexpr int gridTop = 4;
constexpr int sectionGap = 30;
constexpr int contentTail = 38;
constexpr int tileLeft = 8;
constexpr int catsTop = 4;
constexpr int catsEntryHeight = 30;
constexpr int catsSeparatorHeight = 9;

juce::Colour darkened (juce::uint32 argb)
{
    const auto c = juce::Colour (argb);
    // The division truncates, so a channel of 100 becomes 86. Alpha is passed on unchanged.
    const auto d = [] (juce::uint8 v)
    { return (juce::uint8) ((double) v / 1.15); };
    return juce::Colour (d (c.getRed()), d (c.getGreen()), d (c.getBlue()), c.getAlpha());
}

int centreX (const IconPicker::Tile& t)
{
    return t.x + t.width / 2;
}
} // namespace

//==============================================================================
void IconPicker::layoutGrid()
{
    const auto gw = std::max (viewport.getWidth() - viewport.getScrollBarThickness(), 100);
    // The 13 px cover the left margin of 8 and some room at the right. A width of 402 gives (402 -
    // 13) / 43 = 9 columns, whose last tile ends at 392. At least two columns are kept however
    // narrow the view is.
    const auto columns = std::max (2, (gw - 13) / tilePitch);

    grid.tiles.clear();
    // Proxies are rebuilt along with the tiles and in the same order, so proxy i always belongs to
    // tile i; focusTile relies on that.
    grid.proxies.clear();

    auto contentHeight = 12;
    if (! rows.empty())
    {
        auto y = gridTop;
        auto end = y;
        for (auto& row : rows)
        {
            row.y = y;
            const auto n = (int) row.ids.size();
            // Rounds up to whole lines: 20 icons in 9 columns take (20 + 8) / 9 = 3. An empty
            // personal row still reserves one line, where paint writes the favourites hint.
            const auto lines = n > 0 ? (n + columns - 1) / columns : (row.isCategory ? 0 : 1);
            for (int k = 0; k < n; ++k)
                grid.tiles.push_back ({ tileLeft + tilePitch * (k % columns), y + headingHeight + tilePitch * (k / columns),
                                        tileSize, tileSize, row.ids[(size_t) k] });
            // The heading height is not part of end; the section gap makes up for it. A row at y 4
            // with three lines gives end 133 and puts the next row at 163, while its last tile
            // ends at 4 + 26 + 86 + 40 = 156, leaving 7 px between them.
            end = y + tilePitch * lines;
            y = end + sectionGap;
        }
        contentHeight = end + contentTail;
    }

    // The grid fills at least the viewport, so its background and the message for an empty search
    // have the whole area.
    grid.setBounds (grid.getX(), grid.getY(), gw, std::max (viewport.getHeight(), contentHeight));

    const auto favorites = readIconList ("iconFavorites");
    for (const auto& tile : grid.tiles)
    {
        const auto id = tile.id;
        A11y::ProxySpec spec;
        spec.role = juce::AccessibilityRole::radioButton;
        // Compared by id, so an icon that appears under Favorites and again in its category
        // reports as chosen in both places.
        spec.isOn = [this, id]
        { return id == currentIcon; };
        juce::Component::SafePointer<IconPicker> safe (this);
        spec.onPress = [safe, id]
        {
            // The pick is put off to a later message because it closes the popup, which may
            // destroy the proxy whose callback is still running. The safe pointer covers a picker
            // that goes before the message arrives.
            juce::MessageManager::callAsync ([safe, id]
                                             {
                if (auto* picker = safe.getComponent())
                    picker->pickIcon (id); });
        };
        spec.onShowMenu = [this, id]
        { showTileMenu (id); };
        spec.reportsSelection = false;
        const auto favorite = std::find (favorites.begin(), favorites.end(), id) != favorites.end();
        auto* proxy = grid.proxies.add (new A11y::Proxy (channelIconName (id), favorite ? tr ("Favorite") : juce::String(), std::move (spec)));
        proxy->setBounds (tile.bounds());
        grid.addAndMakeVisible (proxy);
    }
    grid.repaint();
}

void IconPicker::focusTile (int index)
{
    // Callers may pass an index that no longer fits the list; it is ignored, leaving focus,
    // preview and scroll position as they were.
    if (index < 0 || index >= (int) grid.tiles.size())
        return;

    const auto& tile = grid.tiles[(size_t) index];
    grid.focusIndex = index;
    setPreviewIcon (tile.id);

    const auto top = viewport.getViewPositionY();
    const auto height = viewport.getViewHeight();
    // Scrolls only when the tile is partly out of view. Going up leaves room for a heading above
    // the tile; going down leaves 8 px beneath it. A tile ending at 371 in a 360 px view at the
    // top scrolls to 371 + 8 - 360 = 19.
    if (tile.y < top)
        viewport.setViewPosition (viewport.getViewPositionX(), tile.y - headingHeight);
    else if (tile.y + tile.height > top + height)
        viewport.setViewPosition (viewport.getViewPositionX(), tile.y + tile.height + 8 - height);

    // The grid takes the real keyboard focus, since it handles the arrow keys. The accessibility
    // focus then moves to the tile's proxy, so assistive software follows the single tile instead
    // of the grid.
    grid.grabKeyboardFocus();
    if (index < grid.proxies.size())
        if (auto* handler = grid.proxies[index]->getAccessibilityHandler(); handler != nullptr && ! handler->hasFocus (false))
            handler->grabFocus();
    grid.repaint();
}

//==============================================================================
IconPicker::Grid::Grid (IconPicker& ownerIn) : owner (ownerIn) {}

// The proxies are child components, so they are deleted while the grid is still whole, before its
// other members go.
IconPicker::Grid::~Grid()
{
    proxies.clear();
}

// Tiles are 40 px at a pitch of 43, so a point in the 3 px between two of them hits neither and
// gives -1, as do headings and margins.
int IconPicker::Grid::tileAt (juce::Point<int> p) const
{
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].bounds().contains (p))
            return (int) i;
    return -1;
}

void IconPicker::Grid::mouseMove (const juce::MouseEvent& e)
{
    const auto index = tileAt (e.getPosition());
    // Movement inside one tile, or within the space between tiles, ends here without touching the
    // tooltip, the strip or the screen.
    if (index == hoverIndex)
        return;
    hoverIndex = index;
    setTooltip (index >= 0 ? channelIconName (tiles[(size_t) index].id) : juce::String());
    if (index >= 0)
        owner.setPreviewIcon (tiles[(size_t) index].id);
    else
        owner.setPreviewIcon (focusIndex >= 0 && focusIndex < (int) tiles.size() ? tiles[(size_t) focusIndex].id : -1);
    repaint();
}

void IconPicker::Grid::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = -1;
    owner.setPreviewIcon (focusIndex >= 0 && focusIndex < (int) tiles.size() ? tiles[(size_t) focusIndex].id : -1);
    repaint();
}

void IconPicker::Grid::mouseUp (const juce::MouseEvent& e)
{
    // The tile under the release point counts, not the one that was pressed.
    const auto index = tileAt (e.getPosition());
    if (index < 0)
        return;
    const auto id = tiles[(size_t) index].id;
    if (Mods::popupClick (e))
        owner.showTileMenu (id);
    else
        owner.pickIcon (id);
}

bool IconPicker::Grid::keyPressed (const juce::KeyPress& key)
{
    if (tiles.empty())
        return false;

    const auto code = key.getKeyCode();
    const auto plain = Mods::keyBits (key.getModifiers()) == 0;
    const auto count = (int) tiles.size();

    if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
    {
        // With a modifier held, the key is declined and passes on to the parent. Without one it is
        // consumed even when no tile has the focus, in which case nothing is picked.
        if (! plain)
            return false;
        if (focusIndex >= 0 && focusIndex < count)
            owner.pickIcon (tiles[(size_t) focusIndex].id);
        return true;
    }

    // With no focused tile (-1) the start is clamped to tile 0, so Right then goes to tile 1 and
    // Left stays at 0.
    const auto start = juce::jlimit (0, count - 1, focusIndex);
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey || code == juce::KeyPress::homeKey
        || code == juce::KeyPress::endKey)
    {
        auto next = start;
        if (code == juce::KeyPress::leftKey)
            next = start - 1;
        else if (code == juce::KeyPress::rightKey)
            next = start + 1;
        else if (code == juce::KeyPress::homeKey)
            next = 0;
        else
            next = count - 1;
        // Moves run through the flat tile list, so Right on the last tile of a section enters the
        // next one. At either end the clamp keeps the focus where it is.
        owner.focusTile (juce::jlimit (0, count - 1, next));
        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const auto down = code == juce::KeyPress::downKey;
        const auto& from = tiles[(size_t) start];
        auto lineY = -1;
        // Finds the closest line above or below by comparing tile positions instead of adding the
        // column count. This handles short last lines and crosses section headings. Tiles start
        // below the first heading, so no real line has a negative y and -1 can mean none found.
        for (const auto& t : tiles)
            if (down ? t.y > from.y : t.y < from.y)
                if (lineY < 0 || (down ? t.y < lineY : t.y > lineY))
                    lineY = t.y;

        if (lineY < 0)
        {
            // Up from the top line returns to the search field; Down from the bottom line does
            // nothing. Both count as handled, so the key does not travel on to a parent.
            if (! down)
                owner.search.grabKeyboardFocus();
            return true;
        }

        auto best = -1;
        for (int i = 0; i < count; ++i)
        {
            if (tiles[(size_t) i].y != lineY)
                continue;
            // Takes the tile whose centre is nearest horizontally, the left one on a tie. From the
            // ninth column (centre 372) down to a line of three tiles, it lands on the third,
            // centred at 114.
            if (best < 0 || std::abs (centreX (tiles[(size_t) i]) - centreX (from)) < std::abs (centreX (tiles[(size_t) best]) - centreX (from)))
                best = i;
        }
        owner.focusTile (best);
        return true;
    }
    return false;
}

void IconPicker::Grid::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    g.fillAll (darkened (sectionBg));

    // The headings use the y that layoutGrid stored in each row, so painting depends on a layout
    // having run since the rows last changed.
    for (const auto& row : owner.rows)
    {
        const auto heading = juce::Rectangle<int> (8, row.y, w - 16, headingHeight);
        g.setColour (juce::Colour (textDim));
        g.setFont (ZantuLook::font (12.0f, "Bold"));
        g.drawText (row.title.toUpperCase(), heading, juce::Justification::centredLeft, true);
        if (row.caption.isNotEmpty())
        {
            g.setFont (ZantuLook::font (12.0f, "Regular"));
            g.drawText (row.caption, heading, juce::Justification::centredRight, true);
        }
        // Has to agree with layoutGrid, which reserves a line in just this case; otherwise the
        // hint would be drawn over the next section.
        if (row.ids.empty() && ! row.isCategory)
        {
            g.setFont (ZantuLook::font (13.0f, "Regular"));
            g.drawText (tr ("Right-click an icon and choose Add to Favorites."), juce::Rectangle<int> (8, row.y + headingHeight, w - 16, 40),
                        juce::Justification::centredLeft, true);
        }
    }

    const auto current = owner.currentIcon;
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const auto& tile = tiles[i];
        const auto index = (int) i;
        const auto r = tile.bounds().toFloat();
        // The current icon is matched by id and may be lit in several sections, whereas hover and
        // focus are matched by index and mark a single tile.
        const auto isCurrent = tile.id == current;
        const auto hovered = index == hoverIndex;
        const auto focused = index == focusIndex;
        if (isCurrent || hovered)
        {
            g.setColour (juce::Colour (isCurrent ? buttonDown : buttonHover));
            g.fillRoundedRectangle (r, 5.0f);
        }
        if (focused || isCurrent)
        {
            g.setColour (juce::Colour (selection));
            // Half the 1.5 px stroke falls on each side of the path, so shrinking by 0.75 keeps
            // the outline inside the tile.
            g.drawRoundedRectangle (r.reduced (0.75f), 5.0f, 1.5f);
        }
        if (tile.id >= 1 && tile.id <= numChannelIcons)
        {
            const auto colour = juce::Colour (isCurrent || hovered || focused ? textBright : iconGlyph);
            // The 24 px glyph is centred in the 40 px tile, which leaves 8 px on each side.
            drawChannelIcon (g, tile.id, r.withSizeKeepingCentre (24.0f, 24.0f), colour);
        }
    }

    // Reached when a search finds nothing, as no rows are built then. The text box takes its
    // height from the parent, with a floor of 120 px, so a 360 px parent gives a box of 336 px
    // after the margins.
    if (tiles.empty() && query.isNotEmpty())
    {
        const auto parentHeight = getParentComponent() != nullptr ? getParentComponent()->getHeight() : 0;
        g.setColour (juce::Colour (textDim));
        g.setFont (ZantuLook::font (14.0f, "Regular"));
        const auto message = tr ("No icon matches") + " \"" + query + "\".\n" + tr ("Try a shorter word, like \"mic\" or \"drum\".");
        g.drawFittedText (message, juce::Rectangle<int> (12, 12, std::max (0, w - 24), std::max (parentHeight, 120) - 24),
                          juce::Justification::centred, 3);
    }
}

//==============================================================================
IconPicker::Cats::Cats (IconPicker& ownerIn) : owner (ownerIn) {}

// The proxies' callbacks refer to this list, so they are deleted before its members are.
IconPicker::Cats::~Cats()
{
    proxies.clear();
}

void IconPicker::Cats::setRows (std::vector<Row> newEntries)
{
    entries = std::move (newEntries);
    // Each proxy remembers its entry's index, so proxies made for the old entries would select the
    // wrong ones and must go. selectedIndex is left as it is; buildRows sets it right after this
    // call.
    proxies.clear();
    auto y = catsTop;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        if (entry.isSeparator)
        {
            y += catsSeparatorHeight;
            continue;
        }
        const auto index = (int) i;
        A11y::ProxySpec spec;
        spec.role = juce::AccessibilityRole::listItem;
        spec.isOn = [this, index]
        { return selectedIndex == index; };
        // Runs at once, unlike a tile's press, because clickEntry only moves the selection and the
        // view and leaves the proxies in place.
        spec.onPress = [this, index]
        { clickEntry (index); };
        spec.reportsSelection = true;
        auto* proxy = proxies.add (new A11y::Proxy (entry.label + ", " + juce::String (entry.count), {}, std::move (spec)));
        proxy->setBounds (0, y, getWidth(), catsEntryHeight);
        addAndMakeVisible (proxy);
        y += catsEntryHeight;
    }
    repaint();
}

void IconPicker::Cats::resized()
{
    // The proxies' widths come from the list's width at the time they are made, so a change of
    // size makes them anew from the same entries.
    const auto copy = entries;
    setRows (copy);
}

// Walks the entries as setRows, entryBounds, entryAt and paint do; a new kind of entry or height
// has to be added to all five. Favorites, Recent, a separator and one category take 4 + 30 + 30 +
// 9 + 30 + 4 = 107 px.
int IconPicker::Cats::contentHeight() const
{
    auto y = catsTop;
    for (const auto& entry : entries)
        y += entry.isSeparator ? catsSeparatorHeight : catsEntryHeight;
    return y + catsTop;
}

juce::Rectangle<int> IconPicker::Cats::entryBounds (int index) const
{
    if (index < 0 || index >= (int) entries.size() || entries[(size_t) index].isSeparator)
        return {};
    auto y = catsTop;
    for (int i = 0; i < index; ++i)
        y += entries[(size_t) i].isSeparator ? catsSeparatorHeight : catsEntryHeight;
    return { 0, y, getWidth(), catsEntryHeight };
}

// With Favorites, Recent, a separator and a category, the bands begin at 4, 34, 64 and 73. A y of
// 70 lies on the separator and gives -1, while 73 gives entry 3. The x position is not looked at.
int IconPicker::Cats::entryAt (int mouseY) const
{
    auto y = catsTop;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].isSeparator)
        {
            y += catsSeparatorHeight;
            continue;
        }
        if (mouseY >= y && mouseY < y + catsEntryHeight)
            return (int) i;
        y += catsEntryHeight;
    }
    return -1;
}

void IconPicker::Cats::clickEntry (int index)
{
    if (index < 0 || index >= (int) entries.size() || entries[(size_t) index].isSeparator)
        return;
    selectedIndex = index;
    const auto rowIndex = entries[(size_t) index].rowIndex;
    if (rowIndex >= 0 && rowIndex < (int) owner.rows.size())
    {
        // The pause is set before the view moves, so the follower ignores the scroll that this
        // click causes. A section near the end may be unable to reach the top of the view, and
        // without the pause the follower would move the highlight from the clicked entry to an
        // earlier one.
        owner.scrollFollowPausedUntil = millisecondCounter() + scrollFollowPauseMs;
        owner.viewport.setViewPosition (owner.viewport.getViewPositionX(), owner.rows[(size_t) rowIndex].y);
    }
    repaint();
}

void IconPicker::Cats::mouseUp (const juce::MouseEvent& e)
{
    // A click on a separator or below the entries arrives as -1, which clickEntry ignores.
    clickEntry (entryAt (e.y));
}

void IconPicker::Cats::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    g.fillAll (juce::Colour (sectionBg));
    auto y = catsTop;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        if (entry.isSeparator)
        {
            if (w - 16 > 0)
            {
                g.setColour (juce::Colour (sectionBorder));
                g.fillRect (8, y + 4, w - 16, 1);
            }
            y += catsSeparatorHeight;
            continue;
        }
        const auto selected = (int) i == selectedIndex;
        if (selected)
        {
            g.setColour (juce::Colour (buttonHover));
            // The highlight is 26 px high in a 30 px band, leaving 2 px above and below. Its width
            // is kept from going negative when the list is very narrow.
            g.fillRoundedRectangle (4.0f, (float) y + 2.0f, (float) std::max (0, w - 8), 26.0f, 4.0f);
            g.setColour (juce::Colour (selection));
            g.fillRect (4, y + 6, 2, 18);
        }
        // The label and its count read on the row's ground: the hover colour when selected (a
        // theme's bright text on its steel hover), the section colour otherwise.
        const juce::Colour ground (selected ? buttonHover : sectionBg);
        g.setFont (ZantuLook::font (14.0f, "Regular"));
        g.setColour (readableOn (juce::Colour (selected ? textBright : textNormal), ground));
        // The label ends 38 px before the right edge and the count is right-aligned to 10 px
        // before it, so a long label is cut off with dots and leaves the count 28 px.
        g.drawText (entry.label, juce::Rectangle<int> (12, y, std::max (0, w - 50), catsEntryHeight), juce::Justification::centredLeft, true);
        g.setColour (readableOn (juce::Colour (textDim), ground));
        g.drawText (juce::String (entry.count), juce::Rectangle<int> (10, y, std::max (0, w - 20), catsEntryHeight), juce::Justification::centredRight, false);
        y += catsEntryHeight;
    }
}

//==============================================================================
void IconPicker::ScrollFollow::scrollBarMoved (juce::ScrollBar*, double)
{
    // During a search the list is hidden and has no entries, so there is nothing to follow.
    // Shortly after a click, the clicked entry keeps the highlight.
    if (! owner.cats.isVisible() || millisecondCounter() < owner.scrollFollowPausedUntil)
        return;

    // A section becomes current 12 px before its heading reaches the top. With rows at 4 and 163,
    // the second takes over at a scroll position of 151. Rows are in ascending y, so the last
    // match is the one wanted; if none matches, the first row stands.
    const auto t = owner.viewport.getViewPositionY() + 12;
    auto found = 0;
    for (size_t i = 0; i < owner.rows.size(); ++i)
        if (owner.rows[i].y <= t)
            found = (int) i;

    auto& entries = owner.cats.entries;
    for (size_t j = 0; j < entries.size(); ++j)
        if (entries[j].rowIndex == found)
        {
            if (owner.cats.selectedIndex != (int) j)
            {
                owner.cats.selectedIndex = (int) j;
                owner.cats.repaint();
                // Keep the highlighted category in view when the list is taller than the picker.
                const auto shown = owner.catsView.getViewArea();
                const auto entry = owner.cats.entryBounds ((int) j);
                // Scrolls the list just far enough to show the entry plus its 4 px margin. An
                // entry ending at 390 in a 360 px view at the top moves it to 390 + 4 - 360 = 34.
                if (entry.getY() < shown.getY())
                    owner.catsView.setViewPosition (0, entry.getY() - catsTop);
                else if (entry.getBottom() > shown.getBottom())
                    owner.catsView.setViewPosition (0, entry.getBottom() + catsTop - shown.getHeight());
            }
            break;
        }
}
