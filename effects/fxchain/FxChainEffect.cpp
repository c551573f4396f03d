/*
 * Runs a chain of inner effects behind one flat parameter table and a list of state values.
 * Creation and audio are split: messageThreadTick creates the kinds that the slot parameters name
 * and applyStoredState hands them what was stored meanwhile, while syncParameters compares the
 * parameters with seenValues and passes changes to the core. Per-kind key sources, toolbar
 * switches and extra keys live in atomics that both sides share, and are saved as state values.
 * For a block with inner keys, the caller sets the key buffers first and then calls
 * processWithKey, which drops them afterwards.
 */
#include "effects/fxchain/FxChainEffect.h"

#include "effects/fxchain/FxChainEffects.h"

#include <cmath>
#include <limits>

namespace ChannelStrip
{
namespace
{
constexpr int maxKeySourceId = 6000;

// Layout of the state values after the Voice Denoise's own (X = its count).
constexpr int stateKeySources = 0; // X + kind: kindKeySource
constexpr int stateToolbars = 128; // X + 128 + kind: toolbar switch
constexpr int stateExtraKeys = 256; // X + 256 + 7 kind + j: extra key source j
// The extra keys fill the offsets from 256 up to this end; at 7 per kind that is room for (760 -
// 256) / 7 = 72 kinds.
constexpr int stateTail = 760;

// NaN or infinity gives 0, which slotKindFromParam turns into an empty slot.
int roundToInt (float v) noexcept
{
    return std::isfinite (v) ? (int) std::lround (v) : 0;
}

int roundStored (double v) noexcept
{
    if (! std::isfinite (v))
        return 0;
    // Cutting the value to a million either way first keeps the result inside an int: a stored
    // 1e300 becomes 1000000, which the callers then limit to their own range.
    return (int) std::llround (juce::jlimit (-1.0e6, 1.0e6, v));
}

// Negative ids collapse to -1, the "none" of the extra keys; 0 passes through unchanged.
int clampExtraKey (int id) noexcept
{
    return id < 0 ? -1 : juce::jmin (id, maxKeySourceId);
}
} // namespace

Effect::Effect (EffectFactory& factory) : paramLayout (StripParamLayout::get (factory)), core (factory, true)
{
    // Key ids start at 1, the chain's key, both in effects the core has already made and in
    // kindKeySourceIds below, so the two agree from the start.
    core.chainKey.store (true, std::memory_order_relaxed);
    for (int k = 0; k < numKinds; ++k)
        if (auto* fx = core.createdEffect (k); fx != nullptr && fx->keyParamIndex() >= 0)
            fx->setParamClamped (fx->keyParamIndex(), 1.0f);
    if (auto* dyn = core.dynamicEq(); dyn != nullptr && dyn->keyParamIndex() >= 0)
        dyn->setParamClamped (dyn->keyParamIndex(), 1.0f);

    for (auto& k : kindKeySourceIds)
        k.store (1, std::memory_order_relaxed);
    for (auto& k : kindExtraKeys)
        k.store (-1, std::memory_order_relaxed);
    for (auto& t : kindToolbar)
        t.store (false, std::memory_order_relaxed);
    // -1 matches no key id (0 to 6000) and no switch value (0 or 1), and NaN equals nothing, so
    // the first syncParameters sees these settings as changed.
    appliedKindKey.fill (-1);
    appliedToolbar.fill (-1);
    seenValues.fill (std::numeric_limits<float>::quiet_NaN());

    setParamsToDefaults();

    // The timer needs a message loop. Without a MessageManager, kinds are created only when the
    // owner calls prepare, messageThreadTick or ensureNow.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (40);
}

Effect::~Effect()
{
    // The Timer base is destroyed after the members, so it is stopped here, before core goes away
    // under a callback.
    stopTimer();
}

int Effect::numParams() const
{
    return layout().size();
}

// index must lie in 0 to numParams() - 1. The pointer refers to the layout's own entry, so the
// caller does not own it.
const ParamInfo* Effect::paramInfo (int index) const
{
    return &layout().entries[(size_t) index];
}

// Refilling seenValues with NaN makes the next syncParameters pass on the whole table, not just
// the changes. Kinds are created before that because values for a missing kind are skipped, and
// core.prepare comes last so that it sees the current order, modes and values.
void Effect::prepare (double rate, int maxBlockSize)
{
    sampleRate.store (rate);
    seenValues.fill (std::numeric_limits<float>::quiet_NaN());
    ensureSelectedKinds();
    syncParameters();
    core.prepare (rate, maxBlockSize);
}

void Effect::reset()
{
    core.reset();
}

void Effect::process (float* left, float* right, int numSamples)
{
    processWithKey (left, right, nullptr, nullptr, numSamples);
}

// Syncing first lets a parameter change apply from this block on. The key pointers hold for one
// block only: they are nulled afterwards, so setInnerKeyBuffers has to be called again before the
// next block that needs them.
void Effect::processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples)
{
    syncParameters();
    core.process (left, right, keyL, keyR, numSamples);
    core.slotKeyLeft.fill (nullptr);
    core.slotKeyRight.fill (nullptr);
}

