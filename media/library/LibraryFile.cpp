#include "media/library/LibraryFile.h"

#include "platform/RegularFile.h"
#include "platform/TextFiles.h"
#include "ui/look/text/JsonText.h"
#include "ui/look/text/TextBytes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

namespace PlayerLib
{
namespace
{
juce::var stringArray (const juce::StringArray& list)
{
    juce::Array<juce::var> a;
    a.ensureStorageAllocated (list.size());
    for (const auto& s : list)
        a.add (s);
    return a;
}

/** Counts the members of a library file that are present but of a type they cannot be read
    as: what a read drops without a word, and the next save would lose. */
struct Drops
{
    int count = 0;

    /** True (and counted) when v holds something that is not text, a number or a truth value. */
    bool notScalar (const juce::var& v)
    {
        const bool lost = v.isObject() || v.isArray() || v.isBinaryData() || v.isMethod();
        count += lost ? 1 : 0;
        return lost;
    }
    /** Counted when v holds something but no number. */
    void notNumber (const juce::var& v, bool readable)
    {
        count += (! readable && ! v.isVoid() && ! v.isUndefined()) ? 1 : 0;
    }
    /** Counted when v holds something but is no array; the array, or nothing. */
    const juce::Array<juce::var>* array (const juce::var& v)
    {
        auto* a = v.getArray();
        count += (a == nullptr && ! v.isVoid() && ! v.isUndefined()) ? 1 : 0;
        return a;
    }
};

juce::String readText (const juce::var& v)
{
    if (v.isVoid() || v.isUndefined() || v.isObject() || v.isArray())
        return {};
    return v.toString().substring (0, maxLibraryTextLength);
}

/** A number from v when it is a finite number (or text that is one), else none. */
std::optional<double> readNumber (const juce::var& v)
{
    double d = 0.0;
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        d = (double) v;
    else if (v.isString())
    {
        auto t = v.toString().trim();
        if (t.isEmpty() || ! t.containsOnly ("+-0123456789.eE"))
            return std::nullopt;
        d = t.getDoubleValue();
    }
    else
        return std::nullopt;
    if (! std::isfinite (d))
        return std::nullopt;
    return d;
}

double readClamped (const juce::var& v, double fallback, double lo, double hi)
{
    if (auto d = readNumber (v))
        return juce::jlimit (lo, hi, *d);
    return fallback;
}

int readInt (const juce::var& v, int fallback, int lo, int hi)
{
    if (auto d = readNumber (v))
        return (int) juce::jlimit ((double) lo, (double) hi, std::trunc (*d));
    return fallback;
}

/** The framework's truth value of a number, bool or text ("true", "yes" or a
    non-zero number); false for anything else. */
bool readBool (const juce::var& v)
{
    if (v.isString())
        return (bool) v;
    if (auto d = readNumber (v))
        return *d != 0.0;
    return false;
}

/** A key from v (text, or a number as its decimal text); empty when v holds none or too long a one. */
juce::String readKey (const juce::var& v)
{
    if (! (v.isString() || v.isInt() || v.isInt64() || v.isDouble()))
        return {};
    auto key = v.toString();
    return key.length() <= maxLibraryKeyLength ? key : juce::String();
}

void readKeys (juce::StringArray& into, const juce::var& v, Drops& drops)
{
    if (auto* a = drops.array (v))
        for (const auto& item : *a)
        {
            if (auto key = readKey (item); key.isNotEmpty())
                into.add (key);
            else
                ++drops.count;
        }
}

juce::String readTextOf (const juce::var& v, Drops& drops)
{
    return drops.notScalar (v) ? juce::String() : readText (v);
}

double readClampedOf (const juce::var& v, double fallback, double lo, double hi, Drops& drops)
{
    drops.notNumber (v, readNumber (v).has_value());
    return readClamped (v, fallback, lo, hi);
}

/** A finite number with at most 15 decimals, trailing zeros dropped (at least one decimal). */
juce::String decimalText (double d)
{
    if (! std::isfinite (d))
        d = 0.0;
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.15f", d);
    juce::String text (buffer);
    text = text.trimCharactersAtEnd ("0");
    if (text.endsWithChar ('.'))
        text << '0';
    return text == "-0.0" ? juce::String ("0.0") : text;
}

/** text as a JSON string. Only quotes, backslashes and control characters are
    escaped; everything else stays UTF-8 (the framework's writer would split
    characters beyond U+FFFF into halves its own reader does not join again). */
void writeString (juce::MemoryOutputStream& out, const juce::String& text)
{
    out << '"';
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        switch (c)
        {
            case '"':
                out << "\\\"";
                break;
            case '\\':
                out << "\\\\";
                break;
            case '\n':
                out << "\\n";
                break;
            case '\r':
                out << "\\r";
                break;
            case '\t':
                out << "\\t";
                break;
            default:
                if (c < 32 || c == 0x7f)
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    out << juce::String::charToString (c);
                break;
        }
    }
    out << '"';
}

/** The framework's multi-line JSON layout with CR LF line ends, except that
    doubles are written with at most 15 decimals (the framework writes up to
    18). The text is built in one pass: a later replace of the line ends
    would cost time quadratic in the number of lines. */
void writeJson (juce::MemoryOutputStream& out, const juce::var& v, int indent)
{
    auto pad = [&out] (int n)
    { out.writeRepeatedByte (' ', (size_t) n); };
    if (auto* a = v.getArray())
    {
        if (a->isEmpty())
        {
            out << "[]";
            return;
        }
        out << "[\r\n";
        for (int i = 0; i < a->size(); ++i)
        {
            pad (indent + 2);
            writeJson (out, a->getReference (i), indent + 2);
            out << (i + 1 < a->size() ? ",\r\n" : "\r\n");
        }
        pad (indent);
        out << "]";
    }
    else if (auto* o = v.getDynamicObject())
    {
        const auto& props = o->getProperties();
        out << "{\r\n";
        for (int i = 0; i < props.size(); ++i)
        {
            pad (indent + 2);
            writeString (out, props.getName (i).toString());
            out << ": ";
            writeJson (out, props.getValueAt (i), indent + 2);
            out << (i + 1 < props.size() ? ",\r\n" : "\r\n");
        }
        pad (indent);
        out << "}";
    }
    else if (v.isDouble())
        out << decimalText ((double) v);
    else if (v.isString())
        writeString (out, v.toString());
    else
        out << juce::JSON::toString (v);
}

/** "Library.json<mark><yyyymmdd-hhmmss>", with "-2", "-3" ... when taken: an earlier copy is
    never replaced. */
juce::File asideName (const juce::File& file, const char* mark = ".bad-")
{
    auto base = file.getFileName() + mark + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto candidate = file.getSiblingFile (base);
    for (int n = 2; candidate.exists() || candidate.isSymbolicLink(); ++n)
        candidate = file.getSiblingFile (base + "-" + juce::String (n));
    return candidate;
}

/** The second reading of a library file that does not parse whole (cut by a full disk or a
    crash, or damaged inside): its top-level members are taken one by one up to the damage, and
    of an array among them (the songs, the playlists, the order) every element that reads whole
    before it. Each piece still goes through the strict parser, so nothing it refuses gets in;
    only the cuts between the pieces are this pass's own, and no other file is read this way. */
class Recovery
{
public:
    Recovery (const char* data, size_t size) : text (data), length (wholePrefix (data, size)) {}

