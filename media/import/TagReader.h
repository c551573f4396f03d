#pragma once

// Tag and duration reading for songs that entered the library without them:
// the metadata names tried for each field, the reading of one file through
// the player's formats (with the MP4 header fallback for videos no format
// opens) and the tag job's loop. Any one thread per format manager.

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace PlayerLib
{
/** Longest tag text that reaches the library; longer values are cut. */
constexpr int maxTagLength = 1024;

struct TagResult
{
    juce::String key, title, artist, album, genre;
    double seconds = 0.0;
};

/** Metadata names for each field, tried in order. */
const juce::StringArray& titleTagNames();
const juce::StringArray& artistTagNames();
const juce::StringArray& albumTagNames();
const juce::StringArray& genreTagNames();

/** The first non-empty trimmed value whose name is a key (ignoring case) or ends with "." or ":" and a key,
    keys tried in order and entries in theirs; empty when none. */
juce::String findTagValue (const juce::StringPairArray& metadata, const juce::StringArray& keys);

/** Reads the duration and tags of file through formats (registerPlayerFormats filled it) with the reader the
    player uses (openSongReader); the title falls back to the file name without its
    extension. Every text is cut to maxTagLength; a duration that is not finite and positive is 0. */
TagResult readTagsOf (juce::AudioFormatManager& formats, const juce::File& file);

/** Reads each key's file (the Player folder's child, or the key itself when it begins with "/" or "~")
    in order until stop says so, handing each result to onResult. */
void runTagBatch (const juce::File& playerFolder, const juce::StringArray& keys, const std::function<bool()>& stop,
                  const std::function<void (const TagResult&)>& onResult);
} // namespace PlayerLib
