#pragma once

// The widgets of the main window's frame, in the order they are built: the
// toolbar's buttons, labels and indicators and the status readouts. The
// window declares them as one member ahead of the controllers that are handed
// them, so each widget is made before and outlives whatever holds a
// reference to it; the window adds them as its children and lays them out
// (MainComponent.cpp, MainFrame.cpp), the toolbar widgets controller sets them
// up (ToolbarWidgetsController.h). The record names each toolbar group's
// widgets and shows or hides them for the toolbar's arrangement
// (ToolbarController.h). Message thread.

#include "mainwindow/toolbar/ToolbarController.h"
#include "online/ui/rooms/AccountUi.h"
#include "ui/controls/TransportButton.h"
#include "ui/controls/UndoRedoButton.h"
#include "ui/meters/CpuMeter.h"
#include "ui/meters/StatusBadges.h"
#include "ui/strip/StripParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The status line: a label that says when its text changes, however it was set, so that the
    window can widen the field for a longer text. */
struct StatusLabel : juce::Label
{
    std::function<void()> onTextChanged;
    void textWasChanged() override
    {
        if (onTextChanged != nullptr)
            onTextChanged();
    }
};

struct ToolbarWidgets final : ToolbarController::Host
{
    std::vector<juce::Component*> toolbarGroupComponents (const juce::String& id) override;
    /** Panic answers its learned control and the transport its commands: neither ever shows. */
    void showToolbarGroups (const juce::StringArray& hidden) override;

    juce::TextButton channelsButton { "Channels" };
    juce::Label titleLabel;
    AccountUi::Button accountButton;
    juce::TextButton fileButton, editButton, viewButton, setupButton, helpButton;
    UndoRedoButton undoButton { false }, redoButton { true };
    juce::TextButton scenePrevButton { "<" }, sceneNextButton { ">" };
    PresetComboBox sceneBox;
    juce::TextButton storeSceneButton, newSceneButton;
    juce::TextButton helpBalloonsButton { "?" };
    juce::Label updateNoticeLabel;
    juce::TextButton tapButton { "Tap" };
    juce::Label tempoLabel;
    RetroUi::TransportButton retroRecordButton { 0, "Record" }, retroPlayButton { 1, "Play" }, retroStopButton { 2, "Stop" },
        retroRewindButton { 3, "Rewind" }, retroForwardButton { 4, "Forward" };
    juce::TextButton addChannelButton { "Add" }, deleteChannelButton { "Del" };
    StatusLabel statusLabel;
    CpuMeter cpuMeter;
    juce::Label ccLabel;
    juce::TextButton aboutButton;
    juce::TextButton padsButton { "Pads" }, mediaButton { "Media" }, metersButton { "Meters" },
        visualiserButton { "Visualiser" }, duckingButton { "Ducking" };
    juce::TextButton keyDownButton { "-" }, keyButton { "Key" }, keyUpButton { "+" };
    juce::TextButton themeNextButton { ">" }, themeButton { "Theme" }, themePrevButton { "<" };
    juce::TextButton uiZoomButton { "UI 100%" };
    juce::TextButton panicButton { "Panic" };
    SyncIndicator syncIndicator;
    SampleRateIndicator rateIndicator;
};
