// The choice pills of the vinyl noise, sub booster and tape stop editors, as a
// table over every pill: a click writes its index, announces the caption and
// the choice at priority 50 and lights only itself; the lit pill clicked again
// writes and announces again; a value changed elsewhere relights at the next
// refresh; a popup click only reaches the learn menu.

#include "tests/support/MessagePump.h"
#include "tests/ui/editors/EditorTestKit.h"
#include "ui/editors/SubBoosterEditor.h"
#include "ui/editors/TapeStopEditor.h"
#include "ui/editors/VinylNoiseEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace editortest;

namespace
{
/** A click as the button delivers it (its click message is posted). */
void click (juce::Button& b)
{
    b.triggerClick();
    testkit::pumpPostedCalls();
}

// An effect with its editor and direct access to the editor's pills. Members are destroyed in
// reverse order, so the editor goes before the effect it refers to. `pills` and the pointer
// captured in followUp point into the editor on the heap; they stay valid when a Built is moved,
// but not once the editor is gone.
struct Built
{
    std::unique_ptr<InsertEffect> fx;
    std::unique_ptr<juce::Component> editor;
    juce::OwnedArray<EffectEditors::PillGroup>* pills = nullptr;
    /** What the editor's timer does until a change made elsewhere must show. */
    std::function<void()> followUp;
};

// Builds the concrete editor class so that its pills and timer can be reached before it is stored
// as a plain component. Codes other than 45 and 68 take the tape stop branch, where the reference
// cast throws for a different effect.
Built build (int code)
{
    Built b;
    b.fx = makePrepared (code);
    if (code == 45)
    {
        auto e = std::make_unique<VinylNoiseEditor> (*b.fx);
        e->stopTimer();
        b.pills = &e->pills;
        b.followUp = [raw = e.get()]
        {
            // This editor is given 15 ticks to show an outside change; the other two must show it
            // after one.
            for (int i = 0; i < 15; ++i)
                raw->timerCallback();
        };
        b.editor = std::move (e);
    }
    else if (code == 68)
    {
        auto e = std::make_unique<SubBoosterEditor> (*b.fx);
        e->stopTimer();
        b.pills = &e->pills;
        b.followUp = [raw = e.get()]
        { raw->timerCallback(); };
        b.editor = std::move (e);
    }
    else
    {
        auto e = std::make_unique<TapeStopEditor> (dynamic_cast<TapeStopEffect&> (*b.fx));
        e->stopTimer();
        b.pills = &e->pills;
        b.followUp = [raw = e.get()]
        { raw->timerCallback(); };
        b.editor = std::move (e);
    }
    return b;
}

// The position of a choice is the value its pill writes, and caption plus choice is the pill's
// title: "78" is value 2 and reads "Record speed 78".
struct PillRow
{
    int code, param;
    const char* caption;
    std::vector<const char*> choices;
};

const PillRow pillRows[] = {
    { 45, 12, "Record speed", { "33", "45", "78" } },
    { 45, 9, "Hum frequency", { "50 Hz", "60 Hz" } },
    { 68, 0, "Mode", { "Octave", "Boost" } },
    { 68, 7, "Mono Sub", { "Off", "On" } },
    { 68, 12, "Mono Below", { "Off", "On" } },
    { 68, 11, "Safe", { "Off", "On" } },
    { 46, 1, "Trigger", { "Hold", "Toggle", "Tempo" } },
    { 46, 2, "Motor", { "Turntable", "Tape" } },
};

// Finds the group by its parameter, not its position; nullptr when the editor has none for it.
EffectEditors::PillGroup* groupOf (Built& b, int param)
{
    for (auto* g : *b.pills)
        if (g->paramIndex == param)
            return g;
    return nullptr;
}

// Gives -1 when nothing is lit and -2 when several are, so a result equal to an index proves that
// this pill alone is lit.
int litIndex (const EffectEditors::PillGroup& g)
{
    int lit = -1;
    for (int i = 0; i < g.pills.size(); ++i)
        if (g.pills[i]->getToggleState())
        {
            if (lit >= 0)
                return -2; // more than one
            lit = i;
        }
    return lit;
}
} // namespace

