// trdump: prints the filled English to Indonesian table for review and checks.
//
//   trdump > table.txt
//
// One line per distinct key, sorted by the key's bytes: the key, a tab, the
// Indonesian text. Inside both a backslash is written \\, a line feed \n, a
// carriage return \r and a tab \t, so every row stays on one line. The number
// of keys and of keys that map to themselves goes to standard error.
//
//   trdump --help-texts
//
// The help table instead, one row per line in table order: the key, a tab,
// the English text, a tab, the Indonesian text, escaped the same way. The
// number of rows goes to standard error.

#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"

#include <iostream>
#include <string>

namespace
{
std::string escaped (const std::string& text)
{
    std::string out;
    out.reserve (text.size());
    for (char c : text)
    {
        switch (c)
        {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}
} // namespace

static int dumpHelpTexts()
{
    const auto& rows = buildHelpTable();
    for (const auto& row : rows)
        std::cout << escaped (row.key) << '\t' << escaped (row.english) << '\t' << escaped (row.indonesian) << '\n';
    std::cout.flush();
    std::cerr << rows.size() << " help rows\n";
    return std::cout.good() ? 0 : 1;
}

int main (int argc, char** argv)
{
    if (argc > 1 && std::string (argv[1]) == "--help-texts")
        return dumpHelpTexts();

    const auto rows = TranslationDetail::sortedTable();
    size_t selfMapped = 0;
    for (auto& [key, text] : rows)
    {
        std::cout << escaped (key) << '\t' << escaped (text) << '\n';
        selfMapped += key == text ? 1 : 0;
    }
    std::cout.flush();
    std::cerr << rows.size() << " keys, " << selfMapped << " map to themselves\n";
    return std::cout.good() ? 0 : 1;
}
