#pragma once

// What an import takes in: the importable file rules, the walk of chosen or
// dropped folders (every file below a folder, extensions compared ignoring
// case, each real folder and file visited once however links loop), and the
// task list with its playlists. Any thread; touches only the file system.

#include "media/library/Library.h"

#include <vector>

namespace PlayerLib
{
/** The extensions an import takes, compared ignoring case (mp4, mov and m4v are videos). */
constexpr const char* importExtensions = "wav;wave;aif;aiff;flac;mp3;m4a;aac;caf;mp4;mov;m4v";
constexpr const char* importPatterns = "*.wav;*.wave;*.aif;*.aiff;*.flac;*.mp3;*.m4a;*.aac;*.caf;*.mp4;*.mov;*.m4v";

/** Extensions of sound files an import does not take (the player reads some of them): met in a
    walk or given, they are named in the import's summary rather than left out without a word. */
constexpr const char* notImportedSoundExtensions = "ogg;oga;opus;wma;ape;wv;mka;webm;m4b;amr;ac3;aifc;au";

/** True for a file name that does not begin with "." and has an importable extension, in any case. */
bool isImportableName (const juce::String& fileName);

struct ImportTask
{
    /** Full path of the source file. */
    juce::String file;
    /** The playlist that receives the song; empty for none. */
    juce::String playlist;

    bool operator== (const ImportTask& o) const { return file == o.file && playlist == o.playlist; }
};

struct ImportFolderGroup
{
    /** The folder's own name. */
    juce::String name;
    /** Every importable file below it, by full path, letters compared upper-cased. */
    juce::StringArray files;
};

/** Special files with importable names that an import leaves out (links followed): a named pipe
    blocks its reader, a device streams for ever, a socket holds nothing to read. */
struct SkippedFiles
{
    int pipes = 0, sockets = 0, devices = 0, others = 0;
    /** Links with importable names whose target is gone. */
    int brokenLinks = 0;
    /** Folders below a walked folder that lead back to it or to a folder above it (a link to
        "..", say): walked once, each such way back counted. */
    int loops = 0;
    /** Sound files of a format the import does not take, by full path: in the order given, and below a
        folder in the order its songs are sorted (importPathBefore). */
    juce::StringArray notImported;

    /** The special files, broken links and folder loops (the files of notImported are not counted). */
    int total() const { return pipes + sockets + devices + others + brokenLinks + loops; }
    SkippedFiles& operator+= (const SkippedFiles& o);
    bool operator== (const SkippedFiles& o) const = default;
};

/** The kinds left out with their counts ("1 named pipe(s), 1 folder loop(s)"), translated; empty when
    nothing was. */
juce::String skippedKindsText (const SkippedFiles& skipped);
/** The status sentence of what was left out ("Skipped, not songs: 1 named pipe(s), 1 device(s).",
    then "Not a format Media imports: "a.ogg", "b.opus"." naming the first few), translated; empty
    when nothing was. */
juce::String skippedFilesText (const SkippedFiles& skipped);

/** names quoted and joined ("\"a.ogg\", \"b.wav\""), the first few of them, and " and N more"
    for the rest, translated. */
juce::String firstFewNames (const juce::StringArray& names);

struct ImportSources
{
    std::vector<ImportFolderGroup> folders;
    /** The given paths that are importable files, in the order given. */
    juce::StringArray files;
    /** The special files met, given or below a folder, that are not taken. */
    SkippedFiles skipped;
};

/** Folders (walked) and regular files of paths, in the order given; special files with importable
    names are counted in skipped; other paths are ignored. */
ImportSources collectImportSources (const juce::StringArray& paths);

/** Orders paths as the folder walk sorts them: code point by code point, letters upper-cased. */
bool importPathBefore (const juce::String& a, const juce::String& b);

/** The tasks of sources: with playlistName every file goes to it; without, each folder becomes a playlist of
    a name unique in library when foldersAsPlaylists is set, and loose files go into none. */
std::vector<ImportTask> importTasksFor (const ImportSources& sources, const juce::String& playlistName,
                                        bool foldersAsPlaylists, const Library& library);
} // namespace PlayerLib
