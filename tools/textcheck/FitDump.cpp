// fitdump: every text of every uishot shot that does not fit where it is drawn.
//
//   fitdump [--shot PREFIX] [--lang en|id] [--zoom 100|125] [--picture-only] [--crossings] [--all]
//           [--reverse | --shuffle SEED]
//
// Draws each shot in English and Indonesian, at 100 % and 125 % (the UI zoom), through the
// recording context (DrawnText.h), and prints each text that
//   wider    reaches past the box it was given,
//   squeezed was narrowed below 0.8 of its width (by its font's horizontal scale, or by a
//            transform that scales its width more than its height),
//   shortened lost characters and ends in "..." in their place, as the framework's drawText
//            and the look's labels and keys cut a text longer than its box (named by the whole
//            text),
//   cut      lost characters without "..." in their place, or was cut off by the clip its
//            own component (or its paint) asked for; a text whole in its component but only
//            partly in view (a row scrolled half out of a list, a control under another) is
//            no fault of its fit and is not listed,
//   crossed  (with --crossings) has another text's glyphs or a line (a curve, a rule, a stroked outline) painted
//            through its own glyphs on its ground (crossingsOf), printed with the text over it
//            or "(a line)"; crossing-exceptions.txt lists the labels a design puts on a curve,
//            each with its reason, as fit-exceptions.txt does for fit,
// once per shot, language and zoom, as: shot, tab, language, tab, zoom, tab, finding, tab,
// the text; a shot whose paint drew texts of which none was recorded as "unseen". Texts in
// fit-exceptions.txt (shot, text, where if only there, reason) are left out unless --all is
// given; an entry no finding needed is printed as "matches nothing" and fails the run.
// --picture-only judges only the texts drawn onto the picture itself, not those drawn into
// cached pictures, snapshots (menus, dialogs) or components at reduced opacity. --lang and --zoom draw only that language or zoom.
// The shots are drawn by name, or with --reverse last first, or with --shuffle in an order the
// seed decides: each starts from the same state whatever came before it. A count goes to standard error;
// exits 1 when any text is left. Needs an X display.

#include "tools/common/ToolStart.h"
#include "tools/textcheck/DrawnText.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>

namespace
{
int usage (std::ostream& out)
{
    out << "usage: fitdump [--shot PREFIX] [--lang en|id] [--zoom 100|125] [--picture-only] [--crossings] [--all]\n"
        << "               [--reverse | --shuffle SEED]\n"
        << "       each text of each shot, English and Indonesian at 100 % and 125 %, wider than its\n"
        << "       box, squeezed under 0.8, shortened with \"...\" or cut: shot, language, zoom, finding, text;\n"
        << "       --crossings: each text another text or a line runs through too\n";
    return out.good() ? 0 : 1;
}

} // namespace

