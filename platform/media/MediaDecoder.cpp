#include "platform/media/MediaDecoder.h"

#include "platform/RegularFile.h"
#include "platform/media/MpegFrameScan.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace platform::media
{
namespace
{
constexpr int ioBufferBytes = 65536;
/** Frames decoded before a seek target and dropped, so that the codec's
    overlap, bit reservoir or pre-roll is primed when the target comes. */
constexpr int64_t seekPrerollFrames = 8192;
/** A forward jump shorter than this decodes and drops instead of seeking. */
constexpr int64_t shortSkipFrames = 32768;
/** Probe scores at or below the retry score are guesses from a few bytes. */
constexpr int minimumProbeScore = AVPROBE_SCORE_RETRY + 1;
/** Packets in a row that fail to decode before the audio counts as ended. */
constexpr int maxBadPacketsInARow = 256;

void quietLibraries()
{
    static std::once_flag once;
    std::call_once (once, []
                    { av_log_set_level (AV_LOG_QUIET); });
}

/** Size of an ID3v2 tag at the start of data (header and footer included),
    or 0 when there is none. */
int64_t id3TagBytes (const uint8_t* h, size_t n)
{
    if (n < 10 || h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xff || h[4] == 0xff)
        return 0;
    for (int i = 6; i < 10; ++i)
        if ((h[i] & 0x80) != 0)
            return 0;
    const int64_t body = ((int64_t) h[6] << 21) | ((int64_t) h[7] << 14) | ((int64_t) h[8] << 7) | (int64_t) h[9];
    return 10 + body + ((h[5] & 0x10) != 0 ? 10 : 0);
}

/** A tag value as text: at most maxTagCharacters characters, UTF-8 when it is
    valid UTF-8, else read as Latin-1. */
juce::String tagText (const char* value)
{
    if (value == nullptr)
        return {};
    // Characters take at most four bytes; cut at a character boundary.
    size_t bytes = strnlen (value, (size_t) maxTagCharacters * 4 + 1);
    if (bytes > (size_t) maxTagCharacters * 4)
    {
        bytes = (size_t) maxTagCharacters * 4;
        while (bytes > 0 && ((uint8_t) value[bytes] & 0xc0) == 0x80)
            --bytes;
    }
    juce::String text = juce::CharPointer_UTF8::isValidString (value, (int) bytes)
                            ? juce::String (juce::CharPointer_UTF8 (value), bytes)
                            : juce::String (value, bytes);
    return text.substring (0, maxTagCharacters).trim();
}
} // namespace

struct MediaDecoder::Impl
{
    ~Impl() { closeContexts(); }

    void closeContexts()
    {
        av_packet_free (&packet);
        av_frame_free (&frame);
        swr_free (&resampler);
        avcodec_free_context (&codec);
        avformat_close_input (&format);
        if (io != nullptr)
            av_freep (&io->buffer);
        avio_context_free (&io);
    }

    static int readCallback (void* opaque, uint8_t* buffer, int size)
    {
        auto& self = *static_cast<Impl*> (opaque);
        const int got = self.input->read (buffer, size);
        return got > 0 ? got : AVERROR_EOF;
    }

    static int64_t seekCallback (void* opaque, int64_t offset, int whence)
    {
        auto& self = *static_cast<Impl*> (opaque);
        const int64_t total = self.input->getTotalLength();
        const int64_t size = total >= 0 ? total - self.baseOffset : -1;
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE)
            return size;
        int64_t target = -1;
        if (whence == SEEK_SET)
            target = offset;
        else if (whence == SEEK_CUR)
            target = self.input->getPosition() - self.baseOffset + offset;
        else if (whence == SEEK_END && size >= 0)
            target = size + offset;
        if (target < 0 || (size >= 0 && target > size))
            return -1;
        return self.input->setPosition (self.baseOffset + target) ? target : -1;
    }

    /** Opens the demuxer and the decoder on the input from baseOffset and
        decodes the first frame, which is frame 0 of the timeline. */
    bool openContexts (juce::String& error, const AVCodec*& codecType, const AVInputFormat*& container)
    {
        auto* buffer = static_cast<uint8_t*> (av_malloc (ioBufferBytes));
        io = buffer != nullptr ? avio_alloc_context (buffer, ioBufferBytes, 0, this, &Impl::readCallback, nullptr, &Impl::seekCallback) : nullptr;
        format = avformat_alloc_context();
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (io == nullptr || format == nullptr || packet == nullptr || frame == nullptr)
        {
            if (io == nullptr)
                av_free (buffer);
            error = "Not enough memory to open the file.";
            return false;
        }
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;

        const int score = av_probe_input_buffer2 (io, &container, "", nullptr, 0, 0);
        if (score < minimumProbeScore || container == nullptr)
        {
            error = "The file is not a known audio or video format.";
            return false;
        }
        if (avformat_open_input (&format, "", container, nullptr) < 0)
        {
            format = nullptr; // freed by the failed open
            error = "The file is damaged or incomplete.";
            return false;
        }
        if (avformat_find_stream_info (format, nullptr) < 0)
        {
            error = "The file is damaged or incomplete.";
            return false;
        }
        streamIndex = av_find_best_stream (format, AVMEDIA_TYPE_AUDIO, -1, -1, &codecType, 0);
        if (streamIndex < 0 || codecType == nullptr)
        {
            error = streamIndex == AVERROR_DECODER_NOT_FOUND ? "The file's audio format is not supported." : "The file holds no audio.";
            return false;
        }
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if ((int) i != streamIndex)
                format->streams[i]->discard = AVDISCARD_ALL;
        stream = format->streams[streamIndex];
        timeBase = stream->time_base;
        if (timeBase.num <= 0 || timeBase.den <= 0)
        {
            error = "The file is damaged or incomplete.";
            return false;
        }

        codec = avcodec_alloc_context3 (codecType);
        if (codec == nullptr || avcodec_parameters_to_context (codec, stream->codecpar) < 0)
        {
            error = "Not enough memory to open the file.";
            return false;
        }
        codec->pkt_timebase = timeBase;
        codec->thread_count = 1;
        if (avcodec_open2 (codec, codecType, nullptr) < 0)
        {
            error = "The file's audio format is not supported.";
            return false;
        }
        rate = codec->sample_rate;
        channels = codec->ch_layout.nb_channels;
        if (rate <= 0 || rate > 1536000 || channels <= 0 || channels > 64)
        {
            error = "The file's audio has no usable rate or channels.";
            return false;
        }

        // The first frame proves the audio decodes and fixes the timeline.
        if (! decodeNext())
        {
            error = "The file's audio could not be decoded.";
            return false;
        }

        return true;
    }

    /** Back to the start exactly as when the file was opened: the demuxers
        apply the encoder's delay and priming only from the very start. */
    bool rewind()
    {
        closeContexts();
        juce::String error;
        const AVCodec* codecType = nullptr;
        const AVInputFormat* container = nullptr;
        const int oldRate = rate, oldChannels = channels;
        draining = placed = false;
        placeAtZero = true;
        pendingFrames = pendingUsed = 0;
        pendingStart = decodedEnd = 0;
        return input->setPosition (baseOffset) && openContexts (error, codecType, container)
               && rate == oldRate && channels == oldChannels;
    }

    /** Decodes the next frame of the audio into pending. False at the end. */
    bool decodeNext()
    {
        int badPackets = 0;
        for (;;)
        {
            const int r = avcodec_receive_frame (codec, frame);
            if (r == 0)
            {
                const bool ok = takeFrame();
                av_frame_unref (frame);
                if (ok)
                    return true;
                continue;
            }
            if (r != AVERROR (EAGAIN))
                return false; // drained, or the decoder gave up
            if (draining)
                return false;
            if (av_read_frame (format, packet) < 0)
            {
                draining = true;
                avcodec_send_packet (codec, nullptr);
                continue;
            }
            if (packet->stream_index != streamIndex)
            {
                av_packet_unref (packet);
                continue;
            }
            const int sent = avcodec_send_packet (codec, packet);
            av_packet_unref (packet);
            if (sent < 0 && sent != AVERROR (EAGAIN))
            {
                if (++badPackets >= maxBadPacketsInARow)
                    return false;
                continue;
            }
            badPackets = 0;
        }
    }

    /** Converts the decoded frame into pending, placing it on the timeline. */
    bool takeFrame()
    {
        const int n = frame->nb_samples;
        if (n <= 0 || frame->ch_layout.nb_channels != channels || frame->sample_rate != rate)
            return false;
        if (resampler == nullptr || resamplerFormat != frame->format)
        {
            swr_free (&resampler);
            AVChannelLayout layout {};
            av_channel_layout_default (&layout, channels);
            const int made = swr_alloc_set_opts2 (&resampler, &layout, AV_SAMPLE_FMT_FLT, rate,
                                                  &layout, (AVSampleFormat) frame->format, rate, 0, nullptr);
            av_channel_layout_uninit (&layout);
            if (made < 0 || swr_init (resampler) < 0)
            {
                swr_free (&resampler);
                return false;
            }
            resamplerFormat = frame->format;
        }
        pending.resize ((size_t) n * (size_t) channels);
        auto* out = reinterpret_cast<uint8_t*> (pending.data());
        const int converted = swr_convert (resampler, &out, n, const_cast<const uint8_t**> (frame->extended_data), n);
        if (converted <= 0)
            return false;
        pendingFrames = converted;
        pendingUsed = 0;

        if (! placed)
        {
            int64_t pts = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
            if (placeAtZero || pts == AV_NOPTS_VALUE)
                pendingStart = 0;
            else
                pendingStart = av_rescale_q (pts, timeBase, AVRational { 1, rate }) - firstFrame;
            if (placeAtZero && pts != AV_NOPTS_VALUE && ! firstFrameKnown)
            {
                firstFrame = av_rescale_q (pts, timeBase, AVRational { 1, rate });
                firstFrameKnown = true;
            }
            placed = true;
            placeAtZero = false;
        }
        else
        {
            pendingStart = decodedEnd;
        }
        decodedEnd = pendingStart + pendingFrames;
        return true;
    }

    /** Moves the demuxer to frame at (or before) target and decodes its first
        frame. At zero the frames are counted from the start, so the start is
        always exact. */
    bool seekDemuxer (int64_t target)
    {
        if (target <= 0)
            return rewind();
        const int64_t ts = av_rescale_q (target + firstFrame, AVRational { 1, rate }, timeBase);
        if (avformat_seek_file (format, streamIndex, INT64_MIN, ts, ts, 0) < 0)
            return false;
        avcodec_flush_buffers (codec);
        draining = false;
        placed = false;
        placeAtZero = false;
        pendingFrames = pendingUsed = 0;
        return decodeNext();
    }

    bool seekTo (int64_t target)
    {
        if (pendingFrames > 0 && target >= pendingStart && target < pendingStart + pendingFrames)
        {
            pendingUsed = (int) (target - pendingStart);
            return true;
        }
        const int64_t here = pendingStart + pendingFrames;
        if (! (pendingFrames > 0 && target >= here && target - here < shortSkipFrames))
        {
            int64_t preroll = seekPrerollFrames;
            for (;;)
            {
                const int64_t from = std::max<int64_t> (0, target - preroll);
                if (! seekDemuxer (from))
                    return from > 0 && seekDemuxer (0) && dropUntil (target);
                if (pendingStart <= target || from == 0)
                    break;
                preroll *= 8; // the demuxer landed after the target: go further back
            }
        }
        return dropUntil (target);
    }

    /** Decodes and drops until pending holds target. */
    bool dropUntil (int64_t target)
    {
        while (pendingStart + pendingFrames <= target)
            if (! decodeNext())
                return false;
        pendingUsed = (int) std::clamp<int64_t> (target - pendingStart, 0, pendingFrames);
        return true;
    }

    juce::InputStream* input = nullptr;
    std::unique_ptr<juce::InputStream> ownedInput;
    int64_t baseOffset = 0;

    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    int resamplerFormat = -1;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVStream* stream = nullptr;
    AVRational timeBase { 1, 1 };
    int streamIndex = -1;
    int rate = 0, channels = 0;

    /** The timestamp, in frames, of the first frame decoded from the start. */
    int64_t firstFrame = 0;
    bool firstFrameKnown = false;
    bool draining = false, placed = false, placeAtZero = true;

    /** The last decoded frame: pendingFrames frames from pendingStart, of
        which pendingUsed were read. decodedEnd follows its last frame. */
    std::vector<float> pending;
    int64_t pendingStart = 0, decodedEnd = 0;
    int pendingFrames = 0, pendingUsed = 0;

    /** Silence before the first sample: in a file with a picture, how much later than the
        container's start the audio begins, so sound and picture share one timeline. */
    int64_t leadFrames = 0;
    /** The audio frame (without the lead) the next read continues from; -1 after a failed seek. */
    int64_t audioNext = 0;
};

