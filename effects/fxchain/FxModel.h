/*
 * Separates the editor's view of an effect chain from the effect itself: Model is a pure
 * interface, and FxModel answers it from a borrowed Effect. FxModel keeps just two references and
 * no values of its own, so a query reflects the effect as it stands at the call. Trims and the
 * Live and dynamic EQ switches travel through the effect's parameters, while creation state, the
 * dynamic EQ pointer and the peak levels come from its core. Slots are addressed by position and
 * inner effects by kind, both as plain ints, so the compiler cannot catch a mix-up.
 */
#pragma once

// ChannelStrip::Model: what the FX chain editor may do with an FX Chain effect,
// and FxModel, its implementation over a ChannelStrip::Effect. Every edit is a
// clamped parameter store (picked up by the effect at its next block) or a
// single-word store, so saving, undo and presets see it. Message thread only;
// queries of levels, latency and creation may be one block old.

#include "effects/fxchain/FxChainEffect.h"

namespace ChannelStrip
{
class Model
{
public:
    // Virtual so that an implementation can be destroyed through a Model pointer.
    virtual ~Model() = default;
    virtual int slotCount() const = 0;
    virtual int slotKind (int slot) const = 0;
    virtual int findSlotOfKind (int kind) const = 0;
    virtual bool setSlotKind (int slot, int kind) = 0;
    virtual bool swapSlots (int a, int b) = 0;
    virtual bool isKindBypassed (int kind) const = 0;
    virtual void setKindBypassed (int kind, bool bypassed) = 0;
    virtual bool isDynamicEq() const = 0;
    virtual void setDynamicEq (bool dynamic) = 0;
    virtual bool hasKindParam (int kind, int innerIndex) const = 0;
    virtual float kindParamValue (int kind, int innerIndex) const = 0;
    virtual void setKindParamValue (int kind, int innerIndex, float value) = 0;
    virtual float eqBandParamValue (int i) const = 0;
    virtual void setEqBandParamValue (int i, float value) = 0;
    virtual bool isKindCreated (int kind) const = 0;
    virtual InsertEffect* kindEffect (int kind) const = 0;
    virtual InsertEffect* dynamicEqEffect() const = 0;
    virtual bool isLive() const = 0;
    virtual void setLive (bool live) = 0;
    virtual float inputTrimDb() const = 0;
    virtual void setInputTrimDb (float db) = 0;
    virtual float outputTrimDb() const = 0;
    virtual void setOutputTrimDb (float db) = 0;
    virtual float inputLevelDb() const = 0;
    virtual float outputLevelDb() const = 0;
    virtual int latencySamples() const = 0;
    virtual double sampleRate() const = 0;
    virtual void setKindKeySource (int kind, int id) = 0;
    virtual void setKindToolbarSwitch (int kind, bool on) = 0;
    virtual void wireInnerKey (InsertEffect& inner) = 0;
};

class FxModel : public Model
{
public:
    // Both members are references into chainEffect, so the effect has to outlive this model. The
    // layout is fetched once here and is not looked up again.
    explicit FxModel (Effect& chainEffect) : effect (chainEffect), layout (chainEffect.layout()) {}

    int slotCount() const override { return numSlots; }
    int slotKind (int slot) const override;
    int findSlotOfKind (int kind) const override;
    bool setSlotKind (int slot, int kind) override;
    bool swapSlots (int a, int b) override;
    bool isKindBypassed (int kind) const override;
    void setKindBypassed (int kind, bool bypassed) override;
    // Switches are stored as float parameters; 0.5 splits off from on, so any in-between value
    // still reads as one of the two states.
    bool isDynamicEq() const override { return effect.getParam (paramEqMode) >= 0.5f; }
    void setDynamicEq (bool dynamic) override { effect.setParamClamped (paramEqMode, dynamic ? 1.0f : 0.0f); }
    bool hasKindParam (int kind, int innerIndex) const override;
    float kindParamValue (int kind, int innerIndex) const override;
    void setKindParamValue (int kind, int innerIndex, float value) override;
    float eqBandParamValue (int i) const override;
    void setEqBandParamValue (int i, float value) override;
    bool isKindCreated (int kind) const override { return effect.getCore().isCreated (kind); }
    InsertEffect* kindEffect (int kind) const override;
    // Can be null: the strip tests the result of the same core call before using it, and a caller
    // here needs that test too.
    InsertEffect* dynamicEqEffect() const override { return effect.getCore().dynamicEq(); }
    bool isLive() const override { return effect.getParam (paramLive) >= 0.5f; }
    void setLive (bool live) override { effect.setParamClamped (paramLive, live ? 1.0f : 0.0f); }
    float inputTrimDb() const override { return effect.getParam (paramInTrim); }
    void setInputTrimDb (float db) override { effect.setParamClamped (paramInTrim, db); }
    float outputTrimDb() const override { return effect.getParam (paramOutTrim); }
    void setOutputTrimDb (float db) override { effect.setParamClamped (paramOutTrim, db); }
    // A relaxed load is enough because the level stands alone; it gives no ordering with other
    // values, so input and output levels read together may belong to different blocks.
    float inputLevelDb() const override { return effect.getCore().inputPeakDb.load (std::memory_order_relaxed); }
    float outputLevelDb() const override { return effect.getCore().outputPeakDb.load (std::memory_order_relaxed); }
    int latencySamples() const override { return effect.latencySamples(); }
    double sampleRate() const override { return effect.sampleRate.load(); }
    void setKindKeySource (int kind, int id) override { effect.setKindKeySource (kind, id); }
    void setKindToolbarSwitch (int kind, bool on) override { effect.setKindToolbarSwitch (kind, on); }
    void wireInnerKey (InsertEffect& inner) override;

private:
    // Borrowed, not owned. Being references, these members also make the model non-assignable.
    Effect& effect;
    const StripParamLayout& layout;
};
} // namespace ChannelStrip
