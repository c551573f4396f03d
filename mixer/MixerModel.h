#pragma once

// MixerModel: the mixer's channels in their order, below every view. It owns
// the channels (shared with the views made for them, so a channel outlives the
// view that shows it) and tells its listeners each change of the list: a
// channel added at a position, a channel removed from one, a channel moved
// from one position to another. The strip area makes, removes and moves its
// strips by listening; the document reaches the channels through the list.
// Listeners are told after the list has changed, in the order they were added;
// a removed channel is still alive while they are told. It owns the channel
// groups too, and answers the questions asked of the channels together: which
// channels a group links to one (and carries a change of one to them), which
// VCA heads a channel follows, and (ChannelStacks) which channels its stacks
// hold and which Sum buses are taken. Message thread.
//
// It is handed the engine and the plug-in host once (playOn,
// loadPluginsThrough): a channel added joins the engine and takes the plug-in
// loading and states, so it plays and loads its plug-ins whether or not a view
// is made for it; a channel removed leaves the engine before the listeners are
// told (its ringing effects handed to the engine as its tail when asked). The
// model runs the 30 Hz tick over its own list (runListTick), the VCA heads and
// links its own answers; a view may hint which channels can wait a tick.

#include "mixer/Channel.h"
#include "mixer/ChannelEdit.h"
#include "mixer/ChannelGroupList.h"
#include "mixer/ChannelSelection.h"
#include "mixer/ChannelStacks.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

class AudioEngine;
class HostedPluginLoading;
class HostedPluginStates;

