#pragma once

// The picture of a video file on the ffmpeg libraries (libavformat,
// libavcodec, libswscale), with no GUI: VideoDecoder decodes the first video
// stream into plain 32-bit frames (bytes B, G, R, A in memory, alpha 255, the
// layout of a JUCE ARGB image on this platform) at the stream's own size (a
// picture above 3840 x 2160 pixels is scaled down to that many), and
// seeks exactly (back to the keyframe before the target, then decodes and
// drops up to it). A decoder is used by one thread at a time.
//
// VideoPlayback runs one decoder on a worker thread that decodes ahead into a
// few recycled frame buffers, and keeps the picture's clock: a position that
// runs from an anchor at rate x the elapsed time of an injectable clock. The
// consumer asks for the frame due at the clock's position. Open, seek and the
// clock are driven from one thread (the owner's); the worker only decodes.
// Destruction and close stop and join the worker before the buffers go.

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::media
{
/** One decoded picture: width x height pixels of 4 bytes, rows packed. */
struct VideoFrame
{
    int width = 0, height = 0;
    /** Presentation time in seconds from the start of the file. */
    double pts = 0.0;
    std::vector<uint8_t> pixels;
};

class VideoDecoder
{
public:
    ~VideoDecoder();

    /** Opens the first video stream of a file and decodes its first frame, so a file whose
        picture cannot be decoded fails here. Null with a plain sentence in error otherwise. */
    static std::unique_ptr<VideoDecoder> open (const juce::File& file, juce::String& error);

    /** The picture's own size (frames may be smaller, see above). */
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    /** Frames per second as the stream declares them; 25 when it does not. */
    double getFrameRate() const noexcept { return frameRate; }
    /** Length of the stream in seconds; 0 when unknown. */
    double getDuration() const noexcept { return duration; }

    /** Decodes the next frame into frame (its buffer is reused); false at the end or when the
        data stops being decodable. */
    bool next (VideoFrame& frame);

    /** Seeks to the keyframe at or before seconds and decodes up to the frame nearest it, which
        it leaves in frame; false when nothing is left from there. stop, when given, is looked
        at between frames: once set the seek gives up (false), so a newer seek or a close need
        not wait for the frames up to an old target. */
    bool seek (double seconds, VideoFrame& frame, const std::atomic<bool>* stop = nullptr);

    struct Impl;

private:
    explicit VideoDecoder (std::unique_ptr<Impl>);

    std::unique_ptr<Impl> impl;
    int width = 0, height = 0;
    double frameRate = 25.0, duration = 0.0;
};

class VideoPlayback
{
public:
    /** Seconds of a steady clock; tests give their own. */
    using Clock = std::function<double()>;
    /** Frames decoded ahead of the one shown. */
    static constexpr int aheadFrames = 3;

    explicit VideoPlayback (Clock clock = {});
    ~VideoPlayback();

    /** Starts the worker on a decoder that open made; the previous one is stopped first. The
        position becomes 0 and the clock stands. */
    void start (std::unique_ptr<VideoDecoder> decoder);
    /** Stops and joins the worker and frees the decoder and its buffers. */
    void close();
    bool isOpen() const noexcept { return width > 0; }

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    double getFrameRate() const noexcept { return frameRate; }
    double getDuration() const noexcept { return duration; }

    /** The picture's clock, in seconds of the file. */
    double getPosition() const;
    /** Has the worker seek to seconds exactly. Until the frame there has been taken (or the
        file ends) the position stays where the picture was, so that it always tells what is
        shown; from then on the clock runs from the target. */
    void setPosition (double seconds);
    /** A seek for a picture that plays on with its sound, which is at from (seconds) now; target
        is where a seek would aim ahead of it for the time it takes. The worker seeks to from, and
        every frame from there is shown when the clock reaches it, so that a seek aimed further
        ahead than it needed neither shows a frame before its time nor drops the frames before
        its target. Until the first frame there has been taken the position stays where the
        picture was; from then the clock runs from where the sound is by then (from plus the
        time since at the speed, while playing), or from target should the seek have taken
        longer than target's lead. */
    void seekPlaying (double target, double from);
    /** True from a seek until its frame was taken. */
    bool isSeeking() const noexcept { return holding; }
    /** Moves the clock to seconds without a seek, for a step of a few frames: the frame shown
        stays until the clock reaches the next one decoded (the picture waits), or the frames
        the clock passed are skipped (it catches up). Ignored while a seek is on its way: its
        frame sets the clock. */
    void setClockPosition (double seconds);
    void play();
    /** Stands the clock; the position stays. */
    void stop();
    bool isPlaying() const noexcept { return playing; }
    /** The clock's slope; kept while stopped. Not finite or not positive is ignored. */
    void setSpeed (double rate);
    double getSpeed() const noexcept { return speed; }

    /** A decoded frame waits to be taken, or the worker has reached the end of the file: what
        a caller on a clock of its own waits for before it looks for the due frame. */
    bool hasFrameWaiting() const;

    /** Takes the newest decoded frame due at the clock's position (its time within half a frame
        of it or before), swapping it into frame; false when none is new. Frames passed over are
        counted in skipped (when given). */
    bool takeDueFrame (VideoFrame& frame, int* skipped = nullptr);

private:
    void run();
    double now() const;

    Clock clock;
    std::unique_ptr<VideoDecoder> decoder;
    int width = 0, height = 0;
    double frameRate = 25.0, duration = 0.0;

    // The clock: position = anchorPosition + speed x (now - anchorTime) while playing.
    double anchorPosition = 0.0, anchorTime = 0.0, speed = 1.0;
    bool playing = false, holding = false;
    /** The position reported while a seek is on its way. */
    double heldPosition = 0.0;
    /** The seek on its way is one of seekPlaying, its clock capped at playingTarget. */
    bool seekRunsOn = false;
    double playingTarget = 0.0;

    // Shared with the worker, under lock.
    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<VideoFrame> ready;
    std::vector<VideoFrame> spare;
    bool exitRequested = false, seekRequested = false, atEnd = false;
    /** Set with a newer seek or a close: the worker's running seek gives up. */
    std::atomic<bool> abandonSeek { false };
    /** False from a start or seek until a frame was taken: the first one is shown whatever its time. */
    bool shownSinceSeek = false;
    /** Counts seeks; a frame decoded before the latest seek is dropped. */
    uint64_t generation = 0;
    double seekTarget = 0.0;
    std::thread worker;
};
} // namespace platform::media
