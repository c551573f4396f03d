// The online client in the main window: made quietly at start-up when a
// sign-in is kept, once, with the room audio bridge installed and cut again;
// the change callback turning the room's members into channel inputs.

#include "MainFixture.h"

#include "app/base/DataFolders.h"
#include "document/RemoteHelpGate.h"
#include "engine/core/RoomBridge.h"
#include "platform/SecretStore.h"

#include <cstdlib>

namespace
{
/** Without a session bus: the sign-in is kept in the owner-only file the tests write, never
    in the keyring of the desktop the tests run on. */
struct MainOnline : MainFixture
{
    void SetUp() override
    {
        const char* named = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
        hadBus = named != nullptr;
        // The value is copied before unsetenv runs, because the pointer from getenv need not stay
        // valid once the environment changes. A std::string cannot be built from null, so an unset
        // variable is saved as empty text.
        savedBus = hadBus ? named : "";
        ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");
        // The base set-up comes after the variable is gone, so nothing it makes can see the bus.
        MainFixture::SetUp();
    }
    void TearDown() override
    {
        // The base tear-down comes first, while the bus address is still absent; the environment
        // is put back last.
        MainFixture::TearDown();
        // savedBus is empty both for an unset variable and for one set to nothing. hadBus tells
        // them apart, so an unset variable stays unset.
        if (hadBus)
            ::setenv ("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
    }
    bool hadBus = false;
    std::string savedBus;
};

/** A client whose room the test fills, on no library handle. */
struct RoomClient : OrvixLinkClient
{
    std::vector<std::pair<int, juce::String>> members;
    std::vector<std::pair<int, juce::String>> roomPeers() override { return members; }
};
} // namespace

TEST_F (MainOnline, no_kept_sign_in_starts_no_client)
{
    main = std::make_unique<MainComponent>();
    // Starting without a kept sign-in still makes the session object, but neither a client nor a
    // bridge context.
    main->startOnline();
    ASSERT_NE (main->orvixSession, nullptr);
    EXPECT_FALSE (main->orvixSession->signedIn());
    EXPECT_EQ (main->orvixClient, nullptr);
    EXPECT_EQ (RoomBridge::get().context.load(), nullptr);
}

TEST_F (MainOnline, a_kept_sign_in_starts_the_client_quietly_once_and_the_quit_cuts_its_bridge)
{
    const auto folder = makeDataFolders().libraryFolder;
    // The token has to be stored before startOnline, which looks for it in this same folder.
    ASSERT_TRUE (platform::SecretStore::inFolder (folder, "orvixlink-refresh-token")->store ("kept-refresh-token"));
    main = std::make_unique<MainComponent>();
    main->startOnline();
    ASSERT_NE (main->orvixClient, nullptr);
    // The raw pointer is kept to compare identities: the second call and the bridge context must
    // both name this very client.
    auto* client = main->orvixClient.get();
    EXPECT_TRUE (client->state().signedIn);
    EXPECT_TRUE (main->ensureOrvixClient (false));
    EXPECT_EQ (main->orvixClient.get(), client) << "a second call only answers";
    auto& bridge = RoomBridge::get();
    EXPECT_EQ (bridge.context.load(), client);
    EXPECT_NE (bridge.push.load(), nullptr);
    EXPECT_NE (bridge.pull.load(), nullptr);

    const auto log = folder.getChildFile ("OrvixLink.log").loadFileAsString();
    EXPECT_TRUE (log.contains ("  ==== Zantu Mix 2.5.4 Linux")) << log;
    EXPECT_TRUE (log.contains (" | liborvixlink 1.0.18 | zantumix-duvu/2.5.4 | config rate 48000"));
    EXPECT_TRUE (log.contains ("  orvixlink_create ok"));

    // The bridge is reached through RoomBridge::get() and outlives the window, so all three
    // pointers must be null once the client is destroyed, or a later caller would reach a dead
    // object.
    main.reset();
    EXPECT_EQ (bridge.context.load(), nullptr);
    EXPECT_EQ (bridge.push.load(), nullptr);
    EXPECT_EQ (bridge.pull.load(), nullptr);
    // The log is read afresh after the window is gone, so lines written while quitting are covered
    // too.
    EXPECT_FALSE (folder.getChildFile ("OrvixLink.log").loadFileAsString().contains ("kept-refresh-token"));
}

TEST_F (MainOnline, room_members_become_inputs_when_the_room_changes)
{
    main = std::make_unique<MainComponent>();
    auto owned = std::make_unique<RoomClient>();
    auto* room = owned.get();
    // The client is put in directly, without startOnline. The window owns it from here, and room
    // stays usable until main is reset.
    main->orvixClient = std::move (owned);
    auto* strip = main->strips[0];
    auto listed = [strip] (int id)
    { return strip->inputBox.indexOfItemId (id) >= 0; };

    // Peer 2 is expected under item id 0x58000002, and as "2:Ayu;" in the signature: number,
    // colon, name, semicolon.
    room->members = { { 2, "Ayu" } };
    room->mutableState().inRoom = true;
    room->mutableState().privateMode = true;
    main->orvixChanged();
    EXPECT_TRUE (RoomBridge::get().privateMode.load());
    EXPECT_TRUE (listed (0x58000002));
    EXPECT_EQ (main->roomPeersSignature, "2:Ayu;");

    room->members.clear();
    // privateMode stays true in the client's state here; leaving the room alone must turn the
    // bridge's flag off.
    room->mutableState().inRoom = false;
    main->orvixChanged();
    EXPECT_FALSE (RoomBridge::get().privateMode.load()) << "private listening only counts in a room";
    EXPECT_FALSE (listed (0x58000002));
    main.reset();
}

TEST_F (MainOnline, the_supporter_window_opens_once_for_a_client_and_never_while_remote_help_is_on)
{
    main = std::make_unique<MainComponent>();
    main->remoteHelpMirrorStarted();
    EXPECT_EQ (main->supportWindow, nullptr) << "no client";

    main->orvixClient = std::make_unique<RoomClient>();
    auto& gate = OrvixLinkHelp::gate();
    // The gate does not belong to the window, so the flag is put back right after the call, before
    // the check.
    gate.on = true;
    main->remoteHelpMirrorStarted();
    gate.on = false;
    EXPECT_EQ (main->supportWindow, nullptr) << "this computer is being helped";

    main->remoteHelpMirrorStarted();
    ASSERT_NE (main->supportWindow, nullptr);
    auto* window = main->supportWindow.get();
    EXPECT_TRUE (window->isVisible());
    // Closing hides the window without deleting it, so the raw pointer stays good for the checks
    // below.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());

    // For this same client openRemoteSupport is refused, while remoteHelpMirrorStarted below shows
    // the window again.
    main->openRemoteSupport();
    EXPECT_FALSE (window->isVisible()) << "a client whose account may not help opens nothing";
    main->remoteHelpMirrorStarted();
    EXPECT_EQ (main->supportWindow.get(), window) << "the one window is kept and shown again";
    EXPECT_TRUE (window->isVisible());
}
