/*
 * Names the lyric files and turns the two key maps, file names and languages, into JSON text and
 * back. A name is made legal, cut to length and then numbered until no other key of the given
 * index holds it. No map is kept here between calls: the caller passes the current index in and
 * stores the chosen name itself. What cannot be read counts as an empty map, so the readers report
 * no errors.
 */
#include "media/lyrics/LyricLibrary.h"

#include "platform/TextFiles.h"
#include "ui/look/text/JsonText.h"
#include "ui/look/text/Translation.h"

#include <cstring>
#include <set>

namespace
{
// Index files hold one short line per song; a larger file is not one of ours.
constexpr juce::int64 maxJsonBytes = 16 * 1024 * 1024;
constexpr int maxNameCodePoints = 120;
constexpr int maxVariant = 999;
const char* const defaultProperty = "__default__";

// When no text comes back or the parsed value is not an object, the result is a void var. Its
// getDynamicObject() is null, so both readers skip their loops.
juce::var readJsonObject (const juce::File& file)
{
    const auto text = JsonText::readCapped (file, (size_t) maxJsonBytes);
    if (! text)
        return {};
    auto parsed = JsonText::parseShallow (*text);
    return parsed.isObject() ? parsed : juce::var();
}

// juce::String counts and cuts in code points, so a character of several UTF-8 bytes is never
// split.
juce::String cutToCodePoints (const juce::String& text, int count)
{
    return text.length() > count ? text.substring (0, count) : text;
}
} // namespace

bool Karaoke::ByteOrder::operator() (const juce::String& a, const juce::String& b) const
{
    // UTF-8 byte order equals code point order; strcmp on the UTF-8 bytes gives it.
    return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0;
}

const juce::StringArray& Karaoke::lyricsLanguageCodes()
{
    // The position links a code to its name: languageName shows codes[i] as names[i], "id" at 1 as
    // "Indonesian". An entry added or moved here must be added or moved there too.
    static const juce::StringArray codes { "auto", "id", "en", "ms", "jv", "su", "ja", "ko", "zh", "es",
                                           "fr", "de", "pt", "it", "nl", "th", "vi", "tl", "ar", "hi" };
    return codes;
}

juce::String Karaoke::languageName (const juce::String& code)
{
    static const juce::StringArray names { "Auto (detect)", "Indonesian", "English", "Malay", "Javanese",
                                           "Sundanese", "Japanese", "Korean", "Chinese", "Spanish",
                                           "French", "German", "Portuguese", "Italian", "Dutch",
                                           "Thai", "Vietnamese", "Tagalog", "Arabic", "Hindi" };
    const int i = lyricsLanguageCodes().indexOf (code);
    return i >= 0 ? tr (names[i]) : code;
}

juce::String Karaoke::makeLyricsFileName (const juce::String& text)
{
    auto name = text.trim();
    if (name.isEmpty())
        name = "Lyrics";
    name = juce::File::createLegalFileName (name);
    // The extension goes on after the cut, so a long title cannot lose it: 120 code points plus
    // ".lrc" make 124.
    return cutToCodePoints (name, maxNameCodePoints) + ".lrc";
}

juce::String Karaoke::uniqueLyricsFileName (const juce::String& title, const juce::String& key, const KeyMap& index)
{
    // The song's own entry is left out, so making the same song again can give it the name it
    // already has.
    std::set<juce::String> taken;
    for (const auto& [k, v] : index)
        if (k != key)
            taken.insert (v);
    const auto takenByOther = [&taken] (const juce::String& name)
    { return taken.count (name) != 0; };

    auto name = makeLyricsFileName (title);
    // With "Song.lrc" and "Song (2).lrc" held by other keys, the loop ends at "Song (3).lrc".
    for (int n = 2; takenByOther (name) && n <= maxVariant; ++n)
        name = makeLyricsFileName (title + " (" + juce::String (n) + ")");
    if (! takenByOther (name))
        return name;

    // A title that fills the whole length loses its number in the cut, and past 999 no number
    // is tried: make room for a number of any size so the name still differs from every other.
    const auto base = cutToCodePoints (juce::File::createLegalFileName (title.trim()), maxNameCodePoints - 12).trim();
    // The base has at most 108 code points, which leaves 12 for " (n)", so a number of up to nine
    // digits survives the cut. Each such n gives a different name and the index is finite, so a
    // free one is found.
    for (int n = 2;; ++n)
    {
        name = makeLyricsFileName (base + " (" + juce::String (n) + ")");
        if (! takenByOther (name))
            return name;
    }
}

bool Karaoke::isPlainLyricsFileName (const juce::String& name)
{
    // The last test refuses a name that createLegalFileName would change, such as "a:b.lrc". The
    // length test refuses a bare ".lrc".
    return name.endsWith (".lrc") && name.length() > 4 && ! name.containsAnyOf ("/\\") && name != "." && name != ".."
           && ! name.containsChar (0) && juce::File::createLegalFileName (name) == name;
}

Karaoke::KeyMap Karaoke::readIndex (const juce::File& lyricsFolder)
{
    KeyMap index;
    // The var holds the reference that keeps the object alive; the raw pointer taken from it does
    // not, so json must last as long as the loop.
    const auto json = readJsonObject (lyricsFolder.getChildFile ("index.json"));
    if (auto* object = json.getDynamicObject())
        for (const auto& property : object->getProperties())
            if (const auto name = property.value.toString(); isPlainLyricsFileName (name))
                index[property.name.toString()] = name;
    return index;
}

Karaoke::KeyMap Karaoke::readLanguages (const juce::File& lyricsFolder, juce::String& defaultCode)
{
    KeyMap languages;
    // Set before the file is read, so a missing or unreadable file still leaves a usable code.
    defaultCode = "auto";
    const auto json = readJsonObject (lyricsFolder.getChildFile ("languages.json"));
    if (auto* object = json.getDynamicObject())
        for (const auto& property : object->getProperties())
        {
            const auto value = property.value.toString();
            // The reserved property goes to defaultCode and never into the map, where it would
            // pass for a song key.
            if (property.name.toString() == defaultProperty)
                defaultCode = value.isNotEmpty() ? value : juce::String ("auto");
            else
                languages[property.name.toString()] = value;
        }
    return languages;
}

juce::String Karaoke::indexJson (const KeyMap& index)
{
    auto* object = new juce::DynamicObject();
    // The var takes ownership of the new object, which is reference counted, and frees it on
    // return.
    const juce::var json (object);
    for (const auto& [key, name] : index)
        object->setProperty (key, name);
    return juce::JSON::toString (json, false);
}

juce::String Karaoke::languagesJson (const KeyMap& languages, const juce::String& defaultCode)
{
    auto* object = new juce::DynamicObject();
    const juce::var json (object);
    for (const auto& [key, code] : languages)
        if (key != defaultProperty)
            object->setProperty (key, code);
    // The loop skips the reserved key, so this adds a new property at the end and a song entry
    // cannot replace the default.
    object->setProperty (defaultProperty, defaultCode);
    return juce::JSON::toString (json, false);
}

bool Karaoke::writeLyricsText (const juce::File& file, const juce::String& text)
{
    if (! file.getParentDirectory().createDirectory())
        return false;
    // Line ends are first brought down to "\n"; replacing "\n" directly would turn an existing
    // "\r\n" into "\r\r\n".
    const auto crlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n");
    return platform::writeTextFile (file, crlf);
}
