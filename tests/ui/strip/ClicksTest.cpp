/*
 * Sends synthetic presses, drags and menu results to a row of three channel strips and checks the
 * selection, control values and announcements that follow. The click tests call one listener or
 * menu handler directly, so no popup opens and JUCE's own event dispatch is not involved. The lift
 * tests replace the timer's clock, mouse position and button state with fixture members: a press
 * sets them and sends mouseDown, a tick changes them and calls the timer callback by hand, and
 * mouseUp ends the gesture. Those replacements live in a static member of the timer class, so they
 * have to be removed again at tear-down.
 */
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/StripControls.h"
#include "tests/ui/controls/ControlEvents.h"
#include "tests/ui/strip/MenuDump.h"
#include "tests/ui/strip/StripFixture.h"
#include "ui/look/Cursors.h"
#include "ui/strip/StripInternals.h"

using namespace controltest;

namespace
{
struct ClicksTest : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        // Fills row, which holds null pointers until here; the tests use row[0] to row[2] without
        // checking them.
        placeRowOfThree (parent, row, RowPlacement::offDesktop);
    }

    // Hands the press to one listener only. The target's own mouseDown and its other listeners do
    // not run, and no mouseUp follows, so whatever the test sees was done by that listener on the
    // press.
    static void click (juce::Component& target, juce::ModifierKeys mods, juce::MouseListener& listener)
    {
        listener.mouseDown (mouseAt (target, { 2.0f, 2.0f }, mods));
    }

    // Returns the flags in row order, so a single comparison such as { false, true, true } covers
    // both the strip that was clicked and the ones that should stay as they were.
    std::vector<bool> selection() const
    {
        std::vector<bool> out;
        for (auto* s : row)
            out.push_back (s->selected);
        return out;
    }

    juce::Component parent;
    std::array<ChannelStrip*, 3> row {};
};
} // namespace

TEST_F (ClicksTest, theLearnClickerFindsTheRegisteredControlByWalkingUp)
{
    auto& s = *row[0];
    // A stack object inside a strip that outlives it: the JUCE destructor takes a component out of
    // its parent, so the knob keeps no pointer to it after the test.
    juce::Label inside;
    StripControls::hpfKnob (s).addAndMakeVisible (inside);
    EXPECT_EQ (StripInternals::of (s).learnMenus.nameFor (&inside), "hpf");
    EXPECT_EQ (StripInternals::of (s).learnMenus.nameFor (&StripControls::lpfKnob (s)), "lpf");
    EXPECT_EQ (StripInternals::of (s).learnMenus.nameFor (&StripControls::soloButton (s)), "solo");
    juce::Component loose;
    s.addAndMakeVisible (loose);
    // The walk from here goes straight to the strip, which has no learn name itself, so it ends
    // without a result. The label above stops one step up, at the knob.
    EXPECT_EQ (StripInternals::of (s).learnMenus.nameFor (&loose), "");
    EXPECT_EQ (StripInternals::of (s).learnMenus.nameFor (&s), "");
}

