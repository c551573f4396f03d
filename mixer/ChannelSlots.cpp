// The channel's insert slots: the one way an effect gets into or out of a
// slot while audio runs, the making of built-in effects and the asynchronous
// loading of hosted plug-ins.
//
// The audio thread sees a slot only through the record's atomic slot
// pointer, exchanged here; an effect taken out goes to the deferred deletion
// of the engine the channel plays on (tail effects ring out at the channel's
// gain first), never straight to delete while an engine runs. A plug-in load
// carries the slot's generation: a newer request, a restore that emptied the
// slot or a model that holds another id by then makes the result stale, and
// it is dropped. The completion finds the channel only through a weak
// reference, and a channel that has left its engine takes no more effects.
// Message thread.

#include "mixer/Channel.h"

#include "effects/core/BuiltInEffects.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/AudioEngine.h"
#include "mixer/HostedPluginLoading.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
/** A stored key-source code: truncated, negative (or not finite) gives -1, at most 6000. */
int keySourceOf (double v)
{
    // Tested before the cast below, since converting NaN or an infinity to int is undefined;
    // positive infinity therefore gives -1, not 6000.
    if (! std::isfinite (v) || v < 0.0)
        return -1;
    // The limit is applied while the value is still a double, so a huge one cannot overflow the
    // cast: 12.9 gives 12, 1e12 gives 6000.
    return (int) std::min (v, 6000.0);
}

// Writes every extra key source: one the list is too short for becomes -1 instead of keeping its
// old code. With first 8 and nine values, only source 0 is read from the list.
void setKeySourcesFrom (InsertEffect& effect, const std::vector<double>& values, size_t first)
{
    for (size_t i = 0; i < (size_t) InsertEffect::numExtraKeySources; ++i)
        effect.extraKeySources[i].store (first + i < values.size() ? keySourceOf (values[first + i]) : -1);
}

// A value that is NaN or infinite leaves the parameter at what it held.
void storeClamped (InsertEffect& effect, int index, double value)
{
    if (std::isfinite (value))
        effect.setParamClamped (index, (float) value);
}
} // namespace

// Replaceable as a whole. The result is null when createInsertEffect fills in nothing for the
// code, so callers test it before use.
std::function<std::unique_ptr<InsertEffect> (int)> Channel::effectCreator = [] (int code)
{
    std::unique_ptr<InsertEffect> effect;
    createInsertEffect (effect, code);
    return effect;
};

bool Channel::ringsOn (int typeCode) noexcept
{
    return BuiltInEffects::ringsOn (typeCode);
}

std::unique_ptr<InsertEffect> Channel::makeInsertEffect (int code) const
{
    auto effect = effectCreator (code);
    if (effect != nullptr)
        prepareInsertEffect (*effect);
    return effect;
}

// With no engine playing the channel there is no rate to prepare for, and the effect is left as it
// is.
void Channel::prepareInsertEffect (InsertEffect& effect) const
{
    if (auto* engine = playingEngine())
        effect.prepare (engine->currentRate.load(), engine->currentBlockMax.load());
}

void Channel::setInsertEffect (int k, std::unique_ptr<InsertEffect> effect)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (k < 0 || k >= EngineChannel::numInserts)
        return;
    const auto slot = (size_t) k;
    auto& slots = channelModel.inserts();
    // Both sides must be empty to skip. While slots are rearranged the model's entry is already
    // empty but the record still points at the old effect, and placing null then has to go on and
    // clear that pointer.
    if (slots.effects()[slot] == nullptr && record.inserts[slot].load() == nullptr && effect == nullptr)
        return;

    if (k < 4)
    {
        if (slotsView != nullptr)
            slotsView->slotEffectLeaving (k);
        // The size belongs to the effect that leaves. A caller that puts the same effect back, or
        // restores a document, sets the size again after this call.
        channelModel.setEditorSize (k, { 0, 0 });
    }

    // The model owns the new effect before the audio thread can see it, and old keeps the previous
    // one alive until the record no longer points at it. Only then may it be retired. During a
    // rearrangement old is null, so an effect that merely changes slots is not retired here.
    auto old = slots.exchangeEffect (slot, std::move (effect));
    record.inserts[slot].exchange (slots.effects()[slot].get());
    if (slotsView != nullptr)
        slotsView->slotEffectPlaced (k);
    retireInsertEffect (std::move (old), record.insertBypassed[slot].load());
}

