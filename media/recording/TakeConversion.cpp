/*
 * Converts finished WAV takes one by one and reports what became of each. convertOne first
 * measures the WAV, has AIFF written here or M4A made by the supplied tools, and compares the
 * result with those measurements before it takes its final name. convertTakes collects the
 * outcomes in one ConversionResult, which conversionStatus turns into text. Encoder, probe and
 * Trash come in through ConversionTools, so the same steps run with substitutes. launchConversion
 * is the non-blocking way in.
 */
#include "media/recording/TakeConversion.h"

#include "media/recording/TakeFiles.h"
#include "platform/TakeConverter.h"
#include "platform/TextFiles.h"
#include "platform/Trash.h"
#include "ui/look/text/Translation.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace Recording
{
namespace
{
constexpr int streamBufferBytes = 16384;
/** One AAC frame and the usual encoder delay, plus resampling slack. */
constexpr int64_t aacSlackFrames = 1024 + 2112 + 64;

// What the WAV holds, measured before anything is written; aiffMatches and m4aMatches judge the
// result against it.
struct Source
{
    int64_t frames = 0;
    double rate = 0.0;
    int channels = 0;
};

// False when the file does not open, is no WAV JUCE can read, or names a rate that is not finite
// or lies under 1000 Hz. The rate limit also keeps m4aMatches from dividing by zero.
bool readSource (const juce::File& file, Source& source)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        return false;
    // The true argument makes JUCE delete the stream when no reader can be made, so release()
    // leaks nothing on failure.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    if (reader == nullptr || ! std::isfinite (reader->sampleRate) || reader->sampleRate < 1000.0 || reader->lengthInSamples < 0)
        return false;
    source = { reader->lengthInSamples, reader->sampleRate, (int) std::max (1u, reader->numChannels) };
    return true;
}

bool writeAiff (const juce::File& wav, const juce::File& destination)
{
    auto input = std::make_unique<juce::FileInputStream> (wav);
    if (! input->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (input.release(), true));
    if (reader == nullptr)
        return false;
    auto output = std::make_unique<juce::FileOutputStream> (destination, streamBufferBytes);
    if (! output->openedOk())
        return false;
    // Unlike a reader, a failed createWriterFor leaves the stream to the caller, so output keeps
    // ownership until the writer is known to exist.
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::AiffAudioFormat().createWriterFor (
        output.get(), reader->sampleRate, std::max (1u, reader->numChannels), 24, {}, 0));
    if (writer == nullptr)
        return false;
    output.release(); // the writer owns it now
    // A length of -1 copies up to the end of the reader.
    const bool copied = writer->writeFromAudioReader (*reader, 0, -1);
    // Closing writes the header; the read-back check then proves what reached the disk.
    writer.reset();
    return copied;
}

bool aiffMatches (const juce::File& file, const Source& source)
{
    auto input = std::make_unique<juce::FileInputStream> (file);
    if (! input->openedOk())
        return false;
    // The header is written whole even when the last block was not (a full disk): the file
    // must also hold every sample it names.
    const auto bytes = file.getSize();
    std::unique_ptr<juce::AudioFormatReader> reader (juce::AiffAudioFormat().createReaderFor (input.release(), true));
    // For 48000 stereo frames the size test asks for at least 48000 * 2 * 3 = 288000 bytes. The
    // header comes on top, so this is a lower bound, not an exact size.
    return reader != nullptr && reader->lengthInSamples == source.frames && reader->sampleRate == source.rate
           && (int) reader->numChannels == source.channels && reader->bitsPerSample == 24
           && bytes >= source.frames * (juce::int64) source.channels * 3;
}

bool m4aMatches (const juce::File& file, const Source& source, const ConversionTools& tools)
{
    if (tools.probe == nullptr)
        return false;
    // Starts at -1 so that a probe which reports success without setting the frames is still
    // refused.
    int64_t frames = -1;
    double rate = 0.0;
    int channels = 0;
    if (! tools.probe (file, frames, rate, channels) || frames < 0 || ! std::isfinite (rate) || rate < 1000.0)
        return false;
    // Takes above 48 kHz are expected back at 48 kHz, slower ones at their own rate; mono stays
    // mono and any other channel count becomes stereo.
    const double expectedRate = std::min (48000.0, source.rate);
    const int expectedChannels = source.channels == 1 ? 1 : 2;
    // The source length is scaled to the encoded rate: 960000 frames at 96 kHz become 480000 at 48
    // kHz, and with the slack of 3200 frames anything from 476800 to 483200 passes.
    const auto expectedFrames = (int64_t) std::llround ((double) source.frames * rate / source.rate);
    return std::abs (rate - expectedRate) < 0.5 && channels == expectedChannels && std::abs (frames - expectedFrames) <= aacSlackFrames;
}

