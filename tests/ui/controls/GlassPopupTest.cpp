/*
 * Tests the glass popup and the combo box by calling their event handlers directly and then
 * running the message loop, since popups open and close through posted messages. The menu style
 * and the backdrop hook are shared by the whole program and decide how a popup looks and whether
 * it asks for a blur. The fixture keeps the style it found and clears all of this after each test.
 * Popups delete themselves when dismissed, so tests hold them through safe pointers and take a
 * null as proof of closing.
 */
#include "ui/controls/GlassPopup.h"
#include "tests/support/MessagePump.h"
#include "tests/ui/controls/ControlEvents.h"
#include "ui/controls/ArrowSafeComboBox.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <gtest/gtest.h>

using namespace controltest;

namespace
{
// The clean-up stands in the destructor, so it also serves the fixture derived from this one,
// after that one's window and box are gone.
struct GlassPopupTest : ::testing::Test
{
    ~GlassPopupTest() override
    {
        // Tests put lambdas here that refer to their own locals, which no longer exist. They must
        // go before the message loop below runs again.
        GlassPopup::scheduleCall = nullptr;
        menuBackdropHook = nullptr;
        menuStyle = before;
        // Ends one modal component after the other until none is left; a popup still open would
        // block input in the next test.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        juce::PopupMenu::dismissAllActiveMenus();
        // Dismissed popups and menus go away through messages, so the loop has to run before the
        // next test starts.
        testkit::pumpFor (30);
    }

    static std::unique_ptr<juce::Component> panel (int w = 100, int h = 60)
    {
        auto c = std::make_unique<juce::Component>();
        c->setSize (w, h);
        return c;
    }

    // Calls paint alone, without the children, on an image that starts transparent. The alpha of a
    // pixel is therefore what the popup's own background put there.
    static juce::Image paintOf (GlassPopup& popup)
    {
        juce::Image image (juce::Image::ARGB, popup.getWidth(), popup.getHeight(), true);
        juce::Graphics g (image);
        popup.paint (g);
        return image;
    }

    // Read when the fixture is built, before a test changes the style.
    int before = menuStyle;
};
} // namespace

TEST_F (GlassPopupTest, paintsPlainWithoutAHookAndAsGlassInModesOneAndTwo)
{
    // Gives a popup that is neither shown nor modal, which is enough for painting and layout.
    auto popup = GlassPopup::makeUnlaunched (panel());
    ASSERT_NE (popup, nullptr);
    // The content has a rim of 6 px on each side: 100 + 12 = 112 and 60 + 12 = 72.
    EXPECT_EQ (popup->getBounds(), juce::Rectangle<int> (112, 72));
    popup->resized();
    EXPECT_EQ (popup->getContent()->getBounds(), juce::Rectangle<int> (6, 6, 100, 60));

    struct Case
    {
        bool hook;
        int mode;
        juce::uint8 centreAlpha;
        bool cornerFilled; // (3, 3): inside a 6 px corner, well outside a 14 px one
    };
    // Without a hook, mode 2 is painted as solid as mode 0, since nothing would blur what shows
    // through. With one, mode 1 keeps 0xd6 = 214 of 255, about 84 %, and mode 2 only 0x52 = 82,
    // about 32 %.
    for (const auto& c : { Case { false, 2, 0xff, true }, Case { true, 0, 0xff, true }, Case { true, 1, 0xd6, true },
                           Case { true, 2, 0x52, false } })
    {
        menuBackdropHook = c.hook ? std::function<void (juce::Component&, int, bool)> ([] (juce::Component&, int, bool) {}) : nullptr;
        menuStyle = c.mode;
        const auto image = paintOf (*popup);
        // The middle of the 112 x 72 popup, far from rim and corners.
        const auto centre = image.getPixelAt (56, 36);
        EXPECT_EQ (centre.getAlpha(), c.centreAlpha) << "hook " << c.hook << " mode " << c.mode;
        if (c.centreAlpha == 0xff)
        {
            EXPECT_EQ (centre.getARGB(), juce::Colour (topbarBg).getARGB()) << "mode " << c.mode;
        }
        EXPECT_EQ (image.getPixelAt (3, 3).getAlpha() > 0, c.cornerFilled) << "hook " << c.hook << " mode " << c.mode;
    }
}

