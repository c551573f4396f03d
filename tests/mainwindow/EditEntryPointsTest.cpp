// Every entry point of a channel's edit (a gesture on the fader, the pan
// control or a switch, the fader's Option-click, an exclusive click, a key
// command, a learned key, the web remote and a learned MIDI control) over two linked channels, with a strip for
// both, for one, for the other or for neither: the model takes the same
// values whichever channels a view shows, since each entry point sends one
// edit that the mixer model spreads. A learned key on a channel without a
// strip moves it as it moves one with a strip.

#include "effects/core/InsertEffect.h"
#include "mainwindow/keys/LearnedKeySteps.h"
#include "mixer/ChannelListEdits.h"
#include "mixer/ChannelRemote.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/MessagePump.h"
#include "tests/support/StripControls.h"
#include "tests/ui/controls/ControlEvents.h"
#include "tests/ui/controls/FakeEffect.h"
#include "tests/ui/strip/StripFixture.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripKeyCommands.h"

#include <cmath>
#include <functional>

using namespace controltest;

namespace
{
struct EditEntryPoints : StripFixture
{
    /** Which of the two linked channels (the lead, on which the edit is made, and the one
        selected with it) and the channel apart have a strip. */
    struct Views
    {
        const char* what;
        bool lead, linked;
    };

    struct Channels
    {
        Channel& lead;
        Channel& linked;
        /** Not linked to the lead; it has a strip where the linked channel has one. */
        Channel& apart;
        ChannelStrip* leadStrip;
    };

    Channel& add (bool withStrip, int index, bool selected)
    {
        if (! withStrip)
            return makeStripless (ChannelStrip::Audio, index, selected);
        auto& s = make (ChannelStrip::Audio, index, 100, 800);
        s.setTopLeftPosition ((index - 1) * 100, 0);
        parent.addAndMakeVisible (s);
        if (selected)
            s.setSelected (true);
        return s.channel();
    }

    Channels makeChannels (const Views& views)
    {
        strips.clear();
        mixerModel.clear();
        parent.setSize (300, 800);
        auto& lead = add (views.lead, 1, true);
        auto& linked = add (views.linked, 2, true);
        auto& apart = add (views.linked, 3, false);
        if (! parent.isOnDesktop())
        {
            parent.addToDesktop (0);
            parent.setVisible (true);
        }
        ChannelStrip* leadStrip = nullptr;
        for (auto& s : strips)
            if (&s->channel() == &lead)
                leadStrip = s.get();
        // Where each starts: the lead's fader at -6 dB and pan at 20, the linked one's at -10 dB
        // and 50, the one apart's at -3 dB and -30; every switch off, the filters open.
        for (auto [channel, fader, pan] : { std::tuple { &lead, -6.0, 20.0 }, { &linked, -10.0, 50.0 }, { &apart, -3.0, -30.0 } })
        {
            ChannelModelTestAccess::setFader (channel->model(), fader);
            ChannelModelTestAccess::setPan (channel->model(), pan);
        }
        return { lead, linked, apart, leadStrip };
    }

    void TearDown() override
    {
        strips.clear();
        parent.removeFromDesktop();
        StripFixture::TearDown();
        // The strip fixture's hooks hold it; the window's tests after these take the program's.
        InsertsSection::warningBox = warningBoxBefore;
        StripRoutingLists::midiInputLister = midiInputListerBefore;
        stripWidth = stripWidthBefore;
    }

    const decltype (InsertsSection::warningBox) warningBoxBefore = InsertsSection::warningBox;
    const decltype (StripRoutingLists::midiInputLister) midiInputListerBefore = StripRoutingLists::midiInputLister;
    const int stripWidthBefore = stripWidth;

    static void modifiedClick (FaderSection::RoundToggle& b, juce::ModifierKeys mods)
    {
        b.mouseDown (mouseAt (b, { 4.0f, 4.0f }, mods));
        b.mouseUp (mouseAt (b, { 4.0f, 4.0f }, mods));
    }

