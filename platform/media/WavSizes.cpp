#include "platform/media/WavSizes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::media
{
namespace
{
constexpr int64_t unfinishedSize = 0xFFFFFFFF;
/** The largest even size a 32-bit RIFF field holds. */
constexpr int64_t largestRiffSize = 0xFFFFFFFE;

uint32_t littleEndian32 (const uint8_t* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

bool readExactly (juce::InputStream& in, int64_t at, uint8_t* out, int n)
{
    return in.setPosition (at) && in.read (out, n) == n;
}

/** The stream with up to two 32-bit little-endian fields replaced: what the format's reader
    parses in place of the header's own sizes. Everything else passes through. */
class CorrectedHeaderStream final : public juce::InputStream
{
public:
    struct Field
    {
        int64_t offset = -1;
        uint32_t value = 0;
    };

    CorrectedHeaderStream (std::unique_ptr<juce::InputStream> inner, Field a, Field b)
        : source (std::move (inner)), fields { a, b }
    {
    }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 p) override { return source->setPosition (p); }

    int read (void* dest, int maxBytes) override
    {
        const int64_t start = source->getPosition();
        const int got = source->read (dest, maxBytes);
        auto* out = static_cast<uint8_t*> (dest);
        for (const auto& f : fields)
        {
            if (f.offset < 0)
                continue;
            const uint8_t bytes[4] = { (uint8_t) f.value, (uint8_t) (f.value >> 8), (uint8_t) (f.value >> 16), (uint8_t) (f.value >> 24) };
            for (int k = 0; k < 4; ++k)
            {
                const int64_t at = f.offset + k - start;
                if (at >= 0 && at < got)
                    out[at] = bytes[k];
            }
        }
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    std::array<Field, 2> fields;
};
} // namespace

WavSizes readWavSizes (juce::InputStream& in)
{
    WavSizes sizes;
    const int64_t total = in.getTotalLength();
    uint8_t head[12];
    if (total < 12 || ! readExactly (in, 0, head, 12) || std::memcmp (head, "RIFF", 4) != 0 || std::memcmp (head + 8, "WAVE", 4) != 0)
        return sizes;
    sizes.declaredRiffBytes = littleEndian32 (head + 4);

    // The chunks in order up to the data chunk; one whose size runs past the end ends the walk.
    for (int64_t at = 12; at + 8 <= total;)
    {
        uint8_t chunk[8];
        if (! readExactly (in, at, chunk, 8))
            return sizes;
        const int64_t size = littleEndian32 (chunk + 4);
        const int64_t body = at + 8;
        if (std::memcmp (chunk, "fmt ", 4) == 0 && size >= 16 && body + 16 <= total)
        {
            uint8_t fmt[16];
            if (readExactly (in, body, fmt, 16))
                sizes.blockAlign = (int) ((uint32_t) fmt[12] | ((uint32_t) fmt[13] << 8));
        }
        if (std::memcmp (chunk, "data", 4) == 0)
        {
            sizes.found = true;
            sizes.dataStart = body;
            sizes.declaredDataBytes = size;
            const int64_t available = total - body;
            int64_t real = size;
            if (size == 0 || size == unfinishedSize || size > available)
            {
                real = available;
                if (sizes.blockAlign > 0)
                    real -= real % sizes.blockAlign;
            }
            sizes.realDataBytes = real;
            return sizes;
        }
        at = body + size + (size & 1);
    }
    return sizes;
}

juce::AudioFormatReader* createWavReader (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> in)
{
    if (in == nullptr)
        return nullptr;
    const auto sizes = readWavSizes (*in);
    in->setPosition (0);
    if (! sizes.lies())
        return format.createReaderFor (in.release(), true);

    // The header is given the sizes the file holds: the data chunk up to the end of the file,
    // the RIFF chunk up to the end of the data. Beyond what a 32-bit size holds, the reader's
    // length is set from the real size (its reads are by offset from the data's start).
    const int64_t dataField = std::min (sizes.realDataBytes, largestRiffSize);
    const int64_t riffField = std::min (sizes.dataStart - 8 + dataField, largestRiffSize);
    CorrectedHeaderStream::Field riff { 4, (uint32_t) riffField };
    CorrectedHeaderStream::Field data { sizes.dataStart - 4, (uint32_t) dataField };
    auto* reader = format.createReaderFor (new CorrectedHeaderStream (std::move (in), riff, data), true);
    if (reader != nullptr && dataField < sizes.realDataBytes)
        if (const int64_t bytesPerFrame = (int64_t) reader->numChannels * (int64_t) (reader->bitsPerSample / 8); bytesPerFrame > 0)
            reader->lengthInSamples = sizes.realDataBytes / bytesPerFrame;
    return reader;
}
} // namespace platform::media
