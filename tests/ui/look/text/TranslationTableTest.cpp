/*
 * Guards the Indonesian translation data at two levels: the stored rows as written, and the
 * finished table that sortedTable builds from them. checkRow compares one English key with its
 * text, and is itself tested on good and broken pairs before it is run over the stored rows. The
 * later tests copy the finished table through filledTable and compare it with what the groups, the
 * supplement and the keep list should add up to. Those comparisons rest on the fill order: a later
 * group's row replaces an earlier one, supplement rows come after the groups, and a keep-list name
 * counts only where no row has the key.
 */
#include "ui/look/text/Translation.h"
#include "ui/look/text/TranslationRows.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string_view>

// Every stored row, including rows a later row overrides, is checked against
// its key: the Indonesian text must keep what callers rely on when they join
// pieces, fill placeholders or strip endings.

namespace
{
using TranslationRows::Pair;

// A view of one stored array with the row count it must have, so a row added or dropped by
// accident shows up as a wrong size.
struct Group
{
    const char* name;
    std::span<const Pair> rows;
    size_t expectedSize;
};

// Listed in fill order, which the lastText map below relies on: "Stop" is "Stop" in group3 and
// "Berhenti" in group8, and the later one must win. Adding or removing a row means changing the
// count here too.
const Group groups[] = {
    { "group1", TranslationRows::group1, 523 },
    { "group2", TranslationRows::group2, 143 },
    { "group3", TranslationRows::group3, 197 },
    { "fixedEntries", TranslationRows::fixedEntries, 4 },
    { "group4", TranslationRows::group4, 404 },
    { "group5", TranslationRows::group5, 89 },
    { "group6", TranslationRows::group6, 7 },
    { "group7", TranslationRows::group7, 82 },
    { "group8", TranslationRows::group8, 1054 },
};

// Built from a pointer and a size. Its row count is not pinned, unlike those of the groups.
const std::span<const Pair> supplementRows (TranslationRows::supplement, TranslationRows::supplementSize);

// Covers the space and codes 9 to 13 (tab, line feed, vertical tab, form feed, carriage return).
// The bytes of multibyte UTF-8 characters fall outside both tests whether char is signed or not,
// which std::isspace does not promise for negative values.
bool isSpace (char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// Three adjacent views that together make up the whole input. They point into the caller's text
// and must not outlive it.
struct Parts
{
    std::string_view leading, core, trailing;
};

Parts split (std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && isSpace (s[b]))
        ++b;
    // Stops at b, so a text of white space alone ends up entirely in leading, with core and
    // trailing empty, and no character is counted twice.
    while (e > b && isSpace (s[e - 1]))
        --e;
    return { s.substr (0, b), s.substr (b, e - b), s.substr (e) };
}

// Counts occurrences that do not overlap. The searched text must not be empty, since the search
// moves on by its length.
size_t count (std::string_view s, std::string_view what)
{
    size_t n = 0;
    for (auto p = s.find (what); p != std::string_view::npos; p = s.find (what, p + what.size()))
        ++n;
    return n;
}

std::string_view ending (std::string_view core)
{
    // The three dots are tested before the single one because "Connecting..." also ends with ".";
    // the other order would accept a translation that kept just one dot.
    if (core.ends_with ("..."))
        return "...";
    if (core.ends_with (":"))
        return ":";
    if (core.ends_with ("."))
        return ".";
    return {};
}

// Writes line feeds as \n so that a failure message about a text with several lines stays on one
// line.
std::string show (std::string_view s)
{
    std::string out;
    for (char c : s)
        out += c == '\n' ? std::string ("\\n") : std::string (1, c);
    return out;
}

/** What is wrong with one row, or empty when nothing is. */
std::string checkRow (const char* english, const char* indonesian)
{
    // The null checks come first because building a string_view from a null pointer is undefined.
    // After that, the first rule that fails decides the message.
    if (english == nullptr || *english == 0)
        return "empty key";
    if (indonesian == nullptr || *indonesian == 0)
        return "empty text";

    const std::string_view key (english), text (indonesian);
    // Read as unsigned char: with a signed char, bytes from 0x80 up would be negative and pass the
    // comparison.
    for (unsigned char c : key)
        if (c >= 0x80)
            return "key is not plain ASCII";
    if (! juce::CharPointer_UTF8::isValidString (indonesian, (int) text.size()))
        return "text is not UTF-8";

    const auto k = split (key), t = split (text);
    // Compared exactly, because such pieces are joined to others: " song(s) added to " without its
    // last space would run into the name that follows.
    if (k.leading != t.leading || k.trailing != t.trailing)
        return "outer white space differs";
    if (count (key, "\n") != count (text, "\n"))
        return "number of line feeds differs";
    // Only the number of placeholders is compared, as word order differs: "Reset {} Settings" may
    // become "Reset Setelan {}".
    if (count (key, "{}") != count (text, "{}"))
        return "number of {} differs";
    if (count (key, "\"") != count (text, "\""))
        return "number of double quotes differs";
    // Equal counts do not show where a quote stands. A key that begins with the quote closing a
    // name, as in "\" already exists", would pass the count with "sudah ada \"", yet the joined
    // text would be wrong.
    if (k.core.starts_with ('"') && ! t.core.starts_with ('"'))
        return "opening quote moved";
    if (k.core.ends_with ('"') && ! t.core.ends_with ('"'))
        return "closing quote moved";
    // Works in one direction: a key without such an ending asks nothing of its text. The single
    // character for an ellipsis does not count as three dots, so "Connecting..." with that
    // character fails.
    if (auto e = ending (k.core); ! e.empty() && ending (t.core) != e)
        return "ending " + std::string (e) + " lost";
    return {};
}

// Copies the finished table into a map that owns its strings. emplace keeps the first entry of a
// repeated key, so the map's size is the number of distinct keys.
std::map<std::string, std::string> filledTable()
{
    std::map<std::string, std::string> table;
    for (auto& [key, text] : TranslationDetail::sortedTable())
        table.emplace (key, text);
    return table;
}
} // namespace

