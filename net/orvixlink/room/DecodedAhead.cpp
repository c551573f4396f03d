/*
 * Keeps arrived packets and decoded frames in two rings indexed by sequence number, with one extra
 * buffer that carries the pull decoder's Opus state to the receive side. Every state handed over
 * gets a new lineage number, which the frames decoded from it inherit; takeRealTime compares that
 * number, the sequence, the size and a payload hash before it copies samples. The pull has to call
 * beforeDirectUseRealTime ahead of its own decoding and endPullRealTime once it is done, or the
 * two decoders no longer describe the same stream.
 */
#include "net/orvixlink/room/DecodedAhead.h"

#include "net/orvixlink/room/AudioCodec.h"

#include <algorithm>
#include <cstring>

namespace tamzo::orvixlink
{
namespace
{
// States of a decoded frame and of the handed-over state.
constexpr uint32_t freeSlot = 0, readySlot = 1, writingSlot = 2, heldSlot = 3;
constexpr uint32_t emptyHandOver = 0, writingHandOver = 1, fullHandOver = 2, readingHandOver = 3;

// 64-bit FNV-1a with the length mixed into the start value. It lets the pull compare its payload
// with the decoded packet without reading the packet ring, which belongs to the receive thread.
uint64_t hashOf (const uint8_t* bytes, int length)
{
    uint64_t h = 14695981039346656037ull ^ (uint64_t) (uint32_t) length;
    for (int i = 0; i < length; ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}
} // namespace

// Only state is atomic. The other fields, the samples and the saved decoder state are published by
// its release store and read after a successful compare-and-swap.
struct DecodedAhead::Decoded
{
    std::atomic<uint32_t> state { freeSlot };
    // Written by the receive side while writing, read by the pull while held.
    uint32_t lineage = 0;
    uint16_t sequence = 0, samples = 0;
    uint64_t hash = 0;
};

// Used by the receive thread alone. present stays set once written, so the sequence has to be
// compared to tell a wanted packet from one 64 numbers older.
struct DecodedAhead::Packet
{
    uint8_t present = 0, opus = 0;
    uint16_t sequence = 0, samples = 0, length = 0;
    uint64_t hash = 0;
    uint8_t bytes[maxPacketBytes];
};

// stateBytes is declared ahead of the arrays and so is set before their sizes are computed from
// it. The minimum of 1 keeps the allocations valid when no state size is reported.
DecodedAhead::DecodedAhead()
    : stateBytes (AudioDecoder::opusStateBytes()), decoded (new Decoded[decodedFrames]),
      decodedSamples (new float[(size_t) decodedFrames * 2 * maxSamples]()),
      decodedStates (new unsigned char[(size_t) decodedFrames * (size_t) std::max (stateBytes, 1)]()),
      packets (new Packet[keptPackets]), receiveScratch (new float[2 * maxSamples]()),
      handOverBytes (new unsigned char[(size_t) std::max (stateBytes, 1)]())
{
}

DecodedAhead::~DecodedAhead() = default;

float* DecodedAhead::samplesOf (int index) const
{
    return decodedSamples.get() + (size_t) index * 2 * maxSamples;
}

unsigned char* DecodedAhead::stateOf (int index) const
{
    return decodedStates.get() + (size_t) index * (size_t) stateBytes;
}

void DecodedAhead::receive (const ParsedAudioFrame& frame)
{
    if (stateBytes <= 0 || ! receiveDecoder.hasOpusDecoder())
        return;
    if (frame.payloadLength >= 0 && frame.payloadLength <= maxPacketBytes && frame.payload != nullptr)
    {
        Packet& p = packets[frame.sequence % keptPackets];
        p.present = 1;
        p.opus = frame.codecMode == Opus ? 1 : 0;
        p.sequence = frame.sequence;
        p.samples = frame.samplesPerChannel;
        p.length = (uint16_t) frame.payloadLength;
        std::memcpy (p.bytes, frame.payload, (size_t) frame.payloadLength);
        p.hash = hashOf (p.bytes, frame.payloadLength);
    }
    // The packet is stored before this test, so decoding can catch up once the hold ends.
    if (holding.load (std::memory_order_relaxed))
        return;
    takeHandOver();
    decodeOn();
}

void DecodedAhead::takeHandOver()
{
    uint32_t expected = fullHandOver;
    if (! handOverState.compare_exchange_strong (expected, readingHandOver, std::memory_order_acquire, std::memory_order_relaxed))
        return;
    // Replaces whatever the receive decoder had reached, so decoding restarts at handOverNext even
    // if later frames were already decoded from the older state.
    receiveDecoder.loadOpusState (handOverBytes.get());
    receiveLineage = handOverLineage;
    receiveNext = handOverNext;
    receiveValid = true;
    handOverState.store (emptyHandOver, std::memory_order_release);
}

// Runs until the next packet is absent. With 10, 11 and 13 kept and 10 next, it decodes 10 and 11;
// when 12 arrives, 12 and 13 follow in one call. After receiveValid is cleared nothing is decoded
// until another state is handed over.
void DecodedAhead::decodeOn()
{
    while (receiveValid)
    {
        const Packet& p = packets[receiveNext % keptPackets];
        if (! p.present || p.sequence != receiveNext)
            return;
        if (! p.opus || p.samples == 0 || p.samples > maxSamples)
        {
            // The pull decodes it, and hands its state over after.
            receiveValid = false;
            return;
        }
        const int index = receiveNext % decodedFrames;
        Decoded& d = decoded[index];
        uint32_t state = d.state.load (std::memory_order_relaxed);
        // A frame the pull holds stays as it is: this one is then decoded only to go on.
        const bool own = (state == freeSlot || state == readySlot)
                         && d.state.compare_exchange_strong (state, writingSlot, std::memory_order_acquire, std::memory_order_relaxed);
        // The decoder has to pass through this packet even when its slot is held, since the frames
        // after it depend on the state it leaves.
        float* out = own ? samplesOf (index) : receiveScratch.get();
        if (! receiveDecoder.decode (Opus, p.bytes, p.length, p.samples, out, 2))
        {
            // A packet the decoder refuses is concealed by the pull, as it decides.
            receiveValid = false;
            if (own)
                d.state.store (freeSlot, std::memory_order_release);
            return;
        }
        if (own)
        {
            d.lineage = receiveLineage;
            d.sequence = receiveNext;
            d.samples = p.samples;
            d.hash = p.hash;
            receiveDecoder.saveOpusState (stateOf (index));
            d.state.store (readySlot, std::memory_order_release);
        }
        ++receiveNext;
        decodedOnReceive.fetch_add (1, std::memory_order_relaxed);
    }
}

bool DecodedAhead::takeRealTime (uint16_t sequence, const uint8_t* payload, int bytes, int samples, AudioDecoder& decoder, float* out)
{
    if (! pullKnown || sequence != pullNext || samples <= 0 || samples > maxSamples || payload == nullptr || bytes < 0)
        return false;
    const int index = sequence % decodedFrames;
    Decoded& d = decoded[index];
    uint32_t state = readySlot;
    if (! d.state.compare_exchange_strong (state, heldSlot, std::memory_order_acq_rel, std::memory_order_relaxed))
        return false;
    // Any mismatch means the pull's own decoder would not be certain to give these samples, so the
    // frame goes back to ready and the pull decodes the packet itself.
    if (d.lineage != pullLineage || d.sequence != sequence || d.samples != samples || d.hash != hashOf (payload, bytes))
    {
        d.state.store (readySlot, std::memory_order_release);
        return false;
    }
    std::memcpy (out, samplesOf (index), sizeof (float) * 2 * (size_t) samples);
    // The previous frame stays held until now because its saved state was the pull decoder's
    // position; the new frame's state takes over that part.
    if (held >= 0)
        decoded[held].state.store (readySlot, std::memory_order_release);
    held = index;
    pullNext = (uint16_t) (sequence + 1);
    decoder.followDecodedOpus();
    taken.fetch_add (1, std::memory_order_relaxed);
    return true;
}

// The held state is loaded only here, so a run of taken frames costs one load in place of one per
// frame. Clearing pullKnown stops further takes until endPullRealTime starts a new lineage.
void DecodedAhead::beforeDirectUseRealTime (AudioDecoder& decoder)
{
    if (held >= 0)
    {
        decoder.loadOpusState (stateOf (held));
        decoded[held].state.store (readySlot, std::memory_order_release);
        held = -1;
    }
    pullKnown = false;
}

void DecodedAhead::endPullRealTime (const AudioDecoder& decoder, uint16_t next)
{
    // pullKnown still set means the decoder was not used directly since the last hand-over, so the
    // receive side's chain of frames is still right.
    if (pullKnown || stateBytes <= 0 || ! decoder.hasOpusDecoder())
        return;
    // A state the receive side has not taken yet is replaced; one it is reading now stays, and
    // this one goes over at the end of a later pull.
    uint32_t state = handOverState.load (std::memory_order_relaxed);
    if (state == readingHandOver || state == writingHandOver)
        return;
    if (! handOverState.compare_exchange_strong (state, writingHandOver, std::memory_order_acquire, std::memory_order_relaxed))
        return;
    decoder.saveOpusState (handOverBytes.get());
    // The new number makes frames decoded from an earlier state fail the lineage test although
    // their sequence numbers may match.
    handOverLineage = ++lineages;
    handOverNext = next;
    handOverState.store (fullHandOver, std::memory_order_release);
    pullLineage = handOverLineage;
    pullNext = next;
    pullKnown = true;
}
} // namespace tamzo::orvixlink