TEST_F (ClicksTest, theFilterMenuTicksSidechainOnlyWithASourceAndSoloOffersSoloSafe)
{
    auto& s = *row[0];
    // A dumped item reads id, text, on or off, then ticked or nothing; "#" marks a heading and "-"
    // a separator. The key hint (61) is listed but disabled. Item texts contain "/" themselves, so
    // the joined string is fit for comparing whole, not for splitting.
    const auto learnItems = "# MIDI/1|MIDI / Key Learn|on|/61|" + tr ("Key: up   Shift: down   Option: reset") + "|off|"
                            + "/950|Set to Default (Alt + click)|on|";
    EXPECT_EQ (dumpMenu (StripInternals::of (s).learnMenus.filterScMenu (0)).joinIntoString ("/"), learnItems + "/-/200|Sidechain|on|");
    {
        // The settings are edited in a local copy and take effect when setFilterScSettings writes
        // them back for filter 1. Filter 0 is left without a source for the comparison below.
        auto sc = s.channel().filterSc (1);
        sc.src = 3;
        s.setFilterScSettings (1, sc);
    }
    EXPECT_EQ (dumpMenu (StripInternals::of (s).learnMenus.filterScMenu (1)).joinIntoString ("/"), learnItems + "/-/200|Sidechain|on|ticked");
    EXPECT_EQ (dumpMenu (StripInternals::of (s).learnMenus.filterScMenu (0)).joinIntoString ("/"), learnItems + "/-/200|Sidechain|on|"); // the other filter's own

    EXPECT_EQ (dumpMenu (StripInternals::of (s).learnMenus.learnMenu ("solo")).joinIntoString ("/"), "900|Solo Safe|on|/-/# MIDI/1|MIDI / Key Learn|on|");
    EXPECT_EQ (dumpMenu (StripInternals::of (s).learnMenus.learnMenu ("mute")).joinIntoString ("/"), "# MIDI/1|MIDI / Key Learn|on|") << "a switch: no key hint";

    // Passes the chosen id as the menu would on closing. 900 switches Solo Safe on here, and the
    // tests below rely on it staying on.
    StripInternals::of (s).learnMenus.handleLearnResult ("solo", 900);
    EXPECT_TRUE (StripControls::safeButton (s).getToggleState());
    EXPECT_EQ (announced().back(), "Solo Safe on");
    EXPECT_EQ (dumpMenu (StripInternals::of (s).learnMenus.learnMenu ("solo"))[0], "900|Solo Safe|on|ticked");
    // Pins the default only Alt + click reached: the knobs' menus set it too.
    EXPECT_TRUE (dumpMenu (StripInternals::of (s).learnMenus.learnMenu ("gain")).contains ("950|Set to Default (Alt + click)|on|"));
    // StringArray::contains matches whole entries, so the absence is checked on the joined text,
    // where the word would be found inside an entry too.
    EXPECT_FALSE (dumpMenu (StripInternals::of (s).learnMenus.learnMenu ("mute")).joinIntoString ("/").contains ("Default")) << "a switch has none";
    // The knob is moved off its default first; otherwise a reset that did nothing would pass as
    // well. The low-cut knob below goes to 300 for the same reason before it returns to 20.
    StripControls::gainKnob (s).setLevel (-12.0f);
    StripInternals::of (s).learnMenus.handleLearnResult ("gain", 950);
    EXPECT_EQ (StripControls::gainKnob (s).getLevel(), 0.0f);
    StripControls::hpfKnob (s).setValue (300.0);
    StripInternals::of (s).learnMenus.handleFilterScResult (0, 950);
    EXPECT_EQ (StripControls::hpfKnob (s).getValue(), 20.0);
    // Safe is still on from the solo menu. If the handler acted on 900 without regard to the
    // control's name, this call would switch it off and the next check would fail.
    StripInternals::of (s).learnMenus.handleLearnResult ("mute", 900); // not an item of that menu
    EXPECT_TRUE (StripControls::safeButton (s).getToggleState());
}

