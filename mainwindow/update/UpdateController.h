#pragma once

// UpdateController: the main window's side of software updates. It decides
// when to look (the automatic check at most once a day, the manual one at
// once), remembers what it found in the settings, drives the toolbar's update
// notice and its menu, falls back to the web manifest when the signed check
// offers no release, and makes the update flow (OtaFlow), which downloads,
// verifies and installs. The window owns it, hands it the notice label, the
// settings file and what runs before an install, and lays the notice out
// itself. Message thread; replies and boxes hold weak references and do
// nothing once the controller is gone.

#include "platform/FileReveal.h"
#include "update/UpdateCheck.h"
#include "update/ui/OtaFlow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class UpdateController
{
public:
    /** Saves what must be saved before a restart, then runs the continuation unless the user
        cancels. */
    using BeforeInstall = std::function<void (std::function<void()> continuation)>;

    /** window: the boxes' parent; notice: the toolbar's notice label; settingsFile: the main
        settings, read when needed (null: none). */
    UpdateController (juce::Component& window, juce::Label& notice, const std::unique_ptr<juce::PropertiesFile>& settingsFile, BeforeInstall beforeInstall);

    /** A check: the automatic one (manual false) asks the server at most once a day and
        otherwise announces what the last one found; the manual one asks at once and shows its
        answer (refused while remote help runs). */
    void checkForUpdates (bool manual);
    /** A click on the notice: the signed check, then the offer or the download page. */
    void startUpdate();
    /** The notice's popup menu: download, or skip the offered version. */
    void showUpdateNoticeMenu();
    /** 1 downloads, 2 skips the offered version for good. */
    void handleUpdateNoticeResult (int result);
    /** The account panel's Updates line. */
    juce::String updateLine() const;
    /** The update flow, made on first use; it lives as long as the controller, or until
        releaseFlow. */
    OtaFlow& otaFlow();
    /** Lets the flow go now (the window's teardown: its update thread is asked to stop). */
    void releaseFlow() { updateFlow.reset(); }
    /** True once the flow was made and not released. */
    bool hasFlow() const noexcept { return updateFlow != nullptr; }

    /** The version the update notice offers, empty when it offers none. */
    juce::String offeredUpdateVersion;
    /** Starts the program's launcher with an argument vector (the download page; tests). */
    platform::ProcessLauncher urlLauncher = platform::defaultProcessLauncher();
    /** Milliseconds since 1970 for the check rules (tests set a fake clock). */
    std::function<juce::int64()> updateClock = []
    { return juce::Time::currentTimeMillis(); };
    /** The release keys the checks trust (tests pass their own). */
    juce::StringArray updateKeys = Ota::releaseKeys();
    /** The running install folder (tests point it at a prefix). */
    juce::File runningInstallFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    /** Signed manifest requests the checks started (tests). */
    int updateChecksStarted = 0;

private:
    juce::PropertiesFile* settings() const { return settingsFile.get(); }
    /** Shows the toolbar notice for a version unless the user skipped exactly it. */
    void announceUpdate (const juce::String& version);
    /** The result of a signed check started at startedMs (ms since 1970). */
    void handleUpdateCheckResult (const Ota::Release& release, bool manual, juce::int64 startedMs);
    /** The fallback when the signed check offers no release. */
    void checkWebManifest (bool manual);
    void handleWebManifestResult (const UpdateCheck::Outcome& outcome, bool manual, juce::int64 startedMs);
    void openDownloadPage();
    /** The update server and the web site: the settings "updateServer" and
        "updateWebSite" when they hold an https address, else the built-in ones. */
    juce::String updateServerBase();
    juce::String updateWebBase();

    juce::Component& window;
    juce::Label& updateNoticeLabel;
    const std::unique_ptr<juce::PropertiesFile>& settingsFile;
    BeforeInstall beforeInstall;
    std::unique_ptr<OtaFlow> updateFlow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateController)
};
