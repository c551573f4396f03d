/*
 * Tests the offline renderer and the bench's option reader through their text interfaces. A JSON
 * description passes through parseDescription into a Description, render runs that and returns a
 * report, and formatReport turns the report into the lines a user reads. The tests follow this
 * path for the built-in example and for routing loops, and stop at the parser or file reader for
 * input that must be refused. The last test covers only the reading of bench arguments and runs no
 * bench.
 */
#include "tests/support/TempDataFolder.h"
#include "tools/engine_render/BenchOptions.h"
#include "tools/engine_render/EngineRenderer.h"

#include <gtest/gtest.h>

using namespace EngineRender;

TEST (EngineRender, documentedFourChannelExamplePrintsTheExpectedLevels)
{
    Description d;
    ASSERT_TRUE (parseDescription (exampleDescription(), d).wasOk());
    ASSERT_EQ (d.channels.size(), 4u);
    const auto report = render (d);
    // The loop below indexes four outputs, so a wrong count must end the test here.
    ASSERT_EQ (report.outputs.size(), 4u);

    struct Expected
    {
        double rmsDb, peakDb;
    };
    // On the first three outputs the RMS lies 3.01 dB under the peak, the ratio of a sine wave (20
    // log10 of 1/sqrt 2). The -200 on output 4 is how the report holds silence.
    const Expected expected[] = { { -15.01, -12.00 }, { -12.01, -9.00 }, { -27.01, -24.00 }, { -200.0, -200.0 } };
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_NEAR (report.outputs[k].rmsDb, expected[k].rmsDb, 0.02) << "output " << k + 1;
        EXPECT_NEAR (report.outputs[k].peakDb, expected[k].peakDb, 0.02) << "output " << k + 1;
    }
    EXPECT_TRUE (report.allFinite);
    EXPECT_EQ (report.skipped, 2);
    // The two skipped blocks are the example's; a loaded machine (a sanitized run beside
    // others) may add a late or overrun record, which says nothing about the example.
    std::vector<DropoutRecord> skipped;
    for (const auto& r : report.dropouts)
        if (r.kind == DropoutRecord::skipped)
            skipped.push_back (r);
    ASSERT_EQ (skipped.size(), 2u);
    EXPECT_STREQ (skipped[0].holder, "updateOrder");
    EXPECT_EQ (report.callbacks, 202u);

    const auto text = formatReport (report);
    EXPECT_TRUE (text.contains ("output 1: rms -15.01 dBFS, peak -12.00 dBFS")) << text;
    // The same silent output that holds -200 in the report is printed as -inf, so the text and the
    // numbers are checked separately.
    EXPECT_TRUE (text.contains ("output 4: rms -inf dBFS, peak -inf dBFS")) << text;
    EXPECT_TRUE (text.contains ("SKIPPED  engine lock held by: updateOrder")) << text;
    // The help text quotes these levels too, so a change to the example's levels has to be made
    // there as well.
    EXPECT_TRUE (helpText().contains ("output 3: rms -27.01 dBFS, peak -24.00 dBFS"));
}

TEST (EngineRender, badDescriptionsGiveAPlainErrorNamingTheField)
{
    struct Case
    {
        const char* json;
        // A fragment the error must contain. For nested fields it includes the array position,
        // such as channels[0].pan, so the user can find the faulty entry.
        const char* mentions;
    };
    // Each case has one fault. 1e400 is beyond the largest double (about 1.8e308), so it tests a
    // number that cannot be represented, while a sampleRate of 100 tests an ordinary number
    // outside the accepted range.
    const Case cases[] = {
        { "not json", "not valid JSON" },
        { "[1, 2]", "must be a JSON object" },
        { R"({"channels": 3})", "channels must be an array" },
        { R"({"sampleRate": 1e400, "channels": []})", "sampleRate" },
        { R"({"sampleRate": 100, "channels": []})", "sampleRate" },
        { R"({"blockSize": 10000, "channels": []})", "blockSize" },
        { R"({"blocks": 2.5, "channels": []})", "whole number" },
        { R"({"channels": [{"type": "bus"}]})", "channels[0].type" },
        { R"({"channels": [{"faderDb": "loud"}]})", "channels[0].faderDb must be a number" },
        { R"({"channels": [{"pan": 2}]})", "channels[0].pan" },
        { R"({"channels": [{"sends": [{"levelDb": 40}]}]})", "sends[0].levelDb" },
        { R"({"channels": [{"extraOutputs": [1,2,3,4,5,6,7,8]}]})", "extraOutputs" },
        { R"({"channels": [{"insertGainsDb": [100]}]})", "insertGainsDb" },
        { R"({"signals": [{"input": 9, "type": "sine"}], "channels": []})", "signals[0].input" },
        { R"({"signals": [{"type": "square"}], "channels": []})", "signals[0].type" },
        { R"({"deviceInputs": 0, "signals": [{"type": "dc"}], "channels": []})", "deviceInputs" },
    };
    for (const auto& c : cases)
    {
        Description d;
        // A marker that appears in none of the cases, so a parser that wrote to blocks before
        // failing would be noticed.
        d.blocks = 77;
        const auto result = parseDescription (c.json, d);
        EXPECT_TRUE (result.failed()) << c.json;
        EXPECT_TRUE (result.getErrorMessage().contains (c.mentions)) << c.json << " -> " << result.getErrorMessage();
        EXPECT_EQ (d.blocks, 77) << "a failed parse leaves the output untouched";
    }
}

