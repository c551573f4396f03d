/*
 * Finds the sung line by a scan over the sheet and reads lyric files through one size-limited text
 * read, whose failure becomes an empty sheet or no value, depending on the function.
 */
#include "media/ui/KaraokeFeed.h"

#include "platform/TextFiles.h"

namespace Karaoke
{
namespace
{
/** A lyric sheet is a few kilobytes; a file far larger is not one to read whole. */
constexpr juce::int64 maxLyricsBytes = 8 * 1024 * 1024;
} // namespace

int currentLineAt (const Lyrics& sheet, double seconds)
{
    const auto& lines = sheet.lines;
    // Written as a negated >= so that a NaN time also gives -1.
    if (lines.empty() || ! (seconds >= lines.front().start))
        return -1;
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].start > seconds)
            return (int) i - 1;
    return (int) lines.size() - 1;
}

juce::int64 lyricsFileTimeMs (const juce::File& file)
{
    return file.exists() ? std::max<juce::int64> (0, file.getLastModificationTime().toMilliseconds()) : 0;
}

Lyrics readLyricsFile (const juce::File& file)
{
    const auto text = platform::readTextFile (file, maxLyricsBytes);
    return parseLrc (text ? *text : juce::String());
}

std::optional<Lyrics> tryReadLyricsFile (const juce::File& file)
{
    const auto text = platform::readTextFile (file, maxLyricsBytes);
    if (! text)
        return std::nullopt;
    return parseLrc (*text);
}
} // namespace Karaoke
