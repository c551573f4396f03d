// Where the panels of the later subsystems live: the Channels list (docked at
// the left of the strips or as its window), the Meter Strip (docked under the
// strips or as its window), the Visualiser (pinned into the right sidebar or
// as its window), the rooms panel of the sidebar and the Media window. A
// window opens at the bounds its owner keeps as it moves (moved onto a
// display), and its close button hides it; the Channels window goes when it
// is closed. The panels are stand-ins until their subsystems bring the
// content; the places and the settings are final.

#include "ui/main/MainComponent.h"

#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/main/WindowSets.h"

namespace
{
constexpr int channelsWidth = 300, channelsHeight = 520;
constexpr int meterStripWidth = 900, meterStripHeight = 320;
constexpr int visualiserWidth = 560, visualiserHeight = 360;
constexpr int dockedPanelHeight = 300;

/** A window for a stand-in panel, at the stored bounds when they have a size, else centred on
    the main window. */
std::unique_ptr<PopOutWindow> makePopOut (const juce::String& panelName, int width, int height, juce::Rectangle<int> stored,
                                          juce::Component& near)
{
    auto window = std::make_unique<PopOutWindow> (tr (panelName), std::make_unique<PanelStandIn> (panelName, width, height));
    if (stored.getWidth() > 0 && stored.getHeight() > 0)
        window->setBounds (WindowSets::keepOnDisplay (stored));
    else
        window->centreAroundComponent (&near, window->getWidth(), window->getHeight());
    return window;
}

// Without settings the result is an empty rectangle, which makePopOut takes as "nothing stored"
// and answers by centring the window.
juce::Rectangle<int> storedBounds (const juce::PropertiesFile* settings, const char* key)
{
    return settings != nullptr ? WindowSets::parseBounds (settings->getValue (key)) : juce::Rectangle<int>();
}

// Does nothing for a null window, so callers can pass the pointer of a window that was perhaps
// never opened.
void keepBounds (juce::PropertiesFile* settings, const char* key, const juce::Component* window)
{
    if (settings != nullptr && window != nullptr)
        settings->setValue (key, WindowSets::boundsText (window->getBounds()));
}

// Visible comes first: a hidden window can't take the keyboard focus that toFront (true) asks for.
void raise (juce::DocumentWindow& window)
{
    window.setVisible (true);
    window.toFront (true);
}

// A window that was closed but still exists is only hidden, so existence alone doesn't mean open.
bool shown (const std::unique_ptr<juce::DocumentWindow>& window)
{
    return window != nullptr && window->isVisible();
}
} // namespace

//==================================================================================================
void MainComponent::showRecorder (bool show)
{
    // Without show the window is made hidden when there is none; an existing one stays as it is.
    if (recorderWindow == nullptr)
    {
        auto content = std::make_unique<RecorderUi::Content>();
        // Set without notification and before onPinChanged is attached, so building the window is
        // not taken for the user changing the pin.
        content->pinKey.setToggleState (playerPinned, juce::dontSendNotification);
        content->onPinChanged = [safe = juce::Component::SafePointer<MainComponent> (this)] (bool pinned)
        {
            if (safe != nullptr)
                safe->setPlayerPinned (pinned);
        };
        recorderWindow = std::make_unique<PopOutWindow> (tr ("Media"), std::move (content));
        recorderWindow->centreAroundComponent (this, recorderWindow->getWidth(), recorderWindow->getHeight());
    }
    if (show)
        raise (*recorderWindow);
}

RecorderUi::Content* MainComponent::recorderContent() const
{
    // Null until showRecorder has built the window; showRecorder (false) is enough for that.
    return recorderWindow != nullptr ? dynamic_cast<RecorderUi::Content*> (recorderWindow->getContentComponent()) : nullptr;
}

//==================================================================================================
void MainComponent::toggleSidebar()
{
    // Open means a visible window or a dock. A Channels window that was just closed and waits for
    // its deferred removal counts as shut, so a toggle in that moment brings the same window back
    // instead of closing the list.
    if (shown (channelsWindow) || channelsDock != nullptr)
    {
        closeChannelsList();
        return;
    }
    writeSetting ("channelSidebar", true, false);
    if (channelsDocked)
    {
        // A hidden window can still exist here; it goes before the dock is built, so that the list
        // never has both forms at once.
        channelsWindow.reset();
        channelsPanel = std::make_unique<PanelStandIn> ("Channels", channelDockWidth, dockedPanelHeight);
        addAndMakeVisible (*channelsPanel);
        // channelsDock is a plain pointer to the panel channelsPanel owns. It is set before
        // resized() so that the layout run already finds the dock.
        channelsDock = channelsPanel.get();
        resized();
        return;
    }
    if (channelsWindow == nullptr)
    {
        auto window = makePopOut ("Channels", channelsWidth, channelsHeight, storedBounds (settings(), "channelsWindowBounds"), *this);
        // Closing the window ends it (on the next turn: never inside its own button's click).
        window->onClose = [safe = juce::Component::SafePointer<MainComponent> (this)]
        {
            juce::MessageManager::callAsync ([safe]
                                             {
                                                 // The window may be gone by now, or toggleSidebar
                                                 // may have raised it again since the click. Only one
                                                 // that is still hidden is removed.
                                                 if (safe != nullptr && safe->channelsWindow != nullptr && ! safe->channelsWindow->isVisible())
                                                     safe->closeChannelsList(); });
        };
        // The callback lives in the window that w points to, and this component owns that window.
        // The pointer is taken before the move below, which hands over ownership but leaves the
        // window at its address.
        window->onBoundsChanged = [this, w = window.get()]
        { keepBounds (settings(), "channelsWindowBounds", w); };
        channelsWindow = std::move (window);
    }
    raise (*channelsWindow);
}

