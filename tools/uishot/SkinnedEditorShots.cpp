// Shots of the seven compiled-in face layouts (fx.face.<name>; the bass
// contour's needle on a played bass line, the Halo after 60 ticks of a
// chord), the studio preamp on Tube with a voice-like level
// (fx.preamp-editor) and the four-band saturator with Lo-Mid soloed on a
// played mix (fx.saturator-editor).

#include "tools/uishot/EffectEditorHolder.h"
#include "tools/uishot/UiShotRegistry.h"

#include "ui/editors/FaceLayout.h"
#include "ui/editors/LayoutEditor.h"
#include "ui/editors/StudioPreampEditor.h"
#include "ui/editors/VazadOzoviEditor.h"

#include <cmath>
#include <functional>

namespace
{
using uishot::Placement;
using Holder = uishot::EffectEditorHolder;
constexpr float twoPi = 6.28318530718f;

/** Plays ticks of audio (800 samples each, a 60th of a second) through the effect, ticking the
    editor after each. */
void play (InsertEffect& fx, juce::Timer* editor, int ticks, int samplesPerTick, const std::function<float (int64_t)>& signal)
{
    std::vector<float> left ((size_t) samplesPerTick), right ((size_t) samplesPerTick);
    // Counts on across ticks, so the signal carries on at each block edge instead of starting
    // again from time zero.
    int64_t n = 0;
    for (int t = 0; t < ticks; ++t)
    {
        for (size_t i = 0; i < left.size(); ++i, ++n)
            left[i] = right[i] = signal (n);
        // Input and output are the same buffers, so the effect works in place; the loop above
        // refills them before the next tick.
        fx.processMetered (left.data(), right.data(), left.data(), right.data(), samplesPerTick);
        if (editor != nullptr)
            editor->timerCallback();
    }
}

// Four notes a second, each decaying from its start. At t = 0.6 s, t * 4 is 2.4: note index 2
// (73.42 Hz), with the envelope at exp(-2.4), about 0.09.
float bassLine (int64_t n)
{
    static const float notes[] = { 55.0f, 55.0f, 73.42f, 65.41f };
    const auto t = (float) n / 48000.0f;
    const auto note = notes[(int) (t * 4.0f) % 4];
    const auto envelope = std::exp (-6.0f * std::fmod (t * 4.0f, 1.0f));
    return 0.6f * envelope * std::sin (twoPi * note * t);
}

float chord (int64_t n)
{
    const auto t = (float) n / 48000.0f;
    return 0.2f * (std::sin (twoPi * 220.0f * t) + std::sin (twoPi * 277.18f * t) + std::sin (twoPi * 329.63f * t));
}

/** A voice-like signal: a buzzy 140 Hz tone under a syllable envelope, about -12 dBFS peaks. */
float voice (int64_t n)
{
    const auto t = (float) n / 48000.0f;
    // Swings between 0 and 1 three times a second, so the level falls to silence between
    // syllables.
    const auto syllable = 0.5f + 0.5f * std::sin (twoPi * 3.0f * t);
    float buzz = 0.0f;
    for (int h = 1; h <= 6; ++h)
        buzz += std::sin (twoPi * 140.0f * (float) h * t) / (float) h;
    return 0.12f * syllable * buzz;
}

// The bass peaks at no more than 0.3 and the chord at 0.6, so the sum stays below full scale.
float mix (int64_t n) { return 0.5f * bassLine (n) + chord (n); }

std::unique_ptr<juce::Component> faceShot (int code, const char* layout, int ticks, float (*signal) (int64_t))
{
    auto holder = std::make_unique<Holder> (code);
    if (holder->effect == nullptr)
        return holder;
    auto editor = createLayoutEditor (*holder->effect, layout);
    // The cast gives null for an editor that is not a timer. Stopping the timer leaves play() to
    // do the ticking, so the picture depends on the tick count and not on elapsed time.
    auto* timer = dynamic_cast<juce::Timer*> (editor.get());
    if (timer != nullptr)
        timer->stopTimer();
    // A null function pointer would become an empty std::function, which throws when called, so
    // faces without a signal skip playing.
    if (signal != nullptr)
        play (*holder->effect, timer, ticks, 800, signal);
    // Comes last because the move empties editor, and play() needs it through the raw timer
    // pointer.
    holder->hold (std::move (editor));
    return holder;
}

std::unique_ptr<juce::Component> preampShot()
{
    auto holder = std::make_unique<Holder> (121);
    auto& fx = *holder->effect;
    fx.setParamClamped (0, 2.0f); // Tube
    fx.setParamClamped (1, 36.0f);
    auto editor = std::make_unique<PreampUi::StudioPreampEditor> (fx);
    editor->stopTimer();
    // 45 ticks of 1600 samples end at 1.5 s, where voice() has its syllable envelope at one half,
    // so the level is not caught in a gap.
    play (fx, editor.get(), 45, 1600, voice);
    holder->hold (std::move (editor));
    return holder;
}

std::unique_ptr<juce::Component> saturatorShot()
{
    auto holder = std::make_unique<Holder> (114);
    auto& fx = *holder->effect;
    // The parameters are set before the editor is built, so it starts from an effect that already
    // holds them.
    fx.setParamClamped (14, 1.0f); // Lo-Mid Solo
    fx.setParamClamped (10, 18.0f); // Lo-Mid Drive
    fx.setParamClamped (4, 9.0f); // Low Drive
    fx.setParamClamped (21, 5.0f); // High Style: Hard Clip
    auto editor = std::make_unique<SaturatorUi::VazadOzoviEditor> (fx);
    editor->stopTimer();
    // 15 ticks of 3200 samples give one second, one full pass through the four bass notes.
    play (fx, editor.get(), 15, 3200, mix);
    holder->hold (std::move (editor));
    return holder;
}

// The lambda binds the effect code and layout name, which must belong together; zero ticks and no
// signal show the face with nothing played.
const uishot::Registration passiveEq ({ "fx.face.PassiveEq", { 1000, 490 }, Placement::window, []
                                        { return faceShot (57, "PassiveEq", 0, nullptr); } });
const uishot::Registration consoleEq ({ "fx.face.ConsoleEq", { 900, 412 }, Placement::window, []
                                        { return faceShot (72, "ConsoleEq", 0, nullptr); } });
const uishot::Registration plateReverb ({ "fx.face.PlateReverb", { 1000, 310 }, Placement::window, []
                                          { return faceShot (73, "PlateReverb", 0, nullptr); } });
const uishot::Registration bassContour ({ "fx.face.BassContour", { 1000, 330 }, Placement::window, []
                                          { return faceShot (74, "BassContour", 90, bassLine); } });
const uishot::Registration wideChorus ({ "fx.face.WideChorus", { 704, 280 }, Placement::window, []
                                         { return faceShot (80, "WideChorus", 0, nullptr); } });
const uishot::Registration digitalHall ({ "fx.face.DigitalHall", { 700, 472 }, Placement::window, []
                                          { return faceShot (81, "DigitalHall", 0, nullptr); } });
const uishot::Registration halo ({ "fx.face.Halo", { 1040, 629 }, Placement::window, []
                                   { return faceShot (106, "Halo", 60, chord); } });
const uishot::Registration preamp ({ "fx.preamp-editor", { 900, 480 }, Placement::window, preampShot });
const uishot::Registration saturator ({ "fx.saturator-editor", { 960, 700 }, Placement::window, saturatorShot });
} // namespace
