#pragma once

// One room codec over a lossy link, measured: the sender's AudioCodec codes a signal at the
// given settings and expected loss (as one channel where the sender's mono detector finds its
// content mono, as the room does), a seeded random share of the packets is lost, and two
// decoders play what arrives: libopus on its own (a lost packet decoded from the next
// packet's in-band FEC, which libopus conceals itself when there is none) and the room's
// AudioDecoder as the receive buffer uses it (decodeFec where packetHasFec says the next
// packet carries some, else conceal). With copies played, where the settings send the
// previous payload along (redundancy, when it fits), a lost packet whose successor arrives is
// decoded from that copy by both, as the receive buffer does. Figures are against the original, aligned by the
// encoder's look-ahead: the SNR over everything and over the lost frames, and each again
// per band (below and above 4 kHz) with the decoded band's level matched to the original's,
// so that a codec that keeps the sound and not the waveform is not judged by the waveform
// alone. Used by tools/roomsim and the media tests. One thread.

#include "net/orvixlink/core/CodecSettings.h"

#include <cstdint>
#include <vector>

namespace tamzo::orvixlink::testing
{
struct LossFigures
{
    double snrDb = 0, lowDb = 0, highDb = 0;
    double lostSnrDb = 0, lostLowDb = 0, lostHighDb = 0;
};

struct LossTrialResult
{
    int packets = 0;
    int lost = 0;
    /** Packets carrying in-band FEC (packetHasFec), and those coded by the music layer alone. */
    int withFec = 0;
    int musicLayerOnly = 0;
    /** Lost frames restored from the next packet's copy of their payload, and those the
        program's decoder restored from FEC. */
    int recoveredByRedundancy = 0;
    int recoveredByFec = 0;
    /** Packets coded as one channel: the sender's detector found their content mono. */
    int monoPackets = 0;
    /** The encoder's look-ahead in samples at 48 kHz. */
    int lookaheadSamples = 0;
    LossFigures independent, program;
};

/** Whether the copy of a lost packet's payload that its successor carries is played (as a room
    does when its settings send copies), or ignored (the codec's own recovery alone, as when a
    relay turns copies off). */
enum class Copies
{
    ignored,
    played
};

/** stereo is interleaved 48 kHz; settings as the room configures its codec; the loss is drawn
    per packet with the seed (the same seed loses the same packets). */
LossTrialResult runLossTrial (const std::vector<float>& stereo, const CodecSettings& settings, int expectedLossPercent,
                              double lossPercent, uint32_t seed, Copies copies = Copies::ignored);

/** A few seconds of music, the same every time: a chord progression of decaying harmonic
    tones over a bass line, with a hi-hat and a kick. Interleaved stereo at 48 kHz. */
std::vector<float> musicSignal (double seconds);
} // namespace tamzo::orvixlink::testing
