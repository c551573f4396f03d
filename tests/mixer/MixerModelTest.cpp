// The mixer model keeps its channels in order and tells every change, so a
// view that only follows the notifications (as the strip list does) holds the
// same channels in the same order after any run of changes; a removed channel
// is alive while it is told, and goes with the last holder. A change spread
// to a channel's group moves its members on the linked law.

#include "mixer/MixerModel.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/mixer/StandInEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace
{
/** A list kept only from the notifications, as the strip list is. */
struct Follower final : MixerModel::Listener
{
    // Raw pointers in the order told so far. They own nothing, so this list never keeps a removed
    // channel alive and cannot hide whether the model let go of it.
    std::vector<Channel*> mirror;
    // One short text per notification: "+2" for added at 2, "-2" for removed from 2, "0>3" for
    // moved from 0 to 3. Tests read it to see which calls came, and in what order.
    std::vector<juce::String> told;

    void channelAdded (Channel& channel, int position) override
    {
        // The position may equal the mirror's size, which inserts at the end. It is the place the
        // channel has after the insertion, so the model must tell the position it settled on, not
        // the one asked for: a request for 99 in a list of six has to arrive here as 6.
        mirror.insert (mirror.begin() + position, &channel);
        told.push_back ("+" + juce::String (position));
    }
    void channelRemoved (Channel& channel, int position) override
    {
        // Checked before the erase, while the position still counts the removed channel. If the
        // model told the position in some later state of its list, this would name a neighbour
        // instead.
        EXPECT_EQ (mirror[(size_t) position], &channel);
        // Reading the identity goes through the reference, so the channel has to exist during the
        // call. Type 0 fits because the tests that use this listener append nothing but type 0
        // channels.
        EXPECT_EQ (channel.identity().type, 0) << "alive while told";
        mirror.erase (mirror.begin() + position);
        told.push_back ("-" + juce::String (position));
    }
    void channelMoved (Channel& channel, int from, int to) override
    {
        EXPECT_EQ (mirror[(size_t) from], &channel);
        // The erase comes first, so the target counts positions in the list without the moved
        // channel and is also its final place. With 1 2 6 3 4 5 7, "0>3" takes out 1 and puts it
        // back at 3, giving 2 6 3 1 4 5 7. Inserting first would shift one of the two positions.
        mirror.erase (mirror.begin() + from);
        mirror.insert (mirror.begin() + to, &channel);
        told.push_back (juce::String (from) + ">" + juce::String (to));
    }
};

// The order as plain addresses, comparable with a follower's mirror. The pointers are good only
// while the model, or another holder, keeps the channels.
std::vector<Channel*> orderOf (const MixerModel& model)
{
    std::vector<Channel*> order;
    for (auto& c : model.all())
        order.push_back (c.get());
    return order;
}

// The order as channel numbers, which makes an expected list readable in a test. It tells channels
// apart only where the test gave each a number of its own.
std::vector<int> indicesOf (const MixerModel& model)
{
    std::vector<int> indices;
    for (auto& c : model.all())
        indices.push_back (c->identity().index);
    return indices;
}

/** Audio 1 .. count appended to mixer, the first selected ones selected in that order. */
void audioChannels (MixerModel& mixer, int count, int selected)
{
    // Channel numbers start at 1 while positions start at 0, so in a mixer that was empty Audio k
    // stands at position k - 1.
    for (int k = 1; k <= count; ++k)
        mixer.append (std::make_shared<Channel> (0, k));
    // The selected channels are those at the front, positions 0 to selected - 1. A call with 3 and
    // 2 therefore leaves the channel at position 2 unlinked, as the one that must not change. The
    // count selected must not exceed the channels present.
    for (int k = 0; k < selected; ++k)
        mixer.selection().add (mixer.holder (k));
}
} // namespace

TEST (MixerModel, aFollowerOfTheNotificationsHoldsTheModelsOrderAfterEveryChange)
{
    // Every change below is made on one model with one follower, so each expected order builds on
    // the one before, and the mirror compared near the end is the result of the whole run.
    MixerModel model;
    Follower follower;
    model.addListener (follower);
    for (int i = 1; i <= 5; ++i)
        model.append (std::make_shared<Channel> (0, i));
    EXPECT_EQ (model.insert (std::make_shared<Channel> (0, 6), 2), 2);
    // Six channels are present by now, so the end is position 6. The value returned is the place
    // taken, not the 99 asked for.
    EXPECT_EQ (model.insert (std::make_shared<Channel> (0, 7), 99), 6) << "out of range: the end";
    EXPECT_EQ (indicesOf (model), (std::vector<int> { 1, 2, 6, 3, 4, 5, 7 }));

    // From 1 2 6 3 4 5 7 this gives 2 6 3 1 4 5 7: the channel ends up at position 3 as counted
    // after the move.
    model.move (0, 3);
    model.move (5, -1); // to the end, as juce::Array::move
    model.move (9, 0); // no such channel: nothing
    model.move (2, 2); // no move: nothing told
    EXPECT_EQ (indicesOf (model), (std::vector<int> { 2, 6, 3, 1, 4, 7, 5 }));

    // The temporary holder is gone once this line ends, and a weak pointer does not count as one.
    // Keeping a shared pointer here would make the check for expiry fail.
    std::weak_ptr<Channel> gone = model.holder (1);
    // The argument refers to a channel that the call itself lets go of, so the reference must not
    // be used afterwards. Removing position 1 takes out channel 6 and leaves 2 3 1 4 7 5.
    EXPECT_TRUE (model.remove (model[1]));
    EXPECT_TRUE (gone.expired()) << "the model was the channel's last holder";
    // This channel lives on the stack and was never given to the model, so remove has to recognise
    // it by the object and answer false without telling anyone.
    Channel stranger (0, 8);
    EXPECT_FALSE (model.remove (stranger));

    // A block dragged to the front: the listed order, reached one move at a time.
    auto order = orderOf (model);
    // Turns 2 3 1 4 7 5 into 4 7 2 3 1 5: the two channels at positions 3 and 4 come to the front
    // and keep their order, and the last stays put.
    std::rotate (order.begin(), order.begin() + 3, order.begin() + 5);
    model.reorder (order);
    EXPECT_EQ (orderOf (model), order);
    // The follower hears of a reorder through the same notifications as any other change, so its
    // mirror can match only if each move was told with the positions valid at that moment.
    EXPECT_EQ (follower.mirror, orderOf (model));
    EXPECT_EQ (model.indexOf (order[4]), 4);

    model.clear();
    EXPECT_TRUE (model.empty());
    EXPECT_TRUE (follower.mirror.empty());
    // Removing from the back makes position 0 the last one told. Removal from the front would also
    // end in "-0", so this line is a check on the end of the run, with the mirror's own check on
    // each position covering the way there.
    EXPECT_EQ (follower.told.back(), "-0") << "the last goes first";
    EXPECT_EQ (std::count (follower.told.begin(), follower.told.end(), juce::String ("2>2")), 0);
}

