// The Media window's Lyrics window and lyrics editor window: opening and
// closing them, and the Feed through which they read the player. The windows
// never delete themselves: their close paths post a step that holds a
// SafePointer to the content and takes the window out of its slot.

#include "media/ui/LyricsSection.h"
#include "media/ui/RecorderContent.h"

#include "engine/core/AudioEngine.h"
#include "media/lyrics/Engine.h"
#include "ui/look/WindowFront.h"

#include <cmath>

namespace RecorderUi
{
// Each function holds a SafePointer to the content, because the windows keep calling the feed from
// their timers. Without a loaded song the path is empty and the position 0.
Karaoke::Feed LyricsSection::lyricsFeed (bool forEditor)
{
    using Safe = juce::Component::SafePointer<Content>;
    Karaoke::Feed feed;
    feed.path = [safe = Safe (&content)]
    {
        if (safe == nullptr || ! safe->isCurrentSongLoaded())
            return juce::String();
        return safe->media.resolvePath (juce::File (safe->player.currentSong));
    };
    feed.title = [safe = Safe (&content), forEditor]() -> juce::String
    {
        if (safe == nullptr || (! forEditor && ! safe->isCurrentSongLoaded()))
            return {};
        const juce::File song (safe->player.currentSong);
        // Library entries are looked up by the same resolved path that feed.path returns; a song
        // that is not listed, or has a blank title, shows its file name.
        const auto it = safe->media.library.songs.find (safe->media.resolvePath (song));
        if (it != safe->media.library.songs.end() && it->second.title.isNotEmpty())
            return it->second.title;
        return song.getFileNameWithoutExtension();
    };
    feed.position = [safe = Safe (&content)]
    { return safe != nullptr && safe->isCurrentSongLoaded() ? safe->positionSeconds() : 0.0; };
    if (forEditor)
        feed.seek = [safe = Safe (&content)] (double seconds)
        {
            if (safe == nullptr || safe->host.mediaInput == nullptr || safe->host.mediaInput->streamHolder == nullptr
                || ! safe->isCurrentSongLoaded() || ! std::isfinite (seconds))
                return;
            const auto [frames, rate] = safe->loadedLength();
            // Written as a negated test so that a NaN rate is refused as well.
            if (frames <= 0 || ! (rate > 0.0))
                return;
            const double at = seconds * rate;
            // Limits are applied as doubles before the cast, so a huge time cannot overflow
            // int64_t. With 441000 frames at 44100 Hz, 3 s gives frame 132300, 20 s gives the last
            // frame, 440999, and -1 s gives 0.
            safe->seekToFrame (at < 0.0 ? 0 : (int64_t) std::min ((double) (frames - 1), at));
        };
    return feed;
}

void LyricsSection::compactShowLyrics (bool show)
{
    if (! show)
    {
        if (lyricsWindow != nullptr)
        {
            // Moving the window out first leaves the slot null while the window is being
            // destroyed.
            auto window = std::move (lyricsWindow);
            window.reset();
            content.setStatus (tr ("Lyrics window closed"));
        }
    }
    else if (lyricsWindow == nullptr)
    {
        lyricsWindow = std::make_unique<Karaoke::LyricsWindow> (lyricsFeed (false));
        lyricsWindow->body->onEdit = [this]
        { showLyricsEditor(); };
        lyricsWindow->onClose = [safe = juce::Component::SafePointer<Content> (&content)]
        {
            // onClose runs inside a method of the window itself, so destroying it here would free
            // an object still in use. The posted step runs after that method has returned.
            juce::MessageManager::callAsync ([safe]
                                             {
                                                 if (safe != nullptr)
                                                     safe->lyrics.compactShowLyrics (false); });
        };
        WindowFront::bringForward (*lyricsWindow);
        content.setStatus (tr ("Lyrics window open"));
    }
    // Runs on every path, so the key also follows a window closed by its own button. Sending no
    // notification keeps this from calling back into the toggle's handler.
    content.lyricsKey.setToggleState (lyricsWindow != nullptr, juce::dontSendNotification);
}

void LyricsSection::showLyricsEditor()
{
    // An open editor stays with the song it was opened for, even if another one is loaded now.
    if (lyricsEditorWindow != nullptr)
    {
        WindowFront::bringForward (*lyricsEditorWindow);
        return;
    }
    const auto songPath = content.isCurrentSongLoaded() ? content.media.resolvePath (juce::File (content.player.currentSong)) : juce::String();
    const auto lyricFile = songPath.isEmpty() ? juce::File() : Karaoke::Engine::instance().lyricsFileFor (songPath);
    if (! Karaoke::isLyricsFile (lyricFile))
    {
        content.setStatus (tr ("This song has no lyrics yet"));
        return;
    }
    lyricsEditorWindow = std::make_unique<Karaoke::LyricsEditorWindow> (lyricsFeed (true), lyricFile);
    lyricsEditorWindow->onClose = [safe = juce::Component::SafePointer<Content> (&content)]
    {
        juce::MessageManager::callAsync ([safe]
                                         {
                                             // Posted for the same reason as the Lyrics window's
                                             // close: the editor window is still running its own
                                             // code when onClose is called.
                                             if (safe != nullptr)
                                                 safe->lyrics.lyricsEditorWindow.reset(); });
    };
    auto* editor = lyricsEditorWindow->editor();
    WindowFront::bringForward (*lyricsEditorWindow, editor != nullptr ? &editor->lineList : nullptr);
}
} // namespace RecorderUi
