/*
 * Lets the window tests run a real juce::AudioDeviceManager without sound hardware.
 * openSettingsDevice() registers a device type built from a CardShape, selects it and opens its
 * device, and the manager then reads everything it reports from that shape. The shape is copied
 * into the type and again into the device, so changing the caller's CardShape afterwards has no
 * effect. The device drops the audio callback it is handed, so no audio is processed. The mouse
 * helpers call a component's handlers directly, and FakeMidiInputs takes the place of the system's
 * ports when a router opens them.
 */
#pragma once

// Helpers of the hardware window tests: a device type "Settings" whose one
// device reports the rates, buffer sizes, channel names and latencies a test
// gives it and keeps the channels it was opened with; synthesised mouse
// events; fake MIDI inputs that count the ports they open.

#include "control/MidiRouter.h"
#include "tests/support/MessagePump.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace hwtest
{
// The default lists hold the 48 kHz and 256 samples that openSettingsDevice() asks for. If a test
// leaves them out, the manager settles on other values that the device offers.
struct CardShape
{
    juce::Array<double> rates { 44100.0, 48000.0 };
    juce::Array<int> buffers { 128, 256, 512 };
    int ins = 2;
    int outs = 2;
    int inputLatency = 0;
    int outputLatency = 0;
    /** When above 0, the rate the device says it runs at, whatever it was opened with. */
    double reportedRate = 0.0;
};

class SettingsDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit SettingsDeviceType (CardShape shapeToUse) : juce::AudioIODeviceType ("Settings"), shape (shapeToUse) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Test Card" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // One device object serves both directions, so either name is enough to get it. With both
    // names empty the result is null, meaning no device. The caller takes ownership of the
    // pointer.
    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
    {
        return out.isEmpty() && in.isEmpty() ? nullptr : new Device (shape);
    }

private:
    class Device final : public juce::AudioIODevice
    {
    public:
        explicit Device (const CardShape& s) : juce::AudioIODevice ("Test Card", "Settings"), shape (s) {}

        juce::StringArray getOutputChannelNames() override { return names ("Out", shape.outs); }
        juce::StringArray getInputChannelNames() override { return names ("In", shape.ins); }
        juce::Array<double> getAvailableSampleRates() override { return shape.rates; }
        juce::Array<int> getAvailableBufferSizes() override { return shape.buffers; }
        // Indexing an empty juce::Array gives 0, which is no usable buffer size, hence the 256.
        int getDefaultBufferSize() override { return shape.buffers.isEmpty() ? 256 : shape.buffers[0]; }
        // Takes whatever it is given without checking it against the shape's lists. The empty
        // string it returns is JUCE's sign that opening succeeded.
        juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rateHz, int buffer) override
        {
            inMask = ins;
            outMask = outs;
            rate = rateHz;
            bufferSize = buffer;
            opened = true;
            return {};
        }
        void close() override { opened = false; }
        bool isOpen() override { return opened; }
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return false; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return bufferSize; }
        // A reportedRate of 44100 is returned even after opening at 48000, which lets a test play
        // a card that runs at another rate than the one asked for. At 0 the opened rate is
        // reported.
        double getCurrentSampleRate() override { return shape.reportedRate > 0.0 ? shape.reportedRate : rate; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return outMask; }
        juce::BigInteger getActiveInputChannels() const override { return inMask; }
        int getOutputLatencyInSamples() override { return shape.outputLatency; }
        int getInputLatencyInSamples() override { return shape.inputLatency; }

    private:
        static juce::StringArray names (const juce::String& prefix, int count)
        {
            juce::StringArray list;
            // Channel names count from 1: a count of 2 with "In" gives "In 1" and "In 2", and a
            // count of 0 gives an empty list.
            for (int i = 1; i <= count; ++i)
                list.add (prefix + " " + juce::String (i));
            return list;
        }

        CardShape shape;
        juce::BigInteger inMask, outMask;
        double rate = 48000.0;
        int bufferSize = 256;
        bool opened = false;
    };

    CardShape shape;
};

/** A device manager whose only device is the "Settings" device of shape, opened at 48 kHz / 256. */
inline std::unique_ptr<juce::AudioDeviceManager> openSettingsDevice (const CardShape& shape)
{
    auto manager = std::make_unique<juce::AudioDeviceManager>();
    // The type has to be added before the manager is asked for anything, because JUCE fills in the
    // platform's own types only while its list is empty. The manager owns the type from here on.
    manager->addAudioDeviceType (std::make_unique<SettingsDeviceType> (shape));
    manager->setCurrentAudioDeviceType ("Settings", true);
    auto setup = manager->getAudioDeviceSetup();
    setup.outputDeviceName = "Test Card";
    // A shape without inputs is opened for output alone, by leaving the input name empty.
    setup.inputDeviceName = shape.ins > 0 ? "Test Card" : "";
    setup.sampleRate = 48000.0;
    setup.bufferSize = 256;
    // With these two flags set the manager picks the channel masks itself and ignores the ones in
    // setup.
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;
    manager->setAudioDeviceSetup (setup, true);
    return manager;
}

// The position is in the component's own coordinates, and the mouse-down point is set to the same
// place. Even in drag() the event therefore shows no distance from where the press was, so a
// handler under test has to remember the press point itself.
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods)
{
    const auto p = at.toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}

// The handler is called directly, with no hit test, so the caller must pass the very component
// that would receive the press. The left button is added to any modifiers given.
inline void press (juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods = {})
{
    c.mouseDown (mouseEvent (c, at, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
}

inline void release (juce::Component& c, juce::Point<int> at)
{
    c.mouseUp (mouseEvent (c, at, {}));
}

inline void drag (juce::Component& c, juce::Point<int> at)
{
    c.mouseDrag (mouseEvent (c, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
}

/** MIDI inputs from a list; open() counts the ports it opened, by identifier. */
struct FakeMidiInputs : MidiInputPorts
{
    struct Port : OpenPort
    {
    };

    juce::Array<juce::MidiDeviceInfo> devices;
    std::map<juce::String, int> opened;

    juce::Array<juce::MidiDeviceInfo> availableDevices() override { return devices; }
    // Any identifier opens, listed in devices or not, and the callback is dropped, so no MIDI
    // message ever arrives from these ports.
    std::unique_ptr<OpenPort> open (const juce::String& identifier, juce::MidiInputCallback&) override
    {
        ++opened[identifier];
        return std::make_unique<Port>();
    }
};
} // namespace hwtest
