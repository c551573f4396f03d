#pragma once

// MeterEffect: the readouts of the broadcast loudness Meter (type code 13)
// that its editor reads. The audio thread writes them once per block (or per
// 100 ms sub-block for the loudness values); the editor's timer reads them
// without a lock, takes each peakHold by exchange with 0 and copies the
// newest samples of the stereo rings using stereoWriteCount.

#include "effects/core/InsertEffect.h"

#include <array>
#include <atomic>
#include <vector>

class MeterEffect : public InsertEffect
{
public:
    static constexpr int stereoRingLength = 8192;

    std::atomic<float> momentaryLufs { -100.0f };
    std::atomic<float> shortTermLufs { -100.0f };
    std::atomic<float> integratedLufs { -100.0f };
    std::atomic<float> loudnessRange { 0.0f };
    std::atomic<float> maxMomentaryLufs { -100.0f };
    std::atomic<float> maxShortTermLufs { -100.0f };
    std::array<std::atomic<float>, 2> rmsDb { -100.0f, -100.0f };
    std::atomic<float> truePeakDb { -100.0f };
    /** Highest absolute sample per channel since the editor last took it (linear). */
    std::array<std::atomic<float>, 2> peakHold { 0.0f, 0.0f };
    std::atomic<float> correlation { 0.0f };

    /** Raw left and right samples; slot (stereoWriteCount + i) mod stereoRingLength. Empty before prepare. */
    std::array<std::vector<float>, 2> stereoRing;
    std::atomic<int> stereoWriteCount { 0 };
};
