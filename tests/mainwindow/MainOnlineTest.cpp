// The online client in the main window: made quietly at start-up when a
// sign-in is kept, once, with the room audio bridge installed and cut again;
// the change callback turning the room's members into channel inputs; the
// rooms dock and the account button's host.

#include "MainFixture.h"
#include "tests/support/StripControls.h"

#include "common/base/DataFolders.h"
#include "document/RemoteHelpGate.h"
#include "engine/core/RoomBridge.h"
#include "online/ui/rooms/OrvixLinkBell.h"
#include "platform/A11y.h"
#include "platform/SecretStore.h"

#include <cstdlib>

namespace
{
/** Without a session bus: the sign-in is kept in the owner-only file the tests write, never
    in the keyring of the desktop the tests run on. */
struct MainOnline : MainFixture
{
    // The variable goes before the base fixture is set up, so that what it builds already finds no
    // bus.
    void SetUp() override
    {
        const char* named = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
        hadBus = named != nullptr;
        // The text is copied because the pointer from getenv may no longer be valid once the
        // variable is removed.
        savedBus = hadBus ? named : "";
        ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");
        MainFixture::SetUp();
    }
    // The base is torn down while the bus is still hidden, and the address comes back last. A
    // variable that was not set before stays unset instead of becoming an empty one.
    void TearDown() override
    {
        MainFixture::TearDown();
        if (hadBus)
            ::setenv ("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
    }
    bool hadBus = false;
    std::string savedBus;
};

/** A main window laid out, with its announcements recorded. */
struct MainDock : MainOnline
{
    // The sink is installed after the window is built and sized, so what is said during
    // construction is not recorded.
    void SetUp() override
    {
        MainOnline::SetUp();
        main = std::make_unique<MainComponent>();
        main->setSize (1200, 800);
        A11y::setSink (&sink);
        previousQuery = A11y::setForegroundQuery ([]
                                                  { return true; });
    }
    // The base goes first, with the sink still in place to take late announcements. The sink is a
    // member of the fixture and must be unhooked before the fixture is destroyed.
    void TearDown() override
    {
        MainOnline::TearDown();
        A11y::setForegroundQuery (previousQuery);
        A11y::setSink (nullptr);
    }
    // The spoken texts in order, without the entries' other fields, so that a test can compare a
    // complete list and notice an extra announcement.
    juce::StringArray said() const
    {
        juce::StringArray texts;
        for (const auto& e : sink.entries)
            texts.add (e.text);
        return texts;
    }
    A11y::RecordingSink sink;
    A11y::ForegroundQuery previousQuery = nullptr;
};

/** A client whose room the test fills, on no library handle. */
struct RoomClient : OrvixLinkClient
{
    // Pairs of a member's id and name. Changing them has no effect until orvixChanged() reads
    // them.
    std::vector<std::pair<int, juce::String>> members;
    std::vector<std::pair<int, juce::String>> roomPeers() override { return members; }
};
} // namespace

TEST_F (MainOnline, no_kept_sign_in_starts_no_client)
{
    main = std::make_unique<MainComponent>();
    main->online.startOnline();
    // The session is made in any case because it is what knows whether a sign-in is kept; client
    // and bridge wait for one.
    ASSERT_NE (main->online.orvixSession, nullptr);
    EXPECT_FALSE (main->online.orvixSession->signedIn());
    EXPECT_EQ (main->online.orvixClient, nullptr);
    EXPECT_EQ (RoomBridge::get().context.load(), nullptr);
}

TEST_F (MainOnline, a_kept_sign_in_starts_the_client_quietly_once_and_the_quit_cuts_its_bridge)
{
    const auto folder = makeDataFolders().libraryFolder;
    // The token has to lie in the store before startOnline() looks for it.
    ASSERT_TRUE (platform::SecretStore::inFolder (folder, "orvixlink-refresh-token")->store ("kept-refresh-token"));
    main = std::make_unique<MainComponent>();
    main->online.startOnline();
    ASSERT_NE (main->online.orvixClient, nullptr);
    // Kept as a plain pointer to tell later whether the client is still the same object.
    auto* client = main->online.orvixClient.get();
    EXPECT_TRUE (client->state().signedIn);
    // The call returns true for a client that exists already and must not replace it, since the
    // bridge holds its address.
    EXPECT_TRUE (main->online.ensureOrvixClient (false));
    EXPECT_EQ (main->online.orvixClient.get(), client) << "a second call only answers";
    // The bridge is shared by the whole program and outlives the window, so this reference may
    // still be read after main is gone.
    auto& bridge = RoomBridge::get();
    EXPECT_EQ (bridge.context.load(), client);
    EXPECT_NE (bridge.push.load(), nullptr);
    EXPECT_NE (bridge.pull.load(), nullptr);

    // The client's log is written beside the token, in the same library folder.
    const auto log = folder.getChildFile ("OrvixLink.log").loadFileAsString();
    EXPECT_TRUE (log.contains ("  ==== Zantu Mix 2.5.4 Linux")) << log;
    EXPECT_TRUE (log.contains (" | liborvixlink 1.0.18 | zantumix-duvu/2.5.4 | config rate 48000"));
    EXPECT_TRUE (log.contains ("  orvixlink_create ok"));

    main.reset();
    // The three pointers have to be cleared together with the window; one left behind would lead
    // to a destroyed client.
    EXPECT_EQ (bridge.context.load(), nullptr);
    EXPECT_EQ (bridge.push.load(), nullptr);
    EXPECT_EQ (bridge.pull.load(), nullptr);
    // The log is read again so that the lines written while closing are searched too: the token
    // must not appear in any of them.
    EXPECT_FALSE (folder.getChildFile ("OrvixLink.log").loadFileAsString().contains ("kept-refresh-token"));
}

TEST_F (MainOnline, room_members_become_inputs_when_the_room_changes)
{
    main = std::make_unique<MainComponent>();
    auto owned = std::make_unique<RoomClient>();
    // Ownership moves to the window on the next line; this pointer lets the test fill the room for
    // as long as the window keeps the client.
    auto* room = owned.get();
    main->online.orvixClient = std::move (owned);
    auto* strip = main->mixer.strips[0];
    // A member counts as listed when the strip's input box has an item with its id.
    auto listed = [strip] (int id)
    { return StripControls::inputBox (*strip).indexOfItemId (id) >= 0; };

    room->members = { { 2, "Ayu" } };
    room->mutableState().inRoom = true;
    room->mutableState().privateMode = true;
    // Called by hand in place of the client's change callback, after the complete state has been
    // set.
    main->online.orvixChanged();
    EXPECT_TRUE (RoomBridge::get().privateMode.load());
    // A member's input has the id 0x58000000 plus the member's id, so member 2 becomes 0x58000002.
    EXPECT_TRUE (listed (0x58000002));
    // The signature joins id and name of the members, one "id:name;" for each.
    EXPECT_EQ (main->online.roomPeersSignature, "2:Ayu;");

    room->members.clear();
    // privateMode stays true in the state on purpose: leaving the room alone has to switch it off
    // in the bridge.
    room->mutableState().inRoom = false;
    main->online.orvixChanged();
    EXPECT_FALSE (RoomBridge::get().privateMode.load()) << "private listening only counts in a room";
    EXPECT_FALSE (listed (0x58000002));
    main.reset();
}

namespace
{
struct SilentBell : platform::BellPlayer
{
    int rings = 0;
    // Counts the ring and plays nothing, so a test can check how often the bell was asked to
    // sound.
    void play (const juce::File&, float) override { ++rings; }
};

/** A main window with a client made from a kept sign-in, the bell on a silent player. */
struct MainNotices : MainOnline
{
    // The silent player and the token are in place before the window exists, so the client starts
    // from the kept sign-in and a ring at that moment is counted too.
    void SetUp() override
    {
        MainOnline::SetUp();
        previous = OrvixLinkBell::setPlayer (&bell);
        ASSERT_TRUE (platform::SecretStore::inFolder (makeDataFolders().libraryFolder, "orvixlink-refresh-token")->store ("kept-refresh-token"));
        main = std::make_unique<MainComponent>();
        main->setSize (1200, 800);
        main->online.startOnline();
        ASSERT_NE (main->online.orvixClient, nullptr);
    }
    // The window's fixture ends first. The bell is a member here, so the previous player has to
    // return before the bell is destroyed.
    void TearDown() override
    {
        MainOnline::TearDown();
        OrvixLinkBell::setPlayer (previous);
    }
    // Needs a client; SetUp asserts that there is one.
    OrvixLinkModel::State& state() { return main->online.orvixClient->mutableState(); }
    SilentBell bell;
    platform::BellPlayer* previous = nullptr;
};
} // namespace

TEST_F (MainNotices, the_client_gets_one_hidden_banner_that_takes_its_row_under_the_top_strip)
{
    // The banner is made along with the client and waits hidden in the panel table.
    auto* banner = main->panels[PanelNames::invitationBanner].get();
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (banner->getParentComponent(), main.get());
    EXPECT_FALSE (banner->isVisible());
    EXPECT_TRUE (main->online.ensureOrvixClient (false));
    EXPECT_EQ (main->panels[PanelNames::invitationBanner].get(), banner) << "a second call makes no second banner";

    const int contentTop = main->frameContentArea().getY();
    OrvixLinkModel::Invitation invitation;
    invitation.key = invitation.link = "https://orvix.link/i/1";
    invitation.fromName = "Ayu";
    // Expiry is a value of the millisecond counter. Thirty seconds ahead keeps the invitation
    // valid for the length of the test.
    invitation.expiresAt = juce::Time::getMillisecondCounter() + 30000;
    state().invitations.push_back (invitation);
    // tick() is called directly, so the test does not wait for the banner's own timer.
    banner->tick();
    EXPECT_TRUE (banner->isVisible());
    // The banner takes the 26 pixels below the top row, which moves the content's start from 32 to
    // 58.
    EXPECT_EQ (banner->getBounds(), juce::Rectangle<int> (0, 32, 1200, 26));
    EXPECT_EQ (main->frameContentArea().getY(), contentTop + 26) << "the content moves down by the banner";
    EXPECT_EQ (bell.rings, 1);

    state().invitations.clear();
    // With no invitation left the same tick hides the banner and gives its row back.
    banner->tick();
    EXPECT_FALSE (banner->isVisible());
    EXPECT_EQ (main->frameContentArea().getY(), contentTop);
}

TEST_F (MainNotices, the_still_here_prompt_covers_the_window_once_and_goes_when_the_question_does)
{
    main->online.orvixChanged();
    EXPECT_EQ (main->panels[PanelNames::stillHerePrompt], nullptr) << "no question, no prompt";

    // A deadline other than 0 is the question; 0 means that none is open.
    state().stillHereDeadline = juce::Time::getMillisecondCounter() + 60000;
    main->online.orvixChanged();
    auto* prompt = main->panels[PanelNames::stillHerePrompt].get();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getParentComponent(), main.get());
    // The prompt covers the rows too, not just the content area between them.
    EXPECT_EQ (prompt->getBounds(), main->getLocalBounds());
    EXPECT_TRUE (prompt->isVisible());
    main->online.orvixChanged();
    EXPECT_EQ (main->panels[PanelNames::stillHerePrompt].get(), prompt) << "a second question makes no second prompt";

