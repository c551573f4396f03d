#pragma once

// The new-track flow's parts that need no window: the request the wizard
// gives, the advance rules that give later channels of a request the
// following inputs and outputs, and the opening of the new-track wizard.
// Message thread.

#include "document/wizards/NewTrackRequest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace NewTrack
{
/** The input of the channel made after `made` others of an ascending request: device inputs
    move on by made (None, 17, past the device's inputs); every other input stays. */
int advanceInput (int input, int made, int deviceInputs);
/** The same for outputs: Groups (none, 26, above 16), device outputs (26 past the device's);
    Masters, the room send, the router sinks, none and the Sum buses stay. */
int advanceOutput (int output, int made, int deviceOutputs);
/** An Aux channel is fed only by a Sum bus: any other input becomes None. */
int auxInput (int input);
} // namespace NewTrack

/** Shows the new-track wizard ("New Channel") centred around the parent: counts per type (at
    most the type's capacity), first ports and ascending flags; Create gives one request per
    type with a count, after the dialog has ended; Cancel gives nothing. */
void openNewTrackWizard (juce::Component* parent, std::function<int (int type)> capacity, std::function<int (int type)> nextNumber,
                         std::function<void (const std::vector<NewTrackRequest>&)> create);
