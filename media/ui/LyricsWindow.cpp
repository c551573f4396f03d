/*
 * Polls the player and the lyrics engine on a timer and draws the result as large karaoke text in
 * its own window. Each tick of LyricsDisplay copies path, position, sheet and message into its
 * fields, and paint works from those fields without touching the feed or the engine. The text
 * scale is one variable shared by all displays. The window's body adds the buttons, while editing
 * and closing are handed to the owner through callbacks.
 */
#include "media/ui/LyricsWindow.h"

#include "media/lyrics/Engine.h"
#include "platform/A11y.h"
#include "ui/look/UnseenMenu.h"
#include "ui/look/text/Translation.h"

namespace Karaoke
{
float lyricsTextScale = 1.0f;

namespace
{
constexpr int stripHeight = 30;

float lineWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // The -1 takes in all glyphs and true counts whitespace; without it the width of " " would be
    // lost, and paint uses that as the gap between words.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

juce::String stateMessage (Engine& engine, const juce::String& key)
{
    switch (engine.stateOf (key))
    {
        case LyricsState::none:
            return tr ("Put this song in the Karaoke playlist to make its lyrics.");
        case LyricsState::waiting:
            return tr ("The lyrics are waiting their turn");
        case LyricsState::making:
        {
            const float progress = engine.progressOf (key);
            // A progress that is not finite shows as 0 %; 0.456 shows as 46 %.
            return tr ("Making the lyrics ") + juce::String (juce::roundToInt (std::isfinite (progress) ? progress * 100.0f : 0.0f)) + " %";
        }
        case LyricsState::failed:
            return engine.messageOf (key);
        case LyricsState::ready:
            break;
    }
    return {};
}
} // namespace

void stepLyricsTextScale (int direction)
{
    const float next = lyricsTextScale + (direction < 0 ? -lyricsScaleStep : lyricsScaleStep);
    lyricsTextScale = juce::jlimit (lyricsScaleMin, lyricsScaleMax, next);
}

juce::String lyricsClockText (double seconds)
{
    // Negative, NaN and infinite times become 0, and the cap at 2.0e9 keeps the cast within the
    // range of int.
    const int whole = std::isfinite (seconds) && seconds > 0.0 ? (int) std::min (seconds, 2.0e9) : 0;
    return juce::String::formatted ("%d:%02d", whole / 60, whole % 60);
}

int countInDots (double d)
{
    if (! (d > 0.0 && d < 4.0))
        return 0;
    // Rounding up drops a dot as each whole second is passed: 2.3 gives 3 dots, 2.0 gives 2, 0.4
    // gives 1. Between 3 and 4 the result 4 is held at 3. NaN fails the test above and gives 0.
    return juce::jlimit (1, 3, (int) std::ceil (d));
}

//==================================================================================================
LyricsDisplay::LyricsDisplay (Feed f) : feed (std::move (f))
{
    // An opaque component must cover its whole area, which the fillAll at the start of paint does.
    setOpaque (true);
    setTitle (tr ("Lyrics"));
    startTimerHz (timerHz);
}

LyricsDisplay::~LyricsDisplay()
{
    stopTimer();
}

void LyricsDisplay::timerCallback()
{
    const auto songPath = feed.pathNow();
    position = feed.positionNow();
    auto& engine = Engine::instance();
    juce::String newMessage;
    if (songPath.isEmpty())
    {
        newMessage = tr ("No song is loaded.");
    }
    else
    {
        const auto lyricFile = engine.lyricsFileFor (songPath);
        if (! isLyricsFile (lyricFile))
        {
            // Forgetting the file name forces a fresh read as soon as a lyric file appears, even
            // at the same path.
            sheetFile.clear();
            sheet = {};
            newMessage = stateMessage (engine, songPath);
        }
        else
        {
            const auto modTime = lyricsFileTimeMs (lyricFile);
            const auto bytes = lyricFile.getSize();
            // The sheet is read again only when path, time or size differs, not on every tick. The
            // size also catches a rewrite that leaves the time unchanged.
            if (lyricFile.getFullPathName() != sheetFile || modTime != sheetTime || bytes != sheetBytes)
            {
                sheet = readLyricsFile (lyricFile);
                sheetFile = lyricFile.getFullPathName();
                sheetTime = modTime;
                sheetBytes = bytes;
            }
        }
    }
    const auto newTitle = feed.titleNow();
    const auto newTime = lyricsClockText (position);
    const int index = currentLineAt (sheet, position);
    // While there are lines it repaints on every tick, since the lit words depend on the position;
    // otherwise only when something shown has changed.
    if (newMessage != message || newTitle != titleText || newTime != timeText || index != currentLine || ! sheet.lines.empty())
    {
        // Must come before currentLine is updated, so that a line is spoken once when it becomes
        // current. A negative index, before the first line, is silent.
        if (index >= 0 && index != currentLine && index < (int) sheet.lines.size())
            A11y::announce (joinWords (sheet.lines[(size_t) index].words));
        message = newMessage;
        titleText = newTitle;
        timeText = newTime;
        currentLine = index;
        repaint();
    }
}

void LyricsDisplay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
    const int W = getWidth(), H = getHeight();
    const int w = std::max (W - 48, 0);
    // The size follows the height, 360 pixels giving 1.0. The user's factor is applied after the
    // limits, so the product may go beyond them.
    const float s = juce::jlimit (0.6f, 3.0f, (float) H / 360.0f) * lyricsTextScale;
    const int inner = std::max (H - 28, 0);

