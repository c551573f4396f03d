// The Plug-In Manager: columns, the On and Category boxes, the format tag, the
// dimming of switched-off rows, the search, crash-list rows, a real scan through
// the scanner child, and the window's life (under Xvfb).

#include "plugins/ui/PluginManager.h"
#include "common/base/JuceTranslations.h"
#include "plugins/PluginCategories.h"
#include "tests/plugins/ui/MenuDump.h"
#include "tests/plugins/ui/PluginUiTestSupport.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
using pluginui::addDescription;
using pluginui::fakeDescription;

// Sorting by the table header and text-change messages arrive through the message loop, so a test
// that reads a row or selection too early would see the old state.
void pump (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// The table shows known plug-ins in list order, so the index is also the table row, valid until
// the list is next sorted or changed. A missing name gives -1, which callers here use without a
// check, so ask only for plug-ins that were added.
int rowNamed (juce::KnownPluginList& list, const juce::String& name)
{
    const auto types = list.getTypes();
    for (int i = 0; i < types.size(); ++i)
        if (types.getReference (i).name == name)
            return i;
    return -1;
}

/** The cell as the table paints it, on a transparent picture. */
juce::Image paintCell (ManagerContent& content, int row, int column, int width = 120, int height = 20)
{
    // The image starts fully transparent, so a pixel with some alpha was drawn by the cell itself.
    // The last argument of the paint call below says the row is not selected, which keeps a
    // selection background out of the picture.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    content.model->paintCell (g, row, column, width, height, false);
    return image;
}

int pixelsWhere (const juce::Image& image, std::function<bool (juce::Colour)> test)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++count;
    return count;
}

// Each colour channel may differ by up to 39, so 200 matches 161 to 239. The alpha limit drops the
// faint edge pixels of anti-aliased glyphs, whose colour says little.
bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) < 40 && std::abs (a.getGreen() - b.getGreen()) < 40 && std::abs (a.getBlue() - b.getBlue()) < 40
           && a.getAlpha() > 150;
}

// Writes each item as "id=text", so one comparison covers ids, wording and order.
juce::StringArray comboItems (juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (juce::String (box.getItemId (i)) + "=" + box.getItemText (i));
    return items;
}

// Gives each test a host with four known plug-ins and one crash-list file, plus manager content
// without a window. Tests act on the content or its table model and then read the host's maps,
// files and menu.
class Manager : public ::testing::Test
{
protected:
    Manager()
    {
        host.loadKnownPlugins();
        // The returned effect code is kept so that a test can look for this plug-in in
        // host.effectCodes.
        reverb = addDescription (host, fakeDescription ("Hall Verb", "Acme", "VST3", "Fx"));
        addDescription (host, fakeDescription ("Squeeze Comp", "Acme", "AudioUnit", "Effect"));
        addDescription (host, fakeDescription ("Super Comp", "Beta", "VST3", "Fx|Dynamics"));
        addDescription (host, fakeDescription ("Poly Synth", "Acme", "VST3", "Instrument|Synth", true));
        // A plug-in file that crashes its scan (in the scanner child) becomes a crash-list row.
        juce::OwnedArray<juce::PluginDescription> found;
        host.knownList.scanAndAddFile ("fake:Crash comp vst3;scan=crash", true, found, *pluginui::fakeFormat (host, "AudioUnit"));
        // Tells the list's custom scanner that scanning is over, since this file was scanned by
        // hand and not through the manager's own scan.
        host.knownList.scanFinished();
        content = std::make_unique<ManagerContent> (host, host.formatManager, host.knownList, host.dataFolder().getChildFile ("ScanDeadMans.txt"));
        // Without a size the table would have no visible rows and so no cell components.
        content->setSize (ManagerContent::contentWidth, ManagerContent::contentHeight);
        pump(); // the header sorts the list by name asynchronously
    }

