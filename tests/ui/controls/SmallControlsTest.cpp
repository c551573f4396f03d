/*
 * Checks the mouse and wheel handling of two sliders, a queue that spreads list rebuilds over
 * timer ticks, and a listener that turns a change message into a function call. The slider tests
 * pass hand-made events straight to the handlers, using rigs whose sizes turn pixels into round
 * values. The queue is a single shared instance, so QueueRig gives it recording hooks and a fake
 * clock and takes them away again in its destructor. Ticks are made by calling timerCallback
 * directly, and no test here runs a message loop.
 */
#include "ui/controls/ChangeForwarder.h"
#include "ui/controls/FineSlider.h"
#include "ui/controls/ListRebuildQueue.h"
#include "ui/controls/ShiftWheelOnly.h"

#include <gtest/gtest.h>

namespace
{
// Builds an event at x, halfway down the component. The press position passed in is the event's
// own, so getDistanceFromDragStart() reads 0 each time and a slider has to remember for itself
// where the drag began.
juce::MouseEvent mouseAt (juce::Component& c, float x, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> pos (x, c.getHeight() * 0.5f);
    return { source, pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), pos,
             juce::Time::getCurrentTime(), 1, false };
}

const juce::ModifierKeys noMods;
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys leftWithCommand (juce::ModifierKeys::leftButtonModifier
                                          | juce::ModifierKeys::commandModifier);

struct FineSliderRig
{
    FineSliderRig()
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // No interval is set, so the snapping to tenths in the fine drags comes from FineSlider
        // and not from the range. With 100 px for 100 units, a pixel is one unit at normal speed.
        slider.setRange (0.0, 100.0);
        slider.setValue (50.0, juce::dontSendNotification);
        slider.setBounds (0, 0, 110, 20); // span 100 px
    }

    SideDocks::FineSlider slider;
};
} // namespace

// The span is the width less 10 px: 110 gives 100 and 12 gives 2. Drag distances are divided by
// it, so it must not reach 0.
TEST (FineSlider, spanIsOnePixelBelowTwelvePixels)
{
    EXPECT_EQ (SideDocks::FineSlider::dragSpan (11), 1);
    EXPECT_EQ (SideDocks::FineSlider::dragSpan (12), 2);
    EXPECT_EQ (SideDocks::FineSlider::dragSpan (110), 100);
}

TEST (FineSlider, commandDragIsThreeAndAHalfTimesFinerAndSnapsToTenths)
{
    FineSliderRig rig;
    // A Command press leaves the value where it is. The slider does not jump to x = 20, and the
    // drag counts on from 50.
    rig.slider.mouseDown (mouseAt (rig.slider, 20.0f, leftWithCommand));
    rig.slider.mouseDrag (mouseAt (rig.slider, 55.0f, leftWithCommand));
    // 35 px over 3.5 x 100 px is a tenth of the range.
    EXPECT_NEAR (rig.slider.getValue(), 60.0, 1.0e-9);

    rig.slider.mouseDrag (mouseAt (rig.slider, 56.0f, leftWithCommand));
    EXPECT_NEAR (rig.slider.getValue(), 60.3, 1.0e-9); // 1/3.5 = 0.2857, snapped to a tenth
    rig.slider.mouseUp (mouseAt (rig.slider, 56.0f, leftWithCommand));
}

