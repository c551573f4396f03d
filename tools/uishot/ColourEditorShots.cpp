// Shots of the vinyl noise, sub booster, tape stop and VU meter editors: the
// turntable at 45 rpm a few ticks in (fx.vinyl-editor), the sub booster's
// Boost bell (fx.subbooster-editor), the tape stop's live dot halfway down a
// stop of rendered audio (fx.tapestop-editor), and the two needle faces near
// -3 VU on a rendered chord with the left peak lamp lit by a loud click just
// before the end (fx.vu-editor).

#include "tools/uishot/EffectEditorHolder.h"
#include "tools/uishot/UiShotRegistry.h"

#include "ui/editors/SubBoosterEditor.h"
#include "ui/editors/TapeStopEditor.h"
#include "ui/editors/VinylNoiseEditor.h"
#include "ui/editors/VuMeterEditor.h"

#include <cmath>
#include <functional>

namespace
{
using uishot::Placement;
using Holder = uishot::EffectEditorHolder;

constexpr double rate = 48000.0;
constexpr int block = 512;

/** Plays blocks of a stereo signal through the effect until done says stop (or the block limit). */
void play (InsertEffect& fx, int maxBlocks, const std::function<std::pair<float, float> (int64_t)>& signal, int64_t& n,
           const std::function<bool()>& done = {}, const std::function<void()>& perBlock = {})
{
    std::vector<float> left (block), right (block);
    for (int b = 0; b < maxBlocks; ++b)
    {
        for (int i = 0; i < block; ++i, ++n)
            std::tie (left[(size_t) i], right[(size_t) i]) = signal (n);
        fx.processMetered (left.data(), right.data(), left.data(), right.data(), block);
        if (perBlock)
            perBlock();
        if (done && done())
            return;
    }
}

float sine (double hz, int64_t n) { return (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) n / rate); }

std::unique_ptr<juce::Component> vinylShot()
{
    auto holder = std::make_unique<Holder> (45);
    auto& fx = *holder->effect;
    fx.setParamClamped (12, 1.0f); // 45 rpm
    auto editor = std::make_unique<VinylNoiseEditor> (fx);
    editor->stopTimer();
    int64_t n = 0;
    play (
        fx, 40, [] (int64_t i)
        { const float x = 0.3f * sine (220.0, i); return std::make_pair (x, x); },
        n);
    for (int tick = 0; tick < 7; ++tick)
        editor->timerCallback();
    holder->hold (std::move (editor));
    return holder;
}

std::unique_ptr<juce::Component> subBoosterShot()
{
    auto holder = std::make_unique<Holder> (68);
    auto& fx = *holder->effect;
    fx.setParamClamped (0, 1.0f); // Boost
    fx.setParamClamped (5, 75.0f);
    fx.setParamClamped (3, 60.0f);
    fx.setParamClamped (12, 1.0f); // Mono Below
    auto editor = std::make_unique<SubBoosterEditor> (fx);
    editor->stopTimer();
    int64_t n = 0;
    play (
        fx, 60, [] (int64_t i)
        { const float x = 0.4f * sine (55.0, i) + 0.2f * sine (110.0, i); return std::make_pair (x, x); },
        n);
    editor->timerCallback();
    holder->hold (std::move (editor));
    return holder;
}

std::unique_ptr<juce::Component> tapeStopShot()
{
    auto holder = std::make_unique<Holder> (46);
    auto* tapeStop = dynamic_cast<TapeStopEffect*> (holder->effect.get());
    if (tapeStop == nullptr)
        return holder;
    auto& fx = *holder->effect;
    fx.setParamClamped (3, 1.6f); // Stop Time
    auto editor = std::make_unique<TapeStopEditor> (*tapeStop);
    editor->stopTimer();
    int64_t n = 0;
    const auto music = [] (int64_t i)
    {
        const float x = 0.25f * (sine (220.0, i) + sine (277.2, i) + sine (329.6, i));
        return std::make_pair (x, x);
    };
    play (fx, 20, music, n);
    fx.setParamClamped (0, 1.0f); // STOP pressed
    int blocks = 0;
    play (
        fx, 400, music, n, [tapeStop]
        { return tapeStop->currentState() == 1 && tapeStop->currentSpeed() < 0.5f; },
        [&editor, &blocks]
        {
            if (++blocks % 3 == 0)
                editor->timerCallback();
        });
    editor->timerCallback();
    holder->hold (std::move (editor));
    return holder;
}

std::unique_ptr<juce::Component> vuShot()
{
    auto holder = std::make_unique<Holder> (43);
    auto* vu = dynamic_cast<VuMeterEffect*> (holder->effect.get());
    if (vu == nullptr)
        return holder;
    auto& fx = *holder->effect;
    auto editor = std::make_unique<VuMeterEditor> (*vu);
    editor->stopTimer();
    int64_t n = 0;
    // A C major chord at about -21 dBFS RMS (-3 VU at the -18 dBFS calibration), the right
    // side a little quieter; a loud click on the left just before the end lights its lamp.
    const auto chord = [] (int64_t i)
    {
        const float x = 0.073f * (sine (261.6, i) + sine (329.6, i) + sine (392.0, i));
        return std::make_pair (x, 0.92f * x);
    };
    double due = 0.0;
    const auto tick = [&editor, &due]
    {
        // 60 ticks to a second of audio.
        for (due += 60.0 * block / rate; due >= 1.0; due -= 1.0)
            editor->timerCallback();
    };
    play (fx, 280, chord, n, {}, tick);
    const int64_t clickAt = n + 100;
    play (
        fx, 4, [&chord, clickAt] (int64_t i)
        {
            auto s = chord (i);
            if (i >= clickAt && i < clickAt + 6)
                s.first = 0.99f;
            return s; },
        n, {}, tick);
    holder->hold (std::move (editor));
    return holder;
}

const uishot::Registration vinyl ({ "fx.vinyl-editor", { 760, 393 }, Placement::window, vinylShot });
const uishot::Registration subBooster ({ "fx.subbooster-editor", { 900, 520 }, Placement::window, subBoosterShot });
const uishot::Registration tapeStop ({ "fx.tapestop-editor", { 760, 536 }, Placement::window, tapeStopShot });
const uishot::Registration vuMeter ({ "fx.vu-editor", { 870, 424 }, Placement::window, vuShot });
} // namespace
