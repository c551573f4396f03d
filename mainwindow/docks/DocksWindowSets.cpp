// Window sets (DocksController.h) and the pads' places: capture of a set from
// the live windows, saving under a name, recall on a later turn of the message
// loop and the application of a set (the "ui" layout object first, then the
// pop-out windows).

#include "mainwindow/docks/DocksController.h"

#include "mainwindow/KeyBindings.h"
#include "mainwindow/MainPanels.h"
#include "mainwindow/WindowSets.h"
#include "mainwindow/media/MediaController.h"
#include "mainwindow/online/OnlineController.h"
#include "mainwindow/pads/PadsController.h"
#include "mainwindow/strips/StripsController.h"
#include "mainwindow/toolbar/ToolbarController.h"
#include "mainwindow/zoom/ZoomController.h"
#include "media/ui/RecorderContent.h"
#include "ui/look/DialogUtil.h"
#include "ui/meters/CpuMeter.h"
#include "ui/meters/CpuPanel.h"
#include "ui/meters/VisualiserCanvas.h"
#include "ui/strip/ChannelStrip.h"

#include "platform/A11y.h"
#include "plugins/PluginHost.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"

#include <cstdlib>

namespace
{
/** The order of the pop-out windows' bounds in a saved set, and the order a set opens them in
    (the last opened comes to the front); panels with a key not named here follow them. */
const juce::StringArray savedWindowOrder { "channels", "meters", "media", "pads", "vis", "keys", "hw" };
// The same seven keys with "media" and "vis" exchanged, so the media window opens after the
// visualiser and ends up in front of it.
const juce::StringArray openingOrder { "channels", "meters", "vis", "pads", "media", "keys", "hw" };

// Rounds to a whole number but checks no range, so callers that need limits clamp the result: a
// stored stripWidth of 30 comes back as 30 and becomes 52 there.
int roundedNumber (const juce::var& ui, const char* key, double fallback)
{
    return juce::roundToInt (layoutNumber (ui, key, fallback));
}

// Anything but exactly zero counts as true, so 0.3 is on here, while the tests that go through
// roundedNumber read 0.3 as 0 and therefore off.
bool layoutFlag (const juce::var& ui, const char* key, double fallback = 0.0)
{
    return layoutNumber (ui, key, fallback) != 0.0;
}

/** A C-style integer conversion of a value's text (non-numbers give 0). */
int textInteger (const juce::var& value)
{
    // Parsing stops at the first character that is no digit, so "2.9" gives 2. The limit is
    // applied while the value is still 64 bits wide: 5000000000 becomes 1000000 instead of
    // wrapping in the cast to int.
    return (int) juce::jlimit<long long> (-1000000, 1000000, std::strtoll (value.toString().toRawUTF8(), nullptr, 10));
}

// Tells a real saved place from none: a rectangle with a zero or negative side must not be given
// to a window.
bool hasSize (juce::Rectangle<int> r)
{
    return r.getWidth() > 0 && r.getHeight() > 0;
}

// A missing key is parsed as empty text, so callers test the result with hasSize before they use
// it.
juce::Rectangle<int> boundsUnder (const juce::var& object, const char* key)
{
    return WindowSets::parseBounds (object.getProperty (key, juce::String()).toString());
}

/** The video window of a set: its pinned preference, opened for a loaded video song, pinned or
    placed, or closed. A key missing from the object reads as false. */
void applyVideoEntry (RecorderUi::Content& content, const juce::var& video)
{
    // A set captured without recorder content has no video entry, and the video window then stays
    // as it is. That differs from an entry with shown false, which closes it.
    if (! video.isObject())
        return;
    const bool pinned = video.getProperty ("pinned", false);
    // The player options (and with them this preference) are saved with the media library.
    content.media.library.videoPinned = pinned;
    const bool shown = video.getProperty ("shown", false);
    if (shown && content.video.videoWindow == nullptr)
        content.video.showVideo (true);
    // The window is tested again because the call above may have left none.
    if (shown && content.video.videoWindow != nullptr)
    {
        if (content.video.videoWindow->pinned != pinned)
            content.video.setVideoPinned (pinned, false);
        // A pinned video has no place of its own: captureWindowSet stores bounds just for an
        // unpinned window, and they are ignored here for a pinned one.
        if (const auto bounds = boundsUnder (video, "bounds"); ! pinned && hasSize (bounds))
            content.video.videoWindow->setBounds (WindowSets::keepOnDisplay (bounds));
    }
    if (! shown && content.video.videoWindow != nullptr)
        content.video.showVideo (false);
}

/** The sidebar's folds of a set: the compact player and its song list through their fold
    toggles, the Visualiser panel's flag directly, and as many Meter Suite panels as both have. */
void applyFolds (SideDocks::RightBar& bar, const juce::var& folds)
{
    // Sets without folds leave the sidebar's folds alone.
    if (! folds.isObject())
        return;
    auto& player = bar.player;
    // toggleFold only flips the state, so it runs just when saved and present state differ; an
    // unconditional call would unfold a player that is already folded as saved.
    if ((bool) folds.getProperty ("media", false) != player.folded)
        player.toggleFold();
    // The song list's fold is a static member of MediaCompact, so it is read through the type and
    // not through this player.
    if ((bool) folds.getProperty ("list", false) != SideDocks::MediaCompact::playlistCollapsed)
        player.toggleList();
    bar.visualiserFolded = folds.getProperty ("vis", false);
    // Panels are matched by position. With five saved values and three panels the first three are
    // used; with more panels than values the remaining panels keep their state.
    if (const auto* meters = folds.getProperty ("meters", {}).getArray())
        for (size_t i = 0; i < juce::jmin ((size_t) meters->size(), bar.meterPanels.size()); ++i)
            if (auto& panel = *bar.meterPanels[i]; (bool) (*meters)[(int) i] != panel.collapsed)
                panel.toggleFold();
    // visualiserFolded was assigned without a toggle, so the bar has to be laid out here for it to
    // show.
    bar.resized();
}
} // namespace

