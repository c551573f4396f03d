// DJ FX (type code 116): a beat-synced chain of ten switchable effects
// (repeat, reverse, crush, gater, wobble filter, chorus, flanger, phaser,
// ping-pong delay, reverb) and a DJ low-pass/high-pass filter, mixed against
// the untouched input. LFOs and the gate follow the engine's beat clock; the
// repeat, reverse and delay lengths follow the tempo but start when their
// switch goes on.
//
// Memory: the input recording for repeat and reverse holds 130 s and the delay
// line 32 s; both are sized in prepare only. The delay line is never cleared
// in one sweep on the audio thread: a "clear" marks it empty by counting the
// samples written since, and reads further back than that count give silence.

#include "effects/core/DspHelpers.h"
#include "effects/pitch/PitchEffects.h"
#include "engine/core/ProgramFlags.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The order here must match the rows of djFxParams, because the same index goes to getParam and to
// paramInfo. A new parameter needs its enumerator and its row at the same position.
enum Param
{
    pFilter,
    pResonance,
    pWobble,
    pWobbleRate,
    pWobbleDepth,
    pGater,
    pGaterRate,
    pGaterDepth,
    pRepeat,
    pRepeatLength,
    pReverse,
    pReverseLength,
    pCrushAmount,
    pCrush,
    pPadMode,
    pMix,
    pChorus,
    pChorusRate,
    pChorusDepth,
    pFlanger,
    pFlangerRate,
    pFlangerDepth,
    pDelay,
    pDelayTime,
    pDelayFeedback,
    pReverb,
    pReverbSize,
    pReverbAmount,
    pPhaser,
    pPhaserRate,
    pPhaserDepth,
    numDjFxParams
};

// The choice index also selects the entry of beatValueBeats, so the names and that table must keep
// the same order: index 2 is "1/8", half a beat.
constexpr const char* beatValues = "1/2|1/4|1/8|1/8T|1/16|1/16T|1/32|1/32T|1/64|1/128|1 bar|2 bars|4 bars|8 bars|16 bars|32 bars|64 bars";
constexpr const char* offOn = "Off|On";

