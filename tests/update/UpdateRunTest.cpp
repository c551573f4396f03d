/*
 * Runs whole updates against a local server inside a temporary prefix and checks what is left on
 * disk. SetUp builds an old install folder and a Job; offer() writes an archive to the server and
 * copies its size, digest and address into that Job, and runJob() hands it to run(). The tests
 * then look at the returned error, the kept archive, the partial file and the staged folder, and
 * compare digests of the install folder taken before and after. Separate tests cover runProcess
 * and stopping through an atomic flag.
 */
#include "update/UpdateRun.h"

#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace UpdateRun;

namespace
{
const juce::String oldRelease = R"({"app": "zantumix", "version": "2.5.4"})";

// An install folder "ZantuMix" in a temporary prefix, an update folder beside
// it and the server that offers the release archive.
struct UpdateRunDownload : ::testing::Test
{
    // createTempFile only picks an unused name; the folder comes into being when SetUp creates the
    // install folder with its parents. It is declared before install, whose path is built from it.
    juce::File prefix = juce::File::createTempFile ("update-run");
    juce::File install = prefix.getChildFile ("opt/ZantuMix");
    updatetest::Server server;
    Job job;

    void SetUp() override
    {
        // A failed ASSERT here makes googletest skip the test body but still run TearDown, so the
        // prefix is removed either way.
        ASSERT_TRUE (server.started());
        ASSERT_TRUE (install.createDirectory());
        install.getChildFile ("release.json").replaceWithText (oldRelease);
        install.getChildFile ("zantumix").replaceWithText ("old program");
        job.currentApp = install;
        job.folder = prefix.getChildFile ("data/Updates/Duvu");
        job.release.version = "2.6.0";
        job.release.fileName = "ZantuMix-2.6.0.zip";
        // An entry ending in a slash is a folder, name=text a file with that text and name@target
        // a symbolic link.
        offer ({ "ZantuMix/", "ZantuMix/release.json={\"app\": \"zantumix\", \"version\": \"2.6.0\"}", "ZantuMix/zantumix=new program",
                 "ZantuMix/lib/", "ZantuMix/lib/current@../zantumix" });
    }

    void TearDown() override { prefix.deleteRecursively(); }

    /** Puts an archive of the entries on the server and announces it. */
    void offer (const juce::StringArray& entries, const juce::String& kind = {})
    {
        const auto zip = server.root().getChildFile ("ZantuMix-2.6.0.zip");
        ASSERT_TRUE (updatetest::makeZip (zip, entries));
        // Size and digest are measured from the file just written, so the announcement matches the
        // archive until a test changes the Job on purpose. A failed ASSERT above leaves only
        // offer(), not the test that called it.
        job.release.size = zip.getSize();
        job.release.sha256 = sha256OfFile (zip);
        // The kind becomes an extra path segment that selects a server behaviour: "slow" gives
        // /slow/ZantuMix-2.6.0.zip, an empty kind gives /ZantuMix-2.6.0.zip.
        job.release.url = server.base() + (kind.isEmpty() ? "" : "/" + kind) + "/ZantuMix-2.6.0.zip";
    }

    // The archive, partial and staged paths are spelled out here instead of being asked of
    // UpdateRun, so a change to its naming scheme makes these tests fail.
    juce::File archive() const { return job.folder.getChildFile ("2.6.0-ZantuMix-2.6.0.zip"); }
    juce::File part() const { return job.folder.getChildFile ("2.6.0-ZantuMix-2.6.0.zip.part"); }
    juce::File staged() const { return prefix.getChildFile ("opt/.ZantuMix.update-2.6.0"); }

    Outcome runJob (std::vector<int>* percents = nullptr)
    {
        Hooks hooks;
        // Without a vector the progress hook stays unset, which run() has to accept. With one, the
        // hook keeps only the pointer, so the vector must outlive the run.
        if (percents != nullptr)
            hooks.progress = [percents] (int p)
            { percents->push_back (p); };
        return run (job, hooks);
    }
};

// Adds nothing but another suite name, so that a googletest filter such as *Threads.* picks the
// tests that stop work from a second thread.
struct UpdateRunThreads : UpdateRunDownload
{
};
} // namespace

