// The envelope shaper's editor: the curve model (simplification, upsampling,
// the hand-over to and from the effect and its 64-point switch), the Edit
// menu's operations, the five tools driven by synthetic mouse events, wheel
// zoom and pan, the frame's snap, trigger and knob refresh, and the sixteen
// accessible curve points.

#include "ui/editors/EnvShaperEditor.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace editortest;

namespace
{
// Curve point i sits at P1 + i and "Curve Res" comes straight after the 64th point, so res equals
// P1 + 64. The range test in RecordingShaper::paramInfo relies on the two being adjacent.
constexpr int P1 = EnvShaperEffect::firstPointParam;
constexpr int res = EnvShaperEffect::curveResParam;

// Holds a real effect and its editor with the timer stopped, so a refresh happens only when a test
// calls timerCallback itself. The member order matters: fx refers into owned and editor refers to
// fx, so the effect is built first and destroyed last.
struct Shaper
{
    // The cast is to a reference, so an effect of another class throws std::bad_cast here instead
    // of leaving a null pointer for the tests to trip over.
    Shaper() : owned (makePrepared (20)), fx (dynamic_cast<EnvShaperEffect&> (*owned)), editor (fx) { editor.stopTimer(); }
    CurveView& view() { return editor.curveView; }
    // The editor compares itself with the effect on a slow refresh that comes round within ten
    // timer callbacks, so n slow ticks are n * 10 calls: slowTicks (10) makes 100.
    void slowTicks (int n = 1)
    {
        for (int i = 0; i < n * 10; ++i)
            editor.timerCallback();
    }
    /** Point of a cycle position and level in the view's pixels. */
    juce::Point<float> at (float x, float level) { return { view().screenX (x), view().screenY (level) }; }
    std::unique_ptr<InsertEffect> owned;
    EnvShaperEffect& fx;
    EnvShaperEditor editor;
};

// Builds straight, non-holding nodes in the order given. Nothing is sorted, so callers list the
// positions in rising order, from 0 to 1.
std::vector<CurveView::Node> nodesOf (std::initializer_list<std::pair<float, float>> points)
{
    std::vector<CurveView::Node> nodes;
    for (auto [x, level] : points)
        nodes.push_back ({ x, level, 0.0f, false });
    return nodes;
}

// Compares exactly, without a tolerance, because a node that was merely rebuilt close to its old
// place must count as changed. The size check comes first so that b[i] is never read past its end.
bool sameNodes (const std::vector<CurveView::Node>& a, const std::vector<CurveView::Node>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].level != b[i].level || a[i].bend != b[i].bend || a[i].hold != b[i].hold)
            return false;
    return true;
}

/** The envelope shaper's parameter table, through an effect that notes, for every curve
    parameter the view asks for while recording, what "Curve Res" and the points held then. */
class RecordingShaper : public EnvShaperEffect
{
public:
    // The defaults are set in the body because paramInfo forwards to real, which has to exist by
    // then. recording is still false at this point, so the set-up leaves no entries in asked.
    RecordingShaper() : real (makePrepared (20)) { setParamsToDefaults(); }
    int typeCode() const override { return 20; }
    juce::String name() const override { return "Envelope Shaper"; }
    int numParams() const override { return 75; }
    const ParamInfo* paramInfo (int index) const override
    {
        // The upper bound includes res, so the switch to 64 points is noted along with the point
        // writes.
        if (recording && index >= P1 && index <= res)
        {
            // Counts the points that already hold exactly 50, the percentage that a level of 0.5
            // is stored as. A test using this count therefore has to write a flat curve of 0.5.
            int written = 0;
            for (int i = 0; i < 64; ++i)
                written += getParam (P1 + i) == 50.0f ? 1 : 0;
            asked.push_back ({ index, getParam (res), written });
        }
        return real->paramInfo (index);
    }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}
    float envelopePosition() const override { return 0.5f; }
    float envelopeGain() const override { return 1.0f; }

    struct Ask
    {
        int index;
        float curveRes;
        int pointsWritten;
    };
    std::unique_ptr<InsertEffect> real;
    bool recording = false;
    // Mutable because paramInfo is const yet has to append to the record.
    mutable std::vector<Ask> asked;
};
} // namespace

// ---- model ------------------------------------------------------------------------------------

