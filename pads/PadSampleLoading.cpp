/*
 * Decodes a file completely into a new PadSample before it touches the pad, so every refusal
 * leaves the slot as it was. The checks go from the slot number to the link, the reader, the frame
 * count and the read itself, and the first to fail hands its reason to the caller. The louder peak
 * of the two kept channels sets a gain stored beside the samples, which are not scaled themselves.
 */
#include "pads/PadSampleLoading.h"

#include "platform/media/MediaAudioFormat.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

juce::AudioFormatManager& PadLoading::formats()
{
    // One manager serves all callers; the count check keeps later calls from registering the
    // formats again.
    static juce::AudioFormatManager manager;
    if (manager.getNumKnownFormats() == 0)
        platform::media::registerPlayerFormats (manager);
    return manager;
}

float PadLoading::normGainForPeak (float peak) noexcept
{
    if (! std::isfinite (peak) || peak <= 0.0001f)
        return 1.0f;
    // A peak of 0.5 gives 1.782; a peak of 0.001 would need 891 and gets 100.
    return std::min (normPeak / peak, maxNormGain);
}

bool loadPadSample (SamplePads& pads, unsigned slot, const juce::File& file, juce::String* whyNot)
{
    juce::String reason;
    const auto refuse = [&reason, whyNot]
    {
        if (whyNot != nullptr)
            *whyNot = reason;
        return false;
    };
    if (slot >= (unsigned) SamplePads::numPads)
    {
        reason = "There is no such pad.";
        return refuse();
    }
    if (file.isSymbolicLink() && ! file.exists())
    {
        reason = "The file is a link whose target is gone.";
        return refuse();
    }
    // The player's reader: its lengths are the audio's own where a header lies or says nothing.
    const auto reader = platform::media::openSongReader (file, reason);
    if (reader == nullptr)
        return refuse();
    const double rate = reader->sampleRate;
    const auto limit = (juce::int64) (PadLoading::maxSeconds * rate);
    // The minimum is taken in 64 bits, so a very long file is cut to the limit before the cast to
    // int; at 44100 Hz that is 5,292,000 frames.
    const int frames = (int) std::min (reader->lengthInSamples, limit);
    const int channels = std::max (1, (int) reader->numChannels);
    if (frames <= 0)
    {
        reason = "The file holds no audio.";
        return refuse();
    }

    juce::AudioBuffer<float> buffer (channels, frames);
    buffer.clear();
    if (! reader->read (&buffer, 0, frames, 0, true, channels > 1))
    {
        reason = "The file could not be read to its end.";
        return refuse();
    }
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
    // Called only once the name, path, trim range and sample are all in place, so a listener reads
    // the new pad.
    if (pads.onChange != nullptr)
        pads.onChange();
    if (whyNot != nullptr)
        *whyNot = {};
    return true;
}

juce::String padSampleRefusal (const juce::File& file, const juce::String& whyNot)
{
    return tr ("Cannot read ") + "\"" + file.getFileName() + "\": " + tr (whyNot.isNotEmpty() ? whyNot : juce::String ("The file holds no audio."));
}
