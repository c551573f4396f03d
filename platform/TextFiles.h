#pragma once

// Text files read from outside the program and written without losing the old
// copy: the one reader and the one writer that settings, presets, themes,
// plists and markers go through. Any thread (one file at a time).

#include <juce_core/juce_core.h>

#include <optional>

namespace platform
{
/** The text of a regular file of at most maxBytes (UTF-8, or UTF-16 with its byte-order mark).
    Nothing for a missing file, a folder, a named pipe or device (opening one could block), an
    unreadable file, or one larger than the cap, also when it grew while being read. */
std::optional<juce::String> readTextFile (const juce::File& file, juce::int64 maxBytes);

/** Bytes from outside as text: UTF-8, or UTF-16 with its byte-order mark; a UTF-8 byte-order
    mark is dropped. Empty for no bytes or a byte-order mark alone (the framework's reader looks
    one byte past such a mark). */
juce::String textFromBytes (const void* data, size_t bytes);

/** Writes the text as UTF-8 to a temporary file beside the target, flushes it to the disk and
    renames it over the target (renameOver) only when the whole text was written; false leaves
    the old file as it was. */
bool writeTextFile (const juce::File& file, const juce::String& text);

/** writeTextFile for bytes: the target is replaced only when all of them were written. */
bool writeDataFile (const juce::File& file, const void* data, size_t bytes);

/** Puts the file `from` in the place of `to` with one rename(2), so that `to` is at every
    moment either the old file or the new one, whole: the framework's moveFileTo deletes the
    target first, and a process killed between its two steps leaves no file at all. Both lie in
    one file system (a temporary file beside its target). False (nothing moved, both as they
    were) when the rename fails; nothing is copied instead. */
bool renameOver (const juce::File& from, const juce::File& to);

/** True for the name of a temporary file the writers above make beside a target
    (".<name>_temp<hex>.<extension>"). */
bool isWritersTemporary (const juce::String& fileName);

/** Removes the writers' temporary files directly in the folder that are older than minAgeMs:
    what a process killed between writing and moving left behind. Returns how many went. */
int removeLeftoverTemporaries (const juce::File& folder, juce::int64 minAgeMs = 60 * 1000);
} // namespace platform
