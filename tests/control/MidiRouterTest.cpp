/*
 * Drives the MIDI input path without hardware: messages go straight into MidiRouter::dispatch or
 * into one of the MidiHandlers functions, and the tests read back what the routes received or what
 * the shared atomics hold. The handlers for pads and clock take the time as an argument, so the
 * tests choose each interval exactly. Port opening runs against FakePorts, whose `opened` set
 * mirrors the open ports. The last test joins the parts, with a fake clock feeding the engine and
 * a finished block publishing the tempo.
 */
#include "control/MidiRouter.h"
#include "engine/core/OfflineAudioDevice.h"
#include "engine/core/ProgramFlags.h"
#include "tests/control/FakeMidiPorts.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <thread>

using miditest::FakePorts;

namespace
{
// Keeps the first byte of each message a route delivers, so a note on for channel 5 shows as 0x94
// and a clock tick as 0xF8. The route's callback holds `this`, so the recorder has to be alive
// whenever a message is dispatched.
struct Recorder
{
    MidiRouter::Route route (juce::String name, int channel)
    {
        return { std::move (name), {}, channel, nullptr, [this] (const juce::MidiMessage& m)
                 { got.push_back (m.getRawData()[0]); } };
    }
    std::vector<int> got;
};

juce::MidiMessage cc (int channel, int number, int value) { return juce::MidiMessage::controllerEvent (channel, number, value); }
} // namespace

TEST (MidiRouter, routesMatchPortAndChannelAndSystemMessagesPassAnyChannel)
{
    MidiRouter router;
    Recorder ch5, any, keysOnly;
    // A route's channel 0 accepts every channel, and "*" accepts every port name.
    router.setRoutes ({ ch5.route ("*", 5), any.route ("*", 0), keysOnly.route ("Keys", 0) });

    router.dispatch ("id-keys", "Keys", juce::MidiMessage::noteOn (5, 60, (juce::uint8) 100));
    router.dispatch ("id-keys", "Keys", juce::MidiMessage::noteOn (6, 60, (juce::uint8) 100));
    router.dispatch ("id-pads", "Pads", juce::MidiMessage::midiClock());

    // The note on channel 6 misses this route, but the clock tick has no channel and passes its
    // channel filter.
    EXPECT_EQ (ch5.got, (std::vector<int> { 0x94, 0xF8 }));
    EXPECT_EQ (any.got, (std::vector<int> { 0x94, 0x95, 0xF8 }));
    // The tick came from "Pads", so the port name keeps it out even though any channel is
    // accepted.
    EXPECT_EQ (keysOnly.got, (std::vector<int> { 0x94, 0x95 }));
    EXPECT_GT (router.lastMessageMs(), 0u);
}

TEST (MidiRouter, clockRouteMatchesThePortIdentifierNotItsName)
{
    MidiRouter router;
    Recorder clock;
    auto route = clock.route ({}, 0);
    route.deviceIdentifier = "hw:24,0";
    router.setRoutes ({ route });

    // Both ports carry the same name, so only the identifier can tell them apart; the second tick
    // must not arrive.
    router.dispatch ("hw:24,0", "Midi Through Port-0", juce::MidiMessage::midiClock());
    router.dispatch ("hw:25,0", "Midi Through Port-0", juce::MidiMessage::midiClock());
    EXPECT_EQ (clock.got.size(), 1u);
}

TEST (MidiRouter, portsFollowTheRoutesAndADisabledPortIsNeverOpened)
{
    FakePorts ports;
    ports.devices = { juce::MidiDeviceInfo ("Keys", "id-keys"), juce::MidiDeviceInfo ("Pads", "id-pads"), juce::MidiDeviceInfo ("Off", "id-off") };
    MidiRouter router;
    Recorder r;

    // The result tells whether the device list changed since the last call, not whether ports were
    // opened or closed. The first call finds three devices where none were known, hence true.
    EXPECT_TRUE (router.updatePorts ({ r.route ("*", 0) }, ports, { "id-off" }));
    EXPECT_EQ (ports.opened, (std::set<juce::String> { "id-keys", "id-pads" }));

    // Same devices, a narrower route: the other port closes and the list counts as unchanged.
    EXPECT_FALSE (router.updatePorts ({ r.route ("Keys", 0) }, ports, { "id-off" }));
    EXPECT_EQ (ports.opened, (std::set<juce::String> { "id-keys" }));

    // A port that fails to open is tried again at the next rebuild; a gone port closes.
    ports.devices = { juce::MidiDeviceInfo ("Pads", "id-pads") };
    ports.failing = { "id-pads" };
    // True because the list shrank from three devices to one; the failed open plays no part in it.
    EXPECT_TRUE (router.updatePorts ({ r.route ("*", 0) }, ports, {}));
    EXPECT_TRUE (ports.opened.empty());
    ports.failing.clear();
    router.updatePorts ({ r.route ("*", 0) }, ports, {});
    EXPECT_EQ (ports.opened, (std::set<juce::String> { "id-pads" }));

    router.closeAll();
    EXPECT_TRUE (ports.opened.empty());
    EXPECT_EQ (router.routeCount(), 0u);
}

