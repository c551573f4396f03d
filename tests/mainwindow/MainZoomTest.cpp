// Strip width steps, the focused strip's zoom, selection stepping with its
// eased scroll, and the UI zoom with the window kept on its display.

#include "MainFixture.h"

#include "mainwindow/FrameZoom.h"
#include "platform/A11y.h"
#include "ui/strip/StripGlobals.h"

namespace
{
// The rows feed one start value and direction to both step functions. 115 is on neither list: up
// gives 116 and 125, down gives 88 and 110. Past an end the result holds: 180 up stays 180 for
// strips and gives 150 for the UI.
TEST (FrameZoomRules, stepsWidthsEaseAndPlacement)
{
    using namespace FrameZoom;
    const struct
    {
        int from, dir, strip, ui;
    } steps[] = {
        { 150, 1, 156, 150 },
        { 150, -1, 116, 125 },
        { 180, 1, 180, 150 },
        { 52, -1, 52, 80 },
        { 100, 1, 116, 110 },
        { 115, 1, 116, 125 },
        { 115, -1, 88, 110 },
        { 80, -1, 64, 80 },
        { 40, 1, 64, 80 },
    };
    for (const auto& s : steps)
    {
        EXPECT_EQ (stepFrom (stripWidthSteps, s.from, s.dir), s.strip) << s.from << " " << s.dir;
        EXPECT_EQ (uiZoomStepFrom (s.from, s.dir), s.ui) << s.from << " " << s.dir;
    }
    // These four results fit the larger of 180 and the strip width plus 80: 64 and 100 give 180,
    // 156 gives 236.
    EXPECT_EQ (automaticFocusWidth (64), 180);
    EXPECT_EQ (automaticFocusWidth (100), 180);
    EXPECT_EQ (automaticFocusWidth (156), 236);
    EXPECT_EQ (automaticFocusWidth (180), 260);
    // Both values fit a cubic ease-out, 1 - (1 - t)^3: at 0.5 that is 1 - 0.125. Times past the
    // end are held at 1, so a late tick can't overshoot.
    EXPECT_DOUBLE_EQ (scrollEase (0.5), 0.875);
    EXPECT_DOUBLE_EQ (scrollEase (2.0), 1.0);

    const std::vector<Display> displays { { { 0, 0, 1920, 1080 }, { 0, 25, 1920, 1055 }, true }, { { 1920, 0, 1280, 1024 }, { 1920, 0, 1280, 1000 }, false } };
    // The window spans x 1500 to 2300, 420 pixels on the first display and 380 on the second. It
    // belongs to the first, so its right edge moves to 1920 and x becomes 1920 - 800 = 1120.
    EXPECT_EQ (keepOnDisplay ({ 1500, 100, 800, 600 }, displays), juce::Rectangle<int> (1120, 100, 800, 600)) << "most of it on the first display";
    // Here 120 pixels lie on the first display and 680 on the second. The height is also cut from
    // 1200 to the 1000 of that display's second rectangle, not the 1024 of its first.
    EXPECT_EQ (keepOnDisplay ({ 1800, -50, 800, 1200 }, displays), juce::Rectangle<int> (1920, 0, 800, 1000));
    // With no displays to choose from, the bounds come back unchanged.
    EXPECT_EQ (keepOnDisplay ({ 5, 5, 10, 10 }, {}), juce::Rectangle<int> (5, 5, 10, 10));
    // 800 is raised to the least width, 1472, and centred: (1920 - 1472) / 2 = 224. The next case
    // is cut to the area's width instead.
    EXPECT_EQ (fitToStrips (800, { 0, 25, 1920, 1055 }), juce::Rectangle<int> (224, 25, 1472, 1055));
    EXPECT_EQ (fitToStrips (4000, { 0, 25, 1920, 1055 }), juce::Rectangle<int> (0, 25, 1920, 1055));
}

struct MainZoom : MainFixture
{
    // Stands in for the high-resolution clock. Tests advance it by hand, so eased positions come
    // out exact.
    double nowMs = 5000.0;

    void SetUp() override
    {
        MainFixture::SetUp();
        main = std::make_unique<MainComponent>();
        // The lambda reads nowMs at each call through this, so a change to the field is seen at
        // the next tick.
        main->heartbeat.clocks.hiResMs = [this]
        { return nowMs; };
        // The view must be narrower than the row of strips, or the scroll test has no distance to
        // cover.
        main->setSize (600, 400);
        StripSelection::clearSelection (main->mixer.channels);
    }

    void TearDown() override
    {
        // The selection is reached through main, so this has to come before the base class tears
        // down.
        StripSelection::clearSelection (main->mixer.channels);
        // The scale factor belongs to the whole process; left at 125 % it would change the
        // geometry in later tests.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        MainFixture::TearDown();
    }

