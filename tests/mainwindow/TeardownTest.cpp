// The main window's teardown, with spies on its order: the room bridge is cut
// and drained before the online client goes, the waits are bounded, the
// settings reach the disk before the waits and before the device closes, a
// waiting learn is cancelled, the docked panels leave the right column and
// the strips leave the engine before it goes.

#include "MainFixture.h"

#include "document/RemoteHelpGate.h"
#include "engine/core/RoomBridge.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/LearnedKeys.h"
#include "media/lyrics/Engine.h"
#include "tests/control/RemoteClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct Teardown : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        savedLyricsBound = MainComponent::lyricsStopBoundMs;
        main = std::make_unique<MainComponent>();
    }

    void TearDown() override
    {
        MainComponent::teardownSpy() = nullptr;
        MainComponent::lyricsStopBoundMs = savedLyricsBound;
        FaderMidi::pendingLearn().reset();
        FaderMidi::keyMap().clear();
        auto& bridge = RoomBridge::get();
        bridge.push.store (nullptr);
        bridge.pull.store (nullptr);
        bridge.context.store (nullptr);
        MainFixture::TearDown();
    }

    /** A job that never looks at its stop flag and runs for the given time. */
    static std::function<void (const std::atomic<bool>&)> stubbornJob (int ms)
    {
        return [ms] (const std::atomic<bool>&)
        { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); };
    }

    int savedLyricsBound = 0;
};

struct SpyClient : OrvixLinkClient
{
    std::function<void()> onDelete;
    ~SpyClient() override { onDelete(); }
};

/** The rooms panel, the Visualiser, the Media player and the Meter Strip docked, and the pads
    shown in the right column. */
void dockEverything (MainComponent& main)
{
    main.online.setOrvixDock (true, false);
    main.docks.setVisualiserPinned (true);
    main.mediaControl.setPlayerPinned (true);
    main.docks.setMeterStripDocked (true);
    main.padsControl.showPadDock (true);
    ASSERT_NE (main.rightBar.linkPanel, nullptr);
    ASSERT_NE (main.rightBar.visualiser, nullptr);
}

void pushNothing (void*, const float*, int, double) {}
bool pullNothing (void*, int, float*, int, double) { return false; }
} // namespace

TEST_F (Teardown, steps_run_in_order_with_bounded_waits_and_the_settings_saved_first)
{
    MainComponent::lyricsStopBoundMs = 300;
    const auto settingsFile = main->appProperties->getFile();
    main->appProperties->setValue ("addedBeforeQuit", "kept");
    main->appProperties->setValue ("processing64", false);

    // The room bridge in use, with an "audio callback" inside a bridge function holding the
    // engine lock while the teardown begins.
    int context = 0;
    auto& bridge = RoomBridge::get();
    bridge.context.store (&context);
    bridge.push.store (&pushNothing);
    bridge.pull.store (&pullNothing);
    std::atomic<bool> lockTaken { false }, callbackLeft { false };
    auto& engine = main->engine;
    std::thread callback ([&engine, &lockTaken, &callbackLeft]
                          {
        engine.lockEngine ("test callback");
        lockTaken.store (true);
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
        callbackLeft.store (true);
        engine.unlockEngine(); });
    while (! lockTaken.load())
        std::this_thread::yield();

    juce::StringArray seen;
    auto client = std::make_unique<SpyClient>();
    auto* owner = main.get();
    client->onDelete = [&]
    {
        seen.add (juce::String ("client: bridge ") + (bridge.push.load() == nullptr && bridge.pull.load() == nullptr && bridge.context.load() == nullptr ? "cut" : "live")
                  + (callbackLeft.load() ? ", callback left" : ", callback inside")
                  + (owner->online.remoteSession == nullptr && owner->panels[PanelNames::supportWindow] == nullptr && ! OrvixLinkHelp::gate().fileDialogHook && ! OrvixLinkHelp::gate().blockedHook
                         ? ", remote help gone"
                         : ", remote help left"));
    };
    main->online.orvixClient = std::move (client);
    // Remote help made for the client: it goes first, and its gate hooks with it.
    ASSERT_TRUE (main->online.ensureRemoteSession());
    ASSERT_TRUE (OrvixLinkHelp::gate().blockedHook);
    // A sign-in that does not look at its stop flag for a while: the quit does not wait for it.
    main->online.orvixSession = std::make_shared<OrvixLinkAuth::Session> (nullptr, "", "");
    main->online.orvixSession->signInWorker.start (stubbornJob (1500));

    dockEverything (*main);
    // The supporter's window too: it reads the client as well.
    main->online.showSupportWindow();
    ASSERT_NE (main->panels[PanelNames::supportWindow], nullptr);

    // A learn waiting for its key.
    bool learnCancelled = false;
    const auto learnTarget = main->mixer.strips[0]->channelKey() + "/fader";
    FaderMidi::startKeyLearn (learnTarget, [&learnCancelled] (bool cancelled)
                              { learnCancelled = cancelled; });

    std::map<juce::String, double> startedAt;
    auto* window = main.get();
    MainComponent::teardownSpy() = [&] (const char* name)
    {
        const juce::String step (name);
        startedAt.emplace (step, juce::Time::getMillisecondCounterHiRes());
        if (step == "sign-in session")
            seen.add ("on disk at the waits: " + juce::String (settingsFile.loadFileAsString().contains ("addedBeforeQuit") ? "yes" : "no"));
        if (step == "close device")
            seen.add (juce::String ("device open before closing: ") + (window->deviceManager.getCurrentAudioDevice() != nullptr ? "yes" : "no"));
        if (step == "player streams")
            seen.add (juce::String ("device closed before the player streams: ") + (window->deviceManager.getCurrentAudioDevice() == nullptr ? "yes" : "no"));
        if (step == "members")
            seen.add ("strips " + juce::String (window->mixer.strips.size()) + ", engine channels " + juce::String ((int) window->engine.channels.size())
                      + ", right column docks " + (window->rightBar.holdsPanel() || window->rightBar.linkPanel != nullptr || window->rightBar.visualiser != nullptr ? "some" : "none"));
        seen.add (step);
    };
    main.reset();
    callback.join();

    EXPECT_EQ (seen.joinIntoString ("|"),
               "save settings|stop inputs|empty hooks|still-here prompt and banner|rooms panel|remote help|cut room bridge|online client|client: bridge cut, callback left, remote help gone"
               "|on disk at the waits: yes|sign-in session|menu bar|lyrics|docks|save settings|capture|device open before closing: yes|close device"
               "|device closed before the player streams: yes|player streams|cancel learn|windows|strips|strips 0, engine channels 0, right column docks none|members");
    EXPECT_LT (startedAt["menu bar"] - startedAt["sign-in session"], 1000.0) << "a running sign-in is left to end on its own";
    // The lyrics engine has no song here; its bound with a job that ignores the stop is
    // proven on its own (LyricsEngineThreads).
    EXPECT_LT (startedAt["docks"] - startedAt["lyrics"], 2000.0);
    EXPECT_TRUE (Karaoke::Engine::instance().shutdown (0)) << "the lyrics thread has ended";
    EXPECT_TRUE (learnCancelled);
    EXPECT_EQ (FaderMidi::keyMap().count (learnTarget), 0u) << "a cancelled learn assigns nothing";
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("addedBeforeQuit"));
}

