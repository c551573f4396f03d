/*
 * Drives OtaFlow from an offer to an armed, withdrawn or failed install, against a local HTTPS
 * server and an install folder in a temporary prefix. The fixture replaces the flow's dialogs,
 * quit and callbacks with recorders, so a test reads boxes, statuses, pagesOpened and quits, and
 * plays the user by calling answer with a button's result. The download goes on in the background,
 * so tests pump the message loop until the next box or request appears. What gets armed lands in
 * PendingInstall's record, which outlives the flow and is cleared after each test.
 */
#include "update/ui/OtaFlow.h"

#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/PendingInstall.h"

#include <gtest/gtest.h>

namespace
{
struct Box
{
    juce::String title, message;
    juce::StringArray buttons;
    // Kept so that the test can press a button later; the flow goes on when this is called.
    std::function<void (int)> answer;
};

// A flow over an install folder in a temporary prefix and the local server,
// with the boxes it shows collected instead of shown.
struct OtaFlowBoxes : ::testing::Test
{
    // Declared first because install is initialised from it, and so destroyed last.
    testkit::TempDataFolder home;
    juce::File install = home.root().getChildFile ("opt/ZantuMix");
    updatetest::Server server;
    std::vector<Box> boxes;
    juce::StringArray statuses;
    int pagesOpened = 0, quits = 0;
    bool blocked = false;
    // Stands in for the save prompt; while empty, the flow's continuation runs at once.
    std::function<void (std::function<void()>)> beforeInstall;
    std::unique_ptr<OtaFlow> flow;
    Ota::Release release;

    void SetUp() override
    {
        ASSERT_TRUE (server.started());
        install.createDirectory();
        // Marks the folder as a replaceable program and gives the 2.5.4 that the offer box names;
        // without this file the flow shows the refusal box.
        install.getChildFile ("release.json").replaceWithText (R"({"app": "zantumix", "version": "2.5.4"})");
        makeFlow();
        const auto zip = server.root().getChildFile ("ZantuMix-2.6.0.zip");
        ASSERT_TRUE (updatetest::makeZip (zip, { "ZantuMix/", "ZantuMix/release.json={\"app\": \"zantumix\", \"version\": \"2.6.0\"}",
                                                 "ZantuMix/zantumix=" + juce::String::repeatedString ("new program ", 2000) }));
        release.ok = true;
        release.version = "2.6.0";
        release.fileName = "ZantuMix-2.6.0.zip";
        release.url = server.base() + "/slow/ZantuMix-2.6.0.zip";
        // Size and digest are taken from the real zip so that the download passes its checks;
        // single tests override them to change the box or make the run fail.
        release.size = zip.getSize();
        release.sha256 = UpdateRun::sha256OfFile (zip);
    }

    void TearDown() override
    {
        // The flow goes first, since its callbacks point into this fixture. The record is global,
        // so a copy armed by one test would otherwise still be armed in the next.
        flow.reset();
        installOnQuitRecord = {};
    }

    void makeFlow()
    {
        OtaFlow::Callbacks cb;
        cb.status = [this] (const juce::String& s)
        { statuses.add (s); };
        cb.beforeInstall = [this] (std::function<void()> next)
        {
            if (beforeInstall)
                beforeInstall (std::move (next));
            else
                next();
        };
        cb.blocked = [this]
        { return blocked; };
        cb.openDownloadPage = [this]
        { ++pagesOpened; };
        OtaFlow::Config config;
        // Tests hand a Release straight to offer, so no signed manifest has to be verified here.
        config.keys = {};
        config.updateFolder = home.root().getChildFile ("data/Updates/Duvu");
        config.currentApp = install;
        flow = std::make_unique<OtaFlow> ("Zantu Mix update", std::move (cb), std::move (config));
        // Returns at once without a choice, so the flow stands at the box until the test calls
        // answer.
        flow->showBox = [this] (const juce::MessageBoxOptions& o, std::function<void (int)> answer)
        {
            juce::StringArray buttons;
            for (int i = 0; i < o.getNumButtons(); ++i)
                buttons.add (o.getButtonText (i));
            boxes.push_back ({ o.getTitle(), o.getMessage(), buttons, std::move (answer) });
        };
        flow->quit = [this]
        { ++quits; };
    }

