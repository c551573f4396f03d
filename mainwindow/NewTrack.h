#pragma once

// The new-track flow's parts that need no window: the request the wizard
// gives, the Aux input rule, and the opening of the new-track wizard.
// Message thread.

#include "document/ui/NewTrackRequest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace NewTrack
{
/** An Aux channel is fed only by a Sum bus: any other input becomes None. The inputs and outputs
    of the later channels of an ascending request follow consecutiveInput and consecutiveOutput
    (document/wizards/NewTrackModel.h), the rules the wizard's preview shows. */
int auxInput (int input);
} // namespace NewTrack

/** Shows the new-track wizard ("New Channel") centred around the parent: counts per type (at
    most the type's capacity), first ports and ascending flags; Create gives one request per
    type with a count, after the dialog has ended; Cancel gives nothing. */
void openNewTrackWizard (juce::Component* parent, std::function<int (int type)> capacity, std::function<int (int type)> nextNumber,
                         std::function<void (const std::vector<NewTrackRequest>&)> create);
