// Shots of the envelope shaper's and the harmoniser's editors on rendered
// audio: the shaper's Pump curve turned into a staircase by a Steps run with
// one bent segment added, key-triggered by a kick loop and stopped mid-cycle
// (fx.envshaper-editor); the harmoniser after three seconds of a sung-like
// tone a little above A4, two voices and the key detected
// (fx.harmonizer-editor).

#include "tools/uishot/EffectEditorHolder.h"
#include "tools/uishot/UiShotRegistry.h"

#include "effects/registry/EffectRegistry.h"
#include "ui/editors/EnvShaperEditor.h"
#include "ui/editors/HarmonizerEditor.h"

#include <cmath>

namespace
{
using uishot::Placement;

constexpr double rate = 48000.0;
constexpr int block = 512;

using Holder = uishot::EffectEditorHolder;

/** Plays seconds of a signal through the effect, ticking the editor 30 times a second. */
template <typename Signal>
void play (InsertEffect& fx, juce::Timer& editor, double seconds, Signal signal)
{
    std::vector<float> left (block), right (block);
    const auto blocks = (int64_t) (seconds * rate / block);
    const double blocksPerTick = rate / block / 30.0;
    double nextTick = blocksPerTick;
    for (int64_t b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < block; ++i)
            left[(size_t) i] = right[(size_t) i] = signal (b * block + i);
        fx.processMetered (left.data(), right.data(), left.data(), right.data(), block);
        if ((double) (b + 1) >= nextTick)
        {
            editor.timerCallback();
            nextTick += blocksPerTick;
        }
    }
}

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, bool down)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::ModifierKeys mods (down ? juce::ModifierKeys::leftButtonModifier : 0);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

std::unique_ptr<juce::Component> envShaperShot()
{
    auto holder = std::make_unique<Holder> (20);
    auto* shaper = dynamic_cast<EnvShaperEffect*> (holder->effect.get());
    if (shaper == nullptr)
        return holder;
    shaper->setParamClamped (0, 1.0f);
    auto editor = std::make_unique<EnvShaperEditor> (*shaper);
    editor->stopTimer();
    auto& view = editor->curveView;
    editor->presetButtons[1]->onClick();

    // A Steps run over the middle columns.
    editor->toolButtons[4].setToggleState (true, juce::dontSendNotification);
    editor->toolButtons[4].onClick();
    const auto at = [&view] (float x, float level)
    { return juce::Point<float> (view.screenX (x), view.screenY (level)); };
    view.mouseDown (mouseAt (view, at (2.5f / 8.0f, 0.45f), true));
    view.mouseDrag (mouseAt (view, at (3.5f / 8.0f, 0.7f), true));
    view.mouseDrag (mouseAt (view, at (4.5f / 8.0f, 0.55f), true));
    view.mouseUp (mouseAt (view, at (4.5f / 8.0f, 0.55f), false));

    // A node added in the sixth column, pulled down, and the segment after it bent upwards.
    editor->toolButtons[0].setToggleState (true, juce::dontSendNotification);
    editor->toolButtons[0].onClick();
    view.grid = 0;
    const auto added = at (0.69f, view.valueAt (0.69f));
    view.mouseDoubleClick (mouseAt (view, added, false));
    view.mouseDown (mouseAt (view, added, true));
    view.mouseDrag (mouseAt (view, at (0.69f, 0.5f), true));
    view.mouseUp (mouseAt (view, at (0.69f, 0.5f), false));
    for (size_t s = 0; s + 1 < view.nodes.size(); ++s)
        if (! view.nodes[s].hold && std::abs (view.nodes[s].x - 0.69f) < 0.01f)
        {
            const auto handle = view.handlePosition ((int) s);
            view.mouseDown (mouseAt (view, handle, true));
            view.mouseDrag (mouseAt (view, handle - juce::Point<float> (0.0f, 25.0f), true));
            view.mouseUp (mouseAt (view, handle - juce::Point<float> (0.0f, 25.0f), false));
        }
    editor->snapButton.onClick();

    // A kick on every beat at 120 BPM, stopped halfway through a beat.
    play (*shaper, *editor, 2.25, [] (int64_t n)
          {
              const double t = (double) n / rate;
              const double beat = std::fmod (t, 0.5);
              return (float) (0.8 * std::exp (-beat * 18.0) * std::sin (juce::MathConstants<double>::twoPi * (50.0 + 90.0 * std::exp (-beat * 30.0)) * beat)
                              + 0.01 * std::sin (juce::MathConstants<double>::twoPi * 660.0 * t)); });
    holder->hold (std::move (editor));
    return holder;
}

std::unique_ptr<juce::Component> harmonizerShot()
{
    auto holder = std::make_unique<Holder> (17);
    auto* harmonizer = dynamic_cast<HarmonizerEffect*> (holder->effect.get());
    if (harmonizer == nullptr)
        return holder;
    auto editor = std::make_unique<HarmonizerEditor> (*harmonizer);
    editor->stopTimer();
    // A sung-like tone at A4 + 30 cents: a few falling harmonics and a slow, shallow vibrato.
    const double f0 = 440.0 * std::pow (2.0, 0.30 / 12.0);
    double phase = 0.0;
    play (*harmonizer, *editor, 3.0, [&phase, f0] (int64_t n)
          {
              const double t = (double) n / rate;
              phase += juce::MathConstants<double>::twoPi * f0 * (1.0 + 0.002 * std::sin (juce::MathConstants<double>::twoPi * 5.0 * t)) / rate;
              double v = 0.0;
              for (int h = 1; h <= 6; ++h)
                  v += std::sin (phase * h) * 0.35 / h;
              return (float) v; });
    holder->hold (std::move (editor));
    return holder;
}

const uishot::Registration envShaper ({ "fx.envshaper-editor", { 780, 520 }, Placement::window, envShaperShot });
const uishot::Registration harmonizer ({ "fx.harmonizer-editor", { 983, 433 }, Placement::window, harmonizerShot });
} // namespace