    /** Answers the last box with a button's result (its place from 1; the last button gives 0). */
    void answer (int result)
    {
        ASSERT_FALSE (boxes.empty());
        // A copy, because the handler may show another box, and the push_back can move the
        // vector's elements while the handler runs. It also lets a test answer the same box more
        // than once.
        auto handler = boxes.back().answer;
        handler (result);
    }

    // The unpacked update lies beside the install folder: for opt/ZantuMix it is
    // opt/.ZantuMix.update-2.6.0.
    juce::File staged() const { return install.getSiblingFile (".ZantuMix.update-2.6.0"); }

    /** Accepts the offer and waits for the install question. */
    void downloadToTheQuestion()
    {
        flow->offer (release);
        ASSERT_EQ (boxes.size(), 1u);
        answer (1);
        // A failed run shows a second box too, so the count alone does not prove success; callers
        // check the box's text or buttons.
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return boxes.size() == 2; },
                                         30000));
    }
};

// Adds nothing to the fixture; it gives its tests a suite name of their own, by which they can be
// selected.
struct OtaFlowThreads : OtaFlowBoxes
{
};
} // namespace

TEST (OtaFlowWords, SizeInWords)
{
    // Units step by 1024: 1023 stays in bytes, and 50647859 / 1048576 is 48.30, shown as 48.3 MB.
    // Only 1 takes the singular.
    const struct
    {
        juce::int64 bytes;
        const char* words;
    } cases[] = { { 1, "1 byte" }, { 0, "0 bytes" }, { 1023, "1023 bytes" }, { 1024, "1.0 KB" }, { 50647859, "48.3 MB" }, { (juce::int64) 1610612736, "1.5 GB" } };
    for (const auto& c : cases)
        EXPECT_EQ (OtaFlow::sizeInWords (c.bytes), c.words) << c.bytes;
}

TEST_F (OtaFlowBoxes, TheOfferBoxSaysWhatIsOffered)
{
    release.size = 50647859;
    release.required = true;
    release.notes = "Faster meters.";
    flow->offer (release);
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Software Update");
    EXPECT_EQ (boxes[0].message,
               "Version 2.6.0 is available. You have version 2.5.4.\nThe download is 48.3 MB.\n\nThis update is required.\n\nFaster meters.");
    EXPECT_EQ (boxes[0].buttons, (juce::StringArray { "Download and Install", "Cancel" }));
    answer (0);
    EXPECT_FALSE (flow->isDownloading());

    // Nothing for an invalid release or while remote help is on.
    release.ok = false;
    flow->offer (release);
    // Set back first, so that the next offer is held back by blocked alone.
    release.ok = true;
    blocked = true;
    flow->offer (release);
    EXPECT_EQ (boxes.size(), 1u);
}

TEST_F (OtaFlowBoxes, AProgramThatCannotBeReplacedGetsTheRefusalBox)
{
    install.getChildFile ("release.json").deleteFile(); // a build tree
    flow->offer (release);
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].buttons, (juce::StringArray { "Open Page", "Cancel" }));
    EXPECT_TRUE (boxes[0].message.startsWith ("Zantu Mix cannot replace itself where it is now."));
    answer (1);
    EXPECT_EQ (pagesOpened, 1);
    EXPECT_FALSE (flow->isDownloading());
    // The refusal comes before anything is fetched.
    EXPECT_TRUE (server.requests().isEmpty());
}

