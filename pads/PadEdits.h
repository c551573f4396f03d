#pragma once

// Edits of one pad that the pad menus, the pad panel and the docked listing
// share: trimming the played range to the audible part, emptying a pad and
// renaming its sample file on disk. Each ends with the kit's onChange.
// Message thread.

#include "engine/media/SamplePads.h"

/** Sets the pad's start and end around its audible part (-50 dBFS), 5 ms before the first and
    30 ms after the last loud frame. Nothing for an empty pad or a sample under 64 frames. */
void autoTrimPad (SamplePads& pads, int pad);

/** Empties the pad (sample, name, path, whole range); its note, cc, choke, key, colour and gain
    stay. */
void clearPadSlot (SamplePads& pads, int pad);

/** Renames the pad's sample file to newName (trimmed, made legal, the extension kept) and
    points every pad that used the old path at the new one. True also when the name is the
    same; false with error filled when the file is gone, the name is empty, the target exists
    or the move failed, and then nothing changed. */
bool renameSampleFile (SamplePads& pads, int pad, const juce::String& newName, juce::String& error);

/** Where a sample file renamed by renameSampleFile in this run lives now: path itself when no
    rename moved it or the new file is gone too. A kit state saved before a rename (an undo step,
    a scene) names the old file; reading it through this keeps its pads playing. */
juce::String currentSamplePath (const juce::String& path);
