#include "ui/look/text/Translation.h"

#include "platform/PlatformPaths.h"
#include "ui/look/text/KeyNames.h"
#include "ui/look/text/TranslationRows.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

std::atomic<int> uiLanguage { 0 };

namespace
{
// Keys and texts point into the constant row arrays, so the table copies no
// text; the values are held as juce::String so that a hit returns a shared
// copy without converting.
using Table = std::unordered_map<std::string_view, juce::String>;

Table* tableBeingFilled = nullptr;
std::atomic<bool> tableBuilt { false };

void addPairs (Table& table, std::span<const TranslationRows::Pair> rows)
{
    for (auto& row : rows)
        table.insert_or_assign (std::string_view (row.english), juce::String::fromUTF8 (row.indonesian));
}

const Table& table()
{
    // A function-local static is built exactly once; threads arriving during
    // the build wait until it is complete.
    static const Table filled = []
    {
        Table t;
        t.reserve (2700);
        tableBeingFilled = &t;
        fillTranslationTable();
        tableBeingFilled = nullptr;
        tableBuilt.store (true);
        return t;
    }();
    return filled;
}

const juce::String* find (const Table& t, const juce::String& text)
{
    auto it = t.find (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    return it != t.end() ? &it->second : nullptr;
}

bool hasAsciiLetter (const juce::String& s)
{
    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
    {
        auto c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    }
    return false;
}

std::atomic<TranslationDetail::MissLog*> missLogOverride { nullptr };

TranslationDetail::MissLog& runMissLog()
{
    // Decided once per run, on the first miss.
    static TranslationDetail::MissLog log ([]
                                           {
        auto* value = std::getenv ("ZANTU_LANGCHECK");
        return value != nullptr && *value != 0; }());
    return log;
}
} // namespace

void fillTranslationTable()
{
    jassert (tableBeingFilled != nullptr);
    auto& t = *tableBeingFilled;
    using namespace TranslationRows;

    addPairs (t, group1);
    addPairs (t, group2);
    addPairs (t, group3);
    addPairs (t, fixedEntries);

    // A keep-list name never replaces a translation already present.
    for (auto* name : keepList)
        t.try_emplace (std::string_view (name), juce::String::fromUTF8 (name));

    addPairs (t, group4);
    addPairs (t, group5);
    addPairs (t, group6);
    addPairs (t, group7);
    addPairs (t, group8);
    addPairs (t, std::span<const Pair> (supplement, supplementSize));
}

namespace
{
/** The text in the interface language, with the key names as written. */
juce::String translated (const juce::String& text)
{
    if (uiLanguage.load (std::memory_order_relaxed) != 1 || text.isEmpty())
        return text;

    const auto& t = table();
    if (auto* hit = find (t, text))
        return *hit;

    // Outer white space and one ending come off; the rest is looked up once more.
    const auto withoutLeading = text.trimStart();
    const auto core = withoutLeading.trimEnd();
    const auto leading = text.substring (0, text.length() - withoutLeading.length());
    const auto trailing = withoutLeading.substring (core.length());

    juce::String ending;
    const auto coreLength = core.length();
    if (coreLength >= 4 && core.endsWith ("..."))
        ending = "...";
    else if (coreLength >= 2 && core.endsWithChar (':'))
        ending = ":";
    else if (coreLength >= 2 && core.endsWithChar ('.'))
        ending = ".";
    const auto rest = core.dropLastCharacters (ending.length());

    if (auto* hit = find (t, rest))
        return leading + *hit + ending + trailing;

    if (rest.length() >= 3 && hasAsciiLetter (rest))
        logMissingTranslation (text);
    return text;
}
} // namespace

juce::String tr (const juce::String& text)
{
    // The table is keyed by the texts as written, with the original keyboard's key names; the
    // names change on the way out.
    return withLinuxKeyNames (translated (text));
}

juce::String shortFormOf (const juce::String& shown)
{
    // Shown texts, as tr gives them, with the shorter form each language's readers know.
    static const std::pair<const char*, const char*> shortForms[] = {
        { "Tidak ada", "Nihil" }, // no input: the word forms use for "none"
        { "Sample Pads", "Pads" }, // the pads as an input: the same name in both languages
    };
    for (const auto& [whole, shorter] : shortForms)
        if (shown == juce::String::fromUTF8 (whole))
            return juce::String::fromUTF8 (shorter);
    // A hardware output pair keeps its numbers, which tell one output from the next; the words
    // before them give way to the "HW" the output lists use.
    static const char* const outputPrefixes[] = { "HW Out ", "Keluaran HW " };
    for (const auto* prefix : outputPrefixes)
        if (const auto numbers = shown.fromFirstOccurrenceOf (prefix, false, false);
            shown.startsWith (prefix) && numbers.isNotEmpty() && numbers.containsOnly ("0123456789-"))
            return "HW " + numbers;
    return {};
}

void logMissingTranslation (const juce::String& text)
{
    if (auto* log = missLogOverride.load())
        log->add (text);
    else
        runMissLog().add (text);
}

namespace TranslationDetail
{
bool isTableBuilt()
{
    return tableBuilt.load();
}

std::vector<std::pair<std::string, std::string>> sortedTable()
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (auto& [key, text] : table())
        rows.emplace_back (std::string (key), text.toStdString());
    std::sort (rows.begin(), rows.end());
    return rows;
}

MissLog::MissLog (bool enabledToUse, juce::File folderToUse)
    : enabled (enabledToUse), folder (std::move (folderToUse))
{
}

void MissLog::add (const juce::String& text)
{
    if (! enabled)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    if (! written.insert (text.toStdString()).second)
        return;

    const auto dir = folder == juce::File() ? platform::PlatformPaths::temporaryRoot() : folder;
    const auto path = dir.getChildFile (missLogFileName).getFullPathName();

    // The temporary folder is shared with other users: never follow a link
    // placed at the log's name, and append only to our own regular file. A
    // FIFO placed there would block an ordinary open until a reader came.
    const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return;

    struct stat info
    {
    };
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid())
    {
        const auto line = (text.replace ("\n", "\\n") + "\r\n").toStdString();
        size_t done = 0;
        while (done < line.size())
        {
            const auto n = ::write (fd, line.data() + done, line.size() - done);
            if (n <= 0)
                break;
            done += (size_t) n;
        }
    }
    ::close (fd);
}

ScopedMissLogOverride::ScopedMissLogOverride (MissLog& log)
    : previous (missLogOverride.exchange (&log))
{
}

ScopedMissLogOverride::~ScopedMissLogOverride()
{
    missLogOverride.store (previous);
}
} // namespace TranslationDetail
