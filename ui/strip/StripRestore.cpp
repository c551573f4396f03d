// The strip's document, restoring: a channel document back into a live strip
// (StripDocument::restoreState), and a settings record applied to the
// strip's channel (applySettings, through ChannelPreset), each shown by the
// strip afterwards. Widgets are set without their change notifications; the
// engine learns the values on the next sync tick, except insert effects,
// which the channel restores and hands over at once
// (Channel::restoreInsertEffect): a restore never waits for a hosted plug-in.
// Message thread.

#include "document/plist/Plist.h"
#include "mixer/ChannelPreset.h"
#include "mixer/ModelMixerHost.h"
#include "ui/look/ChannelIcons.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

#include <cmath>
#include <map>

namespace
{
/** Preset files already compared: full path to (modification time in ms, settings text). */
std::map<juce::String, std::pair<juce::int64, juce::String>>& presetMatchCache()
{
    static std::map<juce::String, std::pair<juce::int64, juce::String>> cache;
    return cache;
}
} // namespace

//==================================================================================================
void StripDocument::applySettings (const ChannelSettings& given)
{
    JUCE_ASSERT_MESSAGE_THREAD
    ChannelPreset::apply (channel, given, host.liveMasters());
    showSettings();
}

void StripDocument::showSettings()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The channel holds the settings: the controls show them without their notifications, so
    // nothing spreads to linked channels and nothing goes back into the channel. The routing lists
    // and the send choosers are filled for them (a list keeps its choice to what it offers).
    const auto& s = channel.settings();
    const bool inputCapable = channel.identity().type == ChannelStrip::Audio || channel.identity().type == ChannelStrip::Aux;
    const bool bulk = ChannelStrip::bulkApplyDepth > 0;

    // Routing.
    const int in = inputCapable ? (s.inputId < 2 ? 1 : s.inputId) : 17;
    const int out = s.outputId < 2 ? 1 : s.outputId;
    routingLists.refreshRoutingChoices (in, out, bulk);
    routingLists.refreshExtraApps();
    if (channel.identity().type == ChannelStrip::Instrument)
        routingLists.refreshMidiPortMenu();

    // The single controls (the switches are shown below only where the document gives them);
    // the filters' labels as their handlers renew them (no hold of the live labels starts), the
    // sidechain badges and the meter source.
    if (fader.fader.getValue() != s.fader)
        fader.fader.setValue (s.fader, juce::dontSendNotification);
    fader.faderValueBox.repaint();
    fader.showPan (s);
    input.showModel();
    filters.showModel();
    applyingSettings = true;
    filters.filterChanged (0);
    filters.filterChanged (1);
    applyingSettings = false;
    follow.refreshFilterScLive();
    host.repaintStrip();
    fader.meterOverlay.repaint();

    // The shown slots' choices (a slot's effect listed when its chooser lacks it) and bypass.
    for (int k = 0; k < ChannelSettings::numShownSlots; ++k)
    {
        inserts.ensureInsertSlotItem (k, s.insertId[(size_t) k], s.insertPluginName[(size_t) k]);
        inserts.showChoice (k);
    }
    inserts.showBypass();

    // Sends.
    {
        int ids[4];
        for (int i = 0; i < 4; ++i)
            ids[i] = std::max (1, s.sendId[(size_t) i]);
        sends.refreshSendChoices (ids, bulk);
        if (bulk)
            host.queueSendListRebuild();
    }
    sends.showModel();
    for (size_t i = 0; i < sends.sendMuteButtons.size(); ++i)
        if (sends.sendMuteButtons[i].getToggleState() != s.sendMuted[i])
            sends.sendMuteButtons[i].setToggleState (s.sendMuted[i], juce::dontSendNotification);

    // Rows and source lists, unless whoever raised bulkApplyDepth does them at the end.
    if (! bulk)
        host.renewRowsAndSourceLists();

    // The restored values are the sync's new reference, not edits to spread.
    channel.forgetLastSeenInserts();
    host.repaintStrip();
}

void StripDocument::showFilterSet (int filter)
{
    filters.filterChanged (filter);
}