    juce::Component parent;
};

double faderOf (const Channel& c) { return c.settings().fader; }
double panOf (const Channel& c) { return c.settings().panValue; }
double hpfOf (const Channel& c) { return c.settings().hpf; }
double muteOf (const Channel& c) { return c.model().switches().mute ? 1.0 : 0.0; }
double soloOf (const Channel& c) { return c.model().switches().solo ? 1.0 : 0.0; }
} // namespace

TEST_F (EditEntryPoints, eachEntryPointGivesTheLinkedChannelsTheSameValuesWithAndWithoutTheirStrips)
{
    const Views views[] = { { "both with a strip", true, true },
                            { "the lead with a strip, the linked one without", true, false },
                            { "the lead without a strip, the linked one with", false, true },
                            { "neither with a strip", false, false } };
    struct Case
    {
        const char* what;
        /** The gestures and key commands are made on the lead's strip. */
        bool needsLeadStrip;
        std::function<void (EditEntryPoints&, Channels&)> act;
        double (*read) (const Channel&);
        double lead, linked, apart;
    };
    const Case cases[] = {
        { "a fader gesture", true, [] (EditEntryPoints&, Channels& c)
          { StripControls::fader (*c.leadStrip).setValue (-3.0, juce::sendNotificationSync); },
          faderOf, -3.0, -7.0, -3.0 },
        { "the fader's step up", true, [] (EditEntryPoints&, Channels& c)
          {
              StripControls::faderUpButton (*c.leadStrip).triggerClick();
              testkit::pumpPostedCalls();
          },
          faderOf, -5.9, -9.9, -3.0 },
        { "the fader's Option-click", true, [] (EditEntryPoints&, Channels& c)
          {
              auto& fader = StripControls::fader (*c.leadStrip);
              fader.mouseDown (mouseAt (fader, { 5.0f, 5.0f }, leftOption));
          },
          faderOf, 0.0, 0.0, -3.0 },
        { "a Shift + right key on the pan", true, [] (EditEntryPoints&, Channels& c)
          { StripControls::panKnob (*c.leadStrip).keyPressed (key (juce::KeyPress::rightKey, shift)); },
          panOf, 30.0, 60.0, -30.0 },
        { "the pan's double-click reset", true, [] (EditEntryPoints&, Channels& c)
          {
              auto& knob = StripControls::panKnob (*c.leadStrip);
              knob.mouseDoubleClick (mouseAt (knob, { 5.0f, 5.0f }, left, 2));
          },
          panOf, 0.0, 0.0, -30.0 },
        { "a click on mute", true, [] (EditEntryPoints&, Channels& c)
          {
              StripControls::muteButton (*c.leadStrip).triggerClick();
              testkit::pumpPostedCalls();
          },
          muteOf, 1.0, 1.0, 0.0 },
        { "a Command-click on solo", true, [] (EditEntryPoints& f, Channels& c)
          { f.modifiedClick (StripInternals::of (*c.leadStrip).faderSection.soloButton, leftCommand); },
          soloOf, 0.0, 1.0, 1.0 },
        { "the fader up key command", true, [] (EditEntryPoints&, Channels& c)
          { StripKeyCommands::apply ({ c.leadStrip }, "faderUp"); },
          faderOf, -5.0, -10.0, -3.0 },
        { "the pan left key command", true, [] (EditEntryPoints&, Channels& c)
          { StripKeyCommands::apply ({ c.leadStrip }, "panLeft"); },
          panOf, 15.0, 50.0, -30.0 },
        { "a learned fader key", false, [] (EditEntryPoints& f, Channels& c)
          { LearnedKeySteps::press (f.mixerModel, c.lead, "fader", 1); },
          faderOf, LearnedKeySteps::faderLevel (-6.0, 1), -10.0, -3.0 },
        { "a learned pan key", false, [] (EditEntryPoints& f, Channels& c)
          { LearnedKeySteps::press (f.mixerModel, c.lead, "pan", -1); },
          panOf, 16.0, 46.0, -30.0 },
        { "a learned high-pass key", false, [] (EditEntryPoints& f, Channels& c)
          { LearnedKeySteps::press (f.mixerModel, c.lead, "hpf", 1); },
          hpfOf, 21.0, 21.0, 20.0 },
        // The web remote's and learned MIDI controls' entry, as the window's remote and learn
        // host reach a channel found by its key.
        { "a remote fader", false, [] (EditEntryPoints& f, Channels& c)
          { ChannelRemote (c.lead, f.mixerModel).setFaderFromRemote (-3.0); },
          faderOf, -3.0, -7.0, -3.0 },
        { "a remote pan", false, [] (EditEntryPoints& f, Channels& c)
          { ChannelRemote (c.lead, f.mixerModel).setPanFromRemote (30.0); },
          panOf, 30.0, 60.0, -30.0 },
        { "a remote mute", false, [] (EditEntryPoints& f, Channels& c)
          { ChannelRemote (c.lead, f.mixerModel).setToggleFromRemote ("mute", true); },
          muteOf, 1.0, 1.0, 0.0 },
        { "a learned MIDI fader", false, [] (EditEntryPoints& f, Channels& c)
          { ChannelRemote (c.lead, f.mixerModel).applyLearnTarget ("fader", 90, false); },
          faderOf, ChannelModel::learnedFaderDb (90), -10.0, -3.0 },
        { "a learned MIDI pan", false, [] (EditEntryPoints& f, Channels& c)
          { ChannelRemote (c.lead, f.mixerModel).applyLearnTarget ("pan", 0, false); },
          panOf, -100.0, -70.0, -30.0 },
        { "a learned MIDI high-pass", false, [] (EditEntryPoints& f, Channels& c)
          { ChannelRemote (c.lead, f.mixerModel).applyLearnTarget ("hpf", 64, false); },
          hpfOf, ChannelModel::learnedFilterHz (64), ChannelModel::learnedFilterHz (64), 20.0 },
        { "a learned MIDI solo", false, [] (EditEntryPoints& f, Channels& c)
          { ChannelRemote (c.lead, f.mixerModel).applyLearnTarget ("solo", 127, true); },
          soloOf, 1.0, 1.0, 0.0 },
    };
    for (const auto& v : views)
        for (const auto& c : cases)
        {
            if (c.needsLeadStrip && ! v.lead)
                continue;
            SCOPED_TRACE (std::string (c.what) + ", " + v.what);
            auto channels = makeChannels (v);
            c.act (*this, channels);
            EXPECT_NEAR (c.read (channels.lead), c.lead, 1.0e-9) << "the lead";
            EXPECT_NEAR (c.read (channels.linked), c.linked, 1.0e-9) << "the linked channel";
            EXPECT_NEAR (c.read (channels.apart), c.apart, 1.0e-9) << "the channel apart";
            if (channels.leadStrip != nullptr && c.read == faderOf)
            {
                EXPECT_NEAR (StripControls::fader (*channels.leadStrip).getValue(), c.lead, 1.0e-9) << "the lead's fader shows its model";
            }
        }
}