    state().stillHereDeadline = 0;
    // orvixChanged() is not called here: the prompt has to notice by itself that the deadline is
    // gone, while the message loop runs.
    EXPECT_TRUE (testkit::pumpUntil ([this]
                                     { return main->panels[PanelNames::stillHerePrompt] == nullptr; },
                                     10000));
}

TEST_F (MainNotices, shutdown_with_the_prompt_and_the_banner_shown_leaves_nothing_behind)
{
    OrvixLinkModel::Invitation invitation;
    invitation.key = invitation.link = "L1";
    invitation.expiresAt = juce::Time::getMillisecondCounter() + 30000;
    state().invitations.push_back (invitation);
    // Banner and prompt are both brought up first, so that the window is destroyed with the two
    // still in its panel table.
    main->panels[PanelNames::invitationBanner]->tick();
    state().stillHereDeadline = juce::Time::getMillisecondCounter() + 60000;
    main->online.orvixChanged();
    ASSERT_NE (main->panels[PanelNames::stillHerePrompt], nullptr);
    ASSERT_TRUE (main->panels[PanelNames::invitationBanner]->isVisible());

    // Continue posts the prompt's close; the window goes before it runs.
    main->panels[PanelNames::stillHerePrompt]->stay();
    main.reset();
    // The posted close is delivered after prompt and window are destroyed, so it has to find out
    // that they are gone and do nothing.
    EXPECT_TRUE (testkit::pumpPostedCalls());
}

