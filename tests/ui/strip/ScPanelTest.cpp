// The strip's side of the sidechain filter panel: its defaults, the sources
// it offers, a source that would loop on a linked strip, the filters'
// crossing rule, "off" texts and the live labels' hold on a fake clock.

#include "RoutingFixture.h"
#include "tests/support/StripControls.h"

#include "mixer/RouteNames.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "ui/controls/FilterScPanel.h"
#include "ui/look/text/TextHelpers.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Gives the tests a parent component for their strips and makes sure that a fake clock put into
// FilterSection does not outlive the test that set it.
struct ScPanel : RoutingFixture
{
    void TearDown() override
    {
        // The clock is a static member shared by the whole process, and the hold tests install
        // lambdas that capture a local variable by reference. Left in place, such a lambda would
        // read a dead variable in a later test.
        FilterSection::filterClockMs = []
        { return juce::Time::getMillisecondCounterHiRes(); };
        RoutingFixture::TearDown();
    }
    juce::Component mixer;
};
} // namespace

TEST_F (ScPanel, aNewStripsPanelShowsTheDefaultsAndTheSourcesItMayUse)
{
    // This strip's output and the next one's input meet on bus 3, so a already feeds fed. Taking
    // fed as a's sidechain source would close a loop, which is why its item is disabled below.
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 7003); // into bus 3
    auto& fed = add (mixer, ChannelStrip::Audio, 2, 15, 1); // from bus 3
    auto& free = add (mixer, ChannelStrip::Audio, 3, 17, 1);
    add (mixer, ChannelStrip::Group, 1, 17, 1);
    add (mixer, ChannelStrip::Master, 1, 17, 10);
    add (mixer, ChannelStrip::Audio, 4, 17, 1).setChannelName ({});
    auto& vca = add (mixer, ChannelStrip::Aux, 1, 17, 1);
    vca.channel().setLink (&ChannelModel::Links::vcaHead, true);
    // With a name of its own, the VCA cannot be missing from the list merely because nameless
    // strips are left out.
    vca.setChannelName ("VCA 1");

    auto shown = StripInternals::of (a).scPanel.makeFilterScPanel (0);
    EXPECT_EQ (shown->getWidth(), 290);
    EXPECT_EQ (shown->getHeight(), 335);
    auto* panel = StripInternals::of (a).scPanel.lastScPanel.getComponent();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getSourceBox().getText(), "None");
    const auto& s = panel->getSettings();
    EXPECT_EQ (s.source, 0);
    EXPECT_EQ ((std::array<double, 5> { s.amount, s.range, s.threshold, s.attack, s.release }),
               (std::array<double, 5> { 0.0, 3.0, -34.0, 15.0, 400.0 }));
    EXPECT_TRUE (panel->getCaption().getParentComponent() != nullptr);

    auto& box = panel->getSourceBox();
    // Rows and ids differ: getItemText takes a row and isItemEnabled an id, and the offered strips
    // have ids from 100. Row 1 is id 100 and row 2 is id 101. A source that would loop stays
    // listed but cannot be picked.
    EXPECT_EQ (box.getNumItems(), 3) << "None, the fed strip and the free one; no self, Group, Master, VCA or nameless strip";
    EXPECT_EQ (box.getItemText (1), fed.channel().identity().name);
    EXPECT_FALSE (box.isItemEnabled (100)) << "A feeds it";
    EXPECT_EQ (box.getItemText (2), free.channel().identity().name);
    EXPECT_TRUE (box.isItemEnabled (101));
}

TEST_F (ScPanel, aSourceThatWouldLoopOnALinkedStripLeavesItsSettings)
{
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);
    auto& b = add (mixer, ChannelStrip::Audio, 2, 17, 1);
    a.setSelected (true);
    b.setSelected (true);
    // Index 1 is the low-pass filter and 0 the high-pass, here as in filterSc and
    // filterHoldUntilMs.
    auto shown = StripInternals::of (b).scPanel.makeFilterScPanel (1);
    auto& box = StripInternals::of (b).scPanel.lastScPanel->getSourceBox();
    // A strip is not offered to itself, so the first id in b's list is a. The synchronous
    // notification lets the choice reach the models before they are read.
    box.setSelectedId (100, juce::sendNotificationSync); // A
    EXPECT_EQ (b.channel().filterSc (1).src, channelCode (0, 1));
    EXPECT_EQ (a.channel().filterSc (1).src, 0) << "A would listen to itself";
}

TEST_F (ScPanel, aSourceReachesALinkedChannelWithNoStripAsItReachesTheLinkedStrips)
{
    // Regression: a source reached only the linked channels with a strip.
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);
    auto& b = add (mixer, ChannelStrip::Audio, 2, 17, 1);
    add (mixer, ChannelStrip::Audio, 3, 17, 1);
    auto& alone = mixerModel[mixerModel.append (std::make_shared<Channel> (ChannelStrip::Audio, 9))];
    a.setSelected (true);
    b.setSelected (true);
    // With no strip to call setSelected on, the channel joins the selection through the model's
    // own holder.
    mixerModel.selection().add (mixerModel.holder (mixerModel.indexOf (&alone)));
    auto shown = StripInternals::of (a).scPanel.makeFilterScPanel (0);
    auto& box = StripInternals::of (a).scPanel.lastScPanel->getSourceBox();
    box.setSelectedId (101, juce::sendNotificationSync); // Audio 3
    EXPECT_EQ (a.channel().filterSc (0).src, channelCode (0, 3));
    EXPECT_EQ (b.channel().filterSc (0).src, channelCode (0, 3));
    EXPECT_EQ (alone.filterSc (0).src, channelCode (0, 3));
    // The engine keeps its own atomic copy of the source, so the stored setting alone would not
    // prove that the change arrived.
    EXPECT_EQ (alone.engine().hpfSc.src.load(), channelCode (0, 3));
}

