#pragma once

// The hand-off from the media library to the lyrics engine: one job per song
// of the playlist named "Karaoke", in playlist order. Any thread.

#include "media/library/Library.h"
#include "media/lyrics/Engine.h"

namespace Karaoke
{
/** Key: the song's library key; file: the key resolved against folder (an absolute key
    stands for itself); title: the song's title, or its file name without extension. */
std::vector<Job> karaokeJobs (const PlayerLib::Library& library, const juce::File& folder);
} // namespace Karaoke