TEST (FineSlider, releasingCommandMidDragContinuesWithoutAJump)
{
    FineSliderRig rig;
    rig.slider.mouseDown (mouseAt (rig.slider, 20.0f, leftWithCommand));
    rig.slider.mouseDrag (mouseAt (rig.slider, 55.0f, leftWithCommand));
    // 60 at this point. The checks below are relative to it and pass through 70 to end on 80.
    const auto before = rig.slider.getValue();

    // Command let go at the same point: re-anchored, no change.
    rig.slider.mouseDrag (mouseAt (rig.slider, 55.0f, leftButton));
    EXPECT_NEAR (rig.slider.getValue(), before, 1.0e-9);

    // Then at normal speed: 10 px is 10 % of the range.
    rig.slider.mouseDrag (mouseAt (rig.slider, 65.0f, leftButton));
    EXPECT_NEAR (rig.slider.getValue(), before + 10.0, 1.0e-9);

    // Pressing Command again mid-drag re-anchors too.
    rig.slider.mouseDrag (mouseAt (rig.slider, 65.0f, leftWithCommand));
    EXPECT_NEAR (rig.slider.getValue(), before + 10.0, 1.0e-9);
    // Another 35 px of fine drag, again a tenth of the range, counted from the 70 held when
    // Command went down.
    rig.slider.mouseDrag (mouseAt (rig.slider, 100.0f, leftWithCommand));
    EXPECT_NEAR (rig.slider.getValue(), before + 20.0, 1.0e-9);
    rig.slider.mouseUp (mouseAt (rig.slider, 100.0f, leftWithCommand));
}

namespace
{
// A slider inside a scrolling view. The content is 2000 px high in a view of 200, so a wheel event
// that reaches the viewport has room to move it.
struct WheelRig
{
    WheelRig()
    {
        slider.setRange (0.0, 10.0, 0.1);
        slider.setValue (5.0, juce::dontSendNotification);
        slider.setBounds (0, 0, 100, 20);
        content.setBounds (0, 0, 200, 2000);
        content.addAndMakeVisible (slider);
        // The false keeps ownership here: content is a member of the rig, and the viewport must
        // not delete it.
        viewport.setViewedComponent (&content, false);
        viewport.setBounds (0, 0, 200, 200);
    }

    void wheel (float deltaY, juce::ModifierKeys mods)
    {
        // The three flags are reversed, smooth and inertial. All false makes this an ordinary
        // notched wheel.
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        slider.mouseWheelMove (mouseAt (slider, 10.0f, mods), details);
    }

    juce::Viewport viewport;
    juce::Component content;
    RecorderUi::ShiftWheelOnly<juce::Slider> slider;
};
} // namespace

