// Cost of the rooms panel at rest: the state signature that every 10 Hz tick
// computes (one-line JSON of the friends, rooms and room records plus the
// lists), for a lobby of 200 public rooms and 30 friends with 3 devices, and
// for comparison the whole page rebuilt from the same State.
// rooms_panel_bench [benchmark options] (needs no display).

#include "online/ui/rooms/OrvixLinkPanel.h"
#include "tools/common/ToolStart.h"
#include "tools/uishot/StillRoomActions.h"

#include <benchmark/benchmark.h>

namespace
{
// Fills a lobby state in memory and times three calls of the panel against it. Each benchmark
// builds its own LobbyActions and Panel before its timed loop, so the setup is not measured. No
// loop edits the lobby between passes, which keeps the passes comparable. main runs the checks
// that can end the program early, then starts the framework the panels need, and only then the
// benchmarks.
class LobbyActions : public uishot::StillRoomActions
{
public:
    LobbyActions()
    {
        current.signedIn = true;
        current.serviceState = 4;
        current.account = juce::JSON::parse (R"({"name": "Mixing Desk", "username": "mixingdesk", "friendLink": "https://link.orvix.invalid/f/abc"})");

        juce::Array<juce::var> rooms;
        for (int i = 0; i < 200; ++i)
        {
            // The raw pointer is owned once juce::var wraps it below; the var counts references,
            // so nothing here deletes it.
            auto* room = new juce::DynamicObject();
            room->setProperty ("id", "room-" + juce::String (i));
            room->setProperty ("name", "Public room number " + juce::String (i));
            room->setProperty ("owner", "Owner " + juce::String (i % 37));
            // Runs from 0 to 8 against a limit of 8, so room 8, 17, 26 and so on are full while
            // room 9 is empty again.
            room->setProperty ("people", i % 9);
            room->setProperty ("limit", 8);
            room->setProperty ("password", i % 5 == 0);
            room->setProperty ("tags", juce::Array<juce::var> { "Jam", i % 2 == 0 ? "Rock" : "Jazz" });
            room->setProperty ("quality", "high");
            rooms.add (juce::var (room));
        }
        auto* roomsMessage = new juce::DynamicObject();
        roomsMessage->setProperty ("type", "rooms");
        roomsMessage->setProperty ("public", rooms);
        current.rooms = juce::var (roomsMessage);

        juce::Array<juce::var> friends;
        for (int i = 0; i < 30; ++i)
        {
            auto* f = new juce::DynamicObject();
            f->setProperty ("id", "friend-" + juce::String (i));
            f->setProperty ("name", "Friend " + juce::String (i));
            f->setProperty ("username", "friend" + juce::String (i));
            // Friends 0, 3, 6 and so on are offline: 10 of the 30, leaving 20 online.
            f->setProperty ("state", i % 3 == 0 ? "offline" : "online");
            friends.add (juce::var (f));
        }
        auto* friendsRecord = new juce::DynamicObject();
        friendsRecord->setProperty ("friends", friends);
        friendsRecord->setProperty ("incoming", juce::Array<juce::var>());
        current.friends = juce::var (friendsRecord);

        current.devices.push_back ({ "this", "Front of house", true, true });
        current.devices.push_back ({ "studio", "Studio iMac", false, true, true, false, 1 });
        current.devices.push_back ({ "laptop", "Tour laptop", false, false, false, true, 0 });
    }
};

void stateSignature (benchmark::State& bench)
{
    LobbyActions actions;
    OrvixLinkUi::Panel panel (actions);
    // With the panel's own timer stopped, the loop below is what drives it.
    panel.stopTimer();
    size_t bytes = 0;
    for (auto _ : bench)
    {
        auto signature = panel.stateSignature();
        // The count is taken inside the timed loop, so its cost is part of the figure.
        bytes = (size_t) signature.getNumBytesAsUTF8();
        benchmark::DoNotOptimize (signature);
    }
    bench.counters["signature_bytes"] = (double) bytes;
}

void restingTick (benchmark::State& bench)
{
    LobbyActions actions;
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();
    // Sized before the loop, so the first layout is not timed.
    panel.setSize (320, 1000);
    for (auto _ : bench)
        panel.tick();
}

void rebuild (benchmark::State& bench)
{
    LobbyActions actions;
    OrvixLinkUi::Panel panel (actions);
    panel.stopTimer();
    panel.setSize (320, 1000);
    panel.showAllRooms = true;
    for (auto _ : bench)
        panel.rebuild();
}

BENCHMARK (stateSignature)->Unit (benchmark::kMicrosecond);
BENCHMARK (restingTick)->Unit (benchmark::kMicrosecond);
// Reported in milliseconds, unlike the two above: a printed 2 here equals 2000 there.
BENCHMARK (rebuild)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    // --help is the library's own; a run draws, on a display of the bench's own.
    if (! toolstart::asksForHelp (argc, argv) && ! toolstart::hasOwnDisplay ("rooms_panel_bench"))
        return 1;
    // Takes the flags it knows out of argv; whatever remains is reported as unrecognized and ends
    // the run with 1.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs while the initialiser above is still in scope, so these objects go before the message
    // manager does.
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
