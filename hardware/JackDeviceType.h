#pragma once

// The device type "JACK": the sound server's clients with audio ports are its
// devices (a client with capture ports an input device, one with playback
// ports an output device), and the device opened is the program's own client
// "ZantuMix" with an input port for each of the input device's capture ports
// ("in_1", ...) and an output port for each of the output device's playback
// ports ("out_1", ...), connected to them when it opens.
//
// A server that goes away under the open device is waited for: the device
// stays the device manager's, keeps its channels, rate and buffer size as
// they were and plays nothing (its callback hears audioDeviceStopped), and a
// background job asks every quarter of a second whether a server answers
// again. When one does, the client is opened again
// under its name, with the same ports and the connections they had when the
// server went (whoever made them), and the callback hears
// audioDeviceAboutToStart at the new server's rate and size. Nothing of this
// holds the message thread longer than a device open does, and nothing holds
// the program's quit: the job is left to end on its own.
//
// Device type and device on the message thread; the callback on the server's
// process thread, which never waits (a try-lock, silence when it fails); the
// server's shutdown and connection notices only set flags, read by the
// device's timer on the message thread.

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

inline constexpr const char* jackDeviceTypeName = "JACK";
/** The program's client name on the sound server. */
inline constexpr const char* jackClientName = "ZantuMix";

std::unique_ptr<juce::AudioIODeviceType> makeJackDeviceType();

/** A device of fixed ports that is one client of the sound server and waits for a server that
    went as this type's devices do (the joined device). */
struct ServerClientShape
{
    juce::String deviceName, typeName, clientName;
    /** The full names of the ports the client's inputs are connected from and its outputs to, in
        channel order. */
    juce::StringArray capture, playback;
    /** The channels are named by the ports' full names (false: without their owner). */
    bool fullChannelNames = false;
    /** The device's latencies are its ports' (false: 0, where the server's ports tell them). */
    bool portLatencies = true;
};

std::unique_ptr<juce::AudioIODevice> makeServerClientDevice (const ServerClientShape& shape);

/** True when the device is this type's and its server has gone and not come back yet. */
bool waitsForSoundServer (juce::AudioIODevice& device);

/** A device waiting for its server looks for it now rather than at its next look; it is its
    client again before this returns when the server answers. Nothing for any other device. */
void lookForSoundServerNow (juce::AudioIODevice& device);
