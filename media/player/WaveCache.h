#pragma once

// The waveform and loudness cache of the media library: the cache files'
// names (cacheFileFor under cacheRoot), their three formats, the analysis
// that makes them (a 64-frame min/max overview, the integrated loudness with
// its 400 ms / 100 ms gated blocks and a Catmull-Rom peak estimate, and a
// coarse preview for long songs) and the loudness memo readLoudness keeps.
// GUI-free. The analysis functions run on any one thread at a time; the cache
// root is guarded, the memo belongs to its caller's thread.
//
// File layouts (little-endian, doubles IEEE 754 binary64):
//   ".zantuwave": tag 0x5A585756, rate (double), frames (int64), n (int64), n bytes
//   ".zxlu":      tag 0x5A584C55, loudness LUFS (double), peak dB (double)
//   ".zxwc":      tag 0x5A585743, frames per column (int32), rate, frames, n, n bytes
// Every pair of bytes is a low then a high value of one column, -127..127.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace PlayerLib
{
constexpr juce::uint32 waveTag = 0x5A585756, loudnessTag = 0x5A584C55, previewTag = 0x5A585743;
constexpr int framesPerWaveBlock = 64;
/** Songs of at least this length get a preview file first. */
constexpr double previewMinSeconds = 240.0;
constexpr int previewMinColumns = 600, previewMaxColumns = 2000, previewMaxReadFrames = 2048;
/** Loudness and peak when nothing passes the gates, or of silence. */
constexpr double silentDb = -100.0;

/** The Player folder recorded when a Media window was built; none before. */
juce::File cacheRoot();
void setCacheRoot (const juce::File& playerFolder);

/** 64-bit hash of text: start 0, hash = 101 * hash + code point, modulo 2^64. */
juce::uint64 cacheHash (const juce::String& text);
/** The cache key of a song: full path "|" size "|" modification ms (0 and 0 when it cannot be examined). */
juce::String cacheKeyFor (const juce::File& song);
/** The song's ".zantuwave" file in ".waveforms" under cacheRoot (under the song's own folder while no root
    is recorded). Its "zxlu" and "zxwc" side files share its folder and name. */
juce::File cacheFileFor (const juce::String& songPath);
juce::File loudnessFileFor (const juce::String& songPath);
juce::File previewFileFor (const juce::String& songPath);

/** A waveform as the cache holds it. */
struct WaveData
{
    std::vector<int8_t> peaks;
    double rate = 0.0;
    int64_t frames = 0;
    int framesPerPair = framesPerWaveBlock;
    bool preview = false;
};

struct Loudness
{
    double lufs = silentDb, peakDb = silentDb;
};

/** The byte a sample extreme becomes: x * 127 rounded half to even, clamped to -127..127. */
int8_t waveByte (float x);

/** Reads a ".zantuwave" file. False (out untouched) for a missing, short or foreign file, or one whose
    byte count is negative, exceeds the rest of the file or is not 2 * ceil(frames / 64). */
bool readWaveFile (const juce::File& file, WaveData& out);
/** Reads a "zxwc" file. False for a missing, short or foreign file or a byte count that is negative, odd
    or larger than the rest of the file. */
bool readPreviewFile (const juce::File& file, WaveData& out);
/** Reads a "zxlu" file; false unless the tag matches and both values are finite. */
bool readLoudnessFile (const juce::File& file, Loudness& out);

/** The main file, else the preview file, of a song; false when neither is usable. */
bool readCachedWaveform (const juce::String& songPath, WaveData& out);

/** Loudness per song path; an entry removed is read again from its file. */
using LoudnessMemo = std::map<juce::String, Loudness>;
/** The memo's values, else the song's "zxlu" file (stored in the memo when usable). ok is lufs > -99;
    false with nothing stored when the file is missing or unusable. */
bool readLoudness (LoudnessMemo& memo, const juce::String& songPath, Loudness& out);

/** ITU-R BS.1770 integrated loudness and a 4x interpolated peak of up to two channels. Allocates only
    the block list; process() allocates nothing else. */
class LoudnessMeter
{
public:
    explicit LoudnessMeter (double rateHz);

    /** Feeds n frames; right may be null (one channel). */
    void process (const float* left, const float* right, int n);

    double integratedLufs() const;
    double peakDb() const;
    /** Mean squares of the 400 ms blocks so far. */
    const std::vector<double>& blocks() const { return blockPowers; }

private:
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
        double run (double x)
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    struct Channel
    {
        Biquad shelf, highPass;
        float p0 = 0, p1 = 0, p2 = 0;
    };

    void peakOf (Channel& c, float x);

    Channel channels[2];
    int subBlockFrames = 1, subBlockFill = 0, subBlocksDone = 0;
    double subBlockSum = 0.0;
    double ring[4] {};
    float peak = 0.0f;
    std::vector<double> blockPowers;
};

/** Returns true when a job must stop (checked before every read). */
using ExitCheck = std::function<bool()>;

/** Reads the whole song, writes the ".zantuwave" file and the "zxlu" file (the loudness one moved into place
    first) for songPath. False, leaving no file, when the reader has no frames, a write fails or exit is asked. */
bool makeFullCache (juce::AudioFormatReader& reader, const juce::String& songPath, const ExitCheck& shouldExit);
/** The preview "zxwc" for songs of 240 s or more: clamp(seconds / 2, 600, 2000) columns, each judged by its
    first 2048 frames at most. False for shorter songs, a failed write or an exit request. */
bool makePreviewCache (juce::AudioFormatReader& reader, const juce::String& songPath, const ExitCheck& shouldExit);

/** The preview's columns and frames per column for a song, as makePreviewCache uses them. */
struct PreviewShape
{
    int columns = 0;
    int framesPerColumn = 0;
};
PreviewShape previewShapeFor (int64_t frames, double rateHz);
} // namespace PlayerLib
