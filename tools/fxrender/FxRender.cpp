// fxrender: renders a sound file through one built-in insert effect, for
// reviewers and bug reports.
//
//   fxrender --help
//       prints the usage
//   fxrender --list
//       one line per built type code: code, name, parameter count (tab-separated)
//   fxrender --params C
//       one line per parameter of type code C: index, name, range (min..max),
//       default, unit and, for a choice parameter, its labels (tab-separated)
//   fxrender --code C [--param INDEX=VALUE ...] [--block N] [--readouts] in.wav out.wav
//       prepares the effect at the file's sample rate with blocks of N samples
//       (default 512), prints its latency, renders in.wav into out.wav (same
//       rate, channels and sample format; WAV) and, with --readouts, prints the
//       effect's published meter values as name=value lines. A PCM or float
//       WAV input keeps its own header and chunks and its sample encoding, so
//       a pass-through render is bit-identical.
//
// The file is read and written in blocks of ioBlockFrames frames, whatever
// the effect's block size, so the file I/O costs about what a plain copy does.
//
// Every number on the command line is parsed strictly and checked finite and
// in range; a bad argument or file gives one line on stderr and exit code 1.

#include "effects/registry/EffectRegistry.h"

// Set by the build when the metering family is part of it.
#if FXRENDER_HAS_METERING
#include "effects/metering/MeterEffect.h"
#include "effects/metering/MeterSuiteEffect.h"
#endif

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr int maxBlockSize = 8192;
constexpr int ioBlockFrames = 65536;
constexpr double minFileRate = 8000.0, maxFileRate = 768000.0;

struct ParamSetting
{
    int index;
    float value;
};

struct Options
{
    bool help = false;
    bool list = false;
    std::optional<int> paramsOf;
    std::optional<int> code;
    std::vector<ParamSetting> params;
    int block = 512;
    bool readouts = false;
    std::vector<std::string> files;
};

struct UsageError
{
    std::string message;
};

std::optional<long long> parseInteger (std::string_view text)
{
    long long value = 0;
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        text.remove_prefix (2);
        base = 16;
    }
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars (text.data(), end, value, base);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<float> parseFinite (std::string_view text)
{
    double value = 0.0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars (text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || ! std::isfinite (value) || std::abs (value) > 3.0e38)
        return std::nullopt;
    return (float) value;
}

Options parseArguments (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg (argv[i]);
        const auto next = [&]() -> std::string_view
        {
            if (i + 1 >= argc)
                throw UsageError { std::string (arg) + " needs a value" };
            return argv[++i];
        };

        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--list")
            options.list = true;
        else if (arg == "--params")
        {
            const auto text = next();
            const auto value = parseInteger (text);
            if (! value || *value < INT32_MIN || *value > INT32_MAX)
                throw UsageError { "--params needs a whole number, got \"" + std::string (text) + "\"" };
            options.paramsOf = (int) *value;
        }
        else if (arg == "--readouts")
            options.readouts = true;
        else if (arg == "--code")
        {
            const auto text = next();
            const auto value = parseInteger (text);
            if (! value || *value < INT32_MIN || *value > INT32_MAX)
                throw UsageError { "--code needs a whole number, got \"" + std::string (text) + "\"" };
            options.code = (int) *value;
        }
        else if (arg == "--block")
        {
            const auto text = next();
            const auto value = parseInteger (text);
            if (! value || *value < 1 || *value > maxBlockSize)
                throw UsageError { "--block needs a whole number from 1 to " + std::to_string (maxBlockSize) + ", got \"" + std::string (text) + "\"" };
            options.block = (int) *value;
        }
        else if (arg == "--param")
        {
            const auto text = next();
            const auto eq = text.find ('=');
            const auto index = eq == std::string_view::npos ? std::nullopt : parseInteger (text.substr (0, eq));
            const auto value = eq == std::string_view::npos ? std::nullopt : parseFinite (text.substr (eq + 1));
            if (! index || *index < 0 || *index >= InsertEffect::maxParams || ! value)
                throw UsageError { "--param needs INDEX=VALUE with a parameter index and a finite value, got \"" + std::string (text) + "\"" };
            options.params.push_back ({ (int) *index, *value });
        }
        else if (arg.size() > 1 && arg[0] == '-')
            throw UsageError { "unknown option " + std::string (arg) };
        else
            options.files.emplace_back (arg);
    }

    const bool otherArguments = options.code || ! options.files.empty() || ! options.params.empty();
    if (options.help)
        return options;
    if (options.list)
    {
        if (otherArguments || options.paramsOf)
            throw UsageError { "--list takes no other arguments" };
        return options;
    }
    if (options.paramsOf)
    {
        if (otherArguments)
            throw UsageError { "--params takes no other arguments" };
        return options;
    }
    if (! options.code)
        throw UsageError { "give --list, --params C, or --code C with an input and an output file" };
    if (options.files.size() != 2)
        throw UsageError { "give one input and one output file" };
    return options;
}

