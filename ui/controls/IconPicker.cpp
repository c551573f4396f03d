/*
 * Fills the picker from three sources: the icon categories, two id lists kept in the settings
 * file, and the search text. The constructor wires the controls and calls buildRows, which turns
 * those sources into rows; resized then places the controls and has layoutGrid turn the rows into
 * tiles. Return in the search field, the tile menu and the grid all choose through pickIcon, which
 * records the icon as recent, calls the owner's callback and then closes the popup. The strip is
 * held through a safe pointer and looked up again at each use, so a preview change after the strip
 * has gone does nothing.
 */
#include "ui/controls/IconPicker.h"

#include "platform/A11y.h"
#include "platform/PlatformPaths.h"
#include "platform/TextFiles.h"
#include "ui/controls/ClearableText.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/Mods.h"
#include "ui/look/ChannelIcons.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/look/text/XmlText.h"

#include <algorithm>

namespace
{
const juce::String favoritesKey ("iconFavorites");
const juce::String recentKey ("iconRecent");

/** The picker's own settings file, in the framework's XML properties format. It is read from
    size-capped text and written to a temporary file that then replaces it. A save that fails
    keeps the values and is tried again at the next change and when the object goes. */
class SideFile
{
public:
    static constexpr juce::int64 maxBytes = 256 * 1024;

    explicit SideFile (juce::File fileIn) : file (std::move (fileIn)) { load(); }
    ~SideFile()
    {
        if (dirty)
            save();
    }

    // A key that is not stored gives an empty string, which parseIconList turns into an empty
    // list.
    juce::String get (const juce::String& key) const { return values[key]; }

    void set (const juce::String& key, const juce::String& value)
    {
        // The containsKey test tells an absent key from one stored with an empty value, since both
        // read as an empty string. Storing an empty list for the first time therefore still writes
        // the file.
        if (values.containsKey (key) && values[key] == value)
            return;
        values.set (key, value);
        // Marked before the save, so a failed write leaves the flag set for the destructor to act
        // on.
        dirty = true;
        save();
    }

private:
    void load()
    {
        // Unreadable text, malformed XML or another root tag each end the load with no values, so
        // the lists start out empty. Values go straight into the array rather than through set,
        // which would mark them dirty and write the file back.
        const auto text = platform::readTextFile (file, maxBytes);
        if (! text.has_value())
            return;
        const auto xml = XmlText::parseStrict (*text);
        if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
            return;
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->hasAttribute ("name"))
                values.set (value->getStringAttribute ("name"), value->getStringAttribute ("val"));
    }

    void save()
    {
        juce::XmlElement xml ("PROPERTIES");
        for (int i = 0; i < values.size(); ++i)
        {
            auto* e = xml.createNewChildElement ("VALUE");
            e->setAttribute ("name", values.getAllKeys()[i]);
            e->setAttribute ("val", values.getAllValues()[i]);
        }
        // The folder may not exist on the first save. Returning here leaves dirty set, so the
        // values are not taken as saved.
        if (! file.getParentDirectory().createDirectory())
            return;
        if (platform::writeTextFile (file, xml.toString()))
            dirty = false;
    }

    juce::File file;
    juce::StringPairArray values;
    bool dirty = false;
};

// Holds the one open settings file. A function-local static is created at first use, and resetting
// it runs the SideFile destructor, which saves what is still dirty.
std::unique_ptr<SideFile>& sideFileHolder()
{
    static std::unique_ptr<SideFile> holder;
    return holder;
}

SideFile& sideFile()
{
    // The file is read once, at the first access, and served from memory after that. Changes made
    // to it on disk are not seen until closeSettingsFile empties the holder.
    auto& holder = sideFileHolder();
    if (holder == nullptr)
        holder = std::make_unique<SideFile> (IconPicker::settingsFileLocation());
    return *holder;
}

IconPicker::TickSource clockSource = nullptr;

/** The leading decimal number of the text as the C library reads it (white space skipped, an
    optional sign, digits up to the first other character), saturated far outside the icon ids
    so that no text can overflow it. */
