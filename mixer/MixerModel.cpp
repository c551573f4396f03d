/*
 * The ordered channel list is kept here together with what depends on it: the key index, the
 * engine registration, the links and the listeners. A channel enters through insert and leaves
 * through take, and both settle the model's side before the listeners hear of it. takeIn gives a
 * channel the plug-in interfaces and the engine as far as they are known, and runs again over the
 * whole list when either arrives later, so their order is free. Edits go through apply, which
 * changes one channel and then spreads the difference to its linked channels.
 */
#include "mixer/MixerModel.h"

#include "effects/core/InsertEffect.h"
#include "engine/core/AudioEngine.h"
#include "mixer/ChannelLinkRepair.h"
#include "mixer/HostedPluginLoading.h"
#include "mixer/HostedPluginStates.h"
#include "mixer/LinkedEdits.h"

#include <algorithm>

MixerModel::~MixerModel()
{
    // The channels may outlive the list (their views share them).
    for (const auto& c : list)
        c->model().removeListener (&keyWatch);
    if (playingEngine != nullptr)
        for (auto& c : list)
            c->leaveEngine (playingEngine);
}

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
    // A position outside the list, such as -1, means the end; listeners and caller get the
    // corrected one.
    if (position < 0 || position > size())
        position = size();
    auto& added = **list.insert (list.begin() + position, std::move (channel));
    added.model().addListener (&keyWatch);
    keysStale = true;
    // Done before the listeners are told, so a view made in channelAdded finds the channel with
    // its plug-in loading and engine already in place.
    takeIn (added);
    notify ([&] (Listener& l)
            { l.channelAdded (added, position); });
    return position;
}

bool MixerModel::remove (const Channel& channel)
{
    return take (channel, false);
}

bool MixerModel::removeRingingOut (const Channel& channel)
{
    return take (channel, true);
}

// The common path of both removals; ringingOut only chooses how the channel leaves the engine.
bool MixerModel::take (const Channel& channel, bool ringingOut)
{
    const int position = indexOf (&channel);
    if (position < 0)
        return false;
    // This copy keeps the channel alive until the function ends: erasing may drop the last other
    // owner, yet the engine and the listeners still need the channel below.
    const auto kept = list[(size_t) position];
    list.erase (list.begin() + position);
    kept->model().removeListener (&keyWatch);
    keysStale = true;
    auto& leaving = *kept;
    if (playingEngine != nullptr)
    {
        if (ringingOut)
            leaving.leaveEngineRingingOut (*playingEngine);
        else
            leaving.leaveEngine (playingEngine);
    }
    // The channels that followed it, as the views will find them.
    repairLinks();
    // The position is the one the channel had; the list no longer holds it by now.
    notify ([&] (Listener& l)
            { l.channelRemoved (leaving, position); });
    return true;
}

void MixerModel::clear()
{
    // Taken from the back, so no remaining channel changes its position, and each one goes through
    // the full removal with its own notification.
    while (! list.empty())
        remove (*list.back());
}

// to is the final index, counted with the channel already taken out: in A B C D, moving 0 to 2
// gives B C A D. A bad from does nothing, while a bad to means the last place.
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
    keysStale = true; // the first of a shared key may have changed
    notify ([&] (Listener& l)
            { l.channelMoved (moved, from, to); });
}

void MixerModel::reorder (const std::vector<Channel*>& order)
{
    jassert ((int) order.size() == size());
    // Places before position are already settled, so a channel is only ever pulled forward.
    // Turning A B C into C A B takes a single move, 2 to 0. A pointer the list does not hold has
    // index -1 and is passed over.
    for (int position = 0; position < (int) order.size() && position < size(); ++position)
        if (const int from = indexOf (order[(size_t) position]); from > position)
            move (from, position);
}

std::vector<Channel*> MixerModel::groupMembers (const Channel& channel) const
{
    std::vector<Channel*> members;
    const int group = channel.identity().group;
    // Sharing a group number is not enough; the group must be one that links its channels.
    if (! groups.links (group))
        return members;
    for (const auto& c : list)
        if (c.get() != &channel && c->identity().group == group)
            members.push_back (c.get());
    return members;
}

std::vector<Channel*> MixerModel::linkedChannels (const Channel& channel) const
{
    std::vector<Channel*> linked;
    // The selection counts only when the channel is itself part of it and not alone; an edit of an
    // unselected channel reaches its group only.
    if (chosen.size() >= 2 && chosen.contains (channel))
        for (auto* c : chosen.channels())
            if (c != &channel)
                linked.push_back (c);
    // A member that is also selected is already in the list, and a second entry would apply the
    // same change to it twice.
    for (auto* member : groupMembers (channel))
        if (std::find (linked.begin(), linked.end(), member) == linked.end())
            linked.push_back (member);
    return linked;
}