// The third value says whether checkRow must return an empty string. Good rows are included so
// that a checker that refuses too much is caught as well.
TEST (TranslationTable, checkerFindsEachBrokenRowItIsMeantToCatch)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        { "Name:", "Nama:", true },
        { " song(s) added to ", " lagu ditambahkan ke ", true },
        { "\n\nPress another key", "\n\nTekan tombol lain", true },
        { "\" already exists", "\" sudah ada", true },
        { "Reset {} Settings", "Reset Setelan {}", true },
        { "Connecting...", "Menyambung...", true },
        { "A \"name\" here", "Sebuah \"nama\" di sini", true },
        { nullptr, "x", false },
        { "x", nullptr, false },
        { "", "x", false },
        { "x", "", false },
        { " song(s) added to ", "lagu ditambahkan ke ", false },
        { " song(s) added to ", " lagu ditambahkan ke", false },
        { "Name  ", "Nama ", false },
        { "\n\nPress another key", "\nTekan tombol lain", false },
        { "Reset {} Settings", "Reset Setelan", false },
        { "\" already exists", "sudah ada \"", false },
        { "A \"name\"", "Sebuah \"nama", false },
        { "Connecting...", "Menyambung", false },
        { "Connecting...", "Menyambung\xe2\x80\xa6", false },
        { "Name:", "Nama", false },
        { "Done.", "Selesai", false },
        { "Bad", "\xc3\x28", false },
    };
    for (auto& [english, indonesian, good] : cases)
        EXPECT_EQ (checkRow (english, indonesian).empty(), good) << (english ? show (english) : "(null)") << " -> " << (indonesian ? show (indonesian) : "(null)");
}

