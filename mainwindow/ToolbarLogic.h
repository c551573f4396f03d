#pragma once

// The toolbar's pure rules, kept apart from the widgets so they are tested
// without a window: the sample-rate and zoom menu texts, the typed and tapped
// tempo, the saved toolbar layout, the retrospective transport's seeking and
// the pads' record sources. Message thread.

#include "engine/core/AudioEngine.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

namespace Toolbar
{
constexpr double minTempo = 30.0, maxTempo = 300.0;

/** "44.1 kHz", "48 kHz" below 100 kHz; "176.4 kHz", "192.0 kHz" from there on. */
juce::String sampleRateItemText (double hz);

/** The tempo a typed text gives: only digits, "." and "," count ("," is a decimal point); the
    leading number of what is left, or none when it holds no digit. */
std::optional<double> parseTypedTempo (const juce::String& text);

/** Tap tempo: the average of the intervals between recent taps (a pause over 2 s starts
    afresh, at most the last eight taps count). */
class TapTempo
{
public:
    static constexpr double resetMs = 2000.0;
    static constexpr int maxTaps = 8;
    /** A tap at time ms; the tempo once two taps are known, clamped to 30..300. */
    std::optional<double> tap (double ms);

private:
    std::vector<double> taps;
};

/** The three toolbar lists as the settings hold them. */
struct Layout
{
    juce::StringArray order, hidden, bottom;
};

/** The group identifiers in the fixed table order. */
const juce::StringArray& groupIds();
/** The default display order. */
juce::String defaultOrder();
/** The default bottom row. */
juce::String defaultBottomRow();
/** Reads toolbarHidden, toolbarBottom and toolbarOrder (the saved order whenever one is
    stored); adds "visualiser" after "meters" (or at the end) to an order that lacks it. */
Layout readLayout (const juce::PropertiesFile* settings);

/** The retrospective take the transport plays: length in frames and rate, when one is loaded
    (the in-memory take wins over a loaded file). */
struct TakeInfo
{
    int64_t length = 0;
    double rate = 0.0;
};
std::optional<TakeInfo> loadedTake (const AudioEngine& engine);

/** Play: restarts at 0 within two frames of the end, then plays; nothing without a take. */
void retroPlay (AudioEngine& engine);
/** True when Stop only stopped playback (a take playing); false means save the held minutes. */
bool retroStopPlayback (AudioEngine& engine);
/** Rewind or Forward by seconds, clamped to the take; nothing without a take. */
void retroStep (AudioEngine& engine, double seconds);

/** MIDI panic for one instrument: on channels 1 to 16, sustain off, all notes off, all sound
    off, reset all controllers and pitch bend to the centre (80 messages, no time stamp). */
std::vector<juce::MidiMessage> panicMessages();

/** The pads' record sources: Audio, Instrument and Aux channels in order, then Sum buses 1-4. */
struct SourceChannel
{
    int type = 0, index = 0;
    juce::String name;
};
std::vector<KeyOption> padRecordSources (const std::vector<SourceChannel>& channels,
                                         const std::function<juce::String (int bus)>& busName);
} // namespace Toolbar

/** The help balloons switch of the toolbar (on at start). */
extern bool helpBalloonsEnabled;
