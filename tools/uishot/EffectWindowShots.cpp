// Shots of the effect window's content: the parametric EQ and 32-band EQ
// editors playing a signal, the EQ node's type-in box
// (fx.eq-node-entry), a frame too narrow for its preset bar
// (fx.window-narrow), and the frame around the factory's editor of every
// built-in effect (fx.window.CODE) at the size its window opens at, with a
// preset name and a bypassed slot on a few; the two tallest also as they open
// on a 1366 x 768 screen (fx.window-1366.CODE).

#include "tools/uishot/UiShotRegistry.h"

#include "effects/registry/EffectRegistry.h"
#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/GlassPopup.h"
#include "ui/editors/Eq32Editor.h"
#include "ui/editors/EqEditor.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
using uishot::Placement;

/** Owns the effect and the component showing it; the component goes first. */
class Holder : public juce::Component
{
public:
    explicit Holder (std::unique_ptr<InsertEffect> fx) : effect (std::move (fx)) {}

    void hold (std::unique_ptr<juce::Component> c)
    {
        child = std::move (c);
        addAndMakeVisible (*child);
        setSize (child->getWidth(), child->getHeight());
    }

    void resized() override
    {
        if (child != nullptr)
            child->setBounds (getLocalBounds());
    }

    std::unique_ptr<InsertEffect> effect;
    std::unique_ptr<juce::Component> child;
    bool bypassed = false;
};

std::unique_ptr<Holder> holderFor (int code)
{
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    auto holder = std::make_unique<Holder> (std::move (fx));
    if (holder->effect != nullptr)
    {
        holder->effect->prepare (48000.0, 512);
        holder->effect->allocateMeteringBuffers();
    }
    return holder;
}

/** Runs a few blocks of a chord with some noise through the effect. */
void play (InsertEffect& fx, int blocks)
{
    juce::Random random (7);
    std::vector<float> left (512), right (512);
    for (int b = 0; b < blocks; ++b)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            const auto t = (float) (b * 512 + (int) i) / 48000.0f;
            const auto s = 0.3f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * t)
                           + 0.15f * std::sin (juce::MathConstants<float>::twoPi * 1320.0f * t);
            left[i] = s + (random.nextFloat() - 0.5f) * 0.05f;
            right[i] = 0.8f * s + (random.nextFloat() - 0.5f) * 0.05f;
        }
        fx.processMetered (left.data(), right.data(), left.data(), right.data(), (int) left.size());
    }
}

std::unique_ptr<juce::Component> eqShot()
{
    auto holder = holderFor (3);
    auto& fx = *holder->effect;
    fx.setParamClamped (EqBandParams::of (2).gain, 4.5f);
    fx.setParamClamped (EqBandParams::of (4).gain, -3.0f);
    fx.setParamClamped (0, 1.0f);
    auto editor = std::make_unique<EqEditor> (fx);
    editor->stopTimer();
    editor->selectBand (2);
    // The analyser's smoothing settles over a few dozen ticks of the chord.
    for (int i = 0; i < 40; ++i)
    {
        play (fx, 2);
        editor->timerCallback();
    }
    holder->hold (std::move (editor));
    return holder;
}

std::unique_ptr<juce::Component> eq32Shot()
{
    auto holder = holderFor (33);
    auto& fx = *holder->effect;
    // A smile: lows and highs raised, the middle lowered a little.
    for (int b = 0; b < Eq32Editor::numBands; ++b)
    {
        const float t = ((float) b - 15.5f) / 15.5f;
        fx.setParamClamped (b, 7.0f * t * t - 2.5f);
    }
    auto editor = std::make_unique<Eq32Editor> (fx);
    editor->stopTimer();
    for (int i = 0; i < 40; ++i)
    {
        play (fx, 2);
        editor->timerCallback();
    }
    editor->syncFromEffect (true);
    holder->hold (std::move (editor));
    return holder;
}

/** The type-in box of a parametric band's node, in its glass popup. */
std::unique_ptr<juce::Component> nodeEntryShot()
{
    auto box = std::make_unique<NodeEntryBox> (true);
    box->setup (box->freqLabel, box->freqEditor, tr ("Freq Hz"), "800");
    box->setup (box->gainLabel, box->gainEditor, tr ("Gain dB"), "3.0");
    box->setSize (200, 50);
    return GlassPopup::makeUnlaunched (std::move (box));
}

std::unique_ptr<juce::Component> frameShot (int code, int width, int userWidth = 1920, int userHeight = 1050)
{
    auto holder = holderFor (code);
    if (holder->effect == nullptr)
        return std::make_unique<juce::Component>();
    auto& fx = *holder->effect;
    play (fx, 12);
    if (code % 3 == 0)
        fx.presetName = "Lead Vocal";
    holder->bypassed = code % 5 == 0;
    auto* h = holder.get();
    auto editor = createEffectEditor (fx);
    // An editor whose own timer follows the played signal (a face's level glow falls a step a
    // tick) takes one step, not as many as the wait before the picture happens to allow.
    if (auto* ticking = dynamic_cast<juce::Timer*> (editor.get()))
    {
        ticking->stopTimer();
        ticking->timerCallback();
    }
    auto frame = std::make_unique<BypassFrame> (
        std::move (editor), &fx, [h]
        { return h->bypassed; },
        [h] (bool b)
        { h->bypassed = b; });
    frame->stopTimer();
    frame->timerCallback();
    if (width > 0)
        frame->setSize (width, frame->getHeight());
    else if (frame->naturalWidth > 0 && frame->naturalHeight > 0)
    {
        // The size the window opens at on the user area (1920 x 1050 unless said).
        const double s = std::max (0.6, std::min ({ (double) userWidth / frame->naturalWidth, 1.28,
                                                    (userHeight - BypassFrame::barHeight - 40.0) / frame->naturalHeight }));
        // Below natural size the editor scrolls at natural size, in a window as wide as it.
        const int width = s < 1.0 ? std::min (frame->naturalWidth + frame->getLookAndFeel().getDefaultScrollbarWidth(), userWidth)
                                  : (int) std::lround (frame->naturalWidth * s);
        frame->setSize (width, (int) std::lround (frame->naturalHeight * s) + BypassFrame::barHeight);
    }
    holder->hold (std::move (frame));
    return holder;
}

const uishot::Registration eq ({ "fx.eq-editor", { 712, 388 }, Placement::window, eqShot });
const uishot::Registration nodeEntry ({ "fx.eq-node-entry", { 212, 62 }, Placement::window, nodeEntryShot });
const uishot::Registration eq32 ({ "fx.eq32-editor", { 1048, 511 }, Placement::window, eq32Shot });
const uishot::Registration narrow ({ "fx.window-narrow", { 226, 300 }, Placement::window, []
                                     { return frameShot (4, 226); } });

// The tallest windows as they open on a 1366 x 768 screen: in a scrolling frame at natural size.
const uishot::Registration stripGSmall ({ "fx.window-1366.42", { 700, 700 }, Placement::window, []
                                          { return frameShot (42, 0, 1366, 768); } });
const uishot::Registration suiteSmall ({ "fx.window-1366.115", { 700, 700 }, Placement::window, []
                                         { return frameShot (115, 0, 1366, 768); } });

const bool windowShots = []
{
    for (const auto& row : insertEffectTypes())
    {
        if (row.create == nullptr)
            continue;
        const auto code = row.code;
        uishot::registerShot ({ "fx.window." + juce::String (code), { 700, 400 }, Placement::window, [code]
                                { return frameShot (code, 0); } });
    }
    return true;
}();
} // namespace
