#include "hardware/RoundTrip.h"

#include "hardware/JackLibrary.h"
#include "hardware/JoinedDeviceType.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
/** Latencies past this are not believed (about 20 s at 48 kHz). */
constexpr jack_nframes_t largestLatency = 1u << 20;

/** A channel's full port name: the joined device names its ports in full, a device of the
    server's own type by the part after its client's name. */
juce::String portNameOf (const juce::String& client, const juce::String& channel)
{
    return channel.containsChar (':') ? channel : client + ":" + channel;
}

/** The largest latency of the used channels' ports in one direction, as the server reports it;
    none when the server does not answer or names none of them. */
std::optional<int> serverLatency (const JackLibrary& jack, jack_client_t* client, const juce::String& owner,
                                  const juce::StringArray& channels, const juce::BigInteger& used, jack_latency_callback_mode_t mode)
{
    std::optional<int> largest;
    for (int i = 0; i < channels.size(); ++i)
    {
        if (! used[i])
            continue;
        auto* port = jack.portByName (client, portNameOf (owner, channels[i]).toRawUTF8());
        if (port == nullptr)
            continue;
        jack_latency_range_t range {};
        jack.portLatencyRange (port, mode, &range);
        largest = std::max (largest.value_or (0), (int) std::min (range.max, largestLatency));
    }
    return largest;
}
} // namespace

bool runsOnSoundServer (const juce::AudioIODevice& device)
{
    const auto type = device.getTypeName();
    return type == "JACK" || type == joinedDeviceTypeName;
}

RoundTrip roundTripOf (juce::AudioIODevice& device)
{
    RoundTrip trip;
    trip.fromServer = runsOnSoundServer (device);
    int in = std::max (0, device.getInputLatencyInSamples());
    int out = std::max (0, device.getOutputLatencyInSamples());
    const int buffer = std::max (0, device.getCurrentBufferSizeSamples());

    if (trip.fromServer)
    {
        // The latencies of the server's ports the device is connected to, which hold the server's
        // periods; the device's own figures count its side of the connection only.
        const auto& jack = JackLibrary::get();
        jack_status_t status {};
        auto* client = jack.loaded() && jack.portLatencyRange != nullptr ? jack.clientOpen ("Zantu Mix latency", JackNoStartServer, &status)
                                                                         : nullptr;
        if (client != nullptr)
        {
            const auto owner = device.getName();
            if (const auto capture = serverLatency (jack, client, owner, device.getInputChannelNames(), device.getActiveInputChannels(),
                                                    JackCaptureLatency))
                in = *capture;
            if (const auto playback = serverLatency (jack, client, owner, device.getOutputChannelNames(),
                                                     device.getActiveOutputChannels(), JackPlaybackLatency))
                out = *playback;
            jack.clientClose (client);
        }
    }

    trip.reportedSamples = in + out;
    trip.samples = trip.fromServer ? trip.reportedSamples : 2 * buffer + trip.reportedSamples;
    const double rate = device.getCurrentSampleRate();
    trip.ms = std::isfinite (rate) && rate > 0.0 ? trip.samples * 1000.0 / rate : 0.0;
    return trip;
}
