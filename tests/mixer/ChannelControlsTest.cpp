// The channel controls' table: every name the entry points look a control up
// by is its row's alone, a path word finds its control (the longest word
// first), and each row reads its own field of the model.

#include "mixer/ChannelControls.h"
#include "mixer/ChannelEdit.h"
#include "mixer/MixerModel.h"
#include "tests/mixer/ChannelModelTestAccess.h"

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
        EXPECT_EQ (*c.learnName != 0, *c.learnWord != 0) << c.id << ": a learn target has a name, and only a learn target";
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
    // The remote's value commands: the word, the member that carries the value and its default.
    struct ValueCase
    {
        const char* word;
        const char* id;
        const char* member;
        double missing;
    };
    for (const auto& c : { ValueCase { "fader", "fader", "db", 0.0 }, ValueCase { "pan", "pan", "v", 0.0 },
                           ValueCase { "gain", "inputGain", "db", 0.0 }, ValueCase { "send", "sendLevel", "db", -96.0 },
                           ValueCase { "mute", nullptr, "", 0.0 }, ValueCase { "set", nullptr, "", 0.0 },
                           ValueCase { "send1", nullptr, "", 0.0 }, ValueCase { "width", nullptr, "", 0.0 } })
    {
        const auto* found = ChannelControls::byRemoteValueWord (c.word);
        EXPECT_EQ (found != nullptr ? juce::String (found->id) : juce::String(), juce::String (c.id)) << c.word;
        if (found != nullptr)
        {
            EXPECT_STREQ (found->remoteValueKey, c.member) << c.word;
            EXPECT_EQ (found->defaultValue, c.missing) << c.word;
        }
    }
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
    ChannelModelTestAccess::setSettings (model, s);
    ChannelModelTestAccess::setSwitches (model, { true, false, true, false });
    ChannelModelTestAccess::setLive (model, ChannelModel::Live::mono, 0, 1.0);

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
        if (! control.isToggle() || control.perSlot || control.write == nullptr)
            continue;
        ChannelModel model (0, 1);
        control.write (model, 0, 1.0);
        for (const auto& other : ChannelControls::all())
        {
            if (! other.isToggle() || other.perSlot)
                continue;
            EXPECT_EQ (other.valueIn (model), &other == &control ? 1.0 : 0.0) << control.id << " set, " << other.id << " read";
        }
        // A learned word reaches every single switch but the master's mono, which is not learned.
        if (*control.learnWord != 0)
        {
            EXPECT_EQ (ChannelControls::singleSwitch (control.learnWord), &control) << control.id;
        }
    }
}

TEST (ChannelControls, eachRowIsCopiedPresetAndKeyedWhereTheListsAlwaysCarriedIt)
{
    // The clipboard's section, the preset part and the key command each control had when the
    // lists were written out by hand: a row placed elsewhere changes what a copy, a preset or a
    // saved key map holds.
    struct Case
    {
        const char* id;
        int clipboardSection, presetPart;
        const char* keyName;
        const char* defaultKey;
    };
    const Case cases[] = {
        { "mute", -1, 1, "Mute (selected channels)", "M" },
        { "solo", -1, 1, "Solo (selected channels)", "S" },
        { "fader", 0, 1, "", "" },
        { "pan", 1, 1, "", "" },
        { "inputGain", 5, 2, "", "" },
        { "safe", -1, 1, "Solo Safe (selected channels)", "" },
        { "phase", 5, 2, "Phase Invert (selected channels)", "" },
        { "arm", -1, -1, "Record Arm (selected channels)", "" },
        { "panWidth", 1, 1, "", "" },
        { "panMode", 1, 1, "", "" },
        { "hpf", 6, 2, "", "" },
        { "lpf", 6, 2, "", "" },
        { "hpfSc", 6, 2, "", "" },
        { "lpfSc", 6, 2, "", "" },
        { "mono", -1, -1, "", "" },
        { "input", 5, 2, "", "" },
        { "output", 2, 2, "", "" },
        { "meterSource", -1, 5, "", "" },
        { "insert", 4, 3, "", "" },
        { "bypass", 4, 3, "Insert # Bypass (selected channels)", "" },
        { "send", 3, 4, "", "" },
        { "sendLevel", 3, 4, "", "" },
        { "sendMute", 3, 4, "Send # Mute (selected channels)", "" },
        { "sendPre", 3, 4, "", "" },
    };
    ASSERT_EQ (std::size (cases), ChannelControls::all().size());
    for (const auto& c : cases)
    {
        const auto* control = ChannelControls::byId (c.id);
        ASSERT_NE (control, nullptr) << c.id;
        EXPECT_EQ (control->clipboardSection, c.clipboardSection) << c.id;
        EXPECT_EQ (control->presetPart, c.presetPart) << c.id;
        EXPECT_STREQ (control->keyCommand.name, c.keyName) << c.id;
        EXPECT_STREQ (control->keyCommand.defaultKey, c.defaultKey) << c.id;
    }

    // The key commands list's order of the switches.
    const auto ids = [] (bool perSlot)
    {
        juce::StringArray list;
        for (const auto* control : ChannelControls::keySwitches (perSlot))
            list.add (control->id);
        return list.joinIntoString (" ");
    };
    EXPECT_EQ (ids (false), "mute solo safe arm phase");
    EXPECT_EQ (ids (true), "bypass sendMute");
}

