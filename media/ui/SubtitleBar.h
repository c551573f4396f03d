#pragma once

// Karaoke::SubtitleBar: one line of the loaded song's lyrics under a picture,
// the line being sung at the player's position. It reads the player through a
// Karaoke::Feed, asks the lyrics engine for the song's LRC file and reads it
// again whenever its modification time changes. The bar is active while the
// song has a line to show; owners lay themselves out again on onActiveChanged.
// A 15 Hz timer, message thread.

#include "media/lyrics/Lrc.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Karaoke
{
/** How the lyric views read and move the player; an empty callback reads as nothing loaded. */
struct Feed
{
    std::function<juce::String()> path;
    std::function<juce::String()> title;
    std::function<double()> position;
    std::function<void (double)> seek;
};

class SubtitleBar : public juce::Component, private juce::Timer
{
public:
    static constexpr int timerHz = 15;

    SubtitleBar();
    ~SubtitleBar() override;

    Feed feed;
    /** The bar has lyrics to show; set by update. */
    bool active = false;
    std::function<void()> onActiveChanged;
    /** Finds the LRC file of a song key; the lyrics engine's by default. */
    std::function<juce::File (const juce::String& key)> lyricsFileFor;

    /** Reads the feed and the lyrics and sets the line and the active flag. */
    void update();
    /** Shows a fixed sheet in place of the engine's (previews, tests). */
    void setLyrics (const Lyrics& sheet);
    /** The text of the line at seconds, empty between lines. */
    juce::String lineAt (double seconds) const;
    const juce::String& shownLine() const noexcept { return line; }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { update(); }
    void setActive (bool on);

    Lyrics lyrics;
    bool fixed = false;
    juce::String loadedKey;
    juce::File loadedFile;
    juce::Time loadedTime;
    juce::String line;
};
} // namespace Karaoke
