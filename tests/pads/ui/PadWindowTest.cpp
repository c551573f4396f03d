// The pad window: its scale and the arithmetic that fits it to a display and
// keeps its proportions while an edge is dragged, the switch between the grid
// and the listing, and its keys.

#include "pads/ui/PadWindow.h"
#include "platform/A11y.h"
#include "tests/pads/ui/PadUiFixture.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/WindowZoom.h"

namespace
{
// Stands in for the main window's undo handler: each call stores its redo flag, so false in the
// list is an undo and true a redo, in the order the keys arrived.
struct UndoRecorder : WindowHost
{
    std::vector<bool> calls;
    void mixerUndoHook (bool redo) override { calls.push_back (redo); }
};

struct PadWindowTest : PadUiFixture
{
    int pins = 0;
    std::vector<float> scales;
    // Declared after pins and scales, so it is destroyed before them; the callbacks handed to the
    // window write to both.
    std::unique_ptr<PadWindow> window;

    PadWindow& make (float scale = 1.0f)
    {
        // The new window is built before the assignment destroys an old one, so a test that wants
        // a second window resets the first, or two exist for a moment. References returned earlier
        // are dead after either step.
        window = std::make_unique<PadWindow> (
            pads, [this]
            { ++pins; },
            [this] (float s)
            { scales.push_back (s); },
            scale);
        return *window;
    }

    ~PadWindowTest() override { window.reset(); }

    static juce::Displays::Display display (juce::Rectangle<int> total, juce::Rectangle<int> user)
    {
        juce::Displays::Display d;
        d.totalArea = total;
        d.userArea = user;
        d.scale = 1.0;
        d.dpi = 96.0;
        return d;
    }

    static juce::KeyPress key (int code, int mods) { return juce::KeyPress (code, juce::ModifierKeys (mods), 0); }
};
} // namespace

