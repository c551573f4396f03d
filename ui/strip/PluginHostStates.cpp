/*
 * Answers questions about the plug-in in an insert slot by downcasting the effect to
 * HostedPluginEffect; an effect of another type gives no name and an empty state.
 */
#include "ui/strip/PluginHostStates.h"

#include "plugins/HostedPluginEffect.h"

namespace
{
class PluginHostStates final : public HostedPluginStates
{
public:
    std::optional<juce::String> hostedName (const InsertEffect& effect) const override
    {
        if (auto* hosted = dynamic_cast<const HostedPluginEffect*> (&effect))
            return hosted->name();
        return std::nullopt;
    }

    juce::String hostedState (InsertEffect& effect, bool full) const override
    {
        auto* hosted = dynamic_cast<HostedPluginEffect*> (&effect);
        if (hosted == nullptr)
            return {};
        if (full)
            return fullPluginState (*hosted);
        // The text this call returns is dropped; stateKey is read only after it has run, so this
        // path hands back the key and not the state itself.
        hosted->getStateString();
        return hosted->stateKey;
    }

    juce::String resolvePooled (const juce::String& text) const override { return HostedPluginEffect::resolveParamString (text); }
    juce::String pool (const juce::String& text) const override { return HostedPluginEffect::poolParamString (text); }

private:
    /** The plug-in's state as a full text, asked of the plug-in now. */
    static juce::String fullPluginState (HostedPluginEffect& effect)
    {
        // A missing instance and one that writes no bytes both give an empty text, so the caller
        // can't tell them apart.
        if (effect.instance == nullptr)
            return {};
        juce::MemoryBlock block;
        effect.instance->getStateInformation (block);
        return block.isEmpty() ? juce::String() : block.toBase64Encoding();
    }
};
} // namespace

const HostedPluginStates& pluginHostStates()
{
    static const PluginHostStates states;
    return states;
}