    // The content works on the host's list, so it goes first. The custom scanner is then taken out
    // while the host is still whole; the host and the temporary folder follow as members.
    ~Manager() override
    {
        content.reset();
        host.knownList.setCustomScanner (nullptr);
    }

    // Passing nullptr as the existing component makes the model create a new one, which the caller
    // owns. The result is null for rows without a box, such as crash-list rows. The box is not
    // part of the table, so a test can work it directly.
    std::unique_ptr<juce::Component> cell (int row, int column)
    {
        return std::unique_ptr<juce::Component> (content->model->refreshComponentForCell (row, column, false, nullptr));
    }

    // Declared before the host so that it is destroyed after it: the host's data folder lies
    // inside this one.
    testkit::TempDataFolder temp;
    PluginHost host { pluginui::hostOptions (temp.root().getChildFile ("ZantuMix"), false) };
    // Held by pointer so that the destructor, or a test, can delete it ahead of the host.
    std::unique_ptr<ManagerContent> content;
    int reverb = 0;
};
} // namespace

// A fresh home: the table is empty and the search field holds the focus, so its own text is
// hidden; the rows say how to look for plug-ins, and the text goes once one is known.
TEST (ManagerEmpty, anEmptyListSaysHowToScanAndTheTextGoesWithTheFirstPlugin)
{
    testkit::TempDataFolder temp;
    PluginHost host { pluginui::hostOptions (temp.root().getChildFile ("ZantuMix"), false) };
    host.loadKnownPlugins();
    ASSERT_EQ (host.knownList.getNumTypes(), 0);
    {
        // The inner scope ends the content's life before the custom scanner is removed below.
        ManagerContent content (host, host.formatManager, host.knownList, host.dataFolder().getChildFile ("ScanDeadMans.txt"));
        content.setSize (ManagerContent::contentWidth, ManagerContent::contentHeight);
        pump();
        auto& table = content.pluginList.getTableListBox();
        // The snapshot is taken from the content, so the table's area is converted to the
        // content's coordinates.
        auto rows = content.getLocalArea (&table, table.getLocalBounds());
        rows.removeFromTop (table.getHeaderHeight());
        // The middle of the rows, far below the first row's place.
        rows = rows.withSizeKeepingCentre (rows.getWidth(), 120);
        // The header is 22 high and a row 20, so the first row ends 42 below the table's top. A
        // strip starting more than 100 below it cannot catch the text of the plug-in added later,
        // which lets the final count be exactly 0.
        ASSERT_GT (rows.getY(), content.getLocalArea (&table, table.getLocalBounds()).getY() + 100);
        const auto textInRows = [&]
        {
            // A scale of 1 gives one image pixel per unit, so the count does not depend on the
            // display's scale.
            const auto image = content.createComponentSnapshot (rows, true, 1.0f);
            return pixelsWhere (image, [] (juce::Colour c)
                                { return near (c, juce::Colour (textNormal)); });
        };
        EXPECT_GT (textInRows(), 200) << "nothing written in the empty table";
        EXPECT_TRUE (ManagerContent::emptyListText().contains ("Scan for new or updated"));

        // Adding to the list is all it takes: the content hears of the change through the message
        // loop, hence the pump before the text is counted again.
        addDescription (host, fakeDescription ("Hall Verb", "Acme", "VST3", "Fx"));
        pump (100);
        table.updateContent();
        EXPECT_EQ (textInRows(), 0) << "the text stayed over the known plug-in's list";
    }
    host.knownList.setCustomScanner (nullptr);
}

