// How the channel model writes each control's value: a learned control's value
// or press, a linked change's switches and a view's live values, each on an
// Audio and a Group channel, written out as the values the channel then holds.

#include "mixer/ChannelModel.h"
#include "mixer/ChannelType.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
juce::String number (double v)
{
    return juce::String (v, 2);
}

/** A channel with its controls off their ends and centres: an effect in insert slot 3 (so its
    bypass can be pressed), a used send 1, the solo on. */
void prepare (ChannelModel& model)
{
    auto s = model.settings();
    s.panValue = 10.0;
    s.hpf = 100.0;
    s.lpf = 5000.0;
    s.hpfSc.amount = 10.0;
    s.lpfSc.amount = -10.0;
    s.inputGain = -3.0;
    s.insertId[2] = 4;
    s.sendId[0] = 3;
    s.sendLevel[0] = -10.0;
    s.sendLevel[3] = -10.0;
    ChannelModelTestAccess::setSettings (model, s);
    ChannelModelTestAccess::setSwitch (model, &ChannelModel::Switches::solo, true);
}

/** What the channel holds that differs from a fresh one of its type, in a fixed order. */
juce::String changed (const ChannelModel& model, const ChannelModel& fresh)
{
    juce::StringArray out;
    const auto& s = model.settings();
    const auto& f = fresh.settings();
    const auto& w = model.switches();
    const auto& fw = fresh.switches();
    const auto flag = [&out] (const char* name, bool now, bool was)
    {
        if (now != was)
            out.add (juce::String (name) + (now ? " on" : " off"));
    };
    const auto value = [&out] (const juce::String& name, double now, double was)
    {
        if (now != was)
            out.add (name + " " + number (now));
    };
    flag ("mute", w.mute, fw.mute);
    flag ("solo", w.solo, fw.solo);
    flag ("safe", w.safe, fw.safe);
    flag ("arm", w.arm, fw.arm);
    flag ("phase", s.phase, f.phase);
    value ("fader", s.fader, f.fader);
    value ("pan", s.panValue, f.panValue);
    value ("width", s.panWidth, f.panWidth);
    value ("mode", s.panMode, f.panMode);
    value ("gain", s.inputGain, f.inputGain);
    value ("hpf", s.hpf, f.hpf);
    value ("lpf", s.lpf, f.lpf);
    value ("hpfsc", s.hpfSc.amount, f.hpfSc.amount);
    value ("lpfsc", s.lpfSc.amount, f.lpfSc.amount);
    value ("input", s.inputId, f.inputId);
    value ("output", s.outputId, f.outputId);
    for (size_t k = 0; k < 4; ++k)
    {
        const auto n = juce::String (k + 1);
        value ("insert" + n, s.insertId[k], f.insertId[k]);
        flag (("bypass" + n).toRawUTF8(), s.insertBypassed[k], f.insertBypassed[k]);
        value ("send" + n, s.sendId[k], f.sendId[k]);
        value ("level" + n, s.sendLevel[k], f.sendLevel[k]);
        flag (("sendmute" + n).toRawUTF8(), s.sendMuted[k], f.sendMuted[k]);
        flag (("pre" + n).toRawUTF8(), s.sendPre[k], f.sendPre[k]);
    }
    return out.joinIntoString (", ");
}
} // namespace

