// A menu opens on the first click whatever window of the program had the focus: the click that
// moves the focus to another window is answered by the window manager (a focus change, a raise
// and a configure event of the window) while the menu is already open, and the menu stays open
// through all of it. Escape then closes the menu alone. Under openbox, started by the test on a
// display of its own (ZANTU_TEST_WM=openbox), through real X events.

#include "MainFixture.h"
#include "tests/support/StripControls.h"

#include "common/ui/SettledMenuBar.h"
#include "media/ui/RecorderContent.h"
#include "tests/support/XDesktopWindows.h"
#include "ui/controls/GlassPopup.h"
#include "ui/look/TitleDragWatch.h"
#include "ui/look/UnseenMenu.h"
#include "ui/look/WindowFront.h"
#include "ui/look/WindowSettle.h"

namespace
{
using FirstClickMenus = MainFixture;

/** The menu open in front, or null. */
juce::Component* openMenuWindow()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && modal->isShowing() && modal->getPeer() != nullptr ? modal : nullptr;
}

bool closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    return testkit::pumpUntil ([]
                               { return juce::Component::getCurrentlyModalComponent() == nullptr; },
                               5000);
}

/** The program's own window, titled by the window manager as the application makes it, with
    the menu bar and the title-drag watch the application installs, shown at the mixer's place. */
struct MainFrame : juce::DocumentWindow
{
    explicit MainFrame (MainComponent& main) : juce::DocumentWindow ("Zantu Mix", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&main, false);
        SettledMenuBar::install (*this, main.commandsControl.getMenuBarModel(), MainComponent::menuBarHeight);
        TitleDragWatch::install();
        setBounds (0, 40, 1000, 760);
        setVisible (true);
    }
};

/** The window holds the X focus and the framework takes it as the active window. */
bool holdsTheFocus (const juce::TopLevelWindow& window)
{
    return xdesktop::holdsInputFocus (xdesktop::windowOf (window)) && window.isActiveWindow();
}

/** Brings the window forward until it holds the focus, asking again every 2 s: on a loaded
    machine the window manager can pass over one request that reaches it after a newer user
    event. */
bool bringToFocus (juce::TopLevelWindow& window, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    do
    {
        WindowFront::bringForward (window);
        if (testkit::pumpUntil ([&]
                                { return holdsTheFocus (window); },
                                2000))
            return true;
    } while (juce::Time::getMillisecondCounter() < end);
    return false;
}

/** A real click with the given button at the centre of the control, the pointer coming from
    outside it. */
bool clickOn (const juce::Component& c, int button)
{
    const auto& window = *c.getTopLevelComponent();
    const auto origin = xdesktop::originOf (xdesktop::windowOf (window));
    const auto centre = juce::Point<int> (origin.x, origin.y) + window.getLocalArea (&c, c.getLocalBounds()).getCentre();
    return xdesktop::movePointer (centre.x, centre.y - c.getHeight()) && xdesktop::click (centre.x, centre.y, button);
}

/** The menu opened by the click is up within 5 s and still up past the release and the
    window manager's answers. */
