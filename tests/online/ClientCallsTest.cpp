// The client's actions as library calls, the help record conversions, the
// member gains and the room audio functions.

#include "document/RemoteHelpGate.h"
#include "engine/core/RoutingIds.h"
#include "tests/engine/core/EngineTestSupport.h"
#include "tests/online/OnlineFixture.h"
#include "tests/support/Analysis.h"

#include <cmath>
#include <thread>

namespace
{
using Calls = OnlineFixture;
/** Run under the thread sanitizer as well (the name ends in Threads). */
using ClientThreads = OnlineFixture;

std::string lastArg (const char* name, size_t index = 0)
{
    const auto calls = FakeOrvixLink::callsNamed (name);
    return calls.empty() || calls.back().args.size() <= index ? std::string ("<none>") : calls.back().args[index];
}

// Joins the recorded names in order, so one comparison checks which calls were made, in what
// order, and that no other came between them. An empty log gives an empty text.
std::string callNames()
{
    std::string names;
    for (const auto& c : FakeOrvixLink::calls())
        names += (names.empty() ? "" : " ") + c.name;
    return names;
}
} // namespace

TEST_F (Calls, room_actions_pass_their_texts_and_nulls_as_the_library_expects)
{
    // The quote in the search text would break a filter put together without escaping, so the
    // filter is parsed back as JSON and not compared as text.
    client->listRooms ("a\"b");
    const auto filter = juce::String (lastArg ("list_rooms"));
    const auto parsed = juce::JSON::parse (filter);
    ASSERT_TRUE (parsed.isObject()) << filter;
    EXPECT_EQ (parsed["q"].toString(), "a\"b");
    // An empty search is passed as a null, not as a filter with an empty "q".
    client->listRooms ("");
    EXPECT_EQ (lastArg ("list_rooms"), "<null>");

    // An old notice is planted so that the check after join shows that joining clears it.
    client->mutableState().notice = "old";
    client->join ("r1", "");
    EXPECT_EQ (lastArg ("join", 1), "<null>") << "an empty password is none";
    EXPECT_TRUE (client->state().notice.isEmpty());
    client->join ("r1", "pw");
    EXPECT_EQ (lastArg ("join", 1), "pw");
    // The client's invite takes one argument here, but the library call has a second, which must
    // arrive as a null.
    client->invite ("f1");
    EXPECT_EQ (lastArg ("invite", 1), "<null>");
    client->setQuality ("lossless", "each");
    EXPECT_EQ (lastArg ("set_quality", 1), "each");
    client->setPrivate (true);
    EXPECT_EQ (lastArg ("set_private"), "1");
}

TEST_F (Calls, help_actions_end_the_other_sides_session_first)
{
    orvixlink_help_status_record helper {};
    helper.size = sizeof (helper);
    // Kind 2 is the supporter's side. With a session there, requestHelp must end it and reset it
    // before it asks for help; the four names below pin that order.
    helper.kind = 2;
    helper.state = 5;
    FakeOrvixLink::setHelpStatus (helper);
    client->requestHelp();
    EXPECT_EQ (callNames(), "help_status help_end help_reset help_request");

    // Both are cleared: a kept call log would put the four earlier names in front, and a kept
    // status would make the client end a session again.
    FakeOrvixLink::clearCalls();
    FakeOrvixLink::clearHelpStatus();
    client->requestHelp();
    EXPECT_EQ (callNames(), "help_status help_request");

    // The supporter's reset only in state 9; its end only with a session.
    OrvixLinkSupport::Actions& support = *client;
    // 0 is no session, 5 a running one, and 9 the one state in which reset reaches the library.
    for (int state : { 0, 5, 9 })
    {
        helper.state = state;
        FakeOrvixLink::setHelpStatus (helper);
        FakeOrvixLink::clearCalls();
        support.reset();
        support.end();
        // reset and end each read the status first, so two help_status calls are the least there
        // can be. In state 9 the end still goes out after the reset, because the status stays as
        // it was set by hand.
        const std::string expected = state == 0   ? "help_status help_status"
                                     : state == 9 ? "help_status help_reset help_status help_end"
                                                  : "help_status help_status help_end";
        EXPECT_EQ (callNames(), expected) << state;
    }
    // The customer side's end and reset are its own.
    FakeOrvixLink::clearCalls();
    // Both interfaces have an end and a reset, so the type of the reference decides which side is
    // meant. Through this one no status is read first.
    OrvixLinkHelp::Actions& help = *client;
    help.end();
    help.reset();
    EXPECT_EQ (callNames(), "help_end help_reset");
    EXPECT_TRUE (logLines().contains ("help end"));
}

