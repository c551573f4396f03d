#pragma once

// FaceEditor: the component every face-layout editor is. It draws the face
// behind the controls (the decorated brushed panel or the plain rack panel),
// holds the embedded needle meter and the right-click learn hook, and runs
// the editor's 60 Hz timer: each tick steps the meter and the decor ticks,
// and every 15th tick brings the controls up to date with the effect, which
// presets, undo, learned MIDI or the web remote may have changed. Message
// thread only; the effect's values are read without a lock.
//
// The component keeps the effect by reference for its whole life: its owner
// (the effect window) deletes it before the effect.

#include "effects/core/InsertEffect.h"
#include "ui/controls/FaderMidi.h"
#include "ui/editors/FaceNeedleMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class FaceEditor : public juce::Component, public juce::Timer
{
public:
    static constexpr int timerHz = 60;
    static constexpr int ticksPerRefresh = 15;

    FaceEditor (InsertEffect& effect, int width, int height, juce::uint32 top, juce::uint32 bottom, juce::uint32 ink, bool dark);
    ~FaceEditor() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** Sets the controls and the meter face from the effect, without notification. */
    void refresh();

    std::function<void (juce::Graphics&)> paintOver;
    std::function<void (juce::Graphics&)> paintUnder;
    std::function<void()> onTick;

    InsertEffect& effect;
    const int width, height;
    const juce::uint32 top, bottom, ink;
    const bool dark;

    Face::NeedleMeter meter;
    std::function<Face::NeedleMeter::Face()> meterFace;
    std::function<float()> meterValue;
    FaderMidi::ParamClicker clicker;

    int ticksSinceRefresh = 0;
    bool premium = false, slots = false;

    /** The decorated face's texture (built on its first paint, kept while the size holds). */
    juce::Image noise;

private:
    void paintDecorated (juce::Graphics& g);
    void paintPlain (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceEditor)
};
