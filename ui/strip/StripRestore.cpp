// Restoring a strip: a channel document back into a live strip
// (restoreState), and a settings record into the strip's widgets, effects and
// plug-ins (applySettings). Widgets are set without their change
// notifications; the engine learns the values on the next sync tick, except
// insert effects, which setInsertEffect hands over at once. Hosted plug-ins
// are only requested here: a restore never waits for one, and restoring again
// while a load runs only replaces what that load will apply.
// Message thread.

#include "document/plist/Plist.h"
#include "engine/core/AudioEngine.h"
#include "plugins/HostedPluginEffect.h"
#include "ui/look/ChannelIcons.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>
#include <map>

namespace
{
constexpr int firstHostedCode = 0x40000000;

/** Halves away from zero. */
double roundHalfAway (double v)
{
    return v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5);
}

double clampFinite (double v, double lo, double hi, double fallback)
{
    return std::isfinite (v) ? juce::jlimit (lo, hi, v) : fallback;
}

/** Preset files already compared: full path to (modification time in ms, settings text). */
std::map<juce::String, std::pair<juce::int64, juce::String>>& presetMatchCache()
{
    static std::map<juce::String, std::pair<juce::int64, juce::String>> cache;
    return cache;
}
} // namespace

//==================================================================================================
void ChannelStrip::applySettings (const ChannelSettings& given)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The controls write each value through to the model as they take it: the model's own
    // settings, when given, are read from a copy.
    const ChannelSettings s = given;
    const bool inputCapable = channel().identity().type == Audio || channel().identity().type == Aux;
    const bool bulk = bulkApplyDepth > 0;

    // Routing.
    channel().editIoExtras ([&s, inputCapable] (ChannelModel::IoExtras& x)
                            {
                      x.outputExtra = s.outputExtra;
                      if (inputCapable)
                      {
                          x.extraAppHashes = s.extraAppHashes;
                          x.extraInputIds = s.extraInputIds;
                      }
                      else
                      {
                          x.extraAppHashes.fill (-1);
                          x.extraInputIds.fill (0);
                      }
                      x.appMono = inputCapable && s.appMono; });
    const int in = inputCapable ? (s.inputId < 2 ? 1 : s.inputId) : 17;
    const int out = s.outputId < 2 ? 1 : s.outputId;
    refreshRoutingChoices (in, out, bulk);
    refreshExtraApps();

    // Input gain.
    const auto gain = (float) clampFinite (inputCapable ? s.inputGain : 0.0, inputSection.gainKnob.getMinimum(), inputSection.gainKnob.getMaximum(), 0.0);
    if (! juce::approximatelyEqual (gain, inputSection.gainKnob.getLevel()))
        inputSection.gainKnob.setLevel (gain);

    // MIDI input of an instrument, into the model (the choosers follow it); the port list is
    // read again.
    if (channel().identity().type == Instrument)
    {
        setMidiInput (s.midiPort, s.midiChannel);
        refreshMidiPortMenu();
    }

    // Phase and filters; the handlers refresh the labels and keep low-pass at or above high-pass.
    inputSection.invButton.setToggleState (inputCapable && s.phase, juce::dontSendNotification);
    filterSection.hpfKnob.setValue (clampFinite (s.hpf, 20.0, 20000.0, 20.0), juce::dontSendNotification);
    filterSection.lpfKnob.setValue (clampFinite (s.lpf, 20.0, 20000.0, 20000.0), juce::dontSendNotification);
    filterHandlersQuiet = applyingSettings = true;
    filterChanged (0);
    filterChanged (1);
    filterHandlersQuiet = applyingSettings = false;

    // Sidechain following, into the model, which clamps it (the source is kept as it is); the
    // badges follow it and the engine hears on the next sync tick.
    {
        const auto hpfSidechain = s.hpfSc, lpfSidechain = s.lpfSc;
        channel().model().setFilterSidechain (0, hpfSidechain);
        channel().model().setFilterSidechain (1, lpfSidechain);
    }
    refreshFilterScLive();

    // Pan: no pan callback runs, so linked strips do not follow.
    const bool stereoPan = s.panMode > 0;
    if (stereoPan != faderSection.panKnob.widthMode)
    {
        faderSection.panKnob.widthMode = stereoPan;
        if (stereoPan)
            faderSection.panKnob.width = 100.0f;
        faderSection.panKnob.repaint();
    }
    if (std::isfinite (s.panValue))
        if (const auto pan = (float) juce::jlimit (-100.0, 100.0, roundHalfAway (s.panValue)); pan != faderSection.panKnob.pan)
        {
            faderSection.panKnob.pan = pan;
            faderSection.panKnob.repaint();
        }
    if (std::isfinite (s.panWidth))
        if (const auto width = (float) juce::jlimit (0.0, 100.0, roundHalfAway (s.panWidth)); width != faderSection.panKnob.width)
        {
            faderSection.panKnob.width = width;
            faderSection.panKnob.repaint();
        }

    // Fader, without notification: nothing spreads to linked strips.
    faderSection.lastFaderDb = clampFinite (s.fader, -96.0, 6.0, faderSection.fader.getValue());
    faderSection.fader.setValue (faderSection.lastFaderDb, juce::dontSendNotification);
    faderSection.faderValueBox.repaint();

    // Meter source, into the model (the meter follows it).
    channel().model().setMeterSource (s.meterSrc);
    repaint();
    faderSection.meterOverlay.repaint();

    // Inserts.
    for (int k = 0; k < ChannelSettings::numInserts; ++k)
        applyInsertSlot (k, s);

    // Sends.
    {
        int ids[4];
        for (int i = 0; i < 4; ++i)
            ids[i] = std::max (1, s.sendId[(size_t) i]);
        refreshSendChoices (ids, bulk);
        if (bulk)
            queueListRebuild (this, true);
    }
    for (int i = 0; i < ChannelSettings::numSends; ++i)
    {
        const auto level = (float) clampFinite (s.sendLevel[(size_t) i], -96.0, 12.0, -96.0);
        if (i < 4)
        {
            auto& knob = sendKnobs[(size_t) i];
            const auto clamped = juce::jlimit (knob.getMinimum(), knob.getMaximum(), level);
            if (! juce::approximatelyEqual (clamped, knob.getLevel()))
                knob.setLevel (clamped);
            sendPrePostButtons[(size_t) i].setToggleState (s.sendPre[(size_t) i], juce::dontSendNotification);
            sendMuteButtons[(size_t) i].setToggleState (s.sendMuted[(size_t) i], juce::dontSendNotification);
            if (knob.dimmed != s.sendMuted[(size_t) i])
            {
                knob.dimmed = s.sendMuted[(size_t) i];
                knob.repaint();
            }
        }
        else
        {
            setHiddenSend (i, { std::max (1, s.sendId[(size_t) i]), level, s.sendPre[(size_t) i], s.sendMuted[(size_t) i] });
        }
    }

    // Rows and source lists, unless whoever raised bulkApplyDepth does them at the end.
    if (! bulk)
    {
        slotScrollSuppressed = true;
        updateVisibleInsertSlots (this);
        updateVisibleSendSlots (this);
        slotScrollSuppressed = false;
        refreshSourceListsIfChanged (this);
    }

    // The restored values are the sync's new reference, not edits to spread.
    lastSeenInserts.fill (nullptr);
    writeControlsToModel();
    repaint();
}

