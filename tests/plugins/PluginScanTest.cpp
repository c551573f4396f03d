// Scans through the scanner child: this test binary started again with the
// scanner's command line (see PluginsTestMain.cpp).

#include "plugins/OutOfProcessScanner.h"
#include "plugins/PluginHost.h"
#include "tests/plugins/FakePluginFormat.h"

#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
/** Processes whose parent is this process, zombies included. */
int childProcessCount()
{
    int count = 0;
    auto* folder = ::opendir ("/proc");
    while (folder != nullptr)
    {
        auto* entry = ::readdir (folder);
        if (entry == nullptr)
            break;
        const juce::String name (entry->d_name);
        // Only the entries of /proc with purely numeric names are processes.
        if (name.isEmpty() || ! name.containsOnly ("0123456789"))
            continue;
        // /proc files report no length: read them with the C++ library.
        std::ifstream in ("/proc/" + name.toStdString() + "/stat");
        std::string line;
        std::getline (in, line);
        // A stat line holds the pid, the command in parentheses, the state and the parent's pid.
        // The command may itself contain spaces and parentheses, so the line is cut after its last
        // ")": "12 (a b) S 7" leaves "S 7", with the parent in field 1.
        const auto fields = juce::StringArray::fromTokens (juce::String (line).fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        // A process that ends before its file is opened leaves the line empty; it then has too few
        // fields and is not counted.
        if (fields.size() > 1 && fields[1].getIntValue() == (int) ::getpid())
            ++count;
    }
    if (folder != nullptr)
        ::closedir (folder);
    return count;
}

double secondsSince (double startMs)
{
    return (juce::Time::getMillisecondCounterHiRes() - startMs) * 0.001;
}

PluginScanning::Limits shortLimits()
{
    PluginScanning::Limits limits;
    // Heartbeats come every 0.5 s; 1.5 s tolerates two lost to a loaded machine.
    limits.heartbeatTimeoutSeconds = 1.5;
    // Far above the heartbeat limit, so a silent child is ended by its missing heartbeats and not
    // by this.
    limits.totalTimeoutSeconds = 20.0;
    return limits;
}
} // namespace

TEST (OutOfProcessScanner, quickPluginIsDescribedAndTheChildServesTheNextRequest)
{
    fakeplugins::FakePluginFormat format ("AudioUnit");
    OutOfProcessScanner scanner (shortLimits());
    juce::OwnedArray<juce::PluginDescription> results;
    ASSERT_TRUE (scanner.findPluginTypesFor (format, results, "fake:Quick;count=2"));
    ASSERT_EQ (results.size(), 2);
    EXPECT_EQ (results[0]->name, "Quick");
    EXPECT_EQ (results[1]->name, "Quick 2");
    EXPECT_EQ (results[0]->pluginFormatName, "AudioUnit");
    // The child stays alive between requests, so a scan of many files does not start a process for
    // each.
    EXPECT_TRUE (scanner.hasChild());

    results.clear();
    EXPECT_TRUE (scanner.findPluginTypesFor (format, results, "fake:Second"));
    ASSERT_EQ (results.size(), 1);
    EXPECT_EQ (results[0]->name, "Second");

    fakeplugins::FakePluginFormat unknown ("NoSuchFormat");
    results.clear();
    // A format the child does not know is a finished scan that found nothing. Returning false
    // would make a KnownPluginList blacklist the file.
    EXPECT_TRUE (scanner.findPluginTypesFor (unknown, results, "fake:Any"));
    EXPECT_TRUE (results.isEmpty());

    scanner.scanFinished();
    EXPECT_FALSE (scanner.hasChild());
    // The count includes zombies, so zero means that the child has ended and has also been waited
    // for.
    EXPECT_EQ (childProcessCount(), 0);
}

TEST (OutOfProcessScanner, araFilesAreSkippedWithoutAChild)
{
    fakeplugins::FakePluginFormat format ("AudioUnit");
    OutOfProcessScanner scanner (shortLimits());
    juce::OwnedArray<juce::PluginDescription> results;
    // True keeps the file off the blacklist, and the name alone decides, before a child is
    // started.
    EXPECT_TRUE (scanner.findPluginTypesFor (format, results, "/plugins/Tool ARA.vst3"));
    EXPECT_TRUE (results.isEmpty());
    EXPECT_FALSE (scanner.hasChild());
}

