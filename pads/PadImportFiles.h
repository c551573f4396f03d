#pragma once

// The headless half of importing folders into pads: finding the audio files
// of the chosen folders in import order, choosing the pad each file goes to,
// and the summary line the import dialog shows. Message thread.

#include "engine/media/SamplePads.h"

#include <vector>

namespace PadImport
{
/** The audio files (extensions the pads read, ignoring case) of the folders in the given
    order: each folder's files sorted by their path inside it in natural order, hidden files
    and everything inside hidden folders left out, a file already taken (ignoring case) not
    taken again. Paths that are no folder are skipped; symbolic-link cycles are not followed. */
juce::Array<juce::File> collectAudioFiles (const juce::Array<juce::File>& folders, bool recursive);

struct Options
{
    /** The pad the first file goes to; outside 0..63 nothing fits. */
    int startPad = -1;
    /** Replace pads that hold a sample instead of skipping them. */
    bool replace = false;
    /** Run on into the following banks; off ends at the start pad's bank. */
    bool continueBanks = true;
};

struct Slot
{
    int pad = 0;
    int fileIndex = 0;
};

/** The pad of each file that fits, files taken in order, pads in ascending order from the
    start pad; emptiness is judged now. */
std::vector<Slot> targetSlots (const SamplePads& pads, const Options& options, int totalFiles);

/** "20 of 20 files fit: Bank A 10 pads, Bank B 10 pads." and, when some do not fit, a second
    line "3 file(s) do not fit and are left out." (translated). */
juce::String summaryText (const std::vector<Slot>& slots, int totalFiles);
} // namespace PadImport
