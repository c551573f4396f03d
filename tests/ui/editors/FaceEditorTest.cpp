// The face editor component: both face styles probed at their pixels, the
// texture's sameness, the decor order, the timer's refresh cycle, and an
// editor destroyed while its timer runs.

#include "tests/support/MessagePump.h"
#include "tests/ui/editors/FaceTestKit.h"

using namespace facetest;

namespace
{
// Takes the same route as a loaded layout, check first and then build from the checked document.
// It stops the timer so that a test decides when a tick happens.
std::unique_ptr<LayoutEditor> editorOf (InsertEffect& fx, const juce::String& window)
{
    const auto checked = FaceLayout::check (layout (window));
    EXPECT_TRUE (checked.diagnostic.isEmpty()) << checked.diagnostic;
    auto editor = std::make_unique<LayoutEditor> (fx, checked.document);
    editor->stopTimer();
    return editor;
}

// Calls paint directly, so the image holds the face and the decor it paints, without child
// components such as knobs.
juce::Image paintedFace (FaceEditor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paint (g);
    return image;
}

// Compares red, green and blue separately and ignores alpha; the small tolerance absorbs rounding
// from blending and antialiasing.
bool near (juce::Colour a, juce::uint32 b, int tolerance = 2)
{
    const juce::Colour c (b);
    return std::abs (a.getRed() - c.getRed()) <= tolerance && std::abs (a.getGreen() - c.getGreen()) <= tolerance
           && std::abs (a.getBlue() - c.getBlue()) <= tolerance;
}
} // namespace

TEST (FaceEditor, twoDecoratedEditorsShowTheSameTexture)
{
    // The effect is declared before the editors that refer to it, so it is destroyed after them.
    auto fx = editortest::makePrepared (106);
    auto a = editorOf (*fx, R"({"w":400,"h":120,"top":"ff404040","bottom":"ff404040"})");
    auto b = editorOf (*fx, R"({"w":400,"h":120,"top":"ff404040","bottom":"ff404040"})");
    const auto imageA = paintedFace (*a), imageB = paintedFace (*b);
    // The grid probes 40 rows by 80 columns, 3200 pixels, starting below the highlight in row 0.
    // More than 100 of them must differ from the flat fill, or two untextured faces would pass as
    // equal.
    int grained = 0;
    for (int y = 1; y < 119; y += 3)
        for (int x = 0; x < 400; x += 5)
        {
            ASSERT_EQ (at (imageA, x, y), at (imageB, x, y)) << x << ", " << y;
            grained += at (imageA, x, y) != juce::Colour (0xff404040) ? 1 : 0;
        }
    EXPECT_GT (grained, 100); // the texture is there, not a flat fill
    // White at alpha 0x1a over 0x40 adds 191 * 26 / 255 = 19, so red should be near 83.
    EXPECT_NEAR (at (imageA, 200, 0).getRed(), 0x40 + (0xff - 0x40) * 0x1a / 255, 3); // top highlight
}

TEST (FaceEditor, aDecoratedFaceWithSlotsEndsThem18PixelsFromTheRight)
{
    auto fx = editortest::makePrepared (106);
    auto editor = editorOf (*fx, R"({"w":1000,"h":330,"slots":true})");
    const auto image = paintedFace (*editor);
    // With a width of 1000 the slot ends at 1000 - 18 = 982, so column 981 is dark and 983 is
    // already face. The other probes check the slot's left end and the upper edge of a lower slot,
    // between rows 280 and 283.
    EXPECT_TRUE (near (at (image, 981, 38), 0xff050505));
    EXPECT_FALSE (near (at (image, 983, 38), 0xff050505, 6));
    EXPECT_TRUE (near (at (image, 19, 38), 0xff050505));
    EXPECT_TRUE (near (at (image, 964, 283), 0xff050505));
    EXPECT_FALSE (near (at (image, 964, 280), 0xff050505, 6));

    // Asking for slots has no effect on the plain face.
    auto noSlots = editorOf (*fx, R"({"w":1000,"h":330,"slots":true,"premium":false})");
    EXPECT_FALSE (near (at (paintedFace (*noSlots), 981, 38), 0xff050505, 6));
}