TEST (OutOfProcessScanner, crashingPluginFailsFastIsBlacklistedAndTheNextGetsANewChild)
{
    fakeplugins::FakePluginFormat format ("AudioUnit");
    juce::KnownPluginList list;
    list.setCustomScanner (std::make_unique<OutOfProcessScanner> (shortLimits()));
    juce::OwnedArray<juce::PluginDescription> found;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    list.scanAndAddFile ("fake:Crash;scan=crash", true, found, format);
    // The end of the child itself must be noticed; waiting for the total limit would take 20 s.
    EXPECT_LT (secondsSince (start), 2.0);
    // The list adds this entry itself when its scanner returns false.
    EXPECT_TRUE (list.getBlacklistedFiles().contains ("fake:Crash;scan=crash"));
    EXPECT_TRUE (found.isEmpty());

    list.scanAndAddFile ("fake:After", true, found, format);
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (list.getNumTypes(), 1);
    // The list owns the scanner, so replacing it with null destroys it, and its child must go with
    // it.
    list.setCustomScanner (nullptr);
    EXPECT_EQ (childProcessCount(), 0);
}

TEST (OutOfProcessScanner, silentHangFailsAfterTheHeartbeatLimitAndLeavesNoChild)
{
    fakeplugins::FakePluginFormat format ("AudioUnit");
    OutOfProcessScanner scanner (shortLimits());
    juce::OwnedArray<juce::PluginDescription> results;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (scanner.findPluginTypesFor (format, results, "fake:Hang;scan=idle-hang"));
    const auto elapsed = secondsSince (start);
    // The heartbeat limit of 1.5 s less a small tolerance: an earlier return would mean that the
    // scan failed for another reason. The upper bound leaves time to start and end the child but
    // stays well below the 20 s total limit.
    EXPECT_GT (elapsed, 1.4);
    EXPECT_LT (elapsed, 6.0);
    EXPECT_FALSE (scanner.hasChild());
    // Regression: a child hung on its message thread never acted on the quit message.
    EXPECT_EQ (childProcessCount(), 0);
}

TEST (OutOfProcessScanner, busyPluginThatSendsHeartbeatsOutlastsTheHeartbeatLimit)
{
    fakeplugins::FakePluginFormat format ("AudioUnit");
    OutOfProcessScanner scanner (shortLimits());
    juce::OwnedArray<juce::PluginDescription> results;
    // Three busy seconds are twice the heartbeat limit, so the scan succeeds only if each
    // heartbeat starts that wait afresh.
    EXPECT_TRUE (scanner.findPluginTypesFor (format, results, "fake:Busy;scan=cpu-busy;busy=3"));
    ASSERT_EQ (results.size(), 1);
    EXPECT_EQ (results[0]->name, "Busy");
}

TEST (OutOfProcessScanner, totalTimeLimitEndsEvenABusyScan)
{
    fakeplugins::FakePluginFormat format ("AudioUnit");
    PluginScanning::Limits limits;
    limits.totalTimeoutSeconds = 1.5; // heartbeats keep coming: only the total limit can end it
    OutOfProcessScanner scanner (limits);
    juce::OwnedArray<juce::PluginDescription> results;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (scanner.findPluginTypesFor (format, results, "fake:Long;scan=cpu-busy;busy=30"));
    EXPECT_LT (secondsSince (start), 6.0);
    EXPECT_EQ (childProcessCount(), 0);
}

TEST (OutOfProcessScanner, cancellingAScanReturnsPromptlyWithNothingAdded)
{
    fakeplugins::FakePluginFormat format ("AudioUnit");
    OutOfProcessScanner scanner; // the real limits: only the cancel can end this wait
    juce::OwnedArray<juce::PluginDescription> results;
    // Written on the pool's thread and read on this one, hence atomic.
    std::atomic<bool> outcome { false }, done { false };

    juce::ThreadPool pool (1);
    struct Job : juce::ThreadPoolJob
    {
        std::function<void()> body;
        explicit Job (std::function<void()> b) : ThreadPoolJob ("scan"), body (std::move (b)) {}
        JobStatus runJob() override
        {
            body();
            return jobHasFinished;
        }
    };
    auto scanJob = std::make_unique<Job> ([&]
                                          {
        outcome = scanner.findPluginTypesFor (format, results, "fake:Hang;scan=idle-hang");
        done = true; });
    // False leaves the job's ownership with the test, so the job must be out of the pool before
    // scanJob is destroyed.
    pool.addJob (scanJob.get(), false);
    // Gives the job time to start the child and settle into its wait, so that the cancel meets a
    // running scan.
    juce::Thread::sleep (500);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Asks the running job to stop and waits up to 3 s for it, so the scanner has to notice the
    // request from within its wait for a reply.
    EXPECT_TRUE (pool.removeJob (scanJob.get(), true, 3000));
    EXPECT_LT (secondsSince (start), 1.0);
    EXPECT_TRUE (done.load());
    // A cancelled scan reports true because the plug-in was not judged; false would put it on a
    // list's blacklist.
    EXPECT_TRUE (outcome.load());
    EXPECT_TRUE (results.isEmpty());
    EXPECT_EQ (childProcessCount(), 0);
}

