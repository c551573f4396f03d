// The callbacks the strip installs on its children: linked strips, filters,
// exclusive and painted toggles, slot paint-drags, sends and presets.

#include "StripFixture.h"

#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/TextHelpers.h"

namespace
{
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods, juce::Point<float> down)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, false };
}

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys leftCtrl (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys leftAlt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
const juce::ModifierKeys rightCtrl (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier);

/** Three strips side by side in a window on the desktop. */
struct Row : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        placeRowOfThree (parent, row, RowPlacement::onDesktop);
    }

    void TearDown() override
    {
        parent.removeFromDesktop();
        parent.removeAllChildren();
        StripFixture::TearDown();
    }

    void click (FaderSection::RoundToggle& b, juce::ModifierKeys mods)
    {
        const juce::Point<float> p (4.0f, 4.0f);
        b.mouseDown (mouseAt (b, p, mods, p));
        b.mouseUp (mouseAt (b, p, mods, p));
    }

    juce::Component parent;
    std::array<ChannelStrip*, 3> row {};
};

/** "# header|id text [ticked]" for each item of a flat menu. */
juce::String dumpMenuLines (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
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

void fillSlots (ChannelStrip& s)
{
    for (int k = 0; k < 4; ++k)
    {
        s.insertsSection.insertBoxes[(size_t) k].addItem ("EQ", 2);
        s.channel().model().setInsertChoice (k, 2);
    }
}
} // namespace

