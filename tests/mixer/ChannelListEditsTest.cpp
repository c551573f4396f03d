// The changes a key or a paint drag gives the channels it names, over
// channels with no view: a key's fader, pan, input gain and send level steps
// move each named channel from its own value within the controls' limits (a
// send's level only where it has a target)
// and reach no linked channel the list leaves out; a painted switch clicks
// each passed channel still in the other state, which spreads to its linked
// channels as a click does, and leaves a passed channel already in it (and
// its links) alone.

#include "mixer/ChannelListEdits.h"
#include "mixer/MixerModel.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct ListEdits : ::testing::Test
{
    Channel& add (int type, int index)
    {
        return mixer[mixer.append (std::make_shared<Channel> (type, index))];
    }
    void select (std::initializer_list<int> at)
    {
        for (auto i : at)
            mixer.selection().add (mixer.holder ((size_t) i));
    }

    MixerModel mixer;
};

/** A key's edit of each named channel: a step of control id by amount, or a reset to it. */
struct KeyEdit
{
    const char* id;
    double amount;
    bool reset = false;
    int slot = 0;
};

/** Every switch a channel's row names, by its word and its field. */
struct SwitchRow
{
    const char* word;
    bool ChannelModel::Switches::*which;
};
constexpr SwitchRow switchRows[] = { { "mute", &ChannelModel::Switches::mute },
                                     { "solo", &ChannelModel::Switches::solo },
                                     { "safe", &ChannelModel::Switches::safe },
                                     { "arm", &ChannelModel::Switches::arm } };
} // namespace

