// The docks around the mixer (DocksController.h): the callbacks of the strip
// sections bar and the right column, the three dividers between the mixer and
// the Channels list, the right sidebar and the Meter Strip, their fold
// operations, and the layout of the content area that shares it out.
//
// Sizes are clamped before they are stored, so a drag far beyond the window
// yields a limit, never a negative size. A key step starts from the current
// width and the floors (150 and 140 px) lie above the fold threshold, so only a
// drag folds a side dock.

#include "mainwindow/docks/DocksController.h"

#include "mainwindow/KeyBindings.h"
#include "mainwindow/MainPanels.h"
#include "mainwindow/media/MediaController.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
// Requested widths below this fold a side dock. It lies under both side minimums, so between 110
// and the minimum the dock stays open at its minimum width.
constexpr int foldBelowWidth = 110;
constexpr int channelDockMin = 150, channelDockMax = 600;
constexpr int rightBarMin = 140, rightBarMax = 520;
constexpr int meterDockMin = 160, meterDockMax = 2000;
constexpr int foldedSideWidth = 12, openDividerWidth = 6;
constexpr int foldedSplitterHeight = 14, openSplitterHeight = 8;
// Height left to the mixer and the splitter when an open Meter Strip is capped.
constexpr int mixerKeepsHeight = 240;
constexpr int railGap = 2;

/** The number a text starts with (0 when it starts with none): a window set's number. */
int leadingNumber (const juce::String& text)
{
    // Reads digits until the first other character: "12 Live" gives 12 and "Live" gives 0.
    int n = 0;
    for (auto c : text)
    {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (int) (c - '0');
        // Stops before the next multiplication could overflow. The largest result is 10000009,
        // reached when 1000000 is followed by a 9.
        if (n > 1000000)
            break;
    }
    return n;
}
} // namespace

DocksController::DocksController (juce::Component& window, std::unique_ptr<juce::PropertiesFile>& settingsIn, Host& h, PanelRegistry& r,
                                  AudioEngine& e, SideDocks::RightBar& bar, SideDocks::StripRail& rail, juce::Viewport& viewport,
                                  const juce::OwnedArray<ChannelStrip>& s, CommandTable& commands)
    : mainWindow (window), settingsFile (settingsIn), host (h), panels (r), engine (e), rightBar (bar), stripRail (rail), stripViewport (viewport), strips (s), commandEntries (commands)
{
    commandEntries.add ("edit.find", [this]
                        { showFindChannel(); })
        .addFamily ("windowset.", [this] (const juce::String& number)
                    {
                        // Window sets are numbered from 1 in the command and from 0 in the call,
                        // so "3" recalls index 2. A text without a leading number passes -1.
                        recallWindowSet (leadingNumber (number) - 1);
                        return true; });
}

void DocksController::setUp (Places placesIn)
{
    // The callbacks installed next read places whenever they run, so it is filled before any of
    // them can fire.
    places = placesIn;
    setupDockCallbacks();
    setupRightColumnDivider();
}

void DocksController::releaseRightColumn()
{
    // These lambdas hold a bare pointer to this controller, and some reach through places to the
    // media controller. Clearing them keeps the right column from calling back into either
    // afterwards.
    rightBar.onLayoutChanged = nullptr;
    rightBar.player.getContent = nullptr;
    rightBar.player.onOpenMediaWindow = rightBar.player.onUnpin = nullptr;
    rightBar.onBottomTabChanged = nullptr;
}

std::vector<ChannelStrip*> DocksController::stripList() const
{
    // Copies the pointers only; the strips stay owned by the array, so the result must not be kept
    // across a change of strips.
    return { strips.begin(), strips.end() };
}

