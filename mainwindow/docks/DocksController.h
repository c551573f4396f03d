#pragma once

// The main window's docks and windows: the three docks around the mixer (the
// Channels list at the left, the right sidebar, the Meter Strip under the
// strips) with their dividers, folds and sizes, and the layout that shares
// the content area out between them and the strip viewport; where the later
// subsystems' panels live (the Channels list, the Meter Strip and the
// Visualiser, each docked or as a window of its own, built by the panel
// registry's entries through this controller's factories, with the host
// records their bodies read the mixer through); Find Channel; and the window
// sets, which capture and apply every place at once. The rooms panel of the
// sidebar is the online controller's, the Media window the media
// controller's, the pads' places the pads controller's: the window sets reach
// them through the places handed to setUp.
//
// It performs Find Channel ("edit.find") and the window set recalls
// ("windowset.N") of the command table it is handed. It reaches the window
// only through its frame (Host) and the few references it is given, which outlive it. Message thread; delayed work holds weak references.

#include "mainwindow/PadDockDivider.h"
#include "mainwindow/PanelRegistry.h"
#include "mainwindow/commands/CommandTable.h"
#include "mainwindow/commands/MenuParts.h"
#include "mainwindow/heartbeat/HeartbeatSteps.h"
#include "mainwindow/pads/PadsController.h"
#include "ui/meters/ChannelSidebar.h"
#include "ui/meters/MeterStripHost.h"
#include "ui/meters/SideDocks.h"
#include "ui/meters/VisualiserHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class AudioEngine;
class ChannelStrip;
class CpuMeter;
class MediaController;
class MeterSuiteEffect;
class OnlineController;
class PadsController;
class StripsController;
class ToolbarController;
class ZoomController;
struct StartupSettings;

class DocksController : public MenuParts::WindowItems,
                        public PadsController::Host,
                        public HeartbeatSteps::Rail
{
public:
    /** The main window's frame, which implements it: the area the docks share out and the
        strips' layout. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** What lies between the two toolbar rows: the area the docks share out. */
        virtual juce::Rectangle<int> frameContentArea() const = 0;
        /** Lays the strips out again; in full also relinks and folds them. */
        virtual void layoutStrips (bool full) = 0;
    };

    /** The other controllers whose places a window set holds, around the docks in the window
        (some built before them, some after), handed to setUp once every one exists; they
        outlive the controller. A test of the docks alone leaves them null: none is then reached. */
    struct Places
    {
        MediaController* media = nullptr;
        PadsController* pads = nullptr;
        OnlineController* online = nullptr;
        CpuMeter* cpuMeter = nullptr;
        /** The interface zoom a window set holds beside the places. */
        ZoomController* zoom = nullptr;
        /** The strip cursor the Channels list moves and the focused zoom's width. */
        StripsController* strips = nullptr;
        /** Reads the toolbar's order and rows again when a window set is applied. */
        ToolbarController* toolbar = nullptr;
    };

    /** The window (the docks' parent, what the windows centre on, the dialogs' owner), its
        settings file, its frame and the rest outlive the controller; none is used before setUp. */
    DocksController (juce::Component& window, std::unique_ptr<juce::PropertiesFile>& settings, Host& host, PanelRegistry& panels,
                     AudioEngine& engine, SideDocks::RightBar& rightBar, SideDocks::StripRail& stripRail, juce::Viewport& stripViewport,
                     const juce::OwnedArray<ChannelStrip>& strips, CommandTable& commands);

    //==============================================================================================
    // The docks (DocksController.cpp).

    /** Takes the places the window sets hold, wires the strip rail and the right column, and
        adds the dividers to the window. */
    void setUp (Places places);
    /** Empties the right column's calls into the mixer, the Media window and the Visualiser
        (the teardown, with the hooks). */
    void releaseRightColumn();
    void restoreDockSettings();
    void updateMeterStripDivider (bool folded);
    void updateChannelsDivider (bool folded);
    void updateRightBarDivider (bool folded);
    /** Opens the right column again (quietly, with its setting stored) when it is folded. */
    void unfoldRightBar();
    /** Shares the content area out between the docks, their dividers and the strip viewport. */
    void layoutContent();
    /** The content layout and the strips', while the window has a content area. */
    void layoutContentIfShown();
    /** The tick's look at the strip sections bar, which follows the strips. */
    void pollStripRail() override { stripRail.poll(); }

    bool channelsDocked = false;
    int channelDockWidth = 220;
    /** The docked Meter Strip (not owned here), null while not docked. */
    juce::Component* meterDock = nullptr;
    bool channelDockCollapsed = false;
    int padDockWidth = 260, rightBarLiveWidth = 260;
    void restoreRightBarWidth() override { rightBarLiveWidth = padDockWidth; }
    bool rightBarCollapsed = false;
    int meterDockHeight = 300;
    bool meterDockCollapsed = false;
    bool visualiserPinnedFlag = false;
    bool meterStripDocked = false;
    SideDocks::HSplitter meterSplitter;
    PadDockDivider rightBarDivider, channelsDivider;

    //==============================================================================================
    // Where the panels live (DocksPlacement.cpp).

    /** The factories of the panels' entries: each builds its panel, wired to this controller,
        without placing it. */
    std::unique_ptr<ChannelSidebarUi::Panel> makeChannelsDock();
    std::unique_ptr<juce::Component> makeMeterStripDock();
    std::unique_ptr<ChannelSidebarUi::Window> makeChannelsWindow();
    std::unique_ptr<juce::DocumentWindow> makeMeterStripWindow();
    std::unique_ptr<juce::DocumentWindow> makeVisualiserWindow();
    std::unique_ptr<juce::Component> makeVisualiserPanel();

    void showMeterStrip();
    void setMeterStripDocked (bool docked);
    /** The Meter Strip body's host record: the strips, the settings it keeps and the monitor. */
    MeterStripUi::Host makeMeterHost();
    /** The Visualiser body's host record: the Meter Strip's monitor callbacks, the monitor
        tempo and the Visualiser's settings. */
    VisualiserUi::Host makeVisHost();
    void showVisualiser() override;
    void setVisualiserPinned (bool pinned);
    /** Opens the Channels list (docked or as its window, by the docked flag) or closes it. */
    void toggleSidebar();
    void setChannelsDocked (bool docked);
    /** The Channels list's record of the strips and the settings it keeps (a new one per opening). */
    ChannelSidebarUi::Host makeSidebarHost();
    /** The Find Channel popup over the channels shown or hidden by the user (folded ones left out). */
    void showFindChannel();
    /** The placements kept from the last run: docks, the pinned Visualiser and the rooms panel. */
    void restorePlacements (const StartupSettings& startup);

    //==============================================================================================
    // Window sets and the pads' places (DocksWindowSets.cpp).

    void showPads() override;
    juce::var captureUiLayout();
    juce::var captureWindowSet();
    /** Stores the present arrangement under a name (the Save Window Set dialog's result). */
    void saveWindowSet (const juce::String& name);
    /** Applies saved set index on the next turn of the message loop; nothing for no such set. */
    void recallWindowSet (int index);
    void applyWindowSet (const juce::var& set);
    void applyUiLayout (const juce::var& set);
    /** The View menu's "Window Sets" submenu (save, recall, delete) and its results. */
    void addWindowSetItems (juce::PopupMenu& menu) override;
    bool handleWindowSetMenu (int id) override;
    void showSaveWindowSetDialog();
    static constexpr int windowSetSaveId = 5000, windowSetRecallId = 5001, windowSetDeleteId = 5101, maxWindowSetItems = 40;