class MixerModel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The channel now at position was added there. */
        virtual void channelAdded (Channel& channel, int position) = 0;
        /** The channel was taken out of position (it lives until the listeners have been told). */
        virtual void channelRemoved (Channel& channel, int position) = 0;
        /** The channel moved from position from to position to, shifting the channels between. */
        virtual void channelMoved (Channel& channel, int from, int to) = 0;
    };

    MixerModel() = default;
    /** Channels still in the list leave the engine (the listeners are not told). */
    ~MixerModel();
    MixerModel (const MixerModel&) = delete;
    MixerModel& operator= (const MixerModel&) = delete;

    int size() const noexcept { return (int) list.size(); }
    bool empty() const noexcept { return list.empty(); }
    /** The channel at the position (0 .. size() - 1). */
    Channel& operator[] (int position) const noexcept { return *list[(size_t) position]; }
    /** The shared ownership of the channel at the position, for a view made for it. */
    const std::shared_ptr<Channel>& holder (int position) const noexcept { return list[(size_t) position]; }
    const std::vector<std::shared_ptr<Channel>>& all() const noexcept { return list; }
    /** The position of the channel, -1 when it is not in the list. */
    int indexOf (const Channel* channel) const noexcept;
    bool contains (const Channel* channel) const noexcept { return indexOf (channel) >= 0; }

    /** Inserts the channel at the position (the end when the position is out of range) and
        returns the position it took; it joins the engine and takes the plug-in host (as far as
        the model was handed them) before the listeners are told. */
    int insert (std::shared_ptr<Channel> channel, int position);
    int append (std::shared_ptr<Channel> channel) { return insert (std::move (channel), -1); }
    /** Takes the channel out of the list; it leaves the engine (the model's) at once, before
        the listeners are told, its effects staying with it. False when it was not in the list. */
    bool remove (const Channel& channel);
    /** Removes every channel, the last first. */
    void clear();
    /** Moves the channel at from to to (the end when to is out of range), as juce::Array::move
        does; nothing when from is out of range. */
    void move (int from, int to);
    /** Puts the listed channels (every one in the list, each once) in that order, one move at a
        time. */
    void reorder (const std::vector<Channel*>& order);

    /** The channel groups of the mixer. The program reads them through groupList() and changes
        them through the group operations; tests that set groups up write this member. */
    ChannelGroupList groups;
    /** The other channels in the channel's group while the group links them (it exists and is
        enabled), in list order; none when it does not. */
    std::vector<Channel*> groupMembers (const Channel& channel) const;
    /** The channels a change of the channel's insert effects and gestures reaches: the other
        selected channels, in the order they were picked, while it is one of two or more
        selected, then the other members its group links (groupMembers), each once. */
    std::vector<Channel*> linkedChannels (const Channel& channel) const;
    /** Drops the groups no channel is a member of. */
    void dropEmptyGroups();

    // ---- the channel groups' operations -----------------------------------------------------------
    /** The channel groups, in creation order. */
    const ChannelGroupList& groupList() const noexcept { return groups; }
    /** Adds an enabled group named name, with the next id and its palette colour; returns its id. */
    int addGroup (const juce::String& name) { return groups.add (name); }
    /** Renames group id; nothing when there is none. */
    void renameGroup (int id, const juce::String& name) { groups.rename (id, name); }
    /** Enables or disables group id; nothing when there is none. */
    void setGroupDisabled (int id, bool disabled) { groups.setDisabled (id, disabled); }
    /** The groups become these, in this order (a restore). */
    void setGroups (std::vector<TrackGroup> list) { groups.replaceAll (std::move (list)); }
    /** Carries a change of the channel to the other channels its group links to it
        (groupMembers): each takes it on the linked law (ChannelModel::followLinkedChange) and
        tells its views; nothing spreads on from them. */
    void spreadToGroup (const Channel& channel, const ChannelModel::LinkedChange& change) const;

    /** The longest chain of VCA heads a channel follows. */
    static constexpr int maxVcaDepth = 8;
    /** The VCA head the channel follows: the last other channel in the list that is a head of
        the number the channel follows; null when it follows none or no such head is there. */
    Channel* vcaHeadOf (const Channel& channel) const noexcept;
    /** The VCA heads above the channel, nearest first, into a fixed list (nothing allocated);
        a loop in the links ends the walk. Returns how many. */
    int vcaHeadsAbove (const Channel& channel, std::array<Channel*, maxVcaDepth>& heads) const noexcept;

    // ---- stacks and VCAs ------------------------------------------------------------------------
    /** The VCA heads above the channel that are not folders, nearest first (vcaHeadsAbove without
        the folders, which gather their members but set no level). */
    std::vector<Channel*> followedVcas (const Channel& channel) const;
    /** The stacks of the channels as the list now stands, and the Sum buses they use. */
    ChannelStacks stacks() const { return ChannelStacks (*this); }
    /** Mends the links between the channels (ChannelLinkRepair: a VCA or stack member whose head
        is missing leaves, and the stacks' other rules). The model runs it when a channel is
        removed; a restore and a change of routing that may break a stack ask for it once
        they are done, window or none. True when anything changed. */
    bool repairLinks() const;

    /** Runs the 30 Hz tick of the channels due, the first first (Channel::runTickAt, which
        makes, loads and retires the insert effects and writes the record's fields), asking for
        the next channel's tick lines while one runs. due lists channels of this list in its
        order: every one, or on a tick that spares those out of sight, fewer; neighbours answers
        for position at of due. Message thread. */
    void runTicks (std::span<Channel* const> due, const ChannelNeighbours& neighbours) const;

    // ---- the engine -----------------------------------------------------------------------------
    /** Hands the model the engine its channels play on, once: the channels in the list join it
        now and every channel added joins it (Channel::joinEngine, unless it is in an engine's
        lists already); a channel removed leaves it. The engine outlives the model, or the
        model is cleared first. */
    void playOn (AudioEngine& engine);
    /** The engine the channels play on; nullptr until playOn. */
    AudioEngine* engine() const noexcept { return playingEngine; }
    /** Hands the model the plug-in host's making and running of hosted plug-ins and its
        answers about their states, once: every channel in the list and every one added that has
        none of its own takes them. Both outlive the channels. */
    void loadPluginsThrough (const HostedPluginLoading& loading, const HostedPluginStates& states);
    /** Takes the channel out of the list as remove does, but its ringing effects (those that
        ring on and are not bypassed) go on as its tail: the engine starts it in its very next
        block, through the channel's last route and gains, and deletes the effects once it has
        died away. */
    bool removeRingingOut (const Channel& channel);

    /** What a tick over the list asks about the channel at a position of it: the VCA heads above
        it (as vcaHeadsAbove, from a table of the heads by number made on the tick's first
        question) and the channels linked to it (linkedChannels). Lives for one tick, over which
        the list does not change. */
    class ListNeighbours final : public ChannelNeighbours
    {
    public:
        explicit ListNeighbours (const MixerModel& m) : model (m) {}
        int vcaHeads (size_t at, Heads& heads) const override;
        std::vector<Channel*> linkedChannels (size_t at) const override;

    private:
        const Channel* headOf (const Channel& channel) const;

        const MixerModel& model;
        mutable bool tableMade = false;
    };
    /** A view's hint to one tick, per position of the list: nonzero where the channel may wait
        for a later tick (its view is out of sight); positions past its end are due. */
    using TickSpares = std::span<const std::uint8_t>;
    /** The 30 Hz tick of the mixer over its own list: runs the tick of every channel the hint
        does not spare, in list order (Channel::runTickAt, asked about its neighbours by list
        position: ListNeighbours), asking for the next channel's tick lines while one runs.
        view.aheadOf (at) is called before the tick of the channel at list position at (to ask
        for the lines the view will read of the next ones) and view.channelTicked (at) right
        after it, before the next channel's tick, so that what the view reads of a channel is
        what its tick just read, still at hand (an idle tick's cost is mostly fetching the
        channels' memory). The loop is compiled with the view's code, which its owner
        instantiates where that code is; the main window's heartbeat runs it with the strips'
        readouts as the view. Message thread. */
    template <typename View>
    void runListTick (View& view, TickSpares spares = {}) const;
    /** The same tick of every channel, with no view. */
    void runListTick() const;

    // ---- the edit path ---------------------------------------------------------------------------
    /** The channel of key (the first in list order when two share it); nullptr when none. Found
        in a map kept as channels come, go and change their identity. */
    Channel* find (const ChannelKey& key) const;
    /** Carries edit to the channel of key (apply (Channel&, ...)); false when no channel has it. */
    bool apply (const ChannelKey& key, const ChannelEdit& edit) const;
    /** Writes edit into the channel's model (Channel::runEdit) and spreads what moved by the
        linked law to linkedChannels (the other selected channels while it is one of two or
        more selected, then its group's): each takes it on ChannelModel::followLinkedChange, a
        learned fader excepted (ChannelEdit::linkedChange), and nothing spreads on from them;
        a shown slot's bypass it moved spreads where the same effect sits in that row
        (LinkedEdits::spreadInsertBypass), and a shown slot's effect it chose (an edit of
        "insert" that spreads) goes to that slot of each linked channel that offers it
        (LinkedEdits::spreadSlotChoice). The channel is one of this list's. */
    void apply (Channel& channel, const ChannelEdit& edit) const;
    /** Carries a change of the channel to linkedChannels on the linked law: each takes it
        (ChannelModel::followLinkedChange) and tells its views; nothing spreads on from them.
        The one law of apply, for a gesture that has changed its own channel. */
    void spreadLinked (const Channel& channel, const ChannelModel::LinkedChange& change) const;

    void addListener (Listener& listener);
    void removeListener (Listener& listener);

    /** The channels the user has selected and the anchor of a range (a removed channel leaves
        them). */
    ChannelSelection& selection() noexcept { return chosen; }
    const ChannelSelection& selection() const noexcept { return chosen; }

