/*
 * Checks where dialogs open and how message boxes report their answer. anchorPoint chooses a
 * screen point from the main window, a recent keyboard context click or the mouse, and placeNear
 * fits a component around such a point inside one display. These functions read shared global
 * state (anchorWindow, keyboardMenuPoint and displayList), so the fixtures put it back after each
 * test. Boxes are modal and answer through the message loop, so tests pump messages between an
 * action and its check, except where the answer must come at once.
 */
#include "ui/look/DialogUtil.h"

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for a look that cannot build an alert window, which forces the failure path of the
// message box code.
struct NoAlertLook : juce::LookAndFeel_V4
{
    juce::AlertWindow* createAlertWindow (const juce::String&, const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                                          juce::MessageBoxIconType, int, juce::Component*) override
    {
        return nullptr;
    }
};

struct DialogUtilTest : ::testing::Test
{
    // Clears the globals first, then dismisses modal components left by a failed test. Each
    // exitModalState ends the current one, so the loop moves on to the next below it. The pump
    // afterwards lets the dismissals finish, since they complete through the message loop.
    void TearDown() override
    {
        DialogUtil::anchorWindow = nullptr;
        keyboardMenuPoint = {};
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        testkit::pumpFor (20);
    }

    static juce::Point<float> mouse() { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition(); }

    static juce::MessageBoxOptions twoButtons()
    {
        return juce::MessageBoxOptions().withTitle ("Title").withMessage ("Message").withButton ("OK").withButton ("Cancel");
    }
};
} // namespace

TEST_F (DialogUtilTest, anchorIsTheMainWindowCentreThenTheKeyboardPointThenTheMouse)
{
    EXPECT_EQ (DialogUtil::anchorPoint(), mouse().roundToInt());

    // A keyboard-made context click counts while the mouse stays where it was.
    keyboardMenuPoint = { { 321.0f, 234.0f }, mouse(), true };
    EXPECT_EQ (DialogUtil::anchorPoint(), juce::Point<int> (321, 234));
    // The mouse may drift a little before the keyboard point is dropped: this offset is about 1.8
    // px and still counts, while the 3 px one below does not.
    keyboardMenuPoint.mousePosition = mouse() + juce::Point<float> (1.5f, 1.0f);
    EXPECT_EQ (DialogUtil::anchorPoint(), juce::Point<int> (321, 234));
    keyboardMenuPoint.mousePosition = mouse() + juce::Point<float> (3.0f, 0.0f);
    EXPECT_EQ (DialogUtil::anchorPoint(), mouse().roundToInt());

    juce::Component desktop, window;
    desktop.setBounds (100, 120, 800, 600);
    // addChildComponent leaves the window invisible, so the first check sees an anchor window that
    // exists but cannot be used yet.
    desktop.addChildComponent (window);
    window.setBounds (50, 40, 400, 300);
    DialogUtil::anchorWindow = &window;
    EXPECT_EQ (DialogUtil::anchorPoint(), mouse().roundToInt()); // not showing

    desktop.addToDesktop (0);
    desktop.setVisible (true);
    window.setVisible (true);
    EXPECT_EQ (DialogUtil::anchorPoint(), juce::Point<int> (100 + 50 + 200, 120 + 40 + 150));

    // A window with no width has no useful centre, so the anchor falls back to the mouse even
    // though the window is visible.
    window.setSize (0, 300);
    EXPECT_EQ (DialogUtil::anchorPoint(), mouse().roundToInt());
    window.setSize (400, 300);

    {
        // The reference is weak: a deleted window is no anchor.
        auto gone = std::make_unique<juce::Component>();
        DialogUtil::anchorWindow = gone.get();
    }
    EXPECT_EQ (DialogUtil::anchorWindow.getComponent(), nullptr);
}

TEST_F (DialogUtilTest, aBoxThatCannotBeMadeAnswersZeroAtOnce)
{
    NoAlertLook look;
    juce::Component owner;
    owner.setLookAndFeel (&look);

    std::vector<int> results;
    // The owner is associated with the box so that its look, and with it NoAlertLook, is the one
    // asked to create the window.
    DialogUtil::showMessageBoxNearMouse (twoButtons().withAssociatedComponent (&owner), [&] (int r)
                                         { results.push_back (r); });
    // No messages are pumped before this check: the callback must already have run inside the
    // call, or a caller waiting for an answer would get none.
    EXPECT_EQ (results, std::vector<int> { 0 });
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    // Detached before look is destroyed, as a component must not keep a look that is gone.
    owner.setLookAndFeel (nullptr);
}

