#pragma once

// ui/strip: the channel strip, the on-screen strip of one mixer channel
// (preset bar, input row, filters, insert and send slots, output, pan, fader
// with its meter, mute / solo / safe / arm, name and icon); the strip-wide view
// settings (section order, visibility and sizes, faders as knobs), the strip
// selection with the channel commands, and the clipboards are classes beside
// it (StripView, StripSelection, StripClipboard). A strip is a view over
// a Channel (ui/strip/state: the channel's model and its engine record, which
// the strip registers with the engine); it depends on the engine, ui/look and
// ui/controls.
// Everything here runs on the message thread; the engine record is the only
// thing the audio thread reaches, through the engine's lists.
//
// Design note
// -----------
// The strip is a stack of sections whose heights trade with one another so
// that strips with the same height and view settings line up section by
// section: resized (ChannelStripLayout.cpp) first computes every section's
// rectangle in two passes (heights, then the section order), then places the
// children inside their sections. paint (ChannelStripPaint.cpp) and
// paintOverChildren draw only from those rectangles. Some sections are views
// of their own (ui/strip/sections: the input band, InputSection, the filter
// band, FilterSection, and the output band, OutputSection), children of the strip over their band that
// hold that band's controls, lay them out and paint the band; they take no
// presses themselves, so a press on their painted surface is the strip's, and
// the strip's paintOverChildren draws over them as over its other children.
// The meter bars are a separate component (the fader section's MeterOverlay)
// in the strip's parent so that the 30 Hz level updates repaint only the
// meter column.
//
// The program-wide view state (StripView) and the selection
// (StripSelection) are shared by every strip, and
// a change re-lays out all strips; the program around the strips hears of
// such changes, and answers for the Output Router, through StripHost.
// Callbacks that run later (proxy actions, routing changes) are posted with a
// SafePointer and skipped when the strip is gone.
//
// The strip's menus, its routing pickers, lists and loop test, and its preset
// dialogs are classes of their own, one member each, made with the strip and
// reaching back to it: StripRoutingMenus, StripRoutingLists, StripRoutingGraph,
// StripScPanel, StripInsertMenus, StripLearnMenus, StripAreaMenus,
// StripContextMenu (with its Shift+F10 key), StripPresetDialogs, StripSlots
// (the insert slots' actions and transfers) and StripSlotSwitches (the rows'
// bypass and mute switches and the toggle swipe); so are its presses
// (StripPresses: what a press grabs, lifts and drags, which the strip's mouse
// overrides forward to) and its in-place editors (StripEditors).
// The controls of the pan, fader and control sections (pan, fader, value box,
// meters, mute, solo, safe, arm), their levels and their placing in those
// sections are FaderSection's (ui/strip/sections); they stay the strip's
// children, and the strip paints the sections' panels beneath them.
// The web remote's and learned controls' entry points are a StripRemote over
// the strip's channel, with the strip as its host; the "channel." and
// "master." key commands on a list of strips are StripKeyCommands.

#include "engine/core/EngineChannel.h"
#include "ui/controls/A11yProxy.h"
#include "ui/controls/ArrowSafeComboBox.h"
#include "ui/controls/IconPicker.h"
#include "ui/controls/ListRebuildQueue.h"
#include "ui/controls/SendLevelKnob.h"
#include "ui/strip/MirroredValue.h"
#include "ui/strip/RoutingListModel.h"
#include "ui/strip/StripAreaMenus.h"
#include "ui/strip/StripClipboard.h"
#include "ui/strip/StripContextMenu.h"
#include "ui/strip/StripEditors.h"
#include "ui/strip/StripInsertMenus.h"
#include "ui/strip/StripLearnMenus.h"
#include "ui/strip/StripParts.h"
#include "ui/strip/StripPresetDialogs.h"
#include "ui/strip/StripPresses.h"
#include "ui/strip/StripRemote.h"
#include "ui/strip/StripRoutingGraph.h"
#include "ui/strip/StripRoutingLists.h"
#include "ui/strip/StripRoutingMenus.h"
#include "ui/strip/StripScPanel.h"
#include "ui/strip/StripSelection.h"
#include "ui/strip/StripSlotSwitches.h"
#include "ui/strip/StripSlots.h"
#include "ui/strip/StripView.h"
#include "ui/strip/sections/FaderSection.h"
#include "ui/strip/sections/FilterSection.h"
#include "ui/strip/sections/InputSection.h"
#include "ui/strip/sections/OutputSection.h"
#include "ui/strip/state/Channel.h"
#include "ui/strip/state/ChannelModel.h"
#include "ui/strip/state/ChannelSettings.h"
#include "ui/strip/state/IoNames.h"
#include "ui/strip/state/MeterLaw.h"
#include "ui/strip/state/RouteNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class InsertEffect;
struct KeyOption;

