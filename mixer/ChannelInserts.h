#pragma once

// ChannelInserts: what a channel's eight insert slots hold beside their ids and
// bypass (which are the settings'): the effect object in each slot, and what
// the channel remembers of a hosted plug-in that is not there yet or did not
// load (the code being loaded and the load's generation, the code that failed,
// the plug-in's name and state, and the state and values a load in flight
// applies when it arrives). The channel model owns it, so a model with no view
// holds its effects and captures them.
//
// The channel makes, loads and retires them (Channel::setInsertEffect,
// startPluginLoad, its tick, a restore and a slot copy or move): it publishes each one to the engine and hands
// a retired one to the engine's deferred deletion, since audio may still run
// it; a load's completion finds the slot through a weak reference to the
// channel and the generation here, never through a pointer kept across the
// wait. Effects left here go with the model. What a capture asks of a hosted
// plug-in goes through HostedPluginStates, which the plug-in host fills.
// Message thread.

#include "effects/core/InsertEffect.h"
#include "mixer/ChannelSettings.h"
#include "mixer/HostedPluginStates.h"

#include <array>
#include <memory>
#include <vector>

struct ChannelInserts
{
    static constexpr int numSlots = ChannelSettings::numInserts;

    std::array<std::unique_ptr<InsertEffect>, numSlots> effects;
    /** Per slot: the hosted code being loaded (0 none) and the load's generation, the code that
        did not load (0 none). */
    std::array<int, numSlots> pluginLoadId {}, absentPluginId {}, pluginLoadGeneration {};
    /** Per slot: the state a load in flight applies, and the name, state and preset name
        remembered while the slot has no plug-in of its own (the preset name goes to the plug-in
        when its load arrives). */
    std::array<juce::String, numSlots> queuedPluginState, absentPluginState, absentPluginName, absentPresetName;
    /** Per slot: the values a load in flight applies. */
    std::array<std::vector<double>, numSlots> queuedPluginParams;
    /** What the plug-in host tells of the hosted plug-ins in the slots, given by whoever makes
        the channel's effects (it outlives the channel). Without one no effect counts as a hosted
        plug-in: a hosted slot captures what it remembers, and its texts as they are. */
    const HostedPluginStates* hostedStates = nullptr;

    /** Writes what the slots hold into settings, for the ids the settings give: each effect's
        preset name, parameter count, values, state values and extra key sources, a hosted
        plug-in's name and state (asked of it now: in full or as a pooled reference, as
        capturePluginStateInFull says), and for a hosted slot without its plug-in the name,
        state and preset name remembered. A slot with no effect captures no values and no preset name. */
    void capture (ChannelSettings& settings) const;
};