TEST_F (MainOnline, the_supporter_window_opens_once_for_a_client_and_never_while_remote_help_is_on)
{
    main = std::make_unique<MainComponent>();
    // The supporter's window needs a client to work on, so without one the call has no effect.
    main->online.remoteHelpMirrorStarted();
    EXPECT_EQ (main->panels[PanelNames::supportWindow], nullptr) << "no client";

    main->online.orvixClient = std::make_unique<RoomClient>();
    // The gate is shared by the whole program. It is switched off again right after the call,
    // before the checks, so that the following calls and tests find it off.
    auto& gate = OrvixLinkHelp::gate();
    gate.on = true;
    main->online.remoteHelpMirrorStarted();
    gate.on = false;
    EXPECT_EQ (main->panels[PanelNames::supportWindow], nullptr) << "this computer is being helped";

    main->online.remoteHelpMirrorStarted();
    ASSERT_NE (main->panels[PanelNames::supportWindow], nullptr);
    auto* window = main->panels[PanelNames::supportWindow].get();
    EXPECT_TRUE (window->isVisible());
    // Closing hides the window but keeps it in the panel table, which is why the pointer stays
    // usable below.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());

    // This way in asks whether the account may give help, and a client without a library handle
    // may not. The call after it shows the window without that question.
    main->online.openRemoteSupport();
    EXPECT_FALSE (window->isVisible()) << "a client whose account may not help opens nothing";
    main->online.remoteHelpMirrorStarted();
    EXPECT_EQ (main->panels[PanelNames::supportWindow].get(), window) << "the one window is kept and shown again";
    EXPECT_TRUE (window->isVisible());
}

