#pragma once

// PluginUndo: the undo history of the one effect an effect window shows,
// apart from the mixer's. It polls the effect every 200 ms and turns each
// settled change (the same new state on three ticks in a row) into a step;
// step() moves back and forth. A hosted plug-in's state text is read only
// after the plug-in's change counter moved. Message thread.

#include "effects/core/InsertEffect.h"

#include <juce_events/juce_events.h>

#include <vector>

class HostedPluginEffect;

class PluginUndo : public juce::Timer
{
public:
    /** One state of the effect. Equal only when every element is equal (a NaN never is). */
    struct Snapshot
    {
        std::vector<float> values;
        std::vector<double> extras;
        juce::String state;

        bool operator== (const Snapshot& other) const;
        bool operator!= (const Snapshot& other) const { return ! (*this == other); }
    };

    static constexpr int periodMs = 200;
    static constexpr size_t maxSteps = 100;

    explicit PluginUndo (InsertEffect& effect);
    ~PluginUndo() override;

    Snapshot capture();

    /** Records the effect's current state as a step when it differs from the committed one. */
    void commit();

    /** Commits a pending change, then steps back (redo false) or forward; false when the
        stack was empty. The effect gets the step's values, clamped. */
    bool step (bool redo);

    /** One poll (public so that tests step it by hand). */
    void timerCallback() override;

    InsertEffect* effect;
    HostedPluginEffect* hosted;
    Snapshot committed;
    Snapshot pending;
    std::vector<Snapshot> undoStack;
    std::vector<Snapshot> redoStack;
    juce::String cachedState;
    int cachedChangeCount = 0;
    int stableTicks = 0;

    JUCE_DECLARE_NON_COPYABLE (PluginUndo)
};
