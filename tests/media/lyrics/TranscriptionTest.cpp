#include "media/lyrics/Transcription.h"
#include "media/lyrics/SongAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <random>

using namespace Karaoke;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// A reader of a made-up signal: any length and rate without a file, and it remembers the
// largest block it was asked for and how many frames it gave.
struct ToneReader final : juce::AudioFormatReader
{
    std::function<float (juce::int64 frame, int channel)> signal;
    int largestRequest = 0;
    juce::int64 framesGiven = 0;

    ToneReader (double rate, juce::int64 frames, int channels, std::function<float (juce::int64, int)> s)
        : juce::AudioFormatReader (nullptr, "tone"), signal (std::move (s))
    {
        sampleRate = rate;
        lengthInSamples = frames;
        numChannels = (unsigned int) channels;
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* dest, int numDest, int startOffset, juce::int64 start, int num) override
    {
        largestRequest = std::max (largestRequest, num);
        framesGiven += num;
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
            {
                auto* out = reinterpret_cast<float*> (dest[c]) + startOffset;
                for (int i = 0; i < num; ++i)
                    out[i] = start + i < lengthInSamples ? signal (start + i, c) : 0.0f;
            }
        return true;
    }
};

double gainDbAt (Biquad q, double frequencyHz, double rateHz)
{
    double peak = 0.0;
    const int settle = (int) rateHz, measure = (int) rateHz;
    for (int i = 0; i < settle + measure; ++i)
    {
        const float y = q.process ((float) std::sin (2.0 * pi * frequencyHz * i / rateHz));
        if (i >= settle)
            peak = std::max (peak, (double) std::abs (y));
    }
    return juce::Decibels::gainToDecibels (peak, -300.0);
}

// The level of one frequency in the samples (Goertzel), as an amplitude.
double levelAt (const std::vector<float>& s, double frequencyHz, double rateHz)
{
    const double w = 2.0 * pi * frequencyHz / rateHz;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        re += s[i] * std::cos (w * (double) i);
        im += s[i] * std::sin (w * (double) i);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (double) s.size();
}
} // namespace

TEST (SongAudio, FiltersKeepTheVoiceBand)
{
    EXPECT_NEAR (gainDbAt (Biquad::highPass (120.0, 48000.0), 120.0, 48000.0), -3.0, 0.1);
    EXPECT_LT (gainDbAt (Biquad::highPass (120.0, 48000.0), 30.0, 48000.0), -20.0);
    EXPECT_NEAR (gainDbAt (Biquad::highPass (120.0, 48000.0), 1000.0, 48000.0), 0.0, 0.1);
    EXPECT_NEAR (gainDbAt (Biquad::lowPass (7000.0, 48000.0), 7000.0, 48000.0), -3.0, 0.1);
    EXPECT_NEAR (gainDbAt (Biquad::lowPass (7000.0, 44100.0), 1000.0, 44100.0), 0.0, 0.1);

    // A file at 16 kHz is only high-passed: 7 kHz keeps its level beside 1 kHz.
    ToneReader tones (16000.0, 32000, 1, [] (juce::int64 i, int)
                      { return (float) (0.3 * std::sin (2 * pi * 1000 * i / 16000.0) + 0.3 * std::sin (2 * pi * 7000 * i / 16000.0)); });
    const auto out = decodeForRecognition (tones, {});
    const std::vector<float> tail (out.begin() + 8000, out.end());
    EXPECT_NEAR (juce::Decibels::gainToDecibels (levelAt (tail, 7000, 16000) / levelAt (tail, 1000, 16000)), 0.0, 0.3);
}

