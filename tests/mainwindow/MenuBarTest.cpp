// The menu bar model: shortcut parsing, the capture target, commands
// registered once, and the Edit items on a text field.

#include "MainFixture.h"
#include "mainwindow/commands/MacMenuBar.h"
#include "tests/support/MessagePump.h"
#include "ui/look/text/Translation.h"

using MenuBar = MainFixture;

// Modifiers may come in any order, Opt and Option mean the same, and a letter is stored as its
// capital. A named key, a function key or a missing key gives no shortcut at all rather than a
// partial one.
TEST (MenuBarShortcuts, parsedFromTheBuildersTexts)
{
    using Mods = juce::ModifierKeys;
    // Outside macOS, JUCE gives command and ctrl the same flag; the masks are combined with |, so
    // the expected values hold there too.
    const int cmd = Mods::commandModifier, shift = Mods::shiftModifier, alt = Mods::altModifier, ctrl = Mods::ctrlModifier;
    const struct
    {
        const char* text;
        int key; // 0: no key
        int mods;
    } cases[] = {
        { "Cmd+Shift+s", 'S', cmd | shift },
        { "Shift+Cmd+S", 'S', cmd | shift },
        { "Cmd+,", ',', cmd },
        { "Cmd+Option+Ctrl+Shift+K", 'K', cmd | alt | ctrl | shift },
        { "Opt+Cmd+z", 'Z', cmd | alt },
        { "Cmd+Up", 0, 0 },
        { "Cmd+F12", 0, 0 },
        { "Cmd+", 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto key = MacMenuBar::parseShortcut (c.text);
        if (c.key == 0)
        {
            EXPECT_FALSE (key.has_value()) << c.text;
            // There is no key to look into, so the checks below are skipped for this row.
            continue;
        }
        ASSERT_TRUE (key.has_value()) << c.text;
        EXPECT_EQ (key->getKeyCode(), c.key) << c.text;
        // Compares the whole set of flags, so an extra modifier fails as well as a missing one.
        EXPECT_EQ (key->getModifiers().getRawFlags(), c.mods) << c.text;
    }
}

TEST_F (MenuBar, menusComeFromTheBuildersAndTheCaptureTargetIsRestored)
{
    main = std::make_unique<MainComponent>();
    // The cast is unchecked: it relies on the commands control handing out a MacMenuBar as its
    // model.
    auto& bar = *static_cast<MacMenuBar*> (main->commandsControl.getMenuBarModel());
    EXPECT_EQ (bar.getMenuBarNames(), juce::StringArray ({ "File", "Edit", "View", "Setup", "Help" }));

    juce::PopupMenu outer;
    std::function<void (int)> outerHandler;
    // Asking for a menu captures what the builder makes, using these same two pointers. A capture
    // already under way must get its own target back and receive none of the items.
    main->commandsControl.captureMenu = &outer;
    main->commandsControl.captureHandler = &outerHandler;
    const auto edit = bar.getMenuForIndex (1, "Edit");
    EXPECT_EQ (main->commandsControl.captureMenu, &outer);
    EXPECT_EQ (main->commandsControl.captureHandler, &outerHandler);
    EXPECT_EQ (outer.getNumItems(), 0);
    // Both pointers refer to locals of this test and must not outlive them.
    main->commandsControl.captureMenu = nullptr;
    main->commandsControl.captureHandler = nullptr;

    std::vector<std::pair<int, juce::String>> items;
    // Separators are skipped, so the list compares commands only.
    for (juce::PopupMenu::MenuItemIterator it (edit); it.next();)
        if (! it.getItem().isSeparator)
            items.emplace_back (it.getItem().itemID, it.getItem().text);
    // The ids don't follow the order on the screen: Cut is 8 but stands before Delete, which is 5.
    // The calls below go by id.
    const std::vector<std::pair<int, juce::String>> expected = { { 1, "Undo" }, { 2, "Redo" }, { 3, "Copy Channel" }, { 4, "Paste Channel" }, { 8, "Cut Channel" }, { 5, "Delete Channel" }, { 6, "Select All Channels" }, { 7, "Deselect" } };
    EXPECT_EQ (items, expected);

    // The Help menu ends with the About item; an index of 5 gives nothing.
    const auto help = bar.getMenuForIndex (4, "Help");
    juce::String last;
    for (juce::PopupMenu::MenuItemIterator it (help); it.next();)
        last = it.getItem().text;
    EXPECT_EQ (last, "About Zantu Mix Duvu");
    EXPECT_EQ (bar.getMenuForIndex (5, {}).getNumItems(), 0);

    // With no text field focused, Delete Channel reaches the mixer's handler.
    main->mixer.strips[0]->setSelected (true);
    // The arguments are the item's id and the menu's index: 5 is Delete Channel and 1 is Edit.
    bar.menuItemSelected (5, 1);
    EXPECT_EQ (main->commandsControl.editCommandsRun, 1);
    auto* question = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (question, nullptr) << "the delete asks first";
    // Ends the question with result 1, which stands for the user agreeing.
    question->exitModalState (1);
    // The strip is removed on a later turn, so this waits for the count to leave 8. The wait's own
    // result isn't checked, as the next line reports a failure with the actual count.
    testkit::pumpUntil ([this]
                        { return main->mixer.strips.size() != 8; },
                        10000);
    EXPECT_EQ (main->mixer.strips.size(), 7);
    // Neither an id of 0 nor a menu index of 7 names a command, so the counter has to stay at 1.
    bar.menuItemSelected (0, 1);
    bar.menuItemSelected (5, 7);
    EXPECT_EQ (main->commandsControl.editCommandsRun, 1);
}

TEST_F (MenuBar, reopeningRegistersEachCommandOnceWithItsLatestKey)
{
    main = std::make_unique<MainComponent>();
    auto& bar = *static_cast<MacMenuBar*> (main->commandsControl.getMenuBarModel());
    // The same item is converted three times, as when a menu is opened repeatedly. The second pass
    // must not register it again, and the third must replace Cmd+S with the new key.
    for (const char* shortcut : { "Cmd+S", "Cmd+S", "Shift+Cmd+D" })
    {
        juce::PopupMenu menu;
        juce::PopupMenu::Item item ("Save");
        item.itemID = 3;
        item.shortcutKeyDescription = shortcut;
        menu.addItem (item);
        menu.addItem (4, "Plain");
        const auto converted = bar.convert (menu, 0);
        juce::PopupMenu::MenuItemIterator it (converted);
        ASSERT_TRUE (it.next());
        // An item with a shortcut is handed to the command manager, while one without stays an
        // ordinary menu item.
        EXPECT_EQ (it.getItem().commandManager, &bar.commandManagerFor (0));
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().commandManager, nullptr);
    }
    auto& manager = bar.commandManagerFor (0);
    EXPECT_EQ (manager.getNumCommands(), 1);
    // The command's id is the item's own id, 3. Finding a single key shows that the old shortcut
    // was dropped and not kept beside the new one.
    const auto keys = manager.getKeyMappings()->getKeyPressesAssignedToCommand (3);
    ASSERT_EQ (keys.size(), 1);
    EXPECT_EQ (keys[0], juce::KeyPress ('D', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
}

TEST_F (MenuBar, editItemsOnATextField)
{
    juce::TextEditor field, password;
    password.setPasswordCharacter ((juce::juce_wchar) 0x2022);
    // false sets the text without sending a change message.
    for (auto* f : { &field, &password })
        f->setText ("hello world", false);

    // A known text on the clipboard tells a command that wrote nothing from one that copied.
    juce::SystemClipboard::copyTextToClipboard ("before");
    field.setHighlightedRegion ({ 0, 5 });
    // Item 8 is Cut: the field takes it, and the first five characters move to the clipboard.
    EXPECT_TRUE (MacMenuBar::editText (field, 8));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "hello");
    EXPECT_EQ (field.getText(), " world");

    juce::SystemClipboard::copyTextToClipboard ("before");
    password.setHighlightedRegion ({ 0, 5 });
    // Copy on a password field is taken, so it doesn't fall through to the channels, yet the
    // clipboard keeps its old text.
    EXPECT_TRUE (MacMenuBar::editText (password, 3));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "before");
    // Cut still deletes the highlighted part, and here too nothing of the password reaches the
    // clipboard.
    EXPECT_TRUE (MacMenuBar::editText (password, 8));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "before");
    EXPECT_EQ (password.getText(), " world");

    // Delete Channel and Deselect are never taken by the field.
    EXPECT_FALSE (MacMenuBar::editText (field, 5));
    EXPECT_FALSE (MacMenuBar::editText (field, 7));

    // A read-only field keeps its text.
    field.setReadOnly (true);
    field.setHighlightedRegion ({ 0, 3 });
    // The result is true although nothing changes: the field has taken the command, and the
    // selected channels are left alone.
    EXPECT_TRUE (MacMenuBar::editText (field, 8));
    EXPECT_EQ (field.getText(), " world");
}

