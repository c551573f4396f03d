// Bitcrusher (type 67): word-length reduction with optional triangular
// dither and sample-and-hold rate reduction, no filtering, with a mix.

#include "effects/colour/ColourEffects.h"

#include <algorithm>
#include <cmath>

namespace
{
// Quantises and holds a stereo buffer in place, then blends the held values with the input. The
// process method reads its parameters once per call by their index in this table, so the row order
// must match the getParam numbers. The hold position, held pair and dither state carry over
// between calls, so a hold can span two buffers; reset clears them.
constexpr ParamInfo bitcrusherParams[] = {
    { "Bits", 1, 16, 8, "", 0, 0, "CRUSH", 1, nullptr, -1, 0 },
    { "Downsample", 1, 64, 4, "x", 0, 0, "CRUSH", 1, nullptr, -1, 0 },
    { "Dither", 0, 1, 0, "", 0, 0, "CRUSH", 1, "Off|On", -1, 0 },
    { "Mix", 0, 100, 100, "%", 0, 0, "OUTPUT", 0, nullptr, -1, 0 },
};

constexpr uint32_t ditherSeed = 22222u;

class Bitcrusher final : public InsertEffect
{
public:
    int typeCode() const override { return 67; }
    juce::String name() const override { return "Bitcrusher"; }
    int numParams() const override { return (int) std::size (bitcrusherParams); }
    const ParamInfo* paramInfo (int i) const override { return &bitcrusherParams[i]; }
    bool hasVisual() const override { return false; }

    void prepare (double, int) override { reset(); }

    void reset() override
    {
        holdCounter = 0;
        heldLeft = heldRight = 0.0f;
        ditherState = ditherSeed;
    }

    void process (float* left, float* right, int n) override
    {
        if (n <= 0)
            return;
        const int bits = std::clamp ((int) std::lround (getParam (0)), 1, 16);
        // Steps per unit of amplitude: 8 bits give 128, so held values are multiples of 1/128; 1
        // bit gives 1, leaving only whole numbers.
        const float q = (float) (1 << (bits - 1));
        const int hold = std::clamp ((int) std::lround (getParam (1)), 1, 64);
        const float m = getParam (3) * 0.01f;
        const bool dither = getParam (2) > 0.5f;

        for (int i = 0; i < n; ++i)
        {
            const float xL = left[i], xR = right[i];
            if (holdCounter == 0)
            {
                if (dither)
                {
                    const uint32_t u1 = ditherState * 1664525u + 1013904223u;
                    const uint32_t u2 = u1 * 1664525u + 1013904223u;
                    ditherState = u2;
                    constexpr float scale = 1.0f / 16777216.0f;
                    // Two 24-bit uniform values, each centred on zero, sum to a triangular spread
                    // within one quantiser step either way. Both channels share the same r.
                    const float r = ((float) (u1 >> 8) * scale - 0.5f) + ((float) (u2 >> 8) * scale - 0.5f);
                    heldLeft = std::round ((xL + r / q) * q) / q;
                    heldRight = std::round ((xR + r / q) * q) / q;
                }
                else
                {
                    heldLeft = std::round (xL * q) / q;
                    heldRight = std::round (xR * q) / q;
                }
            }
            // The input plus (held - input) x mix, written so that a mix of 0
            // or 1 gives the input or the held value exactly.
            left[i] = xL * (1.0f - m) + heldLeft * m;
            right[i] = xR * (1.0f - m) + heldRight * m;
            // With hold 4 the counter runs 0, 1, 2, 3, 0. If hold drops from 64 to 4 while the
            // counter is at 10, the comparison fails and the next sample is captured afresh.
            holdCounter = holdCounter + 1 < hold ? holdCounter + 1 : 0;
        }
    }

private:
    int holdCounter = 0;
    float heldLeft = 0.0f, heldRight = 0.0f;
    uint32_t ditherState = ditherSeed;
};
} // namespace

int createBitcrusher (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Bitcrusher> (out);
}
