#include "pads/PadSampleLoading.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <cmath>

juce::AudioFormatManager& PadLoading::formats()
{
    static juce::AudioFormatManager manager;
    if (manager.getNumKnownFormats() == 0)
        manager.registerBasicFormats();
    return manager;
}

float PadLoading::normGainForPeak (float peak) noexcept
{
    if (! std::isfinite (peak) || peak <= 0.0001f)
        return 1.0f;
    return std::min (normPeak / peak, maxNormGain);
}

bool loadPadSample (SamplePads& pads, unsigned slot, const juce::File& file)
{
    if (slot >= (unsigned) SamplePads::numPads)
        return false;
    std::unique_ptr<juce::AudioFormatReader> reader (platform::createReaderForRegularFile (PadLoading::formats(), file));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return false;
    const double rate = reader->sampleRate;
    if (! std::isfinite (rate) || rate <= 0.0)
        return false;

    const auto limit = (juce::int64) (PadLoading::maxSeconds * rate);
    const int frames = (int) std::min (reader->lengthInSamples, limit);
    const int channels = std::max (1, (int) reader->numChannels);
    if (frames <= 0)
        return false;

    juce::AudioBuffer<float> buffer (channels, frames);
    buffer.clear();
    reader->read (&buffer, 0, frames, 0, true, channels > 1);
    // A float file may carry NaN or infinity; the voices play only finite samples.
    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer (c);
        for (int i = 0; i < frames; ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }

    auto sample = std::make_shared<PadSample>();
    sample->sampleRate = rate;
    sample->length = frames;
    const bool stereo = channels >= 2;
    float peak = 0.0f;
    if (! buffer.hasBeenCleared())
    {
        peak = buffer.getMagnitude (0, 0, frames);
        if (stereo)
            peak = std::max (peak, buffer.getMagnitude (1, 0, frames));
    }
    sample->normGain = PadLoading::normGainForPeak (peak);
    sample->left.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + frames);
    if (stereo)
        sample->right.assign (buffer.getReadPointer (1), buffer.getReadPointer (1) + frames);
    else
        sample->right = sample->left;

    auto& pad = pads.pads[(size_t) slot];
    pad.name = file.getFileNameWithoutExtension();
    pad.path = file.getFullPathName();
    pad.start.store (0.0f);
    pad.end.store (1.0f);
    pads.setSlotSample ((int) slot, std::move (sample));
    if (pads.onChange != nullptr)
        pads.onChange();
    return true;
}