TEST_F (EditEntryPoints, aLearnedKeyMovesAChannelWithoutAStripAsItMovesOneWithAStrip)
{
    // Two channels apart, Audio 1 with a strip and Audio 2 without, each starting where the
    // other does; every press goes to both, by the bare key (1), Shift (-1) or Alt (0). A level
    // steps onto whole decibels.
    auto& shown = add (true, 1, false);
    auto& hidden = add (false, 2, false);
    parent.addToDesktop (0);
    std::vector<ParamInfo> params (1);
    params[0].name = "Drive";
    params[0].min = 0.0f;
    params[0].max = 5.0f;
    params[0].def = 2.0f;
    struct Case
    {
        const char* path;
        std::function<void (Channel&)> start;
        std::function<double (const Channel&)> read;
        std::vector<std::pair<int, double>> presses;
    };
    const Case cases[] = {
        { "fader", [] (Channel& c)
          { ChannelModelTestAccess::setFader (c.model(), -96.0); },
          faderOf,
          { { 1, -84.8 }, { -1, -96.0 }, { 0, 0.0 } } },
        { "pan", [] (Channel& c)
          { ChannelModelTestAccess::setPan (c.model(), 98.0); },
          panOf,
          { { 1, 100.0 }, { 1, 100.0 }, { -1, 96.0 }, { 0, 0.0 } } },
        { "lpf", [] (Channel& c)
          { ChannelModelTestAccess::setFilter (c.model(), 1, ChannelModel::filterMaxHz); },
          [] (const Channel& c)
          { return c.settings().lpf; },
          { { 1, ChannelModel::filterMaxHz }, { 0, ChannelModel::filterMaxHz } } },
        { "gain", [] (Channel& c)
          { ChannelModelTestAccess::setInputGain (c.model(), -3.3); },
          [] (const Channel& c)
          { return (double) c.settings().inputGain; },
          { { 1, -2.0 }, { -1, -3.0 }, { 0, 0.0 }, { 1, 1.0 } } },
        { "send1", [] (Channel& c)
          { ChannelModelTestAccess::setSendLevel (c.model(), 1, -10.4); },
          [] (const Channel& c)
          { return (double) c.settings().sendLevel[1]; },
          { { 1, -9.0 }, { -1, -10.0 }, { 0, 0.0 } } },
        { "hpfsc", [] (Channel& c)
          {
              auto sc = c.filterSc (0);
              sc.amount = 98.0;
              c.setFilterSidechain (0, sc); },
          [] (const Channel& c)
          { return c.filterSc (0).amount; },
          { { 1, 100.0 }, { -1, 96.0 }, { 0, 0.0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        for (auto* channel : { &shown, &hidden })
            c.start (*channel);
        for (const auto& [dir, to] : c.presses)
        {
            for (auto* channel : { &shown, &hidden })
                EXPECT_TRUE (LearnedKeySteps::press (mixerModel, *channel, c.path, dir));
            EXPECT_NEAR (c.read (shown), to, 1.0e-6) << "with a strip, dir " << dir;
            EXPECT_NEAR (c.read (hidden), to, 1.0e-6) << "without a strip, dir " << dir;
        }
    }
    // The strip shows its model's values.
    EXPECT_EQ (StripControls::fader (*strips.front()).getValue(), shown.settings().fader);
    EXPECT_EQ (StripControls::panKnob (*strips.front()).pan, (float) shown.settings().panValue);

    // An effect's parameter, and the paths that name nothing a key steps.
    for (auto* channel : { &shown, &hidden })
    {
        ChannelModelTestAccess::inserts (channel->model()).exchangeEffect (2, std::make_unique<controltest::FakeEffect> (9, "Fake", params));
        channel->effects()[2]->setParamClamped (0, 4.95f);
        EXPECT_TRUE (LearnedKeySteps::press (mixerModel, *channel, "fx2/Drive", 1));
        EXPECT_FLOAT_EQ (channel->effects()[2]->getParam (0), 5.0f);
        for (const auto* path : { "fx3/Drive", "fx2/Tone", "fx9/Drive", "send4", "send", "width", "nothing" })
            EXPECT_FALSE (LearnedKeySteps::press (mixerModel, *channel, path, 1)) << path;
        ChannelModelTestAccess::inserts (channel->model()).exchangeEffect (2, nullptr);
    }
}

TEST_F (EditEntryPoints, aLearnedFilterKeyMovesTwoPercentOfTheTravelAndAtLeastOneHertz)
{
    auto& channel = add (false, 1, false);
    const auto hpf = [&channel]
    { return channel.settings().hpf; };
    ChannelModelTestAccess::setFilter (channel.model(), 0, 20.0);
    LearnedKeySteps::press (mixerModel, channel, "hpf", 1);
    EXPECT_DOUBLE_EQ (hpf(), 21.0); // the next 2 % lands below 20.5 Hz
    ChannelModelTestAccess::setFilter (channel.model(), 0, 1000.0);
    const auto range = ChannelModel::filterRange();
    const double expected = std::round (range.convertFrom0to1 (range.convertTo0to1 (1000.0) + 0.02));
    LearnedKeySteps::press (mixerModel, channel, "hpf", 1);
    EXPECT_DOUBLE_EQ (hpf(), expected);
    LearnedKeySteps::press (mixerModel, channel, "hpf", 0);
    EXPECT_DOUBLE_EQ (hpf(), expected) << "Alt leaves a filter where it is";
    ChannelModelTestAccess::setFilter (channel.model(), 0, 20.0);
    LearnedKeySteps::press (mixerModel, channel, "hpf", -1);
    EXPECT_DOUBLE_EQ (hpf(), 20.0); // at the end it stays
}