// A group goes when no channel in the list carries its id any more.
void MixerModel::dropEmptyGroups()
{
    groups.removeIf ([this] (const TrackGroup& g)
                     { return std::none_of (list.begin(), list.end(), [&g] (const auto& c)
                                            { return c->identity().group == g.id; }); });
}

void MixerModel::spreadToGroup (const Channel& channel, const ChannelModel::LinkedChange& change) const
{
    for (auto* member : groupMembers (channel))
        member->model().followLinkedChange (change);
}

Channel* MixerModel::vcaHeadOf (const Channel& channel) const noexcept
{
    const int of = channel.links().vcaOf;
    if (of <= 0)
        return nullptr;
    Channel* head = nullptr;
    // The channel itself is passed over, so a head that follows its own number gets another head
    // of that number, or none.
    for (const auto& c : list)
        if (c.get() != &channel && c->links().vcaHead && c->links().vcaNum == of)
            head = c.get(); // the last one in the list
    return head;
}

namespace
{
/** The VCA heads above channel, nearest first, each found by headOf from the one below, into heads
    (at most its size): a head that is the channel or one already found (a loop in the links)
    ends the walk. Returns how many. */
template <typename HeadOf, typename Heads>
int walkVcaHeads (const Channel& channel, HeadOf&& headOf, Heads& heads)
{
    int n = 0;
    const Channel* current = &channel;
    // The size of heads bounds the walk, so a longer chain is cut there. With A following B and B
    // following A, the walk from A finds B, then meets A and stops with one head.
    while (n < (int) heads.size())
    {
        auto* head = headOf (*current);
        if (head == nullptr || head == &channel || std::find (heads.begin(), heads.begin() + n, head) != heads.begin() + n)
            break;
        heads[(size_t) n++] = head;
        current = head;
    }
    return n;
}
} // namespace

int MixerModel::vcaHeadsAbove (const Channel& channel, std::array<Channel*, maxVcaDepth>& heads) const noexcept
{
    return walkVcaHeads (
        channel, [this] (const Channel& c)
        { return vcaHeadOf (c); },
        heads);
}

bool MixerModel::repairLinks() const
{
    std::vector<Channel*> inOrder;
    inOrder.reserve (list.size());
    for (const auto& c : list)
        inOrder.push_back (c.get());
    return ChannelLinkRepair::repair (inOrder);
}

std::vector<Channel*> MixerModel::followedVcas (const Channel& channel) const
{
    std::array<Channel*, maxVcaDepth> heads {};
    const int n = vcaHeadsAbove (channel, heads);
    std::vector<Channel*> plain;
    // Folders are left out only after the walk, so a plain VCA above a folder is still found.
    for (int i = 0; i < n; ++i)
        if (! heads[(size_t) i]->links().vcaFolder)
            plain.push_back (heads[(size_t) i]);
    return plain;
}

void MixerModel::runTicks (std::span<Channel* const> due, const ChannelNeighbours& neighbours) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    Channel::runTick (due, neighbours);
}

//==================================================================================================
// The engine.

void MixerModel::playOn (AudioEngine& engine)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (playingEngine == nullptr || playingEngine == &engine); // handed once
    // Set before the loop, because takeIn reads it; channels inserted later join the engine
    // through it too.
    playingEngine = &engine;
    for (auto& c : list)
        takeIn (*c);
}

void MixerModel::loadPluginsThrough (const HostedPluginLoading& loading, const HostedPluginStates& states)
{
    JUCE_ASSERT_MESSAGE_THREAD
    pluginLoading = &loading;
    pluginStates = &states;
    for (auto& c : list)
        takeIn (*c);
}

void MixerModel::takeIn (Channel& channel) const
{
    // What a channel was given already (a test's plug-in host) stays.
    if (pluginLoading != nullptr && channel.hostedLoading() == nullptr)
        channel.setPluginLoading (pluginLoading);
    if (pluginStates != nullptr && channel.inserts().hostedStates() == nullptr)
        channel.model().inserts().setHostedStates (pluginStates);
    // The test lets takeIn run again on a channel that has already joined, as loadPluginsThrough
    // does when the engine came first.
    if (playingEngine != nullptr && ! channel.engineRegistered())
        channel.joinEngine (*playingEngine);
}

void MixerModel::runListTick() const
{
    // Hooks that do nothing, for a tick with no view to tell.
    struct NoView
    {
        void aheadOf (size_t) const noexcept {}
        void channelTicked (size_t) const noexcept {}
    } none;
    JUCE_ASSERT_MESSAGE_THREAD
    runListTick (none);
}