// The first listener takes the second off the list from inside a notification. The model must then
// skip the second in the very round that is under way, not merely from the next change on.
TEST (MixerModel, aListenerTakenAwayWhileAnotherIsToldIsNotToldAgain)
{
    MixerModel model;
    Follower second;
    struct Remover final : MixerModel::Listener
    {
        MixerModel& model;
        MixerModel::Listener& other;
        Remover (MixerModel& m, MixerModel::Listener& o) : model (m), other (o) {}
        // Changes the model's list of listeners while the model is going through it, which is the
        // situation the test is about.
        void channelAdded (Channel&, int) override { model.removeListener (other); }
        void channelRemoved (Channel&, int) override {}
        void channelMoved (Channel&, int, int) override {}
    } first { model, second };
    model.addListener (first);
    // Registered after the remover on purpose: a listener told before the remover would already
    // have noted the change, and its list would not be empty.
    model.addListener (second);
    // If a second registration counted, the single removal would leave one behind, and the second
    // listener would still be told.
    model.addListener (second); // once only
    model.append (std::make_shared<Channel> (0, 1));
    EXPECT_TRUE (second.told.empty());
    model.removeListener (first);
}

TEST (MixerModel, anEnabledGroupLinksItsMembersAndTheVcaHeadsAboveAChannelEndAtALoop)
{
    MixerModel mixer;
    std::vector<Channel*> c;
    // append returns the position taken, which indexes the model at once. The channels are
    // separate objects held by shared pointers, so these addresses stay good when the model's list
    // grows or is put in another order.
    for (int k = 1; k <= 5; ++k)
        c.push_back (&mixer[mixer.append (std::make_shared<Channel> (0, k))]);
    // Each entry is the id, name, colour and disabled flag. Drums is enabled and Keys is disabled;
    // a channel belongs to a group by holding its id, not by being listed here.
    mixer.groups.list = { { 1, "Drums", ChannelGroupList::colourOf (1), false }, { 2, "Keys", ChannelGroupList::colourOf (2), true } };
    // These are positions, so the members of Drums are Audio 1, 3 and 4, while Audio 2 is left
    // without a group.
    for (int k : { 0, 2, 3 })
        c[(size_t) k]->setIdentityField (&ChannelModel::Identity::group, 1);
    c[4]->setIdentityField (&ChannelModel::Identity::group, 2);

    EXPECT_EQ (mixer.groupMembers (*c[2]), (std::vector<Channel*> { c[0], c[3] })) << "the others, in list order";
    EXPECT_TRUE (mixer.groupMembers (*c[1]).empty()) << "no group";
    EXPECT_TRUE (mixer.groupMembers (*c[4]).empty()) << "a disabled group links nothing";
    mixer.groups.list.push_back ({ 3, "Empty", 0, false });
    // A group is dropped for having no members, not for being disabled: Keys is disabled but holds
    // the fifth channel, so it stays, and two groups remain.
    mixer.dropEmptyGroups();
    ASSERT_EQ (mixer.groups.list.size(), 2u);
    EXPECT_EQ (mixer.groups.nextId(), 3) << "the dropped group's id is free again";

    // Channel 2 leads VCA 1 (so does channel 4, the later one, which wins); channel 4 follows
    // VCA 2, led by channel 3, which follows VCA 1: a loop between 3 and 4.
    auto head = [] (Channel& ch, int number, int of)
    {
        ch.setLink (&ChannelModel::Links::vcaHead, true);
        ch.setLink (&ChannelModel::Links::vcaNum, number);
        ch.setLink (&ChannelModel::Links::vcaOf, of);
    };
    head (*c[1], 1, 0);
    head (*c[3], 1, 2);
    head (*c[2], 2, 1);
    // The walk from here goes to VCA 2 and finds channel 3, which follows VCA 1, whose last head
    // is channel 4. That one follows VCA 2 again, whose head is already in the list, so the walk
    // ends with two heads.
    c[0]->setLink (&ChannelModel::Links::vcaOf, 2);
    // The caller provides the room, and the depth of the walk is bounded by its size. The number
    // returned says how many entries were filled, so entries from there on are not to be read.
    std::array<Channel*, MixerModel::maxVcaDepth> heads {};
    ASSERT_EQ (mixer.vcaHeadsAbove (*c[0], heads), 2);
    EXPECT_EQ (heads[0], c[2]);
    EXPECT_EQ (heads[1], c[3]) << "the last head of a number in the list";
    EXPECT_EQ (mixer.vcaHeadOf (*c[1]), nullptr) << "a top head follows none";
    // Following a number is allowed even when no channel leads it. The walk then finds nothing at
    // its first step and returns 0.
    c[4]->setLink (&ChannelModel::Links::vcaOf, 7);
    EXPECT_EQ (mixer.vcaHeadsAbove (*c[4], heads), 0) << "no head of that number";
}

TEST (MixerModel, theChannelsLinkedToOneAreTheOtherSelectedOnesInPickOrderThenItsGroupEachOnce)
{
    MixerModel mixer;
    std::vector<Channel*> c;
    for (int k = 1; k <= 5; ++k)
        c.push_back (&mixer[mixer.append (std::make_shared<Channel> (0, k))]);
    mixer.groups.list = { { 1, "Drums", ChannelGroupList::colourOf (1), false } };
    for (int k : { 0, 2, 3 })
        c[(size_t) k]->setIdentityField (&ChannelModel::Identity::group, 1);
    using List = std::vector<Channel*>;

    EXPECT_EQ (mixer.linkedChannels (*c[2]), (List { c[0], c[3] })) << "nothing selected: the group";
    // The selection is built up step by step, and its pick order (positions 2, 4, 0) differs from
    // the list order on purpose, so that the two orders cannot be mistaken for each other.
    mixer.selection().add (mixer.all()[2]);
    EXPECT_EQ (mixer.linkedChannels (*c[2]), (List { c[0], c[3] })) << "selected alone: the group";
    mixer.selection().add (mixer.all()[4]);
    mixer.selection().add (mixer.all()[0]);
    // The channel at 0 is both selected and in the group. It appears once, at its place in the
    // selection, and the group then adds just the channel at 3.
    EXPECT_EQ (mixer.linkedChannels (*c[2]), (List { c[4], c[0], c[3] })) << "the selection in pick order, then the group's rest";
    // Links do not run on through others: the channel at 3 shares a group with two selected
    // channels, but not with the one asked about, so it is absent.
    EXPECT_EQ (mixer.linkedChannels (*c[4]), (List { c[2], c[0] })) << "no group of its own";
    EXPECT_TRUE (mixer.linkedChannels (*c[1]).empty()) << "neither selected nor grouped";
    mixer.groups.list[0].disabled = true;
    // Asked about the channel at 3 because it is not selected; with its group disabled, nothing is
    // left that could link it.
    EXPECT_EQ (mixer.linkedChannels (*c[3]), List {}) << "a disabled group links nothing";
}