//==================================================================================================
void DocksController::showPads()
{
    // The pin flag decides the place: the sidebar's dock when pinned, the separate editor window
    // otherwise.
    if (places.pads->padsPinned)
        places.pads->showPadDock (true);
    else
        places.pads->showPadEditorWindow();
}

//==================================================================================================
juce::var DocksController::captureUiLayout()
{
    // Starts from the stored settings and then lays the live values over them. The order matters:
    // a stored value may be older than what is on screen, and the live one has to win.
    auto* ui = new juce::DynamicObject();
    // Keys absent from the settings are left out, not stored as defaults. Without a settings file
    // the object holds the live values alone.
    if (auto* s = settings())
        for (const auto& key : uiLayoutKeys())
            if (s->containsKey (key))
                ui->setProperty (key, s->getValue (key));

    const auto live = [ui] (const juce::String& key, const juce::var& value)
    { setLayoutValue (*ui, key, value); };
    live ("channelsDocked", channelsDocked);
    live ("channelDockWidth", channelDockWidth);
    live ("channelDockCollapsed", channelDockCollapsed);
    live ("meterDocked", meterStripDocked);
    // Separate from meterDocked: that flag says where the strip belongs, this one whether its dock
    // exists now. applyUiLayout shows the strip only when both are set.
    live ("meterDockShown", meterDock != nullptr);
    live ("meterDockHeight", meterDockHeight);
    live ("padsPinned", places.pads->padsPinned);
    live ("padDockShown", places.pads->padDockShown);
    live ("padDockWidth", padDockWidth);
    live ("padWinScale", (double) places.pads->padWinScale);
    live ("rightBarCollapsed", rightBarCollapsed);
    live ("rightBarPage", rightBar.requestedPanel);
    live ("rightBarSplit0", (double) rightBar.shares[0]);
    live ("rightBarSplit1", (double) rightBar.shares[1]);
    live ("rightBottomTab", rightBar.bottomTab);
    live ("mediaPinned", places.media->playerPinned);
    live ("visPinned", visualiserPinnedFlag);
    live ("orvixDockShown", places.online->orvixDockShown);
    live ("stripWidth", stripWidth);
    live ("stripFaderKnob", StripView::fadersAsKnobs);
    live ("stripRailFolded", stripRail.collapsed);
    live ("stripSectionOrder4", StripView::sectionOrderText());
    live ("insertSendsSplit", StripView::insertSendsSplit);
    live ("uiZoom", places.zoom->uiZoomPercent);
    live ("focusZoomWidth", places.strips->focusZoomWidth);
    live ("cpuDetails", places.cpuMeter->detailsShown);
    for (int section = 0; section < 11; ++section)
        live (StripView::sectionSettingKey (section), StripView::sectionShown[(size_t) section]);
    // The six section sizes take their names from positions 53 to 58 of uiLayoutKeys(), slot 0
    // being 53. applyUiLayout uses the same offset, so a key inserted before them in that list
    // would shift both loops onto wrong names.
    for (int slot = 0; slot < 6; ++slot)
        live (uiLayoutKeys()[53 + slot], StripView::sectionSizes[(size_t) slot]);
    return juce::var (ui);
}

