#pragma once

// ui/strip: the channel strip, the on-screen strip of one mixer channel
// (preset bar, input row, filters, insert and send slots, output, pan, fader
// with its meter, mute / solo / safe / arm, name and icon), a view over a
// Channel (mixer/: the channel's model and its engine record, which the mixer
// model joins to the engine). The strip-wide view settings, the selection and
// the clipboards are classes beside it (StripView, StripSelection,
// StripClipboard). Message thread; the engine record is the only thing the
// audio thread reaches, through the engine's lists.
//
// Design note
// -----------
// The strip is a stack of sections whose heights trade with one another so
// that strips with the same height and view settings line up section by
// section: resized (StripBands.cpp) computes every section's rectangle in two
// passes (heights, then the section order) and places the children inside
// them; paint (ChannelStripPaint.cpp) and paintOverChildren draw only from
// those rectangles. The band views (ui/strip/sections: InputSection,
// FilterSection, OutputSection) are children over their band that hold its
// controls, lay them out and paint it; they take no presses, so a press on
// their surface is the strip's. What the sections ask of the strip a
// SectionHosts the strip owns answers;
// what its presses, menus, presets, identity and document ask, a StripPartHosts.
// The meter bars are a separate component (the fader section's MeterOverlay)
// in the strip's parent, so the 30 Hz level updates repaint only the meter.
// A change of the shared view state or selection re-lays out all strips; the
// program around the strips hears of it through StripHooks. Callbacks that
// run later are posted with a SafePointer and skipped when the strip is gone.
// The rest of the program asks the strip through its operations: its parts are
// private (a part working with another strip's, and the tests, reach them
// through StripInternals).
//
// The parts, each documented in its own header: the sections (ui/strip/sections), the menus and
// dialogs (Strip*Menu(s), StripScPanel, StripPresetDialogs), routing (StripRouting*), gestures
// (StripPresses, StripSlots, StripSlotSwitches, StripEditors), state and entry points
// (StripIdentity, StripDocument, StripPresets, StripSync, StripFollow, StripHooks,
// StripPlace).