TEST_F (GlassPopupTest, escapeAndAnOutsideClickDismissButCommandEscapeDoesNot)
{
    GlassPopup::launch (panel(), { 300, 300, 80, 20 });
    // Turns null when the popup is deleted, which a plain pointer could not show.
    juce::Component::SafePointer<GlassPopup> first (GlassPopup::current());
    ASSERT_NE (first.getComponent(), nullptr);
    EXPECT_TRUE (first->isCurrentlyModal());

    // The false answer leaves the key to others, and the popup must still be there after the loop
    // has run.
    EXPECT_FALSE (first->keyPressed (key (juce::KeyPress::escapeKey, command))); // not for the popup
    testkit::pumpFor (20);
    ASSERT_NE (first.getComponent(), nullptr);
    EXPECT_FALSE (first->keyPressed (key ('a')));

    // A second popup dismisses the first.
    GlassPopup::launch (panel(), { 300, 300, 80, 20 });
    // The new popup is the current one at once, while the first is deleted only when its messages
    // have run; hence the wait below.
    juce::Component::SafePointer<GlassPopup> second (GlassPopup::current());
    EXPECT_NE (second.getComponent(), first.getComponent());
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return first.getComponent() == nullptr; }));
    ASSERT_NE (second.getComponent(), nullptr);

    second->keyPressed (key (juce::KeyPress::escapeKey));
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return second.getComponent() == nullptr; }));

    GlassPopup::launch (panel(), { 300, 300, 80, 20 });
    juce::Component::SafePointer<GlassPopup> third (GlassPopup::current());
    ASSERT_NE (third.getComponent(), nullptr);
    // The framework's call for a configure event of a titled window (the window manager's
    // answer to the focus the popup took): no button is down, the popup stays.
    third->inputAttemptWhenModal();
    testkit::pumpFor (20);
    ASSERT_NE (third.getComponent(), nullptr);
    // With false it counts as modal even if another modal component stands in front of it.
    EXPECT_TRUE (third->isCurrentlyModal (false));
    // A click outside: the press is what the call comes with.
    const auto before = juce::ModifierKeys::currentModifiers;
    // Pretends that the left button is down, which is what tells a real click outside from the
    // call above. It is put back before the loop runs, so nothing else sees a held button.
    juce::ModifierKeys::currentModifiers = before.withFlags (juce::ModifierKeys::leftButtonModifier);
    third->inputAttemptWhenModal();
    juce::ModifierKeys::currentModifiers = before;
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return third.getComponent() == nullptr; }));
}

TEST_F (GlassPopupTest, theBlurHookRunsAtZeroSixtyAndTwoHundredFiftyMillisecondsOnlyInGlassModes)
{
    // A fake clock: the scheduled calls wait here until the test runs them.
    std::vector<std::pair<int, std::function<void()>>> scheduled;
    // Takes the place of the real delay, so the test sees the delays asked for and decides when
    // each call runs.
    GlassPopup::scheduleCall = [&] (int delayMs, std::function<void()> call)
    { scheduled.emplace_back (delayMs, std::move (call)); };

    for (const int mode : { 0, 1, 2 })
    {
        scheduled.clear();
        std::vector<int> kinds;
        menuStyle = mode;
        menuBackdropHook = [&] (juce::Component& c, int kind, bool)
        {
            EXPECT_NE (dynamic_cast<GlassPopup*> (&c), nullptr);
            kinds.push_back (kind);
        };
        GlassPopup::launch (panel(), { 300, 300, 80, 20 });
        std::vector<int> delays;
        for (auto& [delay, call] : scheduled)
        {
            delays.push_back (delay);
            // Run at once, while the popup is still open, so each call should reach the hook.
            call();
        }
        const auto glass = mode != 0;
        // In mode 0 nothing may even be scheduled, though a hook is set. The list also fixes the
        // order of the delays.
        EXPECT_EQ (delays, glass ? (std::vector<int> { 0, 60, 250 }) : (std::vector<int> {})) << "mode " << mode;
        EXPECT_EQ (kinds, glass ? (std::vector<int> { 3, 3, 3 }) : (std::vector<int> {})) << "mode " << mode;

        // A call that comes due after the popup closed, or after the hook went, does nothing.
        if (mode == 2)
        {
            kinds.clear();
            GlassPopup::current()->exitModalState (0);
            ASSERT_TRUE (testkit::pumpUntil ([]
                                             { return GlassPopup::current() == nullptr; }));
            // The 60 ms call of the popup that has just closed. It has to notice that its popup is
            // gone instead of using it.
            scheduled[1].second();
            EXPECT_TRUE (kinds.empty());
            GlassPopup::launch (panel(), { 300, 300, 80, 20 });
            // The popup is open this time but the hook is empty. Calling an empty std::function
            // throws, so getting past the next line is the check.
            menuBackdropHook = nullptr;
            // The last entry is the newest popup's 250 ms call, as its launch added to the end of
            // the list.
            scheduled.back().second();
        }
        // Closes the popup of this round, so the next mode starts without one.
        if (auto* popup = GlassPopup::current())
            popup->exitModalState (0);
        testkit::pumpFor (20);
    }
}

