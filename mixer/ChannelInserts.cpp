/*
 * Keeps, per insert slot, the effect object and what is remembered of a hosted plug-in that is
 * still loading or did not load. A load runs from startLoad, perhaps through queueForLoad, to
 * endLoad, which accepts only the generation startLoad returned; a later startLoad or dropLoad
 * makes that number stale. capture asks the live effect first and falls back to the remembered
 * texts for a hosted slot that has none.
 */
#include "mixer/ChannelInserts.h"

#include "effects/core/BuiltInEffects.h"

#include <juce_events/juce_events.h>

namespace
{
/** A remembered state text in the capture's form: a full capture never holds a
    pooled reference (one the pool lost is no state), a pooled capture keeps one.
    Without a plug-in host there is no pool, and the text stays as it is. */
juce::String rememberedState (const HostedPluginStates* host, const juce::String& text)
{
    if (host == nullptr)
        return text;
    if (capturePluginStateInFull)
        return host->resolvePooled (text);
    // Already a pooled reference, so it passes through instead of being pooled as if it were state
    // text.
    if (text.startsWith ("#ps:"))
        return text;
    return host->pool (text);
}
} // namespace

void ChannelInserts::capture (ChannelSettings& s) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (int j = 0; j < numSlots; ++j)
    {
        // Everything is emptied first because the settings may hold an earlier capture, and the
        // values below are appended.
        const auto i = (size_t) j;
        s.insertPresetName[i].clear();
        s.insertPluginName[i].clear();
        s.insertPluginState[i].clear();
        s.insertNp[i] = 0;
        s.insertParams[i].clear();

        auto* effect = slotEffects[i].get();
        if (effect != nullptr)
            s.insertPresetName[i] = effect->presetName;

        // The insert id is read here and never written, so the caller must have set it before the
        // capture.
        if (s.insertId[i] >= BuiltInEffects::firstHostedCode)
        {
            const auto hostedName = effect != nullptr && pluginStates != nullptr ? pluginStates->hostedName (*effect) : std::nullopt;
            if (hostedName.has_value())
            {
                s.insertPluginName[i] = *hostedName;
                s.insertPluginState[i] = pluginStates->hostedState (*effect, capturePluginStateInFull);
            }
            else
            {
                // This also replaces the preset name taken from the effect above, if the slot
                // holds one that is not hosted.
                s.insertPluginName[i] = keptNames[i];
                s.insertPluginState[i] = rememberedState (pluginStates, keptStates[i]);
                s.insertPresetName[i] = keptPresetNames[i];
            }
        }

        if (effect != nullptr)
        {
            const int np = effect->numParams();
            s.insertNp[i] = np;
            auto& values = s.insertParams[i];
            for (int p = 0; p < np; ++p)
                values.push_back ((double) effect->getParam (p));
            // Extra state values follow the parameters in the same list: 3 parameters and 2 state
            // values give 5 entries, and insertNp, 3, marks the split.
            const int extra = effect->stateValueCount();
            for (int e = 0; e < extra; ++e)
                values.push_back (effect->stateValue (e));
            bool anyKey = false;
            for (auto& k : effect->extraKeySources)
                anyKey = anyKey || k.load() >= 0;
            // Key sources take the place behind the parameters that state values would use, so
            // they are written only when there are none. Once one source is 0 or more, all are
            // written, negative ones included, to keep their positions.
            if (extra == 0 && effect->keyParamIndex() >= 0 && anyKey)
                for (auto& k : effect->extraKeySources)
                    values.push_back ((double) k.load());
        }
    }
}

ChannelInserts::Remembered ChannelInserts::remembered (size_t k) const
{
    // The order must match the fields of Remembered: its four strings stand side by side, so a
    // swap would still compile.
    return { loadingCodes[k], failedCodes[k], loadStates[k], keptStates[k], keptNames[k], keptPresetNames[k], loadParams[k] };
}

std::unique_ptr<InsertEffect> ChannelInserts::exchangeEffect (size_t k, std::unique_ptr<InsertEffect> effect) noexcept
{
    std::swap (slotEffects[k], effect);
    return effect;
}

int ChannelInserts::startLoad (size_t k, int code, const juce::String& name, const juce::String& state, std::vector<double> values)
{
    loadingCodes[k] = code;
    failedCodes[k] = 0;
    keptNames[k] = name;
    keptStates[k] = state;
    keptPresetNames[k].clear();
    loadStates[k] = state;
    loadParams[k] = std::move (values);
    // If the count goes from 4 to 5, a completion still carrying 4 is turned away by endLoad.
    return ++loadGenerations[k];
}

bool ChannelInserts::endLoad (size_t k, int generation) noexcept
{
    // The loading code is left alone here, since it may belong to a newer load.
    if (loadGenerations[k] != generation)
        return false;
    loadingCodes[k] = 0;
    return true;
}

void ChannelInserts::queueForLoad (size_t k, const std::optional<juce::String>& state, const std::vector<double>& values,
                                   const juce::String& presetName)
{
    // Without a state the one given to startLoad stays, while the values and preset name are
    // replaced even when empty.
    if (state.has_value())
    {
        loadStates[k] = *state;
        keptStates[k] = *state;
    }
    loadParams[k] = values;
    keptPresetNames[k] = presetName;
}

void ChannelInserts::clearRemembered (size_t k)
{
    loadStates[k].clear();
    loadParams[k].clear();
    keptStates[k].clear();
    keptNames[k].clear();
    keptPresetNames[k].clear();
}

// The queued state and values are not touched, so a load in flight still has what it applies.
void ChannelInserts::forgetAbsent (size_t k)
{
    failedCodes[k] = 0;
    keptStates[k].clear();
    keptNames[k].clear();
    keptPresetNames[k].clear();
}

void ChannelInserts::rememberAbsent (size_t k, int code, const juce::String& name, const juce::String& presetName,
                                     const std::optional<juce::String>& state)
{
    failedCodes[k] = code;
    keptNames[k] = name;
    keptPresetNames[k] = presetName;
    if (state.has_value())
        keptStates[k] = *state;
}

void ChannelInserts::place (size_t k, const Remembered& r)
{
    loadingCodes[k] = r.loadingCode;
    failedCodes[k] = r.failedCode;
    loadStates[k] = r.loadState;
    loadParams[k] = r.loadParams;
    keptStates[k] = r.keptState;
    keptNames[k] = r.pluginName;
    keptPresetNames[k] = r.presetName;
}