bool Channel::fillEmptyInsert (int k, std::unique_ptr<InsertEffect> effect)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (k < 0 || k >= EngineChannel::numInserts || effects()[(size_t) k] != nullptr)
        return false;
    // The pointer is read before the move on the next line empties effect. Nothing needs retiring,
    // as the model's entry was just found empty; when this function returns false, the effect
    // passed in is destroyed with its parameter.
    record.setInsert (k, effect.get());
    channelModel.inserts().exchangeEffect ((size_t) k, std::move (effect));
    return true;
}

void Channel::retireInsertEffect (std::unique_ptr<InsertEffect> effect, bool bypassed) const
{
    if (effect == nullptr)
        return;
    auto* engine = playingEngine();
    if (engine == nullptr)
    {
        // No engine plays the channel, so there is no audio thread to wait for.
        effect.reset();
        return;
    }
    if (ringsOn (effect->typeCode()) && ! bypassed)
    {
        // The tail fades from the gain the channel had: 0 when muted, and 0 too for a fader gain
        // that is not finite.
        const float gain = record.muted.load() ? 0.0f : record.faderGain.load();
        engine->deferDeleteAfterFade (std::move (effect), std::isfinite (gain) ? gain : 0.0f);
    }
    else
    {
        engine->deferDelete (std::move (effect));
    }
}

void Channel::setInsertBypass (int k, bool bypassed)
{
    if (k < 0 || k >= EngineChannel::numInserts)
        return;
    // Only switching on reaches the plug-in host, and it does so before either bypass flag
    // changes.
    if (auto* effect = effects()[(size_t) k].get(); effect != nullptr && ! bypassed && pluginLoading != nullptr)
        pluginLoading->switchOnAgain (*effect);
    model().setInsertBypassed (k, bypassed);
    storeInsertBypass (k, bypassed);
}

std::unique_ptr<InsertEffect> Channel::copyBuiltInEffect (const InsertEffect& from) const
{
    auto copy = effectCreator (from.typeCode());
    if (copy == nullptr)
        return copy;
    // Bounded by both effects' counts, as are the state values below. The copy is prepared only
    // once all values are in.
    for (int i = 0; i < copy->numParams() && i < from.numParams(); ++i)
        copy->setParamClamped (i, from.getParam (i));
    for (size_t i = 0; i < copy->extraKeySources.size(); ++i)
        copy->extraKeySources[i].store (std::clamp ((int) from.extraKeySources[i].load(), -1, 6000));
    for (int i = 0; i < from.stateValueCount() && i < copy->stateValueCount(); ++i)
        copy->setStateValue (i, from.stateValue (i));
    prepareInsertEffect (*copy);
    return copy;
}

// No value means that the slot holds no hosted plug-in, which differs from a plug-in whose state
// text is empty; copyInsertFrom then falls back on the remembered state. The slot index is not
// checked here.
std::optional<juce::String> Channel::hostedStateText (int k) const
{
    auto* effect = effects()[(size_t) k].get();
    if (effect == nullptr || pluginLoading == nullptr || ! pluginLoading->isHosted (*effect))
        return std::nullopt;
    return pluginLoading->stateText (*effect);
}

bool Channel::knowsHostedCode (int code) const
{
    return pluginLoading != nullptr && pluginLoading->nameForCode (code).isNotEmpty();
}

juce::String Channel::insertEffectName (int code)
{
    // The leading :: picks the free function; without it this would call itself without end.
    return ::insertEffectName (code);
}

void Channel::startPluginLoad (int k, int code, const juce::String& pluginName, const juce::String& state,
                               std::vector<double> values, bool openEditor)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (k < 0 || k >= EngineChannel::numInserts)
        return;
    const auto slot = (size_t) k;
    if (effects()[slot] != nullptr)
        setInsertEffect (k, nullptr);

    // Registered before any creator is called, because done may run before this function returns
    // and endLoad needs the generation to match. A name passed in wins over the host's name for
    // the code.
    const int generation = channelModel.inserts().startLoad (
        slot, code, pluginName.isNotEmpty() || pluginLoading == nullptr ? pluginName : pluginLoading->nameForCode (code), state,
        std::move (values));
    if (slotsView != nullptr)
        slotsView->pluginLoadStarted (k);

    juce::WeakReference<Channel> self (this);
    HostedPluginLoading::Done done = [self, k, code, generation, openEditor] (std::unique_ptr<InsertEffect> effect, juce::String)
    {
        if (auto* channel = self.get())
            channel->pluginLoadFinished (k, code, generation, openEditor, std::move (effect));
    };
    // pluginCreator takes precedence over the host. With neither, done runs at once with null and
    // the load ends as failed before the caller continues.
    if (pluginCreator)
        pluginCreator (code, std::move (done));
    else if (pluginLoading != nullptr)
        pluginLoading->createEffectAsync (code, std::move (done));
    else
        done (nullptr, {});
}

