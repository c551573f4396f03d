// The channel controls' table: every name the entry points look a control up
// by is its row's alone, a path word finds its control (the longest word
// first), and each row reads its own field of the model.

#include "mixer/ChannelControls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST (ChannelControls, everyIdDocumentKeyWordAndStateKeyNamesOneControl)
{
    std::set<std::string> ids, keys, stateKeys, remoteWords, learnWords;
    for (const auto& c : ChannelControls::all())
    {
        EXPECT_TRUE (ids.insert (c.id).second) << c.id;
        const auto once = [&c] (auto& seen, const std::string& name)
        {
            EXPECT_TRUE (name.empty() || seen.insert (name).second) << c.id << ": " << name;
        };
        once (keys, c.documentKey);
        once (stateKeys, c.remoteStateKey);
        once (remoteWords, *c.remoteWord != 0 ? std::string (c.remoteWord) + (c.isToggle() ? "/set" : "") : std::string());
        once (learnWords, c.learnWord);
        EXPECT_LE (c.minValue, c.maxValue) << c.id;
        EXPECT_EQ (ChannelControls::byId (c.id), &c);
    }

    struct Case
    {
        const char* word;
        const char* id;
    };
    for (const auto& c : { Case { "sendmute2", "sendMute" }, Case { "send2", "sendLevel" }, Case { "hpfsc", "hpfSc" }, Case { "hpf", "hpf" },
                           Case { "inv", "phase" }, Case { "gain", "inputGain" }, Case { "bypass0", "bypass" }, Case { "fader", "fader" },
                           Case { "faders", nullptr }, Case { "width", nullptr }, Case { "fx0/Gain", nullptr }, Case { "", nullptr } })
    {
        const auto* found = ChannelControls::byLearnWord (c.word);
        EXPECT_EQ (found != nullptr ? juce::String (found->id) : juce::String(), juce::String (c.id)) << c.word;
    }
    for (const char* word : { "mute", "solo", "safe", "inv", "bypass3" })
        EXPECT_NE (ChannelControls::byRemoteSwitchWord (word), nullptr) << word;
    for (const char* word : { "arm", "fader", "sendmute1", "phase" })
        EXPECT_EQ (ChannelControls::byRemoteSwitchWord (word), nullptr) << word << ": not a switch the remote sets";
}

TEST (ChannelControls, eachRowReadsItsOwnFieldOfTheModel)
{
    // Every field a distinct value, so a row that reads another's shows it.
    ChannelModel model (0, 1);
    auto s = model.settings();
    s.fader = -6.5;
    s.panValue = -30.0f;
    s.panWidth = 40.0f;
    s.panMode = 1;
    s.inputGain = 3.5f;
    s.phase = true;
    s.hpf = 120.0;
    s.lpf = 9000.0;
    s.hpfSc.amount = 25.0;
    s.lpfSc.amount = -35.0;
    s.inputId = 5;
    s.outputId = 7002;
    s.meterSrc = 1;
    s.insertId[2] = 4;
    s.insertBypassed[2] = true;
    s.sendId[1] = 3;
    s.sendLevel[1] = -12.0f;
    s.sendMuted[3] = true;
    s.sendPre[0] = true;
    model.setSettings (s);
    model.setSwitches ({ true, false, true, false });
    model.setLive (ChannelModel::Live::mono, 0, 1.0);

    struct Case
    {
        const char* id;
        int slot;
        double value;
    };
    for (const auto& c : { Case { "mute", 0, 1 }, Case { "solo", 0, 0 }, Case { "safe", 0, 1 }, Case { "arm", 0, 0 }, Case { "fader", 0, -6.5 },
                           Case { "pan", 0, -30 }, Case { "panWidth", 0, 40 }, Case { "panMode", 0, 1 }, Case { "inputGain", 0, 3.5 },
                           Case { "phase", 0, 1 }, Case { "hpf", 0, 120 }, Case { "lpf", 0, 9000 }, Case { "hpfSc", 0, 25 },
                           Case { "lpfSc", 0, -35 }, Case { "mono", 0, 1 }, Case { "input", 0, 5 }, Case { "output", 0, 7002 },
                           Case { "meterSource", 0, 1 }, Case { "insert", 2, 4 }, Case { "insert", 1, 1 }, Case { "bypass", 2, 1 },
                           Case { "bypass", 1, 0 }, Case { "send", 1, 3 }, Case { "sendLevel", 1, -12 }, Case { "sendMute", 3, 1 },
                           Case { "sendMute", 1, 0 }, Case { "sendPre", 0, 1 } })
    {
        const auto* control = ChannelControls::byId (c.id);
        ASSERT_NE (control, nullptr) << c.id;
        EXPECT_DOUBLE_EQ (control->valueIn (model, c.slot), c.value) << c.id << " " << c.slot;
    }
}

TEST (ChannelControls, eachSwitchSetsItsOwnStateAlone)
{
    for (const auto& control : ChannelControls::all())
    {
        if (control.writeSwitch == nullptr)
            continue;
        ChannelModel model (0, 1);
        control.writeSwitch (model, true);
        for (const auto& other : ChannelControls::all())
        {
            if (! other.isToggle() || other.perSlot)
                continue;
            EXPECT_EQ (other.valueIn (model), &other == &control ? 1.0 : 0.0) << control.id << " set, " << other.id << " read";
        }
        EXPECT_EQ (ChannelControls::singleSwitch (control.learnWord), &control) << control.id;
    }
}