TEST_F (Calls, help_records_convert_field_by_field)
{
    orvixlink_help_status_record r {};
    r.size = sizeof (r);
    r.kind = 1;
    r.state = 3;
    r.endReason = 4;
    r.customerFlag = 1;
    // The five times all differ, so two swapped fields would show: 12 must come out as
    // requestSecondsLeft and 13 as connectedSeconds, although they are neighbours in the record.
    r.firstTimerLeft = 10;
    r.secondTimerLeft = 11;
    r.helperSecondTimerLeft = 12;
    r.sinceStart = 13;
    r.thirdTimerLeft = 14;
    std::memset (r.code, 'c', sizeof (r.code)); // no terminator: read within the array
    std::strcpy (r.otherName, "Budi");
    // reasonText and extraText hold texts of their own, so a detail taken from the wrong field
    // would not read "why".
    std::strcpy (r.reasonText, "r");
    std::strcpy (r.extraText, "e");
    std::strcpy (r.explanation, "why");
    r.extraFlag = 1;
    std::strcpy (r.extraText2, "six");
    const auto s = OrvixLinkClient::statusFrom (r, 1);
    EXPECT_EQ (s.state, 3);
    EXPECT_EQ (s.reason, 4);
    EXPECT_TRUE (s.paused);
    EXPECT_EQ ((std::array<int32_t, 4> { s.codeSecondsLeft, s.answerSecondsLeft, s.connectedSeconds, s.reconnectSecondsLeft }), (std::array<int32_t, 4> { 10, 11, 13, 14 }));
    EXPECT_EQ (s.requestSecondsLeft, 12);
    EXPECT_EQ (s.code, juce::String::repeatedString ("c", 16));
    EXPECT_EQ (s.helperName, "Budi");
    EXPECT_EQ (s.detail, "why");
    EXPECT_TRUE (s.mirror);
    EXPECT_EQ (s.path, "six");
    EXPECT_EQ (OrvixLinkClient::statusFrom (r, 2).state, 0) << "the other kind reads as no session";

    // Link info: the 3rd, 4th, 7th, 5th, 6th and 11th words.
    orvixlink_help_link_info_record li {};
    // Each value is its index plus 100, so a result tells where it came from. Two words stand
    // before the array: the 7th word is values[4] and reads 104.
    for (int i = 0; i < 10; ++i)
        li.values[i] = 100 + i;
    // With result 0 the filled record must be ignored, and the numbers fall back to their
    // defaults.
    FakeOrvixLink::setLinkInfo (li, 0);
    auto info = client->linkInfo();
    EXPECT_FALSE (info.valid);
    EXPECT_EQ (info.numbers, (std::array<int32_t, 6> { 7, 0, -1, -1, -1, -1 }));
    EXPECT_EQ (info.level, -1);
    EXPECT_EQ (info.limited, -1);
    FakeOrvixLink::setLinkInfo (li, 1);
    info = client->linkInfo();
    EXPECT_TRUE (info.valid);
    EXPECT_EQ (info.numbers, (std::array<int32_t, 6> { 100, 101, 104, 102, 103, 108 }));
    EXPECT_EQ (info.level, 105) << "the link-state message's level (8th word)";
    EXPECT_EQ (info.limited, 106) << "and its held-down flag (9th word)";

    // Input: packed into the library's record byte for byte.
    OrvixLinkSupport::InputEvent e;
    e.kind = 2;
    e.window = 5;
    // These fractions are exact in a float, so narrowing them from double leaves the same bytes as
    // the literals in the expected record.
    e.x = 10.5;
    e.y = 20.25;
    e.left = e.right = true;
    e.shift = e.command = true;
    e.wheelX = 1.5;
    e.wheelY = -2.0;
    e.smooth = true;
    e.keyClass = 3;
    e.key = 65;
    client->sendInput (e);
    orvixlink_help_input_event expected {};
    expected.kind = 2;
    expected.window = 5;
    expected.x = 10.5f;
    expected.y = 20.25f;
    // Left and right together give 5, shift and command together give 9.
    expected.buttons = 1 | 4;
    expected.modifiers = 1 | 8;
    expected.wheelX = 1.5f;
    expected.wheelY = -2.0f;
    expected.smooth = 1;
    expected.keyClass = 3;
    expected.key = 65;
    const auto sent = FakeOrvixLink::lastInput();
    // Comparing the bytes also covers what is not set above: a stray value in another field of the
    // sent record fails here.
    EXPECT_EQ (std::memcmp (&sent, &expected, sizeof (sent)), 0);
    e.x = std::nan ("");
    client->sendInput (e);
    EXPECT_EQ (FakeOrvixLink::lastInput().x, 0.0f) << "no NaN reaches the other side";

    // Stats: the median when there are samples, else the latency.
    orvixlink_help_helper_stats_record st {};
    st.picturesPerSecond = 24;
    st.latencyMs = 50;
    // The median is filled in before there are samples. The first check therefore shows that the
    // sample count decides, not a median other than zero.
    st.medianMs = 40;
    FakeOrvixLink::setHelperStats (st, 1);
    EXPECT_EQ (client->stats().latencyMs, 50.0);
    st.samples = 3;
    FakeOrvixLink::setHelperStats (st, 1);
    EXPECT_EQ (client->stats().latencyMs, 40.0);
    EXPECT_EQ (client->stats().picturesPerSecond, 24);
    EXPECT_TRUE (client->windowControl());
}

