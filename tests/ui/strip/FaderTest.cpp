/*
 * Feeds made-up mouse events, key presses and typed text to faders and compares the levels that
 * result. The first tests drive a bare slider in a plain parent, to pin down its law, its text
 * parsing and its drag and wheel rules. The later ones build whole strips, write starting levels
 * straight into the channel models, make a gesture on one control, then read the outcome from the
 * linked channels and their controls. GoogleTest builds a new fixture for each test, but the
 * reverseWheel flag lives outside the fixtures and has to be put back by hand.
 */
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/MessagePump.h"
#include "tests/support/StripControls.h"
#include "tests/ui/controls/ControlEvents.h"
#include "tests/ui/strip/StripFixture.h"
#include "ui/controls/KnobFlags.h"
#include "ui/strip/StripInternals.h"

#include <cmath>

using namespace controltest;

namespace
{
/** A fader set up as the strip sets it, 246 px high, in a parent that counts the wheels it is passed. */
struct FaderTest : ::testing::Test
{
    struct Scroller : juce::Component
    {
        // Does not call the base class, so a wheel that gets this far is counted and goes no
        // further up.
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    };

    // The height matters to the tests that work in pixels: the press offsets and the drag
    // distances below are chosen for a fader of 246 px.
    FaderTest()
    {
        fader.setSliderStyle (juce::Slider::LinearVertical);
        fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        fader.setValue (0.0, juce::dontSendNotification);
        parent.setSize (100, 300);
        parent.addAndMakeVisible (fader);
        fader.setBounds (10, 10, 30, 246);
    }
    // The flag outlives the fixture, so it is reset here too; left true, it would turn the wheel
    // direction round for whichever test runs next.
    ~FaderTest() override { reverseWheel = false; }

    // The y of the handle for the current value, in the fader's own coordinates. It moves with the
    // value, so a test that needs a fixed reference must store it before the gesture.
    float handleY() const { return fader.getPositionOfValue (fader.getValue()); }
    double proportion() { return fader.valueToProportionOfLength (fader.getValue()); }

    // Declared before the fader so that it is destroyed after it: the child leaves its parent
    // while the parent still exists.
    Scroller parent;
    FaderSection::FaderSlider fader;
};
} // namespace

TEST_F (FaderTest, theLawMapsBothWaysAndClampsItsEnds)
{
    struct Case
    {
        double proportion, db;
    };
    // The lowest stretch runs at 560 dB per unit of length: -96 + 560 x 0.05 = -68. Around 0 dB it
    // is 30 dB per unit: 0.85 is 0.05 above 0.8, giving 1.5. Proportions outside 0 to 1 end at -96
    // and 6.
    for (const auto& c : { Case { 0.75, -1.5 }, Case { 0.05, -68.0 }, Case { 0.85, 1.5 }, Case { 0.0, -96.0 }, Case { 1.0, 6.0 },
                           Case { 0.8, 0.0 }, Case { -0.5, -96.0 }, Case { 2.0, 6.0 } })
        EXPECT_NEAR (fader.proportionOfLengthToValue (c.proportion), c.db, 1e-9) << c.proportion;
    // The inverse on the same stretch: (-50 + 96) / 560 = 0.0821428571. Levels beyond the range,
    // -200 and 20, land on the ends 0 and 1.
    for (const auto& c : { Case { 0.0821428571, -50.0 }, Case { 0.46, -12.0 }, Case { 0.0, -96.0 }, Case { 1.0, 6.0 },
                           Case { 0.0, -200.0 }, Case { 1.0, 20.0 } })
        EXPECT_NEAR (fader.valueToProportionOfLength (c.db), c.proportion, 1e-9) << c.db;
}

