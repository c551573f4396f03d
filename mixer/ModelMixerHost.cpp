#include "mixer/ModelMixerHost.h"

#include "effects/core/BuiltInEffects.h"
#include "engine/core/RoutingIds.h"
#include "mixer/HostedPluginLoading.h"
#include "platform/ChangeStamp.h"

#include <utility>

namespace
{
/** The channel types with an input: audio and aux. */
bool hasInput (int type) noexcept { return type == 0 || type == 2; }

/** The instrument channel type. */
constexpr int instrumentType = 1;

/** Whether a state text is a pooled reference the pool no longer holds (no state at all). */
bool lostFromPool (const juce::String& text, const juce::String& resolved)
{
    return text.startsWith ("#ps:") && resolved.isEmpty();
}

/** Insert slot k (0..7) of the channel takes what the restored settings give it: no effect for an
    empty slot; a built-in effect of the slot's id (made and prepared for the channel's engine
    unless one of that id is there) with its preset name and values; for a hosted plug-in, its
    state, preset name and key values when it is loaded, else a load asked for (or the one under
    way given what it will apply), and what the slot remembers of it meanwhile. */
void restoreInsertSlot (Channel& channel, int k, const ChannelSettings& s)
{
    const auto slot = (size_t) k;
    const int id = s.insertId[slot];
    const auto& values = s.insertParams[slot];
    const int np = s.insertNp[slot];
    auto& held = channel.inserts();
    const auto forgetAbsent = [&held, slot]
    {
        held.absentPluginId[slot] = 0;
        held.absentPluginState[slot].clear();
        held.absentPluginName[slot].clear();
        held.absentPresetName[slot].clear();
    };

    if (id <= 1)
    {
        channel.setInsertEffect (k, nullptr);
        forgetAbsent();
        return;
    }

    if (id < BuiltInEffects::firstHostedCode)
    {
        if (channel.effects()[slot] == nullptr || channel.effects()[slot]->typeCode() != id)
            channel.setInsertEffect (k, channel.makeInsertEffect (id));
        if (auto* effect = channel.effects()[slot].get())
        {
            effect->presetName = s.insertPresetName[slot];
            Channel::restoreEffectValues (*effect, values, np);
        }
        return;
    }

    // A pooled reference the pool no longer holds is no state: nothing is applied and the text
    // the slot already has stays.
    const auto& text = s.insertPluginState[slot];
    const auto state = held.hostedStates != nullptr ? held.hostedStates->resolvePooled (text) : text;
    const bool resolved = ! lostFromPool (text, state);
    auto* effect = channel.effects()[slot].get();
    if (effect == nullptr || effect->typeCode() != id)
    {
        if (held.pluginLoadId[slot] == id)
        {
            if (resolved)
            {
                held.queuedPluginState[slot] = state;
                held.absentPluginState[slot] = state;
            }
            held.queuedPluginParams[slot] = values;
            held.absentPresetName[slot] = s.insertPresetName[slot];
        }
        else if (held.absentPluginId[slot] != id)
        {
            channel.startPluginLoad (k, id, s.insertPluginName[slot], state, values, false);
            held.absentPresetName[slot] = s.insertPresetName[slot];
        }
    }

    effect = channel.effects()[slot].get();
    const auto* loading = channel.hostedLoading();
    if (effect != nullptr && loading != nullptr && loading->isHosted (*effect))
    {
        if (state.isNotEmpty() && state != loading->stateText (*effect))
            loading->restoreState (*effect, state);
        effect->presetName = s.insertPresetName[slot];
        if (effect->keyParamIndex() >= 0)
            Channel::restoreHostedKeyValues (*effect, values, np);
        forgetAbsent();
    }
    else if (held.pluginLoadId[slot] != id)
    {
        held.absentPluginId[slot] = id;
        held.absentPluginName[slot] = s.insertPluginName[slot];
        held.absentPresetName[slot] = s.insertPresetName[slot];
        if (state.isNotEmpty())
            held.absentPluginState[slot] = state;
    }
}

/** The insert slots of a settings record as the document compares them. */
std::vector<InsertSlotState> slotsOf (const ChannelSettings& settings)
{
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

Channel* ModelMixerHost::find (ChannelKey key) const noexcept
{
    const int at = model().indexOf (static_cast<const Channel*> (key));
    return at >= 0 ? &model()[at] : nullptr;
}

ChannelModel::Restored ModelMixerHost::restoreChannel (Channel& channel, const juce::var& document, int iconCount)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! document.isObject() || document.getDynamicObject() == nullptr)
        return {};
    const auto midiKept = std::make_pair (channel.settings().midiPort, channel.settings().midiChannel);
    const auto restored = channel.model().restoreDocument (document, iconCount);
    const int type = channel.identity().type;
    if (type != instrumentType)
        channel.model().setMidiInput (midiKept.first, midiKept.second);
    if (! hasInput (type))
        channel.editIoExtras ([] (ChannelModel::IoExtras& x)
                              {
            x.extraAppHashes.fill (-1);
            x.extraInputIds.fill (0);
            x.appMono = false; });

