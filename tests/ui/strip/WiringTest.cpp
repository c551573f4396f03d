// The callbacks the strip installs on its children: linked strips, filters,
// exclusive and painted toggles, slot paint-drags, sends and presets.

#include "StripFixture.h"
#include "tests/support/StripControls.h"
#include "tests/ui/controls/ControlEvents.h"

#include "tests/mixer/ChannelModelTestAccess.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/TextHelpers.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Builds the event a component would get from the main mouse: pos and down are both in c's own
// coordinates, and c is at once the event's component and its originator. The drag distance a
// handler sees is pos minus down, so a press passes the same point twice and a drag keeps the
// point of its press. The click count is fixed at 1; the triple click further down takes its event
// from controltest::mouseAt instead.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods, juce::Point<float> down)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, false };
}

// Ctrl is the modifier JUCE reads as Command everywhere but on Apple systems, so leftCtrl stands
// for a Command-click in these tests. rightCtrl holds the same key with the other button, to show
// that the key alone is not enough.
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys leftCtrl (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys leftAlt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
const juce::ModifierKeys rightCtrl (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier);

/** Three strips side by side in a window on the desktop. */
struct Row : StripFixture
{
    // The base fixture is set up first, as the strips are placed on top of what it prepares. The
    // window has to be on the desktop because the toggle drag is worked out from screen positions.
    void SetUp() override
    {
        StripFixture::SetUp();
        placeRowOfThree (parent, row, RowPlacement::onDesktop);
    }

    // Undoes SetUp in reverse: the window leaves the desktop and lets go of its children before
    // the base fixture is torn down. removeAllChildren only detaches the strips and deletes none
    // of them.
    void TearDown() override
    {
        parent.removeFromDesktop();
        parent.removeAllChildren();
        StripFixture::TearDown();
    }

    // Calls the handlers directly, so everything the click sets off synchronously is done on
    // return and no message pump is needed. Press and release are at the same point, which makes
    // the drag distance zero and keeps this a click, not a swipe.
    void click (FaderSection::RoundToggle& b, juce::ModifierKeys mods)
    {
        const juce::Point<float> p (4.0f, 4.0f);
        b.mouseDown (mouseAt (b, p, mods, p));
        b.mouseUp (mouseAt (b, p, mods, p));
    }

    juce::Component parent;
    // Plain pointers that own nothing; they are null until SetUp has run.
    std::array<ChannelStrip*, 3> row {};
};

/** "# header|id text [ticked]" for each item of a flat menu. */
juce::String dumpMenuLines (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    // The iterator does not go into submenus, hence a flat menu only. Separators leave no trace in
    // the result, so two items with a separator between them come out as neighbours.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            lines.add ("# " + item.text);
        else if (! item.isSeparator)
            lines.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " ticked" : ""));
    }
    return lines.joinIntoString ("|");
}

// Gives all four insert slots the choice with id 2, in both places that know of it: the box gets
// an item with that id and the model gets the choice that refers to it.
void fillSlots (ChannelStrip& s)
{
    for (int k = 0; k < 4; ++k)
    {
        StripControls::insertBox (s, k).addItem ("EQ", 2);
        ChannelModelTestAccess::setInsertChoice (s.channel().model(), k, 2);
    }
}
} // namespace

TEST_F (Row, aFaderMoveOnASelectedStripMovesTheOthersByTheSameChangeClamped)
{
    // The two start values are chosen for the move of +3 that follows: 5 would become 8 and is
    // held at the fader's top of 6, while -20 has room and becomes -17.
    ChannelModelTestAccess::setFader (row[1]->channel().model(), 5.0);
    ChannelModelTestAccess::setFader (row[2]->channel().model(), -20.0);
    for (auto* s : row)
        s->setSelected (true);
    // The notification is synchronous, so the linked strips have moved by the time setValue
    // returns.
    StripControls::fader (*row[0]).setValue (3.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[1]).getValue(), 6.0);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[2]).getValue(), -17.0);
    EXPECT_DOUBLE_EQ (row[2]->channel().model().settings().fader, -17.0);

    row[2]->setSelected (false);
    // A move of -2, from 3 to 1. The second strip goes from 6 to 4, which shows that the part cut
    // off by the clamp is not remembered: counted from 8 it would now be at 6. The third strip is
    // no longer selected and stays at -17.
    StripControls::fader (*row[0]).setValue (1.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[1]).getValue(), 4.0);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[2]).getValue(), -17.0);

    // One press of the button is a step of 0.1 dB, and the new level is announced.
    StripControls::faderUpButton (*row[0]).onClick();
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[0]).getValue(), 1.1);
    EXPECT_EQ (announced().back(), "1.1 dB");
    ChannelModelTestAccess::setFader (row[0]->channel().model(), -95.95); // the readout needs no notification
    EXPECT_EQ (StripControls::faderValueBox (*row[0]).displayText(), "-inf");
    // While the box waits for a controller to learn, the prompt takes the place of the level,
    // whatever the fader's value is.
    StripControls::faderValueBox (*row[0]).learnWaiting = true;
    EXPECT_EQ (StripControls::faderValueBox (*row[0]).displayText(), "CC?");
}