TEST (EnvCurveModel, simplificationKeepsOnlyTheCornersAboveTheTolerance)
{
    struct Case
    {
        const char* name;
        std::vector<float> levels;
        size_t nodes;
    };
    // corner climbs to 1 at sample 31 and stays there, which takes one node between the two ends.
    // The other two are flat at zero and get a single raised sample at 20.
    std::vector<float> corner (64), exact (64, 0.0f), above (64, 0.0f);
    for (int i = 0; i < 64; ++i)
        corner[(size_t) i] = std::min (1.0f, (float) i / 31.0f);
    // A deviation equal to the tolerance of 0.012 still counts as on the line, so this bump
    // disappears and only the end nodes remain.
    exact[20] = 0.012f;
    // With a node at 20, the line back to sample 0 passes 0.0119 above sample 19, which is
    // tolerated. The line on to 63 passes 0.0125 * 42 / 43 = 0.0122 above sample 21, which is not,
    // so 21 needs a node as well: four in all.
    above[20] = 0.0125f;
    const Case cases[] = {
        { "flat", std::vector<float> (64, 0.4f), 2 },
        { "one corner", corner, 3 },
        { "square", EnvShaperEditor::shapeLevels (13), 4 },
        { "exactly the tolerance", exact, 2 },
        { "just above it", above, 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CurveView::buildNodes (c.levels).size(), c.nodes) << c.name;

    // For the other shapes no sample strays more than the tolerance from the nodes' lines.
    for (int id : { 10, 11, 12, 14 })
    {
        const auto v = EnvShaperEditor::shapeLevels (id);
        const auto nodes = CurveView::buildNodes (v);
        // Sample i lies at position i / 63, so the last one is exactly 1. The limit is a shade
        // above 0.012 to leave room for float rounding.
        for (int i = 0; i < 64; ++i)
            EXPECT_LE (std::abs (CurveView::valueAt (nodes, (float) i / 63.0f) - v[(size_t) i]), 0.0121f) << id << " " << i;
    }
    // Without nodes the curve reads as full level.
    EXPECT_EQ (CurveView::valueAt ({}, 0.3f), 1.0f);
}

TEST (EnvCurveModel, aSixteenPointRampIsUpsampledThroughItsEnds)
{
    auto owned = makePrepared (20);
    auto& fx = dynamic_cast<EnvShaperEffect&> (*owned);
    // Sixteen rising percentages from 10 to 85. The view keeps levels from 0 to 1, hence the
    // factor 0.01 in the checks below.
    for (int j = 0; j < 16; ++j)
        fx.setParamClamped (P1 + j, 10.0f + 5.0f * (float) j);
    CurveView view (fx);
    // Exact equality is intended: the first and last of the 64 samples must be the first and last
    // of the 16 points, not values interpolated near them.
    EXPECT_EQ (view.levels.front(), fx.getParam (P1) * 0.01f);
    EXPECT_EQ (view.levels.back(), fx.getParam (P1 + 15) * 0.01f);
    // Strict growth rules out both plateaus, as from repeating each point four times, and
    // overshoot between the points.
    for (size_t i = 1; i < 64; ++i)
        EXPECT_GT (view.levels[i], view.levels[i - 1]) << i;
    // Opening the editor writes nothing.
    EXPECT_EQ (fx.getParam (res), 0.0f);
}

// The order matters to anything reading the effect during the edit: if "Curve Res" changed first,
// the 64-point mode would be in force while some points still held values of the 16-point curve.
TEST (EnvCurveModel, theFirstEditWritesAllPointsBeforeSwitchingTo64Points)
{
    RecordingShaper fx;
    CurveView view (fx);
    view.setSize (674, 250);
    fx.recording = true;
    view.applyLevels (std::vector<float> (64, 0.5f));
    fx.recording = false;
    // One request for each of the 64 points and a last one for "Curve Res". The test reads the
    // order of writes from the order of these requests, so an additional lookup of a curve
    // parameter would change the count.
    ASSERT_EQ (fx.asked.size(), 65u);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (fx.asked[(size_t) i].index, P1 + i);
        EXPECT_EQ (fx.asked[(size_t) i].curveRes, 0.0f) << i;
    }
    EXPECT_EQ (fx.asked.back().index, res);
    // All 64 points already hold their new value when the switch is asked for, and the 1 that
    // follows is checked on the effect itself.
    EXPECT_EQ (fx.asked.back().pointsWritten, 64);
    EXPECT_EQ (fx.getParam (res), 1.0f);
}