    // A shown slot or send that names nothing holds "none"; the engine takes the slots' bypass
    // at once.
    for (int k = 0; k < ChannelSettings::numShownSlots; ++k)
    {
        if (channel.settings().insertId[(size_t) k] < 1)
            channel.model().setInsertChoice (k, 1);
    }
    for (int k = ChannelSettings::numShownSlots; k < ChannelSettings::numSends; ++k)
        if (auto send = channel.model().send (k); send.target < 1)
        {
            send.target = 1;
            channel.model().setSend (k, send);
        }
    for (int k = 0; k < ChannelInserts::numSlots; ++k)
        channel.storeInsertBypass (k, channel.settings().insertBypassed[(size_t) k]);

    // The slots' effects; an effect that changes clears its editor's size, which the document
    // gives again.
    const auto sizes = channel.model().extras().editorSizes;
    const auto settings = channel.settings();
    for (int k = 0; k < ChannelInserts::numSlots; ++k)
        restoreInsertSlot (channel, k, settings);
    if (restored.editorSizes)
        for (int k = 0; k < (int) sizes.size(); ++k)
            channel.model().setEditorSize (k, sizes[(size_t) k]);
    return restored;
}

void ModelMixerHost::foldChannels (ChangeStamp& stamp) const
{
    // A channel made later at the address of one that went is not taken for it.
    stamp.add (Channel::channelsMadeOrGone);
    stamp.add ((std::uint64_t) model().size());
    for (const auto& channel : model().all())
    {
        stamp.add ((std::uint64_t) (std::uintptr_t) channel.get());
        stamp.add (channel->engine().removing.load() ? 1u : 0u);
        stamp.add (channel->documentStamp());
    }
    for (const auto& g : model().groups.list)
    {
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

MixerHost::WeakChannel ModelMixerHost::weakRef (ChannelKey key)
{
    const int at = model().indexOf (static_cast<const Channel*> (key));
    std::weak_ptr<Channel> weak;
    if (at >= 0)
        weak = model().holder (at);
    return [weak, alive = std::weak_ptr<int> (lifetime), channels = &model()]() -> ChannelKey
    {
        const auto channel = weak.lock();
        return channel != nullptr && ! alive.expired() && channels->contains (channel.get()) ? channel.get() : nullptr;
    };
}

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

juce::var ModelMixerHost::writeIdentity (ChannelKey key)
{
    auto* channel = find (key);
    return channel != nullptr ? channel->writeIdentity() : juce::var (new juce::DynamicObject());
}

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

void ModelMixerHost::fadeOutThenRemove (const std::vector<ChannelKey>& list)
{
    for (auto* key : list)
        if (auto* channel = find (key))
            model().remove (*channel);
}

void ModelMixerHost::moveChannel (int from, int to) { model().move (from, to); }

void ModelMixerHost::layoutStrips (bool) {}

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
        channel->engine().loadGainTarget.store (target);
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
    if (any)
        model().dropEmptyGroups();
}

void ModelMixerHost::promptNewTrackGroup (const std::vector<ChannelKey>& list) { outside.promptNewTrackGroup (list); }

std::vector<TrackGroupRecord> ModelMixerHost::groups()
{
    std::vector<TrackGroupRecord> records;
    for (const auto& g : model().groups.list)
        records.push_back ({ g.id, g.name, g.colour, g.disabled });
    return records;
}

void ModelMixerHost::setGroups (const std::vector<TrackGroupRecord>& list)
{
    auto& groupList = model().groups.list;
    groupList.clear();
    for (const auto& g : list)
        groupList.push_back ({ g.id, g.name, g.colour, g.disabled });
}