TEST_F (Calls, the_view_carries_the_window_facts_learned_the_time_before)
{
    std::vector<unsigned char> pixels (16 * 4);
    orvixlink_help_view_record v {};
    v.count = 2;
    v.width = 800;
    v.height = 600;
    v.pointerVisible = 1;
    v.windows[0] = { 7, 0, 0, 0, 16, 1, pixels.data(), 0, 1 };
    v.windows[1] = { 9, 1, 5, 5, 4, 4, pixels.data(), 32, 6 };
    FakeOrvixLink::setView (v, 2);
    // Facts are given for window 7 alone, so window 9 must stay unknown in the second view too.
    orvixlink_help_window_info_record info {};
    info.present = 1;
    info.flagA = 1;
    std::strcpy (info.title, "Mixer");
    FakeOrvixLink::setWindowInfo (7, info);

    // The views are copied, because the checks run after withView has returned.
    std::vector<OrvixLinkSupport::View> seen;
    auto grab = [&seen] (const OrvixLinkSupport::View& view)
    { seen.push_back (view); };
    // The first call hands over the picture with what is known so far and learns the title and
    // flags on the way; the second call shows them.
    client->withView (grab);
    client->withView (grab);
    ASSERT_EQ (seen.size(), 2u);
    ASSERT_EQ (seen[0].windows.size(), 2u);
    EXPECT_FALSE (seen[0].windows[0].known) << "first picture: nothing learned yet";
    EXPECT_EQ (seen[0].windows[0].stride, 64) << "no stride given: width x 4";
    EXPECT_EQ (seen[0].windows[1].stride, 32);
    EXPECT_EQ (seen[0].windows[1].generation, 6) << "the canvas's picture cache keys on it";
    // flagA is the one flag set in the record and must come out as movable, while closable stays
    // false.
    EXPECT_TRUE (seen[1].windows[0].known && seen[1].windows[0].movable && ! seen[1].windows[0].closable);
    EXPECT_EQ (seen[1].windows[0].title, "Mixer");
    EXPECT_FALSE (seen[1].windows[1].known);
    EXPECT_TRUE (seen[1].pointerVisible);

    // With result 0 the callback is not run, so seen stays at two, and no window facts are asked
    // for.
    FakeOrvixLink::setView (v, 0);
    FakeOrvixLink::clearCalls();
    client->withView (grab);
    EXPECT_EQ (seen.size(), 2u);
    EXPECT_EQ (callNames(), "help_view help_view_done") << "the frame is released also when there is none";
}

