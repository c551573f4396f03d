// The mixer model keeps its channels in order and tells every change, so a
// view that only follows the notifications (as the strip list does) holds the
// same channels in the same order after any run of changes; a removed channel
// is alive while it is told, and goes with the last holder.

#include "mixer/MixerModel.h"

#include <gtest/gtest.h>

namespace
{
/** A list kept only from the notifications, as the strip list is. */
struct Follower final : MixerModel::Listener
{
    std::vector<Channel*> mirror;
    std::vector<juce::String> told;

    void channelAdded (Channel& channel, int position) override
    {
        mirror.insert (mirror.begin() + position, &channel);
        told.push_back ("+" + juce::String (position));
    }
    void channelRemoved (Channel& channel, int position) override
    {
        EXPECT_EQ (mirror[(size_t) position], &channel);
        EXPECT_EQ (channel.identity().type, 0) << "alive while told";
        mirror.erase (mirror.begin() + position);
        told.push_back ("-" + juce::String (position));
    }
    void channelMoved (Channel& channel, int from, int to) override
    {
        EXPECT_EQ (mirror[(size_t) from], &channel);
        mirror.erase (mirror.begin() + from);
        mirror.insert (mirror.begin() + to, &channel);
        told.push_back (juce::String (from) + ">" + juce::String (to));
    }
};

std::vector<Channel*> orderOf (const MixerModel& model)
{
    std::vector<Channel*> order;
    for (auto& c : model.all())
        order.push_back (c.get());
    return order;
}

std::vector<int> indicesOf (const MixerModel& model)
{
    std::vector<int> indices;
    for (auto& c : model.all())
        indices.push_back (c->identity().index);
    return indices;
}
} // namespace

TEST (MixerModel, aFollowerOfTheNotificationsHoldsTheModelsOrderAfterEveryChange)
{
    MixerModel model;
    Follower follower;
    model.addListener (follower);
    for (int i = 1; i <= 5; ++i)
        model.append (std::make_shared<Channel> (0, i));
    EXPECT_EQ (model.insert (std::make_shared<Channel> (0, 6), 2), 2);
    EXPECT_EQ (model.insert (std::make_shared<Channel> (0, 7), 99), 6) << "out of range: the end";
    EXPECT_EQ (indicesOf (model), (std::vector<int> { 1, 2, 6, 3, 4, 5, 7 }));

    model.move (0, 3);
    model.move (5, -1); // to the end, as juce::Array::move
    model.move (9, 0); // no such channel: nothing
    model.move (2, 2); // no move: nothing told
    EXPECT_EQ (indicesOf (model), (std::vector<int> { 2, 6, 3, 1, 4, 7, 5 }));

    std::weak_ptr<Channel> gone = model.holder (1);
    EXPECT_TRUE (model.remove (model[1]));
    EXPECT_TRUE (gone.expired()) << "the model was the channel's last holder";
    Channel stranger (0, 8);
    EXPECT_FALSE (model.remove (stranger));

    // A block dragged to the front: the listed order, reached one move at a time.
    auto order = orderOf (model);
    std::rotate (order.begin(), order.begin() + 3, order.begin() + 5);
    model.reorder (order);
    EXPECT_EQ (orderOf (model), order);
    EXPECT_EQ (follower.mirror, orderOf (model));
    EXPECT_EQ (model.indexOf (order[4]), 4);

    model.clear();
    EXPECT_TRUE (model.empty());
    EXPECT_TRUE (follower.mirror.empty());
    EXPECT_EQ (follower.told.back(), "-0") << "the last goes first";
    EXPECT_EQ (std::count (follower.told.begin(), follower.told.end(), juce::String ("2>2")), 0);
}

TEST (MixerModel, aListenerTakenAwayWhileAnotherIsToldIsNotToldAgain)
{
    MixerModel model;
    Follower second;
    struct Remover final : MixerModel::Listener
    {
        MixerModel& model;
        MixerModel::Listener& other;
        Remover (MixerModel& m, MixerModel::Listener& o) : model (m), other (o) {}
        void channelAdded (Channel&, int) override { model.removeListener (other); }
        void channelRemoved (Channel&, int) override {}
        void channelMoved (Channel&, int, int) override {}
    } first { model, second };
    model.addListener (first);
    model.addListener (second);
    model.addListener (second); // once only
    model.append (std::make_shared<Channel> (0, 1));
    EXPECT_TRUE (second.told.empty());
    model.removeListener (first);
}