TEST_F (Teardown, windows_with_docked_panels_come_and_go_cleanly)
{
    // Made and destroyed again and again with the right column full: run under the address
    // sanitizer, any use of a freed panel, strip or hook shows here.
    for (int round = 0; round < 20; ++round)
    {
        if (main == nullptr)
            main = std::make_unique<MainComponent>();
        main->setBounds (0, 0, 1200, 700);
        // The rooms panel is built on the client, so the client is there before it docks.
        main->online.orvixClient = std::make_unique<OrvixLinkClient>();
        dockEverything (*main);
        main->online.showSupportWindow();
        main->mixer.strips[round % 4]->setSelected (true);
        const std::weak_ptr<Channel> selected = main->mixer.strips[round % 4]->channelHolder;
        runMessages (5);
        main.reset();
        EXPECT_TRUE (selected.expired()) << "round " << round << ": the selection keeps no channel alive";
    }
}

TEST_F (Teardown, the_windows_menu_bar_lets_go_of_the_menus)
{
    juce::DocumentWindow window ("Zantu Mix Duvu", juce::Colours::black, 0);
    window.setMenuBar (main->commandsControl.getMenuBarModel(), MainComponent::menuBarHeight);
    window.setContentNonOwned (main.get(), false);
    auto* bar = dynamic_cast<juce::MenuBarComponent*> (window.getMenuBarComponent());
    ASSERT_NE (bar, nullptr);
    ASSERT_EQ (bar->getModel(), main->commandsControl.getMenuBarModel());
    main.reset();
    EXPECT_EQ (bar->getModel(), nullptr) << "the bar would read a deleted model";
}

TEST_F (Teardown, the_programs_end_tells_a_phones_page_that_it_has_quit)
{
    // Pins the reason a phone reads when the program ends through its own teardown (not a stop
    // the test calls): the quit told the pages "Web Remote is off", as a switch-off does.
    auto* remote = main->webRemoteControl.server();
    ASSERT_NE (remote, nullptr);
    remote->stop();
    remote->bindAddress = "127.0.0.1";
    {
        const juce::ScopedLock sl (remote->lock);
        remote->pin = "135790";
    }
    remote->port = 0; // a free port
    ASSERT_TRUE (remote->start());
    const auto host = "Host: localhost:" + std::to_string (remote->listeningPort()) + "\r\n";

    remotetest::RawClient pairing (remote->listeningPort());
    ASSERT_TRUE (pairing.send ("POST /api/auth HTTP/1.1\r\n" + host + "Content-Type: application/json\r\nContent-Length: 16\r\n\r\n{\"pin\":\"135790\"}"));
    const auto paired = remotetest::parseReply (pairing.readAll (5000));
    ASSERT_EQ (paired.status, 200) << paired.body;
    const auto token = juce::JSON::parse (juce::String (paired.body))["token"].toString().toStdString();

    remotetest::RawClient phone (remote->listeningPort());
    ASSERT_TRUE (phone.send ("GET /ws?t=" + token + " HTTP/1.1\r\n" + host
                             + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                               "Sec-WebSocket-Version: 13\r\n\r\n"));
    auto received = phone.readAtLeast (12, 5000);
    ASSERT_EQ (received.rfind ("HTTP/1.1 101", 0), 0u) << received;

    main.reset(); // the program's own end
    received += phone.readAll (5000);
    EXPECT_TRUE (phone.closed);
    const auto end = received.find ("\r\n\r\n");
    ASSERT_NE (end, std::string::npos);
    const auto frames = remotetest::serverFrames (received.substr (end + 4));
    ASSERT_TRUE (! frames.empty() && frames.back().first == 8 && frames.back().second.size() >= 2);
    const auto& close = frames.back().second;
    EXPECT_EQ (((uint8_t) close[0] << 8) | (uint8_t) close[1], 1001);
    EXPECT_EQ (close.substr (2), "Zantu Mix has quit");
}