// In Indonesian the framework's button and its per-format items, which it never looks up,
// read as its other items do, and the empty list's hint quotes the names as shown.
TEST (ManagerLanguage, theOptionsButtonItsMenuAndTheHintReadInIndonesian)
{
    testkit::TempDataFolder temp;
    auto options = pluginui::hostOptions (temp.root().getChildFile ("ZantuMix"), false);
    const auto folder = temp.root().getChildFile ("ZantuMix");
    // Replaces the formats from the test options with the standard ones, because the expected menu
    // has items for both VST3 and LV2.
    options.addFormats = [folder] (juce::AudioPluginFormatManager& m)
    { PluginHost::addStandardFormats (m, folder); };
    PluginHost host { options };
    host.loadKnownPlugins();
    // The language is process-wide and must be set before the content is built, so that the button
    // and menu texts are made in it.
    uiLanguage = 1;
    installJuceTranslations();
    {
        ManagerContent content (host, host.formatManager, host.knownList, host.dataFolder().getChildFile ("ScanDeadMans.txt"));
        EXPECT_EQ (content.pluginList.getOptionsButton().getButtonText(), "Opsi...");

        juce::StringArray items;
        const auto menu = content.optionsMenu();
        // Passing true also walks into submenus. Separators are left out because they have no text
        // to compare.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (! it.getItem().isSeparator)
                items.add (it.getItem().text);
        // The per-format items appear once for each format, VST3 before LV2, so the order in which
        // formats are registered shows in the menu.
        const juce::StringArray expected { "Kosongkan daftar",
                                           "Hapus semua plug-in VST3",
                                           "Hapus semua plug-in LV2",
                                           "Hapus plug-in terpilih dari daftar",
                                           "Hapus plug-in yang filenya sudah tidak ada",
                                           "Tampilkan folder plug-in terpilih",
                                           "Pindai plug-in VST3 baru atau yang diperbarui",
                                           "Pindai plug-in LV2 baru atau yang diperbarui" };
        // Joined into one text, a mismatch prints the whole menu instead of stopping at a
        // differing count.
        EXPECT_EQ (items.joinIntoString ("\n"), expected.joinIntoString ("\n"));

        const auto hint = ManagerContent::emptyListText();
        EXPECT_TRUE (hint.contains ("\"Opsi...\"")) << hint;
        // The three dots stand where the menu items show a format name, since the hint is not tied
        // to one format.
        EXPECT_TRUE (hint.contains ("\"Pindai plug-in ... baru atau yang diperbarui\"")) << hint;
    }
    // Later tests in the process expect English. The checks above are EXPECTs, so a failed one
    // still reaches this reset.
    uiLanguage = 0;
    installJuceTranslations();
    host.knownList.setCustomScanner (nullptr);
}

TEST_F (Manager, columnsFollowTheTable)
{
    auto& header = content->pluginList.getTableListBox().getHeader();
    const struct
    {
        // These ids are what the table model gets as its column argument; they are not positions.
        // The On column comes first on screen but has id 100.
        int id;
        const char* name;
        int width;
    } columns[] = { { 100, "On", 36 }, { 1, "Name", 200 }, { 2, "Type", 60 }, { 3, "Category", 190 }, { 4, "Manufacturer", 200 }, { 5, "Description", 300 } };
    // An ASSERT, because the loop below relies on there being six visible columns.
    ASSERT_EQ (header.getNumColumns (true), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (header.getColumnIdOfIndex (i, true), columns[i].id);
        EXPECT_EQ (header.getColumnName (columns[i].id), columns[i].name);
        EXPECT_EQ (header.getColumnWidth (columns[i].id), columns[i].width);
    }
    EXPECT_EQ (content->pluginList.getTableListBox().getRowHeight(), 20);
    EXPECT_EQ (content->pluginList.getTableListBox().getHeaderHeight(), 22);
    // Four plug-ins and the crash-list file.
    EXPECT_EQ (host.knownList.getBlacklistedFiles(), juce::StringArray ("fake:Crash comp vst3;scan=crash"));
    // Four plug-ins plus one crash-list file make 5 rows; the crash-list rows come after the
    // plug-ins.
    EXPECT_EQ (content->model->getNumRows(), 5);
}

