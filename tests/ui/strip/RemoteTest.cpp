// The strip driven from the web remote and from learned controls: the state
// object, the setters' rounding and range checks, the learned value mappings,
// the path words (slot numbers taken only as plain digits 0..3); and the same
// entry points over a channel with no strip.

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "effects/core/InsertEffect.h"
#include "mixer/Channel.h"
#include "mixer/ChannelRemote.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "ui/strip/StripInternals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace
{
struct Remote : StripFixture
{
    /** A Compressor in slot k, chosen in the slot as a user picks it. */
    static InsertEffect& compressorIn (ChannelStrip& s, int k)
    {
        StripInternals::of (s).insertsSection.ensureInsertSlotItem (k, 4, {});
        StripInternals::of (s).insertsSection.setInsertSlotChoice (k, 4, false);
        s.channel().setInsertEffect (k, Channel::effectCreator (4));
        return *s.channel().effects()[(size_t) k];
    }

    static constexpr int mix = 6, keyListen = 8;
};
} // namespace

TEST_F (Remote, settersRoundClampAndIgnoreValuesThatAreNotFinite)
{
    auto& s = make();
    const double nan = std::nan (""), inf = HUGE_VAL;
    struct Case
    {
        double in, fader, pan, gain;
    };
    // Each row is applied after the one before: a value that is not finite keeps the last.
    for (const auto& c : { Case { 3.14159, 3.1, 3.0, 3.1 }, Case { -200.0, -96.0, -100.0, -24.0 }, Case { 10.0, 6.0, 10.0, 6.0 },
                           Case { nan, 6.0, 10.0, 6.0 }, Case { 2.5, 2.5, 3.0, 2.5 }, Case { -2.5, -2.5, -3.0, -2.5 },
                           Case { 1.25, 1.3, 1.0, 1.3 }, Case { -inf, 1.3, 1.0, 1.3 } })
    {
        s.remote().setFaderFromRemote (c.in);
        s.remote().setPanFromRemote (c.in);
        s.remote().setInputGainFromRemote (c.in);
        EXPECT_DOUBLE_EQ (StripControls::fader (s).getValue(), c.fader) << c.in;
        EXPECT_FLOAT_EQ (StripControls::panKnob (s).pan, (float) c.pan) << c.in;
        EXPECT_FLOAT_EQ (StripControls::gainKnob (s).getLevel(), (float) c.gain) << c.in;
    }

    // A folder VCA head ignores the fader; a send without a target and a hosted plug-in's
    // parameters are not set.
    s.channel().setLink (&ChannelModel::Links::vcaHead, true);
    s.channel().setLink (&ChannelModel::Links::vcaFolder, true);
    s.remote().setFaderFromRemote (-10.0);
    EXPECT_DOUBLE_EQ (StripControls::fader (s).getValue(), 1.3);
    s.remote().setSendLevelFromRemote (0, -10.0);
    EXPECT_NE (StripControls::sendKnob (s, 0).getLevel(), -10.0f);
    StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
    ChannelModelTestAccess::setSendChoice (s.channel().model(), 0, 3);
    s.remote().setSendLevelFromRemote (0, -10.04);
    EXPECT_FLOAT_EQ (StripControls::sendKnob (s, 0).getLevel(), -10.0f);

    auto& fx = compressorIn (s, 1);
    s.remote().setInsertParamFromRemote (1, mix, 250.0);
    EXPECT_FLOAT_EQ (fx.getParam (mix), 100.0f);
    s.remote().setInsertParamFromRemote (1, mix, 40.0);
    for (const auto& [slot, param] : { std::pair { -1, mix }, std::pair { 4, mix }, std::pair { 1, -1 }, std::pair { 1, 99 } })
        s.remote().setInsertParamFromRemote (slot, param, 10.0);
    s.remote().setInsertParamFromRemote (1, mix, nan);
    EXPECT_FLOAT_EQ (fx.getParam (mix), 40.0f);
}

