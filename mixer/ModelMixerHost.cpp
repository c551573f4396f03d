/*
 * Answers a MixerHost's questions and carries out its orders directly on a MixerModel, with or
 * without a view. Channels pass in and out as opaque keys, which are channel addresses; the
 * methods look a key up in the model's list first, and an unknown key gives a fallback value or no
 * effect. An optional channelView is told of restores, routing and regrouping, while calls that
 * concern strips alone do nothing. Pooled plug-in states, parameter texts and the prompt for a new
 * group are passed on to the other host given at construction.
 */
#include "mixer/ModelMixerHost.h"

#include "engine/core/RoutingIds.h"
#include "platform/ChangeStamp.h"

#include <utility>

namespace
{
/** The insert slots of a settings record as the document compares them. */
std::vector<InsertSlotState> slotsOf (const ChannelSettings& settings)
{
    // One entry per slot, empty slots included, so entry k is slot k and two results can be
    // compared position by position.
    std::vector<InsertSlotState> slots (ChannelSettings::numInserts);
    for (size_t k = 0; k < slots.size(); ++k)
    {
        slots[k].typeCode = settings.insertId[k];
        slots[k].bypassed = settings.insertBypassed[k];
        slots[k].paramValues = settings.insertParams[k];
        slots[k].stateText = settings.insertPluginState[k];
    }
    return slots;
}
} // namespace

// The lambda spells out its MixerModel& return type because a deduced one would be a copy, which
// MixerModel forbids. It holds m by reference, so the model has to outlive this host.
ModelMixerHost::ModelMixerHost (MixerModel& m, MixerHost& rest, int icons)
    : ModelMixerHost ([&m]() -> MixerModel&
                      { return m; },
                      rest, icons)
{
}

ModelMixerHost::ModelMixerHost (std::function<MixerModel&()> m, MixerHost& rest, int icons)
    : modelOf (std::move (m)), outside (rest), iconCount (icons)
{
}

// Compares the key with the listed channels as an address and reads nothing through it, so the key
// of a channel already destroyed simply gives nullptr. A match proves only that a channel now
// stands at that address; a key to be kept for later goes through weakRef.
Channel* ModelMixerHost::find (ChannelKey key) const noexcept
{
    const int at = model().indexOf (static_cast<const Channel*> (key));
    return at >= 0 ? &model()[at] : nullptr;
}

// Anything but a JSON object gives a default Restored and leaves the channel untouched. The
// parameter iconCount hides the member of that name, so the caller passes the count itself.
ChannelModel::Restored ModelMixerHost::restoreChannel (Channel& channel, const juce::var& document, int iconCount)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! document.isObject() || document.getDynamicObject() == nullptr)
        return {};
    return channel.restoreDocument (document, iconCount);
}

void ModelMixerHost::foldChannels (ChangeStamp& stamp) const
{
    // A channel made later at the address of one that went is not taken for it.
    stamp.add (Channel::madeOrGone());
    // The counted size goes in ahead of the per-channel values, so a channel added or removed
    // changes the stamp's input even before its own values are folded.
    stamp.add ((std::uint64_t) model().size());
    for (const auto& channel : model().all())
    {
        stamp.add ((std::uint64_t) (std::uintptr_t) channel.get());
        stamp.add (channel->engine().removing.load() ? 1u : 0u);
        stamp.add (channel->documentStamp());
    }
    for (const auto& g : model().groupList().all())
    {
        // The step through 32 bits keeps a negative id from being sign-extended: -1 goes in as
        // 4294967295.
        stamp.add ((std::uint64_t) (std::uint32_t) g.id);
        stamp.add ((std::uint64_t) g.name.hashCode64());
        stamp.add (g.colour);
    }
}

//==================================================================================================
std::vector<MixerHost::ChannelKey> ModelMixerHost::channels()
{
    std::vector<ChannelKey> keys;
    keys.reserve (model().all().size());
    for (const auto& channel : model().all())
        keys.push_back (channel.get());
    return keys;
}

