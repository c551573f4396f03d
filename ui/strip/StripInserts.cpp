// Insert effects of a strip: the one way an effect gets into or out of a slot
// while audio runs, and the asynchronous loading of hosted plug-ins.
//
// The audio thread sees a slot only through the engine record's atomic slot
// pointer, exchanged here; an effect taken out goes to the engine's deferred
// deletion (tail effects ring out at the channel's gain first), never
// straight to delete while an engine runs. A plug-in load carries the slot's
// generation: a newer request, a restore that emptied the slot or a chooser
// that shows something else by then makes the result stale, and it is
// dropped. The strip is reached from the completion only through a
// SafePointer.

#include "effects/registry/EffectRegistry.h"
#include "engine/core/AudioEngine.h"
#include "plugins/HostedPluginEffect.h"
#include "plugins/PluginHost.h"
#include "ui/controls/HelpText.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>

namespace
{
// ensureInsertSlotItem takes ids from here up as hosted plug-ins, labelled by the plug-in's own
// name; lower ids get their label from insertEffectName.
constexpr int firstHostedCode = 0x40000000;
constexpr float loadingAlpha = 0.55f;

/** A stored key-source code: truncated, negative (or not finite) gives -1, at most 6000. */
int keySourceOf (double v)
{
    // Tested before the cast, since converting a NaN to int is undefined. The sign is tested
    // before truncation, so -0.5 gives -1 and not source 0.
    if (! std::isfinite (v) || v < 0.0)
        return -1;
    // Clamped while still a double, because a value too large for int must not reach the cast: 7.9
    // gives 7, 1e12 gives 6000.
    return (int) std::min (v, 6000.0);
}

// Writes every extra key source, taking values from index first on. A list that ends early clears
// the rest: with first = 3 and four values, source 0 reads values[3] and the others become -1.
void setKeySourcesFrom (InsertEffect& effect, const std::vector<double>& values, size_t first)
{
    for (size_t i = 0; i < (size_t) InsertEffect::numExtraKeySources; ++i)
        effect.extraKeySources[i].store (first + i < values.size() ? keySourceOf (values[first + i]) : -1);
}

void storeClamped (InsertEffect& effect, int index, double value)
{
    // A NaN or infinity leaves the parameter at its present value.
    if (std::isfinite (value))
        effect.setParamClamped (index, (float) value);
}
} // namespace

// The effect types whose tail setInsertEffect lets ring out on removal; other types go straight to
// plain deferred deletion.
bool ChannelStrip::ringsOn (int typeCode) noexcept
{
    return typeCode == 5 || typeCode == 6 || typeCode == 38 || typeCode == 39 || typeCode == 40 || typeCode == 41;
}

// Starts a load and hands the result to done; a null effect there is what pluginLoadFinished
// treats as a failed load.
std::function<void (int, std::function<void (std::unique_ptr<InsertEffect>, juce::String)>)> ChannelStrip::pluginCreator =
    [] (int code, std::function<void (std::unique_ptr<InsertEffect>, juce::String)> done)
{ PluginHost::instance().createEffectAsync (code, std::move (done)); };

std::function<std::unique_ptr<InsertEffect> (int)> ChannelStrip::effectCreator = [] (int code)
{
    std::unique_ptr<InsertEffect> effect;
    createInsertEffect (effect, code);
    return effect;
};

std::function<void (const juce::String&, const juce::String&)> ChannelStrip::warningBox =
    [] (const juce::String& title, const juce::String& message)
{
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                                             .withTitle (title)
                                             .withMessage (message)
                                             .withButton (tr ("OK")),
                                         nullptr);
};