MediaDecoder::MediaDecoder (std::unique_ptr<Impl> i) : impl (std::move (i)) {}
MediaDecoder::~MediaDecoder() = default;

std::unique_ptr<MediaDecoder> MediaDecoder::open (const juce::File& file, juce::String& error)
{
    auto in = platform::openRegularFileStream (file);
    if (in == nullptr)
    {
        error = "The file could not be opened.";
        return nullptr;
    }
    auto decoder = open (*in, error);
    if (decoder != nullptr)
        decoder->impl->ownedInput = std::move (in);
    return decoder;
}

std::unique_ptr<MediaDecoder> MediaDecoder::open (juce::InputStream& input, juce::String& error)
{
    quietLibraries();
    auto d = std::make_unique<Impl>();
    d->input = &input;
    const int64_t start = input.getPosition();
    const int64_t total = input.getTotalLength();
    if (total >= 0 && total - start <= 0)
    {
        error = "The file is empty.";
        return nullptr;
    }

    // An ID3 tag that claims more than the file holds is skipped unread: the
    // demuxer would otherwise look for the audio beyond the end.
    bool readTags = true;
    uint8_t head[10] {};
    const int headBytes = input.read (head, (int) sizeof (head));
    const int64_t tagBytes = id3TagBytes (head, (size_t) std::max (0, headBytes));
    d->baseOffset = start;
    if (tagBytes > 0 && total >= 0 && tagBytes > total - start)
    {
        d->baseOffset = start + 10;
        readTags = false;
    }
    if (! input.setPosition (d->baseOffset))
    {
        error = "The file could not be read.";
        return nullptr;
    }

    const AVCodec* codecType = nullptr;
    const AVInputFormat* container = nullptr;
    if (! d->openContexts (error, codecType, container))
        return nullptr;

    // MPEG audio durations count every frame, the encoder's delay too; the
    // decoder drops that delay, which is where the first frame's time stands.
    int64_t frames = 0;
    if (d->stream->duration != AV_NOPTS_VALUE && d->stream->duration > 0)
    {
        frames = av_rescale_q (d->stream->duration, d->timeBase, AVRational { 1, d->rate });
        const auto id = codecType->id;
        if (id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3)
            frames -= std::max<int64_t> (0, d->firstFrame);
    }
    else if (d->format->duration != AV_NOPTS_VALUE && d->format->duration > 0)
        frames = av_rescale (d->format->duration, d->rate, AV_TIME_BASE);

    // MPEG audio without a Xing or VBRI header states no length: the container guesses it from
    // the first frame's bitrate, far off for a variable bitrate. The frame headers tell it.
    // A header's count is trusted only as far as the file can hold its frames: a file cut short
    // keeps the header of the whole, and only its frames tell where it ends.
    if (const auto id = codecType->id; id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3)
    {
        const int64_t audioStart = d->baseOffset + (d->baseOffset == start ? tagBytes : 0);
        const int64_t end = total >= 0 ? total : std::numeric_limits<int64_t>::max();
        if (d->format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        {
            const auto scan = countMpegFrames (input, audioStart, end);
            if (scan.frames > 0 && scan.rateHz == d->rate)
                frames = scan.samples - std::max<int64_t> (0, d->firstFrame);
        }
        else if (total >= 0)
        {
            const auto header = readMpegLengthHeader (input, audioStart, end);
            if (header.found && header.rateHz == d->rate && ! mpegStreamHoldsHeader (header, end))
            {
                // The header's own frame holds no sound; the frame the cut runs through still
                // decodes.
                const auto scan = countMpegFrames (input, header.offset, end);
                if (scan.frames > 1 && scan.rateHz == d->rate)
                    frames = scan.samples + (scan.cutFrame ? header.samplesPerFrame : 0) - header.samplesPerFrame
                             - std::max<int64_t> (0, d->firstFrame);
            }
        }
    }
    // An Ogg Opus duration counts the pre-skip the decoder drops.
    if (codecType->id == AV_CODEC_ID_OPUS && frames > 0)
        frames -= std::clamp<int64_t> (d->stream->codecpar->initial_padding, 0, frames);

    // An MP4 or CAF file cut short keeps the sample table of the whole (one written before the
    // audio): the packets past the end of the file never decode, so the audio ends at the first
    // of them. The table is in memory already; a whole file is told by its last packet alone.
    if (const juce::String name (container->name); total >= 0 && (name.startsWith ("mov,") || name == "caf"))
    {
        const int64_t size = total - d->baseOffset;
        const int entries = avformat_index_get_entries_count (d->stream);
        const auto* lastEntry = entries > 0 ? avformat_index_get_entry (d->stream, entries - 1) : nullptr;
        if (lastEntry != nullptr && lastEntry->pos + lastEntry->size > size)
            for (int i = 0; i < entries; ++i)
                if (const auto* e = avformat_index_get_entry (d->stream, i); e != nullptr && e->pos + e->size > size)
                {
                    const int64_t end = av_rescale_q (e->timestamp, d->timeBase, AVRational { 1, d->rate }) - d->firstFrame;
                    frames = std::clamp<int64_t> (end, 0, frames);
                    break;
                }
    }
    frames = std::max<int64_t> (0, frames);

    // The picture is shown on the container's timeline (its start time is zero there): audio
    // that starts later than that begins with silence. Only files with a picture; audio alone
    // starts at its first sample, as it always has.
    bool hasPicture = false;
    for (unsigned i = 0; i < d->format->nb_streams; ++i)
    {
        const auto* other = d->format->streams[i];
        hasPicture = hasPicture
                     || (other->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && (other->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0);
    }
    if (hasPicture && d->firstFrameKnown && d->format->start_time != AV_NOPTS_VALUE)
    {
        const double leadSeconds = (double) d->firstFrame / d->rate - (double) d->format->start_time / AV_TIME_BASE;
        constexpr double maxLeadSeconds = 600.0; // a damaged time is no reason to play minutes of silence
        if (std::isfinite (leadSeconds) && leadSeconds * d->rate >= 1.0 && leadSeconds <= maxLeadSeconds)
            d->leadFrames = std::llround (leadSeconds * d->rate);
    }
    if (frames > 0)
        frames += d->leadFrames;

    juce::StringPairArray tags;
    if (readTags)
        for (const char* key : { "title", "artist", "album", "genre" })
        {
            const AVDictionaryEntry* e = av_dict_get (d->format->metadata, key, nullptr, 0);
            if (e == nullptr)
                e = av_dict_get (d->stream->metadata, key, nullptr, 0);
            if (e != nullptr)
                if (auto text = tagText (e->value); text.isNotEmpty())
                    tags.set (key, text);
        }
    tags.set ("codec", codecType->name);
    tags.set ("container", container->name);

    auto decoder = std::unique_ptr<MediaDecoder> (new MediaDecoder (std::move (d)));
    decoder->sampleRate = (double) decoder->impl->rate;
    decoder->numChannels = decoder->impl->channels;
    decoder->lengthFrames = frames;
    decoder->tags = tags;
    decoder->nextFrame = 0;
    return decoder;
}

int MediaDecoder::read (int64_t start, float* dest, int numFrames)
{
    if (numFrames <= 0 || start < 0 || dest == nullptr)
        return 0;
    const int64_t lead = impl->leadFrames;
    int silent = 0;
    if (start < lead)
    {
        silent = (int) std::min<int64_t> (numFrames, lead - start);
        std::fill_n (dest, (size_t) silent * (size_t) numChannels, 0.0f);
        if (silent == numFrames)
        {
            nextFrame = start + silent;
            return silent;
        }
    }
    const int got = readAudio (std::max<int64_t> (0, start - lead), dest + (size_t) silent * (size_t) numChannels, numFrames - silent);
    nextFrame = impl->audioNext >= 0 ? impl->audioNext + lead : -1;
    return silent + got;
}

int MediaDecoder::readAudio (int64_t start, float* dest, int numFrames)
{
    auto& d = *impl;
    if (start != d.audioNext || d.pendingStart + d.pendingUsed != start)
    {
        if (! d.seekTo (start))
        {
            d.audioNext = -1;
            return 0;
        }
    }
    int got = 0;
    while (got < numFrames)
    {
        const int available = d.pendingFrames - d.pendingUsed;
        if (available > 0)
        {
            const int take = std::min (numFrames - got, available);
            float* out = dest + (size_t) got * (size_t) numChannels;
            const float* in = d.pending.data() + (size_t) d.pendingUsed * (size_t) numChannels;
            // A damaged stream can decode to infinities or NaN: those become silence.
            for (size_t i = 0, n = (size_t) take * (size_t) numChannels; i < n; ++i)
                out[i] = std::isfinite (in[i]) ? in[i] : 0.0f;
            d.pendingUsed += take;
            got += take;
        }
        else if (! d.decodeNext())
        {
            break;
        }
    }
    d.audioNext = d.pendingStart + d.pendingUsed;
    return got;
}

juce::StringPairArray readMediaTags (const juce::File& file)
{
    juce::String error;
    if (auto decoder = MediaDecoder::open (file, error))
        return decoder->getTags();
    return {};
}
} // namespace platform::media
