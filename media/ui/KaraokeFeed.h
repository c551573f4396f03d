#pragma once

// Karaoke::Feed: how the lyric views (the subtitle bar, the Lyrics window and
// the lyrics editor) read and move the player, and the helpers they share: the
// current-line rule and the reading of a song's lyric file. Message thread.

#include "media/lyrics/Lrc.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace Karaoke
{
/** The player as the lyric views see it; an empty member reads as an empty text, 0, or no move. */
struct Feed
{
    /** The loaded song's key in the media library and the lyrics engine; empty for none. */
    std::function<juce::String()> path;
    std::function<juce::String()> title;
    /** Play position in seconds. */
    std::function<double()> position;
    std::function<void (double)> seek;

    juce::String pathNow() const { return path != nullptr ? path() : juce::String(); }
    juce::String titleNow() const { return title != nullptr ? title() : juce::String(); }
    /** The position, 0 when unset or not finite. */
    double positionNow() const
    {
        const double p = position != nullptr ? position() : 0.0;
        return std::isfinite (p) ? p : 0.0;
    }
};

/** The line being sung at seconds: scanning in file order, the one before the first line that
    starts later, the last when none does; -1 without lines or before the first line. */
int currentLineAt (const Lyrics& sheet, double seconds);

/** A lyric file's modification time in milliseconds, 0 when it cannot be read. */
juce::int64 lyricsFileTimeMs (const juce::File& file);

/** The file's whole text parsed; a file that cannot be read (or is absurdly large) gives no lines. */
Lyrics readLyricsFile (const juce::File& file);

/** The same, but nothing when the file cannot be read (or is absurdly large): for a reader that
    would write the sheet back and must not take a failed read for an empty sheet. */
std::optional<Lyrics> tryReadLyricsFile (const juce::File& file);

/** A usable lyric file: not empty as a path, existing, not a folder. */
inline bool isLyricsFile (const juce::File& file)
{
    return file != juce::File() && file.existsAsFile();
}
} // namespace Karaoke
