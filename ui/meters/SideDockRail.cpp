// SideDocks::RightBar: the right column. resized works out which of the three
// panels are available (the player, the docked pads and the Link panel, plus
// the panels the meter panels are placed in), which one is shown, and lays out
// the tab row and the page dots; layoutContent shares the content area between
// the bottom video or Visualiser, the shown panel's main component and its
// meter panels. The 4 Hz poll keeps one meter panel per pinned Meter Suite.

#include "ui/meters/SideDocks.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/MeterSuiteMenus.h"

#include <cmath>

namespace SideDocks
{
namespace
{
// Lays out and drives the right bar from a few remembered wishes: the requested panel, the chosen
// bottom tab and a height share per panel. A full layout has a fixed order: resized refreshes the
// availability flags, settles shownPanel, derives contentArea and then calls layoutContent, which
// hands that height out from both ends. Wishes are kept apart from what is shown, so a requested
// panel that goes away and comes back is shown again without a new request. Clicks, splitter drags
// and the poll change this state and lay out again; painting relies on what the last layout
// stored.
constexpr int pollHz = 4;
constexpr int tabWidth = 75, arrowWidth = 24, tabInset = 4;
constexpr int bottomRowHeight = 24, bottomTabHeight = 22, bottomGroupWidth = 200, foldedBottomHeight = 26;
constexpr int gapBelowPanel = 5, splitterHeight = 10, playerFoldedHeight = 22;
// Floors for the main component while the splitter is shown. layoutContent lowers them again when
// the area is too short to honour them.
constexpr int playerMinHeight = 320, playerMinHeightListFolded = 230, otherMinHeight = 120;
constexpr float minShare = 0.1f, maxShare = 0.9f;

juce::Colour themed (juce::uint32 argb) { return juce::Colour (argb); }

// The parameter is a float used as a switch: above 0.5 counts as on.
bool pinnedToSidebar (const MeterSuiteEffect& suite) { return suite.getParam (MeterSuiteMenus::pinToSidebar) > 0.5f; }

// Keeps the order of meterSuiteInstances, which becomes the stacking order of the meter panels.
// The pointers are not owned, and null entries are left out.
std::vector<MeterSuiteEffect*> pinnedSuites()
{
    std::vector<MeterSuiteEffect*> pinned;
    for (auto* suite : meterSuiteInstances)
        if (suite != nullptr && pinnedToSidebar (*suite))
            pinned.push_back (suite);
    return pinned;
}

// Indexed by panel number, 0 to 2, so the order must match available and the tabs array in
// resized. showPanel translates the entry when it announces it.
const char* const panelNames[] = { "Media panel", "Sample Pads panel", "Orvix Link panel" };
} // namespace

RightBar::RightBar()
{
    setTitle (tr ("Right sidebar"));
    visualiserFold.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    visualiserFold.setTitle (tr ("Fold the Visualiser"));
    visualiserFold.setTooltip (tr ("Fold or open the Visualiser (like the Meter Strip)"));
    visualiserFold.onClick = [this]
    {
        // Flipped first, because both the announcement and the layout below read the new state.
        // The owner is told last, when the bar is already laid out.
        visualiserFolded = ! visualiserFolded;
        A11y::announce (visualiserFolded ? tr ("Visualiser folded") : tr ("Visualiser open"), A11y::defaultPriority);
        resized();
        if (onLayoutChanged != nullptr)
            onLayoutChanged();
    };

    prevArrow.direction = ArrowButton::left;
    nextArrow.direction = ArrowButton::right;
    prevArrow.setTitle (tr ("Media panel"));
    prevArrow.setTooltip (tr ("Show the Media panel"));
    nextArrow.setTitle (tr ("Sample Pads panel"));
    nextArrow.setTooltip (tr ("Show the Sample Pads panel"));
    // Walks down from the shown panel to the nearest available one: from panel 2 with the pads
    // absent it goes straight to 0. When there is none the loop ends and the click does nothing.
    prevArrow.onClick = [this]
    {
        for (int i = shownPanel - 1; i >= 0; --i)
            if (available[(size_t) i])
                return showPanel (i);
    };
    nextArrow.onClick = [this]
    {
        for (int i = shownPanel + 1; i <= 2; ++i)
            if (available[(size_t) i])
                return showPanel (i);
    };

    // Holds a reference to the member button, so the table can live just for this loop while the
    // settings land on the real tabs.
    struct TabText
    {
        juce::TextButton& tab;
        const char *text, *title, *tip;
    };
    for (const auto& t : { TabText { mediaTab, "Media", "Media panel", "Show the Media panel" },
                           TabText { padsTab, "Pads", "Sample Pads panel", "Show the Sample Pads panel" },
                           TabText { linkTab, "Orvix Link", "Orvix Link panel", "Show the Orvix Link panel" },
                           TabText { videoTab, "Video", "Video tab", "Shows the pinned Video (pin it with PIN in the Video window)" },
                           TabText { visualiserTab, "Visualiser", "Visualiser tab", "Shows the Visualiser here" } })
    {
        t.tab.setButtonText (tr (t.text));
        t.tab.setTitle (tr (t.title));
        t.tab.setTooltip (tr (t.tip));
        // A click leaves the keyboard focus where it was.
        t.tab.setMouseClickGrabsKeyboardFocus (false);
    }
    mediaTab.onClick = [this]
    { showPanel (0); };
    padsTab.onClick = [this]
    { showPanel (1); };
    linkTab.onClick = [this]
    { showPanel (2); };
    videoTab.onClick = [this]
    { selectBottomTab (0); };
    visualiserTab.onClick = [this]
    { selectBottomTab (1); };

    // The casts give the braced list one element type; without them the mixed pointer types would
    // not deduce. The pads, Link, video and Visualiser components are not added here.
    for (juce::Component* c : { (juce::Component*) &mediaTab, (juce::Component*) &padsTab, (juce::Component*) &linkTab,
                                (juce::Component*) &videoTab, (juce::Component*) &visualiserTab, (juce::Component*) &visualiserFold,
                                (juce::Component*) &prevArrow, (juce::Component*) &nextArrow, (juce::Component*) &player,
                                (juce::Component*) &splitter })
        addAndMakeVisible (c);

    // Folding the player changes how much height the meter panels get, so the whole bar is laid
    // out again.
    player.onLayoutChanged = [this]
    { resized(); };

    // The height is frozen at the press because the splitter reports offsets from the press, while
    // layoutContent changes mainArea during the drag. Adding each offset to the current height
    // would count the movement repeatedly.
    splitter.onDragStart = [this]
    { dragStartHeight = mainArea.getHeight(); };
    splitter.onDrag = [this] (int d)
    {
        // The 10 is the splitter's height, taken off the divisor below; this guard keeps that
        // divisor above zero.
        if (contentArea.getHeight() <= 10)
            return;
        shares[shownPanel] = juce::jlimit (minShare, maxShare, (float) (dragStartHeight + d) / (float) (contentArea.getHeight() - 10));
        layoutContent();
    };
    // The share is reported once, on release, not for each drag step. HSplitter also ends a plain
    // click this way, so the reported value may be unchanged.
    splitter.onDragEnd = [this]
    {
        if (onShareChanged != nullptr)
            onShareChanged (shownPanel, shares[shownPanel]);
    };
    splitter.onStep = [this] (int step)
    { stepShare (step); };
    // Goes through each heading's own click callback instead of setting collapsed here. Panels
    // that are already collapsed, or placed in the other panel, are skipped.
    splitter.onFold = [this]
    {
        for (auto& panel : meterPanels)
            if (placementOf (*panel) == shownPanel && ! panel->collapsed && panel->heading.onClick != nullptr)
                panel->heading.onClick();
    };
    // Started last, when the callbacks and child components are in place.
    startTimerHz (pollHz);
}

// The timer stops first so that no poll can run on a half-destroyed bar. The meter panels go next,
// while the members their callbacks reach through this still exist.
RightBar::~RightBar()
{
    stopTimer();
    meterPanels.clear();
}

// True when the bar has anything to show. The pads count only when they are both docked and
// present as a component, the same test placementOf and computeAvailability use.
bool RightBar::holdsPanel() const
{
    return (padsDocked && padsPanel != nullptr) || playerPinned || ! meterPanels.empty() || video != nullptr || visualiser != nullptr
           || linkPanel != nullptr;
}

// The text is dropped when nothing is waiting, which also clears the tab's accessible description.
// The repaint brings paintOverChildren to draw or remove the dot.
void RightBar::setLinkAttention (bool waiting, const juce::String& text)
{
    linkBadge = waiting;
    linkBadgeText = waiting ? text : juce::String();
    linkTab.setDescription (linkBadgeText);
    repaint();
}

// Compares with the requested panel, not the shown one, so repeating a request causes no layout,
// callback or announcement. A request for an unavailable panel is still remembered, and
// computeAvailability picks a substitute meanwhile.
void RightBar::showPanel (int index)
{
    index = juce::jlimit (0, 2, index);
    if (index == requestedPanel)
        return;
    // Stored before resized, since computeAvailability reads it there.
    requestedPanel = index;
    resized();
    if (onPanelChanged != nullptr)
        onPanelChanged (index);
    A11y::announce (tr (panelNames[index]), A11y::defaultPriority);
}

// Returns 0 (player) or 1 (pads), never 2. The suite's parameter states a preference that yields
// when only the other panel is present: a suite preferring 0 goes to 1 if the player is not pinned
// but the pads are docked. With neither present the preference stands. A panel without a suite is
// treated as preferring 1. It does not read available, so computeAvailability can call it while
// filling that array.
int RightBar::placementOf (const MeterPanel& panel) const
{
    const bool padsHere = padsDocked && padsPanel != nullptr;
    auto* suite = const_cast<MeterPanel&> (panel).compact.pinnedEffect();
    if (suite != nullptr && suite->getParam (MeterSuiteMenus::sidebarPanel) > 0.5f)
        return playerPinned || ! padsHere ? 0 : 1;
    return padsHere || ! playerPinned ? 1 : 0;
}

// Resolves the remembered tab against what exists, without changing bottomTab: a choice of 1
// without a Visualiser gives 0, and a choice of 0 with just a Visualiser gives 1. With neither
// present the result is 0.
int RightBar::effectiveBottomTab() const
{
    if (bottomTab == 1)
        return visualiser != nullptr ? 1 : 0;
    if (video != nullptr)
        return 0;
    return visualiser != nullptr ? 1 : 0;
}

void RightBar::computeAvailability()
{
    const bool padsHere = padsDocked && padsPanel != nullptr;
    // Two slots are enough because placementOf returns only 0 or 1.
    bool meterIn[2] { false, false };
    for (const auto& panel : meterPanels)
        meterIn[placementOf (*panel)] = true;
    // The last clause lets panel 0 stand in as an empty host when a video or Visualiser is all
    // there is, so that the bottom area still belongs to an available panel.
    available[0] = playerPinned || meterIn[0] || (! padsHere && linkPanel == nullptr && (video != nullptr || visualiser != nullptr));
    available[1] = padsHere || meterIn[1];
    available[2] = linkPanel != nullptr;
    availableCount = (int) available[0] + (int) available[1] + (int) available[2];
    tabsVisible = availableCount >= 2;
    // requestedPanel is left untouched when the fallback is taken. The fallback tries 0, then 1,
    // then 2; with nothing available shownPanel is 1, so it is a valid index in every case.
    if (available[(size_t) juce::jlimit (0, 2, requestedPanel)])
        shownPanel = juce::jlimit (0, 2, requestedPanel);
    else if (available[0] || available[1] || available[2])
        shownPanel = available[0] ? 0 : (available[1] ? 1 : 2);
    else
        shownPanel = 1;
}

void RightBar::resized()
{
    const int w = getWidth(), h = getHeight();
    // Must come first: the tabs, the arrows, the dots and layoutContent all depend on the flags
    // and shownPanel it sets.
    computeAvailability();
    prevArrow.setVisible (tabsVisible);
    nextArrow.setVisible (tabsVisible);
    juce::TextButton* tabs[] = { &mediaTab, &padsTab, &linkTab };
    for (int i = 0; i < 3; ++i)
        tabs[i]->setVisible (tabsVisible && available[(size_t) i]);

    if (tabsVisible)
    {
        const int t = juce::jmin (h, tabRowHeight);
        const int W = juce::jmax (0, w - 2 * tabInset);
        const int b = juce::jmax (0, t - 6);
        // In a very narrow bar the left arrow takes its width first and the right one gets what
        // remains, possibly zero.
        const int l = juce::jmin (arrowWidth, W);
        const int r = juce::jmin (arrowWidth, W - l);
        prevArrow.setBounds (tabInset, 3, l, b);
        nextArrow.setBounds (tabInset + W - r, 3, r, b);
        // An arrow is dimmed when no available panel lies on its side. dim is a plain field, so
        // the repaints below are needed to show a change.
        bool before = false, after = false;
        for (int i = 0; i < 3; ++i)
        {
            before = before || (available[(size_t) i] && i < shownPanel);
            after = after || (available[(size_t) i] && i > shownPanel);
        }
        prevArrow.dim = ! before;
        nextArrow.dim = ! after;
        prevArrow.repaint();
        nextArrow.repaint();

        // The tabs are centred between the arrows and shrink together when space runs out. With w
        // = 300 and three tabs, W is 292, S is 244 and T is 225, so x starts at 4 + 24 + 9 = 37
        // and each 75-wide slot holds a 71-wide button. With w = 200, S and T are 144 and each
        // slot is 48.
        const int S = W - l - r;
        const int T = juce::jmin (tabWidth * availableCount, S);
        int x = tabInset + l + (S - T) / 2;
        // Cannot divide by zero, as tabsVisible requires at least two available panels.
        const int q = T / availableCount;
        int left = T;
        for (int i = 0; i < 3; ++i)
        {
            if (! available[(size_t) i])
                continue;
            const int c = juce::jmin (q, left);
            tabs[i]->setBounds (x + 2, 3, juce::jmax (0, c - 4), b);
            x += c;
            left -= c;
        }
        const int d = juce::jmin (dotsHeight, h - t);
        dotsArea = { 0, h - d, w, d };
        contentArea = { 5, t + 5, juce::jmax (0, w - 10), juce::jmax (0, h - t - d - 10) };
    }
    else
    {
        // dotsArea keeps its old value here; paint returns before using it when the tabs are
        // hidden.
        contentArea = { 5, 5, juce::jmax (0, w - 10), juce::jmax (0, h - 10) };
    }
    // No notification is sent, so syncing the toggles cannot start another panel change.
    for (int i = 0; i < 3; ++i)
        tabs[i]->setToggleState (i == shownPanel, juce::dontSendNotification);
    layoutContent();
    repaint();
}

// Null means that the shown panel has no component of its own, for instance when it just hosts
// meter panels. layoutContent compares the result with the player's address to recognise it, so
// this must return the member itself.
juce::Component* RightBar::mainComponent() const
{
    switch (shownPanel)
    {
        case 0:
            return playerPinned ? const_cast<MediaCompact*> (&player) : nullptr;
        case 1:
            return padsDocked ? padsPanel : nullptr;
        default:
            return linkPanel;
    }
}

// Treats y and ch as the free space still left: the bottom area is cut from the lower end first,
// then the main component and the meter panels are taken from the top. Splitter moves call it
// without resized, since they do not affect availability or contentArea.
void RightBar::layoutContent()
{
    int x = contentArea.getX(), y = contentArea.getY(), cw = contentArea.getWidth(), ch = contentArea.getHeight();

    // The bottom area: the pinned video or Visualiser under its two tabs.
    const bool bottomShown = video != nullptr || visualiser != nullptr;
    videoTab.setVisible (bottomShown);
    visualiserTab.setVisible (bottomShown);
    if (bottomShown)
    {
        const int s = effectiveBottomTab();
        // A 16:9 picture at full width plus fixed extras, capped at half the height before the tab
        // row is added. With cw = 320 and ch = 800 a video gets 180 + 36 + 26 = 242, and the
        // Visualiser 180 + 36 + 56 + 26 = 298. A folded Visualiser keeps just the 26-pixel row.
        int H = (9 * cw) / 16 + 36 + (s == 1 ? 56 : 0);
        H = juce::jmin (H, ch / 2) + foldedBottomHeight;
        if (s == 1 && visualiserFolded)
            H = foldedBottomHeight;
        H = juce::jmin (H, ch);
        const int yb = y + ch - H;
        ch -= H;
        const int R = juce::jmin (bottomRowHeight, H);
        visualiserFold.setVisible (s == 1);
        visualiserFold.folded = visualiserFolded;
        const int yt = yb + (R - bottomTabHeight) / 2;
        visualiserFold.setBounds (x, yt, 20, bottomTabHeight);
        visualiserFold.setTitle (visualiserFolded ? tr ("Open the Visualiser") : tr ("Fold the Visualiser"));
        visualiserFold.repaint();
        const int G = juce::jmin (cw, bottomGroupWidth);
        const int gx = x + (cw - G) / 2;
        videoTab.setBounds (gx + 2, yt, juce::jmax (0, G / 2 - 4), bottomTabHeight);
        // Takes G - G / 2 instead of G / 2, so an odd pixel goes to this half.
        visualiserTab.setBounds (gx + G / 2 + 2, yt, juce::jmax (0, G - G / 2 - 4), bottomTabHeight);
        videoTab.setToggleState (s == 0, juce::dontSendNotification);
        visualiserTab.setToggleState (s == 1, juce::dontSendNotification);
        videoTab.setEnabled (video != nullptr);
        auto* shown = s == 1 ? visualiser : video;
        auto* other = s == 1 ? video : visualiser;
        // The gap under the tab row shrinks to zero when H leaves no room for it.
        const int g = juce::jmin (2, H - R);
        if (other != nullptr)
            other->setVisible (false);
        // While hidden by folding, the component keeps its previous bounds.
        if (shown != nullptr)
        {
            const bool hide = s == 1 && visualiserFolded;
            shown->setVisible (! hide);
            if (! hide)
                shown->setBounds (x, yb + R + g, cw, H - R - g);
        }
        ch -= juce::jmin (gapBelowPanel, ch);
    }
    else
    {
        visualiserFold.setVisible (false);
    }

    // The shown panel's main component; the others are hidden.
    auto* main = mainComponent();
    // The list may hold null pointers for the pads and Link, hence the check.
    for (juce::Component* c : { (juce::Component*) &player, padsPanel, linkPanel })
        if (c != nullptr)
            c->setVisible (c == main);

    // The meter panels placed in the shown panel, stacked.
    std::vector<MeterPanel*> stacked;
    // Open and folded panels are counted apart because a folded one needs a fixed height while the
    // open ones split the rest.
    int open = 0, folded = 0;
    for (auto& panel : meterPanels)
    {
        const bool here = placementOf (*panel) == shownPanel;
        panel->setVisible (here);
        if (! here)
            continue;
        stacked.push_back (panel.get());
        (panel->collapsed ? folded : open) += 1;
    }

    // The main component's height and the splitter under it.
    const bool playerFolded = main == &player && player.folded;
    // There is something to share only between an unfolded main component and at least one open
    // meter panel.
    const bool splitterShown = ! playerFolded && main != nullptr && open > 0;
    splitter.setVisible (splitterShown);
    // Cleared so that a layout without a main component leaves a height of 0, not a stale one, for
    // the splitter callbacks.
    mainArea = {};
    if (main != nullptr)
    {
        // Alone, the main component takes everything; above folded meter panels only, it leaves
        // just their fixed need; above open ones, its stored share decides.
        int wanted = 0;
        if (playerFolded)
            wanted = playerFoldedHeight;
        else if (stacked.empty())
            wanted = ch;
        else if (open == 0)
            wanted = ch - foldedMeterNeed * folded;
        else
            wanted = (int) std::round ((double) (ch - 10) * (double) shares[shownPanel]);
        int height = wanted;
        if (splitterShown)
        {
            // The player's floor is capped at half the height. With ch = 600 and the playlist
            // open, m is min (300, 320) = 300, so a share of 0.5, which asks for 295, is raised to
            // 300.
            const int m = main == &player ? juce::jmin (ch / 2, MediaCompact::playlistCollapsed ? playerMinHeightListFolded : playerMinHeight)
                                          : otherMinHeight;
            const int lo = juce::jmin (ch - 140, m);
            // Leaves room for the folded headings plus 150 pixels, but never drops below m, so lo
            // cannot exceed hi. The limits act on this layout only; the stored share keeps its
            // value.
            const int hi = juce::jmax (m, ch - foldedMeterNeed * folded - 150);
            height = wanted < lo ? lo : juce::jmin (wanted, hi);
        }
        // lo may be negative when ch is under 140, so the result is clamped to the space that
        // exists.
        height = juce::jlimit (0, juce::jmax (0, ch), height);
        mainArea = { x, y, cw, height };
        main->setBounds (mainArea);
        y += height;
        ch -= height;
        if (splitterShown)
        {
            const int sh = juce::jmin (splitterHeight, ch);
            splitter.setBounds (x, y, cw, sh);
            y += sh;
            ch -= sh;
        }
        else if (! stacked.empty())
        {
            const int gap = juce::jmin (gapBelowPanel, ch);
            y += gap;
            ch -= gap;
        }
    }

    // The meter panels share what is left; a folded one keeps its heading.
    const int each = open > 0 ? (ch - foldedMeterNeed * folded) / open - gapBelowPanel : 0;
    for (auto* panel : stacked)
    {
        const int ph = juce::jlimit (0, juce::jmax (0, ch), panel->collapsed ? MeterPanel::headingHeight : each);
        panel->setBounds (x, y, cw, ph);
        y += ph;
        ch -= ph;
        const int gap = juce::jmin (gapBelowPanel, juce::jmax (0, ch));
        y += gap;
        ch -= gap;
    }
}

// The choice is stored, announced and reported even if it is already active. The bar lays itself
// out before onLayoutChanged runs.
void RightBar::selectBottomTab (int tab)
{
    bottomTab = tab > 0 ? 1 : 0;
    A11y::announce (bottomTab == 0 ? tr ("Video tab") : tr ("Visualiser tab"), A11y::defaultPriority);
    if (onBottomTabChanged != nullptr)
        onBottomTabChanged (bottomTab);
    resized();
    if (onLayoutChanged != nullptr)
        onLayoutChanged();
}

// Works from the height the main component has now, not from the stored share, which the limits in
// layoutContent may have overridden. Unlike a drag, each step is reported at once.
void RightBar::stepShare (int step)
{
    if (contentArea.getHeight() <= 10)
        return;
    shares[shownPanel] = juce::jlimit (minShare, maxShare, (float) (mainArea.getHeight() + step) / (float) (contentArea.getHeight() - 10));
    layoutContent();
    if (onShareChanged != nullptr)
        onShareChanged (shownPanel, shares[shownPanel]);
}

void RightBar::pollMeterPanels()
{
    const auto pinned = pinnedSuites();
    // The same suites in another order count as a change, since the order decides the stacking.
    // The size test also keeps the index loop within both lists.
    bool same = pinned.size() == meterPanels.size();
    for (size_t i = 0; same && i < pinned.size(); ++i)
        same = meterPanels[i]->compact.pinnedEffect() == pinned[i];
    if (same)
    {
        // With the same suites, a panel may still belong elsewhere because its parameter, the
        // player or the pads changed. Comparing with the placements of the last such poll avoids a
        // layout four times a second.
        std::vector<int> tabs;
        for (auto& panel : meterPanels)
        {
            panel->refreshHeading();
            tabs.push_back (placementOf (*panel));
        }
        if (tabs != meterTabs)
        {
            meterTabs = tabs;
            resized();
        }
        return;
    }

    // Panels of suites that are still pinned are moved over, not recreated, so they keep their
    // state.
    std::vector<std::unique_ptr<MeterPanel>> rebuilt;
    for (auto* suite : pinned)
    {
        // Slots already moved from are null, hence the test before the dereference.
        auto found = std::find_if (meterPanels.begin(), meterPanels.end(), [suite] (const auto& p)
                                   { return p != nullptr && p->compact.pinnedEffect() == suite; });
        if (found != meterPanels.end())
        {
            rebuilt.push_back (std::move (*found));
            continue;
        }
        auto panel = std::make_unique<MeterPanel> (suite);
        panel->refreshHeading();
        panel->onLayoutChanged = [this]
        { resized(); };
        addAndMakeVisible (*panel);
        rebuilt.push_back (std::move (panel));
    }
    // Destroys the panels that were not moved over. resized walks the list without null checks, so
    // it must wait until the emptied slots are gone.
    meterPanels = std::move (rebuilt);
    // The owner is told after the layout, as the change may also alter what holdsPanel returns.
    resized();
    if (onLayoutChanged != nullptr)
        onLayoutChanged();
}

void RightBar::paint (juce::Graphics& g)
{
    g.fillAll (themed (bodyBg));
    if (! tabsVisible)
        return;
    g.setColour (themed (sectionBg).darker (0.18f));
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), tabRowHeight));
    const auto centre = dotsArea.getCentre();
    int dot = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (! available[(size_t) i])
            continue;
        const auto ink = themed (textDim);
        g.setColour (i == shownPanel ? ink : ink.withAlpha ((juce::uint8) 0x52));
        // Spaces the dots 12 pixels apart about the centre: three dots have their centres at -12,
        // 0 and 12, two at -6 and 6. dot counts only available panels, so an absent one leaves no
        // hole.
        g.fillEllipse ((float) (centre.x - 3 - 6 * (availableCount - 1) + 12 * dot), (float) (centre.y - 3), 6.0f, 6.0f);
        ++dot;
    }
}

// Drawn here because the dot lies on top of linkTab, a child that would cover anything drawn in
// paint. With the tabs hidden there is no dot.
void RightBar::paintOverChildren (juce::Graphics& g)
{
    if (! linkBadge || ! linkTab.isVisible())
        return;
    g.setColour (themed (muteRed));
    g.fillEllipse ((float) (linkTab.getRight() - 9), (float) (linkTab.getY() + 2), 7.0f, 7.0f);
}
} // namespace SideDocks
