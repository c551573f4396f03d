#pragma once

// What a channel's processing on the 30 Hz tick keeps and asks (Channel::runTick,
// ChannelTick.cpp): the state the tick compares with, so that a tick whose
// inputs did not move does nothing; the questions it asks of the list the
// channel is in (the VCA heads above it and the channels linked to it); and
// what a view of the insert slots is told as the tick, a load or an edit
// changes them. Message thread.

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <vector>

class AudioEngine;
class Channel;
class InsertEffect;

/** What a channel's tick last found and did. */
struct ChannelTickState
{
    /** The most VCA heads the tick follows above a channel. */
    static constexpr int maxVcaHeads = 8;

    /** What the record's fields were last written from. A tick that finds the same leaves the
        fields alone; every so many ticks they are written anyway, so a field put wrong by some
        other writer is put back. */
    struct Inputs
    {
        juce::uint64 model = 0, channels = 0;
        int type = -1, index = -1, language = -1, numHeads = 0;
        juce::uint32 panLawBits = 0;
        bool removing = false;

        bool operator== (const Inputs&) const = default;
    };
    /** A VCA head above the channel as the fields were last written. */
    struct Head
    {
        const Channel* channel = nullptr;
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
        /** Whether either filter follows a sidechain source (its live cutoff is then read on
            every tick); as of the last write of the fields. */
        bool filtersFollow = false;
        /** The last tick wrote the record's fields (something they are made of moved). */
        bool wroteFields = false;
        /** The engine the channel plays on (Channel::playingEngine; only the channel sets it),
            here because the readouts of every tick ask for it. */
        AudioEngine* engine = nullptr;
        /** That engine's sample rate (Channel::playingRate), set and cleared with engine. */
        const std::atomic<double>* engineRate = nullptr;
    };
    static_assert (sizeof (Tick) == 64, "an idle tick reads one line of the tick state");
    Tick tick;
    /** The channel's meter as of the last tick (Channel::runTickAt reads the engine's peak taps
        of the meter source once a tick: each view and the web remote show this reading, and
        none takes the taps itself). Levels in dB, left and right, -100 for silence. */
    struct Meter
    {
        /** The loudest level since the tick before: the meter source's peaks, a VCA head's raised
            to its members' shown levels. */
        std::array<float, 2> tickDb { -100.0f, -100.0f };
        /** The level shown: it falls fallDb a tick and never stays below tickDb. */
        std::array<float, 2> shownDb { -100.0f, -100.0f };
        /** The members' shown levels since the head's last reading; raised by the members' ticks
            through the list's answer, which gives the heads as const. */
        mutable std::array<float, 2> membersDb { -100.0f, -100.0f };
        mutable bool membersRaised = false;

        /** The fall of the shown level a tick (45 dB a second at 30 Hz), and silence. */
        static constexpr float fallDb = 1.5f, floorDb = -100.0f;
    };
    Meter meter;
    /** The level the VCA heads added in dB at the last write (Channel::noVcaLevel for none). */
    double vcaLevelDb = 1000.0;
    std::array<Head, maxVcaHeads> heads {};
    /** Per shown slot: the parameter values of the effect lastSeen names, as of the last tick. */
    std::array<std::vector<float>, 4> paramCache;
    /** Per slot: the effect the parameter carry last saw; cleared whenever the slots' effects
        change under it. */
    std::array<InsertEffect*, 8> lastSeen {};
    /** Per slot: its hosted plug-in is known as failed. */
    std::array<bool, 8> failureShown {};
};

/** What a channel's tick asks of the list of channels it runs over. */
class ChannelNeighbours
{
public:
    virtual ~ChannelNeighbours() = default;

    using Heads = std::array<const Channel*, ChannelTickState::maxVcaHeads>;
    /** The VCA heads above the channel at position at of the tick's channels, nearest first;
        returns how many were put in heads. Asked only of a channel that follows a head. */
    virtual int vcaHeads (size_t at, Heads& heads) const = 0;
    /** The channels linked to the one at position at (the selection, an enabled channel group),
        which take a change of its insert effects' parameters. */
    virtual std::vector<Channel*> linkedChannels (size_t at) const = 0;
};

/** What a view of a channel's insert slots is told; slots count 0..7, the shown ones 0..3. */
class InsertSlotsView
{
public:
    virtual ~InsertSlotsView() = default;

    /** Shown slot k's effect is about to change: what shows the old one (its editor) goes. */
    virtual void slotEffectLeaving (int k) = 0;
    /** Slot k holds its new effect (or nothing), published to the engine. */
    virtual void slotEffectPlaced (int k) = 0;
    /** The tick made and placed a built-in effect for slot k's new id: its editor may open. */
    virtual void builtInMadeForChoice (int k) = 0;
    /** Whether a plug-in the tick starts loading for slot k's new id opens its editor on arrival. */
    virtual bool opensEditorOnArrival (int k) const = 0;
    /** A plug-in load for slot k started, or the current one ended (before its effect is placed). */
    virtual void pluginLoadStarted (int k) = 0;
    virtual void pluginLoadEnded (int k) = 0;
    /** The plug-in that arrived in slot k asks for its editor. */
    virtual void openEditor (int k) = 0;
    /** The plug-in of slot k did not load (hostName: the host's name for it, or empty). */
    virtual void pluginLoadFailed (int k, const juce::String& hostName) = 0;
    /** Slot k's hosted plug-in failed and is switched off (with its name), or runs again. */
    virtual void hostedFailureChanged (int k, bool failed, const juce::String& pluginName) = 0;

    // A copy, move or removal of shown slots (Channel::copyInsertFrom, moveInsert, removeInsert)
    // tells of each shown slot in turn; nothing is done by default.
    /** Shown slot k is about to take content of id (name: its effect's or plug-in's): what shows
        the slot's old content (its editor) goes, and the slot can show id from now on. */
    virtual void slotContentArriving (int /*k*/, int /*id*/, const juce::String& /*name*/) {}
    /** Shown slot k holds its new content (id, bypass, effect and plug-in bookkeeping). */
    virtual void slotContentPlaced (int /*k*/) {}
    /** Every shown slot holds its new content. */
    virtual void slotsRearranged() {}

    // A choice the user made in a slot of a linked channel (LinkedEdits::spreadSlotChoice).
    /** Shown slot k took id, chosen on a linked channel (the model holds it): what the view
        opens for a choice made in it (an editor) stays shut. Nothing by default. */
    virtual void slotChosenByLink (int /*k*/, int /*id*/) {}
};
