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
        const auto i = (size_t) j;
        s.insertPresetName[i].clear();
        s.insertPluginName[i].clear();
        s.insertPluginState[i].clear();
        s.insertNp[i] = 0;
        s.insertParams[i].clear();

        auto* effect = effects[i].get();
        if (effect != nullptr)
            s.insertPresetName[i] = effect->presetName;

        if (s.insertId[i] >= BuiltInEffects::firstHostedCode)
        {
            const auto hostedName = effect != nullptr && hostedStates != nullptr ? hostedStates->hostedName (*effect) : std::nullopt;
            if (hostedName.has_value())
            {
                s.insertPluginName[i] = *hostedName;
                s.insertPluginState[i] = hostedStates->hostedState (*effect, capturePluginStateInFull);
            }
            else
            {
                s.insertPluginName[i] = absentPluginName[i];
                s.insertPluginState[i] = rememberedState (hostedStates, absentPluginState[i]);
                s.insertPresetName[i] = absentPresetName[i];
            }
        }

        if (effect != nullptr)
        {
            const int np = effect->numParams();
            s.insertNp[i] = np;
            auto& values = s.insertParams[i];
            for (int p = 0; p < np; ++p)
                values.push_back ((double) effect->getParam (p));
            const int extra = effect->stateValueCount();
            for (int e = 0; e < extra; ++e)
                values.push_back (effect->stateValue (e));
            bool anyKey = false;
            for (auto& k : effect->extraKeySources)
                anyKey = anyKey || k.load() >= 0;
            if (extra == 0 && effect->keyParamIndex() >= 0 && anyKey)
                for (auto& k : effect->extraKeySources)
                    values.push_back ((double) k.load());
        }
    }
}
