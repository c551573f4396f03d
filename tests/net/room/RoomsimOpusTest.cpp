// What the sender codes decodes in an independent decoder: roomsim writes the
// sender's Opus payloads as an Ogg Opus file, opusdec (opus-tools) decodes it,
// and the 440 Hz left and 1 kHz right tones come back at their frequencies and
// within 1 dB of their levels. Inputs in all three WAV sample formats.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Generates two-second stereo tones, passes them through the roomsim and opusdec command lines,
// and measures what comes back. writeTones builds the input WAV and run executes each tool through
// the shell. readPcm16 then splits the decoded file into two channels for peakHz and rmsDb. The
// steps share state only through files in a temporary directory, so each file must be complete
// before the next command starts. A second test checks the exit codes for unusable input.
enum class WavFormat
{
    pcm16,
    pcm24,
    float32
};

// Appends the low bytes of x, least significant first, as WAV requires: 48000 (0xBB80) in 4 bytes
// becomes 80 BB 00 00.
void put (std::vector<uint8_t>& v, uint32_t x, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        v.push_back ((uint8_t) (x >> (8 * i)));
}

void writeTones (const std::string& path, WavFormat format, int frames)
{
    const int bits = format == WavFormat::pcm16 ? 16 : (format == WavFormat::pcm24 ? 24 : 32);
    std::vector<uint8_t> data;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / 48000.0;
        const double ch[2] = { 0.5 * std::sin (2 * M_PI * 440.0 * t), 0.25 * std::sin (2 * M_PI * 1000.0 * t) };
        for (double x : ch)
        {
            // Going through int32_t keeps the two's complement bits, so put can simply drop the
            // high bytes. At -0.5 the 16-bit value is -16384, 0xFFFFC000, stored as 00 C0.
            if (format == WavFormat::pcm16)
                put (data, (uint32_t) (int32_t) std::lround (x * 32767.0), 2);
            else if (format == WavFormat::pcm24)
                put (data, (uint32_t) (int32_t) std::lround (x * 8388607.0), 3);
            else
            {
                const float f = (float) x;
                uint32_t u;
                // Copies the float's bit pattern; a cast to uint32_t would convert the value
                // instead.
                std::memcpy (&u, &f, 4);
                put (data, u, 4);
            }
        }
    }
    std::vector<uint8_t> file = { 'R', 'I', 'F', 'F' };
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36, plus the samples.
    put (file, (uint32_t) (36 + data.size()), 4);
    // The std::string drops the literal's terminating zero, which would otherwise land in the
    // header.
    for (char c : std::string ("WAVEfmt "))
        file.push_back ((uint8_t) c);
    put (file, 16, 4);
    // Format tag 3 means IEEE float, 1 integer PCM.
    put (file, format == WavFormat::float32 ? 3 : 1, 2);
    put (file, 2, 2);
    put (file, 48000, 4);
    // Bytes per second, then bytes per stereo frame: 288000 and 6 for 24-bit.
    put (file, (uint32_t) (48000 * 2 * bits / 8), 4);
    put (file, (uint32_t) (2 * bits / 8), 2);
    put (file, (uint32_t) bits, 2);
    for (char c : std::string ("data"))
        file.push_back ((uint8_t) c);
    put (file, (uint32_t) data.size(), 4);
    file.insert (file.end(), data.begin(), data.end());
    // The temporary stream closes at the end of this statement, so the file is flushed before
    // roomsim opens it.
    std::ofstream (path, std::ios::binary).write ((const char*) file.data(), (std::streamsize) file.size());
}

/** The left and right channels of a 16-bit stereo WAV. */
bool readPcm16 (const std::string& path, std::vector<double>& left, std::vector<double>& right)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<uint8_t> b ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    // Chunks start after "RIFF", the size and "WAVE". A missing or empty file skips the loop and
    // returns false.
    size_t pos = 12;
    while (pos + 8 <= b.size())
    {
        const uint32_t size = (uint32_t) b[pos + 4] | (uint32_t) b[pos + 5] << 8 | (uint32_t) b[pos + 6] << 16 | (uint32_t) b[pos + 7] << 24;
        if (std::memcmp (b.data() + pos, "data", 4) == 0)
        {
            // Clamped to the bytes present, in case the header declares more data than the file
            // holds.
            const size_t end = std::min (b.size(), pos + 8 + (size_t) size);
            for (size_t i = pos + 8; i + 4 <= end; i += 4)
            {
                // The int16_t cast restores the sign: 00 C0 gives 0xC000, then -16384, then -0.5.
                left.push_back ((int16_t) (b[i] | b[i + 1] << 8) / 32768.0);
                right.push_back ((int16_t) (b[i + 2] | b[i + 3] << 8) / 32768.0);
            }
            return true;
        }
        // RIFF chunks are padded to even length, so a 5-byte body advances 14 bytes.
        pos += 8 + size + (size & 1);
    }
    return false;
}

// Correlates a Hann-windowed stretch with one frequency. The result is not normalised, so compare
// it only between calls with the same n. The caller must ensure that x holds from + n samples.
double magnitudeAt (const std::vector<double>& x, size_t from, size_t n, double hz)
{
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2 * M_PI * (double) i / (double) n); // Hann
        re += x[from + i] * w * std::cos (2 * M_PI * hz * (double) i / 48000.0);
        im += x[from + i] * w * std::sin (2 * M_PI * hz * (double) i / 48000.0);
    }
    return std::sqrt (re * re + im * im);
}