//==================================================================================================
void ChannelStrip::setInsertEffect (int k, std::unique_ptr<InsertEffect> effect)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (k < 0 || k >= EngineChannel::numInserts)
        return;
    const auto slot = (size_t) k;
    // Both the owning pointer and the engine's pointer must be empty to stop here; if either still
    // holds an effect, the exchange below has to run.
    if (channel().effects()[slot] == nullptr && channel().engine().inserts[slot].load() == nullptr && effect == nullptr)
        return;

    if (k < 4)
    {
        // The window closes while its effect is still in place, so no editor outlives the effect
        // it shows. Only the first four slots have a window and a box.
        insertWindows[slot].reset();
        insertBoxes[slot].getProperties().remove ("fxOpen");
        channel().model().setEditorSize ((int) slot, { 0, 0 });
    }

    // The old effect stays owned by this local, since the audio thread may be using it until after
    // the exchange. The new one gets its owner first and is published last, as a raw pointer.
    auto old = std::move (channel().effects()[slot]);
    channel().effects()[slot] = std::move (effect);
    channel().engine().inserts[slot].exchange (channel().effects()[slot].get());

    if (k == 0 && channel().identity().type == Instrument)
        resized(); // the input row shows the instrument of slot 0

    if (old == nullptr)
        return;
    auto* engine = programEngine;
    // With no engine there is no deferred deletion to hand the effect to, so it is destroyed at
    // once.
    if (engine == nullptr)
    {
        old.reset();
        return;
    }
    // The bypass flag is read at removal, so a caller that changes it through setInsertSlotChoice
    // first also decides whether the tail rings out.
    if (ringsOn (old->typeCode()) && ! channel().engine().insertBypassed[slot].load())
    {
        // The tail leaves at the level the channel had: 0 when muted, otherwise the fader gain,
        // with a gain that is not finite taken as 0.
        const float gain = channel().engine().muted.load() ? 0.0f : channel().engine().faderGain.load();
        engine->deferDeleteAfterFade (std::move (old), std::isfinite (gain) ? gain : 0.0f);
    }
    else
    {
        engine->deferDelete (std::move (old));
    }
}

void ChannelStrip::startPluginLoad (int k, int code, const juce::String& pluginName, const juce::String& state,
                                    std::vector<double> values, bool openEditor)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (k < 0 || k >= EngineChannel::numInserts)
        return;
    const auto slot = (size_t) k;
    if (channel().effects()[slot] != nullptr)
        setInsertEffect (k, nullptr);

    // Raised before the creator is called, so the completion can compare against it. If load 4 is
    // followed by load 5 on the same slot, the result carrying 4 no longer matches and is dropped.
    const int generation = ++channel().inserts().pluginLoadGeneration[slot];
    channel().inserts().pluginLoadId[slot] = code;
    channel().inserts().absentPluginId[slot] = 0;
    // Name and state are kept here while the slot has no effect. A successful load clears them; a
    // failed one leaves them, so the slot still knows what it should hold.
    channel().inserts().absentPluginName[slot] = pluginName.isNotEmpty() ? pluginName : PluginHost::instance().nameForCode (code);
    channel().inserts().absentPluginState[slot] = state;
    // Emptied for each load, so a preset name meant for this one must be set after this point;
    // pluginLoadFinished copies it to the hosted effect.
    channel().inserts().absentPresetName[slot].clear();
    channel().inserts().queuedPluginState[slot] = state;
    channel().inserts().queuedPluginParams[slot] = std::move (values);

    if (k < 4)
    {
        auto& box = insertBoxes[slot];
        // 0.55 is stored as 140/255, about 0.549, so an exact comparison would never match and the
        // alpha would be set again each time.
        if (std::abs (box.getAlpha() - loadingAlpha) > 0.01f) // alpha is kept in 8 bits
            box.setAlpha (loadingAlpha);
        box.setTooltip (tr ("Loading plug-in"));
    }

    juce::Component::SafePointer<ChannelStrip> self (this);
    pluginCreator (code, [self, k, code, generation, openEditor] (std::unique_ptr<InsertEffect> effect, juce::String)
                   { pluginLoadFinished (self, k, code, generation, openEditor, std::move (effect)); });
}

