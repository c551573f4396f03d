#pragma once

// One member's Opus frames decoded as they arrive, so the pull that plays them
// (JitterBuffer::pull, on the audio thread) mostly copies decoded audio.
//
// An Opus decoder's output depends on the state the frames before left, and
// the pull alone decides what happens to the frames (played, dropped,
// recovered from redundancy or FEC, concealed). So the receive side keeps a
// decoder of its own and the recent packets, and decodes on, frame after
// frame, from a state the pull handed over; with each decoded frame it keeps
// the decoder state that frame left. The pull takes a decoded frame only when
// it was decoded from exactly the state the pull's decoder is in and from the
// same bytes, so it plays the samples it would have decoded itself, and its
// decoder follows that frame's state. Whenever the pull uses its decoder itself
// (a frame not decoded yet, concealment, FEC, redundancy, a reset), it first
// brings the decoder up to the frames it took, and at the end of the pull
// hands its state over for the receive side to decode on from.
//
// Decoding ahead is only ever a saving: a frame the receive side has not
// decoded in time, or decoded from another state, is decoded by the pull as if
// nothing had been decoded ahead, and the audio is the same sample for sample.
// Neither side ever waits for the other.
//
// Threads: receive on the one thread that pushes the member's audio; every
// other call on the thread that pulls it. Nothing allocates after construction
// or locks: each decoded frame, and the handed-over state, is owned by one side
// at a time through an atomic state word that only a compare-and-swap changes.

#include "net/orvixlink/room/AudioDecoder.h"
#include "net/orvixlink/room/AudioFrame.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tamzo::orvixlink
{
class DecodedAhead
{
public:
    /** Decoded frames kept, indexed by sequence number. */
    static constexpr int decodedFrames = 32;
    /** Packets kept for decoding on from a handed-over state. */
    static constexpr int keptPackets = 64;
    /** Longest frame decoded ahead, samples per channel; longer ones are decoded by the pull. */
    static constexpr int maxSamples = 960;
    static constexpr int maxPacketBytes = 1400;

    DecodedAhead();
    ~DecodedAhead();
    DecodedAhead (const DecodedAhead&) = delete;
    DecodedAhead& operator= (const DecodedAhead&) = delete;

    /** Receive thread: keeps an arriving frame and decodes what follows on from the last state
        handed over. */
    void receive (const ParsedAudioFrame& frame);

    /** Pull thread: copies the frame of this sequence into out (2 x samples floats) when it was
        decoded from the decoder's present state and these payload bytes, and makes the decoder
        follow it; false when the pull must decode it itself. */
    bool takeRealTime (uint16_t sequence, const uint8_t* payload, int bytes, int samples, AudioDecoder& decoder, float* out);
    /** Pull thread: before any direct use of the decoder that may touch its Opus state. */
    void beforeDirectUseRealTime (AudioDecoder& decoder);
    /** Pull thread, at the end of each pull: hands the decoder's state over when it was used
        directly; next is the sequence the pull decodes next. */
    void endPullRealTime (const AudioDecoder& decoder, uint16_t next);

    /** Tests: while held, the receive side keeps packets but decodes nothing, as a receive
        thread running late would. */
    void holdForTest (bool held) { holding.store (held, std::memory_order_relaxed); }

    /** Frames the pull took decoded; frames the receive side decoded. */
    std::atomic<uint64_t> taken { 0 }, decodedOnReceive { 0 };

private:
    struct Decoded;
    struct Packet;

    void takeHandOver();
    void decodeOn();
    float* samplesOf (int index) const;
    unsigned char* stateOf (int index) const;

    const int stateBytes;
    std::unique_ptr<Decoded[]> decoded;
    std::unique_ptr<float[]> decodedSamples;
    std::unique_ptr<unsigned char[]> decodedStates;

    // Receive side.
    std::unique_ptr<Packet[]> packets;
    AudioDecoder receiveDecoder;
    std::unique_ptr<float[]> receiveScratch;
    uint32_t receiveLineage = 0;
    uint16_t receiveNext = 0;
    bool receiveValid = false;
    std::atomic<bool> holding { false };

    // The handed-over state: empty, written by the pull, full, read by the receive side.
    std::atomic<uint32_t> handOverState { 0 };
    std::unique_ptr<unsigned char[]> handOverBytes;
    uint32_t handOverLineage = 0;
    uint16_t handOverNext = 0;

    // Pull side: the pull decoder's state is lineage pullLineage before sequence pullNext,
    // while pullKnown; while held >= 0 it is that decoded frame's state, not yet loaded.
    uint32_t pullLineage = 0, lineages = 0;
    uint16_t pullNext = 0;
    bool pullKnown = false;
    int held = -1;
};
} // namespace tamzo::orvixlink