TEST_F (Row, filtersKeepTheirOrderAndShowTheirFrequency)
{
    auto& s = *row[0];
    // Index 1 is the low-pass filter and index 0 the high-pass. With the low-pass at 2000 Hz,
    // raising the high-pass to 5000 would cross it, so the low-pass is pushed up to 5000 too.
    // Lowering the low-pass to 300 then pulls the high-pass down from 5000 in the same way.
    ChannelModelTestAccess::setFilter (s.channel().model(), 1, 2000.0);
    StripControls::hpfKnob (s).setValue (5000.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (StripControls::lpfKnob (s).getValue(), 5000.0);
    EXPECT_EQ (StripControls::lpfLabel (s).getText(), formatFrequency (5000.0));
    EXPECT_EQ (StripControls::hpfLabel (s).getText(), formatFrequency (5000.0));
    StripControls::lpfKnob (s).setValue (300.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (StripControls::hpfKnob (s).getValue(), 300.0);
    // 21 Hz still reads as a frequency; 20 Hz, one step lower, is the position where the high-pass
    // reads as off.
    StripControls::hpfKnob (s).setValue (21.0, juce::sendNotificationSync);
    EXPECT_EQ (StripControls::hpfLabel (s).getText(), "21 Hz");
    StripControls::hpfKnob (s).setValue (20.0, juce::sendNotificationSync);
    EXPECT_EQ (StripControls::hpfLabel (s).getText(), tr ("off"));
    EXPECT_TRUE (StripInternals::of (s).filterSection.filterLive[0]); // a change keeps the value on show for a while

    // A value set by code is not handed to the linked strips; a user gesture is.
    for (auto* r : row)
        r->setSelected (true);
    StripControls::hpfKnob (s).setValue (100.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (StripControls::hpfKnob (*row[1]).getValue(), 20.0);
    // The flag is what marks a change as the user's, so it is raised only around the one setValue.
    // The linked strips take the value itself and not the change: the knob goes from 100 to 120, a
    // step of 20, and the strips at 20 end at 120, not at 40. That differs from the fader, which
    // passes on its change.
    StripControls::hpfKnob (s).userGesture = true;
    StripControls::hpfKnob (s).setValue (120.0, juce::sendNotificationSync);
    StripControls::hpfKnob (s).userGesture = false;
    EXPECT_DOUBLE_EQ (StripControls::hpfKnob (*row[1]).getValue(), 120.0);
    EXPECT_DOUBLE_EQ (StripControls::hpfKnob (*row[2]).getValue(), 120.0);
}

TEST_F (Row, ctrlAndAltClicksOnSoloAreExclusive)
{
    // Ctrl turns on every solo but the clicked one, so the clicked strip is the one that stays
    // off.
    click (StripControls::soloButton (*row[1]), leftCtrl);
    EXPECT_TRUE (StripControls::soloButton (*row[0]).getToggleState());
    EXPECT_FALSE (StripControls::soloButton (*row[1]).getToggleState());
    EXPECT_TRUE (StripControls::soloButton (*row[2]).getToggleState());
    EXPECT_EQ (announced().back(), "Solo on every channel except Audio 2");

    // Alt does the opposite, and starts from the state the Ctrl click left: the outer two go off
    // and the clicked one comes on.
    click (StripControls::soloButton (*row[1]), leftAlt);
    EXPECT_FALSE (StripControls::soloButton (*row[0]).getToggleState());
    EXPECT_TRUE (StripControls::soloButton (*row[1]).getToggleState());
    EXPECT_FALSE (StripControls::soloButton (*row[2]).getToggleState());
    EXPECT_EQ (announced().back(), "Solo only on Audio 2");

    click (StripControls::soloButton (*row[1]), left); // a plain click toggles
    EXPECT_FALSE (StripControls::soloButton (*row[1]).getToggleState());
    EXPECT_EQ (announced().back(), "Solo Audio 2 off");
    click (StripControls::muteButton (*row[0]), rightCtrl); // the right button is never a modified click
    // Another strip's button is looked at because an exclusive click on the first strip would have
    // muted this one.
    EXPECT_FALSE (StripControls::muteButton (*row[2]).getToggleState());
}

TEST_F (Row, aSidewaysDragPaintsTheToggleAcrossTheStripsItPasses)
{
    auto& m = StripControls::muteButton (*row[0]);
    const juce::Point<float> down (5.0f, 5.0f);
    m.mouseDown (mouseAt (m, down, left, down));
    // Six pixels to the side are not yet a swipe: nothing is painted, and the pressed button has
    // not changed either.
    m.mouseDrag (mouseAt (m, { 11.0f, 5.0f }, left, down));
    for (auto* s : row)
        EXPECT_FALSE (StripControls::muteButton (*s).getToggleState());
    // Turns an x of the window into one of the pressed button, since drag events carry the
    // button's coordinates. With the button at x 20 of the window, for instance, 150 becomes 130.
    const auto toLocal = [&m] (int parentX)
    { return (float) (parentX - m.getScreenX() + m.getTopLevelComponent()->getScreenX()); };
    // x 150 falls in the second strip. Reaching it paints the pressed button as well as the second
    // strip's, and the third waits until the drag gets to 250.
    m.mouseDrag (mouseAt (m, { toLocal (150), 5.0f }, left, down));
    EXPECT_TRUE (m.getToggleState());
    EXPECT_TRUE (StripControls::muteButton (*row[1]).getToggleState());
    EXPECT_FALSE (StripControls::muteButton (*row[2]).getToggleState());
    m.mouseDrag (mouseAt (m, { toLocal (250), 5.0f }, left, down));
    EXPECT_TRUE (StripControls::muteButton (*row[2]).getToggleState());
    m.mouseUp (mouseAt (m, { toLocal (250), 5.0f }, left, down));
    EXPECT_TRUE (m.getToggleState()); // the release does not toggle it back
}

TEST_F (Row, aCtrlDragOverInsertSlotsPaintsBypassAndRestoresWhatItLeaves)
{
    auto& s = *row[0];
    fillSlots (s);
    // Index 2 is bypassed before the drag starts. This is what tells putting back a slot's earlier
    // state from simply switching it off when the drag retreats.
    ChannelModelTestAccess::setInsertBypassed (s.channel().model(), 2, true);
    auto& first = StripControls::insertBox (s, 0);
    const juce::Point<float> down (10.0f, 10.0f);

    // Right button with Ctrl: not a Command press here.
    first.mouseDown (mouseAt (first, down, rightCtrl, down));
    EXPECT_FALSE (StripInternals::of (s).switches.toggleSwipe.active);

    // The press alone starts the swipe and bypasses the slot under it, before any movement.
    first.mouseDown (mouseAt (first, down, leftCtrl, down));
    EXPECT_TRUE (StripInternals::of (s).switches.toggleSwipe.active);
    EXPECT_TRUE (StripControls::bypassButton (s, 0).getToggleState());
    // A single event jumps from the first slot to the last, so the slots in between have to be
    // painted too, though no event ever fell on them.
    first.mouseDrag (mouseAt (first, { 10.0f, 75.0f }, leftCtrl, down)); // over slot 4
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (StripControls::bypassButton (s, i).getToggleState()) << i;
    // The drag now covers indexes 0 and 1 only. Index 3 returns to off, while index 2 returns to
    // the bypass it had before the press, so it still reads on.
    first.mouseDrag (mouseAt (first, { 10.0f, 30.0f }, leftCtrl, down)); // back to slot 2
    EXPECT_TRUE (StripControls::bypassButton (s, 0).getToggleState());
    EXPECT_TRUE (StripControls::bypassButton (s, 1).getToggleState());
    EXPECT_TRUE (StripControls::bypassButton (s, 2).getToggleState()); // its own earlier state
    EXPECT_FALSE (StripControls::bypassButton (s, 3).getToggleState());
    first.mouseUp (mouseAt (first, { 10.0f, 30.0f }, leftCtrl, down));
    EXPECT_FALSE (StripInternals::of (s).switches.toggleSwipe.active);
    // The painted bypass has reached the engine's atomic flag as well as the button.
    EXPECT_TRUE (s.channel().engine().insertBypassed[1].load());
}

TEST_F (Row, anEmptiedSendGoesToItsFloor)
{
    auto& s = *row[0];
    StripControls::sendBox (s, 1).addItem ("Aux 1", 2);
    ChannelModelTestAccess::setSendChoice (s.channel().model(), 1, 2);
    StripControls::sendKnob (s, 1).setLevel (-10.0f);
    // Id 1 is the box's empty entry. Choosing it takes the send's level from -10 to the floor of
    // -96, so the old level is not left behind for the next send put in that slot.
    StripControls::sendBox (s, 1).setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (StripControls::sendKnob (s, 1).getLevel(), -96.0f);
}

TEST_F (Row, thePresetArrowsWrapAround)
{
    auto& s = *row[0];
    for (int i = 1; i <= 3; ++i)
        StripInternals::of (s).presetBox.addItem ("Preset " + juce::String (i), i);
    // The arrows go by this count and not by the number of items in the box: further down it is
    // set to 0 with three items still listed, and the arrow then leaves the selection where it is.
    StripInternals::of (s).presets.presetCount = 3;
    StripInternals::of (s).presetBox.setSelectedId (1, juce::dontSendNotification);
    // Ids run from 1 to presetCount, so one step back from 1 gives 3 and one step on from 3 gives
    // 1. presetSelectedId has to follow the box each time.
    StripInternals::of (s).presetPrevButton.onClick();
    EXPECT_EQ (StripInternals::of (s).presetBox.getSelectedId(), 3);
    EXPECT_EQ (StripInternals::of (s).presets.presetSelectedId, 3);
    StripInternals::of (s).presetNextButton.onClick();
    EXPECT_EQ (StripInternals::of (s).presetBox.getSelectedId(), 1);
    StripInternals::of (s).presets.presetCount = 0;
    StripInternals::of (s).presetPrevButton.onClick();
    EXPECT_EQ (StripInternals::of (s).presetBox.getSelectedId(), 1);
}

TEST_F (Row, gainAndPanChangesReachTheLinkedStrips)
{
    for (auto* s : row)
        s->setSelected (true);
    ChannelModelTestAccess::setInputGain (row[1]->channel().model(), 5.0); // the knob shows its channel's gain
    // A change of +2 from 0. The second strip would go from 5 to 7 and is held at the top of 6;
    // the third goes from 0 to 2.
    StripControls::gainKnob (*row[0]).setLevelFromUser (2.0f);
    EXPECT_EQ (StripControls::gainKnob (*row[1]).getLevel(), 6.0f);
    EXPECT_EQ (StripControls::gainKnob (*row[2]).getLevel(), 2.0f);
    // Three Shift + left keys on the pan: 30 to the left.
    auto& pan = StripControls::panKnob (*row[0]);
    for (int k = 0; k < 3; ++k)
        pan.keyPressed (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (StripControls::panKnob (*row[1]).pan, -30.0f);
    // Menu result 2 switches the pan knob to its width mode, and the linked knobs change mode
    // along with it.
    pan.handleMenuResult (2);
    EXPECT_TRUE (StripControls::panKnob (*row[2]).widthMode);
    pan.mouseDown (controltest::mouseAt (pan, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, 3)); // a triple click's reset
    EXPECT_EQ (StripControls::panKnob (*row[1]).pan, 0.0f);
}

TEST_F (Row, sendKnobsShareLevelMuteAndPositionWithTheLinkedStrips)
{
    for (auto* s : row)
        s->setSelected (true);
    ChannelModelTestAccess::setSendLevel (row[1]->channel().model(), 2, 10.0); // the knob shows its channel's level
    // The second strip would go from 10 to 16 and stops at the knob's top of 12. The third starts
    // from the floor of -96 like the first, so it ends at the same -90.
    StripControls::sendKnob (*row[0], 2).setLevelFromUser (-90.0f); // +6 from the floor
    EXPECT_EQ (StripControls::sendKnob (*row[1], 2).getLevel(), 12.0f);
    EXPECT_EQ (StripControls::sendKnob (*row[2], 2).getLevel(), -90.0f);
    // A Command-click mutes the send, which the knob shows by dimming; the linked strips' knobs
    // dim with it.
    StripControls::sendKnob (*row[0], 2).onCommandClick();
    for (auto* s : row)
        EXPECT_TRUE (StripControls::sendKnob (*s, 2).dimmed);
    // Index 2 is the third send. The position has to arrive in three places: the linked strip's
    // button, its engine flag and the tick in the menu.
    StripInternals::of (*row[0]).sends.setSendPre (2, true);
    EXPECT_TRUE (StripControls::sendPrePostButton (*row[2], 2).getToggleState());
    EXPECT_TRUE (row[2]->channel().engine().sendPre[2].load());
    EXPECT_EQ (dumpMenuLines (StripInternals::of (*row[0]).sends.buildSendKnobMenu (2)), "# Send position|1 Pre Fader ticked|2 Post Fader");
}

TEST_F (Row, aSendKnobsResetReachesTheLinkedStripsAndTheRestKeepTheirLevel)
{
    for (auto* s : { row[0], row[1] })
        s->setSelected (true);
    // The first call moves the first strip by +86, from -96 to -10, and its linked strip with it.
    // The second strip's own call therefore changes nothing, and all three stand at -10 before the
    // reset.
    for (auto* s : row)
        StripControls::sendKnob (*s, 1).setLevelFromUser (-10.0f);
    StripControls::sendKnob (*row[0], 1).onResetToDefault();
    EXPECT_EQ (StripControls::sendKnob (*row[1], 1).getLevel(), -96.0f);
    EXPECT_EQ (row[1]->channel().settings().sendLevel[1], -96.0);
    EXPECT_EQ (StripControls::sendKnob (*row[2], 1).getLevel(), -10.0f);
}

TEST_F (Row, theSendKnobsMenuOpensWithTheRowsOfTheStripsOtherMenus)
{
    // It was the one strip menu shown without a row height: 14-pixel rows beside the others' 30.
    // The look makes announcements wait for the program to be in front: the tests after this
    // one hear them as they did before it.
    const auto queryBefore = A11y::setForegroundQuery (nullptr);
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();
    ZantuMixLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    // Finds the open menu among the desktop's windows by the name JUCE gives its popup windows. It
    // returns null when no menu is showing, so the same function serves to wait for the menu to
    // open and to close.
    const auto menuWindow = []() -> juce::Component*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
                return c;
        return nullptr;
    };
    StripControls::sendKnob (*row[0], 1).onPopupMenu();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return menuWindow() != nullptr; }));
    // The rows are counted because the height check inside the loop would pass for a menu with no
    // rows at all.
    int rows = 0;
    for (auto* item : menuWindow()->getChildren())
    {
        ++rows;
        EXPECT_GE (item->getHeight(), 30);
    }
    EXPECT_EQ (rows, 3) << "the heading and the two positions";
    // Dismissal takes effect through the message loop, so the menu's window is waited out before
    // the look it was drawn with is replaced.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return menuWindow() == nullptr; }));
    juce::LookAndFeel::setDefaultLookAndFeel (&before);
    A11y::setForegroundQuery (queryBefore);
}