TEST_F (Manager, categoryBoxesOfferTheRightListAndStoredTextsOutsideItAreItem100)
{
    const auto verbRow = rowNamed (host.knownList, "Hall Verb");
    auto verbBox = cell (verbRow, 3);
    auto* verb = dynamic_cast<juce::ComboBox*> (verbBox.get());
    ASSERT_NE (verb, nullptr);
    auto items = comboItems (*verb);
    // "Automatic" plus 14 effect categories make 15 items. Category i has id 2 + i and stands at
    // position i + 1, so for i = 3 the item at position 4 starts with "5=".
    ASSERT_EQ (items.size(), 15);
    EXPECT_EQ (items[0], "1=Automatic (Reverb)");
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (items[i + 1], juce::String (2 + i) + "=" + effectCategories[(size_t) i]);
    EXPECT_EQ (verb->getSelectedId(), 1);

    const auto synthRow = rowNamed (host.knownList, "Poly Synth");
    // Stored before the box is made, because the box builds its items from the choice it finds.
    // "Reverb" is not an instrument category, so it gets the extra item 100 and stays visible as
    // the current choice.
    host.userCategories[host.knownList.getTypes()[synthRow].createIdentifierString()] = "Reverb";
    auto synthBox = cell (synthRow, 3);
    auto* synth = dynamic_cast<juce::ComboBox*> (synthBox.get());
    ASSERT_NE (synth, nullptr);
    items = comboItems (*synth);
    EXPECT_EQ (items.joinIntoString ("|"), "1=Automatic (Synth)|2=Synth|3=Sampler|4=Drums|5=Orchestral|6=Other|100=Reverb");
    EXPECT_EQ (synth->getSelectedId(), 100);

    // Choosing a listed category stores it; "Automatic" removes it.
    const auto verbId = host.knownList.getTypes()[verbRow].createIdentifierString();
    // Id 5 is effectCategories[3], "Dynamics". The synchronous notification runs the change
    // handler before the call returns, so no pump is needed.
    verb->setSelectedId (2 + 3, juce::sendNotificationSync);
    EXPECT_EQ (host.userCategories[verbId], "Dynamics");
    EXPECT_EQ (host.categoryFor (host.knownList.getTypes()[verbRow]), "Dynamics");
    // Reads the preferences back from disk, which shows that the choice was saved at once and not
    // only kept in memory.
    const auto prefs = juce::parseXML (host.dataFolder().getChildFile (PluginHost::prefsFileName).loadFileAsString());
    ASSERT_NE (prefs, nullptr);
    ASSERT_NE (prefs->getChildByName ("Category"), nullptr);
    verb->setSelectedId (1, juce::sendNotificationSync);
    // Uses count, because operator[] on a map would insert an empty entry and make the final check
    // for an empty map fail.
    EXPECT_EQ (host.userCategories.count (verbId), 0u);
    // Leaving item 100 for "Automatic" also removes a stored text that the list does not offer.
    synth->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (host.userCategories.empty());
}

/** The colour of a cell's text: its most opaque pixel (a glyph's core, drawn at full colour). */
juce::Colour inkOf (const juce::Image& image)
{
    // Starts fully transparent, so an empty cell returns a colour with alpha 0, and the callers'
    // check for 0xff catches it. Among equally opaque pixels the first one wins.
    juce::Colour ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > ink.getAlpha())
                ink = c;
    return ink;
}

