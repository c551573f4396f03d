/*
 * Reads a song block by block, mixes and filters it into a pending buffer, and resamples from
 * there to the recognition rate; a last pass scales the whole result to the target peak. The
 * filters' state, the resampler's position and the unused input carry over between blocks, so
 * blocks must be processed in order, and their joins are not heard as breaks. The output length is
 * fixed beforehand from the frame count and the rate.
 */
#include "media/lyrics/SongAudio.h"

#include <cmath>

namespace
{
constexpr int blockFrames = 65536;
constexpr double highPassHz = 120.0;
constexpr double lowPassHz = 7000.0;
constexpr float targetPeak = 0.891f;

Karaoke::Biquad cookbook (double frequencyHz, double rateHz, bool high)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * frequencyHz / rateHz;
    // The divisor is 2Q for a Q of about 0.7071, the Butterworth value, which has no resonance
    // peak at the cutoff.
    const double alpha = std::sin (w) / 1.4142;
    const double c = std::cos (w);
    const double a0 = 1.0 + alpha;
    Karaoke::Biquad q;
    // Dividing each coefficient by a0 makes a0 itself 1, which is why Biquad::process has no a0.
    q.b0 = (high ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0) / a0;
    q.b1 = (high ? -(1.0 + c) : 1.0 - c) / a0;
    q.b2 = q.b0;
    q.a1 = -2.0 * c / a0;
    q.a2 = (1.0 - alpha) / a0;
    return q;
}
} // namespace

Karaoke::Biquad Karaoke::Biquad::highPass (double frequencyHz, double rateHz)
{
    return cookbook (frequencyHz, rateHz, true);
}

Karaoke::Biquad Karaoke::Biquad::lowPass (double frequencyHz, double rateHz)
{
    return cookbook (frequencyHz, rateHz, false);
}

std::vector<float> Karaoke::decodeForRecognition (juce::AudioFormatReader& reader, const std::function<bool()>& stop)
{
    const double rate = reader.sampleRate;
    // NaN would pass a plain "rate <= 0.0" test, so finiteness is checked first.
    if (! std::isfinite (rate) || rate <= 0.0 || reader.lengthInSamples <= 0)
        return {};
    const auto frames = std::min<juce::int64> (reader.lengthInSamples, (juce::int64) (rate * longestSongSeconds));
    const int channels = reader.numChannels >= 2 ? 2 : 1;
    const double ratio = rate / recognitionRateHz;
    // 480000 frames at 48 kHz have a ratio of 3 and give 160000 samples, ten seconds at 16 kHz.
    const auto outCount = (size_t) std::floor ((double) frames / ratio);

    auto highPass = Biquad::highPass (highPassHz, rate);
    auto lowPass = Biquad::lowPass (lowPassHz, rate);
    // The output can hold nothing above 8 kHz, and higher content would fold back into the speech
    // range. A source at 16 kHz or below has no such content.
    const bool useLowPass = rate > recognitionRateHz;

    std::vector<float> out;
    out.reserve (outCount);
    std::vector<float> pending; // filtered mono input the resampler has not used yet
    pending.reserve ((size_t) blockFrames * 2);
    juce::LagrangeInterpolator resampler;
    juce::AudioBuffer<float> block (channels, blockFrames);

    // Produces what the pending input allows; the last call reads silence past the end.
    const auto produce = [&] (bool last)
    {
        const auto left = outCount - out.size();
        size_t count = left;
        if (! last)
        {
            // Keeps a margin so that the resampler does not run out of input in mid-song. A first
            // block of 65536 at ratio 3 gives 21844 - 1 = 21843 samples from about 65529 inputs;
            // the few left over wait for the next block.
            const double safe = std::floor (((double) pending.size() - 2.0) / ratio) - 1.0;
            count = std::min (left, safe > 0.0 ? (size_t) safe : size_t (0));
        }
        if (count == 0)
            return;
        // data() of an empty vector may be null; one silent sample gives the resampler something
        // to read.
        if (pending.empty())
            pending.push_back (0.0f);
        const auto at = out.size();
        out.resize (at + count);
        const int used = resampler.process (ratio, pending.data(), out.data() + at, (int) count, (int) pending.size(), 0);
        // Only the used input is dropped. The limit matters on the last call, where the count
        // could exceed what is pending.
        pending.erase (pending.begin(), pending.begin() + std::min ((size_t) used, pending.size()));
    };

    for (juce::int64 pos = 0; pos < frames; pos += blockFrames)
    {
        if (stop && stop())
            return {};
        const int n = (int) std::min<juce::int64> (blockFrames, frames - pos);
        block.clear();
        reader.read (&block, 0, n, pos, true, channels > 1);
        const float* l = block.getReadPointer (0);
        // For a mono source this is channel 0 again, so the pointer is valid in both cases.
        const float* r = block.getReadPointer (channels - 1);
        for (int i = 0; i < n; ++i)
        {
            float x = channels > 1 ? (l[i] + r[i]) * 0.5f : l[i];
            if (! std::isfinite (x))
                x = 0.0f; // a damaged block must not poison the filters
            x = highPass.process (x);
            if (useLowPass)
                x = lowPass.process (x);
            pending.push_back (x);
        }
        produce (false);
    }
    // Brings the output to exactly outCount samples, including those the margin held back.
    produce (true);

    float peak = 0.0f;
    for (auto x : out)
        peak = std::max (peak, std::abs (x));
    // A silent song is left as it is, since its gain would be a division by zero. A peak of 0.5
    // gives a gain of 1.782.
    if (peak > 0.000001f)
    {
        const float gain = targetPeak / peak;
        for (auto& x : out)
            x *= gain;
    }
    return out;
}