TEST_F (Row, aSlotChosenByTheUserGoesToTheLinkedStripsThatOfferIt)
{
    for (auto* s : row)
        s->setSelected (true);
    // Whether a linked slot takes the choice is the model's answer from what its menu lists,
    // not what its chooser holds now: the second strip's menu was built, with the item shown
    // under another text, the third's never was. Both take it and show it.
    StripInternals::of (*row[1]).insertMenus.refreshInsertSlotMenu (1);
    StripControls::insertBox (*row[1], 1).changeItemText (2, "Delay");
    // Stands for the user opening the menu, which also fills this box's list before id 2 is picked
    // from it. The later change to id 1 has no such call before it and stays on its own strip.
    StripControls::insertBox (*row[0], 1).onBeforePopup();
    StripControls::insertBox (*row[0], 1).setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (StripControls::insertBox (*row[1], 1).getSelectedId(), 2);
    EXPECT_EQ (StripControls::insertBox (*row[2], 1).getSelectedId(), 2);
    EXPECT_EQ (row[2]->channel().insertSlotId (1), 2);
    // Stops here if nothing was announced, since back() on an empty list is undefined.
    ASSERT_FALSE (announced().empty());
    EXPECT_EQ (announced().back(), "Plug-in also put in 2 other channels");

    StripControls::insertBox (*row[0], 1).setSelectedId (1, juce::sendNotificationSync); // set by code: stays here
    EXPECT_EQ (StripControls::insertBox (*row[1], 1).getSelectedId(), 2);
}

