/*
 * Claims file names through the system's exclusive create, opens JUCE writers on the claimed
 * files, and measures or repairs WAV files by walking their chunks. A writer is meant to follow
 * createExclusive, which leaves an empty file behind. findDataChunk serves both readWavFrames,
 * which only reports, and trimWavToData, which changes the file and therefore needs its writer
 * closed first.
 */
#include "media/recording/TakeFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Recording
{
namespace
{
constexpr int streamBufferBytes = 16384;
constexpr int maxSiblings = 10000;

// O_EXCL makes the test for an existing file and the creation one step, so two callers cannot both
// get the name. On failure errno is left for createExclusive to read.
bool createNew (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close (fd);
    return true;
}

uint32_t le32 (const uint8_t* p) { return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24); }

struct DataChunk
{
    // Byte offsets from the start of the file; -1 until a data chunk is found.
    int64_t sizeFieldAt = -1, dataAt = -1, announcedBytes = 0, fileBytes = 0;
    int frameBytes = 0, channels = 0, bits = 0;
};

DataChunk findDataChunk (const juce::File& file)
{
    DataChunk found;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return found;
    found.fileBytes = in.getTotalLength();
    uint8_t head[12];
    if (in.read (head, 12) != 12 || std::memcmp (head, "RIFF", 4) != 0 || std::memcmp (head + 8, "WAVE", 4) != 0)
        return found;
    int64_t at = 12;
    while (at + 8 <= found.fileBytes)
    {
        uint8_t chunk[8];
        in.setPosition (at);
        if (in.read (chunk, 8) != 8)
            break;
        const auto size = (int64_t) le32 (chunk + 4);
        // The channel count sits at byte 2 and the sample bits at byte 14: stereo with 32 bits
        // gives 2 * 32 / 8 = 8 bytes a frame. If data comes before fmt, frameBytes stays 0 and
        // callers refuse the file.
        if (std::memcmp (chunk, "fmt ", 4) == 0 && size >= 16)
        {
            uint8_t fmt[16];
            if (in.read (fmt, 16) != 16)
                break;
            found.channels = fmt[2] | (fmt[3] << 8);
            found.bits = fmt[14] | (fmt[15] << 8);
            found.frameBytes = found.channels * found.bits / 8;
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            found.sizeFieldAt = at + 4;
            found.dataAt = at + 8;
            found.announcedBytes = size;
            return found;
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return found;
}
} // namespace

juce::File createExclusive (const juce::File& wanted)
{
    const auto folder = wanted.getParentDirectory();
    const auto stem = wanted.getFileNameWithoutExtension();
    const auto extension = wanted.getFileExtension();
    for (int n = 1; n < maxSiblings; ++n)
    {
        const auto candidate = n == 1 ? wanted : folder.getChildFile (stem + " (" + juce::String (n) + ")" + extension);
        if (createNew (candidate))
            return candidate;
        // Only a taken name is worth another try; a missing folder or lacking permission would
        // fail for the next number too.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// The pointer handed out through streamOut belongs to the writer and is valid only while that
// writer lives; after a null return it must not be used. AIFF is written with 24 bits whatever
// bits says.
std::unique_ptr<juce::AudioFormatWriter> makeTakeWriter (const juce::File& file, double rateHz, int bits, bool aiff,
                                                         juce::FileOutputStream** streamOut)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferBytes);
    if (streamOut != nullptr)
        *streamOut = stream.get();
    if (! stream->openedOk())
        return nullptr;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (aiff)
        writer.reset (juce::AiffAudioFormat().createWriterFor (stream.get(), rateHz, 2, 24, {}, 0));
    else
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), rateHz, 2, bits, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}

WavFrames readWavFrames (const juce::File& file)
{
    const auto chunk = findDataChunk (file);
    WavFrames frames;
    if (chunk.dataAt < 0 || chunk.frameBytes <= 0)
        return frames;
    frames.channels = chunk.channels;
    frames.bits = chunk.bits;
    frames.announced = chunk.announcedBytes / chunk.frameBytes;
    frames.present = std::max<int64_t> (0, chunk.fileBytes - chunk.dataAt) / chunk.frameBytes;
    return frames;
}

bool trimWavToData (const juce::File& file)
{
    const auto chunk = findDataChunk (file);
    if (chunk.dataAt < 0 || chunk.frameBytes <= 0)
        return false;
    // Rounds down to whole frames: 1003 bytes at 8 a frame leave 1000. The announced size caps
    // this, so chunks after the data never count as audio.
    const int64_t present = std::max<int64_t> (0, chunk.fileBytes - chunk.dataAt) / chunk.frameBytes * chunk.frameBytes;
    const int64_t dataBytes = std::min (present, chunk.announcedBytes);
    const int64_t end = chunk.dataAt + dataBytes;
    if (dataBytes == chunk.announcedBytes && end == chunk.fileBytes)
        return true;

    // The stream opens the existing file without emptying it, so the audio stays and only the size
    // fields are overwritten.
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    auto put32 = [&out] (int64_t at, uint32_t v)
    {
        return out.setPosition (at) && out.writeInt ((int) v);
    };
    // The RIFF size leaves out its own first 8 bytes: data at 44 with 1000 bytes ends at 1044, and
    // 1036 is stored.
    bool ok = put32 (chunk.sizeFieldAt, (uint32_t) dataBytes) && put32 (4, (uint32_t) (end - 8));
    out.flush();
    if (ok && end < chunk.fileBytes)
        ok = out.setPosition (end) && out.truncate().wasOk();
    return ok;
}
} // namespace Recording
