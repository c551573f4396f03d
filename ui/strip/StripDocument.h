#pragma once

// ui/strip: what a strip takes of its channel's document and settings: a
// channel document restored into the strip's controls, effects and plug-ins
// (restoreState, after the channel took it), and a settings record applied to
// them (applySettings). Capturing the settings and
// writing the document need no view: they are the channel's
// (Channel::captureSettings, Channel::writeIdentity). The strip holds one, made
// over its channel, the sections and parts a restore sets and a narrow host for
// the rest. Message thread.

#include "mixer/ChannelModel.h"
#include "mixer/ChannelSettings.h"

#include <juce_core/juce_core.h>

#include <functional>

class Channel;
class FaderSection;
class FilterSection;
class InputSection;
class InsertsSection;
class PresetComboBox;
class SendsSection;
class StripFollow;
class StripIdentity;
class StripPresets;
class StripRoutingLists;
class StripSync;

class StripDocument
{
public:
    /** What a restore asks of its strip beyond its sections and parts. */
    struct Host
    {
        virtual ~Host() = default;
        /** Repaints the whole strip. */
        virtual void repaintStrip() = 0;
        /** Queues a rebuild of the strip's send lists (a bulk apply's: whoever raised it runs
            the queue at the end). */
        virtual void queueSendListRebuild() = 0;
        /** Renews the strip's visible insert and send rows, with their views held where they
            are, then its source lists where they changed. */
        virtual void renewRowsAndSourceLists() = 0;
        /** Renews the preset chooser's tooltip for the preset it shows. */
        virtual void refreshPresetTooltip() = 0;
        /** The highest Master still in the strip's mixer (ChannelRouting::liveMasters). */
        virtual int liveMasters() const = 0;
    };

    /** Over the strip's channel, its sections, its preset chooser and parts, and its host; all
        outlive this. Only references are kept here: the sync, the follow and the routing lists
        are made after this. */
    StripDocument (Channel& channel, InputSection& input, FilterSection& filters, InsertsSection& inserts, SendsSection& sends,
                   FaderSection& fader, PresetComboBox& presetBox, StripPresets& presets, StripIdentity& identity,
                   StripSync& sync, StripFollow& follow, StripRoutingLists& routingLists, Host& host)
        : channel (channel), input (input), filters (filters), inserts (inserts), sends (sends), fader (fader),
          presetBox (presetBox), presets (presets), identity (identity), sync (sync), follow (follow),
          routingLists (routingLists), host (host)
    {
    }

    // ---- restoring (StripRestore.cpp) ------------------------------------------------------------
    /** Applies a channel document: the channel takes it (ModelMixerHost::restoreChannel), then
        the strip shows it (restoreShown); anything that is not an object is ignored. */
    void restoreState (const juce::var& document);
    /** Runs restore, which puts document into the channel, with the controls held as they are,
        then shows what the channel holds: the controls, routing lists, insert slots and sends
        show the channel's settings (showSettings), the preset chooser the document's preset (or the saved
        preset the settings match), the buttons the switches. */
    void restoreShown (const juce::var& document, const std::function<ChannelModel::Restored()>& restore);
    /** Applies a settings record to the strip's channel (ChannelPreset: its model, effects and
        plug-ins), then shows what the channel took (showSettings). */
    void applySettings (const ChannelSettings& settings);
    /** Shows the settings the channel holds: the controls, the routing lists, the shown slots'
        choices and bypass and the sends (restoreShown, after the channel took a document). */
    void showSettings();
    /** The preset whose file holds the current settings (first in listing order), or empty. */
    juce::String matchPresetName() const;
    /** The inserts' part of applySettings for one insert slot (0..7). */
    void applyInsertSlot (int k, const ChannelSettings& settings);
    /** After a filter knob (0 high-pass, 1 low-pass) was set to its model's value without its
        notification: its labels and the hold of its live label, as its handler renews them. */
    void showFilterSet (int filter);

    /** Set while a restore sets the controls itself: they do not follow the model meanwhile. */
    bool restoringDocument = false;
    /** Set while applySettings runs the filters' handlers: no hold of the live labels starts. */
    bool applyingSettings = false;

private:
    Channel& channel;
    InputSection& input;
    FilterSection& filters;
    InsertsSection& inserts;
    SendsSection& sends;
    FaderSection& fader;
    PresetComboBox& presetBox;
    StripPresets& presets;
    StripIdentity& identity;
    StripSync& sync;
    StripFollow& follow;
    StripRoutingLists& routingLists;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripDocument)
};
