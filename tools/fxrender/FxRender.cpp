// fxrender: renders a sound file through one built-in insert effect, for
// reviewers and bug reports.
//
//   fxrender --list
//       one line per built type code: code, name, parameter count (tab-separated)
//   fxrender --code C [--param INDEX=VALUE ...] [--block N] [--readouts] in.wav out.wav
//       prepares the effect at the file's sample rate with blocks of N samples
//       (default 512), prints its latency, renders in.wav into out.wav (same
//       rate, channels and sample format; WAV) and, with --readouts, prints the
//       effect's published meter values as name=value lines.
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

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr int maxBlockSize = 8192;
constexpr double minFileRate = 8000.0, maxFileRate = 768000.0;

struct ParamSetting
{
    int index;
    float value;
};

struct Options
{
    bool list = false;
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

        if (arg == "--list")
            options.list = true;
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

    if (options.list)
    {
        if (options.code || ! options.files.empty() || ! options.params.empty())
            throw UsageError { "--list takes no other arguments" };
        return options;
    }
    if (! options.code)
        throw UsageError { "give --list, or --code C with an input and an output file" };
    if (options.files.size() != 2)
        throw UsageError { "give one input and one output file" };
    return options;
}

void printUsage()
{
    std::cerr << "usage: fxrender --list\n"
                 "       fxrender --code C [--param INDEX=VALUE ...] [--block N] [--readouts] in.wav out.wav\n";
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

using Readouts = std::vector<std::pair<std::string, double>>;

/** Names of the base's four readouts per type code (the effects' own meanings). */
Readouts baseReadouts (const InsertEffect& fx)
{
    static const std::vector<std::pair<int, std::array<const char*, 4>>> names = {
        { 12, { "tempoBpm", "confidence", "onsetCount", "locked" } },
        { 27, { "outputLevelDb", nullptr, nullptr, nullptr } },
        { 43, { "leftDb", "rightDb", "leftLamp", "rightLamp" } },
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

    outFile.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (outFile);
    if (! stream->openedOk())
        throw UsageError { "cannot write " + outFile.getFullPathName().toStdString() };
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 0));
    if (writer == nullptr)
        throw UsageError { "cannot write a WAV file of this format" };
    stream.release(); // the writer owns the stream now

    fx->prepare (rate, options.block);
    fx->messageThreadTick(); // buffers a parameter setting needs are made here
    std::cout << "latency " << fx->latencySamples() << " samples\n";

    juce::AudioBuffer<float> buffer (2, options.block);
    for (juce::int64 pos = 0; pos < length;)
    {
        const int n = (int) std::min<juce::int64> (options.block, length - pos);
        buffer.clear();
        if (! reader->read (&buffer, 0, n, pos, true, channels > 1))
            throw UsageError { "reading the input failed" };
        if (channels == 1)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);

        fx->process (buffer.getWritePointer (0), buffer.getWritePointer (1), n);

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, n);
        if (! writer->writeFromAudioSampleBuffer (view, 0, n))
            throw UsageError { "writing the output failed" };
        pos += n;
    }
    writer.reset();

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
        return options.list ? listEffects() : render (options);
    }
    catch (const UsageError& e)
    {
        std::cerr << "fxrender: " << e.message << '\n';
        if (argc < 2)
            printUsage();
        return 1;
    }
}
