#pragma once

// HostedPluginStates: what a channel's insert slots ask of the plug-in host
// when they are captured: whether a slot's effect is a hosted plug-in, and its
// name and state, and the state pool's two forms of a state text (a full text,
// or a pooled reference to one). The model knows hosted plug-ins only through
// this interface, so it needs nothing of plug-in hosting; the host's side
// (plugins/ui/PluginHostStates) implements it, and whoever makes a channel that
// runs effects hands it to the channel's inserts. Message thread.

#include "effects/core/InsertEffect.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>

class HostedPluginStates
{
public:
    virtual ~HostedPluginStates() = default;

    /** The plug-in's name when effect is a hosted plug-in; nothing for a built-in effect. */
    virtual std::optional<juce::String> hostedName (const InsertEffect& effect) const = 0;
    /** The state of effect, a hosted plug-in, asked of it now: in full, or as a pooled
        reference. */
    virtual juce::String hostedState (InsertEffect& effect, bool full) const = 0;
    /** The full text of a pooled reference (empty when the pool lost it); any other text as it is. */
    virtual juce::String resolvePooled (const juce::String& text) const = 0;
    /** Stores a full text in the pool and gives its reference (empty for an empty text). */
    virtual juce::String pool (const juce::String& text) const = 0;
    /** Two words that move whenever what a pooled capture of effect, a hosted plug-in, reads of
        it may have moved (its reported-change count and its pooled state key); nothing for a
        built-in effect. Cheap: the plug-in is not asked. */
    virtual std::optional<std::array<std::uint64_t, 2>> hostedChangeWords (const InsertEffect&) const { return std::nullopt; }
};