TEST_F (Calls, member_volumes_become_the_engines_peer_gains)
{
    auto& bridge = RoomBridge::get();
    // The slots have gaps on purpose: a gain stored by list position instead of slot number would
    // land in the wrong place. Slot 16 is one past the last that counts.
    FakeOrvixLink::setPeers ({ peer (0, "ayu", "Ayu"), peer (3, "budi", "Budi"), peer (5, "citra", "Citra"), peer (16, "out", "Out"),
                               peer (7, "dewi", "Dewi") });
    FakeOrvixLink::queueEvent (ORVIXLINK_ROOM_JOINED, -1, 0, "");
    client->pumpEvents();
    // No gain expected below is 0.5, so a slot that was not rewritten is noticed. Even -6 dB,
    // about 0.5012, is further from it than the tolerance of 1e-6.
    for (auto& g : bridge.peerGain)
        g.store (0.5f);
    client->setMemberVolume ("budi", false, -6.0f);
    client->setMemberVolume ("citra", false, -100.0f);
    // Muted at 0 dB: the mute must win over a volume that alone would give 1.
    client->setMemberVolume ("dewi", true, 0.0f);
    // If slot 16 were clamped to 15, this mute would turn peerGain[15] to 0.
    client->setMemberVolume ("out", true, 0.0f);
    EXPECT_FLOAT_EQ (bridge.peerGain[0].load(), 1.0f) << "no entry: 0 dB";
    EXPECT_NEAR (bridge.peerGain[3].load(), std::pow (10.0f, -0.3f), 1e-6);
    EXPECT_EQ (bridge.peerGain[5].load(), 0.0f) << "-100 dB is silence";
    EXPECT_EQ (bridge.peerGain[7].load(), 0.0f) << "muted";
    EXPECT_FLOAT_EQ (bridge.peerGain[15].load(), 1.0f) << "slot 16 is skipped, every other slot 1";
    EXPECT_EQ (client->memberVolume ("nobody"), 0.0f);
    EXPECT_FALSE (client->memberMuted ("nobody"));
    EXPECT_TRUE (client->memberMuted ("dewi"));

    bridge.peerLevel[3].store (0.25f);
    bridge.sendLevel.store (0.75f);
    EXPECT_EQ (client->takePeerLevel (3), 0.25f);
    EXPECT_EQ (client->takePeerLevel (3), 0.0f) << "each peak is read once";
    // Peer -1 stands for the own send level, and reading it sets it back to 0 just as for a
    // member.
    EXPECT_EQ (client->takePeerLevel (-1), 0.75f);
    EXPECT_EQ (bridge.sendLevel.load(), 0.0f);
    bridge.peerLevel[15].store (0.5f);
    EXPECT_EQ (client->takePeerLevel (16), 0.0f);
    EXPECT_EQ (bridge.peerLevel[15].load(), 0.5f) << "slot 16 touches nothing";
}