// Regression: a reply that reaches the console after the request it answers was given
// up on must not answer the next request; the scanner clears what the child sent
// before it sends a request.
TEST (OutOfProcessScanner, aLateReplyLeftByTheChildDoesNotAnswerTheNextRequest)
{
    struct FakeChild
    {
        // A child process inherits the environment, so the variable must be set before the scanner
        // starts its child. The destructor clears it even when a failed ASSERT leaves the test
        // early, which keeps later tests on the normal child.
        FakeChild() { ::setenv ("ZANTU_FAKE_SCAN_CHILD", "late-reply", 1); }
        ~FakeChild() { ::unsetenv ("ZANTU_FAKE_SCAN_CHILD"); }
    } fakeChild;
    fakeplugins::FakePluginFormat format ("AudioUnit");
    {
        OutOfProcessScanner scanner (shortLimits());
        juce::OwnedArray<juce::PluginDescription> results;
        ASSERT_TRUE (scanner.findPluginTypesFor (format, results, "First"));
        ASSERT_EQ (results.size(), 1);
        EXPECT_EQ (results[0]->name, "First");
        ASSERT_TRUE (scanner.hasChild());

        // The child's late answer comes 100 ms after its first reply; let it arrive.
        juce::Thread::sleep (400);
        results.clear();
        ASSERT_TRUE (scanner.findPluginTypesFor (format, results, "Second"));
        ASSERT_EQ (results.size(), 1);
        EXPECT_EQ (results[0]->name, "Second");
    }
    // scanFinished was not called here, so the scanner's destructor alone must have ended the
    // child.
    EXPECT_EQ (childProcessCount(), 0);
}

TEST (ScannerChildStart, onlyTheCoordinatorsCommandLineWithAPipeMakesAChild)
{
    EXPECT_TRUE (PluginScanning::isScannerCommandLine ("--zantumixpluginscan:p12ab"));
    EXPECT_TRUE (PluginScanning::isScannerCommandLine ("  --zantumixpluginscan:p12ab  "));
    // Spaces around the command line are accepted, but both the leading dashes and the colon are
    // required.
    EXPECT_FALSE (PluginScanning::isScannerCommandLine ("zantumixpluginscan"));
    EXPECT_FALSE (PluginScanning::isScannerCommandLine ("--zantumixpluginscan"));
    EXPECT_FALSE (PluginScanning::isScannerCommandLine ("--other:p1"));
    // The prefix alone, or a pipe nobody opened, is an ordinary start.
    EXPECT_FALSE (PluginScanning::startScannerChildIfAsked ("--zantumixpluginscan:"));
}

TEST (Superprocess, heartbeatsNeverEndTheWaitAndAStaleOrUnparsableReplyIsNoSuccess)
{
    Superprocess child;
    ASSERT_TRUE (child.isConnected());
    std::unique_ptr<juce::XmlElement> document;

    // Messages are handed straight to the handler, so the test decides their content and order.
    child.handleMessageFromWorker (juce::MemoryBlock ("HB", 2));
    EXPECT_EQ (child.takeReply (10, document), Superprocess::Outcome::noNews);
    EXPECT_TRUE (child.takeHeartbeat());
    // Taking a heartbeat also clears it, so the caller learns whether one has come since it last
    // asked.
    EXPECT_FALSE (child.takeHeartbeat());

    // Regression: a late reply to a cancelled request answered the next one.
    const juce::String late = "<LIST><PLUGIN name=\"Late\"/></LIST>";
    child.handleMessageFromWorker (juce::MemoryBlock (late.toRawUTF8(), late.getNumBytesAsUTF8()));
    child.clearReply();
    EXPECT_EQ (child.takeReply (10, document), Superprocess::Outcome::noNews);

    const juce::String garbage = "this is <not xml";
    child.handleMessageFromWorker (juce::MemoryBlock (garbage.toRawUTF8(), garbage.getNumBytesAsUTF8()));
    // Text that does not parse still ends the wait as a reply, but the document stays null, so a
    // caller must check the document before it counts the scan as a success.
    EXPECT_EQ (child.takeReply (10, document), Superprocess::Outcome::reply);
    EXPECT_EQ (document, nullptr);
}
