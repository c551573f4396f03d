#include "FakeEffect.h"
#include "FakeWindowHost.h"

#include "effects/registry/EffectRegistry.h"
#include "plugins/HostedPluginEffect.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SizedEditorMaker.h"
#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/EffectWindow.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/look/WindowZoom.h"

#include <gtest/gtest.h>

using namespace controltest;

namespace
{
// The pointer stays null when the registry creates nothing for the code, so callers check it
// before they dereference it.
std::unique_ptr<InsertEffect> make (int code)
{
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    return fx;
}

// The id is a small script: "editor=300x200" asks for a fixed editor, "editor=r300x200" for a
// resizable one and "layout=side" for a side-chain input. The code only has to lie in the plug-in
// range, and a test with two hosted effects passes a second one.
std::unique_ptr<HostedPluginEffect> makeHosted (const juce::String& id, int code = firstPluginTypeCode + 7)
{
    return std::make_unique<HostedPluginEffect> (std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse (id)), code, false);
}

/** Replaces the desktop's displays for one test. */
struct FakeScreens : FakeWindowHost
{
    // The order of the list matters, because the last entry serves anchors that lie on no display.
    explicit FakeScreens (std::vector<ScreenArea> list) { screens = std::move (list); }
};

// The first rectangle is the whole display, the second the part windows may use. Here 30 px are
// reserved at the top, so usable y runs from 30 to 1080.
const ScreenArea mainScreen { { 0, 0, 1920, 1080 }, { 0, 30, 1920, 1050 } };

/** An effect window holding a sized component, not on screen. */
std::unique_ptr<EffectWindow> windowOfSize (int w, int h)
{
    // The null callback means that nobody is told when the window asks to close; these tests only
    // read its bounds.
    auto window = std::make_unique<EffectWindow> ("T", nullptr);
    window->setSize (w, h);
    return window;
}

TEST (EffectEditorFactory, aRegisteredMakerAnswersForItsCodeUntilRemoved)
{
    auto chain = make (37);
    ASSERT_NE (chain, nullptr);
    int calls = 0;
    // The maker captures a local by reference and the table outlives the test, so the entry has to
    // be removed before calls goes out of scope.
    registerEffectEditorMaker (37, [&calls] (InsertEffect&)
                               {
        ++calls;
        return std::make_unique<juce::Label>(); });
    // The editor is a temporary that dies at the end of this statement, well before the effect it
    // was made for.
    EXPECT_NE (dynamic_cast<juce::Label*> (createEffectEditor (*chain).get()), nullptr);
    EXPECT_EQ (calls, 1);

    auto delay = make (4); // other codes keep their rows
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (createEffectEditor (*delay).get()), nullptr);

    // A null maker removes the entry, after which the code falls back to the generic editor.
    registerEffectEditorMaker (37, nullptr);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (createEffectEditor (*chain).get()), nullptr);
    // The count is still 1, so the removed maker was not even asked.
    EXPECT_EQ (calls, 1);
}

TEST (EffectEditorFactory, choosesByCodeThenByClass)
{
    for (int code : { 2, 4 })
    {
        auto fx = make (code);
        ASSERT_NE (fx, nullptr);
        auto editor = createEffectEditor (*fx);
        EXPECT_NE (dynamic_cast<GenericEffectEditor*> (editor.get()), nullptr) << code;
    }
    // The makers that want their effect's class (VU meter, tape stop, sub booster, strip G) are
    // registered by the editors' library and checked there.

    auto hosted = makeHosted ("fake:Verb;editor=300x200");
    auto holder = createEffectEditor (*hosted);
    ASSERT_NE (holder, nullptr);
    // The holder's class is recognised by name. The text of typeid differs between compilers and
    // may carry decoration, hence a search for the class name instead of an equality test.
    EXPECT_NE (juce::String (typeid (*holder).name()).indexOf ("PluginEditorHolder"), -1);
}

