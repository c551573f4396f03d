#pragma once

// RecorderUi::LyricsSection: the Media window's Lyrics window and lyrics
// editor window. It owns both, opens and closes them, and makes the Feed
// through which they read the player of its Content. The windows never delete
// themselves: their close paths post a step that holds a SafePointer to the
// content and takes the window out of its slot. Message thread.

#include "media/ui/KaraokeFeed.h"
#include "media/ui/LyricsEditorWindow.h"
#include "media/ui/LyricsWindow.h"

#include <memory>

namespace RecorderUi
{
class Content;

class LyricsSection
{
public:
    explicit LyricsSection (Content& c) : content (c) {}

    /** Opens the Lyrics window (true) or closes it (false); the LYRICS toggles call it with their state. */
    void compactShowLyrics (bool show);
    /** Opens the lyrics editor for the loaded song's lyric file, or brings the open one to the front. */
    void showLyricsEditor();
    /** The loaded song as the lyric views read it; forEditor gives it the title without the
        loaded test and a seek. */
    Karaoke::Feed lyricsFeed (bool forEditor);

    /** The Lyrics window and the lyrics editor window, null while closed. */
    std::unique_ptr<Karaoke::LyricsWindow> lyricsWindow;
    std::unique_ptr<Karaoke::LyricsEditorWindow> lyricsEditorWindow;

private:
    Content& content;
};
} // namespace RecorderUi