TEST (SongAudio, ResamplesToSixteenKilohertzAndNormalises)
{
    const std::pair<double, juce::int64> cases[] = { { 44100.0, 44100 * 3 + 7 }, { 48000.0, 100001 }, { 22050.0, 12345 }, { 16000.0, 16000 }, { 8000.0, 5000 }, { 96000.0, 200000 } };
    for (const auto& [rate, frames] : cases)
    {
        for (int channels : { 1, 2 })
        {
            ToneReader reader (rate, frames, channels, [rate = rate] (juce::int64 i, int c)
                               { return (float) ((c == 0 ? 0.2 : 0.1) * std::sin (2 * pi * 440 * i / rate)); });
            const auto out = decodeForRecognition (reader, {});
            EXPECT_EQ (out.size(), (size_t) std::floor ((double) frames / (rate / 16000.0))) << rate;
            float peak = 0.0f;
            for (auto x : out)
            {
                ASSERT_TRUE (std::isfinite (x));
                peak = std::max (peak, std::abs (x));
            }
            EXPECT_NEAR (peak, 0.891f, 1e-4f) << rate;
        }
    }

    // Blocks join without a seam: a 440 Hz tone keeps its level and never jumps.
    ToneReader tone (44100.0, 44100 * 4, 1, [] (juce::int64 i, int)
                     { return (float) (0.5 * std::sin (2 * pi * 440 * i / 44100.0)); });
    const auto out = decodeForRecognition (tone, {});
    // (The high-pass overshoots by about 10 % as the tone starts, which sets the peak.)
    float firstHalf = 0.0f, secondHalf = 0.0f, largestStep = 0.0f;
    for (size_t i = 16000; i + 16000 < out.size(); ++i)
    {
        auto& half = i < out.size() / 2 ? firstHalf : secondHalf;
        half = std::max (half, std::abs (out[i]));
        largestStep = std::max (largestStep, std::abs (out[i] - out[i - 1]));
    }
    EXPECT_NEAR (firstHalf, 0.891f / 1.10f, 0.02f);
    EXPECT_NEAR (firstHalf, secondHalf, 0.002f);
    EXPECT_LT (largestStep, 0.891f * 2.0f * (float) pi * 440.0f / 16000.0f * 1.05f);

    ToneReader silent (48000.0, 48000, 1, [] (juce::int64, int)
                       { return 0.0f; });
    for (auto x : decodeForRecognition (silent, {}))
        ASSERT_EQ (x, 0.0f);
    ToneReader broken (48000.0, 48000, 1, [] (juce::int64 i, int)
                       { return i == 100 ? std::nanf ("") : 0.1f; });
    for (auto x : decodeForRecognition (broken, {}))
        ASSERT_TRUE (std::isfinite (x));
}

TEST (SongAudio, DecodesTwentyMinutesInBlocks)
{
    // 25 minutes at 96 kHz stereo: held whole, the first 20 minutes were 880 MB of samples.
    const double rate = 96000.0;
    ToneReader reader (rate, (juce::int64) (rate * 60 * 25), 2, [] (juce::int64 i, int)
                       { return (float) ((i % 96) < 48 ? 0.25 : -0.25); });
    const auto out = decodeForRecognition (reader, {});
    EXPECT_EQ (out.size(), (size_t) (16000 * 60 * 20));
    EXPECT_EQ (reader.framesGiven, (juce::int64) (rate * 60 * 20));
    EXPECT_LE (reader.largestRequest, 65536);
    EXPECT_LE (out.capacity() * sizeof (float), (size_t) 150 * 1024 * 1024);

    int asked = 0;
    EXPECT_TRUE (decodeForRecognition (reader, [&asked]
                                       { return ++asked > 3; })
                     .empty());
}

TEST (Transcription, SplitsLongSongsInAQuietSpot)
{
    std::mt19937 random (66);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> s (640000);
    for (auto& x : s)
        x = noise (random);
    EXPECT_EQ (splitPointFor (s), s.size());
    s.push_back (0.1f);
    EXPECT_LT (splitPointFor (s), s.size());

    s.resize (16000 * 60);
    for (auto& x : s)
        x = noise (random);
    std::fill (s.begin() + 480000, s.begin() + 481600, 0.0f); // 100 ms of silence at 30 s
    EXPECT_NEAR ((double) splitPointFor (s) / 16000.0, 30.05, 0.1);
}