// The slots run in series, so their delays add up: 64 samples in one slot and 128 in another
// report 192.
int Effect::latencySamples() const
{
    int total = 0;
    for (int p = 0; p < numSlots; ++p)
        total += core.kindLatency (core.orderAt (p));
    return total;
}

// Tests the bypass parameter, not core.bypassed, so the answer follows a bypass change even before
// the next block has synced it.
bool Effect::isGenerator() const
{
    const auto& l = layout();
    for (int p = 0; p < numSlots; ++p)
    {
        const int kind = core.orderAt (p);
        if (const auto* fx = core.activeEffect (kind); fx != nullptr && fx->isGenerator() && getParam (l.bypassIndex[(size_t) kind]) < 0.5f)
            return true;
    }
    return false;
}

void Effect::timerCallback()
{
    messageThreadTick();
}

void Effect::ensureNow()
{
    messageThreadTick();
}

// Creation comes first so that a newly chosen kind is ticked in the same pass. Copying the extra
// keys into kindExtraKeys is what lets innerExtraKeySource, on the audio thread, see a choice made
// in an inner panel.
void Effect::messageThreadTick()
{
    ensureSelectedKinds();
    for (int k = 0; k < numKinds; ++k)
        if (auto* fx = core.activeEffect (k))
        {
            fx->messageThreadTick();
            // An inner panel may have changed the effect's extra key sources. Both EQ
            // forms carry the kind's, so a mode change keeps what either panel chose.
            for (int j = 0; j < numExtraKeySources; ++j)
            {
                const int id = clampExtraKey (fx->extraKeySources[(size_t) j]);
                kindExtraKeys[(size_t) (k * numExtraKeySources + j)].store (id);
                if (k == kindEq)
                    setInnerExtraKey (k, j, id);
            }
        }
}

// A slot parameter holds kind + 1, with 0 for empty: 6 gives kind 5 and 0 gives -1.
int Effect::slotKindFromParam (int slot) const noexcept
{
    return roundToInt (getParam (slot)) - 1;
}

// Goes by the slot parameters, not the core's order, so a kind can be made before syncParameters
// has placed it. Kinds that already exist are skipped, which keeps the repeated timer calls cheap
// and leaves their state alone.
void Effect::ensureSelectedKinds()
{
    for (int s = 0; s < numSlots; ++s)
    {
        const int kind = slotKindFromParam (s);
        if (kind < 0 || kind >= numKinds || isReservedKind (kind) || core.isCreated (kind))
            continue;
        core.ensure (kind, [this, kind] (InsertEffect& fx, InsertEffect* dyn)
                     { applyStoredState (kind, fx, dyn); });
    }
}

