// Where the voice is, over beds made here: espeak-ng speaks two phrases 6 s apart, and under
// them lies a bed that starts before the voice and runs to the end: pink noise under a 3 Hz
// tremolo with a chord, steady pink noise, or a chord alone, about 10 dB under the voice.
#include "media/lyrics/VoiceActivity.h"
#include "media/lyrics/SongAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Karaoke;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double rateHz = 22050.0;

struct TempFolder
{
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zantu-voice", "");
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
};

/** espeak-ng's speech of text at 22050 Hz, mono; empty when it could not be made. */
std::vector<float> spoken (const juce::File& folder, const juce::String& name, const juce::String& text)
{
    const auto file = folder.getChildFile (name + ".wav");
    juce::ChildProcess p;
    if (! (p.start ({ "espeak-ng", "-v", "en-us", "-s", "140", "-w", file.getFullPathName(), text }, 0) && p.waitForProcessToFinish (60000)
           && p.getExitCode() == 0))
        return {};
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr || reader->sampleRate != rateHz)
        return {};
    juce::AudioBuffer<float> audio (1, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, false);
    return { audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples() };
}

/** The first and last sample above 0.02 (seconds). */
std::pair<double, double> soundingSpan (const std::vector<float>& s)
{
    std::pair<double, double> span { -1.0, -1.0 };
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs (s[i]) > 0.02f)
        {
            if (span.first < 0.0)
                span.first = (double) i / rateHz;
            span.second = (double) i / rateHz;
        }
    return span;
}

double rmsOf (const std::vector<float>& s, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) s[i] * s[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

enum class Bed
{
    movingNoiseAndChord,
    steadyNoise,
    chord
};

/** A bed of seconds at 22050 Hz, before its level is set. */
std::vector<float> bedOf (Bed kind, double seconds, unsigned seed)
{
    std::mt19937 random (seed);
    std::normal_distribution<float> white (0.0f, 1.0f);
    // Pink noise: white noise through the usual three-pole approximation of a -3 dB/octave slope.
    double b0 = 0, b1 = 0, b2 = 0;
    std::vector<float> out ((size_t) (seconds * rateHz));
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = (double) i / rateHz;
        const double w = white (random);
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        const double pink = 0.2 * (b0 + b1 + b2 + w * 0.1848);
        double chord = 0.0;
        for (const double f : { 196.0, 246.9, 293.7, 392.0 })
            chord += 0.25 * std::sin (2.0 * pi * f * t);
        const double tremolo = 0.55 + 0.45 * std::sin (2.0 * pi * 3.0 * t);
        switch (kind)
        {
            case Bed::movingNoiseAndChord:
                out[i] = (float) (tremolo * (pink + 0.7 * chord));
                break;
            case Bed::steadyNoise:
                out[i] = (float) pink;
                break;
            case Bed::chord:
                out[i] = (float) chord;
                break;
        }
    }
    return out;
}

/** The song as the recogniser gets it: the samples written as a WAV and read back. */
std::vector<float> forRecognition (const juce::File& folder, const std::vector<float>& song)
{
    const auto file = folder.getChildFile ("song.wav");
    file.deleteFile();
    {
        std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (out.get(), rateHz, 1, 32, {}, 0));
        if (writer == nullptr)
            return {};
        out.release();
        const float* channels[] = { song.data() };
        writer->writeFromFloatArrays (channels, 1, (int) song.size());
    }
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
    return reader != nullptr ? decodeForRecognition (*reader, {}) : std::vector<float> {};
}
} // namespace

// Over a bed that moves (noise and a chord under a 3 Hz tremolo) its loud moments counted as
// voice: the quietest tenth of the frames is the tremolo's trough, and its crests stand 6 dB
// above it. Voice is now what rises in the speech band over the bed's own spectrum, however
// loud the bed is at that moment, and stays for a few frames.
TEST (VoiceActivity, findsTheVoiceAndNothingElseOverBedsOfEveryKind)
{
    TempFolder temp;
    const auto first = spoken (temp.dir, "first", "the weather today is bright and sunny");
    const auto second = spoken (temp.dir, "second", "yesterday morning we walked along the river");
    if (first.empty() || second.empty())
        GTEST_SKIP() << "espeak-ng could not speak";
    const auto [firstOn, firstOff] = soundingSpan (first);
    const auto [secondOn, secondOff] = soundingSpan (second);

    // The first phrase from 3 s, the second 6 s after its end, the song 3 s longer.
    const double firstStart = 3.0, secondStart = firstStart + firstOff + 6.0;
    const double songSeconds = secondStart + (double) second.size() / rateHz + 3.0;
    std::vector<float> voice ((size_t) (songSeconds * rateHz));
    const auto place = [&] (const std::vector<float>& phrase, double at)
    {
        std::copy (phrase.begin(), phrase.end(), voice.begin() + (ptrdiff_t) (at * rateHz));
    };
    place (first, firstStart);
    place (second, secondStart);
    const double voiceOn = firstStart + firstOn, firstEnd = firstStart + firstOff;
    const double secondAt = secondStart + secondOn, voiceOff = secondStart + secondOff;
    const double voiceRms = rmsOf (voice, (size_t) (voiceOn * rateHz), (size_t) (firstEnd * rateHz));

    const unsigned seed = std::random_device {}();
    SCOPED_TRACE ("noise seed " + std::to_string (seed));
    const struct
    {
        Bed kind;
        const char* name;
    } beds[] = { { Bed::movingNoiseAndChord, "moving noise and chord" }, { Bed::steadyNoise, "steady noise" }, { Bed::chord, "chord" } };
    for (const auto& bed : beds)
    {
        SCOPED_TRACE (bed.name);
        auto song = bedOf (bed.kind, songSeconds, seed);
        // The bed 10 dB under the voice, by their levels while each sounds.
        const double gain = voiceRms * std::pow (10.0, -10.0 / 20.0) / rmsOf (song, 0, song.size());
        for (size_t i = 0; i < song.size(); ++i)
            song[i] = (float) (gain * song[i]) + voice[i];
        const auto samples = forRecognition (temp.dir, song);
        ASSERT_FALSE (samples.empty());
        const VoiceActivity activity (samples);

        const auto before = activity.voiceWithin (0.0, voiceOn - 0.1);
        EXPECT_FALSE (before.has_value()) << "voice in the bed before the voice, from " << before->first << " s";
        const auto pause = activity.voiceWithin (firstEnd + 0.2, secondAt - 0.2);
        EXPECT_FALSE (pause.has_value()) << "voice in the pause, from " << pause->first << " to " << pause->second << " s";
        const auto after = activity.voiceWithin (voiceOff + 0.2, songSeconds);
        EXPECT_FALSE (after.has_value()) << "voice after the voice, from " << after->first << " s";
        // Most of each phrase is heard as voice, and heard from its start to its end.
        for (const auto& [on, off] : { std::pair { voiceOn, firstEnd }, std::pair { secondAt, voiceOff } })
        {
            EXPECT_GT (activity.voicedSecondsWithin (on, off), 0.5 * (off - on)) << "the phrase from " << on << " s";
            const auto heard = activity.voiceWithin (on - 0.1, off + 0.1);
            ASSERT_TRUE (heard.has_value());
            EXPECT_NEAR (heard->first, on, 0.15);
            EXPECT_NEAR (heard->second, off, 0.25);
        }
    }
}
