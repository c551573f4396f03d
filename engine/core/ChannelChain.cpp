// Stage A, second half: the channel chain. Alignment delay, input meter,
// sidechain-followed 24 dB/octave high- and low-pass, input gain ramp, the
// eight insert slots with crossfades on every change, the pre-fader meter and
// the key tap. Runs on the thread that runs the channel's stage A; writes only
// the channel's record, its effects and the thread's scratch.

#include "engine/core/AudioEngine.h"

#include "effects/core/Biquad.h"
#include "effects/core/InsertEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Turns one block of channel input into the pre-fader signal held in the channel's own buffers.
// runChannelChain carries two read pointers, L and R, through its steps; a step that changes the
// sound repoints them to scratch or to bufL and bufR, so an unprocessed block is copied into those
// only at the end. A null L means no input, and R equal to L means mono. Gain, filter memories,
// ring position and the previous inserts stay in the channel between blocks, which lets a change
// fade from what ran before. Blocks of one channel must therefore run in order and never at the
// same time.
constexpr uint32_t delayMask = (uint32_t) EngineChannel::inputDelayRingLength - 1;
// Cutoffs at the ends of the range count as off. A follower clamps its result to 20 to 20000 Hz,
// so a high-pass swept down to 20 or a low-pass swept up to 20000 drops out of the chain.
constexpr float hpfOnAboveHz = 20.5f;
constexpr float lpfOnBelowHz = 19950.0f;

// Absolute peak, taken as the larger of the highest sample and the negated lowest: samples between
// -0.8 and 0.5 give 0.8. A null pointer gives 0, so a missing right side meters as silence.
float peakOf (const float* x, int n) noexcept
{
    if (x == nullptr)
        return 0.0f;
    const auto r = juce::FloatVectorOperations::findMinAndMax (x, n);
    return std::max (r.getEnd(), -r.getStart());
}

/** Designs one section of the fourth-order Butterworth at f (already kept below Nyquist). */
void design (Biquad& s, int section, bool highPass, double f, double fs) noexcept
{
    const double w0 = 2.0 * std::numbers::pi * f / fs;
    const double cs = std::cos (w0), sn = std::sin (w0);
    // The divisors are 2Q of the two cascaded sections, with Q about 0.541 and 1.307. Only both
    // together give the Butterworth response, so section must be 0 for the first and 1 for the
    // second.
    const double alpha = sn / (section == 0 ? 1.0823922 : 2.61312592);
    const double a0 = 1.0 + alpha;
    if (highPass)
    {
        // The three b values add up to zero, so a constant offset is removed completely. Dividing
        // by a0 here spares the sample loop that division.
        s.b0 = s.b2 = (1.0 + cs) / 2.0 / a0;
        s.b1 = -(1.0 + cs) / a0;
    }
    else
    {
        // Here the b values add up to 1 + a1 + a2, which makes the gain exactly 1 at zero
        // frequency.
        s.b0 = s.b2 = (1.0 - cs) / 2.0 / a0;
        s.b1 = (1.0 - cs) / a0;
    }
    s.a1 = -2.0 * cs / a0;
    s.a2 = (1.0 - alpha) / a0;
}

/** Runs both sections of one side (sections[0], sections[1]) at cutoff f. */
void runFilterSide (Biquad* sections, float* x, int n, float f, bool highPass, double fs) noexcept
{
    // Filter design frequencies stay below Nyquist (0.45 x rate): a 20 kHz
    // setting at a 32 kHz rate would otherwise give an unstable section.
    const double designF = dsp::clampDesignFrequency ((double) f, fs);
    for (int k = 0; k < 2; ++k)
    {
        Biquad& s = sections[k];
        // Coefficients are redone only when the cutoff moved. The memories z1 and z2 are left
        // alone, so a cutoff that a follower moves each block carries on from the running signal.
        if (! (s.cutoff == f))
        {
            design (s, k, highPass, designF, fs);
            s.cutoff = f;
        }
        // Transposed direct form II in double precision. The state lives in locals during the loop
        // and must be written back after it, or the next block would start with a jump.
        double z1 = s.z1, z2 = s.z2;
        for (int i = 0; i < n; ++i)
        {
            const double in = x[i];
            const double y = s.b0 * in + z1;
            z1 = s.b1 * in - s.a1 * y + z2;
            z2 = s.b2 * in - s.a2 * y;
            x[i] = (float) y;
        }
        s.z1 = z1;
        s.z2 = z2;
    }
}

