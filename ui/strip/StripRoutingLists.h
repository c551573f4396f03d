#pragma once

// ui/strip: the input and output lists of one channel strip as they are
// built: the sections of each list, the items greyed out because they would
// loop or clash (virtual cables, mono against pair, the room's own send), the
// compaction of the extra outputs and the badges. The strip holds one and
// corrects the routing before it asks for the lists (refreshRoutingChoices);
// it reaches back to the strip it was made for (its choosers, its model's
// routing extras and its loop test). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <vector>

class ChannelStrip;
class RoutingListModel;

class StripRoutingLists
{
public:
    explicit StripRoutingLists (ChannelStrip& owner) : strip (owner) {}

    /** Adds the virtual cables of a strip's main input to inputCables, and those of its outputs
        and device-pair sends to outputCables. */
    static void collectCableNames (const ChannelStrip& strip, std::set<juce::String>& inputCables,
                                   std::set<juce::String>& outputCables);
    /** A device output other than the current one whose cable some strip takes its input from. */
    static bool cableOutputBlocked (int id, int currentOutput, const std::set<juce::String>& inputCables);
    static void disableCableOutput (RoutingListModel& list, int id, int currentOutput,
                                    const std::set<juce::String>& inputCables);
    /** Fills the input box and selects input (quick: only the current choice); strips are the
        strips beside this one. */
    void refreshInputList (int input, bool quick, const std::vector<ChannelStrip*>& strips);
    /** Fills the output box, selects output and compacts the extra outputs (quick: only the
        current choice). */
    void refreshOutputList (int output, bool quick, const std::vector<ChannelStrip*>& strips);

private:
    ChannelStrip& strip;

    JUCE_DECLARE_NON_COPYABLE (StripRoutingLists)
};