TEST (EnvCurveModel, levelsAreClampedAndANaNKeepsTheLevelShown)
{
    Shaper s;
    std::vector<float> wild (64, 0.5f);
    // These overshoots are the size of rounding errors. Left unclamped, 1.000001 would turn into a
    // negative level when the curve is inverted below, so the exact 0 and 1 after the inversion
    // show that the stored levels were clamped too.
    wild[0] = 1.000001f;
    wild[1] = -0.0000001f;
    wild[2] = std::numeric_limits<float>::infinity();
    s.view().applyLevels (wild);
    EXPECT_EQ (s.view().levels[0], 1.0f);
    EXPECT_EQ (s.view().levels[1], 0.0f);
    EXPECT_EQ (s.fx.getParam (P1 + 2), 100.0f);
    s.editor.applyEditMenuResult (20);
    EXPECT_EQ (s.view().levels[0], 0.0f);
    EXPECT_EQ (s.view().levels[1], 1.0f);

    auto v = s.view().levels;
    const float kept = v[5];
    // A NaN has no nearest limit to clamp to, so storeLevels keeps the sample's previous level,
    // here 0.5, and a finite percentage still reaches the effect.
    v[5] = std::numeric_limits<float>::quiet_NaN();
    s.view().storeLevels (v);
    EXPECT_EQ (s.view().levels[5], kept);
    EXPECT_TRUE (std::isfinite (s.fx.getParam (P1 + 5)));
}

TEST (EnvCurveModel, setNodeAtMovesANodeWithinThreeThousandthsAndInsertsOtherwise)
{
    Shaper s;
    s.view().nodes = nodesOf ({ { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 1.0f, 1.0f } });
    // 0.502 is 0.002 from the node at 0.5 and 0.4985 is 0.0015 from it, both within 0.003. Each
    // call therefore replaces the level only, and the node keeps its own position.
    s.view().setNodeAt (0.502f, 0.9f);
    s.view().setNodeAt (0.4985f, 0.8f);
    ASSERT_EQ (s.view().nodes.size(), 3u);
    EXPECT_EQ (s.view().nodes[1].x, 0.5f);
    EXPECT_EQ (s.view().nodes[1].level, 0.8f);
    // No node is near 0.25, so one is inserted, and it goes between 0 and 0.5 because the list
    // stays ordered by position.
    s.view().setNodeAt (0.25f, 0.1f);
    ASSERT_EQ (s.view().nodes.size(), 4u);
    EXPECT_EQ (s.view().nodes[1].x, 0.25f);
}

// ---- hand-over with the effect ----------------------------------------------------------------

TEST (EnvCurveSync, theViewsOwnEditSurvivesTheSlowRefreshes)
{
    Shaper s;
    auto& view = s.view();
    // The inner positions fall between samples (0.17 * 63 = 10.71), and bend and hold are not
    // among the 64 stored levels. Nodes rebuilt from the effect would thus differ from these, so a
    // needless reload cannot go unnoticed.
    view.nodes = nodesOf ({ { 0.0f, 0.0f }, { 0.17f, 0.93f }, { 0.41f, 0.37f }, { 0.66f, 0.71f }, { 1.0f, 0.13f } });
    view.nodes[0].bend = 0.63f;
    view.nodes[1].hold = true;
    view.nodes[2].bend = -0.47f;
    view.commitNodes();
    const auto edited = view.nodes;
    s.slowTicks (10);
    EXPECT_TRUE (sameNodes (view.nodes, edited));
}

TEST (EnvCurveSync, outsideChangesReloadAtTheNextSlowTickButNotDuringAGesture)
{
    Shaper s;
    auto& view = s.view();
    view.applyLevels (std::vector<float> (64, 1.0f));
    // A preset recall elsewhere writes the Gate curve.
    for (int i = 0; i < 64; ++i)
        s.fx.setParamClamped (P1 + i, i < 32 ? 100.0f : 0.0f);
    // The press opens a gesture. The slow tick inside it must leave the flat curve's two nodes
    // alone, although the effect already holds other points.
    view.mouseDown (mouse (view, { 5.0f, 5.0f }));
    s.slowTicks();
    EXPECT_EQ (view.nodes.size(), 2u);
    view.mouseUp (mouse (view, { 5.0f, 5.0f }));
    s.slowTicks();
    // The Gate curve needs both ends and the two samples either side of its drop, 31 and 32.
    EXPECT_EQ (view.nodes.size(), 4u);
    EXPECT_EQ (view.levels[40], 0.0f);
}