//==================================================================================================
void DocksController::setupDockCallbacks()
{
    // The rail follows the strips on the main tick, not on a timer of its own.
    stripRail.stopOwnPoll();
    // Gives the rail the first strip that is shown and has a width, looked up afresh on each call.
    // The result is null when no strip has been laid out.
    stripRail.referenceStrip = [this]() -> ChannelStrip*
    {
        for (auto* s : strips)
            if (s->isVisible() && s->getWidth() > 0)
                return s;
        return nullptr;
    };
    stripRail.onCollapsedChanged = [this]
    {
        if (auto* s = settings())
        {
            s->setValue ("stripRailFolded", stripRail.collapsed);
            s->saveIfNeeded();
        }
        resized();
    };
    rightBar.onLayoutChanged = [this]
    {
        // Layout changes that arrive before there are strips are ignored.
        if (strips.isEmpty())
            return;
        layoutContent();
        layoutStrips (false);
    };
    // The compact player reaches the Media window's content afresh on every use.
    rightBar.player.getContent = [this]
    { return places.media->recorderContent(); };
    rightBar.player.onOpenMediaWindow = [this]
    { places.media->showRecorder (true); };
    rightBar.player.onUnpin = [this]
    { places.media->setPlayerPinned (false); };
    // The lookup is reached through the class and not through this player, so setting it serves
    // every compact player.
    CompactPlayer::keyCommandLookup() = &KeyCommands::commandForKey;
    rightBar.onPanelChanged = [this] (int page)
    {
        if (auto* s = settings())
            s->setValue ("rightBarPage", page);
    };
    rightBar.onShareChanged = [this] (int index, float share)
    {
        // Each share has its own key made from its index, such as rightBarSplit0 for index 0.
        if (auto* s = settings())
            s->setValue ("rightBarSplit" + juce::String (index), (double) share);
    };
    rightBar.onBottomTabChanged = [this] (int tab)
    {
        if (auto* s = settings())
            s->setValue ("rightBottomTab", tab);
        // Tab 1 shows the visualiser, which is pinned on first use. The call is posted so that the
        // tab change finishes before the column's content is altered.
        if (tab == 1 && rightBar.visualiser == nullptr)
            juce::MessageManager::callAsync ([safe = juce::WeakReference<DocksController> (this)]
                                             {
                                                 // By the time the message runs the controller may be
                                                 // gone, hence the weak reference, or the visualiser
                                                 // may already be there, for instance after two quick
                                                 // tab changes. The second test prevents pinning it
                                                 // twice.
                                                 if (safe != nullptr && safe->rightBar.visualiser == nullptr)
                                                     safe->setVisualiserPinned (true); });
    };
}

//==================================================================================================
void DocksController::restoreDockSettings()
{
    // Without a settings file the sizes and fold flags keep their present values, and the dividers
    // below are still brought in line with them.
    if (auto* s = settings())
    {
        // Stored sizes are clamped on reading too, so an edited or outdated value cannot break the
        // layout: a stored 900 becomes 600 and a stored 20 becomes 150.
        channelDockWidth = juce::jlimit (channelDockMin, channelDockMax, s->getIntValue ("channelDockWidth", 220));
        padDockWidth = juce::jlimit (rightBarMin, rightBarMax, s->getIntValue ("padDockWidth", 260));
        meterDockHeight = juce::jlimit (meterDockMin, meterDockMax, s->getIntValue ("meterDockHeight", 300));
        channelDockCollapsed = s->getBoolValue ("channelDockCollapsed", false);
        rightBarCollapsed = s->getBoolValue ("rightBarCollapsed", false);
        meterDockCollapsed = s->getBoolValue ("meterDockCollapsed", false);
    }
    channelsDivider.folded = channelDockCollapsed;
    rightBarDivider.folded = rightBarCollapsed;
    meterSplitter.folded = meterDockCollapsed;
    if (channelDockCollapsed)
        channelsDivider.setTitle (tr ("Channels list (folded)"));
    if (rightBarCollapsed)
        rightBarDivider.setTitle (tr ("Right sidebar (folded)"));
    if (meterDockCollapsed)
        meterSplitter.setTitle (tr ("Meter Strip (folded)"));
}

void DocksController::writeSetting (const juce::String& key, const juce::var& value, bool saveNow)
{
    // Does nothing without a settings file. With saveNow false the value is set in memory and the
    // file is not forced to disk here.
    if (auto* s = settings())
    {
        s->setValue (key, value);
        if (saveNow)
            s->saveIfNeeded();
    }
}

