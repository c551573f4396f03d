#pragma once

// The component an effect window shows for a hosted plug-in: the plug-in's own
// editor, or JUCE's generic parameter editor when the plug-in has none (or its
// editor is already open elsewhere). The holder follows the editor's own size
// changes (never smaller than 120 x 60); when the window resizes the holder, a
// resizable editor fills it and a fixed-size one stays centred. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class HostedPluginEffect;

/** A new holder for the effect's editor, owned by the caller; it must not outlive the effect. */
std::unique_ptr<juce::Component> makeHostedPluginEditor (HostedPluginEffect& effect);