// Gives a new effect what was set before it existed: state values, bypass, keys, toolbar switch
// and mirrored parameters. dyn is the dynamic form of the EQ and may be null.
void Effect::applyStoredState (int kind, InsertEffect& fx, InsertEffect* dyn)
{
    const auto& l = layout();
    // The vector stays empty until setStateValue stores something for the denoiser; while it is
    // empty, the effect keeps its own initial state.
    if (kind == kindVoiceDenoise)
        for (size_t i = 0; i < pendingExtraValues.size(); ++i)
            fx.setStateValue ((int) i, pendingExtraValues[i]);

    core.bypassed[(size_t) kind].store (getParam (l.bypassIndex[(size_t) kind]) >= 0.5f, std::memory_order_relaxed);

    // Both EQ forms carry the kind's extra keys, so a mode change keeps them.
    for (auto* e : { &fx, dyn })
        if (e != nullptr)
            for (int j = 0; j < numExtraKeySources; ++j)
                e->extraKeySources[(size_t) j] = clampExtraKey (kindExtraKeys[(size_t) (kind * numExtraKeySources + j)].load());

    const int keySource = kindKeySourceIds[(size_t) kind].load (std::memory_order_relaxed);
    for (auto* e : { &fx, dyn })
        if (e != nullptr && e->keyParamIndex() >= 0)
            e->setParamClamped (e->keyParamIndex(), (float) keySource);

    if (const int t = l.toolbarIndex[(size_t) kind]; t >= 0 && t < fx.numParams())
        fx.setParamClamped (t, kindToolbar[(size_t) kind].load() ? 1.0f : 0.0f);

    // mirrors[i] is the chain parameter that mirrors inner parameter i, or -1 if there is none; an
    // inner parameter without a mirror is left as it is.
    const auto& mirrors = l.perKindIndex[(size_t) kind];
    for (size_t i = 0; i < mirrors.size(); ++i)
        if (mirrors[i] >= 0)
            core.setPendingInnerParam (kind, (int) i, getParam (mirrors[i]));

    // The dynamic EQ has its band parameters after the first eqParamCount ones, which it shares
    // with the plain EQ, so band parameter i sits at eqParamCount + i.
    if (kind == kindEq && dyn != nullptr)
        for (int i = 0; i < dynEqBandParams; ++i)
            dyn->setParamClamped (eqParamCount + i, getParam (l.firstEqBand + i));
}

