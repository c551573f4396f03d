#pragma once

// The main window's docks as far as its construction needs them: the strip
// sections bar at the left of the strips (a fold key and one key per strip
// section), the right column and the horizontal splitter above a docked
// Meter Strip. Their full behaviour arrives with the side docks; these hold the
// members the main window wires. Message thread.

#include "ui/controls/PopOutWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class ChannelStrip;

namespace SideDocks
{
/** The small arrow key of the bar. */
class ArrowButton : public juce::Button
{
public:
    explicit ArrowButton (const juce::String& name) : juce::Button (name) {}
    bool shown = true;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

class StripRail : public juce::Component, private juce::Timer
{
public:
    static constexpr int openWidth = 24;
    static constexpr int collapsedWidth = 10;

    StripRail();
    ~StripRail() override;

    /** The section titles in key order. */
    static const juce::StringArray& sectionTitles();

    std::function<void()> onFoldChanged;
    /** Whether section i is shown now (the strips' view state). */
    std::function<bool (int section)> sectionShownQuery;
    bool collapsed = false;
    ArrowButton foldKey { "fold" };
    juce::OwnedArray<ArrowButton> sectionKeys;
    /** Runs when section key i is clicked. */
    std::function<void (int section)> onSectionKey;
    /** The strip whose sections the keys stand for: the first visible one, null when none. */
    std::function<ChannelStrip*()> referenceStrip;

    void setCollapsed (bool shouldCollapse);
    /** Shows the section keys (while open) with their shown or hidden state. */
    void rebuild();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override { rebuild(); }
};

/** The compact player of the right column (its content arrives with the media player): a
    folded flag, and fold toggles for itself and for its song list, whose folded flag is one
    program-wide flag. */
struct MediaCompact
{
    bool folded = false;
    static inline bool listFolded = false;
    std::function<void()> onFoldToggle, onListFoldToggle;
};

/** A Meter Suite panel pinned into the right column: a folded flag and its fold toggle. */
struct MeterPanel
{
    bool folded = false;
    std::function<void()> onFoldToggle;
};

class RightBar : public juce::Component
{
public:
    RightBar();

    int page = 0;
    bool collapsed = false;
    bool padsShown = false;
    bool playerPinned = false;
    juce::Component* padPanelSlot = nullptr;
    /** The pinned Visualiser's content and the docked rooms panel (not owned), null when absent. */
    juce::Component* pinnedVisualiser = nullptr;
    juce::Component* roomsDock = nullptr;
    /** The pinned video's body (not owned; its window keeps it), null when absent. */
    juce::Component* pinnedVideo = nullptr;
    /** The bottom tab (0 or 1), the two split fractions (0.1..0.9) and the Visualiser panel's
        folded flag. */
    int bottomTab = 0;
    float splits[2] { 0.5f, 0.5f };
    bool visualiserFolded = false;
    MediaCompact compactPlayer;
    std::vector<std::unique_ptr<MeterPanel>> meterPanels;
    std::function<void (int)> onPageChanged;
    std::function<void()> onLayoutChanged;
    std::function<void (int)> onBottomTabChanged;
    /** A splitter of the column moved: its index and its position 0..1. */
    std::function<void (int index, float position)> onSplitterMoved;
    /** The Media window's content when that window exists, else null. */
    std::function<juce::Component*()> mediaContent;
    std::function<void()> onOpenMediaWindow;
    /** The column asks to take the pinned player out again. */
    std::function<void()> onUnpinPlayer;

    /** True while it holds a panel: the shown pad listing, the pinned player, a pinned meter
        panel, the pinned Visualiser, the rooms panel or the pinned video. */
    bool holdsPanel() const;
    /** Selects panel index (0 Media, 1 Sample Pads, 2 the rooms panel; clamped), lays the column
        out, tells onPageChanged and announces the panel. */
    void showPanel (int index);
    void paint (juce::Graphics& g) override;
    /** Stacks the panels it holds from the top, shared out by the split fractions; a folded
        panel keeps only its heading. */
    void resized() override;

    /** The compact player's panel while the player is pinned. */
    PanelStandIn playerPanel { "Player", 200, 120 };
};

class HSplitter : public juce::Component, public juce::SettableTooltipClient
{
public:
    HSplitter();
    std::function<void (int)> onDrag, onKeyStep;
    std::function<void()> onDragStart, onDragEnd, onToggleFold;
    bool folded = false;
    int mouseDownY = 0;
    bool dragging = false;
    void paint (juce::Graphics& g) override;
};
} // namespace SideDocks
