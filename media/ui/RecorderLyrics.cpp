// The Media window content's Lyrics window and lyrics editor window: opening
// and closing them, and the Feed through which they read the player. The
// windows never delete themselves: their close paths post a step that holds a
// SafePointer to the content and takes the window out of its slot.

#include "media/ui/RecorderContent.h"

#include "engine/core/AudioEngine.h"
#include "media/lyrics/Engine.h"
#include "ui/look/WindowFront.h"

#include <cmath>

namespace RecorderUi
{
// Builds the callbacks through which a lyrics window reads the player. Each looks up the current
// song when called, so one feed follows song changes, and each answers empty, zero or nothing once
// the content has gone. The editor's feed differs in two ways: it can seek, and it gives a title
// even while the current song is not loaded.
Karaoke::Feed Content::lyricsFeed (bool forEditor)
{
    using Safe = juce::Component::SafePointer<Content>;
    Karaoke::Feed feed;
    feed.path = [safe = Safe (this)]
    {
        if (safe == nullptr || ! safe->isCurrentSongLoaded())
            return juce::String();
        return safe->media.resolvePath (juce::File (safe->player.currentSong));
    };
    feed.title = [safe = Safe (this), forEditor]() -> juce::String
    {
        if (safe == nullptr || (! forEditor && ! safe->isCurrentSongLoaded()))
            return {};
        const juce::File song (safe->player.currentSong);
        const auto it = safe->media.library.songs.find (safe->media.resolvePath (song));
        // A song missing from the library, or listed with an empty title, shows its file name
        // without the extension.
        if (it != safe->media.library.songs.end() && it->second.title.isNotEmpty())
            return it->second.title;
        return song.getFileNameWithoutExtension();
    };
    feed.position = [safe = Safe (this)]
    { return safe != nullptr && safe->isCurrentSongLoaded() ? safe->positionSeconds() : 0.0; };
    if (forEditor)
        feed.seek = [safe = Safe (this)] (double seconds)
        {
            // The finite check matters for NaN: it would fail the comparisons below and send the
            // player to the last frame.
            if (safe == nullptr || safe->host.mediaInput == nullptr || safe->host.mediaInput->streamHolder == nullptr
                || ! safe->isCurrentSongLoaded() || ! std::isfinite (seconds))
                return;
            const auto [frames, rate] = safe->loadedLength();
            if (frames <= 0 || ! (rate > 0.0))
                return;
            // Clamped as a double before the cast, so a huge time cannot overflow int64_t. With
            // 480000 frames at 48000 Hz, 2 s gives frame 96000, 12 s gives 479999 and -1 s gives
            // 0.
            const double at = seconds * rate;
            safe->seekToFrame (at < 0.0 ? 0 : (int64_t) std::min ((double) (frames - 1), at));
        };
    return feed;
}

void Content::compactShowLyrics (bool show)
{
    if (! show)
    {
        if (lyricsWindow != nullptr)
        {
            // Moving the window out first leaves the slot null while its destructor runs, so a
            // second close arriving then finds nothing to do.
            auto window = std::move (lyricsWindow);
            window.reset();
            setStatus (tr ("Lyrics window closed"));
        }
    }
    else if (lyricsWindow == nullptr)
    {
        lyricsWindow = std::make_unique<Karaoke::LyricsWindow> (lyricsFeed (false));
        lyricsWindow->body->onEdit = [this]
        { showLyricsEditor(); };
        lyricsWindow->onClose = [safe = juce::Component::SafePointer<Content> (this)]
        {
            // Posted because onClose belongs to the window: destroying it here would free the
            // callback while it is still running.
            juce::MessageManager::callAsync ([safe]
                                             {
                                                 if (safe != nullptr)
                                                     safe->compactShowLyrics (false); });
        };
        WindowFront::bringForward (*lyricsWindow);
        setStatus (tr ("Lyrics window open"));
    }
    // The key follows the slot, not the request, and is set without notification so that this does
    // not count as another click.
    lyricsKey.setToggleState (lyricsWindow != nullptr, juce::dontSendNotification);
}

void Content::showLyricsEditor()
{
    // One editor at a time: an open one comes forward without looking up the song loaded now.
    if (lyricsEditorWindow != nullptr)
    {
        WindowFront::bringForward (*lyricsEditorWindow);
        return;
    }
    const auto songPath = isCurrentSongLoaded() ? media.resolvePath (juce::File (player.currentSong)) : juce::String();
    const auto lyricFile = songPath.isEmpty() ? juce::File() : Karaoke::Engine::instance().lyricsFileFor (songPath);
    if (! Karaoke::isLyricsFile (lyricFile))
    {
        setStatus (tr ("This song has no lyrics yet"));
        return;
    }
    lyricsEditorWindow = std::make_unique<Karaoke::LyricsEditorWindow> (lyricsFeed (true), lyricFile);
    lyricsEditorWindow->onClose = [safe = juce::Component::SafePointer<Content> (this)]
    {
        juce::MessageManager::callAsync ([safe]
                                         {
                                             if (safe != nullptr)
                                                 safe->lyricsEditorWindow.reset(); });
    };
    auto* editor = lyricsEditorWindow->editor();
    WindowFront::bringForward (*lyricsEditorWindow, editor != nullptr ? &editor->lineList : nullptr);
}
} // namespace RecorderUi
