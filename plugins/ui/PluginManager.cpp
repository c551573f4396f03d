/*
 * Shows the known plug-ins in a window where the user switches them on or off, sets their
 * categories, searches them and opens the scan menu. ManagerContent holds the framework's plug-in
 * list and puts WrapModel between its table and the framework's model: the wrapper handles the
 * columns it knows and passes the rest on. Edits go into the host's disabled and userCategories,
 * then to the preferences file, and out as a change message. PluginHost::showManager makes the
 * window and shows the same one again after it was closed.
 */
#include "plugins/ui/PluginManager.h"

#include "plugins/PluginCategories.h"
#include "ui/controls/Mods.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr int barHeight = 34;
constexpr int onColumnWidth = 36, typeColumnWidth = 60, categoryColumnWidth = 190;
// The table heading's font and the room a heading's text needs beside it.
constexpr float headingFontHeight = 12.0f;
constexpr int headingPadding = 12;
// Ids in a category box: category i of the list has id 2 + i, and a stored name outside the list
// has 100. A category list must therefore stay at 98 names or fewer to keep the ids apart.
constexpr int automaticItem = 1, firstCategoryItem = 2, storedCategoryItem = 100;
constexpr float listCorner = 7.0f;

const juce::Identifier rowProperty ("row");

// Gives the row last written to a cell component, or -1 when none was set, as a missing property
// is void and not a number. Callers still check the upper bound, because the list may have become
// shorter since.
int rowOf (const juce::Component& c)
{
    const auto& value = c.getProperties()[rowProperty];
    return value.isInt() || value.isInt64() || value.isDouble() ? (int) value : -1;
}

juce::String formatTag (const juce::String& formatName)
{
    if (formatName == "VST3")
        return "VST3";
    if (formatName == "AudioUnit")
        return "AU";
    return formatName;
}

// The framework's plug-in list numbers its name, maker and description columns so.
constexpr int nameColumnId = 1, makerColumnId = 4, descriptionColumnId = 5;

/** The description column's text, as the framework's list writes it: the descriptive name
    where it differs from the name, and the version. */
juce::String descriptionText (const juce::PluginDescription& type)
{
    // A plug-in "Echo" described as "Stereo Echo" with version 1.2 gives "Stereo Echo - 1.2"; when
    // both names agree, only "1.2" remains. Empty parts are removed so that no stray dash appears.
    juce::StringArray items;
    if (type.descriptiveName != type.name)
        items.add (type.descriptiveName);
    items.add (type.version);
    items.removeEmptyStrings();
    return items.joinIntoString (" - ");
}

/** What the list paints under a row: its fill (the section colour), mixed halfway with its text
    when selected (as the framework's plug-in list paints its rows). */
juce::Colour rowGround (bool selected)
{
    // paintCell measures the contrast of its texts against this colour, so a change to how rows
    // are filled needs the same change here.
    const juce::Colour fill (sectionBg);
    return selected ? fill.interpolatedWith (juce::Colour (textNormal), 0.5f) : fill;
}
} // namespace

//==============================================================================
ManagerWindow::ManagerWindow() : juce::DocumentWindow (tr ("Plug-In Manager"), juce::Colour (bodyBg), juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
}

bool ManagerWindow::keyPressed (const juce::KeyPress& key)
{
    // The letter is upper-cased before the comparison, so the shortcut works whichever case the
    // key code has. With Option held the key is not taken, and false lets it travel on.
    const auto mods = key.getModifiers();
    if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == 'W' && Mods::command (mods) && ! Mods::option (mods))
    {
        closeButtonPressed();
        return true;
    }
    return false;
}

void ManagerWindow::closeButtonPressed()
{
    // The window is hidden, not deleted: managerWindow stays set, and showManager brings it back
    // with its search text and size.
    setVisible (false);
}

//==============================================================================
ManagerContent::WrapModel::WrapModel (PluginHost& h, juce::KnownPluginList& l, juce::TableListBoxModel* innerModel, juce::TableListBox& t)
    : host (h), list (l), inner (innerModel), table (t)
{
    // Scans and removals are announced through this message, and the callback then marks the
    // copied rows as stale.
    list.addChangeListener (this);
}

