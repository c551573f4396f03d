// The round-trip figure under a sound server, against a private jackd (dummy back end) and a
// JACK client of the test's own whose ports stand in for a card's: each port has a latency
// range of its own, its minimum below its maximum, as a card's driver and converters give them.
// The figure is checked against the ranges jack_lsp lists for the ports the device uses.

#include "tests/hardware/PrivateJackd.h"

#include "hardware/JackLibrary.h"
#include "hardware/RoundTrip.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <dlfcn.h>
#include <map>
#include <type_traits>

namespace
{
/** The client calls the card needs beyond the hardware layer's, from the library the layer and
    the framework load (not linked: a second copy would be another client library). */
struct CardCalls
{
    decltype (&jack_client_open) clientOpen = nullptr;
    decltype (&jack_client_close) clientClose = nullptr;
    decltype (&jack_port_register) portRegister = nullptr;
    decltype (&jack_set_latency_callback) setLatencyCallback = nullptr;
    decltype (&jack_port_set_latency_range) setLatencyRange = nullptr;
    decltype (&jack_activate) activate = nullptr;
    decltype (&jack_recompute_total_latencies) recomputeLatencies = nullptr;

    CardCalls()
    {
        void* handle = dlopen ("libjack.so.0", RTLD_LAZY | RTLD_GLOBAL);
        if (handle == nullptr)
            return;
        const auto look = [handle] (auto& fn, const char* name)
        { fn = reinterpret_cast<std::remove_reference_t<decltype (fn)>> (dlsym (handle, name)); };
        look (clientOpen, "jack_client_open");
        look (clientClose, "jack_client_close");
        look (portRegister, "jack_port_register");
        look (setLatencyCallback, "jack_set_latency_callback");
        look (setLatencyRange, "jack_port_set_latency_range");
        look (activate, "jack_activate");
        look (recomputeLatencies, "jack_recompute_total_latencies");
    }
    bool complete() const
    {
        return clientOpen != nullptr && clientClose != nullptr && portRegister != nullptr && setLatencyCallback != nullptr && setLatencyRange != nullptr
               && activate != nullptr && recomputeLatencies != nullptr;
    }
};

/** The test's own card: capture ports (which the server's clients record from) and playback
    ports, physical, each with the latency range it sets in its latency callback. */
struct LatencyCard
{
    struct Port
    {
        const char* name;
        bool capture;
        jack_latency_range_t range;
        jack_port_t* port = nullptr;
    };

    static constexpr const char* clientName = "Zantu Latency Card";
    // The unused ports (the second of each side) have the largest maxima, and the used ones'
    // minima are ordered unlike their maxima: reading minima, or counting unused ports, gives
    // another figure than the used ports' maxima.
    std::array<Port, 6> ports { { { "capture_1", true, { 96, 300 } },
                                  { "capture_2", true, { 40, 2000 } },
                                  { "capture_3", true, { 180, 220 } },
                                  { "playback_1", false, { 64, 900 } },
                                  { "playback_2", false, { 10, 3000 } },
                                  { "playback_3", false, { 500, 640 } } } };
    CardCalls jack;
    jack_client_t* client = nullptr;

    bool open()
    {
        if (! jack.complete())
            return false;
        jack_status_t status {};
        client = jack.clientOpen (clientName, JackNoStartServer, &status);
        if (client == nullptr)
            return false;
        for (auto& p : ports)
        {
            const unsigned long flags = (p.capture ? JackPortIsOutput : JackPortIsInput) | JackPortIsPhysical | JackPortIsTerminal;
            p.port = jack.portRegister (client, p.name, JACK_DEFAULT_AUDIO_TYPE, flags, 0);
            if (p.port == nullptr)
                return false;
        }
        jack.setLatencyCallback (
            client, [] (jack_latency_callback_mode_t mode, void* self)
            { static_cast<LatencyCard*> (self)->setLatencies (mode); },
            this);
        if (jack.activate (client) != 0)
            return false;
        setLatencies (JackCaptureLatency);
        setLatencies (JackPlaybackLatency);
        return jack.recomputeLatencies (client) == 0;
    }

    void setLatencies (jack_latency_callback_mode_t mode)
    {
        for (auto& p : ports)
            if (p.capture == (mode == JackCaptureLatency))
                jack.setLatencyRange (p.port, mode, &p.range);
    }

