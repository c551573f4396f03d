#pragma once

// ui/strip/sections: the component ids of a strip's controls. Each section gives its controls
// these ids when it makes them, so whatever drives a strip from outside (the tests, the tools
// that draw strips) finds a control in the strip's component tree as a user finds it on
// screen, and not through the sections' members. A row's control takes its row (0..3) after the
// name ("insert2"). Message thread.

#include <juce_core/juce_core.h>

namespace ControlIds
{
// The input band.
inline constexpr const char* input = "input";
inline constexpr const char* gain = "gain";
inline constexpr const char* phase = "phase";
inline constexpr const char* mono = "mono";
inline constexpr const char* app = "app";
inline constexpr const char* midiPort = "midiPort";
inline constexpr const char* midiChannel = "midiChannel";
// The filter band.
inline constexpr const char* hpf = "hpf";
inline constexpr const char* lpf = "lpf";
inline constexpr const char* hpfLabel = "hpfLabel";
inline constexpr const char* lpfLabel = "lpfLabel";
inline constexpr const char* hpfSidechain = "hpfSidechain";
inline constexpr const char* lpfSidechain = "lpfSidechain";
// The insert and send rows (with their row after the name) and their scrolling views.
inline constexpr const char* insert = "insert";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* outs = "outs";
inline constexpr const char* inserts = "inserts";
inline constexpr const char* insertRows = "insertRows";
inline constexpr const char* send = "send";
inline constexpr const char* sendLevel = "sendLevel";
inline constexpr const char* sendPrePost = "sendPrePost";
inline constexpr const char* sendMute = "sendMute";
inline constexpr const char* sends = "sends";
inline constexpr const char* sendRows = "sendRows";
// The output band.
inline constexpr const char* output = "output";
// The pan, fader and control bands.
inline constexpr const char* pan = "pan";
inline constexpr const char* fader = "fader";
inline constexpr const char* faderValue = "faderValue";
inline constexpr const char* faderUp = "faderUp";
inline constexpr const char* faderDown = "faderDown";
inline constexpr const char* peak = "peak";
inline constexpr const char* mute = "mute";
inline constexpr const char* solo = "solo";
inline constexpr const char* safe = "safe";
inline constexpr const char* arm = "arm";

/** A row's control's id: the name and the row ("send" 1 -> "send1"). */
inline juce::String row (const char* name, int row) { return juce::String (name) + juce::String (row); }
} // namespace ControlIds