// Scans in 5 Hz steps, then in 0.5 Hz steps around the winner. With a one-second window the Hann
// main lobe reaches only about 2 Hz either side, so test tones should sit on the 5 Hz grid, as 440
// and 1000 do. Silence returns 0.
double peakHz (const std::vector<double>& x, size_t from, size_t n)
{
    double best = 0.0, bestHz = 0.0;
    for (double hz = 200.0; hz <= 2000.0; hz += 5.0)
    {
        const double m = magnitudeAt (x, from, n, hz);
        if (m > best)
        {
            best = m;
            bestHz = hz;
        }
    }
    for (double hz = bestHz - 5.0; hz <= bestHz + 5.0; hz += 0.5)
    {
        const double m = magnitudeAt (x, from, n, hz);
        if (m > best)
        {
            best = m;
            bestHz = hz;
        }
    }
    return bestHz;
}

// Ten times the log of mean power equals twenty times the log of RMS. A 0.5 sine has mean square
// 0.125, about -9.03 dB; silence gives minus infinity.
double rmsDb (const std::vector<double>& x, size_t from, size_t n)
{
    double e = 0.0;
    for (size_t i = from; i < from + n; ++i)
        e += x[i] * x[i];
    return 10.0 * std::log10 (e / (double) n);
}

int run (const std::string& command)
{
    const int status = std::system (command.c_str());
    // -1 can't match an expected exit code, so an abnormal end fails the comparison.
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace

TEST (RoomsimOpus, framesDecodeInAnIndependentDecoder)
{
    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char dirTemplate[] = "/tmp/roomsim-test-XXXXXX";
    ASSERT_NE (::mkdtemp (dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    struct Case
    {
        int kbps;
        double frameMs;
        WavFormat format;
    };
    const Case cases[] = {
        { 64, 10.0, WavFormat::pcm16 },
        { 64, 10.0, WavFormat::pcm24 },
        { 64, 10.0, WavFormat::float32 },
        { 192, 5.0, WavFormat::pcm24 },
        { 192, 5.0, WavFormat::float32 },
    };
    const double leftDb = 20.0 * std::log10 (0.5 / std::sqrt (2.0));
    const double rightDb = 20.0 * std::log10 (0.25 / std::sqrt (2.0));
    int index = 0;
    for (const auto& c : cases)
    {
        const std::string label = std::to_string (c.kbps) + " kbps, " + std::to_string (c.frameMs) + " ms, format " + std::to_string ((int) c.format);
        const std::string in = dir + "/in" + std::to_string (index) + ".wav";
        const std::string coded = dir + "/out" + std::to_string (index) + ".opus";
        const std::string decoded = dir + "/dec" + std::to_string (index) + ".wav";
        ++index;
        writeTones (in, c.format, 96000);
        ASSERT_EQ (run (std::string (ZANTU_ROOMSIM) + " opus --kbps " + std::to_string (c.kbps) + " --frame-ms " + std::to_string (c.frameMs) + " " + in + " " + coded + " > /dev/null"), 0) << label;
        ASSERT_EQ (run ("/usr/bin/opusdec --quiet --rate 48000 " + coded + " " + decoded + " 2> /dev/null"), 0) << label;
        std::vector<double> l, r;
        ASSERT_TRUE (readPcm16 (decoded, l, r)) << label;
        // The measured window ends at sample 72000, so 90000 keeps every index in range while
        // allowing the decoder to return slightly fewer than 96000.
        ASSERT_GE (l.size(), 90000u) << label;
        const size_t from = 24000, n = 48000; // past the encoder's start
        EXPECT_NEAR (peakHz (l, from, n), 440.0, 1.0) << label;
        EXPECT_NEAR (peakHz (r, from, n), 1000.0, 1.0) << label;
        EXPECT_NEAR (rmsDb (l, from, n), leftDb, 1.0) << label;
        EXPECT_NEAR (rmsDb (r, from, n), rightDb, 1.0) << label;
    }
    run ("rm -rf " + dir);
}

TEST (RoomsimOpus, refusesWhatItCannotRead)
{
    char dirTemplate[] = "/tmp/roomsim-test-XXXXXX";
    ASSERT_NE (::mkdtemp (dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    std::ofstream (dir + "/bad.wav") << "not a wav";
    // The exact code matters: a shell that can't find the program returns 127, which must not pass
    // as a refusal.
    EXPECT_EQ (run (std::string (ZANTU_ROOMSIM) + " opus " + dir + "/bad.wav " + dir + "/x.opus 2> /dev/null"), 1);
    EXPECT_EQ (run (std::string (ZANTU_ROOMSIM) + " opus " + dir + "/missing.wav " + dir + "/x.opus 2> /dev/null"), 1);
    // With no file names given, the expected code is 2, distinct from the 1 for unreadable input.
    EXPECT_EQ (run (std::string (ZANTU_ROOMSIM) + " opus --kbps 64 2> /dev/null"), 2);
    run ("rm -rf " + dir);
}