TEST_F (ClicksTest, aPlainClickOnAChildSelectsTheStripAloneAndModifiedClicksChangeNothing)
{
    row[1]->setSelected (true);
    row[2]->setSelected (true);
    struct Case
    {
        juce::ModifierKeys mods;
        std::vector<bool> selected;
    };
    // The cases share one selection and nothing resets it in between. The four that must change
    // nothing come first, each expecting the starting state; the plain left click is last because
    // it replaces that state with row[0] alone.
    for (const auto& c : { Case { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier),
                                  { false, true, true } },
                           Case { leftCommand, { false, true, true } },
                           Case { leftOption, { false, true, true } },
                           Case { right, { false, true, true } },
                           Case { left, { true, false, false } } })
    {
        click (StripControls::fader (*row[0]), c.mods, StripInternals::of (*row[0]).presses.childClickSelect);
        EXPECT_EQ (selection(), c.selected) << c.mods.getRawFlags();
    }
    EXPECT_EQ (anchor(), row[0]);

    // A click on an already selected strip keeps the others.
    row[1]->setSelected (true);
    // row[0] is still selected from the loop's last case, so this click finds it selected and
    // row[1] stays. The same click on an unselected strip cleared the others.
    click (StripControls::fader (*row[0]), left, StripInternals::of (*row[0]).presses.childClickSelect);
    EXPECT_EQ (selection(), (std::vector<bool> { true, true, false }));
    // The strip's own press is not this listener's.
    row[0]->setSelected (false);
    // The event's component is the strip itself, not a child. row[0] was deselected just before,
    // so a selection made by mistake would show.
    click (*row[0], left, StripInternals::of (*row[0]).presses.childClickSelect);
    EXPECT_FALSE (row[0]->selected);
}

TEST_F (ClicksTest, theUpButtonStopsAtSixDecibelsAndAnnouncesTheLevel)
{
    auto& s = *row[0];
    // Starts a tenth below the top, so a step that was not limited would overshoot: the press has
    // to end on 6.0 exactly, and a second press has to stay there. The value is set in the model,
    // so the button must work from the model's level.
    ChannelModelTestAccess::setFader (s.channel().model(), 5.9);
    // Calling onClick directly runs the handler at once, whereas triggerClick would post a message
    // and need the message loop.
    StripControls::faderUpButton (s).onClick();
    EXPECT_DOUBLE_EQ (StripControls::fader (s).getValue(), 6.0);
    EXPECT_EQ (announced().back(), "6.0 dB");
    StripControls::faderUpButton (s).onClick();
    EXPECT_DOUBLE_EQ (StripControls::fader (s).getValue(), 6.0);
}

namespace
{
/** The lift timer on a fake clock and mouse: a press on a section at 1000 ms, then ticks. */
struct LiftTest : ClicksTest
{
    void SetUp() override
    {
        ClicksTest::SetUp();
        // Three replacements in order: the clock in milliseconds, the mouse position on screen,
        // and whether the button is down. The last ignores the component it is asked about.
        StripPresses::LiftTimer::probe = { [this]
                                           { return nowMs; },
                                           [this]
                                           { return mouseOnScreen; },
                                           [this] (const juce::Component&)
                                           { return buttonDown; } };
    }

    void TearDown() override
    {
        // The lambdas capture this fixture, and GoogleTest makes a new one for each test. Left in
        // the static probe, they would point to a destroyed object.
        StripPresses::LiftTimer::probe = {};
        ClicksTest::TearDown();
    }

    // Sets the fake state before mouseDown so that the press starts from time 1000, and puts
    // buttonDown back to true if an earlier step released it. The probe needs screen coordinates
    // while the event takes strip coordinates, hence the conversion for one and not the other.
    void press (ChannelStrip& s, juce::Point<int> p, juce::ModifierKeys mods = left)
    {
        nowMs = 1000;
        buttonDown = true;
        mouseOnScreen = s.localPointToGlobal (p).toFloat();
        s.mouseDown (mouseAt (s, p.toFloat(), mods));
    }

    /** One tick with the mouse at p (strip coordinates), ms after the press. */
    void tickAt (ChannelStrip& s, juce::uint32 ms, juce::Point<int> p)
    {
        // Absolute fake time: 500 ms after the press is 1500.
        nowMs = 1000 + ms;
        mouseOnScreen = s.localPointToGlobal (p).toFloat();
        StripInternals::of (s).presses.liftTimer.timerCallback();
    }

    juce::uint32 nowMs = 0;
    juce::Point<float> mouseOnScreen;
    bool buttonDown = true;
};
} // namespace

