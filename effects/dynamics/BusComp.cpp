// Bus compressor ("Vizera Div-a", type code 44): a stereo-linked program
// compressor whose static curve is a calibrated table (three ratios, seven
// thresholds, detector levels -60..0 dB in 2 dB steps, extrapolated above 0 dB)
// with stepped attack and release, an "Auto" release that moves long-held
// reduction onto a slow 5 s component, a sidechain high-pass, parallel mix,
// "Analog" saturation growing with the reduction, an output trim and a timed
// smoothstep fade-out.

#include "effects/dynamics/BusCompEffect.h"
#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"

#include <algorithm>
#include <array>

namespace
{
using namespace dynamics;

// Each block reads the parameters once, derives smoothing coefficients and picks two neighbouring
// threshold rows of the curve table, then works sample by sample. The optionally filtered input
// feeds one peak envelope shared by both channels, the envelope looks up a target reduction, and
// that target is smoothed into a fast and a slow part whose sum sets the gain. Saturation, mix,
// trim and fade follow in that order. The smoothing state lives in the members and carries over
// between blocks, and a reset marks some of it with -1 so that the next block starts at its
// targets. The enumerators index the parameter table, so both must keep the same order.
enum Param
{
    pThreshold,
    pRatio,
    pAttack,
    pRelease,
    pMakeUp,
    pScFilter,
    pMix,
    pTrim,
    pRateS,
    pIn,
    pAnalog,
    pFade,
    numBusCompParams
};

// clang-format off
const std::array<ParamInfo, numBusCompParams> busCompParams { {
    { "Threshold", -15.0f, 15.0f, 15.0f, "dB", 0.0f, 1, "COMPRESSOR", 0.1f, nullptr, -1, 0 },
    { "Ratio", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "2:1|4:1|10:1", -1, 0 },
    { "Attack", 0.0f, 5.0f, 3.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "0.1 ms|0.3 ms|1 ms|3 ms|10 ms|30 ms", -1, 0 },
    { "Release", 0.0f, 4.0f, 1.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "0.1 s|0.3 s|0.6 s|1.2 s|Auto", -1, 0 },
    { "Make-Up", -5.0f, 15.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.1f, nullptr, -1, 0 },
    { "SC Filter", 0.0f, 500.0f, 0.0f, "Hz", 100.0f, 0, "SIDE CHAIN", 0.0f, nullptr, -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Trim", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.1f, nullptr, -1, 0 },
    { "Rate-S", 1.0f, 60.0f, 10.0f, "s", 0.0f, 0, "FADE", 0.0f, nullptr, -1, 0 },
    { "In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "Off|On", -1, 0 },
    { "Analog", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "OUTPUT", 1.0f, "Off|On", -1, 0 },
    { "Fade", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "FADE", 1.0f, "Off|Out", -1, 0 },
} };
// clang-format on

// Time constants behind the stepped choices (the labels are nominal).
constexpr std::array<double, 6> attackMs { 0.12, 0.35, 0.6, 1.7, 5.3, 15.5 };
// Auto has no entry here, so index 4 must never be used to read this array.
constexpr std::array<double, 4> releaseMs { 80.0, 126.0, 262.0, 560.0 };
constexpr int autoReleaseIndex = 4;

constexpr int numCurvePoints = 31; // detector levels -60, -58, ..., 0 dB
constexpr int numThresholdRows = 7; // thresholds -15, -10, ..., +15 dB

// Gain reduction in dB (positive) by ratio, threshold row and level point.
// clang-format off
constexpr float busCompCurve[3][numThresholdRows][numCurvePoints] = {
    { // 2:1
        { 0, 0, 0.2f, 0.6f, 1.1f, 1.8f, 2.5f, 3.4f, 4.4f, 5.4f, 6.5f, 7.6f, 8.8f, 10.1f, 11.3f, 12.6f, 14, 15.3f, 16.7f, 18, 19.4f, 20.9f, 22.3f, 23.7f, 25.2f, 26.6f, 28.1f, 29.6f, 31, 32.5f, 34 },
        { 0, 0, 0, 0, 0, 0.3f, 0.8f, 1.4f, 2.1f, 2.9f, 3.8f, 4.8f, 5.8f, 6.9f, 8, 9.2f, 10.3f, 11.6f, 12.8f, 14.1f, 15.3f, 16.6f, 17.9f, 19.3f, 20.6f, 21.9f, 23.3f, 24.6f, 26, 27.4f, 28.8f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2f, 0.7f, 1.3f, 2.1f, 3, 3.9f, 4.9f, 5.9f, 7, 8.1f, 9.2f, 10.4f, 11.5f, 12.7f, 13.9f, 15.1f, 16.4f, 17.6f, 18.8f, 20.1f, 21.3f, 22.6f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2f, 0.7f, 1.4f, 2.2f, 3, 4, 4.9f, 5.9f, 7, 8, 9.1f, 10.2f, 11.4f, 12.5f, 13.7f, 14.8f, 16, 17.2f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.4f, 0.9f, 1.7f, 2.5f, 3.3f, 4.3f, 5.2f, 6.3f, 7.3f, 8.3f, 9.4f, 10.5f, 11.6f, 12.7f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.3f, 0.8f, 1.5f, 2.3f, 3.2f, 4.1f, 5, 6, 7, 8.1f, 9.1f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1f, 0.6f, 1.2f, 2, 2.8f, 3.7f, 4.6f, 5.6f, 6.6f },
    },
    { // 4:1
        { 0, 0, 0, 0, 0, 0, 0, 0, 0.9f, 2.1f, 3.5f, 4.9f, 6.4f, 7.9f, 9.5f, 11, 12.6f, 14.2f, 15.8f, 17.5f, 19.1f, 20.7f, 22.4f, 24, 25.7f, 27.3f, 29, 30.7f, 32.3f, 34, 35.7f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.7f, 1.9f, 3.2f, 4.6f, 6, 7.5f, 9, 10.6f, 12.1f, 13.7f, 15.2f, 16.8f, 18.4f, 20, 21.6f, 23.2f, 24.8f, 26.4f, 28.1f, 29.7f, 31.3f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1f, 1.1f, 2.4f, 3.7f, 5.2f, 6.7f, 8.1f, 9.7f, 11.2f, 12.7f, 14.3f, 15.8f, 17.4f, 18.9f, 20.5f, 22.1f, 23.7f, 25.2f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1f, 1.2f, 2.5f, 3.9f, 5.3f, 6.8f, 8.3f, 9.8f, 11.3f, 12.8f, 14.4f, 15.9f, 17.4f, 19 },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.4f, 1.5f, 2.9f, 4.3f, 5.7f, 7.2f, 8.7f, 10.2f, 11.7f, 13.2f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2f, 1.3f, 2.7f, 4.1f, 5.5f, 7, 8.5f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1f, 1.2f, 2.5f, 3.9f, 5.3f },
    },
    { // 10:1
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.5f, 3.3f, 5.1f, 6.9f, 8.7f, 10.5f, 12.3f, 14.1f, 15.9f, 17.7f, 19.6f, 21.4f, 23.2f, 25.1f, 26.9f, 28.7f, 30.6f, 32.4f, 34.2f, 36.1f, 37.9f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2f, 2, 3.8f, 5.6f, 7.5f, 9.3f, 11.1f, 13, 14.8f, 16.7f, 18.5f, 20.4f, 22.2f, 24.1f, 25.9f, 27.8f, 29.7f, 31.5f, 33.4f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.1f, 3, 4.8f, 6.6f, 8.4f, 10.3f, 12.1f, 14, 15.8f, 17.7f, 19.5f, 21.4f, 23.2f, 25.1f, 26.9f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.7f, 3.5f, 5.3f, 7.1f, 9, 10.8f, 12.6f, 14.5f, 16.3f, 18.1f, 20 },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.6f, 2.4f, 4.2f, 6, 7.8f, 9.6f, 11.4f, 13.2f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2f, 1.9f, 3.7f, 5.5f, 7.3f },
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.1f, 2.8f },
    },
};
// clang-format on

