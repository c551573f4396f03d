// The application object's start-up and shutdown, with spies for the steps
// that reach outside the process.

#include "app/ZantuMixApplication.h"
#include "common/base/FactoryReset.h"
#include "common/base/QuitScripts.h"
#include "control/WebRemote.h"
#include "hardware/ui/ResetWindow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace
{
/** XDG_RUNTIME_DIR pointed at a private folder for the object's lifetime: the application's
    instance socket goes there, never in the user's runtime folder, where a Zantu Mix the user
    starts would hand its command line over to the test. */
struct PrivateRuntimeFolder
{
    // Order matters: the old value is copied before setenv may invalidate the pointer getenv
    // returned, and the folder must exist before chmod can limit it to its owner, as a runtime
    // folder has to be.
    explicit PrivateRuntimeFolder (const juce::File& folder)
    {
        if (const char* old = std::getenv ("XDG_RUNTIME_DIR"))
            saved = old;
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        ::setenv ("XDG_RUNTIME_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }
    // Puts back the value from before, or removes the variable if there was none, so later tests
    // see the environment they started with.
    ~PrivateRuntimeFolder()
    {
        if (saved)
            ::setenv ("XDG_RUNTIME_DIR", saved->c_str(), 1);
        else
            ::unsetenv ("XDG_RUNTIME_DIR");
    }
    // Empty when the variable was not set at all, which is different from being set to an empty
    // string.
    std::optional<std::string> saved;
};

/** A click on the component as the framework delivers it. */
void clickOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c,
                              &c, now, { 10.0f, 10.0f }, now, 1, false);
    // Called directly and not through the message queue, so whatever the handler does at once is
    // done when clickOn returns.
    c.mouseDown (e);
}

// An application on temporary folders, with its outward steps replaced by spies that record their
// calls here. Members are built in the order they are declared: the runtime folder lies inside
// temp, so temp must stay first. Tests prepare files through the rig and then call initialise or
// shutdown themselves.
struct AppRig
{
    testkit::TempDataFolder temp;
    PrivateRuntimeFolder runtime { temp.root().getChildFile ("run") };
    DataFolders folders = makeDataFolders();
    std::vector<int> resetLevels;
    // Runs parallel to resetLevels: entry i tells whether the request file was still there when
    // reset i was called.
    std::vector<bool> requestExistedAtReset;
    int languageQuestions = 0;
    std::vector<juce::StringArray> scripts;
    // One entry for each start of the watchdog, true if the main window still existed at that
    // moment.
    std::vector<bool> windowAliveAtWatchdog;
    std::unique_ptr<ZantuMixApplication> app;

    AppRig()
    {
        // The spies capture this rig, so they must be taken out again before it goes. The
        // destructor does that.
        auto& s = ZantuMixApplication::services();
        s.factoryReset = [this] (const DataFolders& f, int level, juce::int64)
        {
            resetLevels.push_back (level);
            requestExistedAtReset.push_back (f.libraryFolder.getChildFile ("reset_request.txt").exists());
        };
        // The callback that would carry on the start is dropped, so a start that asks the question
        // stops there, without a splash.
        s.askLanguage = [this] (std::function<void()>)
        { ++languageQuestions; };
        s.startScript = [this] (const juce::StringArray& argv)
        {
            scripts.push_back (argv);
            return true;
        };
        s.startWatchdog = [this]
        { windowAliveAtWatchdog.push_back (app != nullptr && app->getMainWindow() != nullptr); };
        // A fixed path, so the arguments of the restart script can be compared.
        s.runningProgram = []
        { return juce::File ("/opt/zantu/ZantuMix"); };

        // No start-up sound and no waiting donation in these tests.
        folders.libraryFolder.createDirectory();
        folders.libraryFolder.getChildFile ("startup_sound_off").create();
        folders.libraryFolder.getChildFile ("donation_shown").create();
        // Made last, when the spies and the marker files are in place.
        app = std::make_unique<ZantuMixApplication>();
    }

    // Shuts down only if the test has not done so, then deletes the application while the spies
    // are still in, because shutdown calls them. The services go back after that. The install
    // record, the restart request and the language are globals and would otherwise leak into the
    // next test.
    ~AppRig()
    {
        if (app != nullptr && ! app->isShuttingDown())
            app->shutdown();
        app.reset();
        ZantuMixApplication::resetServices();
        installOnQuitRecord = {};
        restartRequested = false;
        uiLanguage.store (0);
    }

    // Call this before initialise, which reads the file. The argument is the raw VALUE elements;
    // an empty string gives a valid file without any settings, which is not the same as no file.
    void writeLanguage (const juce::String& xmlValues)
    {
        auto f = languageSettingsFile();
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + xmlValues + "</PROPERTIES>\n");
    }
};
} // namespace