TEST (FaceEditor, aPlainFaceHasItsRackHolesAndBrushedLines)
{
    auto fx = editortest::makePrepared (106);
    auto editor = editorOf (*fx, R"({"w":400,"h":300,"premium":false,"top":"ff303030","bottom":"ff303030"})");
    const auto image = paintedFace (*editor);
    // Holes from y 91.5 and 208.5, 15 high, on both ears.
    for (const int x : { 19, 400 - 19 })
    {
        // Row 93 is the first probe clear of the soft edge at 91.5, and row 90 lies just above the
        // hole; 210 and 207 do the same for the lower one.
        EXPECT_TRUE (near (at (image, x, 93), 0xff050506)) << x;
        EXPECT_FALSE (near (at (image, x, 90), 0xff050506, 10)) << x;
        EXPECT_TRUE (near (at (image, x, 210), 0xff050506)) << x;
        EXPECT_FALSE (near (at (image, x, 207), 0xff050506, 10)) << x;
    }
    // Brushed lines every third row from 3 to 294, none below the panel.
    auto brightness = [&] (int y)
    { return at (image, 200, y).getRed(); };
    // Rows 6 and 294 are multiples of three and carry a line, while their neighbours do not. Row
    // 297 would be the next, but it matches row 298, so the lines have stopped.
    EXPECT_GT (brightness (6), brightness (7));
    EXPECT_GT (brightness (294), brightness (293));
    EXPECT_EQ (brightness (297), brightness (298));
    EXPECT_TRUE (near (at (image, 200, 298), 0xff26282e));
}

TEST (FaceEditor, decorPaintsUnderOnlyOnTheDecoratedFace)
{
    auto fx = editortest::makePrepared (106);
    for (const bool premium : { true, false })
    {
        auto editor = editorOf (*fx, premium ? "{\"w\":200,\"h\":100}" : "{\"w\":200,\"h\":100,\"premium\":false}");
        // The callbacks record when they run, so the order is checked as well as the pixels.
        std::vector<int> order;
        editor->decor.push_back ({ [&] (juce::Graphics& g)
                                   {
                                       order.push_back (1);
                                       g.fillAll (juce::Colours::red);
                                   },
                                   {},
                                   true });
        editor->decor.push_back ({ [&] (juce::Graphics& g)
                                   {
                                       order.push_back (2);
                                       g.setColour (juce::Colours::blue);
                                       g.fillRect (0, 0, 10, 10);
                                   },
                                   {},
                                   false });
        const auto image = paintedFace (*editor);
        EXPECT_EQ (order, (premium ? std::vector<int> { 1, 2 } : std::vector<int> { 2 }));
        // The blue square lies over the red fill on the decorated face and stands alone on the
        // plain one, so this corner is blue both times. The pixel at (100, 50) tells the two faces
        // apart.
        EXPECT_EQ (at (image, 5, 5), juce::Colours::blue);
        EXPECT_EQ (at (image, 100, 50) == juce::Colours::red, premium);
    }
}

TEST (FaceEditor, theTimerTicksTheDecorAndRefreshesEveryFifteenthTick)
{
    auto fx = editortest::makePrepared (106);
    auto editor = editorOf (*fx, "{}");
    std::vector<int> refreshedAt;
    int tick = 0, decorTicks = 0;
    // The refresh cycle asks this callback for the meter face, so recording the tick number here
    // shows when a refresh happened.
    editor->meterFace = [&]
    {
        refreshedAt.push_back (tick);
        return Face::NeedleMeter::Face::vu;
    };
    editor->decor.push_back ({ {}, [&]
                               { ++decorTicks; },
                               false });
    // The loop uses the outer counter, because the callback captures it by reference. Ending at
    // 46, one past the third refresh, shows that tick 46 does not refresh again.
    for (tick = 1; tick <= 46; ++tick)
        editor->timerCallback();
    EXPECT_EQ (refreshedAt, (std::vector<int> { 15, 30, 45 }));
    EXPECT_EQ (decorTicks, 46);
    // The value returned by the callback must reach the meter.
    EXPECT_EQ (editor->meter.face, Face::NeedleMeter::Face::vu);
}

TEST (FaceEditor, anEditorDestroyedWhileItsTimerRunsLeavesNothingBehind)
{
    auto fx = editortest::makePrepared (106);
    LayoutFolder folder;
    folder.write ("Halo", layout (R"({"w":300,"h":200})"));
    // Three rounds repeat the creation and destruction, since a late callback depends on timing.
    for (int round = 0; round < 3; ++round)
    {
        auto editor = createLayoutEditor (*fx, "Halo");
        auto* face = dynamic_cast<LayoutEditor*> (editor.get());
        ASSERT_NE (face, nullptr);
        // The decor callback writes to this local, so the editor has to be gone before the round
        // ends.
        int ticks = 0;
        face->decor.push_back ({ {}, [&ticks]
                                 { ++ticks; },
                                 false });
        ASSERT_TRUE (face->isTimerRunning());
        // At least two real timer ticks must arrive before the editor is destroyed; otherwise the
        // test would not cover a running timer.
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return ticks >= 2; },
                                         5000));
        editor.reset();
        // The condition never holds, so this pumps for its whole limit and gives a timer message
        // still queued for the dead editor the chance to be dispatched.
        testkit::pumpUntil ([]
                            { return false; },
                            40);
    }
}