TEST (ChannelControls, theModelsLiveValuesAndLinkedChangesFollowEachRow)
{
    // Which live value holds each control, as the model always carried its settings and
    // switches to them; the mono monitor and the sends' mutes keep their buttons' values.
    using Live = ChannelModel::Live;
    struct LiveCase
    {
        const char* id;
        std::optional<Live> live;
        bool fromState;
    };
    for (const auto& c : { LiveCase { "mute", Live::mute, true }, LiveCase { "solo", Live::solo, true },
                           LiveCase { "fader", Live::fader, true }, LiveCase { "pan", Live::pan, true },
                           LiveCase { "inputGain", Live::inputGain, true }, LiveCase { "safe", Live::safe, true },
                           LiveCase { "phase", Live::inv, true }, LiveCase { "arm", std::nullopt, true },
                           LiveCase { "panWidth", Live::panWidth, true }, LiveCase { "panMode", Live::panMode, true },
                           LiveCase { "hpf", Live::hpf, true }, LiveCase { "lpf", Live::lpf, true }, LiveCase { "hpfSc", std::nullopt, true },
                           LiveCase { "lpfSc", std::nullopt, true }, LiveCase { "mono", Live::mono, false },
                           LiveCase { "input", Live::input, true }, LiveCase { "output", Live::output, true },
                           LiveCase { "meterSource", std::nullopt, true }, LiveCase { "insert", Live::insertId, true },
                           LiveCase { "bypass", Live::bypass, true }, LiveCase { "send", Live::sendId, true },
                           LiveCase { "sendLevel", Live::sendLevel, true }, LiveCase { "sendMute", Live::sendMute, false },
                           LiveCase { "sendPre", Live::sendPre, true } })
    {
        const auto* control = ChannelControls::byId (c.id);
        ASSERT_NE (control, nullptr) << c.id;
        EXPECT_EQ (control->liveControl, c.live) << c.id;
        EXPECT_TRUE (! c.live || control->liveFromState == c.fromState) << c.id;
    }

    // A model's live values are its state's once its settings and switches are set; a send
    // mute's is not (its button's follows on the next tick).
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
    s.inputId = 5;
    s.outputId = 7002;
    s.insertId[2] = 4;
    s.insertBypassed[3] = true;
    s.sendId[1] = 3;
    s.sendLevel[0] = -12.0f;
    s.sendPre[2] = true;
    s.sendMuted[1] = true;
    ChannelModelTestAccess::setSettings (model, s);
    ChannelModelTestAccess::setSwitches (model, { true, false, true, true });
    struct Held
    {
        Live live;
        int slot;
        double value;
    };
    for (const auto& h : { Held { Live::fader, 0, -6.5 }, Held { Live::pan, 0, -30 }, Held { Live::panWidth, 0, 40 },
                           Held { Live::panMode, 0, 1 }, Held { Live::inputGain, 0, 3.5 }, Held { Live::inv, 0, 1 },
                           Held { Live::hpf, 0, 120 }, Held { Live::lpf, 0, 9000 }, Held { Live::input, 0, 5 },
                           Held { Live::output, 0, 7002 }, Held { Live::mute, 0, 1 }, Held { Live::solo, 0, 0 },
                           Held { Live::safe, 0, 1 }, Held { Live::insertId, 2, 4 }, Held { Live::insertId, 1, 1 },
                           Held { Live::bypass, 3, 1 }, Held { Live::bypass, 2, 0 }, Held { Live::sendId, 1, 3 },
                           Held { Live::sendLevel, 0, -12 }, Held { Live::sendPre, 2, 1 }, Held { Live::sendPre, 1, 0 },
                           Held { Live::sendMute, 1, 0 }, Held { Live::mono, 0, 0 } })
        EXPECT_DOUBLE_EQ (model.live (h.live, h.slot), h.value) << (int) h.live << " " << h.slot;

    // A linked change carries each switch, the phase and each shown send's mute that moved, in
    // its own place, and nothing else.
    using Change = ChannelModel::LinkedChange;
    struct Moved
    {
        const char* what;
        void (*move) (ChannelSettings&, ChannelModel::Switches&);
        std::optional<bool> (*carried) (const Change&);
    };
    const Moved moves[] = {
        { "mute", [] (ChannelSettings&, ChannelModel::Switches& w)
          { w.mute = true; },
          [] (const Change& c)
          { return c.mute; } },
        { "solo", [] (ChannelSettings&, ChannelModel::Switches& w)
          { w.solo = true; },
          [] (const Change& c)
          { return c.solo; } },
        { "safe", [] (ChannelSettings&, ChannelModel::Switches& w)
          { w.safe = true; },
          [] (const Change& c)
          { return c.safe; } },
        { "arm", [] (ChannelSettings&, ChannelModel::Switches& w)
          { w.arm = true; },
          [] (const Change& c)
          { return c.arm; } },
        { "phase", [] (ChannelSettings& t, ChannelModel::Switches&)
          { t.phase = true; },
          [] (const Change& c)
          { return c.phase; } },
        { "send 3 mute", [] (ChannelSettings& t, ChannelModel::Switches&)
          { t.sendMuted[2] = true; },
          [] (const Change& c)
          { return c.sendMuted[2]; } },
    };
    const auto everything = [&moves] (const Change& c)
    {
        juce::StringArray carried;
        for (const auto& m : moves)
            if (const auto v = m.carried (c))
                carried.add (juce::String (m.what) + (*v ? " on" : " off"));
        for (size_t k = 0; k < c.sendMuted.size(); ++k)
            if (k != 2 && c.sendMuted[k])
                carried.add ("send " + juce::String (k + 1) + " mute");
        return carried.joinIntoString (", ");
    };
    for (const auto& m : moves)
    {
        ChannelModel moving (0, 1);
        const auto before = moving.settings();
        const auto switchesBefore = moving.switches();
        auto next = before;
        auto nextSwitches = switchesBefore;
        m.move (next, nextSwitches);
        ChannelModelTestAccess::setState (moving, moving.identity(), moving.links(), nextSwitches, next, moving.extras());
        EXPECT_EQ (everything (moving.linkedChangeSince (before, switchesBefore)), juce::String (m.what) + " on") << m.what;
        // And back: the change carries the state it went to.
        EXPECT_EQ (everything (ChannelModel (0, 1).linkedChangeSince (next, nextSwitches)), juce::String (m.what) + " off") << m.what;
    }
}