// Gathers everything applyWindowSet reads back. An entry left out has a meaning there: no "cpu" or
// "plugins" closes that window, while no "video" or "folds" changes nothing.
juce::var DocksController::captureWindowSet()
{
    auto* set = new juce::DynamicObject();
    // The bounds are those of the top-level window, not of the component inside it, because
    // placeMainWindow sets them on that same window.
    set->setProperty ("main", WindowSets::boundsText (mainWindow.getTopLevelComponent()->getBounds()));
    set->setProperty ("chDock", channelsDocked);
    set->setProperty ("mDock", meterStripDocked);
    set->setProperty ("vPin", visualiserPinnedFlag);
    set->setProperty ("pPin", places.pads->padsPinned);
    panels.captureWindows (*set, savedWindowOrder);
    set->setProperty ("v", 2);
    // The presence of this object, not the number in "v", is what makes applyWindowSet take the
    // full path.
    set->setProperty ("ui", captureUiLayout());
    // True for either form of the list, window or dock; which form returns is a matter of the
    // "channelsDocked" value in the layout object.
    set->setProperty ("chOpen", panels[PanelNames::channelsWindow] != nullptr || panels[PanelNames::channelsDock] != nullptr);
    auto* folds = new juce::DynamicObject();
    folds->setProperty ("media", rightBar.player.folded);
    folds->setProperty ("list", SideDocks::MediaCompact::playlistCollapsed);
    folds->setProperty ("vis", rightBar.visualiserFolded);
    juce::Array<juce::var> meters;
    // Stored in panel order, without names, since applyFolds matches them by index.
    for (const auto& panel : rightBar.meterPanels)
        meters.add (panel->collapsed);
    folds->setProperty ("meters", meters);
    set->setProperty ("folds", juce::var (folds));
    if (auto* content = places.media->recorderContent())
    {
        auto* video = new juce::DynamicObject();
        const auto* window = content->video.videoWindow.get();
        video->setProperty ("shown", window != nullptr);
        // With no window open the stored preference stands in, so recalling the set does not lose
        // the user's choice of pinning.
        video->setProperty ("pinned", window != nullptr ? window->pinned : content->media.library.videoPinned);
        if (window != nullptr && ! window->pinned)
            video->setProperty ("bounds", WindowSets::boundsText (window->getBounds()));
        set->setProperty ("video", juce::var (video));
    }
    if (places.cpuMeter->window != nullptr)
        set->setProperty ("cpu", WindowSets::boundsText (places.cpuMeter->window->getBounds()));
    // A manager that exists but is hidden counts as closed and gets no entry.
    if (auto* manager = PluginHost::instance().managerWindow.getComponent(); manager != nullptr && manager->isVisible())
        set->setProperty ("plugins", WindowSets::boundsText (manager->getBounds()));
    return juce::var (set);
}

void DocksController::saveWindowSet (const juce::String& name)
{
    // Nothing is announced when nothing was stored (no settings, or no name).
    if (WindowSets::store (settings(), name, captureWindowSet()))
        A11y::announce (tr ("Window Set saved: ") + name.trim());
}

// The index is the position in the stored list, read afresh on each call. With three sets stored,
// index 3 or -1 does nothing and announces nothing.
void DocksController::recallWindowSet (int index)
{
    const auto list = WindowSets::load (settings());
    if (index < 0 || index >= list.size())
        return;
    const auto entry = list[index];
    // The controller may be destroyed before the message loop gets to the call, so the callback
    // holds a weak reference and tests it. The set is captured by value and does not depend on the
    // local list.
    juce::WeakReference<DocksController> safe (this);
    juce::MessageManager::callAsync ([safe, set = entry.getProperty ("set", {})]
                                     {
                                         if (safe != nullptr)
                                             safe->applyWindowSet (set); });
    // Spoken at once, before the posted call has applied the set.
    A11y::announce (tr ("Window Set ") + entry.getProperty ("name", {}).toString());
}

