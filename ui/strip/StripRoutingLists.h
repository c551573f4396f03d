#pragma once

// ui/strip: the input and output lists of one channel strip as they are
// built (refreshRoutingChoices, which first corrects routing that has become
// invalid by the channel's routing rules, ChannelRouting), the MIDI port
// list, the application button's count and the open device's channels the
// lists offer: the sections of each list, the items greyed out because they
// would loop or clash (virtual cables, mono against pair, the room's own
// send), the compaction of the extra outputs and the badges. The strip holds
// one, built over its channel (its model's routing extras), its input and
// output sections, its loop test, its place (the strips beside it) and what
// follows its MIDI port; the strip answers the rest (Host). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

class Channel;
class ChannelStrip;
class InputSection;
class OutputSection;
class RoutingListModel;
class StripFollow;
class StripPlace;
class StripRoutingGraph;

class StripRoutingLists
{
public:
    /** What the lists ask of the strip whose choosers they fill. */
    struct Host
    {
        virtual ~Host() = default;
        /** Whether the strip sits in a strip area (it has a parent); only then does an input
            list offer the Aux channels. */
        virtual bool stripInArea() const = 0;
        /** The strip's width, and its layout made again (the input badges' room changed). */
        virtual int stripWidth() const = 0;
        virtual void layOutStrip() = 0;
        virtual void repaintStrip() = 0;
    };

    /** Over the strip's channel, its parts named and its host, which all outlive it. */
    StripRoutingLists (Channel& channel, InputSection& input, OutputSection& output, StripRoutingGraph& graph,
                       StripPlace& place, StripFollow& follow, Host& host)
        : channel (channel), input (input), output (output), graph (graph), place (place), follow (follow), host (host)
    {
    }

    /** Rebuilds the input and output lists and selects the given input and output (below 1 keeps
        the current one); quick lists hold only the current choices. Corrects routing that has
        become invalid and compacts the extra outputs. */
    void refreshRoutingChoices (int inputId, int outputId, bool quick);
    /** The first fill of a strip made over a channel: the lists as refreshRoutingChoices builds
        them, showing the channel's input and output, with the model left as it is (a strip's
        construction writes nothing to its channel; the output a Master may not take is
        corrected when the program routes it). */
    void showChannelChoices();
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
        and shown device-pair sends to outputCables, as its channel holds them. */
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
    /** Set while showChannelChoices fills the lists: the model is left as it is. */
    bool onlyShowing = false;
    Channel& channel;
    InputSection& input;
    OutputSection& output;
    StripRoutingGraph& graph;
    StripPlace& place;
    StripFollow& follow;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripRoutingLists)
};