// dst may be the same buffer as from or to, because each sample is read before it is written;
// callers rely on both. With n = 64 the weights run from 1/64 to 1 over the whole block; with n =
// 512 the fade ends at sample 255 and the rest is purely the new signal.
void crossfadeInto (float* dst, const float* from, const float* to, int n) noexcept
{
    // dst[i] = from * (1 - w) + to * w, w = (i + 1) / min(n, 256), 1 beyond.
    const int m = std::min (n, 256);
    for (int i = 0; i < n; ++i)
    {
        const float w = i < m ? (float) (i + 1) / (float) m : 1.0f;
        dst[i] = from[i] * (1.0f - w) + to[i] * w;
    }
}
} // namespace

// Measures one key peak per block, moves the envelope one step towards it and shifts the base
// cutoff by octaves. An idle follower returns base unclamped.
float AudioEngine::followFilterSidechain (const RunContext& ctx, FilterSidechain& s, int32_t blockKey, float base) noexcept
{
    // The source as the block read it (0 when the follower was off then).
    const int32_t src = blockKey;
    const float amount = s.amount.load (std::memory_order_relaxed);
    if (src <= 0 || amount == 0.0f || ! std::isfinite (amount))
    {
        // Stored only on a change, so an idle follower's line is not written every block.
        if (s.envelope.load (std::memory_order_relaxed) != 0.0f)
            s.envelope.store (0.0f, std::memory_order_relaxed);
        // An active follower stores at least 20, so 0 here marks the follower as idle.
        if (s.liveCutoff.load (std::memory_order_relaxed) != 0.0f)
            s.liveCutoff.store (0.0f, std::memory_order_relaxed);
        return base;
    }

    const int n = ctx.numSamples;
    // This is the floor for a missing, silent or non-finite key. It matches the 0.000001 threshold
    // below, and it lets the envelope release when the key source disappears.
    float levelDb = -120.0f;
    const auto key = resolveKeySource (ctx, src);
    if (key.left != nullptr)
    {
        float peak = peakOf (key.left, n);
        if (key.right != nullptr)
            peak = std::max (peak, peakOf (key.right, n));
        if (peak > 0.000001f && std::isfinite (peak))
            levelDb = 20.0f * std::log10 (peak);
    }
    s.levelDb.store (levelDb, std::memory_order_relaxed);

    // The envelope target opens fully 12 dB above the threshold: with a threshold of -30, a key at
    // -24 dB gives 0.5 and one at -18 or louder gives 1.
    float target = (levelDb - s.thresh.load (std::memory_order_relaxed)) / 12.0f;
    target = std::isfinite (target) ? std::clamp (target, 0.0f, 1.0f) : 0.0f;

    float env = s.envelope.load (std::memory_order_relaxed);
    float tauMs = target > env ? s.attack.load (std::memory_order_relaxed) : s.release.load (std::memory_order_relaxed);
    // The half-millisecond floor also replaces non-finite times and keeps the division below away
    // from zero.
    tauMs = std::isfinite (tauMs) ? std::max (tauMs, 0.5f) : 0.5f;
    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    // One exponential step covers the whole block, so the speed does not depend on block size.
    // With 480 samples at 48000 Hz and a 10 ms time, the envelope covers 1 - 1/e, about 63
    // percent, of the distance.
    const float coeff = (float) (1.0 - std::exp (-(double) n / ((double) tauMs * fs / 1000.0)));
    env += (target - env) * coeff;
    s.envelope.store (env, std::memory_order_relaxed);

    const float range = s.range.load (std::memory_order_relaxed);
    // The exponent is in octaves: amount 1, range 2 and envelope 0.5 turn a base of 1000 Hz into
    // 2000 Hz, and amount -1 turns it into 500 Hz.
    float cutoff = std::pow (2.0f, amount * range * env) * std::max (base, 20.0f);
    cutoff = std::isfinite (cutoff) ? std::clamp (cutoff, 20.0f, 20000.0f) : std::clamp (base, 20.0f, 20000.0f);
    s.liveCutoff.store (cutoff, std::memory_order_relaxed);
    return cutoff;
}

