#pragma once

// Kit files (".zantumixkit"): the kit's JSON form in a text file, with the
// samples optionally copied into a folder beside it ("<kit> Samples") so the
// kit and its samples can move together to another folder or computer.
// Loading finds a sample by its stored path, relative to the kit, or by its
// file name in the samples folder or beside the kit. Message thread.

#include "engine/media/SamplePads.h"

namespace PadKitFile
{
inline constexpr const char* extension = "zantumixkit";
inline constexpr const char* pattern = "*.zantumixkit";
/** Largest kit file read (a full kit with long paths is far below it). */
inline constexpr juce::int64 maxKitBytes = 2 * 1024 * 1024;

/** The folder of sample copies beside the kit: "Drums Samples" for Drums.zantumixkit. */
juce::File samplesFolderFor (const juce::File& kitFile);

/** One message for the samples a kit could not load (padSampleRefusal sentences, in pad order):
    the sentence alone for one; for more, their count and the first three, then "+ N more".
    Translated; empty for none. */
juce::String unreadSamplesText (const juce::StringArray& refusals);

/** The same in one line's room: the sentence alone for one; for more, only their count. */
juce::String unreadSamplesHeadline (const juce::StringArray& refusals);
} // namespace PadKitFile

/** Reads kitFile into the live kit, then calls onChange. False with error filled (file name +
    " is not a sample pad kit.") for a file that is unreadable, too large, too deeply nested,
    not a kit object with a "pads" array of at most 64 pad objects, that holds a value of the
    wrong type or names a folder as a sample; the kit is then unchanged. A sample found
    nowhere or that cannot be read leaves its pad empty and is no error: refusals, when given,
    gets what padSampleRefusal says of each, in pad order (empty when every sample loaded). */
bool loadKitFile (SamplePads& pads, const juce::File& kitFile, juce::String& error, juce::StringArray* refusals = nullptr);

/** Writes the kit to target (through a temporary file). With copySamples, every pad's sample
    is copied once into the samples folder and its path stored relative to the kit; names
    that meet (ignoring case) get " (2)", " (3)" ... and no copy ever overwrites a sample this
    save still uses. The live kit keeps its absolute paths. False with error filled when the
    folder cannot be made, a copy fails (the kit file is then not written) or the file
    cannot be written. */
bool saveKitFile (const SamplePads& pads, const juce::File& target, bool copySamples, juce::String& error);