TEST_F (OtaFlowBoxes, DownloadThenWhenIQuitArmsTheStagedCopy)
{
    downloadToTheQuestion();
    // The percentages in between depend on timing, so only the first and last statuses are
    // compared.
    ASSERT_TRUE (statuses.size() >= 2);
    EXPECT_EQ (statuses[0], "Downloading update 0 %");
    EXPECT_EQ (statuses[statuses.size() - 1], "Update ready: version 2.6.0");
    EXPECT_EQ (boxes[1].buttons, (juce::StringArray { "Restart Now", "When I Quit", "Cancel" }));
    EXPECT_EQ (boxes[1].message, "Version 2.6.0 is ready. It is installed when Zantu Mix closes; the present version is kept.");
    EXPECT_TRUE (staged().isDirectory());

    answer (2);
    ASSERT_TRUE (PendingInstall::isArmed());
    EXPECT_EQ (PendingInstall::record().newBundlePath, staged().getFullPathName());
    EXPECT_EQ (PendingInstall::record().installedBundlePath, install.getFullPathName());
    EXPECT_FALSE (PendingInstall::record().relaunch);
    EXPECT_EQ (quits, 0);

    // Offered again while armed: the question again, no download; Cancel withdraws.
    const auto requests = server.requests().size();
    flow->offer (release);
    ASSERT_EQ (boxes.size(), 3u);
    EXPECT_EQ (boxes[2].buttons[1], "When I Quit");
    // Emptied so that the comparison below sees just what Cancel reports: one empty status, which
    // takes the notice away.
    statuses.clear();
    answer (0);
    EXPECT_FALSE (PendingInstall::isArmed());
    EXPECT_EQ (statuses, juce::StringArray (""));
    EXPECT_EQ (server.requests().size(), requests);
}

TEST_F (OtaFlowBoxes, RestartNowArmsARelaunchAndQuitsUnlessTheSavePromptIsCancelled)
{
    downloadToTheQuestion();
    // The continuation is dropped uncalled, so neither arming nor quitting may happen before it
    // runs.
    beforeInstall = [] (std::function<void()>) {}; // the user cancels the save prompt
    answer (1);
    EXPECT_FALSE (PendingInstall::isArmed());
    EXPECT_EQ (quits, 0);

    beforeInstall = {};
    // The install question is still the last box, so this presses Restart Now on it again.
    answer (1);
    ASSERT_TRUE (PendingInstall::isArmed());
    EXPECT_TRUE (PendingInstall::record().relaunch);
    EXPECT_EQ (quits, 1);

    // While remote help is on, Restart Now acts as Cancel.
    blocked = true;
    answer (1);
    EXPECT_FALSE (PendingInstall::isArmed());
    EXPECT_EQ (quits, 1);
}

TEST_F (OtaFlowBoxes, AFailedRunShowsItsSentenceAndRestoresTheNotice)
{
    // Has a digest's length but is not the zip's, so the transfer completes and the check after it
    // fails.
    release.sha256 = juce::String::repeatedString ("0", 64);
    flow->offer (release);
    answer (1);
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return boxes.size() == 2; },
                                     30000));
    EXPECT_EQ (boxes[1].message, "The downloaded file is not the announced one.");
    EXPECT_EQ (boxes[1].buttons, juce::StringArray ("OK"));
    EXPECT_EQ (statuses[statuses.size() - 1], "");
    EXPECT_FALSE (staged().exists());
    EXPECT_FALSE (PendingInstall::isArmed());
}

TEST_F (OtaFlowThreads, ASecondOfferWhileDownloadingOnlySaysSoAndQuittingMidDownloadIsQuick)
{
    release.url = server.base() + "/hang/ZantuMix-2.6.0.zip";
    flow->offer (release);
    answer (1);
    ASSERT_TRUE (flow->isDownloading());
    // Waits until the server has the request, so that the second offer and the reset fall in the
    // middle of a transfer.
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return ! server.requests().isEmpty(); },
                                     10000));
    flow->offer (release);
    EXPECT_EQ (boxes.size(), 1u);
    EXPECT_EQ (statuses[statuses.size() - 1], "The update is already being downloaded.");

    const auto started = juce::Time::getMillisecondCounterHiRes();
    // The download is still unfinished here, so destroying the flow must abandon it instead of
    // waiting for its end.
    flow.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
    // Runs calls posted before the flow went away; none of them may show a box or arm an install
    // now.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (boxes.size(), 1u);
    EXPECT_FALSE (staged().exists());
    EXPECT_FALSE (PendingInstall::isArmed());
}
