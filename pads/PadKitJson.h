#pragma once

// The kit's JSON form: one object with the kit-wide settings and "pads", an
// array of 64 pad objects, kept in the settings under "samplePads", inside
// project files and mixer states, and in ".zantumixkit" files. Reading applies
// the value to the live kit and loads the samples whose path changed.
// Message thread.
//
// Reading accepts what older versions wrote: a bare array of pad objects (the
// kit-wide values at their defaults), and entries without "keyV2", written
// when pads 0..15 had the default keys "1234QWERASDFZXCV" and gains at or
// below -59.9 dB meant silence. Every number is checked finite and kept in
// the range the audio and MIDI threads rely on.

#include "engine/media/SamplePads.h"

/** The kit as a JSON object: the kit-wide keys, then all 64 pads in order, empty ones too. */
juce::var samplePadsToVar (const SamplePads& pads);

/** A stamp of everything samplePadsToVar writes: equal stamps promise an equal JSON form, so
    a caller that polls can skip building it. No allocation. */
std::uint64_t samplePadsStamp (const SamplePads& pads);

/** Applies value to the live kit. Pads whose path is unchanged keep their loaded sample; the
    others are emptied and loaded again from their path (a file that cannot be read leaves
    the pad empty with its other settings; refusals, when given, gets what padSampleRefusal says
    of it, in pad order). Does not call onChange. */
void samplePadsFromVar (SamplePads& pads, const juce::var& value, juce::StringArray* refusals = nullptr);

namespace PadKitJson
{
/** The keys pads 0..15 had by default before "keyV2" (pad i had character i). */
inline constexpr const char* oldDefaultKeys = "1234QWERASDFZXCV";

/** 10^(dB / 20) in single precision, 0 at or below -95.9 dB. */
float gainFromDb (float gainDb) noexcept;

/** The played range read from a kit: a non-finite value takes its default (0 and 1), start
    stays within 0..0.999 and end within start + 0.001..1, so a voice never reads outside
    its sample. */
std::pair<float, float> playableRange (double start, double end) noexcept;
} // namespace PadKitJson
