#pragma once

// RecorderUi::VideoView: the muted picture of a video file, on the program's
// own decoder (platform/media/VideoDecoder.h). A load opens the file and
// decodes its first frame on a loader thread and answers on the message
// thread; a newer load or closeVideo supersedes it (its answer never comes).
// While a video is open a worker decodes ahead, and a timer takes the frame
// due at the picture's clock into a juce::Image and repaints. The clock runs
// from an anchor at the play speed; tests inject their own. A failed load
// shows its text in the view. No sound is ever decoded. Message thread.

#include "platform/media/VideoDecoder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace RecorderUi
{
class VideoView : public juce::Component, private juce::Timer
{
public:
    using Completion = std::function<void (const juce::URL&, juce::Result)>;
    /** Frames are looked for this often while a video is open. */
    static constexpr int frameTimerHz = 60;

    explicit VideoView (platform::media::VideoPlayback::Clock clock = {});
    ~VideoView() override;

    /** Closes what is open and loads url's file; done runs on the message thread unless a newer
        load, closeVideo or the view's end came first. */
    void loadAsync (const juce::URL& url, Completion done);
    /** Stops the loader and the worker (joined) and clears the picture and any failure text. */
    void closeVideo();
    bool isVideoOpen() const noexcept { return playback.isOpen(); }

    double getPlayPosition() const { return playback.getPosition(); }
    /** Exact seek: the frame nearest seconds is shown once decoded. */
    void setPlayPosition (double seconds) { playback.setPosition (seconds); }
    /** Seek while the picture plays on with its sound, now at from: the frames from there come
        as the clock reaches them, none before its time (VideoPlayback::seekPlaying). */
    void setPlayPositionPlaying (double target, double from) { playback.seekPlaying (target, from); }
    /** Moves the picture's clock to seconds without a seek (a step of a few frames). */
    void setClockPosition (double seconds) { playback.setClockPosition (seconds); }
    void play() { playback.play(); }
    /** Pauses; the position stays. */
    void stop() { playback.stop(); }
    bool isPlaying() const noexcept { return playback.isPlaying(); }
    void setPlaySpeed (double rate) { playback.setSpeed (rate); }
    double getPlaySpeed() const noexcept { return playback.getSpeed(); }
    /** The view is always muted; the level is accepted and ignored. */
    void setAudioVolume (float) {}
    /** Width and height of the open video; empty while none is open. */
    juce::Rectangle<int> getVideoNativeSize() const { return { playback.getWidth(), playback.getHeight() }; }

    /** Shows image as the picture until the next decoded frame (previews, tests). */
    void showFrame (const juce::Image& image);
    /** Text drawn over the black picture (a failed load); empty for none. */
    void setMessage (const juce::String& text);
    const juce::String& getMessage() const noexcept { return message; }
    /** The picture now shown; invalid before the first frame. */
    const juce::Image& currentFrame() const noexcept { return frame; }
    /** Time of the frame now shown, seconds; negative before the first one. */
    double currentFrameTime() const noexcept { return frameTime; }
    /** A decoded frame waits to be taken, or the file has ended (VideoPlayback::hasFrameWaiting). */
    bool hasFrameWaiting() const { return playback.hasFrameWaiting(); }
    /** Takes the due frame at once (what the timer does); true when a new one was shown. */
    bool pollFrame();

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { pollFrame(); }
    void joinLoader();

    platform::media::VideoPlayback playback;
    platform::media::VideoFrame decoded;
    juce::Image frame;
    double frameTime = -1.0;
    juce::String message;
    std::thread loader;
    /** Counts loads; an answer for an older one is dropped. */
    int loadNumber = 0;
};
} // namespace RecorderUi