    /** The members read before the damage, as an object; none when not one member read whole
        (the file is no library object at all). */
    juce::var read()
    {
        size_t i = skipSpace (startsWithByteOrderMark() ? 3 : 0);
        if (i >= length || text[i] != '{')
            return {};
        auto* root = new juce::DynamicObject();
        juce::var result (root);
        int members = 0;
        i = skipSpace (i + 1);
        while (i < length && text[i] == '"')
        {
            const auto nameEnd = valueEnd (i);
            const auto name = nameEnd == npos ? std::nullopt : piece (i, nameEnd);
            if (! name.has_value() || ! name->isString())
                break;
            i = skipSpace (nameEnd);
            if (i >= length || text[i] != ':')
                break;
            i = skipSpace (i + 1);
            const auto end = valueEnd (i);
            const auto value = end == npos ? std::nullopt : piece (i, end);
            if (! value.has_value())
            {
                // An array cut or damaged inside keeps its whole elements before that point.
                if (i < length && text[i] == '[')
                {
                    root->setProperty (juce::Identifier (name->toString()), wholeElements (i));
                    ++members;
                }
                break;
            }
            root->setProperty (juce::Identifier (name->toString()), *value);
            ++members;
            i = skipSpace (end);
            if (i >= length || text[i] != ',')
                break;
            i = skipSpace (i + 1);
        }
        return members > 0 ? result : juce::var();
    }

private:
    static constexpr size_t npos = std::numeric_limits<size_t>::max();

