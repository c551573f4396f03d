#pragma once

// The one application object. It tells a plug-in scanning child from the main
// application, runs the start-up sequence (a pending factory reset, the
// language, then startApp: folders, defaults, splash, and 150 ms later the
// hidden main window the splash reveals), answers quit and second-launch
// requests, and shuts down in a fixed order: splash, quit-time script, exit
// watchdog, then the main window (whose destructor tears the mixer down).
//
// The steps with effects outside the process (the reset, the language
// question, scripts, the watchdog) go through Services, which tests replace.
// Message thread.

#include "app/MainComponent.h"
#include "app/ZantuSplash.h"
#include "common/base/DataFolders.h"
#include "common/ui/KeyboardGlue.h"
#include "platform/SingleInstance.h"

#include "ui/look/ZantuMixLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Is the trimmed command line the scanner child's ("--zantumixpluginscan:...")? */
bool isScannerChildCommandLine (const juce::String& commandLine);

/** Whether an X display can be opened (the main application needs one). */
bool canOpenXDisplay();

/** The per-user name of the second-launch socket. */
inline constexpr const char* singleInstanceName = "zantumix-duvu";

class ZantuMixApplication : public juce::JUCEApplication
{
public:
    /** The start-up and shutdown steps that reach outside the process. */
    struct Services
    {
        /** Makes the process a scanner child when the command line asks and the pipe connects. */
        std::function<bool (const juce::String& commandLine)> startScannerChild;
        std::function<void (const DataFolders&, int level, juce::int64 now)> factoryReset;
        std::function<void (std::function<void()> continuation)> askLanguage;
        std::function<bool (const juce::StringArray& argv)> startScript;
        std::function<void()> startWatchdog;
        /** The path of the running program (restart, relaunch after an install). */
        std::function<juce::File()> runningProgram;
    };

    /** The services in use (the real ones unless a test replaced them). */
    static Services& services();
    static void resetServices();

    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow();
        ~MainWindow() override;
        void closeButtonPressed() override;
    };

    ZantuMixApplication();
    ~ZantuMixApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void suspended() override {}
    void resumed() override {}

    /** Folders, defaults, the splash, and the main window 150 ms later. */
    void startApp();
    /** The delayed creation of the main window. */
    void createMainWindow();

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    ZantuSplash* getSplash() const noexcept { return splash.get(); }
    bool isMainWindowRevealed() const noexcept { return mainWindowRevealed; }
    bool isShuttingDown() const noexcept { return shuttingDown; }

    /** The application object, when one exists. */
    static ZantuMixApplication* getInstance();

private:
    void revealMainWindow();

    bool mainWindowRevealed = false;
    bool shuttingDown = false;
    // The program's look for what shows before the main window's content owns one (the first-start
    // language question, the splash); declared first so that it goes last.
    std::unique_ptr<ZantuMixLookAndFeel> startLook;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<ZantuSplash> splash;
    std::unique_ptr<A11y::WindowFocusForwarder> focusForwarder;
    std::unique_ptr<A11y::ContextMenuKey> contextMenuKey;
    std::unique_ptr<platform::SingleInstanceListener> secondLaunchListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZantuMixApplication)
};
