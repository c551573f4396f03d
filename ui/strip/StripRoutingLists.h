#pragma once

// ui/strip: the input and output lists of one channel strip as they are
// built (refreshRoutingChoices, which first corrects routing that has become
// invalid), the MIDI port list, the application button's count and the open
// device's channels the lists offer: the sections of each list, the items
// greyed out because they would loop or clash (virtual cables, mono against
// pair, the room's own send), the compaction of the extra outputs and the
// badges. The strip holds one; it
// reaches back to the strip it was made for (its sections, its model's
// routing extras and its loop test). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

class ChannelStrip;
class RoutingListModel;

class StripRoutingLists
{
public:
    explicit StripRoutingLists (ChannelStrip& owner) : strip (owner) {}

    /** Rebuilds the input and output lists and selects the given input and output (below 1 keeps
        the current one); quick lists hold only the current choices. Corrects routing that has
        become invalid and compacts the extra outputs. */
    void refreshRoutingChoices (int inputId, int outputId, bool quick);
    void refreshExtraApps();
    void refreshMidiPortMenu();
    void refreshMidiPortHelp();
    /** The open device's active channel counts and names (the main window, on every device change);
        every strip's lists are rebuilt when they changed. */
    static void setDeviceChannels (int inputs, int outputs, const juce::StringArray& inputNames,
                                   const juce::StringArray& outputNames);
    struct MidiPort
    {
        juce::String name, identifier;
    };
    /** The MIDI input devices; JUCE's (ALSA) list by default, tests replace it. */
    static std::function<std::vector<MidiPort>()> midiInputLister;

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
