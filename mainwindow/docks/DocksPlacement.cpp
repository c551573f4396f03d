// Where the panels live (DocksController.h): the Channels list (docked at
// the left of the strips or as its window), the Meter Strip (docked under the
// strips or as its window, with the host record its body reads the mixer
// through) and the Visualiser (pinned into the right sidebar or as its
// window, with its host record); the rooms panel of the sidebar is the online
// controller's (mainwindow/online/OnlineController.h), the Media window the
// media controller's (mainwindow/media/MediaController.h). A window opens at
// the bounds its owner keeps as it moves (moved onto a display), and its
// close button hides it; the Channels, Meter Strip and Visualiser windows go
// when they are closed. Find Channel's popup lives here too, beside the
// Channels list it shares the selection and visibility steps with.

#include "mainwindow/docks/DocksController.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "engine/core/AudioEngine.h"
#include "mainwindow/MainPanels.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/WindowSets.h"
#include "mainwindow/online/OnlineController.h"
#include "mainwindow/strips/StripsController.h"
#include "platform/A11y.h"
#include "ui/controls/GlassPopup.h"
#include "ui/look/WindowFront.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/FindChannel.h"
#include "ui/meters/MeterStripWindow.h"
#include "ui/meters/VisualiserCanvas.h"
#include "ui/meters/VisualiserWindow.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
// Smallest block the monitor Meter Suite is prepared for and its buffers are sized to.
// monitorMeterSuite() takes the larger of this and the engine's present maximum, so an engine
// reporting 0 or 256 gives 512 while one reporting 1024 gives 1024.
constexpr int minMonitorBlock = 512;

// Gives an empty rectangle when there is no settings file, so a caller needs just one test, width
// and height above zero, to tell usable bounds from none.
juce::Rectangle<int> storedBounds (const juce::PropertiesFile* settings, const char* key)
{
    return settings != nullptr ? WindowSets::parseBounds (settings->getValue (key)) : juce::Rectangle<int>();
}

void raise (juce::DocumentWindow& window)
{
    WindowFront::bringForward (window);
}

// A window that exists but is hidden counts as not shown, so an empty slot and a hidden window
// give the same answer.
bool shown (const PanelRegistry::Slot<juce::DocumentWindow>& window)
{
    return window != nullptr && window->isVisible();
}

/** A Meter Strip body's dock request: the body that asks is destroyed by the switch, so the
    switch runs on a later turn. */
std::function<void (bool)> meterDockRequest (juce::WeakReference<DocksController> safe)
{
    return [safe] (bool docked)
    {
        juce::MessageManager::callAsync ([safe, docked]
                                         {
                                             // The controller may be deleted between the click and
                                             // this turn, so the weak reference is tested here,
                                             // when the work runs, and not when it is posted.
                                             if (safe != nullptr)
                                                 safe->setMeterStripDocked (docked); });
    };
}
} // namespace

//==================================================================================================
void DocksController::toggleSidebar()
{
    if (panels[PanelNames::channelsWindow] != nullptr || panels[PanelNames::channelsDock] != nullptr)
    {
        panels[PanelNames::channelsWindow].reset();
        panels[PanelNames::channelsDock].reset();
    }
    else if (channelsDocked)
    {
        panels.place (PanelNames::channelsDock);
    }
    else
    {
        panels.make (PanelNames::channelsWindow);
    }

    // Read back from the slots after the change and not worked out from the branch taken, so the
    // stored setting and the announcement tell what is really open. restorePlacements() reads
    // "channelSidebar" at the next start.
    const bool open = panels[PanelNames::channelsWindow] != nullptr || panels[PanelNames::channelsDock] != nullptr;
    writeSetting ("channelSidebar", open, true);
    resized();
    channelsDivider.setVisible (panels[PanelNames::channelsDock] != nullptr);
    // Before the window has a size the content area is empty and there is nothing to share out.
    // Otherwise the docks are laid out first, because the strips are then arranged in the viewport
    // those docks leave; no relinking or folding is needed, so the strips' layout is not the full
    // one.
    if (contentArea().getWidth() > 0)
    {
        layoutContent();
        layoutStrips (false);
    }
    A11y::announce (open ? tr ("Channels window open") : tr ("Channels window closed"));
}