private:
    void notify (const std::function<void (Listener&)>& tell);

    /** Marks the key map stale when a channel's identity changes. */
    struct KeyWatch : ChannelModel::Listener
    {
        explicit KeyWatch (MixerModel& owner) : owner (owner) {}
        void channelModelChanged (ChannelModel&, int aspects) override;
        MixerModel& owner;
    };
    KeyWatch keyWatch { *this };
    mutable std::map<ChannelKey, Channel*> channelOfKey;
    mutable bool keysStale = true;

    std::vector<std::shared_ptr<Channel>> list;
    std::vector<Listener*> listeners;

    // The engine.
    /** Joins the channel to the engine and gives it the plug-in host, as far as it was handed. */
    void takeIn (Channel& channel) const;
    /** Takes the channel out of the list, out of the engine (with its tail or without) and
        tells the listeners. */
    bool take (const Channel& channel, bool ringingOut);
    AudioEngine* playingEngine = nullptr;
    const HostedPluginLoading* pluginLoading = nullptr;
    const HostedPluginStates* pluginStates = nullptr;
    /** The VCA heads by number as a tick's ListNeighbours found them (the last of each number in
        the list); its storage is kept from tick to tick. */
    mutable std::vector<std::pair<int, Channel*>> tickHeads;

    // After the listeners: the selection follows the removals as the first of them.
    ChannelSelection chosen { *this };
};

template <typename View>
void MixerModel::runListTick (View& view, TickSpares spares) const
{
    const ListNeighbours neighbours (*this);
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (i < spares.size() && spares[i] != 0)
            continue;
        view.aheadOf (i);
        if (i + 1 < n)
            list[i + 1]->prefetchTickLines();
        list[i]->runTickAt (i, neighbours);
        view.channelTicked (i);
    }
}
