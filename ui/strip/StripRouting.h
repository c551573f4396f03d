#pragma once

// ui/strip: the routing of one channel strip as its callers set it: the main output and the
// extra outputs (on the chooser and the engine record), the rebuilds of the input, output and
// send lists, the strip's part of the source-list signature that decides when every strip's
// lists are rebuilt (StripRouting.cpp), and the input, output, send and MIDI choices carried
// over to the linked strips (StripCarryOver.cpp). The lists themselves are StripRoutingLists';
// this reaches back to the strip it was made for (its choosers, its channel, its linked strips).
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ChannelStrip;

class StripRouting
{
public:
    explicit StripRouting (ChannelStrip& owner) : strip (owner) {}

    /** The main output followed by the seven extra outputs (0 = none). */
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
    ChannelStrip& strip;

    JUCE_DECLARE_NON_COPYABLE (StripRouting)
};