TEST_F (Remote, theStateObjectReportsTheStripWithLevelsToTenthsHalvesToEven)
{
    auto& s = make();
    s.setChannelName ("Lead");
    ChannelModelTestAccess::setFader (s.channel().model(), -3.3);
    auto settings = s.channel().model().settings();
    settings.panValue = 2.5; // between the whole steps a control writes, as a settings object may hold
    ChannelModelTestAccess::setSettings (s.channel().model(), settings);
    StripInternals::of (s).inputSection.setInputGain (1.25f);
    s.channel().engine().peakL.store (0.25f); // -12.04 dB
    auto& fx = compressorIn (s, 2);
    ChannelModelTestAccess::setInsertBypassed (s.channel().model(), 2, true);
    StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
    ChannelModelTestAccess::setSendChoice (s.channel().model(), 1, 3);
    StripInternals::of (s).sends.setSendLevel (1, -6.5f);
    tickMixer();

    const auto state = s.remote().writeRemoteState();
    auto* o = state.getDynamicObject();
    ASSERT_NE (o, nullptr);
    juce::StringArray keys;
    for (const auto& p : o->getProperties())
        keys.add (p.name.toString());
    EXPECT_EQ (keys.joinIntoString (","), "t,i,n,mute,solo,fader,pan,gn,sf,ph,m0,m1,ins,sd");
    EXPECT_EQ (state["n"].toString(), "Lead");
    EXPECT_DOUBLE_EQ ((double) state["fader"], StripControls::fader (s).getValue());
    EXPECT_EQ ((int) state["pan"], 2);
    EXPECT_DOUBLE_EQ ((double) state["gn"], 1.2);
    EXPECT_NEAR ((double) state["m0"], -12.0, 1e-9);
    EXPECT_NEAR ((double) state["m0"], std::round (s.meterLevels()[0] * 10.0) / 10.0, 1e-9); // as the strip shows it
    EXPECT_DOUBLE_EQ ((double) state["m1"], -100.0);
    ASSERT_EQ (state["ins"].size(), 1);
    EXPECT_EQ ((int) state["ins"][0]["s"], 2);
    EXPECT_EQ (state["ins"][0]["n"].toString(), fx.name());
    EXPECT_EQ ((int) state["ins"][0]["id"], 4);
    EXPECT_TRUE ((bool) state["ins"][0]["by"]);
    ASSERT_EQ (state["sd"].size(), 1);
    EXPECT_EQ ((int) state["sd"][0]["s"], 1);
    EXPECT_EQ (state["sd"][0]["n"].toString(), StripControls::sendBox (s, 1).getText());
    EXPECT_DOUBLE_EQ ((double) state["sd"][0]["db"], -6.5);
}

TEST_F (Remote, learnedValuesMapOntoTheirControls)
{
    auto& s = make();
    struct Case
    {
        const char* path;
        int value;
        double expected;
    };
    auto read = [&s] (const juce::String& path) -> double
    {
        if (path == "fader")
            return StripControls::fader (s).getValue();
        if (path == "pan")
            return StripControls::panKnob (s).pan;
        if (path == "hpfsc")
            return s.channel().filterSc (0).amount;
        if (path == "lpf")
            return StripControls::lpfKnob (s).getValue();
        if (path == "gain")
            return StripControls::gainKnob (s).getLevel();
        return StripControls::sendKnob (s, 2).getLevel();
    };
    for (const auto& c : { Case { "fader", 0, -96.0 }, Case { "fader", 64, -9.8 }, Case { "fader", 127, 6.0 }, Case { "fader", 300, 6.0 },
                           Case { "pan", 63, 0.0 }, Case { "pan", 64, 0.0 }, Case { "pan", 0, -100.0 }, Case { "pan", 127, 100.0 },
                           Case { "pan", 96, 51.0 }, Case { "hpfsc", 0, -100.0 }, Case { "hpfsc", 127, 100.0 }, Case { "lpf", 127, 20000.0 },
                           Case { "gain", 0, -24.0 }, Case { "gain", 64, -8.9 }, Case { "send2", 127, 12.0 } })
    {
        s.remote().applyLearnTarget (c.path, c.value, false);
        EXPECT_NEAR (read (c.path), c.expected, 1e-4) << c.path << " " << c.value;
    }

    // A learned fader moves this strip only.
    juce::Component parent;
    std::array<ChannelStrip*, 3> row {};
    placeRowOfThree (parent, row, RowPlacement::offDesktop);
    row[0]->setSelected (true);
    row[1]->setSelected (true);
    row[0]->remote().applyLearnTarget ("fader", 127, false);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[0]).getValue(), 6.0);
    EXPECT_DOUBLE_EQ (StripControls::fader (*row[1]).getValue(), 0.0);
}