/** Reduction of one threshold row at curve position p (level + 60) / 2:
    0 at or below 0, interpolated inside, extrapolated from the last two points. */
float curveRow (const float* row, float p) noexcept
{
    if (p <= 0.0f)
        return 0.0f;
    // Past the table the last segment's slope continues. With 2:1 at the lowest threshold, +4 dB
    // gives p = 32, so the result is 34 + 2 * (34 - 32.5) = 37 dB. Returning here also keeps row[i
    // + 1] below inside the row.
    if (p >= (float) (numCurvePoints - 1))
        return row[numCurvePoints - 1] + (p - (float) (numCurvePoints - 1)) * (row[numCurvePoints - 1] - row[numCurvePoints - 2]);
    // In the 4:1 row for threshold 0, a level of -19 dB gives p = 20.5, halfway between 3.9 and
    // 5.3, so the result is 4.6 dB.
    const int i = (int) p;
    const float frac = p - (float) i;
    return row[i] + (row[i + 1] - row[i]) * frac;
}

/** The auto-release transfer curve k(T) of the time T (s) spent in reduction. */
float autoReleaseShare (float seconds) noexcept
{
    // Breakpoints in seconds and the share of the reduction that belongs on the slow part. The
    // last two shares are equal, so the curve stays flat at 0.97 after 10 s.
    constexpr std::array<float, 7> t { 0.0f, 0.05f, 0.2f, 1.0f, 3.0f, 10.0f, 1.0e9f };
    constexpr std::array<float, 7> k { 0.0f, 0.14f, 0.31f, 0.74f, 0.89f, 0.97f, 0.97f };
    // Written as a negated comparison so that NaN also returns 0.
    if (! (seconds > 0.0f))
        return 0.0f;
    // The first breakpoint not below the time closes the segment. For 0.6 s that is 1.0, giving
    // 0.31 + 0.43 * 0.4 / 0.8 = 0.525.
    for (size_t i = 1; i < t.size(); ++i)
        if (seconds <= t[i])
            return k[i - 1] + (k[i] - k[i - 1]) * (seconds - t[i - 1]) / (t[i] - t[i - 1]);
    return 0.97f;
}

