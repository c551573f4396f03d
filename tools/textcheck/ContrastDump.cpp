// contrastdump: every text of every uishot shot, in every built-in theme, against what lies
// under it.
//
//   contrastdump [--theme NAME] [--lang en|id]... [--zoom 100|125]... [--shot PREFIX]...
//                [--as-drawn] [--icons] [--all]
//
// Draws each shot through the recording context (DrawnText.h), in English at 100 % unless
// --lang and --zoom name the languages and UI zooms to draw (each may be given twice), and
// prints each text that stands below 4.5:1 from what lies under it (3:1 for large text: 24 px
// high or more in the picture, or bold from 18.66 px; small bold text needs 4.5:1 as any
// other), once per shot, theme, language and zoom, as: shot, tab,
// theme, tab, language, tab, zoom, tab, text, tab, ratio, tab, the ratio it needs, tab, the
// text colour and the background (RRGGBB), and "as shown" where the
// finished picture judged it (followed by what its colours stand at where they pass and only
// the ink its thin anti-aliased strokes leave falls short). A text painted at an alpha under
// 0.05 (a colour given without its alpha byte) is shown to nobody: it is printed as shot, tab,
// theme, language and zoom, tab, text, tab, "drawn invisible, alpha A", disabled or not, unless
// contrast-exceptions.txt lists it as "invisible: " and its text (a fade caught at its end) or
// a copy of it that can be seen stands within two pixels (a faint glow). With --icons, a key's icon (the shapes a button or combo box
// paints well inside itself: a transport symbol, an arrow, a glyph drawn as a path or an image)
// below 3:1 on the finished picture is printed so too, its text "icon: " and the key's title,
// text or name. A text is judged as the finished picture shows it (a veil over
// it, the opacity of its component, a cached picture it was drawn into: judgedContrastOf);
// --as-drawn judges the colours against what lay under them as drawn instead (on the picture,
// or in a cached picture or snapshot with an opaque ground; not inside components at reduced
// opacity, nor veils painted later). A shot whose paint drew texts of
// which none was recorded is printed with the number of them. An exception that no text of
// the shots drawn needed is printed as "matches nothing" with its line, and fails the run (not
// with --all). A text drawn again
// on top of itself within two pixels (a shadow, an outline) is judged by the copy on top. Texts
// in contrast-exceptions.txt (shot, text, where if only there, reason) are left out unless
// --all is given; an entry's English text stands for its translation in an Indonesian drawing.
// Icons in icon-exceptions.txt (the same fields) are left out so too, and its entries are held
// to the same rule when --icons is given. A count per theme, language and zoom goes to standard error. Exits 1 when any text is left.
// --theme and --shot draw only that theme or the shots whose names start so (--shot may be given more than once); without
// --theme each built-in theme is drawn by a process of its own. A text drawn by a disabled
// component, or inside one, is not judged
// (the text of an inactive control carries no contrast requirement), nor one with less than a
// third of its height in view (a key cut off at the picture's edge). Needs an X display
// (xvfb-run), as uishot does.

#include "tools/common/ToolStart.h"
#include "tools/textcheck/DrawnText.h"

#include "ui/look/Themes.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <set>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
constexpr double iconRatio = 3.0;
constexpr float underlayOffsetPx = 2.0f;

/** A shadow or outline: the same text drawn again later within a couple of pixels, on top of
    it. Only the text on top is read (a copy painted invisible over it hides nothing). */
bool isUnderlay (const std::vector<textcheck::DrawnRun>& runs, size_t index)
{
    const auto& under = runs[index];
    for (size_t j = index + 1; j < runs.size(); ++j)
    {
        const auto& over = runs[j];
        if (! over.invisible && over.text == under.text && std::abs (over.ink.getX() - under.ink.getX()) <= underlayOffsetPx
            && std::abs (over.ink.getY() - under.ink.getY()) <= underlayOffsetPx)
            return true;
    }
    return false;
}

/** How contrast-exceptions.txt names a text painted invisible on purpose (a fade at its end). */
const juce::String invisiblePrefix = "invisible: ";

