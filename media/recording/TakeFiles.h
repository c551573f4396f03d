#pragma once

// File steps of the recorder: claiming a new file name exclusively (a file
// that exists is never opened, emptied or deleted: the next free sibling
// "name (2)", "name (3)"... is taken instead), and making a WAV file whose
// writing stopped early agree with the bytes that reached the disk. Any
// thread but the audio thread.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace Recording
{
/** Creates the first free name among wanted, "stem (2).ext", "stem (3).ext"... with an
    exclusive create and returns it (empty; the caller writes it); juce::File() when no name
    could be created (the folder is missing or read-only). */
juce::File createExclusive (const juce::File& wanted);

/** A WAV (or AIFF) writer on file, created exclusively before: 2 channels, bits 32 means IEEE
    float. Null when the stream or writer cannot be made. */
std::unique_ptr<juce::AudioFormatWriter> makeTakeWriter (const juce::File& file, double rateHz, int bits, bool aiff = false,
                                                         juce::FileOutputStream** stream = nullptr);

/** Makes the data chunk of a WAV file no longer than the whole frames on disk and cuts the
    file after them, rewriting the RIFF size. False when the file is no WAV it can read. */
bool trimWavToData (const juce::File& file);

/** Frames the data chunk of a WAV file announces, and the whole frames of data really there;
    -1 each when the file is no WAV. */
struct WavFrames
{
    int64_t announced = -1, present = -1;
    int channels = 0, bits = 0;
};
WavFrames readWavFrames (const juce::File& file);
} // namespace Recording
