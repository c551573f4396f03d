/*
 * Turns the pictures of a video file into BGRA frames with times in seconds, and hands them out
 * against a clock. The decoder proves a file by decoding its first picture, then steps forward or
 * seeks. The playback gives that decoder to a worker thread, which keeps a short queue filled
 * while the calling side takes the frames that are due. The lock guards the queue, the spare
 * buffers and the seek flags; the clock's anchor and hold fields are not touched by the worker. A
 * seek freezes the clock until its frame, or the end, arrives.
 */
#include "platform/media/VideoDecoder.h"

#include "platform/RegularFile.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

namespace platform::media
{
namespace
{
/** Largest picture side accepted; anything above is treated as damage. */
constexpr int maxSide = 8192;
/** Largest picture handed out, in pixels (3840 x 2160): larger videos are scaled down to it, so
    that the buffers decoded ahead stay a few hundred megabytes at most. */
constexpr double maxFramePixels = 3840.0 * 2160.0;
/** Packets in a row the codec may refuse before the stream counts as undecodable. */
constexpr int maxRefusedPackets = 64;

/** The libraries' own log lines would fill the terminal on damaged files; errors come back as text. */
void quietLibraries()
{
    // The log level is one setting for the whole process, so it is set once however many decoders
    // open at the same time.
    static std::once_flag once;
    std::call_once (once, []
                    { av_log_set_level (AV_LOG_QUIET); });
}
} // namespace

// Owns every ffmpeg object, so each early return in open frees what exists so far; the free
// functions accept what is still null.
struct VideoDecoder::Impl
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    int streamIndex = -1;
    AVRational timeBase { 1, 1 };
    // Start time of the container, taken off each timestamp and added back for a seek.
    double startSeconds = 0.0;
    int width = 0, height = 0;
    /** Size of the frames handed out: the picture's, scaled down to maxFramePixels. */
    int outWidth = 0, outHeight = 0;
    // Set once the codec has been told that no more packets come. It must be cleared together with
    // a codec flush after a seek, or decodeOne would stop at the first request for input.
    bool draining = false;
    /** The frame open decoded to prove the stream, handed out by the first next. */
    bool havePrimed = false;
    VideoFrame primed;

    ~Impl()
    {
        sws_freeContext (scaler);
        av_frame_free (&decoded);
        av_packet_free (&packet);
        avcodec_free_context (&codec);
        avformat_close_input (&format);
    }

    /** Receives the next decoded picture into decoded; false at the end or on damage. */
    bool decodeOne()
    {
        int refused = 0;
        for (;;)
        {
            const int got = avcodec_receive_frame (codec, decoded);
            if (got == 0)
                return true;
            // EAGAIN means that the codec wants another packet. While draining there is none to
            // give, so every other result ends the stream.
            if (got != AVERROR (EAGAIN) || draining)
                return false;
            if (av_read_frame (format, packet) < 0)
            {
                // The null packet makes the codec release the pictures it still holds back for
                // reordering; without it the last ones would be lost. A read error is handled like
                // the end of the file.
                avcodec_send_packet (codec, nullptr);
                draining = true;
                continue;
            }
            if (packet->stream_index == streamIndex)
            {
                const int sent = avcodec_send_packet (codec, packet);
                // Only refusals in a row count: one accepted packet sets the count back to 0, and
                // the 65th refusal without a break gives up.
                refused = sent < 0 && sent != AVERROR (EAGAIN) ? refused + 1 : 0;
            }
            // Done for packets of other streams too, as each packet read holds a reference of its
            // own.
            av_packet_unref (packet);
            if (refused > maxRefusedPackets)
                return false;
        }
    }

    double ptsOf (const AVFrame* f) const
    {
        const int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        if (ts == AV_NOPTS_VALUE)
            return 0.0;
        // A timestamp of 90000 in ticks of 1/90000 s with a start of 0.4 s gives 0.6 s. Times
        // before the start become 0, as does a picture without a timestamp.
        const double seconds = (double) ts * av_q2d (timeBase) - startSeconds;
        return std::isfinite (seconds) ? std::max (0.0, seconds) : 0.0;
    }