TEST (TranslationTable, everyStoredRowKeepsWhatCallersRelyOn)
{
    for (auto& group : groups)
    {
        EXPECT_EQ (group.rows.size(), group.expectedSize) << group.name;
        for (size_t i = 0; i < group.rows.size(); ++i)
        {
            const auto& row = group.rows[i];
            const auto problem = checkRow (row.english, row.indonesian);
            // The null tests in the message matter: a null key or text is one of the problems
            // reported here, and show cannot take a null pointer. EXPECT lets the loop go on, so
            // one run lists every bad row.
            EXPECT_TRUE (problem.empty()) << group.name << "[" << i << "] \"" << (row.english ? show (row.english) : "(null)")
                                          << "\" -> \"" << (row.indonesian ? show (row.indonesian) : "(null)") << "\": " << problem;
        }
    }
    for (size_t i = 0; i < supplementRows.size(); ++i)
    {
        const auto& row = supplementRows[i];
        const auto problem = checkRow (row.english, row.indonesian);
        EXPECT_TRUE (problem.empty()) << "supplement[" << i << "] \"" << (row.english ? show (row.english) : "(null)")
                                      << "\" -> \"" << (row.indonesian ? show (row.indonesian) : "(null)") << "\": " << problem;
    }

    EXPECT_EQ (std::size (TranslationRows::keepList), 149u);
    for (size_t i = 0; i < std::size (TranslationRows::keepList); ++i)
    {
        auto* name = TranslationRows::keepList[i];
        EXPECT_TRUE (name != nullptr && *name != 0) << "keepList[" << i << "]";
    }
}

TEST (TranslationTable, theRowsThatShowARuleHoldExactly)
{
    // Stored rows: key, group, which occurrence in the group, text.
    const std::tuple<const char*, const char*, int, const char*> stored[] = {
        { "Language", "fixedEntries", 0, "Bahasa (Language)" },
        { "Language changed", "fixedEntries", 0, "Bahasa berubah" },
        { "Menus, dialogs and tooltips use the new language now. Close Zantu Mix and open it again to change the rest of the windows", "fixedEntries", 0,
          "Menu, dialog, dan tooltip sudah memakai bahasa baru. Tutup Zantu Mix lalu buka lagi untuk mengubah jendela lainnya" },
        { "OK", "fixedEntries", 0, "OK" },
        { "Reset {} Settings", "group1", 0, "Reset Setelan {}" },
        { "Copy {} Settings", "group1", 0, "Salin Setelan {}" },
        { "Paste {} Settings", "group1", 0, "Tempel Setelan {}" },
        { "Name:", "group1", 0, "Nama:" },
        { "Connecting...", "group8", 0, "Menyambung..." },
        { " song(s) added to ", "group1", 0, " lagu ditambahkan ke " },
        { "\n\nPress another key, or Esc to cancel", "group1", 0, "\n\nTekan tombol lain, atau Esc untuk membatalkan" },
        { "\" already exists", "group1", 0, "\" sudah ada" },
        { "Stop", "group3", 0, "Stop" },
        { "Stop", "group8", 0, "Berhenti" },
        { ", collapsed", "group4", 0, ", diciutkan" },
        { ", collapsed", "group8", 0, ", terlipat" },
        { "Off", "group4", 0, "Off" },
        { "Off", "group8", 0, "Mati" },
        { "Join the room you are invited to.", "group8", 0, "Masuk ke room yang mengundang Anda." },
        { "Join the room you are invited to.", "group8", 1, "Bergabung ke room yang mengundang Anda." },
        { "Do not join; the invitation goes away.", "group8", 0, "Tidak ikut; undangan hilang." },
        { "Do not join; the invitation goes away.", "group8", 1, "Jangan bergabung; undangan dihapus." },
        { "Details", "group1", 0, "Rincian" },
        { "PLAY", "group2", 0, "PUTAR" },
        { "Steps", "group8", 0, "Step" },
        { "Tempo", "group3", 0, "Tempo" },
        { "Tempo", "group7", 0, "Tempo" },
        { "Album", "group1", 0, "Album" },
        { "Mixer", "group7", 0, "Mixer" },
        { "Choose the language of Zantu Mix.\nPilih bahasa Zantu Mix.\n\nYou can change it later in Setup > Language.\nAnda bisa mengubahnya nanti di Setup > Bahasa (Language)", "group4", 0,
          "Choose the language of Zantu Mix.\nPilih bahasa Zantu Mix.\n\nYou can change it later in Setup > Language.\nAnda bisa mengubahnya nanti di Setup > Bahasa (Language)" },
    };
    for (auto& [key, groupName, occurrence, text] : stored)
    {
        const Pair* found = nullptr;
        // Counts the rows with this key in the named group. seen goes up only on a match, because
        // the comparison before it stops the expression otherwise. For occurrence 1, the first
        // match compares 0 and moves on, the second compares 1 and is taken, and later matches no
        // longer fit.
        int seen = 0;
        for (auto& group : groups)
            if (std::string_view (group.name) == groupName)
                for (auto& row : group.rows)
                    if (row.english != nullptr && std::string_view (row.english) == key && seen++ == occurrence)
                        found = &row;
        ASSERT_NE (found, nullptr) << show (key) << " in " << groupName;
        EXPECT_STREQ (found->indonesian, text) << show (key) << " in " << groupName << " #" << occurrence;
    }

    // From here the finished table is checked rather than the stored rows. Several keys repeat
    // from the list above to show which row won: "Off" is "Off" in group4 and "Mati" in group8,
    // and the table must say "Mati".
    const auto table = filledTable();
    const std::pair<const char*, const char*> filled[] = {
        { "Stop", "Berhenti" },
        { ", collapsed", ", terlipat" },
        { "Off", "Mati" },
        { "Join the room you are invited to.", "Bergabung ke room yang mengundang Anda." },
        { "Do not join; the invitation goes away.", "Jangan bergabung; undangan dihapus." },
        { "Details", "Rincian" },
        { "PLAY", "PUTAR" },
        { "Steps", "Step" },
        { "Mute", "Mute" },
        { "Utility", "Utilitas" },
        { "dBFS", "dBFS" },
    };
    for (auto& [key, text] : filled)
    {
        auto it = table.find (key);
        ASSERT_NE (it, table.end()) << key;
        EXPECT_EQ (it->second, text) << key;
    }
}