#include "mixer/BulkApply.h"
#include "mixer/Channel.h"
#include "mixer/ChannelModel.h"
#include "mixer/ChannelRemote.h"
#include "mixer/ChannelType.h"
#include "mixer/MidiInputCarry.h"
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
#include "ui/strip/StripPartHosts.h"
#include "ui/strip/StripParts.h"
#include "ui/strip/StripPlace.h"
#include "ui/strip/StripPresetDialogs.h"
#include "ui/strip/StripPresets.h"
#include "ui/strip/StripPresses.h"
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
    /** What a channel is: the model's type (mixer/ChannelType.h), named here too with its
        values (ChannelStrip::Master), as the program has long named it. */
    using ChannelType = ::ChannelType;
    using enum ChannelTypes::ChannelType;

    using ScChip = FilterSection::ScChip;
    /** The chooser of an insert or send slot (ui/strip/InsertSlotBox.h). */
    using InsertSlotBox = ::InsertSlotBox;
    using FilterScSettings = ChannelSettings::FilterSc;

    /** A strip over a new channel of that type and number, named, coloured and iconed as such
        a channel is by default. */
    ChannelStrip (ChannelType type, int index);
    /** A strip over a channel that exists (not null), which it shares. */
    explicit ChannelStrip (std::shared_ptr<Channel> channel);
    ~ChannelStrip() override;

    /** The name a new channel of the type and number takes (the model's, ChannelTypes::defaultName). */
    static juce::String defaultName (int type, int index) { return ChannelTypes::defaultName (type, index); }
    /** Effects whose tail rings on after they leave a slot or their channel goes (the reverbs
        and the delay), as the built-in effect table marks them (BuiltInEffects::ringsOn). */
    static bool ringsOn (int typeCode) noexcept;

    // ---- owner hooks ---------------------------------------------------------------------------
    /** Hands the strip what it asks of its owner (StripHooks.h), which the main window fills. */
    void setHooks (StripHooks owner) { hooks = std::move (owner); }
    const StripHooks& ownerHooks() const noexcept { return hooks; }

    // ---- what the rest of the program asks of the strip (ChannelStripOperations.cpp) ----------
    /** The meter's left and right levels as last read (dB); resetPeakHold drops the held peak. */
    std::array<float, 2> meterLevels() const noexcept;
    void resetPeakHold();
    /** A section's band (StripBands::sectionArea) and the preset bar's, as last laid out. */
    juce::Rectangle<int> sectionArea (int section) const;
    juce::Rectangle<int> presetBarArea() const noexcept;
    /** The input chooser's choice as shown (0 when its text is another's); the channel holds
        the choice (ChannelRouting::inputIds). */
    int shownInputChoice() const;
    /** Selects an input id quietly, adding it as an item when the list lacks it. */
    void chooseInputQuietly (int id);
    /** Makes id the main input, refilling the lists when they lack it (the Media channel's). */
    void setMainInput (int id);
    int shownOutputChoice() const;
    /** An insert slot's effect id and its bypass, as the channel holds them. */
    int insertChoice (int slot);
    bool insertBypassed (int slot) const;
    // The routing (StripRouting, StripRoutingLists), the identity's and document's entry points.
    void refreshRoutingChoices (int inputId, int outputId, bool quick);
    void refreshMidiPortMenu();
    void setOutputId (int id);
    void setExtraOutputs (const std::array<int, 7>& ids);
    /** The main output and the seven extra outputs, the channel's answer (ChannelRouting::outputIds). */
    std::array<int, 8> outputIds() const;
    void rebuildIoLists (int inputId, int outputId, const int* sendIds);
    void setChannelName (const juce::String& newName);
    /** The layout's word on where the strip stands: its number in the row (1..count), and what
        its stack and folder say (the stack toggle's and the strip's description). */
    void placeInRow (int number, int count);
    void describeStack (const juce::String& description);
    juce::String channelKey() const;
    juce::String learnPath (const juce::String& controlName) const;
    void refreshHelpTexts();
    /** Makes again every text the strip keeps, in the language now in use. */
    void retranslate();
    /** Builds again the insert menus already built (their plug-in list changed). */
    void renewBuiltInsertMenus();
    void restoreState (const juce::var& channelDocument);
    /** Runs restore, which puts the document into the channel, with the controls held, then shows
        what the channel holds (StripDocument::restoreShown). */
    void restoreShown (const juce::var& channelDocument, const std::function<ChannelModel::Restored()>& restore);
    void applySettings (const ChannelSettings& settings);
    /** Joins a strip area: its mixer model and the way to the strip it shows for a channel. */
    void joinMixer (MixerModel& mixer, StripSelection::StripFinder stripFor) { place.joinMixer (mixer, std::move (stripFor)); }
    void leaveMixer() { place.leaveMixer(); }
    std::vector<ChannelStrip*> collectVcaMasters() const;
    ChannelModel::Send channelSend (int k) const noexcept;
    void setHiddenSend (int k, const ChannelModel::Send& value);
    void selectAdjacentPreset (int delta);
    /** Takes the default settings and, with no "Default.plist" preset, the preset list's first
        entry (the Reset Channel command). */
    void resetToDefaults (const ChannelSettings& defaults);
    /** The fader drawn as a knob or a fader, with its help; the layout's height to spare; the
        name's and the group label's areas repainted (their colour or group changed). */
    void showFaderAsKnob (bool knob);
    int spareHeight() const noexcept;
    void repaintName();
    void repaintGroupLabel();
    /** The theme's colours on the switches, the meter, the insert and input buttons and the latency readout. */
    void recolourControls (juce::uint32 armOn, juce::uint32 buttonOn);
    /** Sets a filter's sidechain following in the channel, which clamps it, and shows it. */
    void setFilterScSettings (int filter, const ChannelSettings::FilterSc& settings);

    // ---- identity and links ---------------------------------------------------------------------
    // The channel's links and identity are its model's: callers read and set them through the
    // channel (Channel::setLink, setIdentityField); setChannelName also renews titles and repaints.
    int iconId() const noexcept override { return channel().model().identity().icon; }

    // ---- the channel model ----------------------------------------------------------------------
    /** The channel this strip is a view over: its model and its engine record, shared so that
        the channel outlives the strip. Gestures call the model and what shows it follows every
        change (StripFollow); the choosers StripSync names still write their picks
        through. Declared before the parts; a const strip's channel is still changed. */
    Channel& channel() const noexcept { return *channelHolder; }
    const std::shared_ptr<Channel> channelHolder;
    /** The MIDI input of an instrument (the model's): port identifier ("*" all, empty none)
        and channel 1..16 (0 all). */
    const juce::String& midiPort() const noexcept { return channel().model().settings().midiPort; }
    int midiChannel() const noexcept { return channel().model().settings().midiChannel; }
    /** Sets the MIDI input in the model; the choosers follow. */
    void setMidiInput (const juce::String& port, int channelNumber) { MidiInputCarry::choose (channel(), port, channelNumber); }
    // The sidechain following, the meter source and the further inputs, applications and
    // outputs are the model's settings, read through the channel (channel().settings()).

    // ---- per-strip view and layout state ------------------------------------------------------
    /** The strip shows itself selected: its mixer's selection holds its channel (showSelected). */
    bool selected = false;
    /** Where the strip sits among the others, set by the main window's relink and layout (StripPlace.h). */
    StripPlace place { *this };
    /** Raised each time the strip is handed to a removal. */
    std::atomic<int> removalCount { 0 };
    /** The program-wide bulkApplyDepth (mixer/BulkApply.h), named here too as the program has
        long named it: raised while many channels are changed in a row. */
    static inline int& bulkApplyDepth = ::bulkApplyDepth;
    bool slotScrollSuppressed = false;

    // ---- presses (StripPresses.cpp), the wheel and the preset mode (StripPress.cpp) -------------
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    /** A vertical wheel gesture over the insert or send rows scrolls them; a sideways gesture,
        and anything elsewhere, goes on to the mixer. */
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    /** The first other showing strip beside this one that holds the screen point; null for none. */
    ChannelStrip* stripUnderMouse (juce::Point<int> screenPos) const;
    /** Makes this strip the preset-mode strip (a press on its Preset header line). */
    void enterPresetMode();

    // ---- the rows' switches and slots (StripSlotSwitches, StripSlots) ---------------------------
    /** An insert row's bypass or a send row's mute on strip to state (the key commands' entry point). */
    static void setSlotSwitch (ChannelStrip& strip, bool isSend, int row, bool state) { strip.switches.setRowSwitch (isSend, row, state); }
    /** A row's switch: an insert's bypass or a send's mute (the key commands' entry point). */
    bool slotSwitchState (bool isSend, int row) const { return switches.slotSwitchState (isSend, row); }
    /** Moves or copies all used inserts (kind 1) or sends (otherwise) onto target; returns how
        many arrived (the commands' entry point). */
    int transferSlots (ChannelStrip& target, int kind, bool copy) { return slots.transferSlots (target, kind, copy); }

    /** The strip's handler for the screen reader (StripIdentity::createAccessibilityHandler). */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override { return identity.createAccessibilityHandler(); }

    // ---- remote and learn (ChannelRemote): values from outside are checked ---------------------
    /** The web remote's and learned controls' entry points over this strip's channel (the
        channel's own, in the mixer model the strip is placed in); the strip's controls follow
        what they change in the model. */
    ChannelRemote& remote() noexcept { return remoteEntry; }
    const ChannelRemote& remote() const noexcept { return remoteEntry; }

    /** True, with both outputs set, for an object whose "type" is 0..4 and "index" above 0 (the
        model's check, ChannelTypes::readTypeAndIndex). */
    static bool readTypeAndIndex (const juce::var& document, ChannelType& typeOut, int& indexOut) { return ChannelTypes::readTypeAndIndex (document, typeOut, indexOut); }

    // Layout (StripBands.cpp) and painting (ChannelStripPaint.cpp).
    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    /** Where a section's caption stands: its title and the gap its rules leave, in the strip's
        coordinates (empty for a section without a caption). */
    juce::Rectangle<int> captionBoxOf (int section) const;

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

    /** Puts the channel into its mixer's selection or takes it out (the look follows through
        showSelected); a strip made alone only shows it. */
    void setSelected (bool shouldBeSelected);
    /** Shows the strip selected or not, as its mixer's selection says, announcing a lone
        selected strip and telling the StripHost. */
    void showSelected (bool shouldBeSelected);

