// hwlist: prints the devices a hardware setup can join, one a line (display
// name, UID, inputs, outputs, then the channel names), as the program's
// catalogue sees them. With --open "A,B" [--master A] [--seconds N] it opens
// that setup as the program would (directly, or joined through the sound
// server) and prints the open device's channel counts and its callbacks per
// second over N seconds (2 by default). With --card NAME it stands in for a
// second interface on a JACK server for N seconds: a client NAME with 8
// capture and 8 playback ports flagged physical, as bridges to other cards
// flag theirs (the capture ports are silent).
//
//   hwlist
//   hwlist --open "system,Card" --master system --seconds 2
//   hwlist --card Card --seconds 60

#include "hardware/HardwareSession.h"
#include "hardware/JackLibrary.h"
#include "hardware/OfflineDeviceType.h"
#include "tools/common/ToolStart.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <cstdio>

namespace
{
struct ConsoleHost : HardwareHost
{
    juce::AudioDeviceManager manager;
    juce::AudioDeviceManager& deviceManager() override { return manager; }
    HardwareLayer& hardwareLayer() override { return systemHardwareLayer(); }
    void showHardwareWarning (const juce::String& text) override
    {
        std::fprintf (stderr, "Audio hardware: %s\n", text.isNotEmpty() ? text.toRawUTF8() : "the devices could not be combined");
    }
};

struct Counter : juce::AudioIODeviceCallback
{
    std::atomic<int> callbacks { 0 };
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outs, int numOuts, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOuts; ++c)
            juce::FloatVectorOperations::clear (outs[c], n);
        ++callbacks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
};

int silence (jack_nframes_t frames, void* ports)
{
    for (auto* port : *static_cast<std::vector<jack_port_t*>*> (ports))
        if ((JackLibrary::get().portFlags (port) & JackPortIsOutput) != 0)
            juce::FloatVectorOperations::clear (static_cast<float*> (JackLibrary::get().portGetBuffer (port, frames)), (int) frames);
    return 0;
}

int standInCard (const juce::String& name, double seconds)
{
    const auto& jack = JackLibrary::get();
    jack_status_t status {};
    auto* client = jack.loaded() ? jack.clientOpen (name.toRawUTF8(), JackNoStartServer, &status) : nullptr;
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server answers\n");
        return 1;
    }
    std::vector<jack_port_t*> ports;
    for (int i = 1; i <= 8; ++i)
    {
        ports.push_back (jack.portRegister (client, ("capture_" + juce::String (i)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                                            JackPortIsOutput | JackPortIsPhysical | JackPortIsTerminal, 0));
        ports.push_back (jack.portRegister (client, ("playback_" + juce::String (i)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                                            JackPortIsInput | JackPortIsPhysical | JackPortIsTerminal, 0));
    }
    jack.setProcessCallback (client, &silence, &ports);
    jack.activate (client);
    juce::Thread::sleep ((int) (seconds * 1000.0));
    jack.deactivate (client);
    jack.clientClose (client);
    return 0;
}

juce::String option (const juce::StringArray& args, const char* name)
{
    const int at = args.indexOf (name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : juce::String();
}

void printCatalogue()
{
    for (auto& d : listHardwareDevices (systemHardwareLayer()))
        std::printf ("%s\t%s\t%d\t%d\t%s\t%s\n", d.name.toRawUTF8(), d.uid.toRawUTF8(), d.numInputs, d.numOutputs,
                     d.inputNames.joinIntoString (",").toRawUTF8(), d.outputNames.joinIntoString (",").toRawUTF8());
}

int openSetup (const juce::StringArray& names, const juce::String& master, double seconds)
{
    ConsoleHost host;
    addAudioDeviceTypes (host.manager);
    host.manager.initialise (512, 512, nullptr, false);
    HardwareSetup requested;
    for (auto& name : names)
        requested.devices.push_back ({ name.trim(), 0, 0 });
    requested.master = master.isNotEmpty() ? master : names[0].trim();

    juce::StringArray missing;
    const auto setup = keepConnectedDevices (host.hardwareLayer(), requested, &missing);
    if (! missing.isEmpty())
        std::fprintf (stderr, "not connected: %s\n", missing.joinIntoString (", ").toRawUTF8());
    HardwareSession session (host);
    if (setup.devices.empty() || ! session.openHardware (setup))
        return 1;

    auto* device = host.manager.getCurrentAudioDevice();
    Counter counter;
    host.manager.addAudioCallback (&counter);
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
    host.manager.removeAudioCallback (&counter);
    std::printf ("%s: %d in, %d out, %.1f callbacks per second\n", device->getName().toRawUTF8(),
                 device->getActiveInputChannels().countNumberOfSetBits(),
                 device->getActiveOutputChannels().countNumberOfSetBits(), counter.callbacks.load() / seconds);
    host.manager.closeAudioDevice();
    removeAggregateDevice (host.hardwareLayer());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    constexpr const char* usage = "usage: hwlist\n"
                                  "       hwlist --open \"A,B\" [--master A] [--seconds N]\n"
                                  "       hwlist --card NAME [--seconds N]\n";
    if (toolstart::asksForHelp (argc, argv))
    {
        std::fputs (usage, stdout);
        return 0;
    }
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    // Every option takes a value; an unknown one, or one without its value, is refused.
    const juce::StringArray options { "--open", "--master", "--seconds", "--card" };
    for (int i = 0; i < args.size(); i += 2)
        if (! options.contains (args[i]) || i + 1 >= args.size())
        {
            std::fprintf (stderr, "hwlist: unknown option or missing value: %s\n%s", args[i].toRawUTF8(), usage);
            return 2;
        }
    juce::MessageManager::getInstance();

    int result = 0;
    const double asked = option (args, "--seconds").isNotEmpty() ? option (args, "--seconds").getDoubleValue() : 2.0;
    const double seconds = std::isfinite (asked) ? juce::jlimit (0.1, 3600.0, asked) : 2.0;
    if (args.contains ("--card"))
    {
        result = standInCard (option (args, "--card"), seconds);
    }
    else if (args.contains ("--open"))
    {
        result = openSetup (juce::StringArray::fromTokens (option (args, "--open"), ",", {}), option (args, "--master"),
                            seconds);
    }
    else
    {
        printCatalogue();
    }
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