TEST_F (Row, aFaderMoveOnASelectedStripMovesTheOthersByTheSameChangeClamped)
{
    row[1]->channel().model().setFader (5.0);
    row[1]->faderSection.lastFaderDb = 5.0;
    row[2]->channel().model().setFader (-20.0);
    row[2]->faderSection.lastFaderDb = -20.0;
    for (auto* s : row)
        s->setSelected (true);
    row[0]->faderSection.fader.setValue (3.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (row[1]->faderSection.fader.getValue(), 6.0);
    EXPECT_DOUBLE_EQ (row[2]->faderSection.fader.getValue(), -17.0);
    EXPECT_DOUBLE_EQ (row[2]->faderSection.lastFaderDb, -17.0);

    row[2]->setSelected (false);
    row[0]->faderSection.fader.setValue (1.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (row[1]->faderSection.fader.getValue(), 4.0);
    EXPECT_DOUBLE_EQ (row[2]->faderSection.fader.getValue(), -17.0);

    row[0]->faderSection.faderUpButton.onClick();
    EXPECT_DOUBLE_EQ (row[0]->faderSection.fader.getValue(), 1.1);
    EXPECT_EQ (announced().back(), "1.1 dB");
    row[0]->channel().model().setFader (-95.95); // the readout needs no notification
    EXPECT_EQ (row[0]->faderSection.faderValueBox.displayText(), "-inf");
    row[0]->faderSection.faderValueBox.learnWaiting = true;
    EXPECT_EQ (row[0]->faderSection.faderValueBox.displayText(), "CC?");
}

TEST_F (Row, filtersKeepTheirOrderAndShowTheirFrequency)
{
    auto& s = *row[0];
    s.channel().model().setFilter (1, 2000.0);
    s.filterSection.hpfKnob.setValue (5000.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (s.filterSection.lpfKnob.getValue(), 5000.0);
    EXPECT_EQ (s.filterSection.lpfLabel.getText(), formatFrequency (5000.0));
    EXPECT_EQ (s.filterSection.hpfLabel.getText(), formatFrequency (5000.0));
    s.filterSection.lpfKnob.setValue (300.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (s.filterSection.hpfKnob.getValue(), 300.0);
    s.filterSection.hpfKnob.setValue (21.0, juce::sendNotificationSync);
    EXPECT_EQ (s.filterSection.hpfLabel.getText(), "21 Hz");
    s.filterSection.hpfKnob.setValue (20.0, juce::sendNotificationSync);
    EXPECT_EQ (s.filterSection.hpfLabel.getText(), tr ("off"));
    EXPECT_TRUE (s.filterSection.filterLive[0]); // a change keeps the value on show for a while

    // A value set by code is not handed to the linked strips; a user gesture is.
    for (auto* r : row)
        r->setSelected (true);
    s.filterSection.hpfKnob.setValue (100.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (row[1]->filterSection.hpfKnob.getValue(), 20.0);
    s.filterSection.hpfKnob.userGesture = true;
    s.filterSection.hpfKnob.setValue (120.0, juce::sendNotificationSync);
    s.filterSection.hpfKnob.userGesture = false;
    EXPECT_DOUBLE_EQ (row[1]->filterSection.hpfKnob.getValue(), 120.0);
    EXPECT_DOUBLE_EQ (row[2]->filterSection.hpfKnob.getValue(), 120.0);
}

TEST_F (Row, ctrlAndAltClicksOnSoloAreExclusive)
{
    click (row[1]->faderSection.soloButton, leftCtrl);
    EXPECT_TRUE (row[0]->faderSection.soloButton.getToggleState());
    EXPECT_FALSE (row[1]->faderSection.soloButton.getToggleState());
    EXPECT_TRUE (row[2]->faderSection.soloButton.getToggleState());
    EXPECT_EQ (announced().back(), "Solo on every channel except Audio 2");

    click (row[1]->faderSection.soloButton, leftAlt);
    EXPECT_FALSE (row[0]->faderSection.soloButton.getToggleState());
    EXPECT_TRUE (row[1]->faderSection.soloButton.getToggleState());
    EXPECT_FALSE (row[2]->faderSection.soloButton.getToggleState());
    EXPECT_EQ (announced().back(), "Solo only on Audio 2");

    click (row[1]->faderSection.soloButton, left); // a plain click toggles
    EXPECT_FALSE (row[1]->faderSection.soloButton.getToggleState());
    EXPECT_EQ (announced().back(), "Solo Audio 2 off");
    click (row[0]->faderSection.muteButton, rightCtrl); // the right button is never a modified click
    EXPECT_FALSE (row[2]->faderSection.muteButton.getToggleState());
}

TEST_F (Row, aSidewaysDragPaintsTheToggleAcrossTheStripsItPasses)
{
    auto& m = row[0]->faderSection.muteButton;
    const juce::Point<float> down (5.0f, 5.0f);
    m.mouseDown (mouseAt (m, down, left, down));
    m.mouseDrag (mouseAt (m, { 11.0f, 5.0f }, left, down));
    for (auto* s : row)
        EXPECT_FALSE (s->faderSection.muteButton.getToggleState());
    const auto toLocal = [&m] (int parentX)
    { return (float) (parentX - m.getScreenX() + m.getTopLevelComponent()->getScreenX()); };
    m.mouseDrag (mouseAt (m, { toLocal (150), 5.0f }, left, down));
    EXPECT_TRUE (m.getToggleState());
    EXPECT_TRUE (row[1]->faderSection.muteButton.getToggleState());
    EXPECT_FALSE (row[2]->faderSection.muteButton.getToggleState());
    m.mouseDrag (mouseAt (m, { toLocal (250), 5.0f }, left, down));
    EXPECT_TRUE (row[2]->faderSection.muteButton.getToggleState());
    m.mouseUp (mouseAt (m, { toLocal (250), 5.0f }, left, down));
    EXPECT_TRUE (m.getToggleState()); // the release does not toggle it back
}

TEST_F (Row, aCtrlDragOverInsertSlotsPaintsBypassAndRestoresWhatItLeaves)
{
    auto& s = *row[0];
    fillSlots (s);
    s.channel().model().setInsertBypassed (2, true);
    auto& first = s.insertsSection.insertBoxes[0];
    const juce::Point<float> down (10.0f, 10.0f);

    // Right button with Ctrl: not a Command press here.
    first.mouseDown (mouseAt (first, down, rightCtrl, down));
    EXPECT_FALSE (s.switches.toggleSwipe.active);

    first.mouseDown (mouseAt (first, down, leftCtrl, down));
    EXPECT_TRUE (s.switches.toggleSwipe.active);
    EXPECT_TRUE (s.insertsSection.bypassButtons[0].getToggleState());
    first.mouseDrag (mouseAt (first, { 10.0f, 75.0f }, leftCtrl, down)); // over slot 4
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (s.insertsSection.bypassButtons[(size_t) i].getToggleState()) << i;
    first.mouseDrag (mouseAt (first, { 10.0f, 30.0f }, leftCtrl, down)); // back to slot 2
    EXPECT_TRUE (s.insertsSection.bypassButtons[0].getToggleState());
    EXPECT_TRUE (s.insertsSection.bypassButtons[1].getToggleState());
    EXPECT_TRUE (s.insertsSection.bypassButtons[2].getToggleState()); // its own earlier state
    EXPECT_FALSE (s.insertsSection.bypassButtons[3].getToggleState());
    first.mouseUp (mouseAt (first, { 10.0f, 30.0f }, leftCtrl, down));
    EXPECT_FALSE (s.switches.toggleSwipe.active);
    EXPECT_TRUE (s.channel().engine().insertBypassed[1].load());
}

TEST_F (Row, anEmptiedSendGoesToItsFloor)
{
    auto& s = *row[0];
    s.sends.sendBoxes[1].addItem ("Aux 1", 2);
    s.channel().model().setSendChoice (1, 2);
    s.sends.sendKnobs[1].setLevel (-10.0f);
    s.sends.sendBoxes[1].setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (s.sends.sendKnobs[1].getLevel(), -96.0f);
}

TEST_F (Row, thePresetArrowsWrapAround)
{
    auto& s = *row[0];
    for (int i = 1; i <= 3; ++i)
        s.presetBox.addItem ("Preset " + juce::String (i), i);
    s.presets.presetCount = 3;
    s.presetBox.setSelectedId (1, juce::dontSendNotification);
    s.presetPrevButton.onClick();
    EXPECT_EQ (s.presetBox.getSelectedId(), 3);
    EXPECT_EQ (s.presets.presetSelectedId, 3);
    s.presetNextButton.onClick();
    EXPECT_EQ (s.presetBox.getSelectedId(), 1);
    s.presets.presetCount = 0;
    s.presetPrevButton.onClick();
    EXPECT_EQ (s.presetBox.getSelectedId(), 1);
}

TEST_F (Row, gainAndPanChangesReachTheLinkedStrips)
{
    for (auto* s : row)
        s->setSelected (true);
    row[1]->inputSection.gainKnob.setLevel (5.0f);
    row[0]->inputSection.gainKnob.setLevelFromUser (2.0f);
    EXPECT_EQ (row[1]->inputSection.gainKnob.getLevel(), 6.0f);
    EXPECT_EQ (row[2]->inputSection.gainKnob.getLevel(), 2.0f);
    row[0]->faderSection.panKnob.onPanDelta (-30.4f);
    EXPECT_EQ (row[1]->faderSection.panKnob.pan, -30.0f);
    row[0]->faderSection.panKnob.onModeOperation (2);
    EXPECT_TRUE (row[2]->faderSection.panKnob.widthMode);
    row[0]->faderSection.panKnob.onReset (true);
    EXPECT_EQ (row[1]->faderSection.panKnob.pan, 0.0f);
}

TEST_F (Row, sendKnobsShareLevelMuteAndPositionWithTheLinkedStrips)
{
    for (auto* s : row)
        s->setSelected (true);
    row[1]->sends.sendKnobs[2].setLevel (10.0f);
    row[0]->sends.sendKnobs[2].setLevelFromUser (-90.0f); // +6 from the floor
    EXPECT_EQ (row[1]->sends.sendKnobs[2].getLevel(), 12.0f);
    EXPECT_EQ (row[2]->sends.sendKnobs[2].getLevel(), -90.0f);
    row[0]->sends.sendKnobs[2].onCommandClick();
    for (auto* s : row)
        EXPECT_TRUE (s->sends.sendKnobs[2].dimmed);
    row[0]->sends.setSendPre (2, true);
    EXPECT_TRUE (row[2]->sends.sendPrePostButtons[2].getToggleState());
    EXPECT_TRUE (row[2]->channel().engine().sendPre[2].load());
    EXPECT_EQ (dumpMenuLines (row[0]->sends.buildSendKnobMenu (2)), "# Send position|1 Pre Fader ticked|2 Post Fader");
}

TEST_F (Row, theSendKnobsMenuOpensWithTheRowsOfTheStripsOtherMenus)
{
    // It was the one strip menu shown without a row height: 14-pixel rows beside the others' 30.
    ZantuMixLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const auto menuWindow = []() -> juce::Component*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
                return c;
        return nullptr;
    };
    row[0]->sends.sendKnobs[1].onPopupMenu();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return menuWindow() != nullptr; }));
    int rows = 0;
    for (auto* item : menuWindow()->getChildren())
    {
        ++rows;
        EXPECT_GE (item->getHeight(), 30);
    }
    EXPECT_EQ (rows, 3) << "the heading and the two positions";
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return menuWindow() == nullptr; }));
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST_F (Row, aSlotChosenByTheUserGoesToTheLinkedStripsThatOfferIt)
{
    for (auto* s : row)
    {
        s->insertMenus.refreshInsertSlotMenu (1); // the effect menus as the slots show them
        s->setSelected (true);
    }
    row[2]->insertsSection.insertBoxes[1].changeItemText (2, "Delay"); // does not hold that item
    row[0]->insertsSection.insertBoxes[1].onBeforePopup();
    row[0]->insertsSection.insertBoxes[1].setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (row[1]->insertsSection.insertBoxes[1].getSelectedId(), 2);
    EXPECT_EQ (row[2]->insertsSection.insertBoxes[1].getSelectedId(), 1);
    EXPECT_EQ (announced().back(), "Plug-in also put in 1 other channel");

    row[0]->insertsSection.insertBoxes[1].setSelectedId (1, juce::sendNotificationSync); // set by code: stays here
    EXPECT_EQ (row[1]->insertsSection.insertBoxes[1].getSelectedId(), 2);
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
    a.faderSection.fader.setValue (-5.0, juce::sendNotificationSync); // b and the instrument follow by -5
    c.faderSection.fader.setValue (-20.0, juce::sendNotificationSync);
    ASSERT_EQ (b.faderSection.fader.getValue(), -5.0);
    a.faderSection.fader.onOptionClick (mouseAt (a.faderSection.fader, { 5.0f, 5.0f }, leftAlt, { 5.0f, 5.0f }));
    for (auto* s : { &a, &b, &instrument })
        EXPECT_EQ (s->faderSection.fader.getValue(), 0.0);
    EXPECT_EQ (c.faderSection.fader.getValue(), -20.0);

    // The fine steps stop at the ends and say the level.
    c.faderSection.fader.setValue (-96.0, juce::sendNotificationSync);
    c.faderSection.faderUpButton.onClick();
    EXPECT_EQ (c.faderSection.fader.getValue(), -95.9);
    EXPECT_EQ (announced().back(), "-95.9 dB");
    c.faderSection.fader.setValue (6.0, juce::sendNotificationSync);
    c.faderSection.faderUpButton.onClick();
    EXPECT_EQ (c.faderSection.fader.getValue(), 6.0);

    // Phase and input gain carry to the linked Audio strips only.
    a.inputSection.invButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (b.inputSection.invButton.getToggleState());
    EXPECT_FALSE (instrument.inputSection.invButton.getToggleState());
    const auto instrumentGain = instrument.inputSection.gainKnob.getLevel();
    a.inputSection.gainKnob.setLevelFromUser (a.inputSection.gainKnob.getLevel() + 3.0f);
    EXPECT_EQ (b.inputSection.gainKnob.getLevel(), a.inputSection.gainKnob.getLevel());
    EXPECT_EQ (instrument.inputSection.gainKnob.getLevel(), instrumentGain);

    // Command-click on "M" mutes every other strip, the Master too.
    click (a.faderSection.muteButton, leftCtrl);
    for (auto* s : { &b, &c, &instrument, &master })
        EXPECT_TRUE (s->faderSection.muteButton.getToggleState());
    EXPECT_FALSE (a.faderSection.muteButton.getToggleState());

    // The learn menu of "S" offers Solo Safe, ticked while it is on; that of "M" does not.
    a.channel().model().setSwitch (&ChannelModel::Switches::safe, true);
    EXPECT_TRUE (dumpMenuLines (a.learnMenus.learnMenu ("solo")).contains ("Solo Safe ticked|# MIDI"));
    EXPECT_FALSE (dumpMenuLines (a.learnMenus.learnMenu ("mute")).contains ("Solo Safe"));
}