std::unique_ptr<ChannelSidebarUi::Window> DocksController::makeChannelsWindow()
{
    auto host = makeSidebarHost();
    const auto* s = settings();
    const auto stored = s != nullptr ? s->getValue ("channelsWindowBounds") : juce::String();
    auto window = std::make_unique<ChannelSidebarUi::Window> (std::move (host), stored);
    // Set after the window is constructed, so bounds taken up during construction are not written
    // back through it. Each later change is stored and saved at once, which is why the window's
    // place survives however it is closed.
    window->onBoundsChanged = [this] (const juce::Rectangle<int>& r)
    { writeSetting ("channelsWindowBounds", WindowSets::boundsText (r), true); };
    window->setVisible (true);
    window->toFront (true);
    const bool onTop = s != nullptr && s->getBoolValue ("channelsWindowOnTop", false);
    window->setAlwaysOnTop (onTop);
    auto& panel = *window->panel;
    // The buttons are set without notification: they show the stored state, and a notification
    // would be handled as if the user had clicked.
    panel.onTopButton.setToggleState (onTop, juce::dontSendNotification);
    panel.onTopChanged = [this] (bool on)
    { writeSetting ("channelsWindowOnTop", on, true); };
    panel.pinButton.setToggleState (false, juce::dontSendNotification);
    panel.onTopButton.setVisible (true);
    // Showing or hiding a child does not make its parent lay itself out in JUCE, so the panel is
    // laid out by hand once the on-top button's visibility is settled.
    panel.resized();
    panel.onPinChanged = [this] (bool pinned)
    { postChannelsPlace (pinned); };
    // The close button never deletes the window inside its own click.
    window->onClose = [safe = juce::WeakReference<DocksController> (this)]
    {
        juce::MessageManager::callAsync ([safe]
                                         {
                                             // The slot is tested again on the later turn because
                                             // the window may have gone meanwhile, for example by
                                             // a PIN move. toggleSidebar() would then open a list,
                                             // or close the docked one, instead of closing this
                                             // window.
                                             if (safe != nullptr && safe->panels[PanelNames::channelsWindow] != nullptr)
                                                 safe->toggleSidebar(); });
    };
    return window;
}

// The docked form shares its host record with the window form and differs in its buttons: PIN is
// shown pressed, and the on-top button is hidden because a panel inside the main window has no
// place of its own among the desktop's windows.
std::unique_ptr<ChannelSidebarUi::Panel> DocksController::makeChannelsDock()
{
    auto panel = std::make_unique<ChannelSidebarUi::Panel> (makeSidebarHost());
    panel->pinButton.setToggleState (true, juce::dontSendNotification);
    panel->onTopButton.setVisible (false);
    panel->resized();
    panel->onPinChanged = [this] (bool pinned)
    { postChannelsPlace (pinned); };
    return panel;
}

void DocksController::postChannelsPlace (bool docked)
{
    // The PIN button's panel goes with the move: the work runs on a later turn.
    juce::MessageManager::callAsync ([safe = juce::WeakReference<DocksController> (this), docked]
                                     {
                                         if (safe != nullptr)
                                             safe->setChannelsDocked (docked); });
}

// Unlike toggleSidebar(), this leaves the "channelSidebar" setting as it was, announces nothing
// and does nothing more when no list was open, so it can be called whatever the present state.
void DocksController::closeChannelsList()
{
    const bool wasOpen = panels[PanelNames::channelsWindow] != nullptr || panels[PanelNames::channelsDock] != nullptr;
    panels[PanelNames::channelsWindow].reset();
    panels[PanelNames::channelsDock].reset();
    if (wasOpen)
    {
        channelsDivider.setVisible (false);
        resized();
    }
}

// Stores the place and unfolds the dock, then reopens the list if it was open. With the list
// closed just the flag and settings change, and the next toggleSidebar() opens it in the new
// place.
void DocksController::setChannelsDocked (bool docked)
{
    channelsDocked = docked;
    channelDockCollapsed = false;
    channelsDivider.folded = false;
    channelsDivider.setTitle (tr ("Channels list width"));
    writeSetting ("channelsDocked", docked, false);
    // The write before this one does not ask for a save, so both values go to disk together here.
    writeSetting ("channelDockCollapsed", false, true);
    if (panels[PanelNames::channelsWindow] != nullptr)
    {
        // The slots must be empty before the toggle: with a list still in either of them,
        // toggleSidebar() would take its closing branch and the list would vanish instead of
        // moving.
        panels[PanelNames::channelsWindow].reset();
        panels[PanelNames::channelsDock].reset();
        toggleSidebar();
    }
    else if (panels[PanelNames::channelsDock] != nullptr)
    {
        panels[PanelNames::channelsDock].reset();
        toggleSidebar();
    }
}