TEST_F (ScPanel, filterLabelsCrossingAndTheirHold)
{
    double now = 10000.0;
    // Captured by reference, so adding to now moves the section's time without any waiting.
    FilterSection::filterClockMs = [&now]
    { return now; };
    auto& a = make();
    StripInternals::of (a).filterSection.filterHoldUntilMs = {};

    struct Case
    {
        int filter;
        double hz;
        const char* text;
    };
    // Near its open end a filter reads "off": the high-pass at 20.5 Hz, but no longer at 21, and
    // the low-pass at 19950 Hz.
    for (const auto& c : std::vector<Case> { { 0, 20.5, "off" }, { 0, 21.0, "21 Hz" }, { 1, 19950.0, "off" }, { 0, 440.0, "440 Hz" } })
    {
        (c.filter == 0 ? StripControls::hpfKnob (a) : StripControls::lpfKnob (a)).setValue (c.hz, juce::sendNotificationSync);
        EXPECT_EQ ((c.filter == 0 ? StripControls::hpfLabel (a) : StripControls::lpfLabel (a)).getText(), c.text) << c.hz;
    }

    StripInternals::of (a).filterSection.filterHoldUntilMs = {};
    ChannelModelTestAccess::setFilter (a.channel().model(), 1, 1000.0);
    // The high-pass moves above the low-pass, which stands at 1000 Hz, so the crossing rule has to
    // raise the low-pass to 2000 Hz.
    StripControls::hpfKnob (a).setValue (2000.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (StripControls::lpfKnob (a).getValue(), 2000.0) << "the low-pass is pushed up";
    EXPECT_EQ (StripControls::lpfLabel (a).getText(), formatFrequency (2000.0));
    EXPECT_EQ (StripInternals::of (a).filterSection.filterHoldUntilMs[1], 0.0) << "the knob moved by the rule gets no hold";
    EXPECT_TRUE (StripControls::hpfLabel (a).isVisible());
    // The change came at 10000 ms and holds its label until 11500. At 11499 the label still shows,
    // and at 11501 it is gone. isLiveFeedbackDue is called for its effect on the labels, so its
    // result is ignored.
    now += 1499.0;
    StripInternals::of (a).filterSection.isLiveFeedbackDue();
    EXPECT_TRUE (StripControls::hpfLabel (a).isVisible());
    now += 2.0;
    StripInternals::of (a).filterSection.isLiveFeedbackDue();
    EXPECT_FALSE (StripControls::hpfLabel (a).isVisible()) << "1.5 s after the change";

    auto settings = a.channel().captureSettings();
    settings.hpf = 300.0;
    a.applySettings (settings);
    EXPECT_FALSE (StripControls::hpfLabel (a).isVisible()) << "a restore shows no label";
}

TEST_F (ScPanel, aCutoffCarriedToALinkedStripHoldsItsLabelAsItsOwnChangeWould)
{
    double now = 10000.0;
    FilterSection::filterClockMs = [&now]
    { return now; };
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, 1);
    auto& b = add (mixer, ChannelStrip::Audio, 2, 17, 1);
    a.setSelected (true);
    b.setSelected (true);
    ChannelModelTestAccess::setFilter (b.channel().model(), 1, 1000.0);
    StripInternals::of (b).filterSection.filterHoldUntilMs = {};
    // With the hold times cleared, this pass hides the label, so only the carried change can show
    // it again.
    StripInternals::of (b).filterSection.isLiveFeedbackDue();
    ASSERT_FALSE (StripControls::hpfLabel (b).isVisible());

    // The flag is up for this one change only, marking it as the user's own move.
    StripControls::hpfKnob (a).userGesture = true;
    StripControls::hpfKnob (a).setValue (2000.0, juce::sendNotificationSync);
    StripControls::hpfKnob (a).userGesture = false;
    EXPECT_DOUBLE_EQ (StripControls::hpfKnob (b).getValue(), 2000.0);
    EXPECT_DOUBLE_EQ (StripControls::lpfKnob (b).getValue(), 2000.0) << "the low-pass is pushed up";
    EXPECT_EQ (StripControls::lpfLabel (b).getText(), formatFrequency (2000.0));
    EXPECT_TRUE (StripControls::hpfLabel (b).isVisible()) << "the carried cutoff is held";
    EXPECT_EQ (StripInternals::of (b).filterSection.filterHoldUntilMs[1], 0.0) << "the knob moved by the rule gets no hold";
    now += 1501.0;
    StripInternals::of (b).filterSection.isLiveFeedbackDue();
    EXPECT_FALSE (StripControls::hpfLabel (b).isVisible());
}
