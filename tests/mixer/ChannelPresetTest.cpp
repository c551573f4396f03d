// A settings record applied to a channel alone, as a preset load applies it:
// each type takes what its routing rules and its controls allow (an input,
// further inputs, gain and phase only with an input, MIDI only on an
// Instrument, no Group into a Group, a Master into the device and to no bus),
// a value that is not finite keeps the channel's own or the default, and the
// insert slots get their effects with their bypass in the engine record. A
// preset chosen reaches the linked channels that have it in their own folder
// (an Instrument channel's is its own); one that has none keeps its settings
// and its preset name.

#include "mixer/ChannelPreset.h"
#include "document/plist/Plist.h"
#include "engine/core/RoutingIds.h"
#include "mixer/Channel.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"

#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace RouteIds;
constexpr int audio = 0, instrument = 1, aux = 2, group = 3, master = 4;
} // namespace

TEST (ChannelPreset, eachTypeTakesWhatItsRulesAllowAndKeepsItsOwnWhereAValueIsNotFinite)
{
    ChannelSettings given;
    given.inputId = inMonoId (2);
    given.extraInputIds[0] = inMonoId (3);
    given.inputGain = 4.0;
    given.phase = true;
    given.midiPort = "a";
    given.midiChannel = 3;
    given.outputId = outGroupId (2);
    given.outputExtra = { outGroupId (2), 7001, 0, 0, 0, 0, 0 };
    given.sendId[0] = sendBusId (2);
    given.sendId[5] = sendBusId (3);
    given.sendLevel[0] = std::nan ("");
    given.sendLevel[5] = -6.0;
    given.fader = std::nan ("");
    given.hpf = std::nan ("");
    given.lpf = 50000.0;
    given.panMode = 1;
    given.panValue = 29.5;
    given.panWidth = std::nan ("");

    using Extras = std::array<int, 7>;
    struct Case
    {
        int type;
        int input, output;
        Extras extras;
        bool withInput;
        int send0;
    };
    const Extras bus1Only { 7001, 0, 0, 0, 0, 0, 0 }, none {};
    for (const auto& c : {
             Case { audio, inMonoId (2), outGroupId (2), bus1Only, true, sendBusId (2) },
             Case { instrument, noInput, outGroupId (2), bus1Only, false, sendBusId (2) },
             Case { aux, noInput, outGroupId (2), bus1Only, true, sendBusId (2) },
             Case { group, noInput, 1, none, false, sendBusId (2) },
             Case { master, noInput, RoutingIds::devicePairOneOutput, none, false, 1 },
         })
    {
        Channel channel (c.type, 1);
        channel.model().setFader (-12.0);
        channel.model().setSendLevel (0, -20.0);
        channel.model().setPanWidth (40.0);
        ChannelPreset::apply (channel, given, 1);
        const auto& s = channel.settings();
        SCOPED_TRACE (c.type);
        EXPECT_EQ (s.inputId, c.input);
        EXPECT_EQ (s.outputId, c.output);
        EXPECT_EQ (s.outputExtra, c.extras) << "no further output the main one makes redundant or the type lacks";
        EXPECT_EQ (s.extraInputIds[0], c.withInput ? inMonoId (3) : 0);
        EXPECT_EQ (s.inputGain, c.withInput ? 4.0 : 0.0);
        EXPECT_EQ (s.phase, c.withInput);
        EXPECT_EQ (s.midiChannel, c.type == instrument ? 3 : 0);
        EXPECT_EQ (s.sendId[0], c.send0);
        EXPECT_EQ (s.sendLevel[0], -96.0) << "a send level that is not finite is the knob's least";
        EXPECT_EQ (s.sendId[5], sendBusId (3));
        EXPECT_EQ (s.sendLevel[5], -6.0);
        EXPECT_EQ (s.fader, -12.0) << "a fader that is not finite keeps the channel's";
        EXPECT_EQ (s.hpf, 20.0);
        EXPECT_EQ (s.lpf, 20000.0);
        EXPECT_EQ (s.panMode, 1);
        EXPECT_EQ (s.panValue, 30.0) << "halves away from zero";
        EXPECT_EQ (s.panWidth, 100.0) << "a pan turned stereo is full width unless the settings give one";
    }
}