TEST (EffectWindowPlacement, belowTheAnchorElseAboveCentredAndInsideTheUserArea)
{
    FakeScreens screens ({ mainScreen });
    struct Case
    {
        juce::Rectangle<int> anchor;
        int centreX;
        juce::Point<int> expected;
    };
    // The window is 400 x 300, so its wanted x is centreX - 200, for example 600 - 200 = 400. In
    // the third case the anchor spans y 200 to 900, which leaves 170 px above and 180 px below;
    // below wins and y is clamped to 1080 - 300 = 780. At the edges 50 - 200 = -150 becomes 0, and
    // 1900 - 200 = 1700 becomes 1920 - 400 = 1520.
    const Case cases[] = {
        { { 0, 100, 1920, 300 }, 600, { 400, 408 } }, // below: 400 + 8
        { { 0, 500, 1920, 400 }, 600, { 400, 192 } }, // no room below: above, 500 - 8 - 300
        { { 0, 200, 1920, 700 }, 600, { 400, 780 } }, // neither side fits: more room below, clamped
        { { 0, 100, 1920, 300 }, 50, { 0, 408 } }, // clamped at the left edge
        { { 0, 100, 1920, 300 }, 1900, { 1520, 408 } }, // and at the right edge
    };
    for (const auto& c : cases)
    {
        auto w = windowOfSize (400, 300);
        placeWindowOnScreen (*w, c.anchor, c.centreX);
        EXPECT_EQ (w->getPosition(), c.expected) << c.anchor.toString();
        // Placing may move the window but must not make it narrower to fit.
        EXPECT_EQ (w->getWidth(), 400);
    }
}

TEST (EffectWindowPlacement, anAnchorOffEveryDisplayUsesTheLastDisplay)
{
    FakeScreens screens ({ mainScreen, { { 1920, 0, 1280, 1024 }, { 1920, 0, 1280, 1024 } } });
    auto w = windowOfSize (400, 300);
    // The wanted x is -4950 - 200 = -5150, which is clamped to 1920, the left edge of the second
    // display.
    placeWindowOnScreen (*w, { -5000, -5000, 100, 100 }, -4950);
    EXPECT_EQ (w->getX(), 1920);
    // The fallback applies only off the displays: a rectangle that lies on the first one still
    // finds the first one, although it isn't the last in the list.
    EXPECT_EQ (EffectScreens::forRectangle ({ 10, 10, 100, 100 }).total, mainScreen.total);
}

TEST (EffectWindowPlacement, newWindowsCascadeAndWrapAtTheUserAreaEdge)
{
    FakeScreens screens ({ { { 0, 0, 1000, 1080 }, { 0, 0, 1000, 1080 } } });
    // Declared after screens, so the windows are destroyed while the fake displays are still in
    // place.
    std::vector<std::unique_ptr<EffectWindow>> windows;
    std::vector<juce::Point<int>> places;
    for (int i = 0; i < 5; ++i)
    {
        auto w = windowOfSize (400, 200);
        placeWindowOnScreen (*w, { 0, 100, 1000, 100 }, 700);
        // The window is shown and kept alive, so that the next one finds its place taken and has
        // to step aside.
        w->setVisible (true);
        // The position is read before the move below, which leaves w empty.
        places.push_back (w->getPosition());
        windows.push_back (std::move (w));
    }
    // Centred on x 700, 8 px below the anchor, then +28/+28 while a window is that close.
    EXPECT_EQ (places[0], juce::Point<int> (500, 208));
    EXPECT_EQ (places[1], juce::Point<int> (528, 236));
    EXPECT_EQ (places[2], juce::Point<int> (556, 264));
    EXPECT_EQ (places[3], juce::Point<int> (584, 292));
    // The fifth step would cross the right edge at 612 + 400: it wraps to 28 x 3 mod 500.
    EXPECT_EQ (places[4], juce::Point<int> (84, 320));
    for (auto& w : windows)
        w->setVisible (false);
}

// A window with a real frame around an empty editor of a chosen natural size. The order of the
// members matters: the frame refers to the effect and the constrainer to the window, so the
// constrainer is destroyed first and the effect last.
struct FramedWindow
{
    explicit FramedWindow (int naturalW, int naturalH)
    {
        auto editor = std::make_unique<juce::Component>();
        editor->setSize (naturalW, naturalH);
        window = std::make_unique<EffectWindow> ("T", nullptr);
        // Only a plain pointer is kept, because setContentOwned hands the frame to the window,
        // which deletes it. Passing true there also makes the window fit itself around the frame.
        frame = new BypassFrame (
            std::move (editor), &effect, []
            { return false; },
            [] (bool) {});
        window->setContentOwned (frame, true);
        constrainer = std::make_unique<ScaledFrameConstrainer> (*window);
    }

