#pragma once

// ChannelSelection: the channels of a mixer the user has selected, in the order
// they were selected, and the channel a Shift range starts from (the anchor).
// The mixer model owns one and keeps it to its own channels: a channel removed
// from the mixer leaves the selection and stops being the anchor, without a
// notice (its views go with it). Every other change is told to the listeners,
// one channel at a time, after the selection has changed, so the views of the
// channel show it. Channels are held by weak reference, so nothing dangles
// across a later message-loop turn. Message thread.

#include <memory>
#include <vector>

class Channel;
class MixerModel;

class ChannelSelection
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The channel joined (selected true) or left the selection. */
        virtual void channelSelected (Channel& channel, bool selected) = 0;
    };

    /** Follows the model's removals; the model outlives the selection. */
    explicit ChannelSelection (MixerModel& model);
    ~ChannelSelection();
    ChannelSelection (const ChannelSelection&) = delete;
    ChannelSelection& operator= (const ChannelSelection&) = delete;

    /** The selected channels, in the order they were selected. */
    std::vector<Channel*> channels() const;
    int size() const noexcept { return (int) chosen.size(); }
    bool empty() const noexcept { return chosen.empty(); }
    bool contains (const Channel& channel) const noexcept;
    /** The channel selected last; null when none is. */
    Channel* last() const noexcept;

    /** Adds the channel at the end (nothing when it is selected already); true when it joined. */
    bool add (const std::shared_ptr<Channel>& channel);
    /** Takes the channel out; true when it was selected. */
    bool remove (const Channel& channel);
    /** Takes every channel out, the last selected first. The anchor stays. */
    void clear();
    /** Adds from, to and every channel between them in inOrder (the channels a range may reach,
        in the order they are laid out), left to right; false, adding nothing, when from or to
        is not in it. */
    bool addRange (const std::vector<std::shared_ptr<Channel>>& inOrder, const Channel& from, const Channel& to);

    /** Where a Shift range starts; null when none. */
    Channel* anchor() const noexcept { return anchorChannel.lock().get(); }
    void setAnchor (const std::shared_ptr<Channel>& channel) { anchorChannel = channel; }
    void clearAnchor() noexcept { anchorChannel.reset(); }

    void addListener (Listener& listener);
    void removeListener (Listener& listener);

private:
    struct Follower;

    void tell (Channel& channel, bool selected);
    void forget (const Channel& channel);

    std::vector<std::weak_ptr<Channel>> chosen;
    std::weak_ptr<Channel> anchorChannel;
    std::vector<Listener*> listeners;
    std::unique_ptr<Follower> follower;
};