TEST_F (MainDock, quiet_docking_changes_no_tab_no_fold_and_the_loud_one_brings_it_forward)
{
    // The bar is folded and put on another panel first, so that a change made by quiet docking
    // would show.
    main->docks.updateRightBarDivider (true);
    main->rightBar.requestedPanel = 1;
    // Folding may have been announced; the list is emptied so that it holds what docking says.
    sink.entries.clear();

    // The first argument shows or hides the dock, the second makes it quiet. Quiet still builds
    // client and panel and stores the setting, but leaves tab, fold and speech alone.
    main->online.setOrvixDock (true, true);
    ASSERT_NE (main->online.orvixClient, nullptr) << "the panel is built on a client";
    ASSERT_NE (main->panels[PanelNames::roomsPanel], nullptr);
    auto* panel = main->panels[PanelNames::roomsPanel].get();
    EXPECT_EQ (main->rightBar.linkPanel, panel);
    EXPECT_EQ (panel->getParentComponent(), &main->rightBar);
    EXPECT_EQ (main->rightBar.requestedPanel, 1);
    EXPECT_TRUE (main->docks.rightBarCollapsed);
    EXPECT_TRUE (said().isEmpty());
    // The default given is the opposite of the expected value, so a missing entry would fail the
    // check.
    EXPECT_TRUE (main->appProperties->getBoolValue ("orvixDockShown", false));

    main->online.setOrvixDock (true, false);
    EXPECT_EQ (main->panels[PanelNames::roomsPanel].get(), panel) << "an open dock keeps its panel";
    // The rooms tab is panel 2. The loud call also unfolds the bar and stores that, since a tab in
    // a folded bar could not be seen.
    EXPECT_EQ (main->rightBar.requestedPanel, 2);
    EXPECT_FALSE (main->docks.rightBarCollapsed);
    EXPECT_FALSE (main->docks.rightBarDivider.folded);
    EXPECT_EQ (main->docks.rightBarDivider.getTitle(), "Sample Pads panel width");
    EXPECT_FALSE (main->appProperties->getBoolValue ("rightBarCollapsed", true));
    EXPECT_EQ (said(), juce::StringArray ({ "Orvix Link tab shown" }));
}

