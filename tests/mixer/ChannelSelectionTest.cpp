// The mixer's selection: the channels in the order they were picked, told one
// at a time, kept to the mixer's own channels (a removed one leaves it and
// stops being the anchor) and a range reached through a laid-out order.

#include "mixer/MixerModel.h"

#include <gtest/gtest.h>

namespace
{
struct Told final : ChannelSelection::Listener
{
    std::vector<std::pair<Channel*, bool>> changes;
    void channelSelected (Channel& channel, bool selected) override { changes.emplace_back (&channel, selected); }
};

struct Mixer
{
    Mixer()
    {
        for (int i = 1; i <= 5; ++i)
            model.append (std::make_shared<Channel> (0, i));
        model.selection().addListener (told);
    }
    ~Mixer() { model.selection().removeListener (told); }

    Channel& at (int i) const { return model[i]; }
    const std::shared_ptr<Channel>& holder (int i) const { return model.holder (i); }

    MixerModel model;
    Told told;
};
} // namespace

TEST (ChannelSelection, keepsThePickingOrderAndTellsEachChangeOnce)
{
    Mixer m;
    auto& selection = m.model.selection();
    EXPECT_TRUE (selection.add (m.holder (3)));
    EXPECT_TRUE (selection.add (m.holder (0)));
    EXPECT_FALSE (selection.add (m.holder (3))) << "already selected: nothing told";
    EXPECT_TRUE (selection.add (m.holder (1)));
    EXPECT_EQ (selection.channels(), (std::vector<Channel*> { &m.at (3), &m.at (0), &m.at (1) }));
    EXPECT_EQ (selection.last(), &m.at (1));

    EXPECT_TRUE (selection.remove (m.at (0)));
    EXPECT_FALSE (selection.remove (m.at (4)));
    EXPECT_EQ (selection.channels(), (std::vector<Channel*> { &m.at (3), &m.at (1) }));

    selection.setAnchor (m.holder (3));
    selection.clear();
    EXPECT_TRUE (selection.empty());
    EXPECT_EQ (selection.anchor(), &m.at (3)) << "clearing leaves the anchor to its owner";
    const std::vector<std::pair<Channel*, bool>> expected { { &m.at (3), true }, { &m.at (0), true }, { &m.at (1), true }, { &m.at (0), false }, { &m.at (1), false }, { &m.at (3), false } };
    EXPECT_EQ (m.told.changes, expected) << "the last selected leaves first";
}

TEST (ChannelSelection, aRemovedChannelLeavesTheSelectionAndTheAnchorSilently)
{
    Mixer m;
    auto& selection = m.model.selection();
    auto* kept = &m.at (1);
    std::weak_ptr<Channel> gone = m.holder (2);
    selection.add (m.holder (2));
    selection.add (m.holder (1));
    selection.setAnchor (m.holder (2));
    m.told.changes.clear();

    ASSERT_TRUE (m.model.remove (*gone.lock()));
    EXPECT_TRUE (gone.expired()) << "the selection does not keep a channel alive";
    EXPECT_EQ (selection.channels(), std::vector<Channel*> { kept });
    EXPECT_EQ (selection.anchor(), nullptr);
    EXPECT_TRUE (m.told.changes.empty()) << "the removed channel's views go with it";

    // A channel moved keeps its place in the selection; one moved away and back is still there.
    m.model.move (1, 3);
    EXPECT_TRUE (selection.contains (*kept));
    m.model.clear();
    EXPECT_TRUE (selection.empty());
}

TEST (ChannelSelection, aRangeAddsTheChannelsBetweenInTheLaidOutOrder)
{
    struct Case
    {
        std::vector<int> laidOut; // positions in the model, in the order shown
        int from, to;
        std::vector<int> added; // positions, in the order selected
    };
    const Case cases[] {
        { { 0, 1, 2, 3, 4 }, 1, 3, { 1, 2, 3 } },
        { { 0, 1, 2, 3, 4 }, 3, 1, { 1, 2, 3 } }, // backwards: still left to right
        { { 0, 1, 3, 4 }, 0, 4, { 0, 1, 3, 4 } }, // a hidden channel between is passed over
        { { 4, 3, 2, 1, 0 }, 4, 2, { 4, 3, 2 } }, // the laid-out order, not the model's
        { { 0, 1, 2 }, 2, 2, { 2 } },
        { { 0, 1, 2 }, 1, 4, {} }, // the far end is not shown: nothing
    };
    for (const auto& c : cases)
    {
        Mixer m;
        std::vector<std::shared_ptr<Channel>> order;
        for (int i : c.laidOut)
            order.push_back (m.holder (i));
        const bool done = m.model.selection().addRange (order, m.at (c.from), m.at (c.to));
        EXPECT_EQ (done, ! c.added.empty());
        std::vector<Channel*> expected;
        for (int i : c.added)
            expected.push_back (&m.at (i));
        EXPECT_EQ (m.model.selection().channels(), expected) << c.from << " to " << c.to;
    }
}
