// Shots of the effect visualisations (fx.visual.CODE): each display alone at
// 300 x 150 after two seconds of a realistic signal through its effect:
// speech-like bursts for the dynamics and the de-esser, a drum loop for the
// reverbs and the delay, a music bed keyed by speech for the ducking, a sung
// phrase for the pitch displays, a feedback tone over speech for the Feedback
// Killer, mains hum under speech for the Hum Remover and music (a chord over
// the drum loop) for the modulation, colour and utility displays. The
// display is painted thirty times a second along the way, as on screen, so
// the displays that keep a history of their own fill it.

#include "tools/uishot/UiShotRegistry.h"

#include "effects/registry/EffectRegistry.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/editors/EffectVisuals.h"

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int seconds = 2;

/** A repeatable noise source (shots draw the same picture every run). */
struct Noise
{
    uint32_t state = 0x2545f491u;
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (state & 0xffffffu) / 8388608.0f - 1.0f;
    }
};

enum class Signal
{
    speech,
    drums,
    musicKeyedBySpeech,
    music,
    sung,
    feedbackOverSpeech,
    humUnderSpeech
};

/** Syllables of a voice at about 4 a second, in phrases with pauses, with an "s" at some syllable ends.
    With intonation the voice's pitch swings 25 Hz about its 140 Hz. */
float speechAt (double t, Noise& noise, float& previous, bool intonation = false)
{
    const auto phrase = std::fmod (t + 0.15, 1.3); // the shot's last block falls inside a syllable
    if (phrase > 1.0)
        return 0.0f;
    const auto syllable = std::sin (juce::MathConstants<double>::twoPi * 3.7 * phrase);
    const auto env = (float) std::max (0.0, syllable) * (float) std::max (0.0, syllable);
    const auto p = juce::MathConstants<double>::twoPi * 140.0 * t
                   - (intonation ? 25.0 / 0.9 * std::cos (juce::MathConstants<double>::twoPi * 0.9 * t) : 0.0);
    const auto voiced = (float) (std::sin (p) + 0.5 * std::sin (2.0 * p) + 0.3 * std::sin (3.0 * p)) * 0.35f * env;
    const auto n = noise.next();
    const auto hiss = (n - previous) * 0.2f;
    previous = n;
    const auto sibilant = std::fmod (phrase * 3.7, 1.0) > 0.35 && std::fmod (phrase * 3.7, 1.0) < 0.5 && phrase > 0.5;
    return voiced + (sibilant ? hiss : 0.0f);
}

/** A kick on every beat at 120 BPM, a snare on two and four, hats on the eighths. */
float drumsAt (double t, Noise& noise, float& previous)
{
    const auto beat = std::fmod (t, 0.5);
    const auto bar = std::fmod (t, 2.0);
    const auto kick = (float) (std::sin (juce::MathConstants<double>::twoPi * (50.0 + 80.0 * std::exp (-beat / 0.03)) * beat) * std::exp (-beat / 0.15)) * 0.8f;
    const auto n = noise.next();
    const auto snareTime = std::fmod (bar, 1.0) - 0.5;
    const auto snare = snareTime >= 0.0 ? n * (float) std::exp (-snareTime / 0.08) * 0.45f : 0.0f;
    const auto hat = (n - previous) * (float) std::exp (-std::fmod (t, 0.25) / 0.02) * 0.2f;
    previous = n;
    return kick + snare + hat;
}

float musicAt (double t)
{
    const auto w = juce::MathConstants<double>::twoPi * t;
    return (float) (std::sin (220.0 * w) + std::sin (277.18 * w) + std::sin (329.63 * w)) * 0.15f;
}

/** A phrase sung on A3 C4 D4 E4 D4 C4, each note with a little vibrato and a breath between notes. */
float sungAt (double t)
{
    static constexpr double notes[] = { 57.0, 60.0, 62.0, 64.0, 62.0, 60.0 };
    const auto position = std::fmod (t + 0.2, 2.4) / 0.4; // the shot's last block falls inside a note
    const auto index = std::min ((int) position, 5);
    const auto within = position - index;
    if (within > 0.9)
        return 0.0f;
    const auto hz = 440.0 * std::pow (2.0, (notes[index] - 69.0) / 12.0);
    // Vibrato of 0.4 % at 5.5 Hz: the phase is the integral of the swinging frequency.
    const auto phase = juce::MathConstants<double>::twoPi * hz * t - hz * 0.004 / 5.5 * std::cos (juce::MathConstants<double>::twoPi * 5.5 * t);
    const auto env = (float) std::min ({ within / 0.08, (0.9 - within) / 0.1, 1.0 });
    double v = 0.0;
    for (int k = 1; k <= 6; ++k)
        v += std::sin (phase * k) / (k * k);
    return (float) v * 0.3f * env;
}