    const float f = std::max (0.8f * s, 1.0f);
    const int hh = std::min (juce::roundToInt (18.0f * f), inner);
    g.setFont (juce::Font (12.0f * f));
    g.setColour (juce::Colour (0xff5a5a62));
    const juce::Rectangle<int> header (24, 14, w, hh);
    g.drawText (titleText, header, juce::Justification::centredLeft, true);
    g.drawText (timeText, header, juce::Justification::centredRight, true);

    if (message.isNotEmpty())
    {
        g.setColour (juce::Colour (0xff8a8a92));
        g.setFont (juce::Font (20.0f * s));
        g.drawFittedText (message, juce::Rectangle<int> (24, hh + 14, w, inner - hh), juce::Justification::centred, 3);
        return;
    }

    const float big = 40.0f * s, small = 24.0f * s;
    const int lineH = juce::roundToInt (1.4f * big);
    const int step = juce::roundToInt (1.6f * big);
    // Centres the current line in the space below the header. At height 360 and scale 1.0, inner
    // is 332, hh 18 and lineH 56, so top is 161; with a step of 64 the neighbouring lines start at
    // 97 and 225.
    const int top = (inner - hh - lineH) / 2 + hh + 14;
    const auto& lines = sheet.lines;
    const int idx = currentLineAt (sheet, position);
    const auto box = [&] (int y)
    { return juce::Rectangle<int> (24, y, w, lineH); };

    if (idx > 0)
    {
        g.setColour (juce::Colour (0xff4a4a52));
        g.setFont (juce::Font (small));
        g.drawFittedText (joinWords (lines[(size_t) idx - 1].words), box (top - step), juce::Justification::centred, 1);
    }

    const int c = std::max (idx, 0);
    if ((int) lines.size() > c)
    {
        const auto& line = lines[(size_t) c];
        juce::Font font (big, juce::Font::bold);
        const float L = lineWidth (font, joinWords (line.words));
        // Words are drawn one at a time to be coloured separately, so the whole line is measured
        // first and shrunk here: 1800 pixels of text in a width of 900 halves the font height.
        const float fit = L > (float) w ? (float) w / L : 1.0f;
        font.setHeight (big * fit);
        g.setFont (font);
        const float space = lineWidth (font, " ");
        float x = 24.0f + (float) (w / 2) - L * fit / 2.0f;
        for (const auto& word : line.words)
        {
            const float ww = lineWidth (font, word.text);
            g.setColour (juce::Colour (idx < 0 ? waitingColour : word.start <= position ? litColour
                                                                                        : unlitColour));
            // The 2 spare pixels and the disabled ellipsis keep rounding from cutting a word
            // short.
            g.drawText (word.text, juce::Rectangle<float> (x, (float) top, ww + 2.0f, (float) lineH), juce::Justification::centredLeft, false);
            x += ww + space;
        }
        if (idx < 0)
        {
            // The dots take the place of the previous line, which is never drawn while idx is
            // negative.
            if (const int n = countInDots (lines.front().start - position); n > 0)
            {
                juce::StringArray dots;
                for (int k = 0; k < n; ++k)
                    dots.add (juce::CharPointer_UTF8 ("\xe2\x97\x8f"));
                g.setColour (juce::Colour (litColour));
                g.setFont (juce::Font (0.7f * big));
                g.drawText (dots.joinIntoString (" "), box (top - step), juce::Justification::centred, true);
            }
        }
    }

