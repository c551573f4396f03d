#pragma once

// The audio status of the main window's frame: the readout of the open
// device's buffer size and round trip and the sample-rate indicator, the
// buffer-size menu the readout opens and the sample-rate menu the indicator
// opens, and the engine following a sound server's buffer size as it grows.
//
// It reaches the window through the content component its menus' answers
// check, the device manager, the engine, the two widgets it shows its state
// in; all outlive it. Every notice of the main window stands in the readout's
// place for noticeMs and then gives way to the readout again. Message
// thread; a menu's answer holds a SafePointer.

#include "mainwindow/heartbeat/HeartbeatSteps.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

class AudioEngine;
class SampleRateIndicator;

class AudioStatusController : public HeartbeatSteps::ServerBuffer, private juce::Timer
{
public:
    AudioStatusController (juce::Component& content, juce::AudioDeviceManager& deviceManager, AudioEngine& engine, juce::Label& statusLabel,
                           SampleRateIndicator& rateIndicator);
    ~AudioStatusController() override;

    /** How long a notice stands in the readout's place. */
    static constexpr int noticeMs = 6000;
    /** Shows text in the readout's place (its tooltip too, for a text cut at a narrow window);
        the readout comes back noticeMs after the latest notice, unless something else was put
        in the field since. */
    void showNotice (const juce::String& text);

    /** The readout of the open device; while the device waits for its sound server, a readout
        that says so, and a notice once when the server goes and once when it is back. */
    void refreshAudioStatus();
    /** The status readout's text. */
    juce::String statusText() const { return statusLabel.getText(); }
    /** A sound server's buffer size may grow under the running device (jack_bufsize) past the
        blocks the engine was prepared for, which it would answer with silence: the engine is
        prepared again for the new size (taken off the device for that moment) and the status
        bar says so. True when it was. In every case the engine's output latency is read again,
        so that what waits for the sound (a video's picture) follows a smaller buffer too.
        Message thread. */
    bool followServerBufferSize();
    /** The tick's look at a sound server's buffer: a size the status bar does not show is
        followed, and the engine's output latency read again. */
    void followServerBuffer() override;
    /** The buffer sizes up to 1024 that are powers of two or current, each with its round trip. */
    static juce::PopupMenu buildBufferMenu (const juce::Array<int>& sizes, int current, double rate, int inputLatency, int outputLatency);
    static constexpr int maxBufferMenuSize = 1024;
    void showBufferMenu();
    void handleBufferMenuResult (int chosen, int previous);
    void showSampleRateMenu();
    /** Items 1.. of the rates, the current one ticked. */
    static juce::PopupMenu buildSampleRateMenu (const juce::Array<double>& rates, double current);

    /** The buffer size the status bar shows; a sound server's change is looked for twice a second. */
    int statusBufferSize = 0;

private:
    juce::Component& content;
    juce::AudioDeviceManager& deviceManager;
    AudioEngine& engine;
    juce::Label& statusLabel;
    SampleRateIndicator& rateIndicator;
    /** The notice the field shows, until the readout takes its place again. */
    juce::String notice;
    /** The device ("type/name") whose sound server went, once the notice said so; cleared when it
        is back or another device is open. */
    juce::String serverLossDevice;

    void timerCallback() override;
};
