#include "plugins/OutOfProcessScanner.h"

#include "plugins/PluginHost.h"
#include "ui/look/text/XmlText.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr int heartbeatBytes = 2;
constexpr int replyWaitMs = 50;
constexpr int gracefulExitWaitMs = 300;
/** A reply larger than this is not a plausible list of descriptions. */
constexpr size_t maxReplyBytes = 16 * 1024 * 1024;

bool isHeartbeat (const juce::MemoryBlock& block)
{
    return block.getSize() == (size_t) heartbeatBytes && block[0] == 'H' && block[1] == 'B';
}

double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

/** A /proc file's text (these report no length, so JUCE's streams read
    nothing from them), at most maxBytes, NULs turned into spaces. */
juce::String readProcFile (const std::string& path, size_t maxBytes = 65536)
{
    std::ifstream in (path, std::ios::binary);
    std::string data;
    char buffer[4096];
    while (in && data.size() < maxBytes)
    {
        in.read (buffer, sizeof (buffer));
        data.append (buffer, (size_t) in.gcount());
    }
    if (data.size() > maxBytes)
        data.resize (maxBytes);
    std::replace (data.begin(), data.end(), '\0', ' ');
    return juce::String::fromUTF8 (data.data(), (int) data.size());
}

/** Process ids whose parent is this process (from /proc). The coordinator
    keeps its child's id to itself, so the id is found by comparing the
    children before and after the launch; it is needed to kill a child whose
    message thread hangs and so never acts on the quit message. */
std::set<int> childPidsOfThisProcess()
{
    std::set<int> pids;
    const auto self = (int) ::getpid();
    auto* folder = ::opendir ("/proc");
    if (folder == nullptr)
        return pids;
    while (auto* entry = ::readdir (folder))
    {
        const juce::String name (entry->d_name);
        if (name.isEmpty() || ! name.containsOnly ("0123456789"))
            continue;
        // "pid (comm) state ppid ...": comm may hold spaces and parentheses.
        const auto stat = readProcFile ("/proc/" + name.toStdString() + "/stat", 4096);
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() > 1 && fields[1].getIntValue() == self)
            pids.insert (name.getIntValue());
    }
    ::closedir (folder);
    return pids;
}

/** The arguments of a process, joined with spaces (empty when unreadable). */
juce::String commandLineOf (int pid)
{
    return readProcFile ("/proc/" + std::to_string (pid) + "/cmdline");
}

void reapChild (int pid, bool killAtOnce)
{
    if (pid <= 0)
        return;
    if (! killAtOnce)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + gracefulExitWaitMs;
        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            const auto result = ::waitpid (pid, nullptr, WNOHANG);
            if (result == pid || result < 0)
                return;
            juce::Thread::sleep (5);
        }
    }
    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
}

juce::String readString (juce::MemoryInputStream& in)
{
    return in.isExhausted() ? juce::String() : in.readString();
}
} // namespace

//==============================================================================
bool PluginScanning::isScannerCommandLine (const juce::String& commandLine)
{
    return commandLine.trim().startsWith (juce::String ("--") + scannerId + ":");
}

//==============================================================================
Superprocess::Superprocess (const juce::File& executable)
{
    const auto program = executable == juce::File() ? juce::File::getSpecialLocation (juce::File::currentExecutableFile) : executable;
    const auto before = childPidsOfThisProcess();
    connected = launchWorkerProcess (program, PluginScanning::scannerId, 0, 0);
    // Only a new child that carries the scanner's argument is ours to kill later.
    for (const auto pid : childPidsOfThisProcess())
    {
        if (before.count (pid) == 0 && commandLineOf (pid).contains (juce::String ("--") + PluginScanning::scannerId + ":"))
            childPid = pid;
    }
}

Superprocess::~Superprocess()
{
    // A child still serving is asked to quit and ends by itself; one that was
    // given up on, or whose connection is gone, is killed (its message thread
    // may be stuck in a plug-in, where the quit message never reaches it).
    bool killAtOnce = ! connected || abandoned;
    {
        std::lock_guard<std::mutex> guard (lock);
        killAtOnce = killAtOnce || lost;
    }
    if (killAtOnce && childPid > 0 && ! reaped)
        ::kill (childPid, SIGKILL);
    killWorkerProcess();
    if (! reaped)
        reapChild (childPid, killAtOnce);
}

