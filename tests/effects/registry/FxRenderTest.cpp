// fxrender end to end: the built executable run as a child process on files
// written here.

#include "effects/registry/EffectRegistry.h"
#include "tests/support/Signals.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

RunResult runFxRender (const juce::StringArray& args)
{
    juce::StringArray command { FXRENDER_PATH };
    command.addArray (args);
    juce::ChildProcess process;
    RunResult result;
    if (! process.start (command))
        return result;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

void writeWav (const juce::File& file, double rate, int channels, int bits, int numSamples)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();

    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
    {
        const auto noise = testkit::whiteNoise (numSamples, (uint32_t) (10 + c), 0.5f);
        buffer.copyFrom (c, 0, noise.data(), numSamples);
    }
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, numSamples));
}

/** A built code whose effect passes audio unchanged at its defaults (the meters, the sample delay at 0 ms). */
int passThroughCode()
{
    for (int code : { 13, 115, 43, 14, 60 })
        for (const auto& row : insertEffectTypes())
            if (row.code == code && row.create != nullptr)
                return code;
    return -1;
}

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
    EXPECT_EQ (juce::StringArray::fromLines (result.output.trimEnd()), expected);
}

TEST_F (FxRender, passThroughCodeAtDefaultsWritesABitIdenticalFile)
{
    const int code = passThroughCode();
    if (code < 0)
        GTEST_SKIP() << "no pass-through meter is registered yet";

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
        EXPECT_TRUE (a == b);
    }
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
    for (const auto& line : juce::StringArray::fromLines (result.output))
        if (line.startsWith ("reductionDb="))
            reduction = line;
    ASSERT_TRUE (reduction.isNotEmpty()) << result.output;
    EXPECT_LT (reduction.fromFirstOccurrenceOf ("=", false, false).getDoubleValue(), -1.0) << result.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 24000);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
}

TEST_F (FxRender, badArgumentsFailWithAMessageAndWriteNothing)
{
    writeWav (in, 48000.0, 2, 16, 1000);
    const auto inPath = in.getFullPathName(), outPath = out.getFullPathName();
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
        { "--code", "4", inPath },
        { "--list", "--code", "4" },
        { "--frobnicate" },
    };
    for (const auto& args : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto result = runFxRender (args);
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.startsWith ("fxrender: ")) << result.output;
        EXPECT_FALSE (out.exists());
    }
}

TEST_F (FxRender, unreadableInputIsAPlainError)
{
    ASSERT_TRUE (in.replaceWithText ("RIFF not really a wave file"));
    const auto result = runFxRender ({ "--code", "4", in.getFullPathName(), out.getFullPathName() });
    std::unique_ptr<InsertEffect> compressor;
    createInsertEffect (compressor, 4);
    if (compressor == nullptr)
        GTEST_SKIP() << "the compressor is not registered";
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.output.contains ("cannot read")) << result.output;
    EXPECT_FALSE (out.exists());
}
