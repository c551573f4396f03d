#pragma once

// RadixTwoFft: a power-of-two complex FFT on separate real and imaginary
// arrays, with each stage's twiddles stored contiguously so every run of
// butterflies is a plain loop the compiler turns into four-lane operations.
// The real-signal calls use the framework FFT's layouts (a full spectrum of
// size complex bins interleaved in 2 x size floats; the inverse rebuilds the
// upper half from the lower one and scales by 1 / size), so it can stand in
// for juce::dsp::FFT's performRealOnly... calls; results agree with the
// framework's to float rounding (the butterflies are grouped differently).
//
// Threads: prepare allocates (message thread); the transforms use the
// object's own scratch arrays, so one object serves one thread at a time.

#include <cstdint>
#include <vector>

namespace dsp
{
class RadixTwoFft
{
public:
    /** Sizes the transform for 2^order points (order 0 to 20). Allocates. */
    void prepare (int order);
    int size() const noexcept { return n; }

    /** In: d[0..size) real samples. Out: d[0..2 size) the size complex bins as (re, im) pairs. */
    void performRealOnlyForwardTransform (float* d) noexcept;

    /** In: d[0..size + 2) the bins 0..size/2 as (re, im) pairs (the rest is rebuilt
        as their conjugates, bin size/2 conjugated too, as the framework does).
        Out: d[0..size) the real parts of the inverse scaled by 1 / size, d[size..2 size)
        the imaginary parts. */
    void performRealOnlyInverseTransform (float* d) noexcept;

    /** In: realParts[0..size), imagParts[0..size) a complex signal. Out: its forward
        transform, unscaled, in the same arrays. */
    void performComplexForwardTransform (float* realParts, float* imagParts) noexcept;

private:
    void transform (bool inverse) noexcept;

    int n = 0;
    std::vector<int32_t> bitReversed;
    std::vector<float> twiddleRe, twiddleIm; // stage `half` at index half - 1, forward sign
    std::vector<float> re, im;
};
} // namespace dsp