TEST_F (Manager, unTickingHidesThePluginAndDimsItsTextCellsButNotItsBoxes)
{
    const auto row = rowNamed (host.knownList, "Hall Verb");
    // Contrast is measured against this row background, since the cells are painted on a
    // transparent image.
    const juce::Colour ground (sectionBg);
    const auto shownBefore = inkOf (paintCell (*content, row, 1));
    // The contrast figures are meaningful only for an opaque colour; a half-transparent one would
    // still have to be blended with the row.
    ASSERT_EQ (shownBefore.getAlpha(), 0xff);

    auto boxComponent = cell (row, 100);
    auto* box = dynamic_cast<juce::ToggleButton*> (boxComponent.get());
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getToggleState());
    // The box carries its row number as a property, so it must match the row it was made for.
    EXPECT_EQ ((int) box->getProperties()["row"], row);
    // A real click flips the state and then calls onClick. Here the flip is silent and the handler
    // is called by hand, so it runs exactly once.
    box->setToggleState (false, juce::dontSendNotification);
    box->onClick();

    const auto identifier = host.knownList.getTypes()[row].createIdentifierString();
    EXPECT_EQ (host.disabled.count (identifier), 1u);
    // Switching off also drops the effect code, and the INSERT menu below no longer lists the
    // plug-in.
    EXPECT_EQ (host.effectCodes.count (reverb), 0u);
    const auto prefs = juce::parseXML (host.dataFolder().getChildFile (PluginHost::prefsFileName).loadFileAsString());
    ASSERT_NE (prefs, nullptr);
    ASSERT_NE (prefs->getChildByName ("Disabled"), nullptr);
    EXPECT_EQ (prefs->getChildByName ("Disabled")->getStringAttribute ("id"), identifier);
    juce::PopupMenu menu;
    host.addInsertMenuItems (menu, false, nullptr, 0);
    EXPECT_FALSE (pluginui::dumpMenu (menu).contains ("Hall Verb"));

    // The text cells fade towards the row, but each still reads as small text must; the box
    // columns paint nothing.
    for (const auto column : { 1, 2, 4 })
    {
        const auto shown = inkOf (paintCell (*content, row, column));
        ASSERT_EQ (shown.getAlpha(), 0xff) << column;
        // Dimming has a floor: the faded text must keep at least bodyTextContrast against the row.
        EXPECT_GE (colourContrast (shown, ground), bodyTextContrast) << column;
        // shownBefore was taken from the Name column, so only that column can be compared with it.
        // Its contrast must drop by more than 1.0, for instance from 10 to below 9.
        if (column == 1)
        {
            EXPECT_LT (colourContrast (shown, ground), colourContrast (shownBefore, ground) - 1.0);
        }
    }
    // Category and On are shown by components, so anything painted by the model would lie behind
    // them.
    for (const auto column : { 3, 100 })
        EXPECT_EQ (pixelsWhere (paintCell (*content, row, column), [] (juce::Colour c)
                                { return c.getAlpha() > 0; }),
                   0)
            << column;
    // A box made afresh must come up unticked, so the state is read from the host and does not
    // live in the old box.
    auto again = cell (row, 100);
    EXPECT_FALSE (dynamic_cast<juce::ToggleButton&> (*again).getToggleState());

    box->setToggleState (true, juce::dontSendNotification);
    box->onClick();
    EXPECT_TRUE (host.disabled.empty());
    // The same code comes back, so switching a plug-in off and on again does not renumber it.
    EXPECT_EQ (host.effectCodes.count (reverb), 1u);
}

TEST_F (Manager, theTablesOnAndCategoryBoxesGoWithTheManager)
{
    // Regression: the manager handed the table back to the framework's model on its
    // way out, which takes the boxes to refresh and deletes none: every box leaked.
    auto& table = content->pluginList.getTableListBox();
    // Makes the table create its cell components now; the boxes collected below are the table's
    // own, not copies made through the model.
    table.updateContent();
    std::vector<juce::Component::SafePointer<juce::Component>> boxes;
    for (const auto column : { ManagerContent::onColumnId, ManagerContent::categoryColumnId })
        for (int row = 0; row < host.knownList.getNumTypes(); ++row)
            boxes.emplace_back (table.getCellComponent (column, row));
    // Two box columns for four plug-ins give 8 boxes. The crash-list row is left out because it
    // has none.
    ASSERT_EQ (boxes.size(), (size_t) (2 * host.knownList.getNumTypes()));
    for (const auto& box : boxes)
        ASSERT_NE (box.getComponent(), nullptr);

    // The fixture's destructor resets the pointer again, which does nothing once it is empty.
    content.reset();
    for (const auto& box : boxes)
        EXPECT_EQ (box.getComponent(), nullptr);
}