void ChannelStrip::applyInsertSlot (int k, const ChannelSettings& s)
{
    const auto slot = (size_t) k;
    const int id = s.insertId[slot];
    const auto& values = s.insertParams[slot];
    const int np = s.insertNp[slot];

    if (id >= 2)
        ensureInsertSlotItem (k, id, s.insertPluginName[slot]);
    setInsertSlotChoice (k, std::max (id, 1), s.insertBypassed[slot]);

    if (id <= 1)
    {
        setInsertEffect (k, nullptr);
        channel().inserts().absentPluginId[slot] = 0;
        channel().inserts().absentPluginState[slot].clear();
        channel().inserts().absentPluginName[slot].clear();
        channel().inserts().absentPresetName[slot].clear();
        return;
    }

    if (id < firstHostedCode)
    {
        if (channel().effects()[slot] == nullptr || channel().effects()[slot]->typeCode() != id)
        {
            auto effect = effectCreator (id);
            if (effect != nullptr)
                if (auto* engine = programEngine)
                    effect->prepare (engine->sampleRate, std::max (1, (int) engine->blockMax));
            setInsertEffect (k, std::move (effect));
        }
        if (auto* effect = channel().effects()[slot].get())
        {
            effect->presetName = s.insertPresetName[slot];
            restoreEffectValues (*effect, values, np);
        }
        return;
    }

    // A pooled reference the pool no longer holds is no state: nothing is applied
    // and the text the slot already has stays.
    bool resolved = true;
    const auto state = HostedPluginEffect::resolveParamString (s.insertPluginState[slot], &resolved);
    const bool holdsIt = channel().effects()[slot] != nullptr && channel().effects()[slot]->typeCode() == id;
    if (! holdsIt)
    {
        if (channel().inserts().pluginLoadId[slot] == id)
        {
            if (resolved)
            {
                channel().inserts().queuedPluginState[slot] = state;
                channel().inserts().absentPluginState[slot] = state;
            }
            channel().inserts().queuedPluginParams[slot] = values;
            channel().inserts().absentPresetName[slot] = s.insertPresetName[slot];
        }
        else if (channel().inserts().absentPluginId[slot] != id)
        {
            startPluginLoad (k, id, s.insertPluginName[slot], state, values, false);
            channel().inserts().absentPresetName[slot] = s.insertPresetName[slot];
        }
    }

    if (auto* hosted = dynamic_cast<HostedPluginEffect*> (channel().effects()[slot].get()))
    {
        if (state.isNotEmpty() && state != hosted->getStateString())
            hosted->setStateString (state);
        hosted->presetName = s.insertPresetName[slot];
        if (hosted->keyParamIndex() >= 0)
            restoreHostedKeyValues (*hosted, values, np);
        channel().inserts().absentPluginId[slot] = 0;
        channel().inserts().absentPluginState[slot].clear();
        channel().inserts().absentPluginName[slot].clear();
        channel().inserts().absentPresetName[slot].clear();
    }
    else if (channel().inserts().pluginLoadId[slot] != id)
    {
        channel().inserts().absentPluginId[slot] = id;
        channel().inserts().absentPluginName[slot] = s.insertPluginName[slot];
        channel().inserts().absentPresetName[slot] = s.insertPresetName[slot];
        if (state.isNotEmpty())
            channel().inserts().absentPluginState[slot] = state;
    }
}

