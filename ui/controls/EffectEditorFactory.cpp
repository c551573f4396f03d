#include "ui/controls/EffectEditorFactory.h"

#include "effects/colour/TapeStopEffect.h"
#include "effects/metering/MeterEffect.h"
#include "effects/metering/VuMeterEffect.h"
#include "plugins/HostedPluginEffect.h"
#include "plugins/PluginEditorHolder.h"
#include "ui/controls/GenericEffectEditor.h"

#include <map>

std::unique_ptr<juce::Component> makeFallbackEditor (InsertEffect& effect)
{
    return std::make_unique<GenericEffectEditor> (effect);
}

namespace
{
template <typename EffectClass>
std::unique_ptr<juce::Component> genericIf (InsertEffect& effect)
{
    if (dynamic_cast<EffectClass*> (&effect) == nullptr)
        return nullptr;
    return makeFallbackEditor (effect);
}
} // namespace

std::unique_ptr<juce::Component> makeDjFxEditor (InsertEffect& e) { return makeFallbackEditor (e); }
std::unique_ptr<juce::Component> makeVazadOzoviEditor (InsertEffect& e) { return makeFallbackEditor (e); }
std::unique_ptr<juce::Component> makeChannelStripEffectEditor (InsertEffect& e) { return makeFallbackEditor (e); }
std::unique_ptr<juce::Component> makeVuMeterEditor (InsertEffect& e) { return genericIf<VuMeterEffect> (e); }
std::unique_ptr<juce::Component> makeSubBoosterEditor (InsertEffect& e)
{
    return e.numParams() == 14 ? makeFallbackEditor (e) : nullptr;
}
std::unique_ptr<juce::Component> makeStudioPreampEditor (InsertEffect& e) { return makeFallbackEditor (e); }
std::unique_ptr<juce::Component> makeVinylNoiseEditor (InsertEffect& e) { return makeFallbackEditor (e); }
std::unique_ptr<juce::Component> makeTapeStopEditor (InsertEffect& e) { return genericIf<TapeStopEffect> (e); }

namespace
{
std::map<int, EffectEditorMaker>& registeredMakers()
{
    static std::map<int, EffectEditorMaker> makers;
    return makers;
}
} // namespace

void registerEffectEditorMaker (int typeCode, EffectEditorMaker maker)
{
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

std::unique_ptr<juce::Component> createEffectEditor (InsertEffect& effect)
{
    // A registered dedicated editor answers for its code, as the stand-in of that row would.
    if (const auto found = registeredMakers().find (effect.typeCode()); found != registeredMakers().end())
        return found->second (effect);

    switch (effect.typeCode())
    {
        case 116:
            return makeDjFxEditor (effect);
        case 114:
            return makeVazadOzoviEditor (effect);
        case 37:
            return makeChannelStripEffectEditor (effect);
        case 43:
            return makeVuMeterEditor (effect);
        case 68:
            return makeSubBoosterEditor (effect);
        case 121:
            return makeStudioPreampEditor (effect);
        case 45:
            return makeVinylNoiseEditor (effect);
        case 46:
            return makeTapeStopEditor (effect);
        default:
            break;
    }
    if (auto* hosted = dynamic_cast<HostedPluginEffect*> (&effect))
        return makeHostedPluginEditor (*hosted);
    return makeFallbackEditor (effect);
}