TEST (MixerModel, aChangeSpreadToAGroupMovesItsMembersOnTheLinkedLawAndLeavesTheRestAlone)
{
    MixerModel mixer;
    std::vector<Channel*> c;
    for (int type : { 0, 3, 0, 0 }) // Audio, a group bus (no input), Audio, Audio
        c.push_back (&mixer[mixer.append (std::make_shared<Channel> (type, (int) c.size() + 1))]);
    mixer.groups.list = { { 1, "Drums", ChannelGroupList::colourOf (1), false } };
    for (int k : { 0, 1, 2 })
        c[(size_t) k]->setIdentityField (&ChannelModel::Identity::group, 1);
    const auto setFaderPan = [] (Channel& ch, double fader, double pan, double width)
    {
        // A copy of the whole settings, changed and put back as one, so the fields not named here
        // keep what they had.
        auto s = ch.settings();
        s.fader = fader;
        s.panValue = pan;
        s.panWidth = width;
        ChannelModelTestAccess::setSettings (ch.model(), s);
    };
    // The starting values lie near the ends of the ranges, so that the steps below run into the
    // limits as well as the rounding.
    setFaderPan (*c[1], -90.0, 90.0, 50.0);
    setFaderPan (*c[2], 3.04, -99.0, 10.0);

    // The fader by the step on the fader's law (tenths within -96..6), the pan and width in
    // whole steps within their ranges.
    struct Case
    {
        const char* what;
        ChannelModel::LinkedChange change;
        std::array<double, 3> faderPanWidth1, faderPanWidth2;
    };
    // Each change has one field set and the rest left at their defaults, which must carry nothing.
    // The rows below rely on it: the fader rows expect the pan and width untouched.
    ChannelModel::LinkedChange down, up, pan, width, nothing;
    // From 3.04 this gives -8.96, rounded to -9.0, and from -90 it gives -102, held at -96.
    down.faderStep = -12.0;
    // Steps apply to the value already held, not to where it would be without the limit: -96 +
    // 20.04 is -75.96, so -76.0, while -9 + 20.04 is 11.04 and stops at 6.
    up.faderStep = 20.04;
    // 90 + 25.4 stops at 100, and -99 + 25.4 is -73.6, rounded to the whole step -74.
    pan.panStep = 25.4f;
    // 50 - 20.6 is 29.4, rounded to 29, and 10 - 20.6 stops at 0.
    width.widthStep = -20.6f;
    // Rounding and limiting alone would not make a usable level of NaN, so the step has to be
    // refused and the values left as the row before had them.
    nothing.faderStep = std::numeric_limits<double>::quiet_NaN();
    // The rows run on the same channels and build on each other: each expects the values left by
    // the row before, changed in one respect. A row cannot be moved or left out without working
    // out the later ones again.
    for (const auto& t : { Case { "down, to the floor", down, { -96.0, 90.0, 50.0 }, { -9.0, -99.0, 10.0 } },
                           Case { "up, to the top", up, { -76.0, 90.0, 50.0 }, { 6.0, -99.0, 10.0 } },
                           Case { "the pan", pan, { -76.0, 100.0, 50.0 }, { 6.0, -74.0, 10.0 } },
                           Case { "the width", width, { -76.0, 100.0, 29.0 }, { 6.0, -74.0, 0.0 } },
                           Case { "a step that is not finite", nothing, { -76.0, 100.0, 29.0 }, { 6.0, -74.0, 0.0 } } })
    {
        mixer.spreadToGroup (*c[0], t.change);
        for (int k : { 1, 2 })
        {
            const auto& want = k == 1 ? t.faderPanWidth1 : t.faderPanWidth2;
            const auto& s = c[(size_t) k]->settings();
            // The fader is compared with a small tolerance because tenths have no exact binary
            // form, while the pan and width are whole numbers and can be compared exactly.
            EXPECT_NEAR (s.fader, want[0], 1e-9) << t.what << " " << k;
            EXPECT_EQ (s.panValue, want[1]) << t.what << " " << k;
            EXPECT_EQ (s.panWidth, want[2]) << t.what << " " << k;
        }
        EXPECT_EQ (c[0]->settings().fader, 0.0) << "the channel changed is not its own member";
        EXPECT_EQ (c[3]->settings().fader, 0.0) << "outside the group";
    }

    // The switches and sends' mutes as the channel's; the phase only where there is an input.
    auto before = c[0]->settings();
    // Both this and the settings above are copies taken before the edits. linkedChangeSince
    // compares the present state with them, so taking them later would yield an empty change.
    const auto switchesBefore = c[0]->model().switches();
    c[0]->model().setToggleFromRemote ("mute", true);
    c[0]->model().setToggleFromRemote ("inv", true);
    ChannelModelTestAccess::setSendMuted (c[0]->model(), 2, true);
    // The change is made from the difference of two states, so one change carries the mute, the
    // phase and the send's mute together.
    const auto change = c[0]->model().linkedChangeSince (before, switchesBefore);
    EXPECT_FALSE (change.solo.has_value()) << "only what moved";
    mixer.spreadToGroup (*c[0], change);
    EXPECT_TRUE (c[1]->model().switches().mute);
    EXPECT_FALSE (c[1]->settings().phase) << "a group bus has no input";
    EXPECT_TRUE (c[2]->settings().phase);
    EXPECT_TRUE (c[2]->settings().sendMuted[2]);
    EXPECT_FALSE (c[3]->model().switches().mute);

    // A disabled group carries nothing.
    mixer.groups.list[0].disabled = true;
    ChannelModel::LinkedChange solo;
    solo.solo = true;
    // The change itself is a valid one; the disabled flag set just above is what keeps it from the
    // members.
    mixer.spreadToGroup (*c[0], solo);
    EXPECT_FALSE (c[2]->model().switches().solo);
}

