/*
 * Takes a release from the offer box through download and staging to an install armed for program
 * exit. offer() decides which box to show, startDownload() runs UpdateRun on a worker thread, and
 * finished() brings the outcome back to the message thread, where askWhen() arms or disarms
 * PendingInstall. The flow and the worker share one Run object, and the worker reaches the flow
 * only through posted messages that test a weak reference. Box handlers run later than the code
 * that opened the box, so they test the flow and its state again.
 */
#include "update/ui/OtaFlow.h"

#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "update/PendingInstall.h"

#include <condition_variable>
#include <mutex>

// Held by a shared_ptr in both the flow and the worker, so the job, mutex and condition variable
// outlive whichever lets go first. A new one is made for each download, so stop and done start out
// false.
struct OtaFlow::Run
{
    UpdateRun::Job job;
    std::atomic<bool> stop { false };
    std::mutex lock;
    std::condition_variable ended;
    bool done = false; // under lock
};

namespace
{
constexpr const char* titleText = "Software Update";
constexpr int stopWaitMs = 1000;

// Adds no buttons. Callers append them, and their order fixes the result numbers the handlers
// compare against, so reordering buttons means changing the handlers too.
juce::MessageBoxOptions box (juce::MessageBoxIconType icon, const juce::String& message, juce::Component* owner)
{
    return juce::MessageBoxOptions().withTitle (tr (titleText)).withIconType (icon).withMessage (message).withAssociatedComponent (owner);
}
} // namespace

OtaFlow::OtaFlow (const juce::String& name, Callbacks cb, Config config)
    : threadName (name), callbacks (std::move (cb)), settings (std::move (config))
{
    showBox = [] (const juce::MessageBoxOptions& options, std::function<void (int)> handler)
    { DialogUtil::showMessageBoxNearMouse (options, std::move (handler)); };
    // The save question has been answered already (beforeInstall): stop the
    // message loop, so the program ends through its normal shutdown.
    quit = []
    { juce::JUCEApplicationBase::quit(); };
}

OtaFlow::~OtaFlow()
{
    if (run == nullptr)
        return;
    // Ask the run to end; it owns its data, so a thread that takes longer than
    // the short wait may finish after the flow is gone.
    run->stop = true;
    bool ended = false;
    {
        std::unique_lock<std::mutex> l (run->lock);
        // The predicate is tested before sleeping, so a run that is already done costs no wait,
        // and a spurious wake-up does not count as the end.
        ended = run->ended.wait_for (l, std::chrono::milliseconds (stopWaitMs), [this]
                                     { return run->done; });
    }
    // Destroying a joinable std::thread terminates the program, so it must be joined or detached
    // here. After done is set the worker has only its notification left, so the join is brief.
    if (thread.joinable())
    {
        if (ended)
            thread.join();
        else
            thread.detach();
    }
}

void OtaFlow::check (const juce::String& serverBase, const juce::StringArray& keys, std::function<void (Ota::Release)> result)
{
    // The thread captures copies and no flow, so it can be detached and outlive whoever asked for
    // the check.
    std::thread ([serverBase, keys, result = std::move (result)]
                 {
                     auto release = Ota::fetchRelease (serverBase, keys);
                     juce::MessageManager::callAsync ([release, result]
                                                      { result (release); }); })
        .detach();
}

bool OtaFlow::isDownloading() const
{
    if (run == nullptr)
        return false;
    std::lock_guard<std::mutex> l (run->lock);
    return ! run->done;
}

void OtaFlow::reapThread()
{
    // Joins only once done is set, so the message thread never blocks on a running transfer. If
    // the outcome message arrives before the worker sets done, nothing is joined here and the next
    // startDownload() does it.
    if (thread.joinable() && ! isDownloading())
        thread.join();
}

void OtaFlow::showStatus (const juce::String& text)
{
    if (callbacks.status)
        callbacks.status (text);
    A11y::announce (text);
}