// Makes a reference that can be kept: calling it gives the key while the channel is still listed
// and nullptr afterwards. For a key not in the list the weak pointer stays empty, so the result is
// nullptr from the start.
MixerHost::WeakChannel ModelMixerHost::weakRef (ChannelKey key)
{
    const int at = model().indexOf (static_cast<const Channel*> (key));
    std::weak_ptr<Channel> weak;
    if (at >= 0)
        weak = model().holder (at);
    return [weak, alive = std::weak_ptr<int> (lifetime), channels = &model()]() -> ChannelKey
    {
        const auto channel = weak.lock();
        // The order of the tests matters: channels is a plain pointer, followed only once lifetime
        // is known to be held. The contains test is needed as well, since a view sharing ownership
        // can keep a removed channel alive.
        return channel != nullptr && ! alive.expired() && channels->contains (channel.get()) ? channel.get() : nullptr;
    };
}

// A missing channel answers -1 here, but 0 from channelIndex and channelGroup.
int ModelMixerHost::channelType (ChannelKey key)
{
    auto* channel = find (key);
    return channel != nullptr ? channel->identity().type : -1;
}

int ModelMixerHost::channelIndex (ChannelKey key)
{
    auto* channel = find (key);
    return channel != nullptr ? channel->identity().index : 0;
}

int ModelMixerHost::channelGroup (ChannelKey key)
{
    auto* channel = find (key);
    return channel != nullptr ? channel->identity().group : 0;
}

// A missing channel gives an empty object rather than a void var, so the caller can still read it
// as an object.
juce::var ModelMixerHost::writeIdentity (ChannelKey key)
{
    auto* channel = find (key);
    return channel != nullptr ? channel->writeIdentity() : juce::var (new juce::DynamicObject());
}

// append returns the position taken, which is then used to fetch the channel. The model keeps the
// ownership; the key returned holds none.
MixerHost::ChannelKey ModelMixerHost::createChannel (int type, int index)
{
    return &model()[model().append (std::make_shared<Channel> (type, index))];
}

void ModelMixerHost::reclaimChannel (ChannelKey) {}

bool ModelMixerHost::channelLeaving (ChannelKey key)
{
    auto* channel = find (key);
    return channel != nullptr && channel->engine().removing.load();
}

// Each channel leaves the list at once through MixerModel::remove; no fade is run here. Keys are
// looked up one by one, so a key listed twice is no longer found the second time and is skipped.
void ModelMixerHost::fadeOutThenRemove (const std::vector<ChannelKey>& list)
{
    for (auto* key : list)
        if (auto* channel = find (key))
            model().remove (*channel);
}

void ModelMixerHost::moveChannel (int from, int to) { model().move (from, to); }

void ModelMixerHost::layoutStrips (bool dropGoneLinks)
{
    // With no view to lay out, what is left is the channels' side: the links a restore or a
    // removal broke are mended, as the window's layout has the model mend them.
    if (dropGoneLinks)
        model().repairLinks();
}

// Uses the same slotsOf as currentInserts, so the slots in a document and those now in the channel
// can be compared one to one. A missing channel gives an empty list, not a list of empty slots.
std::vector<InsertSlotState> ModelMixerHost::insertsOf (ChannelKey key, const juce::var& settings)
{
    auto* channel = find (key);
    return channel != nullptr ? slotsOf (channel->readSettingsOverCapture (settings)) : std::vector<InsertSlotState> {};
}

std::vector<InsertSlotState> ModelMixerHost::currentInserts (ChannelKey key)
{
    auto* channel = find (key);
    return channel != nullptr ? slotsOf (channel->model().capture()) : std::vector<InsertSlotState> {};
}

// The slot is checked against 0 to numSlots - 1 before the channel is asked; outside that range,
// or with no channel, there is no value.
std::optional<juce::String> ModelMixerHost::runningPluginState (ChannelKey key, int slot)
{
    auto* channel = find (key);
    if (channel == nullptr || slot < 0 || slot >= ChannelInserts::numSlots)
        return std::nullopt;
    return channel->hostedStateText (slot);
}

juce::String ModelMixerHost::resolveParamString (const juce::String& text) { return outside.resolveParamString (text); }

void ModelMixerHost::retainPooledState (const juce::String& reference) { outside.retainPooledState (reference); }

void ModelMixerHost::releasePooledState (const juce::String& reference) { outside.releasePooledState (reference); }

