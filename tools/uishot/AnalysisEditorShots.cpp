// Shots of the analysis and channel strip editors playing rendered audio: the
// spectrum of pink noise with a 1 kHz tone, peaks held from a louder passage
// and the read-out at the tone (fx.spectrum-editor), the tempo detector locked
// on a click track (fx.tempo-editor), and the strip G panel with its
// compressor and de-esser working on a voice-like signal, an LF shelf and an
// HMF bell (fx.stripg-editor).

#include "tools/uishot/EffectEditorHolder.h"
#include "tools/uishot/UiShotRegistry.h"

#include "effects/registry/EffectRegistry.h"
#include "ui/editors/FrequencyAnalyserEditor.h"
#include "ui/editors/StripGEditor.h"
#include "ui/editors/TempoDetectEditor.h"

#include <cmath>
#include <functional>

namespace
{
using uishot::Placement;

constexpr double rate = 48000.0;
constexpr int block = 512;

using Holder = uishot::EffectEditorHolder;

/** Plays seconds of a signal (sample index to left and right) through the effect, ticking the
    editor 30 times a second of audio. */
void play (InsertEffect& fx, juce::Timer& editor, double seconds, const std::function<std::pair<float, float> (int64_t)>& signal, int64_t& n)
{
    std::vector<float> left (block), right (block);
    const auto blocks = (int64_t) (seconds * rate / block);
    const double blocksPerTick = rate / block / 30.0;
    double nextTick = blocksPerTick;
    for (int64_t b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < block; ++i, ++n)
            std::tie (left[(size_t) i], right[(size_t) i]) = signal (n);
        fx.processMetered (left.data(), right.data(), left.data(), right.data(), block);
        if ((double) (b + 1) >= nextTick)
        {
            editor.timerCallback();
            nextTick += blocksPerTick;
        }
    }
}

/** Pink noise over a fixed generator. */
struct Pink
{
    float next()
    {
        state = state * 1664525u + 1013904223u;
        const float white = (float) (state >> 8) / 8388608.0f - 1.0f;
        b0 = 0.99886f * b0 + white * 0.0555179f;
        b1 = 0.99332f * b1 + white * 0.0750759f;
        b2 = 0.96900f * b2 + white * 0.1538520f;
        b3 = 0.86650f * b3 + white * 0.3104856f;
        b4 = 0.55000f * b4 + white * 0.5329522f;
        b5 = -0.7616f * b5 - white * 0.0168980f;
        const float pink = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362f) * 0.11f;
        b6 = white * 0.115926f;
        return pink;
    }
    uint32_t state = 2024u;
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
};

std::unique_ptr<juce::Component> spectrumShot()
{
    auto holder = std::make_unique<Holder> (14);
    auto* spectrum = dynamic_cast<SpectrumEffect*> (holder->effect.get());
    if (spectrum == nullptr)
        return holder;
    auto editor = std::make_unique<SpectrumEditor> (*spectrum);
    editor->stopTimer();
    Pink pink;
    int64_t n = 0;
    const auto signal = [&pink] (float level)
    {
        return [&pink, level] (int64_t i)
        {
            const float tone = 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / rate);
            const float x = level * (pink.next() + tone);
            return std::make_pair (x, 0.9f * x);
        };
    };
    play (*spectrum, *editor, 1.5, signal (1.0f), n);
    play (*spectrum, *editor, 2.0, signal (0.25f), n); // the peaks of the louder passage stay
    editor->hoverX = (int) editor->frequencyX (1000.0f);
    holder->hold (std::move (editor));
    return holder;
}

std::unique_ptr<juce::Component> tempoShot()
{
    auto holder = std::make_unique<Holder> (12);
    auto& fx = *holder->effect;
    auto editor = std::make_unique<TempoDetectEditor> (fx);
    editor->stopTimer();
    int64_t n = 0;
    // A click every half second (120 BPM) with a little decay, stopped just after a beat.
    play (
        fx, *editor, 12.02, [] (int64_t i)
        {
              const auto phase = i % 24000;
              const float click = phase < 480 ? 0.8f * std::exp (-(float) phase / 60.0f) * (float) std::sin ((double) phase * 0.9) : 0.0f;
              return std::make_pair (click, click); },
        n);
    holder->hold (std::move (editor));
    return holder;
}

std::unique_ptr<juce::Component> stripGShot()
{
    auto holder = std::make_unique<Holder> (42);
    auto* strip = dynamic_cast<StripGEffect*> (holder->effect.get());
    if (strip == nullptr)
        return holder;
    auto& fx = *holder->effect;
    fx.setParamClamped (9, -30.0f); // Comp Thresh
    fx.setParamClamped (12, 6.0f); // Comp Makeup
    fx.setParamClamped (37, 1.0f); // De-esser In
    fx.setParamClamped (45, -42.0f); // Des Thresh
    fx.setParamClamped (2, 80.0f); // HPF
    fx.setParamClamped (13, 4.0f); // LF Gain
    fx.setParamClamped (15, 1.0f); // LF Shelf
    fx.setParamClamped (19, 3.5f); // HMF Gain
    fx.setParamClamped (20, 2500.0f);
    fx.setParamClamped (5, -60.0f); // Exp Thresh
    auto editor = std::make_unique<StripGEditor> (*strip);
    editor->stopTimer();
    Pink hiss;
    int64_t n = 0;
    // A voice-like signal: a buzzing 140 Hz source through two formants, in syllables, with
    // bursts of hiss (the sibilants the de-esser catches).
    play (
        fx, *editor, 3.0, [&hiss] (int64_t i)
        {
              const double t = (double) i / rate;
              const double syllable = std::fmod (t, 0.32) / 0.32;
              const double envelope = std::sin (juce::MathConstants<double>::pi * syllable);
              double voice = 0.0;
              for (int h = 1; h <= 24; ++h)
              {
                  const double f = 140.0 * h;
                  const double formant = std::exp (-std::pow ((f - 700.0) / 250.0, 2.0)) + 0.6 * std::exp (-std::pow ((f - 2200.0) / 400.0, 2.0));
                  voice += formant * std::sin (juce::MathConstants<double>::twoPi * f * t) / h;
              }
              const bool sibilant = std::fmod (t, 0.96) > 0.8;
              const double s = 0.5 * envelope * voice + (sibilant ? 0.6 * hiss.next() : 0.0);
              return std::make_pair ((float) s, (float) s); },
        n);
    holder->hold (std::move (editor));
    return holder;
}

const uishot::Registration spectrum ({ "fx.spectrum-editor", { 966, 358 }, Placement::window, spectrumShot });
const uishot::Registration tempo ({ "fx.tempo-editor", { 715, 123 }, Placement::window, tempoShot });
const uishot::Registration stripG ({ "fx.stripg-editor", { 720, 946 }, Placement::window, stripGShot });
} // namespace
