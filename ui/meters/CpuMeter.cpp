#include "ui/meters/CpuMeter.h"

#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <cmath>

void CpuMeter::paint (juce::Graphics& g)
{
    const auto snapshot = snapshotSource != nullptr ? snapshotSource() : Snapshot {};
    auto r = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (sectionBg).darker (0.3f));
    g.fillRoundedRectangle (r, 3.0f);
    const float load = std::isfinite (snapshot.load) ? juce::jlimit (0.0f, 1.0f, snapshot.load) : 0.0f;
    g.setColour (juce::Colour (accentBlue).withAlpha (0.6f));
    g.fillRoundedRectangle (r.withWidth (r.getWidth() * load), 3.0f);
    g.setColour (juce::Colour (textNormal));
    g.setFont (ZantuLook::font (11.0f, "Regular"));
    // The status text belongs to the CPU panel; the meter keeps to the load and the dropouts.
    g.drawText (juce::String (juce::roundToInt (load * 100.0f)) + "% XR " + juce::String (juce::jmax (snapshot.xruns, xruns)), r, juce::Justification::centred);
}
