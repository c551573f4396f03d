#include "media/ui/SubtitleBar.h"

#include "media/lyrics/Engine.h"

namespace Karaoke
{
namespace
{
/** Longest LRC file read, in bytes. */
constexpr juce::int64 maxLrcBytes = 2 * 1024 * 1024;
} // namespace

SubtitleBar::SubtitleBar()
{
    setInterceptsMouseClicks (false, false);
    lyricsFileFor = [] (const juce::String& key)
    { return Engine::instance().lyricsFileFor (key); };
    startTimerHz (timerHz);
}

SubtitleBar::~SubtitleBar()
{
    stopTimer();
}

void SubtitleBar::setLyrics (const Lyrics& sheet)
{
    lyrics = sheet;
    fixed = true;
    update();
}

juce::String SubtitleBar::lineAt (double seconds) const
{
    for (const auto& l : lyrics.lines)
        if (seconds >= l.start && seconds < l.end)
            return joinWords (l.words);
    return {};
}

void SubtitleBar::setActive (bool on)
{
    if (on == active)
        return;
    active = on;
    if (onActiveChanged != nullptr)
        onActiveChanged();
}

void SubtitleBar::update()
{
    if (! fixed)
    {
        const auto key = feed.path != nullptr ? feed.path() : juce::String();
        const auto file = key.isNotEmpty() && lyricsFileFor != nullptr ? lyricsFileFor (key) : juce::File();
        const auto time = file.getLastModificationTime();
        if (key != loadedKey || file != loadedFile || time != loadedTime)
        {
            loadedKey = key;
            loadedFile = file;
            loadedTime = time;
            lyrics = {};
            if (file.existsAsFile() && file.getSize() <= maxLrcBytes)
                lyrics = parseLrc (file.loadFileAsString());
        }
    }
    setActive (! lyrics.lines.empty());
    const double position = feed.position != nullptr ? feed.position() : 0.0;
    const auto text = lineAt (std::isfinite (position) ? position : 0.0);
    if (text != line)
    {
        line = text;
        repaint();
    }
}

void SubtitleBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    if (line.isEmpty())
        return;
    // Always on black, whatever the theme: the line is drawn light.
    g.setColour (juce::Colour (0xffe8e8ec));
    g.setFont (juce::Font (juce::jmin (24.0f, (float) getHeight() * 0.55f)));
    g.drawFittedText (line, getLocalBounds().reduced (10, 2), juce::Justification::centred, 1);
}
} // namespace Karaoke
