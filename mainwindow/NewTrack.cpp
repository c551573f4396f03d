/*
 * Holds the Aux input rule and a thin forwarder that moves the caller's callbacks into the wizard
 * dialog.
 */
#include "mainwindow/NewTrack.h"

#include "document/ui/NewTrackWizard.h"

#include "engine/core/RoutingIds.h"

namespace
{
constexpr int noneInput = 17;
} // namespace

namespace NewTrack
{
int auxInput (int input)
{
    // Decoding serves only to read the kind; the number returned is still an encoded input.
    return RoutingIds::decodeInput (input).kind == RoutingIds::InputKind::sumBus ? input : noneInput;
}
} // namespace NewTrack

void openNewTrackWizard (juce::Component* parent, std::function<int (int)> capacity, std::function<int (int)> nextNumber,
                         std::function<void (const std::vector<NewTrackRequest>&)> create)
{
    openNewTrackWizardDialog (parent, std::move (capacity), std::move (nextNumber), std::move (create));
}