::testing::AssertionResult menuOpensAndStays()
{
    if (! testkit::pumpUntil ([]
                              { return openMenuWindow() != nullptr; },
                              5000))
        return ::testing::AssertionFailure() << "no menu opened";
    testkit::pumpFor (800);
    if (openMenuWindow() == nullptr)
        return ::testing::AssertionFailure() << "the menu closed on its own";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F (FirstClickMenus, aMenuOpensOnTheFirstClickFromAnotherWindowOfTheProgram)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    const auto openbox = xdesktop::openboxWhenAsked();
    ASSERT_TRUE (openbox == nullptr || openbox->isRunning());
    main = std::make_unique<MainComponent>();
    MainFrame frame (*main);
    ASSERT_TRUE (bringToFocus (frame));
    main->mediaControl.showRecorder (true);
    ASSERT_NE (main->panels[PanelNames::mediaWindow], nullptr);
    auto& media = *main->panels[PanelNames::mediaWindow];
    media.setTopLeftPosition (600, 300);
    auto& content = *main->mediaControl.recorderContent();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return holdsTheFocus (media); },
                                     20000));
    ASSERT_TRUE (xdesktop::heldStill (frame));
    ASSERT_TRUE (xdesktop::heldStill (media));

    auto* bar = frame.getMenuBarComponent();
    ASSERT_NE (bar, nullptr);
    ASSERT_EQ (bar->getNumChildComponents(), 5);
    // File, Edit, View, Setup, Help.
    auto& setupItem = *bar->getChildComponent (3);
    auto* strip = findStrip (*main, ChannelStrip::Audio, 1);
    ASSERT_NE (strip, nullptr);
    struct Case
    {
        const char* what;
        juce::Component& control;
        int button;
        juce::TopLevelWindow& focusedBefore;
    };
    const Case cases[] = {
        { "a strip's Input box", StripControls::inputBox (*strip), 1, media },
        { "the Setup menu", setupItem, 1, media },
        { "REC's menu", content.recKey, 3, frame },
        // Menus shown at once on the press, before the window manager answered it.
        { "a strip's pan knob", StripControls::panKnob (*strip), 3, media },
        { "a strip's fader", StripControls::fader (*strip), 3, media },
    };
    // Three rounds with the window manager answering at once, three with it held for a moment
    // around the click, as a loaded machine keeps it (the press reaches the program first, the
    // window manager's focus change and configure events come after the menu opened), and one
    // after four seconds in the other window: the clicked window, left unpainted that long, has
    // dropped its picture and places itself again as it paints the next one, and the window
    // manager answers that with one more configure event of it.
    for (const auto& c : cases)
        for (int round = 0; round < 7; ++round)
        {
            const bool heldManager = (round == 3 || round == 4 || round == 5) && openbox != nullptr;
            const bool afterAPause = round == 6;
            SCOPED_TRACE (juce::String (c.what) + ", round " + juce::String (round) + (heldManager ? ", window manager held" : "")
                          + (afterAPause ? ", after a pause" : ""));
            ASSERT_TRUE (bringToFocus (c.focusedBefore));
            testkit::pumpFor (afterAPause ? 4000 : 300);
            if (heldManager)
            {
                ASSERT_TRUE (openbox->pause());
            }
            const bool clicked = clickOn (c.control, c.button);
            if (heldManager)
            {
                testkit::pumpFor (300);
                ASSERT_TRUE (openbox->resume());
            }
            ASSERT_TRUE (clicked);
            EXPECT_TRUE (menuOpensAndStays());
            ASSERT_TRUE (closeMenus());
        }
    main->panels[PanelNames::mediaWindow].reset();
}

// Regression: a right click on REC opened no menu now and then right after a take had stopped,
// and Escape then closed the Media window itself. The mixer's window, left unpainted for a few
// seconds, renews its picture when the menu opens and places itself again; the window manager
// answers with a configure event of that window, and the framework closed the menu on it (about
// 1 in 10 takes under openbox on a loaded machine). Takes of 1.2 s, each stopped by a real click
// on REC, then within a second a real right click on it; the menu opens and stays, and a real
// Escape closes the menu and leaves the window.
TEST_F (FirstClickMenus, theRecMenuOpensRightAfterATakeAndEscapeClosesOnlyTheMenu)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    const auto openbox = xdesktop::openboxWhenAsked();
    ASSERT_TRUE (openbox == nullptr || openbox->isRunning());
    main = std::make_unique<MainComponent>();
    MainFrame frame (*main);
    ASSERT_TRUE (bringToFocus (frame));
    auto* strip = findStrip (*main, ChannelStrip::Audio, 1);
    ASSERT_NE (strip, nullptr);
    StripControls::armButton (*strip).triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    main->mediaControl.showRecorder (true);
    ASSERT_NE (main->panels[PanelNames::mediaWindow], nullptr);
    auto& media = *main->panels[PanelNames::mediaWindow];
    media.setTopLeftPosition (600, 300);
    auto& content = *main->mediaControl.recorderContent();
    // The takes are refused while the disk holds less than 20 GB free: the test's disk is not
    // the user's.
    content.recorder.takeFreeBytes = [] (const juce::File&)
    { return (int64_t) 100 << 30; };
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return holdsTheFocus (media); },
                                     20000));
    ASSERT_TRUE (xdesktop::heldStill (media));
    for (int take = 0; take < 5; ++take)
    {
        SCOPED_TRACE ("take " + juce::String (take));
        ASSERT_TRUE (clickOn (content.recKey, 1));
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return content.recorder.isRecordingTakes(); },
                                         20000))
            << content.statusLabel.getText();
        testkit::pumpFor (1200);
        ASSERT_TRUE (clickOn (content.recKey, 1));
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return ! content.recorder.isRecordingTakes(); },
                                         20000));
        testkit::pumpFor (juce::Random::getSystemRandom().nextInt (800));
        ASSERT_TRUE (clickOn (content.recKey, 3));
        EXPECT_TRUE (menuOpensAndStays());
        ASSERT_TRUE (xdesktop::pressKeys ("Escape"));
        EXPECT_TRUE (testkit::pumpUntil ([]
                                         { return juce::Component::getCurrentlyModalComponent() == nullptr; },
                                         5000))
            << "Escape left the menu open";
        testkit::pumpFor (300);
        ASSERT_NE (main->panels[PanelNames::mediaWindow], nullptr) << "Escape closed the Media window";
        EXPECT_TRUE (media.isShowing()) << "Escape closed the Media window";
        ASSERT_TRUE (closeMenus());
    }
    main->panels[PanelNames::mediaWindow].reset();
}

