// starttime: how long the program takes to show a saved project.
//
//   starttime [--channels N] [--runs K] [--program PATH] [--device offline|any] [--inserts I]
//
// Makes a private home and runtime folder of its own (tests/support/private-home:
// no settings of the user are read or written, no other instance is met) with
// the language chosen and the first-start notices seen, builds a mixer of N
// strips (32 by default: the new mixer's strips and Audio channels added to
// them), each with the first I of EQ, Compressor and Reverb in its inserts
// (none by default), and saves it as a project, which becomes the last project the program opens at its start.
// Then it starts the program (PATH, by default the ZantuMix built beside this
// tool) K times (3 by default) in that home and prints, per run, the time
// from the start of the process until the main window is built with the
// project's name in its title (on the display, not yet shown), and after it
// the time until that window is mapped: the splash reveals it at a fixed
// 3,000 ms from its own start, whatever the project, so only the first figure
// tells how long the program takes. The program runs on the offline device, or with
// "--device any" on the device it finds itself (a JACK server named by
// JACK_DEFAULT_SERVER, say). Before that it builds the main window once in its
// own process, opening the project the same way, and prints how long that
// and its first paint took:
//
//   main window built in 87 ms, painted in 59 ms, 32 strips
//   start with 32 channels: 812 ms to the built window (shown at 3123 ms, when the splash reveals it)
//
// Needs an X display (xvfb-run); a run that has not shown its window after
// 60 s fails, and the home is kept for a look at the run's log.

#include "app/ZantuSplash.h"
#include "common/base/DataFolders.h"
#include "mainwindow/MainComponent.h"
#include "tests/support/StripControls.h"
#include "tools/common/FirstStart.h"
#include "tools/common/PrivateHome.h"
#include "tools/common/ToolStart.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/strip/StripInternals.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

bool mainWindowShown (const char* titlePart);
bool mainWindowBuilt (const char* titlePart);
std::string shownTitles();
void prepareX11ForStart();

namespace
{
constexpr const char* usageText = "usage: starttime [--channels N] [--runs K] [--program PATH] [--device offline|any] [--inserts I]\n";

int usage (const juce::String& message)
{
    std::cerr << "starttime: " << message << "\n"
              << usageText;
    return 2;
}

/** A home and a runtime folder of the program's own (toolstart::makePrivateHome); with
    offline, the program is given the offline device too. */
juce::File makeHome (bool offline)
{
    auto root = toolstart::makePrivateHome (ZANTU_PRIVATE_HOME);
    if (root != juce::File() && offline)
        setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);
    return root;
}

juce::File saveProject (const juce::File& home, int channels, int inserts)
{
    const auto music = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_MUSIC_DIR", home.getChildFile ("home/Music").getFullPathName()));
    const auto file = music.getChildFile ("Start " + juce::String (channels) + ".zantulite");
    ZantuMixLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    lookAndFeel.installColours();
    {
        auto main = std::make_unique<MainComponent>();
        while (main->mixer.strips.size() < channels)
            if (main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio)) == nullptr)
                break;
        constexpr int effectCodes[] = { 3, 4, 5 };
        for (auto* strip : main->mixer.strips)
            for (int i = 0; i < inserts; ++i)
            {
                StripInternals::of (*strip).insertsSection.suppressEditorOpen[(size_t) i] = true;
                StripInternals::of (*strip).insertMenus.refreshInsertSlotMenu (i);
                StripControls::insertBox (*strip, i).showTaken (effectCodes[i], juce::sendNotificationSync, [strip, i, &effectCodes]
                                                                { strip->channel().runEdit (ChannelEdit::set ("insert", effectCodes[i], i, ChannelEdit::Reach::alone)); });
            }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        if (main->sceneDocument->writeProjectFile (file))
            main->sceneDocument->addRecentFile (file);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return file;
}

/** The main window built again in this process, opening the saved project as the program does:
    the time its constructor takes and the time until its posted start-up work has run. */
juce::String timeMainWindow()
{
    ZantuMixLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    lookAndFeel.installColours();
    juce::String text;
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        auto main = std::make_unique<MainComponent>();
        const double built = juce::Time::getMillisecondCounterHiRes();
        main->setBounds (0, 0, 1472, 1000);
        juce::Image image (juce::Image::ARGB, 1472, 1000, true);
        {
            juce::Graphics g (image);
            main->paintEntireComponent (g, false);
        }
        const double painted = juce::Time::getMillisecondCounterHiRes();
        text << "main window built in " << juce::roundToInt (built - start) << " ms, painted in " << juce::roundToInt (painted - built) << " ms, "
             << main->mixer.strips.size() << " strips";
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return text;
}