// The compressor's parameters are read at block rate, while the detector, the smoothing and the
// fade advance on every sample and keep their state here.
class BusComp final : public BusCompEffect
{
public:
    int typeCode() const override { return 44; }
    juce::String name() const override { return "Vizera Div-a"; }
    int numParams() const override { return numBusCompParams; }
    const ParamInfo* paramInfo (int index) const override { return &busCompParams[(size_t) index]; }
    float reductionRange() const override { return 20.0f; }

    // Publishes the full fade level at once, so an editor that polls before the first block does
    // not depend on process() having run.
    BusComp() { readouts[1].store ((float) fadeGain, std::memory_order_relaxed); }

    void prepare (double newSampleRate, int) override
    {
        rate = newSampleRate;
        reset();
    }

    void reset() override
    {
        fastGr = slowGr = timeInGr = 0.0f;
        env = 0.0f;
        scFilterL.reset();
        scFilterR.reset();
        // No usable cutoff is negative, so this forces the next block with the filter on to
        // compute its coefficients.
        scCutoff = -1.0f;
        // Real gains and mix values are never negative. The -1 tells process() to jump to the
        // targets instead of gliding from old values.
        makeUp = trim = mix = -1.0f;
        reductionDb().store (0.0f);
    }

    void process (float* left, float* right, int numSamples) override
    {
        // The stepped choices arrive as floats. They are rounded and clamped because each one
        // indexes an array.
        const int ratioIndex = std::clamp ((int) std::lround (readParam (*this, pRatio)), 0, 2);
        const int attackIndex = std::clamp ((int) std::lround (readParam (*this, pAttack)), 0, 5);
        const int releaseIndex = std::clamp ((int) std::lround (readParam (*this, pRelease)), 0, autoReleaseIndex);
        const bool autoRelease = releaseIndex >= autoReleaseIndex;
        const float cA = (float) coefficientForMs (attackMs[(size_t) attackIndex], rate);
        // Auto gets a dummy 0 because releaseMs has no fifth entry; the Auto branch does not use
        // cR.
        const float cR = autoRelease ? 0.0f : (float) coefficientForMs (releaseMs[(size_t) releaseIndex], rate);
        // In Auto, the fast part of the reduction decays with 41 ms and the slow part with 5 s.
        // The 10 ms value paces the transfer between them, and the 3 ms value is the envelope's
        // decay.
        const float c41 = (float) coefficientForMs (41.0, rate);
        const float c5s = (float) coefficientForSeconds (5.0, rate);
        const float c10 = (float) coefficientForMs (10.0, rate);
        const float c3 = (float) coefficientForMs (3.0, rate);
        const float secondsPerSample = (float) (1.0 / rate);
        // First-order form of a 5 s exponential decay, used to let the Auto timer run down
        // gradually.
        const float timeDecay = (float) (1.0 - 1.0 / (5.0 * rate));

        const bool in = readParam (*this, pIn) >= 0.5f;
        // With In off, the make-up heads for unity and the target reduction below is 0, so the
        // compressor releases smoothly. Trim, Analog and the fade still apply.
        const float makeUpTarget = in ? std::pow (10.0f, readParam (*this, pMakeUp) / 20.0f) : 1.0f;
        const float trimDb = readParam (*this, pTrim);
        const float trimTarget = trimDb < -100.0f ? 0.0f : std::pow (10.0f, trimDb / 20.0f);
        const float mixTarget = readParam (*this, pMix) / 100.0f;
        // Tests make-up alone, because reset() marks all three values together.
        if (makeUp < 0.0f)
        {
            makeUp = makeUpTarget;
            trim = trimTarget;
            mix = mixTarget;
        }

        const bool analog = readParam (*this, pAnalog) >= 0.5f;
        const bool fadeOut = readParam (*this, pFade) >= 0.5f;
        // A full fade takes Rate-S seconds: 10 s at 48 kHz is a step of 1/480000. Steps this small
        // are why fadeGain is a double, as they would round noticeably in a float close to 1.
        const double fadeStep = 1.0 / (readParam (*this, pRateS) * rate);

        const float scHz = readParam (*this, pScFilter);
        // Settings below 20 Hz turn the filter off, and the detector then hears the plain input.
        const bool scOn = scHz >= 20.0f;
        if (! scOn)
        {
            // Clearing the history while off means the filter starts from rest when it is turned
            // on again.
            scFilterL.reset();
            scFilterR.reset();
            scCutoff = -1.0f;
        }
        else if (scHz != scCutoff)
        {
            // Coefficients are computed only when the cutoff changes, and both channels get the
            // same set so that the linked detector treats them alike.
            const auto c = dsp::rbj::highPass (scHz, rate, 1.4142 / 2.0); // alpha = sin w / 1.4142
            scFilterL.setCoefficients (c);
            scFilterR.setCoefficients (c);
            scCutoff = scHz;
        }

        // Maps -15..+15 dB onto row positions 0..6. The upper clamp sits just under 6 so that row
        // is at most 5 and row + 1 stays in the table. A threshold of 2.5 dB gives 3.5, an even
        // blend of the 0 dB and +5 dB rows.
        const float t = std::clamp ((readParam (*this, pThreshold) + 15.0f) / 5.0f, 0.0f, 5.9999f);
        const int row = (int) t;
        const float rowFrac = t - (float) row;
        const float* rowLow = busCompCurve[ratioIndex][row];
        const float* rowHigh = busCompCurve[ratioIndex][row + 1];

        float lowest = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            // Each sample closes 0.2 % of the remaining distance, about 500 samples as a time
            // constant, so parameter changes don't click.
            makeUp += (makeUpTarget - makeUp) * 0.002f;
            trim += (trimTarget - trim) * 0.002f;
            mix += (mixTarget - mix) * 0.002f;

            // The ramp runs both ways: switching Fade off brings the level back up at the same
            // rate.
            fadeGain = fadeOut ? std::max (0.0, fadeGain - fadeStep) : std::min (1.0, fadeGain + fadeStep);

            const float xL = left[i], xR = right[i];
            const float scL = scOn ? (float) scFilterL.processSample (xL) : xL;
            const float scR = scOn ? (float) scFilterR.processSample (xR) : xR;
            // The envelope jumps to a new peak at once and decays over 3 ms. The chosen attack
            // time acts later, on the reduction. Taking the louder channel gives both the same
            // gain and holds the stereo image.
            env = std::max (env * c3, std::max (std::abs (scL), std::abs (scR)));

            float target = 0.0f;
            if (in)
            {
                // The floor of 1e-6 (-120 dB) keeps the logarithm finite in silence; it gives p =
                // -30, which curveRow() turns into 0. An envelope of 0.1 is -20 dB, so p = 20.
                const float p = (20.0f * std::log10 (std::max (env, 1.0e-6f)) + 60.0f) * 0.5f;
                const float low = curveRow (rowLow, p);
                target = low + (curveRow (rowHigh, p) - low) * rowFrac;
            }

            if (! autoRelease)
            {
                // Reduction is positive, so a target above the current value means attack and
                // anything else means release.
                fastGr += (target - fastGr) * (target > fastGr ? 1.0f - cA : 1.0f - cR);
                // Fixed releases use the fast part alone. Left in place, an old slow part would
                // add to the reduction computed below.
                slowGr = 0.0f;
                // The timer is kept up to date here too, so a switch to Auto starts with the time
                // already spent above 0.5 dB.
                timeInGr = fastGr > 0.5f ? timeInGr + secondsPerSample : 0.0f;
            }
            else
            {
                const float sum = fastGr + slowGr;
                // The target is compared with the sum, since the sum is what gets applied. New
                // reduction goes onto the fast part only.
                if (target > sum)
                    fastGr += (target - sum) * (1.0f - cA);
                else
                {
                    fastGr *= c41;
                    slowGr *= c5s;
                    // Decay must not take the sum below the target. With a target of 3 dB, a fast
                    // part of 1 and a slow part of 1.5, the fast part is raised to 1.5.
                    if (fastGr + slowGr < target)
                    {
                        slowGr = std::min (slowGr, target);
                        fastGr = target - slowGr;
                    }
                }
                const float total = fastGr + slowGr;
                // Unlike the fixed releases, Auto lets the timer fade when reduction drops under
                // 0.5 dB, so brief gaps don't erase the memory of long compression.
                timeInGr = total > 0.5f ? timeInGr + secondsPerSample : timeInGr * timeDecay;

                const float k = autoReleaseShare (timeInGr);
                // Reduction moves one way, from fast to slow, until the slow part holds its share.
                // After 1 s at a steady 10 dB the share is 0.74, so 7.4 dB heads for the slow part
                // and the rest can still release quickly.
                if (slowGr < k * total)
                {
                    // Capped at fastGr so that the fast part can't go negative. The same amount
                    // leaves one part and enters the other, so the total is unchanged.
                    const float move = std::min ((k * total - slowGr) * (1.0f - c10), fastGr);
                    fastGr -= move;
                    slowGr += move;
                }
            }

            float reduction = fastGr + slowGr;
            // Tiny remainders of the decay become exactly 0, which gives a gain of exactly 1. Only
            // the local value is changed.
            if (reduction < 1.0e-5f)
                reduction = 0.0f;
            // Reductions of 100 dB or more mute the processed signal. NaN also fails this
            // comparison and yields 0.
            const float gain = reduction < 100.0f ? std::pow (10.0f, -reduction / 20.0f) : 0.0f;

            float wL = xL * gain * makeUp, wR = xR * gain * makeUp;
            if (analog)
            {
                // The amount grows from 0.004 without reduction to 0.024 at 12 dB and stays there;
                // 6 dB gives 0.014.
                const float a = 0.004f + 0.02f * std::min (reduction / 12.0f, 1.0f);
                // Both added terms keep the sign of the sample, so the curve is symmetric. At full
                // scale with a = 0.024, 1 becomes 1 + 0.024 - 0.012 = 1.012.
                wL = wL + a * wL * std::abs (wL) - 0.5f * a * wL * wL * wL;
                wR = wR + a * wR * std::abs (wR) - 0.5f * a * wR * wR * wR;
            }

            const float f = (float) fadeGain;
            // The ramp is shaped to start and end with zero slope: 0.25 becomes about 0.156 and
            // 0.5 stays 0.5. The readout publishes the unshaped fadeGain.
            const float smoothFade = f * f * (3.0f - 2.0f * f);
            // Mix blends the input with the compressed, made-up and saturated signal. Trim and
            // fade come after it, so they act on the dry part as well.
            left[i] = trim * (xL + mix * (wL - xL)) * smoothFade;
            right[i] = trim * (xR + mix * (wR - xR)) * smoothFade;
            lowest = std::min (lowest, -reduction);
        }

        // A non-finite input (contained by the insert run) must not latch the reduction.
        if (! std::isfinite (fastGr) || ! std::isfinite (slowGr) || ! std::isfinite (env) || ! std::isfinite (timeInGr))
        {
            // All four are cleared together because each feeds the next sample's result, and the
            // readout is cleared with them.
            fastGr = slowGr = timeInGr = env = 0.0f;
            lowest = 0.0f;
        }
        reductionDb().store (lowest, std::memory_order_relaxed);
        readouts[1].store ((float) fadeGain, std::memory_order_relaxed);
    }

private:
    double rate = 48000.0;
    dsp::Biquad scFilterL, scFilterR;
    float scCutoff = -1.0f;
    float env = 0.0f;
    // Both parts are positive dB and their sum is the applied reduction; timeInGr is in seconds.
    float fastGr = 0.0f, slowGr = 0.0f, timeInGr = 0.0f;
    float makeUp = -1.0f, trim = -1.0f, mix = -1.0f;
    double fadeGain = 1.0; // kept by reset: a fade in progress survives re-insertion
};
} // namespace

// The class sits in an unnamed namespace, so other source files can't name it and obtain an
// instance through this function.
int createBusComp (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<BusComp> (out);
}
