#pragma once

// The lyric library's files: the "Lyrics" folder of the media library's data
// folder holds one LRC file per song, "index.json" (song key to file name) and
// "languages.json" (song key to lyrics language, "__default__" last). Naming,
// reading and writing; the engine calls these under or right after its mutex.
// Any thread.

#include "media/lyrics/Lrc.h"

#include <map>

namespace Karaoke
{
/** Song key to value, ordered by the keys' UTF-8 bytes. */
struct ByteOrder
{
    bool operator() (const juce::String& a, const juce::String& b) const;
};
using KeyMap = std::map<juce::String, juce::String, ByteOrder>;

/** "auto" then the nineteen lyrics languages, in the order they are offered. */
const juce::StringArray& lyricsLanguageCodes();
/** The shown name of a code through tr, or the code itself when it is not in the list. */
juce::String languageName (const juce::String& code);

/** A legal file name of at most 120 code points plus ".lrc"; "Lyrics.lrc" for an empty text. */
juce::String makeLyricsFileName (const juce::String& text);
/** The title's name, or its " (n)" variant (n up to 999) that no other key of the index holds. */
juce::String uniqueLyricsFileName (const juce::String& title, const juce::String& key, const KeyMap& index);
/** True for a plain "name.lrc" that stays inside its folder (no separators, not "." or ".."). */
bool isPlainLyricsFileName (const juce::String& name);

/** The entries of "index.json"; values that are not plain ".lrc" names are left out. */
KeyMap readIndex (const juce::File& lyricsFolder);
/** The song entries of "languages.json"; defaultCode gets "__default__" or "auto". */
KeyMap readLanguages (const juce::File& lyricsFolder, juce::String& defaultCode);

juce::String indexJson (const KeyMap& index);
juce::String languagesJson (const KeyMap& languages, const juce::String& defaultCode);

/** Writes the text whole as UTF-8 without a byte-order mark, CR LF line ends, through a
    temporary file moved over the old one; creates the folder. False when nothing was written. */
bool writeLyricsText (const juce::File& file, const juce::String& text);
} // namespace Karaoke
