// The preset box's popup under Xvfb: the rows and their marks, a press on a
// mark that opens only its dialog (the framework still picks the row on the
// mouse-up), a choice that loads into the strip and its linked strips, the
// file items, and the scene picker form of a box with a move hook.

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "tests/ui/controls/ControlEvents.h"
#include "tests/ui/strip/MenuDump.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/PresetMenuItem.h"
#include "ui/strip/StripInternals.h"

using namespace controltest;

namespace
{
PresetMenuItem* findRow (juce::Component& c, const juce::String& name)
{
    if (auto* row = dynamic_cast<PresetMenuItem*> (&c); row != nullptr && row->name == name)
        return row;
    for (auto* child : c.getChildren())
        if (auto* row = findRow (*child, name))
            return row;
    return nullptr;
}

/** The row of that name in the open popup menu. */
PresetMenuItem* openRow (const juce::String& name)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* row = findRow (*desktop.getComponent (i), name))
            return row;
    return nullptr;
}

struct PresetPopup : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        window.setBounds (50, 50, 400, 820);
        window.addToDesktop (0);
        window.setVisible (true);
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (auto* popup = GlassPopup::current())
            popup->exitModalState (0);
        closeModals();
        window.removeAllChildren();
        StripFixture::TearDown();
    }

    static void closeModals()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        while (manager->getNumModalComponents() > 0)
        {
            manager->getModalComponent (0)->exitModalState (0);
            testkit::pumpFor (10);
        }
    }

    static juce::String modalName()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        return manager->getNumModalComponents() > 0 ? manager->getModalComponent (0)->getName() : juce::String();
    }

    ChannelStrip& placed (ChannelStrip::ChannelType type)
    {
        auto& s = make (type, (int) strips.size() + 1, 100, 800);
        s.setTopLeftPosition ((int) (strips.size() - 1) * 100, 0);
        window.addAndMakeVisible (s);
        StripInternals::of (s).presets.refreshPresetList ({});
        return s;
    }

    /** Opens the strip's preset menu, presses the row at x (from its right end when negative)
        and lets the menu choose the row as the framework does on the mouse-up. */
    static void pressRow (ChannelStrip& s, const juce::String& name, int x)
    {
        StripInternals::of (s).presetBox.showPopup();
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return openRow (name) != nullptr && openRow (name)->isShowing(); },
                                         1000));
        auto* row = openRow (name);
        auto* item = row->getParentComponent();
        if (x < 0)
            x += row->getWidth();
        item->mouseEnter (mouseAt (*item, { (float) x, 10.0f }, {}));
        row->mouseDown (mouseAt (*row, { (float) x, 10.0f }, left));
        ASSERT_NE (item->getAccessibilityHandler(), nullptr);
        item->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
        testkit::pumpFor (60);
    }

    testkit::TempDataFolder temp;
    juce::Component window;
};
} // namespace

TEST_F (PresetPopup, theMenuListsTheFileItemsThenEveryEntryWithMarksOnlyWhereAFileIs)
{
    auto& s = placed (ChannelStrip::Audio);
    ASSERT_TRUE (StripInternals::of (s).presets.savePresetFile ("Warm"));
    StripInternals::of (s).presets.refreshPresetList ("Warm");

    const auto menu = StripInternals::of (s).presetBox.buildPopupMenu (nullptr);
    const juce::StringArray expected { juce::String (PresetComboBox::saveItemId) + "|Save Preset|on|",
                                       juce::String (PresetComboBox::revealItemId) + "|Show in File Manager|on|", "-", "1|Default|on|",
                                       "2|Warm|on|ticked" };
    EXPECT_EQ (dumpMenu (menu), expected);

    std::map<juce::String, PresetMenuItem*> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (auto* row = dynamic_cast<PresetMenuItem*> (it.getItem().customComponent.get()))
            rows[row->name] = row;
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_FALSE (rows["Default"]->deletable);
    EXPECT_EQ (rows["Default"]->onRename, nullptr);
    EXPECT_TRUE (rows["Warm"]->deletable);
    EXPECT_NE (rows["Warm"]->onRename, nullptr);
    EXPECT_TRUE (rows["Warm"]->ticked);

    // The synthetic entry's row is 26 px narrower than a stored one of the same name.
    PresetMenuItem plain ("Default", false, false, nullptr, nullptr), stored (
                                                                          "Default", false, true, [] (const juce::String&) {}, [] (const juce::String&) {});
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    plain.getIdealSize (w1, h1);
    stored.getIdealSize (w2, h2);
    EXPECT_EQ (w2 - w1, 26);
    EXPECT_EQ (h1, 30);

    // Zones: the x in the first 26 px, the pencil in the last 26, both only on stored rows.
    stored.setSize (200, 30);
    plain.setSize (200, 30);
    EXPECT_TRUE (stored.inDeleteZone ({ 25, 5 }));
    EXPECT_FALSE (stored.inDeleteZone ({ 26, 5 }));
    EXPECT_TRUE (stored.inRenameZone ({ 174, 5 }));
    EXPECT_FALSE (stored.inRenameZone ({ 173, 5 }));
    EXPECT_FALSE (stored.inDeleteZone ({ 5, 30 }));
    EXPECT_FALSE (plain.inDeleteZone ({ 5, 5 }) || plain.inRenameZone ({ 190, 5 }));

    // A box without save and reveal hooks starts with the presets, no separator.
    PresetComboBox bare;
    bare.addItem ("One", 1);
    EXPECT_EQ (dumpMenu (bare.buildPopupMenu (nullptr)), juce::StringArray { "1|One|on|" });
}