TEST (ZantuMixApplication, scannerPrefixWithoutAWorkingPipeStartsTheMainApplication)
{
    // Leading spaces are skipped and the prefix alone is enough; the pipe's name is not checked
    // here.
    EXPECT_TRUE (isScannerChildCommandLine ("  --zantumixpluginscan:"));
    EXPECT_TRUE (isScannerChildCommandLine ("--zantumixpluginscan:no-such-pipe"));
    EXPECT_FALSE (isScannerChildCommandLine ("--other"));
    EXPECT_FALSE (isScannerChildCommandLine (""));

    for (auto* line : { "--zantumixpluginscan:", "--zantumixpluginscan:no-such-pipe-here" })
    {
        // A new rig for each line has no language file, so one question shows that the normal
        // start was reached.
        AppRig rig;
        rig.app->initialise (line);
        EXPECT_EQ (rig.languageQuestions, 1) << line << ": the main application's start asks the first-start question";
    }
}

TEST (ZantuMixApplication, pendingResetRunsWithTheFileAlreadyGone)
{
    // The level is read with white space around it ignored, so " 34\n" gives 34. Text without a
    // number gives level 0, and the reset is still called with it.
    const std::pair<const char*, int> cases[] = { { " 34\n", 34 }, { "letters", 0 } };
    for (auto& [text, level] : cases)
    {
        AppRig rig;
        const auto request = rig.folders.libraryFolder.getChildFile ("reset_request.txt");
        request.replaceWithText (text);
        rig.app->initialise ({});
        // Stops the test here if no reset ran, as the next lines index the first entry.
        ASSERT_EQ (rig.resetLevels.size(), 1u);
        EXPECT_EQ (rig.resetLevels[0], level);
        // The spy looked during the call, so this shows the file is deleted before the reset
        // begins and not after it.
        EXPECT_FALSE (rig.requestExistedAtReset[0]);
        EXPECT_FALSE (request.exists());
    }
}

TEST (ZantuMixApplication, languageCountsAsChosenWhenHelpLangExists)
{
    struct Case
    {
        const char* values;
        int questions;
        int language;
    };
    // The value is compared with its case: "id" gives Indonesian (1), while "ID" leaves 0 but
    // still counts as chosen. langChosen alone counts as chosen as well. Only the file with
    // neither value leads to the question.
    const Case cases[] = {
        { "<VALUE name=\"helpLang\" val=\"id\"/>", 0, 1 },
        { "<VALUE name=\"helpLang\" val=\"ID\"/>", 0, 0 },
        { "<VALUE name=\"langChosen\" val=\"1\"/>", 0, 0 },
        { "", 1, 0 },
    };
    for (auto& c : cases)
    {
        AppRig rig;
        rig.writeLanguage (c.values);
        rig.app->initialise ({});
        EXPECT_EQ (rig.languageQuestions, c.questions) << c.values;
        EXPECT_EQ (uiLanguage.load(), c.language) << c.values;
        // The splash and the question exclude each other: right after initialise there is a splash
        // only if nothing was asked.
        EXPECT_EQ (rig.app->getSplash() != nullptr, c.questions == 0) << c.values;
    }
}

