#include "app/ZantuMixApplication.h"

#include "app/AppVersion.h"
#include "app/LanguageChoice.h"
#include "common/base/ExitWatchdog.h"
#include "common/base/FactoryReset.h"
#include "common/base/JuceTranslations.h"
#include "common/base/MusicFolderTakeover.h"
#include "common/base/QuitScripts.h"
#include "common/ui/MenuBlur.h"
#include "common/ui/SettledMenuBar.h"
#include "plugins/OutOfProcessScanner.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/TitleDragWatch.h"
#include "ui/look/text/Translation.h"

#include <X11/Xlib.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
// SIGTERM and SIGINT ask the application to quit the way the close button does;
// the handler only sets the flag, a timer on the message thread acts on it.
std::atomic<bool> quitSignalled { false };

extern "C" void onQuitSignal (int)
{
    quitSignalled.store (true);
}

class QuitSignalWatcher : private juce::Timer
{
public:
    QuitSignalWatcher()
    {
        std::signal (SIGTERM, onQuitSignal);
        std::signal (SIGINT, onQuitSignal);
        startTimer (100);
    }

private:
    void timerCallback() override
    {
        if (quitSignalled.exchange (false))
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
    }
};

std::unique_ptr<QuitSignalWatcher> quitSignalWatcher;

ZantuMixApplication::Services realServices()
{
    return { [] (const juce::String& commandLine)
             { return PluginScanning::startScannerChildIfAsked (commandLine); },
             [] (const DataFolders& folders, int level, juce::int64 now)
             { performFactoryReset (folders, level, now); },
             [] (std::function<void()> continuation)
             { LanguageChoice::ask (std::move (continuation)); },
             [] (const juce::StringArray& argv)
             { return QuitScripts::startDetached (argv); },
             []
             { startExitWatchdog(); },
             []
             { return juce::File::getSpecialLocation (juce::File::currentExecutableFile); } };
}
} // namespace

bool canOpenXDisplay()
{
    // A connection can be refused for a moment while the server is busy accepting
    // others (seen under a loaded virtual server): try a few times before giving up.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (auto* display = XOpenDisplay (nullptr))
        {
            XCloseDisplay (display);
            return true;
        }
        if (std::getenv ("DISPLAY") == nullptr)
            return false;
        juce::Thread::sleep (100);
    }
    return false;
}

bool isScannerChildCommandLine (const juce::String& commandLine)
{
    return PluginScanning::isScannerCommandLine (commandLine);
}

ZantuMixApplication::Services& ZantuMixApplication::services()
{
    static Services s = realServices();
    return s;
}

void ZantuMixApplication::resetServices()
{
    services() = realServices();
}

ZantuMixApplication* ZantuMixApplication::getInstance()
{
    return dynamic_cast<ZantuMixApplication*> (juce::JUCEApplicationBase::getInstance());
}

ZantuMixApplication::ZantuMixApplication() = default;

ZantuMixApplication::~ZantuMixApplication() = default;

const juce::String ZantuMixApplication::getApplicationName()
{
    return AppVersion::name;
}

const juce::String ZantuMixApplication::getApplicationVersion()
{
    return AppVersion::version;
}

bool ZantuMixApplication::moreThanOneInstanceAllowed()
{
    // One instance per user is kept by main() (platform::passToRunningInstance, in the user's
    // runtime folder) before the application starts. The framework's own lock is one file for
    // the whole machine (/var/tmp): another user's running program made every later start end
    // silently, without a window.
    return true;
}

void ZantuMixApplication::initialise (const juce::String& commandLine)
{
    if (services().startScannerChild (commandLine))
        return;

    // A scanner command line whose pipe did not connect starts the main
    // application, which needs a display the scanner child did not (any other
    // command line had its display checked before the application started).
    if (isScannerChildCommandLine (commandLine) && ! canOpenXDisplay())
    {
        std::fprintf (stderr, "Zantu Mix Duvu needs an X display: none could be opened.\n");
        setApplicationReturnValue (1);
        quit();
        return;
    }

    startLook = std::make_unique<ZantuMixLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (startLook.get());
    // Before the first window: a menu open over any of them closes on a drag of its title bar
    // alone, not on the window manager's other configure events.
    TitleDragWatch::install();
    installDedicatedEffectEditors();

    focusForwarder = std::make_unique<A11y::WindowFocusForwarder>();
    juce::Desktop::getInstance().addFocusChangeListener (focusForwarder.get());
    contextMenuKey = std::make_unique<A11y::ContextMenuKey>();
    juce::Desktop::getInstance().addFocusChangeListener (contextMenuKey.get());

    quitSignalWatcher = std::make_unique<QuitSignalWatcher>();
    secondLaunchListener = std::make_unique<platform::SingleInstanceListener> (
        singleInstanceName,
        [] (const juce::String& line)
        {
            if (auto* app = getInstance())
                app->anotherInstanceStarted (line);
        });

    const auto folders = makeDataFolders();

    // The request is deleted before the reset runs, so a reset that fails
    // halfway is not repeated at the next start.
    const auto request = folders.libraryFolder.getChildFile (DataFileNames::resetRequest);
    if (request.existsAsFile())
    {
        const int level = FactoryReset::readRequestLevel (request);
        request.deleteFile();
        services().factoryReset (folders, level, juce::Time::currentTimeMillis());
    }

    if (auto language = openLanguageSettings(); language != nullptr && language->isValidFile())
    {
        const bool chosen = language->getBoolValue ("langChosen", false) || language->containsKey ("helpLang");
        auto code = language->getValue ("helpLang", "en");
        // Setup > Language writes the main settings too: where the two files
        // disagree, that one holds, decided here before any component takes a text.
        if (auto main = openMainSettings (false); main != nullptr && main->containsKey ("helpLang"))
            code = main->getValue ("helpLang");
        uiLanguage.store (code == "id" ? 1 : 0);
        installJuceTranslations();
        language.reset();
        if (chosen)
        {
            startApp();
            return;
        }
    }

    services().askLanguage ([this]
                            { startApp(); });
}

