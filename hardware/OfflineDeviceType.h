#pragma once

// The offline device: a device type "Offline" with one device, "Offline
// Device" (8 inputs of silence, 8 outputs that go nowhere, 48 kHz, 256-sample
// blocks), clocked by a thread of its own at the real-time rate. The
// environment variable ZANTU_AUDIO_DEVICES=offline makes it the only device
// the main window's device manager lists (tests, pictures, machines without a
// sound card). Device type and device on the message thread; the callback on
// the clock thread.

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

inline constexpr const char* offlineDeviceTypeName = "Offline";
inline constexpr const char* offlineDeviceName = "Offline Device";

std::unique_ptr<juce::AudioIODeviceType> makeOfflineDeviceType();

/** True when ZANTU_AUDIO_DEVICES asks for the offline device. */
bool offlineDevicesChosen();

/** Gives the manager the device types this process uses: the offline one alone when chosen, else
    the framework's defaults (with the program's own JACK type in the framework's place) and the
    joined device's type. Before initialise. */
void addAudioDeviceTypes (juce::AudioDeviceManager& manager);