TEST_F (ListEdits, aKeyStepMovesEachNamedChannelFromItsOwnValueWithinTheKnobsLimitsAndNoOtherChannel)
{
    auto& audio = add (ChannelTypes::Audio, 1);
    auto& aux = add (ChannelTypes::Aux, 1);
    auto& instrument = add (ChannelTypes::Instrument, 1);
    // Selected with the audio channel and in its group, but not named by the key.
    auto& linked = add (ChannelTypes::Audio, 2);
    mixer.setGroups ({ { 1, "Drums", 0, false } });
    audio.setIdentityField (&ChannelModel::Identity::group, 1);
    linked.setIdentityField (&ChannelModel::Identity::group, 1);
    select ({ 0, 3 });

    const auto run = [this] (const KeyEdit& edit, const std::vector<Channel*>& channels)
    {
        return edit.reset ? ChannelListEdits::setEach (&mixer, channels, edit.id, edit.amount, edit.slot)
                          : ChannelListEdits::stepEach (&mixer, channels, edit.id, edit.amount, edit.slot);
    };
    const KeyEdit centre { "pan", 0.0, true }, gainUp { "inputGain", 1.0 }, gainDown { "inputGain", -1.0 }, sendUp { "sendLevel", 1.0, false, 1 };

    struct Case
    {
        const char* what;
        KeyEdit step;
        double ChannelSettings::*field;
        double from, audioTo, auxTo;
        bool moved;
    };
    const Case panCases[] = {
        { "pan left to the end", { "pan", -5.0 }, &ChannelSettings::panValue, -98.0, -100.0, -100.0, true },
        { "pan left at the end", { "pan", -5.0 }, &ChannelSettings::panValue, -100.0, -100.0, -100.0, false },
        { "pan right", { "pan", 5.0 }, &ChannelSettings::panValue, 3.0, 8.0, 8.0, true },
        { "pan right to the end", { "pan", 5.0 }, &ChannelSettings::panValue, 97.0, 100.0, 100.0, true },
        { "pan centre", centre, &ChannelSettings::panValue, 40.0, 0.0, 0.0, true },
        { "pan centre at the centre", centre, &ChannelSettings::panValue, 0.0, 0.0, 0.0, false },
        { "fader up to the top", { "fader", 1.0 }, &ChannelSettings::fader, 5.5, 6.0, 6.0, true },
        { "fader down at the floor", { "fader", -1.0 }, &ChannelSettings::fader, -96.0, -96.0, -96.0, false },
        { "fader up onto the tenths", { "fader", 1.0 }, &ChannelSettings::fader, -94.9, -93.9, -93.9, true },
        { "fader to 0 dB", { "fader", 0.0, true }, &ChannelSettings::fader, -12.0, 0.0, 0.0, true },
    };
    for (const auto& c : panCases)
    {
        for (auto* ch : { &audio, &aux, &instrument, &linked })
        {
            auto settings = ch->model().settings();
            settings.*c.field = c.from;
            ChannelModelTestAccess::setSettings (ch->model(), settings);
        }
        auto settings = linked.model().settings();
        settings.*c.field = -20.0;
        ChannelModelTestAccess::setSettings (linked.model(), settings);
        EXPECT_EQ (run (c.step, { &audio, nullptr, &aux }), c.moved) << c.what;
        EXPECT_NEAR (audio.model().settings().*c.field, c.audioTo, 1.0e-9) << c.what;
        EXPECT_NEAR (aux.model().settings().*c.field, c.auxTo, 1.0e-9) << c.what;
        EXPECT_EQ (instrument.model().settings().*c.field, c.from) << c.what << ": not named";
        EXPECT_EQ (linked.model().settings().*c.field, -20.0) << c.what << ": a linked channel the key does not name stays";
    }

    struct GainCase
    {
        const KeyEdit& step;
        float from, to;
    };
    for (const auto& c : { GainCase { gainUp, 6.0f, 6.0f }, GainCase { gainDown, 0.0f, -1.0f }, GainCase { gainDown, -24.0f, -24.0f },
                           GainCase { gainUp, -3.5f, -2.5f } })
    {
        for (auto* ch : { &audio, &aux, &instrument, &linked })
            ChannelModelTestAccess::setInputGain (ch->model(), c.from);
        run (c.step, { &audio, &aux, &instrument });
        EXPECT_EQ (audio.model().settings().inputGain, c.to) << c.from;
        EXPECT_EQ (aux.model().settings().inputGain, c.to) << c.from;
        EXPECT_EQ (instrument.model().settings().inputGain, c.to) << c.from << ": named, its gain hidden";
        EXPECT_EQ (linked.model().settings().inputGain, c.from) << c.from << ": not named";
    }

    // Send 2 has a target on the audio and the aux channel only; it steps to its top and stays.
    ChannelModelTestAccess::setSendChoice (audio.model(), 1, 10);
    ChannelModelTestAccess::setSendChoice (aux.model(), 1, 11);
    ChannelModelTestAccess::setSendChoice (linked.model(), 1, 10);
    for (auto* ch : { &audio, &aux, &instrument, &linked })
    {
        ChannelModelTestAccess::setSendLevel (ch->model(), 1, 11.5);
        ChannelModelTestAccess::setSendLevel (ch->model(), 0, -6.0);
    }
    ChannelModelTestAccess::setSendLevel (aux.model(), 1, -96.0);
    for (const auto& [audioTo, auxTo] : { std::pair { 12.0f, -95.0f }, { 12.0f, -94.0f } })
    {
        EXPECT_TRUE (run (sendUp, { &audio, &aux, &instrument }));
        EXPECT_EQ (audio.model().settings().sendLevel[1], audioTo);
        EXPECT_EQ (aux.model().settings().sendLevel[1], auxTo);
    }
    EXPECT_EQ (instrument.model().settings().sendLevel[1], 11.5f) << "no target on send 2";
    EXPECT_EQ (linked.model().settings().sendLevel[1], 11.5f) << "not named";
    EXPECT_EQ (audio.model().settings().sendLevel[0], -6.0f) << "another send";
    EXPECT_FALSE (run (sendUp, { &instrument }));
}