// Each step acts only on a difference, so a block without changes costs little more than the
// comparisons. It reads the parameters afresh and must run before core.process.
void Effect::syncParameters()
{
    const auto& l = layout();
    // Records the value as it reports the change, so a caller that gets true has to act on it at
    // once; the next call returns false.
    auto takeChange = [this] (int index, float& value)
    {
        value = getParam (index);
        if (value == seenValues[(size_t) index]) // a NaN entry always differs
            return false;
        seenValues[(size_t) index] = value;
        return true;
    };
    float v = 0.0f;

    // 1. Order: a kind chosen twice stays in its first slot only.
    int requested[numSlots];
    bool orderDiffers = false;
    for (int s = 0; s < numSlots; ++s)
    {
        // The limit lets numKinds through as a mark for "too large", which the next test turns
        // into -1. An oversized value thus empties the slot and does not pick the last kind.
        requested[s] = juce::jlimit (-1, numKinds, slotKindFromParam (s));
        if (requested[s] >= numKinds)
            requested[s] = -1;
        orderDiffers = orderDiffers || requested[s] != core.orderAt (s);
    }
    if (orderDiffers)
    {
        // The cleaned order is written back so that parameters and core agree and the next block
        // finds no difference. With slot values 6, 3, 6 the request is kinds 5, 2, 5; once the
        // third slot comes back as -1, its parameter becomes 0.
        const auto cleaned = core.setOrder (requested);
        for (int s = 0; s < numSlots; ++s)
            if (cleaned[(size_t) s] != requested[s])
                setParamClamped (s, (float) (cleaned[(size_t) s] + 1));
    }

    // 2. EQ mode.
    if (takeChange (paramEqMode, v))
    {
        const bool dynamic = v >= 0.5f;
        auto* eq = core.createdEffect (kindEq);
        auto* dyn = core.dynamicEq();
        // Only a real step from dynamic to plain copies the shared settings back, not the forced
        // pass after prepare. The reset drops audio history the plain EQ kept from when it last
        // ran, before dynamicMode hands the sound over to it.
        if (! dynamic && core.dynamicMode.load (std::memory_order_relaxed) && eq != nullptr && dyn != nullptr)
        {
            for (int i = 0; i < eqParamCount; ++i)
                eq->setParamClamped (i, dyn->getParam (i));
            eq->reset();
        }
        core.dynamicMode.store (dynamic, std::memory_order_relaxed);
    }

    // 3. Bypasses.
    for (int k = 0; k < numKinds; ++k)
        if (takeChange (l.bypassIndex[(size_t) k], v))
            core.bypassed[(size_t) k].store (v >= 0.5f, std::memory_order_relaxed);

    // 4. Trims.
    if (takeChange (paramInTrim, v))
        core.inputTrimDb.store (juce::jlimit (-24.0f, 24.0f, v), std::memory_order_relaxed);
    if (takeChange (paramOutTrim, v))
        core.outputTrimDb.store (juce::jlimit (-24.0f, 24.0f, v), std::memory_order_relaxed);

    // 5. Inner parameters. A value for a kind not created yet stays "changed" so it
    // is not lost between the timer reading the stored state and publishing the kind.
    auto* dyn = core.dynamicEq();
    // Taken once for the whole loop, so a kind published meanwhile by the message thread gets its
    // values together in a later block, not just the later part of them.
    std::array<bool, numKinds> created {};
    for (int k = 0; k < numKinds; ++k)
        created[(size_t) k] = core.isCreated (k);
    for (int i = firstMirroredParam; i < l.size(); ++i)
    {
        const auto& src = l.sources[(size_t) i];
        if (src.kind < 0)
            continue;
        const float value = getParam (i);
        if (value == seenValues[(size_t) i])
            continue;
        if (src.dynEqBand)
        {
            // Skipping without touching seenValues keeps the value pending until the dynamic EQ
            // exists.
            if (dyn == nullptr)
                continue;
            dyn->setParamClamped (eqParamCount + src.innerIndex, value);
        }
        else
        {
            if (! created[(size_t) src.kind])
                continue;
            core.setInnerParam (src.kind, src.innerIndex, value);
        }
        seenValues[(size_t) i] = value;
    }

    // 6. Live removes the look-ahead of the Gate, Expander and Limiter kinds.
    if (takeChange (paramLive, v) && (v >= 0.5f) != core.live.load (std::memory_order_relaxed))
        core.applyLive (v >= 0.5f);

    // 7. Key sources and toolbar switches of created kinds.
    for (int k = 0; k < numKinds; ++k)
    {
        auto* fx = core.createdEffect (k);
        if (fx == nullptr)
            continue;
        const int keySource = kindKeySourceIds[(size_t) k].load (std::memory_order_relaxed);
        // appliedKindKey is updated only after a write. A kind not created yet is passed over
        // above and so gets its key in the first block after it appears.
        if (keySource != appliedKindKey[(size_t) k])
        {
            bool applied = false;
            for (auto* e : { fx, k == kindEq ? dyn : nullptr })
                if (e != nullptr && e->keyParamIndex() >= 0)
                {
                    e->setParamClamped (e->keyParamIndex(), (float) keySource);
                    applied = true;
                }
            if (applied)
                appliedKindKey[(size_t) k] = keySource;
        }
        const int t = l.toolbarIndex[(size_t) k];
        const int toolbar = kindToolbar[(size_t) k].load (std::memory_order_relaxed) ? 1 : 0;
        if (t >= 0 && t < fx->numParams() && toolbar != appliedToolbar[(size_t) k])
        {
            fx->setParamClamped (t, (float) toolbar);
            appliedToolbar[(size_t) k] = toolbar;
        }
    }
}

int Effect::stateValueCount() const
{
    return layout().voiceDenoiseStateCount + stateTail;
}

// Unused offsets between the groups read as 0. Until the denoiser exists its values come from
// pendingExtraValues, so state loaded early can be saved again unchanged.
double Effect::stateValue (int index) const
{
    const int x = layout().voiceDenoiseStateCount;
    if (index < 0 || index >= x + stateTail)
        return 0.0;
    if (index < x)
    {
        if (auto* denoise = core.createdEffect (kindVoiceDenoise))
            return denoise->stateValue (index);
        return index < (int) pendingExtraValues.size() ? pendingExtraValues[(size_t) index] : 0.0;
    }

    const int i = index - x;
    if (i < stateKeySources + numKinds)
    {
        const int id = kindKeySourceIds[(size_t) i].load();
        // The default id 1 is stored as 0, so a value that was never set means the chain's key.
        // Other ids are stored as id + 1: 0 becomes 1 and 2 becomes 3.
        return id == 1 ? 0.0 : (double) (id + 1);
    }
    if (i >= stateToolbars && i < stateToolbars + numKinds)
        return kindToolbar[(size_t) (i - stateToolbars)].load() ? 1.0 : 0.0;
    if (i >= stateExtraKeys)
    {
        const int kind = (i - stateExtraKeys) / numExtraKeySources;
        const int j = (i - stateExtraKeys) % numExtraKeySources;
        int id = kindExtraKeys[(size_t) (kind * numExtraKeySources + j)].load();
        // The active effect's own array is newer than the mirror if a panel changed it since the
        // last tick.
        if (auto* fx = core.activeEffect (kind))
            id = fx->extraKeySources[(size_t) j];
        return (double) (clampExtraKey (id) + 1);
    }
    return 0.0;
}