ManagerContent::WrapModel::~WrapModel()
{
    list.removeChangeListener (this);
}

// Keeps a copy of the plug-ins and their on/off flags, because painting asks for them cell by
// cell. The copy is renewed when stale is set or the number of plug-ins differs, so a change that
// keeps the number, such as a sort, has to set stale. The returned reference points into this
// copy, whose contents a later call may replace.
const juce::Array<juce::PluginDescription>& ManagerContent::WrapModel::rows()
{
    if (! stale && list.getNumTypes() == copied.size())
        return copied;
    copied = list.getTypes();
    // The flags start as true and turn false for identifiers in host.disabled, so a newly found
    // plug-in counts as enabled.
    enabled.assign ((size_t) copied.size(), true);
    for (int i = 0; i < copied.size(); ++i)
        enabled[(size_t) i] = host.disabled.count (copied.getReference (i).createIdentifierString()) == 0;
    stale = false;
    return copied;
}

bool ManagerContent::WrapModel::isEnabledRow (int row)
{
    const auto& types = rows();
    return row >= 0 && row < types.size() && enabled[(size_t) row];
}

// The position in this list decides the item id in the category box, so filling the box and
// reading the choice back both rely on it.
juce::StringArray ManagerContent::WrapModel::categoriesFor (const juce::PluginDescription& d)
{
    juce::StringArray names;
    if (d.isInstrument)
        for (const auto* name : instrumentCategories)
            names.add (name);
    else
        for (const auto* name : effectCategories)
            names.add (name);
    return names;
}

int ManagerContent::WrapModel::getNumRows()
{
    // The framework's count also includes rows for blacklisted files, after the plug-ins. Those
    // have no entry in rows(), hence the range checks in the other methods.
    return inner->getNumRows();
}

void ManagerContent::WrapModel::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    inner->paintRowBackground (g, row, width, height, selected);
}

void ManagerContent::WrapModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    const auto& types = rows();
    const bool copiedRow = row >= 0 && row < types.size();
    const bool disabled = copiedRow && ! enabled[(size_t) row];

    // On plug-in rows these two columns are covered by the components from
    // refreshComponentForCell.
    if (columnId == categoryColumnId || columnId == onColumnId)
        return;
    // The row's texts are small and bold: each reads as any small text does, a little above the
    // rule as the row's fill shades a little under the letters. A disabled plug-in's texts are
    // faded towards the row, as far as they still read.
    const auto ground = rowGround (selected);
    const auto textColour = [ground, disabled] (juce::Colour colour)
    {
        // The colour is first moved until it reads on the row. For a disabled plug-in, 40 percent
        // of it is then laid over the row's colour and the result is checked again, as the fading
        // alone could take it below the needed contrast.
        const auto readable = readableOn (colour, ground, bodyTextContrast + 0.2);
        return disabled ? readableOn (ground.overlaidWith (readable.withAlpha (0.4f)), ground, bodyTextContrast + 0.2) : readable;
    };
    if (columnId == typeColumnId)
    {
        if (copiedRow)
        {
            const auto& format = types.getReference (row).pluginFormatName;
            g.setFont (ZantuLook::font (13.0f, "Bold"));
            g.setColour (textColour (juce::Colour (format == "VST3" ? accentBlue : monoOrange)));
            g.drawText (formatTag (format), 4, 0, width - 6, height, juce::Justification::centredLeft, true);
        }
    }
    else if (copiedRow && (columnId == nameColumnId || columnId == makerColumnId || columnId == descriptionColumnId))
    {
        // The name as the framework draws it; the maker and the version quieter (the framework's
        // text at 0.7), but moved until they read on the row.
        const auto& type = types.getReference (row);
        const auto text = columnId == nameColumnId ? type.name : columnId == makerColumnId ? type.manufacturerName
                                                                                           : descriptionText (type);
        const auto colour = columnId == nameColumnId ? juce::Colour (textNormal) : ground.overlaidWith (juce::Colour (textNormal).withAlpha (0.7f));
        g.setColour (textColour (colour));
        // A row 20 pixels high gives a 14 pixel font. The text may be squeezed to 0.9 of its width
        // before it is cut short.
        g.setFont (juce::Font ((float) height * 0.7f, juce::Font::bold));
        g.drawFittedText (text, 4, 0, width - 6, height, juce::Justification::centredLeft, 1, 0.9f);
    }
    else
    {
        // Reached for columns not handled above, and for the name, maker and description of rows
        // past the plug-ins, which the framework's model paints itself.
        inner->paintCell (g, row, columnId, width, height, selected);
    }
}