TEST_F (LiftTest, aSectionHeldWithinSevenPixelsForHalfASecondLifts)
{
    auto& s = *row[0];
    const auto pan = StripInternals::of (s).bands.panArea;
    const auto at = pan.getCentre();
    struct Case
    {
        juce::uint32 ms;
        int dx, dy;
        bool lifted, stillPressed;
    };
    // Lifting needs 500 ms, inclusive, and a distance below 7 pixels truncated to a whole number.
    // An offset of 4/5 is 6.4, counts as 6 and lifts. Reaching 7 ends the press at once, even at
    // 300 ms, so holding on afterwards cannot lift.
    const Case cases[] = {
        { 499, 0, 0, false, true }, { 500, 0, 0, true, true }, { 500, 6, 0, true, true }, { 500, 4, 5, true, true }, { 300, 7, 0, false, false }, { 300, 5, 5, false, false }, // 7.07 truncates to 7
    };
    for (const auto& c : cases)
    {
        press (s, at);
        ASSERT_EQ (StripInternals::of (s).presses.pressedSection, 7); // Pan
        EXPECT_TRUE (StripInternals::of (s).presses.liftTimer.isTimerRunning());
        // Cleared after the press so that the exact list checked below holds just what the tick
        // announced.
        sink.entries.clear();
        tickAt (s, c.ms, at + juce::Point<int> (c.dx, c.dy));
        EXPECT_EQ (StripInternals::of (s).presses.sectionLifted, c.lifted) << c.ms << " ms, " << c.dx << "/" << c.dy;
        EXPECT_EQ (StripInternals::of (s).presses.pressedSection >= 0, c.stillPressed) << c.ms << " ms, " << c.dx << "/" << c.dy;
        // The timer runs only while the outcome is open: both a lift and a cancelled press stop
        // it.
        EXPECT_EQ (StripInternals::of (s).presses.liftTimer.isTimerRunning(), ! c.lifted && c.stillPressed);
        if (c.lifted)
        {
            // The offset is taken where the mouse is at the lift, not where it was pressed: with
            // 4/5 it is 5 pixels more than the distance from the section's top to its centre.
            EXPECT_EQ (StripInternals::of (s).presses.liftGrabOffset, at.y + c.dy - pan.getY());
            EXPECT_EQ (StripInternals::of (s).presses.liftMouseY, at.y + c.dy);
            EXPECT_EQ (StripInternals::of (s).presses.liftImage.getBounds().getWidth(), pan.getWidth());
            // No drop place has been chosen yet; the first drag sets one.
            EXPECT_EQ (StripInternals::of (s).presses.dropBeforeSection, -2);
            EXPECT_EQ (s.getMouseCursor(), ZantuLook::draggingHandCursor());
            EXPECT_EQ (announced(), (std::vector<juce::String> { "Section lifted: drag it, then release" }));
        }
        s.mouseUp (mouseAt (s, at.toFloat(), {}));
        EXPECT_FALSE (StripInternals::of (s).presses.liftTimer.isTimerRunning());
        EXPECT_FALSE (StripInternals::of (s).presses.sectionLifted);
    }

    // A released button stops the poll; a Shift press or one outside every section never starts it.
    press (s, at);
    // 600 ms without movement would lift, so the released button alone must prevent it.
    buttonDown = false;
    tickAt (s, 600, at);
    EXPECT_FALSE (StripInternals::of (s).presses.sectionLifted);
    EXPECT_FALSE (StripInternals::of (s).presses.liftTimer.isTimerRunning());
    s.mouseUp (mouseAt (s, at.toFloat(), {}));
    press (s, at, left.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (StripInternals::of (s).presses.pressedSection, -1);
    EXPECT_FALSE (StripInternals::of (s).presses.liftTimer.isTimerRunning());
    s.mouseUp (mouseAt (s, at.toFloat(), {}));
}

// At a UI zoom the lifted section's picture is taken at the zoom's scale, so it is as sharp as
// the strip it leaves. (It was taken at 1x and drawn enlarged, its texts blurred at 125 %.)
TEST_F (LiftTest, aLiftedSectionsPictureIsTakenAtTheUiZoomsScale)
{
    auto& s = *row[0];
    const auto pan = StripInternals::of (s).bands.panArea;
    juce::Desktop::getInstance().setGlobalScaleFactor (1.25f);
    press (s, pan.getCentre());
    tickAt (s, 500, pan.getCentre());
    // The scale belongs to the whole process. It is restored before the first ASSERT, because a
    // failing ASSERT leaves the test at once and would pass 1.25 on to later tests.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    ASSERT_TRUE (StripInternals::of (s).presses.sectionLifted);
    EXPECT_FLOAT_EQ (StripInternals::of (s).presses.liftScale, 1.25f);
    // The image is measured in scaled pixels: a section 100 wide gives an image 125 wide.
    EXPECT_EQ (StripInternals::of (s).presses.liftImage.getWidth(), juce::roundToInt ((float) pan.getWidth() * 1.25f));
    EXPECT_EQ (StripInternals::of (s).presses.liftImage.getHeight(), juce::roundToInt ((float) pan.getHeight() * 1.25f));
}
TEST_F (LiftTest, aLiftedSectionDropsBeforeTheSectionUnderTheMouseAndNotWhereItWas)
{
    auto& s = *row[0];
    const auto before = StripView::sectionOrderText();
    auto lift = [&]
    {
        press (s, StripInternals::of (s).bands.panArea.getCentre());
        tickAt (s, 500, StripInternals::of (s).bands.panArea.getCentre());
        ASSERT_TRUE (StripInternals::of (s).presses.sectionLifted);
    };

    // Released without a drag, or dragged within its own place: the order stays.
    lift();
    // No drag came before this release, so there is no drop place and the order is left alone.
    s.mouseUp (mouseAt (s, StripInternals::of (s).bands.panArea.getCentre().toFloat(), {}));
    lift();
    s.mouseDrag (mouseAt (s, { 50.0f, (float) StripInternals::of (s).bands.panArea.getY() + 2.0f }, left));
    EXPECT_EQ (StripInternals::of (s).presses.dropBeforeSection, 9); // the fader, which already follows the pan
    s.mouseUp (mouseAt (s, StripInternals::of (s).bands.panArea.getCentre().toFloat(), {}));
    EXPECT_EQ (StripView::sectionOrderText(), before);
    const auto texts = announced();
    // Counted over the whole list because each lift speaks as well, so looking at the last text
    // alone could miss a move announced earlier.
    EXPECT_EQ (std::count (texts.begin(), texts.end(), juce::String ("Section moved")), 0);

    // Dragged above the upper half of the output section: the pan lands before it.
    lift();
    // Two pixels below the top edge lies in the upper half, which selects the place before the
    // output section (6) rather than after it.
    s.mouseDrag (mouseAt (s, { 50.0f, (float) StripInternals::of (s).bands.outputArea.getY() + 2.0f }, left));
    EXPECT_EQ (StripInternals::of (s).presses.dropBeforeSection, 6);
    s.mouseUp (mouseAt (s, { 50.0f, (float) StripInternals::of (s).bands.outputArea.getY() + 2.0f }, {}));
    EXPECT_FALSE (StripInternals::of (s).presses.sectionLifted);
    EXPECT_EQ (StripInternals::of (s).presses.pressedSection, -1);
    EXPECT_FALSE (StripInternals::of (s).presses.liftImage.isValid());
    const auto& order = StripView::sectionOrder();
    const auto panAt = std::find (order.begin(), order.end(), 7);
    // Both iterators are checked against end() because the next check dereferences the entry after
    // the pan; without that, a pan in last place would read past the order.
    ASSERT_NE (panAt, order.end());
    ASSERT_NE (std::next (panAt), order.end());
    EXPECT_EQ (*std::next (panAt), 6);
    EXPECT_EQ (announced().back(), "Section moved");
}