    ~LatencyCard()
    {
        if (client != nullptr)
            jack.clientClose (client);
    }
};

/** The card as the framework's JACK device shows it: channels named by the ports' short names,
    the first and third of each side active. */
class CardDevice final : public juce::AudioIODevice
{
public:
    CardDevice() : juce::AudioIODevice (LatencyCard::clientName, "JACK")
    {
        active.setBit (0);
        active.setBit (2);
    }
    juce::StringArray getOutputChannelNames() override { return { "playback_1", "playback_2", "playback_3" }; }
    juce::StringArray getInputChannelNames() override { return { "capture_1", "capture_2", "capture_3" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return active; }
    juce::BigInteger getActiveInputChannels() const override { return active; }
    // The framework's own figures (its side of the connection), which the server's replace.
    int getOutputLatencyInSamples() override { return 7; }
    int getInputLatencyInSamples() override { return 5; }

    juce::BigInteger active;
};

/** A command's output, or empty when it did not finish. */
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return {};
    auto text = child.readAllProcessOutput();
    child.waitForProcessToFinish (10000);
    return text;
}

/** The maximum of a port's range in one direction as jack_lsp -l lists it ("port capture
    latency = [ min max ]"), or -1. (Its -L "total latency" is the server's single legacy figure,
    the middle of the range: the same as the maximum only where the range is one value.) */
int listedMaximum (const juce::String& listing, const juce::String& port, const char* direction)
{
    auto lines = juce::StringArray::fromLines (listing);
    const int at = lines.indexOf (port);
    if (at < 0)
        return -1;
    const auto key = juce::String ("port ") + direction + " latency = [";
    for (int i = at + 1; i < lines.size() && (lines[i].startsWithChar (' ') || lines[i].startsWithChar ('\t')); ++i)
        if (lines[i].contains (key))
        {
            juce::StringArray numbers;
            numbers.addTokens (lines[i].fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false), " ", {});
            numbers.removeEmptyStrings();
            return numbers.size() == 2 ? numbers[1].getIntValue() : -1;
        }
    return -1;
}
} // namespace

TEST (RoundTripJack, isTheLargestLatencyOfTheUsedPortsOfEachSideAsTheServerListsThem)
{
    // Regression: on the dummy server every port has one latency whose minimum equals its
    // maximum, so a figure that read the minimum, or counted the ports the device does not use,
    // passed.
    if (! juce::File ("/usr/bin/jackd").existsAsFile() || ! juce::File ("/usr/bin/jack_lsp").existsAsFile() || ! JackLibrary::get().loaded())
        GTEST_SKIP() << "jackd, jack-tools or libjack is not installed";
    const auto serverName = hwtest::PrivateJackd::nameFor ("zantu-roundtrip");
    setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
    hwtest::PrivateJackd jackd;
    ASSERT_TRUE (jackd.start (serverName, 256));
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return jackServerAnswers(); },
                                     20000))
        << "the private jackd did not start";
    {
        LatencyCard card;
        ASSERT_TRUE (card.open());

        // What the server lists for each port, read by the server's own tool.
        std::map<juce::String, int> listed;
        const auto owner = juce::String (LatencyCard::clientName) + ":";
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         {
                                             const auto listing = run ({ "jack_lsp", "-l" });
                                             for (const auto& p : card.ports)
                                                 listed[p.name] = listedMaximum (listing, owner + p.name, p.capture ? "capture" : "playback");
                                             return std::all_of (card.ports.begin(), card.ports.end(), [&] (const auto& p)
                                                                 { return listed[p.name] == (int) p.range.max; }); },
                                         10000))
            << "jack_lsp does not list the card's latencies:\n"
            << run ({ "jack_lsp", "-l" });

        CardDevice device;
        const auto trip = roundTripOf (device);
        EXPECT_TRUE (trip.fromServer);
        const int capture = std::max (listed["capture_1"], listed["capture_3"]);
        const int playback = std::max (listed["playback_1"], listed["playback_3"]);
        EXPECT_EQ (trip.reportedSamples, capture + playback) << "the used ports' maxima: capture " << capture << ", playback " << playback;
        EXPECT_EQ (trip.samples, capture + playback) << "the program adds none of its own";
        EXPECT_NEAR (trip.ms, (capture + playback) * 1000.0 / 48000.0, 1e-9);

        // Only the used ports count: with the second of each side in use too, its figure does.
        device.active.setBit (1);
        const auto all = roundTripOf (device);
        EXPECT_EQ (all.samples, listed["capture_2"] + listed["playback_2"]);
    }
    jackd.stop();
    unsetenv ("JACK_DEFAULT_SERVER");
}
