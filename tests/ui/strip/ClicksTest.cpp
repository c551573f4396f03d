#include "tests/ui/controls/ControlEvents.h"
#include "tests/ui/strip/MenuDump.h"
#include "tests/ui/strip/StripFixture.h"

using namespace controltest;

namespace
{
struct ClicksTest : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        placeRowOfThree (parent, row, RowPlacement::offDesktop);
    }

    static void click (juce::Component& target, juce::ModifierKeys mods, juce::MouseListener& listener)
    {
        listener.mouseDown (mouseAt (target, { 2.0f, 2.0f }, mods));
    }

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
    juce::Label inside;
    s.hpfKnob.addAndMakeVisible (inside);
    EXPECT_EQ (s.learnClicker.nameFor (&inside), "hpf");
    EXPECT_EQ (s.learnClicker.nameFor (&s.lpfKnob), "lpf");
    EXPECT_EQ (s.learnClicker.nameFor (&s.soloButton), "solo");
    juce::Component loose;
    s.addAndMakeVisible (loose);
    EXPECT_EQ (s.learnClicker.nameFor (&loose), "");
    EXPECT_EQ (s.learnClicker.nameFor (&s), "");
}

TEST_F (ClicksTest, theFilterMenuTicksSidechainOnlyWithASourceAndSoloOffersSoloSafe)
{
    auto& s = *row[0];
    EXPECT_EQ (dumpMenu (s.filterScMenu (0)), (juce::StringArray { "# MIDI", "-", "200|Sidechain|on|" }));
    s.lpfSc.src = 3;
    EXPECT_EQ (dumpMenu (s.filterScMenu (1)), (juce::StringArray { "# MIDI", "-", "200|Sidechain|on|ticked" }));
    EXPECT_EQ (dumpMenu (s.filterScMenu (0)).joinIntoString ("/"), "# MIDI/-/200|Sidechain|on|"); // the other filter's own

    EXPECT_EQ (dumpMenu (s.learnMenu ("solo")), (juce::StringArray { "900|Solo Safe|on|", "-", "# MIDI" }));
    EXPECT_EQ (dumpMenu (s.learnMenu ("mute")), (juce::StringArray { "# MIDI" }));

    s.handleLearnResult ("solo", 900);
    EXPECT_TRUE (s.safeButton.getToggleState());
    EXPECT_EQ (announced().back(), "Solo Safe on");
    EXPECT_EQ (dumpMenu (s.learnMenu ("solo"))[0], "900|Solo Safe|on|ticked");
    s.handleLearnResult ("mute", 900); // not an item of that menu
    EXPECT_TRUE (s.safeButton.getToggleState());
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
    for (const auto& c : { Case { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier),
                                  { false, true, true } },
                           Case { leftCommand, { false, true, true } },
                           Case { leftOption, { false, true, true } },
                           Case { right, { false, true, true } },
                           Case { left, { true, false, false } } })
    {
        click (row[0]->fader, c.mods, row[0]->childClickSelect);
        EXPECT_EQ (selection(), c.selected) << c.mods.getRawFlags();
    }
    EXPECT_EQ (ChannelStrip::selectionAnchor, row[0]);

    // A click on an already selected strip keeps the others.
    row[1]->setSelected (true);
    click (row[0]->fader, left, row[0]->childClickSelect);
    EXPECT_EQ (selection(), (std::vector<bool> { true, true, false }));
    // The strip's own press is not this listener's.
    row[0]->setSelected (false);
    click (*row[0], left, row[0]->childClickSelect);
    EXPECT_FALSE (row[0]->selected);
}

TEST_F (ClicksTest, theUpButtonStopsAtSixDecibelsAndAnnouncesTheLevel)
{
    auto& s = *row[0];
    s.fader.setValue (5.9, juce::dontSendNotification);
    s.faderUpButton.onClick();
    EXPECT_DOUBLE_EQ (s.fader.getValue(), 6.0);
    EXPECT_EQ (announced().back(), "6.0 dB");
    s.faderUpButton.onClick();
    EXPECT_DOUBLE_EQ (s.fader.getValue(), 6.0);
}