TEST_F (Manager, typeTagsAreColouredByFormatAndCrashRowsGetNoBoxTagOrSearchHit)
{
    const auto vst3Row = rowNamed (host.knownList, "Hall Verb");
    const auto auRow = rowNamed (host.knownList, "Squeeze Comp");
    // The tag is looked for by colour, accentBlue for VST3 and monoOrange for AudioUnit, and more
    // than 10 matching pixels are wanted so that a stray one does not count.
    EXPECT_GT (pixelsWhere (paintCell (*content, vst3Row, 2, 60), [] (juce::Colour c)
                            { return near (c, juce::Colour (accentBlue)); }),
               10);
    EXPECT_GT (pixelsWhere (paintCell (*content, auRow, 2, 60), [] (juce::Colour c)
                            { return near (c, juce::Colour (monoOrange)); }),
               10);

    // Crash-list rows follow the plug-ins, so the number of types, 4 here, is the index of the
    // first one.
    const auto crashRow = host.knownList.getNumTypes();
    EXPECT_EQ (cell (crashRow, 100), nullptr);
    EXPECT_EQ (cell (crashRow, 3), nullptr);
    EXPECT_EQ (pixelsWhere (paintCell (*content, crashRow, 2, 60), [] (juce::Colour c)
                            { return c.getAlpha() > 0; }),
               0);

    // The word occurs only in the crash-list file's name, so a search that looked at those rows
    // would select row 4. Instead nothing is selected and lastMatch stays at -1.
    content->searchBox.setText ("crash", true);
    pump();
    EXPECT_EQ (content->pluginList.getTableListBox().getSelectedRow (0), -1);
    EXPECT_EQ (content->lastMatch, -1);
}

TEST_F (Manager, searchWalksTheHitsWithReturnAndWrapsSpacesOnlyChangeNothing)
{
    auto& table = content->pluginList.getTableListBox();
    // Collected in row order from the sorted list: Hall Verb, Poly Synth, Squeeze Comp, Super
    // Comp, so the hits are rows 2 and 3.
    std::vector<int> hits;
    const auto types = host.knownList.getTypes();
    for (int i = 0; i < types.size(); ++i)
        if (types[i].name.containsIgnoreCase ("comp"))
            hits.push_back (i);
    ASSERT_EQ (hits.size(), 2u);

    content->searchBox.setText ("comp", true);
    pump();
    EXPECT_EQ (table.getSelectedRow (0), hits[0]);
    // Typing selects the first hit, so Return goes to the second, wraps to the first and moves on
    // to the second again.
    for (const auto expected : { hits[1], hits[0], hits[1] })
    {
        content->searchBox.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pump();
        EXPECT_EQ (table.getSelectedRow (0), expected);
        // Return must move the selection, not add the next hit to it.
        EXPECT_EQ (table.getNumSelectedRows(), 1);
    }
    // The words come from different fields, "vst3" from the format and "super" from the name, and
    // the extra spaces around them must not count as words.
    content->searchBox.setText ("  vst3  super ", true);
    pump();
    EXPECT_EQ (table.getSelectedRow (0), rowNamed (host.knownList, "Super Comp"));

    const auto before = table.getSelectedRow (0);
    // Neither a blank search nor one without a hit may clear or move the current selection.
    for (const auto* text : { "   ", "no such plug-in" })
    {
        content->searchBox.setText (text, true);
        pump();
        EXPECT_EQ (table.getSelectedRow (0), before) << text;
    }
}

