/*
 * Carries one take from the buffers to the pad, steered by the kit's record state. Starting sizes
 * both channels and resets the write count before it sets recRecording; finishing accepts only
 * recStopped and sets recIdle before it reads the buffers. The take is then cleaned of non-finite
 * samples, trimmed, written to a WAV file and loaded from that file, so the pad gets its sound
 * through the same path as a file the user picks. The buffers' memory is given back on both the
 * short-take and the normal path.
 */
#include "pads/PadRecording.h"

#include "pads/PadSampleLoading.h"
#include "platform/FloatWavHeader.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <cmath>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Clamping to this range bounds the buffers: 60 s at 768000 Hz is 46,080,000 frames a channel,
// which still fits an int32_t.
constexpr double lowestRate = 8000.0, highestRate = 768000.0;
constexpr int streamBufferBytes = 16384;

bool audible (const float* left, const float* right, int i) noexcept
{
    return std::abs (left[i]) >= PadRecording::silenceThreshold || std::abs (right[i]) >= PadRecording::silenceThreshold;
}

/** A name in folder no file has yet: Rec_<time>.wav, then Rec_<time> (2).wav and so on. */
juce::File freeTakeFile (const juce::File& folder, const juce::Time& time)
{
    const auto stem = "Rec_" + time.formatted ("%Y%m%d_%H%M%S");
    auto file = folder.getChildFile (stem + ".wav");
    for (int n = 2; file.exists(); ++n)
        file = folder.getChildFile (stem + " (" + juce::String (n) + ").wav");
    return file;
}

bool writeTake (const juce::File& target, const float* left, const float* right, int count, double rate,
                PadRecording::SampleFormat format)
{
    // The framework's file stream appends to an existing file; the take is written whole to a
    // fresh temporary file and only then given its name.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile(), streamBufferBytes);
        if (! stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        const int bits = format == PadRecording::SampleFormat::float32 ? 32 : 24;
        // On failure the stream still belongs to the unique_ptr above, so it is released only
        // after the null check.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, bits, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now
        const float* channels[] = { left, right };
        if (! writer->writeFromFloatArrays (channels, 2, count))
            return false;
    }
    // The inner scope has closed the writer and its stream by now, so the header is rewritten in a
    // finished file.
    if (format == PadRecording::SampleFormat::float32)
        platform::rewriteFloatWavHeader (temp.getFile());
    // A file found under the target name at this point makes the write fail instead of being
    // replaced.
    return ! target.exists() && platform::renameOver (temp.getFile(), target);
}

void releaseBuffers (SamplePads& pads)
{
    // Swapping with an empty temporary frees the memory, where clear() would keep the capacity.
    std::vector<float>().swap (pads.recLeft);
    std::vector<float>().swap (pads.recRight);
    pads.recCapacity = 0;
}
} // namespace

std::pair<int, int> PadRecording::trimmedRange (const float* left, const float* right, int count, double sampleRate) noexcept
{
    int first = -1, last = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (audible (left, right, i))
            first = i;
    if (first < 0)
        return { 0, count };
    for (int i = count - 1; i >= first && last < 0; --i)
        if (audible (left, right, i))
            last = i;

    // At 48000 Hz the lead is 240 frames and the tail 1440; a first audible frame at 100 therefore
    // begins the range at 0.
    const int begin = std::max (first - (int) (leadSeconds * sampleRate), 0);
    const int end = std::min (last + (int) (tailSeconds * sampleRate), count - 1);
    // Here end is still the last kept frame. At 8000 Hz, a long take audible only in its final
    // frame spans just 40, so it is kept whole.
    if (end - begin < minFrames)
        return { 0, count };
    return { begin, end + 1 };
}

bool startPadRecording (SamplePads& pads, int sourceId, int pad)
{
    const auto state = pads.recState.load();
    if (state == SamplePads::recRecording || state == SamplePads::recStopRequested || sourceId <= 1 || pad < 0
        || pad >= SamplePads::numPads)
        return false;
    const double rate = std::isfinite (pads.sampleRate) ? std::clamp (pads.sampleRate, lowestRate, highestRate) : 48000.0;
    pads.recCapacity = (int32_t) (rate * PadRecording::maxSeconds);
    pads.recLeft.assign ((size_t) pads.recCapacity, 0.0f);
    pads.recRight.assign ((size_t) pads.recCapacity, 0.0f);
    pads.recWritten.exchange (0);
    pads.recSource.exchange (sourceId - 1);
    pads.recPad = pad;
    // The state is set last, so a thread that reads recRecording also sees the sized buffers, the
    // zero count and the source.
    pads.recState.exchange (SamplePads::recRecording);
    return true;
}

int finishPadRecording (SamplePads& pads, const PadRecording::TakeFiles& files)
{
    if (pads.recState.load() != SamplePads::recStopped)
        return -1;
    const int written = pads.recWritten.load();
    const int pad = pads.recPad;
    pads.recState.exchange (SamplePads::recIdle);
    // The count is held to what both vectors really contain, so the pointers built from it below
    // stay inside them.
    const int held = (int) std::min ({ (size_t) std::max (pads.recCapacity, 0), pads.recLeft.size(), pads.recRight.size() });
    const int count = std::clamp (written, 0, held);
    if (count < PadRecording::minFrames)
    {
        releaseBuffers (pads);
        return -1;
    }

    const double rate = std::isfinite (pads.sampleRate) ? std::clamp (pads.sampleRate, lowestRate, highestRate) : 48000.0;
    // A NaN would compare as silent and an infinity as audible, so both become 0 before the
    // trimming looks at the samples.
    for (auto* channel : { &pads.recLeft, &pads.recRight })
        std::replace_if (
            channel->begin(), channel->begin() + count, [] (float v)
            { return ! std::isfinite (v); },
            0.0f);
    const auto [begin, end] = PadRecording::trimmedRange (pads.recLeft.data(), pads.recRight.data(), count, rate);

    files.folder.createDirectory();
    const auto now = files.clock != nullptr ? files.clock() : juce::Time::getCurrentTime();
    const auto file = freeTakeFile (files.folder, now);
    const bool wrote = writeTake (file, pads.recLeft.data() + begin, pads.recRight.data() + begin, end - begin, rate, files.format);
    releaseBuffers (pads);
    if (! wrote || pad < 0 || pad >= SamplePads::numPads)
        return -1;
    // If loading fails, the WAV file stays in the folder and only the -1 tells of it.
    return loadPadSample (pads, (unsigned) pad, file) ? pad : -1;
}