TEST_F (Remote, learnedEffectParametersStepOrFlipOnAPress)
{
    auto& s = make();
    auto& fx = compressorIn (s, 1);
    s.remote().applyLearnTarget ("fx1/Mix", 127, false);
    EXPECT_FLOAT_EQ (fx.getParam (mix), 100.0f);
    s.remote().applyLearnTarget ("fx1/Mix", 1, false);
    EXPECT_FLOAT_EQ (fx.getParam (mix), 0.8f);

    // A two-state parameter flips on each press; values without a press do nothing.
    s.remote().applyLearnTarget ("fx1/Key Listen", 127, true);
    EXPECT_FLOAT_EQ (fx.getParam (keyListen), 1.0f);
    s.remote().applyLearnTarget ("fx1/Key Listen", 127, false);
    EXPECT_FLOAT_EQ (fx.getParam (keyListen), 1.0f);
    s.remote().applyLearnTarget ("fx1/Key Listen", 0, true);
    EXPECT_FLOAT_EQ (fx.getParam (keyListen), 0.0f);

    // A learned bypass flips on a press and says so; an empty slot's bypass does nothing.
    StripControls::bypassButton (s, 1).setTitle ("Bypass 2");
    s.remote().applyLearnTarget ("fx1/__bypass", 0, true);
    EXPECT_TRUE (StripControls::bypassButton (s, 1).getToggleState());
    EXPECT_EQ (announced().back(), "Bypass 2 on");
    s.remote().applyLearnTarget ("bypass1", 127, true);
    EXPECT_FALSE (StripControls::bypassButton (s, 1).getToggleState());
    EXPECT_EQ (announced().back(), "Bypass 2 off");
    s.remote().applyLearnTarget ("bypass3", 127, true);
    EXPECT_FALSE (StripControls::bypassButton (s, 3).getToggleState());
}

TEST_F (Remote, slotNumbersAreTakenOnlyAsPlainDigitsUpToThree)
{
    // Regression: a sign was read as part of the number, so "bypass-1" reached slot -1.
    auto& s = make();
    auto& fx0 = compressorIn (s, 0);
    compressorIn (s, 3);
    StripInternals::of (s).sends.refreshSendChoices (nullptr, false);
    for (auto* box : StripControls::sendBoxes (s))
        box->setSelectedId (3, juce::dontSendNotification);
    const auto mutedSends = [&s]
    {
        const auto& muted = s.channel().model().settings().sendMuted;
        return (int) std::count (muted.begin(), muted.end(), true);
    };
    const auto levelsBefore = StripControls::sendKnob (s, 0).getLevel();

    for (const auto* path : { "bypass-1", "bypass+1", "bypass4", "bypass12", "sendmute-1", "send-1", "send9", "fx-1/Mix", "fx4/Mix", "fx0Mix", "fx0/Nothing", "faders", "" })
    {
        s.remote().applyLearnTarget (path, 127, true);
        s.remote().setToggleFromRemote (path, true);
    }
    EXPECT_EQ (mutedSends(), 0);
    EXPECT_EQ (StripControls::sendKnob (s, 0).getLevel(), levelsBefore);
    for (auto* b : StripControls::bypassButtons (s))
        EXPECT_FALSE (b->getToggleState());
    EXPECT_FLOAT_EQ (fx0.getParam (mix), 100.0f);
    EXPECT_DOUBLE_EQ (StripControls::fader (s).getValue(), 0.0);

    // A word without digits is slot 0.
    s.remote().setToggleFromRemote ("bypass", true);
    EXPECT_TRUE (StripControls::bypassButton (s, 0).getToggleState());
    s.remote().applyLearnTarget ("sendmute3", 0, true);
    EXPECT_EQ (mutedSends(), 1);
    EXPECT_TRUE (StripControls::sendKnob (s, 3).dimmed);
    s.remote().applyLearnTarget ("fx3/Mix", 0, false);
    EXPECT_FLOAT_EQ (s.channel().effects()[3]->getParam (mix), 0.0f);

    // A toggle already in the asked state is left alone.
    ChannelModelTestAccess::setSwitch (s.channel().model(), &ChannelModel::Switches::mute, true);
    const auto changes = s.channel().model().changeCount();
    s.remote().setToggleFromRemote ("mute", true);
    EXPECT_EQ (s.channel().model().changeCount(), changes);
    s.remote().setToggleFromRemote ("mute", false);
    EXPECT_EQ (s.channel().model().changeCount(), changes + 1);
    EXPECT_FALSE (s.channel().model().switches().mute);
    EXPECT_FALSE (StripControls::muteButton (s).getToggleState());
}