juce::String OtaFlow::sizeInWords (juce::int64 bytes)
{
    if (bytes == 1)
        return "1 byte";
    if (bytes < 1024)
        return juce::String (bytes) + " bytes";
    if (bytes < 1024 * 1024)
        return juce::String ((double) bytes / 1024.0, 1) + " KB";
    // Units are powers of 1024 with one decimal: 1536 bytes gives "1.5 KB", and 50646221 bytes
    // gives "48.3 MB". The limit 1024 * 1024 * 1024 still fits a 32-bit int; a further factor of
    // 1024 would not.
    if (bytes < 1024 * 1024 * 1024)
        return juce::String ((double) bytes / (1024.0 * 1024.0), 1) + " MB";
    return juce::String ((double) bytes / (1024.0 * 1024.0 * 1024.0), 1) + " GB";
}

bool OtaFlow::canReplace (const juce::File& currentApp)
{
    // The parent must be writable as well, because the staged copy is placed beside the install
    // folder and swapped in by a rename there.
    return currentApp.getFullPathName().isNotEmpty() && currentApp.getChildFile ("release.json").existsAsFile()
           && currentApp.hasWriteAccess() && currentApp.getParentDirectory().hasWriteAccess();
}

juce::MessageBoxOptions OtaFlow::offerBox (const Ota::Release& release, juce::Component* owner)
{
    auto message = tr ("Version ") + release.version + tr (" is available. You have version ") + Ota::runningVersion + ".\n"
                   + tr ("The download is ") + sizeInWords (release.size) + ".";
    if (release.required)
        message << "\n\n"
                << tr ("This update is required.");
    // The notes come from the release and are shown as they are, without a translation lookup.
    if (release.notes.isNotEmpty())
        message << "\n\n"
                << release.notes;
    return box (juce::MessageBoxIconType::QuestionIcon, message, owner).withButton (tr ("Download and Install")).withButton (tr ("Cancel"));
}

juce::MessageBoxOptions OtaFlow::whenQuestion (const juce::String& version, juce::Component* owner)
{
    const auto message = tr ("Version ") + version + tr (" is ready. It is installed when Zantu Mix closes; the present version is kept.");
    return box (juce::MessageBoxIconType::QuestionIcon, message, owner)
        .withButton (tr ("Restart Now"))
        .withButton (tr ("When I Quit"))
        .withButton (tr ("Cancel"));
}

juce::MessageBoxOptions OtaFlow::refusalBox (juce::Component* owner)
{
    return box (juce::MessageBoxIconType::InfoIcon,
                tr ("Zantu Mix cannot replace itself where it is now. Install it in a folder you can write to, or download the new "
                    "version from the web page."),
                owner)
        .withButton (tr ("Open Page"))
        .withButton (tr ("Cancel"));
}

void OtaFlow::offer (const Ota::Release& release)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! release.ok || (callbacks.blocked && callbacks.blocked()))
        return;
    if (isDownloading())
    {
        showStatus (tr ("The update is already being downloaded."));
        return;
    }
    // An update that is already staged and armed is not downloaded again; the question is reopened
    // on the recorded folder, so the choice can be changed or withdrawn.
    if (PendingInstall::isArmed())
    {
        askWhen (juce::File (PendingInstall::record().newBundlePath), release.version);
        return;
    }
    juce::WeakReference<OtaFlow> weak (this);
    if (! canReplace (settings.currentApp))
    {
        showBox (refusalBox (callbacks.owner), [weak] (int result)
                 {
                     if (weak != nullptr && result == 1 && weak->callbacks.openDownloadPage)
                         weak->callbacks.openDownloadPage(); });
        return;
    }
    // Button results follow the buttons' order: 1 for "Download and Install", 2 for "Cancel".
    showBox (offerBox (release, callbacks.owner), [weak, release] (int result)
             {
                 // While the box was open, a download may have started, an install may have been
                 // armed or blocking may have begun, so the conditions from offer() are tested
                 // again.
                 if (weak == nullptr || result != 1 || weak->isDownloading() || PendingInstall::isArmed()
                     || (weak->callbacks.blocked && weak->callbacks.blocked()))
                     return;
                 weak->startDownload (release); });
}

