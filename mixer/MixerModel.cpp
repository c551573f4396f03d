#include "mixer/MixerModel.h"

#include <algorithm>

int MixerModel::indexOf (const Channel* channel) const noexcept
{
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k].get() == channel)
            return (int) k;
    return -1;
}

int MixerModel::insert (std::shared_ptr<Channel> channel, int position)
{
    jassert (channel != nullptr && ! contains (channel.get()));
    if (position < 0 || position > size())
        position = size();
    auto& added = **list.insert (list.begin() + position, std::move (channel));
    notify ([&] (Listener& l)
            { l.channelAdded (added, position); });
    return position;
}

bool MixerModel::remove (const Channel& channel)
{
    const int position = indexOf (&channel);
    if (position < 0)
        return false;
    const auto kept = list[(size_t) position];
    list.erase (list.begin() + position);
    notify ([&] (Listener& l)
            { l.channelRemoved (*kept, position); });
    return true;
}

void MixerModel::clear()
{
    while (! list.empty())
        remove (*list.back());
}

void MixerModel::move (int from, int to)
{
    if (from < 0 || from >= size())
        return;
    if (to < 0 || to >= size())
        to = size() - 1;
    if (from == to)
        return;
    auto moving = std::move (list[(size_t) from]);
    list.erase (list.begin() + from);
    auto& moved = **list.insert (list.begin() + to, std::move (moving));
    notify ([&] (Listener& l)
            { l.channelMoved (moved, from, to); });
}

void MixerModel::reorder (const std::vector<Channel*>& order)
{
    jassert ((int) order.size() == size());
    for (int position = 0; position < (int) order.size() && position < size(); ++position)
        if (const int from = indexOf (order[(size_t) position]); from > position)
            move (from, position);
}

void MixerModel::notify (const std::function<void (Listener&)>& tell)
{
    // A listener removed while an earlier one is told is not told.
    const auto told = listeners;
    for (auto* listener : told)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            tell (*listener);
}

void MixerModel::addListener (Listener& listener)
{
    if (std::find (listeners.begin(), listeners.end(), &listener) == listeners.end())
        listeners.push_back (&listener);
}

void MixerModel::removeListener (Listener& listener)
{
    std::erase (listeners, &listener);
}