// The model runs the tick of every channel it is given, the first first, each one whole before
// the next starts (what a channel's tick asks of its neighbours comes in that order), and of no
// other: each due record is written, a spared one is not.
TEST (MixerModel, runsTheTickOfEveryChannelDueInOrderAndOfNoOther)
{
    /** Notes the positions asked about, and whether the channels before were done by then. */
    struct Asked final : ChannelNeighbours
    {
        // A view of the test's own vector, not a copy. That vector must outlive the run and must
        // not grow after it is set here.
        std::span<Channel* const> due;
        std::vector<size_t> order;
        // Answers that there are no heads. It serves as a probe: each channel's tick calls it with
        // the channel's place among those due, which is not its position in the model.
        int vcaHeads (size_t at, Heads&) const override
        {
            // The interface makes the method const, but the call has to be noted. The object
            // itself is not declared const, so writing to it this way is well defined.
            auto& self = const_cast<Asked&> (*this);
            self.order.push_back (at);
            // When place 2 asks, 0 and 1 must have their records ready, and 2 itself and those
            // after it must not. This catches both ticks that overlap and ticks that run out of
            // order.
            for (size_t k = 0; k < due.size(); ++k)
                EXPECT_EQ (due[k]->engine().ready.load(), k < at) << "asked about " << at << ", channel " << k;
            return 0;
        }
        std::vector<Channel*> linkedChannels (size_t) const override { return {}; }
    };

    // The spared positions lie between the due ones, are none at all, or are both ends, so a run
    // that skips by counting or stops early shows up.
    for (const auto& spared : std::vector<std::vector<int>> { { 1, 3 }, {}, { 0, 4 } })
    {
        MixerModel model;
        for (int i = 1; i <= 5; ++i)
            model.append (std::make_shared<Channel> (0, i));
        // A channel that follows a VCA number has to ask for its heads, and without that question
        // the probe would not be called and no order would be noted.
        for (auto& c : model.all())
            c->setLink (&ChannelModel::Links::vcaOf, 9); // asks for its heads (none) on every tick
        std::vector<Channel*> due;
        for (int p = 0; p < model.size(); ++p)
            if (std::find (spared.begin(), spared.end(), p) == spared.end())
                due.push_back (&model[p]);
        Asked asked;
        asked.due = due;
        model.runTicks (due, asked);
        // Places among the due channels: with 1 and 3 spared, the model's positions 0, 2 and 4 are
        // due and ask as 0, 1 and 2.
        std::vector<size_t> expected (due.size());
        std::iota (expected.begin(), expected.end(), size_t { 0 });
        EXPECT_EQ (asked.order, expected) << spared.size() << " spared";
        for (int p = 0; p < model.size(); ++p)
            EXPECT_EQ (model[p].engine().ready.load(), std::find (spared.begin(), spared.end(), p) == spared.end())
                << "position " << p << ", " << spared.size() << " spared";
    }
}

// Exactly two selected channels link each other (the fewest that make a selection link), and
// the group's rest follows; one alone links only its group.
TEST (MixerModel, twoSelectedChannelsAreLinkedToEachOther)
{
    MixerModel mixer;
    std::vector<Channel*> c;
    for (int k = 1; k <= 4; ++k)
        c.push_back (&mixer[mixer.append (std::make_shared<Channel> (0, k))]);
    mixer.groups.list = { { 1, "Drums", ChannelGroupList::colourOf (1), false } };
    for (int k : { 1, 2 })
        c[(size_t) k]->setIdentityField (&ChannelModel::Identity::group, 1);
    using List = std::vector<Channel*>;

    // Picked from the back to the front, and one of the two is in the group, so the selection's
    // link and the group's link can be told apart in the results.
    mixer.selection().add (mixer.all()[3]);
    mixer.selection().add (mixer.all()[1]);
    EXPECT_EQ (mixer.linkedChannels (*c[3]), (List { c[1] }));
    EXPECT_EQ (mixer.linkedChannels (*c[1]), (List { c[3], c[2] })) << "the other selected one, then its group";
    EXPECT_EQ (mixer.linkedChannels (*c[0]), List {}) << "outside the selection";
}

// The walk up the VCA heads stops where it would come back to the channel asked about: a head
// that follows a member of its own is not its own head.
TEST (MixerModel, theVcaHeadsAboveAChannelNeverIncludeTheChannelItself)
{
    MixerModel mixer;
    auto& lead = mixer[mixer.append (std::make_shared<Channel> (2, 1))];
    auto& bass = mixer[mixer.append (std::make_shared<Channel> (2, 2))];
    // lead leads VCA 1 and follows VCA 2; bass leads VCA 2 and follows VCA 1.
    lead.setLink (&ChannelModel::Links::vcaHead, true);
    lead.setLink (&ChannelModel::Links::vcaNum, 1);
    // With the two links crossed, the walk from lead finds bass, then VCA 1, whose head is lead
    // again. It must end there with one head; counting lead as well would put it under itself.
    lead.setLink (&ChannelModel::Links::vcaOf, 2);
    bass.setLink (&ChannelModel::Links::vcaHead, true);
    bass.setLink (&ChannelModel::Links::vcaNum, 2);
    bass.setLink (&ChannelModel::Links::vcaOf, 1);
    std::array<Channel*, MixerModel::maxVcaDepth> heads {};
    ASSERT_EQ (mixer.vcaHeadsAbove (lead, heads), 1);
    EXPECT_EQ (heads[0], &bass);
    ASSERT_EQ (mixer.vcaHeadsAbove (bass, heads), 1);
    EXPECT_EQ (heads[0], &lead);
}

// A move to any position past the last (the size itself, as a new channel's run after the last
// strip asks for, or beyond) puts the channel last, and the listeners hear the position it took.
TEST (MixerModel, aMoveToThePositionPastTheLastPutsTheChannelLast)
{
    struct Moves final : MixerModel::Listener
    {
        std::vector<std::pair<int, int>> moves;
        void channelAdded (Channel&, int) override {}
        void channelRemoved (Channel&, int) override {}
        void channelMoved (Channel&, int from, int to) override { moves.emplace_back (from, to); }
    };
    for (const int past : { 0, 1, 50 })
    {
        MixerModel model;
        Moves moves;
        model.addListener (moves);
        for (int i = 1; i <= 4; ++i)
            model.append (std::make_shared<Channel> (0, i));
        // With four channels the targets are 4, 5 and 54. All must be brought to 3, the last
        // place, and that is the number the listener has to hear.
        model.move (1, model.size() + past);
        EXPECT_EQ (indicesOf (model), (std::vector<int> { 1, 3, 4, 2 })) << "to size() + " << past;
        EXPECT_EQ (moves.moves, (std::vector<std::pair<int, int>> { { 1, 3 } })) << "to size() + " << past;
        // The channel at 3 is already last, so once the target is brought within the list it
        // equals the start. The comparison must therefore come after the limiting, or a move from
        // 3 to 3 would be told.
        model.move (3, model.size() + past);
        EXPECT_EQ (moves.moves.size(), 1u) << "already last: nothing told";
        model.removeListener (moves);
    }
}

