#pragma once

// Windowed-sinc filter banks for fractional-delay resampling between two
// devices' clocks (used by CrossDeviceFifo).
//
// A bank holds 257 phases of n taps each, phase-major: phase p is the filter
// for a fractional delay of p / 256 frame, and every phase sums to 1 (unity
// gain at DC). The reader interpolates linearly between neighbouring phases,
// so no sinc is evaluated while audio runs.
//
// Three banks exist for the life of the process; they are built by the first
// call of filterBankForRatio (thread-safe) and never change afterwards, so any
// thread may read them without synchronisation once that call has returned.
// The main window calls filterBankForRatio once at construction so that no
// audio thread is the one that builds them.

#include <cstdint>
#include <vector>

namespace Resampler
{
struct FilterBank
{
    static constexpr int numPhases = 257;

    /** Taps per phase. */
    int32_t taps = 0;

    /** numPhases x taps coefficients, phase-major. */
    std::vector<float> coefficients;

    /** The taps coefficients of phase p (0..256). */
    const float* phase (int p) const noexcept { return coefficients.data() + (size_t) p * (size_t) taps; }
};

/** Fills bank with numTaps taps per phase of a Kaiser-windowed (beta 9) sinc
    low-pass at cutoffCyclesPerSample, each phase normalised to sum 1. */
void buildFilterBank (FilterBank& bank, int numTaps, double cutoffCyclesPerSample);

/** The bank to use when reading at ratio = sourceRate / readerRate:
    16 taps (cutoff 0.47) up to 1, 24 taps (0.47 / 1.2) up to 1.2, else 48 taps
    (0.47 / 2.2). Any thread; allocation only on the very first call. */
const FilterBank& filterBankForRatio (double ratio);
} // namespace Resampler