TEST (Transcription, VotesOnFewLoudWindowsFarApart)
{
    EXPECT_TRUE (voteWindowStarts (std::vector<float> (128000, 0.5f)).empty());
    EXPECT_EQ (voteWindowStarts (std::vector<float> (128001, 0.5f)), std::vector<size_t> { 0 });

    // Five minutes getting louder: the loudest window (the short last one) first, none closer
    // than 30 s to another.
    std::vector<float> s (16000 * 300);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (float) i / (float) s.size() * (i % 2 == 0 ? 1.0f : -1.0f);
    const auto starts = voteWindowStarts (s);
    ASSERT_EQ (starts.size(), 4u);
    EXPECT_EQ (starts[0], 4640000u);
    for (size_t a = 0; a < starts.size(); ++a)
        for (size_t b = a + 1; b < starts.size(); ++b)
            EXPECT_GE (starts[a] > starts[b] ? starts[a] - starts[b] : starts[b] - starts[a], 480000u);
}

TEST (Transcription, TellsNoiseFromSinging)
{
    const std::pair<const char*, bool> cases[] = {
        { "", true },
        { "   ", true },
        { "(music)", true },
        { " [Applause] ", true },
        { "\xe2\x99\xaa \xe2\x99\xab", true },
        { "- - .", true },
        { "***", true },
        { "hello", false },
        { "(music) la", false },
        { "[x", false },
        { "la -", false },
    };
    for (const auto& [text, noise] : cases)
        EXPECT_EQ (isNoiseText (juce::String (juce::CharPointer_UTF8 (text))), noise) << text;
}

TEST (Transcription, AssemblesWordsFromPieces)
{
    Segment s;
    s.text = " It's a day";
    s.pieces = { { " It", 100, 120 }, { "'s", 120, 130 }, { "  ", 130, 131 }, { " a", 140, 150 }, { " day", 150, 200 } };
    auto line = lineFromSegment (s, 10.0);
    ASSERT_TRUE (line.has_value());
    ASSERT_EQ (line->words.size(), 3u);
    EXPECT_EQ (line->words[0].text, "It's");
    EXPECT_DOUBLE_EQ (line->words[0].start, 11.0);
    EXPECT_DOUBLE_EQ (line->words[0].end, 11.3);
    EXPECT_DOUBLE_EQ (line->start, 11.0);
    EXPECT_DOUBLE_EQ (line->end, 12.0);

    // No leading space on the first piece still starts a word.
    s.pieces = { { "la", 0, 10 }, { "la", 10, 20 } };
    line = lineFromSegment (s, 0.0);
    ASSERT_TRUE (line.has_value());
    EXPECT_EQ (joinWords (line->words), "lala");

    s.noSpeechProbability = 0.61f;
    EXPECT_FALSE (lineFromSegment (s, 0.0).has_value());
    s.noSpeechProbability = 0.0f;
    s.pieces = { { " -", 0, 10 }, { " -", 10, 20 } };
    EXPECT_FALSE (lineFromSegment (s, 0.0).has_value()) << "words that join to hyphens";
    s.text = "(music)";
    s.pieces = { { " la", 0, 10 } };
    EXPECT_FALSE (lineFromSegment (s, 0.0).has_value());
}

