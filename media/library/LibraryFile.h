#pragma once

// "Library.json" in the Player folder: the whole library as one JSON object,
// UTF-8 with CR LF line ends, written to a hidden temporary file that then
// replaces the old one. A file that is present but cannot be used (unreadable,
// not a JSON object, invalid UTF-8, larger than the cap) is moved aside under
// a ".bad-" name that is never overwritten, and the library starts empty. A file
// that reads but drops members of the wrong type is copied to a ".damaged-" name
// beside it, and the library keeps what read whole. A file that does not parse
// whole but begins as a library object (cut short, or damaged inside) gives
// every whole entry before the damage; it is copied to a ".damaged-" name (the
// same bytes only once) and left in place for the caller to keep until the user
// changes the library.
// Any thread, on a library the caller owns.

#include "media/library/Library.h"

namespace PlayerLib
{
/** The file name in the Player folder. */
inline constexpr const char* libraryFileName = "Library.json";
/** A larger file is not read. */
inline constexpr juce::int64 maxLibraryFileBytes = 64 * 1024 * 1024;
/** Texts read from the file are cut to this many characters. */
inline constexpr int maxLibraryTextLength = 1024;
/** Keys and list items longer than this name no file and are dropped. */
inline constexpr int maxLibraryKeyLength = 4096;

/** The text saveLibrary writes for library (CR LF line ends). */
juce::String libraryToJson (const Library& library);

/** Writes "Library.json" into playerFolder. False when it could not be
    written; the old file is then unchanged. */
bool saveLibrary (const Library& library, const juce::File& playerFolder);

struct LoadReport
{
    /** False when the file was present but could not be used. */
    bool ok = true;
    /** The file the unusable one was moved to (none when it could not be moved). */
    juce::File keptAs;
    /** The copy of a file that read with members dropped (the library holds the rest). */
    juce::File damagedCopy;
    /** True when the file did not parse whole and the library holds the entries read before
        the damage; damagedCopy names the copy, and the file itself is left as it was. */
    bool recovered = false;
    /** True when the unusable or damaged file could be neither moved nor copied aside:
        saving would destroy it, so the caller must not save over it. */
    bool originalAtRisk = false;
};

/** Empties the lists of library and reads "Library.json" from playerFolder
    (options keep their value where the file has none). A missing or empty
    file gives an empty library. */
LoadReport loadLibrary (Library& library, const juce::File& playerFolder);

/** The recovery pass of a library file that does not parse whole: an object of the top-level
    members read before the damage, with the elements of an array among them that read whole
    before it (each piece through the strict parser); a void var when not one member reads.
    Any thread. */
juce::var recoverLibraryJson (const void* data, size_t size);

/** Reads library from the JSON value of the file (an object). Returns how many members were
    present but dropped for their type (a song, a list entry, a title, a number). */
int readLibrary (Library& library, const juce::var& root);
} // namespace PlayerLib
