// Shots of the dynamics and metering editors playing rendered audio: the bus
// compressor on a drum loop (fx.buscomp-editor), the output router with one
// output on a device that is gone (fx.cableout-editor), the meter suite after
// 30 s of music (fx.metersuite-editor), the loudness meter after 20 s with
// held peaks (fx.meter-editor) and the multiband compressor on a loud
// chord with band 2 selected (fx.multiband-editor).

#include "tools/uishot/EffectEditorHolder.h"
#include "tools/uishot/UiShotRegistry.h"

#include "effects/metering/CableOut.h"
#include "effects/registry/EffectRegistry.h"
#include "platform/OutputDeviceProvider.h"
#include "ui/editors/BusCompEditor.h"
#include "ui/editors/CableOutEditor.h"
#include "ui/editors/MeterEditor.h"
#include "ui/editors/MeterSuiteEditor.h"
#include "ui/editors/MultibandCompEditor.h"

#include <cmath>

namespace
{
using uishot::Placement;

constexpr double rate = 48000.0;
constexpr int block = 512;

using Holder = uishot::EffectEditorHolder;

/** One sample of the rendered music at sample n: a kick on every beat at 120 BPM, a hat on
    the off-beats, and (with chord) an A minor chord under them; the right side a little
    quieter and wider. */
std::pair<float, float> music (int64_t n, float chordLevel, float drumLevel)
{
    const double t = (double) n / rate;
    const double beat = std::fmod (t, 0.5);
    const double kick = std::exp (-beat * 18.0) * std::sin (juce::MathConstants<double>::twoPi * (50.0 + 90.0 * std::exp (-beat * 30.0)) * beat);
    const double offBeat = std::fmod (t + 0.25, 0.5);
    const double hat = std::exp (-offBeat * 60.0) * std::sin ((double) (n * 7919 % 1000) * 0.913);
    double chord = 0.0;
    for (double f : { 220.0, 261.63, 329.63, 440.0 })
        chord += std::sin (juce::MathConstants<double>::twoPi * f * t) * 0.25;
    const double l = drumLevel * (0.9 * kick + 0.2 * hat) + chordLevel * chord;
    const double r = drumLevel * (0.9 * kick + 0.26 * hat) + chordLevel * 0.85 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t + 0.4);
    return { (float) l, (float) r };
}

/** Plays seconds of music through the effect, ticking the editor 30 (or ticksPerSecond)
    times a second of audio. */
void play (InsertEffect& fx, juce::Timer* editor, double seconds, float chordLevel, float drumLevel, int ticksPerSecond = 30)
{
    std::vector<float> left (block), right (block);
    const auto blocks = (int64_t) (seconds * rate / block);
    const double blocksPerTick = rate / block / ticksPerSecond;
    double nextTick = blocksPerTick;
    for (int64_t b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < block; ++i)
            std::tie (left[(size_t) i], right[(size_t) i]) = music (b * block + i, chordLevel, drumLevel);
        fx.processMetered (left.data(), right.data(), left.data(), right.data(), block);
        if (editor != nullptr && (double) (b + 1) >= nextTick)
        {
            editor->timerCallback();
            nextTick += blocksPerTick;
        }
    }
}

std::unique_ptr<juce::Component> busCompShot()
{
    auto holder = std::make_unique<Holder> (44);
    auto* comp = dynamic_cast<BusCompEffect*> (holder->effect.get());
    if (comp == nullptr)
        return holder;
    comp->setParamClamped (0, -8.0f);
    comp->setParamClamped (4, 3.0f);
    auto editor = std::make_unique<BusCompEditor> (*comp);
    editor->stopTimer();
    play (*comp, editor.get(), 4.0, 0.0f, 0.9f, 60);
    holder->hold (std::move (editor));
    return holder;
}

/** The device system of the router's shot: two outputs listed. */
struct ShotDevices : platform::OutputDeviceProvider
{
    juce::StringArray scanOutputDeviceNames() override { return { "Built-in Output", "Virtual Cable 1" }; }
    std::unique_ptr<juce::AudioIODevice> createOutputDevice (const juce::String&) override { return nullptr; }
};

std::unique_ptr<juce::Component> cableOutShot()
{
    auto holder = std::make_unique<Holder> (31);
    auto* sink = dynamic_cast<CableOut::Sink*> (holder->effect.get());
    if (sink == nullptr)
        return holder;
    ShotDevices devices;
    auto* previous = platform::installOutputDeviceProvider (&devices);
    sink->setDevice (1, "Stage Monitors");
    holder->effect->setParamClamped (2, -6.0f);
    holder->effect->setParamClamped (4, 40.0f);
    auto editor = std::make_unique<CableOutEditor> (*holder->effect, *sink);
    editor->stopTimer();
    platform::installOutputDeviceProvider (previous);
    holder->hold (std::move (editor));
    return holder;
}

std::unique_ptr<juce::Component> meterSuiteShot()
{
    auto holder = std::make_unique<Holder> (115);
    auto* suite = dynamic_cast<MeterSuiteEffect*> (holder->effect.get());
    if (suite == nullptr)
        return holder;
    auto editor = std::make_unique<MeterSuiteEditor> (*suite);
    editor->stopTimer();
    // The spectrogram needs a first paint to exist.
    {
        juce::Image scratch (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (scratch);
        editor->paintEntireComponent (g, false);
    }
    play (*suite, editor.get(), 30.0, 0.35f, 0.6f);
    holder->hold (std::move (editor));
    return holder;
}

std::unique_ptr<juce::Component> loudnessShot()
{
    auto holder = std::make_unique<Holder> (13);
    auto* meter = dynamic_cast<MeterEffect*> (holder->effect.get());
    if (meter == nullptr)
        return holder;
    auto editor = std::make_unique<MeterEditor> (*meter);
    editor->stopTimer();
    play (*meter, editor.get(), 19.0, 0.35f, 0.7f);
    play (*meter, editor.get(), 1.0, 0.1f, 0.2f);
    holder->hold (std::move (editor));
    return holder;
}

std::unique_ptr<juce::Component> multibandShot()
{
    auto holder = std::make_unique<Holder> (28);
    if (holder->effect == nullptr)
        return holder;
    auto editor = std::make_unique<Multiband::MultibandCompEditor> (*holder->effect);
    editor->stopTimer();
    editor->grMeter.stopTimer();
    editor->selectBand (1);
    std::vector<float> left (block), right (block);
    for (int b = 0; b < 200; ++b)
    {
        for (int i = 0; i < block; ++i)
            std::tie (left[(size_t) i], right[(size_t) i]) = music ((int64_t) b * block + i, 1.0f, 0.0f);
        holder->effect->processMetered (left.data(), right.data(), left.data(), right.data(), block);
        editor->grMeter.timerCallback();
    }
    holder->hold (std::move (editor));
    return holder;
}

const uishot::Registration busComp ({ "fx.buscomp-editor", { 440, 532 }, Placement::window, busCompShot });
const uishot::Registration cableOut ({ "fx.cableout-editor", { 600, 265 }, Placement::window, cableOutShot });
const uishot::Registration meterSuite ({ "fx.metersuite-editor", { 440, 744 }, Placement::window, meterSuiteShot });
const uishot::Registration loudness ({ "fx.meter-editor", { 819, 278 }, Placement::window, loudnessShot });
const uishot::Registration multiband ({ "fx.multiband-editor", { 760, 460 }, Placement::window, multibandShot });
} // namespace
