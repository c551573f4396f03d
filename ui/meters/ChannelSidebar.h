#pragma once

// ChannelSidebarUi: the Channels list. A narrow column that lists every
// channel of the mixer under one header per channel type, filters by name,
// shows, hides and selects channels and holds a compact view of the pinned
// Meter Suite. It sits docked at the left of the main window or in a Window of
// its own. The list never reaches into the mixer: everything passes through
// the Host record the main window fills. Rows keep weak references to their
// strips, and every action reads the channels again through the host, so a
// strip deleted between two refreshes is skipped instead of written to.
// Message thread only (timer at 4 Hz, paint, mouse, keys).

#include "ui/meters/MeterSuiteCompact.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

class Channel;
class ChannelStrip;

/** Set by the main window while it lives: its right column shows the pinned Meter Suites, so the
    Channels list keeps its own Meter Suite block hidden. */
extern bool meterSuiteInRail;

namespace ChannelSidebarUi
{
/** What the list needs of the mixer. Any member may be empty; the list tests each before use. */
struct Host
{
    std::function<std::vector<ChannelStrip*>()> getChannels;
    std::function<void (const std::vector<ChannelStrip*>& strips, bool shown)> setShown;
    std::function<void (ChannelStrip* strip)> selectChannel;
    std::function<void (const std::vector<ChannelStrip*>& strips, ChannelStrip* focus)> selectChannels;
    std::function<juce::String()> loadCollapsed;
    std::function<void (const juce::String& text)> saveCollapsed;
    std::function<juce::String()> loadSizes;
    std::function<void (const juce::String& text)> saveSizes;
};

/** Stored area heights are kept within this range (-1 = automatic). */
constexpr int minStoredSize = -1, maxStoredSize = 100000;

/** The two stored heights of "channelsSizes" ("sections,meter"): both -1 unless the text holds two
    pieces or more; each piece read as a decimal integer (leading blanks and a sign, no digits 0),
    clamped to minStoredSize..maxStoredSize. */
std::pair<int, int> parseSizes (const juce::String& text);

/** The header of a channel type: "AUDIO", "INSTRUMENT", "AUX", "GROUP", "MASTER"; other types "". */
juce::String typeHeaderName (int type);
/** The header a channel is listed under: "VCA" for the head of a VCA or a folder (made as an
    Aux channel, it carries no audio of its own), else its type's. */
juce::String headerNameOf (const Channel& channel);

/** The separator the user drags (or steps with Up and Down) to share the panel's height. */
class Grip : public juce::Component, public juce::SettableTooltipClient
{
public:
    Grip();

    std::function<void()> onPress, onRelease, onReset;
    /** Upward distance in pixels from the press (negative when down). */
    std::function<void (int)> onDrag;
    /** +10 for Up, -10 for Down. */
    std::function<void (int)> onStep;
    int pressY = 0;
    bool hovered = false;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
};

/** One strip section's toggle in the Channels list: a click shows or hides the section in every
    strip. Its grabber (the right 16 px) lifts the section for moving, as does holding still for
    500 ms; moving 5 px without modifiers paints the new state over the toggles the pointer
    crosses; Option, Cmd and Shift clicks go to onModifierClick; Option + Up / Down moves it. */
class SecToggle : public juce::ToggleButton
{
public:
    static constexpr int grabberWidth = 16, holdMs = 500, holdTickMs = 40, holdSlop = 7, dragStartDistance = 5, clickSlop = 4;

    explicit SecToggle (int sectionNumber);
    ~SecToggle() override;

    int section = 0;
    std::function<void (SecToggle&, juce::Point<int>)> onLiftMove, onLiftDrop;
    std::function<void (SecToggle&)> onDragStart, onDragEnd;
    std::function<void (SecToggle&, juce::Point<int>, juce::Point<int>)> onDragOver;
    std::function<void (SecToggle&, juce::ModifierKeys)> onModifierClick;
    bool lifted = false;
    bool dropMarker = false;
    bool dragging = false;
    juce::Point<int> lastDragPos, downPos;
    juce::ModifierKeys downMods;
    int downTime = 0;

