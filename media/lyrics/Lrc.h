#pragma once

// The lyric sheet of one song and its LRC text with word timing: what the
// lyrics engine writes when a song is made and what the lyric views read.
// Pure functions; any thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace Karaoke
{
/** One sung word or syllable run; never empty, without surrounding white space. */
struct Word
{
    juce::String text;
    double start = 0.0; ///< seconds from the start of the song
    double end = 0.0;
};

/** One lyric line as shown on one row; a line read or recognised has at least one word. */
struct Line
{
    double start = 0.0;
    double end = 0.0;
    std::vector<Word> words;
};

/** The lyric sheet of one song; complete is false while only its first part is made. */
struct Lyrics
{
    juce::String title;
    juce::String artist;
    bool complete = true;
    std::vector<Line> lines;
};

/** Reads "m:s.cc" (any number of minute digits, seconds may be 60 or more); false for anything else. */
bool parseLrcTime (const juce::String& text, double& seconds);
/** "%02d:%02d.%02d" to the nearest hundredth; negative times give 00:00.00; minutes are not capped. */
juce::String formatLrcTime (double seconds);

/** Never fails: what it does not understand it skips. */
Lyrics parseLrc (const juce::String& text);
/** The sheet as LRC text with "\n" line ends; "<", ">" in words and line breaks in the tags are replaced. */
juce::String writeLrc (const Lyrics& lyrics);
/** The words' texts joined with single spaces. */
juce::String joinWords (const std::vector<Word>& words);
} // namespace Karaoke