TEST_F (MainDock, the_marker_follows_attention_changes_only_and_hiding_destroys_the_panel)
{
    main->online.setOrvixDock (true, false);
    ASSERT_NE (main->panels[PanelNames::roomsPanel], nullptr);
    auto& bar = main->rightBar;
    // A copy of the callback that the window gave the panel; calling it plays the panel's part.
    auto attention = main->panels[PanelNames::roomsPanel]->onAttention;
    ASSERT_NE (attention, nullptr);

    for (int i = 0; i < 10; ++i)
        attention (true);
    // Ten equal reports cause one repaint, because the marker is redrawn when the value changes
    // and not on each report.
    EXPECT_EQ (main->online.dockMarkRepaints, 1);
    EXPECT_TRUE (bar.linkBadge);
    EXPECT_EQ (bar.linkBadgeText, "An invitation or a friend request is waiting");
    EXPECT_EQ (bar.linkTab.getDescription(), bar.linkBadgeText);
    for (int i = 0; i < 10; ++i)
        attention (false);
    EXPECT_EQ (main->online.dockMarkRepaints, 2);
    EXPECT_FALSE (bar.linkBadge);
    EXPECT_TRUE (bar.linkBadgeText.isEmpty());

    // The marker is switched on again, so that its absence after hiding is a result of hiding.
    attention (true);
    sink.entries.clear();
    // A SafePointer turns null when its component is deleted, which proves that the panel was
    // destroyed and not merely hidden.
    juce::Component::SafePointer<juce::Component> panel (main->panels[PanelNames::roomsPanel].get());
    auto* client = main->online.orvixClient.get();
    main->online.setOrvixDock (false, false);
    EXPECT_EQ (panel, nullptr);
    EXPECT_EQ (bar.linkPanel, nullptr);
    EXPECT_FALSE (bar.linkBadge) << "the marker goes with the panel";
    EXPECT_EQ (main->online.orvixClient.get(), client) << "the client stays";
    EXPECT_FALSE (main->appProperties->getBoolValue ("orvixDockShown", true));
    EXPECT_EQ (said(), juce::StringArray ({ "Orvix Link tab hidden" }));
    // The panel was destroyed, so a new one is built, while the client and its connection state
    // carry over.
    main->online.setOrvixDock (true, true);
    EXPECT_NE (main->panels[PanelNames::roomsPanel].get(), nullptr) << "showing again builds a new panel on the same client";
    EXPECT_EQ (main->online.orvixClient.get(), client);
}

TEST_F (MainDock, start_up_reopens_an_open_dock_quietly)
{
    // Stored by hand as if an earlier run had ended with the dock open.
    main->appProperties->setValue ("orvixDockShown", true);
    main->online.startOnline();
    EXPECT_TRUE (main->online.orvixDockShown);
    ASSERT_NE (main->panels[PanelNames::roomsPanel], nullptr);
    EXPECT_NE (main->online.orvixClient, nullptr) << "the dock makes the client even without a sign-in";
    // The dock is reopened behind the current tab: starting the program must not bring it forward
    // or speak.
    EXPECT_NE (main->rightBar.requestedPanel, 2);
    EXPECT_TRUE (said().isEmpty());
}

