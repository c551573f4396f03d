// fxrender end to end: the built executable run as a child process on files
// written here.

#include "effects/registry/EffectRegistry.h"
#include "tests/support/Signals.h"
#include "tests/support/TempDataFolder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <map>

namespace
{
// What one run of the tool gave back. An exitCode still at -1 means the process never started,
// which fails the tests expecting 0 as well as those expecting 1.
struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

// Runs the tool to its end and collects what it printed. JUCE's default start flags capture both
// standard output and standard error, so error messages land in output too. Arguments go as an
// array rather than one command string, so paths with spaces need no quoting by the caller.
RunResult runFxRender (const juce::StringArray& args)
{
    juce::StringArray command { FXRENDER_PATH };
    command.addArray (args);
    juce::ChildProcess process;
    RunResult result;
    if (! process.start (command))
        return result;
    // Reading comes before waiting: it drains the pipe until the child closes it. Waiting first
    // could stall a child that prints more than the pipe holds, as the long parameter lists might.
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

// Writes noise to a WAV file, replacing any earlier one. It returns void because gtest's ASSERT
// macros need that; a failed ASSERT leaves only this helper, and the calling test continues,
// marked as failed.
void writeWav (const juce::File& file, double rate, int channels, int bits, int numSamples)
{
    // A JUCE FileOutputStream appends to an existing file, so without the delete a second call in
    // one test would add a new file after the old data.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream only once it has been created, so the unique_ptr lets go after
    // the null check. Releasing earlier would leak the stream on failure; not releasing would
    // delete it twice.
    stream.release();

    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
    {
        // One seed per channel, so a render that swaps or duplicates channels does not match.
        const auto noise = testkit::whiteNoise (numSamples, (uint32_t) (10 + c), 0.5f);
        buffer.copyFrom (c, 0, noise.data(), numSamples);
    }
    // The header is completed when the writer is destroyed on return, so the file is ready to read
    // only after this function ends.
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, numSamples));
}