void ZantuMixApplication::startApp()
{
    const auto folders = makeDataFolders();
    prepareUserFolders (folders, AppVersion::version, juce::Time::getCurrentTime());
    MenuBlur::install();

    const bool donationPending = ! donationShownFile().existsAsFile();
    splash.reset();
    splash = std::make_unique<ZantuSplash> ([this]
                                            { splash.reset(); },
                                            false, [this]
                                            { revealMainWindow(); },
                                            nullptr, donationPending);

    // Tied to this object: an application that has gone never has a window made for
    // it, nor does a later one get the window an earlier one asked for.
    juce::Timer::callAfterDelay (150,
                                 [weak = juce::WeakReference<ZantuMixApplication> (this)]
                                 {
                                     if (auto* app = weak.get())
                                         app->createMainWindow();
                                 });
}

void ZantuMixApplication::revealMainWindow()
{
    mainWindowRevealed = true;
    if (mainWindow != nullptr)
    {
        mainWindow->setVisible (true);
        if (auto* content = mainWindow->getContentComponent())
            content->grabKeyboardFocus();
        // A window manager's title bar comes on top of the size the window opened at.
        if (auto* main = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
            main->zoom.keepWindowInWorkAreaWhenFramed();
    }
}

ZantuMixApplication::MainWindow::MainWindow()
    : juce::DocumentWindow (AppVersion::name, juce::Colour (0xff38383c), juce::DocumentWindow::allButtons, false)
{
}

ZantuMixApplication::MainWindow::~MainWindow()
{
    // The content owns the look and feel and hands the desktop's default back
    // when it goes, which makes every window on the desktop rebuild its native
    // window; this one leaves the desktop first, so nothing is rebuilt while
    // it is being destroyed.
    removeFromDesktop();
    clearContentComponent();
}

void ZantuMixApplication::MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void ZantuMixApplication::createMainWindow()
{
    if (shuttingDown)
        return;

    auto window = std::make_unique<MainWindow>();
    window->setUsingNativeTitleBar (true);
    MainComponent::aboutBoxMaker() = [] (juce::Component* parent, std::function<void()> closed)
    { return std::make_unique<ZantuSplash> (std::move (closed), true, std::function<void()> {}, parent, false); };
    auto* content = new MainComponent();
    window->setContentOwned (content, true);
    // The menus of the content's menu bar model, in a bar above the content.
    SettledMenuBar::install (*window, content->commandsControl.getMenuBarModel(), MainComponent::menuBarHeight);
    DialogUtil::anchorWindow = window.get();
    window->addKeyListener (content);
    window->setResizeLimits (600, 400, 8000, 4000);
    window->setResizable (true, false);

    juce::Rectangle<int> userArea (0, 0, 1472, 900);
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea;
    window->setBounds (initialMainWindowBounds (userArea, content->mixer.stripWidths()));

    mainWindow = std::move (window);
    // On the desktop only now, made and hidden: switching to the native title bar and making
    // the window resizable recreate an X window already there and bring it to the front, which
    // maps it although the component is hidden, and it would stay mapped, empty, while the
    // content is built (for seconds on a busy machine) before the splash reveals it.
    mainWindow->addToDesktop();
    if (mainWindowRevealed)
    {
        mainWindow->setVisible (true);
        content->grabKeyboardFocus();
        content->zoom.keepWindowInWorkAreaWhenFramed();
    }
}

void ZantuMixApplication::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow == nullptr)
        return;
    mainWindow->setMinimised (false);
    mainWindow->toFront (true);
}

void ZantuMixApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        if (auto* content = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
        {
            content->sceneDocument->requestQuit();
            return;
        }
    quit();
}

void ZantuMixApplication::shutdown()
{
    splash.reset();
    shuttingDown = true;
    secondLaunchListener.reset();
    quitSignalWatcher.reset();

    services().startWatchdog();
    mainWindow.reset();
    contextMenuKey.reset();
    focusForwarder.reset();
    if (startLook != nullptr && &juce::LookAndFeel::getDefaultLookAndFeel() == startLook.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    startLook.reset();

    // Last of all, with the window and its update thread gone: the armed
    // install swaps the staged folder in; its script then files the old tree
    // away and relaunches. A refused swap changes nothing and a relaunch that
    // was asked for starts the present version again.
    auto& record = installOnQuitRecord;
    if (record.armed && restartRequested)
    {
        restartRequested = false;
        record.relaunch = true;
    }
    const int pid = (int) getpid();
    const auto program = services().runningProgram();
    if (record.armed)
    {
        record.armed = false;
        if (QuitScripts::swapInstall (record))
            services().startScript (
                QuitScripts::installArguments (pid, record, QuitScripts::installedProgramPath (record.installedBundlePath, program)));
        else if (record.relaunch)
            restartRequested = true;
    }
    if (restartRequested)
    {
        restartRequested = false;
        services().startScript (QuitScripts::restartArguments (pid, program.getFullPathName()));
    }
}
