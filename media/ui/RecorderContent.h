#pragma once

// RecorderUi::Content: the Media window's content as far as the main window's
// placement of the player needs it until the media subsystem brings the
// recorder and player: the recording-takes flag, the pin key, the stored
// video-pinned preference and the video window with its own pinned flag, and
// the song the player holds. The flags are plain fields that the media
// subsystem will drive. Message thread.

#include "ui/controls/PopOutWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace RecorderUi
{
class Content : public PanelStandIn
{
public:
    static constexpr int defaultWidth = 820, defaultHeight = 560;

    Content();
    ~Content() override;

    /** True from the start of a takes recording until it is finished. */
    bool recordingTakes = false;
    /** The pin key: its click asks for the player to be pinned into the sidebar or taken out. */
    juce::ToggleButton pinKey;
    std::function<void (bool pinned)> onPinChanged;
    /** Whether the video goes into the sidebar, kept with the player options. */
    bool videoPinnedPreference = false;
    /** The video window, null when closed, and its own pinned flag (pinned: hidden, its picture
        in the sidebar). */
    std::unique_ptr<PopOutWindow> videoWindow;
    bool videoPinned = false;
    /** The song the player holds as current, and whether a player stream plays it. */
    juce::File currentSong;
    bool songStreamOpen = false;

    bool isCurrentSongLoaded() const { return songStreamOpen && currentSong != juce::File(); }
    /** Opens the video window for the loaded song (MP4, MOV or M4V only) or closes it. */
    void showVideo (bool show);
    /** Pins the video into the sidebar or back into its window; with remember it stores the
        preference and announces the change. */
    void setVideoPinned (bool pinned, bool remember);

    void resized() override;
};
} // namespace RecorderUi