TEST (MidiRouter, tableSwapsWhileTwoPortsFeedLoseNoMessage)
{
    MidiRouter router;
    std::atomic<int> received { 0 };
    auto counting = [&received]
    {
        return MidiRouter::Route { "*", {}, 0, nullptr, [&received] (const juce::MidiMessage&)
                                   { received.fetch_add (1, std::memory_order_relaxed); } };
    };
    // Every table set in this test holds exactly one counting route, so a message counts once
    // whichever table it meets. A lost message lowers the total and one delivered twice raises it.
    router.setRoutes ({ counting() });

    constexpr int perFeeder = 20000;
    // Both feeders spin on this flag, so that neither is done before the swaps below begin.
    std::atomic<bool> go { false };
    auto feed = [&] (juce::String id)
    {
        while (! go.load())
            std::this_thread::yield();
        for (int i = 0; i < perFeeder; ++i)
            router.dispatch (id, id, cc (1, 7, i & 127));
    };
    std::thread a (feed, "a"), b (feed, "b");
    go.store (true);
    // The second route has an empty callback, but its name matches neither "a" nor "b", so it is
    // not called.
    for (int i = 0; i < 1000; ++i)
        router.setRoutes ({ counting(), MidiRouter::Route { "none", {}, 0, nullptr, {} } });
    a.join();
    b.join();
    // Both joins come before this load, which is why relaxed increments are enough for an exact
    // 40000.
    EXPECT_EQ (received.load(), 2 * perFeeder);
}

//==================================================================================================
TEST (MidiHandlers, padsTriggerLearnStopAndGuardRepeatedControllers)
{
    SamplePads kit;
    PadSample sample;
    kit.pads[3].sample.store (&sample);
    kit.pads[3].cc.store (20);
    kit.pads[4].sample.store (&sample);
    kit.pads[4].note.store (50);
    kit.pads[5].note.store (50); // no sample: never triggered
    kit.stopNote.store (50);
    kit.velocity.store (false);

    MidiHandlers::pads (kit, cc (1, 20, 0), 1000);
    EXPECT_EQ (kit.pads[3].trigger.load(), 0.0f) << "a controller at 0 is ignored";

    MidiHandlers::pads (kit, cc (1, 20, 90), 1000);
    // With velocity off, a value of 90 triggers at full level. The exchange also clears the
    // trigger, so that the next check sees only what the next message does.
    EXPECT_EQ (kit.pads[3].trigger.exchange (0.0f), 1.0f);
    MidiHandlers::pads (kit, cc (1, 20, 90), 1079);
    EXPECT_EQ (kit.pads[3].trigger.load(), 0.0f) << "within 80 ms: once";
    // The 80 ms run from the last accepted trigger at 1000. The message ignored at 1079 does not
    // restart them, and neither did the one with value 0.
    MidiHandlers::pads (kit, cc (1, 20, 90), 1080);
    EXPECT_EQ (kit.pads[3].trigger.exchange (0.0f), 1.0f);

    kit.velocity.store (true);
    MidiHandlers::pads (kit, juce::MidiMessage::noteOn (1, 50, (juce::uint8) 1), 2000);
    EXPECT_TRUE (kit.stopAll.load());
    // Velocity 1 gives 0.01, more than the plain fraction 1 / 127 (about 0.008), and stays
    // distinct from 0, which means no trigger.
    EXPECT_FLOAT_EQ (kit.pads[4].trigger.load(), 0.01f) << "the stop note still triggers its pad";
    EXPECT_EQ (kit.pads[5].trigger.load(), 0.0f);

    // Learning takes the number and stops; a controller at 0 never completes it.
    kit.learnIndex.store (7);
    MidiHandlers::pads (kit, cc (1, 33, 0), 3000);
    EXPECT_EQ (kit.learnIndex.load(), 7);
    MidiHandlers::pads (kit, cc (1, 33, 64), 3000);
    EXPECT_EQ (kit.pads[7].cc.load(), 33);
    EXPECT_EQ (kit.learnIndex.load(), -1);
    EXPECT_EQ (kit.learnCount.load(), 1);
    // An index of 1000 names no pad: it makes the next note the stop note.
    kit.learnIndex.store (1000);
    MidiHandlers::pads (kit, juce::MidiMessage::noteOn (1, 70, (juce::uint8) 9), 3000);
    EXPECT_EQ (kit.stopNote.load(), 70);
}