TEST_F (ListEdits, aPaintedSwitchClicksEachPassedChannelInTheOtherStateAndSpreadsAsAClickDoes)
{
    // Audio 1 and 2 selected; Audio 3 and 4 in a group; Audio 5 apart.
    auto& first = add (ChannelTypes::Audio, 1);
    auto& selectedWithIt = add (ChannelTypes::Audio, 2);
    auto& grouped = add (ChannelTypes::Audio, 3);
    auto& groupedWithIt = add (ChannelTypes::Audio, 4);
    auto& apart = add (ChannelTypes::Audio, 5);
    mixer.setGroups ({ { 1, "Drums", 0, false } });
    grouped.setIdentityField (&ChannelModel::Identity::group, 1);
    groupedWithIt.setIdentityField (&ChannelModel::Identity::group, 1);
    select ({ 0, 1 });

    for (const auto& c : switchRows)
    {
        for (auto* ch : { &first, &selectedWithIt, &grouped, &groupedWithIt, &apart })
            ChannelModelTestAccess::setSwitch (ch->model(), c.which, false);
        // Audio 3 already holds the state painted: it is not clicked, so its group does not move.
        ChannelModelTestAccess::setSwitch (grouped.model(), c.which, true);
        ChannelListEdits::paintSwitch (&mixer, { &first, nullptr, &grouped }, c.word, true);
        EXPECT_TRUE (first.model().switches().*c.which) << c.word;
        EXPECT_TRUE (selectedWithIt.model().switches().*c.which) << c.word << ": follows the click on Audio 1";
        EXPECT_TRUE (grouped.model().switches().*c.which) << c.word;
        EXPECT_FALSE (groupedWithIt.model().switches().*c.which) << c.word << ": Audio 3 was not clicked";
        EXPECT_FALSE (apart.model().switches().*c.which) << c.word << ": not passed";

        // Painting off over Audio 3 clicks it, and its group follows; with no mixer a channel
        // takes it alone.
        ChannelModelTestAccess::setSwitch (groupedWithIt.model(), c.which, true);
        ChannelListEdits::paintSwitch (&mixer, { &grouped }, c.word, false);
        EXPECT_FALSE (grouped.model().switches().*c.which || groupedWithIt.model().switches().*c.which) << c.word;
        ChannelListEdits::paintSwitch (nullptr, { &first }, c.word, false);
        EXPECT_FALSE (first.model().switches().*c.which) << c.word;
        EXPECT_TRUE (selectedWithIt.model().switches().*c.which) << c.word << ": no mixer, no spread";
    }

    ChannelListEdits::paintSwitch (&mixer, { &apart }, "fader", true);
    ChannelListEdits::paintSwitch (&mixer, { &apart }, "bypass1", true);
    EXPECT_FALSE (apart.model().switches().mute || apart.model().switches().solo) << "words that name no switch set nothing";
}

