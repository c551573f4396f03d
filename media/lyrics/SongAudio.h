#pragma once

// A song made ready for speech recognition: at most its first 20 minutes,
// mixed to mono, high-passed at 120 Hz and (above 16 kHz) low-passed at
// 7 kHz, resampled to 16 kHz and normalised to a peak of 0.891. Decoded,
// filtered and resampled block by block, so only the 16 kHz copy is ever held
// whole. Any thread; one call per reader.

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <vector>

namespace Karaoke
{
inline constexpr double recognitionRateHz = 16000.0;
inline constexpr double longestSongSeconds = 20.0 * 60.0;

/** 64-bit state, transposed direct form II; coefficients from the audio-EQ cookbook. */
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double s1 = 0, s2 = 0;

    static Biquad highPass (double frequencyHz, double rateHz);
    static Biquad lowPass (double frequencyHz, double rateHz);
    float process (float x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return (float) y;
    }
};

/** The 16 kHz samples of the song; empty when stop turned true on the way. */
std::vector<float> decodeForRecognition (juce::AudioFormatReader& reader, const std::function<bool()>& stop);
} // namespace Karaoke
