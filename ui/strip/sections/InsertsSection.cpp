// The insert section of a strip: the one way an effect gets into or out of a
// slot while audio runs, the asynchronous loading of hosted plug-ins, and the
// slots' choices, bypass switches and failures.
//
// The audio thread sees a slot only through the engine record's atomic slot
// pointer, exchanged here; an effect taken out goes to the engine's deferred
// deletion (tail effects ring out at the channel's gain first), never
// straight to delete while an engine runs. A plug-in load carries the slot's
// generation: a newer request, a restore that emptied the slot or a chooser
// that shows something else by then makes the result stale, and it is
// dropped. The strip is reached from the completion only through a
// SafePointer.

#include "ui/strip/sections/InsertsSection.h"
#include "effects/core/BuiltInEffects.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/AudioEngine.h"
#include "platform/A11y.h"
#include "plugins/HostedPluginEffect.h"
#include "plugins/PluginHost.h"
#include "ui/controls/HelpText.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripHost.h"

#include <cmath>

namespace
{
constexpr int firstHostedCode = 0x40000000;
constexpr float loadingAlpha = 0.55f;
/** A switched-on bypass button's background. */
constexpr juce::uint32 toggledButtonBg = 0xff1a1a1e;

/** A stored key-source code: truncated, negative (or not finite) gives -1, at most 6000. */
int keySourceOf (double v)
{
    if (! std::isfinite (v) || v < 0.0)
        return -1;
    return (int) std::min (v, 6000.0);
}

void setKeySourcesFrom (InsertEffect& effect, const std::vector<double>& values, size_t first)
{
    for (size_t i = 0; i < (size_t) InsertEffect::numExtraKeySources; ++i)
        effect.extraKeySources[i].store (first + i < values.size() ? keySourceOf (values[first + i]) : -1);
}

bool rowInRange (int row)
{
    return row >= 0 && row <= 3;
}

void storeClamped (InsertEffect& effect, int index, double value)
{
    if (std::isfinite (value))
        effect.setParamClamped (index, (float) value);
}
} // namespace

InsertsSection::InsertsSection (Channel& channel, Host& host) : channelRef (channel), host (host) {}

void InsertsSection::addControlsTo()
{
    insertViewport.setViewedComponent (&insertContent, false);
    insertViewport.setScrollBarsShown (false, false, true, false);
    insertViewport.allowVerticalWithoutScrollbar = insertViewport.passHorizontalGestures = true;
    host.controlsParent().addAndMakeVisible (insertViewport);
    outsButton.setButtonText (tr ("OUTS"));
    outsButton.setTitle (tr ("Instrument outputs"));
    insertContent.addChildComponent (outsButton);
    insertContent.setInterceptsMouseClicks (false, true);
    for (int i = 0; i < 4; ++i)
    {
        auto& box = insertBoxes[(size_t) i];
        box.getProperties().set ("bigMenu", true);
        box.addItem (tr ("- Empty -"), 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.getProperties().set ("recessed", true);
        box.getProperties().set ("compact", true);
        insertContent.addAndMakeVisible (box);

        auto& bypass = bypassButtons[(size_t) i];
        bypass.setButtonText ("B");
        bypass.setClickingTogglesState (true);
        bypass.setColour (juce::TextButton::buttonOnColourId, juce::Colour (toggledButtonBg));
        bypass.setColour (juce::TextButton::textColourOnId, juce::Colour (::soloYellow));
        bypass.setAlpha (0.0f);
        bypass.setInterceptsMouseClicks (false, false);
        insertContent.addChildComponent (bypass);
    }
}

bool ChannelStrip::ringsOn (int typeCode) noexcept
{
    return BuiltInEffects::ringsOn (typeCode);
}

std::function<void (int, std::function<void (std::unique_ptr<InsertEffect>, juce::String)>)> InsertsSection::pluginCreator =
    [] (int code, std::function<void (std::unique_ptr<InsertEffect>, juce::String)> done)
{ PluginHost::instance().createEffectAsync (code, std::move (done)); };

std::function<std::unique_ptr<InsertEffect> (int)> InsertsSection::effectCreator = [] (int code)
{
    std::unique_ptr<InsertEffect> effect;
    createInsertEffect (effect, code);
    return effect;
};

std::function<void (const juce::String&, const juce::String&)> InsertsSection::warningBox =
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
void InsertsSection::setInsertEffect (int k, std::unique_ptr<InsertEffect> effect)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (k < 0 || k >= EngineChannel::numInserts)
        return;
    const auto slot = (size_t) k;
    if (channel().effects()[slot] == nullptr && channel().engine().inserts[slot].load() == nullptr && effect == nullptr)
        return;

    if (k < 4)
    {
        insertWindows[slot].reset();
        insertBoxes[slot].getProperties().remove ("fxOpen");
        channel().model().setEditorSize ((int) slot, { 0, 0 });
    }

    auto old = std::move (channel().effects()[slot]);
    channel().effects()[slot] = std::move (effect);
    channel().engine().inserts[slot].exchange (channel().effects()[slot].get());

    if (k == 0 && channel().identity().type == ChannelStrip::Instrument)
        host.controlsParent().resized(); // the input row shows the instrument of slot 0

    if (old == nullptr)
        return;
    auto* engine = programEngine;
    if (engine == nullptr)
    {
        old.reset();
        return;
    }
    if (ChannelStrip::ringsOn (old->typeCode()) && ! channel().engine().insertBypassed[slot].load())
    {
        const float gain = channel().engine().muted.load() ? 0.0f : channel().engine().faderGain.load();
        engine->deferDeleteAfterFade (std::move (old), std::isfinite (gain) ? gain : 0.0f);
    }
    else
    {
        engine->deferDelete (std::move (old));
    }
}