TEST_F (MenuBar, aMenuOpenedFromTheBarHasTheBigRowsOfTheToolbarsMenus)
{
    // The bar shows its menus with no row height of its own; they came up with 14-pixel rows.
    main = std::make_unique<MainComponent>();
    juce::MenuBarComponent bar (main->commandsControl.getMenuBarModel());
    bar.setBounds (0, 0, 400, MainComponent::menuBarHeight);
    // The bar goes on the desktop because its menu opens as a window of its own there.
    bar.addToDesktop (0);
    bar.setVisible (true);

    // An open menu is a desktop component named "menu". The search is done anew at each call,
    // since that window comes and goes, and it gives null when none is showing.
    const auto openMenuWindow = []() -> juce::Component*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
                return c;
        return nullptr;
    };
    bar.showMenu (0);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return openMenuWindow() != nullptr; }));
    int rows = 0;
    // Items of 12 pixels or less are taken for separators and not measured.
    for (auto* item : openMenuWindow()->getChildren())
        if (item->getHeight() > 12) // separators stay thin
        {
            ++rows;
            EXPECT_GE (item->getHeight(), 30) << item->getTitle();
        }
    // Without this the test would pass when the loop above had found no rows at all.
    EXPECT_GT (rows, 3) << "the File menu's rows were measured";

    juce::PopupMenu::dismissAllActiveMenus();
    // Waits until the modal state is over as well, so that a later test doesn't start with a menu
    // still open.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return openMenuWindow() == nullptr && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    bar.removeFromDesktop();
}

