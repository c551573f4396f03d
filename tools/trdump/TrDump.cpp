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
//
//   trdump --missing
//
// Draws every uishot shot in Indonesian, in this one process, and prints each
// text that was looked up and has no row, once, as the text (escaped the same
// way), a tab and the first shot that asked for it. Exits 1 when any is left.
// Needs an X display (xvfb-run), as uishot does.
//
//   trdump --same
//
// Each row whose Indonesian text equals its English one and is not marked as kept so (the keep
// list, or the texts Indonesian writes as English), as the key escaped the same way, a tab and
// "same"; and each text marked so whose row is translated, or which has no row, with "marked".
// Exits 1 when any is printed.
//
//   trdump --help
//
// These usages.

#include "tools/common/ToolStart.h"
#include "tools/trdump/SameRows.h"
#include "tools/uishot/UiShotRegistry.h"

#include "ui/controls/HelpText.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/look/text/TranslationRows.h"

#include <iostream>
#include <set>
#include <string>

void prepareX11ForShots();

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

static int usage (std::ostream& out)
{
    out << "usage: trdump              the filled table: key, tab, Indonesian text, one key a line\n"
        << "       trdump --help-texts the help table: key, tab, English, tab, Indonesian\n"
        << "       trdump --missing    every uishot shot drawn in Indonesian; each text with no row,\n"
        << "                           a tab and the shot that showed it; exit 1 when any is left\n"
        << "       trdump --same       each row whose Indonesian equals its English and is not marked\n"
        << "                           as kept so, and each mark its row no longer needs; exit 1 when any\n"
        << "       trdump --help       this text\n";
    return out.good() ? 0 : 1;
}

/** One missing-text log per shot, in a folder of its own: what the shot asked for. */
static std::vector<std::string> missedWhileDrawing (const uishot::Shot& shot, const juce::File& folder)
{
    folder.deleteRecursively();
    folder.createDirectory();
    {
        TranslationDetail::MissLog log (true, folder);
        const TranslationDetail::ScopedMissLogOverride redirect (log);
        uishot::renderShot (shot, shot.defaultSize, true);
    }
    std::vector<std::string> texts;
    juce::StringArray lines;
    lines.addLines (folder.getChildFile (TranslationDetail::missLogFileName).loadFileAsString());
    for (const auto& line : lines)
        if (line.isNotEmpty())
            texts.push_back (line.toStdString()); // written with line feeds as \n already
    folder.deleteRecursively();
    return texts;
}

static int listMissing()
{
    // The missing texts are those the shots draw.
    if (! toolstart::hasOwnDisplay ("trdump --missing"))
        return 1;
    prepareX11ForShots();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        installDedicatedEffectEditors();
        ZantuMixLookAndFeel lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        lookAndFeel.installColours();
        uishot::useLanguage (1);

        const auto folder = juce::File::createTempFile ("trdump-missing");
        std::set<std::string> seen;
        int notDrawn = 0;
        for (const auto& shot : uishot::allShots())
        {
            // A shot may leave another look as the default (each uishot run draws one shot).
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            uishot::useLanguage (1);
            try
            {
                for (const auto& text : missedWhileDrawing (shot, folder))
                    if (seen.insert (text).second)
                        std::cout << text << '\t' << shot.name << '\n';
            }
            catch (const uishot::ShotFailure& failure)
            {
                // Its texts were never asked for, so none of them can be said to have a row.
                std::cerr << "trdump: the shot " << shot.name << " cannot be drawn: " << failure.what() << '\n';
                ++notDrawn;
            }
        }
        std::cout.flush();
        std::cerr << seen.size() << " texts without a row\n";
        result = seen.empty() && notDrawn == 0 && std::cout.good() ? 0 : 1;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}

static int listSame()
{
    const std::set<std::string> keptEnglish (std::begin (TranslationRows::keepList), std::end (TranslationRows::keepList));
    const std::set<std::string> markedSame (TranslationRows::sameInIndonesian,
                                            TranslationRows::sameInIndonesian + TranslationRows::sameInIndonesianSize);
    const auto found = trdump::sameRowFindings (TranslationDetail::sortedTable(), keptEnglish, markedSame);
    for (const auto& f : found)
        std::cout << escaped (f.key) << '\t' << f.finding << '\n';
    std::cout.flush();
    std::cerr << found.size() << " rows the same in both languages without a mark, or marked without need\n";
    return found.empty() && std::cout.good() ? 0 : 1;
}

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
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // The plug-in shots scan through a child started as this program.
    if (uishot::serveScansIfAsked (args.joinIntoString (" "), "trdump-scan"))
        return 0;

    if (args.size() == 1 && args[0] == "--help")
        return usage (std::cout);
    if (args.size() == 1 && args[0] == "--help-texts")
        return dumpHelpTexts();
    if (args.size() == 1 && args[0] == "--missing")
        return listMissing();
    if (args.size() == 1 && args[0] == "--same")
        return listSame();
    if (! args.isEmpty())
    {
        std::cerr << "trdump: unknown option " << args[0] << "\n";
        usage (std::cerr);
        return 2;
    }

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