/** How long one start took until its main window was built and until it was shown, in ms
    (-1: never). */
struct StartTimes
{
    double built = -1.0, shown = -1.0;
};

/** Starts the program and waits for its window to be built and shown. */
StartTimes timeOneStart (const juce::File& program, const juce::String& title, const juce::File& log)
{
    const double start = juce::Time::getMillisecondCounterHiRes();
    const pid_t child = fork();
    if (child < 0)
        return {};
    if (child == 0)
    {
        if (FILE* out = freopen (log.getFullPathName().toRawUTF8(), "w", stdout); out == nullptr)
            _exit (127);
        dup2 (1, 2);
        // The helper checks that the home and the runtime folder are private, then becomes the program.
        execl ("/bin/sh", "sh", ZANTU_PRIVATE_HOME, "run", program.getFullPathName().toRawUTF8(), (char*) nullptr);
        _exit (127);
    }
    StartTimes times;
    while (juce::Time::getMillisecondCounterHiRes() - start < 60000.0)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes() - start;
        if (times.built < 0.0 && mainWindowBuilt (title.toRawUTF8()))
            times.built = now;
        if (mainWindowShown (title.toRawUTF8()))
        {
            times.shown = now;
            if (times.built < 0.0)
                times.built = now;
            break;
        }
        int status = 0;
        if (waitpid (child, &status, WNOHANG) == child)
        {
            std::cerr << "starttime: the program ended before it showed its window ("
                      << (WIFEXITED (status) ? "status " + std::to_string (WEXITSTATUS (status)) : "signal " + std::to_string (WTERMSIG (status)))
                      << ")\n";
            return {};
        }
        usleep (5000);
    }
    if (times.shown < 0.0)
        std::cerr << "starttime: after 60 s the windows shown were:\n"
                  << shownTitles();
    kill (child, SIGTERM);
    for (int i = 0; i < 400; ++i)
    {
        int status = 0;
        if (waitpid (child, &status, WNOHANG) == child)
            return times;
        usleep (25000);
    }
    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);
    return times;
}

} // namespace

int main (int argc, char** argv)
{
    if (toolstart::asksForHelp (argc, argv))
    {
        std::cout << usageText;
        return 0;
    }
    if (! toolstart::hasOwnDisplay ("starttime"))
        return 1;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    int channels = 32, runs = 3;
    bool offline = true;
    int inserts = 0;
    auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("../../app/ZantuMix");
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& option = args[i];
        if (i + 1 >= args.size())
            return usage ("missing value after " + option);
        const auto value = args[++i];
        const bool digits = value.isNotEmpty() && value.containsOnly ("0123456789") && value.length() < 5;
        if (option == "--channels" && digits && value.getIntValue() >= 1 && value.getIntValue() <= 256)
            channels = value.getIntValue();
        else if (option == "--runs" && digits && value.getIntValue() >= 1 && value.getIntValue() <= 20)
            runs = value.getIntValue();
        else if (option == "--inserts" && digits && value.getIntValue() <= 3)
            inserts = value.getIntValue();
        else if (option == "--device" && (value == "offline" || value == "any"))
            offline = value == "offline";
        else if (option == "--program")
            program = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
            return usage ("bad option or value: " + option + " " + value);
    }
    if (! program.existsAsFile())
        return usage ("no program at " + program.getFullPathName());

    prepareX11ForStart();
    const auto home = makeHome (offline);
    if (home == juce::File())
        return usage ("cannot make a temporary home");
    juce::File project;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        installDedicatedEffectEditors();
        toolstart::markFirstStartDone();
        project = saveProject (home, channels, inserts);
        if (project.existsAsFile())
            std::cout << timeMainWindow() << std::endl;
        juce::DeletedAtShutdown::deleteAll();
    }
    int result = project.existsAsFile() ? 0 : 1;
    if (result != 0)
        std::cerr << "starttime: the project could not be saved\n";
    for (int run = 0; run < runs && result == 0; ++run)
    {
        const auto log = home.getChildFile ("run" + juce::String (run) + ".log");
        const auto times = timeOneStart (program, project.getFileNameWithoutExtension(), log);
        if (times.shown < 0.0)
        {
            std::cerr << "starttime: the program showed no window with \"" << project.getFileNameWithoutExtension() << "\" (log: " << log.getFullPathName() << ")\n";
            result = 1;
            break;
        }
        std::cout << "start with " << channels << " channels: " << juce::roundToInt (times.built) << " ms to the built window (shown at "
                  << juce::roundToInt (times.shown) << " ms, when the splash reveals it)" << std::endl;
    }
    if (result == 0)
        home.deleteRecursively();
    return result;
}