void printUsage (std::ostream& out)
{
    out << "usage: fxrender --help\n"
           "       fxrender --list\n"
           "       fxrender --params C\n"
           "       fxrender --code C [--param INDEX=VALUE ...] [--block N] [--readouts] in.wav out.wav\n"
           "\n"
           "  --help             prints this text\n"
           "  --list             one line per effect: type code, name, parameter count\n"
           "  --params C         one line per parameter of effect C: index, name, range,\n"
           "                     default, unit and the labels of a choice parameter\n"
           "  --code C           the effect's type code (see --list)\n"
           "  --param INDEX=V    sets parameter INDEX (see --params) to V, inside its range\n"
           "  --block N          the effect's block length, 1 to "
        << maxBlockSize << " (default 512)\n"
                           "  --readouts         prints the effect's published meter values after the render\n"
                           "\n"
                           "Renders in.wav through the effect into out.wav (same rate, channels and sample\n"
                           "format) and prints the effect's latency in samples.\n";
}

/** A parameter bound or default as the shortest text that reads back as the same float. */
std::string numberText (float value)
{
    char text[32];
    const auto [end, ec] = std::to_chars (text, text + sizeof (text), value);
    return ec == std::errc() ? std::string (text, end) : std::string ("?");
}

int listParams (int code)
{
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    if (fx == nullptr)
        throw UsageError { "no built effect has type code " + std::to_string (code) };
    for (int i = 0; i < fx->numParams(); ++i)
    {
        const auto* info = fx->paramInfo (i);
        if (info == nullptr)
            continue;
        std::cout << i << '\t' << (info->name != nullptr ? info->name : "") << '\t' << numberText (info->min) << ".." << numberText (info->max)
                  << '\t' << numberText (info->def) << '\t' << (info->unit != nullptr ? info->unit : "");
        if (info->choices != nullptr)
            std::cout << '\t' << info->choices;
        std::cout << '\n';
    }
    return 0;
}

int listEffects()
{
    for (const auto& row : insertEffectTypes())
    {
        if (row.create == nullptr)
            continue;
        std::unique_ptr<InsertEffect> fx;
        row.create (fx);
        if (fx != nullptr)
            std::cout << row.code << '\t' << row.name << '\t' << fx->numParams() << '\n';
    }
    return 0;
}

/** Where the sample data sits in a RIFF/WAVE file, and how it is encoded. */
struct WavLayout
{
    juce::int64 dataStart = 0, dataSize = 0, fileSize = 0;
    int formatTag = 0, channels = 0, bitsPerSample = 0, blockAlign = 0;
};