TEST_F (Row, resetsAndFineStepsStayWithinTheFaderAndLinkedBusesKeepTheirPhaseAndGain)
{
    auto& a = *row[0];
    auto& b = *row[1];
    auto& c = *row[2];
    auto& instrument = make (ChannelStrip::Instrument, 1);
    auto& master = make (ChannelStrip::Master, 1);
    for (auto* s : { &a, &b, &instrument })
        s->setSelected (true);

    // Option-click: this strip and its linked strips to 0 dB, none moving the others again.
    StripControls::fader (a).setValue (-5.0, juce::sendNotificationSync); // b and the instrument follow by -5
    // The third strip is not selected, so this move reaches no other strip, and the reset below
    // must leave it at -20.
    StripControls::fader (c).setValue (-20.0, juce::sendNotificationSync);
    ASSERT_EQ (StripControls::fader (b).getValue(), -5.0);
    StripControls::fader (a).onOptionClick (mouseAt (StripControls::fader (a), { 5.0f, 5.0f }, leftAlt, { 5.0f, 5.0f }));
    for (auto* s : { &a, &b, &instrument })
        EXPECT_EQ (StripControls::fader (*s).getValue(), 0.0);
    EXPECT_EQ (StripControls::fader (c).getValue(), -20.0);

    // The fine steps stop at the ends and say the level.
    StripControls::fader (c).setValue (-96.0, juce::sendNotificationSync);
    StripControls::faderUpButton (c).onClick();
    EXPECT_EQ (StripControls::fader (c).getValue(), -95.9);
    EXPECT_EQ (announced().back(), "-95.9 dB");
    StripControls::fader (c).setValue (6.0, juce::sendNotificationSync);
    StripControls::faderUpButton (c).onClick();
    EXPECT_EQ (StripControls::fader (c).getValue(), 6.0);

    // Phase and input gain carry to the linked Audio strips only.
    StripControls::phaseButton (a).setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (StripControls::phaseButton (b).getToggleState());
    EXPECT_FALSE (StripControls::phaseButton (instrument).getToggleState());
    // Read beforehand, so the check below does not depend on what gain an instrument strip starts
    // with.
    const auto instrumentGain = StripControls::gainKnob (instrument).getLevel();
    StripControls::gainKnob (a).setLevelFromUser (StripControls::gainKnob (a).getLevel() + 3.0f);
    EXPECT_EQ (StripControls::gainKnob (b).getLevel(), StripControls::gainKnob (a).getLevel());
    EXPECT_EQ (StripControls::gainKnob (instrument).getLevel(), instrumentGain);

    // Command-click on "M" mutes every other strip, the Master too.
    click (StripControls::muteButton (a), leftCtrl);
    // The exclusive click goes by the strips that exist and not by the selection: neither the
    // third strip nor the Master is selected, and both are muted.
    for (auto* s : { &b, &c, &instrument, &master })
        EXPECT_TRUE (StripControls::muteButton (*s).getToggleState());
    EXPECT_FALSE (StripControls::muteButton (a).getToggleState());

    // The learn menu of "S" offers Solo Safe, ticked while it is on; that of "M" does not.
    ChannelModelTestAccess::setSwitch (a.channel().model(), &ChannelModel::Switches::safe, true);
    // The text also fixes the order: the MIDI heading comes right after Solo Safe, apart from a
    // possible separator, which dumpMenuLines leaves out. The item's id stands before its text and
    // so plays no part in the match.
    EXPECT_TRUE (dumpMenuLines (StripInternals::of (a).learnMenus.learnMenu ("solo")).contains ("Solo Safe ticked|# MIDI"));
    EXPECT_FALSE (dumpMenuLines (StripInternals::of (a).learnMenus.learnMenu ("mute")).contains ("Solo Safe"));
}
