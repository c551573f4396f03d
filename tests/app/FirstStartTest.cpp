// The first start as a new user meets it, under a real X server without a
// window manager and with openbox: a fresh home, the language question,
// the splash with "Donate", the donation window, then either its close button
// or "I already donate", and the mixer window mapped. Every click is a real X
// click at the button's place on the screen, so a window covering another is a
// click that goes astray. Each desktop runs on a display of its own, as the test
// starts a window manager there.

#include "app/ZantuMixApplication.h"
#include "common/base/QuitScripts.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "tests/support/XDesktop.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

namespace
{
// Generous: a loaded machine builds the mixer slowly. The splash itself waits 3 s.
constexpr int deadlineMs = 30000;

unsigned long xidOf (const juce::Component& c)
{
    return (unsigned long) (juce::pointer_sized_uint) c.getWindowHandle();
}

/** A real click at the centre of a component, placed from where the X server has its window
    (a window manager may have moved it after the program placed it). */
bool clickOnScreen (const juce::Component& c)
{
    auto* top = c.getTopLevelComponent();
    const auto origin = xdesktop::originOf (xidOf (*top));
    const auto centre = top->getLocalPoint (&c, c.getLocalBounds().getCentre());
    return xdesktop::click (origin.x + centre.x, origin.y + centre.y);
}

juce::Button* alertButton (const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            for (auto* child : alert->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                    return button;
    return nullptr;
}

enum class Answer
{
    closeButton,
    alreadyDonate
};

struct FirstStartRig
{
    testkit::TempDataFolder home;
    std::unique_ptr<ZantuMixApplication> app;

    FirstStartRig()
    {
        auto& s = ZantuMixApplication::services();
        s.startScript = [] (const juce::StringArray&)
        { return true; };
        s.startWatchdog = [] {};
        ZantuSplash::soundAllowed() = false;
        app = std::make_unique<ZantuMixApplication>();
    }

    ~FirstStartRig()
    {
        if (app != nullptr && ! app->isShuttingDown())
            app->shutdown();
        app.reset();
        ZantuMixApplication::resetServices();
        ZantuSplash::soundAllowed() = true;
        installOnQuitRecord = {};
        restartRequested = false;
        uiLanguage.store (0);
    }
};

/** One first start to the mapped mixer window; the failures name the step that stopped. */
void firstStart (Answer answer, bool withWindowManager)
{
    const auto how = juce::String (withWindowManager ? "openbox, " : "no window manager, ")
                     + (answer == Answer::closeButton ? "close button" : "I already donate");
    SCOPED_TRACE (how.toStdString());
    FirstStartRig rig;
    rig.app->initialise ({});

    juce::Button* english = nullptr;
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return (english = alertButton ("English")) != nullptr && english->isShowing()
                                              && xdesktop::isViewable (xidOf (*english->getTopLevelComponent())); },
                                     deadlineMs))
        << "the language question";
    ASSERT_TRUE (clickOnScreen (*english));

    ZantuSplash* splash = nullptr;
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return (splash = rig.app->getSplash()) != nullptr && xdesktop::isViewable (xidOf (*splash)); },
                                     deadlineMs))
        << "the splash";
    ASSERT_TRUE (splash->donateButton.isShowing());
    ASSERT_TRUE (clickOnScreen (splash->donateButton));

    ZantuDonation::Window* window = nullptr;
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return (window = rig.app->getSplash()->getDonationWindow()) != nullptr && xdesktop::isViewable (xidOf (*window)); },
                                     deadlineMs))
        << "the donation window";
    EXPECT_FALSE (xdesktop::isViewable (xidOf (*splash))) << "the splash covers the donation window";

    if (answer == Answer::alreadyDonate)
    {
        auto* dialog = dynamic_cast<ZantuDonation::Dialog*> (window->getContentComponent());
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (clickOnScreen (dialog->doneButton));
    }
    else
    {
        // openbox's close button is the rightmost of its title bar, as high as the bar.
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return xdesktop::frameOf (xidOf (*window)).y < xdesktop::originOf (xidOf (*window)).y; },
                                         deadlineMs))
            << "the donation window is not framed";
        const auto frame = xdesktop::frameOf (xidOf (*window));
        const int titleHeight = xdesktop::originOf (xidOf (*window)).y - frame.y;
        ASSERT_TRUE (xdesktop::click (frame.x + frame.width - titleHeight / 2 - 2, frame.y + titleHeight / 2));
    }

    const auto answered = juce::Time::getMillisecondCounter();
    // Mapped once the splash has revealed it.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.app->isMainWindowRevealed() && rig.app->getMainWindow() != nullptr
                                              && xdesktop::isViewable (xidOf (*rig.app->getMainWindow())); },
                                     deadlineMs))
        << "the mixer window is not mapped";
    std::cout << how << ": the mixer window mapped " << (juce::Time::getMillisecondCounter() - answered) << " ms after the answer" << std::endl;
    EXPECT_EQ (donationShownFile().existsAsFile(), answer == Answer::alreadyDonate) << "only the answer is kept; closing asks again next time";
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.app->getSplash() == nullptr; },
                                     deadlineMs))
        << "the splash finishes";
}
/** A first start on a fresh home with the pointer left at (x, y): the language question opens in
    the middle of the screen, and a real click on its English button chooses English. */