uint32_t readLE32 (const uint8_t* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

/** Walks the chunks of a plain RIFF/WAVE file; nullopt for anything else (RF64,
    sizes that do not fit the file, no "fmt " or "data" chunk). */
std::optional<WavLayout> readWavLayout (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;

    WavLayout layout;
    layout.fileSize = in.getTotalLength();
    uint8_t header[12];
    if (in.read (header, 12) != 12 || std::memcmp (header, "RIFF", 4) != 0 || std::memcmp (header + 8, "WAVE", 4) != 0)
        return std::nullopt;

    bool haveFormat = false, haveData = false;
    for (juce::int64 pos = 12; pos + 8 <= layout.fileSize;)
    {
        uint8_t chunk[8];
        if (! in.setPosition (pos) || in.read (chunk, 8) != 8)
            return std::nullopt;
        const juce::int64 size = readLE32 (chunk + 4);
        const juce::int64 body = pos + 8;
        if (body + size > layout.fileSize)
            return std::nullopt;

        if (std::memcmp (chunk, "fmt ", 4) == 0 && ! haveFormat)
        {
            uint8_t fmt[40] {};
            if (size < 16 || in.read (fmt, (int) std::min<juce::int64> (size, 40)) < 16)
                return std::nullopt;
            layout.formatTag = fmt[0] | (fmt[1] << 8);
            layout.channels = fmt[2] | (fmt[3] << 8);
            layout.blockAlign = fmt[12] | (fmt[13] << 8);
            layout.bitsPerSample = fmt[14] | (fmt[15] << 8);
            if (layout.formatTag == 0xFFFE) // extensible: the sub-format's tag
                layout.formatTag = size >= 40 ? (fmt[24] | (fmt[25] << 8)) : 0;
            haveFormat = true;
        }
        else if (std::memcmp (chunk, "data", 4) == 0 && ! haveData)
        {
            layout.dataStart = body;
            layout.dataSize = size;
            haveData = true;
        }
        pos = body + size + (size & 1);
    }
    if (! haveFormat || ! haveData)
        return std::nullopt;
    return layout;
}

bool copyRange (juce::FileInputStream& from, juce::int64 start, juce::int64 length, juce::OutputStream& to)
{
    if (length <= 0)
        return true;
    return from.setPosition (start) && to.writeFromInputStream (from, length) == length;
}

/** A new file written through the C library, left for the system to write back
    to the disk. The render goes to a temporary name that is renamed into place
    only once everything is written, so a failed render still leaves no output;
    forcing the copy to the disk first (as juce::FileOutputStream's flush does)
    cost a 60-second file more than the whole render. */
class UnsyncedFileOutput final : public juce::OutputStream
{
public:
    explicit UnsyncedFileOutput (const juce::File& target) : file (std::fopen (target.getFullPathName().toRawUTF8(), "wb")) {}
    ~UnsyncedFileOutput() override { close(); }

    bool openedOk() const noexcept { return file != nullptr; }

    bool write (const void* data, size_t bytes) override
    {
        ok = ok && file != nullptr && std::fwrite (data, 1, bytes, file) == bytes;
        return ok;
    }

    void flush() override { ok = ok && file != nullptr && std::fflush (file) == 0; }
    juce::int64 getPosition() override { return file != nullptr ? (juce::int64) ftello (file) : 0; }
    bool setPosition (juce::int64 position) override { return file != nullptr && fseeko (file, (off_t) position, SEEK_SET) == 0; }

    /** Closes the file; true when every write and the close succeeded. */
    bool close()
    {
        if (file != nullptr)
        {
            ok = std::fclose (file) == 0 && ok;
            file = nullptr;
        }
        return ok;
    }

private:
    std::FILE* file = nullptr;
    bool ok = true;
};

/** Where rendered blocks go. */
class SampleSink
{
public:
    virtual ~SampleSink() = default;
    virtual bool write (const float* const* channels, int n) = 0;
    /** Completes the file; false when anything failed. */
    virtual bool finish() = 0;
};

/** A WAV input's own layout: its bytes up to the samples, the rendered samples
    in its own encoding, then its bytes after them, so every chunk (and a
    pass-through render) stays byte for byte. Integer samples are scaled by
    exact powers of two, which keeps 8-, 16- and 24-bit values exact. */
class SameLayoutSink final : public SampleSink
{
public:
    SameLayoutSink (const juce::File& inputFile, const WavLayout& l, juce::int64 frameCount, const juce::File& target)
        : input (inputFile), layout (l), frames (frameCount), out (target)
    {
        ok = input.openedOk() && out.openedOk() && copyRange (input, 0, layout.dataStart, out);
    }

    /** True when the output was made and the input's bytes before the samples copied. */
    bool isOpen() const noexcept { return ok; }

    /** PCM of 8, 16 or 24 bits, or 32-bit float; 32-bit integers do not fit a float exactly. */
    static bool canWrite (const WavLayout& l, int channels, int bits, bool isFloat)
    {
        const bool pcm = l.formatTag == 1 && (bits == 8 || bits == 16 || bits == 24) && ! isFloat;
        const bool floats = l.formatTag == 3 && bits == 32 && isFloat;
        return (pcm || floats) && l.channels == channels && l.bitsPerSample == bits && l.blockAlign == channels * bits / 8;
    }

    bool write (const float* const* channels, int n) override
    {
        const int bytes = layout.bitsPerSample / 8;
        scratch.resize ((size_t) (n * layout.channels * bytes));
        if (layout.formatTag == 3)
            encodeFloat (channels, n);
        else if (bytes == 1)
            encodeInteger<1> (channels, n);
        else if (bytes == 2)
        {
#if JUCE_LITTLE_ENDIAN
            // 16-bit, the common case: whole int16 values, four samples per step in vector lanes.
            samples16.resize ((size_t) (n * layout.channels));
            if (layout.channels == 1)
                encode16<1> (channels, n);
            else
                encode16<2> (channels, n);
            written += n;
            ok = ok && out.write (samples16.data(), samples16.size() * sizeof (int16_t));
            return ok;
#else
            encodeInteger<2> (channels, n);
#endif
        }
        else
            encodeInteger<3> (channels, n);
        written += n;
        ok = ok && out.write (scratch.data(), scratch.size());
        return ok;
    }

    bool finish() override
    {
        const juce::int64 samplesEnd = layout.dataStart + frames * layout.blockAlign;
        ok = ok && written == frames && copyRange (input, samplesEnd, layout.fileSize - samplesEnd, out);
        return out.close() && ok;
    }

private:
    void encodeFloat (const float* const* channels, int n) noexcept
    {
        auto* p = scratch.data();
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < layout.channels; ++c, p += 4)
            {
                const float x = std::isfinite (channels[c][i]) ? channels[c][i] : 0.0f;
                const uint32_t word = juce::ByteOrder::swapIfBigEndian (std::bit_cast<uint32_t> (x));
                std::memcpy (p, &word, 4);
            }
    }

    /** Rounds half away from zero and clips to the format's range, as
        jlimit (-full, full - 1, round (x * full)) does: x * full and x * full +- 0.5
        are exact in double, so truncating the latter rounds exactly, and clipping
        before rounding gives the same integer because the bounds are whole. */
    template <int Bytes>
    void encodeInteger (const float* const* channels, int n) noexcept
    {
        if (layout.channels == 1)
            encodeInteger<Bytes, 1> (channels, n);
        else
            encodeInteger<Bytes, 2> (channels, n);
    }

    /** The 16-bit form of encodeInteger (the same rounding and clipping). */
    template <int Channels>
    void encode16 (const float* const* channels, int n) noexcept
    {
        int16_t* q = samples16.data();
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            using Short4 = int16_t __attribute__ ((vector_size (8)));
            using Short8 = int16_t __attribute__ ((vector_size (16)));
            const Short4 a = __builtin_convertvector(round16 (load4 (channels[0] + i)), Short4);
            if constexpr (Channels == 1)
            {
                std::memcpy (q + i, &a, sizeof (a));
            }
            else
            {
                const Short4 b = __builtin_convertvector(round16 (load4 (channels[1] + i)), Short4);
                const Short8 interleaved = __builtin_shufflevector (a, b, 0, 4, 1, 5, 2, 6, 3, 7);
                std::memcpy (q + 2 * i, &interleaved, sizeof (interleaved));
            }
        }
        constexpr double full = 32768.0;
        for (; i < n; ++i)
            for (int c = 0; c < Channels; ++c)
            {
                const float x = channels[c][i];
                const double v = std::isfinite (x) ? std::clamp ((double) x * full, -full, full - 1.0) : 0.0;
                q[i * Channels + c] = (int16_t) (int32_t) (v + std::copysign (0.5, v));
            }
    }

    using Float4 = float __attribute__ ((vector_size (16)));
    using Int4 = int32_t __attribute__ ((vector_size (16)));

    static Float4 load4 (const float* p) noexcept
    {
        Float4 v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    }

    /** The 16-bit encoding of four samples in float lanes, the same integers:
        clipping x to [-1, 1 - 2^-15] before the exact scaling by 2^15 is clipping
        after it; the truncation t and the remainder v - t are exact, so rounding
        half away from zero is t plus the sign where |v - t| is at least one half.
        Non-finite lanes give 0. */
    static Int4 round16 (Float4 x) noexcept
    {
        const Int4 finite = (std::bit_cast<Int4> (x) & 0x7fffffff) < 0x7f800000;
        Float4 v = x < -1.0f ? Float4 {} - 1.0f : x;
        v = 0.999969482421875f < v ? Float4 {} + 0.999969482421875f : v;
        v = finite ? v * 32768.0f : Float4 {};
        const Int4 t = __builtin_convertvector(v, Int4);
        const Float4 remainder = v - __builtin_convertvector(t, Float4);
        const Int4 roundsAway = (std::bit_cast<Int4> (remainder) & 0x7fffffff) >= std::bit_cast<int32_t> (0.5f);
        const Int4 negative = v < 0.0f; // -1 where true
        return t + (roundsAway & (negative | 1));
    }

    template <int Bytes, int Channels>
    void encodeInteger (const float* const* channels, int n) noexcept
    {
        constexpr double full = (double) (1 << (8 * Bytes - 1));
        auto* p = scratch.data();
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < Channels; ++c, p += Bytes)
            {
                const float x = channels[c][i];
                const double v = std::isfinite (x) ? std::clamp ((double) x * full, -full, full - 1.0) : 0.0;
                const auto k = (int32_t) (v + std::copysign (0.5, v)); // no branch on the sign
                if constexpr (Bytes == 2)
                {
                    const auto word = juce::ByteOrder::swapIfBigEndian ((uint16_t) k);
                    std::memcpy (p, &word, 2);
                }
                else
                {
                    const uint32_t word = Bytes == 1 ? (uint32_t) (k + 128) : (uint32_t) k;
                    for (int b = 0; b < Bytes; ++b)
                        p[b] = (uint8_t) (word >> (8 * b));
                }
            }
    }

    juce::FileInputStream input;
    WavLayout layout;
    juce::int64 frames, written = 0;
    UnsyncedFileOutput out;
    std::vector<uint8_t> scratch;
    std::vector<int16_t> samples16;
    bool ok = false;
};