// Shared by both paths of applyWindowSet. A full-screen window keeps its state, and a set without
// usable main bounds leaves the window where it is.
void DocksController::placeMainWindow (const juce::var& set)
{
    auto* window = dynamic_cast<juce::DocumentWindow*> (mainWindow.getTopLevelComponent());
    if (window == nullptr || window->isFullScreen())
        return;
    const auto bounds = WindowSets::parseBounds (set.getProperty ("main", juce::String()).toString());
    if (bounds.getWidth() > 0 && bounds.getHeight() > 0)
        window->setBounds (WindowSets::keepOnDisplay (bounds));
}

// Applies in a fixed order: docks and main window, then pop-outs, then the video, CPU and plug-in
// windows, then the sidebar's page, tab and folds, and a full layout last. The pop-outs come after
// the docks because whether a panel may open as a window depends on what is docked or pinned by
// then.
void DocksController::applyWindowSet (const juce::var& set)
{
    if (! set.isObject())
        return;
    const bool hasUi = set.getProperty ("ui", {}).isObject();
    if (hasUi)
    {
        // Places the main window itself, so placeMainWindow is called separately only in the other
        // branch.
        applyUiLayout (set);
    }
    else
    {
        // An older set: the placement flags and the main window only.
        if (const bool docked = (bool) set.getProperty ("chDock", channelsDocked); docked != channelsDocked)
            setChannelsDocked (docked);
        // As with the other three flags, a missing key falls back to the present state, compares
        // equal and calls no setter.
        if (const bool docked = (bool) set.getProperty ("mDock", meterStripDocked); docked != meterStripDocked)
            setMeterStripDocked (docked);
        if (const bool pinned = (bool) set.getProperty ("vPin", visualiserPinnedFlag); pinned != visualiserPinnedFlag)
            setVisualiserPinned (pinned);
        if (const bool pinned = (bool) set.getProperty ("pPin", places.pads->padsPinned); pinned != places.pads->padsPinned)
            places.pads->setPadsPinned (pinned);
        placeMainWindow (set);
    }

    // The pop-out windows, each unless its panel is docked or pinned now.
    panels.applyWindows (set, openingOrder);
    // An older set says nothing about the windows and folds below, so they are left untouched.
    if (! hasUi)
        return;

    if (auto* content = places.media->recorderContent())
        applyVideoEntry (*content, set.getProperty ("video", {}));

    // The CPU detail window reopens at its place with its own size.
    const auto cpu = boundsUnder (set, "cpu");
    // Closed in either case: a set without a "cpu" entry leaves it closed, and one with an entry
    // gets a new window.
    places.cpuMeter->window.reset();
    if (hasSize (cpu))
    {
        places.cpuMeter->openPanel();
        // Only the position is taken from the set. An entry of 300 by 400 at 50, 60 moves the
        // window to 50, 60, and the window keeps the size it opened with.
        if (auto* window = places.cpuMeter->window.get())
            window->setTopLeftPosition (WindowSets::keepOnDisplay (window->getBounds().withPosition (cpu.getPosition())).getPosition());
    }

    // The Plug-In Manager: closed through its own close button, or opened and placed.
    auto& pluginHost = PluginHost::instance();
    if (const auto plugins = boundsUnder (set, "plugins"); ! hasSize (plugins))
    {
        if (auto* manager = pluginHost.managerWindow.getComponent(); manager != nullptr && manager->isVisible())
            manager->closeButtonPressed();
    }
    else
    {
        pluginHost.showManager (&mainWindow);
        if (auto* manager = pluginHost.managerWindow.getComponent())
            manager->setBounds (WindowSets::keepOnDisplay (plugins));
    }

    const auto ui = set.getProperty ("ui", {});
    // Limited to the three pages 0 to 2: a stored 7 gives 2, and a missing or unreadable value
    // gives 0.
    const int page = juce::jlimit (0, 2, textInteger (ui.getProperty ("rightBarPage", {})));
    if (page != rightBar.requestedPanel)
    {
        rightBar.requestedPanel = page;
        rightBar.resized();
        // Listeners hear of the page only when it really changed.
        if (rightBar.onPanelChanged != nullptr)
            rightBar.onPanelChanged (page);
    }
    const int bottomTab = textInteger (ui.getProperty ("rightBottomTab", {})) > 0 ? 1 : 0;
    rightBar.bottomTab = bottomTab;
    rightBar.resized();
    if (rightBar.onLayoutChanged != nullptr)
        rightBar.onLayoutChanged();

    applyFolds (rightBar, set.getProperty ("folds", {}));

    // applyUiLayout copied the set's raw text into the settings. The limited values replace it
    // here, so a raw page of 7 is kept as 2, the page actually shown.
    if (auto* s = settings())
    {
        s->setValue ("rightBarPage", page);
        s->setValue ("rightBottomTab", bottomTab);
        s->saveIfNeeded();
    }
    // The changes above touch the docks, the strips and the sidebar, so one complete layout
    // follows when all of them are in place.
    layoutContent();
    layoutStrips (false);
    resized();
}