TEST_F (PadWindowTest, theScaleIsClampedAndFittedToTheDisplayItIsOn)
{
    auto& w = make();
    const int baseW = w.host->baseWidth, baseH = w.host->baseHeight;
    ASSERT_GT (baseW, 0);
    EXPECT_EQ (w.host->getWidth(), baseW);
    // A made-up display replaces the real desktop, so the results depend only on the limits and
    // not on the machine that runs the test.
    w.listDisplays = []
    { return juce::Array<juce::Displays::Display> { display ({ 0, 0, 4000, 3000 }, { 0, 0, 4000, 3000 }) }; };

    w.setScale (3.0f);
    EXPECT_FLOAT_EQ (w.scale, 2.4f);
    EXPECT_EQ (w.host->getWidth(), juce::roundToInt (baseW * 2.4f));
    w.setScale (0.2f);
    EXPECT_FLOAT_EQ (w.scale, 0.5f);
    EXPECT_EQ (w.host->getHeight(), juce::roundToInt (baseH * 0.5f));
    // NaN compares false with everything, so an ordinary clamp can't be relied on to catch it; it
    // has to end at 1.0 and not at either limit.
    w.setScale (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (w.scale, 1.0f);

    // A display too small for the panel: as large as fits, the asked scale kept, moved up.
    w.setTopLeftPosition (100, 500);
    w.listDisplays = []
    { return juce::Array<juce::Displays::Display> { display ({ 0, 0, 1000, 800 }, { 0, 30, 1000, 770 }) }; };
    // The scale field keeps the 2.0 that was asked for while the panel is drawn at the smaller
    // fitting scale, so the two differ here on purpose.
    w.setScale (2.0f);
    EXPECT_FLOAT_EQ (w.scale, 2.0f);
    const float fits = std::min (1000.0f / (float) baseW, 770.0f / (float) baseH);
    EXPECT_EQ (w.getHeight(), juce::roundToInt (baseH * fits));
    // The usable area starts at 30 and is 770 high, so its bottom is 800. The window was at y 500
    // and moves up until its bottom edge meets that line; x is left alone.
    EXPECT_EQ (w.getBottom(), 800);
    EXPECT_EQ (w.getX(), 100);
}

TEST_F (PadWindowTest, fittingArithmeticOnFakeDisplays)
{
    // The order is top, left, bottom, right, so the frame takes 4 from the width and 31 from the
    // height. 1004 - 4 = 1000 over a base of 500 gives 2.0, and 631 - 31 = 600 over 400 gives 1.5.
    const juce::BorderSize<int> frame (28, 2, 3, 2);
    // Width-bound, height-bound, and never below half size.
    EXPECT_FLOAT_EQ (PadWindow::fittedScale (2.0f, { 0, 0, 1004, 5000 }, frame, 0, 500, 400), 2.0f);
    EXPECT_FLOAT_EQ (PadWindow::fittedScale (3.0f, { 0, 0, 1004, 5000 }, frame, 0, 500, 400), 2.0f);
    EXPECT_FLOAT_EQ (PadWindow::fittedScale (2.0f, { 0, 0, 5000, 631 }, frame, 0, 500, 400), 1.5f);
    // 96 / 500 would be about 0.19, but the lower limit wins even though the window then doesn't
    // fit.
    EXPECT_FLOAT_EQ (PadWindow::fittedScale (2.0f, { 0, 0, 100, 100 }, frame, 0, 500, 400), 0.5f);

    EXPECT_EQ (PadWindow::fittedY ({ 0, 100, 200, 300 }, { 0, 0, 800, 600 }, frame), 100) << "it fits: it stays";
    // The bottom would be 400 + 300 + 3 = 703, past 600, so y becomes 600 - 3 - 300 = 297.
    EXPECT_EQ (PadWindow::fittedY ({ 0, 400, 200, 300 }, { 0, 0, 800, 600 }, frame), 297);
    // Aligning the bottom would give 650 - 3 - 900 = -253, so the top limit applies instead: area
    // top 50 plus frame top 28.
    EXPECT_EQ (PadWindow::fittedY ({ 0, 400, 200, 900 }, { 0, 50, 800, 600 }, frame), 78) << "never above the top border";

    const juce::Array<juce::Displays::Display> two { display ({ 0, 0, 1000, 1000 }, { 0, 0, 1000, 1000 }),
                                                     display ({ 1000, 0, 1000, 1000 }, { 1000, 0, 1000, 1000 }) };
    // The display with the larger overlap is chosen: this window has 100 of its width on the first
    // and 200 on the second. With no overlap at all the result is -1.
    EXPECT_EQ (PadWindow::displayIndexFor ({ 900, 0, 300, 100 }, two), 1);
    EXPECT_EQ (PadWindow::displayIndexFor ({ 800, 0, 300, 100 }, two), 0);
    EXPECT_EQ (PadWindow::displayIndexFor ({ 900, 0, 200, 100 }, two), 1) << "a tie goes to the later display";
    EXPECT_EQ (PadWindow::displayIndexFor ({ 5000, 0, 10, 10 }, two), -1);
}

TEST_F (PadWindowTest, dragsKeepTheProportionsWithinTheLimitsAndTheOppositeEdge)
{
    auto& w = make();
    const int baseW = w.host->baseWidth, baseH = w.host->baseHeight;
    const auto previous = w.getBounds();
    // The part of the window's height that isn't the scaled panel. It stays constant, so only the
    // height without it follows the proportions.
    const int chrome = w.getHeight() - w.host->getHeight();

    auto right = previous.withWidth (baseW * 3);
    // The four flags say which edge is dragged, in the order top, left, bottom, right. The bounds
    // are corrected in place: three times the base width is cut to 2.4, and the height follows.
    w.constrainer.checkBounds (right, previous, {}, false, false, false, true);
    EXPECT_EQ (right.getWidth(), juce::roundToInt (baseW * 2.4f));
    EXPECT_EQ (right.getHeight(), juce::roundToInt (baseH * 2.4f) + chrome);
    EXPECT_EQ (right.getPosition(), previous.getPosition());

    // Raising the top by half the base height makes the panel 1.5 times as high, so the width must
    // grow to 1.5 as well. The tolerance absorbs whole-pixel rounding.
    auto topEdge = previous.withTop (previous.getY() - baseH / 2);
    w.constrainer.checkBounds (topEdge, previous, {}, true, false, false, false);
    EXPECT_EQ (topEdge.getBottom(), previous.getBottom()) << "a top-edge drag keeps the bottom edge";
    EXPECT_NEAR ((double) topEdge.getWidth() / baseW, 1.5, 0.01);

    // This leaves a width of 10, far below half size, so the width is raised to 0.5 and the left
    // edge moves back while the right edge stays.
    auto leftEdge = previous.withLeft (previous.getX() + previous.getWidth() - 10);
    w.constrainer.checkBounds (leftEdge, previous, {}, false, true, false, false);
    EXPECT_EQ (leftEdge.getRight(), previous.getRight());
    EXPECT_EQ (leftEdge.getWidth(), juce::roundToInt (baseW * 0.5f));
}

TEST_F (PadWindowTest, aScaleNearOneAtConstructionDoesNotResize)
{
    // 1.005 is treated as exactly 1.0, so the panel keeps its base size.
    auto& w = make (1.005f);
    EXPECT_FLOAT_EQ (w.scale, 1.0f);
    EXPECT_EQ (w.host->getWidth(), w.host->baseWidth);
    window.reset();
    auto& scaled = make (1.5f);
    EXPECT_FLOAT_EQ (scaled.scale, 1.5f);
    EXPECT_NEAR (scales.back(), 1.5f, 0.01f) << "the owner hears the scale";
}

TEST_F (PadWindowTest, theListingAndTheGridRememberTheirSizes)
{
    auto& w = make();
    w.setVisible (true);
    const auto grid = w.getBounds();
    A11y::RecordingSink sink;
    auto* previous = A11y::setSink (&sink);

    w.setListMode (true);
    ASSERT_NE (w.listing, nullptr);
    EXPECT_EQ (w.getContentComponent(), w.listing.get());
    EXPECT_EQ (w.getWidth(), 300);
    EXPECT_EQ (w.getHeight(), 520);
    EXPECT_EQ (w.getPosition(), grid.getPosition());
    EXPECT_EQ (w.listing->pinButton.getTitle(), "Pin to the mixer");
    EXPECT_EQ (w.listing->editorButton.getTitle(), "Show the grid");
    EXPECT_FALSE (w.listing->hideButton.isVisible());
    EXPECT_EQ (sink.entries.back().text, "Sample Pads: listing");
    // Comparing the pointer after the second call shows that the listing was kept and not rebuilt,
    // which would lose its state.
    auto* first = w.listing.get();
    w.setListMode (true);
    EXPECT_EQ (w.listing.get(), first) << "a second switch does nothing";

    // Smaller than the listing may be: when it is opened again the remembered 250 x 300 comes back
    // as 260 x 360. The grid's own bounds are remembered separately and return unchanged.
    w.setSize (250, 300);
    w.setListMode (false);
    EXPECT_EQ (w.listing, nullptr);
    EXPECT_EQ (w.getBounds(), grid);
    EXPECT_EQ (w.getContentComponent(), w.host.get());
    w.setListMode (true);
    EXPECT_EQ (w.getWidth(), 260);
    EXPECT_EQ (w.getHeight(), 360);

    // Closing keeps the mode; "Show the grid" returns to the grid once the message is handled.
    EXPECT_TRUE (w.keyPressed (key ('w', juce::ModifierKeys::ctrlModifier)));
    EXPECT_FALSE (w.isVisible());
    w.setVisible (true);
    EXPECT_NE (w.listing, nullptr);
    w.listing->editorButton.triggerClick();
    // Two rounds are needed because triggerClick only posts the click, and the switch is posted in
    // turn by its handler. Switching destroys the listing that owns the button, so it has to wait
    // until the click is over.
    testkit::pumpPostedCalls();
    testkit::pumpPostedCalls();
    EXPECT_FALSE (w.listMode);
    EXPECT_EQ (w.listing, nullptr);

    // "Pin to the mixer" pins first, then the window goes back to its grid.
    w.setListMode (true);
    w.listing->pinButton.triggerClick();
    testkit::pumpPostedCalls();
    testkit::pumpPostedCalls();
    EXPECT_EQ (pins, 1);
    EXPECT_FALSE (w.listMode);

    // A posted step that finds the window gone does nothing.
    w.setListMode (true);
    w.listing->editorButton.triggerClick();
    // The click is still queued when the window and its button go. Nothing may use w from here on;
    // the check is that the pump runs through without reaching either.
    window.reset();
    testkit::pumpPostedCalls();
    A11y::setSink (previous);
}

TEST_F (PadWindowTest, ctrlWHidesCtrlZUndoesAndOtherKeysPassOn)
{
    auto& w = make();
    w.setVisible (true);
    // Ctrl+W with Alt held is a different key: it is passed on and the window stays open.
    EXPECT_FALSE (w.keyPressed (key ('w', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier)));
    EXPECT_TRUE (w.isVisible());
    EXPECT_FALSE (w.keyPressed (key ('z', juce::ModifierKeys::ctrlModifier))) << "no undo hook: not consumed";
    UndoRecorder host;
    WindowHost::install (&host);
    EXPECT_TRUE (w.keyPressed (key ('z', juce::ModifierKeys::ctrlModifier)));
    EXPECT_TRUE (w.keyPressed (key ('Z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier)));
    WindowHost::uninstall (&host);
    // Ctrl+Z arrives as undo, Ctrl+Shift+Z as redo. The earlier press, before the host was
    // installed, left no entry.
    EXPECT_EQ (host.calls, (std::vector<bool> { false, true }));
    EXPECT_FALSE (w.keyPressed (key ('q', juce::ModifierKeys::ctrlModifier)));
    EXPECT_TRUE (w.keyPressed (key ('W', juce::ModifierKeys::ctrlModifier)));
    EXPECT_FALSE (w.isVisible());

    // An assertion that stops the test, since front() on an empty registry is undefined. The
    // window enters itself here and must leave again when destroyed, or the registry would hold a
    // dangling pointer.
    ASSERT_EQ (padWindowRegistry().size(), 1u);
    EXPECT_EQ (padWindowRegistry().front(), &w);
    window.reset();
    EXPECT_TRUE (padWindowRegistry().empty());
}

TEST_F (PadWindowTest, shownAgainItComesBackWhereItWasAndOffTheMenuBar)
{
    auto& w = make();
    const juce::Rectangle<int> menuBar { 200, 100, 1200, 24 };
    w.keepClearOf = [&menuBar]
    { return menuBar; };
    w.setTopLeftPosition (700, 400);
    w.setVisible (true);
    const auto placed = w.getBounds();
    EXPECT_EQ (placed.getPosition(), juce::Point<int> (700, 400));

    // A window manager may put a window that is mapped again at the screen's corner.
    w.setVisible (false);
    // Moved while hidden, so this position must not replace the one the window had when it was
    // last visible.
    w.setTopLeftPosition (0, 0);
    w.setVisible (true);
    EXPECT_EQ (w.getBounds(), placed);

    // Dragged over the menu bar and shown again: just below the bar, frame included.
    w.setTopLeftPosition (650, 90);
    w.setVisible (false);
    w.setVisible (true);
    // Stays zero when there is no peer or the peer doesn't know its frame yet; the expected y is
    // then simply the bar's bottom.
    juce::BorderSize<int> frame;
    if (auto* peer = w.getPeer())
        if (const auto border = peer->getFrameSizeIfPresent())
            frame = *border;
    EXPECT_EQ (w.getX(), 650);
    EXPECT_EQ (w.getY(), menuBar.getBottom() + frame.getTop());
    EXPECT_FALSE (frame.addedTo (w.getBounds()).intersects (menuBar));
}

TEST_F (PadWindowTest, placingClearOfAnAreaMovesOnlyAWindowThatCoversIt)
{
    const juce::BorderSize<int> frame { 28, 2, 2, 2 };
    const juce::Rectangle<int> bar { 100, 50, 800, 24 };
    struct Case
    {
        juce::Rectangle<int> window;
        juce::Point<int> expected;
    };
    // The bar covers x 100 to 900 and y 50 to 74, and the frame counts as part of the window. At y
    // 90 the content is clear, but its title bar starts at 62, so it moves to 74 + 28 = 102. Only
    // y ever changes.
    const Case cases[] = {
        { { 300, 300, 400, 300 }, { 300, 300 } }, // below the bar
        { { 300, 20, 400, 300 }, { 300, 74 + 28 } }, // over it
        { { 300, 90, 400, 300 }, { 300, 102 } }, // its title bar over the bar's bottom
        { { 1000, 20, 200, 300 }, { 1000, 20 } }, // beside it
        { { 0, 0, 300, 60 }, { 0, 102 } }, // over its left end
    };
    for (const auto& c : cases)
        EXPECT_EQ (PadWindow::placedClearOf (c.window, frame, bar), c.expected) << c.window.toString();
    // An empty area covers nothing, so the window that moved in the second case stays put.
    EXPECT_EQ (PadWindow::placedClearOf ({ 300, 20, 400, 300 }, frame, {}), juce::Point<int> (300, 20));
}

// Open at 100 %, the zoom going to 125 % kept the window's size on the screen: its scale fell
// to 0.8 (and was stored so), and the pads showed at 100 % beside a main window at 125 %.
TEST_F (PadWindowTest, aZoomChangeScalesTheWindowAsItDoesTheMainWindow)
{
    auto& w = make();
    w.setVisible (true);
    testkit::pumpPostedCalls();
    const auto before = w.getBounds();
    for (const float zoom : { 1.25f, 1.0f })
    {
        // Cleared for each zoom, so that a report from the step before can't satisfy the check
        // below.
        scales.clear();
        WindowZoom::setUiScale (zoom, nullptr);
        testkit::pumpPostedCalls();
        EXPECT_FLOAT_EQ (w.getDesktopScaleFactor(), zoom);
        EXPECT_FLOAT_EQ (w.scale, 1.0f) << zoom;
        EXPECT_EQ (w.host->getWidth(), w.host->baseWidth) << zoom;
        // Bounds are in logical units, so an unchanged width means the window grows on the screen
        // along with the zoom.
        EXPECT_EQ (w.getBounds().getWidth(), before.getWidth()) << zoom;
        // What the window reports last is what the settings keep.
        if (! scales.empty())
        {
            EXPECT_FLOAT_EQ (scales.back(), 1.0f) << zoom << ": the window reported another scale";
        }
    }
    // The global scale belongs to the process-wide desktop and would carry over into later tests.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
}
