#pragma once

// The FX Chain effect with its own editor, for the main window's tests. Built in
// a file of its own: the editor's header puts its names in a namespace
// ChannelStrip, which cannot share a file with the strip class.

#include "effects/core/InsertEffect.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace fxchainui
{
/** A new FX Chain effect whose first slot holds a Gate, run for two blocks so the slot is in use. */
std::unique_ptr<InsertEffect> makeChainWithGate();

/** The editor the program opens for the chain, with its slot panels. */
std::unique_ptr<juce::Component> makeChainEditor (InsertEffect& chain);
} // namespace fxchainui