TEST_F (Remote, overAChannelWithNoStripTheEntryPointsChangeTheModelAndTheStateReadsIt)
{
    Channel channel (0, 1);
    ChannelRemote remote (channel);
    remote.setFaderFromRemote (-7.26);
    remote.setFaderFromRemote (std::nan (""));
    remote.setPanFromRemote (-40.0);
    remote.setToggleFromRemote ("mute", true);
    remote.applyLearnTarget ("gain", 127, false);
    remote.applyLearnTarget ("inv", 127, true);
    // Slots with no effect, and slot numbers out of range, are passed over.
    remote.setInsertParamFromRemote (0, 0, 1.0);
    remote.setInsertParamFromRemote (7, 0, 1.0);
    remote.applyLearnTarget ("fx0/Mix", 127, false);
    remote.applyLearnTarget ("fx0/__bypass", 127, true);
    EXPECT_FALSE (remote.writeInFlight());

    const auto& m = channel.model();
    EXPECT_DOUBLE_EQ (m.settings().fader, -7.3);
    EXPECT_DOUBLE_EQ (m.settings().panValue, -40.0);
    EXPECT_DOUBLE_EQ (m.settings().inputGain, 6.0);
    EXPECT_TRUE (m.switches().mute);
    EXPECT_TRUE (m.settings().phase);
    EXPECT_FALSE (m.settings().insertBypassed[0]);

    // The state object reads the model; with no strip there are no slot choosers or meter.
    const auto state = remote.writeRemoteState();
    EXPECT_DOUBLE_EQ ((double) state["fader"], -7.3);
    EXPECT_EQ ((int) state["pan"], -40);
    EXPECT_DOUBLE_EQ ((double) state["gn"], 6.0);
    EXPECT_TRUE ((bool) state["mute"]);
    EXPECT_TRUE ((bool) state["ph"]);
    EXPECT_DOUBLE_EQ ((double) state["m0"], -100.0);
    EXPECT_EQ (state["ins"].size(), 0);
    EXPECT_EQ (state["sd"].size(), 0);
}