TEST (EnvCurveSync, aSwitchBackTo16PointsReloadsOnceAndLater16PointChangesDoNot)
{
    Shaper s;
    auto& view = s.view();
    // Opened on a 16-point effect: later 16-point changes are not followed.
    s.fx.setParamClamped (P1 + 8, 0.0f);
    s.slowTicks();
    // Point 8 of 16 lies at 8 / 15 of the cycle, which is 33.6 on the 64-sample scale, so sample
    // 34 would have fallen had the change been followed.
    EXPECT_GT (view.levels[34], 0.9f);

    // The edit puts the effect into 64-point mode and the view remembers that in was64. Only the
    // fall from that state to 16 points triggers the reload below.
    view.applyLevels (std::vector<float> (64, 0.3f));
    EXPECT_TRUE (view.was64);
    // An undo elsewhere: back to 16 points of the Kick curve.
    s.fx.setParamClamped (res, 0.0f);
    // The points are written after the switch, which is fine because no tick runs in between: the
    // reload at the next slow tick finds the complete curve.
    for (int j = 0; j < 16; ++j)
        s.fx.setParamClamped (P1 + j, EnvShaperEffect::presetCurves[0].levels[(size_t) j]);
    s.slowTicks();
    EXPECT_FALSE (view.was64);
    EXPECT_EQ (view.levels.front(), 0.0f);
    EXPECT_EQ (view.levels.back(), 1.0f);
    // was64 is false again by now, so this further 16-point change is ignored and the view goes on
    // showing 0 for the first point.
    s.fx.setParamClamped (P1, 50.0f);
    s.slowTicks();
    EXPECT_EQ (view.levels.front(), 0.0f);
}

// ---- Edit menu --------------------------------------------------------------------------------

TEST (EnvEditMenu, shapesInvertReverseSmoothAndTheStepsCount)
{
    Shaper s;
    auto& view = s.view();
    s.editor.applyEditMenuResult (12);
    const auto saw = view.levels;
    // Inverting twice has to give the saw back, apart from the rounding of two subtractions.
    s.editor.applyEditMenuResult (20);
    s.editor.applyEditMenuResult (20);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_NEAR (view.levels[i], saw[i], 1e-6f);

    s.editor.applyEditMenuResult (21);
    EXPECT_EQ (view.levels.front(), 1.0f);
    EXPECT_EQ (view.levels.back(), 0.0f);
    EXPECT_EQ (view.nodes.size(), 2u);

    s.editor.applyEditMenuResult (13);
    // Smoothing leaves the end samples exactly at 0 and 1, while sample 31, next to the middle,
    // comes out above zero.
    s.editor.applyEditMenuResult (22);
    EXPECT_EQ (view.levels.front(), 0.0f);
    EXPECT_EQ (view.levels.back(), 1.0f);
    EXPECT_GT (view.levels[31], 0.0f);

    // Reads the step count off the menu as it would be shown, submenus included. Step items carry
    // the count plus 100 as their ID, so 116 means 16 steps. The result is -1 if nothing is
    // ticked, and the last ticked item wins if there are several.
    const auto tickedSteps = [&s]
    {
        int ticked = -1;
        const auto menu = s.editor.buildEditMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().isTicked)
                ticked = it.getItem().itemID - 100;
        return ticked;
    };
    EXPECT_EQ (tickedSteps(), 8);
    s.editor.applyEditMenuResult (116);
    EXPECT_EQ (view.stepCount, 16);
    EXPECT_EQ (tickedSteps(), 16);
}

// The handler can be called after the editor is gone, so it has to notice that by itself. With a
// live editor, choice 20 would invert the curve and switch the effect to 64 points; "Curve Res"
// staying at 0 shows that nothing was written. 0 stands for a menu closed without a choice.
TEST (EnvEditMenu, aChoiceArrivingAfterTheEditorClosedDoesNothing)
{
    auto owned = makePrepared (20);
    auto& fx = dynamic_cast<EnvShaperEffect&> (*owned);
    auto editor = std::make_unique<EnvShaperEditor> (fx);
    auto handler = EnvShaperEditor::editMenuHandler (editor.get());
    editor.reset();
    handler (20);
    handler (0);
    EXPECT_EQ (fx.getParam (res), 0.0f);
}

// ---- tools ------------------------------------------------------------------------------------

TEST (EnvCurveTools, aDraggedNodeSnapsAndStopsShortOfTheEnds)
{
    Shaper s;
    auto& view = s.view();
    // With 16 divisions, 0.55 is 8.8 grid steps and snaps to step 9, or 0.5625. A grid of 0 turns
    // snapping off.
    for (const auto& [grid, expected] : { std::pair { 16, 0.5625f }, std::pair { 0, 0.55f } })
    {
        view.grid = grid;
        view.nodes = nodesOf ({ { 0.0f, 0.0f }, { 0.3f, 0.5f }, { 1.0f, 1.0f } });
        drag (view, s.at (0.3f, 0.5f), { s.at (0.55f, 0.5f) });
        EXPECT_NEAR (view.nodes[1].x, expected, 0.002f) << grid;
    }

    view.grid = 0;
    view.nodes = nodesOf ({ { 0.0f, 0.0f }, { 0.2f, 0.5f }, { 0.4f, 0.6f }, { 0.6f, 0.7f }, { 1.0f, 1.0f } });
    // The first move carries the node across those at 0.4 and 0.6, which are removed, leaving
    // three of five. The second goes beyond the cycle and is stopped 0.006 before the end node, so
    // the positions keep rising.
    drag (view, s.at (0.2f, 0.5f), { s.at (0.7f, 0.5f), s.at (1.2f, 0.5f) });
    ASSERT_EQ (view.nodes.size(), 3u);
    EXPECT_FLOAT_EQ (view.nodes[1].x, 1.0f - 0.006f);

    // The end nodes move only up and down, and a double-click leaves them.
    drag (view, s.at (0.0f, 0.0f), { s.at (0.3f, 0.75f) });
    EXPECT_EQ (view.nodes.front().x, 0.0f);
    EXPECT_NEAR (view.nodes.front().level, 0.75f, 0.01f);
    view.mouseDoubleClick (mouse (view, s.at (1.0f, 1.0f), leftButton, 2));
    EXPECT_EQ (view.nodes.size(), 3u);
    EXPECT_EQ (view.nodes.back().x, 1.0f);
}

