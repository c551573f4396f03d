// The Media window's video window: showing, hiding and pinning it, and the
// follow step the content's 20 Hz timer runs, which opens the window for a
// video song, mirrors the player on it and keeps the picture on the player's
// clock (VideoWindow::synchronise).

#include "media/ui/VideoSection.h"
#include "media/ui/RecorderContent.h"

#include "engine/core/AudioEngine.h"
#include "ui/look/WindowFront.h"

#include <cmath>

namespace RecorderUi
{
// Zero stands for an unknown length, which makes followVideo leave the position bar as it is.
double VideoSection::songLengthSeconds() const
{
    const auto [frames, rate] = content.loadedLength();
    return frames > 0 && rate > 0.0 ? (double) frames / rate : 0.0;
}

// The key shows whether a window exists, not what was clicked, so a request that opened nothing
// springs back. Setting it without a notification keeps this from acting as another click.
void VideoSection::updateVideoToggle()
{
    content.videoKey.setToggleState (videoWindow != nullptr, juce::dontSendNotification);
    const bool video = content.isCurrentSongLoaded() && juce::File (content.player.currentSong).hasFileExtension (videoExtensions);
    content.videoKey.setEnabled (video);
    content.videoKey.setAlpha (video ? 1.0f : 0.45f);
}

void VideoSection::destroyVideoWindow()
{
    if (videoWindow == nullptr)
        return;
    // The sidebar holds a pointer to the window's body while pinned, so the host has to let go of
    // it before the window is destroyed.
    if (videoWindow->pinned && content.host.pinVideo != nullptr)
        content.host.pinVideo (nullptr);
    videoWindow.reset();
}

void VideoSection::showVideo (bool show)
{
    if (show)
    {
        if (content.isCurrentSongLoaded() && juce::File (content.player.currentSong).hasFileExtension (videoExtensions))
        {
            // Without this, followVideo would take the song for one the user closed and return
            // before creating the window.
            closedVideoFile.clear();
            followVideo();
            // A pinned video's own window is hidden, so there is nothing to bring forward.
            if (videoWindow != nullptr && ! videoWindow->pinned)
                WindowFront::bringForward (*videoWindow);
        }
        else
        {
            content.setStatus (tr ("The song that is loaded has no video"));
        }
    }
    else if (videoWindow != nullptr)
    {
        // Noted before the window goes, so that the next timer tick does not open it again for the
        // same song.
        closedVideoFile = juce::File (content.player.currentSong).getFullPathName();
        destroyVideoWindow();
        content.setStatus (tr ("Video window closed"));
    }
    updateVideoToggle();
}

void VideoSection::applyVideoOnTop()
{
    if (videoWindow == nullptr)
        return;
    auto* top = content.getTopLevelComponent();
    // getTopLevelComponent returns the content itself when it sits in no window; that case does
    // not count as a Media window on top.
    const bool mediaOnTop = top != nullptr && top != &content && top->isAlwaysOnTop();
    WindowFront::applyOnTopChoice (*videoWindow, content.media.library.videoOnTop || mediaOnTop);
}

// Moves one and the same body between the window and the sidebar. The window lives on, hidden,
// while the video is pinned, because the body belongs to it. Nothing happens without a window or a
// host that can pin.
void VideoSection::setVideoPinned (bool pin, bool save)
{
    if (videoWindow == nullptr || content.host.pinVideo == nullptr)
        return;
    auto& window = *videoWindow;
    auto& body = window.body;
    if (pin)
    {
        window.pinned = true;
        body.compact = true;
        body.pinToggle.setToggleState (true, juce::dontSendNotification);
        body.onTopToggle.setVisible (false);
        // The window gives up the body before the host receives it, as a component has one parent
        // at a time.
        window.clearContentComponent();
        window.setVisible (false);
        body.resized();
        content.host.pinVideo (&body);
    }
    else
    {
        // The reverse order of pinning: the host lets go first, any parent still holding the body
        // is detached, and only then does the window take it back.
        content.host.pinVideo (nullptr);
        window.pinned = false;
        body.compact = false;
        body.pinToggle.setToggleState (false, juce::dontSendNotification);
        body.onTopToggle.setVisible (true);
        if (auto* parent = body.getParentComponent())
            parent->removeChildComponent (&body);
        // Non-owned, because the body is part of the window and must not be deleted as its
        // content.
        window.setContentNonOwned (&body, false);
        window.setVisible (true);
        body.resized();
    }
    // createVideoWindow passes false when it restores the stored choice, which needs no saving and
    // no message.
    if (! save)
        return;
    content.media.library.videoPinned = pin;
    content.saveLibraryNow();
    content.syncKaraoke();
    content.setStatus (pin ? tr ("Video pinned to the sidebar") : tr ("Video back in its window"));
}

void VideoSection::createVideoWindow()
{
    videoWindow = std::make_unique<VideoWindow>();
    auto& window = *videoWindow;
    using Safe = juce::Component::SafePointer<Content>;
    // The feeds hold a weak pointer to the content and answer with an empty path or position 0
    // once it is gone or no current song is loaded.
    window.body.subtitles.feed.path = [safe = Safe (&content)]
    {
        if (safe == nullptr || ! safe->isCurrentSongLoaded())
            return juce::String();
        return safe->media.resolvePath (juce::File (safe->player.currentSong));
    };
    window.body.subtitles.feed.position = [safe = Safe (&content)]
    { return safe != nullptr && safe->isCurrentSongLoaded() ? safe->positionSeconds() : 0.0; };

    window.onClose = [this]
    {
        closedVideoFile = juce::File (content.player.currentSong).getFullPathName();
        // The window itself calls onClose, so destroying it here would delete an object whose code
        // is still running. The deletion is posted instead, and skipped if the content has gone by
        // then.
        juce::MessageManager::callAsync ([safe = Safe (&content)]
                                         {
                                             if (safe != nullptr)
                                                 safe->video.destroyVideoWindow(); });
    };
    window.onTransport = [this] (int action)
    { content.runMediaAction (action); };
    window.onSeek = [this] (double seconds)
    {
        if (! content.isCurrentSongLoaded() || content.host.mediaInput == nullptr || content.host.mediaInput->streamHolder == nullptr || ! std::isfinite (seconds))
            return;
        const auto [frames, rate] = content.loadedLength();
        // Written as a negation so that a NaN rate is refused too.
        if (frames <= 0 || ! (rate > 0.0))
            return;
        const double at = seconds * rate;
        // Limited while still a double, so a huge value cannot overflow the conversion to int64_t.
        // At 44100 Hz with 441000 frames, 12 seconds asks for frame 529200 and lands on 440999; a
        // negative time lands on 0.
        content.seekToFrame (at < 0.0 ? 0 : (int64_t) std::min ((double) (frames - 1), at));
    };
    window.body.onTopToggle.setToggleState (content.media.library.videoOnTop, juce::dontSendNotification);
    applyVideoOnTop();
    window.onOnTopChanged = [this] (bool on)
    {
        content.media.library.videoOnTop = on;
        content.saveLibraryNow();
        content.syncKaraoke();
        applyVideoOnTop();
    };
    window.onPinChanged = [this] (bool on)
    { setVideoPinned (on, true); };
    // A window opened as a video song starts is not covered by the windows that stay on top.
    WindowFront::liftOverOnTopWindows (window);
    window.setVisible (true);
    if (content.media.library.videoPinned && content.host.pinVideo != nullptr)
        setVideoPinned (true, false);
    content.setStatus (tr ("Video window opened"));
}

void VideoSection::followVideo()
{
    const auto song = content.isCurrentSongLoaded() ? juce::File (content.player.currentSong) : juce::File();
    if (song == juce::File() || ! song.hasFileExtension (videoExtensions))
    {
        destroyVideoWindow();
        // Loading anything but a video forgets the closed song, so coming back to it opens the
        // window again.
        closedVideoFile.clear();
        return;
    }
    if (videoWindow == nullptr)
    {
        // Checked only while no window is open: if another video has opened one since, the song
        // closed earlier is shown in it.
        if (closedVideoFile == song.getFullPathName())
            return;
        createVideoWindow();
    }
    auto& window = *videoWindow;
    auto& body = window.body;
    if (window.file != song.getFullPathName())
        window.showFile (song);

    const bool playing = content.playerPlaying();
    // One value feeds the time row, the position bar and the synchronising below, so all three
    // agree on the moment shown.
    const double shown = videoShownPosition (content.positionSeconds(), playing, content.host.outputDelaySeconds);
    const double length = songLengthSeconds();
    body.playKey.setToggleState (playing, juce::dontSendNotification);
    body.recordKey.setToggleState (content.recorder.isRecordingTakes(), juce::dontSendNotification);
    body.loopKey.setToggleState (content.media.library.loop, juce::dontSendNotification);
    body.shuffleKey.setToggleState (content.shuffleKey.getToggleState(), juce::dontSendNotification);
    body.shownPosition = shown;
    body.songLength = length;
    // While the user drags, the bar is left alone, or each tick would pull it back to the player's
    // position.
    if (length > 0.0 && ! window.dragging)
    {
        if (std::abs (body.positionBar.getMaximum() - length) > 0.01)
            body.positionBar.setRange (0.0, length, 0.0);
        body.positionBar.setValue (std::min (length, shown), juce::dontSendNotification);
    }
    body.repaint (body.timeRow.getIntersection (body.getLocalBounds()));
    // Until the file has loaded, the keys and the time still follow the player, but there is no
    // picture to synchronise.
    if (! window.loaded)
        return;
    window.synchronise (window.clock(), shown, playing);
}
} // namespace RecorderUi
