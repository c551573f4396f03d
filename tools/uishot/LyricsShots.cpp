// Shots of the karaoke views: the subtitle bar with its second word lit, the
// Lyrics window's body with three lines and a lit word, the same before the
// first line with the count-in, and the lyrics editor with twelve lines, one
// selected and unsaved edits.

#include "media/ui/LyricsEditor.h"
#include "media/ui/LyricsWindow.h"
#include "media/ui/SubtitleBar.h"
#include "tools/uishot/UiShotRegistry.h"

namespace
{
using uishot::Placement;

Karaoke::Line lineOf (double start, const char* text, double wordSeconds)
{
    Karaoke::Line line;
    line.start = start;
    double t = start;
    for (const auto& w : juce::StringArray::fromTokens (text, " ", ""))
    {
        line.words.push_back ({ w, t, t + wordSeconds });
        t += wordSeconds;
    }
    line.end = t;
    return line;
}

Karaoke::Lyrics songSheet()
{
    const char* texts[] = { "Under the silver moon", "we sang the night away", "every word a little light",
                            "carried on the wind", "over rooftops and rivers", "the city hums along",
                            "hold the note a little longer", "let the chorus rise", "hands up in the air",
                            "one more time tonight", "the last light fading", "and we sing again" };
    Karaoke::Lyrics sheet;
    // The bound must match the number of texts. Lines start every 4 s, from 10.0 to 54.0; the
    // longest has six words and lasts 3.6 s, so no line runs into the next.
    for (int i = 0; i < 12; ++i)
        sheet.lines.push_back (lineOf (10.0 + 4.0 * i, texts[i], 0.6));
    return sheet;
}

Karaoke::Feed stillFeed (double position)
{
    Karaoke::Feed feed;
    feed.path = []
    { return juce::String ("Night Song.wav"); };
    feed.title = []
    { return juce::String ("Night Song"); };
    // Captured by value, since the feed is called after this function has returned.
    feed.position = [position]
    { return position; };
    return feed;
}

struct SubtitleShot : juce::Component
{
    SubtitleShot()
    {
        // The second word just reached.
        bar.feed = stillFeed (1.2);
        // With one-second words "the" runs from 1.0 to 2.0, so 1.2 falls just inside it.
        Karaoke::Lyrics sheet;
        sheet.lines.push_back (lineOf (0.0, "Under the silver moon", 1.0));
        bar.setLyrics (sheet);
        addAndMakeVisible (bar);
    }
    void resized() override { bar.setBounds (getLocalBounds()); }
    Karaoke::SubtitleBar bar;
};

/** The Lyrics window's body at a still position (the display's timer stopped). */
struct LyricsWindowShot : juce::Component
{
    explicit LyricsWindowShot (double position) : body (stillFeed (position))
    {
        auto& d = body.display;
        // Stopped before the fields are filled by hand, so that no later tick changes the state
        // set here.
        d.stopTimer();
        d.sheet = songSheet();
        d.position = position;
        d.titleText = "Night Song";
        d.timeText = Karaoke::lyricsClockText (position);
        // Looked up in the sheet just stored, so the sheet has to be set first.
        d.currentLine = Karaoke::currentLineAt (d.sheet, position);
        addAndMakeVisible (body);
    }
    void resized() override { body.setBounds (getLocalBounds()); }
    Karaoke::LyricsWindow::Body body;
};

struct EditorShot : juce::Component
{
    EditorShot() : editor (stillFeed (19.0), juce::File())
    {
        editor.stopTimer();
        editor.sheet = songSheet();
        // The list box takes its row count from the new sheet here; before that, selecting row 5
        // could be ignored as out of range.
        editor.lineList.updateContent();
        editor.position = 19.0;
        // 19.0 lies in the third line, which starts at 18.0, within its second word (18.6 to
        // 19.2).
        editor.currentLine = Karaoke::currentLineAt (editor.sheet, 19.0);
        // Rows count from zero, so this is the sixth line, not the one being sung.
        editor.lineList.selectRow (5);
        editor.setChanged (true);
        addAndMakeVisible (editor);
    }
    void resized() override { editor.setBounds (getLocalBounds()); }
    Karaoke::LyricsEditor editor;
};

// The registrations are built during static initialisation, but a component is made only when its
// lambda is called.
const uishot::Registration subtitleBar ({ "lyrics.subtitle-bar", { 400, 28 }, Placement::fill, []
                                          { return std::make_unique<SubtitleShot>(); } });
// 15.3 is in the second line (from 14.0), in its third word, 15.2 to 15.8.
const uishot::Registration lyricsWindow ({ "lyrics-window", { 900, 420 }, Placement::fill, []
                                           { return std::make_unique<LyricsWindowShot> (15.3); } });
// 6.5 is 3.5 s ahead of the first line at 10.0.
const uishot::Registration lyricsWindowCountIn ({ "lyrics-window-countin", { 900, 420 }, Placement::fill, []
                                                  { return std::make_unique<LyricsWindowShot> (6.5); } });
const uishot::Registration lyricsEditor ({ "lyrics-editor", { 780, 520 }, Placement::fill, []
                                           { return std::make_unique<EditorShot>(); } });
} // namespace
