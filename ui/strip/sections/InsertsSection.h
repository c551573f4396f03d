#pragma once

// ui/strip/sections: the insert section of a channel strip: the four shown slot choosers with
// their bypass switches, the content and viewport they scroll in (with the OUTS button of an
// Instrument), what the slots show (the choices, the loads under way, the failures), and the
// slots' editor windows and the key sources they offer (InsertEditors.cpp). The channel makes,
// loads, publishes and retires the slots' effects (Channel::setInsertEffect, startPluginLoad, and
// its tick); the section is the channel's InsertSlotsView, told of what changes there, and shows
// it. The controls stay the strip's children, so that the strip's presses on the painted surface,
// its focus order and what assistive technology sees of it are the strip's own; the section
// titles them, sets their help and lays them out in the band the strip's layout gives it, and
// the strip paints the band and wires their gestures.
// The section works on its channel and asks the rest of its strip through a small host (the
// strip's SectionHosts): the parent of its controls, the menu commands and the row count and
// the loop test. A bypass or a slot choice made here reaches the linked channels through the
// mixer model (LinkedEdits), and their strips follow their models.
// Message thread.

#include "engine/core/EngineChannel.h"
#include "mixer/Channel.h"
#include "ui/strip/InsertSlotBox.h"
#include "ui/strip/SmoothViewport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ChannelStrip;
class InsertEffect;
struct KeyOption;

