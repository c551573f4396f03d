/*
 * Keeps the selection as a list of weak pointers and reports changes to it. Single adds, range
 * adds and removals, and clearing change the list first and then go through tell(), so a listener
 * that queries the selection sees the new state. Removal by the model takes another path: Follower
 * calls forget(), which edits the list and the anchor silently.
 */
#include "mixer/ChannelSelection.h"

#include "mixer/MixerModel.h"

#include <algorithm>

/** Drops a channel the model removes. */
struct ChannelSelection::Follower final : MixerModel::Listener
{
    Follower (ChannelSelection& s, MixerModel& m) : selection (s), model (m) { model.addListener (*this); }
    ~Follower() override { model.removeListener (*this); }

    void channelAdded (Channel&, int) override {}
    void channelRemoved (Channel& channel, int) override { selection.forget (channel); }
    void channelMoved (Channel&, int, int) override {}

    ChannelSelection& selection;
    MixerModel& model;
};

ChannelSelection::ChannelSelection (MixerModel& model) : follower (std::make_unique<Follower> (*this, model)) {}

// Defined here because unique_ptr needs the complete Follower type to delete it.
ChannelSelection::~ChannelSelection() = default;

std::vector<Channel*> ChannelSelection::channels() const
{
    std::vector<Channel*> list;
    list.reserve (chosen.size());
    // Expired entries are skipped, so the result can be shorter than size().
    for (const auto& weak : chosen)
        if (auto* c = weak.lock().get())
            list.push_back (c);
    return list;
}

bool ChannelSelection::contains (const Channel& channel) const noexcept
{
    return std::any_of (chosen.begin(), chosen.end(), [&channel] (const std::weak_ptr<Channel>& weak)
                        { return weak.lock().get() == &channel; });
}

Channel* ChannelSelection::last() const noexcept
{
    return chosen.empty() ? nullptr : chosen.back().lock().get();
}

bool ChannelSelection::add (const std::shared_ptr<Channel>& channel)
{
    if (channel == nullptr || contains (*channel))
        return false;
    chosen.push_back (channel);
    tell (*channel, true);
    return true;
}

bool ChannelSelection::remove (const Channel& channel)
{
    const auto it = std::find_if (chosen.begin(), chosen.end(), [&channel] (const std::weak_ptr<Channel>& weak)
                                  { return weak.lock().get() == &channel; });
    if (it == chosen.end())
        return false;
    // An expired entry locks to null and cannot match, so kept is never null. It holds the channel
    // alive until the listeners have been told.
    const auto kept = it->lock();
    chosen.erase (it);
    tell (*kept, false);
    return true;
}

void ChannelSelection::clear()
{
    // The list is looked at afresh each round, so listeners may change it during tell().
    while (! chosen.empty())
    {
        const auto kept = chosen.back().lock();
        chosen.pop_back();
        if (kept != nullptr)
            tell (*kept, false);
    }
}

bool ChannelSelection::addRange (const std::vector<std::shared_ptr<Channel>>& inOrder, const Channel& from, const Channel& to)
{
    const auto at = [&inOrder] (const Channel& c)
    { return std::find_if (inOrder.begin(), inOrder.end(), [&c] (const std::shared_ptr<Channel>& p)
                           { return p.get() == &c; }); };
    const auto a = at (from), b = at (to);
    if (a == inOrder.end() || b == inOrder.end())
        return false;
    // Either end may come first: from at index 4 and to at 2 adds 2, 3, 4. Channels already
    // selected keep their place and are not told again.
    for (auto it = std::min (a, b); it <= std::max (a, b); ++it)
        add (*it);
    return true;
}

void ChannelSelection::forget (const Channel& channel)
{
    // Expired entries are swept out on the same pass.
    std::erase_if (chosen, [&channel] (const std::weak_ptr<Channel>& weak)
                   { auto c = weak.lock(); return c == nullptr || c.get() == &channel; });
    if (anchor() == &channel)
        anchorChannel.reset();
}

void ChannelSelection::tell (Channel& channel, bool selected)
{
    // A listener removed while an earlier one is told is not told.
    const auto told = listeners;
    // Looping over the copy keeps the iteration valid when a listener registers or unregisters
    // others; one added meanwhile misses this notice.
    for (auto* listener : told)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->channelSelected (channel, selected);
}

void ChannelSelection::addListener (Listener& listener)
{
    // Registering twice has no effect, so each change reaches a listener once.
    if (std::find (listeners.begin(), listeners.end(), &listener) == listeners.end())
        listeners.push_back (&listener);
}

void ChannelSelection::removeListener (Listener& listener)
{
    std::erase (listeners, &listener);
}