TEST (MidiHandlers, learnTableKeysValuesAndCounts)
{
    MidiLearnTable table;
    MidiHandlers::learn (table, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0));
    // Controllers and notes share one table: a controller uses its own number (11 is 11) and a
    // note 128 plus its number (60 is 188).
    EXPECT_EQ (table.lastKey.load(), 128 + 60);
    EXPECT_EQ (table.value[188].load(), 0);
    EXPECT_EQ (table.count[188].load(), 1);

    MidiHandlers::learn (table, cc (3, 11, 0));
    EXPECT_EQ (table.count[11].load(), 1) << "a controller at 0 still counts";
    EXPECT_EQ (table.lastKey.load(), 11);

    MidiHandlers::learn (table, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    EXPECT_EQ (table.value[188].load(), 100);
    MidiHandlers::learn (table, juce::MidiMessage::pitchWheel (1, 100));
    // Three, not four: the pitch wheel message has no place in the table and does not advance the
    // sequence.
    EXPECT_EQ (table.sequence.load(), 3);
}

//==================================================================================================
namespace
{
struct ClockRig
{
    // No real tempo is negative, so -1 still standing later shows that nothing was published.
    ClockRig() { engine.clockBpm.store (-1.0f); }
    void send (const juce::MidiMessage& m) { MidiHandlers::clock (engine, m, now); }
    void ticks (int n, double spacingMs)
    {
        for (int i = 0; i < n; ++i)
        {
            // Time moves before the tick is sent, so afterwards `now` is exactly the time of the
            // last tick.
            now += spacingMs;
            send (juce::MidiMessage::midiClock());
        }
    }
    AudioEngine engine;
    double now = 10000.0;
};
} // namespace

TEST (MidiHandlers, clockTempoNeedsTwelveIntervalsWithinFourAndFiveHundredMs)
{
    struct Case
    {
        double spacingMs;
        int ticks;
        float bpm; // -1: nothing published
    };
    // There are 24 ticks to a beat, so 25 ms gives 60000 / (25 * 24) = 100 BPM. Thirteen ticks
    // make the first twelve intervals, and twelve ticks make only eleven. Spacings of exactly 4
    // and 500 ms are already outside the range.
    for (auto c : { Case { 20.833, 12, -1.0f }, Case { 20.833, 13, 120.0f }, Case { 25.0, 40, 100.0f },
                    Case { 4.0, 40, -1.0f }, Case { 500.0, 40, -1.0f }, Case { 4.5, 13, 60000.0f / (4.5f * 24.0f) } })
    {
        ClockRig r;
        r.ticks (c.ticks, c.spacingMs);
        EXPECT_NEAR (r.engine.clockBpm.load(), c.bpm, 0.05) << c.spacingMs << " ms x " << c.ticks;
        // Ticks that yield no tempo still stamp the time of the last clock.
        EXPECT_DOUBLE_EQ (r.engine.lastClockMs.load(), r.now);
    }
}