// The table hands over the component a cell has now and keeps whatever is returned in its place.
// Responsibility for existing thus lies here: each path either returns it or deletes it, since it
// would leak otherwise.
juce::Component* ManagerContent::WrapModel::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    const auto& types = rows();
    const bool copiedRow = row >= 0 && row < types.size();

    if (copiedRow && columnId == onColumnId)
    {
        auto* box = dynamic_cast<juce::ToggleButton*> (existing);
        if (box == nullptr)
        {
            // Reached when the cell had no component or one of another kind; deleting null does
            // nothing.
            delete existing;
            box = new juce::ToggleButton();
            box->setColour (juce::ToggleButton::tickColourId, juce::Colour (textBright));
            box->setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (textDim));
            // The handler captures the box and not the row, because the table reuses cell
            // components for other rows. The row is read from the property, which is written again
            // on every refresh.
            box->onClick = [this, box]
            { onClicked (*box); };
        }
        const auto& d = types.getReference (row);
        box->getProperties().set (rowProperty, row);
        // No notification is sent, as a mere refresh must not run the handler that saves and
        // broadcasts.
        box->setToggleState (enabled[(size_t) row], juce::dontSendNotification);
        box->setTitle (d.name + tr (" enabled"));
        box->setTooltip (tr ("Enabled: shown in the INSERT menu and plug-in search. Untick to hide this plug-in (slots already using it keep working)."));
        box->setDescription (tr ("Untick to hide this plug-in from the INSERT menu. Slots already using it keep working."));
        return box;
    }

    if (copiedRow && columnId == categoryColumnId)
    {
        auto* box = dynamic_cast<juce::ComboBox*> (existing);
        if (box == nullptr)
        {
            delete existing;
            box = new juce::ComboBox();
            box->setJustificationType (juce::Justification::centredLeft);
            box->onChange = [this, box]
            { categoryChosen (*box); };
        }
        const auto& d = types.getReference (row);
        box->getProperties().set (rowProperty, row);
        // The items are built anew on each refresh, since a reused box may still hold the list of
        // a plug-in of the other kind.
        box->clear (juce::dontSendNotification);
        // The item names the guess itself, also while a stored category overrides it, so the user
        // sees what Automatic would give.
        box->addItem (tr ("Automatic") + " (" + tr (PluginHost::guessCategory (d)) + ")", automaticItem);
        const auto names = categoriesFor (d);
        // An empty name gets no item but keeps its id, so ids go on matching the positions in
        // names.
        for (int i = 0; i < names.size(); ++i)
            if (names[i].isNotEmpty())
                box->addItem (tr (names[i]), firstCategoryItem + i);

        const auto stored = host.userCategories.find (d.createIdentifierString());
        if (stored != host.userCategories.end() && stored->second.isNotEmpty())
        {
            const auto index = names.indexOf (stored->second);
            if (index >= 0)
            {
                box->setSelectedId (firstCategoryItem + index, juce::dontSendNotification);
            }
            else
            {
                // A stored name outside the list gets an item of its own, untranslated, so the box
                // shows the category that is really in use instead of Automatic.
                box->addItem (stored->second, storedCategoryItem);
                box->setSelectedId (storedCategoryItem, juce::dontSendNotification);
            }
        }
        else
        {
            box->setSelectedId (automaticItem, juce::dontSendNotification);
        }
        box->setTitle (d.name + tr (" category"));
        box->setTooltip (tr ("The category of this plug-in in the INSERT menu. Automatic uses the category the plug-in gives, or a guess from its name; choose one to set it by hand."));
        box->setDescription (tr ("Choose the category of this plug-in in the INSERT menu."));
        return box;
    }

    // Other columns, and rows without a plug-in, have no component; one left from an earlier use
    // of the cell goes here.
    delete existing;
    return nullptr;
}

