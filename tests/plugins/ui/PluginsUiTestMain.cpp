// Entry of plugins_ui_tests. The binary is its own plug-in scanner child: when
// the coordinator starts it with the scanner's command line it serves scan
// requests with the test formats (fake "AudioUnit", real VST3 and LV2) and runs
// no test. Otherwise it runs the tests with a GUI message loop.

#include "plugins/OutOfProcessScanner.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

void prepareX11ForTests();

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (argv[i]);
    const auto commandLine = arguments.joinIntoString (" ");

    prepareX11ForTests();

    if (PluginScanning::isScannerCommandLine (commandLine))
    {
        juce::ScopedJuceInitialiser_GUI juce;
        if (PluginScanning::startScannerChildIfAsked (commandLine, fakeplugins::addTestFormats))
            juce::MessageManager::getInstance()->runDispatchLoop();
        return 0;
    }

    testing::InitGoogleTest (&argc, argv);
    testkit::AllocationGuard::installCounter();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
