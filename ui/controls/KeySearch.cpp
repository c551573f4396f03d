/*
 * Shows a filterable list of rows in a call-out box and applies the row that is picked. Both open
 * and openExtra build a Content, which the box then owns. Content keeps the full list in allRows
 * and the filtered one in shownRows; typing rebuilds the second from the first, and painting,
 * arrow keys and picks index shownRows. Without a toggle function, a pick closes the box and
 * selects the id in the combo. With one, the pick goes through toggleExtraKeyRow, which changes
 * the effect's slots and returns fresh rows for the list that stays open.
 */
#include "ui/controls/KeySearch.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace KeySearch
{
Combo::Combo() : ArrowSafeComboBox (juce::String())
{
    openHook = [this]
    {
        // Must come before open, which copies the combo's items into rows once; a later change to
        // the items would not reach the list.
        if (beforeOpen)
            beforeOpen();
        open (*this);
        return true;
    };
}

void open (juce::ComboBox& combo)
{
    std::vector<Row> rows;
    for (int i = 0; i < combo.getNumItems(); ++i)
    {
        const auto id = combo.getItemId (i);
        if (id > 0)
            rows.push_back ({ id, combo.getItemText (i), combo.isItemEnabled (id), false });
    }
    if (rows.empty())
        return;

    // The combo is passed twice: as the box that receives the pick and as the owner that carries
    // the open flag. With a null parent the call-out sits on the desktop, hence the screen bounds.
    auto content = std::make_unique<Content> (&combo, std::move (rows), &combo);
    juce::CallOutBox::launchAsynchronously (std::move (content), combo.getScreenBounds(), nullptr);
}

namespace
{
int capacityOf (const InsertEffect& effect)
{
    // The loops over extraKeySources run up to this count, so a negative report gives no slots and
    // one above numExtraKeySources is cut to it.
    return juce::jlimit (0, InsertEffect::numExtraKeySources, effect.extraKeySourceCount());
}

int mainSourceOf (const InsertEffect& effect, int keyParam)
{
    // An index outside the effect's parameters reads as 0, the code of the fallback "Internal
    // (input)" row, and so does a non-finite value. The clamp comes before rounding so that the
    // result fits an int; 2.6 gives 3.
    if (keyParam < 0 || keyParam >= effect.numParams())
        return 0;
    const auto v = effect.getParam (keyParam);
    return std::isfinite (v) ? (int) std::lround (juce::jlimit (-1.0e6f, 1.0e6f, v)) : 0;
}
} // namespace

std::vector<Row> buildExtraKeyRows (InsertEffect& effect, int keyParam)
{
    std::vector<KeyOption> sources;
    if (effect.keyOptions)
        sources = effect.keyOptions();
    if (sources.empty())
        sources.push_back ({ 0, tr ("Internal (input)"), true });

    const auto current = mainSourceOf (effect, keyParam);
    const auto capacity = capacityOf (effect);
    int count = 0;
    for (int j = 0; j < capacity; ++j)
        if (effect.extraKeySources[(size_t) j].load() >= 0)
            ++count;

    std::vector<Row> rows;
    // The header is disabled, so pick refuses it. Both numbers include the main source: with 7
    // slots and 2 filled it reads "(3 / 8)".
    rows.push_back ({ -1, tr ("Extra key sources (") + juce::String (count + 1) + " / " + juce::String (capacity + 1) + ")",
                      false, false });
    rows.push_back ({ 1, tr ("Clear extra sources"), count > 0, false });
    for (const auto& source : sources)
    {
        auto ticked = false;
        for (int j = 0; j < capacity; ++j)
            ticked = ticked || effect.extraKeySources[(size_t) j].load() == source.code;
        const auto isMain = source.code == current;
        // A ticked source stays enabled even if its flag is off or the slots are full, since
        // otherwise it could not be unticked.
        const auto enabled = ! isMain && (ticked || (source.flag && count < capacity));
        // The offset of 10 keeps source codes from 0 up clear of id 1, the Clear row. Source 0
        // becomes row 10, and toggleExtraKeyRow subtracts the 10 again.
        rows.push_back ({ source.code + 10, source.label + (isMain ? tr ("  (main)") : juce::String()), enabled, ticked });
    }
    return rows;
}

std::vector<Row> toggleExtraKeyRow (InsertEffect& effect, int keyParam, int rowId)
{
    const auto capacity = capacityOf (effect);
    if (rowId == 1)
    {
        for (int j = 0; j < capacity; ++j)
            effect.extraKeySources[(size_t) j].store (-1);
    }
    else if (rowId >= 10)
    {
        const auto source = rowId - 10;
        // One pass finds both the slot that holds the source and the first free one. With slots 3,
        // -1, 5, row 15 means source 5 and empties the third slot, while row 17 means source 7 and
        // fills the second. With neither a holder nor a free slot, nothing changes.
        auto holder = -1, freeSlot = -1;
        for (int j = 0; j < capacity; ++j)
        {
            const auto slot = effect.extraKeySources[(size_t) j].load();
            if (slot == source)
                holder = j;
            if (slot < 0 && freeSlot < 0)
                freeSlot = j;
        }
        if (holder >= 0)
            effect.extraKeySources[(size_t) holder].store (-1);
        else if (freeSlot >= 0)
            effect.extraKeySources[(size_t) freeSlot].store (std::min (source, 6000));
    }
    return buildExtraKeyRows (effect, keyParam);
}

void openExtra (juce::Component& anchor, InsertEffect& effect, int keyParam, std::function<void()> done)
{
    auto* fx = &effect;
    auto content = std::make_unique<Content> (nullptr, buildExtraKeyRows (effect, keyParam), &anchor,
                                              [fx, keyParam, done] (int id)
                                              {
                                                  // The slots are written before done runs, so the
                                                  // callback already sees the new state.
                                                  auto rows = toggleExtraKeyRow (*fx, keyParam, id);
                                                  if (done)
                                                      done();
                                                  return rows;
                                              });
    juce::CallOutBox::launchAsynchronously (std::move (content), anchor.getScreenBounds(), nullptr);
}

juce::Point<int> Content::sizeFor (size_t rowCount)
{
    // The count is capped at 1000 before the cast so that a huge size_t cannot overflow an int. No
    // rows give a height of 136, 5 rows 196 and 50 rows 406. Margins, field and gap in resized
    // take 42 of the extra 46.
    const auto n = juce::jlimit<int> (3, 12, static_cast<int> (std::min<size_t> (rowCount, 1000)));
    return { width, rowHeight * n + 46 };
}

Content::Content (juce::Component::SafePointer<juce::ComboBox> comboIn, std::vector<Row> rows,
                  juce::Component::SafePointer<juce::Component> ownerIn, ToggleFunction toggleIn)
    : combo (comboIn), allRows (std::move (rows)), owner (ownerIn), toggle (std::move (toggleIn))
{
    // Set here rather than when the box appears, because the launch is asynchronous and a refresh
    // could otherwise change the owner's items in between. The destructor clears it.
    if (owner != nullptr)
        owner->getProperties().set ("keySearchOpen", true);

    shownRows = allRows;

    edit.setFont (juce::Font (14.0f));
    // The hint sits on the popup's fill, which a theme chooses: its dim text is kept readable there.
    edit.setTextToShowWhenEmpty (tr ("Search"), readableOn (juce::Colour (textDim), findColour (juce::PopupMenu::backgroundColourId)));
    edit.setJustification (juce::Justification::centred);
    edit.setTitle (tr ("Search sources"));
    edit.setDescription (tr ("Type part of a channel name to narrow the list. Up and Down arrows move, Return picks, "
                             "Escape closes."));
    edit.setTooltip (tr ("Search the list: type part of a channel name."));
    edit.onTextChange = [this]
    { refilter (false); };
    // With no row selected this passes -1, which pick ignores.
    edit.onReturnKey = [this]
    { pick (list.getSelectedRow (0)); };
    edit.onEscapeKey = [this]
    { closeCallOut(); };
    edit.onKey = [this] (const juce::KeyPress& key)
    { return arrowKey (key); };
    addAndMakeVisible (edit);

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.getViewport()->setSingleStepSizes (20, rowHeight);
    list.setTitle (tr ("Sources"));
    addAndMakeVisible (list);

    const auto size = sizeFor (allRows.size());
    setSize (size.x, size.y);

    // Comes after setSize because selectRow also scrolls to the row and needs the list's height. A
    // toggle list has no combo and starts with nothing selected.
    if (combo != nullptr)
    {
        const auto selectedId = combo->getSelectedId();
        for (size_t i = 0; i < shownRows.size(); ++i)
            if (shownRows[i].id == selectedId)
                list.selectRow (static_cast<int> (i));
    }
}

Content::~Content()
{
    // The list is a member and outlives this body, so it is detached from its model before the
    // teardown goes on.
    list.setModel (nullptr);
    if (owner != nullptr)
        owner->getProperties().set ("keySearchOpen", false);
}

void Content::parentHierarchyChanged()
{
    if (! isShowing())
        return;

    // The focus is taken in a later message, once the hierarchy change is over. The weak pointer
    // covers a Content deleted before that message arrives.
    juce::Component::SafePointer<Content> self (this);
    juce::MessageManager::callAsync ([self]
                                     {
        if (self != nullptr)
            self->edit.grabKeyboardFocus(); });
}

void Content::resized()
{
    constexpr int margin = 4;
    // The limits keep every size at zero or more in a tiny box: at height 20 the field gets 12,
    // and the gap and the list get 0.
    const auto w = std::max (0, getWidth() - 2 * margin);
    const auto h = std::max (0, getHeight() - 2 * margin);
    const auto fieldHeight = std::min (h, 30);
    const auto gap = std::min (h - fieldHeight, 4);
    edit.setBounds (margin, margin, w, fieldHeight);
    list.setBounds (margin, margin + fieldHeight + gap, w, h - fieldHeight - gap);
}

void Content::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

// Rebuilds shownRows from allRows and then settles the selection. keepSelection keeps the row
// index, not the id, which suits a toggle that returns its rows in the same order.
void Content::refilter (bool keepSelection)
{
    const auto remembered = list.getSelectedRow (0);

    juce::StringArray words;
    words.addTokens (edit.getText().trim(), " ", "");
    words.removeEmptyStrings();

    shownRows.clear();
    for (const auto& row : allRows)
    {
        auto matches = true;
        // Each word must occur somewhere in the name, in any order and ignoring case, so "dr 2"
        // finds "2 Drums". An empty field has no words and keeps every row.
        for (const auto& word : words)
            matches = matches && row.name.indexOfIgnoreCase (word) >= 0;
        if (matches)
            shownRows.push_back (row);
    }

    // updateContent makes the list take up the new row count; the repaint covers a filter that
    // changes the names but not the count.
    list.updateContent();
    list.repaint();

    if (keepSelection && remembered >= 0 && remembered < static_cast<int> (shownRows.size()))
    {
        list.selectRow (remembered);
        return;
    }
    // The first enabled match is selected, so that typing and then Return picks it without an
    // arrow key.
    for (size_t i = 0; i < shownRows.size(); ++i)
    {
        if (shownRows[i].enabled)
        {
            list.selectRow (static_cast<int> (i));
            return;
        }
    }
    list.deselectAllRows();
}

bool Content::arrowKey (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if ((code != juce::KeyPress::upKey && code != juce::KeyPress::downKey) || key.getModifiers().isAnyModifierKeyDown())
        return false;

    // The key still counts as handled, so it does not go on to the text field.
    if (shownRows.empty())
        return true;

    // getSelectedRow gives -1 when nothing is selected, so Down goes to row 0; Up gives -2, which
    // is limited to 0 as well. Disabled rows can be selected here, but pick refuses them.
    const auto next = list.getSelectedRow (0) + (code == juce::KeyPress::downKey ? 1 : -1);
    list.selectRow (juce::jlimit (0, static_cast<int> (shownRows.size()) - 1, next));
    return true;
}

// Clicks and Return, from the field or the list, all end here, so this one check covers bad
// indexes and disabled rows.
void Content::pick (int row)
{
    if (row < 0 || row >= static_cast<int> (shownRows.size()) || ! shownRows[(size_t) row].enabled)
        return;

    // A copy, not a reference, because refilter clears shownRows.
    const auto chosen = shownRows[(size_t) row];
    if (toggle != nullptr)
    {
        // toggle reaches the effect through a plain pointer, so it is not called once the anchor
        // is gone.
        if (owner == nullptr)
        {
            closeCallOut();
            return;
        }
        allRows = toggle (chosen.id);
        refilter (true);
        return;
    }

    // dismiss only posts a message, so this object still exists below. The owner's open flag is
    // also still set while the synchronous change callback runs.
    closeCallOut();
    if (combo != nullptr)
    {
        auto found = false;
        for (int i = 0; i < combo->getNumItems(); ++i)
            found = found || combo->getItemId (i) == chosen.id;
        // The item may have left the combo while the list was open; it is added back so that there
        // is an item to select. Id 0 is excluded because a ComboBox reserves it for no selection.
        if (chosen.id != 0 && ! found)
            combo->addItem (chosen.name, chosen.id);
        combo->setSelectedId (chosen.id, juce::sendNotificationSync);
    }
}

void Content::closeCallOut()
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

// A toggle list carries its ticks in the rows; a combo list compares with the live selection.
bool Content::isTicked (const Row& row) const
{
    if (toggle != nullptr)
        return row.ticked;
    return combo != nullptr && row.id == combo->getSelectedId();
}

int Content::getNumRows()
{
    return static_cast<int> (shownRows.size());
}

void Content::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    // A ListBox may ask for rows past the end of the data.
    if (row < 0 || row >= static_cast<int> (shownRows.size()))
        return;

    const auto& r = shownRows[(size_t) row];
    if (selected)
        g.fillAll (findColour (juce::PopupMenu::highlightedBackgroundColourId));

    auto colour = findColour (selected ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId);
    // Disabled rows keep 40% of the theme colour's alpha: 255 becomes 102.
    if (! r.enabled)
        colour = colour.withAlpha (static_cast<juce::uint8> (std::min (255, juce::roundToInt (colour.getAlpha() * 0.4f))));

    g.setColour (colour);
    g.setFont (juce::Font (14.0f));
    const auto prefix = isTicked (r) ? juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93  ")) : juce::String ("     ");
    g.drawText (prefix + r.name, 8, 0, w - 12, h, juce::Justification::centredLeft, true);
}

juce::String Content::getNameForRow (int row)
{
    if (row < 0 || row >= static_cast<int> (shownRows.size()))
        return {};
    return shownRows[(size_t) row].name;
}

void Content::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    pick (row);
}

void Content::returnKeyPressed (int row)
{
    pick (row);
}

bool Content::Edit::keyPressed (const juce::KeyPress& key)
{
    // The arrow keys have to be caught before TextEditor, which would use them to move the caret.
    if (onKey != nullptr && onKey (key))
        return true;
    return juce::TextEditor::keyPressed (key);
}
} // namespace KeySearch

bool isKeySearchOpen (const juce::ComboBox& combo)
{
    return static_cast<bool> (combo.getProperties().getWithDefault ("keySearchOpen", false));
}
