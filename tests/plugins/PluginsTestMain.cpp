// Entry of plugins_tests. The binary is its own plug-in scanner child: when the
// coordinator starts it with the scanner's command line it serves scan
// requests with the test formats (fake "AudioUnit", real VST3 and LV2) and
// never runs a test. Otherwise it runs the tests with a GUI message loop.

#include "plugins/OutOfProcessScanner.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

void prepareX11ForTests();

namespace
{
/** A scripted scanner child for the scanner's own tests, chosen by the environment
    variable ZANTU_FAKE_SCAN_CHILD ("late-reply") that the test sets before the scanner
    starts its child. Each request is answered with a "LIST" naming the requested
    identifier; 100 ms after the first answer comes the answer to a request the console
    had given up on earlier (one plug-in named "Stale"), as a slow child sends it. */
class LateReplyScanChild : public juce::ChildProcessWorker
{
public:
    void handleMessageFromCoordinator (const juce::MemoryBlock& block) override
    {
        juce::MemoryInputStream in (block, false);
        in.readString(); // format name
        const auto identifier = in.readString();
        send (identifier);
        if (++requests == 1)
        {
            // Long enough for the console to have taken the first answer.
            juce::Thread::sleep (100);
            send ("Stale");
        }
    }

    void handleConnectionLost() override { std::_Exit (0); }

private:
    void send (const juce::String& name)
    {
        juce::PluginDescription description;
        description.name = name;
        description.fileOrIdentifier = name;
        description.pluginFormatName = "AudioUnit";
        juce::XmlElement list ("LIST");
        list.addChildElement (description.createXml().release());
        const auto text = list.toString();
        sendMessageToCoordinator (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    int requests = 0;
};

bool startFakeScanChildIfAsked (const juce::String& commandLine)
{
    if (juce::SystemStats::getEnvironmentVariable ("ZANTU_FAKE_SCAN_CHILD", {}) != "late-reply")
        return false;
    static LateReplyScanChild child;
    return child.initialiseFromCommandLine (commandLine, PluginScanning::scannerId);
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (argv[i]);
    const auto commandLine = arguments.joinIntoString (" ");

    prepareX11ForTests();

    // The project's own test LV2 plug-ins join the installed ones (lilv's
    // default path when none is set), for the scanner child too.
    {
        const auto path = juce::SystemStats::getEnvironmentVariable ("LV2_PATH", "~/.lv2:/usr/local/lib/lv2:/usr/lib/lv2");
        setenv ("LV2_PATH", (juce::String (ZANTU_TEST_LV2_FOLDER) + ":" + path).toRawUTF8(), 1);
    }

    if (PluginScanning::isScannerCommandLine (commandLine))
    {
        juce::ScopedJuceInitialiser_GUI juce;
        if (startFakeScanChildIfAsked (commandLine) || PluginScanning::startScannerChildIfAsked (commandLine, fakeplugins::addTestFormats))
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