void ManagerContent::WrapModel::onClicked (juce::ToggleButton& box)
{
    const auto row = rowOf (box);
    const auto& types = rows();
    if (row >= 0 && row < types.size())
    {
        const auto identifier = types.getReference (row).createIdentifierString();
        if (box.getToggleState())
            host.disabled.erase (identifier);
        else
            host.disabled.insert (identifier);
        // The code sets are rebuilt before the message is sent, so a listener that builds a menu
        // finds them up to date.
        host.savePrefs();
        host.rebuildLists();
        host.sendChangeMessage();
    }
    // The number of plug-ins has not changed, so rows() would otherwise keep the old flags.
    stale = true;
    // The row's texts are dimmed or shown plain at once.
    table.repaint();
}

void ManagerContent::WrapModel::categoryChosen (juce::ComboBox& box)
{
    const auto row = rowOf (box);
    const auto& types = rows();
    if (row < 0 || row >= types.size())
        return;
    const auto& d = types.getReference (row);
    const auto names = categoriesFor (d);
    const auto id = box.getSelectedId();
    // Id 4 gives names[2]. Id 1, Automatic, lies outside the range and leaves the category empty,
    // which removes the stored entry so that the guess applies again.
    const auto category = id >= firstCategoryItem && id < firstCategoryItem + names.size() ? names[id - firstCategoryItem] : juce::String();
    if (category.isNotEmpty())
        host.userCategories[d.createIdentifierString()] = category;
    else
        host.userCategories.erase (d.createIdentifierString());
    // The lists need no rebuild here, unlike after a switch: the menu asks categoryFor each time
    // it is filled.
    host.savePrefs();
    host.sendChangeMessage();
}

void ManagerContent::WrapModel::sortOrderChanged (int columnId, bool forwards)
{
    // Sorting keeps the number of plug-ins, so the copy is marked stale by hand. The list's own
    // change message arrives later, and until then the cells would show the old order.
    inner->sortOrderChanged (columnId, forwards);
    stale = true;
}

juce::String ManagerContent::WrapModel::getCellTooltip (int row, int columnId)
{
    return inner->getCellTooltip (row, columnId);
}

void ManagerContent::WrapModel::deleteKeyPressed (int lastRowSelected)
{
    inner->deleteKeyPressed (lastRowSelected);
    stale = true;
}

void ManagerContent::WrapModel::returnKeyPressed (int lastRowSelected)
{
    inner->returnKeyPressed (lastRowSelected);
}

void ManagerContent::WrapModel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    stale = true;
}

