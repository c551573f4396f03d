/*
 * Codes a stereo signal frame by frame, drops a seeded random share of the packets, decodes the
 * rest twice and rates both results against the delayed original. The trial runs in passes: the
 * first codes the whole signal and draws the losses, because decoding a lost frame needs to know
 * whether its successor arrives; the second decodes in frame order, as both decoders carry state
 * from one frame to the next; the last aligns the outputs and masks the samples to be rated. The
 * filters and the SNR function serve that rating, while the music generator makes an input for it
 * and shares just the random step.
 */
#include "tests/net/support/LossTrial.h"

#include "net/orvixlink/room/AudioCodec.h"
#include "net/orvixlink/room/AudioDecoder.h"
#include "net/orvixlink/room/AudioSender.h"

#include <opus.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tamzo::orvixlink::testing
{
namespace
{
/** A second-order Butterworth section (RBJ), run over one channel of interleaved stereo. */
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    // Dividing by a0 here saves the division per sample in run. The corner is meant for 48 kHz
    // samples. In the high pass the three b values add up to zero, so a constant input fades to
    // nothing.
    static Biquad make (bool highPass, double cornerHz)
    {
        const double w = 2.0 * M_PI * cornerHz / 48000.0;
        const double alpha = std::sin (w) / (2.0 * std::sqrt (0.5));
        const double c = std::cos (w);
        const double a0 = 1.0 + alpha;
        Biquad q;
        q.b0 = (highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0) / a0;
        q.b1 = (highPass ? -(1.0 + c) : 1.0 - c) / a0;
        q.b2 = q.b0;
        q.a1 = -2.0 * c / a0;
        q.a2 = (1.0 - alpha) / a0;
        return q;
    }

    // Filters in place. The history starts at zero for either channel and is not kept between
    // calls, so one section can be run again over its own output, as band does.
    void run (std::vector<double>& x) const
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (size_t i = (size_t) ch; i < x.size(); i += 2)
            {
                const double in = x[i];
                const double out = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1;
                x1 = in;
                y2 = y1;
                y1 = out;
                x[i] = out;
            }
        }
    }
};

/** Both bands of a 4 kHz split, each through two sections (fourth order). */
std::vector<double> band (const std::vector<double>& x, bool high)
{
    std::vector<double> y = x;
    // A Butterworth section is 3 dB down at its corner, so after two passes both bands are 6 dB
    // down at 4 kHz.
    const auto q = Biquad::make (high, 4000.0);
    q.run (y);
    q.run (y);
    return y;
}

// The mask has one flag per stereo pair, hence i / 2, and decoded must be at least as long as
// reference. With matchLevel a uniform level error costs nothing: output at half the amplitude has
// a quarter of the energy, the gain becomes 2 and the noise 0.
double snrDb (const std::vector<double>& reference, const std::vector<double>& decoded, const std::vector<bool>& use, bool matchLevel)
{
    double signal = 0, got = 0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        if (! use[i / 2])
            continue;
        signal += reference[i] * reference[i];
        got += decoded[i] * decoded[i];
    }
    const double gain = matchLevel && got > 0.0 ? std::sqrt (signal / got) : 1.0;
    double noise = 0;
    for (size_t i = 0; i < reference.size(); ++i)
        if (use[i / 2])
            noise += (reference[i] - gain * decoded[i]) * (reference[i] - gain * decoded[i]);
    // A silent reference or an empty mask gives 0 dB, so a lost-frame figure of 0 can simply mean
    // that nothing was lost.
    if (signal <= 0.0)
        return 0.0;
    // Zero noise would divide by zero, so a perfect match is reported as 200 dB.
    return noise <= 0.0 ? 200.0 : 10.0 * std::log10 (signal / noise);
}

// The bands are filtered over the whole signal before the masks pick samples; cutting out the lost
// frames first would make the filters ring at every cut.
LossFigures figures (const std::vector<double>& reference, const std::vector<double>& decoded, const std::vector<bool>& all,
                     const std::vector<bool>& lost)
{
    const auto lowReference = band (reference, false), highReference = band (reference, true);
    const auto lowDecoded = band (decoded, false), highDecoded = band (decoded, true);
    LossFigures f;
    f.snrDb = snrDb (reference, decoded, all, false);
    f.lowDb = snrDb (lowReference, lowDecoded, all, true);
    f.highDb = snrDb (highReference, highDecoded, all, true);
    f.lostSnrDb = snrDb (reference, decoded, lost, false);
    f.lostLowDb = snrDb (lowReference, lowDecoded, lost, true);
    f.lostHighDb = snrDb (highReference, highDecoded, lost, true);
    return f;
}

