/*
 * Makes one job per playlist item, repeated keys included; a missing playlist gives an empty list.
 */
#include "media/lyrics/KaraokeJobs.h"

std::vector<Karaoke::Job> Karaoke::karaokeJobs (const PlayerLib::Library& library, const juce::File& folder)
{
    std::vector<Job> jobs;
    const auto* playlist = library.findPlaylist ("Karaoke");
    if (playlist == nullptr)
        return jobs;
    for (const auto& key : playlist->items)
    {
        const auto file = juce::File::isAbsolutePath (key) ? juce::File (key) : folder.getChildFile (key);
        juce::String title, artist;
        // A key the library does not hold still gets a job: the artist stays empty and the title
        // falls back to the file name, "b" for "a/b.mp3".
        if (const auto it = library.songs.find (key); it != library.songs.end())
        {
            title = it->second.title;
            artist = it->second.artist;
        }
        if (title.isEmpty())
            title = file.getFileNameWithoutExtension();
        jobs.push_back ({ key, file.getFullPathName(), title, artist });
    }
    return jobs;
}