/** A text of which less than a third of its height is in view: a key cut off at the picture's edge
    or a row scrolled nearly out of its list shows a sliver of its glyphs, which reads as no
    text, and the few pixels under it say nothing of its ground: it is not judged (its cut, if
    it is one, is fitdump's). */
bool isMostlyOutOfView (const textcheck::DrawnRun& run)
{
    const auto inView = run.ink.getIntersection (run.clip.toFloat());
    return inView.getHeight() < run.ink.getHeight() / 3.0f;
}

int usage (std::ostream& out)
{
    out << "usage: contrastdump [--theme NAME] [--lang en|id]... [--zoom 100|125]... [--shot PREFIX]...\n"
        << "                    [--as-drawn] [--icons] [--all]\n"
        << "       each text of each shot in each built-in theme (English at 100 % unless --lang and\n"
        << "       --zoom say) below 4.5:1 (3:1 large) from what lies under it in the finished\n"
        << "       picture (--as-drawn: as drawn): shot, theme, language, zoom, text, ratio, needed;\n"
        << "       exit 1 when any is left or an exception matches nothing\n"
        << "       (the text of a disabled control, or of one inside a disabled component, is left out);\n"
        << "       --icons: each key's icon below 3:1 too\n";
    return out.good() ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // The plug-in shots scan through a child started as this program.
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (uishot::serveScansIfAsked (args.joinIntoString (" "), "contrastdump-scan"))
        return 0;

    juce::String onlyTheme;
    juce::StringArray shotPrefixes;
    std::vector<int> languages, zooms;
    bool all = false, icons = false;
    auto judging = textcheck::Judging::asShown;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--help")
            return usage (std::cout);
        if (arg == "--all")
            all = true;
        else if (arg == "--icons")
            icons = true;
        else if (arg == "--as-drawn")
            judging = textcheck::Judging::asDrawn;
        else if (arg == "--theme" && i + 1 < argc)
            onlyTheme = juce::String::fromUTF8 (argv[++i]);
        else if (arg == "--shot" && i + 1 < argc)
            shotPrefixes.add (juce::String::fromUTF8 (argv[++i]));
        else if (arg == "--lang" && i + 1 < argc && (juce::String (argv[i + 1]) == "en" || juce::String (argv[i + 1]) == "id"))
        {
            if (const int language = juce::String (argv[++i]) == "id" ? 1 : 0; std::find (languages.begin(), languages.end(), language) == languages.end())
                languages.push_back (language);
        }
        else if (arg == "--zoom" && i + 1 < argc && (juce::String (argv[i + 1]) == "100" || juce::String (argv[i + 1]) == "125"))
        {
            if (const int zoom = juce::String (argv[++i]).getIntValue(); std::find (zooms.begin(), zooms.end(), zoom) == zooms.end())
                zooms.push_back (zoom);
        }
        else
        {
            std::cerr << "contrastdump: unknown option " << arg << "\n";
            usage (std::cerr);
            return 2;
        }
    }
    if (languages.empty())
        languages = { 0 };
    if (zooms.empty())
        zooms = { 100 };
    if (! toolstart::hasOwnDisplay ("contrastdump"))
        return 2;

    // Each theme is drawn by a process of its own, started as this program with --theme: the
    // shots' statics are made for one pass over them (as each uishot run draws one shot).
    if (onlyTheme.isEmpty())
    {
        std::vector<Theme> themes;
        addBuiltInThemes (themes);
        int worst = 0;
        for (const auto& theme : themes)
        {
            std::vector<std::string> words { argv[0], "--theme", theme.name.toStdString() };
            for (int i = 1; i < argc; ++i)
                words.emplace_back (argv[i]);
            std::vector<char*> childArgs;
            for (auto& w : words)
                childArgs.push_back (w.data());
            childArgs.push_back (nullptr);
            std::cout.flush();
            pid_t child = 0;
            int status = 0;
            if (posix_spawn (&child, "/proc/self/exe", nullptr, nullptr, childArgs.data(), environ) != 0 || waitpid (child, &status, 0) != child)
            {
                std::cerr << "contrastdump: cannot draw the theme " << theme.name << "\n";
                return 2;
            }
            const int code = WIFEXITED (status) ? WEXITSTATUS (status) : 2;
            if (code > 1)
                std::cerr << "contrastdump: the theme " << theme.name << " ended with " << code << " (signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0) << ")\n";
            worst = std::max (worst, code);
        }
        return worst;
    }

    const textcheck::ExceptionList exceptions (juce::File (ZANTU_TEXTCHECK_DIR).getChildFile ("contrast-exceptions.txt"));
    const textcheck::ExceptionList iconExceptions (juce::File (ZANTU_TEXTCHECK_DIR).getChildFile ("icon-exceptions.txt"));
    return textcheck::runWithShots ([&] (ZantuMixLookAndFeel& lookAndFeel)
                                    {
        const auto shared = uishot::SharedState::capture();
        std::vector<Theme> themes;
        addBuiltInThemes (themes);
        int left = 0;
        bool anyTheme = false;
        std::vector<juce::String> drawnShots;
        std::vector<juce::StringArray> drawings;
        for (const auto& theme : themes)
        {
            if (onlyTheme.isNotEmpty() && theme.name != onlyTheme)
                continue;
            anyTheme = true;
            for (const int language : languages)
                for (const int zoom : zooms)
                {
                    const auto languageName = juce::String (language == 1 ? "id" : "en");
                    // Where a finding is, as the exception list names places: the theme, the
                    // language, the zoom, or the language and zoom together.
                    const juce::StringArray places { theme.name, languageName, juce::String (zoom), languageName + " " + juce::String (zoom) };
                    drawings.push_back (places);
                    const auto where = theme.name + "\t" + languageName + "\t" + juce::String (zoom);
                    const float scale = (float) zoom / 100.0f;
                    int inPlace = 0;
                    for (const auto& shot : uishot::allShots())
                    {
                        const auto chosen = shotPrefixes.isEmpty() || std::any_of (shotPrefixes.begin(), shotPrefixes.end(), [&shot] (const juce::String& prefix)
                                                                                    { return shot.name.startsWith (prefix); });
                        if (! chosen)
                            continue;
                        // A shot may leave another look, language or zoom behind (each uishot run draws
                        // one), or the strips' view settings and a main window's settings folder.
                        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
                        shared.restore();
                        applyThemeLook (theme.values);
                        lookAndFeel.installColours();
                        uishot::useLanguage (language);
                        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
                        std::set<std::string> printed;
                        textcheck::RecordingStats stats;
                        stats.withShapes = icons;
                        std::vector<textcheck::DrawnRun> runs;
                        try
                        {
                            runs = textcheck::recordShot (shot, scale, &stats);
                        }
                        catch (const uishot::ShotFailure& failure)
                        {
                            // Not drawn, so nothing of it was judged: a failure of its own.
                            juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
                            std::cout << shot.name << '\t' << where << "\t(cannot be drawn: " << failure.what() << ")\n";
                            ++left;
                            continue;
                        }
                        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
                        drawnShots.push_back (shot.name);
                        if (runs.empty() && stats.textCalls > 0)
                        {
                            // Its texts were drawn where the recorder cannot read them: judged, none would pass.
                            std::cout << shot.name << '\t' << where << "\t(" << stats.textCalls << " texts drawn, none recorded)\n";
                            ++inPlace;
                        }
                        const textcheck::Translator translated = language == 1 ? textcheck::Translator ([] (const juce::String& text)
                                                                                                         { return text.startsWith (invisiblePrefix) ? invisiblePrefix + tr (text.substring (invisiblePrefix.length())) : tr (text); })
                                                                               : textcheck::Translator {};
                        for (size_t i = 0; i < runs.size(); ++i)
                        {
                            const auto& run = runs[i];
                            // A text the program asked to draw at an alpha nobody can see (a colour
                            // given without its alpha byte) is a finding of its own, disabled or not,
                            // unless its entry lists it as a fade.
                            if (run.invisible)
                            {
                                if (! textcheck::isDrawnInvisible (runs, i) || isMostlyOutOfView (run)
                                    || (! all && exceptions.covers (shot.name, invisiblePrefix + run.text.trim(), places, translated)))
                                    continue;
                                const auto text = textcheck::oneLine (run.text.trim());
                                if (! printed.insert (textcheck::oneLine (invisiblePrefix) + text).second)
                                    continue;
                                std::cout << shot.name << '\t' << where << '\t' << text << "\tdrawn invisible, alpha " << std::fixed << std::setprecision (3)
                                          << run.alpha << "\n";
                                ++inPlace;
                                continue;
                            }
                            // The text of an inactive control carries no contrast requirement: dimmed,
                            // it says the control cannot be used now.
                            if (run.disabled || run.text.trim().isEmpty() || isUnderlay (runs, i) || isMostlyOutOfView (run))
                                continue;
                            const auto needed = textcheck::neededContrastOf (run);
                            // Two decimals, as printed: the background is a mean, not an exact colour.
                            const auto judged = textcheck::judgedContrastOf (run, judging);
                            if (! judged)
                                continue;
                            const auto ratio = std::round (*judged * 100.0) / 100.0;
                            if (ratio >= needed || (! all && exceptions.covers (shot.name, run.text.trim(), places, translated)))
                                continue;
                            const auto text = textcheck::oneLine (run.text.trim());
                            if (! printed.insert (text).second)
                                continue;
                            const bool asShown = run.shown && *judged != textcheck::contrastRatio (run.colour, run.background);
                            std::cout << shot.name << '\t' << where << '\t' << text << '\t' << std::fixed << std::setprecision (2)
                                      << ratio << '\t' << needed << '\t' << (asShown ? run.shownColour : run.colour).toDisplayString (false) << '\t'
                                      << (asShown ? run.shownBackground : run.background).toDisplayString (false) << (asShown ? "\tas shown" : "");
                            // Its colours pass; the picture's thin anti-aliased strokes do not reach them.
                            if (asShown && textcheck::belowOnlyByItsStrokes (run, needed))
                                std::cout << ": only its thin strokes' ink, its colours stand at "
                                          << std::round (textcheck::contrastRatio (run.colour, run.background) * 100.0) / 100.0 << ":1";
                            std::cout << "\n";
                            ++inPlace;
                        }
                        // A key's icon is judged on the finished picture as a caption is: 3:1.
                        for (const auto& icon : icons ? stats.icons : std::vector<textcheck::DrawnIcon> {})
                        {
                            const auto judged = textcheck::judgedContrastOf (icon);
                            if (icon.disabled || ! judged)
                                continue;
                            const auto ratio = std::round (*judged * 100.0) / 100.0;
                            const auto text = "icon: " + icon.key.trim();
                            if (ratio >= iconRatio || (! all && iconExceptions.covers (shot.name, text, places, language == 1 ? textcheck::Translator (tr) : textcheck::Translator {})))
                                continue;
                            if (! printed.insert (textcheck::oneLine (text)).second)
                                continue;
                            std::cout << shot.name << '\t' << where << '\t' << textcheck::oneLine (text) << '\t' << std::fixed << std::setprecision (2) << ratio
                                      << '\t' << iconRatio << '\t' << icon.shownColour.toDisplayString (false) << '\t'
                                      << icon.shownBackground.toDisplayString (false) << "\tas shown\n";
                            ++inPlace;
                        }
                    }
                    std::cerr << theme.name << ", " << languageName << " " << zoom << " %: " << inPlace << " texts and icons below their contrast\n";
                    left += inPlace;
                }
        }
        if (! anyTheme)
        {
            std::cerr << "contrastdump: no built-in theme " << onlyTheme << "\n";
            return 2;
        }
        // An exception that no text of its shots needed any more hides nothing but its own
        // staleness: it fails the run, so the list says only what is true.
        const auto unused = all ? 0 : exceptions.reportUnusedOver (std::cout, drawnShots, drawings) + (icons ? iconExceptions.reportUnusedOver (std::cout, drawnShots, drawings) : 0);
        std::cout.flush();
        return left == 0 && unused == 0 && exceptions.ok && iconExceptions.ok && std::cout.good() ? 0 : 1; });
}