int leadingNumber (juce::String::CharPointerType p)
{
    while (p.isWhitespace())
        ++p;
    auto negative = false;
    if (*p == '+' || *p == '-')
        negative = p.getAndAdvance() == '-';
    long long value = 0;
    while (p.isDigit())
    {
        // The cap applies after each digit, so the product never exceeds ten times 1000000000 plus
        // one digit, which fits a long long, and the result fits an int. "12abc" gives 12, and
        // text without digits gives 0.
        value = std::min (value * 10 + (p.getAndAdvance() - '0'), 1000000000ll);
    }
    return (int) (negative ? -value : value);
}

juce::Rectangle<int> stripIconAreaOf (const IconStripSide& side, const juce::Component& strip)
{
    // Clipped to the strip's own bounds, so an icon area that reaches past the strip repaints just
    // the visible part.
    return side.iconArea.getIntersection (strip.getLocalBounds());
}
} // namespace

//==============================================================================
const std::vector<IconPicker::Category>& IconPicker::categoryList()
{
    // Built by a lambda in a static initialiser, so the work is done once. The names stay
    // untranslated here; buildRows translates them whenever it makes rows.
    static const std::vector<Category> list = []
    {
        std::vector<Category> all;
        for (const auto* name : iconCategoryNames)
            all.push_back ({ juce::String::fromUTF8 (name), {} });
        // channelIconCategory gives an index into the full name table, so the empty categories may
        // be erased only after this loop; erasing earlier would shift the indices. Walking the ids
        // upwards is what leaves each list in ascending order.
        for (int id = 1; id <= numChannelIcons; ++id)
            all[(size_t) channelIconCategory (id)].ids.push_back (id);
        all.erase (std::remove_if (all.begin(), all.end(), [] (const Category& c)
                                   { return c.ids.empty(); }),
                   all.end());
        return all;
    }();
    return list;
}

juce::File IconPicker::settingsFileLocation()
{
    return platform::PlatformPaths::applicationSupport ("ZantuMixDuvu").getChildFile ("IconPicker.settings");
}

void IconPicker::closeSettingsFile()
{
    sideFileHolder().reset();
}

std::vector<int> IconPicker::parseIconList (const juce::String& value)
{
    std::vector<int> ids;
    for (const auto& item : juce::StringArray::fromTokens (value, ",", ""))
    {
        if (! item.startsWith ("i:"))
            continue;
        const auto id = leadingNumber (item.substring (2).getCharPointer());
        // Drops ids out of range and repeats, keeping the first occurrence and the stored order:
        // "i:5,x,i:5,i:3" gives 5, 3. An item whose number cannot be read comes back as 0 and
        // fails the range test.
        if (id >= 1 && id <= numChannelIcons && std::find (ids.begin(), ids.end(), id) == ids.end())
            ids.push_back (id);
    }
    return ids;
}

std::vector<int> IconPicker::readIconList (const juce::String& key)
{
    return parseIconList (sideFile().get (key));
}

void IconPicker::writeIconList (const juce::String& key, const std::vector<int>& ids)
{
    juce::StringArray items;
    for (const auto id : ids)
        items.add ("i:" + juce::String (id));
    sideFile().set (key, items.joinIntoString (","));
}

void IconPicker::setClock (TickSource ticks)
{
    clockSource = ticks;
}

juce::uint32 IconPicker::millisecondCounter()
{
    // Nanoseconds are divided down to milliseconds, so a tick value of 2500000000 reads as 2500.
    return clockSource != nullptr ? (juce::uint32) (clockSource() / 1000000u) : juce::Time::getMillisecondCounter();
}

//==============================================================================
bool IconPicker::SearchField::keyPressed (const juce::KeyPress& key)
{
    // The hook sees the key before the editor does, because the editor may consume it. Keys the
    // hook declines go on to normal text editing.
    if (onKey && onKey (key))
        return true;
    return juce::TextEditor::keyPressed (key);
}