/** Any other input: a new WAV of the same rate, channels and sample size. */
class NewWavSink final : public SampleSink
{
public:
    NewWavSink (const juce::File& target, double rate, int channelCount, int bits) : channels (channelCount)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (target);
        if (! stream->openedOk())
            return;
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 0));
        if (writer != nullptr)
            stream.release(); // the writer owns it now
    }

    bool isOpen() const { return writer != nullptr; }

    bool write (const float* const* data, int n) override
    {
        return writer != nullptr && writer->writeFromFloatArrays (data, channels, n);
    }

    bool finish() override
    {
        const bool ok = writer != nullptr;
        writer.reset();
        return ok;
    }

private:
    int channels;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

/** Deletes a temporary file when the render leaves early. */
struct TemporaryFileGuard
{
    juce::File file;
    ~TemporaryFileGuard() { file.deleteFile(); }
};

using Readouts = std::vector<std::pair<std::string, double>>;

/** Names of the base's four readouts per type code (the effects' own meanings). */
Readouts baseReadouts (const InsertEffect& fx)
{
    static const std::vector<std::pair<int, std::array<const char*, 4>>> names = {
        { 12, { "tempoBpm", "confidence", "onsetCount", "locked" } },
        { 27, { "outputLevelDb", nullptr, nullptr, nullptr } },
        { 43, { "leftDb", "rightDb", "leftLamp", "rightLamp" } },
        { 44, { "reductionDb", "fadeLevel", nullptr, nullptr } },
        { 51, { "fundamentalHz", nullptr, nullptr, nullptr } },
        { 52, { "shortTermLufs", "gainDb", "momentaryLufs", "limiterReductionDb" } },
        { 54, { "activeNotches", "notch1Hz", "notch2Hz", "notch3Hz" } },
        { 55, { "inputPeak", nullptr, nullptr, nullptr } },
    };

    std::array<const char*, 4> chosen { "reductionDb", nullptr, nullptr, nullptr };
    for (const auto& [code, n] : names)
        if (code == fx.typeCode())
            chosen = n;

    Readouts out;
    for (size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i] != nullptr)
            out.emplace_back (chosen[i], fx.readouts[i].load());
    return out;
}

