// What the strips' key commands and the switches spread over strips ask of a section: a step of
// the fader, the pan, the input gain or a send level from the control's own value, and a
// switch set as a click would set it. Each reaches the model as a gesture does: the fader and
// the switches through their change handlers, the pan, gain and levels through the model's
// setters (the control shows the model), the pan's change handler told after. Message thread.

#include "ui/strip/sections/FaderSection.h"
#include "ui/strip/sections/InputSection.h"
#include "ui/strip/sections/SendsSection.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double faderMinDb = -96.0, faderMaxDb = 6.0;
constexpr float panStep = 5.0f, panLimit = 100.0f;
} // namespace

void FaderSection::keyStepFader (int direction)
{
    double x = 0.0;
    if (direction != 0)
        x = std::round ((fader.getValue() + (direction > 0 ? 1.0 : -1.0)) * 10.0) / 10.0;
    x = std::min (x, faderMaxDb);
    if (x < faderMinDb)
        x = faderMinDb;
    fader.setValue (x, juce::sendNotificationSync);
}

void FaderSection::keyStepPan (int direction)
{
    const float p = panKnob.pan;
    float c = direction == 0 ? 0.0f : p + (direction > 0 ? panStep : -panStep);
    c = std::clamp (std::round (std::clamp (c, -panLimit, panLimit)), -panLimit, panLimit);
    if (std::abs (c - p) < 1.0e-4f)
        return;
    setPan (c);
    if (panKnob.onPanChange != nullptr)
        panKnob.onPanChange();
}

void FaderSection::clickToggle (RoundToggle FaderSection::*toggle, bool state)
{
    auto& button = this->*toggle;
    button.setToggleState (state, juce::dontSendNotification);
    if (button.onClick != nullptr)
        button.onClick();
}

void InputSection::stepGain (float deltaDb)
{
    setInputGain (std::clamp (gainKnob.getLevel() + deltaDb, gainKnob.getMinimum(), gainKnob.getMaximum()));
}

void SendsSection::stepSendLevel (int row, float deltaDb)
{
    if (! rowInUse (row))
        return;
    const auto& knob = sendKnobs[(size_t) row];
    setSendLevel (row, std::clamp (knob.getLevel() + deltaDb, knob.getMinimum(), knob.getMaximum()));
}