TEST_F (DialogUtilTest, theBoxOpensModalAtTheAnchorAndAnswersOnceWithItsButton)
{
    juce::Component mainWindow;
    mainWindow.setBounds (200, 150, 800, 600);
    mainWindow.addToDesktop (0);
    mainWindow.setVisible (true);
    DialogUtil::anchorWindow = &mainWindow;

    std::vector<int> results;
    bool prepared = false;
    DialogUtil::showMessageBoxNearMouse (
        twoButtons(), [&] (int r)
        { results.push_back (r); },
        [&] (juce::AlertWindow&)
        { prepared = true; });
    // The preparation callback runs before the call returns, whereas the answer must wait for the
    // user.
    EXPECT_TRUE (prepared);
    EXPECT_TRUE (results.empty());

    // A SafePointer is used because the box is deleted on dismissal, and the last check reads the
    // pointer after that.
    juce::Component::SafePointer<juce::AlertWindow> box (dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()));
    ASSERT_NE (box.getComponent(), nullptr);
    EXPECT_TRUE (box->isOnDesktop());
    EXPECT_TRUE (box->isVisible());
    // One pixel of slack covers the rounding of centres when a size is odd.
    EXPECT_LE (box->getScreenBounds().getCentre().getDistanceFrom (mainWindow.getScreenBounds().getCentre()), 1);

    juce::TextButton* ok = nullptr;
    for (auto* child : box->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "OK")
            ok = b;
    ASSERT_NE (ok, nullptr);
    const auto okResult = ok->getCommandID(); // the button goes with the box
    // triggerClick posts its click, so both are queued before either is handled. The second must
    // not produce a second answer.
    ok->triggerClick();
    ok->triggerClick();

    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! results.empty(); }));
    // Runs whatever is still queued, so a stray second answer would be in results before the
    // comparison.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (results, std::vector<int> { okResult });
    EXPECT_EQ (box.getComponent(), nullptr); // deleted when dismissed
}

TEST_F (DialogUtilTest, escapeAnswersZero)
{
    std::vector<int> results;
    DialogUtil::showMessageBoxNearMouse (twoButtons(), [&] (int r)
                                         { results.push_back (r); });
    auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (box, nullptr);
    // keyPressed is called through the Component base, where it is public; being virtual, it still
    // reaches the alert window's own handler.
    static_cast<juce::Component*> (box)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! results.empty(); }));
    EXPECT_EQ (results, std::vector<int> { 0 });
}

namespace
{
// Replaces the display list with fixed screens, so the expected bounds do not depend on the
// machine running the test.
struct PlacementTest : DialogUtilTest
{
    // Two screens side by side with a 200 px gap; each keeps 30 px at the top for a panel.
    PlacementTest()
    {
        DialogUtil::displayList = []
        {
            // Each entry is the whole display followed by its user area, the part dialogs may
            // cover.
            return std::vector<DialogUtil::DisplayArea> { { { 0, 0, 1920, 1080 }, { 0, 30, 1920, 1050 } },
                                                          { { 2120, 0, 1280, 1024 }, { 2120, 30, 1280, 994 } } };
        };
    }
    // A null displayList means the real displays are used again, which later tests rely on.
    ~PlacementTest() override { DialogUtil::displayList = nullptr; }

    static juce::Rectangle<int> placed (int w, int h, juce::Point<int> p)
    {
        juce::Component c;
        c.setSize (w, h);
        DialogUtil::placeNear (c, p);
        return c.getBounds();
    }
};
} // namespace

TEST_F (PlacementTest, centresOnThePointInsideTheUserAreaOfItsDisplay)
{
    struct Case
    {
        const char* what;
        int w, h;
        juce::Point<int> point;
        juce::Rectangle<int> expected;
    };
    // Boxes are centred on the point, then pushed to stay 8 px inside the user area. For the point
    // (1900, 540), a 300-wide box would span 1750 to 2050; the limit is 1912, so x becomes 1612. A
    // point outside both screens goes to the display with the nearer centre: (2110, 100) is about
    // 770 px from (2760, 512) but over 1200 px from (960, 540), so the second display wins.
    const Case cases[] = {
        { "centred", 300, 200, { 960, 540 }, { 810, 440, 300, 200 } },
        { "near the right edge: 8 px inside", 300, 200, { 1900, 540 }, { 1920 - 8 - 300, 440, 300, 200 } },
        { "near the top: below the panel", 300, 200, { 500, 10 }, { 350, 38, 300, 200 } },
        { "oversized: shrunk to the area less 16 at +8, +8", 4000, 2000, { 960, 540 }, { 8, 38, 1904, 1034 } },
        { "on the second display", 300, 200, { 2500, 500 }, { 2350, 400, 300, 200 } },
        { "off every screen, nearer the first centre", 300, 200, { 1000, 1200 }, { 850, 30 + 1050 - 8 - 200, 300, 200 } },
        { "in the gap, nearer the second centre", 300, 200, { 2110, 100 }, { 2128, 38, 300, 200 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (placed (c.w, c.h, c.point), c.expected) << c.what;
}

TEST_F (PlacementTest, soonPlacesAtTheMainWindowCentreNowAndAgainAfterLayoutButNotOnceDeleted)
{
    DialogUtil::displayList = nullptr; // the real (Xvfb) screen
    juce::Component mainWindow;
    mainWindow.setBounds (200, 150, 800, 600);
    mainWindow.addToDesktop (0);
    mainWindow.setVisible (true);
    DialogUtil::anchorWindow = &mainWindow;
    const auto centre = mainWindow.getScreenBounds().getCentre();

    juce::Component dialog;
    dialog.setSize (300, 200);
    DialogUtil::placeNearMouseSoon (dialog);
    // The window centre is (600, 450), so the 300 x 200 dialog must already be at (450, 350)
    // without any message having run.
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (300, 200).withCentre (centre));

    dialog.setSize (400, 100); // laid out after the first placement
    ASSERT_TRUE (testkit::pumpPostedCalls());
    // The new size is centred again by the posted placement, giving (400, 400). Without it the
    // dialog would have grown from its old corner and sat off centre.
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (400, 100).withCentre (centre));

    // Deleted before the second placement runs: nothing is touched (clean under ASan).
    auto gone = std::make_unique<juce::Component>();
    gone->setSize (300, 200);
    DialogUtil::placeNearMouseSoon (*gone);
    gone.reset();
    ASSERT_TRUE (testkit::pumpPostedCalls());
}