TEST_F (Remote, aChangeFromOutsideSpreadsByOneLawWithAndWithoutStrips)
{
    // Audio 1 and 2 selected, Audio 3 beside them: the same entry points over strips and over
    // a mixer model with no strip. A remote fader and a remote switch reach the selection; a
    // learned fader moves alone (its step would be the controller's, not the fader's).
    struct Case
    {
        const char* what;
        std::function<void (ChannelRemote&)> change;
        double firstFader;
        bool firstMuted;
        double secondFader;
        bool secondMuted;
    };
    const double learned = ChannelModel::learnedFaderDb (64);
    ASSERT_LT (learned, -0.5) << "a level the fader does not start at";
    const Case cases[] = {
        { "remote fader", [] (ChannelRemote& r)
          { r.setFaderFromRemote (-6.5); },
          -6.5, false, -6.5, false },
        { "remote mute", [] (ChannelRemote& r)
          { r.setToggleFromRemote ("mute", true); },
          0.0, true, 0.0, true },
        { "learned fader", [] (ChannelRemote& r)
          { r.applyLearnTarget ("fader", 64, false); },
          learned, false, 0.0, false },
    };
    for (const auto& c : cases)
    {
        strips.clear();
        mixerModel.clear();
        auto& first = make (ChannelStrip::Audio, 1);
        auto& second = make (ChannelStrip::Audio, 2);
        auto& third = make (ChannelStrip::Audio, 3);
        mixerModel.selection().add (first.channelHolder);
        mixerModel.selection().add (second.channelHolder);
        c.change (first.remote());

        MixerModel alone;
        for (int i = 1; i <= 3; ++i)
            alone.append (std::make_shared<Channel> (0, i));
        alone.selection().add (alone.holder (0));
        alone.selection().add (alone.holder (1));
        ChannelRemote remote (alone[0], alone);
        c.change (remote);

        EXPECT_DOUBLE_EQ (alone[0].settings().fader, first.channel().settings().fader) << c.what;
        EXPECT_DOUBLE_EQ (first.channel().settings().fader, c.firstFader) << c.what << ", the channel it came to";
        EXPECT_DOUBLE_EQ (StripControls::fader (first).getValue(), c.firstFader) << c.what << ", the first strip's fader";
        EXPECT_DOUBLE_EQ (alone[0].settings().fader, c.firstFader) << c.what << ", the channel it came to, with no strip";
        EXPECT_EQ (first.channel().model().switches().mute, c.firstMuted) << c.what << ", the channel it came to";
        EXPECT_EQ (alone[0].model().switches().mute, c.firstMuted) << c.what << ", the channel it came to, with no strip";
        EXPECT_DOUBLE_EQ (second.channel().settings().fader, c.secondFader) << c.what << ", with strips";
        EXPECT_DOUBLE_EQ (StripControls::fader (second).getValue(), c.secondFader) << c.what << ", the second strip's fader";
        EXPECT_DOUBLE_EQ (alone[1].settings().fader, c.secondFader) << c.what << ", with no strip";
        EXPECT_EQ (second.channel().model().switches().mute, c.secondMuted) << c.what << ", with strips";
        EXPECT_EQ (alone[1].model().switches().mute, c.secondMuted) << c.what << ", with no strip";
        EXPECT_DOUBLE_EQ (third.channel().settings().fader, 0.0) << c.what;
        EXPECT_DOUBLE_EQ (alone[2].settings().fader, 0.0) << c.what;
    }
}

