#pragma once

// The main window's heartbeat: thirty ticks a second on the message thread.
// Each tick carries, in a fixed order, the transposer link, the channels'
// tick (the mixer model's: their effects and engine records) and the strips'
// readouts of it, the engine order, learned MIDI and a running MIDI
// learn, the saved maps, the readouts, the web remote's state and the undo
// check; heavier steps run on their own phase of the tick count. It reads the
// window's clocks (FrameClocks.h) and owns its count, the learned controls
// seen, the MIDI label's, sync indicator's and CPU readout's last shown
// state, the settings-save check and the application capture pass; it
// reaches the rest of the window only through the parts that perform its
// other steps (HeartbeatSteps.h) and the references it is handed. The window
// builds it last, starts it once the device is open and stops it when its
// inputs stop. Message thread.

#include "document/SceneHost.h"
#include "engine/core/AudioEngine.h"
#include "mainwindow/heartbeat/FrameClocks.h"
#include "mainwindow/heartbeat/HeartbeatSteps.h"
#include "ui/meters/CpuMeter.h"
#include "ui/meters/StatusBadges.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppCaptureManager;
class Channel;
class ChannelStrip;
class MidiRouter;
class MixerModel;
namespace platform
{
class FolderLock;
}

class HeartbeatController : public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 33;

    using FrameClocks = ::FrameClocks;

    /** The parts of the window that perform the tick's other steps (HeartbeatSteps.h), each
        the part that does the work; tests stand in for them. */
    struct Steps
    {
        HeartbeatSteps::Tempo& tempo;
        HeartbeatSteps::Learned& learned;
        HeartbeatSteps::StripDrag& stripDrag;
        HeartbeatSteps::WindowButtons& windowButtons;
        HeartbeatSteps::RecIndicators& recIndicators;
        HeartbeatSteps::Remote& remote;
        HeartbeatSteps::Document& document;
        HeartbeatSteps::MidiRoutes& midiRoutes;
        HeartbeatSteps::Rail& rail;
        HeartbeatSteps::Pads& pads;
        HeartbeatSteps::ServerBuffer& serverBuffer;
        HeartbeatSteps::Setup& setup;
    };

    /** The settings file the tick checks is saved and the capture pass writes (null without
        one), the lock that says another copy of the program holds it, and the boxes a failed
        save is told in. */
    struct Settings
    {
        std::unique_ptr<juce::PropertiesFile>& file;
        std::unique_ptr<platform::FolderLock>& lock;
        SceneHost& boxes;
    };

    /** The references outlive the controller; none is used before the timer starts. */
    HeartbeatController (Steps steps, FrameClocks& clocks, Settings settings, AudioEngine& engine, juce::AudioDeviceManager& deviceManager, const MixerModel& mixer,
                         const juce::OwnedArray<ChannelStrip>& strips,
                         juce::Viewport& stripViewport, MidiRouter& midiRouter, juce::Label& ccLabel,
                         SyncIndicator& syncIndicator, CpuMeter& cpuMeter);

    void timerCallback() override;
    /** The channels' part of a tick alone, none spared: the mixer model's tick over its list
        with each strip's readouts right after its channel (at start, so the restored mixer plays
        from the first block, and in the tools). */
    void tickChannels();

    /** The MIDI label's text and activity colour for the present moment. The tick calls it; the
        window calls it once before the first tick, so a window drawn before its first tick shows
        the label as every tick after it does. */
    void showMidiActivity (bool learning);

    /** The clocks and the pointer the tick reads (the window's). */
    FrameClocks& clocks;
    /** The ticks so far; unsigned, so the phases of the tick's steps stay whole when it wraps. */
    juce::uint32 tickCount = 0;

    /** The capture pass: one capture per application a strip wants and that plays; saves
        "appInputs" and rebuilds the strips' lists when the application list changed. */
    void startAppCapture();
    /** The strips whose channels the tick runs: all on even ticks; on odd ticks the selected ones
        and those within 240 px of the strip view (the others are the hint that spares their
        channels; the mixer model walks its own list). */
    std::vector<ChannelStrip*> stripsToSync (bool oddTick) const;
    /** Takes the learned controls' present counts as seen: what they did so far triggers nothing. */
    void copySeenLearnTable();
    static juce::String cpuStatusText (int xr, int workers, bool processing64, bool live, bool pdc);

private:
    Steps steps;
    Settings settings;
    AudioEngine& engine;
    juce::AudioDeviceManager& deviceManager;
    /** The channels, which run their tick; strips are their views, one for each in the same order. */
    const MixerModel& mixer;
    const juce::OwnedArray<ChannelStrip>& strips;
    juce::Viewport& stripViewport;
    MidiRouter& midiRouter;
    juce::Label& ccLabel;
    SyncIndicator& syncIndicator;
    CpuMeter& cpuMeter;

    /** What the MIDI activity label was last given (learning, language, activity, top bar
        colour), so an idle tick sets nothing; 0 before the first tick. */
    juce::uint64 ccLabelShownKey = 0;
    /** The hint an odd tick gives the mixer model, per position of its list (the strips' order):
        nonzero for a channel whose strip is out of sight and unselected. Kept so that its
        storage is reused. */
    std::vector<std::uint8_t> tickSpares;
    std::array<int, 256> seenLearnCounters {}, seenLearnValues {};
    static constexpr int nearViewMarginPx = 240;
    /** Since when the settings have waited to be saved; said once when they cannot be. */
    std::optional<juce::uint32> settingsUnsavedSince;
    bool settingsUnsavedSaid = false;
    static constexpr int settingsSaveGraceMs = 6000;

    void checkSettingsSaved();
    /** The mixer model's tick over its list with the strips' readouts, sparing what tickSpares
        marks. */
    void runChannelTick();
    /** The strip view widened by nearViewMarginPx each side. */
    juce::Rectangle<int> nearView() const;
    /** Whether an odd tick spares the strip's channel: unselected, and hidden or away from near. */
    static bool sparedOnOddTick (const ChannelStrip& strip, juce::Rectangle<int> near);
    /** Learned controls run their targets; a waiting learn takes the first control that moves. */
    void runLearnedMidi();
    void saveLearnedMaps();
    /** 0 no external sync, 1 no clock within the timeout, 2 clock arriving, 3 and running (or MTC). */
    int syncStateNow() const;
    void updateSyncIndicator();
    void updateStatusBlock();
};