IconPicker::IconPicker (IconStripSide& stripIn, std::function<void (int)> onPickIn)
    : currentIcon (stripIn.iconId()), strip (dynamic_cast<juce::Component*> (&stripIn)), onPick (std::move (onPickIn)), grid (*this), cats (*this), scrollFollow (*this)
{
    setTitle (tr ("Channel icon"));
    setWantsKeyboardFocus (true);

    search.setMultiLine (false);
    search.setFont (ZantuLook::font (14.0f, "Regular"));
    search.setTextToShowWhenEmpty (tr ("Search icons"), juce::Colour (textDim));
    search.setJustification (juce::Justification::centredLeft);
    search.setTitle (tr ("Search icons"));
    search.setTooltip (tr ("Type words (kick, voice, stream): every word must match the name, a synonym or the category."));
    search.onTextChange = [this]
    { buildRows(); };
    search.onReturnKey = [this]
    {
        // Return takes the first tile in display order. With an empty search that is the first
        // favourite, or the first recent icon when there are no favourites.
        if (! grid.tiles.empty())
            pickIcon (grid.tiles.front().id);
    };
    search.onEscapeKey = [this]
    { close(); };
    search.onKey = [this] (const juce::KeyPress& key)
    { return searchKey (key); };
    addAndMakeVisible (search);
    if (ClearableText::shouldAttach (search, false))
        new ClearableText::ClearButton (search);

    noneButton.setButtonText (tr ("None"));
    noneButton.setTooltip (tr ("Remove the icon of this channel."));
    noneButton.onClick = [this]
    {
        // Calls the callback directly instead of pickIcon, passing 0 for no icon, so the recent
        // list is left alone.
        if (onPick)
            onPick (0);
        close();
    };
    addAndMakeVisible (noneButton);

    cats.setTitle (tr ("Categories"));
    // The false argument leaves ownership with the picker: cats and grid are members, and the
    // viewports must not delete them.
    catsView.setViewedComponent (&cats, false);
    catsView.setScrollBarsShown (true, false);
    addAndMakeVisible (catsView);

    grid.setTitle (tr ("Icons"));
    grid.setWantsKeyboardFocus (true);
    viewport.setViewedComponent (&grid, false);
    viewport.getVerticalScrollBar().addListener (&scrollFollow);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    setSize (560, 440);
    // Runs last because it lays out and fills the controls set up above.
    buildRows();
}

IconPicker::~IconPicker()
{
    // Detached first, so no scroll notification reaches the follower while the picker is being
    // taken apart.
    viewport.getVerticalScrollBar().removeListener (&scrollFollow);
    // Puts the strip's own icon back however the popup went away, including paths that do not pass
    // through close.
    if (auto* s = stripSide())
    {
        s->iconPreviewId = -1;
        repaintStripIcon();
    }
}

bool IconPicker::searchKey (const juce::KeyPress& key)
{
    // Down leads from the search field into the grid. Up on the grid's top line leads back, in
    // Grid::keyPressed.
    if (key.getKeyCode() == juce::KeyPress::downKey && Mods::keyBits (key.getModifiers()) == 0 && ! grid.tiles.empty())
    {
        focusTile (0);
        return true;
    }
    return false;
}

void IconPicker::buildRows()
{
    rows.clear();
    const auto query = search.getText().trim();
    const auto words = juce::StringArray::fromTokens (query, " ", "");

    if (query.isEmpty())
    {
        // Favorites is added even when empty, so that the grid can show its hint there; Recent
        // appears only when it has icons. The row's y stays 0 until layoutGrid sets it.
        rows.push_back ({ tr ("Favorites"), tr ("Yours"), readIconList (favoritesKey), 0, false });
        if (auto recent = readIconList (recentKey); ! recent.empty())
            rows.push_back ({ tr ("Recent"), {}, std::move (recent), 0, false });
    }

    for (const auto& category : categoryList())
    {
        std::vector<int> matching;
        for (const auto id : category.ids)
        {
            const auto text = channelIconSearchText (id);
            // Each word must occur somewhere in the icon's search text, ignoring case. Two spaces
            // in a row yield an empty word, which is let through, and an empty query has no words,
            // so all icons match.
            const auto matches = std::all_of (words.begin(), words.end(), [&text] (const juce::String& word)
                                              { return word.isEmpty() || text.containsIgnoreCase (word); });
            if (matches)
                matching.push_back (id);
        }
        if (! matching.empty())
            rows.push_back ({ tr (category.name), {}, std::move (matching), 0, true });
    }

    grid.query = query;
    // Both indices point into the tile list that is about to be rebuilt, so they are cleared
    // before the layout; old values could point at another icon or past the end.
    grid.hoverIndex = -1;
    grid.focusIndex = -1;
    // Called directly because the picker's size has not changed. It shows or hides the category
    // list according to the search text and gives the new rows their positions and tiles.
    resized();

    std::vector<Cats::Row> entries;
    if (query.isEmpty())
    {
        auto personalBefore = false;
        auto separated = false;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const auto& row = rows[i];
            if (! row.isCategory)
                personalBefore = true;
            else if (personalBefore && ! separated)
            {
                // One separator goes between the personal rows and the first category. It shifts
                // the entries against the rows, which is why each entry stores its row index: with
                // Favorites and Recent present, the first category is entry 3 but row 2.
                entries.push_back ({ {}, 0, -1, true });
                separated = true;
            }
            auto label = row.title;
            // Shortens three long titles for the narrow list. The grid headings keep the full
            // title, as only the copy changes.
            if (label == tr ("Vocal - solo"))
                label = tr ("Vocal");
            else if (label == tr ("Vocal - group and choir"))
                label = tr ("Vocal group");
            else if (label == tr ("Delay and reverb FX"))
                label = tr ("Delay and reverb");
            entries.push_back ({ label, (int) row.ids.size(), (int) i, false });
        }
    }
    cats.setRows (std::move (entries));
    cats.selectedIndex = cats.entries.empty() ? -1 : 0;
    // Needed again after resized, which measured the list with its previous entries.
    layoutCats();
    catsView.setViewPosition (0, 0);

    viewport.setViewPosition (0, 0);
    repaint();
}

