#pragma once

// ui/strip: the channel strip, the on-screen strip of one mixer channel
// (preset bar, input row, filters, insert and send slots, output, pan, fader
// with its meter, mute / solo / safe / arm, name and icon); the strip-wide view
// settings (section order, visibility and sizes, faders as knobs), the strip
// selection with the channel commands, and the clipboards are classes beside
// it (StripView, StripSelection, StripClipboard). A strip is a view over
// a Channel (mixer/: the channel's model and its engine record, which
// the strip registers with the engine); it depends on the engine, ui/look and
// ui/controls.
// Everything here runs on the message thread; the engine record is the only
// thing the audio thread reaches, through the engine's lists.
//
// Design note
// -----------
// The strip is a stack of sections whose heights trade with one another so
// that strips with the same height and view settings line up section by
// section: resized (StripBands.cpp) first computes every section's
// rectangle in two passes (heights, then the section order), then places the
// children inside their sections. paint (ChannelStripPaint.cpp) and
// paintOverChildren draw only from those rectangles. Some sections are views
// of their own (ui/strip/sections: the input band, InputSection, the filter
// band, FilterSection, and the output band, OutputSection), children of the strip over their band that
// hold that band's controls, lay them out and paint the band; they take no
// presses themselves, so a press on their painted surface is the strip's, and
// the strip's paintOverChildren draws over them as over its other children.
// What they ask of the strip (captions, the title room, the badge place) a
// SectionHosts the strip owns answers, as it answers the remote entry points.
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
// The strip's parts are members made with it, each documented in its own header:
// - the band views and their controls (ui/strip/sections): InputSection, FilterSection,
//   OutputSection, FaderSection (pan, fader, value box, meters, switches), SendsSection and
//   InsertsSection (the slots, their effects, plug-in loads and editor windows); their controls
//   stay the strip's children, and the strip paints the sections' panels beneath them;
// - menus and dialogs: StripContextMenu (with its Shift+F10 key), StripAreaMenus,
//   StripInsertMenus, StripLearnMenus, StripRoutingMenus, StripGroupMenu, StripScPanel and
//   StripPresetDialogs; routing: StripRouting, StripRoutingLists and StripRoutingGraph;
// - gestures and editing: StripPresses (the mouse overrides forward to it), StripSlots,
//   StripSlotSwitches and StripEditors;
// - state and entry points: StripIdentity, StripDocument, StripPresets, StripSync, StripFollow,
//   StripRemote (the web remote's and learned controls'), StripHooks (what the strip asks of
//   its owner) and StripPlace (where it sits among the strips); the "channel." and "master."
//   key commands on a list of strips are StripKeyCommands.

