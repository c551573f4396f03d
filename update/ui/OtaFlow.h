#pragma once

// OtaFlow: the main window's software update. It starts the background check
// of the signed manifest, offers a verified release, runs the update thread
// that downloads, verifies and stages it (UpdateRun), asks when to install and
// arms the install at quit. Every dialog is an asynchronous box attached to
// the owner; handlers and posted messages hold weak references and do nothing
// once the flow or the window is gone.
//
// Lifetime of the update thread: everything a run reads and writes is owned
// by the run itself (shared with the thread), not by the flow. Destroying the
// flow sets the run's stop flag, which ends the transfer and kills a child
// process, waits a short while and leaves a thread that is still ending to
// finish on its own data; a stopped run reports and stages nothing.
//
// Message thread, apart from the update thread and the check threads.

#include "update/Ota.h"
#include "update/UpdateRun.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <thread>

class OtaFlow
{
public:
    struct Callbacks
    {
        /** The component the update boxes are attached to. */
        juce::Component::SafePointer<juce::Component> owner;
        /** A status text for the toolbar notice; empty returns it to the announced version. */
        std::function<void (const juce::String&)> status;
        /** Saves what must be saved before a restart, then runs the continuation unless cancelled. */
        std::function<void (std::function<void()>)> beforeInstall;
        /** True while remote help is on. */
        std::function<bool()> blocked;
        std::function<void()> openDownloadPage;
    };

    /** Where the flow looks and what it replaces. */
    struct Config
    {
        juce::String serverBase = Ota::defaultServerBase;
        juce::StringArray keys = Ota::releaseKeys();
        juce::File updateFolder = UpdateRun::updateFolder();
        /** The running install folder: the program plus "release.json". */
        juce::File currentApp;
    };

    OtaFlow (const juce::String& threadName, Callbacks callbacks, Config config);
    ~OtaFlow();

    /** Fetches and verifies the manifest on a new background thread and calls
        result once, on the message thread, with the outcome (dropped when the
        message loop has ended). Returns at once. */
    static void check (const juce::String& serverBase, const juce::StringArray& keys, std::function<void (Ota::Release)> result);

    /** Offers a verified release: the status while a download runs, the install
        question while one is armed, the refusal box where the program cannot be
        replaced, otherwise the offer box whose "Download and Install" starts the
        update thread. */
    void offer (const Ota::Release& release);

    /** "Restart Now" / "When I Quit" / "Cancel" for a staged update. */
    void askWhen (const juce::File& newApp, const juce::String& version);

    /** The one way the flow reports a status text. */
    void showStatus (const juce::String& text);

    /** True while the update thread runs. */
    bool isDownloading() const;

    /** Starts the update thread on a release (the offer's accept step). */
    void startDownload (const Ota::Release& release);

    const Config& config() const { return settings; }

    /** The boxes, as options (also for the screenshot tool). */
    static juce::MessageBoxOptions offerBox (const Ota::Release& release, juce::Component* owner);
    static juce::MessageBoxOptions whenQuestion (const juce::String& version, juce::Component* owner);
    static juce::MessageBoxOptions refusalBox (juce::Component* owner);

    /** The archive size in words: "1 byte", "512 bytes", "12.0 KB", "48.3 MB", "1.2 GB". */
    static juce::String sizeInWords (juce::int64 bytes);

    /** True when the install folder has its "release.json" and it and its
        parent are writable. */
    static bool canReplace (const juce::File& currentApp);

    /** Shows a box and hands the chosen result to the handler; tests replace it. */
    std::function<void (const juce::MessageBoxOptions&, std::function<void (int)>)> showBox;
    /** Asks the program to quit through its normal shutdown; tests replace it. */
    std::function<void()> quit;

private:
    struct Run;
    void finished (const UpdateRun::Outcome& outcome, const juce::String& version);
    void reapThread();

    juce::String threadName;
    Callbacks callbacks;
    Config settings;
    std::shared_ptr<Run> run;
    std::thread thread;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OtaFlow)
    JUCE_DECLARE_NON_COPYABLE (OtaFlow)
};