TEST_F (Calls, a_sine_from_a_member_reaches_its_engine_input_and_a_new_volume_ramps_over_one_block)
{
    constexpr int n = 256;
    // The phase step of 1000 Hz at 48000 Hz, which makes one period 48 samples long.
    const double w = 2.0 * juce::MathConstants<double>::pi * 1000.0 / 48000.0;
    // Shared with the pull function, which holds its own reference, so the counter lives as long
    // as that function does. The test reads it to know the phase of the next block.
    auto played = std::make_shared<std::atomic<long>> (0);
    FakeOrvixLink::setPull ([played, w] (int peer, float* out, int frames, double)
                            {
                                if (peer != 3)
                                    return 0;
                                // fetch_add returns the count before this block, so the sine goes
                                // on without a jump from one block to the next.
                                const long first = played->fetch_add (frames);
                                for (int i = 0; i < frames; ++i)
                                    out[2 * i] = out[2 * i + 1] = (float) std::sin (w * (double) (first + i));
                                return 1; });
    FakeOrvixLink::setPeers ({ peer (3, "budi", "Budi") });
    FakeOrvixLink::queueEvent (ORVIXLINK_ROOM_JOINED, -1, 0, "");
    client->pumpEvents();

    // The input id is the base plus the member's slot.
    ASSERT_EQ (RoutingIds::roomParticipantBase + 3, 0x58000003);
    enginetest::EngineRig rig;
    rig.start();
    rig.add (0, 1, RoutingIds::roomParticipantBase + 3, 10);
    auto& bridge = RoomBridge::get();
    // The context goes in before the hook, because the hook receives it as its first argument.
    bridge.context.store (client.get());
    bridge.pull.store (&OrvixLinkClient::pullRoomAudio);

    /** One block through the engine against the sine it was sent, scaled by gain(i). */
    const auto block = [&] (const std::function<float (int)>& gain)
    {
        // Read before rendering, since the pull moves the counter on by the frames it delivers.
        // Read afterwards, the comparison would be one block out of phase.
        const long first = played->load();
        rig.render (n);
        float worst = 0.0f;
        for (int i = 0; i < n; ++i)
            worst = std::max (worst, std::abs (rig.outputs[0][(size_t) i] - gain (i) * (float) std::sin (w * (double) (first + i))));
        return worst;
    };
    rig.render (n); // a channel just added rises from silence over its first block
    // Two blocks, so that the border between them is compared as well.
    for (int b = 0; b < 2; ++b)
        EXPECT_LT (block ([] (int)
                          { return 1.0f; }),
                   1e-4f)
            << "0 dB: the member's audio as sent, block " << b;

    client->setMemberVolume ("budi", false, -6.0f);
    const float g = std::pow (10.0f, -0.3f);
    // The ramp is linear and its last step lands on the target: with g about 0.501, sample 0 has a
    // gain of about 0.998, sample 127 about 0.751, and sample 255 exactly g.
    EXPECT_LT (block ([g] (int i)
                      { return 1.0f + (float) (i + 1) * (g - 1.0f) / (float) n; }),
               1e-4f)
        << "the change ramps across the first block";
    EXPECT_LT (block ([g] (int)
                      { return g; }),
               1e-4f);
    // 240 samples are five periods of 48, so no partial period shifts the level. A full-scale sine
    // has an RMS of -3.01 dB, which makes about -9.01 dB with the volume.
    EXPECT_NEAR (testkit::rmsDb (rig.out (0, 240)), -6.0 - 3.01, 0.05) << "five whole periods of the sine at -6 dB";
    EXPECT_TRUE (testkit::allFinite (rig.out (1, n)));

    // The hook goes first and the context second, the reverse of setting them, and both before the
    // rig and the client are destroyed.
    bridge.pull.store (nullptr);
    bridge.context.store (nullptr);
}

TEST_F (Calls, room_audio_is_counted_and_forwarded)
{
    FakeOrvixLink::setPull ([] (int peer, float* out, int frames, double rate)
                            {
                                if (peer != 3)
                                    return 0;
                                for (int i = 0; i < frames; ++i)
                                    out[2 * i] = out[2 * i + 1] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate);
                                return 1; });
    std::vector<float> block (2 * 256);
    // One of these sixteen pulls returns audio. With the one after the loop that makes the 2
    // expected of pullsWithAudio.
    for (int peer = 0; peer < 16; ++peer)
        EXPECT_EQ (OrvixLinkClient::pullRoomAudio (client.get(), peer, block.data(), 256, 48000.0), peer == 3) << peer;
    ASSERT_TRUE (OrvixLinkClient::pullRoomAudio (client.get(), 3, block.data(), 256, 48000.0));
    // Samples are interleaved in pairs, so frame 12 starts at index 24. It lies a quarter of the
    // 48-frame period in, at the sine's peak of 1.
    EXPECT_NEAR (block[2 * 12], std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * 12 / 48000.0), 1e-6);
    std::vector<float> send (2 * 128, 0.5f);
    // The fraction in the rate shows that it is cut off and not rounded: 44100.7 is kept as 44100.
    OrvixLinkClient::pushRoomAudio (client.get(), send.data(), 128, 44100.7);
    EXPECT_EQ (FakeOrvixLink::lastPush().size(), send.size());
    EXPECT_EQ (client->pushCalls.load(), 1);
    EXPECT_EQ (client->pullsWithAudio.load(), 2) << "only the pulls that carried audio";
    // The block size is the push's 128 and not the 256 of the pulls before it.
    EXPECT_EQ (client->lastBlockFrames.load(), 128);
    EXPECT_EQ (client->lastRateHz.load(), 44100);
    EXPECT_FALSE (OrvixLinkClient::pullRoomAudio (nullptr, 3, block.data(), 256, 48000.0)) << "no context: silent";
}

