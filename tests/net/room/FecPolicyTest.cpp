// The loss the room's encoder is told to expect, judged by what a listener gets: the room's
// standard profile over a link losing 10 and 20 % of its packets, decoded by libopus on its
// own, on espeak-ng speech and on synthetic music; and roomsim's profile verb, which prints
// the same figures.

#include "net/orvixlink/Handle.h"
#include "net/orvixlink/room/AudioCodec.h"
#include "tests/net/support/LossTrial.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace tamzo::orvixlink;
using tamzo::orvixlink::testing::Copies;
using tamzo::orvixlink::testing::runLossTrial;

namespace
{
std::string temporaryFolder()
{
    char pattern[] = "/tmp/zantu-fec-XXXXXX";
    const char* made = ::mkdtemp (pattern);
    return made != nullptr ? made : "";
}

int run (const std::string& command)
{
    const int status = std::system (command.c_str());
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

std::string output (const std::string& command)
{
    std::string text;
    if (FILE* p = ::popen (command.c_str(), "r"))
    {
        char chunk[4096];
        size_t n = 0;
        while ((n = std::fread (chunk, 1, sizeof chunk, p)) > 0)
            text.append (chunk, n);
        ::pclose (p);
    }
    return text;
}

/** Ten seconds of espeak-ng speech as 48 kHz stereo floats (sox converts), empty on failure. */
std::vector<float> speechSignal (const std::string& folder)
{
    const std::string voice = folder + "/voice.wav", raw = folder + "/speech.f32";
    const std::string text = "The quick brown fox jumps over the lazy dog. We walked along the river yesterday morning, and the "
                             "weather was bright and sunny. Please call Stella and ask her to bring these things with her.";
    if (run ("espeak-ng -v en-us -s 150 -w " + voice + " '" + text + "'") != 0
        || run ("sox " + voice + " -t f32 -r 48000 -c 2 " + raw) != 0)
        return {};
    std::ifstream in (raw, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    std::vector<float> out (bytes.size() / sizeof (float));
    std::memcpy (out.data(), bytes.data(), out.size() * sizeof (float));
    out.resize (std::min (out.size(), (size_t) 2 * 480000));
    return out;
}
} // namespace

TEST (FecPolicy, theKeptExpectedLossKeepsMusicInItsLayerAndSpeechNoWorse)
{
    // Pins the cap on the expected loss where it matters, under the full-delay application
    // (no room quality runs it now; a codec setting may): handing the encoder the measured
    // loss moved music from the music layer to the hybrid one at 10 % and more, where it lost
    // 6.7 dB of SNR (4.4 at 20 %); capped it stays in its layer, and speech keeps what it had
    // with none.
    const std::string folder = temporaryFolder();
    ASSERT_FALSE (folder.empty());
    const auto speech = speechSignal (folder);
    ASSERT_GT (speech.size(), (size_t) 2 * 48000 * 5) << "espeak-ng and sox made no speech";
    const auto music = tamzo::orvixlink::testing::musicSignal (10.0);
    CodecSettings standard = qualityCodec (0);
    standard.lowDelay = 0;
    for (const double loss : { 10.0, 20.0 })
    {
        const int measured = (int) loss, kept = encoderExpectedLossPercent (measured);
        EXPECT_LE (kept, largestMusicLayerLossPercent);
        for (const auto* signal : { &music, &speech })
        {
            const bool isMusic = signal == &music;
            SCOPED_TRACE (std::string (isMusic ? "music" : "speech") + " at " + std::to_string (measured) + " % loss");
            const auto withKept = runLossTrial (*signal, standard, kept, loss, 7);
            const auto withMeasured = runLossTrial (*signal, standard, measured, loss, 7);
            const auto withNone = runLossTrial (*signal, standard, 0, loss, 7);
            EXPECT_EQ (withKept.musicLayerOnly, withKept.packets);
            // Against an expected loss of 0 the kept one gains music 0.6 to 0.7 dB and speech
            // -0.2 to 0.4 dB (means of six seeds); a seed's own figure scatters more.
            EXPECT_GE (withKept.independent.snrDb, withNone.independent.snrDb - (isMusic ? 0.5 : 1.0));
            if (isMusic)
            {
                EXPECT_EQ (withMeasured.musicLayerOnly, 0) << "the measured loss no longer moves music out of its layer";
                EXPECT_GT (withKept.independent.snrDb, withMeasured.independent.snrDb + 3.0);
                EXPECT_GT (withKept.independent.lowDb, withMeasured.independent.lowDb + 3.0);
            }
        }
    }
    std::system (("rm -rf " + folder).c_str());
}

TEST (FecPolicy, theStandardProfilesLowDelayKeepsWhatTheFullDelayApplicationGave)
{
    // Measures the standard profile against the full-delay application it ran before, both
    // sending the previous payload along and expecting the capped loss, through libopus's own
    // decoder: 8 ms less round trip in the codec (look-ahead 2.5 ms against 6.5 ms each way),
    // the full-delay one never carried FEC, and the SNR stays within a decibel or so at 0, 5,
    // 10 and 20 % loss on music and speech (means of six seeds: -0.8 to +0.1 dB).
    const std::string folder = temporaryFolder();
    ASSERT_FALSE (folder.empty());
    const auto speech = speechSignal (folder);
    ASSERT_GT (speech.size(), (size_t) 2 * 48000 * 5) << "espeak-ng and sox made no speech";
    const auto music = tamzo::orvixlink::testing::musicSignal (10.0);
    const CodecSettings after = qualityCodec (0);
    CodecSettings before = after;
    before.lowDelay = 0;
    for (const double loss : { 0.0, 5.0, 10.0, 20.0 })
    {
        const int expected = encoderExpectedLossPercent ((int) loss);
        for (const auto* signal : { &music, &speech })
        {
            SCOPED_TRACE (std::string (signal == &music ? "music" : "speech") + " at " + std::to_string ((int) loss) + " % loss");
            const auto withLowDelay = runLossTrial (*signal, after, expected, loss, 7, Copies::played);
            const auto withFullDelay = runLossTrial (*signal, before, expected, loss, 7, Copies::played);
            EXPECT_EQ (withLowDelay.lookaheadSamples, 120);
            EXPECT_EQ (withFullDelay.lookaheadSamples, 312);
            EXPECT_EQ (withFullDelay.withFec, 0);
            EXPECT_EQ (withLowDelay.withFec, 0);
            if (loss > 0.0)
            {
                EXPECT_GT (withLowDelay.recoveredByRedundancy, withLowDelay.lost / 2);
            }
            EXPECT_GE (withLowDelay.independent.snrDb, withFullDelay.independent.snrDb - 1.5);
            EXPECT_GE (withLowDelay.program.snrDb, withFullDelay.program.snrDb - 1.5);
        }
    }
    std::system (("rm -rf " + folder).c_str());
}

TEST (FecPolicy, monoContentIsCodedAsOneChannelAsTheRoomCodesIt)
{
    // The room's sender codes content its detector finds mono as one channel, which spends the
    // whole rate on it: the trial (and roomsim profile through it) codes so too. (It coded every
    // input as stereo, so speech read 19.8 dB where the room's own sender gives 22.3.)
    const auto music = tamzo::orvixlink::testing::musicSignal (4.0);
    auto mono = music;
    for (size_t i = 0; i + 1 < mono.size(); i += 2)
        mono[i + 1] = mono[i];
    auto leftOnly = music;
    for (size_t i = 0; i + 1 < leftOnly.size(); i += 2)
        leftOnly[i + 1] = 0.0f;
    const struct
    {
        const char* name;
        const std::vector<float>* signal;
        bool mono;
    } cases[] = { { "stereo music", &music, false }, { "the same in both channels", &mono, true }, { "the right channel silent", &leftOnly, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto trial = runLossTrial (*c.signal, qualityCodec (0), 0, 0.0, 7);
        ASSERT_GT (trial.packets, 100);
        // The detector goes mono after a second of mono content (100 frames of 10 ms).
        if (c.mono)
            EXPECT_GE (trial.monoPackets, trial.packets - 101);
        else
            EXPECT_EQ (trial.monoPackets, 0);
    }
}

TEST (RoomsimProfile, printsTheShareOfPacketsWithFecAndTheLostFramesSnr)
{
    // The full-delay application carries FEC when the encoder is told to expect 10 % loss, and
    // the room's own policy keeps it in the music layer; the profiles' restricted low delay
    // never carries any, and a lost packet whose successor arrives is played from its copy;
    // every run names the codec's round trip and the lost frames' SNR.
    const struct
    {
        const char* arguments;
        const char* expected;
    } cases[] = {
        { "--quality standard --loss 10 --expected 10 --low-delay 0", "music layer only 0.0 %" },
        { "--quality standard --loss 10 --low-delay 0", "with FEC 0.0 %, music layer only 100.0 %" },
        { "--quality standard --loss 10 --expected 10", "with FEC 0.0 %, music layer only 100.0 %" },
        { "--quality standard --loss 10", "round trip in the codec 25.0 ms: 10 ms frames and 2.5 ms look-ahead each way" },
        { "--quality standard --loss 10 --low-delay 0", "round trip in the codec 33.0 ms" },
        { "--quality high --loss 10 --expected 10", "with FEC 0.0 %" },
        { "--quality standard --loss 10 --no-copies", "restored from the next packet's copy 0, from FEC 0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        const auto text = output (std::string (ZANTU_ROOMSIM) + " profile --seconds 4 " + c.arguments);
        EXPECT_NE (text.find (c.expected), std::string::npos) << text;
        EXPECT_NE (text.find ("program's decoder: SNR "), std::string::npos) << text;
        EXPECT_NE (text.find (", lost frames "), std::string::npos) << text;
    }
    const auto fec = output (std::string (ZANTU_ROOMSIM) + " profile --seconds 4 --quality standard --loss 10 --expected 10 --low-delay 0");
    const auto at = fec.find ("with FEC ");
    ASSERT_NE (at, std::string::npos);
    EXPECT_GT (std::atof (fec.c_str() + at + 9), 40.0) << fec;
    EXPECT_EQ (run (std::string (ZANTU_ROOMSIM) + " profile --quality medium >/dev/null 2>&1"), 2);
    EXPECT_EQ (run (std::string (ZANTU_ROOMSIM) + " profile --low-delay 2 >/dev/null 2>&1"), 2);
}