bool Superprocess::childHasExited()
{
    if (childPid <= 0)
        return false;
    if (! reaped && ::waitpid (childPid, nullptr, WNOHANG) == childPid)
        reaped = true;
    return reaped;
}

void Superprocess::clearReply()
{
    std::lock_guard<std::mutex> guard (lock);
    reply.reset();
    replied = false;
    heartbeatSeen.store (false);
}

Superprocess::Outcome Superprocess::takeReply (int waitMs, std::unique_ptr<juce::XmlElement>& document)
{
    std::unique_lock<std::mutex> guard (lock);
    wake.wait_for (guard, std::chrono::milliseconds (waitMs), [this]
                   { return replied || lost; });
    if (! replied && ! lost)
        return Outcome::noNews;

    const auto outcome = lost ? Outcome::connectionLost : Outcome::reply;
    replied = false;
    document = std::move (reply);
    return outcome;
}

void Superprocess::handleMessageFromWorker (const juce::MemoryBlock& block)
{
    if (isHeartbeat (block))
    {
        heartbeatSeen.store (true);
        return;
    }

    std::unique_ptr<juce::XmlElement> parsed;
    if (block.getSize() <= maxReplyBytes)
        parsed = XmlText::parseStrict (block.toString());

    std::lock_guard<std::mutex> guard (lock);
    reply = std::move (parsed);
    replied = true;
    wake.notify_one();
}

void Superprocess::handleConnectionLost()
{
    std::lock_guard<std::mutex> guard (lock);
    lost = true;
    wake.notify_one();
}

//==============================================================================
OutOfProcessScanner::OutOfProcessScanner() : OutOfProcessScanner (Limits {}) {}

OutOfProcessScanner::OutOfProcessScanner (Limits limitsToUse, juce::File executableToUse)
    : limits (limitsToUse), executable (std::move (executableToUse))
{
}

OutOfProcessScanner::~OutOfProcessScanner()
{
    child.reset();
}

bool OutOfProcessScanner::findPluginTypesFor (juce::AudioPluginFormat& format,
                                              juce::OwnedArray<juce::PluginDescription>& results,
                                              const juce::String& fileOrIdentifier)
{
    if (isAraPluginFile (fileOrIdentifier))
        return true;

    if (child == nullptr)
        child = std::make_unique<Superprocess> (executable);

    juce::MemoryOutputStream request;
    request.writeString (format.getName());
    request.writeString (fileOrIdentifier);

    if (! child->isConnected())
    {
        child.reset();
        return false;
    }

    // A reply that arrives late for an earlier request must not answer this one.
    child->clearReply();
    if (! child->sendMessageToWorker (request.getMemoryBlock()))
    {
        child.reset();
        return false;
    }

    const auto started = nowSeconds();
    auto lastHeartbeat = started;

    for (;;)
    {
        if (shouldExit())
        {
            // The child is still busy with this plug-in; rather than let its
            // reply reach the next request, it goes.
            child->abandon();
            child.reset();
            return true;
        }

        const auto now = nowSeconds();
        if (child->takeHeartbeat())
            lastHeartbeat = now;

        if (! (now - lastHeartbeat <= limits.heartbeatTimeoutSeconds) || ! (now - started <= limits.totalTimeoutSeconds))
        {
            child->abandon();
            child.reset();
            return false;
        }

        std::unique_ptr<juce::XmlElement> document;
        const auto outcome = child->takeReply (replyWaitMs, document);
        if (outcome == Superprocess::Outcome::noNews)
        {
            if (child->childHasExited())
            {
                child.reset();
                return false;
            }
            continue;
        }

        if (outcome == Superprocess::Outcome::connectionLost)
        {
            child.reset();
            return false;
        }

        // A reply that is not a "LIST" document is a failed scan, not an empty one.
        if (document == nullptr || ! document->hasTagName ("LIST"))
        {
            child.reset();
            return false;
        }

        for (auto* element : document->getChildIterator())
        {
            auto description = std::make_unique<juce::PluginDescription>();
            if (description->loadFromXml (*element))
                results.add (description.release());
        }
        return true;
    }
}