    FakeEffect effect { 900, "Test", { knobParam ("Gain", -12, 12) } };
    std::unique_ptr<EffectWindow> window;
    BypassFrame* frame = nullptr;
    std::unique_ptr<ScaledFrameConstrainer> constrainer;
};

TEST (ScaledFrameConstrainer, keepsTheAspectBetweenPointSixAndTwoPointFourTimes)
{
    FramedWindow f (400, 200);
    // The title bar and borders are measured on the real window, since their size depends on the
    // look and the platform. The expectations can then be written in editor pixels.
    const auto chrome = juce::Point<int> (f.window->getWidth() - f.frame->getWidth(), f.window->getHeight() - f.frame->getHeight());
    struct Case
    {
        juce::Rectangle<int> proposal;
        // These follow the order of the edge flags that checkBounds takes, and tell it which edges
        // are being dragged.
        bool top, left, bottom, right;
        juce::Point<int> editorSize; // the window less its chrome and the 66-px bar
    };
    // The natural size is 400 x 200, an aspect of 2. Dragging the bottom edge to 500 leaves 500 -
    // 66 = 434 for the editor, so its width becomes 868. At the corner a width of 600 gives a
    // height of 300. The limits are 0.6 x 400 = 240 and 2.4 x 400 = 960.
    const Case cases[] = {
        { { 0, 0, 400, 500 }, false, false, true, false, { 868, 434 } }, // bottom edge: width follows height
        { { 0, 0, 600, 100 }, false, false, true, true, { 600, 300 } }, // corner: height follows width
        { { 0, 0, 100, 100 }, false, false, true, true, { 240, 120 } }, // 0.6 x
        { { 0, 0, 5000, 5000 }, false, false, true, true, { 960, 480 } }, // 2.4 x
    };
    for (const auto& c : cases)
    {
        auto b = c.proposal + chrome.withY (0);
        b.setSize (c.proposal.getWidth() + chrome.x, c.proposal.getHeight() + chrome.y);
        f.constrainer->checkBounds (b, f.window->getBounds(), { 0, 0, 10000, 10000 }, c.top, c.left, c.bottom, c.right);
        EXPECT_EQ (b.getWidth() - chrome.x, c.editorSize.x) << c.proposal.toString();
        // The bar keeps its height at every scale, so it is taken off before the aspect is
        // compared.
        EXPECT_EQ (b.getHeight() - chrome.y - BypassFrame::barHeight, c.editorSize.y) << c.proposal.toString();
    }

    // A left-edge drag keeps the right edge where it was.
    juce::Rectangle<int> b (100, 0, 600 + chrome.x, 300 + chrome.y);
    // The proposal's right edge is 100 + 600 + chrome.x. If the constrainer changes the width it
    // has to move x as well, or the edge that isn't dragged would wander.
    f.constrainer->checkBounds (b, f.window->getBounds(), { 0, 0, 10000, 10000 }, false, true, false, false);
    EXPECT_EQ (b.getRight(), 700 + chrome.x);

    // The frame's own resizes pass unchanged.
    programmaticFrameResize = true;
    // 50 px is far below the smallest width of 240, so this rectangle would be enlarged if the
    // flag were not set.
    juce::Rectangle<int> tiny (0, 0, 50, 50);
    f.constrainer->checkBounds (tiny, f.window->getBounds(), { 0, 0, 10000, 10000 }, false, false, true, true);
    // The flag is global. Left on, it would let the proposals of later tests through unchecked.
    programmaticFrameResize = false;
    EXPECT_EQ (tiny, juce::Rectangle<int> (0, 0, 50, 50));
}

TEST (ScaledFrameConstrainer, anEditorWithoutNaturalSizeGetsThePlainLimits)
{
    // An editor of 0 x 0 has no aspect to keep and no size to scale from, so an ordinary proposal
    // such as 333 x 222 has to come back unchanged.
    FramedWindow f (0, 0);
    juce::Rectangle<int> b (0, 0, 333, 222);
    f.constrainer->checkBounds (b, f.window->getBounds(), { 0, 0, 10000, 10000 }, false, false, true, true);
    EXPECT_EQ (b, juce::Rectangle<int> (0, 0, 333, 222));
}

