// The main window's panels, one entry each, in the order the teardown gives
// them up (MainTeardown.cpp runs the steps; within a step the registry goes
// down this list):
//
//   - before the hooks are emptied: the Channels window, then the docked
//     Channels list;
//   - before the online client: the still-here prompt and the invitation
//     banner, which hold the client's actions; then the rooms panel; then,
//     after the remote help session, the supporter's window;
//   - the docks: the pads leave the right column, the docked Meter Strip, the
//     Visualiser window and the pinned Visualiser, the compact player leaves
//     the column, then the Meter Strip and Media windows;
//   - once the audio device is closed: the Hardware Setup, Sample Pads and Key
//     Commands windows, the pads dock, the About box and the help balloons;
//   - with the members, after the engine: the Recording setup window, then
//     the Reset window.
//
// A new panel is one more entry here, placed where its teardown belongs, and
// its typed key in MainPanels.h; the window reaches it with panels[key],
// builds and places it with panels.place (its factory and the placers set
// here: a dock joins the content, a window comes to the front) and shows it
// with panels.show. A panel of the right column is made with panels.make and
// put in by its own code, as each takes a place of its own in the column; so
// are the invitation banner (a hidden child until an invitation waits), the
// About box (it shows itself over the window) and the help balloons' tooltip
// window.

#include "mainwindow/MainComponent.h"

#include "mainwindow/FallbackTooltipWindow.h"
#include "ui/look/WindowFront.h"
#include "ui/meters/VisualiserCanvas.h"

namespace
{
using Place = PanelRegistry::Place;
using Teardown = PanelRegistry::Teardown;

void takeOutOf (juce::Component& parent, juce::Component* child)
{
    if (child != nullptr && child->getParentComponent() == &parent)
    {
        VisualiserUi::releasePicturesIn (*child);
        parent.removeChildComponent (child);
    }
}
} // namespace