TEST (ChannelControls, aGestureOnEachControlReachesALinkedChannelAsItsRowSpreadsIt)
{
    // Two selected Audio channels, the second at values of its own: a control that spreads by
    // its step moves the second by the step the first took, one that spreads to its value or
    // state gives it the first's, one that does not spread leaves it. A wrong spread or a wrong
    // place in the linked change shows in the second's value. The slots' and sends' choices and
    // a slot's bypass reach the linked channels by rules of their own (where the list offers the
    // choice, where the same effect sits), the sidechain amounts by their filter's.
    using Reach = ChannelEdit::Reach;
    struct Case
    {
        const char* id;
        int slot;
        double first, second, set, expected;
        Reach reach = Reach::linked;
    };
    const Case cases[] = {
        { "fader", 0, 0, -10, -6, -16 },
        { "fader", 0, 0, -10, -6, -6, Reach::sameValue },
        { "fader", 0, 0, -10, -6, -10, Reach::alone },
        { "pan", 0, 0, 20, 30, 50 },
        { "panWidth", 0, 100, 80, 60, 40 },
        { "panMode", 0, 0, 0, 1, 1 },
        { "inputGain", 0, 0, -10, 3, -7 },
        { "inputGain", 0, 0, -10, 3, 3, Reach::sameValue },
        { "hpf", 0, 20, 100, 200, 200 },
        { "lpf", 0, 20000, 10000, 8000, 8000 },
        { "mute", 0, 0, 0, 1, 1 },
        { "solo", 0, 0, 0, 1, 1 },
        { "safe", 0, 0, 0, 1, 1 },
        { "arm", 0, 0, 0, 1, 1 },
        { "phase", 0, 0, 0, 1, 1 },
        { "mono", 0, 0, 0, 1, 0 },
        { "input", 0, 1, 1, 5, 1 },
        { "output", 0, 1, 1, 7002, 1 },
        { "meterSource", 0, 2, 2, 0, 0 },
        { "sendLevel", 1, -20, -10, -14, -4 },
        { "sendMute", 2, 0, 0, 1, 1 },
        { "sendPre", 0, 0, 0, 1, 1 },
    };
    for (const auto& c : cases)
    {
        const auto* control = ChannelControls::byId (c.id);
        ASSERT_NE (control, nullptr) << c.id;
        MixerModel mixer;
        for (int index : { 1, 2 })
        {
            mixer.append (std::make_shared<Channel> (0, index));
            mixer.selection().add (mixer.holder (index - 1));
        }
        for (int k = 0; k < 2; ++k)
        {
            auto& model = mixer[k].model();
            // The sends feed a bus and the width moves in Stereo Pan mode.
            ChannelModelTestAccess::setSendChoice (model, c.slot, 1001);
            ChannelModelTestAccess::setPanMode (model, true);
            control->write (model, c.slot, k == 0 ? c.first : c.second);
        }
        ASSERT_DOUBLE_EQ (control->valueIn (mixer[1].model(), c.slot), c.second) << c.id;
        mixer.apply (mixer[0], ChannelEdit::set (c.id, c.set, c.slot, c.reach));
        EXPECT_DOUBLE_EQ (control->valueIn (mixer[0].model(), c.slot), c.set) << c.id;
        EXPECT_DOUBLE_EQ (control->valueIn (mixer[1].model(), c.slot), c.expected) << c.id << " reach " << (int) c.reach;
    }
}
