#pragma once

// ui/strip: the routing of one channel strip as its callers set it: the main output and the
// extra outputs (on the chooser and the engine record), the rebuilds of the input, output and
// send lists, the strip's part of the source-list signature that decides when every strip's
// lists are rebuilt (StripRouting.cpp), and the input, output, send and MIDI choices carried
// over to the linked channels (StripCarryOver.cpp). The lists themselves are StripRoutingLists';
// this is built over the strip's channel, its input, output and send sections, its lists, its
// place (the linked channels) and its hooks; the strip answers the rest (Host). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class Channel;
class InputSection;
class OutputSection;
class SendsSection;
class StripPlace;
class StripRoutingLists;
struct StripHooks;

class StripRouting
{
public:
    /** What the routing asks of the strip it sets. */
    struct Host
    {
        virtual ~Host() = default;
        /** Queues the strip's input and output lists (and its send lists) for a rebuild. */
        virtual void queueListRebuild (bool sendsToo) = 0;
        /** Rebuilds every strip's lists when the source-list signature changed. */
        virtual void refreshSourceLists() = 0;
        virtual void repaintStrip() = 0;
    };

    /** Over the strip's channel, its parts named, its hooks and its host, which all outlive it. */
    StripRouting (Channel& channel, InputSection& input, OutputSection& output, SendsSection& sends,
                  StripRoutingLists& lists, StripPlace& place, const StripHooks& hooks, Host& host)
        : channel (channel), input (input), output (output), sends (sends), lists (lists), place (place), hooks (hooks),
          host (host)
    {
    }

    /** Fills the routing lists with the chosen input (below 0 keeps the shown one; 0, or none
        shown, is no input) and output (0 or less keeps it), and sets the input, and an output
        chosen, in the model at once (listInputSources). */
    void listInputSources (int selectId, int outputId);

    /** The main output followed by the seven extra outputs (0 = none), the channel's answer
        (ChannelRouting::outputIds). */
    std::array<int, 8> outputIds() const;
    /** Sets the main output on the box and the engine record. */
    void setOutputId (int id);
    /** Sets the extra outputs (0 = none) on the strip and the engine record. */
    void setExtraOutputs (const std::array<int, 7>& ids);

    /** Carries this strip's input (kind 0), output (1) or send slot's target (2) over to its linked
        strips; consecutive (Option held) steps each strip to the right to the next one. */
    void applyRoutingToSelection (int kind, int sendSlot, bool consecutive);
    /** Carries the MIDI port (port) or channel over to the linked Instrument strips. */
    void setMidiInputForSelection (bool port, bool consecutive);

    /** Rebuilds the input, output and send lists, selecting the ids given (0 or less keeps a
        choice); quick lists and a queued full rebuild while many strips change at once. */
    void rebuildIoLists (int inputId, int outputId, const int* sendIds);
    void rebuildRoutingLists (int outputId);

    /** This strip's part of the source-list signature. */
    void appendRoutingSignature (juce::String& signature) const;
    /** The signature the strips' lists were last rebuilt for (program-wide). */
    static juce::String lastSourceSignature;

private:
    Channel& channel;
    InputSection& input;
    OutputSection& output;
    SendsSection& sends;
    StripRoutingLists& lists;
    StripPlace& place;
    const StripHooks& hooks;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripRouting)
};