// Takes down whichever form exists, going by the objects and not by channelsDocked;
// setChannelsDocked relies on this, as it changes the flag first. With nothing open it still
// records the list as closed.
void MainComponent::closeChannelsList()
{
    if (channelsWindow != nullptr)
    {
        keepBounds (settings(), "channelsWindowBounds", channelsWindow.get());
        channelsWindow.reset();
    }
    if (channelsPanel != nullptr)
    {
        // The order matters: the panel leaves its parent, the plain pointer is cleared, then the
        // panel is destroyed, and only then does the layout run, so resized() never meets a
        // pointer to a dead panel.
        removeChildComponent (channelsPanel.get());
        channelsDock = nullptr;
        channelsPanel.reset();
        resized();
    }
    writeSetting ("channelSidebar", false, true);
}

void MainComponent::setChannelsDocked (bool docked)
{
    // Read before anything changes, since the steps below remove the old form.
    const bool wasOpen = shown (channelsWindow) || channelsDock != nullptr;
    channelsDocked = docked;
    channelDockCollapsed = false;
    channelsDivider.folded = false;
    channelsDivider.setTitle (tr ("Channels list width"));
    writeSetting ("channelsDocked", docked, false);
    writeSetting ("channelDockCollapsed", false, true);
    if (wasOpen)
    {
        // Close and reopen moves the list to its new place. With a window open and docked true,
        // closeChannelsList stores the bounds and ends the window, then toggleSidebar finds
        // nothing open, sees channelsDocked and builds the dock. It also sets channelSidebar back
        // to true, which the close had made false.
        closeChannelsList();
        toggleSidebar();
    }
}

//==================================================================================================
void MainComponent::showMeterStrip()
{
    // Shows the strip in the form meterStripDocked names and, unlike toggleSidebar, never closes
    // it: a second call leaves the dock in place or raises the window.
    if (meterStripDocked)
    {
        if (meterDockPanel == nullptr)
        {
            meterDockPanel = std::make_unique<PanelStandIn> ("Meter Strip", meterStripWidth, meterDockHeight);
            addAndMakeVisible (*meterDockPanel);
            meterDock = meterDockPanel.get();
            resized();
        }
        writeSetting ("meterDockShown", true, true);
        return;
    }
    if (meterStripWindow == nullptr)
    {
        auto window = makePopOut ("Meter Strip", meterStripWidth, meterStripHeight, storedBounds (settings(), "meterStripBounds"), *this);
        window->onBoundsChanged = [this, w = window.get()]
        { keepBounds (settings(), "meterStripBounds", w); };
        meterStripWindow = std::move (window);
    }
    raise (*meterStripWindow);
}

// Leaves meterStripDocked as it is, so the next showMeterStrip docks the strip again.
void MainComponent::removeMeterDock()
{
    if (meterDockPanel != nullptr)
    {
        removeChildComponent (meterDockPanel.get());
        meterDock = nullptr;
        meterDockPanel.reset();
        resized();
    }
    writeSetting ("meterDockShown", false, true);
}

void MainComponent::setMeterStripDocked (bool docked)
{
    const bool wasOpen = shown (meterStripWindow) || meterDock != nullptr;
    // Must be set before showMeterStrip below, which picks dock or window by this flag.
    meterStripDocked = docked;
    writeSetting ("meterDocked", docked, true);
    if (docked)
    {
        keepBounds (settings(), "meterStripBounds", meterStripWindow.get());
        meterStripWindow.reset();
    }
    else if (meterDock != nullptr)
    {
        removeMeterDock();
    }
    // A strip that was closed stays closed; then only the stored choice changes.
    if (wasOpen)
        showMeterStrip();
    A11y::announce (docked ? tr ("Meter Strip pinned to the bottom of the mixer") : tr ("Meter Strip is a window again"));
}

