#pragma once

// UpdateRun: what the update thread does with an accepted release. It
// downloads the archive named by the signed manifest into the update folder
// (or reuses a verified one there), proves it is the announced file (size and
// SHA-256), lists and unpacks it with unzip, checks the unpacked program
// folder against the running one ("release.json": same application, the
// announced version) and copies it beside the install folder, on the same
// filesystem, where the install at quit swaps it in with one rename.
//
// Runs on the update thread only; it reads nothing but its job, and every
// wait (the download, a child process) ends soon after stop is set.

#include "update/Ota.h"

#include <atomic>
#include <functional>

namespace UpdateRun
{
/** The folder of downloads, "unpacked" and "previous": the user's data folder
    + "ZantuMix/Updates/Duvu". */
juce::File updateFolder();

/** Everything a run reads; the thread holds its own copy. */
struct Job
{
    Ota::Release release;
    juce::File currentApp; ///< the running install folder
    juce::File folder; ///< the update folder
};

struct Hooks
{
    /** Download progress in percent, at most once per 5 % band. */
    std::function<void (int)> progress;
    /** Set from any thread to end the run early. */
    const std::atomic<bool>* stop = nullptr;
};

struct Outcome
{
    /** Empty when the update is staged. */
    juce::String error;
    /** The staged copy: "<parent>/.<name>.update-<version>". */
    juce::File staged;
};

Outcome run (const Job& job, const Hooks& hooks);

/** The staged copy's place for an install folder and a version. */
juce::File stagedPath (const juce::File& currentApp, const juce::String& version);

/** Checks of an unpacked program folder against the running one: it exists,
    its "release.json" names the same "app" and the announced "version". Empty
    when it passes, else the failure text. */
juce::String verifyUnpackedApp (const juce::File& newApp, const juce::File& currentApp, const juce::String& version);

/** One field of a folder's "release.json", trimmed; empty when missing. */
juce::String readReleaseKey (const juce::File& folder, const juce::String& key);

/** Runs argv (the executable first, found on PATH) with both output streams
    captured into output (when given). True only when the child exited with 0
    within timeoutMs; past the deadline, or when stop is set, the child is
    killed. Reading and waiting share the one deadline. */
bool runProcess (const juce::StringArray& argv, juce::String* output, const std::atomic<bool>* stop = nullptr,
                 int timeoutMs = 600000);

/** The SHA-256 of a file as 64 lower-case hex digits; empty when unreadable. */
juce::String sha256OfFile (const juce::File& file, const std::atomic<bool>* stop = nullptr);
} // namespace UpdateRun