void MainComponent::registerPanels()
{
    const auto entry = [] (auto key, Place place, Teardown step)
    {
        PanelRegistry::Entry e;
        e.name = key.name;
        e.place = place;
        e.teardown = step;
        return e;
    };
    const auto add = [this] (PanelRegistry::Entry e)
    { panels.add (std::move (e)); };

    // Where a panel built by its factory goes: a dock beside or under the mixer, a window to the
    // front (asked until it holds the focus, as every window the user opens).
    panels.setPlacer (Place::dock, [this] (juce::Component& panel)
                      { addAndMakeVisible (panel); });
    panels.setPlacer (Place::floating, [] (juce::Component& panel)
                      { WindowFront::bringForward (panel); });

    {
        auto e = entry (PanelNames::channelsWindow, Place::floating, Teardown::beforeHooksEmptied);
        e.factory = [this]
        { return docks.makeChannelsWindow(); };
        e.setKey = "channels";
        e.commands = { "view.channels" };
        e.open = [this]
        { docks.toggleSidebar(); };
        e.inWindowSet = [this]
        { return ! docks.channelsDocked; };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::channelsDock, Place::dock, Teardown::beforeHooksEmptied);
        e.factory = [this]
        { return docks.makeChannelsDock(); };
        add (std::move (e));
    }

    {
        // Over the whole window while it is shown.
        auto e = entry (PanelNames::stillHerePrompt, Place::dock, Teardown::beforeClient);
        e.factory = [this]
        { return online.makeStillHerePrompt(); };
        add (std::move (e));
    }
    {
        // A hidden child of the window, made again for each new client: the online controller
        // makes it and adds it, and the banner shows itself while an invitation waits.
        auto e = entry (PanelNames::invitationBanner, Place::dock, Teardown::beforeClient);
        e.factory = [this]
        { return online.makeInvitationBanner(); };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::roomsPanel, Place::rail, Teardown::rooms);
        // The panel acts through the client: it is made only while there is one.
        e.factory = [this]() -> std::unique_ptr<juce::Component>
        {
            if (online.orvixClient == nullptr)
                return nullptr;
            return online.makeRoomsPanel (*online.orvixClient);
        };
        e.giveUp = [this]
        {
            takeOutOf (rightBar, panels[PanelNames::roomsPanel].get());
            rightBar.linkPanel = nullptr;
            rightBar.resized();
        };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::supportWindow, Place::floating, Teardown::remoteHelp);
        e.factory = [this]
        { return online.makeSupportWindow(); };
        e.open = [this]
        { online.showSupportWindow(); };
        add (std::move (e));
    }

    {
        // The column gives up each panel before anything it shows goes.
        auto e = entry (PanelNames::padsInSidebar, Place::rail, Teardown::docks);
        e.giveUp = [this]
        {
            rightBar.padsPanel = nullptr;
            rightBar.resized();
        };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::meterStripDock, Place::dock, Teardown::docks);
        e.commands = { "window.meterPin" };
        e.factory = [this]
        { return docks.makeMeterStripDock(); };
        e.onCommand = [this]
        { docks.setMeterStripDocked (! docks.meterStripDocked); };
        e.giveUp = [this]
        {
            takeOutOf (*this, panels[PanelNames::meterStripDock].get());
            docks.meterDock = nullptr;
        };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::visualiserWindow, Place::floating, Teardown::docks);
        e.factory = [this]
        { return docks.makeVisualiserWindow(); };
        e.setKey = "vis";
        e.commands = { "window.visualiser" };
        e.open = [this]
        { docks.showVisualiser(); };
        e.inWindowSet = [this]
        { return ! docks.visualiserPinnedFlag; };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::visualiserPanel, Place::rail, Teardown::docks);
        e.factory = [this]
        { return docks.makeVisualiserPanel(); };
        e.giveUp = [this]
        {
            takeOutOf (rightBar, panels[PanelNames::visualiserPanel].get());
            rightBar.visualiser = nullptr;
            rightBar.resized();
        };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::compactPlayer, Place::rail, Teardown::docks);
        e.giveUp = [this]
        {
            rightBar.playerPinned = false;
            rightBar.resized();
        };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::meterStripWindow, Place::floating, Teardown::docks);
        e.factory = [this]
        { return docks.makeMeterStripWindow(); };
        e.setKey = "meters";
        e.commands = { "window.meters" };
        e.open = [this]
        { docks.showMeterStrip(); };
        e.inWindowSet = [this]
        { return ! docks.meterStripDocked; };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::mediaWindow, Place::floating, Teardown::docks);
        e.setKey = "media";
        e.commands = { "window.recorder" };
        e.factory = [this]
        { return mediaControl.makeMediaWindow(); };
        e.open = [this]
        { mediaControl.showRecorder (true); };
        add (std::move (e));
    }

    {
        auto e = entry (PanelNames::hardwareWindow, Place::floating, Teardown::windows);
        e.setKey = "hw";
        e.commands = { "window.hardware" };
        e.factory = [this]
        { return setupControl.makeHardwareWindow(); };
        e.open = [this]
        { setupControl.showHardwareSetup(); };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::padWindow, Place::floating, Teardown::windows);
        e.setKey = "pads";
        e.commands = { "window.pads" };
        e.factory = [this]
        { return padsControl.makePadWindow(); };
        e.onCommand = [this]
        {
            mixer.ensureSamplePadsChannel();
            docks.showPads();
        };
        e.open = [this]
        { padsControl.showPadEditorWindow(); };
        e.inWindowSet = [this]
        { return ! padsControl.padsPinned; };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::keyCommandsWindow, Place::floating, Teardown::windows);
        e.setKey = "keys";
        e.commands = { "window.keys" };
        e.factory = [this]
        { return keysControl.makeKeyCommandsWindow(); };
        e.open = [this]
        { keysControl.showKeyCommands(); };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::padDock, Place::rail, Teardown::windows);
        e.factory = [this]
        { return padsControl.makePadDock(); };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::aboutBox, Place::floating, Teardown::windows);
        e.factory = [this]
        { return makeAboutBox(); };
        e.open = [this]
        { showAbout(); };
        add (std::move (e));
    }
    {
        // The tooltip window exists exactly while the help balloons are on (applyHelpSettings).
        auto e = entry (PanelNames::helpBalloons, Place::floating, Teardown::windows);
        e.factory = []
        { return std::make_unique<EffectUi::FallbackTooltipWindow>(); };
        add (std::move (e));
    }

    {
        auto e = entry (PanelNames::recordingWindow, Place::floating, Teardown::members);
        e.factory = [this]
        { return setupControl.makeRecordingWindow(); };
        e.open = [this]
        { setupControl.showRecordingSetup(); };
        add (std::move (e));
    }
    {
        auto e = entry (PanelNames::resetWindow, Place::floating, Teardown::members);
        e.factory = [this]
        { return setupControl.makeResetWindow(); };
        e.open = [this]
        { setupControl.showResetWindow(); };
        add (std::move (e));
    }
}