// Works in stages: take down docks and panels, copy the set into the settings, assign the plain
// values, then show what the set wants shown, and copy into the settings again. Showing relies on
// the first stage having left things closed, and on the flags and widths being assigned already.
void DocksController::applyUiLayout (const juce::var& set)
{
    const auto ui = set.getProperty ("ui", {});
    auto* s = settings();
    // Nothing has been taken down yet at this point, so without a layout object or a settings file
    // the present layout survives whole.
    if (! ui.isObject() || s == nullptr)
        return;

    // The docks and pop-out panels come down first.
    closeChannelsList();
    panels[PanelNames::meterStripWindow].reset();
    removeMeterDock();
    panels[PanelNames::visualiserWindow].reset();
    // The sidebar lets go of the panel before it is destroyed: removed as a child, its pointer
    // cleared, the bar laid out and its listener told. Resetting the panel first would leave the
    // bar with a pointer to a dead component during that layout.
    if (panels[PanelNames::visualiserPanel] != nullptr)
    {
        VisualiserUi::releasePicturesIn (*panels[PanelNames::visualiserPanel]);
        rightBar.removeChildComponent (panels[PanelNames::visualiserPanel].get());
        rightBar.visualiser = nullptr;
        rightBar.resized();
        if (rightBar.onLayoutChanged != nullptr)
            rightBar.onLayoutChanged();
        panels[PanelNames::visualiserPanel].reset();
    }
    places.pads->showPadDock (false);

    // The settings hold exactly the set's keys afterwards (written again at the end: the
    // setters below store their own values).
    const auto mirrorIntoSettings = [&ui, s]
    {
        // Keys missing from the set are removed rather than kept. If the settings hold a uiZoom
        // and the set has none, the stored zoom goes away and the fallback of 100 is applied
        // below.
        for (const auto& key : uiLayoutKeys())
        {
            if (hasLayoutValue (ui, key))
                s->setValue (key, ui.getProperty (key, {}).toString());
            else
                s->removeValue (key);
        }
    };
    mirrorIntoSettings();

    // Strip look and zoom.
    places.zoom->setUiZoom (roundedNumber (ui, "uiZoom", 100), false);
    // Limits guard against odd stored numbers: 30 gives 52, 400 gives 180, and a set without the
    // key gets 100.
    stripWidth = juce::jlimit (52, 180, roundedNumber (ui, "stripWidth", 100));
    StripView::setFadersAsKnobs (roundedNumber (ui, "stripFaderKnob", 0) != 0);
    // The fallback is 1, so a section the set does not mention is shown.
    for (int section = 0; section < 11; ++section)
        StripView::setSectionShown (section, roundedNumber (ui, StripView::sectionSettingKey (section).toRawUTF8(), 1) != 0);
    StripView::setSectionOrder (hasLayoutValue (ui, "stripSectionOrder4") ? ui.getProperty ("stripSectionOrder4", {}).toString() : juce::String());
    StripView::setInsertSendsSplit (roundedNumber (ui, "insertSendsSplit", 0));
    for (int pass = 0; pass < 2; ++pass)
        for (int slot = 0; slot < 6; ++slot)
        {
            const auto& key = uiLayoutKeys()[53 + slot];
            // A slot without a stored size is passed as 0; a stored text is read as a number and
            // rounded, so "87.6" gives 88.
            StripView::setSectionSize (slot, hasLayoutValue (ui, key) ? juce::roundToInt (ui.getProperty (key, {}).toString().getDoubleValue()) : 0);
        }
    StripView::setInsertSendsSplit (roundedNumber (ui, "insertSendsSplit", 0));
    stripRail.setCollapsed (layoutFlag (ui, "stripRailFolded"));
    places.strips->focusZoomWidth = roundedNumber (ui, "focusZoomWidth", 0);
    places.cpuMeter->detailsShown = layoutFlag (ui, "cpuDetails");
    // Runs once the strip values above are in, so the strips are laid out with all of them
    // together.
    StripView::relayoutAll();
    places.toolbar->loadToolbarLayout();

    // Docks.
    channelsDocked = layoutFlag (ui, "channelsDocked");
    channelDockWidth = juce::jlimit (150, 600, roundedNumber (ui, "channelDockWidth", 220));
    channelDockCollapsed = layoutFlag (ui, "channelDockCollapsed");
    places.pads->padsPinned = layoutFlag (ui, "padsPinned");
    // The stored width and the sidebar's live width are set as one; if they differed, the bar
    // would not show the width the set asks for. A stored 800 gives 520 for both.
    padDockWidth = rightBarLiveWidth = juce::jlimit (140, 520, roundedNumber (ui, "padDockWidth", 260));
    rightBarCollapsed = layoutFlag (ui, "rightBarCollapsed");
    // Each share stays between 0.1 and 0.9, so neither part of a split can vanish: 0.05 becomes
    // 0.1.
    for (int split = 0; split < 2; ++split)
        rightBar.shares[split] = (float) juce::jlimit (0.1, 0.9, layoutNumber (ui, split == 0 ? "rightBarSplit0" : "rightBarSplit1", 0.5));
    rightBar.resized();
    meterStripDocked = layoutFlag (ui, "meterDocked");
    meterDockHeight = juce::jlimit (160, 2000, roundedNumber (ui, "meterDockHeight", 300));
    visualiserPinnedFlag = layoutFlag (ui, "visPinned");
    // The dividers keep their own copy of the folded state and a title that describes it. As the
    // flags were assigned directly, both are brought into line by hand.
    channelsDivider.folded = channelDockCollapsed;
    channelsDivider.setTitle (channelDockCollapsed ? tr ("Channels list (folded)") : tr ("Channels list width"));
    rightBarDivider.folded = rightBarCollapsed;
    rightBarDivider.setTitle (rightBarCollapsed ? tr ("Right sidebar (folded)") : tr ("Sample Pads panel width"));
    channelsDivider.repaint();
    rightBarDivider.repaint();

    // The main window's place and the Channels list.
    placeMainWindow (set);
    // closeChannelsList has run above, so the toggle can only open the list here. Without that
    // earlier call it could close a list that was open.
    if ((bool) set.getProperty ("chOpen", false))
        toggleSidebar();

    // The player.
    if (layoutFlag (ui, "mediaPinned"))
    {
        // The pin is held by the media controller and by the sidebar, and both copies must agree.
        places.media->playerPinned = rightBar.playerPinned = true;
        s->setValue ("mediaPinned", true);
        places.media->showRecorder (false);
        // The button takes the pinned look without a notification, so its click handling does not
        // run and change the pin again.
        if (auto* content = places.media->recorderContent())
            content->pinKey.setToggleState (true, juce::dontSendNotification);
        rightBar.resized();
        if (rightBar.onLayoutChanged != nullptr)
            rightBar.onLayoutChanged();
    }
    else if (places.media->playerPinned)
    {
        if (auto* content = places.media->recorderContent(); content != nullptr && content->recorder.isRecordingTakes())
            places.media->showRecorder (true);
        // Reached only for a player that is pinned now and unpinned in the set; one that is
        // already unpinned is left alone.
        places.media->setPlayerPinned (false);
    }

    // The pads.
    if (places.pads->padsPinned)
    {
        // The pad window is hidden, not destroyed, so the panel object stays available.
        if (panels[PanelNames::padWindow] != nullptr)
            panels[PanelNames::padWindow]->setVisible (false);
        if (layoutFlag (ui, "padDockShown"))
            places.pads->showPadDock (true);
    }

    // The Visualiser, the rooms panel and the Meter Strip.
    if (visualiserPinnedFlag)
        setVisualiserPinned (true);
    // Called only when the two states differ, so the opposite of the present state is exactly the
    // state the set asks for.
    if (auto& online = *places.online; layoutFlag (ui, "orvixDockShown") != online.orvixDockShown)
        online.setOrvixDock (! online.orvixDockShown, true);
    if (meterStripDocked && layoutFlag (ui, "meterDockShown"))
        showMeterStrip();

    mirrorIntoSettings();
    // The second copy put the set's raw text back. The shares in use were limited, so the same
    // limit is written here: a stored 1.4 is kept as 0.9.
    for (const char* key : { "rightBarSplit0", "rightBarSplit1" })
        if (hasLayoutValue (ui, key))
            s->setValue (key, juce::jlimit (0.1, 0.9, layoutNumber (ui, key, 0.5)));
}