// Regression: Reset All kept the language file and the web remote's switch, PIN and paired phones.
TEST (ZantuMixApplication, resetAllAsksTheLanguageAgainAndForgetsTheWebRemote)
{
    AppRig rig;
    rig.writeLanguage ("<VALUE name=\"helpLang\" val=\"id\"/><VALUE name=\"langChosen\" val=\"1\"/>");
    // The phone keeps the token itself while the settings hold only its digest, so the test needs
    // both forms.
    const auto phoneToken = WebRemote::makeToken();
    juce::String oldPin;
    {
        // This object is gone before the reset runs. The check at the end loads a new one, so it
        // sees what is on disk and not what was left in memory.
        WebRemote remote;
        remote.loadSettings();
        remote.enabled = true;
        remote.tokens.add (WebRemote::tokenDigest (phoneToken));
        oldPin = remote.pin;
        ASSERT_TRUE (remote.saveSettings());
        ASSERT_TRUE (remote.isValidToken (phoneToken));
    }

    // Reset All ticks every row but Recordings.
    const int resetAll = FactoryReset::applicationSettings | FactoryReset::audioSetup | FactoryReset::shortcuts | FactoryReset::pluginList
                         | FactoryReset::presets | FactoryReset::scenes | FactoryReset::samplePadKits;
    // The rows are bits joined into one level, and the request waits in the library folder until
    // the next start reads it.
    ASSERT_TRUE (ResetWindow::writeRequest (rig.folders.libraryFolder, resetAll));
    // Here the real reset replaces the rig's spy, because the test is about the files it leaves
    // behind.
    ZantuMixApplication::services().factoryReset = [] (const DataFolders& f, int level, juce::int64 now)
    { performFactoryReset (f, level, now); };
    rig.app->initialise ({});
    // The language file written above would have kept the question away, so being asked shows that
    // its values are gone.
    EXPECT_EQ (rig.languageQuestions, 1);
    EXPECT_EQ (rig.app->getSplash(), nullptr);

    WebRemote remote;
    remote.loadSettings();
    EXPECT_FALSE (remote.enabled);
    EXPECT_TRUE (remote.tokens.isEmpty());
    EXPECT_FALSE (remote.isValidToken (phoneToken)) << "the phone paired before the reset would get 401";
    EXPECT_EQ (remote.pin.length(), 6);
    EXPECT_NE (remote.pin, oldPin);
}

TEST (ZantuMixApplication, whenTheTwoSettingsFilesDisagreeTheMainSettingsLanguageHolds)
{
    // The Setup menu writes the main settings; an older version wrote only those.
    struct Case
    {
        const char* languageFile;
        const char* mainFile;
        int language;
    };
    // With both files present the main settings win: "en" against "id" gives 1, and the reverse
    // gives 0. With no main settings the language file decides, so "id" gives 1.
    const Case cases[] = {
        { "en", "id", 1 },
        { "id", "en", 0 },
        { "id", nullptr, 1 },
    };
    for (const auto& c : cases)
    {
        AppRig rig;
        rig.writeLanguage (juce::String ("<VALUE name=\"helpLang\" val=\"") + c.languageFile + "\"/>");
        const auto mainFile = makeDataFolders().settingsFile;
        // Starts from no main settings file, so the row with nullptr really tests its absence.
        mainFile.deleteFile();
        if (c.mainFile != nullptr)
        {
            // The settings go out of scope at the end of this block, saved, before initialise
            // reads the file.
            auto main = openMainSettings();
            ASSERT_NE (main, nullptr);
            main->setValue ("helpLang", c.mainFile);
            ASSERT_TRUE (main->saveIfNeeded());
        }
        rig.app->initialise ({});
        EXPECT_EQ (rig.languageQuestions, 0) << c.languageFile;
        EXPECT_EQ (uiLanguage.load(), c.language) << c.languageFile << " / " << (c.mainFile != nullptr ? c.mainFile : "none");
        rig.app->shutdown();
        mainFile.deleteFile();
    }
}

