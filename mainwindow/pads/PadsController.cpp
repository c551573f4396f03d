// The main window's Sample Pads (PadsController.h): the pads dock in the
// right column and the floating Sample Pads window, pinning one or the other,
// the floating window's scale, the record sources a pad lists and the kit
// kept in the setting "samplePads".

#include "mainwindow/pads/PadsController.h"

#include "common/base/DataFolders.h"
#include "mainwindow/MainPanels.h"
#include "mainwindow/ToolbarLogic.h"
#include "media/RecordFlags.h"
#include "mixer/IoNames.h"
#include "pads/PadKitJson.h"
#include "platform/A11y.h"
#include "ui/look/text/JsonText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>

// Moves the Sample Pads between a dock in the right column and a floating window, and carries the
// kit to and from the settings. The panel registry owns both panels; showPadDock makes the dock on
// first use, while showPadEditorWindow has the registry place the window. setPadsPinned switches
// between the two and stores the choice. Kit changes only set padKitMarked, and the next tidyPads
// writes the kit.
PadsController::PadsController (Host& h, juce::Component& w, std::unique_ptr<juce::PropertiesFile>& settingsFile, SamplePads& p, PanelRegistry& r,
                                SideDocks::RightBar& bar, const juce::OwnedArray<ChannelStrip>& s)
    : host (h), mainWindow (w), appProperties (settingsFile), pads (p), panels (r), rightBar (bar), strips (s)
{
}

std::vector<KeyOption> PadsController::padRecordSources() const
{
    std::vector<Toolbar::SourceChannel> channels;
    for (auto* strip : strips)
        channels.push_back ({ (int) strip->channel().identity().type, strip->channel().identity().index, strip->channel().identity().name });
    return Toolbar::padRecordSources (channels, [] (int bus) -> juce::String
                                      {
                                          // A bus shows its own name, kept under a key such as
                                          // "b:3", or "Bus 3" when that name is missing or empty.
                                          const auto found = IoNames::names().find ("b:" + juce::String (bus));
                                          return found != IoNames::names().end() && found->second.isNotEmpty() ? found->second : "Bus " + juce::String (bus); });
}

void PadsController::restorePadKit()
{
    auto* s = appProperties.get();
    if (s == nullptr)
        return;
    const auto text = s->getValue ("samplePads");
    if (text.isEmpty())
        return;
    const auto kit = JsonText::parseShallow (text);
    // Text that parses to neither an object nor an array leaves the pads as they are.
    if (kit.isObject() || kit.isArray())
        samplePadsFromVar (pads, kit);
}

void PadsController::tidyPads()
{
    pads.purgeRetiredSamples();
    storePadKitIfMarked();
}

void PadsController::storePadKitIfMarked()
{
    // One mark covers every change since the last store, so a burst of edits costs a single write
    // of the kit.
    if (! padKitMarked)
        return;
    padKitMarked = false;
    if (auto* s = appProperties.get())
        s->setValue ("samplePads", juce::JSON::toString (samplePadsToVar (pads), true));
}

std::unique_ptr<PadDock> PadsController::makePadDock()
{
    // The panel's callbacks may run after the controller is gone; the weak reference then turns
    // them into no-ops.
    juce::WeakReference<PadsController> safe (this);
    auto dock = std::make_unique<PadDock> (
        pads, [safe]
        {
            if (safe != nullptr)
                safe->setPadsPinned (false); },
        [safe]
        {
            if (safe != nullptr)
                safe->showPadEditorWindow(); },
        [safe]
        {
            if (safe != nullptr)
                safe->showPadDock (false); });
    // Handed over as a function, not a result, so folder and sample format are read when it is
    // called.
    dock->takeFiles = padTakeFiles;
    // makePadWindow sets the same callback, so it does not matter which panel is built last.
    pads.listRecordSources = [safe]
    { return safe != nullptr ? safe->padRecordSources() : std::vector<KeyOption>(); };
    return dock;
}

bool PadsController::padsShown() const
{
    // The window can exist but be hidden, so having been built is not enough.
    auto* window = panels[PanelNames::padWindow].get();
    return padDockShown || (window != nullptr && window->isVisible());
}