    /** The bytes up to the first NUL or invalid UTF-8 sequence: a damage of its own. */
    static size_t wholePrefix (const char* data, size_t size)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*> (data);
        size_t i = 0;
        while (i < size)
        {
            const auto n = TextBytes::sequenceLength (bytes, size, i);
            if (n == 0)
                break;
            i += n;
        }
        return i;
    }

    bool startsWithByteOrderMark() const { return length >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0; }

    size_t skipSpace (size_t i) const
    {
        while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        return i;
    }

    /** The end (one past) of the value that starts at i, by its brackets and quotes alone; npos
        when the text ends first or it nests deeper than any reader takes. A scalar that runs
        to the end of the text may be cut short, so it counts as cut too. */
    size_t valueEnd (size_t i) const
    {
        int depth = 0;
        bool inString = false;
        for (; i < length; ++i)
        {
            const char c = text[i];
            if (inString)
            {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                {
                    inString = false;
                    if (depth == 0)
                        return i + 1;
                }
            }
            else if (c == '"')
                inString = true;
            else if (c == '[' || c == '{')
            {
                if (++depth > JsonText::maxNesting)
                    return npos;
            }
            else if (c == ']' || c == '}')
            {
                if (--depth < 0)
                    return i; // the end of a scalar before its container closes
                if (depth == 0)
                    return i + 1;
            }
            else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'))
                return i;
        }
        return npos;
    }

    /** The value of the bytes [begin, end), read by the strict parser as the one element of an
        array; none when it refuses them. */
    std::optional<juce::var> piece (size_t begin, size_t end) const
    {
        if (end <= begin)
            return std::nullopt;
        juce::MemoryBlock bytes;
        bytes.append ("[", 1);
        bytes.append (text + begin, end - begin);
        bytes.append ("]", 1);
        const auto parsed = JsonText::parseBytes (bytes.getData(), bytes.getSize());
        if (auto* a = parsed.getArray(); a != nullptr && a->size() == 1)
            return a->getReference (0);
        return std::nullopt;
    }

    /** The elements of the array that starts at i that read whole, up to the first that does not. */
    juce::var wholeElements (size_t i) const
    {
        juce::Array<juce::var> elements;
        i = skipSpace (i + 1);
        while (i < length && text[i] != ']')
        {
            const auto end = valueEnd (i);
            const auto element = end == npos ? std::nullopt : piece (i, end);
            if (! element.has_value())
                break;
            elements.add (*element);
            i = skipSpace (end);
            if (i >= length || text[i] != ',')
                break;
            i = skipSpace (i + 1);
        }
        return elements;
    }

    const char* text;
    size_t length;
};

/** True when a copy kept aside before (name, then mark) holds exactly bytes: the same damaged
    file met again at the next start is not copied once more. */