TEST (EnvCurveTools, lineKeepsTheShapeNearTheCurveAndAddsACornerAwayFromIt)
{
    Shaper s;
    auto& view = s.view();
    view.grid = 0;
    view.tool = CurveView::line;
    view.applyLevels (EnvShaperEditor::shapeLevels (12));
    const auto before = view.levels;
    // The saw passes through 0.5 at mid-cycle and the click is only 6 pixels off it, so the new
    // node is placed on the curve itself and no level changes.
    drag (view, s.at (0.5f, 0.5f) + juce::Point<float> (0.0f, 6.0f), {});
    EXPECT_EQ (view.nodes.size(), 3u);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_NEAR (view.levels[i], before[i], 1e-5f);
    // Here the saw is at about 0.25, far from the clicked 0.9, so the click pulls the curve to the
    // new corner.
    drag (view, s.at (0.25f, 0.9f), {});
    EXPECT_EQ (view.nodes.size(), 4u);
    EXPECT_NEAR (view.valueAt (0.25f), 0.9f, 0.01f);
}

TEST (EnvCurveTools, stepsPaintAStaircaseOfHoldingNodes)
{
    Shaper s;
    auto& view = s.view();
    view.tool = CurveView::steps;
    const float heights[] = { 0.1f, 0.9f, 0.3f, 0.7f, 0.5f, 0.2f, 0.8f, 0.4f };
    // The pointer visits the centre of each of the eight default columns, (k + 0.5) / 8, so that
    // pixel rounding cannot move it into a neighbour.
    drag (view, s.at (0.5f / 8.0f, heights[0]), { s.at (1.5f / 8.0f, heights[1]), s.at (2.5f / 8.0f, heights[2]), s.at (3.5f / 8.0f, heights[3]), s.at (4.5f / 8.0f, heights[4]), s.at (5.5f / 8.0f, heights[5]), s.at (6.5f / 8.0f, heights[6]), s.at (7.5f / 8.0f, heights[7]) });
    // One holding node starts each column, and a ninth, which does not hold, closes the cycle at
    // 1.
    ASSERT_EQ (view.nodes.size(), 9u);
    int holding = 0;
    for (const auto& n : view.nodes)
        holding += n.hold ? 1 : 0;
    EXPECT_EQ (holding, 8);
    for (int i = 0; i < 64; ++i)
    {
        // A sample on a boundary belongs to the column before it. Sample 7 gives ceil (0.89) - 1 =
        // 0 and sample 8 gives ceil (1.02) - 1 = 1. Sample 63 gives 8 - 1 = 7, where rounding down
        // would read past the heights. Sample 0 would give -1, hence its own case.
        const int column = i == 0 ? 0 : (int) std::ceil (i * 8.0 / 63.0) - 1;
        EXPECT_NEAR (s.fx.getParam (P1 + i), heights[column] * 100.0f, 0.5f) << i;
    }
}

TEST (EnvCurveTools, aFastFreeStrokeSetsEverySampleBetweenItsPoints)
{
    Shaper s;
    auto& view = s.view();
    view.tool = CurveView::freehand;
    view.applyLevels (std::vector<float> (64, 1.0f));
    const auto flat = view.levels;
    // A click without a move is not a stroke and leaves the levels exactly as they were.
    drag (view, s.at (20.0f / 63.0f, 0.5f), {});
    EXPECT_EQ (view.levels, flat);

    // A single move spans thirty samples, so those between have to be filled along the straight
    // line: sample 25 gets 20 + 60 * 15 / 30 = 50 percent. Samples 9 and 41, just outside, stay at
    // 100.
    drag (view, s.at (10.0f / 63.0f, 0.2f), { s.at (40.0f / 63.0f, 0.8f) });
    for (int k = 10; k <= 40; ++k)
        EXPECT_NEAR (s.fx.getParam (P1 + k), 20.0f + 60.0f * (float) (k - 10) / 30.0f, 0.6f) << k;
    EXPECT_EQ (s.fx.getParam (P1 + 9), 100.0f);
    EXPECT_EQ (s.fx.getParam (P1 + 41), 100.0f);
}