//==================================================================================================
ChannelSidebarUi::Host DocksController::makeSidebarHost()
{
    // The panel never outlives this controller: the window's registry holds it, directly or
    // through its window, and gives it up in the teardown before the controller goes.
    ChannelSidebarUi::Host host;
    host.getChannels = [this]
    { return stripList(); };
    host.setShown = [this] (const std::vector<ChannelStrip*>& list, bool shown)
    { setChannelsShown (list, shown); };
    host.selectChannel = [this] (ChannelStrip* strip)
    {
        if (! isLiveStrip (strip))
            return;
        selectOnlyChannel (strip, false);
        A11y::announce (strip->channel().identity().name + tr (", selected"));
    };
    host.selectChannels = [this] (const std::vector<ChannelStrip*>& list, ChannelStrip* focus)
    {
        // The whole selection is cleared even when the new list is empty, so an empty list means
        // nothing selected. One strip is enough to reach the mixer's selection, but it takes a
        // strip to do so, hence the test for an empty mixer.
        if (! strips.isEmpty())
            StripSelection::clearSelection (*strips.getFirst()); // one mixer's selection: every strip's
        for (auto* s : list)
            if (isLiveStrip (s))
                s->setSelected (true);
        if (isLiveStrip (focus))
        {
            StripSelection::setAnchor (*focus);
            // The view scrolls to the focused strip only if it is visible; a hidden or folded one
            // becomes the current channel without moving the mixer.
            this->places.strips->focusStrip (*focus, focus->isVisible());
        }
    };
    const auto load = [this] (const char* key)
    {
        const auto* s = settings();
        return s != nullptr ? s->getValue (key) : juce::String();
    };
    const auto save = [this] (const char* key, const juce::String& text)
    {
        if (auto* s = settings())
        {
            s->setValue (key, text);
            s->saveIfNeeded();
        }
    };
    host.loadCollapsed = [load]
    { return load ("channelsCollapsed"); };
    host.saveCollapsed = [save] (const juce::String& text)
    { save ("channelsCollapsed", text); };
    host.loadSizes = [load]
    { return load ("channelsSizes"); };
    host.saveSizes = [save] (const juce::String& text)
    { save ("channelsSizes", text); };
    return host;
}

// Looks for the address in the strip list and never reads through the pointer, so it can be asked
// about a strip that has been deleted since a panel or popup took its list. Null gives false.
// Callbacks that receive strips from the Channels list or Find Channel must ask this before they
// use them.
bool DocksController::isLiveStrip (const ChannelStrip* strip) const
{
    return strip != nullptr && strips.contains (const_cast<ChannelStrip*> (strip));
}

void DocksController::setChannelsShown (const std::vector<ChannelStrip*>& list, bool shown)
{
    // The full layout relinks and folds the strips and can move the view, so the position is taken
    // before it and put back after it. It is restored only while the viewport has a component to
    // scroll.
    const auto view = stripViewport.getViewPosition();
    // Only the model's hidden field is changed here; the strips' visibility follows from the full
    // layout below, which runs once for the whole list and not once per strip.
    for (auto* s : list)
        if (isLiveStrip (s))
            s->channel().setIdentityField (&ChannelModel::Identity::hidden, ! shown);
    layoutStrips (true);
    if (stripViewport.getViewedComponent() != nullptr)
        stripViewport.setViewPosition (view);
    mainWindow.repaint();
}

// The strip must be live, since it is used without a test; both callers ask isLiveStrip() first.
// Clearing comes before selecting, because it would otherwise take away the selection just made.
void DocksController::selectOnlyChannel (ChannelStrip* strip, bool scrollHidden)
{
    StripSelection::clearSelection (*strip);
    strip->setSelected (true);
    StripSelection::setAnchor (*strip);
    places.strips->focusStrip (*strip, scrollHidden || strip->isVisible());
}

