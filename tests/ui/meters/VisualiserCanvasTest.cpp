// The Visualiser's picture under X: with OpenGL (Mesa's software renderer
// under Xvfb) both programs link and every mode draws, a held clock gives
// identical frames, the bass changes the picture, a new context rebuilds the
// programs while the travel goes on, and a picture released before its window
// lets it go leaves nothing there and comes back in the next window; without
// GLX (a run of its own on a display without the extension) the window opens
// on its 2-D fallback and its controls still work.

#include "ui/meters/VisualiserWindow.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XDesktop.h"
#include "tests/ui/meters/GlDriversKept.h"
#include "tests/ui/meters/SuiteFeed.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int width = 160, height = 100;
constexpr juce::uint32 clearColour = 0xff07080b;

double changedShare (const juce::Image& a, const juce::Image& b, int levels)
{
    int changed = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int d = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
            changed += d > levels ? 1 : 0;
        }
    return (double) changed / (a.getWidth() * a.getHeight());
}

std::vector<float> tone (double hz, float amplitude, int samples)
{
    std::vector<float> out ((size_t) samples);
    for (int i = 0; i < samples; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / meterstest::rate);
    return out;
}

/** A Canvas on the desktop, monitoring a prepared suite, with its clock held. */
struct GlCanvas : ::testing::Test
{
    void SetUp() override
    {
        if (! VisualiserUi::displayHasOpenGL())
            GTEST_SKIP() << "this display has no GLX";
        canvas = std::make_unique<VisualiserUi::Canvas> ([this]
                                                         { return suite.get(); });
        canvas->heldClockMs = 5000.0;
        canvas->stopTimer(); // the test runs the analysis itself
        canvas->contextWaitMs = 60000.0; // a loaded machine may take its time
        canvas->setBounds (40, 40, width, height);
        canvas->addToDesktop (0);
        canvas->setVisible (true);
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return canvas->framesDrawn.load() > 2 || ! canvas->usingOpenGL(); },
                                         10000));
        ASSERT_TRUE (canvas->usingOpenGL()) << "no OpenGL context came";
        testkit::keepGlDriversLoaded();
    }
    void TearDown() override { canvas.reset(); }

    juce::Image frame()
    {
        auto result = std::make_shared<std::optional<juce::Image>>();
        canvas->captureFrame ([result] (juce::Image image)
                              { *result = image; });
        EXPECT_TRUE (testkit::pumpUntil ([result]
                                         { return result->has_value(); },
                                         10000));
        return result->value_or (juce::Image());
    }

    juce::Image frameOfMode (int mode)
    {
        canvas->mode = mode;
        // A frame drawn with the new mode, then the one captured.
        const int drawn = canvas->framesDrawn.load();
        testkit::pumpUntil ([&]
                            { return canvas->framesDrawn.load() > drawn + 1; },
                            5000);
        return frame();
    }

    /** Whether a frame of mode a and then one of mode b are the same pixels in one of five
        tries: on a software renderer a loaded machine can lower the size the picture is drawn
        at between two frames, which changes every pixel; it does not do so five times running. */
    bool sameFrames (int a, int b)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            const auto first = frameOfMode (a);
            if (changedShare (first, frameOfMode (b), 0) == 0.0)
                return true;
        }
        return false;
    }

    void analyse (const std::vector<float>& signal, int ticks)
    {
        meterstest::run (*suite, signal, signal);
        for (int i = 0; i < ticks; ++i)
            canvas->timerCallback();
    }

    std::unique_ptr<MeterSuiteEffect> suite = meterstest::preparedSuite();
    std::unique_ptr<VisualiserUi::Canvas> canvas;
};

} // namespace

//==================================================================================================
TEST_F (GlCanvas, bothProgramsLinkAndEveryModeDrawsAnOpaquePicture)
{
    EXPECT_TRUE (canvas->lowLinked.load());
    EXPECT_TRUE (canvas->highLinked.load());
    analyse (tone (60.0, 0.5f, 9600), 3);
    for (int mode = 0; mode < VisualiserUi::numModes; ++mode)
    {
        const auto image = frameOfMode (mode);
        ASSERT_EQ (image.getWidth(), width) << "mode " << mode;
        ASSERT_EQ (image.getHeight(), height);
        int notClear = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                EXPECT_EQ (p.getAlpha(), 255) << "mode " << mode << " at " << x << "," << y;
                if (p.getAlpha() != 255)
                    return;
                notClear += p.getARGB() != clearColour ? 1 : 0;
            }
        EXPECT_GT (notClear, width * height / 10) << "mode " << mode << " (" << VisualiserUi::modeName (mode) << ")";
    }
}

