#pragma once

// ui/strip: one channel strip's side of the 30 Hz tick. The mixer model runs
// each channel's own processing (MixerModel::runListTick, Channel::runTickAt:
// the insert effects following the model's ids, the record's fields written
// when anything they are made of moved), the VCA heads and the linked
// channels its own answers; right after each channel's tick its
// strip only reads what the tick did and shows it (Readouts; StripReadouts.cpp:
// the latency readout, the marks on the slots and the solo button, the VCA
// level, the filters' live cutoffs, the meters) and the slot lists' scroll
// hints. The strip holds
// one, made over its channel, the sections and parts it shows the tick on,
// the preset chooser and latency readout it keeps and a narrow host; it
// reaches the strips beside it through their places. Message thread only.

#include "mixer/Channel.h"
#include "mixer/MixerModel.h"
#include "ui/strip/StripPlace.h"

#include <juce_core/juce_core.h>

#include <array>
#include <span>
#include <vector>

class ChannelStrip;
class FaderSection;
class FilterSection;
class InputSection;
class InsertsSection;
class OutputSection;
class PresetComboBox;
class SendsSection;
class StripBands;
class StripFollow;

namespace juce
{
class Label;
}

/** Aligned to a cache line, so that what an idle tick reads of it first (below) is one line
    wherever the strip places it, the line the tick's loop asks for ahead. */
class alignas (64) StripSync
{
    /** What an idle tick reads first, on the cache line it reads with the readout keys: the
        channel (its model and record) and the sections the meters and the filters' live
        labels are shown on. The strip holds its channel for its whole life. */
    Channel& channel;
    FaderSection& fader;
    FilterSection& filters;

public:
    /** What the sync asks of its strip beyond its sections and parts; asked only when what
        it shows changed, never on an idle tick. */
    struct Host
    {
        virtual ~Host() = default;
        /** Repaints the whole strip (the VCA level it draws moved). */
        virtual void repaintStrip() = 0;
        /** Repaints the part of area within the strip's bounds, if any (a scroll hint moved). */
        virtual void repaintStripWithin (juce::Rectangle<int> area) = 0;
    };

    /** Over the strip's channel, its sections, its bands, place and follow, the preset chooser
        and the latency readout, and its host; made as a member of the strip once its channel
        is set, and all outlive this. Only references are kept: the follow is made after this. */
    StripSync (Channel& channel, InputSection& input, FilterSection& filters, InsertsSection& inserts, SendsSection& sends,
               OutputSection& output, FaderSection& fader, StripBands& bands, StripPlace& place, StripFollow& follow,
               PresetComboBox& presetBox, juce::Label& latencyLabel, Host& host);

    /** The strips' readouts as the view of their channels' tick (MixerModel::runListTick, the
        strips given one for each channel of the list, in its order): before the channel at
        position at runs, the lines the next strips' readouts read are asked for; after it has
        run, strip at shows what its channel's tick did. It writes nothing to a channel. The
        tick's loop with this view is compiled in StripSync.cpp, where the readouts are. */
    class Readouts
    {
    public:
        explicit Readouts (std::span<ChannelStrip* const> s) : strips (s) {}
        void aheadOf (size_t at) const;
        void channelTicked (size_t at) const;

    private:
        std::span<ChannelStrip* const> strips;
    };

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
    /** Raised whenever a strip is made or goes (the channels' count, Channel::madeOrGone). */
    static inline const juce::uint64& stripsMadeOrGone = Channel::madeOrGone();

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

    InputSection& input;
    InsertsSection& inserts;
    SendsSection& sends;
    OutputSection& output;
    StripBands& bands;
    StripPlace& place;
    StripFollow& follow;
    PresetComboBox& presetBox;
    juce::Label& latencyLabel;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripSync)
};

extern template void MixerModel::runListTick<StripSync::Readouts> (StripSync::Readouts&, MixerModel::TickSpares) const;
