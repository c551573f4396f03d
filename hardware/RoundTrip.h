#pragma once

// The round-trip figure of the open device: how long a sound takes from an
// input to an output. Under a sound server (JACK, PipeWire's JACK layer, the
// joined device) it is the capture latency of the server's ports the device
// records plus the playback latency of those it plays to, which already hold
// the server's periods; the server is asked for them each time (a short-lived
// client), so a size changed outside is counted. A card opened directly
// reports only what its converters and driver add, and its figure is two
// buffers on top of that. The program adds no latency of its own between a
// device input and a device output. Message thread.

#include <juce_audio_devices/juce_audio_devices.h>

struct RoundTrip
{
    /** The input and output latencies reported (by the server, or the card), in samples. */
    int reportedSamples = 0;
    /** The whole round trip, in samples. */
    int samples = 0;
    double ms = 0.0;
    /** The figure is the sound server's own (its port latencies). */
    bool fromServer = false;
};

/** True for a device the sound server runs: its buffer size and latencies are the server's. */
bool runsOnSoundServer (const juce::AudioIODevice& device);

RoundTrip roundTripOf (juce::AudioIODevice& device);
