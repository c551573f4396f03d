// The "Channel Strip" effect: input trim, polarity, a 12 dB/octave high-pass
// and low-pass, then seven built-in stages run by a ChannelStrip::Core (Voice
// Denoise, Expander or Gate, EQ / De-esser / Compressor in either EQ position,
// Limiter) and the output trim. Before every block the 50 parameters are
// translated into the inner effects, their order and their bypass flags (an
// inner parameter is written only when its value or the inner effect's moved
// since the last write). The
// dynamics can detect on the unfiltered signal or on an RMS envelope, fed to
// them as the core's chain key. Audio-thread code allocates nothing: the key
// buffers are made at creation and long blocks run in 4096-sample chunks.

#include "effects/core/DspHelpers.h"
#include "effects/fxchain/ChannelStripCore.h"
#include "effects/fxchain/FxChainEffects.h"
#include "effects/fxchain/StripGEffect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace ChannelStrip;

// Fixes the size of stripParams and the count reported to the host side, so it has to grow
// together with the enum and the table.
constexpr int numStripParams = 50;
// Also the size of the key buffers. process() hands out at most this many samples at a time, which
// is what keeps copyToKey() within them.
constexpr int chunkSamples = 4096;

// Each enumerator is the index of a row in stripParams and of a stored parameter value, so both
// lists must keep the same order. pExpAttack comes last, away from the other expander settings;
// inserting it beside them would shift every later index.
enum P
{
    pTrim,
    pInvert,
    pHpf,
    pLpf,
    pExpMode,
    pExpThresh,
    pExpRange,
    pExpRelease,
    pCompRatio,
    pCompThresh,
    pCompAttack,
    pCompRelease,
    pCompMakeup,
    pLfGain,
    pLfFreq,
    pLfShape,
    pLmfGain,
    pLmfFreq,
    pLmfQ,
    pHmfGain,
    pHmfFreq,
    pHmfQ,
    pHfGain,
    pHfFreq,
    pHfShape,
    pEqPosition,
    pLimCeiling,
    pLimRelease,
    pOutTrim,
    pExpanderIn,
    pCompressorIn,
    pEqIn,
    pLimiterIn,
    pCompAutoRel,
    pCompPeak,
    pFiltersToDyn,
    pDenoiseIn,
    pDeEsserIn,
    pDnsAmount,
    pDnsRange,
    pDnsAttack,
    pDnsRelease,
    pDnsLatency,
    pDnsLearn,
    pDesFreq,
    pDesThresh,
    pDesRange,
    pDesMode,
    pDesListen,
    pExpAttack,
};

constexpr const char* offOn = "Off|On";

