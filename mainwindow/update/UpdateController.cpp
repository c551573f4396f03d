// The main window's side of software updates: when to look, what to remember
// in the settings, the toolbar notice and its menu, the account panel's
// Updates line, and the fallback to the web manifest when the signed check
// offers no release. The flow (OtaFlow) does the rest.

#include "mainwindow/update/UpdateController.h"

#include "mainwindow/HelpMenu.h"
#include "online/OrvixLinkClient.h"
#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"

#include <thread>

namespace
{
/** How long the last check that found something stands for a new one: the automatic check
    asks nothing while less than 24 hours have passed since it. */
constexpr juce::int64 lastCheckFreshForMs = 24 * 60 * 60 * 1000 - 1;

// Trims spaces and trailing slashes, so callers can append a path with a single slash. An empty
// value, a plain http address or a bare scheme with no host gives the fallback: trimming leaves
// "https:" of the bare scheme, which fails the prefix test.
juce::String httpsBase (const juce::String& value, const char* fallback)
{
    const auto v = value.trim().trimCharactersAtEnd ("/");
    return v.startsWithIgnoreCase ("https://") && v.length() > 8 ? v : juce::String (fallback);
}
} // namespace

// Holds a reference to the owner's settings pointer, not to the file behind it, so a file opened
// or dropped later is seen at the next settings() call.
UpdateController::UpdateController (juce::Component& windowIn, juce::Label& notice, const std::unique_ptr<juce::PropertiesFile>& settingsFileIn, BeforeInstall beforeInstallIn)
    : window (windowIn), updateNoticeLabel (notice), settingsFile (settingsFileIn), beforeInstall (std::move (beforeInstallIn))
{
}

juce::String UpdateController::updateServerBase()
{
    // Read anew at each call, so a changed setting counts from the next check. Without a settings
    // file the empty string selects the built-in server.
    auto* s = settings();
    return httpsBase (s != nullptr ? s->getValue ("updateServer") : juce::String(), Ota::defaultServerBase);
}

juce::String UpdateController::updateWebBase()
{
    auto* s = settings();
    return httpsBase (s != nullptr ? s->getValue ("updateWebSite") : juce::String(), UpdateCheck::defaultWebBase);
}

void UpdateController::checkForUpdates (bool manual)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (manual && blockedByRemoteHelp())
        return;
    auto* s = settings();
    // Taken once: the same moment decides whether the last check is fresh and is later stored as
    // the start of this one.
    const auto now = updateClock();
    if (! manual && s != nullptr)
    {
        if (! s->getBoolValue ("updateAuto", true))
            return;
        const auto last = s->getValue ("updateLastCheck", "0").getLargeIntValue();
        // A missing or zero time never counts as fresh, and neither does one in the future, so a
        // clock set back cannot hold checks off. A difference of 86,399,999 ms still stands for a
        // new check; 86,400,000 asks again.
        if (last > 0 && last <= now && now - last <= lastCheckFreshForMs)
        {
            // The remembered version may have been installed since, so it is announced only while
            // newer than the running one. The return below applies either way: a fresh check never
            // reaches the server.
            const auto found = s->getValue ("updateFound");
            if (found.isNotEmpty() && Ota::compareVersions (found, Ota::runningVersion) > 0)
                announceUpdate (found);
            return;
        }
    }
    // Called to make the flow if there is none yet; the returned reference is not needed here.
    otaFlow();
    ++updateChecksStarted;
    OtaFlow::check (updateServerBase(), updateKeys, [safe = juce::WeakReference<UpdateController> (this), manual, now] (Ota::Release r)
                    {
                        if (safe != nullptr)
                            safe->handleUpdateCheckResult (r, manual, now); });
}

// Stores and announces a release the signed check offers. The time stored is when the check
// started, not when the reply came.
void UpdateController::handleUpdateCheckResult (const Ota::Release& release, bool manual, juce::int64 startedMs)
{
    if (! release.ok)
    {
        // Nothing is stored on this path. If the web manifest gives no usable answer either, the
        // old check time stays and the next automatic check is not held off by this one.
        checkWebManifest (manual);
        return;
    }
    if (auto* s = settings())
    {
        s->setValue ("updateLastCheck", juce::String (startedMs));
        s->setValue ("updateFound", release.version);
        // Asking by hand for a version once skipped takes the skip back. This must come before
        // announceUpdate, which would otherwise return without showing the notice. An automatic
        // check leaves the skip alone.
        if (manual && s->getValue ("updateSkipped") == release.version)
            s->removeValue ("updateSkipped");
        s->saveIfNeeded();
    }
    announceUpdate (release.version);
    // An automatic check goes no further than the notice; the offer opens only for someone who
    // asked.
    if (manual)
        otaFlow().offer (release);
}

