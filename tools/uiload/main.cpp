// uiload: how much CPU the open program takes while nothing plays, and while
// every channel's meters move.
//
//   uiload [--channels N] [--seconds S]
//
// Opens the main window on the offline device (silent inputs, clocked by a
// thread) in a temporary home with N channels (16 by default), lets it
// settle, and measures the process's CPU time over S seconds (10 by
// default) three times: once with no meters open; once with the Meter Strip
// docked with its Large view on, its four panels pinned, the CPU window open
// and a Meter Suite on the first channel (its second slot) pinned to the
// sidebar, in silence; and once more with those open and a Test Tone of
// white noise at -18 dB in the first slot of every channel (a signal whose
// peaks move on every tick; white rather than pink because its generator is
// the cheapest that moves every reading, and the generators stand in for an
// input that would cost the program nothing to make: with 64 pink ones they
// took about a sixth of the process's time).
// Prints one line per run:
//
//   idle CPU: <x> % of one core, message thread <y> % woken <n> times a second (<what was shown>)
//
// The first figure is user plus system time of every thread of the process
// (message thread, audio device thread, workers) over the wall time; the
// second the message thread's own; the third how often the message thread
// went to sleep and was woken (each wake-up costs a system call and a switch,
// and shows how many timers and repaints run while nothing moves). Needs an X display (xvfb-run).

#include "common/base/DataFolders.h"
#include "mainwindow/MainComponent.h"
#include "plugins/OutOfProcessScanner.h"
#include "plugins/PluginHost.h"
#include "tests/support/StripControls.h"
#include "tools/common/ToolStart.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/meters/CpuMeter.h"
#include "ui/meters/CpuPanel.h"
#include "ui/meters/MeterStripContent.h"
#include "ui/meters/MeterStripHost.h"
#include "ui/meters/MeterSuiteMenus.h"
#include "ui/strip/StripInternals.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdlib>
#include <iostream>

void prepareX11ForLoad();

namespace juce
{
// The message loop's own step (the events library's, not in a header): waits for the next
// message and dispatches it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr int settleMs = 2000;

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t)
    { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** CPU time of the calling thread (measure runs on the message thread). */
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** How often the calling thread has gone to sleep and been woken since it started (its
    voluntary context switches): each timer, repaint or event that wakes the message loop. */
long threadWakeups()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

struct Load
{
    double processPercent = 0.0, messageThreadPercent = 0.0;
    /** The message thread's wake-ups a second. */
    double wakeupsPerSecond = 0.0;
};

/** Runs the message loop for seconds and returns the CPU the process and the message thread
    took, in % of one core, and how often the message thread was woken. */
Load measure (double seconds)
{
    const double cpu0 = processCpuSeconds(), thread0 = threadCpuSeconds(), wall0 = juce::Time::getMillisecondCounterHiRes();
    const long wakeups0 = threadWakeups();
    const double end = wall0 + seconds * 1000.0;
    // As the program's own loop runs: waiting in the event poll between messages. (A timed
    // dispatch loop sleeps 1 ms whenever nothing is pending and wakes a thousand times a second,
    // which the program never does; the 30 Hz timers bring a message well within each wait.)
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
    const double wall = (juce::Time::getMillisecondCounterHiRes() - wall0) * 0.001;
    if (! (wall > 0.0))
        return {};
    return { (processCpuSeconds() - cpu0) / wall * 100.0, (threadCpuSeconds() - thread0) / wall * 100.0, (double) (threadWakeups() - wakeups0) / wall };
}

void print (const Load& load, const juce::String& what)
{
    std::cout << "idle CPU: " << juce::String (load.processPercent, 1) << " % of one core, message thread " << juce::String (load.messageThreadPercent, 1) << " % woken "
              << juce::roundToInt (load.wakeupsPerSecond) << " times a second (" << what << ")" << std::endl;
}

constexpr const char* usageText = "usage: uiload [--channels N] [--seconds S]\n";

int usage (const juce::String& message)
{
    std::cerr << "uiload: " << message << "\n"
              << usageText;
    return 2;
}

/** A home of its own, so no settings of the user are read or written; the Meter Strip's settings
    are stored there before the main window reads them. */
juce::File makeHome()
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("uiload", {});
    home.createDirectory();
    for (auto [key, folder] : { std::pair { "XDG_CONFIG_HOME", "config" }, { "XDG_DATA_HOME", "data" }, { "XDG_CACHE_HOME", "cache" }, { "XDG_RUNTIME_DIR", "runtime" } })
    {
        const auto dir = home.getChildFile (folder);
        dir.createDirectory();
        dir.setExecutePermission (true);
        setenv (key, dir.getFullPathName().toRawUTF8(), 1);
    }
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);
    if (auto settings = openMainSettings())
    {
        settings->setValue ("meterDocked", true);
        settings->setValue ("meterDockShown", false);
        settings->setValue ("meterStripLarge", true);
        settings->setValue ("meterStripPanels", "open,num,level,spec,field,");
        settings->saveIfNeeded();
    }
    return home;
}