void DocksController::setupRightColumnDivider()
{
    // The Meter Strip splitter.
    mainWindow.addChildComponent (rightBarDivider);
    mainWindow.addChildComponent (meterSplitter);
    meterSplitter.setTitle (tr ("Meter Strip height"));
    meterSplitter.setDescription (
        tr ("Drag up or down, or use the Up and Down arrow keys, to share the height between the mixer and the pinned Meter Strip"));
    meterSplitter.setTooltip (tr ("Drag to share the height between the mixer and the Meter Strip"));
    // A folded strip starts from 0, not from its remembered height. An open one starts from its
    // real height, which the layout may have capped below meterDockHeight.
    meterSplitter.onDragStart = [this]
    { meterDragStartHeight = meterDockCollapsed ? 0 : (meterDock != nullptr ? meterDock->getHeight() : meterDockHeight); };
    meterSplitter.onDrag = [this] (int dy)
    {
        // Moving down is positive, so dragging up makes the strip taller: from 300, a dy of -50
        // gives 350.
        const int h = meterDragStartHeight - dy;
        if (meterDockCollapsed)
        {
            // Any upward movement opens a folded strip, at least at its minimum height. The start
            // height stays 0 for the rest of this drag, so the strip remains 160 high until the
            // pointer has moved up more than 160.
            if (h > 0)
            {
                meterDockHeight = juce::jlimit (meterDockMin, meterDockMax, h);
                updateMeterStripDivider (false);
            }
            return;
        }
        meterDockHeight = juce::jlimit (meterDockMin, meterDockMax, h);
        layoutDocks();
    };
    meterSplitter.onStep = [this] (int step)
    {
        if (meterDockCollapsed)
            return;
        // Steps start from the height on screen, so the first key press has an effect even when
        // the remembered height is above the cap.
        const int current = meterDock != nullptr ? meterDock->getHeight() : meterDockHeight;
        meterDockHeight = juce::jlimit (meterDockMin, meterDockMax, current - step);
        layoutDocks();
        writeSetting ("meterDockHeight", meterDockHeight, false);
    };
    meterSplitter.onDragEnd = [this]
    {
        // Keeps the height the layout really gave, not the one asked for: with a content height of
        // 600 a request for 500 is saved as 360. A folded strip is left out because its bounds are
        // only left over from before.
        if (meterDock != nullptr && ! meterDockCollapsed)
            meterDockHeight = meterDock->getHeight();
        writeSetting ("meterDockHeight", meterDockHeight, true);
    };
    meterSplitter.onFold = [this]
    { updateMeterStripDivider (! meterDockCollapsed); };
    meterSplitter.folded = meterDockCollapsed;
    if (meterDockCollapsed)
        meterSplitter.setTitle (tr ("Meter Strip (folded)"));

    // The Channels list divider.
    mainWindow.addChildComponent (channelsDivider);
    channelsDivider.setTitle (tr ("Channels list width"));
    channelsDivider.setDescription (tr ("Left and Right arrow keys make the Channels list narrower or wider"));
    channelsDivider.panelOnLeft = true;
    // Both a drag and a key step work from a start width. Folded counts as 0, so the dock opens
    // again only when the drag itself asks for 110 pixels or more.
    channelsDivider.onDragStart = [this]
    { channelDragStartWidth = channelLiveWidth = channelDockCollapsed ? 0 : channelDockWidth; };
    // The list lies left of its divider, so a positive d makes it narrower. The right sidebar adds
    // the same value instead.
    channelsDivider.onDrag = [this] (int d)
    { resizeChannelsDock (channelDragStartWidth - d); };
    channelsDivider.onKeyStep = [this] (int step)
    {
        // Starts from the live width, which holds the last width asked for and can lie below the
        // dock's minimum.
        resizeChannelsDock (channelLiveWidth - step);
        // Saved even when the width did not change, and announced only while the dock is open,
        // since folding makes its own announcement.
        writeSetting ("channelDockWidth", channelDockWidth, true);
        if (! channelDockCollapsed)
            A11y::announce (tr ("Channels list width") + " " + juce::String (channelDockWidth));
    };
    channelsDivider.onDragEnd = [this]
    { writeSetting ("channelDockWidth", channelDockWidth, true); };
    channelsDivider.onToggleFold = [this]
    { updateChannelsDivider (! channelDockCollapsed); };

    // The right sidebar divider.
    rightBarDivider.onDragStart = [this]
    { rightBarDragStartWidth = rightBarLiveWidth = rightBarCollapsed ? 0 : padDockWidth; };
    rightBarDivider.onDrag = [this] (int d)
    { resizeRightBar (rightBarDragStartWidth + d); };
    rightBarDivider.onKeyStep = [this] (int step)
    {
        resizeRightBar (rightBarLiveWidth + step);
        writeSetting ("padDockWidth", padDockWidth, false);
    };
    rightBarDivider.onDragEnd = [this]
    { writeSetting ("padDockWidth", padDockWidth, false); };
    rightBarDivider.onToggleFold = [this]
    { updateRightBarDivider (! rightBarCollapsed); };
}

