#pragma once

// The toolbar's retrospective transport: Record arms the ring that keeps the
// last five minutes of the chosen source, Play, Stop and the 5 s steps drive
// the loaded take, Stop with nothing playing saves the ring into the
// recording folder and shows the file in the Media window, and the buttons
// show what is armed and playing. The buttons are the window's; the recording
// folder, the settings and the Media window are reached through the Host. It
// performs the save of the last minutes ("media.retroSave") of the command
// table it is handed. Message thread.

#include "engine/core/AudioEngine.h"
#include "mainwindow/commands/CommandTable.h"
#include "ui/controls/TransportButton.h"
#include "ui/strip/ChannelStrip.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

class RetroTransportController
{
public:
    /** What the transport reaches of the main window. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The window the notices stand over. */
        virtual juce::Component& frame() = 0;
        /** The main settings file, null without one. */
        virtual juce::PropertiesFile* settings() = 0;
        virtual void writeSetting (const juce::String& key, const juce::var& value, bool saveNow) = 0;
        /** Where a saved take goes ("retroFolder", else the recording folder's "Player"). */
        virtual juce::File retroFolder() = 0;
        virtual bool retroFormatIsAif() = 0;
        /** Shows the Media window with the saved take among its recordings. */
        virtual void showRecording (const juce::File& file) = 0;
    };

    /** The transport's five buttons, in the window. */
    struct Buttons
    {
        RetroUi::TransportButton &record, &play, &stop, &rewind, &forward;
    };

    /** The host, the engine, the strips in the mixer's order and the buttons outlive the
        controller. */
    RetroTransportController (Host& host, AudioEngine& engine, const juce::OwnedArray<ChannelStrip>& strips, Buttons buttons, CommandTable& commands);

    /** Gives the buttons their tooltips and actions and shows their state. */
    void setUp();

    void retroRecord();
    void retroPlay();
    void retroStop();
    void retroStep (double seconds);
    std::vector<std::pair<int, juce::String>> retroSourceItems() const;
    juce::PopupMenu buildRetroSourceMenu() const;
    void handleRetroSourceResult (int result, const std::vector<std::pair<int, juce::String>>& items);
    void setRetroSource (int code);
    /** Saves the retrospective ring's last five minutes into the recording folder and shows the
        file in the Media window; the recorder is off while the file is written. */
    void retroSaveLast();
    /** The save's end: re-arms with "retroRecord", then the error box or the Media window. */
    void retroSaveDone (const juce::String& error, const juce::File& file);
    void retroBox (bool warning, const juce::String& title, const juce::String& text);
    /** Seams for tests: the free bytes of the recording folder's volume, and the boxes. */
    std::function<int64_t (const juce::File&)> retroFreeBytes;
    std::function<void (bool warning, const juce::String& title, const juce::String& text)> retroBoxHook;
    juce::String checkRecordingDiskSpace (int64_t freeBytes) const;
    void showRecordingDiskWarning (const juce::String& text);
    void updateRecIndicators();

private:
    Host& host;
    AudioEngine& engine;
    const juce::OwnedArray<ChannelStrip>& strips;
    RetroUi::TransportButton &retroRecordButton, &retroPlayButton, &retroStopButton, &retroRewindButton, &retroForwardButton;
    CommandTable::Entries commandEntries;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RetroTransportController)
};