/** What the second run really showed, read back from the window. */
juce::String shownText (const MainComponent& m)
{
    const auto* strip = dynamic_cast<const MeterStripUi::Content*> (m.docks.meterDock);
    if (strip == nullptr)
        return "the Meter Strip did not open";
    juce::String text ("Meter Strip docked");
    text << (strip->hasLargeView() ? " with its Large view on, " : " without its Large view, ") << strip->pinnedPanelCount() << " panels pinned";
    text << (m.widgets.cpuMeter.window != nullptr ? ", CPU window open" : ", no CPU window");
    text << ", " << (int) m.rightBar.meterPanels.size() << " Meter Suite in the sidebar";
    return text;
}

constexpr int meterSuiteCode = 115, testToneCode = 27;
constexpr int toneWave = 0, toneLevel = 2, whiteWave = 4;

int run (int channels, double seconds)
{
    const auto home = makeHome();
    ZantuMixLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    lookAndFeel.installColours();
    {
        juce::DocumentWindow window ("Zantu Mix", juce::Colours::black, 0);
        auto main = std::make_unique<MainComponent>();
        auto& m = *main;
        while (m.mixer.strips.size() < channels)
            if (m.mixer.stripFor (m.mixer.addChannel (ChannelStrip::Audio)) == nullptr)
                break;
        window.setContentOwned (main.release(), false);
        window.setBounds (0, 0, 1600, 1000);
        window.setVisible (true);
        const juce::String count (m.mixer.strips.size());

        pump (settleMs);
        print (measure (seconds), count + " channels, no meters");

        m.docks.meterStripDocked = true;
        m.docks.showMeterStrip();
        m.widgets.cpuMeter.openPanel();
        if (! m.mixer.strips.isEmpty())
        {
            // A Meter Suite on the first channel (its chooser makes it, as the insert menu does),
            // pinned to the sidebar, which finds it on its poll.
            // In the second slot: the tone of the last run comes before it.
            auto& first = *m.mixer.strips[0];
            StripInternals::of (first).insertsSection.suppressEditorOpen[1] = true;
            first.channel().runEdit (ChannelEdit::set ("insert", meterSuiteCode, 1, ChannelEdit::Reach::alone));
            StripControls::insertBox (first, 1).setSelectedId (meterSuiteCode, juce::dontSendNotification);
            pump (500);
            if (first.channel().effects()[1] != nullptr)
                first.channel().effects()[1]->setParamClamped (MeterSuiteMenus::pinToSidebar, 1.0f);
        }
        pump (settleMs);
        print (measure (seconds), count + " channels, " + shownText (m) + ", silent");

        for (auto* strip : m.mixer.strips)
        {
            StripInternals::of (*strip).insertsSection.suppressEditorOpen[0] = true;
            strip->channel().runEdit (ChannelEdit::set ("insert", testToneCode, 0, ChannelEdit::Reach::alone));
            StripControls::insertBox (*strip, 0).setSelectedId (testToneCode, juce::dontSendNotification);
        }
        pump (500);
        int tones = 0;
        for (auto* strip : m.mixer.strips)
            if (auto* tone = strip->channel().effects()[0].get(); tone != nullptr)
            {
                tone->setParamClamped (toneWave, (float) whiteWave);
                tone->setParamClamped (toneLevel, -18.0f);
                ++tones;
            }
        pump (settleMs);
        print (measure (seconds), count + " channels, " + shownText (m) + ", white noise on " + juce::String (tones) + " channels");
        window.clearContentComponent();
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    home.deleteRecursively();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (toolstart::asksForHelp (argc, argv))
    {
        std::cout << usageText;
        return 0;
    }
    if (! toolstart::hasOwnDisplay ("uiload"))
        return 1;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // The main window scans plug-ins through a child started from this executable.
    if (const auto commandLine = args.joinIntoString (" "); PluginScanning::isScannerCommandLine (commandLine))
    {
        prepareX11ForLoad();
        juce::ScopedJuceInitialiser_GUI juce;
        const auto addFormats = [] (juce::AudioPluginFormatManager& formats)
        { PluginHost::addStandardFormats (formats, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("uiload-scan")); };
        if (PluginScanning::startScannerChildIfAsked (commandLine, addFormats))
            juce::MessageManager::getInstance()->runDispatchLoop();
        return 0;
    }

    int channels = 16;
    double seconds = 10.0;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& option = args[i];
        if (i + 1 >= args.size())
            return usage ("missing value after " + option);
        const auto value = args[++i];
        if (option == "--channels")
        {
            channels = value.getIntValue();
            if (! value.containsOnly ("0123456789") || channels < 1 || channels > 256)
                return usage ("channels must be 1 to 256: " + value);
        }
        else if (option == "--seconds")
        {
            seconds = value.getDoubleValue();
            if (! std::isfinite (seconds) || seconds <= 0.0 || seconds > 3600.0)
                return usage ("seconds must be above 0 and at most 3600: " + value);
        }
        else
            return usage ("unknown option " + option);
    }

    prepareX11ForLoad();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        installDedicatedEffectEditors();
        result = run (channels, seconds);
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
