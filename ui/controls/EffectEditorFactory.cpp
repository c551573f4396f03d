/*
 * Chooses the editor for an insert effect in three steps: the registered maker of its type code,
 * then the fixed codes in the switch, then its class. Registrations are looked up at each call, so
 * a change affects only editors created afterwards.
 */
#include "ui/controls/EffectEditorFactory.h"

#include "effects/metering/MeterEffect.h"
#include "plugins/HostedPluginEffect.h"
#include "plugins/PluginEditorHolder.h"
#include "ui/controls/GenericEffectEditor.h"

#include <map>

std::unique_ptr<juce::Component> makeFallbackEditor (InsertEffect& effect)
{
    return std::make_unique<GenericEffectEditor> (effect);
}

std::unique_ptr<juce::Component> makeDjFxEditor (InsertEffect& e) { return makeFallbackEditor (e); }
std::unique_ptr<juce::Component> makeChannelStripEffectEditor (InsertEffect& e) { return makeFallbackEditor (e); }

namespace
{
std::map<int, EffectEditorMaker>& registeredMakers()
{
    // Built on first use, so it is ready however early a registration comes.
    static std::map<int, EffectEditorMaker> makers;
    return makers;
}
} // namespace

void registerEffectEditorMaker (int typeCode, EffectEditorMaker maker)
{
    // The map has no lock; keeping to one thread protects it.
    JUCE_ASSERT_MESSAGE_THREAD
    if (maker)
        registeredMakers()[typeCode] = std::move (maker);
    else
        registeredMakers().erase (typeCode);
}

std::vector<int> registeredEffectEditorCodes()
{
    std::vector<int> codes;
    for (const auto& entry : registeredMakers())
        codes.push_back (entry.first);
    return codes;
}

// A maker's null result is passed on as it is, with no fallback to the generic editor, so callers
// must check for null.
std::unique_ptr<juce::Component> createEffectEditor (InsertEffect& effect)
{
    // A registered dedicated editor answers for its code, as the stand-in of that row would.
    if (const auto found = registeredMakers().find (effect.typeCode()); found != registeredMakers().end())
        return found->second (effect);

    switch (effect.typeCode())
    {
        case 116:
            return makeDjFxEditor (effect);
        case 37:
            return makeChannelStripEffectEditor (effect);
        default:
            break;
    }
    if (auto* hosted = dynamic_cast<HostedPluginEffect*> (&effect))
        return makeHostedPluginEditor (*hosted);
    return makeFallbackEditor (effect);
}