void OtaFlow::startDownload (const Ota::Release& release)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (isDownloading())
        return;
    // Assigning to a std::thread that is still joinable terminates the program, so the previous
    // worker is joined before the new one is stored.
    reapThread();
    run = std::make_shared<Run>();
    run->job = { release, settings.currentApp, settings.updateFolder };

    // Created on the message thread; the worker only copies it and leaves testing it to the posted
    // messages.
    juce::WeakReference<OtaFlow> weak (this);
    const auto version = release.version;
    thread = std::thread ([r = run, weak, version, name = threadName]
                          {
        // Linux accepts thread names of at most 15 bytes plus the terminator.
        juce::Thread::setCurrentThreadName (name.substring (0, 15));
        UpdateRun::Hooks hooks;
        hooks.stop = &r->stop;
        hooks.progress = [weak, r] (int percent)
        {
            if (r->stop)
                return;
            // Called on the worker, so the text is posted. It goes straight to the status callback
            // rather than through showStatus(), which keeps each percentage step from being
            // announced.
            juce::MessageManager::callAsync ([weak, percent]
                                             {
                                                 if (weak != nullptr && weak->callbacks.status)
                                                     weak->callbacks.status (tr ("Downloading update ") + juce::String (percent) + " %"); });
        };
        const auto outcome = UpdateRun::run (r->job, hooks);
        // A stopped run delivers nothing: no box, nothing armed.
        if (! r->stop)
            juce::MessageManager::callAsync ([weak, outcome, version]
                                             {
                                                 if (weak != nullptr)
                                                     weak->finished (outcome, version); });
        {
            // Setting done under the lock keeps the destructor from missing the change between
            // testing its predicate and going to sleep.
            std::lock_guard<std::mutex> l (r->lock);
            r->done = true;
        }
        r->ended.notify_all(); });
}

void OtaFlow::finished (const UpdateRun::Outcome& outcome, const juce::String& version)
{
    reapThread();
    if (outcome.error.isEmpty())
    {
        showStatus (tr ("Update ready: version ") + version);
        askWhen (outcome.staged, version);
        return;
    }
    showStatus ({});
    const juce::String missing ("The update does not contain ");
    // Only the fixed beginning has a translation, so the rest is split off and appended unchanged:
    // "The update does not contain X" becomes the translated beginning followed by "X".
    const auto message = outcome.error.startsWith (missing) ? tr (missing) + outcome.error.substring (missing.length()) : tr (outcome.error);
    showBox (box (juce::MessageBoxIconType::WarningIcon, message, callbacks.owner).withButton (tr ("OK")), [] (int) {});
}

void OtaFlow::askWhen (const juce::File& newApp, const juce::String& version)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::WeakReference<OtaFlow> weak (this);
    const auto path = newApp.getFullPathName();
    showBox (whenQuestion (version, callbacks.owner), [weak, path] (int result)
             {
        if (weak == nullptr)
            return;
        auto& flow = *weak;
        const juce::File staged (path);
        const auto current = flow.settings.currentApp, folder = flow.settings.updateFolder;
        const bool blocked = flow.callbacks.blocked && flow.callbacks.blocked();
        if (result == 1 && ! blocked)
        {
            // Arming waits inside the continuation, so cancelling the save question arms nothing.
            // The flow may be gone by the time it runs, hence the second weak test. Arming comes
            // before quit because the install takes place at exit.
            auto restart = [weak, staged, current, folder]
            {
                if (weak == nullptr)
                    return;
                PendingInstall::arm (staged, current, true, folder);
                if (weak->quit)
                    weak->quit();
            };
            if (flow.callbacks.beforeInstall)
                flow.callbacks.beforeInstall (std::move (restart));
            else
                restart();
            return;
        }
        if (result == 2)
        {
            PendingInstall::arm (staged, current, false, folder);
            return;
        }
        // Reached by Cancel, by any result other than 1 or 2, and by "Restart Now" while blocked.
        // It also withdraws an install armed earlier, since offer() can reopen this question for
        // one.
        PendingInstall::disarm();
        flow.showStatus ({}); });
}
