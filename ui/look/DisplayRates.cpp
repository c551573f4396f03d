#include "ui/look/DisplayRates.h"

#include <cmath>

namespace DisplayRates
{
bool fillMissing (juce::Array<juce::Displays::Display>& displays)
{
    bool changed = false;
    for (auto& display : displays)
    {
        const double hz = display.verticalFrequencyHz.value_or (0.0);
        if (std::isfinite (hz) && hz >= 1.0)
            continue;
        display.verticalFrequencyHz = fallbackHz;
        changed = true;
    }
    return changed;
}

bool fillMissingOnDesktop()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The desktop owns its display list and hands it out read-only; the rate is read nowhere but
    // by the repaint timer, and is left out of the list's change comparison.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    return fillMissing (displays.displays);
}
} // namespace DisplayRates
