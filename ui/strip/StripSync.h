#pragma once

// ui/strip: one channel strip's engine sync and the readouts of each tick.
// StripSync.cpp writes the strip's engine record on the main window's 30 Hz
// tick (the insert effects following the slot choosers, the fields the
// channel makes, skipped while nothing they are made from moved);
// StripReadouts.cpp brings back what the tick shows (linked insert
// parameters, the latency readout, the marks on the slots and the solo
// button, the meters) and the slot lists' scroll hints. The strip holds one
// and reaches the engine through it; it reaches back to the strip it was made
// for (its controls, slots and channel) and to the strips beside it. Message
// thread only.

#include "ui/strip/MirroredValue.h"
#include "ui/strip/StripPlace.h"

#include <juce_core/juce_core.h>

#include <array>
#include <span>

class Channel;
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

    /** Writes every value the strip shows into its engine record (making, loading and removing
        insert effects on a change of choice), refreshes the meters and readouts from the engine,
        then marks the record ready: a new channel is silent until its first call. Message
        thread; the main window's 30 Hz timer calls it for every strip. */
    void syncToEngine();
    /** Runs syncToEngine for every strip given, in order (the first first), starting the fetch
        of the next strips' sync and channel lines while each one syncs: an idle tick's cost
        is mostly waiting for the strips' memory, and the channel is only reached through the
        sync's own line. The main window's tick runs its strips through it. */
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
    /** What the engine sync derived on its last tick, so that a tick whose inputs did not move
        skips the conversions, and the marks it set skip their property lookups. Message thread. */
    struct SyncSeen
    {
        /** What the record's fields were last written from. A tick that finds the same leaves
            the fields alone; every so many ticks they are written anyway, so a field put wrong
            by some other writer is put back. */
        struct Inputs
        {
            juce::uint64 model = 0, strips = 0;
            int type = -1, index = -1, language = -1, numHeads = 0;
            juce::uint32 panLawBits = 0;
            bool removing = false;

            bool operator== (const Inputs&) const = default;
        };
        /** A VCA head above the strip as the fields were last written. */
        struct Head
        {
            const ChannelStrip* strip = nullptr;
            juce::uint64 changes = 0;
            /** A folder head passes on its mute and solo only. */
            bool folder = false;

            bool operator== (const Head&) const = default;
        };
        /** What an idle tick reads, on one cache line. */
        struct alignas (64) Tick
        {
            Inputs inputs;
            int ticksToRewrite = 0;
            bool valid = false;
            /** The last tick that ran the slots found every one empty (no choice, no effect). */
            bool slotsEmpty = false;
            /** Whether either filter follows a sidechain source (its live cutoff is then read
                on every tick); as of the last write of the fields. */
            bool filtersFollow = false;
        };
        /** First, on the cache line after the strip's and the readout keys', which an idle tick
            reads too. */
        Tick tick;
        std::array<int, 4> insertMark { -1, -1, -1, -1 }, sendMark { -1, -1, -1, -1 };
        int safeMark = -1;
        std::array<Head, StripPlace::maxVcaDepth> heads {};
    } syncSeen;
    /** Raised whenever a strip is made or goes, so that a VCA head at the address of one that
        went is not taken for it. */
    static juce::uint64 stripsMadeOrGone;

    /** The sources behind the controls the engine sync reads on every tick (MirroredValue), which
        write each change through to the model's live values, so that a tick reads plain numbers
        from the model. Attached once the controls exist. */
    struct SyncedControls
    {
        MirroredValue::Ptr fader, hpf, lpf, mute, solo, safe, mono, inv, input, output;
        std::array<MirroredValue::Ptr, 4> insertId, bypass, sendId, sendPre, sendMute;
        /** The record arm switch and the preset chooser, which write to the model's switches
            and extras (the chosen preset's name, none while nothing is chosen). */
        MirroredValue::Ptr arm, preset;
    } synced;
    void attachSyncedControls();
    /** The preset chooser's choice as the model's preset name. */
    void writePresetToModel();
    /** Program-wide: seconds a raised peak hold stays (setting "peakHoldSec"; 0 = until reset). */
    static int peakHoldSec;

    /** Stores the insert and send sections' scroll hints and repaints a hint that changed; the
        viewports call it whenever their view moves or a size changes. */
    void syncScrollHints();

private:
    /** Whether anything the record's fields are made from moved since they were last written
        (then takes it as seen); the heads found are left in masters. */
    bool recordInputsMoved (bool removing, std::array<ChannelStrip*, StripPlace::maxVcaDepth>& masters, int& numMasters);
    /** The slots' part of a sync: the slots follow their choosers, failed plug-ins are switched off,
        linked parameters are carried, the effects run their message-thread work, and whether
        the chain makes sound of its own is written. */
    void syncSlots (bool removing);
    /** Has the channel write every record field its state makes (Channel::writeRecordFields,
        with the VCA heads' models), then follows the VCA level and the marks on the strip. */
    void writeRecordFields (bool removing, const std::array<ChannelStrip*, StripPlace::maxVcaDepth>& masters, int numMasters);

    void syncLinkedInsertParams();
    void syncLatencyReadout();
    void syncSoloSafeMark();
    void syncSendRowMarks (int slot);
    void syncInsertMarks();
    void syncMeters();

    JUCE_DECLARE_NON_COPYABLE (StripSync)
};
