#pragma once

// FaceEditor: the component every face-layout editor is. It owns the editor's
// controls (knobs with their value labels, buttons) and the records they were
// built from, draws the face behind them (the decorated brushed panel or the
// plain rack panel) with the knobs' scales and captions, holds the embedded
// needle meter and the right-click learn hook, and runs the editor's 60 Hz
// timer: each tick steps the meter, re-evaluates which knobs show and runs
// the decor ticks, and every 15th tick brings the controls up to date with
// the effect, which presets, undo, learned MIDI or the web remote may have
// changed. Message thread only; the effect's values are read without a lock
// and written through InsertEffect::setParamClamped.
//
// The component keeps the effect by reference for its whole life: its owner
// (the effect window) deletes it before the effect.

#include "effects/core/InsertEffect.h"
#include "ui/controls/FaderMidi.h"
#include "ui/editors/FaceButton.h"
#include "ui/editors/FaceKnob.h"
#include "ui/editors/FaceNeedleMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class FaceEditor : public juce::Component, public juce::Timer
{
public:
    static constexpr int timerHz = 60;
    static constexpr int ticksPerRefresh = 15;

    /** One scale mark: a value in the parameter's units and its text. */
    struct Mark
    {
        float pos = 0.0f;
        juce::String text;
    };

    /** What a knob part said: where the knob sits, its scale and caption, and when it shows. */
    struct KnobSpec
    {
        int param = 0;
        float cx = 0.0f, cy = 0.0f;
        float size = 68.0f;
        float ringR = 0.0f;
        int kind = Face::Knob::smooth;
        std::vector<Mark> marks;
        juce::String label;
        float labelY = 60.0f;
        float fs = 11.0f;
        int showParam = -1;
        int showValue = 0;
        float markGap = 7.0f;
        float valueY = -1.0f;
    };

    /** What a button part said. A value of -1 makes a switch, 0 or more a choice. */
    struct ButtonSpec
    {
        int param = 0;
        int value = -1;
        int x = 0, y = 0, w = 60, h = 26;
        juce::String text, title, description;
        int kind = Face::Button::chip;
    };

    FaceEditor (InsertEffect& effect, int width, int height, juce::uint32 top, juce::uint32 bottom, juce::uint32 ink, bool dark);
    ~FaceEditor() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** Sets every knob, value label, button state and the meter face from the effect, without
        notification. */
    void refresh();

    /** Creates a knob as the description gives it (place, size, marks, label, look) with its value
        label, bound to the description's parameter (which must be a valid index). Returns the knob. */
    Face::Knob& addKnob (const KnobSpec& shape);
    /** Creates a button as the description gives it, bound to its parameter (a valid index).
        Returns the button. */
    Face::Button& addButton (const ButtonSpec& shape);
    /** Sets the value text of every knob bound to the parameter. */
    void updateValueLabel (int param);
    /** Shows each knob and its value label as its showParam says; repaints when any changed. */
    void applyKnobVisibility();
    /** Places the meter, makes it the topmost child and gives it its face and value functions. */
    void setMeter (juce::Rectangle<int> bounds, std::function<Face::NeedleMeter::Face()> face, std::function<float()> value);

    /** The current value of a parameter (0 for an index out of range). */
    float paramValue (int index) const;
    /** Stores a value clamped to the parameter's range (non-finite stores the default). */
    void writeParam (int index, float value);

    std::function<void (juce::Graphics&)> paintOver;
    std::function<void (juce::Graphics&)> paintUnder;
    std::function<void()> onTick;

    InsertEffect& effect;
    const int width, height;
    const juce::uint32 top, bottom, ink;
    const bool dark;

    std::vector<std::unique_ptr<Face::Knob>> knobs;
    std::vector<std::unique_ptr<juce::Label>> valueLabels;
    std::vector<std::unique_ptr<Face::Button>> buttons;
    std::vector<KnobSpec> knobSpecs;
    std::vector<ButtonSpec> buttonSpecs;
    /** Every control in layout order (knobs, buttons, faders). */
    std::vector<juce::Component*> controls;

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
    void paintKnobScales (juce::Graphics& g, bool decorated);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceEditor)
};