const Channel* MixerModel::ListNeighbours::headOf (const Channel& channel) const
{
    // The heads by number, the last of each in the list, found once a tick; a head that follows
    // its own number is asked of the list.
    auto& table = model.tickHeads;
    // Filled at the first question and then kept, so a head number changed after that is not seen
    // until the table is made again.
    if (! tableMade)
    {
        table.clear();
        for (const auto& c : model.list)
            if (c->links().vcaHead)
            {
                const auto found = std::find_if (table.begin(), table.end(), [&c] (const auto& e)
                                                 { return e.first == c->links().vcaNum; });
                // A later head replaces an earlier one of the same number, which keeps the answer
                // equal to vcaHeadOf's.
                if (found != table.end())
                    found->second = c.get();
                else
                    table.emplace_back (c->links().vcaNum, c.get());
            }
        tableMade = true;
    }
    const int of = channel.links().vcaOf;
    if (of <= 0)
        return nullptr;
    const auto found = std::find_if (table.begin(), table.end(), [of] (const auto& e)
                                     { return e.first == of; });
    if (found == table.end())
        return nullptr;
    // The table holds one head per number. When that is the channel itself, as for a head numbered
    // 3 that follows 3, vcaHeadOf looks for another one.
    return found->second != &channel ? found->second : model.vcaHeadOf (channel);
}

int MixerModel::ListNeighbours::vcaHeads (size_t at, Heads& heads) const
{
    // As vcaHeadsAbove, each head from the tick's table.
    static_assert (maxVcaDepth == ChannelTickState::maxVcaHeads);
    return walkVcaHeads (
        model[(int) at], [this] (const Channel& c)
        { return headOf (c); },
        heads);
}

std::vector<Channel*> MixerModel::ListNeighbours::linkedChannels (size_t at) const
{
    return model.linkedChannels (model[(int) at]);
}

// Walking a copy lets a listener add or remove listeners while it is told. One added meanwhile
// does not hear of this change, and the pointer is compared before it is used, so a removed
// listener may already be gone.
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
    // A second add of the same listener is ignored, so it is told once per change and one removal
    // is enough.
    if (std::find (listeners.begin(), listeners.end(), &listener) == listeners.end())
        listeners.push_back (&listener);
}

void MixerModel::removeListener (Listener& listener)
{
    std::erase (listeners, &listener);
}

//==================================================================================================
// The edit path.

void MixerModel::KeyWatch::channelModelChanged (ChannelModel&, int aspects)
{
    // Only marked here; the index is rebuilt at the next find, so a run of identity changes costs
    // one rebuild.
    if ((aspects & ChannelModel::identityAspect) != 0)
        owner.keysStale = true;
}

Channel* MixerModel::find (const ChannelKey& key) const
{
    if (keysStale)
    {
        channelOfKey.clear();
        // try_emplace keeps the entry already there, so of two channels with the same key the
        // first in the list is found.
        for (const auto& c : list)
            channelOfKey.try_emplace (ChannelKey::of (c->identity()), c.get());
        keysStale = false;
    }
    const auto found = channelOfKey.find (key);
    return found != channelOfKey.end() ? found->second : nullptr;
}

// True means the key named a channel, not that the edit changed anything.
bool MixerModel::apply (const ChannelKey& key, const ChannelEdit& edit) const
{
    auto* channel = find (key);
    if (channel == nullptr)
        return false;
    apply (*channel, edit);
    return true;
}

void MixerModel::apply (Channel& channel, const ChannelEdit& edit) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (contains (&channel));
    // Holds the settings and switches from before the edit; when it is empty, nothing is spread.
    const auto before = channel.runEdit (edit);
    if (! before)
        return;
    // The change is worked out once, by comparing the edited channel with its earlier state, and
    // each linked channel then follows the same change.
    spreadLinked (channel, edit.linkedChange (channel.model(), before->settings, before->switches));
    // A slot's bypass spreads where the same effect sits, as a click's does (an edit of this
    // channel alone excepted); a slot's effect
    // chosen goes where that slot offers it (the choice made, whether or not this channel's
    // model already held it).
    for (int k = 0; k < ChannelSettings::numShownSlots; ++k)
    {
        // Compared with the earlier state, so only a bypass this edit really changed goes out.
        if (const bool now = channel.insertSlotBypassed (k); now != before->settings.insertBypassed[(size_t) k] && edit.spreads())
            LinkedEdits::spreadInsertBypass (*this, channel, k, now);
        if (edit.spreadsControl ("insert", k))
            LinkedEdits::spreadSlotChoice (*this, channel, k, channel.insertSlotId (k));
    }
}

// The model of each linked channel follows first. Sends without a value in sendPreTo are left as
// they are.
void MixerModel::spreadLinked (const Channel& channel, const ChannelModel::LinkedChange& change) const
{
    for (auto* linked : linkedChannels (channel))
    {
        linked->model().followLinkedChange (change);
        // A send's position reaches the engine at once, as the channel's own does.
        for (int k = 0; k < (int) change.sendPreTo.size(); ++k)
            if (const auto& pre = change.sendPreTo[(size_t) k])
                linked->setSendPre (k, *pre);
    }
}
