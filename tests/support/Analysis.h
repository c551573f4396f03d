#pragma once

// Measurements for audio tests: levels in dB, the amplitude of one frequency,
// the delay of an impulse, the strongest frequency, and checks for finiteness.

#include <span>
#include <vector>

namespace testkit
{
double gainToDb (double gain, double floorDb = -300.0);
double dbToGain (double db);

double peak (std::span<const float> x);
double peakDb (std::span<const float> x);
double rms (std::span<const float> x);
double rmsDb (std::span<const float> x);

/** Amplitude of the sinusoid at frequencyHz (Goertzel over the whole span,
    Hann-windowed when windowed is true). A full-scale sine reads 1.0. */
double goertzelAmplitude (std::span<const float> x, double frequencyHz, double sampleRate, bool windowed = true);
double goertzelDb (std::span<const float> x, double frequencyHz, double sampleRate, bool windowed = true);

/** Index of the largest absolute sample (the delay of an impulse response), or -1 for silence. */
int impulseDelay (std::span<const float> x);

/** Delay in samples that best aligns output with input (cross-correlation
    peak over 0..maxDelay). */
int bestAlignment (std::span<const float> input, std::span<const float> output, int maxDelay);

/** Frequency of the strongest FFT bin (Hann window, parabolic interpolation),
    using the largest power-of-two length that fits. */
double fftPeakFrequency (std::span<const float> x, double sampleRate);

bool allFinite (std::span<const float> x);
/** RMS of a - b in dB relative to full scale (spans of equal length). */
double differenceDb (std::span<const float> a, std::span<const float> b);
} // namespace testkit