void DocksController::resizeChannelsDock (int w)
{
    // The live width keeps the request before the minimum is applied. A request for 130 leaves it
    // at 130 while the dock is shown at 150.
    channelLiveWidth = juce::jlimit (0, channelDockMax, w);
    // Folding leaves channelDockWidth alone, so unfolding from the divider brings the last open
    // width back.
    if (w < foldBelowWidth)
    {
        updateChannelsDivider (true);
        return;
    }
    const int width = juce::jmax (channelLiveWidth, channelDockMin);
    // Many drag moves end in the same width, for example all those between 110 and 150, and these
    // skip a needless layout.
    if (width == channelDockWidth && ! channelDockCollapsed)
        return;
    channelDockWidth = width;
    // Opening lays out the docks itself, so only the already open case calls layoutDocks here.
    if (channelDockCollapsed)
        updateChannelsDivider (false);
    else
        layoutDocks();
}

void DocksController::resizeRightBar (int w)
{
    // The bar may take up to half the window, but the limit never falls below its minimum: a
    // window 1200 wide allows 600 and one 200 wide still allows 140.
    const int limit = juce::jmax (mainWindow.getWidth() / 2, rightBarMin);
    rightBarLiveWidth = w < 0 ? 0 : juce::jmin (w, limit);
    if (rightBarLiveWidth < foldBelowWidth)
    {
        updateRightBarDivider (true);
        return;
    }
    // Requests from 110 to 139 are shown as 140, as the fold test has already taken the smaller
    // ones.
    const int width = juce::jmax (rightBarLiveWidth, rightBarMin);
    if (width == padDockWidth && ! rightBarCollapsed)
        return;
    padDockWidth = width;
    if (rightBarCollapsed)
        updateRightBarDivider (false);
    else
        layoutDocks();
}

void DocksController::layoutDocks()
{
    // The content goes first because it sets the viewport's bounds, which the strips then have to
    // fit.
    layoutContent();
    layoutStrips (false);
}

void DocksController::updateMeterStripDivider (bool folded)
{
    // Unlike the two side docks' versions this one does not test for an unchanged state, so each
    // call saves, lays out and announces. The callers in this file call it only when the state
    // changes.
    meterDockCollapsed = folded;
    meterSplitter.folded = folded;
    meterSplitter.setTitle (folded ? tr ("Meter Strip (folded)") : tr ("Meter Strip height"));
    meterSplitter.setTooltip (folded ? tr ("Click to open the Meter Strip again")
                                     : tr ("Drag to share the height between the mixer and the Meter Strip. Double-click to fold it."));
    meterSplitter.repaint();
    writeSetting ("meterDockCollapsed", folded, true);
    layoutDocks();
    A11y::announce (folded ? tr ("Meter Strip folded") : tr ("Meter Strip open"));
}

void DocksController::updateChannelsDivider (bool folded)
{
    // A drag held below the threshold asks for the fold on every move. Without this test each move
    // would save, lay out and announce again.
    if (folded == channelDockCollapsed)
        return;
    channelDockCollapsed = folded;
    channelsDivider.folded = folded;
    channelsDivider.setTitle (folded ? tr ("Channels list (folded)") : tr ("Channels list width"));
    channelsDivider.repaint();
    writeSetting ("channelDockCollapsed", folded, true);
    layoutDocks();
    A11y::announce (folded ? tr ("Channels list folded") : tr ("Channels list open"));
}

void DocksController::updateRightBarDivider (bool folded)
{
    // Returns early for the same reason as the Channels list's version; here the new state is not
    // forced to disk at once.
    if (folded == rightBarCollapsed)
        return;
    rightBarCollapsed = folded;
    rightBarDivider.folded = folded;
    rightBarDivider.setTitle (folded ? tr ("Right sidebar (folded)") : tr ("Sample Pads panel width"));
    rightBarDivider.repaint();
    writeSetting ("rightBarCollapsed", folded, false);
    layoutDocks();
    A11y::announce (folded ? tr ("Right sidebar folded") : tr ("Right sidebar open"));
}

void DocksController::unfoldRightBar()
{
    // Changes the state, the divider and the setting only. It neither lays out nor announces, so
    // the bar appears with the caller's next layout.
    if (rightBarCollapsed)
    {
        rightBarCollapsed = false;
        rightBarDivider.folded = false;
        rightBarDivider.setTitle (tr ("Sample Pads panel width"));
        rightBarDivider.repaint();
        writeSetting ("rightBarCollapsed", false, false);
    }
}

