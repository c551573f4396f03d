#pragma once

// mixer (library zantu_mixer): a strip's state without its
// view, so the document, the remote control and the tests read and write it
// without a display: the channel model (ChannelModel.h) and its insert slots'
// effects (ChannelInserts.h), this settings record, the port and bus names
// (IoNames.h), the routing lists' names (RouteNames.h), the pan matrix
// (PanMatrix.h) and the fader and meter laws (MeterLaw.h). It links the
// effect registry, the plug-in host and the texts; nothing here includes a
// GUI header of its own.
//
// The settings record of one channel and its settings object: everything a
// strip holds as settings (input, filters and their sidechain following,
// output, pan, fader, meter source, eight insert slots and eight sends) as a
// plain value, and the juce::var object that channel documents, presets,
// scenes and the clipboards carry. A per-channel control's key, range and
// default are its row's in the controls' table (ChannelControls.h), which the
// write, the read and the compare follow. Writers write every key; the reader
// starts from the defaults, takes a key only when its value has the expected
// type, treats a number that is not finite as the wrong type, clamps every
// number, migrates objects of older versions and never fails. Message thread
// (the note-value migration makes temporary effects).
//
// Slots 5 to 8 of the inserts and sends are the channel's hidden slots: the
// object holds four-element arrays while they are all empty, else eight.

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

struct ChannelSettings
{
    static constexpr int numInserts = 8;
    static constexpr int numSends = 8;
    /** Insert and send arrays written while the hidden slots 5 to 8 are empty. */
    static constexpr int numShownSlots = 4;

    /** How a filter's cutoff follows a key channel. */
    struct FilterSc
    {
        /** Key source channel code (type x 100 + index + 1), Sum bus 5001..5384; 0 = none. */
        int src = 0;
        double amount = 0.0; // percent of range, -100..+100
        double range = 3.0; // octaves
        double thresh = -34.0; // dB
        double attack = 15.0; // ms
        double release = 400.0; // ms

        /** This following with every number inside its range (a non-finite one takes its
            default) and the source a key code the strip can use. */
        FilterSc clamped() const;

        bool operator== (const FilterSc&) const = default;
    };

    int inputId = 1;
    std::array<int, 7> extraAppHashes { -1, -1, -1, -1, -1, -1, -1 };
    std::array<int, 15> extraInputIds {};
    bool appMono = false;
    double inputGain = 0.0;
    juce::String midiPort;
    int midiChannel = 0;
    bool phase = false;
    double hpf = 20.0;
    double lpf = 20000.0;
    FilterSc hpfSc, lpfSc;
    int outputId = 1;
    std::array<int, 7> outputExtra {};
    double panValue = 0.0;
    double panWidth = 100.0;
    int panMode = 0;
    double fader = 0.0;
    int meterSrc = 2;
    std::array<int, numInserts> insertId { 1, 1, 1, 1, 1, 1, 1, 1 };
    std::array<bool, numInserts> insertBypassed {};
    std::array<std::vector<double>, numInserts> insertParams;
    std::array<int, numInserts> insertNp {};
    std::array<juce::String, numInserts> insertPluginState;
    std::array<juce::String, numInserts> insertPluginName;
    std::array<juce::String, numInserts> insertPresetName;
    std::array<int, numSends> sendId { 1, 1, 1, 1, 1, 1, 1, 1 };
    std::array<double, numSends> sendLevel { -96.0, -96.0, -96.0, -96.0, -96.0, -96.0, -96.0, -96.0 };
    std::array<bool, numSends> sendPre {};
    std::array<bool, numSends> sendMuted {};

    bool operator== (const ChannelSettings&) const;

    /** Whether insert slot k holds nothing (id 1 and no values, texts or bypass). */
    bool insertSlotEmpty (int k) const;
    /** Whether send k is at its defaults. */
    bool sendEmpty (int k) const;

    /** The settings object: every key, in the order of the format. */
    static juce::var write (const ChannelSettings& settings);
    /** A record from a settings object (defaults for anything missing or of the wrong type). */
    static ChannelSettings read (const juce::var& object);
    /** The object's one-line JSON text (what preset matching compares). */
    static juce::String compactText (const juce::var& object);
};

/** Whether channel captures write hosted plug-in states in full (true) or as
    pooled "#ps:" references; callers set it around their capture and restore it. */
extern bool capturePluginStateInFull;

/** Sets capturePluginStateInFull for a scope and restores the old value. */
struct ScopedPluginCaptureMode
{
    explicit ScopedPluginCaptureMode (bool full) : saved (capturePluginStateInFull) { capturePluginStateInFull = full; }
    ~ScopedPluginCaptureMode() { capturePluginStateInFull = saved; }
    ScopedPluginCaptureMode (const ScopedPluginCaptureMode&) = delete;
    ScopedPluginCaptureMode& operator= (const ScopedPluginCaptureMode&) = delete;

private:
    bool saved;
};