void ModelMixerHost::restoreState (ChannelKey key, const juce::var& entry)
{
    auto* channel = find (key);
    if (channel == nullptr || ! entry.isObject())
        return;
    // entry and channel are reached from this call's own frame, so a view handed this callable has
    // to run it before restoring returns, not store it.
    const auto restore = [channel, &entry, this]
    { return restoreChannel (*channel, entry, iconCount); };
    if (channelView != nullptr)
        channelView->restoring (*channel, entry, restore);
    else
        restore();
}

void ModelMixerHost::refreshStripRows (ChannelKey) {}

void ModelMixerHost::setFadeTarget (ChannelKey key, float target)
{
    if (auto* channel = find (key))
        channel->setFadeTarget (target);
}

int ModelMixerHost::channelInput (ChannelKey key)
{
    auto* channel = find (key);
    return channel != nullptr ? channel->engine().inputId.load() : 17;
}

int ModelMixerHost::channelOutput (ChannelKey key)
{
    auto* channel = find (key);
    return channel != nullptr ? channel->engine().outputId.load() : 26;
}

// For example, input 0 with output 0 sets the input to noInputId and keeps the present output. The
// view is told last, when the channel already has its new route, and gets the two numbers as they
// were passed in, not as they were applied.
void ModelMixerHost::setChannelRouting (ChannelKey key, int input, int output)
{
    auto* channel = find (key);
    if (channel == nullptr)
        return;
    // An input of none is the creation value; an output of none leaves the output as it is.
    channel->setInput (input > 0 ? input : RoutingIds::noInputId);
    if (output > 0)
        channel->setOutput (output);
    if (channelView != nullptr)
        channelView->channelRouted (*channel, input, output);
}

void ModelMixerHost::beginStripBatch() {}

void ModelMixerHost::endStripBatch() {}

bool ModelMixerHost::fullPluginStates() { return capturePluginStateInFull; }

void ModelMixerHost::setFullPluginStates (bool full) { capturePluginStateInFull = full; }

std::optional<std::uint64_t> ModelMixerHost::workingFormStamp() { return std::nullopt; }

//==================================================================================================
std::vector<MixerHost::ChannelKey> ModelMixerHost::selectedChannels()
{
    std::vector<ChannelKey> keys;
    for (auto* channel : model().selection().channels())
        keys.push_back (channel);
    return keys;
}

// Adding passes the shared holder rather than a bare reference, which is why the position is
// looked up here instead of using find.
void ModelMixerHost::setSelected (ChannelKey key, bool selected)
{
    const int at = model().indexOf (static_cast<const Channel*> (key));
    if (at < 0)
        return;
    if (selected)
        model().selection().add (model().holder (at));
    else
        model().selection().remove (model()[at]);
}

// A key that is not in the list clears the anchor rather than leaving the old one.
void ModelMixerHost::setSelectionAnchor (ChannelKey key)
{
    const int at = model().indexOf (static_cast<const Channel*> (key));
    if (at >= 0)
        model().selection().setAnchor (model().holder (at));
    else
        model().selection().clearAnchor();
}

void ModelMixerHost::assignGroup (const std::vector<ChannelKey>& list, int group)
{
    bool any = false;
    for (auto* key : list)
        if (auto* channel = find (key))
        {
            channel->setIdentityField (&ChannelModel::Identity::group, group);
            if (channelView != nullptr)
                channelView->channelRegrouped (*channel);
            any = true;
        }
    // Runs once every channel has its new group, so a group that lost its last member goes. The
    // view has heard of each channel by then, while the old groups were still listed.
    if (any)
        model().dropEmptyGroups();
}

void ModelMixerHost::promptNewTrackGroup (const std::vector<ChannelKey>& list) { outside.promptNewTrackGroup (list); }

std::vector<TrackGroupRecord> ModelMixerHost::groups()
{
    std::vector<TrackGroupRecord> records;
    for (const auto& g : model().groupList().all())
        records.push_back ({ g.id, g.name, g.colour, g.disabled });
    return records;
}

// Replaces the whole list and keeps the ids as given, since channels refer to their group by that
// id in their identity.
void ModelMixerHost::setGroups (const std::vector<TrackGroupRecord>& list)
{
    std::vector<TrackGroup> groups;
    for (const auto& g : list)
        groups.push_back ({ g.id, g.name, g.colour, g.disabled });
    model().setGroups (std::move (groups));
}