void DocksController::showFindChannel()
{
    std::vector<ChannelStrip*> candidates;
    // A strip that is not visible is offered only if its hidden field is set, so one folded away,
    // neither visible nor hidden by the user, is left out. With strips A visible, B hidden and C
    // folded, the popup lists A and B. When nothing qualifies no popup opens.
    for (auto* s : stripList())
        if (s->isVisible() || s->channel().identity().hidden)
            candidates.push_back (s);
    if (candidates.empty())
        return;
    auto choose = [safe = juce::WeakReference<DocksController> (this)] (ChannelStrip* strip)
    {
        // The popup stays open while the message loop runs, so both the controller and the chosen
        // strip may have gone by the time a choice is made.
        if (safe == nullptr || ! safe->isLiveStrip (strip))
            return;
        // A hidden channel is shown before it is selected, so that it has a place in the layout
        // when the mixer scrolls to it. The selection then passes true to scroll without regard to
        // visibility.
        if (strip->channel().identity().hidden)
            safe->setChannelsShown ({ strip }, true);
        safe->selectOnlyChannel (strip, true);
        A11y::announce (strip->channel().identity().name + tr (", selected"));
    };
    auto panel = std::make_unique<FindChannelUi::Panel> (std::move (candidates), std::move (choose));
    panel->setSize (FindChannelUi::Panel::width, FindChannelUi::Panel::height);
    panel->installFieldKeys();
    const auto area = mainWindow.getScreenBounds();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The popup is aimed at a 2 by 2 pixel target, centred across the window and about a quarter
    // of the way down. For a window at 0, 0 of 1200 by 800 the target's corner is x = 1198 / 2 =
    // 599 and y = 798 / 2 - 200 = 199.
    GlassPopup::launch (std::move (panel), { x + (w - 2) / 2, y + (h - 2) / 2 - h / 4, 2, 2 });
}

//==================================================================================================
MeterStripUi::Host DocksController::makeMeterHost()
{
    const juce::WeakReference<DocksController> safe (this);
    const auto setting = [safe] (const char* key, const juce::var& value)
    {
        if (safe != nullptr)
            safe->writeSetting (key, value, true);
    };
    const auto text = [safe] (const char* key)
    { return safe != nullptr && safe->settings() != nullptr ? safe->settings()->getValue (key) : juce::String(); };

    MeterStripUi::Host host;
    host.strips = [safe]
    {
        std::vector<ChannelStrip*> list;
        if (safe != nullptr)
            list = safe->stripList();
        // Puts the strips in the order they stand on screen, left to right, which can differ from
        // the list's own order. The sort is stable, so strips with the same x, such as several not
        // yet laid out, keep their list order.
        std::stable_sort (list.begin(), list.end(), [] (const ChannelStrip* a, const ChannelStrip* b)
                          { return a->getX() < b->getX(); });
        return list;
    };
    host.saveBounds = [setting] (juce::Rectangle<int> r)
    { setting ("meterStripBounds", WindowSets::boundsText (r)); };
    // Read once, when the record is built, unlike the panel list and sizes, which are read on each
    // call. A change through setZoom is stored but does not alter this field in an existing
    // record.
    host.zoom = settings() != nullptr ? settings()->getIntValue ("meterStripZoom", MeterStripUi::resetMeterWidth) : MeterStripUi::resetMeterWidth;
    host.setZoom = [setting] (int width)
    { setting ("meterStripZoom", width); };
    host.getPanelList = [text]
    { return text ("meterStripPanels"); };
    host.setPanelList = [setting] (const juce::String& list)
    { setting ("meterStripPanels", list); };
    host.meterSuite = [safe]() -> MeterSuiteEffect*
    { return safe != nullptr ? safe->monitorMeterSuite() : nullptr; };
    host.monitorStrip = [safe]() -> ChannelStrip*
    {
        if (safe == nullptr)
            return nullptr;
        // The engine knows its monitored channel only by its engine object, so the strip is found
        // by comparing addresses. Null comes back when nothing is monitored or no present strip
        // owns that channel.
        const auto* monitored = safe->engine.monitorChannel.load();
        for (auto* s : safe->strips)
            if (monitored != nullptr && &s->channel().engine() == monitored)
                return s;
        return nullptr;
    };
    host.setMonitorStrip = [safe, setting] (ChannelStrip* strip)
    {
        if (safe == nullptr)
            return;
        safe->engine.setMonitorChannel (strip != nullptr ? &strip->channel().engine() : nullptr);
        // Only a real choice is stored. Passing null stops the engine's monitoring but keeps the
        // saved source, so a later monitorMeterSuite() can choose it again.
        if (strip != nullptr)
            setting ("meterSuiteSource", meterSourceKey (*strip));
    };
    host.getLargeShown = [safe]
    { return safe == nullptr || safe->settings() == nullptr || safe->settings()->getBoolValue ("meterStripLarge", true); };
    host.setLargeShown = [setting] (bool shown)
    { setting ("meterStripLarge", shown); };
    host.getSizes = [text]
    { return text ("meterStripSizes"); };
    host.setSizes = [setting] (const juce::String& sizes)
    { setting ("meterStripSizes", sizes); };
    return host;
}

