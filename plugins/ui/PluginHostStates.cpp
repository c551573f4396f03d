/*
 * Answers the mixer's questions about hosted plug-ins through two objects without data of their
 * own, one for states and one for creation and running. Calls that take an effect cast it to
 * HostedPluginEffect, and an effect of another type gives an empty, false or do-nothing answer.
 * Names by code, menu membership and creation go to the process-wide PluginHost.
 */
#include "plugins/ui/PluginHostStates.h"

#include "plugins/HostedPluginEffect.h"
#include "plugins/PluginHost.h"

namespace
{
class PluginHostStates final : public HostedPluginStates
{
public:
    std::optional<juce::String> hostedName (const InsertEffect& effect) const override
    {
        // The empty optional says that the effect is not hosted, which differs from a hosted one
        // whose name is empty.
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
        // The call's result is dropped; the answer is stateKey as it stands after the call, so
        // these two lines must keep their order.
        hosted->getStateString();
        return hosted->stateKey;
    }

    juce::String resolvePooled (const juce::String& text) const override { return HostedPluginEffect::resolveParamString (text); }
    juce::String pool (const juce::String& text) const override { return HostedPluginEffect::poolParamString (text); }
    std::optional<std::array<std::uint64_t, 2>> hostedChangeWords (const InsertEffect& effect) const override
    {
        auto* hosted = dynamic_cast<const HostedPluginEffect*> (&effect);
        if (hosted == nullptr)
            return std::nullopt;
        // The count passes through 32 unsigned bits so that a negative value is not sign-extended:
        // -1 becomes 0x00000000FFFFFFFF. The second word is a hash of the key, which lets a caller
        // compare numbers instead of texts.
        return std::array<std::uint64_t, 2> { (std::uint64_t) (std::uint32_t) hosted->changeCount.load(),
                                              (std::uint64_t) hosted->stateKey.hashCode64() };
    }

private:
    /** The plug-in's state as a full text, asked of the plug-in now. */
    static juce::String fullPluginState (HostedPluginEffect& effect)
    {
        // Without an instance there is nothing to ask; the answer is then the same as for a
        // plug-in that returns no data.
        if (effect.instance == nullptr)
            return {};
        juce::MemoryBlock block;
        effect.instance->getStateInformation (block);
        // This is JUCE's own text form, with the size in front of the data;
        // MemoryBlock::fromBase64Encoding reads it back.
        return block.isEmpty() ? juce::String() : block.toBase64Encoding();
    }
};

class PluginHostLoading final : public HostedPluginLoading
{
public:
    juce::String nameForCode (int code) const override { return PluginHost::instance().nameForCode (code); }
    bool listsInInsertMenu (int code, bool asInstrument) const override
    {
        const auto& host = PluginHost::instance();
        const auto& codes = asInstrument ? host.instrumentCodes : host.effectCodes;
        // Both tests are needed: the insert menu skips a code that has no description, so being in
        // the set alone does not mean that the user sees it.
        return codes.count (code) > 0 && host.descriptions.count (code) > 0;
    }
    void createEffectAsync (int code, Done done) const override { PluginHost::instance().createEffectAsync (code, std::move (done)); }
    bool isHosted (const InsertEffect& effect) const override { return hosted (effect) != nullptr; }
    bool isHostedInstrument (const InsertEffect& effect) const override
    {
        const auto* h = hosted (effect);
        return h != nullptr && h->isInstrument;
    }
    bool hasFailed (const InsertEffect& effect) const override
    {
        const auto* h = hosted (effect);
        return h != nullptr && h->hasFailed();
    }
    void switchOnAgain (InsertEffect& effect) const override
    {
        if (auto* h = dynamic_cast<HostedPluginEffect*> (&effect))
            h->switchOnAgain();
    }
    juce::String stateText (InsertEffect& effect) const override
    {
        auto* h = dynamic_cast<HostedPluginEffect*> (&effect);
        // An empty text can also come from an effect that is not hosted; isHosted tells the two
        // cases apart.
        return h != nullptr ? h->getStateString() : juce::String();
    }
    void restoreState (InsertEffect& effect, const juce::String& state) const override
    {
        if (auto* h = dynamic_cast<HostedPluginEffect*> (&effect))
            h->setStateString (state);
    }

private:
    static const HostedPluginEffect* hosted (const InsertEffect& effect) { return dynamic_cast<const HostedPluginEffect*> (&effect); }
};
} // namespace

const HostedPluginLoading& pluginHostLoading()
{
    // Made on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const PluginHostLoading loading;
    return loading;
}

const HostedPluginStates& pluginHostStates()
{
    static const PluginHostStates states;
    return states;
}