    static void runMessages (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
    juce::PropertiesFile& settings() { return *main->appProperties; }
    int widthOf (int i) const { return main->mixer.strips[i]->getWidth(); }
};

TEST_F (MainZoom, stripWidthStepsAndTheFocusedStrip)
{
    // 150 lies between two strip steps, so up and down from it reach 156 and 116.
    main->stripsControl.setStripWidth (150);
    main->stripsControl.stepStripWidth (1);
    EXPECT_EQ (stripWidth, 156);
    EXPECT_EQ (settings().getIntValue ("stripWidth"), 156);
    main->stripsControl.setStripWidth (150);
    main->stripsControl.stepStripWidth (-1);
    EXPECT_EQ (stripWidth, 116);
    // At 100 the automatic focus width is 100 + 80 = 180, which the zoomed strip shows below while
    // its neighbour stays at 100.
    main->stripsControl.setStripWidth (100);

    EXPECT_FALSE (main->stripsControl.toggleFocusZoom()) << "nothing selected";
    main->mixer.strips[2]->setSelected (true);
    ASSERT_TRUE (main->stripsControl.toggleFocusZoom());
    EXPECT_EQ (widthOf (2), 180);
    EXPECT_EQ (widthOf (1), 100);
    // One step is 20 pixels: 180 becomes 200.
    EXPECT_TRUE (main->stripsControl.stepFocusZoomWidth (1));
    EXPECT_EQ (widthOf (2), 200);
    // Twenty steps from 200 would reach 600, so this runs into the upper limit of 400. The loop
    // after it would reach 0 and stops at 100.
    for (int i = 0; i < 20; ++i)
        main->stripsControl.stepFocusZoomWidth (1);
    EXPECT_EQ (main->stripsControl.focusZoomWidth, 400);
    for (int i = 0; i < 20; ++i)
        main->stripsControl.stepFocusZoomWidth (-1);
    EXPECT_EQ (main->stripsControl.focusZoomWidth, 100);
    // Zero means no width of its own: the next step starts from the automatic one. With strips at
    // 180 that is 260, and one step makes 280.
    main->stripsControl.focusZoomWidth = 0;
    main->stripsControl.setStripWidth (180);
    main->stripsControl.stepFocusZoomWidth (1);
    EXPECT_EQ (main->stripsControl.focusZoomWidth, 280);

    // Several selection changes in one pass lay out once, for the last selected strip.
    const int layouts = main->stripsControl.focusLayouts;
    main->mixer.strips[3]->setSelected (true);
    main->mixer.strips[4]->setSelected (true);
    main->mixer.strips[5]->setSelected (true);
    // The layout is put off until messages run, which is what lets three selections share one.
    // Without this the count would still be the old one.
    runMessages (30);
    EXPECT_EQ (main->stripsControl.focusLayouts, layouts + 1);
    EXPECT_EQ (widthOf (5), 280);
    EXPECT_EQ (widthOf (2), 180);
    // The result says that the toggle acted, not that the zoom is on: it is true here although the
    // zoom goes off.
    EXPECT_TRUE (main->stripsControl.toggleFocusZoom());
    EXPECT_EQ (widthOf (5), 180);
    EXPECT_FALSE (main->stripsControl.stepFocusZoomWidth (1)) << "focus zoom off";
}

TEST_F (MainZoom, selectionStepsAndScrollsEased)
{
    const int n = main->mixer.strips.size();
    // With no selection and no cursor, a step forward starts at the first strip and a step back at
    // the last.
    main->stripsControl.selectAdjacentChannel (1, false);
    ASSERT_EQ (main->mixer.selectionStrips().size(), 1u);
    EXPECT_EQ (main->mixer.selectionStrips()[0], main->mixer.strips[0]);
    StripSelection::clearSelection (main->mixer.channels);
    // The cursor is held apart from the selection, so both are cleared to get a fresh start.
    main->stripsControl.keyboardCursor = nullptr;
    main->stripsControl.selectAdjacentChannel (-1, false);
    EXPECT_EQ (main->mixer.selectionStrips()[0], main->mixer.strips[n - 1]);
    main->stripsControl.selectAdjacentChannel (1, false);
    EXPECT_EQ (main->mixer.selectionStrips()[0], main->mixer.strips[n - 1]) << "the last strip stays";

    StripSelection::clearSelection (main->mixer.channels);
    main->stripsControl.keyboardCursor = nullptr;
    main->stripsControl.selectAdjacentChannel (1, false);
    // A second argument of true extends the selection and leaves the anchor on the strip where it
    // began.
    main->stripsControl.selectAdjacentChannel (1, true);
    main->stripsControl.selectAdjacentChannel (1, true);
    EXPECT_EQ (main->mixer.selectionStrips().size(), 3u);
    EXPECT_EQ (main->mixer.anchorStrip(), main->mixer.strips[0]);

    // The scroll eases toward the strip in the middle of the view and ends after 260 ms.
    auto& view = main->stripViewport;
    // Any scroll left from the selection steps is stopped, and the view goes to 0 so that the
    // eased position is simply a fraction of the target.
    main->stripsControl.scrollAnim.stopTimer();
    view.setViewPosition (0, 0);
    auto* last = main->mixer.strips[n - 1];
    main->stripsControl.scrollAnim.start (last);
    const int maxX = juce::jmax (0, main->stripContainer.getWidth() - view.getViewWidth());
    ASSERT_GT (maxX, 0);
    // The strip's centre less half the view, held within the scroll range. For instance, a strip
    // at 800, 100 wide, in a 600 view asks for 850 - 300 = 550; if maxX is 300 the target is 300.
    const int target = juce::jlimit (0, maxX, last->getX() + last->getWidth() / 2 - view.getViewWidth() / 2);
    // Half of 260 ms, so the ease gives 0.875. The callback is called directly and no messages
    // run, so no real tick interferes.
    nowMs += 130.0;
    main->stripsControl.scrollAnim.timerCallback();
    EXPECT_EQ (view.getViewPositionX(), (int) std::lround (0.875 * target));
    EXPECT_TRUE (main->stripsControl.scrollAnim.isTimerRunning());
    nowMs += 130.0;
    main->stripsControl.scrollAnim.timerCallback();
    EXPECT_EQ (view.getViewPositionX(), target);
    EXPECT_FALSE (main->stripsControl.scrollAnim.isTimerRunning());
}

TEST_F (MainZoom, uiZoomStepsAnnouncesAndKeepsTheWindowOnItsDisplay)
{
    // The sink lives on this test's stack, so the previous one has to be back in place before the
    // test returns.
    A11y::RecordingSink sink;
    auto* previous = A11y::setSink (&sink);
    auto* previousQuery = A11y::setForegroundQuery ([]
                                                    { return true; });
    // From 100 the steps go through 110 and 125 to 150, the top, where a further step stays.
    for (int expected : { 110, 125, 150, 150 })
    {
        main->zoom.stepUiZoom (1);
        EXPECT_EQ (main->zoom.uiZoomPercent, expected);
        EXPECT_EQ (sink.entries.back().text, "UI Zoom " + juce::String (expected) + " %");
    }
    EXPECT_EQ (main->widgets.uiZoomButton.getButtonText(), "UI 150%");
    EXPECT_EQ (settings().getIntValue ("uiZoom"), 150);

    // In a window partly off its display's right edge, the zoom moves it back inside.
    juce::DocumentWindow window ("Zantu Mix Duvu", juce::Colours::black, 0);
    // The window doesn't own main, since the fixture's pointer does, and false keeps it from
    // resizing to fit its content.
    window.setContentNonOwned (main.get(), false);
    // A fixed display makes the result independent of the screens of the machine that runs the
    // test.
    main->zoom.displaySource = []
    { return std::vector<FrameZoom::Display> { { { 0, 0, 1000, 800 }, { 0, 20, 1000, 780 }, true } }; };
    // (A change of the scale rescales the window's logical bounds: place it after the change.)
    main->zoom.setUiZoom (90, false);
    window.setBounds (700, 100, 600, 400);
    // The scale is already 90, so what is left to see is the placement: the right edge at 1300
    // comes back to 1000, giving x = 400.
    main->zoom.setUiZoom (90, true);
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (400, 100, 600, 400));