private:
    /** The engine's monitor Meter Suite, installed on the first call, with its channel chosen
        from `meterSuiteSource` (else the last Master) while none is. */
    MeterSuiteEffect* monitorMeterSuite();
    /** A strip's `meterSuiteSource` text: its type code, a colon and its index. */
    static juce::String meterSourceKey (const ChannelStrip& strip);
    void removeMeterDock();
    /** Deletes the open Channels list, docked or floating, and lays the content out again. */
    void closeChannelsList();
    /** Shows or hides channels in the mixer, keeping the strip view where it is. */
    void setChannelsShown (const std::vector<ChannelStrip*>& list, bool shown);
    /** Makes the strip the whole selection, the anchor and the current channel; scrolls to it
        when it is visible (always with scrollHidden). */
    void selectOnlyChannel (ChannelStrip* strip, bool scrollHidden);
    /** The strip is one of the window's strips (not deleted, not retired). */
    bool isLiveStrip (const ChannelStrip* strip) const;
    /** Moves the open Channels list docked or floating on a later turn (from its PIN button). */
    void postChannelsPlace (bool docked);
    void placeMainWindow (const juce::var& set);
    void windowSetDialogFinished (int result, juce::AlertWindow& dialog);
    void setupDockCallbacks();
    void setupRightColumnDivider();
    void resizeChannelsDock (int width);
    void resizeRightBar (int width);
    void layoutDocks();
    juce::Rectangle<int> contentArea() const { return host.frameContentArea(); }
    juce::PropertiesFile* settings() const { return settingsFile.get(); }
    void writeSetting (const juce::String& key, const juce::var& value, bool saveNow);
    std::vector<ChannelStrip*> stripList() const;
    void resized() { mainWindow.resized(); }
    void layoutStrips (bool full) { host.layoutStrips (full); }

    juce::Component& mainWindow;
    std::unique_ptr<juce::PropertiesFile>& settingsFile;
    Host& host;
    Places places;
    PanelRegistry& panels;
    AudioEngine& engine;
    SideDocks::RightBar& rightBar;
    SideDocks::StripRail& stripRail;
    juce::Viewport& stripViewport;
    const juce::OwnedArray<ChannelStrip>& strips;
    /** Where a divider drag started, and the Channels list's width as the drag or its key steps
        have it (below the floor while a drag folds). */
    int channelDragStartWidth = 220, channelLiveWidth = 0, rightBarDragStartWidth = 260, meterDragStartHeight = 300;
    CommandTable::Entries commandEntries;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DocksController)
};
