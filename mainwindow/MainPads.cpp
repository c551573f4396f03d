// The Sample Pads' two places (the sidebar dock and the floating window), and
// the Sample Pads and Media channels.

#include "mainwindow/MainComponent.h"

#include "common/base/DataFolders.h"
#include "engine/core/RoutingIds.h"
#include "mainwindow/LearnedKeys.h"
#include "media/RecordFlags.h"
#include "pads/PadKitJson.h"
#include "pads/ui/PadWindow.h"
#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/WindowFront.h"
#include "ui/look/text/JsonText.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

void MainComponent::ensureSamplePadsChannel()
{
    if (isApplyingMixerState())
        return;
    // The Sample Pads channel: marked so, reading the pads' bus, or holding them as an extra source.
    ChannelStrip* pads = nullptr;
    for (auto* strip : strips)
        if (strip->padsChannel() || RoutingIds::decodeInput (strip->channel().engine().inputId.load()).kind == RoutingIds::InputKind::pads
            || std::find (strip->extraAppHashes().begin(), strip->extraAppHashes().end(), RoutingIds::padsAppHash) != strip->extraAppHashes().end())
        {
            pads = strip;
            break;
        }
    if (pads == nullptr)
    {
        pads = addChannel (ChannelStrip::Audio);
        pads->channel().setLink (&ChannelModel::Links::padsChannel, true);
        listInputSources (*pads, RoutingIds::padsInput, 0, 0); // the chooser, which the sync writes
        pads->setChannelName (tr ("Sample Pad"));
        engine.requestOrderUpdate();
        A11y::announce (tr ("Sample Pad channel added"));
    }
    ChannelStrip::clearSelection();
    pads->setSelected (true);
    stripViewport.setViewPosition (pads->getX(), stripViewport.getViewPositionY());
}

void MainComponent::ensureMediaChannel()
{
    if (isApplyingMixerState())
        return;
    for (auto* strip : strips)
        if (RoutingIds::decodeInput (strip->channel().engine().inputId.load()).kind == RoutingIds::InputKind::media)
            return;
    addingMediaChannel = true;
    auto* strip = addChannel (ChannelStrip::Audio);
    addingMediaChannel = false;
    strip->setChannelName ("Media");
    listInputSources (*strip, RoutingIds::mediaInput, 0, 0); // the chooser, which the sync writes
    engine.requestOrderUpdate();
    A11y::announce (tr ("Media channel added"));
}

std::vector<KeyOption> MainComponent::padRecordSources() const
{
    std::vector<Toolbar::SourceChannel> channels;
    for (auto* strip : strips)
        channels.push_back ({ (int) strip->type(), strip->index(), strip->name() });
    return Toolbar::padRecordSources (channels, [] (int bus) -> juce::String
                                      {
                                          const auto found = IoNames::names().find ("b:" + juce::String (bus));
                                          return found != IoNames::names().end() && found->second.isNotEmpty() ? found->second : "Bus " + juce::String (bus); });
}

void MainComponent::restorePadKit()
{
    auto* s = settings();
    if (s == nullptr)
        return;
    const auto text = s->getValue ("samplePads");
    if (text.isEmpty())
        return;
    const auto kit = JsonText::parseShallow (text);
    if (kit.isObject() || kit.isArray())
        samplePadsFromVar (engine.pads, kit);
}

void MainComponent::storePadKitIfMarked()
{
    if (! padKitMarked)
        return;
    padKitMarked = false;
    if (auto* s = settings())
        s->setValue ("samplePads", juce::JSON::toString (samplePadsToVar (engine.pads), true));
}

std::unique_ptr<PadDock> MainComponent::makePadDock()
{
    juce::Component::SafePointer<MainComponent> safe (this);
    auto dock = std::make_unique<PadDock> (
        engine.pads, [safe]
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
    dock->takeFiles = padTakeFiles;
    engine.pads.listRecordSources = [safe]
    { return safe != nullptr ? safe->padRecordSources() : std::vector<KeyOption>(); };
    return dock;
}

void MainComponent::showPadDock (bool show)
{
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
    padDockShown = show && panels[PanelNames::padDock] != nullptr;
    rightBarLiveWidth = padDockWidth;
    rightBar.padsDocked = padDockShown;
    rightBar.setVisible (rightBar.holdsPanel());
    if (panels[PanelNames::padDock] != nullptr)
        panels[PanelNames::padDock]->setVisible (padDockShown);
    rightBar.resized();
    if (rightBar.onLayoutChanged != nullptr)
        rightBar.onLayoutChanged();
    if (padDockShown)
        rightBar.requestedPanel = 1;
    if (auto* s = settings())
    {
        s->setValue ("padDockShown", padDockShown);
        s->saveIfNeeded();
    }
    resized();
}

PadRecording::TakeFiles MainComponent::padTakeFiles()
{
    return { recordingFolder(), RecordFlags::float32Files.load() ? PadRecording::SampleFormat::float32 : PadRecording::SampleFormat::int24 };
}

void MainComponent::showPadEditorWindow()
{
    panels.place (PanelNames::padWindow);
}

std::unique_ptr<PadWindow> MainComponent::makePadWindow()
{
    juce::Component::SafePointer<MainComponent> safe (this);
    auto window = std::make_unique<PadWindow> (
        engine.pads, [safe]
        {
            if (safe != nullptr)
                safe->setPadsPinned (true); },
        [safe] (float scale)
        {
            if (safe == nullptr || ! std::isfinite (scale))
                return;
            safe->padWinScale = juce::jlimit (PadWindow::minScale, PadWindow::maxScale, scale);
            if (auto* s = safe->settings())
                s->setValue ("padWinScale", (double) safe->padWinScale); },
        padWinScale);
    if (auto* panel = window->panel())
        panel->takeFiles = padTakeFiles;
    engine.pads.listRecordSources = [safe]
    { return safe != nullptr ? safe->padRecordSources() : std::vector<KeyOption>(); };
    window->centreAroundComponent (this, window->getWidth(), window->getHeight());
    return window;
}

void MainComponent::setPadsPinned (bool pinned)
{
    padsPinned = pinned;
    if (auto* s = settings())
    {
        s->setValue ("padsPinned", pinned);
        s->setValue ("padWinScale", padWinScale);
        s->saveIfNeeded();
    }
    if (pinned)
    {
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
