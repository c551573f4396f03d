#pragma once

// The studio preamp's editor: a fixed 900 x 480 panel in the look of a
// hardware unit. A title plate whose colours follow the model, four knobs of
// the gold kit (GAIN narrowed to the model's range, HIGH-PASS, MIX, OUTPUT)
// with their scale marks, the model and calibration button rows, three
// switches, and StageNeedle, the peak level into the preamp stage in dBu with
// the model's clipping zone in red. A 30 Hz timer follows the parameters
// (presets, undo, remote control) and swings the needle. Message thread.

#include "ui/editors/GoldUi.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace PreampUi
{
/** What the editor shows of a model: its colours, description and tooltip. */
struct Look
{
    juce::uint32 panel, accent;
    const char* description;
    const char* tooltip;
};
const Look& lookOf (int row);

/** The model row of a Model value: rounded and held to 0 .. 2 (a NaN is Class A). */
int modelRow (float model);

/** The marks of the Gain scale over a model's range: every multiple of 10 inside it, the
    minimum when it is no multiple of 10, the maximum when 5 or more above one. */
std::vector<int> gainMarks (int minimum, int maximum);

class StageNeedle : public juce::Component, public juce::SettableTooltipClient
{
public:
    StageNeedle();
    ~StageNeedle() override;
    void paint (juce::Graphics& g) override;

    /** The scale angle (degrees from straight up) of a level in dBu. */
    static float angleOf (float dbu);
    /** One coloured stretch of the scale arc. */
    void drawArc (juce::Graphics& g, juce::Colour colour, float cx, float from, float to) const;

    float stageMax = 27.0f;
    float level = -30.0f;
    juce::Colour accent { juce::Colours::transparentBlack };
};

class StudioPreampEditor : public juce::Component, public juce::Timer
{
public:
    explicit StudioPreampEditor (InsertEffect& effect);
    ~StudioPreampEditor() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    /** Brings every control and the needle in line with the parameters. */
    void refresh();

    InsertEffect& effect;
    goldui::Knob gainKnob, highPassKnob, mixKnob, outputKnob;
    goldui::ChoiceButtons modelButtons, calibrationButtons;
    juce::TextButton padButton, phaseButton, autoLevelButton;
    StageNeedle needle;
    std::vector<float> lastValues;
    /** Refreshes since construction (tests). */
    int refreshes = 0;

private:
    int row() const;
};

/** The editor of a Studio Preamp, or the generic editor for any other effect. */
std::unique_ptr<juce::Component> makeStudioPreampEditor (InsertEffect& effect);
} // namespace PreampUi