TEST (MidiHandlers, clockTransportAndSongPosition)
{
    ClockRig r;
    r.ticks (5, 20.0);
    EXPECT_EQ (r.engine.clockTicks.load(), 0) << "not running yet";
    r.send (juce::MidiMessage::midiStart());
    r.ticks (24, 20.0);
    EXPECT_EQ (r.engine.clockTicks.load(), 24);
    r.send (juce::MidiMessage::midiStop());
    r.ticks (3, 20.0);
    EXPECT_EQ (r.engine.clockTicks.load(), 24);
    // Stopping freezes the count, yet the ticks that follow still stamp the time.
    EXPECT_DOUBLE_EQ (r.engine.lastClockMs.load(), r.now);
    r.send (juce::MidiMessage::songPositionPointer (10 + 128 * 2));
    // Song position counts units of six ticks, so 266 becomes 1596. The value 10 + 128 * 2 needs
    // both 7-bit data bytes, 10 low and 2 high.
    EXPECT_EQ (r.engine.clockTicks.load(), (10 + 128 * 2) * 6);
    r.send (juce::MidiMessage::midiContinue());
    r.ticks (1, 20.0);
    // Continue goes on from the position just set, giving 1597.
    EXPECT_EQ (r.engine.clockTicks.load(), (10 + 128 * 2) * 6 + 1);
}

TEST (MidiHandlers, timeCodeQuarterFramesAndFullFrame)
{
    ClockRig r;
    r.engine.mtcMode.store (true);
    // 01:00:00:00 at 25 fps (rate code 1): hours 1 -> piece 6 = 1, piece 7 = rate << 1.
    const int nibbles[8] = { 0, 0, 0, 0, 0, 0, 1, 1 << 1 };
    for (int piece = 0; piece < 8; ++piece)
    {
        r.now += 10.0;
        r.send (juce::MidiMessage::quarterFrame (piece, nibbles[piece]));
    }
    // The eight pieces spell 3600 s, and two frames at 25 fps, 0.08 s, are added for the time they
    // take to arrive.
    EXPECT_NEAR (r.engine.mtcSeconds.load(), 3600.08, 1e-9);
    EXPECT_DOUBLE_EQ (r.engine.mtcStampMs.load(), r.now);
    r.send (juce::MidiMessage::midiClock());
    EXPECT_EQ (r.engine.clockBpm.load(), -1.0f) << "clock is ignored in time-code mode";

    const double lastMs = r.engine.lastClockMs.load();
    // The hour byte carries rate code 3 (30 fps) above hour 2; then come 30 minutes, 15 seconds
    // and 12 frames, in all 9015.4 s.
    const juce::uint8 full[] = { 0xF0, 0x7F, 0x05, 0x01, 0x01, (juce::uint8) ((3 << 5) | 2), 30, 15, 12, 0xF7 };
    // Without this step, a new stamp could equal the old one and the last check would show
    // nothing.
    r.now += 5.0;
    r.send (juce::MidiMessage (full, (int) sizeof (full)));
    EXPECT_NEAR (r.engine.mtcSeconds.load(), 2 * 3600.0 + 30 * 60.0 + 15.0 + 12.0 / 30.0, 1e-9);
    EXPECT_DOUBLE_EQ (r.engine.lastClockMs.load(), lastMs) << "a full frame does not stamp the clock";
}

TEST (MidiHandlers, theEnginesNextBlockTakesTheClockTempo)
{
    testkit::FakeClock::reset (10'000'000'000ull);
    AudioEngine engine;
    // The engine has to read the fake clock, because clockNowMs() supplies the tick times below
    // and real time would hardly move between them.
    engine.setTickSource (&testkit::FakeClock::nowTicks);
    OfflineAudioDevice device { 2, 2, 48000.0, 480 };
    engine.audioDeviceAboutToStart (&device);
    engine.externalSync.store (true);
    ProgramFlags::tempoSource.store (0);

    for (int i = 0; i < 30; ++i)
    {
        testkit::FakeClock::advanceMillis (25.0);
        MidiHandlers::clock (engine, juce::MidiMessage::midiClock(), engine.clockNowMs());
    }
    // Ticks alone leave the program tempo as it is; finishing a block hands it the measured 100
    // BPM and marks MIDI clock as its source.
    engine.finishBlock (480, testkit::FakeClock::nowTicks(), 0.0f);
    EXPECT_FLOAT_EQ (ProgramFlags::programTempo.load(), 100.0f);
    EXPECT_EQ (ProgramFlags::tempoSource.load(), (int) ProgramFlags::tempoFromMidiClock);
    engine.audioDeviceStopped();
    // These flags are global and outlive the engine, so they are set to plain values for later
    // tests.
    ProgramFlags::programTempo.store (120.0f);
    ProgramFlags::tempoSource.store (0);
}
