#pragma once

// Out-of-process plug-in scanning. Loading a plug-in to read its descriptions
// can crash or hang, so the console never does it in its own process: the
// known list's custom scanner (OutOfProcessScanner) sends each file or
// identifier to a scanner child, a second process of the same executable
// started with the id "zantumixpluginscan", and waits for its "LIST" reply
// while the child sends "HB" heartbeats as long as it is busy scanning. A
// child that crashes, goes quiet for too long or runs out of time costs only
// the plug-in it was scanning (the list blacklists it); the next plug-in gets a
// new child. A child that is given up on is killed, so none is left behind.
//
// Protocol, over JUCE's coordinator/worker connection:
//   parent -> child  two zero-terminated UTF-8 strings: format name, file or identifier
//   child -> parent  "HB" (exactly two bytes): heartbeat
//   child -> parent  UTF-8 XML, root "LIST", one PluginDescription element per result
//
// Threads: findPluginTypesFor runs on the thread that scans the list and
// blocks it, waking every 50 ms; the connection callbacks run on JUCE's
// connection thread. In the child, requests arrive on the connection thread,
// queued ones run on the message thread, and a heartbeat thread watches the
// process's processor time.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <mutex>
#include <thread>

namespace PluginScanning
{
inline constexpr const char* scannerId = "zantumixpluginscan";

/** Adds the formats a scanner uses; the default adds the framework's default formats. */
using FormatAdder = std::function<void (juce::AudioPluginFormatManager&)>;

/** Time limits of one plug-in's scan (tests shorten them). */
struct Limits
{
    double heartbeatTimeoutSeconds = 30.0;
    double totalTimeoutSeconds = 900.0;
};

/** Is the (trimmed) command line the one the coordinator gives a scanner child? */
bool isScannerCommandLine (const juce::String& commandLine);
} // namespace PluginScanning

/** Parent side: starts one child, sends requests, collects replies. */
class Superprocess : public juce::ChildProcessCoordinator
{
public:
    enum class Outcome
    {
        noNews,
        reply,
        connectionLost
    };

    /** Starts the child: executable (the running program when empty) with the scanner id. */
    explicit Superprocess (const juce::File& executable = {});
    /** Tells the child to quit; a child that does not end at once is killed. */
    ~Superprocess() override;

    bool isConnected() const noexcept { return connected; }

    /** Forgets any reply or loss report left from an earlier request. Call before sending. */
    void clearReply();
    /** Waits up to waitMs for a reply or a lost connection; takes the reply document out. */
    Outcome takeReply (int waitMs, std::unique_ptr<juce::XmlElement>& document);
    /** Reads and clears the heartbeat flag. */
    bool takeHeartbeat() noexcept { return heartbeatSeen.exchange (false); }
    /** True once the child process has ended (a crash shows here before the connection notices). */
    bool childHasExited();
    /** The child is given up on while busy: the destructor kills it without asking first. */
    void abandon() noexcept { abandoned = true; }

    void handleMessageFromWorker (const juce::MemoryBlock&) override;
    void handleConnectionLost() override;

private:
    std::mutex lock;
    std::condition_variable wake;
    std::unique_ptr<juce::XmlElement> reply;
    bool lost = false;
    bool replied = false;
    std::atomic<bool> heartbeatSeen { false };
    bool connected = false;
    bool abandoned = false;
    bool reaped = false;
    int childPid = 0;
};

/** The known list's custom scanner: every scan goes to a scanner child. */
class OutOfProcessScanner : public juce::KnownPluginList::CustomScanner
{
public:
    using Limits = PluginScanning::Limits;

    OutOfProcessScanner();
    /** executable: the program started as the scanner child; empty means the running one. */
    explicit OutOfProcessScanner (Limits limits, juce::File executable = {});
    ~OutOfProcessScanner() override;

    bool findPluginTypesFor (juce::AudioPluginFormat& format,
                             juce::OwnedArray<juce::PluginDescription>& results,
                             const juce::String& fileOrIdentifier) override;
    void scanFinished() override;

    /** True while a child process is kept for the next request. */
    bool hasChild() const noexcept { return child != nullptr; }

private:
    Limits limits;
    juce::File executable;
    std::unique_ptr<Superprocess> child;
};

/** Child side: serves scan requests until the connection ends, then ends the process. */
class ScanWorker : public juce::ChildProcessWorker, private juce::AsyncUpdater
{
public:
    /** Adds the formats (default formats when addFormats is empty) and starts the heartbeat thread. */
    explicit ScanWorker (PluginScanning::FormatAdder addFormats = {});
    /** Stops and joins the heartbeat thread (up to half a second). */
    ~ScanWorker() override;

    void handleMessageFromCoordinator (const juce::MemoryBlock&) override;
    /** Ends the process at once with status 0 (no destructors, no exit handlers). */
    void handleConnectionLost() override;

    /** User plus system processor time of this process in seconds, -1 when unknown. */
    static double cpuSeconds();

private:
    void handleAsyncUpdate() override;
    juce::OwnedArray<juce::PluginDescription> scanRequest (const juce::MemoryBlock& request);
    void sendResult (const juce::OwnedArray<juce::PluginDescription>& results);
    void heartbeatLoop();

    std::atomic<bool> scanning { false };
    std::atomic<bool> stopHeartbeat { false };
    std::thread heartbeat;
    std::mutex lock;
    std::deque<juce::MemoryBlock> pending;
    juce::AudioPluginFormatManager formats;
};

namespace PluginScanning
{
/** Start of a scanner child: when commandLine is the scanner's and the worker
    connects, keeps the worker for the rest of the process and returns true (the
    caller then opens nothing and keeps its message loop running); otherwise
    returns false and the normal start-up goes on. */
bool startScannerChildIfAsked (const juce::String& commandLine, FormatAdder addFormats = {});
} // namespace PluginScanning
