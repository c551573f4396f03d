#pragma once

// DjFxEditor: the performance surface of the DJ FX effect. Ten effect cells
// (an on/off pad, a beat-value stepper or three presets, an amount bar), a
// touch pad that plays the selected cell in two dimensions, the filter knob
// with its curve, Resonance, the pad mode (HOLD or LATCH), Mix with the output
// meter and the tempo with four beat lamps. Every control reads and writes
// the effect's parameters (clamped to their range); a full refresh every
// 0.5 s follows changes made elsewhere. Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/EffectFader.h"
#include "ui/controls/EffectKnob.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/OutLevelMeter.h"
#include "ui/editors/KnobBank.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace DjFxUi
{
struct DjFxSlot
{
    const char* name;
    int switchParam, rateParam, amountParam;
    const char* help;
    int choiceParam;
    std::array<float, 3> choiceValues;
    std::array<const char*, 3> choiceLabels;
    const char* choicePrefix;
};

extern const std::array<DjFxSlot, 10> djFxSlots;

inline constexpr int paramFilter = 0, paramResonance = 1, paramPadMode = 14, paramMix = 15;

/** "1/2" .. "64 bars" by choice index 0 .. 16. */
const juce::StringArray& beatValueNames();
/** The choice a parameter value reads as (rounded, limited to 0 .. 16). */
int beatChoiceOf (float value);
/** Position 0 .. 16 (longest to shortest) to choice, and back. */
int beatValueAtPosition (int position);
int positionOfBeatValue (int choice);
/** The filter's cutoff for a Filter value; 0 when the filter is off (-2 .. 2). */
double filterCutoffHz (float value);
juce::String filterValueText (float value);
/** Hold mode: Pad Mode below 0.5. HOLD is lit exactly then. */
bool isHoldMode (float padMode);

/** Writes a parameter clamped to its range. */
void setParam (InsertEffect& effect, int index, float value);

class Painted : public juce::Component, public juce::SettableTooltipClient
{
public:
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> painter;
    void paint (juce::Graphics& g) override
    {
        if (painter)
            painter (g, getLocalBounds().toFloat());
    }
};

class TouchPad : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit TouchPad (InsertEffect& fx);

    int selected = 0;
    std::function<void()> onChange;

    void setFromPosition (juce::Point<float> p);
    void updateDescription();
    juce::String valueText() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

private:
    InsertEffect* effect;
    bool touching = false, pressedOn = false;
};

class FxPad : public juce::TextButton
{
public:
    FxPad (InsertEffect& fx, int switchParam, const juce::String& name);

    std::function<void()> onChange, onPress;
    void setOn (bool on);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    InsertEffect* effect;
    int switchParam;
    bool holdPressed = false;
};

class DjFxEditor : public juce::Component, private juce::Timer
{
public:
    static constexpr int editorWidth = 760, editorHeight = 528;

    struct FxCell
    {
        juce::Rectangle<int> bounds;
        std::unique_ptr<FxPad> pad;
        juce::TextButton prevButton, nextButton, valueButton;
        juce::OwnedArray<juce::TextButton> presetButtons;
        EffectFader amountBar;
    };

    explicit DjFxEditor (InsertEffect& effect);
    ~DjFxEditor() override;

    void selectSlot (int slot);
    void refresh();
    void updateSlots();
    void stepBeatValue (int slot, int direction);
    void showNoteMenu (int slot);
    /** The note menu of a cell: the beat values longest first, the current one ticked. */
    juce::PopupMenu noteMenu (int slot) const;
    /** What a closed note menu does: nothing for 0 or a deleted editor, else writes result - 1. */
    static void applyNoteResult (juce::Component::SafePointer<DjFxEditor> editor, int slot, int result);
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The lamp (0 .. 3) that lights for a beat position, -1 with the clock stopped. */
    static int beatLamp (bool running, double position);
    void paintFilterCurve (juce::Graphics& g, juce::Rectangle<float> area);

    InsertEffect& effect;
    EffectEditors::KnobBank knobs;
    juce::uint32 accent;
    EffectKnob filterKnob;
    juce::Label filterLabel;
    Painted filterCurve;
    TouchPad touchPad;
    OutLevelMeter outMeter;
    FaderMidi::ParamClicker clicker;
    juce::OwnedArray<juce::TextButton> modeButtons;
    juce::OwnedArray<FxCell> cells;
    juce::Rectangle<int> beatArea, filterArea, touchArea, mixArea;
    int lastBeat = -1;
    int tickCount = 0;

private:
    void setPadMode (int mode);
    void buildCell (int slot);
};

/** The factory's maker for the DJ FX effect. */
std::unique_ptr<juce::Component> makeDjFxEditor (InsertEffect& effect);
} // namespace DjFxUi
