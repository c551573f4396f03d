#pragma once

// The toolbar's retrospective transport: Record arms the ring that keeps the
// last five minutes of the chosen source, Play, Stop and the 5 s steps drive
// the loaded take, Stop with nothing playing saves the ring into the
// recording folder and shows the file in the Media window, and the buttons
// show what is armed and playing. The buttons are the window's; the recording
// folder and format are the setup controller's, the Media window (which this
// recorder serves) the panel registry's. It performs the save of the last minutes ("media.retroSave") of the command
// table it is handed. Message thread.

#include "engine/core/AudioEngine.h"
#include "mainwindow/commands/CommandTable.h"
#include "mainwindow/heartbeat/HeartbeatSteps.h"
#include "mainwindow/media/MediaController.h"
#include "ui/controls/TransportButton.h"
#include "ui/strip/ChannelStrip.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PanelRegistry;
class SetupController;

class RetroTransportController : public MediaController::Recorder,
                                 public HeartbeatSteps::RecIndicators
{
public:
    /** What the transport reaches of the main window; every reference outlives the controller. */
    struct Window
    {
        /** The window the notices stand over. */
        juce::Component& frame;
        std::unique_ptr<juce::PropertiesFile>& settings;
        /** Where a saved take goes and in which format. */
        SetupController& setup;
        /** Holds the Media window, shown with the saved take among its recordings. */
        PanelRegistry& panels;
    };

    /** The transport's five buttons, in the window. */
    struct Buttons
    {
        RetroUi::TransportButton &record, &play, &stop, &rewind, &forward;
    };

    /** The window, the engine, the strips in the mixer's order, the buttons and the command
        table outlive the controller. */
    RetroTransportController (Window window, AudioEngine& engine, const juce::OwnedArray<ChannelStrip>& strips, Buttons buttons, CommandTable& commands);
    /** The setup's recorder is this one from its construction until it goes. */
    ~RetroTransportController() override;

    /** Gives the buttons their tooltips and actions and shows their state. */
    void setUp();

    void retroRecord();
    void retroPlay();
    void retroStop();
    void retroStep (double seconds);
    std::vector<std::pair<int, juce::String>> retroSourceItems() const override;
    juce::PopupMenu buildRetroSourceMenu() const;
    void handleRetroSourceResult (int result, const std::vector<std::pair<int, juce::String>>& items);
    void setRetroSource (int code) override;
    /** Saves the retrospective ring's last five minutes into the recording folder and shows the
        file in the Media window; the recorder is off while the file is written. */
    void retroSaveLast() override;
    /** The save's end: re-arms with "retroRecord", then the error box or the Media window. */
    void retroSaveDone (const juce::String& error, const juce::File& file);
    void retroBox (bool warning, const juce::String& title, const juce::String& text);
    /** Seams for tests: the free bytes of the recording folder's volume, and the boxes. */
    std::function<int64_t (const juce::File&)> retroFreeBytes;
    std::function<void (bool warning, const juce::String& title, const juce::String& text)> retroBoxHook;
    juce::String checkRecordingDiskSpace (int64_t freeBytes) const;
    void showRecordingDiskWarning (const juce::String& text);
    void updateRecIndicators() override;

private:
    Window main;
    AudioEngine& engine;
    const juce::OwnedArray<ChannelStrip>& strips;
    RetroUi::TransportButton &retroRecordButton, &retroPlayButton, &retroStopButton, &retroRewindButton, &retroForwardButton;
    CommandTable::Entries commandEntries;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RetroTransportController)
};