juce::File earlierCopyOf (const juce::File& file, const char* mark, const juce::MemoryBlock& bytes)
{
    for (const auto& copy : file.getParentDirectory().findChildFiles (juce::File::findFiles, false, file.getFileName() + mark + "*"))
    {
        if (copy.isSymbolicLink() || copy.getSize() != (juce::int64) bytes.getSize())
            continue;
        juce::MemoryBlock held;
        if (copy.loadFileAsData (held) && held == bytes)
            return copy;
    }
    return {};
}

LoadReport moveAside (const juce::File& file)
{
    LoadReport report;
    report.ok = false;
    auto target = asideName (file);
    if (file.moveFileTo (target) || file.copyFileTo (target))
        report.keptAs = target;
    else
        report.originalAtRisk = true;
    return report;
}

/** A file that does not parse whole: what reads before the damage is kept, the file as it was is
    copied aside (once), and the file itself stays in place; unusable files are moved aside. */
LoadReport recover (Library& library, const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Options alone are not worth holding the file for: it is then treated as unusable.
    const auto root = recoverLibraryJson (bytes.getData(), bytes.getSize());
    const auto entries = [&root] (const char* name)
    {
        auto* a = root[name].getArray();
        return a != nullptr ? a->size() : 0;
    };
    if (root.getDynamicObject() == nullptr || entries ("songs") + entries ("playlists") == 0)
        return moveAside (file);
    readLibrary (library, root);
    LoadReport report;
    report.recovered = true;
    report.damagedCopy = earlierCopyOf (file, ".damaged-", bytes);
    if (report.damagedCopy == juce::File())
    {
        const auto copy = asideName (file, ".damaged-");
        if (file.copyFileTo (copy))
            report.damagedCopy = copy;
        else
            report.originalAtRisk = true;
    }
    return report;
}
} // namespace

juce::var recoverLibraryJson (const void* data, size_t size)
{
    return Recovery (static_cast<const char*> (data), size).read();
}

juce::String libraryToJson (const Library& library)
{
    juce::Array<juce::var> songs;
    songs.ensureStorageAllocated ((int) library.songs.size());
    for (const auto& [key, s] : library.songs)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("file", key);
        o->setProperty ("title", s.title);
        o->setProperty ("artist", s.artist);
        o->setProperty ("album", s.album);
        o->setProperty ("genre", s.genre);
        o->setProperty ("seconds", s.seconds);
        o->setProperty ("added", s.added);
        o->setProperty ("plays", s.plays);
        o->setProperty ("edited", s.edited);
        songs.add (juce::var (o));
    }

    juce::Array<juce::var> playlists;
    for (const auto& p : library.playlists)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", p.name);
        o->setProperty ("items", stringArray (p.items));
        playlists.add (juce::var (o));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("removed", stringArray (library.removed));
    root->setProperty ("columns", library.columns);
    root->setProperty ("onTop", library.onTop);
    root->setProperty ("videoOnTop", library.videoOnTop);
    root->setProperty ("videoPinned", library.videoPinned);
    root->setProperty ("loop", library.loop);
    root->setProperty ("autoGain", library.autoGain);
    root->setProperty ("recFormat", library.recFormat);
    root->setProperty ("recKbps", library.recKbps);
    root->setProperty ("rec24", library.rec24);
    root->setProperty ("autoTarget", library.autoTarget);
    root->setProperty ("lastView", library.lastView);
    root->setProperty ("lastViewKey", library.lastViewKey);
    root->setProperty ("songs", songs);
    root->setProperty ("playlists", playlists);
    root->setProperty ("order", stringArray (library.order));
    juce::MemoryOutputStream out;
    writeJson (out, juce::var (root), 0);
    return out.toUTF8();
}

bool saveLibrary (const Library& library, const juce::File& playerFolder)
{
    if (playerFolder == juce::File() || ! playerFolder.isDirectory())
        return false;
    return platform::writeTextFile (playerFolder.getChildFile (libraryFileName), libraryToJson (library));
}