class ChannelStrip : public ListRebuildTarget,
                     public IconStripSide,
                     public juce::TooltipClient,
                     private ChannelModel::Listener,
                     private InputSection::Host,
                     private FilterSection::Host,
                     private OutputSection::Host,
                     private StripRemote::Host
{
public:
    enum ChannelType
    {
        Audio = 0,
        Instrument = 1,
        Aux = 2,
        Group = 3,
        Master = 4
    };

    //==============================================================================================
    // Child classes.

    /** The pre/post switch of a send, or (muteStyle) its mute button. */
    class PrePostButton : public juce::Button
    {
    public:
        explicit PrePostButton (const juce::String& text) : juce::Button (text) {}
        bool muteStyle = false;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    using ScChip = FilterSection::ScChip;

    /** The chooser of an insert or send slot (ChannelStripParts.cpp). It opens its menu on the release
        of a plain click, not on the press; a press that moves 5 px drags the slot's content
        instead; Shift-, right- and text-part clicks go to the strip's hooks, a Command press
        (Ctrl here) to the base's Command hooks. Id 1 is the empty slot. */
    class InsertSlotBox : public ArrowSafeComboBox
    {
    public:
        InsertSlotBox();
        ~InsertSlotBox() override;
        std::function<void()> onBeforePopup;
        /** A plain click released on the text part of a non-empty box; true: handled, no menu. */
        std::function<bool()> onSlotClick;
        /** A right click; true: handled. */
        std::function<bool()> onSlotMenu;
        std::function<void (const juce::MouseEvent&)> onSlotDragStart, onSlotDragMove, onSlotDrop;
        std::function<void()> onShiftClick;
        /** The release of a plain click, before the menu decision. */
        std::function<void()> onClickRelease;

        /** The distance a press moves before it drags, and the width of the arrow part. */
        static constexpr int dragThreshold = 5;
        static constexpr int arrowWidth = 18;

        bool inUse() const { return getSelectedId() >= 2; }

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void showPopup() override;

    private:
        juce::Point<int> pressPos;
        bool dragging = false;
        bool pressed = false;
    };

    /** Calls its callback on mouse enter and exit of the component it listens to. */
    class HoverRelay : public juce::MouseListener
    {
    public:
        std::function<void()> callback;
        void mouseEnter (const juce::MouseEvent&) override { call(); }
        void mouseExit (const juce::MouseEvent&) override { call(); }

    private:
        void call()
        {
            if (callback != nullptr)
                callback();
        }
    };

    using FilterScSettings = ChannelSettings::FilterSc;

    struct StackLevel
    {
        int stackId = 0;
        bool opens = false;
        bool closes = false;
    };

    //==============================================================================================
    /** A strip over a new channel of that type and number, named, coloured and iconed as such
        a channel is by default. */
    ChannelStrip (ChannelType type, int index);
    /** A strip over a channel that exists (not null), which it shares. */
    explicit ChannelStrip (std::shared_ptr<Channel> channel);
    ~ChannelStrip() override;

    static juce::String defaultName (int type, int index);
    static juce::uint32 defaultColour (int type);
    static int defaultIcon (int type);
    /** Effects whose tail rings on after they leave a slot or their channel goes: Reverb (5),
        Delay (6), Gate Reverb (38), Non-Lin Reverb (39), Vocal Reverb (40) and the strip
        effect's Studio Vocal Reverb kind (41). */
    static bool ringsOn (int typeCode) noexcept;

    // ---- owner hooks ---------------------------------------------------------------------------
    std::function<void()> onToggleVcaCollapsed, onRemoveFromFolderOrVca;
    std::function<void()> onToggleInstrumentOutputs, onSumSelected, onDissolveStack, onToggleStackCollapsed,
        onPutSelectedInFolder, onRemoveFromVca, onPutSelectedUnderVca;
    std::function<void (int)> onCreateAux, onCreateGroup;
    std::function<void()> onAddChannel, onDeleteChannel, onDuplicateChannel;
    std::function<void (ChannelStrip*)> onShowInstrumentOutputs, onStripDragStart;
    std::function<void (ChannelStrip*, juce::Point<int>)> onStripDragMove, onStripDrop;

    // ---- identity and links ---------------------------------------------------------------------
    // How the channel sits among the others is its model's (ChannelModel::Links): callers read
    // it through the channel (channel().links()) and set it there (Channel::setLink; a change
    // notifies the model's listeners and moves its change count; the same value changes nothing).
    /** VCA level applied to this member in dB; 1000 = none. */
    double vcaLevelDb = 1000.0;

    // What the channel is, is its model's too (ChannelModel::Identity): its type (a
    // ChannelType) and number, fixed when the strip is made, the channel's name (not the
    // component's), colour, icon, group (0 none) and whether it is hidden. Callers set them
    // through the channel (Channel::setIdentityField), which writes the model and does nothing
    // more; setChannelName also renews the accessible titles and repaints. They read them there
    // too (channel().identity()); the icon picker reads the icon here.
    int iconId() const noexcept override { return channel().model().identity().icon; }

    // ---- layout results --------------------------------------------------------------------------
    juce::Rectangle<int> presetArea, inputArea, filterArea, hpfCell, lpfCell, hpfTextArea, lpfTextArea, insertArea,
        sendsArea, outputArea, panArea, faderArea, controlArea, latencyArea, nameArea, groupArea;
    // iconArea and iconPreviewId (the icon under the mouse in the picker) are IconStripSide's.
    juce::Rectangle<int> monoStereoArea;
    std::array<juce::Rectangle<int>, 4> insertSlotAreas;

    // ---- the channel model ----------------------------------------------------------------------
    /** The channel this strip is a view over: its model (the channel's state without the view)
        and its engine record. The strip shares its ownership, so the channel outlives the strip.
        The controls the engine sync reads write their values through to the model's live
        values as they are set (attachSyncedControls), which are the settings' values of those
        controls, so a tick and a capture read the model; the links and the identity are the
        model's alone (callers read them through the channel, links() and identity(), and set
        them there); the strip renews the switches and preset from its own members when it writes
        or restores the channel document (the model writes and reads the document), and after
        a restore it holds what the strip took. Remote and learned changes are the model's to
        make: the strip listens and its controls follow (StripRemote). The MIDI input,
        the filters' sidechain following, the meter source and the eight sends live in the
        model alone, and what shows them follows every change of them (showModelSettings); a
        shown send's controls write each change through to it. The insert slots' effects and
        the plug-in load bookkeeping are the model's too (Channel::inserts), and a capture reads
        them there. Declared before the controls, so the channel outlives them. The strip's
        constness does not reach the channel (a const strip's channel is still changed by the
        sync and the loads). */
    Channel& channel() const noexcept { return *channelHolder; }
    const std::shared_ptr<Channel> channelHolder;
    /** The MIDI input of an instrument (the model's): port identifier ("*" all, empty none)
        and channel 1..16 (0 all). */
    const juce::String& midiPort() const noexcept { return channel().model().settings().midiPort; }
    int midiChannel() const noexcept { return channel().model().settings().midiChannel; }
    /** Sets the MIDI input in the model; the choosers follow. */
    void setMidiInput (const juce::String& port, int channelNumber) { channel().model().setMidiInput (port, channelNumber); }
    // The filters' sidechain following (Channel::filterSc), the meter source (0 input, 1 pre
    // fader, 2 post fader; set through the model, and the strip and its meter repaint), the
    // further device inputs (0 none), captured applications (-1 none), application mono and
    // further outputs (0 none; changed through Channel::editIoExtras) are the model's settings,
    // read through the channel (channel().settings()).
    /** Send k (0..7) as the model holds it: 1-4 shown (their controls write it), 5-8 hidden. */
    ChannelModel::Send channelSend (int k) const noexcept { return channel().model().send (k); }
    /** Whether send k (0..7) is muted (the model's); a shown send's knob is drawn dimmed. */
    bool sendMuted (int k) const noexcept { return channel().model().send (k).muted; }
    /** Sets hidden send k (4..7) in the model, the only place it lives (the engine hears on the
        next sync tick); a shown send is set through its controls, and any other k is ignored. */
    void setHiddenSend (int k, const ChannelModel::Send& value)
    {
        if (k >= ChannelSettings::numShownSlots)
            channel().model().setSend (k, value);
    }

    // ---- children ---------------------------------------------------------------------------------
    PresetComboBox presetBox;
    juce::TextButton presetPrevButton { "<" }, presetNextButton { ">" };
    /** The input band: its choosers, gain, phase and mono buttons, and its painting. */
    InputSection inputSection { *this, channel().model() };
    /** The filter band: the knobs, their live labels and sidechain chips, and its painting. */
    FilterSection filterSection { *this, channel().model(), hpfTextArea, lpfTextArea };
    std::array<InsertSlotBox, 4> insertBoxes;
    std::array<juce::TextButton, 4> bypassButtons;
    std::array<HoverRelay, 8> hoverRelays;

    std::array<std::unique_ptr<juce::Component>, 4> insertWindows;
    juce::Component insertContent;
    juce::TextButton outsButton;
    SmoothViewport insertViewport;
    juce::Component sendContent;
    SmoothViewport sendViewport;
    std::array<std::unique_ptr<SplitHandle>, 6> sectionSplitHandles;
    std::unique_ptr<SplitHandle> insertSendsSplitHandle;
    std::array<InsertSlotBox, 4> sendBoxes;
    std::array<SendLevelKnob, 4> sendKnobs { SendLevelKnob (-96.0f, 12.0f, -96.0f), SendLevelKnob (-96.0f, 12.0f, -96.0f),
                                             SendLevelKnob (-96.0f, 12.0f, -96.0f), SendLevelKnob (-96.0f, 12.0f, -96.0f) };
    std::array<PrePostButton, 4> sendPrePostButtons { PrePostButton ("PrePost"), PrePostButton ("PrePost"),
                                                      PrePostButton ("PrePost"), PrePostButton ("PrePost") };
    std::array<PrePostButton, 4> sendMuteButtons { PrePostButton ("PrePost"), PrePostButton ("PrePost"),
                                                   PrePostButton ("PrePost"), PrePostButton ("PrePost") };
    /** The output band: its chooser and its painting. */
    OutputSection outputSection { *this };
    /** The pan, fader and control bands' controls and their levels (the meters, the held peak). */
    FaderSection faderSection;
    /** Learn names of the strip's learnable controls, and their right-click learn menus. */
    StripLearnMenus learnMenus { *this };
    juce::Label latencyLabel;
    /** The latency readout's text colour in the theme in use (set again when the theme changes). */
    static juce::Colour latencyTextColour (bool onSelectedStrip = false);
    std::unique_ptr<A11y::Proxy> nameProxy;
    std::array<std::unique_ptr<A11y::Proxy>, 7> sectionProxies;
    std::unique_ptr<A11y::Proxy> iconProxy, monoProxy, peakProxy, groupProxy, stackProxy;
    /** The strip's own context menu and its Shift+F10 key. */
    StripContextMenu stripMenu { *this };
    bool linkGuard = false;
    int presetPartsMask = 63;
    int presetCount = 0, presetSelectedId = 1;
    /** The name editor, the icon picker and the colour call-out (StripEditors.cpp). */
    StripEditors editors { *this };

    // ---- presses (StripPresses.cpp) -------------------------------------------------------------
    /** What a press on the strip's own surface grabs, lifts, drags and opens; the mouse overrides
        go to it. */
    StripPresses presses { *this };
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // ---- the icon and the colour call-out's place (StripIdentity.cpp) -------------------------
    /** Sets the icon (0 none; ids outside the table give none). A default name, or the old
        icon's name, follows the new icon, and becomes the default name again without one. */
    void setIcon (int id);
    /** The strip's bottom band on the screen, its lowest 24 px (all of it when lower): the colour
        call-out points at it, and the strip menu opens there from the keyboard and the screen reader. */
    juce::Rectangle<int> colourCallOutArea() const;

    // ---- per-strip view and layout state ------------------------------------------------------
    bool selected = false;
    int stripNumber = 0, stripCount = 0;
    int spareHeight = 0;
    /** Insert and send rows shown; each strip counts its own boxes. */
    int visibleInsertRows = 1, visibleSendRows = 1;
    int extraOutAuxCount = 0;
    /** Set while resized lays the strip out again without its latency line (a low window). */
    bool latencyFolded = false;
    std::vector<StackLevel> stackLevels;
    int outsGroupRole = 0, outsGroupOwner = 0;
    int vcaGroupRole = 0, vcaMemberCount = 0;
    /** On a VCA head: the strips that follow it, in display order (renewed by the relink). */
    std::vector<juce::Component::SafePointer<ChannelStrip>> vcaMembers;
    /** The last VCA look the relink saw: head 1, follows a head 2, folder head 4; -1 none yet. */
    int vcaLook = -1;
    /** Width while the focused channel zoom widens this strip; 0 = the common width. */
    int focusWidth = 0;
    /** The stack description the layout gave (ChannelStripRouting.cpp). */
    juce::String stackDescription;
    /** Keeps the description for assistive technology and renews the stack toggle's title. */
    void stackToggleTitle (const juce::String& description);
    /** Raised each time the strip is handed to a removal. */
    std::atomic<int> removalCount { 0 };
    bool applyingSettings = false;

    //==============================================================================================
    // Construction helpers, registration, stubs of the later subsystems.
    void registerLearnable (juce::Component& control, const juce::String& learnName);
    juce::String learnNameOf (juce::Component& control) const;
    juce::String channelKey() const;
    juce::String learnPath (const juce::String& controlName) const;
    /** Titles with the channel name (and the strip's place) on the strip, its controls and proxies (StripTitles.cpp). */
    void refreshAccessibleTitles();
    /** Tooltips by help key in the current language, copied into the accessible descriptions. */
    void refreshHelpTexts();
    void refreshPresetList (const juce::String& nameToSelect);
    void refreshExtraApps();
    void refreshMidiPortMenu();
    void refreshMidiPortHelp();
    /** Rebuilds the four send lists, keeping each row's target (or taking keepIds when given). */
    void refreshSendChoices (const int* keepIds, bool quick);
    /** The menus of the insert slots: each chooser's effect menu, the slot menu, the editor's
        effect menu and the plug-in search popup. */
    StripInsertMenus insertMenus { *this };
    juce::File presetFolder() const;
    static juce::File presetFolder (bool instrument);
    void applySettings (const ChannelSettings& settings);
    std::vector<ChannelStrip*> linkedStrips() const;
    /** The strips in this strip's container in their order; just this strip while it has no parent. */
    std::vector<ChannelStrip*> stripsBeside();
    /** The VCA masters above this strip, nearest first, following the vcaMaster links (renewed
        by the main window's relink); a loop in the links ends the walk. */
    std::vector<ChannelStrip*> collectVcaMasters() const;
    /** The longest chain of VCA heads a strip follows. */
    static constexpr int maxVcaDepth = 8;
    /** As collectVcaMasters, into a fixed list (nothing allocated); returns how many. */
    int collectVcaMasters (std::array<ChannelStrip*, maxVcaDepth>& masters) const noexcept;
    /** The head this strip follows (vcaNum == vcaOf), set by the main window's relink. */
    juce::Component::SafePointer<ChannelStrip> vcaMaster;

    // ---- routing and name setters (ChannelStripRouting.cpp) -----------------------------------
    /** The main output followed by the seven extra outputs (0 = none). */
    std::array<int, 8> outputIds() const;
    /** Sets the main output on the box and the engine record. */
    void setOutputId (int id);
    /** Sets the extra outputs (0 = none) on the strip and the engine record. */
    void setExtraOutputs (const std::array<int, 7>& ids);
    /** Renames the channel and renews its accessible titles. */
    void setChannelName (const juce::String& newName);
    void updateVisibleInsertRowsFromSlots();
    void updateVisibleSendRowsFromSlots();

    // ---- the strip under a point (StripPress.cpp) ------------------------------------------------
    /** The first other showing strip beside this one that holds the screen point; null for none. */
    ChannelStrip* stripUnderMouse (juce::Point<int> screenPos) const;
    /** setIcon on a strip; a null strip is ignored (StripIdentity.cpp). */
    static void setIcon (ChannelStrip* strip, int id);

    // ---- channel groups (StripGroups.cpp) -----------------------------------------------------------
    /** The palette colour of a new group: by (id - 1) mod 8. */
    static juce::uint32 groupColour (int id);
    /** 1 + the largest id in the list; 1 when it is empty. */
    static int nextGroupId();
    /** Makes every strip a member of the group (0: of none), then drops groups left without members. */
    static void assignGroup (const std::vector<ChannelStrip*>& strips, int id);
    /** A set with any enabled group becomes all disabled, an all-disabled set all enabled. */
    static void toggleGroupsEnabled (const std::vector<ChannelStrip*>& strips);
    /** Asks for the name of a new group of the strips. */
    static void promptNewTrackGroup (const std::vector<ChannelStrip*>& strips);
    void promptRenameTrackGroup();
    /** The strips the group menu acts on: the selection when this strip is among two or more, else this one. */
    std::vector<ChannelStrip*> groupMenuStrips();
    juce::PopupMenu groupMenu();
    /** groupAtOpen: the id of the group the chosen "Add to" item named when the menu opened. */
    void handleGroupMenuResult (int result, const std::vector<ChannelStrip*>& strips, int groupAtOpen);
    void showGroupMenu();
    /** The last group dialog opened (tests look at it). */
    static inline juce::Component::SafePointer<juce::AlertWindow> lastGroupDialog;
    // ---- preset dialogs (StripPresetDialogs.cpp) ----------------------------------------------------
    StripPresetDialogs presetDialogs { *this };

    /** The sidechain panels of the filters (StripScPanel.cpp). */
    StripScPanel scPanel { *this };
    /** Opens slot n's editor window, or brings the open one to the front; false without an effect. */
    bool openInsertEditor (int n);
    /** Deletes slot n's editor window, if any, and clears the slot's "fxOpen" mark. */
    void closeInsertEditor (int n);
    /** Carries this strip's input (kind 0), output (1) or send slot's target (2) over to its linked
        strips; consecutive (Option held) steps each strip to the right to the next one. */
    void applyRoutingToSelection (int kind, int sendSlot, bool consecutive);
    /** Carries the MIDI port (port) or channel over to the linked Instrument strips. */
    void setMidiInputForSelection (bool port, bool consecutive);

    /** The menu of a send knob: its position (1 Pre Fader, 2 Post Fader); learn items join it later. */
    juce::PopupMenu buildSendKnobMenu (int slot) const;
    /** Sets send slot's position on this strip and its linked strips. */
    void setSendPre (int slot, bool pre);
    /** Flips the mute of a send here and gives the linked strips the same state. */
    void flipSendMute (int slot);
    /** Slots whose box was opened by the user since their last change. */
    std::array<bool, 4> insertChosenByUser {};

    // ---- bypass and mute switches, the toggle swipe (StripSlotSwitches.cpp) -------------------
    /** Sets insert row's bypass here and on the linked strips holding the same effect in that row. */
    void setInsertBypass (int row, bool bypassed);
    /** Insert slot k (0..7) follows its hosted plug-in's failure: switched off with the reason
        in the tooltip and the user told once when it fails, the tooltip back once it runs. */
    void syncFailedPlugin (int k);
    /** The switches as the gestures set them: one row, all rows, the toggle swipe (StripSlotSwitches.h). */
    StripSlotSwitches switches { *this };
    /** An insert row's bypass or a send row's mute on strip to state (the key commands' entry point). */
    static void setSlotSwitch (ChannelStrip& strip, bool isSend, int row, bool state) { StripSlotSwitches::setSlotSwitch (strip, isSend, row, state); }
    /** A row's switch: an insert's bypass or a send's mute (the key commands' entry point). */
    bool slotSwitchState (bool isSend, int row) const { return switches.slotSwitchState (isSend, row); }

    /** Sets the toggle member of every other showing strip of the parent under
        the pointer's screen x to target. */
    static void applyToggleToStripsUnder (ChannelStrip& strip, FaderSection::RoundToggle FaderSection::*toggle, juce::Point<int> position,
                                          juce::Component* relativeTo, bool target);

    /** Applies a toggle's state to its linked strips (the toggles' click callback). */
    void copyToggleToLinked (FaderSection::RoundToggle FaderSection::*toggle);
    /** Command: on everywhere else and off here; Option: on here only. */
    bool exclusiveToggle (FaderSection::RoundToggle FaderSection::*toggle, const juce::MouseEvent& e, const juce::String& title);

    //==============================================================================================
    // Strip to engine (StripSync.cpp) and the readouts of each tick (StripReadouts.cpp).

    /** Writes every value the strip shows into its engine record (making, loading and removing
        insert effects on a change of choice), refreshes the meters and readouts from the engine,
        then marks the record ready: a new channel is silent until its first call. Message
        thread; the main window's 30 Hz timer calls it for every strip. */
    void syncToEngine();
    /** Slots whose next made effect opens no editor (a choice copied from a linked strip). */
    std::array<bool, EngineChannel::numInserts> suppressEditorOpen {};
    /** Parameter values of slots 1-4 as seen on the last tick (lastSeenInserts names the effect). */
    std::array<std::vector<float>, 4> insertParamCache;
    /** Bit 0: rows hidden above, bit 1: rows hidden below. */
    int insertScrollHint = 0, sendScrollHint = 0;
    /** What the tick's texts were last built from: a text is built, compared and set only when
        its key changes, so unchanged ticks allocate nothing. */
    struct ReadoutKeys
    {
        juce::int64 latency = -1;
        std::array<juce::int64, 2> filterLive { -1, -1 };
    } readoutKeys;
    /** What the engine sync derived on its last tick, so that a tick whose inputs did not move
        skips the conversions, and the marks it set skip their property lookups. Message thread. */
    struct SyncSeen
    {
        std::array<int, 4> insertMark { -1, -1, -1, -1 }, sendMark { -1, -1, -1, -1 };
        int safeMark = -1;
        /** What the record's fields were last written from. A tick that finds the same leaves
            the fields alone; every so many ticks they are written anyway, so a field put wrong
            by some other writer is put back. */
        struct Inputs
        {
            juce::uint64 model = 0, strips = 0;
            int type = -1, index = -1, language = -1, numHeads = 0;
            juce::uint32 panLawBits = 0;
            bool removing = false;

            bool operator== (const Inputs&) const = default;
        };
        /** A VCA head above the strip as the fields were last written. */
        struct Head
        {
            const ChannelStrip* strip = nullptr;
            juce::uint64 changes = 0;
            /** A folder head passes on its mute and solo only. */
            bool folder = false;

            bool operator== (const Head&) const = default;
        };
        /** What an idle tick reads, on one cache line. */
        struct alignas (64) Tick
        {
            Inputs inputs;
            int ticksToRewrite = 0;
            bool valid = false;
            /** The last tick that ran the slots found every one empty (no choice, no effect). */
            bool slotsEmpty = false;
            /** Whether either filter follows a sidechain source (its live cutoff is then read
                on every tick); as of the last write of the fields. */
            bool filtersFollow = false;
        } tick;
        std::array<Head, maxVcaDepth> heads {};
    } syncSeen;
    /** Raised whenever a strip is made or goes, so that a VCA head at the address of one that
        went is not taken for it. */
    static juce::uint64 stripsMadeOrGone;
    /** Whether anything the record's fields are made from moved since they were last written
        (then takes it as seen); the heads found are left in masters. */
    bool recordInputsMoved (bool removing, std::array<ChannelStrip*, maxVcaDepth>& masters, int& numMasters);
    /** The slots' part of a sync: the slots follow their choosers, failed plug-ins are switched off,
        linked parameters are carried, the effects run their message-thread work, and whether
        the chain makes sound of its own is written. */
    void syncSlots (bool removing);
    /** Has the channel write every record field its state makes (Channel::writeRecordFields,
        with the VCA heads' models), then follows the VCA level and the marks on the strip. */
    void writeRecordFields (bool removing, const std::array<ChannelStrip*, maxVcaDepth>& masters, int numMasters);
    /** The sources behind the controls the engine sync reads on every tick (MirroredValue), which
        write each change through to the model's live values, so that a tick reads plain numbers
        from the model. Attached once the controls exist. */
    struct SyncedControls
    {
        MirroredValue::Ptr fader, hpf, lpf, mute, solo, safe, mono, inv, input, output;
        std::array<MirroredValue::Ptr, 4> insertId, bypass, sendId, sendPre, sendMute;
        /** The record arm switch and the preset chooser, which write to the model's switches
            and extras (the chosen preset's name, none while nothing is chosen). */
        MirroredValue::Ptr arm, preset;
    } synced;
    void attachSyncedControls();
    /** The preset chooser's choice as the model's preset name. */
    void writePresetToModel();
    /** Program-wide: seconds a raised peak hold stays (setting "peakHoldSec"; 0 = until reset). */
    static int peakHoldSec;

    /** A channel group: strips with the same group id are edited together while it is enabled. */
    struct TrackGroup
    {
        int id = 0;
        juce::String name;
        juce::uint32 colour = 0;
        bool disabled = false;
    };
    /** The program-wide channel group list, in creation order. */
    static std::vector<TrackGroup> groupList;

    void syncLinkedInsertParams();
    /** Stores the insert and send sections' scroll hints and repaints a hint that changed; the
        viewports call it whenever their view moves or a size changes. */
    void syncScrollHints();
    void syncLatencyReadout();
    void syncSoloSafeMark();
    void syncSendRowMarks (int slot);
    void syncInsertMarks();
    void syncMeters();

    //==============================================================================================
    // Insert slot actions: selection marks, the slot records, transfers and the insert-slot drag
    // (StripSlots.h).
    StripSlots slots { *this };
    /** Editor window position to reuse (screen top-left) and the millisecond counter until which. */
    std::array<juce::Point<int>, 4> editorPositions {};
    std::array<juce::uint32, 4> editorPositionUntil {};
    /** The millisecond counter the remembered editor positions compare with; tests replace it. */
    static std::function<juce::uint32()> editorClock;
    /** The key-source choices an editor of slot n offers: Internal, the other Audio, Instrument
        and Aux strips beside this one, Sum buses 1-4 (or up to the current one) and the buses
        channels own; choices that would make a loop are marked unavailable. */
    std::vector<KeyOption> keyOptionsForSlot (int n) const;
    /** Moves or copies all used inserts (kind 1) or sends (otherwise) onto target; returns how
        many arrived (the commands' entry point). */
    int transferSlots (ChannelStrip& target, int kind, bool copy) { return slots.transferSlots (target, kind, copy); }
    /** Copies send row from into row to of target (which may be this strip). */
    bool copySendTo (int from, ChannelStrip& target, int to) { return target.copySendFrom (*this, from, to); }
    /** Empties a send row without carrying the change to the linked strips. */
    void clearSendRow (int row);
    /** The release of an Insert or Sends header drag (the presses' entry point). */
    void dropSectionSlotsAt (int kind, juce::Point<int> screenPos, bool copy) { slots.dropSectionSlotsAt (kind, screenPos, copy); }

    //==============================================================================================
    // Area menus (StripAreaMenus.cpp): the meter, section, icon and fader menus.
    StripAreaMenus areaMenus { *this };

    //==============================================================================================
    // The preset mode, the wheel and the strip under a point (StripPress.cpp); the selection a
    // press spans is StripSelection's.
    /** Makes this strip the preset-mode strip (a press on its Preset header line). */
    void enterPresetMode();
    /** A vertical wheel gesture over the insert or send rows scrolls them; a sideways gesture,
        and anything elsewhere, goes on to the mixer. */
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool wheelForwarding = false;

    //==============================================================================================
    // Identity and accessibility (StripIdentity.cpp).

    /** A group for the screen reader: its show-menu action opens the strip menu at the strip's
        bottom band; selectable, and focusable unless a foreign modal dialog blocks the strip. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    /** Whether a showing modal component that neither holds the component nor takes its events is up. */
    static bool blockedByModal (const juce::Component& component);
    /** Rebuilds the input, output and send lists, selecting the ids given (0 or less keeps a
        choice); quick lists and a queued full rebuild while many strips change at once. */
    void rebuildIoLists (int inputId, int outputId, const int* sendIds);
    void rebuildRoutingLists (int outputId);

    //==============================================================================================
    // Send row actions (StripSendActions.cpp).

    /** A send's chosen Sum bus (1..999), told to the main window. */
    std::function<void (int bus)> onSendTargetChosen;
    /** After a send target choice (posted): the same choice for the selection, the source lists,
        then onSendTargetChosen for a bus. */
    void sendTargetChosen (int s, bool option);
    /** Copies source's send row from (target, level clamped here, pre/post, mute) into row to;
        false, with the row set to none, for an empty source or a target this row does not offer. */
    bool copySendFrom (ChannelStrip& source, int from, int to);
    /** Inserts source's row (or its selected rows) into target from targetRow, pushing the rows
        below down; a move empties the rows copied. Returns the source rows copied. */
    static std::vector<int> dropSendRows (ChannelStrip& source, int sourceRow, ChannelStrip& target, int targetRow, bool copy);
    void beginSendSlotDrag (int s);
    void dropSendSlots (int s, const juce::MouseEvent& e);
    struct SendSlotDrag
    {
        juce::Component::SafePointer<ChannelStrip> source;
        int row = -1;
    };
    static SendSlotDrag sendSlotDrag;

    //==============================================================================================
    // Remote and learn (StripRemote.cpp). Message thread; values from outside are checked.

    /** The web remote's and learned controls' entry points over this strip's channel; the
        strip is their host, and its controls follow what they change in the model. */
    StripRemote& remote() noexcept { return remoteEntry; }
    const StripRemote& remote() const noexcept { return remoteEntry; }
    StripRemote remoteEntry { channel(), this };
    void remoteControlsToModel() override;
    int remoteInsertChoice (int slot) const override;
    juce::String remoteInsertText (int slot) const override;
    juce::String remoteSendText (int send) const override;
    std::array<float, 2> remoteMeterLevels() const override;
    /** On a press: flips the toggle, runs its click handler and announces the new state. */
    void toggleFromLearn (bool press, juce::Button& toggle);
    /** Moves the controls whose model values differ from the change in flight's. */
    void followModel (const StripRemote::ModelWriteInFlight& before);
    /** Brings what shows the MIDI input, the filters' sidechain following, the meter source
        and the shown sends' levels, pre/post and mutes (the choosers, the badges and knob texts,
        the meter, the send knobs and switches) to the model's, whoever changed them. A change
        the strip handed to its model moves the sends through their handlers instead
        (followModel), and a restore sets them itself (restoringDocument). */
    void showModelSettings();
    bool restoringDocument = false;
    juce::String shownMidiPort;
    int shownMeterSource = 2;
    std::array<FilterScSettings, 2> shownFilterSc;
    void channelModelChanged (ChannelModel& changed, int aspects) override;
    /** A filter key: steps of 2 % of the knob's travel, at least 1 Hz; 0 steps reset it. */
    static void nudgeFilterKnob (int steps, juce::Slider& knob, double resetValue);

    //==============================================================================================
    // Channel state: settings capture (StripState.cpp); the codec is ChannelSettings.

    /** The strip's current settings. */
    ChannelSettings captureSettings() const;
    /** settings with every field the model holds taken from it: all but what the insert
        effects hold (their values, preset names and plug-in states), which only
        captureSettings asks of them. */
    ChannelSettings withControlValues (ChannelSettings settings) const;
    /** Writes the single controls' values (fader, filters, phase, input and output, input gain,
        pan) to the model once more, after the strip set them from settings: a control given a
        value it rounds to the one it held writes nothing of its own. */
    void writeControlsToModel();
    static juce::var writeSettings (const ChannelSettings& settings) { return ChannelSettings::write (settings); }
    static ChannelSettings readSettings (const juce::var& object) { return ChannelSettings::read (object); }

    /** The id insert slot k (0..7) should hold, and its bypass: the model's (a shown slot's
        chooser and bypass button write them through; the hidden slots 5 to 8 have none). */
    int insertSlotId (int k) const;
    bool insertSlotBypassed (int k) const;

    /** Slots whose hosted plug-in is shown as failed. */
    std::array<bool, EngineChannel::numInserts> failureShown {};
    /** Remembered editor window size (width, height) of insert slot k (0..3), the model's; 0 x
        0 for none. */
    std::pair<int, int> insertEditorSize (int k) const { return channel().model().extras().editorSizes[(size_t) std::clamp (k, 0, 3)]; }
    /** Cleared whenever the slots' effects change under the sync (its per-slot reference). */
    std::array<InsertEffect*, EngineChannel::numInserts> lastSeenInserts {};

    // ---- the channel document (ChannelDocument.cpp) ---------------------------------------------
    /** What fillModel copies: everything, all but the settings (which cost a capture), or all
        but the settings' effect values (withControlValues over the target's settings). */
    enum class ModelFill
    {
        everything,
        allButSettings,
        controls
    };
    /** Copies its model's identity, links, switches and extras and (as told) the strip's
        settings into a model. */
    void fillModel (ChannelModel& target, ModelFill what = ModelFill::everything) const;
    /** The whole channel as a document (the model's): identity, links, buttons, settings, preset, editor sizes. */
    juce::var writeIdentity() const;
    /** A stamp of everything writeIdentity reads in the pooled form (StripStamp.cpp): equal
        stamps promise equal documents, so a caller that polls can skip a capture. Cheap (no
        allocation, no plug-in call). Message thread. */
    std::uint64_t documentStamp() const;
    /** Tells this strip apart from one made later at the same address. */
    const std::uint64_t stripSerial = nextStripSerial();
    static std::uint64_t nextStripSerial() noexcept;
    /** True, with both outputs set, for an object whose "type" is 0..4 and "index" above 0. */
    static bool readTypeAndIndex (const juce::var& document, ChannelType& typeOut, int& indexOut);

    // ---- restoring (StripRestore.cpp) ------------------------------------------------------------
    /** Applies a channel document, read by the strip's model; anything that is not an object is ignored. */
    void restoreState (const juce::var& document);
    /** The preset whose file holds the current settings (first in listing order), or empty. */
    juce::String matchPresetName() const;
    /** The inserts' part of applySettings for one insert slot (0..7). */
    void applyInsertSlot (int k, const ChannelSettings& settings);

    // ---- insert effects and plug-in loading (StripInserts.cpp) -----------------------------------
    /** Puts an effect (or nothing) into insert slot k (0..7), publishing it to the audio
        thread and retiring the old one through the engine's deferred deletion. */
    void setInsertEffect (int k, std::unique_ptr<InsertEffect> effect);
    /** Asks for a hosted plug-in for slot k without waiting; state and values apply on arrival. */
    void startPluginLoad (int k, int code, const juce::String& pluginName, const juce::String& state,
                          std::vector<double> values, bool openEditor);
    /** The load's completion; drops results of an older request or for a gone strip. */
    static void pluginLoadFinished (juce::Component::SafePointer<ChannelStrip> strip, int k, int code, int generation,
                                    bool openEditor, std::unique_ptr<InsertEffect> effect);
    /** Creates plug-in effects asynchronously; PluginHost's by default, tests replace it. */
    static std::function<void (int code, std::function<void (std::unique_ptr<InsertEffect>, juce::String)>)> pluginCreator;
    /** Makes the built-in effects; createInsertEffect by default, tests replace it. */
    static std::function<std::unique_ptr<InsertEffect> (int code)> effectCreator;
    /** Shows the warning of a plug-in that did not load; DialogUtil's box by default. */
    static std::function<void (const juce::String& title, const juce::String& message)> warningBox;
    /** Restores a built-in effect's values from a stored vector with np leading parameters
        (0: a vector from before the count was stored); values that are not finite are skipped. */
    static void restoreEffectValues (InsertEffect& effect, const std::vector<double>& values, int np);
    /** Restores a hosted plug-in's key parameter and key sources (limit values from np, or the
        parameter count when np is 0). */
    static void restoreHostedKeyValues (InsertEffect& effect, const std::vector<double>& values, int np);
    /** Selects id in insert slot k's chooser (the stored id for 5..8) and sets its bypass, no notifications. */
    void setInsertSlotChoice (int k, int id, bool bypassed);
    /** Adds an item for id (with the plug-in's name when known) to slot k's chooser when it lacks one. */
    void ensureInsertSlotItem (int k, int id, const juce::String& pluginName);

    // ---- lists and rows (StripLists.cpp) ---------------------------------------------------------
    static void queueListRebuild (ChannelStrip* strip, bool sends);
    /** Points the rebuild queue at the strips' list rebuilds (once; whoever queues a strip). */
    static void installListRebuildHooks();
    static void refreshSourceListsIfChanged (ChannelStrip* strip);
    static void updateVisibleInsertSlots (ChannelStrip* strip);
    static void updateVisibleSendSlots (ChannelStrip* strip);
    static void refreshPresetTooltip (ChannelStrip* strip);
    /** Rebuilds the input and output lists and selects the given input and output (below 1 keeps
        the current one); quick lists hold only the current choices. Corrects routing that has
        become invalid and compacts the extra outputs. */
    void refreshRoutingChoices (int inputId, int outputId, bool quick);
    /** This strip's part of the source-list signature. */
    void appendRoutingSignature (juce::String& signature) const;
    // ---- routing (StripRouting*.cpp) --------------------------------------------------------------
    /** The routing-loop test and the names of sidechain sources. */
    StripRoutingGraph routingGraph { *this };
    /** The input and output lists as refreshRoutingChoices builds them. */
    StripRoutingLists routingLists { *this };
    /** The open device's active channel counts and names (the main window, on every device change);
        every strip's lists are rebuilt when they changed. */
    static void setDeviceChannels (int inputs, int outputs, const juce::StringArray& inputNames,
                                   const juce::StringArray& outputNames);
    struct MidiPort
    {
        juce::String name, identifier;
    };
    /** The MIDI input devices; JUCE's (ALSA) list by default, tests replace it. */
    static std::function<std::vector<MidiPort>()> midiInputLister;

    // ---- routing menus (StripRoutingMenus.cpp) -----------------------------------------------------
    /** The routing pickers and menus and the choices they make. */
    StripRoutingMenus routingMenus { *this };
    /** The text of a send target id; empty for ids that name nothing. */
    static juce::String sendTargetName (int id);
    /** Program-wide: raised while many strips are changed in a row. */
    static int bulkApplyDepth;
    static juce::String lastSourceSignature;
    int lastUsedInsertSlot = -1, lastUsedSendSlot = -1;
    bool slotScrollSuppressed = false;

    // ---- sidechain following of the filters (StripSidechain.cpp) ---------------------------------
    /** Sets a filter's sidechain following in the model (which clamps it) and writes both
        filters' followers to the engine record at once. */
    void setFilterScSettings (int filter, const FilterScSettings& settings);
    void refreshFilterScLive();
    bool filterHandlersQuiet = false;

    // The sections' reset, copy and paste and the channel paste are StripClipboard's.

    // ---- preset files (StripPresets.cpp) ---------------------------------------------------------
    /** Loads a preset (the built-in defaults for "Default" without its file); false when this
        strip has no such preset and nothing changed. */
    bool loadPresetFile (const juce::String& presetName);
    /** Saves the settings (limited to presetPartsMask) as a preset; false, with a warning, when it failed. */
    bool savePresetFile (const juce::String& presetName);
    void selectAdjacentPreset (int delta);

    //==============================================================================================
    // Layout (ChannelStripLayout.cpp).
    void resized() override;
    void layoutLowerBlock (int extra);
    void layoutInsertSlots();
    /** Places the latency readout clear of the fold chevron; run again when a strip gains or loses its chevron. */
    void placeLatencyReadout();
    juce::Rectangle<int> sectionArea (int section) const;
    /** Where a section's heading title may be drawn: its heading band less the buttons and the
        count badge that share the band (empty when the section has no heading). */
    juce::Rectangle<int> headingTitleRoom (int section) const;
    /** The fold chevron at the latency row's right end, and the hidden-strip count badge (empty when not drawn). */
    juce::Rectangle<int> foldGlyphArea() const;
    juce::Rectangle<int> countBadgeArea() const;
    /** Where a VCA master's member count is written in its latency row. */
    juce::Rectangle<int> vcaMemberTextArea() const;

    //==============================================================================================
    // Painting (ChannelStripPaint.cpp).
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    juce::String sectionCaption (int section) const;
    /** The Input section's caption as drawn: sectionCaption (0), or the narrow strips' "IN" where
        the keys beside it leave no room for the word. */
    juce::String shownInputCaption() const override;
    /** Where the Input section's caption may be drawn, and the mono/stereo badge's place. */
    juce::Rectangle<int> inputTitleRoom() const override { return headingTitleRoom (0); }
    juce::Rectangle<int> inputBadgeArea() const override { return monoStereoArea; }
    /** The Filter section's caption (sectionCaption (2)). */
    juce::String filterCaption() const override { return sectionCaption (2); }
    /** The Output section's caption (sectionCaption (6)). */
    juce::String outputCaption() const override { return sectionCaption (6); }
    /** The text of a send knob's bubble, and of the gain knob's. */
    static juce::String sendBubbleText (const SendLevelKnob& knob);
    static juce::String gainBubbleText (const SendLevelKnob& knob);
    /** "1 channel", "2 channels": the member count of a VCA master. */
    static juce::String vcaMemberText (int count);

    //==============================================================================================
    // Component overrides.
    void visibilityChanged() override { faderSection.placeMeterOverlay (*this, faderArea); }
    void parentHierarchyChanged() override;
    void moved() override { faderSection.placeMeterOverlay (*this, faderArea); }
    /** The help of the painted area under the mouse: mono/stereo switch, icon, name, group label
        or meter (the first that holds it); empty elsewhere, where the controls' own help shows. */
    juce::String getTooltip() override;
    juce::String tooltipAt (juce::Point<int> position) const;

    //==============================================================================================
    // The section menus and joining the selection (StripPress.cpp); the view settings every strip
    // shares are StripView's, the selection and the channel commands StripSelection's.
    /** The items of a section's context menu (header, section items at base 50, channel items). */
    juce::PopupMenu buildElementMenu (int section) const;
    void showElementMenu (int section);

    /** Joins or leaves the selection (StripSelection::selectedStrips), announcing a lone
        selected strip. */
    void setSelected (bool shouldBeSelected);

private:
    void buildChildren();
    void wireCallbacks();
    void registerWithEngine();
    A11y::Proxy* makeActionProxy (std::unique_ptr<A11y::Proxy>& holder, std::function<void (ChannelStrip&)> press,
                                  std::function<void (ChannelStrip&)> menu);
    void filterChanged (int filter);
    void insertSlotChanged (int slot);
    void layoutChildren();
    juce::Rectangle<int> layoutRect (juce::Rectangle<int>& r, int n, bool fromTop);

    juce::Component::SafePointer<ChannelStrip> weakSelf { this };

    /** What the heights pass hands to each run of layoutLowerBlock. */
    struct LowerBlockInputs
    {
        juce::Rectangle<int> r0;
        bool g = false, iconRow = false;
        int e0 = 0, e1 = 0, e3 = 0, e4 = 0, e5 = 0;
        int panGive = 0, iconGive = 0;
        int faderLeft = 0;
    } lowerBlock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelStrip)
};