void OutOfProcessScanner::scanFinished()
{
    child.reset();
}

//==============================================================================
ScanWorker::ScanWorker (PluginScanning::FormatAdder addFormats)
{
    if (addFormats)
        addFormats (formats);
    else
        PluginHost::addStandardFormats (formats, pluginDataFolder());

    scanning.store (false);
    stopHeartbeat.store (false);
    heartbeat = std::thread ([this]
                             { heartbeatLoop(); });
}

ScanWorker::~ScanWorker()
{
    stopHeartbeat.store (true);
    if (heartbeat.joinable())
        heartbeat.join();
    cancelPendingUpdate();
}

double ScanWorker::cpuSeconds()
{
    rusage usage {};
    if (::getrusage (RUSAGE_SELF, &usage) != 0)
        return -1.0;
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 0.000001
           + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 0.000001;
}

void ScanWorker::heartbeatLoop()
{
    auto previous = cpuSeconds();
    while (! stopHeartbeat.load())
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        const auto current = cpuSeconds();
        if (scanning.load() && (current < 0.0 || current - previous >= 0.025))
            sendMessageToCoordinator (juce::MemoryBlock ("HB", (size_t) heartbeatBytes));
        previous = current;
    }
}

juce::OwnedArray<juce::PluginDescription> ScanWorker::scanRequest (const juce::MemoryBlock& request)
{
    juce::OwnedArray<juce::PluginDescription> results;
    juce::MemoryInputStream in (request, false);
    const auto formatName = readString (in);
    const auto identifier = readString (in);

    juce::PluginDescription description;
    description.fileOrIdentifier = identifier;

    for (auto* format : formats.getFormats())
    {
        if (format->getName() != formatName)
            continue;

        const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        if (onMessageThread || format->requiresUnblockedMessageThreadDuringCreation (description))
        {
            scanning.store (true);
            format->findAllTypesForFile (results, identifier);
            scanning.store (false);
        }
        break;
    }
    return results;
}

void ScanWorker::sendResult (const juce::OwnedArray<juce::PluginDescription>& results)
{
    juce::XmlElement list ("LIST");
    for (auto* description : results)
        list.addChildElement (description->createXml().release());
    const auto text = list.toString();
    sendMessageToCoordinator (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

void ScanWorker::handleMessageFromCoordinator (const juce::MemoryBlock& block)
{
    if (block.isEmpty())
        return;

    std::lock_guard<std::mutex> guard (lock);
    const auto results = scanRequest (block);
    if (! results.isEmpty())
    {
        sendResult (results);
        return;
    }
    pending.push_back (block);
    triggerAsyncUpdate();
}

void ScanWorker::handleAsyncUpdate()
{
    for (;;)
    {
        std::lock_guard<std::mutex> guard (lock);
        if (pending.empty())
            return;
        const auto results = scanRequest (pending.front());
        sendResult (results);
        pending.pop_front();
    }
}

void ScanWorker::handleConnectionLost()
{
    std::_Exit (0);
}

//==============================================================================
bool PluginScanning::startScannerChildIfAsked (const juce::String& commandLine, FormatAdder addFormats)
{
    if (! isScannerCommandLine (commandLine))
        return false;

    auto worker = std::make_unique<ScanWorker> (std::move (addFormats));
    if (! worker->initialiseFromCommandLine (commandLine, scannerId))
        return false;

    // A child must not outlive the console that started it, even when the
    // console ends without a word (the thread that launched it ending counts too).
    ::prctl (PR_SET_PDEATHSIG, SIGKILL);

    // Lives until the process ends (the connection's loss ends it with _Exit).
    static std::unique_ptr<ScanWorker> scanWorkerSlot;
    scanWorkerSlot = std::move (worker);
    return true;
}