void InsertsSection::startPluginLoad (int k, int code, const juce::String& pluginName, const juce::String& state,
                                      std::vector<double> values, bool openEditor)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (k < 0 || k >= EngineChannel::numInserts)
        return;
    const auto slot = (size_t) k;
    if (channel().effects()[slot] != nullptr)
        setInsertEffect (k, nullptr);

    const int generation = ++channel().inserts().pluginLoadGeneration[slot];
    channel().inserts().pluginLoadId[slot] = code;
    channel().inserts().absentPluginId[slot] = 0;
    channel().inserts().absentPluginName[slot] = pluginName.isNotEmpty() ? pluginName : PluginHost::instance().nameForCode (code);
    channel().inserts().absentPluginState[slot] = state;
    channel().inserts().absentPresetName[slot].clear();
    channel().inserts().queuedPluginState[slot] = state;
    channel().inserts().queuedPluginParams[slot] = std::move (values);

    if (k < 4)
    {
        auto& box = insertBoxes[slot];
        if (std::abs (box.getAlpha() - loadingAlpha) > 0.01f) // alpha is kept in 8 bits
            box.setAlpha (loadingAlpha);
        box.setTooltip (tr ("Loading plug-in"));
    }

    juce::Component::SafePointer<ChannelStrip> self (&host.thisStrip());
    pluginCreator (code, [self, k, code, generation, openEditor] (std::unique_ptr<InsertEffect> effect, juce::String)
                   { pluginLoadFinished (self, k, code, generation, openEditor, std::move (effect)); });
}