TEST (TranslationTable, holdsEveryKeyOnceAndKeepsUncoveredKeepListNamesEnglish)
{
    const auto table = filledTable();
    EXPECT_EQ (table.count (""), 0u);

    // Groups 1 to 8, the fixed entries and the keep list hold 2574 distinct
    // keys; every supplement row either adds a key or replaces one.
    std::set<std::string_view> paired, grouped;
    for (auto& group : groups)
        for (auto& row : group.rows)
        {
            // Stops the test before a null key reaches the set, whose string_view elements cannot
            // be made from one.
            ASSERT_NE (row.english, nullptr);
            paired.insert (row.english);
            EXPECT_EQ (table.count (row.english), 1u) << show (row.english);
        }
    // The copy must be taken before the supplement loop adds its keys to paired. Taken later,
    // grouped would contain the supplement's own keys and added would stay empty.
    grouped = paired;
    for (auto* name : TranslationRows::keepList)
        grouped.insert (name);
    EXPECT_EQ (grouped.size(), 2574u);

    std::set<std::string_view> added;
    for (auto& row : supplementRows)
    {
        ASSERT_NE (row.english, nullptr);
        paired.insert (row.english);
        // A supplement row that replaces a group row adds no key, and one that repeats an added
        // key counts once, as added is a set.
        if (! grouped.contains (row.english))
            added.insert (row.english);
        auto it = table.find (row.english);
        ASSERT_NE (it, table.end()) << show (row.english);
    }
    // Shows that the table holds nothing beyond these sources: with each source key found in it,
    // equal sizes leave no room for an extra one.
    EXPECT_EQ (table.size(), grouped.size() + added.size());

    for (auto* name : TranslationRows::keepList)
    {
        ASSERT_NE (name, nullptr);
        auto it = table.find (name);
        ASSERT_NE (it, table.end()) << name;
        // paired now holds the keys of both groups and supplement. A keep-list name among them may
        // be translated by its row, so just the names without a row must map to themselves.
        if (! paired.contains (name))
        {
            EXPECT_EQ (it->second, name);
        }
    }

    size_t selfMapped = 0;
    for (auto& [key, text] : table)
        selfMapped += key == text ? 1 : 0;
    // Printed for information; the number of self-mapped keys in the finished table is not checked
    // here.
    std::cout << "translation table: " << table.size() << " keys, " << selfMapped << " map to themselves" << std::endl;
}

