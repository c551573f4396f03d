#include "platform/BellPlayer.h"

#include "platform/SharedOutput.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace platform
{
namespace
{
class SharedOutputBellPlayer;
SharedOutputBellPlayer* theBellPlayer = nullptr;

/** Plays one file at a time. The device is closed a little after the sound's length has
    passed (a message-thread timer): the audio thread is never asked where it is. The player
    goes with the framework's shutdown, while its message loop and devices still exist. */
class SharedOutputBellPlayer final : public BellPlayer, private juce::Timer, private juce::DeletedAtShutdown
{
public:
    ~SharedOutputBellPlayer() override
    {
        stop();
        theBellPlayer = nullptr;
    }

    void play (const juce::File& wavFile, float gainLinear) override
    {
        JUCE_ASSERT_MESSAGE_THREAD
        stop();
        // A file that is there but cannot be opened (its rights, or gone since it was looked
        // for) plays nothing: the reader must never be made on a missing stream.
        auto in = wavFile.createInputStream();
        if (in == nullptr)
            return;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (in.release(), true));
        if (reader == nullptr || ! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 384000.0) || reader->lengthInSamples <= 0)
            return;
        const double fileRateHz = reader->sampleRate;
        // A bell is a few seconds long; the device is never held open for longer than ten.
        const auto lengthMs = (int) std::min (10000.0, std::ceil ((double) reader->lengthInSamples * 1000.0 / fileRateHz));

        device = std::make_unique<juce::AudioDeviceManager>();
        if (openSharedOutput (*device).isNotEmpty() || device->getCurrentAudioDevice() == nullptr)
        {
            stop();
            return;
        }
        const double deviceRateHz = device->getCurrentAudioDevice()->getCurrentSampleRate();
        fileSource = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
        resampler = std::make_unique<juce::ResamplingAudioSource> (fileSource.get(), false, 2);
        resampler->setResamplingRatio (deviceRateHz > 0 ? fileRateHz / deviceRateHz : 1.0);
        sourcePlayer.setGain (gainLinear);
        sourcePlayer.setSource (resampler.get());
        device->addAudioCallback (&sourcePlayer);
        startTimer (lengthMs + 300);
    }

private:
    void timerCallback() override { stop(); }

    void stop()
    {
        stopTimer();
        // Removing the callback waits until the audio thread has left it; only then do the
        // sources and the device go.
        if (device != nullptr)
            device->removeAudioCallback (&sourcePlayer);
        sourcePlayer.setSource (nullptr);
        device.reset();
        resampler.reset();
        fileSource.reset();
    }

    juce::AudioSourcePlayer sourcePlayer;
    std::unique_ptr<juce::AudioFormatReaderSource> fileSource;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    std::unique_ptr<juce::AudioDeviceManager> device;
};
} // namespace

BellPlayer& sharedOutputBellPlayer()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (theBellPlayer == nullptr)
        theBellPlayer = new SharedOutputBellPlayer();
    return *theBellPlayer;
}
} // namespace platform
