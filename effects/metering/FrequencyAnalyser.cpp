// Spectrum (type code 14): an analysis tap that leaves its audio untouched
// and keeps the newest 16384 samples of each side for the spectrum editor.
// The seven parameters are view settings only the editor interprets.

#include "effects/metering/MeteringEffects.h"

#include <algorithm>
#include <array>

namespace
{
// clang-format off
const std::array<ParamInfo, 7> spectrumParams { {
    { "Source", 0.0f, 3.0f, 0.0f, "", 0.0f, 0, "VIEW", 1.0f, "Mix|Left|Right|Side", -1, 0 },
    { "Res", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "VIEW", 1.0f, "Low|Medium|High", -1, 0 },
    { "Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "VIEW", 1.0f, "Smooth|Bands", -1, 0 },
    { "Decay", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "VIEW", 1.0f, "Fast|Medium|Slow", -1, 0 },
    { "Slope", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "VIEW", 1.0f, "0 dB|3 dB|4.5 dB", -1, 0 },
    { "Range", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "VIEW", 1.0f, "60 dB|90 dB|120 dB", -1, 0 },
    { "Hold", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "VIEW", 1.0f, "Off|On", -1, 0 },
} };
// clang-format on

class Spectrum final : public SpectrumEffect
{
public:
    int typeCode() const override { return 14; }
    juce::String name() const override { return "Spectrum"; }
    int numParams() const override { return (int) spectrumParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return &spectrumParams[(size_t) index]; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRate, int) override
    {
        rate.exchange (sampleRate);
        // The rings are allocated once. A later prepare() keeps their storage, so the vectors are
        // not reallocated while the editor may be copying from them.
        if (! ringsSized())
        {
            ringL.assign ((size_t) ringLength, 0.0f);
            ringR.assign ((size_t) ringLength, 0.0f);
        }
        reset();
    }

    void reset() override
    {
        // Before the first prepare() there is nothing to clear. writeCount is left running, so a
        // reader does not see its position jump back.
        if (! ringsSized())
            return;
        std::fill (ringL.begin(), ringL.end(), 0.0f);
        std::fill (ringR.begin(), ringR.end(), 0.0f);
    }

    void process (float* left, float* right, int n) override
    {
        if (! ringsSized() || n <= 0)
            return;
        const uint32_t base = writeCount.load (std::memory_order_relaxed);
        for (int k = 0; k < n; ++k)
        {
            // Masking works because ringLength is a power of two: base 16380 and k 6 give 16386,
            // which is slot 2. The count wraps at 2^32, a multiple of 16384, so the slots stay in
            // sequence there too.
            const auto slot = (size_t) ((base + (uint32_t) k) & (uint32_t) (ringLength - 1));
            ringL[slot] = left[k];
            ringR[slot] = right[k];
        }
        // Published after the samples are written: release order lets a reader that loads the
        // count with acquire see the samples up to it.
        writeCount.store (base + (uint32_t) n, std::memory_order_release);
    }

private:
    bool ringsSized() const noexcept { return ringL.size() == (size_t) ringLength && ringR.size() == (size_t) ringLength; }
};
} // namespace

int createSpectrum (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Spectrum> (out);
}