TEST_F (GlCanvas, aCaptureAskedForRightAfterAModeChangeShowsTheNewMode)
{
    // Pins a shot that copied one mode's tile into the next: a capture asked for while a frame
    // with the old mode was being drawn was served by that frame. Timing each frame (the frame
    // waits for the renderer before the read-back) widens that window as a busy machine does.
    analyse (tone (60.0, 0.5f, 9600), 3);
    const auto fourteen = frameOfMode (14), fifteen = frameOfMode (15);
    ASSERT_GT (changedShare (fourteen, fifteen, 8), 0.05) << "the two modes must differ to be told apart";
    canvas->timeFrames = true;
    int wrong = 0;
    for (int round = 0; round < 40; ++round)
    {
        const int mode = round % 2 == 0 ? 14 : 15;
        canvas->mode = mode;
        const auto image = frame();
        ASSERT_FALSE (image.isNull());
        // A capture of the old mode is that mode's picture. Judged by which mode's picture it is
        // nearer, not by being identical to its own: on a software renderer a loaded machine
        // lowers the size the picture is drawn at, which changes the pixels of both modes.
        const auto& own = mode == 14 ? fourteen : fifteen;
        const auto& other = mode == 14 ? fifteen : fourteen;
        wrong += changedShare (image, own, 8) >= changedShare (image, other, 8) ? 1 : 0;
    }
    canvas->timeFrames = false;
    EXPECT_EQ (wrong, 0) << "captures that showed the mode before the change, of 40 (the last drawn at " << canvas->drawnShare.load() << " of the width)";
}

TEST_F (GlCanvas, aHeldClockGivesIdenticalFramesAndTheBassChangesThem)
{
    analyse (std::vector<float> (9600, 0.0f), 3);
    EXPECT_TRUE (sameFrames (0, 0));
    const auto first = frameOfMode (0);

    // A kick on 60 Hz: the bass and the beat flash lift the picture.
    analyse (tone (60.0, 1.0f, 9600), 4);
    EXPECT_GT (canvas->bass.load(), 0.5f);
    const auto loud = frameOfMode (0);
    EXPECT_GE (changedShare (first, loud, 8), 0.05);

    // Above 15 the second program draws its last mode.
    EXPECT_TRUE (sameFrames (15, 20));
    EXPECT_GT (changedShare (frameOfMode (3), frameOfMode (4), 8), 0.05) << "mode 4 draws with the other program";
}

TEST_F (GlCanvas, aNewContextRebuildsTheProgramsAndTheTravelGoesOn)
{
    canvas->heldClockMs = -1.0;
    analyse (tone (60.0, 1.0f, 9600), 2);
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return canvas->currentTravel() > 0.05; },
                                     10000));
    const int contexts = canvas->contextsCreated.load();
    canvas->detachContext();
    EXPECT_FALSE (canvas->lowLinked.load());
    const double travel = canvas->currentTravel();
    canvas->attachContext();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return canvas->contextsCreated.load() > contexts && canvas->framesDrawn.load() > 0; },
                                     10000));
    EXPECT_TRUE (canvas->lowLinked.load());
    EXPECT_TRUE (canvas->highLinked.load());
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return canvas->currentTravel() > travel; },
                                     10000));
    EXPECT_LT (canvas->currentTravel() - travel, 1.0) << "the travel continues from where it was";
}

TEST_F (GlCanvas, afterAResizeToNothingThePictureReturnsWithoutANewContext)
{
    const int contexts = canvas->contextsCreated.load();
    canvas->setSize (0, 0);
    testkit::pumpPostedCalls();
    canvas->setSize (width, height);
    const auto back = frameOfMode (5);
    EXPECT_EQ (back.getWidth(), width);
    EXPECT_NE (back.getPixelAt (width / 2, height / 2).getARGB(), clearColour);
    EXPECT_EQ (canvas->contextsCreated.load(), contexts);
}

