#pragma once

// MeterStripUi::Host: the record of callbacks through which a Meter Strip
// body reads the mixer and stores its settings. The main window fills one
// (MainComponent::makeMeterHost) and copies it into every new body, so the
// body keeps no pointer to the main window. Every member may be empty; an
// empty reader gives the default named beside it. Message thread only.

#include <functional>
#include <vector>

#include <juce_graphics/juce_graphics.h>

class ChannelStrip;
class MeterSuiteEffect;

namespace MeterStripUi
{
struct Host
{
    /** The mixer's strips ordered by their x position in the strip container (ties keep list order);
        never holds a null entry. */
    std::function<std::vector<ChannelStrip*>()> strips;
    /** Stores the floating window's bounds (`meterStripBounds`). */
    std::function<void (juce::Rectangle<int>)> saveBounds;
    /** The stored meter column width (`meterStripZoom`), read when the record is built. */
    int zoom = 74;
    std::function<void (int)> setZoom;
    /** `meterStripPanels`, empty by default. */
    std::function<juce::String()> getPanelList;
    std::function<void (const juce::String&)> setPanelList;
    /** The engine's monitor Meter Suite, installed on the first call; null when there is none. */
    std::function<MeterSuiteEffect*()> meterSuite;
    /** The strip whose channel the monitor measures, or null. */
    std::function<ChannelStrip*()> monitorStrip;
    /** Makes the strip (or none) the monitored channel; a strip is also stored as `meterSuiteSource`. */
    std::function<void (ChannelStrip*)> setMonitorStrip;
    /** `meterStripLarge`, true by default. */
    std::function<bool()> getLargeShown;
    std::function<void (bool)> setLargeShown;
    /** The layout text (`meterStripSizes`), empty by default. */
    std::function<juce::String()> getSizes;
    std::function<void (const juce::String&)> setSizes;
};
} // namespace MeterStripUi
