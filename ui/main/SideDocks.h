#pragma once

// The main window's docks as far as its construction needs them: the strip
// sections bar at the left of the strips (a fold key and one key per strip
// section), the right column and the horizontal splitter above a docked
// Meter Strip. Their full behaviour arrives with the side docks; these hold the
// members the main window wires. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

class RightBar : public juce::Component
{
public:
    int page = 0;
    bool collapsed = false;
    bool padsShown = false;
    bool playerPinned = false;
    juce::Component* padPanelSlot = nullptr;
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

    /** True while it holds a panel (nothing yet: the panels arrive with the docks). */
    bool holdsPanel() const { return padsShown && padPanelSlot != nullptr; }
    void paint (juce::Graphics& g) override;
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