TEST_F (UpdateRunDownload, StagesTheExactReleaseBesideTheInstallFolder)
{
    const auto before = updatetest::treeDigest (install);
    std::vector<int> percents;
    const auto o = runJob (&percents);
    ASSERT_EQ (o.error, "");
    EXPECT_EQ (o.staged, staged());
    EXPECT_EQ (staged().getChildFile ("zantumix").loadFileAsString(), "new program");
    EXPECT_TRUE (staged().getChildFile ("lib/current").isSymbolicLink());
    EXPECT_EQ (sha256OfFile (archive()), job.release.sha256);
    EXPECT_FALSE (part().exists());
    EXPECT_EQ (updatetest::treeDigest (install), before);
    ASSERT_FALSE (percents.empty());
    EXPECT_EQ (percents.back(), 100);

    // The verified archive stays and a second run makes no request.
    const auto requestsBefore = server.requests().size();
    // Only the staged folder is removed, so the second run has to stage again from the archive it
    // already holds; an unchanged request count shows that it did not download.
    staged().deleteRecursively();
    EXPECT_EQ (runJob().error, "");
    EXPECT_EQ (server.requests().size(), requestsBefore);
    EXPECT_TRUE (staged().isDirectory());
}

TEST_F (UpdateRunDownload, DownloadFailuresKeepEverythingAsItWas)
{
    const auto before = updatetest::treeDigest (install);
    const auto url = job.release.url;
    const struct
    {
        const char* kind;
        const char* error;
        bool partKept;
    } cases[] = {
        { "plus1", "The downloaded file is not the announced one.", true },
        { "minus1", "The downloaded file is not the announced one.", false },
        { "s206", "The update server could not be reached.", false },
        { "s201", "The update server could not be reached.", false },
        { "tohttp", "The update server could not be reached.", false },
        { "missing", "The update server could not be reached.", false },
    };
    // The folder is not cleared between rows, so their order matters: plus1 leaves its partial
    // file behind, and the minus1 row starts with that file present and must end without it.
    for (const auto& c : cases)
    {
        // Built from the saved address each time, so the kinds do not pile up in the path. The
        // announced size and digest stay those of the real archive.
        job.release.url = url.replace ("/ZantuMix-2.6.0.zip", juce::String ("/") + c.kind + "/ZantuMix-2.6.0.zip");
        const auto o = runJob();
        EXPECT_EQ (o.error, c.error) << c.kind;
        EXPECT_EQ (part().existsAsFile(), c.partKept) << c.kind;
        EXPECT_FALSE (archive().exists()) << c.kind;
        EXPECT_FALSE (staged().exists()) << c.kind;
        EXPECT_EQ (updatetest::treeDigest (install), before) << c.kind;
    }

    // A wrong announced digest: the whole file arrives and is refused.
    job.release.url = url;
    // The address is right again and the size still matches, so only the digest comparison can
    // refuse this file. Its 64 digits have the length of a real SHA-256.
    job.release.sha256 = juce::String::repeatedString ("0", 64);
    EXPECT_EQ (runJob().error, "The downloaded file is not the announced one.");
    EXPECT_FALSE (part().exists());
    EXPECT_FALSE (staged().exists());
}