    class T : public juce::Timer
    {
    public:
        explicit T (SecToggle& t) : toggle (t) {}
        void timerCallback() override;
        SecToggle& toggle;
    };
    T holdTimer { *this };

    /** The millisecond counter of the hold (replaceable for tests). */
    std::function<int()> now;

    bool inGrabber (juce::Point<int> local) const;
    /** One hold step: whether the button is still down and where the mouse is (screen). */
    void holdStep (bool buttonDown, juce::Point<int> mouseScreen);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool isDown) override;

private:
    void lift();
};

class Panel : public juce::Component, private juce::Timer, private juce::TextEditor::Listener, public juce::ListBoxModel
{
public:
    /** The foldable block headers ("METER SUITE", "SECTIONS"); the name is also the collapsed key. */
    class FoldHeader : public juce::Button
    {
    public:
        explicit FoldHeader (const juce::String& key) : juce::Button (key) {}
        bool collapsed = false;
        /** The glass panel the header heads, in the panel's coordinates: its caption is small
            text on that panel's top band. */
        juce::Rectangle<int> glassArea;
        void paintButton (juce::Graphics&, bool mouseOver, bool pressed) override;
    };

    /** The list box of the rows; the panel sees its keys first. */
    class Rows : public juce::ListBox
    {
    public:
        std::function<bool (const juce::KeyPress&)> keyHandler;
        bool keyPressed (const juce::KeyPress& key) override;
    };

    /** One list row: a channel (live reference) or a type header (text and count). */
    struct RowItem
    {
        juce::Component::SafePointer<ChannelStrip> strip;
        juce::String header;
        int count = 0;
    };

    static constexpr int timerHz = 4, rowHeight = 20, eyeZoneWidth = 34;

    explicit Panel (Host host);
    ~Panel() override;

    std::function<void (bool)> onTopChanged, onPinChanged;

    // ---- rows -------------------------------------------------------------------------------
    /** Reloads the strips and rebuilds the rows when they changed, or always with force. */
    void refresh (bool force);
    /** One forced refresh on a later turn; repeated calls before it runs coalesce. */
    void queueRefresh();
    /** The key is collapsed and no search is typed. */
    bool isCollapsed (const juce::String& key) const;

    // ---- commands ---------------------------------------------------------------------------
    void setAllShown (bool shown);
    void showOnlySelected();
    void toggleRowShown (int row, juce::ModifierKeys mods);
    void toggleTypeHeader (int row);
    void clickChannelRow (int row, juce::ModifierKeys mods);
    void showTypeMenu (ChannelStrip* strip);
    /** The type menu of a channel row: fills the targets (the selection when the strip is in it,
        else the strip) and the ids of the groups offered, in the order of their items. */
    juce::PopupMenu buildTypeMenu (ChannelStrip& strip, std::vector<juce::Component::SafePointer<ChannelStrip>>& targets,
                                   std::vector<int>& groupIds);
    /** The action of a type menu result over the targets taken when it opened; group ids are
        those the items were built with (index i of groupIds for result 100 + i). */
    void applyTypeMenuResult (int result, const juce::String& typeKey,
                              const std::vector<juce::Component::SafePointer<ChannelStrip>>& targets,
                              const std::vector<int>& groupIds);
    void persistCollapsed();
    void persistSizes();
    bool handleListKey (const juce::KeyPress& key);

    // ---- component --------------------------------------------------------------------------
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    int getNumRows() override { return (int) rowItems.size(); }
    juce::String getNameForRow (int row) override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    /** The live strip of a row, or null for a header, a stale row or a row outside the list. */
    ChannelStrip* stripOfRow (int row) const;
    /** The channels as the host gives them now, live only (the list may be older than a deletion). */
    std::vector<ChannelStrip*> liveChannels() const;