TEST (EffectWindowKeys, undoGoesToTheFrameCloseToTheOwnerAndTheRestToTheMainWindow)
{
    int closes = 0;
    // The callback only counts. The window lives on the stack and has to survive several close
    // requests.
    EffectWindow window ("T", [&closes]
                         { ++closes; });
    // The content is a plain component, not a frame. Undo and redo therefore have nobody to act on
    // them, yet the window still reports them as used and doesn't forward them.
    auto* bare = new juce::Component();
    bare->setSize (100, 100);
    window.setContentOwned (bare, true);
    {
        // The host lives only in this block, so the last check after it runs without one.
        FakeWindowHost host;
        const auto cmd = juce::ModifierKeys::commandModifier;
        EXPECT_TRUE (window.keyPressed (juce::KeyPress ('Z', cmd, 0)));
        EXPECT_TRUE (window.keyPressed (juce::KeyPress ('z', cmd | juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_TRUE (host.forwardedKeys.empty());
        // Adding Option makes it a different shortcut, which belongs to the main window and is
        // passed on unchanged.
        const juce::KeyPress optionZ ('Z', cmd | juce::ModifierKeys::altModifier, 0);
        EXPECT_TRUE (window.keyPressed (optionZ));
        ASSERT_EQ (host.forwardedKeys.size(), 1u);
        EXPECT_EQ (host.forwardedKeys[0], optionZ);
        EXPECT_TRUE (window.keyPressed (juce::KeyPress ('W', cmd, 0)));
        EXPECT_EQ (closes, 1);
        EXPECT_TRUE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (closes, 2) << "Escape closes as the close button does";
        // Only Escape without modifiers closes; with Shift it is forwarded and the count stays at
        // 2.
        const juce::KeyPress shiftEscape (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0);
        EXPECT_TRUE (window.keyPressed (shiftEscape));
        EXPECT_EQ (closes, 2);
        EXPECT_EQ (host.forwardedKeys.back(), shiftEscape);
        // The fake host now answers that it didn't use the key, and the window has to return that
        // answer instead of a fixed true.
        host.keysUsed = false;
        EXPECT_FALSE (window.keyPressed (juce::KeyPress ('Q', 0, 0))) << "the host's answer is the window's";
    }
    EXPECT_FALSE (window.keyPressed (juce::KeyPress ('Q', 0, 0))) << "with no host nobody uses the key";
}

TEST (EffectWindowList, aWindowLeavesTheListWhenDestroyedEvenWhenListedTwice)
{
    // The list is shared by the whole program, so the test compares with its starting size and
    // doesn't assume it is empty.
    const auto before = openEffectWindows().size();
    {
        EffectWindow window ("T", nullptr);
        openEffectWindows().push_back (&window);
        // One entry comes from the constructor and one from the line above. The destructor has to
        // remove both, or the list would keep a pointer to a dead window.
        EXPECT_EQ (openEffectWindows().size(), before + 2);
    }
    EXPECT_EQ (openEffectWindows().size(), before);
}

TEST (OpenEffectWindow, everyBuiltInEffectOpensInAFrameWithASizedEditor)
{
    for (const auto& row : insertEffectTypes())
    {
        // A row without a create function can't be built, and one whose function yields nothing is
        // skipped below.
        if (row.create == nullptr)
            continue;
        auto fx = make (row.code);
        if (fx == nullptr)
            continue;
        bool bypassed = false;
        EffectWindowSetup setup;
        setup.title = juce::String ("Audio 1 - ") + row.name;
        setup.isBypassed = [&bypassed]
        { return bypassed; };
        setup.setBypassed = [&bypassed] (bool b)
        { bypassed = b; };
        auto window = openEffectWindow (*fx, setup);
        ASSERT_NE (window, nullptr);
        auto* frame = window->getFrame();
        ASSERT_NE (frame, nullptr) << row.code;
        ASSERT_NE (frame->getEditor(), nullptr) << row.code;
        EXPECT_GT (frame->naturalWidth, 0) << row.code;
        EXPECT_GT (frame->naturalHeight, 0) << row.code;
        EXPECT_TRUE (window->isVisible());
        // Compared with the current preference, so the test holds whichever way it is set.
        EXPECT_EQ (window->isAlwaysOnTop(), pluginWindowsOnTop);
        EXPECT_GT (window->defaultWidth, 0);
        EXPECT_FALSE (window->quietResize);
        window.reset(); // the frame and its editor go before the effect
        fx.reset();
    }
}

TEST (OpenEffectWindow, aMakerWithoutEditorGetsTheGenericOneAndNoFrameMeansTheBareEditor)
{
    ReservedEffect placeholder (42, insertEffectName (42), 4);
    EffectWindowSetup setup;
    setup.title = "T";
    // Neither bypass callback is set here. The editor itself is the window's content, and without
    // a frame there is no scaled constrainer either.
    auto bare = openEffectWindow (placeholder, setup);
    EXPECT_EQ (bare->getFrame(), nullptr);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (bare->getContentComponent()), nullptr);
    EXPECT_EQ (bare->constrainer, nullptr);
}

TEST (OpenEffectWindow, opensAtTheScaleTheDisplayAllowsAndRestoresARememberedSize)
{
    FakeScreens screens ({ mainScreen });
    // Registers an editor of a known size for code 3, which makes the expected pixels below exact.
    const testkit::SizedEditorMaker eqEditor (3, 712, 388); // the parametric EQ editor's natural size
    auto eq = make (3);
    EffectWindowSetup setup;
    setup.title = "T";
    setup.isBypassed = []
    { return false; };
    setup.setBypassed = [] (bool) {};
    setup.mainWindowBounds = { 0, 30, 1920, 1050 };
    auto window = openEffectWindow (*eq, setup);
    auto* frame = window->getFrame();
    ASSERT_NE (frame, nullptr);
    // 1.28 x of 712 x 388 fits a 1920 x 1050 area.
    EXPECT_EQ (frame->getWidth(), 911);
    // 388 x 1.28 = 496.64, rounded to 497, and 712 x 1.28 = 911.36, rounded to 911. The bar is
    // added afterwards and isn't scaled.
    EXPECT_EQ (frame->getHeight(), 497 + BypassFrame::barHeight);
    EXPECT_NE (window->constrainer, nullptr);

    // The remembered size is that of the whole window, not of the editor, and it takes precedence
    // over the computed scale.
    setup.rememberedSize = { 1000, 700 };
    int reported = 0;
    setup.onSizeChanged = [&reported] (int, int)
    { ++reported; };
    auto again = openEffectWindow (*eq, setup);
    EXPECT_EQ (again->getWidth(), 1000);
    // Restoring a size must not be reported as a change; only the later setSize counts. That one
    // may report more than once, hence the comparison with zero.
    EXPECT_EQ (reported, 0);
    again->setSize (900, 600);
    EXPECT_GT (reported, 0);
}

// A tall editor on a 1366 x 768 screen opens as wide as itself (and its vertical bar) and as
// high as the screen allows, scrolling only down. (It opened narrowed by the height's factor,
// 504 px for a 758 px editor, its right third behind a horizontal bar.)
TEST (OpenEffectWindow, aTallEditorOnASmallScreenOpensAsWideAsItselfAndScrollsOnlyDown)
{
    const ScreenArea small { { 0, 0, 1366, 768 }, { 0, 30, 1366, 738 } };
    FakeScreens screens ({ small });
    // At 1100 px the editor can't fit into the 738 usable pixels, while its width of 758 fits
    // easily into 1366.
    const testkit::SizedEditorMaker tall (3, 758, 1100);
    auto eq = make (3);
    EffectWindowSetup setup;
    setup.title = "T";
    setup.isBypassed = []
    { return false; };
    setup.setBypassed = [] (bool) {};
    setup.mainWindowBounds = small.user;
    auto window = openEffectWindow (*eq, setup);
    auto* frame = window->getFrame();
    ASSERT_NE (frame, nullptr);
    // At least the editor's width, because the vertical scroll bar may add to it.
    EXPECT_GE (frame->getWidth(), 758);
    EXPECT_LE (window->getWidth(), small.user.getWidth());
    EXPECT_LE (window->getHeight(), small.user.getHeight());
    EXPECT_LT (frame->getHeight(), 1100);
}
} // namespace

namespace
{
TEST (OpenEffectWindow, aResizablePluginEditorDecidesTheWindowSizeAndAFixedOneKeepsItFixed)
{
    auto fixed = makeHosted ("fake:Verb;editor=300x200");
    EffectWindowSetup setup;
    setup.title = "T";
    setup.isBypassed = []
    { return false; };
    setup.setBypassed = [] (bool) {};
    auto fixedWindow = openEffectWindow (*fixed, setup);
    // A fixed plug-in editor gets no constrainer, since no other size would suit it.
    EXPECT_EQ (fixedWindow->constrainer, nullptr);
    EXPECT_FALSE (fixedWindow->getFrame()->isBuiltInEditor());

    auto resizable = makeHosted ("fake:Verb;editor=r300x200", firstPluginTypeCode + 8);
    auto window = openEffectWindow (*resizable, setup);
    ASSERT_NE (dynamic_cast<PluginFrameConstrainer*> (window->constrainer.get()), nullptr);
    auto* pluginEditor = resizable->instance->getActiveEditor();
    ASSERT_NE (pluginEditor, nullptr);
    ASSERT_NE (pluginEditor->getConstrainer(), nullptr);
    // The limits are set after the window has opened, so the window's constrainer has to read them
    // at the time of the drag and not keep a copy from the start.
    pluginEditor->getConstrainer()->setSizeLimits (250, 150, 600, 400);

    // The plug-in's limits apply to the editor; the bar and chrome stay on top of them.
    const auto chrome = window->getBounds().getHeight() - pluginEditor->getHeight();
    auto b = window->getBounds().withSize (2000, 2000);
    window->constrainer->checkBounds (b, window->getBounds(), { 0, 0, 10000, 10000 }, false, false, true, true);
    // What the window adds around the editor is subtracted, so 2000 x 2000 must come down to an
    // editor of exactly 600 x 400.
    EXPECT_EQ (b.getWidth() - (window->getWidth() - pluginEditor->getWidth()), 600);
    EXPECT_EQ (b.getHeight() - chrome, 400);
}

TEST (OpenEffectWindow, aPluginWithASideChainInputGetsTheKeySourceBox)
{
    auto side = makeHosted ("fake:Duck;layout=side");
    ASSERT_TRUE (side->hasKeyInput);
    BypassFrame frame (
        nullptr, side.get(), []
        { return false; },
        [] (bool) {});
    ASSERT_NE (frame.getKeySourceBox(), nullptr);
    // The frame has no size until now, and the box gets its bounds only when the frame is laid
    // out.
    frame.setSize (700, 300);
    EXPECT_TRUE (frame.getKeySourceBox()->isVisible());
    EXPECT_GT (frame.getKeySourceBox()->getWidth(), 0);

    auto plain = makeHosted ("fake:Verb");
    BypassFrame without (
        nullptr, plain.get(), []
        { return false; },
        [] (bool) {});
    EXPECT_EQ (without.getKeySourceBox(), nullptr);
}
} // namespace

namespace
{
// An open Compressor kept its size on the screen when the zoom went to 125 %: its editor was
// drawn smaller than the main window's strips, or cut and scrolled where it had opened at its
// natural size.
TEST (OpenEffectWindow, anOpenWindowKeepsItsSizeInTheInterfacesUnitsWhenTheZoomChanges)
{
    auto compressor = make (4);
    ASSERT_NE (compressor, nullptr);
    EffectWindowSetup setup;
    setup.title = "Audio 1 - Compressor";
    setup.isBypassed = []
    { return false; };
    setup.setBypassed = [] (bool) {};
    // The first pass keeps the scale the window opened at, the second brings it to the natural
    // size, where even a small loss of room would start the scrolling.
    for (const bool natural : { false, true })
    {
        auto window = openEffectWindow (*compressor, setup);
        auto* frame = window->getFrame();
        ASSERT_NE (frame, nullptr);
        if (natural)
        {
            // At its natural size, as on a smaller screen or a size the user chose.
            const auto chrome = window->getBounds().getWidth() - frame->getWidth();
            window->setSize (frame->naturalWidth + chrome, window->getHeight() - frame->getHeight() + frame->naturalHeight + BypassFrame::barHeight);
        }
        // Posted calls are run before the size is noted, so that a late layout can't be mistaken
        // for an effect of the zoom.
        testkit::pumpPostedCalls();
        const auto size = std::make_pair (window->getWidth(), window->getHeight());
        ASSERT_FALSE (frame->isEditorInViewport()) << natural;
        WindowZoom::setUiScale (1.25f, nullptr);
        testkit::pumpPostedCalls();
        EXPECT_FLOAT_EQ (window->getDesktopScaleFactor(), 1.25f);
        // The size is in the interface's units and stays the same; the scale factor of 1.25 alone
        // makes the window larger on the screen.
        EXPECT_EQ (std::make_pair (window->getWidth(), window->getHeight()), size) << natural;
        EXPECT_FALSE (frame->isEditorInViewport()) << natural << ": cut and scrolled";
        // The desktop is shared, so the scale goes back to 1 for the next pass and for later
        // tests.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }
}
} // namespace