// Takes the encoding of stateValue and may be called before or after the inner effects exist.
// Values are kept for applyStoredState and also written to effects already made; indices outside
// the range are ignored.
void Effect::setStateValue (int index, double value)
{
    const int x = layout().voiceDenoiseStateCount;
    if (index < 0 || index >= x + stateTail)
        return;
    if (index < x)
    {
        // The denoiser's own values (a noise profile) pass through unrounded.
        const double v = std::isfinite (value) ? value : 0.0;
        if (pendingExtraValues.empty())
            pendingExtraValues.assign ((size_t) x, 0.0);
        pendingExtraValues[(size_t) index] = v;
        if (auto* denoise = core.createdEffect (kindVoiceDenoise))
            denoise->setStateValue (index, v);
        return;
    }

    const int i = index - x;
    const int r = roundStored (value);
    if (i < stateKeySources + numKinds)
    {
        // Undoes the shift by one: 0 or less gives id 1, 1 gives 0, 3 gives 2, and anything above
        // 6001 ends at 6000.
        kindKeySourceIds[(size_t) i].store (r <= 0 ? 1 : juce::jmin (r - 1, maxKeySourceId));
    }
    else if (i >= stateToolbars && i < stateToolbars + numKinds)
    {
        kindToolbar[(size_t) (i - stateToolbars)].store (r == 1);
    }
    else if (i >= stateExtraKeys)
    {
        const int kind = (i - stateExtraKeys) / numExtraKeySources;
        const int j = (i - stateExtraKeys) % numExtraKeySources;
        const int id = r <= 0 ? -1 : juce::jmin (r - 1, maxKeySourceId);
        kindExtraKeys[(size_t) (kind * numExtraKeySources + j)].store (id);
        setInnerExtraKey (kind, j, id);
    }
}

// Expects an id already limited by the caller. Writing both EQ forms matters because
// messageThreadTick reads back whichever form is active.
void Effect::setInnerExtraKey (int kind, int j, int id)
{
    if (auto* fx = core.createdEffect (kind))
        fx->extraKeySources[(size_t) j] = id;
    if (kind == kindEq)
        if (auto* dyn = core.dynamicEq())
            dyn->extraKeySources[(size_t) j] = id;
}

int Effect::kindKeySource (int kind) const noexcept
{
    return kind >= 0 && kind < numKinds ? kindKeySourceIds[(size_t) kind].load() : 0;
}

// Only stores the id; syncParameters notices that it differs from appliedKindKey and writes it to
// the effect.
void Effect::setKindKeySource (int kind, int id) noexcept
{
    if (kind >= 0 && kind < numKinds)
        kindKeySourceIds[(size_t) kind].store (juce::jlimit (0, maxKeySourceId, id));
}

bool Effect::kindToolbarSwitch (int kind) const noexcept
{
    return kind >= 0 && kind < numKinds && kindToolbar[(size_t) kind].load();
}

void Effect::setKindToolbarSwitch (int kind, bool on) noexcept
{
    if (kind >= 0 && kind < numKinds)
        kindToolbar[(size_t) kind].store (on);
}

int Effect::innerKeySource (int position) const
{
    const int kind = core.orderAt (position);
    if (kind < 0 || kind >= numKinds)
        return 0;
    const int id = kindKeySourceIds[(size_t) kind].load (std::memory_order_relaxed);
    // Ids 0 (own input) and 1 (the chain's key) need no buffer from the host, so both are reported
    // as 0.
    return id >= 2 ? id : 0;
}