//==============================================================================
ManagerContent::ManagerContent (PluginHost& h, juce::AudioPluginFormatManager& formats, juce::KnownPluginList& l, const juce::File& deadMansFile)
    : host (h), list (l), pluginList (formats, l, deadMansFile, nullptr, true)
{
    auto& table = pluginList.getTableListBox();
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (sectionBg));
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (sectionBorder));
    table.setColour (juce::ListBox::textColourId, juce::Colour (textNormal));
    auto& header = table.getHeader();
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colour (topbarBg));
    header.setColour (juce::TableHeaderComponent::textColourId, juce::Colour (textNormal));
    header.setColour (juce::TableHeaderComponent::outlineColourId, juce::Colour (separator));
    header.setColour (juce::TableHeaderComponent::highlightColourId, juce::Colour (buttonHover));

    // The framework's model is fetched from the table before the wrapper takes its place. The
    // wrapper holds a plain pointer to it, so pluginList must live for as long as the wrapper is
    // in use.
    model = std::make_unique<WrapModel> (host, list, table.getModel(), table);
    table.setModel (model.get());

    // The switch column is as wide as its heading needs in the language shown ("Nyala").
    const auto onText = tr ("On");
    // A heading 40 pixels wide gives a column of 52, while a short one stays at 36. The same value
    // serves as minimum and maximum, so the user cannot resize the column.
    const auto onWidth = std::max (onColumnWidth, juce::roundToInt (juce::Font (headingFontHeight, juce::Font::bold).getStringWidthFloat (onText)) + headingPadding);
    header.addColumn (onText, onColumnId, onWidth, onWidth, onWidth,
                      juce::TableHeaderComponent::visible | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu, 0);
    // The framework's format column is at least 80 wide: it is made again, fixed at 60.
    const auto typeIndex = header.getIndexOfColumnId (typeColumnId, false);
    const auto typeFlags = juce::TableHeaderComponent::defaultFlags & ~juce::TableHeaderComponent::resizable;
    header.removeColumn (typeColumnId);
    header.addColumn (tr ("Type"), typeColumnId, typeColumnWidth, typeColumnWidth, typeColumnWidth, typeFlags, typeIndex);
    header.setColumnName (categoryColumnId, tr ("Category"));
    header.setColumnWidth (categoryColumnId, categoryColumnWidth);

    pluginList.setScanDialogText (tr ("Scanning plug-ins"), tr ("Looking for VST3 and LV2 plug-ins. A plug-in that crashes will be skipped next time."));

    // The framework names its button and its per-format items without looking them up in its
    // translations (its other items it does look up).
    pluginList.setOptionsButtonText (juce::translate ("Options..."));
    auto& options = pluginList.getOptionsButton();
    options.getProperties().set ("menuFont", true);
    // Replaces the framework's own click action, so that the menu opens with its items translated.
    // The deletion check closes the menu if the list component goes away while it is open.
    options.onClick = [this]
    {
        ZantuMixLookAndFeel::beginBigMenuOnDefault();
        optionsMenu().showMenuAsync (juce::PopupMenu::Options().withDeletionCheck (pluginList).withTargetComponent (pluginList.getOptionsButton()));
    };

    addAndMakeVisible (pluginList);
    table.setTitle (tr ("Plug-in list"));
    table.setDescription (tr ("Plug-Ins found on this computer. The On column shows a plug-in in the INSERT menu."));

    searchBox.setTextToShowWhenEmpty (tr ("Search (name, maker, format) - Enter = next match"), juce::Colour (textDim));
    searchBox.setJustification (juce::Justification::centred);
    searchBox.setTitle (tr ("Search plug-ins"));
    searchBox.setDescription (tr ("Type to jump to the next match in the list."));
    searchBox.addListener (this);
    addAndMakeVisible (searchBox);
    list.addChangeListener (this);

    // This comes last because it runs resized(), which places the children added above.
    setSize (contentWidth, contentHeight);
}

ManagerContent::~ManagerContent()
{
    searchBox.removeListener (this);
    list.removeChangeListener (this);
    // The table goes with the list component; it must not call the wrapper on its way,
    // nor the framework's model: given the On and Category boxes to refresh, that model
    // returns none and deletes none (they would leak). With no model the table deletes
    // its cell components itself.
    pluginList.getTableListBox().setModel (nullptr);
}

void ManagerContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    g.setColour (juce::Colour (topbarBg));
    g.fillRect (0, 0, getWidth(), barHeight);
    if (getWidth() > 0)
    {
        g.setColour (juce::Colour (sectionBorder));
        g.fillRect (0, barHeight - 1, getWidth(), 1);
    }
    // The panel lies behind the plug-in list and shows as a 6 pixel frame around it.
    fillGlassPanel (g, listArea, listCorner);
}

juce::PopupMenu ManagerContent::optionsMenu()
{
    auto menu = pluginList.createOptionsMenu();
    // An item the framework translated has no row of its own: it stays as it is.
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        items.getItem().text = juce::translate (items.getItem().text);
    return menu;
}

juce::String ManagerContent::emptyListText()
{
    return tr ("No plug-ins are known yet. To look for them, click \"Options...\" below the list and choose one of its \"Scan for new or updated ... plug-ins\" items.");
}

void ManagerContent::paintOverChildren (juce::Graphics& g)
{
    // The hint is drawn here and not in paint() because the table covers this component and would
    // hide it.
    if (list.getNumTypes() > 0)
        return;
    // In the table's rows, under its header.
    auto& table = pluginList.getTableListBox();
    auto area = getLocalArea (&table, table.getLocalBounds());
    area.removeFromTop (table.getHeaderHeight());
    // A table area of 700 by 300 gives a centred text box of 640 by 80. A table smaller than the
    // margins gives a size of zero or less, and then nothing is drawn.
    area = area.reduced (24, 16).withSizeKeepingCentre (std::min (area.getWidth() - 48, 640), std::min (area.getHeight() - 32, 80));
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    g.setColour (juce::Colour (textNormal));
    g.setFont (juce::Font (15.0f));
    g.drawFittedText (emptyListText(), area, juce::Justification::centred, 4, 1.0f);
}