#include "mixer/Channel.h"
#include "mixer/ChannelModel.h"
#include "ui/controls/HoverRelay.h"
#include "ui/controls/IconPicker.h"
#include "ui/controls/ListRebuildQueue.h"
#include "ui/strip/InsertSlotBox.h"
#include "ui/strip/SectionHosts.h"
#include "ui/strip/StripAreaMenus.h"
#include "ui/strip/StripBands.h"
#include "ui/strip/StripClipboard.h"
#include "ui/strip/StripContextMenu.h"
#include "ui/strip/StripDocument.h"
#include "ui/strip/StripEditors.h"
#include "ui/strip/StripFollow.h"
#include "ui/strip/StripGroupMenu.h"
#include "ui/strip/StripHooks.h"
#include "ui/strip/StripIdentity.h"
#include "ui/strip/StripInsertMenus.h"
#include "ui/strip/StripLearnMenus.h"
#include "ui/strip/StripPaint.h"
#include "ui/strip/StripParts.h"
#include "ui/strip/StripPlace.h"
#include "ui/strip/StripPresetDialogs.h"
#include "ui/strip/StripPresets.h"
#include "ui/strip/StripPresses.h"
#include "ui/strip/StripRemote.h"
#include "ui/strip/StripRouting.h"
#include "ui/strip/StripRoutingGraph.h"
#include "ui/strip/StripRoutingLists.h"
#include "ui/strip/StripRoutingMenus.h"
#include "ui/strip/StripScPanel.h"
#include "ui/strip/StripSelection.h"
#include "ui/strip/StripSlotSwitches.h"
#include "ui/strip/StripSlots.h"
#include "ui/strip/StripSync.h"
#include "ui/strip/StripView.h"
#include "ui/strip/sections/FaderSection.h"
#include "ui/strip/sections/FilterSection.h"
#include "ui/strip/sections/InputSection.h"
#include "ui/strip/sections/InsertsSection.h"
#include "ui/strip/sections/OutputSection.h"
#include "ui/strip/sections/SendsSection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class ChannelStrip : public ListRebuildTarget,
                     public IconStripSide,
                     public juce::TooltipClient,
                     private ChannelModel::Listener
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

    using ScChip = FilterSection::ScChip;

    /** The chooser of an insert or send slot (ui/strip/InsertSlotBox.h). */
    using InsertSlotBox = ::InsertSlotBox;

    using FilterScSettings = ChannelSettings::FilterSc;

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
    /** Effects whose tail rings on after they leave a slot or their channel goes (the reverbs
        and the delay), as the built-in effect table marks them (BuiltInEffects::ringsOn). */
    static bool ringsOn (int typeCode) noexcept;

    // ---- owner hooks ---------------------------------------------------------------------------
    /** What the strip asks of its owner, filled by the main window (StripHooks.h). */
    StripHooks hooks;

    // ---- identity and links ---------------------------------------------------------------------
    // How the channel sits among the others is its model's (ChannelModel::Links): callers read
    // it through the channel (channel().links()) and set it there (Channel::setLink; a change
    // notifies the model's listeners and moves its change count; the same value changes nothing).

    // What the channel is, is its model's too (ChannelModel::Identity): its type (a
    // ChannelType) and number, fixed when the strip is made, the channel's name (not the
    // component's), colour, icon, group (0 none) and whether it is hidden. Callers set them
    // through the channel (Channel::setIdentityField), which writes the model and does nothing
    // more; identity.setChannelName also renews the accessible titles and repaints. They read them there
    // too (channel().identity()); the icon picker reads the icon here.
    int iconId() const noexcept override { return channel().model().identity().icon; }

    // ---- layout results --------------------------------------------------------------------------
    /** The bands' rectangles as resized last placed them, and the layout's own state. */
    StripBands bands { *this };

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
        model alone, and what shows them follows every change of them (StripFollow); a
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

    // ---- children ---------------------------------------------------------------------------------
    PresetComboBox presetBox;
    juce::TextButton presetPrevButton { "<" }, presetNextButton { ">" };
    /** What the strip answers the band views and the remote entry points; built before them. */
    SectionHosts hosts { *this };
    /** The input band: its choosers, gain, phase and mono buttons, and its painting. */
    InputSection inputSection { hosts, channel().model() };
    /** The filter band: the knobs, their live labels and sidechain chips, and its painting. */
    FilterSection filterSection { hosts, channel().model(), bands.hpfTextArea, bands.lpfTextArea };
    /** The insert band: its slot choosers and bypass switches, the slots' effects and editors. */
    InsertsSection insertsSection { channel(), hosts };
    std::array<HoverRelay, 8> hoverRelays;

    /** The send rows: their controls, the model's sends and the row actions. */
    SendsSection sends { channel(), hosts };
    std::array<std::unique_ptr<SplitHandle>, 6> sectionSplitHandles;
    std::unique_ptr<SplitHandle> insertSendsSplitHandle;
    /** The output band: its chooser and its painting. */
    OutputSection outputSection { hosts };
    /** The pan, fader and control bands' controls and their levels (the meters, the held peak). */
    FaderSection faderSection;
    /** Learn names of the strip's learnable controls, and their right-click learn menus. */
    StripLearnMenus learnMenus { *this };
    juce::Label latencyLabel;
    /** The name, the icon, the accessible titles and help, the proxies and the learn names (StripIdentity.h). */
    StripIdentity identity { *this };
    /** The strip's own context menu and its Shift+F10 key. */
    StripContextMenu stripMenu { *this };
    bool linkGuard = false;
    /** The preset bar's list and the channel preset files (StripPresets.cpp). */
    StripPresets presets { *this };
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

    // ---- per-strip view and layout state ------------------------------------------------------
    bool selected = false;
    /** Where the strip sits among the others, set by the main window's relink and layout (StripPlace.h). */
    StripPlace place { *this };
    /** Raised each time the strip is handed to a removal. */
    std::atomic<int> removalCount { 0 };
    /** The channel document and settings restored into the strip's controls, and its stamp. */
    StripDocument document { *this };

    //==============================================================================================
    // Construction helpers, registration, stubs of the later subsystems.
    /** The menus of the insert slots: each chooser's effect menu, the slot menu, the editor's
        effect menu and the plug-in search popup. */
    StripInsertMenus insertMenus { *this };

    // ---- the strip under a point (StripPress.cpp) ------------------------------------------------
    /** The first other showing strip beside this one that holds the screen point; null for none. */
    ChannelStrip* stripUnderMouse (juce::Point<int> screenPos) const;

    // ---- channel groups (ChannelGroups.h; the strip's group menu, StripGroupMenu.h) ------------------
    StripGroupMenu groups { *this };
    // ---- preset dialogs (StripPresetDialogs.cpp) ----------------------------------------------------
    StripPresetDialogs presetDialogs { *this };

    /** The sidechain panels of the filters (StripScPanel.cpp). */
    StripScPanel scPanel { *this };

    // ---- bypass and mute switches, the toggle swipe (StripSlotSwitches.cpp) -------------------
    /** The switches as the gestures set them: one row, all rows, the toggle swipe (StripSlotSwitches.h). */
    StripSlotSwitches switches { *this };
    /** An insert row's bypass or a send row's mute on strip to state (the key commands' entry point). */
    static void setSlotSwitch (ChannelStrip& strip, bool isSend, int row, bool state) { StripSlotSwitches::setSlotSwitch (strip, isSend, row, state); }
    /** A row's switch: an insert's bypass or a send's mute (the key commands' entry point). */
    bool slotSwitchState (bool isSend, int row) const { return switches.slotSwitchState (isSend, row); }

    //==============================================================================================
    // Strip to engine (StripSync.cpp) and the readouts of each tick (StripReadouts.cpp).

    /** Writes the strip's engine record and refreshes its readouts (StripSync::syncToEngine);
        the main window's 30 Hz timer calls it for every strip. */
    void syncToEngine() { sync.syncToEngine(); }
    /** The engine sync and the readouts of each tick, with what they last saw. */
    StripSync sync { *this };

    //==============================================================================================
    // Insert slot actions: selection marks, the slot records, transfers and the insert-slot drag
    // (StripSlots.h).
    StripSlots slots { *this };
    /** Moves or copies all used inserts (kind 1) or sends (otherwise) onto target; returns how
        many arrived (the commands' entry point). */
    int transferSlots (ChannelStrip& target, int kind, bool copy) { return slots.transferSlots (target, kind, copy); }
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
    // Identity and accessibility (StripIdentity.h).

    /** The strip's handler for the screen reader (StripIdentity::createAccessibilityHandler). */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override { return identity.createAccessibilityHandler(); }

    //==============================================================================================
    // Remote and learn (StripRemote.cpp). Message thread; values from outside are checked.

    /** The web remote's and learned controls' entry points over this strip's channel; the
        strip's hosts answer them, and its controls follow what they change in the model. */
    StripRemote& remote() noexcept { return remoteEntry; }
    const StripRemote& remote() const noexcept { return remoteEntry; }
    StripRemote remoteEntry { channel(), &hosts };
    /** What shows the model's settings follows them; the filters' sidechain following. */
    StripFollow follow { *this };
    void channelModelChanged (ChannelModel& changed, int aspects) override { follow.modelChanged (changed, aspects); }

    //==============================================================================================
    // Channel state: captured and written by the channel, restored by the strip's document.

    // ---- the channel document (ChannelDocument.cpp) ---------------------------------------------
    /** True, with both outputs set, for an object whose "type" is 0..4 and "index" above 0. */
    static bool readTypeAndIndex (const juce::var& document, ChannelType& typeOut, int& indexOut);

    // ---- lists and rows: their rebuilds and row counts are StripListQueue's ---------------------
    // ---- routing (StripRouting*.cpp) --------------------------------------------------------------
    /** The routing-loop test and the names of sidechain sources. */
    StripRoutingGraph routingGraph { *this };
    /** The input, output and MIDI lists, their rebuilds and corrections, and the device's channels. */
    StripRoutingLists routingLists { *this };
    /** The output setters, the lists' rebuilds, the source signature and the carry-over. */
    StripRouting routing { *this };

    // ---- routing menus (StripRoutingMenus.cpp) -----------------------------------------------------
    /** The routing pickers and menus and the choices they make. */
    StripRoutingMenus routingMenus { *this };
    /** Program-wide: raised while many strips are changed in a row. */
    static int bulkApplyDepth;
    bool slotScrollSuppressed = false;

    // The sections' reset, copy and paste and the channel paste are StripClipboard's.

    //==============================================================================================
    // Layout (StripBands.cpp): the bands lay the strip out.
    void resized() override;

    //==============================================================================================
    // Painting (ChannelStripPaint.cpp).
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    /** Where a section's caption stands: its title and the gap its rules leave, in the strip's
        coordinates (empty for a section without a caption). */
    juce::Rectangle<int> captionBoxOf (int section) const;

    //==============================================================================================
    // Component overrides.
    void visibilityChanged() override { faderSection.placeMeterOverlay (*this, bands.faderArea); }
    void parentHierarchyChanged() override;
    void moved() override { faderSection.placeMeterOverlay (*this, bands.faderArea); }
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
    /** A restore runs the filters' handlers itself, quietly. */
    friend class StripDocument;
    void filterChanged (int filter);

    juce::Component::SafePointer<ChannelStrip> weakSelf { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelStrip)
};

/** Title case for a caption written in capitals, keeping technical abbreviations. */
juce::String readableTitle (const juce::String& text);

/** The name of a key source code: "Internal" for 0 or less, a sibling strip's or a bus name, else empty. */
juce::String keySourceName (const ChannelStrip& strip, int code);