// The remote's state is the channel's own: a channel reads the same with a strip and without
// one, linked to a channel the remote changes or not. The sends name their targets as a send
// chooser shows them (a Group's chooser offers no bus above 256), the meter gives the levels
// shown after a fed tick and a silent one, and a slot names its effect, else the effect table's
// name for a code whose effect was not made, else the plug-in it remembers.
TEST_F (Remote, aChannelReportsTheSameStateWithAndWithoutAStrip)
{
    constexpr int notMade = 9, hosted = 0x4abc0001;
    const auto savedCreator = Channel::effectCreator;
    Channel::effectCreator = [savedCreator] (int code)
    { return code == notMade ? nullptr : savedCreator (code); };

    // Both channels of a row take the same settings and peaks, then tick.
    const auto setUp = [] (Channel& channel)
    {
        channel.setIdentityField (&ChannelModel::Identity::name, juce::String ("Lead"));
        auto settings = channel.model().settings();
        settings.insertId = { 4, notMade, hosted, 0, 0, 0, 0, 0 };
        settings.insertPluginName[2] = "Far Reverb";
        for (int k = 0; k < 3; ++k)
            ChannelModelTestAccess::setInsertSlot (channel.model(), k, settings.insertId[(size_t) k], k == 0);
        for (int k = 0; k < 3; ++k)
            channel.restoreInsertEffect (k, settings);
        for (const auto& [send, id] : { std::pair { 0, 3 }, std::pair { 1, 10 }, std::pair { 2, 6300 } })
            ChannelModelTestAccess::setSendChoice (channel.model(), send, id);
        ChannelModelTestAccess::setSendLevel (channel.model(), 1, -6.5);
        channel.engine().peakL.store (0.5f); // -6.02 dB
        channel.engine().peakR.store (0.25f); // -12.04 dB
    };
    const struct
    {
        ChannelStrip::ChannelType type;
        bool linked;
        const char* bus300;
    } cases[] = {
        { ChannelStrip::Audio, false, "Sum 44" },
        { ChannelStrip::Audio, true, "Sum 44" },
        { ChannelStrip::Group, false, "Sum 44 (n/a)" },
        { ChannelStrip::Group, true, "Sum 44 (n/a)" },
    };
    for (const auto& c : cases)
    {
        const auto row = juce::String (c.type) + (c.linked ? ", linked" : ", alone");
        strips.clear();
        mixerModel.clear();
        auto& s = make (c.type, 1);
        auto& partnerStrip = make (c.type, 2);
        MixerModel alone;
        alone.loadPluginsThrough (pluginHostLoading(), pluginHostStates());
        alone.append (std::make_shared<Channel> ((int) c.type, 1));
        alone.append (std::make_shared<Channel> ((int) c.type, 2));
        if (c.linked)
        {
            mixerModel.selection().add (s.channelHolder);
            mixerModel.selection().add (partnerStrip.channelHolder);
            alone.selection().add (alone.holder (0));
            alone.selection().add (alone.holder (1));
        }
        setUp (s.channel());
        setUp (alone[0]);
        // The partner's remote change reaches the channel only when they are linked.
        for (auto remote : { ChannelRemote (partnerStrip.channel(), mixerModel), ChannelRemote (alone[1], alone) })
        {
            remote.setFaderFromRemote (-6.5);
            remote.setToggleFromRemote ("mute", true);
        }
        tickMixer();
        alone.runListTick();

        std::array<juce::var, 2> states { s.remote().writeRemoteState(), ChannelRemote (alone[0], alone).writeRemoteState() };
        EXPECT_EQ (juce::JSON::toString (states[0], true), juce::JSON::toString (states[1], true)) << row;
        // The strip's send choosers, listing the targets the model holds.
        const auto& held = s.channel().settings().sendId;
        const int targets[] = { held[0], held[1], held[2], held[3] };
        StripInternals::of (s).sends.refreshSendChoices (targets, false);
        for (const auto& state : states)
        {
            EXPECT_DOUBLE_EQ ((double) state["fader"], c.linked ? -6.5 : 0.0) << row;
            EXPECT_EQ ((bool) state["mute"], c.linked) << row;
            EXPECT_DOUBLE_EQ ((double) state["m0"], -6.0) << row;
            EXPECT_DOUBLE_EQ ((double) state["m1"], -12.0) << row;
            ASSERT_EQ (state["ins"].size(), 3) << row;
            const struct
            {
                juce::String name;
                int id;
                bool bypassed;
            } slots[] = { { Channel::insertEffectName (4), 4, true }, { Channel::insertEffectName (notMade), 0, false }, { "(missing) Far Reverb", 0, false } };
            for (int k = 0; k < 3; ++k)
            {
                const auto& slot = state["ins"][k];
                EXPECT_EQ ((int) slot["s"], k) << row;
                EXPECT_EQ (slot["n"].toString(), slots[k].name) << row << ", slot " << k;
                EXPECT_EQ ((int) slot["id"], slots[k].id) << row << ", slot " << k;
                EXPECT_EQ ((bool) slot["by"], slots[k].bypassed) << row << ", slot " << k;
            }
            ASSERT_EQ (state["sd"].size(), 3) << row;
            const juce::String names[] = { "Bus 2", "HW Out 1-2", c.bus300 };
            for (int send = 0; send < 3; ++send)
            {
                EXPECT_EQ (state["sd"][send]["n"].toString(), names[send]) << row << ", send " << send;
                EXPECT_EQ (state["sd"][send]["n"].toString(), StripControls::sendBox (s, send).getText()) << row << ", the chooser of send " << send;
            }
            EXPECT_DOUBLE_EQ ((double) state["sd"][1]["db"], -6.5) << row;
        }

        // A silent tick: the shown levels fall 1.5 dB.
        tickMixer();
        alone.runListTick();
        for (const auto& state : { s.remote().writeRemoteState(), ChannelRemote (alone[0], alone).writeRemoteState() })
        {
            EXPECT_DOUBLE_EQ ((double) state["m0"], -7.5) << row;
            EXPECT_DOUBLE_EQ ((double) state["m1"], -13.5) << row;
        }
        alone.clear();
    }
    Channel::effectCreator = savedCreator;
}
