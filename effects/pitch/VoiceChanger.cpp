// Voice Changer (type code 55): shifts the pitch and the formants of a voice
// with the pitch corrector core, then adds the robot (pitch flattened to one
// note), whisper (band-limited noise following the dry envelope) and drive or
// radio colourings. Eight characters preset the controls; the user's Pitch,
// Formant, Robot and Whisper are added to the character's values. The
// shifted voice is mono; the dry signal is delayed by the same latency.

#include "effects/core/Biquad.h"
#include "effects/core/DspHelpers.h"
#include "effects/core/VectorMath.h"
#include "effects/pitch/PitchCorrectorCore.h"
#include "effects/pitch/PitchEffects.h"
#include "effects/pitch/PitchParams.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace
{
// The order must match the rows of voiceChangerParams, because each value is used as an index into
// that array through getParam and paramInfo. numVoiceChangerParams stays last, as it sizes the
// array and is the count given to the host.
enum Param
{
    pCharacter,
    pPitch,
    pFormant,
    pRobot,
    pWhisper,
    pGlide,
    pRange,
    pMix,
    pOutput,
    numVoiceChangerParams
};

// clang-format off
const std::array<ParamInfo, numVoiceChangerParams> voiceChangerParams { {
    { "Character", 0.0f, 7.0f, 0.0f, "", 0.0f, 0, "CHARACTER", 1.0f, "Custom|Deep|Kid|Robot|Monster|Whisper|Radio|Alien", -1, 0 },
    { "Pitch", -12.0f, 12.0f, 0.0f, "st", 0.0f, 1, "VOICE", 0.0f, nullptr, -1, 0 },
    { "Formant", -12.0f, 12.0f, 0.0f, "st", 0.0f, 1, "VOICE", 0.0f, nullptr, -1, 0 },
    { "Robot", 0.0f, 100.0f, 0.0f, "%", 0.0f, 0, "EXTRAS", 0.0f, nullptr, -1, 0 },
    { "Whisper", 0.0f, 100.0f, 0.0f, "%", 0.0f, 0, "EXTRAS", 0.0f, nullptr, -1, 0 },
    { "Glide", 0.0f, 200.0f, 40.0f, "ms", 0.0f, 0, "EXTRAS", 0.0f, nullptr, -1, 0 },
    { "Range", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "QUALITY", 1.0f, "Low (65 Hz)|Mid (90 Hz)|High (140 Hz)", -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Output", -24.0f, 12.0f, 0.0f, "dB", 0.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
} };
// clang-format on

enum class Colouring
{
    none,
    drive,
    radio
};

struct VoiceCharacter
{
    // Pitch and formant are in semitones, robot and whisper in percent, the same units as the user
    // controls they are added to.
    float pitch, formant, robot, whisper;
    Colouring colouring;
};

// The rows follow the order of the Character choice names, since the rounded Character value
// indexes this array directly.
const std::array<VoiceCharacter, 8> voiceCharacters { {
    { 0, 0, 0, 0, Colouring::none }, // Custom
    { -5, -3, 0, 0, Colouring::none }, // Deep
    { 5, 4, 0, 0, Colouring::none }, // Kid
    { 0, 0, 100, 0, Colouring::none }, // Robot
    { -9, -6, 0, 0, Colouring::drive }, // Monster
    { 0, 0, 0, 100, Colouring::none }, // Whisper
    { 0, 0, 0, 0, Colouring::radio }, // Radio
    { 3, 8, 0, 0, Colouring::none }, // Alien
} };

using pitchfx::roundedClamp;

// Has to run before std::clamp, which hands a NaN straight back because its comparisons are all
// false.
float finiteOr (float v, float fallback) { return std::isfinite (v) ? v : fallback; }

class VoiceChanger final : public InsertEffect
{
public:
    int typeCode() const override { return 55; }
    juce::String name() const override { return "Voice Changer"; }
    int numParams() const override { return numVoiceChangerParams; }
    const ParamInfo* paramInfo (int index) const override { return &voiceChangerParams[(size_t) index]; }
    bool hasVisual() const override { return false; }

    int latencySamples() const override
    {
        // Reads the Range parameter itself rather than the core's current range, so a changed
        // Range shows in the latency even before process() has applied it.
        return PitchShiftCore::latencyFor (rate.load (std::memory_order_relaxed), roundedClamp (getParam (pRange), 0, 2));
    }

    void prepare (double newSampleRate, int) override
    {
        // A zero, negative, infinite or NaN rate falls back to 48000, so the filter designs and
        // the core never see an unusable rate.
        const double r = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 48000.0;
        rate.store (r);
        pcCore.prepare (r);
        pcCore.setRange (roundedClamp (getParam (pRange), 0, 2));
        reset();
    }

    void reset() override
    {
        pcCore.reset();
        // Minus one marks both smoothers as unset. Real targets are never negative, so the next
        // process() call starts them at their targets instead of fading in.
        smoothedMix = -1.0f;
        smoothedGain = -1.0f;
        envelope = 0.0f;
        noiseState = 12345u;
        for (auto* f : { &noiseBand, &radioHigh, &radioLow })
            f->reset();
        // Makes the next process() call design the three filters again. As prepare() ends in
        // reset(), this is how a new sample rate reaches them.
        filtersDesigned = false;
        reductionDb().exchange (0.0f);
    }

    void process (float* left, float* right, int n) override
    {
        if (! pcCore.isPrepared() || n <= 0)
        {
            reductionDb().store (0.0f, std::memory_order_relaxed);
            return;
        }

        // Runs before anything reads the input, because one NaN would stay in the envelope and the
        // recursive filters until the next reset().
        dsp::zeroNonFinite (left, n);
        dsp::zeroNonFinite (right, n);
        const float inputPeak = std::max (dsp::blockPeak (left, n), dsp::blockPeak (right, n));
        // What is stored here is the linear input peak limited to 0..1, not a decibel figure.
        reductionDb().store (std::clamp (inputPeak, 0.0f, 1.0f), std::memory_order_relaxed);

        const int range = roundedClamp (getParam (pRange), 0, 2);
        if (range != pcCore.rangeIndex)
            pcCore.setRange (range);

        const auto& character = voiceCharacters[(size_t) roundedClamp (getParam (pCharacter), 0, 7)];
        // Only the user's part is limited, so the sum can pass an octave: Monster (-9) with Pitch
        // at -12 gives -21 semitones. Pitch and robot are members because the shift callback below
        // reaches them through this.
        pitch = character.pitch + std::clamp (finiteOr (getParam (pPitch), 0.0f), -12.0f, 12.0f);
        const float formant = character.formant + std::clamp (finiteOr (getParam (pFormant), 0.0f), -12.0f, 12.0f);
        // Here the sum is limited: the Robot character (100) plus a user value of 50 gives 150,
        // which ends as 1.0.
        robot = std::clamp ((character.robot + finiteOr (getParam (pRobot), 0.0f)) * 0.01f, 0.0f, 1.0f);
        const float whisper = std::clamp ((character.whisper + finiteOr (getParam (pWhisper), 0.0f)) * 0.01f, 0.0f, 1.0f);
        const float mixTarget = std::clamp (finiteOr (getParam (pMix), 100.0f) * 0.01f, 0.0f, 1.0f);
        const float outputDb = std::min (finiteOr (getParam (pOutput), 0.0f), 12.0f);
        // Decibels to linear gain: 0 dB gives 1, -6 dB about 0.5 and the 12 dB ceiling about 3.98.
        // At -100 dB or less the gain is exactly zero.
        const float gainTarget = outputDb <= -100.0f ? 0.0f : std::pow (10.0f, outputDb * 0.05f);
        if (smoothedMix < 0.0f)
            smoothedMix = mixTarget;
        if (smoothedGain < 0.0f)
            smoothedGain = gainTarget;

        const double r = rate.load (std::memory_order_relaxed);
        if (! filtersDesigned)
        {
            noiseBand.setCoefficients (dsp::rbj::bandPass (3000.0, r, 0.5));
            radioHigh.setCoefficients (dsp::rbj::highPass (400.0, r));
            radioLow.setCoefficients (dsp::rbj::lowPass (3400.0, r));
            filtersDesigned = true;
        }
        const float envelopeCoefficient = (float) dsp::onePoleCoefficient (0.01, r);

        PitchShiftCore::VoiceParams params;
        params.formantSemitones = formant;
        params.glideMs = std::clamp (finiteOr (getParam (pGlide), 40.0f), 0.0f, 200.0f);
        params.unvoicedGain = 0.6f;
        params.fixedGrain = true;

        // Works in pieces of at most chunkSize samples, the number the core handles per call, so a
        // host block may be of any length. The last piece is simply shorter.
        for (int done = 0; done < n;)
        {
            const int k = std::min (PitchCorrectorCore::chunkSize, n - done);
            float* l = left + done;
            float* rr = right + done;
            for (int i = 0; i < k; ++i)
                pcCore.monoIn[(size_t) i] = (l[i] + rr[i]) * 0.5f;
            pcCore.core.gateDb = -50.0f;
            // For a voiced frame the shift equals pitch + robot * (48 - note). With pitch 0 and a
            // detected note of 55, robot 1 gives -7 and lands on 48, while robot 0.5 gives -3.5
            // and lands halfway, on 51.5. Full robot still follows Pitch: at +5 the fixed note
            // becomes 53. Unvoiced frames have no note to aim from and are left unshifted.
            pcCore.processChunk (k, params, [this] (PitchShiftCore::Frame& f)
                                 { f.shift[0] = f.voiced ? (1.0f - robot) * pitch + robot * (48.0f + pitch - f.note) : 0.0f; });

            for (int i = 0; i < k; ++i)
            {
                float dl, dr;
                // Called for every sample, even at full wet, to keep the delay line moving. It
                // takes l[i] and rr[i] before they are overwritten below.
                pcCore.delayDry (l[i], rr[i], dl, dr);
                // Each sample closes 0.2 % of the remaining distance, a time constant of about 500
                // samples: roughly 10 ms at 48 kHz and half that at 96 kHz.
                smoothedGain += (gainTarget - smoothedGain) * 0.002f;
                smoothedMix += (mixTarget - smoothedMix) * 0.002f;
                // Follows the delayed dry signal, so the noise level lines up in time with the
                // shifted voice. It also runs while whisper is zero, so noise that is switched on
                // starts at the current level.
                envelope += (1.0f - envelopeCoefficient) * ((std::abs (dl) + std::abs (dr)) * 0.5f - envelope);
                float voice = pcCore.voiceOut[(size_t) i];
                if (whisper > 0.0f)
                {
                    // Linear congruential generator that relies on unsigned 32-bit wraparound. The
                    // upper 24 bits are scaled to -1 up to just below 1: 0 gives -1 and 8388608
                    // gives 0.
                    noiseState = noiseState * 1664525u + 1013904223u;
                    const float u = (float) (noiseState >> 8) * (1.0f / 8388608.0f) - 1.0f;
                    const float band = (float) noiseBand.processSample (u);
                    // Crossfades rather than adds: at whisper 1 nothing of the shifted voice
                    // remains, only noise shaped by the envelope.
                    voice = voice * (1.0f - whisper) + band * envelope * 4.0f * whisper;
                }
                if (character.colouring == Colouring::drive)
                {
                    // The output cannot exceed 0.45 in size: a sample of 0.1 becomes about 0.13,
                    // and 1.0 about 0.448.
                    voice = std::tanh (3.0f * voice) * 0.45f;
                }
                else if (character.colouring == Colouring::radio)
                {
                    // Keeps roughly 400 to 3400 Hz, then saturates. The filters come first, so the
                    // tanh works on the narrowed band and still bounds the result to 0.8.
                    voice = (float) radioLow.processSample (radioHigh.processSample (voice));
                    voice = std::tanh (1.6f * voice) * 0.8f;
                }
                // Mix 0 gives the delayed stereo input and mix 1 the same mono voice on both
                // sides. The output gain scales the blend, so it also acts on the dry part.
                l[i] = smoothedGain * (dl + smoothedMix * (voice - dl));
                rr[i] = smoothedGain * (dr + smoothedMix * (voice - dr));
            }
            done += k;
        }
    }

private:
    // Atomic because latencySamples() may be asked for on another thread while prepare() stores a
    // new rate.
    std::atomic<double> rate { 48000.0 };
    PitchCorrectorCore pcCore;
    float envelope = 0.0f, smoothedMix = -1.0f, smoothedGain = -1.0f;
    uint32_t noiseState = 12345u;
    dsp::Biquad noiseBand, radioHigh, radioLow;
    bool filtersDesigned = false;
    // Written once per block by process() and read by the shift callback for each frame.
    float pitch = 0.0f, robot = 0.0f;
};
} // namespace

int createVoiceChanger (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<VoiceChanger> (out);
}
