#pragma once

// The live display of an effect (its visualisation) as the effect editors ask
// for it. The visualisations live above this library (ui/editors, installed
// at start-up by installDedicatedEffectEditors); until a factory is installed
// no effect has one. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class InsertEffect;

using VisualFactory = std::function<std::unique_ptr<juce::Component> (InsertEffect&)>;

/** The effect's visualisation, or null when it has none. */
std::unique_ptr<juce::Component> createVisualFor (InsertEffect& effect);

/** Installs the factory behind createVisualFor (empty: no visualisations). Returns the previous one. */
VisualFactory setVisualFactory (VisualFactory factory);