    if (idx >= 0 && idx + 1 < (int) lines.size())
    {
        g.setColour (juce::Colour (0xff9a9aa2));
        g.setFont (juce::Font (1.1f * small));
        g.drawFittedText (joinWords (lines[(size_t) idx + 1].words), box (top + step), juce::Justification::centred, 1);
    }
}

//==================================================================================================
LyricsWindow::Body::Body (Feed feed) : display (std::move (feed))
{
    fullScreenButton.setButtonText (tr ("Full Screen"));
    editButton.setButtonText (tr ("Edit"));
    struct Info
    {
        juce::TextButton* button;
        const char* title;
        const char* tooltip;
    };
    const Info infos[] = {
        { &smallerButton, "Smaller lyrics", "Smaller lyrics" },
        { &biggerButton, "Bigger lyrics", "Bigger lyrics" },
        { &fullScreenButton, "Full screen", "Full screen (Esc leaves it)" },
        { &editButton, "Edit lyrics", "Edit the lyrics: fix a word, move a time, split or join lines." },
    };
    for (const auto& info : infos)
    {
        info.button->setWantsKeyboardFocus (true);
        // The title is the name given to screen readers, for which "A-" alone would say little.
        info.button->setTitle (tr (info.title));
        info.button->setTooltip (tr (info.tooltip));
        addAndMakeVisible (*info.button);
    }
    smallerButton.onClick = [this]
    {
        stepLyricsTextScale (-1);
        // Needed because the timer does not repaint an unchanged message, which would keep its old
        // size.
        display.repaint();
    };
    biggerButton.onClick = [this]
    {
        stepLyricsTextScale (1);
        display.repaint();
    };
    fullScreenButton.onClick = [this]
    {
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->setFullScreen (! window->isFullScreen());
    };
    editButton.onClick = [this]
    {
        if (onEdit != nullptr)
            onEdit();
    };
    addAndMakeVisible (display);
}

LyricsWindow::Body::~Body() = default;

void LyricsWindow::Body::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e22));
}

void LyricsWindow::Body::resized()
{
    const int W = getWidth(), H = getHeight();
    const int strip = std::min (H, stripHeight);
    display.setBounds (0, strip, W, H - strip);
    auto row = juce::Rectangle<int> (8, 3, std::max (W - 16, 0), std::max (strip - 6, 0));
    // From the right inwards; the Edit button at the left end is cut last.
    const auto fromRight = [&row] (int width)
    { return row.removeFromRight (std::min (width, row.getWidth())); };
    fullScreenButton.setBounds (fromRight (110));
    fromRight (6);
    biggerButton.setBounds (fromRight (40));
    fromRight (4);
    smallerButton.setBounds (fromRight (40));
    editButton.setBounds (row.removeFromLeft (std::min (70, row.getWidth())));
}

//==================================================================================================
LyricsWindow::LyricsWindow (Feed feed)
    : juce::DocumentWindow (tr ("Lyrics"), juce::Colour (0xff000000), juce::DocumentWindow::allButtons)
{
    // The window owns the body through setContentOwned; the body member is a plain pointer to it.
    // The false there leaves the size to centreWithSize.
    body = new Body (std::move (feed));
    setContentOwned (body, false);
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (360, 200, 7680, 4320);
    centreWithSize (defaultWidth, defaultHeight);
    setVisible (true);
}

LyricsWindow::~LyricsWindow() = default;

bool LyricsWindow::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    // Meant for a menu the user asked for and never saw, not for the window behind it.
    if (UnseenMenu::takesEscape())
        return true;
    // In full screen the first Escape only leaves it; a second one closes the window.
    if (isFullScreen())
        setFullScreen (false);
    else
        closeButtonPressed();
    return true;
}

void LyricsWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}
} // namespace Karaoke