// Pins the fault where a Canvas taken out of its window closed its context only afterwards: the
// context's own child window stayed in the window it left, and so did the context's entry among
// those the window repaints on an Expose, called after the context was freed.
TEST (VisualiserRelease, aReleasedPictureLeavesItsWindowBareAndComesBackInTheNextOne)
{
    if (! VisualiserUi::displayHasOpenGL())
        GTEST_SKIP() << "this display has no GLX";
    const auto windowOf = [] (juce::Component& c)
    { return (unsigned long) (juce::pointer_sized_uint) c.getWindowHandle(); };
    juce::Component first, second, body;
    VisualiserUi::Canvas canvas ({});
    canvas.contextWaitMs = 60000.0;
    canvas.setBounds (0, 0, width, height);
    body.addAndMakeVisible (canvas);
    body.setBounds (10, 10, width, height);
    for (auto* window : { &first, &second })
    {
        window->setBounds (40, 40, width + 20, height + 20);
        window->addToDesktop (0);
        window->setVisible (true);
    }
    first.addAndMakeVisible (body);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return canvas.framesDrawn.load() > 0 || ! canvas.usingOpenGL(); },
                                     20000));
    ASSERT_TRUE (canvas.usingOpenGL());
    testkit::keepGlDriversLoaded();
    ASSERT_EQ (xdesktop::childrenOf (windowOf (first)).size(), 1u) << "the context draws in a window of its own";

    VisualiserUi::releasePicturesIn (body);
    first.removeChildComponent (&body);
    EXPECT_TRUE (xdesktop::childrenOf (windowOf (first)).empty()) << "the context's window stayed behind";
    ASSERT_TRUE (xdesktop::expose (windowOf (first)));
    testkit::pumpUntil ([]
                        { return false; },
                        100);

    // Shown in another window, the picture comes back there on a later turn.
    const int contexts = canvas.contextsCreated.load();
    second.addAndMakeVisible (body);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return canvas.contextsCreated.load() > contexts && canvas.framesDrawn.load() > 0; },
                                     20000));
    EXPECT_EQ (xdesktop::childrenOf (windowOf (second)).size(), 1u);
    EXPECT_TRUE (xdesktop::childrenOf (windowOf (first)).empty());
    canvas.detachContext();
}

TEST (VisualiserContextWait, aCanvasWithoutAContextAfterTheWaitPaintsTheFallback)
{
    if (! VisualiserUi::displayHasOpenGL())
        GTEST_SKIP() << "this display has no GLX";
    // A context taken away before it was ever made stands for a driver that makes none.
    VisualiserUi::Canvas canvas ({});
    canvas.stopTimer();
    canvas.detachContext();
    canvas.contextWaitMs = 50.0;
    canvas.setBounds (40, 40, width, height);
    canvas.addToDesktop (0);
    canvas.setVisible (true);
    canvas.timerCallback();
    EXPECT_TRUE (canvas.usingOpenGL()) << "the wait starts when the Canvas shows";
    testkit::pumpUntil ([]
                        { return false; },
                        120);
    canvas.timerCallback();
    EXPECT_FALSE (canvas.usingOpenGL());
    canvas.attachContext();
    testkit::pumpPostedCalls();
    EXPECT_EQ (canvas.contextsCreated.load(), 0) << "the fallback stays";
    auto image = canvas.createComponentSnapshot (canvas.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), clearColour);
}

//==================================================================================================
TEST (VisualiserWithoutOpenGL, theWindowOpensOnTheFallbackAndItsControlsWork)
{
    if (VisualiserUi::displayHasOpenGL())
        GTEST_SKIP() << "this display has GLX; the check runs on one without";
    int storedMode = -1;
    VisualiserUi::Host host;
    host.getMode = []
    { return 2; };
    host.setMode = [&] (int m)
    { storedMode = m; };
    VisualiserUi::Window window (host, "Visualiser");
    window.setBounds (50, 50, 720, 480);
    window.setVisible (true);
    testkit::pumpPostedCalls();
    auto* body = window.content();
    ASSERT_NE (body, nullptr);
    EXPECT_FALSE (body->canvas.usingOpenGL());
    EXPECT_EQ (window.getName(), "No input - Visualiser");

    const auto image = window.createComponentSnapshot (window.getLocalBounds());
    const auto canvasArea = body->canvas.getBounds() + body->getPosition();
    EXPECT_EQ (image.getPixelAt (canvasArea.getX() + 3, canvasArea.getBottom() - 3).getARGB(), clearColour);
    int lit = 0;
    for (int y = canvasArea.getY(); y < canvasArea.getBottom(); ++y)
        for (int x = canvasArea.getX(); x < canvasArea.getRight(); ++x)
            lit += image.getPixelAt (x, y).getARGB() != clearColour ? 1 : 0;
    EXPECT_GT (lit, 100) << "the fallback's two lines";

    body->nextButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_EQ (storedMode, 3);
}