//==================================================================================================
void ChannelStrip::restoreState (const juce::var& doc)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! doc.isObject() || doc.getDynamicObject() == nullptr)
        return;
    // The model reads the document over what the strip holds; the strip then takes the model's
    // state in the order below (the settings first, so the preset match sees them).
    // Where the document is silent the strip keeps its own state as the restore leaves it. The
    // settings are captured only for a partial settings object, which is read over them.
    fillModel (channel().model(), ChannelModel::isPartialSettings (doc.getProperty ("settings", {})) ? ModelFill::everything : ModelFill::allButSettings);
    // Only an instrument takes a MIDI input from a document.
    const auto midiKept = std::make_pair (midiPort(), midiChannel());
    // The controls take the read settings below, in their order: they do not follow the model
    // while it holds them.
    const juce::ScopedValueSetter<bool> restoring (restoringDocument, true);
    const auto restored = channel().model().restoreDocument (doc, numChannelIcons);
    if (channel().identity().type != Instrument)
        setMidiInput (midiKept.first, midiKept.second);
    // A copy: the settings below may clear an editor's size in the model as they change its slot.
    const auto extras = channel().model().extras();

    // The settings, first, so the preset match below sees them.
    applySettings (channel().model().settings());

    // The preset the chooser selects: the document's, or the saved preset the settings match.
    juce::String presetName;
    if (! restored.partial)
        presetName = doc.getDynamicObject()->hasProperty ("preset") ? extras.presetName : matchPresetName();
    if (presetName.isNotEmpty())
        for (int i = 0; i < presetBox.getNumItems(); ++i)
            if (presetBox.getItemText (i) == presetName)
            {
                presetSelectedId = presetBox.getItemId (i);
                presetBox.setSelectedId (presetSelectedId, juce::dontSendNotification);
                refreshPresetTooltip (this);
                break;
            }
    // The model names the preset the chooser shows (the document's may not be in the list).
    writePresetToModel();

    // The editor windows' sizes.
    if (restored.editorSizes)
        for (int k = 0; k < (int) extras.editorSizes.size(); ++k)
            channel().model().setEditorSize (k, extras.editorSizes[(size_t) k]);

    // Identity: the model read the name, colour and icon the document gives (keeping its
    // own where it is silent), the group and hidden flag; the accessible titles follow the name.
    refreshAccessibleTitles();

    // Links: the model read them with the document and holds them.

    // The four buttons: mute, solo, safe and arm.
    if (restored.switches)
    {
        const auto& sw = channel().model().switches();
        faderSection.muteButton.setToggleState (sw.mute, juce::dontSendNotification);
        faderSection.soloButton.setToggleState (sw.solo, juce::dontSendNotification);
        faderSection.safeButton.setToggleState (sw.safe, juce::dontSendNotification);
        faderSection.armButton.setToggleState (sw.arm, juce::dontSendNotification);
    }
    repaint();

    // The model holds the settings it read and what the strip took of the rest (the preset it matched).
    fillModel (channel().model(), ModelFill::allButSettings);
}

juce::String ChannelStrip::matchPresetName() const
{
    const auto current = ChannelSettings::compactText (writeSettings (captureSettings()));
    auto& cache = presetMatchCache();
    for (const auto& file : presetFolder().findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*.plist"))
    {
        const auto path = file.getFullPathName();
        const auto modified = path.isEmpty() ? (juce::int64) 0 : file.getLastModificationTime().toMilliseconds();
        auto found = cache.find (path);
        if (found == cache.end() || found->second.first != modified)
        {
            const auto object = readPlistFile (file);
            const auto text = object.isObject() ? ChannelSettings::compactText (writeSettings (readSettings (object))) : juce::String();
            found = cache.insert_or_assign (path, std::make_pair (modified, text)).first;
        }
        if (found->second.second.isNotEmpty() && found->second.second == current)
            return file.getFileNameWithoutExtension();
    }
    return {};
}