int readLibrary (Library& library, const juce::var& root)
{
    Drops drops;
    library.columns = readText (root["columns"]);
    library.onTop = readBool (root["onTop"]);
    library.videoOnTop = readBool (root["videoOnTop"]);
    library.videoPinned = readBool (root["videoPinned"]);
    library.loop = readBool (root["loop"]);
    library.autoGain = readBool (root["autoGain"]);
    library.recFormat = readInt (root["recFormat"], 0, 0, 3);
    library.recKbps = readInt (root["recKbps"], 256, 96, 320);
    library.rec24 = readBool (root["rec24"]);
    library.autoTarget = readClamped (root["autoTarget"], -14.0, -30.0, -6.0);
    library.lastView = readInt (root["lastView"], 0, 0, 7);
    library.lastViewKey = readText (root["lastViewKey"]);

    if (auto* songs = drops.array (root["songs"]))
        for (const auto& item : *songs)
        {
            auto key = item.isObject() ? readKey (item["file"]) : juce::String();
            if (key.isEmpty())
            {
                ++drops.count;
                continue;
            }
            SongInfo s;
            s.title = readTextOf (item["title"], drops);
            s.artist = readTextOf (item["artist"], drops);
            s.album = readTextOf (item["album"], drops);
            s.genre = readTextOf (item["genre"], drops);
            s.seconds = readClampedOf (item["seconds"], 0.0, 0.0, 1.0e9, drops);
            constexpr double maxMs = 9.0e15; // well inside int64 and exact in a double
            s.added = (juce::int64) readClampedOf (item["added"], 0.0, 0.0, maxMs, drops);
            drops.notNumber (item["plays"], readNumber (item["plays"]).has_value());
            s.plays = readInt (item["plays"], 0, 0, std::numeric_limits<int>::max());
            s.edited = readBool (item["edited"]);
            library.songs.insert_or_assign (key, s);
        }

    if (auto* playlists = drops.array (root["playlists"]))
        for (const auto& item : *playlists)
        {
            if (! item.isObject())
            {
                ++drops.count;
                continue;
            }
            Playlist p;
            p.name = readTextOf (item["name"], drops);
            readKeys (p.items, item["items"], drops);
            library.playlists.push_back (std::move (p));
        }

    readKeys (library.order, root["order"], drops);
    readKeys (library.removed, root["removed"], drops);
    return drops.count;
}

LoadReport loadLibrary (Library& library, const juce::File& playerFolder)
{
    library.songs.clear();
    library.playlists.clear();
    library.order.clear();
    library.removed.clear();
    library.columns = {};

    if (playerFolder == juce::File())
        return {};
    auto file = playerFolder.getChildFile (libraryFileName);
    if (! file.existsAsFile())
        return {};
    // A named pipe or device would block the open: only a regular file is read.
    std::error_code error;
    if (! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
        return moveAside (file);
    if (file.getSize() == 0)
        return {};
    if (file.getSize() > maxLibraryFileBytes)
        return moveAside (file);

    // Read one byte past the cap, so that a file growing meanwhile is still refused.
    juce::MemoryBlock bytes;
    {
        const auto in = platform::openRegularFileStream (file);
        if (in == nullptr)
            return moveAside (file);
        in->readIntoMemoryBlock (bytes, maxLibraryFileBytes + 1);
    }
    if (bytes.getSize() == 0)
        return {};
    if ((juce::int64) bytes.getSize() > maxLibraryFileBytes)
        return moveAside (file);
    // A NUL or invalid UTF-8 anywhere, a byte-order mark dropped: checked on the bytes.
    const auto root = JsonText::parseBytes (bytes.getData(), bytes.getSize());
    if (root.isArray() || root.getDynamicObject() == nullptr)
        return recover (library, file, bytes);

    // What read whole is kept; the file as it was is copied aside before any save replaces it.
    LoadReport report;
    if (readLibrary (library, root) > 0)
    {
        const auto copy = asideName (file, ".damaged-");
        if (file.copyFileTo (copy))
            report.damagedCopy = copy;
        else
            report.originalAtRisk = true;
    }
    return report;
}
} // namespace PlayerLib