void ChannelStrip::pluginLoadFinished (juce::Component::SafePointer<ChannelStrip> strip, int k, int code, int generation,
                                       bool openEditor, std::unique_ptr<InsertEffect> effect)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* s = strip.getComponent();
    // The strip is tested first because the rest reads through it, and k before it is used as an
    // index. A stale result leaves before touching the box, so a newer load keeps its dimmed look.
    if (s == nullptr || k < 0 || k >= EngineChannel::numInserts || s->channel().inserts().pluginLoadGeneration[(size_t) k] != generation)
        return; // the effect is dropped here, off the audio thread's reach

    const auto slot = (size_t) k;
    s->channel().inserts().pluginLoadId[slot] = 0;
    if (k < 4)
    {
        auto& box = s->insertBoxes[slot];
        if (box.getAlpha() != 1.0f)
            box.setAlpha (1.0f);
        box.setTooltip (helpText ("h.s.insert"));
    }
    // The box already looks normal again, but the chooser now names something else, so the effect
    // is dropped.
    if (s->insertSlotId (k) != code)
        return;

    if (effect != nullptr)
    {
        // Prepared before setInsertEffect publishes it, as the audio thread may run it from that
        // moment. The block size is at least 1.
        if (auto* engine = programEngine)
            effect->prepare (engine->sampleRate, juce::jmax (1, (int) engine->blockMax));
        if (auto* hosted = dynamic_cast<HostedPluginEffect*> (effect.get()))
        {
            // The state goes in before the key values, so a queued key parameter has the last word
            // over the one in the state.
            if (s->channel().inserts().queuedPluginState[slot].isNotEmpty())
                hosted->setStateString (s->channel().inserts().queuedPluginState[slot]);
            if (hosted->keyParamIndex() >= 0)
                restoreHostedKeyValues (*hosted, s->channel().inserts().queuedPluginParams[slot], 0);
            hosted->presetName = s->channel().inserts().absentPresetName[slot];
        }
        s->channel().inserts().queuedPluginState[slot].clear();
        s->channel().inserts().queuedPluginParams[slot].clear();
        s->channel().inserts().absentPluginState[slot].clear();
        s->channel().inserts().absentPluginName[slot].clear();
        s->channel().inserts().absentPresetName[slot].clear();
        s->setInsertEffect (k, std::move (effect));
        s->lastSeenInserts.fill (nullptr);
        // Opened only after the effect is in its slot: setInsertEffect closes the slot's window,
        // so an earlier one would be lost.
        if (openEditor && k < 4)
            s->openInsertEditor (k);
        return;
    }

    // The queued and absent state is not cleared on this path; the id set here marks the slot as
    // holding a plug-in that did not load.
    s->channel().inserts().absentPluginId[slot] = code;
    const auto hostName = PluginHost::instance().nameForCode (code);
    auto message = tr ("Could not load the plug-in");
    if (hostName.isNotEmpty())
        message << " \"" << hostName << "\"";
    message << tr (". It may be unsupported, damaged, or not an effect.");
    if (warningBox)
        warningBox (tr ("Plug-In"), message);
}

//==================================================================================================
void ChannelStrip::restoreEffectValues (InsertEffect& effect, const std::vector<double>& values, int np)
{
    // A positive np is the number of parameters the list was stored with, and the extras follow
    // them. With np = 4, p = 6 and seven values, four go through mapStoredParamIndex and the
    // extras start at values[4]. Without np, the effect judges from the list's length how many are
    // parameters, and the extras start at p.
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
        const int target = np > 0 ? effect.mapStoredParamIndex (j) : j;
        if (target >= 0 && target < p)
            storeClamped (effect, target, values[(size_t) j]);
    }

    // The list ends before its parameters do, so nothing after them can be trusted as extras; the
    // key sources are reset and state values stay as they are.
    if (! holdsAll)
    {
        for (auto& key : effect.extraKeySources)
            key.store (-1);
        return;
    }
    // An effect with state values uses the extras for those, and its key sources are left alone.
    // Missing entries count as 0, ones that are not finite are skipped.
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

void ChannelStrip::restoreHostedKeyValues (InsertEffect& effect, const std::vector<double>& values, int np)
{
    const int p = 1;
    // Only one parameter is restored, but the key sources follow all the stored ones: np = 3 reads
    // them from values[3], np = 0 from values[1].
    const int limit = np > 0 ? np : p;
    const int n = (int) values.size();
    for (int j = 0; j < n && j < p && j < limit; ++j)
        storeClamped (effect, j, values[(size_t) j]);
    setKeySourcesFrom (effect, values, (size_t) limit);
}

//==================================================================================================
void ChannelStrip::setInsertSlotChoice (int k, int id, bool bypassed)
{
    if (k >= 0 && k < 4)
    {
        // Set without notification, so the box's and button's change callbacks do not run; the
        // engine's bypass flag is therefore stored separately below.
        insertBoxes[(size_t) k].setSelectedId (id, juce::dontSendNotification);
        bypassButtons[(size_t) k].setToggleState (bypassed, juce::dontSendNotification);
    }
    else
    {
        channel().model().setInsertSlot (k, id, bypassed);
    }
    if (k >= 0 && k < EngineChannel::numInserts)
        channel().engine().insertBypassed[(size_t) k].store (bypassed);
}

void ChannelStrip::ensureInsertSlotItem (int k, int id, const juce::String& pluginName)
{
    if (k < 0 || k >= 4 || id < 2)
        return;
    auto& box = insertBoxes[(size_t) k];
    if (box.indexOfItemId (id) >= 0)
        return;
    auto text = id >= firstHostedCode && pluginName.isNotEmpty() ? pluginName : insertEffectName (id);
    // A hosted id the plug-in host has no name for is still added, marked as missing, so the box
    // can show the slot's stored choice.
    if (id >= firstHostedCode && PluginHost::instance().nameForCode (id).isEmpty())
        text = "(missing) " + text;
    box.addItem (text, id);
}
