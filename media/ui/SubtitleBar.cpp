/*
 * Follows the player by polling: each timer tick runs update, which takes the position and song
 * key from the feed, loads the song's sheet or builds a status text, and picks the current line.
 * paint then draws from those stored fields and asks neither the feed nor the engine. setLyrics
 * switches the bar to a given sheet, after which update skips the engine and the lyric file but
 * still follows the position.
 */
#include "media/ui/SubtitleBar.h"

#include "media/lyrics/Engine.h"
#include "ui/look/text/Translation.h"

namespace Karaoke
{
namespace
{
float lineWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // The last argument counts white space too; paint measures a lone space with this function and
    // needs its real width.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

juce::String statusFor (Engine& engine, const juce::String& key, LyricsState state)
{
    switch (state)
    {
        case LyricsState::waiting:
            return tr ("The lyrics are waiting their turn");
        case LyricsState::making:
        {
            const auto message = engine.messageOf (key);
            if (message.isNotEmpty())
                return message;
            // Used while the engine has no message of its own: 0.42 shows as 42 %, and a progress
            // that is not finite as 0 %.
            const float progress = engine.progressOf (key);
            return tr ("Making the lyrics ") + juce::String (juce::roundToInt (std::isfinite (progress) ? progress * 100.0f : 0.0f)) + " %";
        }
        case LyricsState::failed:
            return engine.messageOf (key);
        case LyricsState::none:
        case LyricsState::ready:
            break;
    }
    return {};
}
} // namespace

SubtitleBar::SubtitleBar()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    // Integer division makes this 66 ms, a little faster than 15 Hz.
    startTimer (1000 / timerHz);
}

SubtitleBar::~SubtitleBar()
{
    stopTimer();
}

std::unique_ptr<juce::AccessibilityHandler> SubtitleBar::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

void SubtitleBar::setLyrics (const Lyrics& fixedSheet)
{
    sheet = fixedSheet;
    fixed = true;
    statusText.clear();
    // Runs at once so that the new sheet does not wait for the next tick.
    update();
}

void SubtitleBar::update()
{
    position = feed.positionNow();
    bool nowActive = ! sheet.lines.empty();
    juce::String status;
    if (! fixed)
    {
        auto& engine = Engine::instance();
        const auto key = feed.pathNow();
        if (key.isEmpty())
        {
            nowActive = false;
        }
        else
        {
            const auto file = engine.lyricsFileFor (key);
            if (! isLyricsFile (file))
            {
                // Forgetting the file makes the comparison below fail when a lyric file turns up
                // again, even one with the same path, time and size, so the emptied sheet is
                // filled again.
                lyricsFile = juce::File();
                sheet = {};
                const auto state = engine.stateOf (key);
                status = statusFor (engine, key, state);
                nowActive = state != LyricsState::none;
            }
            else
            {
                const auto time = lyricsFileTimeMs (file);
                const auto bytes = file.getSize();
                // The size is compared besides the time, so a rewrite that leaves the time
                // unchanged is still noticed when the length differs.
                if (file != lyricsFile || time != lyricsFileTime || bytes != lyricsFileBytes)
                {
                    lyricsFile = file;
                    lyricsFileTime = time;
                    lyricsFileBytes = bytes;
                    sheet = readLyricsFile (file);
                    ++sheetReads;
                }
                nowActive = true;
            }
        }
    }

    const int line = currentLineAt (sheet, position);
    if (nowActive != active)
    {
        // Set before the callback so that an owner laying itself out from it reads the new value.
        active = nowActive;
        if (onActiveChanged != nullptr)
            onActiveChanged();
    }
    // Words light up as the position moves within one line, so a bar with a sheet repaints on each
    // tick; without one, a change of line or status is needed.
    if (line != currentLine || status != statusText || ! sheet.lines.empty())
    {
        currentLine = line;
        statusText = status;
        repaint();
    }
}

void SubtitleBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
    const int w = getWidth(), h = getHeight();
    // The upper check keeps the index in range if the sheet was replaced by a shorter one since
    // currentLine was set.
    if (currentLine < 0 || currentLine >= (int) sheet.lines.size())
    {
        g.setColour (juce::Colour (statusColour));
        g.setFont (juce::Font (14.0f));
        g.drawText (statusText, juce::Rectangle<int> (12, 4, std::max (0, w - 24), std::max (0, h - 8)), juce::Justification::centred, true);
        return;
    }

    // Too narrow for any text: the black strip alone.
    if (w <= 24 || h <= 0)
        return;
    const auto& line = sheet.lines[(size_t) currentLine];
    juce::Font font ((float) h * 0.5f, juce::Font::bold);
    const float textW = std::max (1.0f, lineWidth (font, joinWords (line.words)));
    const float room = (float) (w - 24);
    const float scale = textW > room ? room / textW : 1.0f;
    font.setHeight ((float) h * 0.5f * scale);
    g.setFont (font);
    // Measured after the font has shrunk, so gaps scale with the words.
    const float space = lineWidth (font, " ");
    float x = (float) w / 2.0f - textW * scale / 2.0f;
    for (const auto& word : line.words)
    {
        const float ww = lineWidth (font, word.text);
        g.setColour (juce::Colour (position >= word.start ? litColour : unlitColour));
        // The 2 extra pixels give the glyphs slack against clipping; they are not part of the
        // advance to the next word.
        g.drawText (word.text, juce::Rectangle<float> (x, 0.0f, ww + 2.0f, (float) h), juce::Justification::centredLeft, false);
        x += ww + space;
    }
}
} // namespace Karaoke