// A change spread to a group reaches the group's other members only, not the other selected
// channels (the selection takes its gestures through its own path).
TEST (MixerModel, aChangeSpreadToAGroupLeavesTheSelectedChannelsOutsideItAlone)
{
    MixerModel mixer;
    std::vector<Channel*> c;
    for (int k = 1; k <= 3; ++k)
        c.push_back (&mixer[mixer.append (std::make_shared<Channel> (0, k))]);
    mixer.groups.list = { { 1, "Drums", ChannelGroupList::colourOf (1), false } };
    for (int k : { 0, 1 })
        c[(size_t) k]->setIdentityField (&ChannelModel::Identity::group, 1);
    // The changed channel is in both the group and the selection, so both kinds of link are
    // present and spreadToGroup has to choose between them.
    mixer.selection().add (mixer.all()[0]);
    mixer.selection().add (mixer.all()[2]);

    ChannelModel::LinkedChange down;
    down.faderStep = -6.0;
    mixer.spreadToGroup (*c[0], down);
    EXPECT_DOUBLE_EQ (c[1]->settings().fader, -6.0) << "the group's member";
    EXPECT_DOUBLE_EQ (c[2]->settings().fader, 0.0) << "selected, not in the group";
    EXPECT_DOUBLE_EQ (c[0]->settings().fader, 0.0);
}

TEST (MixerModel, aKeyFindsItsChannelAsChannelsComeGoAndAreRenumbered)
{
    MixerModel mixer;
    // The test keeps its own holders, so b is still alive after the mixer removes it and can be
    // renumbered to show that the mixer no longer follows it.
    auto a = std::make_shared<Channel> (0, 1), b = std::make_shared<Channel> (0, 2), bus = std::make_shared<Channel> (2, 1);
    for (auto& c : { a, b, bus })
        mixer.append (c);
    EXPECT_EQ (mixer.find ({ 0, 2 }), b.get());
    EXPECT_EQ (mixer.find ({ 2, 1 }), bus.get()) << "the type is part of the key";
    // Index 1 exists under types 0 and 2, but not under type 1, so a search by the index alone
    // would wrongly find something.
    EXPECT_EQ (mixer.find ({ 1, 1 }), nullptr);

    b->setIdentityField (&ChannelModel::Identity::index, 7);
    EXPECT_EQ (mixer.find ({ 0, 2 }), nullptr) << "a renumbered channel leaves its old key";
    EXPECT_EQ (mixer.find ({ 0, 7 }), b.get());
    a->setIdentityField (&ChannelModel::Identity::index, 7);
    EXPECT_EQ (mixer.find ({ 0, 7 }), a.get()) << "of two with one key, the first in the list";
    // The order becomes b, bus, a. No identity changed, yet the answer for the shared key does, so
    // whatever find relies on has to follow moves as well as renumbering.
    mixer.move (0, 2);
    EXPECT_EQ (mixer.find ({ 0, 7 }), b.get()) << "the first after a move";
    mixer.remove (*b);
    EXPECT_EQ (mixer.find ({ 0, 7 }), a.get()) << "a removed channel is never found";
    // The channel changes its own identity after leaving, and the mixer must not take it up again
    // under the new key.
    b->setIdentityField (&ChannelModel::Identity::index, 9);
    EXPECT_EQ (mixer.find ({ 0, 9 }), nullptr) << "nor a change of one that left";

    // The key's text is the learn paths' prefix; only its own form names a key.
    EXPECT_EQ ((ChannelKey { 4, 1 }).text(), "4:1");
    // Leading zeros, a plus sign, spaces, missing halves and trailing characters are refused
    // rather than read leniently. Each channel thus has one text, and texts can be compared
    // directly in place of keys.
    for (const char* text : { "0:01", "+0:1", "0:", ":1", "0:1x", "0 :1", "01:1", "" })
        EXPECT_FALSE (ChannelKey::fromText (text).has_value()) << text;
    EXPECT_EQ (ChannelKey::fromText ("2:13"), (ChannelKey { 2, 13 }));
    // A minus sign is part of the accepted form, so a negative type survives the way from text to
    // key.
    EXPECT_EQ (ChannelKey::fromText ("-1:3"), (ChannelKey { -1, 3 }));
}

TEST (MixerModel, anEditReachesItsChannelByKeyAndSpreadsToTheSelectionThenTheGroupOnce)
{
    // Audio 1 selected and grouped; 2 selected; 3 grouped; 4 both; 5 neither.
    MixerModel mixer;
    std::vector<Channel*> c;
    for (int k = 1; k <= 5; ++k)
        c.push_back (&mixer[mixer.append (std::make_shared<Channel> (0, k))]);
    mixer.groups.list = { { 1, "Drums", ChannelGroupList::colourOf (1), false } };
    for (int k : { 0, 2, 3 })
        c[(size_t) k]->setIdentityField (&ChannelModel::Identity::group, 1);
    for (int k : { 0, 1, 3 })
        mixer.selection().add (mixer.holder (k));
    // Levels that differ from the start separate a step from a copied value: the members must keep
    // their distance to each other instead of all landing on -6.5.
    ChannelModelTestAccess::setFader (c[2]->model(), -3.0);
    ChannelModelTestAccess::setFader (c[3]->model(), -1.0);

    // Audio 1 goes from 0 to -6.5, so the step spread is -6.5: -3 becomes -9.5 and -1 becomes
    // -7.5. Spreading once for the selection and once for the group would bring Audio 4 to -14.
    ASSERT_TRUE (mixer.apply ({ 0, 1 }, ChannelEdit::remoteFader (-6.5)));
    EXPECT_DOUBLE_EQ (c[0]->settings().fader, -6.5);
    EXPECT_DOUBLE_EQ (c[1]->settings().fader, -6.5) << "selected";
    EXPECT_DOUBLE_EQ (c[2]->settings().fader, -9.5) << "grouped: by the same step";
    EXPECT_DOUBLE_EQ (c[3]->settings().fader, -7.5) << "selected and grouped: moved once, not twice";
    EXPECT_DOUBLE_EQ (c[4]->settings().fader, 0.0);

    mixer.apply (*c[0], ChannelEdit::learned ("fader", 127, false));
    EXPECT_DOUBLE_EQ (c[0]->settings().fader, 6.0);
    EXPECT_DOUBLE_EQ (c[1]->settings().fader, -6.5) << "a learned fader moves alone";
    // Unlike the learned fader above, a learned mute does spread, to the selected channel, the
    // grouped one and the one that is both.
    mixer.apply (*c[0], ChannelEdit::learned ("mute", 127, true));
    for (int k : { 0, 1, 2, 3 })
        EXPECT_TRUE (c[(size_t) k]->model().switches().mute) << k;
    EXPECT_FALSE (c[4]->model().switches().mute);

    EXPECT_FALSE (mixer.apply ({ 0, 9 }, ChannelEdit::remoteFader (-1.0))) << "no such channel";
    // The spread is taken from what the edit really changed, so a refused value leaves no step to
    // pass on, and the edit must still be closed afterwards.
    mixer.apply (*c[0], ChannelEdit::remoteFader (std::numeric_limits<double>::quiet_NaN()));
    EXPECT_DOUBLE_EQ (c[1]->settings().fader, -6.5) << "a value the setter refuses spreads nothing";
    EXPECT_FALSE (c[0]->editInFlight());
}