//==================================================================================================
void MainComponent::showVisualiser()
{
    // A window hidden by its close button is reused, so it returns where it was and the stored
    // bounds matter only for the first opening.
    if (visualiserWindow == nullptr)
    {
        auto window = makePopOut ("Visualiser", visualiserWidth, visualiserHeight, storedBounds (settings(), "visBounds"), *this);
        window->onBoundsChanged = [this, w = window.get()]
        { keepBounds (settings(), "visBounds", w); };
        visualiserWindow = std::move (window);
    }
    raise (*visualiserWindow);
}

// Unlike setMeterStripDocked, this doesn't ask whether the Visualiser was open: pinning always
// puts the panel in the sidebar, and unpinning always opens the window.
void MainComponent::setVisualiserPinned (bool pinned)
{
    visualiserPinnedFlag = pinned;
    writeSetting ("visPinned", pinned, true);
    if (pinned)
    {
        keepBounds (settings(), "visBounds", visualiserWindow.get());
        visualiserWindow.reset();
        if (visualiserPanel == nullptr)
            visualiserPanel = std::make_unique<PanelStandIn> ("Visualiser", padDockWidth, dockedPanelHeight);
        rightBar.addAndMakeVisible (*visualiserPanel);
        rightBar.pinnedVisualiser = visualiserPanel.get();
    }
    else if (visualiserPanel != nullptr)
    {
        rightBar.removeChildComponent (visualiserPanel.get());
        // The sidebar's plain pointer is cleared before the panel is destroyed, and both happen
        // before the sidebar is laid out below.
        rightBar.pinnedVisualiser = nullptr;
        visualiserPanel.reset();
    }
    rightBar.resized();
    if (rightBar.onLayoutChanged != nullptr)
        rightBar.onLayoutChanged();
    resized();
    if (! pinned)
        showVisualiser();
    A11y::announce (pinned ? tr ("Visualiser pinned to the sidebar") : tr ("Visualiser is a window again"));
}

//==================================================================================================
void MainComponent::setOrvixDock (bool show, bool announce)
{
    if (show)
    {
        if (roomsPanel == nullptr)
            roomsPanel = std::make_unique<PanelStandIn> ("Orvix Link", padDockWidth, dockedPanelHeight);
        rightBar.addAndMakeVisible (*roomsPanel);
        rightBar.roomsDock = roomsPanel.get();
    }
    else if (roomsPanel != nullptr)
    {
        // The panel only leaves the sidebar; roomsPanel keeps it, so showing it again brings back
        // the same object.
        rightBar.removeChildComponent (roomsPanel.get());
        rightBar.roomsDock = nullptr;
    }
    orvixDockShown = show;
    writeSetting ("orvixDockShown", show, true);
    rightBar.resized();
    if (rightBar.onLayoutChanged != nullptr)
        rightBar.onLayoutChanged();
    resized();
    if (announce)
        A11y::announce (show ? tr ("Orvix Link panel shown") : tr ("Orvix Link panel hidden"));
}

//==================================================================================================
void MainComponent::restorePlacements()
{
    // These come from startup and are applied before the settings check, so they hold even when
    // there is no settings file.
    meterStripDocked = startup.meterDocked;
    visualiserPinnedFlag = startup.visPinned;
    rightBar.page = startup.rightBarPage;
    rightBar.bottomTab = startup.rightBottomTab;
    rightBar.splits[0] = startup.rightBarSplit0;
    rightBar.splits[1] = startup.rightBarSplit1;
    const auto* s = settings();
    if (s == nullptr)
        return;

    // The panels that were open at quit come back on the next turn, each unless another path
    // already brought it.
    juce::Component::SafePointer<MainComponent> safe (this);
    // Read now and carried into the deferred call, because the show and close methods write these
    // same keys and could change them before it runs.
    const bool channelsOpen = s->getBoolValue ("channelSidebar", false);
    const bool meterShown = startup.meterDocked && s->getBoolValue ("meterDockShown", false);
    const bool roomsShown = s->getBoolValue ("orvixDockShown", false);
    juce::MessageManager::callAsync ([safe, channelsOpen, meterShown, roomsShown]
                                     {
                                         if (safe == nullptr)
                                             return;
                                         // toggleSidebar would close a list that is already open
                                         // and store it as closed, hence the test for both forms.
                                         if (channelsOpen && safe->channelsWindow == nullptr && safe->channelsDock == nullptr)
                                             safe->toggleSidebar();
                                         if (safe->visualiserPinnedFlag && safe->visualiserPanel == nullptr)
                                             safe->setVisualiserPinned (true);
                                         // The flag is tested again because an undocking in
                                         // between would make showMeterStrip open a window instead
                                         // of the dock.
                                         if (meterShown && safe->meterStripDocked && safe->meterDock == nullptr)
                                             safe->showMeterStrip();
                                         if (roomsShown && ! safe->orvixDockShown)
                                             safe->setOrvixDock (true, false); });
}
