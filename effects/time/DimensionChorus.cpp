// "Wide Chorus" (type 80, listed as "Dimension Chorus"): a fixed-voice stereo
// widener. Up to two of four preset voices modulate the left and right lines
// in opposite directions; the sums are low-passed, softly saturated and mixed
// with a width control. Mode "Off" leaves the audio untouched.

#include "effects/core/Biquad.h"
#include "effects/core/InsertEffect.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
// Writes the input into two short delay lines and reads them back at slowly moving positions to
// form the wet signal. The mode selects a bit mask of voices, and one phase per voice drives both
// channels with opposite sign, so that when one side's delay grows the other's shrinks. The voice
// sums are levelled, filtered and saturated per channel, then recombined as mid and side before
// being added to the dry signal. prepare allocates the lines and sets the filters; until then
// process returns at once.
const std::array<ParamInfo, 3> dimensionParams { {
    { "Mode", 0, 7, 2, "", 0, 0, "DIMENSION", 1, "Off|1|2|3|4|1+4|2+4|3+4" },
    { "Width", 0, 100, 100, "%", 0, 0, "DIMENSION", 0 },
    { "Mix", 0, 100, 50, "%", 0, 0, "DIMENSION", 0 },
} };

struct Voice
{
    float rateHz, depthMs, baseMs;
};
// Slower voices have smaller swings. The longest delay is 9.0 + 1.3 = 10.3 ms, well within the 30
// ms lines; any new entry must respect that limit, and its base must exceed its depth so that the
// read stays behind the write.
constexpr std::array<Voice, 4> voiceTable { { { 0.25f, 0.3f, 6.0f }, { 0.4f, 0.55f, 7.0f }, { 0.6f, 0.85f, 8.0f }, { 0.9f, 1.3f, 9.0f } } };
// Bit v enables voiceTable[v]. Mode 5, "1+4", is 9 = 1 + 8, the first and the last voice. The
// order must match the choices of the Mode parameter.
constexpr std::array<int, 8> modeVoices { 0, 1, 2, 4, 8, 9, 10, 12 };
constexpr float filterCornerHz = 9000.0f;

class DimensionChorus final : public InsertEffect
{
public:
    ~DimensionChorus() override = default;

    int typeCode() const override { return 80; }
    juce::String name() const override { return "Wide Chorus"; }
    int numParams() const override { return (int) dimensionParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &dimensionParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        const auto length = (size_t) ((int) (0.03 * rate) + 4);
        lines[0].assign (length, 0.0f);
        lines[1].assign (length, 0.0f);
        // The corner is clamped to 0.45 x rate: at 16 kHz a 9 kHz design would lie above Nyquist.
        const auto k = dsp::rbj::lowPass (filterCornerHz, rate, 0.7071);
        for (auto& f : filters)
            f.setCoefficients (k);
        // Also restarts the voice phases, so playback after prepare begins from the same state.
        reset();
    }

    void reset() override
    {
        for (auto& l : lines)
            std::fill (l.begin(), l.end(), 0.0f);
        for (auto& f : filters)
            f.reset();
        phases.fill (0.0f);
        writeIndex = 0;
    }

    void process (float* left, float* right, int n) override
    {
        const int mode = timefx::roundHalfAway (timefx::finiteOr (getParam (0), 0.0f));
        if (mode <= 0 || lines[0].empty())
            return;
        const int voiceMask = modeVoices[(size_t) std::min (mode, 7)];
        int active = 0;
        for (int v = 0; v < 4; ++v)
            active += (voiceMask >> v) & 1;
        // Keeps the level about even between one and two voices: two voices are scaled by 0.707
        // each. Every mode above 0 has at least one bit set, so the root is never zero.
        const float norm = 1.0f / std::sqrt ((float) active);

        const float width = timefx::finiteOr (getParam (1), 100.0f) * 0.01f;
        const float mix = timefx::finiteOr (getParam (2), 50.0f) * 0.01f;
        // The dry signal is lowered by at most half: Mix 50 % gives 0.75 dry and 0.5 wet, Mix 100
        // % gives 0.5 dry and 1.0 wet.
        const float dryGain = 1.0f - 0.5f * mix;
        const auto length = (int) lines[0].size();
        const auto samplesPerMs = (float) (0.001 * rate);
        const float twoPi = 2.0f * std::numbers::pi_v<float>;

        auto readLinear = [length] (const std::vector<float>& line, float position) noexcept
        {
            // Brings a read before the start of the buffer back to its end. With a length of 1444,
            // write index 100 and a delay of 288 samples, -188 becomes 1256.
            while (position < 0.0f)
                position += (float) length;
            const auto whole = (int) position;
            const float frac = position - (float) whole;
            // The modulo is needed although the position was wrapped: a tiny negative value plus
            // the length can round to the length itself in float.
            const int i0 = whole % length;
            const int i1 = (i0 + 1) % length;
            return line[(size_t) i0] + (line[(size_t) i1] - line[(size_t) i0]) * frac;
        };

        for (int i = 0; i < n; ++i)
        {
            lines[0][(size_t) writeIndex] = left[i];
            lines[1][(size_t) writeIndex] = right[i];

            float sumL = 0.0f, sumR = 0.0f;
            for (size_t v = 0; v < 4; ++v)
            {
                if (((voiceMask >> v) & 1) == 0)
                    continue;
                const auto& voice = voiceTable[v];
                // Advances once per sample for both channels; voices outside the mask keep their
                // phase. Subtracting one turn keeps the value small, since float precision would
                // suffer as it grew.
                phases[v] += twoPi * voice.rateHz / (float) rate;
                if (phases[v] > twoPi)
                    phases[v] -= twoPi;
                const float s = std::sin (phases[v]);
                sumL += readLinear (lines[0], (float) writeIndex - (s * voice.depthMs + voice.baseMs) * samplesPerMs);
                sumR += readLinear (lines[1], (float) writeIndex - (-s * voice.depthMs + voice.baseMs) * samplesPerMs);
            }

            // Saturating after the filter bounds the wet signal to between -1 and 1 whatever the
            // voice sum.
            const auto wL = (float) std::tanh (filters[0].processSample (sumL * norm));
            const auto wR = (float) std::tanh (filters[1].processSample (sumR * norm));
            // Width scales the side part alone. At 100 % mid + side is wL and mid - side is wR; at
            // 0 both channels receive the same wet signal.
            const float mid = (wL + wR) * 0.5f, side = (wL - wR) * 0.5f * width;
            left[i] = left[i] * dryGain + (mid + side) * mix;
            right[i] = right[i] * dryGain + (mid - side) * mix;

            if (++writeIndex >= length)
                writeIndex = 0;
        }
    }

private:
    double rate = 48000.0;
    std::array<std::vector<float>, 2> lines;
    std::array<dsp::Biquad, 2> filters;
    std::array<float, 4> phases {};
    int32_t writeIndex = 0;
};
} // namespace

int createDimensionChorus (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<DimensionChorus> (out);
}
