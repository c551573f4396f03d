#pragma once

// RecorderUi::VideoWindow: the window of a video song's picture. Its body
// holds the muted picture (VideoView), the subtitle bar, the player's nine
// transport keys, ON TOP, PIN, the position bar and the elapsed and remaining
// times; pinned, the body moves into the main window's sidebar with only PIN.
// The Media window's content owns the window and wires its callbacks; its
// follow step mirrors the player on the body and calls synchronise, which keeps
// the picture on the player's clock by seeks and small speed changes through
// the six callbacks of control. The window never deletes itself: its close
// button only runs onClose. Message thread.

#include "media/ui/ProKey.h"
#include "media/ui/SubtitleBar.h"
#include "media/ui/TransportLcd.h"
#include "media/ui/VideoView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace RecorderUi
{
/** The extensions of the songs that have a picture. */
inline constexpr const char* videoExtensions = "mp4;mov;m4v";

/** The player position the picture should show: the position less the output delay (limited
    to 0..1 s, counted only while playing), never below 0. */
double videoShownPosition (double playerPosition, bool playing, const std::function<double()>& outputLatency);

class VideoWindow : public juce::DocumentWindow
{
public:
    static constexpr int defaultWidth = 640, defaultHeight = 432;
    static constexpr int minWidth = 520, minHeight = 207, maxWidth = 7680, maxHeight = 4392;
    /** Height of the control bar added under the picture when the window fits a video. */
    static constexpr int barHeight = 72;

    /** What the follow step drives the picture through. */
    struct VideoControl
    {
        std::function<double()> getPosition;
        std::function<void (double)> setPosition;
        /** A seek while the sound plays on from a position (target, position): the picture's
            clock runs on with the sound through the seek. Without it, setPosition (target). */
        std::function<void (double, double)> setPositionPlaying;
        std::function<bool()> isPlaying;
        std::function<void()> play;
        std::function<void()> pause;
        std::function<void (double)> setRate;
        /** Moves the picture's clock to a position without a seek (a step of a few frames). */
        std::function<void (double)> align;
    };

    class Body : public juce::Component
    {
    public:
        explicit Body (platform::media::VideoPlayback::Clock pictureClock = {});
        void paint (juce::Graphics& g) override;
        void resized() override;

        /** The nine transport keys in bar order. */
        std::array<ProKey*, 9> keys();

        VideoView video;
        Karaoke::SubtitleBar subtitles;
        ProKey previousKey, back5Key, stopKey, playKey, recordKey, forward5Key, nextKey, loopKey, shuffleKey;
        ProToggle onTopToggle, pinToggle;
        juce::Slider positionBar;
        juce::Rectangle<int> timeRow, elapsedArea, remainingArea;
        double shownPosition = 0.0;
        double songLength = 0.0;
        bool compact = false;
        juce::Rectangle<int> barArea;
    };

    /** pictureClock: the picture's own clock in seconds (tests inject one). */
    explicit VideoWindow (platform::media::VideoPlayback::Clock pictureClock = {});
    ~VideoWindow() override;

    void closeButtonPressed() override;

    /** Loads a file into the picture and starts the follow state again. */
    void showFile (const juce::File& file);
    /** The window size that fits a video of vw x vh: width min(vw, 960), the picture's height
        at that width and the control bar; empty for a size that is not positive. */
    static juce::Rectangle<int> sizeForVideo (int vw, int vh);

    /** One synchronising tick at time now (seconds) for the shown player position. */
    void synchronise (double now, double shownPlayerPosition, bool playerPlaying);
    /** Sends the picture to target and notes the pending seek. */
    void seekPicture (double target, double now);
    /** The same while the player plays, its shown position at p: target lies ahead of p by the
        time the seek is thought to take, and the picture runs on with the sound meanwhile. */
    void seekPicturePlaying (double target, double p, double now);
    /** The follow state as after a load. */
    void resetFollow();

    std::function<void()> onClose;
    std::function<void (int)> onTransport;
    std::function<void (double)> onSeek;
    std::function<void (bool)> onOnTopChanged;
    std::function<void (bool)> onPinChanged;
    /** Run after each load completion with its result (the window has handled it). */
    std::function<void (juce::Result)> onLoaded;

    Body body;
    bool pinned = false;

    // Follow state.
    double drift = 0.0;
    double rate = 1.0;
    double seekLead = 0.25;
    double lastPlayerPosition = 0.0;
    double lastTickTime = 0.0;
    double lastSeekTime = 0.0;
    double lastPlayTime = 0.0;
    double seekSentTime = 0.0;
    double seekTarget = 0.0;
    bool wasPlaying = false;
    bool seekPending = false;
    /** The pending seek was sent while the player played (seekPicturePlaying). */
    bool seekWhilePlaying = false;
    int catchUpSeeks = 0;
    /** The last tick followed the sound by speed alone (no seek, start or jump). */
    bool following = false;

    VideoControl control;
    juce::String file;
    bool loaded = false;
    bool dragging = false;
    /** The follow step's time in seconds: the high-resolution millisecond counter by default. */
    std::function<double()> clock;

private:
    void loadFinished (const juce::String& path, juce::Result result);
    /** Moves the picture's clock to position without a seek. */
    void alignPicture (double position);
    /** The picture's position now less p. */
    double pictureDrift (double p) const;
};
} // namespace RecorderUi
