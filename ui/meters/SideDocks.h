#pragma once

// SideDocks: the docks at the sides of the mixer.
//
// - The small widgets they are built from (SideDockWidgets.h): Heading,
//   FoldArrow, ArrowButton, SmallButton and HSplitter.
// - RightBar: the right-hand column. Up to three switchable panels (0 Media,
//   1 Sample Pads, 2 Orvix Link) with tabs, arrows and page dots, a bottom
//   area for the pinned video or Visualiser, and one MeterPanel per Meter
//   Suite pinned to the sidebar, found by polling the suites four times a
//   second. The Media page is its own compact player (MediaCompact.h), shown
//   while the Player is pinned. Other hosted components are not owned: the
//   main window adds them as children, sets the pointer, and takes them back
//   before it clears it.
// - StripRail: the strip sections bar beside the strips, one key per strip
//   section level with that section in a reference strip (followed at 10 Hz),
//   and a key that folds the bar.
//
// None of them reads or writes settings: the owner stores their state
// through their callbacks. Message thread only.

#include "ui/controls/PopOutWindow.h"
#include "ui/meters/MediaCompact.h"
#include "ui/meters/MeterSuiteCompact.h"
#include "ui/meters/SideDockWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ChannelStrip;
class MeterSuiteEffect;

namespace SideDocks
{
//==================================================================================================
/** The right column's panel of one pinned Meter Suite: a heading naming its channel, a move key
    and an unpin key over the heading's right end, and the compact view under it. Its placement
    and pinning are the effect's own "Sidebar panel" and "Pin to sidebar". */
class MeterPanel : public juce::Component
{
public:
    static constexpr int headingHeight = 22;

    explicit MeterPanel (MeterSuiteEffect* suite);
    ~MeterPanel() override;

    std::function<void()> onLayoutChanged;
    bool collapsed = false;
    Heading heading;
    SmallButton moveKey { juce::String (juce::CharPointer_UTF8 ("\xe2\x87\x85")) };
    SmallButton unpinKey { juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) };
    MeterSuiteCompact compact;

    void toggleFold();
    void showMenu();
    void unpin();
    /** The menu (ids 1 Player, 2 Pads, 3 Open or Fold, 4 Unpin) with the current place ticked. */
    juce::PopupMenu buildMenu (MeterSuiteEffect& suite) const;
    /** A menu result, as the menu's callback runs it; nothing once the suite is gone. */
    void applyMenuResult (int result);
    /** Caption "Show/Hide Meter Suite - <channel>", and the short-term loudness while folded. */
    void refreshHeading();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    /** The glass as the look is now, drawn again when the size or a look variable it reads
        changed. */
    const juce::Image& glassPicture();
    /** Lends the glass to the compact view while the glass is opaque under it. */
    void refreshBackdrop();

    /** The panel's glass background, drawn once per size and look and copied where the clip is;
        the suite's view on it copies its part too, so the view's repaints on every moving tick
        stop at the view. */
    juce::Image glass;
    std::array<juce::int64, 4> glassKey {};

    juce::WeakReference<MeterPanel>::Master masterReference;
    friend class juce::WeakReference<MeterPanel>;
};

/** The name of the first strip the StripHost shows one of whose insert slots holds the suite;
    empty when none. */
juce::String channelHolding (const MeterSuiteEffect* suite);

class RightBar : public juce::Component, private juce::Timer
{
public:
    static constexpr int tabRowHeight = 28, dotsHeight = 12, foldedMeterNeed = 27;

    RightBar();
    ~RightBar() override;

    std::function<void()> onLayoutChanged;
    std::function<void (int)> onPanelChanged;
    std::function<void (int, float)> onShareChanged;
    MediaCompact player;
    std::function<void (int)> onBottomTabChanged;
    juce::Component* padsPanel = nullptr;
    juce::Component* video = nullptr;
    juce::Component* visualiser = nullptr;
    juce::TextButton videoTab, visualiserTab;
    FoldArrow visualiserFold;
    bool visualiserFolded = false;
    int bottomTab = 0;
    bool padsDocked = false;
    bool playerPinned = false;
    bool tabsVisible = false;
    int requestedPanel = 0;
    int shownPanel = 0;
    int dragStartHeight = 0;
    float shares[3] { 0.5f, 0.5f, 0.5f };
    juce::Component* linkPanel = nullptr;
    std::array<bool, 3> available {};
    int availableCount = 0;
    /** The attention marker on the Link tab and what it stands for (the tab's description
        while it shows). */
    bool linkBadge = false;
    juce::String linkBadgeText;
    ArrowButton prevArrow, nextArrow;
    juce::TextButton mediaTab, padsTab, linkTab;
    HSplitter splitter;
    juce::Rectangle<int> dotsArea, contentArea, mainArea;
    std::vector<std::unique_ptr<MeterPanel>> meterPanels;
    std::vector<int> meterTabs;

    /** True while it hosts anything: docked pads, the pinned player, a meter panel, a video, the
        Visualiser or the Link panel. */
    bool holdsPanel() const;
    void showPanel (int index);
    /** Sets the Link tab's attention marker and its text, and repaints. */
    void setLinkAttention (bool waiting, const juce::String& text);
    /** The panel (0 or 1) a meter panel goes to by its effect's "Sidebar panel". */
    int placementOf (const MeterPanel& panel) const;
    /** The effect shown at the bottom: 0 the video, 1 the Visualiser. */
    int effectiveBottomTab() const;
    /** One tick of the 4 Hz poll of the pinned Meter Suites. */
    void pollMeterPanels();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    void timerCallback() override { pollMeterPanels(); }
    void layoutContent();
    void computeAvailability();
    juce::Component* mainComponent() const;
    void selectBottomTab (int tab);
    void stepShare (int step);
};

//==================================================================================================
class StripRail : public juce::Component, private juce::Timer
{
public:
    static constexpr int openWidth = 24;
    static constexpr int collapsedWidth = 10;
    static constexpr int numKeys = 11;

    StripRail();
    ~StripRail() override;

    /** The section names in key order. */
    static const juce::StringArray& sectionTitles();

    std::function<void()> onCollapsedChanged;
    std::function<ChannelStrip*()> referenceStrip;
    bool collapsed = false;
    ArrowButton toggle { "toggle" };
    juce::OwnedArray<ArrowButton> keys;
    std::vector<juce::Rectangle<int>> lastRects;
    /** What the toggle's and the keys' texts were last set from (the fold, the sections shown and
        the language), so an unchanged tick sets no text and repaints no key; -1 before the first. */
    juce::int64 lastLabelKey = -1;

    void setCollapsed (bool state);
    /** Places the keys level with the reference strip's sections (moving them only when a bound
        changed, or always with force) and refreshes their states and texts. */
    void rebuild (bool force);
    void resized() override { rebuild (true); }

    /** How often the rail follows the strips. */
    static constexpr int pollHz = 10;
    /** Follows the strips, as each step of the rail's own timer does (nothing while its window is
        minimised or it is hidden). */
    void poll();
    /** Stops the rail's own timer, for an owner that calls poll from a tick of its own at pollHz
        (one wake-up fewer for the message thread). */
    void stopOwnPoll() { stopTimer(); }

private:
    void timerCallback() override { poll(); }
};
} // namespace SideDocks
