#pragma once

// The speech recogniser under the transcription job: a back end loads its
// model once, detects the spoken language of a window and transcribes a run
// of 16 kHz mono samples into segments of timed pieces. Engine thread only.

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

namespace Karaoke
{
/** One recognised piece of text; times in hundredths of a second from the first sample given. */
struct Piece
{
    juce::String text; ///< a piece that begins a word starts with a space
    int64_t t0 = 0;
    int64_t t1 = 0;
};

/** One recognised stretch of speech: at most one lyric line. */
struct Segment
{
    juce::String text;
    float noSpeechProbability = 0.0f;
    std::vector<Piece> pieces;
};

class Recogniser
{
public:
    virtual ~Recogniser() = default;

    /** Loads the model unless it is loaded already; false when there is none to load. */
    virtual bool load() = 0;
    /** Frees the model; the next load loads it again. */
    virtual void unload() {}

    virtual bool knowsLanguage (const juce::String& code) const = 0;
    /** Language code to probability for the window; empty when detection failed. */
    virtual std::map<juce::String, float> detectLanguage (const float* samples, int count) = 0;

    struct Pass
    {
        std::function<bool()> shouldAbort; ///< asked between chunks; true stops the pass
        std::function<void (int percent)> progress; ///< 0 to 100
    };
    /** Recognises the samples in language (empty: detect it, and set it to what was found).
        False when the pass failed or was stopped; segments then hold what was found before. */
    virtual bool transcribe (const float* samples, int count, juce::String& language, const Pass& pass,
                             std::vector<Segment>& segments) = 0;
};
} // namespace Karaoke