TEST_F (Calls, mirroring_asks_the_remote_help_gate_first)
{
    int started = 0, notices = 0;
    client->onMirrorStarted = [&started]
    { ++started; };
    FakeOrvixLink::setMirrorAccepted (true);
    // With the gate open, an accepted start reports back once; this is the count that must not
    // grow further down.
    client->mirrorStart ("d1");
    EXPECT_EQ (started, 1);
    auto& gate = OrvixLinkHelp::gate();
    gate.on = true;
    gate.blockedHook = [&notices]
    { ++notices; };
    FakeOrvixLink::clearCalls();
    // Three blocked actions give three notices, and the library sees none of them: the call log
    // stays empty.
    client->mirrorStart ("d1");
    client->signIn();
    client->signOut();
    // The gate is not part of the client, so it has to be opened again here. The hook refers to
    // the local counter and must not outlive it.
    gate.on = false;
    gate.blockedHook = nullptr;
    EXPECT_EQ (started, 1);
    EXPECT_EQ (notices, 3);
    EXPECT_EQ (callNames(), "");
}

TEST_F (ClientThreads, clients_come_and_go_while_an_audio_thread_calls_the_hooks)
{
    // The owner's order: hooks cleared, context cleared, then the client destroyed. An audio
    // thread that loaded the context before the clearing finishes its block first (the engine
    // lock in the program; a flag here).
    client.reset();
    auto& bridge = RoomBridge::get();
    std::atomic<bool> running { true }, inside { false };
    std::mutex blockLock;
    std::thread audio ([&]
                       {
                           std::vector<float> block (2 * 64);
                           while (running.load())
                           {
                               // Held for the whole block, from loading the pointers to the last
                               // call. Whoever takes the lock after the clearing knows that no
                               // block still uses the old context.
                               const std::lock_guard<std::mutex> held (blockLock);
                               void* context = bridge.context.load();
                               auto* pull = bridge.pull.load();
                               auto* push = bridge.push.load();
                               // A block can fall between two of the exchanges below and find, for
                               // example, push set and pull still null, so all three are checked.
                               if (context != nullptr && pull != nullptr && push != nullptr)
                               {
                                   for (int p = 0; p < 16; ++p)
                                       pull (context, p, block.data(), 64, 48000.0);
                                   push (context, block.data(), 64, 48000.0);
                               }
                           } });
    for (int life = 0; life < 1000; ++life)
    {
        auto c = makeClient();
        // The hooks are cleared before the context changes, so that no hook is paired with a
        // context it was not set for.
        bridge.push.exchange (nullptr);
        bridge.pull.exchange (nullptr);
        bridge.context.exchange (c.get());
        bridge.push.exchange (&OrvixLinkClient::pushRoomAudio);
        bridge.pull.exchange (&OrvixLinkClient::pullRoomAudio);
        // On every hundredth life the hooks stay set a little longer, which gives the audio thread
        // a chance to run a block with them.
        if (life % 100 == 0)
            std::this_thread::yield();
        bridge.push.exchange (nullptr);
        bridge.pull.exchange (nullptr);
        bridge.context.exchange (nullptr);
        {
            // Nothing is done under the lock; taking it waits for a block that loaded the pointers
            // before they were cleared. Later blocks load nulls, so the client can go after this.
            // Without the wait, that block could call into a destroyed client.
            const std::lock_guard<std::mutex> waitOut (blockLock);
        }
        c.reset();
    }
    running.store (false);
    audio.join();
    // Read after the join, when no hook can run any more. A handle left behind by one of the
    // thousand lives would show in the second count.
    EXPECT_EQ (FakeOrvixLink::callsAfterDestroy(), 0);
    EXPECT_EQ (FakeOrvixLink::liveHandles(), 0);
}