namespace
{
// Puts the box into a window on the desktop, because a menu can open only for a component that is
// on screen. The first of the three items is selected, silently.
struct ComboTest : GlassPopupTest
{
    ComboTest()
    {
        window.setBounds (100, 100, 200, 100);
        window.addAndMakeVisible (box);
        box.setBounds (10, 10, 120, 24);
        for (int i = 1; i <= 3; ++i)
            box.addItem ("Item " + juce::String (i), i);
        box.setSelectedId (1, juce::dontSendNotification);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // Carries out an action and tells whether a menu came up. The menu opens through a message, so
    // this waits up to 300 ms; a false result takes that whole time. The menu is closed again
    // either way, so calls can follow one another.
    bool opensPopup (const std::function<void()>& act)
    {
        act();
        const auto opened = testkit::pumpUntil ([this]
                                                { return box.isPopupActive(); },
                                                300);
        box.hidePopup();
        juce::PopupMenu::dismissAllActiveMenus();
        testkit::pumpFor (20);
        return opened;
    }

    // Declared before the box, so the box is destroyed first and leaves its parent while that
    // still exists.
    juce::Component window;
    ArrowSafeComboBox box;
};
} // namespace

TEST_F (ComboTest, aDecliningOpenHookOpensTheNormalPopupOnClickSpaceAndReturn)
{
    int asked = 0;
    box.openHook = [&]
    {
        ++asked;
        // False means the hook has not dealt with the request, so the box opens its own menu.
        return false;
    };
    EXPECT_TRUE (opensPopup ([this]
                             { box.mouseDown (mouseAt (box, { 5.0f, 5.0f }, left)); }));
    EXPECT_TRUE (opensPopup ([this]
                             { EXPECT_TRUE (box.keyPressed (key (juce::KeyPress::spaceKey))); }));
    EXPECT_TRUE (opensPopup ([this]
                             { EXPECT_TRUE (box.keyPressed (key (juce::KeyPress::returnKey))); }));
    // Click, Space and Return each asked the hook once before falling back to the menu.
    EXPECT_EQ (asked, 3);

    // A right-click declined by the context hook opens nothing beside an open hook.
    bool contextAsked = false;
    box.contextHook = [&] (const juce::MouseEvent&)
    {
        contextAsked = true;
        return false;
    };
    EXPECT_FALSE (opensPopup ([this]
                              { box.mouseDown (mouseAt (box, { 5.0f, 5.0f }, right)); }));
    EXPECT_TRUE (contextAsked);
    // The right-click went to the context hook alone; the open hook was not asked again.
    EXPECT_EQ (asked, 3);

    // A disabled parent: nothing opens.
    window.setEnabled (false);
    // A component counts as disabled when its parent is, so the box refuses although it was never
    // disabled itself.
    EXPECT_FALSE (opensPopup ([this]
                              { box.keyPressed (key (juce::KeyPress::spaceKey)); }));
}

TEST_F (ComboTest, aCommandPressRoutesItsDragAndReleaseToTheHooks)
{
    std::vector<juce::String> events;
    box.commandPressHook = [&] (const juce::MouseEvent&)
    { events.push_back ("press"); };
    box.commandDragHook = [&] (const juce::MouseEvent&)
    { events.push_back ("drag"); };
    box.commandReleaseHook = [&]
    { events.push_back ("release"); };
    box.hoverHook = [&]
    { events.push_back ("hover"); };

    box.mouseDown (mouseAt (box, { 5.0f, 5.0f }, leftCommand));
    EXPECT_TRUE (box.commandDragging);
    box.mouseDrag (mouseAt (box, { 25.0f, 5.0f }, leftCommand));
    // The release comes without Command or button. It still goes to the release hook, because the
    // box remembers how the press began and not what is held now.
    box.mouseUp (mouseAt (box, { 25.0f, 5.0f }, {}));
    EXPECT_FALSE (box.commandDragging);
    // Entering and leaving both call the hover hook, which gives the two entries at the end.
    box.mouseEnter (mouseAt (box, { 5.0f, 5.0f }, {}));
    box.mouseExit (mouseAt (box, { 5.0f, 5.0f }, {}));
    EXPECT_EQ (events, (std::vector<juce::String> { "press", "drag", "release", "hover", "hover" }));
    // A Command press is for the hooks only and must not open the menu as a plain click does.
    EXPECT_FALSE (box.isPopupActive());
}

TEST_F (ComboTest, thePickHookHearsEveryUserPickAsTheBoxTakesItAndNoSetOfTheProgram)
{
    std::vector<juce::String> events;
    // Notes the box's own selection as well, to prove that the box already has the new item when
    // the hook is called.
    box.onPick = [&] (int id)
    { events.push_back ("pick " + juce::String (id) + " shown " + juce::String (box.getSelectedId())); };
    box.onChange = [&]
    { events.push_back ("change " + juce::String (box.getSelectedId())); };
    // Hands out the events so far and empties the list, so each check sees only what came after
    // the one before.
    const auto heard = [&]
    {
        auto got = events;
        events.clear();
        return got;
    };
    using Events = std::vector<juce::String>;

    // The program's sets, with or without their notification, are no picks.
    box.setSelectedId (2, juce::dontSendNotification);
    box.setSelectedId (3, juce::sendNotificationSync);
    box.setText ("Item 1", juce::dontSendNotification);
    box.setSelectedItemIndex (1, juce::sendNotificationSync);
    // Also removes the items, so they are added again for the steps below.
    box.clear (juce::dontSendNotification);
    for (int i = 1; i <= 3; ++i)
        box.addItem ("Item " + juce::String (i), i);
    box.setSelectedId (1, juce::dontSendNotification);
    // Only the two sets with a notification are heard, as changes: id 3, then index 1, which is id
    // 2.
    EXPECT_EQ (heard(), (Events { "change 3", "change 2" }));

    // Down: the pick at once, onChange posted after it. Command-Right: onChange at once, after the pick.
    EXPECT_TRUE (box.keyPressed (key (juce::KeyPress::downKey)));
    EXPECT_EQ (heard(), (Events { "pick 2 shown 2" }));
    // Delivers the posted onChange; before this only the pick had been heard.
    testkit::pumpFor (20);
    EXPECT_EQ (heard(), (Events { "change 2" }));
    EXPECT_TRUE (box.keyPressed (key (juce::KeyPress::rightKey, command)));
    EXPECT_EQ (heard(), (Events { "pick 3 shown 3", "change 3" }));
    // A step past the end picks nothing.
    EXPECT_TRUE (box.keyPressed (key (juce::KeyPress::downKey)));
    testkit::pumpFor (20);
    EXPECT_EQ (heard(), Events {});

    // Each step of the wheel is a pick.
    box.setScrollWheelEnabled (true);
    box.setSelectedId (1, juce::dontSendNotification);
    // This one movement makes two steps, from 1 over 2 to 3. Each is a pick, but the posted change
    // messages merge into one, which reports the final item.
    box.mouseWheelMove (mouseAt (box, { 5.0f, 5.0f }, {}), notch (-0.5f));
    EXPECT_EQ (heard(), (Events { "pick 2 shown 2", "pick 3 shown 3" }));
    testkit::pumpFor (20);
    EXPECT_EQ (heard(), (Events { "change 3" }));

    // An item picked in the framework's menu: the pick as the menu closes, before onChange. A
    // menu dismissed picks nothing, and leaves no pick behind for a later set of the program.
    const auto menuAnswers = [&] (int result)
    {
        box.showPopup();
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return box.isPopupActive(); },
                                         300));
        // Index 0 is the modal component in front, here the menu.
        juce::ModalComponentManager::getInstance()->getModalComponent (0)->exitModalState (result);
        testkit::pumpFor (30);
    };
    menuAnswers (1);
    EXPECT_FALSE (box.isPopupActive());
    EXPECT_EQ (heard(), (Events { "pick 1 shown 1", "change 1" }));
    menuAnswers (0);
    // Picks the item that is already selected: no pick and no change is heard.
    menuAnswers (1);
    box.setSelectedId (2, juce::dontSendNotification);
    // Covers the dismissed menu, the repeated pick and the silent set together; a pick kept back
    // by one of them would turn up here.
    EXPECT_EQ (heard(), Events {});
    EXPECT_EQ (box.getSelectedId(), 2);
}