void Channel::pluginLoadFinished (int k, int code, int generation, bool openEditor, std::unique_ptr<InsertEffect> effect)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& held = channelModel.inserts();
    // endLoad refuses a generation that is no longer the slot's current one. It comes last in the
    // test, so a channel that has left its engine does not touch the load's entry.
    if (leftEngine || k < 0 || k >= EngineChannel::numInserts || ! held.endLoad ((size_t) k, generation))
        return; // the effect is dropped here, off the audio thread's reach

    const auto slot = (size_t) k;
    if (slotsView != nullptr)
        slotsView->pluginLoadEnded (k);
    // The load did end, so the view has been told, but the slot now names something else and the
    // effect is dropped.
    if (insertSlotId (k) != code)
        return;

    if (effect != nullptr)
    {
        // Must precede setInsertEffect, which makes the effect visible to the audio thread.
        if (auto* engine = playingEngine())
            effect->prepare (engine->sampleRate, juce::jmax (1, (int) engine->blockMax));
        if (pluginLoading != nullptr && pluginLoading->isHosted (*effect))
        {
            if (held.queuedPluginState (slot).isNotEmpty())
                pluginLoading->restoreState (*effect, held.queuedPluginState (slot));
            if (effect->keyParamIndex() >= 0)
                restoreHostedKeyValues (*effect, held.queuedPluginParams (slot), 0);
            effect->presetName = held.absentPresetName (slot);
        }
        // The state, values and preset name were all read from the slot's memory above, so it is
        // cleared only now.
        held.clearRemembered (slot);
        setInsertEffect (k, std::move (effect));
        ticks.lastSeen.fill (nullptr);
        if (openEditor && k < 4 && slotsView != nullptr)
            slotsView->openEditor (k);
        return;
    }

    // Marks the id as failed, which keeps restoreInsertEffect from starting another load for the
    // same id.
    held.setAbsentPluginId (slot, code);
    if (slotsView != nullptr)
        slotsView->pluginLoadFailed (k, pluginLoading != nullptr ? pluginLoading->nameForCode (code) : juce::String());
}

//==================================================================================================
void Channel::restoreEffectValues (InsertEffect& effect, const std::vector<double>& values, int np)
{
    // A positive np says how many leading values are parameters; the extras follow them. With np
    // 6, p 8 and ten values, six parameters are read and the extras start at 6. With np 10 and p
    // 8, eight are read but the extras still start at 10. Without np, the effect judges the count
    // from the list's length and the extras start at p.
    const int p = effect.numParams();
    const int n = (int) values.size();
    int limit = 0, extraStart = 0;
    bool holdsAll = false;
    if (np > 0)
    {
        limit = juce::jmin (np, p);
        holdsAll = np <= n;
        extraStart = np;
    }
    else
    {
        limit = effect.storedParamCount (n);
        holdsAll = limit >= p;
        extraStart = p;
    }

    for (int j = 0; j < n && j < limit; ++j)
    {
        // Stored indices are mapped only when np is known; a target outside the effect's
        // parameters is skipped.
        const int target = np > 0 ? effect.mapStoredParamIndex (j) : j;
        if (target >= 0 && target < p)
            storeClamped (effect, target, values[(size_t) j]);
    }

    // The list ends before its extras could begin, so the key sources are cleared and state values
    // stay untouched.
    if (! holdsAll)
    {
        for (auto& key : effect.extraKeySources)
            key.store (-1);
        return;
    }
    // For an effect with state values the extras are those, and its key sources are not written. A
    // missing value counts as 0, while one that is not finite is skipped.
    if (const int extra = effect.stateValueCount(); extra > 0)
    {
        for (int i = 0; i < extra; ++i)
        {
            const auto at = (size_t) (extraStart + i);
            const double v = at < values.size() ? values[at] : 0.0;
            if (std::isfinite (v))
                effect.setStateValue (i, v);
        }
        return;
    }
    setKeySourcesFrom (effect, values, (size_t) juce::jmax (0, extraStart));
}

void Channel::restoreHostedKeyValues (InsertEffect& effect, const std::vector<double>& values, int np)
{
    // Only parameter 0 is restored here, whatever np says. With np 3, values 1 and 2 are passed
    // over and the key sources start at 3; with np 0 they start at 1.
    const int p = 1;
    const int limit = np > 0 ? np : p;
    const int n = (int) values.size();
    for (int j = 0; j < n && j < p && j < limit; ++j)
        storeClamped (effect, j, values[(size_t) j]);
    setKeySourcesFrom (effect, values, (size_t) limit);
}
