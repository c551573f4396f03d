#pragma once

// ui/strip: the channel strip, the on-screen strip of one mixer channel
// (preset bar, input row, filters, insert and send slots, output, pan, fader
// with its meter, mute / solo / safe / arm, name and icon), together with the
// strip-wide view settings (section order, visibility and sizes, faders as
// knobs), the strip selection and the channel commands. A strip is a view over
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
// paintOverChildren draw only from those rectangles. The meter bars are a
// separate component (MeterOverlay) in the strip's parent so that the 30 Hz
// level updates repaint only the meter column.
//
// The program-wide view state (ChannelStripView.cpp) and the selection
// (ChannelStripSelection.cpp) are static members: every strip shares them and
// a change re-lays out all strips; the program around the strips hears of
// such changes, and answers for the Output Router, through StripHost.
// Callbacks that run later (proxy actions, routing changes) are posted with a
// SafePointer and skipped when the strip is gone.
//
// The strip's menus, its routing pickers, lists and loop test, and its preset
// dialogs are classes of their own, one member each, made with the strip and
// reaching back to it: StripRoutingMenus, StripRoutingLists, StripRoutingGraph,
// StripScPanel, StripInsertMenus, StripLearnMenus, StripAreaMenus,
// StripContextMenu (with its Shift+F10 key) and StripPresetDialogs. The web
// remote's and learned controls' entry points are a StripRemote over the
// strip's channel, with the strip as its host; the "channel." and "master."
// key commands on a list of strips are StripKeyCommands.

#include "engine/core/EngineChannel.h"
#include "ui/controls/A11yProxy.h"
#include "ui/controls/ArrowSafeComboBox.h"
#include "ui/controls/IconPicker.h"
#include "ui/controls/ListRebuildQueue.h"
#include "ui/controls/SendLevelKnob.h"
#include "ui/strip/MirroredValue.h"
#include "ui/strip/RoutingListModel.h"
#include "ui/strip/StripAreaMenus.h"
#include "ui/strip/StripContextMenu.h"
#include "ui/strip/StripInsertMenus.h"
#include "ui/strip/StripLearnMenus.h"
#include "ui/strip/StripParts.h"
#include "ui/strip/StripPresetDialogs.h"
#include "ui/strip/StripRemote.h"
#include "ui/strip/StripRoutingGraph.h"
#include "ui/strip/StripRoutingLists.h"
#include "ui/strip/StripRoutingMenus.h"
#include "ui/strip/StripScPanel.h"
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