void languageQuestion (juce::Point<int> pointer, int start)
{
    SCOPED_TRACE ("start " + std::to_string (start) + ", pointer at " + pointer.toString().toStdString());
    ASSERT_TRUE (xdesktop::movePointer (pointer.x, pointer.y));
    FirstStartRig rig;
    rig.app->initialise ({});

    juce::Button* english = nullptr;
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return (english = alertButton ("English")) != nullptr && english->isShowing()
                                              && xdesktop::isViewable (xidOf (*english->getTopLevelComponent())); },
                                     deadlineMs))
        << "the language question";
    auto* box = english->getTopLevelComponent();
    // Where the X server has the box, whatever the window manager did with it.
    const auto origin = xdesktop::originOf (xidOf (*box));
    const juce::Point<int> centre (origin.x + box->getWidth() / 2, origin.y + box->getHeight() / 2);
    const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (pointer)->userArea;
    // A window manager's title bar moves the box down by its height.
    EXPECT_LE (std::abs (centre.x - screen.getCentreX()), 8) << "box at " << origin.x << ", " << origin.y;
    EXPECT_LE (std::abs (centre.y - screen.getCentreY()), 40) << "box at " << origin.x << ", " << origin.y;

    ASSERT_TRUE (clickOnScreen (*english));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.app->getSplash() != nullptr; },
                                     deadlineMs))
        << "the answer";
    EXPECT_EQ (uiLanguage.load(), 0) << "the click on English chose another language";
}
} // namespace

// Ten fresh starts, the pointer left in a corner or at an edge: the question opened beside it (once
// at the bottom-left corner of the screen) and a click where its English button had been chose
// Indonesian.
TEST (FirstStart, theLanguageQuestionOpensCentredOnItsScreenOnTenFreshStarts)
{
    const auto wm = juce::SystemStats::getEnvironmentVariable ("ZANTU_TEST_WM", {});
    if (wm != "none" && wm != "openbox")
        GTEST_SKIP() << "runs on a display of its own (ctest app_first_start_*_under_x)";
    ASSERT_FALSE (xdesktop::windowManagerRunning());
    std::unique_ptr<xdesktop::Openbox> openbox;
    if (wm == "openbox")
    {
        openbox = std::make_unique<xdesktop::Openbox>();
        ASSERT_TRUE (openbox->isRunning());
    }
    const juce::Point<int> pointers[] = { { 4, 1075 }, { 1915, 4 }, { 4, 4 }, { 1915, 1075 }, { 960, 1075 } };
    for (int start = 0; start < 10; ++start)
        languageQuestion (pointers[start % 5], start);
}

// ZANTU_TEST_WM says which desktop: "none" (no window manager, so no title bar and no close
// button: "I already donate" is the way on) or "openbox" (started here; both ways).
TEST (FirstStart, theDonationWindowClosedOrAnsweredLeadsToTheMixer)
{
    const auto wm = juce::SystemStats::getEnvironmentVariable ("ZANTU_TEST_WM", {});
    if (wm != "none" && wm != "openbox")
        GTEST_SKIP() << "runs on a display of its own (ctest app_first_start_*_under_x)";
    ASSERT_FALSE (xdesktop::windowManagerRunning());
    if (wm == "none")
    {
        firstStart (Answer::alreadyDonate, false);
        return;
    }
    xdesktop::Openbox openbox;
    ASSERT_TRUE (openbox.isRunning());
    for (auto answer : { Answer::closeButton, Answer::alreadyDonate })
        firstStart (answer, true);
}