TEST_F (UpdateRunDownload, ProgressChangesAtMostOncePerFivePercentBand)
{
    offer ({ "ZantuMix/", "ZantuMix/release.json={\"app\": \"zantumix\", \"version\": \"2.6.0\"}",
             "ZantuMix/zantumix=" + juce::String::repeatedString ("0123456789", 3000) },
           "slow");
    std::vector<int> percents;
    ASSERT_EQ (runJob (&percents).error, "");
    ASSERT_GE (percents.size(), 10u);
    EXPECT_EQ (percents.front() / 5, 0);
    // Integer division by 5 gives the band, which must rise with each report: 4 then 5 passes as
    // bands 0 and 1, while 5 then 9 fails because both are band 1. With 100 in band 20, there can
    // be at most 21 reports.
    for (size_t i = 1; i < percents.size(); ++i)
        EXPECT_GT (percents[i] / 5, percents[i - 1] / 5) << i;
    EXPECT_EQ (percents.back(), 100);
}

TEST_F (UpdateRunDownload, UnsafeOrForeignArchivesStageNothing)
{
    const auto before = updatetest::treeDigest (install);
    // A correct release file, so that rows using it inside ZantuMix/ fail because of their other
    // entries and not because of application or version.
    const juce::String newJson = "ZantuMix/release.json={\"app\": \"zantumix\", \"version\": \"2.6.0\"}";
    const struct
    {
        const char* what;
        juce::StringArray entries;
        const char* error; // null: staged
    } cases[] = {
        { "a step up", { "ZantuMix/", newJson, "../x=escaped" }, "The update could not be unpacked." },
        { "a step up inside", { "ZantuMix/", newJson, "ZantuMix/../../x=escaped" }, "The update could not be unpacked." },
        { "an absolute name", { "ZantuMix/", newJson, "/tmp/zantu-update-absolute=escaped" }, "The update could not be unpacked." },
        { "a link out", { "ZantuMix/", newJson, "ZantuMix/out@../../.." }, "The update could not be unpacked." },
        { "an absolute link", { "ZantuMix/", newJson, "ZantuMix/out@/etc" }, "The update could not be unpacked." },
        { "a file below a link", { "ZantuMix/", newJson, "ZantuMix/in@.", "ZantuMix/in/x=through" }, "The update could not be unpacked." },
        // Each link of a chain stays inside as text; followed on the disk, the second leaves.
        { "a chain of links out", { "ZantuMix/", newJson, "ZantuMix/U@..", "ZantuMix/A@U/../x" }, "The update could not be unpacked." },
        // Inside what was unpacked but outside the program's folder, which alone is staged.
        { "a link beside the program", { "ZantuMix/", newJson, "sibling/", "sibling/y=beside", "ZantuMix/out@../sibling" }, "The update could not be unpacked." },
        { "the program folder a link", { "other/", "other/release.json={\"app\": \"zantumix\", \"version\": \"2.6.0\"}", "ZantuMix@other" }, "The update does not contain ZantuMix." },
        { "another folder name", { "Other/", "Other/release.json={\"app\": \"zantumix\", \"version\": \"2.6.0\"}" }, "The update does not contain ZantuMix." },
        { "another application", { "ZantuMix/", "ZantuMix/release.json={\"app\": \"other\", \"version\": \"2.6.0\"}" }, "The update is for another application." },
        { "no release file", { "ZantuMix/", "ZantuMix/zantumix=x" }, "The update is for another application." },
        { "another version", { "ZantuMix/", "ZantuMix/release.json={\"app\": \"zantumix\", \"version\": \"2.6.1\"}" }, "The version inside the update is not the announced one." },
        { "2.6 for 2.6.0", { "ZantuMix/", "ZantuMix/release.json={\"app\": \"zantumix\", \"version\": \"2.6\"}" }, nullptr },
    };
    for (const auto& c : cases)
    {
        // Every row reuses the same file names, so leftovers go first: the archive must be fetched
        // anew, and a staged folder found afterwards can only come from this row.
        archive().deleteFile();
        staged().deleteRecursively();
        // Announces the bad archive with its true size and digest, so it passes the download check
        // and reaches the unpacking and release checks.
        offer (c.entries);
        const auto o = runJob();
        if (c.error == nullptr)
        {
            // Reached by "2.6 for 2.6.0": a missing last part counts as zero, and the staged
            // folder is still named after the announced 2.6.0.
            EXPECT_EQ (o.error, "") << c.what;
            EXPECT_TRUE (staged().isDirectory()) << c.what;
        }
        else
        {
            EXPECT_EQ (o.error, c.error) << c.what;
            EXPECT_FALSE (staged().exists()) << c.what;
        }
        EXPECT_EQ (updatetest::treeDigest (install), before) << c.what;
        // Where ../x would land if the archive were unpacked directly in data/Updates/Duvu;
        // ZantuMix/../../x reduces to the same path. The next check covers the entry with an
        // absolute name.
        EXPECT_FALSE (prefix.getChildFile ("data/Updates/x").exists()) << c.what;
        EXPECT_FALSE (juce::File ("/tmp/zantu-update-absolute").exists()) << c.what;
    }

    // The running copy must name its application itself.
    install.getChildFile ("release.json").deleteFile();
    // This archive is a good one, so the refusal comes from the installed copy, which has lost its
    // release.json. Only the error is compared, as the last row's staged folder is still on disk.
    offer ({ "ZantuMix/", newJson });
    EXPECT_EQ (runJob().error, "The update is for another application.");
}