class ChannelStrip : public ListRebuildTarget, public IconStripSide, public juce::TooltipClient, private ChannelModel::Listener, private StripRemote::Host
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

    /** A circular lit toggle (M, S, SAFE, R) whose state can be painted across
        neighbouring strips by a sideways drag. */
    class RoundToggle : public juce::Button
    {
    public:
        RoundToggle (const juce::String& text, juce::uint32 onColour);

        std::function<void (const juce::MouseEvent&, bool target)> onPaintDrag;
        std::function<bool (const juce::MouseEvent&)> onModifiedClick;
        juce::uint32 onColour;
        bool paintTarget = false;
        bool paintDragActive = false;

        /** The sideways distance that starts a paint-drag. */
        static constexpr int paintDragThreshold = 7;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void clicked() override;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    /** The pre/post switch of a send, or (muteStyle) its mute button. */
    class PrePostButton : public juce::Button
    {
    public:
        explicit PrePostButton (const juce::String& text) : juce::Button (text) {}
        bool muteStyle = false;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    /** The channel fader, -96..+6 dB on the fader law of faderLawTable. */
    class FaderSlider : public juce::Slider
    {
    public:
        FaderSlider();
        /** Drawn as a knob (the strip's copy of ChannelStrip::fadersAsKnobs). */
        bool knobMode = false;
        std::function<void()> onMenu;
        std::function<void (const juce::MouseEvent&)> onOptionClick;
        std::function<void()> onDoubleClick;

        // Gestures (FaderSlider.cpp): the right button opens the menu, Option resets, a
        // plain press drags only within 23 px of the handle, Command drags a quarter as
        // fast, Shift + wheel steps 1 dB (0.1 with Command) and a plain wheel scrolls on.
        bool dragAccepted = false;
        bool fineDragActive = false;
        float fineAnchorY = 0.0f;
        double fineAnchorProportion = 0.0;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        /** The level a typed text asks for ("-inf", "inf", "-3 dB"), clamped; nothing for text
            without a number or a reading that is not finite. */
        static std::optional<double> parseTyped (const juce::String& text);
    };

    /** The readout under the fader. */
    class FaderValueBox : public juce::Label
    {
    public:
        explicit FaderValueBox (FaderSlider& f);
        FaderSlider& fader;
        bool learnWaiting = false;
        /** The text the last sync tick found shown (it repaints on a change). */
        juce::String shownText;
        std::function<void()> onStartEdit, onCommit, onCancel;
        /** "CC?" while learning, "-inf" at or below -95.95 dB, else one decimal. */
        juce::String displayText() const;
        /** The entry's starting text. */
        juce::String editText() const;
        void startEdit();
        void refresh();
        /** Draws displayText, so the readout follows the fader without a notification. */
        void paint (juce::Graphics& g) override;
        /** Takes the colours of the theme in use (a theme change reaches it as a look change). */
        void lookAndFeelChanged() override;

        // Gestures (FaderSlider.cpp): Option-click sets 0 dB through the normal change (linked
        // strips follow by the difference), a double-click types a level, the wheel goes to
        // the fader; the typed text is applied on Return or focus loss, Escape keeps the level.
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        void editorShown (juce::TextEditor* editor) override;
        void textWasEdited() override;
    };

    /** The small "SC" chip of a filter; orange while the filter's sidechain is on. */
    class ScChip : public juce::Button
    {
    public:
        ScChip() : juce::Button ("SC") {}
        ~ScChip() override { isActive = nullptr; }
        /** True while the filter has a key source (the chip lights). */
        std::function<bool()> isActive;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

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

    class FilterHoverListener : public juce::MouseListener
    {
    public:
        std::function<void (bool inside)> callback;
        void mouseEnter (const juce::MouseEvent&) override { call (true); }
        void mouseExit (const juce::MouseEvent&) override { call (false); }

    private:
        void call (bool inside)
        {
            if (callback != nullptr)
                callback (inside);
        }
    };

    /** A text-less button ("−", "+") that draws its name as one large glyph. */
    class GlyphButton : public juce::Button
    {
    public:
        explicit GlyphButton (const juce::String& text) : juce::Button (text) {}
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    class ChildClickSelect : public juce::MouseListener
    {
    public:
        explicit ChildClickSelect (ChannelStrip* s) : strip (s) {}
        ChannelStrip* strip;

        // StripClicks.cpp: a plain click on a child of an unselected strip selects it alone.
        void mouseDown (const juce::MouseEvent& e) override;
    };

    /** The 40 ms poll that lifts a section held still for 500 ms (StripClicks.cpp). */
    class LiftTimer : public juce::Timer
    {
    public:
        explicit LiftTimer (ChannelStrip* s) : owner (s) {}
        ChannelStrip* owner;

        static constexpr int intervalMs = 40;
        static constexpr juce::uint32 holdMs = 500;
        /** A move this far from the press cancels the lift. */
        static constexpr int cancelDistance = 7;

        /** What a tick reads of the world: the millisecond counter, the mouse in screen
            coordinates and whether the button is still down on the strip. An empty one is the
            real one; tests put a fake clock and mouse here. */
        struct Probe
        {
            std::function<juce::uint32()> now;
            std::function<juce::Point<float>()> mouseOnScreen;
            std::function<bool (const ChannelStrip&)> buttonDown;
        };
        static Probe probe;
        static juce::uint32 now();

        void timerCallback() override;
    };

    /** The level bars and the held peak number, laid over the meter column in
        the strip's parent. */
    class MeterOverlay : public juce::Component
    {
    public:
        explicit MeterOverlay (ChannelStrip* s);
        ChannelStrip* owner;
        void paint (juce::Graphics& g) override;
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
    // How the channel sits among the others is its model's (ChannelModel::Links): these read it,
    // and callers set it through the channel (Channel::setLink; a change notifies the model's
    // listeners and moves its change count; the same value changes nothing).
    int stackOf() const noexcept { return channel().model().links().stackOf; }
    int stackParent() const noexcept { return channel().model().links().stackParent; }
    bool stackHead() const noexcept { return channel().model().links().stackHead; }
    bool padsChannel() const noexcept { return channel().model().links().padsChannel; }
    bool mediaChannel() const noexcept { return channel().model().links().mediaChannel; }
    bool linkChannel() const noexcept { return channel().model().links().linkChannel; }
    bool stackCollapsed() const noexcept { return channel().model().links().stackCollapsed; }
    bool vstiCollapsed() const noexcept { return channel().model().links().vstiCollapsed; }
    int stackPrevOut() const noexcept { return channel().model().links().stackPrevOut; }
    bool vcaHead() const noexcept { return channel().model().links().vcaHead; }
    int vcaNum() const noexcept { return channel().model().links().vcaNum; }
    int vcaOf() const noexcept { return channel().model().links().vcaOf; }
    bool vcaCollapsed() const noexcept { return channel().model().links().vcaCollapsed; }
    bool vcaFolder() const noexcept { return channel().model().links().vcaFolder; }
    /** VCA level applied to this member in dB; 1000 = none. */
    double vcaLevelDb = 1000.0;

    // What the channel is, is its model's too (ChannelModel::Identity): its type (a
    // ChannelType) and number, fixed when the strip is made, the channel's name (not the
    // component's), colour, icon, group (0 none) and whether it is hidden. Callers set them
    // through the channel (Channel::setIdentityField), which writes the model and does nothing
    // more; setChannelName also renews the accessible titles and repaints.
    int type() const noexcept { return channel().model().identity().type; }
    int index() const noexcept { return channel().model().identity().index; }
    const juce::String& name() const noexcept { return channel().model().identity().name; }
    juce::uint32 colour() const noexcept { return channel().model().identity().colour; }
    int iconId() const noexcept override { return channel().model().identity().icon; }
    int group() const noexcept { return channel().model().identity().group; }
    bool hidden() const noexcept { return channel().model().identity().hidden; }

    // ---- layout results --------------------------------------------------------------------------
    juce::Rectangle<int> presetArea, inputArea, filterArea, hpfCell, lpfCell, hpfTextArea, lpfTextArea, insertArea,
        sendsArea, outputArea, panArea, faderArea, controlArea, latencyArea, nameArea, groupArea;
    // iconArea and iconPreviewId (the icon under the mouse in the picker) are IconStripSide's.
    juce::Rectangle<int> monoStereoArea;
    /** Whether the last layout kept room for the input badge (a box without one is wider). */
    bool inputBadgeRoom = true;
    std::array<juce::Rectangle<int>, 4> insertSlotAreas;
    juce::Rectangle<int> peakArea, meterArea;

    // ---- the channel model ----------------------------------------------------------------------
    /** The channel this strip is a view over: its model (the channel's state without the view)
        and its engine record. The strip shares its ownership, so the channel outlives the strip.
        The controls the engine sync reads write their values through to the model's live
        values as they are set (attachSyncedControls), which are the settings' values of those
        controls, so a tick and a capture read the model; the links and the identity are the
        model's alone (stackOf(), name() and the rest read them, callers set them through the
        channel); the strip renews the switches and preset from its own members when it writes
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
    /** The sidechain following of the high-pass (0) or low-pass (1) filter (the model's). */
    const FilterScSettings& filterSc (int filter) const noexcept
    {
        return filter == 0 ? channel().model().settings().hpfSc : channel().model().settings().lpfSc;
    }
    /** The meter source (the model's): 0 input, 1 pre fader, 2 post fader. */
    int meterSource() const noexcept { return channel().model().settings().meterSrc; }
    /** Sets the meter source in the model; the strip and its meter repaint. */
    void setMeterSource (int source) { channel().model().setMeterSource (source); }
    /** Further device inputs summed into the input (0 none), further captured applications
        (-1 none), whether an application input sums to mono, further outputs (0 none): the
        model's. */
    const std::array<int, 15>& extraInputIds() const noexcept { return channel().model().settings().extraInputIds; }
    const std::array<int, 7>& extraAppHashes() const noexcept { return channel().model().settings().extraAppHashes; }
    bool appMono() const noexcept { return channel().model().settings().appMono; }
    const std::array<int, 7>& outputExtra() const noexcept { return channel().model().settings().outputExtra; }
    /** Changes those in the model: edit runs on a copy of them (ChannelModel::IoExtras&), and
        the model takes the result. The engine hears on the next sync tick, or at once where the
        caller stores a value itself. */
    template <typename Edit>
    void editIoExtras (Edit&& edit)
    {
        auto extras = channel().model().ioExtras();
        edit (extras);
        channel().model().setIoExtras (extras);
    }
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
    ArrowSafeComboBox inputBox;
    SendLevelKnob gainKnob { -24.0f, 6.0f, 0.0f };
    juce::TextButton invButton { "INV" }, monoButton { "STEREO" }, appButton { "APP" };
    /** The MIDI input's choosers: they show the model's port and channel and write the user's
        choice to it. */
    ArrowSafeComboBox midiPortBox, midiChannelBox;
    /** The port identifier behind each item of midiPortBox (item id - 1). */
    juce::StringArray midiPortNames;
    std::array<FilterHoverListener, 2> filterHoverListeners;
    FilterKnob hpfKnob, lpfKnob;
    ScChip hpfScChip, lpfScChip;
    std::array<bool, 2> filterHovered {};
    std::array<bool, 2> filterLive {};
    juce::Label hpfLabel, lpfLabel;
    std::array<InsertSlotBox, 4> insertBoxes;
    std::array<juce::TextButton, 4> bypassButtons;
    std::array<HoverRelay, 8> hoverRelays;

    /** A Command-click on a used slot row flips its bypass (or mute); dragging paints that
        state over further rows of this strip (restoring rows it leaves) and over the strips
        the pointer crosses sideways (StripSlotSwitches.cpp). */
    struct ToggleSwipe
    {
        bool active = false, isSend = false, state = false;
        /** The last row handled on this strip and the row the swipe started on; -1 none. */
        int row = -1, startRow = -1;
        /** The last pointer x on screen. */
        int lastX = 0;
        std::array<bool, 4> touched {}, saved {};
    } toggleSwipe;

    std::array<std::unique_ptr<juce::Component>, 4> insertWindows;
    juce::Component insertContent;
    juce::TextButton outsButton;
    SmoothViewport insertViewport;
    juce::Component sendContent;
    SmoothViewport sendViewport;
    std::array<std::unique_ptr<SplitHandle>, 6> sectionSplitHandles;
    LiftTimer liftTimer { this };
    std::unique_ptr<SplitHandle> insertSendsSplitHandle;
    std::array<InsertSlotBox, 4> sendBoxes;
    std::array<SendLevelKnob, 4> sendKnobs { SendLevelKnob (-96.0f, 12.0f, -96.0f), SendLevelKnob (-96.0f, 12.0f, -96.0f),
                                             SendLevelKnob (-96.0f, 12.0f, -96.0f), SendLevelKnob (-96.0f, 12.0f, -96.0f) };
    std::array<PrePostButton, 4> sendPrePostButtons { PrePostButton ("PrePost"), PrePostButton ("PrePost"),
                                                      PrePostButton ("PrePost"), PrePostButton ("PrePost") };
    std::array<PrePostButton, 4> sendMuteButtons { PrePostButton ("PrePost"), PrePostButton ("PrePost"),
                                                   PrePostButton ("PrePost"), PrePostButton ("PrePost") };
    ArrowSafeComboBox outputBox;
    PanKnob panKnob;
    FaderSlider fader;
    FaderValueBox faderValueBox { fader };
    GlyphButton faderDownButton { juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) }, faderUpButton { "+" };
    /** Learn names of the strip's learnable controls, and their right-click learn menus. */
    StripLearnMenus learnMenus { *this };
    juce::Label peakLabel;
    RoundToggle muteButton, soloButton, safeButton, armButton;
    juce::Label latencyLabel;
    /** The latency readout's text colour in the theme in use (set again when the theme changes). */
    static juce::Colour latencyTextColour (bool onSelectedStrip = false);
    std::unique_ptr<A11y::Proxy> nameProxy;
    std::array<std::unique_ptr<A11y::Proxy>, 7> sectionProxies;
    std::unique_ptr<A11y::Proxy> iconProxy, monoProxy, peakProxy, groupProxy, stackProxy;
    /** The strip's own context menu and its Shift+F10 key. */
    StripContextMenu stripMenu { *this };
    ChildClickSelect childClickSelect { this };
    double lastFaderDb = 0.0;
    bool linkGuard = false;
    float meterLevelL = -100.0f, meterLevelR = -100.0f;
    float peakHold = -100.0f;
    MeterOverlay meterOverlay { this };
    int presetPartsMask = 63;
    int presetCount = 0, presetSelectedId = 1;
    std::unique_ptr<juce::TextEditor> nameEditor;

    // ---- press and lift (StripClicks.cpp) ------------------------------------------------------
    // A plain press held still on a section lifts it; dragging then picks the place in the
    // shared section order, the release moves it there. A click on the icon opens the icon
    // picker, a double-click on the name the name editor. The rest of the strip's own press
    // handling (selection, menus, where drags land) joins these members later.
    juce::Point<int> pressPos;
    /** What a left press grabbed: 0 nothing, 1 Insert header, 2 Sends header, 3 icon. */
    int pressTarget = 0;
    bool pressMoved = false;
    /** The section under a plain left press; -1 none. */
    int pressedSection = -1;
    juce::uint32 pressTimeMs = 0;
    bool sectionLifted = false;
    /** While lifted: the section the lifted one would land before; -1 at the end; -2 no place yet. */
    int dropBeforeSection = -2;
    /** The lifted section's picture, taken at liftScale (the display's scale) so that it draws
        as sharp as the strip; drawn at its area's size. */
    juce::Image liftImage;
    float liftScale = 1.0f;
    int liftGrabOffset = 0, liftMouseY = 0;
    bool groupPressPending = false, dragSelectArmed = false, dragSelectActive = false, deselectOnRelease = false;
    /** A left press on the name that may become a strip drag, and whether it has (5 px moved). */
    bool stripDragArmed = false, stripDragActive = false;

    /** The first section in section order whose area holds the point; -1 for none. */
    int sectionAt (juce::Point<int> p) const;
    /** Lifts the pressed section at the mouse y (strip coordinates). */
    void liftSection (int mouseY);
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // ---- name and colour editors (StripEditors.cpp) -------------------------------------------
    /** Opens the in-place name editor over the name area; nothing while one is open. */
    void showNameEditor();
    /** Closes it; with commit the trimmed text becomes the name unless it is empty. */
    void closeNameEditor (bool commit);
    /** Opens the icon picker in a glass popup under the icon; a pick goes to every selected strip
        when this one is among several selected, else to this strip. */
    void showIconPicker();
    /** Sets the icon (0 none; ids outside the table give none). A default name, or the old
        icon's name, follows the new icon, and becomes the default name again without one. */
    void setIcon (int id);
    /** Opens the "Channel Colour" selector in a call-out box under the strip; the colour applies live. */
    void showColourPicker();
    /** The strip's bottom band on the screen, its lowest 24 px (all of it when lower): the colour
        call-out points at it, and the strip menu opens there from the keyboard and the screen reader. */
    juce::Rectangle<int> colourCallOutArea() const;
    /** The open colour call-out; the strip dismisses it when it goes, and the selector holds only a
        weak reference to the strip. */
    struct CallOutCloser
    {
        juce::Component::SafePointer<juce::CallOutBox> box;
        ~CallOutCloser();
    } colourCallOut;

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
    /** A press on the icon that has turned into a drag. */
    bool iconPressDragging = false;
    bool applyingSettings = false;
    std::array<double, 2> filterHoldUntilMs {};
    /** The millisecond clock of the filters' live labels; tests put a fake one here. */
    static std::function<double()> filterClockMs;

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
    void isLiveFeedbackDue();
    juce::File presetFolder() const;
    static juce::File presetFolder (bool instrument);
    void resetPeakHold();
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
    /** setIcon on a strip; a null strip is ignored (StripEditors.cpp). */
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

    /** The scale the component's pixels reach the screen at (the UI zoom, the display's own
        scale and any transform): a picture of it taken at this scale and drawn back at its size
        is as sharp as the component. */
    static float pictureScaleOf (const juce::Component& component);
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
    /** Sets an insert row's bypass or a send row's mute on strip to state; unused rows and rows
        already in that state are left alone. */
    static void setSlotSwitch (ChannelStrip& strip, bool isSend, int row, bool state);
    /** Rows 0..3 of that kind to state, announced. */
    void setAllSlotSwitches (bool isSend, bool state);
    /** A row's switch: an insert's bypass or a send's mute. */
    bool slotSwitchState (bool isSend, int row) const;
    /** A Command press on a row: starts a swipe, or (double-click) sets all four rows. */
    void beginToggleSwipe (bool isSend, int row, const juce::MouseEvent& e);
    /** A Command drag: rows under the pointer on this strip, then the strips crossed sideways. */
    void continueToggleSwipe (juce::Point<int> screenPos);
    void resetToggleSwipe() { toggleSwipe = {}; }
    /** The row under a screen point in this strip's insert or send rows (0..3, 0 above them). */
    int slotRowAt (bool isSend, juce::Point<int> screenPos) const;

    /** Sets the toggle member of every other showing strip of the parent under
        the pointer's screen x to target. */
    static void applyToggleToStripsUnder (ChannelStrip& strip, RoundToggle ChannelStrip::*toggle, juce::Point<int> position,
                                          juce::Component* relativeTo, bool target);

    /** Applies a toggle's state to its linked strips (the toggles' click callback). */
    void copyToggleToLinked (RoundToggle ChannelStrip::*toggle);
    /** Command: on everywhere else and off here; Option: on here only. */
    bool exclusiveToggle (RoundToggle ChannelStrip::*toggle, const juce::MouseEvent& e, const juce::String& title);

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
    int peakHoldTicks = 0;
    /** What the tick's texts were last built from: a text is built, compared and set only when
        its key changes, so unchanged ticks allocate nothing. */
    struct ReadoutKeys
    {
        juce::int64 peak = -1, fader = -1, latency = -1;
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
    // Insert slot actions (StripSlotActions.cpp).

    /** A menu command reported as the slot's choice (view switches, search entries): the chooser
        goes back to what the slot holds (a loading plug-in included); true when id was one. */
    bool handleInsertMenuCommand (int k, int id);
    /** Selection marks of insert slots 0..3 and send slots 4..7 (drawn as "slotSel"). */
    std::array<bool, 8> slotSelected {};
    void toggleSlotSelected (bool sends, int slot);
    void clearSlotSelection();
    void refreshSlotSelectionMarks();
    /** One insert slot's content as it moves between slots: the chooser's id, the bypass, the
        owned effect, and the plug-in bookkeeping that travels with it. */
    struct InsertSlotRecord
    {
        int id = 1;
        bool bypassed = false;
        std::unique_ptr<InsertEffect> effect;
        /** The slot it was gathered from; -1 for new content. */
        int origin = -1;
        int loadingCode = 0, failedCode = 0;
        juce::String loadState, keptState, pluginName, presetName;
        std::vector<double> loadParams;
        std::pair<int, int> editorSize {};
    };
    using InsertSlotRecords = std::array<InsertSlotRecord, 4>;
    /** Takes the four slots' contents out (the engine keeps the old pointers until each slot is
        published again). */
    InsertSlotRecords gatherInsertSlots();
    /** Publishes four records into slots 0..3, closing every editor window of the strip, then
        retires what left (after the slots no longer point at it). */
    void applyInsertSlots (InsertSlotRecords records, std::unique_ptr<InsertEffect> retired = {}, bool retiredBypassed = false);
    /** Hands an effect that left a slot to the engine: tail effects ring out at the fader gain
        (0 when muted) unless bypassed; without an engine it is deleted at once. */
    static void retireInsertEffect (std::unique_ptr<InsertEffect> effect, bool bypassed, const EngineChannel& channel);
    /** One more than the last used slot of 0..3; 0 when none is used. */
    int usedInsertSpan();
    /** Inserts a copy of source's slot from (source may be this strip) at slot to, pushing the
        slots below down; without exact the copy goes no lower than the used span. */
    void copyInsertFrom (ChannelStrip& source, int from, int to, bool exact);
    /** Moves an insert within this strip; no effect is retired. */
    void moveInsert (int from, int to);
    /** Removes the insert of slot n; the slots below move up. */
    void removeInsert (int n);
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
        many arrived. */
    int transferSlots (ChannelStrip& target, int kind, bool copy);
    /** Copies send row from into row to of target (which may be this strip). */
    bool copySendTo (int from, ChannelStrip& target, int to) { return target.copySendFrom (*this, from, to); }
    /** Empties a send row without carrying the change to the linked strips. */
    void clearSendRow (int row);
    /** The release of an Insert or Sends header drag: the slots go to the strip whose section is
        under the point (kind 1 inserts, 2 sends). */
    void dropSectionSlotsAt (int kind, juce::Point<int> screenPos, bool copy);
    /** Carries source's slot (or its selected slots, keeping their spacing) onto target from
        targetSlot, removing them from source unless copy; returns the source rows placed. */
    static std::vector<int> dropInsertRows (ChannelStrip& source, int sourceSlot, ChannelStrip& target, int targetSlot, bool copy);
    /** The strip beside this one whose insert list is under the screen point, and the row there. */
    std::pair<ChannelStrip*, int> slotTargetAt (juce::Point<int> screenPos) const;
    void beginInsertSlotDrag (int k, const juce::MouseEvent& e);
    void trackInsertSlotDrag (int k, const juce::MouseEvent& e);
    void dropInsertSlots (int k, const juce::MouseEvent& e);

    //==============================================================================================
    // Area menus (StripAreaMenus.cpp): the meter, section, icon and fader menus.
    StripAreaMenus areaMenus { *this };

    //==============================================================================================
    // Presses on the painted surface (StripPress.cpp; the event order is StripClicks.cpp's).

    /** What a popup press opens: the strip, group, meter, icon or fader menu, a section menu
        (0 Fader, 1 Pan, 2 Output, 3 Sends, 4 Insert, 5 Input, 6 Filter) or an element menu. */
    struct PopupTarget
    {
        enum class Kind
        {
            stripMenu,
            groupMenu,
            meterMenu,
            sectionMenu,
            iconMenu,
            elementMenu,
            faderMenu
        } kind;
        int arg = 0;
        bool operator== (const PopupTarget& other) const { return kind == other.kind && arg == other.arg; }
    };
    PopupTarget popupTargetAt (juce::Point<int> p) const;
    void openPopupTarget (PopupTarget target);
    /** The peak readout (Option: every strip beside) and the fold toggle; true when the press was theirs. */
    bool pressOnPaintedControl (const juce::MouseEvent& e);
    /** The selection a left press makes: plain selects alone (an already selected strip waits
        for the release), Shift a range from the anchor, Command toggles. */
    void pressSelect (const juce::MouseEvent& e);
    /** A drag from a plain press outside the name selects the strips it spans after 5 px
        sideways; true while the drag is the selection's. */
    bool continueDragSelect (const juce::MouseEvent& e);
    /** The release: a click on the name of the only selected strip deselects it. */
    void finishPressSelection();
    /** During an icon drag: the strip under the mouse becomes the highlighted drop target. */
    void trackIconDropTarget (juce::Point<int> screenPos);
    /** The icon dragged onto the strip under the screen point, copied or moved. */
    void dropIconAt (juce::Point<int> screenPos, bool copy);
    static void selectStripsInSpan (juce::Component* container, int x1, int x2);
    void selectRangeTo (ChannelStrip& other);
    /** The strip whose press runs the drag selection; null otherwise. */
    static ChannelStrip* dragSelectStrip;
    int pressXInParent = 0;
    bool pressOutsideName = false;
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
    /** Program-wide insert and send rows every strip shows (1..4). */
    static int mixerInsertRows, mixerSendRows;
    static juce::String lastSourceSignature;
    int lastUsedInsertSlot = -1, lastUsedSendSlot = -1;
    bool slotScrollSuppressed = false;

    // ---- sidechain following of the filters (StripSidechain.cpp) ---------------------------------
    /** Sets a filter's sidechain following in the model (which clamps it) and writes both
        filters' followers to the engine record at once. */
    void setFilterScSettings (int filter, const FilterScSettings& settings);
    void refreshFilterScLive();
    std::array<float, 2> filterLiveHz {};
    std::array<juce::String, 2> filterBadgeText;
    bool filterHandlersQuiet = false;

    // ---- sections and channel paste (StripSections.cpp) ------------------------------------------
    static std::vector<juce::String> sectionKeys (int section);
    static void resetSectionSettings (ChannelStrip& strip, int section);
    static void copySectionSettings (ChannelStrip& strip, int section);
    static void pasteSectionSettings (ChannelStrip& strip, int section);
    static void pasteChannel (ChannelStrip& target);
    static juce::var sectionClipboard;
    static int sectionClipboardSection;
    static juce::var channelClipboard;
    static int channelClipboardType;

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
    void placeMeterOverlay();
    /** Places the latency readout clear of the fold chevron; run again when a strip gains or loses its chevron. */
    void placeLatencyReadout();
    /** The meter bars' column in the fader section, in the strip's coordinates (empty when none shows). */
    juce::Rectangle<int> meterColumn() const;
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
    juce::String badgeText (int filter) const;
    juce::String sectionCaption (int section) const;
    /** The Input section's caption as drawn: sectionCaption (0), or the narrow strips' "IN" where
        the keys beside it leave no room for the word. */
    juce::String shownInputCaption() const;
    /** The text of a send knob's bubble, and of the gain knob's. */
    static juce::String sendBubbleText (const SendLevelKnob& knob);
    static juce::String gainBubbleText (const SendLevelKnob& knob);
    /** "1 channel", "2 channels": the member count of a VCA master. */
    static juce::String vcaMemberText (int count);
    /** 'M', 'S' or 0 for the strip's input badge, and for its output badge. */
    char inputBadge() const;
    char outputBadge() const;

    //==============================================================================================
    // Component overrides.
    void visibilityChanged() override { placeMeterOverlay(); }
    void parentHierarchyChanged() override;
    void moved() override { placeMeterOverlay(); }
    /** The help of the painted area under the mouse: mono/stereo switch, icon, name, group label
        or meter (the first that holds it); empty elsewhere, where the controls' own help shows. */
    juce::String getTooltip() override;
    juce::String tooltipAt (juce::Point<int> position) const;

    //==============================================================================================
    // Program-wide state and view settings (ChannelStripView.cpp).
    static std::vector<ChannelStrip*> allStrips;
    static std::vector<int>& sectionOrder();
    static const std::vector<int>& defaultSectionOrder();
    static int sectionOrderRevision;
    static std::array<bool, 11> sectionShown;
    static std::array<int, 6> sectionSizes;
    /** The fader cap's width and height for a strip this wide and a fader this tall: the cap
        is never longer than a fifth of the fader's track. */
    static juce::Rectangle<double> faderCapSize (int stripW, int faderH);
    /** Which fader scale labels are drawn, given their centres from the top in the order
        shown (the "-inf" label last): a label that would touch one already kept is left out,
        the 0 dB and "-inf" labels are kept first. */
    static std::vector<bool> scaleLabelsShown (const std::vector<float>& centres, int zeroIndex, float labelHeight);
    static int insertSendsSplit;
    static bool fadersAsKnobs;
    static juce::Component::SafePointer<ChannelStrip> presetModeStrip;

    static juce::String sectionDisplayName (int section);
    static juce::String sectionSettingKey (int section);
    /** The size slot of a section id, -1 when it has none. */
    static int sizeSlotOf (int section);
    static int sectionBaseHeight (int slot);
    static juce::String sectionOrderText();
    static void setSectionOrder (const juce::String& text);
    static void placeSection (int section, int before);
    static void moveSection (int section, int how);
    static void setSectionShown (int section, bool shown);
    static void hideAllSections();
    static void showAllSections();
    static void setSectionSize (int slot, int extra);
    static void setInsertSendsSplit (int split);
    static void resetAllSectionSizes();
    static void setFadersAsKnobs (bool knobs);
    static void fillViewMenu (juce::PopupMenu& menu, int base);
    static void fillSectionPositionMenu (juce::PopupMenu& menu, int section, int base);
    static void addSectionItems (juce::PopupMenu& menu, int section, int base);
    static bool performViewCommand (int id, int section, int base);
    /** The items of a section's context menu (header, section items at base 50, channel items). */
    juce::PopupMenu buildElementMenu (int section) const;
    void showElementMenu (int section);
    /** Where a section menu opens: the keyboard menu point while the mouse has not moved
        more than 2 px from where it was when that point was set, else the mouse. */
    static juce::Point<int> elementMenuPoint();
    static void relayoutAll();

    //==============================================================================================
    // Selection and channel commands (ChannelStripSelection.cpp).
    static std::vector<ChannelStrip*> selectedStrips;
    static ChannelStrip* selectionAnchor;
    /** Whether the channel clipboard holds a channel (filled by the copy command). */
    static bool clipboardHoldsChannel;

    void setSelected (bool shouldBeSelected);
    static void clearSelection();
    static void addChannelMenuItems (juce::PopupMenu& menu);
    bool performChannelCommand (int id);
    void showCopyPartsDialog();
    static void pasteToSelection();
    void resetChannelOrSelection();
    void resetChannel();
    void copyToClipboard (unsigned mask);
    void pasteFromClipboard();

    /** The program-wide insert-slot drag. */
    struct SlotDrag
    {
        bool active = false;
        juce::Component::SafePointer<ChannelStrip> source, target;
        int sourceSlot = -1, targetSlot = -1;
    };
    static SlotDrag slotDrag;
    static juce::Component::SafePointer<ChannelStrip> iconDropTarget;

private:
    void buildChildren();
    void wireCallbacks();
    void registerWithEngine();
    A11y::Proxy* makeActionProxy (std::unique_ptr<A11y::Proxy>& holder, std::function<void (ChannelStrip&)> press,
                                  std::function<void (ChannelStrip&)> menu);
    void filterChanged (int filter);
    void setFilterLabel (int filter);
    void stepFader (double delta);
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