// Called by the Meter Strip and the Visualiser through their host records, so both read the same
// engine effect. The two halves are independent: the effect is installed once, while the channel
// is chosen whenever none is set and there are strips. A channel already set is left alone.
MeterSuiteEffect* DocksController::monitorMeterSuite()
{
    if (engine.monitorEffectLive.load() == nullptr)
    {
        auto suite = createMeterSuite();
        const int block = juce::jmax (engine.currentBlockMax.load(), minMonitorBlock);
        const double rate = engine.currentRate.load();
        // The suite is prepared before the engine receives it, as the engine may start using it
        // straight away. A rate of zero, before a device has run, falls back to 48000. The two
        // buffers match the block size given to prepare, so the three must change together.
        suite->prepare (rate > 0.0 ? rate : 48000.0, block);
        engine.setMonitorEffect (std::move (suite), std::vector<float> ((size_t) block, 0.0f), std::vector<float> ((size_t) block, 0.0f));
    }
    if (engine.monitorChannel.load() == nullptr && ! strips.isEmpty())
    {
        // The saved source, else the last Master of the list.
        const auto source = settings() != nullptr ? settings()->getValue ("meterSuiteSource") : juce::String();
        ChannelStrip* candidate = nullptr;
        // The loops do not stop at a match, so the last match wins in both. A saved key with no
        // matching strip leaves the candidate null and falls through to the last Master; with no
        // Master either, the monitor stays without a channel.
        if (source.isNotEmpty())
            for (auto* s : strips)
                if (meterSourceKey (*s) == source)
                    candidate = s;
        if (candidate == nullptr)
            for (auto* s : strips)
                if (s->channel().identity().type == ChannelTypes::Master)
                    candidate = s;
        if (candidate != nullptr)
            engine.setMonitorChannel (&candidate->channel().engine());
    }
    return dynamic_cast<MeterSuiteEffect*> (engine.monitorEffectLive.load());
}

// For type code 2 and index 3 the text is "2:3". It is written to the settings and compared as a
// whole, so a change of format would make saved sources stop matching.
juce::String DocksController::meterSourceKey (const ChannelStrip& strip)
{
    return juce::String (strip.channel().identity().type) + ":" + juce::String (strip.channel().identity().index);
}

// Docked, this is a toggle: a second call removes the dock. As a window it only opens or brings
// forward, and closing is left to the window's own button.
void DocksController::showMeterStrip()
{
    if (meterStripDocked)
    {
        if (panels[PanelNames::meterStripDock] != nullptr)
        {
            removeMeterDock();
            return;
        }
        // The raw pointer mirrors the slot and has to be set before the layout below, which shares
        // out the space by it. The divider is then brought above the new dock, without taking the
        // keyboard focus.
        meterDock = panels.place (PanelNames::meterStripDock);
        meterSplitter.toFront (false);
        writeSetting ("meterDockShown", true, false);
        layoutContent();
        layoutStrips (true);
        return;
    }

    if (panels[PanelNames::meterStripWindow] != nullptr)
    {
        raise (*panels[PanelNames::meterStripWindow]);
        return;
    }
    panels.make (PanelNames::meterStripWindow);
}

