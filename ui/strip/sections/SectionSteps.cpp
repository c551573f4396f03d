// What the strips' key commands ask of a section: a step of the fader from its own value, which
// reaches the model as a gesture does, through the fader's change handler. Message thread.

#include "ui/strip/sections/FaderSection.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double faderMinDb = -96.0, faderMaxDb = 6.0;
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