TEST (MixerModel, aPanResetOrModeOperationGivesTheLinkedChannelsItsValuesByTheirMode)
{
    // Audio 1 makes the change; Audio 2 in Balance, Audio 3 in Stereo Pan, both selected with it.
    struct Case
    {
        const char* what;
        // An empty value means the operation does not touch that control, which is not the same as
        // setting it to 0. The second row resets the pan and must leave both widths alone.
        std::optional<float> panTo, widthTo;
        std::optional<bool> stereoTo;
        float pan2, width2, pan3, width3;
        int mode2, mode3;
    };
    // Mode 0 is Balance and 1 is Stereo Pan. A width reaches only a channel in Stereo Pan, so
    // Audio 2 keeps 40 in the width rows. Switching Audio 2 to Stereo Pan opens its width to 100,
    // while Audio 3, already in that mode, keeps its 30; going to Balance leaves the widths as
    // they are.
    for (const auto& c : {
             Case { "reset with width", 0.0f, 100.0f, {}, 0.0f, 40.0f, 0.0f, 100.0f, 0, 1 },
             Case { "reset of the pan alone", 0.0f, {}, {}, 0.0f, 40.0f, 0.0f, 30.0f, 0, 1 },
             Case { "to Stereo Pan", {}, {}, true, -20.0f, 100.0f, 60.0f, 30.0f, 1, 1 },
             Case { "to Balance", {}, {}, false, -20.0f, 40.0f, 60.0f, 30.0f, 0, 0 },
             Case { "full width", {}, 100.0f, {}, -20.0f, 40.0f, 60.0f, 100.0f, 0, 1 },
         })
    {
        MixerModel mixer;
        audioChannels (mixer, 3, 3);
        const auto pan = [&mixer] (int at, float value, float width, int mode)
        {
            auto s = mixer[at].settings();
            s.panValue = value;
            s.panWidth = width;
            s.panMode = mode;
            ChannelModelTestAccess::setSettings (mixer[at].model(), s);
        };
        // The channel that makes the change starts apart from the other two and is not altered by
        // the test, so an expected value below cannot have come from copying its settings.
        pan (0, 50.0f, 50.0f, 0);
        pan (1, -20.0f, 40.0f, 0);
        pan (2, 60.0f, 30.0f, 1);
        ChannelModel::LinkedChange change;
        change.panTo = c.panTo;
        change.widthTo = c.widthTo;
        change.stereoTo = c.stereoTo;
        mixer.spreadLinked (mixer[0], change);
        EXPECT_FLOAT_EQ ((float) mixer[1].settings().panValue, c.pan2) << c.what;
        EXPECT_FLOAT_EQ ((float) mixer[1].settings().panWidth, c.width2) << c.what;
        EXPECT_EQ (mixer[1].settings().panMode, c.mode2) << c.what;
        EXPECT_FLOAT_EQ ((float) mixer[2].settings().panValue, c.pan3) << c.what;
        EXPECT_FLOAT_EQ ((float) mixer[2].settings().panWidth, c.width3) << c.what;
        EXPECT_EQ (mixer[2].settings().panMode, c.mode3) << c.what;
        EXPECT_FLOAT_EQ ((float) mixer[0].settings().panValue, 50.0f) << c.what << ": the channel made its own change";
    }
}

TEST (MixerModel, aGainStepResetOrPhaseReachesOnlyTheLinkedChannelsWithAnInput)
{
    // Audio 1 makes the change; Aux 1 and Group 1 are selected with it.
    MixerModel mixer;
    for (auto [type, index] : { std::pair { 0, 1 }, { 2, 1 }, { 3, 1 } })
        mixer.append (std::make_shared<Channel> (type, index));
    for (int k = 0; k < 3; ++k)
        mixer.selection().add (mixer.holder (k));
    // Near the top of the range: 3.5 + 4 is 7.5, which has to stop at 6.
    ChannelModelTestAccess::setInputGain (mixer[1].model(), 3.5);

    ChannelModel::LinkedChange step;
    step.gainStep = 4.0f;
    step.phase = true;
    mixer.spreadLinked (mixer[0], step);
    EXPECT_DOUBLE_EQ (mixer[1].settings().inputGain, 6.0) << "within the knob's range";
    EXPECT_TRUE (mixer[1].settings().phase);
    EXPECT_DOUBLE_EQ (mixer[2].settings().inputGain, 0.0) << "a Group has no input";
    EXPECT_FALSE (mixer[2].settings().phase);

    // A new change with just the gain set. The phase switched on above must survive, since a field
    // left empty means no change, not off.
    ChannelModel::LinkedChange reset;
    reset.gainTo = 0.0f;
    mixer.spreadLinked (mixer[0], reset);
    EXPECT_DOUBLE_EQ (mixer[1].settings().inputGain, 0.0);
    EXPECT_TRUE (mixer[1].settings().phase) << "a reset of the gain leaves the phase";
}

