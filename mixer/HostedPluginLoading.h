#pragma once

// HostedPluginLoading: what a channel asks of the plug-in host to make and run
// the hosted plug-ins in its insert slots: the name the host knows for a code,
// the asynchronous making of a plug-in, and of an effect in a slot whether it
// is a hosted instrument, whether it failed and was switched off (and
// switching it on again), and restoring its state text. The channel knows
// plug-in hosting only through this interface, so the mixer library needs
// nothing of it; the plug-in host's side (plugins/ui/PluginHostStates)
// implements it, and whoever makes a channel that runs effects hands it over
// (Channel::setPluginLoading). Message thread.

#include "effects/core/InsertEffect.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class HostedPluginLoading
{
public:
    virtual ~HostedPluginLoading() = default;

    /** Called once on the message thread with the made plug-in, or with nothing and the
        reason when it did not load. */
    using Done = std::function<void (std::unique_ptr<InsertEffect>, juce::String)>;

    /** The name the host keeps for a hosted code; empty for a code it does not know. */
    virtual juce::String nameForCode (int code) const = 0;
    /** The insert menu lists the hosted code: among the instruments (an Instrument's first
        slot) or among the effects (every other slot). By default every code the host knows. */
    virtual bool listsInInsertMenu (int code, bool asInstrument) const
    {
        juce::ignoreUnused (asInstrument);
        return nameForCode (code).isNotEmpty();
    }
    /** Makes the hosted plug-in of code without waiting; done runs once on the message thread
        (at once, inside this call, for a code the host does not know). */
    virtual void createEffectAsync (int code, Done done) const = 0;
    /** effect is a hosted plug-in. */
    virtual bool isHosted (const InsertEffect& effect) const = 0;
    /** effect is a hosted plug-in that is an instrument (it makes sound of its own). */
    virtual bool isHostedInstrument (const InsertEffect& effect) const = 0;
    /** effect is a hosted plug-in switched off after its output stayed invalid. */
    virtual bool hasFailed (const InsertEffect& effect) const = 0;
    /** Switches a failed hosted plug-in on again for one more try; anything else is left alone. */
    virtual void switchOnAgain (InsertEffect& effect) const = 0;
    /** A hosted plug-in's state text (asked of it only after it reported a change); empty for
        any other effect. */
    virtual juce::String stateText (InsertEffect& effect) const = 0;
    /** Restores a hosted plug-in's state text; nothing is done for any other effect. */
    virtual void restoreState (InsertEffect& effect, const juce::String& state) const = 0;
};