private:
    // The parts, in the order they are made: each is built over the channel, the parts before it
    // and the strip's hosts. The strip's answers to them (SectionHosts, StripPartHosts) and its
    // layout (StripBands) reach them, the strip's folder, tests and tools through StripInternals;
    // the rest of the program asks the operations above.
    friend class SectionHosts;
    friend class StripPartHosts;
    friend class StripBands;
    friend struct StripInternals;

    StripHooks hooks;
    /** The bands' rectangles as resized last placed them, and the layout's own state. */
    StripBands bands { *this };

    PresetComboBox presetBox;
    juce::TextButton presetPrevButton { "<" }, presetNextButton { ">" };
    /** What the strip answers the band views, sections, routing and slots,
        and what it answers its presses, menus, presets, editors, identity and document; built
        before them. */
    SectionHosts hosts { *this };
    StripPartHosts partHosts { *this };
    /** The input band: its choosers, gain, phase and mono buttons, and its painting. */
    InputSection inputSection { hosts, channel().model() };
    /** The filter band: the knobs, their live labels and sidechain chips, and its painting. */
    FilterSection filterSection { hosts, channel().model(), bands.hpfTextArea, bands.lpfTextArea };
    /** The insert band: its slot choosers and bypass switches, the slots' effects and editors. */
    InsertsSection insertsSection { channel(), hosts };
    /** The send rows: their controls, the model's sends and the row actions. */
    SendsSection sends { channel(), hosts };
    std::array<std::unique_ptr<SplitHandle>, 6> sectionSplitHandles;
    std::unique_ptr<SplitHandle> insertSendsSplitHandle;
    /** The output band: its chooser and its painting. */
    OutputSection outputSection { hosts };
    /** The pan, fader and control bands' controls and their levels (the meters, the held peak). */
    FaderSection faderSection;
    /** Learn names of the strip's learnable controls, and their right-click learn menus. */
    StripLearnMenus learnMenus { channel(), faderSection, partHosts };
    juce::Label latencyLabel;
    /** The name, the icon, the accessible titles and help, the proxies and the learn names (StripIdentity.h). */
    StripIdentity identity { channel(), { inputSection, filterSection, insertsSection, sends, outputSection, faderSection }, learnMenus, hooks, partHosts };
    /** The strip's own context menu and its Shift+F10 key. */
    StripContextMenu stripMenu { channel(), identity, hooks, partHosts };
    /** The preset bar's list and the channel preset files (StripPresets.cpp). */
    StripPresets presets { channel(), presetBox, partHosts };
    /** The name editor, the icon picker and the colour call-out (StripEditors.cpp). */
    StripEditors editors { channel(), identity, bands, partHosts };
    /** What a press on the strip's own surface grabs, lifts, drags and opens; the mouse overrides
        go to it. */
    StripPresses presses { channel(), bands, faderSection, identity, editors, stripMenu, hooks, partHosts };
    /** The channel document and settings restored into the strip's controls, and its stamp. */
    StripDocument document { channel(), inputSection, filterSection, insertsSection, sends, faderSection, presetBox, presets, identity, sync, follow, routingLists, partHosts };
    /** The menus of the insert slots: each chooser's effect menu, the slot menu, the editor's
        effect menu and the plug-in search popup. */
    StripInsertMenus insertMenus { channel(), insertsSection, identity, hosts };
    /** The strip's group menu (ChannelGroups.h, StripGroupMenu.h). */
    StripGroupMenu groups { channel(), bands, partHosts };
    StripPresetDialogs presetDialogs { channel(), presets, partHosts };
    /** The sidechain panels of the filters (StripScPanel.cpp). */
    StripScPanel scPanel { channel(), filterSection, identity, hosts };
    /** The switches as the gestures set them: one row, all rows, the toggle swipe (StripSlotSwitches.h). */
    StripSlotSwitches switches { insertsSection, sends, hosts };
    /** The engine sync and the readouts of each tick, with what they last saw (StripSync.cpp). */
    StripSync sync { channel(), inputSection, filterSection, insertsSection, sends, outputSection, faderSection, bands, place, follow, presetBox, latencyLabel, partHosts };
    /** Insert slot actions: selection marks, the slot records, transfers and the insert-slot drag. */
    StripSlots slots { channel(), insertsSection, sends, insertMenus, hosts };
    /** The meter, section, icon and fader menus (StripAreaMenus.cpp). */
    StripAreaMenus areaMenus { channel(), faderSection, identity, place, partHosts };
    ChannelRemote remoteEntry { channel() };
    /** What shows the model's settings follows them; the filters' sidechain following. */
    StripFollow follow { channel(), remoteEntry, document, sync, place, inputSection, filterSection, insertsSection, sends, outputSection, faderSection, routingLists, routingGraph, partHosts };
    void channelModelChanged (ChannelModel& changed, int aspects) override { follow.modelChanged (changed, aspects); }
    /** The routing-loop test and the names of sidechain sources. */
    StripRoutingGraph routingGraph { channel(), place };
    /** The input, output and MIDI lists, their rebuilds and corrections, and the device's channels. */
    StripRoutingLists routingLists { channel(), inputSection, outputSection, routingGraph, place, follow, hosts };
    /** The output setters, the lists' rebuilds, the source signature and the carry-over. */
    StripRouting routing { channel(), inputSection, outputSection, sends, routingLists, place, hooks, hosts };
    /** The routing pickers and menus and the choices they make (StripRoutingMenus.cpp). */
    StripRoutingMenus routingMenus { channel(), inputSection, outputSection, sends, routingLists, routing, place, identity, hooks, hosts };

    void buildChildren();
    void wireCallbacks();
    void wirePresetRow();
    void wireInsertSlots();

    juce::Component::SafePointer<ChannelStrip> weakSelf { this };
    /** The bypass buttons' hover relays: the pointer over a bypass shows it as over its slot. */
    std::array<HoverRelay, 4> hoverRelays;
    bool wheelForwarding = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelStrip)
};

/** Title case for a caption written in capitals, keeping technical abbreviations. */
juce::String readableTitle (const juce::String& text);

/** The name of a key source code: "Internal" for 0 or less, a sibling strip's or a bus name, else empty. */
juce::String keySourceName (const ChannelStrip& strip, int code);