TEST (MixerModel, aSendStepResetOrMuteReachesTheLinkedChannelsOnTheSendKnobsLaw)
{
    MixerModel mixer;
    audioChannels (mixer, 3, 3);
    // One send near the top and one at the floor: 10 + 6 stops at 12, while -96 + 6 is an ordinary
    // -90, so the floor counts as a level to step from.
    ChannelModelTestAccess::setSendLevel (mixer[1].model(), 2, 10.0);
    ChannelModelTestAccess::setSendLevel (mixer[2].model(), 2, -96.0);

    ChannelModel::LinkedChange step;
    step.sendLevelStep[2] = 6.0f;
    step.sendMuted[2] = true;
    mixer.spreadLinked (mixer[0], step);
    EXPECT_DOUBLE_EQ (mixer[1].settings().sendLevel[2], 12.0) << "within the knob's range";
    EXPECT_DOUBLE_EQ (mixer[2].settings().sendLevel[2], -90.0);
    EXPECT_DOUBLE_EQ (mixer[1].model().live (ChannelModel::Live::sendLevel, 2), 12.0) << "the live value follows";
    EXPECT_TRUE (mixer[2].settings().sendMuted[2]);
    EXPECT_DOUBLE_EQ (mixer[2].settings().sendLevel[1], -96.0) << "another send stays";
    EXPECT_DOUBLE_EQ (mixer[0].settings().sendLevel[2], -96.0) << "the channel made its own change";

    ChannelModel::LinkedChange reset;
    reset.sendLevelTo[2] = -96.0f;
    // A valid reset and an invalid step travel in one change. Refusing the step for send 1 must
    // not keep the reset for send 2 from being carried out.
    reset.sendLevelStep[1] = std::numeric_limits<float>::quiet_NaN();
    mixer.spreadLinked (mixer[0], reset);
    for (int k : { 1, 2 })
    {
        EXPECT_DOUBLE_EQ (mixer[k].settings().sendLevel[2], -96.0);
        EXPECT_DOUBLE_EQ (mixer[k].settings().sendLevel[1], -96.0) << "a step that is not finite moves nothing";
        EXPECT_TRUE (mixer[k].settings().sendMuted[2]) << "a reset of the level leaves the mute";
    }
}

TEST (MixerModel, aFaderResetGivesTheLinkedChannelsItsLevelOnTheFadersLaw)
{
    MixerModel mixer;
    // The third channel is neither selected nor grouped and serves as the one that must stay at
    // -20.
    audioChannels (mixer, 3, 2);
    for (int k = 0; k < 3; ++k)
        ChannelModelTestAccess::setFader (mixer[k].model(), -20.0);
    // A level given outright obeys the same law as a step: 7.3 stops at 6, -12.34 is rounded to
    // -12.3, and -200 stops at -96.
    for (const auto& [to, expected] : { std::pair { 0.0, 0.0 }, { 7.3, 6.0 }, { -12.34, -12.3 }, { -200.0, -96.0 } })
    {
        ChannelModel::LinkedChange reset;
        reset.faderTo = to;
        mixer.spreadLinked (mixer[0], reset);
        EXPECT_DOUBLE_EQ (mixer[1].settings().fader, expected) << to;
        EXPECT_DOUBLE_EQ (mixer[2].settings().fader, -20.0) << "not linked";
        EXPECT_DOUBLE_EQ (mixer[0].settings().fader, -20.0) << "the channel made its own change";
    }
}