TEST (EnvCurveTools, wheelZoomsPansAndYieldsToTheChainView)
{
    Shaper s;
    auto& view = s.view();
    // The factor applies to the visible span, so 0.625 shows less of the cycle and reads as 1 /
    // 0.625 = 1.6x. Multiplying by 1.6 restores the whole cycle, for which the text is empty.
    view.zoomBy (0.625f);
    EXPECT_EQ (view.zoomText(), "zoom 1.6x");
    view.zoomBy (1.6f);
    EXPECT_EQ (view.zoomText(), "");

    // At the whole cycle the plain wheel does nothing; zoomed, it pans.
    view.mouseWheelMove (mouse (view, { 50.0f, 50.0f }), wheel (-0.5f));
    EXPECT_EQ (view.viewStart, 0.0f);
    view.mouseWheelMove (mouse (view, { 50.0f, 50.0f }, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)), wheel (0.5f));
    EXPECT_FLOAT_EQ (view.viewSpan, 0.8f);
    const float start = view.viewStart;
    view.mouseWheelMove (mouse (view, { 50.0f, 50.0f }), wheel (-0.2f));
    EXPECT_GT (view.viewStart, start);

    struct ChainView : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    } chain;
    // This property on a parent claims the plain wheel: the view passes the event up and stays
    // where it is. Shift then pans the view instead, and the parent's count does not move.
    chain.getProperties().set ("fxChainShiftWheel", true);
    chain.addChildComponent (s.editor);
    const float panned = view.viewStart;
    view.mouseWheelMove (mouse (view, { 50.0f, 50.0f }), wheel (-0.2f));
    EXPECT_EQ (chain.wheels, 1);
    EXPECT_EQ (view.viewStart, panned);
    view.mouseWheelMove (mouse (view, { 50.0f, 50.0f }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)), wheel (-0.2f));
    EXPECT_EQ (chain.wheels, 1);
    EXPECT_NE (view.viewStart, panned);
    // chain is destroyed before s and does not own the editor, so the child is detached first.
    chain.removeChildComponent (&s.editor);
}

// ---- frame ------------------------------------------------------------------------------------

TEST (EnvShaperEditorFrame, snapCyclesAndTheTriggerDimsItsKnobs)
{
    Shaper s;
    const int expected[] = { 32, 0, 4, 8, 16 };
    for (int divisions : expected)
    {
        s.editor.snapButton.onClick();
        EXPECT_EQ (s.view().grid, divisions);
    }
    EXPECT_EQ (s.editor.snapButton.getButtonText(), "Snap\n1/16");

    // Finds a cell by its parameter number, so the test does not depend on the order of the knobs.
    // A missing cell throws, which fails the test instead of returning a dangling reference.
    const auto cellOf = [&s] (int param) -> KnobBank::Cell&
    {
        for (auto* c : s.editor.knobs)
            if (c->param == param)
                return *c;
        throw std::runtime_error ("no cell");
    };
    // Both trigger modes are visited, so enabling and dimming are each checked. Parameters 6 to 8
    // and the key source work in key mode only, and parameter 4 does the opposite. The alpha
    // tolerance is needed because JUCE keeps a component's alpha in 8 bits: 0.35 comes back as 89
    // / 255 = 0.349.
    for (bool keyMode : { false, true })
    {
        (keyMode ? s.editor.keyButton : s.editor.tempoButton).onClick();
        EXPECT_EQ (s.fx.getParam (0), keyMode ? 1.0f : 0.0f);
        EXPECT_EQ (s.editor.keyButton.getToggleState(), keyMode);
        for (int param : { 6, 7, 8 })
        {
            EXPECT_EQ (cellOf (param).knob.isEnabled(), keyMode) << param;
            EXPECT_EQ (cellOf (param).nameLabel.isEnabled(), keyMode) << param << ", its caption goes with it";
            EXPECT_EQ (cellOf (param).valueLabel.isEnabled(), keyMode) << param;
            EXPECT_NEAR (cellOf (param).nameLabel.getAlpha(), keyMode ? 1.0f : 0.35f, 0.005) << param;
        }
        EXPECT_NEAR (s.editor.keySource.getAlpha(), keyMode ? 1.0f : 0.35f, 0.005);
        EXPECT_EQ (s.editor.keySource.isEnabled(), keyMode);
        EXPECT_EQ (cellOf (4).knob.isEnabled(), ! keyMode);
        EXPECT_NEAR (cellOf (4).valueLabel.getAlpha(), keyMode ? 0.35f : 1.0f, 0.005);
    }

    // A knob moved elsewhere shows within ten ticks.
    s.fx.setParamClamped (2, 40.0f);
    for (int i = 0; i < 10; ++i)
        s.editor.timerCallback();
    EXPECT_EQ (cellOf (2).knob.getValue(), 40.0);
    EXPECT_EQ (cellOf (2).valueLabel.getText(), EffectUi::formatParamValue (*s.fx.paramInfo (2), 40.0));
}