// Fetches on a detached thread so the message thread does not wait for the network. Nothing joins
// that thread, so it works on copies alone: settings are read before it starts, and the weak
// reference is tested only back on the message thread.
void UpdateController::checkWebManifest (bool manual)
{
    const auto started = updateClock();
    auto base = updateWebBase();
    juce::WeakReference<UpdateController> safe (this);
    std::thread ([safe, manual, started, base]
                 {
                     auto outcome = UpdateCheck::fetch (base);
                     juce::MessageManager::callAsync ([safe, manual, started, outcome]
                                                      {
                                                          if (safe != nullptr)
                                                              safe->handleWebManifestResult (outcome, manual, started); }); })
        .detach();
}

void UpdateController::handleWebManifestResult (const UpdateCheck::Outcome& outcome, bool manual, juce::int64 startedMs)
{
    const auto& m = outcome.manifest;
    auto* s = settings();
    // The version is stored even when it is not newer, because updateLine needs it to say that the
    // program is up to date.
    if (outcome.reachable && m.ok && s != nullptr)
    {
        s->setValue ("updateLastCheck", juce::String (startedMs));
        s->setValue ("updateFound", m.version);
        s->saveIfNeeded();
    }
    const bool newer = m.ok && Ota::compareVersions (m.version, Ota::runningVersion) == 1;
    if (newer)
    {
        if (manual && s != nullptr && s->getValue ("updateSkipped") == m.version)
        {
            s->removeValue ("updateSkipped");
            s->saveIfNeeded();
        }
        announceUpdate (m.version);
    }
    else
    {
        // The label and the version are cleared together: with the version left set, an empty
        // status from the flow would bring the notice back.
        updateNoticeLabel.setVisible (false);
        offeredUpdateVersion = {};
    }
    // Everything below is a box, so an automatic check ends here silently.
    if (! manual)
        return;

    auto options = juce::MessageBoxOptions()
                       .withTitle (helpText ("update.title"))
                       .withIconType (juce::MessageBoxIconType::InfoIcon)
                       .withAssociatedComponent (&window);
    if (newer)
    {
        auto message = helpTextWithValues ("update.found", m.version, Ota::runningVersion);
        if (m.notes.isNotEmpty())
            message << "\n\n"
                    << m.notes;
        // Result 1 is the download button, added first; any other answer closes the box and leaves
        // the notice showing.
        otaFlow().showBox (options.withMessage (message).withButton (helpText ("update.download")).withButton (helpText ("update.later")),
                           [safe = juce::WeakReference<UpdateController> (this)] (int result)
                           {
                               if (safe != nullptr && result == 1)
                                   safe->openDownloadPage();
                           });
        return;
    }
    // Three answers: a usable manifest that is not newer names the running version, a site that
    // replied without a usable manifest says so, and an unreachable site reports a failed check.
    const auto message = outcome.reachable && m.ok ? helpTextWithValues ("update.latest", {}, Ota::runningVersion)
                         : outcome.reachable       ? helpText ("update.nomanifest")
                                                   : helpText ("update.failed");
    otaFlow().showBox (options.withMessage (message).withButton (tr ("OK")), [] (int) {});
}

void UpdateController::announceUpdate (const juce::String& version)
{
    // Only an exact match is held back: with 1.4.0 skipped, 1.4.1 is still announced. Without a
    // settings file nothing is remembered as skipped.
    if (auto* s = settings(); s != nullptr && s->getValue ("updateSkipped") == version)
        return;
    offeredUpdateVersion = version;
    updateNoticeLabel.setText (helpTextWithValues ("update.available", version, {}), juce::dontSendNotification);
    updateNoticeLabel.setVisible (true);
}

