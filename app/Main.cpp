// Process entry. A command line starting with the scanner id makes this
// process a plug-in scanning child (no window); otherwise the application
// opens its main window. SIGTERM and SIGINT ask the application to quit the
// same way closing the window does.

#include "app/MainWindow.h"
#include "plugins/OutOfProcessScanner.h"

#include <atomic>
#include <csignal>

namespace
{
std::atomic<bool> quitSignalled { false };

extern "C" void onQuitSignal (int)
{
    quitSignalled.store (true);
}
} // namespace

class ZantuMixApplication : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "Zantu Mix"; }
    const juce::String getApplicationVersion() override { return "0.1.0"; }
    // Only scanning children may run beside another instance of the program.
    bool moreThanOneInstanceAllowed() override
    {
        return PluginScanning::isScannerCommandLine (getCommandLineParameters());
    }

    void initialise (const juce::String& commandLine) override
    {
        // "--zantumixpluginscan:<pipe>" makes this process a scanning child: it
        // opens no window and its message loop serves the parent's requests.
        if (PluginScanning::startScannerChildIfAsked (commandLine))
            return;

        std::signal (SIGTERM, onQuitSignal);
        std::signal (SIGINT, onQuitSignal);
        startTimer (100);

        mainWindow = std::make_unique<MainWindow>();
    }

    void shutdown() override
    {
        stopTimer();
        mainWindow.reset();
    }

    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    void timerCallback() override
    {
        if (quitSignalled.exchange (false))
            systemRequestedQuit();
    }

    std::unique_ptr<MainWindow> mainWindow;
};

START_JUCE_APPLICATION (ZantuMixApplication)