/** A chooser's selected id, read from its value: getSelectedId walks the items and allocates,
    which the per-tick readers of the sync must not. */
inline int currentIdOf (juce::ComboBox& box)
{
    return (int) box.getSelectedIdAsValue().getValue();
}

/** Title case for a caption written in capitals, keeping technical abbreviations. */
juce::String readableTitle (const juce::String& text);

/** Fills a strip's input box ("None" (17) first) and selects the input id (-1 keeps the
    current one); an output id above 0 is selected too (-1 keeps the output). Both reach the
    engine record. The last argument (defer while a list batch runs) is not used yet. */
void listInputSources (ChannelStrip& strip, int selectId, int outputId, int deferred);

/** Whether faders show the pan control as a slider (setting "panSlider2"; true at start). */
extern bool panSlider2;
/** The program-wide strip width in pixels (setting "stripWidth"; 100 at start). */
extern int stripWidth;

class AudioEngine;
/** The program's engine; null while there is none (strips then stay unregistered). */
extern AudioEngine* programEngine;

/** The output id a Master's Output reset selects (setting "defaultMasterOut"; 10 until read). */
extern int defaultMasterOut;
/** The name of a key source code: "Internal" for 0 or less, a sibling strip's or a bus name, else empty. */
juce::String keySourceName (const ChannelStrip& strip, int code);
