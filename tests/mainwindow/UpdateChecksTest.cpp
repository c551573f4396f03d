// The main window's update checks: the 24-hour gate on a fake clock, what is
// remembered in the settings, the notice, and the fallback to the web
// manifest, against the local HTTPS server of the update tests.

#include "MainFixture.h"
#include "mainwindow/HelpMenu.h"
#include "tests/update/UpdateTestSupport.h"

namespace
{
// Fixture that runs update checks through a real main window while replacing what the checks
// depend on: the clock, the accepted keys, the install folder, the program launcher and the
// message box. Tests publish manifests as files on the server, start a check, then read the
// outcome from the settings, the notice label, boxMessages and launched.
struct UpdateChecks : MainFixture
{
    std::unique_ptr<updatetest::Server> server;
    updatetest::Signer signer;
    std::vector<juce::String> boxMessages;
    juce::StringArray launched;
    // Fixed time in milliseconds that updateClock returns, so a stored check time equals exactly
    // this value and ages such as nowMs - 86400000 are exact.
    static constexpr juce::int64 nowMs = 1790000000000;

    void SetUp() override
    {
        MainFixture::SetUp();
        server = std::make_unique<updatetest::Server>();
        ASSERT_TRUE (server->started());
        main = std::make_unique<MainComponent>();
        main->update.updateClock = []
        { return nowMs; };
        // Only the fixture's own signer is listed, which lets the manifests written by
        // publishSigned verify.
        main->update.updateKeys = { signer.publicHex() };
        auto install = home->root().getChildFile ("opt/ZantuMix");
        // create() also makes the missing parent folders, which the write on the next line needs.
        install.getChildFile ("release.json").create();
        // This is the running version that the boxes quote and that published versions are
        // compared with: 2.6.0 is newer, 2.5.4 is up to date.
        install.getChildFile ("release.json").replaceWithText (R"({"app": "zantumix", "version": "2.5.4"})");
        main->update.runningInstallFolder = install;
        // Records the command and reports success, so no browser is started.
        main->update.urlLauncher = [this] (const juce::StringArray& argv)
        {
            launched = argv;
            return true;
        };
        pointAt (server->base());
        // Keeps the text and drops the callback, so a box is never answered and no follow-up
        // action runs.
        main->update.otaFlow().showBox = [this] (const juce::MessageBoxOptions& o, std::function<void (int)>)
        { boxMessages.push_back (o.getMessage()); };
    }

    void TearDown() override
    {
        // The window goes first because its settings point at the server and its hooks capture
        // this fixture.
        main.reset();
        server.reset();
        MainFixture::TearDown();
    }

    juce::PropertiesFile& settings() { return *main->appProperties; }

    // One server plays both roles; the signed manifest and the web manifest are told apart by
    // their paths alone.
    void pointAt (const juce::String& base)
    {
        settings().setValue ("updateServer", base);
        settings().setValue ("updateWebSite", base);
    }

    void publishSigned (const juce::String& version)
    {
        auto f = server->root().getChildFile ("v1/zantumix-duvu/linux-x86_64/stable/latest.json");
        f.create();
        f.replaceWithText (updatetest::signedManifest (signer, juce::var (updatetest::releasePayload (version, server->base()).get())));
    }

    void publishWeb (const juce::String& json)
    {
        auto f = server->root().getChildFile ("zantu/update");
        f.create();
        f.replaceWithText (json);
    }

    /** Runs a check and waits until the window has settled its outcome (a box or the stored time). */
    void checkAndWait (bool manual, std::function<bool()> done)
    {
        main->update.checkForUpdates (manual);
        ASSERT_TRUE (testkit::pumpUntil (done, 20000));
    }
};
} // namespace

TEST_F (UpdateChecks, TheAutomaticCheckAsksTheServerAtMostOnceADay)
{
    // The gate is 24 * 60 * 60 * 1000 = 86,400,000 ms: one millisecond less blocks the request,
    // the exact value allows it. A time in the future or an unusable value must not block checks.
    // The last row is old enough to ask, so only the switched-off setting can stop it.
    const struct
    {
        const char* what;
        juce::String last;
        bool automatic;
        bool request;
    } cases[] = {
        { "86,399,999 ms ago", juce::String (nowMs - 86399999), true, false },
        { "86,400,000 ms ago", juce::String (nowMs - 86400000), true, true },
        { "in the future", juce::String (nowMs + 1000), true, true },
        { "never", "0", true, true },
        { "not a number", "soon", true, true },
        { "negative", "-5", true, true },
        { "automatic checks off", juce::String (nowMs - 86400000), false, false },
    };
    for (const auto& c : cases)
    {
        settings().setValue ("updateLastCheck", c.last);
        settings().setValue ("updateFound", "2.6.0");
        settings().setValue ("updateAuto", c.automatic);
        // Hiding the label and clearing the offer keeps an earlier row's announcement from
        // satisfying this one.
        main->widgets.updateNoticeLabel.setVisible (false);
        main->update.offeredUpdateVersion = {};
        // The counter runs on across rows, so only its increase is compared. It is read straight
        // after the call, without waiting for the check's outcome.
        const auto before = main->update.updateChecksStarted;
        main->update.checkForUpdates (false);
        EXPECT_EQ (main->update.updateChecksStarted - before, c.request ? 1 : 0) << c.what;
        if (! c.request && c.automatic)
        {
            // The remembered version is announced without asking the server.
            EXPECT_TRUE (main->widgets.updateNoticeLabel.isVisible()) << c.what;
            EXPECT_EQ (main->widgets.updateNoticeLabel.getText(), "Update available: 2.6.0  -  click to download") << c.what;
        }
        // With automatic checks off even the remembered 2.6.0 stays unannounced.
        if (! c.automatic)
        {
            EXPECT_FALSE (main->widgets.updateNoticeLabel.isVisible()) << c.what;
        }
    }
    // A skipped version is not announced from the cache either.
    settings().setValue ("updateAuto", true);
    // One second ago keeps the gate closed, so only the remembered 2.6.0 from the loop could bring
    // up the notice.
    settings().setValue ("updateLastCheck", juce::String (nowMs - 1000));
    settings().setValue ("updateSkipped", "2.6.0");
    main->widgets.updateNoticeLabel.setVisible (false);
    main->update.checkForUpdates (false);
    EXPECT_FALSE (main->widgets.updateNoticeLabel.isVisible());
    // The checks started in the loop finish in the background; this lets their requests reach the
    // server before teardown.
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return server->requests().size() >= 4; },
                                     20000));
}