TEST_F (MenuBar, theBarsNamesFollowALanguageChange)
{
    main = std::make_unique<MainComponent>();
    juce::MenuBarComponent bar (main->commandsControl.getMenuBarModel());
    bar.setBounds (0, 0, 400, MainComponent::menuBarHeight);
    bar.addToDesktop (0); // the items answer a screen reader only on the screen
    bar.setVisible (true);
    // Reads the names as a screen reader would get them, from each item's accessibility title, and
    // so sees what the bar holds now and not what the model would answer.
    const auto names = [&bar]
    {
        juce::StringArray shown;
        for (auto* item : bar.getChildren())
            if (auto* handler = item->getAccessibilityHandler())
                shown.add (handler->getTitle());
        return shown;
    };
    // The items appear after messages have run. Waiting for five makes the fixed positions used
    // below valid: 2 is View and 4 is Help.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return names().size() == 5; }));
    EXPECT_EQ (names()[2], "View");

    // Without being told, the bar kept "View" and "Help" until a menu was opened.
    struct English
    {
        // The language is global. A destructor puts it back even when an ASSERT leaves the test
        // early.
        ~English() { uiLanguage.store (0); }
    } english;
    // No menu is opened from here on, so the bar has to take the new names by being told of the
    // change.
    main->setupControl.changeLanguage (1);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return names()[2] == tr ("View"); }))
        << names().joinIntoString (",");
    // Guards the check above, which would pass with no change at all if the translation were the
    // same word.
    EXPECT_NE (tr ("View"), "View") << "the Indonesian table names the View menu";
    EXPECT_EQ (names()[4], tr ("Help"));

    main->setupControl.changeLanguage (0);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return names()[2] == "View"; }));
    bar.removeFromDesktop();
}
