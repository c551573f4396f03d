// A gesture on a strip's input, filter, send, insert or meter control is one edit of its
// channel, which the mixer model spreads by the linked law: a linked channel with no strip takes
// the same change as a linked strip's channel does.

#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/StripControls.h"
#include "tests/ui/controls/ControlEvents.h"
#include "tests/ui/strip/StripFixture.h"
#include "ui/strip/StripInternals.h"

#include <functional>

using namespace controltest;

namespace
{
struct LinkedGestures : StripFixture
{
    /** The strip fixture's two linked strips and linked channel with none, each with send 1
        going to bus 1 (a shown send with a target, whose knob and switches work). */
    LinkedThree linkedWithStripless()
    {
        const auto three = StripFixture::linkedWithStripless (parent);
        for (auto* c : { &three.a.channel(), &three.b.channel(), &three.alone })
            ChannelModelTestAccess::setSendChoice (c->model(), 0, 2);
        return three;
    }

    juce::Component parent;
};

void drag (juce::Component& knob)
{
    const juce::Point<float> centre ((float) knob.getWidth() / 2.0f, (float) knob.getHeight() / 2.0f);
    knob.mouseDown (mouseAt (knob, centre, left));
    knob.mouseDrag (mouseAt (knob, centre.translated (30.0f, -30.0f), left));
    knob.mouseUp (mouseAt (knob, centre.translated (30.0f, -30.0f), left));
}
} // namespace

TEST_F (LinkedGestures, eachSectionsGestureGivesALinkedChannelWithNoStripWhatItGivesTheLinkedStrip)
{
    struct Case
    {
        const char* what;
        std::function<void (ChannelStrip&)> gesture;
        double (*read) (const Channel&);
    };
    const auto compressor = 4.0;
    const Case cases[] = {
        { "a send level drag", [] (ChannelStrip& s)
          { drag (StripControls::sendKnob (s, 0)); },
          [] (const Channel& c)
          { return c.settings().sendLevel[0]; } },
        { "the send mute button", [] (ChannelStrip& s)
          { StripControls::sendMuteButton (s, 0).onClick(); },
          [] (const Channel& c)
          { return c.settings().sendMuted[0] ? 1.0 : 0.0; } },
        { "the send knob's Pre Fader item", [] (ChannelStrip& s)
          { StripInternals::of (s).sends.setSendPre (0, true); },
          [] (const Channel& c)
          { return c.settings().sendPre[0] ? 1.0 : 0.0; } },
        { "a high pass drag", [] (ChannelStrip& s)
          { drag (StripControls::hpfKnob (s)); },
          [] (const Channel& c)
          { return c.settings().hpf; } },
        { "an input gain drag", [] (ChannelStrip& s)
          { drag (StripControls::gainKnob (s)); },
          [] (const Channel& c)
          { return (double) c.settings().inputGain; } },
        { "the phase invert button", [] (ChannelStrip& s)
          {
              auto& button = StripControls::phaseButton (s);
              button.setToggleState (! button.getToggleState(), juce::dontSendNotification);
              button.onClick(); },
          [] (const Channel& c)
          { return c.settings().phase ? 1.0 : 0.0; } },
        { "the meter source menu's Input item", [] (ChannelStrip& s)
          { StripInternals::of (s).areaMenus.setMeterSource (0, StripAreaMenus::MeterScope::selectedChannels); },
          [] (const Channel& c)
          { return (double) c.settings().meterSrc; } },
        { "a Compressor picked in insert slot 1's menu", [compressor] (ChannelStrip& s)
          { StripInternals::of (s).insertMenus.handleInsertMenuFromResult (0, 1, (int) compressor); },
          [] (const Channel& c)
          { return (double) c.insertSlotId (0); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto [a, b, alone] = linkedWithStripless();
        const double start = c.read (a.channel());
        ASSERT_EQ (c.read (b.channel()), start);
        ASSERT_EQ (c.read (alone), start);

        c.gesture (a);
        const double moved = c.read (a.channel());
        EXPECT_NE (moved, start) << "the gesture moved the control it was made on";
        EXPECT_NEAR (c.read (b.channel()), moved, 1e-6) << "the linked strip";
        EXPECT_NEAR (c.read (alone), moved, 1e-6) << "the linked channel with no strip";
    }
}

// A reset gives every linked channel the one level, wherever each stood; a step moves each by
// the step the channel's model took.
TEST_F (LinkedGestures, aLevelKnobsResetGivesEachLinkedChannelTheDefaultAndAStepTheSameStep)
{
    const auto [a, b, alone] = linkedWithStripless();
    ChannelModelTestAccess::setInputGain (b.channel().model(), -5.0);
    ChannelModelTestAccess::setInputGain (alone.model(), -12.0);
    ChannelModelTestAccess::setSendLevel (b.channel().model(), 0, -30.0);
    ChannelModelTestAccess::setSendLevel (alone.model(), 0, -40.0);

    StripControls::gainKnob (a).setLevelFromUser (2.0f);
    EXPECT_FLOAT_EQ ((float) b.channel().settings().inputGain, -3.0f);
    EXPECT_FLOAT_EQ ((float) alone.settings().inputGain, -10.0f);
    StripControls::sendKnob (a, 0).setLevelFromUser (-90.0f);
    EXPECT_FLOAT_EQ ((float) b.channel().settings().sendLevel[0], -24.0f);
    EXPECT_FLOAT_EQ ((float) alone.settings().sendLevel[0], -34.0f);

    StripControls::gainKnob (a).setToDefault();
    StripControls::sendKnob (a, 0).setToDefault();
    for (const auto* c : { &a.channel(), &b.channel(), &alone })
    {
        EXPECT_EQ (c->settings().inputGain, 0.0);
        EXPECT_EQ (c->settings().sendLevel[0], ChannelModel::sendMinDb);
    }
}

// A send's position reaches the engine at once, before any tick writes the records, on the
// channel the gesture was made on and on each linked one.
TEST_F (LinkedGestures, aSendPositionReachesTheEnginesRecordsAtOnce)
{
    const auto [a, b, alone] = linkedWithStripless();
    StripInternals::of (a).sends.setSendPre (0, true);
    for (const auto* c : { &a.channel(), &b.channel(), &alone })
        EXPECT_TRUE (c->engine().sendPre[0].load());
    StripInternals::of (a).sends.setSendPre (0, false);
    for (const auto* c : { &a.channel(), &b.channel(), &alone })
        EXPECT_FALSE (c->engine().sendPre[0].load());
}