TEST (ColourEditorPills, aClickWritesAnnouncesAndLightsOnlyItselfAndAgainWhenLit)
{
    for (const auto& row : pillRows)
    {
        SCOPED_TRACE (juce::String (row.code) + " " + row.caption);
        Announcements spoken;
        auto b = build (row.code);
        auto* group = groupOf (b, row.param);
        ASSERT_NE (group, nullptr);
        ASSERT_EQ (group->pills.size(), (int) row.choices.size());
        for (int i = 0; i < group->pills.size(); ++i)
        {
            auto& pill = *group->pills[i];
            EXPECT_EQ (pill.getTitle(), juce::String (row.caption) + " " + row.choices[(size_t) i]);
            for (int repeat = 0; repeat < 2; ++repeat)
            {
                spoken.sink.entries.clear();
                // The first pass starts from another choice, 1 for pill 0 and 0 for the rest, so
                // the expected value can only come from the click.
                b.fx->params[(size_t) row.param].store (i == 0 ? 1.0f : 0.0f);
                if (repeat == 1)
                    b.fx->params[(size_t) row.param].store ((float) i); // already lit
                click (pill);
                EXPECT_EQ (b.fx->getParam (row.param), (float) i);
                EXPECT_EQ (litIndex (*group), i);
                // This has to be an ASSERT, since entries[0] is read next.
                ASSERT_EQ (spoken.sink.entries.size(), 1u);
                EXPECT_EQ (spoken.sink.entries[0].text, pill.getTitle());
                EXPECT_EQ (spoken.sink.entries[0].priority, 50);
            }
        }
    }
}

TEST (ColourEditorPills, aValueChangedElsewhereRelightsAtTheNextRefreshAndHalvesRoundAway)
{
    for (const auto& row : pillRows)
    {
        SCOPED_TRACE (juce::String (row.code) + " " + row.caption);
        auto b = build (row.code);
        auto* group = groupOf (b, row.param);
        ASSERT_NE (group, nullptr);
        const int last = group->pills.size() - 1;
        // Three choices give 1.5, which must light 2; two give 0.5, which must light 1. Rounding
        // halves to even would pass the first but turn 0.5 into 0.
        b.fx->params[(size_t) row.param].store ((float) last - 0.5f); // rounds up to the last
        b.followUp();
        EXPECT_EQ (litIndex (*group), last);
        b.fx->params[(size_t) row.param].store (0.49f);
        b.followUp();
        EXPECT_EQ (litIndex (*group), 0);
        // NaN has no nearest choice, so no pill may be lit, not even the first.
        b.fx->params[(size_t) row.param].store (std::numeric_limits<float>::quiet_NaN());
        b.followUp();
        EXPECT_EQ (litIndex (*group), -1) << "nonsense lights nothing";
    }
}

TEST (ColourEditorPills, aPopupClickNeverWritesThePill)
{
    auto b = build (46);
    auto* group = groupOf (b, 1);
    ASSERT_NE (group, nullptr);
    // The mouse handlers are public in juce::Component but protected in juce::Button, hence the
    // base reference.
    juce::Component& pill = *group->pills[2];
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto at = pill.getLocalBounds().getCentre().toFloat();
    pill.mouseDown (mouse (pill, at, right));
    pill.mouseUp (mouse (pill, at, right));
    EXPECT_EQ (b.fx->getParam (1), 0.0f);
    // The same pill at the same point now takes a left click, which shows that the right click was
    // refused for its button and not because it missed.
    pill.mouseDown (mouse (pill, at, leftButton));
    pill.mouseUp (mouse (pill, at, {}));
    EXPECT_EQ (b.fx->getParam (1), 2.0f) << "a plain click still works";
}