//==================================================================================================
void DocksController::addWindowSetItems (juce::PopupMenu& menu)
{
    // Both submenus are filled in one loop with the same offset i, so a set's recall id and delete
    // id carry the same list index, which handleWindowSetMenu recovers by subtraction.
    juce::PopupMenu sets, deletions;
    sets.addItem (windowSetSaveId, tr ("Save Current Window Set"));
    const auto list = WindowSets::load (settings());
    if (! list.isEmpty())
        sets.addSeparator();
    // Sets beyond maxWindowSetItems get no item, which keeps the ids inside the ranges
    // handleWindowSetMenu accepts.
    for (int i = 0; i < juce::jmin (list.size(), maxWindowSetItems); ++i)
    {
        const auto name = list[i].getProperty ("name", {}).toString();
        // The first eight sets have the key commands "windowset.1" to "windowset.8".
        const auto suffix = i < 8 ? "   (" + tr ("Key Command") + " " + juce::String (i + 1) + ")" : juce::String();
        sets.addItem (windowSetRecallId + i, name + suffix);
        deletions.addItem (windowSetDeleteId + i, name);
    }
    if (! list.isEmpty())
        sets.addSubMenu (tr ("Delete Window Set"), deletions);
    menu.addSubMenu (tr ("Window Sets"), sets);
}