// Regression: a right click on REC whose menu came late (a busy machine, the window manager
// slow to answer) opened that menu after the user had gone on and started the next take; the
// click that was to stop the take then only closed the menu, and the take ran on. A press after
// the right click drops the menu it asked for. Each round through real X events: a take started
// and stopped by clicks, the display following it at once, REC's menu within 1.5 s, a right
// click given up by a click on REC, and a click on a row of the song table taken.
TEST_F (FirstClickMenus, everyClickOnRecCountsAndTheDisplayFollowsTheTake)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    const auto openbox = xdesktop::openboxWhenAsked();
    ASSERT_TRUE (openbox == nullptr || openbox->isRunning());
    main = std::make_unique<MainComponent>();
    MainFrame frame (*main);
    ASSERT_TRUE (bringToFocus (frame));
    auto* strip = findStrip (*main, ChannelStrip::Audio, 1);
    ASSERT_NE (strip, nullptr);
    StripControls::armButton (*strip).triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    main->mediaControl.showRecorder (true);
    ASSERT_NE (main->panels[PanelNames::mediaWindow], nullptr);
    auto& media = *main->panels[PanelNames::mediaWindow];
    media.setTopLeftPosition (600, 300);
    auto& content = *main->mediaControl.recorderContent();
    content.recorder.takeFreeBytes = [] (const juce::File&)
    { return (int64_t) 100 << 30; };
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return holdsTheFocus (media); },
                                     20000));
    ASSERT_TRUE (xdesktop::heldStill (media));

    const auto recording = [&]
    { return content.recorder.isRecordingTakes(); };
    // The display shows a take exactly while one runs, checked at every turn of the wait.
    bool displayBehind = false;
    const auto waitForTake = [&] (bool on)
    {
        return testkit::pumpUntil ([&]
                                   {
                                       displayBehind = displayBehind || content.lcd.recording != recording();
                                       return recording() == on; },
                                   2000);
    };
    const auto stopTake = [&]
    {
        if (recording())
            content.finishTakes();
    };

    const auto seed = juce::Time::getMillisecondCounter();
    juce::Random random ((juce::int64) seed);
    SCOPED_TRACE ("seed " + juce::String (seed));
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        ASSERT_TRUE (clickOn (content.recKey, 1));
        EXPECT_TRUE (waitForTake (true)) << "the click that starts a take was lost: " << content.statusLabel.getText();
        testkit::pumpFor (300 + random.nextInt (900));
        ASSERT_TRUE (clickOn (content.recKey, 1));
        EXPECT_TRUE (waitForTake (false)) << "the click that stops a take was lost";
        stopTake();
        EXPECT_FALSE (displayBehind) << "the display showed a take that was not running, or missed one that was";

        // A right click the user gives up on at once with a click on REC, while its menu still
        // waits for the window manager: the take starts, no menu comes over it, and the next
        // click stops it. Without a window manager the menu opens at the press, before the
        // click on REC, so there is no menu still waiting to drop.
        if (openbox != nullptr)
        {
            testkit::pumpFor (random.nextInt (400));
            ASSERT_TRUE (clickOn (content.recKey, 3));
            ASSERT_TRUE (clickOn (content.recKey, 1));
            EXPECT_TRUE (waitForTake (true)) << "the click after a right click was lost";
            testkit::pumpFor (WindowSettle::longestWaitMs + 500);
            EXPECT_EQ (openMenuWindow(), nullptr) << "the menu given up on opened over the take";
            ASSERT_TRUE (clickOn (content.recKey, 1));
            EXPECT_TRUE (waitForTake (false)) << "the click that stops the take was lost";
            stopTake();
            ASSERT_TRUE (closeMenus());
        }
        else
        {
            // A second take, so the song table below has two rows as it has with one.
            ASSERT_TRUE (clickOn (content.recKey, 1));
            EXPECT_TRUE (waitForTake (true)) << "the click that starts a take was lost";
            testkit::pumpFor (300);
            ASSERT_TRUE (clickOn (content.recKey, 1));
            EXPECT_TRUE (waitForTake (false)) << "the click that stops a take was lost";
            stopTake();
        }

        // REC's menu right after the take, within 1.5 s.
        testkit::pumpFor (random.nextInt (300));
        ASSERT_TRUE (clickOn (content.recKey, 3));
        EXPECT_TRUE (testkit::pumpUntil ([]
                                         { return openMenuWindow() != nullptr; },
                                         1500))
            << "no menu within 1.5 s";
        ASSERT_TRUE (xdesktop::pressKeys ("Escape"));
        EXPECT_TRUE (testkit::pumpUntil ([]
                                         { return juce::Component::getCurrentlyModalComponent() == nullptr; },
                                         5000))
            << "Escape left the menu open";

        // The song table takes a click on a row (the takes are its rows).
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return content.table.getNumRows() >= 2; },
                                         5000));
        const int row = round % 2;
        content.table.selectRow (1 - row);
        const auto rowArea = content.table.getRowPosition (row, true).withWidth (60).translated (40, 0);
        const auto& window = *content.table.getTopLevelComponent();
        const auto origin = xdesktop::originOf (xdesktop::windowOf (window));
        const auto at = juce::Point<int> (origin.x, origin.y) + window.getLocalArea (&content.table, rowArea).getCentre();
        ASSERT_TRUE (xdesktop::movePointer (at.x, at.y - 30) && xdesktop::click (at.x, at.y, 1));
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return content.table.getSelectedRow() == row; },
                                         2000))
            << "the song table did not take the click on row " << row;
        testkit::pumpFor (200);
        ASSERT_TRUE (closeMenus());
    }
    main->panels[PanelNames::mediaWindow].reset();
}