TEST (ShiftWheelOnly, plainWheelScrollsTheViewAndShiftWheelMovesByOne)
{
    WheelRig rig;
    // Downwards, because the view starts at the top, where an upward turn would leave the position
    // at 0 even if it arrived.
    rig.wheel (-0.5f, noMods);
    EXPECT_EQ (rig.slider.getValue(), 5.0);
    EXPECT_GT (rig.viewport.getViewPositionY(), 0);

    // Shift moves by 1, ten of the slider's 0.1 intervals. With Command added it moves by a single
    // interval, from 5.0 to 5.1.
    rig.wheel (0.5f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (rig.slider.getValue(), 6.0, 1.0e-9);
    rig.wheel (-0.5f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (rig.slider.getValue(), 5.0, 1.0e-9);
    rig.wheel (0.5f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier));
    EXPECT_NEAR (rig.slider.getValue(), 5.1, 1.0e-9);

    // The same upward turn now lowers the value: 5.1 - 1 = 4.1. The switch is not part of the
    // slider, so it is put back for later tests.
    reverseWheel = true;
    rig.wheel (0.5f, juce::ModifierKeys::shiftModifier);
    reverseWheel = false;
    EXPECT_NEAR (rig.slider.getValue(), 4.1, 1.0e-9);
}

namespace
{
struct QueueRig
{
    QueueRig()
    {
        auto& q = ListRebuildQueue::instance();
        // Notes the strip and moves the fake clock on, so a rebuild appears to take msPerRebuild
        // without any waiting.
        q.rebuildInputs = [this] (ListRebuildTarget& s)
        {
            inputs.push_back (&s);
            nowMs += msPerRebuild;
        };
        q.rebuildSends = [this] (ListRebuildTarget& s)
        { sends.push_back (&s); };
        q.clockMs = [this]
        { return nowMs; };
    }

    // The hooks capture this, so they have to be replaced before the rig is gone. The queue is
    // drained only after that, so leftovers are not recorded and the next test starts from an
    // empty queue.
    ~QueueRig()
    {
        auto& q = ListRebuildQueue::instance();
        q.rebuildInputs = nullptr;
        q.rebuildSends = nullptr;
        q.clockMs = []
        { return juce::Time::getMillisecondCounterHiRes(); };
        while (q.queuedCount() > 0)
            q.timerCallback();
    }

    double nowMs = 1000.0;
    double msPerRebuild = 0.0;
    std::vector<ListRebuildTarget*> inputs, sends;
};
} // namespace

TEST (ListRebuildQueue, aStripQueuedTwiceRebuildsOnceWithTheFlagsMerged)
{
    QueueRig rig;
    ListRebuildTarget a, b;
    ListRebuildQueue::queue (a, false);
    // Adds no second entry and does not move a behind later strips. It only turns on the send
    // flag, so one tick rebuilds both lists of a, then the inputs of b.
    ListRebuildQueue::queue (a, true);
    ListRebuildQueue::queue (b, false);
    auto& q = ListRebuildQueue::instance();
    EXPECT_EQ (q.queuedCount(), 2u);
    EXPECT_TRUE (q.isTicking());

    q.timerCallback();
    EXPECT_EQ (rig.inputs, (std::vector<ListRebuildTarget*> { &a, &b }));
    EXPECT_EQ (rig.sends, (std::vector<ListRebuildTarget*> { &a }));
    EXPECT_FALSE (a.rebuildPending || a.sendListsToo || b.rebuildPending);
    EXPECT_FALSE (q.isTicking());
}

TEST (ListRebuildQueue, stopsAfterEightMillisecondsButHandlesOneStripEachTick)
{
    QueueRig rig;
    rig.msPerRebuild = 20.0; // every rebuild overruns the budget on its own
    ListRebuildTarget strips[3];
    for (auto& s : strips)
        ListRebuildQueue::queue (s, false);

    auto& q = ListRebuildQueue::instance();
    q.timerCallback();
    EXPECT_EQ (rig.inputs.size(), 1u);
    q.timerCallback();
    EXPECT_EQ (rig.inputs.size(), 2u);

    rig.msPerRebuild = 3.0; // 3 + 3 + 3 >= 8: the third would start after the budget
    ListRebuildTarget more[3];
    for (auto& s : more)
        ListRebuildQueue::queue (s, false);
    // Four strips are waiting, one left from the first three and these. Rebuilds begin at 0, 3 and
    // 6 ms. After the third the clock stands at 9, past the 8 ms budget, so the fourth waits: 2 +
    // 3 = 5 recorded, and the timer keeps running.
    q.timerCallback();
    EXPECT_EQ (rig.inputs.size(), 5u);
    EXPECT_TRUE (q.isTicking());
}

TEST (ListRebuildQueue, dropsStripsDeletedWhileWaiting)
{
    QueueRig rig;
    auto gone = std::make_unique<ListRebuildTarget>();
    ListRebuildTarget kept;
    ListRebuildQueue::queue (*gone, true);
    ListRebuildQueue::queue (kept, false);
    // Deleted while still queued. Its entry must go too, or the tick would pass a dangling pointer
    // to the hooks.
    gone.reset();
    ListRebuildQueue::instance().timerCallback();
    EXPECT_EQ (rig.inputs, (std::vector<ListRebuildTarget*> { &kept }));
    EXPECT_TRUE (rig.sends.empty());
}

TEST (ChangeForwarder, callsItsFunctionOnChange)
{
    int calls = 0;
    ChangeForwarder forwarder ([&]
                               { ++calls; });
    juce::ChangeBroadcaster broadcaster;
    broadcaster.addChangeListener (&forwarder);
    // Synchronous, so the listener has run by the time this call returns.
    broadcaster.sendSynchronousChangeMessage();
    broadcaster.removeChangeListener (&forwarder);
    EXPECT_EQ (calls, 1);
}