// Returns true for any id in these ranges, even when the set is no longer there and nothing
// happens; false leaves the id to the caller.
bool DocksController::handleWindowSetMenu (int id)
{
    if (id == windowSetSaveId)
    {
        showSaveWindowSetDialog();
        return true;
    }
    // The upper end is excluded: the first recall id gives index 0, the last valid one
    // maxWindowSetItems - 1.
    if (id >= windowSetRecallId && id < windowSetRecallId + maxWindowSetItems)
    {
        recallWindowSet (id - windowSetRecallId);
        return true;
    }
    if (id >= windowSetDeleteId && id < windowSetDeleteId + maxWindowSetItems)
    {
        const auto list = WindowSets::load (settings());
        const int index = id - windowSetDeleteId;
        // The name is read before the removal, as the index would point to another set afterwards.
        // The list may have become shorter since the menu was built, hence the range test.
        const auto name = index < list.size() ? list[index].getProperty ("name", {}).toString() : juce::String();
        if (WindowSets::remove (settings(), index))
            A11y::announce (tr ("Window Set deleted: ") + name);
        return true;
    }
    return false;
}

void DocksController::showSaveWindowSetDialog()
{
    // The number passed is one past the stored count: with three sets it is 4.
    auto dialog = WindowSets::makeSaveDialog (WindowSets::load (settings()).size() + 1, &mainWindow);
    DialogUtil::placeNearMouseSoon (*dialog);
    // Ownership goes to the modal state, whose last argument, true, has the dialog deleted on
    // dismissal. The pointer must not be deleted here as well.
    auto* shown = dialog.release();
    juce::WeakReference<DocksController> safe (this);
    // The callback runs before the dialog is deleted, so it can still read the text field. The
    // controller has no such guarantee and is held weakly.
    shown->enterModalState (true, juce::ModalCallbackFunction::create ([safe, shown] (int result)
                                                                       {
                                                                           if (safe != nullptr)
                                                                               safe->windowSetDialogFinished (result, *shown); }),
                            true);
    // The name is typed at once, over the proposed one.
    DialogUtil::focusTextField (*shown, "name");
}

// Saves only for result 1 and a name that is not blank: "  Mix " is saved as "Mix", while spaces
// alone save nothing and show no message.
void DocksController::windowSetDialogFinished (int result, juce::AlertWindow& dialog)
{
    const auto* field = dialog.getTextEditor ("name");
    const auto name = field != nullptr ? field->getText().trim() : juce::String();
    if (result == 1 && name.isNotEmpty())
        saveWindowSet (name);
}