TEST (ManagerScan, aVst3ScanThroughTheChildFillsTheRowsAndTheSearchFindsTheCompressors)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "zam VST3 plug-ins are not scanned in sanitizer builds";
#endif
    // VST3 bundles on Linux are folders, so the search is for directories, and only directly in
    // this one.
    auto bundles = juce::File ("/usr/lib/vst3").findChildFiles (juce::File::findDirectories, false, "Za*.vst3");
    const juce::File testBundle (ZANTU_TEST_PLUGIN_BUNDLE);
    if (bundles.isEmpty() || ! testBundle.isDirectory())
        GTEST_SKIP() << "zam-plugins or the test plug-in is missing";
    bundles.add (testBundle);

    testkit::TempDataFolder temp;
    PluginHost host (pluginui::hostOptions (temp.root().getChildFile ("ZantuMix"), true));
    host.loadKnownPlugins();
    auto content = std::make_unique<ManagerContent> (host, host.formatManager, host.knownList, host.dataFolder().getChildFile ("ScanDeadMans.txt"));
    content->setSize (ManagerContent::contentWidth, ManagerContent::contentHeight);
    pump();
    juce::StringArray files;
    for (const auto& bundle : bundles)
        files.add (bundle.getFullPathName());
    content->pluginList.scanFor (*pluginui::realFormat (host, "VST3"), files);
    // Scanning goes on while messages are handled, so the wait pumps: at most 3000 times 10 ms,
    // about 30 seconds, before the ASSERT gives up.
    for (int i = 0; i < 3000 && content->pluginList.isScanning(); ++i)
        pump (10);
    ASSERT_FALSE (content->pluginList.isScanning());
    pump (100);
    // A scan may end with a message box, and an open modal component would block input to the
    // content.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pump (50);

    // At least, not exactly: one bundle can hold several plug-ins.
    EXPECT_GE (host.knownList.getNumTypes(), bundles.size());
    EXPECT_EQ (content->model->getNumRows(), host.knownList.getNumTypes() + host.knownList.getBlacklistedFiles().size());
    EXPECT_GE ((int) host.effectCodes.size(), bundles.size());
    EXPECT_TRUE (host.dataFolder().getChildFile (PluginHost::knownPluginsFileName).existsAsFile());

    // Works out the expected hits independently, over name, manufacturer, format and category, and
    // in row order, so they can be compared with the rows the search selects.
    std::vector<int> hits;
    const auto types = host.knownList.getTypes();
    for (int i = 0; i < types.size(); ++i)
        if ((types[i].name + " " + types[i].manufacturerName + " " + types[i].pluginFormatName + " " + types[i].category).toLowerCase().contains ("comp")
            && types[i].pluginFormatName == "VST3")
            hits.push_back (i);
    // With a single hit, Return would stay on the same row and the walk would prove nothing.
    ASSERT_GE (hits.size(), 2u);
    content->searchBox.setText ("vst3 comp", true);
    pump();
    auto& table = content->pluginList.getTableListBox();
    // The loop runs one step past the last hit to see the wrap: with two hits it expects hits[0],
    // hits[1] and hits[0].
    for (size_t k = 0; k <= hits.size(); ++k)
    {
        EXPECT_EQ (table.getSelectedRow (0), hits[k % hits.size()]) << k;
        content->searchBox.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pump();
    }

    // Switching one off hides it from the INSERT menu.
    const auto row = hits[0];
    auto boxComponent = std::unique_ptr<juce::Component> (content->model->refreshComponentForCell (row, 100, false, nullptr));
    auto& box = dynamic_cast<juce::ToggleButton&> (*boxComponent);
    box.setToggleState (false, juce::dontSendNotification);
    box.onClick();
    const auto name = types[row].name;
    juce::PopupMenu menu;
    host.addInsertMenuItems (menu, false, nullptr, 0);
    // The dump puts item texts in quotes, so searching with them keeps a longer name that contains
    // this one from counting as a match.
    EXPECT_FALSE (pluginui::dumpMenu (menu).contains ("\"" + name + "\"")) << name;
    content.reset();
    host.knownList.setCustomScanner (nullptr);
}
