#pragma once

// Karaoke::SubtitleBar: a black one-line karaoke strip under a picture or a
// waveform. It shows the line of the loaded song being sung, each word lit
// warm yellow from its start on, scaled down as a whole when too wide; while
// the song has no lyric file, a grey status of the lyrics engine's work on it.
// It reads the player through a Karaoke::Feed, finds the lyric file through
// the lyrics engine and reads it again whenever its modification time
// changes. Display only: no clicks, hidden from accessibility. The bar is
// active while the song has lyrics or the engine does something for it;
// owners lay themselves out again on onActiveChanged. A 15 Hz timer, message
// thread.

#include "media/ui/KaraokeFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Karaoke
{
class SubtitleBar : public juce::Component, private juce::Timer
{
public:
    static constexpr int timerHz = 15;
    static constexpr juce::uint32 litColour = 0xffffd75a, unlitColour = 0xffe8e8ec, statusColour = 0xff9a9aa2;

    SubtitleBar();
    ~SubtitleBar() override;

    std::function<void()> onActiveChanged;
    Feed feed;
    Lyrics sheet;
    juce::File lyricsFile;
    juce::int64 lyricsFileTime = 0;
    juce::int64 lyricsFileBytes = -1;
    juce::String statusText;
    double position = 0.0;
    int currentLine = -2;
    bool active = false;
    /** How many times a lyric file was read. */
    int sheetReads = 0;

    /** One tick: reads the feed, the engine and (when it changed) the lyric file. */
    void update();
    /** Shows a fixed sheet in place of the engine's (previews); the feed's position still lights it. */
    void setLyrics (const Lyrics& fixedSheet);

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { update(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool fixed = false;
};
} // namespace Karaoke
