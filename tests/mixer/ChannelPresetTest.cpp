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

#include "tests/mixer/ChannelModelTestAccess.h"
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
        ChannelModelTestAccess::setFader (channel.model(), -12.0);
        ChannelModelTestAccess::setSendLevel (channel.model(), 0, -20.0);
        ChannelModelTestAccess::setPanWidth (channel.model(), 40.0);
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
                           Case { 5.9, 5.5, 11.5, 19999.0, 5.9, 5.5, 11.5, 19999.0 },
                           Case { 1.0e39, 1.0e39, 1.0e39, 1.0e39, 6.0, 6.0, 12.0, 20000.0 },
                           Case { -1.0e39, -1.0e39, -1.0e39, -1.0e39, -96.0, -24.0, -96.0, 20.0 } })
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

// The filters, the sends' position and mute and the slots' bypass as a preset holds them, every
// send and slot, shown or not.
TEST (ChannelPreset, theFiltersEverySendsPositionAndMuteAndEverySlotsBypassAreTheSettingsOwn)
{
    struct Filters
    {
        double hpf, lpf, heldHpf, heldLpf;
    };
    const double nan = std::nan ("");
    for (const auto& f : { Filters { nan, nan, 20.0, 20000.0 }, Filters { 300.0, nan, 300.0, 20000.0 }, Filters { nan, 1000.0, 20.0, 1000.0 },
                           Filters { 5.0, 50000.0, 20.0, 20000.0 }, Filters { 120.0, 8000.0, 120.0, 8000.0 } })
    {
        ChannelSettings given;
        given.hpf = f.hpf;
        given.lpf = f.lpf;
        Channel channel (audio, 1);
        ChannelPreset::apply (channel, given, 1);
        EXPECT_EQ (channel.settings().hpf, f.heldHpf) << f.hpf << " / " << f.lpf;
        EXPECT_EQ (channel.settings().lpf, f.heldLpf) << f.hpf << " / " << f.lpf << ": a low-pass that is not finite is off";
    }

    // Send k pre when k is odd, muted when k is 2, 3, 6 or 7: every pairing, on shown and hidden sends.
    ChannelSettings given;
    for (int k = 0; k < ChannelSettings::numSends; ++k)
    {
        given.sendId[(size_t) k] = sendBusId (k + 1);
        given.sendLevel[(size_t) k] = -6.0;
        given.sendPre[(size_t) k] = k % 2 == 1;
        given.sendMuted[(size_t) k] = (k / 2) % 2 == 1;
    }
    // Slot k holds a compressor, bypassed in slots 1, 2, 5 and 6.
    for (int k = 0; k < ChannelSettings::numInserts; ++k)
    {
        given.insertId[(size_t) k] = 4;
        given.insertBypassed[(size_t) k] = k % 4 == 1 || k % 4 == 2;
    }
    for (const int type : { audio, instrument, aux, group })
    {
        SCOPED_TRACE (type);
        Channel channel (type, 1);
        ChannelPreset::apply (channel, given, 1);
        const auto& s = channel.settings();
        const bool pre[] { false, true, false, true, false, true, false, true };
        const bool muted[] { false, false, true, true, false, false, true, true };
        const bool bypassed[] { false, true, true, false, false, true, true, false };
        for (int k = 0; k < ChannelSettings::numSends; ++k)
        {
            EXPECT_EQ (s.sendId[(size_t) k], sendBusId (k + 1)) << "send " << k;
            EXPECT_EQ (s.sendPre[(size_t) k], pre[k]) << "send " << k;
            EXPECT_EQ (s.sendMuted[(size_t) k], muted[k]) << "send " << k;
        }
        for (int k = 0; k < ChannelSettings::numInserts; ++k)
        {
            EXPECT_EQ (s.insertBypassed[(size_t) k], bypassed[k]) << "slot " << k;
            EXPECT_EQ (channel.engine().insertBypassed[(size_t) k].load(), bypassed[k]) << "slot " << k << "'s record";
        }
    }
}

// A preset's effect values are the linked channels' own settings, not an edit the next tick
// carries on to the channels linked to them; a value the user moves afterwards is one.
TEST (ChannelPreset, thePresetsEffectValuesStayOnTheChannelsThatLoadedIt)
{
    testkit::TempDataFolder home;
    MixerModel mixer;
    auto add = [&mixer] (int index) -> Channel&
    { return mixer[mixer.append (std::make_shared<Channel> (audio, index))]; };
    auto &a1 = add (1), &a2 = add (2), &a3 = add (3);
    for (auto* c : { &a1, &a2, &a3 })
    {
        mixer.selection().add (mixer.holder (mixer.indexOf (c)));
        ChannelSettings own;
        own.insertId[0] = 4;
        own.insertNp[0] = 2;
        own.insertParams[0] = { -12.0, 2.0 };
        ChannelPreset::apply (*c, own, 1);
    }
    mixer.runListTick();

    // "Warm" holds a compressor at -30 dB and 8:1; the Audio channels share one folder, so the two
    // linked to Audio 1 take it.
    ChannelSettings warm;
    warm.insertId[0] = 4;
    warm.insertNp[0] = 2;
    warm.insertParams[0] = { -30.0, 8.0 };
    ASSERT_TRUE (ChannelPreset::folder (false).createDirectory().wasOk());
    ASSERT_TRUE (writePlistFile (ChannelPreset::file (ChannelPreset::folder (false), "Warm"), Channel::writeSettings (warm)));
    EXPECT_EQ (ChannelPreset::loadIntoLinked (mixer, a1, "Warm"), (std::vector<Channel*> { &a2, &a3 }));
    for (int tick = 0; tick < 3; ++tick)
        mixer.runListTick();

    const auto values = [] (Channel& c)
    { return std::vector<float> { c.effects()[0]->getParam (0), c.effects()[0]->getParam (1) }; };
    EXPECT_EQ (values (a1), (std::vector<float> { -12.0f, 2.0f })) << "the channel the preset was chosen on keeps its own";
    EXPECT_EQ (values (a2), (std::vector<float> { -30.0f, 8.0f }));
    EXPECT_EQ (values (a3), (std::vector<float> { -30.0f, 8.0f }));

    a2.effects()[0]->setParamClamped (0, -40.0f);
    mixer.runListTick();
    EXPECT_EQ (values (a1), (std::vector<float> { -40.0f, 2.0f })) << "a user's move is carried";
    EXPECT_EQ (values (a3), (std::vector<float> { -40.0f, 8.0f }));
}