TEST (ChannelControlWrites, aLearnedValueOrPressMovesTheControlItsWordNamesByItsLaw)
{
    // Each word with a learned 0, 64 and 127 and a press (127 pressed): the fader on its curve in
    // tenths, the pan and the sidechain amounts caught at the centre, the levels in tenths on
    // their ranges, the filters on their skewed range taking the other along, a switch flipping
    // on a press only, a slot's bypass only where an effect sits.
    struct Case
    {
        const char* word;
        const char* at0;
        const char* at64;
        const char* at127;
        const char* press;
    };
    const Case cases[] = {
        { "fader", "fader -96.00", "fader -9.80", "fader 6.00", "fader 6.00" },
        { "pan", "pan -100.00", "pan 0.00", "pan 100.00", "pan 100.00" },
        { "gain", "gain -24.00", "gain -8.90", "gain 6.00", "gain 6.00" },
        { "hpf", "hpf 20.00", "hpf 1034.00", "hpf 20000.00, lpf 20000.00", "hpf 20000.00, lpf 20000.00" },
        { "lpf", "hpf 20.00, lpf 20.00", "lpf 1034.00", "lpf 20000.00", "lpf 20000.00" },
        { "hpfsc", "hpfsc -100.00", "hpfsc 0.00", "hpfsc 100.00", "hpfsc 100.00" },
        { "lpfsc", "lpfsc -100.00", "lpfsc 0.00", "lpfsc 100.00", "lpfsc 100.00" },
        { "send", "level1 -96.00", "level1 -41.60", "level1 12.00", "level1 12.00" },
        { "send3", "level4 -96.00", "level4 -41.60", "level4 12.00", "level4 12.00" },
        { "send4", "", "", "", "" },
        { "sendmute1", "", "", "", "sendmute2 on" },
        { "bypass2", "", "", "", "bypass3 on" },
        { "bypass1", "", "", "", "" },
        { "mute", "", "", "", "mute on" },
        { "solo", "", "", "", "solo off" },
        { "safe", "", "", "", "safe on" },
        { "inv", "", "", "", "phase on" },
        { "arm", "", "", "", "arm on" },
        { "hpfscx", "", "", "", "" },
        { "fx0/gain", "", "", "", "" },
    };
    for (const auto type : { ChannelTypes::Audio, ChannelTypes::Group })
        for (const auto& c : cases)
        {
            ChannelModel fresh ((int) type, 1);
            prepare (fresh);
            const auto after = [&] (int value, bool press)
            {
                ChannelModel model ((int) type, 1);
                prepare (model);
                model.applyLearnTarget (c.word, value, press);
                return changed (model, fresh);
            };
            const auto where = juce::String (c.word) + " on type " + juce::String ((int) type);
            EXPECT_EQ (after (0, false), c.at0) << where;
            EXPECT_EQ (after (64, false), c.at64) << where;
            EXPECT_EQ (after (127, false), c.at127) << where;
            EXPECT_EQ (after (127, true), c.press) << where;
        }
}

TEST (ChannelControlWrites, aLinkedChangeGivesItsSwitchesTheirStatesAndThePhaseOnlyWhereThereIsAnInput)
{
    // Each switch, the phase and a shown send's mute go to the state the change carries (the solo
    // held on goes off); the phase and the input gain only on a channel with an input.
    ChannelModel::LinkedChange change;
    change.mute = true;
    change.solo = false;
    change.safe = true;
    change.arm = true;
    change.phase = true;
    change.sendMuted[1] = true;
    change.gainStep = 2.0f;
    struct Case
    {
        ChannelType type;
        const char* after;
    };
    for (const auto& c : { Case { ChannelTypes::Audio, "mute on, solo off, safe on, arm on, phase on, gain -1.00, sendmute2 on" },
                           Case { ChannelTypes::Aux, "mute on, solo off, safe on, arm on, phase on, gain -1.00, sendmute2 on" },
                           Case { ChannelTypes::Group, "mute on, solo off, safe on, arm on, sendmute2 on" },
                           Case { ChannelTypes::Master, "mute on, solo off, safe on, arm on, sendmute2 on" } })
    {
        ChannelModel fresh ((int) c.type, 1), model ((int) c.type, 1);
        prepare (fresh);
        prepare (model);
        EXPECT_TRUE (model.followLinkedChange (change));
        EXPECT_EQ (changed (model, fresh), c.after) << (int) c.type;
        // A change carrying no switches leaves them as they are.
        EXPECT_FALSE (fresh.followLinkedChange ({}));
    }
}

