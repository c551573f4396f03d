#pragma once

// The copy job of an import: each task's file is copied into the Player
// folder, written first as a hidden ".NAME.part" file and moved into place
// once its size matches the source, or reused when a file of the same name and
// size is already there. Copies run in 1 MB chunks and look at the cancel and
// closing flags between chunks, so closing the window never waits for a big
// copy to end. The flags live in shared ownership: a job keeps them alive
// however long it outlives the window. One job thread; results through the
// caller's function.

#include "media/import/ImportSources.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace PlayerLib
{
/** The stop requests an import's jobs read before each file and each chunk. */
struct ImportFlags
{
    std::atomic<bool> cancel { false }, closing { false };
    bool stopRequested() const { return cancel.load() || closing.load(); }
};

struct CopyOutcome
{
    juce::String path;
    bool ok = false;
};

constexpr int copyChunkBytes = 1 << 20;

/** Copies source to target in chunks, stopping (false) when flags ask to. target is replaced. */
bool copyInChunks (const juce::File& source, const juce::File& target, const ImportFlags& flags);

/** The first free name for plain in its folder: plain, then NAME(2).EXT, NAME(3).EXT ... (continuing a
    bracketed number the name already has). A name is taken when a file of the folder has it in any case. */
juce::File freeSiblingFor (const juce::File& plain);

/** The hidden temporary a copy to target is written as: ".NAME.part" beside it. */
juce::File partFileFor (const juce::File& target);

/** Deletes the ".*.part" leftovers of interrupted copies in the Player folder. */
void deleteLeftoverParts (const juce::File& playerFolder);

/** Copies one source into playerFolder (or reuses what is there). */
CopyOutcome copyIntoFolder (const juce::File& source, const juce::File& playerFolder, const ImportFlags& flags);

/** Runs the tasks in order until flags stop it; a source met twice reports its first outcome. onResult gets
    each outcome with the task's playlist. */
void runCopyBatch (const juce::File& playerFolder, const std::vector<ImportTask>& tasks, const ImportFlags& flags,
                   const std::function<void (const CopyOutcome&, const juce::String& playlist)>& onResult);
} // namespace PlayerLib
