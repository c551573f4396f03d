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
#include <optional>
#include <vector>

class ChannelInserts
{
public:
    static constexpr int numSlots = ChannelSettings::numInserts;
    using Effects = std::array<std::unique_ptr<InsertEffect>, numSlots>;

    // ---- questions -------------------------------------------------------------------------------
    /** The effect object in each slot (nullptr: none). */
    const Effects& effects() const noexcept { return slotEffects; }
    /** Per slot: the hosted code being loaded (0 none) and the load's generation, the code that
        did not load (0 none). */
    int pluginLoadId (size_t k) const noexcept { return loadingCodes[k]; }
    int pluginLoadGeneration (size_t k) const noexcept { return loadGenerations[k]; }
    int absentPluginId (size_t k) const noexcept { return failedCodes[k]; }
    /** Per slot: the state and values a load in flight applies. */
    const juce::String& queuedPluginState (size_t k) const noexcept { return loadStates[k]; }
    const std::vector<double>& queuedPluginParams (size_t k) const noexcept { return loadParams[k]; }
    /** Per slot: the state, name and preset name remembered while the slot has no plug-in of its
        own (the preset name goes to the plug-in when its load arrives). */
    const juce::String& absentPluginState (size_t k) const noexcept { return keptStates[k]; }
    const juce::String& absentPluginName (size_t k) const noexcept { return keptNames[k]; }
    const juce::String& absentPresetName (size_t k) const noexcept { return keptPresetNames[k]; }
    /** What the plug-in host tells of the hosted plug-ins in the slots, given by whoever makes
        the channel's effects (it outlives the channel). Without one no effect counts as a hosted
        plug-in: a hosted slot captures what it remembers, and its texts as they are. */
    const HostedPluginStates* hostedStates() const noexcept { return pluginStates; }

    /** What a slot holds beside its effect, as a slot move carries it: the load in flight (its
        code, state and values) and the plug-in that is not there (its code, name, state and preset
        name). */
    struct Remembered
    {
        int loadingCode = 0, failedCode = 0;
        juce::String loadState, keptState, pluginName, presetName;
        std::vector<double> loadParams;
    };
    Remembered remembered (size_t k) const;

    // ---- operations (the channel's: it publishes and retires the effects) ------------------------
    /** Puts effect into slot k; returns the one it held. */
    std::unique_ptr<InsertEffect> exchangeEffect (size_t k, std::unique_ptr<InsertEffect> effect) noexcept;
    /** A load of code starts in slot k: a new generation (returned), with name, state and values
        to apply on arrival; nothing is remembered as not there. */
    int startLoad (size_t k, int code, const juce::String& name, const juce::String& state, std::vector<double> values);
    /** A load's completion in slot k: false for an older generation (the result lands nowhere),
        else the slot no longer loads. */
    bool endLoad (size_t k, int generation) noexcept;
    /** A load in flight for slot k lands nowhere (what the slot held moved). */
    void dropLoad (size_t k) noexcept { ++loadGenerations[k]; }
    /** A restore's state (when given), values and preset name for the load in flight in slot k. */
    void queueForLoad (size_t k, const std::optional<juce::String>& state, const std::vector<double>& values,
                       const juce::String& presetName);
    /** Slot k's plug-in arrived: the state, values, name and preset name kept for it go. */
    void clearRemembered (size_t k);
    /** Slot k remembers no plug-in that is not there: its code, state, name and preset name go. */
    void forgetAbsent (size_t k);
    /** The hosted code that did not load in slot k (0: none); its name and state stay. */
    void setAbsentPluginId (size_t k, int code) noexcept { failedCodes[k] = code; }
    /** Slot k remembers a plug-in of code that is not there, with its name and preset name, and
        state when one is given (else the state kept stays). */
    void rememberAbsent (size_t k, int code, const juce::String& name, const juce::String& presetName,
                         const std::optional<juce::String>& state);
    /** The preset name the plug-in gets when its load in slot k arrives. */
    void setAbsentPresetName (size_t k, const juce::String& name) { keptPresetNames[k] = name; }
    /** Slot k holds r beside its effect (a slot move); the generation stays. */
    void place (size_t k, const Remembered& r);
    void setHostedStates (const HostedPluginStates* states) noexcept { pluginStates = states; }

    /** Writes what the slots hold into settings, for the ids the settings give: each effect's
        preset name, parameter count, values, state values and extra key sources, a hosted
        plug-in's name and state (asked of it now: in full or as a pooled reference, as
        capturePluginStateInFull says), and for a hosted slot without its plug-in the name,
        state and preset name remembered. A slot with no effect captures no values and no preset name. */
    void capture (ChannelSettings& settings) const;

private:
    Effects slotEffects;
    std::array<int, numSlots> loadingCodes {}, failedCodes {}, loadGenerations {};
    std::array<juce::String, numSlots> loadStates, keptStates, keptNames, keptPresetNames;
    std::array<std::vector<double>, numSlots> loadParams;
    const HostedPluginStates* pluginStates = nullptr;
};