TEST_F (PresetPopup, aPressOnAMarkOpensOnlyItsDialogAndElsewhereTheRowLoadsIntoTheLinkedStrips)
{
    auto& a = placed (ChannelStrip::Audio);
    auto& b = placed (ChannelStrip::Audio);
    auto& instrument = placed (ChannelStrip::Instrument);
    StripControls::fader (a).setValue (-10.0, juce::sendNotificationSync);
    ASSERT_TRUE (StripInternals::of (a).presets.savePresetFile ("Warm"));
    for (auto* s : { &a, &b, &instrument })
    {
        StripInternals::of (*s).presets.refreshPresetList ({});
        StripControls::fader (*s).setValue (0.0, juce::sendNotificationSync);
        s->setSelected (true);
    }

    struct Case
    {
        int x;
        const char* dialog;
        bool loads;
    };
    const Case cases[] = {
        { 10, "Delete Preset", false }, // the x
        { -10, "Rename Preset", false }, // the pencil, 10 px from the row's right end
        { 50, "", true }, // the name
    };
    for (const auto& c : cases)
    {
        pressRow (a, "Warm", c.x);
        EXPECT_EQ (modalName(), juce::String (c.dialog)) << c.x;
        EXPECT_FALSE (StripInternals::of (a).presetBox.isPopupActive()) << c.x;
        EXPECT_EQ (StripControls::fader (a).getValue(), c.loads ? -10.0 : 0.0) << c.x;
        EXPECT_EQ (StripControls::fader (b).getValue(), c.loads ? -10.0 : 0.0) << c.x;
        EXPECT_EQ (StripInternals::of (a).presetBox.getText(), c.loads ? "Warm" : "Default") << c.x;
        EXPECT_EQ (StripInternals::of (b).presetBox.getText(), c.loads ? "Warm" : "Default") << c.x;
        closeModals();
    }
    // The Instrument strip has no such preset in its folder: it keeps its settings and its name.
    EXPECT_EQ (StripControls::fader (instrument).getValue(), 0.0);
    EXPECT_EQ (StripInternals::of (instrument).presetBox.getText(), "Default");
    EXPECT_TRUE (StripPresets::presetFolder (false).getChildFile ("Warm.plist").existsAsFile());
}

TEST_F (PresetPopup, theFileItemsRunAfterTheMenuAndNotForAGoneBox)
{
    auto box = std::make_unique<PresetComboBox>();
    box->addItem ("One", 1);
    box->addItem ("Two", 2);
    box->setSelectedId (1, juce::dontSendNotification);
    int saves = 0, reveals = 0, changes = 0;
    box->onSave = [&]
    { ++saves; };
    box->onReveal = [&]
    { ++reveals; };
    box->onChange = [&]
    { ++changes; };

    box->menuFinished (PresetComboBox::saveItemId, false);
    EXPECT_EQ (saves, 0); // posted
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (saves, 1);
    box->menuFinished (PresetComboBox::revealItemId, false);
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (reveals, 1);

    box->menuFinished (0, false);
    box->menuFinished (2, true); // voided by a mark
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (changes, 0);
    box->menuFinished (2, false);
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (box->getSelectedId(), 2);
    EXPECT_EQ (changes, 1);

    box->menuFinished (PresetComboBox::saveItemId, false);
    box.reset();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (saves, 1);
}

TEST_F (PresetPopup, aBoxWithAMoveHookOpensTheScenePickerAndNeverTheMenu)
{
    PresetComboBox bar;
    window.addAndMakeVisible (bar);
    bar.setBounds (10, 10, 150, 24);
    bar.addItem ("Intro", 1);
    bar.addItem ("Verse", 2);
    bar.addItem ("Draft", 3);
    bar.setSelectedId (2, juce::dontSendNotification);
    bar.isStored = [] (const juce::String& n)
    { return n != "Draft"; };
    bar.isLocked = [] (const juce::String& n)
    { return n == "Intro"; };
    int picked = 0;
    bar.onChange = [&]
    { picked = bar.getSelectedId(); };
    bar.onMove = [] (int, int) {};

    const auto rows = bar.pickerRows();
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_TRUE (rows[0].locked);
    EXPECT_FALSE (rows[0].editable);
    EXPECT_TRUE (rows[1].current && rows[1].editable && ! rows[1].locked);
    EXPECT_FALSE (rows[2].editable || rows[2].movable || rows[2].locked);

    bar.mouseDown (mouseAt (bar, { 20.0f, 10.0f }, left)); // the framework marks its menu as showing
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return GlassPopup::current() != nullptr; },
                                     1000));
    EXPECT_FALSE (bar.isPopupActive());
    EXPECT_EQ (openRow ("Intro"), nullptr); // no menu rows
    auto& holder = dynamic_cast<ScenePicker::Holder&> (*GlassPopup::current()->getContent());
    holder.getPanel().pickRow (0);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return picked == 1; },
                                     5000));
}
