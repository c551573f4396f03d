// The Media window content's video window: showing, hiding and pinning it,
// and the follow step its 20 Hz timer runs, which opens the window for a
// video song, mirrors the player on it and keeps the picture on the player's
// clock (VideoWindow::synchronise).

#include "media/ui/RecorderContent.h"

#include "engine/core/AudioEngine.h"
#include "ui/look/WindowFront.h"

#include <cmath>

namespace RecorderUi
{
// Zero stands for an unknown length, so callers test for more than 0 before they use it. 441000
// frames at 44100 Hz give 10 seconds.
double Content::songLengthSeconds() const
{
    const auto [frames, rate] = loadedLength();
    return frames > 0 && rate > 0.0 ? (double) frames / rate : 0.0;
}

void Content::updateVideoToggle()
{
    // The toggle tells whether the window exists, while the enabled state tells whether the loaded
    // song is a video, judged by its file extension alone.
    videoKey.setToggleState (videoWindow != nullptr, juce::dontSendNotification);
    const bool video = isCurrentSongLoaded() && juce::File (player.currentSong).hasFileExtension (videoExtensions);
    videoKey.setEnabled (video);
    videoKey.setAlpha (video ? 1.0f : 0.45f);
}

void Content::destroyVideoWindow()
{
    if (videoWindow == nullptr)
        return;
    // A pinned body is shown by the host although it is part of the window. The host has to let go
    // of it before the window is deleted, or it would keep a dangling pointer.
    if (videoWindow->pinned && host.pinVideo != nullptr)
        host.pinVideo (nullptr);
    videoWindow.reset();
}

void Content::showVideo (bool show)
{
    if (show)
    {
        if (isCurrentSongLoaded() && juce::File (player.currentSong).hasFileExtension (videoExtensions))
        {
            // followVideo refuses to open a window for the file noted here, so the note must go
            // before the call.
            closedVideoFile.clear();
            followVideo();
            // A pinned picture has no visible window of its own to raise.
            if (videoWindow != nullptr && ! videoWindow->pinned)
                WindowFront::bringForward (*videoWindow);
        }
        else
        {
            setStatus (tr ("The song that is loaded has no video"));
        }
    }
    else if (videoWindow != nullptr)
    {
        // Noted so that the next followVideo step does not reopen the window the user has just
        // closed. Loading a different video still opens one.
        closedVideoFile = juce::File (player.currentSong).getFullPathName();
        destroyVideoWindow();
        setStatus (tr ("Video window closed"));
    }
    updateVideoToggle();
}

void Content::applyVideoOnTop()
{
    if (videoWindow == nullptr)
        return;
    auto* top = getTopLevelComponent();
    // The video window also stays on top when the Media window does; otherwise the Media window
    // would cover it whatever the user's own choice is.
    const bool mediaOnTop = top != nullptr && top != this && top->isAlwaysOnTop();
    WindowFront::applyOnTopChoice (*videoWindow, media.library.videoOnTop || mediaOnTop);
}

void Content::setVideoPinned (bool pin, bool save)
{
    if (videoWindow == nullptr || host.pinVideo == nullptr)
        return;
    auto& window = *videoWindow;
    auto& body = window.body;
    if (pin)
    {
        window.pinned = true;
        body.compact = true;
        body.pinToggle.setToggleState (true, juce::dontSendNotification);
        body.onTopToggle.setVisible (false);
        // The body is taken out of its window before the host receives it. The window does not own
        // it as content, so this detaches the body without deleting it.
        window.clearContentComponent();
        window.setVisible (false);
        body.resized();
        host.pinVideo (&body);
    }
    else
    {
        // The way back runs in reverse: the host lets go first, then the body leaves a parent it
        // may still have, and after that the window takes it in again.
        host.pinVideo (nullptr);
        window.pinned = false;
        body.compact = false;
        body.pinToggle.setToggleState (false, juce::dontSendNotification);
        body.onTopToggle.setVisible (true);
        if (auto* parent = body.getParentComponent())
            parent->removeChildComponent (&body);
        window.setContentNonOwned (&body, false);
        window.setVisible (true);
        body.resized();
    }
    // createVideoWindow passes false when it restores the stored choice, which needs neither a
    // save nor a message.
    if (! save)
        return;
    media.library.videoPinned = pin;
    saveLibraryNow();
    syncKaraoke();
    setStatus (pin ? tr ("Video pinned to the sidebar") : tr ("Video back in its window"));
}

void Content::createVideoWindow()
{
    videoWindow = std::make_unique<VideoWindow>();
    auto& window = *videoWindow;
    using Safe = juce::Component::SafePointer<Content>;
    // The callbacks for the subtitles go through a SafePointer and answer with an empty path or
    // 0.0 once the content has gone or no song is loaded.
    window.body.subtitles.feed.path = [safe = Safe (this)]
    {
        if (safe == nullptr || ! safe->isCurrentSongLoaded())
            return juce::String();
        return safe->media.resolvePath (juce::File (safe->player.currentSong));
    };
    window.body.subtitles.feed.position = [safe = Safe (this)]
    { return safe != nullptr && safe->isCurrentSongLoaded() ? safe->positionSeconds() : 0.0; };

    window.onClose = [this]
    {
        closedVideoFile = juce::File (player.currentSong).getFullPathName();
        // The close callback is called by the window itself, so deleting the window here would
        // destroy the object whose code is still running. The deletion waits for the next message.
        juce::MessageManager::callAsync ([safe = Safe (this)]
                                         {
                                             if (safe != nullptr)
                                                 safe->destroyVideoWindow(); });
    };
    window.onTransport = [this] (int action)
    { runMediaAction (action); };
    window.onSeek = [this] (double seconds)
    {
        if (! isCurrentSongLoaded() || host.mediaInput == nullptr || host.mediaInput->streamHolder == nullptr || ! std::isfinite (seconds))
            return;
        const auto [frames, rate] = loadedLength();
        if (frames <= 0 || ! (rate > 0.0))
            return;
        const double at = seconds * rate;
        // Keeps the seek inside the song: with 480000 frames at 48000 Hz, 12 seconds would be
        // frame 576000 and becomes 479999, and a negative time becomes 0.
        seekToFrame (at < 0.0 ? 0 : (int64_t) std::min ((double) (frames - 1), at));
    };
    window.body.onTopToggle.setToggleState (media.library.videoOnTop, juce::dontSendNotification);
    applyVideoOnTop();
    window.onOnTopChanged = [this] (bool on)
    {
        media.library.videoOnTop = on;
        saveLibraryNow();
        syncKaraoke();
        applyVideoOnTop();
    };
    window.onPinChanged = [this] (bool on)
    { setVideoPinned (on, true); };
    // A window opened as a video song starts is not covered by the windows that stay on top.
    WindowFront::liftOverOnTopWindows (window);
    window.setVisible (true);
    // Comes after the window is shown, because pinning hides it again and moves the body to the
    // host.
    if (media.library.videoPinned && host.pinVideo != nullptr)
        setVideoPinned (true, false);
    setStatus (tr ("Video window opened"));
}

void Content::followVideo()
{
    const auto song = isCurrentSongLoaded() ? juce::File (player.currentSong) : juce::File();
    // Leaving the video song also forgets which file was closed by hand, so the same video opens
    // its window again when it is loaded next time.
    if (song == juce::File() || ! song.hasFileExtension (videoExtensions))
    {
        destroyVideoWindow();
        closedVideoFile.clear();
        return;
    }
    if (videoWindow == nullptr)
    {
        if (closedVideoFile == song.getFullPathName())
            return;
        createVideoWindow();
    }
    auto& window = *videoWindow;
    auto& body = window.body;
    if (window.file != song.getFullPathName())
        window.showFile (song);

    const bool playing = playerPlaying();
    const double shown = videoShownPosition (positionSeconds(), playing, host.outputDelaySeconds);
    const double length = songLengthSeconds();
    body.playKey.setToggleState (playing, juce::dontSendNotification);
    body.recordKey.setToggleState (isRecordingTakes(), juce::dontSendNotification);
    body.loopKey.setToggleState (media.library.loop, juce::dontSendNotification);
    body.shuffleKey.setToggleState (shuffleKey.getToggleState(), juce::dontSendNotification);
    body.shownPosition = shown;
    body.songLength = length;
    // While the user drags the bar its value is left alone, or the timer would pull the thumb back
    // to the playing position.
    if (length > 0.0 && ! window.dragging)
    {
        // The range is set again just for a change of more than 10 ms, not at each timer step.
        if (std::abs (body.positionBar.getMaximum() - length) > 0.01)
            body.positionBar.setRange (0.0, length, 0.0);
        body.positionBar.setValue (std::min (length, shown), juce::dontSendNotification);
    }
    body.repaint (body.timeRow.getIntersection (body.getLocalBounds()));
    // The keys and the bar above are kept up to date even before the picture is loaded; the clock
    // comparison needs a loaded one.
    if (! window.loaded)
        return;
    window.synchronise (window.clock(), shown, playing);
}
} // namespace RecorderUi