TEST (ChannelControlWrites, aViewsLiveValueIsWrittenIntoTheSettingOrSwitchItHolds)
{
    // The settings or the switches take a live value as their field holds it (a whole number cut,
    // a switch on for any value but 0, the pan mode stereo for any value but 0, a slot past the
    // shown ones on the last); the mono monitor and a send's mute keep theirs as the buttons'
    // alone, and a value that is not finite is ignored.
    using Live = ChannelModel::Live;
    struct Recorder : ChannelModel::Listener
    {
        int aspects = 0;
        void channelModelChanged (ChannelModel&, int a) override { aspects |= a; }
    };
    struct Case
    {
        Live live;
        int slot;
        double value;
        const char* after;
        int aspects;
    };
    const int settings = ChannelModel::settingsAspect, switches = ChannelModel::switchesAspect;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { Live::fader, 0, -6.5, "fader -6.50", settings },
        { Live::fader, 0, nan, "", 0 },
        { Live::pan, 0, -30.0, "pan -30.00", settings },
        { Live::panWidth, 0, 40.0, "width 40.00", settings },
        { Live::panMode, 0, 2.0, "mode 1.00", settings },
        { Live::inputGain, 0, 3.5, "gain 3.50", settings },
        { Live::inv, 0, 1.0, "phase on", settings },
        { Live::hpf, 0, 120.0, "hpf 120.00", settings },
        { Live::hpf, 0, 100.0, "", 0 },
        { Live::lpf, 0, 9000.0, "lpf 9000.00", settings },
        { Live::input, 0, 7.9, "input 7.00", settings },
        { Live::output, 0, 7002.0, "output 7002.00", settings },
        { Live::mute, 0, 1.0, "mute on", switches },
        { Live::solo, 0, 0.0, "solo off", switches },
        { Live::safe, 0, 0.5, "safe on", switches },
        { Live::insertId, 1, 6.0, "insert2 6.00", settings },
        { Live::bypass, 7, 1.0, "bypass4 on", settings },
        { Live::sendId, 2, 12.0, "send3 12.00", settings },
        { Live::sendPre, 0, 1.0, "pre1 on", settings },
        { Live::sendLevel, 3, -20.0, "level4 -20.00", settings },
        { Live::sendMute, 1, 1.0, "", 0 },
        { Live::mono, 0, 1.0, "", 0 },
    };
    for (const auto type : { ChannelTypes::Audio, ChannelTypes::Group })
        for (const auto& c : cases)
        {
            ChannelModel fresh ((int) type, 1), model ((int) type, 1);
            prepare (fresh);
            prepare (model);
            Recorder heard;
            model.addListener (&heard);
            ChannelModelTestAccess::setLive (model, c.live, c.slot, c.value);
            model.removeListener (&heard);
            const auto where = juce::String ((int) c.live) + " slot " + juce::String (c.slot) + " on type " + juce::String ((int) type);
            EXPECT_EQ (changed (model, fresh), c.after) << where;
            EXPECT_EQ (heard.aspects & (settings | switches), c.aspects) << where;
        }
}

TEST (ChannelControlWrites, aLearnedFaderMovesFromAnyLevelItDoesNotSitAtAndWritesNothingWhereItSits)
{
    // Learned 64 is -9.8 dB on the fader's curve: a fader a twentieth of a decibel away takes it,
    // one already there is not written again.
    ChannelModel model ((int) ChannelTypes::Audio, 1);
    auto s = model.settings();
    s.fader = -9.85;
    ChannelModelTestAccess::setSettings (model, s);
    model.applyLearnTarget ("fader", 64, false);
    EXPECT_DOUBLE_EQ (model.settings().fader, -9.8);
    const auto count = model.changeCount();
    model.applyLearnTarget ("fader", 64, false);
    EXPECT_EQ (model.changeCount(), count) << "a learned level the fader sits at";
}