void UpdateController::openDownloadPage()
{
    // Tested here as well as in the callers, since a box may be answered after remote help has
    // begun.
    if (blockedByRemoteHelp())
        return;
    urlLauncher ({ "xdg-open", UpdateCheck::downloadPage (updateWebBase()) });
}

// Makes the flow once and returns the same one until releaseFlow. The server, keys and install
// folder are read at that moment, so tests must set theirs before the first call. The callbacks
// hold weak references because the flow's work may answer late.
OtaFlow& UpdateController::otaFlow()
{
    if (updateFlow != nullptr)
        return *updateFlow;
    juce::WeakReference<UpdateController> safe (this);
    OtaFlow::Callbacks callbacks;
    callbacks.owner = &window;
    callbacks.status = [safe] (const juce::String& text)
    {
        if (safe == nullptr)
            return;
        // Progress text takes over the notice label; an empty text puts the offered version's
        // notice back.
        if (text.isNotEmpty())
        {
            safe->updateNoticeLabel.setText (text, juce::dontSendNotification);
            safe->updateNoticeLabel.setVisible (true);
        }
        else if (safe->offeredUpdateVersion.isNotEmpty())
            safe->announceUpdate (safe->offeredUpdateVersion);
    };
    callbacks.beforeInstall = [safe] (std::function<void()> continuation)
    {
        // With the controller gone the continuation is dropped, so the install does not go on
        // without the save step.
        if (safe == nullptr)
            return;
        safe->beforeInstall (std::move (continuation));
    };
    callbacks.blocked = []
    { return blockedByRemoteHelp(); };
    callbacks.openDownloadPage = [safe]
    {
        if (safe != nullptr)
            safe->openDownloadPage();
    };
    OtaFlow::Config config;
    config.serverBase = updateServerBase();
    config.keys = updateKeys;
    config.currentApp = runningInstallFolder;
    updateFlow = std::make_unique<OtaFlow> ("Zantu Mix update", std::move (callbacks), std::move (config));
    return *updateFlow;
}

// Unlike checkForUpdates, this stores nothing and turns to the download page, not the web
// manifest, when no release is offered.
void UpdateController::startUpdate()
{
    if (blockedByRemoteHelp())
        return;
    otaFlow();
    OtaFlow::check (updateServerBase(), updateKeys, [safe = juce::WeakReference<UpdateController> (this)] (Ota::Release r)
                    {
                        // Remote help may have started while the request was under way, so it is
                        // tested again before anything opens.
                        if (safe == nullptr || blockedByRemoteHelp())
                            return;
                        if (r.ok)
                            safe->otaFlow().offer (r);
                        else
                            safe->openDownloadPage(); });
}

void UpdateController::showUpdateNoticeMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, helpText ("update.download"));
    menu.addItem (2, helpText ("update.skip"));
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&updateNoticeLabel).withStandardItemHeight (30),
                        [safe = juce::WeakReference<UpdateController> (this)] (int result)
                        {
                            // 0 means the menu was dismissed. The other ids, 1 and 2, must match
                            // handleUpdateNoticeResult.
                            if (safe != nullptr && result != 0)
                                safe->handleUpdateNoticeResult (result);
                        });
}

void UpdateController::handleUpdateNoticeResult (int result)
{
    if (result == 1)
    {
        startUpdate();
        return;
    }
    if (result != 2)
        return;
    if (auto* s = settings())
    {
        // Must run before offeredUpdateVersion is cleared below, or an empty version would be
        // stored as the skipped one.
        s->setValue ("updateSkipped", offeredUpdateVersion);
        s->saveIfNeeded();
    }
    updateNoticeLabel.setVisible (false);
    offeredUpdateVersion = {};
}

// An offered version comes first. Otherwise, running 1.4.0 with 1.4.0 found reads as up to date,
// while a newer version found but skipped, or no version found yet, gives the plain version
// without a claim.
juce::String UpdateController::updateLine() const
{
    if (offeredUpdateVersion.isNotEmpty())
        return tr ("Update ") + offeredUpdateVersion + tr (" available");
    const juce::String running (Ota::runningVersion);
    auto text = tr ("Version ") + running;
    const auto found = settings() != nullptr ? settings()->getValue ("updateFound") : juce::String();
    if (found.isNotEmpty() && Ota::compareVersions (found, running) <= 0)
        text << tr (" - up to date");
    return text;
}
