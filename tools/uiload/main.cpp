// uiload: how much CPU the open program takes while nothing plays.
//
//   uiload [--channels N] [--seconds S]
//
// Opens the main window on the offline device (silent inputs, clocked by a
// thread) in a temporary home with N channels (16 by default), lets it
// settle, and measures the process's CPU time over S seconds (10 by
// default) twice: once with no meters open, once with the Meter Strip docked
// with its Large view on, its four panels pinned, the CPU window open and a
// Meter Suite on the first channel pinned to the sidebar.
// Prints one line per run:
//
//   idle CPU: <x> % of one core (<what was shown>)
//
// The figure is user plus system time of every thread of the process
// (message thread, audio device thread, workers) over the wall time. Needs
// an X display (xvfb-run).

#include "app/base/DataFolders.h"
#include "plugins/OutOfProcessScanner.h"
#include "plugins/PluginHost.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/main/MainComponent.h"
#include "ui/meters/CpuMeter.h"
#include "ui/meters/MeterStripContent.h"
#include "ui/meters/MeterSuiteMenus.h"

#include <sys/resource.h>

#include <cstdlib>
#include <iostream>

void prepareX11ForLoad();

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

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** Runs the message loop for seconds and returns the CPU the process took, in % of one core. */
double measure (double seconds)
{
    const double cpu0 = processCpuSeconds(), wall0 = juce::Time::getMillisecondCounterHiRes();
    const double end = wall0 + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        pump (50);
    const double wall = (juce::Time::getMillisecondCounterHiRes() - wall0) * 0.001;
    return wall > 0.0 ? (processCpuSeconds() - cpu0) / wall * 100.0 : 0.0;
}

int usage (const juce::String& message)
{
    std::cerr << "uiload: " << message << "\nusage: uiload [--channels N] [--seconds S]\n";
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
    const auto* strip = dynamic_cast<const MeterStripUi::Content*> (m.meterDock);
    if (strip == nullptr)
        return "the Meter Strip did not open";
    juce::String text ("Meter Strip docked");
    text << (strip->hasLargeView() ? " with its Large view on, " : " without its Large view, ") << strip->pinnedPanelCount() << " panels pinned";
    text << (m.cpuMeter.window != nullptr ? ", CPU window open" : ", no CPU window");
    text << ", " << (int) m.rightBar.meterPanels.size() << " Meter Suite in the sidebar";
    return text;
}

constexpr int meterSuiteCode = 115;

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
        while (m.strips.size() < channels)
            if (m.addChannel (ChannelStrip::Audio) == nullptr)
                break;
        window.setContentOwned (main.release(), false);
        window.setBounds (0, 0, 1600, 1000);
        window.setVisible (true);
        const juce::String count (m.strips.size());

        pump (settleMs);
        const double plain = measure (seconds);
        std::cout << "idle CPU: " << juce::String (plain, 1) << " % of one core (" << count << " channels, no meters)" << std::endl;

        m.meterStripDocked = true;
        m.showMeterStrip();
        m.cpuMeter.openPanel();
        if (! m.strips.isEmpty())
        {
            // A Meter Suite on the first channel (its chooser makes it, as the insert menu does),
            // pinned to the sidebar, which finds it on its poll.
            auto& first = *m.strips[0];
            first.suppressEditorOpen[0] = true;
            first.insertBoxes[0].setSelectedId (meterSuiteCode, juce::dontSendNotification);
            pump (500);
            if (first.insertEffects[0] != nullptr)
                first.insertEffects[0]->setParamClamped (MeterSuiteMenus::pinToSidebar, 1.0f);
        }
        pump (settleMs);
        const double metered = measure (seconds);
        std::cout << "idle CPU: " << juce::String (metered, 1) << " % of one core (" << count << " channels, " << shownText (m) << ")" << std::endl;
        window.clearContentComponent();
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    home.deleteRecursively();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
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