void StripDocument::applyInsertSlot (int k, const ChannelSettings& s)
{
    // The chooser shows the slot's id (with an item for it) and the model takes it with the
    // bypass; the channel makes, prepares, loads and fills the effect.
    const auto slot = (size_t) k;
    const int id = s.insertId[slot];
    if (id >= 2)
        inserts.ensureInsertSlotItem (k, id, s.insertPluginName[slot]);
    inserts.setInsertSlotChoice (k, std::max (id, 1), s.insertBypassed[slot]);
    channel.restoreInsertEffect (k, s);
}

//==================================================================================================
void StripDocument::restoreState (const juce::var& doc)
{
    restoreShown (doc, [this, &doc]
                  { return ModelMixerHost::restoreChannel (channel, doc, numChannelIcons); });
}

void StripDocument::restoreShown (const juce::var& doc, const std::function<ChannelModel::Restored()>& restore)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! doc.isObject() || doc.getDynamicObject() == nullptr)
        return;
    // The channel reads the document over what it holds, as the controls hold values; the strip
    // then shows the channel's state in the order below (the settings first, so the preset match
    // sees them). Where the document is silent the channel keeps its own. The controls do not
    // follow the channel while it takes the document: they take its settings below, in their
    // order.
    const juce::ScopedValueSetter<bool> restoring (restoringDocument, true);
    const auto restored = restore();
    // A copy: the settings below may clear an editor's size in the model as they change its slot.
    const auto extras = channel.model().extras();

    // The settings, first, so the preset match below sees them.
    showSettings();

    // The preset the chooser selects: the document's, or the saved preset the settings match.
    juce::String presetName;
    if (! restored.partial)
        presetName = doc.getDynamicObject()->hasProperty ("preset") ? extras.presetName : matchPresetName();
    if (presetName.isNotEmpty())
        for (int i = 0; i < presetBox.getNumItems(); ++i)
            if (presetBox.getItemText (i) == presetName)
            {
                presets.presetSelectedId = presetBox.getItemId (i);
                presetBox.setSelectedId (presets.presetSelectedId, juce::dontSendNotification);
                host.refreshPresetTooltip();
                break;
            }
    // The model names the preset the chooser shows (the document's may not be in the list).
    sync.writePresetToModel();

    // The editor windows' sizes.
    if (restored.editorSizes)
        for (int k = 0; k < (int) extras.editorSizes.size(); ++k)
            channel.editExtras ([k, size = extras.editorSizes[(size_t) k]] (ChannelModel::Extras& x)
                                { x.editorSizes[(size_t) k] = size; });

    // Identity: the model read the name, colour and icon the document gives (keeping its
    // own where it is silent), the group and hidden flag; the accessible titles follow the name.
    identity.refreshAccessibleTitles();

    // Links: the model read them with the document and holds them.

    // The four buttons: mute, solo, safe and arm.
    if (restored.switches)
    {
        const auto& sw = channel.model().switches();
        fader.muteButton.setToggleState (sw.mute, juce::dontSendNotification);
        fader.soloButton.setToggleState (sw.solo, juce::dontSendNotification);
        fader.safeButton.setToggleState (sw.safe, juce::dontSendNotification);
        fader.armButton.setToggleState (sw.arm, juce::dontSendNotification);
    }
    host.repaintStrip();
}

juce::String StripDocument::matchPresetName() const
{
    const auto current = ChannelSettings::compactText (Channel::writeSettings (channel.captureSettings()));
    auto& cache = presetMatchCache();
    for (const auto& file : presets.presetFolder().findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*.plist"))
    {
        const auto path = file.getFullPathName();
        const auto modified = path.isEmpty() ? (juce::int64) 0 : file.getLastModificationTime().toMilliseconds();
        auto found = cache.find (path);
        if (found == cache.end() || found->second.first != modified)
        {
            const auto object = readPlistFile (file);
            const auto text = object.isObject() ? ChannelSettings::compactText (Channel::writeSettings (Channel::readSettings (object))) : juce::String();
            found = cache.insert_or_assign (path, std::make_pair (modified, text)).first;
        }
        if (found->second.second.isNotEmpty() && found->second.second == current)
            return file.getFileNameWithoutExtension();
    }
    return {};
}