std::unique_ptr<juce::DocumentWindow> DocksController::makeMeterStripWindow()
{
    const juce::WeakReference<DocksController> safe (this);
    const auto saved = settings() != nullptr ? settings()->getValue ("meterStripBounds") : juce::String();
    auto window = std::make_unique<MeterStripUi::Window> (makeMeterHost(), saved);
    // Only a first opening, with no bounds stored, is centred on the main window; otherwise the
    // window places itself from the saved text handed to its constructor.
    if (saved.isEmpty())
        window->centreAroundComponent (&mainWindow, window->getWidth(), window->getHeight());
    const bool onTop = settings() != nullptr && settings()->getBoolValue ("meterStripOnTop", false);
    window->setAlwaysOnTop (onTop);
    auto* body = window->content();
    body->onTopButton.setToggleState (onTop, juce::dontSendNotification);
    body->onTopChanged = [safe] (bool on)
    {
        if (safe != nullptr)
            safe->writeSetting ("meterStripOnTop", on, true);
    };
    body->onDockRequest = meterDockRequest (safe);
    window->onClose = [safe]
    {
        // The window is deleted on a later turn because this callback runs from within the window
        // itself. "meterDockShown" is not written, as it concerns the docked form alone.
        juce::MessageManager::callAsync ([safe]
                                         {
                                             if (safe != nullptr)
                                                 safe->panels[PanelNames::meterStripWindow].reset(); });
    };
    return window;
}

std::unique_ptr<juce::Component> DocksController::makeMeterStripDock()
{
    auto body = std::make_unique<MeterStripUi::Content> (makeMeterHost());
    body->docked = true;
    body->pinButton.setToggleState (true, juce::dontSendNotification);
    body->onTopButton.setVisible (false);
    body->setWantsKeyboardFocus (true);
    body->resized();
    body->onDockRequest = meterDockRequest (this);
    return body;
}

void DocksController::removeMeterDock()
{
    if (panels[PanelNames::meterStripDock] != nullptr)
    {
        // The dock leaves its parent and the raw pointer is cleared before the slot deletes the
        // body. The layouts that follow then find no dock and give its height back to the strips.
        mainWindow.removeChildComponent (panels[PanelNames::meterStripDock].get());
        meterDock = nullptr;
        panels[PanelNames::meterStripDock].reset();
        layoutContent();
        layoutStrips (true);
    }
    writeSetting ("meterDockShown", false, true);
}

void DocksController::setMeterStripDocked (bool docked)
{
    // Taken before anything is closed, since the lines below empty both places. The new flag is
    // set before showMeterStrip() runs, because that flag decides which form it opens. If nothing
    // was open, only the stored choice changes.
    const bool wasOpen = shown (panels[PanelNames::meterStripWindow]) || meterDock != nullptr;
    meterStripDocked = docked;
    writeSetting ("meterDocked", docked, true);
    panels[PanelNames::meterStripWindow].reset();
    if (meterDock != nullptr)
        removeMeterDock();
    if (wasOpen)
        showMeterStrip();
    A11y::announce (docked ? tr ("Meter Strip pinned to the bottom of the mixer") : tr ("Meter Strip is a window again"));
}

