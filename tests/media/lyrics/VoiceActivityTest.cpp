// Where the voice is, over beds made here: espeak-ng speaks two phrases (the first from 6 s, the
// second a pause of over 6 s after it), and under them lies a bed from the song's start or from
// 3 s, to the end, 10, 17 or 30 dB under the voice. Each bed's noise has a seed of its own, so a
// case sounds the same on every run.
#include "media/lyrics/VoiceActivity.h"
#include "media/lyrics/SongAudio.h"
#include "media/lyrics/Transcription.h"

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
    movingNoiseAndChord, ///< noise and a four-note chord, both under a 3 Hz tremolo
    tremoloNoiseAndHeldChord, ///< noise under a 3 Hz tremolo, and a two-note chord held under it
    tremoloNoise,
    steadyNoise,
    fourNoteChord,
    twoNoteChord,
    kick ///< a kick drum on every beat at 120 bpm
};

/** A bed of seconds at 22050 Hz, silent before startSeconds, before its level is set. */
std::vector<float> bedOf (Bed kind, double seconds, double startSeconds, unsigned seed)
{
    std::mt19937 random (seed);
    std::normal_distribution<float> white (0.0f, 1.0f);
    // Pink noise: white noise through the usual three-pole approximation of a -3 dB/octave slope.
    double b0 = 0, b1 = 0, b2 = 0;
    std::vector<float> out ((size_t) (seconds * rateHz));
    for (size_t i = (size_t) (startSeconds * rateHz); i < out.size(); ++i)
    {
        const double t = (double) i / rateHz;
        const double w = white (random);
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        const double pink = 0.2 * (b0 + b1 + b2 + w * 0.1848);
        double four = 0.0;
        for (const double f : { 196.0, 246.9, 293.7, 392.0 })
            four += 0.25 * std::sin (2.0 * pi * f * t);
        const double two = 0.5 * std::sin (2.0 * pi * 196.0 * t) + 0.5 * std::sin (2.0 * pi * 293.7 * t);
        const double tremolo = 0.55 + 0.45 * std::sin (2.0 * pi * 3.0 * t);
        const double beat = std::fmod (t - startSeconds, 0.5);
        switch (kind)
        {
            case Bed::movingNoiseAndChord:
                out[i] = (float) (tremolo * (pink + 0.7 * four));
                break;
            case Bed::tremoloNoiseAndHeldChord:
                out[i] = (float) (tremolo * pink + 0.7 * two);
                break;
            case Bed::tremoloNoise:
                out[i] = (float) (tremolo * pink);
                break;
            case Bed::steadyNoise:
                out[i] = (float) pink;
                break;
            case Bed::fourNoteChord:
                out[i] = (float) four;
                break;
            case Bed::twoNoteChord:
                out[i] = (float) two;
                break;
            case Bed::kick:
                out[i] = (float) (std::sin (2.0 * pi * (50.0 + 100.0 * std::exp (-30.0 * beat)) * beat) * std::exp (-12.0 * beat));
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
// voice, and with a two-note chord held under the tremolo the whole song did: a word was made of
// the bed before the voice, one ran across the pause and one after the voice had ended, and a
// short word sat at the onset of a bed starting before the voice. The voice is found where it
// really starts and ends over every bed, and the recogniser's words, so placed, are fitted to it.
TEST (VoiceActivity, findsTheVoiceAndKeepsWordsToItOverBedsOfEveryKind)
{
    TempFolder temp;
    const auto first = spoken (temp.dir, "first", "the weather today is bright and sunny so we stay");
    const auto second = spoken (temp.dir, "second", "yesterday morning we walked along the river");
    ASSERT_FALSE (first.empty() || second.empty()) << "espeak-ng could not speak (it is one of scripts/packages.txt)";
    const auto [firstOn, firstOff] = soundingSpan (first);
    const auto [secondOn, secondOff] = soundingSpan (second);

    // The voice from 6 s, the second phrase from 16.6 s, the song 3.5 s longer than the voice.
    const double voiceOn = 6.0, secondAt = 16.6;
    const double firstStart = voiceOn - firstOn, secondStart = secondAt - secondOn;
    const double firstEnd = firstStart + firstOff, voiceOff = secondStart + secondOff;
    const double songSeconds = voiceOff + 3.5;
    ASSERT_GT (secondAt - firstEnd, 6.0);
    std::vector<float> voice ((size_t) (songSeconds * rateHz));
    const auto place = [&] (const std::vector<float>& phrase, double at)
    {
        for (size_t i = 0; i < phrase.size() && (size_t) (at * rateHz) + i < voice.size(); ++i)
            voice[(size_t) (at * rateHz) + i] = phrase[i];
    };
    place (first, firstStart);
    place (second, secondStart);
    const double voiceRms = rmsOf (voice, (size_t) (voiceOn * rateHz), (size_t) (firstEnd * rateHz));

    const struct
    {
        Bed kind;
        const char* name;
    } beds[] = { { Bed::movingNoiseAndChord, "noise and chord under a tremolo" },
                 { Bed::tremoloNoiseAndHeldChord, "noise under a tremolo and a held chord" },
                 { Bed::tremoloNoise, "noise under a tremolo" },
                 { Bed::steadyNoise, "steady noise" },
                 { Bed::fourNoteChord, "four-note chord" },
                 { Bed::twoNoteChord, "two-note chord" },
                 { Bed::kick, "kick" } };
    unsigned seed = 0;
    for (const auto& bed : beds)
        for (const double underDb : { 10.0, 17.0, 30.0 })
            for (const double bedStart : { 0.0, 3.0 })
            {
                ++seed;
                SCOPED_TRACE (std::string (bed.name) + ", " + std::to_string ((int) underDb) + " dB under, from "
                              + std::to_string ((int) bedStart) + " s, seed " + std::to_string (seed));
                auto song = bedOf (bed.kind, songSeconds, bedStart, seed);
                // The bed's level against the voice's, each while it sounds.
                const double gain = voiceRms * std::pow (10.0, -underDb / 20.0) / rmsOf (song, (size_t) (bedStart * rateHz), song.size());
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

                // Words as the recogniser placed them over such beds: one at the bed's onset, one
                // made of the bed up to the voice, words of each phrase, one across the pause and
                // one after the voice has ended.
                Line line;
                line.words = { { "at", bedStart + 0.05, bedStart + 0.3 }, { "then", bedStart + 0.19, voiceOn - 0.02 }, { "the", voiceOn, voiceOn + 0.3 }, { "weather", voiceOn + 0.3, voiceOn + 0.7 }, { "stay", firstEnd - 0.4, firstEnd }, { "though", firstEnd + 0.14, secondAt + 0.02 }, { "yesterday", secondAt, secondAt + 0.6 }, { "river", voiceOff - 0.5, voiceOff }, { "that", voiceOff + 0.02, songSeconds - 0.6 } };
                fitWordsToVoice (line, activity);
                juce::StringArray kept;
                for (const auto& part : splitAtPauses (line))
                {
                    EXPECT_EQ (part.start < secondAt - 1.0, part.end < secondAt - 1.0) << "a line runs across the pause";
                    for (const auto& w : part.words)
                    {
                        kept.add (w.text);
                        const bool inFirst = w.start >= voiceOn - 0.05 && w.end <= firstEnd + voiceSlackSeconds;
                        const bool inSecond = w.start >= secondAt - 0.05 && w.end <= voiceOff + voiceSlackSeconds;
                        EXPECT_TRUE (inFirst || inSecond) << "\"" << w.text << "\" at " << w.start << "-" << w.end << " s";
                    }
                }
                for (const auto* word : { "the", "weather", "stay", "yesterday", "river" })
                    EXPECT_TRUE (kept.contains (word)) << word << " was lost: " << kept.joinIntoString (" ");
            }
}