//==================================================================================================
void DocksController::layoutContentIfShown()
{
    // Before the window has a size there is nothing to share out, and the docks wait for a later
    // layout.
    if (contentArea().getWidth() > 0)
    {
        layoutContent();
        layoutStrips (false);
    }
}

void DocksController::layoutContent()
{
    // Docks are cut from this rectangle in turn: left side, right side, then bottom. The side
    // docks therefore take the full height and the Meter Strip lies between them. In a width of
    // 1200, a list of 220 and a sidebar of 260 with their dividers of 6 leave 708 for the mixer.
    auto r = contentArea();
    const int W = r.getWidth(), H = r.getHeight();

    // The Channels list and the strip rail share the left edge, and just one of them is shown.
    if (panels[PanelNames::channelsDock] != nullptr)
    {
        stripRail.setVisible (false);
        channelsDivider.setVisible (true);
        if (channelDockCollapsed)
        {
            panels[PanelNames::channelsDock]->setVisible (false);
            channelsDivider.setBounds (r.removeFromLeft (juce::jmin (W, foldedSideWidth)));
        }
        else
        {
            // An open list gets at most half the content width, but not less than its minimum.
            // With W at 1000 a remembered 600 is shown as 500; channelDockWidth itself stays 600,
            // so a wider window gives the room back.
            const int w = channelDockWidth < channelDockMin ? channelDockMin : juce::jmin (channelDockWidth, juce::jmax (channelDockMin, W / 2));
            panels[PanelNames::channelsDock]->setVisible (true);
            // The outer limit covers content narrower than the dock, where the dock takes
            // everything and the divider gets a width of 0.
            panels[PanelNames::channelsDock]->setBounds (r.removeFromLeft (juce::jmin (W, w)));
            channelsDivider.setBounds (r.removeFromLeft (juce::jmin (r.getWidth(), openDividerWidth)));
        }
    }
    else
    {
        channelsDivider.setVisible (false);
        stripRail.setVisible (true);
        const int railWidth = juce::jmin (W, stripRail.collapsed ? SideDocks::StripRail::collapsedWidth : SideDocks::StripRail::openWidth);
        stripRail.setBounds (r.removeFromLeft (railWidth));
        r.removeFromLeft (juce::jmin (r.getWidth(), railGap));
    }

    if (rightBar.holdsPanel())
    {
        rightBarDivider.setVisible (true);
        // Measured after the left side is cut off, so the sidebar's half is half of what remains:
        // with 974 left it may take up to 487.
        const int rest = r.getWidth();
        if (rightBarCollapsed)
        {
            rightBar.setVisible (false);
            rightBarDivider.setBounds (r.removeFromRight (juce::jmin (rest, foldedSideWidth)));
        }
        else
        {
            const int w = padDockWidth < rightBarMin ? rightBarMin : juce::jmin (padDockWidth, juce::jmax (rightBarMin, rest / 2));
            rightBar.setVisible (true);
            rightBar.setBounds (r.removeFromRight (juce::jmin (rest, w)));
            rightBarDivider.setBounds (r.removeFromRight (juce::jmin (r.getWidth(), openDividerWidth)));
        }
    }
    else
    {
        rightBar.setVisible (false);
        rightBarDivider.setVisible (false);
    }

    if (meterDock != nullptr)
    {
        meterSplitter.setVisible (true);
        if (meterDockCollapsed)
        {
            meterDock->setVisible (false);
            meterSplitter.setBounds (r.removeFromBottom (juce::jmin (H, foldedSplitterHeight)));
        }
        else
        {
            // The mixer's share is taken from a height of at least 400, so the cap never drops
            // below 160, the strip's own minimum. With H at 800 the cap is 560; at 300 it is still
            // 160.
            const int h = meterDockHeight < meterDockMin ? meterDockMin : juce::jmin (meterDockHeight, juce::jmax (H, 400) - mixerKeepsHeight);
            meterDock->setVisible (true);
            meterDock->setBounds (r.removeFromBottom (juce::jmin (H, h)));
            meterSplitter.setBounds (r.removeFromBottom (juce::jmin (r.getHeight(), openSplitterHeight)));
        }
    }
    else
    {
        meterSplitter.setVisible (false);
    }

    // The mixer gets whatever is left, which can be empty in a very small window.
    stripViewport.setBounds (r);
}