//==================================================================================================
VisualiserUi::Host DocksController::makeVisHost()
{
    const juce::WeakReference<DocksController> safe (this);
    const auto setting = [safe] (const char* key, const juce::var& value)
    {
        if (safe != nullptr && safe->settings() != nullptr)
            safe->writeSetting (key, value, true);
    };
    const auto stored = [safe]() -> const juce::PropertiesFile*
    { return safe != nullptr ? safe->settings() : nullptr; };

    VisualiserUi::Host host;
    {
        // Borrows four callbacks from a temporary Meter Strip record and drops the rest, so the
        // Visualiser follows and changes the same monitored channel as the Meter Strip. They stay
        // valid after the temporary goes, as they hold the controller weakly and not the record.
        auto meters = makeMeterHost();
        host.meterSuite = std::move (meters.meterSuite);
        host.strips = std::move (meters.strips);
        host.monitorStrip = std::move (meters.monitorStrip);
        host.setMonitorStrip = std::move (meters.setMonitorStrip);
    }
    host.getMode = [stored]
    {
        const auto* s = stored();
        return s != nullptr ? s->getIntValue ("visMode", 0) : 0;
    };
    host.setMode = [setting] (int mode)
    { setting ("visMode", mode); };
    host.getFollowBpm = [stored]
    {
        const auto* s = stored();
        return s != nullptr && s->getBoolValue ("visFollowBpm", false);
    };
    host.setFollowBpm = [setting] (bool on)
    { setting ("visFollowBpm", on); };
    host.saveBounds = [setting] (const juce::Rectangle<int>& r)
    { setting ("visBounds", WindowSets::boundsText (r)); };
    host.getTempoSource = [stored]
    {
        const auto* s = stored();
        return s != nullptr ? s->getIntValue ("visTempoSource", 0) : 0;
    };
    host.setTempoSource = [setting] (int source)
    { setting ("visTempoSource", source); };
    host.monitorTempo = [safe]
    {
        // Field by field: the engine's record is a set of atomics the audio thread writes.
        VisualiserUi::MonitorTempo copy;
        if (safe != nullptr)
        {
            const auto& live = safe->engine.monitorTempoPublished;
            copy.bpm = live.bpm.load();
            copy.confidence = live.confidence.load();
            copy.locked = live.locked.load();
            copy.onsetCount = live.onsetCount.load();
            copy.lastOnsetMs = live.lastOnsetMs.load();
        }
        return copy;
    };
    host.getIntensity = [stored]
    {
        const auto* s = stored();
        const double value = s != nullptr ? s->getDoubleValue ("visIntensity", 1.0) : 1.0;
        // A settings file can hold text that reads as infinity or not-a-number; such a value
        // becomes 1.0 here. Finite values pass through without being limited.
        return std::isfinite (value) ? (float) value : 1.0f;
    };
    host.setIntensity = [setting] (float value)
    { setting ("visIntensity", (double) value); };
    host.getAuto = [stored]
    {
        const auto* s = stored();
        return s != nullptr && s->getBoolValue ("visAuto", false);
    };
    host.setAuto = [setting] (bool on)
    { setting ("visAuto", on); };
    host.getAutoEvery = [stored]
    {
        const auto* s = stored();
        return s != nullptr ? s->getIntValue ("visAutoEvery", 1) : 1;
    };
    host.setAutoEvery = [setting] (int index)
    { setting ("visAutoEvery", index); };
    return host;
}

void DocksController::showVisualiser()
{
    // With the pinned flag set, the call goes to setVisualiserPinned(true), which builds the panel
    // if needed and brings its tab up. That function's other branch calls back here, but only
    // after clearing the flag, so the two do not loop.
    if (visualiserPinnedFlag)
    {
        setVisualiserPinned (true);
        return;
    }
    if (panels[PanelNames::visualiserWindow] != nullptr)
    {
        raise (*panels[PanelNames::visualiserWindow]);
        return;
    }
    raise (*panels.make (PanelNames::visualiserWindow));
}

std::unique_ptr<juce::DocumentWindow> DocksController::makeVisualiserWindow()
{
    auto window = std::make_unique<VisualiserUi::Window> (makeVisHost(), tr ("Visualiser"));
    // Stored bounds are kept on a display (the one they were saved on may be gone).
    const auto bounds = storedBounds (settings(), "visBounds");
    if (bounds.getWidth() > 0 && bounds.getHeight() > 0)
        window->setBounds (WindowSets::keepOnDisplay (bounds));
    else
    {
        window->setSize (VisualiserUi::defaultWindowWidth, VisualiserUi::defaultWindowHeight);
        window->centreAroundComponent (&mainWindow, window->getWidth(), window->getHeight());
    }
    const juce::WeakReference<DocksController> safe (this);
    if (auto* body = window->content())
    {
        body->pinButton.setToggleState (false, juce::dontSendNotification);
        body->resized();
        body->onPinChanged = [safe] (bool state)
        {
            juce::MessageManager::callAsync ([safe, state]
                                             {
                                                 if (safe != nullptr)
                                                     safe->setVisualiserPinned (state); });
        };
    }
    window->onClose = [safe]
    {
        juce::MessageManager::callAsync ([safe]
                                         {
                                             if (safe != nullptr)
                                                 safe->panels[PanelNames::visualiserWindow].reset(); });
    };
    return window;
}