// A preset file's numbers past a control's range give the nearest value the control holds.
TEST (ChannelPreset, aValuePastItsControlsRangeTakesTheNearestItHolds)
{
    struct Case
    {
        double fader, gain, send, hpf;
        double heldFader, heldGain, heldSend, heldHpf;
    };
    for (const auto& c : { Case { 12.0, 20.0, 30.0, 5.0, 6.0, 6.0, 12.0, 20.0 },
                           Case { -200.0, -50.0, -200.0, 90000.0, -96.0, -24.0, -96.0, 20000.0 },
                           Case { 5.9, 5.5, 11.5, 19999.0, 5.9, 5.5, 11.5, 19999.0 } })
    {
        ChannelSettings given;
        given.fader = c.fader;
        given.inputGain = c.gain;
        given.sendId[0] = sendBusId (2);
        given.sendLevel[0] = c.send;
        given.hpf = c.hpf;
        Channel channel (audio, 1);
        ChannelPreset::apply (channel, given, 1);
        const auto& s = channel.settings();
        SCOPED_TRACE (c.fader);
        EXPECT_DOUBLE_EQ (s.fader, c.heldFader);
        EXPECT_DOUBLE_EQ (s.inputGain, c.heldGain);
        EXPECT_DOUBLE_EQ (s.sendLevel[0], c.heldSend);
        EXPECT_DOUBLE_EQ (s.hpf, c.heldHpf);
    }
}

TEST (ChannelPreset, theSlotsTakeTheirEffectsAndBypassShownOrNot)
{
    Channel channel (audio, 1);
    ChannelSettings given;
    given.insertId[0] = 4;
    given.insertBypassed[0] = true;
    given.insertId[5] = 4;
    ChannelPreset::apply (channel, given, 1);
    ASSERT_NE (channel.effects()[0], nullptr);
    EXPECT_EQ (channel.effects()[0]->typeCode(), 4);
    ASSERT_NE (channel.effects()[5], nullptr);
    EXPECT_EQ (channel.settings().insertId[0], 4);
    EXPECT_EQ (channel.settings().insertId[5], 4);
    EXPECT_TRUE (channel.settings().insertBypassed[0]);
    EXPECT_TRUE (channel.engine().insertBypassed[0].load()) << "the engine hears a bypass at once";

    given.insertId[0] = 1;
    ChannelPreset::apply (channel, given, 1);
    EXPECT_EQ (channel.effects()[0], nullptr) << "an empty slot drops its effect";
    EXPECT_EQ (channel.settings().insertId[0], 1);
}

TEST (ChannelPreset, aPresetReachesTheLinkedChannelsThatHaveItInTheirOwnFolder)
{
    testkit::TempDataFolder home;
    MixerModel mixer;
    auto add = [&mixer] (int type, int index) -> Channel&
    { return mixer[mixer.append (std::make_shared<Channel> (type, index))]; };
    auto &a1 = add (audio, 1), &a2 = add (audio, 2), &i1 = add (instrument, 1), &a3 = add (audio, 3);
    for (auto* c : { &a1, &a2, &i1 })
        mixer.selection().add (mixer.holder (mixer.indexOf (c)));
    for (auto* c : { &a2, &i1, &a3 })
        c->model().setPresetName ("Old");
    const auto save = [] (bool instrument, double faderDb)
    {
        ChannelSettings settings;
        settings.fader = faderDb;
        ASSERT_TRUE (ChannelPreset::folder (instrument).createDirectory().wasOk());
        ASSERT_TRUE (writePlistFile (ChannelPreset::file (ChannelPreset::folder (instrument), "Warm"), Channel::writeSettings (settings)));
    };
    const auto faders = [&]
    { return std::vector<double> { a2.settings().fader, i1.settings().fader, a3.settings().fader }; };
    const auto names = [&]
    { return std::vector<juce::String> { a2.model().extras().presetName, i1.model().extras().presetName, a3.model().extras().presetName }; };

    save (false, -10.0);
    EXPECT_EQ (ChannelPreset::loadIntoLinked (mixer, a1, "Warm"), (std::vector<Channel*> { &a2 }));
    EXPECT_EQ (faders(), (std::vector<double> { -10.0, 0.0, 0.0 })) << "the Instrument's folder has no such preset";
    EXPECT_EQ (names(), (std::vector<juce::String> { "Warm", "Old", "Old" }));

    save (true, -3.0);
    EXPECT_EQ (ChannelPreset::loadIntoLinked (mixer, a1, "Warm"), (std::vector<Channel*> { &a2, &i1 }));
    EXPECT_EQ (faders(), (std::vector<double> { -10.0, -3.0, 0.0 })) << "each from its own folder";

    EXPECT_TRUE (ChannelPreset::loadIntoLinked (mixer, a1, "Gone").empty());
    EXPECT_EQ (ChannelPreset::loadIntoLinked (mixer, a1, "Default"), (std::vector<Channel*> { &a2, &i1 }))
        << "the built-in defaults without a file";
    EXPECT_EQ (faders(), (std::vector<double> { 0.0, 0.0, 0.0 }));
    EXPECT_EQ (i1.settings().inputId, noInput);
}