Readouts readoutsOf (InsertEffect& fx)
{
#if FXRENDER_HAS_METERING
    if (auto* meter = dynamic_cast<MeterEffect*> (&fx))
        return { { "momentaryLufs", meter->momentaryLufs.load() },
                 { "shortTermLufs", meter->shortTermLufs.load() },
                 { "integratedLufs", meter->integratedLufs.load() },
                 { "loudnessRange", meter->loudnessRange.load() },
                 { "maxMomentaryLufs", meter->maxMomentaryLufs.load() },
                 { "maxShortTermLufs", meter->maxShortTermLufs.load() },
                 { "rmsDbLeft", meter->rmsDb[0].load() },
                 { "rmsDbRight", meter->rmsDb[1].load() },
                 { "truePeakDb", meter->truePeakDb.load() },
                 { "correlation", meter->correlation.load() } };
    if (auto* suite = dynamic_cast<MeterSuiteEffect*> (&fx))
        return { { "shortTermLufs", suite->shortTermLufs.load() },
                 { "integratedLufs", suite->integratedLufs.load() },
                 { "truePeakDb", suite->truePeakDb.load() },
                 { "loudnessRange", suite->loudnessRange.load() },
                 { "rmsDbLeft", suite->rmsDb[0].load() },
                 { "rmsDbRight", suite->rmsDb[1].load() },
                 { "correlation", suite->correlation.load() },
                 { "peakToLoudness", suite->peakToLoudness.load() },
                 { "crestDb", suite->crestDb.load() } };
#endif
    return baseReadouts (fx);
}