void InsertsSection::pluginLoadFinished (juce::Component::SafePointer<ChannelStrip> strip, int k, int code, int generation,
                                         bool openEditor, std::unique_ptr<InsertEffect> effect)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* s = strip.getComponent();
    if (s == nullptr || k < 0 || k >= EngineChannel::numInserts || s->channel().inserts().pluginLoadGeneration[(size_t) k] != generation)
        return; // the effect is dropped here, off the audio thread's reach

    const auto slot = (size_t) k;
    s->channel().inserts().pluginLoadId[slot] = 0;
    if (k < 4)
    {
        auto& box = s->insertsSection.insertBoxes[slot];
        if (box.getAlpha() != 1.0f)
            box.setAlpha (1.0f);
        box.setTooltip (helpText ("h.s.insert"));
    }
    if (s->channel().insertSlotId (k) != code)
        return;

    if (effect != nullptr)
    {
        if (auto* engine = programEngine)
            effect->prepare (engine->sampleRate, juce::jmax (1, (int) engine->blockMax));
        if (auto* hosted = dynamic_cast<HostedPluginEffect*> (effect.get()))
        {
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
        s->insertsSection.setInsertEffect (k, std::move (effect));
        s->insertsSection.lastSeenInserts.fill (nullptr);
        if (openEditor && k < 4)
            s->insertsSection.openInsertEditor (k);
        return;
    }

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
void InsertsSection::restoreEffectValues (InsertEffect& effect, const std::vector<double>& values, int np)
{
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

    if (! holdsAll)
    {
        for (auto& key : effect.extraKeySources)
            key.store (-1);
        return;
    }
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

void InsertsSection::restoreHostedKeyValues (InsertEffect& effect, const std::vector<double>& values, int np)
{
    const int p = 1;
    const int limit = np > 0 ? np : p;
    const int n = (int) values.size();
    for (int j = 0; j < n && j < p && j < limit; ++j)
        storeClamped (effect, j, values[(size_t) j]);
    setKeySourcesFrom (effect, values, (size_t) limit);
}

//==================================================================================================
void InsertsSection::setInsertSlotChoice (int k, int id, bool bypassed)
{
    if (k >= 0 && k < 4)
    {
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

void InsertsSection::ensureInsertSlotItem (int k, int id, const juce::String& pluginName)
{
    if (k < 0 || k >= 4 || id < 2)
        return;
    auto& box = insertBoxes[(size_t) k];
    if (box.indexOfItemId (id) >= 0)
        return;
    auto text = id >= firstHostedCode && pluginName.isNotEmpty() ? pluginName : insertEffectName (id);
    if (id >= firstHostedCode && PluginHost::instance().nameForCode (id).isEmpty())
        text = "(missing) " + text;
    box.addItem (text, id);
}

//==================================================================================================
void InsertsSection::insertSlotChanged (int slot)
{
    // A choice the user made in one strip's slot also goes to the same slot of the
    // linked strips that offer it; the guard keeps those changes from spreading again.
    static bool propagating = false;
    auto& box = insertBoxes[(size_t) slot];
    const auto id = box.getSelectedId();
    if (host.runInsertMenuCommand (slot, id))
        return;
    if (id <= 1)
    {
        bypassButtons[(size_t) slot].setToggleState (false, juce::dontSendNotification);
        channel().model().setEditorSize (slot, { 0, 0 });
        channel().inserts().absentPluginId[(size_t) slot] = 0;
    }
    updateVisibleInsertRowsFromSlots();
    if (! insertChosenByUser[(size_t) slot])
        return;
    insertChosenByUser[(size_t) slot] = false;
    if (propagating)
        return;
    const auto text = box.getText();
    int changed = 0;
    propagating = true;
    for (auto* s : host.linkedStrips())
    {
        auto& other = s->insertsSection.insertBoxes[(size_t) slot];
        if (other.getSelectedId() == id || other.indexOfItemId (id) < 0 || other.getItemText (other.indexOfItemId (id)) != text)
            continue;
        if (slot == 0 && s->channel().identity().type == ChannelStrip::Instrument && channel().identity().type != ChannelStrip::Instrument)
            continue;
        s->insertsSection.suppressEditorOpen[(size_t) slot] = id != 1; // the editor opens on the user's strip only
        other.setSelectedId (id, juce::sendNotificationSync);
        ++changed;
    }
    propagating = false;
    if (changed > 0)
        A11y::announce ((id <= 1 ? tr ("Slot also cleared in ") : tr ("Plug-in also put in ")) + juce::String (changed)
                        + (changed == 1 ? tr (" other channel") : tr (" other channels")));
}

void InsertsSection::updateVisibleInsertRowsFromSlots()
{
    host.updateInsertRows();
}

void InsertsSection::setInsertBypass (int row, bool bypassed)
{
    if (! rowInRange (row))
        return;
    const auto r = (size_t) row;
    auto apply = [r, bypassed] (ChannelStrip& s)
    {
        // Switching on a plug-in that was switched off for failing gives it one more try.
        if (auto* hosted = bypassed ? nullptr : dynamic_cast<HostedPluginEffect*> (s.channel().effects()[r].get()))
            hosted->switchOnAgain();
        s.insertsSection.bypassButtons[r].setToggleState (bypassed, juce::dontSendNotification);
        s.channel().engine().insertBypassed[r].store (bypassed);
        s.repaint();
    };
    apply (host.thisStrip());
    const int id = currentIdOf (insertBoxes[r]);
    if (id < 2)
        return;
    // Only where the same effect sits in that row: another effect's bypass means something else.
    for (auto* s : host.linkedStrips())
        if (currentIdOf (s->insertsSection.insertBoxes[r]) == id)
            apply (*s);
}

void InsertsSection::syncFailedPlugin (int k)
{
    const auto slot = (size_t) k;
    auto* hosted = dynamic_cast<HostedPluginEffect*> (channel().effects()[slot].get());
    const bool failedNow = hosted != nullptr && hosted->hasFailed();
    if (failedNow == failureShown[slot])
        return;
    failureShown[slot] = failedNow;
    if (! failedNow)
    {
        if (k < 4 && channel().inserts().pluginLoadId[slot] == 0)
            insertBoxes[slot].setTooltip (helpText ("h.s.insert"));
        return;
    }
    // The slot shows the plug-in switched off, with the reason; the user is told once.
    if (k < 4)
    {
        bypassButtons[slot].setToggleState (true, juce::dontSendNotification);
        insertBoxes[slot].setTooltip (tr ("Switched off: the plug-in's output stayed invalid after three recoveries. Switch it on to try again."));
        host.controlsParent().repaint();
    }
    else
    {
        channel().model().setInsertSlot ((int) slot, channel().insertSlotId ((int) slot), true);
    }
    const auto notice = tr ("Plug-in switched off: ") + hosted->name() + tr (" kept giving invalid output.");
    A11y::announce (notice);
    StripHost::current().showStatusNotice (notice);
}