// Appends the low bytes of value, least significant first: 44100 (0xAC44) in 4 bytes becomes 44 AC
// 00 00. bytes must not exceed 4, since shifting a 32-bit value by 32 or more is undefined.
void appendLE (juce::MemoryOutputStream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

/** A WAV as other tools write it: a 44-byte canonical header with a LIST chunk
    before the samples and an odd-sized chunk (padded) after them. */
juce::MemoryBlock foreignWav (int formatTag, int bits, int channels, int frames)
{
    // The body is built first because the RIFF header in front of it has to state its size.
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    body.write ("fmt ", 4);
    appendLE (body, 16, 4);
    appendLE (body, (uint32_t) formatTag, 2);
    appendLE (body, (uint32_t) channels, 2);
    appendLE (body, 44100, 4);
    // Bytes per second, then bytes per frame: 16-bit stereo gives 176400 and 4. Both must agree
    // with the channel and bit fields around them.
    appendLE (body, (uint32_t) (44100 * channels * bits / 8), 4);
    appendLE (body, (uint32_t) (channels * bits / 8), 2);
    appendLE (body, (uint32_t) bits, 2);
    body.write ("LIST", 4);
    // The 12 bytes are INFO, ISFT and ISFT's own 4-byte length, which is 0. An empty entry is
    // enough to move the samples away from offset 44.
    appendLE (body, 12, 4);
    body.write ("INFOISFT", 8);
    appendLE (body, 0, 4);
    body.write ("data", 4);
    // The size leaves out the pad byte: 3001 frames of 8-bit mono state 3001 bytes although 3002
    // are written.
    const int dataBytes = frames * channels * bits / 8;
    appendLE (body, (uint32_t) dataBytes, 4);
    uint32_t state = 12345;
    // Tag 3 is IEEE float, where random bytes could form NaN or infinity, so it gets a sine. For
    // integer PCM every byte pattern is a valid sample, so random bytes exercise the full range.
    if (formatTag == 3)
        for (int i = 0; i < frames * channels; ++i)
            body.writeFloat (0.9f * std::sin (0.01f * (float) i)); // little-endian, finite
    else
        for (int i = 0; i < dataBytes; ++i)
        {
            // A fixed seed and unsigned wrap-around give the same bytes on each run. The top byte
            // is taken because the low bits of such a generator repeat after short cycles.
            state = state * 1664525u + 1013904223u;
            body.writeByte ((char) (state >> 24));
        }
    if (dataBytes % 2 != 0)
        body.writeByte (0); // chunks start at even offsets
    body.write ("note", 4);
    appendLE (body, 3, 4);
    body.write ("abc\0", 4); // 3 bytes and the pad byte

    juce::MemoryOutputStream file;
    file.write ("RIFF", 4);
    // The RIFF size counts everything after its own field, WAVE and pad bytes included, which is
    // exactly the body.
    appendLE (file, (uint32_t) body.getDataSize(), 4);
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

/** A built code whose effect passes audio unchanged at its defaults (the meters, the sample delay at 0 ms). */
int passThroughCode()
{
    // The order of this list decides, not the order of the table: 13 wins if it is built, then
    // 115, and so on. With none built the result is -1 and the callers skip.
    for (int code : { 13, 115, 43, 14, 60 })
        for (const auto& row : insertEffectTypes())
            if (row.code == code && row.create != nullptr)
                return code;
    return -1;
}

// Gives each test its own temporary folder, so out.wav does not exist until that test renders it.
// temp must stay declared before in and out, because members are initialised in declaration order
// and both paths come from it.
class FxRender : public ::testing::Test
{
protected:
    testkit::TempDataFolder temp;
    juce::File in = temp.root().getChildFile ("in.wav");
    juce::File out = temp.root().getChildFile ("out.wav");
};
} // namespace

TEST_F (FxRender, listPrintsOneLinePerBuiltCode)
{
    const auto result = runFxRender ({ "--list" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::StringArray expected;
    for (const auto& row : insertEffectTypes())
    {
        if (row.create == nullptr)
            continue;
        std::unique_ptr<InsertEffect> fx;
        row.create (fx);
        expected.add (juce::String (row.code) + "\t" + row.name + "\t" + juce::String (fx->numParams()));
    }
    // trimEnd drops the final newline, which would otherwise count as an extra empty line. Order
    // matters as well: the tool has to follow the table.
    EXPECT_EQ (juce::StringArray::fromLines (result.output.trimEnd()), expected);
}

TEST_F (FxRender, helpPrintsTheUsageAndParamsListsEveryParameter)
{
    const auto help = runFxRender ({ "--help" });
    EXPECT_EQ (help.exitCode, 0) << help.output;
    EXPECT_TRUE (help.output.startsWith ("usage: fxrender")) << help.output;
    for (const char* option : { "--list", "--params C", "--code C", "--param INDEX=VALUE", "--block N", "--readouts" })
        EXPECT_TRUE (help.output.contains (option)) << option;

    // Every built effect's table, line for line: index, name, min..max, default, unit, choices.
    for (const auto& row : insertEffectTypes())
    {
        std::unique_ptr<InsertEffect> fx;
        // The comma expression creates the effect only when the row has a factory, then also skips
        // the row if the factory left fx empty.
        if (row.create == nullptr || (row.create (fx), fx == nullptr))
            continue;
        SCOPED_TRACE (row.name);
        const auto result = runFxRender ({ "--params", juce::String (row.code) });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        auto lines = juce::StringArray::fromLines (result.output); // not trimmed: an empty unit ends a line in a tab
        lines.removeEmptyStrings();
        ASSERT_EQ (lines.size(), fx->numParams()) << result.output;
        for (int i = 0; i < fx->numParams(); ++i)
        {
            const auto* info = fx->paramInfo (i);
            // Only tabs separate fields, and the empty last argument turns off quote handling.
            // Empty fields are kept, so a parameter without a unit still has its field 4.
            auto fields = juce::StringArray::fromTokens (lines[i], "\t", "");
            ASSERT_GE (fields.size(), 5) << lines[i];
            EXPECT_EQ (fields[0].getIntValue(), i);
            EXPECT_EQ (fields[1], juce::String (info->name));
            // Exact comparison: the tool must print enough digits for the text to read back as the
            // same float.
            EXPECT_EQ (fields[2].upToFirstOccurrenceOf ("..", false, false).getFloatValue(), info->min) << lines[i];
            EXPECT_EQ (fields[2].fromFirstOccurrenceOf ("..", false, false).getFloatValue(), info->max) << lines[i];
            EXPECT_EQ (fields[3].getFloatValue(), info->def) << lines[i];
            EXPECT_EQ (fields[4], juce::String (info->unit));
            EXPECT_EQ (fields.size() > 5 ? fields[5] : juce::String(), juce::String (info->choices != nullptr ? info->choices : "")) << lines[i];
        }
    }
    // A fixed count for one effect. The loop above takes its count from the same effect objects,
    // so it would not notice a parameter appearing or vanishing.
    const auto eq = runFxRender ({ "--params", "3" });
    EXPECT_EQ (juce::StringArray::fromLines (eq.output.trimEnd()).size(), 38) << eq.output;
}

TEST_F (FxRender, renderLongerThanOneFileBlockMatchesTheEffectRunInProcess)
{
    // 100003 frames span two of the tool's 65536-frame file blocks and end off the
    // encoder's four-sample step, and the effect block (300) does not divide them.
    // The compressor gives arbitrary values, the utility's +12 dB clips the noise.
    constexpr int frames = 100003, block = 300;
    writeWav (in, 48000.0, 2, 16, frames);
    struct Case
    {
        int code;
        float param0;
    };
    for (const auto& c : { Case { 4, -30.0f }, Case { 49, 12.0f } })
    {
        std::unique_ptr<InsertEffect> effect;
        createInsertEffect (effect, c.code);
        if (effect == nullptr)
            continue; // not registered in this build
        // The input is read back from the same 16-bit file for the run in process, so both renders
        // start from identical, already rounded samples.
        const auto result = runFxRender (
            { "--code", juce::String (c.code), "--param", "0=" + juce::String (c.param0), "--block", juce::String (block), in.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> source (formats.createReaderFor (in)), rendered (formats.createReaderFor (out));
        ASSERT_NE (source, nullptr);
        ASSERT_NE (rendered, nullptr);
        ASSERT_EQ (rendered->lengthInSamples, frames);
        juce::AudioBuffer<float> expected (2, frames), actual (2, frames);
        ASSERT_TRUE (source->read (&expected, 0, frames, 0, true, true));
        ASSERT_TRUE (rendered->read (&actual, 0, frames, 0, true, true));

        // The comparison has no tolerance, so the starting state matters: the parameter is set
        // before prepare, and one message-thread tick comes before the first block.
        effect->setParamClamped (0, c.param0);
        effect->prepare (48000.0, block);
        effect->messageThreadTick();
        // 333 full blocks reach frame 99900, and the last call gets the remaining 103. The blocks
        // run on across frame 65536, so the tool's file blocks must not leave a trace in the
        // output.
        for (int offset = 0; offset < frames; offset += block)
            effect->process (expected.getWritePointer (0) + offset, expected.getWritePointer (1) + offset, std::min (block, frames - offset));

        int differing = 0, clipped = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
            {
                // 16-bit encoding: rounded half away from zero, clipped to -32768..32767.
                const double want = juce::jlimit (-32768.0, 32767.0, std::round ((double) expected.getSample (ch, i) * 32768.0));
                // JUCE reads 16-bit samples as value / 32768, which a float holds exactly, so
                // scaling back gives whole numbers to compare. With +12 dB, a sample of 0.3
                // becomes about 1.19, and both sides must hold 32767.
                if ((double) actual.getSample (ch, i) * 32768.0 != want)
                    ++differing;
                if (std::abs (want) >= 32767.0)
                    ++clipped;
            }
        EXPECT_EQ (differing, 0) << "code " << c.code;
        if (c.code == 49)
        {
            // Shows that the case really reaches the limits: more than 10000 samples have to clip,
            // or the clamping would go untested.
            EXPECT_GT (clipped, frames / 10) << "the utility's gain should clip";
        }
    }
}

TEST_F (FxRender, passThroughCodeAtDefaultsWritesABitIdenticalFile)
{
    const int code = passThroughCode();
    if (code < 0)
        GTEST_SKIP() << "no pass-through meter is registered yet";

    // Covers mono as well as stereo at three depths; JUCE's WAV writer stores 32 bits as float.
    // From the second round on, out.wav already exists, so replacing an old output is tested too.
    for (const auto& [rate, channels, bits] : { std::tuple { 44100.0, 2, 24 }, std::tuple { 48000.0, 1, 16 }, std::tuple { 96000.0, 2, 32 } })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (channels) + " channels, " + juce::String (bits) + " bits");
        writeWav (in, rate, channels, bits, 5000);
        const auto result = runFxRender ({ "--code", juce::String (code), "--block", "300", in.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("latency 0 samples")) << result.output;

        juce::MemoryBlock a, b;
        ASSERT_TRUE (in.loadFileAsData (a));
        ASSERT_TRUE (out.loadFileAsData (b));
        // Compares whole files, so the header has to match as well as the samples.
        EXPECT_TRUE (a == b);
    }
}

TEST_F (FxRender, foreignWavKeepsItsLayoutThroughAPassThroughRender)
{
    const int code = passThroughCode();
    if (code < 0)
        GTEST_SKIP() << "no pass-through meter is registered yet";

    // A float holds integers of up to 24 bits exactly, so each of these encodings can survive the
    // trip through float audio unchanged. 8-bit mono with 3001 frames is the layout whose data
    // chunk needs a pad byte.
    for (const auto& [tag, bits, channels] : { std::tuple { 1, 16, 2 }, std::tuple { 1, 8, 1 }, std::tuple { 1, 24, 2 }, std::tuple { 3, 32, 2 } })
    {
        SCOPED_TRACE (juce::String (bits) + " bits, format " + juce::String (tag));
        const auto data = foreignWav (tag, bits, channels, 3001);
        ASSERT_TRUE (in.replaceWithData (data.getData(), data.getSize()));
        const auto result = runFxRender ({ "--code", juce::String (code), "--block", "128", in.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        juce::MemoryBlock written;
        ASSERT_TRUE (out.loadFileAsData (written));
        EXPECT_TRUE (written == data);
        // The two files are in.wav and out.wav.
        EXPECT_EQ (temp.root().findChildFiles (juce::File::findFiles, false).size(), 2) << "no temporary file is left behind";
    }
}

// Only length, channel count and sample type are checked here, because a 32-bit integer does not
// fit a float's 24-bit precision and the bytes cannot be expected to match.
TEST_F (FxRender, wavThatCannotKeepItsEncodingIsWrittenAfresh)
{
    const int code = passThroughCode();
    if (code < 0)
        GTEST_SKIP() << "no pass-through meter is registered yet";

    // 32-bit integer samples come back as 32-bit float, in a new header.
    const auto data = foreignWav (1, 32, 1, 500);
    ASSERT_TRUE (in.replaceWithData (data.getData(), data.getSize()));
    const auto result = runFxRender ({ "--code", juce::String (code), in.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 500);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_TRUE (reader->usesFloatingPointData);
}

TEST_F (FxRender, rendersThroughTheEffectAndPrintsLatencyAndReadouts)
{
    writeWav (in, 48000.0, 2, 24, 24000);
    // Compressor: threshold (0) at its minimum compresses the noise.
    const auto result = runFxRender ({ "--code", "4", "--param", "0=-60", "--readouts", in.getFullPathName(), out.getFullPathName() });
    std::unique_ptr<InsertEffect> compressor;
    createInsertEffect (compressor, 4);
    if (compressor == nullptr)
        GTEST_SKIP() << "the compressor is not registered";

    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("latency ")) << result.output;
    juce::String reduction;
    // Readouts are printed as name=value, one per line. Matching the name with its equals sign
    // keeps a longer name with the same beginning from being taken.
    for (const auto& line : juce::StringArray::fromLines (result.output))
        if (line.startsWith ("reductionDb="))
            reduction = line;
    ASSERT_TRUE (reduction.isNotEmpty()) << result.output;
    // Reduction is reported as a negative number, so below -1 means more than 1 dB of gain was
    // taken away.
    EXPECT_LT (reduction.fromFirstOccurrenceOf ("=", false, false).getDoubleValue(), -1.0) << result.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
    ASSERT_NE (reader, nullptr);
    // The output has as many frames as the input: neither latency nor a tail makes the file
    // longer.
    EXPECT_EQ (reader->lengthInSamples, 24000);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
}

TEST_F (FxRender, meterSuiteReadoutsGiveLoudnessAndTruePeak)
{
    std::unique_ptr<InsertEffect> suite;
    createInsertEffect (suite, 115);
    if (suite == nullptr)
        GTEST_SKIP() << "the meter suite is not registered";

    // A 1 kHz sine at -20 dBFS on both channels reads -20 LUFS (K-weighting is
    // 0 dB at 1 kHz; two channels add 3 dB to a sine's -3 dB mean square).
    in.deleteFile();
    {
        // The inner scope ends the writer's life, and so completes the header, before the child
        // process opens the file.
        auto stream = std::make_unique<juce::FileOutputStream> (in);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        const auto tone = testkit::sine (1000.0, 48000.0, 4 * 48000, 0.1f);
        const float* channels[] = { tone.data(), tone.data() };
        ASSERT_TRUE (writer->writeFromFloatArrays (channels, 2, (int) tone.size()));
    }
    const auto result = runFxRender ({ "--code", "115", "--readouts", in.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    std::map<juce::String, double> values;
    // Lines without an equals sign, such as the latency line, are passed over.
    for (const auto& line : juce::StringArray::fromLines (result.output))
        if (line.containsChar ('='))
            values[line.upToFirstOccurrenceOf ("=", false, false)] = line.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
    // Presence is checked first because operator[] would insert a missing name with the value 0
    // and hide the real cause behind a wrong number.
    ASSERT_EQ (values.count ("integratedLufs"), 1u) << result.output;
    ASSERT_EQ (values.count ("truePeakDb"), 1u) << result.output;
    EXPECT_NEAR (values["integratedLufs"], -20.0, 0.3) << result.output;
    EXPECT_NEAR (values["truePeakDb"], -20.0, 0.5) << result.output;
}

TEST_F (FxRender, badArgumentsFailWithAMessageAndWriteNothing)
{
    writeWav (in, 48000.0, 2, 16, 1000);
    const auto inPath = in.getFullPathName(), outPath = out.getFullPathName();
    // The input file is valid, so each case fails for its arguments alone. 1e39 is beyond the
    // largest float, about 3.4e38, and 99999999999 does not fit a 32-bit int. A value out of
    // range, such as 0=-1000, has to be refused here, not clamped.
    const juce::StringArray cases[] = {
        { "--code", "0x3FFFFFFF", inPath, outPath }, // no effect
        { "--code", "12abc", inPath, outPath },
        { "--code", "99999999999", inPath, outPath },
        { "--code", "4", "--block", "0", inPath, outPath },
        { "--code", "4", "--block", "100000", inPath, outPath },
        { "--code", "4", "--param", "0=nan", inPath, outPath },
        { "--code", "4", "--param", "0=inf", inPath, outPath },
        { "--code", "4", "--param", "0=1e39", inPath, outPath },
        { "--code", "4", "--param", "-1=0", inPath, outPath },
        { "--code", "4", "--param", "999=0", inPath, outPath }, // beyond the compressor's parameters
        { "--code", "4", "--param", "0=-1000", inPath, outPath }, // below the threshold's range
        { "--code", "4", "--param", "0", inPath, outPath },
        { "--code", "4", inPath, inPath }, // would overwrite its own input
        { "--code", "4", temp.root().getChildFile ("missing.wav").getFullPathName(), outPath },
        { "--code", "49", inPath, temp.root().getChildFile ("no such folder/out.wav").getFullPathName() }, // cannot be written
        { "--code", "4", inPath },
        { "--list", "--code", "4" },
        { "--params", "x" },
        { "--params", "99999" }, // no effect
        { "--params", "4", inPath, outPath },
        { "--frobnicate" },
    };
    for (const auto& args : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto result = runFxRender (args);
        // Exactly 1, so neither a crash nor a process that failed to start, which leaves -1,
        // passes as a clean refusal.
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.startsWith ("fxrender: ")) << result.output;
        EXPECT_FALSE (out.exists());
    }
}

TEST_F (FxRender, unreadableInputIsAPlainError)
{
    // The text begins with RIFF, so the tool cannot accept the file on its first four bytes alone.
    ASSERT_TRUE (in.replaceWithText ("RIFF not really a wave file"));
    const auto result = runFxRender ({ "--code", "4", in.getFullPathName(), out.getFullPathName() });
    std::unique_ptr<InsertEffect> compressor;
    createInsertEffect (compressor, 4);
    // Without the compressor the tool would have another reason to fail, so the message about
    // reading could not be expected.
    if (compressor == nullptr)
        GTEST_SKIP() << "the compressor is not registered";
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.output.contains ("cannot read")) << result.output;
    EXPECT_FALSE (out.exists());
}