class InsertsSection final : private InsertSlotsView
{
public:
    /** What the section asks of the strip it belongs to. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip as a component: the parent of the section's controls, repainted and laid out
            again with them, whose screen place an editor window is put beside and whose parent
            holds the strips offered as key sources. */
        virtual juce::Component& controlsParent() = 0;
        /** The strip itself: its place names the mixer model whose linked channels take a
            choice or a bypass made here, it is left out of the key sources it offers, and what
            outlives a message loop turn (a plug-in load, an editor's callbacks) finds it gone
            through a SafePointer. */
        virtual ChannelStrip& thisStrip() = 0;
        /** The strip's routing-loop test (StripRoutingGraph::wouldCreateLoop). */
        virtual bool wouldCreateLoop (int kind, int slot, int value, int keySlot, int keySource) const = 0;
        /** Runs the command item id of slot's chooser menu; false when id is a slot choice. */
        virtual bool runInsertMenuCommand (int slot, int id) = 0;
        /** Renews how many insert rows the strip shows. */
        virtual void updateInsertRows() = 0;
        /** Hands a gesture's edit of this channel to the mixer model it is in (MixerModel::apply),
            which writes it and spreads it to the linked channels (a slot's choice where that
            slot offers it, a bypass where the same effect sits); to the channel alone when it
            is in none. */
        virtual void applyEdit (const ChannelEdit& edit) = 0;
    };

    /** The section of channel in the strip host answers for; both outlive it. The section shows
        the channel's slots until it goes. */
    InsertsSection (Channel& channel, Host& host);
    ~InsertsSection() override;

    /** The channel whose slots the section shows (it answers what the slots hold). */
    const Channel& shownChannel() const noexcept { return channelRef; }

    /** Sets the controls up, the viewport (the strip's child) over the content that holds the
        OUTS button and each slot's chooser and bypass switch, in that order; the strip adds the
        bypass switches' hover relays and learn names. */
    void addControlsTo();

    // ---- children ---------------------------------------------------------------------------------
    std::array<InsertSlotBox, 4> insertBoxes;
    std::array<juce::TextButton, 4> bypassButtons;
    std::array<std::unique_ptr<juce::Component>, 4> insertWindows;
    juce::Component insertContent;
    juce::TextButton outsButton;
    SmoothViewport insertViewport;
    /** The shown slots' rows in the strip's coordinates, as the last layout placed them. */
    std::array<juce::Rectangle<int>, 4> insertSlotAreas;

    // ---- the slots' choices (the channel makes, loads and places their effects) ---------------------
    /** Shows the warning of a plug-in that did not load; DialogUtil's box by default. */
    static std::function<void (const juce::String& title, const juce::String& message)> warningBox;
    /** Places id and its bypass in insert slot k (Channel::placeInsertSlot) and shows them in a
        shown slot's chooser and switch, no notifications. */
    void setInsertSlotChoice (int k, int id, bool bypassed);
    /** Adds an item for id (with the plug-in's name when known) to slot k's chooser when it lacks one. */
    void ensureInsertSlotItem (int k, int id, const juce::String& pluginName);

    // ---- the slots' state ---------------------------------------------------------------------------
    /** A shown slot's chooser changed (its change handler): menu commands are run, an emptied
        slot forgets its bypass, editor size and missing plug-in (Channel::forgetEmptiedSlot),
        and a choice the user made is an edit the mixer model carries to the same slot of the
        linked channels that offer it (LinkedEdits::spreadSlotChoice), which is announced. */
    void insertSlotChanged (int slot);
    /** Renews how many insert rows the strip shows from the slots in use. */
    void updateVisibleInsertRowsFromSlots();
    /** Sets insert row's bypass on the channel and on the linked channels holding the same effect
        in that row (an edit the mixer model spreads); the buttons follow their models. */
    void setInsertBypass (int row, bool bypassed);

    // ---- following the model (SectionFollow.cpp) ---------------------------------------------
    /** Brings slot k's (0..3) chooser to the model's choice, without its notification, where its
        list holds it (else the list's next fill shows it). */
    void showChoice (int k);
    /** Brings the slots' bypass buttons to the model's, without their notifications; the strip
        is repainted when one moved. */
    void showBypass();
    /** Announces the title and state of each slot's bypass button whose bypass the model's
        settings hold but before did not (the model has set it, Channel::runEdit, and spread it,
        MixerModel::apply). */
    void followBypass (const ChannelSettings& before);
    /** Shows the model's choice of slot k (0..3) in its chooser, and makes each pick of it call
        the model's setter as the chooser takes it. */
    void startChoiceInModel (int k);
    /** Slots whose box was opened by the user since their last change. */
    std::array<bool, 4> insertChosenByUser {};
    /** Slots whose next made effect opens no editor (a choice copied from a linked channel). */
    std::array<bool, EngineChannel::numInserts> suppressEditorOpen {};
    /** Insert rows shown; each strip counts its own boxes. */
    int visibleInsertRows = 1;
    int lastUsedInsertSlot = -1;

    // ---- editor windows (InsertEditors.cpp) ----------------------------------------------------------
    /** Opens slot n's editor window, or brings the open one to the front; false without an effect. */
    bool openInsertEditor (int n);
    /** Deletes slot n's editor window, if any, and clears the slot's "fxOpen" mark. */
    void closeInsertEditor (int n);
    /** Remembered editor window size (width, height) of insert slot k (0..3), the model's; 0 x
        0 for none. */
    std::pair<int, int> insertEditorSize (int k) const { return channel().model().extras().editorSizes[(size_t) std::clamp (k, 0, 3)]; }
    /** Editor window position to reuse (screen top-left) and the millisecond counter until which. */
    std::array<juce::Point<int>, 4> editorPositions {};
    std::array<juce::uint32, 4> editorPositionUntil {};
    /** The millisecond counter the remembered editor positions compare with; tests replace it. */
    static std::function<juce::uint32()> editorClock;
    /** The key-source choices an editor of slot n offers: Internal, the other Audio, Instrument
        and Aux strips beside this one, Sum buses 1-4 (or up to the current one) and the buses
        channels own; choices that would make a loop are marked unavailable. */
    std::vector<KeyOption> keyOptionsForSlot (int n) const;

    // ---- titles, help, marks and layout (InsertsSectionTitles.cpp, InsertsSectionLayout.cpp) -------
    /** Titles the slots' choosers and bypass switches after the channel and the slot's number. */
    void setTitles (const juce::String& channelName);
    /** Sets the tooltips by help key in the current language (a slot whose plug-in is loading
        keeps its loading tooltip), and the same text as the choosers' and switches' descriptions. */
    void setHelp();
    /** Whether shown slot k (0..3) holds a choice. */
    bool slotInUse (int k) const { return insertBoxes[(size_t) k].inUse(); }
    /** Shows slot k (0..3) switched off (mark above 0) or not (SectionMarks.cpp). */
    void markSlotOff (int k, int mark);
    /** Sets how many rows the layout shows: mixerRows when given (a strip in a container shows
        the mixer-wide count), else as many as this strip's slots in use need. */
    void setVisibleRows (std::optional<int> mixerRows);
    /** Whether the slots' view hides rows: 1 above, 2 below, 3 both, 0 none. */
    int scrollHint() const;
    /** Places the viewport in area (the strip's insert band, in its coordinates) and the shown
        rows' choosers and bypass switches in the content, notes the rows' places, and shows the
        viewport when shown is set. The bypass switches stay transparent to the mouse: the
        strip's presses on the slot find them. */
    void layOut (juce::Rectangle<int> area, bool shown);

private:
    Channel& channel() const noexcept { return channelRef; }

    // What the channel tells of its slots (InsertSlotsView).
    void slotEffectLeaving (int k) override;
    void slotEffectPlaced (int k) override;
    void builtInMadeForChoice (int k) override;
    bool opensEditorOnArrival (int k) const override;
    void pluginLoadStarted (int k) override;
    void pluginLoadEnded (int k) override;
    void openEditor (int k) override;
    void pluginLoadFailed (int k, const juce::String& hostName) override;
    void hostedFailureChanged (int k, bool failed, const juce::String& pluginName) override;
    void slotContentArriving (int k, int id, const juce::String& name) override;
    void slotContentPlaced (int k) override;
    void slotsRearranged() override;
    void slotChosenByLink (int k, int id) override;

    Channel& channelRef;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (InsertsSection)
};