    // Members, in declaration order.
    juce::Rectangle<int> topArea, listArea;
    int dragRow = -1, dragCount = 0;
    bool dragShow = true;
    bool refreshQueued = false;
    FoldHeader meterHeader { "METER SUITE" }, sectionsHeader { "SECTIONS" };
    juce::Rectangle<int> sectionsArea;
    int sectionsSize = -1, meterSize = -1;
    int sectionsHeight = 0, meterHeight = 0;
    int gripStartSize = 0;
    juce::Viewport sectionsViewport;
    juce::Component sectionsContent;
    Grip sectionsGrip, meterGrip;
    MeterSuiteCompact meterSuite;
    juce::Rectangle<int> meterArea;
    std::set<juce::String> collapsedKeys;
    bool meterRailFlagSeen = false;
    Host host;
    std::vector<juce::Component::SafePointer<ChannelStrip>> strips;
    std::vector<RowItem> rowItems;
    juce::String lastSignature;
    int anchorRow = -1, selectAnchorRow = -1;
    juce::Label titleLabel, countLabel;
    juce::TextEditor searchField;
    juce::TextButton showAllButton, hideAllButton, onlySelectedButton, onTopButton, pinButton;
    Rows list;
    // ---- strip sections list (ChannelSidebarSections.cpp) ---------------------------------------
    juce::OwnedArray<SecToggle> sectionToggles;
    juce::TextButton showAllSectionsButton, hideAllSectionsButton;
    int sectionAnchor = -1;
    int sectionDragCount = 0;
    bool sectionDragShow = true;
    int seenSectionOrderRevision = 0;
    /** Builds the eleven toggles and the two buttons inside sectionsContent. */
    void setupSectionToggles();
    /** Every toggle's state from StripView::sectionShown, without notification. */
    void syncSectionToggles();
    /** Places the toggles in section order (one column under 187 px, else two) and the buttons. */
    void layoutSectionToggles (int columns);
    /** The section a lifted toggle would land before: a section, -1 (the end) or -2 (none). */
    int sectionDropTarget (SecToggle& lifted, juce::Point<int> screen);
    void sectionModifierClick (SecToggle& toggle, juce::ModifierKeys mods);
    void sectionDragOver (juce::Point<int> previousScreen, juce::Point<int> currentScreen);

    /** Queued refreshes that ran (a stale row asks for one, however often it is looked at). */
    int queuedRefreshesRun = 0;

private:
    void timerCallback() override;
    void textEditorTextChanged (juce::TextEditor&) override { refresh (true); }
    void setupGrip (Grip& grip, int& size, int& height, const juce::String& name);
    void toggleFoldHeader (FoldHeader& header, const juce::String& spoken);
    bool inEyeZone (juce::Point<int> inList) const;
    int rowAt (juce::Point<int> inList) const;
    bool fromList (const juce::MouseEvent& e) const;
    bool meterBlockShown();
    /** Whether Show all, Hide all and Only selected read in one row of three buttons this wide. */
    bool commandsFitInThirds (int third) const;

    juce::WeakReference<Panel>::Master masterReference;
    friend class juce::WeakReference<Panel>;
};

/** The floating Channels window: owns one Panel as its content; its close button only calls
    onClose (the owner closes it on a later turn). */
class Window : public juce::DocumentWindow
{
public:
    static constexpr int minWidth = 150, minHeight = 240, maxWidth = 600, maxHeight = 3000;
    static constexpr int contentWidth = 260, contentHeight = 560;

    /** Shows the panel at the stored bounds (kept on a display), or centred at its content size when
        they have no size. */
    Window (Host host, const juce::String& storedBounds);
    ~Window() override;

    std::function<void()> onClose;
    Panel* panel = nullptr;
    std::function<void (const juce::Rectangle<int>&)> onBoundsChanged;

    void resized() override;
    void moved() override;
    void closeButtonPressed() override;
};
} // namespace ChannelSidebarUi
