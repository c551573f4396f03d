// The changes a key or a paint drag gives the channels it names, over
// channels with no view: a key's pan, input gain and send level steps move
// each named channel from its own value within the knobs' limits (a send's
// level only where it has a target)
// and reach no linked channel the list leaves out; a painted switch clicks
// each passed channel still in the other state, which spreads to its linked
// channels as a click does, and leaves a passed channel already in it (and
// its links) alone.

#include "mixer/ChannelListEdits.h"
#include "mixer/MixerModel.h"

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

ChannelModel::LinkedChange panStep (float step)
{
    ChannelModel::LinkedChange change;
    change.panStep = step;
    return change;
}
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

    ChannelModel::LinkedChange centre, gainUp, gainDown, sendUp;
    centre.panTo = 0.0f;
    gainUp.gainStep = 1.0f;
    gainDown.gainStep = -1.0f;
    sendUp.sendLevelStep[1] = 1.0f;

    struct Case
    {
        const char* what;
        ChannelModel::LinkedChange step;
        double ChannelSettings::*field;
        double from, audioTo, auxTo;
        bool moved;
    };
    const Case panCases[] = {
        { "pan left to the end", panStep (-5.0f), &ChannelSettings::panValue, -98.0, -100.0, -100.0, true },
        { "pan left at the end", panStep (-5.0f), &ChannelSettings::panValue, -100.0, -100.0, -100.0, false },
        { "pan right", panStep (5.0f), &ChannelSettings::panValue, 3.0, 8.0, 8.0, true },
        { "pan right to the end", panStep (5.0f), &ChannelSettings::panValue, 97.0, 100.0, 100.0, true },
        { "pan centre", centre, &ChannelSettings::panValue, 40.0, 0.0, 0.0, true },
        { "pan centre at the centre", centre, &ChannelSettings::panValue, 0.0, 0.0, 0.0, false },
    };
    for (const auto& c : panCases)
    {
        for (auto* ch : { &audio, &aux, &instrument, &linked })
            ch->model().setPan (c.from);
        linked.model().setPan (-20.0);
        EXPECT_EQ (ChannelListEdits::stepEach ({ &audio, nullptr, &aux }, c.step), c.moved) << c.what;
        EXPECT_EQ (audio.model().settings().panValue, c.audioTo) << c.what;
        EXPECT_EQ (aux.model().settings().panValue, c.auxTo) << c.what;
        EXPECT_EQ (instrument.model().settings().panValue, c.from) << c.what << ": not named";
        EXPECT_EQ (linked.model().settings().panValue, -20.0) << c.what << ": a linked channel the key does not name stays";
    }

    struct GainCase
    {
        const ChannelModel::LinkedChange& step;
        float from, to;
    };
    for (const auto& c : { GainCase { gainUp, 6.0f, 6.0f }, GainCase { gainDown, 0.0f, -1.0f }, GainCase { gainDown, -24.0f, -24.0f },
                           GainCase { gainUp, -3.5f, -2.5f } })
    {
        for (auto* ch : { &audio, &aux, &instrument, &linked })
            ch->model().setInputGain (c.from);
        ChannelListEdits::stepEach ({ &audio, &aux, &instrument }, c.step);
        EXPECT_EQ (audio.model().settings().inputGain, c.to) << c.from;
        EXPECT_EQ (aux.model().settings().inputGain, c.to) << c.from;
        EXPECT_EQ (instrument.model().settings().inputGain, c.to) << c.from << ": named, its gain hidden";
        EXPECT_EQ (linked.model().settings().inputGain, c.from) << c.from << ": not named";
    }

    // Send 2 has a target on the audio and the aux channel only; it steps to its top and stays.
    audio.model().setSendChoice (1, 10);
    aux.model().setSendChoice (1, 11);
    linked.model().setSendChoice (1, 10);
    for (auto* ch : { &audio, &aux, &instrument, &linked })
    {
        ch->model().setSendLevel (1, 11.5);
        ch->model().setSendLevel (0, -6.0);
    }
    aux.model().setSendLevel (1, -96.0);
    for (const auto& [audioTo, auxTo] : { std::pair { 12.0f, -95.0f }, { 12.0f, -94.0f } })
    {
        EXPECT_TRUE (ChannelListEdits::stepEach ({ &audio, &aux, &instrument }, sendUp));
        EXPECT_EQ (audio.model().settings().sendLevel[1], audioTo);
        EXPECT_EQ (aux.model().settings().sendLevel[1], auxTo);
    }
    EXPECT_EQ (instrument.model().settings().sendLevel[1], 11.5f) << "no target on send 2";
    EXPECT_EQ (linked.model().settings().sendLevel[1], 11.5f) << "not named";
    EXPECT_EQ (audio.model().settings().sendLevel[0], -6.0f) << "another send";
    EXPECT_FALSE (ChannelListEdits::stepEach ({ &instrument }, sendUp));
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

    struct Case
    {
        const char* word;
        bool ChannelModel::Switches::*which;
    };
    for (const auto& c : { Case { "mute", &ChannelModel::Switches::mute }, Case { "solo", &ChannelModel::Switches::solo },
                           Case { "safe", &ChannelModel::Switches::safe }, Case { "arm", &ChannelModel::Switches::arm } })
    {
        for (auto* ch : { &first, &selectedWithIt, &grouped, &groupedWithIt, &apart })
            ch->model().setSwitch (c.which, false);
        // Audio 3 already holds the state painted: it is not clicked, so its group does not move.
        grouped.model().setSwitch (c.which, true);
        ChannelListEdits::paintSwitch (&mixer, { &first, nullptr, &grouped }, c.word, true);
        EXPECT_TRUE (first.model().switches().*c.which) << c.word;
        EXPECT_TRUE (selectedWithIt.model().switches().*c.which) << c.word << ": follows the click on Audio 1";
        EXPECT_TRUE (grouped.model().switches().*c.which) << c.word;
        EXPECT_FALSE (groupedWithIt.model().switches().*c.which) << c.word << ": Audio 3 was not clicked";
        EXPECT_FALSE (apart.model().switches().*c.which) << c.word << ": not passed";

        // Painting off over Audio 3 clicks it, and its group follows; with no mixer a channel
        // takes it alone.
        groupedWithIt.model().setSwitch (c.which, true);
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
        ch->model().setInsertSlot (1, 4, false);
        ch->setInsertEffect (1, Channel::effectCreator (4));
        ch->model().setSendChoice (1, 10);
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
