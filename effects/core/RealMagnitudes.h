#pragma once

// RealMagnitudes: the magnitude spectrum of a block of real samples, as the framework's
// frequency-only transform gives it for the non-negative half (bins 0 to size / 2,
// unscaled), for half its work: the samples go in as size / 2 complex points (even
// samples real, odd ones imaginary) and the halves are told apart after one transform
// of that size. What the meter views redo on every tick of a moving signal.
//
// Threads: prepare allocates (message thread); magnitudes uses the object's own
// scratch arrays, so one object serves one thread at a time.

#include "effects/core/RadixTwoFft.h"

#include <vector>

namespace dsp
{
class RealMagnitudes
{
public:
    /** Sizes the transform for 2^order samples (order 1 to 20). Allocates. */
    void prepare (int order);
    int size() const noexcept { return n; }

    /** In: d[0..size) real samples. Out: d[0..size / 2] the magnitudes of bins 0 to size / 2;
        the rest of d is left as it was. */
    void magnitudes (float* d) noexcept;

private:
    int n = 0;
    RadixTwoFft half;
    std::vector<float> zr, zi, wr, wi; // w: e^(-2 pi i k / size) for k below size / 2
};
} // namespace dsp
