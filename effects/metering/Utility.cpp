// Utility (type code 49): gain, pan, stereo width, polarity per side,
// swapping and muting sides, mono, a 10 Hz DC blocker and mid / side / left /
// right solo, in place. Gain, width and pan glide by 0.002 per sample; the
// first block after creation or reset takes the targets at once. A block in
// which nothing glides and only the gain acts is one multiplication per sample
// (none at unity gain), the same numbers the full step gives.

#include "effects/metering/MeteringEffects.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
enum Param
{
    pGain,
    pPan,
    pWidth,
    pPhaseL,
    pPhaseR,
    pSwap,
    pMono,
    pMuteL,
    pMuteR,
    pDcFilter,
    pMode,
    numUtilityParams
};

// clang-format off
const std::array<ParamInfo, numUtilityParams> utilityParams { {
    { "Gain", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "LEVEL", 0.0f, nullptr, -1, 0 },
    { "Pan", -100.0f, 100.0f, 0.0f, "", 0.0f, 0, "LEVEL", 0.0f, nullptr, -1, 0 },
    { "Width", 0.0f, 200.0f, 100.0f, "%", 0.0f, 0, "STEREO", 0.0f, nullptr, -1, 0 },
    { "Phase L", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "PHASE", 1.0f, "Normal|Inverted", -1, 0 },
    { "Phase R", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "PHASE", 1.0f, "Normal|Inverted", -1, 0 },
    { "Swap L / R", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "CHANNELS", 1.0f, "Off|On", -1, 0 },
    { "Mono", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "CHANNELS", 1.0f, "Off|On", -1, 0 },
    { "Mute L", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "CHANNELS", 1.0f, "Off|On", -1, 0 },
    { "Mute R", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "CHANNELS", 1.0f, "Off|On", -1, 0 },
    { "DC Filter", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "CHANNELS", 1.0f, "Off|On", -1, 0 },
    { "Mode", 0.0f, 4.0f, 0.0f, "", 0.0f, 0, "STEREO", 1.0f, "Stereo|Mid solo|Side solo|Left only|Right only", -1, 0 },
} };
// clang-format on

enum Mode
{
    stereo,
    midSolo,
    sideSolo,
    leftOnly,
    rightOnly
};

constexpr float glide = 0.002f;

class Utility final : public InsertEffect
{
public:
    int typeCode() const override { return 49; }
    juce::String name() const override { return "Utility"; }
    int numParams() const override { return numUtilityParams; }
    const ParamInfo* paramInfo (int index) const override { return &utilityParams[(size_t) index]; }
    bool hasVisual() const override { return false; }

    void prepare (double rate, int) override
    {
        const double fs = rate > 0.0 && std::isfinite (rate) ? rate : 48000.0;
        dcCoeff = (float) (1.0 - std::exp (-6.283185307179586 * 10.0 / fs));
        reset();
    }

    void reset() override
    {
        dcL = dcR = 0.0f;
        gainCurrent = widthCurrent = -1.0f;
        panCurrent = 0.0f;
    }

    void process (float* left, float* right, int n) override
    {
        const float g = std::pow (10.0f, getParam (pGain) / 20.0f);
        const float w = getParam (pWidth) / 100.0f;
        const float p = getParam (pPan) / 100.0f;
        auto on = [this] (int index)
        { return getParam (index) > 0.5f; };
        const bool phaseL = on (pPhaseL), phaseR = on (pPhaseR), swap = on (pSwap), mono = on (pMono);
        const bool muteL = on (pMuteL), muteR = on (pMuteR), dc = on (pDcFilter);
        const int mode = std::clamp ((int) std::lround (getParam (pMode)), 0, 4);

        if (gainCurrent < 0.0f)
        {
            gainCurrent = g;
            widthCurrent = w;
            panCurrent = p;
        }

        // Settled: a glide whose step no longer changes its value stays where it is.
        const auto settled = [] (float current, float target)
        { return current + (target - current) * glide == current; };
        const bool plain = ! (phaseL || phaseR || swap || muteL || muteR || dc || mono) && mode == stereo;
        if (plain && settled (gainCurrent, g) && widthCurrent == 1.0f && w == 1.0f && panCurrent == 0.0f && p == 0.0f)
        {
            // Width and pan are the identity (and skipped by the full step); only the gain acts.
            if (gainCurrent != 1.0f)
                for (int i = 0; i < n; ++i)
                {
                    left[i] *= gainCurrent;
                    right[i] *= gainCurrent;
                }
            return;
        }

        constexpr float halfPi = 1.5707963267948966f;
        for (int i = 0; i < n; ++i)
        {
            float l = left[i], r = right[i];

            gainCurrent += (g - gainCurrent) * glide;
            widthCurrent += (w - widthCurrent) * glide;
            panCurrent += (p - panCurrent) * glide;

            if (phaseL)
                l = -l;
            if (phaseR)
                r = -r;
            if (swap)
                std::swap (l, r);
            if (muteL)
                l = 0.0f;
            if (muteR)
                r = 0.0f;
            if (dc)
            {
                dcL += dcCoeff * (l - dcL);
                l -= dcL;
                dcR += dcCoeff * (r - dcR);
                r -= dcR;
            }

            switch (mode)
            {
                case midSolo:
                    l = r = (l + r) * 0.5f;
                    break;
                case sideSolo:
                    l = r = (l - r) * 0.5f;
                    break;
                case leftOnly:
                    r = l;
                    break;
                case rightOnly:
                    l = r;
                    break;
                default:
                    break;
            }

            if (mono)
                l = r = (l + r) * 0.5f;

            if (widthCurrent != 1.0f) // at exactly 100 % the stage is the identity; skipping it keeps defaults bit-exact
            {
                const float mid = (l + r) * 0.5f;
                const float side = (l - r) * 0.5f * widthCurrent;
                l = mid + side;
                r = mid - side;
            }

            if (panCurrent > 0.0f)
            {
                const float a = panCurrent * halfPi;
                r += 0.70710677f * std::sin (a) * l;
                l *= std::cos (a);
            }
            else if (panCurrent < 0.0f)
            {
                const float a = -panCurrent * halfPi;
                l += 0.70710677f * std::sin (a) * r;
                r *= std::cos (a);
            }

            left[i] = gainCurrent * l;
            right[i] = gainCurrent * r;
        }
    }

private:
    float dcCoeff = 0.001f;
    float dcL = 0.0f, dcR = 0.0f;
    float gainCurrent = -1.0f, widthCurrent = 1.0f, panCurrent = 0.0f;
};
} // namespace

int createUtility (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Utility> (out);
}