TEST (ZantuMixApplication, startShowsTheSplashThenTheHiddenWindowItReveals)
{
    AppRig rig;
    // With the language chosen, the start goes straight to the splash.
    rig.writeLanguage ("<VALUE name=\"langChosen\" val=\"1\"/>");
    // A music folder with contents but no .zantumix-data marker is taken for an old one: it is
    // moved aside to the "OLD" name and a new folder with the marker takes its place.
    rig.folders.musicFolder.getChildFile ("old song list.txt").create(); // an earlier version's folder
    rig.app->initialise ({});
    ASSERT_NE (rig.app->getSplash(), nullptr);
    EXPECT_TRUE (rig.folders.musicFolder.getSiblingFile ("ZantuMix-Duvu OLD").isDirectory());
    EXPECT_TRUE (rig.folders.musicFolder.getChildFile (".zantumix-data").existsAsFile());
    EXPECT_TRUE (rig.folders.libraryFolder.getChildFile ("defaults_installed").existsAsFile());
    EXPECT_TRUE (recordingFolder().isDirectory());
    // initialise only asks for the window; it is made later from the message loop, so it cannot
    // exist yet.
    EXPECT_EQ (rig.app->getMainWindow(), nullptr);

    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.app->getMainWindow() != nullptr; },
                                     8000));
    EXPECT_FALSE (rig.app->getMainWindow()->isVisible());

    // A click on the splash reveals the window and the splash closes itself.
    clickOn (*rig.app->getSplash());
    EXPECT_TRUE (rig.app->isMainWindowRevealed());
    EXPECT_TRUE (rig.app->getMainWindow()->isVisible());
    // The reveal happens within the click, but the splash goes only once messages are pumped.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.app->getSplash() == nullptr; }));

    // Watchdog before the window goes.
    rig.app->shutdown();
    ASSERT_EQ (rig.windowAliveAtWatchdog.size(), 1u);
    EXPECT_TRUE (rig.windowAliveAtWatchdog[0]);
    EXPECT_EQ (rig.app->getMainWindow(), nullptr);
    // Neither an install nor a restart was asked for, so shutdown starts no script.
    EXPECT_TRUE (rig.scripts.empty());
}

TEST (ZantuMixApplication, quitWhileWaitingForTheWindowMakesNoWindow)
{
    AppRig rig;
    rig.writeLanguage ("<VALUE name=\"langChosen\" val=\"1\"/>");
    rig.app->initialise ({});
    // No messages are pumped between the two calls, so the window's creation is still pending when
    // the application shuts down.
    rig.app->shutdown();
    ASSERT_TRUE (testkit::pumpPastTimers (200)); // the window's 150 ms have passed
    EXPECT_EQ (rig.app->getMainWindow(), nullptr);
    EXPECT_EQ (rig.app->getSplash(), nullptr);
}

TEST (ZantuMixApplication, aWindowAskedForByAnApplicationThatWentIsNeverMade)
{
    // The delayed creation looked the application up again and made the window of a
    // gone object for whichever one existed by then.
    {
        AppRig gone;
        gone.writeLanguage ("<VALUE name=\"langChosen\" val=\"1\"/>");
        // The rig's destructor shuts this application down at the end of the block, with its
        // window still asked for.
        gone.app->initialise ({});
    }
    // This application is not initialised, so any window it had would come from the earlier one's
    // request.
    AppRig next;
    ASSERT_TRUE (testkit::pumpPastTimers (200));
    EXPECT_EQ (next.app->getMainWindow(), nullptr);
}

