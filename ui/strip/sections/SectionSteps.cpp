// What the strips' key commands and the switches spread over strips ask of a section: a step of
// the fader, the pan, the input gain or a send level from the control's own value, and a
// switch set as a click would set it. Each goes through the control's change handler, so the
// model and whatever follows the control hear it as a gesture. Message thread.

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
    panKnob.pan = c;
    panKnob.repaint();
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
    gainKnob.setLevel (gainKnob.getLevel() + deltaDb);
}

void SendsSection::stepSendLevel (int row, float deltaDb)
{
    if (! rowInUse (row))
        return;
    auto& knob = sendKnobs[(size_t) row];
    knob.setLevel (knob.getLevel() + deltaDb);
}