// "Take.m4a" gives ".Take.m4a.part" in the same folder, hence on the same volume, so moving it
// into place needs no copying.
juce::File temporaryFor (const juce::File& destination)
{
    return destination.getSiblingFile ("." + destination.getFileName() + ".part");
}

// Makes one converted file beside the WAV and sets made only on success. The WAV itself is only
// read here; moving it away is left to convertTakes.
bool convertOne (const juce::File& wav, const TakeFormat& format, const ConversionTools& tools, juce::File& made)
{
    Source source;
    if (! readSource (wav, source))
        return false;
    // Any format but 1 is treated as M4A, so the caller must have asked canConvert first.
    const auto destination = createExclusive (wav.withFileExtension (format.recFormat == 1 ? "aif" : "m4a"));
    if (destination == juce::File())
        return false;
    const auto temporary = temporaryFor (destination);
    // A leftover of the same name must go before writing: juce::FileOutputStream opens an existing
    // file and continues at its end.
    temporary.deleteFile();

    bool ok = false;
    if (format.recFormat == 1)
        ok = writeAiff (wav, temporary) && aiffMatches (temporary, source);
    else if (tools.encodeM4a != nullptr)
        ok = tools.encodeM4a (wav, temporary, format.recKbps) && m4aMatches (temporary, source, tools);
    // The rename replaces the empty placeholder this job claimed, nothing else.
    ok = ok && temporary.getSize() > 0 && platform::renameOver (temporary, destination) && destination.getSize() > 0;
    // Both names belong to this job by now, the destination through the exclusive create, so
    // removing them touches no earlier file.
    if (! ok)
    {
        temporary.deleteFile();
        destination.deleteFile();
        return false;
    }
    made = destination;
    return true;
}
} // namespace

ConversionTools ConversionTools::standard()
{
    ConversionTools tools;
    tools.encodeM4a = [] (const juce::File& source, const juce::File& destination, int kbps)
    { return platform::TakeConverter().convertToM4a (source, destination, kbps); };
    tools.probe = [] (const juce::File& file, int64_t& frames, double& rate, int& channels)
    {
        const auto info = platform::TakeConverter().probe (file);
        frames = info.frames;
        rate = info.sampleRate;
        channels = info.channels;
        // Negative frames mean the probe could not read the file.
        return info.frames >= 0;
    };
    tools.trash = [] (const juce::File& file)
    { return platform::moveToTrash (file); };
    return tools;
}

ConversionResult convertTakes (const std::vector<juce::File>& files, const TakeFormat& format, const ConversionTools& tools)
{
    ConversionResult result;
    for (const auto& wav : files)
    {
        juce::File made;
        // A format that cannot be made fails here before any file is touched, and the loop still
        // goes on to the next take.
        if (canConvert (format.recFormat) && convertOne (wav, format, tools, made))
        {
            result.converted.push_back (made);
            // Reached only after a successful conversion. Without a trash tool the WAV stays where
            // it is and is not listed as refused.
            if (tools.trash != nullptr && ! tools.trash (wav))
                result.notTrashed.push_back (wav);
        }
        else
            result.allConverted = false;
    }
    return result;
}

// One failed take decides the text, whatever happened to the others; the names of WAVs left behind
// are listed only when all were converted.
juce::String conversionStatus (const ConversionResult& result, const juce::String& formatLabel)
{
    if (! result.allConverted)
        return tr ("The take could not be converted: it stays WAV.");
    auto text = tr ("Take saved as ") + formatLabel;
    if (result.notTrashed.empty())
        return text;
    juce::StringArray names;
    for (const auto& wav : result.notTrashed)
        names.add ("\"" + wav.getFileName() + "\"");
    return text + tr (". The WAV could not be moved to the Trash and stays beside it: ") + names.joinIntoString (", ") + ".";
}

void launchConversion (std::vector<juce::File> files, TakeFormat format, ConversionTools tools,
                       std::function<void (const ConversionResult&)> done)
{
    // Everything is captured by value because the caller returns at once and nothing waits for
    // this thread.
    juce::Thread::launch ([files = std::move (files), format, tools = std::move (tools), done = std::move (done)]
                          {
                              auto result = convertTakes (files, format, tools);
                              // done is copied, not moved, since captures are const in a lambda
                              // that is not mutable; the result travels by move.
                              juce::MessageManager::callAsync ([result = std::move (result), done]
                                                               {
                                                                   if (done != nullptr)
                                                                       done (result); }); });
}
} // namespace Recording