TEST (TranslationTable, noGroupTranslationIsLostToTheKeepListAndThe388SelfMapsAreTheRowsOwn)
{
    // The last text each group row gives its key, in fill order; keep-list
    // names only where no group before them had the key.
    std::map<std::string_view, std::string_view> lastText;
    // Assignment through [] overwrites, so after the loops each key holds the text of its last
    // row, the same rule the finished table has to follow.
    for (auto& group : groups)
        for (auto& row : group.rows)
            lastText[row.english] = row.indonesian;
    std::set<std::string_view> supplemented;
    for (auto& row : supplementRows)
        supplemented.insert (row.english);

    const auto table = filledTable();
    size_t selfMapped = 0;
    for (auto& [key, text] : lastText)
    {
        // Counted whether or not a supplement row later translates the key: the figure is the
        // groups' own.
        selfMapped += key == text ? 1 : 0;
        // The supplement may replace this text, so the comparison with the finished table would
        // not hold for such a key.
        if (supplemented.contains (key))
            continue;
        // The map's keys are std::string and its find does not take a string_view, hence the
        // explicit copy.
        auto it = table.find (std::string (key));
        ASSERT_NE (it, table.end()) << show (key);
        EXPECT_EQ (it->second, text) << show (key) << ": a group row's text lost";
    }
    std::set<std::string_view> keptOnly;
    for (auto* name : TranslationRows::keepList)
        if (! lastText.contains (name))
            keptOnly.insert (name);
    // A name with no group row stands for itself, so each adds one. By the figures below, the
    // group rows give 263 less 2, which is 261, and these names add 127, making 388.
    selfMapped += keptOnly.size();
    // The groups and the keep list map 388 keys to themselves: 263 group rows
    // that keep their English and 127 keep-list names no group row names,
    // less two group self rows a later row translates.
    EXPECT_EQ (selfMapped, 388u);
}

TEST (TranslationTable, theSupplementLeavesTheKeepListsNamesEnglish)
{
    // The keep list's names (effect names, capital captions, units) stay
    // English in the Indonesian interface; only a group row may translate one.
    std::set<std::string_view> keep (std::begin (TranslationRows::keepList), std::end (TranslationRows::keepList));
    // Keys are compared with their case, so a supplement row for a name in other letters would not
    // be caught by this check.
    for (auto& row : supplementRows)
        EXPECT_FALSE (keep.contains (row.english)) << "supplement row \"" << show (row.english) << "\" names a keep-list name";

    std::set<std::string_view> grouped;
    for (auto& group : groups)
        for (auto& row : group.rows)
            grouped.insert (row.english);
    const auto table = filledTable();
    // A sample of keep-list names without a group row. Case matters: "Stop" has group rows and is
    // translated, while "STOP" is a separate key and stays English.
    for (auto* name : { "OUT", "STOP", "Loop", "LOOP", "PEAK", "HOLD", "CLEAR", "Curve", "CONFIDENCE", "GAIN REDUCTION", "LUFS short-term" })
    {
        // Confirms the sample still fits its purpose. If a group row for one of these names is
        // added, the test stops here instead of failing on the text.
        ASSERT_TRUE (keep.contains (name) && ! grouped.contains (name)) << name;
        EXPECT_EQ (table.at (name), name);
    }
}