int main (int argc, char** argv)
{
    // The plug-in shots scan through a child started as this program.
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (uishot::serveScansIfAsked (args.joinIntoString (" "), "fitdump-scan"))
        return 0;

    juce::String shotPrefix;
    std::vector<int> languages { 0, 1 }, zooms { 100, 125 };
    bool all = false, pictureOnly = false, crossings = false, reverse = false;
    std::optional<unsigned> shuffleSeed;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--help")
            return usage (std::cout);
        if (arg == "--all")
            all = true;
        else if (arg == "--picture-only")
            pictureOnly = true;
        else if (arg == "--crossings")
            crossings = true;
        else if (arg == "--reverse")
            reverse = true;
        else if (arg == "--shuffle" && i + 1 < argc && juce::String (argv[i + 1]).containsOnly ("0123456789") && juce::String (argv[i + 1]).length() <= 9)
            shuffleSeed = (unsigned) juce::String (argv[++i]).getIntValue();
        else if (arg == "--shot" && i + 1 < argc)
            shotPrefix = juce::String::fromUTF8 (argv[++i]);
        else if (arg == "--lang" && i + 1 < argc && (juce::String (argv[i + 1]) == "en" || juce::String (argv[i + 1]) == "id"))
            languages = { juce::String (argv[++i]) == "id" ? 1 : 0 };
        else if (arg == "--zoom" && i + 1 < argc && (juce::String (argv[i + 1]) == "100" || juce::String (argv[i + 1]) == "125"))
            zooms = { juce::String (argv[++i]).getIntValue() };
        else
        {
            std::cerr << "fitdump: unknown option " << arg << "\n";
            usage (std::cerr);
            return 2;
        }
    }
    if (! toolstart::hasOwnDisplay ("fitdump"))
        return 2;

    const textcheck::ExceptionList exceptions (juce::File (ZANTU_TEXTCHECK_DIR).getChildFile ("fit-exceptions.txt"));
    const textcheck::ExceptionList crossingExceptions (juce::File (ZANTU_TEXTCHECK_DIR).getChildFile ("crossing-exceptions.txt"));
    return textcheck::runWithShots ([&] (ZantuMixLookAndFeel& lookAndFeel)
                                    {
        int left = 0;
        std::vector<juce::String> drawnShots;
        juce::StringArray drawnPlaces;
        const auto shared = uishot::SharedState::capture();
        auto shots = uishot::allShots();
        if (reverse)
            std::reverse (shots.begin(), shots.end());
        if (shuffleSeed)
            std::shuffle (shots.begin(), shots.end(), std::mt19937 (*shuffleSeed));
        for (const auto& shot : shots)
        {
            if (! shot.name.startsWith (shotPrefix))
                continue;
            for (const int language : languages)
                for (const int zoom : zooms)
                {
                    // Each shot starts as it does drawn alone, whatever the one before left.
                    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
                    shared.restore();
                    lookAndFeel.installColours();
                    uishot::useLanguage (language);
                    const float scale = (float) zoom / 100.0f;
                    juce::Desktop::getInstance().setGlobalScaleFactor (scale);
                    textcheck::RecordingStats stats;
                    stats.withShapes = crossings;
                    const auto languageName = juce::String (language == 1 ? "id" : "en");
                    std::vector<textcheck::DrawnRun> runs;
                    try
                    {
                        runs = textcheck::recordShot (shot, scale, &stats);
                    }
                    catch (const uishot::ShotFailure& failure)
                    {
                        // Not drawn, so none of its texts was measured: a failure of its own.
                        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
                        std::cout << shot.name << '\t' << languageName << '\t' << zoom << "\tunseen\t(cannot be drawn: " << failure.what() << ")\n";
                        ++left;
                        continue;
                    }
                    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
                    const juce::StringArray places { languageName, juce::String (zoom), languageName + " " + juce::String (zoom) };
                    drawnShots.push_back (shot.name);
                    drawnPlaces.addArray (places);
                    if (runs.empty() && stats.textCalls > 0)
                    {
                        // Its texts were drawn where the recorder cannot read them.
                        std::cout << shot.name << '\t' << languageName << '\t' << zoom << "\tunseen\t(" << stats.textCalls << " texts drawn, none recorded)\n";
                        ++left;
                    }

                    // The runs of one call are judged together, and so are the calls that drew
                    // one text in one box; a run outside a call alone.
                    // (A call given no box is judged alone.)
                    std::map<std::tuple<juce::String, int, float, float, float, float>, std::vector<const textcheck::DrawnRun*>> calls;
                    std::vector<std::vector<const textcheck::DrawnRun*>> groups;
                    for (const auto& run : runs)
                    {
                        // A text painted invisible is contrastdump's finding, not a fit.
                        if (run.invisible || (pictureOnly && run.drawnOn != textcheck::DrawnOn::picture))
                            continue;
                        if (run.callId != 0)
                            calls[{ run.callText, run.box.isEmpty() ? run.callId : 0, run.box.getX(), run.box.getY(), run.box.getWidth(), run.box.getHeight() }].push_back (&run);
                        else
                            groups.push_back ({ &run });
                    }
                    for (auto& [id, group] : calls)
                        groups.push_back (std::move (group));

                    std::set<std::string> printed;
                    for (const auto& group : groups)
                    {
                        const auto* finding = textcheck::fitFindingOf (group);
                        if (finding == nullptr)
                            continue;
                        const auto& first = *group.front();
                        // A text the look shortened is named by the whole text it was given.
                        const auto text = (first.shortenedFrom.isNotEmpty() ? first.shortenedFrom
                                           : first.call != textcheck::TextCall::other ? first.callText
                                                                                     : first.text)
                                              .trim();
                        if (text.isEmpty() || (! all && exceptions.covers (shot.name, text, places)))
                            continue;
                        const auto line = textcheck::oneLine (text);
                        if (! printed.insert (line + finding).second)
                            continue;
                        std::cout << shot.name << '\t' << (language == 1 ? "id" : "en") << '\t' << zoom << '\t' << finding << '\t' << line << '\n';
                        ++left;
                    }

                    // A text another text or a line runs through, wherever it was painted.
                    const auto textOf = [] (const textcheck::DrawnRun& run)
                    { return (run.call != textcheck::TextCall::other ? run.callText : run.text).trim(); };
                    for (const auto& crossing : crossings ? textcheck::crossingsOf (runs, stats.shapes) : std::vector<textcheck::Crossing> {})
                    {
                        const auto text = textOf (runs[crossing.run]);
                        if (text.isEmpty() || (! all && crossingExceptions.covers (shot.name, text, places)))
                            continue;
                        const auto by = crossing.byRun          ? textcheck::oneLine (textOf (runs[*crossing.byRun]))
                                        : crossing.coveredInPart ? std::string ("(painted over in part)")
                                                                 : std::string ("(a line)");
                        const auto line = textcheck::oneLine (text);
                        if (! printed.insert (line + "crossed").second)
                            continue;
                        std::cout << shot.name << '\t' << languageName << '\t' << zoom << "\tcrossed\t" << line << '\t' << by << '\n';
                        ++left;
                    }
                }
        }
        drawnPlaces.removeDuplicates (false);
        // An exception no finding needed is stale: it fails the run with its line.
        const auto unused = all ? 0 : exceptions.reportUnused (std::cout, drawnShots, drawnPlaces) + (crossings ? crossingExceptions.reportUnused (std::cout, drawnShots, drawnPlaces) : 0);
        std::cout.flush();
        std::cerr << left << " texts that do not fit or are crossed\n";
        return left == 0 && unused == 0 && exceptions.ok && crossingExceptions.ok && std::cout.good() ? 0 : 1; });
}
