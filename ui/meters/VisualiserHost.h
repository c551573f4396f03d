#pragma once

// VisualiserUi::Host: the record of callbacks through which a Visualiser body
// and its picture reach the mixer, the engine's monitor tempo and the
// Visualiser's stored settings. The main window fills one
// (MainComponent::makeVisHost) and copies it into every body, so a body keeps
// no pointer to the main window. Every member may be empty; an empty getter
// gives the default named beside it. Message thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include <juce_graphics/juce_graphics.h>

class ChannelStrip;
class MeterSuiteEffect;

namespace VisualiserUi
{
/** A plain copy of the engine's monitor tempo reading, taken field by field. */
struct MonitorTempo
{
    float bpm = 0.0f;
    float confidence = 0.0f;
    bool locked = false;
    int32_t onsetCount = 0;
    /** The last onset on the high-resolution millisecond counter; 0 before the first. */
    double lastOnsetMs = 0.0;
};

struct Host
{
    /** The engine's monitor Meter Suite, installed on the first call; null when there is none. */
    std::function<MeterSuiteEffect*()> meterSuite;
    /** Every channel strip, left to right. */
    std::function<std::vector<ChannelStrip*>()> strips;
    /** The strip whose channel the monitor analyses, or null. */
    std::function<ChannelStrip*()> monitorStrip;
    /** Makes the strip (or none) the monitored channel; a strip is also stored. */
    std::function<void (ChannelStrip*)> setMonitorStrip;
    /** Picture mode 0..15 ("visMode", 0). */
    std::function<int()> getMode;
    std::function<void (int)> setMode;
    /** Pulse on the tempo instead of the heard beats ("visFollowBpm", false). */
    std::function<bool()> getFollowBpm;
    std::function<void (bool)> setFollowBpm;
    /** Stores the floating window's bounds ("visBounds"). */
    std::function<void (const juce::Rectangle<int>&)> saveBounds;
    /** 0: the console's tempo, 1: the tempo found in the channel ("visTempoSource", 0). */
    std::function<int()> getTempoSource;
    std::function<void (int)> setTempoSource;
    /** A copy of the engine's monitor tempo. */
    std::function<MonitorTempo()> monitorTempo;
    /** Beat intensity, 1 is normal ("visIntensity", 1.0). */
    std::function<float()> getIntensity;
    std::function<void (float)> setIntensity;
    /** Auto-cycle of modes ("visAuto", false). */
    std::function<bool()> getAuto;
    std::function<void (bool)> setAuto;
    /** Auto-cycle interval index: 8 s, 15 s, 30 s, 16 beats ("visAutoEvery", 1). */
    std::function<int()> getAutoEvery;
    std::function<void (int)> setAutoEvery;
};
} // namespace VisualiserUi
