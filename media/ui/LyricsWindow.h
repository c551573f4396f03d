#pragma once

// The Lyrics window: the loaded song's lyrics in large type on black, three
// lines at a time (the line before, the current one lit word by word, the line
// after), with count-in dots before the first line and the engine's state
// while the song has no lyric file. Karaoke::LyricsDisplay draws them and
// follows the player through a Karaoke::Feed at 30 Hz; the Body adds Edit,
// A-, A+ and Full Screen above it. The Media window content owns the window
// (RecorderUi::Content::compactShowLyrics); the window never deletes itself:
// its close button and Escape run onClose, which posts the content's close
// step. Message thread.

#include "media/ui/KaraokeFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Karaoke
{
/** The text size factor of every lyrics display, 1.0 at start, not saved. */
extern float lyricsTextScale;
constexpr float lyricsScaleMin = 0.5f, lyricsScaleMax = 3.0f, lyricsScaleStep = 0.15f;
/** A- (direction -1) or A+ (+1): one step within the limits. */
void stepLyricsTextScale (int direction);

/** "m:ss" of whole seconds, minutes not wrapped into hours (3725.9 gives "62:05"). */
juce::String lyricsClockText (double seconds);
/** The count-in dots shown d seconds before the first line: 1 to 3 while 0 < d < 4, else 0. */
int countInDots (double secondsToFirstLine);

class LyricsDisplay : public juce::Component, public juce::Timer
{
public:
    static constexpr int timerHz = 30;
    static constexpr juce::uint32 litColour = 0xffffd75a, unlitColour = 0xffd8d8dc, waitingColour = 0x73d8d8dc;

    explicit LyricsDisplay (Feed feed);
    ~LyricsDisplay() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    Feed feed;
    Lyrics sheet;
    juce::String sheetFile;
    juce::int64 sheetTime = 0;
    juce::int64 sheetBytes = -1;
    juce::String message;
    juce::String titleText;
    juce::String timeText;
    double position = 0.0;
    int currentLine = -2;
};

class LyricsWindow : public juce::DocumentWindow
{
public:
    static constexpr int defaultWidth = 900, defaultHeight = 420;

    class Body : public juce::Component
    {
    public:
        explicit Body (Feed feed);
        ~Body() override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        std::function<void()> onEdit;
        LyricsDisplay display;
        juce::TextButton smallerButton { "A-" }, biggerButton { "A+" }, fullScreenButton, editButton;
    };

    explicit LyricsWindow (Feed feed);
    ~LyricsWindow() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;

    std::function<void()> onClose;
    Body* body = nullptr;
};
} // namespace Karaoke
