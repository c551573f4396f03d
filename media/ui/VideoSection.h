#pragma once

// RecorderUi::VideoSection: the Media window's video window. It owns the
// window, opens, closes and pins it, and runs the follow step the content's
// 20 Hz timer calls, which opens the window for a video song, mirrors the
// player on it and keeps the picture on the player's clock. It reaches the
// player and the window's keys through its Content. Message thread.

#include "media/ui/VideoWindow.h"

#include <memory>

namespace RecorderUi
{
class Content;

class VideoSection
{
public:
    explicit VideoSection (Content& c) : content (c) {}

    /** Opens the video window for the loaded song (MP4, MOV or M4V only) or closes it. */
    void showVideo (bool show);
    /** Pins the video into the sidebar or back into its window; with save it stores the
        choice with the player options and says so in the status line. */
    void setVideoPinned (bool pin, bool save);
    /** The follow step, on every tick: opens the window for a video song, closes it for
        anything else, mirrors the player on it and keeps the picture on the player's clock. */
    void followVideo();
    /** Takes a pinned video out of the sidebar, then destroys the window. */
    void destroyVideoWindow();
    /** The Video window is always on top when its ON TOP says so, and while the Media window is:
        an always-on-top Media window would cover the window opened from it. */
    void applyVideoOnTop();
    void updateVideoToggle();

    /** The video window, null while none is open. */
    std::unique_ptr<VideoWindow> videoWindow;
    /** The song whose video the user closed; the follow step does not reopen it. */
    juce::String closedVideoFile;

private:
    void createVideoWindow();
    double songLengthSeconds() const;

    Content& content;
};
} // namespace RecorderUi
