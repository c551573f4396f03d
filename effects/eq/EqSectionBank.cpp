/*
 * Turns an effect's parameters into a cascade of second-order filters, runs it over stereo
 * buffers, and supplies the output gain and analyser steps that follow it. Within a block, build
 * must come before process: it picks the active sections, designs their coefficients and clears
 * the state of the idle ones, while process only filters with what build left behind. Filter state
 * belongs to a fixed slot and survives a rebuild as long as that slot stays active, so parameter
 * changes do not restart the filters. The gain and analyser functions keep nothing in the bank;
 * they work on the effect's own parameters and ring.
 */
#include "effects/eq/EqSectionBank.h"

#include "effects/core/SharedSamples.h"

#include <cmath>

namespace EqBank
{
namespace
{
// The order must match the rows of butterworthQ: choice i runs i + 1 sections of 12 dB/oct each.
constexpr const char* slopeChoices = "12 dB/oct|24 dB/oct|36 dB/oct|48 dB/oct";

// The persistent parameter table (index order is stored by presets, scenes
// and channel settings). Fields: name, min, max, default, unit, centre,
// decimals, section, step, choices, enable param, enable value.
constexpr ParamInfo eqParams[numParams] = {
    { "HP On", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "HPF", 1.0f, nullptr, -1, 0 },
    { "HP Freq", 20.0f, 20000.0f, 30.0f, "Hz", 632.0f, 0, "HPF", 0.0f, nullptr, -1, 0 },
    { "HP Slope", 0.0f, 3.0f, 0.0f, "", 0.0f, 0, "HPF", 1.0f, slopeChoices, -1, 0 },
    { "LP On", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "LPF", 1.0f, nullptr, -1, 0 },
    { "LP Freq", 20.0f, 20000.0f, 16000.0f, "Hz", 632.0f, 0, "LPF", 0.0f, nullptr, -1, 0 },
    { "LP Slope", 0.0f, 3.0f, 0.0f, "", 0.0f, 0, "LPF", 1.0f, slopeChoices, -1, 0 },
    { "B1 On", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BAND 1", 1.0f, nullptr, -1, 0 },
    { "B1 Freq", 20.0f, 20000.0f, 80.0f, "Hz", 1000.0f, 0, "BAND 1", 0.0f, nullptr, -1, 0 },
    { "B1 Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BAND 1", 0.0f, nullptr, -1, 0 },
    { "B1 Q", 0.1f, 10.0f, 0.71f, "", 1.0f, 2, "BAND 1", 0.0f, nullptr, -1, 0 },
    { "B2 On", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BAND 2", 1.0f, nullptr, -1, 0 },
    { "B2 Freq", 20.0f, 20000.0f, 250.0f, "Hz", 1000.0f, 0, "BAND 2", 0.0f, nullptr, -1, 0 },
    { "B2 Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BAND 2", 0.0f, nullptr, -1, 0 },
    { "B2 Q", 0.1f, 10.0f, 1.0f, "", 1.0f, 2, "BAND 2", 0.0f, nullptr, -1, 0 },
    { "B3 On", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BAND 3", 1.0f, nullptr, -1, 0 },
    { "B3 Freq", 20.0f, 20000.0f, 800.0f, "Hz", 1000.0f, 0, "BAND 3", 0.0f, nullptr, -1, 0 },
    { "B3 Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BAND 3", 0.0f, nullptr, -1, 0 },
    { "B3 Q", 0.1f, 10.0f, 1.0f, "", 1.0f, 2, "BAND 3", 0.0f, nullptr, -1, 0 },
    { "B4 On", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BAND 4", 1.0f, nullptr, -1, 0 },
    { "B4 Freq", 20.0f, 20000.0f, 2500.0f, "Hz", 1000.0f, 0, "BAND 4", 0.0f, nullptr, -1, 0 },
    { "B4 Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BAND 4", 0.0f, nullptr, -1, 0 },
    { "B4 Q", 0.1f, 10.0f, 1.0f, "", 1.0f, 2, "BAND 4", 0.0f, nullptr, -1, 0 },
    { "Out Gain", -12.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "B1 Shape", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "BAND 1", 1.0f, nullptr, -1, 0 },
    { "B2 Shape", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 2", 1.0f, nullptr, -1, 0 },
    { "B3 Shape", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 3", 1.0f, nullptr, -1, 0 },
    { "B4 Shape", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 4", 1.0f, nullptr, -1, 0 },
    { "B5 On", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BAND 5", 1.0f, nullptr, -1, 0 },
    { "B5 Freq", 20.0f, 20000.0f, 6000.0f, "Hz", 1000.0f, 0, "BAND 5", 0.0f, nullptr, -1, 0 },
    { "B5 Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BAND 5", 0.0f, nullptr, -1, 0 },
    { "B5 Q", 0.1f, 10.0f, 1.0f, "", 1.0f, 2, "BAND 5", 0.0f, nullptr, -1, 0 },
    { "B6 On", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BAND 6", 1.0f, nullptr, -1, 0 },
    { "B6 Freq", 20.0f, 20000.0f, 12000.0f, "Hz", 1000.0f, 0, "BAND 6", 0.0f, nullptr, -1, 0 },
    { "B6 Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "BAND 6", 0.0f, nullptr, -1, 0 },
    { "B6 Q", 0.1f, 10.0f, 0.71f, "", 1.0f, 2, "BAND 6", 0.0f, nullptr, -1, 0 },
    { "B5 Shape", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "BAND 5", 1.0f, nullptr, -1, 0 },
    { "B6 Shape", 0.0f, 2.0f, 2.0f, "", 0.0f, 0, "BAND 6", 1.0f, nullptr, -1, 0 },
    { "RTA", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "OUTPUT", 1.0f, nullptr, -1, 0 },
};

// Q of each second-order section of the high- and low-pass filters per slope
// (Butterworth orders 2, 4, 6, 8), lowest Q first: the run order matters
// because the signal is rounded to float between sections.
constexpr double butterworthQ[4][4] = {
    { 0.70710678, 0.0, 0.0, 0.0 },
    { 0.5411961, 1.30656296, 0.0, 0.0 },
    { 0.51763809, 0.70710678, 1.93185165, 0.0 },
    { 0.50979558, 0.60134489, 0.89997622, 2.56291545 },
};

// Slots 0..3 are the high-pass, 4..9 the bands and 10..13 the low-pass. Each filter gets four
// slots because the steepest slope needs four sections, and 10 + 3 = 13 is the last slot of the
// bank.
constexpr int firstHighPass = 0, firstBand = 4, firstLowPass = 10;

// Rounds to the nearest choice, so 1.6 becomes 2 (36 dB/oct). The clamp keeps the result a valid
// row of butterworthQ and stops the section loops from running into a neighbouring filter's slots.
int slopeIndex (float value) noexcept
{
    return std::clamp ((int) std::lround (value), 0, 3);
}
} // namespace

const ParamInfo* paramInfo (int index) noexcept
{
    return index >= 0 && index < numParams ? &eqParams[index] : nullptr;
}

// Clears only the delay values; the coefficients and active flags stay until the next build.
void SectionBank::reset() noexcept
{
    for (auto& s : state)
        s.fill (0.0);
}

void SectionBank::build (const InsertEffect& effect, double sampleRate, const BandOverrides* overrides) noexcept
{
    // Every slot starts out inactive, so a filter or band that is skipped below drops out of the
    // cascade without further work.
    for (auto& s : sections)
        s.active = false;

    if (effect.getParam (hpOnIndex) > 0.5f)
    {
        const int slope = slopeIndex (effect.getParam (hpSlopeIndex));
        const double f = effect.getParam (hpFreqIndex);
        // Slope 2 fills slots 0..2 with Q 0.518, 0.707 and 1.932: three sections at one frequency
        // that together form a sixth-order Butterworth filter.
        for (int k = 0; k <= slope; ++k)
            sections[(size_t) (firstHighPass + k)] = { true, dsp::rbj::highPass (f, sampleRate, butterworthQ[slope][k]) };
    }

    for (int band = 0; band < numBands; ++band)
    {
        // The band switch is tested before the overrides, so a band that is off stays out even
        // when it is marked dynamic.
        if (effect.getParam (bandOnIndex (band)) <= 0.5f)
            continue;

        const bool dynamic = overrides != nullptr && overrides->dynamic[(size_t) band];
        const float gainDb = dynamic ? overrides->gainDb[(size_t) band] : effect.getParam (bandGainIndex (band));
        // A dynamic band is exempt because its gain can cross 0 dB while it moves; dropping the
        // section there would clear its state in the middle of the signal. A static band at 0.005
        // dB or less, boost or cut, is left out.
        if (! dynamic && std::abs (gainDb) <= bandBypassDb)
            continue;

        const double f = effect.getParam (bandFreqIndex (band));
        const double q = effect.getParam (bandQIndex (band));
        dsp::BiquadCoefficients k;
        switch (std::lround (effect.getParam (bandShapeIndex (band))))
        {
            case (long) BandShape::lowShelf:
                k = dsp::rbj::lowShelf (f, sampleRate, q, gainDb);
                break;
            case (long) BandShape::highShelf:
                k = dsp::rbj::highShelf (f, sampleRate, q, gainDb);
                break;
            default:
                k = dsp::rbj::peaking (f, sampleRate, q, gainDb);
                break;
        }
        sections[(size_t) (firstBand + band)] = { true, k };
    }

    if (effect.getParam (lpOnIndex) > 0.5f)
    {
        const int slope = slopeIndex (effect.getParam (lpSlopeIndex));
        const double f = effect.getParam (lpFreqIndex);
        // Same layout as the high-pass, from slot 10: slope 0 uses slot 10 alone, slope 3 uses
        // slots 10..13.
        for (int k = 0; k <= slope; ++k)
            sections[(size_t) (firstLowPass + k)] = { true, dsp::rbj::lowPass (f, sampleRate, butterworthQ[slope][k]) };
    }

    // Must run after all the active flags are settled. A section that returns later then starts
    // from zero instead of releasing samples left from when it last ran.
    for (size_t i = 0; i < sections.size(); ++i)
        if (! sections[i].active)
            state[i].fill (0.0);
}

void SectionBank::process (float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;
    // Each section finishes the whole block before the next one starts, taking the previous
    // section's output from the same buffer. Both channels share the coefficients but keep
    // separate halves of the state, so they must not be mixed up.
    for (size_t i = 0; i < sections.size(); ++i)
    {
        if (! sections[i].active)
            continue;
        auto& z = state[i];
        runSection (sections[i].k, z[0], z[1], left, n);
        runSection (sections[i].k, z[2], z[3], right, n);
    }
}

void applyOutputGain (const InsertEffect& effect, float* left, float* right, int n) noexcept
{
    const float g = std::pow (10.0f, effect.getParam (outGainIndex) / 20.0f);
    // 0 dB gives exactly 1, so the buffers stay bit for bit as they were; -6 dB gives about 0.501.
    if (g == 1.0f)
        return;
    for (int i = 0; i < n; ++i)
    {
        left[i] *= g;
        right[i] *= g;
    }
}

void prepareAnalyser (InsertEffect& effect)
{
    // Allocates only when the length is wrong, so preparing again keeps the ring and its contents.
    if (effect.analyserRing.size() != (size_t) InsertEffect::analyserRingLength)
        effect.analyserRing.assign ((size_t) InsertEffect::analyserRingLength, 0.0f);
}

void feedAnalyser (InsertEffect& effect, const float* left, const float* right, int n) noexcept
{
    // Without a ring of the expected length the masked index below could run past its end, so
    // nothing is written and the position does not move.
    if (n <= 0 || effect.analyserRing.size() != (size_t) InsertEffect::analyserRingLength)
        return;
    // Unsigned arithmetic: the counter wraps at 32 bits and must never give a negative index.
    constexpr uint32_t mask = (uint32_t) InsertEffect::analyserRingLength - 1;
    // The relaxed load is enough as long as no other thread advances the position.
    const auto start = (uint32_t) effect.analyserPos.load (std::memory_order_relaxed);
    // Editors read the ring while it is written: relaxed single-sample stores (plain moves)
    // make that a defined read of some recent sample.
    auto* ring = effect.analyserRing.data();
    // The mask wraps the index, which works only for a power-of-two length. With 8192 entries,
    // start = 8190 and k = 3 give 8193 & 8191 = 1.
    for (int k = 0; k < n; ++k)
        SharedSamples::store (ring[(start + (uint32_t) k) & mask], (left[k] + right[k]) * 0.5f);
    // Published after the samples, with release order, so a reader that loads the position with
    // acquire also sees the samples written before it. The stored value turns negative after 2^31
    // samples, about 12.4 hours at 48 kHz; the cast at the load above restores the unsigned count.
    effect.analyserPos.store ((int32_t) (start + (uint32_t) n), std::memory_order_release);
}
} // namespace EqBank