TEST_F (MainDock, the_account_host_reads_the_session_the_client_and_the_updates)
{
    // The account button asks through these functions each time, so the checks below can change
    // the state and read the answer without rebuilding anything.
    auto& host = main->widgets.accountButton.host;
    EXPECT_EQ (host.state(), 0) << "no session";
    EXPECT_EQ (main->widgets.accountButton.currentText(), "Sign in");

    const auto folder = makeDataFolders().libraryFolder;
    ASSERT_TRUE (platform::SecretStore::inFolder (folder, "orvixlink-refresh-token")->store ("kept-refresh-token"));
    // This makes the session without a client, which is the state between 0 and a connected
    // account.
    main->online.ensureOrvixSession();
    EXPECT_EQ (host.state(), 1) << "a kept sign-in, no client yet";
    EXPECT_EQ (host.devicesOnline(), 0);
    EXPECT_EQ (main->widgets.accountButton.currentText(), "Account");

    auto owned = std::make_unique<RoomClient>();
    // The reference stays good after the move below, because moving a unique_ptr hands over the
    // object without relocating it.
    auto& state = owned->mutableState();
    main->online.orvixClient = std::move (owned);
    EXPECT_EQ (host.state(), 1) << "still connecting";
    state.serviceState = 4;
    EXPECT_EQ (host.state(), 2);
    state.inRoom = true;
    EXPECT_EQ (host.state(), 3);

    // The var takes shared ownership of the object, so the test does not delete it.
    auto* account = new juce::DynamicObject();
    account->setProperty ("name", "Mixing Desk");
    state.account = juce::var (account);
    state.accountLabel = "@desk";
    auto* room = new juce::DynamicObject();
    room->setProperty ("name", "Friday Jam");
    state.room = juce::var (room);
    state.devices = { { "a", "This Mac", true, true }, { "b", "Studio", false, true }, { "c", "Laptop", false, false } };
    // The button has little room and shows the first word of the account's name.
    EXPECT_EQ (main->widgets.accountButton.currentText(), "Mixing");
    EXPECT_EQ (host.line(), "@desk");
    EXPECT_EQ (host.roomName(), "Friday Jam");
    // The first device is this computer and the third is offline, which leaves Studio.
    EXPECT_EQ (host.devicesOnline(), 1) << "only the other computers that are online";
    EXPECT_NE (host.getHelp, nullptr) << "Get Help opens remote help";
    ASSERT_NE (host.canGiveSupport, nullptr);
    EXPECT_FALSE (host.canGiveSupport()) << "without a library handle nobody may give support";

    // offered is the version the update check holds ready, found the one stored in the settings. A
    // found version equal to or older than 2.5.4 reads as up to date. A newer one that is not
    // offered says neither, and an offered one takes over the line.
    struct Case
    {
        const char *offered, *found, *line;
    } cases[] = {
        { "", "", "Version 2.5.4" },
        { "", "2.5.4", "Version 2.5.4 - up to date" },
        { "", "2.4.9", "Version 2.5.4 - up to date" },
        { "", "2.6.0", "Version 2.5.4" },
        { "2.6.0", "2.6.0", "Update 2.6.0 available" },
    };
    for (const auto& c : cases)
    {
        main->update.offeredUpdateVersion = c.offered;
        main->appProperties->setValue ("updateFound", c.found);
        EXPECT_EQ (host.updateText(), c.line) << c.found;
    }

    // The devices are shown in the rooms dock, so the call opens it the loud way and brings its
    // tab forward.
    host.openDevices();
    EXPECT_EQ (main->rightBar.linkPanel, main->panels[PanelNames::roomsPanel].get());
    EXPECT_EQ (main->rightBar.requestedPanel, 2);
    // One entry in the complete list also shows that the steps before it announced nothing.
    EXPECT_EQ (said(), juce::StringArray ({ "Orvix Link tab shown" }));
    main->online.setOrvixDock (false, true);
}
