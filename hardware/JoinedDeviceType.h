#pragma once

// The joined device: the device type "Joined" with one device, "Zantu Mix
// Duvu Hardware", a JACK client whose input ports are connected from the
// members' capture ports and whose output ports feed the members' playback
// ports, in setup order. The sound server runs every member on its graph
// clock (PipeWire resamples follower cards to its driver), so the client sees
// one device. Which ports are joined is set by the hardware layer before the
// device manager opens the device. A server that goes away is waited for, and
// the client made again with its ports and connections, as the JACK device
// does (JackDeviceType.h). Device type and device on the message thread; the
// callback on the server's process thread.

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

inline constexpr const char* joinedDeviceTypeName = "Joined";

/** The members' full port names, in channel order. */
struct JoinedPorts
{
    juce::StringArray capture, playback;
};

/** Sets the ports the next opened joined device connects (empty: no joined device is listed). */
void setJoinedPorts (const JoinedPorts& ports);
JoinedPorts joinedPorts();

std::unique_ptr<juce::AudioIODeviceType> makeJoinedDeviceType();