TEST_F (ListEdits, aKeysSlotSwitchGoesToEachNamedChannelWhoseRowIsInUseAndSpreadsAsAClickDoes)
{
    // Audio 1 and 2 named by the key; Audio 2 is selected with Audio 3, which the key does not
    // name; Audio 4 is named but its row 2 is empty and its send 2 has no target.
    auto& first = add (ChannelTypes::Audio, 1);
    auto& second = add (ChannelTypes::Audio, 2);
    auto& linked = add (ChannelTypes::Audio, 3);
    auto& empty = add (ChannelTypes::Audio, 4);
    select ({ 1, 2 });
    for (auto* ch : { &first, &second, &linked })
    {
        ChannelModelTestAccess::setInsertSlot (ch->model(), 1, 4, false);
        ch->setInsertEffect (1, Channel::effectCreator (4));
        ChannelModelTestAccess::setSendChoice (ch->model(), 1, 10);
    }

    struct Case
    {
        bool isSend;
        std::function<bool (const Channel&)> state;
    };
    const Case cases[] = { { false, [] (const Channel& c)
                             { return c.insertSlotBypassed (1); } },
                           { true, [] (const Channel& c)
                             { return c.model().send (1).muted; } } };
    for (const auto& c : cases)
    {
        const auto what = c.isSend ? "send mute" : "bypass";
        ChannelListEdits::switchSlotEach (&mixer, { &first, nullptr, &second, &empty }, c.isSend, 1, true);
        for (auto [channel, on] : { std::pair { &first, true }, { &second, true }, { &linked, true }, { &empty, false } })
            EXPECT_EQ (c.state (*channel), on) << what << ", Audio " << channel->identity().index;

        // Audio 2 switched off takes Audio 3 along; once off it is not clicked again, so Audio 3
        // keeps a state of its own (set with no mixer: no spread).
        ChannelListEdits::switchSlotEach (&mixer, { &second }, c.isSend, 1, false);
        EXPECT_FALSE (c.state (linked)) << what << ": follows Audio 2";
        ChannelListEdits::switchSlotEach (nullptr, { &linked }, c.isSend, 1, true);
        EXPECT_FALSE (c.state (second)) << what << ": no mixer, no spread";
        ChannelListEdits::switchSlotEach (&mixer, { &second }, c.isSend, 1, false);
        EXPECT_TRUE (c.state (linked)) << what;
        ChannelListEdits::switchSlotEach (&mixer, { &linked }, c.isSend, 1, false);
        ChannelListEdits::switchSlotEach (&mixer, { &first }, c.isSend, 4, true);
        EXPECT_TRUE (c.state (first)) << what << ": row 5 is not shown";
    }
}

TEST_F (ListEdits, anExclusiveSwitchGivesEveryChannelOfTheMixerItsOwnStateWithNoSpread)
{
    // Audio 2 is the one clicked; Audio 1 is selected with it and Audio 3 in its group, so a
    // spread of its own state would reach them.
    auto& selectedWithIt = add (ChannelTypes::Audio, 1);
    auto& chosen = add (ChannelTypes::Audio, 2);
    auto& grouped = add (ChannelTypes::Audio, 3);
    auto& aux = add (ChannelTypes::Aux, 1);
    mixer.setGroups ({ { 1, "Drums", 0, false } });
    chosen.setIdentityField (&ChannelModel::Identity::group, 1);
    grouped.setIdentityField (&ChannelModel::Identity::group, 1);
    select ({ 0, 1 });

    for (const auto& c : switchRows)
    {
        for (auto* ch : { &selectedWithIt, &chosen, &grouped, &aux })
            ChannelModelTestAccess::setSwitch (ch->model(), c.which, ch == &grouped);
        // Command: off on the one clicked, on on every other channel.
        ChannelListEdits::switchExclusive (&mixer, chosen, c.word, false);
        for (auto [channel, on] : { std::pair { &selectedWithIt, true }, { &chosen, false }, { &grouped, true }, { &aux, true } })
            EXPECT_EQ (channel->model().switches().*c.which, on) << c.word << " except, " << channel->identity().name;
        // Option: on on the one clicked alone.
        ChannelListEdits::switchExclusive (&mixer, chosen, c.word, true);
        for (auto [channel, on] : { std::pair { &selectedWithIt, false }, { &chosen, true }, { &grouped, false }, { &aux, false } })
            EXPECT_EQ (channel->model().switches().*c.which, on) << c.word << " only, " << channel->identity().name;
        // With no mixer there is no other channel to name.
        ChannelListEdits::switchExclusive (nullptr, grouped, c.word, true);
        EXPECT_TRUE (grouped.model().switches().*c.which) << c.word;
        EXPECT_TRUE (chosen.model().switches().*c.which) << c.word << ": not named with no mixer";
    }

    for (auto* ch : { &selectedWithIt, &chosen, &grouped, &aux })
        ChannelModelTestAccess::setSwitch (ch->model(), &ChannelModel::Switches::mute, false);
    ChannelListEdits::switchExclusive (&mixer, chosen, "fader", false);
    ChannelListEdits::switchExclusive (&mixer, chosen, "bypass1", false);
    EXPECT_FALSE (aux.model().switches().mute || aux.model().switches().solo) << "words that name no switch set nothing";
}
