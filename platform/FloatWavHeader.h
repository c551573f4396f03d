#pragma once

// The header of the 32-bit float WAV files the program writes. The framework writes them as
// WAVE_FORMAT_IEEE_FLOAT with a 16-byte fmt chunk and no fact chunk, which strict readers
// complain about ("missing extended part of fmt chunk"); rewritten with an 18-byte fmt chunk and
// a fact chunk, as the format asks of every non-PCM file, every reader takes them. Any thread,
// on a file no writer holds open.

#include <juce_core/juce_core.h>

namespace platform
{
/** Rewrites the header of a closed mono or stereo 32-bit float WAV as the framework wrote it
    (RIFF, a padding chunk of 52 bytes, a 16-byte IEEE float fmt chunk, then the data) into the
    same 84 bytes as an 18-byte fmt chunk, a fact chunk and a padding chunk: the samples do not
    move. False (and the file untouched) for any other file. */
bool rewriteFloatWavHeader (const juce::File& wav);
} // namespace platform