// A xorshift step: state 1 becomes 270369. Zero maps to zero, so the state must start as something
// else.
uint32_t nextRandom (uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
} // namespace

LossTrialResult runLossTrial (const std::vector<float>& stereo, const CodecSettings& settings, int expectedLossPercent,
                              double lossPercent, uint32_t seed, Copies copies)
{
    LossTrialResult r;
    AudioCodec codec;
    codec.configure (settings);
    codec.setExpectedLossPercent (expectedLossPercent);
    const int frame = codec.frameSamples;
    // An incomplete last frame is left out: with frames of 480, 1000 samples per channel give 2
    // frames and 40 unused samples.
    const int frames = (int) (stereo.size() / 2) / frame;
    std::vector<std::vector<uint8_t>> packets ((size_t) frames);
    std::vector<int> channels ((size_t) frames, 2);
    std::vector<bool> lostPacket ((size_t) frames, false);
    // With state 0 the generator would return 0 for ever, and any loss above zero percent would
    // then lose every packet.
    uint32_t state = seed != 0 ? seed : 1;
    // As the room's sender codes: content the detector finds mono (the same in both channels, or
    // one of them silent) goes out as one channel, its mono signal in both halves of the block.
    MonoDetector monoDetector;
    monoDetector.reset (settings.mode != Opus);
    std::vector<float> mono ((size_t) frame), downmix ((size_t) 2 * frame);
    for (int k = 0; k < frames; ++k)
    {
        uint8_t out[1500];
        const float* block = stereo.data() + (size_t) 2 * frame * k;
        const bool isMono = monoDetector.analyse (block, frame, mono.data());
        if (isMono)
        {
            for (int i = 0; i < frame; ++i)
                downmix[(size_t) (2 * i)] = downmix[(size_t) (2 * i + 1)] = mono[(size_t) i];
            block = downmix.data();
        }
        channels[(size_t) k] = isMono ? 1 : 2;
        r.monoPackets += isMono ? 1 : 0;
        const int bytes = codec.encode (block, out, (int) sizeof out, channels[(size_t) k]);
        // A failed encode leaves an empty packet in its place, so that index k keeps meaning frame
        // k in all three vectors.
        packets[(size_t) k].assign (out, out + std::max (bytes, 0));
        // One draw per frame, whatever the encoder returned, so the pattern depends on the seed
        // and the percentage alone. A loss of 2.5 percent loses the draws below 2500 out of
        // 100000.
        lostPacket[(size_t) k] = (double) (nextRandom (state) % 100000) < lossPercent * 1000.0;
        if (bytes > 0 && settings.mode == Opus)
        {
            r.withFec += packetHasFec (out, bytes) ? 1 : 0;
            // The top five bits of an Opus packet's first byte are its configuration; 16 to 31 are
            // the CELT-only ones.
            r.musicLayerOnly += (out[0] >> 3) >= 16 ? 1 : 0;
        }
    }
    r.packets = frames;

    int error = 0;
    std::unique_ptr<OpusDecoder, decltype (&opus_decoder_destroy)> reference (opus_decoder_create (48000, 2, &error), &opus_decoder_destroy);
    // A libopus call that fails leaves silence, which the figures then show.
    const auto referenceDecode = [&] (const uint8_t* data, int bytes, float* out, int fec)
    {
        if (opus_decode_float (reference.get(), data, bytes, out, frame, fec) != frame)
            std::fill (out, out + 2 * frame, 0.0f);
    };
    const bool copiesSent = copies == Copies::played && settings.redundancy == 1 && redundancyFits (normalizeCodecSettings (settings));
    AudioDecoder ours;
    std::vector<float> fromReference ((size_t) 2 * frame * frames), fromOurs ((size_t) 2 * frame * frames);
    for (int k = 0; k < frames; ++k)
    {
        const auto& p = packets[(size_t) k];
        float* a = fromReference.data() + (size_t) 2 * frame * k;
        float* b = fromOurs.data() + (size_t) 2 * frame * k;
        const bool nextArrives = k + 1 < frames && ! lostPacket[(size_t) k + 1];
        // Falls back to p just to have something to bind to; next is read where nextArrives is
        // true.
        const auto& next = nextArrives ? packets[(size_t) k + 1] : p;
        // The sender puts the previous payload in a packet only when both have as many channels.
        const bool copyInNext = copiesSent && nextArrives && channels[(size_t) k + 1] == channels[(size_t) k];
        // A copy holds the same bytes as the lost packet, so p stands for it and is decoded like
        // an arrival. Such a frame still counts as lost, which keeps it in the lost-frame figures.
        if (! lostPacket[(size_t) k] || copyInNext)
        {
            if (lostPacket[(size_t) k])
            {
                ++r.lost;
                ++r.recoveredByRedundancy;
            }
            if (settings.mode == Opus && reference != nullptr)
                referenceDecode (p.data(), (int) p.size(), a, 0);
            ours.decode (settings.mode, p.data(), (int) p.size(), frame, b, 2);
            continue;
        }
        ++r.lost;
        if (settings.mode == Opus && reference != nullptr)
        {
            // With the FEC flag set, libopus decodes the frame before the given packet. That
            // packet is decoded again in the next round for its own frame. Null data asks libopus
            // for concealment.
            if (nextArrives)
                referenceDecode (next.data(), (int) next.size(), a, 1);
            else
                referenceDecode (nullptr, 0, a, 0);
        }
        if (settings.mode == Opus && nextArrives && ours.decodeFec (next.data(), (int) next.size(), frame, b))
            ++r.recoveredByFec;
        else
            ours.conceal (frame, b);
    }

    // decoded[n] stands for input[n - delay].
    const int delay = codec.lookaheadSamples();
    r.lookaheadSamples = delay;
    const size_t n = fromOurs.size() / 2;
    std::vector<double> original (2 * n, 0.0), a (2 * n, 0.0), b (2 * n, 0.0);
    std::vector<bool> all (n, false), lost (n, false);
    // The first delay samples have no original and stay out of both masks. With a delay of 312,
    // output sample 312 is compared with input sample 0, and the last 312 input samples are not
    // rated.
    for (size_t i = (size_t) delay; i < n; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            original[2 * i + (size_t) ch] = stereo[2 * (i - (size_t) delay) + (size_t) ch];
            a[2 * i + (size_t) ch] = fromReference[2 * i + (size_t) ch];
            b[2 * i + (size_t) ch] = fromOurs[2 * i + (size_t) ch];
        }
        all[i] = true;
        // Goes by the output position, since packet k filled the output from k * frame on,
        // whatever the delay.
        lost[i] = lostPacket[i / (size_t) frame];
    }
    if (settings.mode == Opus)
        r.independent = figures (original, a, all, lost);
    r.program = figures (original, b, all, lost);
    return r;
}