// Regression: now and then a right click on REC showed no menu, and the Escape the user then
// pressed closed the Media window. Another program's window took the focus for a moment as the
// menu opened, and the framework closes a menu once the program has lost the focus: the user
// saw no menu, and the Escape meant for it reached the window behind. Through real X events
// under openbox: another X client maps a window that takes the focus and goes, the Media window
// has the focus back, and a real Escape leaves it open; the same for an Escape pressed while the
// menu still waits for the window manager's answer, which drops the menu. After a menu the user
// saw and closed, or after a click, Escape closes the Media window as before.
TEST_F (FirstClickMenus, escapeAfterAMenuAnotherProgramClosedLeavesTheMediaWindowOpen)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    // Without a window manager nothing gives the other program's window the focus.
    if (juce::SystemStats::getEnvironmentVariable ("ZANTU_TEST_WM", {}) != "openbox")
        GTEST_SKIP() << "for a display with openbox (ZANTU_TEST_WM=openbox)";
    xdesktop::Openbox openbox;
    ASSERT_TRUE (openbox.isRunning());
    main = std::make_unique<MainComponent>();
    MainFrame frame (*main);
    main->mediaControl.showRecorder (true);
    ASSERT_NE (main->panels[PanelNames::mediaWindow], nullptr);
    auto& media = *main->panels[PanelNames::mediaWindow];
    media.setTopLeftPosition (600, 300);
    auto& content = *main->mediaControl.recorderContent();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return holdsTheFocus (media); },
                                     20000));
    ASSERT_TRUE (xdesktop::heldStill (media));
    const auto focus = [] (juce::TopLevelWindow& window)
    {
        return bringToFocus (window);
    };
    const auto mediaWindowStays = [&]
    {
        testkit::pumpFor (500);
        return main->panels[PanelNames::mediaWindow] != nullptr && media.isShowing();
    };
    // REC's menu opens, another program's window takes the focus, the menu closes, the other
    // window goes and the Media window has the focus back.
    juce::uint32 menuClosedAtMs = 0;
    const auto menuClosedByAnotherProgram = [&] (juce::TopLevelWindow& window, juce::Component& rec) -> ::testing::AssertionResult
    {
        if (! focus (window))
            return ::testing::AssertionFailure() << "the Media window never had the focus";
        testkit::pumpFor (300);
        if (! clickOn (rec, 3))
            return ::testing::AssertionFailure() << "no click";
        if (! testkit::pumpUntil ([]
                                  { return openMenuWindow() != nullptr; },
                                  5000))
            return ::testing::AssertionFailure() << "no menu opened";
        auto other = std::make_unique<xdesktop::ForeignWindow> (1300, 100, 300, 200);
        // Given the focus as a new window, or (right after the user's click, which the window
        // manager keeps the focus for) as its program asks for it.
        if (other->window() == 0
            || ! testkit::pumpUntil ([&]
                                     { return xdesktop::isViewable (other->window()); },
                                     20000))
            return ::testing::AssertionFailure() << "the other program's window did not come up";
        if (! xdesktop::holdsInputFocus (other->window()))
            xdesktop::activate (other->window());
        if (! testkit::pumpUntil ([&]
                                  { return xdesktop::holdsInputFocus (other->window()); },
                                  20000))
            return ::testing::AssertionFailure() << "the other program's window never took the focus";
        if (! testkit::pumpUntil ([]
                                  { return juce::Component::getCurrentlyModalComponent() == nullptr; },
                                  5000))
            return ::testing::AssertionFailure() << "the menu stayed open while another program held the focus";
        menuClosedAtMs = juce::Time::getMillisecondCounter();
        testkit::pumpFor (300);
        other.reset();
        if (! focus (window))
            return ::testing::AssertionFailure() << "the Media window did not have the focus back";
        if (openMenuWindow() != nullptr)
            return ::testing::AssertionFailure() << "a menu opened again";
        return ::testing::AssertionSuccess();
    };
    {
        SCOPED_TRACE ("another program took the focus as the menu opened");
        ASSERT_TRUE (menuClosedByAnotherProgram (media, content.recKey));
        // The menu's Escape is taken only so long after the menu went; a loaded machine can take
        // that long to give the Media window its focus back.
        const auto late = juce::Time::getMillisecondCounter() - menuClosedAtMs;
        if (late > (juce::uint32) UnseenMenu::escapeGraceMs - 1500)
        {
            std::cout << "the focus came back " << late << " ms after the menu closed, too near the grace of "
                      << UnseenMenu::escapeGraceMs << " ms to press Escape in it: that case is left out\n";
        }
        else
        {
            ASSERT_TRUE (xdesktop::pressKeys ("Escape"));
            ASSERT_TRUE (mediaWindowStays()) << "Escape closed the Media window";
        }
    }
    {
        SCOPED_TRACE ("Escape while the menu waited for the window manager");
        ASSERT_TRUE (focus (media));
        testkit::pumpFor (300);
        // Both before the program reads either: the Escape comes while the menu waits for the
        // window manager's answer to the click.
        ASSERT_TRUE (clickOn (content.recKey, 3));
        ASSERT_TRUE (xdesktop::pressKeys ("Escape"));
        ASSERT_TRUE (mediaWindowStays()) << "Escape closed the Media window";
        testkit::pumpFor (WindowSettle::longestWaitMs + 500);
        EXPECT_EQ (openMenuWindow(), nullptr) << "the menu Escape was meant for opened after all";
        closeMenus();
    }
    const auto escapeClosesTheMediaWindow = [&]
    {
        return xdesktop::pressKeys ("Escape") && testkit::pumpUntil ([&]
                                                                     { return main->panels[PanelNames::mediaWindow] == nullptr; },
                                                                     5000);
    };
    {
        SCOPED_TRACE ("a menu the user saw and closed");
        ASSERT_TRUE (focus (media));
        testkit::pumpFor (300);
        ASSERT_TRUE (clickOn (content.recKey, 3));
        EXPECT_TRUE (menuOpensAndStays());
        ASSERT_TRUE (xdesktop::pressKeys ("Escape"));
        ASSERT_TRUE (mediaWindowStays()) << "the Escape that closed the menu closed the Media window";
        ASSERT_EQ (openMenuWindow(), nullptr) << "Escape left the menu open";
        EXPECT_TRUE (escapeClosesTheMediaWindow()) << "with nothing in front, Escape left the Media window open";
    }
    {
        SCOPED_TRACE ("a click after the menu another program closed");
        main->mediaControl.showRecorder (true);
        ASSERT_NE (main->panels[PanelNames::mediaWindow], nullptr);
        auto& again = *main->panels[PanelNames::mediaWindow];
        again.setTopLeftPosition (600, 300);
        ASSERT_TRUE (focus (again));
        ASSERT_TRUE (xdesktop::heldStill (again));
        auto& againContent = *main->mediaControl.recorderContent();
        ASSERT_TRUE (menuClosedByAnotherProgram (again, againContent.recKey));
        // The user's next step: the Escape after it is for the window again.
        ASSERT_TRUE (clickOn (againContent.statusLabel, 1));
        testkit::pumpFor (300);
        EXPECT_TRUE (escapeClosesTheMediaWindow()) << "after a click, Escape left the Media window open";
    }
}