TEST_F (FaderTest, typedLevelsAreReadOrIgnored)
{
    struct Case
    {
        const char* text;
        // Empty means the text is ignored and the level stays, which differs from a text that is
        // read as 0 dB.
        std::optional<double> db;
    };
    // Infinity in words means the bottom, with or without a minus sign, and finite numbers are
    // clamped to -96 and 6. A number too large for a double is ignored instead of clamped, so
    // "-1e999" does not become -96.
    const Case cases[] = {
        { "-inf", -96.0 },
        { "-I", -96.0 },
        { " -Inf ", -96.0 },
        { "inf", -96.0 },
        { "-100", -96.0 },
        { "12", 6.0 },
        { "-3 dB", -3.0 },
        { "1e-1", 0.1 },
        { "x5", 0.0 },
        { "abc", std::nullopt },
        { "", std::nullopt },
        { "nan5", std::nullopt },
        { "1e999", std::nullopt },
        { "-1e999", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FaderSection::FaderSlider::parseTyped (c.text), c.db) << '"' << c.text << '"';
}

TEST_F (FaderTest, onlyAPressOnTheHandleDragsAndTheHandleComesUnderThePointer)
{
    const auto y = handleY();
    // 24 px below the handle's centre is just outside its grip, while the 23 px used further down
    // is just inside. The refusal has to last for the whole gesture: the drag that follows must
    // not move the value either.
    fader.mouseDown (mouseAt (fader, { 15.0f, y + 24.0f }, left));
    EXPECT_FALSE (fader.dragAccepted);
    fader.mouseDrag (mouseAt (fader, { 15.0f, y + 60.0f }, left));
    fader.mouseUp (mouseAt (fader, { 15.0f, y + 60.0f }, {}));
    EXPECT_EQ (fader.getValue(), 0.0);

    fader.mouseDown (mouseAt (fader, { 15.0f, y - 23.0f }, left));
    EXPECT_TRUE (fader.dragAccepted);
    EXPECT_GT (fader.getValue(), 0.0); // jumped by the 23 px
    fader.mouseUp (mouseAt (fader, { 15.0f, y - 23.0f }, {}));
    EXPECT_FALSE (fader.dragAccepted);

    // In knob mode every plain press drags.
    fader.knobMode = true;
    // 240 is near the bottom of the 246 px while the value is above 0 dB, so this press is far
    // from where the handle would be.
    fader.mouseDown (mouseAt (fader, { 15.0f, 240.0f }, left));
    EXPECT_TRUE (fader.dragAccepted);
    fader.mouseUp (mouseAt (fader, { 15.0f, 240.0f }, {}));
}

TEST_F (FaderTest, commandDragMovesAQuarterAsFastWithoutAJump)
{
    struct Case
    {
        bool knob;
        double movedProportion;
    };
    for (const auto& c : { Case { false, 0.125 }, Case { true, 0.1 } })
    {
        fader.knobMode = c.knob;
        fader.setSliderStyle (c.knob ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::LinearVertical);
        // Starting below 0 dB means below 0.8 of the length, so a rise of 0.125 cannot reach the
        // top and be clamped.
        fader.setValue (-10.0, juce::dontSendNotification);
        const auto start = proportion();
        const auto y = handleY();
        fader.mouseDown (mouseAt (fader, { 15.0f, y }, leftCommand));
        EXPECT_EQ (fader.getValue(), -10.0); // a Command press does not move it
        EXPECT_TRUE (fader.dragAccepted);
        fader.mouseDrag (mouseAt (fader, { 15.0f, y }, leftCommand)); // the fine mode anchors here
        EXPECT_EQ (fader.getValue(), -10.0);
        fader.mouseDrag (mouseAt (fader, { 15.0f, y - 100.0f }, leftCommand));
        // A quarter of the plain movement for 100 px. The fader's full travel is 200 px: 100 / 200
        // / 4 = 0.125. The knob's is 250 px: 100 / 250 / 4 = 0.1.
        EXPECT_NEAR (proportion() - start, c.movedProportion, 0.002) << (c.knob ? "knob" : "fader");
        fader.mouseUp (mouseAt (fader, { 15.0f, y - 100.0f }, {}));
        // The release must end the fine mode, or the next case would begin with an old anchor.
        EXPECT_FALSE (fader.fineDragActive);
    }
}

TEST_F (FaderTest, shiftWheelStepsOneDecibelAndAPlainWheelScrollsTheParent)
{
    struct Case
    {
        double from;
        float delta;
        int mods;
        bool reverse;
        double expected;
    };
    // A notch counts by its direction, not its size: -0.3 still steps a full dB. Command makes the
    // step 0.1 dB, the reverse flag flips its sign, and at 6 and -96 the value stays put.
    const Case cases[] = {
        { 0.0, -1.0f, shift, false, -1.0 },
        { 0.0, -1.0f, shift | command, false, -0.1 },
        { 0.0, -1.0f, shift, true, 1.0 },
        { 0.0, -0.3f, shift, false, -1.0 },
        { 6.0, 1.0f, shift, false, 6.0 },
        { -96.0, -1.0f, shift, false, -96.0 },
    };
    for (const auto& c : cases)
    {
        reverseWheel = c.reverse;
        fader.setValue (c.from, juce::dontSendNotification);
        fader.mouseWheelMove (mouseAt (fader, { 15.0f, 100.0f }, juce::ModifierKeys (c.mods)), notch (c.delta));
        EXPECT_NEAR (fader.getValue(), c.expected, 1e-9) << c.from << " " << c.delta << " mods " << c.mods;
    }
    reverseWheel = false;

    fader.setValue (0.0, juce::dontSendNotification);
    fader.mouseWheelMove (mouseAt (fader, { 15.0f, 100.0f }, {}), notch (-1.0f));
    // One wheel after seven were sent also shows that the six Shift wheels were kept by the fader,
    // including the two that could not move it.
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (fader.getValue(), 0.0);
}

namespace
{
/** Two linked strips and a linked channel with none (StripFixture::linkedWithStripless). */
struct LinkedWithStripless : StripFixture
{
};

struct FaderStrips : StripFixture
{
    // The base fixture is set up first, because the row is built on it; the pointers in row are
    // null until placeRowOfThree fills them.
    void SetUp() override
    {
        StripFixture::SetUp();
        placeRowOfThree (parent, row, RowPlacement::onDesktop);
    }
    juce::Component parent;
    std::array<ChannelStrip*, 3> row {};
};
} // namespace

TEST_F (FaderStrips, optionClickOnTheReadoutMovesLinkedStripsByTheDifference)
{
    for (auto* s : row)
        s->setSelected (true);
    // These writes must reach one model each although all three strips are selected; the sums
    // below would not come out if they moved the linked ones as well.
    ChannelModelTestAccess::setFader (row[0]->channel().model(), -6.0);
    ChannelModelTestAccess::setFader (row[1]->channel().model(), -10.0);
    ChannelModelTestAccess::setFader (row[2]->channel().model(), 2.0);

    auto& box = StripControls::faderValueBox (*row[0]);
    box.mouseDown (mouseAt (box, { 5.0f, 5.0f }, leftOption));
    // The click takes the first strip from -6 to 0, a change of +6. The second goes from -10 to
    // -4; the third would go from 2 to 8 and stops at the top, 6.
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[0]).getValue(), 0.0);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[1]).getValue(), -4.0);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[2]).getValue(), 6.0);
    EXPECT_EQ (announced().back(), "0.0 dB");

    // Option-click on the fader itself sets all three to 0 dB.
    ChannelModelTestAccess::setFader (row[1]->channel().model(), -10.0);
    ChannelModelTestAccess::setFader (row[2]->channel().model(), 2.0);
    ChannelModelTestAccess::setFader (row[0]->channel().model(), -6.0);
    // Moving by the difference would give -4 and 6 again, so zeros on all three show that this
    // click sets the level itself.
    StripControls::fader (*row[0]).mouseDown (mouseAt (StripControls::fader (*row[0]), { 5.0f, 5.0f }, leftOption));
    for (auto* s : row)
        EXPECT_DOUBLE_EQ (StripControls::fader (*s).getValue(), 0.0);
}

