/*
 * Keeps undo and redo stacks of effect snapshots on either side of committed, the last recorded
 * state. The timer compares fresh captures with committed and pending to tell when a change has
 * settled, then commit() records it. step() moves committed from one stack to the other and writes
 * it into the effect.
 */
#include "ui/controls/PluginUndo.h"

#include "plugins/HostedPluginEffect.h"

#include <cmath>

bool PluginUndo::Snapshot::operator== (const Snapshot& other) const
{
    if (values.size() != other.values.size() || extras.size() != other.extras.size() || state != other.state)
        return false;
    for (size_t i = 0; i < values.size(); ++i)
        if (! (values[i] == other.values[i]))
            return false;
    for (size_t i = 0; i < extras.size(); ++i)
        if (! (extras[i] == other.extras[i]))
            return false;
    return true;
}

PluginUndo::PluginUndo (InsertEffect& e) : effect (&e), hosted (dynamic_cast<HostedPluginEffect*> (&e))
{
    // The starting state becomes the baseline, so opening the window records no step.
    pending = capture();
    committed = pending;
    startTimer (periodMs);
}

PluginUndo::~PluginUndo()
{
    stopTimer();
}

PluginUndo::Snapshot PluginUndo::capture()
{
    Snapshot s;
    const int n = effect->numParams();
    s.values.reserve ((size_t) n);
    for (int i = 0; i < n; ++i)
        s.values.push_back (effect->getParam (i));
    const int extraCount = effect->stateValueCount();
    s.extras.reserve ((size_t) std::max (0, extraCount));
    for (int i = 0; i < extraCount; ++i)
        s.extras.push_back (effect->stateValue (i));

    if (hosted != nullptr)
    {
        const int count = hosted->changeCount.load();
        if (count != cachedChangeCount || cachedState.isEmpty())
        {
            cachedChangeCount = count;
            cachedState = hosted->getStateString();
        }
        s.state = cachedState;
    }
    return s;
}

void PluginUndo::timerCallback()
{
    auto s = capture();
    if (s == committed)
    {
        pending = std::move (s);
        stableTicks = 0;
    }
    else if (s == pending)
    {
        // The tick that first sees a state stores it; the next two read 0 and 1 here, and the one
        // after reads 2 and commits, about 600 ms after the first sighting.
        if (stableTicks++ > 1)
            commit();
    }
    else
    {
        pending = std::move (s);
        stableTicks = 0;
    }
}

void PluginUndo::commit()
{
    auto s = capture();
    if (s == committed)
        return;
    undoStack.push_back (committed);
    if (undoStack.size() > maxSteps)
        undoStack.erase (undoStack.begin());
    redoStack.clear();
    pending = std::move (s);
    committed = pending;
    stableTicks = 0;
}

bool PluginUndo::step (bool redo)
{
    // An unsettled edit becomes a step first, so undo returns to the state before it. That commit
    // empties the redo stack, so a redo straight after a new edit returns false.
    commit();
    auto& source = redo ? redoStack : undoStack;
    auto& other = redo ? undoStack : redoStack;
    if (source.empty())
        return false;

    other.push_back (committed);
    committed = std::move (source.back());
    source.pop_back();

    if (hosted != nullptr && committed.state.isNotEmpty())
        hosted->setStateString (committed.state);

    const int n = std::min (effect->numParams(), (int) committed.values.size());
    for (int i = 0; i < n; ++i)
    {
        const float v = committed.values[(size_t) i];
        const float now = effect->getParam (i);
        if (! (v == now))
            effect->setParamClamped (i, v);
    }
    const int extras = std::min (effect->stateValueCount(), (int) committed.extras.size());
    for (int i = 0; i < extras; ++i)
        effect->setStateValue (i, committed.extras[(size_t) i]);

    // Read back because the effect may hold clamped values; keeping the requested ones would make
    // the next polls see a new change.
    committed = capture();
    pending = committed;
    stableTicks = 0;
    return true;
}