void IconPicker::pickIcon (int id)
{
    if (id > 0)
    {
        auto recent = readIconList (recentKey);
        // Removing the id before inserting it in front keeps the list free of repeats: picking 5
        // from 3, 5, 7 gives 5, 3, 7. With eight other icons stored, the oldest one falls off.
        recent.erase (std::remove (recent.begin(), recent.end(), id), recent.end());
        recent.insert (recent.begin(), id);
        if (recent.size() > (size_t) maxRecent)
            recent.resize ((size_t) maxRecent);
        writeIconList (recentKey, recent);
    }
    if (onPick)
        onPick (id);
    close();
}

IconStripSide* IconPicker::stripSide() const
{
    // Casting a null pointer yields null, so a deleted strip and a component without the icon
    // interface both come back as null.
    return dynamic_cast<IconStripSide*> (strip.getComponent());
}

void IconPicker::repaintStripIcon()
{
    if (auto* s = stripSide())
        strip->repaint (stripIconAreaOf (*s, *strip));
}

void IconPicker::close()
{
    if (auto* s = stripSide(); s != nullptr && s->iconPreviewId != -1)
    {
        s->iconPreviewId = -1;
        repaintStripIcon();
    }

    if (auto* popup = findParentComponentOfClass<GlassPopup>())
    {
        // The popup is ended only while it is the current modal component. With neither kind of
        // popup around the picker, closing just resets the preview.
        if (juce::Component::getCurrentlyModalComponent() == popup)
            popup->exitModalState (0);
    }
    else if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
    {
        box->dismiss();
    }
}

void IconPicker::setPreviewIcon (int id)
{
    // The mouse and focus handlers may report the same icon repeatedly; stopping here saves
    // repainting the strip and the status line each time.
    if (id == previewIcon)
        return;
    previewIcon = id;
    if (auto* s = stripSide())
    {
        s->iconPreviewId = id;
        repaintStripIcon();
    }
    repaint (statusArea);
}

void IconPicker::showTileMenu (int id)
{
    const auto favorites = readIconList (favoritesKey);
    const auto offeredRemoval = std::find (favorites.begin(), favorites.end(), id) != favorites.end();
    juce::PopupMenu menu;
    menu.addItem (1, offeredRemoval ? tr ("Remove from Favorites") : tr ("Add to Favorites"));
    menu.addItem (2, tr ("Choose this icon"));
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    // The menu answers later, when the picker may be gone, so the callback goes through a safe
    // pointer. Result 0 means the menu was dismissed.
    juce::Component::SafePointer<IconPicker> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition().withStandardItemHeight (30),
                        [safe, id, offeredRemoval] (int result)
                        {
                            if (auto* picker = safe.getComponent(); picker != nullptr && result != 0)
                                picker->tileMenuResult (id, result, offeredRemoval);
                        });
}