TEST (EngineRender, descriptionFilesAreReadWithASizeCap)
{
    testkit::TempDataFolder temp;
    const auto dir = temp.root();
    const auto big = dir.getChildFile ("big.json");
    // Spaces take one byte each, so the file is ten bytes over the cap. The two false arguments
    // select UTF-8 without a byte order mark, which would change the size.
    big.replaceWithText (juce::String::repeatedString (" ", (int) maxDescriptionBytes + 10), false, false, "\n");
    juce::String text;
    EXPECT_TRUE (readDescriptionFile (big, text).failed());
    EXPECT_TRUE (readDescriptionFile (dir.getChildFile ("missing.json"), text).failed());
    const auto ok = dir.getChildFile ("ok.json");
    // JUCE writes CRLF line endings by default; passing "\n" keeps the text as it is, which the
    // exact comparison below needs.
    ok.replaceWithText (exampleDescription(), false, false, "\n");
    EXPECT_TRUE (readDescriptionFile (ok, text).wasOk());
    EXPECT_EQ (text, exampleDescription());
}

TEST (EngineRender, theLoopLineReportsTheProcessingOrdersRoutingLoops)
{
    struct Case
    {
        const char* name;
        const char* channels;
        // The expected text includes the line break, so extra words at the end of the loop line
        // would fail the test.
        const char* loopLine;
    };
    // In these routes 7005 writes Sum 5 and 5005 reads it; 7006 and 5006 do the same for Sum 6. In
    // the last case Audio 1 writes 7005, Aux 1 reads 5005 and writes 7006, and Audio 1 reads 5006,
    // which closes the loop. The report then shows each channel feeding the other: "feeds 2/1" is
    // type 2, index 1, the Aux. The second case has matching numbers as well, but its writer is a
    // Group, so no loop may be reported.
    const Case cases[] = {
        { "no routing", R"([{ "type": "audio", "index": 1, "input": 1, "output": 1 }, { "type": "master", "index": 1, "output": 10 }])",
          "loop: none\n" },
        { "a Group routed to Sum 5 feeds Master 5, not the Sum 5 reader feeding the Group",
          R"([{ "type": "audio", "index": 1, "input": 5005, "output": 2 }, { "type": "group", "index": 1, "output": 7005 },
              { "type": "master", "index": 1, "output": 10 }])",
          "loop: none\n" },
        { "Audio 1 writes Sum 5, which Aux 1 reads into Audio 1's input bus",
          R"([{ "type": "audio", "index": 1, "input": 5006, "output": 7005 }, { "type": "aux", "index": 1, "input": 5005, "output": 7006 },
              { "type": "master", "index": 1, "output": 10 }])",
          "loop: 2 channels in a loop; first ones: [type 0 idx 1 in 5006 out 7005 inBus 6 outBus 5 keys feeds 2/1] "
          "[type 2 idx 1 in 5005 out 7006 inBus 5 outBus 6 keys feeds 0/1]\n" },
    };
    for (const auto& c : cases)
    {
        Description d;
        const auto json = juce::String (R"({ "blocks": 4, "channels": )") + c.channels + " }";
        ASSERT_TRUE (parseDescription (json, d).wasOk()) << c.name;
        const auto text = formatReport (render (d));
        EXPECT_TRUE (text.contains (c.loopLine)) << c.name << "\n"
                                                 << text;
    }
}

// The bench runs only the cases it has: a channel count, block size or worker count it has no
// case for, or a length that is not a number, is refused with what was wrong, as engine_bench
// refuses its own. (They were clamped or read as 0, so the bench measured nothing or another
// case and said nothing.)
TEST (EngineRender, theBenchRefusesValuesItHasNoCaseFor)
{
    // The refusals include values that parse but are not accepted (300 workers, 0.05 seconds), an
    // option without its value, and an unknown option. The two accepted rows show that 0 and 255
    // workers are both allowed.
    const struct
    {
        juce::StringArray args;
        bool accepted;
    } cases[] = {
        { { "--channels", "32" }, false },
        { { "--block", "128" }, false },
        { { "--workers", "300" }, false },
        { { "--seconds", "abc" }, false },
        { { "--seconds", "0.05" }, false },
        { { "--inserts", "three" }, false },
        { { "--channels" }, false },
        { { "--frames", "64" }, false },
        { { "--channels", "128", "--block", "256", "--workers", "255", "--seconds", "2.5", "--inserts", "fxchain6" }, true },
        { { "--quick", "--workers", "0" }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        juce::String error;
        const auto options = EngineSoak::readBenchOptions (c.args, error);
        EXPECT_EQ (options.has_value(), c.accepted) << error;
        // The error must be empty exactly when options come back, so a refusal always carries a
        // message and a success never does.
        EXPECT_EQ (error.isEmpty(), c.accepted);
    }
    // The table shows only whether arguments are accepted; this call checks that each value
    // reaches its own field.
    juce::String error;
    const auto options = EngineSoak::readBenchOptions ({ "--channels", "64", "--block", "256", "--workers", "3", "--seconds", "2.5" }, error);
    ASSERT_TRUE (options.has_value());
    EXPECT_EQ (options->onlyChannels, 64);
    EXPECT_EQ (options->onlyBlock, 256);
    EXPECT_EQ (options->onlyWorkers, 3);
    EXPECT_DOUBLE_EQ (options->secondsPerCase, 2.5);
}