void PadsController::showPadDock (bool show)
{
    // The dock is built on its first show only; hiding one that was never shown builds nothing.
    if (show && panels[PanelNames::padDock] == nullptr)
    {
        auto* dock = panels.make (PanelNames::padDock);
        rightBar.padsPanel = dock;
        if (dock->getParentComponent() != &rightBar)
            rightBar.addAndMakeVisible (*dock);
        rightBar.resized();
        if (rightBar.onLayoutChanged != nullptr)
            rightBar.onLayoutChanged();
    }
    // Stays false when there is no dock panel, whatever was asked for.
    padDockShown = show && panels[PanelNames::padDock] != nullptr;
    host.restoreRightBarWidth();
    rightBar.padsDocked = padDockShown;
    // Asked after padsDocked is updated, so the column can stay visible for another panel when the
    // pads leave it.
    rightBar.setVisible (rightBar.holdsPanel());
    if (panels[PanelNames::padDock] != nullptr)
        panels[PanelNames::padDock]->setVisible (padDockShown);
    rightBar.resized();
    if (rightBar.onLayoutChanged != nullptr)
        rightBar.onLayoutChanged();
    if (padDockShown)
        rightBar.requestedPanel = 1;
    if (auto* s = appProperties.get())
    {
        s->setValue ("padDockShown", padDockShown);
        s->saveIfNeeded();
    }
    // Comes last, once the column's width and visibility are settled, because the main window lays
    // itself out around them.
    mainWindow.resized();
}

PadRecording::TakeFiles PadsController::padTakeFiles()
{
    return { recordingFolder(), RecordFlags::float32Files.load() ? PadRecording::SampleFormat::float32 : PadRecording::SampleFormat::int24 };
}

void PadsController::showPadEditorWindow()
{
    panels.place (PanelNames::padWindow);
}

std::unique_ptr<PadWindow> PadsController::makePadWindow()
{
    juce::WeakReference<PadsController> safe (this);
    auto window = std::make_unique<PadWindow> (
        pads, [safe]
        {
            if (safe != nullptr)
                safe->setPadsPinned (true); },
        [safe] (float scale)
        {
            // A NaN would pass through jlimit unchanged and end up in the settings, so it is
            // dropped first.
            if (safe == nullptr || ! std::isfinite (scale))
                return;
            safe->padWinScale = juce::jlimit (PadWindow::minScale, PadWindow::maxScale, scale);
            if (auto* s = safe->appProperties.get())
                s->setValue ("padWinScale", (double) safe->padWinScale); },
        padWinScale);
    if (auto* panel = window->panel())
        panel->takeFiles = padTakeFiles;
    pads.listRecordSources = [safe]
    { return safe != nullptr ? safe->padRecordSources() : std::vector<KeyOption>(); };
    window->centreAroundComponent (&mainWindow, window->getWidth(), window->getHeight());
    // The pads stay on top: over the main window's menu bar they would hide it.
    window->keepClearOf = [main = juce::Component::SafePointer<juce::Component> (&mainWindow)]
    {
        // Without a visible menu bar, or once the main window is gone, the area to keep clear is
        // empty.
        auto* shell = main != nullptr ? main->findParentComponentOfClass<juce::DocumentWindow>() : nullptr;
        auto* bar = shell != nullptr ? shell->getMenuBarComponent() : nullptr;
        return bar != nullptr && bar->isShowing() ? bar->getScreenBounds() : juce::Rectangle<int>();
    };
    return window;
}

void PadsController::setPadsPinned (bool pinned)
{
    // Kept apart from padDockShown: hiding the dock through showPadDock alone leaves the pads
    // pinned.
    padsPinned = pinned;
    if (auto* s = appProperties.get())
    {
        s->setValue ("padsPinned", pinned);
        s->setValue ("padWinScale", padWinScale);
        s->saveIfNeeded();
    }
    if (pinned)
    {
        // The floating window is hidden before the dock shows, so the pads are not on screen
        // twice.
        if (panels[PanelNames::padWindow] != nullptr)
            panels[PanelNames::padWindow]->setVisible (false);
        showPadDock (true);
        A11y::announce (tr ("Sample Pads pinned to the right of the master"));
    }
    else
    {
        showPadDock (false);
        showPadEditorWindow();
        A11y::announce (tr ("Sample Pads are a floating window again"));
    }
}