// Takes a null inL for no input and inR equal to inL for mono. The result is in bufL and bufR and
// must be read together with hasL, hasR and monoSource. Without input, the followers, filter flags
// and slot memory still move on. If the channel buffers are shorter than n, it returns before
// touching anything.
void AudioEngine::runChannelChain (EngineChannel& c, const float* inL, const float* inR, int n, ScratchSet& scratch)
{
    if (n < 1 || c.bufL.size() < (size_t) n || c.bufR.size() < (size_t) n)
        return;

    const RunContext ctx { this, &c, n, &scratch };
    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    float* bufL = c.bufL.data();
    float* bufR = c.bufR.data();

    // 1. Entry.
    c.noInput = inL == nullptr;
    const auto& current = c.blockInserts;
    bool insertsActive = false;
    // Previous inserts count too, since a slot emptied in this block still has to fade its effect
    // out.
    for (size_t k = 0; k < (size_t) EngineChannel::numInserts; ++k)
        insertsActive = insertsActive || current[k] != nullptr || c.prevInserts[k] != nullptr;
    c.panMatrixIndex = insertsActive ? 1 : 0;

    // 2. Alignment delay.
    const float* L = inL;
    // A right side without a left is dropped, so later steps need to test only L for the presence
    // of input.
    const float* R = inL != nullptr ? inR : nullptr;
    const int32_t delaySetting = c.inputDelay.load (std::memory_order_relaxed);
    if (inL != nullptr && delaySetting > 0 && c.inputDelayRingL.size() == (size_t) EngineChannel::inputDelayRingLength
        && c.inputDelayRingR.size() == (size_t) EngineChannel::inputDelayRingLength)
    {
        // The longest delay is one sample less than the ring: a full ring length would wrap onto
        // the sample just written and give no delay at all.
        const uint32_t d = (uint32_t) std::min (delaySetting, EngineChannel::inputDelayRingLength - 1);
        // The ring is cleared when the delay starts again after a pause, so the first d samples
        // are silence and not old audio.
        if (! c.inputDelayPrimed)
        {
            std::fill (c.inputDelayRingL.begin(), c.inputDelayRingL.end(), 0.0f);
            std::fill (c.inputDelayRingR.begin(), c.inputDelayRingR.end(), 0.0f);
            c.inputDelayPrimed = true;
        }
        auto& out = scratch.buffers[6];
        auto runRing = [&] (std::vector<float>& ring, const float* in, float* dst)
        {
            for (int i = 0; i < n; ++i)
            {
                // Unsigned wrap and the mask find the slot even when p is smaller than d: position
                // 10 with a delay of 100 reads 90 slots before the ring's end. This needs a ring
                // length that is a power of two.
                const uint32_t p = c.inputDelayPos + (uint32_t) i;
                ring[(size_t) (p & delayMask)] = in[i];
                dst[i] = ring[(size_t) ((p - d) & delayMask)];
            }
        };
        float* dl = out.getWritePointer (0);
        runRing (c.inputDelayRingL, inL, dl);
        const float* newR = nullptr;
        if (inR != nullptr && inR != inL)
        {
            float* dr = out.getWritePointer (1);
            runRing (c.inputDelayRingR, inR, dr);
            newR = dr;
        }
        else if (inR == inL)
        {
            newR = dl;
        }
        // Advanced once, after both sides, because the two rings share the same start position.
        c.inputDelayPos = (c.inputDelayPos + (uint32_t) n) & delayMask;
        L = dl;
        R = newR;
    }
    else
    {
        c.inputDelayPrimed = false;
    }

    // 3. Input meter (a running maximum the strip takes with an exchange; see FaderStage.cpp).
    float outPeakL = 0.0f, outPeakR = 0.0f;
    if (L != nullptr)
    {
        outPeakL = peakOf (L, n);
        outPeakR = R == L ? outPeakL : peakOf (R, n);
        // The meter uses the gain setting itself and not the ramp of step 6, so it shows a new
        // gain at once.
        const float g = c.inputGain.load (std::memory_order_relaxed);
        if (outPeakL * g > c.inputPeakL.load (std::memory_order_relaxed))
            c.inputPeakL.store (outPeakL * g, std::memory_order_relaxed);
        if (outPeakR * g > c.inputPeakR.load (std::memory_order_relaxed))
            c.inputPeakR.store (outPeakR * g, std::memory_order_relaxed);
    }

    // 4. Followers; a low-pass at or above 0.45 x rate is off (it could not be designed).
    const float fH = followFilterSidechain (ctx, c.hpfSc, c.block.hpfKey, c.hpfFreq.load (std::memory_order_relaxed));
    const float fL = followFilterSidechain (ctx, c.lpfSc, c.block.lpfKey, c.lpfFreq.load (std::memory_order_relaxed));
    const bool hpfOn = fH > hpfOnAboveHz;
    // At a 32 kHz rate the limit is 14400 Hz, so a low-pass set to 16000 Hz is off there.
    const bool lpfOn = fL < lpfOnBelowHz && (double) fL < dsp::maxDesignFrequency (fs);

    // 5. Section resets one block after a filter went off.
    Biquad* hpL = &c.filterBiquads[0];
    Biquad* hpR = &c.filterBiquads[2];
    Biquad* lpL = &c.filterBiquads[4];
    Biquad* lpR = &c.filterBiquads[6];
    // In the first block after switching off, the sections still run for the fade-out, so their
    // memories may be cleared only one block later.
    if (! hpfOn && ! c.hpfWasOn)
        for (int k = 0; k < 4; ++k)
            c.filterBiquads[(size_t) k].clear();
    if (! lpfOn && ! c.lpfWasOn)
        for (int k = 4; k < 8; ++k)
            c.filterBiquads[(size_t) k].clear();

    // 6. Gain and filter pass.
    const float gainTarget = c.inputGain.load (std::memory_order_relaxed);
    // With unity gain before and after and no filter involved, this step is skipped and L and R
    // stay on their source.
    if (L != nullptr
        && (c.inputGainCurrent != 1.0f || gainTarget != 1.0f || hpfOn || lpfOn || hpfOn != c.hpfWasOn || lpfOn != c.lpfWasOn))
    {
        const bool stereo = R != nullptr && R != L;
        const float g0 = c.inputGainCurrent;
        const float target = std::isfinite (gainTarget) ? gainTarget : 0.0f;
        // The ramp stops one step short of the target, and the next block starts exactly on it:
        // from 0 to 1 in four samples gives 0, 0.25, 0.5, 0.75.
        const float step = (target - g0) / (float) n;
        for (int i = 0; i < n; ++i)
            bufL[i] = L[i] * (g0 + (float) i * step);
        if (stereo)
            for (int i = 0; i < n; ++i)
                bufR[i] = R[i] * (g0 + (float) i * step);

        // A filter that was on and stays on runs before the copy below, so both sides of the fade
        // contain it and its memory advances once per block.
        if (hpfOn && c.hpfWasOn)
        {
            runFilterSide (hpL, bufL, n, fH, true, fs);
            if (stereo)
                runFilterSide (hpR, bufR, n, fH, true, fs);
        }
        if (lpfOn && c.lpfWasOn)
        {
            runFilterSide (lpL, bufL, n, fL, false, fs);
            if (stereo)
                runFilterSide (lpR, bufR, n, fL, false, fs);
        }

        // Each filter that changes runs on one side of the fade only: one switching on shapes the
        // new signal in bufL, one switching off shapes the old copy. If the high-pass comes on
        // while the low-pass goes off, the fade goes from low-passed to high-passed sound.
        if (hpfOn != c.hpfWasOn || lpfOn != c.lpfWasOn)
        {
            auto& oldBuf = scratch.buffers[7];
            float* oldL = oldBuf.getWritePointer (0);
            float* oldR = oldBuf.getWritePointer (1);
            std::copy_n (bufL, n, oldL);
            if (stereo)
                std::copy_n (bufR, n, oldR);

            if (hpfOn && ! c.hpfWasOn)
            {
                runFilterSide (hpL, bufL, n, fH, true, fs);
                if (stereo)
                    runFilterSide (hpR, bufR, n, fH, true, fs);
            }
            if (lpfOn && ! c.lpfWasOn)
            {
                runFilterSide (lpL, bufL, n, fL, false, fs);
                if (stereo)
                    runFilterSide (lpR, bufR, n, fL, false, fs);
            }
            if (! hpfOn && c.hpfWasOn)
            {
                // The old side uses the last cutoff that was on, because fH now lies in the off
                // range.
                runFilterSide (hpL, oldL, n, c.hpfLastCutoff, true, fs);
                if (stereo)
                    runFilterSide (hpR, oldR, n, c.hpfLastCutoff, true, fs);
            }
            if (! lpfOn && c.lpfWasOn)
            {
                runFilterSide (lpL, oldL, n, c.lpfLastCutoff, false, fs);
                if (stereo)
                    runFilterSide (lpR, oldR, n, c.lpfLastCutoff, false, fs);
            }
            crossfadeInto (bufL, oldL, bufL, n);
            if (stereo)
                crossfadeInto (bufR, oldR, bufR, n);
        }

        c.inputGainCurrent = target;
        const bool hadRight = R != nullptr;
        L = bufL;
        R = stereo ? bufR : (hadRight ? bufL : nullptr);
        outPeakL = peakOf (L, n);
        outPeakR = R == L ? outPeakL : peakOf (R, n);
    }

    // 7. Filter bookkeeping.
    c.hpfWasOn = hpfOn;
    c.lpfWasOn = lpfOn;
    // Kept while the filter is off, and updated only after step 6, whose fade-out needs the value
    // of the previous block.
    if (hpfOn)
        c.hpfLastCutoff = fH;
    if (lpfOn)
        c.lpfLastCutoff = fL;

    // 8. Inserts.
    if (L != nullptr && insertsActive)
    {
        // Inserts work in place on a full stereo pair, so a missing right becomes silence and a
        // mono right becomes a copy. R is compared with L before either pointer moves, or mono
        // could not be recognised.
        if (L != bufL)
            std::copy_n (L, n, bufL);
        if (R == nullptr)
            juce::FloatVectorOperations::clear (bufR, n);
        else if (R == L)
            std::copy_n (bufL, n, bufR);
        else if (R != bufR)
            std::copy_n (R, n, bufR);
        L = bufL;
        R = bufR;

        auto& a = scratch.buffers[3];
        auto& b = scratch.buffers[4];
        float* aL = a.getWritePointer (0);
        float* aR = a.getWritePointer (1);
        EngineChannel::InsertKeys leavingKeys;
        uint64_t insertClock = nowTicks();
        for (size_t k = 0; k < (size_t) EngineChannel::numInserts; ++k)
        {
            InsertEffect* cur = current[k];
            InsertEffect* prev = c.prevInserts[k];
            if (cur == nullptr && prev == nullptr)
                continue;
            const auto& curKeys = c.block.inserts[k];
            // An effect leaving its slot has no keys in the block's routing: its own are read
            // now. It keeps the channel off the workers in this block, so whatever they name
            // is not being written meanwhile.
            if (prev != nullptr && prev != curKeys.effect)
                EngineChannel::readInsertKeys (*prev, leavingKeys);
            // A bypassed effect is null in current but still named in the block's routing, so its
            // fade-out takes the keys from there.
            const auto& prevKeys = prev == curKeys.effect ? curKeys : leavingKeys;
            if (cur == prev)
            {
                runInsert (ctx, *cur, curKeys, bufL, bufR, insertClock);
            }
            else if (prev != nullptr && cur != nullptr)
            {
                // Both effects receive the same slot input in separate buffers, and the old one
                // runs a last time so that its output can fade into the new one's.
                float* bL = b.getWritePointer (0);
                float* bR = b.getWritePointer (1);
                std::copy_n (bufL, n, aL);
                std::copy_n (bufR, n, aR);
                std::copy_n (bufL, n, bL);
                std::copy_n (bufR, n, bR);
                runInsert (ctx, *prev, prevKeys, aL, aR, insertClock);
                runInsert (ctx, *cur, curKeys, bL, bR, insertClock);
                crossfadeInto (bufL, aL, bL, n);
                crossfadeInto (bufR, aR, bR, n);
            }
            else if (prev != nullptr)
            {
                // With nothing following, the old effect's output fades into the slot's
                // unprocessed input.
                std::copy_n (bufL, n, aL);
                std::copy_n (bufR, n, aR);
                runInsert (ctx, *prev, prevKeys, aL, aR, insertClock);
                crossfadeInto (bufL, aL, bufL, n);
                crossfadeInto (bufR, aR, bufR, n);
            }
            else
            {
                // Leaving bypass comes through here too, as blockInserts holds null while a slot
                // is bypassed.
                cur->reset();
                std::copy_n (bufL, n, aL);
                std::copy_n (bufR, n, aR);
                runInsert (ctx, *cur, curKeys, aL, aR, insertClock);
                crossfadeInto (bufL, bufL, aL, n);
                crossfadeInto (bufR, bufR, aR, n);
            }
        }
        outPeakL = peakOf (bufL, n);
        outPeakR = peakOf (bufR, n);

        // The first slot's extra outputs, for the Aux channels that take them.
        if (current[0] != nullptr)
        {
            // The stamp lets resolveInput tell outputs made in this block from older ones.
            c.extraOutEffect = current[0];
            c.extraOutStamp = blockCounter;
        }
    }

    // 9. Slot memory.
    c.prevInserts = current;

    // 10. Pre-fader meter.
    if (outPeakL > c.preFaderPeakL.load (std::memory_order_relaxed))
        c.preFaderPeakL.store (outPeakL, std::memory_order_relaxed);
    if (outPeakR > c.preFaderPeakR.load (std::memory_order_relaxed))
        c.preFaderPeakR.store (outPeakR, std::memory_order_relaxed);

    // 11. Key tap and flags.
    if (c.keyTapL.size() >= (size_t) n && c.keyTapR.size() >= (size_t) n)
    {
        // Zeros are written instead of skipping, so channels keyed from this one do not read an
        // earlier block again.
        if (L == nullptr || c.muted.load (std::memory_order_relaxed))
        {
            juce::FloatVectorOperations::clear (c.keyTapL.data(), n);
            juce::FloatVectorOperations::clear (c.keyTapR.data(), n);
        }
        else
        {
            std::copy_n (L, n, c.keyTapL.data());
            std::copy_n (R != nullptr ? R : L, n, c.keyTapR.data());
        }
    }
    c.hasL = L != nullptr;
    c.hasR = R != nullptr;
    // Without inserts a mono channel leaves bufR unwritten, so readers must check this flag before
    // using bufR.
    c.monoSource = L != nullptr && R == L;
    if (L != nullptr && L != bufL)
        std::copy_n (L, n, bufL);
    if (R != nullptr && R != L && R != bufR)
        std::copy_n (R, n, bufR);
}
