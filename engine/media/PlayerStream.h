#pragma once

// PlayerStream: the decoded stream of the current song, produced by the
// player's decoder thread and read by the engine's media input
// (AudioEngine::readMediaInput) into the media bus.
//
// The song is carried in a ring of 32 chunks. Each chunk is a seqlock: the
// producer makes its `generation` odd (beginChunkWrite), rewrites startFrame,
// length and the samples, then gives it a new even generation
// (endChunkWrite, release). The engine uses a frame only when it read the
// same even generation before and after reading the samples, so a chunk
// being rewritten is simply treated as not holding the frame.
//
// Chunk buffers are sized before the stream is published and never
// reallocated while it is published; `length` never exceeds their size.
// Samples are read and written through atomic references (release stores,
// acquire loads) so a torn read is a detected miss, never a data race; the
// producer stores startFrame and length with release ordering as well. The engine writes readPosition
// and chunkHint after each block; the producer refills from readPosition.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

struct PlayerStream
{
    static constexpr int numChunks = 32;

    /** The decoder thread that fills a player's stream; defined by the media
        player (media/player/SongStream.h), which derives its streams from
        this one. The engine only reads the ring. */
    class Producer;

    PlayerStream() = default;
    virtual ~PlayerStream() = default;
    PlayerStream (const PlayerStream&) = delete;
    PlayerStream& operator= (const PlayerStream&) = delete;

    struct Chunk
    {
        std::atomic<int32_t> generation { 0 };
        std::atomic<int64_t> startFrame { 0 };
        std::atomic<int32_t> length { 0 }; // frames; 0 or below = empty
        std::vector<float> left, right;

        /** Producer: marks the chunk as being rewritten (odd generation). The
            stores that follow (startFrame, length, writeFrame) are release
            stores, so a reader that sees any of them also sees the odd value. */
        void beginChunkWrite() noexcept
        {
            const int32_t g = generation.load (std::memory_order_relaxed);
            generation.store ((g | 1) == g ? g : g + 1, std::memory_order_relaxed);
        }

        /** Producer: publishes the rewritten chunk with a new even generation. */
        void endChunkWrite() noexcept
        {
            const int32_t g = generation.load (std::memory_order_relaxed);
            generation.store ((g & 1) != 0 ? g + 1 : g + 2, std::memory_order_release);
        }

        /** Producer, between begin and end: stores one frame. */
        void writeFrame (int32_t index, float l, float r) noexcept
        {
            std::atomic_ref<float> (left[(size_t) index]).store (l, std::memory_order_release);
            std::atomic_ref<float> (right[(size_t) index]).store (r, std::memory_order_release);
        }
    };

    /** Length of the song in frames and the rate of the decoded audio. A
        player's stream starts at -1 and 0 until its file is open. */
    std::atomic<int64_t> length { 0 };
    std::atomic<double> rate { 48000.0 };
    std::array<Chunk, numChunks> chunks;
    /** Written by the engine: the frame it reads next. */
    std::atomic<int64_t> readPosition { 0 };
    /** Written by the engine: the chunk that served the last frame. */
    std::atomic<int32_t> chunkHint { 0 };
};