std::vector<float> musicSignal (double seconds)
{
    const size_t n = (size_t) (seconds * 48000.0);
    std::vector<float> out (2 * n, 0.0f);
    // Four bars of chords (root positions as MIDI notes), a half note each at 120 bpm.
    const int chords[4][3] = { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } };
    const auto hz = [] (int note)
    { return 440.0 * std::pow (2.0, (note - 69) / 12.0); };
    uint32_t noise = 0x1234567;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / 48000.0;
        const int beat = (int) (t * 2.0); // 120 bpm
        const double sinceBeat = t - beat * 0.5;
        // A chord lasts four beats, or two seconds, and the four repeat after eight: t = 5.3 s is
        // beat 10 and chord 2.
        const int chord = (beat / 4) % 4;
        double left = 0, right = 0;
        for (int v = 0; v < 3; ++v)
        {
            const double f = hz (chords[chord][v]);
            const double since = t - (beat / 4) * 2.0;
            double tone = 0;
            // The harmonics weigh 1, 1/2.5, 1/5 and so on; adding h to the phase keeps them from
            // all starting at zero together.
            for (int h = 1; h <= 8 && f * h < 20000.0; ++h)
                tone += std::sin (2.0 * M_PI * f * h * t + h) / (h * h * 0.5 + 0.5);
            const double envelope = std::exp (-1.5 * since) * 0.12;
            left += tone * envelope * (v == 0 ? 0.8 : v == 1 ? 0.5
                                                             : 0.3);
            right += tone * envelope * (v == 0 ? 0.3 : v == 1 ? 0.5
                                                              : 0.8);
        }
        const double bass = 0.25 * std::sin (2.0 * M_PI * hz (chords[chord][0] - 24) * t) * std::exp (-3.0 * sinceBeat);
        const double kick = (beat % 2 == 0) ? 0.5 * std::sin (2.0 * M_PI * (50.0 + 120.0 * std::exp (-30.0 * sinceBeat)) * sinceBeat) * std::exp (-12.0 * sinceBeat) : 0.0;
        const double eighth = t * 4.0 - std::floor (t * 4.0);
        const double white = (double) (nextRandom (noise) % 20001) / 10000.0 - 1.0;
        // The noise lies between -1 and 1. Multiplying eighth, a fraction of a quarter second, by
        // 0.25 turns it into seconds for the decay.
        const double hat = 0.08 * white * std::exp (-60.0 * eighth * 0.25);
        out[2 * i] = (float) (left + bass + kick + hat);
        out[2 * i + 1] = (float) (right + bass + kick + 0.8 * hat);
    }
    return out;
}
} // namespace tamzo::orvixlink::testing