// Can be called again with the same state: pinning twice keeps the existing panel and only selects
// its tab. The flag is set first, because the unpinning path ends in showVisualiser(), which reads
// it to decide between panel and window.
void DocksController::setVisualiserPinned (bool pinned)
{
    visualiserPinnedFlag = pinned;
    if (settings() != nullptr)
        writeSetting ("visPinned", pinned, true);
    // The tab is set before the sidebar lays itself out, then its listeners are told, and last the
    // content area and strips follow. Pinning selects tab 1 and unpinning goes back to tab 0.
    const auto relayOut = [this] (int tab)
    {
        rightBar.bottomTab = tab;
        rightBar.resized();
        if (rightBar.onLayoutChanged != nullptr)
            rightBar.onLayoutChanged();
        layoutContent();
        layoutStrips (false);
    };
    if (pinned)
    {
        // The window goes before the panel is made, so the floating and pinned bodies do not exist
        // side by side.
        panels[PanelNames::visualiserWindow].reset();
        if (panels[PanelNames::visualiserPanel] == nullptr)
        {
            auto* body = panels.make (PanelNames::visualiserPanel);
            if (auto* old = rightBar.visualiser; old != nullptr && old->getParentComponent() == &rightBar)
            {
                VisualiserUi::releasePicturesIn (*old);
                rightBar.removeChildComponent (old);
            }
            rightBar.visualiser = body;
            rightBar.addAndMakeVisible (*body);
            body->toFront (false);
            rightBar.resized();
            if (rightBar.onLayoutChanged != nullptr)
                rightBar.onLayoutChanged();
        }
        relayOut (1);
        A11y::announce (tr ("Visualiser pinned to the sidebar"));
        return;
    }
    if (auto* old = rightBar.visualiser; old != nullptr && old->getParentComponent() == &rightBar)
    {
        VisualiserUi::releasePicturesIn (*old);
        rightBar.removeChildComponent (old);
    }
    // The sidebar lets go of the body, as a child and as a pointer, and lays itself out without it
    // before the slot deletes it. Resetting the slot earlier would leave the sidebar holding a
    // deleted component during resized().
    rightBar.visualiser = nullptr;
    rightBar.resized();
    if (rightBar.onLayoutChanged != nullptr)
        rightBar.onLayoutChanged();
    panels[PanelNames::visualiserPanel].reset();
    relayOut (0);
    showVisualiser();
    A11y::announce (tr ("Visualiser back in its window"));
}

std::unique_ptr<juce::Component> DocksController::makeVisualiserPanel()
{
    auto body = std::make_unique<VisualiserUi::Content> (makeVisHost());
    body->pinButton.setToggleState (true, juce::dontSendNotification);
    body->resized();
    body->onPinChanged = [safe = juce::WeakReference<DocksController> (this)] (bool state)
    {
        juce::MessageManager::callAsync ([safe, state]
                                         {
                                             if (safe != nullptr)
                                                 safe->setVisualiserPinned (state); });
    };
    return body;
}

//==================================================================================================
void DocksController::restorePlacements (const StartupSettings& startup)
{
    meterStripDocked = startup.meterDocked;
    visualiserPinnedFlag = startup.visPinned;
    rightBar.requestedPanel = startup.rightBarPage;
    rightBar.bottomTab = startup.rightBottomTab;
    rightBar.shares[0] = startup.rightBarSplit0;
    rightBar.shares[1] = startup.rightBarSplit1;
    const auto* s = settings();
    if (s == nullptr)
        return;

    // The panels that were open at quit come back on the next turn, each unless another path
    // already brought it.
    juce::WeakReference<DocksController> safe (this);
    const bool channelsOpen = s->getBoolValue ("channelSidebar", false);
    // Needs both the docked choice and a dock left open, so a Meter Strip that was floating at
    // quit is not reopened here.
    const bool meterShown = startup.meterDocked && s->getBoolValue ("meterDockShown", false);
    const bool roomsShown = s->getBoolValue ("orvixDockShown", false);
    juce::MessageManager::callAsync ([safe, channelsOpen, meterShown, roomsShown]
                                     {
                                         if (safe == nullptr)
                                             return;
                                         // The state is tested again on this turn since something
                                         // else may have opened the list first, and
                                         // toggleSidebar() would then close it. The Meter Strip
                                         // test below is there for the same reason:
                                         // showMeterStrip() removes a dock that is already
                                         // present.
                                         if (channelsOpen && safe->panels[PanelNames::channelsWindow] == nullptr && safe->panels[PanelNames::channelsDock] == nullptr)
                                             safe->toggleSidebar();
                                         if (safe->visualiserPinnedFlag && safe->panels[PanelNames::visualiserPanel] == nullptr)
                                             safe->setVisualiserPinned (true);
                                         if (meterShown && safe->meterStripDocked && safe->meterDock == nullptr)
                                             safe->showMeterStrip();
                                         if (roomsShown && ! safe->places.online->orvixDockShown)
                                             safe->places.online->setOrvixDock (true, true); });
}