TEST (EnvShaperEditorFrame, theFactoryGivesTheEditorOnlyToTheEnvelopeShaper)
{
    // The dedicated editors have to be registered before createEffectEditor is asked for one.
    installDedicatedEffectEditors();
    auto fx = makePrepared (20);
    auto editor = createEffectEditor (*fx);
    ASSERT_NE (dynamic_cast<EnvShaperEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 780);
    EXPECT_EQ (editor->getHeight(), 520);
    // The placeholder has the same type code, name and parameter count but is not an
    // EnvShaperEffect, so the creator must fall back to the generic editor and not cast blindly.
    ReservedEffect placeholder (20, "Envelope Shaper", 75);
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (createEnvShaperEditor (placeholder).get()), nullptr);
}

TEST (EnvShaperEditorFrame, theSixteenCurvePointsReadAndStepTheCurve)
{
    Shaper s;
    auto& view = s.view();
    ASSERT_EQ (view.proxies.size(), 16);
    // Accessible point i stands for the sample nearest to i * 63 / 15: point 4 gives 16.8 and
    // reads sample 17, point 8 gives 33.6 and reads sample 34.
    const int points[] = { 0, 4, 8, 13, 17, 21, 25, 29, 34, 38, 42, 46, 50, 55, 59, 63 };
    for (int i = 0; i < 16; ++i)
    {
        auto* proxy = view.proxies[i];
        // Integer division rounds the position down, so point 4 is announced at 26 percent.
        EXPECT_EQ (proxy->getTitle(), "Curve at " + juce::String (i * 100 / 15) + " percent of the cycle");
        AccessibleValue value (*proxy);
        ASSERT_TRUE (value.exists());
        EXPECT_NEAR (value->getCurrentValue(), view.levels[(size_t) points[i]] * 100.0, 1e-4);
        EXPECT_EQ (value->getCurrentValueAsString(), juce::String (std::lround (view.levels[(size_t) points[i]] * 100.0f)) + " percent");
    }
    auto* p4 = view.proxies[4];
    const float before = view.levels[17] * 100.0f;
    // Up adds 1 percent and Shift with Down takes off 10, leaving 9 below the start. The sums hold
    // only if sample 17 starts between 9 and 99 percent, where neither step is clamped. A key step
    // is an edit like the others, so it also switches to 64 points.
    EXPECT_TRUE (p4->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_NEAR (s.fx.getParam (P1 + 17), before + 1.0f, 1e-3f);
    EXPECT_TRUE (p4->keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR (s.fx.getParam (P1 + 17), before - 9.0f, 1e-3f);
    EXPECT_EQ (s.fx.getParam (res), 1.0f);
}

TEST (EnvCurveLabels, theLevelLabelsReadWhereThePlayheadAndTheCurvePassUnderThem)
{
    // The "0 %" and "100 %" labels sit on the curve's path at those levels, and the playhead
    // crosses them once a cycle. Drawn straight on the floor, a label over the playhead's white
    // read at about 1.2:1; the probe is the playhead's pixel in the label's top row, above the glyphs.
    struct Case
    {
        float level;
        const char* text;
        bool top;
    };
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        // The theme goes into shared look defaults, so it is applied before the view is built and
        // drawn, and the defaults are restored after the loop for the tests that follow.
        applyThemeLook (theme.values);
        for (const auto& c : { Case { 0.0f, "0 %", false }, Case { 1.0f, "100 %", true } })
        {
            Shaper s;
            auto& view = s.view();
            view.setSize (674, 250);
            view.applyLevels (std::vector<float> (64, c.level));
            const int playX = 20, boxY = c.top ? 3 : view.getHeight() - 15;
            view.playPos = (float) playX / (float) view.getWidth();
            const auto image = render (view);

            juce::Colour ink;
            const int inkRight = 8 + (int) juce::Font (11.0f).getStringWidthFloat (c.text);
            // Takes the brightest pixel of the text as its ink, since the antialiased glyph edges
            // are mixed with the background. Columns within 4 pixels of the playhead are left out,
            // or its white would be taken for the ink.
            for (int y = boxY; y < boxY + 12; ++y)
                for (int x = 8; x < inkRight; ++x)
                    if (std::abs (x - playX) > 4 && image.getPixelAt (x, y).getPerceivedBrightness() > ink.getPerceivedBrightness())
                        ink = image.getPixelAt (x, y);
            const auto under = image.getPixelAt (playX, boxY);
            EXPECT_GE (colourContrast (ink, under), bodyTextContrast) << theme.name << " " << c.text << ": " << ink.toString() << " on " << under.toString();
        }
    }
    themeDefaults.restore();
}

TEST (EnvCurveLabels, noNodeOrCurveReachesTheLevelLabels)
{
    // "0 %" covered the first nodes of a curve at level 0 and "100 %" those at level 1: with the
    // curve lying flat at either level, nodes shown, nothing of the curve's colour is in a label's box.
    for (const float level : { 0.0f, 1.0f })
    {
        Shaper s;
        auto& view = s.view();
        view.setSize (674, 250);
        view.tool = CurveView::select;
        view.applyLevels (std::vector<float> (64, level));
        // Half way through the cycle the playhead is well clear of the label boxes at the left
        // edge.
        view.playPos = 0.5f;
        ASSERT_FALSE (view.nodes.empty());
        const auto image = render (view);
        const juce::Colour accent (EffectUi::categoryColour (s.fx.name()));
        const int boxY = level > 0.5f ? (int) CurveView::levelLabelInset
                                      : view.getHeight() - (int) (CurveView::levelLabelInset + CurveView::levelLabelHeight);
        int curveInk = 0;
        // The search takes in one row above and one below the box, so a curve that merely touches
        // the label is caught too.
        for (int y = boxY - 1; y < boxY + (int) CurveView::levelLabelHeight + 1; ++y)
            for (int x = 0; x < 70; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // The curve and the nodes' rims are the accent or brighter; the label, the floor and
                // the tinted area under the curve stand far from it.
                if (std::abs (p.getHue() - accent.getHue()) < 0.05f && p.getSaturation() > 0.4f && p.getBrightness() > 0.5f)
                    ++curveInk;
            }
        EXPECT_EQ (curveInk, 0) << "level " << level;
        // The curve itself is drawn, just clear of the box.
        const auto lineY = (int) std::round (view.screenY (level));
        bool drawn = false;
        // Column 200 lies right of the labels and left of the playhead. This check keeps the count
        // above from passing just because no curve was drawn at all.
        for (int y = lineY - 2; y <= lineY + 2; ++y)
            drawn = drawn || std::abs (image.getPixelAt (200, y).getHue() - accent.getHue()) < 0.05f;
        EXPECT_TRUE (drawn) << "level " << level;
    }
}

TEST (EnvCurveLabels, theFirstAndLastNodesAreDrawnWholeInsideThePlot)
{
    // The nodes at positions 0 and 1 were drawn on the plot's left and right edges, half cut off.
    Shaper s;
    auto& view = s.view();
    view.setSize (674, 250);
    view.tool = CurveView::select;
    view.applyLevels (std::vector<float> (64, 0.5f));
    ASSERT_GE (view.nodes.size(), 2u);
    const auto image = render (view);
    const juce::Colour accent (EffectUi::categoryColour (s.fx.name()));
    const auto rimPixels = [&] (float position)
    {
        // The node's square with its rim: 11 px and a 1.8 px outline about its centre.
        const auto centre = s.at (position, 0.5f);
        int rim = 0;
        for (int y = (int) centre.y - 7; y <= (int) centre.y + 7; ++y)
            for (int x = (int) centre.x - 7; x <= (int) centre.x + 7; ++x)
                if (image.getBounds().contains (x, y))
                {
                    const auto p = image.getPixelAt (x, y);
                    rim += std::abs (p.getHue() - accent.getHue()) < 0.05f && p.getSaturation() > 0.3f && p.getBrightness() > 0.5f ? 1 : 0;
                }
        return rim;
    };
    const auto middle = rimPixels (view.nodes[view.nodes.size() / 2].x);
    for (const float end : { 0.0f, 1.0f })
    {
        // Half the 11 pixel square plus half its 1.8 pixel outline is 6.4, so 6.5 pixels of room
        // on each side hold the whole node.
        EXPECT_GE (view.screenX (end) - 6.5f, 0.0f) << end;
        EXPECT_LE (view.screenX (end) + 6.5f, (float) view.getWidth()) << end;
        // Positions are inset from the view's edges to make that room, and positionAt has to undo
        // the same inset, or a click on an end node would yield a position off 0 or 1.
        EXPECT_NEAR (view.positionAt (view.screenX (end)), end, 1.0e-5f);
        EXPECT_GE (rimPixels (end), middle * 3 / 4) << "the node at " << end << " is drawn whole";
    }
}