// Rows without a centre carry their minimum there (no skew).
// clang-format off
const std::array<ParamInfo, numDjFxParams> djFxParams { {
    { "Filter", -100.0f, 100.0f, 0.0f, "", 0.0f, 0, "FILTER", 1.0f, nullptr, -1, 0 },
    { "Resonance", 0.0f, 100.0f, 30.0f, "%", 0.0f, 0, "FILTER", 1.0f, nullptr, -1, 0 },
    { "Wobble", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "WOBBLE", 1.0f, offOn, -1, 0 },
    { "Wobble Rate", 0.0f, 16.0f, 2.0f, "", 0.0f, 0, "WOBBLE", 1.0f, beatValues, -1, 0 },
    { "Wobble Depth", 0.0f, 100.0f, 70.0f, "%", 0.0f, 0, "WOBBLE", 1.0f, nullptr, -1, 0 },
    { "Gater", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "GATER", 1.0f, offOn, -1, 0 },
    { "Gater Rate", 0.0f, 16.0f, 4.0f, "", 0.0f, 0, "GATER", 1.0f, beatValues, -1, 0 },
    { "Gater Depth", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "GATER", 1.0f, nullptr, -1, 0 },
    { "Repeat", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "REPEAT", 1.0f, offOn, -1, 0 },
    { "Repeat Length", 0.0f, 16.0f, 2.0f, "", 0.0f, 0, "REPEAT", 1.0f, beatValues, -1, 0 },
    { "Reverse", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "REVERSE", 1.0f, offOn, -1, 0 },
    { "Reverse Length", 0.0f, 16.0f, 1.0f, "", 0.0f, 0, "REVERSE", 1.0f, beatValues, -1, 0 },
    { "Crush Amount", 0.0f, 100.0f, 50.0f, "%", 0.0f, 0, "CRUSH", 1.0f, nullptr, -1, 0 },
    { "Crush", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "CRUSH", 1.0f, offOn, -1, 0 },
    { "Pad Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "PADS", 1.0f, "Hold|Latch", -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "OUTPUT", 1.0f, nullptr, -1, 0 },
    { "Chorus", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "CHORUS", 1.0f, offOn, -1, 0 },
    { "Chorus Rate", 0.0f, 16.0f, 0.0f, "", 0.0f, 0, "CHORUS", 1.0f, beatValues, -1, 0 },
    { "Chorus Depth", 0.0f, 100.0f, 60.0f, "%", 0.0f, 0, "CHORUS", 1.0f, nullptr, -1, 0 },
    { "Flanger", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "FLANGER", 1.0f, offOn, -1, 0 },
    { "Flanger Rate", 0.0f, 16.0f, 1.0f, "", 0.0f, 0, "FLANGER", 1.0f, beatValues, -1, 0 },
    { "Flanger Depth", 0.0f, 100.0f, 70.0f, "%", 0.0f, 0, "FLANGER", 1.0f, nullptr, -1, 0 },
    { "Delay", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "DELAY", 1.0f, offOn, -1, 0 },
    { "Delay Time", 0.0f, 16.0f, 2.0f, "", 0.0f, 0, "DELAY", 1.0f, beatValues, -1, 0 },
    { "Delay Feedback", 0.0f, 100.0f, 50.0f, "%", 0.0f, 0, "DELAY", 1.0f, nullptr, -1, 0 },
    { "Reverb", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "REVERB", 1.0f, offOn, -1, 0 },
    { "Reverb Size", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "REVERB", 1.0f, "Small|Medium|Large", -1, 0 },
    { "Reverb Amount", 0.0f, 100.0f, 50.0f, "%", 0.0f, 0, "REVERB", 1.0f, nullptr, -1, 0 },
    { "Phaser", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "PHASER", 1.0f, offOn, -1, 0 },
    { "Phaser Rate", 0.0f, 16.0f, 1.0f, "", 0.0f, 0, "PHASER", 1.0f, beatValues, -1, 0 },
    { "Phaser Depth", 0.0f, 100.0f, 70.0f, "%", 0.0f, 0, "PHASER", 1.0f, nullptr, -1, 0 },
} };
// clang-format on

/** Length in beats (quarter notes) of each beat value. */
constexpr std::array<float, 17> beatValueBeats { 2.0f, 1.0f, 0.5f, 1.0f / 3.0f, 0.25f, 1.0f / 6.0f, 0.125f, 1.0f / 12.0f, 0.0625f,
                                                 0.03125f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f, 128.0f, 256.0f };

// The smoothed mixes approach zero without landing on it at once, so an effect counts as off when
// its mix is no larger than this.
constexpr float tiny = 0.0001f;

// Rounds a choice parameter to the nearest index and looks up its beats. Out-of-range values go to
// the nearest end and a NaN or infinity gives index 0, so 2.9 reads entry 3, a third of a beat,
// and NaN gives 2 beats.
float beatsOf (float v)
{
    const long index = std::isfinite (v) ? std::lround (v) : 0;
    return beatValueBeats[(size_t) std::clamp<long> (index, 0, 16)];
}

float finiteOr (float v, float fallback) { return std::isfinite (v) ? v : fallback; }

// Uses floor rather than truncation, so LFO phases stay continuous for negative beat positions:
// -0.25 gives 0.75.
double frac (double x) { return x - std::floor (x); }

/** Index modulo a positive length, never negative. */
int wrapIndex (int64_t index, int length)
{
    // The remainder takes the sign of the dividend in C++, so -3 with length 10 gives -3 and is
    // lifted to 7.
    const int64_t r = index % length;
    return (int) (r < 0 ? r + length : r);
}

/** Trapezoidal state-variable filter coefficients (32-bit, as the sound was tuned). */
struct SvfCoefficients
{
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f, k = 2.0f;

    // The cutoff is held at 0.45 of the sample rate because the tangent grows without bound
    // towards half the rate; at 44100 Hz a request for 20000 Hz becomes 19845 Hz. Lower damping
    // gives a stronger resonance.
    static SvfCoefficients make (double cutoffHz, float damping, double sampleRate)
    {
        const float g = (float) std::tan (pi * std::min (cutoffHz, 0.45 * sampleRate) / sampleRate);
        SvfCoefficients c;
        c.k = damping;
        c.a1 = 1.0f / (1.0f + g * (g + damping));
        c.a2 = g * c.a1;
        c.a3 = g * c.a2;
        return c;
    }
};

struct SvfOut
{
    float low, high;
};

// Advances one channel by one sample. s1 and s2 are that channel's memory and must not be shared
// between channels. Band and low are both computed from the old state before either state is
// updated.
SvfOut runSvf (const SvfCoefficients& c, float x, float& s1, float& s2)
{
    const float d = x - s2;
    const float band = c.a1 * s1 + c.a2 * d;
    const float low = s2 + c.a2 * s1 + c.a3 * d;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;
    return { low, x - c.k * band - low };
}

// Each chunk takes two passes. The first runs repeat or reverse, crush, gater, wobble, chorus,
// flanger, phaser and the DJ filter sample by sample; the second adds the delay and builds the
// reverb send. The reverb and the dry/wet mix come last. Positions, mixes and filter states live
// in members, so they carry on across chunks and blocks.
class DjFx final : public InsertEffect
{
public:
    DjFx() { reverb.setSampleRate (44100.0); }

    int typeCode() const override { return 116; }
    juce::String name() const override { return "DJ FX"; }
    int numParams() const override { return numDjFxParams; }
    const ParamInfo* paramInfo (int index) const override { return &djFxParams[(size_t) index]; }
    bool hasVisual() const override { return false; }

    void prepare (double newSampleRate, int maximumBlock) override
    {
        sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 48000.0;
        loopLength = std::max (1024, (int) (130.0 * sampleRate));
        // 50 ms covers the longest modulated delays, which are 22 ms in the chorus and 7.2 ms in
        // the flanger.
        modLength = std::max (256, (int) (0.05 * sampleRate));
        delayLength = std::max (1024, (int) (32.0 * sampleRate));
        chunkSize = std::max (64, maximumBlock);
        resize (loopRing, loopLength);
        resize (chorusRing, modLength);
        resize (flangerRing, modLength);
        resize (delayLine, delayLength);
        resize (dryBlock, chunkSize);
        resize (sendBlock, chunkSize);
        reverb.setSampleRate (sampleRate);
        reset();
    }

    // The loop ring and the delay line keep their old samples here; zeroing filled and delayFilled
    // is what makes that content count as unrecorded. The short modulation rings have no such
    // counter and are cleared outright.
    void reset() override
    {
        writePos = 0;
        filled = 0;
        repeatCount = 0;
        reverseCount = 0;
        crushHold = 0;
        repeatWasOn = reverseWasOn = false;
        gateGain = 1.0f;
        crushHeld = { 0.0f, 0.0f };
        // A negative cutoff means that there is none yet, so the next wobble sample starts at its
        // target instead of gliding there.
        wobbleCutoff = -1.0f;
        filterState.fill (0.0f);
        wobbleState.fill (0.0f);
        chorusRing.clear();
        flangerRing.clear();
        modWritePos = 0;
        delayWritePos = 0;
        delayFilled = 0;
        chorusMix = flangerMix = delayMix = reverbMix = 0.0f;
        flangerFeedback = { 0.0f, 0.0f };
        phaserMix = 0.0f;
        phaserFeedback = { 0.0f, 0.0f };
        for (auto& s : phaserState)
            s = { 0.0f, 0.0f };
        reverb.reset();
    }

    // Leaves the audio untouched until prepare has set the lengths. Clock and tempo are read once
    // per call, so all chunks of a block share one time base; a tempo that is not finite counts as
    // 120. At 120 bpm and 48 kHz a beat is 24000 samples.
    void process (float* left, float* right, int n) override
    {
        if (n <= 0 || loopLength <= 0)
            return;
        const double beat0 = ProgramFlags::beatPosition.load (std::memory_order_relaxed);
        const float tempo = ProgramFlags::programTempo.load (std::memory_order_relaxed);
        const double bpm = std::clamp ((double) finiteOr (tempo, 120.0f), 20.0, 400.0);
        const double samplesPerBeat = sampleRate * 60.0 / bpm;
        // dryBlock and sendBlock hold chunkSize samples, so a longer block is split: with a chunk
        // size of 512, 1200 samples run as 512, 512 and 176. Each chunk's beat is moved on by the
        // samples already done.
        for (int done = 0; done < n;)
        {
            const int k = std::min (chunkSize, n - done);
            processChunk (left + done, right + done, k, (std::isfinite (beat0) ? beat0 : 0.0) + done / samplesPerBeat, samplesPerBeat);
            done += k;
        }
    }

private:
    // An unchanged size leaves the buffer alone, contents included, so repeated prepare calls with
    // the same settings do not reallocate.
    static void resize (juce::AudioBuffer<float>& buffer, int length)
    {
        if (buffer.getNumSamples() != length || buffer.getNumChannels() != 2)
        {
            buffer.setSize (2, length);
            buffer.clear();
        }
    }

    // NaN fails the comparison and so reads as off.
    bool on (int index) const { return getParam (index) > 0.5f; }
    float percent (int index, float fallback) const { return std::clamp (finiteOr (getParam (index), fallback), 0.0f, 100.0f) / 100.0f; }

    // Lengths stay between 16 samples and the limit. At 48 kHz and 120 bpm half a beat is 12000
    // samples, while 64 bars at 20 bpm would last 768 s and is cut to what the ring can hold.
    int lengthInSamples (float beats, double samplesPerBeat, int limit) const
    {
        const double samples = std::trunc (beats * samplesPerBeat);
        return samples < 16.0 ? 16 : (int) std::min (samples, (double) limit);
    }

    /** Reads a modulation ring at a fractional delay behind modWritePos. */
    float readModRing (const float* ring, double delaySamples) const
    {
        // Callers write the current sample at modWritePos first and advance it after reading, so a
        // delay of 0 would mean the current sample. With position 10 and a delay of 28.8 the
        // result is -18.8: the samples at -19 and -18 are wrapped and weighted 0.8 and 0.2.
        const double position = modWritePos - delaySamples;
        const double whole = std::floor (position);
        const float f = (float) (position - whole);
        const float a = ring[wrapIndex ((int64_t) whole, modLength)];
        const float b = ring[wrapIndex ((int64_t) whole + 1, modLength)];
        return a + (b - a) * f;
    }

    // n must not exceed chunkSize. Parameters are read once here and stay fixed for the chunk,
    // while switches and LFOs are smoothed or evaluated per sample below.
    void processChunk (float* left, float* right, int n, double beat0, double samplesPerBeat)
    {
        const int fade = std::max (1, (int) (0.003 * sampleRate));
        // Both are the share of the remaining distance covered per sample: c4 moves the gate gain,
        // c20 the effect mixes.
        const float c4 = (float) (1.0 - dsp::onePoleCoefficient (0.004, sampleRate));
        const float c20 = (float) (1.0 - dsp::onePoleCoefficient (0.02, sampleRate));

        const bool repeatOn = on (pRepeat), reverseOn = on (pReverse);
        const int repeatLen = lengthInSamples (beatsOf (getParam (pRepeatLength)), samplesPerBeat, loopLength - 1);
        const int reverseLen = lengthInSamples (beatsOf (getParam (pReverseLength)), samplesPerBeat, loopLength - 1);
        // On the switch-on edge only, the loop start is set repeatLen samples behind the write
        // position, or at the oldest recorded sample if fewer exist. Recording stops while repeat
        // is on, so this stretch is not overwritten.
        if (repeatOn && ! repeatWasOn)
        {
            repeatStart = wrapIndex ((int64_t) writePos + loopLength - std::min (filled, repeatLen), loopLength);
            repeatCount = 0;
        }
        if (reverseOn && ! reverseWasOn)
        {
            reverseStart = writePos;
            reverseCount = 0;
        }
        repeatWasOn = repeatOn;
        reverseWasOn = reverseOn;

        const bool crushOn = on (pCrush);
        const float crushAmount = crushOn ? percent (pCrushAmount, 50.0f) : 0.0f;
        // The rounding step doubles for each thirteenth of the amount: 1.0 gives 0.25 and 0.5
        // gives about 0.0028. Zero marks the crusher as inactive and also protects the division by
        // quantum below.
        const float quantum = crushOn && crushAmount > 0.001f ? std::exp2 (13.0f * crushAmount - 15.0f) : 0.0f;
        // Counts the extra samples for which a crushed value is kept: amount 0.5 gives 6, so each
        // value lasts 7 samples, and amount 1 gives 24.
        const int holdLength = (int) (24.0f * crushAmount * crushAmount);

        const bool gaterOn = on (pGater);
        const double gateBeats = beatsOf (getParam (pGaterRate));
        const float gateClosed = 1.0f - percent (pGaterDepth, 100.0f);

        const bool wobbleOn = on (pWobble);
        const double wobbleBeats = beatsOf (getParam (pWobbleRate));
        // Lowest point of the wobble sweep: 200 Hz at full depth, about 605 Hz at 70 %, and 8000
        // Hz at zero depth, where it equals the top and nothing sweeps.
        const double minCut = 8000.0 * std::pow (0.025, (double) percent (pWobbleDepth, 70.0f));

        const float filterValue = std::clamp (finiteOr (getParam (pFilter), 0.0f), -100.0f, 100.0f);
        // Knob values from -2 to 2 are a dead zone in which the filter is bypassed. Beyond it t
        // runs from 0 to 1, so a value of 51 or -51 gives 0.5.
        const float t = std::clamp ((std::abs (filterValue) - 2.0f) / 98.0f, 0.0f, 1.0f);
        const bool filterActive = filterValue > 2.0f || filterValue < -2.0f;
        const bool filterLowPass = filterValue < -2.0f;
        // Resonance 0 gives a damping of 2, 30 gives 1.43 and 100 gives 0.1. It stays above zero,
        // so the filter does not reach self-oscillation.
        const float damping = 2.0f - 0.019f * (percent (pResonance, 30.0f) * 100.0f);
        // Both sweeps are exponential in t: turning left lowers the low-pass from 20000 to 80 Hz,
        // turning right raises the high-pass from 20 to 8000 Hz.
        const SvfCoefficients djFilter = SvfCoefficients::make (filterLowPass ? 20000.0 * std::pow (0.004, (double) t) : 20.0 * std::pow (400.0, (double) t),
                                                                damping, sampleRate);

        const double chorusBeats = beatsOf (getParam (pChorusRate));
        const float dc = percent (pChorusDepth, 60.0f);
        // One flanger sweep lasts four times the chosen value, so "1/4" takes four beats. The
        // phaser does the same.
        const double flangerBeats = 4.0 * beatsOf (getParam (pFlangerRate));
        const float df = percent (pFlangerDepth, 70.0f);
        const double phaserBeats = 4.0 * beatsOf (getParam (pPhaserRate));
        const float dp = percent (pPhaserDepth, 70.0f);
        // Ratio of the phaser's highest to its lowest sweep frequency. From 200 Hz it reaches
        // about 491 Hz at zero depth and 4000 Hz at full depth.
        const double phaserRatio = std::pow (20.0, 0.3 + 0.7 * dp);
        const bool chorusOn = on (pChorus), flangerOn = on (pFlanger), phaserOn = on (pPhaser);

        const bool delayOn = on (pDelay);
        const int delaySamples = lengthInSamples (beatsOf (getParam (pDelayTime)), samplesPerBeat, delayLength - 1);
        // Maps 0 to 100 % onto 0.15 to 0.85. Staying below one makes the echoes die away at every
        // setting.
        const float feedback = 0.15f + 0.007f * (percent (pDelayFeedback, 50.0f) * 100.0f);

        const bool reverbOn = on (pReverb);
        const float sizeValue = finiteOr (getParam (pReverbSize), 1.0f);
        const long size = std::lround (sizeValue);
        const float sendGain = 0.25f + 0.0075f * (percent (pReverbAmount, 50.0f) * 100.0f);
        juce::Reverb::Parameters reverbParams;
        reverbParams.roomSize = size < 1 ? 0.45f : (size == 1 ? 0.72f : 0.92f);
        reverbParams.damping = 0.45f;
        // The reverb returns only its wet signal, because the unprocessed part is still in the
        // output and the wet part is added to it later.
        reverbParams.wetLevel = 1.0f;
        reverbParams.dryLevel = 0.0f;
        reverbParams.width = 1.0f;
        reverbParams.freezeMode = 0.0f;
        reverb.setParameters (reverbParams);

        const float mix = percent (pMix, 100.0f);

        float* loopL = loopRing.getWritePointer (0);
        float* loopR = loopRing.getWritePointer (1);
        float* chorusL = chorusRing.getWritePointer (0);
        float* chorusR = chorusRing.getWritePointer (1);
        float* flangerL = flangerRing.getWritePointer (0);
        float* flangerR = flangerRing.getWritePointer (1);
        float* dryL = dryBlock.getWritePointer (0);
        float* dryR = dryBlock.getWritePointer (1);

        for (int j = 0; j < n; ++j)
        {
            const double beat = beat0 + j / samplesPerBeat;
            float y[2] { left[j], right[j] };
            // Taken before any effect touches the sample, since the output overwrites the same
            // buffers and the final mix needs the input.
            dryL[j] = y[0];
            dryR[j] = y[1];

            if (repeatOn)
            {
                // With 16 or fewer recorded samples there is nothing useful to loop and the input
                // passes through.
                if (filled > 16)
                {
                    const int len = std::min (filled, repeatLen);
                    const int p = (int) (repeatCount % len);
                    const int at = wrapIndex ((int64_t) repeatStart + p, loopLength);
                    y[0] = loopL[at];
                    y[1] = loopR[at];
                    // Half the loop is the upper limit, so the faded start and the tail it is
                    // blended with cannot overlap: a 16-sample loop uses 8 samples.
                    const int loopFade = std::min (fade, len / 2);
                    if (repeatCount >= len && p < loopFade)
                    {
                        const float w = (float) p / (float) loopFade;
                        const int tailAt = wrapIndex ((int64_t) repeatStart + len + p - loopFade, loopLength);
                        y[0] = w * y[0] + (1.0f - w) * loopL[tailAt];
                        y[1] = w * y[1] + (1.0f - w) * loopR[tailAt];
                    }
                    ++repeatCount;
                }
            }
            else
            {
                loopL[writePos] = y[0];
                loopR[writePos] = y[1];
                writePos = writePos + 1 == loopLength ? 0 : writePos + 1;
                filled = std::min (filled + 1, loopLength);
                if (reverseOn && filled >= 17)
                {
                    // Leaves out one recorded sample so that the backward read stays within what
                    // has been written, and is at least 16 because of the check above.
                    const int rl = std::min (filled - 1, reverseLen);
                    // When a segment ends, or its length was shortened below the current count,
                    // the next one starts at the newest sample. Each segment thus plays the latest
                    // input backwards while recording goes on.
                    if (reverseCount >= rl)
                    {
                        reverseStart = writePos;
                        reverseCount = 0;
                    }
                    const int at = wrapIndex ((int64_t) reverseStart - 1 - reverseCount, loopLength);
                    // Gain rises from zero at the segment's first sample and falls to zero at its
                    // last, which hides the jump between segments. With a 144-sample fade, sample
                    // 72 has gain 0.5.
                    const float window = std::min (1.0f, (float) std::min (rl - 1 - reverseCount, reverseCount) / (float) fade);
                    y[0] = loopL[at] * window;
                    y[1] = loopR[at] * window;
                    ++reverseCount;
                }
            }

            if (quantum > 0.0f)
            {
                if (crushHold > 0)
                {
                    y[0] = crushHeld[0];
                    y[1] = crushHeld[1];
                    --crushHold;
                }
                else
                {
                    for (int c = 0; c < 2; ++c)
                        y[c] = quantum * std::round (y[c] / quantum);
                    // The rounded pair is stored and repeated until crushHold runs out, which
                    // lowers the effective sample rate. With a quantum of 0.25, an input of 0.3 is
                    // held as 0.25.
                    crushHeld = { y[0], y[1] };
                    crushHold = holdLength;
                }
            }

            if (gaterOn)
            {
                // The gate is open for the first half of each period and drops to gateClosed for
                // the second. With a period of 0.25 beats, beat 10.2 is at phase 0.8 and so
                // closed. The glide softens both edges.
                const float target = frac (beat / gateBeats) < 0.5 ? 1.0f : gateClosed;
                gateGain += (target - gateGain) * c4;
                y[0] *= gateGain;
                y[1] *= gateGain;
            }
            else
            {
                // The gain drifts back to one while the gater is off, so that the next switch-on
                // starts from an open gate.
                gateGain += (1.0f - gateGain) * c4;
            }

            if (wobbleOn)
            {
                const double shape = 0.5 - 0.5 * std::cos (2.0 * pi * frac (beat / wobbleBeats));
                // The cutoff moves in equal ratios rather than equal steps: halfway between 200
                // and 8000 Hz is about 1265 Hz.
                const float fc = (float) (minCut * std::pow (8000.0 / minCut, shape));
                wobbleCutoff = wobbleCutoff < 0.0f ? fc : wobbleCutoff + (fc - wobbleCutoff) * 0.02f;
                const auto coefficients = SvfCoefficients::make (wobbleCutoff, 0.6f, sampleRate);
                y[0] = runSvf (coefficients, y[0], wobbleState[0], wobbleState[1]).low;
                y[1] = runSvf (coefficients, y[1], wobbleState[2], wobbleState[3]).low;
            }
            else
            {
                wobbleCutoff = -1.0f;
            }

            chorusMix += ((chorusOn ? 1.0f : 0.0f) - chorusMix) * c20;
            flangerMix += ((flangerOn ? 1.0f : 0.0f) - flangerMix) * c20;
            // Both rings are written while either effect is audible, because they share
            // modWritePos; writing only one would leave gaps in the other. The flanger ring takes
            // the signal before the chorus is blended in.
            if (chorusMix > tiny || flangerMix > tiny)
            {
                chorusL[modWritePos] = y[0];
                chorusR[modWritePos] = y[1];
                flangerL[modWritePos] = y[0] + flangerFeedback[0];
                flangerR[modWritePos] = y[1] + flangerFeedback[1];
                if (chorusMix > tiny)
                {
                    const double s = std::sin (2.0 * pi * frac (beat / chorusBeats));
                    const double msToSamples = sampleRate / 1000.0;
                    // The channels sweep in opposite directions, which widens the image: at full
                    // depth and the LFO's peak, left reads 22 ms back and right 10 ms.
                    const float wetL = readModRing (chorusL, (16.0 + 6.0 * dc * s) * msToSamples);
                    const float wetR = readModRing (chorusR, (16.0 - 6.0 * dc * s) * msToSamples);
                    const float amount = chorusMix * 0.5f * (0.3f + 0.7f * dc);
                    y[0] += (wetL - y[0]) * amount;
                    y[1] += (wetR - y[1]) * amount;
                }
                if (flangerMix > tiny)
                {
                    // The triangle is 1 at the start of a sweep and 0 at its middle, so the delay
                    // goes from 0.6 ms up to 7.2 ms at full depth and back.
                    const double tri = std::abs (2.0 * frac (beat / flangerBeats) - 1.0);
                    const double delay = (0.6 + (1.0 - tri) * (0.6 + 6.0 * df)) * sampleRate / 1000.0;
                    const float wetL = readModRing (flangerL, delay);
                    const float wetR = readModRing (flangerR, delay);
                    // Scaling by the mix lets the feedback fade with the effect, and the clamp
                    // bounds what goes back into the ring.
                    flangerFeedback[0] = std::clamp (wetL * 0.75f * df * flangerMix, -2.0f, 2.0f);
                    flangerFeedback[1] = std::clamp (wetR * 0.75f * df * flangerMix, -2.0f, 2.0f);
                    y[0] += (wetL - y[0]) * 0.5f * flangerMix;
                    y[1] += (wetR - y[1]) * 0.5f * flangerMix;
                }
                else
                {
                    flangerFeedback = { 0.0f, 0.0f };
                }
                modWritePos = modWritePos + 1 == modLength ? 0 : modWritePos + 1;
            }

            phaserMix += ((phaserOn ? 1.0f : 0.0f) - phaserMix) * c20;
            if (phaserMix > tiny)
            {
                const double shape = 0.5 - 0.5 * std::cos (2.0 * pi * frac (beat / phaserBeats));
                const double f = std::min (200.0 * std::pow (phaserRatio, shape), 0.45 * sampleRate);
                const float g = (float) std::tan (pi * f / sampleRate);
                const float c = (g - 1.0f) / (g + 1.0f);
                for (int ch = 0; ch < 2; ++ch)
                {
                    // Six first-order all-pass stages in series change only the phase. Blending
                    // their output with the input, in equal parts at full mix, makes the notches.
                    float x = y[ch] + phaserFeedback[(size_t) ch];
                    for (auto& stage : phaserState)
                    {
                        // The output must come from the old state, and the new state then needs
                        // that output, so these two statements cannot be swapped.
                        const float out = c * x + stage[(size_t) ch];
                        stage[(size_t) ch] = x - c * out;
                        x = out;
                    }
                    phaserFeedback[(size_t) ch] = std::clamp (x * 0.6f * dp * phaserMix, -2.0f, 2.0f);
                    y[ch] += (x - y[ch]) * 0.5f * phaserMix;
                }
            }
            else
            {
                phaserFeedback = { 0.0f, 0.0f };
            }

            if (filterActive)
            {
                const auto l = runSvf (djFilter, y[0], filterState[0], filterState[1]);
                const auto r = runSvf (djFilter, y[1], filterState[2], filterState[3]);
                y[0] = filterLowPass ? l.low : l.high;
                y[1] = filterLowPass ? r.low : r.high;
            }

            left[j] = y[0];
            right[j] = y[1];
        }

        // Delay and reverb send on the output of the chain.
        const bool delayRuns = delayOn || delayMix > tiny || delayTail > 0;
        // The tail counters keep delay and reverb running after their switch goes off, so that
        // they can ring out. Both decisions are made once, before the loop moves the mixes.
        const bool reverbIdle = ! reverbOn && reverbMix <= tiny && reverbTail <= 0;
        float* lineL = delayLine.getWritePointer (0);
        float* lineR = delayLine.getWritePointer (1);
        float* sendL = sendBlock.getWritePointer (0);
        float* sendR = sendBlock.getWritePointer (1);
        for (int j = 0; j < n; ++j)
        {
            delayMix += ((delayOn ? 1.0f : 0.0f) - delayMix) * c20;
            reverbMix += ((reverbOn ? 1.0f : 0.0f) - reverbMix) * c20;
            if (delayRuns)
            {
                // delaySamples is at most delayLength - 1, so the read never lands on the slot
                // about to be written.
                const int readAt = wrapIndex ((int64_t) delayWritePos - delaySamples, delayLength);
                // Samples older than the last clear read as silence.
                const bool written = delaySamples <= delayFilled;
                const float eL = written ? lineL[readAt] : 0.0f;
                const float eR = written ? lineR[readAt] : 0.0f;
                // Each line is fed from the opposite channel and the opposite echo, so repeats
                // alternate between the sides. Only the input is scaled by delayMix, so switching
                // off stops new sound while old echoes continue. Both writes must come before the
                // echoes are added to left and right, or they would enter the lines twice.
                lineL[delayWritePos] = std::clamp (0.7f * delayMix * right[j] + feedback * eR, -4.0f, 4.0f);
                lineR[delayWritePos] = std::clamp (0.7f * delayMix * left[j] + feedback * eL, -4.0f, 4.0f);
                delayWritePos = delayWritePos + 1 == delayLength ? 0 : delayWritePos + 1;
                delayFilled = std::min (delayFilled + 1, delayLength);
                left[j] += 0.8f * eL;
                right[j] += 0.8f * eR;
            }
            // The send is taken after the delay, so echoes are reverberated too.
            sendL[j] = reverbMix * sendGain * left[j];
            sendR[j] = reverbMix * sendGain * right[j];
        }

        if (! reverbIdle)
        {
            // Works in place: the send buffers go in as the reverb's input and come back holding
            // its wet output.
            reverb.processStereo (sendL, sendR, n);
            for (int j = 0; j < n; ++j)
            {
                left[j] += 0.7f * sendL[j];
                right[j] += 0.7f * sendR[j];
            }
        }

        // While the delay is on, the counter is reloaded with 8 seconds of samples; once off, it
        // falls by each chunk's length.
        delayTail = delayOn ? (int) (8.0 * sampleRate) : std::max (0, delayTail - n);
        if (! delayRuns && delayWritePos != 0)
        {
            delayWritePos = 0;
            delayFilled = 0;
        }
        reverbTail = reverbOn ? (int) (6.0 * sampleRate) : std::max (0, reverbTail - n);

        if (mix < 1.0f)
            for (int j = 0; j < n; ++j)
            {
                left[j] = dryL[j] + (left[j] - dryL[j]) * mix;
                right[j] = dryR[j] + (right[j] - dryR[j]) * mix;
            }

        // Clearing the state of an inactive filter makes it start from silence next time instead
        // of ringing with old audio.
        if (! filterActive)
            filterState.fill (0.0f);
        if (! wobbleOn)
            wobbleState.fill (0.0f);
        if (! repeatOn)
            repeatCount = 0;
    }

    double sampleRate = 48000.0;
    juce::AudioBuffer<float> loopRing;
    int loopLength = 0;
    // writePos is the next slot to write, and filled counts the recorded samples up to loopLength,
    // bounding how far back repeat and reverse may read.
    int writePos = 0, filled = 0;
    int repeatStart = 0, reverseStart = 0, reverseCount = 0;
    // Grows for as long as repeat is held; 32 bits would overflow after about 12 hours at 48 kHz.
    int64_t repeatCount = 0;
    int crushHold = 0;
    bool repeatWasOn = false, reverseWasOn = false;
    float gateGain = 1.0f;
    std::array<float, 2> crushHeld {};
    float wobbleCutoff = -1.0f;
    // Entries 0 and 1 are the left channel's two filter states, 2 and 3 the right channel's.
    std::array<float, 4> filterState {}, wobbleState {};
    juce::AudioBuffer<float> chorusRing, flangerRing, delayLine, dryBlock, sendBlock;
    int modLength = 0, modWritePos = 0;
    int delayLength = 0, delayWritePos = 0, delayFilled = 0;
    int chunkSize = 64;
    int delayTail = 0, reverbTail = 0;
    float chorusMix = 0.0f, flangerMix = 0.0f, delayMix = 0.0f, reverbMix = 0.0f;
    std::array<float, 2> flangerFeedback {};
    float phaserMix = 0.0f;
    std::array<float, 2> phaserFeedback {};
    // Indexed by stage first, then by channel.
    std::array<std::array<float, 2>, 6> phaserState {};
    juce::Reverb reverb;
};
} // namespace

// DjFx is in the unnamed namespace, so other source files can create it only through this
// function.
int createDjFx (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<DjFx> (out);
}
