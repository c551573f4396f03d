#pragma once

// The two places the Sample Pads show: the listing docked in the right
// sidebar (PadDock) and the floating pad window's content (PadWindow). Both
// show the 64 pads of the engine's kit by name and hand their keys to the
// main window's callbacks; the full pad panel (editing, MIDI, recording into
// a pad) arrives with the pads' own interface. Message thread.

#include "engine/media/SamplePads.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The pad grid both views share: 8 x 8 cells with the pad names, lit while a pad sounds. */
class PadGrid : public juce::Component, private juce::Timer
{
public:
    explicit PadGrid (SamplePads& p);
    ~PadGrid() override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { repaint(); }
    SamplePads& pads;
};

class PadDock : public juce::Component
{
public:
    PadDock (SamplePads& pads, std::function<void()> unpin, std::function<void()> openEditor, std::function<void()> hide);

    juce::TextButton unpinButton, editorButton, hideButton;
    PadGrid grid;

    void paint (juce::Graphics& g) override;
    void resized() override;
};

class PadWindow : public juce::Component
{
public:
    static constexpr float minScale = 0.5f, maxScale = 2.4f;
    static constexpr int baseWidth = 520, baseHeight = 420;

    PadWindow (SamplePads& pads, std::function<void()> pin, std::function<void (float)> scaleChanged, float initialScale);

    /** Clamps to 0.5..2.4, resizes and reports a changed scale. */
    void setContentScale (float scale);
    float getContentScale() const noexcept { return contentScale; }

    juce::TextButton pinButton, smallerButton, biggerButton;
    PadGrid grid;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::function<void (float)> onScaleChanged;
    float contentScale = 1.0f;
};