int render (const Options& options)
{
    const juce::File inFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.files[0]);
    const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.files[1]);
    if (inFile == outFile)
        throw UsageError { "the output file must differ from the input file" };

    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, *options.code);
    if (fx == nullptr)
        throw UsageError { "no built effect has type code " + std::to_string (*options.code) };

    for (const auto& p : options.params)
    {
        if (p.index >= fx->numParams())
            throw UsageError { "parameter index " + std::to_string (p.index) + " is out of range: " + fx->name().toStdString() + " has "
                               + std::to_string (fx->numParams()) + " parameters" };
        const auto* info = fx->paramInfo (p.index);
        if (p.value < info->min || p.value > info->max)
            throw UsageError { "value " + juce::String (p.value).toStdString() + " for parameter " + std::to_string (p.index) + " (\"" + info->name
                               + "\") is outside " + juce::String (info->min).toStdString() + ".." + juce::String (info->max).toStdString() };
        fx->setParamClamped (p.index, p.value);
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inFile));
    if (reader == nullptr)
        throw UsageError { "cannot read " + inFile.getFullPathName().toStdString() + " as a sound file" };

    const double rate = reader->sampleRate;
    const int channels = (int) reader->numChannels;
    const int bits = (int) reader->bitsPerSample;
    const juce::int64 length = reader->lengthInSamples;
    if (! std::isfinite (rate) || rate < minFileRate || rate > maxFileRate)
        throw UsageError { "unsupported sample rate " + juce::String (rate).toStdString() };
    if (channels < 1 || channels > 2)
        throw UsageError { "only mono and stereo files are supported (the file has " + std::to_string (channels) + " channels)" };
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw UsageError { "unsupported sample format of " + std::to_string (bits) + " bits" };
    if (length < 0)
        throw UsageError { "the file reports a negative length" };

    // Rendered into a temporary sibling first, so a failed render leaves no
    // output (and never a half-written one under the output's name).
    TemporaryFileGuard temporary { outFile.getSiblingFile (".fxrender-" + outFile.getFileName()).getNonexistentSibling() };
    std::unique_ptr<SampleSink> sink;
    const auto layout = readWavLayout (inFile);
    bool direct16 = false; // 16-bit samples of a plain WAV decoded here, without the reader
    if (layout && layout->blockAlign > 0 && layout->dataSize / layout->blockAlign == length
        && SameLayoutSink::canWrite (*layout, channels, bits, reader->usesFloatingPointData))
    {
        auto same = std::make_unique<SameLayoutSink> (inFile, *layout, length, temporary.file);
        if (! same->isOpen())
            throw UsageError { "cannot write " + outFile.getFullPathName().toStdString() };
        sink = std::move (same);
        direct16 = JUCE_LITTLE_ENDIAN && layout->formatTag == 1 && bits == 16;
    }
    else if (auto fresh = std::make_unique<NewWavSink> (temporary.file, rate, channels, bits); fresh->isOpen())
        sink = std::move (fresh);
    else
        throw UsageError { "cannot write " + outFile.getFullPathName().toStdString() };

    fx->prepare (rate, options.block);
    fx->messageThreadTick(); // buffers a parameter setting needs are made here
    std::cout << "latency " << fx->latencySamples() << " samples\n";

    // Samples are read as left-justified integers (or raw floats) and scaled
    // here by 2^-31, so integer values map to floats exactly. The file moves
    // in blocks of ioBlockFrames; the effect sees blocks of options.block.
    std::vector<int> rawLeft ((size_t) ioBlockFrames), rawRight ((size_t) ioBlockFrames);
    std::vector<float> left ((size_t) ioBlockFrames), right ((size_t) ioBlockFrames);
    const bool floats = reader->usesFloatingPointData;
    const auto toFloat = [floats] (int raw)
    { return floats ? std::bit_cast<float> (raw) : (float) raw * 0x1p-31f; };
    juce::FileInputStream samples (inFile);
    std::vector<int16_t> raw16 (direct16 ? (size_t) (ioBlockFrames * channels) : 0);
    for (juce::int64 pos = 0; pos < length;)
    {
        const int n = (int) std::min<juce::int64> (ioBlockFrames, length - pos);
        if (direct16)
        {
            // The reader's 16-bit values are s x 2^16, scaled by 2^-31: s x 2^-15 exactly.
            const int bytes = n * channels * (int) sizeof (int16_t);
            if (! samples.setPosition (layout->dataStart + pos * layout->blockAlign) || samples.read (raw16.data(), bytes) != bytes)
                throw UsageError { "reading the input failed" };
            for (int i = 0; i < n; ++i)
                left[(size_t) i] = (float) raw16[(size_t) (i * channels)] * 0x1p-15f;
            if (channels == 2)
                for (int i = 0; i < n; ++i)
                    right[(size_t) i] = (float) raw16[(size_t) (2 * i + 1)] * 0x1p-15f;
        }
        else
        {
            int* raw[] = { rawLeft.data(), rawRight.data(), nullptr };
            if (! reader->read (raw, channels, pos, n, false))
                throw UsageError { "reading the input failed" };
            for (int i = 0; i < n; ++i)
                left[(size_t) i] = toFloat (rawLeft[(size_t) i]);
            if (channels == 2)
                for (int i = 0; i < n; ++i)
                    right[(size_t) i] = toFloat (rawRight[(size_t) i]);
        }
        if (channels == 1)
            std::copy_n (left.data(), n, right.data());

        for (int offset = 0; offset < n; offset += options.block)
            fx->process (left.data() + offset, right.data() + offset, std::min (options.block, n - offset));

        const float* rendered[] = { left.data(), right.data() };
        if (! sink->write (rendered, n))
            throw UsageError { "writing the output failed" };
        pos += n;
    }
    if (! sink->finish())
        throw UsageError { "writing the output failed" };
    sink.reset();

    // rename replaces an existing output in one step: no moment without it, and
    // the old file stays when the move fails.
    std::error_code moveError;
    std::filesystem::rename (temporary.file.getFullPathName().toStdString(), outFile.getFullPathName().toStdString(), moveError);
    if (moveError)
        throw UsageError { "cannot write " + outFile.getFullPathName().toStdString() };

    if (options.readouts)
        for (const auto& [name, value] : readoutsOf (*fx))
            std::cout << name << '=' << value << '\n';
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    try
    {
        const auto options = parseArguments (argc, argv);
        if (options.help)
        {
            printUsage (std::cout);
            return 0;
        }
        if (options.paramsOf)
            return listParams (*options.paramsOf);
        return options.list ? listEffects() : render (options);
    }
    catch (const UsageError& e)
    {
        std::cerr << "fxrender: " << e.message << '\n';
        if (argc < 2)
            printUsage (std::cerr);
        return 1;
    }
}
