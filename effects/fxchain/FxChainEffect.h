#pragma once

// ChannelStrip::Effect: the "FX Chain" insert effect (type code 37). Six
// slots, each naming a catalogue kind, run through a ChannelStrip::Core, which
// makes the kinds with the EffectFactory the effect is given. Its parameter
// table (StripParamLayout) mirrors every parameter of every kind, so the whole
// chain saves, restores, automates and undoes as one effect; before every
// block syncParameters translates changed values into the core. A 40 ms timer
// (and messageThreadTick) creates the inner effects the slots ask for.
//
// Threads: message thread for construction, the timer, ensureNow,
// messageThreadTick, the state values and the key-source settings (atomics,
// read by the audio thread); audio thread for processWithKey, reset and the
// inner key inputs; prepare while the effect is not processed. No locks on the
// audio thread.

#include "effects/core/InsertEffect.h"
#include "effects/fxchain/ChannelStripCore.h"
#include "effects/fxchain/StripParamLayout.h"

#include <array>
#include <atomic>
#include <juce_events/juce_events.h>
#include <vector>

namespace ChannelStrip
{
class Effect : public InsertEffect, private juce::Timer
{
public:
    /** Makes its inner effects through factory, which must outlive the effect. */
    explicit Effect (EffectFactory& factory);
    ~Effect() override;

    int typeCode() const override { return 37; }
    juce::String name() const override { return "FX Chain"; }
    int numParams() const override;
    const ParamInfo* paramInfo (int index) const override;
    void prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (float* left, float* right, int numSamples) override;
    int latencySamples() const override;
    /** Creates the kinds the slots ask for, then ticks every created inner effect. */
    void messageThreadTick() override;
    int stateValueCount() const override;
    double stateValue (int index) const override;
    void setStateValue (int index, double value) override;
    int keyParamIndex() const override { return paramKeySource; }
    int innerKeyCount() const override { return numSlots; }
    int innerKeySource (int position) const override;
    void setInnerKeyBuffers (int position, const float* left, const float* right) override;
    void remapInnerKeySources (const std::function<int (int)>& map) override;
    int innerExtraKeySource (int position, int j) const override;
    void forEachInnerEffect (const std::function<void (InsertEffect&, const ParamSetter&)>& fn) override;
    int storedParamCount (int valueCount) const override;
    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples) override;
    bool hasVisual() const override { return false; }
    /** True while a slot runs an inner effect that makes sound without input. */
    bool isGenerator() const override;

    /** Creates the chosen kinds at once (and ticks them). Message thread. */
    virtual void ensureNow();

    /** Index a value saved in a table of savedCount entries belongs to now. */
    int mapParamIndex (int savedIndex, int savedCount) const noexcept;

    // ---- used by the chain's model (message thread) -------------------------------------
    Core& getCore() noexcept { return core; }
    const Core& getCore() const noexcept { return core; }
    /** 0 own input, 1 the chain's key, 2..6000 a host key source. */
    int kindKeySource (int kind) const noexcept;
    void setKindKeySource (int kind, int id) noexcept;
    bool kindToolbarSwitch (int kind) const noexcept;
    void setKindToolbarSwitch (int kind, bool on) noexcept;

    const StripParamLayout& layout() const noexcept { return paramLayout; }

private:
    void timerCallback() override;
    void ensureSelectedKinds();
    void applyStoredState (int kind, InsertEffect& fx, InsertEffect* dynamicEq);
    void syncParameters();
    int slotKindFromParam (int slot) const noexcept;
    /** Writes extra key j of kind into its created effect (both EQ forms for kind 5). Message thread. */
    void setInnerExtraKey (int kind, int j, int id);

    const StripParamLayout& paramLayout;
    Core core;

    std::array<std::atomic<int>, numKinds> kindKeySourceIds;
    std::array<std::atomic<int>, (size_t) numKinds * numExtraKeySources> kindExtraKeys;
    std::array<std::atomic<bool>, numKinds> kindToolbar;
    std::array<int, numKinds> appliedKindKey {}, appliedToolbar {}; // audio thread only

    std::vector<double> pendingExtraValues; // Voice Denoise state before its effect exists; message thread
    std::array<float, maxParams> seenValues {}; // audio thread (and prepare)
};
} // namespace ChannelStrip