void IconPicker::tileMenuResult (int id, int result, bool offeredRemoval)
{
    if (result == 2)
    {
        pickIcon (id);
        return;
    }
    if (result != 1)
        return;

    // Toggles against the stored list: an id found there is removed, any other goes to the end, so
    // favourites keep the order in which they were added.
    auto favorites = readIconList (favoritesKey);
    if (auto found = std::find (favorites.begin(), favorites.end(), id); found == favorites.end())
        favorites.push_back (id);
    else
        favorites.erase (found);
    writeIconList (favoritesKey, favorites);
    A11y::announce (offeredRemoval ? tr ("Removed from Favorites") : tr ("Added to Favorites"));
    // Rebuilds the rows so that the Favorites section and the tiles' accessible descriptions match
    // the new list; this also scrolls back to the top.
    buildRows();
}

//==============================================================================
void IconPicker::parentHierarchyChanged()
{
    if (getParentComponent() == nullptr)
        return;
    // A component can take the keyboard focus only once it is showing, which may not yet hold
    // while it is being added. The request therefore waits for a later message, and the safe
    // pointer covers a picker deleted before then.
    juce::Component::SafePointer<IconPicker> safe (this);
    juce::MessageManager::callAsync ([safe]
                                     {
        if (auto* picker = safe.getComponent())
            picker->search.grabKeyboardFocus(); });
}

bool IconPicker::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && Mods::keyBits (key.getModifiers()) == 0)
    {
        close();
        return true;
    }
    if (key.getTextCharacter() == '/')
    {
        search.grabKeyboardFocus();
        return true;
    }
    return false;
}

juce::String IconPicker::statusText() const
{
    // In previewIcon, -1 means no preview, 0 previews having no icon, and a positive value is an
    // icon id.
    if (previewIcon >= 0)
        return tr ("Preview: ") + (previewIcon == 0 ? tr ("None") : channelIconName (previewIcon));
    if (currentIcon < 1)
        return tr ("No icon");
    return tr ("Selected: ") + channelIconName (currentIcon);
}

void IconPicker::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    if (w > 0)
    {
        g.setColour (juce::Colour (sectionBorder));
        // These lines sit on the inner edges of the 40 px bands that resized reserves at the top
        // and bottom, so the two methods must change together.
        g.fillRect (0, 39, w, 1);
        g.fillRect (0, h - 40, w, 1);
    }
    g.setColour (juce::Colour (textDim));
    g.setFont (ZantuLook::font (14.0f, "Regular"));
    g.drawText (statusText(), statusArea, juce::Justification::centredLeft, true);
}

void IconPicker::layoutCats()
{
    const auto viewH = catsView.getHeight(), contentH = cats.contentHeight();
    // The scroll bar's width is taken off only when the entries overflow. Twelve entries and a
    // separator need 4 + 360 + 9 + 4 = 377 px, so a 360 px view gets a bar. The list is at least
    // as tall as its view, so its background fills it.
    const auto barW = contentH > viewH ? catsView.getScrollBarThickness() : 0;
    cats.setSize (std::max (0, catsView.getWidth() - barW), std::max (viewH, contentH));
}

void IconPicker::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto h1 = std::min (h, 40);
    // At 560 by 440 the search field gets 544 by 28 px, the None button starts at x 482, y 406,
    // and the status text takes the 474 px to its left. The max and min calls keep sizes from
    // going negative in a very small window.
    search.setBounds (8, 6, w - 16 < 1 ? 0 : w - 16, std::max (0, h1 - 12));

    const auto h2 = std::min (h - h1, 40);
    const auto sw = search.getWidth();
    const auto nb = std::min (sw, 70);
    noneButton.setBounds (sw - nb + 8, h - h2 + 6, nb, std::max (0, h2 - 12));
    statusArea = { 8, h - h2 + 6, sw - nb, std::max (0, h2 - 12) };

    const auto band = juce::Rectangle<int> (0, h1, w, h - h1 - h2);
    const auto showCats = search.getText().trim().isEmpty();
    cats.setVisible (showCats);
    catsView.setVisible (showCats);
    if (showCats)
    {
        auto rest = band;
        catsView.setBounds (rest.removeFromLeft (std::min (w, 150)));
        // The list is measured against catsView, so catsView must have its new bounds first.
        layoutCats();
        viewport.setBounds (rest);
    }
    else
    {
        viewport.setBounds (band);
    }
    // Comes last because the number of columns depends on the viewport width set above.
    layoutGrid();
}