// Regression: Ctrl+F opened Find Channel only when the last click or key had come less than
// about a second before; after a few seconds without input the press opened nothing. After a
// 6 s pause, Ctrl is pressed and F 150 ms later, as a person types it, through real X events:
// the popup opens each time.
TEST_F (FirstClickMenus, ctrlFOpensFindChannelAfterAPauseWithoutInput)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    // The focus the popup takes and hands back is the window manager's to answer: without one
    // nothing gives the mixer its focus back when the popup closes.
    if (juce::SystemStats::getEnvironmentVariable ("ZANTU_TEST_WM", {}) != "openbox")
        GTEST_SKIP() << "for a display with openbox (ZANTU_TEST_WM=openbox)";
    xdesktop::Openbox openbox;
    ASSERT_TRUE (openbox.isRunning());
    main = std::make_unique<MainComponent>();
    MainFrame frame (*main);
    frame.addKeyListener (main.get());
    ASSERT_TRUE (bringToFocus (frame));
    ASSERT_TRUE (xdesktop::heldStill (frame));
    const auto findChannelOpen = []
    {
        auto* popup = GlassPopup::current();
        return popup != nullptr && popup->isShowing() && juce::Component::getCurrentlyModalComponent() == popup;
    };
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        // No click and no key for 6 s.
        testkit::pumpFor (6000);
        ASSERT_TRUE (xdesktop::keyDown ("ctrl"));
        testkit::pumpFor (150);
        ASSERT_TRUE (xdesktop::pressKeys ("f"));
        testkit::pumpFor (100);
        ASSERT_TRUE (xdesktop::keyUp ("ctrl"));
        EXPECT_TRUE (testkit::pumpUntil (findChannelOpen, 5000)) << "Find Channel did not open";
        // Past the window manager's answers to the focus the popup took.
        testkit::pumpFor (800);
        EXPECT_TRUE (findChannelOpen()) << "Find Channel closed on its own";
        if (auto* popup = GlassPopup::current(); popup != nullptr && findChannelOpen())
            popup->exitModalState (0);
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return ! findChannelOpen(); },
                                         5000));
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return holdsTheFocus (frame); },
                                         20000));
    }
}
