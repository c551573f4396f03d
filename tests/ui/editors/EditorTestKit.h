#pragma once

// Test kit of the dedicated editors: real effects made by code, prepared and
// fed a signal; synthetic mouse, wheel and key events handed straight to a
// component; the effect window's frame with its undo ticked by hand; the
// recording announcement sink; and the accessible value of a component read
// through its own handler (no window needed). Timers are stopped and ticked
// by hand (editor.timerCallback()). Message thread.

#include "effects/registry/EffectRegistry.h"
#include "platform/A11y.h"
#include "tests/support/Signals.h"
#include "tests/ui/controls/ControlEvents.h"
#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectEditorFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace editortest
{
/** A new effect of the code, prepared at the rate with its metering buffers (null if unknown). */
inline std::unique_ptr<InsertEffect> makePrepared (int code, double rate = 48000.0, int block = 512)
{
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    if (fx != nullptr)
    {
        fx->prepare (rate, block);
        fx->allocateMeteringBuffers();
    }
    return fx;
}

/** Waits up to 20 s for the audio thread of a test to count a block past seen (and moves seen
    on): a test that waits so before each tick overlaps its ticks with the audio thread however
    late a loaded machine schedules it. False when no block came. */
inline bool awaitBlockAfter (const std::atomic<int>& blocks, int& seen)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    while (blocks.load() == seen && juce::Time::getMillisecondCounterHiRes() < deadline)
        std::this_thread::yield();
    const bool processed = blocks.load() > seen;
    seen = blocks.load();
    return processed;
}

/** Runs a stereo signal (the same on both sides) through the effect in blocks of at most 512. */
inline void feed (InsertEffect& fx, const std::vector<float>& mono)
{
    std::vector<float> l (512), r (512);
    for (size_t at = 0; at < mono.size(); at += 512)
    {
        const auto n = std::min ((size_t) 512, mono.size() - at);
        std::copy_n (mono.begin() + (long) at, n, l.begin());
        std::copy_n (mono.begin() + (long) at, n, r.begin());
        fx.processMetered (l.data(), r.data(), l.data(), r.data(), (int) n);
    }
}

/** The left output of a mono signal run through the effect on both sides. */
inline std::vector<float> throughEffect (InsertEffect& fx, std::vector<float> mono)
{
    std::vector<float> right = mono;
    for (size_t at = 0; at < mono.size(); at += 512)
        fx.process (mono.data() + at, right.data() + at, (int) std::min ((size_t) 512, mono.size() - at));
    return mono;
}

inline juce::MouseEvent mouse (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {}, int clicks = 1,
                               juce::Point<float> downAt = { -1.0f, -1.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             downAt.x < 0.0f ? at : downAt, now, clicks, false);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys shiftDrag { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys altClick { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };

/** A press at from, drags to each point, and a release, as the framework would deliver them. */
inline void drag (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> path,
                  juce::ModifierKeys mods = leftButton)
{
    c.mouseDown (mouse (c, from, mods));
    for (auto p : path)
        c.mouseDrag (mouse (c, p, mods, 1, from));
    c.mouseUp (mouse (c, path.size() > 0 ? *(path.end() - 1) : from, mods.withoutMouseButtons(), 1, from));
}

/** One wheel notch, as a plain mouse wheel sends it. */
inline juce::MouseWheelDetails wheel (float deltaY, float deltaX = 0.0f) { return controltest::notch (deltaY, deltaX); }

/** The component painted with its children into an image of its size. */
inline juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, std::max (1, c.getWidth()), std::max (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** Installs the recording announcement sink for a test's life. */
struct Announcements
{
    Announcements() : previous (A11y::setSink (&sink)) {}
    ~Announcements() { A11y::setSink (previous); }
    A11y::RecordingSink sink;
    A11y::Sink* previous;
};

/** A fresh handler of a component whose factory is public, kept with its value interface. */
struct AccessibleValue
{
    template <typename ComponentType>
    explicit AccessibleValue (ComponentType& c) : handler (c.createAccessibilityHandler())
    {
    }
    juce::AccessibilityValueInterface* operator->() const { return handler != nullptr ? handler->getValueInterface() : nullptr; }
    bool exists() const { return handler != nullptr && handler->getValueInterface() != nullptr; }
    std::unique_ptr<juce::AccessibilityHandler> handler;
};

/** The effect window's frame around the factory's editor, its timers stopped; the undo's
    poll is stepped by hand. */
struct Framed
{
    explicit Framed (InsertEffect& fx)
        : frame (
            createEffectEditor (fx), &fx, []
            { return false; },
            [] (bool) {})
    {
        frame.stopTimer();
        if (auto* u = frame.getUndo())
            u->stopTimer();
    }
    PluginUndo& undo() { return *frame.getUndo(); }
    /** Polls until a change settles into a step (three equal polls). */
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            undo().timerCallback();
    }
    juce::Component* editor() { return frame.getEditor(); }
    BypassFrame frame;
};
} // namespace editortest
