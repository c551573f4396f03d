#pragma once

// ui/strip: what shows a channel strip's model follows it. The model's MIDI
// input, the filters' sidechain following, the meter source and the sends
// live in the model alone; on every change of them the choosers, badges,
// meter and send controls that show them are brought to the model's, and so
// are the input, output, slot and send choosers (whose picks call the model). The
// single controls and the switches follow every change of the model too, set
// without their notifications; a change the strip handed to its model (a
// remote or learned one) also moves what it moves beside them. Also the
// filters' sidechain setter and live readouts, the announcement of a switch
// and the filter knobs' key steps. The strip holds one and hands it its
// model's changes; it is made over the strip's channel, its sections, the
// parts it works with and a narrow host for the rest. Message thread.

#include "mixer/ChannelRemote.h"
#include "mixer/ChannelSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class Channel;
class ChannelModel;
class FaderSection;
class FilterSection;
class InputSection;
class InsertsSection;
class OutputSection;
class SendsSection;
class StripDocument;
class StripPlace;
class StripRoutingGraph;
class StripRoutingLists;
class StripSync;

class StripFollow
{
public:
    /** What the follow asks of its strip beyond its sections and parts. */
    struct Host
    {
        virtual ~Host() = default;
        /** Repaints the whole strip (the meter source it marks moved). */
        virtual void repaintStrip() = 0;
        /** A hash of the name a key source code shows among the strips beside this one (walked
            in place, allocating nothing: the sync tick asks); 0 when no strip beside it has
            the code. */
        virtual juce::uint64 keySourceNameHash (int code) const = 0;
    };

    /** Over the strip's channel, its remote entry, document, sync and place, its sections and
        routing parts, and its host; all outlive this. Only references are kept here: the
        routing parts may be made after this. */
    StripFollow (Channel& channel, ChannelRemote& remote, StripDocument& document, StripSync& sync, StripPlace& place,
                 InputSection& input, FilterSection& filters, InsertsSection& inserts, SendsSection& sends,
                 OutputSection& output, FaderSection& fader, StripRoutingLists& routingLists,
                 StripRoutingGraph& routingGraph, Host& host)
        : channel (channel), remote (remote), document (document), sync (sync), place (place), input (input),
          filters (filters), inserts (inserts), sends (sends), output (output), fader (fader),
          routingLists (routingLists), routingGraph (routingGraph), host (host)
    {
    }

    /** The strip's model changed (its ChannelModel::Listener call): what shows the settings
        follows them, and a change the strip handed to its model moves the controls. */
    void modelChanged (ChannelModel& changed, int aspects);

    /** Shows a change the strip handed to its model (showModelControls) and moves what it moves
        beside the controls: the linked channels, the engine's bypass and key followers, the
        labels' hold; announces a switch it flipped. */
    void followModel (const ChannelRemote::ModelWriteInFlight& before);
    /** Brings the single controls and the switches (fader, pan, input gain, filters, phase, mute,
        solo, safe and arm) to the model's, without their notifications (a control's own change
        finds itself shown). */
    void showModelControls();
    /** Announces a toggle's title and state ("Mute on"). */
    static void announceToggle (const juce::Button& toggle);
    /** Brings what shows the MIDI input, the filters' sidechain following, the meter source
        and the shown sends' levels, pre/post and mutes (the choosers, the badges and knob texts,
        the meter, the send knobs and switches) to the model's, whoever changed them, but while
        a restore sets them itself (restoringDocument). */
    void showModelSettings();
    /** Brings the input, output, slot and send choosers to the model's choices, without their
        notifications (part of showModelSettings). */
    void showModelChoices();
    juce::String shownMidiPort;
    int shownMeterSource = 2;
    std::array<ChannelSettings::FilterSc, 2> shownFilterSc;

    // ---- sidechain following of the filters (StripSidechain.cpp) ---------------------------------
    /** Sets a filter's sidechain following in the model (which clamps it) and writes both
        filters' followers to the engine record at once. */
    void setFilterScSettings (int filter, const ChannelSettings::FilterSc& settings);
    void refreshFilterScLive();

private:
    Channel& channel;
    ChannelRemote& remote;
    StripDocument& document;
    StripSync& sync;
    StripPlace& place;
    InputSection& input;
    FilterSection& filters;
    InsertsSection& inserts;
    SendsSection& sends;
    OutputSection& output;
    FaderSection& fader;
    StripRoutingLists& routingLists;
    StripRoutingGraph& routingGraph;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripFollow)
};
