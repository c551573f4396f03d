// The scene box of the real main window on the desktop: a click opens the scene
// picker whose rows edit the scene list, a popup click opens the scene menu; the
// name dialogs take the keyboard; a message from before the window shows waits
// for it; the menu bar follows a language change.

#include "MainFixture.h"

#include "ui/controls/GlassPopup.h"
#include "ui/controls/ScenePicker.h"

namespace
{
struct SceneBox : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        main = std::make_unique<MainComponent>();
        // A store saves the project: the Save As chooser of this untitled one is cancelled.
        MainSceneHost::chooserLauncher() = [] (const SceneFileRequest&, std::function<void (const juce::File&)> done)
        { done ({}); };
        main->sceneBoxControl.confirmAndStoreScene ("Verse");
        main->sceneBoxControl.confirmAndStoreScene ("Chorus");
        main->setSize (1400, 800);
        showInFront();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessages (50);
        main->removeFromDesktop();
        MainSceneHost::chooserLauncher() = nullptr;
        MainFixture::TearDown();
    }

    std::vector<juce::String> names() const
    {
        std::vector<juce::String> list;
        for (const auto& scene : main->sceneDocument->scenes)
            list.push_back (scene.name);
        return list;
    }

    /** A press and release of the given button in the middle of the scene box, through the
        window's peer as the system delivers it. */
    void pressBox (juce::ModifierKeys::Flags button)
    {
        auto* peer = main->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = main->getLocalPoint (&main->widgets.sceneBox, main->widgets.sceneBox.getLocalBounds().getCentre()).toFloat();
        const auto t = (juce::int64) juce::Time::getMillisecondCounter();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (button), 0.0f,
                                0.0f, t);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f,
                                t + 10);
        runMessages (100);
    }
};

TEST_F (SceneBox, aClickOpensThePickerWhoseRowsMoveLockAndDelete)
{
    ASSERT_EQ (names(), (std::vector<juce::String> { "Init Scene", "Verse", "Chorus" }));
    ASSERT_EQ (main->sceneDocument->activeScene, 2);

    pressBox (juce::ModifierKeys::leftButtonModifier);
    auto* popup = GlassPopup::current();
    ASSERT_NE (popup, nullptr);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    // The import item is a row that cannot be edited; the scenes can.
    const auto rows = main->widgets.sceneBox.pickerRows();
    ASSERT_EQ (rows.size(), 4u);
    EXPECT_EQ (rows[0].id, 9001);
    EXPECT_FALSE (rows[0].movable);
    EXPECT_FALSE (rows[0].editable);
    EXPECT_TRUE (rows[3].current);
    EXPECT_TRUE (rows[1].editable && rows[2].editable && rows[3].editable);

    // Moving the active Chorus to the top carries the active index with it.
    main->widgets.sceneBox.onMove (3, 1);
    EXPECT_EQ (names(), (std::vector<juce::String> { "Chorus", "Init Scene", "Verse" }));
    EXPECT_EQ (main->sceneDocument->activeScene, 0);

    // A locked row is shown locked and no longer editable.
    main->widgets.sceneBox.onToggleLock ("Verse");
    EXPECT_TRUE (main->sceneDocument->scenes[2].locked);
    const auto locked = main->widgets.sceneBox.pickerRows();
    EXPECT_TRUE (locked[3].locked);
    EXPECT_FALSE (locked[3].editable);

    // Delete asks first, from a later message.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    runMessages (50);
    main->widgets.sceneBox.onDelete ("Init Scene");
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    EXPECT_EQ (main->sceneDocument->scenes.size(), 3u);
}

TEST_F (SceneBox, aPopupClickOpensTheSceneMenuAndNotThePicker)
{
    pressBox (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (GlassPopup::current(), nullptr);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    runMessages (50);
    EXPECT_EQ (main->sceneDocument->scenes.size(), 3u);
    EXPECT_EQ (main->sceneDocument->activeScene, 2);
}

TEST_F (SceneBox, theNameDialogsOpenWithTheKeyboardInTheirNameField)
{
    const auto fieldOfModal = []() -> juce::TextEditor*
    {
        auto* modal = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return modal != nullptr ? modal->getTextEditor ("name") : nullptr;
    };
    for (const bool rename : { false, true })
    {
        SCOPED_TRACE (rename ? "Rename Scene" : "Store Scene");
        if (rename)
            main->sceneDocument->showRenameSceneDialog (1);
        else
            main->widgets.storeSceneButton.triggerClick();
        // The dialog's window gets the system focus a little later; the field keeps the keys.
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return fieldOfModal() != nullptr && fieldOfModal()->hasKeyboardFocus (false); }));
        auto* field = fieldOfModal();
        ASSERT_NE (field, nullptr);
        // Typing replaces the proposed name.
        EXPECT_EQ (field->getHighlightedRegion().getLength(), field->getTotalNumChars());
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessages (50);
    }
}

struct PlainMain : MainFixture
{
};

TEST_F (PlainMain, aFailedOpenBeforeTheWindowShowsWaitsForItAndIsThenInFront)
{
    main = std::make_unique<MainComponent>();
    auto damaged = home->root().getChildFile ("half.zantulite");
    damaged.replaceWithText ("<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>scenes</key><array><dict><key>name</key>"
                             "<string>A</string><key>state</key><dict/></dict><dict></i");
    main->startupControl.openFile (damaged);
    runMessages (300);
    // Nothing modal while the window is not on the screen: it would be left behind it.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    main->setSize (1200, 700);
    main->addToDesktop (0);
    main->setVisible (true);
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return juce::Component::getCurrentlyModalComponent() != nullptr; },
                                     3000));
    auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Open Failed");
    EXPECT_EQ (main->sceneDocument->scenes.size(), 1u);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    runMessages (50);
    main->removeFromDesktop();
}

TEST_F (PlainMain, aLanguageChangeRetitlesTheMenuBar)
{
    main = std::make_unique<MainComponent>();
    auto* model = main->commandsControl.getMenuBarModel();
    ASSERT_NE (model, nullptr);
    struct Titles : juce::MenuBarModel::Listener
    {
        juce::StringArray seen;
        void menuBarItemsChanged (juce::MenuBarModel* m) override { seen = m->getMenuBarNames(); }
        void menuCommandInvoked (juce::MenuBarModel*, const juce::ApplicationCommandTarget::InvocationInfo&) override {}
    } titles;
    model->addListener (&titles);
    main->sceneHost.messageSink() = [] (const juce::String&, const juce::String&) {};
    const auto titlesBecome = [&titles] (const char* expected)
    {
        testkit::pumpUntil ([&]
                            { return titles.seen.joinIntoString (",") == expected; });
        return titles.seen.joinIntoString (",");
    };
    main->setupControl.changeLanguage (1);
    EXPECT_EQ (titlesBecome ("File,Edit,Tampilan,Setup,Bantuan"), "File,Edit,Tampilan,Setup,Bantuan");
    main->setupControl.changeLanguage (0);
    EXPECT_EQ (titlesBecome ("File,Edit,View,Setup,Help"), "File,Edit,View,Setup,Help");
    model->removeListener (&titles);
    MainSceneHost::messageSink() = nullptr;
}
} // namespace