TEST (UpdateRunProcess, OutputExitAndDeadline)
{
    juce::String out;
    EXPECT_TRUE (runProcess ({ "sh", "-c", "echo to-out; echo to-err >&2" }, &out));
    EXPECT_TRUE (out.contains ("to-out") && out.contains ("to-err")) << out;
    // A failing exit code still delivers the output, and it replaces the text of the previous call
    // instead of being added to it.
    EXPECT_FALSE (runProcess ({ "sh", "-c", "echo failed; exit 3" }, &out));
    EXPECT_EQ (out.trim(), "failed");
    EXPECT_FALSE (runProcess ({ "/nonexistent/program" }, nullptr));

    // A child that keeps its output open is killed at the deadline, not waited for.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (runProcess ({ "sleep", "30" }, &out, nullptr, 300));
    // The deadline is 300 ms and the child would run for 30 s; a limit of 5 s tells the two apart
    // even on a slow machine.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
}

TEST_F (UpdateRunThreads, StopEndsAHangingDownloadAtOnceAndStagesNothing)
{
    offer ({ "ZantuMix/", "ZantuMix/release.json={\"app\": \"zantumix\", \"version\": \"2.6.0\"}" }, "hang");
    std::atomic<bool> stop { false };
    std::atomic<bool> finished { false };
    // A plain object written by the worker; it may be read only after join(), which orders that
    // write before the checks below.
    Outcome o;
    std::thread worker ([&]
                        {
                            Hooks hooks;
                            hooks.stop = &stop;
                            o = run (job, hooks);
                            finished = true; });
    // Wait for the request to arrive, then ask the run to stop.
    for (int i = 0; i < 1000 && server.requests().isEmpty(); ++i)
        juce::Thread::sleep (10);
    // The stop has to hit a download in progress; set before any request arrived, it would not
    // show that a hanging transfer can be interrupted.
    ASSERT_FALSE (server.requests().isEmpty());
    const auto askedAt = juce::Time::getMillisecondCounterHiRes();
    stop = true;
    worker.join();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - askedAt, 1000.0);
    EXPECT_TRUE (finished.load());
    EXPECT_EQ (o.error, "Cancelled.");
    EXPECT_FALSE (staged().exists());
    EXPECT_FALSE (archive().exists());
}

TEST (UpdateRunProcessThreads, AStopEndsARunningChildProcess)
{
    std::atomic<bool> stop { false };
    std::thread stopper ([&]
                         {
                             juce::Thread::sleep (100);
                             stop = true; });
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // The flag is raised after about 100 ms, long before the child's 30 s are over. A stopped
    // child is reported as false, just like a failed one.
    EXPECT_FALSE (runProcess ({ "sleep", "30" }, nullptr, &stop));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
    stopper.join();
}