void Effect::setInnerKeyBuffers (int position, const float* left, const float* right)
{
    if (position < 0 || position >= numSlots)
        return;
    core.slotKeyLeft[(size_t) position] = left;
    // A mono key has no right channel, so its left one serves both sides.
    core.slotKeyRight[(size_t) position] = right != nullptr ? right : left;
}

int Effect::innerExtraKeySource (int position, int j) const
{
    if (j < 0 || j >= numExtraKeySources)
        return 0;
    const int kind = core.orderAt (position);
    if (! core.isCreated (kind))
        return 0;
    // Read from the atomic mirror: the inner effect's own array is written on the
    // message thread (messageThreadTick copies it here). Extra sources use -1 for
    // none, so 1 (the first Audio channel) is a real source here.
    const int id = kindExtraKeys[(size_t) (kind * numExtraKeySources + j)].load (std::memory_order_relaxed);
    return id >= 1 ? id : 0;
}

// Rewrites stored ids through map, for example when the host's sources are renumbered. Ids that do
// not name a host source are left alone.
void Effect::remapInnerKeySources (const std::function<int (int)>& map)
{
    if (! map)
        return;
    for (int k = 0; k < numKinds; ++k)
    {
        const int id = kindKeySourceIds[(size_t) k].load();
        if (id > 1)
        {
            const int mapped = juce::jlimit (0, maxKeySourceId, map (id));
            // A result below 2 names no host source, so the kind falls back to its own input; id 1
            // here would wrongly select the chain's key.
            kindKeySourceIds[(size_t) k].store (mapped < 2 ? 0 : mapped);
        }
        auto* fx = core.activeEffect (k);
        for (int j = 0; j < numExtraKeySources; ++j)
        {
            auto& stored = kindExtraKeys[(size_t) (k * numExtraKeySources + j)];
            int value = fx != nullptr ? fx->extraKeySources[(size_t) j].load() : stored.load();
            if (value > 0)
                value = clampExtraKey (juce::jlimit (-1, maxKeySourceId, map (value)));
            stored.store (value);
            // Without this write the next messageThreadTick would copy the old id from the effect
            // back over the mapped one.
            setInnerExtraKey (k, j, value);
        }
    }
}

// Calls fn for each slot whose kind has an active effect, in chain order. The setter changes the
// chain's parameter, so the edit is saved with the chain, and passes it to the inner effect at
// once without waiting for a block.
void Effect::forEachInnerEffect (const std::function<void (InsertEffect&, const ParamSetter&)>& fn)
{
    if (! fn)
        return;
    const auto& l = layout();
    for (int p = 0; p < numSlots; ++p)
    {
        const int kind = core.orderAt (p);
        auto* fx = core.activeEffect (kind);
        if (fx == nullptr)
            continue;
        const bool dynamicActive = kind == kindEq && fx == core.dynamicEq();
        ParamSetter setter = [this, &l, kind, dynamicActive] (int innerIndex, float value)
        {
            // Band parameters are not looked up through mirrorOf but by offset: inner index
            // eqParamCount + 3 belongs to chain parameter firstEqBand + 3.
            if (dynamicActive && innerIndex >= eqParamCount && innerIndex < eqParamCount + dynEqBandParams)
            {
                const int index = l.firstEqBand + innerIndex - eqParamCount;
                setParamClamped (index, value);
                if (auto* dyn = core.dynamicEq())
                    dyn->setParamClamped (innerIndex, getParam (index));
                return;
            }
            const int index = l.mirrorOf (kind, innerIndex);
            if (index < 0)
                return;
            setParamClamped (index, value);
            // Reading the value back gives the inner effect the clamped one, the same that
            // syncParameters would send.
            core.setInnerParam (kind, innerIndex, getParam (index));
        };
        fn (*fx, setter);
    }
}

int Effect::storedParamCount (int valueCount) const
{
    return layout().paramCountForValues (valueCount);
}

int Effect::mapParamIndex (int savedIndex, int savedCount) const noexcept
{
    return layout().mapParamIndex (savedIndex, savedCount);
}
} // namespace ChannelStrip

int createStripEffect (std::unique_ptr<InsertEffect>& out, EffectFactory& factory)
{
    return createEffect<ChannelStrip::Effect> (out, factory);
}
