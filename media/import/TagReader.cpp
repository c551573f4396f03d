/*
 * Reads one song file's duration and tags, and runs that over a list of keys for the tag job. A
 * file no reader opens still gives a result, with a title from its name and, for videos, a
 * duration from the MP4 header. Results leave through a callback, so nothing here touches the
 * library.
 */
#include "media/import/TagReader.h"

#include "media/Mp4Duration.h"
#include "media/library/Library.h"
#include "platform/media/MediaAudioFormat.h"

#include <cmath>

namespace
{
// The separator is part of the suffix test: "xyz:Title" matches "title", but "subtitle" does not.
bool nameMatches (const juce::String& name, const juce::String& key)
{
    return name.equalsIgnoreCase (key) || name.endsWithIgnoreCase ("." + key) || name.endsWithIgnoreCase (":" + key);
}

juce::String cut (const juce::String& text)
{
    return text.length() > PlayerLib::maxTagLength ? text.substring (0, PlayerLib::maxTagLength) : text;
}
} // namespace

// Order is priority: findTagValue tries a later name only when the earlier ones give no text.
const juce::StringArray& PlayerLib::titleTagNames()
{
    static const juce::StringArray names { "title", "INAM", "TIT2", "name" };
    return names;
}

const juce::StringArray& PlayerLib::artistTagNames()
{
    static const juce::StringArray names { "artist", "IART", "TPE1", "performer" };
    return names;
}

const juce::StringArray& PlayerLib::albumTagNames()
{
    static const juce::StringArray names { "album", "IPRD", "TALB" };
    return names;
}

const juce::StringArray& PlayerLib::genreTagNames()
{
    static const juce::StringArray names { "genre", "IGNR", "TCON" };
    return names;
}

juce::String PlayerLib::findTagValue (const juce::StringPairArray& metadata, const juce::StringArray& keys)
{
    const auto& names = metadata.getAllKeys();
    const auto& values = metadata.getAllValues();
    // Keys form the outer loop, so their order beats the file's: with INAM "A" stored before title
    // "B", the title is "B". A blank value doesn't end the search.
    for (const auto& key : keys)
        for (int i = 0; i < names.size(); ++i)
            if (nameMatches (names[i], key))
            {
                const auto value = values[i].trim();
                if (value.isNotEmpty())
                    return value;
            }
    return {};
}

PlayerLib::TagResult PlayerLib::readTagsOf (juce::AudioFormatManager& formats, const juce::File& file)
{
    TagResult r;
    juce::String whyNot;
    if (const auto reader = platform::media::openSongReader (formats, file, whyNot))
    {
        // 441000 samples at 44100 give 10 seconds. A zero rate yields infinity or NaN, which the
        // check below turns into 0.
        r.seconds = (double) reader->lengthInSamples / reader->sampleRate;
        const auto& metadata = reader->metadataValues;
        r.title = cut (findTagValue (metadata, titleTagNames()));
        r.artist = cut (findTagValue (metadata, artistTagNames()));
        r.album = cut (findTagValue (metadata, albumTagNames()));
        r.genre = cut (findTagValue (metadata, genreTagNames()));
    }
    else if (file.hasFileExtension ("mp4;mov;m4v"))
        r.seconds = mp4DurationSeconds (file);
    if (! std::isfinite (r.seconds) || r.seconds <= 0.0)
        r.seconds = 0.0;
    // Also covers files that opened but had no title tag.
    if (r.title.isEmpty())
        r.title = cut (file.getFileNameWithoutExtension());
    return r;
}

// Stop is asked before each file, so a file already begun is finished and reported. An empty stop
// function means all keys are read.
void PlayerLib::runTagBatch (const juce::File& playerFolder, const juce::StringArray& keys, const std::function<bool()>& stop,
                             const std::function<void (const TagResult&)>& onResult)
{
    // The format manager belongs to this call, so no other thread shares it.
    juce::AudioFormatManager formats;
    platform::media::registerPlayerFormats (formats);
    for (const auto& key : keys)
    {
        if (stop && stop())
            return;
        auto result = readTagsOf (formats, fileForKey (key, playerFolder));
        // readTagsOf knows only the file; the key is what lets the receiver find the song.
        result.key = key;
        onResult (result);
    }
}