// Over a bed of noise the recogniser gave a "word" from the song's start to the voice, an MP3's
// last word ran to the song's end, and a word that ran across a pause kept both ends because
// there was voice at each: a word's span is the voice's.
TEST (Transcription, wordsAreFittedToTheVoiceUnderThemAndThoseWithoutOneAreDropped)
{
    // 10 s at 16 kHz: a bed of noise 30 dB under a 300 Hz "voice" from 3 s to 4 s and 6 s to 6.5 s.
    std::mt19937 random (11);
    std::normal_distribution<float> noise (0.0f, 0.01f);
    std::vector<float> samples (160000);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double t = (double) i / 16000.0;
        const bool voice = (t >= 3.0 && t < 4.0) || (t >= 6.0 && t < 6.5);
        samples[i] = noise (random) + (voice ? 0.45f * (float) std::sin (2.0 * pi * 300.0 * t) : 0.0f);
    }
    const VoiceActivity voice (samples);
    EXPECT_NEAR (voice.bedDb(), -40.0, 1.5);
    ASSERT_TRUE (voice.voiceWithin (2.0, 5.0).has_value());
    EXPECT_NEAR (voice.voiceWithin (2.0, 5.0)->first, 3.0, 0.011);
    EXPECT_NEAR (voice.voiceWithin (2.0, 5.0)->second, 4.0, 0.011);
    EXPECT_FALSE (voice.voiceWithin (4.2, 5.8).has_value());
    EXPECT_FALSE (voice.voiceWithin (5.0, 4.0).has_value());
    EXPECT_FALSE (voice.voiceWithin (std::nan (""), 4.0).has_value());

    const struct
    {
        Word heard;
        bool kept;
        double start, end;
    } cases[] = {
        { { "intro", 0.0, 3.3 }, true, 3.0, 3.3 }, // from the song's start to the voice: trimmed
        { { "early", 2.8, 3.2 }, true, 3.0, 3.2 }, // before the voice by less than the slack: starts with it
        { { "held", 3.3, 3.9 }, true, 3.3, 3.9 }, // inside the voice: as heard
        { { "late", 3.9, 4.1 }, true, 3.9, 4.1 }, // off by less than the slack: as heard
        { { "after", 4.1, 4.6 }, false, 0, 0 }, // in the bed just after the voice: nothing of it is heard
        { { "noise", 4.3, 5.7 }, false, 0, 0 }, // no voice under it
        { { "bridge", 4.0, 6.2 }, true, 6.0, 6.2 }, // across the pause into the next voice: that voice's
        { { "across", 3.5, 6.1 }, true, 3.5, 4.0 }, // across the pause, mostly before it: the first voice's
        { { "tail", 6.1, 9.9 }, true, 6.1, 6.5 }, // runs on to the end: trimmed
    };
    Line line;
    for (const auto& c : cases)
        line.words.push_back (c.heard);
    fitWordsToVoice (line, voice);
    size_t k = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.heard.text);
        if (! c.kept)
            continue;
        ASSERT_LT (k, line.words.size());
        EXPECT_EQ (line.words[k].text, c.heard.text);
        EXPECT_NEAR (line.words[k].start, c.start, 0.011);
        EXPECT_NEAR (line.words[k].end, c.end, 0.011);
        ++k;
    }
    EXPECT_EQ (k, line.words.size());
    EXPECT_NEAR (line.start, 3.0, 0.011);
    EXPECT_NEAR (line.end, 6.5, 0.011);
}

// Two phrases 6 s apart in one recognised segment made one karaoke line.
TEST (Transcription, aPauseOfMoreThanASecondAndAHalfEndsALine)
{
    const auto lineOf = [] (std::initializer_list<Word> words)
    {
        Line l;
        l.words = words;
        return l;
    };
    const auto texts = [] (const std::vector<Line>& lines)
    {
        juce::StringArray out;
        for (const auto& l : lines)
            out.add (joinWords (l.words) + "@" + juce::String (l.start, 1) + "-" + juce::String (l.end, 1));
        return out.joinIntoString (" | ");
    };
    const struct
    {
        Line line;
        const char* lines;
    } cases[] = {
        { lineOf ({ { "one", 1.0, 1.4 }, { "two", 1.5, 2.0 }, { "three", 8.0, 8.5 } }), "one two@1.0-2.0 | three@8.0-8.5" },
        { lineOf ({ { "one", 1.0, 1.4 }, { "two", 2.9, 3.2 } }), "one two@1.0-3.2" }, // 1.5 s exactly: one line
        { lineOf ({ { "one", 1.0, 1.4 }, { "two", 2.95, 3.2 } }), "one@1.0-1.4 | two@3.0-3.2" },
        { lineOf ({ { "(breath)", 0.0, 0.5 }, { "word", 4.0, 4.5 } }), "word@4.0-4.5" }, // a part that is noise
        { lineOf ({ { "aaaaaaaaaa", 0.0, 0.1 }, { "bbbbbbbbbb", 0.1, 0.2 }, { "cccccccccc", 0.2, 0.3 }, { "dddddddddd", 0.3, 0.4 } }),
          "aaaaaaaaaa bbbbbbbbbb cccccccccc@0.0-0.3 | dddddddddd@0.3-0.4" }, // 43 characters: cut between words
        { lineOf ({}), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (texts (splitAtPauses (c.line)), c.lines);
}
