/*
 * Works out port numbers for channels made in a batch and opens the wizard that asks for them. The
 * advance functions turn a number into a kind and a position counted from 1, add the channels
 * already made and encode the result again, because low and higher positions lie in separate
 * number ranges.
 */
#include "ui/main/NewTrack.h"

#include "document/wizards/NewTrackWizard.h"

#include "engine/RoutingIds.h"

namespace
{
constexpr int noneInput = 17, noneOutput = 26;
} // namespace

namespace NewTrack
{
int advanceInput (int input, int made, int deviceInputs)
{
    if (made <= 0)
        return input;
    const auto in = RoutingIds::decodeInput (input);
    if (in.kind == RoutingIds::InputKind::deviceMono)
    {
        const int n = in.number + made;
        return n > deviceInputs ? noneInput : (n <= 8 ? n : 1000 + n);
    }
    if (in.kind == RoutingIds::InputKind::devicePair)
    {
        // Whole pairs only: with 9 inputs, 9 / 2 leaves 4 pairs, so pair 5 gives None.
        const int p = in.number + made;
        return p > deviceInputs / 2 ? noneInput : (p <= 4 ? 8 + p : 2000 + p);
    }
    return input;
}

int advanceOutput (int output, int made, int deviceOutputs)
{
    if (made <= 0)
        return output;
    int group = 0;
    if (output >= 2 && output <= 5)
        group = output - 1;
    else if (output >= 14 && output <= 25)
        group = output - 9;
    if (group > 0)
    {
        const int g = group + made;
        // Output 5 is group 4; one further is group 5, whose numbers continue at 14.
        return g > 16 ? noneOutput : (g <= 4 ? g + 1 : g + 9);
    }
    int mono = 0, pair = 0;
    if (output >= 6 && output <= 9)
        mono = output - 5;
    else if (output >= 3005 && output <= 3512)
        mono = output - 3000;
    else if (output >= 10 && output <= 13)
        pair = output - 9;
    else if (output >= 4005 && output <= 4256)
        pair = output - 4000;
    if (mono > 0)
    {
        // Output 9 is mono 4, so with one made it becomes 3005 if the device has at least 5
        // outputs.
        const int n = mono + made;
        return n > deviceOutputs ? noneOutput : (n <= 4 ? 5 + n : 3000 + n);
    }
    if (pair > 0)
    {
        const int p = pair + made;
        return p > deviceOutputs / 2 ? noneOutput : (p <= 4 ? 9 + p : 4000 + p);
    }
    return output;
}

int auxInput (int input)
{
    return RoutingIds::decodeInput (input).kind == RoutingIds::InputKind::sumBus ? input : noneInput;
}
} // namespace NewTrack

void openNewTrackWizard (juce::Component* parent, std::function<int (int)> capacity, std::function<int (int)> nextNumber,
                         std::function<void (const std::vector<NewTrackRequest>&)> create)
{
    openNewTrackWizardDialog (parent, std::move (capacity), std::move (nextNumber), std::move (create));
}