class VisualShot : public juce::Component
{
public:
    VisualShot (std::unique_ptr<InsertEffect> fx, Signal signal) : effect (std::move (fx))
    {
        if (effect == nullptr)
            return;
        effect->prepare (rate, block);
        effect->allocateMeteringBuffers();
        visual = createEffectVisual (*effect);
        if (visual == nullptr)
            return;
        addAndMakeVisible (*visual);
        setSize (300, 150);
        play (signal);
    }

    void resized() override
    {
        if (visual != nullptr)
            visual->setBounds (getLocalBounds());
    }

private:
    void play (Signal signal)
    {
        juce::Image scratch (juce::Image::ARGB, 300, 150, true);
        Noise noise;
        float previous = 0.0f;
        std::vector<float> left (block), right (block), keyL (block), keyR (block);
        const int blocks = (int) (seconds * rate) / block;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block; ++i)
            {
                const auto t = (double) (b * block + i) / rate;
                float s = 0.0f;
                if (signal == Signal::speech)
                    s = speechAt (t, noise, previous);
                else if (signal == Signal::drums)
                    s = drumsAt (t, noise, previous);
                else if (signal == Signal::music)
                    s = musicAt (t) + 0.5f * drumsAt (t, noise, previous);
                else if (signal == Signal::sung)
                    s = sungAt (t);
                else if (signal == Signal::feedbackOverSpeech)
                {
                    // A ring building up at 1.5 kHz (a whole bin of the killer's analysis) over the last second.
                    const auto swell = t < 1.0 ? 0.0 : std::min (0.0005 * std::exp (8.0 * (t - 1.0)), 0.3);
                    s = speechAt (t, noise, previous, true) + (float) (swell * std::sin (juce::MathConstants<double>::twoPi * 64.0 * rate / 2048.0 * t));
                }
                else if (signal == Signal::humUnderSpeech)
                {
                    const auto w = juce::MathConstants<double>::twoPi * 50.0 * t;
                    s = speechAt (t, noise, previous, true) + (float) (0.05 * std::sin (w) + 0.03 * std::sin (3.0 * w) + 0.015 * std::sin (5.0 * w));
                }
                else
                {
                    s = musicAt (t);
                    keyL[(size_t) i] = keyR[(size_t) i] = speechAt (t, noise, previous);
                }
                left[(size_t) i] = s;
                right[(size_t) i] = s * 0.9f;
            }
            const auto keyed = signal == Signal::musicKeyedBySpeech;
            effect->processMetered (left.data(), right.data(), keyed ? keyL.data() : nullptr, keyed ? keyR.data() : nullptr, block);
            if (b % 3 == 0) // about thirty paints a second
            {
                juce::Graphics g (scratch);
                visual->paintEntireComponent (g, false);
            }
        }
    }

    std::unique_ptr<InsertEffect> effect;
    std::unique_ptr<juce::Component> visual;
};

std::unique_ptr<InsertEffect> effectOf (int code)
{
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    if (fx == nullptr && (code == 41 || code == 53)) // made only inside the Channel Strip: the composite's placeholder
        for (int kind = 0; kind < numEffectKinds && fx == nullptr; ++kind)
            if (effectKindTypeCode (kind) == code)
                createEffectByKind (fx, kind);
    return fx;
}

Signal signalFor (int code)
{
    switch (code)
    {
        case 5:
        case 6:
        case 38:
        case 40:
        case 41:
            return Signal::drums;
        case 29:
            return Signal::musicKeyedBySpeech;
        case 55:
        case 56:
            return Signal::sung;
        case 54:
            return Signal::feedbackOverSpeech;
        case 51:
            return Signal::humUnderSpeech;
        case 7:
        case 18:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26:
        case 27:
        case 39:
        case 52:
        case 53:
        case 60:
            return Signal::music;
        default:
            return Signal::speech;
    }
}

const bool visualShots = []
{
    for (int code : { 2, 4, 5, 6, 7, 9, 10, 11, 16, 18, 21, 22, 23, 24, 25, 26, 27, 29, 38, 39, 40, 41, 51, 52, 53, 54, 55, 56, 60 })
        uishot::registerShot ({ "fx.visual." + juce::String (code), { 300, 150 }, uishot::Placement::fill, [code]
                                { return std::make_unique<VisualShot> (effectOf (code), signalFor (code)); } });
    return true;
}();
} // namespace