TEST (MixerModel, aFilterCutoffReachesTheLinkedChannelsOnTheFiltersLaw)
{
    struct Case
    {
        const char* what;
        // 0 is the high-pass and 1 the low-pass, and the value is also the index into the change's
        // filterTo.
        int filter;
        double to, hpfBefore, lpfBefore, hpf, lpf;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Cutoffs are held within 20 to 20000, and the high-pass never ends above the low-pass. The
    // filter being set wins and pushes the other: a high-pass of 5000 against a low-pass of 2000
    // leaves both at 5000. A NaN moves neither.
    for (const auto& c : std::vector<Case> { { "a high-pass", 0, 120.0, 20.0, 20000.0, 120.0, 20000.0 },
                                             { "a high-pass past the low-pass takes it along", 0, 5000.0, 20.0, 2000.0, 5000.0, 5000.0 },
                                             { "a low-pass below the high-pass takes it along", 1, 300.0, 1000.0, 20000.0, 300.0, 300.0 },
                                             { "within the range", 1, 50000.0, 20.0, 8000.0, 20.0, 20000.0 },
                                             { "within the range", 0, 1.0, 400.0, 8000.0, 20.0, 8000.0 },
                                             { "a cutoff that is not finite", 0, nan, 400.0, 8000.0, 400.0, 8000.0 } })
    {
        MixerModel mixer;
        audioChannels (mixer, 3, 2);
        for (int k = 0; k < 3; ++k)
            ChannelModelTestAccess::setFilters (mixer[k].model(), c.hpfBefore, c.lpfBefore);
        ChannelModel::LinkedChange change;
        change.filterTo[(size_t) c.filter] = c.to;
        mixer.spreadLinked (mixer[0], change);
        EXPECT_DOUBLE_EQ (mixer[1].settings().hpf, c.hpf) << c.what;
        EXPECT_DOUBLE_EQ (mixer[1].settings().lpf, c.lpf) << c.what;
        EXPECT_DOUBLE_EQ (mixer[1].model().live (ChannelModel::Live::hpf), c.hpf) << c.what << ": the live value follows";
        for (int k : { 0, 2 })
        {
            EXPECT_DOUBLE_EQ (mixer[k].settings().hpf, c.hpfBefore) << c.what << ": channel " << k;
            EXPECT_DOUBLE_EQ (mixer[k].settings().lpf, c.lpfBefore) << c.what << ": channel " << k;
        }
    }
}

TEST (MixerModel, theLinkedChangeFollowedIsAtHandWhileTheLinkedChannelsViewsHearIt)
{
    // A linked channel's view tells a carried cutoff from any other change of its model by it.
    struct Seen final : ChannelModel::Listener
    {
        void channelModelChanged (ChannelModel& model, int) override
        {
            // The pointer is asked for during the callback because it is set only while the change
            // is being carried; afterwards it is null, which is why it is tested before use.
            const auto* change = model.linkedChangeInFlight();
            carried.push_back (change != nullptr && change->filterTo[1].has_value());
        }
        std::vector<bool> carried;
    };
    MixerModel mixer;
    audioChannels (mixer, 2, 2);
    Seen seen;
    mixer[1].model().addListener (&seen);
    ChannelModel::LinkedChange change;
    change.filterTo[1] = 9000.0;
    mixer.spreadLinked (mixer[0], change);
    // The same filter is changed directly, without a spread. The listener hears this too, but
    // finds no linked change, hence the false as the second entry.
    ChannelModelTestAccess::setFilter (mixer[1].model(), 1, 7000.0);
    mixer[1].model().removeListener (&seen);
    // Two entries also mean that each change was told exactly once to the linked channel's
    // listeners.
    EXPECT_EQ (seen.carried, (std::vector<bool> { true, false }));
    EXPECT_EQ (mixer[1].model().linkedChangeInFlight(), nullptr);
}

TEST (MixerModel, aSendPositionOrMeterSourceReachesTheLinkedChannels)
{
    MixerModel mixer;
    audioChannels (mixer, 3, 2);

    ChannelModel::LinkedChange pre;
    pre.sendPreTo[2] = true;
    mixer.spreadLinked (mixer[0], pre);
    EXPECT_TRUE (mixer[1].settings().sendPre[2]);
    EXPECT_TRUE (mixer[1].model().liveOn (ChannelModel::Live::sendPre, 2));
    // No tick is run in this test, so the engine's flag can only have been set by the spread
    // itself.
    EXPECT_TRUE (mixer[1].engine().sendPre[2].load()) << "the engine hears at once, before a tick";
    EXPECT_FALSE (mixer[1].settings().sendPre[1]) << "another send stays";
    EXPECT_FALSE (mixer[2].settings().sendPre[2]) << "not linked";
    EXPECT_FALSE (mixer[2].engine().sendPre[2].load());
    EXPECT_FALSE (mixer[0].settings().sendPre[2]) << "the channel made its own change";

    // Sources run from 0 to 2, and values outside are brought to the nearer end: 7 becomes 2 and
    // -3 becomes 0.
    for (const auto& [to, expected] : { std::pair { 0, 0 }, { 1, 1 }, { 7, 2 }, { -3, 0 } })
    {
        // Every channel is put back to 1 before each case, so the ends differ from the start and
        // one case does not lean on the one before.
        for (int k = 0; k < 3; ++k)
            ChannelModelTestAccess::setMeterSource (mixer[k].model(), 1);
        ChannelModel::LinkedChange source;
        source.meterSourceTo = to;
        mixer.spreadLinked (mixer[0], source);
        EXPECT_EQ (mixer[1].settings().meterSrc, expected) << to;
        EXPECT_EQ (mixer[2].settings().meterSrc, 1) << to << ": not linked";
        EXPECT_EQ (mixer[0].settings().meterSrc, 1) << to << ": the channel made its own change";
    }
}

// What the engine sync reads of a control follows the control's state once an edit through the
// mixer changes it: each control with a live value, every kind of slot row (a shown slot and a
// shown send), read back as the state holds it. A send's mute is the one whose live value is its
// button's, which follows on the next tick, not at the edit.
TEST (MixerModel, anEditThroughTheMixerBringsEachLiveValueToTheStateItSet)
{
    using Live = ChannelModel::Live;
    struct Row
    {
        const char* path;
        int value;
        Live live;
        int slot;
        // Reads the same control from the state that the live field mirrors. A plain function
        // pointer is enough because the lambdas in the table capture nothing, and switches come
        // back as 1 or 0 to compare with the live value.
        double (*held) (const ChannelModel&);
    };
    const Row rows[] = {
        { "fader", 30, Live::fader, 0, [] (const ChannelModel& m)
          { return m.settings().fader; } },
        { "pan", 20, Live::pan, 0, [] (const ChannelModel& m)
          { return (double) m.settings().panValue; } },
        { "gain", 100, Live::inputGain, 0, [] (const ChannelModel& m)
          { return (double) m.settings().inputGain; } },
        { "hpf", 40, Live::hpf, 0, [] (const ChannelModel& m)
          { return m.settings().hpf; } },
        { "lpf", 60, Live::lpf, 0, [] (const ChannelModel& m)
          { return m.settings().lpf; } },
        { "mute", 127, Live::mute, 0, [] (const ChannelModel& m)
          { return m.switches().mute ? 1.0 : 0.0; } },
        { "solo", 127, Live::solo, 0, [] (const ChannelModel& m)
          { return m.switches().solo ? 1.0 : 0.0; } },
        { "safe", 127, Live::safe, 0, [] (const ChannelModel& m)
          { return m.switches().safe ? 1.0 : 0.0; } },
        { "inv", 127, Live::inv, 0, [] (const ChannelModel& m)
          { return m.settings().phase ? 1.0 : 0.0; } },
        { "bypass2", 127, Live::bypass, 2, [] (const ChannelModel& m)
          { return m.settings().insertBypassed[2] ? 1.0 : 0.0; } },
        { "send1", 90, Live::sendLevel, 1, [] (const ChannelModel& m)
          { return (double) m.settings().sendLevel[1]; } },
    };
    // An effect in slot 3 and a send 2 that has a destination, so that their rows are in use (a
    // learned slot row is named from 0).
    const auto inUse = [] (MixerModel& mixer) -> Channel&
    {
        // The mixer holds the channel, so the reference returned is good for as long as the mixer
        // passed in.
        auto& channel = mixer[mixer.append (std::make_shared<Channel> (0, 1))];
        auto s = channel.settings();
        s.sendId[1] = 3;
        ChannelModelTestAccess::setSettings (channel.model(), s);
        ChannelModelTestAccess::setInsertSlot (channel.model(), 2, 7, false);
        // The slot's entry in the model and the effect object are set separately and must agree:
        // both use slot index 2 and the id 7.
        channel.setInsertEffect (2, std::make_unique<StandInEffect> (7));
        return channel;
    };
    for (const auto& row : rows)
    {
        // A new mixer for each row, so that one edit cannot alter the starting state of the next.
        MixerModel mixer;
        auto& channel = inUse (mixer);
        const auto before = row.held (channel.model());
        mixer.apply (channel, ChannelEdit::learned (row.path, row.value, true));
        const auto after = row.held (channel.model());
        // Without this, a path that matched no control would leave state and live value both at
        // their defaults, and the comparison below would pass without testing anything.
        EXPECT_NE (after, before) << row.path << ": the edit changed the state";
        EXPECT_DOUBLE_EQ (channel.model().live (row.live, row.slot), after) << row.path;
    }

    MixerModel mixer;
    auto& channel = inUse (mixer);
    mixer.apply (channel, ChannelEdit::learned ("sendmute1", 127, true));
    ASSERT_TRUE (channel.settings().sendMuted[1]);
    // The state already says muted while the live value is still 0. No tick runs here, so the two
    // are expected to differ, which is why this control has no row in the table above.
    EXPECT_DOUBLE_EQ (channel.model().live (Live::sendMute, 1), 0.0) << "the button's, until the tick";
}