TEST (ZantuMixApplication, shutdownRunsExactlyOneScript)
{
    {
        // An armed install and a restart: the staged folder is swapped in and
        // only the install script runs, relaunching.
        AppRig rig;
        // The installation lives inside the temporary data folder, so the swap moves real folders
        // without touching an installed program.
        const auto prefix = rig.folders.libraryFolder.getChildFile ("prefix");
        const auto installed = prefix.getChildFile ("zantu"), staged = prefix.getChildFile (".zantu.update-2.6.0");
        installed.getChildFile ("version").create();
        installed.getChildFile ("version").replaceWithText ("old");
        staged.getChildFile ("version").create();
        staged.getChildFile ("version").replaceWithText ("new");
        const auto backup = prefix.getChildFile ("zantu 20260101-120000");
        // The fourth value, the record's own relaunch wish, is false and the last one arms it. The
        // "1" in argv[8] below therefore comes from restartRequested.
        installOnQuitRecord = { staged.getFullPathName(), installed.getFullPathName(), backup.getFullPathName(), false, true };
        restartRequested = true;
        rig.app->shutdown();
        EXPECT_EQ (installed.getChildFile ("version").loadFileAsString(), "new");
        // The two folders have changed places, so the old version now lies under the staged name.
        // The spy only records the script, so nothing moves it on to the backup name, which the
        // script gets as an argument.
        EXPECT_EQ (staged.getChildFile ("version").loadFileAsString(), "old");
        ASSERT_EQ (rig.scripts.size(), 1u);
        const auto& argv = rig.scripts[0];
        // Checked before the indexing below, which needs all ten arguments.
        ASSERT_EQ (argv.size(), 10);
        EXPECT_EQ (argv[0], "/bin/sh");
        EXPECT_EQ (argv[3], "zantuupdate");
        EXPECT_EQ (argv[4], juce::String ((int) getpid()));
        EXPECT_EQ (argv[5], staged.getFullPathName());
        EXPECT_EQ (argv[6], installed.getFullPathName());
        EXPECT_EQ (argv[7], backup.getFullPathName());
        EXPECT_EQ (argv[8], "1");
        EXPECT_EQ (argv[9], installed.getChildFile ("ZantuMix").getFullPathName());
        EXPECT_FALSE (installOnQuitRecord.armed);
        // The restart is taken up by the install script, so the request is cleared and no second
        // script starts.
        EXPECT_FALSE (restartRequested);
        // The watchdog is started even though this application was never initialised and has no
        // window.
        EXPECT_EQ (rig.windowAliveAtWatchdog.size(), 1u);
    }
    {
        // A refused swap (the backup name is taken) changes nothing; the asked
        // relaunch starts the present version.
        AppRig rig;
        const auto prefix = rig.folders.libraryFolder.getChildFile ("prefix");
        const auto installed = prefix.getChildFile ("zantu"), staged = prefix.getChildFile (".zantu.update-2.6.0");
        installed.getChildFile ("version").create();
        staged.getChildFile ("version").create();
        staged.getChildFile ("version").replaceWithText ("new");
        const auto backup = prefix.getChildFile ("taken");
        backup.createDirectory();
        // Here the record itself asks for the relaunch, while restartRequested stays false.
        installOnQuitRecord = { staged.getFullPathName(), installed.getFullPathName(), backup.getFullPathName(), true, true };
        rig.app->shutdown();
        EXPECT_EQ (staged.getChildFile ("version").loadFileAsString(), "new");
        ASSERT_EQ (rig.scripts.size(), 1u);
        EXPECT_EQ (rig.scripts[0][3], "restart");
        // The record is disarmed after a refused swap too, so it is not tried again.
        EXPECT_FALSE (installOnQuitRecord.armed);
    }
    {
        AppRig rig;
        restartRequested = true;
        rig.app->shutdown();
        ASSERT_EQ (rig.scripts.size(), 1u);
        EXPECT_EQ (rig.scripts[0][3], "restart");
        // The path comes from the runningProgram spy.
        EXPECT_EQ (rig.scripts[0][5], "/opt/zantu/ZantuMix");
    }
}