TEST_F (UpdateChecks, AManualCheckFindingTheSkippedVersionClearsTheSkipAndOffersIt)
{
    publishSigned ("2.6.0");
    settings().setValue ("updateSkipped", "2.6.0");
    checkAndWait (true, [this]
                  { return ! boxMessages.empty(); });
    // The key itself must be gone, not merely hold an empty value.
    EXPECT_FALSE (settings().containsKey ("updateSkipped"));
    EXPECT_EQ (settings().getValue ("updateFound"), "2.6.0");
    EXPECT_EQ (settings().getValue ("updateLastCheck"), juce::String (nowMs));
    EXPECT_EQ (main->update.offeredUpdateVersion, "2.6.0");
    EXPECT_TRUE (main->widgets.updateNoticeLabel.isVisible());
    EXPECT_TRUE (boxMessages[0].startsWith ("Version 2.6.0 is available. You have version 2.5.4.")) << boxMessages[0];

    // The same release found by an automatic check is announced but not offered.
    boxMessages.clear();
    // Zero opens the gate again. It also makes the wait meaningful, since the manual check already
    // stored nowMs.
    settings().setValue ("updateLastCheck", "0");
    checkAndWait (false, [this]
                  { return settings().getValue ("updateLastCheck") == juce::String (nowMs); });
    EXPECT_TRUE (boxMessages.empty());
}

TEST_F (UpdateChecks, WithoutASignedReleaseTheWebManifestDecides)
{
    // No signed manifest (404): the web manifest's own entry is announced and remembered.
    publishWeb (R"({"platforms": {"linux": {"version": "v2.6.0", "released": "2026-01-10"}}, "notes": "New meters."})");
    checkAndWait (true, [this]
                  { return ! boxMessages.empty(); });
    EXPECT_EQ (main->widgets.updateNoticeLabel.getText(), "Update available: v2.6.0  -  click to download");
    EXPECT_EQ (settings().getValue ("updateFound"), "v2.6.0");
    EXPECT_EQ (boxMessages[0], "Version v2.6.0 is available (you have 2.5.4).\n\nNew meters.");

    // Up to date (the signed one is not newer): the notice goes, the box says so.
    publishSigned ("2.5.4");
    publishWeb (R"({"version": "2.5.4"})");
    boxMessages.clear();
    checkAndWait (true, [this]
                  { return ! boxMessages.empty(); });
    EXPECT_EQ (boxMessages[0], "You are using the latest version (2.5.4).");
    EXPECT_FALSE (main->widgets.updateNoticeLabel.isVisible());
    EXPECT_TRUE (main->update.offeredUpdateVersion.isEmpty());

    // Reachable but not usable, then no server at all.
    publishWeb (R"({"version": "2.6.0-beta"})");
    boxMessages.clear();
    checkAndWait (true, [this]
                  { return ! boxMessages.empty(); });
    EXPECT_EQ (boxMessages[0], "No update information is published yet. Please try again later.");
    // A web manifest that is not there (404) counts as unreachable, like no server at all.
    server->root().getChildFile ("zantu/update").deleteFile();
    boxMessages.clear();
    checkAndWait (true, [this]
                  { return ! boxMessages.empty(); });
    EXPECT_EQ (boxMessages[0], "Could not check for updates. Check your internet connection and try again.");
    // Moves both addresses, so the signed manifest is out of reach as well.
    pointAt ("https://127.0.0.1:1");
    boxMessages.clear();
    checkAndWait (true, [this]
                  { return ! boxMessages.empty(); });
    EXPECT_EQ (boxMessages[0], "Could not check for updates. Check your internet connection and try again.");
}

TEST_F (UpdateChecks, TheNoticeMenuSkipsItsVersionOrGoesToTheDownloadPage)
{
    // The offer is set by hand without a check, which leaves a version to skip but no signed
    // release behind it.
    main->update.offeredUpdateVersion = "2.6.0";
    main->widgets.updateNoticeLabel.setVisible (true);
    // No signed release to offer: the click opens the download page.
    main->update.handleUpdateNoticeResult (1);
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return ! launched.isEmpty(); },
                                     20000));
    EXPECT_EQ (launched, (juce::StringArray { "xdg-open", server->base() + "/download" }));
    // Result 2 stores the offered version as skipped, then hides the notice and clears the offer,
    // all before the call returns.
    main->update.handleUpdateNoticeResult (2);
    EXPECT_EQ (settings().getValue ("updateSkipped"), "2.6.0");
    EXPECT_FALSE (main->widgets.updateNoticeLabel.isVisible());
    EXPECT_TRUE (main->update.offeredUpdateVersion.isEmpty());
}