TEST_F (FaderStrips, aSidewaysToggleDragPaintsThePassedStripsChannelsAndTheirLinkedOnes)
{
    // Audio 2 and 3 are selected together; a drag from Audio 1's mute over Audio 3 mutes Audio 3,
    // whose click reaches Audio 2; Audio 1 (the drag's own) is not clicked again.
    auto& [a, b, c] = row;
    b->setSelected (true);
    c->setSelected (true);
    auto& mute = StripInternals::of (*a).faderSection.muteButton;
    // A drag is reported to the component it began on, so the point over the third strip is
    // converted to the mute button's coordinates.
    const auto overThird = mute.getLocalPoint (c, juce::Point<float> (50.0f, 400.0f));
    // The handler is called directly, with no press before it, so a mute on Audio 1 could come
    // only from the paint itself.
    mute.onPaintDrag (mouseAt (mute, overThird, left), true);
    EXPECT_FALSE (a->channel().model().switches().mute);
    EXPECT_TRUE (b->channel().model().switches().mute) << "linked to the passed channel";
    EXPECT_TRUE (c->channel().model().switches().mute);
    EXPECT_TRUE (StripControls::muteButton (*b).getToggleState() && StripControls::muteButton (*c).getToggleState());

    // Over a strip already in the painted state nothing is clicked: its linked one keeps its own.
    ChannelModelTestAccess::setSwitch (b->channel().model(), &ChannelModel::Switches::mute, false);
    mute.onPaintDrag (mouseAt (mute, overThird, left), true);
    EXPECT_FALSE (b->channel().model().switches().mute);
}

