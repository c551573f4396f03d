#pragma once

// Loading a sound file into one of the engine's 64 sample pads: the whole
// file (at most two minutes of it) is decoded into memory so the audio thread
// only reads arrays, and the slot's old sample is retired, not freed
// (SamplePads::setSlotSample). Message thread.

#include "engine/media/SamplePads.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace PadLoading
{
/** Longest part of a file a pad keeps. */
constexpr double maxSeconds = 120.0;
/** Peak a normalised sample reaches (about -1 dBFS), and the largest gain that takes. */
constexpr float normPeak = 0.891f;
constexpr float maxNormGain = 100.0f;

/** The formats the pads read, those of the player (platform::media::registerPlayerFormats):
    WAV, AIFF, FLAC, Ogg Vorbis, and through the media decoder MP3, M4A/AAC, CAF, Opus and the
    audio of videos. */
juce::AudioFormatManager& formats();

/** 0.891 / peak capped at 100 for a peak above 0.0001, else 1. */
float normGainForPeak (float peak) noexcept;
} // namespace PadLoading

/** Loads file into pad slot (0..63): the first 120 s, left and right (a copy of left for a mono
    file; channels past two are ignored), the name without extension, the path, the whole
    sample as trim range; then runs the pads' change callback. The file is read as the player
    reads songs (platform::media::openSongReader), so its length is the audio's own. False, and
    the slot unchanged, for a slot past 63, a file no format reads or one without frames; then
    whyNot, when given, gets a plain sentence in English saying why (translate it where it is
    shown). */
bool loadPadSample (SamplePads& pads, unsigned slot, const juce::File& file, juce::String* whyNot = nullptr);

/** What the pads say of a file loadPadSample refused for whyNot: "Cannot read "NAME": REASON",
    translated. */
juce::String padSampleRefusal (const juce::File& file, const juce::String& whyNot);
