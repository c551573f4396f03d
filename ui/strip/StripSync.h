#pragma once

// ui/strip: one channel strip's side of the 30 Hz tick. The mixer model runs
// each channel's own processing (MixerModel::runTicks, Channel::runTickAt:
// the insert effects following the model's ids, the record's fields written
// when anything they are made of moved), asking the strips for the VCA heads
// and the linked channels (Neighbours); right after each channel's tick its
// strip only reads what the tick did and shows it (Readouts; StripReadouts.cpp:
// the latency readout, the marks on the slots and the solo button, the VCA
// level, the filters' live cutoffs, the meters) and the slot lists' scroll
// hints. The strip holds
// one; it reaches back to the strip it was made for (its controls, slots and
// channel) and to the strips beside it. Message thread only.

#include "mixer/Channel.h"
#include "mixer/MixerModel.h"
#include "ui/strip/StripPlace.h"

#include <juce_core/juce_core.h>

#include <array>
#include <span>
#include <vector>

class ChannelStrip;

class StripSync
{
    /** The strip and its channel first, held directly so that a tick reaches the channel's
        model and record without going through the strip, on the cache line an idle tick reads
        with the readout keys. The strip holds its channel for its whole life. */
    ChannelStrip& strip;
    Channel& channel;

public:
    /** Made as a member of the strip, once the strip's channel is set. */
    explicit StripSync (ChannelStrip& owner);

    /** What the channels' tick asks of the strips showing them, for position at of strips: the
        VCA heads above the strip's channel (as its place links them) and the channels of the
        strips linked to it (the selection, an enabled channel group). */
    class Neighbours final : public ChannelNeighbours
    {
    public:
        explicit Neighbours (std::span<ChannelStrip* const> s) : strips (s) {}
        int vcaHeads (size_t at, Heads& heads) const override;
        std::vector<Channel*> linkedChannels (size_t at) const override;

    private:
        std::span<ChannelStrip* const> strips;
    };

    /** The strips' readouts as the view of their channels' tick (MixerModel::runTicks over
        the strips' channels, in the strips' order): before the channel at position at runs,
        the lines the next strips' readouts read are asked for; after it has run, strip at
        shows what its channel's tick did. It writes nothing to a channel. The tick's loop with
        this view is compiled in StripSync.cpp, where the readouts are. */
    class Readouts
    {
    public:
        explicit Readouts (std::span<ChannelStrip* const> s) : strips (s) {}
        void aheadOf (size_t at) const;
        void channelTicked (size_t at) const;

    private:
        std::span<ChannelStrip* const> strips;
    };

    /** Runs this strip's channel's tick alone, then its readouts. Message thread. */
    void syncToEngine();
    /** The readouts of the strips given, in order (the first first), once their channels' tick
        has run (Readouts, strip after strip). The main window's tick runs them as the view of
        the mixer model's tick instead, each strip right after its channel. Message thread. */
    static void syncAll (std::span<ChannelStrip* const> strips);

    /** What the tick's texts were last built from: a text is built, compared and set only when
        its key changes, so unchanged ticks allocate nothing. */
    struct ReadoutKeys
    {
        juce::int64 latency = -1;
        std::array<juce::int64, 2> filterLive { -1, -1 };
    } readoutKeys;
    /** Bit 0: rows hidden above, bit 1: rows hidden below. */
    int insertScrollHint = 0, sendScrollHint = 0;
    /** What the marks were last set from, so that they skip their property lookups. */
    struct SyncSeen
    {
        std::array<int, 4> insertMark { -1, -1, -1, -1 }, sendMark { -1, -1, -1, -1 };
        int safeMark = -1;
    } syncSeen;
    /** Raised whenever a strip is made or goes (the channels' count, Channel::channelsMadeOrGone). */
    static inline juce::uint64& stripsMadeOrGone = Channel::channelsMadeOrGone;

    /** Starts the controls the sync reads from the model: the fader, filters, input gain, pan
        control, switches, phase, the slots' bypass and the sends' level, pre/post and mute are
        shown as it holds them, and their gestures call its setters; so do the choosers' picks
        (onPick), which start the model from what a new strip's choosers show. Once the controls
        exist. */
    void attachSyncedControls();
    /** The preset chooser's choice as the model's preset name (none while nothing is chosen):
        for a change of the choice the program made. */
    void writePresetToModel();
    /** The name of the preset chooser's item id (none for 0 or an id it lacks). */
    juce::String presetNameOf (int id) const;
    /** Program-wide: seconds a raised peak hold stays (setting "peakHoldSec"; 0 = until reset). */
    static int peakHoldSec;

    /** Stores the insert and send sections' scroll hints and repaints a hint that changed; the
        viewports call it whenever their view moves or a size changes. */
    void syncScrollHints();

private:
    /** This strip's readouts of a tick its channel has run. */
    void syncOwnReadouts();
    /** The VCA level and the marks the record's fields show, after the channel wrote them. */
    void showRecordFields();

    void syncLatencyReadout();
    void syncSoloSafeMark();
    void syncSendRowMarks (int slot);
    void syncInsertMarks();
    void syncMeters();

    JUCE_DECLARE_NON_COPYABLE (StripSync)
};

extern template void MixerModel::runTicks<StripSync::Readouts> (std::span<Channel* const>, const ChannelNeighbours&, StripSync::Readouts&) const;