// Each gesture of a fader reaches every linked channel on the mixer's linked law, whether a strip
// shows it or not: Audio 1 is moved, Audio 2 (a strip) and Audio 9 (no strip) are linked to it. A
// drag, a Shift wheel notch and the step buttons move them by the fader's own change; an option-click
// sets them all to 0 dB.
TEST_F (LinkedWithStripless, aFaderGestureReachesALinkedChannelWithNoStripAsItReachesTheLinkedStrip)
{
    struct Case
    {
        const char* what;
        std::function<void (ChannelStrip&)> gesture;
        // Picks the expected result: 0 dB for the linked channels, or their own start plus the
        // change of the moved fader.
        bool toZero;
    };
    const Case cases[] = {
        { "a drag", [] (ChannelStrip& s)
          {
              auto& fader = StripControls::fader (s);
              // Pressing at the handle's exact position gets the drag accepted without a jump, so
              // the 40 px are the whole movement.
              const float x = (float) fader.getWidth() / 2.0f, y = fader.getPositionOfValue (fader.getValue());
              fader.mouseDown (mouseAt (fader, { x, y }, left));
              fader.mouseDrag (mouseAt (fader, { x, y + 40.0f }, left));
              fader.mouseUp (mouseAt (fader, { x, y + 40.0f }, left));
          },
          false },
        { "a Shift wheel notch", [] (ChannelStrip& s)
          {
              auto& fader = StripControls::fader (s);
              fader.mouseWheelMove (mouseAt (fader, { 5.0f, 50.0f }, juce::ModifierKeys (shift)), notch (-1.0f));
          },
          false },
        { "the step down", [] (ChannelStrip& s)
          {
              // triggerClick posts the click instead of running it, so the message queue is pumped
              // before the level is read.
              StripControls::faderDownButton (s).triggerClick();
              testkit::pumpPostedCalls();
          },
          false },
        { "the step up", [] (ChannelStrip& s)
          {
              StripControls::faderUpButton (s).triggerClick();
              testkit::pumpPostedCalls();
          },
          false },
        { "an option-click", [] (ChannelStrip& s)
          {
              auto& fader = StripControls::fader (s);
              fader.mouseDown (mouseAt (fader, { 5.0f, 5.0f }, leftOption));
          },
          true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component parent;
        const auto [a, b, alone] = linkedWithStripless (parent);
        ChannelModelTestAccess::setFader (b.channel().model(), -10.0);
        ChannelModelTestAccess::setFader (alone.model(), -20.0);

        c.gesture (a);
        // Serves as the change as well as the new level, since Audio 1 starts at 0 dB. One notch
        // down gives -1, so the others must end at -11 and -21.
        const double moved = a.channel().settings().fader;
        if (! c.toZero)
        {
            // Without this, a gesture that did nothing would pass, as -10 + 0 and -20 + 0 are the
            // starting levels. The option-click is exempt because 0 is its proper result.
            ASSERT_NE (moved, 0.0) << "the gesture moved the fader it was made on";
        }
        EXPECT_DOUBLE_EQ (StripControls::fader (a).getValue(), moved);
        EXPECT_NEAR (b.channel().settings().fader, c.toZero ? 0.0 : -10.0 + moved, 1e-9) << "the linked strip";
        EXPECT_NEAR (StripControls::fader (b).getValue(), c.toZero ? 0.0 : -10.0 + moved, 1e-9) << "the linked strip's fader";
        EXPECT_NEAR (alone.settings().fader, c.toZero ? 0.0 : -20.0 + moved, 1e-9) << "the linked channel with no strip";
        // Done while parent is still alive, and so that the next case starts from new strips at
        // their default levels.
        strips.clear();
    }
}

// A drag or a Shift wheel notch on the pan, input gain or a filter knob reaches the linked channel with
// no strip as it reaches the linked strip: all three start where a new channel does, so each ends
// where the one moved did.
TEST_F (LinkedWithStripless, aKnobGestureReachesALinkedChannelWithNoStripAsItReachesTheLinkedStrip)
{
    const auto drag = [] (juce::Component& knob)
    {
        const juce::Point<float> centre ((float) knob.getWidth() / 2.0f, (float) knob.getHeight() / 2.0f);
        knob.mouseDown (mouseAt (knob, centre, left));
        knob.mouseDrag (mouseAt (knob, centre.translated (0.0f, -30.0f), left));
        knob.mouseUp (mouseAt (knob, centre.translated (0.0f, -30.0f), left));
    };
    const auto wheel = [] (juce::Component& knob, float delta)
    { knob.mouseWheelMove (mouseAt (knob, { 5.0f, 5.0f }, juce::ModifierKeys (shift)), notch (delta)); };
    struct Case
    {
        const char* what;
        std::function<void (ChannelStrip&)> gesture;
        // A plain function pointer is enough here because the readers capture nothing; the
        // gestures capture the two helpers above and need std::function.
        double (*read) (const Channel&);
    };
    const Case cases[] = {
        { "a pan drag", [&] (ChannelStrip& s)
          { drag (StripControls::panKnob (s)); },
          [] (const Channel& c)
          { return (double) c.settings().panValue; } },
        { "an input gain Shift notch", [&] (ChannelStrip& s)
          { wheel (StripControls::gainKnob (s), 1.0f); },
          [] (const Channel& c)
          { return (double) c.settings().inputGain; } },
        { "a high pass Shift notch", [&] (ChannelStrip& s)
          { wheel (StripControls::hpfKnob (s), 1.0f); },
          [] (const Channel& c)
          { return c.settings().hpf; } },
        { "a low pass Shift notch", [&] (ChannelStrip& s)
          { wheel (StripControls::lpfKnob (s), -1.0f); },
          [] (const Channel& c)
          { return c.settings().lpf; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component parent;
        const auto [a, b, alone] = linkedWithStripless (parent);
        const double start = c.read (a.channel());
        // The checks below compare end values, not changes, so they mean something only if the
        // channels start equal.
        ASSERT_EQ (c.read (alone), start);

        c.gesture (a);
        const double moved = c.read (a.channel());
        // A notch against the end of a knob's range would change nothing and let the linked checks
        // pass unproven, so the direction chosen in each case has to be one the knob can move in.
        ASSERT_NE (moved, start) << "the gesture moved the knob it was made on";
        EXPECT_NEAR (c.read (b.channel()), moved, 1e-6) << "the linked strip";
        EXPECT_NEAR (c.read (alone), moved, 1e-6) << "the linked channel with no strip";
        strips.clear();
    }
}

TEST_F (FaderStrips, theReadoutTypesALevelAndEscapeKeepsIt)
{
    auto& s = *row[0];
    auto& box = StripControls::faderValueBox (s);
    struct Case
    {
        const char* text;
        bool escape;
        double expected;
    };
    // The cases build on each other and their order matters: ignored text and Escape must leave
    // the level of the case before, so "abc" expects the -3 of "-3 dB" and the escaped "12"
    // expects the -96 of "-inf".
    for (const auto& c : { Case { "-3 dB", false, -3.0 }, Case { "abc", false, -3.0 }, Case { "nan5", false, -3.0 },
                           Case { "-inf", false, -96.0 }, Case { "12", true, -96.0 }, Case { "1e-1", false, 0.1 } })
    {
        StripControls::fader (s).mouseDoubleClick (mouseAt (StripControls::fader (s), { 5.0f, 5.0f }, left, 2));
        auto* editor = box.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr) << c.text;
        EXPECT_EQ (editor->getText(), box.editText());
        editor->setText (c.text, juce::dontSendNotification);
        editor->keyPressed (juce::KeyPress (c.escape ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
        // The editor may close in a later message, so the loop waits for it; the editor pointer
        // must not be used from here on.
        testkit::pumpUntil ([&]
                            { return box.getCurrentTextEditor() == nullptr; });
        EXPECT_DOUBLE_EQ (StripControls::fader (s).getValue(), c.expected) << c.text;
    }
    EXPECT_EQ (box.displayText(), "0.1");

    // Double-click with Option does not open the entry.
    StripControls::fader (s).mouseDoubleClick (mouseAt (StripControls::fader (s), { 5.0f, 5.0f }, leftOption, 2));
    EXPECT_EQ (box.getCurrentTextEditor(), nullptr);
}

TEST_F (FaderTest, theValueBoxIsARoundedBoxOutlinedInTheThemesDimText)
{
    FaderSection::FaderValueBox box (fader);
    box.setSize (60, 16);
    // Cleared to transparent, so a low alpha in a corner means the box painted little or nothing
    // there.
    juce::Image image (juce::Image::ARGB, 60, 16, true);
    {
        juce::Graphics g (image);
        box.paintEntireComponent (g, true);
    }
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 0x40) << "the corner is rounded off";
    const auto fill = juce::Colour (sectionBg).darker (0.4f);
    const auto inside = image.getPixelAt (4, 3);
    EXPECT_NEAR (inside.getRed(), fill.getRed(), 2);
    EXPECT_NEAR (inside.getGreen(), fill.getGreen(), 2);
    EXPECT_NEAR (inside.getBlue(), fill.getBlue(), 2);
    const auto edge = image.getPixelAt (30, 0);
    // The outline is the dim text colour at half strength, so the expected edge is that colour
    // laid over the fill.
    const auto outline = fill.overlaidWith (juce::Colour (textDim).withMultipliedAlpha (0.5f));
    EXPECT_GT (edge.getAlpha(), 0x80);
    EXPECT_NEAR (edge.getRed(), outline.getRed(), 24);
    // The tolerance of 24 above is wide enough that a plain fill might pass it, so the edge must
    // also differ visibly from the inside.
    EXPECT_GT (std::abs ((int) edge.getRed() - (int) inside.getRed()), 10) << "the top edge is the outline, not the fill";
}