    /** Converts decoded into frame at the stream's size; false when the scaler refuses it. */
    bool convert (VideoFrame& frame)
    {
        // Checked for every picture, since the size can change within a stream; the output size
        // stays the one set by open.
        if (decoded->width <= 0 || decoded->height <= 0 || decoded->width > maxSide || decoded->height > maxSide)
            return false;
        // The old context is reused when nothing changed and freed otherwise, so the result must
        // replace the stored pointer.
        scaler = sws_getCachedContext (scaler, decoded->width, decoded->height, (AVPixelFormat) decoded->format, outWidth, outHeight,
                                       AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler == nullptr)
            return false;
        frame.width = outWidth;
        frame.height = outHeight;
        // Rows are packed without gaps, 4 bytes a pixel: 1920 x 1080 takes 8294400 bytes.
        frame.pixels.resize ((size_t) outWidth * (size_t) outHeight * 4);
        uint8_t* planes[4] = { frame.pixels.data(), nullptr, nullptr, nullptr };
        int strides[4] = { outWidth * 4, 0, 0, 0 };
        if (sws_scale (scaler, decoded->data, decoded->linesize, 0, decoded->height, planes, strides) <= 0)
            return false;
        frame.pts = ptsOf (decoded);
        return true;
    }
};

VideoDecoder::VideoDecoder (std::unique_ptr<Impl> i) : impl (std::move (i)) {}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::open (const juce::File& file, juce::String& error)
{
    quietLibraries();
    auto impl = std::make_unique<Impl>();
    if (! platform::isRegularFile (file))
    {
        error = "The file does not exist.";
        return nullptr;
    }
    // Local files only: a file whose contents name other files or addresses (a playlist, a
    // reference movie) does not make the reader open them.
    AVDictionary* options = nullptr;
    av_dict_set (&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input (&impl->format, file.getFullPathName().toRawUTF8(), nullptr, &options);
    // The open call leaves the options it did not use in the dictionary, so it is freed on success
    // and on failure.
    av_dict_free (&options);
    if (opened < 0)
    {
        error = "The file is not a video this program can read.";
        return nullptr;
    }
    if (avformat_find_stream_info (impl->format, nullptr) < 0)
    {
        error = "The file is damaged: its streams cannot be read.";
        return nullptr;
    }
    const AVCodec* codecType = nullptr;
    impl->streamIndex = av_find_best_stream (impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codecType, 0);
    // A song's cover image is listed as a video stream too; this flag keeps it from being taken
    // for a video.
    if (impl->streamIndex < 0 || (impl->format->streams[impl->streamIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0)
    {
        error = "The file holds no picture.";
        return nullptr;
    }
    auto* stream = impl->format->streams[impl->streamIndex];
    // The reader then skips the packets of the other streams instead of handing them to decodeOne.
    for (unsigned i = 0; i < impl->format->nb_streams; ++i)
        if ((int) i != impl->streamIndex)
            impl->format->streams[i]->discard = AVDISCARD_ALL;
    if (codecType == nullptr)
    {
        error = "The picture is in a format this program cannot decode.";
        return nullptr;
    }
    impl->codec = avcodec_alloc_context3 (codecType);
    impl->packet = av_packet_alloc();
    impl->decoded = av_frame_alloc();
    if (impl->codec == nullptr || impl->packet == nullptr || impl->decoded == nullptr
        || avcodec_parameters_to_context (impl->codec, stream->codecpar) < 0)
    {
        error = "The picture decoder cannot be set up.";
        return nullptr;
    }
    // The worker thread is the decoder's one thread: the codec's own frame threads would hand
    // frames between threads the sanitizers cannot follow, and one thread keeps up with 1080p.
    impl->codec->thread_count = 1;
    if (avcodec_open2 (impl->codec, codecType, nullptr) < 0)
    {
        error = "The picture is in a format this program cannot decode.";
        return nullptr;
    }
    impl->width = impl->codec->width;
    impl->height = impl->codec->height;
    if (impl->width <= 0 || impl->height <= 0 || impl->width > maxSide || impl->height > maxSide)
    {
        error = "The picture has no usable size.";
        return nullptr;
    }
    const double pixels = (double) impl->width * impl->height;
    // The root spreads the reduction over both sides: 7680 x 4320 has four times the pixels
    // allowed, so the scale is 0.5 and the result 3840 x 2160.
    const double scale = pixels > maxFramePixels ? std::sqrt (maxFramePixels / pixels) : 1.0;
    impl->outWidth = std::max (2, (int) (impl->width * scale));
    impl->outHeight = std::max (2, (int) (impl->height * scale));
    impl->timeBase = stream->time_base;
    // The container's start is used, not the stream's, so a picture that begins 0.1 s after the
    // sound keeps that offset.
    if (impl->format->start_time != AV_NOPTS_VALUE)
        impl->startSeconds = (double) impl->format->start_time / AV_TIME_BASE;
    if (! std::isfinite (impl->startSeconds))
        impl->startSeconds = 0.0;

    // Decoding one picture now makes open fail for a file whose headers are fine but whose
    // pictures are not. It needs the output size, time base and start set above.
    if (! impl->decodeOne() || ! impl->convert (impl->primed))
    {
        error = "The picture of the file cannot be decoded.";
        return nullptr;
    }
    impl->havePrimed = true;

    std::unique_ptr<VideoDecoder> decoder (new VideoDecoder (std::move (impl)));
    // The local impl is empty after the move; stream still points into the format context, which
    // has not moved.
    auto& i = *decoder->impl;
    decoder->width = i.width;
    decoder->height = i.height;
    const auto guess = av_guess_frame_rate (i.format, stream, nullptr);
    const double fps = guess.den > 0 ? av_q2d (guess) : 0.0;
    // Callers divide by the frame rate, so it must never be 0; an unknown or implausible rate
    // becomes 25.
    decoder->frameRate = std::isfinite (fps) && fps >= 1.0 && fps <= 1000.0 ? fps : 25.0;
    double length = 0.0;
    if (stream->duration != AV_NOPTS_VALUE)
        length = (double) stream->duration * av_q2d (stream->time_base);
    else if (i.format->duration != AV_NOPTS_VALUE)
        length = (double) i.format->duration / AV_TIME_BASE;
    // 0 stands for an unknown length, and the playback then does not limit positions at the upper
    // end.
    decoder->duration = std::isfinite (length) && length > 0.0 ? length : 0.0;
    return decoder;
}

bool VideoDecoder::next (VideoFrame& frame)
{
    if (impl->havePrimed)
    {
        impl->havePrimed = false;
        // The swap hands over the pixels without copying them.
        std::swap (frame, impl->primed);
        return true;
    }
    while (impl->decodeOne())
        if (impl->convert (frame))
            return true;
    return false;
}

bool VideoDecoder::seek (double seconds, VideoFrame& frame, const std::atomic<bool>* stop)
{
    if (! std::isfinite (seconds))
        return false;
    seconds = std::max (0.0, seconds);
    // The primed picture belongs to the start of the file and would otherwise come out of next
    // after the seek.
    impl->havePrimed = false;
    const auto tb = impl->timeBase;
    // In the stream's ticks, within what a 64-bit tick count holds: a time far past any file
    // (a file of unknown length) or a damaged time base must not overflow the conversion.
    const auto ticksOf = [tb] (double s) -> std::optional<int64_t>
    {
        // 2.5 s at a time base of 1/90000 is tick 225000. A zero in the time base makes no trap
        // here, as the division is in floating point and the result is tested next.
        const double ticks = s / av_q2d (tb);
        if (tb.num <= 0 || tb.den <= 0 || ! std::isfinite (ticks))
            return std::nullopt;
        return (int64_t) std::clamp (std::floor (ticks), 0.0, 9.0e18);
    };
    const auto targetTicks = ticksOf (seconds + impl->startSeconds);
    if (! targetTicks.has_value())
        return false;
    const auto target = *targetTicks;
    const auto keepGoing = [stop]
    { return stop == nullptr || ! stop->load (std::memory_order_relaxed); };
    // Goes to a key frame at or before the target, from which the codec can start; when that
    // fails, to the beginning.
    if (av_seek_frame (impl->format, impl->streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0
        && av_seek_frame (impl->format, impl->streamIndex, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Drops the pictures held from the old position and lets a drained codec take packets again.
    avcodec_flush_buffers (impl->codec);
    impl->draining = false;

    // Decode and drop up to the frame whose time lies within half a frame of the target; past
    // the end the last frame stays.
    const double halfFrame = 0.5 / frameRate;
    bool any = false;
    while (keepGoing() && impl->decodeOne())
    {
        // At 25 frames a second half a frame is 0.02 s: for a target of 1.0 s the picture at 0.96
        // is dropped and the one at 1.0 is kept. Dropped pictures are not converted, which saves
        // the scaling.
        if (impl->ptsOf (impl->decoded) + halfFrame <= seconds)
        {
            any = true;
            continue;
        }
        return impl->convert (frame);
    }
    // Nothing reached the target: seek near the end and keep the last frame decoded there.
    if (! any || ! keepGoing())
        return false;
    const auto back = ticksOf (std::max (0.0, seconds + impl->startSeconds - 2.0));
    if (! back.has_value() || av_seek_frame (impl->format, impl->streamIndex, *back, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers (impl->codec);
    impl->draining = false;
    bool converted = false;
    while (keepGoing() && impl->decodeOne())
        converted = impl->convert (frame) || converted;
    return converted;
}

//==================================================================================================
VideoPlayback::VideoPlayback (Clock c) : clock (std::move (c)) {}

VideoPlayback::~VideoPlayback()
{
    // The thread must be joined before its object goes away, or the program would be terminated.
    close();
}

double VideoPlayback::now() const
{
    if (clock != nullptr)
        return clock();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::duration<double>> (since).count();
}

void VideoPlayback::start (std::unique_ptr<VideoDecoder> d)
{
    // The old worker must be gone before its decoder is replaced.
    close();
    if (d == nullptr)
        return;
    decoder = std::move (d);
    width = decoder->getWidth();
    height = decoder->getHeight();
    frameRate = decoder->getFrameRate();
    duration = decoder->getDuration();
    anchorPosition = 0.0;
    anchorTime = now();
    playing = holding = seekRunsOn = false;
    {
        std::lock_guard<std::mutex> l (lock);
        exitRequested = seekRequested = atEnd = shownSinceSeek = false;
        abandonSeek = false;
        ready.clear();
    }
    worker = std::thread ([this]
                          { run(); });
}

void VideoPlayback::close()
{
    if (worker.joinable())
    {
        {
            // Set under the lock, so that the worker cannot test its condition, miss the change
            // and then sleep through the wake. The abandon flag cuts short a seek that is still
            // decoding.
            std::lock_guard<std::mutex> l (lock);
            exitRequested = true;
            abandonSeek = true;
        }
        wake.notify_all();
        worker.join();
    }
    // Only after the join, because the worker uses the decoder without holding the lock.
    decoder.reset();
    std::lock_guard<std::mutex> l (lock);
    ready.clear();
    spare.clear();
    width = height = 0;
    playing = holding = seekRunsOn = false;
    anchorPosition = 0.0;
}

double VideoPlayback::getPosition() const
{
    // From an anchor of 10 s at speed 1.5, two seconds later the position is 13 s. During a seek
    // it stands still at the held value.
    double position = holding ? heldPosition : anchorPosition + (playing ? speed * (now() - anchorTime) : 0.0);
    if (duration > 0.0)
        position = std::min (position, duration);
    return std::max (0.0, position);
}

void VideoPlayback::setPosition (double seconds)
{
    if (! std::isfinite (seconds) || ! isOpen())
        return;
    // Several seeks in a row, as when a slider is dragged, keep the position held by the first
    // one.
    if (! holding)
        heldPosition = getPosition();
    anchorPosition = duration > 0.0 ? std::clamp (seconds, 0.0, duration) : std::max (0.0, seconds);
    anchorTime = now();
    holding = true;
    seekRunsOn = false;
    {
        std::lock_guard<std::mutex> l (lock);
        for (auto& f : ready)
            spare.push_back (std::move (f));
        ready.clear();
        // Tells the worker that a frame it is decoding right now belongs to the old position, so
        // it is dropped instead of queued.
        ++generation;
        seekRequested = true;
        abandonSeek = true;
        seekTarget = anchorPosition;
        atEnd = false;
        shownSinceSeek = false;
    }
    wake.notify_all();
}

void VideoPlayback::seekPlaying (double target, double from)
{
    if (! std::isfinite (target) || ! std::isfinite (from) || ! isOpen())
        return;
    setPosition (from);
    if (! holding)
        return;
    seekRunsOn = true;
    // Upper limit for the clock when the seek is done. From 10 s with a target of 10.5 s at normal
    // speed, a seek of 0.3 s resumes at 10.3 s and one of 0.8 s at 10.5 s. Set after setPosition,
    // which clears seekRunsOn.
    playingTarget = std::max (anchorPosition, duration > 0.0 ? std::min (target, duration) : target);
}

void VideoPlayback::setClockPosition (double seconds)
{
    // An outside clock must not move the anchor while a seek waits for its frame.
    if (! std::isfinite (seconds) || ! isOpen() || holding)
        return;
    anchorPosition = duration > 0.0 ? std::clamp (seconds, 0.0, duration) : std::max (0.0, seconds);
    anchorTime = now();
}

void VideoPlayback::play()
{
    if (playing || ! isOpen())
        return;
    if (! holding)
        anchorTime = now();
    playing = true;
}

void VideoPlayback::stop()
{
    if (! playing)
        return;
    // Must come before playing is cleared, as getPosition adds the time played only while it is
    // set.
    if (! holding)
        anchorPosition = getPosition();
    anchorTime = now();
    playing = false;
}

void VideoPlayback::setSpeed (double rate)
{
    if (! std::isfinite (rate) || rate <= 0.0)
        return;
    if (playing && ! holding)
    {
        // Fixes what has been played at the old speed; otherwise the new speed would apply to the
        // time already gone by.
        anchorPosition = getPosition();
        anchorTime = now();
    }
    speed = rate;
}

bool VideoPlayback::hasFrameWaiting() const
{
    std::lock_guard<std::mutex> l (lock);
    // At the end this is true with an empty queue, so it promises no frame: takeDueFrame must
    // still be called then to release a held clock.
    return ! ready.empty() || (atEnd && ! seekRequested);
}

bool VideoPlayback::takeDueFrame (VideoFrame& frame, int* skipped)
{
    bool took = false;
    {
        std::lock_guard<std::mutex> l (lock);
        // The seek's frame (or the end of the file) releases the held clock from now on.
        if (holding && (! ready.empty() || (atEnd && ! seekRequested)))
        {
            holding = false;
            const double t = now();
            // A seek made while playing: the sound went on from the seek's start meanwhile.
            if (seekRunsOn && playing)
                anchorPosition = std::min (playingTarget, anchorPosition + speed * std::max (0.0, t - anchorTime));
            seekRunsOn = false;
            anchorTime = t;
        }
        // A frame is due up to half a frame early: at 25 frames a second, position 1.00 s takes
        // times up to 1.02 s.
        const double due = getPosition() + 0.5 / frameRate;
        VideoFrame chosen;
        // Takes the newest due frame and passes over older ones, which add to the skipped count.
        // The first frame after a start or seek is taken whatever its time, so that a picture
        // appears at once.
        while (! ready.empty() && (ready.front().pts <= due || ! shownSinceSeek))
        {
            if (took)
            {
                spare.push_back (std::move (chosen));
                if (skipped != nullptr)
                    ++*skipped;
            }
            chosen = std::move (ready.front());
            ready.pop_front();
            took = true;
            shownSinceSeek = true;
        }
        if (took)
        {
            std::swap (frame, chosen);
            // The caller's previous buffer comes back here for the worker to fill again; the limit
            // keeps the spares from piling up.
            if (spare.size() < (size_t) aheadFrames + 2)
                spare.push_back (std::move (chosen));
        }
    }
    if (took)
        wake.notify_all();
    return took;
}

void VideoPlayback::run()
{
    VideoFrame frame;
    std::unique_lock<std::mutex> l (lock);
    for (;;)
    {
        // Sleeps while the queue is full, or after the end until a seek or a close.
        wake.wait (l, [this]
                   { return exitRequested || seekRequested || (! atEnd && ready.size() < (size_t) aheadFrames); });
        if (exitRequested)
            return;
        if (! spare.empty())
        {
            frame = std::move (spare.back());
            spare.pop_back();
        }
        const bool seeking = seekRequested;
        const double target = seekTarget;
        const auto startedAt = generation;
        seekRequested = false;
        // Cleared while the lock is held, so a seek that comes in after the unlock sets it again
        // and stops this one.
        abandonSeek = false;
        l.unlock();
        // Decoding runs without the lock, so the side that takes frames does not wait for it.
        const bool ok = seeking ? decoder->seek (target, frame, &abandonSeek) : decoder->next (frame);
        l.lock();
        if (startedAt != generation)
            continue; // a newer seek came in; what was decoded belongs to the old position
        if (ok)
            ready.push_back (std::move (frame));
        else
            atEnd = true;
        frame = VideoFrame();
    }
}
} // namespace platform::media