    // Fit: at least 1472 wide, at most the user area, centred, the whole height.
    main->zoom.fitWindowToScreen();
    // The least width of 1472 gives way to the 1000 pixels there are.
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 20, 1000, 780));
    window.clearContentComponent();
    A11y::setSink (previous);
    A11y::setForegroundQuery (previousQuery);
}

TEST_F (MainZoom, theOtherWindowsGrowWithTheZoomAndTheMainWindowKeepsItsPlace)
{
    // A window beside the main one (the pads, an effect) kept its size on the screen, so it
    // showed at 100 % beside strips at 125 %.
    juce::DocumentWindow window ("Zantu Mix Duvu", juce::Colours::black, 0);
    window.setContentNonOwned (main.get(), false);
    window.setBounds (100, 100, 900, 600);
    window.addToDesktop();
    juce::DocumentWindow pads ("Sample Pads", juce::Colours::black, 0);
    pads.setBounds (200, 200, 400, 300);
    pads.addToDesktop();
    main->zoom.setUiZoom (125, false);
    runMessages (20);
    // The logical size stays while the desktop scale grows, so on the screen the window goes from
    // 400 x 300 to 500 x 375.
    EXPECT_EQ (pads.getWidth(), 400);
    EXPECT_EQ (pads.getHeight(), 300);
    EXPECT_FLOAT_EQ (pads.getDesktopScaleFactor(), 1.25f);
    // The main window keeps its size on the screen and fits more or fewer strips.
    EXPECT_EQ (window.getWidth(), 720);
    window.clearContentComponent();
}
} // namespace