// The hint for an empty list comes and goes with the number of plug-ins, so each change of the
// list repaints.
void ManagerContent::changeListenerCallback (juce::ChangeBroadcaster*) { repaint(); }

void ManagerContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // At 700 by 500 the search box is 688 by 26, and the plug-in list is 680 by 446, starting at y
    // 44. Sizes are held at zero or more, as a very small window would make them negative.
    const auto b = std::min (h, barHeight);
    searchBox.setBounds (6, 4, std::max (w - 12, 0), std::max (b - 8, 0));
    listArea = { 4, b + 4, std::max (w - 8, 0), std::max (h - b - 8, 0) };
    pluginList.setBounds (10, b + 10, std::max (w - 20, 0), std::max (h - b - 20, 0));
}

void ManagerContent::textEditorTextChanged (juce::TextEditor&)
{
    // With the last match forgotten, the search starts after the table's selected row, or at the
    // top when no row is selected.
    lastMatch = -1;
    findNext();
}

void ManagerContent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    findNext();
}

// Selects the next row that holds every typed word, going round the list once. Without words,
// plug-ins or a match the selection stays as it is.
void ManagerContent::findNext()
{
    juce::StringArray words;
    for (const auto& word : juce::StringArray::fromTokens (searchBox.getText().toLowerCase().trim(), " ", ""))
        if (word.isNotEmpty())
            words.add (word);
    if (words.isEmpty())
        return;
    const auto types = list.getTypes();
    const auto n = types.size();
    if (n == 0)
        return;

    auto& table = pluginList.getTableListBox();
    // Starting from the later of the selected row and the last match makes each press of Enter
    // move on; when both are -1 the search begins at row 0.
    const auto start = std::max (table.getSelectedRow (0), lastMatch);
    for (int k = 1; k <= n; ++k)
    {
        // With 5 plug-ins and start 3, the rows are tried in the order 4, 0, 1, 2, 3. The start
        // row comes last, so a sole match is found again.
        const auto row = ((start + k) % n + n) % n;
        const auto& d = types.getReference (row);
        // Words may come in any order and match inside longer words: "eq acme" finds an "EQ One"
        // made by Acme. The category searched is the plug-in's own text, not the one the user has
        // stored.
        const auto text = (d.name + " " + d.manufacturerName + " " + d.pluginFormatName + " " + d.category).toLowerCase();
        bool all = true;
        for (const auto& word : words)
            all = all && text.contains (word);
        if (! all)
            continue;
        lastMatch = row;
        table.selectRow (row);
        table.scrollToEnsureRowIsOnscreen (row);
        return;
    }
}

//==============================================================================
void PluginHost::showManager (juce::Component* near)
{
    JUCE_ASSERT_MESSAGE_THREAD
    loadKnownPlugins();
    // Null means that the window has not been made yet or has been deleted since, as a SafePointer
    // clears itself when its component goes.
    auto* window = managerWindow.getComponent();
    if (window == nullptr)
    {
        const auto deadMans = folder.getChildFile ("ScanDeadMans.txt");
        auto* made = new ManagerWindow();
        // The window takes ownership of the content and, through the second argument, its size.
        made->setContentOwned (new ManagerContent (*this, formatManager, knownList, deadMans), true);
        made->setResizable (true, false);
        made->setResizeLimits (ManagerWindow::minWidth, ManagerWindow::minHeight, ManagerWindow::maxWidth, ManagerWindow::maxHeight);
        // On a user area of 1280 by 800 the window is at most 1240 by 740. Without a primary
        // display the size stays as it was.
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            made->setSize (std::min (made->getWidth(), display->userArea.getWidth() - 40), std::min (made->getHeight(), display->userArea.getHeight() - 60));
        made->setAlwaysOnTop (true);
        managerWindow = made;
        window = made;
    }
    // This also moves a window that is already open; with null the position is left alone.
    if (near != nullptr)
        window->setCentrePosition (near->getScreenBounds().getCentre());
    window->setVisible (true);
    window->toFront (true);
}