// Rows are matched to enum P by position alone. A surplus row fails to compile, but a forgotten
// one does not: the last entry would be zero-filled with a null name. Minimum and maximum, the two
// numbers after the name, are also the limits setOwn() clamps to.
constexpr ParamInfo stripParams[numStripParams] = {
    { "Trim", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "INPUT", 0.1f, nullptr, -1, 0 },
    { "Invert", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "INPUT", 1.0f, offOn, -1, 0 },
    { "HPF", 20.0f, 20000.0f, 20.0f, "Hz", 632.0f, 0, "INPUT", 0.0f, nullptr, -1, 0 },
    { "LPF", 20.0f, 20000.0f, 20000.0f, "Hz", 632.0f, 0, "INPUT", 0.0f, nullptr, -1, 0 },
    { "Exp Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "EXPANDER", 1.0f, "Expander|Gate", -1, 0 },
    { "Exp Thresh", -80.0f, 0.0f, -80.0f, "dB", -30.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Exp Range", 0.0f, 60.0f, 24.0f, "dB", 0.0f, 1, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Exp Release", 10.0f, 2000.0f, 150.0f, "ms", 300.0f, 0, "EXPANDER", 0.0f, nullptr, -1, 0 },
    { "Comp Ratio", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "2:1|4:1|10:1", -1, 0 },
    { "Comp Thresh", -60.0f, 0.0f, 0.0f, "dB", -24.0f, 1, "COMPRESSOR", 0.0f, nullptr, -1, 0 },
    { "Comp Attack", 0.1f, 200.0f, 10.0f, "ms", 10.0f, 1, "COMPRESSOR", 0.1f, nullptr, -1, 0 },
    { "Comp Release", 5.0f, 2000.0f, 400.0f, "ms", 300.0f, 0, "COMPRESSOR", 0.0f, nullptr, 33, 0 },
    { "Comp Makeup", 0.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "COMPRESSOR", 0.0f, nullptr, -1, 0 },
    { "LF Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "EQ", 0.0f, nullptr, -1, 0 },
    { "LF Freq", 20.0f, 400.0f, 90.0f, "Hz", 100.0f, 0, "EQ", 0.0f, nullptr, -1, 0 },
    { "LF Shape", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "EQ", 1.0f, "Bell|Shelf", -1, 0 },
    { "LMF Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "EQ", 0.0f, nullptr, -1, 0 },
    { "LMF Freq", 200.0f, 2500.0f, 800.0f, "Hz", 1000.0f, 0, "EQ", 0.0f, nullptr, -1, 0 },
    { "LMF Q", 0.3f, 8.0f, 0.9f, "", 1.0f, 1, "EQ", 0.0f, nullptr, -1, 0 },
    { "HMF Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "EQ", 0.0f, nullptr, -1, 0 },
    { "HMF Freq", 600.0f, 8000.0f, 3200.0f, "Hz", 3000.0f, 0, "EQ", 0.0f, nullptr, -1, 0 },
    { "HMF Q", 0.3f, 8.0f, 1.2f, "", 1.0f, 1, "EQ", 0.0f, nullptr, -1, 0 },
    { "HF Gain", -18.0f, 18.0f, 0.0f, "dB", 0.0f, 1, "EQ", 0.0f, nullptr, -1, 0 },
    { "HF Freq", 2000.0f, 20000.0f, 8000.0f, "Hz", 6000.0f, 0, "EQ", 0.0f, nullptr, -1, 0 },
    { "HF Shape", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "EQ", 1.0f, "Bell|Shelf", -1, 0 },
    { "EQ Position", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "EQ", 1.0f, "Pre Comp|Post Comp", -1, 0 },
    { "Lim Ceiling", -12.0f, 0.0f, 0.0f, "dB", 0.0f, 1, "LIMITER", 0.1f, nullptr, -1, 0 },
    { "Lim Release", 10.0f, 500.0f, 100.0f, "ms", 100.0f, 0, "LIMITER", 0.0f, nullptr, -1, 0 },
    { "Out Trim", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.1f, nullptr, -1, 0 },
    { "Expander In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "IN", 1.0f, offOn, -1, 0 },
    { "Compressor In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "IN", 1.0f, offOn, -1, 0 },
    { "EQ In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "IN", 1.0f, offOn, -1, 0 },
    { "Limiter In", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "IN", 1.0f, offOn, -1, 0 },
    { "Comp Auto Rel", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, offOn, -1, 0 },
    { "Comp Peak", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "COMPRESSOR", 1.0f, "RMS|Peak", -1, 0 },
    { "Filters To Dyn", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "INPUT", 1.0f, offOn, -1, 0 },
    { "Denoise In", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "IN", 1.0f, offOn, -1, 0 },
    { "De-esser In", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "IN", 1.0f, offOn, -1, 0 },
    { "Dns Amount", 0.0f, 100.0f, 70.0f, "%", 50.0f, 0, "DENOISE", 0.0f, nullptr, -1, 0 },
    { "Dns Range", 0.0f, 40.0f, 24.0f, "dB", 24.0f, 1, "DENOISE", 0.0f, nullptr, -1, 0 },
    { "Dns Attack", 1.0f, 200.0f, 10.0f, "ms", 20.0f, 1, "DENOISE", 0.1f, nullptr, -1, 0 },
    { "Dns Release", 20.0f, 2000.0f, 250.0f, "ms", 250.0f, 1, "DENOISE", 0.1f, nullptr, -1, 0 },
    { "Dns Latency", 0.0f, 3.0f, 3.0f, "", 0.0f, 0, "DENOISE", 1.0f, "Quality|Low|Ultra Low|Zero", -1, 0 },
    { "Dns Learn", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "DENOISE", 1.0f, offOn, -1, 0 },
    { "Des Freq", 2000.0f, 12000.0f, 6500.0f, "Hz", 6000.0f, 0, "DE-ESSER", 0.0f, nullptr, -1, 0 },
    { "Des Thresh", -60.0f, 0.0f, -30.0f, "dB", -30.0f, 1, "DE-ESSER", 0.0f, nullptr, -1, 0 },
    { "Des Range", 0.0f, 24.0f, 12.0f, "dB", 12.0f, 1, "DE-ESSER", 0.0f, nullptr, -1, 0 },
    { "Des Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "DE-ESSER", 1.0f, "Split|Wide", -1, 0 },
    { "Des Listen", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "DE-ESSER", 1.0f, offOn, -1, 0 },
    { "Exp Attack", 0.1f, 100.0f, 1.0f, "ms", 1.0f, 1, "EXPANDER", 0.1f, nullptr, -1, 0 },
};

/** One 12 dB/octave section in transposed direct form II, double precision. */
struct Section
{
    // The starting coefficients pass the input through unchanged: b0 is 1 and the rest are 0.
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;
    // Corner the coefficients were made for. The value -1 equals no corner in use, so it forces a
    // design before the next run.
    float designedHz = -1.0f;

    // Forgets the corner as well as the signal history. runFilter() compares corners in Hz and not
    // the sample rate, so this is what gets the coefficients recomputed after a rate change.
    void clear() noexcept
    {
        s1 = s2 = 0.0;
        designedHz = -1.0f;
    }

    // Bilinear-transform design, where 1.4142 is 2Q for the Butterworth Q of 0.7071. Needs a
    // positive rate and a corner below half of it. For a low-pass at 12000 Hz and 48000 Hz, w is
    // pi/2, alpha 0.7071 and c 0, giving b0 = b2 = 0.2929, b1 = 0.5858, a1 = 0 and a2 = 0.1716;
    // the gain at DC is 1.1716 / 1.1716 = 1. The history s1 and s2 is left alone, so a moving
    // corner does not restart the filter.
    void design (float hz, double rate, bool highPass) noexcept
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
        const double alpha = std::sin (w) / 1.4142;
        const double a0 = 1.0 + alpha;
        const double c = std::cos (w);
        b0 = b2 = (highPass ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
        b1 = (highPass ? -(1.0 + c) : (1.0 - c)) / a0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
        designedHz = hz;
    }

    // Filters in place and carries s1 and s2 over to the next call, so consecutive chunks join
    // without a seam.
    void run (float* x, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const double in = x[i];
            const double y = b0 * in + s1;
            // Uses s2 from the previous sample, so it has to come before s2 is overwritten on the
            // next line.
            s1 = b1 * in - a1 * y + s2;
            s2 = b2 * in - a2 * y;
            x[i] = (float) y;
        }
    }
};

// Linear search by exact, case-sensitive name; the first match wins. A null effect or an unknown
// name gives -1, which set() takes as nothing to write, so a renamed inner parameter silently
// stops being driven.
int findParam (const InsertEffect* fx, const char* name)
{
    if (fx == nullptr)
        return -1;
    for (int i = 0; i < fx->numParams(); ++i)
        if (std::strcmp (fx->paramInfo (i)->name, name) == 0)
            return i;
    return -1;
}

// Brings reductions reported with either sign to one convention: 6 and -6 both give -6. A missing
// effect or a non-finite reading counts as no reduction.
float negativeMagnitude (const InsertEffect* fx) noexcept
{
    if (fx == nullptr)
        return 0.0f;
    const float r = fx->reductionDb();
    return std::isfinite (r) ? -std::abs (r) : 0.0f;
}

// Holds the strip's own parameters and drives a Core that owns the inner effects. Each process()
// call first runs syncInnerEffects(), then settles the key routing, then takes the audio through
// trim, polarity, filters and the core chunk by chunk. The Link members remember what was last
// written to each inner parameter, so an unchanged setting costs a comparison and not a write.
class StripG final : public StripGEffect
{
public:
    explicit StripG (EffectFactory& factory) : core (factory, false), keyLeft ((size_t) chunkSamples, 0.0f), keyRight ((size_t) chunkSamples, 0.0f)
    {
        // Has to precede the getParam() call below, which reads the strip's default latency
        // choice.
        setParamsToDefaults();
        core.meterInnerEffects = false; // the strip shows its stages' reductions, never their own meters
        // Gate and expander are both created although one order holds just one of them, so
        // switching Exp Mode later only changes the order.
        for (int k : { kindVoiceDenoise, kindExpander, kindGate, kindDeEsser, kindCompressor, kindEq, kindLimiter })
            core.ensure (k);
        // Must follow the creation loop: findParam() gives -1 for an effect that does not exist
        // yet, and the indices are not looked up again.
        lookUpInnerIndices();
        // Puts the strip's latency choice into the denoiser right away, ahead of the first sync.
        // This bypasses set(), so the link still counts as unwritten and the first sync writes the
        // value once more.
        if (auto* denoise = core.createdEffect (kindVoiceDenoise); denoise != nullptr && dns.latency.index >= 0)
            denoise->setParamClamped (dns.latency.index, getParam (pDnsLatency));
        // No kind is -2, so the first comparison in syncInnerEffects() fails and the order is sent
        // to the core.
        appliedOrder.fill (-2);
    }

    int typeCode() const override { return 42; }
    juce::String name() const override { return "Channel Strip"; }
    int numParams() const override { return numStripParams; }
    // The index is not checked; it must lie in 0 to 49.
    const ParamInfo* paramInfo (int index) const override { return &stripParams[index]; }
    bool hasVisual() const override { return false; }

    void prepare (double rate, int maxBlockSize) override
    {
        sampleRate.store (rate);
        // The inner effects take this effect's values before they are prepared and
        // reset, so they start from them rather than gliding from their own defaults.
        syncInnerEffects();
        core.prepare (rate, maxBlockSize);
        // The core's flag, the inner key parameters and keyRouted are all put to off together.
        // process() touches them only when the wanted state differs from keyRouted, so a
        // disagreement here would persist.
        core.chainKey.store (false, std::memory_order_relaxed);
        for (int k = 0; k < numKinds; ++k)
            setKeyParam (core.createdEffect (k), 0.0f);
        setKeyParam (core.dynamicEq(), 0.0f);
        keyRouted = false;
        // Comes after the new rate is stored, and drops the filter designs made for the old one.
        reset();
        // Makes the sync below send the order again even if it has not changed since the previous
        // one.
        appliedOrder.fill (-2);
        syncInnerEffects();
    }

    // Clears signal history only. Parameters, links, the applied order and the learning flag stay
    // as they are.
    void reset() override
    {
        core.reset();
        for (auto* s : { &hpfLeft, &hpfRight, &lpfLeft, &lpfRight })
            s->clear();
        rmsLeft = rmsRight = 0.0f;
    }

    void process (float* left, float* right, int n) override
    {
        // Runs before anything else so that the order, bypasses and inner values are settled for
        // the whole block; all chunks of the block share them.
        syncInnerEffects();

        const float trimDb = getParam (pTrim);
        // Converts dB to a linear factor: -6 dB gives about 0.501. At 0 dB the result is exactly
        // 1, which lets the gain loop below be skipped.
        const float inputGain = trimDb > -100.0f ? std::pow (10.0f, trimDb * 0.05f) : 0.0f;
        const bool invert = getParam (pInvert) > 0.5f;
        const double rate = sampleRate.load();
        // Corners are kept below Nyquist (0.45 x rate) so low device rates stay stable.
        const float nyquistLimitHz = (float) (0.45 * rate);
        // At a rate of 8000 Hz the limit is 3600 Hz, so a high-pass set to 5000 Hz runs at 3600
        // Hz.
        const float hpf = std::min (getParam (pHpf), nyquistLimitHz);
        const float lpf = std::min (getParam (pLpf), nyquistLimitHz);
        // The on tests read the parameters before the Nyquist limit. With the limited value, a
        // low-pass left at 20000 Hz would count as on at low rates. The margins of 0.5 Hz and 100
        // Hz make the ends of the ranges mean off.
        const bool hpfOn = getParam (pHpf) > 20.5f;
        const bool lpfOn = getParam (pLpf) < 19900.0f;
        const bool rms = getParam (pCompPeak) <= 0.5f;
        const bool filtersToDyn = getParam (pFiltersToDyn) > 0.5f;
        // Share of the new squared sample that envelope() mixes into its running mean.
        const float k = (float) (1.0 - dsp::onePoleCoefficient (0.01, rate));

        // A separate key is needed when the detector signal differs from the audio entering the
        // core: for the RMS envelope, or when the filters must not reach the detectors. With the
        // defaults, Peak and Filters To Dyn on, neither holds and no key is used.
        const bool wantKey = rms || ! filtersToDyn;
        // The key parameters are written on a change of routing only, not every block.
        if (wantKey != keyRouted)
        {
            core.chainKey.store (wantKey, std::memory_order_relaxed);
            for (int kind = 0; kind < numKinds; ++kind)
                setKeyParam (core.createdEffect (kind), wantKey ? 1.0f : 0.0f);
            setKeyParam (core.dynamicEq(), wantKey ? 1.0f : 0.0f);
            keyRouted = wantKey;
        }
        // Keeps the de-esser's key parameter at 0 whatever the routing. It has to follow the loop
        // above, which may just have set it to 1: set() then finds 1 where its link holds 0 and
        // writes again.
        set (kindDeEsser, deEsserKey, 0.0f);

        // Placed after the sync and the key routing, so an empty block still applies parameter
        // changes while no audio is touched.
        if (n <= 0 || left == nullptr || right == nullptr)
            return;

        // A block of 10000 samples runs as 4096, 4096 and 1808. Filter and envelope state carries
        // over from one chunk to the next.
        for (int offset = 0; offset < n; offset += chunkSamples)
        {
            const int m = std::min (chunkSamples, n - offset);
            float* l = left + offset;
            float* r = right + offset;
            if (inputGain != 1.0f)
                for (int i = 0; i < m; ++i)
                {
                    l[i] *= inputGain;
                    r[i] *= inputGain;
                }
            if (invert)
                for (int i = 0; i < m; ++i)
                {
                    l[i] = -l[i];
                    r[i] = -r[i];
                }
            // Taken before the filters but after trim and polarity, so the detectors still follow
            // the input trim.
            if (! filtersToDyn)
                copyToKey (l, r, m);

            // Called even when the filter is off, because that call is what clears its state.
            runFilter (hpfOn, hpf, true, hpfLeft, hpfRight, l, r, m, rate);
            runFilter (lpfOn, lpf, false, lpfLeft, lpfRight, l, r, m, rate);

            if (keyRouted)
            {
                // The other place to take the key: after both filters, so the detectors see the
                // filtered signal.
                if (filtersToDyn)
                    copyToKey (l, r, m);
                // Replaces the copied key by its envelope; the audio in l and r is not altered.
                if (rms)
                {
                    envelope (keyLeft.data(), m, rmsLeft, k);
                    envelope (keyRight.data(), m, rmsRight, k);
                }
                core.process (l, r, keyLeft.data(), keyRight.data(), m);
            }
            else
            {
                // Null keys go with the chain key being off, which the routing step above has
                // already published to the core.
                core.process (l, r, nullptr, nullptr, m);
            }
        }
    }

    // Adds up the kinds in the core's current order, so the gate adds nothing while the expander
    // holds its place, and the reverse.
    int latencySamples() const override
    {
        int total = 0;
        for (int p = 0; p < numSlots; ++p)
            total += core.kindLatency (core.orderAt (p));
        return total;
    }

    // The saved state of the strip is the denoiser's alone; count, read and write all forward to
    // it with the index unchanged. Without a denoiser the count is 0.
    int stateValueCount() const override
    {
        const auto* d = core.createdEffect (kindVoiceDenoise);
        return d != nullptr ? d->stateValueCount() : 0;
    }
    double stateValue (int index) const override
    {
        const auto* d = core.createdEffect (kindVoiceDenoise);
        return d != nullptr ? d->stateValue (index) : 0.0;
    }
    void setStateValue (int index, double value) override
    {
        if (auto* d = core.createdEffect (kindVoiceDenoise))
            d->setStateValue (index, value);
    }

    float denoiseReductionDb() const override { return negativeMagnitude (core.createdEffect (kindVoiceDenoise)); }
    float deEsserReductionDb() const override { return negativeMagnitude (core.createdEffect (kindDeEsser)); }
    // Chooses by the parameter, so just after a mode change it may read the new stage before a
    // block has put it into the order.
    float expanderReductionDb() const override
    {
        return negativeMagnitude (core.createdEffect (getParam (pExpMode) > 0.5f ? kindGate : kindExpander));
    }
    float compressorReductionDb() const override { return negativeMagnitude (core.createdEffect (kindCompressor)); }
    float outputLevelDb() const override { return core.outputPeakDb.load (std::memory_order_relaxed); }
    // Asks for the active EQ effect instead of the created one, and checks the index against that
    // effect's own parameter count. No EQ or an index out of range gives 0.
    float eqParamValue (int index) const override
    {
        const auto* eq = core.activeEffect (kindEq);
        return eq != nullptr && index >= 0 && index < eq->numParams() ? eq->getParam (index) : 0.0f;
    }

private:
    /** An inner parameter the strip drives: its index, and what the last write asked for
        and left in the inner effect (and in the dynamic EQ for EQ parameters). A write is
        skipped when the value asked for is the same and the inner effect still holds what
        the last write left, so a value written from elsewhere, or Live's look-ahead
        substitution, is overwritten at the next block as it was when every block wrote. */
    struct Link
    {
        int index = -1;
        // NaN equals nothing, itself included, so the first set() on a link goes through whatever
        // the value.
        float asked = std::numeric_limits<float>::quiet_NaN();
        // Kept apart from asked because an inner effect may clamp. If 70 is asked for and 60 is
        // kept, asked is 70 and held is 60; comparing 70 with the inner 60 would cause a write
        // every block.
        float held = std::numeric_limits<float>::quiet_NaN();
        float heldTwin = std::numeric_limits<float>::quiet_NaN();
    };

    struct DynamicsIndices
    {
        // Filled by position from the brace lists in lookUpInnerIndices(); reordering these fields
        // without those lists would swap parameters and still compile.
        Link threshold, range, release, attack;
    };

    // Run once, after the inner effects exist. Most indices are found by name, so reordered inner
    // parameters are followed; the EQ indices are fixed numbers and depend on the EQ's layout.
    void lookUpInnerIndices()
    {
        auto* exp = core.createdEffect (kindExpander);
        expander = { { findParam (exp, "Threshold") }, { findParam (exp, "Range") }, { findParam (exp, "Release") }, { findParam (exp, "Attack") } };
        auto* gt = core.createdEffect (kindGate);
        gate = { { findParam (gt, "Threshold") }, { findParam (gt, "Range") }, { findParam (gt, "Release") }, { findParam (gt, "Attack") } };
        auto* c = core.createdEffect (kindCompressor);
        comp = { { findParam (c, "Ratio") },
                 { findParam (c, "Threshold") },
                 { findParam (c, "Attack") },
                 { findParam (c, "Release") },
                 { findParam (c, "Makeup") } };
        auto* lim = core.createdEffect (kindLimiter);
        limCeiling = { findParam (lim, "Ceiling") };
        limRelease = { findParam (lim, "Release") };
        auto* d = core.createdEffect (kindVoiceDenoise);
        dns = { { findParam (d, "Amount") }, { findParam (d, "Range") }, { findParam (d, "Attack") }, { findParam (d, "Release") }, findParam (d, "Learn"), { findParam (d, "Latency") } };
        auto* des = core.createdEffect (kindDeEsser);
        deEsser = { { findParam (des, "Frequency") }, { findParam (des, "Threshold") }, { findParam (des, "Range") }, { findParam (des, "Mode") }, { findParam (des, "Listen") } };
        deEsserKey = { des != nullptr ? des->keyParamIndex() : -1 };
        // EQ bands 1..4 (On, Freq, Gain, Q at 6 + 4 (band - 1); shapes at 23..26), then
        // the switches of bands 5 and 6 and of the high- and low-pass, held off.
        for (int b = 0; b < 4; ++b)
        {
            // The third band has b = 2, so its On, Freq, Gain and Q are 14 to 17 and its shape is
            // 25.
            for (int i = 0; i < 4; ++i)
                eqBands[(size_t) b][(size_t) i].index = 6 + 4 * b + i;
            eqBands[(size_t) b][4].index = 23 + b;
        }
        eqOff = { { { 27 }, { 31 }, { 0 }, { 3 } } };
    }

    // Does nothing for an effect that is missing or has no key parameter, which lets callers loop
    // over all kinds.
    static void setKeyParam (InsertEffect* fx, float value)
    {
        if (fx != nullptr && fx->keyParamIndex() >= 0 && fx->keyParamIndex() < fx->numParams())
            fx->setParamClamped (fx->keyParamIndex(), value);
    }

    /** Writes value to the linked inner parameter unless it has not moved (see Link). */
    void set (int kind, Link& link, float value)
    {
        auto* fx = core.createdEffect (kind);
        if (link.index < 0 || fx == nullptr)
            return;
        // EQ settings also apply to the dynamic EQ when there is one, so its copy is checked as
        // well; a change in either causes a new write.
        auto* twin = kind == kindEq && link.index < eqParamCount ? core.dynamicEq() : nullptr;
        if (value == link.asked && fx->getParam (link.index) == link.held && (twin == nullptr || twin->getParam (link.index) == link.heldTwin))
            return;
        core.setInnerParam (kind, link.index, value);
        link.asked = value;
        // Read back after the write, since what the inner effect kept is what the next comparison
        // needs.
        link.held = fx->getParam (link.index);
        if (twin != nullptr)
            link.heldTwin = twin->getParam (link.index);
    }

    // Lets the strip change one of its own parameters, clamped to the table's range, for the
    // learning switch below.
    void setOwn (int index, float value)
    {
        const auto& info = stripParams[index];
        params[(size_t) index].store (juce::jlimit (info.min, info.max, value));
    }

    void syncInnerEffects()
    {
        // Order.
        const auto wanted = stripStageOrder (getParam (pExpMode) > 0.5f, getParam (pEqPosition) > 0.5f);
        // The order is sent to the core on a change only. The comparison compiles because numSlots
        // equals the six entries stripStageOrder() returns.
        if (wanted != appliedOrder)
        {
            core.setOrder (wanted.data());
            appliedOrder = wanted;
        }

        // Bypasses.
        auto publishBypass = [this] (int kind, int inParam)
        { core.bypassed[(size_t) kind].store (getParam (inParam) < 0.5f, std::memory_order_relaxed); };
        publishBypass (kindVoiceDenoise, pDenoiseIn);
        publishBypass (kindDeEsser, pDeEsserIn);
        // Gate and expander follow the same switch, so changing Exp Mode keeps the stage's in or
        // out state.
        publishBypass (kindGate, pExpanderIn);
        publishBypass (kindExpander, pExpanderIn);
        publishBypass (kindCompressor, pCompressorIn);
        publishBypass (kindEq, pEqIn);
        publishBypass (kindLimiter, pLimiterIn);

        // Trims: the input trim is applied here, before the filters.
        core.inputTrimDb.store (0.0f, std::memory_order_relaxed);
        // The output trim is left to the core, unlike the input trim, which process() applies
        // itself.
        core.outputTrimDb.store (juce::jlimit (-24.0f, 24.0f, getParam (pOutTrim)), std::memory_order_relaxed);

        // Expander and gate share the settings.
        set (kindExpander, expander.threshold, getParam (pExpThresh));
        set (kindExpander, expander.range, getParam (pExpRange));
        set (kindExpander, expander.release, getParam (pExpRelease));
        set (kindExpander, expander.attack, getParam (pExpAttack));
        set (kindGate, gate.threshold, getParam (pExpThresh));
        // The gate takes its range as a negative number: a strip range of 24 dB is 24 for the
        // expander and -24 for the gate.
        set (kindGate, gate.range, -getParam (pExpRange));
        set (kindGate, gate.release, getParam (pExpRelease));
        set (kindGate, gate.attack, getParam (pExpAttack));

        // Compressor.
        constexpr float ratios[3] = { 2.0f, 4.0f, 10.0f };
        const float ratioChoice = getParam (pCompRatio);
        // Rounds to the nearest choice and limits it to the table: 2.0 gives index 2 and so 10:1.
        // A non-finite value falls back to index 1, 4:1, the default, since rounding it to an
        // integer would have no defined result.
        const int choice = std::isfinite (ratioChoice) ? juce::jlimit (0, 2, (int) std::lround (ratioChoice)) : 1;
        set (kindCompressor, comp.ratio, ratios[choice]);
        set (kindCompressor, comp.threshold, getParam (pCompThresh));
        set (kindCompressor, comp.attack, getParam (pCompAttack));
        float release = getParam (pCompRelease);
        // Auto release replaces the manual time. It reads the reduction the compressor last
        // reported, before this block is processed, so the release follows the compression with a
        // delay.
        if (getParam (pCompAutoRel) > 0.5f)
            release = stripAutoReleaseMs (compressorReductionDb());
        set (kindCompressor, comp.release, release);
        set (kindCompressor, comp.makeup, getParam (pCompMakeup));

        // Limiter.
        set (kindLimiter, limCeiling, getParam (pLimCeiling));
        set (kindLimiter, limRelease, getParam (pLimRelease));

        // Voice Denoise.
        set (kindVoiceDenoise, dns.amount, getParam (pDnsAmount));
        set (kindVoiceDenoise, dns.range, getParam (pDnsRange));
        set (kindVoiceDenoise, dns.attack, getParam (pDnsAttack));
        set (kindVoiceDenoise, dns.release, getParam (pDnsRelease));
        set (kindVoiceDenoise, dns.latency, getParam (pDnsLatency));

        // Noise learning.
        if (auto* denoise = core.createdEffect (kindVoiceDenoise); denoise != nullptr && dns.learn >= 0)
        {
            // Compares the strip's Learn switch with the learning flag, which remembers whether a
            // pass was started, so that starting, finishing and cancelling are each acted on once.
            const bool learnOn = getParam (pDnsLearn) > 0.5f;
            if (learnOn && ! learning)
            {
                if (getParam (pDenoiseIn) > 0.5f)
                {
                    core.setInnerParam (kindVoiceDenoise, dns.learn, 1.0f);
                    learning = true;
                }
                else
                {
                    // Learning with the denoiser bypassed first switches Denoise In on. The bypass
                    // flag for this call is already published, so the pass starts at the next
                    // sync, when the stage is running.
                    setOwn (pDenoiseIn, 1.0f);
                }
            }
            else if (learnOn && learning)
            {
                // The inner switch has gone off by itself, so the pass is over; the strip's own
                // switch is released to match.
                if (denoise->getParam (dns.learn) < 0.5f)
                {
                    setOwn (pDnsLearn, 0.0f);
                    learning = false;
                }
            }
            else if (! learnOn && learning)
            {
                // The user turned Learn off during a pass, so the inner one is stopped too.
                core.setInnerParam (kindVoiceDenoise, dns.learn, 0.0f);
                learning = false;
            }
        }

        // De-esser.
        set (kindDeEsser, deEsser.frequency, getParam (pDesFreq));
        set (kindDeEsser, deEsser.threshold, getParam (pDesThresh));
        set (kindDeEsser, deEsser.range, getParam (pDesRange));
        set (kindDeEsser, deEsser.mode, getParam (pDesMode));
        set (kindDeEsser, deEsser.listen, getParam (pDesListen));

        // EQ bands 1..4 (On, Freq, Gain, Q, shape); bands 5, 6 and the pass filters off.
        auto band = [this] (int b, float gainDb, float freqHz, float q, float shape)
        {
            auto& links = eqBands[(size_t) b];
            // The band stays on even at 0 dB gain, so a gain leaving zero needs no switching.
            set (kindEq, links[0], 1.0f);
            set (kindEq, links[1], freqHz);
            set (kindEq, links[2], gainDb);
            set (kindEq, links[3], q);
            set (kindEq, links[4], shape);
        };
        // The outer bands have no Q control and use 0.71. The shelf value differs by band: 1 for
        // the low band here and 2 for the high band below, with 0 for a bell.
        band (0, getParam (pLfGain), getParam (pLfFreq), 0.71f, getParam (pLfShape) > 0.5f ? 1.0f : 0.0f);
        band (1, getParam (pLmfGain), getParam (pLmfFreq), getParam (pLmfQ), 0.0f);
        band (2, getParam (pHmfGain), getParam (pHmfFreq), getParam (pHmfQ), 0.0f);
        band (3, getParam (pHfGain), getParam (pHfFreq), 0.71f, getParam (pHfShape) > 0.5f ? 2.0f : 0.0f);
        for (auto& link : eqOff)
            set (kindEq, link, 0.0f);
    }

    // m must not exceed chunkSamples, the size of both buffers; nothing is checked here.
    void copyToKey (const float* l, const float* r, int m) noexcept
    {
        std::copy (l, l + m, keyLeft.data());
        std::copy (r, r + m, keyRight.data());
    }

    // Overwrites x with the square root of twice its running mean square. The factor 2 makes a
    // steady sine read as its peak: amplitude 0.5 has a mean square of 0.125, and the root of 0.25
    // is 0.5. Thresholds thus mean the same for a sine in RMS and Peak mode.
    static void envelope (float* x, int m, float& ms, float k) noexcept
    {
        for (int i = 0; i < m; ++i)
        {
            ms += (x[i] * x[i] - ms) * k;
            // Without this, one NaN or infinite sample would stay in the running mean for good, as
            // each new value is built on the last.
            if (! std::isfinite (ms))
                ms = 0.0f;
            x[i] = std::sqrt (2.0f * ms);
        }
    }

    static void runFilter (bool on, float hz, bool highPass, Section& sl, Section& sr, float* l, float* r, int m, double rate) noexcept
    {
        // Clearing while off means the filter starts again without old history. The negated
        // comparison also catches a NaN rate, which would spoil the coefficients.
        if (! on || ! (rate > 0.0))
        {
            sl.clear();
            sr.clear();
            return;
        }
        // Redesigns only when the corner has moved, which saves the sine and cosine on most
        // chunks. Left and right are checked separately but get the same corner.
        for (auto* s : { &sl, &sr })
            if (! (s->designedHz == hz))
                s->design (hz, rate, highPass);
        sl.run (l, m);
        sr.run (r, m);
    }

    struct CompIndices
    {
        // Filled by position as well; the order differs from DynamicsIndices, with attack ahead of
        // release here.
        Link ratio, threshold, attack, release, makeup;
    };
    struct DenoiseIndices
    {
        Link amount, range, attack, release;
        int learn = -1; // written on its own, by the learning switch
        Link latency;
    };
    struct DeEsserIndices
    {
        Link frequency, threshold, range, mode, listen;
    };

    Core core;
    Section hpfLeft, hpfRight, lpfLeft, lpfRight;
    // Sized in the constructor and not resized afterwards, so the audio thread does not allocate.
    std::vector<float> keyLeft, keyRight;
    // Running mean squares of the two key channels, not their roots.
    float rmsLeft = 0.0f, rmsRight = 0.0f;
    bool keyRouted = false;
    // Order last sent to the core, or all -2 to force sending it.
    std::array<int, numSlots> appliedOrder {};
    DynamicsIndices expander, gate;
    CompIndices comp;
    DenoiseIndices dns;
    DeEsserIndices deEsser;
    Link limCeiling, limRelease, deEsserKey;
    std::array<std::array<Link, 5>, 4> eqBands;
    std::array<Link, 4> eqOff;
    bool learning = false;
};
} // namespace

// The dynamics stage holds the second place in either mode; the EQ position moves EQ ahead of the
// de-esser and compressor or behind both.
std::array<int, 6> ChannelStrip::stripStageOrder (bool gateMode, bool eqPostComp) noexcept
{
    const int dynamicsKind = gateMode ? kindGate : kindExpander;
    if (eqPostComp)
        return { kindVoiceDenoise, dynamicsKind, kindDeEsser, kindCompressor, kindEq, kindLimiter };
    return { kindVoiceDenoise, dynamicsKind, kindEq, kindDeEsser, kindCompressor, kindLimiter };
}

// At 3 dB the result is 1200 - 275 = 925 ms and at 6 dB 650 ms. Light compression thus recovers
// slowly and heavy compression quickly. A non-finite reduction counts as none and gives 1200 ms.
float ChannelStrip::stripAutoReleaseMs (float reductionDb) noexcept
{
    const float g = std::isfinite (reductionDb) ? std::abs (reductionDb) : 0.0f;
    return 1200.0f - 1100.0f * std::min (g / 12.0f, 1.0f);
}

int createStripG (std::unique_ptr<InsertEffect>& out, EffectFactory& factory)
{
    return createEffect<StripG> (out, factory);
}
